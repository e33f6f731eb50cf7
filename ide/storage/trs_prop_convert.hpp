#pragma once
// Conversions between a window's published property and a stored key value.

#include "trs_format_settings.hpp"
#include "trs_key_value.hpp"
#include "trs_prop_registry.hpp"

#include <QString>

#include <optional>

// The property's value as it is stored: integers and floats as such, booleans and enumerations
// by identifier ("True", "clRed") or integer with enum_as_integer, sets as "[a,b]", string
// lists as their text with CR LF after each line, collections as "\"a,b,c\"". Nothing when the
// property gives no value.
std::optional<TrsKeyValue> TrsReadProperty(const TrsPublishedProperty& property,
                                           bool enum_as_integer, const TrsFormatSettings& fs);

// Writes a stored value into the property. A value that does not convert raises TrsException
// (the caller decides whether that counts as missing). key_path names the key in the message.
void TrsWriteProperty(const TrsPublishedProperty& property, const TrsKeyValue& value,
                      bool keep_item_count, const TrsFormatSettings& fs, const QString& key_path);

// The text form of a stored value (compared with an entry's default).
QString TrsValueText(const TrsKeyValue& value, const TrsFormatSettings& fs);

#pragma once
// The lexer formats as published properties of the main window's saver: one collection entry
// per format property ("SyntAnal7.Formats.Font.Color"), one comma-joined value per format.

#include "lexer_manager.hpp"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

class TrsPropertyRegistry;

namespace tarn::syntax {

// The format properties that have a counterpart here, after "<lexer>.Formats.".
QStringList formatPropertyNames();

// Registers "<lexer_name>.Formats.<property>" for each of formatPropertyNames(); loading writes
// into the manager's formats of that language (re-apply them to open lexers afterwards).
void registerFormatProperties(TrsPropertyRegistry& registry, const QString& lexer_name,
                              LexerManager& manager, Language language);

// Colour text as stored: "clRed" for the sixteen basic colours, "clNone" for none, else
// "$00BBGGRR"; reading also takes a decimal number in that byte order.
QString colorText(const QColor& color);
std::optional<QColor> colorFromText(const QString& text);

}  // namespace tarn::syntax

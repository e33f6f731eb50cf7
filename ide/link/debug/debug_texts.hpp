// The debugger's own message texts by IDS key, in German and English.
#pragma once

#include <string>

#include "link_texts.hpp"

namespace tarn::debug {

using tarn::link::Language;

// Text of a key in the given language; the German text when the English one is empty; an empty
// text for an unknown key. "\r\n" in a text stands for CR LF.
std::string DebugText(const std::string& key, Language lang);

// True when the table holds the key.
bool HasDebugText(const std::string& key);

// Text of a key of the array windows' own table (IDS_1, IDS_2).
std::string ArrayWindowText(const std::string& key, Language lang);

}  // namespace tarn::debug

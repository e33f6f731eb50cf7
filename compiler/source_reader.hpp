#pragma once
// Reading the preprocessed source the way a text-mode read would: the whole file, every
// CR byte dropped, and nothing from the first 0x1A (Ctrl-Z) byte on.

#include <string>
#include <string_view>

// Reads path (opened read-only) into text. False when the file cannot be opened or read.
bool read_source_text(const std::string& path, std::string& text);

// The text-mode filter alone: drops CR bytes and cuts at the first 0x1A byte.
std::string text_mode_filter(std::string_view raw);

#pragma once
// The main window's message texts by IDS key.

#include "lang_table.hpp"

const LangTable& MainFormTexts();

#pragma once
// The main window's texts of the update check (IDS_186 to IDS_190, IDS_201).

#include "lang_table.hpp"

const LangTable& UpdateTexts();

#pragma once
// The main window's texts of the shell commands (the parameter hint).

#include "lang_table.hpp"

const LangTable& ShellTexts();

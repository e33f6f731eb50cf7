#pragma once
// The main window's texts of the shell commands (the parameter hint, the desktop's
// refusals).

#include "lang_table.hpp"

const LangTable& ShellTexts();

#pragma once
// The search dialog's messages in German and English.

#include "lang_table.hpp"

namespace tarn::search {

// IDS_1 not found (%s the text), IDS_2 replace question (%s the match), IDS_3 invalid regular
// expression (%1 the reason, %2 the position), IDS_4 a file that cannot be read (%1 path,
// %2 reason), IDS_5 replacements made (%d).
const LangTable& SearchTexts();

}  // namespace tarn::search

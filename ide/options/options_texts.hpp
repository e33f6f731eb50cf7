#pragma once
// The options dialog's messages in German and English (IDS_19, IDS_21, IDS_131).

#include "lang_table.hpp"

namespace tarn::options {

const LangTable& OptionsTexts();

}  // namespace tarn::options

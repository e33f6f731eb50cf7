// The link's language, following the environment's active one.
#pragma once

#include "link_texts.hpp"

namespace tarn::link {

// German while the environment shows German, English otherwise.
Language ActiveLinkLanguage();

}  // namespace tarn::link

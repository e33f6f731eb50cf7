#pragma once
// Fixed word data of the two languages: the keywords and library names the highlighter marks,
// and the six completion lists of the editor (index 0 to 5).

#include "syntax_types.hpp"

#include <QStringList>

namespace tarn::syntax {

// Keywords of a language, compared with regard to case.
const QStringList& keywords(Language language);
// Library function names the highlighter marks with the "Library" format.
const QStringList& libraryNames(Language language);

// The completion lists, as stored (order, duplicates and odd entries kept):
// 0 TarnC keywords, 1 TarnBasic keywords, 2 library functions of models 1 to 3,
// 3 constants of models 1 to 3, 4 library functions of model 4, 5 constants of model 4.
inline constexpr int kWordListCount = 6;
const QStringList& wordList(int index);  // empty for an index out of range

}  // namespace tarn::syntax

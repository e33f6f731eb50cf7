#pragma once
// A small stand-in tokenizer for the editor's tests: comments, strings, preprocessor lines,
// identifiers and symbols of both languages, enough to build token lists by hand-written text.

#include "outline.hpp"
#include "token_span.hpp"

namespace tarn::editor::testing_support {

TokenList simpleTokens(const QString& text, SourceLanguage language);

}  // namespace tarn::editor::testing_support

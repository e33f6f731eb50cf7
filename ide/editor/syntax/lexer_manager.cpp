/*
 * Chooses a lexer from the definition that matches a file name and hands it the stored formats of
 * its language. A file without a definition is plain text and gets no lexer.
 */
#include "lexer_manager.hpp"

#include "tarn_lexer.hpp"

namespace tarn::syntax {

LexerManager::LexerManager()
    : basic_formats_(defaultFormats(Language::TarnBasic)),
      c_formats_(defaultFormats(Language::TarnC)) {}

QString LexerManager::lexerNameFor(const QString& file_name) {
  const LexerDefinition* d = definitionForFile(file_name);
  return d ? d->name : plainTextName();
}

TarnLexer* LexerManager::createLexerFor(const QString& file_name, QObject* parent) const {
  const LexerDefinition* d = definitionForFile(file_name);
  return d ? createLexer(d->language, parent) : nullptr;
}

TarnLexer* LexerManager::createLexer(Language language, QObject* parent) const {
  TarnLexer* lexer = language == Language::TarnBasic
                         ? static_cast<TarnLexer*>(new TarnBasicLexer(parent))
                         : static_cast<TarnLexer*>(new TarnCLexer(parent));
  lexer->setFormats(formats(language));
  return lexer;
}

const LexerFormats& LexerManager::formats(Language language) const {
  return language == Language::TarnBasic ? basic_formats_ : c_formats_;
}

// Replaces the stored set and nothing else: lexers made later start with it, while those already
// open need their own setFormats() call.
void LexerManager::setFormats(Language language, const LexerFormats& formats) {
  (language == Language::TarnBasic ? basic_formats_ : c_formats_) = formats;
}

}  // namespace tarn::syntax

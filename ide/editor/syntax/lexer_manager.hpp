#pragma once
// Picks the highlighter for a file by its extension and keeps the formats of both languages
// (the user's changes to them live here and go to every lexer it makes).

#include "lexer_definition.hpp"
#include "lexer_format.hpp"

#include <QString>

class QObject;

namespace tarn::syntax {

class TarnLexer;

class LexerManager {
 public:
  LexerManager();

  // "Tarn Basic", "TarnC", or "Plain Text" for every other file.
  static QString lexerNameFor(const QString& file_name);
  static QString plainTextName() { return QStringLiteral("Plain Text"); }

  // A new lexer for the file with this manager's formats, or nullptr for plain text.
  TarnLexer* createLexerFor(const QString& file_name, QObject* parent = nullptr) const;
  TarnLexer* createLexer(Language language, QObject* parent = nullptr) const;

  const LexerFormats& formats(Language language) const;
  void setFormats(Language language, const LexerFormats& formats);

 private:
  LexerFormats basic_formats_;
  LexerFormats c_formats_;
};

}  // namespace tarn::syntax

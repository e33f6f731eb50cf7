#pragma once
// The editor's highlighters for TarnC and TarnBasic on QScintilla: styles from the tokenizer,
// fold levels from the range tracker, both computed only for the range Scintilla asks for. On
// the editor it is attached to, a lexer also shades the ranges around the caret.

#include "lexer_format.hpp"
#include "range_shading.hpp"
#include "syntax_ranges.hpp"
#include "tokenizer.hpp"

#include <Qsci/qscilexercustom.h>

#include <QPointer>

#include <array>

namespace tarn::syntax {

class TarnLexer : public QsciLexerCustom {
  Q_OBJECT

 public:
  TarnLexer(const LexerDefinition& definition, QObject* parent = nullptr);
  // Takes its shading off the editor it is still attached to.
  ~TarnLexer() override;

  const char* language() const override;
  const char* lexer() const override { return nullptr; }
  QString description(int style) const override;
  void styleText(int start, int end) override;
  void setEditor(QsciScintilla* editor) override;

  QColor defaultColor(int style) const override;
  QColor defaultPaper(int style) const override;
  QFont defaultFont(int style) const override;
  bool defaultEolFill(int style) const override;

  const LexerDefinition& definition() const { return definition_; }
  const Tokenizer& tokenizer() const { return tokenizer_; }

  // The twelve formats (a saved format replaces the default one).
  const LexerFormat& format(int index) const { return formats_.at(index); }
  void setFormat(int index, const LexerFormat& format);
  void setFormats(const LexerFormats& formats);
  const LexerFormats& formats() const { return formats_; }

 private:
  void applyFormat(int index);

  const LexerDefinition& definition_;
  Tokenizer tokenizer_;
  LexerFormats formats_;
  QByteArray language_name_;
  QPointer<RangeShading> shading_;
};

class TarnCLexer : public TarnLexer {
  Q_OBJECT
 public:
  explicit TarnCLexer(QObject* parent = nullptr);
};

class TarnBasicLexer : public TarnLexer {
  Q_OBJECT
 public:
  explicit TarnBasicLexer(QObject* parent = nullptr);
};

}  // namespace tarn::syntax

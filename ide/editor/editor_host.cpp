/*
 * Default answers for a window that runs without a main window: tokens, lexers, one shared host
 * and a plain Qt save dialog. The file name is what picks the language, both for the tokens and
 * for the lexer. The shared host and the lexer manager are built on first use and then kept.
 */
#include "editor_host.hpp"

#include "lexer_manager.hpp"
#include "tarn_lexer.hpp"

#include <QFileDialog>

namespace tarn::editor {

namespace {

// "Text (*.a)|*.a|All (*.*)|*.*" as a file dialog takes it: "Text (*.a);;All (*.*)".
QString dialogFilter(const QString& filter) {
  // Names sit at even positions and patterns at odd ones, so the step of 2 keeps parts 0 and 2 of
  // the example. Qt reads the pattern from the parentheses in the name.
  const QStringList parts = filter.split(u'|');
  QStringList names;
  for (qsizetype i = 0; i < parts.size(); i += 2) names << parts.at(i);
  return names.join(u";;");
}

}  // namespace

std::optional<TokenList> EditorHost::tokenize(const QString& file_name, const QString& text) {
  const syntax::Tokenizer* tokenizer = tokenizerForFile(file_name);
  if (!tokenizer) return std::nullopt;
  return tokenizer->tokenize(text);
}

QsciLexer* EditorHost::createLexer(const QString& file_name, QObject* parent) {
  static const syntax::LexerManager manager;
  return manager.createLexerFor(file_name, parent);
}

EditorHost& EditorHost::fallback() {
  static EditorHost host;
  return host;
}

std::optional<QString> EditorHost::ExecuteSaveDialog(QWidget* parent, const QString& title,
                                                     const QString& file_name,
                                                     const QString& default_ext,
                                                     const QString& filter) {
  QFileDialog dialog(parent, title, QString(), dialogFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // Qt appends this suffix only to a chosen name that has none.
  dialog.setDefaultSuffix(default_ext);
  dialog.selectFile(file_name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace tarn::editor

/*
 * Builds the spell checker's dialog from the stored settings and turns its widgets back into
 * settings. The constructor reads the store once; after that the widgets alone hold the state, and
 * settings() collects it from them when OK writes it. Cancel closes the dialog without writing.
 */
#include "spell_form.hpp"

#include "lang_table.hpp"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tarn::options {

TSpellForm::TSpellForm(TrsStorage& storage, QWidget* parent, const QString& folder)
    : QDialog(parent), storage_(storage) {
  setObjectName(QStringLiteral("SpellForm"));
  setWindowTitle(LangPick("Rechtschreibung", "Spell Checking"));
  const SpellSettings stored = SpellSettings::Read(storage);
  DictList = new QListWidget(this);
  DictList->setObjectName(QStringLiteral("DictList"));
  // Rows come from the installed dictionaries only. A stored name that is not installed gets no
  // row, so the next OK drops it from the settings.
  for (const QString& name : InstalledDictionaries(folder)) {
    auto* item = new QListWidgetItem(name, DictList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const bool on = stored.dictionaries.contains(name);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  WordList = new QPlainTextEdit(this);
  WordList->setObjectName(QStringLiteral("WordList"));
  WordList->setPlainText(stored.words.join(u'\n'));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(LangPick("Wörterbücher", "Dictionaries"), this));
  layout->addWidget(DictList);
  layout->addWidget(
      new QLabel(LangPick("Eigene Wörter (eins je Zeile)", "Own words (one a line)"), this));
  layout->addWidget(WordList);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // Written before accept(), so the store is already up to date when the caller sees the dialog
    // accepted.
    settings().Write(storage_);
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

SpellSettings TSpellForm::settings() const {
  SpellSettings s;
  // The checked entries are the whole choice: none checked means no dictionary.
  s.dictionaries.clear();
  for (int i = 0; i < DictList->count(); ++i)
    if (DictList->item(i)->checkState() == Qt::Checked)
      s.dictionaries.append(DictList->item(i)->text());
  // Each line is one word. Blank lines and repeats are dropped and the first place is kept: "
  // foo", "" and "foo" give one "foo". Case counts, so "Foo" and "foo" are two words.
  for (const QString& line : WordList->toPlainText().split(u'\n')) {
    const QString word = line.trimmed();
    if (!word.isEmpty() && !s.words.contains(word)) s.words.append(word);
  }
  return s;
}

}  // namespace tarn::options

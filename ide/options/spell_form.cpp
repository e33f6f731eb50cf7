#include "spell_form.hpp"

#include "lang_table.hpp"
#include "trs_exception.hpp"
#include "trs_storage.hpp"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tarn::options {

QStringList InstalledDictionaries(const QString& folder) {
  QStringList out;
  const QDir dir(folder);
  for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name))
    if (dir.exists(f.completeBaseName() + QStringLiteral(".aff"))) out.append(f.completeBaseName());
  return out;
}

SpellSettings SpellSettings::Read(TrsStorage& storage) {
  SpellSettings s;
  try {
    storage.ReadStrings(DictionariesKey(), s.dictionaries);
    storage.ReadStrings(WordsKey(), s.words);
  } catch (const TrsException&) {}
  return s;
}

void SpellSettings::Write(TrsStorage& storage) const {
  storage.WriteStrings(DictionariesKey(), dictionaries);
  storage.WriteStrings(WordsKey(), words);
}

TSpellForm::TSpellForm(TrsStorage& storage, QWidget* parent, const QString& folder)
    : QDialog(parent), storage_(storage) {
  setObjectName(QStringLiteral("SpellForm"));
  setWindowTitle(LangPick("Rechtschreibung", "Spell Checking"));
  const SpellSettings stored = SpellSettings::Read(storage);
  DictList = new QListWidget(this);
  DictList->setObjectName(QStringLiteral("DictList"));
  for (const QString& name : InstalledDictionaries(folder)) {
    auto* item = new QListWidgetItem(name, DictList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const bool on = stored.dictionaries.isEmpty() ? name.startsWith(QLatin1String("de")) ||
                                                        name.startsWith(QLatin1String("en"))
                                                  : stored.dictionaries.contains(name);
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
    settings().Write(storage_);
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

SpellSettings TSpellForm::settings() const {
  SpellSettings s;
  for (int i = 0; i < DictList->count(); ++i)
    if (DictList->item(i)->checkState() == Qt::Checked)
      s.dictionaries.append(DictList->item(i)->text());
  for (const QString& line : WordList->toPlainText().split(u'\n')) {
    const QString word = line.trimmed();
    if (!word.isEmpty() && !s.words.contains(word)) s.words.append(word);
  }
  return s;
}

}  // namespace tarn::options

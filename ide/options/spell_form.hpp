#pragma once
// TSpellForm: the spell checker's settings ("Rechtschreibung"): which of the installed
// dictionaries check comments, and the user's own words that count as correct. Kept in the
// settings store under "SpellForm" ("Dictionaries" and "Words", string lists).

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPlainTextEdit;
class TrsStorage;

namespace tarn::options {

// The dictionaries installed in `folder` (names of the ".dic" files that have an ".aff").
QStringList InstalledDictionaries(const QString& folder);

struct SpellSettings {
  QStringList dictionaries;  // empty: German and English
  QStringList words;

  static QString DictionariesKey() { return QStringLiteral("\\SpellForm\\Dictionaries"); }
  static QString WordsKey() { return QStringLiteral("\\SpellForm\\Words"); }
  static SpellSettings Read(TrsStorage& storage);
  void Write(TrsStorage& storage) const;
};

class TSpellForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSpellForm(TrsStorage& storage, QWidget* parent = nullptr,
                      const QString& folder = QStringLiteral("/usr/share/hunspell"));

  QListWidget* DictList = nullptr;
  QPlainTextEdit* WordList = nullptr;

  // What the controls show now.
  SpellSettings settings() const;

 private:
  TrsStorage& storage_;
};

}  // namespace tarn::options

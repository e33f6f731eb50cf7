#pragma once
// TSpellForm: the spell checker's settings ("Rechtschreibung"): which of the installed
// dictionaries check comments, and the user's own words that count as correct (SpellSettings,
// kept in the settings store). OK saves them.

#include "spell_settings.hpp"

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPlainTextEdit;
class TrsStorage;

namespace tarn::options {

using tarn::editor::InstalledDictionaries;
using tarn::editor::SpellSettings;

class TSpellForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSpellForm(TrsStorage& storage, QWidget* parent = nullptr,
                      const QString& folder = QString::fromLatin1(tarn::editor::kDictionaryFolder));

  QListWidget* DictList = nullptr;
  QPlainTextEdit* WordList = nullptr;

  // What the controls show now.
  SpellSettings settings() const;

 private:
  TrsStorage& storage_;
};

}  // namespace tarn::options

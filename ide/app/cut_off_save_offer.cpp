/*
 * Looks for an interrupted save of the given path and returns without a word when there is none.
 * Otherwise the answer to one question decides between writing the old content back and deleting
 * its copies, and a second box appears only if the writing back fails.
 */
#include "cut_off_save_offer.hpp"

#include "cut_off_save.hpp"
#include "lang_table.hpp"
#include "message_box.hpp"
#include "text_format.hpp"

#include <QDir>
#include <QString>

namespace {

const LangEntry kCutOffSaveTexts[] = {
    {"CUT_OFF_SAVE_ASK",
     "Das Speichern der Datei %s wurde abgebrochen, bevor es fertig war: Die Datei enthält den "
     "neuen Text womöglich nur zum Teil. Ihr alter Inhalt liegt in %s.\\nSoll der alte Inhalt "
     "zurückgeschrieben werden? (Nein behält die Datei, wie sie ist, und löscht die Kopie.)",
     "A save of the file %s was cut off before it was done: the file may hold only part of the "
     "new text. Its old content is kept in %s.\\nPut the old content back? (No keeps the file "
     "as it is and deletes the copy.)"},
    {"CUT_OFF_SAVE_FAILED",
     "Der alte Inhalt der Datei %s konnte nicht zurückgeschrieben werden:\\n%s\\nEr bleibt in %s.",
     "The old content of the file %s could not be put back:\\n%s\\nIt stays in %s."},
};

// The arguments must follow the order of the %s places, in both languages alike: file, copy for
// the question; file, error, copy for the failure.
QString text(const char* key, const QStringList& args) {
  static const LangTable table{kCutOffSaveTexts};
  return FormatText(table.GetLangText(key), args);
}

}  // namespace

void OfferCutOffSave(const QString& path) {
  const std::optional<tarn::storage::CutOffSave> save = tarn::storage::findCutOffSave(path);
  if (!save) return;
  const QString file = QDir::toNativeSeparators(save->file);
  // The texts name only the first copy, while dropping and putting back are handed the whole
  // record.
  const QString copy = QDir::toNativeSeparators(save->copies.first());
  const int answer =
      ShowMessageBox(text("CUT_OFF_SAVE_ASK", {file, copy}), mtWarning, mbYes | mbNo, 0, mbYes);
  if (answer != mrYes) {
    tarn::storage::dropOldContentCopies(*save);
    return;
  }
  const tarn::storage::FileWriteResult written = tarn::storage::putOldContentBack(*save);
  if (!written.ok)
    ShowMessageBox(text("CUT_OFF_SAVE_FAILED", {file, written.error, copy}), mtError, mbOK);
}

/*
 * Builds the sentences that explain a refused or failed save. The public functions each choose a
 * text key, put their paths into native form and hand them to reason(), which fetches the text
 * from a two-language table and fills in its placeholders. The table is the only thing kept
 * between calls, and only diskFullReason() asks the system for a figure, the room left on the
 * disk.
 */
#include "file_write_reasons.hpp"

#include "lang_table.hpp"
#include "text_format.hpp"

#include <QDir>
#include <QFile>

#include <sys/statvfs.h>

namespace tarn::storage {

namespace {

// Arguments fill the %s marks by position, so both languages of an entry need the same marks in
// the same order: WRITE_DISK_FULL takes the folder first, then the free bytes.
const LangEntry kWriteTexts[] = {
    {"WRITE_FOLDER_NO_NEW_FILE",
     "Im Ordner %s dürfen Sie keine Datei anlegen (das Schreibrecht für den Ordner fehlt). Zum "
     "Speichern wird neben der alten Datei eine neue geschrieben.",
     "The folder %s does not let you create a file (the write permission on the folder is "
     "missing). Saving writes a new file beside the old one."},
    {"WRITE_FOLDER_STICKY",
     "Im Ordner %s darf nur der Eigentümer einer Datei sie ersetzen (Sticky-Bit), und die Datei "
     "gehört Ihnen nicht.",
     "The folder %s lets only the owner of a file replace it (sticky bit), and the file is not "
     "yours."},
    {"WRITE_DISK_FULL",
     "Der Datenträger mit dem Ordner %s ist zu voll: zum Speichern muss neben der alten Datei "
     "eine zweite Kopie Platz haben (frei: %s Bytes).",
     "The disk that holds the folder %s is too full: saving needs room for a second copy of the "
     "file beside the old one (free: %s bytes)."},
    {"WRITE_DISK_FULL_NEW_FILE", "Der Datenträger mit dem Ordner %s ist voll (frei: %s Bytes).",
     "The disk that holds the folder %s is full (free: %s bytes)."},
    {"WRITE_LINK_DANGLING", "Die symbolische Verknüpfung %s zeigt auf %s, das es nicht gibt.",
     "The symbolic link %s points to %s, which does not exist."},
    {"WRITE_BACKUP_KEPT", "Der alte Inhalt konnte nicht zurückgeschrieben werden; er liegt in %s.",
     "The old content could not be put back; it is kept in %s."},
};

// Built on the first call and then shared; the language guarantees a single initialisation even if
// threads arrive together.
const LangTable& writeTexts() {
  static const LangTable table{kWriteTexts};
  return table;
}

// The text of `key` with each "%s" replaced by the next of `args`.
QString reason(const char* key, const QStringList& args) {
  return FormatText(writeTexts().GetLangText(key), args);
}

QString shown(const QString& path) {
  return QDir::toNativeSeparators(path);
}

}  // namespace

QString folderTakesNoNewFileReason(const QString& folder) {
  return reason("WRITE_FOLDER_NO_NEW_FILE", {shown(folder)});
}

QString stickyFolderReason(const QString& folder) {
  return reason("WRITE_FOLDER_STICKY", {shown(folder)});
}

QString diskFullReason(const QString& folder, bool second_copy) {
  struct statvfs disk {};
  qint64 free = 0;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 5 blocks of 4096 give
  // 20480 bytes. If the call fails, free stays 0 and the text reports 0.
  if (::statvfs(QFile::encodeName(folder).constData(), &disk) == 0)
    free = qint64(disk.f_bavail) * qint64(disk.f_frsize);
  return reason(second_copy ? "WRITE_DISK_FULL" : "WRITE_DISK_FULL_NEW_FILE",
                {shown(folder), QString::number(free)});
}

QString danglingLinkReason(const QString& link, const QString& target) {
  return reason("WRITE_LINK_DANGLING", {shown(link), shown(target)});
}

QString backupKeptReason(const QString& backup) {
  return reason("WRITE_BACKUP_KEPT", {shown(backup)});
}

}  // namespace tarn::storage

/*
 * Runs a back end's load and save for a storage, and finds and moves the bytes of its file.
 * LoadEntry() and SaveEntry() put the derived class's DoLoad() and DoSave() between the event
 * handlers, restart the progress and settle the storage's current section even when the work
 * throws. Back ends derived from TrsStreamData get ReadFileBytes() and WriteFileBytes(), which ask
 * a handler first and otherwise use the path that FullFileName() builds from the settings.
 */
#include "trs_storage_data.hpp"

#include "checked_file_writer.hpp"
#include "regular_file_reader.hpp"
#include "trs_exception.hpp"
#include "trs_storage.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

TrsStorageData::~TrsStorageData() {
  // The loop runs over a copy, so a storage may take itself off storages_ inside
  // SetStorageData(nullptr) without upsetting it.
  const auto storages = storages_;
  for (TrsStorage* s : storages) s->SetStorageData(nullptr);
}

void TrsStorageData::ReportProgress(qint64 done, qint64 total) {
  if (!OnProgress || total <= 0) return;
  // Rounds down: 50 of 400 gives 12, and 51 of 400 gives 12 again and stays silent. After
  // ResetProgress() the mark is -1, so 0 percent is reported too.
  const int percent = int(std::clamp<qint64>(done * 100 / total, 0, 100));
  if (percent > progress_) {
    progress_ = percent;
    OnProgress(*this, percent);
  }
}

void TrsStorageData::LoadEntry(TrsStorage& storage) {
  current_ = &storage;
  if (OnBeforeLoad) OnBeforeLoad(*this);
  ResetProgress();
  // A destructor does the closing work, so it also runs when DoLoad() throws. OnAfterLoad must not
  // throw: destructors are noexcept by default.
  struct AfterLoad {
    TrsStorageData& self;
    TrsStorage& storage;
    ~AfterLoad() {
      storage.SetCurrentSectionId(0);
      if (self.OnAfterLoad) self.OnAfterLoad(self);
    }
  } after{*this, storage};
  DoLoad(storage);
}

void TrsStorageData::SaveEntry(TrsStorage& storage) {
  current_ = &storage;
  if (OnBeforeSave) OnBeforeSave(*this);
  ResetProgress();
  struct AfterSave {
    TrsStorageData& self;
    TrsStorage& storage;
    QString root;
    int rootId;
    ~AfterSave() {
      // The section may have gone during the save; then the top becomes current. Id 0 is tested
      // apart because the top has no entry in the section table. The fields are set directly,
      // since SetCurrentSectionId() would replace the caller's root text with the full path.
      storage.current_ = rootId == 0 || storage.sectionIndex(rootId) >= 0 ? rootId : 0;
      storage.rootText_ = storage.current_ == rootId ? root : QString();
      if (self.OnAfterSave) self.OnAfterSave(self);
    }
  } after{*this, storage, storage.RootSection(), storage.CurrentSectionId()};
  storage.SetCurrentSectionId(0);
  DoSave(storage);
}

namespace trs {

QString UserConfigFolder() {
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
  const QString home = qEnvironmentVariable("HOME");
  if (!home.isEmpty()) return home + QStringLiteral("/.config");
  return {};
}

}  // namespace trs

namespace {

QString programPath() {
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

}  // namespace

// Example: FileName "cfg/app.conf" with fdUserProfile, doAutoName and a program called "ide" gives
// "cfg/ide.conf" under the user's folder. The folder is split off first, so the dot in "a.d/app"
// is not taken for an extension.
QString TrsStreamData::FullFileName() const {
  const QString& name = FileName;
  const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
  const QString namePart = name.mid(slash + 1);
  const QString folderPart = slash >= 0 ? name.left(slash + 1) : QString();

  QString folder;
  switch (FileDir) {
    case TrsFileDir::fdCustom: folder = folderPart; break;
    case TrsFileDir::fdApplication: folder = QFileInfo(programPath()).path(); break;
    case TrsFileDir::fdWindows: folder = QStringLiteral("/etc/xdg"); break;
    case TrsFileDir::fdUserProfile: folder = trs::UserConfigFolder(); break;
  }
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  if (FileDir != TrsFileDir::fdCustom && !name.isEmpty() && !QDir::isAbsolutePath(name) &&
      !folderPart.isEmpty()) {
    QString sub = folderPart;
    while (sub.startsWith(QLatin1Char('/'))) sub.remove(0, 1);
    folder += sub;
  }

  QString base = (Options & doAutoName) ? QFileInfo(programPath()).fileName() : namePart;
  while (base.startsWith(QLatin1Char('/'))) base.remove(0, 1);
  const qsizetype nameDot = namePart.lastIndexOf(QLatin1Char('.'));
  const QString extension = nameDot >= 0 ? namePart.mid(nameDot) : Extension;
  const qsizetype baseDot = base.lastIndexOf(QLatin1Char('.'));
  if (baseDot >= 0) base.truncate(baseDot);
  return folder + base + extension;
}

QByteArray TrsStreamData::ReadFileBytes() {
  QByteArray bytes;
  if (OnLoadFromStream && OnLoadFromStream(*this, bytes)) return bytes;
  const QString path = FullFileName();
  // Only a regular file of bounded size is read: a named pipe would block the environment at
  // its start, a link to a device would grow it without end.
  tarn::storage::RegularFileRead read = tarn::storage::readRegularFile(path);
  // A missing file is no error, so a first start loads nothing.
  if (read.missing) return {};
  if (!read.ok)
    throw TrsFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, read.reason));
  return std::move(read.bytes);
}

void TrsStreamData::WriteFileBytes(const QByteArray& bytes) {
  if (OnSaveToStream && OnSaveToStream(*this, bytes)) return;
  const QString path = FullFileName();
  if (Options & doAutoCreateDir) {
    const QString folder = QFileInfo(path).path();
    if (!folder.isEmpty()) QDir().mkpath(folder);
  }
  // The old file stays whole until the new text is completely on disk.
  const tarn::storage::FileWriteResult written = tarn::storage::writeFileWhole(path, bytes);
  if (!written.ok)
    throw TrsFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, written.error));
}

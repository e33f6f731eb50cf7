#pragma once
// Back ends of the key store: the abstract one, and the one that keeps its text in a file.

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class TrsStorage;

class TrsStorageData {
 public:
  TrsStorageData() = default;
  virtual ~TrsStorageData();
  TrsStorageData(const TrsStorageData&) = delete;
  TrsStorageData& operator=(const TrsStorageData&) = delete;

  // The storage that called this back end last.
  TrsStorage* Storage() const { return current_; }

  std::function<void(TrsStorageData&)> OnBeforeLoad, OnAfterLoad, OnBeforeSave, OnAfterSave;
  // Whole-number percentage of the work done; raised only when it grows.
  std::function<void(TrsStorageData&, int)> OnProgress;

  // Entries called by the storage's Merge (and Load) and Save.
  void LoadEntry(TrsStorage& storage);
  void SaveEntry(TrsStorage& storage);

 protected:
  virtual void DoLoad(TrsStorage& storage) = 0;
  virtual void DoSave(TrsStorage& storage) = 0;
  void ResetProgress() { progress_ = -1; }
  void ReportProgress(qint64 done, qint64 total);

 private:
  friend class TrsStorage;
  std::vector<TrsStorage*> storages_;
  TrsStorage* current_ = nullptr;
  int progress_ = -1;
};

enum class TrsFileDir {
  fdCustom,       // the folder inside FileName
  fdApplication,  // the running program's folder
  fdWindows,      // the system's configuration folder ("/etc/xdg")
  fdUserProfile,  // the user's configuration folder: $XDG_CONFIG_HOME, else ~/.config
};

enum TrsDataOption : unsigned {
  doAutoName = 0x1,       // the base name is the running program's file name
  doAutoCreateDir = 0x2,  // missing folders are created before saving
};

class TrsStreamData : public TrsStorageData {
 public:
  QString FileName;  // a path of this system: "/" separates folders, "\" is part of a name
  TrsFileDir FileDir = TrsFileDir::fdApplication;
  unsigned Options = doAutoName;
  QString Extension = QStringLiteral(".xml");  // used when FileName has none

  // Handlers that supply the text instead of the file (return true when they did), or take it.
  std::function<bool(TrsStreamData&, QByteArray&)> OnLoadFromStream;
  std::function<bool(TrsStreamData&, const QByteArray&)> OnSaveToStream;

  // The file that load and save use.
  QString FullFileName() const;

 protected:
  // The file's bytes; empty when it is missing. Raises TrsFileError when it cannot be read.
  QByteArray ReadFileBytes();
  // Writes the file whole or not at all (checked_file_writer.hpp); raises TrsFileError with the
  // system's reason when it cannot.
  void WriteFileBytes(const QByteArray& bytes);
};

namespace trs {
// $XDG_CONFIG_HOME, else $HOME/.config; empty when neither can be named.
QString UserConfigFolder();
}  // namespace trs

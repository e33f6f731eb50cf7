#pragma once
// TrsStorage: the environment's key store. An in-memory tree of named sections holding named,
// typed keys, reached by "\" (or "/") paths, loaded from and saved to a file by a back end.

#include "trs_exception.hpp"
#include "trs_format_settings.hpp"
#include "trs_key_value.hpp"
#include "trs_sorted_table.hpp"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

class QIODevice;
class TrsStorage;
class TrsStorageData;

struct TrsSectionItem {
  QString Name;
  int Id = 0;
  int ParentId = 0;  // 0: directly under the top
};

struct TrsKeyItem {
  QString Name;
  int SectionId = 0;  // 0: a key at the top
  TrsKeyValue Value;
};

enum TrsStorageOption : unsigned {
  soSaveOnClose = 0x1,
  soSaveEmptySection = 0x2,  // the file writer keeps sections that hold nothing
};

enum TrsStorageState : unsigned {
  ssClearing = 0x1,
  ssLoading = 0x2,
  ssMerging = 0x4,
  ssSaving = 0x8,
  ssSavingChanges = 0x10,
};

enum TrsNotification {
  scnNone,
  scnClear,
  scnLoad,
  scnSectionAdd,
  scnSectionDelete,
  scnSectionClear,
  scnSectionModify,
  scnRootSectionChanged,
  scnKeyAdd,
  scnKeyDelete,
  scnKeyModify,
  scnKeyValueModify,
};

// A client of a storage (the base of the property savers); receives the notifications it
// subscribes to while it is active.
class TrsStorageClient {
 public:
  virtual ~TrsStorageClient();
  TrsStorage* Storage() const { return storage_; }
  void SetStorage(TrsStorage* storage);
  bool Active = true;
  // Bit (1 << kind) for each notification kind the client wants.
  virtual unsigned Subscriptions() const { return 0; }
  virtual void StorageNotify(TrsNotification, const QString& /*path*/) {}

 private:
  TrsStorage* storage_ = nullptr;
};

// Refers to the key reached by the last lookup or iteration of its storage.
class TrsKeyWrapper {
 public:
  explicit TrsKeyWrapper(TrsStorage& storage) : storage_(storage) {}
  bool Valid() const;
  QString Name() const;
  QString FullName() const;  // "\", the section's full path, "\", the name
  QString SectionName() const;
  QString SectionFullName() const;
  int SectionLevel() const;
  uint16_t KeyType() const;
  uint16_t KeyOptions() const;
  void SetKeyOptions(uint16_t options);

  bool AsBoolean() const;
  int64_t AsCurrency() const;
  TrsDateTime AsDateTime() const;
  double AsFloat() const;
  int64_t AsInt64() const;
  int32_t AsInteger() const;
  TrsPoint AsPoint() const;
  uint32_t AsPointer() const;
  QString AsString() const;
  QVariant AsVariant() const;
  void SetAsBoolean(bool v);
  void SetAsCurrency(int64_t v);
  void SetAsDateTime(TrsDateTime v);
  void SetAsFloat(double v);
  void SetAsInt64(int64_t v);
  void SetAsInteger(int32_t v);
  void SetAsPoint(TrsPoint v);
  void SetAsPointer(uint32_t v);
  void SetAsString(const QString& v);

  void Clear();
  void AssignValue(const TrsKeyValue& value);
  void AssignValueTo(TrsKeyValue& value) const;
  bool EqualValue(const TrsKeyValue& value) const;
  int GetAsStream(QIODevice& stream) const;
  void SetAsStream(QIODevice& stream);
  int GetAsBuffer(char* buffer, int count) const;
  void SetAsBuffer(const char* buffer, int count);
  QVariantList GetAsArray() const;
  void SetAsArray(const QVariantList& values);

 private:
  friend class TrsStorage;
  const TrsKeyItem& item() const;
  TrsKeyItem& item();
  TrsStorage& storage_;
  int index_ = -1;
};

// Refers to the section reached by the last section iteration.
class TrsSectionWrapper {
 public:
  explicit TrsSectionWrapper(TrsStorage& storage) : storage_(storage) {}
  bool Valid() const;
  QString Name() const;
  QString FullName() const;
  int Level() const;  // 1 for a section under the top
  int Id() const;
  int ParentId() const;

 private:
  friend class TrsStorage;
  TrsStorage& storage_;
  int index_ = -1;
};

class TrsStorage {
 public:
  TrsStorage();
  ~TrsStorage();
  TrsStorage(const TrsStorage&) = delete;
  TrsStorage& operator=(const TrsStorage&) = delete;

  static QString Version() { return QStringLiteral("3.78"); }

  // Settings.
  unsigned Options = soSaveOnClose;
  TrsFormatSettings FormatSettings = TrsFormatSettings::System();
  TrsStorageData* StorageData() const { return data_; }
  void SetStorageData(TrsStorageData* data);
  unsigned State() const { return state_; }
  bool Active() const { return active_; }

  std::function<void(TrsStorage&)> OnBeforeLoad, OnAfterLoad, OnBeforeSave, OnAfterSave;
  std::function<void(TrsStorage&, const QString&)> OnKeyAdd, OnKeyDeletion;

  // Life.
  void Open();
  void Close();
  void Load();
  void Merge();
  void Save();
  void SaveChanges(TrsStorageData& defaultData);

  // Sections.
  void ClearAll();
  void Clear();
  void SectionClear(const QString& section);
  bool SectionAdd(const QString& section);
  bool SectionExist(const QString& section);
  int SectionCount() const;
  void SectionList(QStringList& strings) const;
  void SectionRename(const QString& oldName, const QString& newName);
  void SectionDelete(const QString& section);
  QString SectionName() const;
  QString RootSection() const { return rootText_; }
  void SetRootSection(const QString& path);
  bool ChangeDownRootSection(const QString& section);
  bool ChangeUpRootSection();
  void SectionSaveToStream(const QString& section, QIODevice& stream);
  void SectionLoadFromStream(const QString& section, QIODevice& stream);

  // Keys.
  bool KeyExist(const QString& key);
  void KeyDelete(const QString& key);
  int KeyCount() const;
  void KeyList(QStringList& strings) const;
  void SectionValues(QStringList& strings) const;
  void KeyRename(const QString& oldName, const QString& newName);

  int32_t ReadInteger(const QString& key, int32_t def);
  bool ReadBoolean(const QString& key, bool def);
  TrsDateTime ReadDateTime(const QString& key, TrsDateTime def);
  QString ReadString(const QString& key, const QString& def);
  QString ReadText(const QString& key, const QString& def) { return ReadString(key, def); }
  double ReadFloat(const QString& key, double def);
  int64_t ReadInt64(const QString& key, int64_t def);
  int64_t ReadCurrency(const QString& key, int64_t def);
  TrsPoint ReadPoint(const QString& key, TrsPoint def);
  uint32_t ReadPointer(const QString& key, uint32_t def);
  int ReadStream(const QString& key, QIODevice& stream);
  int ReadBuffer(const QString& key, char* buffer, int count);
  bool ReadStrings(const QString& key, QStringList& strings);
  QVariantList ReadArray(const QString& key);

  void WriteInteger(const QString& key, int32_t value);
  void WriteBoolean(const QString& key, bool value);
  void WriteDateTime(const QString& key, TrsDateTime value);
  void WriteString(const QString& key, const QString& value);
  void WriteText(const QString& key, const QString& value) { WriteString(key, value); }
  void WriteFloat(const QString& key, double value);
  void WriteInt64(const QString& key, int64_t value);
  void WriteCurrency(const QString& key, int64_t value);
  void WritePoint(const QString& key, TrsPoint value);
  void WritePointer(const QString& key, uint32_t value);
  void WriteStream(const QString& key, QIODevice& stream);
  void WriteBuffer(const QString& key, const char* buffer, int count);
  void WriteStrings(const QString& key, const QStringList& strings);
  void WriteArray(const QString& key, const QVariantList& values);

  // Iteration and wrappers.
  int KeyFirst();
  int KeyNext();
  int KeyPrior();
  int KeyLast();
  int SectionFirst();
  int SectionNext();
  int SectionPrior();
  int SectionLast();
  TrsKeyWrapper& KeyWrapper() { return keyWrapper_; }
  TrsSectionWrapper& SectionWrapper() { return sectionWrapper_; }

  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }

  // Clients.
  void AddClient(TrsStorageClient* client);
  void RemoveClient(TrsStorageClient* client);

  // Access for back ends: the tree by section id (0 is the top), names taken as they are
  // (no path splitting).
  const std::vector<TrsSectionItem>& Sections() const { return sections_.items(); }
  const std::vector<TrsKeyItem>& Keys() const { return keys_.items(); }
  int CurrentSectionId() const { return current_; }
  void SetCurrentSectionId(int id);  // the RootSection text becomes the section's full path
  int ParentOf(int sectionId) const;
  int FindChildSection(int parentId, const QString& name) const;  // -1 when missing
  int AddChildSection(int parentId, const QString& name);         // finds or creates; the id
  int ChildSectionCount(int sectionId) const;
  std::pair<int, int> ChildSectionRange(int sectionId) const;  // [first, last) indexes
  std::pair<int, int> KeyRange(int sectionId) const;
  TrsKeyItem& FindOrAddKey(int sectionId, const QString& name);
  QString SectionFullName(int sectionId) const;  // "\A\B"; empty for the top
  int SectionLevel(int sectionId) const;
  QString KeyFullName(const TrsKeyItem& key) const;

 private:
  friend class TrsKeyWrapper;
  friend class TrsSectionWrapper;
  struct KeyRef {
    int section = -1;
    QString name;
    bool valid() const { return section >= 0 && !name.isEmpty(); }
  };

  struct TreeCopy {
    std::vector<TrsSectionItem> sections;
    std::vector<TrsKeyItem> keys;
    std::unordered_map<int, std::pair<int, QString>> byId;
    int maxId = 0;
  };
  TreeCopy copyTree() const;
  void restoreTree(TreeCopy copy);
  int sectionIndex(int id) const;
  int resolveSection(QStringView path, bool fromTop, bool create);
  KeyRef splitKey(const QString& key, bool create);
  int findKeyIndex(int sectionId, const QString& name) const;
  const TrsKeyValue* findValue(const QString& key, QString* fullName);
  TrsKeyValue* writableValue(const QString& key);
  std::vector<int> childrenOf(int sectionId) const;  // ids of the child sections, in order
  void removeSectionTrees(const std::vector<int>& roots);
  std::pair<int, int> keyIterationRange() const;
  void removeKeysOf(int sectionId);
  void notify(TrsNotification kind, const QString& path = {});
  void copySection(int fromId, int toId);
  void writeSectionStream(int id, QIODevice& stream);
  void readSectionStream(int id, QIODevice& stream, const QString& name);

  template <typename T, typename Conv>
  T readAs(const QString& key, T def, Conv conv);

  TrsSortedTable<TrsSectionItem, &TrsSectionItem::ParentId> sections_;
  // Parent and name of each section by id: paths and levels without a search, and the section's
  // place in sections_.
  std::unordered_map<int, std::pair<int, QString>> byId_;
  TrsSortedTable<TrsKeyItem, &TrsKeyItem::SectionId> keys_;
  int maxId_ = 0;
  int current_ = 0;
  QString rootText_;
  unsigned state_ = 0;
  bool active_ = false;
  bool notifyOn_ = true;
  TrsStorageData* data_ = nullptr;
  std::vector<TrsStorageClient*> clients_;
  TrsKeyWrapper keyWrapper_{*this};
  TrsSectionWrapper sectionWrapper_{*this};
  int keyIter_ = -1;
  int sectionIter_ = -1;
  std::recursive_mutex mutex_;

  friend class TrsStateGuard;
  friend class TrsStorageData;
};

// Compares names the way the store orders them: without regard to case.
int TrsCompareNames(const QString& a, const QString& b);

/*
 * Keeps a tree of named sections and typed key values in memory and moves it to and from an
 * attached TrsStorageData. Sections and keys sit in two ordered lists, while byId_ maps a section
 * id to its parent and name, so a change to the sections must reach both. Paths are turned into
 * section ids by resolveSection and splitKey; single-value reads then go through findValue and
 * writes through writableValue, which creates what is missing. Relative paths start at current_,
 * with rootText_ as its text form. Clients and handlers are called in the middle of changes and
 * may change the tree themselves, so list indices and references must be looked up again
 * afterwards.
 */
#include "trs_storage.hpp"

#include "trs_storage_data.hpp"

#include <QIODevice>

#include <algorithm>
#include <unordered_set>

// Gives a negative, zero or positive result without regard to case or locale: "Font" and "FONT"
// give 0, so KeyRename takes them for one key.
int TrsCompareNames(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive);
}

namespace {

// Both slashes separate, so "A\B/C" has three segments, and a name containing either one cannot be
// reached through a path.
bool isSeparator(QChar c) {
  return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

}  // namespace

// Sets a work state for the length of one operation, also when it fails.
class TrsStateGuard {
 public:
  // Keeps just the bits that were not yet set. If an outer guard already holds ssLoading, an inner
  // guard for ssLoading keeps 0 and its end leaves the outer state alone. The notification switch
  // is remembered before the body can turn it off.
  TrsStateGuard(TrsStorage& s, unsigned state, bool silent = false)
      : s_(s), state_(state & ~s.state_), notify_(s.notifyOn_) {
    s_.state_ |= state_;
    // A guard can silence but not unsilence: a non-silent guard inside a silent one leaves
    // notifications off.
    if (silent) s_.notifyOn_ = false;
  }
  ~TrsStateGuard() {
    // Nested guards end in reverse order, so each one puts back the switch as it found it.
    s_.state_ &= ~state_;
    s_.notifyOn_ = notify_;
  }

 private:
  TrsStorage& s_;
  unsigned state_;
  bool notify_;
};

// ---- clients ---------------------------------------------------------------------------------

TrsStorageClient::~TrsStorageClient() {
  // Detaching here keeps the storage's client list from holding a pointer to a destroyed client.
  SetStorage(nullptr);
}

// SetStorage calls AddClient and RemoveClient, and they call back. storage_ is therefore changed
// first: the call back then finds the link already as wanted and the recursion ends.
void TrsStorageClient::SetStorage(TrsStorage* storage) {
  if (storage_ == storage) return;
  TrsStorage* old = storage_;
  storage_ = storage;
  if (old) old->RemoveClient(this);
  if (storage) storage->AddClient(this);
}

void TrsStorage::AddClient(TrsStorageClient* client) {
  // A direct AddClient comes through here twice, the second time by way of SetStorage; the search
  // keeps the client from being listed twice.
  if (std::find(clients_.begin(), clients_.end(), client) == clients_.end())
    clients_.push_back(client);
  if (client->Storage() != this) client->SetStorage(this);
}

void TrsStorage::RemoveClient(TrsStorageClient* client) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
  // When the call came from SetStorage, the client already points elsewhere and this is skipped.
  if (client->Storage() == this) client->SetStorage(nullptr);
}

// A subscription is one bit for each kind: kind 3 is tested with the mask 8. Nothing is queued
// while notifyOn_ is false; the notification is simply dropped.
void TrsStorage::notify(TrsNotification kind, const QString& path) {
  if (!notifyOn_) return;
  // Iterates over a copy, because a client may attach or detach clients while it handles the call,
  // which would invalidate iterators into clients_.
  const auto clients = clients_;
  for (TrsStorageClient* c : clients)
    if (c->Active && (c->Subscriptions() & (1u << kind))) c->StorageNotify(kind, path);
}

// ---- life ------------------------------------------------------------------------------------

TrsStorage::TrsStorage() {
  keys_.track(&keyWrapper_.index_);
  keys_.track(&keyIter_);
  sections_.track(&sectionWrapper_.index_);
  sections_.track(&sectionIter_);
}

TrsStorage::~TrsStorage() {
  try {
    // Closing comes before detaching because Save needs data_; with data_ already null, SaveEntry
    // would be skipped.
    Close();
  } catch (const TrsException&) {
    // A destructor cannot report; an explicit Save before destruction can.
  }
  SetStorageData(nullptr);
  // SetStorage(nullptr) leads to RemoveClient, which erases from clients_, so the loop needs its
  // own copy.
  const auto clients = clients_;
  for (TrsStorageClient* c : clients) c->SetStorage(nullptr);
}

// Keeps the link two-way: data_ here and the storages_ list there. Just the links change; the old
// data object is not deleted.
void TrsStorage::SetStorageData(TrsStorageData* data) {
  if (data_ == data) return;
  if (data_) {
    auto& list = data_->storages_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Otherwise the old data object would go on pointing at a storage that no longer belongs to
    // it.
    if (data_->current_ == this) data_->current_ = nullptr;
  }
  data_ = data;
  if (data_) data_->storages_.push_back(this);
}

// active_ is set after Load has returned, so a Load that throws does not mark the storage as open.
void TrsStorage::Open() {
  Load();
  active_ = true;
}

void TrsStorage::Close() {
  // Saves just when the storage is open and soSaveOnClose is set. If Save throws, active_ stays
  // true.
  if (active_ && (Options & soSaveOnClose)) Save();
  active_ = false;
}

// Replaces the contents, where Merge alone adds to them. The guard spans both steps, and Merge
// sees ssLoading and does not set ssMerging as well.
void TrsStorage::Load() {
  TrsStateGuard loading(*this, ssLoading);
  ClearAll();
  Merge();
}

void TrsStorage::Merge() {
  {
    // Client notifications are off while entries are read, so a load of a hundred keys gives one
    // scnLoad after the block and not a hundred scnKeyAdd. That is why the inner scope must end
    // before notify.
    TrsStateGuard merging(*this, (state_ & ssLoading) ? 0u : unsigned(ssMerging), true);
    // Runs before the tree is copied, so what this handler changes survives a rollback.
    if (OnBeforeLoad) OnBeforeLoad(*this);
    if (data_) {
      // A file refused as a whole leaves nothing of itself: the tree returns to what it was.
      TreeCopy before = copyTree();
      // The rollback is tied to TrsNestingError. Another exception passes through, and what
      // LoadEntry had put in the tree by then stays.
      try {
        data_->LoadEntry(*this);
      } catch (const TrsNestingError&) {
        restoreTree(std::move(before));
        throw;
      }
    }
  }
  if (data_) notify(scnLoad);
  if (OnAfterLoad) OnAfterLoad(*this);
}

// The saving state also covers both handlers. If SaveEntry throws, OnAfterSave does not run, but
// the guard still clears the state.
void TrsStorage::Save() {
  TrsStateGuard saving(*this, ssSaving);
  if (OnBeforeSave) OnBeforeSave(*this);
  if (data_) data_->SaveEntry(*this);
  if (OnAfterSave) OnAfterSave(*this);
}

// Saves just the differences from defaultData into data_. With defaults A=1, B=2 and this storage
// A=1, B=3, C=4, A is skipped, B is overwritten and C is added, both marked; the unmarked A is
// then erased, and B=3, C=4 are saved. A key that exists in the defaults alone leaves no trace in
// the result.
void TrsStorage::SaveChanges(TrsStorageData& defaultData) {
  TrsStateGuard saving(*this, ssSavingChanges);
  TrsStorage defaults;
  // The temporary storage must not save by itself when its destructor calls Close.
  defaults.Options = Options & ~unsigned(soSaveOnClose);
  defaults.FormatSettings = FormatSettings;
  defaults.SetStorageData(&defaultData);
  defaults.Load();

  // Keys that it lacks or holds with another value come in, marked.
  for (int i = 0; i < defaults.keys_.size(); ++i)
    defaults.keys_.at(i).Value.Options &= ~uint16_t(koChangeMark);
  for (const TrsKeyItem& k : keys_.items()) {
    // The full name starts with a separator, so it resolves from the top of the other storage
    // whatever its current section is.
    const QString path = KeyFullName(k);
    const TrsKeyValue* old = defaults.findValue(path, nullptr);
    if (old && old->EqualValue(k.Value)) continue;
    if (TrsKeyValue* v = defaults.writableValue(path)) {
      v->AssignValue(k.Value);
      // The mark travels in the options next to the key's own bits, and is stripped again before
      // saving so that it does not reach the data.
      v->Options = k.Value.Options | koChangeMark;
    }
  }
  // Every other key of the defaults goes: it equals this storage's or this storage lacks it.
  defaults.keys_.eraseIf([](const TrsKeyItem& k) { return !(k.Value.Options & koChangeMark); });
  for (int i = 0; i < defaults.keys_.size(); ++i)
    defaults.keys_.at(i).Value.Options &= ~uint16_t(koChangeMark);
  // The loaded defaults are now pointed at this storage's own data object, so the Save below
  // writes there and not back to defaultData.
  defaults.SetStorageData(data_);
  defaults.Save();
  defaults.SetStorageData(nullptr);
}

// These four members describe the tree together and have to be copied as a set. The current
// section and the iteration positions are not part of it.
TrsStorage::TreeCopy TrsStorage::copyTree() const {
  return {sections_.items(), keys_.items(), byId_, maxId_};
}

void TrsStorage::restoreTree(TreeCopy copy) {
  sections_.assign(std::move(copy.sections));
  keys_.assign(std::move(copy.keys));
  byId_ = std::move(copy.byId);
  maxId_ = copy.maxId;
  // The restored tree may lack the section or the positions in use just now, so the current
  // section returns to the top and the positions to -1.
  current_ = 0;
  rootText_.clear();
  keyWrapper_.index_ = sectionWrapper_.index_ = -1;
  keyIter_ = sectionIter_ = -1;
}

// ---- tree helpers ----------------------------------------------------------------------------

int TrsStorage::sectionIndex(int id) const {
  // Id 0 is the top level, which has no item of its own. For other ids byId_ supplies the parent
  // and name by which the list is searched; the id is the lasting handle, since list indices shift
  // when items come or go.
  if (id <= 0) return -1;
  const auto found = byId_.find(id);
  if (found == byId_.end()) return -1;
  return sections_.find(found->second.first, found->second.second);
}

// Gives 0 both for a section directly under the top and for an unknown id, so a walk upwards ends
// at 0 in either case.
int TrsStorage::ParentOf(int sectionId) const {
  const auto found = byId_.find(sectionId);
  return found == byId_.end() ? 0 : found->second.first;
}

// Returns the section's id, not its index in the list.
int TrsStorage::FindChildSection(int parentId, const QString& name) const {
  const int i = sections_.find(parentId, name);
  return i < 0 ? -1 : sections_.at(i).Id;
}

// An existing section is returned as it is, keeping its old spelling even when the new name
// differs in case.
int TrsStorage::AddChildSection(int parentId, const QString& name) {
  const int found = FindChildSection(parentId, name);
  if (found >= 0) return found;
  TrsSectionItem item;
  item.Name = name;
  item.Id = ++maxId_;
  item.ParentId = parentId;
  // Written before the item is moved into the list, as both places need the name.
  byId_[item.Id] = {parentId, name};
  sections_.add(std::move(item));
  return maxId_;
}

// The range is half-open: loops run from first up to, but not including, second, and equal ends
// mean no children. Adding or removing sections can shift it, so callers that change the tree take
// ids through childrenOf.
std::pair<int, int> TrsStorage::ChildSectionRange(int sectionId) const {
  return sections_.run(sectionId);
}

int TrsStorage::ChildSectionCount(int sectionId) const {
  return sections_.countOf(sectionId);
}

std::pair<int, int> TrsStorage::KeyRange(int sectionId) const {
  return keys_.run(sectionId);
}

int TrsStorage::findKeyIndex(int sectionId, const QString& name) const {
  return keys_.find(sectionId, name);
}

// The returned reference points into the key list, so it has to be used before the list next
// changes. An existing key is returned without any notification.
TrsKeyItem& TrsStorage::FindOrAddKey(int sectionId, const QString& name) {
  int i = keys_.find(sectionId, name);
  if (i >= 0) {
    keyWrapper_.index_ = i;
    return keys_.at(i);
  }
  TrsKeyItem item;
  item.Name = name;
  item.SectionId = sectionId;
  // Adds a copy, because item is still needed for the notification and perhaps to add the key
  // again.
  i = keys_.add(item);
  const bool notified = notifyOn_ && !clients_.empty();
  if (notified) notify(scnKeyAdd, KeyFullName(item));
  if (OnKeyAdd) OnKeyAdd(*this, name);
  if (notified || OnKeyAdd) {
    // A client or handler may have added or removed keys: find the new key again.
    i = keys_.find(sectionId, name);
    if (i < 0) i = keys_.add(item);
  }
  // Set last, since lookups made by a client or handler also move this index.
  keyWrapper_.index_ = i;
  return keys_.at(i);
}

// Climbs from the section to the top and then joins the names in reverse. For "B" inside "A" it
// collects B, A, reserves 4 characters and returns "\A\B"; id 0 gives an empty string.
QString TrsStorage::SectionFullName(int sectionId) const {
  std::vector<const QString*> names;
  qsizetype length = 0;
  for (int id = sectionId; id > 0;) {
    const auto found = byId_.find(id);
    if (found == byId_.end()) break;
    names.push_back(&found->second.second);
    length += 1 + found->second.second.size();
    id = found->second.first;
  }
  QString path;
  path.reserve(length);
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += QLatin1Char('\\') + **it;
  return path;
}

// The top level counts 0 and "\A\B" counts 2. The loop ends because byId_ has no entry for the
// top.
int TrsStorage::SectionLevel(int sectionId) const {
  int level = 0;
  for (auto found = byId_.find(sectionId); found != byId_.end();
       found = byId_.find(found->second.first))
    ++level;
  return level;
}

// A key "K" at the top gives "\K". The leading separator makes the result absolute when it is
// passed back to splitKey.
QString TrsStorage::KeyFullName(const TrsKeyItem& key) const {
  return SectionFullName(key.SectionId) + QLatin1Char('\\') + key.Name;
}

void TrsStorage::SetCurrentSectionId(int id) {
  // An unknown id falls back to the top instead of leaving current_ pointing at nothing.
  if (id != 0 && sectionIndex(id) < 0) id = 0;
  current_ = id;
  rootText_ = SectionFullName(id);
}

// A leading separator starts from the top (fromTop: always the top; otherwise the current
// section); further leading separators are skipped; one trailing separator is allowed; an empty
// segment makes the path unresolvable (-1).
int TrsStorage::resolveSection(QStringView path, bool fromTop, bool create) {
  // Path text is resolved to an id: 0 is the top level, -1 means unresolvable, so callers test for
  // a negative result and not for 0.
  int id = fromTop ? 0 : current_;
  qsizetype i = 0;
  if (i < path.size() && isSeparator(path.at(i))) id = 0;
  while (i < path.size() && isSeparator(path.at(i))) ++i;
  path = path.mid(i);
  // Nothing left means the start itself: "" gives the current section and "\" gives the top.
  if (path.isEmpty()) return id;
  if (isSeparator(path.back())) path.chop(1);
  // Segments are all collected before the first section is created, so a bad path such as "A\\B"
  // is refused without leaving a new "A" behind.
  std::vector<QString> segments;
  qsizetype start = 0;
  for (qsizetype j = 0; j <= path.size(); ++j) {
    // The end of the path closes the last segment as a separator would: "A\B" yields "A" at j=1
    // and "B" at j=3. A second trailing separator leaves an empty segment and gives -1.
    if (j == path.size() || isSeparator(path.at(j))) {
      if (j == start) return -1;
      segments.push_back(path.mid(start, j - start).toString());
      start = j + 1;
    }
  }
  for (const QString& segment : segments) {
    const int child = FindChildSection(id, segment);
    if (child >= 0)
      id = child;
    else if (create)
      id = AddChildSection(id, segment);
    else
      return -1;
  }
  return id;
}

// Splits at the last separator: "A\B\K" gives the section of "A\B" and the name "K". With create
// set, missing sections are added here, before the key itself is looked at.
TrsStorage::KeyRef TrsStorage::splitKey(const QString& key, bool create) {
  KeyRef ref;
  qsizetype last = -1;
  for (qsizetype i = key.size() - 1; i >= 0; --i)
    if (isSeparator(key.at(i))) {
      last = i;
      break;
    }
  if (last < 0) {
    ref.section = current_;
    ref.name = key;
  } else {
    const QStringView sectionPart = QStringView(key).left(last);
    const bool onlySeparators = std::all_of(sectionPart.begin(), sectionPart.end(), isSeparator);
    // "\K" and "\\K" both mean the top level. "A\\K" has to be caught apart, since resolveSection
    // would accept the remaining "A\" with its one trailing separator.
    if (onlySeparators)
      ref.section = 0;
    else if (isSeparator(sectionPart.back()))
      ref.section = -1;  // two separators in a row before the name
    else
      ref.section = resolveSection(sectionPart, false, create);
    ref.name = key.mid(last + 1);
  }
  return ref;
}

// The result points into the key list and holds until that list changes. A hit also moves
// keyWrapper_ to the key; a miss leaves both it and fullName untouched.
const TrsKeyValue* TrsStorage::findValue(const QString& key, QString* fullName) {
  const KeyRef ref = splitKey(key, false);
  if (!ref.valid()) return nullptr;
  const int i = findKeyIndex(ref.section, ref.name);
  if (i < 0) return nullptr;
  keyWrapper_.index_ = i;
  if (fullName) *fullName = KeyFullName(keys_.at(i));
  return &keys_.at(i).Value;
}

// Creates missing sections and the key, so a caller should have its value ready before asking.
TrsKeyValue* TrsStorage::writableValue(const QString& key) {
  const KeyRef ref = splitKey(key, true);
  if (!ref.valid()) return nullptr;  // an unresolvable path: the write is dropped
  return &FindOrAddKey(ref.section, ref.name).Value;
}

// Takes the section's own keys only; those of sections below it need removeSectionTrees.
void TrsStorage::removeKeysOf(int sectionId) {
  keys_.eraseRun(keys_.run(sectionId));
}

void TrsStorage::removeSectionTrees(const std::vector<int>& roots) {
  // Every section below the roots, level by level.
  std::unordered_set<int> doomed(roots.begin(), roots.end());
  // All ids are collected before anything is erased, because finding the children relies on an
  // intact section list. For A with child B and grandchild C the levels are A, then B, then C.
  for (std::vector<int> level = roots; !level.empty();) {
    std::vector<int> below;
    for (int id : level) {
      const auto r = sections_.run(id);
      for (int i = r.first; i < r.second; ++i) below.push_back(sections_.at(i).Id);
    }
    doomed.insert(below.begin(), below.end());
    level = std::move(below);
  }
  keys_.eraseIf([&](const TrsKeyItem& k) { return doomed.count(k.SectionId) > 0; });
  sections_.eraseIf([&](const TrsSectionItem& s) { return doomed.count(s.Id) > 0; });
  for (int gone : doomed) byId_.erase(gone);
  // A current section that is removed, directly or with an ancestor, sends the storage back to the
  // top.
  if (doomed.count(current_)) {
    current_ = 0;
    rootText_.clear();
  }
  keyWrapper_.index_ = -1;
  sectionWrapper_.index_ = -1;
}

// ---- sections --------------------------------------------------------------------------------

void TrsStorage::ClearAll() {
  {
    TrsStateGuard clearing(*this, ssClearing, true);
    keys_.clear();
    sections_.clear();
    byId_.clear();
    // Numbering starts over, so an id remembered from before the clear may later belong to a
    // different section.
    maxId_ = 0;
    current_ = 0;
    rootText_.clear();
    keyWrapper_.index_ = -1;
    sectionWrapper_.index_ = -1;
    keyIter_ = sectionIter_ = -1;
  }
  // Sent after the silent guard has ended; inside the block it would be dropped.
  notify(scnClear);
}

// Empties the current section of keys and subsections, but the section itself stays and remains
// current.
void TrsStorage::Clear() {
  const QString path = SectionFullName(current_);
  {
    TrsStateGuard clearing(*this, ssClearing, true);
    removeKeysOf(current_);
    const int keep = current_;
    const QString keepText = rootText_;
    removeSectionTrees(childrenOf(current_));
    current_ = keep;
    rootText_ = keepText;
    // Lowers the counter to the largest id left. If 2 and 3 were below the current section 1, it
    // becomes 1 and the next new section gets id 2 again.
    maxId_ = 0;
    for (const TrsSectionItem& s : sections_.items()) maxId_ = std::max(maxId_, s.Id);
  }
  notify(scnSectionClear, path);
}

void TrsStorage::SectionClear(const QString& section) {
  // A path that names no section leaves the current section where it is; clearing that one
  // instead would lose it.
  if (resolveSection(section, true, true) < 0) return;
  // Clear works on the current section, so the root is moved there and back. Clients therefore get
  // scnRootSectionChanged twice around scnSectionClear.
  const QString remembered = rootText_;
  SetRootSection(section);
  Clear();
  SetRootSection(remembered);
}

// Also returns true and notifies when the section was there before; false means just that the path
// could not be resolved.
bool TrsStorage::SectionAdd(const QString& section) {
  const int id = resolveSection(section, false, true);
  if (id < 0) return false;
  notify(scnSectionAdd, SectionFullName(id));
  return true;
}

// An empty path stands for the current section and "\" for the top, so both count as existing.
bool TrsStorage::SectionExist(const QString& section) {
  return resolveSection(section, false, false) >= 0;
}

int TrsStorage::SectionCount() const {
  return ChildSectionCount(current_);
}

void TrsStorage::SectionList(QStringList& strings) const {
  strings.clear();
  const auto r = ChildSectionRange(current_);
  for (int i = r.first; i < r.second; ++i) strings << sections_.at(i).Name;
}

// Hands out ids rather than an index range, so the list may be changed while the result is walked.
std::vector<int> TrsStorage::childrenOf(int sectionId) const {
  std::vector<int> ids;
  const auto r = sections_.run(sectionId);
  for (int i = r.first; i < r.second; ++i) ids.push_back(sections_.at(i).Id);
  return ids;
}

namespace {

// One section of a subtree copied out of the arrays, in a list where each section comes
// before its children (the order a walk down the tree meets them).
struct SectionCopy {
  int parent = -1;  // its parent's place in the list; -1 for the copied section itself
  QString name;
  std::vector<TrsKeyItem> keys;
};

}  // namespace

void TrsStorage::copySection(int fromId, int toId) {
  // Take the copy first: clearing the target may remove the source's place in the tree. The
  // walk keeps its own list of sections still to visit, so that no depth of the tree can
  // exhaust the stack.
  std::vector<SectionCopy> copy;
  for (std::vector<std::pair<int, int>> todo{{fromId, -1}}; !todo.empty();) {
    // Taken by value, since pop_back destroys the entry.
    const auto [id, parent] = todo.back();
    todo.pop_back();
    SectionCopy c;
    c.parent = parent;
    // The copied section's own name is left out because the target keeps its name.
    if (parent >= 0) c.name = byId_.at(id).second;
    const auto kr = keys_.run(id);
    c.keys.assign(keys_.items().begin() + kr.first, keys_.items().begin() + kr.second);
    copy.push_back(std::move(c));
    const std::vector<int> children = childrenOf(id);
    // Pushed in reverse so that children come off the stack in their list order. Their parent is
    // the entry just added, at copy.size() - 1.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      todo.emplace_back(*it, int(copy.size()) - 1);
  }

  // The target is emptied first, so the result replaces its contents and does not mix with them.
  removeKeysOf(toId);
  removeSectionTrees(childrenOf(toId));

  std::vector<int> ids(copy.size());
  for (size_t i = 0; i < copy.size(); ++i) {
    const SectionCopy& c = copy[i];
    // A parent stands before its children in the list, so its new id is already known. Copying A
    // with child B and grandchild C to D gives the parents -1, 0, 1 and the ids D, new B, new C.
    ids[i] = c.parent < 0 ? toId : AddChildSection(ids[size_t(c.parent)], c.name);
    for (const TrsKeyItem& k : c.keys)
      FindOrAddKey(ids[i], k.Name).Value = k.Value;  // value, source text and options
  }
}

void TrsStorage::SectionRename(const QString& oldName, const QString& newName) {
  const int from = resolveSection(oldName, false, false);
  // The top level has no name to change, and a missing source is ignored.
  if (from <= 0) return;
  // Adds no state bit and only silences clients, so the whole rename passes without notifications.
  TrsStateGuard silent(*this, 0, true);
  const int keep = current_;
  const QString keepText = rootText_;
  const int existing = resolveSection(newName, false, false);
  if (existing == from) {
    // Only the spelling changes: rename in place instead of copying onto itself.
    QString last = newName;
    while (!last.isEmpty() && isSeparator(last.back())) last.chop(1);
    for (qsizetype i = last.size() - 1; i >= 0; --i)
      if (isSeparator(last.at(i))) {
        last = last.mid(i + 1);
        break;
      }
    const int i = sectionIndex(from);
    if (!last.isEmpty() && i >= 0) {
      // The new spelling equals the old one without regard to case: the order holds.
      TrsSectionItem& item = sections_.at(i);
      item.Name = last;
      // byId_ holds its own copy of the name, from which SectionFullName builds paths, so both
      // spellings must change.
      byId_[item.Id] = {item.ParentId, item.Name};
      if (current_ == from) rootText_ = SectionFullName(from);
    }
    return;
  }
  // A target inside the source would be removed with it.
  for (int id = existing; id > 0; id = ParentOf(id))
    if (id == from) return;
  const int to = resolveSection(newName, false, true);
  if (to < 0) return;
  copySection(from, to);
  // The source may be gone already: renaming "A\B" to "A" empties A, and B with it, before the
  // copy is put in.
  if (sectionIndex(from) >= 0) removeSectionTrees({from});
  // If the current section was removed with the source, it does not follow to the new name; the
  // top becomes current.
  const bool keptAlive = keep == 0 || sectionIndex(keep) >= 0;
  current_ = keptAlive ? keep : 0;
  rootText_ = keptAlive ? keepText : QString();
}

void TrsStorage::SectionDelete(const QString& section) {
  const int id = resolveSection(section, false, false);
  if (id <= 0) return;
  // The path has to be built before removal, which takes the names out of byId_.
  const QString path = SectionFullName(id);
  removeSectionTrees({id});
  notify(scnSectionDelete, path);
}

QString TrsStorage::SectionName() const {
  const int i = sectionIndex(current_);
  return i < 0 ? QString() : sections_.at(i).Name;
}

// Resolves from the top even without a leading separator and creates what is missing. rootText_
// keeps the caller's spelling, while clients receive the full path built from the tree; an
// unresolvable path changes nothing.
void TrsStorage::SetRootSection(const QString& path) {
  const int id = resolveSection(path, true, true);
  if (id < 0) return;
  current_ = id;
  rootText_ = path;
  notify(scnRootSectionChanged, SectionFullName(id));
}

// Goes down from the current section: leading separators are skipped, so they do not mean the top
// here. Nothing is created and no client is notified; when the path is missing, the root stays as
// it was.
bool TrsStorage::ChangeDownRootSection(const QString& section) {
  QStringView rest = section;
  while (!rest.isEmpty() && isSeparator(rest.front())) rest = rest.mid(1);
  const int id = resolveSection(rest, false, false);
  if (id < 0) return false;
  rootText_ = rootText_.isEmpty() ? section : rootText_ + QLatin1Char('\\') + section;
  current_ = id;
  return true;
}

bool TrsStorage::ChangeUpRootSection() {
  if (current_ == 0) return false;
  current_ = ParentOf(current_);
  if (current_ == 0) {
    rootText_.clear();
  } else {
    while (!rootText_.isEmpty() && isSeparator(rootText_.back())) rootText_.chop(1);
    // Cuts the last segment from the text: "A\B" becomes "A", and "A\B\" does too since its
    // trailing separator was dropped first. Text with no separator left cannot be shortened, so
    // the path is built from the tree.
    qsizetype i = rootText_.size() - 1;
    while (i >= 0 && !isSeparator(rootText_.at(i))) --i;
    rootText_ = i >= 0 ? rootText_.left(i) : SectionFullName(current_);
  }
  return true;
}

// ---- keys ------------------------------------------------------------------------------------

bool TrsStorage::KeyExist(const QString& key) {
  return findValue(key, nullptr) != nullptr;
}

void TrsStorage::KeyDelete(const QString& key) {
  const KeyRef ref = splitKey(key, false);
  if (!ref.valid()) return;
  const int i = findKeyIndex(ref.section, ref.name);
  if (i < 0) return;
  // Both names are copied before the erase, because the item they come from is gone when clients
  // and the handler are told.
  const QString full = KeyFullName(keys_.at(i));
  const QString name = keys_.at(i).Name;
  keys_.eraseAt(i);
  keyWrapper_.index_ = -1;
  notify(scnKeyDelete, full);
  if (OnKeyDeletion) OnKeyDeletion(*this, name);
}

int TrsStorage::KeyCount() const {
  const auto r = KeyRange(current_);
  return r.second - r.first;
}

void TrsStorage::KeyList(QStringList& strings) const {
  strings.clear();
  const auto r = KeyRange(current_);
  for (int i = r.first; i < r.second; ++i) strings << keys_.at(i).Name;
}

// Gives lines such as "Width=20" for the current section's own keys, with the text produced under
// FormatSettings.
void TrsStorage::SectionValues(QStringList& strings) const {
  strings.clear();
  const auto r = KeyRange(current_);
  for (int i = r.first; i < r.second; ++i) {
    const TrsKeyItem& k = keys_.at(i);
    strings << k.Name + QLatin1Char('=') + trs::ToText(k.Value, FormatSettings, KeyFullName(k));
  }
}

void TrsStorage::KeyRename(const QString& oldName, const QString& newName) {
  const TrsKeyValue* old = findValue(oldName, nullptr);
  if (!old) {
    // With no old key, the new name is removed too, so it does not keep a value from elsewhere.
    KeyDelete(newName);
    return;
  }
  // Copied because writableValue may insert a key, after which old could point to the wrong place
  // or to freed memory.
  const TrsKeyValue copy = *old;
  TrsKeyValue* target = writableValue(newName);
  if (!target)
    return;  // a new name that cannot be written: removing the old key would lose its value
  target->AssignValue(copy);
  // A rename that only changes the spelling keeps the key.
  const KeyRef a = splitKey(oldName, false);
  const KeyRef b = splitKey(newName, false);
  // Here the target was the old key itself, as in "Size" to "SIZE". Going on to KeyDelete would
  // remove the value just written.
  if (a.section == b.section && TrsCompareNames(a.name, b.name) == 0) {
    const int i = findKeyIndex(a.section, a.name);
    if (i >= 0) keys_.at(i).Name = b.name;  // equal without regard to case: the order holds
    return;
  }
  KeyDelete(oldName);
}

// The default stands in for a missing key only. For a key that exists, the outcome is left to
// conv, which also gets the format settings and the full key name.
template <typename T, typename Conv>
T TrsStorage::readAs(const QString& key, T def, Conv conv) {
  QString full;
  const TrsKeyValue* v = findValue(key, &full);
  if (!v) return def;
  return conv(*v, FormatSettings, full);
}

int32_t TrsStorage::ReadInteger(const QString& key, int32_t def) {
  return readAs(key, def, trs::ToInteger);
}
bool TrsStorage::ReadBoolean(const QString& key, bool def) {
  return readAs(key, def, trs::ToBoolean);
}
TrsDateTime TrsStorage::ReadDateTime(const QString& key, TrsDateTime def) {
  return readAs(key, def, trs::ToDateTime);
}
double TrsStorage::ReadFloat(const QString& key, double def) {
  return readAs(key, def, trs::ToFloat);
}
int64_t TrsStorage::ReadInt64(const QString& key, int64_t def) {
  return readAs(key, def, trs::ToInt64);
}
int64_t TrsStorage::ReadCurrency(const QString& key, int64_t def) {
  return readAs(key, def, trs::ToCurrency);
}
TrsPoint TrsStorage::ReadPoint(const QString& key, TrsPoint def) {
  return readAs(key, def, trs::ToPoint);
}
uint32_t TrsStorage::ReadPointer(const QString& key, uint32_t def) {
  return readAs(key, def, trs::ToPointer);
}

QString TrsStorage::ReadString(const QString& key, const QString& def) {
  return readAs(key, def,
                [](const TrsKeyValue& v, const TrsFormatSettings& fs, const QString& full) {
                  return trs::ToText(v, fs, full);
                });
}

// Writes at the stream's present position. A result of 0 covers a missing key, a value without
// bytes and an empty one alike.
int TrsStorage::ReadStream(const QString& key, QIODevice& stream) {
  const TrsKeyValue* v = findValue(key, nullptr);
  if (!v) return 0;
  const auto bytes = trs::ToBytes(*v);
  if (!bytes) return 0;
  stream.write(*bytes);
  return int(bytes->size());
}

int TrsStorage::ReadBuffer(const QString& key, char* buffer, int count) {
  const TrsKeyValue* v = findValue(key, nullptr);
  return v ? trs::CopyBytes(*v, buffer, count) : 0;
}

// Reads name.Item0, name.Item1 and so on up to the first gap: with items 0, 1 and 3 it returns two
// strings. False means an empty result, so a stored empty list looks like a missing one.
bool TrsStorage::ReadStrings(const QString& key, QStringList& strings) {
  strings.clear();
  const KeyRef ref = splitKey(key, false);
  if (!ref.valid()) return false;
  for (int n = 0;; ++n) {
    const int i =
        findKeyIndex(ref.section, ref.name + QStringLiteral(".Item") + QString::number(n));
    if (i < 0) break;
    const TrsKeyItem& k = keys_.at(i);
    strings << trs::ToText(k.Value, FormatSettings, KeyFullName(k));
  }
  return !strings.isEmpty();
}

// As in the other single-value writers, an unresolvable path makes this do nothing, and the caller
// gets no sign of it.
void TrsStorage::WriteInteger(const QString& key, int32_t value) {
  if (TrsKeyValue* v = writableValue(key)) v->SetInteger(value);
}

void TrsStorage::WriteBoolean(const QString& key, bool value) {
  if (TrsKeyValue* v = writableValue(key)) v->SetBoolean(value);
}

void TrsStorage::WriteDateTime(const QString& key, TrsDateTime value) {
  if (TrsKeyValue* v = writableValue(key)) v->SetDateTime(value);
}

void TrsStorage::WriteString(const QString& key, const QString& value) {
  if (TrsKeyValue* v = writableValue(key)) v->SetString(value);
}

void TrsStorage::WriteFloat(const QString& key, double value) {
  if (TrsKeyValue* v = writableValue(key)) v->SetFloat(value);
}

void TrsStorage::WriteInt64(const QString& key, int64_t value) {
  if (TrsKeyValue* v = writableValue(key)) v->SetInt64(value);
}

void TrsStorage::WriteCurrency(const QString& key, int64_t value) {
  if (TrsKeyValue* v = writableValue(key)) v->SetCurrency(value);
}

void TrsStorage::WritePoint(const QString& key, TrsPoint value) {
  if (TrsKeyValue* v = writableValue(key)) v->SetPoint(value);
}

void TrsStorage::WritePointer(const QString& key, uint32_t value) {
  if (TrsKeyValue* v = writableValue(key)) v->SetPointer(value);
}

void TrsStorage::WriteStream(const QString& key, QIODevice& stream) {
  // The stream is read from its start wherever it stood, and before any section or key is created.
  stream.seek(0);
  const QByteArray bytes = stream.readAll();
  if (TrsKeyValue* v = writableValue(key)) v->SetBinary(bytes);
}

void TrsStorage::WriteBuffer(const QString& key, const char* buffer, int count) {
  // A count of zero or less stores an empty value without touching buffer, which may then be null.
  const QByteArray bytes = count > 0 ? QByteArray(buffer, count) : QByteArray();
  if (TrsKeyValue* v = writableValue(key)) v->SetBinary(bytes);
}

void TrsStorage::WriteStrings(const QString& key, const QStringList& strings) {
  const KeyRef ref = splitKey(key, true);
  if (!ref.valid()) return;
  const int section = ref.section;
  const QString prefix = ref.name + QStringLiteral(".Item");
  // Names are gathered first, because erasing inside the loop would shift the range being walked.
  std::vector<QString> doomed;
  const auto r = KeyRange(section);
  for (int i = r.first; i < r.second; ++i) {
    const QString& name = keys_.at(i).Name;
    // A plain value under the list's own name is removed, so the name holds either a value or a
    // list.
    if (TrsCompareNames(name, ref.name) == 0) {
      doomed.push_back(name);
    } else if (name.size() > prefix.size() && name.startsWith(prefix, Qt::CaseInsensitive)) {
      int32_t n = 0;
      const QStringView digits = QStringView(name).mid(prefix.size());
      // Restricted to the digits 0 to 9, since isDigit accepts those of other scripts too. A key
      // such as "List.ItemCount" is no list item and stays.
      const bool allDigits = std::all_of(digits.begin(), digits.end(),
                                         [](QChar c) { return c.isDigit() && c.unicode() < 128; });
      // Items past the new end must go, or ReadStrings would read on into them: writing two
      // strings over items 0 to 3 removes 2 and 3. A number too large for 32 bits is past the end
      // as well.
      if (allDigits && (!trs::ParseInt32(digits, n) || n >= strings.size())) doomed.push_back(name);
    }
  }
  for (const QString& name : doomed) {
    // Looked up again for each name, as every erase shifts indices and a client or handler may
    // have changed the keys.
    const int i = findKeyIndex(section, name);
    if (i >= 0) {
      const QString full = KeyFullName(keys_.at(i));
      keys_.eraseAt(i);
      notify(scnKeyDelete, full);
      if (OnKeyDeletion) OnKeyDeletion(*this, name);
    }
  }
  keyWrapper_.index_ = -1;
  for (qsizetype i = 0; i < strings.size(); ++i)
    FindOrAddKey(section, prefix + QString::number(i)).Value.SetString(strings.at(i));
}

// ---- iteration -------------------------------------------------------------------------------

std::pair<int, int> TrsStorage::keyIterationRange() const {
  // With an empty root text the walk covers the keys of all sections; otherwise just the current
  // section's own. The text decides, not current_: a root set as "\" is the top level but not
  // empty, so it yields the top's keys alone.
  return rootText_.isEmpty() ? std::pair<int, int>{0, int(keys_.items().size())}
                             : KeyRange(current_);
}

int TrsStorage::KeyFirst() {
  const auto r = keyIterationRange();
  keyIter_ = r.first < r.second ? r.first : -1;
  // keyWrapper_ follows the walk but is also moved by lookups; keyIter_ keeps the place, so
  // reading keys between steps does not derail the iteration.
  keyWrapper_.index_ = keyIter_;
  return keyIter_;
}

int TrsStorage::KeyLast() {
  const auto r = keyIterationRange();
  keyIter_ = r.first < r.second ? r.second - 1 : -1;
  keyWrapper_.index_ = keyIter_;
  return keyIter_;
}

int TrsStorage::KeyNext() {
  const auto r = keyIterationRange();
  // For a range of 3 to 6 the steps are 3, 4, 5, then -1. From -1 it stays at -1, so a walk must
  // begin with KeyFirst or KeyLast. A position outside the present range also ends it.
  keyIter_ = keyIter_ >= r.first && keyIter_ + 1 < r.second ? keyIter_ + 1 : -1;
  keyWrapper_.index_ = keyIter_;
  return keyIter_;
}

int TrsStorage::KeyPrior() {
  const auto r = keyIterationRange();
  // The first key of the range has no predecessor, so the step from there gives -1.
  keyIter_ = keyIter_ > r.first && keyIter_ < r.second ? keyIter_ - 1 : -1;
  keyWrapper_.index_ = keyIter_;
  return keyIter_;
}

// Walks every section in the list, at all levels, whatever the current section is.
int TrsStorage::SectionFirst() {
  sectionIter_ = sections_.items().empty() ? -1 : 0;
  return sectionWrapper_.index_ = sectionIter_;
}

int TrsStorage::SectionLast() {
  // An empty list gives 0 - 1 = -1, the usual end value, without a test of its own.
  sectionIter_ = int(sections_.items().size()) - 1;
  return sectionWrapper_.index_ = sectionIter_;
}

int TrsStorage::SectionNext() {
  // The test for 0 or more keeps a finished walk at -1; without it, -1 + 1 would start again at
  // the first section.
  sectionIter_ =
      sectionIter_ >= 0 && sectionIter_ + 1 < int(sections_.items().size()) ? sectionIter_ + 1 : -1;
  return sectionWrapper_.index_ = sectionIter_;
}

int TrsStorage::SectionPrior() {
  // The upper bound matters when the list has become shorter than the remembered position; the
  // walk then ends.
  sectionIter_ =
      sectionIter_ > 0 && sectionIter_ < int(sections_.items().size()) ? sectionIter_ - 1 : -1;
  return sectionWrapper_.index_ = sectionIter_;
}

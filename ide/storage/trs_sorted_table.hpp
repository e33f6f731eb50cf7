#pragma once
// One array of the key store: its sections (owner: the parent section's id) or its keys (owner:
// their section's id), in (owner, name) order, names compared without regard to case. The
// children of one section thus lie in one run, in name order, which is the order of the file.
//
// An added item goes behind the ordered part, where a search index finds it; the array is put in
// order again (one sort of the added items, one merge) only when a caller needs the order: a
// run, the whole array, or a removal. A load that adds n items thus costs n log n, instead of
// moving the array's tail once for every item.

#include <QString>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

int TrsCompareNames(const QString& a, const QString& b);

template <typename Item, int Item::*Owner>
class TrsSortedTable {
 public:
  // The position of the item (owner, name), or -1. The position of an added item holds until
  // the array is next put in order.
  int find(int owner, const QString& name) const {
    const auto it = std::lower_bound(
        items_.begin(), items_.begin() + qsizetype(ordered_), 0,
        [&](const Item& item, int) { return before(item.*Owner, item.Name, owner, name); });
    if (it != items_.begin() + qsizetype(ordered_) && (*it).*Owner == owner &&
        TrsCompareNames(it->Name, name) == 0)
      return int(it - items_.begin());
    if (added_.empty()) return -1;
    const auto found = added_.find({owner, name});
    return found == added_.end() ? -1 : found->second;
  }

  // Adds an item that find() does not know; its position.
  int add(Item item) {
    const int position = int(items_.size());
    added_.emplace(std::pair<int, QString>{item.*Owner, item.Name}, position);
    ++addedCount_[item.*Owner];
    items_.push_back(std::move(item));
    return position;
  }

  // The number of items of one owner.
  int countOf(int owner) const {
    const auto r = orderedRun(owner);
    const auto added = addedCount_.find(owner);
    return r.second - r.first + (added == addedCount_.end() ? 0 : added->second);
  }

  // The [first, last) positions of one owner's items, in order.
  std::pair<int, int> run(int owner) const {
    settle();
    return orderedRun(owner);
  }

  // The whole array, in order.
  const std::vector<Item>& items() const {
    settle();
    return items_;
  }

  Item& at(int position) { return items_[size_t(position)]; }
  const Item& at(int position) const { return items_[size_t(position)]; }
  int size() const { return int(items_.size()); }
  bool empty() const { return items_.empty(); }

  // Replaces the whole array by items already in order.
  void assign(std::vector<Item> ordered) {
    clear();
    items_ = std::move(ordered);
    ordered_ = items_.size();
  }

  void clear() {
    items_.clear();
    ordered_ = 0;
    added_.clear();
    addedCount_.clear();
  }

  // Removes the item at a position that find() gave.
  void eraseAt(int position) {
    if (size_t(position) >= ordered_) {
      const Item& item = items_[size_t(position)];
      const int owner = item.*Owner;
      const QString name = item.Name;
      settle();
      position = find(owner, name);
    }
    items_.erase(items_.begin() + position);
    ordered_ = items_.size();
  }

  // Removes the items [first, last) of a run.
  void eraseRun(std::pair<int, int> run) {
    settle();
    items_.erase(items_.begin() + run.first, items_.begin() + run.second);
    ordered_ = items_.size();
  }

  template <typename Predicate>
  void eraseIf(Predicate doomed) {
    settle();
    items_.erase(std::remove_if(items_.begin(), items_.end(), doomed), items_.end());
    ordered_ = items_.size();
  }

  // A position kept by the owner of the table (a wrapper's or an iteration's): putting the array
  // in order moves it along with its item.
  void track(int* position) { tracked_.push_back(position); }

 private:
  static bool before(int ownerA, const QString& nameA, int ownerB, const QString& nameB) {
    if (ownerA != ownerB) return ownerA < ownerB;
    return TrsCompareNames(nameA, nameB) < 0;
  }
  static bool itemBefore(const Item& a, const Item& b) {
    return before(a.*Owner, a.Name, b.*Owner, b.Name);
  }

  std::pair<int, int> orderedRun(int owner) const {
    const auto end = items_.begin() + qsizetype(ordered_);
    const auto lo = std::lower_bound(items_.begin(), end, owner,
                                     [](const Item& item, int o) { return item.*Owner < o; });
    const auto hi =
        std::upper_bound(lo, end, owner, [](int o, const Item& item) { return o < item.*Owner; });
    return {int(lo - items_.begin()), int(hi - items_.begin())};
  }

  void settle() const {
    if (ordered_ == items_.size()) return;
    std::vector<std::pair<int, QString>> followed;
    for (const int* p : tracked_) {
      const bool valid = *p >= 0 && *p < int(items_.size());
      followed.emplace_back(valid ? items_[size_t(*p)].*Owner : -1,
                            valid ? items_[size_t(*p)].Name : QString());
    }
    const auto middle = items_.begin() + qsizetype(ordered_);
    std::sort(middle, items_.end(), itemBefore);
    std::inplace_merge(items_.begin(), middle, items_.end(), itemBefore);
    ordered_ = items_.size();
    added_.clear();
    addedCount_.clear();
    for (size_t i = 0; i < tracked_.size(); ++i)
      if (followed[i].first >= 0) *tracked_[i] = find(followed[i].first, followed[i].second);
  }

  struct KeyOrder {
    bool operator()(const std::pair<int, QString>& a, const std::pair<int, QString>& b) const {
      return before(a.first, a.second, b.first, b.second);
    }
  };

  // Putting the array in order changes no item, only positions: a reader that needs the order
  // may do it.
  mutable std::vector<Item> items_;
  mutable size_t ordered_ = 0;  // items_[0, ordered_) are in order
  mutable std::map<std::pair<int, QString>, int, KeyOrder> added_;  // the others, by name
  mutable std::unordered_map<int, int> addedCount_;                 // and by owner
  std::vector<int*> tracked_;
};

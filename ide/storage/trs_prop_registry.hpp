#pragma once
// The published properties of one window, by key ("Panel1.Height", "AdvListView2.Columns.Width"):
// each with its kind, a getter and a setter. A property saver reads and writes only what is
// registered here; an entry without a registered property counts as unresolvable.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>

enum class TrsPropKind {
  Integer,     // QVariant int
  Boolean,     // QVariant bool; stored "True"/"False"
  Enum,        // QVariant int, stored by its identifier (names[value])
  Float,       // QVariant double
  String,      // QVariant QString
  Int64,       // QVariant qint64
  Set,         // QVariant uint, bit i for names[i]; stored "[a,b]"
  StringList,  // QVariant QStringList; stored as its text, each line ending in CR LF
  Collection,  // one property of every item of a collection; stored "\"a,b,c\""
};

struct TrsPublishedProperty {
  TrsPropKind kind = TrsPropKind::String;
  std::function<QVariant()> get;
  std::function<void(const QVariant&)> set;
  QStringList names;  // Enum and Set identifiers

  // Collection: the items' property has item_kind (not Collection or StringList).
  TrsPropKind item_kind = TrsPropKind::String;
  std::function<int()> count;
  std::function<QVariant(int)> get_item;
  std::function<void(int, const QVariant&)> set_item;
  std::function<void(int)> resize;  // adds or removes items to reach the count
};

class TrsPropertyRegistry {
 public:
  void add(const QString& key, TrsPublishedProperty property);
  void remove(const QString& key);
  // Keys compare without regard to case; nullptr when not registered.
  const TrsPublishedProperty* find(const QString& key) const;
  bool contains(const QString& key) const { return find(key) != nullptr; }
  QStringList keys() const;

  void addInteger(const QString& key, std::function<int()> get, std::function<void(int)> set);
  void addBoolean(const QString& key, std::function<bool()> get, std::function<void(bool)> set);
  void addFloat(const QString& key, std::function<double()> get, std::function<void(double)> set);
  void addString(const QString& key, std::function<QString()> get,
                 std::function<void(const QString&)> set);
  void addStringList(const QString& key, std::function<QStringList()> get,
                     std::function<void(const QStringList&)> set);
  void addEnum(const QString& key, const QStringList& names, std::function<int()> get,
               std::function<void(int)> set);
  void addSet(const QString& key, const QStringList& names, std::function<unsigned()> get,
              std::function<void(unsigned)> set);

 private:
  std::map<QString, std::pair<QString, TrsPublishedProperty>> map_;  // by lower-case key
};

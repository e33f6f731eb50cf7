/*
 * Keeps properties in a map under their lower-case keys and wraps typed getters and setters into
 * callbacks that exchange QVariant, so that users of a property handle one form. The typed
 * functions each build a property and end in add(), which also takes ready-made ones such as
 * collections. The callbacks run later, at each read or write, so whatever they capture must still
 * exist then.
 */
#include "trs_prop_registry.hpp"

void TrsPropertyRegistry::add(const QString& key, TrsPublishedProperty property) {
  // The spelling given is kept for keys(). Adding "panel1.height" after "Panel1.Height" replaces
  // both the property and the spelling.
  map_[key.toLower()] = {key, std::move(property)};
}

void TrsPropertyRegistry::remove(const QString& key) {
  map_.erase(key.toLower());
}

// The pointer leads into the map: adding other keys leaves it valid, removing this key does not,
// and adding this key again changes the property behind it.
const TrsPublishedProperty* TrsPropertyRegistry::find(const QString& key) const {
  const auto it = map_.find(key.toLower());
  return it == map_.end() ? nullptr : &it->second.second;
}

// The order is that of the lower-case keys, not of registration.
QStringList TrsPropertyRegistry::keys() const {
  QStringList list;
  for (const auto& [lower, entry] : map_) list << entry.first;
  return list;
}

namespace {

// The lambdas own the moved functions. The setter side converts the variant to T, and a variant
// that can't be converted arrives as a default value.
template <typename T>
TrsPublishedProperty simple(TrsPropKind kind, std::function<T()> get, std::function<void(T)> set) {
  TrsPublishedProperty p;
  p.kind = kind;
  p.get = [get = std::move(get)] { return QVariant::fromValue(get()); };
  p.set = [set = std::move(set)](const QVariant& v) { set(v.value<std::decay_t<T>>()); };
  return p;
}

}  // namespace

void TrsPropertyRegistry::addInteger(const QString& key, std::function<int()> get,
                                     std::function<void(int)> set) {
  add(key, simple<int>(TrsPropKind::Integer, std::move(get), std::move(set)));
}

void TrsPropertyRegistry::addBoolean(const QString& key, std::function<bool()> get,
                                     std::function<void(bool)> set) {
  add(key, simple<bool>(TrsPropKind::Boolean, std::move(get), std::move(set)));
}

void TrsPropertyRegistry::addFloat(const QString& key, std::function<double()> get,
                                   std::function<void(double)> set) {
  add(key, simple<double>(TrsPropKind::Float, std::move(get), std::move(set)));
}

// Built without simple() because the setter takes a const reference, not a value.
void TrsPropertyRegistry::addString(const QString& key, std::function<QString()> get,
                                    std::function<void(const QString&)> set) {
  TrsPublishedProperty p;
  p.kind = TrsPropKind::String;
  p.get = [get = std::move(get)] { return QVariant(get()); };
  p.set = [set = std::move(set)](const QVariant& v) { set(v.toString()); };
  add(key, std::move(p));
}

void TrsPropertyRegistry::addStringList(const QString& key, std::function<QStringList()> get,
                                        std::function<void(const QStringList&)> set) {
  TrsPublishedProperty p;
  p.kind = TrsPropKind::StringList;
  p.get = [get = std::move(get)] { return QVariant(get()); };
  p.set = [set = std::move(set)](const QVariant& v) { set(v.toStringList()); };
  add(key, std::move(p));
}

// The getter returns an index into names: with "clRed", "clBlue", 1 stands for "clBlue".
void TrsPropertyRegistry::addEnum(const QString& key, const QStringList& names,
                                  std::function<int()> get, std::function<void(int)> set) {
  TrsPublishedProperty p = simple<int>(TrsPropKind::Enum, std::move(get), std::move(set));
  p.names = names;
  add(key, std::move(p));
}

// The order of names fixes the bits: the first is bit 0, the second bit 1.
void TrsPropertyRegistry::addSet(const QString& key, const QStringList& names,
                                 std::function<unsigned()> get, std::function<void(unsigned)> set) {
  TrsPublishedProperty p = simple<unsigned>(TrsPropKind::Set, std::move(get), std::move(set));
  p.names = names;
  add(key, std::move(p));
}

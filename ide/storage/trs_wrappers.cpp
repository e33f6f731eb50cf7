// The key and section wrappers: the current key or section of a storage as properties.

#include "trs_storage.hpp"

#include <QBuffer>
#include <QDateTime>
#include <QIODevice>

namespace {
// One shared empty item, built at first use, lets Name() answer without a current key where item()
// would throw.
const TrsKeyItem& noKey() {
  static const TrsKeyItem none;
  return none;
}
}  // namespace

// The wrapper holds a position, not a key, so the position is checked against the list as it is
// now: with 3 keys, 0 to 2 are valid, -1 and 3 are not. A position that is still in range after
// the list has changed names whatever key stands there now.
bool TrsKeyWrapper::Valid() const {
  return index_ >= 0 && index_ < storage_.keys_.size();
}

const TrsKeyItem& TrsKeyWrapper::item() const {
  if (!Valid()) throw TrsException(TrsException::Library, QStringLiteral("No current key."));
  return storage_.keys_.at(index_);
}

// The setters write through this reference straight into the storage's list, so without a current
// key they throw. The descriptive getters below test Valid() first and answer with an empty name,
// level 0 or kvEmpty instead.
TrsKeyItem& TrsKeyWrapper::item() {
  if (!Valid()) throw TrsException(TrsException::Library, QStringLiteral("No current key."));
  return storage_.keys_.at(index_);
}

QString TrsKeyWrapper::Name() const {
  return Valid() ? item().Name : noKey().Name;
}
QString TrsKeyWrapper::FullName() const {
  return Valid() ? storage_.KeyFullName(item()) : QString();
}
QString TrsKeyWrapper::SectionName() const {
  if (!Valid()) return {};
  // The key stores its section's id, not a position, so the section has to be looked up; a
  // negative index gives an empty name.
  const int i = storage_.sectionIndex(item().SectionId);
  return i < 0 ? QString() : storage_.sections_.at(i).Name;
}
QString TrsKeyWrapper::SectionFullName() const {
  return Valid() ? storage_.SectionFullName(item().SectionId) : QString();
}
int TrsKeyWrapper::SectionLevel() const {
  return Valid() ? storage_.SectionLevel(item().SectionId) : 0;
}
uint16_t TrsKeyWrapper::KeyType() const {
  return Valid() ? item().Value.kvType : uint16_t(kvEmpty);
}
uint16_t TrsKeyWrapper::KeyOptions() const {
  return Valid() ? item().Value.Options : uint16_t(0);
}
// Replaces the whole option set. To change one flag, combine it with KeyOptions() first.
void TrsKeyWrapper::SetKeyOptions(uint16_t options) {
  item().Value.Options = options;
}

bool TrsKeyWrapper::AsBoolean() const {
  return trs::ToBoolean(item().Value, storage_.FormatSettings, FullName());
}
int64_t TrsKeyWrapper::AsCurrency() const {
  return trs::ToCurrency(item().Value, storage_.FormatSettings, FullName());
}
TrsDateTime TrsKeyWrapper::AsDateTime() const {
  return trs::ToDateTime(item().Value, storage_.FormatSettings, FullName());
}
double TrsKeyWrapper::AsFloat() const {
  return trs::ToFloat(item().Value, storage_.FormatSettings, FullName());
}
int64_t TrsKeyWrapper::AsInt64() const {
  return trs::ToInt64(item().Value, storage_.FormatSettings, FullName());
}
int32_t TrsKeyWrapper::AsInteger() const {
  return trs::ToInteger(item().Value, storage_.FormatSettings, FullName());
}
TrsPoint TrsKeyWrapper::AsPoint() const {
  return trs::ToPoint(item().Value, storage_.FormatSettings, FullName());
}
uint32_t TrsKeyWrapper::AsPointer() const {
  return trs::ToPointer(item().Value, storage_.FormatSettings, FullName());
}
QString TrsKeyWrapper::AsString() const {
  return trs::ToText(item().Value, storage_.FormatSettings, FullName());
}

// Hands out the stored kind with little conversion: a date becomes a plain double, no longer
// distinct from a float, and an empty value becomes an invalid QVariant.
QVariant TrsKeyWrapper::AsVariant() const {
  const TrsKeyValue& v = item().Value;
  switch (v.kvType) {
    case kvString: return v.Str;
    case kvBinary: return v.Bytes;
    case kvInteger: return v.Int;
    case kvFloat:
    case kvDateTime: return v.Double;
    // Currency is held in ten-thousandths, so an Int64 of 125000 gives 12.5. Beyond 2^53 a double
    // can no longer hold every such integer exactly.
    case kvCurrency: return double(v.Int64) / 10000.0;
    case kvBoolean: return v.Int != 0;
    case kvPoint: return QVariant(AsString());
    case kvInt64: return qint64(v.Int64);
    // The cast keeps the 32 bits and drops the sign: an Int of -1 comes out as 4294967295.
    case kvPointer: return uint(v.Int);
    default: return {};
  }
}

void TrsKeyWrapper::SetAsBoolean(bool v) {
  item().Value.SetBoolean(v);
}
void TrsKeyWrapper::SetAsCurrency(int64_t v) {
  item().Value.SetCurrency(v);
}
void TrsKeyWrapper::SetAsDateTime(TrsDateTime v) {
  item().Value.SetDateTime(v);
}
void TrsKeyWrapper::SetAsFloat(double v) {
  item().Value.SetFloat(v);
}
void TrsKeyWrapper::SetAsInt64(int64_t v) {
  item().Value.SetInt64(v);
}
void TrsKeyWrapper::SetAsInteger(int32_t v) {
  item().Value.SetInteger(v);
}
void TrsKeyWrapper::SetAsPoint(TrsPoint v) {
  item().Value.SetPoint(v);
}
void TrsKeyWrapper::SetAsPointer(uint32_t v) {
  item().Value.SetPointer(v);
}
void TrsKeyWrapper::SetAsString(const QString& v) {
  item().Value.SetString(v);
}

void TrsKeyWrapper::Clear() {
  item().Value.SetEmpty();
}
void TrsKeyWrapper::AssignValue(const TrsKeyValue& value) {
  item().Value.AssignValue(value);
}
void TrsKeyWrapper::AssignValueTo(TrsKeyValue& value) const {
  value.AssignValue(item().Value);
}
bool TrsKeyWrapper::EqualValue(const TrsKeyValue& value) const {
  return item().Value.EqualValue(value);
}

// Writes at the stream's current position, without the rewind SetAsStream does. A value with no
// byte form gives 0 and leaves the stream untouched.
int TrsKeyWrapper::GetAsStream(QIODevice& stream) const {
  const auto bytes = trs::ToBytes(item().Value);
  if (!bytes) return 0;
  stream.write(*bytes);
  return int(bytes->size());
}

void TrsKeyWrapper::SetAsStream(QIODevice& stream) {
  // Rewound so that the whole content is stored, wherever the caller left the position.
  stream.seek(0);
  item().Value.SetBinary(stream.readAll());
}

int TrsKeyWrapper::GetAsBuffer(char* buffer, int count) const {
  return trs::CopyBytes(item().Value, buffer, count);
}

void TrsKeyWrapper::SetAsBuffer(const char* buffer, int count) {
  // A count of zero or less must not reach QByteArray, which takes a negative size to mean text
  // ended by a zero character and would read the buffer.
  item().Value.SetBinary(count > 0 ? QByteArray(buffer, count) : QByteArray());
}

// Arrays go through the storage by path, not through item(), so without a current key an empty
// path is passed on and item() does not throw.
QVariantList TrsKeyWrapper::GetAsArray() const {
  return storage_.ReadArray(FullName());
}

void TrsKeyWrapper::SetAsArray(const QVariantList& values) {
  const QString path = FullName();
  storage_.WriteArray(path, values);
}

bool TrsSectionWrapper::Valid() const {
  return index_ >= 0 && index_ < storage_.sections_.size();
}
QString TrsSectionWrapper::Name() const {
  return Valid() ? storage_.sections_.at(index_).Name : QString();
}
QString TrsSectionWrapper::FullName() const {
  return Valid() ? storage_.SectionFullName(Id()) : QString();
}
int TrsSectionWrapper::Level() const {
  return Valid() ? storage_.SectionLevel(Id()) : 0;
}
// The id is what the storage's own calls take; index_ is only a position in sections_. -1 means no
// current section.
int TrsSectionWrapper::Id() const {
  return Valid() ? storage_.sections_.at(index_).Id : -1;
}
int TrsSectionWrapper::ParentId() const {
  return Valid() ? storage_.sections_.at(index_).ParentId : -1;
}

/*
 * Moves the values named by the lines of Properties, and the window placement, between their
 * owners and one section of the key store. LoadValues and SaveValues set the root section, parse
 * each line into a TrsProperty and pass it to loadEntry or saveEntry, which look up the key and
 * open or seal protected values; applyEntryValue and entryValue then reach the registered
 * property, the provider or the handler. Loading fills unopened_keys_, which the next save reads
 * so that it does not overwrite a secret it could not open. loadEntry and saveEntry dereference
 * Storage(), so their callers check it first.
 */
#include "trs_prop_saver.hpp"

#include "trs_prop_convert.hpp"
#include "trs_secret_box.hpp"

#include <QDebug>

namespace {

const QString kPlacementKey = QStringLiteral("FormPlacement");

// Clears a state bit when loading or saving ends, also by an exception.
struct StateGuard {
  unsigned& states;
  unsigned bit;
  StateGuard(unsigned& s, unsigned b) : states(s), bit(b) { states |= bit; }
  ~StateGuard() { states &= ~bit; }
};

// Kinds without a case of their own become text in the given format settings. A boolean is held in
// Int, so a non-zero number of that kind reads as true.
QVariant toVariant(const TrsKeyValue& v, const TrsFormatSettings& fs) {
  switch (v.kvType) {
    case kvEmpty: return {};
    case kvInteger: return v.Int;
    case kvBoolean: return v.Int != 0;
    case kvFloat: return v.Double;
    case kvInt64: return QVariant::fromValue<qint64>(v.Int64);
    case kvBinary: return v.Bytes;
    default: return TrsValueText(v, fs);
  }
}

// Types without a case are kept as their toString() text. An invalid variant would thus become an
// empty string, which is why entryValue filters those out before calling this.
TrsKeyValue fromVariant(const QVariant& v) {
  TrsKeyValue out;
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort: out.SetInteger(v.toInt()); break;
    case QMetaType::Bool: out.SetBoolean(v.toBool()); break;
    case QMetaType::Double:
    case QMetaType::Float: out.SetFloat(v.toDouble()); break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: out.SetInt64(v.toLongLong()); break;
    case QMetaType::QByteArray: out.SetBinary(v.toByteArray()); break;
    default: out.SetString(v.toString()); break;
  }
  return out;
}

}  // namespace

TrsPropSaver::TrsPropSaver() = default;

TrsPropSaver::~TrsPropSaver() = default;

// Keeps the placement flag and the placement mask in step. The mask is filled only when the flag
// goes from off to on, so changing another option leaves a narrower mask set by
// SetFormPlacementOptions alone.
void TrsPropSaver::SetOptions(unsigned options) {
  const bool was = options_ & poStoreFormPlacement;
  options_ = options;
  const bool now = options_ & poStoreFormPlacement;
  if (now && !was) placement_options_ = kAllPlacementOptions;
  if (!now) placement_options_ = 0;
}

// The same coupling from the other side: the mask decides the flag. Bits outside
// kAllPlacementOptions are dropped first, so a mask made only of such bits counts as 0 and turns
// placement storing off.
void TrsPropSaver::SetFormPlacementOptions(unsigned options) {
  placement_options_ = options & kAllPlacementOptions;
  if (placement_options_ != 0) {
    options_ |= poStoreFormPlacement;
  } else {
    options_ &= ~poStoreFormPlacement;
  }
}

// "Main" and "\Main" both give "\Main\", and an empty RootSection gives a single "\". The
// separator removed is the one added here, so "/Main/" comes back unchanged.
QString TrsPropSaver::PreparedRootSection() const {
  QString s = QStringLiteral("\\");
  s += RootSection;
  if (!s.endsWith(u'\\') && !s.endsWith(u'/')) s += u'\\';
  // "\\Section" when RootSection starts with its own separator.
  if (s.size() > 1 && (s[1] == u'\\' || s[1] == u'/')) s.remove(0, 1);
  return s;
}

// Tests the key in the store, not Name: an entry whose SubstName is the protected key is sealed
// even without the "C" flag, in whatever case it is written.
bool TrsPropSaver::isProtected(const TrsProperty& entry) const {
  return entry.StoreEncrypted ||
         entry.NameInData().compare(ProtectedKeyName(), Qt::CaseInsensitive) == 0;
}

const TrsSecretBox& TrsPropSaver::secretBox() const {
  // Made on the first call and shared by all savers without a box of their own. Its key file path
  // is worked out once, so a later change of the environment does not move it.
  static const TrsSecretBox user_box;
  return SecretBox ? *SecretBox : user_box;
}

void TrsPropSaver::LoadValues() {
  // The bit is set before OnBeforeLoad and cleared after OnAfterLoad, so every handler called in
  // between can tell from States() that a load is running.
  StateGuard guard(states_, psLoadValues);
  if (OnBeforeLoad) OnBeforeLoad(*this);
  if (TrsStorage* storage = Storage()) {
    // Read after OnBeforeLoad, so that handler can still change RootSection and Properties for
    // this load.
    storage->SetRootSection(PreparedRootSection());
    // The list is walked in place, so a handler called for an entry must not change Properties.
    for (const QString& line : Properties) {
      const TrsProperty entry = TrsProperty::Parse(line);
      if (!entry.Enabled || entry.State == psWrite) continue;
      loadEntry(entry);
    }
    if ((options_ & poStoreFormPlacement) && PlacementHost && storage->KeyExist(kPlacementKey)) {
      QString text;
      try {
        text = storage->ReadString(kPlacementKey, QString());
      } catch (const TrsException&) {
        text.clear();  // a placement of the wrong kind counts as none
      }
      SetFormPlacement(text);
    }
  }
  if (OnAfterLoad) OnAfterLoad(*this);
}

void TrsPropSaver::loadEntry(const TrsProperty& entry) {
  TrsStorage& storage = *Storage();
  const QString key = entry.NameInData();
  TrsKeyValue value;
  const bool stored = storage.KeyExist(key);
  if (stored) storage.KeyWrapper().AssignValueTo(value);
  const bool protect = isProtected(entry);
  // Forgets the result of an earlier load; the key goes back on the list only if opening fails
  // this time.
  unopened_keys_.removeAll(key);
  // Another kind under a protected key, such as plain text, is applied as it stands and sealed
  // when a later save writes it.
  if (stored && protect && value.kvType == kvBinary) {
    // A protected value that does not open (another user's or computer's file, damaged)
    // leaves the field empty; the stored value stays until a new text is saved.
    QString error;
    const std::optional<QString> text = secretBox().Open(value.Bytes, &error);
    if (!text) {
      qWarning().noquote() << "Settings:" << key << ":" << error;
      unopened_keys_ << key;
    }
    // A failed opening gives an empty string that is applied like a stored value, so DefValue does
    // not step in for a secret that would not open.
    value.SetString(text.value_or(QString()));
  }
  if (stored && applyEntryValue(entry, value)) return;
  // Missing, or of a kind the property cannot take (a damaged file): the default when there
  // is one, else the property keeps what the window set.
  if (entry.DefValue.isEmpty()) return;
  TrsKeyValue def;
  def.SetString(entry.DefValue);
  applyEntryValue(entry, def);
}

// Returns false only when writing a published property throws TrsException, which makes loadEntry
// try the default. Every other outcome counts as done, even when no provider or handler took the
// value.
bool TrsPropSaver::applyEntryValue(const TrsProperty& entry, const TrsKeyValue& value) {
  const TrsFormatSettings& fs = Storage() ? Storage()->FormatSettings : TrsFormatSettings::System();
  switch (entry.PropType) {
    case ptPublished: {
      const TrsPublishedProperty* property = registry_.find(entry.Name);
      if (!property) return true;  // unresolvable: skipped
      // Asked only for registered names here, whereas entryValue asks OnGetProperty before it
      // looks at the registration.
      if (OnSetProperty) {
        bool handled = false;
        OnSetProperty(*this, entry.Name, toVariant(value, fs), handled);
        if (handled) return true;
      }
      try {
        TrsWriteProperty(*property, value, options_ & poNotRestoreCollectionItemsCount, fs,
                         PreparedRootSection() + entry.NameInData());
      } catch (const TrsException& e) {
        qWarning().noquote() << "Settings:" << e.Message();
        return false;
      }
      return true;
    }
    case ptCustom:
      if (CustomProperties) CustomProperties->SetPropertyValue(entry.Name, toVariant(value, fs));
      return true;
    case ptUser:
      if (OnSetUserProperty) OnSetUserProperty(*this, entry.Name, toVariant(value, fs));
      return true;
    case ptVariable: return true;
  }
  return true;
}

// No value means more than "nothing to write": saveEntry then deletes the key. This covers
// unregistered properties, invalid variants and ptVariable entries.
std::optional<TrsKeyValue> TrsPropSaver::entryValue(const TrsProperty& entry) {
  const TrsFormatSettings& fs = Storage() ? Storage()->FormatSettings : TrsFormatSettings::System();
  switch (entry.PropType) {
    case ptPublished: {
      const TrsPublishedProperty* property = registry_.find(entry.Name);
      if (OnGetProperty) {
        bool handled = false;
        QVariant v;
        OnGetProperty(*this, entry.Name, v, handled);
        // A handler that sets handled but leaves the variant invalid has the stored key removed.
        if (handled) return v.isValid() ? std::optional(fromVariant(v)) : std::nullopt;
      }
      if (!property) return std::nullopt;
      return TrsReadProperty(*property, options_ & poEnumAsInteger, fs);
    }
    case ptCustom: {
      if (!CustomProperties) return std::nullopt;
      const QVariant v = CustomProperties->GetPropertyValue(entry.Name);
      return v.isValid() ? std::optional(fromVariant(v)) : std::nullopt;
    }
    case ptUser: {
      if (!OnGetUserProperty) return std::nullopt;
      QVariant v;
      OnGetUserProperty(*this, entry.Name, v);
      return v.isValid() ? std::optional(fromVariant(v)) : std::nullopt;
    }
    case ptVariable: return std::nullopt;
  }
  return std::nullopt;
}

void TrsPropSaver::SaveValues() {
  StateGuard guard(states_, psSaveValues);
  if (OnBeforeSave) OnBeforeSave(*this);
  if (TrsStorage* storage = Storage()) {
    storage->SetRootSection(PreparedRootSection());
    for (const QString& line : Properties) {
      const TrsProperty entry = TrsProperty::Parse(line);
      // An entry that is only loaded leaves its key untouched, while a disabled one goes on to
      // saveEntry, which deletes its key.
      if (entry.State == psRead) continue;
      saveEntry(entry);
    }
    if ((options_ & poStoreFormPlacement) && PlacementHost) {
      storage->WriteString(kPlacementKey, FormPlacement());
    }
  }
  if (OnAfterSave) OnAfterSave(*this);
}

void TrsPropSaver::saveEntry(const TrsProperty& entry) {
  TrsStorage& storage = *Storage();
  const QString key = entry.NameInData();
  std::optional<TrsKeyValue> value;
  if (entry.Enabled) value = entryValue(entry);
  if (!value) {
    storage.KeyDelete(key);
    return;
  }
  const QString text = TrsValueText(*value, storage.FormatSettings);
  // A protected value that did not open stays until a new text is typed.
  if (isProtected(entry) && unopened_keys_.contains(key) && text.isEmpty()) return;
  // Compared as text and without regard to case, so "True" equals a default of "true". This has to
  // come before sealing, since sealed bytes differ each time and would never match a default.
  if (!(options_ & poStoreDefValues) && text.compare(entry.DefValue, Qt::CaseInsensitive) == 0) {
    storage.KeyDelete(key);
    return;
  }
  if (isProtected(entry)) {
    // Never in clear text: when it cannot be protected, the stored value stays as it is.
    QString error;
    const std::optional<QByteArray> sealed = secretBox().Seal(text, &error);
    if (!sealed) {
      qWarning().noquote() << "Settings:" << key << "is not saved:" << error;
      return;
    }
    // The new text replaces the unreadable value, so from now on clearing the field is saved like
    // any other change.
    unopened_keys_.removeAll(key);
    value->SetBinary(*sealed);
  }
  // The wrapper needs an existing key, so a missing one is first made with an empty string and
  // then given its real kind and value.
  if (!storage.KeyExist(key)) storage.WriteString(key, QString());
  if (storage.KeyExist(key)) {
    storage.KeyWrapper().AssignValue(*value);
    storage.KeyWrapper().SetKeyOptions(0);
  }
}

QString TrsPropSaver::FormPlacement() const {
  return PlacementHost ? TrsPlacementText(PlacementHost->currentPlacement()) : QString();
}

// Needs the host's current placement as well as the stored one, because the two are merged under
// placement_options_ before being applied.
void TrsPropSaver::SetFormPlacement(const QString& text) {
  if (!PlacementHost) return;
  const std::optional<TrsWindowPlacement> stored = TrsParsePlacement(text);
  if (!stored) return;  // not ten numbers: a damaged file counts as having no placement
  PlacementHost->applyPlacement(TrsMergePlacement(PlacementHost->currentPlacement(), *stored,
                                                  placement_options_,
                                                  options_ & poNotRestoreMinimizedFormPlacement));
}

// Reads the registered property directly, without asking OnGetProperty as a save would. On failure
// value is left as it was.
bool TrsPropSaver::GetPublishProperty(const QString& name, QVariant& value) {
  const TrsPublishedProperty* p = registry_.find(name);
  if (!p) return false;
  const TrsFormatSettings& fs = Storage() ? Storage()->FormatSettings : TrsFormatSettings::System();
  const std::optional<TrsKeyValue> v = TrsReadProperty(*p, options_ & poEnumAsInteger, fs);
  if (!v) return false;
  value = toVariant(*v, fs);
  return true;
}

// Bypasses OnSetProperty and turns a TrsException into false. Unlike loading, it logs nothing and
// tries no default.
bool TrsPropSaver::SetPublishProperty(const QString& name, const QVariant& value) {
  const TrsPublishedProperty* p = registry_.find(name);
  if (!p) return false;
  const TrsFormatSettings& fs = Storage() ? Storage()->FormatSettings : TrsFormatSettings::System();
  try {
    TrsWriteProperty(*p, fromVariant(value), options_ & poNotRestoreCollectionItemsCount, fs, name);
  } catch (const TrsException&) {
    return false;
  }
  return true;
}

bool TrsPropSaver::GetCustomProperty(const QString& name, QVariant& value) {
  if (!CustomProperties) return false;
  value = CustomProperties->GetPropertyValue(name);
  return value.isValid();
}

bool TrsPropSaver::SetCustomProperty(const QString& name, const QVariant& value) {
  if (!CustomProperties) return false;
  CustomProperties->SetPropertyValue(name, value);
  return true;
}

// The handler works on the caller's own variant, so if it leaves an unknown name alone, the result
// reflects what the caller passed in.
bool TrsPropSaver::GetUserProperty(const QString& name, QVariant& value) {
  if (!OnGetUserProperty) return false;
  OnGetUserProperty(*this, name, value);
  return value.isValid();
}

bool TrsPropSaver::SetUserProperty(const QString& name, const QVariant& value) {
  if (!OnSetUserProperty) return false;
  OnSetUserProperty(*this, name, value);
  return true;
}

#pragma once
// TrsPropSaver: copies a window's listed properties and its placement into one section of a
// key store and back. The window registers its published properties (key -> getter, setter)
// in the saver's registry; the entries of Properties name them.
//
// A damaged settings file never stops a window: a stored value of the wrong kind, or a
// placement text that is no placement, counts as missing.

#include "trs_placement.hpp"
#include "trs_prop_registry.hpp"
#include "trs_property.hpp"
#include "trs_storage.hpp"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class TrsSecretBox;

enum TrsPropSaverOption : unsigned {
  poStoreFormPlacement = 0x01,
  poStoreDefValues = 0x02,
  poEncryptFormPlacement = 0x04,
  poNotRestoreCollectionItemsCount = 0x08,
  poNotRestoreMinimizedFormPlacement = 0x10,
  poEnumAsInteger = 0x20,
};

enum TrsWhenLoad { wlManual, wlOnActivate, wlOnCreate, wlOnShow };
enum TrsWhenSave { wsManual, wsOnClose, wsOnDeactivate, wsOnDestroy, wsOnHide };

enum TrsPropSaverState : unsigned { psLoadValues = 0x1, psSaveValues = 0x2 };

// A provider of values by name for ptCustom entries. The base has no values and ignores writes.
class TrsAddInProperties {
 public:
  virtual ~TrsAddInProperties() = default;
  virtual QVariant GetPropertyValue(const QString& /*name*/) { return {}; }
  virtual void SetPropertyValue(const QString& /*name*/, const QVariant& /*value*/) {}
};

class TrsPropSaver : public TrsStorageClient {
 public:
  TrsPropSaver();
  ~TrsPropSaver() override;

  // Settings.
  QString RootSection;
  QStringList Properties;
  unsigned Options() const { return options_; }
  void SetOptions(unsigned options);
  unsigned FormPlacementOptions() const { return placement_options_; }
  void SetFormPlacementOptions(unsigned options);
  TrsWhenLoad WhenLoad = wlManual;
  TrsWhenSave WhenSave = wsManual;
  TrsAddInProperties* CustomProperties = nullptr;
  TrsPlacementHost* PlacementHost = nullptr;  // the owner window; none: no placement
  // Protects entries flagged StoreEncrypted, and always the proxy password. Without one, the
  // user's own key file is used.
  const TrsSecretBox* SecretBox = nullptr;

  std::function<void(TrsPropSaver&)> OnBeforeLoad, OnAfterLoad, OnBeforeSave, OnAfterSave;
  // (saver, property key, value, handled): set handled to take over the read or write.
  std::function<void(TrsPropSaver&, const QString&, QVariant&, bool&)> OnGetProperty;
  std::function<void(TrsPropSaver&, const QString&, const QVariant&, bool&)> OnSetProperty;
  std::function<void(TrsPropSaver&, const QString&, QVariant&)> OnGetUserProperty;
  std::function<void(TrsPropSaver&, const QString&, const QVariant&)> OnSetUserProperty;

  TrsPropertyRegistry& Registry() { return registry_; }
  const TrsPropertyRegistry& Registry() const { return registry_; }

  unsigned States() const { return states_; }
  // "\", RootSection, "\" without doubled separators.
  QString PreparedRootSection() const;

  void LoadValues();
  void SaveValues();

  // The owner window's placement text (empty without a window); setting applies one.
  QString FormPlacement() const;
  void SetFormPlacement(const QString& text);

  // One value by name, outside the list.
  bool GetPublishProperty(const QString& name, QVariant& value);
  bool SetPublishProperty(const QString& name, const QVariant& value);
  bool GetCustomProperty(const QString& name, QVariant& value);
  bool SetCustomProperty(const QString& name, const QVariant& value);
  bool GetUserProperty(const QString& name, QVariant& value);
  bool SetUserProperty(const QString& name, const QVariant& value);

  // The key of the proxy password, always stored protected.
  static QString ProtectedKeyName() { return QStringLiteral("LMDEdit3.Text"); }

 private:
  bool isProtected(const TrsProperty& entry) const;
  const TrsSecretBox& secretBox() const;
  void loadEntry(const TrsProperty& entry);
  void saveEntry(const TrsProperty& entry);
  std::optional<TrsKeyValue> entryValue(const TrsProperty& entry);
  bool applyEntryValue(const TrsProperty& entry, const TrsKeyValue& value);

  unsigned options_ = poStoreFormPlacement | poStoreDefValues;
  unsigned placement_options_ = kAllPlacementOptions;
  unsigned states_ = 0;
  TrsPropertyRegistry registry_;
  // Keys whose protected value did not open at the last load: kept until a new text is typed.
  QStringList unopened_keys_;
};

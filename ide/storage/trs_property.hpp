#pragma once
// TrsProperty: one entry of a property saver's list, one text line:
//   Name[,"DefValue","SubstName",[Flags]]
// Flags: "E"/"D" (enabled), "P"/"C"/"U"/"V" (kind), "D"/"R"/"W" (state), optional "C" (stored
// protected). "EPD" is the default and is not written.

#include <QString>

enum TrsPropType { ptPublished, ptCustom, ptUser, ptVariable };
enum TrsPropState { psNormal, psRead, psWrite };  // loaded and saved / only loaded / only saved

struct TrsProperty {
  QString Name;
  QString DefValue;
  QString SubstName;
  bool Enabled = true;
  TrsPropType PropType = ptPublished;
  TrsPropState State = psNormal;
  bool StoreEncrypted = false;
  unsigned ExtFlags = 0;  // cleared on every parse

  // The key the value is stored under: SubstName when given, else Name.
  QString NameInData() const { return SubstName.isEmpty() ? Name : SubstName; }
  QString Params() const;  // "EPD", "DUR", "EPDC", ...
  void SetParams(const QString& flags);
  QString AsString() const;
  void SetAsString(const QString& text);
  static TrsProperty Parse(const QString& text);
};

#include "options_texts.hpp"

namespace tarn::options {

namespace {

// IDS_21 names the port by its name (a device path here) in place of a COM number.
const LangEntry kOptionsTexts[] = {
    {"IDS_19",
     "IDE und Terminal auf gleicher COM Schnittstelle. IDE Schnittstelle temporär "
     "deaktivieren?\\n(Wenn nicht bleibt Terminal Fenster geschlossen)",
     "IDE and Terminal uses the same COM port. IDE COM port temporarily deactivate? (If not, "
     "Terminal window stays closed)"},
    {"IDS_21", "Port %1 schon geöffnet - Bitte anderen COM Port wählen",
     "Port %1 already open - Choose another COM Port"},
    {"IDS_131", "Weder Name noch Pfad dürfen leer sein", "Name and Path should not be empty"},
};

}  // namespace

const LangTable& OptionsTexts() {
  static const LangTable table{kOptionsTexts};
  return table;
}

}  // namespace tarn::options

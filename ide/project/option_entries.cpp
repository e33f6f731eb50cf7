/*
 * Turns "name=bit" lines into entries and converts between an options word and one check per
 * entry. Lines from OptionEntryLines go through ParseOptionEntries; CheckedEntries and OptionsWord
 * then match checks to entries by position alone.
 */
#include "option_entries.hpp"

namespace tarn::project {

namespace {

struct EntryText {
  const char* german;
  const char* english;
};

// Both texts of a row must end in the same number, otherwise an option would set a different bit
// in each language.
const EntryText kEntries[] = {
    {"Debug Code erzeugen=0", "Create Debug Code=0"},
    {"Map Datei erzeugen=2", "Create Map File=2"},
    {"Array Index Grenzen prüfen=3", "Check Array Index Limits=3"},
    {"Peephole Optimizer=4", "Peephole Optimizer=4"},
    {"Unbenutzten Code erkennen=5", "Recognize Unused Code=5"},
    {"Warnung Bei Aufruf wurde Argument gewandelt=6", "Warning type of Argument changed in Call=6"},
    {"Warnung Parameter ist vom Typ Zeiger auf=7", "Warning Parameter is of type Pointer=7"},
    {"Warnung Array Variable zu klein für String=8",
     "Warning Array Variable too small for String=8"},
    {"Warnung Rückgabewert wurde gewandelt=9", "Warning type of return Parameter changed=9"},
    {"Warnung Floating Point Wandlung bei Initialisierung=10",
     "Warning Floating Point type changed in Initialization=10"},
};

}  // namespace

QStringList OptionEntryLines(int language) {
  QStringList lines;
  for (const EntryText& e : kEntries)
    lines << QString::fromUtf8(language == 1 ? e.german : e.english);
  return lines;
}

std::vector<OptionEntry> ParseOptionEntries(const QStringList& lines) {
  std::vector<OptionEntry> entries;
  for (const QString& line : lines) {
    // The last "=" separates, so a name may hold one itself: "a=b=3" gives the name "a=b" and bit
    // 3.
    const qsizetype eq = line.lastIndexOf(QLatin1Char('='));
    if (eq < 0) continue;
    bool ok = false;
    const int bit = line.mid(eq + 1).trimmed().toInt(&ok);
    // Bit 31 is refused because mask() gives 0 for it. A line left out moves later entries up, so
    // checks must be counted by entries, not by lines.
    if (!ok || bit < 0 || bit > 30) continue;
    entries.push_back({line.left(eq), bit});
  }
  return entries;
}

// Checked entries with bits 0 and 2 give 1 + 4 = 5. Bits without an entry are lost on the way
// through CheckedEntries and back: with the ten entries above, 7 returns as 5.
int OptionsWord(const std::vector<OptionEntry>& entries, const std::vector<bool>& checked) {
  unsigned word = 0;
  for (size_t i = 0; i < entries.size() && i < checked.size(); ++i)
    if (checked[i]) word |= entries[i].mask();
  return int(word);
}

std::vector<bool> CheckedEntries(const std::vector<OptionEntry>& entries, int options) {
  std::vector<bool> checked;
  for (const OptionEntry& e : entries) checked.push_back((unsigned(options) & e.mask()) != 0);
  return checked;
}

QStringList CpuNames() {
  return {QStringLiteral("Tarnis KALDO"), QStringLiteral("Tarnis VIRNA"),
          QStringLiteral("Tarnis VIRNANET"), QStringLiteral("Tarnis ORSKABit")};
}

int CpuIndex(int cpu) {
  return cpu >= 1 && cpu <= 4 ? cpu - 1 : 0;
}

}  // namespace tarn::project

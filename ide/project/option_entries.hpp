#pragma once
// The compile options of the project-options dialog: one entry per option as a line
// "name=bit", where bit is the option's bit in the compile options word. Bit 1 has no entry and
// is never set through them.

#include <QString>
#include <QStringList>

#include <vector>

namespace tarn::project {

struct OptionEntry {
  QString name;
  int bit = 0;
  unsigned mask() const { return bit >= 0 && bit < 31 ? 1u << bit : 0u; }
};

// The ten entry lines in a language (1 German, 2 English).
QStringList OptionEntryLines(int language);
// Entries of "name=bit" lines; a line without a number after its last "=" is left out.
std::vector<OptionEntry> ParseOptionEntries(const QStringList& lines);

// The options word of the checked entries (GetOptions), and which entries an options word
// checks (SetOptions).
int OptionsWord(const std::vector<OptionEntry>& entries, const std::vector<bool>& checked);
std::vector<bool> CheckedEntries(const std::vector<OptionEntry>& entries, int options);

// Display names of the CPU list, models 1 to 4 (item index = CPU - 1).
QStringList CpuNames();
// A CPU number as a list index (0 to 3; out-of-range numbers give 0) and back.
int CpuIndex(int cpu);

}  // namespace tarn::project

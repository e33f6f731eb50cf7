/*
 * Keeps library names and their check flags as two parallel lists, moves them to and from a key
 * store, and turns checked names into file paths. A load runs through LibrarySaver, whose
 * registered callbacks fill the selection it refers to; the result is then cleaned and sorted.
 * Names are resolved by LibraryFullPath, on which NormalizeLibraryPath builds the stored form and
 * the file check. insertSorted searches a list that is already sorted, so code that fills the
 * items directly has to call sort before it.
 */
#include "library_selection.hpp"

#include "trs_exception.hpp"
#include "trs_storage.hpp"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace tarn::project {

namespace {

// Insertion and sorting share this order; with two different ones the binary search in
// insertSorted would miss the right place.
bool lessName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) < 0;
}

bool hasFolder(const QString& name) {
  return name.contains(QLatin1Char('/'));
}

QString flagText(bool selected) {
  return selected ? QStringLiteral("1") : QStringLiteral("0");
}

// The pair CR LF is replaced before the single CR, otherwise "a\r\nb" would give an empty line
// between a and b. Empty lines at the end are dropped, inner ones are left to the caller.
QStringList textLines(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = t.split(QLatin1Char('\n'));
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

// An index outside the items is ignored. A short flag list is first padded with "0": setting entry
// 3 when there is one flag leaves four.
void LibrarySelection::setSelected(qsizetype i, bool selected) {
  if (i < 0 || i >= items.size()) return;
  while (flags.size() <= i) flags << QStringLiteral("0");
  flags[i] = flagText(selected);
}

// The flags are padded to the length of the names first, so that the same index is valid in both
// lists. A name equal to another but for case goes after it. Duplicates are not refused here;
// UpdateFromSettings checks for them beforehand.
qsizetype LibrarySelection::insertSorted(const QString& name, bool selected) {
  while (flags.size() < items.size()) flags << QStringLiteral("0");
  const auto at = std::upper_bound(items.begin(), items.end(), name, lessName);
  const qsizetype i = at - items.begin();
  items.insert(i, name);
  flags.insert(i, flagText(selected));
  return i;
}

// Sorts indices instead of names, so that one order can be applied to both lists: names b, A with
// flags 1, 0 give the order 1, 0 and end as A, b with 0, 1. Afterwards there is exactly one flag
// per name, even if some were missing.
void LibrarySelection::sort() {
  std::vector<qsizetype> order(size_t(items.size()));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [this](qsizetype a, qsizetype b) { return lessName(items[a], items[b]); });
  QStringList sorted_items, sorted_flags;
  for (qsizetype i : order) {
    sorted_items << items[i];
    sorted_flags << flagText(isSelected(i));
  }
  items = sorted_items;
  flags = sorted_flags;
}

QString LibrarySection() {
  return QStringLiteral("LibraryForm.rsPropSaver1");
}

// Has to match the section and property name that LibrarySaver uses, because UpdateFromSettings
// reads this key directly and not through a saver.
QString LibraryItemsKey() {
  return QStringLiteral("\\LibraryForm.rsPropSaver1\\LMDCheckListBox1.Items");
}

QString LibraryFolder(const QString& program_folder) {
  QString folder = program_folder;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + QStringLiteral("Libraries/");
}

QString LibraryFullPath(const QString& name, const QString& program_folder) {
  if (name.isEmpty()) return {};
  if (!hasFolder(name)) return LibraryFolder(program_folder) + name;
  // A relative path names a file below the program folder, wherever the program was started.
  return QDir::cleanPath(QDir(program_folder).absoluteFilePath(name));
}

// A blank name gives an empty stored name, which UpdateFromSettings takes as a line to skip. With
// the program folder "/opt/ide", "/opt/ide/Libraries/LCD_Lib.tc" is stored as "LCD_Lib.tc", while
// "/home/x.tc" keeps its full path.
NormalizedLibrary NormalizeLibraryPath(const QString& name, const QString& program_folder) {
  NormalizedLibrary result;
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return result;
  result.full_path = LibraryFullPath(trimmed, program_folder);
  const QFileInfo info(result.full_path);
  result.exists = info.isFile();
  const QString folder = QDir::cleanPath(info.absolutePath());
  // LibraryFolder ends in a slash and absolutePath does not, so both sides are cleaned before they
  // are compared.
  const QString library_folder = QDir::cleanPath(LibraryFolder(program_folder));
  result.stored = folder == library_folder ? info.fileName() : result.full_path;
  return result;
}

LibrarySelection DefaultLibrarySelection() {
  LibrarySelection selection;
  for (const char* name :
       {"IntFunc_Lib.tc", "LCD_Lib.tc", "DCF_Lib.tc", "String_Lib.tc", "Key_Lib.tc"}) {
    const QString text = QString::fromLatin1(name);
    selection.insertSorted(text, text == QLatin1String("IntFunc_Lib.tc"));
  }
  return selection;
}

bool FillDefaults(LibrarySelection& selection) {
  if (!selection.items.isEmpty()) return false;
  selection = DefaultLibrarySelection();
  return true;
}

void UnselectMissing(LibrarySelection& selection, const QString& program_folder) {
  for (qsizetype i = 0; i < selection.items.size(); ++i)
    if (selection.isSelected(i) && !NormalizeLibraryPath(selection.items[i], program_folder).exists)
      selection.setSelected(i, false);
}

// Expects a sorted selection, since it adds through insertSorted. A key that cannot be read counts
// as nothing to add.
int UpdateFromSettings(LibrarySelection& selection, TrsStorage& settings,
                       const QString& program_folder) {
  QString text;
  try {
    text = settings.ReadString(LibraryItemsKey(), QString());
  } catch (const TrsException&) {
    return 0;
  }
  int added = 0;
  for (const QString& line : textLines(text)) {
    const NormalizedLibrary n = NormalizeLibraryPath(line, program_folder);
    // The test uses the normalised name, so a full path into the library folder matches its bare
    // entry. A line that occurs twice is added once, as the second finds the first.
    if (n.stored.isEmpty() || selection.contains(n.stored)) continue;
    selection.insertSorted(n.stored, false);
    ++added;
  }
  return added;
}

QStringList SelectedLibraryPaths(const LibrarySelection& selection, const QString& program_folder) {
  QStringList paths;
  for (qsizetype i = 0; i < selection.items.size(); ++i)
    if (selection.isSelected(i)) paths << LibraryFullPath(selection.items[i], program_folder);
  return paths;
}

// The callbacks hold this object's address and work on the caller's selection, so the selection
// must outlive the saver and the saver must not be moved.
LibrarySaver::LibrarySaver(LibrarySelection& selection) : selection_(selection) {
  saver_.RootSection = LibrarySection();
  saver_.SetOptions(poStoreDefValues);
  saver_.Properties = {QStringLiteral("LMDCheckListBox1.Items"),
                       QStringLiteral("LMDStrList1.Items")};
  saver_.Registry().addStringList(
      QStringLiteral("LMDCheckListBox1.Items"), [this] { return selection_.items; },
      [this](const QStringList& v) { selection_.items = v; });
  saver_.Registry().addStringList(
      QStringLiteral("LMDStrList1.Items"), [this] { return selection_.flags; },
      [this](const QStringList& v) { selection_.flags = v; });
}

void LibrarySaver::LoadValues() {
  selection_ = LibrarySelection();
  if (Storage() == nullptr) return;
  try {
    saver_.LoadValues();
  } catch (const TrsException&) {
    // A failure may come after one of the two lists was read, so the partial result is discarded.
    selection_ = LibrarySelection();
  }
  // Lines written by other programs may carry blanks or empty lines around the names.
  QStringList items;
  QStringList flags;
  for (qsizetype i = 0; i < selection_.items.size(); ++i) {
    const QString name = selection_.items[i].trimmed();
    if (name.isEmpty()) continue;
    items << name;
    // The flag is taken by the old index, before blank names close up: a, blank, b with 1, 0, 1
    // must leave b with its 1, not the blank's 0.
    flags << flagText(selection_.isSelected(i));
  }
  selection_.items = items;
  selection_.flags = flags;
  selection_.sort();
}

// Without a store nothing is written. Unlike LoadValues, this lets a TrsException through to the
// caller.
void LibrarySaver::SaveValues() {
  if (Storage() == nullptr) return;
  saver_.SaveValues();
}

LibrarySelection LoadLibrarySelection(TrsStorage& storage) {
  LibrarySelection selection;
  LibrarySaver saver(selection);
  saver.SetStorage(&storage);
  saver.LoadValues();
  return selection;
}

void SaveLibrarySelection(TrsStorage& storage, const LibrarySelection& selection) {
  // The saver needs a selection it can change, so it works on a copy of the constant one.
  LibrarySelection copy = selection;
  LibrarySaver saver(copy);
  saver.SetStorage(&storage);
  saver.SaveValues();
}

}  // namespace tarn::project

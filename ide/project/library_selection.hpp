#pragma once
// The library selection: which library sources a build puts in front of the project's sources.
// A list of names kept sorted without regard to case, and one check flag per name ("1" selected,
// "0" not). A name without folder is a file in the folder "Libraries" of the program folder.
//
// The selection lives in a key store under the section "LibraryForm.rsPropSaver1" (keys
// "LMDCheckListBox1.Items" and "LMDStrList1.Items", each a text of lines): in the settings store
// as the environment's default selection, and in the project store as the project's. A
// LibrarySaver moves a selection to and from whichever store it is switched to.
//
// For the build: LoadLibrarySelection(project store), then SelectedLibraryPaths.

#include "trs_prop_saver.hpp"

#include <QString>
#include <QStringList>

class TrsStorage;

namespace tarn::project {

struct LibrarySelection {
  QStringList items;
  QStringList flags;

  // A flag list shorter than the list (a damaged store) leaves the entries without a flag not
  // selected.
  bool isSelected(qsizetype i) const {
    return i >= 0 && i < flags.size() && flags[i] == QLatin1String("1");
  }
  void setSelected(qsizetype i, bool selected);
  // Adds a name at its sorted place with its flag; returns its index.
  qsizetype insertSorted(const QString& name, bool selected);
  // Sorts the names without regard to case, each flag staying with its name.
  void sort();
  bool contains(const QString& name) const { return items.contains(name); }
  bool operator==(const LibrarySelection&) const = default;
};

// The section of the selection in a store, and the settings key the update reads.
QString LibrarySection();
QString LibraryItemsKey();  // "\LibraryForm.rsPropSaver1\LMDCheckListBox1.Items"

// The folder of the bare library names: program_folder + "Libraries/".
QString LibraryFolder(const QString& program_folder);

struct NormalizedLibrary {
  QString stored;     // the name as the list keeps it: bare for a file in the library folder
  QString full_path;  // where the file is
  bool exists = false;
};

// A name as the list keeps it (NormalizePath): a name without folder is put in the library
// folder; the result is stored bare exactly when it lies in that folder, else by its full path.
NormalizedLibrary NormalizeLibraryPath(const QString& name, const QString& program_folder);
// The file a list name means.
QString LibraryFullPath(const QString& name, const QString& program_folder);

// The five default names ("IntFunc_Lib.tc" selected) in sorted order.
LibrarySelection DefaultLibrarySelection();
// FillDefaults: an empty selection gets the defaults; true when it did.
bool FillDefaults(LibrarySelection& selection);
// A new project's selection from the environment's: an entry whose file is not there stays in
// the list but is not selected (the program folder's "Libraries" ships empty, and a build stops
// at a selected library that is missing).
void UnselectMissing(LibrarySelection& selection, const QString& program_folder);

// "Bibliothek Updaten": the names of the environment's list (read from the settings store) that
// the selection lacks are added, normalised, not selected. Returns the number added.
int UpdateFromSettings(LibrarySelection& selection, TrsStorage& settings,
                       const QString& program_folder);

// Full paths of the selected entries in list order (whether they exist is the caller's check).
QStringList SelectedLibraryPaths(const LibrarySelection& selection, const QString& program_folder);

// The saver of the library dialog: its store is switched between the settings store and the
// project store. LoadValues empties the selection first, so a store without the section gives
// an empty selection.
class LibrarySaver {
 public:
  explicit LibrarySaver(LibrarySelection& selection);
  void SetStorage(TrsStorage* storage) { saver_.SetStorage(storage); }
  TrsStorage* Storage() const { return saver_.Storage(); }
  void LoadValues();
  void SaveValues();

 private:
  LibrarySelection& selection_;
  TrsPropSaver saver_;
};

// One-call forms of the saver.
LibrarySelection LoadLibrarySelection(TrsStorage& storage);
void SaveLibrarySelection(TrsStorage& storage, const LibrarySelection& selection);

}  // namespace tarn::project

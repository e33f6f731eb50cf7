// The property saver: entry texts, conversions between properties and stored values, the
// placement text, and loading and saving against a store in memory.

#include "trs_placement.hpp"
#include "trs_prop_saver.hpp"
#include "trs_property.hpp"
#include "trs_secret_box.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Checks how property values travel between a window and a tree of stored keys. Entry texts and
// placement texts are first tested on their own, as pure conversions. The SaverTest cases then
// join a FakeWindow, a TrsStorage and a TrsPropSaver: the window registers getters and setters
// under dotted names, the saver looks them up by the entries in Properties, and LoadValues or
// SaveValues moves the values to or from keys below RootSection. SetUp makes these connections
// before a test body runs. Steps inside one test share the window, the storage and the saver's
// options, so their order matters.
struct EntryCase {
  const char* text;
  const char* name;
  const char* def;
  const char* subst;
  const char* params;
  const char* written;  // AsString of the parsed entry
};

class EntryTexts : public ::testing::TestWithParam<EntryCase> {};

// Each text is parsed once and then written back. The written form may differ from the input:
// C.Tag,17, comes back with its default quoted and an empty substitute name added. Entries without
// flag letters report EPD from Params(), yet AsString leaves those letters out.
TEST_P(EntryTexts, ParseAndWriteBack) {
  const EntryCase& c = GetParam();
  const TrsProperty p = TrsProperty::Parse(QString::fromUtf8(c.text));
  EXPECT_EQ(p.Name.toStdString(), c.name) << c.text;
  EXPECT_EQ(p.DefValue.toStdString(), c.def) << c.text;
  EXPECT_EQ(p.SubstName.toStdString(), c.subst) << c.text;
  EXPECT_EQ(p.Params().toStdString(), c.params) << c.text;
  EXPECT_EQ(p.AsString().toStdString(), c.written) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Saver, EntryTexts,
    ::testing::Values(EntryCase{"Panel1.Height", "Panel1.Height", "", "", "EPD", "Panel1.Height"},
                      EntryCase{"TermBaud.Text,\"38400\",\"\",", "TermBaud.Text", "38400", "",
                                "EPD", "TermBaud.Text,\"38400\",\"\","},
                      EntryCase{"A.Text,\"x\",\"Other\",DUR", "A.Text", "x", "Other", "DUR",
                                "A.Text,\"x\",\"Other\",DUR"},
                      EntryCase{"LMDEdit3.Text,\"\",\"\",EPDC", "LMDEdit3.Text", "", "", "EPDC",
                                "LMDEdit3.Text,\"\",\"\",EPDC"},
                      EntryCase{"B.Width,\"a,b\",\"\",EVW", "B.Width", "a,b", "", "EVW",
                                "B.Width,\"a,b\",\"\",EVW"},
                      EntryCase{"C.Tag,17,", "C.Tag", "17", "", "EPD", "C.Tag,\"17\",\"\","},
                      EntryCase{"ab", "ab", "", "", "EPD", "ab"},
                      // Letters that are no flags leave the whole text as the name.
                      EntryCase{"D.Text,\"\",\"\",XYZ", "D.Text,\"\",\"\",XYZ", "", "", "EPD",
                                "D.Text,\"\",\"\",XYZ"}));

// The ten numbers end with left, top, right and bottom, so 100,80,700,500 becomes a rectangle at
// 100,80 that is 700-100=600 wide and 500-80=420 high. Writing the parsed placement must give the
// same text again.
TEST(Placement, TextHasExactlyTenNumbers) {
  const auto p = TrsParsePlacement(QStringLiteral("0,1,-1,-1,-1,-1,100,80,700,500"));
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->normalRect(), QRect(100, 80, 600, 420));
  EXPECT_EQ(TrsPlacementText(*p), QStringLiteral("0,1,-1,-1,-1,-1,100,80,700,500"));
  // In order: no text, nine numbers, eleven numbers, a word in place of a number, and ten fields
  // of which the third is empty. Each must give no value at all, not a partly filled placement.
  for (const char* bad : {"", "0,1,-1,-1,-1,-1,100,80,700", "0,1,-1,-1,-1,-1,100,80,700,500,1",
                          "0,1,-1,-1,-1,-1,100,eighty,700,500", "0,1,,-1,-1,-1,100,80,700,500"}) {
    EXPECT_FALSE(TrsParsePlacement(QString::fromUtf8(bad)).has_value()) << bad;
  }
}

// The option bits choose which parts of the stored placement replace the current one; the rest of
// the rectangle stays as the window has it.
TEST(Placement, MergeByOptions) {
  TrsWindowPlacement current;
  // Right and bottom are edges, not sizes: this is a window of 200 by 100 at 10,20. The stored one
  // is 600 by 420 at 100,80, so each expected rectangle below shows which side its position and
  // its size came from.
  current.left = 10, current.top = 20, current.right = 210, current.bottom = 120;
  const TrsWindowPlacement stored =
      *TrsParsePlacement(QStringLiteral("0,3,-1,-1,-1,-1,100,80,700,500"));
  struct {
    unsigned pfp;
    bool not_minimized;
    QRect rect;
    bool set_state;
    // Compared only where set_state is true; in the other rows the value is a filler.
    TrsWindowState state;
  } cases[] = {
      {kAllPlacementOptions, false, QRect(100, 80, 600, 420), true, TrsWindowState::Maximized},
      {pfpPlacement, false, QRect(100, 80, 200, 100), false, TrsWindowState::Normal},
      {pfpSize, false, QRect(10, 20, 600, 420), false, TrsWindowState::Normal},
      {pfpPlacement | pfpState, false, QRect(100, 80, 200, 100), true, TrsWindowState::Maximized},
  };
  for (const auto& c : cases) {
    // With pfpPlacement alone the corner moves to 100,80 and the size stays 200 by 100; with
    // pfpSize alone the corner stays at 10,20 and the size becomes 600 by 420.
    const TrsPlacementResult r = TrsMergePlacement(current, stored, c.pfp, c.not_minimized);
    EXPECT_EQ(r.normal, c.rect) << c.pfp;
    EXPECT_EQ(r.set_state, c.set_state) << c.pfp;
    if (c.set_state) {
      EXPECT_EQ(r.state, c.state) << c.pfp;
    }
  }
  TrsWindowPlacement minimized = stored;
  // Show commands 2, 6 and 7 all count as minimized. When the last argument is true, such a window
  // comes back as Normal, so it does not open minimized.
  for (int cmd : {2, 6, 7}) {
    minimized.show_cmd = cmd;
    EXPECT_EQ(TrsMergePlacement(current, minimized, pfpState, false).state,
              TrsWindowState::Minimized);
    EXPECT_EQ(TrsMergePlacement(current, minimized, pfpState, true).state, TrsWindowState::Normal);
  }
  minimized.show_cmd = 1;
  EXPECT_EQ(TrsMergePlacement(current, minimized, pfpState, false).state, TrsWindowState::Normal);
}

// A window's worth of properties.
struct FakeWindow : TrsPlacementHost {
  // The starting values matter: tests compare against them to show that a property was left alone,
  // such as height 50 or widths 1, 2, 3.
  int height = 50;
  bool checked = false;
  QString text;
  QStringList items{QStringLiteral("keep")};
  int color = 0;
  unsigned style = 0;
  std::vector<int> widths{1, 2, 3};
  TrsWindowPlacement placement;
  // Stays empty until the saver calls applyPlacement, so a test can tell a placement that was
  // refused from one that was applied.
  std::optional<TrsPlacementResult> applied;

  TrsWindowPlacement currentPlacement() const override { return placement; }
  void applyPlacement(const TrsPlacementResult& r) override { applied = r; }

  // The accessors capture this, so the window must stay at the same address for as long as the
  // registry may call them. Both Edit.Text and LMDEdit3.Text read and write the one text field.
  void registerIn(TrsPropertyRegistry& reg) {
    reg.addInteger(
        QStringLiteral("Panel1.Height"), [this] { return height; }, [this](int v) { height = v; });
    reg.addBoolean(
        QStringLiteral("Box.Checked"), [this] { return checked; }, [this](bool v) { checked = v; });
    reg.addString(
        QStringLiteral("Edit.Text"), [this] { return text; },
        [this](const QString& v) { text = v; });
    reg.addString(
        QStringLiteral("LMDEdit3.Text"), [this] { return text; },
        [this](const QString& v) { text = v; });
    reg.addStringList(
        QStringLiteral("List.Items"), [this] { return items; },
        [this](const QStringList& v) { items = v; });
    // The position in the name list is the stored number: clBlack is 0, clRed 1 and clBlue 2.
    reg.addEnum(
        QStringLiteral("Font.Color"),
        {QStringLiteral("clBlack"), QStringLiteral("clRed"), QStringLiteral("clBlue")},
        [this] { return color; }, [this](int v) { color = v; });
    // Each name stands for one bit by its position, so fsBold is 1, fsItalic 2 and fsUnderline 4.
    reg.addSet(
        QStringLiteral("Font.Style"),
        {QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline")},
        [this] { return style; }, [this](unsigned v) { style = v; });
    // A collection has no single value. The saver goes through count and get_item to read it, and
    // through resize and set_item to fill it.
    TrsPublishedProperty columns;
    columns.kind = TrsPropKind::Collection;
    columns.item_kind = TrsPropKind::Integer;
    columns.count = [this] { return static_cast<int>(widths.size()); };
    // Neither item accessor checks its index, so the caller must keep i between 0 and count() - 1
    // and resize before writing beyond the present end.
    columns.get_item = [this](int i) { return QVariant(widths[size_t(i)]); };
    columns.set_item = [this](int i, const QVariant& v) { widths[size_t(i)] = v.toInt(); };
    columns.resize = [this](int n) { widths.resize(size_t(n)); };
    reg.add(QStringLiteral("View.Columns.Width"), columns);
  }
};

class SaverTest : public ::testing::Test {
 protected:
  // The key file path lies inside the temporary folder, so a test run touches no key of the user.
  // The saver receives plain pointers to the storage, the window and the box, which the fixture
  // owns.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    box = std::make_unique<TrsSecretBox>(dir.path() + QStringLiteral("/keys/secret.key"));
    window.registerIn(saver.Registry());
    saver.SetStorage(&storage);
    saver.RootSection = QStringLiteral("Form.rsPropSaver1");
    saver.PlacementHost = &window;
    saver.SecretBox = box.get();
  }
  // Builds the full path of a key as the saver forms it from RootSection: Panel1.Height becomes
  // \Form.rsPropSaver1\Panel1.Height. It must agree with the RootSection set in SetUp.
  QString key(const char* name) const {
    return QStringLiteral("\\Form.rsPropSaver1\\") + QLatin1String(name);
  }
  // Relies on KeyExist making the key it finds the current one, which KeyWrapper then reads; no
  // other storage call may come between the two. A missing key gives a default-constructed value.
  TrsKeyValue stored(const char* name) {
    TrsKeyValue v;
    if (storage.KeyExist(key(name))) storage.KeyWrapper().AssignValueTo(v);
    return v;
  }
  // Replaces the whole Properties list with one entry, while options and stored keys stay as the
  // test left them. save() does the same.
  void load(const QString& entry) {
    saver.Properties = {entry};
    saver.LoadValues();
  }
  void save(const QString& entry) {
    saver.Properties = {entry};
    saver.SaveValues();
  }

  // Members are destroyed in reverse order, so the storage and the box outlive the saver that
  // points at them, and the folder outlives the box.
  QTemporaryDir dir;
  std::unique_ptr<TrsSecretBox> box;
  TrsStorage storage;
  TrsPropSaver saver;
  FakeWindow window;
};

// A property accepts its own stored type and also text: height 120 loads from an integer or from
// the string 120, and Font.Color from a name or from its index.
TEST_F(SaverTest, LoadsEachKindFromItsOwnAndFromTextForm) {
  struct {
    std::function<void(TrsStorage&, const QString&)> write;
    const char* entry;
    std::function<bool(const FakeWindow&)> check;
  } cases[] = {
      {[](TrsStorage& s, const QString& k) { s.WriteInteger(k, 120); }, "Panel1.Height",
       [](const FakeWindow& w) { return w.height == 120; }},
      {[](TrsStorage& s, const QString& k) { s.WriteString(k, QStringLiteral("120")); },
       "Panel1.Height", [](const FakeWindow& w) { return w.height == 120; }},
      {[](TrsStorage& s, const QString& k) { s.WriteString(k, QStringLiteral("True")); },
       "Box.Checked", [](const FakeWindow& w) { return w.checked; }},
      {[](TrsStorage& s, const QString& k) { s.WriteBoolean(k, true); }, "Box.Checked",
       [](const FakeWindow& w) { return w.checked; }},
      {[](TrsStorage& s, const QString& k) { s.WriteString(k, QStringLiteral("clBlue")); },
       "Font.Color", [](const FakeWindow& w) { return w.color == 2; }},
      {[](TrsStorage& s, const QString& k) { s.WriteInteger(k, 1); }, "Font.Color",
       [](const FakeWindow& w) { return w.color == 1; }},
      {[](TrsStorage& s, const QString& k) {
         // Bits 0 and 2 are set, 1 + 4, hence the style 5 expected below. The integer 2 in the
         // next case is taken directly as the bit mask.
         s.WriteString(k, QStringLiteral("[fsBold,fsUnderline]"));
       },
       "Font.Style", [](const FakeWindow& w) { return w.style == 5u; }},
      {[](TrsStorage& s, const QString& k) { s.WriteInteger(k, 2); }, "Font.Style",
       [](const FakeWindow& w) { return w.style == 2u; }},
      {[](TrsStorage& s, const QString& k) { s.WriteString(k, QStringLiteral("a\r\nb\r\n")); },
       "List.Items",
       [](const FakeWindow& w) {
         // The line break after b ends the last line and adds no empty third item. The initial
         // item is replaced, not kept in front.
         return w.items == QStringList{"a", "b"};
       }},
      {[](TrsStorage& s, const QString& k) { s.WriteString(k, QStringLiteral("\"7,8\"")); },
       "View.Columns.Width",
       [](const FakeWindow& w) {
         // The quoted list holds two numbers while the window starts with three widths, so the
         // collection is also shortened to fit.
         return w.widths == std::vector<int>{7, 8};
       }},
  };
  for (const auto& c : cases) {
    // Assigning in place resets the values but keeps the object's address, so the accessors
    // registered in SetUp still reach this window.
    window = FakeWindow();
    // Without this, a value from the case before could satisfy the next one, as several cases use
    // the same key.
    storage.ClearAll();
    const QString entry = QString::fromUtf8(c.entry);
    c.write(storage, QStringLiteral("\\Form.rsPropSaver1\\") + entry);
    load(entry);
    EXPECT_TRUE(c.check(window)) << c.entry;
  }
}

TEST_F(SaverTest, DamagedValuesCountAsMissing) {
  // A value the property cannot take leaves the property alone, or gives the default.
  storage.WriteString(key("Panel1.Height"), QStringLiteral("tall"));
  // The name is not in the enum's list, so the entry's default clRed is used and the color becomes
  // 1.
  storage.WriteString(key("Font.Color"), QStringLiteral("clPlaid"));
  // One unknown name spoils the whole set: the style stays 0 and does not become 1 for the fsBold
  // that was readable.
  storage.WriteString(key("Font.Style"), QStringLiteral("[fsBold,fsWavy]"));
  // The list is checked before anything is written, so the readable 7 does not reach the first
  // width either.
  storage.WriteString(key("View.Columns.Width"), QStringLiteral("\"7,x\""));
  // Three numbers are no placement, so applyPlacement is never called.
  storage.WriteString(key("FormPlacement"), QStringLiteral("1,2,3"));
  saver.Properties = {QStringLiteral("Panel1.Height"), QStringLiteral("Font.Color,\"clRed\",\"\","),
                      QStringLiteral("Font.Style"), QStringLiteral("View.Columns.Width")};
  EXPECT_NO_THROW(saver.LoadValues());
  EXPECT_EQ(window.height, 50);
  EXPECT_EQ(window.color, 1);
  EXPECT_EQ(window.style, 0u);
  EXPECT_EQ(window.widths, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(window.applied.has_value());
  EXPECT_EQ(saver.States(), 0u);
}

// The default applies because the storage holds no key, and it overwrites what the window already
// shows, here 9600.
TEST_F(SaverTest, DefaultFillsAMissingKey) {
  window.text = QStringLiteral("9600");
  load(QStringLiteral("Edit.Text,\"38400\",\"\","));
  EXPECT_EQ(window.text, QStringLiteral("38400"));
  window.height = 5;
  load(QStringLiteral("Panel1.Height"));  // no key, no default: untouched
  EXPECT_EQ(window.height, 5);
}

// Expected forms under the default options: integers stay integers, while booleans, enums, sets,
// lists and collections become text. Style 3 is bits 0 and 1, hence fsBold and fsItalic.
TEST_F(SaverTest, SavesEachKindInItsStoredForm) {
  window.checked = true;
  window.color = 1;
  window.style = 3;
  window.items = {QStringLiteral("a"), QStringLiteral("b")};
  window.widths = {64, 200, 300};
  saver.Properties = {QStringLiteral("Panel1.Height"), QStringLiteral("Box.Checked"),
                      QStringLiteral("Font.Color"),    QStringLiteral("Font.Style"),
                      QStringLiteral("List.Items"),    QStringLiteral("View.Columns.Width")};
  saver.SaveValues();
  EXPECT_EQ(stored("Panel1.Height").kvType, kvInteger);
  EXPECT_EQ(stored("Panel1.Height").Int, 50);
  EXPECT_EQ(stored("Box.Checked").Str, QStringLiteral("True"));
  EXPECT_EQ(stored("Font.Color").Str, QStringLiteral("clRed"));
  EXPECT_EQ(stored("Font.Style").Str, QStringLiteral("[fsBold,fsItalic]"));
  EXPECT_EQ(stored("List.Items").Str, QStringLiteral("a\r\nb\r\n"));
  EXPECT_EQ(stored("View.Columns.Width").Str, QStringLiteral("\"64,200,300\""));

  // The second save writes over the same keys, so a key that held text must change its type as
  // well. The option covers booleans along with enums.
  saver.SetOptions(saver.Options() | poEnumAsInteger);
  saver.SaveValues();
  EXPECT_EQ(stored("Box.Checked").kvType, kvInteger);
  EXPECT_EQ(stored("Font.Color").Int, 1);
}

// Two stored values meet three items. With poNotRestoreCollectionItemsCount the first two are set
// and the third keeps its 3; without it the collection is cut to two.
TEST_F(SaverTest, CollectionItemCountFollowsTheStoredValue) {
  storage.WriteString(key("View.Columns.Width"), QStringLiteral("\"9,8\""));
  saver.SetOptions(saver.Options() | poNotRestoreCollectionItemsCount);
  load(QStringLiteral("View.Columns.Width"));
  EXPECT_EQ(window.widths, (std::vector<int>{9, 8, 3}));
  saver.SetOptions(saver.Options() & ~poNotRestoreCollectionItemsCount);
  load(QStringLiteral("View.Columns.Width"));
  EXPECT_EQ(window.widths, (std::vector<int>{9, 8}));
  window.widths.clear();
  save(QStringLiteral("View.Columns.Width"));
  EXPECT_EQ(stored("View.Columns.Width").Str, QString());
}

// Every key is written beforehand, so one that is absent after the save was really deleted and not
// merely never stored.
TEST_F(SaverTest, KeysDeletedOnSave) {
  // Without poStoreDefValues an empty text is not stored and an old key goes; so do the keys
  // of disabled and unresolvable entries.
  storage.WriteString(key("Edit.Text"), QStringLiteral("old"));
  storage.WriteString(key("Panel1.Height"), QStringLiteral("old"));
  storage.WriteString(key("Nowhere.Width"), QStringLiteral("old"));
  storage.WriteString(key("Box.Checked"), QStringLiteral("True"));
  // Clearing all options also turns off poStoreFormPlacement, which is why no FormPlacement key is
  // expected at the end.
  saver.SetOptions(0);
  window.text.clear();
  // The D that begins DPD disables the height entry, and Nowhere.Width has no registered property
  // behind it.
  saver.Properties = {QStringLiteral("Edit.Text"), QStringLiteral("Panel1.Height,\"\",\"\",DPD"),
                      QStringLiteral("Nowhere.Width"), QStringLiteral("Box.Checked,\"\",\"\",EPR")};
  saver.SaveValues();
  EXPECT_FALSE(storage.KeyExist(key("Edit.Text")));
  EXPECT_FALSE(storage.KeyExist(key("Panel1.Height")));
  EXPECT_FALSE(storage.KeyExist(key("Nowhere.Width")));
  EXPECT_TRUE(storage.KeyExist(key("Box.Checked")));  // read-only entry: left alone
  EXPECT_FALSE(storage.KeyExist(key("FormPlacement")));
}

// The third field of an entry replaces the property name in the key path, while the property
// itself is still found by its first field.
TEST_F(SaverTest, SubstituteNameIsTheKey) {
  window.height = 77;
  save(QStringLiteral("Panel1.Height,\"\",\"Height\","));
  EXPECT_EQ(stored("Height").Int, 77);
  EXPECT_FALSE(storage.KeyExist(key("Panel1.Height")));
}

// The placement is saved and loaded along with the listed properties, under its own key and
// without an entry in Properties.
TEST_F(SaverTest, PlacementRoundTrip) {
  window.placement = *TrsParsePlacement(QStringLiteral("0,1,-1,-1,-1,-1,10,20,110,220"));
  save(QStringLiteral("Panel1.Height"));
  EXPECT_EQ(stored("FormPlacement").Str, QStringLiteral("0,1,-1,-1,-1,-1,10,20,110,220"));
  // A different placement is stored before loading, so the values checked below can only have come
  // from the storage. Show command 3 gives Maximized.
  storage.WriteString(key("FormPlacement"), QStringLiteral("0,3,-1,-1,-1,-1,100,80,700,500"));
  load(QStringLiteral("Panel1.Height"));
  ASSERT_TRUE(window.applied.has_value());
  EXPECT_EQ(window.applied->normal, QRect(100, 80, 600, 420));
  EXPECT_EQ(window.applied->state, TrsWindowState::Maximized);
}

// The flag and the placement options follow each other: no options clears the flag, and setting
// the flag while there are none selects them all.
TEST_F(SaverTest, PlacementOptionsAreCoupled) {
  saver.SetFormPlacementOptions(0);
  EXPECT_FALSE(saver.Options() & poStoreFormPlacement);
  saver.SetOptions(saver.Options() | poStoreFormPlacement);
  EXPECT_EQ(saver.FormPlacementOptions(), kAllPlacementOptions);
  saver.SetFormPlacementOptions(pfpSize);
  EXPECT_TRUE(saver.Options() & poStoreFormPlacement);
}

// Backslashes are added only where they are missing, and an empty root gives a single one, not
// two.
TEST_F(SaverTest, PreparedRootSection) {
  for (const auto& [root, prepared] :
       {std::pair{"A.b", "\\A.b\\"}, std::pair{"\\A\\", "\\A\\"}, std::pair{"", "\\"}}) {
    saver.RootSection = QString::fromUtf8(root);
    EXPECT_EQ(saver.PreparedRootSection().toStdString(), prepared);
  }
}

// The states are recorded inside the before-events, where exactly the flag of the running
// operation must be set; a question mark in the list marks any other state. Afterwards the states
// must be back to 0.
TEST_F(SaverTest, EventsAndStates) {
  std::vector<std::string> seen;
  saver.OnBeforeLoad = [&](TrsPropSaver& s) {
    seen.push_back(s.States() == psLoadValues ? "bl" : "?");
  };
  saver.OnAfterLoad = [&](TrsPropSaver&) { seen.push_back("al"); };
  saver.OnBeforeSave = [&](TrsPropSaver& s) {
    seen.push_back(s.States() == psSaveValues ? "bs" : "?");
  };
  saver.OnAfterSave = [&](TrsPropSaver&) { seen.push_back("as"); };
  // The U in EUD sends the entry through these events instead of the registry. Saving asks for the
  // value and stores Custom!, and loading hands that text to OnSetUserProperty.
  saver.OnGetUserProperty = [](TrsPropSaver&, const QString& name, QVariant& v) { v = name + "!"; };
  QString user_value;
  saver.OnSetUserProperty = [&](TrsPropSaver&, const QString&, const QVariant& v) {
    user_value = v.toString();
  };
  save(QStringLiteral("Custom,\"\",\"\",EUD"));
  load(QStringLiteral("Custom,\"\",\"\",EUD"));
  EXPECT_EQ(seen, (std::vector<std::string>{"bs", "as", "bl", "al"}));
  EXPECT_EQ(user_value, QStringLiteral("Custom!"));
  EXPECT_EQ(saver.States(), 0u);
}

}  // namespace

// Captions of menus and tabs. On every menu level (the menu bar, each menu and each submenu, the
// pop-up menus) no two entries share a mnemonic, in German and in English, so that an Alt key
// or a letter in an open menu never picks between two entries. A file whose name holds '&'
// shows that name as it is in its tab, its title, the recent list and the Window List.
#include "active_language.hpp"
#include "main_form.hpp"
#include "message_box.hpp"
#include "test_settings_folder.hpp"
#include "editor_control.hpp"
#include "file_dialogs.hpp"
#include "tmdi_child.hpp"

#include <QAbstractItemView>
#include <QAction>
#include <QScopeGuard>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The mnemonic of an entry's text: the letter after a single '&' ("&&" is a literal '&'),
// upper-cased; a null character when the text has none.
QChar mnemonicOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return text[i + 1].toUpper();
  }
  return QChar();
}

// What a caption shows: "&&" is one '&', a single '&' marks the next letter and is not shown.
QString shownText(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

QStringList shownEntries(const QMenu* menu) {
  QStringList entries;
  for (const QAction* action : menu->actions()) entries << shownText(action->text());
  return entries;
}

// The clashes of one level: "<level>: <letter> <first entry> / <second entry>".
QStringList clashesOf(const QString& level, const QList<QAction*>& entries) {
  QStringList clashes;
  QHash<QChar, QString> seen;
  for (const QAction* action : entries) {
    if (action->isSeparator() || !action->isVisible()) continue;
    const QChar letter = mnemonicOf(action->text());
    if (letter.isNull()) continue;
    if (seen.contains(letter))
      clashes << QStringLiteral("%1: %2 %3 / %4").arg(level, letter, seen[letter], action->text());
    else
      seen.insert(letter, action->text());
  }
  return clashes;
}

}  // namespace

class MenuCaptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void everyLevelHasUniqueMnemonicsInBothLanguages() {
    ResetTestSettingsFolder();
    ScopedMessageBoxAnswer answer(mrOk);
    TMainForm form;
    QStringList clashes;
    for (int language : {kLangGerman, kLangEnglish}) {
      LangDispatcher::instance().setActiveLanguage(language);
      form.ApplyLanguage();
      const QString name = language == kLangGerman ? "German" : "English";
      clashes << clashesOf(name + " menu bar", form.menuBar()->actions());
      for (const QMenu* menu : form.findChildren<QMenu*>()) {
        const QString level =
            name + " " + (menu->title().isEmpty() ? menu->objectName() : menu->title());
        clashes << clashesOf(level, menu->actions());
      }
    }
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
  }

  // One language at a time. The language is chosen with the mouse in its menu; then the
  // entries of every menu and tool bar, their status tips, the variable window's headers and
  // the filters of the file dialogs (File Open, Open Project, Open Demos) show no text of the
  // other language.
  void textsFollowTheChosenLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("foreign");
    QTest::newRow("English") << int(kLangEnglish)
                             << QStringList{"Serielle", "Schnittstellen", "Variablen",  "Wert",
                                            "Dateien",  "Sucht ",         "\u00c4ndert"};
    QTest::newRow("German") << int(kLangGerman)
                            << QStringList{"Suche Unit",   "Search Unit", "Toggle Serial",
                                           "Search Ports", "Files",       "Variables",
                                           "Value",        "Searches",    "Changes the"};
  }
  void textsFollowTheChosenLanguage() {
    QFETCH(int, language);
    QFETCH(QStringList, foreign);
    ResetTestSettingsFolder();
    ScopedMessageBoxAnswer answer(mrOk);
    QStringList filters;
    SetFileDialogAnswer([&](const FileDialogRequest& request) {
      filters << request.filters;
      return QStringList();
    });
    auto forget = qScopeGuard([] { SetFileDialogAnswer({}); });
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    LangDispatcher::instance().setActiveLanguage(language == kLangGerman ? kLangEnglish
                                                                         : kLangGerman);
    form.ApplyLanguage();
    QAction* choice = language == kLangGerman ? form.Deutsch1 : form.English1;
    QMenu* menu = nullptr;
    for (QObject* o : choice->associatedObjects())
      if (auto* m = qobject_cast<QMenu*>(o)) menu = m;
    QVERIFY(menu != nullptr);
    menu->popup(form.mapToGlobal(QPoint(20, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(choice).center());
    QTRY_COMPARE_WITH_TIMEOUT(LangDispatcher::instance().activeLanguage(), language, 10000);

    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);  // File Open
    for (const char* name : {"OpenPrj1", "OpenDemo1"}) {
      QAction* action = form.findChild<QAction*>(QLatin1String(name));
      QVERIFY2(action != nullptr, name);
      action->trigger();
    }
    QCOMPARE(filters.size(), 6);  // two filters each

    QStringList texts = filters;
    for (const QAction* action : form.findChildren<QAction*>())
      texts << action->text() << action->statusTip();
    auto* variables = form.findChild<QAbstractItemView*>(QStringLiteral("debugTreeList1"));
    QVERIFY(variables != nullptr);
    for (int column = 0; column < 2; ++column)
      texts << variables->model()->headerData(column, Qt::Horizontal).toString();
    QStringList mixed;
    for (const QString& text : texts)
      for (const QString& word : foreign)
        if (text.contains(word)) mixed << text;
    QVERIFY2(mixed.isEmpty(), qPrintable(mixed.join('\n')));
    form.close();
  }

  void namesWithAmpersandShowLiterally() {
    ResetTestSettingsFolder();
    ScopedMessageBoxAnswer answer(mrOk);
    QTemporaryDir dir;
    const QString path = dir.filePath("R&D notes.tc");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("int x;\n");
    file.close();
    TMainForm form;
    IdeOptions options = form.options();
    options.editor_tabs = true;
    form.setOptions(options);
    form.ApplyDocumentLayout();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, kWaitMs));
    form.OpenFile(path);
    TMDIChild* child = form.FindEditor(path);
    QVERIFY(child != nullptr);
    auto* bar = form.DocumentArea->findChild<QTabBar*>();
    QVERIFY(bar != nullptr);
    auto tabShows = [&](const QString& text) {
      for (int i = 0; i < bar->count(); ++i)
        if (shownText(bar->tabText(i)) == text) return true;
      return false;
    };
    const QString name = child->windowTitle();
    QVERIFY(name.contains(u'&'));
    QTRY_VERIFY(tabShows(name));
    QCOMPARE(form.DocumentArea->activeSubWindow()->windowTitle(), name);
    // A changed text changes the title: the tab follows and stays literal.
    QTest::keyClick(child->SynMem1, Qt::Key_A);
    QVERIFY(child->windowTitle() != name);
    QTRY_VERIFY(tabShows(child->windowTitle()));

    bool in_recent = false;
    for (const QMenu* menu : form.findChildren<QMenu*>())
      in_recent = in_recent || shownEntries(menu).contains(path);
    QVERIFY2(in_recent, "the recent files list shows the path as it is");
    auto* window_list = form.findChild<QMenu*>(QStringLiteral("WindowListItem"));
    QVERIFY(window_list != nullptr);
    emit window_list->aboutToShow();
    QVERIFY(shownEntries(window_list).contains(child->windowTitle()));
    child->SynMem1->setModified(false);
    form.close();
  }
};

QTEST_MAIN(MenuCaptionsTest)
#include "menu_captions_test.moc"

// Ctrl+S in the main window when the file system cuts the write short (this process's file-size
// limit, as a full disk would): the file keeps its old text, the user is told the file's name
// and the system's reason, and the editor stays modified. Ctrl+S on files a rename would not
// keep (a second hard link, another user's read-only file), a file another program puts in
// place right after the save, and links that lead nowhere. Offscreen with its own XDG folders.
#include "test_settings_folder.hpp"
#include "active_language.hpp"
#include "editor_control.hpp"
#include "file_size_limit.hpp"
#include "main_form.hpp"
#include "message_box.hpp"
#include "other_user.hpp"
#include "tmdi_child.hpp"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

#include <poll.h>
#include <fcntl.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that can't be opened gives an empty array, the same as an empty file, so compare the
// result only with text that is not empty.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check here returns from this helper only: the test is marked failed, but the calling
// test goes on. The bytes are flushed and the file closed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(bytes), bytes.size());
}

// Another program that puts its own file in place of `target` right after a save has renamed
// its new file there, before the save is done with it. A save syncs the folder after the
// rename: opening the folder for that waits here (a permission event) while the swap is made.
class SwapAfterRename {
 public:
  // The content class is what allows permission events, and the non-blocking descriptor lets the
  // thread's read return at once when nothing is queued. When any step of the setup fails,
  // watching() stays false, no thread runs and nothing is swapped.
  SwapAfterRename(const QString& target, const QString& replacement)
      : fan_(::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY)) {
    const QByteArray to = QFile::encodeName(target);
    const QByteArray from = QFile::encodeName(replacement);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    struct stat original {};
    // The target's inode is noted here, before the save, because a changed inode is how the thread
    // knows that the rename has happened. The mark covers opens of the folder itself, not of the
    // files in it.
    watching_ = fan_ >= 0 && ::stat(to.constData(), &original) == 0 &&
                ::fanotify_mark(fan_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ONDIR, AT_FDCWD,
                                folder.constData()) == 0;
    if (!watching_) return;
    // The paths are captured by value, as the constructor's locals are gone while the thread runs.
    // The thread must not open the folder itself: that open would wait for an answer only this
    // thread gives.
    thread_ = std::thread([this, to, from, inode = original.st_ino] {
      alignas(fanotify_event_metadata) char buffer[4096];
      pollfd ready{fan_, POLLIN, 0};
      // The wait ends after 100 ms at the latest, so a set stop_ is noticed even when no event
      // comes.
      while (!stop_ && ::poll(&ready, 1, 100) >= 0) {
        ssize_t n = ::read(fan_, buffer, sizeof buffer);
        auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
        // One read can bring several events. With nothing to read, n is not positive and the loop
        // is skipped.
        for (; n > 0 && FAN_EVENT_OK(event, n); event = FAN_EVENT_NEXT(event, n)) {
          struct stat now {};
          // An open made before the save's rename still finds the old inode and is simply let
          // through. The first one that finds another inode makes the swap, and swapped_ keeps it
          // from being made again. A save that wrote into the old file would never trigger it.
          if (!swapped_ && ::stat(to.constData(), &now) == 0 && now.st_ino != inode)
            swapped_ = ::rename(from.constData(), to.constData()) == 0;
          // A queue overflow event carries no descriptor, so there is nothing to answer or close.
          if (event->fd < 0) continue;
          // The answer goes out only after the swap, so the save can't get past opening the folder
          // until the other file is in place. An event left unanswered would keep the opening
          // thread waiting, and its descriptor is this process's to close.
          const fanotify_response allow{event->fd, FAN_ALLOW};
          (void)::write(fan_, &allow, sizeof allow);
          ::close(event->fd);
        }
      }
    });
  }
  // The thread is joined before the descriptor is closed, because it polls, reads and writes that
  // descriptor until it ends.
  ~SwapAfterRename() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fan_ >= 0) ::close(fan_);  // lets any open still waiting go on
  }
  bool watching() const { return watching_; }
  bool swapped() const { return swapped_; }

 private:
  int fan_;
  bool watching_ = false;
  // These two are shared between the test's thread and the watching one, hence atomic. watching_
  // needs no such care: it is set before the thread starts and doesn't change afterwards.
  std::atomic<bool> stop_{false};
  std::atomic<bool> swapped_{false};
  std::thread thread_;
};

// This process's effective user for a while: the second user's, so that the system checks
// its rights.
class ScopedEffectiveUser {
 public:
  // The group goes first, since a process that has given up its effective root user may no longer
  // take any group it likes. If the group can't be set, the user is left alone.
  explicit ScopedEffectiveUser(const tarn::testing::OtherUserIds& user)
      : ok_(::setegid(user.gid) == 0 && ::seteuid(user.uid) == 0) {}
  // The reverse order: root's effective user comes back first, which then allows the group to be
  // set. This works because only the effective ids were changed.
  ~ScopedEffectiveUser() {
    (void)::seteuid(0);
    (void)::setegid(0);
  }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

}  // namespace

class SaveWindowTest : public QObject {
  Q_OBJECT

 private:
  // One folder serves all the tests, as Qt Test runs every slot on the same object, in the order
  // declared. The two tests that expect main.tc to be the only file at the top therefore have to
  // stay ahead of those that add other files there.
  QTemporaryDir dir_;
  QString file(const QString& name) const { return dir_.filePath(name); }

 private slots:
  void init() {
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
  }

  void ctrlSCutShortKeepsTheFileAndTheEditorModified() {
    const QByteArray old = "void main(void) {\r\n}\r\n";
    {
      // The inner block closes the file, so its bytes are on disk before the window loads it.
      QFile f(file("main.tc"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(old);
    }
    // Declared before the window and so destroyed after it: a box shown while the window closes
    // still gets its answer instead of waiting for a user.
    ScopedMessageBoxAnswer boxes(mrOk);
    TMainForm::StartInfo info;
    info.arguments = {file("main.tc")};
    auto form = std::make_unique<TMainForm>(info);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    TMDIChild* child = form->FindEditor(file("main.tc"));
    QVERIFY(child);
    // 13 * 1024 is 13312 characters, well over the 4096 bytes allowed below, so the write is bound
    // to be cut short.
    child->SynMem1->append(QString(13 * 1024, u'x'));
    QVERIFY(child->modified);

    {
      // The limit holds for the whole process, so it is kept to the key press alone and is gone
      // before the checks and the second save.
      tarn::testing::ScopedFileSizeLimit limit(4096);
      QVERIFY(limit.set());
      QTest::keyClick(child->SynMem1, Qt::Key_S, Qt::ControlModifier);
    }

    QCOMPARE(fileBytes(file("main.tc")), old);
    // Hidden files are listed too, so a temporary file whose name starts with a dot would show up
    // here.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"main.tc"});
    QCOMPARE(boxes.requests().size(), 1);
    const MessageBoxRequest& told = boxes.requests().first();
    QCOMPARE(told.kind, int(mtError));
    QVERIFY2(told.text.contains(file("main.tc")), qPrintable(told.text));
    QVERIFY2(told.text.contains(qt_error_string(EFBIG)), qPrintable(told.text));
    QVERIFY(child->modified);
    QCOMPARE(child->windowTitle(), QStringLiteral("main.tc *"));

    // With room again the same keys save the whole text.
    QTest::keyClick(child->SynMem1, Qt::Key_S, Qt::ControlModifier);
    // Still the one message from the failed save: the second save adds none.
    QCOMPARE(boxes.requests().size(), 1);
    QVERIFY(!child->modified);
    // 22 old bytes and 13312 new ones make 13334. The sum also shows that the CR LF line ends were
    // kept.
    QCOMPARE(fileBytes(file("main.tc")).size(), old.size() + 13 * 1024);
    form->close();
  }

  void ctrlSOnAHardLinkedFileWritesEveryName() {
    writeFile(file("main.tc"), "void main(void) {\n}\n");
    QVERIFY(QDir(dir_.path()).mkdir("other"));
    QCOMPARE(::link(QFile::encodeName(file("main.tc")).constData(),
                    QFile::encodeName(file("other/main.tc")).constData()),
             0);
    ScopedMessageBoxAnswer boxes(mrOk);
    TMainForm::StartInfo info;
    info.arguments = {file("main.tc")};
    auto form = std::make_unique<TMainForm>(info);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    TMDIChild* child = form->FindEditor(file("main.tc"));
    QVERIFY(child);
    child->SynMem1->append(QStringLiteral("// saved\n"));

    QTest::keyClick(child->SynMem1, Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(boxes.requests().size(), 0);
    QVERIFY(!child->modified);
    const QByteArray saved = "void main(void) {\n}\n// saved\n";
    QCOMPARE(fileBytes(file("main.tc")), saved);
    QCOMPARE(fileBytes(file("other/main.tc")), saved);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(file("main.tc")).constData(), &st), 0);
    // Two names for one inode. A save that renamed a new file over main.tc would leave a count of
    // 1 here and the old text under the other name.
    QCOMPARE(st.st_nlink, nlink_t(2));
    // The folder named other does not appear, because only files are listed.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"main.tc"});
    form->close();
  }

  void ctrlSOnAnotherUsersReadOnlyFileIsRefusedWithItsName() {
    // Taking on another user's rights needs root, so without it the test is skipped.
    const std::optional<tarn::testing::OtherUserIds> other = tarn::testing::OtherUser();
    if (!other) QSKIP(tarn::testing::kNotRootMessage);
    // Root's read-only file in a folder everybody may write in.
    QCOMPARE(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    QVERIFY(QDir(dir_.path()).mkdir("shared"));
    const QString path = file("shared/main.tc");
    writeFile(path, "void main(void) {\n}\n");
    // Root may write to a file whatever these bits say, so the refusal can be seen only when the
    // save runs as the second user.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    // With write permission on the folder, the second user could rename a new file over root's. A
    // refusal can therefore come only from the save respecting the file's own permissions.
    QCOMPARE(::chmod(QFile::encodeName(file("shared")).constData(), 0777), 0);
    ScopedMessageBoxAnswer boxes(mrOk);
    TMainForm::StartInfo info;
    info.arguments = {path};
    auto form = std::make_unique<TMainForm>(info);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    TMDIChild* child = form->FindEditor(path);
    QVERIFY(child);
    child->SynMem1->append(QStringLiteral("// mine\n"));

    {
      // The window was opened as root, and only the key press runs as the second user. Root is
      // back for the checks, also when one in this block fails and returns early.
      ScopedEffectiveUser as_other(*other);
      QVERIFY(as_other.ok());
      QTest::keyClick(child->SynMem1, Qt::Key_S, Qt::ControlModifier);
    }

    QCOMPARE(fileBytes(path), QByteArray("void main(void) {\n}\n"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // A replacement made by the second user would belong to that user, so owner and mode together
    // show that the file is still root's.
    QCOMPARE(st.st_uid, uid_t(0));
    QCOMPARE(st.st_mode & 07777, mode_t(0444));
    QCOMPARE(boxes.requests().size(), 1);
    const MessageBoxRequest& told = boxes.requests().first();
    QCOMPARE(told.kind, int(mtError));
    QVERIFY2(told.text.contains(path), qPrintable(told.text));
    QVERIFY2(told.text.contains(qt_error_string(EACCES)), qPrintable(told.text));
    QVERIFY(child->modified);
    form->close();
  }

  void aFileSwappedInRightAfterCtrlSIsNoticed() {
    writeFile(file("swapped.tc"), "void main(void) {\n}\n");
    writeFile(file("theirs.tc"), "// another program's version\n");
    ScopedMessageBoxAnswer boxes(mrNo);
    TMainForm::StartInfo info;
    info.arguments = {file("swapped.tc")};
    auto form = std::make_unique<TMainForm>(info);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    TMDIChild* child = form->FindEditor(file("swapped.tc"));
    QVERIFY(child);
    child->SynMem1->append(QStringLiteral("// mine\n"));

    {
      // The watcher starts once the window has loaded the file, and it has to exist before the
      // keys are pressed, as it notes the inode the save will replace.
      SwapAfterRename other(file("swapped.tc"), file("theirs.tc"));
      if (!other.watching()) QSKIP("needs root: watches the folder with fanotify");
      QTest::keyClick(child->SynMem1, Qt::Key_S, Qt::ControlModifier);
      // The key press returns only when the save is over, and the save had to wait for the swap,
      // so the flag is final here without any further waiting.
      QVERIFY(other.swapped());
    }
    QCOMPARE(fileBytes(file("swapped.tc")), QByteArray("// another program's version\n"));

    // The watch asks about the other program's file.
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.requests().isEmpty(), 30000);
    QVERIFY2(boxes.requests().first().text.contains(QStringLiteral("swapped.tc")),
             qPrintable(boxes.requests().first().text));
    form->close();
  }

  void aLinkThatLeadsNowhereIsToldOnOpeningAndStaysALink() {
    // The first argument is the target and the second the new link, so these two links point at
    // each other and following them never ends.
    QVERIFY(QFile::link(file("loop-b.tc"), file("loop-a.tc")));
    QVERIFY(QFile::link(file("loop-a.tc"), file("loop-b.tc")));
    // This link's target lies in a folder that does not exist, so the target can neither be read
    // nor be created by a plain write.
    QVERIFY(QFile::link(file("gone/main.tc"), file("dangling.tc")));
    ScopedMessageBoxAnswer boxes(mrOk);
    TMainForm::StartInfo info;
    info.arguments = {file("loop-a.tc"), file("dangling.tc")};
    auto form = std::make_unique<TMainForm>(info);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    QVERIFY(!form->FindEditor(file("loop-a.tc")));
    QVERIFY(!form->FindEditor(file("dangling.tc")));
    // One message for each file, in the order of the start arguments.
    QCOMPARE(boxes.requests().size(), 2);
    QVERIFY2(
        boxes.requests().at(0).text.contains(QStringLiteral("Too many levels of symbolic links")),
        qPrintable(boxes.requests().at(0).text));
    QVERIFY2(boxes.requests().at(1).text.contains(file("dangling.tc")),
             qPrintable(boxes.requests().at(1).text));
    form->close();
    for (const char* link : {"loop-a.tc", "loop-b.tc", "dangling.tc"})
      QVERIFY2(QFileInfo(file(link)).isSymLink(), link);
  }
};

QTEST_MAIN(SaveWindowTest)
#include "save_window_test.moc"

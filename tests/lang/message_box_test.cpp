/*
 * Runs the message box and the task dialog both with a preset answer, which receives the request,
 * and as real modal boxes. A real box blocks its caller, so the click must be queued with a zero
 * timer before the dialog is opened; the timer fires inside the box's own event loop. Both paths
 * share the active language, which decides the captions.
 */
#include "active_language.hpp"
#include "message_box.hpp"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The message box and the task dialog: captions by language, results, and the test answer.
class MessageBoxTest : public QObject {
  Q_OBJECT

 private:
  // Clicks the button with the caption on the next modal box and records the box's buttons.
  void clickWhenShown(const QString& caption, QStringList* seen, QString* title = nullptr) {
    // The lambda copies the caption and pointers because this method returns before it runs, so
    // the strings behind seen and title must live until the box closes. A failed QVERIFY leaves
    // only the lambda.
    QTimer::singleShot(0, this, [=] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      if (title) *title = box->windowTitle();
      for (QAbstractButton* b : box->buttons()) {
        seen->append(b->text());
        // No break after the click: the loop must go on to record the remaining captions, which a
        // test compares as a full set.
        if (b->text() == caption) b->click();
      }
    });
  }

 private slots:
  // Qt Test calls this before each test function and each data row, so German set by one does not
  // reach the next.
  void init() { LangDispatcher::instance().setActiveLanguage(kLangEnglish); }

  void answerSeesTheCaptionsOfTheActiveLanguage() {
    ScopedMessageBoxAnswer answer(mrYes);
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
    QCOMPARE(ShowMessageBox("a", mtWarning, mbYes | mbAbort), int(mrYes));
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    QCOMPARE(ShowMessageBox("b", mtConfirmation, mbYes | mbNo | mbCancel, 7), int(mrYes));
    QCOMPARE(answer.requests().size(), 2);
    // The captions cover every button in a fixed order, not just the requested ones: index 3 is
    // Cancel, although this request asked for Yes and Abort.
    QCOMPARE(answer.requests()[0].captions.at(3), QString("Abbruch"));
    QCOMPARE(answer.requests()[0].kind, int(mtWarning));
    QCOMPARE(answer.requests()[0].buttons, MsgDlgButtons(mbYes | mbAbort));
    QCOMPARE(answer.requests()[1].captions.at(3), QString("Abort"));   // Cancel in English
    QCOMPARE(answer.requests()[1].captions.at(4), QString("Cancel"));  // Abort in English
    QCOMPARE(answer.requests()[1].text, QString("b"));
    QCOMPARE(answer.requests()[1].help_context, 7);
  }

  void realBoxShowsLanguageCaptionsAndAnswersTheClickedButton_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("german yes/abort") << kLangGerman << unsigned(mbYes | mbAbort) << "Abbruch"
                                      << int(mrAbort) << QStringList{"Ja", "Abbruch"};
    // The click goes by caption: in English "Abort" belongs to the Cancel button, so the result is
    // mrCancel.
    QTest::newRow("english yes/no/cancel")
        << kLangEnglish << unsigned(mbYes | mbNo | mbCancel) << "Abort" << int(mrCancel)
        << QStringList{"Yes", "No", "Abort"};
    QTest::newRow("english ok") << kLangEnglish << unsigned(mbOK) << "OK" << int(mrOk)
                                << QStringList{"OK"};
    QTest::newRow("german retry/ignore")
        << kLangGerman << unsigned(mbRetry | mbIgnore) << "Ignorieren" << int(mrIgnore)
        << QStringList{"Wiederholen", "Ignorieren"};
  }

  void realBoxShowsLanguageCaptionsAndAnswersTheClickedButton() {
    QFETCH(int, language);
    QFETCH(unsigned, buttons);
    QFETCH(QString, click);
    QFETCH(int, result);
    QFETCH(QStringList, captions);
    LangDispatcher::instance().setActiveLanguage(language);
    QStringList seen;
    QString title;
    clickWhenShown(click, &seen, &title);
    QCOMPARE(ShowMessageBox("text", mtInformation, buttons), result);
    // Both lists are sorted so that button order does not matter.
    seen.sort();
    captions.sort();
    QCOMPARE(seen, captions);
    QCOMPARE(title, QString("Tarnis Pro IDE"));
  }

  void taskDialogCustomButtonAnswersHundred() {
    QStringList seen;
    clickWhenShown("Later", &seen);
    QCOMPARE(ShowTaskDialog("IDE", "Update", "A new version", "Later", mbOK, tdiInformation),
             kTaskCustomResult);
    QVERIFY(seen.contains("OK"));
    seen.clear();
    clickWhenShown("OK", &seen);
    QCOMPARE(ShowTaskDialog("IDE", "Update", "", "", mbOK | mbCancel, tdiNone), int(mrOk));
    // An empty custom caption adds no button, so only OK and Cancel remain.
    QCOMPARE(seen.size(), 2);
  }

  // A task dialog with content and no instruction shows the content as wide as a message box
  // is (not wrapped into a narrow column below an empty instruction).
  void taskContentWithoutInstructionIsNotWrapped() {
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
    const QString content =
        QString::fromUtf8("Programm ist kompiliert für Tarnis KALDO, aber CPU ist Tarnis VIRNANET");
    // Stays 0 if no label carries the content, which then fails the lower bound below.
    int lines = 0;
    QTimer::singleShot(0, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() != content) continue;
        // The height needed at the current width is divided by the line height; integer division
        // drops the remainder, so 2.4 lines count as 2.
        lines = label->heightForWidth(label->width()) / label->fontMetrics().lineSpacing();
      }
      for (QAbstractButton* b : box->buttons())
        if (b->text() == QLatin1String("Projekt anpassen")) QTest::mouseClick(b, Qt::LeftButton);
    });
    QCOMPARE(ShowTaskDialog("IDE", "", content, "Projekt anpassen", mbOK, tdiError),
             kTaskCustomResult);
    QVERIFY2(lines >= 1 && lines <= 2, qPrintable(QString::number(lines)));
  }

  void taskAnswerReceivesTheRequest() {
    TaskDialogRequest got;
    SetTaskDialogAnswer([&](const TaskDialogRequest& r) {
      got = r;
      return kTaskCustomResult;
    });
    QCOMPARE(ShowTaskDialog("T", "I", "C", "Go", mbYes | mbNo, tdiWarning), kTaskCustomResult);
    // The callback refers to the local got, so it is removed before this test returns.
    SetTaskDialogAnswer({});
    QCOMPARE(got.title, QString("T"));
    QCOMPARE(got.custom_button, QString("Go"));
    QCOMPARE(got.common_buttons, MsgDlgButtons(mbYes | mbNo));
    QCOMPARE(got.icon, int(tdiWarning));
  }
};

int main(int argc, char** argv) {
  // Widgets need a QApplication to exist first.
  QApplication app(argc, argv);
  MessageBoxTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "message_box_test.moc"

/*
 * Edits the module's option block in a dialog. FormShow() runs a read job on the worker and hands
 * the block to fill(), which sets the check list and text fields; OK collects them through
 * fields(), has BlockOf() check and encode them, and writes the result in a second job. A MAC
 * unlocked with cxButton3 follows in a further write, started only after the first has succeeded
 * and the user has agreed. writing_ spans this whole chain, and mac_change is cleared by
 * FormShow(), which the owner must call for each opening.
 */
#include "trn_config_form.hpp"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "active_language.hpp"
#include "lang_table.hpp"
#include "link_language.hpp"
#include "link_worker.hpp"
#include "message_box.hpp"
#include "trs_widget_saver.hpp"

using namespace tarn::link;

TTrnConfigForm::TTrnConfigForm(LinkWorker& worker, QWidget* parent)
    : QDialog(parent), worker_(worker) {
  setObjectName(QStringLiteral("TrnConfigForm"));
  cxCheckListBox1 = new QListWidget(this);
  cxCheckListBox1->setObjectName(QStringLiteral("cxCheckListBox1"));
  QLineEdit** edits[] = {&cxTextEdit1, &cxTextEdit2, &cxTextEdit3, &cxTextEdit4,
                         &cxTextEdit5, &cxTextEdit6, &cxTextEdit7};
  const int lengths[] = {15, 15, 15, 5, 17, 15, 5};
  for (int i = 0; i < 7; ++i) {
    *edits[i] = new QLineEdit(this);
    (*edits[i])->setObjectName(QStringLiteral("cxTextEdit%1").arg(i + 1));
    (*edits[i])->setMaxLength(lengths[i]);
    // Wide enough for the longest text (the MAC's 17 characters).
    (*edits[i])->setMinimumWidth((*edits[i])->fontMetrics().horizontalAdvance(QLatin1Char('D')) *
                                 19);
  }
  // These fields are edited through eventFilter(). Their context menu is off because pasting from
  // it would bypass the key checks. The host name, cxTextEdit6, is left out and keeps the normal
  // line editing.
  for (QLineEdit* e :
       {cxTextEdit1, cxTextEdit2, cxTextEdit3, cxTextEdit4, cxTextEdit5, cxTextEdit7}) {
    e->installEventFilter(this);
    e->setContextMenuPolicy(Qt::NoContextMenu);
  }
  cxButton1 = new QPushButton(QStringLiteral("OK"), this);
  cxButton2 = new QPushButton(this);
  cxButton3 = new QPushButton(this);
  Timer1 = new QTimer(this);
  Timer1->setInterval(300);
  connect(Timer1, &QTimer::timeout, this, [this] {
    // The timer repeats by default, so it is stopped before the box opens; otherwise it could fire
    // again while the box waits for its answer.
    Timer1->stop();
    ShowMessageBox(text("IDS_19"), mtWarning, mbOK);
  });

  auto* group = new QGroupBox(this);
  group->setObjectName(QStringLiteral("NetworkGroup"));
  auto* form = new QFormLayout(group);
  for (QLineEdit* e :
       {cxTextEdit1, cxTextEdit2, cxTextEdit3, cxTextEdit4, cxTextEdit5, cxTextEdit6, cxTextEdit7})
    form->addRow(new QLabel(group), e);  // named by retranslate()
  auto* top = new QHBoxLayout;
  top->addWidget(cxCheckListBox1);
  top->addWidget(group);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cxButton3);
  buttons->addStretch();
  buttons->addWidget(cxButton1);
  buttons->addWidget(cxButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);

  connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
  connect(cxButton2, &QPushButton::clicked, this, [this] { reject(); });
  connect(cxButton3, &QPushButton::clicked, this, [this] {
    // The flag, not the field's content, makes OK write the MAC: once unlocked, even an unedited
    // address counts as a change.
    cxTextEdit5->setEnabled(true);
    mac_change = true;
  });
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          [this] { retranslate(); });
  retranslate();
}

QString TTrnConfigForm::text(const char* key) const {
  return QString::fromStdString(NetConfigText(key, ActiveLinkLanguage()));
}

void TTrnConfigForm::retranslate() {
  setWindowTitle(LangPick("Tarnis Konfiguration", "Tarnis Configuration"));
  cxButton2->setText(LangPick("Abbrechen", "Cancel"));
  cxButton3->setText(LangPick("MAC Adresse \u00e4ndern", "Edit MAC Address"));
  if (auto* group = findChild<QGroupBox*>(QStringLiteral("NetworkGroup"))) {
    group->setTitle(LangPick("Netzwerk", "Network"));
    auto* form = static_cast<QFormLayout*>(group->layout());
    const char* labels[][2] = {{"IP-Adresse", "IP-address"},
                               {"Netzmaske", "Netmask"},
                               {"Gateway", "Gateway"},
                               {"Bootloader Port", "Bootloader Port"},
                               {"MAC", "MAC"},
                               {"Host Name", "Host Name"},
                               {"TCP/IP Speicher (kb)", "TCP/IP Memory (kb)"}};
    // Rows are matched to labels by position, so this table must keep the order in which the
    // constructor adds the fields.
    for (int i = 0; i < form->rowCount() && i < 7; ++i)
      if (auto* item = form->itemAt(i, QFormLayout::LabelRole))
        if (auto* label = qobject_cast<QLabel*>(item->widget()))
          label->setText(LangPick(labels[i][0], labels[i][1]));
  }
  // The list is empty until fill() has run, so the call from the constructor changes nothing here.
  // Row i belongs to entry i of OptionSwitches().
  for (int i = 0; i < cxCheckListBox1->count(); ++i) {
    const OptionSwitch& s = OptionSwitches()[static_cast<size_t>(i)];
    cxCheckListBox1->item(i)->setText(LangPick(s.german, s.english));
  }
}

void TTrnConfigForm::FormShow() {
  cxTextEdit5->setEnabled(false);
  mac_change = false;
  worker_.Run(
      [](Link& link) {
        OptionBlock block{};
        TLinkResult r = link.ReadOptions(0, kOptionBlockSize, block.data());
        if (r != lrOk) link.ShowLinkError(r);
        return std::make_pair(r, block);
      },
      [this](std::pair<TLinkResult, OptionBlock> read) {
        if (read.first != lrOk) {
          // The rejection is put off to the next turn of the event loop, so the dialog does not
          // close from inside the worker's callback.
          QTimer::singleShot(0, this, [this] { reject(); });
          return;
        }
        fill(read.second);
      });
}

void TTrnConfigForm::fill(const OptionBlock& block) {
  const NetFields f = FieldsOf(block);
  // Without the clear, a second opening would append the switches again, and fields() would return
  // twice as many.
  cxCheckListBox1->clear();
  const auto& switches = OptionSwitches();
  for (size_t i = 0; i < switches.size(); ++i) {
    auto* item = new QListWidgetItem(LangPick(switches[i].german, switches[i].english));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(f.switches[i] ? Qt::Checked : Qt::Unchecked);
    cxCheckListBox1->addItem(item);
  }
  cxTextEdit1->setText(QString::fromStdString(f.ip));
  cxTextEdit2->setText(QString::fromStdString(f.netmask));
  cxTextEdit3->setText(QString::fromStdString(f.gateway));
  cxTextEdit4->setText(QString::fromStdString(f.port));
  cxTextEdit5->setText(QString::fromStdString(f.mac));
  cxTextEdit6->setText(QString::fromLatin1(f.host.c_str()));
  cxTextEdit7->setText(QString::fromStdString(f.memory));
  // The block begins with the MAC. If it is still the factory one, the warning follows 300 ms
  // later, after the fields have been filled.
  if (std::equal(kFactoryMac.begin(), kFactoryMac.end(), block.begin())) Timer1->start();
}

NetFields TTrnConfigForm::fields() const {
  NetFields f;
  f.ip = cxTextEdit1->text().toStdString();
  f.netmask = cxTextEdit2->text().toStdString();
  f.gateway = cxTextEdit3->text().toStdString();
  f.port = cxTextEdit4->text().toStdString();
  f.mac = cxTextEdit5->text().toStdString();
  f.host = cxTextEdit6->text().toLatin1().toStdString();
  f.memory = cxTextEdit7->text().toStdString();
  // The values are pushed in row order, the same order in which fill() read them.
  for (int i = 0; i < cxCheckListBox1->count(); ++i)
    f.switches.push_back(cxCheckListBox1->item(i)->checkState() == Qt::Checked);
  return f;
}

// The module restarts its interface after a write: a pause over Ethernet, else the wait for its
// serial port to come back. The write itself succeeded: a port that is slow to come back is
// left to the device watch, never reported as a failure.
void TTrnConfigForm::restart(Link& link) {
  // This runs inside the write job, so the next job cannot start until the wait is over.
  if (link.eth_device())
    link.Sleep(1000);
  else
    link.TransitOrska(2000, false);
}

void TTrnConfigForm::cxButton1Click() {
  if (writing_) return;
  const NetWrite w = BlockOf(fields());
  for (const std::string& e : w.errors) {
    // An entry is either a text key alone or a literal prefix and a key around a bar.
    // "Gateway|IDS_7" would give bar = 7 and show "Gateway" followed by the text of IDS_7.
    const size_t bar = e.find('|');
    const QString shown = bar == std::string::npos ? text(e.c_str())
                                                   : QString::fromStdString(e.substr(0, bar)) +
                                                         text(e.substr(bar + 1).c_str());
    ShowMessageBox(shown, mtError, mbOK);
  }
  // Every error has been shown by now, and nothing has been written.
  if (!w.ok()) return;
  std::optional<MacAddress> mac;
  // The MAC is parsed before the first write, so a malformed one stops the whole operation with
  // the module unchanged.
  if (mac_change) {
    mac = ParseMac(cxTextEdit5->text().toStdString());
    if (!mac) {
      ShowMessageBox(QStringLiteral("MAC") + text("IDS_7"), mtError, mbOK);
      return;
    }
  }
  writing_ = true;
  const OptionBlock block = w.block;
  worker_.Run(
      [this, block](Link& link) {
        // Writes bytes 6 to 55 of the block. The first six, the MAC, are left out and can change
        // only through the separate write below.
        TLinkResult r = link.WriteOptions(6, 50, block.data() + 6);
        if (r == lrOk) restart(link);
        return r;
      },
      [this, mac](TLinkResult r) {
        if (r != lrOk) {
          writing_ = false;
          // An error reply gets the dialog's own message. Other failures are shown by the link,
          // which is reachable only from within a job. Either way the dialog stays open for
          // another try.
          if (r == lrErrorReply)
            ShowMessageBox(text("IDS_8"), mtError, mbOK);
          else
            worker_.Post([r](Link& link) { link.ShowLinkError(r); });
          return;
        }
        // With no new MAC, or any answer but Yes, the dialog closes as accepted: the options are
        // already written and stay so.
        if (!mac || ShowMessageBox(text("IDS_15"), mtWarning, mbYes | mbNo) != mrYes) {
          writing_ = false;
          accept();
          return;
        }
        // writing_ stays set between the two writes, so another click on OK cannot start a second
        // chain.
        worker_.Run(
            [this, m = *mac](Link& link) {
              TLinkResult mr = link.WriteOptions(-42, 6, m.data());
              if (mr == lrOk) restart(link);
              return mr;
            },
            [this](TLinkResult mr) {
              writing_ = false;
              // A failure here leaves the options written and only the MAC write failed; pressing
              // OK again repeats both steps.
              if (mr != lrOk) {
                if (mr == lrErrorReply)
                  ShowMessageBox(text("IDS_8"), mtError, mbOK);
                else
                  worker_.Post([mr](Link& link) { link.ShowLinkError(mr); });
                return;
              }
              // The callback is optional and is called only when the link is using the Ethernet
              // module.
              if (worker_.snapshot().eth_selected && mac_changed) mac_changed();
              accept();
            });
      });
}

// Returning true swallows the key, false lets the field handle it as usual.
bool TTrnConfigForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* edit = qobject_cast<QLineEdit*>(watched);
  auto* key = static_cast<QKeyEvent*>(event);
  if (!edit) return false;
  // Caret movement, focus changes, Enter and Escape keep their normal effect.
  if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Home ||
      key->key() == Qt::Key_End || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
      key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape)
    return false;
  const QString typed = key->text();
  const char c = typed.size() == 1 && typed[0].unicode() < 0x80 ? typed[0].toLatin1() : '\0';
  if (edit == cxTextEdit4 || edit == cxTextEdit7) {  // digits and Backspace only
    return !(key->key() == Qt::Key_Backspace || AcceptsNumberKey(c));
  }
  const GroupField kind = edit == cxTextEdit5 ? GroupField::Mac : GroupField::Ip;
  FieldState s{edit->text().toStdString(), edit->cursorPosition()};
  if (key->key() == Qt::Key_Backspace)
    s = Backspace(s);
  else if (c != '\0')
    s = TypeInto(kind, s, c);
  edit->setText(QString::fromStdString(s.text));
  // setText() moves the caret to the end, so the computed position must be set after it.
  edit->setCursorPosition(s.caret);
  return true;  // Delete and everything else do nothing
}

void TTrnConfigForm::showEvent(QShowEvent* event) {
  TrsCentreOnParent(this);  // the same place at every opening
  QDialog::showEvent(event);
}

/*
 * Runs one Ethernet search for as long as the dialog is open. Showing it empties the list and
 * posts a broadcast to the link worker; each reply signal then adds a device and its line. OK or a
 * double click passes the whole found list and the chosen entry to the link, and closing in any
 * way posts the release of the UDP socket. The widgets and devices_ stay with the dialog, while
 * the jobs carry copies.
 */
#include "ether_dev_form.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "active_language.hpp"
#include "lang_table.hpp"
#include "link_worker.hpp"
#include "trs_widget_saver.hpp"

using namespace tarn::link;

TEtherDevForm::TEtherDevForm(LinkWorker& worker, std::function<QString()> current_interface,
                             QWidget* parent)
    : QDialog(parent), worker_(worker), current_interface_(std::move(current_interface)) {
  setObjectName(QStringLiteral("EtherDevForm"));
  cxMCListBox1 = new QTreeWidget(this);
  cxMCListBox1->setObjectName(QStringLiteral("cxMCListBox1"));
  cxMCListBox1->setColumnCount(4);
  cxMCListBox1->setHeaderLabels({"IF", "Name", "IP", "MAC"});
  cxMCListBox1->setRootIsDecorated(false);
  cxMCListBox1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  OkBtn = new QPushButton(this);
  SearchBtn = new QPushButton(this);
  CancelBtn = new QPushButton(this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SearchBtn);
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cxMCListBox1);
  layout->addLayout(buttons);
  resize(520, 300);

  connect(SearchBtn, &QPushButton::clicked, this, [this] { StartSearch(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  // OK (and Enter, OK being the default button) takes the selected line's module; with no line
  // selected the interface combo keeps its choice.
  OkBtn->setDefault(true);
  connect(OkBtn, &QPushButton::clicked, this, [this] {
    QTreeWidgetItem* selected = cxMCListBox1->currentItem();
    // currentItem() can be a line that is not selected, so the selection is tested too. Column 0
    // holds the entry name, such as "ETH2".
    take(selected && selected->isSelected() ? selected->text(0) : QString());
    accept();
  });
  connect(cxMCListBox1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    take(item->text(0));
    accept();
  });
  // Connected once for the dialog's life, so replies can also arrive while it is hidden; AddDevice
  // drops those.
  connect(&worker_, &LinkWorker::searchReply, this, [this](const TEthDevice& d) { AddDevice(d); });
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          [this] { retranslate(); });
  // The buttons have no text until this first call; later calls follow a language change.
  retranslate();
}

void TEtherDevForm::retranslate() {
  setWindowTitle(LangPick("Ethernet durchsuchen", "Search Ethernet"));
  OkBtn->setText(QStringLiteral("OK"));
  SearchBtn->setText(LangPick("Suche", "Search"));
  CancelBtn->setText(LangPick("Abbrechen", "Cancel"));
}

QString TEtherDevForm::LineOf(int number, const TEthDevice& d) {
  // The length is bounded by the 16-byte array, so the text ends at the first NUL or at the
  // array's end.
  const QString name =
      QString::fromLatin1(d.name.data(), static_cast<int>(qstrnlen(d.name.data(), 16)));
  return QString::asprintf("ETH%d;", number) + name +
         QString::asprintf(";%d.%d.%d.%d;%02x:%02x:%02x:%02x:%02x:%02x", d.ip[0], d.ip[1], d.ip[2],
                           d.ip[3], d.mac[0], d.mac[1], d.mac[2], d.mac[3], d.mac[4], d.mac[5]);
}

void TEtherDevForm::ClearList() {
  cxMCListBox1->clear();
  devices_.clear();
  // Numbering restarts with the empty list, which keeps "ETHn" in step with devices_[n - 1]: the
  // third reply is shown as "ETH3" and stored at index 2.
  next_number = 1;
  // OK stays off until a reply arrives, so an empty search cannot be confirmed with it.
  OkBtn->setEnabled(false);
}

void TEtherDevForm::StartSearch() {
  ClearList();
  worker_.Post([](Link& link) { link.BroadcastSearch(); });
}

void TEtherDevForm::AddDevice(const TEthDevice& device) {
  if (!isVisible()) return;  // replies belong to an open search
  devices_.push_back(device);
  // The semicolons of LineOf separate the four columns: IF, Name, IP and MAC.
  auto* item = new QTreeWidgetItem(LineOf(next_number++, device).split(QLatin1Char(';')));
  cxMCListBox1->addTopLevelItem(item);
  OkBtn->setEnabled(true);
}

void TEtherDevForm::take(const QString& select_text) {
  const std::vector<TEthDevice> found = devices_;
  // The interface callback is asked here, before posting, so the job holds a plain string and does
  // not call back into the window from the worker's thread. Without a callback the text stays
  // empty.
  const std::string chosen =
      (select_text.isEmpty() && current_interface_ ? current_interface_() : select_text)
          .toStdString();
  worker_.Post([found, chosen](Link& link) {
    // The found units must enter the interface list first, because the selection that follows
    // looks up its entry by text.
    link.TakeEthDevices(found);
    link.SelectComboInterface(chosen);
  });
}

void TEtherDevForm::showEvent(QShowEvent* event) {
  TrsCentreOnParent(this);  // the same place at every opening
  QDialog::showEvent(event);
  OkBtn->setEnabled(false);
  StartSearch();
}

// accept() and reject() both end here. take() has posted its job before accept() is called, so the
// choice is queued ahead of this release.
void TEtherDevForm::done(int result) {
  // The search ends with the dialog: no more replies are collected.
  worker_.Post([](Link& link) {
    link.ReleaseUdpServer(1);
    link.DeactivateSocket();
  });
  QDialog::done(result);
}

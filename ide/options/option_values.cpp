/*
 * Lists the option values to be kept in storage, each as a control name and a property; apart from
 * LMDStrList1 the names match widgets of the options dialog. CPU, compile options and style are
 * not among them.
 */
#include "option_values.hpp"

namespace tarn::options {

// Data bits, stop bits and flow control are listed by position, so their combo box order must stay
// fixed. Baud rate and port are listed by text and don't depend on the order.
QStringList OptionSaverEntries() {
  return {
      QStringLiteral("LMDEdit1.Text"),
      QStringLiteral("LMDEdit2.Text"),
      QStringLiteral("LMDEdit3.Text"),
      QStringLiteral("LMDCheckBox1.Checked"),
      QStringLiteral("LMDSpinEdit1.Value"),
      QStringLiteral("checkupdate.Checked"),
      QStringLiteral("LMDCheckBox2.Checked"),
      QStringLiteral("LMDCheckBox3.Checked"),
      QStringLiteral("LMDCheckBox4.Checked"),
      QStringLiteral("LMDCheckBox5.Checked"),
      QStringLiteral("LMDCheckBox6.Checked"),
      QStringLiteral("DoSpellChk.Checked"),
      QStringLiteral("TermBaud.Text,\"38400\",\"\","),
      QStringLiteral("TermDataBits.ItemIndex,\"0\",\"\","),
      QStringLiteral("TermFlowCtrl.ItemIndex,\"0\",\"\","),
      // The terminal port by its name: a position in the port list names another port once
      // the ports present change.
      QStringLiteral("TermPort.Text,\"Off\",\"\","),
      QStringLiteral("TermStopBits.ItemIndex,\"0\",\"\","),
      QStringLiteral("LMDStrList1.Items"),
      QStringLiteral("LMDCheckBox10.Checked"),
      QStringLiteral("LMDCheckBox11.Checked"),
      QStringLiteral("TrekbotAutoCheckBox.Checked"),
      QStringLiteral("RadioChgFiles.ItemIndex"),
      QStringLiteral("LMDCheckBox8.Checked"),
      QStringLiteral("LMDCheckBox7.Checked"),
      QStringLiteral("LMDCheckBox12.Checked"),
  };
}

}  // namespace tarn::options

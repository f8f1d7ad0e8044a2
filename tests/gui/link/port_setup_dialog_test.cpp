#include <gtest/gtest.h>

#include <QPushButton>

#include "link/port_setup_dialog.h"

namespace zelt::test {
namespace {

TEST(PortSetupDialog, ShowsTheSettingsItWasGiven) {
  SerialSettings s;
  s.portName = QStringLiteral("/dev/pts/4");
  s.baudRate = 115200;
  s.parity = QSerialPort::OddParity;
  s.stopBits = QSerialPort::TwoStop;
  s.dataBits = QSerialPort::Data7;
  PortSetupDialog dialog(s);
  EXPECT_EQ(dialog.PortName->currentText(), QStringLiteral("/dev/pts/4"));
  EXPECT_EQ(dialog.BaudRate->currentText(), QStringLiteral("115200"));
  const SerialSettings back = dialog.settings();
  EXPECT_EQ(back.portName, s.portName);
  EXPECT_EQ(back.baudRate, 115200);
  EXPECT_EQ(back.parity, QSerialPort::OddParity);
  EXPECT_EQ(back.stopBits, QSerialPort::TwoStop);
  EXPECT_EQ(back.dataBits, QSerialPort::Data7);
}

TEST(PortSetupDialog, TypedPortAndEditedLineSettingsAreReturned) {
  PortSetupDialog dialog(SerialSettings{});
  dialog.PortName->setEditText(QStringLiteral("/dev/ttyACM0"));
  dialog.BaudRate->setEditText(QStringLiteral("57600"));
  dialog.Parity->setCurrentIndex(dialog.Parity->findData(static_cast<int>(QSerialPort::EvenParity)));
  dialog.DataBits->setCurrentIndex(dialog.DataBits->findData(static_cast<int>(QSerialPort::Data5)));
  const SerialSettings s = dialog.settings();
  EXPECT_EQ(s.portName, QStringLiteral("/dev/ttyACM0"));
  EXPECT_EQ(s.baudRate, 57600);
  EXPECT_EQ(s.parity, QSerialPort::EvenParity);
  EXPECT_EQ(s.dataBits, QSerialPort::Data5);
  EXPECT_EQ(s.stopBits, QSerialPort::OneStop);
}

TEST(PortSetupDialog, EmptyPortOrSpeedCannotBeAccepted) {
  PortSetupDialog dialog(SerialSettings{});
  QPushButton* ok = dialog.Buttons->button(QDialogButtonBox::Ok);
  EXPECT_TRUE(ok->isEnabled());
  dialog.PortName->setEditText(QStringLiteral("  "));
  EXPECT_FALSE(ok->isEnabled());
  dialog.PortName->setEditText(QStringLiteral("COM4"));
  dialog.BaudRate->setEditText(QString());
  EXPECT_FALSE(ok->isEnabled());
  // Whatever is typed, the settings never take an empty name or a zero speed.
  EXPECT_EQ(dialog.settings().baudRate, 9600);
}

}  // namespace
}  // namespace zelt::test

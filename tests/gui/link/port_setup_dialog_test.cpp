/*
 * Checks the serial port setup dialog: it shows the settings it is built with and returns edited
 * ones through settings(), its OK button follows whether a port name and a speed are filled in,
 * and its combo box picks a port from a stored name and an offered list. It also checks how
 * portChoices lists ports that have a link in a by-id folder. Where a test passes its own list of
 * offered ports, it is the third constructor argument, after the settings and a null parent.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "link/port_setup_dialog.h"

namespace zelt::test {
namespace {

// Every line setting differs from what SerialSettings{} gives (the next test gets OneStop from
// it), so settings() must read each one back from its widget.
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
  // Edit text is what the user types for a port or speed not in the lists; settings() takes the
  // typed text, so "57600" becomes baudRate 57600.
  dialog.PortName->setEditText(QStringLiteral("/dev/ttyACM0"));
  dialog.BaudRate->setEditText(QStringLiteral("57600"));
  // findData finds entries by the enum value stored with them, so the test holds whatever the
  // order or wording of the entries.
  dialog.Parity->setCurrentIndex(dialog.Parity->findData(static_cast<int>(QSerialPort::EvenParity)));
  dialog.DataBits->setCurrentIndex(dialog.DataBits->findData(static_cast<int>(QSerialPort::Data5)));
  const SerialSettings s = dialog.settings();
  EXPECT_EQ(s.portName, QStringLiteral("/dev/ttyACM0"));
  EXPECT_EQ(s.baudRate, 57600);
  EXPECT_EQ(s.parity, QSerialPort::EvenParity);
  EXPECT_EQ(s.dataBits, QSerialPort::Data5);
  // Stop bits are not touched, so the default from SerialSettings{} comes back.
  EXPECT_EQ(s.stopBits, QSerialPort::OneStop);
}

TEST(PortSetupDialog, EmptyPortOrSpeedCannotBeAccepted) {
  // With one offered port the dialog starts with a name shown and OK enabled.
  const QList<PortChoice> ports{{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART")}};
  PortSetupDialog dialog(SerialSettings{}, nullptr, &ports);
  QPushButton* ok = dialog.Buttons->button(QDialogButtonBox::Ok);
  EXPECT_TRUE(ok->isEnabled());
  // Whitespace alone counts as an empty name: two spaces disable OK.
  dialog.PortName->setEditText(QStringLiteral("  "));
  EXPECT_FALSE(ok->isEnabled());
  dialog.PortName->setEditText(QStringLiteral("COM4"));
  // An empty speed disables OK even with a port name present.
  dialog.BaudRate->setEditText(QString());
  EXPECT_FALSE(ok->isEnabled());
  // Whatever is typed, the settings never take an empty name or a zero speed.
  EXPECT_EQ(dialog.settings().baudRate, 9600);
}

// A link in the by-id folder gives its device the lasting name; such ports come first.
TEST(PortSetupDialog, PortsAreOfferedUnderTheirLastingNames) {
  // The devices and the by-id folder are built as ordinary files under a temporary folder, so
  // portChoices runs without real hardware.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDir root(dir.path());
  ASSERT_TRUE(root.mkpath(QStringLiteral("dev/serial/by-id")));
  for (const char* device : {"dev/ttyS0", "dev/ttyUSB0", "dev/ttyACM0"}) {
    QFile f(root.filePath(QString::fromLatin1(device)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString lasting =
      root.filePath(QStringLiteral("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
  // The link target is relative to its own folder: ../../ttyUSB0 seen from dev/serial/by-id
  // reaches dev/ttyUSB0.
  ASSERT_TRUE(QFile::link(QStringLiteral("../../ttyUSB0"), lasting));
  const QList<PortChoice> system{
      {root.filePath(QStringLiteral("dev/ttyS0")), QStringLiteral("ttyS0")},
      {root.filePath(QStringLiteral("dev/ttyUSB0")), QStringLiteral("FT232R USB UART")},
      {root.filePath(QStringLiteral("dev/ttyACM0")), QStringLiteral("GPS")}};
  const QList<PortChoice> offered = portChoices(system, root.filePath(QStringLiteral("dev/serial/by-id")));
  // The linked device moves to the front under its by-id path, its description followed by the
  // device path in brackets; the other two ports keep their order and names.
  const QList<PortChoice> expected{
      {lasting, QStringLiteral("FT232R USB UART (") + root.filePath(QStringLiteral("dev/ttyUSB0")) +
                    QStringLiteral(")")},
      system[0],
      system[2]};
  EXPECT_EQ(offered, expected);
  // No such folder: the system's names as they are.
  EXPECT_EQ(portChoices(system, root.filePath(QStringLiteral("none"))), system);
}

// The first case shows the first offered port, the second a stored name that is offered, the third
// a stored name that is not offered, and the last shows nothing.
TEST(PortSetupDialog, ChoosesTheStoredPortOrTheFirstOffered) {
  const QString longName =
      QStringLiteral("/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0");
  const QList<PortChoice> ports{{longName, QStringLiteral("PL2303")},
                                {QStringLiteral("/dev/ttyS0"), QStringLiteral("ttyS0")}};
  const QList<PortChoice> none;
  struct Case {
    QString stored;
    const QList<PortChoice>* offered;
    QString shown;
  };
  const Case cases[] = {
      {QStringLiteral("COM3"), &ports, longName},                            // first start outside Windows
      {QStringLiteral("/dev/ttyS0"), &ports, QStringLiteral("/dev/ttyS0")},  // stored and present
      {QStringLiteral("/dev/ttyUSB3"), &ports, QStringLiteral("/dev/ttyUSB3")},  // stored, unplugged now
      {QStringLiteral("COM3"), &none, QString()},                                // nothing to offer
  };
  for (const Case& c : cases) {
    SerialSettings s;
    s.portName = c.stored;
    PortSetupDialog dialog(s, nullptr, c.offered);
    EXPECT_EQ(dialog.PortName->currentText(), c.shown) << c.stored.toStdString();
    // OK is enabled exactly when a name is shown, so the case with nothing offered starts with OK
    // disabled.
    EXPECT_EQ(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled(), !c.shown.isEmpty());
  }
  // The dialog is wide enough for the whole of a long device name.
  SerialSettings s;
  PortSetupDialog dialog(s, nullptr, &ports);
  dialog.adjustSize();
  // adjustSize lets the layout size the dialog; afterwards the combo box must be at least as wide
  // as the long name as drawn in its font.
  EXPECT_GE(dialog.PortName->width(), dialog.PortName->fontMetrics().horizontalAdvance(longName));
}

}  // namespace
}  // namespace zelt::test

#include "port_setup_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHash>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

#include "settings_captions.h"

namespace zelt {
namespace {

QString tr8(const char* text) {
  return QString::fromUtf8(text);
}

// Selects the item whose data equals `value`, adding it when the list lacks it.
void selectData(QComboBox* box, const QVariant& value, const QString& textIfMissing) {
  // findData compares stored QVariants. A value that no item carries is added as a new last item
  // and then selected, so a stored setting outside the list still shows and comes back unchanged
  // from settings(). For example, a data-bits value other than 5 to 8 gets a fifth item labelled
  // with its number.
  int index = box->findData(value);
  if (index < 0) {
    box->addItem(textIfMissing, value);
    index = box->count() - 1;
  }
  box->setCurrentIndex(index);
}

// canonicalFilePath resolves symbolic links and gives an empty string for a path that does not
// exist. Falling back to the path as given keeps names such as "COM3", or an unplugged device,
// comparable as plain text.
QString canonical(const QString& path) {
  const QString resolved = QFileInfo(path).canonicalFilePath();
  return resolved.isEmpty() ? path : resolved;
}

}  // namespace

QList<PortChoice> portChoices(const QList<PortChoice>& systemPorts, const QString& byIdFolder) {
  // Keys are resolved device paths and values are the absolute paths of the links to them, e.g.
  // /dev/ttyUSB0 -> /dev/serial/by-id/usb-…-port0.
  QHash<QString, QString> byTarget;  // device -> its lasting name
  if (!byIdFolder.isEmpty()) {
    const QDir folder(byIdFolder);
    // QDir::System is included so that links to device files are listed, not only regular files.
    // The entries are sorted by name, so when two links resolve to the same device, the first by
    // name is the one kept on the next line.
    for (const QFileInfo& link : folder.entryInfoList(QDir::Files | QDir::System, QDir::Name)) {
      // A broken link resolves to an empty string and is skipped.
      const QString target = link.canonicalFilePath();
      if (!target.isEmpty() && !byTarget.contains(target)) byTarget.insert(target, link.absoluteFilePath());
    }
  }
  QList<PortChoice> lasting;
  QList<PortChoice> others;
  for (const PortChoice& port : systemPorts) {
    // The system location is resolved too, so it matches a key even when it is itself a link.
    const auto found = byTarget.constFind(canonical(port.name));
    if (found != byTarget.cend()) {
      // The by-id path becomes the name, and the description keeps the location, e.g. "USB Serial
      // (/dev/ttyUSB0)".
      lasting << PortChoice{*found,
                            port.description + QStringLiteral(" (") + port.name + QStringLiteral(")")};
    } else {
      others << port;
    }
  }
  // Ports with a lasting name come first; each group keeps the order of systemPorts.
  return lasting + others;
}

bool portExists(const QString& name) {
#ifdef Q_OS_WIN
  Q_UNUSED(name);
  return true;
#else
  // A path may be an adapter unplugged for now or a pseudo-terminal: taken as it stands. A
  // bare name is a device under /dev ("ttyUSB0"), or a Windows name ("COM3") that is none.
  if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) return true;
  // "ttyUSB0" is found as /dev/ttyUSB0, while "COM3" looks for /dev/COM3 and so gives false.
  return QFileInfo::exists(QStringLiteral("/dev/") + name);
#endif
}

QList<PortChoice> systemPortChoices() {
  QList<PortChoice> ports;
  // A port with an empty description is described by its bare port name.
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    ports << PortChoice{info.systemLocation(),
                        info.description().isEmpty() ? info.portName() : info.description()};
  }
#ifdef Q_OS_WIN
  return ports;
#else
  return portChoices(ports, QStringLiteral("/dev/serial/by-id"));
#endif
}

PortSetupDialog::PortSetupDialog(const SerialSettings& settings, QWidget* parent,
                                 const QList<PortChoice>* ports)
    : QDialog(parent), m_settings(settings) {
  setWindowTitle(tr8(captions::kPortDialogTitle));

  // The box is editable so a path can be typed by hand. NoInsert keeps typed text out of the list,
  // so the list holds only the offered ports.
  PortName = new QComboBox(this);
  PortName->setObjectName(QStringLiteral("PortName"));
  PortName->setEditable(true);
  PortName->setInsertPolicy(QComboBox::NoInsert);
  // Device names such as /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 fit.
  PortName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  PortName->setMinimumContentsLength(28);
  // When `ports` is null, the system is queried here.
  const QList<PortChoice> offered = ports != nullptr ? *ports : systemPortChoices();
  for (const PortChoice& port : offered) {
    PortName->addItem(port.name, port.description);
    // The description is stored both as the item's data and as its tooltip.
    PortName->setItemData(PortName->count() - 1, port.description, Qt::ToolTipRole);
  }
  // Exact text wins first. Otherwise resolved paths are compared, so a stored /dev/ttyUSB0 selects
  // its by-id entry.
  int index = PortName->findText(settings.portName);
  for (int i = 0; index < 0 && i < PortName->count(); ++i) {
    if (canonical(PortName->itemText(i)) == canonical(settings.portName)) index = i;
  }
#ifdef Q_OS_WIN
  const bool keepTyped = true;
#else
  const bool keepTyped = settings.portName.startsWith(QLatin1Char('/'));
#endif
  // Cases on Linux: a stored "/dev/ttyACM0" that is not offered stays as typed; a stored "COM3"
  // gives way to the first port; with no ports at all the text is left empty and OK turns off.
  if (index >= 0) {
    PortName->setCurrentIndex(index);
  } else if (keepTyped) {
    // The index is cleared before the text is set, so no item's text replaces it.
    PortName->setCurrentIndex(-1);
    PortName->setEditText(settings.portName);
  } else if (PortName->count() > 0) {
    PortName->setCurrentIndex(0);
  } else {
    PortName->setCurrentIndex(-1);
    PortName->setEditText(QString());
  }
#ifndef Q_OS_WIN
  PortName->lineEdit()->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));
#endif

  BaudRate = new QComboBox(this);
  BaudRate->setObjectName(QStringLiteral("BaudRate"));
  BaudRate->setEditable(true);
  BaudRate->setInsertPolicy(QComboBox::NoInsert);
  // A value outside 1..4000000 cannot be typed in. An empty field is still allowed, and baudRate()
  // reads it as 0.
  BaudRate->setValidator(new QIntValidator(1, 4000000, BaudRate));
  for (const qint32 rate : QSerialPortInfo::standardBaudRates()) {
    BaudRate->addItem(QString::number(rate));
  }
  // A rate missing from the standard list gives index -1. The next line still shows the stored
  // number, e.g. 250000.
  BaudRate->setCurrentIndex(BaudRate->findText(QString::number(settings.baudRate)));
  BaudRate->setEditText(QString::number(settings.baudRate));

  DataBits = new QComboBox(this);
  DataBits->setObjectName(QStringLiteral("DataBits"));
  for (const auto bits : {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7, QSerialPort::Data8}) {
    // Each item's data is the enum's integer value, which selectData matches and settings() casts
    // back.
    DataBits->addItem(QString::number(static_cast<int>(bits)), static_cast<int>(bits));
  }
  selectData(DataBits, static_cast<int>(settings.dataBits),
             QString::number(static_cast<int>(settings.dataBits)));

  Parity = new QComboBox(this);
  Parity->setObjectName(QStringLiteral("Parity"));
  Parity->addItem(tr8(captions::kParityNone), static_cast<int>(QSerialPort::NoParity));
  Parity->addItem(tr8(captions::kParityEven), static_cast<int>(QSerialPort::EvenParity));
  Parity->addItem(tr8(captions::kParityOdd), static_cast<int>(QSerialPort::OddParity));
  Parity->addItem(tr8(captions::kParitySpace), static_cast<int>(QSerialPort::SpaceParity));
  Parity->addItem(tr8(captions::kParityMark), static_cast<int>(QSerialPort::MarkParity));
  selectData(Parity, static_cast<int>(settings.parity), tr8(captions::kParityNone));

  StopBits = new QComboBox(this);
  StopBits->setObjectName(QStringLiteral("StopBits"));
  StopBits->addItem(QStringLiteral("1"), static_cast<int>(QSerialPort::OneStop));
  StopBits->addItem(QStringLiteral("1.5"), static_cast<int>(QSerialPort::OneAndHalfStop));
  StopBits->addItem(QStringLiteral("2"), static_cast<int>(QSerialPort::TwoStop));
  selectData(StopBits, static_cast<int>(settings.stopBits), QStringLiteral("1"));

  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->button(QDialogButtonBox::Ok)->setText(tr8(captions::kOk));
  Buttons->button(QDialogButtonBox::Cancel)->setText(tr8(captions::kCancel));
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* form = new QFormLayout;
  form->addRow(tr8(captions::kPortName), PortName);
  form->addRow(tr8(captions::kBaudRate), BaudRate);
  form->addRow(tr8(captions::kDataBits), DataBits);
  form->addRow(tr8(captions::kParity), Parity);
  form->addRow(tr8(captions::kStopBits), StopBits);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  // The label stays hidden until setReason gives it a non-empty text.
  Reason = new QLabel(this);
  Reason->setObjectName(QStringLiteral("Reason"));
  Reason->setWordWrap(true);
  Reason->setStyleSheet(QStringLiteral("color: #b00000;"));
  Reason->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Reason);
  layout->addLayout(form);
  layout->addWidget(Buttons);

  // Neither an empty port name nor a speed that is not a number can be accepted.
  connect(PortName, &QComboBox::editTextChanged, this, &PortSetupDialog::updateAcceptable);
  connect(BaudRate, &QComboBox::editTextChanged, this, &PortSetupDialog::updateAcceptable);
  // Run once here because the text set above was set before these connections existed.
  updateAcceptable();
}

// An empty text hides the label, so the dialog can be reused without a reason.
void PortSetupDialog::setReason(const QString& text) {
  Reason->setText(text);
  Reason->setVisible(!text.isEmpty());
}

// The text is trimmed before parsing, so " 115200 " gives 115200. Text that is not a number, zero
// or a negative gives 0, which means "not acceptable".
qint32 PortSetupDialog::baudRate() const {
  bool ok = false;
  const int rate = BaudRate->currentText().trimmed().toInt(&ok);
  return ok && rate > 0 ? rate : 0;
}

void PortSetupDialog::updateAcceptable() {
  // OK is disabled while the port name is blank or the speed is not a positive number.
  const bool acceptable = !PortName->currentText().trimmed().isEmpty() && baudRate() > 0;
  Buttons->button(QDialogButtonBox::Ok)->setEnabled(acceptable);
}

// Starts from the stored settings, so a blank name or a zero speed keeps the stored value. The
// three fixed combo boxes are read back from their items' integer data.
SerialSettings PortSetupDialog::settings() const {
  SerialSettings s = m_settings;
  const QString name = PortName->currentText().trimmed();
  if (!name.isEmpty()) {
    s.portName = name;
  }
  if (const qint32 rate = baudRate(); rate > 0) {
    s.baudRate = rate;
  }
  s.dataBits = static_cast<QSerialPort::DataBits>(DataBits->currentData().toInt());
  s.parity = static_cast<QSerialPort::Parity>(Parity->currentData().toInt());
  s.stopBits = static_cast<QSerialPort::StopBits>(StopBits->currentData().toInt());
  return s;
}

}  // namespace zelt

// The settings window's stored properties and its pictures.
#include <QDir>
#include <QLayout>
#include <QSettings>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "SettingForm_f.h"
#include "link/settings_options.h"
#include "shell/app_context.h"
#include "shell/settings_file.h"

namespace zelt {
namespace {

// Every key of this window is stored under this group.
const QString kGroup = QStringLiteral("SettingForm");

// Builds a full key, for example "MaxkPa" becomes "SettingForm/MaxkPa".
QString key(const QString& name) {
  return kGroup + QLatin1Char('/') + name;
}

// Accepts a stored number only if it converts to int and equals one of the allowed enum values.
// Otherwise the fallback is returned. For example, a stored DataBits of 9 matches none of Data5 to
// Data8, and text such as "x" fails toInt, so both keep the previous setting.
template <typename Enum>
Enum enumOr(const QVariant& stored, std::initializer_list<Enum> allowed, Enum fallback) {
  bool ok = false;
  const int value = stored.toInt(&ok);
  for (Enum e : allowed) {
    if (ok && static_cast<int>(e) == value) {
      return e;
    }
  }
  return fallback;
}

// A port's line settings under `prefix`; a value that is missing or makes no sense keeps
// what `settings` held.
SerialSettings readPort(QSettings& s, const QString& prefix, SerialSettings settings) {
  // A blank or whitespace-only name keeps the port already set.
  const QString name = s.value(key(prefix + "/Port")).toString().trimmed();
  if (!name.isEmpty()) {
    settings.portName = name;
  }
  bool ok = false;
  const int baud = s.value(key(prefix + "/BaudRate")).toInt(&ok);
  // A baud rate of zero, a negative one or text that does not convert is ignored.
  if (ok && baud > 0) {
    settings.baudRate = baud;
  }
  settings.dataBits = enumOr(s.value(key(prefix + "/DataBits")),
                             {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7, QSerialPort::Data8},
                             settings.dataBits);
  settings.parity = enumOr(s.value(key(prefix + "/Parity")),
                           {QSerialPort::NoParity, QSerialPort::EvenParity, QSerialPort::OddParity,
                            QSerialPort::SpaceParity, QSerialPort::MarkParity},
                           settings.parity);
  settings.stopBits =
      enumOr(s.value(key(prefix + "/StopBits")),
             {QSerialPort::OneStop, QSerialPort::OneAndHalfStop, QSerialPort::TwoStop}, settings.stopBits);
  // A missing key reads as the current value, so discardNull stays unchanged.
  settings.discardNull = s.value(key(prefix + "/DiscardNull"), settings.discardNull).toBool();
  return settings;
}

// Writes the same keys readPort reads, storing the enums as plain ints so that enumOr can check
// them on the way back.
void writePort(QSettings& s, const QString& prefix, const SerialSettings& settings) {
  s.setValue(key(prefix + "/Port"), settings.portName);
  s.setValue(key(prefix + "/BaudRate"), settings.baudRate);
  s.setValue(key(prefix + "/DataBits"), static_cast<int>(settings.dataBits));
  s.setValue(key(prefix + "/Parity"), static_cast<int>(settings.parity));
  s.setValue(key(prefix + "/StopBits"), static_cast<int>(settings.stopBits));
  s.setValue(key(prefix + "/DiscardNull"), settings.discardNull);
}

// An index stored for a list; one outside the list leaves it as it was.
void readIndex(QSettings& s, const QString& name, QComboBox* box) {
  bool ok = false;
  const int index = s.value(key(name)).toInt(&ok);
  if (ok && index >= 0 && index < box->count()) {
    box->setCurrentIndex(index);
  }
}

void readNumber(QSettings& s, const QString& name, QDoubleSpinBox* box) {
  bool ok = false;
  const double value = s.value(key(name)).toDouble(&ok);
  // NaN and infinity are rejected. Any finite value is clamped by the spin box to its range.
  if (ok && std::isfinite(value)) {
    box->setValue(value);
  }
}

void readNumber(QSettings& s, const QString& name, QSpinBox* box) {
  bool ok = false;
  const int value = s.value(key(name)).toInt(&ok);
  // setValue clamps to the current range, which is why MaxkPa's maximum must be restored before
  // its value.
  if (ok) {
    box->setValue(value);
  }
}

}  // namespace

// Port settings go into the application context, taking the current ones as fallbacks. The control
// values are set without their handlers, so the dependent enables and the link flags are fixed up
// at the end.
void TSettingForm::loadState() {
  QSettings& s = m_app.settings();
  restoreWindowPosition(s, kGroup, *this);
  m_app.setPortSettings(readPort(s, QStringLiteral("ComPort"), m_app.portSettings()));
  m_app.setGpsSettings(readPort(s, QStringLiteral("ComPortB"), m_app.gpsSettings()));

  if (s.contains(key("ActivePage"))) {
    setActivePage(s.value(key("ActivePage")).toString());
  }
  for (QCheckBox* box : {AutoConnect, BKSpeedOn, GPSOn, HarType, AverRPM, ClearGraphOnline, NoGraph,
                         ReadDataAfterConnect, SaveUOZInLog}) {
    // A missing key leaves the box as built.
    box->setChecked(s.value(key(box->objectName()), box->isChecked()).toBool());
  }
  readIndex(s, QStringLiteral("Model_DAD"), Model_DAD);
  readIndex(s, QStringLiteral("MaxRPMVisible"), MaxRPMVisible);
  readIndex(s, QStringLiteral("VisualDevice"), VisualDevice);
  // The maximum first, so that the stored value is not cut to the design maximum.
  bool ok = false;
  const int maximum = s.value(key("MaxkPaMaximum")).toInt(&ok);
  if (ok) {
    // The stored maximum is clamped between kMinMaxKpa and the first model's pressure limit.
    MaxkPa->setMaximum(std::clamp(maximum, kMinMaxKpa, kMapSensorModels[0].pressureLimit));
  }
  readNumber(s, QStringLiteral("MaxkPa"), MaxkPa);
  readNumber(s, QStringLiteral("Naklon_DAD"), Naklon_DAD);
  readNumber(s, QStringLiteral("Smesch_DAD"), Smesch_DAD);
  readNumber(s, QStringLiteral("AverRPMData"), AverRPMData);

  // What the boxes' click handlers would have done as the values arrived.
  AverRPMData->setEnabled(AverRPM->isChecked());
  // GPS and the second speed source exclude each other. If both are stored as checked, GPS wins:
  // the other box is unchecked and disabled.
  if (GPSOn->isChecked()) {
    BKSpeedOn->setChecked(false);
    BKSpeedOn->setEnabled(false);
  } else if (BKSpeedOn->isChecked()) {
    GPSOn->setEnabled(false);
  }
  // The link is told directly, since no click handler ran for the stored value.
  m_app.link().setReadDataAfterConnect(ReadDataAfterConnect->isChecked());
  // This can only switch the oscilloscope on. A stored false leaves the link's setting as it is.
  if (s.value(key("Oscill"), false).toBool()) {
    m_app.link().setOscill(true);
  }
}

void TSettingForm::saveState() {
  QSettings& s = m_app.settings();
  saveWindowPosition(s, kGroup, *this);
  // The stored port names only: a port used for this run alone (the demo) is never kept.
  writePort(s, QStringLiteral("ComPort"), m_app.portSettings());
  writePort(s, QStringLiteral("ComPortB"), m_app.gpsSettings());
  // The page is stored by its object name, the same name setActivePage takes back.
  s.setValue(key("ActivePage"), activePage());
  // Taken from the link's control panel rather than from the Oscill box.
  s.setValue(key("Oscill"), m_app.link().panel().oscill.checked);
  for (QCheckBox* box : {AutoConnect, BKSpeedOn, GPSOn, HarType, AverRPM, ClearGraphOnline, NoGraph,
                         ReadDataAfterConnect, SaveUOZInLog}) {
    s.setValue(key(box->objectName()), box->isChecked());
  }
  s.setValue(key("MaxkPa"), MaxkPa->value());
  // Stored so that loadState can widen the range before it restores the value.
  s.setValue(key("MaxkPaMaximum"), MaxkPa->maximum());
  s.setValue(key("Naklon_DAD"), Naklon_DAD->value());
  s.setValue(key("Smesch_DAD"), Smesch_DAD->value());
  s.setValue(key("AverRPMData"), AverRPMData->value());
  s.setValue(key("Model_DAD"), Model_DAD->currentIndex());
  s.setValue(key("MaxRPMVisible"), MaxRPMVisible->currentIndex());
  s.setValue(key("VisualDevice"), VisualDevice->currentIndex());
}

// Shows each page in turn and grabs the whole window, then returns to the page that was shown. The
// window need not be on screen.
void TSettingForm::saveScreenshots(const QString& folder) {
  const QString shown = activePage();
  const struct {
    const char* page;
    const char* suffix;
  } pages[] = {{"InterfaceSetting", "Interface"},
               {"ConnectSetting", "Connect"},
               {"DADSpeedSetting", "DADSpeed"},
               {"BeginSetting", "Begin"},
               {"DebugSetting", "Debug"}};
  // Polishing and activating the layouts gives the controls their geometry before the grab, even
  // if the window was never shown.
  ensurePolished();
  if (layout() != nullptr) {
    layout()->activate();
  }
  for (const auto& p : pages) {
    setActivePage(QString::fromLatin1(p.page));
    // A page that has just become current may not have been laid out yet.
    if (QWidget* page = JvPageList1->currentWidget(); page != nullptr && page->layout() != nullptr) {
      page->layout()->activate();
    }
    // For example, the Connect page is saved as TSettingForm-Connect.png in the given folder.
    grab().save(QDir(folder).filePath(QStringLiteral("TSettingForm-%1.png").arg(QLatin1String(p.suffix))));
  }
  setActivePage(shown);
}

}  // namespace zelt

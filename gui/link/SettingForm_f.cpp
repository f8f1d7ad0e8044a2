/*
 * Runs the link settings window. The constructor installs the dialog hooks, builds the pages,
 * registers the window as a link observer, loads the stored state, connects the controls and
 * publishes the options once. Mode boxes and port buttons forward to ControllerLink. The option
 * controls are collected by publishOptions into the DisplayOptions held by AppContext. The link
 * reports back through the on* methods, and refreshPanel copies the link's ServicePanel into the
 * widgets with their signals blocked, so that mirroring never fires the handlers again.
 */
#include "SettingForm_f.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalBlocker>
#include <algorithm>
#include <span>

#include "io/qt_serial_port.h"
#include "link/firmware_image.h"
#include "link/settings_options.h"
#include "port_setup_dialog.h"
#include "settings_captions.h"
#include "shell/MainForm_f.h"
#include "shell/app_context.h"
#include "text/link_texts.h"
#include "widgets/file_dialogs.h"

namespace zelt {
namespace {

// The text constants are UTF-8 byte strings.
QString tr8(const char* text) {
  return QString::fromUtf8(text);
}
// The explicit length is needed because a string_view need not end in a null.
QString fromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TSettingForm::TSettingForm(AppContext& app, QWidget* parent) : QWidget(parent), m_app(app) {
  // The dialogs are held in function members rather than shown directly, so anything that assigns
  // these members changes how messages, port setup, file choice and confirmation are shown.
  showMessage = [this](const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, this);
    box.exec();
  };
  // settings is rewritten only when the dialog is accepted. A cancel returns false and leaves it
  // untouched.
  runPortSetup = [this](SerialSettings& settings) {
    PortSetupDialog dialog(settings, this);
    dialog.setReason(m_portSetupReason);
    if (dialog.exec() != QDialog::Accepted) {
      return false;
    }
    settings = dialog.settings();
    return true;
  };
  // Cancel or an empty selection gives an empty string, which WriteFirmwareClick treats as no file
  // chosen.
  chooseFirmwareFile = [this] {
    QFileDialog dialog(this);
    prepareFileDialog(dialog);
    dialog.setNameFilter(tr8(captions::kFirmwareFilter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return QString();
    }
    return dialog.selectedFiles().constFirst();
  };

  confirmFirmware = [this](const QString& text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    // Cancel is the default, so pressing Enter alone never starts writing firmware.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
  };

  buildLayout();
  setActivePage(QStringLiteral("DADSpeedSetting"));
  for (int i = 0; i < kMaxRpmChoiceCount; ++i) {
    MaxRPMVisible->addItem(QString::number(maxRpmChoice(i)));
  }
  MaxRPMVisible->setCurrentIndex(0);

  m_app.link().addObserver(this);
  connect(&m_app, &AppContext::syncChanged, this, &TSettingForm::refreshPanel);
  loadState();
  // If loading left the combo with no selection (index -1), the default choice is used instead.
  if (MaxRPMVisible->currentIndex() < 0) {
    MaxRPMVisible->setCurrentIndex(kDefaultMaxRpmChoice);
  }
  // The controls are connected only after the state is loaded, and the handlers below are then run
  // once explicitly.
  connectControls();
  refreshPanel();

  // The stored options reach the other windows in this order; a stored hand-entered sensor
  // description survives, and the stored dial quality applies from the start.
  MaxRPMVisibleChange();
  // true keeps stored slope, offset and inverse when the chosen model allows editing them.
  applyModel(true);
  MaxkPaChange();
  VisualDeviceChange();
  showPortNames();

  // Auto-connect comes last, after every option has been published.
  if (AutoConnect->isChecked()) {
    PortONClick();
  }
}

// The observer is removed first, so the link's reaction to switching off the analyzer never calls
// back into a window being destroyed.
TSettingForm::~TSettingForm() {
  ControllerLink& link = m_app.link();
  link.removeObserver(this);
  // The analyzer is switched off and the port closed before the window goes.
  link.setOscill(false);
  if (m_app.port().isOpen()) {
    m_app.port().close();
  }
}

void TSettingForm::connectControls() {
  ControllerLink& link = m_app.link();
  connect(PortON, &QPushButton::clicked, this, &TSettingForm::PortONClick);
  connect(PortOFF, &QPushButton::clicked, this, &TSettingForm::PortOFFClick);
  connect(PortSetting, &QPushButton::clicked, this, &TSettingForm::PortSettingClick);
  connect(WriteFirmware, &QPushButton::clicked, this, &TSettingForm::WriteFirmwareClick);
  connect(FirmwareCancel, &QPushButton::clicked, this, &TSettingForm::FirmwareCancelClick);
  // Each tree item carries its page index in UserRole. A null item appears when the current item
  // is cleared.
  connect(JvSettingsTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item != nullptr) {
      JvPageList1->setCurrentIndex(item->data(0, Qt::UserRole).toInt());
    }
  });

  // The mode boxes run their switches in the link, which then tells back the whole panel.
  const struct {
    // Each box is paired with its link setter as a member pointer, so one lambda handles all six
    // boxes.
    QCheckBox* box;
    void (ControllerLink::*set)(bool);
  } modes[] = {{HandAngle, &ControllerLink::setHandAngle}, {TestCyl, &ControllerLink::setTestCyl},
               {PuskAngle, &ControllerLink::setPuskAngle}, {AutoWave, &ControllerLink::setAutoWave},
               {HotSpark, &ControllerLink::setHotSpark},   {Oscill, &ControllerLink::setOscill}};
  for (const auto& mode : modes) {
    connect(mode.box, &QCheckBox::toggled, this, [this, &link, set = mode.set](bool checked) {
      // A mode switch during a transfer would take over the reply the transfer waits for.
      if (auto refusal = m_app.sync().refuseOtherExchange()) {
        // The box has already toggled, so refreshPanel puts it back to the link's state before the
        // reason is shown.
        refreshPanel();
        if (showMessage) showMessage(QString::fromStdString(*refusal));
        return;
      }
      (link.*set)(checked);
      refreshPanel();
    });
  }
  connect(HandAngleValue, &QDoubleSpinBox::valueChanged, this,
          [&link](double value) { link.setHandAngleValue(value); });
  // Index 0 is cylinder 1. Index -1, from an emptied combo, is ignored.
  connect(TestCylNum, &QComboBox::currentIndexChanged, this, [&link](int index) {
    if (index >= 0) {
      link.setTestCylNum(index + 1);
    }
  });

  connect(MaxRPMVisible, &QComboBox::currentIndexChanged, this, &TSettingForm::MaxRPMVisibleChange);
  connect(Model_DAD, &QComboBox::currentIndexChanged, this, &TSettingForm::Model_DADChange);
  connect(MaxkPa, &QSpinBox::valueChanged, this, &TSettingForm::MaxkPaChange);
  connect(VisualDevice, &QComboBox::currentIndexChanged, this, &TSettingForm::VisualDeviceChange);
  connect(AverRPM, &QCheckBox::toggled, this, &TSettingForm::AverRPMClick);
  connect(GPSOn, &QCheckBox::toggled, this, &TSettingForm::GPSOnClick);
  connect(BKSpeedOn, &QCheckBox::toggled, this, &TSettingForm::BKSpeedOnClick);
  connect(ReadDataAfterConnect, &QCheckBox::toggled, this,
          [this, &link](bool checked) { link.setReadDataAfterConnect(checked); });
  // These controls only feed DisplayOptions, so each of them simply republishes everything.
  for (QCheckBox* box : {HarType, NoGraph, ClearGraphOnline, SaveUOZInLog}) {
    connect(box, &QCheckBox::toggled, this, &TSettingForm::publishOptions);
  }
  for (QDoubleSpinBox* box : {Naklon_DAD, Smesch_DAD}) {
    connect(box, &QDoubleSpinBox::valueChanged, this, &TSettingForm::publishOptions);
  }
  connect(AverRPMData, &QSpinBox::valueChanged, this, &TSettingForm::publishOptions);

  connect(Edit1, &QLineEdit::textChanged, this,
          [this](const QString& text) { Button3->setEnabled(!text.isEmpty()); });
  connect(Button3, &QPushButton::clicked, this, &TSettingForm::Button3Click);
  connect(Button1, &QPushButton::clicked, this, &TSettingForm::Button1Click);
}

// --- connection ---

void TSettingForm::PortONClick() {
  m_app.link().PortONClick();
}
void TSettingForm::PortOFFClick() {
  m_app.link().PortOFFClick();
}

void TSettingForm::PortSettingClick() {
  // The dialog starts from the stored settings but shows the port actually used in this run.
  SerialSettings settings = m_app.portSettings();
  settings.portName = m_app.effectivePortName();
  if (runPortSetup && runPortSetup(settings)) {
    applyPortSetup(settings);
  }
  showPortNames();
}

void TSettingForm::applyPortSetup(SerialSettings settings) {
  const QString stored = m_app.portSettings().portName;
  const QString effective = m_app.effectivePortName();
  // Nothing changes when the run uses the stored port. Otherwise, keeping the run's port stores
  // the old name, while picking another port drops the run's main-port override. The GPS override
  // survives only if it differs from the stored GPS port.
  if (effective != stored) {
    if (settings.portName == effective) {
      // The port of this run (the demo's simulator) is kept, and never becomes the stored one.
      settings.portName = stored;
    } else {
      // The user picked a port of their own: it replaces the port of this run.
      const QString gps = m_app.effectiveGpsPortName();
      m_app.setPortOverride(QString(), gps == m_app.gpsSettings().portName ? QString() : gps);
    }
  }
  m_app.setPortSettings(settings);
}

void TSettingForm::showPortNames() {
  // A stored name this system has no device for is said to be missing, so the label never
  // names a port the setup dialog does not offer without a word.
  const auto shown = [](const QString& name) { return portExists(name) ? name : name + tr8(texts::kPortMissing); };
  ZeltCOM->setText(shown(m_app.effectivePortName()));
  DSCOM->setText(shown(m_app.effectiveGpsPortName()));
}

// The checks go in order: file chosen, file opened, size limit, full read, name and size check,
// then confirmation. Only a file that passes all of them reaches the link.
void TSettingForm::WriteFirmwareClick() {
  const QString path = chooseFirmwareFile ? chooseFirmwareFile() : QString();
  if (path.isEmpty()) {
    return;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    showMessage(tr8(captions::kFirmwareUnreadable) + QFileInfo(path).fileName() + QStringLiteral(": ") +
                file.errorString());
    return;
  }
  // Not read at all when too large to be firmware: reading it whole could exhaust memory.
  if (static_cast<std::size_t>(file.size()) > kMaxFirmwareFileSize) {
    showMessage(tr8(captions::kFirmwareTooLarge) + QFileInfo(path).fileName());
    return;
  }
  const QByteArray bytes = file.readAll();
  // readAll returns whatever it managed to read, so the error is checked to keep a partial image
  // from going any further.
  if (file.error() != QFileDevice::NoError) {
    showMessage(tr8(captions::kFirmwareUnreadable) + QFileInfo(path).fileName() + QStringLiteral(": ") +
                file.errorString());
    return;
  }
  file.close();
  // A file that cannot be firmware is refused with its reason before the controller is touched.
  if (const auto problem = firmwareFileProblem(QFileInfo(path).fileName().toStdString(),
                                               static_cast<std::size_t>(bytes.size()))) {
    showMessage(QString::fromStdString(*problem));
    return;
  }
  // The warning names the file about to go into the controller; Cancel stops here, before
  // anything is sent.
  const QString warning = tr8(texts::kFirmwareWarning) + QStringLiteral("\n\n") +
                          tr8(texts::kFirmwareFileLine) + QFileInfo(path).fileName() + QStringLiteral(", ") +
                          QString::number(bytes.size()) + tr8(texts::kFirmwareFileBytes);
  if (confirmFirmware && !confirmFirmware(warning)) {
    return;
  }
  m_app.link().startFirmwareUpdate(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                             static_cast<std::size_t>(bytes.size())));
}

void TSettingForm::FirmwareCancelClick() {
  m_app.link().cancelFirmwareUpdate();
}

// Idle hides both the stage label and the cancel button. Every other stage shows its text together
// with the cancel button.
void TSettingForm::refreshFirmwareState() {
  const char* text = nullptr;
  switch (m_app.link().firmwareStage()) {
    case FirmwareStage::Idle: break;
    case FirmwareStage::WaitingForLoader: text = texts::kFirmwareWaitingLoader; break;
    case FirmwareStage::Sending: text = texts::kFirmwareSending; break;
    case FirmwareStage::LoaderFailed: text = texts::kFirmwareLoaderFailed; break;
  }
  FirmwareState->setText(text != nullptr ? tr8(text) : QString());
  FirmwareState->setVisible(text != nullptr);
  FirmwareCancel->setVisible(text != nullptr);
}

// --- options ---

void TSettingForm::MaxRPMVisibleChange() {
  const int index = MaxRPMVisible->currentIndex();
  // The index is -1 only when the combo is empty, and then nothing is published.
  if (index < 0) {
    return;
  }
  publishOptions();
}

void TSettingForm::Model_DADChange() {
  applyModel(false);
}

void TSettingForm::applyModel(bool keepHandEnteredValues) {
  const int index = Model_DAD->currentIndex();
  const MapSensorModel& model = mapSensorModel(index);
  // The three sensor fields are enabled only for models whose description can be edited.
  const bool editable = mapSensorFieldsEditable(index);
  Naklon_DAD->setEnabled(editable);
  Smesch_DAD->setEnabled(editable);
  HarType->setEnabled(editable);
  {
    // Blocking signals keeps each setter from triggering its own publish, so the options go out
    // once, at the end. Lowering MaxkPa's maximum can clamp its value, and that change stays
    // silent too.
    const QSignalBlocker b1(Naklon_DAD), b2(Smesch_DAD), b3(HarType), b4(MaxkPa);
    // A model that cannot be edited always overwrites the fields with its own values.
    if (!(keepHandEnteredValues && editable)) {
      HarType->setChecked(model.inverse);
      Naklon_DAD->setValue(model.slope);
      Smesch_DAD->setValue(model.offset);
    }
    MaxkPa->setMaximum(model.pressureLimit);
  }
  publishOptions();
}

void TSettingForm::MaxkPaChange() {
  if (MaxkPa->value() <= MaxkPa->maximum()) {
    publishOptions();
  }
}

void TSettingForm::AverRPMClick() {
  AverRPMData->setEnabled(AverRPM->isChecked());
  publishOptions();
}

void TSettingForm::VisualDeviceChange() {
  publishOptions();
}

// GPS and BK speed exclude each other. Checking GPSOn disables and unchecks BKSpeedOn, and
// unchecking GPSOn re-enables it but leaves it unchecked. The blocker keeps that unchecking from
// running BKSpeedOnClick.
void TSettingForm::GPSOnClick() {
  const QSignalBlocker block(BKSpeedOn);
  BKSpeedOn->setEnabled(!GPSOn->isChecked());
  BKSpeedOn->setChecked(false);
  publishOptions();
}

void TSettingForm::BKSpeedOnClick() {
  const QSignalBlocker block(GPSOn);
  GPSOn->setEnabled(!BKSpeedOn->isChecked());
  GPSOn->setChecked(false);
  publishOptions();
}

void TSettingForm::publishOptions() {
  // The function starts from the current options, so any field not set here keeps its value.
  DisplayOptions o = m_app.options();
  o.mapSensor.slope = Naklon_DAD->value();
  o.mapSensor.offset = Smesch_DAD->value();
  o.mapSensor.maxKpa = MaxkPa->value();
  o.mapSensor.inverse = HarType->isChecked();
  // std::max turns the -1 of an empty combo into choice 0.
  o.maxRpmVisibleIndex = std::max(0, MaxRPMVisible->currentIndex());
  o.maxRpmVisible = maxRpmChoice(o.maxRpmVisibleIndex);
  o.visualDevice = std::max(0, VisualDevice->currentIndex());
  o.averRpm = AverRPM->isChecked();
  o.averRpmData = AverRPMData->value();
  o.noGraph = NoGraph->isChecked();
  o.clearGraphOnline = ClearGraphOnline->isChecked();
  o.saveUozInLog = SaveUOZInLog->isChecked();
  // The analyzer flag comes from the link's panel rather than the checkbox, so it follows the
  // link. onAnalyzerSwitched republishes for that reason.
  o.oscill = m_app.link().panel().oscill.checked;
  o.gpsOn = GPSOn->isChecked();
  m_app.setOptions(o);
  showGpsState();
}

// --- debug page ---

void TSettingForm::Button3Click() {
  // An empty result means the text was sent. Otherwise the returned error is shown.
  if (const auto error = m_app.link().sendHexText(Edit1->text().toStdString())) {
    showMessage(fromView(*error));
  }
}

void TSettingForm::Button1Click() {
  showMessage(tr8(texts::kDebugButtonMessage));
}

// --- pages ---

QString TSettingForm::activePage() const {
  const QWidget* page = JvPageList1->currentWidget();
  return page != nullptr ? page->objectName() : QString();
}

// Finds the page by object name, then the tree item whose UserRole holds that page's index; the
// last match wins. Blocking the tree keeps its currentItemChanged handler from switching pages
// again. A page with no tree item is still shown, with the selection cleared. An unknown name
// changes nothing.
void TSettingForm::setActivePage(const QString& pageName) {
  for (int i = 0; i < JvPageList1->count(); ++i) {
    if (JvPageList1->widget(i)->objectName() != pageName) {
      continue;
    }
    QTreeWidgetItem* entry = nullptr;
    for (int j = 0; j < JvSettingsTreeView1->topLevelItemCount(); ++j) {
      if (JvSettingsTreeView1->topLevelItem(j)->data(0, Qt::UserRole).toInt() == i) {
        entry = JvSettingsTreeView1->topLevelItem(j);
      }
    }
    const QSignalBlocker block(JvSettingsTreeView1);
    JvSettingsTreeView1->setCurrentItem(entry);
    if (entry == nullptr) {
      JvSettingsTreeView1->clearSelection();
    }
    JvPageList1->setCurrentIndex(i);
    return;
  }
}

// --- link events ---

void TSettingForm::onSendLogLine(std::string_view line) {
  Memo1->appendPlainText(fromView(line));
}

void TSettingForm::onMessage(std::string_view text) {
  if (showMessage) {
    showMessage(fromView(text));
  }
}

void TSettingForm::onPortOpenFailed() {
  // The dialog says why it came up: the port, and the system's reason when there is one.
  QString reason = tr8(texts::kPortOpenFailed).arg(m_app.effectivePortName());
  if (const QtSerialPort* qt = m_app.qtPort(); qt != nullptr && !qt->lastError().isEmpty()) {
    reason += QStringLiteral(": ") + qt->lastError();
  }
  m_portSetupReason = reason + QStringLiteral(". ") + tr8(texts::kPortChooseAnother);
  PortSettingClick();
  m_portSetupReason.clear();
}

void TSettingForm::onIdentified(std::string_view identText) {
  setWindowTitle(tr8(texts::kSettingsCaption) + tr8(texts::kFirmwareCaptionPart) + fromView(identText));
}

void TSettingForm::onLinkLost() {
  setWindowTitle(tr8(texts::kSettingsCaption));
}

void TSettingForm::onTransferProgress(int position, int maximum) {
  // A negative maximum is treated as 0, giving a bar from 0 to 0.
  PB->setRange(0, std::max(0, maximum));
  PB->setValue(position);
}

void TSettingForm::onFirmwareProgress(int position, int maximum) {
  PB->setRange(0, std::max(0, maximum));
  PB->setValue(position);
}

void TSettingForm::onAnalyzerSwitched(bool /*on*/) {
  publishOptions();
}

void TSettingForm::onControlsChanged() {
  refreshPanel();
}

void TSettingForm::refreshPanel() {
  const ServicePanel& p = m_app.link().panel();
  // While an exchange runs no other starts: the boxes and the firmware button wait for it.
  const bool busy = m_app.sync().busy();
  const bool transferBusy = busy && !m_app.link().bootLoaderMode();
  const struct {
    QCheckBox* box;
    const BoxState& state;
  } boxes[] = {{HandAngle, p.handAngle}, {TestCyl, p.testCyl},   {PuskAngle, p.puskAngle},
               {AutoWave, p.autoWave},   {HotSpark, p.hotSpark}, {Oscill, p.oscill}};
  for (const auto& b : boxes) {
    const QSignalBlocker block(b.box);
    b.box->setChecked(b.state.checked);
    b.box->setEnabled(b.state.enabled && !busy);
  }
  {
    const QSignalBlocker block(HandAngleValue);
    // Setting even the same value rewrites the text: a refresh while the user types would
    // replace what is typed.
    if (HandAngleValue->value() != p.handAngleValue) HandAngleValue->setValue(p.handAngleValue);
    HandAngleValue->setEnabled(p.handAngleValueEnabled);
  }
  {
    const QSignalBlocker block(TestCylNum);
    // The link counts cylinders from 1, while the combo counts from 0.
    TestCylNum->setCurrentIndex(p.testCylNum - 1);
    TestCylNum->setEnabled(p.testCylNumEnabled);
  }
  PortON->setEnabled(p.portOnEnabled);
  PortOFF->setEnabled(p.portOffEnabled);
  PortSetting->setEnabled(p.portSettingEnabled);
  WriteFirmware->setEnabled(p.writeFirmwareEnabled && !transferBusy);
  refreshFirmwareState();
}

void TSettingForm::closeEvent(QCloseEvent* event) {
  // The close is always accepted. When a main form exists, its setTag is called first.
  if (m_app.Main != nullptr) {
    m_app.Main->setTag(4, 0);
  }
  event->accept();
}

}  // namespace zelt

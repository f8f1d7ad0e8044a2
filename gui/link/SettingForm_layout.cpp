// The controls of the settings window and where they sit.
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "SettingForm_f.h"
#include "link/settings_options.h"
#include "repository/repository_address.h"
#include "settings_captions.h"
#include "text/link_texts.h"

namespace zelt {
namespace {

// Captions are kept as UTF-8 byte strings (the page texts are Cyrillic), so they go through
// fromUtf8 rather than a Latin-1 conversion, which would garble them.
QString tr8(const char* text) {
  return QString::fromUtf8(text);
}

// The send log keeps this many lines; older ones scroll away so a long run cannot grow it
// without bound.
constexpr int kMemoMaxLines = 50000;

// Sets the object name and hands back the same pointer with its own widget type, so building,
// naming and storing a control fit in one expression. The check boxes' object names double as
// their keys in loadState and saveState, so renaming one loses its stored value.
template <typename W>
W* named(W* widget, const char* name) {
  // Object names are plain ASCII identifiers, so Latin-1 is enough here, unlike the captions.
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The usual shape of an option: a captioned check box on a page, named so that its state can be
// stored under that name.
QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption) {
  return named(new QCheckBox(tr8(caption), parent), name);
}

}  // namespace

// The window is three columns: the fixed connection panel, the page list and the page stack. Only
// the stack takes spare width.
void TSettingForm::buildLayout() {
  setObjectName(QStringLiteral("SettingForm"));
  setWindowTitle(tr8(texts::kSettingsCaption));
  resize(640, 400);

  Panel3 = named(new QWidget(this), "Panel3");
  PortON = named(new QPushButton(tr8(captions::kPortOn), Panel3), "PortON");
  PortOFF = named(new QPushButton(tr8(captions::kPortOff), Panel3), "PortOFF");
  // Only PortON is usable when the window is built; PortOFF starts disabled.
  PortOFF->setEnabled(false);
  PB = named(new QProgressBar(Panel3), "PB");
  // The bar starts empty and shows no percentage text.
  PB->setRange(0, 100);
  PB->setValue(0);
  PB->setTextVisible(false);
  auto* panel = new QVBoxLayout(Panel3);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(PortON);
  panel->addWidget(PortOFF);
  panel->addWidget(PB);
  panel->addStretch(1);
  Panel3->setFixedWidth(140);

  // The tree is used as a flat list: no header and no expand markers.
  JvSettingsTreeView1 = named(new QTreeWidget(this), "JvSettingsTreeView1");
  JvSettingsTreeView1->setHeaderHidden(true);
  JvSettingsTreeView1->setRootIsDecorated(false);
  JvPageList1 = named(new QStackedWidget(this), "JvPageList1");

  // The build order here does not set the page order. The stack indices come from the order the
  // pages are added below: Interface 0, Connect 1, DADSpeed 2, Begin 3, Debug 4.
  InterfaceSetting = buildInterfacePage();
  ConnectSetting = buildConnectPage();
  DADSpeedSetting = buildDadSpeedPage();
  BeginSetting = buildBeginPage();
  DebugSetting = buildDebugPage();

  // Four tree entries; the debug page has none and is reached only through the stored page.
  const struct {
    const char* caption;
    QWidget* page;
  } entries[] = {{captions::kTreeInterface, InterfaceSetting},
                 {captions::kTreeConnect, ConnectSetting},
                 {captions::kTreeDadSpeed, DADSpeedSetting},
                 {captions::kTreeBegin, BeginSetting}};
  for (const auto& entry : entries) {
    auto* item = new QTreeWidgetItem(JvSettingsTreeView1, QStringList(tr8(entry.caption)));
    // QStackedWidget::addWidget returns the page's stack index. Storing it under Qt::UserRole on
    // the item ties the entry to its page by index, not by position in the tree.
    item->setData(0, Qt::UserRole, JvPageList1->addWidget(entry.page));
  }
  // Added after the four listed pages, so the debug page gets index 4 and has no tree item.
  JvPageList1->addWidget(DebugSetting);
  // Sizes the list to its widest caption plus 24 pixels for frame and margins. For example, a
  // widest caption 180 pixels wide gives a 204-pixel column.
  int widest = 0;
  for (const auto& entry : entries) {
    widest = std::max(widest, JvSettingsTreeView1->fontMetrics().horizontalAdvance(tr8(entry.caption)));
  }
  JvSettingsTreeView1->setFixedWidth(widest + 24);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Panel3);
  layout->addWidget(JvSettingsTreeView1);
  // Stretch factor 1 on the page stack alone: on resize, the panel and the list keep their widths
  // and the pages take the rest.
  layout->addWidget(JvPageList1, 1);
}

QWidget* TSettingForm::buildConnectPage() {
  auto* page = named(new QWidget, "ConnectSetting");
  PortSetting = named(new QPushButton(tr8(captions::kPortSetting), page), "PortSetting");
  WriteFirmware = named(new QPushButton(tr8(captions::kWriteFirmware), page), "WriteFirmware");
  AutoConnect = checkBox(page, "AutoConnect", captions::kAutoConnect);
  ZeltCOM = named(new QLabel(tr8(texts::kPortNotDefined), page), "ZeltCOM");
  // The current port label starts as "not defined" in bold red.
  ZeltCOM->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  DSCOMCaption = named(new QLabel(tr8(captions::kCurrentGpsPort), page), "DSCOMCaption");
  DSCOM = named(new QLabel(tr8(texts::kPortNotDefined), page), "DSCOM");

  // The map repository's address, read by the repository window each time it opens; every
  // edit is stored at once.
  auto* repositoryUrl = named(new QLineEdit(page), "RepositoryUrl");
  // The placeholder shows the default address whenever the field is empty. The text is the address
  // stored in the application context.
  repositoryUrl->setPlaceholderText(QString::fromLatin1(kDefaultRepositoryAddress));
  repositoryUrl->setText(repositoryAddress(m_app));
  // textEdited fires only for user edits, not for the setText above. Loading the field therefore
  // does not write the address straight back.
  connect(repositoryUrl, &QLineEdit::textEdited, this,
          [this](const QString& address) { setRepositoryAddress(m_app, address); });

  FirmwareState = named(new QLabel(page), "FirmwareState");
  FirmwareState->setWordWrap(true);
  // The firmware status line and its cancel button are hidden when the page is built.
  FirmwareState->setVisible(false);
  FirmwareCancel = named(new QPushButton(tr8(captions::kFirmwareCancel), page), "FirmwareCancel");
  FirmwareCancel->setVisible(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(PortSetting);
  buttons->addWidget(WriteFirmware);
  buttons->addStretch(1);
  auto* firmware = new QHBoxLayout;
  firmware->addWidget(FirmwareState, 1);
  firmware->addWidget(FirmwareCancel);
  auto* ports = new QFormLayout;
  ports->addRow(new QLabel(tr8(captions::kCurrentPort), page), ZeltCOM);
  ports->addRow(DSCOMCaption, DSCOM);
  ports->addRow(new QLabel(tr8(captions::kRepositoryUrl), page), repositoryUrl);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(buttons);
  layout->addLayout(firmware);
  layout->addWidget(AutoConnect);
  layout->addLayout(ports);
  layout->addStretch(1);
  return page;
}

QWidget* TSettingForm::buildInterfacePage() {
  auto* page = named(new QWidget, "InterfaceSetting");
  VisualDevice = named(new QComboBox(page), "VisualDevice");
  VisualDevice->addItems(
      {tr8(captions::kVisualLow), tr8(captions::kVisualMedium), tr8(captions::kVisualHigh)});
  // The three detail levels default to the middle one, index 1.
  VisualDevice->setCurrentIndex(1);
  // Gets no items here. Until it is filled, loadState's readIndex ignores any stored index,
  // because the stored index must be below count().
  MaxRPMVisible = named(new QComboBox(page), "MaxRPMVisible");
  AverRPM = checkBox(page, "AverRPM", captions::kAverRpm);
  AverRPMData = named(new QSpinBox(page), "AverRPMData");
  // Averaging takes 1 to 10 samples, 2 by default. The field stays disabled until AverRPM is
  // checked, which loadState mirrors from the stored box.
  AverRPMData->setRange(1, 10);
  AverRPMData->setValue(2);
  AverRPMData->setEnabled(false);
  NoGraph = checkBox(page, "NoGraph", captions::kNoGraph);
  ReadDataAfterConnect = checkBox(page, "ReadDataAfterConnect", captions::kReadDataAfterConnect);
  ClearGraphOnline = checkBox(page, "ClearGraphOnline", captions::kClearGraphOnline);
  SaveUOZInLog = checkBox(page, "SaveUOZInLog", captions::kSaveUozInLog);

  auto* form = new QFormLayout;
  form->addRow(tr8(captions::kVisualDevice), VisualDevice);
  form->addRow(tr8(captions::kMaxRpmVisible), MaxRPMVisible);
  auto* aver = new QHBoxLayout;
  aver->addWidget(AverRPM);
  aver->addWidget(AverRPMData);
  aver->addStretch(1);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addLayout(aver);
  for (QCheckBox* box : {NoGraph, ReadDataAfterConnect, ClearGraphOnline, SaveUOZInLog}) {
    layout->addWidget(box);
  }
  layout->addStretch(1);
  return page;
}

QWidget* TSettingForm::buildDadSpeedPage() {
  auto* page = named(new QWidget, "DADSpeedSetting");
  Model_DAD = named(new QComboBox(page), "Model_DAD");
  for (const MapSensorModel& model : kMapSensorModels) {
    // A model's name carries an explicit size, so the conversion uses data() and size() instead of
    // relying on a terminating zero.
    Model_DAD->addItem(QString::fromUtf8(model.name.data(), static_cast<qsizetype>(model.name.size())));
  }
  // The model list is filled before this, so the default index is valid.
  Model_DAD->setCurrentIndex(kDefaultMapSensorModel);
  Naklon_DAD = named(new QDoubleSpinBox(page), "Naklon_DAD");
  // Slope runs 0 to 100 and offset runs −5 to 5, both in steps of 0.05 with two decimals.
  Naklon_DAD->setRange(0, 100);
  Naklon_DAD->setSingleStep(0.05);
  Naklon_DAD->setDecimals(2);
  Naklon_DAD->setValue(20.9);
  Smesch_DAD = named(new QDoubleSpinBox(page), "Smesch_DAD");
  Smesch_DAD->setRange(-5, 5);
  Smesch_DAD->setSingleStep(0.05);
  Smesch_DAD->setDecimals(2);
  Smesch_DAD->setValue(0.6);
  HarType = checkBox(page, "HarType", captions::kHarType);
  MaxkPa = named(new QSpinBox(page), "MaxkPa");
  // The upper limit is the default model's pressure limit. QSpinBox clamps the 105 below into
  // [kMinMaxKpa, that limit].
  MaxkPa->setRange(kMinMaxKpa, mapSensorModel(kDefaultMapSensorModel).pressureLimit);
  MaxkPa->setValue(105);

  SpeedHeading = named(new QLabel(tr8(captions::kSpeedHeading), page), "SpeedHeading");
  GPSOn = checkBox(page, "GPSOn", captions::kGpsOn);
  BKSpeedOn = checkBox(page, "BKSpeedOn", captions::kBkSpeedOn);
  // Shown, so that the speed can come from a GPS receiver on a real car, not only in the demo.
  SpeedHeading->setStyleSheet(QStringLiteral("font-weight: bold;"));

  auto* group = new QGroupBox(tr8(captions::kDadHeading), page);
  auto* form = new QFormLayout(group);
  form->addRow(tr8(captions::kModelDad), Model_DAD);
  form->addRow(tr8(captions::kNaklonDad), Naklon_DAD);
  form->addRow(tr8(captions::kSmeschDad), Smesch_DAD);
  form->addRow(HarType);
  form->addRow(tr8(captions::kMaxkPa), MaxkPa);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(group);
  layout->addWidget(SpeedHeading);
  layout->addWidget(GPSOn);
  layout->addWidget(BKSpeedOn);
  // The GPS port row and status line go after the speed source boxes and before the stretch, so
  // they stay packed under them. This call also starts the half-second status timer.
  addGpsControls(page, layout);
  layout->addStretch(1);
  return page;
}

QWidget* TSettingForm::buildBeginPage() {
  auto* page = named(new QWidget, "BeginSetting");
  HandAngle = checkBox(page, "HandAngle", captions::kHandAngle);
  HandAngleValue = named(new QDoubleSpinBox(page), "HandAngleValue");
  // The hand-set angle runs 0 to 50 in half steps with one decimal.
  HandAngleValue->setRange(0, 50);
  HandAngleValue->setSingleStep(0.5);
  HandAngleValue->setDecimals(1);
  // The value reaches the link when the user has finished it (Enter, leaving the field, an
  // arrow step), never at each keystroke: "12," on the way to "12,5" is no angle to force.
  HandAngleValue->setKeyboardTracking(false);
  TestCyl = checkBox(page, "TestCyl", captions::kTestCyl);
  TestCylNum = named(new QComboBox(page), "TestCylNum");
  // The list holds cylinders 1 to 6, so the current index is one less than the cylinder number.
  for (int i = 1; i <= 6; ++i) {
    TestCylNum->addItem(QString::number(i));
  }
  PuskAngle = checkBox(page, "PuskAngle", captions::kPuskAngle);
  AutoWave = checkBox(page, "AutoWave", captions::kAutoWave);
  HotSpark = checkBox(page, "HotSpark", captions::kHotSpark);
  Oscill = checkBox(page, "Oscill", captions::kOscill);

  auto* grid = new QGridLayout;
  grid->addWidget(HandAngle, 0, 0);
  grid->addWidget(HandAngleValue, 0, 1);
  grid->addWidget(TestCyl, 1, 0);
  grid->addWidget(TestCylNum, 1, 1);
  grid->addWidget(PuskAngle, 2, 0);
  grid->addWidget(AutoWave, 3, 0);
  grid->addWidget(HotSpark, 4, 0);
  grid->addWidget(Oscill, 5, 0);
  // The empty third column takes the spare width and keeps the boxes and their fields pushed to
  // the left.
  grid->setColumnStretch(2, 1);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(grid);
  layout->addStretch(1);
  return page;
}

QWidget* TSettingForm::buildDebugPage() {
  auto* page = named(new QWidget, "DebugSetting");
  Memo1 = named(new QPlainTextEdit(page), "Memo1");
  Memo1->setReadOnly(true);
  // Each appended line is one block. Past 50000 blocks QPlainTextEdit drops the oldest from the
  // top.
  Memo1->setMaximumBlockCount(kMemoMaxLines);
  Memo1->setPlainText(tr8(captions::kMemoInitial));
  Edit1 = named(new QLineEdit(tr8(captions::kEditInitial), page), "Edit1");
  // Input is capped at 128 characters.
  Edit1->setMaxLength(128);
  Button3 = named(new QPushButton(tr8(captions::kSend), page), "Button3");
  // Send starts disabled.
  Button3->setEnabled(false);
  Button1 = named(new QPushButton(tr8(captions::kButton1), page), "Button1");

  auto* row = new QHBoxLayout;
  row->addWidget(Edit1, 1);
  row->addWidget(Button3);
  row->addWidget(Button1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(tr8(captions::kDebugPage), page));
  layout->addWidget(Memo1, 1);
  layout->addLayout(row);
  return page;
}

}  // namespace zelt

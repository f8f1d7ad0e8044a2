// The controls of the live monitoring window and where they sit.
#include <qcustomplot.h>
#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "AnalysisForm_f.h"
#include "LogViewForm_f.h"
#include "OnlineForm_f.h"
#include "analysis_captions.h"
#include "log_captions.h"
#include "monitor/playback_cursor.h"
#include "online_captions.h"
#include "online_tables.h"
#include "online_widgets.h"
#include "text/log_view_texts.h"
#include "text/monitor_texts.h"
#include "text/shell_texts.h"
#include "widgets/VDevice.h"

namespace zelt {
namespace {

QString qs(const char* text) {
  return QString::fromUtf8(text);
}

// The record button's glyph: a red dot.
QIcon recordIcon() {
  // Draws a 10 px dot inside a transparent 16 px square, leaving a 3 px margin on each side.
  // Antialiasing keeps the edge smooth at that small size.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::darkRed);
  p.setBrush(Qt::red);
  p.drawEllipse(QRectF(3, 3, 10, 10));
  return QIcon(pixmap);
}

// Every action built here belongs to `owner` and is added to it. Its shortcut works anywhere in
// the owner's window, and it carries the "Online" category property. The transport buttons, the
// series toggles and the list commands all get these same settings.
QAction* makeAction(QWidget* owner, const QString& name, const QString& text, const QKeySequence& key) {
  auto* action = new QAction(text, owner);
  action->setObjectName(name);
  action->setShortcut(key);
  action->setShortcutContext(Qt::WindowShortcut);
  action->setProperty("category", QStringLiteral("Online"));
  owner->addAction(action);
  return action;
}

}  // namespace

// The four transport actions have no text, only icons. Their buttons in the bottom bar show the
// icon, and the tooltips are filled in later by buildBottomBar.
void TOnlineForm::buildActions() {
  RecA = makeAction(this, "RecA", QString(), QKeySequence(QStringLiteral("Ctrl+R")));
  PlayA = makeAction(this, "PlayA", QString(), QKeySequence(QStringLiteral("Ctrl+P")));
  StopA = makeAction(this, "StopA", QString(), QKeySequence(QStringLiteral("Ctrl+S")));
  PauseA = makeAction(this, "PauseA", QString(), QKeySequence(QStringLiteral("Ctrl+U")));
  RecA->setIcon(recordIcon());
  PlayA->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  StopA->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  PauseA->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
  connect(RecA, &QAction::triggered, this, &TOnlineForm::RecAExecute);
  connect(PlayA, &QAction::triggered, this, &TOnlineForm::PlayAExecute);
  connect(StopA, &QAction::triggered, this, &TOnlineForm::StopAExecute);
  connect(PauseA, &QAction::triggered, this, &TOnlineForm::PauseAExecute);

  // Each row of the toggle table becomes one checkable action, checked from the start so every
  // series begins visible. The lambda captures the action itself, so toggleSeries learns which
  // series to switch. The action is filed under its object name for `toggle()`.
  for (const auto& row : online_table::kToggles) {
    QAction* toggle = makeAction(this, qs(row.name), qs(row.caption), QKeySequence(qs(row.shortcut)));
    toggle->setCheckable(true);
    toggle->setChecked(true);
    connect(toggle, &QAction::triggered, this, [this, toggle] { toggleSeries(toggle); });
    m_toggles.insert(toggle->objectName(), toggle);
  }

  // Starts unchecked and has no shortcut. The ShowPoint check box on the chart page is kept in
  // step with it.
  ShowPointA = makeAction(this, "ShowPointA", qs(online_text::kShowPointA), QKeySequence());
  ShowPointA->setCheckable(true);
  connect(ShowPointA, &QAction::triggered, this, &TOnlineForm::ShowPointAExecute);
  ClearGraph = makeAction(this, "ClearGraph", qs(online_text::kClearGraph),
                          QKeySequence(QStringLiteral("Ctrl+Alt+C")));
  connect(ClearGraph, &QAction::triggered, this, &TOnlineForm::ClearGraphExecute);
  Label = makeAction(this, "Label", qs(online_text::kLabel), QKeySequence(Qt::Key_Delete));
  connect(Label, &QAction::triggered, this, &TOnlineForm::LabelExecute);
  // The caption is just the object name; only the F10 and F9 keys and the handlers matter for
  // these two.
  SliderFW = makeAction(this, "SliderFW", QStringLiteral("SliderFW"), QKeySequence(Qt::Key_F10));
  connect(SliderFW, &QAction::triggered, this, &TOnlineForm::SliderFWExecute);
  SliderRW = makeAction(this, "SliderRW", QStringLiteral("SliderRW"), QKeySequence(Qt::Key_F9));
  connect(SliderRW, &QAction::triggered, this, &TOnlineForm::SliderRWExecute);

  // Playback needs an idle link, recording a connected one; nothing runs yet.
  RecA->setEnabled(false);
  PauseA->setEnabled(false);
  StopA->setEnabled(false);
}

// PageControl must exist before the three page builders run, because each of them adds its tab to
// it. The call order therefore fixes the tab order. The stretch of 1 gives the tabs all spare
// height, and the bottom bar keeps its natural height below them.
void TOnlineForm::buildPages() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(PageControl, 1);
  buildPribor();
  buildExtras();
  buildAnalisator();
  layout->addWidget(buildBottomBar());
}

// The page's minimum size keeps room for the default dial layout. layoutDials scales the layout up
// from there, never down.
void TOnlineForm::buildPribor() {
  Pribor = new QWidget;
  Pribor->setObjectName(QStringLiteral("Pribor"));
  Pribor->setMinimumSize(4 * 156, 157 + online_table::kDialSize);
  PageControl->addTab(Pribor, qs(online_text::kPribor));
  // The logo lies under the voltage dial.
  LogoI = new QLabel(QStringLiteral("Zelt"), Pribor);
  LogoI->setObjectName(QStringLiteral("LogoI"));
  LogoI->setAlignment(Qt::AlignCenter);
  LogoI->setGeometry(468, 0, online_table::kDialSize, online_table::kDialSize);
  // Each dial gets the table's square size at its table place. The place is also stored in
  // `m_dialPlaces`, because layoutDials and the dial dragging work from these default-size
  // positions, not the current geometry.
  for (const auto& row : online_table::kDials) {
    auto* dial = new TA3nalogGauge(Pribor);
    dial->setObjectName(qs(row.name));
    dial->setGeometry(row.left, row.top, online_table::kDialSize, online_table::kDialSize);
    m_dials.insert(dial->objectName(), dial);
    m_dialPlaces.insert(dial->objectName(), QPoint(row.left, row.top));
  }
  Pribor->installEventFilter(this);  // the dials grow with the page
}

void TOnlineForm::buildExtras() {
  Extras = new QWidget;
  Extras->setObjectName(QStringLiteral("Extras"));
  Extras->installEventFilter(this);  // leaving the page forgets the cross-hair
  PageControl->addTab(Extras, qs(online_text::kExtras));
  auto* grid = new QGridLayout(Extras);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);

  // Takes grid cell (0,0). Column 0 and row 0 are stretched below, so the chart gets the page's
  // spare room.
  GraphOnline = new QCustomPlot(Extras);
  GraphOnline->setObjectName(QStringLiteral("GraphOnline"));
  GraphOnline->setMinimumSize(300, 150);
  grid->addWidget(GraphOnline, 0, 0);

  // The hover readout: caption and value, in the dial's colour where the stem names a dial.
  auto* readout = new QFormLayout;
  readout->setVerticalSpacing(0);
  readout->setHorizontalSpacing(4);
  // Each pair is a value label's object name and its caption. Every value label starts at "0" and
  // is found again through valueLabel(name).
  const std::pair<const char*, const char*> labels[] = {
      {"RPM_V", online_text::kRpmV}, {"RAS_V", online_text::kRasV},   {"DD_V", online_text::kDdV},
      {"TMP_V", online_text::kTmpV}, {"DATE_V", online_text::kDateV}, {"TIME_V", online_text::kTimeV},
      {"NAP_V", online_text::kNapV}, {"PLR_V", online_text::kPlrV},   {"UOZ_V", online_text::kUozV},
      {"USK_V", online_text::kUskV}, {"CRD_V", online_text::kCrdV},
  };
  for (const auto& [name, caption] : labels) {
    auto* value = new QLabel(QStringLiteral("0"), Extras);
    value->setObjectName(qs(name));
    value->setMinimumWidth(70);
    readout->addRow(qs(caption), value);
    m_valueLabels.insert(value->objectName(), value);
  }
  // Filed like the other value labels, so valueLabel("Debug_V") finds it. It is kept out of the
  // form layout and hidden.
  m_debugValue = new QLabel(QStringLiteral("0"), Extras);
  m_debugValue->setObjectName(QStringLiteral("Debug_V"));
  m_debugValue->hide();
  m_valueLabels.insert(m_debugValue->objectName(), m_debugValue);
  // These lookups rely on the names above being in `labels`; a missing name would give a null
  // label.
  for (const char* name : {"DATE_V", "TIME_V"}) {
    setTextColor(m_valueLabels.value(qs(name)), toQColor(vcl::kNavy));
  }
  setTextColor(m_valueLabels.value(QStringLiteral("CRD_V")), toQColor(vcl::kAqua));

  ShowPoint = new QCheckBox(qs(online_text::kShowPoint), Extras);
  ShowPoint->setObjectName(QStringLiteral("ShowPoint"));
  // Only a user's click emits `clicked`, not setChecked. So the box copies its state into
  // ShowPointA and runs the same handler as the menu, and setting the action's state cannot loop
  // back into the box.
  connect(ShowPoint, &QCheckBox::clicked, this, [this](bool checked) {
    ShowPointA->setChecked(checked);
    ShowPointAExecute();
  });
  Graph3D = new QCheckBox(qs(online_text::kGraph3D), Extras);
  Graph3D->setObjectName(QStringLiteral("Graph3D"));
  connect(Graph3D, &QCheckBox::clicked, this, &TOnlineForm::Graph3DClick);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(ShowPoint);
  boxes->addWidget(Graph3D);
  boxes->addStretch();
  auto* side = new QVBoxLayout;
  side->addLayout(readout);
  // Hidden until a speed is to be shown; it sits between the readout and the check boxes.
  VehicleSpeed = new QLabel(Extras);
  VehicleSpeed->setObjectName(QStringLiteral("VehicleSpeed"));
  VehicleSpeed->setStyleSheet(QStringLiteral("font-weight: bold;"));
  VehicleSpeed->hide();
  side->addWidget(VehicleSpeed);
  side->addLayout(boxes);
  side->addStretch();
  grid->addLayout(side, 0, 1);

  // The lamp panel: the error lamps with their counters, then the flag lamps.
  auto* lamps = new QGridLayout;
  lamps->setVerticalSpacing(1);
  int errorRow = 0;
  int flagRow = 0;
  for (const auto& row : online_table::kLamps) {
    auto* lamp = new TLamp(Extras);
    lamp->setObjectName(qs(row.name));
    m_lamps.insert(lamp->objectName(), lamp);
    auto* text = new QLabel(qs(row.text), Extras);
    if (row.error) {
      lamps->addWidget(lamp, errorRow, 0);
      lamps->addWidget(text, errorRow, 1);
      // The counter's object name comes from the table row, and counterLabel() finds it under that
      // name. Only error lamps get a counter.
      auto* counter = new QLabel(QStringLiteral("0"), Extras);
      counter->setObjectName(qs(row.counter));
      setTextColor(counter, Qt::red);
      counter->setMinimumWidth(36);
      counter->installEventFilter(this);  // right click resets it
      lamps->addWidget(counter, errorRow, 2);
      m_counterLabels.insert(counter->objectName(), counter);
      ++errorRow;
    } else {
      lamps->addWidget(lamp, flagRow, 4);
      lamps->addWidget(text, flagRow, 5);
      ++flagRow;
    }
  }
  lamps->setColumnMinimumWidth(3, 12);
  lamps->setColumnStretch(6, 1);
  // The lamp panel spans both columns under the chart and the readout.
  grid->addLayout(lamps, 1, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(0, 1);
}

void TOnlineForm::buildAnalisator() {
  Analisator = new QWidget;
  Analisator->setObjectName(QStringLiteral("Analisator"));
  PageControl->addTab(Analisator, qs(online_text::kAnalisator));
  auto* layout = new QVBoxLayout(Analisator);
  layout->setContentsMargins(2, 2, 2, 2);
  AnalysOnline = new QCustomPlot(Analisator);
  AnalysOnline->setObjectName(QStringLiteral("AnalysOnline"));
  layout->addWidget(AnalysOnline);
}

// The bar holds three parts, top to bottom: the slider row, the button row and the status line.
// The caller adds the bar under the tabs.
QWidget* TOnlineForm::buildBottomBar() {
  auto* bar = new QWidget(this);
  auto* rows = new QVBoxLayout(bar);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  // The slider has a row of its own, so it takes the window's whole width.
  auto* sliderRow = new QHBoxLayout;
  sliderRow->setContentsMargins(4, 0, 4, 0);
  PacketSlider = new QSlider(Qt::Horizontal, bar);
  PacketSlider->setObjectName(QStringLiteral("PacketSlider"));
  // An empty range while disabled keeps the slider at 0. startPlayback sets the maximum from the
  // log's record count.
  PacketSlider->setRange(0, 0);
  PacketSlider->setEnabled(false);
  PacketSlider->setToolTip(QString::fromUtf8(shell_text::kSliderHint));
  sliderRow->addWidget(PacketSlider, 1);
  PacketCaption = new QLabel(bar);
  PacketCaption->setObjectName(QStringLiteral("PacketCaption"));
  PacketCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PacketCaption->setVisible(false);  // shown while a log is loaded
  sliderRow->addWidget(PacketCaption);
  rows->addLayout(sliderRow);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(3);
  rows->addLayout(row);
  // The button is bound to its action, so it shows the action's icon and follows its enabled
  // state. Writing through the reference fills the public pointer (Play, Pause, …).
  auto button = [bar, row](QToolButton*& b, const char* name, QAction* action) {
    b = new QToolButton(bar);
    b->setObjectName(QString::fromUtf8(name));
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    row->addWidget(b);
  };
  // Each transport button tells what it does and its key.
  auto hint = [](QAction* action, const char* text) {
    action->setToolTip(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(text),
                                                     action->shortcut().toString(QKeySequence::NativeText)));
  };
  hint(PlayA, shell_text::kPlayHint);
  hint(PauseA, shell_text::kPauseHint);
  hint(StopA, shell_text::kStopHint);
  hint(RecA, shell_text::kRecHint);
  button(Play, "Play", PlayA);
  button(Pause, "Pause", PauseA);
  button(Stop, "Stop", StopA);
  button(Rec, "Rec", RecA);
  // Unlike the list actions, this one is built directly. It has no shortcut and no category, and
  // it is not added to the window.
  ExportCsv = new QAction(QString::fromUtf8(log_text::kExportCsv), this);
  ExportCsv->setObjectName(QStringLiteral("ExportCsv"));
  ExportCsv->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  ExportCsv->setToolTip(QString::fromUtf8(log_text::kExportCsv));
  connect(ExportCsv, &QAction::triggered, this, &TOnlineForm::ExportCsvExecute);
  QToolButton* exportButton = nullptr;
  button(exportButton, "ExportCsvButton", ExportCsv);

  row->addWidget(new QLabel(qs(online_text::kSpeed), bar));
  Speed = new QSpinBox(bar);
  Speed->setObjectName(QStringLiteral("Speed"));
  // stepDelayMs reads this value afresh at each playback step, so a change here acts from the next
  // step. It starts at 50.
  Speed->setRange(0, 100);
  Speed->setValue(50);
  // A value of zero or below is replaced by what SpeedChange returns for it. setValue here emits
  // valueChanged again, with the new value.
  connect(Speed, &QSpinBox::valueChanged, this, [this](int v) {
    if (v <= 0) Speed->setValue(SpeedChange(v));
  });
  row->addWidget(Speed);
  row->addStretch(1);

  // The work mode and the label count stand at the slider's end, so that the buttons' row
  // fits the window's smallest width.
  sliderRow->addSpacing(6);
  sliderRow->addWidget(new QLabel(qs(online_text::kWorkMode), bar));
  // The text is built from a pointer and a length, so it takes exactly the first entry's
  // characters.
  WorkModeText = new QLabel(QString::fromUtf8(kWorkModeTexts[0].data(), kWorkModeTexts[0].size()), bar);
  WorkModeText->setObjectName(QStringLiteral("WorkModeText"));
  WorkModeText->setMinimumWidth(50);
  sliderRow->addWidget(WorkModeText);
  sliderRow->addWidget(new QLabel(qs(online_text::kLabelCount), bar));
  // Shows the count of labels; it starts at "0".
  Label14 = new QLabel(QStringLiteral("0"), bar);
  Label14->setObjectName(QStringLiteral("Label14"));
  Label14->setMinimumWidth(24);
  sliderRow->addWidget(Label14);
  AddOnline = new QPushButton(qs(online_text::kAddOnline), bar);
  AddOnline->setObjectName(QStringLiteral("AddOnline"));
  connect(AddOnline, &QPushButton::clicked, this, &TOnlineForm::AddOnlineClick);
  row->addWidget(AddOnline);
  auto* analysis = new QPushButton(QString::fromUtf8(analysis_text::kTitle), bar);
  analysis->setObjectName(QStringLiteral("LogAnalysisB"));
  // Both windows are opened with the shared application context, not with this window.
  connect(analysis, &QPushButton::clicked, this, [this] { openLogAnalysis(m_app); });
  row->addWidget(analysis);
  auto* viewer = new QPushButton(QString::fromUtf8(kLogViewButtonText.data(), kLogViewButtonText.size()), bar);
  viewer->setObjectName(QStringLiteral("LogViewB"));
  connect(viewer, &QPushButton::clicked, this, [this] { openLogViewer(m_app); });
  row->addWidget(viewer);

  StatusBar = new QStatusBar(bar);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  // The dials need the height: the line is there only while it has something to say.
  StatusBar->setVisible(false);
  // The line appears with any message and hides once the message is cleared or times out. The
  // connection's context object is the status bar, so it ends with the bar.
  connect(StatusBar, &QStatusBar::messageChanged, StatusBar,
          [this](const QString& text) { StatusBar->setVisible(!text.isEmpty()); });
  rows->addWidget(StatusBar);
  return bar;
}

}  // namespace zelt

// The controls, actions and context menu of the calibration map window.
#include <qcustomplot.h>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "UOZForm_f.h"
#include "link/controller_link.h"
#include "maps_captions.h"
#include "monitor/AnalysisForm_f.h"
#include "monitor/LogViewForm_f.h"
#include "text/log_view_texts.h"
#include "monitor/analysis_captions.h"
#include "UOZTableForm_f.h"
#include "text/maps_texts.h"
#include "text/table_texts.h"
#include "text/params_texts.h"

namespace zelt {
namespace {

// Creates an action owned by owner and added to it, so its shortcut fires while the window is
// active. An empty caption suits key-only actions. A non-empty hint becomes both the tooltip and
// the status tip.
QAction* makeAction(QWidget* owner, const char* name, const QString& caption, const QKeySequence& shortcut,
                    bool checkable = false, const QString& hint = QString()) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WindowShortcut);
  action->setCheckable(checkable);
  if (!hint.isEmpty()) {
    action->setToolTip(hint);
    action->setStatusTip(hint);
  }
  owner->addAction(action);
  return action;
}

// Builds Ctrl+Alt plus the given key, the modifier set used for the window's menu commands.
QKeySequence ctrlAlt(Qt::Key key) {
  return QKeySequence(Qt::CTRL | Qt::ALT | key);
}

}  // namespace

// Creates the controls and stacks them: a top row, then the graph, the bottom row and the status
// bar. buildHistory reads the layout's first item as the top row, so the top row must stay first.
void TUOZForm::buildControls() {
  GraphUOZ = new QCustomPlot(this);
  GraphUOZ->setObjectName(QStringLiteral("GraphUOZ"));
  // StrongFocus lets the graph take keyboard focus by click and by Tab.
  GraphUOZ->setFocusPolicy(Qt::StrongFocus);
  GraphUOZ->setMinimumSize(480, 320);

  UOZNum = new QComboBox(this);
  UOZNum->setObjectName(QStringLiteral("UOZNum"));
  for (std::string_view item : kCharacteristicItems) UOZNum->addItem(mapsText(item));
  UOZNum->setCurrentIndex(0);

  RashNumTrack = new QSlider(Qt::Horizontal, this);
  RashNumTrack->setObjectName(QStringLiteral("RashNumTrack"));
  // The slider and the spin box share the range 1 to kLoadCurvesPerCharacteristic. The slider
  // feeds the spin box, and setValue clamps, so stepping past either end does nothing.
  RashNumTrack->setRange(1, kLoadCurvesPerCharacteristic);
  // A page step of 1 makes a click on the groove move one load curve.
  RashNumTrack->setPageStep(1);
  RashNumTrack->setTickPosition(QSlider::TicksBelow);
  RashNumTrack->setValue(1);

  RashNum = new QSpinBox(this);
  RashNum->setObjectName(QStringLiteral("RashNum"));
  RashNum->setRange(1, kLoadCurvesPerCharacteristic);
  // Without buttons, the value changes by typing, by the slider or by PageUp and PageDown.
  RashNum->setButtonSymbols(QAbstractSpinBox::NoButtons);
  RashNum->setValue(1);

  UOZPointData = new QLabel(QString::fromUtf8(captions::kPointDataStart), this);
  UOZPointData->setObjectName(QStringLiteral("UOZPointData"));
  // The read-out changes with every point: it has a width of its own and never pushes the
  // window wider (a longer text is cut at its end; the whole of it is in the hint).
  UOZPointData->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The minimum width is a sample read-out line measured in the label's font, plus 8 pixels.
  UOZPointData->setMinimumWidth(UOZPointData->fontMetrics().horizontalAdvance(QStringLiteral(
                                    "Значения точки - Температура(гр. С): 120   УОЗ(ПКВ): -22.5")) +
                                8);

  ProgressU = new QProgressBar(this);
  ProgressU->setObjectName(QStringLiteral("ProgressU"));
  ProgressU->setRange(0, kTransferProgressMax);
  ProgressU->setValue(0);
  ProgressU->setTextVisible(false);

  LoadTableFromBlock_B = new QToolButton(this);
  LoadTableFromBlock_B->setObjectName(QStringLiteral("LoadTableFromBlock_B"));
  SaveTableToBlock_B = new QToolButton(this);
  SaveTableToBlock_B->setObjectName(QStringLiteral("SaveTableToBlock_B"));
  AddData = new QPushButton(QString::fromUtf8(captions::kAddDataCaption), this);
  AddData->setObjectName(QStringLiteral("AddData"));
  RepozitB = new QPushButton(QString::fromUtf8(captions::kRepozitButtonCaption), this);
  RepozitB->setObjectName(QStringLiteral("RepozitB"));

  Nakopl = new QComboBox(this);
  Nakopl->setObjectName(QStringLiteral("Nakopl"));
  for (std::string_view item : kDwellChoiceItems) Nakopl->addItem(mapsText(item));
  Nakopl->setCurrentIndex(0);
  // Starts hidden, and a hidden widget takes no room in the top row.
  Nakopl->setVisible(false);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QString::fromUtf8(captions::kUOZNumLabel), this));
  top->addWidget(UOZNum);
  top->addWidget(Nakopl);
  top->addSpacing(12);
  top->addWidget(new QLabel(QString::fromUtf8(captions::kRashNumLabel), this));
  // Stretch 1 gives the slider all spare width in the top row.
  top->addWidget(RashNumTrack, 1);
  top->addWidget(RashNum);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(UOZPointData, 1);
  bottom->addWidget(ProgressU);
  bottom->addWidget(LoadTableFromBlock_B);
  bottom->addWidget(SaveTableToBlock_B);
  bottom->addWidget(AddData);
  bottom->addWidget(RepozitB);
  // The analysis button is kept in no member. Clicking it opens the log analysis over the
  // application context.
  auto* analysis = new QPushButton(QString::fromUtf8(analysis_text::kTitle), this);
  analysis->setObjectName(QStringLiteral("LogAnalysisB"));
  connect(analysis, &QPushButton::clicked, this, [this] { openLogAnalysis(m_app); });
  bottom->addWidget(analysis);
  UOZTableB = new QPushButton(mapsText(text::kTableButton), this);
  UOZTableB->setObjectName(QStringLiteral("UOZTableB"));
  UOZTableB->setToolTip(mapsText(text::kTableButtonHint));
  bottom->addWidget(UOZTableB);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  // Stretch 1 on the graph means resizing the window grows only the graph.
  layout->addWidget(GraphUOZ, 1);
  layout->addLayout(bottom);
  layout->addWidget(StatusBar);
}

// Creates every action of the window and wires the actions and controls to their handlers.
// UOZTableB, the tool buttons and RashNum are dereferenced here, so buildControls must run first.
void TUOZForm::buildActions() {
  LogVisibleA = makeAction(this, "LogVisibleA", QString::fromUtf8(captions::kLogVisibleCaption),
                           ctrlAlt(Qt::Key_G), true);
  // Only LogVisibleA starts checked; the other checkable actions start unchecked.
  LogVisibleA->setChecked(true);
  ShowValueA = makeAction(this, "ShowValueA", QString::fromUtf8(captions::kShowValueCaption),
                          ctrlAlt(Qt::Key_V), true);
  UOZVisibleA = makeAction(this, "UOZVisibleA", QString::fromUtf8(captions::kUOZVisibleCaption),
                           ctrlAlt(Qt::Key_A), true);
  ShowRashSosedA = makeAction(this, "ShowRashSosedA", QString::fromUtf8(captions::kShowRashSosedCaption),
                              ctrlAlt(Qt::Key_F), true);
  // The point and curve actions have no caption: they exist for their plain keys, which FieldKeys
  // passes to an input field that has focus.
  PointLeftA = makeAction(this, "PointLeftA", QString(), QKeySequence(Qt::Key_Left));
  PointRightA = makeAction(this, "PointRightA", QString(), QKeySequence(Qt::Key_Right));
  PointUpA = makeAction(this, "PointUpA", QString(), QKeySequence(Qt::Key_Up));
  PointDownA = makeAction(this, "PointDownA", QString(), QKeySequence(Qt::Key_Down));
  TempPointA = makeAction(this, "TempPointA", QString(), QKeySequence(Qt::Key_Space));
  RashUpA = makeAction(this, "RashUpA", QString(), QKeySequence(Qt::Key_PageUp));
  RashDownA = makeAction(this, "RashDownA", QString(), QKeySequence(Qt::Key_PageDown));
  LoadDataFromFileA =
      makeAction(this, "LoadDataFromFileA", mapsText(kMapLoadActionCaption), ctrlAlt(Qt::Key_L));
  // Ctrl+Alt+Z opens the save. It is a different key from the history's undo, Ctrl+Z.
  SaveDataToFileA = makeAction(this, "SaveDataToFileA", mapsText(kMapSaveActionCaption), ctrlAlt(Qt::Key_Z));
  RepozitA = makeAction(this, "RepozitA", QString::fromUtf8(captions::kRepozitCaption), ctrlAlt(Qt::Key_I));
  LoadTableFromBlockA =
      makeAction(this, "LoadTableFromBlockA", QString::fromUtf8(captions::kLoadTableCaption),
                 ctrlAlt(Qt::Key_B), false, QString::fromUtf8(captions::kLoadTableHint));
  SaveTableToBlockA = makeAction(this, "SaveTableToBlockA", QString::fromUtf8(captions::kSaveTableCaption),
                                 ctrlAlt(Qt::Key_E), false, QString::fromUtf8(captions::kSaveTableHint));
  LoadParamsFromBlockA = makeAction(this, "LoadParamsFromBlockA", mapsText(text::kLoadParamsCommand),
                                    ctrlAlt(Qt::Key_P), false, mapsText(text::kLoadParamsHint));
  SaveParamsToBlockA = makeAction(this, "SaveParamsToBlockA", mapsText(text::kSaveParamsCommand),
                                  ctrlAlt(Qt::Key_W), false, mapsText(text::kSaveParamsHint));

  UOZTableA = makeAction(this, "UOZTableA", mapsText(text::kTableWindowCaption), QKeySequence(Qt::CTRL | Qt::Key_T));
  connect(UOZTableA, &QAction::triggered, this, [this] {
    TUOZTableForm& table = tableForm();
    table.show();
    table.raise();
    table.activateWindow();
  });
  // The button only triggers the action, so both go through the same handler.
  connect(UOZTableB, &QPushButton::clicked, UOZTableA, &QAction::trigger);

  // A default action gives each tool button that action's text and enabled state, so
  // updateTransferActions governs the buttons as well.
  LoadTableFromBlock_B->setDefaultAction(LoadTableFromBlockA);
  SaveTableToBlock_B->setDefaultAction(SaveTableToBlockA);

  connect(LogVisibleA, &QAction::triggered, this, [this] { LogVisibleAExecute(); });
  connect(ShowValueA, &QAction::triggered, this, [this] { ShowValueAExecute(); });
  connect(UOZVisibleA, &QAction::triggered, this, [this] { UOZVisibleAExecute(); });
  connect(ShowRashSosedA, &QAction::triggered, this, [this] { ShowRashSosedAExecute(); });
  connect(PointLeftA, &QAction::triggered, this, [this] { keyMove(&MapEditor::selectPrevious); });
  connect(PointRightA, &QAction::triggered, this, [this] { keyMove(&MapEditor::selectNext); });
  connect(PointUpA, &QAction::triggered, this, [this] { keyStep(&MapEditor::raise); });
  connect(PointDownA, &QAction::triggered, this, [this] { keyStep(&MapEditor::lower); });
  connect(TempPointA, &QAction::triggered, this, [this] { keyMove(&MapEditor::toggleAnchor); });
  // setValue clamps to the spin box range, and the change reaches RashNumChange through
  // valueChanged.
  connect(RashUpA, &QAction::triggered, this, [this] { RashNum->setValue(RashNum->value() + 1); });
  connect(RashDownA, &QAction::triggered, this, [this] { RashNum->setValue(RashNum->value() - 1); });
  connect(LoadDataFromFileA, &QAction::triggered, this, [this] { LoadDataFromFileAExecute(); });
  connect(SaveDataToFileA, &QAction::triggered, this, [this] { SaveDataToFileAExecute(); });
  connect(RepozitA, &QAction::triggered, this, [this] { RepozitAExecute(); });
  connect(LoadTableFromBlockA, &QAction::triggered, this, [this] { LoadTableFromBlockAExecute(); });
  connect(SaveTableToBlockA, &QAction::triggered, this, [this] { SaveTableToBlockAExecute(); });
  connect(LoadParamsFromBlockA, &QAction::triggered, this, [this] { LoadParamsFromBlockAExecute(); });
  connect(SaveParamsToBlockA, &QAction::triggered, this, [this] { SaveParamsToBlockAExecute(); });
  connect(AddData, &QPushButton::clicked, this, [this] { AddDataClick(); });
  connect(RepozitB, &QPushButton::clicked, RepozitA, &QAction::trigger);

  connect(UOZNum, &QComboBox::currentIndexChanged, this, [this] { UOZNumChange(); });
  // The slider drives the spin box. The spin box's own changes go only to RashNumChange.
  connect(RashNumTrack, &QSlider::valueChanged, RashNum, &QSpinBox::setValue);
  connect(RashNum, &QSpinBox::valueChanged, this, [this](int value) { RashNumChange(value); });
  // activated fires only on a user's choice. currentIndexChanged, used for UOZNum, also fires when
  // the index is set in code.
  connect(Nakopl, &QComboBox::activated, this, [this](int index) { NakoplChange(index); });
  // Sets the transfer actions' enabled state once before any exchange.
  updateTransferActions();
}

// Builds the context menu: the view toggles, a load submenu and a save submenu, each with a
// controller submenu, then the log viewer. buildHistory appends to PopupUOZ later, so this must
// run before it.
void TUOZForm::buildPopupMenu() {
  PopupUOZ = new QMenu(this);
  PopupUOZ->setObjectName(QStringLiteral("PopupUOZ"));
  PopupUOZ->addAction(ShowRashSosedA);
  PopupUOZ->addAction(ShowValueA);
  PopupUOZ->addAction(RepozitA);
  QMenu* load = PopupUOZ->addMenu(QString::fromUtf8(captions::kLoadDataMenu));
  load->addAction(LoadDataFromFileA);
  QMenu* fromBlock = load->addMenu(QString::fromUtf8(captions::kFromBlockMenu));
  fromBlock->addAction(LoadTableFromBlockA);
  fromBlock->addAction(LoadParamsFromBlockA);
  QMenu* save = PopupUOZ->addMenu(QString::fromUtf8(captions::kSaveDataMenu));
  save->addAction(SaveDataToFileA);
  QMenu* toBlock = save->addMenu(QString::fromUtf8(captions::kToBlockMenu));
  toBlock->addAction(SaveTableToBlockA);
  toBlock->addAction(SaveParamsToBlockA);
  PopupUOZ->addAction(UOZVisibleA);
  // The caption is built with its explicit length, because a string_view's data need not end in a
  // null. This action belongs to the menu, not the window, and has no shortcut.
  PopupUOZ->addAction(QString::fromUtf8(kLogViewButtonText.data(), kLogViewButtonText.size()), this,
                      [this] { openLogViewer(m_app); });
}

}  // namespace zelt

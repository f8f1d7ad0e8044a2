// The undo history, the marks of kept and pending changes, the question before the program
// ends, and the compared map's curve of the calibration map window.
#include <qcustomplot.h>
#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUndoView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "CompareForm_f.h"
#include "UOZForm_f.h"
#include "UOZHistory.h"
#include "history_view_delegate.h"
#include "maps/history_steps.h"
#include "maps_captions.h"
#include "params/ParamsForm_f.h"
#include "shell/app_context.h"
#include "text/history_texts.h"
#include "text/maps_texts.h"
#include "text/sync_texts.h"

namespace zelt {
namespace {

const QColor kOtherCurveColour(0xFF, 0x8C, 0x00);  // dark orange, apart from every profile colour

// Builds a modal warning box with four buttons and maps the clicked one onto a QuitChoice. Closing
// with Escape presses the cancel button, and any other way out also ends as Cancel. The write
// button is disabled when canWrite is false, so WriteController comes back only when the caller
// allowed it.
TUOZForm::QuitChoice askQuit(QWidget* parent, bool canWrite) {
  QMessageBox box(QMessageBox::Warning, mapsText(kMapsQuestionTitle), mapsText(text::kQuitQuestion),
                  QMessageBox::NoButton, parent);
  QPushButton* save = box.addButton(mapsText(text::kQuitSaveFile), QMessageBox::AcceptRole);
  QPushButton* write = box.addButton(mapsText(text::kQuitWriteController), QMessageBox::AcceptRole);
  write->setEnabled(canWrite);
  QPushButton* discard = box.addButton(mapsText(text::kQuitDiscard), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(mapsText(text::kQuitCancel), QMessageBox::RejectRole);
  // Enter picks saving to a file; Escape picks cancel.
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == save) return TUOZForm::QuitChoice::SaveFile;
  if (box.clickedButton() == write) return TUOZForm::QuitChoice::WriteController;
  if (box.clickedButton() == discard) return TUOZForm::QuitChoice::Discard;
  return TUOZForm::QuitChoice::Cancel;
}

}  // namespace

// Creates the undo history over the application's map, then the undo, redo, history, compare and
// restore actions, and the map state label. PopupUOZ and the window layout are dereferenced here,
// so buildPopupMenu and buildControls must already have run.
void TUOZForm::buildHistory() {
  m_history = new UOZHistory(m_app.map(), this, &m_app.curveOrigin());
  // confirmQuit asks through this member rather than calling askQuit directly.
  quitQuestion = askQuit;
  QUndoStack& stack = m_history->stack();

  // The stack keeps this action's enabled state and text in step with the step that can be undone.
  // With nothing to undo, the action is disabled.
  UndoA = stack.createUndoAction(this, mapsText(text::kUndoCaption));
  UndoA->setObjectName(QStringLiteral("UndoA"));
  UndoA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  RedoA = stack.createRedoAction(this, mapsText(text::kRedoCaption));
  RedoA->setObjectName(QStringLiteral("RedoA"));
  // Redo has two shortcuts. FieldKeys checks a pressed key against every entry of shortcuts(), so
  // both keys are handled there.
  RedoA->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  HistoryA = new QAction(mapsText(text::kHistoryCaption), this);
  HistoryA->setObjectName(QStringLiteral("HistoryA"));
  CompareA = new QAction(mapsText(text::kCompareCaption), this);
  CompareA->setObjectName(QStringLiteral("CompareA"));
  RestoreBackupA = new QAction(mapsText(sync_text::kRestoreBackupCaption), this);
  RestoreBackupA->setObjectName(QStringLiteral("RestoreBackupA"));
  // With WindowShortcut context, the keys work anywhere inside this window, and FieldKeys decides
  // between a field and the window. addAction on the window is what makes the shortcuts fire while
  // the menu is closed.
  for (QAction* action : {UndoA, RedoA, HistoryA, CompareA, RestoreBackupA}) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }
  PopupUOZ->addSeparator();
  PopupUOZ->addAction(UndoA);
  PopupUOZ->addAction(RedoA);
  PopupUOZ->addAction(HistoryA);
  PopupUOZ->addAction(CompareA);
  PopupUOZ->addAction(RestoreBackupA);
  connect(RestoreBackupA, &QAction::triggered, this, [this] { RestoreBackupAExecute(); });

  connect(HistoryA, &QAction::triggered, this, [this] {
    // The tool window is built on the first trigger and kept. Later triggers only show it and
    // raise it.
    if (m_historyWindow == nullptr) {
      // A list of every step; clicking one takes the map back (or forward) to it.
      m_historyWindow = new QWidget(this, Qt::Tool);
      m_historyWindow->setObjectName(QStringLiteral("HistoryWindow"));
      m_historyWindow->setWindowTitle(mapsText(text::kHistoryCaption));
      auto* view = new QUndoView(&m_history->stack(), m_historyWindow);
      view->setObjectName(QStringLiteral("HistoryView"));
      // The empty row stands for the state before the first step. It uses the history's own start
      // label when that label is set, and the generic text otherwise.
      view->setEmptyLabel(m_history->startLabel().isEmpty() ? mapsText(text::kHistoryStart)
                                                            : m_history->startLabel());
      view->setItemDelegate(new UndoneStepsDelegate(m_history->stack(), view));
      // The delegate reads the stack's position: the rows repaint as it moves.
      connect(&m_history->stack(), &QUndoStack::indexChanged, view->viewport(),
              qOverload<>(&QWidget::update));
      auto* layout = new QVBoxLayout(m_historyWindow);
      layout->setContentsMargins(2, 2, 2, 2);
      layout->addWidget(view);
      // The history window is a separate window, so the main window's WindowShortcut keys do not
      // reach it. Adding undo and redo here lets Ctrl+Z and the redo keys work while it has focus.
      m_historyWindow->addActions({UndoA, RedoA});
      m_historyWindow->resize(360, 420);
    }
    m_historyWindow->show();
    m_historyWindow->raise();
  });
  // The compare window is created on first use through compareForm and reused after that.
  connect(CompareA, &QAction::triggered, this, [this] {
    TCompareForm& compare = compareForm();
    compare.show();
    compare.raise();
    compare.activateWindow();
  });

  MapStateLabel = new QLabel(this);
  MapStateLabel->setObjectName(QStringLiteral("MapStateLabel"));
  MapStateLabel->setStyleSheet(QStringLiteral("color: #a00000"));
  // The label goes into the first item of the outer box layout, which buildControls fills with the
  // top row. If the layout is not shaped like that, the label is created but placed nowhere.
  if (auto* outer = qobject_cast<QBoxLayout*>(layout())) {
    if (auto* top = qobject_cast<QBoxLayout*>(outer->itemAt(0)->layout())) {
      top->addSpacing(8);
      top->addWidget(MapStateLabel);
    }
  }

  // The history reports which parts of the map a step touched as a bit mask, tested against
  // kMapPartParams.
  connect(m_history, &UOZHistory::applied, this, [this](unsigned parts) { historyApplied(parts); });
  connect(m_history, &UOZHistory::marksChanged, this, [this] { updateMapMarks(); });
  // Called once here so the title and label match the starting state before any signal arrives.
  updateMapMarks();
}

// When the params part changed, the params form re-reads its values and the sync is told that
// params were loaded. The curves are refreshed and redrawn whatever the mask holds.
void TUOZForm::historyApplied(unsigned parts) {
  if ((parts & kMapPartParams) != 0) {
    if (m_app.ParamsForm != nullptr) m_app.ParamsForm->UnPackEEPROM();
    m_app.sync().paramsLoaded();
  }
  // The editor takes the values up as they are: drawing them must not change the map again,
  // or undo would not give back exactly what was there.
  m_editor.refresh();
  drawCurves();
}

// An unsaved change in either the curves history or the params adds " *" to the title. The label
// joins the marks with "; ", for example the unsaved mark and the controller-difference mark
// together. The label is hidden when there are no marks.
void TUOZForm::updateMapMarks() {
  const bool unsaved = m_history->unsaved() || m_app.sync().paramsUnsaved();
  const bool pending = m_app.sync().curvesDifferFromController();
  const QString caption = QString::fromUtf8(captions::kUOZFormCaption);
  setWindowTitle(unsaved ? caption + QStringLiteral(" *") : caption);
  QStringList marks;
  if (unsaved) marks << mapsText(text::kUnsavedMark);
  if (pending) marks << mapsText(text::kDiffersFromControllerMark);
  MapStateLabel->setText(marks.join(QStringLiteral("; ")));
  MapStateLabel->setVisible(!marks.isEmpty());
}

// Opens a point step. A missing or out-of-range hit leaves m_pointBefore empty, so the matching
// finishPointStep records nothing. A valid hit opens the history step first, then copies the whole
// curve so the points that moved can be found later.
void TUOZForm::startPointStep(std::optional<int> hit) {
  m_pointBefore.reset();
  if (!hit || *hit < 0 || *hit >= m_editor.pointCount()) {
    return;
  }
  m_history->begin();
  m_pointBefore = m_editor.value(*hit);
  m_curveBefore.clear();
  for (int i = 0; i < m_editor.pointCount(); ++i) m_curveBefore.push_back(m_editor.value(i));
}

void TUOZForm::finishPointStep() {
  if (!m_pointBefore) {
    return;
  }
  // The shift is the selected point's value now, minus the value captured at the hit point.
  const double shift = m_editor.value(m_editor.selectedPoint()) - *m_pointBefore;
  m_pointBefore.reset();
  const int c = m_editor.characteristic();
  // A step that moved one point names it; one that moved a stretch names the curve.
  std::vector<int> moved;
  // Only indices present in both the current curve and the copy are compared.
  for (int i = 0; i < m_editor.pointCount() && i < static_cast<int>(m_curveBefore.size()); ++i) {
    if (m_editor.value(i) != m_curveBefore[static_cast<std::size_t>(i)]) moved.push_back(i);
  }
  // If only point 3 moved, by +1.5, the text names point 3's grid value and the 1.5 shift. If
  // several points moved, or none did, the text describes the curve with the selected point's
  // shift.
  const std::string text = moved.size() == 1
                               ? onePointStep(c, m_editor.loadCurve(), m_editor.gridValue(moved.front()),
                                              m_editor.value(moved.front()) -
                                                  m_curveBefore[static_cast<std::size_t>(moved.front())],
                                              systemDecimalSeparator())
                               : pointShiftStep(c, m_editor.loadCurve(), shift, systemDecimalSeparator());
  m_history->record(QString::fromStdString(text));
}

// The comparison is on only while the compare window exists, is visible and holds another map. The
// extra graph is added on the switch to on and removed on the switch to off, so the flag and the
// pointer stay in step.
void TUOZForm::updateCompareSeries() {
  const bool on = m_compare != nullptr && m_compare->isVisible() && m_compare->other().has_value();
  if (on && OtherUOZ == nullptr) {
    // Exists only while a comparison is on view.
    OtherUOZ = GraphUOZ->addGraph();
    OtherUOZ->setName(mapsText(text::kCompareOtherSeries));
    OtherUOZ->setPen(QPen(kOtherCurveColour, 2, Qt::DashLine));
    OtherUOZ->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(kOtherCurveColour, 1), Qt::white, 5));
  } else if (!on && OtherUOZ != nullptr) {
    GraphUOZ->removeGraph(OtherUOZ);
    OtherUOZ = nullptr;
  }
  if (on) {
    QVector<double> xs;
    QVector<double> ys;
    const CalibrationSet& other = m_compare->other()->calibration();
    for (int i = 0; i < m_editor.pointCount(); ++i) {
      xs << m_editor.gridValue(i);
      // The same slot and point index as the curve on view are read, so the other map's curve
      // lines up point for point with this one.
      ys << other.value(m_editor.currentSlot(), i);
    }
    // The true argument tells QCustomPlot that the keys are already sorted, so it does not sort
    // them.
    OtherUOZ->setData(xs, ys, true);
    UOZ->setName(mapsText(text::kCompareThisSeries));
  } else {
    UOZ->setName(QStringLiteral("UOZ"));
  }
  // The legend names only the two maps' curves; the markers and neighbours stay out of it.
  GraphUOZ->legend->clearItems();
  if (on) {
    UOZ->addToLegend();
    OtherUOZ->addToLegend();
  }
  GraphUOZ->legend->setVisible(on);
}

// Creates the compare window lazily and hands it this window's dialogs. Each comparison updates
// the series and asks for a queued replot, which QCustomPlot merges into one repaint on the next
// event loop pass.
TCompareForm& TUOZForm::compareForm() {
  if (m_compare == nullptr) {
    m_compare = new TCompareForm(m_app, *this);
    m_compare->dialogs = dialogs;
    connect(m_compare, &TCompareForm::compared, this, [this] {
      updateCompareSeries();
      GraphUOZ->replot(QCustomPlot::rpQueuedReplot);
    });
  }
  return *m_compare;
}

// Checks three cases in order. A running write asks before anything else. Nothing unsaved lets the
// program end. Otherwise the user chooses how to quit. The return value is whether the program may
// end now.
bool TUOZForm::confirmQuit() {
  ControllerSync& sync = m_app.sync();
  if (sync.writeUnderWay()) {
    // Ending now would cut the write (or the firmware update) short: only when the user says so.
    return dialogs.ask(this, mapsText(sync_text::kQuitDuringWrite));
  }
  if (!m_history->unsaved() && !sync.paramsUnsaved()) {
    return true;
  }
  // m_connected is passed as canWrite, so the write button is enabled only when it is true.
  switch (quitQuestion(this, m_connected)) {
    // Returns true only if saving really cleared both unsaved flags, so a cancelled or failed save
    // keeps the program open.
    case QuitChoice::SaveFile: SaveDataToFileAExecute(); return !m_history->unsaved() && !sync.paramsUnsaved();
    case QuitChoice::WriteController: {
      // The write takes a while and must not be cut off by the program ending: the program
      // ends by itself once the controller acknowledged it, and stays open when it fails.
      sync.setQuitAfterWrite(true);
      // While m_inRequest is set, messages raised during the request are shown at once instead of
      // being queued by tell.
      const bool was = std::exchange(m_inRequest, true);
      const auto refusal = sync.request(Exchange::CurvesWrite);
      m_inRequest = was;
      if (refusal) {
        sync.setQuitAfterWrite(false);
        dialogs.message(this, QString::fromStdString(*refusal));
      }
      updateTransferActions();
      // Always false: the close comes later from curvesAcknowledged, after the controller has
      // answered.
      return false;
    }
    case QuitChoice::Discard: return true;
    case QuitChoice::Cancel: break;
  }
  return false;
}

}  // namespace zelt

namespace zelt {

void TUOZForm::saveCompareScreenshot(const QString& folder) {
  const CalibrationSet saved = m_app.map().calibration();
  const int shown = characteristic();
  // A club member's map: "Бензин 1" a little earlier in the middle speeds on load curves 4..9,
  // and the octane corrector one degree up.
  MapImage other = m_app.map();
  // Changes load curves 4 to 9, points 9 to 15 of each: 42 values. Points 9, 12 and 15 gain 3, the
  // others gain 1.5, so a value of 10 at point 12 becomes 13, and at point 10 becomes 11.5.
  for (int n = 4; n <= 9; ++n) {
    for (int p = 9; p <= 15; ++p) {
      const int slot = CalibrationSet::slotOf(0, n);
      other.calibration().setValue(slot, p, saved.value(slot, p) + (p % 3 == 0 ? 3 : 1.5));
    }
  }
  // The cast back to uint8_t wraps modulo 256, so 255 becomes 1.
  other.params()[2] = static_cast<std::uint8_t>(other.params()[2] + 2);

  TCompareForm& compare = compareForm();
  // Laid out and painted without putting hidden windows on the screen.
  std::vector<QWidget*> hidden;
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(&compare)}) {
    if (!w->isVisible()) {
      hidden.push_back(w);
      w->setAttribute(Qt::WA_DontShowOnScreen, true);
      w->show();
    }
  }
  compare.compareWithMap(other, true, QStringLiteral("club_member.zfd"));
  // When the first group has more than ten rows, its eleventh row is selected for the picture.
  if (QTreeWidgetItem* group = compare.DiffTree->topLevelItem(0);
      group != nullptr && group->childCount() > 10) {
    compare.DiffTree->setCurrentItem(group->child(10));
  }
  // A synchronous replot, so the grab sees the compared curve. The queued replot from compared
  // would come too late.
  GraphUOZ->replot();
  const QPixmap editor = grab();
  const QPixmap list = compare.grab();
  // The two grabs sit side by side with an 8-pixel gap, as tall as the taller grab. The white fill
  // covers the area the shorter grab leaves empty.
  QPixmap both(editor.width() + list.width() + 8, std::max(editor.height(), list.height()));
  both.fill(Qt::white);
  {
    QPainter painter(&both);
    painter.drawPixmap(0, 0, editor);
    painter.drawPixmap(editor.width() + 8, 0, list);
  }
  both.save(QDir(folder).filePath(QStringLiteral("TCompareForm.png")));

  compare.hide();
  for (QWidget* w : hidden) {
    w->hide();
    w->setAttribute(Qt::WA_DontShowOnScreen, false);
  }
  // The calibration copied at the start is put back, and the characteristic that was on view is
  // shown again.
  m_app.map().calibration() = saved;
  showCharacteristic(shown);
}

}  // namespace zelt

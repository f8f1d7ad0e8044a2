/*
 * Ties a MapEditor over the calibration set to the chart, the selectors and the link. The
 * constructor builds controls, actions, menu, chart, history, field keys and sync bindings in that
 * order, then restores stored window and dialog state and runs UOZNumChange to show the first
 * characteristic. A change of characteristic, load curve, preset or hidden-point count always ends
 * in UOZNumChange, which reaches drawCurves and syncPoint. Telemetry records move the live marker
 * and switch the selectors to the characteristic in use, with replots held back by a single-shot
 * timer. Link events enable the transfer actions only while connected and no exchange runs.
 */
#include "UOZForm_f.h"

#include <qcustomplot.h>
#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>

#include "LoadUOZ_f.h"
#include "UOZFormAdd_f.h"
#include "UOZHistory.h"
#include "UOZTableForm_f.h"
#include "maps/dwell_presets.h"
#include "maps/history_steps.h"
#include "maps_captions.h"
#include "shell/MainForm_f.h"
#include "shell/app_context.h"
#include "shell/settings_file.h"
#include "text/history_texts.h"
#include "text/maps_texts.h"
#include "widgets/no_link_mark.h"

namespace zelt {
namespace {
// Settings group under which the window position is stored and restored.
constexpr const char* kGroup = "UOZForm";
}

TUOZForm::TUOZForm(AppContext& app, QWidget* parent)
    : QWidget(parent), m_app(app), m_editor(app.map().calibration()) {
  setWindowTitle(QString::fromUtf8(captions::kUOZFormCaption));
  dialogs = standardMapsDialogs();
  // By default a task window runs modally through QDialog::exec.
  runModal = [](QDialog& dialog) { return dialog.exec(); };
  buildControls();
  buildActions();
  buildPopupMenu();
  buildChart();
  buildHistory();
  buildFieldKeys();
  bindSync();
  NoLinkLabel = new NoLinkMark(this);
  // The mark goes first in the top row only when the outer layout and its first item are both box
  // layouts.
  if (auto* outer = qobject_cast<QBoxLayout*>(layout())) {
    if (auto* top = qobject_cast<QBoxLayout*>(outer->itemAt(0)->layout())) top->insertWidget(0, NoLinkLabel);
  }
  // The window starts in the not-connected state; onConnectedStateEntered switches the mark.
  NoLinkLabel->follow(false);
  // Records arriving within 40 ms of each other only move the marker's data; one full replot
  // follows when the timer runs out.
  m_liveReplotTimer.setSingleShot(true);
  m_liveReplotTimer.setInterval(40);
  connect(&m_liveReplotTimer, &QTimer::timeout, this, [this] { GraphUOZ->replot(); });
  resize(820, 580);
  restoreWindowPosition(m_app.settings(), kGroup, *this);
  loadDialogSettings();

  // At creation every slot is still 0: "Бензин 1", point 0, no anchor.
  m_editor.setHiddenTopPoints(m_app.options().maxRpmVisibleIndex);
  // The hidden-point count is set before UOZNumChange so the first drawing already leaves those
  // points out.
  UOZNumChange();
  // While the oscill option is on the whole window is disabled.
  setEnabled(!m_app.options().oscill);
  connect(&m_app, &AppContext::optionsChanged, this, [this] { optionsChanged(); });
  m_app.link().addObserver(this);
}

// Resets each callback the sync object holds and leaves the link's observers before storing the
// window's state.
TUOZForm::~TUOZForm() {
  ControllerSync& sync = m_app.sync();
  sync.curvesUnkept = nullptr;
  sync.questionOpened = nullptr;
  sync.message = nullptr;
  sync.curvesAcknowledged = nullptr;
  sync.writeStarted = nullptr;
  sync.controllerDataTaken = nullptr;
  sync.controllerCurvesRead = nullptr;
  m_app.link().removeObserver(this);
  saveState();
}

// --- change of characteristic and redraw ---

void TUOZForm::UOZNumChange() {
  // Clamping turns an empty selector's −1 into characteristic 0.
  const int c = std::clamp(UOZNum->currentIndex(), 0, kCharacteristicCount - 1);
  // The preset selector is shown only for characteristic index 7.
  Nakopl->setVisible(c == 7);
  m_editor.changeCharacteristic(c);
  // The load curve controls are enabled only for characteristics that have load curves.
  const bool load = isLoadCharacteristic(c);
  RashNum->setEnabled(load);
  RashNumTrack->setEnabled(load);
  RashUpA->setEnabled(load);
  RashDownA->setEnabled(load);
  const CharacteristicProfile& profile = m_editor.profile();
  // The y range is set here; the x range and ticks come from applyBottomAxis inside drawCurves.
  GraphUOZ->yAxis->setRange(profile.chartYMin(), profile.chartYMax());
  // The scale type goes first so that a linear range with negative values is never forced
  // through the logarithmic axis; `LogVisibleA` keeps its tick whatever the profile says.
  GraphUOZ->xAxis->setScaleType(profile.logarithmic ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
  drawCurves();
}

// Keeps the slider in step with the spin box; the chart is redrawn only when the shown
// characteristic uses load curves.
void TUOZForm::RashNumChange(int value) {
  RashNumTrack->setValue(value);
  m_editor.setLoadCurve(value);
  if (isLoadCharacteristic(m_editor.characteristic())) {
    drawCurves();
  }
}

void TUOZForm::NakoplChange(int index) {
  // Chosen again, a preset is written again: it undoes edits made since.
  if (index < 0 || index >= static_cast<int>(kDwellChoiceItems.size())) {
    return;
  }
  // The preset is applied as one history step named after the preset; the redraw follows only when
  // applyDwellPreset reports a change.
  m_history->step(QString::fromStdString(
                      stepWith(text::kStepDwellPreset, kDwellChoiceItems[static_cast<std::size_t>(index)])),
                  [&] {
                    if (applyDwellPreset(m_app.map().calibration(), static_cast<DwellChoice>(index))) {
                      m_app.curveOrigin().edited();
                      UOZNumChange();
                    }
                  });
}

void TUOZForm::showCharacteristic(int characteristic) {
  {
    // The blocker stops the selector's change signals for this one call, so the change of
    // characteristic runs exactly once, through the explicit call below.
    const QSignalBlocker block(UOZNum);
    UOZNum->setCurrentIndex(std::clamp(characteristic, 0, kCharacteristicCount - 1));
  }
  UOZNumChange();
}

void TUOZForm::refreshCurves() {
  UOZNumChange();
}

void TUOZForm::setHiddenTopPoints(int hidden) {
  m_editor.setHiddenTopPoints(hidden);
  UOZNumChange();
}

void TUOZForm::optionsChanged() {
  setEnabled(!m_app.options().oscill);
  // The editor is told only when the count actually differs, which avoids a redraw for every other
  // option change.
  if (m_app.options().maxRpmVisibleIndex != m_editor.hiddenTopPoints()) {
    setHiddenTopPoints(m_app.options().maxRpmVisibleIndex);
  }
}

void TUOZForm::onAnalyzerSwitched(bool on) {
  setEnabled(!on);
}

// --- keys ---

void TUOZForm::keyMove(void (MapEditor::*move)()) {
  (m_editor.*move)();
  syncPoint();
}

// Each key press is its own history step around the selected point; finishPointStep runs even when
// the key changed nothing.
void TUOZForm::keyStep(bool (MapEditor::*step)()) {
  startPointStep(m_editor.selectedPoint());
  if ((m_editor.*step)()) {
    m_app.curveOrigin().edited();
    syncPoint();
  }
  finishPointStep();
}

// --- live marker and following ---

void TUOZForm::showLiveMarker(const TelemetryRecord& record) {
  const bool on = UOZVisibleA->isChecked();
  // Unticked, the marker is hidden and the selectors do not follow the engine.
  if (on) {
    // A speed of 0 or below clears the marker's data.
    if (record.engineSpeed > 0) {
      LiveMarker->setData(QVector<double>{record.engineSpeed}, QVector<double>{record.advanceAngle});
    } else {
      LiveMarker->data()->clear();  // a stopped engine has no place on a logarithmic axis
    }
    const LiveFollowTarget target = liveFollowTarget(record.workMode(), record.flagByte, record.loadPoint);
    // The characteristic is switched only when it differs, so records that keep the same one cause
    // no redraw.
    if (UOZNum->currentIndex() != target.characteristic) {
      showCharacteristic(target.characteristic);
    }
    if (target.loadCurve && RashNum->value() != *target.loadCurve) {
      RashNumTrack->setValue(*target.loadCurve);
    }
  }
  LiveMarker->setVisible(on);
  scheduleLiveReplot();
  if (m_table != nullptr && m_table->isVisible()) m_table->showLiveCell(record);
}

// Created on first use; the connection to shownCurveChanged is made only then, so it exists once.
TUOZTableForm& TUOZForm::tableForm() {
  if (m_table == nullptr) {
    m_table = new TUOZTableForm(m_app, *this, this);
    connect(this, &TUOZForm::shownCurveChanged, m_table, [this] { m_table->followEditor(); });
  }
  return *m_table;
}

void TUOZForm::scheduleLiveReplot() {
  // While hidden no timer runs; showEvent draws the chart once when it reappears.
  if (!GraphUOZ->isVisible()) {
    m_chartStale = true;
    return;
  }
  if (!m_liveReplotTimer.isActive()) {
    m_liveReplotTimer.start();
  }
}

void TUOZForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_chartStale) {
    m_chartStale = false;
    GraphUOZ->replot(QCustomPlot::rpQueuedReplot);
  }
}

// --- link events ---

void TUOZForm::updateTransferActions() {
  // No exchange while another runs (a transfer, the read of a backup, an open question): the
  // map in memory may be half filled, and a new command would take over the reply the running
  // one waits for.
  const bool free = m_connected && !m_app.sync().busy();
  // The table actions need a connection and an idle sync; the parameter actions also need the lock
  // to be off.
  LoadTableFromBlockA->setEnabled(free);
  SaveTableToBlockA->setEnabled(free);
  LoadParamsFromBlockA->setEnabled(free && !m_paramsLocked);
  SaveParamsToBlockA->setEnabled(free && !m_paramsLocked);
}

const QString& TUOZForm::lastBackupFile() const {
  return m_app.backups().lastBackup();
}

const ControllerHoldings& TUOZForm::holdings() const {
  return m_app.sync().holdings();
}

void TUOZForm::setParameterActionsLocked(bool locked) {
  m_paramsLocked = locked;
  updateTransferActions();
}

namespace {
const QColor kMoneyGreen(192, 220, 192);
}  // namespace

void TUOZForm::onConnectedStateEntered() {
  m_connected = true;
  NoLinkLabel->follow(true);
  updateTransferActions();  // a read after connect may be under way already
  QPalette palette = ProgressU->palette();
  // Money green behind the gauge says the controller is connected.
  palette.setColor(QPalette::Base, kMoneyGreen);
  palette.setColor(QPalette::Window, kMoneyGreen);
  ProgressU->setPalette(palette);
}

void TUOZForm::onLinkLost() {
  m_connected = false;
  NoLinkLabel->follow(false);
  updateTransferActions();
  // A default palette drops the connected colour.
  ProgressU->setPalette(QPalette());
  ProgressU->setValue(0);
}

void TUOZForm::onTransferProgress(int position, int maximum) {
  // A maximum of 0 would turn the bar into a busy indicator; with at least 1 it stays a gauge. The
  // position is then clamped, so (5, 3) shows 3 of 3.
  ProgressU->setMaximum(std::max(maximum, 1));
  ProgressU->setValue(std::clamp(position, 0, ProgressU->maximum()));
  // Progress can end an exchange, so the actions' enabled state is checked again.
  updateTransferActions();
}

// --- stored state ---

void TUOZForm::loadDialogSettings() {
  QSettings& s = m_app.settings();
  // The filter is kept by its text, so that the list may grow; none stored: all map formats.
  const qsizetype index =
      mapOpenFilters().indexOf(s.value(QStringLiteral("UOZForm/OpenDialogFilter")).toString());
  // indexOf is 0-based and the stored index 1-based: a stored text matching the third filter gives
  // 2, stored as 3; a missing or unknown text gives 1, the all-formats filter.
  m_openFilterIndex = index >= 0 ? static_cast<int>(index) + 1 : 1;
  m_openFolder = s.value(QStringLiteral("UOZForm/OpenDialogInitialDir")).toString();
  m_saveFolder = s.value(QStringLiteral("UOZForm/SaveDialogInitialDir")).toString();
}

void TUOZForm::saveDialogSettings() {
  QSettings& s = m_app.settings();
  const QStringList filters = mapOpenFilters();
  // value returns the first filter when the index falls outside the list, such as an index of 0.
  s.setValue(QStringLiteral("UOZForm/OpenDialogFilter"),
             filters.value(m_openFilterIndex - 1, filters.front()));
  // Any value under the index key is removed, so only the filter's text stays stored.
  s.remove(QStringLiteral("UOZForm/OpenDialogFilterIndex"));
  s.setValue(QStringLiteral("UOZForm/OpenDialogInitialDir"), m_openFolder);
  s.setValue(QStringLiteral("UOZForm/SaveDialogInitialDir"), m_saveFolder);
}

void TUOZForm::saveState() {
  saveWindowPosition(m_app.settings(), kGroup, *this);
  saveDialogSettings();
}

// --- screenshots ---

namespace {
// Lays a window out and paints it without putting it on the screen when it is hidden.
template <typename Paint>
void paintShown(QWidget& window, Paint paint) {
  // WA_DontShowOnScreen lets show() lay out and paint a hidden window without it appearing; the
  // window is hidden again and the attribute cleared afterwards.
  const bool wasVisible = window.isVisible();
  if (!wasVisible) {
    window.setAttribute(Qt::WA_DontShowOnScreen, true);
    window.show();
  }
  paint();
  if (!wasVisible) {
    window.hide();
    window.setAttribute(Qt::WA_DontShowOnScreen, false);
  }
}
}  // namespace

void TUOZForm::saveScreenshots(const QString& folder) {
  QDir().mkpath(folder);
  // Drawing clamps curves; a picture must not change the user's map.
  const CalibrationSet saved = m_app.map().calibration();
  const int shown = characteristic();
  const bool neighbours = ShowRashSosedA->isChecked();
  const bool values = ShowValueA->isChecked();
  // The editor's picture shows a load characteristic with neighbours and values; the two actions
  // are toggled on only when they were off.
  if (!isLoadCharacteristic(shown)) showCharacteristic(0);
  if (!neighbours) ShowRashSosedA->trigger();
  if (!values) ShowValueA->trigger();
  paintShown(*this, [&] {
    GraphUOZ->replot();
    grab().save(QDir(folder).filePath(QStringLiteral("TUOZForm.png")));
  });
  // The toggles are undone in reverse order.
  if (!values) ShowValueA->trigger();
  if (!neighbours) ShowRashSosedA->trigger();
  // The set and the characteristic are restored before the other windows are made, since they are
  // built from the shown characteristic.
  m_app.map().calibration() = saved;
  showCharacteristic(shown);

  TUOZFormAdd add(m_app, shown, m_editor.hiddenTopPoints(), this);
  paintShown(add, [&] { add.saveScreenshots(folder); });
  TLoadUOZ load(m_app, QDir(folder).filePath(QStringLiteral("map.zfd")), this);
  paintShown(load, [&] { load.saveScreenshots(folder); });
  // Restored again after the other windows' pictures.
  m_app.map().calibration() = saved;
  showCharacteristic(shown);
  saveCompareScreenshot(folder);
}

void TUOZForm::closeEvent(QCloseEvent* event) {
  // The main window's setTag is called before the close is accepted.
  if (m_app.Main != nullptr) m_app.Main->setTag(2, 0);
  event->accept();
}

}  // namespace zelt

// Options from the settings window, stored properties, action states, the extra window and the
// screenshots of the live monitoring window.
#include <qcustomplot.h>
#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "OnlineFormAdd_f.h"
#include "OnlineForm_f.h"
#include "online_tables.h"
#include "shell/app_context.h"
#include "shell/settings_file.h"
#include "widgets/VDevice.h"

namespace zelt {
namespace {

// Every stored setting sits under this group. For example, key("Width") gives "OnlineForm/Width".
const QString kGroup = QStringLiteral("OnlineForm");
// Used both as the smallest allowed size and as the size when no usable size is stored.
constexpr QSize kClientSize(634, 378);

QString key(const QString& name) {
  return kGroup + QLatin1Char('/') + name;
}

}  // namespace

void TOnlineForm::applyOptions() {
  const DisplayOptions& o = m_app.options();
  // Tachometer: `Scale` first, then the zones, as the `Scale` rule wants.
  const int rpmScale = o.maxRpmVisible / 100;
  TA3nalogGauge* rpm = dial(QStringLiteral("RPM"));
  rpm->setScale(rpmScale);
  rpm->setIndMaximum(rpmScale - 10);
  rpm->setIndMinimum(rpmScale - 10 - 5);
  // The right axis runs from -150 to maxRpmVisible/10 + 50. For example, 8000 gives 850.
  GraphOnline->yAxis2->setRange(-150, o.maxRpmVisible / 10 + 50);

  TA3nalogGauge* plr = dial(QStringLiteral("PLR"));
  // The pressure dial spans maxKpa, with its upper indicator 5 below that and its lower one fixed
  // at 25.
  plr->setScale(o.mapSensor.maxKpa);
  plr->setIndMaximum(o.mapSensor.maxKpa - 5);
  plr->setIndMinimum(25);

  // Clamping to 0..2 before the cast keeps an out-of-range stored value on the nearest valid
  // quality.
  const auto quality = static_cast<TAntialiased>(std::clamp(o.visualDevice, 0, 2));
  for (TA3nalogGauge* d : dials()) d->setAntiAliased(quality);

  m_online.speedAverager().setAveraging(o.averRpm, o.averRpmData);
  m_noGraph = o.noGraph;
  // Page visibility is recomputed only when the oscillogram option changes, so reapplying options
  // does not move the user off the page they chose.
  if (m_analyzerOn != o.oscill) {
    m_analyzerOn = o.oscill;
    applyPageVisibility();
  }
  scheduleChartReplot();
}

// With the analyzer on, only Analisator is shown and it becomes current. With it off, Pribor and
// Extras are shown, and Pribor becomes current if the analyzer page was current before or after
// the change.
void TOnlineForm::applyPageVisibility() {
  const bool wasAnalyzer = PageControl->currentWidget() == Analisator;
  // Show the new pages before hiding the old ones, so the tab widget never runs out of pages.
  for (QWidget* page : {Pribor, Extras, Analisator}) {
    if ((page == Analisator) == m_analyzerOn) PageControl->setTabVisible(PageControl->indexOf(page), true);
  }
  for (QWidget* page : {Pribor, Extras, Analisator}) {
    if ((page == Analisator) != m_analyzerOn) PageControl->setTabVisible(PageControl->indexOf(page), false);
  }
  if (m_analyzerOn) {
    PageControl->setCurrentWidget(Analisator);
  } else if (wasAnalyzer || PageControl->currentWidget() == Analisator) {
    PageControl->setCurrentWidget(Pribor);
  }
}

void TOnlineForm::updateActionStates() {
  const bool recording = isRecording();
  const bool playing = isPlaying();
  const bool busy = recording || playing;
  // Recording needs a connection and playback needs none. Neither can start while the other runs,
  // and the slider works only during paused playback.
  RecA->setEnabled(!busy && m_connected);
  PlayA->setEnabled(!busy && !m_connected);
  PauseA->setEnabled(playing);
  StopA->setEnabled(busy);
  PacketSlider->setEnabled(playing && isPaused());
  showLinkState();
}

void TOnlineForm::AddOnlineClick() {
  TOnlineFormAdd* add = m_app.OnlineFormAdd;
  if (add == nullptr) return;
  // The closed connection is made once, guarded by m_addConnected, so repeated clicks do not stack
  // handlers. The button stays disabled until the extra window reports it closed.
  if (!m_addConnected) {
    connect(add, &TOnlineFormAdd::closed, this, [this] { AddOnline->setEnabled(true); });
    m_addConnected = true;
  }
  add->show();
  add->raise();
  AddOnline->setEnabled(false);
}

void TOnlineForm::loadState() {
  QSettings& s = m_app.settings();
  const bool hasSize = s.contains(key("Width")) && s.contains(key("Height"));
  const int w = s.value(key("Width")).toInt();
  const int h = s.value(key("Height")).toInt();
  setMinimumSize(kClientSize);
  // A stored size is used only when both keys exist and each side lies between kClientSize and
  // 9999. For example, 500×900 fails on width and falls back to 634×378.
  if (hasSize && w >= kClientSize.width() && h >= kClientSize.height() && w < 10000 && h < 10000) {
    resize(w, h);
  } else {
    resize(kClientSize);
  }
  if (s.value(key("Maximized"), false).toBool()) setWindowState(windowState() | Qt::WindowMaximized);
  // The position is restored only when both coordinates are stored; otherwise the window is
  // centred on the primary screen's available area, when there is a primary screen.
  if (s.contains(key("Left")) && s.contains(key("Top"))) {
    restoreWindowPosition(s, kGroup, *this);
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }

  for (QAction* t : std::as_const(m_toggles)) {
    // A toggle with no stored value starts checked.
    t->setChecked(s.value(key(t->objectName() + QStringLiteral("/Checked")), true).toBool());
  }
  m_openDir = s.value(key("OpenDialog/InitialDir")).toString();
  m_saveDir = s.value(key("SaveDialog/InitialDir")).toString();
  // A stored speed is clamped to 1..100, and 50 is used when none is stored.
  Speed->setValue(std::clamp(s.value(key("Speed/Value"), 50).toInt(), 1, 100));

  // Dial positions are taken only as a whole arrangement of the eight places, so that a damaged
  // file can neither stack two dials nor push one out of sight.
  QSet<QPair<int, int>> places;
  // The permitted places are exactly the default positions of the dial table.
  for (const auto& row : online_table::kDials) places.insert({row.left, row.top});
  QHash<QString, QPoint> stored;
  QSet<QPair<int, int>> taken;
  for (const auto& row : online_table::kDials) {
    const QString name = QString::fromUtf8(row.name);
    bool okLeft = false;
    bool okTop = false;
    const int left = s.value(key(name + QStringLiteral("/Left"))).toInt(&okLeft);
    const int top = s.value(key(name + QStringLiteral("/Top"))).toInt(&okTop);
    // A dial's place counts only when both numbers parse and the point is one of the table's
    // places.
    if (okLeft && okTop && places.contains({left, top})) {
      stored.insert(name, QPoint(left, top));
      taken.insert({left, top});
    }
    // Arrow colours are applied dial by dial, whatever happens to the places; a missing or
    // unparsable colour leaves the dial's colour unchanged.
    const QColor color(s.value(key(name + QStringLiteral("/ArrowColor"))).toString());
    if (color.isValid()) dial(name)->setArrowColor(color);
  }
  // Places are taken only when every dial has one and no two share. For example, two dials stored
  // at the same point give 8 stored but 7 taken, so m_dialPlaces is left untouched and layoutDials
  // is not called.
  if (stored.size() == static_cast<int>(online_table::kDials.size()) && taken.size() == stored.size()) {
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) m_dialPlaces.insert(it.key(), it.value());
    layoutDials();
  }
  if (s.contains(key("DD/ArrowWidth")))
    dial(QStringLiteral("DD"))->setArrowWidth(s.value(key("DD/ArrowWidth")).toInt());

  const QString page = s.value(key("PageControl/ActivePage")).toString();
  for (QWidget* p : {Pribor, Extras, Analisator}) {
    // An unknown page name leaves the current page as it is.
    if (p->objectName() == page) PageControl->setCurrentWidget(p);
  }
  m_lastSize = size();
}

void TOnlineForm::saveState() {
  QSettings& s = m_app.settings();
  // A maximised window keeps its own size for when it is restored.
  const QSize normal = isMaximized() ? normalGeometry().size() : size();
  s.setValue(key("Width"), normal.width());
  s.setValue(key("Height"), normal.height());
  s.setValue(key("Maximized"), isMaximized());
  s.setValue(key("PixelsPerInch"), logicalDpiY());
  saveWindowPosition(s, kGroup, *this);
  for (QAction* t : std::as_const(m_toggles))
    s.setValue(key(t->objectName() + QStringLiteral("/Checked")), t->isChecked());
  s.setValue(key("OpenDialog/InitialDir"), m_openDir);
  s.setValue(key("SaveDialog/InitialDir"), m_saveDir);
  if (QWidget* page = PageControl->currentWidget())
    s.setValue(key("PageControl/ActivePage"), page->objectName());
  for (TA3nalogGauge* d : dials()) {
    const QString name = d->objectName();
    // The colour is saved as its name string, which loadState parses back through QColor.
    s.setValue(key(name + QStringLiteral("/ArrowColor")), d->arrowColor().name());
    // A dial missing from m_dialPlaces is written as 0,0, the default QPoint. loadState accepts
    // that only if 0,0 is one of the table's places.
    const QPoint place = m_dialPlaces.value(name);
    s.setValue(key(name + QStringLiteral("/Left")), place.x());
    s.setValue(key(name + QStringLiteral("/Top")), place.y());
  }
  s.setValue(key("DD/ArrowWidth"), dial(QStringLiteral("DD"))->model().arrowWidth());
  s.setValue(key("Speed/Value"), Speed->value());
  // sync writes the settings out now rather than at some later point.
  s.sync();
}

void TOnlineForm::saveScreenshots(const QString& folder) {
  QWidget* shown = PageControl->currentWidget();
  const QDir dir(folder);
  // Each page is shown and made current in turn, and the whole form is grabbed into
  // folder/TOnlineForm-<page object name>.png. The page's tab visibility is then put back, and
  // after the loop the page shown before becomes current again.
  for (QWidget* page : {Pribor, Extras, Analisator}) {
    const int index = PageControl->indexOf(page);
    const bool visible = PageControl->isTabVisible(index);
    PageControl->setTabVisible(index, true);
    PageControl->setCurrentWidget(page);
    // The chart is marked dirty before flushChart for each page grab.
    m_chartDirty = true;
    flushChart();
    // This replot runs at once, unlike the queued one in analyzerRedraw, so the grab that follows
    // contains it.
    if (page == Analisator) AnalysOnline->replot();
    grab().save(dir.filePath(QStringLiteral("TOnlineForm-%1.png").arg(page->objectName())));
    PageControl->setTabVisible(index, visible);
  }
  PageControl->setCurrentWidget(shown);
}

}  // namespace zelt

/*
 * Saves settings after a short quiet time. schedule restarts a single-shot timer, and saveNow
 * calls the save callback and then syncs the file. An application-wide event filter calls schedule
 * on window geometry or visibility changes and on user input. Once stop has been called, both
 * scheduling and saving do nothing.
 */
#include "settings_saver.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "text/shell_texts.h"

namespace zelt {
namespace {

// Long enough to gather a burst of changes, short enough that a crash right after a change
// rarely finds it unsaved.
constexpr int kSaveDelayMs = 700;

}  // namespace

SettingsSaver::SettingsSaver(QSettings& settings, std::function<void()> save,
                             std::function<void(const QString&)> report, QObject* parent)
    : QObject(parent), m_settings(settings), m_save(std::move(save)), m_report(std::move(report)) {
  m_timer.setSingleShot(true);
  m_timer.setInterval(kSaveDelayMs);
  connect(&m_timer, &QTimer::timeout, this, &SettingsSaver::saveNow);
  // The filter sees the events of every object in the application; without a QApplication no
  // events are watched.
  if (qApp != nullptr) qApp->installEventFilter(this);
}

SettingsSaver::~SettingsSaver() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

void SettingsSaver::schedule() {
  // Each call restarts the timer, so a burst is saved 700 ms after its last change.
  if (!m_stopped) m_timer.start();
}

void SettingsSaver::stop() {
  m_stopped = true;
  m_timer.stop();
}

void SettingsSaver::saveNow() {
  m_timer.stop();
  if (m_stopped) return;
  if (m_save) m_save();
  // The save callback fills the settings first; sync then writes them to the file.
  m_settings.sync();
  // The error is reported only on the first failure for the life of this saver.
  if (m_settings.status() != QSettings::NoError && !m_reported) {
    m_reported = true;
    if (m_report) {
      m_report(QString::fromUtf8(shell_text::kSettingsNotSaved).arg(m_settings.fileName()));
    }
  }
}

bool SettingsSaver::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      // Only top-level windows count; moves and resizes of child widgets are ignored.
      if (auto* w = qobject_cast<QWidget*>(watched); w != nullptr && w->isWindow()) schedule();
      break;
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
      schedule();
      break;
    default: break;
  }
  // The event is never consumed; it always goes on to its target.
  return QObject::eventFilter(watched, event);
}

}  // namespace zelt

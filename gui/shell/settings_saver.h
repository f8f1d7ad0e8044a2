#pragma once

#include <QObject>
#include <QSettings>
#include <QTimer>
#include <functional>

namespace zelt {

// Keeps the settings file up to date while the program runs, so that a crash or a flat
// battery loses no setting: a change schedules one save a moment later (changes in a burst,
// such as dragging a window, make one save). What counts as a change: the options, a port's
// settings, a window moved, resized, shown or hidden, and any click or key in the program's
// windows (boxes, lists and fields store what they hold). A file that cannot be written is
// reported once, not at every change.
class SettingsSaver : public QObject {
  Q_OBJECT
 public:
  // `save` puts every window's state into `settings`; `report` tells the user, once, that the
  // file cannot be written.
  SettingsSaver(QSettings& settings, std::function<void()> save, std::function<void(const QString&)> report,
                QObject* parent = nullptr);
  ~SettingsSaver() override;

  // A change: the save follows after a short quiet time.
  void schedule();
  [[nodiscard]] bool pending() const { return m_timer.isActive(); }
  // Saves at once (a pending save is done now).
  void saveNow();
  // No more saves: the program is ending and saves for itself.
  void stop();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QSettings& m_settings;
  std::function<void()> m_save;
  std::function<void(const QString&)> m_report;
  QTimer m_timer;
  bool m_stopped = false;
  bool m_reported = false;
};

}  // namespace zelt

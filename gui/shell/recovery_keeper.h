#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "maps/recovery_file.h"
#include "util/bytes.h"

namespace zelt {

class AppContext;

// Keeps the map in memory in the data folder's recovery file while the program runs, so a
// crash, a killed program or a flat battery loses no change of the map: a change (a history
// step, undo, redo, a mark, what filled the map, a parameter edited) writes the file a moment
// later, atomically and flushed to the disk. A clean quit removes it; so the file found at
// start means the last run did not end cleanly, and the user is asked whether to restore it.
// Only one run of the program keeps a data folder's file; another run beside it keeps none.
class RecoveryKeeper : public QObject {
  Q_OBJECT
 public:
  static constexpr int kWriteDelayMs = 250;
  static constexpr const char* kFileName = "map_recovery.zrc";

  RecoveryKeeper(AppContext& app, QObject* parent = nullptr);
  ~RecoveryKeeper() override;

  // The question at start, true for "Восстановить"; replaceable for tests.
  std::function<bool(const QString& text)> askRestore;
  // Tells the user of a file set aside, or (once a run) that the file cannot be written;
  // replaceable for tests.
  std::function<void(const QString& text)> report;

  // At start, once the windows exist: offers a file left by the last run, then keeps the map.
  void start();
  // A change: the file is written a moment later (at most `kWriteDelayMs` after the first
  // change not yet written, however many follow).
  void schedule();
  [[nodiscard]] bool pending() const { return m_timer.isActive(); }
  // Writes now (a pending write is done now); nothing when the content is what the file holds.
  void writeNow();
  // The program ends cleanly: no file stays behind.
  void finish();

  [[nodiscard]] QString filePath() const;
  // Whether this run keeps the file (it started, holds the folder and has not finished).
  [[nodiscard]] bool keeping() const { return m_keeping; }

 private:
  [[nodiscard]] RecoveryState current() const;
  void offerFileOfLastRun();
  void restore(const RecoveryState& state);
  void removeFile();

  AppContext& m_app;
  QTimer m_timer;
  QLockFile m_lock;
  bool m_keeping = false;
  bool m_reported = false;
  Bytes m_written;  // what the file holds, as this run wrote it
};

}  // namespace zelt

#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <optional>

#include "maps/calibration_set.h"
#include "maps/curve_write_guard.h"
#include "maps/map_history.h"
#include "maps/map_image.h"

namespace zelt {

// The history of the map in memory for the whole run, on Qt's undo stack: every change of the
// calibration set (and of the file info) the user makes is one step, which can be undone and
// redone; a step keeps only the bytes it changed. It also knows whether the map holds changes
// nobody kept (neither saved to a file nor written to the controller); what the controller holds
// is the controller sync's.
[[nodiscard]] bool sameOrigin(const CalibrationOrigin& a, const CalibrationOrigin& b);

class UOZHistory : public QObject {
  Q_OBJECT
 public:
  // Steps kept; the oldest go first beyond it. A step that moves points keeps a few dozen
  // bytes, one that replaces every curve about 45 KB, so the history never holds more than
  // about 23 MB.
  static constexpr int kStepLimit = 500;

  // `origin`, when given, is what filled the curves in memory: each step keeps it as it was
  // before and after the step, so undoing a load back to the untouched start makes the set
  // unfilled again (and a curve write is refused), and the write question names what the
  // curves on view came from.
  explicit UOZHistory(MapImage& map, QObject* parent = nullptr, CalibrationOrigin* origin = nullptr);
  ~UOZHistory() override;

  [[nodiscard]] QUndoStack& stack() { return m_stack; }

  // An operation on the map starts: changes made before it (curves the editor clamped as it
  // drew them, parameter bytes packed elsewhere) stay out of its step.
  void begin();
  // The operation ended: what it changed in `parts` becomes one step named `text`. False when
  // it changed nothing there (no step).
  // `edit`: the operation is the user's change (a step that changed the curves without naming
  // a source of its own leaves them filled by an edit).
  bool record(const QString& text, unsigned parts = kMapPartsEdited, bool edit = false);
  // One operation of the user as one step; the simple form for any window that changes the map.
  template <typename Operation>
  bool step(const QString& text, Operation operation, unsigned parts = kMapPartsEdited) {
    begin();
    operation();
    return record(text, parts, true);
  }

  // The map as it is now was saved to a file, or read from the controller or acknowledged by
  // it: nothing in it is unkept.
  void markSaved();
  void markController();
  [[nodiscard]] bool unsaved() const { return !m_stack.isClean(); }
  // The history starts again from the map as it is now, with no step to undo: after the map
  // of a run that ended without a clean quit was restored. `unkept`: it holds changes nobody
  // kept, until it is saved or written. `startLabel` names the start in the history list.
  void restart(bool unkept, const QString& startLabel);
  [[nodiscard]] const QString& startLabel() const { return m_startLabel; }
  // The controller's map as last read in this run, if it was read.
  [[nodiscard]] const std::optional<MapImage>& lastControllerRead() const { return m_lastRead; }
  void setLastControllerRead(const MapImage& map) { m_lastRead = map; }

  // Used by the steps.
  void applyStep(MapChange& change, const CalibrationOrigin& origin);
  [[nodiscard]] CalibrationOrigin* origin() const { return m_origin; }

 Q_SIGNALS:
  // An undo or redo changed these parts of the map; the windows show it.
  void applied(unsigned parts);
  // Steps, undo, redo or a mark changed what the marks say.
  void marksChanged();

 private:
  MapImage& m_map;
  CalibrationOrigin* m_origin = nullptr;
  CalibrationOrigin m_originAtBegin;  // what filled the curves when the coming step began
  MapHistoryRecorder m_recorder;
  QUndoStack m_stack;
  std::optional<MapImage> m_lastRead;
  QString m_startLabel;
};

}  // namespace zelt

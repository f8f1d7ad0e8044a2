#include "UOZHistory.h"

#include <QUndoCommand>
#include <optional>

namespace zelt {
namespace {

// One step: the changed bytes, swapped in by undo and swapped back by redo. The first redo,
// which Qt runs as the step is pushed, does nothing: the change is in the map already. What
// filled the curves goes back and forth with the bytes; the state after the step is taken at
// its first undo, when the map is as the step left it.
class MapStepCommand : public QUndoCommand {
 public:
  MapStepCommand(UOZHistory& history, MapChange change, const QString& text, CalibrationOrigin before)
      : QUndoCommand(text), m_history(history), m_change(std::move(change)), m_before(std::move(before)) {}
  void undo() override {
    m_history.applyStep(m_change);
    if (CalibrationOrigin* origin = m_history.origin()) {
      m_after = *origin;
      *origin = m_before;
    }
  }
  void redo() override {
    if (m_pushed) {
      m_history.applyStep(m_change);
      if (CalibrationOrigin* origin = m_history.origin(); origin != nullptr && m_after) *origin = *m_after;
    }
    m_pushed = true;
  }

 private:
  UOZHistory& m_history;
  MapChange m_change;
  bool m_pushed = false;
  CalibrationOrigin m_before;
  std::optional<CalibrationOrigin> m_after;
};

}  // namespace

UOZHistory::UOZHistory(MapImage& map, QObject* parent, CalibrationOrigin* origin)
    : QObject(parent), m_map(map), m_origin(origin), m_recorder(map) {
  if (m_origin != nullptr) m_originAtBegin = *m_origin;
  m_stack.setUndoLimit(kStepLimit);
  connect(&m_stack, &QUndoStack::indexChanged, this, &UOZHistory::marksChanged);
  connect(&m_stack, &QUndoStack::cleanChanged, this, &UOZHistory::marksChanged);
}

UOZHistory::~UOZHistory() {
  // The stack announces its clearing as it goes; the windows listening may be half gone.
  m_stack.blockSignals(true);
}

void UOZHistory::begin() {
  m_recorder.rebase();
  if (m_origin != nullptr) m_originAtBegin = *m_origin;
}

bool UOZHistory::record(const QString& text, unsigned parts) {
  MapChange change = m_recorder.record(parts);
  if (change.empty()) {
    return false;
  }
  m_stack.push(new MapStepCommand(*this, std::move(change), text, m_originAtBegin));
  // A step recorded without a begin of its own starts from here.
  if (m_origin != nullptr) m_originAtBegin = *m_origin;
  return true;
}

void UOZHistory::applyStep(MapChange& change) {
  m_recorder.apply(change);
  Q_EMIT applied(change.parts());
}

void UOZHistory::markSaved() {
  m_stack.setClean();
  Q_EMIT marksChanged();
}

void UOZHistory::markController() {
  m_controller = m_map.calibration();
  m_stack.setClean();
  Q_EMIT marksChanged();
}

bool UOZHistory::differsFromController() const {
  return m_controller.has_value() && !(*m_controller == m_map.calibration());
}

}  // namespace zelt

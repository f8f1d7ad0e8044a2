#include "UOZHistory.h"

#include <QUndoCommand>

namespace zelt {
namespace {

// One step: the changed bytes, swapped in by undo and swapped back by redo. The first redo,
// which Qt runs as the step is pushed, does nothing: the change is in the map already.
class MapStepCommand : public QUndoCommand {
 public:
  MapStepCommand(UOZHistory& history, MapChange change, const QString& text)
      : QUndoCommand(text), m_history(history), m_change(std::move(change)) {}
  void undo() override { m_history.applyStep(m_change); }
  void redo() override {
    if (m_pushed) {
      m_history.applyStep(m_change);
    }
    m_pushed = true;
  }

 private:
  UOZHistory& m_history;
  MapChange m_change;
  bool m_pushed = false;
};

}  // namespace

UOZHistory::UOZHistory(MapImage& map, QObject* parent) : QObject(parent), m_map(map), m_recorder(map) {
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
}

bool UOZHistory::record(const QString& text, unsigned parts) {
  MapChange change = m_recorder.record(parts);
  if (change.empty()) {
    return false;
  }
  m_stack.push(new MapStepCommand(*this, std::move(change), text));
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

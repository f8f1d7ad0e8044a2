#include "UOZHistory.h"

#include <QUndoCommand>
#include <optional>

namespace zelt {
namespace {

// One step: the changed bytes, swapped in by undo and swapped back by redo. The first redo,
// which Qt runs as the step is pushed, does nothing: the change is in the map already. What
// filled the curves before and after the step goes back and forth with the bytes.
class MapStepCommand : public QUndoCommand {
 public:
  MapStepCommand(UOZHistory& history, MapChange change, const QString& text, CalibrationOrigin before,
                 CalibrationOrigin after)
      : QUndoCommand(text),
        m_history(history),
        m_change(std::move(change)),
        m_before(std::move(before)),
        m_after(std::move(after)) {}
  void undo() override { m_history.applyStep(m_change, m_before); }
  void redo() override {
    if (m_pushed) m_history.applyStep(m_change, m_after);
    m_pushed = true;
  }

 private:
  UOZHistory& m_history;
  MapChange m_change;
  bool m_pushed = false;
  CalibrationOrigin m_before;
  CalibrationOrigin m_after;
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

bool UOZHistory::record(const QString& text, unsigned parts, bool edit) {
  MapChange change = m_recorder.record(parts);
  if (change.empty()) {
    if (m_origin != nullptr) m_originAtBegin = *m_origin;
    return false;
  }
  CalibrationOrigin after;
  if (m_origin != nullptr) {
    // An operation that changed the curves and named no source of its own is an edit: the
    // set counts as filled by the user from here on.
    if (edit && (change.parts() & kMapPartCurves) != 0 && sameOrigin(*m_origin, m_originAtBegin)) {
      m_origin->edited();
    }
    after = *m_origin;
  }
  m_stack.push(new MapStepCommand(*this, std::move(change), text, m_originAtBegin, after));
  // A step recorded without a begin of its own starts from here.
  m_originAtBegin = after;
  return true;
}

void UOZHistory::applyStep(MapChange& change, const CalibrationOrigin& origin) {
  m_recorder.apply(change);
  if (m_origin != nullptr) {
    *m_origin = origin;
    // The next step starts from what undo or redo left, bytes and source alike.
    m_originAtBegin = origin;
  }
  Q_EMIT applied(change.parts());
}

void UOZHistory::markSaved() {
  m_stack.setClean();
  Q_EMIT marksChanged();
}

void UOZHistory::markController() {
  m_stack.setClean();
  Q_EMIT marksChanged();
}

void UOZHistory::restart(bool unkept, const QString& startLabel) {
  m_stack.clear();
  m_recorder.rebase();
  if (m_origin != nullptr) m_originAtBegin = *m_origin;
  m_startLabel = startLabel;
  // No step leads back to the clean state: the map stays unkept until saved or written.
  if (unkept) {
    m_stack.resetClean();
  } else {
    m_stack.setClean();
  }
  Q_EMIT marksChanged();
}

bool sameOrigin(const CalibrationOrigin& a, const CalibrationOrigin& b) {
  return a.source() == b.source() && a.name() == b.name() && a.chip() == b.chip();
}

}  // namespace zelt

/*
 * Coordinates reads and writes of curves and parameters between the controller link and the map in
 * memory, and tracks what each controller chip is known to hold. A write goes through request,
 * then startWrite, which first reads a backup when the chip's content is unknown. Next comes
 * prepareQuestion, which keeps a backup and asks the user, then answer, which checks that nothing
 * went stale, then send. After send the write waits in m_inFlight for the link's acknowledgement.
 * m_epoch grows with each identification and each lost link, so a pending write can tell the link
 * changed under it.
 */
#include "sync/controller_sync.h"

#include <cstdio>
#include <utility>

#include "maps/map_diff.h"

#include "text/maps_texts.h"
#include "text/sync_texts.h"

namespace zelt {

namespace {

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

// Each line holds the name, the load curve prefix and number when there is one, then x: controller
// value -> map value; a characteristic index past the table's end wraps around through the modulo.
std::string differenceList(const std::vector<CurvePointDifference>& points) {
  std::string out;
  for (const CurvePointDifference& d : points) {
    std::string_view name = kCharacteristicItems[static_cast<std::size_t>(d.characteristic) % kCharacteristicItems.size()];
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    out += name;
    if (d.loadCurve > 0) {
      out += ", ";
      out += kLoadCurveItemPrefix;
      out += std::to_string(d.loadCurve);
    }
    out += ", " + number(d.x) + ": " + number(d.theirs) + " -> " + number(d.ours) + "\n";
  }
  return out;
}

std::string paramDifferenceList(const std::vector<ParamFieldDifference>& fields) {
  std::string out;
  for (const ParamFieldDifference& d : fields) {
    out += d.caption + ": " + number(d.theirs) + " -> " + number(d.ours) + "\n";
  }
  return out;
}

ControllerSync::ControllerSync(ControllerLink& link, MapImage& map, BackupStore& backups)
    : m_link(link), m_map(map), m_backups(backups) {}

bool ControllerSync::busy() const {
  // Any write from request to acknowledgement counts, as do an open question, a running transfer
  // and boot loader mode, so only one exchange runs at a time.
  return m_pending.has_value() || m_inFlight.has_value() || m_question.kind != QuestionKind::None ||
         m_link.transferRunning() || m_link.bootLoaderMode();
}

bool ControllerSync::writeUnderWay() const {
  if (m_pending || m_inFlight || m_link.bootLoaderMode()) return true;
  // Also true while the link waits for a write's reply, even with nothing pending or in flight
  // here.
  switch (static_cast<Reply>(m_link.expectedReply())) {
    case Reply::ParamsWrite:
    case Reply::PageWrite:
    case Reply::ShortTableWrite: return true;
    default: return false;
  }
}

bool ControllerSync::curvesDifferFromController() const {
  return m_curveCut || (m_controllerCurves.has_value() && !(*m_controllerCurves == m_map.calibration()));
}

void ControllerSync::paramsEdited() {
  m_paramsFilled = true;
  m_paramsUnsaved = true;
  noteChanged();
}

void ControllerSync::paramsLoaded() {
  m_paramsFilled = true;
  m_paramsUnsaved = true;
  noteChanged();
}

void ControllerSync::paramsSaved() {
  m_paramsUnsaved = false;
  noteChanged();
}

void ControllerSync::fillRecovery(RecoveryState& state) const {
  // fillRecovery and restore copy the same six fields, so state saved by one comes back whole
  // through the other.
  state.origin = m_origin;
  state.paramsFilled = m_paramsFilled;
  state.paramsUnkept = m_paramsUnsaved;
  state.controllerChip = m_controllerChip;
  state.controllerCurves = m_controllerCurves;
  state.curveWriteCut = m_curveCut;
}

void ControllerSync::restore(const RecoveryState& state) {
  m_origin = state.origin;
  m_paramsFilled = state.paramsFilled;
  m_paramsUnsaved = state.paramsUnkept;
  m_controllerChip = state.controllerChip;
  m_controllerCurves = state.controllerCurves;
  m_curveCut = state.curveWriteCut;
  noteChanged();
}

std::optional<std::string> ControllerSync::refuseOtherExchange() const {
  if (busy()) return std::string(sync_text::kExchangeRunning);
  return std::nullopt;
}

std::optional<std::string> ControllerSync::request(Exchange what) {
  const bool write = what == Exchange::CurvesWrite || what == Exchange::ParamsWrite;
  // The checks run in order: an identified controller, then no other exchange running, then the
  // condition of each kind.
  if (!m_link.identified()) return std::string(sync_text::kNotConnected);
  if (busy()) return std::string(write ? kWriteWhileTransferText : sync_text::kExchangeRunning);
  switch (what) {
    case Exchange::ParamsRead: m_link.ReadParams(); break;
    case Exchange::CurvesRead: m_link.ReadTable(); break;
    case Exchange::CurvesWrite:
      if (!m_origin.filled()) return std::string(kCurvesNotFilledText);
      startWrite(what);
      break;
    case Exchange::ParamsWrite:
      if (packParams) packParams();
      if (!m_paramsFilled) return std::string(sync_text::kParamsNotFilled);
      startWrite(what);
      break;
  }
  // Reads start on the link at once; only a refusal returns before listeners are told.
  noteChanged();
  return std::nullopt;
}

void ControllerSync::startWrite(Exchange what) {
  Pending p;
  p.what = what;
  // Chip and epoch are taken now so that stale() can tell later whether the same connection is
  // still there.
  p.chip = m_link.chipId();
  p.epoch = m_epoch;
  // A parameter write asks nothing when all is in range: it sends the image of the request.
  p.params = m_map.params();
  m_pending = std::move(p);
  const bool known = what == Exchange::CurvesWrite ? m_holdings.curves(m_pending->chip) != nullptr
                                                   : m_holdings.params(m_pending->chip) != nullptr;
  // When the chip's content is unknown, the write waits for a backup read, and onBackupReceived
  // continues it with prepareQuestion.
  if (!known) {
    // What the controller holds goes into the backup only; the map in memory stays.
    m_backupReadRunning = true;
    if (what == Exchange::CurvesWrite) {
      m_link.ReadTable(ReadTarget::Backup);
    } else {
      m_link.ReadParams(ReadTarget::Backup);
    }
    return;
  }
  prepareQuestion();
}

// Called from startWrite, from onBackupReceived and after a yes to a failed backup, so each step
// it may already have done is guarded by the pending write's flags.
void ControllerSync::prepareQuestion() {
  Pending& p = *m_pending;
  const bool curves = p.what == Exchange::CurvesWrite;
  // The content the question is about: the write sends exactly this or nothing.
  if (curves) {
    p.curves = m_map.calibration();
  } else {
    if (packParams) packParams();
    // Parameters edited after the request would make the question describe something other than
    // what gets sent, so the write is dropped.
    if (m_map.params() != p.params) {
      drop(sync_text::kStaleParams);
      return;
    }
  }
  // A backup is kept at most once per pending write; once the user accepts a failed backup, the
  // skip flag lets the question follow without one.
  if (!p.backupKept && !p.backupSkipped) {
    BackupResult kept;
    if (curves) {
      const CalibrationSet* held = m_holdings.curves(p.chip);
      kept = m_backups.keepCurves(p.chip, *held, m_holdings.params(p.chip));
    } else {
      kept = m_backups.keepParams(p.chip, *m_holdings.params(p.chip));
    }
    if (!kept.ok) {
      std::string text(curves ? sync_text::kCurveBackupFailedHead : sync_text::kParamsBackupFailedHead);
      text += kept.error;
      text += curves ? sync_text::kCurveBackupFailedTail : sync_text::kParamsBackupFailedTail;
      openQuestion(QuestionKind::BackupFailed, std::move(text));
      return;
    }
    p.backupKept = true;
    p.backupPath = kept.path;
  }
  if (curves) {
    const std::string where = p.backupKept ? p.backupPath : std::string(sync_text::kNoBackup);
    std::string text = curveWriteQuestion(m_origin, p.chip, where);
    // What will change: the points that differ from what the controller holds.
    const auto diff = diffCalibrationSets(p.curves, *m_holdings.curves(p.chip));
    text += "\n";
    text += sync_text::kCurveWriteDiffCount;
    text += std::to_string(diff.size());
    if (p.backupKept && m_holdings.params(p.chip) == nullptr) {
      text += "\n";
      text += sync_text::kBackupWithoutParams;
    }
    openQuestion(QuestionKind::CurveWrite, std::move(text), differenceList(diff));
    return;
  }
  // The range question is asked once, and only when the hook returns a text; otherwise the
  // parameters go out with no question.
  if (!p.rangeAsked && paramsRangeQuestion) {
    if (auto question = paramsRangeQuestion()) {
      // What will change: the fields that differ from what the controller holds.
      const auto diff = diffParamImages(m_map.params(), *m_holdings.params(p.chip));
      std::string text = std::move(*question);
      text += "\n";
      text += sync_text::kParamsWriteDiffCount;
      text += std::to_string(diff.size());
      openQuestion(QuestionKind::ParamsOutOfRange, std::move(text), paramDifferenceList(diff));
      return;
    }
  }
  send();
}

void ControllerSync::openQuestion(QuestionKind kind, std::string text, std::string details) {
  // Whole before anyone is told: the window may show it at once.
  m_question = {kind, std::move(text), std::move(details)};
  noteChanged();
  if (questionOpened) questionOpened();
}

void ControllerSync::answer(bool yes) {
  if (m_question.kind == QuestionKind::None || !m_pending) {
    m_question = {};
    return;
  }
  // The question is cleared before acting, so that one opened again by prepareQuestion is not
  // wiped afterwards.
  const QuestionKind kind = std::exchange(m_question, {}).kind;
  if (!yes) {
    // A no is silent; drop also discards any backup kept for this write.
    drop({});
    return;
  }
  if (auto why = stale()) {
    drop(*why);
    return;
  }
  switch (kind) {
    case QuestionKind::BackupFailed:
      m_pending->backupSkipped = true;
      // Runs the preparation again with the backup skipped, which leads on to the next question or
      // to sending.
      prepareQuestion();
      break;
    case QuestionKind::ParamsOutOfRange:
      m_pending->rangeAsked = true;
      send();
      break;
    case QuestionKind::CurveWrite: send(); break;
    case QuestionKind::None: break;
  }
}

std::optional<std::string> ControllerSync::stale() const {
  // Three kinds of staleness are checked in order: a different connection, something else running,
  // and content changed since the question.
  const Pending& p = *m_pending;
  if (!m_link.identified() || m_link.chipId() != p.chip || m_epoch != p.epoch) {
    return std::string(sync_text::kStaleLink);
  }
  if (m_backupReadRunning || m_inFlight || m_link.transferRunning() || m_link.bootLoaderMode()) {
    return std::string(sync_text::kStaleBusy);
  }
  if (p.what == Exchange::CurvesWrite) {
    if (!m_origin.filled()) return std::string(sync_text::kStaleNotFilled);
    if (!(m_map.calibration() == p.curves)) return std::string(sync_text::kStaleCurves);
  } else {
    if (packParams) packParams();
    if (m_map.params() != p.params) return std::string(sync_text::kStaleParams);
  }
  return std::nullopt;
}

void ControllerSync::send() {
  Pending p = std::move(*m_pending);
  m_pending.reset();
  if (p.what == Exchange::CurvesWrite) {
    // Until the controller acknowledges the end, what it holds is unknown, and not what is on
    // view: a write cut short leaves part of the old curves.
    m_holdings.curvesUnknown(p.chip);
    m_controllerCurves.reset();
    m_curveCut = true;
    m_link.WriteTable();
  } else {
    m_holdings.paramsUnknown(p.chip);
    m_link.WriteParams();
    p.params = m_map.params();  // as packed by the write
  }
  const Exchange what = p.what;
  m_inFlight = std::move(p);
  if (writeStarted) writeStarted(what);
  noteChanged();
}

void ControllerSync::drop(std::string_view reason) {
  if (m_pending && m_pending->backupKept) {
    // One backup per write that goes ahead.
    m_backups.discard(m_pending->backupPath);
  }
  m_pending.reset();
  m_question = {};
  m_backupReadRunning = false;
  m_quitAfterWrite = false;
  noteChanged();
  if (!reason.empty()) say(reason);
}

void ControllerSync::say(std::string_view text) {
  if (message) message(std::string(text));
}

void ControllerSync::noteChanged() {
  if (changed) changed();
}

// --- link events ---

void ControllerSync::onIdentified(std::string_view /*identText*/) {
  // Every new identification makes pending writes stale, even for the same chip; the known curves
  // are reloaded only when the chip differs.
  ++m_epoch;
  if (m_link.chipId() != m_controllerChip) {
    // Another controller: what this run knows of it, if anything.
    m_controllerChip = m_link.chipId();
    const CalibrationSet* held = m_holdings.curves(m_controllerChip);
    m_controllerCurves = held != nullptr ? std::optional<CalibrationSet>(*held) : std::nullopt;
    m_curveCut = false;
  }
}

void ControllerSync::onConnectedStateEntered() {
  // A transfer already running when the connected state is entered is taken as the read after
  // connecting.
  m_autoRead = m_link.transferRunning();
  noteChanged();
}

void ControllerSync::onLinkLost() {
  ++m_epoch;
  m_autoRead = false;
  // A read cut short changed nothing in memory: the curves go in only with the last short
  // table, the parameters with their one reply. The user hears which read ended and that.
  std::string_view readCut;
  switch (static_cast<Reply>(m_link.expectedReply())) {
    case Reply::ParamsRead: readCut = sync_text::kParamsReadCut; break;
    case Reply::PageRead:
    case Reply::ShortTableRead: readCut = sync_text::kCurvesReadCut; break;
    default: break;
  }
  // When the cut read was the backup read of a pending write, it gets its own message instead of
  // the plain read message.
  if (!readCut.empty() && m_pending && m_backupReadRunning) readCut = sync_text::kBackupReadCut;
  // A write still waiting for its backup read is dropped: nothing of it was sent. An open
  // question stays; its answer finds the link changed.
  if (m_pending && m_backupReadRunning) drop({});
  if (m_inFlight) {
    // A curve write cut short leaves the controller's curves unknown and marks them as differing
    // from what is on view.
    if (m_inFlight->what == Exchange::CurvesWrite) {
      m_curveCut = true;
      m_controllerCurves.reset();
    }
    m_inFlight.reset();
    m_quitAfterWrite = false;
  }
  noteChanged();
  if (!readCut.empty()) say(readCut);
}

void ControllerSync::onParametersReceived() {
  // The read has already put the parameters into the map, so the map's image is what the chip
  // holds, and it now counts as saved.
  m_holdings.paramsKnown(m_link.chipId(), m_map.params());
  m_paramsFilled = true;
  m_paramsUnsaved = false;
  noteChanged();
}

void ControllerSync::onTablesReceived() {
  // A completed table read makes the map's curves, the chip's holdings and the origin all agree.
  m_controllerChip = m_link.chipId();
  m_holdings.curvesKnown(m_link.chipId(), m_map.calibration());
  m_origin.readFromController(m_link.chipId());
  m_controllerCurves = m_map.calibration();
  m_curveCut = false;
  m_autoRead = false;
  noteChanged();
}

void ControllerSync::onBackupReceived() {
  const std::uint32_t chip = m_link.chipId();
  const bool curves = m_link.lastBackupPart() == BackupPart::Curves;
  if (curves) {
    m_holdings.curvesKnown(chip, m_link.backupCurves());
  } else {
    m_holdings.paramsKnown(chip, m_link.backupParams());
  }
  // A backup read for a pending write is matched by kind; if the chip or the connection changed
  // meanwhile, the write is dropped.
  if (m_pending && m_backupReadRunning && curves == (m_pending->what == Exchange::CurvesWrite)) {
    m_backupReadRunning = false;
    if (m_pending->chip != chip || m_pending->epoch != m_epoch) {
      drop({});
      return;
    }
    prepareQuestion();
    return;
  }
  // A backup that arrives outside a write and outside the read on connecting only updates the
  // holdings.
  if (!m_autoRead) {
    noteChanged();
    return;
  }
  // The read after connecting: what the controller holds is known now; it replaces only what
  // nobody changed in memory.
  if (curves) {
    m_autoRead = false;
    m_controllerChip = chip;
    m_controllerCurves = m_link.backupCurves();
    m_curveCut = false;
    // Without the curvesUnkept hook the curves count as kept, so the controller's curves replace
    // the map's.
    const bool unkept = curvesUnkept && curvesUnkept();
    if (!unkept) {
      m_map.calibration() = m_link.backupCurves();
      m_origin.readFromController(chip);
      if (controllerDataTaken) controllerDataTaken(kMapPartCurves);
    } else if (!(m_map.calibration() == m_link.backupCurves())) {
      if (controllerCurvesRead) controllerCurvesRead(m_link.backupCurves());
      say(sync_text::kAutoReadCurvesDiffer);
    }
  } else {
    // The parameter part leaves m_autoRead set, so a curve part that follows is still handled as
    // the read after connecting.
    if (!m_paramsUnsaved) {
      m_map.params() = m_link.backupParams();
      m_paramsFilled = true;
      if (controllerDataTaken) controllerDataTaken(kMapPartParams);
    } else {
      if (packParams) packParams();
      if (m_map.params() != m_link.backupParams()) say(sync_text::kAutoReadParamsDiffer);
    }
  }
  noteChanged();
}

void ControllerSync::onTablesWritten() {
  // Only an in-flight curve write is acknowledged here; the curves recorded are the ones taken for
  // the question, not the map as it is now.
  if (!m_inFlight || m_inFlight->what != Exchange::CurvesWrite) return;
  Pending done = std::move(*m_inFlight);
  m_inFlight.reset();
  m_holdings.curvesKnown(done.chip, done.curves);
  m_controllerChip = done.chip;
  m_controllerCurves = done.curves;
  m_curveCut = false;
  if (curvesAcknowledged) curvesAcknowledged(done.curves);
  noteChanged();
}

void ControllerSync::onParamsWritten() {
  if (!m_inFlight || m_inFlight->what != Exchange::ParamsWrite) return;
  Pending done = std::move(*m_inFlight);
  m_inFlight.reset();
  m_holdings.paramsKnown(done.chip, done.params);
  // The parameters count as saved only if the map has not changed since the write went out.
  if (m_map.params() == done.params) m_paramsUnsaved = false;
  if (paramsAcknowledged) paramsAcknowledged(done.params);
  noteChanged();
}

void ControllerSync::onTelemetry(std::span<const std::uint8_t> /*infoPacket*/) {
  dropTakenOver();
}

void ControllerSync::onControlsChanged() {
  dropTakenOver();
}

void ControllerSync::dropTakenOver() {
  // Another exchange took over the reply a transfer waited for: that transfer is over, and
  // nothing may stay waiting for it.
  if (m_link.transferRunning()) return;
  bool any = false;
  if (m_backupReadRunning) {
    drop({});
    any = true;
  }
  // A write cut short is handled as on a lost link: the controller's curves become unknown.
  if (m_inFlight) {
    if (m_inFlight->what == Exchange::CurvesWrite) {
      m_curveCut = true;
      m_controllerCurves.reset();
    }
    m_inFlight.reset();
    m_quitAfterWrite = false;
    any = true;
  }
  if (m_autoRead) {
    m_autoRead = false;
    any = true;
  }
  if (any) noteChanged();
}

}  // namespace zelt

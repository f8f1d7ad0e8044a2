/*
 * Drives a seeded, replayable simulation in which a user, a serial line and a scripted controller
 * act on one ControllerLink and ControllerSync, and checks after each step that memory, writes and
 * the link's state match what the user did. act draws one fault or user action per step from the
 * generator and ends with serveController, which hands every new port write to the controller and
 * checks each write frame against what the user confirmed. deliver feeds the controller's queued
 * reply bytes back in chunks. Link callbacks update a shadow of the user's undo history, clean
 * point and shown data, and check compares memory with that shadow. The first failure ends the run
 * and carries the seed and the trace needed to replay it.
 */
#include "sync_simulation.h"

#include <algorithm>

#include "link/firmware_image.h"

namespace zelt::test {

SyncSimulation::SyncSimulation(std::uint64_t seed, SimulationOptions options)
    : m_seed(seed), m_options(options), m_rng(seed) {
  // sync is added as an observer before the simulation itself, and the destructor removes the two
  // in the reverse order.
  link.addObserver(&sync);
  link.addObserver(this);
  link.setManagerVersion("1.7.1.1314");
  link.setAutoReadTarget(m_options.autoReadIntoMap ? ReadTarget::Map : ReadTarget::Backup);
  // Half of the seeds read data right after connecting, and one in eight start with backups that
  // fail.
  link.setReadDataAfterConnect(pick(2) == 0);
  backups.fail = pick(8) == 0;

  sync.curvesUnkept = [this] { return curvesUnkept(); };
  sync.paramsRangeQuestion = [this]() -> std::optional<std::string> {
    if (map.params()[7] > 200) return std::string("out of range");
    return std::nullopt;
  };
  sync.questionOpened = [this] {
    m_questionOpen = true;
    ++reached.questions;
    if (sync.question().kind == QuestionKind::CurveWrite) {
      // Snapshots the curves, the current identification and whether the history says something
      // filled them, so a later yes can be checked against exactly what was on view when the
      // question opened.
      m_askedCurves = Confirmed{m_identifications, map.calibration(), {}, curvesFilled()};
    }
  };
  sync.curvesAcknowledged = [this](const CalibrationSet& written) {
    ++reached.curveWritesAcknowledged;
    // The acknowledged write makes the current step clean only if memory still equals what was
    // written.
    if (map.calibration() == written) m_clean = m_index;
  };
  sync.paramsAcknowledged = [this](const ParamImage& written) {
    ++reached.paramWritesAcknowledged;
    if (map.params() == written) m_paramsUnkept = false;
  };
  sync.message = [this](const std::string&) { ++reached.refusedAnswers; };
  sync.controllerDataTaken = [this](unsigned parts) {
    if ((parts & kMapPartCurves) != 0) {
      if (curvesUnkept()) fail("the read after connecting replaced curves nobody kept");
      // The curves replaced by the read become an undo step whose earlier origin is the previous
      // step's originAfter, or an empty origin when no step is applied yet.
      recordStep(m_shown, m_history.empty() || m_index == 0 ? CalibrationOrigin{} : m_history[m_index - 1].originAfter);
      m_clean = m_index;
      m_shown = map.calibration();
    }
    if ((parts & kMapPartParams) != 0) {
      if (m_paramsUnkept) fail("the read after connecting replaced parameters nobody kept");
      m_paramsFilled = true;
      m_shownParams = map.params();
    }
  };
  m_shown = map.calibration();
  m_shownParams = map.params();
  // A firmware of ten blocks whose blocks all differ.
  m_firmwareFile.resize(640);
  // The i / 64 term makes every 64-byte block distinct: without it byte 0 and byte 256 would both
  // be 0, since 256 * 7 wraps to 0, but with it byte 256 becomes 4.
  for (std::size_t i = 0; i < m_firmwareFile.size(); ++i) m_firmwareFile[i] = static_cast<std::uint8_t>(i * 7 + i / 64);
}

SyncSimulation::~SyncSimulation() {
  link.removeObserver(this);
  link.removeObserver(&sync);
}

void SyncSimulation::fail(std::string text) {
  // Only the first failure is kept, so the reported step is the earliest broken check.
  if (m_failure) return;
  std::ostringstream out;
  out << "seed " << m_seed << ", step " << m_step << ": " << text << "\n  schedule:" << m_trace.str()
      << "\n  replay: ZELT_SYNC_FIRST_SEED=" << m_seed << " ZELT_SYNC_SEEDS=1";
  m_failure = out.str();
}

void SyncSimulation::onTablesReceived() {
  // A table read is legal only once after the user asked for one; the flag is cleared so a second
  // unrequested read fails.
  if (!m_userReadCurves) fail("curves replaced in memory by a read nobody asked for");
  m_userReadCurves = false;
  recordStep(m_shown, m_index == 0 ? CalibrationOrigin{} : m_history[m_index - 1].originAfter);
  m_clean = m_index;
  m_shown = map.calibration();
}

void SyncSimulation::onParametersReceived() {
  if (!m_userReadParams) fail("parameters replaced in memory by a read nobody asked for");
  m_userReadParams = false;
  m_paramsUnkept = false;
  m_paramsFilled = true;
  m_shownParams = map.params();
}

void SyncSimulation::recordStep(const CalibrationSet& before, const CalibrationOrigin& originBefore) {
  // Drops any undone steps beyond m_index. If the clean point lay among them (for example m_index
  // 2 and m_clean 4), it can no longer be reached, so it becomes -1.
  m_history.resize(static_cast<std::size_t>(m_index));
  if (m_clean > m_index) m_clean = -1;
  m_history.push_back({before, map.calibration(), originBefore, sync.curveOrigin()});
  ++m_index;
}

void SyncSimulation::edit() {
  const CalibrationSet before = map.calibration();
  const CalibrationOrigin origin = sync.curveOrigin();
  map.calibration().setValue(pick(kLoadCurveSlots), pick(kPointCount), 5 + pick(40) * 0.5);
  // An edit that writes the value already there records no step and leaves the origin alone.
  if (map.calibration() == before) return;
  sync.curveOrigin().edited();
  recordStep(before, origin);
  m_shown = map.calibration();
}

void SyncSimulation::undo() {
  if (m_index == 0) return;
  const Step& s = m_history[static_cast<std::size_t>(--m_index)];
  map.calibration() = s.before;
  // With undoKeepsOrigin off, the curves go back but the origin stays as the edit left it.
  if (m_options.undoKeepsOrigin) sync.curveOrigin() = s.originBefore;
  m_shown = map.calibration();
}

void SyncSimulation::serveController() {
  // m_served remembers how many port writes were already handled, so each write reaches the
  // controller once.
  while (m_served < port.writes.size()) {
    const auto w = port.writes[m_served++];
    // A single 'Q' byte acknowledges the boot loader's last byte.
    if (w.size() == 1 && w[0] == 'Q') {
      controller.bootAck();
      continue;
    }
    if (w.size() == kFirmwareBlockSize) {
      // A firmware block: only to a boot loader that identified itself, and the image's blocks
      // in order from the first after every identification.
      if (!controller.bootIdentified()) {
        fail("a firmware block went out before the boot loader identified itself on a quiet line");
        continue;
      }
      const Bytes& image = link.firmwareImage();
      // blocksTaken picks the expected block: after three blocks the write must equal image bytes
      // 192..255 when blocks are 64 bytes.
      const auto at = static_cast<std::size_t>(controller.blocksTaken) * kFirmwareBlockSize;
      if (at + kFirmwareBlockSize > image.size() ||
          !std::equal(w.begin(), w.end(), image.begin() + static_cast<std::ptrdiff_t>(at))) {
        fail("a firmware block is not the block the boot loader asked for");
        continue;
      }
      controller.bootBlock();
      // bootBlock leaves the boot loader only after the last wanted block, so this counts
      // completed updates.
      if (!controller.inBootLoader) ++reached.firmwareDone;
      continue;
    }
    if (w.size() < 7 || w[0] != 0x55 || w[2] != 0xAA) continue;
    if (controller.inBootLoader) {
      // A boot loader speaks no frames. One that has no block yet gives up and starts the
      // program again; one holding part of an image stays and waits for the rest.
      if (controller.blocksTaken > 0) continue;
      controller.inBootLoader = false;
      controller.out.clear();
    }
    // The payload drops the frame's first five bytes and last two.
    const std::vector<std::uint8_t> payload(w.begin() + 5, w.end() - 2);
    controller.command(payload, [this](const std::vector<std::uint8_t>& p) {
      // In the controller, command 32 writes parameters, 64 a main-table page and 128 a short
      // table; each is checked here before it is applied.
      if (p[0] == 32) {
        if (!m_paramsFilled) fail("a parameter image nothing filled went out");
        if (!m_confirmedParams || m_confirmedParams->identification != m_identifications || !link.identified()) {
          fail("a parameter write went out that the user did not confirm in this identification");
        } else if (!std::equal(m_confirmedParams->params.begin(), m_confirmedParams->params.end(), p.begin() + 1)) {
          fail("a parameter write carries another image than the one confirmed");
        }
        return;
      }
      if (!m_confirmedCurves || m_confirmedCurves->identification != m_identifications || !link.identified()) {
        fail("a curve write frame went out that the user did not confirm in this identification");
        return;
      }
      if (!m_confirmedCurves->filled) {
        fail("a curve set nothing filled went out");
        return;
      }
      const CalibrationSet& c = m_confirmedCurves->curves;
      if (p[0] == 64) {
        // Two bytes select the page: p[1] = 1 and p[2] = 6 give page 11, compared with image bytes
        // 704..767 of the 32 pages of 64.
        const int page = p[1] * 8 + p[2] / 2;
        const MainTableImage image = c.buildMainTableImage();
        if (page >= 32 || !std::equal(p.begin() + 3, p.end(), image.begin() + page * 64)) {
          fail("a curve write frame carries other curves than the ones shown when confirmed");
        }
      } else if (p[0] == 128) {
        const ShortTable table = c.buildShortTable(p[1]);
        if (!std::equal(p.begin() + 2, p.end(), table.begin())) {
          fail("a short table frame carries other curves than the ones shown when confirmed");
        }
      }
    });
  }
}

void SyncSimulation::deliver() {
  if (pick(10) == 0 && !controller.inBootLoader) {
    // The program talks on; its bytes hold what a boot loader would say too.
    std::vector<std::uint8_t> telemetry(21, 0);
    telemetry[0] = 1;
    static constexpr std::uint8_t kLike[] = {'B', 'K', 'F', 'R', 'E', 0x1E, 0x95};
    for (std::size_t i = 1; i < telemetry.size(); ++i) {
      telemetry[i] = pick(3) == 0 ? kLike[pick(7)] : static_cast<std::uint8_t>(pick(256));
    }
    controller.reply(telemetry);
  }
  // Chunks are 1 to 64 bytes and are removed from the queue even when the port is closed, so a
  // closed port loses them.
  const std::size_t n = std::min<std::size_t>(controller.out.size(), 1 + static_cast<std::size_t>(pick(64)));
  if (n == 0) return;
  std::vector<std::uint8_t> chunk(controller.out.begin(), controller.out.begin() + static_cast<std::ptrdiff_t>(n));
  controller.out.erase(controller.out.begin(), controller.out.begin() + static_cast<std::ptrdiff_t>(n));
  m_trace << " d" << n;
  if (!port.isOpen()) return;  // bytes to a closed port are lost
  port.feedReceived(chunk);
  // The link is told how many bytes wait, as a receive event would.
  link.ComPortRxChar(port.bytesWaiting());
}

void SyncSimulation::act() {
  // The line's faults are rare beside the bytes, so that writes also get to their end.
  const int fault = pick(1000);
  // Out of 1000: 0-1 drop the port, 2-4 silence, 5-19 tick. Below 400, a quiet line takes
  // precedence when the quiet timer runs and nothing is queued. Otherwise 20-25 replug and 26-27
  // flip the backup failure before a normal action.
  if (fault < 2) {
    m_trace << " drop";
    ++reached.losses;
    port.setOpen(false);
    controller.out.clear();
    // Half of the drops leave the port unplugged, so reopening is refused until a replug.
    m_unplugged = pick(2) == 0;
    port.refuseOpen = m_unplugged;
    link.portClosedUnderneath();
    serveController();
    return;
  }
  if (fault < 5) {
    m_trace << " silence";
    // A silence is only a timeout when the watchdog runs and the controller has nothing left to
    // say.
    if (timer.active && controller.out.empty()) {
      ++reached.losses;
      controller.out.clear();
      link.TimerConnectTimer();
    }
    serveController();
    return;
  }
  if (fault < 20) {
    // The watchdog's tick while the port is gone (it opens again once replugged).
    m_trace << " tick";
    if (!port.isOpen() && timer.active) link.TimerConnectTimer();
    serveController();
    return;
  }
  if (fault < 400 && quiet.active && controller.out.empty()) {
    // Nothing follows the last byte for the quiet interval. The line is quiet only between the
    // controller's messages, never inside one.
    m_trace << " quiet";
    link.bootQuietElapsed();
    serveController();
    return;
  }
  if (fault < 26) {
    m_trace << " replug";
    m_unplugged = false;
    port.refuseOpen = false;
    return;
  }
  if (fault < 28) backups.fail = !backups.fail;

  // Of 100: 0-59 deliver, 60-63 edit curves, 64-65 edit a parameter, 66-67 undo, 68-71 write
  // curves, 72-73 write parameters, 74 and 75 reads, 76-85 answer an open question, 86-87 mode, 88
  // firmware, and the rest serve only.
  const int roll = pick(100);
  if (roll < 60) {
    deliver();
  } else if (roll < 64) {
    m_trace << " edit";
    edit();
  } else if (roll < 66) {
    m_trace << " editParams";
    map.params()[static_cast<std::size_t>(pick(64))] = static_cast<std::uint8_t>(pick(256));
    sync.paramsEdited();
    m_paramsUnkept = true;
    m_paramsFilled = true;
    m_shownParams = map.params();
  } else if (roll < 68) {
    m_trace << " undo";
    undo();
  } else if (roll < 72) {
    m_trace << " writeCurves";
    (void)sync.request(Exchange::CurvesWrite);
  } else if (roll < 74) {
    m_trace << " writeParams";
    const Confirmed asked{m_identifications, {}, map.params()};
    // With paramsGuard off and the link free, the write goes straight to the link and bypasses the
    // sync.
    if (!m_options.paramsGuard && link.identified() && !sync.busy()) {
      m_confirmedParams = asked;  // the button wrote what the window held, filled or not
      link.WriteParams();
    } else if (!sync.request(Exchange::ParamsWrite)) {
      m_confirmedParams = asked;
    }
  } else if (roll < 75) {
    m_trace << " readCurves";
    if (!sync.request(Exchange::CurvesRead)) m_userReadCurves = true;
  } else if (roll < 76) {
    m_trace << " readParams";
    if (!sync.request(Exchange::ParamsRead)) m_userReadParams = true;
  } else if (roll < 86) {
    if (sync.question().kind != QuestionKind::None) {
      const bool yes = pick(4) != 0;
      m_trace << (yes ? " yes" : " no");
      if (yes) ++reached.yes;
      const bool curveWrite = sync.question().kind == QuestionKind::CurveWrite;
      if (yes && curveWrite) m_confirmedCurves = m_askedCurves;
      m_questionOpen = false;
      // With recheckAnswers off, a yes declines through the sync and writes the table directly, so
      // nothing that changed while the question was open stops the write.
      if (yes && curveWrite && !m_options.recheckAnswers) {
        sync.answer(false);
        link.WriteTable();
      } else {
        sync.answer(yes);
      }
    }
  } else if (roll < 88) {
    m_trace << " mode";
    if (!m_options.modeSwitchGuard || !sync.refuseOtherExchange()) {
      link.setPuskAngle(!link.panel().puskAngle.checked);
    }
  } else if (roll < 89) {
    // The firmware button: refused while another exchange runs, as the window does. Now and
    // then the controller stays in its program (BootEnter ignored, the ignition left on).
    m_trace << " firmware";
    if (link.identified() && !sync.refuseOtherExchange()) {
      controller.ignoresBootEnter = pick(3) == 0;
      m_trace << (controller.ignoresBootEnter ? "(ignored)" : "");
      ++reached.firmwareStarted;
      link.startFirmwareUpdate(m_firmwareFile);
      // The wanted count is set after the link prepares its image, from that image's size in
      // blocks.
      controller.blocksWanted = static_cast<int>(link.firmwareImage().size() / kFirmwareBlockSize);
    }
  }
  serveController();
}

void SyncSimulation::check(std::string_view what) {
  (void)what;
  // The controller's pages are compared only when it has the chip id the link knows.
  if (const auto& held = sync.controllerCurves(); held && controller.chip == link.chipId()) {
    if (held->buildMainTableImage() != controller.pages) {
      fail("the program believes the controller holds curves it does not hold");
    }
  }
  if (!(map.calibration() == m_shown)) fail("the curves in memory changed without the user");
  if (map.params() != m_shownParams) fail("the parameters in memory changed without the user");
  // A busy sync with no transfer, no boot loader and no open question can never leave that state,
  // so it counts as a failure.
  if (link.identified() && sync.busy() && !link.transferRunning() && !link.bootLoaderMode() &&
      sync.question().kind == QuestionKind::None) {
    fail("every exchange stays refused while nothing runs");
  }
}

std::optional<std::string> SyncSimulation::run() {
  link.PortONClick();
  // Answers the bytes sent on connect before the first step.
  serveController();
  for (m_step = 0; m_step < m_options.steps && !m_failure; ++m_step) {
    act();
    check("step");
  }
  return m_failure;
}

std::vector<std::string> runSeeds(std::uint64_t first, std::uint64_t count, SimulationOptions options) {
  std::vector<std::string> failures;
  for (std::uint64_t seed = first; seed < first + count; ++seed) {
    // Each seed gets a fresh simulation, so no state carries from one seed to the next.
    SyncSimulation sim(seed, options);
    if (auto failure = sim.run()) failures.push_back(std::move(*failure));
  }
  return failures;
}

}  // namespace zelt::test

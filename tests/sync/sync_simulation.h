#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "link/link_fakes.h"
#include "sync/controller_sync.h"

namespace zelt::test {

// Keeps backups in memory and counts them.
class MemoryBackups : public BackupStore {
 public:
  BackupResult keepCurves(std::uint32_t, const CalibrationSet& curves, const ParamImage* params) override {
    if (fail) return {false, {}, "disk full"};
    curveBackups.push_back(curves);
    curveBackupParams.push_back(params != nullptr ? std::optional<ParamImage>(*params) : std::nullopt);
    return {true, "backup-" + std::to_string(++made), {}};
  }
  BackupResult keepParams(std::uint32_t, const ParamImage& params) override {
    if (fail) return {false, {}, "disk full"};
    paramBackups.push_back(params);
    return {true, "backup-" + std::to_string(++made), {}};
  }
  void discard(const std::string&) override { ++discarded; }

  bool fail = false;
  int made = 0;
  int discarded = 0;
  std::vector<CalibrationSet> curveBackups;
  std::vector<std::optional<ParamImage>> curveBackupParams;
  std::vector<ParamImage> paramBackups;
};

// The controller's side: answers every command of the link from its own memory, and hands its
// bytes out only when the schedule delivers them.
class ScriptedController {
 public:
  std::uint32_t chip = 0x46543210;
  ParamImage params{};
  MainTableImage pages{};
  ShortTables shorts{};
  std::deque<std::uint8_t> out;
  int mode = 0;

  // The boot loader: entered on BootEnter unless the controller ignores it (its program runs on
  // and keeps talking). It says "B" and four identification bytes, each alone and answered with
  // "Q", then asks for blocks with "K" until the image is whole and ends with "F".
  bool ignoresBootEnter = false;
  bool inBootLoader = false;
  int bootSaid = 0;       // bytes of "B" and the identification acknowledged
  int blocksTaken = 0;
  int blocksWanted = 0;
  int updatesDone = 0;

  void enterBootLoader() {
    inBootLoader = true;
    out.clear();
    bootSaid = 0;
    blocksTaken = 0;
    out.push_back('B');
  }
  [[nodiscard]] bool bootIdentified() const { return inBootLoader && bootSaid >= 5; }
  // A byte the manager sent to the boot loader: the acknowledgement of the last one said.
  void bootAck() {
    if (!inBootLoader || bootSaid >= 5) return;
    ++bootSaid;
    static constexpr std::uint8_t kIdent[4] = {0x1E, 0x95, 0x0F, 0x01};
    out.push_back(bootSaid < 5 ? kIdent[bootSaid - 1] : std::uint8_t{'K'});
  }
  // A block taken; the next one asked for, or the end said.
  void bootBlock() {
    ++blocksTaken;
    if (blocksTaken >= blocksWanted) {
      out.push_back('F');
      inBootLoader = false;
      ++updatesDone;
    } else {
      out.push_back('K');
    }
  }

  ScriptedController() {
    for (std::size_t i = 0; i < params.size(); ++i) params[i] = static_cast<std::uint8_t>(3 * i + 1);
    CalibrationSet factory;
    for (int slot = 0; slot < kLoadCurveSlots; ++slot) {
      for (int k = 0; k < kPointCount; ++k) factory.setValue(slot, k, 10 + (slot + k) % 20 * 0.5);
    }
    pages = factory.buildMainTableImage();
    for (int t = 1; t <= kShortTableCount; ++t) shorts[static_cast<std::size_t>(t - 1)] = factory.buildShortTable(t);
  }

  [[nodiscard]] CalibrationSet curves() const {
    CalibrationSet held;
    held.applyMainTableImage(pages);
    held.applyShortTables(shorts);
    return held;
  }

  void reply(const std::vector<std::uint8_t>& payload) {
    const auto frame = frameOf(payload);
    out.insert(out.end(), frame.begin(), frame.end());
  }

  // One command from the manager. `onWrite` sees every write command before it is taken.
  template <typename OnWrite>
  void command(const std::vector<std::uint8_t>& p, OnWrite onWrite) {
    if (p.empty()) return;
    switch (p[0]) {
      case 240: {
        std::vector<std::uint8_t> r = {241};
        for (char c : std::string("1.7.1.25")) r.push_back(static_cast<std::uint8_t>(c));
        r.insert(r.end(), {0, 0, static_cast<std::uint8_t>(chip), static_cast<std::uint8_t>(chip >> 8),
                           static_cast<std::uint8_t>(chip >> 16), static_cast<std::uint8_t>(chip >> 24)});
        reply(r);
        break;
      }
      case 254: {
        const std::uint32_t id = p.size() >= 5 ? (static_cast<std::uint32_t>(p[1]) | p[2] << 8 | p[3] << 16 |
                                                  static_cast<std::uint32_t>(p[4]) << 24)
                                               : 0;
        if (id == chip && !ignoresBootEnter) enterBootLoader();
        break;
      }
      case 160:
        mode = p.size() > 1 ? p[1] : 0;
        reply({161});
        break;
      case 16: {
        std::vector<std::uint8_t> r = {17};
        r.insert(r.end(), params.begin(), params.end());
        reply(r);
        break;
      }
      case 32:
        onWrite(p);
        std::copy_n(p.begin() + 1, std::min<std::size_t>(p.size() - 1, params.size()), params.begin());
        reply({33});
        break;
      case 48: {
        if (p.size() < 3) return;
        const int page = p[1] * 8 + p[2] / 2;
        std::vector<std::uint8_t> r = {49, p[1], p[2]};
        for (int j = 0; j < 64; ++j) r.push_back(page < 32 ? pages[static_cast<std::size_t>(page * 64 + j)] : 0);
        reply(r);
        break;
      }
      case 64: {
        if (p.size() < 3) return;
        onWrite(p);
        const int page = p[1] * 8 + p[2] / 2;
        for (std::size_t j = 0; j < 64 && 3 + j < p.size() && page < 32; ++j) {
          pages[static_cast<std::size_t>(page * 64) + j] = p[3 + j];
        }
        reply({65});
        break;
      }
      case 112: {
        if (p.size() < 2 || p[1] < 1 || p[1] > kShortTableCount) {
          reply({113, p.size() > 1 ? p[1] : std::uint8_t{0}});
          return;
        }
        std::vector<std::uint8_t> r = {113, p[1]};
        const auto& t = shorts[static_cast<std::size_t>(p[1] - 1)];
        r.insert(r.end(), t.begin(), t.end());
        reply(r);
        break;
      }
      case 128: {
        if (p.size() < 2 || p[1] < 1 || p[1] > kShortTableCount) return;
        onWrite(p);
        auto& t = shorts[static_cast<std::size_t>(p[1] - 1)];
        std::copy_n(p.begin() + 2, std::min(p.size() - 2, t.size()), t.begin());
        reply({129});
        break;
      }
      default: break;
    }
  }
};

// Guards of the user's side the simulation may leave out, to show what its checks catch.
struct SimulationOptions {
  bool modeSwitchGuard = true;  // service modes refused while an exchange runs
  // false: a "yes" writes at once, whatever happened while the question was open (the way the
  // map window wrote before the sync checked answers).
  bool recheckAnswers = true;
  // true: the read after connecting reads into the map (the way it did before).
  bool autoReadIntoMap = false;
  // false: undo takes the curves back but leaves the record of what filled them as it was.
  bool undoKeepsOrigin = true;
  // false: a parameter write goes out at once, filled or not (the way it did before).
  bool paramsGuard = true;
  int steps = 1000;
};

// One seeded schedule: the user (edits, undo, reads, writes, mode switches, answers given
// late), the line (controller bytes chopped into pieces of 1..64, the port dropped and opened
// again, silences the watchdog sees) and the checks after every step.
class SyncSimulation : public LinkObserver {
 public:
  using Options = SimulationOptions;

  explicit SyncSimulation(std::uint64_t seed, SimulationOptions options = {});

  // What the schedule reached, so that a suite can tell that its paths were run at all.
  struct Reached {
    int questions = 0;
    int yes = 0;
    int curveWritesAcknowledged = 0;
    int paramWritesAcknowledged = 0;
    int losses = 0;
    int refusedAnswers = 0;
    int firmwareStarted = 0;
    int firmwareDone = 0;
  } reached;
  ~SyncSimulation() override;

  // Runs the schedule; the first broken check, with the step and the seed, or nothing.
  std::optional<std::string> run();

  // Link events the checks follow.
  void onIdentified(std::string_view) override { ++m_identifications; }
  void onTablesReceived() override;
  void onParametersReceived() override;

  FakeSerialPort port;
  FakeTimer timer;
  FakeTimer quiet;  // the boot loader's quiet interval (no firmware here)
  MapImage map;
  ControllerLink link{port, timer, quiet, map.calibration(), map.params()};
  MemoryBackups backups;
  ControllerSync sync{link, map, backups};
  ScriptedController controller;

 private:
  struct Step {
    CalibrationSet before, after;
    CalibrationOrigin originBefore, originAfter;
  };
  struct Confirmed {
    int identification = 0;
    CalibrationSet curves;
    ParamImage params{};
    bool filled = true;  // something filled the curves, as the user's own history says
  };
  // What filled the curves on view, as the user's history says.
  [[nodiscard]] bool curvesFilled() const {
    return m_index > 0 && m_history[static_cast<std::size_t>(m_index - 1)].originAfter.filled();
  }

  void act();
  void deliver();
  void serveController();
  void check(std::string_view what);
  void fail(std::string text);
  void edit();
  void undo();
  void recordStep(const CalibrationSet& before, const CalibrationOrigin& originBefore);
  [[nodiscard]] bool curvesUnkept() const { return m_index != m_clean; }
  [[nodiscard]] int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

  std::uint64_t m_seed;
  Options m_options;
  std::mt19937_64 m_rng;
  int m_step = 0;
  std::optional<std::string> m_failure;
  std::ostringstream m_trace;

  std::vector<Step> m_history;
  int m_index = 0;  // steps applied
  int m_clean = 0;  // the step at which nothing was unkept (-1: never again)
  bool m_paramsUnkept = false;
  bool m_paramsFilled = false;  // read, loaded or edited by the user in this run
  CalibrationSet m_shown;  // what the user has on view and expects to stay
  ParamImage m_shownParams{};
  bool m_userReadCurves = false;
  bool m_userReadParams = false;

  int m_identifications = 0;
  std::size_t m_served = 0;
  bool m_questionOpen = false;
  std::optional<Confirmed> m_askedCurves;     // content and identification when the question opened
  std::optional<Confirmed> m_confirmedCurves; // the write the user said yes to
  std::optional<Confirmed> m_confirmedParams;
  bool m_unplugged = false;
  Bytes m_firmwareFile;
};

// Runs the seeds [first, first + count); the failures found.
std::vector<std::string> runSeeds(std::uint64_t first, std::uint64_t count, SimulationOptions options = {});

}  // namespace zelt::test

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/controller_link.h"
#include "link/link_observer.h"
#include "maps/calibration_set.h"
#include "maps/curve_write_guard.h"
#include "maps/map_history.h"
#include "maps/map_image.h"
#include "maps/recovery_file.h"
#include "params/param_image.h"

namespace zelt {

// The exchanges the user starts with the controller.
enum class Exchange { ParamsRead, CurvesRead, ParamsWrite, CurvesWrite };

// Keeps what a controller held before a write overwrites it. The program keeps files in its
// data folder; tests keep them in memory.
struct BackupResult {
  bool ok = false;
  std::string path;   // where it went
  std::string error;  // why it could not be kept
};
class BackupStore {
 public:
  virtual ~BackupStore() = default;
  // The curves a controller held, with its parameter image when that was read from it too.
  virtual BackupResult keepCurves(std::uint32_t chip, const CalibrationSet& curves, const ParamImage* params) = 0;
  virtual BackupResult keepParams(std::uint32_t chip, const ParamImage& params) = 0;
  // A backup kept for a write that then did not go ahead.
  virtual void discard(const std::string& path) = 0;
};

// The question the user has to answer before a write goes on.
enum class QuestionKind {
  None,
  BackupFailed,     // the backup could not be kept: write without it?
  CurveWrite,       // "Записать калибровки в блок ChipID:…?"
  ParamsOutOfRange, // fields outside their ranges: write them as they are?
};
struct SyncQuestion {
  QuestionKind kind = QuestionKind::None;
  std::string text;
  std::string details;  // the "Подробнее" list: what will change, one line a point
};

struct CurvePointDifference;
// One line a point: characteristic, load curve, x, the controller's value and the new one.
[[nodiscard]] std::string differenceList(const std::vector<CurvePointDifference>& points);
struct ParamFieldDifference;
// One line a field: its caption, the controller's value and the new one.
[[nodiscard]] std::string paramDifferenceList(const std::vector<ParamFieldDifference>& fields);

// Who decides what reaches the controller and what the program believes it holds: what filled
// the curves and the parameters in memory, what each controller holds (last read or
// acknowledged), the exchange the user started, the read of the backup before a write, the
// open question and the write on its way. The windows show its state and pass the user's
// requests and answers; they decide nothing. Every question is checked again when answered:
// the same identification of the same controller, no other exchange under way, and the
// content unchanged since it was asked.
class ControllerSync : public LinkObserver {
 public:
  ControllerSync(ControllerLink& link, MapImage& map, BackupStore& backups);

  // --- hooks the windows set ---
  // Packs the parameters window into the map's parameter image (before a parameter write).
  std::function<void()> packParams;
  // The out-of-range question of the parameter image as packed, or nothing when all is in range.
  std::function<std::optional<std::string>()> paramsRangeQuestion;
  // Whether the curves in memory hold changes nobody kept (the map's history knows).
  std::function<bool()> curvesUnkept;
  // A question opened; the window shows it (never from inside the port's received-bytes
  // handler: the answer comes back through `answer`).
  std::function<void()> questionOpened;
  // A message for the user (a refusal after a question, the automatic read's findings).
  std::function<void(const std::string&)> message;
  // The state the windows show changed (busy, marks, what filled the map).
  std::function<void()> changed;
  // The controller acknowledged the whole write of these curves or this image.
  std::function<void(const CalibrationSet&)> curvesAcknowledged;
  std::function<void(const ParamImage&)> paramsAcknowledged;
  // A write went out (the backup is kept, the question was answered).
  std::function<void(Exchange)> writeStarted;
  // The read after connecting brought the controller's curves (taken into memory or not), for
  // the comparison with the controller.
  std::function<void(const CalibrationSet&)> controllerCurvesRead;
  // The read after connecting took the controller's data into memory (`kMapPart*` bits).
  std::function<void(unsigned parts)> controllerDataTaken;

  // --- the user's requests ---
  // Starts the exchange, or says why not (nothing is sent then).
  std::optional<std::string> request(Exchange what);
  // A service mode or the firmware update: refused while another exchange runs.
  [[nodiscard]] std::optional<std::string> refuseOtherExchange() const;
  // The answer to the open question.
  void answer(bool yes);
  [[nodiscard]] const SyncQuestion& question() const { return m_question; }

  // --- what the windows show ---
  // Some exchange runs or waits: a transfer, the read of a backup, an open question.
  [[nodiscard]] bool busy() const;
  // A write is on its way (or waits for its backup read or question) or a firmware update runs.
  [[nodiscard]] bool writeUnderWay() const;
  [[nodiscard]] bool connected() const { return m_link.identified(); }
  [[nodiscard]] CalibrationOrigin& curveOrigin() { return m_origin; }
  [[nodiscard]] const CalibrationOrigin& curveOrigin() const { return m_origin; }
  [[nodiscard]] const ControllerHoldings& holdings() const { return m_holdings; }
  // The curves the controller acknowledged last, or read last; nothing when unknown.
  [[nodiscard]] const std::optional<CalibrationSet>& controllerCurves() const { return m_controllerCurves; }
  // A curve write was cut short since: what the controller holds is not what is on view.
  [[nodiscard]] bool curveWriteCut() const { return m_curveCut; }
  [[nodiscard]] bool curvesDifferFromController() const;

  // The parameter image in memory: filled (read, loaded or edited in this run) and unkept.
  [[nodiscard]] bool paramsFilled() const { return m_paramsFilled; }
  [[nodiscard]] bool paramsUnsaved() const { return m_paramsUnsaved; }
  void paramsEdited();
  void paramsLoaded();  // from a file, a backup or the history
  void paramsSaved();   // saved to a file with the map

  // What the recovery file keeps of this object: what filled the curves, the parameters' marks
  // and what the controller was last known to hold. The map image and the curves' own mark
  // are the caller's.
  void fillRecovery(RecoveryState& state) const;
  // Takes that back at the start of a run whose last run ended without a clean quit (the map
  // image is already back in memory). What each controller holds is not taken back: it may
  // have changed since, so the next write reads its backup first.
  void restore(const RecoveryState& state);

  // Whether a curve write requested from the quit question should end the program once
  // acknowledged; cleared by any refusal, cancellation or cut.
  void setQuitAfterWrite(bool on) { m_quitAfterWrite = on; }
  [[nodiscard]] bool quitAfterWrite() const { return m_quitAfterWrite; }

  // Identifications and losses seen: a question belongs to one of them.
  [[nodiscard]] std::uint64_t epoch() const { return m_epoch; }

  // --- link events ---
  void onIdentified(std::string_view identText) override;
  void onConnectedStateEntered() override;
  void onLinkLost() override;
  void onParametersReceived() override;
  void onTablesReceived() override;
  void onBackupReceived() override;
  void onTablesWritten() override;
  void onParamsWritten() override;
  void onTelemetry(std::span<const std::uint8_t> infoPacket) override;
  void onControlsChanged() override;

 private:
  struct Pending {
    Exchange what = Exchange::CurvesWrite;
    std::uint32_t chip = 0;
    std::uint64_t epoch = 0;
    CalibrationSet curves;
    ParamImage params{};
    std::string backupPath;
    bool backupKept = false;
    bool backupSkipped = false;  // the user chose to write without a backup
    bool rangeAsked = false;
  };

  void startWrite(Exchange what);
  void prepareQuestion();
  void openQuestion(QuestionKind kind, std::string text, std::string details = {});
  void send();
  void drop(std::string_view reason);
  [[nodiscard]] std::optional<std::string> stale() const;
  void noteChanged();
  void say(std::string_view text);
  void dropTakenOver();

  ControllerLink& m_link;
  MapImage& m_map;
  BackupStore& m_backups;

  CalibrationOrigin m_origin;
  ControllerHoldings m_holdings;
  std::optional<CalibrationSet> m_controllerCurves;
  std::uint32_t m_controllerChip = 0;  // the controller `m_controllerCurves` belongs to
  bool m_curveCut = false;
  bool m_paramsFilled = false;
  bool m_paramsUnsaved = false;
  std::uint64_t m_epoch = 0;

  // The exchange the user started that has not ended.
  std::optional<Exchange> m_running;
  // A write between its request and its send: waiting for its backup read or its question.
  std::optional<Pending> m_pending;
  bool m_backupReadRunning = false;
  SyncQuestion m_question;
  // The write on its way: what the controller holds once it acknowledges the end.
  std::optional<Pending> m_inFlight;
  bool m_quitAfterWrite = false;
  bool m_autoRead = false;  // the read after connecting runs (into the backup copies)
};

}  // namespace zelt

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "maps/calibration_set.h"
#include "params/param_image.h"

namespace zelt {

// Where the calibration set in memory came from in this run. A set that nothing has filled is
// the all-zero set of the program's start: writing it would wipe a controller's curves.
enum class CurveSource {
  None,        // nothing filled it in this run
  Controller,  // read from a controller
  File,        // loaded from a map file or the repository
  Log,         // a log's own set, on view while the log plays
  Edited,      // changed by the user in the map window or the bulk window
};

class CalibrationOrigin {
 public:
  void readFromController(std::uint32_t chip);
  // A file, a repository entry or a log; `name` is what the user knows it by.
  void loadedFrom(CurveSource source, std::string name);
  // Any change by the user; the set counts as filled from then on.
  void edited();

  [[nodiscard]] bool filled() const { return m_source != CurveSource::None; }
  [[nodiscard]] CurveSource source() const { return m_source; }
  [[nodiscard]] const std::string& name() const { return m_name; }
  [[nodiscard]] std::uint32_t chip() const { return m_chip; }
  // What a write would send, in the user's words: the file's name, "изменённая карта", or
  // the controller the curves were read from.
  [[nodiscard]] std::string description() const;

 private:
  CurveSource m_source = CurveSource::None;
  std::string m_name;
  std::uint32_t m_chip = 0;
};

// What each controller holds, as far as this run knows: what was last read from it or last
// written to it completely. A write that starts makes its curves unknown until it completes,
// so a write cut short is followed by a fresh read before the next backup.
class ControllerHoldings {
 public:
  void curvesKnown(std::uint32_t chip, const CalibrationSet& curves) {
    m_curves.insert_or_assign(chip, curves);
  }
  void curvesUnknown(std::uint32_t chip) { m_curves.erase(chip); }
  [[nodiscard]] const CalibrationSet* curves(std::uint32_t chip) const;

  void paramsKnown(std::uint32_t chip, const ParamImage& image) { m_params.insert_or_assign(chip, image); }
  void paramsUnknown(std::uint32_t chip) { m_params.erase(chip); }
  [[nodiscard]] const ParamImage* params(std::uint32_t chip) const;

 private:
  std::map<std::uint32_t, CalibrationSet> m_curves;
  std::map<std::uint32_t, ParamImage> m_params;
};

enum class WriteStep {
  Refuse,           // tell the user `message` and send nothing
  ReadBackupFirst,  // read what the controller holds into the backup, then go on
  BackUpAndWrite,   // the controller's data is known: back it up, ask, write
};

struct WriteDecision {
  WriteStep step = WriteStep::Refuse;
  std::string message;  // the refusal, for Refuse
};

// The decision on "Сохранить калибровки" for the controller `chip`.
[[nodiscard]] WriteDecision decideCurveWrite(const CalibrationOrigin& origin,
                                             const ControllerHoldings& holdings, std::uint32_t chip,
                                             bool transferRunning);
// The decision on "Сохранить параметры": the window always holds values, so only a running
// exchange refuses it.
[[nodiscard]] WriteDecision decideParamsWrite(const ControllerHoldings& holdings, std::uint32_t chip,
                                              bool transferRunning);

// "ChipID:" and the 8 upper-case hex digits, as the identification shows it.
[[nodiscard]] std::string chipIdText(std::uint32_t chip);
// The question before a curve write: which controller, what, and where the backup went.
[[nodiscard]] std::string curveWriteQuestion(const CalibrationOrigin& origin, std::uint32_t chip,
                                             const std::string& backupPath);

}  // namespace zelt

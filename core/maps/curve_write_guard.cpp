/*
 * Tracks where the calibration set in memory came from and which controller data this run knows,
 * and turns both into a decision before a curve or parameter write, plus the confirmation text.
 * CalibrationOrigin's setters each reset the fields the new source does not use;
 * ControllerHoldings answers by chip id; the two decide functions read both and return a WriteStep
 * with a refusal message where needed.
 */
#include "maps/curve_write_guard.h"

#include <cstdio>

#include "text/maps_texts.h"

namespace zelt {

void CalibrationOrigin::readFromController(std::uint32_t chip) {
  m_source = CurveSource::Controller;
  m_chip = chip;
  // Each setter clears what the new source does not use, so name() and chip() never report an
  // earlier file or controller.
  m_name.clear();
}

void CalibrationOrigin::loadedFrom(CurveSource source, std::string name) {
  m_source = source;
  m_name = std::move(name);
  m_chip = 0;
}

void CalibrationOrigin::edited() {
  m_source = CurveSource::Edited;
  m_name.clear();
  m_chip = 0;
}

std::string CalibrationOrigin::description() const {
  switch (m_source) {
    // File and Log both show the name as given; None falls through the break to an empty text.
    case CurveSource::Controller: return std::string(kCurvesFromControllerText) + chipIdText(m_chip);
    case CurveSource::File:
    case CurveSource::Log: return m_name;
    case CurveSource::Edited: return std::string(kEditedMapText);
    case CurveSource::None: break;
  }
  return {};
}

const CalibrationSet* ControllerHoldings::curves(std::uint32_t chip) const {
  const auto it = m_curves.find(chip);
  // The pointer is null when nothing is known for the chip and refers into the map, so it lasts
  // until curvesUnknown erases that chip.
  return it == m_curves.end() ? nullptr : &it->second;
}

const ParamImage* ControllerHoldings::params(std::uint32_t chip) const {
  const auto it = m_params.find(chip);
  return it == m_params.end() ? nullptr : &it->second;
}

WriteDecision decideCurveWrite(const CalibrationOrigin& origin, const ControllerHoldings& holdings,
                               std::uint32_t chip, bool transferRunning) {
  // The running-exchange check comes first, so while a transfer runs even an unfilled set gets the
  // transfer message.
  if (transferRunning) {
    return {WriteStep::Refuse, std::string(kWriteWhileTransferText)};
  }
  if (!origin.filled()) {
    return {WriteStep::Refuse, std::string(kCurvesNotFilledText)};
  }
  // A known controller set lets the backup be taken from memory; otherwise the caller reads the
  // controller first. The message stays empty.
  return {holdings.curves(chip) != nullptr ? WriteStep::BackUpAndWrite : WriteStep::ReadBackupFirst, {}};
}

WriteDecision decideParamsWrite(const ControllerHoldings& holdings, std::uint32_t chip,
                                bool transferRunning) {
  if (transferRunning) {
    return {WriteStep::Refuse, std::string(kWriteWhileTransferText)};
  }
  return {holdings.params(chip) != nullptr ? WriteStep::BackUpAndWrite : WriteStep::ReadBackupFirst, {}};
}

std::string chipIdText(std::uint32_t chip) {
  char digits[9];
  // Nine bytes hold eight hex digits and the terminator; 0x1A2B3C gives 001A2B3C.
  std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(chip));
  return "ChipID:" + std::string(digits);
}

std::string curveWriteQuestion(const CalibrationOrigin& origin, std::uint32_t chip,
                               const std::string& backupPath) {
  std::string text(kCurveWriteQuestionHead);
  text += chipIdText(chip);
  text += "?\n";
  text += kCurveWriteWhatText;
  text += origin.description();
  text += "\n";
  text += kCurveWriteBackupText;
  text += backupPath;
  return text;
}

}  // namespace zelt

/*
 * Maps the panel of additional options between the parameter image and editable values. It covers
 * seven flag switches and three outputs (idle valve, power, Dh4); each output has a mode byte
 * naming a signal and a threshold stored in that signal's encoding. readOptionsAdd decodes the
 * image, and writeOptionsAdd puts the values back, touching only the bits and bytes these controls
 * own. OptionsAddModel holds the values while the user edits. Choosing a signal or turning an
 * output on recomputes that output's limits, and for the idle valve its label, then crops the
 * threshold; building from an image sets the limits without cropping.
 */
#include "params/options_add.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "params/encodings.h"
#include "params/image_fields.h"
#include "params/param_values.h"
#include "text/params_texts.h"
#include "text/text_args.h"

namespace zelt {

namespace {

namespace off = param_offset;
namespace bit = param_bit;
using S = OutputSignal;

// The position of a signal in each list is the index its mode byte stores, so reordering a list
// changes what existing images mean.
constexpr std::array<OutputSignal, 5> kIdleValveSignals = {S::Strobe, S::Rpm, S::Load, S::Temperature,
                                                           S::Voltage};
constexpr std::array<OutputSignal, 5> kPowerSignals = {S::Load, S::Temperature, S::Rpm, S::Voltage, S::Ebn};
constexpr std::array<OutputSignal, 4> kDh4Signals = {S::Load, S::Temperature, S::Rpm, S::Voltage};

// readOptionsAdd and writeOptionsAdd loop over this table; a switch added here must also be listed
// in switchMember.
constexpr std::array<OptionsAddSwitchInfo, 7> kSwitches = {{
    {OptionsAddSwitch::ManySpark, "ManySpark", text::kManySparkCaption, off::kModeFlags, bit::kManySpark},
    {OptionsAddSwitch::StatSpark, "StatSpark", text::kStatSparkCaption, off::kModeFlags, bit::kStatSpark},
    {OptionsAddSwitch::EndInverse, "EndInverse", text::kEndInverseCaption, off::kModeFlags, bit::kEndInverse},
    {OptionsAddSwitch::EnableV, "EnableV", text::kEnableVCaption, off::kSensorFlags, bit::kEnableV},
    {OptionsAddSwitch::InvertDUI, "InvertDUI", text::kInvertDUICaption, off::kSensorFlags, bit::kInvertDUI},
    {OptionsAddSwitch::InvertDNO, "InvertDNO", text::kInvertDNOCaption, off::kSensorFlags, bit::kInvertDNO},
    {OptionsAddSwitch::Mode36_1, "Mode36_1", text::kMode36_1Caption, off::kSensorFlags, bit::kMode36_1},
}};

// For a const Values, decltype gives a pointer to const, so switchValue and setSwitchValue share
// this one mapping.
template <typename Values>
auto switchMember(Values& v, OptionsAddSwitch sw) -> decltype(&v.ManySpark) {
  switch (sw) {
    case OptionsAddSwitch::ManySpark: return &v.ManySpark;
    case OptionsAddSwitch::StatSpark: return &v.StatSpark;
    case OptionsAddSwitch::EndInverse: return &v.EndInverse;
    case OptionsAddSwitch::EnableV: return &v.EnableV;
    case OptionsAddSwitch::InvertDUI: return &v.InvertDUI;
    case OptionsAddSwitch::InvertDNO: return &v.InvertDNO;
    case OptionsAddSwitch::Mode36_1: return &v.Mode36_1;
  }
  return &v.Mode36_1;  // not reached: every enumerator is listed
}

// An index naming no signal of the panel becomes -1, the value meaning no selection: on Dh4, with
// four signals, 4 gives -1.
int listIndexOrNone(OutputPanel panel, int index) {
  return outputSignalAt(panel, index) ? index : -1;
}

// Reads the threshold of one output into `value` when the signal reads one.
void readInto(int& value, const ParamImage& image, std::size_t offset, std::optional<OutputSignal> signal) {
  // No signal, or a signal that reads no threshold such as Ebn, leaves the value as it was.
  if (!signal) return;
  if (const auto threshold = readThreshold(image, offset, *signal)) value = *threshold;
}

}  // namespace

std::span<const OutputSignal> outputSignals(OutputPanel panel) {
  switch (panel) {
    case OutputPanel::IdleValve: return kIdleValveSignals;
    case OutputPanel::Power: return kPowerSignals;
    case OutputPanel::Dh4: return kDh4Signals;
  }
  return {};
}

std::optional<OutputSignal> outputSignalAt(OutputPanel panel, int index) {
  const auto list = outputSignals(panel);
  // -1 and indexes past the list give no signal.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return std::nullopt;
  return list[static_cast<std::size_t>(index)];
}

std::string_view outputSignalName(OutputSignal signal) {
  switch (signal) {
    case S::Strobe: return text::kSignalStrobe;
    case S::Rpm: return text::kSignalRpm;
    case S::Load: return text::kSignalLoad;
    case S::Temperature: return text::kSignalTemperature;
    case S::Voltage: return text::kSignalVoltage;
    case S::Ebn: return text::kSignalEbn;
  }
  return {};
}

OutputMode decodeOutputMode(OutputPanel panel, std::uint8_t byte) {
  if (byte == 0) return {};
  // The byte is signal × 2 + action + 2. For example, byte 7 gives signal 7/2 − 1 = 2 and action
  // 1, which on Power is Rpm. Byte 1 is on with signal -1.
  return {true, listIndexOrNone(panel, byte / 2 - 1), byte % 2};
}

std::uint8_t encodeOutputMode(int signalIndex, int actionIndex) {
  // This is the inverse of decodeOutputMode: signal 2 with action 1 gives 7. Signal -1 with action
  // 0 gives 0, which reads back as off.
  return static_cast<std::uint8_t>(signalIndex * 2 + actionIndex + 2);
}

OutputMode decodeIdleValveMode(std::uint8_t byte) {
  if (byte == 0) return {};
  // Idle valve bytes carry no action bit: byte 3 gives index 2, which is Load.
  return {true, listIndexOrNone(OutputPanel::IdleValve, byte - 1), 0};
}

std::uint8_t encodeIdleValveMode(int signalIndex) {
  return static_cast<std::uint8_t>(signalIndex + 1);
}

// Rpm word 5000 reads as 2000 rpm, a Temperature byte 0xD8 reads as -40, and a Voltage byte of 125
// tenths truncates to 12 V.
std::optional<int> readThreshold(const ParamImage& image, std::size_t offset, OutputSignal signal) {
  switch (signal) {
    case S::Strobe: return imageWord(image, offset);
    case S::Rpm: return static_cast<int>(periodCodeToRpm(imageWord(image, offset)));
    case S::Load: return imageByte(image, offset);
    case S::Temperature: return imageSignedByte(image, offset);
    case S::Voltage: return imageByte(image, offset) / 10;
    case S::Ebn: return std::nullopt;
  }
  return std::nullopt;
}

// This is the inverse of readThreshold: 2000 rpm is stored as 5000, 12 V as 120, and -40 °C as
// 0xD8. Values wider than the field keep only their low bits, and Ebn writes nothing.
void writeThreshold(ParamImage& image, std::size_t offset, OutputSignal signal, int value) {
  switch (signal) {
    case S::Strobe: setImageWord(image, offset, value); return;
    case S::Rpm: setImageWord(image, offset, periodCode(value)); return;
    case S::Load:
    case S::Temperature: setImageByte(image, offset, value); return;
    case S::Voltage: setImageByte(image, offset, static_cast<std::int64_t>(value) * 10); return;
    case S::Ebn: return;
  }
}

std::optional<ThresholdLimits> idleValveOffLimits(OutputSignal signal, int maxRpmVisible) {
  // With Strobe the off field takes 1..4 and the on field is pinned to 0; every other signal
  // shares the common limits.
  if (signal == S::Strobe) return ThresholdLimits{1, 4};
  return outputThresholdLimits(signal, maxRpmVisible);
}

std::optional<ThresholdLimits> idleValveOnLimits(OutputSignal signal, int maxRpmVisible) {
  if (signal == S::Strobe) return ThresholdLimits{0, 0};
  return outputThresholdLimits(signal, maxRpmVisible);
}

std::optional<ThresholdLimits> outputThresholdLimits(OutputSignal signal, int maxRpmVisible) {
  switch (signal) {
    // The upper rpm bound comes from the caller. Below 400 the range is inverted, which cropTo
    // absorbs.
    case S::Rpm: return ThresholdLimits{400, maxRpmVisible};
    case S::Load: return ThresholdLimits{1, 16};
    case S::Temperature: return ThresholdLimits{-40, 125};
    case S::Voltage: return ThresholdLimits{2, 15};
    case S::Strobe:
    case S::Ebn: return std::nullopt;
  }
  return std::nullopt;
}

std::string thresholdInputNote(double typed, ThresholdLimits limits, std::optional<OutputSignal> signal) {
  // The first note covers cropping to the limits. For Rpm a second note is added when the period
  // code cannot hold the cropped speed exactly: 7000 gives code 1428, which reads back as 7002.
  std::string note = croppedValueNote(typed, limits.min, limits.max, 0);
  if (signal == S::Rpm && std::isfinite(typed)) {
    // This mirrors what cropping will keep, truncated to whole rpm; a value that is not finite
    // skips the check.
    const auto taken = static_cast<std::int64_t>(
        std::clamp(typed, static_cast<double>(limits.min), static_cast<double>(limits.max)));
    const std::int64_t stored = periodCodeToRpm(periodCode(static_cast<double>(taken)));
    if (stored != taken) {
      if (!note.empty()) note += text::kNotesJoin;
      note += texts::withArgs(text::kPeriodCodeNote, {std::to_string(stored)});
    }
  }
  return note;
}

std::string_view idleValveOffLabel(OutputSignal signal) {
  return signal == S::Strobe ? text::kEPHHOffLabelStrobe : text::kEPHHOffLabel;
}

std::span<const OptionsAddSwitchInfo> optionsAddSwitches() {
  return kSwitches;
}

bool switchValue(const OptionsAddValues& values, OptionsAddSwitch sw) {
  return *switchMember(values, sw);
}

void setSwitchValue(OptionsAddValues& values, OptionsAddSwitch sw, bool on) {
  *switchMember(values, sw) = on;
}

OptionsAddValues readOptionsAdd(const ParamImage& image) {
  OptionsAddValues v;
  // Switches are read straight from their bits. An output whose mode byte is 0 keeps the default
  // selection, action and threshold.
  for (const auto& sw : kSwitches) setSwitchValue(v, sw.sw, imageBit(image, sw.offset, sw.bit));

  const auto idle = decodeIdleValveMode(imageByte(image, off::kIdleValveMode));
  v.EPHHMode = idle.on;
  if (idle.on) {
    v.EPHHName = idle.signal;
    const auto signal = outputSignalAt(OutputPanel::IdleValve, idle.signal);
    // An unknown signal byte gives index -1 and no signal, so no threshold is read.
    readInto(v.EPHHOff, image, off::kIdleValveOff, signal);
    // With "Стробоскоп" the switch-on field is disabled and nothing is read into it.
    if (signal != S::Strobe) readInto(v.EPHHOn, image, off::kIdleValveOn, signal);
  }

  const auto dh4 = decodeOutputMode(OutputPanel::Dh4, imageByte(image, off::kDh4Mode));
  v.DH4Mode = dh4.on;
  if (dh4.on) {
    v.DH4Name = dh4.signal;
    v.DH4Active = dh4.action;
    readInto(v.DH4Data, image, off::kDh4Threshold, outputSignalAt(OutputPanel::Dh4, dh4.signal));
  }

  const auto power = decodeOutputMode(OutputPanel::Power, imageByte(image, off::kPowerMode));
  v.AUXMode = power.on;
  if (power.on) {
    v.AUXName = power.signal;
    v.AUXActive = power.action;
    // With Ebn, readThreshold gives nothing and AUXData keeps its default.
    readInto(v.AUXData, image, off::kPowerThreshold, outputSignalAt(OutputPanel::Power, power.signal));
  }
  return v;
}

void writeOptionsAdd(const OptionsAddValues& v, ParamImage& image) {
  // Only the switch bits and the three outputs' mode and threshold bytes are written; every other
  // byte of the image is kept.
  for (const auto& sw : kSwitches) setImageBit(image, sw.offset, sw.bit, switchValue(v, sw.sw));

  if (!v.EPHHMode) {
    // Turning an output off clears only its mode byte; its threshold bytes keep their last
    // contents.
    setImageByte(image, off::kIdleValveMode, 0);
  } else {
    // A selection of -1 encodes as 0, which reads back as off.
    setImageByte(image, off::kIdleValveMode, encodeIdleValveMode(v.EPHHName));
    if (const auto signal = outputSignalAt(OutputPanel::IdleValve, v.EPHHName)) {
      writeThreshold(image, off::kIdleValveOff, *signal, v.EPHHOff);
      // "Стробоскоп" has no switch-on threshold: bytes 39 and 40 stay as they are.
      if (*signal != S::Strobe) writeThreshold(image, off::kIdleValveOn, *signal, v.EPHHOn);
    }
  }

  if (!v.AUXMode) {
    setImageByte(image, off::kPowerMode, 0);
  } else {
    setImageByte(image, off::kPowerMode, encodeOutputMode(v.AUXName, v.AUXActive));
    // A selection naming no signal writes the mode byte but leaves the threshold untouched.
    if (const auto signal = outputSignalAt(OutputPanel::Power, v.AUXName)) {
      writeThreshold(image, off::kPowerThreshold, *signal, v.AUXData);
    }
  }

  if (!v.DH4Mode) {
    setImageByte(image, off::kDh4Mode, 0);
  } else {
    setImageByte(image, off::kDh4Mode, encodeOutputMode(v.DH4Name, v.DH4Active));
    if (const auto signal = outputSignalAt(OutputPanel::Dh4, v.DH4Name)) {
      writeThreshold(image, off::kDh4Threshold, *signal, v.DH4Data);
    }
  }
}

bool optionsAddEnabled(const OptionsAddValues& v, OptionsAddControl control) {
  using C = OptionsAddControl;
  switch (control) {
    case C::EPHHName:
    case C::EPHHOff: return v.EPHHMode;
    // With no signal selected, the empty optional differs from Strobe, so the field stays enabled.
    case C::EPHHOn: return v.EPHHMode && outputSignalAt(OutputPanel::IdleValve, v.EPHHName) != S::Strobe;
    case C::AUXName:
    case C::AUXActive: return v.AUXMode;
    // Ebn carries no threshold, so its data field is disabled.
    case C::AUXData: return v.AUXMode && outputSignalAt(OutputPanel::Power, v.AUXName) != S::Ebn;
    case C::DH4Name:
    case C::DH4Data:
    case C::DH4Active: return v.DH4Mode;
  }
  return false;
}

// Thresholds read from the image keep their values even when out of range, until the user turns an
// output on or picks a signal.
OptionsAddModel::OptionsAddModel(const ParamImage& image, int maxRpmVisible)
    : m_maxRpmVisible(maxRpmVisible),
      m_values(readOptionsAdd(image)),
      m_ephhOffLabel(text::kEPHHOffLabelInitial) {
  // What the image holds is shown as it is: only the user's choice of a signal crops.
  if (m_values.EPHHMode) applyIdleValveSignal(false);
  if (m_values.DH4Mode) applyDh4Signal(false);
  if (m_values.AUXMode) applyPowerSignal(false);
}

void OptionsAddModel::setSwitch(OptionsAddSwitch sw, bool on) {
  setSwitchValue(m_values, sw, on);
}

void OptionsAddModel::setEPHHMode(bool on) {
  m_values.EPHHMode = on;
  // Turning an output on re-crops its threshold to the current signal; turning it off changes
  // neither the values nor the limits.
  if (on) applyIdleValveSignal(true);
}

void OptionsAddModel::setAUXMode(bool on) {
  m_values.AUXMode = on;
  if (on) applyPowerSignal(true);
}

void OptionsAddModel::setDH4Mode(bool on) {
  m_values.DH4Mode = on;
  if (on) applyDh4Signal(true);
}

void OptionsAddModel::setEPHHName(int index) {
  // An index outside the list becomes -1, and applying it returns early, keeping the previous
  // limits.
  m_values.EPHHName = listIndexOrNone(OutputPanel::IdleValve, index);
  applyIdleValveSignal(true);
}

void OptionsAddModel::setAUXName(int index) {
  m_values.AUXName = listIndexOrNone(OutputPanel::Power, index);
  applyPowerSignal(true);
}

void OptionsAddModel::setDH4Name(int index) {
  m_values.DH4Name = listIndexOrNone(OutputPanel::Dh4, index);
  applyDh4Signal(true);
}

std::optional<ThresholdLimits> OptionsAddModel::limits(OptionsAddControl control) const {
  switch (control) {
    // For Strobe the on field's limits are {0, 0}. Controls without a threshold give nothing.
    case OptionsAddControl::EPHHOn: return m_ephhOnLimits;
    case OptionsAddControl::EPHHOff: return m_ephhOffLimits;
    case OptionsAddControl::AUXData: return m_auxLimits;
    case OptionsAddControl::DH4Data: return m_dh4Limits;
    default: return std::nullopt;
  }
}

// A list with no selection applies nothing: limits and labels stay as they were.
namespace {
// A threshold is stored in the encoding of its signal: 1900 rpm as a load curve number would be
// stored as its low byte (108). Cropping to the signal's limits keeps what is stored in range.
void cropTo(int& value, const std::optional<ThresholdLimits>& limits) {
  // Raising the upper bound to the lower one keeps std::clamp's lo ≤ hi rule: with maxRpmVisible
  // 300, any value becomes 400. Absent limits leave the value as it is.
  if (limits) value = std::clamp(value, limits->min, std::max(limits->min, limits->max));
}
}  // namespace

void OptionsAddModel::applyIdleValveSignal(bool crop) {
  const auto signal = outputSignalAt(OutputPanel::IdleValve, m_values.EPHHName);
  if (!signal) return;
  // With the idle valve's signals these limits are always present, so they are replaced on every
  // call.
  m_ephhOffLimits = idleValveOffLimits(*signal, m_maxRpmVisible);
  m_ephhOnLimits = idleValveOnLimits(*signal, m_maxRpmVisible);
  m_ephhOffLabel = idleValveOffLabel(*signal);
  if (crop) {
    cropTo(m_values.EPHHOff, m_ephhOffLimits);
    // "Стробоскоп" stores no switch-on threshold: the value waits for another signal.
    if (*signal != OutputSignal::Strobe) cropTo(m_values.EPHHOn, m_ephhOnLimits);
  }
}

void OptionsAddModel::applyPowerSignal(bool crop) {
  const auto signal = outputSignalAt(OutputPanel::Power, m_values.AUXName);
  if (!signal) return;
  const auto limits = outputThresholdLimits(*signal, m_maxRpmVisible);
  // Ebn has no limits: the previous limits stay in place, and the data is not cropped.
  if (limits) m_auxLimits = limits;
  if (crop) cropTo(m_values.AUXData, limits);
}

void OptionsAddModel::applyDh4Signal(bool crop) {
  const auto signal = outputSignalAt(OutputPanel::Dh4, m_values.DH4Name);
  if (!signal) return;
  // All Dh4 signals have limits, so these are replaced and the threshold cropped on each call with
  // a signal.
  const auto limits = outputThresholdLimits(*signal, m_maxRpmVisible);
  if (limits) m_dh4Limits = limits;
  if (crop) cropTo(m_values.DH4Data, limits);
}

}  // namespace zelt

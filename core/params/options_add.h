#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "params/param_image.h"

// The byte rules of the extra parameters window `TOptionsAdd`: seven switches and the
// three outputs (idle valve ЭПХХ, power output, DH4 as an output). The window reads the image when
// it opens and writes it back when it closes; everything here is pure, so the window only binds.
namespace zelt {

enum class OutputPanel { IdleValve, Power, Dh4 };

enum class OutputSignal { Strobe, Rpm, Load, Temperature, Voltage, Ebn };

// The signal lists in list order: idle valve "Стробоскоп" "Обороты" "Расход" "Температура"
// "Напряжение"; power output "Расход" "Температура" "Обороты" "Напряжение" "ЭБН"; DH4 the power
// output's list without "ЭБН".
[[nodiscard]] std::span<const OutputSignal> outputSignals(OutputPanel panel);
// The signal of a list entry; nothing for an index outside the list (the list then has no selection).
[[nodiscard]] std::optional<OutputSignal> outputSignalAt(OutputPanel panel, int index);
[[nodiscard]] std::string_view outputSignalName(OutputSignal signal);

// The two-part mode bytes 26 (power output) and 41 (DH4): 0 = off, else signal index × 2 + action
// index + 2. Decoding gives signal index = byte / 2 − 1 and action = byte mod 2 (0 "Включить",
// 1 "Отключить"); the signal index is −1 where the list has no such entry, and stays so on writing.
struct OutputMode {
  bool on = false;
  int signal = -1;
  int action = 0;
  bool operator==(const OutputMode&) const = default;
};
[[nodiscard]] OutputMode decodeOutputMode(OutputPanel panel, std::uint8_t byte);
[[nodiscard]] std::uint8_t encodeOutputMode(int signalIndex, int actionIndex);
// The idle valve's mode byte 36: 0 = off, else signal index + 1.
[[nodiscard]] OutputMode decodeIdleValveMode(std::uint8_t byte);
[[nodiscard]] std::uint8_t encodeIdleValveMode(int signalIndex);

// Thresholds by signal. Reading: "Стробоскоп" the word (the coil number), "Обороты" the speed of the
// word's period code, "Расход" the byte, "Температура" the signed byte, "Напряжение" byte / 10 in
// integer arithmetic (whole volts), "ЭБН" nothing. Writing: the word for "Стробоскоп" and "Обороты"
// (period code); one byte for the others (volts × 10 for "Напряжение"), which leaves the next byte
// as it was; nothing for "ЭБН".
[[nodiscard]] std::optional<int> readThreshold(const ParamImage& image, std::size_t offset,
                                               OutputSignal signal);
void writeThreshold(ParamImage& image, std::size_t offset, OutputSignal signal, int value);

struct ThresholdLimits {
  int min = 0;
  int max = 0;
  bool operator==(const ThresholdLimits&) const = default;
};
// The limits that applying a signal sets. `maxRpmVisible` is the number chosen in the
// settings window's list "Ограничение шкалы оборотов тахометра" (`MaxRPMVisible`), e.g. 6510.
// Nothing where the signal sets no limits (the field keeps the limits it had).
[[nodiscard]] std::optional<ThresholdLimits> idleValveOffLimits(OutputSignal signal, int maxRpmVisible);
[[nodiscard]] std::optional<ThresholdLimits> idleValveOnLimits(OutputSignal signal, int maxRpmVisible);
[[nodiscard]] std::optional<ThresholdLimits> outputThresholdLimits(OutputSignal signal, int maxRpmVisible);
// What the window says when a typed threshold was cropped to its field's limits: the typed value,
// the range and the value taken; empty for a value within them.
// For the "Обороты" signal the threshold travels as a period code: a speed that comes back as
// another whole number says what it will be, as the parameters window does.
[[nodiscard]] std::string thresholdInputNote(double typed, ThresholdLimits limits,
                                             std::optional<OutputSignal> signal = std::nullopt);
// The label of `EPHHOff` once a signal is applied: "Вывод на катушку" for "Стробоскоп", else
// "Порог отключения". Before any signal is applied it reads "Порог выключения ".
[[nodiscard]] std::string_view idleValveOffLabel(OutputSignal signal);

// The window's values. Thresholds are whole numbers. Defaults are the controls' design values.
struct OptionsAddValues {
  bool ManySpark = false;
  bool StatSpark = false;
  bool EndInverse = false;
  bool EnableV = false;
  bool InvertDUI = false;
  bool InvertDNO = false;
  bool Mode36_1 = false;

  bool EPHHMode = false;
  int EPHHName = 1;  // "Обороты"; −1 = no selection
  int EPHHOn = 1700;
  int EPHHOff = 1900;

  bool AUXMode = false;
  int AUXName = 0;  // "Расход"
  int AUXData = 0;
  int AUXActive = 0;  // "Включить"

  bool DH4Mode = false;
  int DH4Name = 0;  // "Расход"
  int DH4Data = 0;
  int DH4Active = 0;  // "Включить"

  bool operator==(const OptionsAddValues&) const = default;
};

// The seven switches and their bits.
enum class OptionsAddSwitch { ManySpark, StatSpark, EndInverse, EnableV, InvertDUI, InvertDNO, Mode36_1 };
struct OptionsAddSwitchInfo {
  OptionsAddSwitch sw;
  std::string_view name;
  std::string_view caption;
  std::size_t offset;
  int bit;
};
[[nodiscard]] std::span<const OptionsAddSwitchInfo> optionsAddSwitches();
[[nodiscard]] bool switchValue(const OptionsAddValues& values, OptionsAddSwitch sw);
void setSwitchValue(OptionsAddValues& values, OptionsAddSwitch sw, bool on);

// Opening: the values the window shows for an image. An output whose mode byte is 0 shows its
// panel's design values, not the thresholds still in the image.
[[nodiscard]] OptionsAddValues readOptionsAdd(const ParamImage& image);
// Closing (there is no cancel): the switches into their bits; per output, box clear → mode byte 0
// and the thresholds untouched; box ticked → the mode byte and the thresholds by signal.
void writeOptionsAdd(const OptionsAddValues& values, ParamImage& image);

// The controls whose enabling depends on values.
enum class OptionsAddControl {
  EPHHName,
  EPHHOn,
  EPHHOff,
  AUXName,
  AUXData,
  AUXActive,
  DH4Name,
  DH4Data,
  DH4Active
};

// The one enabling rule: a panel's lists and fields are enabled exactly while its box is ticked,
// except `EPHHOn` while the idle valve's signal is "Стробоскоп" and `AUXData` while the power
// output's signal is "ЭБН".
[[nodiscard]] bool optionsAddEnabled(const OptionsAddValues& values, OptionsAddControl control);

// The window's state while it is open: the values plus what the last applied signal of each panel
// set (limits, the label of `EPHHOff`), which does not go back when a box is cleared.
class OptionsAddModel {
 public:
  // Opening: reads the image and applies the signal of every output that is on.
  OptionsAddModel(const ParamImage& image, int maxRpmVisible);

  [[nodiscard]] const OptionsAddValues& values() const { return m_values; }

  void setSwitch(OptionsAddSwitch sw, bool on);
  // Ticking a box also applies the panel's current signal.
  void setEPHHMode(bool on);
  void setAUXMode(bool on);
  void setDH4Mode(bool on);
  // Choosing a signal applies it: limits and labels change, and the thresholds stored for that
  // signal are cropped to its limits (ticking a box does the same with the panel's signal).
  void setEPHHName(int index);
  void setAUXName(int index);
  void setDH4Name(int index);
  void setEPHHOn(int value) { m_values.EPHHOn = value; }
  void setEPHHOff(int value) { m_values.EPHHOff = value; }
  void setAUXData(int value) { m_values.AUXData = value; }
  void setDH4Data(int value) { m_values.DH4Data = value; }
  void setAUXActive(int index) { m_values.AUXActive = index; }
  void setDH4Active(int index) { m_values.DH4Active = index; }

  [[nodiscard]] bool enabled(OptionsAddControl control) const { return optionsAddEnabled(m_values, control); }
  // The limits of a threshold field; nothing while no signal has set them (the design limits hold).
  [[nodiscard]] std::optional<ThresholdLimits> limits(OptionsAddControl control) const;
  [[nodiscard]] std::string_view ephhOffLabel() const { return m_ephhOffLabel; }

  // Closing.
  void store(ParamImage& image) const { writeOptionsAdd(m_values, image); }

 private:
  // `crop`: the user applied the signal, so the thresholds follow its limits.
  void applyIdleValveSignal(bool crop);
  void applyPowerSignal(bool crop);
  void applyDh4Signal(bool crop);

  int m_maxRpmVisible;
  OptionsAddValues m_values;
  std::optional<ThresholdLimits> m_ephhOnLimits;
  std::optional<ThresholdLimits> m_ephhOffLimits;
  std::optional<ThresholdLimits> m_auxLimits;
  std::optional<ThresholdLimits> m_dh4Limits;
  std::string_view m_ephhOffLabel;
};

}  // namespace zelt

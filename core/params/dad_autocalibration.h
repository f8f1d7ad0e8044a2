#pragma once

#include "params/param_values.h"

// The automatic set-up of the absolute pressure sensor (ДАД) of the parameters window.
//
// While the box "Автоматическая настройка ДАД" is ticked, every telemetry record hands over its
// work mode and the sensor voltage. The three pressure values of the window then follow the
// engine:
// - engine stopped ("Стоп"): the initial voltage `DADNU` takes the voltage (atmospheric pressure);
// - idle ("ХХ"): `DADOffset1` (load curve №1, the lightest load) keeps the smallest voltage seen;
// - running ("Работа"): `DADOffset16` (load curve №16, the heaviest load) keeps the largest one.
// Cranking and unknown work modes change nothing.
//
// All three hold absolute voltages, as the window shows them; the image carries the two load
// voltages relative to `DADNU`, and pack forms that difference with the `DADNU` of the moment. So
// a user who stops the engine, lets it idle and then drives under load ends with the three values
// the image needs, whatever the order in which `DADNU` and the load voltages were taken.
namespace zelt {

// The work mode of a telemetry record (the low nibble of its mode byte).
inline constexpr int kDadWorkModeStop = 0;
inline constexpr int kDadWorkModeIdle = 2;
inline constexpr int kDadWorkModeRunning = 3;

class DadAutoCalibration {
 public:
  // The box was ticked (after its message): the three pressure values start from 0, and no record
  // at idle or at work has been seen yet.
  void start(ParamValues& values);

  // One telemetry record while the box is ticked. The voltage is cropped to the fields' 0..5 V (a
  // 10-bit converter of a 5 V span cannot give more); a voltage that is not a number is ignored.
  // Returns whether a value changed.
  bool handover(int workMode, double sensorVolts, ParamValues& values);

  [[nodiscard]] bool idleSeen() const { return m_idleSeen; }
  [[nodiscard]] bool workSeen() const { return m_workSeen; }

 private:
  // The zeroed start values are not measurements: the first record at idle and at work is taken
  // whatever it holds, otherwise the idle minimum could never rise above 0.
  bool m_idleSeen = false;
  bool m_workSeen = false;
};

// An unpack (a parameter read, a map loaded with its parameters) while the set-up runs: the
// three measured values in `measured` win over what the image gave `unpacked`, until the box is
// cleared.
void keepDadMeasurements(const ParamValues& measured, ParamValues& unpacked);

}  // namespace zelt

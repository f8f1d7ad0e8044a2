#include "params/dad_autocalibration.h"

#include <cmath>

#include "params/params_form_rules.h"

namespace zelt {

void DadAutoCalibration::start(ParamValues& values) {
  startAutoCalibrDAD(values);
  m_idleSeen = false;
  m_workSeen = false;
}

bool DadAutoCalibration::handover(int workMode, double sensorVolts, ParamValues& values) {
  if (!std::isfinite(sensorVolts)) return false;  // a damaged record is no measurement
  const ParamValues before = values;
  switch (workMode) {
    case kDadWorkModeStop: values.DADNU = clampToParamField(ParamField::DADNU, sensorVolts); break;
    case kDadWorkModeIdle: {
      // Comparing V − DADNU with DADOffset1 − DADNU, both taken with the same DADNU, is comparing
      // the voltages themselves; doing so keeps the minimum right when DADNU moves in between.
      const double volts = clampToParamField(ParamField::DADOffset1, sensorVolts);
      if (!m_idleSeen || volts < values.DADOffset1) values.DADOffset1 = volts;
      m_idleSeen = true;
      break;
    }
    case kDadWorkModeRunning: {
      const double volts = clampToParamField(ParamField::DADOffset16, sensorVolts);
      if (!m_workSeen || volts > values.DADOffset16) values.DADOffset16 = volts;
      m_workSeen = true;
      break;
    }
    default: break;
  }
  return !(values == before);
}

void keepDadMeasurements(const ParamValues& measured, ParamValues& unpacked) {
  unpacked.DADNU = measured.DADNU;
  unpacked.DADOffset1 = measured.DADOffset1;
  unpacked.DADOffset16 = measured.DADOffset16;
}

}  // namespace zelt

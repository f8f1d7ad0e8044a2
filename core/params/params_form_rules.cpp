/*
 * Turns the parameter values and the window's own state into the enabled flag of each control, and
 * applies the changes that clearing a box makes to other values. paramsEnabling only reads its
 * inputs, so it can be recomputed after any reaction; the setters only change values.
 */
#include "params/params_form_rules.h"

namespace zelt {

ParamsEnabling paramsEnabling(const ParamValues& v, const ParamsFormState& state) {
  ParamsEnabling e;
  e.window = !state.analyzerOn;
  e.MaxUOZHH = v.RPMHHOn;
  e.Digital_DT = v.EnableDT;
  e.DTHHon = v.EnableDT;
  e.DTHHonCheck = v.EnableDT;
  // The two level fields need DT on and the digital mode off; with EnableDT and Digital_DT both
  // true, both fields are disabled.
  e.DTColdLevel = v.EnableDT && !v.Digital_DT;
  e.DTHotLevel = e.DTColdLevel;
  e.BuzzTempValue = v.BuzzTemp;
  e.BuzzNaprValue = v.BuzzNapr;
  e.BuzzRPMValue = v.BuzzRPM;
  e.Ext2Group = !v.Ext2Check;
  e.Ext1Group = !v.Ext1Check;
  e.DADNU = !state.autoCalibrDAD;
  e.DADOffset1 = !state.autoCalibrDAD;
  e.DADOffset16 = !state.autoCalibrDAD;
  e.AutoCalibrDAD = state.connected;
  e.LoadParams = state.connected && !state.autoCalibrDAD;
  e.SaveParams = e.LoadParams;
  return e;
}

void setEnableDT(ParamValues& values, bool checked) {
  values.EnableDT = checked;
  if (!checked) values.Digital_DT = false;
}

void setBuzzTemp(ParamValues& values, bool checked) {
  values.BuzzTemp = checked;
  if (!checked) values.BuzzTempValue = 0;
}

void setBuzzNapr(ParamValues& values, bool checked) {
  values.BuzzNapr = checked;
  if (!checked) values.BuzzNaprValue = 0;
}

void setBuzzRPM(ParamValues& values, bool checked) {
  values.BuzzRPM = checked;
  if (!checked) values.BuzzRPMValue = 400;
}

void startAutoCalibrDAD(ParamValues& values) {
  values.DADNU = 0;
  values.DADOffset1 = 0;
  values.DADOffset16 = 0;
}

}  // namespace zelt

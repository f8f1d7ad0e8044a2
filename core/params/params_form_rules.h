#pragma once

#include "params/param_values.h"

// The rules of the parameters window that depend on values, so that the window only
// binds controls: which controls are enabled, and the reactions that change other values.
namespace zelt {

// The window's state that is not in the image.
struct ParamsFormState {
  bool autoCalibrDAD = false;  // "Автоматическая настройка ДАД" ticked
  bool connected = false;      // the controller is connected
  bool analyzerOn = false;     // the analyzer is switched on
};

struct ParamsEnabling {
  bool window = true;  // false while the analyzer is on: the whole window is disabled
  bool MaxUOZHH = false;
  bool Digital_DT = false;
  bool DTHHon = false;
  bool DTHHonCheck = false;  // the box "Коррекция ХХ c t"
  bool DTColdLevel = false;
  bool DTHotLevel = false;
  bool BuzzTempValue = false;
  bool BuzzNaprValue = false;
  bool BuzzRPMValue = false;
  bool Ext2Group = true;
  bool Ext1Group = true;
  bool DADNU = true;
  bool DADOffset1 = true;
  bool DADOffset16 = true;
  bool AutoCalibrDAD = false;
  bool LoadParams = false;  // the commands "Загрузить параметры" and "Сохранить параметры"
  bool SaveParams = false;

  bool operator==(const ParamsEnabling&) const = default;
};

// The window's enabling as a function of the values: the same outcome as its reactions, since
// each reaction sets the enabling from the present state of the controls. The design state (all
// boxes clear, disconnected) gives the initially disabled controls.
[[nodiscard]] ParamsEnabling paramsEnabling(const ParamValues& values, const ParamsFormState& state);

// Reactions that change values.
// "Включить ДТ": clearing it also clears "Цифровой".
void setEnableDT(ParamValues& values, bool checked);
// "Звук по t", "Звук по V": clearing sets the value to 0. "Звук по RPM": clearing sets 400.
void setBuzzTemp(ParamValues& values, bool checked);
void setBuzzNapr(ParamValues& values, bool checked);
void setBuzzRPM(ParamValues& values, bool checked);
// "Автоматическая настройка ДАД" ticked (after its message): the three pressure values become 0.
void startAutoCalibrDAD(ParamValues& values);

}  // namespace zelt

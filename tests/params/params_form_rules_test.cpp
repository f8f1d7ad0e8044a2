/*
 * Checks the rules that decide which controls of the parameters form are enabled, given the
 * parameter values and the form state. It also checks the setters that change values when a box is
 * ticked or cleared. Each test builds a ParamValues and may change it through setEnableDT, the
 * buzzer setters, startAutoCalibrDAD or UnPackEEPROM. It then reads the flags that paramsEnabling
 * returns. One test also packs the values with PackEEPROM to check the stored bytes.
 */
#include <gtest/gtest.h>

#include "params/param_pack.h"
#include "params/params_form_rules.h"

namespace zelt {
namespace {

// With default values and state, only the window, both Ext groups and DADNU are expected enabled;
// Load and Save stay off, while the AutoCalibrDAD test shows them on once the state is connected.
TEST(ParamsEnabling, DesignStateDisablesTheDependentControls) {
  const auto e = paramsEnabling(ParamValues{}, ParamsFormState{});
  EXPECT_TRUE(e.window);
  EXPECT_FALSE(e.MaxUOZHH);
  EXPECT_FALSE(e.Digital_DT);
  EXPECT_FALSE(e.DTHHon);
  EXPECT_FALSE(e.DTHHonCheck);
  EXPECT_FALSE(e.DTColdLevel);
  EXPECT_FALSE(e.DTHotLevel);
  EXPECT_FALSE(e.BuzzTempValue);
  EXPECT_FALSE(e.BuzzNaprValue);
  EXPECT_FALSE(e.BuzzRPMValue);
  EXPECT_FALSE(e.AutoCalibrDAD);
  EXPECT_FALSE(e.LoadParams);
  EXPECT_FALSE(e.SaveParams);
  EXPECT_TRUE(e.Ext2Group);
  EXPECT_TRUE(e.Ext1Group);
  EXPECT_TRUE(e.DADNU);
}

TEST(ParamsEnabling, IdleSupportEnablesTheIdleAdvanceLimit) {
  ParamValues v;
  v.RPMHHOn = true;
  EXPECT_TRUE(paramsEnabling(v, {}).MaxUOZHH);
}

TEST(ParamsEnabling, DigitalSensorKeepsTheLevelsDisabled) {
  ParamValues v;
  v.Digital_DT = true;
  setEnableDT(v, true);
  auto e = paramsEnabling(v, {});
  EXPECT_TRUE(e.Digital_DT);
  EXPECT_TRUE(e.DTHHon);
  EXPECT_FALSE(e.DTColdLevel);
  EXPECT_FALSE(e.DTHotLevel);

  // Clearing DT also clears Digital_DT, so ticking DT again afterwards leaves the levels enabled
  // instead of disabled.
  setEnableDT(v, false);
  EXPECT_FALSE(v.Digital_DT);
  e = paramsEnabling(v, {});
  EXPECT_FALSE(e.DTColdLevel);
  EXPECT_FALSE(e.Digital_DT);

  setEnableDT(v, true);
  e = paramsEnabling(v, {});
  EXPECT_TRUE(e.DTColdLevel);
  EXPECT_TRUE(e.DTHotLevel);
}

TEST(BuzzerBoxes, ClearingSetsTheValueAndPackStoresZero) {
  ParamValues v;
  setBuzzRPM(v, true);
  v.BuzzRPMValue = 6000;
  setBuzzTemp(v, true);
  v.BuzzTempValue = 100;
  setBuzzNapr(v, true);
  v.BuzzNaprValue = 14.5;
  EXPECT_TRUE(paramsEnabling(v, {}).BuzzRPMValue);

  setBuzzRPM(v, false);
  setBuzzTemp(v, false);
  setBuzzNapr(v, false);
  // A cleared RPM box resets its value to 400, not 0, yet the pack below still stores zeros.
  EXPECT_EQ(v.BuzzRPMValue, 400);
  EXPECT_EQ(v.BuzzTempValue, 0);
  EXPECT_EQ(v.BuzzNaprValue, 0);
  EXPECT_FALSE(paramsEnabling(v, {}).BuzzRPMValue);

  ParamImage image;
  // Filling with 0xEE first makes each zero at bytes 44 to 47 proof that PackEEPROM wrote it.
  image.fill(0xEE);
  PackEEPROM(v, image);
  EXPECT_EQ(image[44], 0);
  EXPECT_EQ(image[45], 0);
  EXPECT_EQ(image[46], 0);
  EXPECT_EQ(image[47], 0);
}

TEST(AutoCalibrDAD, ZeroesThePressureValuesAndDisablesTheTransfers) {
  ParamValues v;
  startAutoCalibrDAD(v);
  EXPECT_EQ(v.DADNU, 0);
  EXPECT_EQ(v.DADOffset1, 0);
  EXPECT_EQ(v.DADOffset16, 0);

  ParamsFormState state;
  state.connected = true;
  state.autoCalibrDAD = true;
  auto e = paramsEnabling(v, state);
  EXPECT_TRUE(e.AutoCalibrDAD);
  EXPECT_FALSE(e.LoadParams);
  EXPECT_FALSE(e.SaveParams);
  EXPECT_FALSE(e.DADNU);
  EXPECT_FALSE(e.DADOffset1);
  EXPECT_FALSE(e.DADOffset16);

  state.autoCalibrDAD = false;
  e = paramsEnabling(v, state);
  EXPECT_TRUE(e.LoadParams);
  EXPECT_TRUE(e.SaveParams);
  EXPECT_TRUE(e.DADNU);

  // Losing the link disables the box but does not clear it.
  state.connected = false;
  state.autoCalibrDAD = true;
  e = paramsEnabling(v, state);
  EXPECT_FALSE(e.AutoCalibrDAD);
  EXPECT_FALSE(e.DADNU);
}

TEST(ParamsEnabling, AnalyzerDisablesTheWholeWindow) {
  ParamsFormState state;
  state.analyzerOn = true;
  EXPECT_FALSE(paramsEnabling(ParamValues{}, state).window);
}

TEST(ExternalSwitching, UnpackingAClearBitZeroTicksInputOneAndDisablesTheFuelChoice) {
  ParamImage image{};
  // Byte 1 = 0x02 has bit 0 clear and bit 1 set; unpacking it sets Ext2Check, which disables
  // Ext2Group while Ext1Group stays enabled.
  image[1] = 0x02;
  ParamValues v;
  UnPackEEPROM(image, v);
  EXPECT_TRUE(v.Ext2Check);
  const auto e = paramsEnabling(v, {});
  EXPECT_FALSE(e.Ext2Group);
  EXPECT_TRUE(e.Ext1Group);
}

}  // namespace
}  // namespace zelt

#include "params/dad_autocalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "params/param_pack.h"

namespace zelt {
namespace {

constexpr int kStop = 0;
constexpr int kCranking = 1;
constexpr int kIdle = 2;
constexpr int kRunning = 3;

// A sensor voltage as the telemetry decoder gives it: converter steps of 5/1024 V.
double steps(int code) {
  return code * 0.0048828125;
}

TEST(DadAutoCalibration, StartZeroesThePressureValues) {
  ParamValues v;
  DadAutoCalibration dad;
  dad.start(v);
  EXPECT_EQ(v.DADNU, 0);
  EXPECT_EQ(v.DADOffset1, 0);
  EXPECT_EQ(v.DADOffset16, 0);
  EXPECT_FALSE(dad.idleSeen());
  EXPECT_FALSE(dad.workSeen());
}

TEST(DadAutoCalibration, StoppedEngineSetsTheInitialVoltageEveryTime) {
  ParamValues v;
  DadAutoCalibration dad;
  dad.start(v);
  EXPECT_TRUE(dad.handover(kStop, 4.5, v));
  EXPECT_EQ(v.DADNU, 4.5);
  EXPECT_TRUE(dad.handover(kStop, 4.4, v));
  EXPECT_EQ(v.DADNU, 4.4);
  EXPECT_EQ(v.DADOffset1, 0);
  EXPECT_EQ(v.DADOffset16, 0);
}

TEST(DadAutoCalibration, IdleKeepsTheSmallestVoltageStartingFromTheFirstRecord) {
  ParamValues v;
  DadAutoCalibration dad;
  dad.start(v);
  // The first record at idle is taken although it is above the zeroed start value.
  EXPECT_TRUE(dad.handover(kIdle, 1.6, v));
  EXPECT_EQ(v.DADOffset1, 1.6);
  EXPECT_TRUE(dad.handover(kIdle, 1.4, v));
  EXPECT_EQ(v.DADOffset1, 1.4);
  EXPECT_FALSE(dad.handover(kIdle, 1.5, v));
  EXPECT_EQ(v.DADOffset1, 1.4);
  EXPECT_EQ(v.DADOffset16, 0);
}

TEST(DadAutoCalibration, WorkKeepsTheLargestVoltage) {
  ParamValues v;
  DadAutoCalibration dad;
  dad.start(v);
  EXPECT_TRUE(dad.handover(kRunning, 3.0, v));
  EXPECT_TRUE(dad.handover(kRunning, 4.2, v));
  EXPECT_FALSE(dad.handover(kRunning, 3.9, v));
  EXPECT_EQ(v.DADOffset16, 4.2);
  EXPECT_EQ(v.DADOffset1, 0);
}

TEST(DadAutoCalibration, CrankingAndUnknownModesChangeNothing) {
  for (int mode : {kCranking, 4, 7, 15}) {
    ParamValues v;
    DadAutoCalibration dad;
    dad.start(v);
    EXPECT_FALSE(dad.handover(mode, 2.0, v)) << mode;
    EXPECT_EQ(v.DADNU, 0) << mode;
    EXPECT_EQ(v.DADOffset1, 0) << mode;
    EXPECT_EQ(v.DADOffset16, 0) << mode;
  }
}

TEST(DadAutoCalibration, RestartingForgetsWhatWasSeen) {
  ParamValues v;
  DadAutoCalibration dad;
  dad.start(v);
  dad.handover(kIdle, 1.2, v);
  dad.start(v);
  EXPECT_EQ(v.DADOffset1, 0);
  dad.handover(kIdle, 1.5, v);
  EXPECT_EQ(v.DADOffset1, 1.5);
}

TEST(DadAutoCalibration, VoltagesAreCroppedToTheFieldsAndNonNumbersIgnored) {
  ParamValues v;
  DadAutoCalibration dad;
  dad.start(v);
  dad.handover(kStop, 7.5, v);
  EXPECT_EQ(v.DADNU, 5);
  dad.handover(kRunning, 9.0, v);
  EXPECT_EQ(v.DADOffset16, 5);
  dad.handover(kIdle, -1.0, v);
  EXPECT_EQ(v.DADOffset1, 0);
  EXPECT_FALSE(dad.handover(kStop, std::numeric_limits<double>::quiet_NaN(), v));
  EXPECT_EQ(v.DADNU, 5);
}

// The whole procedure: engine stopped, then idling, then driven under load. The image receives
// the load voltages relative to the initial voltage, as a typed-in set-up would give them.
TEST(DadAutoCalibration, IdleThenLoadEndsWithTheImageOfTheMeasuredVoltages) {
  ParamValues v;
  DadAutoCalibration dad;
  dad.start(v);
  dad.handover(kStop, steps(922), v);
  for (int code : {300, 280, 290, 285}) dad.handover(kIdle, steps(code), v);
  dad.handover(kCranking, steps(100), v);
  for (int code : {800, 870, 850, 600}) dad.handover(kRunning, steps(code), v);

  EXPECT_EQ(v.DADNU, steps(922));
  EXPECT_EQ(v.DADOffset1, steps(280));
  EXPECT_EQ(v.DADOffset16, steps(870));

  ParamImage image{};
  PackEEPROM(v, image);
  // 922 = 0x039A; 280 − 922 = −642 = 0xFD7E; 870 − 922 = −52 = 0xFFCC.
  EXPECT_EQ(image[20], 0x9A);
  EXPECT_EQ(image[21], 0x03);
  EXPECT_EQ(image[24], 0x7E);
  EXPECT_EQ(image[25], 0xFD);
  EXPECT_EQ(image[22], 0xCC);
  EXPECT_EQ(image[23], 0xFF);

  ParamValues back;
  UnPackEEPROM(image, back);
  EXPECT_EQ(back.DADOffset1, steps(280));
  EXPECT_EQ(back.DADOffset16, steps(870));
}

// The initial voltage may be taken again after the load voltages (the engine stopped once more):
// the load voltages stay absolute, and pack relates them to the latest initial voltage.
TEST(DadAutoCalibration, LaterStopMovesOnlyTheInitialVoltage) {
  ParamValues v;
  DadAutoCalibration dad;
  dad.start(v);
  dad.handover(kIdle, steps(300), v);
  dad.handover(kRunning, steps(850), v);
  dad.handover(kStop, steps(920), v);
  EXPECT_EQ(v.DADOffset1, steps(300));
  EXPECT_EQ(v.DADOffset16, steps(850));

  ParamImage image{};
  PackEEPROM(v, image);
  // 300 − 920 = −620 = 0xFD94.
  EXPECT_EQ(image[24], 0x94);
  EXPECT_EQ(image[25], 0xFD);
}

}  // namespace
}  // namespace zelt

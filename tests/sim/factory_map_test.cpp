// What a new simulated controller holds: a believable engine, not an empty memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "factory_map.h"
#include "maps/axis_grids.h"
#include "maps/map_image.h"
#include "params/options_add.h"
#include "params/param_pack.h"
#include "sim_controller.h"
#include "sim_storage.h"
#include "util/atomic_file.h"

namespace zelt::sim {
namespace {

TEST(FactoryMap, TheParameterImageHoldsABelievableEngineByteForByte) {
  // clang-format off
  const ParamImage expected = {
      4,          // cylinders
      0x03,       // no external input: petrol, curve set 1
      0,          // octane corrector
      40,         // maximum idle advance 20° in half degrees
      0xF4, 0x2D, // idle speed 850 rpm: period code 11764
      0x9E, 0x06, // maximum speed 5900 rpm: period code 1694
      0,          // idle valve delay
      0x02,       // idle speed support
      0,          // not interpreted
      132, 66,    // crank wheel: 132 teeth, 66 from top dead centre to the mark
      0, 0,       // start angle and zero angle corrections
      60,         // idle correction from 60 °C
      0x0A, 0x03, // cold sensor 3.8 V: code 778
      0x14, 0x01, // hot sensor 1.35 V: code 276
      0x99, 0x03, // pressure sensor initial 4.5 V: code 921
      0x9A, 0xFF, // load curve 16 at 4 V: −102 from the initial voltage
      0x9A, 0xFD, // load curve 1 at 1.5 V: −614 from the initial voltage
      0, 0, 0,    // power output off
      0,          // voltmeter calibration
      0x03,       // temperature sensor and voltmeter on
      0,          // analogue temperature sensor
      0, 0, 0, 0, // debug words
      2,          // idle valve by engine speed
      0xFA, 0x16, // switch-off 1700 rpm: 5882
      0x8F, 0x14, // switch-on 1900 rpm: 5263
      0, 0, 0,    // DH4 output off
      0, 0, 0, 0, // buzzers off
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
  };
  // clang-format on
  EXPECT_EQ(factoryParams(), expected);
}

TEST(FactoryMap, TheParametersWindowReadsTheIntendedValues) {
  ParamValues v;
  v.CylCount = 6;  // a previous selection the image must replace
  UnPackEEPROM(factoryParams(), v);
  EXPECT_EQ(v.CylCount, 4);
  EXPECT_EQ(v.RPMHH, 850);
  EXPECT_EQ(v.MaxRPM, 5903);  // 5900 rpm travels as 1694, whose speed is 5903 rpm
  EXPECT_EQ(v.MaxUOZHH, 20);
  EXPECT_EQ(v.DPKVTotal, 132);
  EXPECT_EQ(v.DPKVDNOVMT, 66);
  EXPECT_TRUE(v.EnableDT);
  EXPECT_TRUE(v.RPMHHOn);
  EXPECT_FALSE(v.Ext1Check);
  EXPECT_FALSE(v.Ext2Check);
  EXPECT_FALSE(v.BuzzTemp || v.BuzzNapr || v.BuzzRPM);
  EXPECT_TRUE(outOfRangeFields(v).empty());

  const OptionsAddValues options = readOptionsAdd(factoryParams());
  EXPECT_TRUE(options.EnableV);
  EXPECT_FALSE(options.Mode36_1);
  EXPECT_TRUE(options.EPHHMode);
  EXPECT_EQ(options.EPHHName, 1);  // "Обороты"
}

TEST(FactoryMap, LoadCurvesRiseWithSpeedAndFallWithLoad) {
  const CalibrationSet map = factoryCalibration();
  for (int characteristic = 0; characteristic < 4; ++characteristic) {
    for (int curve = 1; curve <= 16; ++curve) {
      SCOPED_TRACE(testing::Message() << "characteristic " << characteristic << " curve " << curve);
      const int slot = CalibrationSet::slotOf(characteristic, curve);
      for (int k = 0; k < kPointCount; ++k) {
        const double v = map.value(slot, k);
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 60.0);
        EXPECT_EQ(v * 2, static_cast<int>(v * 2)) << "position " << k;  // whole half degrees
        if (k > 0) {
          EXPECT_GE(v, map.value(slot, k - 1)) << "position " << k;
        }
        if (curve > 1) {
          EXPECT_LE(v, map.value(CalibrationSet::slotOf(characteristic, curve - 1), k));
        }
      }
      // Not flat: from the lowest speed to 3000 rpm the advance grows by well over ten degrees.
      EXPECT_GE(map.value(slot, 15) - map.value(slot, 0), 10.0);
      // And the load matters: full load runs several degrees behind light load.
    }
    const int light = CalibrationSet::slotOf(characteristic, 1);
    const int full = CalibrationSet::slotOf(characteristic, 16);
    EXPECT_GE(map.value(light, 15) - map.value(full, 15), 5.0);
  }
  // Petrol 1 at 3005 rpm: 26.5° at light load, 20° at full load; gas 3° more.
  EXPECT_EQ(map.value(CalibrationSet::slotOf(0, 1), 15), 26.5);
  EXPECT_EQ(map.value(CalibrationSet::slotOf(0, 16), 15), 20.0);
  EXPECT_EQ(map.value(CalibrationSet::slotOf(1, 1), 15), 29.5);
  EXPECT_EQ(map.value(CalibrationSet::slotOf(2, 1), 15), 24.5);
}

TEST(FactoryMap, SingleCurvesHaveTheirShapes) {
  const CalibrationSet map = factoryCalibration();
  // Start: 5° at the slowest speed of the grid, rising, at most 15°.
  EXPECT_EQ(map.value(kStartSlot, 0), 5.0);
  for (int k = 1; k < 18; ++k) EXPECT_GE(map.value(kStartSlot, k), map.value(kStartSlot, k - 1));
  EXPECT_EQ(map.value(kStartSlot, 17), 15.0);
  // Idle: more advance below 850 rpm (position 9 is 833 rpm), less above it.
  EXPECT_EQ(map.value(kIdleSlot, 0), 20.0);
  EXPECT_GT(map.value(kIdleSlot, 5), map.value(kIdleSlot, 9));
  EXPECT_GT(map.value(kIdleSlot, 9), map.value(kIdleSlot, 12));
  for (int k = 0; k < 18; ++k) {
    EXPECT_GE(map.value(kIdleSlot, k), 0.0);
    EXPECT_LE(map.value(kIdleSlot, k), 35.0);
  }
  // Temperature: +6° at −30 °C, none when warm, −3° at 120 °C.
  EXPECT_EQ(map.value(kTemperatureSlot, 0), 6.0);
  EXPECT_EQ(map.value(kTemperatureSlot, 11), 0.0);
  EXPECT_EQ(map.value(kTemperatureSlot, 15), -3.0);
  // Dwell: the "Модуль" preset, 17 ms at 5 V down to 2 ms.
  EXPECT_EQ(map.value(kDwellSlot, 0), 17.0);
  EXPECT_EQ(map.value(kDwellSlot, 15), 2.0);
}

TEST(FactoryMap, ANewSimulatedControllerStartsWithIt) {
  SimController sim({}, {}, [](const Bytes&) {});
  EXPECT_EQ(sim.params(), factoryParams());
  EXPECT_EQ(sim.calibration().buildMainTableImage(), factoryCalibration().buildMainTableImage());
  for (int t = 1; t <= 4; ++t)
    EXPECT_EQ(sim.calibration().buildShortTable(t), factoryCalibration().buildShortTable(t));
}

// A map file given to the simulator wins over the factory map, parameters and curves alike.
TEST(FactoryMap, AGivenMapFileReplacesIt) {
  MapImage file;
  file.params()[0] = 6;
  file.params()[11] = 36;
  for (int k = 0; k < kPointCount; ++k) file.calibration().setValue(0, k, 7.5);
  const auto path =
      std::filesystem::temp_directory_path() / ("zelt-factory-" + std::to_string(::getpid()) + ".zfd");
  ASSERT_TRUE(writeFileAtomically(path, file.image()).ok);
  SimController sim({}, {}, [](const Bytes&) {});
  std::string error;
  ASSERT_TRUE(loadSimMap(path, sim, error)) << error;
  std::filesystem::remove(path);
  EXPECT_EQ(sim.params(), file.params());
  EXPECT_EQ(sim.calibration().value(0, 0), 7.5);
  EXPECT_EQ(sim.calibration().value(kIdleSlot, 0), 0.0);  // not the factory idle curve
}

}  // namespace
}  // namespace zelt::sim

/*
 * Exercises loading a map file into a map already in memory. loadSelectedMapFile reads the file
 * from disk and passes its bytes to loadSelectedMapData, together with the format taken from the
 * name. loadSelectedMapData copies only the curves, text fields and parameters that a
 * MapLoadSelection asks for. The result reports an error, user messages, whether parameters were
 * taken or excluded, and which characteristic the editor should show. MapLoadWindow builds that
 * selection from checkboxes whose state and enablement depend on the file's format and, for zfd,
 * on its magic.
 */
#include <gtest/gtest.h>

#include <random>

#include "maps/map_load_window.h"
#include "maps/map_loading.h"
#include "maps_test_support.h"
#include "text/maps_texts.h"

namespace zelt {
namespace {

// A map in memory that differs from every fixture: 77 everywhere, the user's own password.
MapImage ownMap() {
  MapImage map;
  for (int s = 0; s < kSlotCount; ++s) {
    for (int k = 0; k < kPointCount; ++k) map.calibration().setValue(s, k, 77.0);
  }
  map.params().fill(0x11);
  map.setFieldText(FileInfoField::Author, "OWN");
  map.setPasswordCode("636261");
  return map;
}

// Value of the full_map.zfd fixture at slots 0..67.
double fixtureValue(int slot, int k) {
  // For example, slot 17 point 2 gives (119 + 6) % 120 = 5, which is 2.5.
  return ((7 * slot + 3 * k) % 120) * 0.5;
}

TEST(ZfdLoading, UntickedCurveKeepsItsValuesEverySelectedSlotIsReplaced) {
  MapImage map = ownMap();
  MapLoadSelection selection;
  // Each characteristic owns sixteen consecutive load slots, so slot = 16 × characteristic + curve
  // − 1, which makes slot 18 characteristic 1, curve 3.
  selection.slotFlags[18] = false;  // "Газ 1", "Расход №3"
  selection.shownCharacteristic = 1;
  const MapLoadResult result = loadSelectedMapFile(map, mapsFixture("full_map.zfd"), selection);
  EXPECT_TRUE(result.error.empty());
  EXPECT_TRUE(result.messages.empty());
  // The editor is refreshed and turned to the characteristic the selection had shown.
  EXPECT_TRUE(result.refreshEditor);
  EXPECT_EQ(result.editorCharacteristic, 1);
  // A default selection leaves the system parameters out, so the map keeps its 0x11 parameter
  // bytes.
  EXPECT_FALSE(result.paramsReplaced);
  for (int k = 0; k < kPointCount; ++k) {
    EXPECT_EQ(map.calibration().value(18, k), 77.0);
    EXPECT_EQ(map.calibration().value(17, k), fixtureValue(17, k));
    EXPECT_EQ(map.calibration().value(67, k), fixtureValue(67, k));
  }
  EXPECT_EQ(map.calibration().value(100, 5), -1.25);  // reserved slots always come along
  EXPECT_EQ(map.calibration().value(100, 4), 0.0);
  EXPECT_EQ(map.calibration().value(208, 26), 0.001);
  EXPECT_EQ(map.params()[0], 0x11);  // "Параметры системы" unticked
  EXPECT_EQ(map.fieldText(FileInfoField::Author), "\xC8\xC2\xC0\xCD\xCE\xC2");
  EXPECT_EQ(map.fieldText(FileInfoField::Vehicle), "\xC2\xC0\xC7");
  EXPECT_EQ(map.fieldText(FileInfoField::EngineVolume), "1600");
  EXPECT_EQ(map.passwordCode(), "636261");  // the user's own password stays
}

// With the system parameters ticked as well, loading into a fresh map gives a result that is
// byte-identical to the file.
TEST(ZfdLoading, LoadingEverythingIntoAFreshMapReproducesTheFile) {
  MapImage map;
  MapLoadSelection selection;
  selection.systemParams = true;
  const MapLoadResult result = loadSelectedMapFile(map, mapsFixture("full_map.zfd"), selection);
  EXPECT_TRUE(result.paramsReplaced);
  EXPECT_EQ(map.image(), readTestFile(mapsFixture("full_map.zfd")));
}

// The files differ only in the magic. A failed check drops the parameter image and adds one
// mismatch message, while curves and text fields load either way.
TEST(ZfdLoading, MagicCheckDecidesOnlyAboutTheParameterImage) {
  struct Case {
    std::string magic;
    bool paramsTaken;
  };
  const Case cases[] = {{"ZTFD006", true}, {"zt", true}, {"ZTxxxxx", true}, {"ABFD006", false}};
  for (const auto& c : cases) {
    Bytes file(45928, 0);
    std::copy(c.magic.begin(), c.magic.end(), file.begin() + 198);
    file[0] = 'Q';
    file[720 + 7] = 0x40;  // slot 0 position 0 = 2.0
    file[45864] = 0x99;
    MapImage map = ownMap();
    MapLoadSelection selection;
    selection.systemParams = true;
    const MapLoadResult result = loadSelectedMapData(map, MapFileFormat::Zfd, file, selection);
    EXPECT_EQ(result.paramsReplaced, c.paramsTaken) << c.magic;
    EXPECT_EQ(result.paramsExcluded, !c.paramsTaken) << c.magic;
    EXPECT_EQ(map.params()[0], c.paramsTaken ? 0x99 : 0x11) << c.magic;
    EXPECT_EQ(map.fieldText(FileInfoField::Author), "Q") << c.magic;
    EXPECT_EQ(map.calibration().value(0, 0), 2.0) << c.magic;
    EXPECT_EQ(map.magic(), "ZTFD006") << c.magic;  // the map's own magic stays
    if (c.paramsTaken) {
      EXPECT_TRUE(result.messages.empty());
    } else {
      ASSERT_EQ(result.messages.size(), 1u);
      EXPECT_EQ(result.messages[0], kMapFormatMismatchText);
    }
  }
}

TEST(ZfdLoading, ShortFileReadsItsMissingPartAsZeros) {
  // 728 bytes end exactly with slot 0's first double at 720..727, so every later curve point, the
  // parameter image and the author read as zero.
  Bytes file(728, 0);
  // 'ZT' alone passes the magic check, so the zero parameter bytes are taken.
  file[198] = 'Z';
  file[199] = 'T';
  file[727] = 0x40;  // slot 0 position 0 = 2.0, the last whole double of the file
  MapImage map = ownMap();
  MapLoadSelection selection;
  selection.systemParams = true;
  const MapLoadResult result = loadSelectedMapData(map, MapFileFormat::Zfd, file, selection);
  EXPECT_TRUE(result.paramsReplaced);
  EXPECT_EQ(map.calibration().value(0, 0), 2.0);
  EXPECT_EQ(map.calibration().value(0, 1), 0.0);
  EXPECT_EQ(map.calibration().value(208, 26), 0.0);
  EXPECT_EQ(map.params()[0], 0);
  EXPECT_EQ(map.fieldText(FileInfoField::Author), "");
}

TEST(ZfdLoading, FieldTextWithoutNulIsCutToOneLessThanItsWidth) {
  // A file of 'W' has no NUL in any field. Each loaded text is cut to one byte less than its
  // field, so the 5-byte engine volume field keeps four letters and a NUL at 197.
  Bytes file(45928, 'W');
  MapImage map;
  (void)loadSelectedMapData(map, MapFileFormat::Zfd, file, MapLoadSelection{});
  EXPECT_EQ(map.fieldText(FileInfoField::EngineVolume), "WWWW");
  EXPECT_EQ(map.fieldText(FileInfoField::Vehicle), std::string(15, 'W'));
  EXPECT_EQ(map.image()[197], 0);
}

// z5u load curves carry 25 points: positions 0..24 are copied, 25 is set to zero and 26 keeps the
// map's own value.
TEST(Z5uLoading, TakesSelectedCurvesZeroesPosition25AndKeeps26) {
  MapImage map = ownMap();
  MapLoadSelection selection;
  selection.slotFlags[5] = false;
  selection.slotFlags[kIdleSlot] = false;
  selection.shownCharacteristic = 3;
  const MapLoadResult result = loadSelectedMapFile(map, mapsFixture("free_edition.z5u"), selection);
  EXPECT_TRUE(result.messages.empty());
  EXPECT_EQ(result.editorCharacteristic, 3);
  const CalibrationSet& set = map.calibration();
  // The fixture's slot 0 follows the same pattern as 40 + 0.5 × k, starting at 0.
  EXPECT_EQ(set.value(0, 0), 0.0);
  EXPECT_EQ(set.value(40, 3), 41.5);   // 40 + 0.5 × 3
  EXPECT_EQ(set.value(63, 24), 75.0);  // 63 + 0.5 × 24
  EXPECT_EQ(set.value(63, 25), 0.0);
  EXPECT_EQ(set.value(63, 26), 77.0);
  EXPECT_EQ(set.value(5, 0), 77.0);  // unticked
  EXPECT_EQ(set.value(5, 25), 77.0);
  // The z5u start curve covers points 0..20, so from point 21 on the map keeps 77.
  EXPECT_EQ(set.value(kStartSlot, 20), 11.0);
  EXPECT_EQ(set.value(kStartSlot, 21), 77.0);
  EXPECT_EQ(set.value(kIdleSlot, 0), 77.0);
  // Temperature, reserved slots, parameters and text fields are not taken from a z5u file, even
  // though the default selection ticks them.
  EXPECT_EQ(set.value(kTemperatureSlot, 0), 77.0);
  EXPECT_EQ(set.value(100, 0), 77.0);
  EXPECT_EQ(map.params()[0], 0x11);
  EXPECT_EQ(map.fieldText(FileInfoField::Author), "OWN");
}

TEST(Z5uLoading, WrongFormatNumberTakesNothing) {
  // The leading format number is 5, not 4, so the reader refuses the file before any curve is
  // copied.
  const Bytes file = {5, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x48, 0x41};
  MapImage map = ownMap();
  const Bytes before = map.image();
  const MapLoadResult result = loadSelectedMapData(map, MapFileFormat::Z5u, file, MapLoadSelection{});
  ASSERT_EQ(result.messages.size(), 1u);
  EXPECT_EQ(result.messages[0], kMapFormatMismatchText);
  // With nothing loaded, the editor keeps its characteristic but is still refreshed.
  EXPECT_FALSE(result.editorCharacteristic.has_value());
  EXPECT_TRUE(result.refreshEditor);
  EXPECT_EQ(map.image(), before);
}

TEST(KvzLoading, OneTickedCurveIntoPetrol2AndTheDefaultSingleCurves) {
  MapImage map = ownMap();
  MapLoadSelection selection;
  // Clearing ticks 2..16 of the kvz page leaves only the file's first load curve.
  for (int s = 1; s < 16; ++s) selection.slotFlags[static_cast<std::size_t>(s)] = false;  // only "Расход №1"
  // kvzTarget 2 sends the file's curve 1 into slot 32, the first load slot of characteristic 2.
  selection.kvzTarget = 2;
  const MapLoadResult result = loadSelectedMapFile(map, mapsFixture("kvrn.kvz"), selection);
  EXPECT_TRUE(result.messages.empty());
  EXPECT_EQ(result.editorCharacteristic, 2);
  const CalibrationSet& set = map.calibration();
  // Curve 1 is 10.5, 11.5, … 25.5 over 600, 720, … 7500 rpm.
  // 610 rpm: 10.583 → 10.5; 1085: 14.028 → 14.0; 3005: 20.073 → 20.0; 6510: 24.63 → 24.5;
  // from 7813 rpm on the last value, 25.5.
  const double expected[27] = {10.5, 10.5, 11.0, 11.5, 12.0, 12.5, 13.0, 14.0, 14.5,
                               15.5, 16.0, 17.5, 18.5, 19.0, 19.5, 20.0, 20.5, 21.0,
                               21.5, 22.0, 22.5, 23.5, 24.5, 25.5, 25.5, 25.5, 25.5};
  // kvz bytes are half degrees (21 → 10.5). The curve is interpolated at each map rpm and cut down
  // to the half step below, for example 24.63 → 24.5.
  for (int k = 0; k < 27; ++k) {
    EXPECT_EQ(set.value(32, k), expected[k]) << k;
  }
  // Slot 33 is the target's unticked curve 2, and slot 0 belongs to another characteristic.
  EXPECT_EQ(set.value(33, 0), 77.0);
  EXPECT_EQ(set.value(0, 0), 77.0);
  // Start curve 5.0, 5.5, … and idle curve 15.0, 14.5, … over 200, 240, … 800 rpm.
  EXPECT_EQ(set.value(kStartSlot, 0), 8.0);  // 476 rpm: 8.45
  EXPECT_EQ(set.value(kStartSlot, 1), 8.5);  // 500 rpm: 8.75
  EXPECT_EQ(set.value(kStartSlot, 17), 12.5);
  // Start and idle fill points 0..17 only, so from point 18 on the map keeps 77.
  EXPECT_EQ(set.value(kStartSlot, 18), 77.0);
  EXPECT_EQ(set.value(kIdleSlot, 0), 11.5);  // 476 rpm: 11.55
  EXPECT_EQ(set.value(kIdleSlot, 17), 7.5);
  EXPECT_EQ(set.value(kIdleSlot, 18), 77.0);
  // A kvz file has no temperature curve, so that slot stays as it was.
  EXPECT_EQ(set.value(kTemperatureSlot, 0), 77.0);
  EXPECT_EQ(map.params()[0], 0x11);
}

TEST(KvzLoading, UntickedSingleCurvesStayAndAShortFileReadsZeros) {
  TempFolder folder;
  const auto path = folder.file("short.kvz");
  // Sixteen bytes of 40 form a flat curve 1 of 40 × 0.5 = 20°, so points 0 and 26 both come out at
  // 20.
  writeTestFile(path, Bytes(16, 40));  // only load curve 1, 20° everywhere
  MapImage map = ownMap();
  MapLoadSelection selection;
  selection.slotFlags[kStartSlot] = false;
  const MapLoadResult result = loadSelectedMapFile(map, path, selection);
  EXPECT_TRUE(result.error.empty());
  // With the default target, curve 1 lands in slot 0.
  EXPECT_EQ(map.calibration().value(0, 0), 20.0);
  EXPECT_EQ(map.calibration().value(0, 26), 20.0);
  EXPECT_EQ(map.calibration().value(1, 0), 0.0);  // missing bytes read as zero
  EXPECT_EQ(map.calibration().value(kStartSlot, 0), 77.0);
  // The idle curve is ticked but lies past the 16 bytes, so it loads as zero.
  EXPECT_EQ(map.calibration().value(kIdleSlot, 0), 0.0);
}

TEST(MapLoading, UnknownEndingLoadsNothingButRefreshesTheEditor) {
  TempFolder folder;
  const auto path = folder.file("map.zfx");
  // These are the fixture's zfd bytes under a .zfx name. The name alone decides the format, so
  // nothing is read.
  writeTestFile(path, readTestFile(mapsFixture("full_map.zfd")));
  MapImage map = ownMap();
  const Bytes before = map.image();
  const MapLoadResult result = loadSelectedMapFile(map, path, MapLoadSelection{});
  EXPECT_TRUE(result.error.empty());
  EXPECT_TRUE(result.messages.empty());
  EXPECT_TRUE(result.refreshEditor);
  EXPECT_FALSE(result.editorCharacteristic.has_value());
  EXPECT_EQ(map.image(), before);
}

TEST(MapLoading, MissingFileIsReportedAndChangesNothing) {
  TempFolder folder;
  MapImage map = ownMap();
  const Bytes before = map.image();
  const MapLoadResult result = loadSelectedMapFile(map, folder.file("gone.zfd"), MapLoadSelection{});
  EXPECT_FALSE(result.error.empty());
  // A read failure leaves refreshEditor false, so the editor is not redrawn.
  EXPECT_FALSE(result.refreshEditor);
  EXPECT_EQ(map.image(), before);
}

TEST(MapLoading, GarbageOfAnySizeNeverReadsOutsideTheFile) {
  // A fixed seed keeps the garbage the same on every run.
  std::mt19937 random(20240601);
  // The sizes sit on both sides of lengths the readers rely on, such as 4, 304 and 45928.
  const std::size_t sizes[] = {0,   1,    3,    4,    5,     255,   303,   304,
                               305, 6575, 6576, 6577, 45927, 45928, 45929, 70000};
  for (MapFileFormat format : {MapFileFormat::Zfd, MapFileFormat::Z5u, MapFileFormat::Kvz}) {
    for (std::size_t size : sizes) {
      Bytes file(size);
      for (auto& b : file) b = static_cast<std::uint8_t>(random());
      // Forcing the format number to 4 gets z5u input past the format check and into the curve
      // reading.
      if (format == MapFileFormat::Z5u && size >= 4) {
        file[0] = 4, file[1] = 0, file[2] = 0, file[3] = 0;
      }
      MapImage map;
      MapLoadSelection selection;
      selection.systemParams = true;
      const MapLoadResult result = loadSelectedMapData(map, format, file, selection);
      EXPECT_TRUE(result.refreshEditor);
      // Whatever the input, the image keeps its 45928 bytes.
      EXPECT_EQ(map.image().size(), 45928u);
    }
  }
}

// CheckBoxState pairs ticked with enabled, as the kvz target switch shows by being ticked yet
// disabled.
TEST(MapLoadWindow, ControlsFollowTheFormatOfTheFile) {
  const MapLoadWindow zfd("a.zfd");
  EXPECT_EQ(zfd.characteristicItems()[0], "Бензин 1     ");
  EXPECT_EQ(zfd.characteristicItems()[1], "Газ 1           ");
  EXPECT_TRUE(zfd.characteristicSelectorEnabled());
  EXPECT_EQ(zfd.systemParams(), (CheckBoxState{true, true}));
  EXPECT_EQ(zfd.singleCurve(kStartSlot), (CheckBoxState{true, true}));
  EXPECT_EQ(zfd.singleCurve(kTemperatureSlot), (CheckBoxState{true, true}));
  EXPECT_EQ(zfd.singleCurve(kDwellSlot), (CheckBoxState{true, true}));
  EXPECT_EQ(zfd.targetSwitch(), (CheckBoxState{false, false}));
  EXPECT_FALSE(zfd.targetSelectorEnabled());
  EXPECT_EQ(zfd.targetCharacteristic(), -1);
  EXPECT_TRUE(zfd.selection().systemParams);

  const MapLoadWindow kvz("a.kvz");
  // For kvz, the characteristic list opens with an entry for the file and its selector is
  // disabled, while the target list carries the map's characteristics.
  EXPECT_EQ(kvz.characteristicItems()[0], "KVRN-LT");
  EXPECT_EQ(kvz.characteristicItems()[2], "Бензин 2     ");
  EXPECT_EQ(kvz.targetItems()[0], "Бензин 1     ");
  EXPECT_FALSE(kvz.characteristicSelectorEnabled());
  EXPECT_EQ(kvz.targetSwitch(), (CheckBoxState{true, false}));
  EXPECT_TRUE(kvz.targetSelectorEnabled());
  EXPECT_EQ(kvz.targetCharacteristic(), 0);
  EXPECT_EQ(kvz.systemParams(), (CheckBoxState{false, false}));
  EXPECT_EQ(kvz.singleCurve(kIdleSlot), (CheckBoxState{true, true}));
  EXPECT_EQ(kvz.singleCurve(kDwellSlot), (CheckBoxState{false, false}));

  const MapLoadWindow z5u("a.z5u");
  EXPECT_TRUE(z5u.characteristicSelectorEnabled());
  EXPECT_EQ(z5u.systemParams(), (CheckBoxState{false, false}));
  EXPECT_EQ(z5u.singleCurve(kTemperatureSlot), (CheckBoxState{false, false}));
  EXPECT_FALSE(z5u.targetSelectorEnabled());
  EXPECT_FALSE(z5u.selection().systemParams);
}

// Ticks address curves 1..16 of the shown characteristic, so tick 3 on characteristic 1 is
// slotFlags[18]. The flags of each characteristic survive switching pages.
TEST(MapLoadWindow, ListTicksAreFlagsOfTheShownCharacteristic) {
  MapLoadWindow window("a.zfd");
  window.showCharacteristic(1);
  window.setLoadCurveTicked(3, false);
  EXPECT_FALSE(window.selection().slotFlags[18]);
  window.showCharacteristic(0);
  EXPECT_TRUE(window.loadCurveTicked(3));
  window.showCharacteristic(1);
  EXPECT_FALSE(window.loadCurveTicked(3));
  window.showCharacteristic(2);
  // selectNone clears only characteristic 2's slots 32..47, and the neighbouring slots 31 and 48
  // keep their flags.
  window.selectNone();
  for (int s = 32; s < 48; ++s) EXPECT_FALSE(window.selection().slotFlags[static_cast<std::size_t>(s)]) << s;
  EXPECT_TRUE(window.selection().slotFlags[31]);
  EXPECT_TRUE(window.selection().slotFlags[48]);
  window.selectAll();
  EXPECT_TRUE(window.selection().slotFlags[40]);
  window.setSingleCurve(kTemperatureSlot, false);
  EXPECT_FALSE(window.selection().slotFlags[kTemperatureSlot]);
  window.setSystemParams(false);
  EXPECT_FALSE(window.selection().systemParams);
  window.showCharacteristic(7);  // not a load characteristic: ignored
  EXPECT_EQ(window.shownCharacteristic(), 2);
  EXPECT_EQ(window.selection().shownCharacteristic, 2);
}

TEST(MapLoadWindow, KvzPageEditsTheFileCurvesAndTheTargetIsChosenSeparately) {
  MapLoadWindow window("a.kvz");
  // The disabled selector ignores the request, so the page stays on the file's curves at index 0.
  window.showCharacteristic(2);  // the selector is disabled
  EXPECT_EQ(window.shownCharacteristic(), 0);
  // Tick 16 is the file's curve 16, kept in slotFlags[15] whatever the target.
  window.setLoadCurveTicked(16, false);
  EXPECT_FALSE(window.selection().slotFlags[15]);
  window.setTargetCharacteristic(3);
  EXPECT_EQ(window.selection().kvzTarget, 3);
  window.setTargetSwitch(false);  // disabled: stays ticked
  EXPECT_TRUE(window.targetSelectorEnabled());
  window.setSingleCurve(kDwellSlot, true);  // disabled
  EXPECT_EQ(window.singleCurve(kDwellSlot), (CheckBoxState{false, false}));
}

TEST(MapLoadWindow, WrongMagicUnticksAndDisablesSystemParameters) {
  TempFolder folder;
  const auto path = folder.file("other.zfd");
  Bytes file(45928, 0);
  // 'X' at 198 fails the magic check, which the window applies both to its checkbox and to the
  // load.
  file[198] = 'X';
  writeTestFile(path, file);
  MapLoadWindow window(path);
  MapImage map = ownMap();
  const MapLoadResult result = window.load(map);
  EXPECT_TRUE(result.paramsExcluded);
  EXPECT_EQ(window.systemParams(), (CheckBoxState{false, false}));
  EXPECT_EQ(map.params()[0], 0x11);
}

}  // namespace
}  // namespace zelt

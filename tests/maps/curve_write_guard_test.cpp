/*
 * Tests when writing curves or parameters to a controller is allowed and what the user is asked,
 * along with the per-controller copies that drive that choice. CalibrationOrigin records how the
 * edited set was filled (read, file, log or edit), and that sets both its description and whether
 * a write is allowed at all. ControllerHoldings keeps the last known curves and parameters per
 * chip id. decideCurveWrite and decideParamsWrite combine the origin, the holdings, the chip and a
 * running-transfer flag into Refuse, ReadBackupFirst or BackUpAndWrite. The last test checks that
 * loading a map reports whether any curve the controller holds was taken.
 */
#include <gtest/gtest.h>

#include "maps/curve_write_guard.h"
#include "maps/map_loading.h"
#include "text/maps_texts.h"

namespace zelt {
namespace {

constexpr std::uint32_t kChip = 0x46543210;

TEST(CalibrationOrigin, OnlyWhatFillsTheSetMakesItWritable) {
  struct Case {
    const char* what;
    void (*fill)(CalibrationOrigin&);
    std::string description;
  };
  // Each way of filling an origin, with the text the origin then describes itself by. Editing
  // after a file load replaces the file name.
  const Case cases[] = {
      {"read", [](CalibrationOrigin& o) { o.readFromController(kChip); },
       "калибровки, считанные из блока ChipID:46543210"},
      {"file", [](CalibrationOrigin& o) { o.loadedFrom(CurveSource::File, "car.zfd"); }, "car.zfd"},
      {"log", [](CalibrationOrigin& o) { o.loadedFrom(CurveSource::Log, "drive.zfl"); }, "drive.zfl"},
      {"edited", [](CalibrationOrigin& o) { o.edited(); }, "изменённая карта"},
      {"file, then edited",
       [](CalibrationOrigin& o) {
         o.loadedFrom(CurveSource::File, "car.zfd");
         o.edited();
       },
       "изменённая карта"},
  };
  ControllerHoldings none;
  CalibrationOrigin fresh;
  // An origin nothing has filled is refused outright, with its own message.
  const WriteDecision refused = decideCurveWrite(fresh, none, kChip, false);
  EXPECT_EQ(refused.step, WriteStep::Refuse);
  EXPECT_EQ(refused.message, kCurvesNotFilledText);
  for (const Case& c : cases) {
    CalibrationOrigin origin;
    c.fill(origin);
    EXPECT_TRUE(origin.filled()) << c.what;
    EXPECT_EQ(origin.description(), c.description) << c.what;
    // With no holdings for the chip, every filled origin must first read the controller as a
    // backup.
    EXPECT_EQ(decideCurveWrite(origin, none, kChip, false).step, WriteStep::ReadBackupFirst) << c.what;
  }
}

TEST(CurveWriteDecision, ReadsFirstUnlessThisControllersCurvesAreKnown) {
  CalibrationOrigin origin;
  origin.edited();
  ControllerHoldings holdings;
  // Curves known for a different chip do not count for kChip.
  holdings.curvesKnown(0x1111, CalibrationSet{});
  EXPECT_EQ(decideCurveWrite(origin, holdings, kChip, false).step, WriteStep::ReadBackupFirst);
  holdings.curvesKnown(kChip, CalibrationSet{});
  EXPECT_EQ(decideCurveWrite(origin, holdings, kChip, false).step, WriteStep::BackUpAndWrite);
  // Marking the curves unknown again sends the next write back through a backup read.
  holdings.curvesUnknown(kChip);  // a write under way or cut short
  EXPECT_EQ(decideCurveWrite(origin, holdings, kChip, false).step, WriteStep::ReadBackupFirst);
}

TEST(CurveWriteDecision, NothingIsWrittenWhileATransferRuns) {
  CalibrationOrigin origin;
  origin.readFromController(kChip);
  ControllerHoldings holdings;
  holdings.curvesKnown(kChip, CalibrationSet{});
  holdings.paramsKnown(kChip, ParamImage{});
  // The transfer flag refuses the write even when curves and parameters for the chip are both
  // known.
  const WriteDecision curves = decideCurveWrite(origin, holdings, kChip, true);
  EXPECT_EQ(curves.step, WriteStep::Refuse);
  EXPECT_EQ(curves.message, kWriteWhileTransferText);
  EXPECT_EQ(decideParamsWrite(holdings, kChip, true).step, WriteStep::Refuse);
  EXPECT_EQ(decideParamsWrite(holdings, kChip, false).step, WriteStep::BackUpAndWrite);
  // Parameters known only for kChip do not allow a write to another chip.
  EXPECT_EQ(decideParamsWrite(holdings, 0x2222, false).step, WriteStep::ReadBackupFirst);
}

TEST(CurveWriteQuestion, NamesTheControllerWhatAndWhereTheBackupWent) {
  CalibrationOrigin origin;
  origin.loadedFrom(CurveSource::File, "car.zfd");
  // The question names the chip as eight hex digits, then what will be written, then the backup
  // file path.
  EXPECT_EQ(curveWriteQuestion(origin, 0xAB, "/data/backups/000000AB-20260101-120000.zfd"),
            "Записать калибровки в блок ChipID:000000AB?\n"
            "Будет записано: car.zfd\n"
            "Калибровки, которые были в блоке, сохранены в файле: "
            "/data/backups/000000AB-20260101-120000.zfd");
}

// Each chip id keeps its own copy. Chips with no copy, or with a copy marked unknown, return
// nullptr.
TEST(ControllerHoldings, KeepsOneCopyPerController) {
  ControllerHoldings holdings;
  CalibrationSet a;
  a.setValue(1, 1, 5);
  holdings.curvesKnown(1, a);
  holdings.curvesKnown(2, CalibrationSet{});
  ASSERT_NE(holdings.curves(1), nullptr);
  EXPECT_EQ(holdings.curves(1)->value(1, 1), 5);
  EXPECT_EQ(holdings.curves(3), nullptr);
  ParamImage p{};
  p[7] = 9;
  holdings.paramsKnown(1, p);
  EXPECT_EQ((*holdings.params(1))[7], 9);
  holdings.paramsUnknown(1);
  EXPECT_EQ(holdings.params(1), nullptr);
}

// A .zfd image of 45928 bytes with the magic and one value in slot 0.
Bytes zfdBytes() {
  // A default MapImage serialises to a full .zfd image. The one set value makes the curves
  // non-empty.
  MapImage image;
  image.calibration().setValue(0, 0, 12.5);
  return image.image();
}

TEST(MapLoadingCurvesTaken, TellsWhetherAnyCurveTheControllerHoldsWasTaken) {
  const Bytes file = zfdBytes();
  struct Case {
    const char* what;
    void (*select)(MapLoadSelection&);
    bool taken;
  };
  // A MapLoadSelection starts with every slot flag set, so "everything" changes nothing.
  const Case cases[] = {
      {"everything", [](MapLoadSelection&) {}, true},
      {"parameters only",
       [](MapLoadSelection& s) {
         // Clearing slots 0 through kDwellSlot drops every curve, so curvesTaken is false even
         // though parameters are loaded.
         for (int slot = 0; slot <= kDwellSlot; ++slot) s.slotFlags[static_cast<std::size_t>(slot)] = false;
         s.systemParams = true;
       },
       false},
      {"the dwell curve only",
       [](MapLoadSelection& s) {
         // Every flag before kDwellSlot is cleared, which leaves only dwell, and that one curve is
         // enough to make curvesTaken true.
         for (int slot = 0; slot < kDwellSlot; ++slot) s.slotFlags[static_cast<std::size_t>(slot)] = false;
       },
       true},
  };
  for (const Case& c : cases) {
    MapImage map;
    MapLoadSelection selection;
    c.select(selection);
    const MapLoadResult result = loadSelectedMapData(map, MapFileFormat::Zfd, file, selection);
    EXPECT_EQ(result.curvesTaken, c.taken) << c.what;
  }
}

}  // namespace
}  // namespace zelt

/*
 * Checks the fixed option tables: three MAP sensor models with name, slope, offset and pressure
 * limit, of which only index 0 is described by hand, and six maximum-rpm choices, highest first.
 */
#include <gtest/gtest.h>

#include "link/settings_options.h"

namespace zelt {
namespace {

TEST(MapSensorModels, EachModelCarriesItsFixedDescription) {
  struct Case {
    int index;
    const char* name;
    double slope;
    double offset;
    int limit;
  };
  for (const Case& c : {Case{0, "Неизвестный", 0.0, 0.0, 260}, Case{1, "ДАД Zelt", 50.0, 0.25, 260},
                        Case{2, "ДАД 45.3829", 20.9, 0.6, 110}}) {
    SCOPED_TRACE(c.name);
    const MapSensorModel& m = mapSensorModel(c.index);
    EXPECT_EQ(m.name, c.name);
    EXPECT_FALSE(m.inverse);
    EXPECT_DOUBLE_EQ(m.slope, c.slope);
    EXPECT_DOUBLE_EQ(m.offset, c.offset);
    EXPECT_EQ(m.pressureLimit, c.limit);
  }
}

TEST(MapSensorModels, OnlyTheUnknownSensorIsDescribedByHand) {
  EXPECT_TRUE(mapSensorFieldsEditable(0));
  EXPECT_FALSE(mapSensorFieldsEditable(1));
  EXPECT_FALSE(mapSensorFieldsEditable(2));
}

// Both indices just outside 0..2 fall back to the model at index 2.
TEST(MapSensorModels, AnIndexOutOfRangeReadsAsTheDefaultModel) {
  EXPECT_EQ(mapSensorModel(-1).name, "ДАД 45.3829");
  EXPECT_EQ(mapSensorModel(3).name, "ДАД 45.3829");
}

TEST(MaxRpmChoices, AreTheTopSixPointsOfTheRpmGridHighestFirst) {
  const int expected[] = {19531, 13021, 9766, 7813, 6510, 5580};
  for (int i = 0; i < kMaxRpmChoiceCount; ++i) {
    EXPECT_EQ(maxRpmChoice(i), expected[i]) << i;
  }
  // An index past the six choices, or a negative one, yields the fifth choice, 6510.
  EXPECT_EQ(maxRpmChoice(6), 6510);
  EXPECT_EQ(maxRpmChoice(-1), 6510);
}

}  // namespace
}  // namespace zelt

/*
 * Checks gpsState, which picks the GPS status from the checkbox, the port and the last RMC
 * sentence fed to GpsInput. It also checks gpsStateText, which turns that status into the status
 * line.
 */
#include <gtest/gtest.h>

#include "link/gps_status.h"
#include "text/gps_texts.h"

namespace zelt {
namespace {

constexpr const char* kFix = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
constexpr const char* kNoFix = "$GPRMC,123520,V,,,,,,,230394,,*6A\r\n";

struct StateCase {
  const char* name;
  bool gpsOn;
  bool portOpen;
  std::vector<const char*> sentences;
  GpsState expected;
};

// An unchecked box gives Off before anything else is looked at, and a closed port gives
// PortClosed. With both on, the latest sentence decides between Fix and NoFix.
TEST(GpsStatus, TheStateFollowsTheBoxThePortAndTheLastSentence) {
  const StateCase cases[] = {
      {"box cleared, even with a fix", false, true, {kFix}, GpsState::Off},
      {"port closed", true, false, {kFix}, GpsState::PortClosed},
      {"nothing received yet", true, true, {}, GpsState::NoFix},
      {"a sentence without a fix", true, true, {kNoFix}, GpsState::NoFix},
      {"a fix", true, true, {kFix}, GpsState::Fix},
      {"the fix lost again", true, true, {kFix, kNoFix}, GpsState::NoFix},
      {"a fix after a loss", true, true, {kNoFix, kFix}, GpsState::Fix},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GpsInput gps;
    gps.setEnabled(true);
    for (const char* s : c.sentences) gps.feed(s);
    EXPECT_EQ(gpsState(c.gpsOn, c.portOpen, gps), c.expected);
  }
}

TEST(GpsStatus, TheStatusLineGivesTheSpeedOnlyWithAFix) {
  GpsInput gps;
  gps.setEnabled(true);
  gps.feed(kFix);
  // The kFix speed, 022.4 knots, times 1.852 is 41.48 km/h, shown to one decimal as 41.5.
  EXPECT_EQ(gpsStateText(GpsState::Fix, gps), "GPS: местоположение определено, скорость 41.5 км/ч");
  EXPECT_EQ(gpsStateText(GpsState::PortClosed, gps), texts::kGpsStatePortClosed);
  EXPECT_EQ(gpsStateText(GpsState::NoFix, gps), texts::kGpsStateNoFix);
  EXPECT_EQ(gpsStateText(GpsState::Off, gps), texts::kGpsStateOff);
}

}  // namespace
}  // namespace zelt

/*
 * Checks how GpsInput splits RMC sentences into fields after the sentence name, converts the speed
 * field from knots to km/h, clears everything when there is no fix, and ignores input while
 * disabled. It also checks that it copes with noise, byte-by-byte delivery and overlong sentences.
 */
#include <gtest/gtest.h>

#include "link/gps_input.h"

namespace zelt {
namespace {

const char* kSentence = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

// Field 6 holds the converted speed: 22.4 knots becomes 41.5. Field 10 keeps W without the *6A
// checksum, and field 11 is empty.
TEST(Gps, ValidFixStoresTheFieldsAndConvertsTheSpeed) {
  GpsInput gps;
  gps.setEnabled(true);
  gps.feed(kSentence);
  const auto& f = gps.fields();
  EXPECT_EQ(f[0], "123519");
  EXPECT_EQ(f[1], "A");
  EXPECT_EQ(f[6], "41.5");
  EXPECT_EQ(f[8], "230394");
  EXPECT_EQ(f[10], "W");
  EXPECT_TRUE(f[11].empty());
  EXPECT_DOUBLE_EQ(gps.speedKmh(), 41.5);
}

TEST(Gps, NoFixClearsEveryFieldAndTheSpeedReadsZero) {
  GpsInput gps;
  gps.setEnabled(true);
  gps.feed(kSentence);
  // A V status clears every field even though this sentence still carries position and speed.
  gps.feed("$GPRMC,123520,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
  for (const auto& field : gps.fields()) {
    EXPECT_TRUE(field.empty());
  }
  EXPECT_EQ(gps.speedText(), "0");
  EXPECT_DOUBLE_EQ(gps.speedKmh(), 0.0);
}

TEST(Gps, DisabledInputIgnoresSentences) {
  GpsInput gps;
  gps.setEnabled(true);
  gps.feed(kSentence);
  gps.setEnabled(false);
  // The speed stays at the 41.5 read before the input was disabled.
  gps.feed("$GPRMC,000000,A,1,N,1,E,010.0,0,010100*00");
  EXPECT_EQ(gps.speedText(), "41.5");
}

// Noise and a GPGGA sentence fed one character at a time do not stop the RMC sentence after them
// from being read.
TEST(Gps, SentencesSplitAcrossChunksAndNoiseBetweenThem) {
  GpsInput gps;
  gps.setEnabled(true);
  std::string text = "garbage$GPGGA,1,2*00";
  text += kSentence;
  for (char c : text) {
    gps.feed(std::string_view(&c, 1));
  }
  EXPECT_EQ(gps.fields()[0], "123519");
}

TEST(Gps, SpeedThatIsNotANumberKeepsTheFieldsAsSplit) {
  GpsInput gps;
  gps.setEnabled(true);
  // GPSData takes the text after the sentence name. A speed that is not a number is left as split,
  // and speedKmh reads 0.
  gps.GPSData(",123519,A,4807.038,N,01131.000,E,abc,084.4");
  EXPECT_EQ(gps.fields()[6], "abc");
  EXPECT_EQ(gps.fields()[1], "A");
  EXPECT_DOUBLE_EQ(gps.speedKmh(), 0.0);
  // Consecutive commas count as one separator.
  gps.GPSData(",1,,,A,,2,3,4,5,6,7.0,8,9,10,11,12,13,14,15");
  EXPECT_EQ(gps.fields()[1], "A");
  // 6 knots × 1.852 = 11.112 km/h, kept to one decimal.
  EXPECT_EQ(gps.fields()[6], "11.1");  // the seventh non-empty field, 6 knots
  EXPECT_EQ(gps.fields()[13], "13");
}

// The 400-character sentence is dropped, and the following full sentence is parsed as usual.
TEST(Gps, OverlongSentenceIsDroppedAndTheNextOneIsRead) {
  GpsInput gps;
  gps.setEnabled(true);
  gps.feed("$GPRMC," + std::string(400, '1'));
  gps.feed(kSentence);
  EXPECT_EQ(gps.fields()[0], "123519");
}

}  // namespace
}  // namespace zelt

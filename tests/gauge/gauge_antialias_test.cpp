/*
 * Tests averageDown, which shrinks a work image drawn k times larger into the display image by
 * taking the truncated integer mean of each k × k block, channel by channel, and forcing alpha to
 * opaque. It takes the work pixels, their width and height, k and the output vector, and returns
 * false when the sizes do not fit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gauge/gauge_antialias.h"

namespace zelt {
namespace {

TEST(AverageDown, IntegerMeanOfEachBlockPerChannel) {
  // 4 × 2 work pixels, k = 2: two display pixels.
  const std::vector<std::uint32_t> work = {
      0xFF010203, 0xFF020304, 0xFFFFFFFF, 0xFF000000,  //
      0xFF020304, 0xFF020304, 0xFFFFFFFF, 0xFF000000,
  };
  // Output of (4 / 2) × (2 / 2) = 2 pixels, the size averageDown checks against.
  std::vector<std::uint32_t> display(2, 0);
  ASSERT_TRUE(averageDown(work, 4, 2, 2, display));
  EXPECT_EQ(display[0], 0xFF010203U);  // red 7 / 4 = 1, green 11 / 4 = 2, blue 15 / 4 = 3
  EXPECT_EQ(display[1], 0xFF7F7F7FU);  // (255 + 255) / 4 = 127
}

TEST(AverageDown, NineAndSixteenPixelBlocks) {
  std::vector<std::uint32_t> work(9, 0xFF000000);
  // Red and green sum to 9 over the nine pixels of the block, giving 1.
  work[4] = 0xFF090909;
  work[0] = 0xFF000008;
  std::vector<std::uint32_t> display(1, 0);
  ASSERT_TRUE(averageDown(work, 3, 3, 3, display));
  EXPECT_EQ(display[0], 0xFF010101U);  // blue (9 + 8) / 9 = 1

  // A uniform 4 × 4 block must average back to its own colour.
  std::vector<std::uint32_t> work4(16, 0xFF101010);
  std::vector<std::uint32_t> display4(1, 0);
  ASSERT_TRUE(averageDown(work4, 4, 4, 4, display4));
  EXPECT_EQ(display4[0], 0xFF101010U);
}

TEST(AverageDown, FactorOneCopiesWithOpaqueAlpha) {
  // Input alpha of 0x00 and 0x80 is replaced by 0xFF even when no averaging takes place.
  const std::vector<std::uint32_t> work = {0x00123456, 0x80ABCDEF};
  std::vector<std::uint32_t> display(2, 0);
  ASSERT_TRUE(averageDown(work, 2, 1, 1, display));
  EXPECT_EQ(display[0], 0xFF123456U);
  EXPECT_EQ(display[1], 0xFFABCDEFU);
}

TEST(AverageDown, RefusesMismatchedSizes) {
  std::vector<std::uint32_t> work(8, 0);
  std::vector<std::uint32_t> display(1, 0);
  EXPECT_FALSE(averageDown(work, 4, 2, 2, display));  // needs two output pixels
  EXPECT_FALSE(averageDown(work, 4, 4, 2, display));  // work too small
  EXPECT_FALSE(averageDown(work, 4, 2, 0, display));
  // None of the refused calls wrote to the output.
  EXPECT_EQ(display[0], 0U);
}

}  // namespace
}  // namespace zelt

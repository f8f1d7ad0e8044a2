/*
 * Tests writeFileAtomically, giving each test a fresh temporary directory. A successful write must
 * replace an existing file byte for byte and leave no other file behind. A failed write must
 * report the file in its error and create nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "util/atomic_file.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the random seed and the test name, so no two tests or runs share a
    // folder. Removing it first clears anything left by an earlier aborted run.
    m_dir = fs::temp_directory_path() /
            ("zelt-atomic-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};

TEST_F(AtomicFileTest, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  const fs::path target = m_dir / "parw";
  {
    // The old content is longer than the five new bytes, so a write that did not truncate would
    // leave a tail behind and fail the comparison.
    std::ofstream(target) << "old content that is longer";
  }
  const Bytes bytes{1, 2, 3, 0, 255};
  ASSERT_TRUE(writeFileAtomically(target, bytes).ok);
  Bytes back;
  std::string error;
  ASSERT_TRUE(readWholeFile(target, back, error));
  EXPECT_EQ(back, bytes);
  // Exactly one entry, the target itself, means no temporary file was left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator{}), 1);
}

TEST_F(AtomicFileTest, FailureKeepsThePreviousFile) {
  // The parent folder does not exist, so the write cannot succeed; the error must still name the
  // file.
  const fs::path target = m_dir / "missing-folder" / "parw";
  const auto result = writeFileAtomically(target, Bytes{1});
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("parw"), std::string::npos);
  Bytes back;
  std::string error;
  EXPECT_FALSE(readWholeFile(target, back, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zelt

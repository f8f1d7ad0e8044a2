// The backups of what the controller held: their names, their order and their content.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "maps/zfd_writer.h"
#include "sync/backup_catalog.h"
#include "util/atomic_file.h"

namespace zelt::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder named after the process id and the test name, so two
// runs or two tests never share files.
class BackupFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("zelt-backups-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removing before creating clears anything left by an earlier run with the same process id and
    // test name.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  void write(const std::string& name, const Bytes& bytes) {
    // Backups are written with writeFileAtomically, and a failed write stops the test at once.
    ASSERT_TRUE(writeFileAtomically(folder / name, bytes).ok);
  }
  void writeMap(const std::string& name, const MapImage& map) {
    // Curve backups go through SaveDataToFile, the same path a real map file takes.
    ASSERT_TRUE(SaveDataToFile(map, folder / name).ok);
  }

  fs::path folder;
};

TEST(BackupNames, AreReadOnlyWhenTheyFollowTheBackupPattern) {
  struct Case {
    const char* name;
    bool backup;
    BackupKind kind;
    std::uint32_t chip;
    int serial;
  };
  // A backup name is chip hex, date, time, an optional serial and .zfd or .parw. Hex case does not
  // matter; a missing serial means 1, and an explicit -1 is refused. Other extensions, an
  // impossible month or time, a misplaced dash and a non-numeric serial are all refused.
  const Case cases[] = {
      {"46543210-20261213-185315.zfd", true, BackupKind::Curves, 0x46543210, 1},
      {"0000ABCD-20261213-185315-3.parw", true, BackupKind::Params, 0xABCD, 3},
      {"0000abcd-20261213-185315.parw", true, BackupKind::Params, 0xABCD, 1},
      {"46543210-20261213-185315.kvz", false, BackupKind::Curves, 0, 0},
      {"46543210-20261313-185315.zfd", false, BackupKind::Curves, 0, 0},  // month 13
      {"46543210-20261213-246000.zfd", false, BackupKind::Curves, 0, 0},  // 24:60
      {"4654321-020261213-185315.zfd", false, BackupKind::Curves, 0, 0},
      {"46543210-20261213-185315-1.zfd", false, BackupKind::Curves, 0, 0},  // the first has no -1
      {"46543210-20261213-185315-x.zfd", false, BackupKind::Curves, 0, 0},
      {"my map.zfd", false, BackupKind::Curves, 0, 0},
      {"parw", false, BackupKind::Curves, 0, 0},
  };
  for (const Case& c : cases) {
    const auto entry = parseBackupName(fs::path("/data/backups") / c.name);
    ASSERT_EQ(entry.has_value(), c.backup) << c.name;
    if (!entry) continue;
    EXPECT_EQ(entry->kind, c.kind) << c.name;
    EXPECT_EQ(entry->chip, c.chip) << c.name;
    EXPECT_EQ(entry->serial, c.serial) << c.name;
  }
  const auto entry = parseBackupName("46543210-20261213-185315.zfd");
  ASSERT_TRUE(entry);
  // The description shows the date as day.month.year, then the time, the chip id and a word for
  // the kind.
  EXPECT_EQ(describeBackup(*entry), "13.12.2026 18:53:15   ChipID 46543210   калибровки");
}

TEST_F(BackupFolder, ListsTheBackupsNewestFirstAndLeavesOtherFilesOut) {
  // Both files with the same timestamp are listed, with serial 2 ahead of the unnumbered one.
  // Older timestamps follow, and .tmp files, other files and folders are left out.
  for (const char* name : {"46543210-20261213-185315.zfd", "46543210-20261213-185315-2.zfd",
                           "46543210-20251231-235959.parw", "46543210-20261213-090000.parw", "notes.txt",
                           "46543210-20261213-185315.zfd.tmp"}) {
    write(name, Bytes(64, 1));
  }
  fs::create_directories(folder / "46543210-20261214-000000.zfd");  // a folder is no backup
  std::vector<std::string> names;
  for (const BackupEntry& e : listBackups(folder)) names.push_back(e.path.filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"46543210-20261213-185315-2.zfd", "46543210-20261213-185315.zfd",
                                             "46543210-20261213-090000.parw", "46543210-20251231-235959.parw"}));
  // A folder that does not exist gives an empty list rather than an error.
  EXPECT_TRUE(listBackups(folder / "missing").empty());
}

TEST_F(BackupFolder, ACurveBackupGivesItsParametersOnlyWhenItHoldsThem) {
  MapImage withParams;
  withParams.calibration().setValue(0, 3, 12.5);
  withParams.params()[5] = 42;
  MapImage curvesOnly;
  curvesOnly.calibration().setValue(0, 3, 7.5);
  writeMap("46543210-20261213-100000.zfd", withParams);
  writeMap("46543210-20261213-110000.zfd", curvesOnly);
  write("46543210-20261213-120000.parw", Bytes(64, 9));

  // Newest first means entries[0] is the 12:00 .parw, [1] the 11:00 curves-only map and [2] the
  // 10:00 map with parameters.
  const auto entries = listBackups(folder);
  ASSERT_EQ(entries.size(), 3u);
  const BackupContent params = readBackup(entries[0]);
  ASSERT_TRUE(params.error.empty()) << params.error;
  EXPECT_FALSE(params.curves);
  ASSERT_TRUE(params.params);
  // A 64-byte .parw file is read as the parameter image, so its last byte, index 63, is 9.
  EXPECT_EQ((*params.params)[63], 9);

  const BackupContent only = readBackup(entries[1]);
  ASSERT_TRUE(only.error.empty()) << only.error;
  ASSERT_TRUE(only.curves);
  EXPECT_DOUBLE_EQ(only.curves->value(0, 3), 7.5);
  // The curves-only map was saved with an all-zero parameter image, and that image does not count
  // as parameters.
  EXPECT_FALSE(only.params) << "a zero image is no parameters";

  const BackupContent both = readBackup(entries[2]);
  ASSERT_TRUE(both.curves && both.params);
  EXPECT_DOUBLE_EQ(both.curves->value(0, 3), 12.5);
  EXPECT_EQ((*both.params)[5], 42);
}

TEST_F(BackupFolder, ADamagedBackupIsRefusedWithItsReason) {
  // 63 bytes is one byte short of the 64 that the previous test accepted.
  write("46543210-20261213-100000.parw", Bytes(63, 1));
  write("46543210-20261213-110000.zfd", Bytes(300, 0x41));
  write("46543210-20261213-120000.zfd", Bytes{});
  for (const BackupEntry& e : listBackups(folder)) {
    const BackupContent content = readBackup(e);
    EXPECT_FALSE(content.error.empty()) << e.path;
    EXPECT_FALSE(content.curves || content.params) << e.path;
  }
  // An entry whose file is not on disk is refused with a reason instead of throwing.
  BackupEntry gone;
  gone.path = folder / "46543210-20261213-130000.zfd";
  EXPECT_FALSE(readBackup(gone).error.empty());
}

}  // namespace
}  // namespace zelt::test

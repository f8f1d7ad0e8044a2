#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>

#include "monitor/log_writer.h"
#include "monitor/oscillogram_writer.h"
#include "monitor_test_support.h"

namespace zelt {
namespace {

// Lets files of this process grow to `limit` bytes only, as a full disk would, while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit lowered = m_old;
    lowered.rlim_cur = limit;
    m_ok = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }
  [[nodiscard]] bool ok() const { return m_ok; }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
  bool m_ok = false;
};

TEST(LogWriter, AFailedWriteIsReportedAndTheLogStillEndsOnAWholeRecord) {
  TempFolder folder;
  const auto path = folder / "drive.zfl";
  LogWriter writer;
  ASSERT_TRUE(writer.create(path, nullptr).ok);
  ASSERT_TRUE(writer.append(TelemetryRecord{}).ok);
  FileWriteResult failed;
  {
    FileSizeLimit limit(8 + 104 + 60);  // room for 60 bytes of the second record
    ASSERT_TRUE(limit.ok());
    failed = writer.append(TelemetryRecord{});
  }
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.error.find("Ошибка записи в файл"), std::string::npos);
  EXPECT_FALSE(writer.isOpen());
  EXPECT_EQ(std::filesystem::file_size(path), 112u);
  // Nothing more lands after the failure, so no record can be out of step.
  EXPECT_FALSE(writer.append(TelemetryRecord{}).ok);
  EXPECT_EQ(std::filesystem::file_size(path), 112u);
}

TEST(OscillogramWriter, AFailedWriteKeepsOnlyWholeSamples) {
  TempFolder folder;
  const auto path = folder / "signal.zfo";
  OscillogramWriter writer;
  ASSERT_TRUE(writer.create(path).ok);
  FileWriteResult failed;
  {
    FileSizeLimit limit(7 + 3);
    ASSERT_TRUE(limit.ok());
    failed = writer.append(std::array<std::uint8_t, 4>{1, 2, 3, 4});
  }
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(std::filesystem::file_size(path), 7u);
}

TEST(LogWriter, AHeaderThatCannotBeWrittenLeavesNoFileBehind) {
  TempFolder folder;
  const auto path = folder / "drive.zfl";
  CalibrationSet set;
  FileWriteResult result;
  {
    FileSizeLimit limit(1000);  // far less than the curve array
    ASSERT_TRUE(limit.ok());
    LogWriter writer;
    result = writer.create(path, &set);
  }
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace zelt

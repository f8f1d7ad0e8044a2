/*
 * Records from the live window and checks the files: each shown record is appended to the log at
 * once, with or without the calibration block the options ask for, and the file is read back
 * through LogReader. Other tests follow the file dialog and button states around RecA and StopA,
 * the label key, a file that cannot be created, a write error forced through the process file size
 * limit, and CSV export of a recorded log and of a refused one.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QTemporaryDir>
#include <csignal>

#include "monitor/log_reader.h"
#include "online_rig.h"

namespace zelt::test {
namespace {

// A file that cannot be opened reads as zero bytes, so the size checks fail rather than the read.
QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One parameter set: size is the expected file size after three records and flag the expected
// eighth byte.
struct RecordingCase {
  const char* name;
  bool withCalibration;
  qint64 size;
  char flag;
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const RecordingCase& c, std::ostream* os) { *os << c.name; }

class LogRecordingSizes : public testing::TestWithParam<RecordingCase> {};

TEST_P(LogRecordingSizes, ThreeRecordsMakeTheHeaderPlusThreeTimes104Bytes) {
  const RecordingCase c = GetParam();
  QTemporaryDir dir;
  LiveRig rig;
  // Chooses whether the calibration set is written into the log.
  rig.setOptions([&](DisplayOptions& o) { o.saveUozInLog = c.withCalibration; });
  const QString path = dir.filePath(QStringLiteral("live.zfl"));
  ASSERT_TRUE(rig.form.startRecording(path));
  EXPECT_TRUE(rig.form.isRecording());
  for (int i = 0; i < 3; ++i) {
    TelemetryRecord r;
    r.engineSpeed = 1000.0F + static_cast<float>(i);
    rig.show(r);
    // Every record is on disk as soon as it is shown.
    EXPECT_EQ(QFileInfo(path).size(), c.size - (2 - i) * 104);
  }
  rig.form.StopAExecute();
  EXPECT_FALSE(rig.form.isRecording());
  const QByteArray bytes = contents(path);
  EXPECT_EQ(bytes.size(), c.size);
  EXPECT_TRUE(bytes.startsWith("ZTFL008"));
  // The eighth byte tells whether a calibration block follows: 0 without, 1 with.
  EXPECT_EQ(bytes.at(7), c.flag);

  LogReader reader;
  ASSERT_TRUE(reader.open(path.toStdString()).ok);
  ASSERT_EQ(reader.recordCount(), 3);
  TelemetryRecord back;
  // Index 2 is the third record, shown at 1000 + 2 rpm.
  ASSERT_TRUE(reader.readRecord(2, back));
  EXPECT_FLOAT_EQ(back.engineSpeed, 1002.0F);
}

// Without calibration 8 header bytes + 3 × 104 = 320; with it 45464 − 312 = 45152 bytes come
// before the first record.
INSTANTIATE_TEST_SUITE_P(, LogRecordingSizes,
                         testing::Values(RecordingCase{"WithoutCalibration", false, 320, '\0'},
                                         RecordingCase{"WithCalibration", true, 45464, '\1'}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogRecording, RecAAsksWhereToSaveAndFollowsTheStateTable) {
  QTemporaryDir dir;
  LiveRig rig;
  // Connecting and identifying enables RecA and disables PlayA, the state recording starts from.
  rig.app.connectAndIdentify();
  ASSERT_TRUE(rig.form.RecA->isEnabled());
  EXPECT_FALSE(rig.form.PlayA->isEnabled());
  QStringList asked;
  rig.form.chooseSaveFile = [&](const QString& title, const QString& filter) {
    asked << title << filter;
    return QString();
  };
  rig.form.RecAExecute();  // cancelled: nothing happens
  EXPECT_EQ(asked, (QStringList{QStringLiteral("Выберите файл для сохранения информации"),
                                QStringLiteral("Файл логов(*.zfl)")}));
  EXPECT_FALSE(rig.form.isRecording());

  // A name without extension; the file is created with .zfl added.
  rig.form.chooseSaveFile = [&](const QString&, const QString&) {
    return dir.filePath(QStringLiteral("named"));
  };
  rig.form.RecAExecute();
  ASSERT_TRUE(rig.form.isRecording());
  EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("named.zfl"))));
  // While recording only Stop is enabled, and the slider stays disabled.
  EXPECT_FALSE(rig.form.RecA->isEnabled());
  EXPECT_FALSE(rig.form.PlayA->isEnabled());
  EXPECT_FALSE(rig.form.PauseA->isEnabled());
  EXPECT_TRUE(rig.form.StopA->isEnabled());
  EXPECT_FALSE(rig.form.PacketSlider->isEnabled());

  rig.form.StopAExecute();
  EXPECT_TRUE(rig.form.RecA->isEnabled());
  EXPECT_FALSE(rig.form.StopA->isEnabled());
}

TEST(LogRecording, TheLabelCountsAndBeepsOnlyWhileRecording) {
  QTemporaryDir dir;
  LiveRig rig;
  rig.form.LabelExecute();  // Delete while not recording
  EXPECT_TRUE(rig.beeps.isEmpty());
  EXPECT_EQ(rig.form.online().labelCounter(), 0);

  ASSERT_TRUE(rig.form.startRecording(dir.filePath(QStringLiteral("l.zfl"))));
  rig.form.LabelExecute();
  // Once recording, the label key beeps once and counts one label.
  EXPECT_EQ(rig.beeps, QStringList{QStringLiteral("1300/200")});
  EXPECT_EQ(rig.form.online().labelCounter(), 1);
  rig.form.StopAExecute();
}

TEST(LogRecording, AFileThatCannotBeCreatedShowsAMessageAndStaysIdle) {
  QTemporaryDir dir;
  LiveRig rig;
  // The folder does not exist, so the file cannot be created: one message, and the window stays
  // idle with Stop disabled.
  EXPECT_FALSE(rig.form.startRecording(dir.filePath(QStringLiteral("no/such/folder/x.zfl"))));
  EXPECT_EQ(rig.messages.size(), 1);
  EXPECT_FALSE(rig.form.isRecording());
  EXPECT_FALSE(rig.form.StopA->isEnabled());
}

// The file size limit of the process stands in for a full disk.
class FileSizeLimit {
 public:
  // Ignores SIGXFSZ first so a write past the limit fails with an error instead of ending the test
  // process, then lowers only the soft limit.
  explicit FileSizeLimit(rlim_t bytes) {
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limited = m_old;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Restores the limit before the signal handler, the reverse of the constructor's order.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
};

TEST(LogRecording, AWriteErrorStopsTheRecordingWithAMessageAndKeepsTheWholeRecords) {
  QTemporaryDir dir;
  LiveRig rig;
  rig.app.connectAndIdentify();
  const QString path = dir.filePath(QStringLiteral("full.zfl"));
  ASSERT_TRUE(rig.form.startRecording(path));
  {
    // Room for the 8-byte header, two records and 50 bytes, so the third record's 104 bytes cannot
    // fit.
    const FileSizeLimit limit(8 + 2 * 104 + 50);
    for (int i = 0; i < 3; ++i) rig.show(TelemetryRecord{});
  }
  // The limit is lifted again here, but the recording has already stopped on the failed write.
  EXPECT_FALSE(rig.form.isRecording());
  ASSERT_EQ(rig.messages.size(), 1);
  EXPECT_TRUE(rig.messages[0].startsWith(QStringLiteral("Ошибка записи в файл ")))
      << rig.messages[0].toStdString();
  EXPECT_TRUE(rig.form.RecA->isEnabled());
  EXPECT_FALSE(rig.form.StopA->isEnabled());
  // The file ends at the last whole record; none of the third record's bytes remain.
  EXPECT_EQ(QFileInfo(path).size(), 8 + 2 * 104);
  rig.show(TelemetryRecord{});  // nothing more is written, nothing more is said
  // After the error the recording is off, so a further record writes nothing and adds no second
  // message.
  EXPECT_EQ(rig.messages.size(), 1);
}

TEST(LogRecording, ExportWritesTheCsvOfALog) {
  QTemporaryDir dir;
  LiveRig rig;
  const QString log = dir.filePath(QStringLiteral("e.zfl"));
  ASSERT_TRUE(rig.form.startRecording(log));
  TelemetryRecord r;
  r.engineSpeed = 1500;
  rig.show(r);
  r.engineSpeed = 1600;
  rig.show(r);
  rig.form.StopAExecute();

  const QString csv = dir.filePath(QStringLiteral("e.csv"));
  ASSERT_TRUE(rig.form.exportCsv(log, csv));
  // The trailing newline leaves an empty last element, checked below.
  const QList<QByteArray> lines = contents(csv).split('\n');
  ASSERT_GE(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("index,timestamp,engine_speed,"));
  EXPECT_TRUE(lines[1].startsWith("0,"));
  EXPECT_TRUE(lines[2].startsWith("1,"));
  // Column 2 is engine_speed; the second record was shown at 1600 rpm.
  EXPECT_EQ(lines[2].split(',').at(2), "1600");
  EXPECT_TRUE(lines[3].isEmpty());
  // The end is told in the status line, not in a message box.
  EXPECT_EQ(rig.form.StatusBar->currentMessage(), QStringLiteral("Журнал выгружен в CSV: ") +
                                                      QDir::toNativeSeparators(csv) +
                                                      QStringLiteral(", записей: 2."));
  EXPECT_TRUE(rig.messages.isEmpty());
}

TEST(LogRecording, ExportOfARefusedLogShowsTheMessageAndWritesNothing) {
  QTemporaryDir dir;
  LiveRig rig;
  const QString csv = dir.filePath(QStringLiteral("x.csv"));
  // A test data file whose header the reader refuses.
  EXPECT_FALSE(rig.form.exportCsv(QStringLiteral(ZELT_TEST_DATA_DIR "/monitor/wrong_magic.zfl"), csv));
  EXPECT_EQ(rig.messages, QStringList{QStringLiteral("Формат данных не соответствует версии программы.")});
  // A refused log creates no CSV and leaves the status line empty.
  EXPECT_FALSE(QFileInfo::exists(csv));
  EXPECT_TRUE(rig.form.StatusBar->currentMessage().isEmpty());
}

}  // namespace
}  // namespace zelt::test

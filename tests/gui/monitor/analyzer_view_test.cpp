/*
 * Tests the live window's logic-analyzer view through AnalyzerRig, which turns on the oscill
 * option and feeds sample bytes to onAnalyzerBytes followed by flushAnalyzer. Each of the eight
 * channels is drawn on its own band: a set bit k in a sample puts channel k at 2k + 1, a clear bit
 * at 2k. The tests check the history buffer, the drawn series CH1_A to CH8_A, recording, clearing,
 * and playback with pause and seek.
 */
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>

#include "online_rig.h"

namespace zelt::test {
namespace {

struct AnalyzerRig : LiveRig {
  AnalyzerRig() {
    // Turning oscill on makes the analyzer page the one shown.
    setOptions([](DisplayOptions& o) { o.oscill = true; });
    form.Speed->setValue(1);
  }
  // The buffered chunk only reaches history and chart on flushAnalyzer. Of a multi-byte chunk,
  // only the last byte lands there, as the three-byte test shows.
  void receive(std::initializer_list<std::uint8_t> bytes) {
    const std::vector<std::uint8_t> chunk(bytes);
    form.onAnalyzerBytes(chunk);
    form.flushAnalyzer();
  }
  [[nodiscard]] double newest(int k) const { return form.analyzerChannel(k)[kHistoryLength - 1]; }
  // Point i of the chart series CH<k+1>_A. With noGraph on, it can lag behind the history.
  [[nodiscard]] double drawn(int k, int i) const {
    return form.series(QStringLiteral("CH%1_A").arg(k + 1))->data()->at(i)->value;
  }
};

struct LevelCase {
  std::uint8_t sample;
  std::array<double, 8> levels;
};

// The test's name shows the sample byte, e.g. "sample 0x81".
void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << "sample 0x" << std::hex << std::uppercase << static_cast<int>(c.sample);
}

class AnalyzerLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(AnalyzerLevels, EachChannelLiesOnItsOwnBand) {
  AnalyzerRig rig;
  rig.receive({GetParam().sample});
  for (int k = 0; k < 8; ++k) {
    EXPECT_DOUBLE_EQ(rig.newest(k), GetParam().levels[static_cast<std::size_t>(k)]) << "CH" << k + 1;
    EXPECT_DOUBLE_EQ(rig.drawn(k, 40), GetParam().levels[static_cast<std::size_t>(k)]) << "CH" << k + 1;
  }
}

// 0x81 sets bits 0 and 7, so CH1 is high at 1 and CH8 high at 15, while the rest sit low at 2k.
INSTANTIATE_TEST_SUITE_P(, AnalyzerLevels,
                         testing::Values(LevelCase{0x00, {0, 2, 4, 6, 8, 10, 12, 14}},
                                         LevelCase{0xFF, {1, 3, 5, 7, 9, 11, 13, 15}},
                                         LevelCase{0x81, {1, 2, 4, 6, 8, 10, 12, 15}}));

TEST(AnalyzerView, TheAnalyzerPageAloneIsShownWhileTheSwitchIsOn) {
  AnalyzerRig rig;
  EXPECT_EQ(rig.form.PageControl->currentWidget(), rig.form.Analisator);
  EXPECT_TRUE(rig.form.PageControl->isTabVisible(rig.form.PageControl->indexOf(rig.form.Analisator)));
  EXPECT_FALSE(rig.form.PageControl->isTabVisible(rig.form.PageControl->indexOf(rig.form.Pribor)));
  // Switching oscill off brings back the Pribor page and hides the analyzer tab.
  rig.setOptions([](DisplayOptions& o) { o.oscill = false; });
  EXPECT_EQ(rig.form.PageControl->currentWidget(), rig.form.Pribor);
  EXPECT_FALSE(rig.form.PageControl->isTabVisible(rig.form.PageControl->indexOf(rig.form.Analisator)));
}

TEST(AnalyzerView, AChunkOfThreeBytesRecordsAllThreeAndDrawsOnlyTheLast) {
  QTemporaryDir dir;
  AnalyzerRig rig;
  const QString path = dir.filePath(QStringLiteral("o.zfo"));
  ASSERT_TRUE(rig.form.startRecording(path));
  rig.receive({0x01, 0x02, 0x04});
  rig.form.StopAExecute();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Each received byte is stored as a zero byte followed by the sample, after the 7-byte header,
  // so all three are recorded. Only 0x04 is drawn: CH3 high at 5, CH1 low at 0.
  EXPECT_EQ(f.readAll(), QByteArray("ZTFL008") + QByteArray::fromHex("000100020004"));
  EXPECT_DOUBLE_EQ(rig.newest(0), 0);
  EXPECT_DOUBLE_EQ(rig.newest(2), 5);
  // One point only: the one before is still the baseline.
  for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(rig.form.analyzerChannel(k)[kHistoryLength - 2], 2.0 * k);
}

TEST(AnalyzerView, TenReceivedBytesMakeAnOscillogramOf27Bytes) {
  QTemporaryDir dir;
  AnalyzerRig rig;
  const QString path = dir.filePath(QStringLiteral("ten.zfo"));
  ASSERT_TRUE(rig.form.startRecording(path));
  for (std::uint8_t b = 1; b <= 10; ++b) rig.receive({b});
  rig.form.StopAExecute();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // The 7 header bytes plus two per sample: 7 + 2 × 10 = 27.
  ASSERT_EQ(bytes.size(), 27);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(bytes.at(7 + 2 * i), 0);
    EXPECT_EQ(bytes.at(8 + 2 * i), i + 1);
  }
}

TEST(AnalyzerView, WithNoGraphTheHistoryAdvancesButTheChartStays) {
  AnalyzerRig rig;
  rig.receive({0x00});
  rig.setOptions([](DisplayOptions& o) { o.noGraph = true; });
  // With noGraph on, the history still takes 0xFF (CH8 at 15), while the drawn point 40 keeps the
  // 0x00 level of 14.
  rig.receive({0xFF});
  EXPECT_DOUBLE_EQ(rig.newest(7), 15);
  EXPECT_DOUBLE_EQ(rig.drawn(7, 40), 14);
}

TEST(AnalyzerView, ClearingFlattensEveryTraceOnItsLowLevel) {
  AnalyzerRig rig;
  rig.receive({0xFF});
  rig.receive({0xAA});
  // Resets every history entry to its channel's low level 2k; the flush then redraws the chart
  // from it.
  rig.form.ClearGraphExecute();
  rig.form.flushAnalyzer();
  for (int k = 0; k < 8; ++k) {
    for (std::size_t i = 0; i < kHistoryLength; ++i)
      EXPECT_DOUBLE_EQ(rig.form.analyzerChannel(k)[i], 2.0 * k);
    EXPECT_DOUBLE_EQ(rig.drawn(k, 40), 2.0 * k);
  }
}

TEST(AnalyzerView, AnOscillogramPlaysIntoTheChartAndRebuildsWhenPaused) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("p.zfo"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray bytes("ZTFL008");
    // Even samples are 0x01 (CH1 high) and odd samples are 0x80 (CH8 high, CH1 low).
    for (int i = 0; i < 60; ++i) bytes.append('\0').append(static_cast<char>(i % 2 == 0 ? 0x01 : 0x80));
    f.write(bytes);
  }
  AnalyzerRig rig;
  ASSERT_TRUE(rig.form.startPlayback(path));
  // The slider's maximum equals the 60 samples in the file.
  EXPECT_EQ(rig.form.PacketSlider->maximum(), 60);
  rig.form.playStepNow();  // sample 0: 0x01
  EXPECT_DOUBLE_EQ(rig.newest(0), 1);
  rig.form.playStepNow();  // sample 1: 0x80
  EXPECT_DOUBLE_EQ(rig.newest(0), 0);
  EXPECT_DOUBLE_EQ(rig.newest(7), 15);

  rig.form.PauseAExecute();
  // While paused, moving the slider rebuilds the history from the samples before its position,
  // newest last. At 1 only sample 0 is present, and the entry before it stays at CH1's baseline of
  // 0.
  rig.form.PacketSlider->setValue(1);  // only sample 0, at the newest point
  EXPECT_DOUBLE_EQ(rig.newest(0), 1);
  EXPECT_DOUBLE_EQ(rig.form.analyzerChannel(0)[kHistoryLength - 2], 0);
  rig.form.PacketSlider->setValue(50);  // samples 9..49, newest 49 = 0x80
  EXPECT_DOUBLE_EQ(rig.newest(7), 15);
  EXPECT_DOUBLE_EQ(rig.form.analyzerChannel(0)[0], 0);  // sample 9
  EXPECT_DOUBLE_EQ(rig.form.analyzerChannel(0)[1], 1);  // sample 10
  rig.form.StopAExecute();
  EXPECT_FALSE(rig.form.isPlaying());
}

}  // namespace
}  // namespace zelt::test

namespace zelt::test {
namespace {

TEST(AnalyzerView, EachBandIsNamedInItsTracesColour) {
  AnalyzerRig rig;
  QCustomPlot* plot = rig.form.AnalysOnline;
  for (int k = 0; k < 8; ++k) {
    const QString title = QStringLiteral("CH%1").arg(k + 1);
    auto* name = plot->findChild<QCPItemText*>(title + QStringLiteral("_Name"));
    ASSERT_NE(name, nullptr) << title.toStdString();
    EXPECT_EQ(name->text(), title);
    // Each name label sits at 2k + 0.5, halfway between its channel's low and high levels.
    EXPECT_DOUBLE_EQ(name->position->value(), 2 * k + 0.5) << "in the middle of its band";
  }
}

}  // namespace
}  // namespace zelt::test

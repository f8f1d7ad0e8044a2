/*
 * Feeds telemetry records into the live monitor form through a test rig and checks what each
 * record does to the history, dials, lamps and counters. It also checks the chart and its time
 * labels, the vehicle speed line and the no-link veils. Further tests cover how display options
 * reshape the gauges, how recording and log playback change the action buttons and the counting,
 * and how a raw controller frame is decoded. History slots run from 0, the oldest, to 40, the
 * newest, and each new record moves the earlier ones down by one slot.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include "monitor/clock.h"
#include "online_rig.h"

namespace zelt::test {
namespace {

// Builds a record with only the engine speed set and every other field at its default.
TelemetryRecord engineAt(float rpm) {
  TelemetryRecord r;
  r.engineSpeed = rpm;
  return r;
}

TEST(LiveUpdate, ASequenceOfRecordsMovesHistoryDialsLampsCountersAndChart) {
  LiveRig rig;
  TelemetryRecord r;
  r.engineSpeed = 2345;
  r.advanceAngle = 12.5F;
  r.loadPoint = 3.25F;
  r.manifoldPressure = 96;
  r.coolantTemperature = 85;
  r.supplyVoltage = 13.8F;
  r.knockLevel = 17;
  r.chargeValue = 63;
  r.mapSensorVoltage = 4.0F;
  r.coolantSensorVoltage = 2.5F;
  r.modeByte = 3;
  r.flagByte = 0x08;   // idle switch
  r.errorByte = 0x03;  // advance limited, MAP sensor error
  r.timestamp = toOleDate({2024, 5, 17, 10, 20, 30, 0});
  // First record: error bits 0 and 1 are both set, so both counters go to 1.
  rig.show(r);
  r.engineSpeed = 3000;
  r.errorByte = 0x01;
  r.flagByte = 0x04;  // rev limiter
  r.timestamp = toOleDate({2024, 5, 17, 10, 20, 31, 0});
  // Second record: only error bit 0 stays, so the MAP sensor lamp goes out with its counter left
  // at 1, while bit 0 counts a second time.
  rig.show(r);

  const LiveHistory& h = rig.form.online().history();
  // The history holds engine speed divided by ten: 2345 becomes 234.5 in slot 39 and 3000 becomes
  // 300 in slot 40, while slot 38 was never written.
  EXPECT_DOUBLE_EQ(h.value(HistoryChannel::DisplaySpeed, 39), 234.5);
  EXPECT_DOUBLE_EQ(h.value(HistoryChannel::DisplaySpeed, 40), 300);
  EXPECT_DOUBLE_EQ(h.value(HistoryChannel::DisplaySpeed, 38), 0);

  EXPECT_FLOAT_EQ(rig.dial("RPM").position(), 3000);
  EXPECT_FLOAT_EQ(rig.dial("UOZ").position(), 12.5F);
  EXPECT_FLOAT_EQ(rig.dial("RAS").position(), 3.25F);
  EXPECT_FLOAT_EQ(rig.dial("PLR").position(), 96);
  EXPECT_FLOAT_EQ(rig.dial("TMP").position(), 85);
  EXPECT_FLOAT_EQ(rig.dial("NAP").position(), 13.8F);
  EXPECT_FLOAT_EQ(rig.dial("DD").position(), 17);
  // The USK dial stays at 0 even though the charge value of 63 reaches the CRD_S chart series.
  EXPECT_FLOAT_EQ(rig.dial("USK").position(), 0);
  EXPECT_FLOAT_EQ(rig.context().OnlineFormAdd->DADOnline->position(), 4.0F);
  EXPECT_FLOAT_EQ(rig.context().OnlineFormAdd->DTOnline->position(), 2.5F);

  EXPECT_TRUE(rig.lit("ERR_LIM_UOZ"));
  EXPECT_FALSE(rig.lit("ERR_DAD"));
  EXPECT_TRUE(rig.lit("FLAG_LIM_RPM"));
  EXPECT_FALSE(rig.lit("FLAG_HH"));
  EXPECT_FALSE(rig.lit("FLAG_NU"));
  // A counter adds up every record that has its bit set, while a lamp shows only the latest
  // record.
  EXPECT_EQ(rig.counter("ERR_LIM_UOZ_V"), "2");
  EXPECT_EQ(rig.counter("ERR_DAD_V"), "1");
  EXPECT_EQ(rig.counter("ERR_NO_V"), "0");
  // Mode byte 3 shows the text "Работа"; mode 2 shows "ХХ" in a later test.
  EXPECT_EQ(rig.form.WorkModeText->text(), QStringLiteral("Работа"));

  EXPECT_DOUBLE_EQ(rig.seriesValue("RPM_S", 40), 300);
  EXPECT_DOUBLE_EQ(rig.seriesValue("RPM_S", 39), 234.5);
  EXPECT_DOUBLE_EQ(rig.seriesValue("UOZ_S", 40), 12.5);
  EXPECT_DOUBLE_EQ(rig.seriesValue("CRD_S", 40), 63);
  EXPECT_DOUBLE_EQ(rig.seriesValue("TMP_S", 39), 85);
  // The chart holds one point per history slot, 41 in all.
  EXPECT_EQ(rig.form.series("UOZ_S")->dataCount(), 41);

  // Time labels only where the second changes: from 00:00:00 to 10:20:30 and on to 10:20:31.
  auto ticker = rig.form.GraphOnline->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
  // The x axis must use a text ticker; otherwise the cast yields null and the test stops here.
  ASSERT_TRUE(ticker);
  EXPECT_EQ(ticker->ticks().keys(), (QList<double>{39, 40}));
  EXPECT_TRUE(ticker->ticks().value(39).contains(QStringLiteral("20:30")));
  EXPECT_TRUE(ticker->ticks().value(40).contains(QStringLiteral("20:31")));
}

TEST(LiveUpdate, CountersStopAt9999) {
  LiveRig rig;
  TelemetryRecord r;
  r.errorByte = 0x80;
  // The record is placed in the form first, so each bare ShowOnlineData call counts its 0x80
  // watchdog bit. After 9999 calls the rig's one further show would make 10000 without the cap.
  rig.form.online().record() = r;
  for (int i = 0; i < 9999; ++i) (void)rig.form.online().ShowOnlineData({});
  rig.show(r);
  EXPECT_EQ(rig.counter("ERR_WDT_V"), "9999");
  EXPECT_TRUE(rig.lit("ERR_WDT"));
}

TEST(LiveUpdate, RightClickResetsACounterAndOtherButtonsDoNot) {
  LiveRig rig;
  TelemetryRecord r;
  r.errorByte = 0x02;
  for (int i = 0; i < 17; ++i) rig.show(r);
  QLabel* label = rig.form.counterLabel("ERR_DAD_V");
  ASSERT_EQ(label->text(), "17");
  // Only the right button resets a counter; a left click leaves it at 17.
  QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_EQ(label->text(), "17");
  QTest::mouseClick(label, Qt::RightButton);
  EXPECT_EQ(label->text(), "0");
  rig.show(r);
  // After a reset, counting starts again from zero.
  EXPECT_EQ(label->text(), "1");
}

TEST(LiveUpdate, NoCountingWhileALogPlays) {
  LiveRig rig;
  TelemetryRecord r;
  r.errorByte = 0x01;
  rig.show(r);
  ASSERT_EQ(rig.counter("ERR_LIM_UOZ_V"), "1");
  // Starting playback enables pause and stop and disables play.
  ASSERT_TRUE(rig.form.startPlayback(QStringLiteral(ZELT_TEST_DATA_DIR "/monitor/hundred_records.zfl")));
  EXPECT_TRUE(rig.form.PauseA->isEnabled());
  EXPECT_TRUE(rig.form.StopA->isEnabled());
  EXPECT_FALSE(rig.form.PlayA->isEnabled());
  // While a log plays, a shown record still lights its lamp but adds nothing to the counter.
  rig.show(r);
  EXPECT_EQ(rig.counter("ERR_LIM_UOZ_V"), "1");
  EXPECT_TRUE(rig.lit("ERR_LIM_UOZ"));

  // Stopping restores the idle buttons, and the next record counts again, bringing the counter to
  // 2.
  rig.form.StopAExecute();
  EXPECT_TRUE(rig.form.PlayA->isEnabled());
  EXPECT_FALSE(rig.form.StopA->isEnabled());
  rig.show(r);
  EXPECT_EQ(rig.counter("ERR_LIM_UOZ_V"), "2");
}

TEST(LiveUpdate, ARefusedLogShowsItsMessageAndLeavesTheActionsIdle) {
  LiveRig rig;
  // A log with a wrong head is refused with exactly one message, and the buttons stay as they are
  // when nothing plays.
  EXPECT_FALSE(rig.form.startPlayback(QStringLiteral(ZELT_TEST_DATA_DIR "/monitor/wrong_magic.zfl")));
  EXPECT_EQ(rig.messages, QStringList{QStringLiteral("Формат данных не соответствует версии программы.")});
  EXPECT_TRUE(rig.form.PlayA->isEnabled());
  EXPECT_FALSE(rig.form.StopA->isEnabled());
  EXPECT_FALSE(rig.form.isPlaying());
}

TEST(LiveUpdate, WithoutAveragingTheTachometerShowsTheEngineSpeed) {
  LiveRig rig;
  rig.show(engineAt(2345));
  // With averaging off, the history takes speed divided by ten while the dial shows the raw 2345.
  EXPECT_DOUBLE_EQ(rig.form.online().history().newest(HistoryChannel::DisplaySpeed), 234.5);
  EXPECT_FLOAT_EQ(rig.dial("RPM").position(), 2345);
}

struct AveragingCase {
  int n;
  std::vector<float> speeds;
  std::vector<float> shown;
};

// Names each parameterised case by its N in test output.
void PrintTo(const AveragingCase& c, std::ostream* os) { *os << "N = " << c.n; }

class LiveAveraging : public ::testing::TestWithParam<AveragingCase> {};

TEST_P(LiveAveraging, TheTachometerShowsTheMeanOnceEveryNPlusOneRecords) {
  LiveRig rig;
  rig.setOptions([](DisplayOptions& o) {
    o.averRpm = true;
    o.averRpmData = GetParam().n;
  });
  for (std::size_t i = 0; i < GetParam().speeds.size(); ++i) {
    rig.show(engineAt(GetParam().speeds[i]));
    // With averaging on, the dial changes only on every (N+1)th record and then shows the mean of
    // the N records before it. For N = 2 the third record shows (1000 + 2000) / 2 = 1500 and the
    // fourth keeps it. For N = 1 the second record shows 1000 and the fourth shows 3000.
    EXPECT_FLOAT_EQ(rig.dial("RPM").position(), GetParam().shown[i]) << "record " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(SampleCounts, LiveAveraging,
                         ::testing::Values(AveragingCase{2, {1000, 2000, 3000, 4000}, {0, 0, 1500, 1500}},
                                           AveragingCase{
                                               1, {1000, 2000, 3000, 4000}, {0, 1000, 1000, 3000}}));

TEST(LiveUpdate, NoGraphFreezesTheChartWhileDialsAndLampsFollow) {
  LiveRig rig;
  rig.show(engineAt(1000));
  // noGraph is switched on only after a first record, so the chart keeps that record's 100 in slot
  // 40.
  rig.setOptions([](DisplayOptions& o) { o.noGraph = true; });
  TelemetryRecord r = engineAt(5000);
  r.flagByte = 0x10;
  rig.show(r);
  // The chart stays frozen at 100 from the 1000 rpm record, while the history (500), the dial and
  // the 0x10 flag lamp follow the 5000 rpm record.
  EXPECT_DOUBLE_EQ(rig.seriesValue("RPM_S", 40), 100);
  EXPECT_DOUBLE_EQ(rig.form.online().history().newest(HistoryChannel::DisplaySpeed), 500);
  EXPECT_FLOAT_EQ(rig.dial("RPM").position(), 5000);
  EXPECT_TRUE(rig.lit("FLAG_EPHH"));
}

TEST(LiveUpdate, ALabelCountChangeBeepsOnce) {
  LiveRig rig;
  TelemetryRecord r;
  // A label count of 0 on the first record gives no beep.
  rig.show(r);
  EXPECT_TRUE(rig.beeps.isEmpty());
  r.labelCount = 1;
  rig.show(r);
  rig.show(r);
  // Only the change from 0 to 1 beeps, and the repeated count of 1 does not beep again.
  EXPECT_EQ(rig.beeps, QStringList{QStringLiteral("1300/200")});
  EXPECT_EQ(rig.form.Label14->text(), "1");
}

TEST(LiveUpdate, ARecordingTakesEveryShownRecordAndLabelsWithoutTheLabelBeep) {
  LiveRig rig;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("drive.zfl"));
  // Triggering the label while nothing is recording neither writes nor beeps.
  rig.form.Label->trigger();  // not recording: nothing, no sound
  EXPECT_TRUE(rig.beeps.isEmpty());
  // Recording enables stop and disables both record and play.
  ASSERT_TRUE(rig.form.startRecording(path));
  EXPECT_TRUE(rig.form.StopA->isEnabled());
  EXPECT_FALSE(rig.form.RecA->isEnabled());
  EXPECT_FALSE(rig.form.PlayA->isEnabled());
  TelemetryRecord r;
  // Each record carries the form's current label counter, so the rig's records never show a label
  // change, and the only beep is the one from the label action itself.
  r.labelCount = rig.form.online().labelCounter();
  rig.show(r);
  rig.form.Label->trigger();
  EXPECT_EQ(rig.beeps.size(), 1);  // the label itself
  r.labelCount = rig.form.online().labelCounter();
  rig.show(r);
  rig.form.ClearGraphExecute();
  EXPECT_EQ(rig.beeps.size(), 1);  // no label beep while recording
  rig.form.StopAExecute();
  // The expected file size counts three records of 104 bytes after the leading bytes that the sum
  // spells out.
  EXPECT_EQ(QFileInfo(path).size(), 7 + 1 + 3 * 104);
  EXPECT_FALSE(rig.form.StopA->isEnabled());
}

TEST(LiveUpdate, ClearGraphEmptiesTheHistoryAndCountersButKeepsTheModeAndExtraDials) {
  LiveRig rig;
  TelemetryRecord r = engineAt(3000);
  r.errorByte = 0x04;
  r.modeByte = 2;
  r.mapSensorVoltage = 1.5F;
  rig.show(r);
  rig.show(r);
  rig.form.ClearGraph->trigger();
  const LiveHistory& h = rig.form.online().history();
  // Every displayed-speed slot returns to 0 after clearing.
  for (std::size_t i = 0; i < kHistoryLength; ++i) EXPECT_EQ(h.value(HistoryChannel::DisplaySpeed, i), 0);
  EXPECT_EQ(rig.counter("ERR_NO_V"), "0");
  EXPECT_FALSE(rig.lit("ERR_NO"));
  // The last mode text and the extra MAP dial are kept, while the tachometer and the chart drop to
  // 0.
  EXPECT_EQ(rig.form.WorkModeText->text(), QStringLiteral("ХХ"));
  EXPECT_FLOAT_EQ(rig.context().OnlineFormAdd->DADOnline->position(), 1.5F);
  EXPECT_FLOAT_EQ(rig.dial("RPM").position(), 0);
  EXPECT_DOUBLE_EQ(rig.seriesValue("RPM_S", 39), 0);
}

TEST(LiveUpdate, StopAndClearAreSafeAtAnyTime) {
  LiveRig rig;
  // Stop, clear, analyzer switching, pause and slider steps, in any order and with nothing
  // playing, must leave play enabled and pause disabled.
  rig.form.StopAExecute();
  rig.form.StopAExecute();
  rig.form.ClearGraphExecute();
  rig.form.onAnalyzerSwitched(true);
  rig.form.ClearGraphExecute();
  rig.form.StopAExecute();
  rig.form.onAnalyzerSwitched(false);
  rig.form.PauseAExecute();
  rig.form.SliderFWExecute();
  rig.form.SliderRWExecute();
  EXPECT_TRUE(rig.form.PlayA->isEnabled());
  EXPECT_FALSE(rig.form.PauseA->isEnabled());
}

TEST(LiveOptions, RevScaleLimitReshapesTheTachometerAndTheRightAxis) {
  LiveRig rig;
  // With default options the tachometer scale is 195.
  EXPECT_EQ(rig.dial("RPM").model().scale(), 195);
  rig.setOptions([](DisplayOptions& o) {
    o.maxRpmVisibleIndex = 5;
    o.maxRpmVisible = 5580;
  });
  // The reference is taken once; later option changes reshape this same model, so the change back
  // to 19531 is seen through it.
  const GaugeModel& rpm = rig.dial("RPM").model();
  EXPECT_EQ(rpm.scale(), 55);
  EXPECT_EQ(rpm.indMaximum(), 45);
  EXPECT_EQ(rpm.indMinimum(), 40);
  EXPECT_EQ(rpm.overRangeLimit(), 5500);
  EXPECT_EQ(rig.form.GraphOnline->yAxis2->range(), QCPRange(-150, 608));
  // Setting 19531 restores the default scale of 195 and its indicator band.
  rig.setOptions([](DisplayOptions& o) { o.maxRpmVisible = 19531; });
  EXPECT_EQ(rpm.scale(), 195);
  EXPECT_EQ(rpm.indMaximum(), 185);
  EXPECT_EQ(rpm.indMinimum(), 180);
}

TEST(LiveOptions, PressureMaximumAndDialQuality) {
  LiveRig rig;
  // With default options every main dial uses biline antialiasing.
  for (TA3nalogGauge* d : rig.form.dials()) EXPECT_EQ(d->model().antiAliased(), TAntialiased::aaBiline);
  rig.setOptions([](DisplayOptions& o) {
    o.mapSensor.maxKpa = 110;
    o.visualDevice = 2;
  });
  const GaugeModel& plr = rig.dial("PLR").model();
  EXPECT_EQ(plr.scale(), 110);
  EXPECT_EQ(plr.indMaximum(), 105);
  EXPECT_EQ(plr.indMinimum(), 25);
  // visualDevice 2 switches every main dial to triline, while the extra MAP dial on the second
  // form gets none.
  for (TA3nalogGauge* d : rig.form.dials()) EXPECT_EQ(d->model().antiAliased(), TAntialiased::aaTriline);
  EXPECT_EQ(rig.context().OnlineFormAdd->DADOnline->model().antiAliased(), TAntialiased::aaNone);
}

TEST(LiveTelemetry, AFrameFromTheControllerIsDecodedAndShown) {
  LiveRig rig;
  // After identification, recording is allowed and playback is not.
  rig.app.connectAndIdentify();
  EXPECT_TRUE(rig.form.RecA->isEnabled());
  EXPECT_FALSE(rig.form.PlayA->isEnabled());
  // Mode 3, flags 0x20, errors 0, advance 25 half degrees, load byte 32, period 5000 (2000 rpm),
  // MAP word 820, coolant word 400, −10 °C, 13.6 V, charge byte 100, debug word 0x0102.
  rig.app.receiveFrame(
      {1, 3, 0x20, 0, 0, 25, 32, 0x88, 0x13, 8, 9, 0x34, 0x03, 0x90, 0x01, 0xF6, 136, 100, 2, 1});
  // The little-endian words decode as follows: 0x88, 0x13 is 5000, giving 10000000 / 5000 = 2000
  // rpm; 25 half degrees give 12.5 on UOZ; MAP is 0x334 = 820 and coolant is 0x190 = 400.
  const TelemetryRecord& r = rig.form.online().record();
  EXPECT_FLOAT_EQ(r.engineSpeed, 2000);
  EXPECT_FLOAT_EQ(rig.dial("RPM").position(), 2000);
  EXPECT_FLOAT_EQ(rig.dial("UOZ").position(), 12.5F);
  EXPECT_FLOAT_EQ(rig.dial("RAS").position(), 3);
  EXPECT_FLOAT_EQ(rig.dial("TMP").position(), -10);
  EXPECT_FLOAT_EQ(rig.dial("PLR").position(), 96);  // 20.9 × (0.6 + 4.00390625)
  EXPECT_TRUE(rig.lit("FLAG_AUX"));
  EXPECT_EQ(rig.form.WorkModeText->text(), QStringLiteral("Работа"));
  // The coolant sensor dial shows the raw word times 0.0048828125, so 400 gives 1.953125.
  EXPECT_NEAR(rig.context().OnlineFormAdd->DTOnline->position(), 400 * 0.0048828125, 1e-6);

  // One timer tick without a received byte drops the link, which brings back play and takes away
  // record.
  rig.context().link().TimerConnectTimer();  // silence: the link is lost
  EXPECT_TRUE(rig.form.PlayA->isEnabled());
  EXPECT_FALSE(rig.form.RecA->isEnabled());
}

}  // namespace
}  // namespace zelt::test

namespace zelt::test {
namespace {

TEST(LiveUpdate, TheVehicleSpeedIsShownWhileTheSpeedComesFromGps) {
  LiveRig rig;
  TelemetryRecord r = engineAt(2000);
  r.vehicleSpeed = 41.5F;
  rig.show(r);
  // With GPS off the speed line stays hidden, even though the record carries 41.5.
  EXPECT_TRUE(rig.form.VehicleSpeed->isHidden());

  rig.setOptions([](DisplayOptions& o) { o.gpsOn = true; });
  rig.show(r);
  EXPECT_FALSE(rig.form.VehicleSpeed->isHidden());
  // The expected text is built with the default locale, so the decimal separator matches the one
  // the form uses.
  const QString expected =
      QStringLiteral("Скорость: ") + QLocale().toString(41.5, 'f', 1) + QStringLiteral(" км/ч");
  EXPECT_EQ(rig.form.VehicleSpeed->text(), expected);
}

}  // namespace
}  // namespace zelt::test

namespace zelt::test {
namespace {

// Finds the overlay widgets by their object name.
QList<QWidget*> veils(TOnlineForm& form) {
  return form.findChildren<QWidget*>(QStringLiteral("NoLinkVeil"));
}

// True only when exactly two veils exist and each one is shown when veiled is true, or hidden when
// veiled is false.
bool allVeiled(TOnlineForm& form, bool veiled) {
  const QList<QWidget*> found = veils(form);
  return found.size() == 2 &&
         std::all_of(found.begin(), found.end(), [veiled](QWidget* w) { return w->isHidden() == !veiled; });
}

TEST(LiveUpdate, WithoutTheLinkTheDialsAndTheChartAreVeiledUntilTheControllerIsBack) {
  LiveRig rig;
  EXPECT_TRUE(allVeiled(rig.form, true)) << "nothing connected yet";
  rig.app.connectAndIdentify();
  EXPECT_TRUE(allVeiled(rig.form, false));
  rig.show(engineAt(2000));
  EXPECT_TRUE(allVeiled(rig.form, false));

  rig.context().link().TimerConnectTimer();  // 900 ms without a byte: the link is lost
  EXPECT_TRUE(allVeiled(rig.form, true));

  // An identify reply alone lifts the veils again, without reopening the port.
  rig.app.receiveFrame(LinkRig::identPayload());  // back by itself
  EXPECT_TRUE(allVeiled(rig.form, false));

  // Closing the port veils everything again.
  rig.context().link().PortOFFClick();
  EXPECT_TRUE(allVeiled(rig.form, true));
}

}  // namespace
}  // namespace zelt::test

/*
 * Tests the controller parameters window against a fake application. It checks how the controls
 * start, crop and step their values, how UnPackEEPROM reads the parameter image into the controls
 * and how PackEEPROM writes them back. It also checks how the external input boxes write byte 1 at
 * once, how loading and saving go over the link and the write is acknowledged, and how the
 * automatic MAP sensor set-up takes voltages from live records. Messages the window would show are
 * collected in a list, and controller replies are fed in as frames through the test application.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

#include "maps/UOZForm_f.h"
#include "params/OptionsAdd_f.h"
#include "params/ParamsForm_f.h"
#include "params/params_test_support.h"
#include "shell/MainForm_f.h"
#include "support/test_app.h"

namespace zelt::test {
namespace {

// The warning shown after a cylinder count change; the second text is shown when the automatic
// set-up is ticked.
const QString kCylMessage = QStringLiteral("Внимание, вы изменили количество цилиндров!");
const QString kDadMessage = QStringLiteral("Остановите двигатель затем включите зажигание");

class ParamsFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every message is collected so tests can count them; one test swaps this hook to inspect the
    // form while its message is up.
    form.showMessage = [this](const QString& text) { messages.push_back(text); };
  }

  ParamImage& image() { return app.context().map().params(); }
  LimitedSpinEdit* field(ParamField f) { return form.valueField(f); }

  // The controller answers a parameter read with this image.
  void receiveParams(const ParamImage& bytes) {
    // The load button is pressed first, so the frame that follows is the answer to that read.
    form.LoadParams_B->click();
    app.receiveFrame(paramsReplyPayload(bytes));
  }

  TestApp app;
  TParamsForm& form = *app.context().ParamsForm;
  std::vector<QString> messages;
};

TEST_F(ParamsFormTest, CreationWritesTheStartupDefaultsIntoTheImage) {
  EXPECT_EQ(image()[1], 3);
  EXPECT_EQ(image()[36], 2);
  // Construction packs the startup defaults: 5882 and 5263 are 1700 and 1900 rpm by 10000000 /
  // rpm.
  EXPECT_EQ(word(image(), 37), 5882);
  EXPECT_EQ(word(image(), 39), 5263);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Параметры микропроцессорной системы зажигания Zelt"));
}

TEST_F(ParamsFormTest, ControlsStartWithTheirDesignValuesAndRanges) {
  EXPECT_EQ(form.CylCount->currentText(), QStringLiteral("4"));
  EXPECT_EQ(form.CylCount->count(), 6);
  EXPECT_EQ(field(ParamField::MaxRPM)->exactValue(), 5900);
  EXPECT_EQ(field(ParamField::MaxRPM)->maximumLimit(), 13000);
  EXPECT_EQ(field(ParamField::RPMHH)->exactValue(), 850);
  EXPECT_EQ(field(ParamField::DADNU)->exactValue(), 4.5);
  EXPECT_EQ(field(ParamField::BuzzRPMValue)->exactValue(), 410);
  EXPECT_EQ(field(ParamField::BuzzRPMValue)->singleStep(), 10);
  EXPECT_EQ(field(ParamField::Oktan)->minimumLimit(), -16);
  EXPECT_EQ(field(ParamField::Oktan)->singleStep(), 0.5);
  // These stay disabled until their rules allow: the idle advance limit needs idle support, the
  // digital box needs the sensor enabled, and auto set-up, load and save need a link.
  EXPECT_FALSE(field(ParamField::MaxUOZHH)->isEnabled());
  EXPECT_FALSE(form.Digital_DT->isEnabled());
  EXPECT_FALSE(form.AutoCalibrDAD->isEnabled());
  EXPECT_FALSE(form.LoadParams_B->isEnabled());
  EXPECT_FALSE(form.SaveParams_B->isEnabled());
  EXPECT_TRUE(form.Ext2Petrol->isChecked());
  EXPECT_TRUE(form.Ext1Curve1->isChecked());
}

TEST_F(ParamsFormTest, TypedValueIsCroppedToItsRangeWhenTheUserLeavesTheField) {
  ASSERT_TRUE(showActive(form));
  auto* maxRpm = field(ParamField::MaxRPM);
  typeInto(maxRpm, QStringLiteral("20000"), false);
  // While the field keeps focus, values() already holds the raw 20000; cropping waits until focus
  // leaves.
  EXPECT_EQ(form.values().MaxRPM, 20000);  // still typing
  field(ParamField::RPMHH)->setFocus();    // leaving: 13000, shown as its period code gives it back
  // 13000 becomes the code 10000000 / 13000 = 769, which reads back as 13003, so the field shows
  // what the controller will hold.
  EXPECT_EQ(maxRpm->exactValue(), 13003);
  EXPECT_EQ(form.values().MaxRPM, 13003);

  typeInto(field(ParamField::Oktan), QStringLiteral("-20"));
  // The octane correction is cropped to −16 and packed in half degrees as the signed byte −32.
  EXPECT_EQ(form.values().Oktan, -16);
  form.PackEEPROM();
  EXPECT_EQ(word(image(), 6), 769);
  EXPECT_EQ(static_cast<std::int8_t>(image()[2]), -32);
}

TEST_F(ParamsFormTest, PackingWhileTypingTakesTheCroppedValue) {
  ASSERT_TRUE(showActive(form));
  typeInto(field(ParamField::RPMHH), QStringLiteral("9000"), false);
  form.PackEEPROM();
  // Pack crops the typed 9000 even while the field has focus: 2500 rpm gives 10000000 / 2500 =
  // 4000.
  EXPECT_EQ(word(image(), 4), 4000);  // 2500 rpm
}

TEST_F(ParamsFormTest, ArrowStepsStayInsideTheRange) {
  ASSERT_TRUE(showActive(form));
  auto* oktan = field(ParamField::Oktan);
  oktan->setFocus();
  // Forty half-unit steps would run past the upper limit, so the field stops at 16.
  for (int i = 0; i < 40; ++i) QTest::keyClick(oktan, Qt::Key_Up);
  EXPECT_EQ(form.values().Oktan, 16);
}

// Values that the display rounds to two decimals must reach the image as they were read.
TEST_F(ParamsFormTest, UnpackThenPackKeepsTheBytesThatPackWrites) {
  ParamImage in{};
  in[0] = 6;
  in[2] = 0xFB;  // −2.5°
  in[3] = 50;
  setWord(in, 4, 11764);
  setWord(in, 6, 1694);
  in[8] = 1;
  in[11] = 60;
  in[12] = 30;
  in[13] = 0xFE;
  in[14] = 0xFB;
  in[15] = 0xF6;
  setWord(in, 16, 333);
  setWord(in, 18, 777);
  setWord(in, 20, 921);
  setWord(in, 22, 0x10000 - 102);
  setWord(in, 24, 0x10000 - 614);
  in[29] = 12;
  in[30] = 1;
  setWord(in, 32, 1000);
  setWord(in, 34, 7);
  in[44] = 95;
  setWord(in, 45, 1000);
  in[47] = 145;
  image() = in;
  form.UnPackEEPROM();
  EXPECT_EQ(form.CylCount->currentText(), QStringLiteral("6"));
  // Word 20 = 921 reads as 921 × 0.0048828125 = 4.4970703125 and is kept unrounded, so it packs
  // back to 921.
  EXPECT_DOUBLE_EQ(form.values().DADNU, 4.4970703125);
  // The image is cleared before packing, so every compared byte must come from the controls.
  image() = ParamImage{};
  form.PackEEPROM();
  for (std::size_t i : {0,  2,  3,  4,  5,  6,  7,  8,  11, 12, 13, 14, 15, 16, 17, 18, 19,
                        20, 21, 22, 23, 24, 25, 29, 30, 32, 33, 34, 35, 44, 45, 46, 47}) {
    EXPECT_EQ(image()[i], in[i]) << "byte " << i;
  }
}

TEST_F(ParamsFormTest, ChangingTheCylinderCountWarnsAndTheNextPackWritesIt) {
  ASSERT_TRUE(showActive(form));
  form.CylCount->setFocus();
  // One key step down from 4 picks 5 and gives exactly one warning.
  QTest::keyClick(form.CylCount, Qt::Key_Down);
  EXPECT_EQ(form.CylCount->currentText(), QStringLiteral("5"));
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0], kCylMessage);
  EXPECT_EQ(image()[0], 0);  // nothing until the next pack
  form.PackEEPROM();
  EXPECT_EQ(image()[0], 5);
}

TEST_F(ParamsFormTest, CylinderCountMissingFromTheListKeepsTheSelection) {
  ParamImage in{};
  in[0] = 3;
  image() = in;
  form.UnPackEEPROM();
  in[0] = 7;
  image() = in;
  form.UnPackEEPROM();
  // 7 is not in the list, so the earlier 3 stays selected without a warning and packs back as 3.
  EXPECT_EQ(form.CylCount->currentText(), QStringLiteral("3"));
  EXPECT_TRUE(messages.empty());
  form.PackEEPROM();
  EXPECT_EQ(image()[0], 3);
}

TEST_F(ParamsFormTest, TemperatureSensorBoxesFollowTheirRules) {
  auto* cold = field(ParamField::DTColdLevel);
  auto* hot = field(ParamField::DTHotLevel);
  // "Цифровой" ticked while "Включить ДТ" is clear: an image can say so.
  ParamImage in{};
  in[31] = 1;
  image() = in;
  form.UnPackEEPROM();
  ASSERT_TRUE(form.Digital_DT->isChecked());
  ASSERT_FALSE(form.EnableDT->isChecked());

  // Enabling the sensor opens the digital box and the idle-on controls; cold and hot stay off
  // because digital is ticked.
  form.EnableDT->click();
  EXPECT_TRUE(form.Digital_DT->isEnabled());
  EXPECT_TRUE(field(ParamField::DTHHon)->isEnabled());
  EXPECT_TRUE(form.DTHHonCheck->isEnabled());
  EXPECT_FALSE(cold->isEnabled());
  EXPECT_FALSE(hot->isEnabled());

  // Disabling the sensor also clears the digital box and disables it.
  form.EnableDT->click();
  EXPECT_FALSE(form.Digital_DT->isChecked());
  EXPECT_FALSE(form.Digital_DT->isEnabled());
  EXPECT_FALSE(field(ParamField::DTHHon)->isEnabled());
  EXPECT_FALSE(cold->isEnabled());
  EXPECT_FALSE(hot->isEnabled());

  // With digital now clear, cold and hot open, and ticking digital closes the cold level again.
  form.EnableDT->click();
  EXPECT_TRUE(cold->isEnabled());
  EXPECT_TRUE(hot->isEnabled());
  form.Digital_DT->click();
  EXPECT_FALSE(cold->isEnabled());
  form.PackEEPROM();
  // Bit 0 of byte 30 packs the enabled sensor, and bit 0 of byte 31 packs the digital box.
  EXPECT_EQ(image()[30] & 1, 1);
  EXPECT_EQ(image()[31] & 1, 1);
}

TEST_F(ParamsFormTest, IdleSupportEnablesTheIdleAdvanceLimitAndPacksBitOne) {
  form.RPMHHOn->click();
  EXPECT_TRUE(field(ParamField::MaxUOZHH)->isEnabled());
  form.PackEEPROM();
  // Idle support packs as bit 1 of byte 9.
  EXPECT_EQ(image()[9] & 2, 2);
  form.RPMHHOn->click();
  EXPECT_FALSE(field(ParamField::MaxUOZHH)->isEnabled());
}

TEST_F(ParamsFormTest, ClearingTheBuzzerBoxesResetsTheirValues) {
  ASSERT_TRUE(showActive(form));
  form.BuzzRPM->click();
  form.BuzzTemp->click();
  form.BuzzNapr->click();
  ASSERT_TRUE(field(ParamField::BuzzRPMValue)->isEnabled());
  typeInto(field(ParamField::BuzzRPMValue), QStringLiteral("6000"));
  typeInto(field(ParamField::BuzzTempValue), QStringLiteral("105"));
  typeInto(field(ParamField::BuzzNaprValue), QStringLiteral("14.5"));
  form.PackEEPROM();
  // 6000 rpm packs as 10000000 / 6000 = 1666, 105 degrees as it is, and 14.5 in tenths as 145.
  EXPECT_EQ(word(image(), 45), 1666);
  EXPECT_EQ(image()[44], 105);
  EXPECT_EQ(image()[47], 145);

  // Clearing a box resets its value: speed to its lowest value, 400, and the others to 0, and each
  // then packs as 0.
  form.BuzzRPM->click();
  form.BuzzTemp->click();
  form.BuzzNapr->click();
  EXPECT_EQ(field(ParamField::BuzzRPMValue)->exactValue(), 400);
  EXPECT_EQ(field(ParamField::BuzzRPMValue)->text(), QStringLiteral("400"));
  EXPECT_FALSE(field(ParamField::BuzzRPMValue)->isEnabled());
  EXPECT_EQ(field(ParamField::BuzzTempValue)->exactValue(), 0);
  EXPECT_EQ(field(ParamField::BuzzNaprValue)->exactValue(), 0);
  form.PackEEPROM();
  EXPECT_EQ(word(image(), 45), 0);
  EXPECT_EQ(image()[44], 0);
  EXPECT_EQ(image()[47], 0);
}

TEST_F(ParamsFormTest, StoredBuzzerSpeedOf400ReadsBackWithTheBoxClear) {
  ParamImage in{};
  setWord(in, 45, 25000);
  image() = in;
  form.UnPackEEPROM();
  // Code 25000 reads as 10000000 / 25000 = 400 rpm, the lowest speed, so the box reads as clear
  // and packs back as 0.
  EXPECT_FALSE(form.BuzzRPM->isChecked());
  EXPECT_EQ(field(ParamField::BuzzRPMValue)->exactValue(), 400);
  form.PackEEPROM();
  EXPECT_EQ(word(image(), 45), 0);
}

TEST_F(ParamsFormTest, ExternalInputOneWritesByteOneAtOnceAndReachesAWrite) {
  app.connectAndIdentify();
  form.Ext2Check->click();
  // Ticking input two clears bit 0 of byte 1 at once, without a pack.
  EXPECT_EQ(image()[1], 2);  // bit 0 cleared at once
  EXPECT_FALSE(form.Ext2Group->isEnabled());

  // Save first sends the read request 16; the write follows only after the controller's reply.
  form.SaveParams_B->click();
  EXPECT_EQ(app.port->writtenData(), frameOf({16}));  // what the controller holds, for the backup
  app.port->clearWritten();
  ParamImage held{};
  app.receiveFrame(paramsReplyPayload(held));
  ParamImage expected = image();
  EXPECT_EQ(expected[1], 2);
  // The write carries the window's image, not the zero image the controller returned.
  EXPECT_EQ(app.port->writtenData(), frameOf(paramsWritePayload(expected)));
  // The image that was written, with byte 1 = 2, is also saved as a 64-byte file named parw in the
  // application folder.
  QFile parw(QDir(app.folder()).filePath(QStringLiteral("parw")));
  ASSERT_TRUE(parw.open(QIODevice::ReadOnly));
  const QByteArray copy = parw.readAll();
  ASSERT_EQ(copy.size(), 64);
  EXPECT_EQ(static_cast<std::uint8_t>(copy[1]), 2);
}

TEST_F(ParamsFormTest, ExternalSwitchingChoicesSetTheirBits) {
  // Gas sets bit 4 and curve 2 sets bit 5, while ticking input one clears bit 1; each click writes
  // byte 1 at once.
  form.Ext2Gas->click();
  EXPECT_EQ(image()[1], 3 | 0x10);
  form.Ext1Curve2->click();
  EXPECT_EQ(image()[1], 3 | 0x10 | 0x20);
  form.Ext1Check->click();
  EXPECT_EQ(image()[1], 1 | 0x10 | 0x20);
  EXPECT_FALSE(form.Ext1Group->isEnabled());
  form.Ext2Petrol->click();
  EXPECT_EQ(image()[1], 1 | 0x20);
  form.Ext1Check->click();
  EXPECT_EQ(image()[1], 3 | 0x20);
  // Pack leaves byte 1 alone.
  form.PackEEPROM();
  EXPECT_EQ(image()[1], 3 | 0x20);
}

TEST_F(ParamsFormTest, UnpackingByteOneWithBitZeroClearTicksInputOne) {
  app.connectAndIdentify();
  ParamImage in{};
  // 0x12 has bit 0 clear, which ticks input two, bit 1 set, which leaves input one clear, and bit
  // 4 set, which selects gas.
  in[1] = 0x02 | 0x10;
  receiveParams(in);
  EXPECT_TRUE(form.Ext2Check->isChecked());
  EXPECT_FALSE(form.Ext2Group->isEnabled());
  EXPECT_TRUE(form.Ext2Gas->isChecked());
  EXPECT_FALSE(form.Ext1Check->isChecked());
  EXPECT_TRUE(form.Ext1Group->isEnabled());
  EXPECT_EQ(image()[1], 0x12);
}

TEST_F(ParamsFormTest, ControllerBytesTheWindowDoesNotKnowGoBackUnchanged) {
  app.connectAndIdentify();
  ParamImage in{};
  in[0] = 4;
  in[10] = 0xA5;
  // Byte 10 and bytes 48..63 have no control in the window, so a save must send them exactly as
  // received.
  for (std::size_t i = 48; i < 64; ++i) in[i] = static_cast<std::uint8_t>(i * 3);
  receiveParams(in);
  app.port->clearWritten();
  form.SaveParams_B->click();
  const auto& written = app.port->writtenData();
  // The frame holds 5 leading bytes and one byte before the image, so image byte i sits at 6 + i,
  // 72 bytes in all.
  ASSERT_EQ(written.size(), 5U + 65U + 2U);
  EXPECT_EQ(written[5 + 1 + 10], 0xA5);
  for (std::size_t i = 48; i < 64; ++i) EXPECT_EQ(written[5 + 1 + i], in[i]);
}

TEST_F(ParamsFormTest, TransferButtonsRunTheMapWindowsCommandsWhileConnected) {
  EXPECT_FALSE(form.LoadParams_B->isEnabled());
  app.connectAndIdentify();
  EXPECT_TRUE(form.LoadParams_B->isEnabled());
  EXPECT_TRUE(form.SaveParams_B->isEnabled());
  EXPECT_TRUE(form.AutoCalibrDAD->isEnabled());
  form.LoadParams_B->click();
  // Loading sends the one-byte read request 16.
  EXPECT_EQ(app.port->writtenData(), frameOf({16}));
  EXPECT_EQ(form.LoadParams_B->toolTip(), QStringLiteral("Загрузить параметры из блока"));
  EXPECT_EQ(form.SaveParamsA->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+W")));
  // A timer tick without traffic drops the link and disables both transfer buttons.
  app.context().link().TimerConnectTimer();
  EXPECT_FALSE(form.LoadParams_B->isEnabled());
  EXPECT_FALSE(form.SaveParams_B->isEnabled());
}

TEST_F(ParamsFormTest, AutoSetUpWarnsFirstThenZeroesAndBlocksTheTransfers) {
  app.connectAndIdentify();
  std::vector<double> dadnuDuringMessage;
  // This handler also records DADNU while the warning is up, which shows the field still holds 4.5
  // then and is zeroed only afterwards.
  form.showMessage = [&](const QString& text) {
    messages.push_back(text);
    dadnuDuringMessage.push_back(form.valueField(ParamField::DADNU)->exactValue());
  };
  form.AutoCalibrDAD->click();
  ASSERT_EQ(messages, std::vector<QString>{kDadMessage});
  EXPECT_EQ(dadnuDuringMessage[0], 4.5);
  for (ParamField f : {ParamField::DADNU, ParamField::DADOffset1, ParamField::DADOffset16}) {
    EXPECT_EQ(field(f)->exactValue(), 0);
    EXPECT_FALSE(field(f)->isEnabled());
  }
  EXPECT_FALSE(form.LoadParams_B->isEnabled());
  EXPECT_FALSE(form.SaveParams_B->isEnabled());
  EXPECT_TRUE(form.autoCalibrDADOn());

  app.port->clearWritten();
  // Triggering the save action directly is blocked too, so nothing reaches the port.
  form.SaveParamsA->trigger();  // the shortcut does nothing either
  EXPECT_TRUE(app.port->writtenData().empty());

  // Unticking gives no second message and reopens the transfers and the fields.
  form.AutoCalibrDAD->click();
  EXPECT_EQ(messages.size(), 1U);
  EXPECT_TRUE(form.LoadParams_B->isEnabled());
  EXPECT_TRUE(field(ParamField::DADNU)->isEnabled());
}

TEST_F(ParamsFormTest, LosingTheLinkDisablesTheAutoSetUpBoxButKeepsItTicked) {
  app.connectAndIdentify();
  form.AutoCalibrDAD->click();
  // Losing the link only disables the box; after the identify reply it is usable again and still
  // ticked, so saving stays blocked.
  app.context().link().TimerConnectTimer();
  EXPECT_FALSE(form.AutoCalibrDAD->isEnabled());
  EXPECT_TRUE(form.AutoCalibrDAD->isChecked());
  app.receiveFrame(LinkRig::identPayload());  // the controller answers the identify requests again
  EXPECT_TRUE(form.AutoCalibrDAD->isEnabled());
  EXPECT_TRUE(form.AutoCalibrDAD->isChecked());
  EXPECT_FALSE(form.SaveParams_B->isEnabled());
}

// Builds a record whose mapSensorVoltage is code × 0.0048828125, as a controller word would give.
TelemetryRecord recordOf(int workMode, int sensorCode) {
  TelemetryRecord r;
  r.modeByte = static_cast<std::uint8_t>(workMode);
  r.mapSensorVoltage = static_cast<float>(sensorCode * 0.0048828125);
  return r;
}

TEST_F(ParamsFormTest, AutoSetUpTakesStopIdleAndWorkVoltages) {
  app.connectAndIdentify();
  form.AutoCalibrDAD->click();
  form.autoCalibrHandover(recordOf(0, 922));
  // Mode 0 gives the DADNU value (922). From mode 2 records the lowest code, 280, becomes offset
  // 1, and from mode 3 records the highest, 870, becomes offset 16. The mode 1 record is ignored.
  for (int code : {300, 280, 290}) form.autoCalibrHandover(recordOf(2, code));
  form.autoCalibrHandover(recordOf(1, 50));
  for (int code : {800, 870, 850}) form.autoCalibrHandover(recordOf(3, code));
  EXPECT_EQ(field(ParamField::DADNU)->exactValue(), 922 * 0.0048828125);
  EXPECT_EQ(field(ParamField::DADOffset1)->exactValue(), 280 * 0.0048828125);
  EXPECT_EQ(field(ParamField::DADOffset16)->exactValue(), 870 * 0.0048828125);

  form.AutoCalibrDAD->click();
  // Once unticked, offsets pack as code minus the DADNU code in a 16-bit word: 280 − 922 = −642
  // into word 24 and 870 − 922 = −52 into word 22.
  form.PackEEPROM();
  EXPECT_EQ(word(image(), 20), 922);
  EXPECT_EQ(word(image(), 24), 0x10000 - 642);
  EXPECT_EQ(word(image(), 22), 0x10000 - 52);
}

TEST_F(ParamsFormTest, RecordsChangeNothingWhileTheAutoSetUpIsOff) {
  app.connectAndIdentify();
  // With the box not ticked, handed-over records leave the defaults 4.5, 1.5 and 4 in place.
  form.autoCalibrHandover(recordOf(2, 100));
  form.autoCalibrHandover(recordOf(0, 900));
  EXPECT_EQ(form.values().DADNU, 4.5);
  EXPECT_EQ(form.values().DADOffset1, 1.5);
  EXPECT_EQ(form.values().DADOffset16, 4);
}

TEST_F(ParamsFormTest, AnalyzerDisablesTheWholeWindow) {
  DisplayOptions options = app.context().options();
  // The oscill option disables the whole window; switching it off again restores each control's
  // own rule.
  options.oscill = true;
  app.context().setOptions(options);
  EXPECT_FALSE(form.isEnabled());
  options.oscill = false;
  app.context().setOptions(options);
  EXPECT_TRUE(form.isEnabled());
  EXPECT_FALSE(field(ParamField::MaxUOZHH)->isEnabled());  // its own rule still holds
}

TEST_F(ParamsFormTest, DebugValuesArePackedButNeverShown) {
  ASSERT_TRUE(showActive(form));
  EXPECT_FALSE(field(ParamField::Debug1)->isVisible());
  EXPECT_FALSE(field(ParamField::Debug2)->isVisible());
  // Although hidden, words 32 and 34 still go through unpack and pack unchanged.
  ParamImage in{};
  setWord(in, 32, 1000);
  setWord(in, 34, 17);
  image() = in;
  form.UnPackEEPROM();
  image() = ParamImage{};
  form.PackEEPROM();
  EXPECT_EQ(word(image(), 32), 1000);
  EXPECT_EQ(word(image(), 34), 17);
}

TEST_F(ParamsFormTest, ClosingClearsTheMainWindowsRecordAndPositionIsStored) {
  // Opening through the main window sets its tag 3 to 1, and closing the window resets it to 0.
  app.context().Main->ShowParams_A->trigger();
  EXPECT_EQ(app.context().Main->tag(3), 1);
  form.close();
  EXPECT_EQ(app.context().Main->tag(3), 0);
  EXPECT_FALSE(form.isVisible());

  form.move(123, 77);
  // saveState writes the current position under ParamsForm/Left and ParamsForm/Top.
  form.saveState();
  EXPECT_EQ(app.context().settings().value(QStringLiteral("ParamsForm/Left")).toInt(), form.x());
  EXPECT_EQ(app.context().settings().value(QStringLiteral("ParamsForm/Top")).toInt(), form.y());
}

TEST_F(ParamsFormTest, MoreButtonOpensTheExtraWindowWhoseClosingWritesTheImage) {
  bool ran = false;
  // This hook replaces running the extra window; closing it inside the hook stores the ManySpark
  // bit.
  form.runOptionsAdd = [&](TOptionsAdd& window) {
    ran = true;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Дополнительные параметры Zelt"));
    window.show();
    window.ManySpark->click();
    window.close();
  };
  form.ParamsDop_B->click();
  EXPECT_TRUE(ran);
  EXPECT_EQ(image()[9] & 1, 1);
}

TEST_F(ParamsFormTest, ScreenshotsAreWritten) {
  QTemporaryDir dir;
  form.saveScreenshots(dir.path());
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("TParamsForm.png"))));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("TOptionsAdd.png"))));
  // Byte 36 keeps its startup 2, because taking the extra window's picture does not store the way
  // a user close does.
  EXPECT_EQ(image()[36], 2);  // taking the picture of the extra window stores nothing
}

}  // namespace
}  // namespace zelt::test

namespace zelt::test {
namespace {

// A parameter edit is an unkept change: marked in the map window, covered by the quit question,
// and kept once the controller acknowledged its write.
TEST_F(ParamsFormTest, AParameterEditIsAnUnkeptChangeUntilTheControllerAcknowledgesIt) {
  ASSERT_TRUE(showActive(form));
  app.connectAndIdentify();
  TUOZForm& map = *app.context().UOZForm;
  EXPECT_FALSE(app.context().sync().paramsUnsaved());
  // A typed value marks the parameters as unsaved, and the map window's label says so.
  typeInto(field(ParamField::Oktan), QStringLiteral("5"));
  EXPECT_TRUE(app.context().sync().paramsUnsaved());
  EXPECT_EQ(map.MapStateLabel->text(), QStringLiteral("Есть несохраненные изменения"));
  int asked = 0;
  map.quitQuestion = [&](QWidget*, bool) {
    ++asked;
    return TUOZForm::QuitChoice::Cancel;
  };
  // With unsaved parameters the quit question is asked once, and Cancel stops the quit.
  EXPECT_FALSE(map.confirmQuit());
  EXPECT_EQ(asked, 1);

  form.SaveParams_B->click();
  // The backup read is answered with a zero image; the write then goes out, but the change stays
  // unsaved until the acknowledge frame 33 arrives.
  app.receiveFrame(paramsReplyPayload(ParamImage{}));  // the backup read, then the write
  EXPECT_TRUE(app.context().sync().paramsUnsaved());    // not acknowledged yet
  // While the write is pending, load and save are not both enabled.
  EXPECT_FALSE(form.LoadParams_B->isEnabled() && form.SaveParams_B->isEnabled());
  app.receiveFrame({33});
  EXPECT_FALSE(app.context().sync().paramsUnsaved());
  // Once the write is acknowledged, quitting asks nothing, so the count stays at 1.
  EXPECT_TRUE(map.confirmQuit());
  EXPECT_EQ(asked, 1);
}

// On a fresh connection the window's defaults are no image anybody filled.
TEST_F(ParamsFormTest, TheWindowsUntouchedDefaultsAreNotWritten) {
  app.connectAndIdentify();
  form.SaveParams_B->click();
  // Nothing was read from the controller or typed in, so save writes nothing and the map window
  // gets one message instead.
  EXPECT_TRUE(app.port->writtenData().empty());
  EXPECT_EQ(app.mapMessages.size(), 1);
}

}  // namespace
}  // namespace zelt::test

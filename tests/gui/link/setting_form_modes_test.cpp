/*
 * Checks the mode check boxes on the settings window: the payload each box sends when set and when
 * cleared, the locking of the angle and cylinder fields while their mode runs, and boxes staying
 * independent. It also covers the analyzer switch with its effect on the options and the link, and
 * the debug page that sends typed hex. The case table holds pointers to TSettingForm members, so
 * one loop can click every box.
 */
#include <QSignalSpy>

#include "setting_form_fixture.h"

namespace zelt::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each box is clicked on, then off; the third byte of the on payload is 25 for the angle 12.5, 4
// for the cylinder at index 3 and 0 elsewhere, and clearing sends mode 0 in each case.
TEST_F(SettingFormTest, EachModeBoxSendsItsModeAndClearingSendsModeZero) {
  struct Case {
    const char* name;
    QCheckBox* TSettingForm::*box;
    Bytes on;
  };
  const Case cases[] = {
      {"HandAngle", &TSettingForm::HandAngle, {160, 2, 25}},
      {"TestCyl", &TSettingForm::TestCyl, {160, 3, 4}},
      {"PuskAngle", &TSettingForm::PuskAngle, {160, 1, 0}},
      {"AutoWave", &TSettingForm::AutoWave, {160, 4, 0}},
      {"HotSpark", &TSettingForm::HotSpark, {160, 5, 0}},
  };
  app->connectAndIdentify();
  form->setActivePage(QStringLiteral("BeginSetting"));
  form->HandAngleValue->setValue(12.5);
  form->TestCylNum->setCurrentIndex(3);  // cylinder "4"
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QCheckBox* box = form->*c.box;
    // Clearing the written bytes before each case leaves only this box's on and off payloads.
    app->port->clearWritten();
    box->click();
    EXPECT_TRUE(box->isChecked());
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(sentPayloads(), (std::vector<Bytes>{c.on, {160, 0, 0}}));
  }
}

TEST_F(SettingFormTest, ForcedAngleAndCylinderAreFrozenWhileTheirModeRuns) {
  app->connectAndIdentify();
  form->HandAngle->click();
  EXPECT_FALSE(form->HandAngleValue->isEnabled());
  form->HandAngle->click();
  EXPECT_TRUE(form->HandAngleValue->isEnabled());

  form->TestCyl->click();
  EXPECT_FALSE(form->TestCylNum->isEnabled());
  form->TestCyl->click();
  EXPECT_TRUE(form->TestCylNum->isEnabled());
}

TEST_F(SettingFormTest, ModeBoxesDoNotClearOneAnother) {
  app->connectAndIdentify();
  form->PuskAngle->click();
  form->TestCyl->click();
  EXPECT_TRUE(form->PuskAngle->isChecked());
  EXPECT_TRUE(form->TestCyl->isChecked());
  // The cylinder list is still at index 0, which goes out as 1.
  EXPECT_EQ(sentPayloads(), (std::vector<Bytes>{{160, 1, 0}, {160, 3, 1}}));
}

TEST_F(SettingFormTest, AnalyzerSwitchIsPublishedAndClearingItDisconnects) {
  app->connectAndIdentify();
  QSignalSpy published(&context(), &AppContext::optionsChanged);
  form->Oscill->click();
  // Setting the analyzer sends mode 6, sets the oscill option, puts the link in stream mode and
  // publishes optionsChanged at least once.
  EXPECT_EQ(sentPayloads(), (std::vector<Bytes>{{160, 6, 1}}));
  EXPECT_TRUE(context().options().oscill);
  EXPECT_TRUE(link().analyzerStreamMode());
  EXPECT_GE(published.count(), 1);

  app->port->clearWritten();
  form->Oscill->click();
  EXPECT_FALSE(context().options().oscill);
  EXPECT_EQ(sentPayloads().front(), (Bytes{160, 0, 0}));
  // Clearing it sends mode 0 first; then the port is closed and PortON is enabled again.
  EXPECT_FALSE(app->port->isOpen());
  EXPECT_TRUE(form->PortON->isEnabled());
}

TEST_F(SettingFormTest, ModeBoxOnAClosedPortSendsNothing) {
  // The analyzer box is the one mode box enabled while disconnected.
  form->Oscill->click();
  EXPECT_TRUE(form->Oscill->isChecked());
  EXPECT_TRUE(app->port->writtenData().empty());
  EXPECT_TRUE(context().options().oscill);
  // Connecting switches the analyzer off first.
  form->PortON->click();
  EXPECT_FALSE(form->Oscill->isChecked());
  EXPECT_FALSE(context().options().oscill);
}

TEST_F(SettingFormTest, DebugPageSendsTypedHexAndLogsTheFrame) {
  // Button3 starts disabled and is enabled by editing Edit1.
  EXPECT_FALSE(form->Button3->isEnabled());  // until the text is edited
  EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("Memo1"));
  form->setActivePage(QStringLiteral("DebugSetting"));
  EXPECT_EQ(form->activePage(), QStringLiteral("DebugSetting"));
  form->PortON->click();
  app->port->clearWritten();

  form->Edit1->clear();
  EXPECT_FALSE(form->Button3->isEnabled());
  QTest::keyClicks(form->Edit1, QStringLiteral("F0"));
  EXPECT_TRUE(form->Button3->isEnabled());
  form->Button3->click();
  // Typing F0 writes one frame: the four header bytes, 03, the byte F0, then F3 and 00, so
  // sentPayloads would return F0 alone.
  EXPECT_EQ(app->port->writtenData(), (Bytes{0x55, 0x00, 0xAA, 0x00, 0x03, 0xF0, 0xF3, 0x00}));
  EXPECT_TRUE(form->Memo1->toPlainText().endsWith(u8(texts::kSendLogPrefix) +
                                                  QStringLiteral("55,00,AA,00,03,F0,F3,00,")));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SettingFormTest, DebugPageShowsTheConversionErrorAndSendsNothing) {
  form->PortON->click();
  app->port->clearWritten();
  form->Edit1->setText(QStringLiteral("A0ZZ"));
  form->Button3->click();
  // ZZ is not hex: the message names the failed piece as 0xZZ, and nothing is written.
  EXPECT_EQ(messages, QStringList{u8(texts::kNotAnIntegerPrefix) + QStringLiteral("0xZZ") +
                                  u8(texts::kNotAnIntegerSuffix)});
  EXPECT_TRUE(app->port->writtenData().empty());

  messages.clear();
  form->Button1->click();
  // Button1 reports 64 through the message hook.
  EXPECT_EQ(messages, QStringList{QStringLiteral("64")});
}

TEST_F(SettingFormTest, DebugEditTakesAtMost128Characters) {
  form->Edit1->clear();
  // Two characters past the limit are typed, and the edit drops them.
  QTest::keyClicks(form->Edit1, QString(130, QLatin1Char('0')));
  EXPECT_EQ(form->Edit1->text().size(), 128);
}

}  // namespace
}  // namespace zelt::test

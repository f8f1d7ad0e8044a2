/*
 * Checks the GPS controls on the settings window: the port label and the state text as the GPS
 * switch and the controller connection change, and the GPS port setup dialog. receiveGps puts NMEA
 * text into the fake GPS port and then calls the link's GPS read slot, so one call delivers a
 * whole sentence as if its bytes had just arrived.
 */
#include <string>

#include "setting_form_fixture.h"
#include "text/gps_texts.h"

namespace zelt::test {
namespace {

void receiveGps(TestApp& app, const std::string& text) {
  app.gps->feedReceived(std::vector<std::uint8_t>(text.begin(), text.end()));
  app.context().link().gpsBytesReceived();
}

TEST_F(SettingFormTest, TheGpsControlsAreOfferedWithThePortAndItsState) {
  for (QWidget* w : {static_cast<QWidget*>(form->SpeedHeading), static_cast<QWidget*>(form->GPSOn),
                     static_cast<QWidget*>(form->BKSpeedOn), static_cast<QWidget*>(form->GpsPortSetting),
                     static_cast<QWidget*>(form->GpsStateText)}) {
    // These controls are visible from the start, before any connection.
    EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
  }
  EXPECT_EQ(form->GpsPortName->text(), QStringLiteral("COM1") + u8(texts::kPortMissing));
  EXPECT_EQ(form->GpsStateText->text(), u8(texts::kGpsStateOff));

  form->GPSOn->click();
  // Switching GPS on before connecting gives the closed-port state.
  EXPECT_EQ(form->GpsStateText->text(), u8(texts::kGpsStatePortClosed));

  app->connectAndIdentify();
  ASSERT_TRUE(app->gps->isOpen());
  // showGpsState is called directly so the text is refreshed at once.
  form->showGpsState();
  EXPECT_EQ(form->GpsStateText->text(), u8(texts::kGpsStateNoFix));

  // Status A in an RMC sentence marks a valid fix, so the text starts with the fix wording.
  receiveGps(*app, "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
  form->showGpsState();
  const QString fix = form->GpsStateText->text();
  EXPECT_TRUE(fix.startsWith(u8(texts::kGpsStateFix))) << fix.toStdString();
  EXPECT_TRUE(fix.contains(QStringLiteral("41"))) << fix.toStdString();

  // Status V with empty fields is no fix, and the text falls back to it.
  receiveGps(*app, "$GPRMC,123520,V,,,,,,,230394,,*6A\r\n");
  form->showGpsState();
  EXPECT_EQ(form->GpsStateText->text(), u8(texts::kGpsStateNoFix));
}

TEST_F(SettingFormTest, TheGpsPortSetupStoresThePortAndReopensAnOpenPort) {
  form->GPSOn->click();
  app->connectAndIdentify();
  ASSERT_TRUE(app->gps->isOpen());
  portSetupAnswer = QStringLiteral("/dev/ttyUSB7");
  form->GpsPortSetting->click();
  EXPECT_EQ(portSetupShown, 1);
  EXPECT_EQ(context().gpsSettings().portName, QStringLiteral("/dev/ttyUSB7"));
  EXPECT_EQ(form->GpsPortName->text(), QStringLiteral("/dev/ttyUSB7"));
  // DSCOM on the other page shows the same GPS port name.
  EXPECT_EQ(form->DSCOM->text(), QStringLiteral("/dev/ttyUSB7"));
  // Closed and opened again by the link, on the new settings.
  EXPECT_TRUE(app->gps->isOpen());
  // The controller's port is not touched.
  EXPECT_EQ(context().portSettings().portName, QStringLiteral("COM3"));

  portSetupAnswer.clear();  // cancelled: nothing changes
  form->GpsPortSetting->click();
  EXPECT_EQ(context().gpsSettings().portName, QStringLiteral("/dev/ttyUSB7"));
}

}  // namespace
}  // namespace zelt::test

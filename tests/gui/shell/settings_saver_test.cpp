#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "monitor/OnlineForm_f.h"
#include "shell/MainForm_f.h"
#include "shell/app_context.h"
#include "shell/settings_saver.h"
#include "support/test_app.h"

namespace zelt::test {
namespace {

QString storedPort(const QString& folder, const char* key) {
  QSettings s(QDir(folder).filePath(QStringLiteral("Settings_tirel.ini")), QSettings::IniFormat);
  return s.value(QString::fromLatin1(key)).toString();
}

TEST(SettingsSaver, AChangedSettingIsInTheFileWithoutACleanExit) {
  QTemporaryDir dir;
  auto app = std::make_unique<TestApp>(dir.path());
  TMain& main = *app->context().Main;
  SerialSettings port = app->context().portSettings();
  port.portName = QStringLiteral("/dev/ttyUSB0");
  app->context().setPortSettings(port);
  EXPECT_TRUE(main.settingsSaver().pending());
  // The save comes by itself a moment later.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !main.settingsSaver().pending(); }, 5000));
  EXPECT_EQ(storedPort(dir.path(), "SettingForm/ComPort/Port"), QStringLiteral("/dev/ttyUSB0"));

  // A program that ends without its exit (killed) leaves the file as the last save made it.
  app.reset();
  TestApp again(dir.path());
  EXPECT_EQ(again.context().portSettings().portName, QStringLiteral("/dev/ttyUSB0"));
}

TEST(SettingsSaver, AFileThatCannotBeWrittenIsReportedOnce) {
  QTemporaryDir dir;
  TestApp app(dir.path());
  TMain& main = *app.context().Main;
  QStringList messages;
  main.showMessage = [&](const QString& text) { messages << text; };
  // A folder where the file should be: no write can replace it, not even as root.
  const QString file = QDir(dir.path()).filePath(QStringLiteral("Settings_tirel.ini"));
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir().mkdir(file));
  for (int i = 0; i < 3; ++i) {
    SerialSettings gps = app.context().gpsSettings();
    gps.portName = QStringLiteral("/dev/ttyACM%1").arg(i);
    app.context().setGpsSettings(gps);
    main.settingsSaver().saveNow();
  }
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages.front().contains(file)) << messages.front().toStdString();
}

}  // namespace
}  // namespace zelt::test

namespace zelt::test {
namespace {

TEST(WindowKeeper, AWindowShownWithItsTitleBarAboveTheScreenIsMovedOntoIt) {
  TestApp app;
  QWidget& window = *app.context().OnlineForm;
  window.move(100, -60);
  window.show();
  QTest::qWait(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry().top() >= 0; }, 2000));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_GE(window.frameGeometry().top(), area.top());
  EXPECT_EQ(window.frameGeometry().left(), 100) << "only as far as needed";

  // A window moved there later comes back as well.
  window.move(100, -200);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry().top() >= 0; }, 2000));
}

}  // namespace
}  // namespace zelt::test

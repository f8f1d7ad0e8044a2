#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "link/SettingForm_f.h"
#include "maps/UOZForm_f.h"
#include "monitor/OnlineForm_f.h"
#include "shell/MainForm_f.h"
#include "support/test_app.h"

namespace zelt::test {
namespace {

QString readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(Startup, FirstStartCreatesTheSettingsFileWithOnlyTheVersion) {
  QTemporaryDir dir;
  TestApp app(dir.path());
  EXPECT_FALSE(app.context().UOZForm->isVisible());
  EXPECT_FALSE(app.context().OnlineForm->isVisible());
  const QString text = readAll(dir.filePath("Settings_tirel.ini"));
  EXPECT_EQ(text.trimmed(), QStringLiteral("[Main]\nVersion=ZTFS00F"));
}

TEST(Startup, SettingsOfAnotherVersionAreReplaced) {
  for (const QString& old : {QStringLiteral("[Main]\nVersion=0\nLeft=77\n"), QStringLiteral("[Other]\nX=1\n")}) {
    QTemporaryDir dir;
    {
      QFile f(dir.filePath("Settings_tirel.ini"));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(old.toUtf8());
    }
    TestApp app(dir.path());
    EXPECT_EQ(readAll(dir.filePath("Settings_tirel.ini")).trimmed(), QStringLiteral("[Main]\nVersion=ZTFS00F"));
  }
}

TEST(Startup, MainWindowCaptionCarriesTheVersion) {
  TestApp app;
  EXPECT_EQ(app.context().Main->windowTitle(),
            QStringLiteral("Менеджер  Zelt     Версия:") + QStringLiteral(ZELT_VERSION));
  EXPECT_EQ(app.context().Main->height(), 64);
}

TEST(Startup, WindowsOpenAtExitReopenInOrder) {
  QTemporaryDir dir;
  {
    TestApp app(dir.path());
    AppContext& c = app.context();
    c.Main->show();
    c.Main->ShowSetting_a->trigger();
    c.Main->ShowSystem_A->trigger();
    c.Main->ShowUOZ_A->trigger();
    c.UOZForm->close();  // closed before quitting: stays closed
    EXPECT_EQ(c.Main->tag(2), 0);
    c.Main->close();
  }
  TestApp again(dir.path());
  AppContext& c = again.context();
  EXPECT_EQ(c.Main->tag(1), 1);
  EXPECT_EQ(c.Main->tag(4), 1);
  EXPECT_EQ(c.Main->tag(2), 0);
  std::vector<QWidget*> shown;
  c.Main->reopenWindows();
  EXPECT_TRUE(c.OnlineForm->isVisible());
  EXPECT_TRUE(c.SettingForm->isVisible());
  EXPECT_FALSE(c.UOZForm->isVisible());
}

TEST(Startup, HelpOpensTheDocumentationPage) {
  TestApp app;
  QString opened;
  app.context().Main->openUrl = [&](const QString& url) { opened = url; };
  app.context().Main->ShowHelp_A->trigger();
  EXPECT_TRUE(opened.endsWith(QStringLiteral("/dokumentaciya/")));
}

TEST(Startup, QuittingWhileConnectedClosesThePort) {
  TestApp app;
  app.connectAndIdentify();
  ASSERT_TRUE(app.port->isOpen());
  app.context().Main->close();
  EXPECT_FALSE(app.port->isOpen());
}

TEST(CommandLine, OptionsAreRead) {
  StartOptions options;
  int code = -1;
  ASSERT_TRUE(parseCommandLine({"zelt-manager", "--data-dir", "/tmp/x", "--demo", "--no-splash"}, options, code));
  EXPECT_EQ(options.dataDir, QStringLiteral("/tmp/x"));
  EXPECT_TRUE(options.demo);
  EXPECT_FALSE(options.splash);
  EXPECT_FALSE(parseCommandLine({"zelt-manager", "--bogus"}, options, code));
  EXPECT_EQ(code, 2);
}

}  // namespace
}  // namespace zelt::test

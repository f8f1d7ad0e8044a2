/*
 * Each test builds the whole program on fakes through TestApp, most of them over a fresh temporary
 * data folder, and checks what start-up and quitting leave behind. The settings file is the shared
 * state: one TestApp writes it when its main window closes, and a second TestApp on the same
 * folder reads it back, so the order create, act, close, recreate matters. Window placement is
 * checked both end to end and through the plain functions keepOnScreens and firstPlace with fixed
 * screen rectangles. The last tests cover the error wrapper around start-up, the help action and
 * command-line parsing, using injected callbacks instead of dialogs.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "link/SettingForm_f.h"
#include "maps/UOZForm_f.h"
#include "monitor/OnlineFormAdd_f.h"
#include "monitor/OnlineForm_f.h"
#include "params/ParamsForm_f.h"
#include "shell/MainForm_f.h"
#include "shell/settings_file.h"
#include "support/test_app.h"

namespace zelt::test {
namespace {

// An unreadable or missing file yields an empty string, so a test comparing its text fails on the
// comparison instead of stopping on an open error.
QString readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A brand-new folder has no settings file; constructing the program must write one holding only
// the version entry, and must not show any window by itself.
TEST(Startup, FirstStartCreatesTheSettingsFileWithOnlyTheVersion) {
  QTemporaryDir dir;
  TestApp app(dir.path());
  EXPECT_FALSE(app.context().UOZForm->isVisible());
  EXPECT_FALSE(app.context().OnlineForm->isVisible());
  const QString text = readAll(dir.filePath("Settings_tirel.ini"));
  EXPECT_EQ(text.trimmed(), QStringLiteral("[Main]\nVersion=ZTFS00F"));
}

TEST(Startup, SettingsOfAnotherVersionAreReplaced) {
  // Two stale files: one with the right section but another version and an extra key, and one with
  // no Main section at all; both must end up as the bare version file, so Left=77 does not
  // survive.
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
    // tag(2) follows the map window: closing UOZForm before the main window clears it, so it is
    // not reopened next time.
    EXPECT_EQ(c.Main->tag(2), 0);
    // Closing the main window is the clean exit that stores which windows were open; leaving the
    // scope then destroys this instance before the next one reads the file.
    c.Main->close();
  }
  TestApp again(dir.path());
  AppContext& c = again.context();
  EXPECT_EQ(c.Main->tag(1), 1);
  EXPECT_EQ(c.Main->tag(4), 1);
  EXPECT_EQ(c.Main->tag(2), 0);
  std::vector<QWidget*> shown;
  // Constructing the program leaves every window hidden; only this call shows the windows whose
  // flags were stored as open.
  c.Main->reopenWindows();
  EXPECT_TRUE(c.OnlineForm->isVisible());
  EXPECT_TRUE(c.SettingForm->isVisible());
  EXPECT_FALSE(c.UOZForm->isVisible());
}

// Every window is put where the user left it, start after start: nothing creeps.
TEST(Startup, EveryWindowComesBackWhereItWasLeftAfterTwoRestarts) {
  QTemporaryDir dir;
  const std::vector<std::pair<const char*, QPoint>> places = {
      {"Main", {40, 8}},        {"UOZForm", {30, 120}},     {"OnlineForm", {90, 150}},
      {"ParamsForm", {15, 60}}, {"SettingForm", {110, 90}}, {"OnlineFormAdd", {300, 240}}};
  auto windowsOf = [](AppContext& c) {
    return std::map<std::string, QWidget*>{{"Main", c.Main},
                                           {"UOZForm", c.UOZForm},
                                           {"OnlineForm", c.OnlineForm},
                                           {"ParamsForm", c.ParamsForm},
                                           {"SettingForm", c.SettingForm},
                                           {"OnlineFormAdd", c.OnlineFormAdd}};
  };
  // Start 0 opens the windows and moves them; starts 1 and 2 only reopen them, so equal positions
  // there show that saving and restoring add no frame offset that would creep with each restart.
  for (int start = 0; start < 3; ++start) {
    TestApp app(dir.path());
    AppContext& c = app.context();
    auto windows = windowsOf(c);
    c.Main->show();
    if (start == 0) {
      c.Main->ShowUOZ_A->trigger();
      c.Main->ShowSystem_A->trigger();
      c.Main->ShowParams_A->trigger();
      c.Main->ShowSetting_a->trigger();
    } else {
      c.Main->reopenWindows();
    }
    c.OnlineFormAdd->show();
    // The frame geometry is only final once the window system has exposed the window, so positions
    // are compared after this.
    for (const auto& [name, window] : windows) ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << name;
    if (start == 0) {
      for (const auto& [name, place] : places) windows[name]->move(place);
      // Lets the move events be handled before the positions are compared and the close stores
      // them.
      QCoreApplication::processEvents();
    }
    for (const auto& [name, place] : places) {
      EXPECT_EQ(windows[name]->frameGeometry().topLeft(), place) << name << " at start " << start;
    }
    c.Main->close();
  }
}

// The stored Left/Top is the outer frame and ClientLeft/ClientTop the area inside it; with both
// present, the inner area wins: the widget lands at (101,70), not (100,50).
TEST(Startup, AStoredPlaceIsTakenByTheAreaInsideTheFrame) {
  QTemporaryDir dir;
  {
    QSettings s(dir.filePath("Settings_tirel.ini"), QSettings::IniFormat);
    s.setValue("Main/Version", "ZTFS00F");
    s.setValue("ParamsForm/Left", 100);
    s.setValue("ParamsForm/Top", 50);
    s.setValue("ParamsForm/ClientLeft", 101);
    s.setValue("ParamsForm/ClientTop", 70);
  }
  TestApp app(dir.path());
  EXPECT_EQ(app.context().ParamsForm->geometry().topLeft(), QPoint(101, 70));
}

// Two screens side by side: 1920x1080 at the origin and 1280x1024 starting at x 1920. Traces: a
// frame at x 5000 is pulled back until its right edge meets 3200, 3200-800 = 2400; at y 3000 it
// rises until its bottom meets 1024, 1024-600 = 424; x -790 goes to 0; y -20 goes to 0. A frame
// whose title bar is already visible stays where it is.
TEST(Startup, AWindowOffEveryScreenComesBackOnTheNearest) {
  const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  struct Case {
    QRect frame;
    QPoint expected;
  };
  const Case cases[] = {
      {{100, 100, 800, 600}, {100, 100}},     // on the first screen
      {{2000, 300, 800, 600}, {2000, 300}},   // on the second
      {{1880, 300, 800, 600}, {1880, 300}},   // across both, title bar on screen
      {{100, -20, 800, 600}, {100, 0}},       // title bar above the top
      {{-790, 200, 800, 600}, {0, 200}},      // all but a sliver left of the first
      {{5000, 400, 800, 600}, {2400, 400}},   // right of the second
      {{2500, 3000, 800, 600}, {2400, 424}},  // far below the second
      {{100, 900, 800, 600}, {100, 900}},     // title bar on screen, the rest below: kept
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keepOnScreens(c.frame, screens).topLeft(), c.expected) << c.frame.x() << "," << c.frame.y();
  }
  // With no screens at all, the frame comes back unchanged.
  EXPECT_EQ(keepOnScreens(QRect(-5000, -5000, 100, 100), {}), QRect(-5000, -5000, 100, 100));
}

// Traces with a 90-pixel-high main window: below means y = 90+4 = 94; main at x 1280 plus width
// 800 passes 1920, so x becomes 1920-800 = 1120. A 1000-high frame cannot fit below, since 94+1000
// > 1040, so it goes right at 640+4 = 644, or left at 1280-4-600 = 676. For 800x1000 beside a main
// at x 640, right needs 1284+800 > 1920 and left gives 640-4-800 < 0, so it falls back to below.
TEST(Startup, AWindowWithoutAStoredPlaceGoesBelowOrBesideTheMainWindow) {
  const QRect area(0, 0, 1920, 1040);
  struct Case {
    QRect main;
    QSize frame;
    QPoint expected;
  };
  const Case cases[] = {
      {{640, 0, 640, 90}, {800, 600}, {640, 94}},    // below, at the main window's left edge
      {{1280, 0, 640, 90}, {800, 600}, {1120, 94}},  // below, kept inside the screen across
      {{0, 0, 640, 90}, {600, 1000}, {644, 0}},      // too tall for below: on the right
      {{1280, 0, 640, 90}, {600, 1000}, {676, 0}},   // no room on the right: on the left
      {{640, 0, 640, 90}, {800, 1000}, {640, 94}},   // fits nowhere: below all the same
  };
  for (const Case& c : cases) {
    EXPECT_EQ(firstPlace(c.main, c.frame, area), c.expected) << c.main.x() << " " << c.frame.height();
  }
}

// Every window opened for the first time must not overlap the main window's frame at all, keeping
// its buttons reachable.
TEST(Startup, WindowsOpenedForTheFirstTimeLeaveTheMainWindowsButtonsFree) {
  QTemporaryDir dir;
  TestApp app(dir.path());
  AppContext& c = app.context();
  c.Main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(c.Main));
  const std::vector<std::pair<QAction*, QWidget*>> windows = {
      {c.Main->ShowUOZ_A, c.UOZForm},
      {c.Main->ShowSystem_A, static_cast<QWidget*>(c.OnlineForm)},
      {c.Main->ShowParams_A, static_cast<QWidget*>(c.ParamsForm)},
      {c.Main->ShowSetting_a, static_cast<QWidget*>(c.SettingForm)}};
  for (const auto& [action, window] : windows) {
    action->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << window->objectName().toStdString();
    EXPECT_FALSE(window->frameGeometry().intersects(c.Main->frameGeometry()))
        << window->objectName().toStdString();
  }
}

TEST(Startup, CaptionsAreTheWindowsOwnWithoutTheProgramsName) {
  TestApp app;
  AppContext& c = app.context();
  EXPECT_EQ(c.UOZForm->windowTitle(), QStringLiteral("Карты калибровок микропроцессорной системы Zelt"));
  EXPECT_EQ(c.OnlineForm->windowTitle(),
            QStringLiteral("Показания микропроцессорной системы зажигания Zelt"));
  EXPECT_EQ(c.OnlineFormAdd->windowTitle(), QStringLiteral("Дополнительные данные Zelt"));
  EXPECT_EQ(c.ParamsForm->windowTitle(),
            QStringLiteral("Параметры микропроцессорной системы зажигания Zelt"));
  EXPECT_EQ(c.SettingForm->windowTitle(), QStringLiteral(" Настройки Zelt "));
  EXPECT_TRUE(c.Main->windowTitle().startsWith(QStringLiteral("Менеджер  Zelt     Версия:")));
  // No display name is fixed: the window system has nothing to append to a caption (the
  // display name follows the application's name only while none is set).
  const QString name = QCoreApplication::applicationName();
  // Setting an application name and seeing the display name follow it proves that no display name
  // was fixed; the old name is restored so later tests see it unchanged.
  QCoreApplication::setApplicationName(QStringLiteral("probe"));
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
  QCoreApplication::setApplicationName(name);
}

// Relies on the translations that the test main's start-up call installs; the '&' mnemonic markers
// are stripped before comparing.
TEST(Startup, QtsOwnTextsAreRussian) {
  // The standard buttons and the file dialog, as Qt itself names them.
  QMessageBox box(QMessageBox::Question, QString(), QString(),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
  EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
  QFileDialog dialog;
  // Only the non-native dialog builds Qt's own widgets, so lookInLabel can be found only with this
  // option.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
  ASSERT_NE(lookIn, nullptr);
  EXPECT_EQ(lookIn->text().remove(QLatin1Char('&')), QStringLiteral("Перейти к:"));
}

// runReportingErrors runs the body; on an escaping exception it returns 1, passes the message to
// the callback and writes it, prefixed with the program name, as one line to the given stream. A
// std::exception contributes its what() text; any other thrown value gets the generic wording. A
// body that returns normally has its result passed through, here 7, even with a null stream, and
// nothing is shown.
TEST(Startup, AnErrorThatEscapesTheStartIsShownAndWritten) {
  struct Case {
    std::function<int()> body;
    QString shown;
  };
  const Case cases[] = {
      {[]() -> int { throw std::runtime_error("settings folder is read-only"); },
       QStringLiteral("Программа не может запуститься: settings folder is read-only")},
      {[]() -> int { throw 42; }, QStringLiteral("Программа не может запуститься: неизвестная ошибка.")},
  };
  for (const Case& c : cases) {
    // A temporary file stands in for the error stream; it is rewound before the written line is
    // read back.
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    QStringList shown;
    EXPECT_EQ(runReportingErrors(c.body, err, [&](const QString& text) { shown << text; }), 1);
    EXPECT_EQ(shown, QStringList{c.shown});
    std::rewind(err);
    char line[512] = {};
    // fgets keeps the newline, hence the expected "\n" at the end.
    ASSERT_NE(std::fgets(line, sizeof line, err), nullptr);
    EXPECT_EQ(QString::fromLocal8Bit(line),
              QStringLiteral("zelt-manager: ") + c.shown + QStringLiteral("\n"));
    std::fclose(err);
  }
  QStringList shown;
  EXPECT_EQ(runReportingErrors([] { return 7; }, nullptr, [&](const QString& text) { shown << text; }), 7);
  EXPECT_TRUE(shown.isEmpty());
}

// Both the browser call and the message box are replaced by recorders: a successful open shows no
// message, a failed one shows exactly one message carrying the full address.
TEST(Startup, HelpOpensTheDocumentationPage) {
  TestApp app;
  QString opened;
  QStringList messages;
  app.context().Main->showMessage = [&](const QString& text) { messages << text; };
  app.context().Main->openUrl = [&](const QString& url) {
    opened = url;
    return true;
  };
  app.context().Main->ShowHelp_A->trigger();
  EXPECT_TRUE(opened.endsWith(QStringLiteral("/dokumentaciya/")));
  EXPECT_TRUE(messages.isEmpty());

  // No browser to open it: the user is told where the help is.
  app.context().Main->openUrl = [](const QString&) { return false; };
  app.context().Main->ShowHelp_A->trigger();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages.front().contains(QStringLiteral("https://www.zelt.ru/dokumentaciya/")))
      << messages.front().toStdString();
}

// connectAndIdentify opens the fake controller port; closing the main window must close it.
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
  // An unknown option makes parsing fail and sets the exit code to 2; options already read are
  // left to the caller.
  EXPECT_FALSE(parseCommandLine({"zelt-manager", "--bogus"}, options, code));
  EXPECT_EQ(code, 2);
}

}  // namespace
}  // namespace zelt::test

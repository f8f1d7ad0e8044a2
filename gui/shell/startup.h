#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>

#include "app_context.h"
#include "demo_simulator.h"

namespace zelt {

struct StartOptions {
  QString dataDir;
  bool demo = false;
  bool splash = true;
  QStringList simulatorArguments;
  QString screenshotsDir;  // when set: picture every window after a few seconds, then quit
  int screenshotDelayMs = 4000;
  QStringList analyzeLogs;        // logs to open in the log analysis window at start
  QStringList analyzeBeforeLogs;  // and those of before a change of the map
  QStringList viewLogs;           // logs to open in the log viewer at start
};

// Reads the command line: --data-dir DIR, --demo, --no-splash, --sim-arg ARG; --help and
// --version print and end the program (false with `exitCode` set).
bool parseCommandLine(const QStringList& arguments, StartOptions& options, int& exitCode);

// The running program: the context, then the seven long-lived windows in their order.
class Application {
 public:
  explicit Application(const StartOptions& options, LinkParts parts = {});
  ~Application();

  [[nodiscard]] AppContext& context() { return *m_context; }
  // Shows the main window, the splash, then reopens the windows of the last run; the demo
  // connects to its simulator.
  void start();
  // The error of starting the demo's simulator, if any.
  [[nodiscard]] const QString& demoError() const { return m_demoError; }
  // The demo's simulator (null without the demo), for measuring tools.
  [[nodiscard]] DemoSimulator* demoSimulator() { return m_simulator.get(); }

 private:
  StartOptions m_options;
  std::unique_ptr<DemoSimulator> m_simulator;
  std::unique_ptr<AppContext> m_context;
  QString m_demoError;
};

// Writes a PNG of every long-lived window (one per page where a window has pages).
void saveAllScreenshots(AppContext& app, const QString& folder);

// Sets the application's name and version before any window exists, and loads Qt's own
// Russian texts (standard dialogs and buttons). No display name is set: the window system
// would append it to every caption.
void initialiseApplication(QApplication& app);

// Runs `body`; an exception that escapes it is written to `err` as one line and handed to
// `show`, and the result is 1. Otherwise the result is the body's.
int runReportingErrors(const std::function<int()>& body, std::FILE* err,
                       const std::function<void(const QString&)>& show);
// The message box of such an error.
void showStartupError(const QString& text);

}  // namespace zelt

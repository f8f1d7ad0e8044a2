// zelt-manager: the desktop manager of the Zelt Tirel ignition controller.
#include <QApplication>
#include <cstdio>

#include "shell/startup.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  zelt::initialiseApplication(application);
  zelt::StartOptions options;
  int exitCode = 0;
  if (!zelt::parseCommandLine(QApplication::arguments(), options, exitCode)) {
    return exitCode;
  }
  // An error that escapes the start is told in a message box and on standard error.
  return zelt::runReportingErrors(
      [&options] {
        zelt::Application app(options);
        app.start();
        return QApplication::exec();
      },
      stderr, zelt::showStartupError);
}

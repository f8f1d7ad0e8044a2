// zelt-cli: the headless side of the manager. Talks to a controller over the same link and
// port code as the windows, and shows and converts map and log files.
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

#include "commands.h"
#include "usage.h"

namespace zelt::cli {

int fail(const std::string& message) {
  std::fprintf(stderr, "zelt-cli: %s\n", message.c_str());
  return 1;
}

}  // namespace zelt::cli

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("zelt-cli");
  QCoreApplication::setApplicationVersion(ZELT_VERSION);
  // Qt's own messages (the option parser's) in Russian, as the rest of the program's output.
  QTranslator qtTexts;
  if (qtTexts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&qtTexts);
  }
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.isEmpty()) {
    std::fputs(zelt::cli::usageFor(args).c_str(), stderr);
    return 2;
  }
  if (zelt::cli::helpAsked(args)) {
    std::fputs(zelt::cli::usageFor(args).c_str(), stdout);
    return 0;
  }
  if (args[0] == "--version") {
    std::printf("zelt-cli %s\n", ZELT_VERSION);
    return 0;
  }
  if (args[0] == "link") return zelt::cli::runLinkCommand(args);
  if (args[0] == "map") return zelt::cli::runMapCommand(args);
  if (args[0] == "log") return zelt::cli::runLogCommand(args);
  return zelt::cli::fail("неизвестная команда " + args[0].toStdString() + " (см. --help)");
}

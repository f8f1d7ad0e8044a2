// zelt-cli: the headless side of the manager. Talks to a controller over the same link and
// port code as the windows, and shows and converts map and log files.
#include <QCoreApplication>
#include <cstdio>

#include "commands.h"

namespace zelt::cli {

int fail(const std::string& message) {
  std::fprintf(stderr, "zelt-cli: %s\n", message.c_str());
  return 1;
}

}  // namespace zelt::cli

namespace {

const char* kUsage =
    "Usage: zelt-cli COMMAND ...\n"
    "  link identify --port PATH [--baud N]              print the controller's identification\n"
    "  link read     --port PATH -o OUT.zfd              read parameters and curves into a map file\n"
    "  link write    --port PATH IN.zfd [--params]       write curves (and parameters), verify by reading back\n"
    "  link monitor  --port PATH --log OUT.zfl [--records N | --seconds S] [--with-maps] [--gps PORT]\n"
    "                                                    record a log as the live window does\n"
    "  link mode     --port PATH MODE [ARG]              switch a service mode (0..6 or none, start, angle,\n"
    "                                                    test, wave, dry, analyzer)\n"
    "  link flash    --port PATH FIRMWARE.zbf            update the firmware through the boot loader\n"
    "  link soak     --port PATH [--seconds S] [--seed N] write and read back curves and parameters over\n"
    "                                                    and over, checking every value and the telemetry\n"
    "  map show      FILE [--into N] [--json]            print a .zfd, .z5u or .kvz map\n"
    "  map convert   IN OUT.zfd [--into N]               load a map and save it as .zfd\n"
    "  map diff      A B [--json] [--into N]             what differs; exit 0 equal, 1 different, 2 error\n"
    "  map table     FILE --characteristic N [--csv]     a characteristic (0..7) as a grid of load curves\n"
    "                                                    over engine speeds (all 27 points with --csv)\n"
    "  map apply     FILE GRID.csv --characteristic N -o OUT\n"
    "                                                    put a grid into the map, save as OUT.zfd; exit 2\n"
    "                                                    naming every bad cell, and nothing written\n"
    "  log show      FILE [--csv | --json]               print the records of a .zfl or samples of a .zfo\n"
    "  log analyze   LOG... [--csv | --json] [--map FILE] [--tolerance DEG]\n"
    "                                                    where the engine ran on the map, cell by cell\n"
    "  log runs      LOG... [--json]                     acceleration runs (GPS 0-60, 0-100, 60-100 km/h;\n"
    "                                                    2000-5000 rpm at full load without GPS)\n"
    "Link commands take --timeout S (default 10): give up after S seconds without progress.\n";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("zelt-cli");
  QCoreApplication::setApplicationVersion(ZELT_VERSION);
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.isEmpty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
    return args.isEmpty() ? 2 : 0;
  }
  if (args[0] == "--version") {
    std::printf("zelt-cli %s\n", ZELT_VERSION);
    return 0;
  }
  if (args[0] == "link") return zelt::cli::runLinkCommand(args);
  if (args[0] == "map") return zelt::cli::runMapCommand(args);
  if (args[0] == "log") return zelt::cli::runLogCommand(args);
  return zelt::cli::fail("unknown command " + args[0].toStdString() + " (see --help)");
}

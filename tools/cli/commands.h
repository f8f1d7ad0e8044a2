#pragma once

#include <QStringList>
#include <string>

namespace zelt {
class MapImage;
}

namespace zelt::cli {

// Each command returns the process exit code; failures print one line on standard error.
int runLinkCommand(const QStringList& args);
int runMapCommand(const QStringList& args);
// `map diff`: exit 0 when the maps are equal, 1 when they differ, 2 on an error.
int runMapDiff(const QStringList& args);
// `map table`: a characteristic as a grid; `map apply`: a grid put into a map file (exit 2 when
// the grid does not fit the characteristic, and nothing is written).
int runMapTable(const QStringList& args);
int runMapApply(const QStringList& args);
int runLogCommand(const QStringList& args);
// `log analyze` and `log runs` (args from "log" on).
int runLogAnalyze(const QStringList& args);
int runLogRuns(const QStringList& args);

// Loads a .zfd, .z5u or .kvz map as the selective loading window does with its default choices
// (a .kvz goes into load characteristic `into`).
bool loadMapFile(const QString& path, int into, MapImage& map, std::string& error);

// Prints "zelt-cli: <message>" on standard error and returns 1.
int fail(const std::string& message);

}  // namespace zelt::cli

#pragma once

#include <QStringList>

namespace zelt::cli {

// Each command returns the process exit code; failures print one line on standard error.
int runLinkCommand(const QStringList& args);
int runMapCommand(const QStringList& args);
// `map diff`: exit 0 when the maps are equal, 1 when they differ, 2 on an error.
int runMapDiff(const QStringList& args);
int runLogCommand(const QStringList& args);
// `log analyze` and `log runs` (args from "log" on).
int runLogAnalyze(const QStringList& args);
int runLogRuns(const QStringList& args);

// Prints "zelt-cli: <message>" on standard error and returns 1.
int fail(const std::string& message);

}  // namespace zelt::cli

// `zelt-cli log analyze` and `zelt-cli log runs`: where the engine ran on the map, and the
// acceleration runs, over one or more logs.
#include <QCommandLineParser>
#include <cstdio>
#include <filesystem>

#include "analysis/grid_report.h"
#include "analysis/log_analysis.h"
#include "commands.h"
#include "json_text.h"
#include "maps/map_image.h"
#include "maps/map_load_window.h"

namespace zelt::cli {
namespace {

std::string orNull(bool present, double value) {
  return present ? jsonNumber(value) : "null";
}

// Runs the analysis; false (after the one-line message) when a log cannot be read.
bool analyze(const QStringList& files, const AnalysisOptions& options, AnalysisResult& result) {
  std::vector<std::filesystem::path> paths;
  for (const auto& f : files) paths.emplace_back(f.toStdString());
  result = analyzeLogs(paths, options);
  for (const auto& log : result.logs) {
    if (!log.error.empty()) {
      fail(log.path + ": " + log.error);
      return false;
    }
  }
  return true;
}

bool loadComparisonMap(const QString& path, MapImage& map, std::string& error) {
  MapLoadWindow window(path.toStdString());
  if (window.format() == MapFileFormat::Unknown) {
    error = path.toStdString() + ": not a .zfd, .z5u or .kvz map file";
    return false;
  }
  const MapLoadResult loaded = window.load(map);
  if (!loaded.error.empty()) {
    error = path.toStdString() + ": " + loaded.error;
    return false;
  }
  return true;
}

void printCellsJson(const CellGrid& grid) {
  std::printf("[");
  bool first = true;
  for (const auto& cell : grid.visitedCells()) {
    const auto& s = grid.at(cell);
    const double rpm = cellGridPoints(cell.characteristic)[static_cast<std::size_t>(cell.point)];
    std::printf(
        "%s\n{\"characteristic\":%d,\"characteristic_name\":%s,\"rpm\":%s,\"load_curve\":%d,\"records\":%llu,"
        "\"seconds\":%s,\"mean_advance\":%s,\"advance_spread\":%s,\"mean_coolant\":%s,\"coolant_spread\":%s,"
        "\"advance_limited_share\":%s,\"rev_limiter_share\":%s,\"map_advance\":%s,\"deviation\":%s}",
        first ? "" : ",", cell.characteristic, jsonString(characteristicName(cell.characteristic)).c_str(),
        jsonNumber(rpm).c_str(), cell.loadCurve, static_cast<unsigned long long>(s.records),
        jsonNumber(s.seconds).c_str(), jsonNumber(s.meanAdvance()).c_str(),
        jsonNumber(s.advanceSpread()).c_str(), jsonNumber(s.meanCoolant()).c_str(),
        jsonNumber(s.coolantSpread()).c_str(), jsonNumber(s.advanceLimitedShare()).c_str(),
        jsonNumber(s.revLimitedShare()).c_str(), orNull(s.hasMapValue(), s.meanMapValue()).c_str(),
        orNull(s.hasMapValue(), s.meanDeviation()).c_str());
    first = false;
  }
  std::printf("\n]\n");
}

void printCellsText(const AnalysisResult& result, double tolerance) {
  const auto& grid = result.grid;
  std::printf("%-13s %6s %5s %8s %9s %7s %6s %6s %6s %6s %7s %7s\n", "characteristic", "rpm", "curve",
              "records", "seconds", "advance", "spread", "cool", "limit", "revlim", "map", "dev");
  for (const auto& cell : grid.visitedCells()) {
    const auto& s = grid.at(cell);
    const double rpm = cellGridPoints(cell.characteristic)[static_cast<std::size_t>(cell.point)];
    std::printf("%-13d %6.0f %5d %8llu %9.3f %7.2f %6.2f %6.1f %6.3f %6.3f %7s %7s\n", cell.characteristic,
                rpm, cell.loadCurve, static_cast<unsigned long long>(s.records), s.seconds, s.meanAdvance(),
                s.advanceSpread(), s.meanCoolant(), s.advanceLimitedShare(), s.revLimitedShare(),
                s.hasMapValue() ? analysisNumber(s.meanMapValue(), 2).c_str() : "-",
                s.hasMapValue() ? analysisNumber(s.meanDeviation(), 2).c_str() : "-");
  }
  std::printf(
      "stopped: %llu records, %.3f s; cranking: %llu records, %.3f s; other modes: %llu records, %.3f s\n",
      static_cast<unsigned long long>(grid.stopped.records), grid.stopped.seconds,
      static_cast<unsigned long long>(grid.cranking.records), grid.cranking.seconds,
      static_cast<unsigned long long>(grid.other.records), grid.other.seconds);
  const auto deviating = deviatingCells(grid, tolerance);
  std::printf("cells where the applied advance differs from the map by more than %g degrees: %zu\n",
              tolerance, deviating.size());
  for (const auto& d : deviating) {
    const double rpm = cellGridPoints(d.cell.characteristic)[static_cast<std::size_t>(d.cell.point)];
    std::printf(
        "  characteristic %d, curve %d, %.0f rpm: applied %.2f, map %.2f, difference %+.2f (%llu records)\n",
        d.cell.characteristic, d.cell.loadCurve, rpm, d.stats.meanAdvance(), d.stats.meanMapValue(),
        d.stats.meanDeviation(), static_cast<unsigned long long>(d.stats.records));
  }
}

}  // namespace

int runLogAnalyze(const QStringList& args) {
  const char* usage =
      "usage: zelt-cli log analyze LOG... [--csv | --json] [--map FILE] [--tolerance DEGREES]";
  QCommandLineParser parser;
  parser.addOption({"csv", "Comma-separated values."});
  parser.addOption({"json", "JSON."});
  parser.addOption({"map", "Map to compare logs without their own calibration set with.", "file"});
  parser.addOption({"tolerance", "Differences from the map listed above this many degrees.", "degrees", "1"});
  if (!parser.parse(args.mid(1))) return fail(parser.errorText().toStdString());
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty() || (parser.isSet("csv") && parser.isSet("json"))) return fail(usage);
  bool ok = false;
  const double tolerance = parser.value("tolerance").toDouble(&ok);
  if (!ok || tolerance < 0) return fail("bad --tolerance");

  MapImage map;
  AnalysisOptions options;
  if (parser.isSet("map")) {
    std::string error;
    if (!loadComparisonMap(parser.value("map"), map, error)) return fail(error);
    options.map = &map.calibration();
  }
  AnalysisResult result;
  if (!analyze(files, options, result)) return 1;
  if (parser.isSet("json")) {
    printCellsJson(result.grid);
  } else if (parser.isSet("csv")) {
    std::fputs(cellGridCsv(result.grid).c_str(), stdout);
  } else {
    printCellsText(result, tolerance);
  }
  return 0;
}

int runLogRuns(const QStringList& args) {
  QCommandLineParser parser;
  parser.addOption({"json", "JSON."});
  if (!parser.parse(args.mid(1))) return fail(parser.errorText().toStdString());
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty()) return fail("usage: zelt-cli log runs LOG... [--json]");
  AnalysisResult result;
  if (!analyze(files, {}, result)) return 1;
  const bool json = parser.isSet("json");
  if (json) std::printf("[");
  bool first = true;
  for (const auto& run : result.runs) {
    const std::string& log = result.logs[static_cast<std::size_t>(run.log)].path;
    if (json) {
      std::printf(
          "%s\n{\"kind\":%s,\"seconds\":%s,\"first_record\":%lld,\"last_record\":%lld,\"log\":%s,"
          "\"mean_advance\":%s,\"mean_coolant\":%s,\"mean_supply_voltage\":%s}",
          first ? "" : ",", jsonString(run.kind.name()).c_str(), jsonNumber(run.seconds).c_str(),
          static_cast<long long>(run.firstRecord), static_cast<long long>(run.lastRecord),
          jsonString(log).c_str(), jsonNumber(run.meanAdvance).c_str(), jsonNumber(run.meanCoolant).c_str(),
          jsonNumber(run.meanSupplyVoltage).c_str());
    } else {
      std::printf("%-14s %7.2f s  records %lld..%lld  advance %.1f  coolant %.0f  supply %.1f V  %s\n",
                  run.kind.name().c_str(), run.seconds, static_cast<long long>(run.firstRecord),
                  static_cast<long long>(run.lastRecord), run.meanAdvance, run.meanCoolant,
                  run.meanSupplyVoltage, log.c_str());
    }
    first = false;
  }
  if (json)
    std::printf("\n]\n");
  else if (result.runs.empty())
    std::printf("no acceleration runs found\n");
  return 0;
}

}  // namespace zelt::cli

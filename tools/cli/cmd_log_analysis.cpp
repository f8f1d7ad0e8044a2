// `zelt-cli log analyze` and `zelt-cli log runs`: where the engine ran on the map, and the
// acceleration runs, over one or more logs.
#include <QCommandLineParser>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "analysis/grid_report.h"
#include "analysis/log_analysis.h"
#include "commands.h"
#include "json_text.h"
#include "maps/map_image.h"
#include "maps/map_load_window.h"
#include "text/analysis_texts.h"
#include "usage.h"

namespace zelt::cli {
namespace {

// Returns JSON null for an absent value, otherwise the number as jsonNumber formats it.
std::string orNull(bool present, double value) {
  return present ? jsonNumber(value) : "null";
}

// "10:15:03.456": the time of day of a moment on a log's clock (OLE date in seconds).
std::string timeOfDay(double seconds) {
  // A negative time becomes 0, and whole days are dropped before rounding to milliseconds. For
  // example, 86399.9996 s rounds to 86400000 ms, which % 24 turns into 00:00:00.000 rather than
  // 24:00.
  const auto ms = static_cast<long long>(std::llround(std::fmod(std::max(0.0, seconds), 86400.0) * 1000));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%03lld", ms / 3600000 % 24, ms / 60000 % 60, ms / 1000 % 60,
                ms % 1000);
  return buf;
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string csvField(const std::string& text) {
  // Inside the quotes each double quote is doubled, so a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// "0-100 км/ч", "2000-5000 об/мин".
std::string runKindText(const RunKind& kind) {
  const std::string name = kind.name();
  // For engine-speed kinds only the name up to its first space is kept; if there is no space, find
  // gives npos and substr keeps the whole name.
  if (kind.source == RunSource::EngineSpeed) return name.substr(0, name.find(' ')) + " об/мин";
  return name + " км/ч";
}

// Runs the analysis; false (after the one-line message) when a log cannot be read.
bool analyze(const QStringList& files, const AnalysisOptions& options, AnalysisResult& result) {
  std::vector<std::filesystem::path> paths;
  for (const auto& f : files) paths.emplace_back(f.toStdString());
  // Every log is analysed before any error is checked. The first log with an error is reported
  // through fail, and the caller returns 1 without printing a result.
  result = analyzeLogs(paths, options);
  for (const auto& log : result.logs) {
    if (!log.error.empty()) {
      fail(log.path + ": " + log.error);
      return false;
    }
  }
  return true;
}

// Loads the map with the loading window's defaults and no target characteristic; unlike
// loadMapFile, it prints none of the load messages.
bool loadComparisonMap(const QString& path, MapImage& map, std::string& error) {
  MapLoadWindow window(path.toStdString());
  if (window.format() == MapFileFormat::Unknown) {
    error = path.toStdString() + ": это не файл карты .zfd, .z5u или .kvz";
    return false;
  }
  const MapLoadResult loaded = window.load(map);
  if (!loaded.error.empty()) {
    error = path.toStdString() + ": " + loaded.error;
    return false;
  }
  return true;
}

// Writes one JSON array: one object per visited cell, followed by three objects for stopped,
// cranking and other-mode records. first carries over from the cells, so the commas stay correct
// even when no cell was visited.
void printCellsJson(const CellGrid& grid) {
  std::printf("[");
  bool first = true;
  for (const auto& cell : grid.visitedCells()) {
    const auto& s = grid.at(cell);
    // The cell's rpm is the grid point of its characteristic at the cell's point index.
    const double rpm = cellGridPoints(cell.characteristic)[static_cast<std::size_t>(cell.point)];
    // map_advance and deviation are null when the cell has no map value to compare with.
    std::printf(
        "%s\n{\"kind\":\"cell\",\"characteristic\":%d,\"characteristic_name\":%s,\"rpm\":%s,\"load_curve\":%d,\"records\":%llu,"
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
  // Stopped, starting and other work modes have no cell: objects of their own kind.
  const std::pair<const char*, const ApartStats*> apart[] = {
      {"stopped", &grid.stopped}, {"cranking", &grid.cranking}, {"other_modes", &grid.other}};
  // names is indexed in step with apart, so the two orders must match.
  const std::string_view names[] = {kStoppedText, kCrankingText, kOtherModesText};
  for (std::size_t i = 0; i < std::size(apart); ++i) {
    std::printf("%s\n{\"kind\":\"%s\",\"name\":%s,\"records\":%llu,\"seconds\":%s}", first ? "" : ",",
                apart[i].first, jsonString(std::string(names[i])).c_str(),
                static_cast<unsigned long long>(apart[i].second->records), jsonNumber(apart[i].second->seconds).c_str());
    first = false;
  }
  std::printf("\n]\n");
}

// Prints a fixed-width table of the visited cells, then the three apart totals, then the cells
// whose advance differs from the map by more than tolerance degrees.
void printCellsText(const AnalysisResult& result, double tolerance) {
  const auto& grid = result.grid;
  std::printf("%-14s %6s %6s %8s %9s %7s %7s %6s %7s %7s %7s %7s\n", "характеристика", "об/мин", "кривая",
              "записей", "секунд", "УОЗ", "разброс", "ОЖ", "огр.УОЗ", "огр.об", "карта", "разница");
  for (const auto& cell : grid.visitedCells()) {
    const auto& s = grid.at(cell);
    const double rpm = cellGridPoints(cell.characteristic)[static_cast<std::size_t>(cell.point)];
    // The map and difference columns show - when the cell has no map value.
    std::printf("%-14d %6.0f %6d %8llu %9.3f %7.2f %7.2f %6.1f %7.3f %7.3f %7s %7s\n", cell.characteristic,
                rpm, cell.loadCurve, static_cast<unsigned long long>(s.records), s.seconds, s.meanAdvance(),
                s.advanceSpread(), s.meanCoolant(), s.advanceLimitedShare(), s.revLimitedShare(),
                s.hasMapValue() ? analysisNumber(s.meanMapValue(), 2).c_str() : "-",
                s.hasMapValue() ? analysisNumber(s.meanDeviation(), 2).c_str() : "-");
  }
  const std::pair<std::string_view, const ApartStats*> apart[] = {
      {kStoppedText, &grid.stopped}, {kCrankingText, &grid.cranking}, {kOtherModesText, &grid.other}};
  for (const auto& [name, stats] : apart) {
    std::printf("%.*s: записей %llu, %.3f с\n", static_cast<int>(name.size()), name.data(),
                static_cast<unsigned long long>(stats->records), stats->seconds);
  }
  // deviatingCells selects cells by the given tolerance; the count line is printed even when no
  // cell qualifies.
  const auto deviating = deviatingCells(grid, tolerance);
  std::printf("ячеек, где УОЗ отличается от карты больше чем на %g°: %zu\n", tolerance, deviating.size());
  for (const auto& d : deviating) {
    const double rpm = cellGridPoints(d.cell.characteristic)[static_cast<std::size_t>(d.cell.point)];
    std::printf("  характеристика %d, кривая %d, %.0f об/мин: УОЗ %.2f, по карте %.2f, разница %+.2f (записей %llu)\n",
                d.cell.characteristic, d.cell.loadCurve, rpm, d.stats.meanAdvance(), d.stats.meanMapValue(),
                d.stats.meanDeviation(), static_cast<unsigned long long>(d.stats.records));
  }
}

}  // namespace

// Parses the analyze options, loads the optional comparison map, runs the analysis and prints the
// cell grid as text, CSV or JSON. At least one log is needed, and --csv with --json is refused.
// The tolerance defaults to 1 and must not be negative.
int runLogAnalyze(const QStringList& args) {
  QCommandLineParser parser;
  parser.addOption({"csv", "CSV."});
  parser.addOption({"json", "JSON."});
  parser.addOption({"map", "Карта для журналов без своих калибровок.", "file"});
  parser.addOption({"tolerance", "Отклонения от карты больше стольких градусов.", "degrees", "1"});
  if (!parser.parse(args.mid(1))) return fail(parser.errorText().toStdString());
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty() || (parser.isSet("csv") && parser.isSet("json"))) return fail(commandUsage("log", "analyze"));
  bool ok = false;
  const double tolerance = parser.value("tolerance").toDouble(&ok);
  if (!ok || tolerance < 0) return fail("неверное значение --tolerance");

  MapImage map;
  AnalysisOptions options;
  if (parser.isSet("map")) {
    std::string error;
    if (!loadComparisonMap(parser.value("map"), map, error)) return fail(error);
    // options.map points into the local map, which outlives the analysis because both live in this
    // function.
    options.map = &map.calibration();
  }
  AnalysisResult result;
  // analyze has already printed the error, so only the exit code is returned.
  if (!analyze(files, options, result)) return 1;
  if (parser.isSet("json")) {
    printCellsJson(result.grid);
  } else if (parser.isSet("csv")) {
    // The CSV form comes whole from cellGridCsv.
    std::fputs(cellGridCsv(result.grid).c_str(), stdout);
  } else {
    printCellsText(result, tolerance);
  }
  return 0;
}

// Lists the acceleration runs found over all the given logs, as text, CSV or JSON; no comparison
// map is used here.
int runLogRuns(const QStringList& args) {
  QCommandLineParser parser;
  parser.addOption({"csv", "CSV."});
  parser.addOption({"json", "JSON."});
  if (!parser.parse(args.mid(1))) return fail(parser.errorText().toStdString());
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty() || (parser.isSet("csv") && parser.isSet("json"))) return fail(commandUsage("log", "runs"));
  AnalysisResult result;
  if (!analyze(files, {}, result)) return 1;
  const bool json = parser.isSet("json");
  const bool csv = parser.isSet("csv");
  if (json) std::printf("[");
  if (csv) std::printf("kind,seconds,start,first_record,last_record,log,mean_advance,mean_coolant,mean_supply_voltage\n");
  bool first = true;
  for (const auto& run : result.runs) {
    // run.log indexes result.logs, which supplies the path printed with each run.
    const std::string& log = result.logs[static_cast<std::size_t>(run.log)].path;
    const std::string start = timeOfDay(run.startSeconds);
    if (json) {
      std::printf(
          "%s\n{\"kind\":%s,\"seconds\":%s,\"start\":%s,\"first_record\":%lld,\"last_record\":%lld,\"log\":%s,"
          "\"mean_advance\":%s,\"mean_coolant\":%s,\"mean_supply_voltage\":%s}",
          first ? "" : ",", jsonString(run.kind.name()).c_str(), jsonNumber(run.seconds).c_str(),
          jsonString(start).c_str(), static_cast<long long>(run.firstRecord),
          static_cast<long long>(run.lastRecord), jsonString(log).c_str(), jsonNumber(run.meanAdvance).c_str(),
          jsonNumber(run.meanCoolant).c_str(), jsonNumber(run.meanSupplyVoltage).c_str());
    } else if (csv) {
      // The log path goes through csvField, since a path can hold commas or quotes.
      std::printf("%s,%s,%s,%lld,%lld,%s,%s,%s,%s\n", run.kind.name().c_str(), analysisNumber(run.seconds).c_str(),
                  start.c_str(), static_cast<long long>(run.firstRecord), static_cast<long long>(run.lastRecord),
                  csvField(log).c_str(), analysisNumber(run.meanAdvance).c_str(),
                  analysisNumber(run.meanCoolant).c_str(), analysisNumber(run.meanSupplyVoltage).c_str());
    } else {
      std::printf("%-18s %7.2f с  старт %s  записи %lld..%lld  УОЗ %.1f  ОЖ %.0f  питание %.1f В  %s\n",
                  runKindText(run.kind).c_str(), run.seconds, start.c_str(), static_cast<long long>(run.firstRecord),
                  static_cast<long long>(run.lastRecord), run.meanAdvance, run.meanCoolant,
                  run.meanSupplyVoltage, log.c_str());
    }
    first = false;
  }
  // With no runs, JSON still prints an empty array and CSV only its header; only the text form
  // says that none were found.
  if (json)
    std::printf("\n]\n");
  else if (!csv && result.runs.empty())
    std::printf("разгонов не найдено\n");
  return 0;
}

}  // namespace zelt::cli

/*
 * Implements log show, which prints a telemetry log, or an oscillogram for a .zfo file, as plain
 * text, CSV or JSON. runLogCommand passes analyze and runs on to the analysis commands, parses the
 * show options and picks the reader by file extension. Each printer opens its reader, walks every
 * record or sample by index and writes straight to stdout, failing at the first one that cannot be
 * read.
 */
#include <QCommandLineParser>
#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "json_text.h"
#include "monitor/clock.h"
#include "monitor/log_csv.h"
#include "monitor/log_reader.h"
#include "monitor/oscillogram_reader.h"
#include "usage.h"

namespace zelt::cli {
namespace {

// A named value already formatted as text; name points at a string literal.
struct Field {
  const char* name;
  std::string value;
};

// The record's floats in their own precision, as the CSV form writes them.
std::vector<Field> fieldsOf(std::int64_t index, const TelemetryRecord& r) {
  // Order matters: index comes first and timestamp second, and the JSON printer quotes only the
  // field at position 1.
  return {
      {"index", std::to_string(index)},
      {"timestamp", csvTime(r.timestamp)},
      {"engine_speed", csvFloat(r.engineSpeed)},
      {"load_point", csvFloat(r.loadPoint)},
      {"coolant_temperature", csvFloat(r.coolantTemperature)},
      {"manifold_pressure", csvFloat(r.manifoldPressure)},
      {"acceleration", csvFloat(r.acceleration)},
      {"supply_voltage", csvFloat(r.supplyVoltage)},
      {"vehicle_speed", csvFloat(r.vehicleSpeed)},
      {"advance_angle", csvFloat(r.advanceAngle)},
      {"map_sensor_voltage", csvFloat(r.mapSensorVoltage)},
      {"coolant_sensor_voltage", csvFloat(r.coolantSensorVoltage)},
      {"period_code", csvFloat(r.periodCode)},
      {"debug_word", csvFloat(r.debugWord)},
      {"knock_overlay", csvFloat(r.knockOverlay)},
      {"knock_level", csvFloat(r.knockLevel)},
      {"flag_byte", std::to_string(r.flagByte)},
      {"error_byte", std::to_string(r.errorByte)},
      {"charge_value", std::to_string(r.chargeValue)},
      {"mode_byte", std::to_string(r.modeByte)},
      {"work_mode", std::to_string(r.workMode())},
      {"label_count", std::to_string(r.labelCount)},
      {"spare_byte_8", std::to_string(r.spareByte8)},
      {"spare_byte_9", std::to_string(r.spareByte9)},
  };
}

enum class Style { Text, Csv, Json };

int showLog(const std::string& path, Style style) {
  LogReader reader;
  const auto opened = reader.open(path);
  if (!opened.ok) {
    return fail(path + ": " + opened.error);
  }
  // Only the text form gets a summary line, so CSV and JSON output stay parseable.
  if (style == Style::Text) {
    std::printf("записей: %lld, калибровки: %s\n", static_cast<long long>(reader.recordCount()),
                reader.hasCalibration() ? "есть" : "нет");
  }
  if (style == Style::Json) std::printf("[");
  TelemetryRecord record;
  for (std::int64_t i = 0; i < reader.recordCount(); ++i) {
    if (!reader.readRecord(i, record)) {
      return fail(path + ": не читается запись " + std::to_string(i));
    }
    if (style == Style::Csv) {
      // The live window's export writes the same lines.
      if (i == 0) std::printf("%s\n", logCsvHeader().c_str());
      std::printf("%s\n", logCsvRow(i, record).c_str());
      continue;
    }
    const auto fields = fieldsOf(i, record);
    if (style == Style::Json) {
      // Each object after the first is preceded by a comma and a line break. The closing bracket
      // follows the loop, so an empty log prints [ and ] on two lines.
      std::printf("%s{", i ? ",\n" : "\n");
      for (std::size_t f = 0; f < fields.size(); ++f) {
        const bool text = f == 1;
        std::printf("%s\"%s\":%s", f ? "," : "", fields[f].name,
                    text ? jsonString(fields[f].value).c_str() : fields[f].value.c_str());
      }
      std::printf("}");
    } else {
      const char* sep = style == Style::Csv ? "," : " ";
      // The text form prints name=value pairs separated by spaces, one record per line.
      for (std::size_t f = 0; f < fields.size(); ++f) {
        if (style == Style::Text)
          std::printf("%s%s=%s", f ? sep : "", fields[f].name, fields[f].value.c_str());
        else
          std::printf("%s%s", f ? sep : "", fields[f].value.c_str());
      }
      std::printf("\n");
    }
  }
  if (style == Style::Json) std::printf("\n]\n");
  return 0;
}

int showOscillogram(const std::string& path, Style style) {
  OscillogramReader reader;
  const auto opened = reader.open(path);
  if (!opened.ok) {
    return fail(path + ": " + opened.error);
  }
  // The header names eight channels because each sample byte is split into its bits, with bit 0 as
  // ch0.
  if (style == Style::Csv) std::printf("index,sample,ch0,ch1,ch2,ch3,ch4,ch5,ch6,ch7\n");
  if (style == Style::Json) std::printf("[");
  std::uint8_t sample = 0;
  for (std::int64_t i = 0; i < reader.sampleCount(); ++i) {
    if (!reader.readSample(i, sample)) {
      return fail(path + ": не читается отсчёт " + std::to_string(i));
    }
    if (style == Style::Json) {
      std::printf("%s{\"index\":%lld,\"sample\":%d}", i ? ",\n" : "\n", static_cast<long long>(i), sample);
    } else {
      std::printf("%lld%s%d", static_cast<long long>(i), style == Style::Csv ? "," : " ", sample);
      // Bit ch of the sample, lowest bit first; for example, sample 5 gives ch0=1, ch1=0, ch2=1
      // and zeros after.
      for (int ch = 0; ch < 8; ++ch) std::printf("%s%d", style == Style::Csv ? "," : " ", (sample >> ch) & 1);
      std::printf("\n");
    }
  }
  if (style == Style::Json) std::printf("\n]\n");
  return 0;
}

}  // namespace

int runLogCommand(const QStringList& args) {
  // analyze and runs parse their own arguments, so they are dispatched before the show options are
  // defined.
  if (args.size() >= 2 && args[1] == "analyze") return runLogAnalyze(args);
  if (args.size() >= 2 && args[1] == "runs") return runLogRuns(args);
  if (args.size() < 2 || args[1] != "show") {
    return fail(usageFor({"log"}));
  }
  QCommandLineParser parser;
  parser.addOption({"csv", "CSV."});
  parser.addOption({"json", "JSON."});
  // args.mid(1) starts with show, which parse takes as the program name.
  if (!parser.parse(args.mid(1))) {
    return fail(parser.errorText().toStdString());
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() != 1) {
    return fail(commandUsage("log", "show"));
  }
  // JSON wins when both --json and --csv are given.
  const Style style = parser.isSet("json") ? Style::Json : parser.isSet("csv") ? Style::Csv : Style::Text;
  const std::string path = files[0].toStdString();
  // Only the .zfo extension selects the oscillogram reader; any other file is opened as a
  // telemetry log.
  if (std::filesystem::path(path).extension() == ".zfo") {
    return showOscillogram(path, style);
  }
  return showLog(path, style);
}

}  // namespace zelt::cli

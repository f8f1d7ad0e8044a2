// `zelt-cli map diff A B [--json]`: the points and parameter fields in which two maps differ.
#include <QCommandLineParser>
#include <cstdio>

#include "commands.h"
#include "json_text.h"
#include "maps/map_diff.h"
#include "maps/map_editor_state.h"
#include "text/maps_texts.h"
#include "usage.h"

namespace zelt::cli {
namespace {

// Exit codes: 0 when both the point list and the parameter list come out empty, 1 when either
// holds an entry, and 2 for any option, argument or file-loading error.
constexpr int kEqual = 0;
constexpr int kDifferent = 1;
constexpr int kError = 2;

// Same message format as fail, but it returns 2 instead of 1, so a script can tell an error apart
// from "the maps differ".
int diffError(const std::string& message) {
  std::fprintf(stderr, "zelt-cli: %s\n", message.c_str());
  return kError;
}

std::string number(double value) {
  return formatDecimal(value, '.');
}

// JSON key for a point's x value: "rpm" when characteristicOverRpm accepts the index,
// "temperature" for index 6, and "voltage_mv" for any other index.
std::string axisKey(int characteristic) {
  if (characteristicOverRpm(characteristic)) return "rpm";
  return characteristic == 6 ? "temperature" : "voltage_mv";
}

// Makes the same three-way choice as axisKey, so the unit in the text matches the JSON key; each
// unit carries its own leading space.
std::string axisUnit(int characteristic) {
  if (characteristicOverRpm(characteristic)) return " об/мин";
  return characteristic == 6 ? " °C" : " мВ";
}

void printText(const MapDifference& diff) {
  for (const CurvePointDifference& d : diff.points) {
    std::string where = characteristicName(d.characteristic);
    // The load curve is added only when loadCurve is positive, the same case in which printJson
    // writes a number instead of null.
    if (d.loadCurve > 0) where += ", " + std::string(kLoadCurveItemPrefix) + std::to_string(d.loadCurve);
    // The value in brackets is theirs minus ours, so ours 10 and theirs 12.5 show a change of 2.5.
    std::printf("%s, %s%s: %s -> %s (%s)\n", where.c_str(), number(d.x).c_str(),
                axisUnit(d.characteristic).c_str(), number(d.ours).c_str(), number(d.theirs).c_str(),
                number(d.theirs - d.ours).c_str());
  }
  for (const ParamFieldDifference& p : diff.params) {
    std::printf("%s: %s -> %s\n", p.caption.c_str(), number(p.ours).c_str(), number(p.theirs).c_str());
  }
  // The summary is printed even when both counts are zero.
  std::printf("различий: точек %zu, полей параметров %zu\n", diff.points.size(), diff.params.size());
}

// The whole document is built as one string and written with a single fputs; each element except
// the first gets a leading comma.
void printJson(const MapDifference& diff) {
  std::string out = "{\"points\":[";
  bool first = true;
  for (const CurvePointDifference& d : diff.points) {
    out += first ? "{" : ",{";
    first = false;
    out += "\"characteristic\":" + jsonString(characteristicName(d.characteristic));
    out += ",\"characteristic_index\":" + std::to_string(d.characteristic);
    out += ",\"load_curve\":" + (d.loadCurve > 0 ? std::to_string(d.loadCurve) : std::string("null"));
    out += ",\"point\":" + std::to_string(d.position);
    // The key name depends on the characteristic, so a consumer finds the x value under one of
    // three keys, chosen by characteristic_index.
    out += ",\"" + axisKey(d.characteristic) + "\":" + jsonNumber(d.x);
    out += ",\"a\":" + jsonNumber(d.ours) + ",\"b\":" + jsonNumber(d.theirs);
    out += ",\"difference\":" + jsonNumber(d.theirs - d.ours) + "}";
  }
  out += "],\"params\":[";
  first = true;
  for (const ParamFieldDifference& p : diff.params) {
    out += first ? "{" : ",{";
    first = false;
    out += "\"field\":" + jsonString(p.caption) + ",\"a\":" + jsonNumber(p.ours) +
           ",\"b\":" + jsonNumber(p.theirs) + "}";
  }
  // Both arrays are always present, so equal maps print {"points":[],"params":[]}.
  out += "]}\n";
  std::fputs(out.c_str(), stdout);
}

}  // namespace

int runMapDiff(const QStringList& args) {
  QCommandLineParser parser;
  parser.addOption({"into", "Характеристика (0..3), в которую грузится файл .kvz.", "N", "0"});
  parser.addOption({"json", "JSON."});
  if (!parser.parse(args.mid(1))) {
    return diffError(parser.errorText().toStdString());
  }
  bool ok = false;
  // The same --into value is passed to both files.
  const int into = parser.value("into").toInt(&ok);
  // A non-numeric or out-of-range value, such as "--into 4" or "--into x", ends the command with
  // exit code 2.
  if (!ok || into < 0 || into > 3) {
    return diffError("--into: от 0 до 3");
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() != 2) {
    // A wrong file count prints the usage text for `map diff` as the error.
    return diffError(commandUsage("map", "diff"));
  }
  // The first file becomes "a" (ours) and the second "b" (theirs), so each difference reads as A
  // -> B.
  const ComparedMap a = readMapForCompare(files[0].toStdString(), into);
  if (!a.error.empty()) return diffError(a.error);
  const ComparedMap b = readMapForCompare(files[1].toStdString(), into);
  if (!b.error.empty()) return diffError(b.error);

  MapDifference diff;
  diff.points = diffCalibrationSets(a.map.calibration(), b.map.calibration());
  // A file without a parameter image (.z5u, .kvz) has no parameters to compare.
  if (a.hasParams && b.hasParams) {
    // When only one of the files has a parameter image, diff.params stays empty and the maps can
    // still compare equal.
    diff.params = diffParamImages(a.map.params(), b.map.params());
  }
  if (parser.isSet("json")) {
    printJson(diff);
  } else {
    printText(diff);
  }
  // The exit code depends only on diff.empty(), whichever output format was chosen.
  return diff.empty() ? kEqual : kDifferent;
}

}  // namespace zelt::cli

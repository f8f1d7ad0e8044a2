/*
 * Implements the map commands. show prints a map file's text fields, decoded password, every
 * calibration curve and the parameter bytes, as text or JSON. convert loads a map file and saves
 * it with SaveDataToFile. diff, table and apply are handed to their own runners before any
 * parsing. Both show and convert load through loadMapFile, which uses the selective loading window
 * with its default choices.
 */
#include <QCommandLineParser>
#include <cstdio>

#include "commands.h"
#include "json_text.h"
#include "maps/map_load_window.h"
#include "maps/password_coding.h"
#include "maps/zfd_writer.h"
#include "text/cp1251.h"
#include "usage.h"

namespace zelt::cli {
namespace {

// Two uppercase hex digits per byte, high nibble first; for example, {0x0A, 0xFF} gives 0AFF.
std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (auto b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

}  // namespace

// Loads a map file as the selective loading window would with its default choices.
bool loadMapFile(const QString& path, int into, MapImage& map, std::string& error) {
  MapLoadWindow window(path.toStdString());
  if (window.format() == MapFileFormat::Unknown) {
    error = path.toStdString() + ": это не файл карты .zfd, .z5u или .kvz";
    return false;
  }
  // Only a .kvz file is loaded into a chosen characteristic; for .zfd and .z5u the into value is
  // not used.
  if (window.format() == MapFileFormat::Kvz) {
    window.setTargetCharacteristic(into);
  }
  const MapLoadResult result = window.load(map);
  if (!result.error.empty()) {
    error = path.toStdString() + ": " + result.error;
    return false;
  }
  // Messages from a successful load go to stderr, so stdout carries only the printed map.
  for (const auto& message : result.messages) {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
  return true;
}

namespace {

void printText(const MapImage& map) {
  // The map stores its texts in CP1251, and each is converted to UTF-8 for output.
  std::printf("автор:         %s\n", cp1251ToUtf8(map.fieldText(FileInfoField::Author)).c_str());
  std::printf("автомобиль:    %s\n", cp1251ToUtf8(map.fieldText(FileInfoField::Vehicle)).c_str());
  std::printf("примечание:    %s\n", cp1251ToUtf8(map.fieldText(FileInfoField::Note)).c_str());
  std::printf("объём:         %s\n", cp1251ToUtf8(map.fieldText(FileInfoField::EngineVolume)).c_str());
  std::printf("метка:         %s\n", cp1251ToUtf8(map.magic()).c_str());
  std::printf("пароль:        %s\n", cp1251ToUtf8(DecodeString(map.passwordCode())).c_str());
  // One line per curve slot, each holding its kPointCount values.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    std::printf("кривая %3d:", slot);
    for (int k = 0; k < kPointCount; ++k) {
      std::printf(" %s", jsonNumber(map.calibration().value(slot, k)).c_str());
    }
    std::printf("\n");
  }
  std::printf("параметры:     %s\n", hex(map.params()).c_str());
}

void printJson(const MapImage& map) {
  // The whole object is built in one string and written with a single fputs; curves become an
  // array of kSlotCount arrays.
  std::string out = "{";
  out += "\"author\":" + jsonString(cp1251ToUtf8(map.fieldText(FileInfoField::Author)));
  out += ",\"vehicle\":" + jsonString(cp1251ToUtf8(map.fieldText(FileInfoField::Vehicle)));
  out += ",\"note\":" + jsonString(cp1251ToUtf8(map.fieldText(FileInfoField::Note)));
  out += ",\"engine_volume\":" + jsonString(cp1251ToUtf8(map.fieldText(FileInfoField::EngineVolume)));
  out += ",\"magic\":" + jsonString(cp1251ToUtf8(map.magic()));
  out += ",\"password\":" + jsonString(cp1251ToUtf8(DecodeString(map.passwordCode())));
  out += ",\"curves\":[";
  for (int slot = 0; slot < kSlotCount; ++slot) {
    out += slot == 0 ? "[" : ",[";
    for (int k = 0; k < kPointCount; ++k) {
      if (k > 0) out += ",";
      out += jsonNumber(map.calibration().value(slot, k));
    }
    out += "]";
  }
  out += "],\"params_hex\":" + jsonString(hex(map.params())) + "}\n";
  std::fputs(out.c_str(), stdout);
}

}  // namespace

int runMapCommand(const QStringList& args) {
  if (args.size() >= 2 && args[1] == "diff") {
    return runMapDiff(args);
  }
  if (args.size() >= 2 && args[1] == "table") {
    return runMapTable(args);
  }
  if (args.size() >= 2 && args[1] == "apply") {
    return runMapApply(args);
  }
  if (args.size() < 2 || (args[1] != "show" && args[1] != "convert")) {
    return fail(usageFor({"map"}));
  }
  QCommandLineParser parser;
  // --into is checked for show and convert alike, even when the file is not .kvz.
  parser.addOption({"into", "Характеристика (0..3), в которую грузится файл .kvz.", "N", "0"});
  parser.addOption({"json", "JSON."});
  if (!parser.parse(args.mid(1))) {
    return fail(parser.errorText().toStdString());
  }
  bool ok = false;
  const int into = parser.value("into").toInt(&ok);
  if (!ok || into < 0 || into > 3) {
    return fail("--into: от 0 до 3");
  }
  const QStringList files = parser.positionalArguments();
  const bool convert = args[1] == "convert";
  // convert takes an input and an output file, show only the input.
  if (files.size() != (convert ? 2 : 1)) {
    return fail(commandUsage("map", convert ? "convert" : "show"));
  }
  MapImage map;
  std::string error;
  if (!loadMapFile(files[0], into, map, error)) {
    return fail(error);
  }
  if (convert) {
    const auto saved = SaveDataToFile(map, files[1].toStdString());
    if (!saved.ok) {
      return fail(saved.message);
    }
    // A successful convert prints nothing; the save message is shown only on failure.
    return 0;
  }
  if (parser.isSet("json")) {
    printJson(map);
  } else {
    printText(map);
  }
  return 0;
}

}  // namespace zelt::cli

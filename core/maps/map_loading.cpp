/*
 * Copies the parts of a map file the user selected into the map image, with one loader per format
 * behind a common entry point. loadSelectedMapFile picks the format by name and reads no more than
 * that layout's size. It hands the bytes to loadSelectedMapData, which dispatches to a loader. The
 * result reports messages, whether curves or parameters were taken, and which characteristic the
 * editor should show.
 */
#include "maps/map_loading.h"

#include <algorithm>

#include "maps/axis_grids.h"
#include "maps/characteristic_profile.h"
#include "maps/curve_interpolation.h"
#include "maps/kvz_reader.h"
#include "maps/z5u_reader.h"
#include "maps/zfd_reader.h"
#include "text/maps_texts.h"

namespace zelt {
namespace {

constexpr std::array<FileInfoField, 4> kTextFields = {FileInfoField::Author, FileInfoField::Vehicle,
                                                      FileInfoField::Note, FileInfoField::EngineVolume};

void loadZfd(MapImage& map, std::span<const std::uint8_t> bytes, const MapLoadSelection& selection,
             MapLoadResult& result) {
  const ZfdFile file = readZfd(bytes);
  // A rejected magic still lets the text fields and curves load; only the parameter image is held
  // back, below.
  if (!file.magicAccepted) {
    result.messages.emplace_back(kMapFormatMismatchText);
    result.paramsExcluded = true;
  }
  // The four text fields are taken on every load, whatever the selection.
  for (FileInfoField field : kTextFields) {
    map.setFieldText(field, file.image.fieldText(field));
  }
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!selection.slotFlags[static_cast<std::size_t>(slot)]) {
      continue;
    }
    for (int k = 0; k < kPointCount; ++k) {
      map.calibration().setValue(slot, k, file.image.calibration().value(slot, k));
    }
    // Slots past the dwell slot are copied too, but they do not count as curves taken.
    result.curvesTaken = result.curvesTaken || slot <= kDwellSlot;
  }
  if (selection.systemParams && file.magicAccepted) {
    map.params() = file.image.params();
    result.paramsReplaced = true;
  }
  result.editorCharacteristic = std::clamp(selection.shownCharacteristic, 0, kLoadCharacteristicCount - 1);
}

void loadZ5u(MapImage& map, std::span<const std::uint8_t> bytes, const MapLoadSelection& selection,
             MapLoadResult& result) {
  const Z5uFile file = readZ5u(bytes);
  // A rejected file changes nothing and does not set editorCharacteristic.
  if (!file.formatAccepted()) {
    result.messages.emplace_back(kMapFormatMismatchText);
    return;
  }
  CalibrationSet& set = map.calibration();
  for (int slot = 0; slot < kZ5uLoadCurves; ++slot) {
    if (!selection.slotFlags[static_cast<std::size_t>(slot)]) {
      continue;
    }
    const auto& curve = file.load[static_cast<std::size_t>(slot)];
    for (int k = 0; k < kZ5uLoadCurvePoints; ++k) {
      set.setValue(slot, k, curve[static_cast<std::size_t>(k)]);
    }
    // The free edition has no 26th point; the 27th is left as it was.
    set.setValue(slot, kZ5uLoadCurvePoints, 0.0);
    result.curvesTaken = true;
  }
  // Only the start and idle curves are read from this format; the temperature and dwell slots stay
  // as they were even when ticked.
  auto takeSingle = [&](int slot, const std::array<float, kZ5uSingleCurvePoints>& values) {
    if (!selection.slotFlags[static_cast<std::size_t>(slot)]) {
      return;
    }
    for (int k = 0; k < kZ5uSingleCurvePoints; ++k) {
      set.setValue(slot, k, values[static_cast<std::size_t>(k)]);
    }
    result.curvesTaken = true;
  };
  takeSingle(kStartSlot, file.start);
  takeSingle(kIdleSlot, file.idle);
  result.editorCharacteristic = std::clamp(selection.shownCharacteristic, 0, kLoadCharacteristicCount - 1);
}

void loadKvz(MapImage& map, std::span<const std::uint8_t> bytes, const MapLoadSelection& selection,
             MapLoadResult& result) {
  const KvzFile file = readKvz(bytes);
  // Every load curve of the file goes into this one characteristic; the clamp keeps an
  // out-of-range target inside the load characteristics.
  const int target = std::clamp(selection.kvzTarget, 0, kLoadCharacteristicCount - 1);
  SourceCurve source;
  source.xTables[0] = kForeignRpmGrid;
  source.xTables[1] = kForeignIdleGrid;
  auto fill = [&](const std::array<std::uint8_t, kKvzCurvePoints>& curve) {
    for (std::size_t k = 0; k < curve.size(); ++k) {
      // Each byte is halved before interpolation: a byte of 30 becomes 15.0.
      source.values[k] = curve[k] * 0.5;
    }
  };
  CalibrationSet& set = map.calibration();
  for (int n = 1; n <= kKvzLoadCurves; ++n) {
    fill(file.load[static_cast<std::size_t>(n - 1)]);
    if (selection.slotFlags[static_cast<std::size_t>(n - 1)]) {
      // Load curve n is resampled through the first x table onto slot n of the target
      // characteristic, over all kPointCount points of grid A.
      UOZInterpolateFromOther(set, source, CalibrationSet::slotOf(target, n), 0, kRpmGridA, kPointCount);
      result.curvesTaken = true;
    }
  }
  if (selection.slotFlags[kStartSlot]) {
    fill(file.start);
    // The start and idle curves use the second x table and grid B instead.
    UOZInterpolateFromOther(set, source, kStartSlot, 1, kRpmGridB, static_cast<int>(kRpmGridB.size()));
    result.curvesTaken = true;
  }
  if (selection.slotFlags[kIdleSlot]) {
    fill(file.idle);
    UOZInterpolateFromOther(set, source, kIdleSlot, 1, kRpmGridB, static_cast<int>(kRpmGridB.size()));
    result.curvesTaken = true;
  }
  // The editor is sent to the characteristic that received the curves.
  result.editorCharacteristic = target;
}

}  // namespace

MapLoadResult loadSelectedMapData(MapImage& map, MapFileFormat format,
                                  std::span<const std::uint8_t> fileBytes,
                                  const MapLoadSelection& selection) {
  MapLoadResult result;
  switch (format) {
    case MapFileFormat::Zfd: loadZfd(map, fileBytes, selection, result); break;
    case MapFileFormat::Z5u: loadZ5u(map, fileBytes, selection, result); break;
    case MapFileFormat::Kvz: loadKvz(map, fileBytes, selection, result); break;
    case MapFileFormat::Unknown: break;
  }
  // Even an unknown format asks for an editor refresh, though nothing was loaded.
  result.refreshEditor = true;
  return result;
}

MapLoadResult loadSelectedMapFile(MapImage& map, const std::filesystem::path& fileName,
                                  const MapLoadSelection& selection) {
  const MapFileFormat format = mapFileFormatOf(fileName);
  if (format == MapFileFormat::Unknown) {
    return loadSelectedMapData(map, format, {}, selection);
  }
  Bytes bytes;
  std::string error;
  // A read failure returns only the error message and leaves the map untouched.
  if (!readFileHead(fileName, mapFileLayoutSize(format), bytes, error)) {
    MapLoadResult result;
    result.error = error;
    return result;
  }
  return loadSelectedMapData(map, format, bytes, selection);
}

}  // namespace zelt

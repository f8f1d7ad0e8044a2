/*
 * Compares two maps point by point and field by field, and copies calibration values from one set
 * into another. Curve differences walk every characteristic, load curve and grid point through
 * CalibrationSet slots. Parameter differences go through the kFields table, then report any image
 * bits that no entry reads. takeCurve and takeCharacteristic reduce to takePoint, so they share
 * its slot and load curve checks. readMapForCompare loads a file through MapLoadWindow and records
 * whether it brought a nonzero parameter image.
 */
#include "maps/map_diff.h"

#include <algorithm>

#include <array>
#include <cmath>
#include <cstdint>

#include "maps/characteristic_profile.h"
#include "maps/map_load_window.h"
#include "params/encodings.h"
#include "params/image_fields.h"
#include "text/maps_texts.h"
#include "text/params_texts.h"

namespace zelt {
namespace {

// Plain == is false for two NaNs, so without this a damaged point present in both maps would be
// reported as a difference.
bool sameValue(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

// How a field of the parameter image reads as a value.
enum class Decode {
  Byte,         // plain unsigned byte
  SignedByte,   // plain signed byte
  Word,         // plain unsigned word
  SignedHalf,   // signed byte of half degrees
  Half,         // unsigned byte of half degrees
  Period,       // word period code → rpm (0 stays 0 for the buzzer)
  Volts,        // unsigned word voltage code
  SignedVolts,  // signed word voltage code
  DadOffset,    // signed word relative to the initial voltage at 20
  SignedTenth,  // signed byte of tenth volts
  Tenth,        // unsigned byte of tenth volts
  Bit,          // one bit: 1 or 0
  InvertedBit,  // one bit read as its box shows it: 1 when the bit is 0
};

// One row of kFields: the caption reported for a difference, the byte offset in the image, the
// decoding, and a bit index used only by the two bit decodings.
struct FieldSpec {
  std::string_view caption;
  std::size_t offset;
  Decode decode;
  int bit = 0;
};

// Both images of a differing field are decoded here, so ours and theirs are always shown in the
// same units.
double decodeField(const ParamImage& image, const FieldSpec& f) {
  switch (f.decode) {
    case Decode::Byte: return imageByte(image, f.offset);
    case Decode::SignedByte: return imageSignedByte(image, f.offset);
    case Decode::Word: return imageWord(image, f.offset);
    case Decode::SignedHalf: return halfDegreesValue(imageSignedByte(image, f.offset));
    case Decode::Half: return halfDegreesValue(imageByte(image, f.offset));
    case Decode::Period: {
      const std::uint16_t code = imageWord(image, f.offset);
      // Only the buzzer field keeps a zero code as 0 rpm; every other period field passes even a
      // zero code to periodCodeToRpm.
      return f.offset == param_offset::kBuzzRPM && code == 0 ? 0.0
                                                             : static_cast<double>(periodCodeToRpm(code));
    }
    case Decode::Volts: return voltageValue(imageWord(image, f.offset));
    case Decode::SignedVolts: return voltageValue(imageSignedWord(image, f.offset));
    case Decode::DadOffset:
      // The offset fields are decoded against the image's own DADNU word. A change in DADNU alone
      // therefore changes the values shown for both offsets, but only the DADNU row is reported,
      // because differences are found from each field's own bytes.
      return dadOffsetVolts(imageSignedWord(image, param_offset::kDADNU), imageSignedWord(image, f.offset));
    case Decode::SignedTenth: return tenthVoltsValue(imageSignedByte(image, f.offset));
    case Decode::Tenth: return tenthVoltsValue(imageByte(image, f.offset));
    case Decode::Bit: return imageBit(image, f.offset, f.bit) ? 1.0 : 0.0;
    case Decode::InvertedBit: return imageBit(image, f.offset, f.bit) ? 0.0 : 1.0;
  }
  // Reached for no listed enumerator; it keeps every path returning a value.
  return 0;
}

bool isBit(Decode d) {
  return d == Decode::Bit || d == Decode::InvertedBit;
}
// The number of bytes a non-bit field occupies: two for the word decodings, one for the rest.
// diffParamImages never calls this for bit fields.
std::size_t widthOf(Decode d) {
  switch (d) {
    case Decode::Word:
    case Decode::Period:
    case Decode::Volts:
    case Decode::SignedVolts:
    case Decode::DadOffset: return 2;
    default: return 1;
  }
}

// Captions of the fields without a label of their own.
constexpr std::string_view kExtraFuelCaption = "Внешнее переключение: Газ";
constexpr std::string_view kExtraCurveCaption = "Внешнее переключение: Кривая 2";
constexpr std::string_view kDTHHonValueCaption = "Коррекция ХХ c t, гр. С";
constexpr std::string_view kPowerModeCaption = "Силовой выход: режим";
constexpr std::string_view kPowerThresholdCaption = "Силовой выход: порог срабатывания";
constexpr std::string_view kIdleModeCaption = "Выход ЭПХХ: режим";
constexpr std::string_view kIdleOffCaption = "Выход ЭПХХ: порог отключения";
constexpr std::string_view kIdleOnCaption = "Выход ЭПХХ: порог включения";
constexpr std::string_view kDh4ModeCaption = "DH4 как выход: режим";
constexpr std::string_view kDh4ThresholdCaption = "DH4 как выход: порог срабатывания";
// Prefix of the caption for a byte no field covers, followed by its decimal offset.
constexpr std::string_view kByteCaption = "Байт ";

namespace po = param_offset;
namespace pb = param_bit;

// Row order is the order of the reported differences. Several rows share one flag byte with
// different bits, which is why coverage is tracked bit by bit rather than byte by byte.
const FieldSpec kFields[] = {
    {text::kCylCountCaption, po::kCylCount, Decode::Byte},
    {text::kExt2CheckCaption, po::kExternalSwitching, Decode::InvertedBit, pb::kExt1NotUsed},
    {text::kExt1CheckCaption, po::kExternalSwitching, Decode::InvertedBit, pb::kExt2NotUsed},
    {kExtraFuelCaption, po::kExternalSwitching, Decode::Bit, pb::kFixedGas},
    {kExtraCurveCaption, po::kExternalSwitching, Decode::Bit, pb::kFixedCurve2},
    {text::kOktanCaption, po::kOktan, Decode::SignedHalf},
    {text::kMaxUOZHHCaption, po::kMaxUOZHH, Decode::Half},
    {text::kRPMHHCaption, po::kRPMHH, Decode::Period},
    {text::kMaxRPMCaption, po::kMaxRPM, Decode::Period},
    {text::kEPHHDelayCaption, po::kEPHHDelay, Decode::Byte},
    {text::kManySparkCaption, po::kModeFlags, Decode::Bit, pb::kManySpark},
    {text::kRPMHHOnCaption, po::kModeFlags, Decode::Bit, pb::kRPMHHOn},
    {text::kStatSparkCaption, po::kModeFlags, Decode::Bit, pb::kStatSpark},
    {text::kEndInverseCaption, po::kModeFlags, Decode::Bit, pb::kEndInverse},
    {text::kDPKVTotalCaption, po::kDPKVTotal, Decode::Byte},
    {text::kDPKVDNOVMTCaption, po::kDPKVDNOVMT, Decode::Byte},
    {text::kDPKVCorrectionCaption, po::kDPKVCorrection, Decode::SignedByte},
    {text::kDHCorrectionCaption, po::kDHCorrection, Decode::SignedHalf},
    {kDTHHonValueCaption, po::kDTHHon, Decode::SignedByte},
    {text::kDTColdLevelCaption, po::kDTColdLevel, Decode::Volts},
    {text::kDTHotLevelCaption, po::kDTHotLevel, Decode::Volts},
    {text::kDADNUCaption, po::kDADNU, Decode::SignedVolts},
    {text::kDADOffset16Caption, po::kDADOffset16, Decode::DadOffset},
    {text::kDADOffset1Caption, po::kDADOffset1, Decode::DadOffset},
    {kPowerModeCaption, po::kPowerMode, Decode::Byte},
    {kPowerThresholdCaption, po::kPowerThreshold, Decode::Word},
    {text::kCalibrVoltCaption, po::kCalibrVolt, Decode::SignedTenth},
    {text::kEnableDTCaption, po::kSensorFlags, Decode::Bit, pb::kEnableDT},
    {text::kEnableVCaption, po::kSensorFlags, Decode::Bit, pb::kEnableV},
    {text::kInvertDUICaption, po::kSensorFlags, Decode::Bit, pb::kInvertDUI},
    {text::kInvertDNOCaption, po::kSensorFlags, Decode::Bit, pb::kInvertDNO},
    {text::kMode36_1Caption, po::kSensorFlags, Decode::Bit, pb::kMode36_1},
    {text::kDigitalDTCaption, po::kDigitalDT, Decode::Bit, pb::kDigitalDT},
    {text::kDebug1Caption, po::kDebug1, Decode::Word},
    {text::kDebug2Caption, po::kDebug2, Decode::Word},
    {kIdleModeCaption, po::kIdleValveMode, Decode::Byte},
    {kIdleOffCaption, po::kIdleValveOff, Decode::Word},
    {kIdleOnCaption, po::kIdleValveOn, Decode::Word},
    {kDh4ModeCaption, po::kDh4Mode, Decode::Byte},
    {kDh4ThresholdCaption, po::kDh4Threshold, Decode::Word},
    {text::kBuzzTempCaption, po::kBuzzTemp, Decode::SignedByte},
    {text::kBuzzRPMCaption, po::kBuzzRPM, Decode::Period},
    {text::kBuzzNaprCaption, po::kBuzzNapr, Decode::Tenth},
};

}  // namespace

bool characteristicOverRpm(int characteristic) {
  // The profile with no hidden points is enough here, since only the grid kind is read.
  const AxisGrid grid = characteristicProfile(characteristic, 0).grid;
  return grid == AxisGrid::RpmA || grid == AxisGrid::RpmB;
}

std::vector<CurvePointDifference> diffCalibrationSets(const CalibrationSet& ours,
                                                      const CalibrationSet& theirs) {
  std::vector<CurvePointDifference> out;
  for (int c = 0; c < kCharacteristicCount; ++c) {
    // Zero hidden top points, so load curves are compared over all their points, including any the
    // editor hides.
    const CharacteristicProfile profile = characteristicProfile(c, 0);
    const auto grid = profile.gridPoints();
    const int curves = isLoadCharacteristic(c) ? kLoadCurvesPerCharacteristic : 1;
    for (int n = 1; n <= curves; ++n) {
      // Single curves are found as curve 1 of their characteristic.
      const int slot = CalibrationSet::slotOf(c, n);
      const auto& a = ours.slotValues()[static_cast<std::size_t>(slot)];
      const auto& b = theirs.slotValues()[static_cast<std::size_t>(slot)];
      for (int p = 0; p < profile.pointCount; ++p) {
        const auto i = static_cast<std::size_t>(p);
        if (!sameValue(a[i], b[i])) {
          // Single curves are reported with load curve 0, not the 1 used to find their slot.
          out.push_back({c, isLoadCharacteristic(c) ? n : 0, p, grid[i], a[i], b[i]});
        }
      }
    }
  }
  return out;
}

std::vector<ParamFieldDifference> diffParamImages(const ParamImage& ours, const ParamImage& theirs) {
  std::vector<ParamFieldDifference> out;
  // One mask per image byte. A bit field sets only its own bit, while other fields mark their
  // whole bytes as 0xFF.
  std::array<std::uint8_t, kParamImageSize> covered{};  // bits some field reads
  for (const FieldSpec& f : kFields) {
    bool differs = false;
    if (isBit(f.decode)) {
      covered[f.offset] |= static_cast<std::uint8_t>(1U << f.bit);
      // A bit row differs only by its own bit. A change elsewhere in a shared flag byte therefore
      // does not make every flag row of that byte appear.
      differs = imageBit(ours, f.offset, f.bit) != imageBit(theirs, f.offset, f.bit);
    } else {
      for (std::size_t k = 0; k < widthOf(f.decode); ++k) {
        covered[f.offset + k] = 0xFF;
        // Raw bytes are compared, not decoded values, so a change is reported even when two
        // different codes decode to the same value.
        differs = differs || ours[f.offset + k] != theirs[f.offset + k];
      }
    }
    if (differs) {
      out.push_back({std::string(f.caption), decodeField(ours, f), decodeField(theirs, f)});
    }
  }
  // Whatever no field reads (byte 10, bytes 48..63, unused flag bits) is named by its offset,
  // so two images differ exactly when this list is not empty.
  for (std::size_t i = 0; i < kParamImageSize; ++i) {
    // XOR gives the differing bits, and ~covered keeps only those that no field reads. Example:
    // with 0x05 against 0x07 and bit 1 covered, (0x02 & ~0x02) is 0, so no extra row is added.
    if (((ours[i] ^ theirs[i]) & ~covered[i]) != 0) {
      out.push_back({std::string(kByteCaption) + std::to_string(i), static_cast<double>(ours[i]),
                     static_cast<double>(theirs[i])});
    }
  }
  return out;
}

MapDifference diffMaps(const MapImage& ours, const MapImage& theirs) {
  return {diffCalibrationSets(ours.calibration(), theirs.calibration()),
          diffParamImages(ours.params(), theirs.params())};
}

void takePoint(CalibrationSet& ours, const CalibrationSet& theirs, int characteristic, int loadCurve,
               int position) {
  // Single curves always use curve 1 for their slot, whatever loadCurve holds.
  const int slot =
      CalibrationSet::slotOf(characteristic, isLoadCharacteristic(characteristic) ? loadCurve : 1);
  // A negative slot, or a load curve outside 1..16 on a load characteristic, leaves ours
  // untouched. position goes to value and setValue as it is.
  if (slot < 0 || (isLoadCharacteristic(characteristic) && (loadCurve < 1 || loadCurve > 16))) return;
  ours.setValue(slot, position, theirs.value(slot, position));
}

void takeCurve(CalibrationSet& ours, const CalibrationSet& theirs, int characteristic, int loadCurve) {
  // Walks all kPointCount positions whatever the characteristic's own point count, so positions
  // beyond a shorter curve's grid are copied as well.
  for (int p = 0; p < kPointCount; ++p) takePoint(ours, theirs, characteristic, loadCurve, p);
}

void takeCharacteristic(CalibrationSet& ours, const CalibrationSet& theirs, int characteristic) {
  const int curves = isLoadCharacteristic(characteristic) ? kLoadCurvesPerCharacteristic : 1;
  for (int n = 1; n <= curves; ++n) takeCurve(ours, theirs, characteristic, n);
}

ComparedMap readMapForCompare(const std::filesystem::path& fileName, int kvzTarget) {
  ComparedMap out;
  MapLoadWindow window(fileName);
  // Format detection happens in MapLoadWindow; an unrecognised file stops here with only an error
  // set.
  if (window.format() == MapFileFormat::Unknown) {
    out.error = fileName.string() + ": not a .zfd, .z5u or .kvz map file";
    return out;
  }
  if (window.format() == MapFileFormat::Kvz) {
    // The load characteristic that receives a .kvz file's curves has to be chosen before load.
    window.setTargetCharacteristic(kvzTarget);
  }
  if (window.systemParams().enabled) {
    // The parameter image is loaded only when the window offers it for this file.
    window.setSystemParams(true);
  }
  const MapLoadResult result = window.load(out.map);
  if (!result.error.empty()) {
    out.error = result.error;
    return out;
  }
  // A zero image is no parameters at all (a backup made while the controller's parameters
  // were unknown carries none).
  out.hasParams = result.paramsReplaced &&
                  std::any_of(out.map.params().begin(), out.map.params().end(), [](std::uint8_t b) { return b != 0; });
  return out;
}

}  // namespace zelt

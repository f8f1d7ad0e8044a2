/*
 * Holds the layout table of the parameters window's value fields, together with the range checks
 * and messages built on it. kFields is indexed by the ParamField enumerator, which a compile-time
 * check enforces, so paramFieldInfo is a direct lookup. member maps each enumerator to its
 * ParamValues member for both reading and writing. Range checks, stored values and input notes
 * treat the three speed fields apart, because a speed reads back as whatever its period code
 * gives. Numbers in messages are formatted with printf-style formatting and then given the
 * caller's decimal separator.
 */
#include "params/param_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "params/encodings.h"

#include "text/params_texts.h"
#include "text/text_args.h"

namespace zelt {

namespace {

using F = ParamField;
namespace t = text;

// The layout table of the image: range, step and default in the window. Fields without a stated step
// move by whole units.
constexpr std::array<ParamFieldInfo, 21> kFields = {{
    {F::EPHHDelay, "EPHHDelay", t::kEPHHDelayCaption, 0, 2.5, 0.1, 1, 0},
    {F::MaxRPM, "MaxRPM", t::kMaxRPMCaption, 400, 13000, 1, 0, 5900},
    {F::Oktan, "Oktan", t::kOktanCaption, -16, 16, 0.5, 1, 0},
    {F::CalibrVolt, "CalibrVolt", t::kCalibrVoltCaption, -10, 10, 0.01, 2, 0},
    {F::DPKVTotal, "DPKVTotal", t::kDPKVTotalCaption, 2, 254, 1, 0, 132},
    {F::DPKVDNOVMT, "DPKVDNOVMT", t::kDPKVDNOVMTCaption, 1, 127, 1, 0, 66},
    {F::DPKVCorrection, "DPKVCorrection", t::kDPKVCorrectionCaption, -10, 10, 1, 0, 0},
    {F::DHCorrection, "DHCorrection", t::kDHCorrectionCaption, -30, 30, 0.5, 1, 0},
    {F::DTColdLevel, "DTColdLevel", t::kDTColdLevelCaption, 0, 5, 0.01, 2, 0},
    {F::DTHotLevel, "DTHotLevel", t::kDTHotLevelCaption, 0, 5, 0.01, 2, 0},
    {F::DTHHon, "DTHHon", {}, -30, 125, 1, 0, 0},
    {F::RPMHH, "RPMHH", t::kRPMHHCaption, 400, 2500, 1, 0, 850},
    {F::MaxUOZHH, "MaxUOZHH", t::kMaxUOZHHCaption, 20, 40, 0.5, 1, 20},
    {F::DADNU, "DADNU", t::kDADNUCaption, 0, 5, 0.01, 2, 4.5},
    {F::DADOffset1, "DADOffset1", t::kDADOffset1Caption, 0, 5, 0.01, 2, 1.5},
    {F::DADOffset16, "DADOffset16", t::kDADOffset16Caption, 0, 5, 0.01, 2, 4},
    {F::BuzzTempValue, "BuzzTempValue", {}, 0, 125, 1, 0, 0},
    {F::BuzzNaprValue, "BuzzNaprValue", {}, 0, 15, 0.1, 1, 0},
    {F::BuzzRPMValue, "BuzzRPMValue", {}, 400, 20000, 10, 0, 410},
    {F::Debug1, "Debug1", t::kDebug1Caption, 0, 1023, 1, 0, 0},
    {F::Debug2, "Debug2", t::kDebug2Caption, 0, 1023, 1, 0, 0},
}};

// Walks the table at compile time and fails on the first entry whose field does not equal its
// position, so a reordered table or enum stops the build.
constexpr bool fieldsInEnumOrder() {
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (static_cast<std::size_t>(kFields[i].field) != i) return false;
  }
  return true;
}
static_assert(fieldsInEnumOrder(), "paramFieldInfo indexes the table by the enumerator");

// One switch serves both the reading and the writing access.
template <typename Values>
auto member(Values& v, ParamField field) -> decltype(&v.EPHHDelay) {
  // With a const ParamValues the return type becomes pointer to const double, so the same switch
  // serves both paramFieldValue and setParamFieldValue. Every member listed is a double.
  switch (field) {
    case F::EPHHDelay: return &v.EPHHDelay;
    case F::MaxRPM: return &v.MaxRPM;
    case F::Oktan: return &v.Oktan;
    case F::CalibrVolt: return &v.CalibrVolt;
    case F::DPKVTotal: return &v.DPKVTotal;
    case F::DPKVDNOVMT: return &v.DPKVDNOVMT;
    case F::DPKVCorrection: return &v.DPKVCorrection;
    case F::DHCorrection: return &v.DHCorrection;
    case F::DTColdLevel: return &v.DTColdLevel;
    case F::DTHotLevel: return &v.DTHotLevel;
    case F::DTHHon: return &v.DTHHon;
    case F::RPMHH: return &v.RPMHH;
    case F::MaxUOZHH: return &v.MaxUOZHH;
    case F::DADNU: return &v.DADNU;
    case F::DADOffset1: return &v.DADOffset1;
    case F::DADOffset16: return &v.DADOffset16;
    case F::BuzzTempValue: return &v.BuzzTempValue;
    case F::BuzzNaprValue: return &v.BuzzNaprValue;
    case F::BuzzRPMValue: return &v.BuzzRPMValue;
    case F::Debug1: return &v.Debug1;
    case F::Debug2: return &v.Debug2;
  }
  return &v.Debug2;  // not reached: every enumerator is listed
}

}  // namespace

// A linear search of the six entries: a count of 8 gives 5, and a count of 7 gives −1.
int cylCountIndex(int count) {
  const auto* it = std::find(kCylCountItems.begin(), kCylCountItems.end(), count);
  return it == kCylCountItems.end() ? -1 : static_cast<int>(it - kCylCountItems.begin());
}

std::span<const ParamFieldInfo> paramFields() {
  return kFields;
}

const ParamFieldInfo& paramFieldInfo(ParamField field) {
  // There is no bounds check here; the static_assert on table order is what makes the enumerator a
  // valid index.
  return kFields[static_cast<std::size_t>(field)];
}

double paramFieldValue(const ParamValues& values, ParamField field) {
  return *member(values, field);
}

void setParamFieldValue(ParamValues& values, ParamField field, double value) {
  *member(values, field) = value;
}

double clampToParamField(ParamField field, double value) {
  const auto& info = paramFieldInfo(field);
  // Clamps to the table's min and max only. A speed is not moved to a value that its period code
  // reproduces; paramFieldStoredValue reports that separately.
  return std::clamp(value, info.min, info.max);
}

namespace {
bool isSpeedField(ParamField field) {
  return field == ParamField::RPMHH || field == ParamField::MaxRPM || field == ParamField::BuzzRPMValue;
}
}  // namespace

bool paramFieldInRange(ParamField field, double value) {
  const ParamFieldInfo& info = paramFieldInfo(field);
  // NaN and infinities are always out of range, so they end up in the out-of-range question rather
  // than in a comparison.
  if (!std::isfinite(value)) return false;
  // Non-positive speeds skip the code comparison and fail the plain check below, because every
  // speed field's minimum is 400.
  if (isSpeedField(field) && value > 0) {
    // A speed is what its period code gives back: 13000 rpm is stored as 769, which reads back
    // as 13003. The range holds what the codes of its limits hold.
    const auto code = periodCode(value);
    // A faster speed has a smaller period code, so the bounds swap: the code must lie between the
    // code of max and the code of min.
    return code >= periodCode(info.max) && code <= periodCode(info.min);
  }
  return value >= info.min && value <= info.max;
}

std::vector<ParamField> outOfRangeFields(const ParamValues& values) {
  std::vector<ParamField> out;
  // Iterates the table itself, so the result follows the enumerator order and lists each failing
  // field once.
  for (const ParamFieldInfo& info : kFields) {
    if (!paramFieldInRange(info.field, paramFieldValue(values, info.field))) {
      out.push_back(info.field);
    }
  }
  return out;
}

namespace {
std::string formatValue(double value, int decimals) {
  char buffer[64];
  // The decimal separator comes from the current C locale; formatWith below replaces it with the
  // caller's choice.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}
}  // namespace

std::string paramFieldRangeText(ParamField field) {
  const ParamFieldInfo& info = paramFieldInfo(field);
  return std::string(text::kRangeFrom) + formatValue(info.min, info.decimals) + std::string(text::kRangeTo) +
         formatValue(info.max, info.decimals);
}

std::string outOfRangeQuestion(const ParamValues& values, const std::vector<ParamField>& fields) {
  std::string out(text::kOutOfRangeQuestionHead);
  for (ParamField field : fields) {
    const ParamFieldInfo& info = paramFieldInfo(field);
    out += "\n";
    // Fields labelled by a box have an empty caption, so BuzzTempValue, BuzzNaprValue,
    // BuzzRPMValue and DTHHon show their control names instead.
    out += info.caption.empty() ? info.name : info.caption;
    out += ": ";
    out += formatValue(paramFieldValue(values, field), info.decimals);
    out += " (";
    out += paramFieldRangeText(field);
    out += ")";
  }
  out += "\n";
  out += text::kOutOfRangeQuestionTail;
  return out;
}

double paramFieldStoredValue(ParamField field, double value) {
  // NaN or infinity is returned as it is rather than passed to periodCode; non-speed fields are
  // never moved.
  if (!isSpeedField(field) || !std::isfinite(value)) return value;
  return static_cast<double>(periodCodeToRpm(periodCode(value)));
}

namespace {
std::string formatWith(double value, int decimals, char separator) {
  std::string out = formatValue(value, decimals);
  for (char& c : out) {
    if (c == '.' || c == ',') c = separator;  // whatever the C locale gave
  }
  return out;
}
}  // namespace

std::string croppedValueNote(double typed, double min, double max, int decimals, char decimalSeparator) {
  if (!std::isfinite(typed)) return {};
  const double clamped = std::clamp(typed, min, max);
  // The check is exact equality: a value inside [min, max] passes through clamp unchanged, so only
  // a cropped value produces a note.
  if (clamped == typed) return {};
  const std::string range = std::string(text::kRangeFrom) + formatWith(min, decimals, decimalSeparator) +
                            std::string(text::kRangeTo) + formatWith(max, decimals, decimalSeparator);
  // The three arguments fill kClippedNote in order: the typed value, the range, and the cropped
  // value.
  return texts::withArgs(text::kClippedNote, {formatWith(typed, decimals, decimalSeparator), range,
                                              formatWith(clamped, decimals, decimalSeparator)});
}

std::string paramFieldInputNote(ParamField field, double typed, char decimalSeparator) {
  if (!std::isfinite(typed)) return {};
  const ParamFieldInfo& info = paramFieldInfo(field);
  const double clamped = std::clamp(typed, info.min, info.max);
  // The period note is based on the cropped value, not the typed one. Typing 14000 for MaxRPM
  // crops it to 13000, which reads back as 13003, so both notes are joined. Typing 6200 gives only
  // the note that it will be 6203.
  const double stored = paramFieldStoredValue(field, clamped);
  std::string note = croppedValueNote(typed, info.min, info.max, info.decimals, decimalSeparator);
  if (stored != clamped) {
    if (!note.empty()) note += text::kNotesJoin;
    note += texts::withArgs(text::kPeriodCodeNote, {formatWith(stored, 0, decimalSeparator)});
  }
  return note;
}

}  // namespace zelt

#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The values of the parameters window in engineering units: every control whose value
// lives in the parameter image. Members carry the controls' names, so a window binds control X to
// member X. The window's other state (`AutoCalibrDAD`, the box "Коррекция ХХ c t") is not in the
// image and not here.
namespace zelt {

// The entries of `CylCount`, in list order.
inline constexpr std::array<int, 6> kCylCountItems = {2, 3, 4, 5, 6, 8};
// Index of a cylinder count in the list, −1 when the list has no such entry.
[[nodiscard]] int cylCountIndex(int count);

struct ParamValues {
  int CylCount = 4;  // the number shown by the chosen entry of `CylCount`
  double EPHHDelay = 0;
  double MaxRPM = 5900;
  double Oktan = 0;
  double CalibrVolt = 0;
  double DPKVTotal = 132;
  double DPKVDNOVMT = 66;
  double DPKVCorrection = 0;
  double DHCorrection = 0;
  bool EnableDT = false;
  bool Digital_DT = false;
  double DTColdLevel = 0;
  double DTHotLevel = 0;
  double DTHHon = 0;
  bool RPMHHOn = false;
  double RPMHH = 850;
  double MaxUOZHH = 20;
  double DADNU = 4.5;
  double DADOffset1 = 1.5;
  double DADOffset16 = 4;
  bool BuzzTemp = false;
  double BuzzTempValue = 0;
  bool BuzzNapr = false;
  double BuzzNaprValue = 0;
  bool BuzzRPM = false;
  double BuzzRPMValue = 410;  // the design value; a box cleared later shows 400
  bool Ext2Check = false;     // "Внеш. №1": external input №1 switches the fuel
  int Ext2Group = 0;          // 0 "Бензин", 1 "Газ"
  bool Ext1Check = false;     // "Внеш. №2": external input №2 switches the curve set
  int Ext1Group = 0;          // 0 "Кривая 1", 1 "Кривая 2"
  double Debug1 = 0;
  double Debug2 = 0;

  bool operator==(const ParamValues&) const = default;
};

// The value fields (spin edits) of the parameters window.
enum class ParamField {
  EPHHDelay,
  MaxRPM,
  Oktan,
  CalibrVolt,
  DPKVTotal,
  DPKVDNOVMT,
  DPKVCorrection,
  DHCorrection,
  DTColdLevel,
  DTHotLevel,
  DTHHon,
  RPMHH,
  MaxUOZHH,
  DADNU,
  DADOffset1,
  DADOffset16,
  BuzzTempValue,
  BuzzNaprValue,
  BuzzRPMValue,
  Debug1,
  Debug2,
};

// Range, step and design value of a value field (from the image's layout table); `decimals` is what the
// step needs to show. A field limits the user's input to its range when the user leaves it; values
// set by unpack are taken as they come (an all-zero image gives `RPMHH` 10 000 000).
struct ParamFieldInfo {
  ParamField field;
  std::string_view name;     // the control's name
  std::string_view caption;  // its label; empty where a box labels it (buzzer values, `DTHHon`)
  double min;
  double max;
  double step;
  int decimals;
  double defaultValue;
};

[[nodiscard]] std::span<const ParamFieldInfo> paramFields();
[[nodiscard]] const ParamFieldInfo& paramFieldInfo(ParamField field);

[[nodiscard]] double paramFieldValue(const ParamValues& values, ParamField field);
void setParamFieldValue(ParamValues& values, ParamField field, double value);

// The user's rule for a value field: crop to the field's range.
[[nodiscard]] double clampToParamField(ParamField field, double value);

// Whether a value lies within its field's range. An image from a controller or a file may hold
// anything: such a value is shown as it is and marked, never cropped behind the user's back.
[[nodiscard]] bool paramFieldInRange(ParamField field, double value);
// The fields whose values lie outside their ranges, in the order of the fields.
[[nodiscard]] std::vector<ParamField> outOfRangeFields(const ParamValues& values);
// "от MIN до MAX" of a field, with the field's decimals.
[[nodiscard]] std::string paramFieldRangeText(ParamField field);
// The question before a write of values outside their ranges: one line per field with its
// caption (its control's name where it has none), the value and the range.
[[nodiscard]] std::string outOfRangeQuestion(const ParamValues& values,
                                             const std::vector<ParamField>& fields);

// What a value comes back as after pack and unpack where the encoding moves it: engine speeds go
// through the period code (6500 rpm is stored as 1538 and reads back as 6501). Other fields give
// the value unchanged.
[[nodiscard]] double paramFieldStoredValue(ParamField field, double value);

// "TYPED вне пределов (от MIN до MAX): взято CROPPED" for a typed value outside [min, max], with
// `decimals` places and `decimalSeparator`; empty for a value within them.
[[nodiscard]] std::string croppedValueNote(double typed, double min, double max, int decimals,
                                           char decimalSeparator = ',');

// What the parameters window says when a typed value is not what will be stored: the range when
// the value was cropped to it, and what a speed reads back as through its period code (6200 rpm
// will be 6203). Empty when the value is kept as typed. Numbers are written with the field's
// decimals and `decimalSeparator`.
[[nodiscard]] std::string paramFieldInputNote(ParamField field, double typed, char decimalSeparator = ',');

}  // namespace zelt

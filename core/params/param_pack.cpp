/*
 * Converts between the 64-byte parameter image and the parameters window's values. PackEEPROM
 * writes the window's values into their bytes and bits in place. UnPackEEPROM reads them back in
 * the window's order and repeats the window's own value changes along the way. Both go through the
 * shared encoding helpers and the image accessors keyed by param_offset and param_bit. Pack never
 * writes the external switching byte: the applyExt functions set its bits one at a time as the
 * controls change, and unpack reads those bits back, inverting the ones that mean not used.
 * applyStartupDefaults seeds a few bytes when the window is created.
 */
#include "params/param_pack.h"

#include "params/encodings.h"
#include "params/image_fields.h"

namespace zelt {

namespace off = param_offset;
namespace bit = param_bit;

// Each value goes through the encoding that unpack reverses below. The order of these writes does
// not matter for the DAD offsets, because dadOffsetCode takes v.DADNU from the values rather than
// reading the DADNU word back from the image.
void PackEEPROM(const ParamValues& v, ParamImage& image) {
  setImageBit(image, off::kModeFlags, bit::kRPMHHOn, v.RPMHHOn);
  setImageByte(image, off::kCylCount, v.CylCount);
  setImageByte(image, off::kOktan, halfDegreesCode(v.Oktan));
  setImageByte(image, off::kMaxUOZHH, halfDegreesCode(v.MaxUOZHH));
  setImageWord(image, off::kRPMHH, periodCode(v.RPMHH));
  setImageWord(image, off::kMaxRPM, periodCode(v.MaxRPM));
  setImageWord(image, off::kDADNU, voltageCode(v.DADNU));
  setImageByte(image, off::kDHCorrection, halfDegreesCode(v.DHCorrection));
  setImageByte(image, off::kDTHHon, plainCode(v.DTHHon));
  setImageWord(image, off::kDTColdLevel, voltageCode(v.DTColdLevel));
  setImageWord(image, off::kDTHotLevel, voltageCode(v.DTHotLevel));
  setImageWord(image, off::kDADOffset1, dadOffsetCode(v.DADOffset1, v.DADNU));
  setImageWord(image, off::kDADOffset16, dadOffsetCode(v.DADOffset16, v.DADNU));
  setImageWord(image, off::kDebug1, plainCode(v.Debug1));
  setImageWord(image, off::kDebug2, plainCode(v.Debug2));
  setImageBit(image, off::kSensorFlags, bit::kEnableDT, v.EnableDT);
  setImageBit(image, off::kDigitalDT, bit::kDigitalDT, v.Digital_DT);
  setImageByte(image, off::kEPHHDelay, plainCode(v.EPHHDelay));
  setImageByte(image, off::kDPKVTotal, plainCode(v.DPKVTotal));
  setImageByte(image, off::kDPKVDNOVMT, plainCode(v.DPKVDNOVMT));
  setImageByte(image, off::kDPKVCorrection, plainCode(v.DPKVCorrection));
  setImageByte(image, off::kCalibrVolt, tenthVoltsCode(v.CalibrVolt));
  // The buzzer values go in whatever the state of their boxes: a cleared box has already set its
  // value to 0. The speed is the exception: its box decides, since a cleared box shows 400.
  setImageByte(image, off::kBuzzTemp, plainCode(v.BuzzTempValue));
  setImageByte(image, off::kBuzzNapr, tenthVoltsCode(v.BuzzNaprValue));
  // Word 0 marks the speed buzzer as off. Unpack turns code 0 back into 400 with the box cleared,
  // whatever speed the field held when pack ran.
  setImageWord(image, off::kBuzzRPM, v.BuzzRPM ? periodCode(v.BuzzRPMValue) : 0);
}

void UnPackEEPROM(const ParamImage& image, ParamValues& v) {
  // 1. An entry is chosen only when one shows the same number; otherwise the selection stays.
  const int cylinders = imageByte(image, off::kCylCount);
  // cylCountIndex gives −1 for a count outside {2, 3, 4, 5, 6, 8}. For example, a byte of 7 leaves
  // CylCount at its previous value, such as the default 4.
  if (cylCountIndex(cylinders) >= 0) v.CylCount = cylinders;
  // 2.–4.
  v.Oktan = halfDegreesValue(imageSignedByte(image, off::kOktan));
  v.MaxUOZHH = halfDegreesValue(imageByte(image, off::kMaxUOZHH));
  v.RPMHH = static_cast<double>(periodCodeToRpm(imageWord(image, off::kRPMHH)));
  v.MaxRPM = static_cast<double>(periodCodeToRpm(imageWord(image, off::kMaxRPM)));
  v.DHCorrection = halfDegreesValue(imageSignedByte(image, off::kDHCorrection));
  v.DADNU = voltageValue(imageSignedWord(image, off::kDADNU));
  // 5.
  v.RPMHHOn = imageBit(image, off::kModeFlags, bit::kRPMHHOn);
  // 6.–7.
  v.DTHHon = imageSignedByte(image, off::kDTHHon);
  v.DTColdLevel = voltageValue(imageWord(image, off::kDTColdLevel));
  v.DTHotLevel = voltageValue(imageWord(image, off::kDTHotLevel));
  // The offsets are decoded against the raw DADNU word of the image, read again here as a signed
  // word, not against the volts already stored in v.DADNU.
  const auto dadnu = imageSignedWord(image, off::kDADNU);
  v.DADOffset1 = dadOffsetVolts(dadnu, imageSignedWord(image, off::kDADOffset1));
  v.DADOffset16 = dadOffsetVolts(dadnu, imageSignedWord(image, off::kDADOffset16));
  // 8. Clearing "Включить ДТ" clears "Цифровой"; step 10 then sets it from its own bit.
  v.EPHHDelay = imageByte(image, off::kEPHHDelay);
  v.EnableDT = imageBit(image, off::kSensorFlags, bit::kEnableDT);
  if (!v.EnableDT) v.Digital_DT = false;
  // 9.
  v.DPKVTotal = imageByte(image, off::kDPKVTotal);
  v.DPKVDNOVMT = imageByte(image, off::kDPKVDNOVMT);
  v.DPKVCorrection = imageSignedByte(image, off::kDPKVCorrection);
  v.CalibrVolt = tenthVoltsValue(imageSignedByte(image, off::kCalibrVolt));
  // 10.
  v.Digital_DT = imageBit(image, off::kDigitalDT, bit::kDigitalDT);
  // 11. The boxes' reactions rewrite byte 1 with the bits just read, so the image stays as it is.
  v.Ext2Check = !imageBit(image, off::kExternalSwitching, bit::kExt1NotUsed);
  v.Ext2Group = imageBit(image, off::kExternalSwitching, bit::kFixedGas) ? 1 : 0;
  v.Ext1Check = !imageBit(image, off::kExternalSwitching, bit::kExt2NotUsed);
  v.Ext1Group = imageBit(image, off::kExternalSwitching, bit::kFixedCurve2) ? 1 : 0;
  // 12.
  v.Debug1 = imageWord(image, off::kDebug1);
  v.Debug2 = imageWord(image, off::kDebug2);
  // 13.–14.
  v.BuzzTempValue = imageSignedByte(image, off::kBuzzTemp);
  v.BuzzNaprValue = tenthVoltsValue(imageByte(image, off::kBuzzNapr));
  const auto buzzCode = imageWord(image, off::kBuzzRPM);
  // Code 0 is the off marker that pack writes for a cleared box; any other code is converted to
  // its speed.
  v.BuzzRPMValue = buzzCode == 0 ? 400.0 : static_cast<double>(periodCodeToRpm(buzzCode));
  // 15. The boxes last; a cleared box puts its value to 0 or 400.
  v.BuzzTemp = v.BuzzTempValue != 0;
  v.BuzzNapr = v.BuzzNaprValue != 0;
  // The test is strictly above 400, so a speed that reads back as exactly 400 also leaves the box
  // cleared.
  v.BuzzRPM = v.BuzzRPMValue > 400;
  if (!v.BuzzRPM) v.BuzzRPMValue = 400;
}

void applyStartupDefaults(ParamImage& image) {
  setImageByte(image, off::kExternalSwitching, 3);
  setImageByte(image, off::kIdleValveMode, 2);
  setImageWord(image, off::kIdleValveOff, periodCode(1700));
  setImageWord(image, off::kIdleValveOn, periodCode(1900));
}

// Only this one bit changes. The other bits of the external switching byte keep whatever the other
// controls or applyStartupDefaults left there.
void applyExt2Check(ParamImage& image, bool checked) {
  setImageBit(image, off::kExternalSwitching, bit::kExt1NotUsed, !checked);
}

void applyExt1Check(ParamImage& image, bool checked) {
  setImageBit(image, off::kExternalSwitching, bit::kExt2NotUsed, !checked);
}

void applyExt2Group(ParamImage& image, int index) {
  setImageBit(image, off::kExternalSwitching, bit::kFixedGas, index == 1);
}

void applyExt1Group(ParamImage& image, int index) {
  setImageBit(image, off::kExternalSwitching, bit::kFixedCurve2, index == 1);
}

}  // namespace zelt

#pragma once

#include "params/param_image.h"
#include "params/param_values.h"

// The two conversions between the parameter image and the parameters window.
namespace zelt {

// Pack: writes bytes 0, 2..8, 11..25, 29, 32..35 and 44..47, bit 1 of byte 9, bit 0 of byte 30 and
// bit 0 of byte 31 from the values, in place. Every other byte and bit of the image is left as it
// was: byte 1 (written at once by the external switching controls), byte 10, bytes 48..63 and
// everything of the extra parameters window.
void PackEEPROM(const ParamValues& values, ParamImage& image);

// Unpack: reads the same bytes and bits plus byte 1 into the values, in the window's order, with
// the window's reactions that change values applied on the way:
// - a cylinder count that is not in the list leaves `CylCount` as it was;
// - the buzzer boxes are ticked from their values, and a cleared box forces its value (0, or 400
//   for the speed), as the box's reaction does.
// `Digital_DT` is read after `EnableDT`, so it keeps the bit of byte 31 even when `EnableDT` is clear.
void UnPackEEPROM(const ParamImage& image, ParamValues& values);

// What the parameters window writes into the image when it is created: byte 1 = 3 (no external
// input used, petrol, curve set 1), byte 36 = 2 (idle valve by "Обороты"), the word at 37 = 5882
// (1700 rpm, switch-off) and the word at 39 = 5263 (1900 rpm, switch-on). The rest is left alone.
void applyStartupDefaults(ParamImage& image);

// The external switching controls write byte 1 at once (as the user ticks them); pack never does.
// `Ext2Check` ("Внеш. №1") ticked clears bit 0, cleared sets it.
void applyExt2Check(ParamImage& image, bool checked);
// `Ext1Check` ("Внеш. №2") ticked clears bit 1, cleared sets it.
void applyExt1Check(ParamImage& image, bool checked);
// `Ext2Group`: 0 "Бензин" clears bit 4, 1 "Газ" sets it.
void applyExt2Group(ParamImage& image, int index);
// `Ext1Group`: 0 "Кривая 1" clears bit 5, 1 "Кривая 2" sets it.
void applyExt1Group(ParamImage& image, int index);

}  // namespace zelt

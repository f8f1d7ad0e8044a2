#pragma once

#include <cstddef>
#include <cstdint>

#include "params/param_image.h"

// Field access to the parameter image: little-endian words, two's-complement signed fields, and
// single bits. Writers keep the low 8 or 16 bits of the integer they are given and touch nothing else.
namespace zelt {

// Offsets of the image. Byte 10 and bytes 48..63 belong to the controller alone.
namespace param_offset {
inline constexpr std::size_t kCylCount = 0;
inline constexpr std::size_t kExternalSwitching = 1;
inline constexpr std::size_t kOktan = 2;
inline constexpr std::size_t kMaxUOZHH = 3;
inline constexpr std::size_t kRPMHH = 4;
inline constexpr std::size_t kMaxRPM = 6;
inline constexpr std::size_t kEPHHDelay = 8;
inline constexpr std::size_t kModeFlags = 9;
inline constexpr std::size_t kDPKVTotal = 11;
inline constexpr std::size_t kDPKVDNOVMT = 12;
inline constexpr std::size_t kDPKVCorrection = 13;
inline constexpr std::size_t kDHCorrection = 14;
inline constexpr std::size_t kDTHHon = 15;
inline constexpr std::size_t kDTColdLevel = 16;
inline constexpr std::size_t kDTHotLevel = 18;
inline constexpr std::size_t kDADNU = 20;
inline constexpr std::size_t kDADOffset16 = 22;
inline constexpr std::size_t kDADOffset1 = 24;
inline constexpr std::size_t kPowerMode = 26;
inline constexpr std::size_t kPowerThreshold = 27;
inline constexpr std::size_t kCalibrVolt = 29;
inline constexpr std::size_t kSensorFlags = 30;
inline constexpr std::size_t kDigitalDT = 31;
inline constexpr std::size_t kDebug1 = 32;
inline constexpr std::size_t kDebug2 = 34;
inline constexpr std::size_t kIdleValveMode = 36;
inline constexpr std::size_t kIdleValveOff = 37;  // `EPHHOff`
inline constexpr std::size_t kIdleValveOn = 39;   // `EPHHOn`
inline constexpr std::size_t kDh4Mode = 41;
inline constexpr std::size_t kDh4Threshold = 42;
inline constexpr std::size_t kBuzzTemp = 44;
inline constexpr std::size_t kBuzzRPM = 45;
inline constexpr std::size_t kBuzzNapr = 47;
}  // namespace param_offset

// Bits of the flag bytes.
namespace param_bit {
// Byte 1: external switching.
inline constexpr int kExt1NotUsed = 0;  // "Внеш. №1" clear: fuel fixed by bit 4
inline constexpr int kExt2NotUsed = 1;  // "Внеш. №2" clear: curve set fixed by bit 5
inline constexpr int kFixedGas = 4;
inline constexpr int kFixedCurve2 = 5;
// Byte 9: mode flags.
inline constexpr int kManySpark = 0;
inline constexpr int kRPMHHOn = 1;
inline constexpr int kStatSpark = 2;
inline constexpr int kEndInverse = 4;
// Byte 30: sensor flags.
inline constexpr int kEnableDT = 0;
inline constexpr int kEnableV = 1;
inline constexpr int kInvertDUI = 2;
inline constexpr int kInvertDNO = 3;
inline constexpr int kMode36_1 = 5;
// Byte 31.
inline constexpr int kDigitalDT = 0;
}  // namespace param_bit

[[nodiscard]] inline std::uint8_t imageByte(const ParamImage& image, std::size_t offset) {
  return image[offset];
}
[[nodiscard]] inline std::int8_t imageSignedByte(const ParamImage& image, std::size_t offset) {
  return static_cast<std::int8_t>(image[offset]);
}
[[nodiscard]] inline std::uint16_t imageWord(const ParamImage& image, std::size_t offset) {
  return static_cast<std::uint16_t>(image[offset] | (image[offset + 1] << 8));
}
[[nodiscard]] inline std::int16_t imageSignedWord(const ParamImage& image, std::size_t offset) {
  return static_cast<std::int16_t>(imageWord(image, offset));
}
[[nodiscard]] inline bool imageBit(const ParamImage& image, std::size_t offset, int bit) {
  return ((image[offset] >> bit) & 1U) != 0;
}

inline void setImageByte(ParamImage& image, std::size_t offset, std::int64_t value) {
  image[offset] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) & 0xFFU);
}
inline void setImageWord(ParamImage& image, std::size_t offset, std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  image[offset] = static_cast<std::uint8_t>(bits & 0xFFU);
  image[offset + 1] = static_cast<std::uint8_t>((bits >> 8) & 0xFFU);
}
inline void setImageBit(ParamImage& image, std::size_t offset, int bit, bool on) {
  const auto mask = static_cast<std::uint8_t>(1U << bit);
  image[offset] = static_cast<std::uint8_t>(on ? (image[offset] | mask) : (image[offset] & ~mask));
}

}  // namespace zelt

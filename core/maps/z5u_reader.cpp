/*
 * Decodes the free edition's map file by reading fields in declaration order through a cursor. The
 * order is format number, an unused word, the start and idle curves, then the load curves slot by
 * slot. Every field is four little-endian bytes, with curve values read as singles.
 */
#include "maps/z5u_reader.h"

#include <bit>
#include <cstddef>

namespace zelt {
namespace {

class LittleEndianCursor {
 public:
  explicit LittleEndianCursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  std::uint32_t next32() {
    std::uint32_t value = 0;
    // The position advances even past the end, so once the data runs out every further read gives
    // 0; bytes 04 00 00 00 give 4.
    for (int b = 0; b < 4; ++b, ++m_at) {
      const std::uint8_t byte = m_at < m_bytes.size() ? m_bytes[m_at] : 0;
      value |= static_cast<std::uint32_t>(byte) << (8 * b);
    }
    return value;
  }
  // The 32 bits are reinterpreted as a single, not converted as an integer.
  float nextFloat() { return std::bit_cast<float>(next32()); }

 private:
  std::span<const std::uint8_t> m_bytes;
  std::size_t m_at = 0;
};

}  // namespace

Z5uFile readZ5u(std::span<const std::uint8_t> fileBytes) {
  LittleEndianCursor in(fileBytes);
  Z5uFile file;
  file.format = static_cast<std::int32_t>(in.next32());
  file.unused = static_cast<std::int32_t>(in.next32());
  for (float& v : file.start) v = in.nextFloat();
  for (float& v : file.idle) v = in.nextFloat();
  for (auto& curve : file.load) {
    for (float& v : curve) v = in.nextFloat();
  }
  return file;
}

}  // namespace zelt

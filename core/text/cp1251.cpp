/*
 * Converts between code page 1251 bytes and UTF-8, and upper-cases code page 1251 text. Decoding
 * looks each high byte up in a 128-entry table and writes the code point as UTF-8. Encoding parses
 * each UTF-8 sequence back to a code point and searches the same table for its byte. Bytes below
 * 0x80 pass through unchanged both ways; anything without a counterpart becomes U+FFFD when
 * decoding or the caller's replacement byte when encoding.
 */
#include "text/cp1251.h"

#include <array>
#include <cstdint>

namespace zelt {
namespace {

// Unicode code points of the bytes 0x80..0xFF; 0 marks the one unassigned byte (0x98).
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// Writes one to three bytes, chosen by range. Every value passed here is a table entry or U+FFFD,
// all below 0x10000, so no four-byte form is needed. Example: 0xE9 gives 0xC0|(0xE9>>6) = 0xC3,
// then 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Returns the byte for a code point, or -1 when the code page has none. ASCII maps to itself;
// anything else is found by a linear search of the table.
int encodeOne(char32_t cp) {
  if (cp < 0x80) {
    return static_cast<int>(cp);
  }
  for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
    if (kHighHalf[i] != 0 && kHighHalf[i] == cp) {
      return static_cast<int>(0x80 + i);
    }
  }
  return -1;
}

}  // namespace

std::string cp1251ToUtf8(std::string_view bytes) {
  std::string out;
  // This is only an estimate: each high byte grows to two or three bytes, and U+FFFD becomes EF BF
  // BD.
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      const char16_t cp = kHighHalf[b - 0x80];
      appendUtf8(out, cp == 0 ? char32_t{0xFFFD} : char32_t{cp});
    }
  }
  return out;
}

std::string utf8ToCp1251(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b0 = static_cast<std::uint8_t>(utf8[i]);
    char32_t cp = 0;
    std::size_t len = 0;
    if (b0 < 0x80) {
      cp = b0;
      len = 1;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1F;
      len = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F;
      len = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07;
      len = 4;
    } else {
      // A byte that cannot start a sequence, such as a stray continuation byte or 0xF8 and above,
      // costs one replacement and one step.
      out.push_back(replacement);
      ++i;
      continue;
    }
    bool ok = i + len <= utf8.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto bk = static_cast<std::uint8_t>(utf8[i + k]);
      if ((bk & 0xC0) != 0x80) {
        ok = false;
      } else {
        cp = (cp << 6) | (bk & 0x3F);
      }
    }
    // A sequence cut off by the end of input, or by a byte without the 10xxxxxx pattern, gives one
    // replacement and resumes at the next byte. So a lone 0xC3 at the end yields a single
    // replacement.
    if (!ok) {
      out.push_back(replacement);
      ++i;
      continue;
    }
    // Four-byte sequences decode above 0xFFFF and match no table entry, so they also become the
    // replacement.
    const int code = encodeOne(cp);
    out.push_back(code < 0 ? replacement : static_cast<char>(code));
    i += len;
  }
  return out;
}

std::string cp1251ToUpper(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) {
    const auto b = static_cast<std::uint8_t>(c);
    int up = b;
    // Latin a..z and the block 0xE0..0xFF both sit 0x20 above their capitals, so 0xE0 becomes
    // 0xC0. The other lower-case letters are paired one by one.
    if (b >= 'a' && b <= 'z') {
      up = b - 0x20;
    } else if (b >= 0xE0) {  // а..я
      up = b - 0x20;
    } else if (b == 0xB8) {  // ё
      up = 0xA8;
    } else if (b == 0x83) {  // ѓ
      up = 0x81;
    } else if (b == 0x90) {  // ђ
      up = 0x80;
    } else if (b == 0x9A || b == 0x9C || b == 0x9D || b == 0x9E || b == 0x9F) {  // љ њ ќ ћ џ
      up = b - 0x10;
    } else if (b == 0xA2) {  // ў
      up = 0xA1;
    } else if (b == 0xB3) {  // і
      up = 0xB2;
    } else if (b == 0xB4) {  // ґ
      up = 0xA5;
    } else if (b == 0xBA) {  // є
      up = 0xAA;
    } else if (b == 0xBC) {  // ј
      up = 0xA3;
    } else if (b == 0xBE) {  // ѕ
      up = 0xBD;
    } else if (b == 0xBF) {  // ї
      up = 0xAF;
    }
    c = static_cast<char>(up);
  }
  return out;
}

}  // namespace zelt

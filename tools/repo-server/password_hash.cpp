/*
 * Hashes password codes with OpenSSL's PBKDF2-HMAC-SHA256 under a random 16-byte salt and checks
 * codes against such hashes. hashPasswordCode writes "pbkdf2-sha256$iterations$salt$hash", both
 * salt and hash as lower-case hex. passwordCodeMatches splits that text, checks every field,
 * derives again with the stored salt and count, and compares in constant time.
 */
#include "password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

namespace zelt::repo {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kHashSize = 32;

std::string toHex(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return text;
}

// Only lower-case digits are accepted, matching what toHex writes; upper-case hex fails to parse.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An odd length fails at once; otherwise each pair of digits becomes one byte, and any bad digit
// fails the parse.
bool fromHex(std::string_view text, std::vector<std::uint8_t>& out) {
  if (text.size() % 2 != 0) {
    return false;
  }
  out.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hexValue(text[i]);
    const int low = hexValue(text[i + 1]);
    if (high < 0 || low < 0) {
      return false;
    }
    out.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return true;
}

bool derive(std::string_view code, const std::uint8_t* salt, std::size_t saltSize, unsigned iterations,
            std::uint8_t* out) {
  return PKCS5_PBKDF2_HMAC(code.data(), static_cast<int>(code.size()), salt, static_cast<int>(saltSize),
                           static_cast<int>(iterations), EVP_sha256(), static_cast<int>(kHashSize), out) == 1;
}

}  // namespace

std::optional<std::string> hashPasswordCode(std::string_view code, unsigned iterations) {
  // The same range is enforced when checking, so a hash written here always passes that check.
  if (iterations < kMinHashIterations || iterations > kMaxHashIterations) {
    return std::nullopt;
  }
  std::array<std::uint8_t, kSaltSize> salt{};
  // A failed random source returns nullopt instead of hashing with an all-zero salt.
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    return std::nullopt;
  }
  std::array<std::uint8_t, kHashSize> hash{};
  if (!derive(code, salt.data(), salt.size(), iterations, hash.data())) {
    return std::nullopt;
  }
  // The 16-byte salt gives 32 hex digits and the 32-byte hash 64.
  return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + toHex(salt.data(), salt.size()) +
         "$" + toHex(hash.data(), hash.size());
}

bool passwordCodeMatches(std::string_view code, std::string_view stored) {
  std::array<std::string_view, 4> parts;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The first three fields end at a '$'; the fourth takes what remains. Example: "a$b$c$d$e"
    // gives d$e as the hash field, rejected just below.
    const std::size_t end = i + 1 < parts.size() ? stored.find('$') : stored.size();
    if (end == std::string_view::npos) {
      return false;
    }
    parts[i] = stored.substr(0, end);
    // The min stops the final step from removing more than what remains.
    stored.remove_prefix(std::min(end + 1, stored.size()));
  }
  if (parts[0] != kScheme || parts[3].find('$') != std::string_view::npos) {
    return false;
  }
  unsigned iterations = 0;
  // The count must use the whole field: "12x" or an empty field fails.
  const auto [end, error] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
  if (error != std::errc() || end != parts[1].data() + parts[1].size() || iterations < kMinHashIterations ||
      iterations > kMaxHashIterations) {
    return false;
  }
  std::vector<std::uint8_t> salt;
  std::vector<std::uint8_t> expected;
  // Any non-empty salt length is accepted, but the hash must decode to exactly 32 bytes.
  if (!fromHex(parts[2], salt) || salt.empty() || !fromHex(parts[3], expected) ||
      expected.size() != kHashSize) {
    return false;
  }
  std::array<std::uint8_t, kHashSize> actual{};
  if (!derive(code, salt.data(), salt.size(), iterations, actual.data())) {
    return false;
  }
  // CRYPTO_memcmp takes the same time wherever the bytes differ.
  return CRYPTO_memcmp(actual.data(), expected.data(), kHashSize) == 0;
}

}  // namespace zelt::repo

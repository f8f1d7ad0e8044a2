#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelt::repo {

// Password codes are never stored as they came: each is kept as a salted PBKDF2-HMAC-SHA256
// hash, "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", so a copy of the database does
// not hand out the users' passwords (the code is only the password written in hexadecimal).
inline constexpr unsigned kDefaultHashIterations = 100000;
inline constexpr unsigned kMinHashIterations = 1000;
inline constexpr unsigned kMaxHashIterations = 10000000;

// A hash of the code with a fresh random salt; nullopt only when the system cannot give random
// bytes or the iteration count is out of range.
[[nodiscard]] std::optional<std::string> hashPasswordCode(std::string_view code, unsigned iterations);

// True when the code hashes to the stored hash. False for a stored text of any other shape.
// The comparison takes the same time wherever the hashes differ.
[[nodiscard]] bool passwordCodeMatches(std::string_view code, std::string_view stored);

}  // namespace zelt::repo

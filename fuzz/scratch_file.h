#pragma once
// A file of this process's own under /tmp holding the input, for harnesses whose code under
// test reads from a path. It is removed when the process ends.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zelt::fuzz {

// The path, made at the first call (later calls return it as it is). Never destroyed, so the
// clean-up at exit can still read it.
inline const std::string& scratchPath(const char* stem, const char* suffix = "") {
  static const std::string* const path = [stem, suffix] {
    auto* p = new std::string(std::string("/tmp/") + stem + "-" + std::to_string(::getpid()) + suffix);
    std::atexit([] { (void)std::remove(path->c_str()); });
    return p;
  }();
  return *path;
}

// Writes the input to the scratch file; false when it cannot be written.
inline bool writeScratch(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool whole = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && whole;
}

}  // namespace zelt::fuzz

#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace zelt {

// A read-only file read piece by piece at given offsets, so that a file of any size costs the
// same to read from anywhere in it.
class RandomAccessFile {
 public:
  // False, with the reason in `error`, when the file cannot be opened.
  bool open(const std::filesystem::path& path, std::string& error);
  void close();
  [[nodiscard]] bool isOpen() const { return m_in.is_open(); }
  // The size when the file was opened.
  [[nodiscard]] std::uint64_t size() const { return m_size; }
  // Fills `out` from `offset`; false when the file does not hold all of those bytes (it may have
  // shrunk since it was opened) or cannot be read.
  [[nodiscard]] bool readAt(std::uint64_t offset, std::span<std::uint8_t> out);

 private:
  std::ifstream m_in;
  std::uint64_t m_size = 0;
};

}  // namespace zelt

#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

#include "util/atomic_file.h"

namespace zelt {

// A file that grows by whole pieces, each pushed out to the system at once, so that a crash of
// the program loses at most the piece being written. A piece that cannot be written whole is cut
// off again and the file closed: what stays on disk always ends on a piece boundary.
class AppendFile {
 public:
  ~AppendFile() { close(); }

  // Creates the file (replacing one of that name) and writes `header`. On failure nothing of
  // the new file is left behind.
  [[nodiscard]] FileWriteResult create(const std::filesystem::path& path,
                                       std::span<const std::uint8_t> header);
  [[nodiscard]] FileWriteResult append(std::span<const std::uint8_t> bytes);
  void close();
  [[nodiscard]] bool isOpen() const { return m_out.is_open(); }
  [[nodiscard]] std::uint64_t size() const { return m_size; }
  [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

 private:
  std::ofstream m_out;
  std::filesystem::path m_path;
  std::uint64_t m_size = 0;
};

}  // namespace zelt

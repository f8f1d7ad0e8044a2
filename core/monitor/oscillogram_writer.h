#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "monitor/append_file.h"

namespace zelt {

// Records an oscillogram (.zfo): the magic, then two bytes per analyzer sample, a reserved 0
// and the sample.
class OscillogramWriter {
 public:
  [[nodiscard]] FileWriteResult create(const std::filesystem::path& path);
  // All samples of one received chunk go out in one write. After a failure the oscillogram is
  // closed and ends with the last whole sample.
  [[nodiscard]] FileWriteResult append(std::span<const std::uint8_t> samples);
  void close() { m_file.close(); }
  [[nodiscard]] bool isOpen() const { return m_file.isOpen(); }
  [[nodiscard]] std::uint64_t sampleCount() const { return m_samples; }

 private:
  AppendFile m_file;
  std::uint64_t m_samples = 0;
};

}  // namespace zelt

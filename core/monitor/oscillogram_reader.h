#pragma once

#include <cstdint>
#include <filesystem>

#include "monitor/log_reader.h"
#include "monitor/random_access_file.h"

namespace zelt {

// Reads an oscillogram (.zfo) sample by sample at any position.
class OscillogramReader {
 public:
  // Refused with "Формат данных не соответствует версии программы." when the magic differs.
  [[nodiscard]] LogOpenResult open(const std::filesystem::path& path);
  void close();
  [[nodiscard]] bool isOpen() const { return m_file.isOpen(); }
  [[nodiscard]] std::int64_t sampleCount() const { return m_count; }

  // The analyzer byte of sample `index`; the reserved byte before it is ignored.
  [[nodiscard]] bool readSample(std::int64_t index, std::uint8_t& sample);

 private:
  RandomAccessFile m_file;
  std::int64_t m_count = 0;
};

}  // namespace zelt

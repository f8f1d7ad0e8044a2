/*
 * Writes the magic as the whole header, then each chunk of samples as pairs of a 0 byte and the
 * sample, counting the samples only after a successful write.
 */
#include "monitor/oscillogram_writer.h"

#include "monitor/log_format.h"

namespace zelt {

FileWriteResult OscillogramWriter::create(const std::filesystem::path& path) {
  m_samples = 0;
  const Bytes header(kLogMagic.begin(), kLogMagic.end());
  return m_file.create(path, header);
}

FileWriteResult OscillogramWriter::append(std::span<const std::uint8_t> samples) {
  Bytes pieces;
  pieces.reserve(samples.size() * kOscillogramSampleSize);
  // For example, the samples {5, 9} become the bytes 0, 5, 0, 9.
  for (const std::uint8_t sample : samples) {
    pieces.push_back(0);
    pieces.push_back(sample);
  }
  FileWriteResult result = m_file.append(pieces);
  if (result.ok) {
    m_samples += samples.size();
  }
  return result;
}

}  // namespace zelt

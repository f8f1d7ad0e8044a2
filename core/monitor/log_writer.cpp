/*
 * Writes the log header (magic, flag byte and optional image) in one create call, then appends
 * each record, counting only those whose write succeeded.
 */
#include "monitor/log_writer.h"

#include "monitor/log_format.h"

namespace zelt {

FileWriteResult LogWriter::create(const std::filesystem::path& path, const CalibrationSet* calibration) {
  Bytes header(kLogMagic.begin(), kLogMagic.end());
  header.push_back(calibration != nullptr ? 1 : 0);
  if (calibration != nullptr) {
    const Bytes image = calibration->curveArrayImage();
    header.insert(header.end(), image.begin(), image.end());
  }
  // The count is reset before create, so a failed create still leaves a count of 0.
  m_records = 0;
  return m_file.create(path, header);
}

FileWriteResult LogWriter::append(const TelemetryRecord& record) {
  const TelemetryRecordBytes bytes = record.toBytes();
  FileWriteResult result = m_file.append(bytes);
  if (result.ok) {
    ++m_records;
  }
  return result;
}

}  // namespace zelt

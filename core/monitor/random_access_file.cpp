/*
 * Wraps a binary input stream. open records the size by seeking to the end, and readAt seeks to an
 * offset and succeeds only when the whole span was read.
 */
#include "monitor/random_access_file.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

namespace zelt {

bool RandomAccessFile::open(const std::filesystem::path& path, std::string& error) {
  close();
  std::error_code ec;
  // If the status query fails, this test is false and the open below decides the outcome.
  if (std::filesystem::is_directory(path, ec)) {
    error = std::strerror(EISDIR);
    return false;
  }
  m_in.open(path, std::ios::binary);
  if (!m_in.is_open()) {
    error = std::strerror(errno);
    return false;
  }
  m_in.seekg(0, std::ios::end);
  const std::streamoff end = m_in.tellg();
  m_in.seekg(0, std::ios::beg);
  if (!m_in || end < 0) {
    error = std::strerror(EIO);
    close();
    return false;
  }
  m_size = static_cast<std::uint64_t>(end);
  return true;
}

void RandomAccessFile::close() {
  if (m_in.is_open()) {
    m_in.close();
  }
  m_in.clear();
  m_size = 0;
}

bool RandomAccessFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (!m_in.is_open()) {
    return false;
  }
  constexpr auto kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max());
  // Keeps offset + size within streamoff, so neither the cast below nor the end of the read can
  // overflow.
  if (offset > kMaxOffset || out.size() > kMaxOffset - offset) {
    return false;
  }
  // Seeking on a stream in a failed state does nothing, so the flags are cleared first.
  m_in.clear();
  m_in.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
  if (!m_in) {
    m_in.clear();
    return false;
  }
  m_in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  const bool whole = m_in.gcount() == static_cast<std::streamsize>(out.size());
  // The flags are cleared after a short read as well, so the next call starts from a usable
  // stream.
  m_in.clear();
  return whole;
}

}  // namespace zelt

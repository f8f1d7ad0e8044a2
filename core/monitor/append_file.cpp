/*
 * Implements AppendFile by writing through an ofstream while counting the bytes known to be on
 * disk. create truncates or creates the file and writes the header through append, so both share
 * one failure path. On a failed write, append closes the stream and cuts the file back to that
 * count. Error texts join a prefix, the quoted path and the errno message.
 */
#include "monitor/append_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "text/monitor_texts.h"

namespace zelt {
namespace {

std::string quoted(const std::filesystem::path& path) {
  return "\"" + path.string() + "\"";
}

// errno is reset before each operation, so a nonzero value here belongs to that operation; with
// none the message has no reason part.
std::string reason() {
  const int e = errno;
  return e != 0 ? std::string(": ") + std::strerror(e) : std::string();
}

}  // namespace

FileWriteResult AppendFile::create(const std::filesystem::path& path, std::span<const std::uint8_t> header) {
  // Releases any earlier file and clears stream state, so a failed open is not mixed up with old
  // state.
  close();
  errno = 0;
  m_out.open(path, std::ios::binary | std::ios::trunc);
  if (!m_out.is_open()) {
    // Clears the failure state so a later create can try again on the same object.
    m_out.clear();
    return {false, std::string(kLogCreateFailedPrefix) + quoted(path) + reason()};
  }
  m_path = path;
  m_size = 0;
  FileWriteResult written = append(header);
  if (!written.ok) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
      std::filesystem::remove(path, ec);
    }
    // append has already closed the stream; clearing the path marks that no file is held.
    m_path.clear();
  }
  return written;
}

FileWriteResult AppendFile::append(std::span<const std::uint8_t> bytes) {
  if (!m_out.is_open()) {
    return {false, std::string(kLogWriteFailedPrefix) + quoted(m_path)};
  }
  errno = 0;
  m_out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  m_out.flush();
  if (!m_out) {
    const std::string why = reason();
    m_out.close();
    m_out.clear();
    // Some of the piece may have reached the disk; cut it off so the file stays readable.
    std::error_code ec;
    // E.g. 100 bytes written before and a 50-byte piece failing midway: the file goes back to 100
    // bytes. A failure of this cut is ignored.
    std::filesystem::resize_file(m_path, m_size, ec);
    return {false, std::string(kLogWriteFailedPrefix) + quoted(m_path) + why};
  }
  // Grows only after a successful flush, so it always names the last piece boundary.
  m_size += bytes.size();
  return {true, {}};
}

void AppendFile::close() {
  if (m_out.is_open()) {
    m_out.close();
  }
  m_out.clear();
}

}  // namespace zelt

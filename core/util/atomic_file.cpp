/*
 * Replaces a file's contents through a temporary file created beside it, and reads a whole file
 * back into memory. On systems with unistd.h the write path creates the temporary file
 * exclusively, writes it in a loop, flushes it with fsync, closes it, renames it over the target
 * and then flushes the folder. Elsewhere it writes with stdio and renames through std::filesystem.
 * On any failed step the temporary file is removed, and the caller gets a message naming the
 * target and the system's reason.
 */
#include "util/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#if __has_include(<unistd.h>)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define ZELT_HAVE_POSIX 1
#endif

namespace zelt {
namespace {

// Every write failure message starts with the target path in quotes, followed by the reason after
// a colon.
std::string describe(const std::filesystem::path& path, const std::string& why) {
  return "Не удается записать файл \"" + path.string() + "\": " + why;
}

#ifdef ZELT_HAVE_POSIX
// A single write may take fewer bytes than asked, so the loop moves on by what was taken: for 100
// bytes, a write of 60 and then one of 40 finishes it. EINTR retries the same write. Any other
// error returns false with errno still set, for the caller to read.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The rename only reaches the disk once the folder itself is synced. An empty parent, from a bare
// file name as target, means the current folder. A folder that cannot be opened is skipped without
// error, because the data is already in place.
void syncFolder(const std::filesystem::path& folder) {
  const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
}
#endif

}  // namespace

FileWriteResult writeFileAtomically(const std::filesystem::path& target,
                                    std::span<const std::uint8_t> bytes) {
  const std::filesystem::path folder = target.parent_path();
  std::random_device rd;
#ifdef ZELT_HAVE_POSIX
  // O_EXCL refuses a name that exists already, so a link planted under the temporary name is
  // never followed.
  std::filesystem::path temp;
  int fd = -1;
  // EEXIST only means the random name is taken, so another suffix is tried, up to 16 times. Any
  // other open error gives up at once.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = folder / ("." + target.filename().string() + "." + std::to_string(rd()) + ".tmp");
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) {
      return {false, describe(target, std::strerror(errno))};
    }
  }
  // All 16 names tried already existed, so errno still holds EEXIST here.
  if (fd < 0) {
    return {false, describe(target, std::strerror(errno))};
  }
  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
    // errno is read before close and unlink, which could overwrite it.
    const std::string why = std::strerror(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return {false, describe(target, why)};
  }
  if (::close(fd) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    return {false, describe(target, why)};
  }
  // The temporary file sits in the target's own folder, so the rename replaces the target in one
  // step.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    return {false, describe(target, why)};
  }
  syncFolder(folder);
  return {true, {}};
#else
  const std::filesystem::path temp =
      folder / ("." + target.filename().string() + "." + std::to_string(rd()) + ".tmp");
  std::FILE* f = std::fopen(temp.string().c_str(), "wb");
  if (f == nullptr) {
    return {false, describe(target, std::strerror(errno))};
  }
  // fclose runs even after a short write, so the handle is always released before the temporary
  // file is removed.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (!written || !closed) {
    std::filesystem::remove(temp, ec);
    return {false, describe(target, "ошибка записи")};
  }
  // The error_code overloads report failure through ec instead of throwing.
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return {false, describe(target, ec.message())};
  }
  return {true, {}};
#endif
}

bool readWholeFile(const std::filesystem::path& path, Bytes& out,
                   std::string& error) {
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  if (f == nullptr) {
    error = "Не удается открыть файл \"" + path.string() + "\": " + std::strerror(errno);
    return false;
  }
  // out is cleared only once the file is open, so a failed open leaves the caller's buffer as it
  // was. A read error leaves the bytes read so far in out.
  out.clear();
  std::uint8_t buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    out.insert(out.end(), buf, buf + n);
  }
  // fread returns 0 both at the end of the file and on an error, so ferror tells the two apart.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    error = "Ошибка чтения файла \"" + path.string() + "\".";
    return false;
  }
  return true;
}

}  // namespace zelt

/*
 * Helpers shared by the monitor tests: a clock that returns whatever time the test gives it, a
 * fresh temporary folder per test, the path of a file in the test data folder, and reading or
 * writing a whole file as raw bytes. Tests build file paths with TempFolder's operator/ and check
 * them with readBytes and writeBytes.
 */
#pragma once

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "monitor/clock.h"
#include "util/bytes.h"

namespace zelt {

// Returns the stored time until set() replaces it, so code that stamps times gives the same output
// on every run.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(LocalDateTime t = {2024, 3, 15, 13, 45, 30, 250}) : m_now(t) {}
  [[nodiscard]] LocalDateTime now() const override { return m_now; }
  void set(const LocalDateTime& t) { m_now = t; }

 private:
  LocalDateTime m_now;
};

// A folder of its own per test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // The counter, together with the process id, keeps folder names apart between tests in one
    // process and between test processes running at once; remove_all then clears any leftover
    // folder with the same name.
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("zelt-monitor-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() {
    // The error_code overload reports failure instead of throwing, so a folder that cannot be
    // removed never throws out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(ZELT_TEST_DATA_DIR) / "monitor" / name;
}

inline Bytes readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace zelt

/*
 * Reads a fixture file whole and in binary from ZELT_TEST_DATA_DIR/repository. A file that cannot
 * be opened reads as an empty string.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zelt {

inline std::string readAnswerFixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(ZELT_TEST_DATA_DIR) / "repository" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zelt

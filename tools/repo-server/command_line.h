#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "password_hash.h"

namespace zelt::repo {

struct ServerOptions {
  std::string host = "127.0.0.1";  // loopback unless asked otherwise
  int port = 8080;                 // 0: any free port, printed at start
  std::string sqlitePath = "repo.sqlite";
  std::string pgConninfo;  // when not empty, PostgreSQL instead of SQLite
  unsigned hashIterations = kDefaultHashIterations;
  int threads = 4;  // store workers: half for lists and downloads, half for uploads and deletions
  int pgConnections = 8;
  int maxConnections = 1000;
  int maxConnectionsPerAddress = 16;
  int uploadsPerHour = 20;
  int deletionsPerMinute = 5;
  std::int64_t maxSizeMb = 1024;  // total size of the stored entries
  bool trustProxy = false;
};

enum class CommandLineAction { Run, Help, Error };

struct CommandLine {
  CommandLineAction action = CommandLineAction::Run;
  ServerOptions options;
  std::string error;
};

// The arguments after the program name. Options take their value as the next argument or after
// "=": --listen HOST:PORT, --db FILE, --pg CONNINFO, --threads N, --pg-connections N,
// --kdf-iterations N, --max-connections N, --max-connections-per-address N, --uploads-per-hour N,
// --deletions-per-minute N, --max-size-mb N; --trust-proxy and --help take none. --db and --pg
// exclude each other.
[[nodiscard]] CommandLine parseCommandLine(const std::vector<std::string>& args);

[[nodiscard]] std::string usageText();

}  // namespace zelt::repo

#pragma once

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
  int threads = 64;
  int pgConnections = 8;
};

enum class CommandLineAction { Run, Help, Error };

struct CommandLine {
  CommandLineAction action = CommandLineAction::Run;
  ServerOptions options;
  std::string error;
};

// The arguments after the program name. Options take their value as the next argument or after
// "=": --listen HOST:PORT, --db FILE, --pg CONNINFO, --threads N, --pg-connections N,
// --kdf-iterations N, --help. --db and --pg exclude each other.
[[nodiscard]] CommandLine parseCommandLine(const std::vector<std::string>& args);

[[nodiscard]] std::string usageText();

}  // namespace zelt::repo

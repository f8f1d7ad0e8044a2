#include "command_line.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace zelt::repo {
namespace {

std::optional<long> number(std::string_view text, long min, long max) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
      value > max) {
    return std::nullopt;
  }
  return value;
}

CommandLine failure(std::string why) {
  CommandLine result;
  result.action = CommandLineAction::Error;
  result.error = std::move(why);
  return result;
}

// "HOST:PORT", "[v6 address]:PORT" or ":PORT" (loopback).
bool parseListen(std::string_view text, ServerOptions& options) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    return false;
  }
  std::string_view host = text.substr(0, colon);
  const std::optional<long> port = number(text.substr(colon + 1), 0, 65535);
  if (!port) {
    return false;
  }
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  options.host = host.empty() ? "127.0.0.1" : std::string(host);
  options.port = static_cast<int>(*port);
  return true;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  bool haveDb = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (const std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (name == "--help" || name == "-h") {
      result.action = CommandLineAction::Help;
      return result;
    }
    if (name == "--trust-proxy" && !value) {
      result.options.trustProxy = true;
      continue;
    }
    const bool known = name == "--listen" || name == "--db" || name == "--pg" || name == "--threads" ||
                       name == "--pg-connections" || name == "--kdf-iterations" ||
                       name == "--max-connections" || name == "--max-connections-per-address" ||
                       name == "--uploads-per-hour" || name == "--deletions-per-minute" ||
                       name == "--max-size-mb";
    if (!known) {
      return failure("unknown option " + name);
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        return failure(name + " needs a value");
      }
      value = args[++i];
    }
    ServerOptions& o = result.options;
    if (name == "--listen") {
      if (!parseListen(*value, o)) {
        return failure("--listen needs HOST:PORT, for example 127.0.0.1:8080");
      }
    } else if (name == "--db") {
      if (value->empty()) {
        return failure("--db needs a file name");
      }
      o.sqlitePath = *value;
      haveDb = true;
    } else if (name == "--pg") {
      if (value->empty()) {
        return failure("--pg needs a connection string");
      }
      o.pgConninfo = *value;
    } else if (name == "--threads") {
      const auto n = number(*value, 1, 1024);
      if (!n) {
        return failure("--threads needs a number from 1 to 1024");
      }
      o.threads = static_cast<int>(*n);
    } else if (name == "--max-connections" || name == "--max-connections-per-address") {
      const auto n = number(*value, 1, 100000);
      if (!n) {
        return failure(name + " needs a number from 1 to 100000");
      }
      (name == "--max-connections" ? o.maxConnections : o.maxConnectionsPerAddress) = static_cast<int>(*n);
    } else if (name == "--uploads-per-hour" || name == "--deletions-per-minute") {
      const auto n = number(*value, 0, 1000000);
      if (!n) {
        return failure(name + " needs a number from 0 (no limit) to 1000000");
      }
      (name == "--uploads-per-hour" ? o.uploadsPerHour : o.deletionsPerMinute) = static_cast<int>(*n);
    } else if (name == "--max-size-mb") {
      const auto n = number(*value, 1, 100000000);
      if (!n) {
        return failure("--max-size-mb needs a number from 1 to 100000000");
      }
      o.maxSizeMb = *n;
    } else if (name == "--pg-connections") {
      const auto n = number(*value, 1, 256);
      if (!n) {
        return failure("--pg-connections needs a number from 1 to 256");
      }
      o.pgConnections = static_cast<int>(*n);
    } else {
      const auto n = number(*value, kMinHashIterations, kMaxHashIterations);
      if (!n) {
        return failure("--kdf-iterations needs a number from " + std::to_string(kMinHashIterations) + " to " +
                       std::to_string(kMaxHashIterations));
      }
      o.hashIterations = static_cast<unsigned>(*n);
    }
  }
  if (haveDb && !result.options.pgConninfo.empty()) {
    return failure("--db and --pg exclude each other");
  }
  return result;
}

std::string usageText() {
  return "Usage: zelt-repo-server [options]\n"
         "The map repository of the Zelt Tirel Manager, answering at /Repozit.php.\n"
         "\n"
         "  --listen HOST:PORT     address to listen on (default 127.0.0.1:8080; port 0 takes a free\n"
         "                         port and prints it)\n"
         "  --db FILE              SQLite database file, created when missing (default repo.sqlite)\n"
         "  --pg CONNINFO          PostgreSQL connection string instead of SQLite, e.g.\n"
         "                         \"host=127.0.0.1 dbname=zelt user=zelt\"\n"
         "  --threads N            store worker threads, half for reading, half for writing\n"
         "                         (default 4)\n"
         "  --pg-connections N     PostgreSQL connections kept open (default 8)\n"
         "  --kdf-iterations N     PBKDF2 iterations for new password hashes (default " +
         std::to_string(kDefaultHashIterations) +
         ")\n"
         "  --max-connections N    open connections in all (default 1000)\n"
         "  --max-connections-per-address N\n"
         "                         open connections of one address (IPv6: one /64; default 16)\n"
         "  --uploads-per-hour N   uploads of one address in an hour, 0 for no limit (default 20)\n"
         "  --deletions-per-minute N\n"
         "                         deletion attempts of one address on one entry in a minute, 0 for\n"
         "                         no limit (default 5)\n"
         "  --max-size-mb N        total size of the stored maps in MiB; beyond it uploads are\n"
         "                         answered \"full\" (default 1024)\n"
         "  --trust-proxy          take the client's address from X-Real-IP on connections from\n"
         "                         this host (behind a reverse proxy)\n"
         "  --help                 this text\n"
         "\n"
         "Each request is logged on one line to standard error, without passwords.\n"
         "SIGINT or SIGTERM stops the service.\n";
}

}  // namespace zelt::repo

/*
 * Turns the server's arguments into a CommandLine: Help, Error with a message, or Run with
 * ServerOptions, where defaults are overridden option by option. The arguments are read in one
 * pass. A value comes after "=" or from the next argument, number() checks each count against that
 * option's range, and parseListen splits the address. The --db/--pg conflict is checked only after
 * every argument has been read, so either order is refused.
 */
#include "command_line.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace zelt::repo {
namespace {

// Accepts only a whole string in [min, max]. Empty text, trailing characters, a leading "+" or
// space (from_chars accepts neither), overflow of long, and out-of-range values all give nullopt.
// For example, "8080x" stops at 'x', so end differs and the value is refused.
std::optional<long> number(std::string_view text, long min, long max) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
      value > max) {
    return std::nullopt;
  }
  return value;
}

// The caller returns this at once, so parsing stops at the first bad argument.
CommandLine failure(std::string why) {
  CommandLine result;
  result.action = CommandLineAction::Error;
  result.error = std::move(why);
  return result;
}

// "HOST:PORT", "[v6 address]:PORT" or ":PORT" (loopback).
bool parseListen(std::string_view text, ServerOptions& options) {
  // The last colon splits off the port, so the colons of an IPv6 address stay with the host. For
  // example, "[::1]:9000" gives host "[::1]", which the bracket check below turns into "::1".
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    return false;
  }
  std::string_view host = text.substr(0, colon);
  // Port 0 passes this range check and means any free port.
  const std::optional<long> port = number(text.substr(colon + 1), 0, 65535);
  if (!port) {
    return false;
  }
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  // An empty host, as in ":9000", falls back to loopback.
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
    // Only a "--name=value" argument is split at "=". Any other argument keeps its whole text as
    // the name, so "-h=x" is refused below as unknown.
    if (const std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    // Help returns at once, so arguments after it are never checked. An error in an argument
    // before it has already returned.
    if (name == "--help" || name == "-h") {
      result.action = CommandLineAction::Help;
      return result;
    }
    // "--trust-proxy=..." with a value is not caught here. Because --trust-proxy is not in the
    // known list below, it is refused as unknown.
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
      return failure("неизвестный параметр " + name);
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        return failure(name + ": нужно значение");
      }
      // The next argument is taken whatever it looks like: "--db --threads" names the database
      // file "--threads".
      value = args[++i];
    }
    ServerOptions& o = result.options;
    if (name == "--listen") {
      if (!parseListen(*value, o)) {
        return failure("--listen: нужно HOST:PORT, например 127.0.0.1:8080");
      }
    } else if (name == "--db") {
      if (value->empty()) {
        return failure("--db: нужно имя файла");
      }
      o.sqlitePath = *value;
      // sqlitePath always holds a default, so this flag is the only record that --db was actually
      // given.
      haveDb = true;
    } else if (name == "--pg") {
      if (value->empty()) {
        return failure("--pg: нужна строка подключения");
      }
      o.pgConninfo = *value;
    } else if (name == "--threads") {
      const auto n = number(*value, 1, 1024);
      if (!n) {
        return failure("--threads: нужно число от 1 до 1024");
      }
      o.threads = static_cast<int>(*n);
    } else if (name == "--max-connections" || name == "--max-connections-per-address") {
      const auto n = number(*value, 1, 100000);
      if (!n) {
        return failure(name + ": нужно число от 1 до 100000");
      }
      (name == "--max-connections" ? o.maxConnections : o.maxConnectionsPerAddress) = static_cast<int>(*n);
    } else if (name == "--uploads-per-hour" || name == "--deletions-per-minute") {
      // Zero is allowed for these two options and means no limit, as the message says.
      const auto n = number(*value, 0, 1000000);
      if (!n) {
        return failure(name + ": нужно число от 0 (без ограничения) до 1000000");
      }
      (name == "--uploads-per-hour" ? o.uploadsPerHour : o.deletionsPerMinute) = static_cast<int>(*n);
    } else if (name == "--max-size-mb") {
      const auto n = number(*value, 1, 100000000);
      if (!n) {
        return failure("--max-size-mb: нужно число от 1 до 100000000");
      }
      // maxSizeMb is 64-bit, so the value is stored without narrowing.
      o.maxSizeMb = *n;
    } else if (name == "--pg-connections") {
      const auto n = number(*value, 1, 256);
      if (!n) {
        return failure("--pg-connections: нужно число от 1 до 256");
      }
      o.pgConnections = static_cast<int>(*n);
    } else {
      const auto n = number(*value, kMinHashIterations, kMaxHashIterations);
      if (!n) {
        return failure("--kdf-iterations: нужно число от " + std::to_string(kMinHashIterations) + " до " +
                       std::to_string(kMaxHashIterations));
      }
      o.hashIterations = static_cast<unsigned>(*n);
    }
  }
  // --pg alone replaces the default SQLite file. --db given together with --pg is refused.
  if (haveDb && !result.options.pgConninfo.empty()) {
    return failure("--db и --pg исключают друг друга");
  }
  return result;
}

// Only the iteration default is taken from its constant. The other defaults are literal text that
// has to match ServerOptions.
std::string usageText() {
  return "Использование: zelt-repo-server [параметры]\n"
         "Репозиторий карт Zelt Tirel Manager, отвечает по адресу /Repozit.php.\n"
         "\n"
         "  --listen HOST:PORT     адрес (по умолчанию 127.0.0.1:8080; порт 0 берёт свободный порт\n"
         "                         и печатает его)\n"
         "  --db FILE              файл базы SQLite, создаётся, если его нет (по умолчанию repo.sqlite)\n"
         "  --pg CONNINFO          строка подключения PostgreSQL вместо SQLite, например\n"
         "                         \"host=127.0.0.1 dbname=zelt user=zelt\"\n"
         "  --threads N            рабочие потоки хранилища, половина на чтение, половина на запись\n"
         "                         (по умолчанию 4)\n"
         "  --pg-connections N     открытые подключения PostgreSQL (по умолчанию 8)\n"
         "  --kdf-iterations N     итерации PBKDF2 для новых хешей паролей (по умолчанию " +
         std::to_string(kDefaultHashIterations) +
         ")\n"
         "  --max-connections N    открытых подключений всего (по умолчанию 1000)\n"
         "  --max-connections-per-address N\n"
         "                         открытых подключений одного адреса (IPv6: одной /64; по умолчанию 16)\n"
         "  --uploads-per-hour N   загрузок одного адреса за час, 0 — без ограничения (по умолчанию 20)\n"
         "  --deletions-per-minute N\n"
         "                         попыток удаления одной записи одним адресом за минуту, 0 — без\n"
         "                         ограничения (по умолчанию 5)\n"
         "  --max-size-mb N        общий размер хранимых карт в МиБ; сверх него загрузкам отвечают\n"
         "                         \"full\" (по умолчанию 1024)\n"
         "  --trust-proxy          брать адрес клиента из X-Real-IP у подключений с этого же узла\n"
         "                         (за обратным прокси)\n"
         "  --help, -h             этот текст\n"
         "\n"
         "Каждый запрос пишется одной строкой в стандартный поток ошибок, без паролей.\n"
         "SIGINT или SIGTERM останавливает службу.\n";
}

}  // namespace zelt::repo

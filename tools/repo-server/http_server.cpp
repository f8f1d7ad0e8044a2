#include "http_server.h"

#include <sys/socket.h>

#include <chrono>
#include <iostream>
#include <mutex>

#include "query.h"
#include "repo_texts.h"

namespace zelt::repo {
namespace {

std::string logSafe(std::string_view value) {
  std::string out(value.substr(0, 32));
  for (char& c : out) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == ':' || c == '_' || c == '-' || c == '/';
    if (!plain) {
      c = '?';
    }
  }
  return out.empty() ? "-" : out;
}

std::string_view errorTextFor(int status) {
  switch (status) {
    case 404: return kErrorUnknownPath;
    case 413: return kErrorTooLarge;
    case 500: return kErrorInternal;
    default: return kErrorBadRequest;
  }
}

// The query is read from the raw target by our own parser: httplib's keeps only the text after
// the last "=" of a pair and drops repeated pairs, which would let odd requests through.
std::optional<ServiceRequest> toServiceRequest(const httplib::Request& req) {
  std::optional<QueryParams> params = parseQuery(req.target);
  if (!params) {
    return std::nullopt;
  }
  ServiceRequest out;
  out.method = req.method;
  out.path = req.path;
  out.params = std::move(*params);
  for (const auto& [name, part] : req.files) {
    out.parts.push_back({name, part.content});
  }
  return out;
}

}  // namespace

std::string formatLogLine(const RequestLogRecord& r) {
  return logSafe(r.remote) + " " + logSafe(r.method) + " " + logSafe(r.path) + " mode=" + logSafe(r.mode) +
         " version=" + logSafe(r.version) + " id=" + logSafe(r.entry) +
         " status=" + std::to_string(r.status) + " in=" + std::to_string(r.bytesIn) +
         " out=" + std::to_string(r.bytesOut);
}

int RepoHttpServer::bindAndListen(const std::string& host, int port, int backlog) {
  int bound = port;
  if (port == 0) {
    bound = bind_to_any_port(host);
  } else if (!bind_to_port(host, port)) {
    bound = -1;
  }
  if (bound <= 0) {
    return -1;
  }
  // Listening again on a listening socket only changes its backlog.
  (void)::listen(svr_sock_, backlog);
  return bound;
}

RequestLog standardErrorLog() {
  auto mutex = std::make_shared<std::mutex>();
  return [mutex](const std::string& line) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::lock_guard lock(*mutex);
    std::cerr << stamp << ' ' << line << '\n' << std::flush;
  };
}

void mountRepoService(httplib::Server& server, RepoService& service, const HttpOptions& options,
                      RequestLog log) {
  const int threads = std::max(1, options.threads);
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  server.set_payload_max_length(options.maxBodySize);
  server.set_read_timeout(options.readTimeoutSeconds, 0);
  server.set_write_timeout(options.writeTimeoutSeconds, 0);
  server.set_keep_alive_max_count(options.keepAliveMaxRequests);
  // Headers and body go out in separate writes; without this each answer waits for the
  // client's delayed acknowledgement.
  server.set_tcp_nodelay(true);

  auto handler = [&service](const httplib::Request& req, httplib::Response& res) {
    const std::optional<ServiceRequest> request = toServiceRequest(req);
    if (!request) {
      res.status = 400;
      res.set_content(std::string(kErrorBadRequest), "text/plain; charset=windows-1251");
      return;
    }
    const ServiceReply reply = service.handle(*request);
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
  };
  // Route patterns are regular expressions: the dot must be a dot.
  const std::string route = "/Repozit\\.php";
  server.Get(route, handler);
  server.Post(route, handler);

  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) {
      res.set_content(std::string(errorTextFor(res.status)), "text/plain; charset=windows-1251");
    }
  });
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(std::string(kErrorInternal), "text/plain; charset=windows-1251");
  });
  server.set_logger([log = std::move(log)](const httplib::Request& req, const httplib::Response& res) {
    if (!log) {
      return;
    }
    RequestLogRecord r;
    r.remote = req.remote_addr;
    r.method = req.method;
    r.path = req.path;
    for (const auto& [key, value] : parseQuery(req.target).value_or(QueryParams())) {
      if (key == "mode") {
        r.mode = value;
      } else if (key == "version") {
        r.version = value;
      } else if (key == "number" || key == "ID") {
        r.entry = value;
      }
    }
    r.status = res.status;
    std::size_t in = req.body.size();
    for (const auto& [name, part] : req.files) {
      in += part.content.size();
    }
    r.bytesIn = in;
    r.bytesOut = res.body.size();
    log(formatLogLine(r));
  });
}

}  // namespace zelt::repo

#include "http_server.h"

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <iostream>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "multipart.h"
#include "query.h"
#include "rate_limit.h"
#include "repo_texts.h"

namespace zelt::repo {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;

constexpr std::string_view kPlain = "text/plain; charset=windows-1251";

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

// The key under which one client is counted: its IPv4 address, or the /64 network of an IPv6
// address (one subscriber usually holds a whole /64).
std::string addressKey(const net::ip::address& address) {
  if (address.is_v6()) {
    const net::ip::address_v6 v6 = address.to_v6();
    if (v6.is_v4_mapped()) {
      return net::ip::make_address_v4(net::ip::v4_mapped, v6).to_string();
    }
    net::ip::address_v6::bytes_type bytes = v6.to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return net::ip::address_v6(bytes).to_string() + "/64";
  }
  return address.to_string();
}

bool isLoopback(const net::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6()).is_loopback();
  }
  return address.is_loopback();
}

// A short answer written with one non-blocking send and the socket closed: for connections
// refused before any request was read.
void refuseConnection(tcp::socket& socket, int status, std::string_view reason, std::string_view text) {
  std::string answer =
      "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
      "\r\nContent-Type: " + std::string(kPlain) +
      "\r\nRetry-After: 10\r\nConnection: close\r\nContent-Length: " + std::to_string(text.size()) +
      "\r\n\r\n" + std::string(text);
  error_code ec;
  socket.non_blocking(true, ec);
  socket.write_some(net::buffer(answer), ec);
  socket.shutdown(tcp::socket::shutdown_both, ec);
  socket.close(ec);
}

struct Refusal {
  int status;
  std::string_view text;
};

}  // namespace

std::string formatLogLine(const RequestLogRecord& r) {
  return logSafe(r.remote) + " " + logSafe(r.method) + " " + logSafe(r.path) + " mode=" + logSafe(r.mode) +
         " version=" + logSafe(r.version) + " id=" + logSafe(r.entry) +
         " status=" + std::to_string(r.status) + " in=" + std::to_string(r.bytesIn) +
         " out=" + std::to_string(r.bytesOut);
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

class Session;

struct RepoHttpServer::Impl {
  Impl(RepoService& s, HttpOptions o, RequestLog l)
      : service(s),
        options(o),
        log(std::move(l)),
        uploads(o.uploadsPerHour, std::chrono::hours(1)),
        deletions(o.deletionAttemptsPerMinute, std::chrono::minutes(1)),
        readPool(static_cast<std::size_t>(std::max(1, o.readWorkers))),
        writePool(static_cast<std::size_t>(std::max(1, o.writeWorkers))) {}

  ~Impl() {
    ioc.stop();
    readPool.stop();
    writePool.stop();
    readPool.join();
    writePool.join();
  }

  void accept();
  void onAccept(const error_code& ec, tcp::socket socket);
  void connectionClosed(const std::string& key, bool counted) {
    --connections;
    if (counted) {
      if (auto it = perAddress.find(key); it != perAddress.end() && --it->second <= 0) {
        perAddress.erase(it);
      }
    }
  }
  void writeLog(const RequestLogRecord& r) {
    if (log) {
      log(formatLogLine(r));
    }
  }

  RepoService& service;
  HttpOptions options;
  RequestLog log;
  // Touched only on the network thread. Declared before the network side, so that connections
  // dropped while it goes away still find them.
  int connections = 0;
  std::unordered_map<std::string, int> perAddress;
  WindowLimiter uploads;
  WindowLimiter deletions;
  std::atomic<std::size_t> readQueued{0};
  std::atomic<std::size_t> writeQueued{0};
  net::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  net::steady_timer acceptRetry{ioc};
  // Stopped and joined first: what their pending work holds goes while the network side exists.
  net::thread_pool readPool;
  net::thread_pool writePool;
};

// One connection: requests read one after another, each handed to a worker and answered.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(RepoHttpServer::Impl& server, tcp::socket socket, std::string peerKey, bool peerLoopback,
          bool counted)
      : m_server(server),
        m_stream(std::move(socket)),
        m_buffer(16 * 1024),
        m_peerKey(std::move(peerKey)),
        m_peerLoopback(peerLoopback),
        m_counted(counted) {}

  ~Session() { m_server.connectionClosed(m_peerKey, m_counted); }

  void start() { readHeader(); }

 private:
  using Request = http::request<http::string_body>;

  void readHeader() {
    m_parser.emplace();
    m_parser->header_limit(m_server.options.maxHeaderSize);
    m_parser->body_limit(m_server.options.maxBodySize);
    m_record = RequestLogRecord{};
    m_record.remote = m_peerKey;
    m_stream.expires_after(m_server.options.headerTimeout);
    http::async_read_header(
        m_stream, m_buffer, *m_parser,
        [self = shared_from_this()](const error_code& ec, std::size_t) { self->onHeader(ec); });
  }

  void onHeader(const error_code& ec) {
    if (ec) {
      // A client that went away, or never finished its header fields in time: nothing to answer.
      if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::eof ||
          ec == net::error::connection_reset || ec == net::error::operation_aborted ||
          ec == http::error::partial_message) {
        return close();
      }
      if (m_parser->is_header_done()) {
        noteRequest();
      }
      if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
        return refuse({431, kErrorTooLarge});
      }
      if (ec == http::error::body_limit) {
        return refuse({413, kErrorTooLarge});
      }
      return refuse({400, kErrorBadRequest});
    }
    noteRequest();
    const Request& req = m_parser->get();
    if (const std::optional<Refusal> r = checkHeader(req)) {
      return refuse(*r);
    }
    if (const auto expect = req.find(http::field::expect); expect != req.end()) {
      if (!beast::iequals(expect->value(), "100-continue")) {
        return refuse({417, kErrorBadRequest});
      }
      // The client waits for this before it sends the body.
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      m_stream.expires_after(m_server.options.writeTimeout);
      net::async_write(m_stream, net::buffer(kContinue),
                       [self = shared_from_this()](const error_code& ec, std::size_t) {
                         if (ec) {
                           return self->close();
                         }
                         self->readBody();
                       });
      return;
    }
    readBody();
  }

  // The request line and the client's address, for the log and the limits.
  void noteRequest() {
    const Request& req = m_parser->get();
    m_record.method = std::string(req.method_string());
    const std::string_view target = req.target();
    m_path = std::string(target.substr(0, target.find('?')));
    m_record.path = m_path;
    m_params = parseQuery(target);
    if (m_params) {
      for (const auto& [key, value] : *m_params) {
        if (key == "mode") {
          m_record.mode = value;
        } else if (key == "version") {
          m_record.version = value;
        } else if (key == "number" || key == "ID") {
          m_record.entry = value;
        }
      }
    }
    if (m_server.options.trustProxy && m_peerLoopback) {
      const auto realIp = req.find("X-Real-IP");
      error_code bad;
      const net::ip::address client =
          realIp == req.end() ? net::ip::address() : net::ip::make_address(std::string(realIp->value()), bad);
      if (realIp != req.end() && !bad) {
        m_record.remote = addressKey(client);
      }
    }
  }

  // What is refused as soon as the header fields are in.
  std::optional<Refusal> checkHeader(const Request& req) {
    const http::verb method = req.method();
    if (method != http::verb::get && method != http::verb::head && method != http::verb::post) {
      return Refusal{405, kErrorMethod};
    }
    if (req.count(http::field::content_length) > 1) {
      return Refusal{400, kErrorBadRequest};
    }
    if (req.count(http::field::transfer_encoding) > 0) {
      return Refusal{411, kErrorLengthRequired};
    }
    if (req.count(http::field::content_encoding) > 0) {
      return Refusal{415, kErrorEncoded};
    }
    if (req.count(http::field::range) > 0) {
      return Refusal{416, kErrorRange};
    }
    if (method == http::verb::post && req.count(http::field::origin) > 0) {
      return Refusal{403, kErrorBrowser};
    }
    if (!m_params) {
      return Refusal{400, kErrorBadRequest};
    }
    if (method != http::verb::post || m_path != kServicePath) {
      return std::nullopt;
    }
    const auto now = WindowLimiter::Clock::now();
    const std::vector<std::string> modes = valuesOf("mode");
    // Read as the service reads it, so that "03" is an upload here too.
    const std::optional<std::int64_t> mode =
        modes.size() == 1 ? parseDecimal(modes.front()) : std::optional<std::int64_t>();
    if (mode == 3) {
      if (const std::chrono::seconds wait = m_server.uploads.hit(m_record.remote, now); wait.count() > 0) {
        m_retryAfter = wait;
        return Refusal{429, kErrorTooManyUploads};
      }
    } else if (mode == 4) {
      const std::vector<std::string> ids = valuesOf("ID");
      // Counted by the number itself: "7", "07" and "007" are one entry.
      const std::optional<std::int64_t> id =
          ids.size() == 1 ? parseDecimal(ids.front()) : std::optional<std::int64_t>();
      if (id) {
        const std::string key = m_record.remote + " " + std::to_string(*id);
        if (const std::chrono::seconds wait = m_server.deletions.hit(key, now); wait.count() > 0) {
          m_retryAfter = wait;
          if (m_server.log) {
            m_server.log(logSafe(m_record.remote) + " too many deletion attempts for entry " +
                         std::to_string(*id) + ", refused for " + std::to_string(wait.count()) + " s");
          }
          return Refusal{429, kErrorTooManyDeletions};
        }
      }
    }
    return std::nullopt;
  }

  std::vector<std::string> valuesOf(std::string_view key) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : *m_params) {
      if (k == key) {
        out.push_back(v);
      }
    }
    return out;
  }

  void readBody() {
    m_stream.expires_after(m_server.options.bodyTimeout);
    http::async_read(m_stream, m_buffer, *m_parser,
                     [self = shared_from_this()](const error_code& ec, std::size_t) { self->onBody(ec); });
  }

  void onBody(const error_code& ec) {
    if (ec == http::error::body_limit) {
      return refuse({413, kErrorTooLarge});
    }
    if (ec) {
      return close();
    }
    Request& req = m_parser->get();
    ServiceRequest request;
    request.method = std::string(req.method_string());
    request.path = m_path;
    request.params = std::move(*m_params);
    m_record.bytesIn = req.body().size();
    const auto type = req.find(http::field::content_type);
    if (req.method() == http::verb::post && type != req.end() &&
        beast::iequals(type->value().substr(0, 10), "multipart/")) {
      std::optional<std::vector<UploadPart>> parts = parseMultipartFormData(type->value(), req.body());
      if (!parts) {
        return refuse({400, kErrorBadRequest});
      }
      request.parts = std::move(*parts);
      m_record.bytesIn = 0;
      for (const UploadPart& p : request.parts) {
        m_record.bytesIn += p.content.size();
      }
    }
    m_keepAlive = req.keep_alive();
    m_head = req.method() == http::verb::head;
    req.body().clear();
    req.body().shrink_to_fit();

    const bool write = req.method() == http::verb::post;
    std::atomic<std::size_t>& queued = write ? m_server.writeQueued : m_server.readQueued;
    if (queued.load() >= m_server.options.maxQueued) {
      m_retryAfter = std::chrono::seconds(1);
      return refuse({503, kErrorBusy});
    }
    ++queued;
    net::thread_pool& pool = write ? m_server.writePool : m_server.readPool;
    net::post(pool, [self = shared_from_this(), request = std::move(request), &queued]() mutable {
      ServiceReply reply;
      try {
        reply = self->m_server.service.handle(request);
      } catch (...) {
        reply = {500, std::string(kErrorInternal), std::string(kPlain)};
      }
      --queued;
      // The session goes back to the network thread whole: its last reference must never be
      // dropped on a worker.
      auto executor = self->m_stream.get_executor();
      net::post(executor, [self = std::move(self), reply = std::move(reply)]() mutable {
        self->respond(reply.status, std::move(reply.body), self->m_keepAlive);
      });
    });
  }

  // An answer to a request that is not read to its end: the connection closes after it.
  void refuse(const Refusal& r) { respond(r.status, std::string(r.text), false); }

  void respond(int status, std::string body, bool keepAlive) {
    m_response = {};
    m_response.version(11);
    m_response.result(static_cast<unsigned>(status));
    m_response.set(http::field::content_type, kPlain);
    m_response.set("X-Content-Type-Options", "nosniff");
    m_response.set(http::field::cache_control, "no-store");
    if (status == 405) {
      m_response.set(http::field::allow, "GET, HEAD, POST");
    }
    if (m_retryAfter.count() > 0) {
      m_response.set(http::field::retry_after, std::to_string(m_retryAfter.count()));
      m_retryAfter = std::chrono::seconds(0);
    }
    ++m_served;
    const bool keep = keepAlive && m_served < m_server.options.keepAliveMaxRequests;
    m_response.keep_alive(keep);
    m_record.status = status;
    m_record.bytesOut = body.size();
    m_response.body() = std::move(body);
    m_response.prepare_payload();
    if (m_head) {
      m_response.body().clear();
      m_head = false;
    }
    m_server.writeLog(m_record);
    m_stream.expires_after(m_server.options.writeTimeout);
    http::async_write(m_stream, m_response,
                      [self = shared_from_this(), keep](const error_code& ec, std::size_t) {
                        if (ec) {
                          return self->close();
                        }
                        if (!keep) {
                          return self->lingerClose();
                        }
                        self->readHeader();
                      });
  }

  // Closing with unread request bytes makes the kernel reset the connection, and the client may
  // lose the answer: after the answer, the rest of what the client sends is read and dropped, for
  // two seconds and 256 KiB at most.
  void lingerClose() {
    error_code ignored;
    m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    m_stream.expires_after(std::chrono::seconds(2));
    m_buffer.clear();
    drain();
  }

  void drain() {
    m_stream.async_read_some(m_buffer.prepare(8192),
                             [self = shared_from_this()](const error_code& ec, std::size_t n) {
                               self->m_drained += n;
                               if (ec || self->m_drained > 256 * 1024) {
                                 return self->close();
                               }
                               self->drain();
                             });
  }

  void close() {
    error_code ignored;
    m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    m_stream.close();
  }

  RepoHttpServer::Impl& m_server;
  beast::tcp_stream m_stream;
  beast::flat_buffer m_buffer;
  std::string m_peerKey;
  bool m_peerLoopback;
  bool m_counted;
  std::optional<http::request_parser<http::string_body>> m_parser;
  http::response<http::string_body> m_response;
  RequestLogRecord m_record;
  std::string m_path;
  std::optional<QueryParams> m_params;
  std::chrono::seconds m_retryAfter{0};
  std::size_t m_served = 0;
  std::size_t m_drained = 0;
  bool m_keepAlive = false;
  bool m_head = false;
};

void RepoHttpServer::Impl::accept() {
  acceptor.async_accept(
      ioc, [this](const error_code& ec, tcp::socket socket) { onAccept(ec, std::move(socket)); });
}

void RepoHttpServer::Impl::onAccept(const error_code& ec, tcp::socket socket) {
  if (ec == net::error::operation_aborted || !acceptor.is_open()) {
    return;
  }
  if (ec) {
    // Out of descriptors or memory: try again a little later instead of spinning.
    acceptRetry.expires_after(std::chrono::milliseconds(50));
    acceptRetry.async_wait([this](const error_code& e) {
      if (!e) {
        accept();
      }
    });
    return;
  }
  accept();
  error_code peerError;
  const tcp::endpoint peer = socket.remote_endpoint(peerError);
  if (peerError) {
    return;
  }
  const std::string key = addressKey(peer.address());
  const bool loopback = isLoopback(peer.address());
  if (connections >= options.maxConnections) {
    return refuseConnection(socket, 503, "Service Unavailable", kErrorBusy);
  }
  const bool counted = !(options.trustProxy && loopback);
  if (counted) {
    int& mine = perAddress[key];
    if (mine >= options.maxConnectionsPerAddress) {
      if (mine == 0) {
        perAddress.erase(key);
      }
      return refuseConnection(socket, 429, "Too Many Requests", kErrorTooManyConnections);
    }
    ++mine;
  }
  ++connections;
  error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  std::make_shared<Session>(*this, std::move(socket), key, loopback, counted)->start();
}

RepoHttpServer::RepoHttpServer(RepoService& service, HttpOptions options, RequestLog log)
    : m(std::make_unique<Impl>(service, options, std::move(log))) {}

RepoHttpServer::~RepoHttpServer() = default;

int RepoHttpServer::bindAndListen(const std::string& host, int port, int backlog) {
  error_code ec;
  const net::ip::address address = net::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
  if (ec || port < 0 || port > 65535) {
    return -1;
  }
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  m->acceptor.open(endpoint.protocol(), ec);
  if (!ec) {
    m->acceptor.set_option(net::socket_base::reuse_address(true), ec);
    m->acceptor.bind(endpoint, ec);
  }
  if (!ec) {
    m->acceptor.listen(backlog, ec);
  }
  if (ec) {
    error_code ignored;
    m->acceptor.close(ignored);
    return -1;
  }
  return m->acceptor.local_endpoint().port();
}

void RepoHttpServer::run() {
  if (!m->acceptor.is_open()) {
    return;
  }
  m->accept();
  m->ioc.run();
}

void RepoHttpServer::stop() {
  m->ioc.stop();
}

}  // namespace zelt::repo

/*
 * Serves the repository over HTTP/1.1 with Boost.Asio and Beast, doing all socket work on one
 * network thread. Impl owns the acceptor, the per-address connection slots, the rate limiters and
 * three worker pools. onAccept admits or refuses each connection and starts a Session. A Session
 * reads a header, refuses at once what checkHeader rejects, reads the body while it keeps moving,
 * and hands the request to a read, write or hash pool. It then writes the answer in chunks and
 * either reads the next request or closes. Workers reach Impl only through posted completions and
 * the atomic queue counters.
 */
#include "http_server.h"

#include <atomic>
#include <array>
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
#include <list>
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

// Every answer carries this content type, refusals included.
constexpr std::string_view kPlain = "text/plain; charset=windows-1251";

// Log fields come from the client. Each is cut to 32 characters and anything outside letters,
// digits and ". : _ - /" becomes "?", so one request stays one line. An empty value prints as "-".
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
      // A v4-mapped address is keyed by its IPv4 form, so a client seen on a dual-stack socket
      // shares a key with the same client over IPv4.
      return net::ip::make_address_v4(net::ip::v4_mapped, v6).to_string();
    }
    net::ip::address_v6::bytes_type bytes = v6.to_bytes();
    // Zeroing bytes 8 to 15 keeps the top 64 bits: a:b:c:d:e:f:g:h becomes a:b:c:d::/64.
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

// The IPv6 /48 an address key belongs to ("" for IPv4): many /64s of one /48 are counted together.
std::string widerKey(const net::ip::address& address) {
  if (!address.is_v6() || address.to_v6().is_v4_mapped()) {
    return {};
  }
  net::ip::address_v6::bytes_type bytes = address.to_v6().to_bytes();
  // Zeroing bytes 6 to 15 keeps the top 48 bits, so every /64 under one /48 gets the same key.
  std::fill(bytes.begin() + 6, bytes.end(), 0);
  return net::ip::address_v6(bytes).to_string() + "/48";
}

// The header fields every answer carries after its status line.
std::string answerHeader(int status, std::size_t length, bool keepAlive, std::chrono::seconds retryAfter) {
  // obsolete_reason gives the standard reason phrase for the numeric status. Content-Length is
  // always sent, because every body is fully built before it is written.
  std::string h = "HTTP/1.1 " + std::to_string(status) + " " +
                  std::string(http::obsolete_reason(static_cast<http::status>(status))) +
                  "\r\nContent-Type: " + std::string(kPlain) +
                  "\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\n";
  // The Allow field lists the three methods checkHeader lets through.
  if (status == 405) {
    h += "Allow: GET, HEAD, POST\r\n";
  }
  // Retry-After is sent only when a check set a wait; zero means the field is left out.
  if (retryAfter.count() > 0) {
    h += "Retry-After: " + std::to_string(retryAfter.count()) + "\r\n";
  }
  if (!keepAlive) {
    h += "Connection: close\r\n";
  }
  h += "Content-Length: " + std::to_string(length) + "\r\n\r\n";
  return h;
}

// A short answer written with one non-blocking send and the socket closed: for connections
// refused before any request was read.
void refuseConnection(tcp::socket& socket, int status, std::string_view text) {
  // Refusals ask the client to retry after 10 seconds and say Connection: close.
  const std::string answer = answerHeader(status, text.size(), false, std::chrono::seconds(10)) + std::string(text);
  error_code ec;
  // In non-blocking mode, a peer that reads nothing cannot stall the network thread. A short or
  // failed write is ignored, since the socket closes right after.
  socket.non_blocking(true, ec);
  socket.write_some(net::buffer(answer), ec);
  socket.shutdown(tcp::socket::shutdown_both, ec);
  socket.close(ec);
}

struct Refusal {
  int status;
  std::string_view text;
};

using Body = std::shared_ptr<const std::string>;

// Bodies are shared, so one ready-made text can serve many sessions and be counted once by hold().
Body bodyOf(std::string_view text) {
  return std::make_shared<const std::string>(text);
}

}  // namespace

// Every text field passes through logSafe; the numbers are printed as they are.
std::string formatLogLine(const RequestLogRecord& r) {
  return logSafe(r.remote) + " " + logSafe(r.method) + " " + logSafe(r.path) + " mode=" + logSafe(r.mode) +
         " version=" + logSafe(r.version) + " id=" + logSafe(r.entry) +
         " status=" + std::to_string(r.status) + " in=" + std::to_string(r.bytesIn) +
         " out=" + std::to_string(r.bytesOut);
}

RequestLog standardErrorLog() {
  auto mutex = std::make_shared<std::mutex>();
  // The mutex is shared by every copy of the returned function, so lines written from different
  // threads never interleave. The UTC stamp is formatted before the lock is taken.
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
  // Each pool gets at least one thread, even when its option is zero or negative.
  Impl(RepoService& s, HttpOptions o, RequestLog l)
      : service(s),
        options(o),
        log(std::move(l)),
        slots(o.maxConnections, o.maxConnectionsPerAddress),
        uploads(o.uploadsPerHour, std::chrono::hours(1)),
        deletions(o.deletionAttemptsPerMinute, std::chrono::minutes(1), 100000, 0),
        deletionsByAddress(o.deletionAttemptsPerMinute * 4, std::chrono::minutes(1)),
        hashGate(static_cast<int>(o.maxQueued), 1),
        readPool(static_cast<std::size_t>(std::max(1, o.readWorkers))),
        writePool(static_cast<std::size_t>(std::max(1, o.writeWorkers))),
        hashPool(static_cast<std::size_t>(std::max(1, o.hashWorkers))) {}

  // Stopping ioc first means no completion runs on it any more. Joining the pools before any
  // member is destroyed means no worker is still inside service.handle. Handlers left queued on
  // ioc are destroyed with it, and the Sessions they hold then release into slots and holders,
  // which are declared earlier and so are still alive.
  ~Impl() {
    ioc.stop();
    readPool.stop();
    writePool.stop();
    hashPool.stop();
    readPool.join();
    writePool.join();
    hashPool.join();
  }

  void accept();
  void onAccept(const error_code& ec, tcp::socket socket);
  // With no log function set, nothing is formatted.
  void writeLog(const RequestLogRecord& r) {
    if (!log) {
      return;
    }
    std::string line = formatLogLine(r);
    // Refusals come in floods: they are logged a few at a time, with a count.
    if (r.status == 408 || r.status == 429 || r.status == 503) {
      const std::optional<std::string> suffix =
          refusals.admit(r.remote + " " + std::to_string(r.status), LimitClock::now());
      if (!suffix) {
        return;
      }
      line += *suffix;
    }
    log(line);
  }
  void logRefusal(const std::string& key, const std::string& line) {
    if (!log) {
      return;
    }
    // The caller picks the key, so refusal kinds of one address are throttled apart.
    if (const std::optional<std::string> suffix = refusals.admit(key, LimitClock::now())) {
      log(line + *suffix);
    }
  }
  // Answer texts held for sending, each counted once.
  void hold(const Body& body) {
    // heldRefs counts the sessions holding each body, keyed by pointer. The size joins heldBytes
    // only for the first holder. For example, two sessions sending one 1 MiB cached text add 1 MiB
    // once, and it is removed when the second unholds.
    if (body && heldRefs[body.get()]++ == 0) {
      heldBytes += body->size();
    }
  }
  void unhold(const Body& body) {
    if (!body) {
      return;
    }
    // A body that is not held is not found here, so unhold has no effect on it.
    if (auto it = heldRefs.find(body.get()); it != heldRefs.end() && --it->second == 0) {
      heldBytes -= body->size();
      heldRefs.erase(it);
    }
  }

  RepoService& service;
  HttpOptions options;
  RequestLog log;
  // Touched only on the network thread. Declared before the network side, so that connections
  // dropped while it goes away still find them.
  SlotPolicy slots;
  // The connections of each address, oldest first: the one that gives up its slot to a newcomer.
  std::unordered_map<std::string, std::list<Session*>> holders;
  WindowLimiter uploads;
  WindowLimiter deletions;
  WindowLimiter deletionsByAddress;
  WorkGate hashGate;
  RefusalLog refusals;
  // Keyed by the body's address, so two equal texts in different strings are counted separately.
  std::unordered_map<const std::string*, int> heldRefs;
  // Checked against maxUnsentBytes in onBody, where new answers are refused with 503 while it is
  // over the limit.
  std::size_t heldBytes = 0;
  // Increased on the network thread and decreased on workers, hence atomic. Each is compared with
  // maxQueued before a request is posted.
  std::atomic<std::size_t> readQueued{0};
  std::atomic<std::size_t> writeQueued{0};
  // A concurrency hint of 1 matches the single thread that calls run().
  net::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  // Delays the next accept after an accept error.
  net::steady_timer acceptRetry{ioc};
  // Stopped and joined first: what their pending work holds goes while the network side exists.
  net::thread_pool readPool;
  net::thread_pool writePool;
  net::thread_pool hashPool;
};

// One connection: requests read one after another, each handed to a worker and answered.
class Session : public std::enable_shared_from_this<Session> {
 public:
  // The session joins the back of its address's list as the newest holder. m_holderIt lets it
  // remove itself without a search.
  Session(RepoHttpServer::Impl& server, tcp::socket socket, std::string peerKey, std::string peerWider,
          bool peerLoopback, bool counted)
      : m_server(server),
        m_stream(std::move(socket)),
        m_progress(m_stream.get_executor()),
        m_buffer(16 * 1024),
        m_peerKey(std::move(peerKey)),
        m_peerWider(std::move(peerWider)),
        m_peerLoopback(peerLoopback),
        m_counted(counted) {
    auto& mine = m_server.holders[m_peerKey];
    mine.push_back(this);
    m_holderIt = std::prev(mine.end());
  }

  // An evicted session has already left holders, and its slot went to the newcomer admitted in its
  // place, so neither is released a second time.
  ~Session() {
    leaveHashGate();
    m_server.unhold(m_answerBody);
    if (!m_evicted) {
      forgetHolder();
      m_server.slots.release(m_peerKey, m_counted);
    }
  }

  void start() { readHeader(); }

  // Gives up this connection's slot to a newcomer: the slot is free at once, the socket closes.
  void evict() {
    // close() cancels pending I/O. The object lives on until those handlers run and drop their
    // references.
    m_evicted = true;
    forgetHolder();
    close();
  }

 private:
  using Request = http::request<http::string_body>;

  void forgetHolder() {
    if (auto it = m_server.holders.find(m_peerKey); it != m_server.holders.end()) {
      it->second.erase(m_holderIt);
      if (it->second.empty()) {
        m_server.holders.erase(it);
      }
    }
  }

  void leaveHashGate() {
    if (m_inHashGate) {
      m_server.hashGate.leave(m_record.remote);
      m_inHashGate = false;
    }
  }

  void readHeader() {
    // A fresh parser is used for each request; the size limits from the options cover header and
    // body.
    m_parser.emplace();
    m_parser->header_limit(m_server.options.maxHeaderSize);
    m_parser->body_limit(m_server.options.maxBodySize);
    // Per-request state is reset so that nothing from the previous request on a kept-alive
    // connection reaches this one's log, limits or triage. m_remoteWider goes back to the peer's
    // because X-Real-IP may replace it per request.
    m_record = RequestLogRecord{};
    m_record.remote = m_peerKey;
    m_remoteWider = m_peerWider;
    m_triage = Triage{};
    m_hashLane = false;
    // The header timeout also covers the idle wait between requests on a kept-alive connection.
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
      // The header may be complete when the error comes, for example a Content-Length over the
      // body limit. In that case the request line is noted first, so the refusal is logged with
      // it.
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
    // The header timeout ends here; the body is read under the progress timer instead.
    m_stream.expires_never();
    noteRequest();
    const Request& req = m_parser->get();
    if (const std::optional<Refusal> r = checkHeader(req)) {
      return refuse(*r);
    }
    if (const auto expect = req.find(http::field::expect); expect != req.end()) {
      // Any expectation other than 100-continue gets 417.
      if (!beast::iequals(expect->value(), "100-continue")) {
        return refuse({417, kErrorBadRequest});
      }
      // The client waits for this before it sends the body.
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      // The interim answer has to leave within one progress interval, or the connection closes.
      m_stream.expires_after(m_server.options.progressInterval);
      net::async_write(m_stream, net::buffer(kContinue),
                       [self = shared_from_this()](const error_code& ec, std::size_t) {
                         if (ec) {
                           return self->close();
                         }
                         self->m_stream.expires_never();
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
    // The path is the target up to "?". parseQuery may fail and leave m_params empty, which
    // checkHeader refuses with 400.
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
    // X-Real-IP is used only with trustProxy and only from a loopback peer. A missing or
    // unparsable value keeps the peer's own key.
    if (m_server.options.trustProxy && m_peerLoopback) {
      const auto realIp = req.find("X-Real-IP");
      error_code bad;
      const net::ip::address client =
          realIp == req.end() ? net::ip::address() : net::ip::make_address(std::string(realIp->value()), bad);
      if (realIp != req.end() && !bad) {
        m_record.remote = addressKey(client);
        m_remoteWider = widerKey(client);
      }
    }
  }

  ServiceRequest serviceRequest() const {
    ServiceRequest request;
    request.method = m_record.method;
    request.path = m_path;
    if (m_params) {
      request.params = *m_params;
    }
    return request;
  }

  // What is refused as soon as the header fields are in.
  std::optional<Refusal> checkHeader(const Request& req) {
    // The checks run in order, and the first that fails picks the status.
    const http::verb method = req.method();
    if (method != http::verb::get && method != http::verb::head && method != http::verb::post) {
      return Refusal{405, kErrorMethod};
    }
    // HTTP/1.1 names its host exactly once; HTTP/1.0 at most once.
    const std::size_t hosts = req.count(http::field::host);
    // Beast stores the version as 10 × major + minor, so 11 is HTTP/1.1, which must name a host.
    if (hosts > 1 || (hosts == 0 && req.version() >= 11)) {
      return Refusal{400, kErrorBadRequest};
    }
    if (req.count(http::field::content_length) > 1) {
      return Refusal{400, kErrorBadRequest};
    }
    // Any transfer coding is refused, so every body length comes from Content-Length.
    if (req.count(http::field::transfer_encoding) > 0) {
      return Refusal{411, kErrorLengthRequired};
    }
    if (req.count(http::field::content_encoding) > 0) {
      return Refusal{415, kErrorEncoded};
    }
    if (req.count(http::field::range) > 0) {
      return Refusal{416, kErrorRange};
    }
    // A POST that carries Origin is refused as coming from a browser.
    if (method == http::verb::post && req.count(http::field::origin) > 0) {
      return Refusal{403, kErrorBrowser};
    }
    if (!m_params) {
      return Refusal{400, kErrorBadRequest};
    }
    // Other paths pass without triage or limits and go straight to the service.
    if (m_path != kServicePath) {
      return std::nullopt;
    }
    const auto now = LimitClock::now();
    const std::vector<std::string> modes = valuesOf("mode");
    // Read as the service reads it, so that "03" is an upload here too.
    const std::int64_t mode = modes.size() == 1 ? parseDecimal(modes.front()).value_or(0) : 0;
    if (method == http::verb::post && mode == 3) {
      // The upload is counted against the address and its /48 before the body is read. A refused
      // upload is answered and closed without its body being taken in.
      if (const std::chrono::seconds wait = m_server.uploads.hit(m_record.remote, now, m_remoteWider);
          wait.count() > 0) {
        m_retryAfter = wait;
        return Refusal{429, kErrorTooManyUploads};
      }
      return std::nullopt;
    }
    // Triage runs on the network thread. It may give a ready reply, or an entry number together
    // with needsHash.
    m_triage = m_server.service.triage(serviceRequest());
    // Only a POST with mode 4 goes further. A triage reply of 400 ends checking here, so a
    // malformed request is not counted against the address.
    if (method != http::verb::post || mode != 4 || (m_triage.reply && m_triage.reply->status == 400)) {
      return std::nullopt;
    }
    // Every attempt counts against the address, entries that are not there included; those are
    // answered at once and count nowhere else, so they neither cost a password check nor fill the
    // table of entries.
    if (const std::chrono::seconds wait = m_server.deletionsByAddress.hit(m_record.remote, now, m_remoteWider);
        wait.count() > 0) {
      m_retryAfter = wait;
      m_server.logRefusal(m_record.remote + " deletions",
                          logSafe(m_record.remote) + " too many deletion attempts from this address, refused for " +
                              std::to_string(wait.count()) + " s");
      return Refusal{429, kErrorTooManyDeletionAttempts};
    }
    if (m_triage.reply) {
      return std::nullopt;
    }
    // Counted by the number itself: "7", "07" and "007" are one entry.
    const std::int64_t id = m_triage.entry;
    // The key joins address and number. For example, "7" from one address counts under "<key> 7",
    // whatever leading zeros the client sent.
    const std::string key = m_record.remote + " " + std::to_string(id);
    if (const std::chrono::seconds wait = m_server.deletions.hit(key, now); wait.count() > 0) {
      m_retryAfter = wait;
      m_server.logRefusal(key, logSafe(m_record.remote) + " too many deletion attempts for entry " +
                                   std::to_string(id) + ", refused for " + std::to_string(wait.count()) + " s");
      return Refusal{429, kErrorTooManyDeletions};
    }
    if (m_triage.needsHash) {
      // Entering sets m_inHashGate, so leaveHashGate releases the gate exactly once on whichever
      // path ends the request.
      switch (m_server.hashGate.enter(m_record.remote)) {
        case WorkGate::Verdict::Enter:
          m_inHashGate = true;
          m_hashLane = true;
          break;
        case WorkGate::Verdict::RefuseKey:
          // RefuseKey is the address's own bound, so it gets 429. RefuseFull below is the total
          // bound, so it gets 503.
          m_retryAfter = std::chrono::seconds(1);
          return Refusal{429, kErrorTooManyDeletionAttempts};
        case WorkGate::Verdict::RefuseFull:
          m_retryAfter = std::chrono::seconds(1);
          return Refusal{503, kErrorBusy};
      }
    }
    return std::nullopt;
  }

  // Returns every value of a repeated key, in order. Its callers run only after m_params was
  // checked.
  std::vector<std::string> valuesOf(std::string_view key) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : *m_params) {
      if (k == key) {
        out.push_back(v);
      }
    }
    return out;
  }

  // The body is read while it keeps moving: at least minProgressBytes in each progressInterval.
  void readBody() {
    m_progressBytes = 0;
    m_stalled = false;
    armProgress();
    readSome();
  }

  // Each tick compares the bytes moved since the last tick with minProgressBytes. Falling short
  // marks the session stalled and cancels the socket, so the pending read or write fails.
  // Otherwise the count restarts and the timer is armed again.
  void armProgress() {
    m_progress.expires_after(m_server.options.progressInterval);
    m_progress.async_wait([self = shared_from_this()](const error_code& ec) {
      if (ec) {
        // The timer is cancelled when a phase ends; the handler returns without re-arming.
        return;  // cancelled: the phase ended
      }
      if (self->m_progressBytes < self->m_server.options.minProgressBytes) {
        self->m_stalled = true;
        error_code ignored;
        self->m_stream.socket().cancel(ignored);
        return;
      }
      self->m_progressBytes = 0;
      self->armProgress();
    });
  }

  void readSome() {
    // The body may already be complete, either with no body at all or with the body already in the
    // buffer, so the socket is read only when the parser needs more.
    if (m_parser->is_done()) {
      m_progress.cancel();
      return onBody({});
    }
    http::async_read_some(m_stream, m_buffer, *m_parser,
                          [self = shared_from_this()](const error_code& ec, std::size_t n) {
                            self->m_progressBytes += n;
                            if (ec) {
                              self->m_progress.cancel();
                              // A read cut by the progress timer is answered 408 instead of being
                              // closed silently.
                              if (self->m_stalled) {
                                return self->refuse({408, kErrorTimeout});
                              }
                              return self->onBody(ec);
                            }
                            self->readSome();
                          });
  }

  void onBody(const error_code& ec) {
    // Body over the limit gets 413. Any other read error closes without an answer.
    if (ec == http::error::body_limit) {
      return refuse({413, kErrorTooLarge});
    }
    if (ec) {
      return close();
    }
    Request& req = m_parser->get();
    m_keepAlive = req.keep_alive();
    m_head = req.method() == http::verb::head;
    // A reply ready from triage is answered on the network thread without using a worker. A shared
    // text is refused with 503 while too many unsent bytes are held.
    if (m_triage.reply) {
      ServiceReply reply = std::move(*m_triage.reply);
      m_triage.reply.reset();
      if (reply.shared && m_server.heldBytes >= m_server.options.maxUnsentBytes) {
        m_retryAfter = std::chrono::seconds(1);
        return respond(503, bodyOf(kErrorBusy), m_keepAlive);
      }
      Body body = reply.shared ? std::move(reply.shared) : std::make_shared<const std::string>(std::move(reply.body));
      return respond(reply.status, std::move(body), m_keepAlive);
    }
    ServiceRequest request;
    request.method = std::string(req.method_string());
    request.path = m_path;
    request.params = std::move(*m_params);
    m_record.bytesIn = req.body().size();
    const auto type = req.find(http::field::content_type);
    // The first ten characters are compared case-insensitively. For multipart bodies, bytesIn is
    // recounted as the sum of the part contents.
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
    // clear and shrink_to_fit release the raw body's buffer before the request waits in a pool.
    req.body().clear();
    req.body().shrink_to_fit();

    const bool write = req.method() == http::verb::post;
    // Only reads are held back by unsent bytes; POSTs still go through.
    if (!write && m_server.heldBytes >= m_server.options.maxUnsentBytes) {
      // Too much is waiting for clients that do not read: no more until it has gone.
      m_retryAfter = std::chrono::seconds(1);
      return respond(503, bodyOf(kErrorBusy), m_keepAlive);
    }
    std::atomic<std::size_t>* queued = nullptr;
    net::thread_pool* pool = nullptr;
    if (m_hashLane) {
      // The hash lane has no queue counter; the gate entered in checkHeader already bounds it.
      pool = &m_server.hashPool;  // its queue is bounded by the gate
    } else {
      queued = write ? &m_server.writeQueued : &m_server.readQueued;
      pool = write ? &m_server.writePool : &m_server.readPool;
      // Checking and then incrementing is consistent, because increments happen only on this one
      // network thread.
      if (queued->load() >= m_server.options.maxQueued) {
        m_retryAfter = std::chrono::seconds(1);
        return refuse({503, kErrorBusy});
      }
      ++*queued;
    }
    net::post(*pool, [self = shared_from_this(), request = std::move(request), queued]() mutable {
      ServiceReply reply;
      try {
        reply = self->m_server.service.handle(request);
      } catch (...) {
        // Any exception from the service becomes a 500 with the internal-error text.
        reply = {500, std::string(kErrorInternal), std::string(kPlain), nullptr};
      }
      if (queued != nullptr) {
        --*queued;
      }
      // The session goes back to the network thread whole: its last reference must never be
      // dropped on a worker.
      auto executor = self->m_stream.get_executor();
      net::post(executor, [self = std::move(self), reply = std::move(reply)]() mutable {
        // The gate is left on the network thread, the only one that touches it.
        self->leaveHashGate();
        Body body = reply.shared ? std::move(reply.shared)
                                 : std::make_shared<const std::string>(std::move(reply.body));
        self->respond(reply.status, std::move(body), self->m_keepAlive);
      });
    });
  }

  // An answer to a request that is not read to its end: the connection closes after it.
  void refuse(const Refusal& r) { respond(r.status, bodyOf(r.text), false); }

  // The answer is written while it keeps moving (as the body is read); a client that stops
  // reading loses its connection and what was held for it.
  void respond(int status, Body body, bool keepAlive) {
    // Also reached on every early refusal, so a gate entered in checkHeader is always left.
    leaveHashGate();
    ++m_served;
    // After keepAliveMaxRequests answers the connection closes. With a limit of 100, the 100th
    // answer has m_served 100, so keep is false and Connection: close is sent.
    const bool keep = keepAlive && m_served < m_server.options.keepAliveMaxRequests;
    m_record.status = status;
    m_record.bytesOut = body->size();
    // The header is built before m_retryAfter is reset, so a wait set by a check appears in this
    // answer only.
    m_answerHead = answerHeader(status, body->size(), keep, m_retryAfter);
    m_retryAfter = std::chrono::seconds(0);
    // The previous body was already released when its write finished; this call then has no
    // effect.
    m_server.unhold(m_answerBody);
    // For HEAD the body is dropped. Content-Length and bytesOut still give the body's size, since
    // both were taken from it above.
    m_answerBody = m_head ? Body() : std::move(body);
    m_head = false;
    m_server.hold(m_answerBody);
    m_written = 0;
    m_keepAfterAnswer = keep;
    m_server.writeLog(m_record);
    m_progressBytes = 0;
    m_stalled = false;
    m_stream.expires_never();
    armProgress();
    writeSome();
  }

  void writeSome() {
    const std::size_t headSize = m_answerHead.size();
    // m_written counts across header and body together.
    const std::size_t total = headSize + (m_answerBody ? m_answerBody->size() : 0);
    if (m_written >= total) {
      m_progress.cancel();
      m_server.unhold(m_answerBody);
      m_answerBody.reset();
      if (!m_keepAfterAnswer) {
        return lingerClose();
      }
      return readHeader();
    }
    // At most 64 KiB at a time: the one network thread goes round every socket in turn, and a
    // long answer to one client never holds up the others.
    constexpr std::size_t kChunk = 64 * 1024;
    std::array<net::const_buffer, 2> buffers;
    if (m_written < headSize) {
      buffers[0] = net::buffer(m_answerHead.data() + m_written, headSize - m_written);
      // While header bytes remain, they are sent together with the first 64 KiB of the body.
      buffers[1] = m_answerBody ? net::buffer(m_answerBody->data(), std::min(kChunk, m_answerBody->size()))
                                : net::const_buffer();
    } else {
      // Once the header is out, the offset into the body is m_written minus the header size.
      buffers[0] = net::buffer(m_answerBody->data() + (m_written - headSize), std::min(kChunk, total - m_written));
      buffers[1] = net::const_buffer();
    }
    m_stream.async_write_some(buffers, [self = shared_from_this()](const error_code& ec, std::size_t n) {
      self->m_written += n;
      self->m_progressBytes += n;
      if (ec) {
        self->m_progress.cancel();
        return self->close();
      }
      self->writeSome();
    });
  }

  // Closing with unread request bytes makes the kernel reset the connection, and the client may
  // lose the answer: after the answer, the rest of what the client sends is read and dropped, for
  // two seconds and 256 KiB at most.
  void lingerClose() {
    error_code ignored;
    // Shutting down the send side tells the client the answer is complete, while its remaining
    // bytes can still be read.
    m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    m_stream.expires_after(std::chrono::seconds(2));
    // prepare is never committed, so each read reuses the same space and the dropped bytes never
    // pile up.
    m_buffer.clear();
    drain();
  }

  void drain() {
    m_stream.async_read_some(m_buffer.prepare(8192),
                             [self = shared_from_this()](const error_code& ec, std::size_t n) {
                               self->m_drained += n;
                               // Draining ends on EOF, on any error including the two-second
                               // timeout, or after 256 KiB.
                               if (ec || self->m_drained > 256 * 1024) {
                                 return self->close();
                               }
                               self->drain();
                             });
  }

  void close() {
    error_code ignored;
    // Cancelling the timer keeps its handler from holding the session alive.
    m_progress.cancel();
    m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    // Closing the stream cancels pending operations. Their handlers run with an error and drop
    // their references.
    m_stream.close();
  }

  RepoHttpServer::Impl& m_server;
  beast::tcp_stream m_stream;
  net::steady_timer m_progress;
  beast::flat_buffer m_buffer;
  std::string m_peerKey;
  // m_peerWider is the TCP peer's own /48. m_remoteWider below is per request and may come from
  // X-Real-IP.
  std::string m_peerWider;
  std::string m_remoteWider;
  bool m_peerLoopback;
  // False for loopback connections behind a trusted proxy, which hold no slot of their own.
  bool m_counted;
  bool m_evicted = false;
  std::list<Session*>::iterator m_holderIt;
  std::optional<http::request_parser<http::string_body>> m_parser;
  RequestLogRecord m_record;
  std::string m_path;
  std::optional<QueryParams> m_params;
  Triage m_triage;
  bool m_hashLane = false;
  bool m_inHashGate = false;
  // Set by a limit or busy check, and sent and cleared by the next respond().
  std::chrono::seconds m_retryAfter{0};
  std::string m_answerHead;
  Body m_answerBody;
  std::size_t m_written = 0;
  bool m_keepAfterAnswer = false;
  std::size_t m_progressBytes = 0;
  bool m_stalled = false;
  // Answers given on this connection, checked against keepAliveMaxRequests.
  std::size_t m_served = 0;
  std::size_t m_drained = 0;
  bool m_keepAlive = false;
  bool m_head = false;
};

void RepoHttpServer::Impl::accept() {
  // Only one accept is pending at a time; onAccept arms the next.
  acceptor.async_accept(
      ioc, [this](const error_code& ec, tcp::socket socket) { onAccept(ec, std::move(socket)); });
}

void RepoHttpServer::Impl::onAccept(const error_code& ec, tcp::socket socket) {
  // The server is stopping, so accepting is not resumed.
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
  // The next accept is armed before this socket is handled, so a refusal below never stops
  // accepting.
  accept();
  error_code peerError;
  const tcp::endpoint peer = socket.remote_endpoint(peerError);
  // A peer that is already gone is dropped without an answer.
  if (peerError) {
    return;
  }
  const std::string key = addressKey(peer.address());
  const bool loopback = isLoopback(peer.address());
  // With trustProxy, loopback connections come from the proxy. Counting them under one key would
  // let every client share one address's slots.
  const bool counted = !(options.trustProxy && loopback);
  const SlotPolicy::Decision decision = slots.admit(key, counted);
  switch (decision.verdict) {
    case SlotPolicy::Verdict::RefuseAddress:
      logRefusal(key + " conn429", logSafe(key) + " connection refused: status=429, too many from this address");
      return refuseConnection(socket, 429, kErrorTooManyConnections);
    case SlotPolicy::Verdict::RefuseFull:
      logRefusal(key + " conn503", logSafe(key) + " connection refused: status=503, every slot taken");
      return refuseConnection(socket, 503, kErrorBusy);
    case SlotPolicy::Verdict::AdmitInPlaceOf:
      // The victim is the address key SlotPolicy chose; the front of its list is its oldest
      // connection.
      if (auto it = holders.find(decision.victim); it != holders.end() && !it->second.empty()) {
        // The oldest connection of the address that holds the most.
        it->second.front()->evict();
      }
      logRefusal(decision.victim + " evicted",
                 logSafe(decision.victim) + " connection closed to make room for another address");
      break;
    case SlotPolicy::Verdict::Admit:
      break;
  }
  error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  // What the kernel keeps for a client that does not read is bounded too.
  socket.set_option(net::socket_base::send_buffer_size(256 * 1024), ignored);
  // start() takes shared_from_this, so the session lives as long as any of its handlers is
  // pending.
  std::make_shared<Session>(*this, std::move(socket), key, widerKey(peer.address()), loopback, counted)->start();
}

RepoHttpServer::RepoHttpServer(RepoService& service, HttpOptions options, RequestLog log)
    : m(std::make_unique<Impl>(service, options, std::move(log))) {}

RepoHttpServer::~RepoHttpServer() = default;

int RepoHttpServer::bindAndListen(const std::string& host, int port, int backlog) {
  error_code ec;
  // make_address takes only numeric addresses; "localhost" is the one name mapped here, and any
  // other name returns -1.
  const net::ip::address address = net::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
  if (ec || port < 0 || port > 65535) {
    return -1;
  }
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  m->acceptor.open(endpoint.protocol(), ec);
  if (!ec) {
    // reuse_address lets a restarted server bind while old connections on the port linger in
    // TIME_WAIT.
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
  // The bound port is returned, so a request for port 0 reports the port the system chose.
  return m->acceptor.local_endpoint().port();
}

void RepoHttpServer::run() {
  // Without a successful bindAndListen there is nothing to run, and run() returns at once.
  if (!m->acceptor.is_open()) {
    return;
  }
  m->accept();
  // Blocks the calling thread, which becomes the network thread, until stop().
  m->ioc.run();
}

void RepoHttpServer::stop() {
  // stop() makes run() return. Handlers still queued stay there until Impl is destroyed.
  m->ioc.stop();
}

}  // namespace zelt::repo

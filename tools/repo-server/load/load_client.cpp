// zelt-repo-load: many clients listing, downloading and uploading against one running
// zelt-repo-server for a fixed time; prints requests per second and latencies, and checks that
// no request failed and that every acknowledged upload is in the final list.
//
// With --slow, --idle and --flood it also plays hostile clients from addresses of their own on
// 127.0.0.0/8 while the normal clients (then listing and downloading only) are measured: sockets
// that send one header line a second and never end their header, sockets that connect and send
// nothing, and one client sending uploads back to back. Each closed socket is opened again.
//
// With --attack N (and --attackers, 64 by default, each from an address of its own) it plays one
// of four attacks while the normal clients list and download, and reports their latencies, the
// share of their requests answered 503 and the service's largest resident memory (--server-pid):
//   1 deletion attempts on numbers that are not there, back to back
//   2 wrong-code deletion attempts on maps that have a password, back to back
//   3 15 sockets an address asking for the list and never reading the answer
//   4 16 idle sockets an address, opened again as soon as the service closes one
#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "maps/map_image.h"
#include "repository/answer_scanner.h"
#include "repository/exchange_answers.h"
#include "repository/upload_body.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace zelt;

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  int clients = 50;
  int seconds = 30;
  std::string label = "repository";
  int slow = 0;
  int idle = 0;
  bool flood = false;
  int attack = 0;
  int attackers = 64;
  int serverPid = 0;
  bool hostile() const { return slow > 0 || idle > 0 || flood || attack > 0; }
};

// A loopback address of its own for hostile socket `index` of a kind (1: slow, 2: idle,
// 3: flooder), so that the service's per-address limits do not simply refuse them all.
std::string hostileAddress(int kind, int index) {
  return "127." + std::to_string(kind) + "." + std::to_string(1 + index / 200) + "." +
         std::to_string(1 + index % 200);
}

int connectFrom(const std::string& from, const Options& o) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(static_cast<std::uint16_t>(o.port));
  inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

struct HostileCounts {
  std::atomic<long> reopened{0};
  std::atomic<long> floodSent{0};
  std::atomic<long> floodStored{0};
  std::atomic<long> floodLimited{0};
  std::atomic<long> floodOther{0};
  std::mutex mutex;
  std::vector<std::string> stored;  // authors of the flooder's acknowledged uploads
};

// The slow and idle sockets, in one thread: every second each slow socket sends one more header
// line; any socket the service closed is opened again.
void runHarassers(const Options& o, Clock::time_point deadline, HostileCounts& counts) {
  struct Hostile {
    std::string from;
    bool slow;
    int fd;
  };
  std::vector<Hostile> sockets;
  for (int i = 0; i < o.slow; ++i) {
    sockets.push_back({hostileAddress(1, i), true, -1});
  }
  for (int i = 0; i < o.idle; ++i) {
    sockets.push_back({hostileAddress(2, i), false, -1});
  }
  auto open = [&](Hostile& h) {
    h.fd = connectFrom(h.from, o);
    if (h.fd >= 0 && h.slow) {
      const std::string start = "GET /Repozit.php?mode=1&version=3 HTTP/1.1\r\nHost: x\r\n";
      (void)::send(h.fd, start.data(), start.size(), MSG_NOSIGNAL);
    }
  };
  for (Hostile& h : sockets) {
    open(h);
  }
  Clock::time_point nextLine = Clock::now() + std::chrono::seconds(1);
  std::vector<pollfd> polls;
  while (Clock::now() < deadline) {
    polls.clear();
    for (const Hostile& h : sockets) {
      polls.push_back({h.fd, POLLIN, 0});
    }
    (void)::poll(polls.data(), polls.size(), 100);
    for (std::size_t i = 0; i < sockets.size(); ++i) {
      Hostile& h = sockets[i];
      if (h.fd < 0 || (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        if (h.fd >= 0) {
          ::close(h.fd);
          ++counts.reopened;
        }
        open(h);
      }
    }
    if (Clock::now() >= nextLine) {
      nextLine += std::chrono::seconds(1);
      for (const Hostile& h : sockets) {
        if (h.slow && h.fd >= 0) {
          (void)::send(h.fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
        }
      }
    }
  }
  for (const Hostile& h : sockets) {
    if (h.fd >= 0) {
      ::close(h.fd);
    }
  }
}

std::string uploadBodyFor(const std::string& author, const std::string& code);

// One client sending uploads back to back, each on a new connection, counting the answers.
void runFlooder(const Options& o, Clock::time_point deadline, HostileCounts& counts) {
  int n = 0;
  while (Clock::now() < deadline) {
    const std::string author = o.label.substr(0, 4) + "F" + std::to_string(++n);
    const std::string content = uploadBodyFor(author, "");
    const std::string body =
        "--fl00d\r\nContent-Disposition: form-data; name=\"file\"; filename=\"Data_a.tmp\"\r\n\r\n" +
        content + "\r\n--fl00d--\r\n";
    const std::string request =
        "POST /Repozit.php?mode=3&version=3 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
        "Content-Type: multipart/form-data; boundary=fl00d\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    const int fd = connectFrom(hostileAddress(3, 0), o);
    if (fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    ++counts.floodSent;
    char head[16] = {};
    const ssize_t got = ::recv(fd, head, sizeof head - 1, MSG_WAITALL);
    ::close(fd);
    const std::string status = got >= 12 ? std::string(head + 9, 3) : std::string();
    if (status == "200") {
      ++counts.floodStored;
      std::lock_guard lock(counts.mutex);
      counts.stored.push_back(author);
    } else if (status == "429") {
      ++counts.floodLimited;
    } else {
      ++counts.floodOther;
    }
  }
}


struct AttackCounts {
  std::atomic<long> sent{0};
  std::atomic<long> status2xx{0};
  std::atomic<long> status4xx{0};
  std::atomic<long> status429{0};
  std::atomic<long> status503{0};
  std::atomic<long> other{0};
  std::atomic<long> reopened{0};
  std::atomic<long> maxRssKb{0};
};

// One request on a connection of its own from `from`; the status, or 0.
int oneRequest(const Options& o, const std::string& from, const std::string& request) {
  const int fd = connectFrom(from, o);
  if (fd < 0) {
    return 0;
  }
  timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  char head[16] = {};
  const ssize_t got = ::recv(fd, head, sizeof head - 1, MSG_WAITALL);
  ::close(fd);
  return got >= 12 ? std::atoi(std::string(head + 9, 3).c_str()) : 0;
}

// Attacks 1 and 2: one thread an address, deletion attempts back to back.
void runDeleter(const Options& o, int index, Clock::time_point deadline, const std::vector<std::string>& locked,
                AttackCounts& counts) {
  std::mt19937 random(static_cast<unsigned>(index) * 104729u + 7u);
  const std::string from = hostileAddress(10 + o.attack, index);
  while (Clock::now() < deadline) {
    const std::string id = o.attack == 1 || locked.empty() ? std::to_string(50000000 + random() % 40000000)
                                                             : locked[random() % locked.size()];
    const std::string request = "POST /Repozit.php?mode=4&version=3&ID=" + id + "&COD=" +
                                std::to_string(3000 + random() % 1000) +
                                " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    const int status = oneRequest(o, from, request);
    ++counts.sent;
    if (status >= 200 && status < 300) {
      ++counts.status2xx;
    } else if (status == 429) {
      ++counts.status429;
    } else if (status == 503) {
      ++counts.status503;
    } else if (status >= 400 && status < 500) {
      ++counts.status4xx;
    } else {
      ++counts.other;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

// Attacks 3 and 4: sockets that ask for the list and never read (3) or send nothing (4), each
// opened again when the service closes it.
void runHolders(const Options& o, Clock::time_point deadline, AttackCounts& counts) {
  const int perAddress = o.attack == 3 ? 15 : 16;
  struct Held {
    std::string from;
    int fd;
  };
  std::vector<Held> sockets;
  for (int a = 0; a < o.attackers; ++a) {
    for (int k = 0; k < perAddress; ++k) {
      sockets.push_back({hostileAddress(10 + o.attack, a), -1});
    }
  }
  const std::string ask = "GET /Repozit.php?mode=1&version=3 HTTP/1.1\r\nHost: x\r\n\r\n";
  auto open = [&](Held& h) {
    h.fd = connectFrom(h.from, o);
    if (h.fd >= 0) {
      // A small receive buffer, as a client that reads nothing would leave it.
      const int small = 4096;
      setsockopt(h.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
      if (o.attack == 3) {
        (void)::send(h.fd, ask.data(), ask.size(), MSG_NOSIGNAL);
      }
      ++counts.sent;
    }
  };
  for (Held& h : sockets) {
    open(h);
  }
  std::vector<pollfd> polls;
  while (Clock::now() < deadline) {
    polls.clear();
    for (const Held& h : sockets) {
      // Attack 3 never reads, so it waits only for the connection to end.
      polls.push_back({h.fd, static_cast<short>(o.attack == 3 ? POLLRDHUP : POLLIN), 0});
    }
    (void)::poll(polls.data(), polls.size(), 100);
    for (std::size_t i = 0; i < sockets.size(); ++i) {
      Held& h = sockets[i];
      if (h.fd < 0 || (polls[i].revents & (POLLIN | POLLHUP | POLLERR | POLLRDHUP)) != 0) {
        if (h.fd >= 0) {
          ::close(h.fd);
          ++counts.reopened;
        }
        open(h);
      }
    }
  }
  for (const Held& h : sockets) {
    if (h.fd >= 0) {
      ::close(h.fd);
    }
  }
}

long rssKbOf(int pid) {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (f == nullptr) {
    return 0;
  }
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) {
      kb = std::atol(line + 6);
    }
  }
  std::fclose(f);
  return kb;
}

enum Kind { List, Download, Upload, KindCount };
constexpr const char* kKindNames[] = {"list", "download", "upload"};

struct ClientResult {
  std::vector<double> latencies[KindCount];  // milliseconds
  long busy[KindCount] = {};                 // answered 503
  std::vector<std::string> stored;           // authors of acknowledged uploads
  int errors = 0;
  std::string firstError;
};

std::string uploadBodyFor(const std::string& author, const std::string& code) {
  MapImage map;
  map.setFieldText(FileInfoField::Author, author);
  map.setFieldText(FileInfoField::Vehicle, "LOAD");
  map.setFieldText(FileInfoField::EngineVolume, "1.6");
  map.setFieldText(FileInfoField::Note, "load test");
  map.setPasswordCode(code);
  map.calibration().setValue(0, 0, 10.5);
  UploadFileInfo info{author, "LOAD", "load test", "1.6", "ZTFD006", code};
  const UploadBody body = buildUploadBody(info, map.image());
  return std::string(body.body.begin(), body.body.end());
}

std::unique_ptr<httplib::Client> connect(const Options& o) {
  auto c = std::make_unique<httplib::Client>(o.host, o.port);
  c->set_keep_alive(true);
  c->set_tcp_nodelay(true);
  c->set_connection_timeout(10, 0);
  c->set_read_timeout(30, 0);
  c->set_write_timeout(30, 0);
  return c;
}

std::optional<std::vector<RepositoryEntry>> listAll(httplib::Client& c) {
  const httplib::Result r = c.Get("/Repozit.php?mode=1&version=3");
  if (!r || r->status != 200) {
    return std::nullopt;
  }
  const EntryListAnswer answer = parseEntryList(r->body);
  if (answer.empty || answer.wrongVersion) {
    return std::nullopt;
  }
  return answer.entries;
}

void runClient(const Options& o, int index, Clock::time_point deadline,
               const std::vector<std::string>& seedIds, ClientResult& out) {
  std::mt19937 random(static_cast<unsigned>(index) * 7919u + 17u);
  std::unique_ptr<httplib::Client> c = connect(o);
  std::vector<std::string> ids = seedIds;
  int uploads = 0;
  auto fail = [&](const std::string& what) {
    if (out.errors++ == 0) {
      out.firstError = what;
    }
  };
  while (Clock::now() < deadline) {
    const unsigned pick = random() % 10;
    const Kind kind = pick < 6 ? List : (pick < 9 || o.hostile()) ? Download : Upload;
    const Clock::time_point start = Clock::now();
    if (kind == List) {
      const httplib::Result r = c->Get("/Repozit.php?mode=1&version=3");
      const EntryListAnswer answer = r && r->status == 200 ? parseEntryList(r->body) : EntryListAnswer{};
      if (r && r->status == 503 && o.attack > 0) {
        ++out.busy[kind];
      } else if (!r || r->status != 200 || answer.empty || answer.wrongVersion) {
        fail("list failed");  // the reason is in the server's log
      } else {
        // Only the maps of this tool: entries put in by other means may be anything.
        std::vector<std::string> mine;
        for (const RepositoryEntry& e : answer.entries) {
          if (e.Avto == "LOAD") {
            mine.push_back(e.ID);
          }
        }
        if (!mine.empty()) {
          ids = std::move(mine);
        }
      }
    } else if (kind == Download) {
      const std::string& id = ids[random() % ids.size()];
      const httplib::Result r = c->Get("/Repozit.php?mode=2&number=" + id + "&version=3");
      const DownloadAnswer answer = r ? parseDownloadAnswer(r->body) : DownloadAnswer{};
      if (r && r->status == 503 && o.attack > 0) {
        ++out.busy[kind];
      } else if (!r || r->status != 200 || answer.verdict != DownloadVerdict::Map ||
          answer.mapFile.size() != 45928) {
        fail("download of " + id + " failed");
      }
    } else {
      const std::string author =
          o.label.substr(0, 4) + "C" + std::to_string(index) + "N" + std::to_string(++uploads);
      // Every fourth upload carries a password: its slow hash is part of the load.
      const std::string code = uploads % 4 == 0 ? "3132333435363738" : "";
      const httplib::MultipartFormDataItems items = {
          {"file", uploadBodyFor(author, code), "Data_a.tmp", "application/octet-stream"}};
      const httplib::Result r = c->Post("/Repozit.php?mode=3&version=3", items);
      if (r && r->status == 200 && classifyUploadAnswer(r->body) == UploadVerdict::Stored) {
        out.stored.push_back(author);
      } else {
        fail("upload of " + author +
             " failed: " + (r ? std::to_string(r->status) + " " + r->body : httplib::to_string(r.error())));
      }
    }
    out.latencies[kind].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(rank, values.size() - 1)];
}

bool parseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--target") {
      const std::size_t colon = value.rfind(':');
      if (colon == std::string::npos) return false;
      o.host = value.substr(0, colon);
      o.port = std::atoi(value.c_str() + colon + 1);
    } else if (name == "--clients") {
      o.clients = std::clamp(std::atoi(value.c_str()), 1, 1000);
    } else if (name == "--seconds") {
      o.seconds = std::clamp(std::atoi(value.c_str()), 1, 3600);
    } else if (name == "--label") {
      o.label = value;
    } else if (name == "--slow") {
      o.slow = std::clamp(std::atoi(value.c_str()), 0, 2000);
    } else if (name == "--idle") {
      o.idle = std::clamp(std::atoi(value.c_str()), 0, 5000);
    } else if (name == "--flood") {
      o.flood = std::atoi(value.c_str()) != 0;
    } else if (name == "--attack") {
      o.attack = std::clamp(std::atoi(value.c_str()), 0, 4);
    } else if (name == "--attackers") {
      o.attackers = std::clamp(std::atoi(value.c_str()), 1, 200);
    } else if (name == "--server-pid") {
      o.serverPid = std::atoi(value.c_str());
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && o.port > 0 && (o.host == "127.0.0.1" || o.host == "::1" || o.host == "localhost");
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parseArgs(argc, argv, o)) {
    std::cerr
        << "usage: zelt-repo-load --target 127.0.0.1:PORT [--clients 50] [--seconds 30] [--label NAME]\n"
           "                      [--slow N] [--idle N] [--flood 1]\n"
           "                      [--attack 1..4] [--attackers 64] [--server-pid PID]\n"
           "(loopback targets only)\n";
    return 2;
  }
  // A few maps to download from the first moment on.
  std::vector<std::string> seedIds;
  std::vector<std::string> lockedIds;
  std::set<std::string> expected;
  {
    std::unique_ptr<httplib::Client> c = connect(o);
    for (int i = 0; i < 10; ++i) {
      const std::string author = o.label.substr(0, 4) + "SEED" + std::to_string(i);
      const httplib::MultipartFormDataItems items = {
          {"file", uploadBodyFor(author, ""), "Data_a.tmp", "application/octet-stream"}};
      const httplib::Result r = c->Post("/Repozit.php?mode=3&version=3", items);
      if (!r || r->body != "Good") {
        std::cerr << "cannot store the seed maps: " << (r ? r->body : "no answer") << '\n';
        return 1;
      }
      expected.insert(author);
    }
    for (int i = 0; o.attack == 2 && i < 8; ++i) {
      const std::string author = o.label.substr(0, 4) + "LOCK" + std::to_string(i);
      const httplib::MultipartFormDataItems items = {
          {"file", uploadBodyFor(author, "3132333435363738"), "Data_a.tmp", "application/octet-stream"}};
      const httplib::Result r = c->Post("/Repozit.php?mode=3&version=3", items);
      if (!r || r->body != "Good") {
        std::cerr << "cannot store the seed maps: " << (r ? r->body : "no answer") << '\n';
        return 1;
      }
      expected.insert(author);
    }
    const std::optional<std::vector<RepositoryEntry>> entries = listAll(*c);
    if (!entries || entries->empty()) {
      std::cerr << "cannot list the seed maps\n";
      return 1;
    }
    for (const RepositoryEntry& e : *entries) {
      if (e.Avto == "LOAD") {
        (e.Autor.find("LOCK") != std::string::npos ? lockedIds : seedIds).push_back(e.ID);
      }
    }
  }

  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    (void)setrlimit(RLIMIT_NOFILE, &files);
  }
  std::vector<ClientResult> results(static_cast<std::size_t>(o.clients));
  std::vector<std::thread> threads;
  HostileCounts hostile;
  const Clock::time_point hostileDeadline = Clock::now() + std::chrono::seconds(o.seconds + 2);
  if (o.slow > 0 || o.idle > 0) {
    threads.emplace_back(runHarassers, std::cref(o), hostileDeadline, std::ref(hostile));
  }
  if (o.flood) {
    threads.emplace_back(runFlooder, std::cref(o), hostileDeadline, std::ref(hostile));
  }
  AttackCounts attack;
  if (o.attack == 1 || o.attack == 2) {
    for (int i = 0; i < o.attackers; ++i) {
      threads.emplace_back(runDeleter, std::cref(o), i, hostileDeadline, std::cref(lockedIds), std::ref(attack));
    }
  } else if (o.attack >= 3) {
    threads.emplace_back(runHolders, std::cref(o), hostileDeadline, std::ref(attack));
  }
  std::atomic<bool> sampling{o.serverPid > 0};
  std::thread sampler;
  if (sampling) {
    sampler = std::thread([&] {
      while (sampling) {
        attack.maxRssKb = std::max(attack.maxRssKb.load(), rssKbOf(o.serverPid));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  if (!threads.empty()) {
    // The hostile sockets are in place before the measurement begins.
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + std::chrono::seconds(o.seconds);
  for (int i = 0; i < o.clients; ++i) {
    threads.emplace_back(runClient, std::cref(o), i, deadline, std::cref(seedIds),
                         std::ref(results[static_cast<std::size_t>(i)]));
  }
  for (std::thread& t : threads) {
    t.join();
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  sampling = false;
  if (sampler.joinable()) {
    sampler.join();
  }

  std::vector<double> all;
  std::vector<double> byKind[KindCount];
  long busy[KindCount] = {};
  int errors = 0;
  std::string firstError;
  for (ClientResult& r : results) {
    for (int k = 0; k < KindCount; ++k) {
      byKind[k].insert(byKind[k].end(), r.latencies[k].begin(), r.latencies[k].end());
      busy[k] += r.busy[k];
    }
    expected.insert(r.stored.begin(), r.stored.end());
    if (r.errors > 0 && firstError.empty()) {
      firstError = r.firstError;
    }
    errors += r.errors;
  }
  for (const auto& k : byKind) {
    all.insert(all.end(), k.begin(), k.end());
  }
  expected.insert(hostile.stored.begin(), hostile.stored.end());

  // Every acknowledged upload must be in the list, and nothing else of ours.
  std::unique_ptr<httplib::Client> c = connect(o);
  const std::optional<std::vector<RepositoryEntry>> finalList = listAll(*c);
  std::size_t lost = expected.size();
  std::size_t found = 0;
  if (finalList) {
    std::set<std::string> listed;
    for (const RepositoryEntry& e : *finalList) {
      if (e.Avto == "LOAD") {
        listed.insert(e.Autor);
      }
    }
    lost = 0;
    for (const std::string& author : expected) {
      lost += listed.count(author) == 0 ? 1 : 0;
    }
    found = listed.size();
  }

  std::printf("%s: %d clients, %.1f s\n", o.label.c_str(), o.clients, elapsed);
  std::printf("  requests: %zu, %.0f per second\n", all.size(), static_cast<double>(all.size()) / elapsed);
  std::printf("  latency ms: p50 %.1f, p99 %.1f, max %.1f\n", percentile(all, 50), percentile(all, 99),
              percentile(all, 100));
  for (int k = 0; k < KindCount; ++k) {
    std::printf("  %-8s %7zu requests, p50 %.1f ms, p99 %.1f ms, 503: %ld (%.2f %%)\n", kKindNames[k],
                byKind[k].size(), percentile(byKind[k], 50), percentile(byKind[k], 99), busy[k],
                byKind[k].empty() ? 0.0 : 100.0 * static_cast<double>(busy[k]) / static_cast<double>(byKind[k].size()));
  }
  if (o.attack > 0) {
    std::printf(
        "  attack %d from %d addresses: %ld requests or sockets, %ld answered 2xx, %ld 4xx, %ld 429, %ld 503, %ld no"
        " answer, %ld reopened\n",
        o.attack, o.attackers, attack.sent.load(), attack.status2xx.load(), attack.status4xx.load(),
        attack.status429.load(), attack.status503.load(), attack.other.load(), attack.reopened.load());
  }
  if (o.serverPid > 0) {
    std::printf("  service resident memory at most %.1f MB\n", static_cast<double>(attack.maxRssKb.load()) / 1024.0);
  }
  std::printf("  uploads acknowledged: %zu, entries listed at the end: %zu, lost: %zu\n", expected.size(),
              found, lost);
  if (o.slow > 0 || o.idle > 0 || o.flood) {
    std::printf(
        "  hostile: %d slow-header and %d idle sockets (reopened %ld times), flooder: %ld uploads sent,"
        " %ld stored, %ld refused 429, %ld other\n",
        o.slow, o.idle, hostile.reopened.load(), hostile.floodSent.load(), hostile.floodStored.load(),
        hostile.floodLimited.load(), hostile.floodOther.load());
  }
  std::printf("  errors: %d%s%s\n", errors, errors > 0 ? ", first: " : "", firstError.c_str());
  const bool ok = errors == 0 && lost == 0 && finalList && found == expected.size();
  std::printf("  %s\n", ok ? "OK" : "FAILED");
  return ok ? 0 : 1;
}

// zelt-repo-server: the map repository service behind "/Repozit.php".
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <thread>

#include "command_line.h"
#include "http_server.h"
#include "map_store.h"
#include "repo_service.h"

using namespace zelt::repo;

int main(int argc, char** argv) {
  const CommandLine cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (cl.action == CommandLineAction::Help) {
    std::cout << usageText();
    return 0;
  }
  if (cl.action == CommandLineAction::Error) {
    std::cerr << "zelt-repo-server: " << cl.error << "\n" << usageText();
    return 2;
  }
  const ServerOptions& o = cl.options;

  // Nothing this service makes is for other users: the database and its journals hold the
  // password hashes.
  umask(077);
  // Every connection is a descriptor: take what the system allows.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    (void)setrlimit(RLIMIT_NOFILE, &files);
  }

  StoreLimits limits;
  limits.maxBytes = o.maxSizeMb * 1024 * 1024;
  StoreOpenResult opened = o.pgConninfo.empty() ? openSqliteStore(o.sqlitePath, limits)
                                                : openPostgresStore(o.pgConninfo, o.pgConnections, limits);
  if (!opened.store) {
    std::cerr << "zelt-repo-server: " << opened.error << '\n';
    return 1;
  }

  // SIGINT and SIGTERM are taken by one thread, which stops the server; every other thread,
  // the workers included, inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  RepoService service(*opened.store, ServiceOptions{o.hashIterations});
  HttpOptions http;
  http.readWorkers = std::max(1, o.threads / 2);
  http.writeWorkers = std::max(1, o.threads - http.readWorkers);
  http.hashWorkers = std::max(1, http.writeWorkers / 2);
  http.maxConnections = o.maxConnections;
  http.maxConnectionsPerAddress = o.maxConnectionsPerAddress;
  http.uploadsPerHour = o.uploadsPerHour;
  http.deletionAttemptsPerMinute = o.deletionsPerMinute;
  http.trustProxy = o.trustProxy;
  RepoHttpServer server(service, http, standardErrorLog());

  const int port = server.bindAndListen(o.host, o.port);
  if (port <= 0) {
    std::cerr << "zelt-repo-server: не удаётся слушать " << o.host << ':' << o.port << '\n';
    return 1;
  }
  std::cout << "слушает " << o.host << ':' << port << " ("
            << (o.pgConninfo.empty() ? "SQLite " + o.sqlitePath : std::string("PostgreSQL")) << ")"
            << std::endl;

  std::thread([&server, stopSignals] {
    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
  }).detach();

  server.run();
  return 0;
}

// zelt-repo-server: the map repository service behind "/Repozit.php".
#include <httplib.h>
#include <signal.h>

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

  StoreOpenResult opened =
      o.pgConninfo.empty() ? openSqliteStore(o.sqlitePath) : openPostgresStore(o.pgConninfo, o.pgConnections);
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
  RepoHttpServer server;
  mountRepoService(server, service, HttpOptions{.threads = o.threads}, standardErrorLog());

  const int port = server.bindAndListen(o.host, o.port);
  if (port <= 0) {
    std::cerr << "zelt-repo-server: cannot listen on " << o.host << ':' << o.port << '\n';
    return 1;
  }
  std::cout << "listening on " << o.host << ':' << port << " ("
            << (o.pgConninfo.empty() ? "SQLite " + o.sqlitePath : std::string("PostgreSQL")) << ")"
            << std::endl;

  std::thread([&server, stopSignals] {
    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
  }).detach();

  const bool ok = server.listen_after_bind();
  return ok ? 0 : 1;
}

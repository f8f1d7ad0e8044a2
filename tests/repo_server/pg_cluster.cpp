/*
 * Runs scripts/pg-test.sh to start one PostgreSQL cluster per test process in a temporary folder,
 * make numbered databases in it, and stop it when the process ends. The singleton is built on
 * first use. Its constructor records why no cluster runs, telling missing server binaries (exit
 * code 77) apart from a failed start. createDatabase works only on a running cluster and hands
 * back the script's last output line as the connection string.
 */
#include "pg_cluster.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>

namespace zelt::repo::test {
namespace {

std::string scriptPath() {
  // The script is looked for in the scripts folder two levels above the test data folder.
  return (std::filesystem::path(ZELT_TEST_DATA_DIR).parent_path().parent_path() / "scripts" / "pg-test.sh")
      .string();
}

struct Run {
  int status = -1;
  std::string output;  // standard output and error
};

// The arguments are our own: a temporary folder name made by mkdtemp and fixed words.
Run runScript(const std::string& arguments) {
  Run run;
  // Standard error is merged into the pipe, so the messages of a failed run end up in problem().
  const std::string command = "bash '" + scriptPath() + "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return run;
  }
  char buffer[512];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    run.output.append(buffer, n);
  }
  const int status = pclose(pipe);
  // A script ended by a signal gives -1, the same as a failed popen.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string lastLine(std::string text) {
  // Trailing newlines are dropped first, so "a\nb\n\n" gives "b" rather than an empty line.
  while (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  const std::size_t at = text.rfind('\n');
  return at == std::string::npos ? text : text.substr(at + 1);
}

}  // namespace

PgCluster& PgCluster::instance() {
  static PgCluster cluster;
  return cluster;
}

PgCluster::PgCluster() {
  if (!std::filesystem::exists(scriptPath())) {
    m_unavailable = true;
    m_problem = "scripts/pg-test.sh not found";
    return;
  }
  char pattern[] = "/tmp/zelt-pg-test.XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    m_problem = "cannot make a temporary folder";
    return;
  }
  m_dir = pattern;
  // The initialised cluster is cached beside the test program: every test runs in a process of
  // its own, and copying a cluster is much faster than making one.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  std::string cache = error ? std::string() : (self.parent_path() / "pg-template").string();
  // Arguments are wrapped in single quotes, so a path holding a quote is not passed and the
  // cluster is made without a cache.
  if (cache.find('\'') != std::string::npos) {
    cache.clear();
  }
  const Run run = runScript("start '" + m_dir + "'" + (cache.empty() ? "" : " '" + cache + "'"));
  if (run.status == 77) {
    m_unavailable = true;
    m_problem = "PostgreSQL server binaries are not installed";
  } else if (run.status != 0) {
    m_problem = "PostgreSQL did not start: " + run.output;
  } else {
    m_running = true;
  }
  // On any failure the temporary folder is removed. m_unavailable stays false after a failed
  // mkdtemp, so the tests fail rather than skip.
  if (!m_running) {
    std::filesystem::remove_all(m_dir);
  }
}

PgCluster::~PgCluster() {
  if (m_running) {
    (void)runScript("stop '" + m_dir + "'");
  }
}

std::string PgCluster::createDatabase() {
  if (!m_running) {
    return {};
  }
  // The counter rises before the script runs, so names go zt_1, zt_2 and so on, and a failed
  // attempt still uses up its number.
  const std::string name = "zt_" + std::to_string(++m_databases);
  const Run run = runScript("createdb '" + m_dir + "' " + name);
  if (run.status != 0) {
    m_problem = "cannot create a database: " + run.output;
    return {};
  }
  return lastLine(run.output);
}

}  // namespace zelt::repo::test

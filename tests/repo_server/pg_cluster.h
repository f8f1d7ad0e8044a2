#pragma once

#include <string>

namespace zelt::repo::test {

// A PostgreSQL server of this test process, started on loopback by scripts/pg-test.sh the
// first time a test asks for a database, and stopped when the process ends.
class PgCluster {
 public:
  static PgCluster& instance();

  // Why there is no cluster: empty when one runs. `unavailable` is true when the server
  // binaries are missing (the tests skip), false when starting failed (the tests fail).
  [[nodiscard]] const std::string& problem() const { return m_problem; }
  [[nodiscard]] bool unavailable() const { return m_unavailable; }

  // A new, empty database; its connection string, or empty (and problem() says why).
  [[nodiscard]] std::string createDatabase();

  ~PgCluster();
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

 private:
  PgCluster();

  std::string m_dir;
  std::string m_problem;
  bool m_unavailable = false;
  bool m_running = false;
  int m_databases = 0;
};

}  // namespace zelt::repo::test

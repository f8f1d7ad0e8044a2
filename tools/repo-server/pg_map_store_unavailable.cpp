#include "map_store.h"

// Built in place of the PostgreSQL store when libpq was not found.
namespace zelt::repo {

bool postgresSupported() {
  return false;
}

StoreOpenResult openPostgresStore(const std::string&, int, StoreLimits) {
  return {nullptr, "this build of zelt-repo-server has no PostgreSQL support"};
}

}  // namespace zelt::repo

#include "repo_test_support.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "http_server.h"
#include "maps/map_image.h"
#include "password_hash.h"
#include "pg_cluster.h"

namespace zelt::repo::test {

std::string backendName(const testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

StoreHarness::StoreHarness(Backend backend) : m_backend(backend) {
  if (backend == Backend::Sqlite) {
    char pattern[] = "/tmp/zelt-repo-test.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      failure = "cannot make a temporary folder";
      return;
    }
    m_dir = pattern;
    m_location = m_dir + "/repo.sqlite";
  } else {
    PgCluster& cluster = PgCluster::instance();
    m_location = cluster.createDatabase();
    if (m_location.empty()) {
      (cluster.unavailable() ? skipReason : failure) = cluster.problem();
      return;
    }
  }
  StoreOpenResult opened = openAgain();
  if (!opened.store) {
    failure = opened.error;
    return;
  }
  m_store = std::move(opened.store);
}

StoreHarness::~StoreHarness() {
  m_store.reset();
  if (!m_dir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
}

StoreOpenResult StoreHarness::openAgain() const {
  return m_backend == Backend::Sqlite ? openSqliteStore(m_location) : openPostgresStore(m_location, 4);
}

RunningService::RunningService(MapStore& store) : m_service(store, ServiceOptions{kMinHashIterations}) {
  mountRepoService(m_server, m_service, HttpOptions{.threads = 4}, [this](const std::string& line) {
    {
      std::lock_guard lock(m_logMutex);
      m_log.push_back(line);
    }
    m_logged.notify_all();
  });
  m_port = m_server.bindAndListen("127.0.0.1", 0);
  m_thread = std::thread([this] { m_server.listen_after_bind(); });
  while (!m_server.is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

RunningService::~RunningService() {
  m_server.stop();
  m_thread.join();
}

std::unique_ptr<httplib::Client> RunningService::client() const {
  auto c = std::make_unique<httplib::Client>("127.0.0.1", m_port);
  c->set_connection_timeout(10, 0);
  c->set_read_timeout(30, 0);
  c->set_write_timeout(30, 0);
  return c;
}

std::vector<std::string> RunningService::waitForLogLines(std::size_t count) const {
  std::unique_lock lock(m_logMutex);
  m_logged.wait_for(lock, std::chrono::seconds(10), [&] { return m_log.size() >= count; });
  return m_log;
}

Bytes sampleImage(const std::string& author, const std::string& vehicle, const std::string& volume,
                  const std::string& passwordCode) {
  MapImage map;
  map.setFieldText(FileInfoField::Author, author);
  map.setFieldText(FileInfoField::Vehicle, vehicle);
  map.setFieldText(FileInfoField::EngineVolume, volume);
  map.setFieldText(FileInfoField::Note, "test");
  map.setPasswordCode(passwordCode);
  map.calibration().setValue(0, 0, 12.5);
  map.calibration().setValue(208, 26, -3.0);
  map.params()[0] = 0xA5;
  map.params()[63] = 0x5A;
  return map.image();
}

UploadFileInfo sampleInfo(const std::string& author, const std::string& vehicle, const std::string& volume,
                          const std::string& passwordCode) {
  UploadFileInfo info;
  info.author = author;
  info.vehicle = vehicle;
  info.note = "test";
  info.engineVolume = volume;
  info.mapMagic = "ZTFD006";
  info.password = passwordCode;
  return info;
}

std::string clientUploadBody(const UploadFileInfo& info, const Bytes& image) {
  const UploadBody body = buildUploadBody(info, image);
  return std::string(body.body.begin(), body.body.end());
}

httplib::Result listEntries(httplib::Client& client, int version) {
  return client.Get("/Repozit.php?mode=1&version=" + std::to_string(version));
}

httplib::Result downloadEntry(httplib::Client& client, const std::string& id, int version) {
  return client.Get("/Repozit.php?mode=2&number=" + id + "&version=" + std::to_string(version));
}

httplib::Result uploadBody(httplib::Client& client, const std::string& body, int version) {
  const httplib::MultipartFormDataItems items = {{"file", body, "Data_a.tmp", "application/octet-stream"}};
  return client.Post("/Repozit.php?mode=3&version=" + std::to_string(version), items);
}

httplib::Result deleteEntry(httplib::Client& client, const std::string& id, const std::string& code,
                            int version) {
  return client.Post("/Repozit.php?mode=4&version=" + std::to_string(version) + "&ID=" + id + "&COD=" + code);
}

}  // namespace zelt::repo::test

// A full disk, over HTTP on each backend: uploads are refused, deletions still go through, so
// room can be made through the service itself.
//
// SQLite: the database's folder is made a small disk by a file layer under SQLite that refuses
// to let any file of that folder grow once its files together reach a given size, as a full file
// system does. PostgreSQL: the server answers "disk full" (SQLSTATE 53100) to whatever would
// need new room: new maps and new versions of the size counter.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "repo_test_support.h"
#include "repository/answer_scanner.h"

#ifdef ZELT_TEST_HAVE_LIBPQ
#include <libpq-fe.h>
#endif

namespace zelt::repo::test {
namespace {

// The file layer: every call goes to the default layer, except writes and truncations that would
// make a file of `g_dir` larger while the folder's files take `g_capacity` bytes or more.
std::string g_dir;
std::atomic<std::int64_t> g_capacity{0};  // 0: no limit
sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs;

std::int64_t folderUsage() {
  std::int64_t total = 0;
  std::error_code ec;
  for (const auto& f : std::filesystem::directory_iterator(g_dir, ec)) {
    if (f.is_regular_file(ec)) {
      total += static_cast<std::int64_t>(f.file_size(ec));
    }
  }
  return total;
}

struct LimitedFile {
  sqlite3_file base;  // pMethods: ours
  const char* name;  // SQLite keeps it valid while the file is open
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

LimitedFile* self(sqlite3_file* f) {
  return reinterpret_cast<LimitedFile*>(f);
}

bool wouldNotFit(sqlite3_file* f, sqlite3_int64 end) {
  LimitedFile* lf = self(f);
  const std::int64_t capacity = g_capacity.load();
  if (capacity <= 0 || lf->name == nullptr || g_dir.empty() ||
      std::strncmp(lf->name, g_dir.c_str(), g_dir.size()) != 0) {
    return false;
  }
  sqlite3_int64 size = 0;
  if (lf->real()->pMethods->xFileSize(lf->real(), &size) != SQLITE_OK || end <= size) {
    return false;
  }
  return folderUsage() + (end - size) > capacity;
}

int xClose(sqlite3_file* f) {
  return self(f)->real()->pMethods->xClose(self(f)->real());
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
  return self(f)->real()->pMethods->xRead(self(f)->real(), p, n, o);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
  if (wouldNotFit(f, o + n)) {
    return SQLITE_FULL;
  }
  return self(f)->real()->pMethods->xWrite(self(f)->real(), p, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  if (wouldNotFit(f, size)) {
    return SQLITE_FULL;
  }
  return self(f)->real()->pMethods->xTruncate(self(f)->real(), size);
}
int xSync(sqlite3_file* f, int flags) {
  return self(f)->real()->pMethods->xSync(self(f)->real(), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return self(f)->real()->pMethods->xFileSize(self(f)->real(), size);
}
int xLock(sqlite3_file* f, int l) {
  return self(f)->real()->pMethods->xLock(self(f)->real(), l);
}
int xUnlock(sqlite3_file* f, int l) {
  return self(f)->real()->pMethods->xUnlock(self(f)->real(), l);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
  return self(f)->real()->pMethods->xCheckReservedLock(self(f)->real(), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
  return self(f)->real()->pMethods->xFileControl(self(f)->real(), op, arg);
}
int xSectorSize(sqlite3_file* f) {
  return self(f)->real()->pMethods->xSectorSize(self(f)->real());
}
int xDeviceCharacteristics(sqlite3_file* f) {
  return self(f)->real()->pMethods->xDeviceCharacteristics(self(f)->real());
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
  return self(f)->real()->pMethods->xShmMap(self(f)->real(), region, size, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return self(f)->real()->pMethods->xShmLock(self(f)->real(), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
  self(f)->real()->pMethods->xShmBarrier(self(f)->real());
}
int xShmUnmap(sqlite3_file* f, int del) {
  return self(f)->real()->pMethods->xShmUnmap(self(f)->real(), del);
}
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
  return self(f)->real()->pMethods->xFetch(self(f)->real(), o, n, p);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
  return self(f)->real()->pMethods->xUnfetch(self(f)->real(), o, p);
}

const sqlite3_io_methods kMethods = {3,         xClose,           xRead,        xWrite,       xTruncate,
                                     xSync,     xFileSize,        xLock,        xUnlock,      xCheckReservedLock,
                                     xFileControl, xSectorSize,   xDeviceCharacteristics, xShmMap, xShmLock,
                                     xShmBarrier, xShmUnmap,      xFetch,       xUnfetch};

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  LimitedFile* lf = self(f);
  lf->base.pMethods = nullptr;
  const int rc = g_base->xOpen(g_base, name, lf->real(), flags, outFlags);
  if (rc == SQLITE_OK && lf->real()->pMethods != nullptr) {
    lf->name = name;
    lf->base.pMethods = &kMethods;
  }
  return rc;
}

// The layer is the default while one of these lives.
class SmallDisk {
 public:
  SmallDisk() {
    g_base = sqlite3_vfs_find(nullptr);
    g_vfs = *g_base;
    g_vfs.zName = "zelt-small-disk";
    g_vfs.pNext = nullptr;
    g_vfs.szOsFile = static_cast<int>(sizeof(LimitedFile)) + g_base->szOsFile;
    g_vfs.xOpen = xOpen;
    sqlite3_vfs_register(&g_vfs, 1);
  }
  ~SmallDisk() {
    g_capacity = 0;
    sqlite3_vfs_register(g_base, 1);
    sqlite3_vfs_unregister(&g_vfs);
    g_dir.clear();
  }
};

#ifdef ZELT_TEST_HAVE_LIBPQ
// Runs statements on the test's database; empty when they went through.
std::string pgRun(const std::string& conninfo, const char* sql) {
  PGconn* c = PQconnectdb(conninfo.c_str());
  std::string error;
  if (PQstatus(c) != CONNECTION_OK) {
    error = PQerrorMessage(c);
  } else {
    PGresult* r = PQexec(c, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
      error = PQerrorMessage(c);
    }
    PQclear(r);
  }
  PQfinish(c);
  return error;
}
#endif

class FullDisk : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::Sqlite) {
      m_disk = std::make_unique<SmallDisk>();
    }
    const Bytes image = sampleImage("A", "VAZ", "1.6");
    StoreLimits limits;
    // Room for three maps by the quota; the disk fills before that.
    limits.maxBytes = 3 * (static_cast<std::int64_t>(image.size()) + 200);
    m_store = std::make_unique<StoreHarness>(GetParam(), limits);
    if (!m_store->skipReason.empty()) {
      GTEST_SKIP() << m_store->skipReason;
    }
    ASSERT_TRUE(m_store->failure.empty()) << m_store->failure;
    if (GetParam() == Backend::Sqlite) {
      g_dir = std::filesystem::path(m_store->location()).parent_path().string() + "/";
    }
    m_service = std::make_unique<RunningService>(*m_store->store());
    m_client = m_service->client();
  }
  void TearDown() override {
    m_client.reset();
    m_service.reset();
    m_store.reset();
    m_disk.reset();
  }

  void fillTheDisk() {
    if (GetParam() == Backend::Sqlite) {
      g_capacity = folderUsage();
      return;
    }
#ifdef ZELT_TEST_HAVE_LIBPQ
    ASSERT_EQ(pgRun(m_store->location(),
                    "CREATE FUNCTION disk_full() RETURNS trigger LANGUAGE plpgsql AS"
                    " $$ BEGIN RAISE EXCEPTION 'could not extend file' USING ERRCODE = 'disk_full'; END $$;"
                    "CREATE TRIGGER full_maps BEFORE INSERT ON maps FOR EACH ROW EXECUTE FUNCTION disk_full();"
                    "CREATE TRIGGER full_meta BEFORE UPDATE ON repo_meta FOR EACH ROW EXECUTE FUNCTION disk_full()"),
              "");
#endif
  }
  void makeRoom() {
    if (GetParam() == Backend::Sqlite) {
      g_capacity = 0;
      return;
    }
#ifdef ZELT_TEST_HAVE_LIBPQ
    ASSERT_EQ(pgRun(m_store->location(), "DROP TRIGGER full_maps ON maps; DROP TRIGGER full_meta ON repo_meta"), "");
#endif
  }

  std::string up(const std::string& author, const std::string& code = "") {
    const httplib::Result r = uploadBody(
        *m_client, clientUploadBody(sampleInfo(author, "VAZ", "1.6", code), sampleImage(author, "VAZ", "1.6", code)));
    return r ? std::to_string(r->status) + " " + r->body : std::string("no answer");
  }
  std::string authors() {
    std::string out;
    for (const RepositoryEntry& e : parseEntryList(listEntries(*m_client)->body).entries) {
      out += e.Autor + " ";
    }
    return out;
  }

  std::unique_ptr<SmallDisk> m_disk;
  std::unique_ptr<StoreHarness> m_store;
  std::unique_ptr<RunningService> m_service;
  std::unique_ptr<httplib::Client> m_client;
};

TEST_P(FullDisk, UploadsAreRefusedButDeletionsGoThroughAndMakeRoom) {
  ASSERT_EQ(up("A"), "200 Good");
  ASSERT_EQ(up("B", "3231"), "200 Good");
  fillTheDisk();
  EXPECT_EQ(up("C"), "503 Error: the storage is not available, try again later");
  // Without a password, and with one.
  EXPECT_EQ(deleteEntry(*m_client, "1", "")->body, "GoodF");
  EXPECT_EQ(deleteEntry(*m_client, "2", "3231")->body, "GoodF");
  EXPECT_EQ(authors(), "");
  makeRoom();
  // The quota counts what is stored now: three fit again, not a fourth.
  EXPECT_EQ(up("C"), "200 Good");
  EXPECT_EQ(up("D"), "200 Good");
  EXPECT_EQ(up("E"), "200 Good");
  EXPECT_EQ(up("F"), "507 Error: the repository is full");
  EXPECT_EQ(authors(), "C D E ");
}

INSTANTIATE_TEST_SUITE_P(Backends, FullDisk, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
}  // namespace zelt::repo::test

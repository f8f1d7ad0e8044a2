// The storage interface on its own, against each backend.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#ifdef ZELT_TEST_HAVE_LIBPQ
#include <libpq-fe.h>
#endif

#include <atomic>
#include <functional>
#include <thread>

#include "repo_test_support.h"

namespace zelt::repo::test {
namespace {

// Runs every test below once per backend. SetUp builds a new harness for each test, so each test
// starts from a store of its own.
class MapStoreTest : public testing::TestWithParam<Backend> {
 protected:
  // A backend that this build or machine cannot provide skips the test. A backend that should run
  // but failed to start fails it. store is set only after both checks pass.
  void SetUp() override {
    m_harness = std::make_unique<StoreHarness>(GetParam());
    if (!m_harness->skipReason.empty()) {
      GTEST_SKIP() << m_harness->skipReason;
    }
    ASSERT_TRUE(m_harness->failure.empty()) << m_harness->failure;
    store = m_harness->store();
  }

  // Entries made here differ only in author, make and volume: the note, the magic and the
  // three-byte image are fixed, and the password hash is empty.
  static NewEntry entry(const std::string& author, const std::string& vehicle, const std::string& volume) {
    return NewEntry{author, vehicle, "note", volume, "ZTFD006", "", Bytes{1, 2, 3}};
  }

  std::unique_ptr<StoreHarness> m_harness;
  MapStore* store = nullptr;
};

TEST_P(MapStoreTest, KeepsEveryByteOfTextsAndImage) {
  // Byte i is i*13 cut to eight bits (i = 20 gives 260, kept as 4), so a shifted, truncated or
  // reordered image would compare unequal.
  Bytes image(45928);
  for (std::size_t i = 0; i < image.size(); ++i) {
    image[i] = static_cast<std::uint8_t>(i * 13);
  }
  // Code page 1251 bytes that are not valid UTF-8, and an empty magic.
  const NewEntry e{"\xC8\xE2\xE0\xED",         "\xC3\xC0\xC7", "\x98\xFF note", "2.4", "",
                   "pbkdf2-sha256$1000$aa$bb", image};
  const InsertResult inserted = store->insert(e);
  ASSERT_EQ(inserted.status, StoreStatus::Ok);

  const ListResult listed = store->list();
  ASSERT_EQ(listed.status, StoreStatus::Ok);
  ASSERT_EQ(listed.entries.size(), 1u);
  // The summary is compared field by field, so every text byte must come back unchanged. The hash
  // and the image are checked through find() below.
  EXPECT_EQ(listed.entries[0], (EntrySummary{inserted.id, e.author, e.vehicle, e.note, "2.4", "", true}));

  const FindResult found = store->find(inserted.id);
  ASSERT_EQ(found.status, StoreStatus::Ok);
  EXPECT_EQ(found.map.passwordHash, e.passwordHash);
  EXPECT_EQ(found.map.image, image);
}

TEST_P(MapStoreTest, TheDatabaseRefusesASecondEntryOfTheSameMakeVolumeAndAuthor) {
  ASSERT_EQ(store->insert(entry("\xC8\xC2\xC0\xCD", "VAZ", "1.6")).status, StoreStatus::Ok);
  // Not asked with exists() first: the database itself must refuse it, in any letter case.
  EXPECT_EQ(store->insert(entry("\xE8\xE2\xE0\xED", "vaz", "1.6")).status, StoreStatus::Duplicate);
  // exists() gives Duplicate for a match, here in other letter case, and NotFound otherwise. A
  // different volume alone makes another entry, as the insert two lines down shows.
  EXPECT_EQ(store->exists("vaz", "1.6", "\xE8\xE2\xE0\xED"), StoreStatus::Duplicate);
  EXPECT_EQ(store->exists("VAZ", "1.5", "\xC8\xC2\xC0\xCD"), StoreStatus::NotFound);
  EXPECT_EQ(store->insert(entry("\xC8\xC2\xC0\xCD", "VAZ", "1.5")).status, StoreStatus::Ok);
  EXPECT_EQ(store->list().entries.size(), 2u);
}

TEST_P(MapStoreTest, RemovingTellsWhetherThereWasAnEntry) {
  const InsertResult inserted = store->insert(entry("IVAN", "VAZ", "1.6"));
  ASSERT_EQ(inserted.status, StoreStatus::Ok);
  // The id one past the only entry names nothing, so removing it must report NotFound rather than
  // Ok.
  EXPECT_EQ(store->remove(inserted.id + 1), StoreStatus::NotFound);
  EXPECT_EQ(store->remove(inserted.id), StoreStatus::Ok);
  // A second remove of the same id is NotFound, so a caller can tell whether its own call removed
  // anything.
  EXPECT_EQ(store->remove(inserted.id), StoreStatus::NotFound);
  EXPECT_EQ(store->find(inserted.id).status, StoreStatus::NotFound);
  // The same make, volume and author may come again once the entry is gone.
  EXPECT_EQ(store->insert(entry("IVAN", "VAZ", "1.6")).status, StoreStatus::Ok);
}

TEST_P(MapStoreTest, AnUnanswerableDatabaseFailsACallWithinSecondsAndReadsGoOnDuringAWrite) {
  ASSERT_EQ(store->insert(entry("IVAN", "VAZ", "1.6")).status, StoreStatus::Ok);
  // Another client of the same database takes the write lock and keeps it.
  std::function<void()> release;
  if (GetParam() == Backend::Sqlite) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_harness->location().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, and the uncommitted DELETE keeps it. Other
    // readers still see the rows it deleted.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM maps", nullptr, nullptr, nullptr), SQLITE_OK);
    release = [other] {
      sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(other);
    };
  } else {
#ifdef ZELT_TEST_HAVE_LIBPQ
    PGconn* other = PQconnectdb(m_harness->location().c_str());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    // ACCESS EXCLUSIVE blocks reads as well as writes on maps until this transaction ends.
    PQclear(PQexec(other, "BEGIN; LOCK TABLE maps IN ACCESS EXCLUSIVE MODE"));
    release = [other] {
      PQclear(PQexec(other, "ROLLBACK"));
      PQfinish(other);
    };
#else
    GTEST_SKIP() << "built without libpq";
#endif
  }
  // A writer waits for the lock in a thread of its own.
  std::atomic<bool> written = false;
  StoreStatus writeStatus = StoreStatus::Ok;
  std::thread writer([&] {
    writeStatus = store->insert(entry("PETR", "VAZ", "1.6")).status;
    written = true;
  });
  if (GetParam() == Backend::Sqlite) {
    // WAL: the last committed state is read while the writers wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const ListResult listed = store->list();
    EXPECT_EQ(listed.status, StoreStatus::Ok);
    EXPECT_EQ(listed.entries.size(), 1u);
    EXPECT_FALSE(written.load());
    // find(1) expects the entry inserted at the start of this new store to have id 1.
    EXPECT_EQ(store->find(1).status, StoreStatus::Ok);
  } else {
    // The lock blocks readers too; they give up instead of waiting for ever.
    EXPECT_EQ(store->list().status, StoreStatus::Failed);
  }
  // join() returns only once the store has given up on the lock, so the Failed status checked next
  // is what bounds the wait.
  writer.join();
  EXPECT_EQ(writeStatus, StoreStatus::Failed);
  // Releasing rolls back the other client's DELETE, so the first entry is still there and the
  // refused insert can now succeed.
  release();
  EXPECT_EQ(store->list().entries.size(), 1u);
  EXPECT_EQ(store->insert(entry("PETR", "VAZ", "1.6")).status, StoreStatus::Ok);
}

TEST(SqliteStore, ANewDatabaseFileIsForItsOwnerOnly) {
  // Under umask 022 a new file would normally be 0644, yet the store must still make it 0600. The
  // old umask is put back right after the harness is built, so later tests are unaffected.
  const mode_t old = umask(022);
  StoreHarness harness(Backend::Sqlite);
  umask(old);
  ASSERT_TRUE(harness.failure.empty()) << harness.failure;
  // The insert writes to the database so that the -wal and -shm files exist before their modes are
  // checked.
  ASSERT_EQ(harness.store()->insert(NewEntry{"A", "B", "C", "D", "E", "", Bytes{1}}).status, StoreStatus::Ok);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    struct stat st {};
    ASSERT_EQ(::stat((harness.location() + suffix).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

// backendName names each instance after its backend.
INSTANTIATE_TEST_SUITE_P(Backends, MapStoreTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

}  // namespace
}  // namespace zelt::repo::test

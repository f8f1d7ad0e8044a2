// The storage interface on its own, against each backend.
#include <gtest/gtest.h>

#include "repo_test_support.h"

namespace zelt::repo::test {
namespace {

class MapStoreTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    m_harness = std::make_unique<StoreHarness>(GetParam());
    if (!m_harness->skipReason.empty()) {
      GTEST_SKIP() << m_harness->skipReason;
    }
    ASSERT_TRUE(m_harness->failure.empty()) << m_harness->failure;
    store = m_harness->store();
  }

  static NewEntry entry(const std::string& author, const std::string& vehicle, const std::string& volume) {
    return NewEntry{author, vehicle, "note", volume, "ZTFD006", "", Bytes{1, 2, 3}};
  }

  std::unique_ptr<StoreHarness> m_harness;
  MapStore* store = nullptr;
};

TEST_P(MapStoreTest, KeepsEveryByteOfTextsAndImage) {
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
  EXPECT_EQ(listed.entries[0], (EntrySummary{inserted.id, e.author, e.vehicle, e.note, "2.4", ""}));

  const FindResult found = store->find(inserted.id);
  ASSERT_EQ(found.status, StoreStatus::Ok);
  EXPECT_EQ(found.map.passwordHash, e.passwordHash);
  EXPECT_EQ(found.map.image, image);
}

TEST_P(MapStoreTest, TheDatabaseRefusesASecondEntryOfTheSameMakeVolumeAndAuthor) {
  ASSERT_EQ(store->insert(entry("\xC8\xC2\xC0\xCD", "VAZ", "1.6")).status, StoreStatus::Ok);
  // Not asked with exists() first: the database itself must refuse it, in any letter case.
  EXPECT_EQ(store->insert(entry("\xE8\xE2\xE0\xED", "vaz", "1.6")).status, StoreStatus::Duplicate);
  EXPECT_EQ(store->exists("vaz", "1.6", "\xE8\xE2\xE0\xED"), StoreStatus::Duplicate);
  EXPECT_EQ(store->exists("VAZ", "1.5", "\xC8\xC2\xC0\xCD"), StoreStatus::NotFound);
  EXPECT_EQ(store->insert(entry("\xC8\xC2\xC0\xCD", "VAZ", "1.5")).status, StoreStatus::Ok);
  EXPECT_EQ(store->list().entries.size(), 2u);
}

TEST_P(MapStoreTest, RemovingTellsWhetherThereWasAnEntry) {
  const InsertResult inserted = store->insert(entry("IVAN", "VAZ", "1.6"));
  ASSERT_EQ(inserted.status, StoreStatus::Ok);
  EXPECT_EQ(store->remove(inserted.id + 1), StoreStatus::NotFound);
  EXPECT_EQ(store->remove(inserted.id), StoreStatus::Ok);
  EXPECT_EQ(store->remove(inserted.id), StoreStatus::NotFound);
  EXPECT_EQ(store->find(inserted.id).status, StoreStatus::NotFound);
  // The same make, volume and author may come again once the entry is gone.
  EXPECT_EQ(store->insert(entry("IVAN", "VAZ", "1.6")).status, StoreStatus::Ok);
}

INSTANTIATE_TEST_SUITE_P(Backends, MapStoreTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

}  // namespace
}  // namespace zelt::repo::test

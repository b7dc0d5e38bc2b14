// Finding, inserting and removing entries of the keyed tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "QKTDiagTestSupport.h"
#include "QKTHashTableStringAttribute.h"
#include "QKTHashTableStringListAttribute.h"
#include "QKTHashTableUtil.h"

namespace {

// Two different keys with the same hash.
const char* const kCollidingKey1 = "bbb0";
// CollidingKeysAreBothFound asserts that the two hashes are equal, so a changed hash function
// shows up there as unsuitable test keys and not as a failed look-up.
const char* const kCollidingKey2 = "AaAo";

// A string entry that counts the living objects of its class.
class TstCountedEntry : public QKTHashTableStringAttribute {
 public:
  TstCountedEntry(const char* iKey, const char* iValue) : QKTHashTableStringAttribute(iKey, iValue) { ++s_live; }
  // The override compiles because the base destructor is virtual. Deleting an entry through a base
  // pointer therefore reaches this line, and the tests can see it in s_live.
  ~TstCountedEntry() override { --s_live; }
  static int s_live;
};
int TstCountedEntry::s_live = 0;

class HashTableUtilTest : public qkt_diag_test::DiagFixture {
 protected:
  // The look-up counters are static and carry on from test to test, so their present values are
  // kept as a baseline for Counted(). s_live goes back to 0 so that an entry leaked by one test
  // does not disturb the next.
  void SetUp() override {
    DiagFixture::SetUp();
    TstCountedEntry::s_live = 0;
    m_byHash = QKTHashTableUtil::s_NbFoundByHashKey;
    m_byWalk = QKTHashTableUtil::s_NbFoundByTraversingTable;
    m_notFound = QKTHashTableUtil::s_NbNotFound;
  }
  void TearDown() override {
    // Entries still in the table are deleted here, so a test must not leave one in it that it has
    // deleted itself or that lives on the stack.
    QKTHashTableUtil::RemoveAll(Table(), 1);
    DiagFixture::TearDown();
  }
  CATHashTabQKTHashTableAttribute* Table() { return &m_table; }
  // The counters' growth since the test began: by hash, by walk, not found.
  std::vector<int> Counted() const {
    return {QKTHashTableUtil::s_NbFoundByHashKey - m_byHash, QKTHashTableUtil::s_NbFoundByTraversingTable - m_byWalk,
            QKTHashTableUtil::s_NbNotFound - m_notFound};
  }
  // Looks a key up and checks the output pointer as well. The pointer starts as 0x1, neither null
  // nor an entry, so a failing Find passes the check only if it wrote null. The last argument 0
  // keeps misses out of s_NbNotFound; hits are counted all the same.
  QKTHashTableAttribute* Found(const char* iKey) {
    QKTHashTableAttribute* p = reinterpret_cast<QKTHashTableAttribute*>(0x1);
    HRESULT hr = QKTHashTableUtil::Find(iKey, Table(), &p, 0);
    EXPECT_EQ(SUCCEEDED(hr), p != nullptr);
    return p;
  }
  // The raw pointer is taken before the move and stays usable because the table now holds the
  // entry. The key must be new: with the last argument 1 a duplicate is refused and deleted, and
  // the returned pointer would dangle.
  TstCountedEntry* Put(const char* iKey, const char* iValue = "") {
    auto p = std::make_unique<TstCountedEntry>(iKey, iValue);
    TstCountedEntry* pStored = p.get();
    EXPECT_EQ(S_OK, QKTHashTableUtil::Insert(std::move(p), Table(), 1, 1));
    return pStored;
  }

  CATHashTabQKTHashTableStringAttribute m_table{&QKTHashTableStringAttribute::Hash,
                                                &QKTHashTableStringAttribute::Compare, 100};
  int m_byHash = 0, m_byWalk = 0, m_notFound = 0;
};

// The same failing look-up is made twice and differs just in the last argument: 0 leaves the
// counters at {0, 0, 0}, 1 raises the third one to {0, 0, 1}.
TEST_F(HashTableUtilTest, FindInEmptyTableIsPlainFailure) {
  QKTHashTableAttribute* p = reinterpret_cast<QKTHashTableAttribute*>(0x1);
  HRESULT hr = QKTHashTableUtil::Find("x", Table(), &p, 0);
  EXPECT_THAT(hr, IsPlainFailure());
  EXPECT_EQ(nullptr, p);
  EXPECT_EQ(std::vector<int>({0, 0, 0}), Counted());
  hr = QKTHashTableUtil::Find("x", Table(), &p, 1);
  EXPECT_THAT(hr, IsPlainFailure());
  EXPECT_EQ(std::vector<int>({0, 0, 1}), Counted());
}

TEST_F(HashTableUtilTest, CollidingKeysAreBothFound) {
  TstCountedEntry* first = Put(kCollidingKey1, "1");
  TstCountedEntry* second = Put(kCollidingKey2, "2");
  ASSERT_EQ(first->GetKeyHash(), second->GetKeyHash());
  // The second insert meets an entry with its own hash but another key. That is neither a hit nor
  // a counted miss, so the three counters stay at 0.
  const std::vector<int> afterInserts = Counted();
  EXPECT_EQ(std::vector<int>({0, 0, 0}), afterInserts);

  // The hash leads to the entry stored first, so the second one is reached by walking the table:
  // {0, 1, 0}. The first one is then a direct hit: {1, 1, 0}.
  EXPECT_EQ(second, Found(kCollidingKey2));
  EXPECT_EQ(std::vector<int>({0, 1, 0}), Counted());
  EXPECT_EQ(first, Found(kCollidingKey1));
  EXPECT_EQ(std::vector<int>({1, 1, 0}), Counted());
  EXPECT_EQ(nullptr, Found("bbb1"));
  EXPECT_EQ(nullptr, Found("BBB0"));

  // With the first one gone, the second is the one located by the hash.
  EXPECT_EQ(S_OK, QKTHashTableUtil::Remove(kCollidingKey1, Table(), 1, 0));
  EXPECT_EQ(1, TstCountedEntry::s_live);
  EXPECT_EQ(second, Found(kCollidingKey2));
  // Hash hits: 1 from before, 1 for the look-up inside Remove and 1 for the Found above make 3.
  // The walk count stays at 1.
  EXPECT_EQ(std::vector<int>({3, 1, 0}), Counted());  // the removal's Find counts too
}

// The table takes over every entry handed to Insert: a refused entry is deleted by the insert,
// and the caller deletes nothing but an entry it kept that a replacement took out.
TEST_F(HashTableUtilTest, InsertOfExistingKey) {
  // The first two fields are the last two arguments of Insert, the other two the outcome. With
  // failIfExists set, the delete flag makes no difference; {0, 0} is the one row that leaves two
  // living entries.
  struct Case {
    unsigned char deleteReplaced;
    unsigned char failIfExists;
    bool newStored;
    bool oldAlive;
  } cases[] = {{0, 1, false, true}, {1, 1, false, true}, {1, 0, true, false}, {0, 0, true, true}};
  for (const Case& c : cases) {
    QKTHashTableUtil::RemoveAll(Table(), 1);
    TstCountedEntry* pOld = Put("key", "old");
    auto pNewOwned = std::make_unique<TstCountedEntry>("key", "new");
    TstCountedEntry* pNew = pNewOwned.get();
    // The Found at the end of a round adds a hit too, so the count is taken afresh: 0 in the first
    // round, 2 in the second.
    const int hitsBefore = Counted()[0];
    HRESULT hr = QKTHashTableUtil::Insert(std::move(pNewOwned), Table(), c.deleteReplaced, c.failIfExists);
    EXPECT_EQ(hitsBefore + 1, Counted()[0]);  // Insert finds the stored entry
    EXPECT_EQ(0, Counted()[2]);               // and never counts a miss
    if (c.failIfExists) {
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.KeyAlreadyExistsInTable_1121"));
      EXPECT_EQ("key", AttachedParameter(hr));
    } else {
      EXPECT_EQ(S_OK, hr);
    }
    EXPECT_EQ(c.newStored ? pNew : pOld, Found("key"));
    EXPECT_EQ(1, m_table.Size());
    // A refused entry is gone; a replaced one is gone only with the delete flag.
    EXPECT_EQ(c.oldAlive && c.newStored ? 2 : 1, TstCountedEntry::s_live);
    if (c.newStored && c.oldAlive) delete pOld;  // out of the table, still the caller's
  }
}

// The table already holds p, and the call hands in the same object with the delete flag set.
// Deleting the "replaced" entry would destroy the one being stored, so s_live must stay at 1.
TEST_F(HashTableUtilTest, InsertingTheStoredEntryAgainKeepsIt) {
  TstCountedEntry* p = Put("same", "v");
  EXPECT_EQ(S_OK, QKTHashTableUtil::Insert(std::unique_ptr<QKTHashTableAttribute>(p), Table(), 1, 0));
  EXPECT_EQ(1, TstCountedEntry::s_live);
  EXPECT_EQ(p, Found("same"));
  EXPECT_EQ("v", static_cast<QKTHashTableStringAttribute*>(Found("same"))->GetValue().StdString());
}

TEST_F(HashTableUtilTest, RemoveByEntryUsesTheKeyAndDeletesTheStoredEntry) {
  TstCountedEntry* stored = Put("k", "stored");
  // The probe shares just the key with the stored entry and is not counted. s_live falling to 0
  // thus shows that the stored object was deleted and not the one passed in, which is on the
  // stack.
  QKTHashTableStringAttribute probe("k", "probe");
  EXPECT_EQ(S_OK, QKTHashTableUtil::Remove(&probe, Table(), 1));
  EXPECT_EQ(0, TstCountedEntry::s_live);
  EXPECT_EQ(nullptr, Found("k"));

  // Removing by entry fails when the key is absent, whereas removing by key returns S_OK, as
  // RemoveByKey shows.
  HRESULT hr = QKTHashTableUtil::Remove(&probe, Table(), 1);
  EXPECT_THAT(hr, IsPreconditionFailure("pRemovedAttribute != NULL"));
  (void)stored;

  TstCountedEntry* kept = Put("k2");
  EXPECT_EQ(S_OK, QKTHashTableUtil::Remove(kept, Table(), 0));
  EXPECT_EQ(1, TstCountedEntry::s_live);
  delete kept;
}

TEST_F(HashTableUtilTest, RemoveByKey) {
  Put("a");
  Put("b");
  EXPECT_EQ(S_OK, QKTHashTableUtil::Remove("absent", Table(), 1, 1));
  EXPECT_EQ(std::vector<int>({0, 0, 1}), Counted());
  EXPECT_EQ(S_OK, QKTHashTableUtil::Remove("a", Table(), 1, 1));
  EXPECT_EQ(1, TstCountedEntry::s_live);
  EXPECT_EQ(nullptr, Found("a"));
  EXPECT_NE(nullptr, Found("b"));
}

TEST_F(HashTableUtilTest, RemoveAllWithAndWithoutDelete) {
  std::vector<TstCountedEntry*> entries;
  for (int i = 0; i < 20; ++i) entries.push_back(Put(("k" + std::to_string(i)).c_str(), "v"));
  EXPECT_EQ(S_OK, QKTHashTableUtil::RemoveAll(Table(), 0));
  EXPECT_EQ(0, m_table.Size());
  EXPECT_EQ(20, TstCountedEntry::s_live);
  for (TstCountedEntry* p : entries) EXPECT_EQ("v", p->GetValue().StdString());  // still usable
  // These inserts run with failIfExists set, so S_OK for all 20 shows that no key was left behind.
  // The table owns the entries again, and the next RemoveAll deletes them.
  for (TstCountedEntry* p : entries)
    EXPECT_EQ(S_OK, QKTHashTableUtil::Insert(std::unique_ptr<QKTHashTableAttribute>(p), Table(), 0, 1));
  EXPECT_EQ(S_OK, QKTHashTableUtil::RemoveAll(Table(), 1));
  EXPECT_EQ(0, m_table.Size());
  EXPECT_EQ(0, TstCountedEntry::s_live);
}

TEST_F(HashTableUtilTest, TablesOfOtherEntryKindsGoThroughTheSameOperations) {
  CATHashTabQKTHashTableStringListAttribute lists(&QKTHashTableStringListAttribute::Hash,
                                                  &QKTHashTableStringListAttribute::Compare, 100);
  auto pOwned = std::make_unique<QKTHashTableStringListAttribute>("L");
  QKTHashTableStringListAttribute* p = pOwned.get();
  p->AppendValue("x");
  EXPECT_EQ(S_OK, QKTHashTableUtil::Insert(std::move(pOwned), &lists, 1, 1));
  QKTHashTableAttribute* found = nullptr;
  EXPECT_EQ(S_OK, QKTHashTableUtil::Find("L", &lists, &found, 1));
  EXPECT_EQ(p, found);
  EXPECT_EQ(p, lists.Next(nullptr));
  EXPECT_EQ(S_OK, QKTHashTableUtil::RemoveAll(&lists, 1));
  EXPECT_EQ(0, lists.Size());
}

TEST_F(HashTableUtilTest, Preconditions) {
  QKTHashTableAttribute* p = nullptr;
  QKTHashTableStringAttribute entry("k");
  struct Case {
    HRESULT hr;
    const char* condition;
  } cases[] = {
      {QKTHashTableUtil::Find("k", nullptr, &p, 1), "pHashTable != NULL"},
      {QKTHashTableUtil::Find("k", Table(), nullptr, 1), "ppAttribute != NULL"},
      {QKTHashTableUtil::Insert(nullptr, Table(), 1, 1), "pAttribute != NULL"},
      {QKTHashTableUtil::Insert(std::make_unique<QKTHashTableStringAttribute>("k"), nullptr, 1, 1),
       "pHashTable != NULL"},
      {QKTHashTableUtil::Remove(static_cast<QKTHashTableAttribute*>(nullptr), Table(), 1),
       "pAttributeToBeRemoved != NULL"},
      {QKTHashTableUtil::Remove(&entry, nullptr, 1), "pHashTable != NULL"},
      {QKTHashTableUtil::Remove("k", nullptr, 1, 1), "pHashTable != NULL"},
      {QKTHashTableUtil::RemoveAll(nullptr, 1), "pHashTable != NULL"},
  };
  for (const Case& c : cases) EXPECT_THAT(c.hr, IsPreconditionFailure(c.condition)) << c.condition << " " << AttachedParameter(c.hr);
  EXPECT_EQ(0, m_table.Size());
}

TEST_F(HashTableUtilTest, TraceLines) {
  StartLevel("ON");
  Put("dup");
  QKTHashTableUtil::Insert(std::make_unique<QKTHashTableStringAttribute>("dup"), Table(), 0, 1);
  QKTHashTableUtil::Remove("nothing", Table(), 1, 1);
  QKTHashTableUtil::Remove("silent", Table(), 1, 0);
  QKTHashTableUtil::PrintFindStatistics();
  const std::vector<std::string> lines = TraceLines();
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("QKTHashTableUtil::Insert -> the key 'dup' already exists in this hash table !")) << Output();
  EXPECT_TRUE(has("QKTHashTableUtil::Remove -> did not find attribute with key [nothing], returning !")) << Output();
  EXPECT_FALSE(Output().find("[silent]") != std::string::npos) << Output();

  auto at = std::find(lines.begin(), lines.end(), "QKTHashTableAttribute::PrintFindStatistics");
  ASSERT_NE(lines.end(), at) << Output();
  ASSERT_LE(4, lines.end() - at);
  const char* labels[] = {"Attributes found by hash key:", "Attributes found by traversing the hash table:",
                          "Attributes not found:"};
  // The printed values are running totals, not the growth since SetUp, so they are compared with
  // the static counters and not with Counted().
  const int counters[] = {QKTHashTableUtil::s_NbFoundByHashKey, QKTHashTableUtil::s_NbFoundByTraversingTable,
                          QKTHashTableUtil::s_NbNotFound};
  for (int i = 0; i < 3; ++i) {
    const std::string& line = *(at + 1 + i);
    EXPECT_EQ(0u, line.find(labels[i])) << line;
    // The longest label has 46 characters, so a bracket at index 47 leaves one column free after
    // it.
    EXPECT_EQ(47u, line.find('[')) << line;  // the 48th column
    EXPECT_EQ("[" + std::to_string(counters[i]) + "]", line.substr(47)) << line;
  }
  EXPECT_EQ("", *(at + 4));
}

TEST_F(HashTableUtilTest, StatisticsPrintNothingWithTracingOff) {
  StartLevel(nullptr);
  EXPECT_EQ(S_OK, QKTHashTableUtil::PrintFindStatistics());
  EXPECT_EQ("", Output());
}

}  // namespace

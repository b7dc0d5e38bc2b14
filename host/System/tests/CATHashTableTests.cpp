/*
 * Tests the hash table, typed and untyped, with elements whose names collide on purpose. The
 * tables store bare pointers, while the fixture or the test itself owns the elements, so removing
 * or clearing never ends an element's life. Lookups go through a probe that is equal by name,
 * whereas walking with Next goes by the stored pointer. The last test runs random operations on a
 * table and a plain list side by side and compares every result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CATHashTable.h"

namespace {

// An element keyed by a name; the hash is deliberately weak (name length + first letter) so
// that many different names share a hash value.
struct TstItem {
  std::string name;
  int value = 0;
  virtual ~TstItem() = default;
};
struct TstColouredItem : TstItem {
  std::string colour;
};

unsigned int WeakHash(const std::string& s) {
  // The cast to unsigned char keeps letters beyond ASCII from turning negative. "ab" and "ac" both
  // give 2 * 31 + 97 = 159.
  return static_cast<unsigned int>(s.size()) * 31u + (s.empty() ? 0u : static_cast<unsigned char>(s[0]));
}
unsigned int HashItem(TstItem* p) { return WeakHash(p->name); }
// Zero means equal; the other result carries no order.
int CompareItems(TstItem* a, TstItem* b) { return a->name == b->name ? 0 : 1; }
unsigned int HashColoured(TstColouredItem* p) { return WeakHash(p->name); }
int CompareColoured(TstColouredItem* a, TstColouredItem* b) { return a->name == b->name ? 0 : 1; }
// The void pointer must have been made from a TstItem pointer, since the cast back is unchecked.
unsigned int HashVoid(void* p) { return HashItem(static_cast<TstItem*>(p)); }
int CompareVoid(void* a, void* b) { return CompareItems(static_cast<TstItem*>(a), static_cast<TstItem*>(b)); }

CATHTAB_DECLARE(TstItem)
CATHTAB_DECLARE_DERIVED(TstColouredItem, TstItem)

std::vector<std::string> Walk(const CATHashTabTstItem& t) {
  std::vector<std::string> names;
  // Next(nullptr) gives the first element and Next(p) the one after p, so p must still be stored
  // when the walk moves on.
  for (TstItem* p = t.Next(nullptr); p; p = t.Next(p)) names.push_back(p->name);
  return names;
}

class HashTableTest : public ::testing::Test {
 protected:
  // Creates an element without inserting it into a table. Each has its own allocation, so the
  // returned pointer stays valid while m_items grows.
  TstItem* Make(const std::string& name, int value = 0) {
    m_items.push_back(std::make_unique<TstItem>());
    m_items.back()->name = name;
    m_items.back()->value = value;
    return m_items.back().get();
  }
  std::vector<std::unique_ptr<TstItem>> m_items;
};

TEST_F(HashTableTest, InsertLocateRemoveByEqualElement) {
  CATHashTabTstItem t(&HashItem, &CompareItems, 10);
  TstItem* a = Make("ab", 1);
  TstItem* b = Make("ac", 2);  // same hash as "ab"
  // Without this collision the test would not show that the comparison tells the two apart.
  ASSERT_EQ(HashItem(a), HashItem(b));
  EXPECT_EQ(1, t.Insert(a));
  EXPECT_EQ(1, t.Insert(b));
  EXPECT_EQ(2, t.Size());

  TstItem probe;
  probe.name = "ac";
  EXPECT_EQ(b, t.Locate(&probe));
  probe.name = "zz";
  EXPECT_EQ(nullptr, t.Locate(&probe));

  // Remove returns the stored element, not the probe.
  probe.name = "ab";
  EXPECT_EQ(a, t.Remove(&probe));
  EXPECT_EQ(nullptr, t.Remove(&probe));
  EXPECT_EQ(nullptr, t.Locate(&probe));
  EXPECT_EQ(1, t.Size());
  EXPECT_EQ(std::vector<std::string>({"ac"}), Walk(t));
}

TEST_F(HashTableTest, RefusesNullAndEqualElements) {
  CATHashTabTstItem t(&HashItem, &CompareItems);
  TstItem* a = Make("k", 1);
  TstItem* twin = Make("k", 2);
  EXPECT_EQ(0, t.Insert(nullptr));
  EXPECT_EQ(1, t.Insert(a));
  EXPECT_EQ(0, t.Insert(a));
  // The twin is another object with the same name: it is refused, and the element stored first
  // stays and is what Locate returns for it.
  EXPECT_EQ(0, t.Insert(twin));
  EXPECT_EQ(1, t.Size());
  EXPECT_EQ(a, t.Locate(twin));
  EXPECT_EQ(nullptr, t.Locate(nullptr));
  EXPECT_EQ(nullptr, t.Remove(nullptr));
}

TEST_F(HashTableTest, LocateByHashGivesOldestElementOfThatHash) {
  CATHashTabTstItem t(&HashItem, &CompareItems);
  TstItem* first = Make("ba");
  TstItem* second = Make("bb");
  TstItem* other = Make("xyz");
  // "ba" and "bb" share 2 * 31 + 98 = 160, while "xyz" gives 213. Inserting the stranger first
  // shows that age counts only within one hash value.
  t.Insert(other);
  t.Insert(first);
  t.Insert(second);
  EXPECT_EQ(first, t.LocateByHash(WeakHash("ba")));
  EXPECT_EQ(second, t.LocateByHash(WeakHash("ba"), first));
  EXPECT_EQ(nullptr, t.LocateByHash(WeakHash("ba"), second));
  EXPECT_EQ(nullptr, t.LocateByHash(WeakHash("ba"), other));  // "other" has another hash
  t.Remove(first);
  EXPECT_EQ(second, t.LocateByHash(WeakHash("ba")));
  // An element inserted again does not regain its old place.
  t.Insert(first);  // now the youngest of that hash
  EXPECT_EQ(second, t.LocateByHash(WeakHash("ba")));
  EXPECT_EQ(nullptr, t.LocateByHash(12345u));
}

TEST_F(HashTableTest, IterationFollowsInsertionOrderThroughRemovalsAndGrowth) {
  // Starts from size 2 to force growth. The 500 names have only three lengths and one first
  // letter, so they share the hash values 260, 291 and 322 in groups of 10, 90 and 400.
  CATHashTabTstItem t(&HashItem, &CompareItems, 2);
  std::vector<std::string> expected;
  for (int i = 0; i < 500; ++i) {
    TstItem* p = Make("item" + std::to_string(i));
    t.Insert(p);
    expected.push_back(p->name);
  }
  // Removes every third element, 167 in all, and leaves 333. "item0" is among them, so its new
  // element below is accepted and goes to the end.
  for (int i = 0; i < 500; i += 3) {
    TstItem probe;
    probe.name = "item" + std::to_string(i);
    ASSERT_NE(nullptr, t.Remove(&probe));
    expected.erase(std::find(expected.begin(), expected.end(), probe.name));
  }
  TstItem* again = Make("item0");
  t.Insert(again);
  expected.push_back("item0");
  EXPECT_EQ(expected, Walk(t));
  EXPECT_EQ(static_cast<int>(expected.size()), t.Size());
}

TEST_F(HashTableTest, NextOfAnElementNotStoredEndsTheWalk) {
  CATHashTabTstItem t(&HashItem, &CompareItems);
  TstItem* a = Make("a");
  TstItem* twin = Make("a");
  t.Insert(a);
  EXPECT_EQ(nullptr, t.Next(twin));  // equal, but not the stored pointer
  EXPECT_EQ(nullptr, t.Next(a));
  EXPECT_EQ(a, t.Next(nullptr));
}

TEST_F(HashTableTest, RemoveAllEmptiesAndTableStaysUsable) {
  CATHashTabTstItem t(&HashItem, &CompareItems);
  for (int i = 0; i < 50; ++i) t.Insert(Make("n" + std::to_string(i)));
  t.RemoveAll();
  EXPECT_EQ(0, t.Size());
  EXPECT_EQ(nullptr, t.Next(nullptr));
  // Looking up by hash must also find nothing, not only the walk.
  EXPECT_EQ(nullptr, t.LocateByHash(WeakHash("n1")));
  TstItem* p = Make("n1");
  EXPECT_EQ(1, t.Insert(p));
  EXPECT_EQ(p, t.Locate(p));
  EXPECT_EQ(std::vector<std::string>({"n1"}), Walk(t));
}

TEST_F(HashTableTest, CopyHoldsTheSamePointersAndIsIndependent) {
  CATHashTabTstItem t(&HashItem, &CompareItems);
  TstItem* a = Make("a");
  TstItem* b = Make("b");
  t.Insert(a);
  t.Insert(b);
  CATHashTabTstItem copy(t);
  EXPECT_EQ(a, copy.Locate(a));
  // Removing from the copy must leave the original's contents and order alone.
  copy.Remove(a);
  EXPECT_EQ(a, t.Locate(a));
  EXPECT_EQ(std::vector<std::string>({"b"}), Walk(copy));
  EXPECT_EQ(std::vector<std::string>({"a", "b"}), Walk(t));
}

TEST_F(HashTableTest, UntypedTableWithVoidFunctions) {
  // The same operations through void pointers, with 0 as the size argument.
  CATHashTable t(&HashVoid, &CompareVoid, 0);
  TstItem* a = Make("alpha");
  EXPECT_EQ(1, t.Insert(a));
  EXPECT_EQ(a, t.Locate(a));
  EXPECT_EQ(a, t.Next(nullptr));
  EXPECT_EQ(a, t.Remove(a));
  EXPECT_EQ(0, t.Size());
}

TEST(HashTableDerivedTest, DerivedTableWorksThroughItsBaseTable) {
  std::vector<std::unique_ptr<TstColouredItem>> items;
  for (const char* n : {"red", "green", "blue"}) {
    items.push_back(std::make_unique<TstColouredItem>());
    items.back()->name = n;
    items.back()->colour = std::string("c-") + n;
  }
  CATHashTabTstColouredItem t(&HashColoured, &CompareColoured, 5);
  for (auto& p : items) t.Insert(p.get());
  CATHashTabTstItem* base = &t;  // handed on as a table of the base element type
  // The table's functions take the derived type, so the probe is one (a bare TstItem would be
  // read through a wrong downcast).
  TstColouredItem probe;
  probe.name = "green";
  EXPECT_EQ(items[1].get(), base->Locate(&probe));
  EXPECT_EQ("c-green", static_cast<TstColouredItem*>(base->Locate(&probe))->colour);
  // The elements went in as red, green, blue, so blue follows green.
  EXPECT_EQ(items[2].get(), t.Next(items[1].get()));

  // A table of the derived type built with the base type's functions.
  CATHashTabTstColouredItem t2(&HashItem, &CompareItems);
  t2.Insert(items[0].get());
  EXPECT_EQ(items[0].get(), t2.Locate(items[0].get()));
}

// Random operations checked against a simple model: a list in insertion order.
TEST_F(HashTableTest, RandomOperationsAgreeWithModel) {
  CATHashTabTstItem t(&HashItem, &CompareItems, 0);
  std::list<TstItem*> model;
  // The fixed seed makes a failing run repeatable.
  std::mt19937 rng(12345);
  std::vector<TstItem*> pool;
  // 7 and 1000 share no factor, so the 300 names all differ. They have two to four characters and
  // thus only three hash values: 169, 200 and 231.
  for (int i = 0; i < 300; ++i) pool.push_back(Make("k" + std::to_string(i * 7 % 1000)));
  auto inModel = [&](const std::string& name) {
    return std::find_if(model.begin(), model.end(), [&](TstItem* p) { return p->name == name; });
  };
  for (int step = 0; step < 20000; ++step) {
    TstItem* p = pool[rng() % pool.size()];
    // Two of the four outcomes insert, so inserts are tried twice as often as removals and the
    // table fills up while still losing elements.
    switch (rng() % 4) {
      case 0:
      case 1: {
        bool present = inModel(p->name) != model.end();
        ASSERT_EQ(present ? 0 : 1, t.Insert(p));
        if (!present) model.push_back(p);
        break;
      }
      case 2: {
        // The model is searched before the table changes, and its entry is erased only after the
        // comparison has read it.
        auto it = inModel(p->name);
        TstItem* removed = t.Remove(p);
        ASSERT_EQ(it == model.end() ? nullptr : *it, removed);
        if (it != model.end()) model.erase(it);
        break;
      }
      default: {
        auto it = inModel(p->name);
        ASSERT_EQ(it == model.end() ? nullptr : *it, t.Locate(p));
        // Every element of that hash, oldest first, one after the other.
        std::vector<TstItem*> sameHash;
        for (TstItem* q : model)
          if (HashItem(q) == HashItem(p)) sameHash.push_back(q);
        std::vector<TstItem*> located;
        // Each call continues from the element found before, until nullptr ends the chain.
        for (TstItem* q = t.LocateByHash(HashItem(p)); q; q = t.LocateByHash(HashItem(p), q)) located.push_back(q);
        ASSERT_EQ(sameHash, located);
      }
    }
    // The full walk is compared only every thousandth step, 20 times in all, to keep the test
    // quick.
    if (step % 1000 == 0) {
      std::vector<TstItem*> walked;
      for (TstItem* q = t.Next(nullptr); q; q = t.Next(q)) walked.push_back(q);
      ASSERT_EQ(std::vector<TstItem*>(model.begin(), model.end()), walked);
    }
  }
  ASSERT_EQ(static_cast<int>(model.size()), t.Size());
}

}  // namespace

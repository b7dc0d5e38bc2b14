/*
 * Checks the list classes on ints, strings, a small struct and untyped pointers. Positions count
 * from 1, which leaves 0 free as the "not found" answer of Locate, and a position outside the list
 * throws std::out_of_range. Typed lists hand a compare function pointers to their elements, while
 * the raw pointer list hands over the stored pointers themselves.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "CATCollec.h"
#include "CATListOfCATUnicodeString.h"

namespace {

std::vector<int> Values(const CATListOfInt& l) { return l.Vector(); }

TEST(ListVal, PositionsRunFromOneToSize) {
  CATListOfInt l;
  EXPECT_EQ(l.Size(), 0);
  l.Append(10);
  l.Append(20);
  l.Append(30);
  EXPECT_EQ(l.Size(), 3);
  EXPECT_EQ(l[1], 10);
  EXPECT_EQ(l[3], 30);
  l[2] = 21;
  EXPECT_EQ(l[2], 21);
  const CATListOfInt& c = l;
  EXPECT_EQ(c[2], 21);
}

TEST(ListVal, PositionsOutsideTheListThrow) {
  CATListOfInt l{1, 2, 3};
  const CATListOfInt& c = l;
  // With three elements, 0 and 4 are the nearest invalid positions on either side.
  for (int pos : {0, -1, 4, 100}) {
    EXPECT_THROW(l[pos], std::out_of_range) << pos;
    EXPECT_THROW(c[pos], std::out_of_range) << pos;
    EXPECT_THROW(l.RemovePosition(pos), std::out_of_range) << pos;
    EXPECT_THROW(l.Replace(pos, 9), std::out_of_range) << pos;
    EXPECT_THROW(l.Swap(1, pos), std::out_of_range) << pos;
  }
  // Here 4 is missing because Size() + 1 is valid for an insertion and means appending.
  for (int pos : {0, -1, 5, 100}) EXPECT_THROW(l.InsertAt(pos, 9), std::out_of_range) << pos;
  EXPECT_EQ(Values(l), (std::vector<int>{1, 2, 3}));  // a refused change changes nothing
  CATListOfInt empty;
  EXPECT_THROW(empty[1], std::out_of_range);
}

TEST(ListVal, InsertAtPutsTheValueAtThatPosition) {
  CATListOfInt l{1, 2, 3};
  // Step by step: 0 1 2 3, then 0 1 9 2 3, then 0 1 9 2 3 4.
  l.InsertAt(1, 0);  // first
  l.InsertAt(3, 9);  // middle
  l.InsertAt(6, 4);  // Size() + 1: last
  EXPECT_EQ(Values(l), (std::vector<int>{0, 1, 9, 2, 3, 4}));
  // The position comes first, then the value: 7 lands behind the leading 0, and 8 then goes in
  // front of it.
  l.InsertAfter(1, 7);
  l.InsertBefore(1, 8);
  EXPECT_EQ(Values(l), (std::vector<int>{8, 0, 7, 1, 9, 2, 3, 4}));
}

TEST(ListVal, LocateAndRemoveValue) {
  CATListOfCATUnicodeString l;
  for (const char* s : {"a", "b", "a", "c"}) l.Append(s);
  EXPECT_EQ(l.Locate("a"), 1);
  // The search includes its start position: from 2 it finds the "a" at 3, from 4 nothing. A start
  // below 1 searches the whole list.
  EXPECT_EQ(l.Locate("a", 2), 3);
  EXPECT_EQ(l.Locate("a", 4), 0);
  EXPECT_EQ(l.Locate("c", -5), 4);
  EXPECT_EQ(l.Locate("z"), 0);

  EXPECT_EQ(l.RemoveValue("a"), 1);  // the first one
  EXPECT_EQ(l.Size(), 3);
  EXPECT_EQ(l[1], "b");
  EXPECT_EQ(l[2], "a");
  EXPECT_EQ(l.RemoveValue("z"), 0);
  EXPECT_EQ(l.Size(), 3);

  l.Append("b");
  // The list is b a c b, and the later "b" goes. Dropping the first one instead would leave "c" at
  // position 2 below.
  EXPECT_EQ(l.RemoveDuplicates(), 1);
  EXPECT_EQ(l.Size(), 3);
  l.RemovePosition(3);
  EXPECT_EQ(l.Size(), 2);
  EXPECT_EQ(l[2], "a");
  l.RemoveAll();
  EXPECT_EQ(l.Size(), 0);
}

// Positive when b is larger, which moves larger values to the front.
int Descending(int* a, int* b) { return *b - *a; }

struct Item {
  int key;
  std::string tag;
  bool operator==(const Item& o) const { return key == o.key && tag == o.tag; }
};
// Ignores the tag, so items with the same key count as equal and reveal whether the sort is
// stable.
int ByKey(Item* a, Item* b) { return a->key - b->key; }

TEST(ListVal, QuickSortWithAndWithoutCompareFunction) {
  CATListOfInt l{5, 1, 4, 1, 3};
  l.QuickSort();
  EXPECT_EQ(Values(l), (std::vector<int>{1, 1, 3, 4, 5}));
  l.QuickSort(Descending);
  EXPECT_EQ(Values(l), (std::vector<int>{5, 4, 3, 1, 1}));

  // Equal keys keep their order.
  CATListVal<Item> items{{2, "x"}, {1, "a"}, {2, "y"}, {1, "b"}, {0, "z"}};
  items.QuickSort(ByKey);
  std::string order;
  for (const Item& i : items) order += i.tag;
  EXPECT_EQ(order, "zabxy");
}

int CompareInts(void* a, void* b) { return *static_cast<int*>(a) - *static_cast<int*>(b); }

TEST(RawCollPV, HoldsPointersAndSortsThemByCompareFunction) {
  int values[] = {30, 10, 20};
  CATRawCollPV l;
  for (int& v : values) l.Append(&v);
  EXPECT_EQ(l.Size(), 3);
  // Compares addresses, not the ints behind them.
  EXPECT_EQ(l.Locate(&values[1]), 2);
  l.QuickSort(CompareInts);
  ASSERT_EQ(l.Size(), 3);
  // The sorted order 10, 20, 30 corresponds to array indexes 1, 2, 0.
  EXPECT_EQ(l[1], &values[1]);
  EXPECT_EQ(l[2], &values[2]);
  EXPECT_EQ(l[3], &values[0]);
  // The list does not own what it points to.
  l.RemoveAll();
  EXPECT_EQ(values[0], 30);
  EXPECT_THROW(l[1], std::out_of_range);
}

}  // namespace

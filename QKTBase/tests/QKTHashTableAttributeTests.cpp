// The text hash, the keyed-table entries and their own operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "QKTDiagTestSupport.h"
#include "QKTHashTableAttribute.h"
#include "QKTHashTableFileStructureInfoAttribute.h"
#include "QKTHashTableNvSetAttribute.h"
#include "QKTHashTableQktNodeAttribute.h"
#include "QKTHashTableSchemaElementBasePtrAttribute.h"
#include "QKTHashTableStringAttribute.h"
#include "QKTHashTableStringListAttribute.h"
#include "QKTProcessTest.h"
#include "QKTSchemaElementBase.h"

namespace {

// Two different keys with the same hash.
const char* const kCollidingKey1 = "bbb0";
const char* const kCollidingKey2 = "AaAo";

// The starting value does not matter, since the operator overwrites it and returns the new hash.
unsigned int HashOf(const CATUnicodeString& iText) {
  unsigned int h = 0;
  return h %= iText;
}

TEST(HashTableHashTest, TextHashCases) {
  // "é" is stored as the UTF-8 bytes C3 A9, which count as -61 and -87.
  const unsigned int accented = static_cast<unsigned int>(-61) * 65599u + static_cast<unsigned int>(-87);
  // "aé": 'a', then the two bytes.
  const unsigned int mixed = (97u * 65599u + static_cast<unsigned int>(-61)) * 65599u + static_cast<unsigned int>(-87);
  // The hash starts at 0 and for each byte is multiplied by 65599 and the byte added, modulo 2^32.
  // For "abc": 97, then 97 * 65599 + 98 = 6363201, then 6363201 * 65599 + 99 = 417419622498, which
  // leaves 807794786. The last two rows prove that the colliding keys used further down really
  // collide.
  struct Case {
    const char* text;
    unsigned int hash;
  } cases[] = {
      {"", 0u},
      {"a", 97u},
      {"abc", 807794786u},
      {"\xC3\xA9", accented},
      {"a\xC3\xA9", mixed},
      {kCollidingKey1, 4190414u},
      {kCollidingKey2, 4190414u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hash, HashOf(c.text)) << c.text;
}

// The hash of every length from 0 to 40 (whole blocks of bytes and every remainder), with
// bytes above 0x7F among them, equals the byte-by-byte definition.
TEST(HashTableHashTest, LongTextsHashByteByByte) {
  const std::string pattern = "Key-\xC3\xA9\xE2\x82\xAC-0123456789abcdefXYZ\xF0\x9F\x98\x80~!";
  for (size_t n = 0; n <= 40 && n <= pattern.size(); ++n) {
    const CATUnicodeString text(pattern.substr(0, n));  // a cut sequence is read as Latin-1
    uint32_t expected = 0;
    // The bytes are taken from the text itself, not from the pattern, because a cut sequence is
    // stored differently. Going through signed char first makes byte C3 count as -61 even where
    // plain char is unsigned; the unsigned arithmetic then wraps without undefined behaviour.
    for (char c : text.StdString()) expected = expected * 65599u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    EXPECT_EQ(expected, HashOf(text)) << n;
  }
  // A zero byte inside the text ends the hash there, wherever it falls.
  const std::string withZero("0123456789abcdefghijklmnopqrstuv", 32);
  for (size_t zeroAt = 0; zeroAt < withZero.size(); ++zeroAt) {
    std::string bytes = withZero;
    bytes[zeroAt] = '\0';
    const CATUnicodeString text(bytes.data(), bytes.size());
    // The text keeps all 32 bytes including the zero, so it is the hash that stops early and not
    // the text that was cut.
    ASSERT_EQ(32, text.GetLengthInByte());
    uint32_t expected = 0;
    for (const char* p = text.ConvertToChar(); *p; ++p)
      expected = expected * 65599u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    EXPECT_EQ(expected, HashOf(text)) << zeroAt;
    // With the zero at position 3 the hash equals that of "012", and at position 0 it is 0. Texts
    // that differ only behind a zero byte therefore share a hash.
    EXPECT_EQ(HashOf(CATUnicodeString(bytes.substr(0, zeroAt))), HashOf(text)) << zeroAt;
  }
}

// The operator looks like an accumulating one but starts afresh: 99 followed by "a" gives 97, with
// nothing left of the 99. Hashes of several texts cannot be chained with it.
TEST(HashTableHashTest, OperatorDiscardsThePreviousValue) {
  unsigned int h = 12345u;
  EXPECT_EQ(0u, h %= CATUnicodeString(""));
  EXPECT_EQ(0u, h);
  h = 99u;
  EXPECT_EQ(97u, h %= CATUnicodeString("a"));
}

// Compare gives 0 for equal keys, 1 for different ones and -2 as soon as either side is null, even
// when both are. The value plays no part ("1" and "2" under the same key are equal), while the
// case of the key does.
TEST(HashTableEntryTest, CompareAndEquality) {
  QKTHashTableStringAttribute a("Key", "1"), sameKey("Key", "2"), otherCase("key"), c1(kCollidingKey1),
      c2(kCollidingKey2);
  struct Case {
    QKTHashTableAttribute* left;
    QKTHashTableAttribute* right;
    int compare;
  } cases[] = {
      {&a, &sameKey, 0}, {&a, &otherCase, 1}, {&c1, &c2, 1}, {&a, nullptr, -2}, {nullptr, &a, -2}, {nullptr, nullptr, -2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.compare, QKTHashTableAttribute::Compare(c.left, c.right));
    // The operators work on references, so the rows with a null pointer can be checked through
    // Compare only.
    if (c.left && c.right) {
      EXPECT_EQ(c.compare == 0 ? 1 : 0, *c.left == *c.right);
      EXPECT_EQ(c.compare == 0 ? 0 : 1, *c.left != *c.right);
    }
  }
  // Guards the point of the next check: the hashes are equal, so a comparison that stopped at the
  // hash would wrongly report the same key.
  ASSERT_EQ(c1.GetKeyHash(), c2.GetKeyHash());
  EXPECT_EQ(1, QKTHashTableStringAttribute::Compare(&c1, &c2));
}

// Hash returns a plain number and has no result code to fail with, so a null entry is reported by
// a thrown assertion error.
TEST(HashTableEntryTest, HashOfNullEntryThrowsAssertion) {
  QKTHashTableStringListAttribute entry("k");
  EXPECT_EQ(HashOf("k"), QKTHashTableAttribute::Hash(&entry));
  EXPECT_EQ(HashOf("k"), QKTHashTableStringListAttribute::Hash(&entry));
  bool thrown = false;
  CATTry { QKTHashTableAttribute::Hash(nullptr); }
  CATCatch(CATError, pError) {
    thrown = true;
    EXPECT_STREQ("AssertionFailedERR_1003", pError->GetMsgId());
    EXPECT_EQ("pAttr != NULL", pError->GetNLSParameters()[0].StdString());
  }
  CATEndTry
  EXPECT_TRUE(thrown);
  CATReleaseErrorPool();
}

TEST(HashTableEntryTest, KindNamesAndKeyHash) {
  CATBaseUnknown_var spNone;
  QKTHashTableStringAttribute s("k");
  QKTHashTableStringListAttribute l("k");
  QKTHashTableNvSetAttribute n("k");
  QKTHashTableQktNodeAttribute q("k", spNone);
  QKTHashTableFileStructureInfoAttribute f("k", "file.CATPart");
  QKTHashTableSchemaElementBasePtrAttribute e("k");
  struct Case {
    const QKTHashTableAttribute* entry;
    const char* kind;
  } cases[] = {{&s, "QKTHashTableStringAttribute"},     {&l, "QKTHashTableStringListAttribute"},
               {&n, "QKTHashTableNvSetAttribute"},      {&q, "QKTHashTableQktNodeAttribute"},
               {&f, "QKTHashTableFileStructureInfoAttribute"}, {&e, "QKTHashTableSchemaElementBasePtrAttribute"}};
  for (const Case& c : cases) {
    EXPECT_EQ(1, c.entry->IsAKindOf(c.kind)) << c.kind;
    // Asking for the base kind gives 0 although every entry derives from it in C++. Code that
    // sorts entries by kind has to ask for the concrete name.
    EXPECT_EQ(0, c.entry->IsAKindOf("QKTHashTableAttribute")) << c.kind;
    EXPECT_EQ("k", c.entry->GetKey().StdString());
    EXPECT_EQ(HashOf("k"), c.entry->GetKeyHash());
  }
}

TEST(HashTableEntryTest, CopiesCarryKeyHashAndValue) {
  QKTHashTableStringAttribute s("one", "v1");
  QKTHashTableStringAttribute t("two", "v2");
  // The hash has to move together with the key. If "two" kept its old hash while its key became
  // "one", a look-up by hash would miss it.
  t = s;
  EXPECT_EQ("one", t.GetKey().StdString());
  EXPECT_EQ(HashOf("one"), t.GetKeyHash());
  EXPECT_EQ("v1", t.GetValue().StdString());
  QKTHashTableStringListAttribute l("list");
  l.AppendValue("x");
  // The copy has its own list: adding "y" to it must leave the source with one value.
  QKTHashTableStringListAttribute copy(l);
  copy.AppendValue("y");
  EXPECT_EQ(1, l.ListSize());
  EXPECT_EQ(2, copy.ListSize());
}

// A repeated text is ignored and keeps its first place, so b, a, b, B, a is stored as b, a, B.
// Case makes a text distinct.
TEST(HashTableEntryTest, StringListKeepsDistinctValuesInOrder) {
  QKTHashTableStringListAttribute l("k");
  for (const char* v : {"b", "a", "b", "B", "a"}) l.AppendValue(v);
  EXPECT_EQ(CATListValCATUnicodeString({"b", "a", "B"}), l.GetValues());
  l.RemoveValue("zz");  // absent: nothing changes
  EXPECT_EQ(3, l.ListSize());
  l.RemoveValue("a");
  EXPECT_EQ(CATListValCATUnicodeString({"b", "B"}), l.GetValues());
  // A text added through the pointer counts at once, without going through AppendValue.
  l.GetValuesPtr()->Append("own");
  EXPECT_EQ(3, l.ListSize());
  l.RemoveAllValues();
  EXPECT_EQ(0, l.ListSize());
}

// A long list (its texts found through a hash table) under a mixed run of appends and
// removals, some of texts that are there, some of texts already gone, some re-added: after
// every step the list reads as a plain list of distinct texts would.
TEST(HashTableEntryTest, LongStringListKeepsTheOrderOfAPlainListThroughRemovalsAndReAdds) {
  QKTHashTableStringListAttribute l("k");
  // The plain vector is the reference: it searches linearly and so gives the right order by simple
  // means.
  std::vector<std::string> model;
  auto text = [](unsigned i) { return "T" + std::to_string(i); };
  // The fixed seed makes each run take the same steps, so a failure can be repeated. Shifting by 8
  // drops the low bits, which repeat after short periods in a generator of this kind.
  uint32_t seed = 12345;
  auto next = [&seed](unsigned iRange) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % iRange;
  };
  for (int step = 0; step < 3000; ++step) {
    // Appends win early (the list grows past the table threshold), removals later.
    const bool bAppend = next(100) < (step < 1500 ? 70u : 35u);
    // Only 400 different texts over 3000 steps, so appends often meet a text already there and
    // removals one already gone.
    const std::string t = text(next(400));
    if (bAppend) {
      l.AppendValue(t.c_str());
      if (std::find(model.begin(), model.end(), t) == model.end()) model.push_back(t);
    } else {
      l.RemoveValue(t.c_str());
      auto it = std::find(model.begin(), model.end(), t);
      if (it != model.end()) model.erase(it);
    }
    // The complete comparison runs at steps 0, 97, 194 and so on, and once more after the last
    // step. The trace names the step at which a difference was first noticed.
    if (step % 97 == 0 || step == 2999) {
      SCOPED_TRACE(step);
      EXPECT_EQ(static_cast<int>(model.size()), l.ListSize());
      CATListValCATUnicodeString expected;
      for (const std::string& m : model) expected.Append(m.c_str());
      EXPECT_EQ(expected, l.GetValues());
    }
  }
}

// Removing the middle texts of a long list, then adding one of them again: the others keep
// their places, the re-added text comes last, and a copy of the entry goes its own way.
TEST(HashTableEntryTest, RemovingMiddleTextsOfALongListKeepsTheRestInPlace) {
  QKTHashTableStringListAttribute l("k");
  for (int i = 0; i < 40; ++i) l.AppendValue(("v" + std::to_string(i)).c_str());
  for (int i = 10; i < 30; ++i) l.RemoveValue(("v" + std::to_string(i)).c_str());
  l.AppendValue("v5");  // there already: nothing changes
  l.AppendValue("v20");
  // The expected order is v0 to v9, v30 to v39, then v20: 21 texts. Re-adding v20 does not give it
  // back its old place.
  CATListValCATUnicodeString expected;
  for (int i = 0; i < 10; ++i) expected.Append(("v" + std::to_string(i)).c_str());
  for (int i = 30; i < 40; ++i) expected.Append(("v" + std::to_string(i)).c_str());
  expected.Append("v20");
  EXPECT_EQ(expected, l.GetValues());

  QKTHashTableStringListAttribute copy(l);
  copy.RemoveValue("v0");
  copy.AppendValue("new");
  EXPECT_EQ(expected, l.GetValues());
  // The copy loses "v0" and gains "new", so it still has 21 texts, and "new" sits at position 21
  // because these lists count from 1.
  EXPECT_EQ(21, copy.ListSize());
  EXPECT_EQ(CATUnicodeString("new"), copy.GetValues()[21]);

  // Removing every text empties the list; texts added then start a new list.
  for (int i = 1; i <= expected.Size(); ++i) l.RemoveValue(expected[i]);
  EXPECT_EQ(0, l.ListSize());
  l.AppendValue("again");
  EXPECT_EQ(CATListValCATUnicodeString({"again"}), l.GetValues());
}

// The list handed out is the entry's list from then on: what the caller changes in it, the
// entry shows, and the entry's own operations work on it.
TEST(HashTableEntryTest, AHandedOutListIsTheEntrysListFromThenOn) {
  QKTHashTableStringListAttribute l("k");
  for (int i = 0; i < 20; ++i) l.AppendValue(("v" + std::to_string(i)).c_str());
  l.RemoveValue("v3");
  CATListValCATUnicodeString* pList = l.GetValuesPtr();
  ASSERT_NE(nullptr, pList);
  EXPECT_EQ(19, pList->Size());
  // The first four texts are now v0, v1, v2 and v4, since v3 was removed before the list was
  // handed out.
  EXPECT_EQ(CATUnicodeString("v4"), (*pList)[4]);
  pList->Append("own");
  EXPECT_EQ(20, l.ListSize());
  // The entry has to notice a text that it did not add itself. A look-up kept apart from the list,
  // and not updated, would let "own" in twice.
  l.AppendValue("own");  // there already
  l.RemoveValue("v0");
  EXPECT_EQ(19, pList->Size());
  EXPECT_EQ(CATUnicodeString("v1"), (*pList)[1]);
  EXPECT_EQ(CATUnicodeString("own"), l.GetValues()[19]);
  // The pointer stays the same after the entry's own append and removal, so the caller may go on
  // using it in between.
  EXPECT_EQ(pList, l.GetValuesPtr());
}

// These tests need a chosen debug level and the captured output, which the plain tests in this
// group do without.
class HashTableTraceTest : public qkt_diag_test::DiagFixture {};

TEST_F(HashTableTraceTest, StringListRemovalOfAbsentValueIsTraced) {
  StartLevel("ON");
  QKTHashTableStringListAttribute l("k");
  l.RemoveValue("gone");
  const std::vector<std::string> lines = TraceLines();
  // The line is searched for among all lines, so anything else traced at this level does no harm.
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                   "QKTHashTableStringListAttribute::RemoveValue -> value 'gone' did not exist in list !"))
      << Output();
}

TEST_F(HashTableTraceTest, NvSetAndFileInfoDumps) {
  StartLevel("ON");
  QKTHashTableNvSetAttribute n("Set1");
  n.SetValue("a", "1");
  n.SetValue("b", "2");
  QKTHashTableFileStructureInfoAttribute f("k", "f.CATPart");
  // The node handle is empty and is counted all the same, as the 1 in the expected dump shows.
  f.AddPsnNode(CATBaseUnknown_var());
  // Drops whatever was printed while the entries were filled, leaving just the two dumps.
  Clear();
  n.PrintValues();
  f.Print();
  const std::string out = Output();
  EXPECT_NE(std::string::npos, out.find("Name-Value-Set [Set1]:\n")) << out;
  EXPECT_NE(std::string::npos, out.find("[a]->[1], [b]->[2]\n")) << out;
  EXPECT_NE(std::string::npos, out.find("FileStructureInfo: m_usFileName:[f.CATPart], m_PsnNodes.Size():[1], "
                                        "m_FileRepNodes.Size():[0]\n"))
      << out;
}

TEST_F(HashTableTraceTest, NothingIsPrintedWithTracingOff) {
  StartLevel(nullptr);
  QKTHashTableNvSetAttribute n("Set1");
  n.SetValue("a", "1");
  n.PrintValues();
  QKTHashTableStringListAttribute l("k");
  l.RemoveValue("gone");
  EXPECT_EQ("", Output());
}

class NvSetTest : public QKTProcessTest {
 protected:
  // Reads the set as two parallel lists, in which position i of the names belongs to position i of
  // the values, and joins them as "name=value". Positions count from 1.
  std::vector<std::string> Pairs() const {
    CATListValCATUnicodeString names, values;
    EXPECT_EQ(S_OK, m_set.GetNvSet(&names, &values));
    std::vector<std::string> pairs;
    for (int i = 1; i <= names.Size(); ++i) pairs.push_back(names[i].StdString() + "=" + values[i].StdString());
    return pairs;
  }
  QKTHashTableNvSetAttribute m_set{"set"};
};

TEST_F(NvSetTest, SetReplacesAndGetFinds) {
  EXPECT_EQ(S_OK, m_set.SetValue("n", "1"));
  EXPECT_EQ(S_OK, m_set.SetValue("m", "x"));
  EXPECT_EQ(S_OK, m_set.SetValue("n", "2"));
  CATUnicodeString value;
  EXPECT_EQ(S_OK, m_set.GetValue("n", &value));
  EXPECT_EQ("2", value.StdString());
  // The name set first comes out last here, so callers must not take the order of the lists for
  // the order in which names were first set.
  EXPECT_EQ(std::vector<std::string>({"m=x", "n=2"}), Pairs());

  HRESULT hr = m_set.GetValue("absent", &value);
  EXPECT_THAT(hr, FailsWithMessageId("HResultFailedERR_1001"));
  // The attached parameter names the inner look-up that failed. The output keeps the "2" from the
  // earlier call, unlike reading an undefined environment variable, which empties it.
  EXPECT_EQ("QKTHashTableUtil::Find", AttachedParameter(hr));
  EXPECT_EQ("2", value.StdString());
}

TEST_F(NvSetTest, RemoveValue) {
  m_set.SetValue("a", "1");
  m_set.SetValue("b", "2");
  EXPECT_EQ(S_OK, m_set.RemoveValue("a"));
  EXPECT_EQ(S_OK, m_set.RemoveValue("a"));  // absent: still success
  EXPECT_EQ(std::vector<std::string>({"b=2"}), Pairs());
}

TEST_F(NvSetTest, SetNvSetMergesAndRefusesUnequalLists) {
  m_set.SetValue("keep", "k");
  m_set.SetValue("a", "old");
  HRESULT hr = m_set.SetNvSet({"x", "y"}, {"1", "2", "3"});
  // Two names against three values are refused before anything is stored, so the set still holds
  // exactly its earlier pairs.
  EXPECT_THAT(hr, IsPreconditionFailure("NvNames.Size() == NvValues.Size()"));
  EXPECT_EQ(std::vector<std::string>({"keep=k", "a=old"}), Pairs());
  EXPECT_EQ(S_OK, m_set.SetNvSet({"a", "z"}, {"new", "26"}));
  // The new pairs are merged into the set: "a" is replaced, "z" is added and "keep", which is not
  // in the lists, stays.
  EXPECT_EQ(std::vector<std::string>({"keep=k", "a=new", "z=26"}), Pairs());

  // A failing pair stops the loop; the pairs before it stay set.
  hr = m_set.SetNvSet({"p", "", "q"}, {"1", "2", "3"});
  // The empty name in the middle is refused. There is no roll-back, so "p" remains set and "q" is
  // never reached; after a failure the set may be partly updated.
  EXPECT_TRUE(FAILED(hr));
  CATUnicodeString value;
  EXPECT_EQ(S_OK, m_set.GetValue("p", &value));
  EXPECT_TRUE(FAILED(m_set.GetValue("q", &value)));
}

TEST_F(NvSetTest, PreconditionsAndEmptySet) {
  CATUnicodeString value;
  CATListValCATUnicodeString names({"stale"}), values({"stale"});
  // An empty set is a success, and both lists are cleared of their old contents.
  EXPECT_EQ(S_OK, m_set.GetNvSet(&names, &values));
  EXPECT_EQ(0, names.Size());
  EXPECT_EQ(0, values.Size());
  // The calls run while the array is being built, from top to bottom, and the loop then only looks
  // at their results. Each condition text tells which argument was refused.
  struct Case {
    HRESULT hr;
    const char* condition;
  } cases[] = {
      {m_set.SetValue("", "v"), "usName.GetLengthInChar() > 0"},
      {m_set.GetValue("", &value), "usName.GetLengthInChar() > 0"},
      {m_set.GetValue("n", nullptr), "pusValue != NULL"},
      {m_set.RemoveValue(""), "usName.GetLengthInChar() > 0"},
      {m_set.GetNvSet(nullptr, &values), "pNvNames != NULL"},
      {m_set.GetNvSet(&names, nullptr), "pNvValues != NULL"},
  };
  for (const Case& c : cases) EXPECT_THAT(c.hr, IsPreconditionFailure(c.condition)) << c.condition << " " << AttachedParameter(c.hr);
}

TEST(HashTableEntryTest, NodeEntryHoldsOneReference) {
  CATBaseUnknown* pObject = new CATBaseUnknown();
  ULONG start = pObject->GetRefCount();
  {
    QKTHashTableQktNodeAttribute entry("node", CATBaseUnknown_var(pObject));
    // The temporary handle passed in is gone by the end of its statement, so the one extra
    // reference belongs to the entry.
    EXPECT_EQ(start + 1, pObject->GetRefCount());
    QKTHashTableQktNodeAttribute copy(entry);
    EXPECT_EQ(start + 2, pObject->GetRefCount());
    EXPECT_EQ(pObject, copy.GetValue().GetPointer());
    // Storing an empty handle releases the object held before. This touches the copy alone; the
    // first entry keeps its reference until the block ends.
    copy.SetValue(CATBaseUnknown_var());
    EXPECT_EQ(start + 1, pObject->GetRefCount());
  }
  EXPECT_EQ(start, pObject->GetRefCount());
  pObject->Release();
}

// The inner block matters for the final count: the two lists filled by GetData hold references to
// the same objects as the entry, and all of them have to be gone before the count is compared with
// its start.
TEST(HashTableEntryTest, FileStructureInfoData) {
  CATBaseUnknown* pProduct = new CATBaseUnknown();
  CATBaseUnknown* pRep = new CATBaseUnknown();
  ULONG start = pProduct->GetRefCount();
  {
    QKTHashTableFileStructureInfoAttribute f("key");
    f.SetFilename("a.CATProduct");
    f.AddPsnNode(CATBaseUnknown_var(pProduct));
    f.AddPsnNode(CATBaseUnknown_var(pProduct));  // duplicates are kept
    f.AddRepNode(CATBaseUnknown_var(pRep));
    CATUnicodeString name;
    CATListValCATBaseUnknown_var psn, reps;
    // A wrong element is put in beforehand; a size of 2 afterwards shows that it was replaced.
    psn.Append(CATBaseUnknown_var(pRep));  // replaced, not appended to
    EXPECT_EQ(S_OK, f.GetData(&name, &psn, &reps));
    EXPECT_EQ("a.CATProduct", name.StdString());
    EXPECT_EQ(2, psn.Size());
    EXPECT_EQ(pProduct, psn[1].GetPointer());
    EXPECT_EQ(1, reps.Size());
    EXPECT_EQ(pRep, reps[1].GetPointer());

    // The arguments are checked in order, so with all three null only the file name is reported.
    EXPECT_THAT(f.GetData(nullptr, nullptr, nullptr), IsPreconditionFailure("pusFileName != NULL"));
    EXPECT_THAT(f.GetData(&name, nullptr, nullptr), IsPreconditionFailure("pPsnNodeList != NULL"));
    EXPECT_THAT(f.GetData(&name, &psn, nullptr), IsPreconditionFailure("pRepNodeList != NULL"));
  }
  EXPECT_EQ(start, pProduct->GetRefCount());  // the entry released its handles
  pProduct->Release();
  pRep->Release();
  CATReleaseErrorPool();
}

// Counts its living objects in an int owned by the test, so a destructor call can still be seen
// after the object is gone.
class TstSchemaElement : public QKTSchemaElementBase {
 public:
  explicit TstSchemaElement(int* ioLive) : m_pLive(ioLive) { ++*m_pLive; }
  ~TstSchemaElement() override { --*m_pLive; }
  HRESULT InitFromElement(const CATIDOMElement_var&) override { return S_OK; }
  void Empty() override {}

 private:
  int* m_pLive;
};

// The entry and its copy hand back the same address, so both refer to one element that they do not
// own. Both are destroyed before the count is read, and the element, a local of the test, must
// still be alive. Whoever creates an element has to keep it alive as long as entries point to it.
TEST(HashTableEntryTest, SchemaElementEntryNeverDeletesItsElement) {
  int live = 0;
  TstSchemaElement element(&live);
  {
    auto* pEntry = new QKTHashTableSchemaElementBasePtrAttribute("attr", &element);
    EXPECT_EQ(&element, pEntry->GetValue());
    QKTHashTableSchemaElementBasePtrAttribute copy(*pEntry);
    EXPECT_EQ(&element, copy.GetValue());
    delete pEntry;
  }
  EXPECT_EQ(1, live);
}

// Entries of several kinds and sizes made in thousands, deleted in a scattered order, made again
// in the places freed, then all deleted (a pool emptied) and made once more: every entry keeps
// its own key and value throughout, whatever entries were made and deleted around it.
TEST(HashTableEntryTest, EntriesMadeAndDeletedInAnyOrderKeepTheirKeysAndValues) {
  // The expected key and value are kept outside the entry, so an entry overwritten by a neighbour
  // cannot spoil the data it is compared with.
  struct PooledEntry {
    std::unique_ptr<QKTHashTableAttribute> entry;
    std::string key, value;
  };
  // Derives everything from i: the kind from i % 3, a key longer by 40 characters for every fifth
  // i, and the value from i * 7. For i = 10 this gives a string list under "key-10" plus 40 times
  // k, holding "value-70".
  auto make = [](int i) {
    PooledEntry e;
    e.key = "key-" + std::to_string(i) + (i % 5 == 0 ? std::string(40, 'k') : std::string());
    e.value = "value-" + std::to_string(i * 7);
    switch (i % 3) {
      case 0:
        e.entry = std::make_unique<QKTHashTableStringAttribute>(e.key, e.value);
        break;
      case 1: {
        auto list = std::make_unique<QKTHashTableStringListAttribute>(e.key);
        list->AppendValue(e.value);
        e.entry = std::move(list);
        break;
      }
      default: {
        auto set = std::make_unique<QKTHashTableNvSetAttribute>(e.key);
        EXPECT_EQ(S_OK, set->SetValue("v", e.value));
        e.entry = std::move(set);
        break;
      }
    }
    return e;
  };
  // Reads the value back according to the entry's kind. Whatever is neither a string nor a string
  // list is cast to a name-value set, which holds because make builds just these three kinds; a
  // new kind there needs a branch here.
  auto valueOf = [](const QKTHashTableAttribute& iEntry) {
    if (iEntry.IsAKindOf("QKTHashTableStringAttribute"))
      return static_cast<const QKTHashTableStringAttribute&>(iEntry).GetValue().StdString();
    if (iEntry.IsAKindOf("QKTHashTableStringListAttribute")) {
      const CATListValCATUnicodeString values = static_cast<const QKTHashTableStringListAttribute&>(iEntry).GetValues();
      // A list without exactly one text gives "?", which equals no expected value and so makes the
      // check fail.
      return values.Size() == 1 ? values[1].StdString() : std::string("?");
    }
    CATUnicodeString value;
    EXPECT_EQ(S_OK, static_cast<const QKTHashTableNvSetAttribute&>(iEntry).GetValue("v", &value));
    return value.StdString();
  };
  auto check = [&](const std::vector<PooledEntry>& iEntries, const char* iStage) {
    SCOPED_TRACE(iStage);
    for (const PooledEntry& e : iEntries) {
      // Slots whose entry was deleted stay in the vector as gaps and are passed over.
      if (!e.entry) continue;
      EXPECT_EQ(e.key, e.entry->GetKey().StdString());
      EXPECT_EQ(HashOf(e.key), e.entry->GetKeyHash());
      EXPECT_EQ(e.value, valueOf(*e.entry));
    }
  };

  const int count = 3000;
  std::vector<PooledEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back(make(i));
  check(entries, "made");
  // 7919 and 3000 have no common divisor, so each i reaches a different slot, far from the one
  // before. For i = 1, 7919 % 3 is 2, so slot 1919 is emptied. Because 3000 is divisible by 3, the
  // slots left are those divisible by 3, the string entries; the 2000 lists and name-value sets
  // go.
  for (int i = 0; i < count; ++i)
    if ((i * 7919) % 3 != 0) entries[(i * 7919) % count].entry.reset();
  check(entries, "two thirds deleted");
  // 3000 + i has the same remainder by 3 as i, so each gap is refilled with its former kind, yet
  // with a new key: slot 1 now holds "key-3001".
  for (int i = 0; i < count; ++i)
    if (!entries[i].entry) entries[i] = make(count + i);
  check(entries, "made again in the freed places");
  entries.clear();
  // Numbering goes on from 6000, so a key or value left over from an earlier round cannot pass for
  // a current one.
  for (int i = 0; i < count; ++i) entries.push_back(make(2 * count + i));
  check(entries, "made after all were deleted");
}

}  // namespace

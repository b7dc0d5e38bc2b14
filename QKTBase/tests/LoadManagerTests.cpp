// The session index: links and their back-references, lookups through the PDM graph, moving
// and removing the links of a key, records of a load, attribute sets, flags and the dump.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CATIProduct.h"
#include "QKTDiagTestSupport.h"
#include "QKTGlobVarsUtil.h"
#include "QKTHashTableUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmRelNode.h"
#include "QKTLoadManager.h"
#include "QKTProcessTest.h"
#include "TSTGlobalOnFrame.h"
#include "TSTLoadManagerDoubles.h"
#include "TSTTexts.h"

namespace {

// The link tests go through this access class because creating, moving and reading single links is
// not done on the manager itself here; calls on lm directly cover what its callers use, such as
// records, attributes and lookups.
typedef QKTLoadManagerTestAccess A;
typedef std::vector<std::string> Strings;
// An optional keeps "no such link or attribute" apart from "present but empty": Text() stands for
// the first and Text("") for the second, so a comparison cannot confuse a removed link with one to
// an empty key.
typedef std::optional<std::string> Text;

// Texts are passed on as C strings, so a value holding a zero character would be cut there. The
// order of the vector is kept, which the record tests rely on when they compare lists.
CATListValCATUnicodeString ListOf(const Strings& iValues) {
  CATListValCATUnicodeString list;
  for (const std::string& v : iValues) list.Append(v.c_str());
  return list;
}

// Gives the attribute name under which a key's set holds its back-reference for a kind. The enum
// value is the array index and no range check is made, so the names must stay in the order of the
// enum; a kind added without a name here would read past the array.
const char* LinkName(A::Kind k) {
  static const char* const names[] = {"PartNumberToPartLink", "PdmObjNameToFileLink", "PdmObjNameToPartLink",
                                      "PartNumberToFileLink"};
  return names[k];
}

class LoadManagerTest : public QKTProcessTest {
 protected:
  // A new fixture object is built for each test, so the index starts afresh. The part number being
  // loaded is kept in QKTGlobVarsUtil, outside this object, and decides under which root lm lists
  // the keys it links.
  QKTLoadManager lm;
};

// ---------------------------------------------------------------- links and back-references

class LinkKindTest : public LoadManagerTest, public ::testing::WithParamInterface<A::Kind> {};

// Both directions are checked after a text changes its key: the text must lead to B, and the
// back-reference must have left A for B.
TEST_P(LinkKindTest, RelinkingMovesTheBackReferenceToTheNewKey) {
  const A::Kind k = GetParam();
  ASSERT_EQ(S_OK, A::Update(lm, k, "T", "A"));
  ASSERT_EQ(S_OK, A::Update(lm, k, "T", "B"));
  EXPECT_EQ(Text("B"), A::LinkOf(lm, k, "T"));
  // Relinking replaces the entry for T rather than adding a second one, so two updates still count
  // as one link.
  EXPECT_EQ(1, A::LinkCount(lm, k));
  // A back-reference left behind on A would name a text that no longer links there, and work done
  // by key, such as RemoveAllLinks, starts from the key's side.
  EXPECT_EQ(Text(), A::PdmKeyAttr(lm, "A", LinkName(k)));
  EXPECT_EQ(Text("T"), A::PdmKeyAttr(lm, "B", LinkName(k)));
  // The same update again changes nothing.
  ASSERT_EQ(S_OK, A::Update(lm, k, "T", "B"));
  EXPECT_EQ(Text("B"), A::LinkOf(lm, k, "T"));
  EXPECT_EQ(Text("T"), A::PdmKeyAttr(lm, "B", LinkName(k)));
}

// A key's set has one attribute per kind, yet several texts may link to the key. The attribute
// shows a single text, while the others must stay known so that they can step forward or be
// removed with the key.
TEST_P(LinkKindTest, TwoTextsOnOneKeyAreBothRemembered) {
  const A::Kind k = GetParam();
  ASSERT_EQ(S_OK, A::Update(lm, k, "T1", "K"));
  ASSERT_EQ(S_OK, A::Update(lm, k, "T2", "K"));
  EXPECT_EQ(Text("T2"), A::PdmKeyAttr(lm, "K", LinkName(k)));  // the one linked last is shown
  // Removing the shown link shows the other one, which keeps its back-reference.
  ASSERT_EQ(S_OK, A::Remove(lm, k, "T2"));
  EXPECT_EQ(Text("T1"), A::PdmKeyAttr(lm, "K", LinkName(k)));
  EXPECT_EQ(Text("K"), A::LinkOf(lm, k, "T1"));
  // Removing all links of the key finds it.
  ASSERT_EQ(S_OK, A::Update(lm, k, "T3", "K"));
  // An empty third argument asks for removal; a key given there asks for a move, as the next test
  // does. T1 and T3 are linked at this point, and both must go though the set shows just T3.
  ASSERT_EQ(S_OK, A::RemoveAllLinks(lm, "K", ""));
  EXPECT_EQ(0, A::LinkCount(lm, k));
  EXPECT_FALSE(A::HasPdmKeySet(lm, "K"));
}

// Three texts move from OLD to NEW in one call, while a link to X acts as the control that the
// move is limited to the key it was given.
TEST_P(LinkKindTest, MovingAllLinksOfAKeyTakesEveryTextAlong) {
  const A::Kind k = GetParam();
  for (const char* t : {"T1", "T2", "T3"}) ASSERT_EQ(S_OK, A::Update(lm, k, t, "OLD"));
  ASSERT_EQ(S_OK, A::Update(lm, k, "OTHER", "X"));
  ASSERT_EQ(S_OK, A::RemoveAllLinks(lm, "OLD", "NEW"));
  for (const char* t : {"T1", "T2", "T3"}) EXPECT_EQ(Text("NEW"), A::LinkOf(lm, k, t)) << t;
  EXPECT_EQ(Text("X"), A::LinkOf(lm, k, "OTHER"));
  // T3 was linked to OLD last and is shown on NEW too, so the move carries the texts over in their
  // linking order.
  EXPECT_EQ(Text("T3"), A::PdmKeyAttr(lm, "NEW", LinkName(k)));
  // The old key keeps its emptied set; removing the new key's links now removes all three.
  EXPECT_TRUE(A::HasPdmKeySet(lm, "OLD"));
  EXPECT_EQ(Text(), A::PdmKeyAttr(lm, "OLD", LinkName(k)));
  ASSERT_EQ(S_OK, A::RemoveAllLinks(lm, "NEW", ""));
  // The one link left is OTHER to X. Had the move put the texts on NEW without their
  // back-references, this removal would have missed some and the count would be higher.
  EXPECT_EQ(1, A::LinkCount(lm, k));
}

// An empty key is accepted by Update, though RemoveAllLinks refuses it. Leaving such a link, by
// relinking or by removal, must therefore work without finding a real key behind it.
TEST_P(LinkKindTest, ALinkToAnEmptyKeyCanBeRemovedAndRelinked) {
  const A::Kind k = GetParam();
  ASSERT_EQ(S_OK, A::Update(lm, k, "T", ""));
  ASSERT_EQ(S_OK, A::Update(lm, k, "T", "K"));
  EXPECT_EQ(Text("K"), A::LinkOf(lm, k, "T"));
  ASSERT_EQ(S_OK, A::Update(lm, k, "U", ""));
  ASSERT_EQ(S_OK, A::Remove(lm, k, "U"));
  EXPECT_EQ(Text(), A::LinkOf(lm, k, "U"));
  // After T has moved to K and U has been removed, nothing may remain under the empty key.
  EXPECT_EQ(Text(), A::PdmKeyAttr(lm, "", LinkName(k)));
}

// Removal is answered with success when there is nothing to remove, so a caller need not look the
// link up first.
TEST_P(LinkKindTest, RemovingAMissingLinkSucceeds) {
  EXPECT_EQ(S_OK, A::Remove(lm, GetParam(), "nothing"));
}

// The five tests above run for each of the four kinds, twenty runs in all. A new kind has to be
// added here as well as to the names in LinkName, or its table goes untested.
INSTANTIATE_TEST_SUITE_P(Kinds, LinkKindTest,
                         ::testing::Values(A::PartNumberToPart, A::PdmObjNameToFile, A::PdmObjNameToPart,
                                           A::PartNumberToFile));

// The same text may stand in several tables with different keys: "PN" leads to K as a part and to
// F as a file. Removing by key F must clear both tables that point to F and leave the links to K
// in the other two.
TEST_F(LoadManagerTest, OneKeyCarriesLinksOfEveryKindAndLosesThemTogether) {
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "PN", "K"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToFile, "PN", "F"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PdmObjNameToFile, "doc/CATPart", "F"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PdmObjNameToPart, "doc/CATPart", "K"));
  ASSERT_EQ(S_OK, A::RemoveAllLinks(lm, "F", ""));
  EXPECT_EQ(Text(), A::LinkOf(lm, A::PartNumberToFile, "PN"));
  EXPECT_EQ(Text(), A::LinkOf(lm, A::PdmObjNameToFile, "doc/CATPart"));
  EXPECT_EQ(Text("K"), A::LinkOf(lm, A::PartNumberToPart, "PN"));
  EXPECT_EQ(Text("K"), A::LinkOf(lm, A::PdmObjNameToPart, "doc/CATPart"));
  // The empty key is refused before anything is touched.
  EXPECT_THAT(A::RemoveAllLinks(lm, "", ""), IsPreconditionFailure());
  EXPECT_EQ(Text("K"), A::LinkOf(lm, A::PartNumberToPart, "PN"));
}

// ---------------------------------------------------------------- instance links

TEST_F(LoadManagerTest, InstanceInfosAreListedUnderTheirRelationKey) {
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "A/inst.1", "R"));
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "A/inst.2", "R"));
  // Unlike the other kinds, where a key's set shows one text, a relation key lists all its
  // instance infos, in the order in which they were linked.
  EXPECT_EQ(Strings({"A/inst.1", "A/inst.2"}), A::InstanceInfosOf(lm, "R"));
  // Relinking inst.1 has to take it out of R's list and put it into S's; the two checks that
  // follow would show it missing or listed twice.
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "A/inst.1", "S"));
  EXPECT_EQ(Strings({"A/inst.2"}), A::InstanceInfosOf(lm, "R"));
  EXPECT_EQ(Strings({"A/inst.1"}), A::InstanceInfosOf(lm, "S"));
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "A/inst.2", "S"));
  EXPECT_EQ(std::nullopt, A::InstanceInfosOf(lm, "R"));  // emptied: gone
  EXPECT_EQ(Text("S"), A::InstanceLinkOf(lm, "A/inst.2"));
  ASSERT_EQ(S_OK, A::RemoveInstance(lm, "A/inst.1"));
  EXPECT_EQ(Strings({"A/inst.2"}), A::InstanceInfosOf(lm, "S"));
  // As with the other links, removing an unknown instance info is a success.
  EXPECT_EQ(S_OK, A::RemoveInstance(lm, "A/unknown"));
}

TEST_F(LoadManagerTest, RemovingARelationTakesItsInstancesOutOfTheirParentsRecords) {
  // inst.0 is recorded as a child but not linked to R. It shows below that the removal takes out
  // of a parent's record just the infos linked to the removed key.
  ASSERT_EQ(S_OK, lm.SetChildInstanceInfosAtLoad("A", ListOf({"A/inst.0", "A/inst.1", "A/inst.2"})));
  // Names holding "/" and "|": the parent is found all the same, and the removal goes on.
  ASSERT_EQ(S_OK, lm.SetChildInstanceInfosAtLoad("B/1", ListOf({"B/1/x|y", "B/1/z"})));
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "A/inst.1", "R"));
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "B/1/x|y", "R"));
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "A/inst.2", "R"));
  // One call has to unlink three infos that belong to two parents and correct both records, with
  // the awkward name in the middle of the list.
  ASSERT_EQ(S_OK, A::RemoveAllLinks(lm, "R", ""));
  for (const char* info : {"A/inst.1", "B/1/x|y", "A/inst.2"}) EXPECT_EQ(Text(), A::InstanceLinkOf(lm, info)) << info;
  EXPECT_EQ(std::nullopt, A::InstanceInfosOf(lm, "R"));
  CATListValCATUnicodeString infos;
  ASSERT_EQ(S_OK, lm.GetChildInstanceInfosAtLoad("A", &infos));
  EXPECT_EQ(Strings({"A/inst.0"}), TSTTexts(infos));
  infos.RemoveAll();
  ASSERT_EQ(S_OK, lm.GetChildInstanceInfosAtLoad("B/1", &infos));
  EXPECT_EQ(Strings({"B/1/z"}), TSTTexts(infos));
}

TEST_F(LoadManagerTest, MovingARelationKeyMovesItsInstanceLinks) {
  for (const char* info : {"P/a", "P/b", "P/c"}) ASSERT_EQ(S_OK, A::UpdateInstance(lm, info, "R"));
  // With a target key the infos change their relation and keep their order; the emptied list of R
  // disappears, as it does when its infos are moved one at a time.
  ASSERT_EQ(S_OK, A::RemoveAllLinks(lm, "R", "S"));
  EXPECT_EQ(std::nullopt, A::InstanceInfosOf(lm, "R"));
  EXPECT_EQ(Strings({"P/a", "P/b", "P/c"}), A::InstanceInfosOf(lm, "S"));
  for (const char* info : {"P/a", "P/b", "P/c"}) EXPECT_EQ(Text("S"), A::InstanceLinkOf(lm, info));
}

// Many instance infos of one relation key: some move to keys of their own, some are removed,
// one comes back. The key's list keeps the others in their order, and each moved info is
// listed under its own key.
TEST_F(LoadManagerTest, InstanceInfosLeavingALongListOneByOneKeepTheOthersInOrder) {
  Strings all;
  for (int i = 0; i < 60; ++i) {
    all.push_back("P/i." + std::to_string(i));
    ASSERT_EQ(S_OK, A::UpdateInstance(lm, all.back().c_str(), "R"));
  }
  Strings kept;
  // The 60 infos split into three groups of twenty: i = 0, 3, 6 and so on get keys of their own, i
  // = 1, 4, 7 and so on are removed, and i = 2, 5, 8 up to 59 stay on R. Those leaving are spread
  // over the whole list, so gaps open between the ones that stay.
  for (int i = 0; i < 60; ++i) {
    const std::string& info = all[i];
    if (i % 3 == 0) {
      ASSERT_EQ(S_OK, A::UpdateInstance(lm, info.c_str(), ("OWN-" + std::to_string(i)).c_str()));
    } else if (i % 3 == 1) {
      ASSERT_EQ(S_OK, A::RemoveInstance(lm, info.c_str()));
    } else {
      kept.push_back(info);
    }
  }
  EXPECT_EQ(kept, A::InstanceInfosOf(lm, "R"));
  for (int i = 0; i < 60; i += 3) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Strings({all[i]}), A::InstanceInfosOf(lm, "OWN-" + std::to_string(i)));
    EXPECT_EQ(Text("OWN-" + std::to_string(i)), A::InstanceLinkOf(lm, all[i]));
  }
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, all[1].c_str(), "R"));
  // "P/i.1" was removed above and is now appended: a returning info goes to the end of the list,
  // not back to its former place.
  kept.push_back(all[1]);
  EXPECT_EQ(kept, A::InstanceInfosOf(lm, "R"));
  // Moving the rest takes them along in their order.
  ASSERT_EQ(S_OK, A::RemoveAllLinks(lm, "R", "S"));
  EXPECT_EQ(kept, A::InstanceInfosOf(lm, "S"));
}

// Many part numbers on one key leave it one by one: the key's set shows the text linked last
// among those still linked, until none is left.
TEST_F(LoadManagerTest, TextsLeavingALongLinkListOneByOneKeepTheShownTextRight) {
  for (int i = 0; i < 40; ++i) ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, ("PN" + std::to_string(i)).c_str(), "K"));
  // Going down from 39, the text that leaves is the very one being shown, so each step forces the
  // key to bring forward its predecessor. Odd numbers leave by removal and even ones by relinking,
  // since both ways must update the shown text.
  for (int i = 39; i >= 0; --i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Text("PN" + std::to_string(i)), A::PdmKeyAttr(lm, "K", "PartNumberToPartLink"));
    if (i % 2)
      ASSERT_EQ(S_OK, A::Remove(lm, A::PartNumberToPart, ("PN" + std::to_string(i)).c_str()));
    else
      ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, ("PN" + std::to_string(i)).c_str(), ("OWN" + std::to_string(i)).c_str()));
  }
  EXPECT_EQ(std::nullopt, A::PdmKeyAttr(lm, "K", "PartNumberToPartLink"));
  // PN10 is even and was moved, PN11 is odd and was removed; the two ways of leaving K must not
  // end in the same state.
  EXPECT_EQ(Text("OWN10"), A::LinkOf(lm, A::PartNumberToPart, "PN10"));
  EXPECT_EQ(Text(), A::LinkOf(lm, A::PartNumberToPart, "PN11"));
}

// Thousands of texts come and go in a scattered order, in every link table (the instance infos
// included): each one left is found under the key it was linked to last, each one gone is not
// found, and the count of links agrees. Tables this full share probe runs between many texts, so
// a removal that loses or strands a neighbour of its run shows here.
TEST_F(LoadManagerTest, ManyTextsComingAndGoingAreEachFoundUnderTheirLastKey) {
  const int count = 3000;
  // Runs five passes: the four link kinds by their enum value, then one more for the instance
  // infos. This needs the enum to start at 0 and PartNumberToFile to stay its last value.
  for (int table = 0; table <= A::PartNumberToFile + 1; ++table) {
    SCOPED_TRACE(table);
    const bool bInstances = table > A::PartNumberToFile;
    // In the instance pass the kind is a mere filler: the three helpers below then call the
    // instance functions and do not use k.
    const A::Kind k = static_cast<A::Kind>(bInstances ? 0 : table);
    auto link = [&](const std::string& t, const std::string& key) {
      return bInstances ? A::UpdateInstance(lm, t.c_str(), key.c_str()) : A::Update(lm, k, t.c_str(), key.c_str());
    };
    auto unlink = [&](const std::string& t) {
      return bInstances ? A::RemoveInstance(lm, t.c_str()) : A::Remove(lm, k, t.c_str());
    };
    auto linkOf = [&](const std::string& t) { return bInstances ? A::InstanceLinkOf(lm, t) : A::LinkOf(lm, k, t); };
    std::vector<Text> expected(count);
    for (int i = 0; i < count; ++i) {
      // With 37 keys for 3000 texts, each key holds about 81 of them, so the lists per key are
      // exercised along with the tables.
      expected[i] = "K" + std::to_string(i % 37);
      ASSERT_EQ(S_OK, link("T" + std::to_string(i), *expected[i]));
    }
    // 7 shares no factor with 3000: i * 7 mod 3000 visits every text once.
    for (int step = 0; step < count; ++step) {
      const int i = step * 7 % count;
      const std::string t = "T" + std::to_string(i);
      // A third of the texts is unlinked, a third moves to one of eleven new keys, and the last
      // third is left untouched as neighbours that the other two must not disturb.
      if (i % 3 == 0) {
        ASSERT_EQ(S_OK, unlink(t));
        expected[i] = std::nullopt;
      } else if (i % 3 == 1) {
        expected[i] = "M" + std::to_string(i % 11);
        ASSERT_EQ(S_OK, link(t, *expected[i]));
      }
    }
    // Multiples of 6 are also multiples of 3, so all 500 texts linked here were unlinked above.
    // They test that a place freed by a removal does not stop a text from being added and found
    // again.
    for (int i = 0; i < count; i += 6) {  // some come back
      expected[i] = "B";
      ASSERT_EQ(S_OK, link("T" + std::to_string(i), "B"));
    }
    int linked = 0;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(expected[i], linkOf("T" + std::to_string(i))) << i;
      // The expected total is 2500: 3000 texts less the 1000 removed, plus the 500 that came back.
      linked += expected[i] ? 1 : 0;
    }
    // LinkCount is asked by kind, and in the instance pass k names a different table, so the
    // comparison would be meaningless there.
    if (!bInstances) {
      EXPECT_EQ(linked, A::LinkCount(lm, k));
    }
    // The next pass uses the same texts and key names, so the index is emptied to keep sets and
    // lists of this pass out of it.
    ASSERT_EQ(S_OK, lm.CleanAllHashtables());
  }
}

// Nearly all instance infos of one relation key leave it in a scattered order, so that the
// key's list is closed up several times on the way: the infos left keep their order, and the
// list still takes new ones at its end and gives up the rest.
TEST_F(LoadManagerTest, AKeyLosingNearlyAllItsInstanceInfosKeepsTheRestInOrder) {
  const int count = 2000;
  for (int i = 0; i < count; ++i) ASSERT_EQ(S_OK, A::UpdateInstance(lm, ("P/i." + std::to_string(i)).c_str(), "R"));
  std::vector<bool> left(count, true);
  // 7 shares no factor with 2000, so each info is visited exactly once and no removal hits an info
  // that has already left.
  for (int step = 0; step < count; ++step) {
    const int i = step * 7 % count;
    // The 40 multiples of 50 stay on R. Of the rest, 1000 odd ones are removed and 960 even ones
    // move to OWN, so R ends with one fiftieth of its list.
    if (i % 50 == 0) continue;
    left[i] = false;
    if (i % 2)
      ASSERT_EQ(S_OK, A::RemoveInstance(lm, ("P/i." + std::to_string(i)).c_str()));
    else
      ASSERT_EQ(S_OK, A::UpdateInstance(lm, ("P/i." + std::to_string(i)).c_str(), "OWN"));
  }
  Strings kept;
  for (int i = 0; i < count; ++i)
    if (left[i]) kept.push_back("P/i." + std::to_string(i));
  // An addition right after the heavy thinning shows that the list still knows its end; the new
  // info must follow "P/i.1950", the last one kept.
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "P/i.late", "R"));
  kept.push_back("P/i.late");
  EXPECT_EQ(kept, A::InstanceInfosOf(lm, "R"));
  for (const std::string& info : kept) EXPECT_EQ(Text("R"), A::InstanceLinkOf(lm, info)) << info;
  ASSERT_EQ(S_OK, A::RemoveAllLinks(lm, "R", ""));
  EXPECT_EQ(std::nullopt, A::InstanceInfosOf(lm, "R"));
  for (const std::string& info : kept) EXPECT_EQ(Text(), A::InstanceLinkOf(lm, info)) << info;
  // "P/i.2" moved to OWN earlier. Removing the links of R must not reach it through an old entry
  // in R's list.
  EXPECT_EQ(Text("OWN"), A::InstanceLinkOf(lm, "P/i.2"));
}

// ---------------------------------------------------------------- keys of a load

TEST_F(LoadManagerTest, KeysLinkedDuringALoadAreListedOnceUnderItsRootAndRemovedWithIt) {
  // Linked while no part number is being loaded, K0 is listed under no root, not even the empty
  // one, and so has to survive the removal of ROOT.
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "OUTSIDE", "K0"));
  EXPECT_EQ(std::nullopt, A::LinksSetOf(lm, ""));
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded("ROOT"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "PN1", "K1"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToFile, "PN1", "K1"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PdmObjNameToFile, "f/CATPart", "K2"));
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "PN1/i.1", "R1"));
  // K1 was linked twice, through two tables, but is listed once. Keys stand in the order of their
  // first link, and relation keys share the list with the others.
  EXPECT_EQ(Strings({"K1", "K2", "R1"}), A::LinksSetOf(lm, "ROOT"));
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded(""));

  ASSERT_EQ(S_OK, lm.RemoveLinksForRootPartNumber("ROOT"));
  EXPECT_EQ(Text(), A::LinkOf(lm, A::PartNumberToPart, "PN1"));
  EXPECT_EQ(Text(), A::LinkOf(lm, A::PartNumberToFile, "PN1"));
  EXPECT_EQ(Text(), A::LinkOf(lm, A::PdmObjNameToFile, "f/CATPart"));
  EXPECT_EQ(Text(), A::InstanceLinkOf(lm, "PN1/i.1"));
  EXPECT_EQ(Text("K0"), A::LinkOf(lm, A::PartNumberToPart, "OUTSIDE"));
  EXPECT_EQ(Strings(), A::LinksSetOf(lm, "ROOT"));  // emptied, still there
  // A root whose list is already empty and one that was never loaded are both accepted, so a load
  // can start with this call without asking whether there was an earlier one.
  EXPECT_EQ(S_OK, lm.RemoveLinksForRootPartNumber("ROOT"));
  EXPECT_EQ(S_OK, lm.RemoveLinksForRootPartNumber("NEVER"));
  // A new load of the root lists its keys again.
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded("ROOT"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "PN1", "K1"));
  EXPECT_EQ(Strings({"K1"}), A::LinksSetOf(lm, "ROOT"));
}

// A load that fails after it removed the links of its root's earlier load puts them back: every
// link, the keys' sets with their own values, the instance infos in their parents' records and
// the keys under the root, as before the removal; what the failed load linked meanwhile under the
// root goes. Another root's links stay as they are.
TEST_F(LoadManagerTest, WhatARootsRemovalTookDownIsPutBackForAFailedLoad) {
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded("OTHER"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "OUT", "KOUT"));
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded("ROOT"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "PN1", "K1"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToFile, "PN1", "F1"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PdmObjNameToFile, "f1/CATPart", "F1"));
  // A second name on F1 gives its links an order, so that restoring them in the wrong order would
  // show "f1/CATPart" on the key instead of this one.
  ASSERT_EQ(S_OK, A::Update(lm, A::PdmObjNameToFile, "f1-old/CATPart", "F1"));
  // This value is no back-reference and cannot be rebuilt from the links; it comes back only if
  // the removal saved the key's set itself.
  ASSERT_EQ(S_OK, A::SetPdmKeyAttr(lm, "F1", "Own", "value"));
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "PN1/i.1", "R1"));
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "PN1/i.2", "R1"));
  // i.3 has no link to R1 and stays in the record while the root is down. Restoring must put i.1
  // and i.2 back in front of it, not append them.
  ASSERT_EQ(S_OK, lm.SetChildInstanceInfosAtLoad("PN1", ListOf({"PN1/i.1", "PN1/i.2", "PN1/i.3"})));
  const std::optional<std::vector<std::string>> keysBefore = A::LinksSetOf(lm, "ROOT");
  ASSERT_EQ(Strings({"K1", "F1", "R1"}), keysBefore);

  QKTLoadManager::RemovedLinks removed;
  // The removal fills this object with what it takes down, and the restore further below reads it.
  // Calls without the second argument just remove.
  ASSERT_EQ(S_OK, lm.RemoveLinksForRootPartNumber("ROOT", &removed));
  EXPECT_EQ(Text(), A::LinkOf(lm, A::PartNumberToFile, "PN1"));
  // The failed load links some of its own under the root before it stops.
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToFile, "PN1", "F-NEW"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "PN-NEW", "K-NEW"));

  ASSERT_EQ(S_OK, lm.RestoreLinksForRootPartNumber("ROOT", removed));
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded(""));
  EXPECT_EQ(Text("K1"), A::LinkOf(lm, A::PartNumberToPart, "PN1"));
  EXPECT_EQ(Text("F1"), A::LinkOf(lm, A::PartNumberToFile, "PN1"));
  EXPECT_EQ(Text("F1"), A::LinkOf(lm, A::PdmObjNameToFile, "f1/CATPart"));
  EXPECT_EQ(Text("F1"), A::LinkOf(lm, A::PdmObjNameToFile, "f1-old/CATPart"));
  EXPECT_EQ(Text(), A::LinkOf(lm, A::PartNumberToPart, "PN-NEW"));
  EXPECT_EQ(Text("KOUT"), A::LinkOf(lm, A::PartNumberToPart, "OUT"));
  // The file key's set shows the text linked last, as before, and keeps its own value.
  EXPECT_EQ(Text("f1-old/CATPart"), A::PdmKeyAttr(lm, "F1", "PdmObjNameToFileLink"));
  EXPECT_EQ(Text("value"), A::PdmKeyAttr(lm, "F1", "Own"));
  EXPECT_EQ(Strings({"PN1/i.1", "PN1/i.2"}), A::InstanceInfosOf(lm, "R1"));
  EXPECT_EQ(Text("R1"), A::InstanceLinkOf(lm, "PN1/i.2"));
  CATListValCATUnicodeString infos;
  ASSERT_EQ(S_OK, lm.GetChildInstanceInfosAtLoad("PN1", &infos));
  EXPECT_EQ(Strings({"PN1/i.1", "PN1/i.2", "PN1/i.3"}), TSTTexts(infos));
  // Equality with the list saved before the removal covers both sides: K1, F1 and R1 are back in
  // their order, and F-NEW and K-NEW are gone.
  EXPECT_EQ(keysBefore, A::LinksSetOf(lm, "ROOT"));
  EXPECT_EQ(Strings({"KOUT"}), A::LinksSetOf(lm, "OTHER"));
  // The next load of the root takes them down again, all of them.
  ASSERT_EQ(S_OK, lm.RemoveLinksForRootPartNumber("ROOT"));
  EXPECT_EQ(Text(), A::LinkOf(lm, A::PartNumberToPart, "PN1"));
  EXPECT_EQ(Text(), A::InstanceLinkOf(lm, "PN1/i.1"));
}

// Roots of many keys (more than the removal reads ahead), each key with links of several kinds
// and a relation key with an instance info recorded under its parent: removing the root takes
// every one of them and the instance infos out of their parents' records, and leaves the keys
// of another root alone.
TEST_F(LoadManagerTest, EveryKeyOfALargeRootGoesWithIt) {
  // The sizes run from a single key group to forty, so that short lists and lists longer than the
  // read-ahead both occur.
  for (int count : {1, 3, 13, 40}) {
    SCOPED_TRACE(count);
    lm.Init();
    ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded("OTHER"));
    ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "OUT", "KOUT"));
    ASSERT_EQ(S_OK, A::UpdateInstance(lm, "OUT/i", "ROUT"));
    ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded("ROOT"));
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(i), pn = "PN" + n, info = pn + "/i";
      ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, pn.c_str(), ("K" + n).c_str()));
      ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToFile, pn.c_str(), ("F" + n).c_str()));
      ASSERT_EQ(S_OK, A::Update(lm, A::PdmObjNameToFile, ("f" + n + "/CATPart").c_str(), ("F" + n).c_str()));
      ASSERT_EQ(S_OK, A::Update(lm, A::PdmObjNameToPart, ("f" + n + "/CATPart").c_str(), ("K" + n).c_str()));
      ASSERT_EQ(S_OK, A::UpdateInstance(lm, info.c_str(), ("R" + n).c_str()));
      // The "/other" entry has no link of its own and must be all that remains in the parent's
      // record after the removal.
      ASSERT_EQ(S_OK, lm.SetChildInstanceInfosAtLoad(pn.c_str(), ListOf({info, pn + "/other"})));
    }
    ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded(""));
    // Five links per round fall on three keys: K and F carry two kinds each and R carries the
    // instance info. For 40 rounds that makes 120 listed keys, not 200.
    ASSERT_EQ(size_t(3 * count), A::LinksSetOf(lm, "ROOT")->size());

    ASSERT_EQ(S_OK, lm.RemoveLinksForRootPartNumber("ROOT"));
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      const std::string n = std::to_string(i), pn = "PN" + n;
      EXPECT_EQ(Text(), A::LinkOf(lm, A::PartNumberToPart, pn));
      EXPECT_EQ(Text(), A::LinkOf(lm, A::PartNumberToFile, pn));
      EXPECT_EQ(Text(), A::LinkOf(lm, A::PdmObjNameToFile, "f" + n + "/CATPart"));
      EXPECT_EQ(Text(), A::LinkOf(lm, A::PdmObjNameToPart, "f" + n + "/CATPart"));
      EXPECT_EQ(Text(), A::InstanceLinkOf(lm, pn + "/i"));
      EXPECT_EQ(std::nullopt, A::InstanceInfosOf(lm, "R" + n));
      EXPECT_FALSE(A::HasPdmKeySet(lm, "K" + n));
      CATListValCATUnicodeString infos;
      ASSERT_EQ(S_OK, lm.GetChildInstanceInfosAtLoad(pn.c_str(), &infos));
      EXPECT_EQ(Strings({pn + "/other"}), TSTTexts(infos));
    }
    EXPECT_EQ(Strings(), A::LinksSetOf(lm, "ROOT"));
    EXPECT_EQ(Text("KOUT"), A::LinkOf(lm, A::PartNumberToPart, "OUT"));
    EXPECT_EQ(Strings({"OUT/i"}), A::InstanceInfosOf(lm, "ROUT"));
    // OTHER was loaded before ROOT in the same index; its list and its links must come through the
    // removal of a much larger root unchanged.
    EXPECT_EQ(Strings({"KOUT", "ROUT"}), A::LinksSetOf(lm, "OTHER"));
  }
}

// A key linked again while another root is loaded is listed under that root too, and once
// under each.
TEST_F(LoadManagerTest, AKeyLinkedAgainInAnotherLoadIsListedUnderThatRootToo) {
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded("ROOT1"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "PN1", "K1"));
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "PN1/i.1", "R1"));
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded("ROOT2"));
  // K1 is already known from ROOT1, and so is R1. A link made during the second load must list
  // them under ROOT2 as well, without taking them away from ROOT1.
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToFile, "PN1", "K1"));
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "PN1/i.2", "R1"));
  EXPECT_EQ(Strings({"K1", "R1"}), A::LinksSetOf(lm, "ROOT1"));
  EXPECT_EQ(Strings({"K1", "R1"}), A::LinksSetOf(lm, "ROOT2"));
  // Back to the first root: listed there once.
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded("ROOT1"));
  // Switching back is the hard case for a check that remembers just the latest root of a key: it
  // would take K1 for new under ROOT1 and list it twice.
  ASSERT_EQ(S_OK, A::Update(lm, A::PdmObjNameToPart, "d/CATPart", "K1"));
  EXPECT_EQ(Strings({"K1", "R1"}), A::LinksSetOf(lm, "ROOT1"));
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded(""));
}

// The key's set dropped while texts still link to the key: the next link writes a new set, and
// a link leaving reads the set that is there.
TEST_F(LoadManagerTest, AKeySetDroppedUnderLiveLinksIsMadeAnewByTheNextLink) {
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "PN1", "K"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "PN2", "K"));
  ASSERT_EQ(S_OK, A::RemovePdmKeyAttrNvSetPtr(lm, "K"));
  EXPECT_FALSE(A::HasPdmKeySet(lm, "K"));
  // Unlinking PN2 would normally bring PN1 forward in the key's set. With no set there, the
  // removal has to succeed without creating one.
  ASSERT_EQ(S_OK, A::Remove(lm, A::PartNumberToPart, "PN2"));
  EXPECT_FALSE(A::HasPdmKeySet(lm, "K"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "PN3", "K"));
  EXPECT_EQ(Text("PN3"), A::PdmKeyAttr(lm, "K", "PartNumberToPartLink"));
  ASSERT_EQ(S_OK, A::Remove(lm, A::PartNumberToPart, "PN3"));
  // PN1 was linked before the set was dropped and is shown again all the same, so the texts of a
  // key are remembered apart from its attribute set.
  EXPECT_EQ(Text("PN1"), A::PdmKeyAttr(lm, "K", "PartNumberToPartLink"));
}

// ---------------------------------------------------------------- lookups through the graph

class LoadManagerGraphTest : public LoadManagerTest {
 protected:
  // The nodes live in a static map shared by all tests, so it is emptied before the graph is
  // installed where the manager's lookups can reach it. Tests then add just the nodes they need.
  void SetUp() override {
    TSTLmGraph::s_Nodes.clear();
    TSTGlobalOnFrame::s_spPdmNodeCont = TSTLmGraph::Create();
  }
  void TearDown() override { TSTLmGraph::s_Nodes.clear(); }
  // Stores the node under its key and returns the same node; adding a key twice replaces the node
  // in the graph. A link may name a key that was not added, which is how the tests make a node
  // that is gone.
  CATBaseUnknown_var AddObj(const std::string& iKey) { return TSTLmGraph::s_Nodes[iKey] = TSTLmObjNode::Create(iKey); }
  CATBaseUnknown_var AddRel(const std::string& iKey) { return TSTLmGraph::s_Nodes[iKey] = TSTLmRelNode::Create(iKey); }
  // Reads a node's key through its attribute interface. The node must not be null and must offer
  // that interface, as the result of the conversion is used at once.
  static std::string KeyOf(const CATBaseUnknown_var& iNode) {
    CATUnicodeString key;
    QKTINodeAttributes_var(iNode)->GetKey(&key);
    return key.StdString();
  }

  // As a member it is set up before SetUp runs and is released after TearDown, so it spans the
  // whole life of the graph in a test.
  TSTFrameScope m_frame;
};

TEST_F(LoadManagerGraphTest, PartNumberLookupsFetchTheLinkedNode) {
  AddObj("P1");
  AddObj("F1");
  // The same part number is linked in both tables but to different nodes, so a lookup reading the
  // wrong table would return the other key.
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "PN", "P1"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToFile, "PN", "F1"));
  QKTIPdmNode_var spNode;
  ASSERT_EQ(S_OK, lm.GetPdmPartForPartNumber("PN", &spNode));
  EXPECT_EQ("P1", KeyOf(spNode));
  ASSERT_EQ(S_OK, lm.GetPdmFileForPartNumber("PN", &spNode));
  EXPECT_EQ("F1", KeyOf(spNode));

  // Unknown part number: an internal error; a node no longer in the graph: the precondition.
  EXPECT_THAT(lm.GetPdmPartForPartNumber("NONE", &spNode), FailsWithMessageId("HResultFailedERR_1001"));
  // P9 is linked but has no node in the graph. The link is found and the node is not, which must
  // give a different error from an unknown part number.
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "GONE", "P9"));
  EXPECT_THAT(lm.GetPdmPartForPartNumber("GONE", &spNode), IsPreconditionFailure("bExists"));
  EXPECT_THAT(lm.GetPdmPartForPartNumber("", &spNode), IsPreconditionFailure());
  EXPECT_THAT(lm.GetPdmPartForPartNumber("PN", nullptr), IsPreconditionFailure());
}

TEST_F(LoadManagerGraphTest, ObjectNameLookupsAnswerAMissingLinkOrNodeWithoutAnError) {
  AddObj("F1");
  ASSERT_EQ(S_OK, A::Update(lm, A::PdmObjNameToFile, "doc/CATPart", "F1"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PdmObjNameToFile, "gone/CATPart", "F9"));
  const CATBaseUnknown_var spBefore = AddObj("BEFORE");

  // The output starts with a real node so that "left alone" and "set to null" can be told apart: a
  // missing link keeps BEFORE, while a link whose node is missing clears it.
  QKTIPdmNode_var spNode(spBefore);
  EXPECT_THAT(lm.GetPdmFileForPdmObjName("none/CATPart", &spNode, 1), IsPlainFailure());
  EXPECT_EQ("BEFORE", KeyOf(spNode));  // untouched
  EXPECT_THAT(lm.GetPdmFileForPdmObjName("gone/CATPart", &spNode, 1), IsPlainFailure());
  EXPECT_FALSE(!!spNode);
  ASSERT_EQ(S_OK, lm.GetPdmFileForPdmObjName("doc/CATPart", &spNode, 0));
  EXPECT_EQ("F1", KeyOf(spNode));
  // The name is linked in the file table alone; the part lookup must not fall back on it.
  EXPECT_THAT(lm.GetPdmPartForPdmObjName("doc/CATPart", &spNode, 0), IsPlainFailure());

  struct Case {
    const char* name;
    unsigned char link, node;
  };
  // The three cases are a link with its node, a link without its node, and no link. In the last
  // one the expected 7 is the starting value of bNode: without a link the question about the node
  // is not answered and the output stays as it was.
  for (const Case& c : {Case{"doc/CATPart", 1, 1}, Case{"gone/CATPart", 1, 0}, Case{"none/CATPart", 0, 7}}) {
    // Both start with values that are neither 0 nor 1, so an output that was not written cannot
    // pass for an answer.
    unsigned char bLink = 9, bNode = 7;
    ASSERT_EQ(S_OK, lm.CheckPdmObjNameToFileLink(c.name, &bLink, &bNode, nullptr)) << c.name;
    EXPECT_EQ(c.link, bLink) << c.name;
    EXPECT_EQ(c.node, bNode) << c.name;
  }
  EXPECT_THAT(lm.CheckPdmObjNameToPartLink("", nullptr, nullptr, nullptr), IsPreconditionFailure());
}

TEST_F(LoadManagerGraphTest, InstanceLookupsGiveTheRelationNode) {
  AddRel("R1");
  AddObj("O1");
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "P/inst.1", "R1"));
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "P/obj", "O1"));
  QKTIPdmRelNode_var spRel;
  // Parent and instance name are joined with a slash, so this finds the link stored under
  // "P/inst.1". The shorter overload takes the joined text directly.
  ASSERT_EQ(S_OK, lm.GetPdmRelationForInstance("P", "inst.1", &spRel));
  EXPECT_EQ("R1", KeyOf(spRel));
  // O1 exists in the graph but is an object node. The link and the node are found, and the lookup
  // fails at the step to the relation interface.
  EXPECT_THAT(lm.GetPdmRelationForInstance("P/obj", &spRel), FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(lm.GetPdmRelationForInstance("", "inst.1", &spRel), IsPreconditionFailure());
  EXPECT_THAT(lm.GetPdmRelationForInstance("P", "", &spRel), IsPreconditionFailure());
  EXPECT_THAT(lm.GetPdmRelationForInstance("P/none", &spRel), FailsWithMessageId("HResultFailedERR_1001"));
}

TEST_F(LoadManagerGraphTest, FullPathLookupFindsNothingWithoutRecords) {
  QKTIPdmNode_var spNode(AddObj("X"));
  // An empty path is a failure, while a path with no record below is a success with a null node.
  // Both clear the output, so callers must test the node and not just the result.
  EXPECT_EQ(E_FAIL, lm.GetPdmItemForFullPath("", spNode));
  EXPECT_FALSE(!!spNode);
  spNode = AddObj("Y");
  EXPECT_EQ(S_OK, lm.GetPdmItemForFullPath("/xmap/part.CATPart", spNode));
  EXPECT_FALSE(!!spNode);
}

TEST_F(LoadManagerGraphTest, ReplacingMovesTheLinksOfRelationsAndPlainObjectNodes) {
  const CATBaseUnknown_var spNew = AddRel("R2");
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "P/i.1", "R1"));
  // The new node is given as an object and the old one by its key alone; R1 is not in the graph
  // here, so the replacement has to work from the links without the old node.
  ASSERT_EQ(S_OK, lm.ReplacePdmItem(QKTIPdmNode_var(spNew), "R1", CATIProduct_var()));
  EXPECT_EQ(Text("R2"), A::InstanceLinkOf(lm, "P/i.1"));

  // An object node that is neither a part nor a CATIA file only moves its links.
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "PN", "O1"));
  const CATBaseUnknown_var spObj = AddObj("O2");
  ASSERT_EQ(S_OK, lm.ReplacePdmItem(QKTIPdmNode_var(spObj), "O1", CATIProduct_var()));
  EXPECT_EQ(Text("O2"), A::LinkOf(lm, A::PartNumberToPart, "PN"));
  // The node's own key decides which links go. After the move above, the link of PN belongs to O2
  // and is removed with it.
  EXPECT_EQ(S_OK, lm.RemovePdmNodeData(QKTIPdmNode_var(spObj)));
  EXPECT_EQ(Text(), A::LinkOf(lm, A::PartNumberToPart, "PN"));

  EXPECT_EQ(S_OK, lm.RemovePdmNodeData(QKTIPdmNode_var(spNew)));
  EXPECT_EQ(Text(), A::InstanceLinkOf(lm, "P/i.1"));
  EXPECT_THAT(lm.RemovePdmNodeData(QKTIPdmNode_var()), FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(lm.ReplacePdmItem(QKTIPdmNode_var(), "R1", CATIProduct_var()),
            FailsWithMessageId("NoInterfaceERR_1002"));
}

// ---------------------------------------------------------------- lifecycle

TEST_F(LoadManagerTest, TemporarySetsGoAtTheEndOfALoadAndEverythingAtLogout) {
  // The last argument chooses the store: 1 for the persistent sets and 0 for the temporary ones.
  // The same part number and name are written to both, so the two values must not overwrite each
  // other.
  ASSERT_EQ(S_OK, A::SetRef(lm, "PN", "n", "persistent", 1));
  ASSERT_EQ(S_OK, A::SetRef(lm, "PN", "n", "temporary", 0));
  ASSERT_EQ(S_OK, A::SetFile(lm, "f.CATPart", "n", "persistent", 1));
  ASSERT_EQ(S_OK, A::SetFile(lm, "f.CATPart", "n", "temporary", 0));
  ASSERT_EQ(S_OK, lm.SetCatiaAttr("K", "n", "catia"));
  ASSERT_EQ(S_OK, lm.SetPartNumberIsProcessed("PN", 1));
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "PN", "K"));
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "PN/i", "R"));

  ASSERT_EQ(S_OK, lm.CleanTemporaryHashtables());
  CATUnicodeString v;
  EXPECT_EQ(S_OK, A::GetRef(lm, "PN", "n", &v, 1));
  EXPECT_EQ("persistent", v.StdString());
  EXPECT_LT(A::GetRef(lm, "PN", "n", &v, 0), 0);
  EXPECT_EQ(S_OK, A::GetFile(lm, "f.CATPart", "n", &v, 1));
  EXPECT_LT(A::GetFile(lm, "f.CATPart", "n", &v, 0), 0);
  EXPECT_EQ(S_OK, lm.GetCatiaAttr("K", "n", &v));
  // Starts at 1 so that the 0 expected below has to come from the call. The processed mark belongs
  // to the load and falls back to its default once the temporary sets are cleaned.
  unsigned char bProcessed = 1;
  EXPECT_EQ(S_OK, lm.GetPartNumberIsProcessed("PN", &bProcessed));
  EXPECT_EQ(0, bProcessed);
  // Links, back-references, instance lists and CATIA attributes outlast a load, because later
  // loads look nodes up through them.
  EXPECT_EQ(Text("K"), A::LinkOf(lm, A::PartNumberToPart, "PN"));
  EXPECT_EQ(Text("PN"), A::PdmKeyAttr(lm, "K", "PartNumberToPartLink"));
  EXPECT_EQ(Strings({"PN/i"}), A::InstanceInfosOf(lm, "R"));

  ASSERT_EQ(S_OK, lm.CleanAllHashtables());
  EXPECT_LT(A::GetRef(lm, "PN", "n", &v, 1), 0);
  EXPECT_LT(lm.GetCatiaAttr("K", "n", &v), 0);
  EXPECT_EQ(Text(), A::LinkOf(lm, A::PartNumberToPart, "PN"));
  EXPECT_EQ(std::nullopt, A::InstanceInfosOf(lm, "R"));
  EXPECT_FALSE(A::HasPdmKeySet(lm, "K"));
  // After the logout a link to the same key starts afresh.
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "PN2", "K"));
  // PN was linked to K before the logout. If the key still remembered it, this removal would
  // follow a link that no longer exists; the count of 0 shows that PN2 was the key's one text.
  ASSERT_EQ(S_OK, A::RemoveAllLinks(lm, "K", ""));
  EXPECT_EQ(0, A::LinkCount(lm, A::PartNumberToPart));
  // Init may be called repeatedly, and cleaning must still work on an index in which nothing has
  // been stored since.
  lm.Init();
  lm.Init();
  EXPECT_EQ(S_OK, lm.CleanTemporaryHashtables());
}

// The texts are compared with literals, not with the constants, because they are stored in
// attribute sets and compared as text; a changed constant would no longer match flags written out
// literally, as in the archive-root tests.
TEST(LoadManagerTexts, HaveTheirTexts) {
  EXPECT_EQ("true", usTRUE.StdString());
  EXPECT_EQ("false", usFALSE.StdString());
  EXPECT_EQ("QktMainCatiaFileIsMarked", usMAIN_CATIA_FILE_IS_MARKED.StdString());
  EXPECT_EQ("QktIsMainCatiaFile", usIS_MAIN_CATIA_FILE.StdString());
}

// ---------------------------------------------------------------- attribute sets

TEST_F(LoadManagerTest, AttributeSetsReadWhatWasWrittenAndLeaveTheOutputOnAMiss) {
  CATUnicodeString v("before");
  EXPECT_LT(lm.GetCatiaAttr("K", "n", &v), 0);
  EXPECT_EQ("before", v.StdString());
  QKTHashTableNvSetAttribute* pSet = nullptr;
  // Asking for the set of an unknown key creates an empty one and returns it, whereas reading a
  // single attribute from an unknown key fails.
  ASSERT_EQ(S_OK, lm.GetCatiaAttributesNvSetPtr("K", &pSet));
  ASSERT_NE(nullptr, pSet);
  EXPECT_LT(lm.GetCatiaAttr("K", "n", &v), 0);  // the set exists, the name does not
  EXPECT_EQ("before", v.StdString());
  ASSERT_EQ(S_OK, lm.SetCatiaAttr("K", "n", "1"));
  ASSERT_EQ(S_OK, lm.SetCatiaAttr("K", "n", "2"));
  ASSERT_EQ(S_OK, lm.GetCatiaAttr("K", "n", &v));
  EXPECT_EQ("2", v.StdString());
  QKTHashTableNvSetAttribute* pAgain = nullptr;
  ASSERT_EQ(S_OK, lm.GetCatiaAttributesNvSetPtr("K", &pAgain));
  // The pointer obtained before the two writes still names the key's set, and writing a name twice
  // left one entry in it rather than two.
  EXPECT_EQ(pSet, pAgain);
  EXPECT_EQ(1, pSet->GetNvSetTable().Size());

  ASSERT_EQ(S_OK, A::SetRef(lm, "PN", "n", "temp", 0));
  v = "before";
  // A value written to the temporary store must not be visible in a persistent read, and the
  // failed read must leave the caller's text as it was.
  EXPECT_LT(A::GetRef(lm, "PN", "n", &v, 1), 0);
  EXPECT_EQ("before", v.StdString());
  EXPECT_THAT(lm.GetCatiaAttr("K", "n", nullptr), IsPreconditionFailure());
  EXPECT_THAT(lm.GetCatiaAttributesNvSetPtr("K", nullptr), IsPreconditionFailure());
  EXPECT_LT(lm.SetCatiaAttr("K", "", "x"), 0);
}

TEST_F(LoadManagerTest, PdmKeyAttributesListTheKeyOnceForTheRootBeingLoaded) {
  // Written outside a load, so no root lists K yet. The same attribute written during the load
  // must list it even though the key's set already exists.
  ASSERT_EQ(S_OK, A::SetPdmKeyAttr(lm, "K", "a", "1"));
  EXPECT_EQ(std::nullopt, A::LinksSetOf(lm, ""));
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded("ROOT"));
  ASSERT_EQ(S_OK, A::SetPdmKeyAttr(lm, "K", "a", "2"));
  ASSERT_EQ(S_OK, A::SetPdmKeyAttr(lm, "K", "b", "3"));
  EXPECT_EQ(Strings({"K"}), A::LinksSetOf(lm, "ROOT"));
  EXPECT_EQ(Text("2"), A::PdmKeyAttr(lm, "K", "a"));
  // Removing an unknown name, a name on an unknown key, or the set of an unknown key is a success,
  // in line with the removal of links.
  EXPECT_EQ(S_OK, A::RemovePdmKeyAttr(lm, "K", "missing"));
  EXPECT_EQ(S_OK, A::RemovePdmKeyAttr(lm, "NOKEY", "a"));
  EXPECT_EQ(S_OK, A::RemovePdmKeyAttr(lm, "K", "a"));
  EXPECT_EQ(Text(), A::PdmKeyAttr(lm, "K", "a"));
  EXPECT_EQ(S_OK, A::RemovePdmKeyAttrNvSetPtr(lm, "NOKEY"));
  EXPECT_EQ(S_OK, A::RemovePdmKeyAttrNvSetPtr(lm, "K"));
  EXPECT_FALSE(A::HasPdmKeySet(lm, "K"));
  // Dropping the set does not take K off the root's list, so removing a root has to cope with
  // listed keys that have no set any more.
  EXPECT_EQ(Strings({"K"}), A::LinksSetOf(lm, "ROOT"));
}

// ---------------------------------------------------------------- records of a load

struct ListCase {
  // The list handed to the manager.
  Strings written;
  // The one text expected in the attribute set, with its separators and escapes.
  std::string stored;
  // The list expected back. It equals the written one except for a single empty text, which comes
  // back as no entry at all.
  Strings read;
};

class ListRecordTest : public LoadManagerTest, public ::testing::WithParamInterface<ListCase> {};

// Two records, child instance infos and non-BOM child part numbers, go through the same cases,
// since both must use the same text form. The stored text is checked as well as the list read
// back, because two matching mistakes in writing and reading would cancel out.
TEST_P(ListRecordTest, ChildListsAreStoredAsOneTextAndReadBack) {
  const ListCase& c = GetParam();
  ASSERT_EQ(S_OK, lm.SetChildInstanceInfosAtLoad("A", ListOf(c.written)));
  ASSERT_EQ(S_OK, lm.SetNonBomRefChildPartNumbersAtLoad("A", ListOf(c.written)));
  CATUnicodeString stored;
  ASSERT_EQ(S_OK, A::GetRef(lm, "A", "ChildInstanceInfos", &stored, 1));
  EXPECT_EQ(c.stored, stored.StdString());
  ASSERT_EQ(S_OK, A::GetRef(lm, "A", "NonBomRefChildPartNumbers", &stored, 1));
  EXPECT_EQ(c.stored, stored.StdString());
  CATListValCATUnicodeString infos, partNumbers;
  ASSERT_EQ(S_OK, lm.GetChildInstanceInfosAtLoad("A", &infos));
  ASSERT_EQ(S_OK, lm.GetNonBomRefChildPartNumbersAtLoad("A", &partNumbers));
  EXPECT_EQ(c.read, TSTTexts(infos));
  EXPECT_EQ(c.read, TSTTexts(partNumbers));
}

// A bar separates entries, so a bar inside an entry becomes %7C, and the percent sign becomes %25
// to keep that reversible. The entry "%7C" is stored as "%257C" and read back as "%7C", not as a
// bar. An empty text between others survives as "x||y", but a list of one empty text is stored
// like an empty list and is read as one.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListRecordTest,
    ::testing::Values(ListCase{{}, "", {}}, ListCase{{""}, "", {}},
                      ListCase{{"A/inst.1", "A/inst.2"}, "A/inst.1|A/inst.2", {"A/inst.1", "A/inst.2"}},
                      ListCase{{"a|b", "c"}, "a%7Cb|c", {"a|b", "c"}},
                      ListCase{{"50%", "%7C"}, "50%25|%257C", {"50%", "%7C"}},
                      ListCase{{"x", "", "y"}, "x||y", {"x", "", "y"}}));

TEST_F(LoadManagerTest, RecordsOfALoadAnswerUnrecordedPartNumbersWithDefaults) {
  // Starts with an entry so that the read of an unrecorded part number has to empty the list, not
  // just leave it.
  CATListValCATUnicodeString list = ListOf({"stale"});
  EXPECT_EQ(S_OK, lm.GetChildInstanceInfosAtLoad("NEVER", &list));
  EXPECT_EQ(0, list.Size());
  EXPECT_THAT(lm.GetNonBomRefChildPartNumbersAtLoad("A", nullptr), IsPreconditionFailure());

  ASSERT_EQ(S_OK, lm.SetChildInstanceInfosAtLoad("A", ListOf({"A/i"})));
  unsigned char bProcessed = 0;
  ASSERT_EQ(S_OK, lm.ChildInstanceNamesAreProcessed("A", &bProcessed));
  // Recording the child infos also sets this mark. It goes to the temporary store, which is why it
  // vanishes after the cleaning below while the record remains.
  EXPECT_EQ(1, bProcessed);  // recorded in this load
  ASSERT_EQ(S_OK, lm.ChildInstanceNamesAreProcessed("B", &bProcessed));
  EXPECT_EQ(0, bProcessed);
  CATUnicodeString v;
  ASSERT_EQ(S_OK, A::GetRef(lm, "A", "ChildInstanceNamesProcessed", &v, 0));
  EXPECT_EQ("true", v.StdString());
  // The next load records afresh; the record itself stays.
  ASSERT_EQ(S_OK, lm.CleanTemporaryHashtables());
  ASSERT_EQ(S_OK, lm.ChildInstanceNamesAreProcessed("A", &bProcessed));
  EXPECT_EQ(0, bProcessed);
  ASSERT_EQ(S_OK, lm.GetChildInstanceInfosAtLoad("A", &list));
  EXPECT_EQ(1, list.Size());

  ASSERT_EQ(S_OK, lm.SetPartNumberIsProcessed("A", 1));
  ASSERT_EQ(S_OK, lm.GetPartNumberIsProcessed("A", &bProcessed));
  EXPECT_EQ(1, bProcessed);
  ASSERT_EQ(S_OK, lm.SetPartNumberIsProcessed("A", 0));
  ASSERT_EQ(S_OK, lm.GetPartNumberIsProcessed("A", &bProcessed));
  EXPECT_EQ(0, bProcessed);
  EXPECT_THAT(lm.GetPartNumberIsProcessed("A", nullptr), IsPreconditionFailure());
}

// ---------------------------------------------------------------- archive-root flag

struct ArchiveCase {
  const char* name;
  std::optional<unsigned char> set;  // none: never recorded
  const char* archive;
  // Used together with set: the regular call first records the file name, then this text replaces
  // the flag.
  std::optional<std::string> storedFlag;  // written straight into the set instead
  unsigned char flag;
  std::string fileName;  // out after the read (starts as "before")
};

class ArchiveRootTest : public LoadManagerTest, public ::testing::WithParamInterface<ArchiveCase> {};

TEST_P(ArchiveRootTest, ReadsTrueOnlyForTrueAndGivesTheFileNameOnlyThen) {
  const ArchiveCase& c = GetParam();
  // Without a value nothing is recorded at all, which covers the read of an unknown part number.
  if (c.set) {
    ASSERT_EQ(S_OK, lm.SetCatiaFileIsDvzArchiveRoot("PN", *c.set, c.archive));
  }
  // The order matters: the flag is overwritten after the file name has been stored. The name is
  // thus available, and the read has to withhold it because of the flag alone.
  if (c.storedFlag) {
    ASSERT_EQ(S_OK, A::SetRef(lm, "PN", "IsDvzArchiveRoot", c.storedFlag->c_str(), 1));
  }
  // Starts at neither 0 nor 1, so the flag has to be written even when nothing was recorded.
  unsigned char bRoot = 9;
  CATUnicodeString fileName("before");
  ASSERT_EQ(S_OK, lm.GetCatiaFileIsDvzArchiveRoot("PN", &bRoot, &fileName));
  EXPECT_EQ(c.flag, bRoot);
  EXPECT_EQ(c.fileName, fileName.StdString());
  bRoot = 9;
  // The file name output may be null when a caller needs just the flag; the answer must be the
  // same.
  ASSERT_EQ(S_OK, lm.GetCatiaFileIsDvzArchiveRoot("PN", &bRoot, nullptr));
  EXPECT_EQ(c.flag, bRoot);
}

// Just the exact text "true" counts: "yes" and "True" both read as 0 and leave "before" in place.
// A root recorded with an empty name succeeds and gives the empty name, unlike a root with no name
// recorded, which the next test covers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveRootTest,
    ::testing::Values(ArchiveCase{"root", 1, "a.DVZArchive", std::nullopt, 1, "a.DVZArchive"},
                      ArchiveCase{"rootWithoutName", 1, "", std::nullopt, 1, ""},
                      ArchiveCase{"notRoot", 0, "a.DVZArchive", std::nullopt, 0, "before"},
                      ArchiveCase{"never", std::nullopt, "", std::nullopt, 0, "before"},
                      ArchiveCase{"otherText", 1, "a.DVZArchive", std::string("yes"), 0, "before"},
                      ArchiveCase{"capitalTrue", 1, "a.DVZArchive", std::string("True"), 0, "before"}),
    [](const ::testing::TestParamInfo<ArchiveCase>& i) { return std::string(i.param.name); });

TEST_F(LoadManagerTest, ArchiveRootWithoutItsFileNameFailsToGiveTheName) {
  // Writes the flag alone, a state that SetCatiaFileIsDvzArchiveRoot does not leave behind, since
  // it is given the name in the same call.
  ASSERT_EQ(S_OK, A::SetRef(lm, "PN", "IsDvzArchiveRoot", "true", 1));
  unsigned char bRoot = 0;
  CATUnicodeString fileName;
  EXPECT_LT(lm.GetCatiaFileIsDvzArchiveRoot("PN", &bRoot, &fileName), 0);
  // The flag is delivered although the call fails, so a caller that gets an error may still find
  // the flag set.
  EXPECT_EQ(1, bRoot);
  EXPECT_THAT(lm.GetCatiaFileIsDvzArchiveRoot("PN", nullptr, &fileName), IsPreconditionFailure());
}

// ---------------------------------------------------------------- dump

class LoadManagerDumpTest : public qkt_diag_test::DiagFixture {
 protected:
  QKTLoadManager lm;
  // Reads the lookup counters at the moment of the call. It must therefore be called after the
  // index is filled and before the dump; a counted lookup in between would make the expected lines
  // differ from the printed ones.
  static Strings Statistics() {
    return {"QKTHashTableAttribute::PrintFindStatistics",
            "Attributes found by hash key:                  [" + std::to_string(QKTHashTableUtil::s_NbFoundByHashKey) + "]",
            "Attributes found by traversing the hash table: [" +
                std::to_string(QKTHashTableUtil::s_NbFoundByTraversingTable) + "]",
            "Attributes not found:                          [" + std::to_string(QKTHashTableUtil::s_NbNotFound) + "]",
            ""};
  }
  static Strings Title(const std::string& iLabel) { return {"QKTLoadManager::PrintAttributes -> " + iLabel}; }
  static void Add(Strings& ioLines, const Strings& iMore) { ioLines.insert(ioLines.end(), iMore.begin(), iMore.end()); }
};

// With tracing off the dump is still a success, so callers need not check the trace level first.
TEST_F(LoadManagerDumpTest, WritesNothingWithTracingOff) {
  StartLevel(nullptr);
  EXPECT_EQ(S_OK, lm.PrintAttributes());
  EXPECT_EQ("", Output());
}

TEST_F(LoadManagerDumpTest, DumpsEveryTableInItsOrder) {
  StartLevel("ON");
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "PN1", "P1"));
  // Two part numbers on P1 make the dump show the difference between the tables: the link table
  // prints both, while the key's set prints PN2, the one linked last.
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "PN2", "P1"));
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "PN1/i.1", "R1"));
  ASSERT_EQ(S_OK, A::UpdateInstance(lm, "PN1/i.2", "R1"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PdmObjNameToFile, "d/CATPart", "F1"));
  ASSERT_EQ(S_OK, lm.SetCatiaFileIsDvzArchiveRoot("PN1", 1, "a.DVZArchive"));
  ASSERT_EQ(S_OK, lm.SetPartNumberIsProcessed("PN2", 0));
  ASSERT_EQ(S_OK, lm.SetCatiaAttr("F1", "CatiaPartNumber", "PN1"));
  // Just the next link is made during a load, so the links set of PN1 holds F1 and neither P1 nor
  // R1, although those were linked earlier.
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded("PN1"));
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToFile, "PN1", "F1"));
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPartNumberBeingLoaded(""));
  Clear();  // the trace of the filling is no part of the dump

  Strings expected = {"", "CURRENT LOAD MANAGER CONTENT BEGIN"};
  Add(expected, Title("part number to part PDM keys:"));
  // A link table prints all its pairs on one line, in the order of linking. Attribute sets print a
  // block each instead: an empty line, the set's name, its pairs and a closing empty line.
  Add(expected, {"[PN1]->[P1], [PN2]->[P1]"});
  Add(expected, Title("instance info to relation PDM keys:"));
  Add(expected, {"[PN1/i.1]->[R1], [PN1/i.2]->[R1]"});
  Add(expected, Title("file name to file PDM keys:"));
  Add(expected, {"[d/CATPart]->[F1]"});
  Add(expected, Title("file name to part PDM keys:"));
  Add(expected, {""});
  Add(expected, Title("part number to file PDM keys:"));
  Add(expected, {"[PN1]->[F1]"});
  Add(expected, Title("persistent reference attributes:"));
  Add(expected, {"", "Name-Value-Set [PN1]:", "[IsDvzArchiveRoot]->[true], [DvzArchiveFileName]->[a.DVZArchive]", ""});
  Add(expected, Title("persistent instance attributes:"));
  Add(expected, {""});
  Add(expected, Title("persistent file attributes:"));
  Add(expected, {""});
  Add(expected, Title("temporary reference attributes:"));
  // PN2 was marked with 0 above. The mark is stored as the text "false", not removed, so it
  // appears in the dump.
  Add(expected, {"", "Name-Value-Set [PN2]:", "[ProcessedAtLoad]->[false]", ""});
  Add(expected, Title("temporary instance attributes:"));
  Add(expected, {""});
  Add(expected, Title("temporary file attributes:"));
  Add(expected, {""});
  Add(expected, Title("CATIA attributes:"));
  Add(expected, {"", "Name-Value-Set [F1]:", "[CatiaPartNumber]->[PN1]", ""});
  Add(expected, Title("PDM key attributes:"));
  // Attributes stand in the order in which they were first written: F1 was linked by object name
  // before it was linked by part number.
  Add(expected, {"", "Name-Value-Set [P1]:", "[PartNumberToPartLink]->[PN2]", "", "Name-Value-Set [F1]:",
                 "[PdmObjNameToFileLink]->[d/CATPart], [PartNumberToFileLink]->[PN1]", ""});
  Add(expected, Title("Instance info to relation attributes:"));
  Add(expected, {"[R1]->[PN1/i.1 PN1/i.2]"});
  Add(expected, Title("Links set for part number:"));
  Add(expected, {"[PN1]->[F1]"});
  Add(expected, Statistics());
  Add(expected, {"CURRENT LOAD MANAGER CONTENT END", ""});

  EXPECT_EQ(S_OK, lm.PrintAttributes());
  EXPECT_EQ(expected, TraceLines());
}

TEST_F(LoadManagerDumpTest, AnEmptyIndexDumpsTitlesWithEmptyLines) {
  StartLevel("ON");
  Strings expected = {"", "CURRENT LOAD MANAGER CONTENT BEGIN"};
  // All fifteen titles appear even when nothing is stored, in the same order as in the filled
  // dump, and an empty table takes one empty line. A table added to the dump must be added to both
  // tests.
  for (const char* label :
       {"part number to part PDM keys:", "instance info to relation PDM keys:", "file name to file PDM keys:",
        "file name to part PDM keys:", "part number to file PDM keys:", "persistent reference attributes:",
        "persistent instance attributes:", "persistent file attributes:", "temporary reference attributes:",
        "temporary instance attributes:", "temporary file attributes:", "CATIA attributes:", "PDM key attributes:",
        "Instance info to relation attributes:", "Links set for part number:"}) {
    Add(expected, Title(label));
    Add(expected, {""});
  }
  Add(expected, Statistics());
  Add(expected, {"CURRENT LOAD MANAGER CONTENT END", ""});
  EXPECT_EQ(S_OK, lm.PrintAttributes());
  EXPECT_EQ(expected, TraceLines());
}

}  // namespace

// Texts from one byte to far longer than a key, linked to a few keys while earlier ones leave,
// so that the link tables and the table of keys grow several times while the keys' lists point
// at the links: every text still finds its key, each key lists its texts in the order they
// came, and moving or removing all links of a key takes exactly its texts.
TEST_F(LoadManagerTest, LinksOfEveryTextLengthSurviveTheTablesGrowing) {
  const size_t lengths[] = {1, 8, 31, 32, 33, 80};
  for (size_t length : lengths) {
    SCOPED_TRACE(length);
    auto textOf = [length](int i) {
      std::string t = "P/" + std::to_string(i) + "/";
      // The length is a minimum. For 1 the text "P/7/" stays as it is, and for 8 it is padded to
      // "P/7/xxxx". The number comes before the padding, so texts of the same length still differ.
      if (t.size() < length) t.append(length - t.size(), 'x');
      return t;
    };
    const int count = 1200;
    std::vector<Text> expected(count);
    Strings listOf[3];
    for (int i = 0; i < count; ++i) {
      const std::string key = "R" + std::to_string(i % 3);
      ASSERT_EQ(S_OK, A::UpdateInstance(lm, textOf(i).c_str(), key.c_str()));
      ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, textOf(i).c_str(), key.c_str()));
      expected[i] = key;
      // Every earlier text with a number of 4 mod 5 leaves as the later ones come.
      if (i >= 10 && (i - 10) % 5 == 4) {
        ASSERT_EQ(S_OK, A::RemoveInstance(lm, textOf(i - 10).c_str()));
        ASSERT_EQ(S_OK, A::Remove(lm, A::PartNumberToPart, textOf(i - 10).c_str()));
        expected[i - 10] = std::nullopt;
      }
    }
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(expected[i], A::InstanceLinkOf(lm, textOf(i))) << i;
      EXPECT_EQ(expected[i], A::LinkOf(lm, A::PartNumberToPart, textOf(i))) << i;
      // Collecting in rising i gives the order of arrival, and i % 3 picks the same key as in the
      // filling loop.
      if (expected[i]) listOf[i % 3].push_back(textOf(i));
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(listOf[k], A::InstanceInfosOf(lm, "R" + std::to_string(k))) << k;

    // The three keys now take different ways: the texts of R0 move, those of R1 go, and those of
    // R2 must stay untouched by both calls.
    ASSERT_EQ(S_OK, A::RemoveAllLinks(lm, "R0", "NEW"));
    ASSERT_EQ(S_OK, A::RemoveAllLinks(lm, "R1", ""));
    EXPECT_EQ(listOf[0], A::InstanceInfosOf(lm, "NEW"));
    EXPECT_EQ(std::nullopt, A::InstanceInfosOf(lm, "R1"));
    EXPECT_EQ(listOf[2], A::InstanceInfosOf(lm, "R2"));
    int linked = 0;
    for (int i = 0; i < count; ++i) {
      // Works out the state after the two calls: no link for texts that left earlier or were on
      // R1, NEW for those from R0, and the unchanged key for those on R2.
      const Text now = !expected[i] || *expected[i] == "R1" ? Text() : *expected[i] == "R0" ? Text("NEW") : expected[i];
      EXPECT_EQ(now, A::InstanceLinkOf(lm, textOf(i))) << i;
      EXPECT_EQ(now, A::LinkOf(lm, A::PartNumberToPart, textOf(i))) << i;
      linked += now ? 1 : 0;
    }
    EXPECT_EQ(linked, A::LinkCount(lm, A::PartNumberToPart));
    ASSERT_EQ(S_OK, lm.CleanAllHashtables());
  }
}

// A link table past a million slots (over half a million texts), where moving slots on growth
// and removal takes each text's place from its link rather than from the slot: texts leaving in
// a scattered order leave the others found, and the table still takes new ones.
TEST_F(LoadManagerTest, AVeryLargeLinkTableKeepsFindingItsTexts) {
  const int count = 530000;
  auto textOf = [](int i) { return "T" + std::to_string(i); };
  for (int i = 0; i < count; ++i) ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, textOf(i).c_str(), "K"));
  std::vector<bool> linked(count, true);
  for (int step = 0; step < count; step += 3) {
    // The product reaches about 4.2 billion, more than a 32-bit int holds, so it is formed as long
    // long before the remainder is taken. 7919 shares no factor with 530000, so no text is picked
    // twice and 176667 different ones are removed.
    const int i = static_cast<int>(static_cast<long long>(step) * 7919 % count);
    ASSERT_EQ(S_OK, A::Remove(lm, A::PartNumberToPart, textOf(i).c_str()));
    linked[i] = false;
  }
  ASSERT_EQ(S_OK, A::Update(lm, A::PartNumberToPart, "late", "L"));
  // Wrong answers are counted and checked once at the end, since a broken table could otherwise
  // report a failure for each of half a million texts.
  int missed = 0, found = 0;
  for (int i = 0; i < count; ++i) {
    const Text key = A::LinkOf(lm, A::PartNumberToPart, textOf(i));
    if (key != (linked[i] ? Text("K") : Text())) ++missed;
    found += key ? 1 : 0;
  }
  EXPECT_EQ(0, missed);
  EXPECT_EQ(Text("L"), A::LinkOf(lm, A::PartNumberToPart, "late"));
  // The extra one is "late", which the loop does not visit because its text has a different form
  // from those made by textOf.
  EXPECT_EQ(found + 1, A::LinkCount(lm, A::PartNumberToPart));
}

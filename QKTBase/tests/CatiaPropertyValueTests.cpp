// The value classes that carry CATIA properties: property sets, change records, and the lists
// of additional and missing children that the sub-part synchronization fills.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CATMathTransformation.h"
#include "QKTAdditionalChildren.h"
#include "QKTCatiaProperties.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTMissingChildren.h"
#include "QKTProcessTest.h"
#include "QKTTestSupport.h"
#include "TSTRequestNodeDoubles.h"

namespace {

// Fills the value classes, reads them back and checks who owns what. Property sets are the common
// part: QKTAdditionalChildren copies the set it is given, while QKTMissingChildren keeps the
// caller's shared set and merges later instances of the same key into it. Change records hold
// names and values for one node and are compared by that node. Positions count from 1. A position
// out of range is a plain failure, whereas a broken precondition carries its own condition as
// text, so these tests depend on the parameter names used in the classes.
class CatiaPropertyValueTest : public QKTProcessTest {};

TEST_F(CatiaPropertyValueTest, NamedEntriesAreReadAndReplacedOnlyAtTheirFirstPlace) {
  QKTCatiaProperties props;
  props.AppendCatiaProperty("CatiaUnit", "1.0");
  CATUnicodeString usValue("kept");
  // Without the entry: the caller's text stays, a set adds nothing.
  ASSERT_EQ(props.GetCatiaInstanceNames(&usValue), S_OK);
  EXPECT_EQ(usValue, "kept");
  // Reports success although there is nothing to replace; the count of 1 below shows that no entry
  // was made.
  ASSERT_EQ(props.SetCatiaInstanceNames("{A}"), S_OK);
  CATListValCATUnicodeString Names;
  ASSERT_EQ(props.GetCatiaPropertiesNamesList(&Names), S_OK);
  EXPECT_EQ(Names.Size(), 1);
  EXPECT_EQ(AttachedParameter(props.SetCatiaInstanceNames("")), "iusValue != \"\"");

  // Two entries of one name: only the first is read and replaced.
  props.AppendCatiaProperty("CatiaMatrixIndices", "{1}");
  props.AppendCatiaProperty("CatiaMatrixIndices", "{2}");
  // The set and the get both stop at the first entry of the name: {1} becomes {7}, while {2} stays
  // behind it and shows up only in the full lists.
  ASSERT_EQ(props.SetCatiaMatrixIndices("{7}"), S_OK);
  ASSERT_EQ(props.GetCatiaMatrixIndices(&usValue), S_OK);
  EXPECT_EQ(usValue, "{7}");
  CATListValCATUnicodeString Values;
  // The leftover entry shows that the getter empties the list before it fills it.
  Names.Append("stale");
  ASSERT_EQ(props.GetCatiaPropertiesNamesList(&Names), S_OK);
  ASSERT_EQ(props.GetCatiaPropertiesValuesList(&Values), S_OK);
  EXPECT_EQ(Names, (CATListValCATUnicodeString{"CatiaUnit", "CatiaMatrixIndices", "CatiaMatrixIndices"}));
  EXPECT_EQ(Values, (CATListValCATUnicodeString{"1.0", "{7}", "{2}"}));
  // A value holding an entity is escaped once more: its ampersand first.
  QKTCatiaProperties entity;
  // The text looks escaped already, but it is treated as plain text, so a reader of the XML gets
  // the same four characters back.
  entity.AppendCatiaProperty("N", "&lt;");
  CATUnicodeString usXml;
  ASSERT_EQ(entity.ToXml(&usXml), S_OK);
  EXPECT_EQ(usXml, "<catiaProperties><a name=\"N\">&amp;lt;</a></catiaProperties>");
}

TEST_F(CatiaPropertyValueTest, MergingChangesKeepsTheOrderAndReplacesValues) {
  QKTChangedCatiaPropertiesInfo Mine, Theirs;
  Mine.AppendChangedCatiaProperty("CatiaNomenclature", "N");
  Mine.AppendChangedCatiaProperty("CatiaRevision", "A");
  Theirs.AppendChangedCatiaProperty("CatiaRevision", "B");
  Theirs.AppendChangedCatiaProperty("revision", "c");
  Theirs.AppendChangedCatiaProperty("CatiaNomenclature", "N");
  // CatiaRevision goes from "A" to "B" in its old place, the equal CatiaNomenclature changes
  // nothing, and "revision" is a name of its own that is added at the end.
  ASSERT_EQ(Mine.AppendChangedCatiaProperties(Theirs), S_OK);
  CATListValCATUnicodeString Names, Values;
  ASSERT_EQ(Mine.GetChangedCatiaProperties(&Names, &Values), S_OK);
  EXPECT_EQ(Names, (CATListValCATUnicodeString{"CatiaNomenclature", "CatiaRevision", "revision"}));
  EXPECT_EQ(Values, (CATListValCATUnicodeString{"N", "B", "c"}));
  EXPECT_EQ(AttachedParameter(Mine.AppendChangedCatiaProperty("", "x")), "iusName != \"\"");
  EXPECT_TRUE(Mine.ChangedPropertiesExist());
  EXPECT_FALSE(QKTChangedCatiaPropertiesInfo().ChangedPropertiesExist());
}

TEST_F(CatiaPropertyValueTest, ChangeRecordsAreEqualByTheirNodeOnly) {
  QKTINodeAttributes_var spPart = TSTMakeObjNode("<o><a name=\"Key\">K1</a></o>");
  QKTINodeAttributes_var spOther = TSTMakeObjNode("<o><a name=\"Key\">K2</a></o>");
  QKTChangedCatiaPropertiesInfo NoNode1, NoNode2, First, Second, Other;
  // Without a node there is nothing to be equal by, so two empty records differ.
  EXPECT_FALSE(NoNode1 == NoNode2);
  ASSERT_EQ(First.SetPdmProdStrucNode(QKTIPdmNode_var(spPart)), S_OK);
  ASSERT_EQ(Second.SetPdmProdStrucNode(QKTIPdmNode_var(spPart)), S_OK);
  ASSERT_EQ(Other.SetPdmProdStrucNode(QKTIPdmNode_var(spOther)), S_OK);
  // First and Second get different values for the same property, to show that the properties play
  // no part in the comparison.
  First.AppendChangedCatiaProperty("CatiaRevision", "A");
  Second.AppendChangedCatiaProperty("CatiaRevision", "B");
  EXPECT_TRUE(First == Second);
  EXPECT_TRUE(First != Other);
  CATListValQKTChangedCatiaPropertiesInfo Records = {First, Other, Second};
  // Looking for Second finds First at position 1, because both have the same node.
  EXPECT_EQ(Records.Locate(Second), 1);
  // Returns how many records were removed: of First, Other and Second the last one goes, which
  // leaves 2.
  EXPECT_EQ(Records.RemoveDuplicates(), 1);
  EXPECT_EQ(Records.Size(), 2);

  // A record without node: no node to hand out, a null one refused.
  QKTIPdmNode_var spOut(spPart);
  HRESULT hr = NoNode1.GetPdmProdStrucNode(&spOut);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_TRUE(!spOut);
  EXPECT_EQ(AttachedParameter(NoNode1.SetPdmProdStrucNode(QKTIPdmNode_var())), "!!ispIPdmNode");
  // Print needs the node's rep node; a node without one is reported.
  EXPECT_EQ(NoNode1.Print(), S_OK);
  EXPECT_TRUE(FAILED(First.Print()));
}

TEST_F(CatiaPropertyValueTest, AdditionalChildrenKeepTheirOwnCopies) {
  QKTINodeAttributes_var spChild = TSTMakeObjNode("<o><a name=\"Key\">C1</a></o>");
  auto list = std::make_unique<QKTAdditionalChildren>();
  QKTPartToPartRelInstanceInfo Info;
  // Nine coefficients of the identity matrix, then the translation 5, 6, 7.
  const double coef[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
  auto pTrafo = std::make_unique<CATMathTransformation>(coef);
  auto pProps = std::make_unique<QKTCatiaProperties>();
  pProps->AppendCatiaProperty("CatiaInstanceName", "C.1");
  ASSERT_EQ(list->AppendAdditionalChild(QKTIPdmNode_var(spChild), pTrafo.get(), "single", "C.1", Info, pProps.get()),
            S_OK);
  // The same node again gives a second entry; nothing is merged here, unlike in
  // QKTMissingChildren. A child may come without a transformation.
  ASSERT_EQ(list->AppendAdditionalChild(QKTIPdmNode_var(spChild), nullptr, "multi", "C.2", Info, pProps.get()), S_OK);
  // The caller's objects may change or go away: the list has its own.
  pProps->AppendCatiaProperty("Later", "x");
  pTrafo.reset();
  pProps.reset();
  // The first list is destroyed right after this, so a copy that only took over its pointers would
  // be read after their objects are gone.
  QKTAdditionalChildren copy(*list);
  list.reset();

  QKTIPdmNode_var spNode;
  const CATMathTransformation* pOutTrafo = nullptr;
  const QKTCatiaProperties* pOutProps = nullptr;
  CATUnicodeString usType, usName;
  QKTPartToPartRelInstanceInfo OutInfo;
  ASSERT_EQ(copy.Size(), 2);
  ASSERT_EQ(copy.GetAdditionalChild(1, spNode, pOutTrafo, &usType, &usName, OutInfo, pOutProps), S_OK);
  EXPECT_EQ(spNode.Impl(), spChild.Impl());
  ASSERT_NE(pOutTrafo, nullptr);
  EXPECT_EQ(*pOutTrafo, CATMathTransformation(coef));
  ASSERT_NE(pOutProps, nullptr);
  CATUnicodeString usXml;
  ASSERT_EQ(pOutProps->ToXml(&usXml), S_OK);
  // "Later" was added to the caller's set after the append and must not show up here.
  EXPECT_EQ(usXml, "<catiaProperties><a name=\"CatiaInstanceName\">C.1</a></catiaProperties>");
  EXPECT_EQ(usType, "single");
  EXPECT_EQ(usName, "C.1");
  ASSERT_EQ(copy.GetAdditionalChild(2, spNode, pOutTrafo, &usType, &usName, OutInfo, pOutProps), S_OK);
  // The pointer still held the first child's transformation, so null here means that the call has
  // set it.
  EXPECT_EQ(pOutTrafo, nullptr);
  EXPECT_EQ(usType, "multi");

  // Outside 1 to Size(): a failure without error object, the outputs untouched.
  for (int index : {0, -1, 3}) {
    EXPECT_THAT(copy.GetAdditionalChild(index, spNode, pOutTrafo, &usType, &usName, OutInfo, pOutProps),
                IsPlainFailure())
        << index;
    EXPECT_EQ(usType, "multi");
  }
  // Preconditions, in their order.
  EXPECT_EQ(AttachedParameter(copy.AppendAdditionalChild(QKTIPdmNode_var(), nullptr, "", "", Info, nullptr)),
            "!!ispIPdmNode");
  EXPECT_EQ(AttachedParameter(copy.AppendAdditionalChild(QKTIPdmNode_var(spChild), nullptr, "", "", Info, nullptr)),
            "iusRelationType != \"\"");
  EXPECT_EQ(AttachedParameter(copy.AppendAdditionalChild(QKTIPdmNode_var(spChild), nullptr, "s", "", Info, nullptr)),
            "iusInstanceName != \"\"");
  EXPECT_EQ(AttachedParameter(copy.AppendAdditionalChild(QKTIPdmNode_var(spChild), nullptr, "s", "i", Info, nullptr)),
            "ipCatiaProperties != NULL");
  // A refused child leaves no partial entry.
  EXPECT_EQ(copy.Size(), 2);
}

// Makes a set with the two entries that merging extends. CatiaUnit stands before them, so they
// have to be found by name and not by position.
std::shared_ptr<QKTCatiaProperties> MultiProps(const char* iNames, const char* iIndices) {
  auto pProps = std::make_shared<QKTCatiaProperties>();
  pProps->AppendCatiaProperty("CatiaUnit", "1.0");
  pProps->AppendCatiaProperty("CatiaInstanceNames", iNames);
  pProps->AppendCatiaProperty("CatiaMatrixIndices", iIndices);
  return pProps;
}

TEST_F(CatiaPropertyValueTest, MissingChildrenMergeEntriesOfOneKey) {
  QKTMissingChildren list;
  EXPECT_EQ(list.Size(), 0);
  // Receives the six texts in the order in which AppendMissingChild takes them: t[0] is the first
  // argument, t[3] the left relationship, t[5] the instance name.
  CATUnicodeString t[6];
  std::shared_ptr<QKTCatiaProperties> pOut;
  EXPECT_THAT(list.GetMissingChild(1, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], pOut), IsPlainFailure());

  auto pFirst = MultiProps("{A}", "{1}");
  auto pSecond = MultiProps("{B}", "{2}");
  // Left empty on purpose: a set without instance names and indices has nothing that a later child
  // could be merged into.
  auto pOtherKey = std::make_shared<QKTCatiaProperties>();
  ASSERT_EQ(list.AppendMissingChild("Nut", "K1", "Part", "uses", "multi", "Nut.1", pFirst), S_OK);
  ASSERT_EQ(list.AppendMissingChild("Screw", "K2", "Part", "holds", "single", "Screw.1", pOtherKey), S_OK);
  // Only the key decides. Name, class and relationship differ from the first entry, but K1 is
  // known, so the size stays at 2 and these texts are dropped.
  ASSERT_EQ(list.AppendMissingChild("Other", "K1", "X", "Y", "single", "Nut.2", pSecond), S_OK);
  ASSERT_EQ(list.AppendMissingChild("Other", "K1", "X", "Y", "single", "Nut.3", MultiProps("{C}", "{3}")), S_OK);
  ASSERT_EQ(list.Size(), 2);
  // The first entry keeps its texts; its (shared) set holds every instance.
  ASSERT_EQ(list.GetMissingChild(1, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], pOut), S_OK);
  // The list hands out the very set it was given, so the merged instances can be read through
  // pFirst.
  EXPECT_EQ(pOut, pFirst);
  EXPECT_EQ(t[0], "Nut");
  EXPECT_EQ(t[5], "Nut.1");
  CATUnicodeString usValue;
  pFirst->GetCatiaInstanceNames(&usValue);
  // Each merge adds a blank and the new text: "{A}", then "{A} {B}", then "{A} {B} {C}". The
  // indices grow in step, so names and indices keep matching by position.
  EXPECT_EQ(usValue, "{A} {B} {C}");
  pFirst->GetCatiaMatrixIndices(&usValue);
  EXPECT_EQ(usValue, "{1} {2} {3}");
  // Only the texts of the second set were taken over, so the test holds the one reference to it.
  EXPECT_EQ(pSecond.use_count(), 1);  // not referred to by the list
  ASSERT_EQ(list.GetMissingChild(2, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], pOut), S_OK);
  EXPECT_EQ(pOut, pOtherKey);
  EXPECT_EQ(t[3], "holds");
  EXPECT_EQ(t[4], "single");

  // A stored set without instance names or indices stays as it was.
  ASSERT_EQ(list.AppendMissingChild("Screw", "K2", "Part", "holds", "single", "Screw.2", MultiProps("{D}", "{4}")),
            S_OK);
  CATListValCATUnicodeString Names;
  ASSERT_EQ(pOtherKey->GetCatiaPropertiesNamesList(&Names), S_OK);
  EXPECT_EQ(Names.Size(), 0);

  // A copy shares the sets and outlives nothing it does not own.
  {
    QKTMissingChildren copy(list);
    ASSERT_EQ(copy.GetMissingChild(1, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], pOut), S_OK);
    EXPECT_EQ(pOut, pFirst);
  }
  pFirst->GetCatiaInstanceNames(&usValue);
  EXPECT_EQ(usValue, "{A} {B} {C}");
  // An assigned list finds its entries by the keys it took over, not by those it held before.
  {
    QKTMissingChildren assigned;
    // K2 is at position 1 here but at position 2 in the list assigned below, and K3 is missing
    // there. A key lookup left over from before the assignment would therefore go wrong.
    ASSERT_EQ(assigned.AppendMissingChild("Old", "K2", "L", "S", "single", "Old.1", MultiProps("{X}", "{9}")), S_OK);
    ASSERT_EQ(assigned.AppendMissingChild("Old", "K3", "L", "S", "single", "Old.2", MultiProps("{Y}", "{8}")), S_OK);
    assigned = list;
    ASSERT_EQ(assigned.AppendMissingChild("Nut", "K1", "Part", "uses", "multi", "Nut.4", MultiProps("{E}", "{5}")),
              S_OK);
    // K3 was known before the assignment only, so it has to become a new, third entry.
    ASSERT_EQ(assigned.AppendMissingChild("New", "K3", "Part", "uses", "single", "New.1", MultiProps("{F}", "{6}")),
              S_OK);
    EXPECT_EQ(assigned.Size(), 3);
    pFirst->GetCatiaInstanceNames(&usValue);
    // The assigned list shares its sets with the source, so the merge of {E} also shows in the set
    // that the source holds. The entries themselves are separate: the source still has 2.
    EXPECT_EQ(usValue, "{A} {B} {C} {E}");
    EXPECT_EQ(list.Size(), 2);
  }

  EXPECT_THAT(list.GetMissingChild(0, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], pOut), IsPlainFailure());
  EXPECT_THAT(list.GetMissingChild(3, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], pOut), IsPlainFailure());
  EXPECT_EQ(AttachedParameter(list.AppendMissingChild("C", "K9", "L", "S", "single", "I", nullptr)),
            "pCatiaProperties != NULL");
  // An empty key is refused like a missing set, although the condition's text speaks of NULL.
  EXPECT_EQ(AttachedParameter(list.AppendMissingChild("C", "", "L", "S", "single", "I", pOtherKey)),
            "usMissingChildKey != NULL");
  EXPECT_EQ(list.Size(), 2);

  CATListValCATUnicodeString Out = {"stale"};
  ASSERT_EQ(list.GetMissingChildrenKeyList(&Out), S_OK);
  // The lists replace what the caller had in them and follow the order in which the keys were
  // first added.
  EXPECT_EQ(Out, (CATListValCATUnicodeString{"K1", "K2"}));
  ASSERT_EQ(list.GetMissingChildrenLeftRelationshipList(&Out), S_OK);
  EXPECT_EQ(Out, (CATListValCATUnicodeString{"uses", "holds"}));
  EXPECT_EQ(AttachedParameter(list.GetMissingChildrenClassList(nullptr)), "pMissingChildrenClasses != NULL");
  EXPECT_EQ(AttachedParameter(list.GetMissingChildrenInstanceNameList(nullptr)),
            "pMissingChildrenInstanceNames != NULL");
}

}  // namespace

// Bounding boxes from the "QktInfo" list, their comparison and the identifier of an occurrence;
// the test of the system's dialog names.
#include <clocale>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATDialog.h"
#include "CATMathBox.h"
#include "QKTIRepNode.h"
#include "QKTInfoUtil.h"
#include "QktInfoTestSupport.h"
#include "TSTNodeDoubles.h"

namespace {
namespace qkt_info_box_tests {

// Names the list entry for each of the six limits; the names have to agree with those in Box().
// The fixture below passes this text to its base class, and without it the box read fails.
const char* const kBoxSettings =
    "    <boundingBoxAttributes><boundingBoxXMinAttr name='BxMin'/><boundingBoxXMaxAttr name='BxMax'/>"
    "<boundingBoxYMinAttr name='ByMin'/><boundingBoxYMaxAttr name='ByMax'/><boundingBoxZMinAttr name='BzMin'/>"
    "<boundingBoxZMaxAttr name='BzMax'/></boundingBoxAttributes>\n";

// Returns the limits as minimum and maximum for x, y and z in turn. A box whose limits cannot be
// read gives an empty vector, which is how the tables describe an empty box.
std::vector<double> Limits(const CATMathBox& iBox) {
  double l[6];
  if (FAILED(iBox.GetLimits(l[0], l[1], l[2], l[3], l[4], l[5]))) return {};
  return std::vector<double>(l, l + 6);
}

// Pairs the values with the entry names in order. Fewer than six values leave out the last
// entries, so five values give a list without BzMax; more than six would run past the names.
TSTInfoEntries Box(const std::vector<std::string>& iValues) {
  const char* names[6] = {"BxMin", "BxMax", "ByMin", "ByMax", "BzMin", "BzMax"};
  TSTInfoEntries entries;
  for (size_t i = 0; i < iValues.size(); ++i) entries.push_back({names[i], iValues[i]});
  return entries;
}

class QktInfoBoxTest : public QktInfoTest {
 protected:
  QktInfoBoxTest() : QktInfoTest(kBoxSettings) {}
};

TEST_F(QktInfoBoxTest, BoxFromTheSixEntries) {
  struct Case {
    std::vector<std::string> values;
    HRESULT expected;
    unsigned char valid;
    std::vector<double> limits;  // empty: an empty box
  };
  // A missing or empty limit means "no box": success, not valid, box empty. A limit that is
  // present but not a number is a failure. Signs and exponents are accepted, so "-3e2" reads as
  // -300.
  const Case cases[] = {
      {{"-1.5", "2", "0", "4.25", "-3e2", "1e-3"}, S_OK, 1, {-1.5, 2, 0, 4.25, -300, 0.001}},
      {{"1", "2", "3", "4", "5"}, S_OK, 0, {}},       // five of six
      {{"1", "2", "", "4", "5", "6"}, S_OK, 0, {}},  // one empty
      {{"1", "abc", "3", "4", "5", "6"}, E_FAIL, 0, {}},
  };
  for (const Case& c : cases) {
    CATMathBox box;
    // The box is filled beforehand, so the rows without limits prove that old contents are
    // cleared.
    box.SetExtremities(9, 9, 9, 9, 9, 9);
    unsigned char bValid = 9;
    const HRESULT hr = QKTInfoUtil::GetBoundingBoxFromPdm(Obj(Box(c.values)), &box, &bValid);
    if (SUCCEEDED(c.expected)) {
      EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    } else {
      EXPECT_THAT(hr, IsPlainFailure());
    }
    EXPECT_EQ(c.valid, bValid);
    EXPECT_EQ(c.limits, Limits(box));
  }
  CATMathBox box;
  unsigned char bValid = 0;
  EXPECT_THAT(QKTInfoUtil::GetBoundingBoxFromPdm(Obj({}), NULL, &bValid), IsPreconditionFailure("pMathBox != NULL"));
  EXPECT_THAT(QKTInfoUtil::GetBoundingBoxFromPdm(Obj({}), &box, NULL), IsPreconditionFailure("pbBoxIsValid != NULL"));
}

TEST_F(QktInfoBoxTest, NumbersIgnoreTheProcessLocale) {
  // Copied into a string because later setlocale calls may overwrite the text the returned pointer
  // refers to.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  const char* comma = nullptr;
  // Locale names are spelled differently from system to system; the first one that can be set
  // stays active for the rest of the test.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    if (std::setlocale(LC_NUMERIC, name)) {
      comma = name;
      break;
    }
  if (!comma) QKT_SKIP_OR_FAIL_IN_CI("no locale with a decimal comma is installed");
  CATMathBox box;
  unsigned char bValid = 0;
  // With a decimal comma active, a locale-dependent conversion would stop at the point and read
  // "0.5" as 0.
  EXPECT_EQ(S_OK, QKTInfoUtil::GetBoundingBoxFromPdm(Obj(Box({"0.5", "1.5", "2.5", "3.5", "4.5", "5.5"})), &box, &bValid));
  EXPECT_EQ(1, bValid);
  EXPECT_EQ(std::vector<double>({0.5, 1.5, 2.5, 3.5, 4.5, 5.5}), Limits(box));
  // A read that fails is included so that the locale check below covers the error path as well.
  EXPECT_THAT(QKTInfoUtil::GetBoundingBoxFromPdm(Obj(Box({"x", "1", "2", "3", "4", "5"})), &box, &bValid),
              IsPlainFailure());
  EXPECT_STREQ(comma, std::setlocale(LC_NUMERIC, nullptr));
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_NUMERIC, previous.c_str());
}

// Uses the plain fixture, without kBoxSettings. All six entries are good, yet the read fails,
// clears the flag and empties the box that held limits before.
TEST_F(QktInfoTest, BoxesNeedTheSchemaToEnableThem) {
  CATMathBox box;
  box.SetExtremities(1, 2, 3, 4, 5, 6);
  unsigned char bValid = 9;
  EXPECT_THAT(QKTInfoUtil::GetBoundingBoxFromPdm(Obj(Box({"1", "2", "3", "4", "5", "6"})), &box, &bValid),
              IsPlainFailure());
  EXPECT_EQ(0, bValid);
  EXPECT_EQ(1, box.IsEmpty());
}

TEST(QktInfoBoxCompareTest, EqualWithinTheTolerance) {
  struct Case {
    std::vector<double> first;   // empty: an empty box
    std::vector<double> second;
    unsigned char equal;
  };
  const std::vector<double> base = {0, 1, 2, 3, 4, 5};
  // A difference of 5e-8 in several limits passes, 2e-7 in a single one does not, and exactly 1e-7
  // still counts as equal. Two empty boxes are equal; an empty and a filled one are not.
  const Case cases[] = {
      {base, {5e-8, 1 + 5e-8, 2 - 5e-8, 3 + 5e-8, 4, 5 - 5e-8}, 1},
      {base, {0, 1, 2, 3, 4 + 2e-7, 5}, 0},
      {base, {1e-7, 1, 2, 3, 4, 5}, 1},
      {{}, {}, 1},
      {{}, base, 0},
      {base, {}, 0},
  };
  for (const Case& c : cases) {
    CATMathBox a, b;
    if (!c.first.empty()) a.SetExtremities(c.first[0], c.first[1], c.first[2], c.first[3], c.first[4], c.first[5]);
    if (!c.second.empty())
      b.SetExtremities(c.second[0], c.second[1], c.second[2], c.second[3], c.second[4], c.second[5]);
    unsigned char bEqual = 9;
    EXPECT_EQ(S_OK, QKTInfoUtil::CompareBoundingBoxInfo(a, b, &bEqual));
    EXPECT_EQ(c.equal, bEqual);
  }
}

TEST_F(QktInfoTest, OccurrenceIdentifier) {
  QKTIPdmNode_var spPart = Obj({{"CatiaPartNumber", "Bolt-7"}});
  QKTIPdmNode_var spRel = Rel({{"CatiaInstanceName", "Bolt.2"}});
  CATBaseUnknown_var spTop = TSTNode::Create("Top"), spMid = TSTNode::Create("Sub A"), spLeaf = TSTNode::Create("Bolt");
  // Builds the chain Top, Sub A, Bolt through parent links only; the path in the identifier comes
  // from following them upwards.
  static_cast<TSTNode*>(spMid->GetImpl())->m_spParent = spTop;
  static_cast<TSTNode*>(spLeaf->GetImpl())->m_spParent = spMid;
  struct Case {
    QKTIPdmNode_var rel;
    QKTIPdmNode_var obj;
    CATBaseUnknown_var rep;
    const char* identifier;
  };
  // The form is part number, instance name in parentheses, then the path from the top node. A null
  // relation gives "ROOT", but a relation without a name gives empty parentheses. Without a rep
  // node the path is left out.
  const Case cases[] = {
      {spRel, spPart, spLeaf, "Bolt-7(Bolt.2)/Top/Sub A/Bolt"},
      {NULL_var, spPart, spTop, "Bolt-7(ROOT)/Top"},
      {NULL_var, spPart, NULL_var, "Bolt-7(ROOT)"},
      {Rel({}), Obj({}), spMid, "()/Top/Sub A"},  // lookups that fail leave their parts empty
  };
  for (const Case& c : cases) {
    CATUnicodeString usIdentifier("before");
    EXPECT_EQ(S_OK, QKTInfoUtil::GetBndBoxIdentifierFromRepNode(c.rel, c.obj, QKTIRepNode_var(c.rep), usIdentifier));
    EXPECT_STREQ(c.identifier, usIdentifier.ConvertToChar());
  }
  static_cast<TSTNode*>(spMid->GetImpl())->m_spParent = NULL_var;
  static_cast<TSTNode*>(spLeaf->GetImpl())->m_spParent = NULL_var;
  CATUnicodeString usIdentifier("before");
  // A null relation is allowed, a null object is not: the call fails and leaves the text as it
  // was.
  EXPECT_THAT(QKTInfoUtil::GetBndBoxIdentifierFromRepNode(spRel, NULL_var, QKTIRepNode_var(spLeaf), usIdentifier),
              IsPlainFailure());
  EXPECT_STREQ("before", usIdentifier.ConvertToChar());
}

TEST(QktInfoDialogTest, SystemDialogsByName) {
  struct Case {
    const char* name;
    unsigned char qkt;
  };
  // The name has to start with "QKT" and end with "Dialog", both in exactly this case. Nothing is
  // needed in between, so "QKTDialog" matches, while "QKTLoginDialogs" fails on its last letter.
  const Case cases[] = {{"QKTQueryDialog", 1}, {"QKTDialog", 1},  {"QKTLoginDialogs", 0}, {"qktQueryDialog", 0},
                        {"MyQKTDialog", 0},    {"QKTDlg", 0},     {"Dialog", 0},          {"QKTQuerydialog", 0},
                        {"", 0}};
  for (const Case& c : cases) {
    CATDialog* pDialog = new CATDialog(nullptr, c.name);
    unsigned char bQkt = 9;
    EXPECT_EQ(S_OK, QKTInfoUtil::IsQktDialog(pDialog, &bQkt));
    EXPECT_EQ(c.qkt, bQkt) << "'" << c.name << "'";
    CATDialog::Destroy(pDialog);
  }
  // Both pointers are null; the message shows that the dialog is checked first.
  EXPECT_THAT(QKTInfoUtil::IsQktDialog(NULL, NULL), IsPreconditionFailure("pDialog != NULL"));
}

TEST(QktInfoComponentNameTest, ExtensionsNameTheirImplementation) {
  CATBaseUnknown_var spNode = TSTNode::Create("N");
  CATUnicodeString usName("before");
  ASSERT_EQ(S_OK, QKTInfoUtil::GetComponentName(spNode->GetImpl(), &usName));
  EXPECT_STREQ("TSTNode", usName.ConvertToChar());
  // The rep-node interface is answered by a data extension of the node.
  QKTIRepNode_var spRep(spNode);
  ASSERT_FALSE(!spRep);
  CATBaseUnknown* pExtension = spRep.operator->();
  // Makes sure that the pointer really is the extension and not the node itself; otherwise the
  // check below would prove nothing.
  ASSERT_STREQ("TSTERepNodeOnNode", pExtension->GetMetaObject()->IsA());
  usName = "before";
  ASSERT_EQ(S_OK, QKTInfoUtil::GetComponentName(pExtension, &usName));
  EXPECT_STREQ("TSTNode", usName.ConvertToChar());
  EXPECT_THAT(QKTInfoUtil::GetComponentName(NULL, &usName), IsPreconditionFailure("pBaseUnknown != NULL"));
}

}  // namespace qkt_info_box_tests
}  // namespace

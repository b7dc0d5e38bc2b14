// The bounding boxes of a filtered-models response by part, and their placement.
#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "QKTExpandBndBoxCmd.h"
#include "QKTGlobVarsUtil.h"
#include "QKTPartBndBoxManager.h"
#include "QKTProcessTest.h"
#include "QKTXmlUtil.h"
#include "TSTLocale.h"
#include "TSTPdmSession.h"
#include "TSTSchema.h"

namespace {

// Gives one attribute element: A("Key", "P") becomes <a name="Key">P</a>. Nothing is escaped, so
// the names and values passed in must already be valid XML text.
std::string A(const std::string& iName, const std::string& iValue) {
  return "<a name=\"" + iName + "\">" + iValue + "</a>";
}
// An empty iInfo leaves out the whole QktInfo element instead of writing an empty one. The rows
// about a file object without QktInfo depend on that difference.
std::string Obj(const std::string& iKey, const std::string& iClass, const std::string& iInfo = "") {
  return "<o>" + A("Key", iKey) + A("Class", iClass) +
         (iInfo.empty() ? "" : "<a name=\"QktInfo\" type=\"GenericNameValueList\">" + iInfo + "</a>") + "</o>";
}
// Only the X range varies; Y is fixed at 0 to 2 and Z at 0 to 3, so a box can be recognised by its
// MinX and MaxX alone. The limits are strings so that a row can also pass text that is no number,
// such as "x1".
std::string Box(const std::string& iMinX, const std::string& iMaxX) {
  auto v = [](const char* n, const std::string& x) { return "<v name=\"" + std::string(n) + "\">" + x + "</v>"; };
  return v("CatiaBndBoxMinX", iMinX) + v("CatiaBndBoxMinY", "0") + v("CatiaBndBoxMinZ", "0") +
         v("CatiaBndBoxMaxX", iMaxX) + v("CatiaBndBoxMaxY", "2") + v("CatiaBndBoxMaxZ", "3");
}
std::string Rel(const std::string& iLeftKey, const std::string& iLeftClass, const std::string& iRightKey,
                const std::string& iRightClass) {
  // The relation's own key joins both sides, as in "P>F1"; a bare > is allowed in XML text. Each
  // side is named by key and class together, because the same key may occur in two classes.
  return "<r>" + A("Key", iLeftKey + ">" + iRightKey) + A("Class", "R") + A("Left", iLeftKey) + A("LeftClass", iLeftClass) +
         A("Right", iRightKey) + A("RightClass", iRightClass) + "</r>";
}

class BndBoxManager : public QKTProcessTest {
 protected:
  void SetUp() override {
    // A failed ASSERT here ends SetUp, and googletest then skips the test body, so no test runs on
    // a half-made environment.
    ASSERT_TRUE(m_Folder.Ok());
    SetEnv("QKT_XMAP", m_Folder.Path());
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), tst::TestSchema(tst::StdSchemaHead(), R"(
    <form name="Login"/>
    <partClasses><partClassName name="Part" canHaveSubParts="true"/></partClasses>
    <object name="Part" displayName="Part" icon="p.bmp"/>
)")));
    SetEnv("QKT_SCHEMA_FILE", m_Folder.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    // These session attributes decide which classes count as files with boxes. A bar separates
    // several classes in one value: "Model|Model2" makes both of them count. "Drw" and "Document"
    // are not listed, so an object of those classes adds no box of its own.
    const std::vector<std::pair<std::string, std::string>> attrs = {
        {"CATPartType", "Model|Model2"}, {"DVZArchiveType", "Arc"}, {"CATCgrType", "Cgr"}};
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &m_spSessionDoc));
  }
  // Feeds the response's objects and relations to the manager and links them.
  void Feed(QKTPartBndBoxManager& ioManager, const std::string& iBody) {
    // The ASSERTs in this helper leave only Feed, not the calling test. The caller goes on with
    // whatever the manager holds by then, although the test is already marked as failed.
    CATUnicodeString usXml(("<response><function name=\"getFilteredModelsForPartSet\">" + iBody + "</function></response>").c_str());
    CATIDOMDocument_var spDoc;
    ASSERT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0), S_OK);
    CATIDOMElement_var spRoot;
    ASSERT_EQ(spDoc->GetDocumentElement(spRoot), S_OK);
    // All objects are added before the first relation, wherever they stand in the body. Within one
    // tag the order of the response is kept, and the expected box order rests on it.
    for (const char* tag : {"o", "r"}) {
      CATIDOMNodeList_var spList;
      ASSERT_EQ(spRoot->GetElementsByTagName(tag, spList), S_OK);
      unsigned int n = 0;
      ASSERT_EQ(spList->GetLength(n), S_OK);
      for (unsigned int i = 0; i < n; ++i) {
        CATIDOMNode_var spNode;
        ASSERT_EQ(spList->Item(i, spNode), S_OK);
        const HRESULT hr = std::string(tag) == "o" ? ioManager.AddPdmObject(CATIDOMElement_var(spNode))
                                                   : ioManager.AddPdmRelation(CATIDOMElement_var(spNode));
        // S_OK is expected for elements the manager leaves out as well, such as an object without
        // a class. Leaving out is therefore not an error, and only the boxes or the counts show
        // it.
        EXPECT_EQ(hr, S_OK);
      }
    }
    // Linking comes last, when both sides of each relation have had their chance to be added. A
    // side that names no object, like F9 in one of the rows, still gives S_OK.
    EXPECT_EQ(ioManager.LinkRelations(), S_OK);
  }
  // The MinX..MaxX of the part's boxes, "min:max" in order.
  std::vector<std::string> BoxesOf(QKTPartBndBoxManager& ioManager, const char* iKey, const char* iClass) {
    // The list receives pointers, not copies of the boxes, so the texts are made right here while
    // the manager is still alive.
    std::vector<const QKTPartBndBox*> boxes;
    EXPECT_EQ(ioManager.GetBndBoxesOfPart(iKey, iClass, &boxes), S_OK);
    std::vector<std::string> texts;
    for (const QKTPartBndBox* p : boxes) {
      std::ostringstream text;
      // The classic locale keeps the point as decimal sign in the text. Without it the stream
      // would follow the global C++ locale, and 1.5 could come out as "1,5" and fail the
      // comparison for the wrong reason.
      text.imbue(std::locale::classic());
      text << p->MinX << ":" << p->MaxX;
      texts.push_back(text.str());
    }
    return texts;
  }
  TempFolder m_Folder;
  CATIDOMDocument_var m_spSessionDoc;
};

TEST_F(BndBoxManager, BoxesOfAPartThroughDocumentsInResponseOrder) {
  struct Row {
    const char* name;
    std::string body;
    const char* key;
    const char* cls;
    // The order counts as well as the content, since the vectors are compared element by element.
    std::vector<std::string> expected;
  };
  // The second row tells depth first from breadth first: P's first relation leads to Doc, so F1
  // below Doc (1:2) comes before F2 (3:4), which hangs directly on P. In the cycle row D1 and D2
  // point at each other; the walk must end and still report F1 just once. In the child part rows
  // the walk from P stops at C, because C is a part itself, so 3:4 belongs to C alone.
  const Row rows[] = {
      {"file classes of CATPart, archive and cgr, directly below the part",
       Obj("P", "Part") + Obj("F1", "Model", Box("1", "2")) + Obj("F2", "Arc", Box("3", "4")) +
           Obj("F3", "Cgr", Box("5", "6")) + Obj("F4", "Model2", Box("7", "8")) + Obj("D", "Drw", Box("9", "9")) +
           Rel("P", "Part", "F1", "Model") + Rel("P", "Part", "F2", "Arc") + Rel("P", "Part", "F3", "Cgr") +
           Rel("P", "Part", "F4", "Model2") + Rel("P", "Part", "D", "Drw"),
       "P", "Part", {"1:2", "3:4", "5:6", "7:8"}},
      {"through a document in between, depth first",
       Obj("P", "Part") + Obj("Doc", "Document") + Obj("F1", "Model", Box("1", "2")) +
           Obj("F2", "Model", Box("3", "4")) + Rel("P", "Part", "Doc", "Document") +
           Rel("P", "Part", "F2", "Model") + Rel("Doc", "Document", "F1", "Model"),
       "P", "Part", {"1:2", "3:4"}},
      {"a file object without QktInfo gives no box; one without values a box of zeros",
       Obj("P", "Part") + Obj("F1", "Model") + Obj("F2", "Model", "<v name=\"Other\">1</v>") +
           Rel("P", "Part", "F1", "Model") + Rel("P", "Part", "F2", "Model"),
       "P", "Part", {"0:0"}},
      {"a value that does not convert reads 0",
       Obj("P", "Part") + Obj("F1", "Model", Box("x1", "5")) + Rel("P", "Part", "F1", "Model"), "P", "Part", {"0:5"}},
      {"the same key of another class is another object",
       Obj("P", "Part") + Obj("P", "Other") + Obj("F1", "Model", Box("1", "2")) + Rel("P", "Other", "F1", "Model"),
       "P", "Part", {}},
      {"a relation side without object stays unlinked", Obj("P", "Part") + Rel("P", "Part", "F9", "Model"), "P", "Part",
       {}},
      {"an unknown part gives nothing", Obj("P", "Part"), "Q", "Part", {}},
      {"a child part's files are its own boxes, not its parent's",
       Obj("P", "Part") + Obj("C", "Part") + Obj("F1", "Model", Box("1", "2")) + Obj("F2", "Model", Box("3", "4")) +
           Rel("P", "Part", "C", "Part") + Rel("P", "Part", "F1", "Model") + Rel("C", "Part", "F2", "Model"),
       "P", "Part", {"1:2"}},
      {"the child part has them",
       Obj("P", "Part") + Obj("C", "Part") + Obj("F1", "Model", Box("1", "2")) + Obj("F2", "Model", Box("3", "4")) +
           Rel("P", "Part", "C", "Part") + Rel("P", "Part", "F1", "Model") + Rel("C", "Part", "F2", "Model"),
       "C", "Part", {"3:4"}},
      {"a cycle between documents ends",
       Obj("P", "Part") + Obj("D1", "Document") + Obj("D2", "Document") + Obj("F1", "Model", Box("1", "2")) +
           Rel("P", "Part", "D1", "Document") + Rel("D1", "Document", "D2", "Document") +
           Rel("D2", "Document", "D1", "Document") + Rel("D2", "Document", "F1", "Model"),
       "P", "Part", {"1:2"}},
      {"objects and relations without key or class are left out",
       "<o>" + A("Key", "P") + "</o>" + Obj("P", "Part") + Obj("F1", "Model", Box("1", "2")) +
           "<r>" + A("Left", "P") + A("Right", "F1") + "</r>" + Rel("P", "Part", "F1", "Model"),
       "P", "Part", {"1:2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs a fresh manager, because the rows reuse keys such as P and F1 and objects of
    // an earlier row would mix in.
    QKTPartBndBoxManager manager;
    Feed(manager, row.body);
    EXPECT_EQ(BoxesOf(manager, row.key, row.cls), row.expected);
  }
}

TEST_F(BndBoxManager, NumbersReadWithADecimalPointInAnyLocale) {
  // The locale must be in force before Feed and stay so until the texts are compared; it lasts as
  // long as this object.
  TSTCommaLocale locale;
  ASSERT_TRUE(locale.Ok());
  QKTPartBndBoxManager manager;
  Feed(manager, Obj("P", "Part") + Obj("F1", "Model", Box("1.5", "2.25")) + Rel("P", "Part", "F1", "Model"));
  // A conversion that expected a comma would stop at the point and read 1 and 2, giving "1:2".
  // Both numbers are exact in binary, so the texts can be compared without a tolerance.
  EXPECT_EQ(BoxesOf(manager, "P", "Part"), (std::vector<std::string>{"1.5:2.25"}));
}

TEST_F(BndBoxManager, WithoutCurrentSchemaNothingIsAccepted) {
  // This replaces the path set by SetUp with a file that was never written, so no schema can be
  // loaded from it.
  SetEnv("QKT_SCHEMA_FILE", m_Folder.File("none.xml"));
  QKTPartBndBoxManager manager;
  Feed(manager, Obj("P", "Part") + Obj("F1", "Model", Box("1", "2")) + Rel("P", "Part", "F1", "Model"));
  // Feed has already checked that every call returned S_OK, so the counts are what shows that
  // nothing was taken in.
  EXPECT_EQ(manager.GetObjectCount(), 0);
  EXPECT_EQ(manager.GetRelationCount(), 0);
}

// Box placement: the PDM matrix gives the rotation's columns, then the translation; edges take
// no translation; a child placement applies first, then the parent's.
TEST(BndBoxPlacement, KnownTransformations) {
  const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30};
  // A quarter turn about z: x goes to y, y to -x (columns: (0,1,0), (-1,0,0), (0,0,1)).
  const double turnZ[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};
  // The same turn with a translation of 5 along x, which makes the order of the two placements
  // visible in the last row.
  const double turnZShifted[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0};
  QKTPartBndBox box;
  // The edge lengths are 3, 4 and 5, all different, so an exchanged axis or edge cannot go
  // unnoticed.
  box.MinX = 1, box.MinY = 2, box.MinZ = 3, box.MaxX = 4, box.MaxY = 6, box.MaxZ = 8;
  struct Row {
    const char* name;
    CATMathTransformation t;
    double origin[3], v1[3], v2[3], v3[3];
  };
  // For the quarter turn the corner (1,2,3) becomes 1*(0,1,0) + 2*(-1,0,0) + 3*(0,0,1) = (-2,1,3).
  // In the last row the child moves it on to (3,1,3), and the parent's shift then gives
  // (13,21,33). In the opposite order the result would be (-17,11,33).
  const Row rows[] = {
      {"identity", QKTExpandBndBoxCmd::PlacementFromPdmMatrix(identity), {1, 2, 3}, {3, 0, 0}, {0, 4, 0}, {0, 0, 5}},
      {"translation", QKTExpandBndBoxCmd::PlacementFromPdmMatrix(shift), {11, 22, 33}, {3, 0, 0}, {0, 4, 0}, {0, 0, 5}},
      {"quarter turn", QKTExpandBndBoxCmd::PlacementFromPdmMatrix(turnZ), {-2, 1, 3}, {0, 3, 0}, {-4, 0, 0}, {0, 0, 5}},
      {"parent shift after child turn",
       QKTExpandBndBoxCmd::PlacementFromPdmMatrix(shift) * QKTExpandBndBoxCmd::PlacementFromPdmMatrix(turnZShifted),
       {13, 21, 33}, {0, 3, 0}, {-4, 0, 0}, {0, 0, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CATMathPoint origin;
    CATMathVector v1, v2, v3;
    // The box becomes one corner, the placed minimum, and three edge vectors. That form can
    // describe a turned box, which a minimum and maximum along the axes cannot.
    QKTExpandBndBoxCmd::PlaceBox(box, row.t, &origin, &v1, &v2, &v3);
    const double* expected[4] = {row.origin, row.v1, row.v2, row.v3};
    const double got[4][3] = {{origin.GetX(), origin.GetY(), origin.GetZ()},
                              {v1.GetX(), v1.GetY(), v1.GetZ()},
                              {v2.GetX(), v2.GetY(), v2.GetZ()},
                              {v3.GetX(), v3.GetY(), v3.GetZ()}};
    for (int i = 0; i < 4; ++i)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[i][c], expected[i][c], 1e-12) << "item " << i << " coordinate " << c;
  }
}

}  // namespace

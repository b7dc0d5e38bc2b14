// Part numbers, PDM file objects and CATIA property lists read from the "QktInfo" list.
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTInfoUtil.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QktInfoTestSupport.h"
#include "TSTTexts.h"

namespace {
namespace qkt_info_part_number_tests {

// Checks how QKTInfoUtil turns the text entries of a node into part numbers, file object
// information and lists of names and values. A test builds nodes in memory from name and value
// pairs, calls a reader and compares both the HRESULT and the output arguments. Outputs are often
// preset with a marker such as "before", which tells an untouched output from one that was cleared
// or written. Tests that depend on the class of a document call StoreSessionClasses first, because
// the readers take the class names from the session information. An entry that holds a list is
// written as "{a}{b}".
class QktInfoPartNumberTest : public QktInfoTest {
 protected:
  // Session information with the PDM classes of the CATIA document types.
  void StoreSessionClasses() {
    // These class names return in the expected results: a CATPart file belongs to "PartDoc", a
    // CATProduct file to "ProductDoc", and a node of class "Arc" is handled as an archive.
    CATUnicodeString usXml(
        "<response><function name=\"getQktSessionInformation\"><o>"
        "<a name=\"CATPartType\">PartDoc</a><a name=\"CATProductType\">ProductDoc</a>"
        "<a name=\"DVZArchiveType\">Arc</a><a name=\"UseBomPartStructure\">false</a>"
        "</o></function></response>");
    CATIDOMDocument_var spDoc;
    // A failed ASSERT leaves this helper but not the test that called it, which then goes on
    // without session classes.
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    // The fixture keeps a reference to the document, so it outlives this call while the session is
    // given one of its elements.
    m_Docs.push_back(spDoc);
    CATIDOMElement_var spObject;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleObjectXmlNode(spDoc, &spObject)));
    const HRESULT hr = QKTPdmSessionUtil::SetPdmSessionInfoNode(spObject);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  }
  QKTIPdmNode_var File(const char* iClass, const TSTInfoEntries& iEntries) {
    return QKTIPdmNode_var(MakeNode("QKTPdmObjNode", iEntries, true, iClass));
  }
};

TEST_F(QktInfoPartNumberTest, PartNumberWithAndWithoutFallBack) {
  StoreSessionClasses();
  struct Case {
    const char* cls;
    TSTInfoEntries entries;
    unsigned char fallBack;
    HRESULT expected;
    const char* partNumber;
  };
  // A part number with text wins over the file name. With the fall-back on, a missing or empty one
  // is replaced by the file name up to its last dot, so "A.B.CATPart" gives "A.B". Failures differ
  // in what they leave behind: a missing entry keeps "before", while an empty entry without
  // fall-back is still copied out as "". A file name without an extension gives nothing to use and
  // fails.
  const Case cases[] = {
      {"PartDoc", {{"CatiaPartNumber", "PN-1"}, {"CatiaFileName", "Other.CATPart"}}, 0, S_OK, "PN-1"},
      {"PartDoc", {{"CatiaPartNumber", "PN-1"}}, 1, S_OK, "PN-1"},
      {"PartDoc", {{"CatiaFileName", "Bracket.CATPart"}}, 1, S_OK, "Bracket"},
      {"PartDoc", {{"CatiaPartNumber", ""}, {"CatiaFileName", "A.B.CATPart"}}, 1, S_OK, "A.B"},
      {"PartDoc", {{"CatiaFileName", "Bracket.CATPart"}}, 0, E_FAIL, "before"},
      {"PartDoc", {{"CatiaPartNumber", ""}}, 0, E_FAIL, ""},
      {"PartDoc", {}, 1, E_FAIL, "before"},
      {"PartDoc", {{"CatiaFileName", "NoExtension"}}, 1, E_FAIL, "before"},
  };
  for (const Case& c : cases) {
    CATUnicodeString usPartNumber("before");
    const HRESULT hr = QKTInfoUtil::GetCatiaPartNumberFromPdm(File(c.cls, c.entries), &usPartNumber, c.fallBack, 1);
    EXPECT_EQ(SUCCEEDED(c.expected), SUCCEEDED(hr)) << c.partNumber << ": " << AttachedMessage(hr);
    EXPECT_STREQ(c.partNumber, usPartNumber.ConvertToChar());
  }
}

TEST_F(QktInfoPartNumberTest, MissingPartNumberIsAPlainFailureTracedOnlyWhenAsked) {
  StoreSessionClasses();
  TraceOn();
  std::ostringstream& trace = m_Trace;
  QKTIPdmNode_var spNode = File("PartDoc", {{"CatiaFileName", "Bracket.CATPart"}});
  CATUnicodeString usPartNumber;
  EXPECT_THAT(QKTInfoUtil::GetCatiaPartNumberFromPdm(spNode, &usPartNumber, 0, 0), IsPlainFailure());
  // The trace collects the output of all calls in this test, so this absence has to be checked
  // before the next call writes the line.
  EXPECT_EQ(std::string::npos, trace.str().find("QKT info attribute !"));
  EXPECT_THAT(QKTInfoUtil::GetCatiaPartNumberFromPdm(spNode, &usPartNumber, 0, 1), IsPlainFailure());
  EXPECT_NE(std::string::npos, trace.str().find(": no \"CatiaPartNumber\" QKT info attribute !"));
  // Nothing to fall back on: traced even without the report flag.
  EXPECT_THAT(QKTInfoUtil::GetCatiaPartNumberFromPdm(File("PartDoc", {}), &usPartNumber, 1, 0), IsPlainFailure());
  EXPECT_NE(std::string::npos, trace.str().find(": no \"CatiaPartNumber\" and no \"CatiaFileName\" QKT info attribute"));
  // The object-node form attaches an error to every failure.
  const HRESULT hr = QKTInfoUtil::GetCatiaPartNumberFromPdm(QKTIPdmObjNode_var(spNode), &usPartNumber, 0, 1);
  // The converted pointer selects another overload: node and flags are those that gave a plain
  // failure with the QKTIPdmNode_var form.
  EXPECT_THAT(hr, FailsWithMessageId("HResultFailedERR_1001"));
  EXPECT_EQ("GetCatiaPartNumberFromPdm", AttachedParameter(hr));
}

// The fall-back of an archive reads its root file name from its structure file (tested with the
// archive services); an archive node that names no structure file has none.
TEST_F(QktInfoPartNumberTest, ArchiveWithoutStructureFileHasNoPartNumber) {
  StoreSessionClasses();
  CATUnicodeString usPartNumber("before");
  // For a "PartDoc" node this file name would give "x". The class "Arc" sends the fall-back to the
  // archive's root file name instead, and the attached parameter shows that this step failed.
  const HRESULT hr = QKTInfoUtil::GetCatiaPartNumberFromPdm(File("Arc", {{"CatiaFileName", "x.DVZArchive"}}),
                                                           &usPartNumber, 1, 1);
  EXPECT_THAT(hr, FailsWithMessageId("HResultFailedERR_1001"));
  EXPECT_EQ("QKTArchiveUtil::GetRootFileName", AttachedParameter(hr));
  EXPECT_STREQ("before", usPartNumber.ConvertToChar());
}

TEST_F(QktInfoPartNumberTest, ChangedPartNumber) {
  struct Case {
    TSTInfoEntries entries;
    unsigned char changed;
    const char* previous;
    const char* current;
  };
  // A previous part number with text is what makes a change. When it is missing or empty the flag
  // becomes 0 and both names keep their preset "p" and "c".
  const Case cases[] = {{{{"CatiaPartNumber", "New"}}, 0, "p", "c"},
                        {{{"CatiaPartNumber", "New"}, {"OrigCatiaPartNumber", ""}}, 0, "p", "c"},
                        {{{"CatiaPartNumber", "New"}, {"OrigCatiaPartNumber", "Old"}}, 1, "Old", "New"}};
  for (const Case& c : cases) {
    // Neither 0 nor 1, so a flag that was not written cannot pass as an answer.
    unsigned char bChanged = 9;
    CATUnicodeString usPrevious("p"), usCurrent("c");
    EXPECT_EQ(S_OK, QKTInfoUtil::CatiaPartNumberHasChanged(Obj(c.entries), &bChanged, &usPrevious, &usCurrent));
    EXPECT_EQ(c.changed, bChanged);
    EXPECT_STREQ(c.previous, usPrevious.ConvertToChar());
    EXPECT_STREQ(c.current, usCurrent.ConvertToChar());
  }
  unsigned char bChanged = 9;
  // The names are not asked here, so the missing "CatiaPartNumber" does not matter. Asking for the
  // current one, as the last call does, turns the same data into a failure.
  EXPECT_EQ(S_OK, QKTInfoUtil::CatiaPartNumberHasChanged(Obj({{"OrigCatiaPartNumber", "Old"}}), &bChanged));
  EXPECT_EQ(1, bChanged);
  CATUnicodeString usCurrent;
  EXPECT_TRUE(FAILED(QKTInfoUtil::CatiaPartNumberHasChanged(Obj({{"OrigCatiaPartNumber", "Old"}}), &bChanged, NULL,
                                                            &usCurrent)));
}

TEST_F(QktInfoPartNumberTest, PartNumbersOfANodeListStopAtTheFirstMiss) {
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(Obj({{"CatiaPartNumber", "A"}}));
  Nodes.Append(Obj({{"CatiaPartNumber", "B"}}));
  CATListValCATUnicodeString PartNumbers;
  PartNumbers.Append("stale");
  ASSERT_EQ(S_OK, QKTInfoUtil::GetPartNumberStrings(Nodes, &PartNumbers));
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), TSTTexts(PartNumbers));
  // CATIA lists count from 1, so the nodes are now A, the one without a part number, and B.
  // Reading stops at the second with "A" already stored; B is not reached and the file name is not
  // used as a fall-back.
  Nodes.InsertAt(2, Obj({{"CatiaFileName", "x.CATPart"}}));
  const HRESULT hr = QKTInfoUtil::GetPartNumberStrings(Nodes, &PartNumbers);
  EXPECT_EQ("QKTInfoUtil::GetCatiaPartNumberFromPdm", AttachedParameter(hr));
  EXPECT_EQ((std::vector<std::string>{"A"}), TSTTexts(PartNumbers));
  // An empty node list is a success, and it also clears the "A" left by the failed call.
  ASSERT_EQ(S_OK, QKTInfoUtil::GetPartNumberStrings(CATListValCATBaseUnknown_var(), &PartNumbers));
  EXPECT_TRUE(PartNumbers.Size() == 0);
}

TEST_F(QktInfoPartNumberTest, FileObjectInfoOfANode) {
  struct Case {
    const char* info;
    HRESULT expected;  // when the name is asked
    const char* name;
  };
  // The text is split at "/" and the first part is the name. More than two parts are accepted, so
  // "a/b/c" gives "a"; a single part is too few and leaves the name at "n".
  const Case cases[] = {{"Bracket/CATIA Part", S_OK, "Bracket"}, {"a/b/c", S_OK, "a"}, {"Bracket", E_FAIL, "n"}};
  for (const Case& c : cases) {
    QKTIPdmNode_var spNode = Obj({{"QktPdmFileObjInfo", c.info}});
    CATUnicodeString usInfo, usName("n");
    const HRESULT hr = QKTInfoUtil::GetPdmFileObjInfo(spNode, &usInfo, &usName);
    EXPECT_EQ(SUCCEEDED(c.expected), SUCCEEDED(hr)) << c.info;
    EXPECT_STREQ(c.info, usInfo.ConvertToChar());  // written before the name is split
    EXPECT_STREQ(c.name, usName.ConvertToChar());
    // Without a name to fill in, the text is not split, so even "Bracket" succeeds here.
    EXPECT_EQ(S_OK, QKTInfoUtil::GetPdmFileObjInfo(spNode, &usInfo, NULL)) << c.info;
  }
  CATUnicodeString usInfo, usName;
  EXPECT_THAT(QKTInfoUtil::GetPdmFileObjInfo(Obj({{"QktPdmFileObjInfo", "x"}}), NULL, &usName),
              IsPreconditionFailure("ConvertedList.Size() >= 2"));
  EXPECT_TRUE(FAILED(QKTInfoUtil::GetPdmFileObjInfo(Obj({}), &usInfo, NULL)));
}

TEST_F(QktInfoPartNumberTest, FileObjectInfoOfAFileName) {
  StoreSessionClasses();
  struct Case {
    const char* fileName;
    const char* info;  // null: failure
  };
  // The name is cut at the last dot and the extension selects the class: "A.B.CATPart" becomes
  // "A.B" plus "/" plus "PartDoc". An extension without a class in the session information fails
  // like a missing one and leaves the output untouched.
  const Case cases[] = {{"A.B.CATPart", "A.B/PartDoc"},
                        {"Top.CATProduct", "Top/ProductDoc"},
                        {"NoExtension", nullptr},
                        {"x.unknown", nullptr}};
  for (const Case& c : cases) {
    CATUnicodeString usInfo("before");
    const HRESULT hr = QKTInfoUtil::GetPdmFileObjInfo(CATUnicodeString(c.fileName), &usInfo);
    if (c.info) {
      EXPECT_EQ(S_OK, hr) << c.fileName << ": " << AttachedMessage(hr);
      EXPECT_STREQ(c.info, usInfo.ConvertToChar());
    } else {
      EXPECT_TRUE(FAILED(hr)) << c.fileName;
      EXPECT_STREQ("before", usInfo.ConvertToChar());
    }
  }
  CATUnicodeString usInfo;
  EXPECT_THAT(QKTInfoUtil::GetPdmFileObjInfo(CATUnicodeString(""), &usInfo), IsPreconditionFailure("usFileName != \"\""));
}

TEST_F(QktInfoPartNumberTest, UserDefinedProperties) {
  CATListValCATUnicodeString Names, Values, Display, Directions;
  // The four lists run in parallel, one item per name. An empty entry for the display names makes
  // the names serve as display names, and a missing entry for the directions gives one empty text
  // per name.
  ASSERT_EQ(S_OK, QKTInfoUtil::GetUserDefPropsFromPdm(Obj({{"CatiaUDPNames", "{Mass}{Cost}"},
                                                           {"CatiaUDPValues", "{1.2}{3}"},
                                                           {"CatiaUDPDisplayNames", ""}}),
                                                      &Names, &Values, &Display, &Directions));
  EXPECT_EQ((std::vector<std::string>{"Mass", "Cost"}), TSTTexts(Names));
  EXPECT_EQ((std::vector<std::string>{"1.2", "3"}), TSTTexts(Values));
  EXPECT_EQ((std::vector<std::string>{"Mass", "Cost"}), TSTTexts(Display));
  EXPECT_EQ((std::vector<std::string>{"", ""}), TSTTexts(Directions));

  ASSERT_EQ(S_OK, QKTInfoUtil::GetUserDefPropsFromPdm(Obj({{"CatiaUDPNames", "{Mass}{Cost}"},
                                                           {"CatiaUDPValues", "{1.2}{3}"},
                                                           {"CatiaUDPDisplayNames", "{Masse}{Kosten}"},
                                                           {"CatiaUDPUpdateDirection", "{in}{out}"}}),
                                                      &Names, &Values, &Display, &Directions));
  EXPECT_EQ((std::vector<std::string>{"Masse", "Kosten"}), TSTTexts(Display));
  EXPECT_EQ((std::vector<std::string>{"in", "out"}), TSTTexts(Directions));

  // No names: four empty lists, whatever else is there.
  ASSERT_EQ(S_OK, QKTInfoUtil::GetUserDefPropsFromPdm(Obj({{"CatiaUDPValues", "{1}"}}), &Names, &Values, &Display,
                                                      &Directions));
  EXPECT_EQ(0, Names.Size() + Values.Size() + Display.Size() + Directions.Size());

  struct Bad {
    TSTInfoEntries entries;
    const char* condition;  // null: a failed read
  };
  // The display names entry may be empty but not absent, whereas the values must have text once
  // there are names. Otherwise a list needs as many items as there are names: "{A}{B}" with "{1}"
  // is 2 against 1, and "{x}{y}{z}" is 3 against 2. Rows for the later checks satisfy the earlier
  // ones, so that the named condition is the one reached.
  const Bad bad[] = {
      {{{"CatiaUDPNames", "{A}"}, {"CatiaUDPValues", "{1}"}}, nullptr},  // display names missing
      {{{"CatiaUDPNames", "{A}"}, {"CatiaUDPValues", ""}, {"CatiaUDPDisplayNames", ""}},
       "usStringContainingUdpValues != \"\""},
      {{{"CatiaUDPNames", "{A}{B}"}, {"CatiaUDPValues", "{1}"}, {"CatiaUDPDisplayNames", ""}},
       "pUserDefValueList->Size() == Length"},
      {{{"CatiaUDPNames", "{A}{B}"}, {"CatiaUDPValues", "{1}{2}"}, {"CatiaUDPDisplayNames", "{a}"}},
       "pUserDefDisplayList->Size() == Length"},
      {{{"CatiaUDPNames", "{A}{B}"},
        {"CatiaUDPValues", "{1}{2}"},
        {"CatiaUDPDisplayNames", ""},
        {"CatiaUDPUpdateDirection", "{x}{y}{z}"}},
       "pUserDefUpdateDirectionList->Size() == Length"}};
  for (const Bad& b : bad) {
    const HRESULT hr = QKTInfoUtil::GetUserDefPropsFromPdm(Obj(b.entries), &Names, &Values, &Display, &Directions);
    if (b.condition) {
      EXPECT_THAT(hr, IsPreconditionFailure(b.condition));
    } else {
      EXPECT_TRUE(FAILED(hr));
    }
  }
}

TEST_F(QktInfoPartNumberTest, DrawingAttributes) {
  CATListValCATUnicodeString Names, Values;
  Names.Append("stale");
  ASSERT_EQ(S_OK, QKTInfoUtil::GetDrawingAttrsFromPdm(Obj({{"CatiaDrwAttrNames", "{Title}{Scale}"},
                                                           {"CatiaDrwAttrValues", "{Gear <A>}{1:2}"}}),
                                                      &Names, &Values));
  EXPECT_EQ((std::vector<std::string>{"Title", "Scale"}), TSTTexts(Names));
  EXPECT_EQ((std::vector<std::string>{"Gear <A>", "1:2"}), TSTTexts(Values));
  // Empty names end the reading with success: the value "{x}" is ignored and both lists are
  // cleared.
  ASSERT_EQ(S_OK, QKTInfoUtil::GetDrawingAttrsFromPdm(Obj({{"CatiaDrwAttrNames", ""}, {"CatiaDrwAttrValues", "{x}"}}),
                                                      &Names, &Values));
  EXPECT_EQ(0, Names.Size() + Values.Size());
  EXPECT_THAT(QKTInfoUtil::GetDrawingAttrsFromPdm(Obj({{"CatiaDrwAttrNames", "{A}"}, {"CatiaDrwAttrValues", ""}}),
                                                  &Names, &Values),
              IsPreconditionFailure("usStringContainingDrwAttrValues != \"\""));
  EXPECT_THAT(QKTInfoUtil::GetDrawingAttrsFromPdm(Obj({{"CatiaDrwAttrNames", "{A}{B}"}, {"CatiaDrwAttrValues", "{1}"}}),
                                                  &Names, &Values),
              IsPreconditionFailure("pDrwAttrNameList->Size() == pDrwAttrValueList->Size()"));
  // A missing values entry is a failed read, unlike the empty one above, which breaks a
  // precondition.
  EXPECT_TRUE(FAILED(QKTInfoUtil::GetDrawingAttrsFromPdm(Obj({{"CatiaDrwAttrNames", "{A}"}}), &Names, &Values)));
}

// The information that a used object was kept names its CATIA part number.
TEST_F(QktInfoPartNumberTest, UsedNodeInformationNamesThePartNumber) {
  CATError* pInfo = QKTMessageUtil::CouldNotDeleteUsedNodeInformation(QKTIPdmObjNode_var(Obj({{"CatiaPartNumber", "Gear <7>"}})));
  ASSERT_NE(nullptr, pInfo);
  EXPECT_TRUE(pInfo->IsAKindOf("QKTInformation"));
  EXPECT_STREQ("QKTMessageUtil.CouldNotDeleteUsedNode_1146", pInfo->GetMsgId());
  EXPECT_NE(std::string::npos, pInfo->GetNLSMessage().StdString().find("Gear <7>")) << pInfo->GetNLSMessage().StdString();
  // The caller owns the returned error object, so it is released once its texts have been read.
  pInfo->Release();
  // No part number (no fall-back to the file name): no message.
  EXPECT_EQ(nullptr, QKTMessageUtil::CouldNotDeleteUsedNodeInformation(
                         QKTIPdmObjNode_var(Obj({{"CatiaFileName", "Gear.CATPart"}}))));
  // A null node gives no message either, so callers have to expect a null result.
  EXPECT_EQ(nullptr, QKTMessageUtil::CouldNotDeleteUsedNodeInformation(QKTIPdmObjNode_var()));
}

}  // namespace qkt_info_part_number_tests
}  // namespace

// Schema answers that depend on the PDM session or on PDM nodes: node types to offer, the
// default file-to-file relation, object classes by action and PDM setting filter, the part's
// filtered-models tree and main file class, the PDM class of a file name, and values inside
// embedded objects of PDM nodes (node model nodes through the dictionary).
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATListOfCATUnicodeString.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTPdmTree.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "PdmGraphTestSupport.h"
#include "TSTTexts.h"

using graphtest::GraphTest;
typedef std::vector<std::string> Strings;

namespace {
namespace schema_session_ops_tests {

TEST_F(GraphTest, NodeTypesOfferedFollowTheSessionSwitches) {
  struct Case {
    const char* bom;       // nullptr: missing
    const char* nonBom;    // nullptr: missing
    unsigned char all;
    Strings types;
  } cases[] = {
      {"true", "false", 0, {"Part", "Std", "Odd"}},
      {nullptr, nullptr, 0, {"Part", "Std", "Odd"}},
      {"true", "true", 0, {"Part", "Std", "Odd", "CATPart", "cgr", "model", "DVZArchive"}},
      {"false", "true", 0, {"CATProduct", "CATPart", "cgr", "model", "DVZArchive"}},
      {"true", "true", 1,
       {"Part", "Std", "Odd", "CATPart", "cgr", "model", "DVZArchive", "CATProduct", "CATPart", "cgr", "model",
        "DVZArchive"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      graphtest::Attrs attrs;
      if (c.bom) attrs.push_back({"UseBomPartStructure", c.bom});
      if (c.nonBom) attrs.push_back({"NonBomFilesAllowed", c.nonBom});
      Session(attrs);
      CATListValCATUnicodeString Types, Texts, Headers, Icons;
      Types.Append("stale");
      const HRESULT hr = QKTSchemaUtil::GetPdmNodeTypeClasses(1, &Types, &Texts, &Headers, &Icons, c.all);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      EXPECT_EQ(TSTTexts(Types), c.types) << (c.bom ? c.bom : "-") << (c.nonBom ? c.nonBom : "-") << int(c.all);
      ASSERT_EQ(Icons.Size(), Types.Size());
      ASSERT_EQ(Headers.Size(), Types.Size());
      ASSERT_EQ(Texts.Size(), Types.Size());
      EXPECT_EQ(Headers[1].StdString(), "QKTPdmNodeType_Aras_Graph_" + Types[1].StdString() + "_Active");
      EXPECT_THAT(Texts[1].StdString(), testing::EndsWith(" *"));
    }();
  }
  Session({{"UseBomPartStructure", "true"}});
  CATListValCATUnicodeString Types, Texts, Headers, Icons;
  ASSERT_EQ(QKTSchemaUtil::GetPdmNodeTypeClasses(0, &Types, &Texts, &Headers, &Icons, 0), S_OK);
  EXPECT_EQ(TSTTexts(Icons), Strings({"part.bmp", "std.bmp", "odd.bmp"}));
  EXPECT_EQ(Headers[2].StdString(), "QKTPdmNodeType_Aras_Graph_Std_NotActive");
  EXPECT_THAT(QKTSchemaUtil::GetPdmNodeTypeClasses(0, &Types, NULL, &Headers, &Icons, 0),
              IsPreconditionFailure("pCorrespondingDisplayClassNames != NULL"));
}

TEST_F(GraphTest, DefaultFileToFileRelationComesFromTheSession) {
  struct Case {
    const char* sessionValue;  // nullptr: missing
    HRESULT expectedOk;
    const char* name;
    const char* relationship;
  } cases[] = {{"DocStruct", S_OK, "DocStruct", "contains"}, {"DocDrw", E_FAIL, "DocDrw", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      Session({{"UseBomPartStructure", "false"}, {"CatiaDocStructRelType", c.sessionValue}});
      CATUnicodeString usName, usRelationship;
      const HRESULT hr = QKTSchemaUtil::GetDefaultFileToFileRelationInfo(&usName, &usRelationship);
      if (c.expectedOk == S_OK) {
        ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      } else {
        // A relation class without a left-to-right relationship: the name is written all the same.
        EXPECT_THAT(hr, IsPreconditionFailure("pLeftToRight != NULL"));
      }
      EXPECT_EQ(usName.StdString(), c.name);
      EXPECT_EQ(usRelationship.StdString(), c.relationship);
    }();
  }
  Session({{"UseBomPartStructure", "false"}, {"CatiaDocStructRelType", "NoSuchRelation"}});
  QKTSchemaRelation* pRelation = NULL;
  EXPECT_THAT(QKTSchemaUtil::GetDefaultFileToFileSchemaRelationPtr(&pRelation),
              FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
  // In BOM mode there is no file-to-file relation class, and without the attribute none either.
  Session({{"CatiaDocStructRelType", "DocStruct"}});
  EXPECT_THAT(QKTSchemaUtil::GetDefaultFileToFileSchemaRelationPtr(&pRelation),
              IsPreconditionFailure("ClassNames.Size() > 0"));
  Session({{"UseBomPartStructure", "false"}});
  EXPECT_TRUE(FAILED(QKTSchemaUtil::GetDefaultFileToFileSchemaRelationPtr(&pRelation)));
}

TEST_F(GraphTest, ObjectClassesHavingAnActionPassTheirPdmSettingFilter) {
  // Std carries the filter Edition=Full, Assembly Edition=Lite; Part and Odd none.
  struct Case {
    const char* edition;  // nullptr: not in the session
    Strings classes;
  } cases[] = {{nullptr, {"Part", "Std", "Assembly"}},
               {"Full", {"Part", "Std"}},
               {"Lite", {"Part", "Assembly"}},
               {"full", {"Part"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      graphtest::Attrs attrs;
      if (c.edition) attrs.push_back({"Edition", c.edition});
      Session(attrs);
      CATListPtrQKTSchemaObject Objects;
      const HRESULT hr = QKTSchemaUtil::GetSchemaObjectsHavingAction("Create", &Objects);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      Strings names;
      for (int i = 1; i <= Objects.Size(); ++i) names.push_back(Objects[i]->GetName().StdString());
      EXPECT_EQ(names, c.classes) << (c.edition ? c.edition : "-");
    }();
  }
  CATListPtrQKTSchemaObject Objects;
  Objects.Append(NULL);
  EXPECT_THAT(QKTSchemaUtil::GetSchemaObjectsHavingAction("", &Objects), IsPreconditionFailure("usAction != \"\""));
  EXPECT_EQ(Objects.Size(), 1);
}

TEST_F(GraphTest, MainFileClassOfAPartNeedsAPartWithAFittingTree) {
  BomSession();
  CATUnicodeString usClass("untouched");
  // Not a part: refused before its object class is asked (the double has none).
  EXPECT_THAT(QKTSchemaUtil::GetMainCatiaFileClassForPart(TSTGraphObj::Create("M", "Model"), &usClass),
              IsPreconditionFailure("bIsPartNode"));
  // A part whose part type matches no filtered-models reference of its class.
  CATBaseUnknown_var spPart = TSTGraphObj::Create("P", "Part", {{"QktPartType", "NoSuchType"}});
  TSTGraph(spPart).schemaObject = SchemaObject("Part");
  EXPECT_THAT(QKTSchemaUtil::GetMainCatiaFileClassForPart(spPart, &usClass),
              FailsWithMessageId("QKTMessageUtil.CouldNotFindFittingPdmTree_1067"));
  QKTPdmTree* pTree = NULL;
  EXPECT_THAT(QKTSchemaUtil::GetMainCatiaFileClassForPart(QKTIPdmObjNode_var(), &usClass),
              FailsWithMessageId(QKT_NO_INTERFACE_ERR));
  QKTPdmTree Tree;
  pTree = &Tree;
  EXPECT_THAT(QKTSchemaUtil::GetFilteredModelsForPartInfoForPartNode(spPart, &pTree),
              IsPreconditionFailure("*ppPdmTree == NULL"));
}

TEST_F(GraphTest, MainFileClassOfAPartIsTheDocumentTypeOfItsMainFileClass) {
  BomSession();
  CATBaseUnknown_var spPart = TSTGraphObj::Create("P", "Part", {{"QktPartType", "Doc"}});
  TSTGraph(spPart).schemaObject = SchemaObject("Part");
  CATUnicodeString usClass;
  HRESULT hr = QKTSchemaUtil::GetMainCatiaFileClassForPart(spPart, &usClass);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(usClass.StdString(), "CATProduct");  // the tree's main file class "Assembly"
  QKTPdmTree* pTree = NULL;
  ASSERT_EQ(QKTSchemaUtil::GetFilteredModelsForPartInfoForPartNode(spPart, &pTree), S_OK);
  EXPECT_EQ(pTree->GetName().StdString(), "Files & \"Docs\"");
  // The tree of the part type "" names no main file class.
  TSTGraph(spPart).info.erase("QktPartType");
  EXPECT_THAT(QKTSchemaUtil::GetMainCatiaFileClassForPart(spPart, &usClass),
              FailsWithMessageId("QKTMessageUtil.NoMainCatiaFileClassDefined_1026"));
  // A main file class that the session lists under no CATIA document type.
  Session({{"CATPartType", "Model"}});
  TSTGraph(spPart).info["QktPartType"] = "Doc";
  EXPECT_TRUE(FAILED(QKTSchemaUtil::GetMainCatiaFileClassForPart(spPart, &usClass)));
}

TEST_F(GraphTest, AttributeTypeNamesAreExact) {
  EXPECT_EQ(usSTRING.StdString(), "GenericString");
  EXPECT_EQ(usSIMPLE_LIST.StdString(), "GenericSimpleList");
  EXPECT_EQ(usNAME_VALUE_LIST.StdString(), "GenericNameValueList");
  EXPECT_EQ(usTABLE.StdString(), "GenericTable");
  EXPECT_EQ(usOBJECT.StdString(), "GenericObject");
  EXPECT_EQ(usOBJECT_LIST.StdString(), "GenericObjectList");
  EXPECT_FALSE(usSTRING == "genericstring");
  EXPECT_FALSE(usSTRING == "GenericString ");
}

TEST_F(GraphTest, PdmFileClassOfAFileNameByItsDocumentType) {
  BomSession();
  struct Case {
    const char* file;
    const char* pdmClass;  // nullptr: failure
  } cases[] = {{"a.CATProduct", "Assembly"}, {"dir.x/b.CATPart", "Model"}, {"c.CATDrawing", "Drawing"},
               {"d.catpart", nullptr},     {"noextension", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      CATUnicodeString usClass;
      const HRESULT hr = QKTFileUtil::GetPdmFileClass(c.file, &usClass);
      if (c.pdmClass) {
        ASSERT_EQ(hr, S_OK) << c.file << AttachedMessage(hr);
        EXPECT_EQ(usClass.StdString(), c.pdmClass) << c.file;
      } else {
        EXPECT_TRUE(FAILED(hr)) << c.file;
        EXPECT_FALSE(AttachedMessageId(hr).empty()) << c.file;
      }
    }();
  }
  CATUnicodeString usClass;
  EXPECT_THAT(QKTFileUtil::GetPdmFileClass("", &usClass), IsPreconditionFailure("usFileName != \"\""));
}

// ---- Embedded attributes ----------------------------------------------------------------------------

class EmbeddedTest : public GraphTest {
 protected:
  // A PDM object node of the node model bound to the XML, with the schema object of "Part".
  QKTIPdmNode_var Node(const char* iXml) {
    CATBaseUnknown* pNode = NULL;
    EXPECT_EQ(CATInstantiateComponent("QKTPdmObjNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode)), S_OK);
    CATBaseUnknown_var spNode(pNode);
    if (pNode) pNode->Release();
    QKTINodeAttributes_var spAttrs(spNode);
    EXPECT_EQ(spAttrs->SetKey("P1"), S_OK);
    CATUnicodeString usXml(iXml);
    CATIDOMDocument_var spDoc;
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    m_Docs.push_back(spDoc);
    CATIDOMElement_var spRoot;
    EXPECT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRoot)));
    const HRESULT hr = spAttrs->SetXmlElement(spRoot);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    QKTIPdmObjNode_var spObj(spNode);
    EXPECT_EQ(spObj->SetSchemaObjectPtr(SchemaObject("Part")), S_OK);
    return spNode;
  }
};

const char* const kEmbedded =
    "<o><a name=\"id\">P1</a><a name=\"type\">Part</a>"
    "<a name=\"Emb\" type=\"GenericObject\"><o><a name=\"s\">ACME &amp; Co</a>"
    "<a name=\"l\" type=\"GenericSimpleList\"><v>red</v><v>green</v><v>blue</v></a>"
    "<a name=\"nv\" type=\"GenericNameValueList\"><v name=\"n1\">x</v><v name=\"n2\">y</v></a></o></a></o>";

TEST_F(EmbeddedTest, ValuesAreReadInsideTheEmbeddedObject) {
  QKTIPdmNode_var spNode = Node(kEmbedded);
  typedef QKTSchemaUtil U;
  CATUnicodeString usValue("old");
  ASSERT_EQ(U::GetEmbeddedStringAttributeValue(spNode, "Emb", "s", 0, &usValue), S_OK);
  EXPECT_EQ(usValue.StdString(), "ACME & Co");
  CATListValCATUnicodeString Values;
  ASSERT_EQ(U::GetEmbeddedSimpleListValues(spNode, "Emb", "l", 0, &Values), S_OK);
  ASSERT_EQ(U::GetEmbeddedSimpleListValues(spNode, "Emb", "l", 0, &Values), S_OK);  // replaced, not added
  EXPECT_EQ(TSTTexts(Values), Strings({"red", "green", "blue"}));
  CATListValCATUnicodeString Names, NvValues;
  ASSERT_EQ(U::GetEmbeddedNameValueListElements(spNode, "Emb", "nv", 0, &Names, &NvValues), S_OK);
  EXPECT_EQ(TSTTexts(Names), Strings({"n1", "n2"}));
  EXPECT_EQ(TSTTexts(NvValues), Strings({"x", "y"}));

  // Only if defined: a missing object attribute or inner attribute answers empty.
  struct Case {
    const char* objAttr;
    const char* attr;
  } missing[] = {{"NoObj", "s"}, {"Emb", "nope"}};
  for (const Case& c : missing) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &missing[0]));
    // A failed ASSERT ends this row only.
    [&] {
      usValue = "old";
      ASSERT_EQ(U::GetEmbeddedStringAttributeValue(spNode, c.objAttr, c.attr, 1, &usValue), S_OK);
      EXPECT_EQ(usValue.StdString(), "");
      CATListValCATUnicodeString Kept;
      Kept.Append("kept");
      ASSERT_EQ(U::GetEmbeddedSimpleListValues(spNode, c.objAttr, c.attr, 1, &Kept), S_OK);
      EXPECT_EQ(TSTTexts(Kept), Strings({"kept"}));
    }();
  }
  EXPECT_THAT(U::GetEmbeddedStringAttributeValue(spNode, "NoObj", "s", 0, &usValue),
              FailsWithMessageId("QKTMessageUtil.AttributeNotDefined_1007"));
  // A list is no string unless the description's fallback asks for its first value.
  EXPECT_TRUE(FAILED(U::GetEmbeddedStringAttributeValue(spNode, "Emb", "l", 0, &usValue)));
  ASSERT_EQ(U::GetEmbeddedDescriptionAttributeValue(spNode, "colour", &usValue), S_OK);
  EXPECT_EQ(usValue.StdString(), "red");
  // Two description attributes of one name: the first counts.
  ASSERT_EQ(U::GetEmbeddedDescriptionAttributeValue(spNode, "maker", &usValue), S_OK);
  EXPECT_EQ(usValue.StdString(), "ACME & Co");
  // "id" is a plain attribute of the node, not mapped into an embedded object.
  EXPECT_THAT(U::GetEmbeddedDescriptionAttributeValue(spNode, "id", &usValue), IsPreconditionFailure());
  EXPECT_EQ(usValue.StdString(), "");
}

TEST_F(EmbeddedTest, SettersReplaceValuesOfExistingAttributesOnly) {
  QKTIPdmNode_var spNode = Node(kEmbedded);
  typedef QKTSchemaUtil U;
  ASSERT_EQ(U::SetEmbeddedStringAttributeValue(spNode, "Emb", "s", "Other <Ltd>"), S_OK);
  CATUnicodeString usValue;
  ASSERT_EQ(U::GetEmbeddedStringAttributeValue(spNode, "Emb", "s", 0, &usValue), S_OK);
  EXPECT_EQ(usValue.StdString(), "Other <Ltd>");
  ASSERT_EQ(U::SetEmbeddedSimpleListValues(spNode, "Emb", "l", CATListValCATUnicodeString()), S_OK);
  CATListValCATUnicodeString Values;
  ASSERT_EQ(U::GetEmbeddedSimpleListValues(spNode, "Emb", "l", 0, &Values), S_OK);
  EXPECT_EQ(Values.Size(), 0);
  CATListValCATUnicodeString Names, NvValues;
  Names.Append("a");
  NvValues.Append("1");
  ASSERT_EQ(U::SetEmbeddedNameValueListElements(spNode, "Emb", "nv", Names, NvValues), S_OK);
  ASSERT_EQ(U::GetEmbeddedNameValueListElements(spNode, "Emb", "nv", 0, &Names, &NvValues), S_OK);
  EXPECT_EQ(TSTTexts(Names), Strings({"a"}));
  EXPECT_TRUE(FAILED(U::SetEmbeddedStringAttributeValue(spNode, "NoObj", "s", "x")));
  EXPECT_TRUE(FAILED(U::SetEmbeddedSimpleListValues(spNode, "Emb", "nope", Values)));
}

}  // namespace schema_session_ops_tests
}  // namespace

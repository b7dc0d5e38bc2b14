// Classification of products and their PDM nodes: V4 models and cgr files, standard parts and
// whether they may be updated, instance attributes past skipped fathers, instance names in use,
// the PDM nodes linked to products and multi-quantity relation lists.
#include <fstream>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "PsnTreeTestSupport.h"
#include "QKTPartToPartRelInstanceInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaManager.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"

// Reaches the operations the product-structure utility keeps for itself.
class TSTPsnTreeUtilAccess {
 public:
  // Passes its arguments on unchanged, as the other wrappers do, so a test sees the utility's own
  // result. With bRef 1 the type is that of the reference's document, with 0 that of the document
  // holding the product.
  static HRESULT DocType(const CATIProduct_var& sp, CATUnicodeString* pus, unsigned char bRef, unsigned char bLoad) {
    return QKTPsnTreeUtil::GetDocumentTypeFromPsnNode(sp, pus, bRef, bLoad);
  }
  static HRESULT ProdStruc(const CATIProduct_var& sp, QKTIPdmNode_var* psp) {
    return QKTPsnTreeUtil::GetPdmProdStrucNode(sp, psp);
  }
  static HRESULT CatiaFile(const CATIProduct_var& sp, QKTIPdmNode_var* psp) {
    return QKTPsnTreeUtil::GetPdmCatiaFileNode(sp, psp);
  }
  static HRESULT InList(const QKTIPdmNode_var& sp, const CATListValQKTPartToPartRelInstanceInfo& l, unsigned char* pb,
                        int* pi) {
    return QKTPsnTreeUtil::PdmRelNodeAlreadyExistsInList(sp, l, pb, pi);
  }
};

namespace {
namespace psn_tree_node_tests {

typedef TSTPsnTreeUtilAccess A;

// Gone.1 names a file that SetUp does not write, so its reference stays unloaded; writing
// Gone.CATPart would take the failure cases away. Sub.1 refers to a document with a child of its
// own, which makes Nut.1 a grandchild of ASM.
const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    " <Instance name=\"Old.1\" partNumber=\"OLD\" file=\"Old.CATPart\"/>"
    " <Instance name=\"Plain.1\" partNumber=\"PLAIN\" file=\"Plain.CATPart\"/>"
    " <Instance name=\"Sub.1\" partNumber=\"SUB\" file=\"Sub.CATProduct\"/>"
    " <Instance name=\"Gone.1\" partNumber=\"GONE\" file=\"Gone.CATPart\"/>"
    "</Product></Document>";
const char* const kSub =
    "<Document type=\"CATProduct\"><Product partNumber=\"SUB\">"
    " <Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/></Product></Document>";
// The shape representation points at Bolt.cgr, a document of type cgr, and that makes Bolt.1 a cgr
// node although its own document is a CATPart.
const char* const kBolt =
    "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"><ShapeRep name=\"Default\" file=\"Bolt.cgr\"/>"
    "</Product></Document>";
const char* const kCgr = "<Document type=\"cgr\"><Product partNumber=\"BOLT\"/></Document>";
const char* const kOld =
    "<Document type=\"CATPart\"><Product partNumber=\"OLD\"><ShapeRep name=\"Default\" file=\"Old.model\"/>"
    "</Product></Document>";
const char* const kModel = "<Document type=\"model\"><Product partNumber=\"OLD\"/></Document>";
const char* const kPlain =
    "<Document type=\"CATPart\"><Product partNumber=\"PLAIN\"><ShapeRep name=\"Default\" file=\"Plain.CATPart\"/>"
    "</Product></Document>";
const char* const kNut = "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>";

// SetDownload searches the written schema for this attribute, spelled exactly download="true" or
// download="false"; with other spacing or quotes it would find nothing to replace and the setting
// would stay as it was.
const char* const kStandardPartSettings = "    <standardPartFiles download=\"true\" localDir=\"/std\"/>\n";

class PsnTreeNodeTest : public PsnTreeTest {
 protected:
  PsnTreeNodeTest() : PsnTreeTest(kStandardPartSettings) {}
  void SetUp() override {
    // The files are in place before the assembly is opened, since the tests later expect
    // Bolt.CATPart and Sub.CATProduct to have been loaded along with it.
    PsnTreeTest::SetUp();
    Write("Asm.CATProduct", kAsm);
    Write("Sub.CATProduct", kSub);
    Write("Bolt.CATPart", kBolt);
    Write("Bolt.cgr", kCgr);
    Write("Old.CATPart", kOld);
    Write("Old.model", kModel);
    Write("Plain.CATPart", kPlain);
    Write("Nut.CATPart", kNut);
    m_spAsm = Root(Open("Asm.CATProduct"));
    ASSERT_TRUE(!!m_spAsm);
  }
  CATIProduct_var Inst(const std::string& iName) { return Find(m_spAsm, iName); }

  // The server's session information: whether the user administers standard parts.
  void SetAdmin(bool iAdmin) {
    CATUnicodeString usXml(std::string("<response><function name=\"getQktSessionInformation\"><o>"
                                       "<a name=\"UserIsStandardPartAdmin\">") +
                           (iAdmin ? "true" : "false") + "</a></o></function></response>");
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    // Holding the document here keeps it alive after this function returns, since the session
    // utility is given one of its elements.
    m_Docs.push_back(spDoc);
    CATIDOMElement_var spObject;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleObjectXmlNode(spDoc, &spObject)));
    ASSERT_EQ(QKTPdmSessionUtil::SetPdmSessionInfoNode(spObject), S_OK);
    ASSERT_EQ(QKTPdmSessionUtil::UserIsStandardPartAdmin(), iAdmin ? 1 : 0);
  }
  // The schema's standard-part file setting, read anew.
  void SetDownload(bool iDownload) {
    const std::string path = m_Folder.Path() + "/schema.xml";
    std::string text = ReadTextFile(path);
    // Looks for the opposite of the wished value: with iDownload true it replaces
    // download="false". When that is not found, the text is written back unchanged. Only the first
    // match is replaced.
    const std::string from = iDownload ? "download=\"false\"" : "download=\"true\"";
    const size_t pos = text.find(from);
    if (pos != std::string::npos) text.replace(pos, from.size(), iDownload ? "download=\"true\"" : "download=\"false\"");
    ASSERT_TRUE(WriteTextFile(path, text));
    // Comes after the write, because the emptied manager has to find the new text at its next use.
    GlobalSchemaManager.Empty();
  }

  CATIProduct_var m_spAsm;
};

TEST_F(PsnTreeNodeTest, V4ModelsAndCgrFilesByTheirRepresentation) {
  const struct {
    const char* name;
    unsigned char model, cgr;
  } cases[] = {
      {"Bolt.1", 0, 1},   // cgr representation
      {"Old.1", 1, 0},    // V4 model representation
      {"Plain.1", 0, 0},  // the part file itself
      {"Gone.1", 0, 0},   // no shape at all: neither, without failure
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at 7, which is neither answer, shows that both calls write their flag, for Gone.1
    // too.
    unsigned char bModel = 7, bCgr = 7;
    ASSERT_EQ(QKTPsnTreeUtil::IsV4ModelNode(Inst(c.name), &bModel), S_OK);
    ASSERT_EQ(QKTPsnTreeUtil::IsCgrNode(Inst(c.name), &bCgr), S_OK);
    EXPECT_EQ(bModel, c.model);
    EXPECT_EQ(bCgr, c.cgr);
  }
  unsigned char b = 0;
  // The matchers compare the text of the check that failed, so renaming a parameter or local
  // variable in the utility changes what has to be expected here.
  EXPECT_THAT(QKTPsnTreeUtil::IsCgrNode(Inst("Bolt.1"), nullptr), IsPreconditionFailure("pbIsCgrNode != NULL"));
  EXPECT_THAT(QKTPsnTreeUtil::IsV4ModelNode(CATIProduct_var(), &b), IsNullHandleFailure("spIProduct"));

  // The document type of a product or of its reference; an unloaded reference is a plain failure.
  CATUnicodeString usType = "x";
  // Bolt.1 itself lives in Asm.CATProduct and its reference in Bolt.CATPart, hence CATPart with
  // the reference flag and CATProduct without it.
  ASSERT_EQ(A::DocType(Inst("Bolt.1"), &usType, 1, 0), S_OK);
  EXPECT_EQ(usType, "CATPart");
  ASSERT_EQ(A::DocType(Inst("Bolt.1"), &usType, 0, 0), S_OK);
  EXPECT_EQ(usType, "CATProduct");
  // The output still holds CATProduct from the call before, so the empty string afterwards shows
  // that the failure clears it.
  EXPECT_THAT(A::DocType(Inst("Gone.1"), &usType, 1, 0), IsPlainFailure());
  EXPECT_EQ(usType, "");
}

TEST_F(PsnTreeNodeTest, StandardPartsMayBeUpdatedOnlyByAdministratorsWithDownloadedFiles) {
  TSTFrameScope frame;
  QKTIPdmNode_var spStandard = Obj({{"QktIsStandardPart", "true"}});
  QKTIPdmNode_var spOrdinary = Obj({{"CatiaPartNumber", "BOLT"}});
  // The link's part output is the part node and is read as it stands, whatever its kind.
  QKTIPdmNode_var spStandardRelation = Rel({{"QktIsStandardPart", "true"}});
  // A warning is expected only where three things meet: a standard part, no permission to update
  // and a modified document. The first two rows have no standard part and may be updated even
  // without administrator and download.
  const struct {
    const char* what;
    QKTIPdmNode_var part;
    bool admin, download, modified;
    unsigned char standard, update;
    const char* warning;  // added to the information list, "" for none
  } cases[] = {
      {"no PDM part", QKTIPdmNode_var(), false, false, true, 0, 1, ""},
      {"part without the flag", spOrdinary, false, false, true, 0, 1, ""},
      {"administrator, files downloaded", spStandard, true, true, true, 1, 1, ""},
      {"the part output read as it stands", spStandardRelation, true, true, true, 1, 1, ""},
      {"administrator, files not downloaded", spStandard, true, false, false, 1, 0, ""},
      {"administrator, files not downloaded, modified", spStandard, true, false, true, 1, 0,
       "QKTMessageUtil.StandardPartsAreNotDownloaded_1139"},
      {"no administrator", spStandard, false, true, false, 1, 0, ""},
      {"no administrator, modified", spStandard, false, true, true, 1, 0, "QKTMessageUtil.NoStandardPartAdmin_1138"},
  };
  CATDocument* pBolt = Loaded("Bolt.CATPart");
  ASSERT_NE(pBolt, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Entries and links are static and outlast a row. Uncleared, the warning about files not
    // downloaded would still be there in the next row, which expects none.
    TSTGlobalOnFrame::s_Entries.clear();
    TSTPsnWorld::s_Links.clear();
    if (!!c.part) TSTPsnWorld::s_Links["Bolt.1"].spPart = c.part;
    SetAdmin(c.admin);
    SetDownload(c.download);
    // One loaded document serves every row, so the flag is set both ways and not only when the row
    // wants it modified.
    pBolt->SetDirty(c.modified ? TRUE : FALSE);
    unsigned char bStandard = 7, bUpdate = 7;
    const HRESULT hr = QKTPsnTreeUtil::IsStandardPartNode(Inst("Bolt.1"), &bStandard, &bUpdate);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(bStandard, c.standard);
    EXPECT_EQ(bUpdate, c.update);
    if (*c.warning) {
      ASSERT_EQ(TSTGlobalOnFrame::s_Entries.size(), 1u);
      EXPECT_EQ(TSTGlobalOnFrame::s_Entries[0].kind, "warning");
    } else {
      EXPECT_TRUE(TSTGlobalOnFrame::s_Entries.empty());
    }
  }
}

TEST_F(PsnTreeNodeTest, InstanceAttributesPassOverSkippedFathersButTheRelationLookupDoesNot) {
  CATIProduct_var spSub = Root(Loaded("Sub.CATProduct"));
  CATIProduct_var spNut = Find(spSub, "Nut.1");
  // The father map is keyed by object, not by name, so the entry applies to this reference alone.
  // It joins the root of the sub-assembly's document to the instance above it, and a climb from
  // Nut.1 can go on into the assembly.
  TSTPsnWorld::s_Father[spSub.Impl()] = Inst("Sub.1");  // SUB is shown under Sub.1
  CATUnicodeString usParent, usName;
  ASSERT_EQ(QKTPsnTreeUtil::GetInstanceAttributes(spNut, &usParent, &usName), S_OK);
  EXPECT_EQ(usParent, "SUB");
  EXPECT_EQ(usName, "Nut.1");
  // The sub-assembly level is one the PDM does not have.
  TSTPsnWorld::s_Behavior["SUB"] = "SkipNode";
  // Both levels need the behaviour because their keys differ: part number for the reference,
  // instance name for the instance. The climb then runs Nut.1, SUB, Sub.1, ASM; with SUB alone
  // marked it would end at Sub.1.
  TSTPsnWorld::s_Behavior["Sub.1"] = "SkipNode";
  ASSERT_EQ(QKTPsnTreeUtil::GetInstanceAttributes(spNut, &usParent, &usName), S_OK);
  EXPECT_EQ(usParent, "ASM");

  // References (and so every root) are refused and leave the outputs alone.
  usParent = "p";
  EXPECT_THAT(QKTPsnTreeUtil::GetInstanceAttributes(m_spAsm, &usParent, &usName),
              IsPreconditionFailure("IsReference == E_FAIL"));
  EXPECT_EQ(usParent, "p");

  // An instance the session index does not know: an error, never an empty success.
  QKTIPdmRelNode_var spRelation;
  // The skip behaviours set above are still in force, yet the call does not fall back to a
  // relation further up: it fails with a message id and an empty handle.
  const HRESULT hr = QKTPsnTreeUtil::GetPdmRelationForInstance(spNut, &spRelation);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_FALSE(AttachedMessageId(hr).empty());
  EXPECT_TRUE(!spRelation);
  EXPECT_THAT(QKTPsnTreeUtil::GetPdmRelationForInstance(m_spAsm, &spRelation),
              IsPreconditionFailure("spIProductOnPsnInstanceNode->IsReference() == E_FAIL"));
}

TEST_F(PsnTreeNodeTest, InstanceNamesInUseAmongChildrenAndBelowSkipNodes) {
  TSTPsnWorld::s_Behavior["Sub.1"] = "SkipNode";
  // The flags choose where to look: direct covers the level below the product, belowSkip what
  // hangs under a skipped child. Nut.1 is therefore in use with both flags and free with direct
  // alone.
  const struct {
    const char* name;
    unsigned char direct, belowSkip;
    const char* found;  // the child bearing the name, "" when the name is free
  } cases[] = {
      {"Bolt.1", 1, 1, "Bolt.1"},
      {"Nut.1", 1, 1, "Nut.1"},  // a grandchild below the skip child
      {"Nut.1", 1, 0, ""},
      {"Sub.1", 0, 1, ""},  // the skip child itself is not looked at below skip nodes
      {"bolt.1", 1, 1, ""},  // case counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " direct=" + std::to_string(c.direct) + " belowSkip=" + std::to_string(c.belowSkip));
    unsigned char bInUse = 7;
    CATIProduct_var spChild = m_spAsm;  // untouched when the name is free
    ASSERT_EQ(QKTPsnTreeUtil::InstanceNameInUse(m_spAsm, c.name, &bInUse, &spChild, c.direct, c.belowSkip), S_OK);
    EXPECT_EQ(bInUse, *c.found ? 1 : 0);
    if (*c.found) {
      CATUnicodeString usName;
      ASSERT_TRUE(!!spChild);
      ASSERT_EQ(spChild->GetPrdInstanceName(usName), S_OK);
      EXPECT_EQ(usName, c.found);
    } else {
      EXPECT_TRUE(spChild == m_spAsm);
    }
  }
  // Without a place for the child only the flag is set.
  unsigned char bInUse = 0;
  ASSERT_EQ(QKTPsnTreeUtil::InstanceNameInUse(m_spAsm, "Bolt.1", &bInUse, nullptr, 1, 1), S_OK);
  EXPECT_EQ(bInUse, 1);
  // An archive root shows no children.
  TSTPsnWorld::s_ArchiveRoots.insert("ASM");
  // The archive key is ASM because a reference is known by its part number. The flag is still 1
  // from the call before, so this call has to write the 0 although it finds no children to look
  // at.
  ASSERT_EQ(QKTPsnTreeUtil::InstanceNameInUse(m_spAsm, "Bolt.1", &bInUse, nullptr, 1, 1), S_OK);
  EXPECT_EQ(bInUse, 0);
}

TEST_F(PsnTreeNodeTest, PdmNodesLinkedToProducts) {
  QKTIPdmNode_var spPart = Obj({{"CatiaPartNumber", "BOLT"}});
  QKTIPdmRelNode_var spRelation(Rel({{"CatiaInstanceName", "Bolt.1"}}));
  QKTIPdmNode_var spFile = Obj({{"CatiaFileName", "Bolt.CATPart"}});
  ASSERT_TRUE(!!spRelation);
  // ASM is a reference and goes by part number, Bolt.1 an instance and goes by name. Bolt.1 gets
  // both a part and a relation, so the result below shows which of the two is preferred.
  TSTPsnWorld::s_Links["ASM"].spPart = spPart;
  TSTPsnWorld::s_Links["Bolt.1"].spPart = spPart;
  TSTPsnWorld::s_Links["Bolt.1"].spRelation = spRelation;
  TSTPsnWorld::s_Links["Bolt.1"].spCatiaFile = spFile;

  QKTIPdmNode_var spNode;
  ASSERT_EQ(A::ProdStruc(m_spAsm, &spNode), S_OK);  // a reference: its part
  EXPECT_TRUE(spNode == spPart);
  ASSERT_EQ(A::ProdStruc(Inst("Bolt.1"), &spNode), S_OK);  // an instance: its relation
  EXPECT_TRUE(spNode == QKTIPdmNode_var(spRelation));
  ASSERT_EQ(A::CatiaFile(Inst("Bolt.1"), &spNode), S_OK);
  EXPECT_TRUE(spNode == spFile);
  // Nothing linked: a plain failure with an empty handle.
  EXPECT_THAT(A::ProdStruc(Inst("Old.1"), &spNode), IsPlainFailure());
  EXPECT_TRUE(!spNode);
  // Filled again, since the failure before left it empty. ASM has a part linked but no CATIA file,
  // and the part must not be returned instead.
  spNode = spFile;
  EXPECT_THAT(A::CatiaFile(m_spAsm, &spNode), IsPlainFailure());
  EXPECT_TRUE(!spNode);
}

TEST_F(PsnTreeNodeTest, RelationEntriesOfAMultiQuantityListAreFoundByNodeObject) {
  // All three relations are built from the same empty entries, so these cannot tell them apart;
  // position 2 for the second one, counted from 1, shows that the object decides.
  QKTIPdmRelNode_var spFirst(Rel({})), spSecond(Rel({})), spOther(Rel({}));
  CATListValQKTPartToPartRelInstanceInfo List;
  unsigned char bExists = 7;
  int index = 7;
  // An empty list is no error: the call succeeds and writes both outputs over their starting value
  // 7.
  ASSERT_EQ(A::InList(QKTIPdmNode_var(spSecond), List, &bExists, &index), S_OK);
  EXPECT_EQ(bExists, 0);
  EXPECT_EQ(index, 0);
  for (const QKTIPdmRelNode_var& sp : {spFirst, spSecond}) {
    QKTPartToPartRelInstanceInfo Info;
    ASSERT_EQ(Info.SetPartToPartPdmRelation(sp), S_OK);
    List.Append(Info);
  }
  ASSERT_EQ(A::InList(QKTIPdmNode_var(spSecond), List, &bExists, &index), S_OK);
  EXPECT_EQ(bExists, 1);
  EXPECT_EQ(index, 2);
  ASSERT_EQ(A::InList(QKTIPdmNode_var(spOther), List, &bExists, &index), S_OK);
  EXPECT_EQ(bExists, 0);
  // A plain PDM object is no relation node, so its conversion gives a null handle and the call
  // fails instead of reporting that nothing was found.
  EXPECT_THAT(A::InList(Obj({}), List, &bExists, &index), IsNullHandleFailure("spIPdmRelNodeOnMultiQtyRelNode"));
}

}  // namespace psn_tree_node_tests
}  // namespace

// The update entry: its reference, instances and document, equality, the CATIA-file PDM node
// with the read-only answer, CGR children, the texts of affected files and the trace texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "QKTCreateRelationInfo.h"
#include "QKTIPdmNode.h"
#include "QKTPsnNodeForUpdate.h"
#include "QKTTraceUtil.h"
#include "TSTPsnUpdateFixture.h"
#include "TraceDumpTestSupport.h"

namespace {
namespace psn_node_for_update_tests {

const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    " <Instance name=\"Bolt.2\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    " <Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
    " <Instance name=\"Shape.1\" partNumber=\"SHAPE\" file=\"Shape.cgr\"/>"
    " <Instance name=\"Shape.2\" partNumber=\"SHAPE\" file=\"Shape.cgr\"/>"
    " <Instance name=\"Lone.1\" partNumber=\"LONE\" file=\"Lone.cgr\"/>"
    " <Instance name=\"Gone.1\" partNumber=\"GONE\" file=\"Gone.CATPart\"/>"
    "</Product></Document>";

class PsnNodeForUpdateTest : public TSTPsnUpdateTest {
 protected:
  void SetUp() override {
    TSTPsnUpdateTest::SetUp();
    Write("Asm.CATProduct", kAsm);
    Write("Bolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>");
    Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
    Write("Shape.cgr", "<Document type=\"cgr\"><Product partNumber=\"SHAPE\"/></Document>");
    Write("Lone.cgr", "<Document type=\"cgr\"><Product partNumber=\"LONE\"/></Document>");
    m_spAsm = Root(Open("Asm.CATProduct"));
    ASSERT_TRUE(!!m_spAsm);
    m_spBolt1 = Child(m_spAsm, "Bolt.1");
    m_spBolt2 = Child(m_spAsm, "Bolt.2");
    m_spNut1 = Child(m_spAsm, "Nut.1");
    TSTPsnWorld::Part("SHAPE").m_Type = "cgr";
    TSTPsnWorld::Part("LONE").m_Type = "cgr";
    TSTPsnWorld::Part("ASM").m_Type = "CATProduct";
  }
  // An entry of the instances' reference holding the instances in order.
  QKTPsnNodeForUpdate EntryOf(std::initializer_list<CATIProduct_var> iInstances) {
    QKTPsnNodeForUpdate entry;
    EXPECT_EQ(S_OK, entry.SetReferenceNode(*iInstances.begin()));
    for (const CATIProduct_var& spInstance : iInstances) EXPECT_EQ(S_OK, entry.AddInstanceNode(spInstance));
    return entry;
  }
  static QKTPsnNodeForUpdate DrawingEntry(const char* iPath) {
    QKTPsnNodeForUpdate entry;
    EXPECT_EQ(S_OK, entry.SetDocumentFilePath(iPath));
    return entry;
  }

  // Tracing on or off from now on; the line that reports the level read is not kept.
  void TraceLevel(const char* iLevel) {
    QKTDebugUtil::ResetForTest();
    SetEnv("QKT_DEBUG", iLevel);
    std::ostringstream discarded;
    std::ostream* pPrevious = QKTDebugUtil::SetOutputStream(&discarded);
    { QKTDebugUtil first("PsnNodeForUpdateTest::TraceLevel", 0); }
    QKTDebugUtil::SetOutputStream(pPrevious);
  }

  CATIProduct_var m_spAsm, m_spBolt1, m_spBolt2, m_spNut1;
};

TEST_F(PsnNodeForUpdateTest, EqualityComparesReferenceAndInstancesInOrder) {
  struct Case {
    const char* what;
    QKTPsnNodeForUpdate a, b;
    bool equal;
  };
  const Case cases[] = {
      {"two drawing entries, different paths", DrawingEntry("/x/A.CATDrawing"), DrawingEntry("/y/B.CATDrawing"), true},
      {"product entry and drawing entry", EntryOf({m_spBolt1}), DrawingEntry("/x/A.CATDrawing"), false},
      {"same instances, same order", EntryOf({m_spBolt1, m_spBolt2}), EntryOf({m_spBolt1, m_spBolt2}), true},
      {"same instances, other order", EntryOf({m_spBolt1, m_spBolt2}), EntryOf({m_spBolt2, m_spBolt1}), false},
      {"one instance more", EntryOf({m_spBolt1}), EntryOf({m_spBolt1, m_spBolt2}), false},
      {"other reference", EntryOf({m_spBolt1}), EntryOf({m_spNut1}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.equal ? 1 : 0, c.a == c.b) << c.what;
    EXPECT_EQ(c.equal ? 0 : 1, c.a != c.b) << c.what;
  }
}

TEST_F(PsnNodeForUpdateTest, ReferenceEntryTakesTheReferenceAndItsDocument) {
  QKTPsnNodeForUpdate entry;
  ASSERT_EQ(S_OK, entry.SetReferenceNode(m_spBolt1));
  CATIProduct_var spReference;
  ASSERT_EQ(S_OK, entry.GetReferenceNode(&spReference));
  EXPECT_TRUE(CATBaseUnknown_var(spReference) == CATBaseUnknown_var(m_spBolt1->GetReferenceProduct()));
  CATUnicodeString usPath, usName;
  EXPECT_EQ(S_OK, entry.GetDocumentFileInformation(&usPath, &usName));
  EXPECT_EQ(m_xmap.File("Bolt.CATPart"), usPath.StdString());
  EXPECT_EQ("Bolt.CATPart", usName.StdString());
  EXPECT_EQ(S_OK, entry.GetDocumentFileInformation(NULL, NULL));

  CATDocument* pDoc = nullptr;
  ASSERT_EQ(S_OK, entry.GetCatDocPtrInSession(&pDoc));
  EXPECT_EQ(m_xmap.File("Bolt.CATPart"), pDoc->StorageName().StdString());

  // Without instances the product of the entry is the reference, and no first instance exists.
  CATIProduct_var spFirst = m_spBolt1;
  EXPECT_THAT(entry.GetFirstInstanceNode(&spFirst), IsPlainFailure());
  EXPECT_TRUE(!spFirst);
  CATIProduct_var spPsnNode;
  ASSERT_EQ(S_OK, entry.GetPsnNode(&spPsnNode));
  EXPECT_TRUE(CATBaseUnknown_var(spPsnNode) == CATBaseUnknown_var(spReference));
}

TEST_F(PsnNodeForUpdateTest, InstancesMustBeInstancesOfTheReference) {
  QKTPsnNodeForUpdate entry;
  ASSERT_EQ(S_OK, entry.SetReferenceNode(m_spBolt1));
  EXPECT_THAT(entry.AddInstanceNode(m_spBolt1->GetReferenceProduct()), IsPreconditionFailure("IsReference == E_FAIL"));
  EXPECT_THAT(entry.AddInstanceNode(m_spNut1), IsPreconditionFailure("bHasSameReferenceNode"));
  ASSERT_EQ(S_OK, entry.AddInstanceNode(m_spBolt2));
  ASSERT_EQ(S_OK, entry.AddInstanceNode(m_spBolt2));  // no duplicate test
  CATListValCATBaseUnknown_var instances;
  ASSERT_EQ(S_OK, entry.GetInstanceNodeList(&instances));
  ASSERT_EQ(2, instances.Size());
  EXPECT_TRUE(instances[1] == CATBaseUnknown_var(m_spBolt2));
  CATIProduct_var spPsnNode;
  ASSERT_EQ(S_OK, entry.GetPsnNode(&spPsnNode));
  EXPECT_TRUE(CATBaseUnknown_var(spPsnNode) == CATBaseUnknown_var(m_spBolt2));

  unsigned char bSame = 9;
  EXPECT_EQ(S_OK, entry.HasSameReferenceNode(m_spBolt1, &bSame));
  EXPECT_EQ(1, bSame);
  EXPECT_EQ(S_OK, entry.HasSameReferenceNode(m_spNut1, &bSame));
  EXPECT_EQ(0, bSame);

  // Once it holds instances the reference cannot be changed.
  EXPECT_THAT(entry.SetReferenceNode(m_spNut1), IsPreconditionFailure("m_PsnInstanceNodes.Size() == 0"));
  CATIProduct_var spReference;
  ASSERT_EQ(S_OK, entry.GetReferenceNode(&spReference));
  EXPECT_TRUE(CATBaseUnknown_var(spReference) == CATBaseUnknown_var(m_spBolt1->GetReferenceProduct()));
}

TEST_F(PsnNodeForUpdateTest, UnloadedReferenceIsNoEntry) {
  CATIProduct_var spGone = Child(m_spAsm, "Gone.1");
  QKTPsnNodeForUpdate entry;
  // The lookup's plain failure comes back as the failed call of the reference lookup.
  EXPECT_THAT(entry.SetReferenceNode(spGone), FailsWithMessageId("HResultFailedERR_1001"));
  unsigned char bSame = 9;
  EXPECT_THAT(entry.HasSameReferenceNode(spGone, &bSame), FailsWithMessageId("HResultFailedERR_1001"));
  EXPECT_EQ(0, bSame);
  CATIProduct_var spReference;
  EXPECT_THAT(entry.GetReferenceNode(&spReference), IsPlainFailure());
  EXPECT_THAT(entry.SetReferenceNode(CATIProduct_var()), FailsWithMessageId("NoInterfaceERR_1002"));
}

TEST_F(PsnNodeForUpdateTest, DocumentPathGivesFileNameAndPdmFileObjectInfo) {
  struct Case {
    const char* path;
    HRESULT result;
    const char* fileName;
    const char* affected;  // the text of the file a drawing entry of the path touches
  };
  const Case cases[] = {
      {"/x/Bolt.CATPart", S_OK, "Bolt.CATPart", "Bolt (PartDoc)"},
      {"C:\\work\\A.B.CATDrawing", S_OK, "A.B.CATDrawing", "A.B (DrawingDoc)"},
      {"/x/NoDot", E_FAIL, "NoDot", nullptr},
      {"/x/Note.txt", E_FAIL, "Note.txt", nullptr},
  };
  for (const Case& c : cases) {
    QKTPsnNodeForUpdate entry;
    const HRESULT hr = entry.SetDocumentFilePath(c.path);
    EXPECT_EQ(SUCCEEDED(c.result), SUCCEEDED(hr)) << c.path;
    CATUnicodeString usPath, usName;
    entry.GetDocumentFileInformation(&usPath, &usName);
    EXPECT_EQ(c.path, usPath.StdString());
    EXPECT_EQ(c.fileName, usName.StdString());
    CATListValCATUnicodeString texts;
    if (c.affected) {
      ASSERT_EQ(S_OK, entry.GetAffectedCatiaFileInfo(&texts, 0));
      EXPECT_THAT(TSTTexts(texts), ::testing::ElementsAre(c.affected));
    } else {
      EXPECT_TRUE(FAILED(entry.GetAffectedCatiaFileInfo(&texts, 0))) << c.path;
    }
  }
  QKTPsnNodeForUpdate entry;
  EXPECT_THAT(entry.SetDocumentFilePath(""), IsPreconditionFailure("iusDocumentFilePath != \"\""));
}

TEST_F(PsnNodeForUpdateTest, DrawingEntryHasNoProduct) {
  QKTPsnNodeForUpdate entry = DrawingEntry("/x/Plan.CATDrawing");
  CATIProduct_var spPsnNode;
  EXPECT_THAT(entry.GetPsnNode(&spPsnNode), FailsWithMessageId("HResultFailedERR_1001"));
  // Not linked in the session index: no PDM file node, read-only or not.
  QKTIPdmNode_var spNode;
  unsigned char bReadOnly = 9;
  EXPECT_THAT(entry.GetCorrespondingCatiaFilePdmNode(&spNode, &bReadOnly), IsPlainFailure());
  // Without a PDM file object info the lookup cannot even start; still a plain failure.
  QKTPsnNodeForUpdate noInfo;
  EXPECT_TRUE(FAILED(noInfo.SetDocumentFilePath("/x/NoDot")));
  EXPECT_THAT(noInfo.GetCorrespondingCatiaFilePdmNode(&spNode, NULL), IsPlainFailure());

  CATListValCATUnicodeString texts;
  texts.Append("old");
  ASSERT_EQ(S_OK, entry.GetAffectedCatiaFileInfo(&texts, 1));
  EXPECT_EQ(0, texts.Size());
  ASSERT_EQ(S_OK, entry.GetAffectedCatiaFileInfo(&texts, 0));
  EXPECT_THAT(TSTTexts(texts), ::testing::ElementsAre("Plan (DrawingDoc)"));
}

TEST_F(PsnNodeForUpdateTest, RelationsToBeCreatedOnlyForPartsAndDrawingsWithPdmFile) {
  QKTPsnNodeForUpdate bolt = EntryOf({m_spBolt1});
  CATListValQKTCreateRelationInfo relations;
  EXPECT_THAT(bolt.GetRelationsToBeCreated(NULL, &relations), IsPreconditionFailure("pusRelatedObjectKeys != NULL"));

  // A product reference links to nothing that becomes a relation: success, nothing written.
  QKTPsnNodeForUpdate asm_;
  ASSERT_EQ(S_OK, asm_.SetReferenceNode(m_spAsm));
  CATUnicodeString usKeys("old");
  EXPECT_EQ(S_OK, asm_.GetRelationsToBeCreated(&usKeys, &relations));
  EXPECT_EQ("old", usKeys.StdString());
  EXPECT_EQ(0, relations.Size());

  // A CATPart without CATIA-file PDM node has no source for a relation.
  EXPECT_THAT(bolt.GetRelationsToBeCreated(&usKeys, &relations), IsPlainFailure());
  EXPECT_EQ("old", usKeys.StdString());

  // With its file node and no links in its document: the empty keys text, no relation.
  GiveFile("BOLT", "true");
  const HRESULT hr = bolt.GetRelationsToBeCreated(&usKeys, &relations);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ("", usKeys.StdString());
  EXPECT_EQ(0, relations.Size());

  // A drawing entry whose document is not in the session cannot be read.
  QKTPsnNodeForUpdate drawing = DrawingEntry("/x/Plan.CATDrawing");
  usKeys = "old";
  EXPECT_TRUE(FAILED(drawing.GetRelationsToBeCreated(&usKeys, NULL)));
  EXPECT_EQ("old", usKeys.StdString());
}

TEST_F(PsnNodeForUpdateTest, DirtyDesignTablesOfAnEntry) {
  CATListValQKTDesignTable tables;
  CATListValCATBaseUnknown_var nodes;
  CATListValCATUnicodeString names, infos;
  nodes.Append(CATBaseUnknown_var(m_spAsm));
  names.Append("old");
  infos.Append("old");

  // A drawing has no design tables: the caller's lists stay as they were.
  QKTPsnNodeForUpdate drawing = DrawingEntry("/x/Plan.CATDrawing");
  EXPECT_EQ(S_OK, drawing.GetDesignTableInformation(&tables, &nodes, &names, &infos));
  EXPECT_EQ(1, nodes.Size());
  EXPECT_THAT(TSTTexts(names), ::testing::ElementsAre("old"));

  // A session that does not use design tables: every given list comes back empty, and a copy
  // of the entry answers the same.
  QKTPsnNodeForUpdate bolt = EntryOf({m_spBolt1});
  const HRESULT hr = bolt.GetDesignTableInformation(&tables, &nodes, &names, &infos);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ(0, tables.Size());
  EXPECT_EQ(0, nodes.Size());
  EXPECT_EQ(0, names.Size());
  EXPECT_EQ(0, infos.Size());
  QKTPsnNodeForUpdate copy(bolt);
  names.Append("old");
  EXPECT_EQ(S_OK, copy.GetDesignTableInformation(NULL, NULL, &names, NULL));
  EXPECT_EQ(0, names.Size());
}

// The list dump gives each entry's verbose text; an entry's own dump gives its reference and
// instances. Both are compared with their golden text (the exchange map shown as "<folder>").
TEST_F(PsnNodeForUpdateTest, TraceDumpsOfEntriesPrintTheirGoldenText) {
  CATListValQKTPsnNodeForUpdate entries;
  entries.Append(EntryOf({m_spBolt1, m_spBolt2}));
  entries.Append(DrawingEntry("/x/Plan.CATDrawing"));

  std::ostringstream out;
  std::ostream* pPrevious = QKTDebugUtil::SetOutputStream(&out);
  TraceLevel("ON");
  QKTTraceUtil::PrintPsnNodeForUpdateList(entries, "Entries to update:");
  const HRESULT hr = entries[1].Print();
  QKTTraceUtil::PrintPsnNodeForUpdateList(CATListValQKTPsnNodeForUpdate(), "");
  QKTDebugUtil::SetOutputStream(pPrevious);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);

  std::string text = out.str();
  const std::string folder = m_xmap.File("");
  for (size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "<folder>/");
  const std::string golden = qkt_trace_test::GoldenFile("updateentries.txt");
  if (std::getenv("QKT_WRITE_GOLDEN")) {
    ASSERT_TRUE(WriteTextFile(golden, text));
    return;
  }
  EXPECT_EQ(ReadTextFile(golden), text);

  // Tracing off: nothing is printed.
  std::ostringstream silent;
  pPrevious = QKTDebugUtil::SetOutputStream(&silent);
  TraceLevel("OFF");
  QKTTraceUtil::PrintPsnNodeForUpdateList(entries, "Entries to update:");
  QKTDebugUtil::SetOutputStream(pPrevious);
  EXPECT_EQ("", silent.str());
}

TEST_F(PsnNodeForUpdateTest, CatiaFilePdmNodeAndReadOnlyAnswer) {
  struct Case {
    const char* what;
    bool hasNode;
    const char* editAllowed;  // null: the entry is missing
    HRESULT result;
    unsigned char readOnly;
  };
  const Case cases[] = {
      {"no PDM file node", false, "true", E_FAIL, 9},
      {"edit allowed", true, "true", S_OK, 0},
      {"edit allowed, other case", true, "TRUE", S_OK, 0},
      {"edit not allowed", true, "false", S_OK, 1},
      {"edit right missing", true, nullptr, S_OK, 1},
  };
  for (const Case& c : cases) {
    TSTPsnWorld::Part("BOLT").m_spFile = QKTIPdmNode_var();
    QKTIPdmNode_var spFile;
    if (c.hasNode) spFile = GiveFile("BOLT", c.editAllowed);
    QKTPsnNodeForUpdate entry = EntryOf({m_spBolt1});
    QKTIPdmNode_var spNode;
    unsigned char bReadOnly = 9;
    const HRESULT hr = entry.GetCorrespondingCatiaFilePdmNode(&spNode, &bReadOnly);
    if (FAILED(c.result)) {
      EXPECT_THAT(hr, IsPlainFailure()) << c.what;
    } else {
      EXPECT_EQ(S_OK, hr) << c.what << ": " << AttachedMessage(hr);
      EXPECT_TRUE(CATBaseUnknown_var(spNode) == CATBaseUnknown_var(spFile)) << c.what;
    }
    EXPECT_EQ(c.readOnly, bReadOnly) << c.what;
  }
  QKTPsnNodeForUpdate entry = EntryOf({m_spBolt1});
  EXPECT_THAT(entry.GetCorrespondingCatiaFilePdmNode(NULL, NULL),
              IsPreconditionFailure("pspIPdmNodeOnCatiaFileNode != NULL"));
}

TEST_F(PsnNodeForUpdateTest, CgrChildrenWithPdmNodeOncePerPartNumber) {
  GiveFile("SHAPE", "true");
  GiveFile("BOLT", "true");  // not a cgr: never listed
  // LONE is a cgr without PDM node: skipped, no failure.
  QKTPsnNodeForUpdate entry;
  ASSERT_EQ(S_OK, entry.SetReferenceNode(m_spAsm));
  CATListValCATBaseUnknown_var nodes, pdmNodes;
  CATListValCATUnicodeString partNumbers;
  nodes.Append(CATBaseUnknown_var(m_spAsm));
  ASSERT_EQ(S_OK, entry.GetCgrChildNodeInformation(&nodes, &pdmNodes, &partNumbers));
  EXPECT_THAT(TSTTexts(partNumbers), ::testing::ElementsAre("SHAPE"));
  ASSERT_EQ(1, nodes.Size());
  EXPECT_TRUE(nodes[1] == CATBaseUnknown_var(Child(m_spAsm, "Shape.1")));
  ASSERT_EQ(1, pdmNodes.Size());
  EXPECT_TRUE(pdmNodes[1] == CATBaseUnknown_var(TSTPsnWorld::Part("SHAPE").m_spFile));

  // A drawing entry has no children; the lists are emptied.
  QKTPsnNodeForUpdate drawing = DrawingEntry("/x/Plan.CATDrawing");
  ASSERT_EQ(S_OK, drawing.GetCgrChildNodeInformation(&nodes, &pdmNodes, &partNumbers));
  EXPECT_EQ(0, nodes.Size() + pdmNodes.Size() + partNumbers.Size());
  EXPECT_THAT(drawing.GetCgrChildNodeInformation(&nodes, NULL, &partNumbers),
              IsPreconditionFailure("pDirtyChildCgrPdmObjNodes != NULL"));
}

TEST_F(PsnNodeForUpdateTest, AffectedFilesOfAProductEntry) {
  CATListValCATUnicodeString texts;
  // With instances of the reference, the reference's file is listed once.
  QKTPsnNodeForUpdate withInstances = EntryOf({m_spBolt1, m_spBolt2});
  ASSERT_EQ(S_OK, withInstances.GetAffectedCatiaFileInfo(&texts, 0));
  EXPECT_THAT(TSTTexts(texts), ::testing::ElementsAre("BOLT (PartDoc)"));
  // A reference entry alone.
  QKTPsnNodeForUpdate root;
  ASSERT_EQ(S_OK, root.SetReferenceNode(m_spAsm));
  ASSERT_EQ(S_OK, root.GetAffectedCatiaFileInfo(&texts, 0));
  EXPECT_THAT(TSTTexts(texts), ::testing::ElementsAre("ASM (ProductDoc)"));
  // Only new files: the files of existing entries are not new.
  ASSERT_EQ(S_OK, withInstances.GetAffectedCatiaFileInfo(&texts, 1));
  EXPECT_EQ(0, texts.Size());
  EXPECT_THAT(root.GetAffectedCatiaFileInfo(NULL, 0), IsPreconditionFailure("pCatiaFileInfoStrings != NULL"));
}

TEST_F(PsnNodeForUpdateTest, TextsForTracesAndLists) {
  QKTPsnNodeForUpdate entry = EntryOf({m_spBolt1});
  EXPECT_EQ("<NULL_var>", entry.ToString(0).StdString());
  GiveFile("BOLT", "true");
  EXPECT_EQ("File of BOLT", entry.ToString(0).StdString());
  // The file node of the double has no attributes to read its file name from: an empty name.
  EXPECT_EQ("BOLT / ASM/Bolt.1 / [File of BOLT] /[] / [" + m_xmap.File("Bolt.CATPart") + "]",
            entry.ToString(1).StdString());
  QKTPsnNodeForUpdate drawing = DrawingEntry("/x/Plan.CATDrawing");
  EXPECT_EQ("<NULL_var> / <NULL_var> / [<NULL_var>] /[<NULL_var>] / [/x/Plan.CATDrawing]", drawing.ToString(1).StdString());
}

TEST_F(PsnNodeForUpdateTest, CopiesCarryEverything) {
  GiveFile("BOLT", "false");
  QKTPsnNodeForUpdate entry = EntryOf({m_spBolt1, m_spBolt2});
  CATListValQKTPsnNodeForUpdate list;
  list.Append(entry);
  QKTPsnNodeForUpdate copy;
  copy = list[1];
  EXPECT_TRUE(copy == entry);
  CATUnicodeString usPath;
  copy.GetDocumentFileInformation(&usPath, NULL);
  EXPECT_EQ(m_xmap.File("Bolt.CATPart"), usPath.StdString());
  QKTIPdmNode_var spNode;
  unsigned char bReadOnly = 0;
  ASSERT_EQ(S_OK, copy.GetCorrespondingCatiaFilePdmNode(&spNode, &bReadOnly));
  EXPECT_EQ(1, bReadOnly);
  EXPECT_EQ(1, list.Locate(entry));
}

}  // namespace psn_node_for_update_tests
}  // namespace

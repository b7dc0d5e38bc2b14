// Finalizing a succeeded transaction: what each kind of new PDM item leaves in the session index
// and the products, in BOM and non-BOM mode, for a drawing group and for a transaction that
// created nothing; the refusal, before anything changes, of a state whose new entries lack what
// finalizing needs; and the sub-part exchange of a BOM product whose children changed.
#include <functional>

#include "QKTAuxDrwNodeForSync.h"
#include "QKTChildPsnNodeForSync.h"
#include "TSTSyncStateAccess.h"
#include "TransactionFixture.h"

namespace {

using Access = QKTSynchronizePartStateTestAccess;
using transactiontest::O;
using transactiontest::TransactionTest;
using transactiontest::V;

enum Which { kPart, kFile, kRel };

class FinalizeTest : public TransactionTest {
 public:
  // The session in the mode, the assembly opened and its children recorded as a load records
  // them, the PDM nodes in the graph.
  void Prepare(bool ibBom) {
    Session(ibBom);
    OpenAssembly();
    Merge(transactiontest::PdmNodes());
    // A BOM load indexes the parts of the children and the relations that place them.
    if (ibBom) LoadPartStructure();
    const HRESULT hr = QKTIPsnNode_var(m_Root)->SaveCurrentChildInstanceInfoStrings();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  // Sets one entry of the record: 'N' new in the transaction, 'E' existing, each with the node
  // of the key; '-' leaves it as built.
  void Entry(QKTCatiaNodeForSync& Record, Which iWhich, char iStatus, const std::string& iKey) {
    if (iStatus == '-') return;
    QKTPdmNodeForSync *pPart = nullptr, *pFile = nullptr, *pRel = nullptr;
    ASSERT_EQ(S_OK, Record.GetPdmNodesForSync(&pPart, &pFile, &pRel));
    QKTPdmNodeForSync* pEntry = iWhich == kPart ? pPart : iWhich == kFile ? pFile : pRel;
    const QKTPdmStatus Status = iStatus == 'N' ? QKT_PDM_STATUS_NEW_IN_TRANSACTION : QKT_PDM_STATUS_EXISTING;
    const HRESULT hr = pEntry->SetStatus(Status, "", "", Pdm(iKey));
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << " " << iKey;
  }
  // An entry that a response declared new but whose key the graph does not hold.
  void EntryWithoutNode(QKTCatiaNodeForSync& Record, Which iWhich) {
    QKTPdmNodeForSync *pPart = nullptr, *pFile = nullptr, *pRel = nullptr;
    ASSERT_EQ(S_OK, Record.GetPdmNodesForSync(&pPart, &pFile, &pRel));
    QKTPdmNodeForSync* pEntry = iWhich == kPart ? pPart : iWhich == kFile ? pFile : pRel;
    CATUnicodeString usXml(
        "<e pdmStatus=\"NEW_IN_TRANSACTION\"><pdmNode><a name=\"Class\">Model</a><a name=\"Key\">GONE</a></pdmNode></e>");
    CATIDOMDocument_var spDoc;
    ASSERT_EQ(S_OK, QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0));
    CATIDOMElement_var spElement;
    spDoc->GetDocumentElement(spElement);
    ASSERT_EQ(S_OK, pEntry->UpdateFromXml(spElement));
    ASSERT_EQ(pEntry->GetPdmStatus(), QKT_PDM_STATUS_NEW_IN_TRANSACTION);
    ASSERT_FALSE(pEntry->PdmNodeExists());
    m_Docs.push_back(spDoc);
  }
  // The state of the assembly group: the main record, the bolt as auxiliary product, the
  // drawing as auxiliary drawing; iStatuses are the statuses of the main part and file, the
  // bolt's file and relation, the drawing's file.
  void Build(QKTSynchronizePartState& State, const std::string& iStatuses, bool ibDrawingGroup = false) {
    QKTMainPsnNodeForSync& Main = Access::SetMain(State, ibDrawingGroup ? CATIProduct_var() : m_Root, "ASM");
    Entry(Main, kPart, iStatuses[0], "P-ASM");
    Entry(Main, kFile, iStatuses[1], ibDrawingGroup ? "D-ASM" : "F-ASM");
    if (!ibDrawingGroup) {
      auto* pBolt = new TSTRecord<QKTChildPsnNodeForSync>("auxPsnNodeForSync");
      Access::AddAux(State, pBolt);
      pBolt->SetProduct(Child(1));
      Entry(*pBolt, kFile, iStatuses[2], "F-BOLT");
      Entry(*pBolt, kRel, iStatuses[3], "R-BOLT");
      auto* pDrawing = new QKTAuxDrwNodeForSync();
      Access::AddDrw(State, pDrawing);
      Entry(*pDrawing, kFile, iStatuses[4], "D-ASM");
    }
    State.SetTransactionStatus(QKT_TRANSACTION_STATUS_SUCCEEDED);
  }

  // What nothing has touched yet: in BOM mode the load indexed the relation of Bolt.1.
  static std::string Untouched(bool ibBom, const std::string& iChildren = "ASM/Bolt.1") {
    return std::string("part ASM: -\nfile ASM: -\nfile BOLT: -\nobject Asm/Assembly: - part -\n") +
           "object Bolt/Model: - part -\nobject Asm/Drawing: - part -\ninstance ASM/Bolt.1: " +
           (ibBom ? "R-PB1" : "-") +
           "\nattribute F-ASM: -\nattribute F-BOLT: -\nattribute D-ASM: -\nnomenclature ASM: \nnomenclature BOLT: \n"
           "non-BOM children: \nchildren: " +
           iChildren + "\n";
  }
};

// Per kind of new item, what finalizing records, in both modes.
TEST_F(FinalizeTest, EachKindOfNewItemIsRecorded) {
  struct Case {
    const char* what;
    bool bom;
    const char* statuses;  // main part, main file, bolt file, bolt relation, drawing file
    std::string recorded;
  } cases[] = {
      {"BOM: a new part item", true, "NEE-E",
       "part ASM: P-ASM\nfile ASM: -\nfile BOLT: -\nobject Asm/Assembly: - part -\nobject Bolt/Model: - part -\n"
       "object Asm/Drawing: - part -\ninstance ASM/Bolt.1: R-PB1\nattribute F-ASM: -\nattribute F-BOLT: -\n"
       "attribute D-ASM: -\nnomenclature ASM: asm from PDM\nnomenclature BOLT: \nnon-BOM children: \n"
       "children: ASM/Bolt.1\n"},
      // The file's part number is the part item's in BOM mode.
      {"BOM: a new main file", true, "ENE-E",
       "part ASM: -\nfile ASM: F-ASM\nfile BOLT: -\nobject Asm/Assembly: F-ASM part -\nobject Bolt/Model: - part -\n"
       "object Asm/Drawing: - part -\ninstance ASM/Bolt.1: R-PB1\nattribute F-ASM: ASM\nattribute F-BOLT: -\n"
       "attribute D-ASM: -\nnomenclature ASM: asm file from PDM\nnomenclature BOLT: \nnon-BOM children: \n"
       "children: ASM/Bolt.1\n"},
      {"non-BOM: a new main file", false, "-NE-E",
       "part ASM: -\nfile ASM: F-ASM\nfile BOLT: -\nobject Asm/Assembly: F-ASM part -\nobject Bolt/Model: - part -\n"
       "object Asm/Drawing: - part -\ninstance ASM/Bolt.1: -\nattribute F-ASM: ASM\nattribute F-BOLT: -\n"
       "attribute D-ASM: -\nnomenclature ASM: asm file from PDM\nnomenclature BOLT: \nnon-BOM children: \n"
       "children: ASM/Bolt.1\n"},
      // The structure relation is left to the part structure in BOM mode.
      {"BOM: a new auxiliary file and relation", true, "EENNE",
       "part ASM: -\nfile ASM: -\nfile BOLT: F-BOLT\nobject Asm/Assembly: - part -\nobject Bolt/Model: F-BOLT part -\n"
       "object Asm/Drawing: - part -\ninstance ASM/Bolt.1: R-PB1\nattribute F-ASM: -\nattribute F-BOLT: BOLT\n"
       "attribute D-ASM: -\nnomenclature ASM: \nnomenclature BOLT: bolt from PDM\nnon-BOM children: \n"
       "children: ASM/Bolt.1\n"},
      {"non-BOM: a new auxiliary file and relation", false, "-ENNE",
       "part ASM: -\nfile ASM: -\nfile BOLT: F-BOLT\nobject Asm/Assembly: - part -\nobject Bolt/Model: F-BOLT part -\n"
       "object Asm/Drawing: - part -\ninstance ASM/Bolt.1: R-BOLT\nattribute F-ASM: -\nattribute F-BOLT: BOLT\n"
       "attribute D-ASM: -\nnomenclature ASM: \nnomenclature BOLT: bolt from PDM\nnon-BOM children: \n"
       "children: ASM/Bolt.1\n"},
      // A new relation to a file that existed is indexed all the same.
      {"non-BOM: a new relation alone", false, "-EEN-",
       "part ASM: -\nfile ASM: -\nfile BOLT: -\nobject Asm/Assembly: - part -\nobject Bolt/Model: - part -\n"
       "object Asm/Drawing: - part -\ninstance ASM/Bolt.1: R-BOLT\nattribute F-ASM: -\nattribute F-BOLT: -\n"
       "attribute D-ASM: -\nnomenclature ASM: \nnomenclature BOLT: \nnon-BOM children: \nchildren: ASM/Bolt.1\n"},
      // A new drawing is linked to the part item in BOM mode and not indexed otherwise.
      {"BOM: a new drawing", true, "EEE-N",
       "part ASM: -\nfile ASM: -\nfile BOLT: -\nobject Asm/Assembly: - part -\nobject Bolt/Model: - part -\n"
       "object Asm/Drawing: D-ASM part P-ASM\ninstance ASM/Bolt.1: R-PB1\nattribute F-ASM: -\nattribute F-BOLT: -\n"
       "attribute D-ASM: -\nnomenclature ASM: \nnomenclature BOLT: \nnon-BOM children: \nchildren: ASM/Bolt.1\n"},
      {"non-BOM: a new drawing", false, "-EE-N", Untouched(false)},
      {"BOM: nothing new", true, "EEEEE", Untouched(true)},
      {"non-BOM: nothing new", false, "-EEE-", Untouched(false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    [&] {
      Prepare(c.bom);
      {
        QKTSynchronizePartState State;
        Build(State, c.statuses);
        const HRESULT hr = State.FinalizeTransaction();
        ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
        EXPECT_EQ(Recorded(), c.recorded);
        QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_INVALID;
        ASSERT_EQ(S_OK, State.GetTransactionStatus(&Status, NULL));
        EXPECT_EQ(Status, QKT_TRANSACTION_STATUS_SUCCEEDED);
      }
      EXPECT_TRUE(m_Server.Received().empty()) << "nothing changed below the product: no sub-part request";
    }();
    m_Root = NULL_var;
    (void)Delete_Session("test");  // always succeeds
    ASSERT_EQ(S_OK, m_spGraph->Cleanup());
    g_QKTLoadManager.Init();
  }
}

// A drawing group: the new part and file of its main record are indexed, the file by object name
// only; nothing is written into a product and no record of children is taken.
TEST_F(FinalizeTest, ADrawingGroupIndexesItsPartAndFileOnly) {
  Prepare(true);
  QKTSynchronizePartState State;
  Build(State, "NN", true);
  const HRESULT hr = State.FinalizeTransaction();
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(Recorded(),
            "part ASM: P-ASM\nfile ASM: -\nfile BOLT: -\nobject Asm/Assembly: - part -\nobject Bolt/Model: - part -\n"
            "object Asm/Drawing: D-ASM part -\ninstance ASM/Bolt.1: R-PB1\nattribute F-ASM: -\nattribute F-BOLT: -\n"
            "attribute D-ASM: -\nnomenclature ASM: \nnomenclature BOLT: \nnon-BOM children: \nchildren: ASM/Bolt.1\n");
  EXPECT_TRUE(m_Server.Received().empty());
}

// Not succeeded: refused, nothing recorded.
TEST_F(FinalizeTest, OnlyASucceededTransactionIsFinalized) {
  Prepare(true);
  for (QKTTransactionStatus Status : {QKT_TRANSACTION_STATUS_WORKING, QKT_TRANSACTION_STATUS_FAILED,
                                      QKT_TRANSACTION_STATUS_CANCELLED_BY_USER}) {
    SCOPED_TRACE(QKTSynchronizePartState::TransactionStatusText(Status).StdString());
    QKTSynchronizePartState State;
    Build(State, "NNNNN");
    State.SetTransactionStatus(Status);
    EXPECT_THAT(State.FinalizeTransaction(), IsPreconditionFailure());
    EXPECT_EQ(Recorded(), Untouched(true));
  }
}

// A state that lacks what a step needs is refused before the first step: the new part item of the
// main record, which would be indexed first, is not, and no product or record changes.
TEST_F(FinalizeTest, WhatIsMissingIsFoundBeforeAnythingChanges) {
  struct Case {
    const char* what;
    bool bom;
    std::function<void(FinalizeTest&, QKTSynchronizePartState&)> spoil;
    const char* message;  // a text the error's message holds
  } cases[] = {
      {"a new auxiliary file without node", true,
       [](FinalizeTest& t, QKTSynchronizePartState& State) {
         CATListPtrQKTCatiaNodeForSync* pAux = nullptr;
         ASSERT_EQ(S_OK, State.GetAuxPsnNodesForSyncPtr(&pAux));
         t.EntryWithoutNode(*(*pAux)[1], kFile);
       },
       "m_spIPdmNode"},
      {"a new drawing without node", true,
       [](FinalizeTest& t, QKTSynchronizePartState& State) {
         CATListPtrQKTCatiaNodeForSync* pDrw = nullptr;
         ASSERT_EQ(S_OK, State.GetAuxDrwNodesForSyncPtr(&pDrw));
         t.EntryWithoutNode(*(*pDrw)[1], kFile);
       },
       "m_spIPdmNode"},
      {"a new relation without node (non-BOM)", false,
       [](FinalizeTest& t, QKTSynchronizePartState& State) {
         CATListPtrQKTCatiaNodeForSync* pAux = nullptr;
         ASSERT_EQ(S_OK, State.GetAuxPsnNodesForSyncPtr(&pAux));
         t.EntryWithoutNode(*(*pAux)[1], kRel);
       },
       "m_spIPdmNode"},
      {"a new relation that is an object (non-BOM)", false,
       [](FinalizeTest& t, QKTSynchronizePartState& State) {
         CATListPtrQKTCatiaNodeForSync* pAux = nullptr;
         ASSERT_EQ(S_OK, State.GetAuxPsnNodesForSyncPtr(&pAux));
         t.Entry(*(*pAux)[1], kRel, 'N', "F-BOLT");
       },
       "spIPdmRelNodeOnStructRel"},
      {"a new auxiliary file without part number", true,
       [](FinalizeTest& t, QKTSynchronizePartState& State) {
         CATListPtrQKTCatiaNodeForSync* pAux = nullptr;
         ASSERT_EQ(S_OK, State.GetAuxPsnNodesForSyncPtr(&pAux));
         t.Entry(*(*pAux)[1], kFile, 'N', "F-NOPN");
       },
       "QKTInfoUtil::GetCatiaPartNumberFromPdm"},
      // In BOM mode the part entry gives the new main file its part number: without its node
      // the file's PDM values are not written either.
      {"a BOM part entry without node", true,
       [](FinalizeTest& t, QKTSynchronizePartState& State) {
         QKTMainPsnNodeForSync* pMain = nullptr;
         ASSERT_EQ(S_OK, State.GetMainPsnNodeForSyncPtr(&pMain));
         QKTPdmNodeForSync* pPart = nullptr;
         ASSERT_EQ(S_OK, pMain->GetPdmNodesForSync(&pPart, NULL));
         ASSERT_EQ(S_OK, pPart->SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, "", "", QKTIPdmNode_var()));
         ASSERT_FALSE(pPart->PdmNodeExists());
         t.Entry(*pMain, kFile, 'N', "F-ASM");
       },
       "m_spIPdmNode"},
      {"a referenced file without node", true,
       [](FinalizeTest&, QKTSynchronizePartState& State) { Access::AddRef(State, QKTRefCatiaFileNodeForSync()); },
       "m_spIPdmNode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    [&] {
      Prepare(c.bom);
      ASSERT_TRUE(!!m_Root->AddProduct(Open("Nut.CATPart")));
      const std::string before = Untouched(c.bom);
      QKTSynchronizePartState State;
      Build(State, c.bom ? "NEE-E" : "-NEE-");
      c.spoil(*this, State);
      const HRESULT hr = State.FinalizeTransaction();
      EXPECT_TRUE(FAILED(hr));
      EXPECT_THAT(AttachedMessage(hr), ::testing::HasSubstr(c.message));
      CATError::CATCleanLastError();
      // The record of the children stays as the load left it, without the nut.
      EXPECT_EQ(Recorded(), before);
      EXPECT_TRUE(m_Server.Received().empty());
    }();
    m_Root = NULL_var;
    (void)Delete_Session("test");  // always succeeds
    ASSERT_EQ(S_OK, m_spGraph->Cleanup());
    g_QKTLoadManager.Init();
  }
}

// The record of the children is replaced even where this load recorded it already, so the next
// update compares with the children as they now are.
TEST_F(FinalizeTest, TheChildrenAreRecordedAnew) {
  Prepare(false);
  ASSERT_TRUE(!!m_Root->AddProduct(Open("Nut.CATPart")));
  QKTSynchronizePartState State;
  Build(State, "-EEE-");
  const HRESULT hr = State.FinalizeTransaction();
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(Recorded(), Untouched(false, "ASM/Bolt.1 ASM/NUT.1"));
}

// Every referenced file registers the design tables the PDM relates to it, in a transaction that
// created nothing as in any other.
TEST_F(FinalizeTest, TheReferencedFilesRegisterTheirDesignTables) {
  for (bool bom : {true, false}) {
    SCOPED_TRACE(bom ? "BOM" : "non-BOM");
    [&] {
      Session(bom, true);
      OpenAssembly();
      Merge(transactiontest::PdmNodes());
      if (bom) LoadPartStructure();
      // The answer that related the design table to the assembly's file came last.
      Merge(O("F-ASM", "Assembly",
              V("CatiaFileName", "Asm.CATProduct") + V("CatiaPartNumber", "ASM") + V("QktPdmFileObjInfo", "Asm/Assembly")) +
            O("T-1", "DesignTable", V("CatiaFileName", "Tab.xls") + V("QktPdmFileObjInfo", "Tab/DesignTable")) +
            tst::R("R-T1", "DesTab", "F-ASM", "T-1"));
      HRESULT hr = QKTIPsnNode_var(m_Root)->SaveCurrentChildInstanceInfoStrings();
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      QKTSynchronizePartState State;
      Build(State, bom ? "EEEEE" : "-EEE-");
      QKTPdmNodeForSync* pFile = nullptr;
      QKTMainPsnNodeForSync* pMain = nullptr;
      ASSERT_EQ(S_OK, State.GetMainPsnNodeForSyncPtr(&pMain));
      ASSERT_EQ(S_OK, pMain->GetPdmNodesForSync(NULL, &pFile));
      QKTRefCatiaFileNodeForSync Ref;
      hr = Ref.Build(m_Root, *pFile);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      Access::AddRef(State, Ref);
      QKTIPdmNode_var spTable;
      EXPECT_TRUE(FAILED(g_QKTLoadManager.GetPdmFileForPdmObjName("Tab/DesignTable", &spTable, 0)));
      hr = State.FinalizeTransaction();
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      hr = g_QKTLoadManager.GetPdmFileForPdmObjName("Tab/DesignTable", &spTable, 0);
      EXPECT_EQ(KeyOf(hr, spTable), "T-1");
      EXPECT_EQ(Recorded(), Untouched(bom));
    }();
    m_Root = NULL_var;
    (void)Delete_Session("test");  // always succeeds
    ASSERT_EQ(S_OK, m_spGraph->Cleanup());
    g_QKTLoadManager.Init();
  }
}

}  // namespace

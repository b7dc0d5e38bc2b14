// The class-attributes dialog of a waiting synchronization refuses a part number equal to the
// part number of a parent of the product whose file the PDM asked to upload: the product is a
// real instance in a real assembly, so its fathers come from the model library's product
// extension. A refused answer leaves the dialog open and hands nothing to the run.
#include <memory>
#include <string>
#include <vector>

#include "CATDlgDialog.h"
#include "QKTCreateClassAttrsDialog.h"
#include "QKTDialogElementContainer.h"
#include "QKTFormAttrListCont.h"
#include "QKTSynchronizePartState.h"
#include "QKTUpdateRun.h"
#include "SyncTestFixture.h"
#include "TSTWaitingSync.h"

// The state's members for these tests: the main record built from a product, and the part number
// whose file the last response asked to upload.
class QKTSynchronizePartStateTestAccess {
 public:
  static HRESULT SetMain(QKTSynchronizePartState& State, const CATIProduct_var& spProduct) {
    State.m_spIProductOnMainPsnNode = spProduct;
    State.m_usPartNumber = spProduct->GetPartNumber();
    State.InvalidatePartNumberIndex();
    return State.m_MainPsnNodeForSync.BuildFromMainPsnNode(spProduct, CATListValCATUnicodeString());
  }
  static void SetFileToUpload(QKTSynchronizePartState& State, const char* iPartNumber) {
    State.m_usCatiaFileToUpload = iPartNumber;
  }
};

namespace {

using synctest::SyncTest;

// The synchronization schema with a register form on the part's file class whose field is the
// part number.
std::string ParentNumberSchema() {
  std::string schema = synctest::SyncSchema();
  const std::string model =
      "<object name=\"Model\" displayName=\"Model\" icon=\"model.bmp\"><description><descAttribute name=\"Key\"/>"
      "</description>";
  const size_t at = schema.find(model);
  if (at == std::string::npos) return std::string();
  schema.insert(at + model.size(),
                "<form name=\"Register\"><formAttribute name=\"number\" widgetType=\"SingleLineEditor\" "
                "mode=\"update\"/></form>");
  const size_t formLogin = schema.find("<form name=\"Login\"/>");
  if (formLogin == std::string::npos) return std::string();
  schema.insert(formLogin, "<attribute name=\"number\" displayName=\"Number\" isPartNumber=\"true\"/>");
  return schema;
}

class ClassAttrsParentNumberTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    const std::string schema = ParentNumberSchema();
    ASSERT_FALSE(schema.empty());
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), schema));
    Session(false);
    m_PreviousCreator = QKTUpdateRun::SetSynchronizationCreator(&TSTCreateWaitingSync);
    CATDialogDriver::SetMode(CATDialogDriver::Default);
  }
  void TearDown() override {
    CATDialogDriver::EndEvent();
    QKTUpdateRun::SetSynchronizationCreator(m_PreviousCreator);
    m_spRun.reset();
    TSTCurrentWaitingSync().reset();
    SyncTest::TearDown();
  }
  // The assembly ASM-1 with one instance of the part P-1; the run waits in the transaction of
  // that instance, the upload of the file of iUpload asked for ("" when none).
  void StartRun(const char* iUpload) {
    // Files of their own per run: a document stays open in the session.
    const std::string n = std::to_string(++m_Runs);
    Write("P-1-" + n + ".CATPart", "<Document type=\"CATPart\"><Product partNumber=\"P-1\"/></Document>");
    Write("ASM-1-" + n + ".CATProduct",
          "<Document type=\"CATProduct\"><Product partNumber=\"ASM-1\"><Instance name=\"P-1.1\" partNumber=\"P-1\" "
          "file=\"P-1-" + n + ".CATPart\"/></Product></Document>");
    CATIProduct_var spTop = Open("ASM-1-" + n + ".CATProduct");
    ASSERT_TRUE(!!spTop);
    std::unique_ptr<CATListValCATBaseUnknown_var> children(spTop->GetChildren());
    ASSERT_TRUE(children && children->Size() == 1);
    CATIProduct_var spInstance((*children)[1]);
    ASSERT_TRUE(!!spInstance);
    TSTCurrentWaitingSync() = std::make_shared<TSTWaitingSync>();
    const HRESULT hrMain = QKTSynchronizePartStateTestAccess::SetMain(TSTCurrentWaitingSync()->m_State, spInstance);
    ASSERT_EQ(hrMain, S_OK) << AttachedMessage(hrMain);
    if (*iUpload) QKTSynchronizePartStateTestAccess::SetFileToUpload(TSTCurrentWaitingSync()->m_State, iUpload);
    m_spRun = QKTUpdateRun::Create();
    ASSERT_EQ(m_spRun->CreateSynchronization(CATBaseUnknown_var()), S_OK);
  }
  static std::vector<std::string> TakeBoxes() {
    std::vector<std::string> titles;
    for (const CATDialogDriver::Box& box : CATDialogDriver::GetShownBoxes()) {
      const std::string title = box.title.StdString();
      titles.push_back(title.substr(0, title.find(' ', title.find(' ') + 1)));
    }
    CATDialogDriver::Reset();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    return titles;
  }

  QKTUpdateRunHandle m_spRun;
  QKTUpdateRunSynchronizationCreator m_PreviousCreator = nullptr;
  int m_Runs = 0;
};

TEST_F(ClassAttrsParentNumberTest, APartNumberEqualToAParentsIsRefusedBeforeTheHandOver) {
  const struct {
    const char* name;
    const char* upload;  // the part number whose file the PDM asked for
    const char* value;   // entered as the part number
    bool refused;
  } rows[] = {
      {"the parent assembly's number", "P-1", "ASM-1", true},
      {"a number of its own", "P-1", "P-2", false},
      {"the part's own number is no parent's", "P-1", "P-1", false},
      {"no upload asked for: no parent to compare with", "", "ASM-1", false},
      {"an upload of a part number no product has: no parent found", "NOBODY", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    StartRun(row.upload);
    QKTCreateClassAttrsDialog* pDialog = nullptr;
    const HRESULT hrOpen = QKTCreateClassAttrsDialog::OpenForSynchronization(QKTSyncClassAttrsRequest(), m_spRun, &pDialog);
    ASSERT_EQ(hrOpen, S_OK) << AttachedMessage(hrOpen);
    ASSERT_NE(pDialog, nullptr);
    ASSERT_NE(pDialog->GetFormAttrListCont(), nullptr);
    QKTDialogElementContainer* pField = nullptr;
    ASSERT_EQ(pDialog->GetFormAttrListCont()->GetSingleValueDialogElementPtr("number", &pField), S_OK);
    ASSERT_EQ(pField->SetValue(row.value, TRUE), S_OK);
    EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
    const bool bClosed = pDialog->IsDestructionRequested() != 0;
    QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_INVALID;
    ASSERT_EQ(TSTCurrentWaitingSync()->m_State.GetTransactionStatus(&Status, nullptr), S_OK);
    if (row.refused) {
      EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Error 1103"});
      EXPECT_FALSE(bClosed);
      EXPECT_TRUE(TSTCurrentWaitingSync()->m_Calls.empty());
      EXPECT_NE(Status, QKT_TRANSACTION_STATUS_WORKING);
      EXPECT_EQ(pDialog->GetButtonSensitivity(CATDlgDialog::OK), CATDlgEnable);
      CATDialog::Destroy(pDialog);
    } else {
      EXPECT_TRUE(TakeBoxes().empty());
      EXPECT_TRUE(bClosed);
      EXPECT_EQ(TSTCurrentWaitingSync()->m_Calls, std::vector<std::string>{"Continue"});
      EXPECT_EQ(Status, QKT_TRANSACTION_STATUS_WORKING);
    }
    CATDialogDriver::EndEvent();
    m_spRun.reset();
    TSTCurrentWaitingSync().reset();
  }
}

}  // namespace

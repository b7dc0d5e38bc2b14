// The fixture of the form tests: a schema of the test's forms and data sources, an exchange
// map, the application frame (message boxes take it as parent) and a host dialog that holds the
// forms. Message boxes are recorded by the dialog driver; a test reads them by message id.
#ifndef FormTestSupport_h
#define FormTestSupport_h

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATDlgDialog.h"
#include "CATDlgFrame.h"
#include "QKTGlobVarsUtil.h"
#include "QKTProcessTest.h"
#include "QKTSchema.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaUtil.h"
#include "TSTSchema.h"

class FormTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_ExMap.Ok());
    SetEnv("QKT_XMAP", m_ExMap.Path());
    CATApplicationFrame::CreateFrame();
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
    m_pDialog = new CATDlgDialog(nullptr, "FormTestDialog", 0);
  }
  void TearDown() override {
    if (m_pDialog) CATDialog::Destroy(m_pDialog);
    m_pDialog = nullptr;
    CATDialogDriver::EndEvent();
    ResetProcessState();
    CATApplicationFrame::DeleteFrame();
  }

  // The schema of the test: the standard head and iBody (forms, attributes, data sources).
  void UseSchema(const std::string& iBody, const std::string& iHeadExtra = std::string()) {
    WriteTextFile(m_SchemaFolder.File("schema.xml"), tst::TestSchema(tst::StdSchemaHead(), iHeadExtra + iBody + "<form name=\"Login\"/>"));
    SetEnv("QKT_SCHEMA_FILE", m_SchemaFolder.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
  }
  QKTSchemaForm* Form(const char* iName) {
    QKTSchema* pSchema = nullptr;
    HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    QKTSchemaForm* pForm = nullptr;
    if (pSchema) {
      EXPECT_EQ(pSchema->GetFormPtr(iName, &pForm), S_OK) << iName;
    }
    return pForm;
  }
  static std::vector<std::string> BoxMessages() {
    std::vector<std::string> messages;
    for (const CATDialogDriver::Box& box : CATDialogDriver::GetShownBoxes())
      messages.push_back(box.message.StdString());
    return messages;
  }

  TempFolder m_ExMap;
  TempFolder m_SchemaFolder;
  CATDlgDialog* m_pDialog = nullptr;
};

#endif

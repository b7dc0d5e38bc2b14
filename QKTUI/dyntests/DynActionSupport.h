// The fixture of the dynamic-action tests: forms whose data sources and OKAY methods the
// loopback PDM service answers, the application services' own hooks with the result window
// recorded, and helpers that find the dialogs the way a user sees them.
#ifndef DynActionSupport_h
#define DynActionSupport_h

#include <string>
#include <vector>

#include "CATCommand.h"
#include "CATDialogDriver.h"
#include "CATDictionary.h"
#include "CATDlgDialog.h"
#include "ServerFormSupport.h"
#include "TSTUserInterfaceHooks.h"

class DynActionTest : public ServerFormTest {
 protected:
  void SetUp() override {
    ServerFormTest::SetUp();
    // The library's own form services (refresh button, reading a form) with the result window
    // and the selected rep node recorded.
    m_LibraryHooks = QKTUserInterfaceUtil::SetHooks(QKTUserInterfaceHooks());
    QKTUserInterfaceUtil::SetHooks(m_LibraryHooks);
    m_pHooks = new TSTUserInterfaceHooksScope();
    QKTUserInterfaceHooks hooks = QKTUserInterfaceUtil::SetHooks(QKTUserInterfaceHooks());
    hooks.GetAllDialogContainerAttributes = m_LibraryHooks.GetAllDialogContainerAttributes;
    hooks.CheckAttributeValues = m_LibraryHooks.CheckAttributeValues;
    hooks.GetRefreshButtonFlag = m_LibraryHooks.GetRefreshButtonFlag;
    QKTUserInterfaceUtil::SetHooks(hooks);
  }
  void TearDown() override {
    CATDialogDriver::Reset();
    delete m_pHooks;
    m_pHooks = nullptr;
    QKTUserInterfaceUtil::SetHooks(m_LibraryHooks);
    ServerFormTest::TearDown();
  }

  // The schema of UseServerSchema under the customization "Dyn", whose catalog translates the
  // display names of the tests' actions.
  void UseDynSchema(const std::string& iBody) {
    UseServerSchema(iBody);
    std::string text = ReadTextFile(m_SchemaFolder.File("schema.xml"));
    const std::string from = "customization=\"Std\"";
    text.replace(text.find(from), from.size(), "customization=\"Dyn\"");
    WriteTextFile(m_SchemaFolder.File("schema.xml"), text);
    QKTGlobVarsUtil::SetPdmCustomization("Dyn");
  }
  // Starts the command by its factory name as a header does and lets the host activate it;
  // true when the command has ended by then (the host released it).
  static bool StartCommand(const char* iClass, void* ipArgument = nullptr) {
    CATBaseUnknown* pCmd = CATCreateCommandByName(iClass, ipArgument);
    EXPECT_NE(pCmd, nullptr) << iClass;
    if (!pCmd) return false;
    pCmd->AddRef();
    CATDialogDriver::EndEvent();
    return pCmd->Release() == 0;
  }
  static CATDlgDialog* Dialog(const char* iName) { return CATDialogDriver::FindDialog(iName); }
  // The <function> element of every dynamicInvoke request the service received, in order.
  std::vector<std::string> InvokeTexts() const {
    std::vector<std::string> texts;
    for (const pdmserver::PdmReceivedRequest& request : m_Server.Received()) {
      if (request.operation != "invoke") continue;
      const std::string body = request.Part("request").value_or("");
      const size_t from = body.find("<function"), to = body.find("</function>");
      if (from == std::string::npos || to == std::string::npos) continue;
      texts.push_back(body.substr(from, to + 11 - from));
    }
    return texts;
  }

  QKTUserInterfaceHooks m_LibraryHooks;
  TSTUserInterfaceHooksScope* m_pHooks = nullptr;
};

#endif

// Fixture of the product-structure tests: stand-in product files in a temporary exchange map,
// the doubles of the add-in's product views reset, products found by name, failure matchers
// for the internal errors by their texts, and a trace capture.
#ifndef PsnTreeTestSupport_h
#define PsnTreeTestSupport_h

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATSession.h"
#include "FileTestSupport.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTProcessTest.h"
#include "TSTPsnDoubles.h"

// The internal error of a missing interface (QKT_CHECK_VAR) on the handle named iHandle.
MATCHER_P(IsNullHandleFailure, iHandle, std::string(negation ? "is not" : "is") + " the null handle " + std::string(iHandle)) {
  if (!FAILED(arg)) {
    *result_listener << "which is a success";
    return false;
  }
  const std::string id = AttachedMessageId(arg);
  const std::string handle = AttachedParameter(arg);
  *result_listener << "whose attached message id is \"" << id << "\" with the first parameter \"" << handle << "\"";
  return id == QKT_NO_INTERFACE_ERR && handle == std::string(iHandle);
}

// The internal error of a failed call named iCall (QKT_CHECK_HR on a failure without error).
MATCHER_P(IsFailedCall, iCall, std::string(negation ? "is not" : "is") + " the failed call " + std::string(iCall)) {
  if (!FAILED(arg)) {
    *result_listener << "which is a success";
    return false;
  }
  const std::string id = AttachedMessageId(arg);
  const std::string call = AttachedParameter(arg);
  *result_listener << "whose attached message id is \"" << id << "\" with the first parameter \"" << call << "\"";
  return id == QKT_HRESULT_FAILED_ERR && call == std::string(iCall);
}

class PsnTreeTest : public QKTProcessTest {
 protected:
  PsnTreeTest() { TSTPsnWorld::Reset(); }
  ~PsnTreeTest() override {
    if (m_bRedirected) QKTDebugUtil::SetOutputStream(m_pPreviousStream);
    TSTPsnWorld::Reset();
    (void)Delete_Session("test");  // always succeeds
  }

  void Write(const std::string& iName, const std::string& iText) {
    ASSERT_TRUE(WriteTextFile(m_xmap.File(iName), iText));
  }
  CATDocument* Open(const std::string& iName) {
    CATDocument* pDoc = nullptr;
    HRESULT hr = CATDocumentServices::OpenDocument(m_xmap.File(iName).c_str(), pDoc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return pDoc;
  }
  // The document of that file in the session, null when it is not loaded.
  CATDocument* Loaded(const std::string& iName) {
    CATSession* pSession = GetPtrSession();
    return pSession ? pSession->FindByStorageName(m_xmap.File(iName).c_str()) : nullptr;
  }
  static CATIProduct_var Root(CATDocument* pDoc);
  // The instance of that name anywhere below the product (host children, all levels).
  static CATIProduct_var Find(const CATIProduct_var& spTop, const std::string& iName) {
    std::unique_ptr<CATListValCATBaseUnknown_var> all(spTop->GetAllChildren());
    for (int i = 1; i <= all->Size(); ++i) {
      CATIProduct_var spChild((*all)[i]);
      CATUnicodeString usName;
      if (!!spChild && SUCCEEDED(spChild->GetPrdInstanceName(usName)) && usName.StdString() == iName) return spChild;
    }
    ADD_FAILURE() << "no instance " << iName;
    return CATIProduct_var();
  }

  // Opens the print gate and collects the trace until the end of the test.
  void TraceOn() {
    QKTDebugUtil::ResetForTest();
    SetEnv("QKT_DEBUG", "ON");
    m_pPreviousStream = QKTDebugUtil::SetOutputStream(&m_Trace);
    m_bRedirected = true;
    { QKTDebugUtil first("PsnTreeTest::TraceOn", 0); }
  }
  std::string Trace() const { return m_Trace.str(); }

  qkt_file_test::ExchangeMap m_xmap;

 private:
  std::ostringstream m_Trace;
  std::ostream* m_pPreviousStream = nullptr;
  bool m_bRedirected = false;
};

inline CATIProduct_var PsnTreeTest::Root(CATDocument* pDoc) {
  CATIProduct_var spRoot;
  if (pDoc) {
    EXPECT_EQ(QKTDocUtil::GetDocumentRootProduct(*pDoc, &spRoot), S_OK);
  }
  return spRoot;
}

#endif

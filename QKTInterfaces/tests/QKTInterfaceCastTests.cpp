// Handle casts to the add-in's interfaces on a component that implements some of them.
#include <gtest/gtest.h>

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTIContainerContent.h"
#include "QKTINodeCont.h"
#include "QKTINodeFactory.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNodeCont.h"
#include "TSTInterfaceStubs.h"

namespace {

int g_liveRelNodes = 0;
int g_liveRelNodeExtensions = 0;

}  // namespace

// A test component standing for a PDM relation node.
class TSTQktRelNode : public CATBaseUnknown {
  CATDeclareClass
 public:
  TSTQktRelNode() { ++g_liveRelNodes; }
  ~TSTQktRelNode() override { --g_liveRelNodes; }
};
CATImplementClass(TSTQktRelNode, Implementation, CATBaseUnknown, CATNull)

// Its data extension: a relation of class "TSTPartRel" with a left and a right object.
class TSTEPdmRelNodeOnQktRelNode : public TSTStubPdmRelNode {
  CATDeclareClass
 public:
  TSTEPdmRelNodeOnQktRelNode() : m_usKey("REL-1") { ++g_liveRelNodeExtensions; }
  ~TSTEPdmRelNodeOnQktRelNode() override { --g_liveRelNodeExtensions; }

  HRESULT GetNodeDescriptionString(CATUnicodeString* p) override { return Text(p, "relation REL-1"); }
  HRESULT GetPdmClass(CATUnicodeString* p) override { return Text(p, "TSTPartRel"); }
  HRESULT GetClassName(CATUnicodeString* p) override { return Text(p, "TSTPartRel"); }
  HRESULT GetDescriptionString(CATUnicodeString* p) override { return Text(p, "REL-1"); }
  HRESULT GetQktAttr(const CATUnicodeString&, unsigned char*, const unsigned char&, unsigned char*,
                     const unsigned char&) override {
    return E_FAIL;
  }
  HRESULT GetQktAttr(const CATUnicodeString&, CATListValCATUnicodeString*, const unsigned char&, unsigned char*,
                     const unsigned char&) override {
    return E_FAIL;
  }
  HRESULT GetQktAttr(const CATUnicodeString&, CATUnicodeString*, const unsigned char&, unsigned char*,
                     const unsigned char&) override {
    return E_FAIL;
  }
  HRESULT SetPdmKey() override { return S_OK; }
  const CATUnicodeString& GetPdmKey() override { return m_usKey; }
  unsigned int GetPdmKeyHash() override { return 42u; }

  HRESULT SetLeftObject(const QKTIPdmObjNode_var& sp) override {
    m_spLeft = sp;
    return S_OK;
  }
  HRESULT SetRightObject(const QKTIPdmObjNode_var& sp) override {
    m_spRight = sp;
    return S_OK;
  }
  HRESULT GetLeftObject(QKTIPdmObjNode_var* p) override {
    if (!p) return E_POINTER;
    *p = m_spLeft;
    return S_OK;
  }
  HRESULT GetRightObject(QKTIPdmObjNode_var* p) override {
    if (!p) return E_POINTER;
    *p = m_spRight;
    return S_OK;
  }
  HRESULT GetRelationAttr(CATUnicodeString* p, CATUnicodeString*) override { return Text(p, "TSTPartRel"); }
  HRESULT IsA(const CATUnicodeString& usClass, unsigned char* pbIsA) override {
    if (!pbIsA) return E_POINTER;
    *pbIsA = (usClass == "TSTPartRel" || usClass == "TSTRel") ? 1 : 0;
    return S_OK;
  }

 private:
  static HRESULT Text(CATUnicodeString* p, const char* text) {
    if (!p) return E_POINTER;
    *p = text;
    return S_OK;
  }
  CATUnicodeString m_usKey;
  QKTIPdmObjNode_var m_spLeft;
  QKTIPdmObjNode_var m_spRight;
};
CATImplementClass(TSTEPdmRelNodeOnQktRelNode, DataExtension, CATBaseUnknown, TSTQktRelNode)
CATImplementTIE(QKTIPdmRelNode, TSTEPdmRelNodeOnQktRelNode)

namespace {

class InterfaceCast : public ::testing::Test {
 protected:
  void SetUp() override {
    CATBaseUnknown* raw = nullptr;
    ASSERT_EQ(CATInstantiateComponent("TSTQktRelNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&raw)), S_OK);
    m_spRelNode = raw;
    raw->Release();
  }
  void TearDown() override {
    m_spRelNode = CATBaseUnknown_var();
    EXPECT_EQ(g_liveRelNodes, 0);
    EXPECT_EQ(g_liveRelNodeExtensions, 0);
  }
  CATBaseUnknown_var m_spRelNode;
};

TEST_F(InterfaceCast, ImplementedInterfaceAnswersThroughItsHandle) {
  QKTIPdmRelNode_var spRel(m_spRelNode);
  ASSERT_FALSE(!spRel);
  EXPECT_TRUE(spRel == m_spRelNode);

  CATUnicodeString usClass;
  EXPECT_EQ(spRel->GetPdmClass(&usClass), S_OK);
  EXPECT_EQ(usClass, "TSTPartRel");
  unsigned char bIsA = 0;
  EXPECT_EQ(spRel->IsA("TSTRel", &bIsA), S_OK);
  EXPECT_EQ(bIsA, 1);
  EXPECT_EQ(spRel->IsA("TSTDocRel", &bIsA), S_OK);
  EXPECT_EQ(bIsA, 0);
  EXPECT_EQ(spRel->GetPdmKey(), "REL-1");
  EXPECT_EQ(spRel->GetPdmKeyHash(), 42u);
  // The component's class query stays reachable beside the relation-class test.
  EXPECT_STREQ(spRel->IsA(), "TSTEPdmRelNodeOnQktRelNode");

  // The same extension answers every cast of the same component.
  QKTIPdmRelNode_var spAgain(m_spRelNode);
  EXPECT_EQ(spAgain.GetPointer(), spRel.GetPointer());
  EXPECT_EQ(g_liveRelNodeExtensions, 1);
}

// A relation node is no object node: the cast gives a null handle, which is not an error.
TEST_F(InterfaceCast, MissingInterfaceGivesNullHandle) {
  QKTIPdmRelNode_var spRel(m_spRelNode);
  ASSERT_FALSE(!spRel);

  QKTIPdmObjNode_var spObj;
  EXPECT_NO_THROW(spObj = spRel);
  EXPECT_TRUE(!spObj);
  EXPECT_TRUE(spObj == NULL_var);
  QKTIPdmObjNode_var spFromRaw(m_spRelNode.GetPointer());
  EXPECT_TRUE(!spFromRaw);

  void* pv = reinterpret_cast<void*>(1);
  EXPECT_EQ(m_spRelNode->QueryInterface(IID_QKTIPdmObjNode, &pv), E_NOINTERFACE);
  EXPECT_EQ(pv, nullptr);

  // The relation node hands a null handle through its relation operations unchanged.
  EXPECT_EQ(spRel->SetLeftObject(spObj), S_OK);
  QKTIPdmObjNode_var spLeft;
  EXPECT_EQ(spRel->GetLeftObject(&spLeft), S_OK);
  EXPECT_TRUE(!spLeft);
}

// The three interfaces without operations are implemented by nothing.
TEST_F(InterfaceCast, InterfacesWithoutOperationsAlwaysCastToNull) {
  QKTIPdmRelNode_var spRel(m_spRelNode);
  QKTIContainerContent_var spContent(spRel);
  QKTINodeCont_var spNodeCont(m_spRelNode);
  QKTINodeFactory_var spFactory(m_spRelNode.GetPointer());
  EXPECT_TRUE(!spContent);
  EXPECT_TRUE(!spNodeCont);
  EXPECT_TRUE(!spFactory);
  // A null handle casts to a null handle.
  QKTINodeFactory_var spFromNull(NULL_var);
  EXPECT_TRUE(!spFromNull);
}

// Handles keep the component and its extension alive; releasing the last one frees both.
TEST_F(InterfaceCast, InterfaceHandleOutlivesTheComponentHandle) {
  QKTIPdmRelNode_var spRel(m_spRelNode);
  m_spRelNode = CATBaseUnknown_var();
  EXPECT_EQ(g_liveRelNodes, 1);
  EXPECT_EQ(spRel->GetPdmKey(), "REL-1");
  spRel = QKTIPdmRelNode_var();
  EXPECT_EQ(g_liveRelNodes, 0);
  EXPECT_EQ(g_liveRelNodeExtensions, 0);
}

}  // namespace

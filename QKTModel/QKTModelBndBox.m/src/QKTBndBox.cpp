// The bounding-box object "QKTBndBox": a cuboid (a corner and the three edges leaving it), a
// marked flag and the identifier of the rep node it stands for; shown as a cuboid whose colour
// tells marked (245) from unmarked (244) boxes, named by its alias. Its context menu offers the
// Mark and UnMark entries; it has no property editor; it is shown, hidden and selected as the
// host's adapters do it, alone (nothing is shown or hidden with it).
#include <new>

#include "CATCmdContainer.h"
#include "CATCmdSeparator.h"
#include "CATCmdStarter.h"
#include "CATExtIContextualMenu.h"
#include "CATExtIModelEvents.h"
#include "CATExtISelectShow.h"
#include "CATExtIVisProperties.h"
#include "CATI3DGeoVisu.h"
#include "CATIAlias.h"
#include "CATICreateInstance.h"
#include "CATIRootProperties.h"
#include "CATMathPoint.h"
#include "CATRep.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIBndBox.h"

class QKTBndBox : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(QKTBndBox, Implementation, CATBaseUnknown, CATNull)

class QKTEBndBoxOnBndBox : public QKTIBndBox {
  CATDeclareClass
 public:
  HRESULT SetOrigin(const CATMathPoint& iOrigin) override {
    m_Origin = iOrigin;
    return S_OK;
  }
  HRESULT SetVector1(const CATMathVector& iVector) override {
    m_Vector1 = iVector;
    return S_OK;
  }
  HRESULT SetVector2(const CATMathVector& iVector) override {
    m_Vector2 = iVector;
    return S_OK;
  }
  HRESULT SetVector3(const CATMathVector& iVector) override {
    m_Vector3 = iVector;
    return S_OK;
  }
  HRESULT GetOrigin(CATMathPoint& oOrigin) override {
    oOrigin = m_Origin;
    return S_OK;
  }
  HRESULT GetVector1(CATMathVector& oVector) override {
    oVector = m_Vector1;
    return S_OK;
  }
  HRESULT GetVector2(CATMathVector& oVector) override {
    oVector = m_Vector2;
    return S_OK;
  }
  HRESULT GetVector3(CATMathVector& oVector) override {
    oVector = m_Vector3;
    return S_OK;
  }
  unsigned char IsMarked() override { return m_bMarked; }
  HRESULT SetMarked(const unsigned char& ibMarked) override {
    m_bMarked = ibMarked;
    return S_OK;
  }
  CATUnicodeString GetRepNodeId() override { return m_usRepNodeId; }
  HRESULT SetRepNodeId(const CATUnicodeString& iusRepNodeId) override {
    m_usRepNodeId = iusRepNodeId;
    return S_OK;
  }

 private:
  CATMathPoint m_Origin{0, 0, 0};
  CATMathVector m_Vector1{1, 0, 0};
  CATMathVector m_Vector2{0, 1, 0};
  CATMathVector m_Vector3{0, 0, 1};
  unsigned char m_bMarked = 0;
  CATUnicodeString m_usRepNodeId;
};
CATImplementClass(QKTEBndBoxOnBndBox, DataExtension, CATBaseUnknown, QKTBndBox)
CATImplementTIE(QKTIBndBox, QKTEBndBoxOnBndBox)

class QKTEAliasOnBndBox : public CATIAlias {
  CATDeclareClass
 public:
  CATUnicodeString GetAlias() override { return m_usAlias; }
  void SetAlias(const CATUnicodeString& iName) override { m_usAlias = iName; }

 private:
  CATUnicodeString m_usAlias;
};
CATImplementClass(QKTEAliasOnBndBox, DataExtension, CATBaseUnknown, QKTBndBox)
CATImplementTIE(CATIAlias, QKTEAliasOnBndBox)

class QKTE3DGeoVisuOnBndBox : public CATI3DGeoVisu {
  CATDeclareClass
 public:
  CATRep* BuildRep() override {
    QKTDebugUtil debug("QKTE3DGeoVisuOnBndBox::BuildRep", 0);
    QKTIBndBox_var spIBndBox(this);
    if (!spIBndBox) return nullptr;
    CATMathPoint Origin;
    CATMathVector Vector1, Vector2, Vector3;
    // The accessors cannot fail; a box reads its own fields.
    (void)spIBndBox->GetOrigin(Origin);
    (void)spIBndBox->GetVector1(Vector1);
    (void)spIBndBox->GetVector2(Vector2);
    (void)spIBndBox->GetVector3(Vector3);
    CAT3DCuboidRep* pRep = new CAT3DCuboidRep(CATMathPointf(Origin), CATMathVectorf(Vector1), CATMathVectorf(Vector2),
                                              CATMathVectorf(Vector3), 2);
    pRep->SetColor(spIBndBox->IsMarked() ? 245 : 244);
    return pRep;
  }
};
CATImplementClass(QKTE3DGeoVisuOnBndBox, DataExtension, CATBaseUnknown, QKTBndBox)
CATImplementTIE(CATI3DGeoVisu, QKTE3DGeoVisuOnBndBox)

class QKTECreateInstanceOnBndBox : public CATICreateInstance {
  CATDeclareClass
 public:
  HRESULT CreateInstance(void** oppInstance) override {
    QKTBndBox* pBox = new (std::nothrow) QKTBndBox();
    if (!pBox) return E_OUTOFMEMORY;
    *oppInstance = pBox;
    return S_OK;
  }
};
CATImplementClass(QKTECreateInstanceOnBndBox, CodeExtension, CATBaseUnknown, QKTBndBox)
CATImplementTIE(CATICreateInstance, QKTECreateInstanceOnBndBox)

// No property editor applies to a box.
class QKTERootPropertiesOnBndBox : public CATIRootProperties {
  CATDeclareClass
 public:
  CATListValCATString GetListOfEditors() override {
    QKTDebugUtil debug("QKTERootPropertiesOnBndBox::GetListOfEditors", 0);
    return CATListValCATString();
  }
};
CATImplementClass(QKTERootPropertiesOnBndBox, DataExtension, CATBaseUnknown, QKTBndBox)
CATImplementTIE(CATIRootProperties, QKTERootPropertiesOnBndBox)

// The menu of a box, built anew on every request: a separator, then Mark and UnMark. Both entries
// are always there; their headers decide whether they are available. The extension owns the
// menu it handed out last.
class QKTEContextualMenuOnBndBox : public CATExtIContextualMenu {
  CATDeclareClass
 public:
  ~QKTEContextualMenuOnBndBox() override { ReleaseMenu(); }
  HRESULT GetContextualMenu(CATCmdContainer** oppMenu) override {
    if (!oppMenu) return E_POINTER;
    *oppMenu = nullptr;
    ReleaseMenu();
    CATCmdContainer* pMenu = new CATCmdContainer("QKTContextMenu", CATCmdAccess::Persistent);
    CATCmdSeparator* pSeparator = new CATCmdSeparator("NULL", CATCmdAccess::Persistent);
    pMenu->SetChild(pSeparator);
    CATCmdStarter* pMark = new CATCmdStarter("QKTMarkBndBoxSubMenuStr", CATCmdAccess::Persistent);
    pMark->SetCommand("QKTPdmWksCtxMarkBndBoxCmdHdr", 0);
    pSeparator->SetNext(pMark);
    CATCmdStarter* pUnMark = new CATCmdStarter("QKTUnMarkBndBoxSubMenuStr", CATCmdAccess::Persistent);
    pUnMark->SetCommand("QKTPdmWksCtxUnMarkBndBoxCmdHdr", 0);
    pMark->SetNext(pUnMark);
    m_pMenu = pMenu;
    *oppMenu = pMenu;
    return S_OK;
  }

 private:
  void ReleaseMenu() {
    if (m_pMenu) m_pMenu->Release();
    m_pMenu = nullptr;
  }
  CATCmdContainer* m_pMenu = nullptr;
};
CATImplementClass(QKTEContextualMenuOnBndBox, DataExtension, CATBaseUnknown, QKTBndBox)
CATImplementTIE(CATIContextualMenu, QKTEContextualMenuOnBndBox)

// Nothing is shown or hidden together with a box.
class QKTESelectShowOnBndBox : public CATExtISelectShow {
  CATDeclareClass
 public:
  HRESULT GetElementsToShow(CATPathElement*, CATBaseUnknown*** oElements, int* oCount) override {
    if (oElements) *oElements = nullptr;
    if (oCount) *oCount = 0;
    QKT_RETURN_FAIL;
  }
};
CATImplementClass(QKTESelectShowOnBndBox, DataExtension, CATBaseUnknown, QKTBndBox)
CATImplementTIE(CATISelectShow, QKTESelectShowOnBndBox)

class QKTEModelEventsOnBndBox : public CATExtIModelEvents {
  CATDeclareClass
};
CATImplementClass(QKTEModelEventsOnBndBox, DataExtension, CATBaseUnknown, QKTBndBox)
CATImplementTIE(CATIModelEvents, QKTEModelEventsOnBndBox)

class QKTEVisPropertiesOnBndBox : public CATExtIVisProperties {
  CATDeclareClass
};
CATImplementClass(QKTEVisPropertiesOnBndBox, DataExtension, CATBaseUnknown, QKTBndBox)
CATImplementTIE(CATIVisProperties, QKTEVisPropertiesOnBndBox)

/*
 * Remembers a selection together with the window it was made in. The constructor chosen sets
 * m_SelectionWindow: none of the handles gives NO_WINDOW, a product with its PDM nodes gives
 * CATIA_WINDOW, and a rep node gives QKT_WINDOW. That value decides which members count, and each
 * of the two WasSelected queries hands out its handles only for its own window. HasSamePdmNode and
 * AddRepNode require a selection from the QKT window, whereas HasSameCatiaPartNumber goes by the
 * product handle alone.
 */
#include "QKTSelectedNodeInfo.h"

#include "CATError.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"

QKTSelectedNodeInfo::QKTSelectedNodeInfo() : m_SelectionWindow(NO_WINDOW) {}

// The handles are stored without a check, so any of them may be null.
QKTSelectedNodeInfo::QKTSelectedNodeInfo(const CATIProduct_var& ispIProduct,
                                         const QKTIPdmRelNode_var& ispIPdmRelNodeOnPartRel,
                                         const QKTIPdmObjNode_var& ispIPdmObjNodeOnPartObj,
                                         const QKTIPdmObjNode_var& ispIPdmObjNodeOnFileObj)
    : m_SelectionWindow(CATIA_WINDOW),
      m_spIProduct(ispIProduct),
      m_spIPdmRelNodeOnPartRel(ispIPdmRelNodeOnPartRel),
      m_spIPdmObjNodeOnPartObj(ispIPdmObjNodeOnPartObj),
      m_spIPdmObjNodeOnFileObj(ispIPdmObjNodeOnFileObj) {
  QKTDebugUtil debug("QKTSelectedNodeInfo::QKTSelectedNodeInfo (CATIA_WINDOW)", 0);
}

// Finds the PDM node behind the rep node once and keeps both. A null rep node, a failed lookup or
// an empty result leaves the constructor by an exception, so creating this kind of object needs a
// CATTry around it.
QKTSelectedNodeInfo::QKTSelectedNodeInfo(const QKTIRepNode_var& spIRepNode) : m_SelectionWindow(QKT_WINDOW) {
  QKTDebugUtil debug("QKTSelectedNodeInfo::QKTSelectedNodeInfo (QKT_WINDOW)", 0);
  CATTry {
    QKT_CHECK_VAR_THROW(spIRepNode);
    HRESULT hr = spIRepNode->GetPdmNode(&m_spIPdmNode, TRUE, NULL);
    QKT_CHECK_HR_THROW(hr, "spIRepNode->GetPdmNode");
    QKT_CHECK_VAR_THROW(m_spIPdmNode);
    m_ListOfRepNodes.Append(spIRepNode);
  }
  CATCatch(CATError, pError) {
    if (QKTDebugUtil::GetDebugStatus())
      QKTDebugUtil::OutputString("QKTSelectedNodeInfo::QKTSelectedNodeInfo -> [" + pError->GetNLSMessage() + "]");
    m_SelectionWindow = NO_WINDOW;
    m_spIPdmNode = NULL_var;
    m_ListOfRepNodes.RemoveAll();
    // Passed on so that the caller gets no half-built object: one that was constructed this way
    // has a PDM node.
    CATRethrow;
  }
  CATEndTry;
}

QKTSelectedNodeInfo::QKTSelectedNodeInfo(const QKTSelectedNodeInfo& iOther) = default;
QKTSelectedNodeInfo& QKTSelectedNodeInfo::operator=(const QKTSelectedNodeInfo& iOther) = default;

QKTSelectedNodeInfo::~QKTSelectedNodeInfo() { m_ListOfRepNodes.RemoveAll(); }

// Compares the window and every stored handle, including the list of rep nodes. Two equal objects
// therefore become unequal as soon as AddRepNode is called on one of them.
int QKTSelectedNodeInfo::operator==(const QKTSelectedNodeInfo& iOther) const {
  QKTDebugUtil debug("QKTSelectedNodeInfo::operator==", 0);
  return m_SelectionWindow == iOther.m_SelectionWindow && m_spIProduct == iOther.m_spIProduct &&
         m_spIPdmRelNodeOnPartRel == iOther.m_spIPdmRelNodeOnPartRel &&
         m_spIPdmObjNodeOnPartObj == iOther.m_spIPdmObjNodeOnPartObj &&
         m_spIPdmObjNodeOnFileObj == iOther.m_spIPdmObjNodeOnFileObj && m_spIPdmNode == iOther.m_spIPdmNode &&
         m_ListOfRepNodes == iOther.m_ListOfRepNodes;
}

int QKTSelectedNodeInfo::operator!=(const QKTSelectedNodeInfo& iOther) const {
  QKTDebugUtil debug("QKTSelectedNodeInfo::operator!=", 0);
  return !(*this == iOther);
}

// The flag is always written, but the handles only for a selection in the CATIA window; otherwise
// the caller's variables keep their old content. Each handle pointer may be NULL if that handle is
// not wanted.
HRESULT QKTSelectedNodeInfo::WasSelectedInCatiaWindow(unsigned char* pbWasSelectedInCatiaWindow,
                                                      CATIProduct_var* pspIProduct,
                                                      QKTIPdmRelNode_var* pspIPdmRelNodeOnPartRel,
                                                      QKTIPdmObjNode_var* pspIPdmObjNodeOnPartObj,
                                                      QKTIPdmObjNode_var* pspIPdmObjNodeOnFileObj) const {
  QKTDebugUtil debug("QKTSelectedNodeInfo::WasSelectedInCatiaWindow", 0);
  QKT_ASSERT(pbWasSelectedInCatiaWindow != NULL);
  *pbWasSelectedInCatiaWindow = m_SelectionWindow == CATIA_WINDOW ? TRUE : FALSE;
  if (m_SelectionWindow == CATIA_WINDOW) {
    if (pspIProduct) *pspIProduct = m_spIProduct;
    if (pspIPdmRelNodeOnPartRel) *pspIPdmRelNodeOnPartRel = m_spIPdmRelNodeOnPartRel;
    if (pspIPdmObjNodeOnPartObj) *pspIPdmObjNodeOnPartObj = m_spIPdmObjNodeOnPartObj;
    if (pspIPdmObjNodeOnFileObj) *pspIPdmObjNodeOnFileObj = m_spIPdmObjNodeOnFileObj;
  }
  QKT_RETURN_OK;
}

// The counterpart for the QKT window, with the same rule: for another window the outputs stay
// untouched and the call still succeeds. The list contains the rep node from the constructor
// followed by those added later.
HRESULT QKTSelectedNodeInfo::WasSelectedInQktWindow(unsigned char* pbWasSelectedInQktWindow, QKTIPdmNode_var* pspIPdmNode,
                                                    CATListValCATBaseUnknown_var* pListOfRepNodes) const {
  QKTDebugUtil debug("QKTSelectedNodeInfo::WasSelectedInQktWindow", 0);
  QKT_ASSERT(pbWasSelectedInQktWindow != NULL);
  *pbWasSelectedInQktWindow = m_SelectionWindow == QKT_WINDOW ? TRUE : FALSE;
  if (m_SelectionWindow != QKT_WINDOW) QKT_RETURN_OK;
  if (pspIPdmNode) {
    *pspIPdmNode = m_spIPdmNode;
    QKT_CHECK_VAR(*pspIPdmNode);
  }
  if (pListOfRepNodes) *pListOfRepNodes = m_ListOfRepNodes;
  QKT_RETURN_OK;
}

// Compares part numbers and not the products themselves, so two different products with the same
// number give TRUE.
HRESULT QKTSelectedNodeInfo::HasSameCatiaPartNumber(const CATIProduct_var& spIProduct,
                                                    unsigned char* pbHasSameCatiaPartNumber) const {
  QKTDebugUtil debug("QKTSelectedNodeInfo::HasSameCatiaPartNumber", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pbHasSameCatiaPartNumber != NULL);
  // A selection without a product has no part number to compare; the answer is FALSE and not an
  // error.
  if (!m_spIProduct) {
    *pbHasSameCatiaPartNumber = FALSE;
    QKT_RETURN_OK;
  }
  *pbHasSameCatiaPartNumber = m_spIProduct->GetPartNumber() == spIProduct->GetPartNumber() ? TRUE : FALSE;
  QKT_RETURN_OK;
}

// Looks up the PDM node of spIRepNode with the same arguments as the constructor and compares it
// with the stored one. Different rep nodes that lead to the same PDM node give TRUE.
HRESULT QKTSelectedNodeInfo::HasSamePdmNode(const QKTIRepNode_var& spIRepNode, unsigned char* pbHasSamePdmNode) const {
  QKTDebugUtil debug("QKTSelectedNodeInfo::HasSamePdmNode", 0);
  QKT_CHECK_VAR(spIRepNode);
  QKT_ASSERT(pbHasSamePdmNode != NULL);
  // For the other windows m_spIPdmNode is not set, and the comparison below would say nothing.
  QKT_ASSERT(m_SelectionWindow == QKT_WINDOW);
  QKTIPdmNode_var spIPdmNode;
  HRESULT hr = spIRepNode->GetPdmNode(&spIPdmNode, TRUE, NULL);
  QKT_CHECK_HR(hr, "spIRepNode->GetPdmNode");
  *pbHasSamePdmNode = spIPdmNode == m_spIPdmNode ? TRUE : FALSE;
  QKT_RETURN_OK;
}

// Extends the selection by a further rep node while m_spIPdmNode stays as it is. Whether the new
// node belongs to the same PDM node is not tested here, and adding a node twice gives two entries.
HRESULT QKTSelectedNodeInfo::AddRepNode(const QKTIRepNode_var& spIRepNode) {
  QKTDebugUtil debug("QKTSelectedNodeInfo::AddRepNode", 0);
  QKT_CHECK_VAR(spIRepNode);
  QKT_ASSERT(m_SelectionWindow == QKT_WINDOW);
  m_ListOfRepNodes.Append(spIRepNode);
  QKT_RETURN_OK;
}

// The non-BOM reference children of a product: the part numbers it has now, the list stored at
// load (or at its last synchronization) in the session index, and those of that list it has
// lost since.
#include <string>
#include <unordered_set>

#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTILinkToQkt.h"
#include "QKTIPsnNode.h"
#include "QKTLoadManager.h"
#include "QKTPsnTreeUtil.h"
#include "QKTTraceUtil.h"

// Tells which non-BOM reference children a product has lost by comparing part numbers with a list
// kept in the load manager. SetCurrentNonBomRefChildPartNumbers stores that list under the
// product's part number, and GetDeletedNonBomRefChildPartNumbers reads it back and returns what
// the product no longer has. Both take the present state from GetCurrentNonBomRefChildPartNumbers.
// The stored list is the baseline: once it is stored anew, earlier losses no longer show.
HRESULT QKTPsnTreeUtil::GetCurrentNonBomRefChildPartNumbers(const CATIProduct_var& spIProductOnPsnNode,
                                                            CATListValCATUnicodeString* pPartNumbers) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetCurrentNonBomRefChildPartNumbers", 0);
  QKT_CHECK_VAR(spIProductOnPsnNode);
  QKT_ASSERT(pPartNumbers != NULL);
  pPartNumbers->RemoveAll();

  QKTIPsnNode_var spIPsnNode(spIProductOnPsnNode);
  QKT_CHECK_VAR(spIPsnNode);
  CATListValCATBaseUnknown_var ChildNodes;
  QKT_CHECK_HR(spIPsnNode->GetDirectReferenceChildNodes(&ChildNodes, QKT_BOM_TYPE_NONBOM, NULL),
               "spIPsnNode->GetDirectReferenceChildNodes");
  for (int i = 1; i <= ChildNodes.Size(); ++i) {
    QKTILinkToQkt_var spILinkToQktOnChildNode(ChildNodes[i]);
    QKT_CHECK_VAR(spILinkToQktOnChildNode);
    CATUnicodeString usPartNumber;
    // A child whose part number can't be read is traced and left out while the call still
    // succeeds, so the list can be shorter than the number of children.
    if (FAILED(spILinkToQktOnChildNode->GetCatiaPartNumberForLink(&usPartNumber, 0))) {
      CATUnicodeString usPosition;
      usPosition.BuildFromNum(i);
      QKT_TRACE("QKTPsnTreeUtil::GetCurrentNonBomRefChildPartNumbers (i:" + usPosition + ", " +
                QKTTraceUtil::GetNodeString(ChildNodes[i], 0) + ") -> spILinkToQktOnChildNode->GetCatiaPartNumberForLink !");
      continue;
    }
    pPartNumbers->Append(usPartNumber);
  }
  QKT_RETURN_OK;
}

HRESULT QKTPsnTreeUtil::SetCurrentNonBomRefChildPartNumbers(const CATIProduct_var& spIProductOnPsnNode) {
  QKTDebugUtil debug("QKTPsnTreeUtil::SetCurrentNonBomRefChildPartNumbers", 0);
  QKT_CHECK_VAR(spIProductOnPsnNode);
  QKTIPsnNode_var spIPsnNode(spIProductOnPsnNode);
  QKT_CHECK_VAR(spIPsnNode);
  CATUnicodeString usPsnNodeType;
  QKT_CHECK_HR(spIPsnNode->GetPsnNodeType(&usPsnNodeType, NULL), "spIPsnNode->GetPsnNodeType");
  // Other node types succeed without a stored list.
  if (usPsnNodeType != usCATPRODUCT) QKT_RETURN_OK;

  const CATUnicodeString usParentPartNumber = spIProductOnPsnNode->GetPartNumber();
  // The part number is the key of the stored list, so an empty one is refused before anything is
  // stored.
  QKT_ASSERT(usParentPartNumber != "");
  CATListValCATUnicodeString PartNumbers;
  QKT_CHECK_HR(GetCurrentNonBomRefChildPartNumbers(spIProductOnPsnNode, &PartNumbers),
               "GetCurrentNonBomRefChildPartNumbers");
  QKT_CHECK_HR(g_QKTLoadManager.SetNonBomRefChildPartNumbersAtLoad(usParentPartNumber, PartNumbers),
               "g_QKTLoadManager.SetNonBomRefChildPartNumbersAtLoad");
  QKT_RETURN_OK;
}

// The key of the stored list comes from the caller and is not read from the product, so it has to
// be the part number under which the list was stored.
HRESULT QKTPsnTreeUtil::GetDeletedNonBomRefChildPartNumbers(const CATIProduct_var& spIProductOnPsnNode,
                                                            const CATUnicodeString& usPartNumber,
                                                            CATListValCATUnicodeString* pPartNumbers) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetDeletedNonBomRefChildPartNumbers", 0);
  QKT_CHECK_VAR(spIProductOnPsnNode);
  QKT_ASSERT(pPartNumbers != NULL);
  QKT_ASSERT(usPartNumber != "");
  pPartNumbers->RemoveAll();

  CATListValCATUnicodeString Current;
  QKT_CHECK_HR(GetCurrentNonBomRefChildPartNumbers(spIProductOnPsnNode, &Current), "GetCurrentNonBomRefChildPartNumbers");
  CATListValCATUnicodeString AtLoad;
  QKT_CHECK_HR(g_QKTLoadManager.GetNonBomRefChildPartNumbersAtLoad(usPartNumber, &AtLoad),
               "g_QKTLoadManager.GetNonBomRefChildPartNumbersAtLoad");

  // The current part numbers as a set, so the comparison stays linear.
  std::unordered_set<std::string> CurrentSet;
  for (int i = 1; i <= Current.Size(); ++i) CurrentSet.insert(Current[i].StdString());
  // With A, B, C stored and A, C, D present now, the result is B. D is new and is not reported.
  // The result keeps the order of the stored list.
  for (int i = 1; i <= AtLoad.Size(); ++i)
    if (!CurrentSet.count(AtLoad[i].StdString())) pPartNumbers->Append(AtLoad[i]);
  QKT_RETURN_OK;
}

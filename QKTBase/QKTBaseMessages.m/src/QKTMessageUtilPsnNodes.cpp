// User messages about products that the synchronization refreshes or replaces (see
// QKTMessageUtil.h).
#include "CATIProduct.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPsnNode.h"
#include "QKTMessageUtil.h"
#include "QKTMessageUtilFrame.h"
#include "QKTPsnTreeUtil.h"

namespace {

// The parent part number and instance name of the product, and the file name of its
// structure's root; throws when one cannot be had.
void ProductTexts(const CATIProduct_var& spIProduct, CATUnicodeString* pusParentPartNumber,
                  CATUnicodeString* pusInstanceName, CATUnicodeString* pusRootFileName) {
  // The two texts of the node itself are always fetched, and any failure leaves as an exception,
  // so callers wrap this helper in CATTry.
  QKT_CHECK_HR_THROW(QKTPsnTreeUtil::GetInstanceAttributes(spIProduct, pusParentPartNumber, pusInstanceName),
                     "QKTPsnTreeUtil::GetInstanceAttributes");
  // Passing NULL for the root file name skips the climb to the root. ReplacePsnNode does so, as
  // its message does not mention the file, and thus cannot fail on the root.
  if (!pusRootFileName) return;
  CATIProduct_var spIProductOnRoot;
  QKT_CHECK_HR_THROW(QKTPsnTreeUtil::GetPsnRootNode(spIProduct, &spIProductOnRoot), "QKTPsnTreeUtil::GetPsnRootNode");
  // Building this handle from another interface asks the root object for QKTIPsnNode. The handle
  // stays unset if the object does not offer it, hence the check before its use.
  QKTIPsnNode_var spIPsnNodeOnRoot(spIProductOnRoot);
  QKT_CHECK_VAR_THROW(spIPsnNodeOnRoot);
  CATUnicodeString usNodeType;  // not used
  // The file name is the second output of the query for the node type; the type is taken only
  // because the call demands a place for it.
  QKT_CHECK_HR_THROW(spIPsnNodeOnRoot->GetPsnNodeType(&usNodeType, pusRootFileName), "spIPsnNodeOnRoot->GetPsnNodeType");
}

CATError* RefreshMessage(const char* iScope, const char* iMsgId, const CATIProduct_var& spIProduct,
                         const CATUnicodeString& usText) {
  // All three texts must be had or no message is made. The first parameter then joins two of them,
  // for example "A100/B200.1" for the instance B200.1 under the part A100.
  CATUnicodeString usParentPartNumber, usInstanceName, usRootFileName;
  CATTry { ProductTexts(spIProduct, &usParentPartNumber, &usInstanceName, &usRootFileName); }
  CATCatch(CATError, pCaught) {
    QKT_TRACE(CATUnicodeString(iScope) + " FAILED");
    return NULL;
  }
  CATEndTry
  return QKTMakeUserMessage<QKTInformation>(iScope, iMsgId,
                                            {usParentPartNumber + "/" + usInstanceName, usText, usRootFileName});
}

}  // namespace

CATError* QKTMessageUtil::RefreshPsnNode(const CATIProduct_var& spIProduct, const CATUnicodeString& iusText) {
  QKTDebugUtil debug("QKTMessageUtil::RefreshPsnNode-1", 0);
  return RefreshMessage("QKTMessageUtil::RefreshPsnNode-1", "QKTMessageUtil.RefreshPsnNode1_1072", spIProduct,
                        iusText);
}

// Chooses the message by the number of texts. None gives "-", one gives that text, and both use
// the same id as the overload for a single text. From two on the texts are joined and the second
// id is used. The list counts from 1, so iTexts[1] is its first entry.
CATError* QKTMessageUtil::RefreshPsnNode(const CATIProduct_var& spIProduct, const CATListValCATUnicodeString& iTexts) {
  QKTDebugUtil debug("QKTMessageUtil::RefreshPsnNode-2", 0);
  if (iTexts.Size() < 2)
    return RefreshMessage("QKTMessageUtil::RefreshPsnNode-2", "QKTMessageUtil.RefreshPsnNode1_1072", spIProduct,
                          iTexts.Size() == 1 ? iTexts[1] : CATUnicodeString("-"));
  CATUnicodeString usJoined;
  StringListToString(iTexts, &usJoined, 20);
  return RefreshMessage("QKTMessageUtil::RefreshPsnNode-2", "QKTMessageUtil.RefreshPsnNode2_1073", spIProduct,
                        usJoined);
}

// Passes the instance name first and the parent part number second, as two separate parameters,
// whereas RefreshMessage joins them with the parent in front.
CATError* QKTMessageUtil::ReplacePsnNode(const CATIProduct_var& spIProduct, const CATUnicodeString& iusText) {
  QKTDebugUtil debug("QKTMessageUtil::ReplacePsnNode", 0);
  CATUnicodeString usParentPartNumber, usInstanceName;
  CATTry { ProductTexts(spIProduct, &usParentPartNumber, &usInstanceName, NULL); }
  // If the parent or instance name cannot be read, the caller gets NULL and no partly filled
  // message.
  CATCatch(CATError, pCaught) {
    QKT_TRACE("QKTMessageUtil::ReplacePsnNode FAILED");
    return NULL;
  }
  CATEndTry
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::ReplacePsnNode", "QKTMessageUtil.ReplacePsnNode_1076",
                                            {usInstanceName, usParentPartNumber});
}

// The PDM values of a new part written into its CATIA reference.
#include "CATIProduct.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPsnNode.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSyncUtil.h"

namespace {

// Turns the write-standard-properties switch on for its scope and off at its end, whatever way
// the scope is left.
class WritePsnNodeStdPropsScope {
 public:
  WritePsnNodeStdPropsScope() { (void)QKTGlobVarsUtil::SetWritePsnNodeStdProps(1); }  // always succeeds
  ~WritePsnNodeStdPropsScope() { (void)QKTGlobVarsUtil::SetWritePsnNodeStdProps(0); }  // always succeeds
  WritePsnNodeStdPropsScope(const WritePsnNodeStdPropsScope&) = delete;
  WritePsnNodeStdPropsScope& operator=(const WritePsnNodeStdPropsScope&) = delete;
};

}  // namespace

HRESULT QKTPsnTreeUtil::SetPdmPropertiesToPsnNode(const QKTIPdmNode_var& spIPdmNodeOnProdStrucNode,
                                                  CATIProduct_var* pspIProductOnPsnNode) {
  QKTDebugUtil debug("QKTPsnTreeUtil::SetPdmPropertiesToPsnNode", 0);
  QKT_CHECK_VAR(spIPdmNodeOnProdStrucNode);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnPsnNode);
  CATIProduct_var spIProductOnReference;
  QKT_CHECK_HR(GetReferencePsnNode(*pspIProductOnPsnNode, &spIProductOnReference, 1, 0), "GetReferencePsnNode");
  QKT_CHECK_VAR(spIProductOnReference);

  const WritePsnNodeStdPropsScope WriteStdProps;
  // Marked as compared already, so that a changed part takes the PDM values too.
  QKTIPsnNode_var spIPsnNodeOnReference(spIProductOnReference);
  QKT_CHECK_VAR(spIPsnNodeOnReference);
  QKT_CHECK_HR(spIPsnNodeOnReference->SetReferenceCatiaAttrsChecked(1),
               "spIPsnNodeOnReference->SetReferenceCatiaAttrsChecked");
  QKT_CHECK_HR(QKTSyncUtil::CheckCatiaReferenceProperties(spIPdmNodeOnProdStrucNode, &spIProductOnReference),
               "QKTSyncUtil::CheckCatiaReferenceProperties");
  QKT_RETURN_OK;
}

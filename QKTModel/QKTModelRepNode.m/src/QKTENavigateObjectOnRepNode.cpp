#include "QKTENavigateObjectOnRepNode.h"

#include <memory>

#include "CATError.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIRepNode.h"

QKTENavigateObjectOnRepNode::QKTENavigateObjectOnRepNode() = default;
QKTENavigateObjectOnRepNode::~QKTENavigateObjectOnRepNode() = default;

namespace {

// The display string of a rep node, "?" when it cannot be had: a label is always drawn.
CATUnicodeString DisplayStringOrMark(const QKTIRepNode_var& spIRepNode) {
  CATUnicodeString usDisplayString;
  if (FAILED(spIRepNode->GetDisplayString(&usDisplayString))) return CATUnicodeString("?");
  return usDisplayString;
}

unsigned char ShowRelationsOrThrow() {
  unsigned char bShowRelations = 1;
  QKT_CHECK_HR_THROW(QKTGlobVarsUtil::GetShowRelations(&bShowRelations), "QKTGlobVarsUtil::GetShowRelations");
  return bShowRelations;
}

}  // namespace

CATListValCATUnicodeString* QKTENavigateObjectOnRepNode::GetIdentificators() {
  QKTDebugUtil debug("QKTENavigateObjectOnRepNode::GetIdentificators", 0);
  auto pLabels = std::make_unique<CATListValCATUnicodeString>();
  CATTry {
    QKTIRepNode_var spIRepNodeOnThis(this);
    QKT_CHECK_VAR_THROW(spIRepNodeOnThis);
    CATUnicodeString usLabel;
    if (!ShowRelationsOrThrow()) {
      QKTIRepNode_var spIRepNodeOnParent;
      if (SUCCEEDED(spIRepNodeOnThis->GetParent(&spIRepNodeOnParent)) && !!spIRepNodeOnParent)
        usLabel = DisplayStringOrMark(spIRepNodeOnParent) + " / ";
    }
    usLabel += DisplayStringOrMark(spIRepNodeOnThis);
    pLabels->Append(usLabel);
  }
  CATCatch(CATError, pError) {
    // The error pool owns the error; the host gets no label for this node.
    QKT_TRACE(pError->GetNLSMessage());
    return NULL;
  }
  CATEndTry;
  return pLabels.release();
}

CATListValCATBaseUnknown_var* QKTENavigateObjectOnRepNode::GetChildren() {
  QKTDebugUtil debug("QKTENavigateObjectOnRepNode::GetChildren", 0);
  auto pChildren = std::make_unique<CATListValCATBaseUnknown_var>();
  CATTry {
    QKTIRepNode_var spIRepNodeOnThis(this);
    QKT_CHECK_VAR_THROW(spIRepNodeOnThis);
    if (ShowRelationsOrThrow()) {
      QKT_CHECK_HR_THROW(spIRepNodeOnThis->GetDirectChildren(pChildren.get()), "spIRepNodeOnThis->GetDirectChildren");
    } else {
      unsigned char bRepresentsPdmObjNode = 0;
      // A rep node that shows no PDM node has nothing to show below it.
      if (FAILED(spIRepNodeOnThis->RepresentsPdmObjNode(&bRepresentsPdmObjNode))) return NULL;
      QKT_ASSERT_THROW(bRepresentsPdmObjNode);
      CATListValCATBaseUnknown_var DirectChildren;
      QKT_CHECK_HR_THROW(spIRepNodeOnThis->GetDirectChildren(&DirectChildren), "spIRepNodeOnThis->GetDirectChildren");
      for (int i = 1; i <= DirectChildren.Size(); ++i) {
        QKTIRepNode_var spIRepNodeOnDirectChild(DirectChildren[i]);
        QKT_CHECK_VAR_THROW(spIRepNodeOnDirectChild);
        unsigned char bRepresentsPdmRelNode = 0;
        if (FAILED(spIRepNodeOnDirectChild->RepresentsPdmRelNode(&bRepresentsPdmRelNode, NULL))) return NULL;
        QKT_ASSERT_THROW(bRepresentsPdmRelNode);
        CATListValCATBaseUnknown_var TmpRepNodeList;
        QKT_CHECK_HR_THROW(spIRepNodeOnDirectChild->GetDirectChildren(&TmpRepNodeList),
                           "spIRepNodeOnDirectChild->GetDirectChildren");
        // A relation rep node without its object: the folded level cannot be drawn.
        if (TmpRepNodeList.Size() < 1) QKTThrowAssertionFailed("TmpRepNodeList.Size() == 1", __LINE__, __FILE__);
        // Several objects below one relation: the one whose PDM node was touched last; ties
        // and indices that never rise above 0 keep the earlier entry.
        int bestIndex = 1;
        if (TmpRepNodeList.Size() > 1) {
          int bestActionIndex = 0;
          for (int j = 1; j <= TmpRepNodeList.Size(); ++j) {
            QKTIRepNode_var spIRepNodeOnTmp(TmpRepNodeList[j]);
            QKT_CHECK_VAR_THROW(spIRepNodeOnTmp);
            int actionIndex = 0;
            QKT_CHECK_HR_THROW(spIRepNodeOnTmp->GetPdmNodeActionIndex(&actionIndex),
                               "spIRepNodeOnTmp->GetPdmNodeActionIndex");
            if (actionIndex > bestActionIndex) {
              bestActionIndex = actionIndex;
              bestIndex = j;
            }
          }
        }
        QKTIRepNode_var spIRepNodeOnTmp(TmpRepNodeList[bestIndex]);
        QKT_CHECK_VAR_THROW(spIRepNodeOnTmp);
        pChildren->Append(TmpRepNodeList[bestIndex]);
      }
    }
  }
  CATCatch(CATError, pError) {
    // The error pool owns the error; the host shows no children below this node.
    QKT_TRACE(pError->GetNLSMessage());
    return NULL;
  }
  CATEndTry;
  if (pChildren->Size() == 0) return NULL;
  return pChildren.release();
}

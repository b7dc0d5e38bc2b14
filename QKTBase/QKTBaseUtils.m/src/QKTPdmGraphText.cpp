/*
 * Renders the objects and relations of a PDM node container as indented text, one line per visit
 * to a node. Objects without left relations are the roots and are walked depth first to the right;
 * objects that no root reaches follow afterwards, so closed rings appear too. Sorting by key keeps
 * the text independent of the container's order as long as keys differ. One GraphText gathers the
 * text and the printed objects across these walks, while the path vector holds just the ancestors
 * of the current object.
 */
#include "QKTPdmGraphText.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTInfoUtil.h"
#include "QKTNodesToRetrieve.h"

namespace {

// Gives an empty key for a node without the attributes interface; a failed GetKey is cleared
// instead of reported, so sorting and printing can go on.
std::string KeyOf(const CATBaseUnknown_var& ispNode) {
  QKTINodeAttributes_var spAttrs(ispNode);
  CATUnicodeString usKey;
  if (!!spAttrs && FAILED(spAttrs->GetKey(&usKey))) CATError::CATCleanLastError();
  return usKey.StdString();
}

void SortByKey(std::vector<CATBaseUnknown_var>& ioNodes) {
  std::stable_sort(ioNodes.begin(), ioNodes.end(),
                   [](const CATBaseUnknown_var& a, const CATBaseUnknown_var& b) { return KeyOf(a) < KeyOf(b); });
}

class GraphText {
 public:
  std::string m_Text;
  std::unordered_set<const CATBaseUnknown*> m_Printed;

  // Indents by two blanks per depth: object K1 of class Part with action index 3 at depth 2
  // becomes four blanks followed by "o K1 (Part) #3".
  HRESULT Line(const CATBaseUnknown_var& ispNode, const char* iKind, int iDepth, const char* iSuffix) {
    QKTIPdmNode_var spIPdmNode(ispNode);
    QKT_CHECK_VAR(spIPdmNode);
    CATUnicodeString usClass;
    QKT_CHECK_HR(spIPdmNode->GetClassName(&usClass), "spIPdmNode->GetClassName");
    int iActionIndex = 0;
    std::string index = "-";
    if (SUCCEEDED(QKTInfoUtil::GetActionIndex(spIPdmNode, &iActionIndex)))
      index = std::to_string(iActionIndex);
    else
      CATError::CATCleanLastError();  // never stamped: shown as such
    m_Text += std::string(2 * iDepth, ' ') + iKind + " " + KeyOf(ispNode) + " (" + usClass.StdString() + ") #" + index +
              iSuffix + "\n";
    return S_OK;
  }

  // Recursion stops at objects on the current path, not at those in m_Printed. An object shared by
  // two parents is therefore expanded under both, while the ring A, B, A ends with a second line
  // for A marked as a cycle.
  HRESULT Object(const CATBaseUnknown_var& ispObj, int iDepth, std::vector<const CATBaseUnknown*>& ioPath) {
    const CATBaseUnknown* pImpl = ispObj.Impl();
    const bool bCycle = std::find(ioPath.begin(), ioPath.end(), pImpl) != ioPath.end();
    QKT_CHECK_HR(Line(ispObj, "o", iDepth, bCycle ? " (cycle)" : ""), "Line");
    m_Printed.insert(pImpl);
    if (bCycle) QKT_RETURN_OK;
    ioPath.push_back(pImpl);
    QKTINodeRelations_var spRelations(ispObj);
    QKT_CHECK_VAR(spRelations);
    CATListValCATUnicodeString Names;
    QKT_CHECK_HR(spRelations->GetRightRelationNames(&Names, TRUE), "GetRightRelationNames");
    std::vector<CATBaseUnknown_var> Rels;
    for (int i = 1; i <= Names.Size(); ++i) {
      CATListValCATBaseUnknown_var Named;
      QKT_CHECK_HR(spRelations->GetRightNodeList(Names[i], &Named, ALL_NODES), "GetRightNodeList");
      for (int j = 1; j <= Named.Size(); ++j)
        if (!!QKTIPdmRelNode_var(Named[j])) Rels.push_back(Named[j]);
    }
    // Sorted once over the relations of all names together, so the order of the names has no
    // effect unless keys are equal.
    SortByKey(Rels);
    {
      for (const CATBaseUnknown_var& spRelNode : Rels) {
        QKTIPdmRelNode_var spRel(spRelNode);
        QKT_CHECK_HR(Line(spRelNode, "r", iDepth + 1, ""), "Line");
        QKTIPdmObjNode_var spRight;
        if (FAILED(spRel->GetRightObject(&spRight))) {
          CATError::CATCleanLastError();  // a relation without its object shows alone
          continue;
        }
        QKT_CHECK_HR(Object(spRight, iDepth + 2, ioPath), "Object");
      }
    }
    ioPath.pop_back();
    QKT_RETURN_OK;
  }
};

}  // namespace

HRESULT QKTPdmGraphText(const QKTIPdmNodeCont_var& ispIPdmNodeCont, CATUnicodeString* pusText) {
  QKT_ASSERT(pusText != NULL);
  QKT_CHECK_VAR(ispIPdmNodeCont);
  CATListValCATBaseUnknown_var All;
  QKT_CHECK_HR(ispIPdmNodeCont->GetAllPdmNodes(&All), "GetAllPdmNodes");
  // Roots are the objects without any left relation, whichever action brought them.
  std::vector<CATBaseUnknown_var> RootList, Rest;
  for (int i = 1; i <= All.Size(); ++i) {
    if (!QKTIPdmObjNode_var(All[i])) continue;
    QKTINodeRelations_var spRelations(All[i]);
    QKT_CHECK_VAR(spRelations);
    int iLeft = 0;
    QKT_CHECK_HR(spRelations->GetLeftRelationsCount(&iLeft, TRUE), "GetLeftRelationsCount");
    if (iLeft == 0) RootList.push_back(All[i]);
  }
  SortByKey(RootList);
  GraphText Text;
  std::vector<const CATBaseUnknown*> Path;
  for (const CATBaseUnknown_var& spRoot : RootList) QKT_CHECK_HR(Text.Object(spRoot, 0, Path), "Object");
  // What is left lies on or behind a ring. With A and B pointing at each other both land in Rest;
  // printing A also prints B, which is why the loop below asks m_Printed again.
  for (int i = 1; i <= All.Size(); ++i)
    if (!!QKTIPdmObjNode_var(All[i]) && !Text.m_Printed.count(All[i].Impl())) Rest.push_back(All[i]);
  SortByKey(Rest);
  for (const CATBaseUnknown_var& spObj : Rest)
    if (!Text.m_Printed.count(spObj.Impl())) QKT_CHECK_HR(Text.Object(spObj, 0, Path), "Object");
  *pusText = CATUnicodeString(Text.m_Text.c_str());
  QKT_RETURN_OK;
}

/*
 * Replaces the hook that shows an expand's results with one that turns each list into plain
 * strings and stores it. The scope resets the record and answer, installs the hook, and on its end
 * restores the previous one.
 */
#include "TSTExpandSeam.h"

#include "CATListOfCATBaseUnknown.h"
#include "QKTIRepNode.h"

namespace tstexpand {

std::vector<ShownList> g_ShownLists;
HRESULT g_HookResult = S_OK;

namespace {

HRESULT ShowList(const CATUnicodeString& iusClassName, const CATListValCATBaseUnknown_var& iObjectRepNodes,
                 const CATUnicodeString& iusTitle) {
  ShownList shown;
  shown.className = iusClassName.ConvertToChar();
  shown.title = iusTitle.ConvertToChar();
  // CATIA lists count from 1. A node that cannot be read still adds a placeholder, so positions in
  // the record match the list.
  for (int i = 1; i <= iObjectRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(iObjectRepNodes[i]);
    CATUnicodeString usText("<no rep node>");
    if (!!spIRepNode && FAILED(spIRepNode->GetDisplayString(&usText))) usText = "<no display string>";
    shown.nodes.push_back(usText.ConvertToChar());
  }
  g_ShownLists.push_back(shown);
  return g_HookResult;
}

}  // namespace
}  // namespace tstexpand

TSTExpandSeamScope::TSTExpandSeamScope() {
  tstexpand::g_ShownLists.clear();
  tstexpand::g_HookResult = S_OK;
  m_Previous = QKTExpandSeam::SetResultListHook(&tstexpand::ShowList);
}

TSTExpandSeamScope::~TSTExpandSeamScope() {
  QKTExpandSeam::SetResultListHook(m_Previous);
  // Copy what is needed before the scope ends; the record is gone afterwards.
  tstexpand::g_ShownLists.clear();
}

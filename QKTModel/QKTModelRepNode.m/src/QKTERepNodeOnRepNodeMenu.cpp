// The context-menu model of a rep node and the builders of its expand, custom-expand and
// context-create sub-menus. Not built yet: every operation answers E_NOTIMPL.
#include "QKTERepNodeOnRepNode.h"

HRESULT QKTERepNodeOnRepNode::InitContextMenuInfo(CATCmdAccess** /*ppCmdAccess*/) { return E_NOTIMPL; }

HRESULT QKTERepNodeOnRepNode::GetContextMenuInfo(CATListValQKTContextMenuInfo* /*pContextMenuInfos*/,
                                                 QKTContextMenuInfo* /*pContextMenuInfo*/,
                                                 CATListValQKTContextMenuInfo* /*pSubMenuInfos*/) {
  return E_NOTIMPL;
}

HRESULT QKTERepNodeOnRepNode::CreateExpandMenuItem(const unsigned char& /*ibMultipleExpand*/,
                                                   const unsigned char& /*ibSeparatorFirst*/,
                                                   const CATUnicodeString& /*iusSystem*/,
                                                   const CATUnicodeString& /*iusRelationName*/,
                                                   const CATUnicodeString& /*iusDirection*/,
                                                   const CATUnicodeString& /*iusRelationInfo*/,
                                                   CATCmdAccess*& /*pLastItem*/, CATCmdContainer* /*pSubMenu*/) {
  return E_NOTIMPL;
}

HRESULT QKTERepNodeOnRepNode::CreateCustomExpandMenuItem(const CATUnicodeString& /*iusSystem*/,
                                                         const CATUnicodeString& /*iusCustomization*/,
                                                         const CATUnicodeString& /*iusPdmTreeName*/,
                                                         CATCmdContainer* /*pSubMenu*/, CATCmdAccess*& /*pLastItem*/) {
  return E_NOTIMPL;
}

HRESULT QKTERepNodeOnRepNode::CreateCtxCreateMenuItem(const CATUnicodeString& /*iusSystem*/,
                                                      const CATUnicodeString& /*iusClassName*/,
                                                      CATCmdContainer* /*pSubMenu*/, CATCmdAccess*& /*pLastItem*/) {
  return E_NOTIMPL;
}

HRESULT QKTERepNodeOnRepNode::CreateExpandSubMenuItems(CATCmdAccess*& /*pLastSingleExpandItem*/,
                                                       CATCmdAccess*& /*pLastMultiExpandItem*/,
                                                       CATCmdContainer* /*pSingleExpandSubMenu*/,
                                                       CATCmdContainer* /*pMultiExpandSubMenu*/) {
  return E_NOTIMPL;
}

HRESULT QKTERepNodeOnRepNode::CreateCustomExpandSubMenuItem(CATCmdContainer* /*pCustomExpandSubMenu*/,
                                                            CATCmdAccess*& /*pLastItem*/) {
  return E_NOTIMPL;
}

HRESULT QKTERepNodeOnRepNode::CreateCtxCreateSubMenuItem(CATCmdContainer* /*pCtxCreateSubMenu*/,
                                                         CATCmdAccess*& /*pLastItem*/) {
  return E_NOTIMPL;
}

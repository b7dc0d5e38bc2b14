// The parent of the add-in's top-level dialogs: the application frame's document window.
#ifndef QKTDialogParent_h
#define QKTDialogParent_h

#include "CATApplicationFrame.h"

inline CATDialog* QKTApplicationDocumentWindow() {
  CATApplicationFrame* pFrame = CATApplicationFrame::GetFrame();
  return pFrame ? pFrame->GetApplicationDocument() : nullptr;
}

#endif

#include "CATDlgDocument.h"

#include "CATApplicationFrame.h"

CATImplementClass(CATDlgDocument, Implementation, CATDialog, CATNull)

CATDlgDocument::CATDlgDocument(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle) {}

CATDlgDocument::~CATDlgDocument() = default;

namespace {

CATDialog* MakeApplicationDocument(CATApplicationFrame*) { return new CATDlgDocument(nullptr, "ApplicationDocument"); }

void DestroyApplicationDocument(CATDialog* iWindow) { CATDialog::Destroy(iWindow); }

// Tells the application frame how its main window is made, as soon as this library is loaded.
const bool s_bMainWindowFactoryRegistered =
    (CATApplicationFrame::SetMainWindowFactory(&MakeApplicationDocument, &DestroyApplicationDocument), true);

}  // namespace

/*
 * Runs copy, paste and delete for a window through the CATICutAndPastable root container of its
 * document. Copy and delete collect the selected objects, take the first format the container
 * lists, let it work out the boundary, and then extract or remove that boundary. Copy leaves its
 * extract in one process-wide clipboard that paste reads, whichever window either runs on. A true
 * answer means that a container was found and asked, not that anything was copied, pasted or
 * deleted.
 */
#include "CATFrmEditCommands.h"

#include "CATCSO.h"
#include "CATDocument.h"
#include "CATFormat.h"
#include "CATFrmEditor.h"
#include "CATFrmWindow.h"
#include "CATICutAndPastable.h"
#include "CATInit.h"
#include "CATPathElement.h"

namespace {

CATBaseUnknown_var& Clipboard() {
  static CATBaseUnknown_var s_clipboard;
  return s_clipboard;
}

bool EditCommandFail(std::string* oError, const std::string& iText) {
  if (oError) *oError = iText;
  return false;
}

// The clipboard behaviour of the root container of the window's document.
CATICutAndPastable_var ContainerOf(CATFrmWindow* iWindow, std::string* oError) {
  CATFrmEditor* editor = iWindow ? iWindow->GetEditor() : nullptr;
  CATDocument* doc = editor ? editor->GetDocument() : nullptr;
  CATInit_var init(doc);
  CATBaseUnknown* container = !init ? nullptr : init->GetRootContainer("CATICutAndPastable");
  CATICutAndPastable_var answer(container);
  // Gives back the reference that came with the root container; this has to wait until answer has
  // been made from it.
  if (container) container->Release();
  if (!answer) EditCommandFail(oError, "the window's document has no container that copies, pastes or deletes");
  return answer;
}

// The last objects of the selected paths, in selection order.
CATListValCATBaseUnknown_var SelectedObjects(CATFrmWindow* iWindow) {
  CATListValCATBaseUnknown_var objects;
  // The editor is not tested here: ContainerOf must have succeeded for this window first, which it
  // does only when there is an editor with a document.
  CATCSO* cso = iWindow->GetEditor()->GetCSO();
  // The selection counts from 0, while the CATList classes used here count from 1, as in
  // FirstFormat.
  for (int i = 0; i < cso->GetSize(); ++i) {
    CATPathElement* path = dynamic_cast<CATPathElement*>((*cso)[i]);
    CATBaseUnknown* object = path ? path->CurrentElement() : (*cso)[i];
    if (object) objects.Append(CATBaseUnknown_var(object));
  }
  return objects;
}

// The first format of the list, null when it is empty.
const CATFormat* FirstFormat(const CATListPtrCATFormat& iFormats) { return iFormats.Size() ? iFormats[1] : nullptr; }

}  // namespace

bool CATFrmEditCopy(CATFrmWindow* iWindow, std::string* oError) {
  CATICutAndPastable_var container = ContainerOf(iWindow, oError);
  if (!container) return false;
  CATListValCATBaseUnknown_var objects = SelectedObjects(iWindow);
  const CATFormat* format = FirstFormat(container->ListExtractFormats(&objects));
  CATListValCATBaseUnknown_var boundary;
  (void)container->BoundaryExtract(boundary, &objects, format);  // the count is in the list
  // Whatever Extract answers replaces the former clipboard, also when nothing was selected.
  Clipboard() = container->Extract(boundary, format);
  return true;
}

bool CATFrmEditPaste(CATFrmWindow* iWindow, const CATListValCATBaseUnknown_var& iTargets, std::string* oError) {
  CATICutAndPastable_var container = ContainerOf(iWindow, oError);
  if (!container) return false;
  const CATFormat* format = FirstFormat(container->ListPasteFormats(Clipboard()));
  (void)container->Paste(Clipboard(), &iTargets, format);  // what a paste makes shows in the window
  return true;
}

// oRemoved may be null, and it is left untouched when the window has no suitable container.
bool CATFrmEditDelete(CATFrmWindow* iWindow, int* oRemoved, std::string* oError) {
  CATICutAndPastable_var container = ContainerOf(iWindow, oError);
  if (!container) return false;
  CATListValCATBaseUnknown_var objects = SelectedObjects(iWindow);
  const CATFormat* format = FirstFormat(container->ListRemoveFormats(&objects));
  CATListValCATBaseUnknown_var boundary;
  (void)container->BoundaryRemove(boundary, &objects, format);  // the count is in the list
  const int removed = container->Remove(boundary, format);
  if (oRemoved) *oRemoved = removed;
  return true;
}

CATBaseUnknown_var CATFrmGetClipboardObject() { return Clipboard(); }

void CATFrmClearClipboard() { Clipboard() = NULL_var; }

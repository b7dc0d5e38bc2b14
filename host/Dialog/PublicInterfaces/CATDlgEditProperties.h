// The host's Edit Properties dialog: one tab page per editor that serves the selection.
//
// The editors are those the selected objects name (CATIRootProperties of each selected
// object, the last object of a selected path; every name once, in the order first named), each
// made by its factory on "CATEditorManager" (CATAfrCreatePropertyEditor). An editor that serves
// none of the selected objects (an empty extract) gets no page. For every other editor the
// dialog builds, in this order: the extract (ExtractFromSelection), a tab page named after the
// editor with the editor's page inside (a container named "EditorPage", BuildEditor), the tab's
// title (GetEditorTitle), the size hint (SetEditorSize) and the values (SetPropertyValue).
//
// The dialog is named "EditProperties" and has OK, Apply and Cancel:
//   OK                      every editor commits (CommitModification with its extract), then
//                           the dialog goes;
//   Apply                   every editor commits; the dialog stays;
//   Cancel, the close box   every editor cancels (CancelModification), then the dialog goes.
// The dialog holds one reference of each editor until it is destroyed.
//
// The shell reaches it through the header "CATEditPropertiesHdr" (command class
// "CATEditPropertiesCmd"), which opens it for the current window's selection and makes it the
// current dialog of a session script (`command CATEditPropertiesHdr`, then `ok`, `apply`,
// `cancel` and the widget gestures).
#ifndef CATDlgEditProperties_h
#define CATDlgEditProperties_h

#include <string>

#include "CATListOfCATBaseUnknown.h"

class CATDlgDialog;

// Opens the dialog (shown) for the selection; null, with the reason in oError, when no editor
// serves it (nothing is opened then).
CATDlgDialog* CATDlgOpenEditProperties(const CATListValCATBaseUnknown_var& iSelection, std::string* oError);

// The selection of the current window's editor (its CSO, in selection order); empty without
// a current window.
CATListValCATBaseUnknown_var CATDlgCurrentSelection();

// Creates the header "CATEditPropertiesHdr" once (kept with the workbench's headers).
void CATDlgCreateEditPropertiesHeader();

#endif

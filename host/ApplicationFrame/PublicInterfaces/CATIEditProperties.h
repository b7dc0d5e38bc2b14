// The protocol of an editor in the host's Edit Properties dialog. The dialog asks each editor
// that an object of the selection names (CATIRootProperties) which of the selected objects it
// serves (ExtractFromSelection: the extract, in selection order), builds the editor's tab page
// (BuildEditor, with the page container as parent), titles the tab (GetEditorTitle), shows the
// values (SetPropertyValue), and when the user applies or ends the dialog commits or cancels
// (CommitModification, CancelModification, with the extract).
//
// CATEditor (CATIUserSettings.h) offers this interface through a TIE that forwards each method
// to the editor's operation of the same name.
#ifndef CATIEditProperties_h
#define CATIEditProperties_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATDialog;
class CATCommandGlobalUndo;

// How SetPropertyValue shows the values.
enum ModeReadWrite { ReadOnly = 0, ReadWrite = 1 };

CATDeclareHandler(CATIEditProperties, CATBaseUnknown)

class CATIEditProperties : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual void ExtractFromSelection(CATListValCATBaseUnknown_var& oExtract,
                                    const CATListValCATBaseUnknown_var* iSelection) = 0;
  virtual void BuildEditor(CATDialog* iEditorPage) = 0;
  virtual void SetPropertyValue(CATListValCATBaseUnknown_var& iExtract, ModeReadWrite iMode) = 0;
  virtual void CommitModification(CATListValCATBaseUnknown_var& iExtract) = 0;
  virtual void CancelModification(CATListValCATBaseUnknown_var& iExtract) = 0;
  virtual HRESULT OKToRepaintOnCommit(int& oOK) = 0;
  virtual void CloseWindowFromEditor() = 0;
  virtual CATUnicodeString GetEditorTitle() = 0;
  virtual void SetEditorSize(int& oSize) = 0;
  virtual CATCommandGlobalUndo* GetUndoFromEditor() = 0;
};

// The editor of that name as the Edit Properties dialog finds it: the first factory (an
// interface derived from CATIGenericFactory, a code extension that the dictionary files list
// on "CATEditorManager") that answers the name creates it, asked for "CATIEditProperties"; its
// CATIEditProperties interface (one reference, the caller's), or null when no factory makes it.
CATIEditProperties* CATAfrCreatePropertyEditor(const CATString& iEditorName);

// The interface of that name (as the dictionary registers it) of the object: one reference, the
// caller's, or null when the object does not offer it.
CATBaseUnknown* CATAfrQueryInterfaceByName(CATBaseUnknown* iObject, const CATString& iInterfaceName);

#endif

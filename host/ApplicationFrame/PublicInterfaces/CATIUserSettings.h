// The protocol of an editor in the host's Tools/Options dialog: the dialog builds the editor's
// page under a frame of its own (BuildEditor), shows the current values (SetUserSettingsValue),
// and when the user ends the dialog commits (OK) or cancels (Cancel) the changes; its Reset
// button returns the settings to the administrator's values (ResetUserSettingsValue) and shows
// them again. The repository arguments are the host's and may be null.
//
// CATEditor is the base of such editors: every operation does nothing, and the editor answers
// CATIUserSettings itself (no extension is needed). It is the base of the editors of the Edit
// Properties dialog as well (CATIEditProperties.h): it answers that interface through a TIE that
// forwards to its Edit Properties operations, which do nothing unless a derived editor says.
#ifndef CATIUserSettings_h
#define CATIUserSettings_h

#include "CATBaseUnknown.h"
#include "CATIEditProperties.h"

class CATDialog;
class CATSettingRepository;

CATDeclareHandler(CATIUserSettings, CATBaseUnknown)

class CATIUserSettings : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual void BuildEditor(CATDialog* iParent) = 0;
  virtual void SetUserSettingsValue(CATSettingRepository* iRepository) = 0;
  virtual void ResetUserSettingsValue() = 0;
  virtual void CommitModification(CATSettingRepository* iRepository) = 0;
  virtual void CancelModification(CATSettingRepository* iRepository) = 0;
};

class CATEditor : public CATIUserSettings {
  CATDeclareClass
 public:
  CATEditor();
  ~CATEditor() override;
  // CATIUserSettings is the editor itself; every other interface as for any component.
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override;

  void BuildEditor(CATDialog* iParent) override;
  void SetUserSettingsValue(CATSettingRepository* iRepository) override;
  void ResetUserSettingsValue() override;
  void CommitModification(CATSettingRepository* iRepository) override;
  void CancelModification(CATSettingRepository* iRepository) override;

  // The Edit Properties operations (CATIEditProperties through the editor's TIE). The base
  // serves nothing (an empty extract), titles its tab with its class name, and answers a size
  // hint of 0, no undo and OK to repaint.
  virtual void ExtractFromSelection(CATListValCATBaseUnknown_var& oExtract,
                                    const CATListValCATBaseUnknown_var* iSelection);
  virtual void SetPropertyValue(CATListValCATBaseUnknown_var& iExtract, ModeReadWrite iMode);
  virtual void CommitModification(CATListValCATBaseUnknown_var& iExtract);
  virtual void CancelModification(CATListValCATBaseUnknown_var& iExtract);
  virtual HRESULT OKToRepaintOnCommit(int& oOK);
  virtual void CloseWindowFromEditor();
  virtual CATUnicodeString GetEditorTitle();
  virtual void SetEditorSize(int& oSize);
  virtual CATCommandGlobalUndo* GetUndoFromEditor();
};

// The editor of that name as the host's Tools/Options dialog finds it: the first factory
// (an interface derived from CATIGenericFactory, a code extension that the dictionary files
// list on "CATEditorManager2" or "CATUserSettingsManager") that answers the name creates it;
// its CATIUserSettings interface (one reference, the caller's), or null when no factory makes
// it.
CATIUserSettings* CATAfrCreateUserSettingsEditor(const CATString& iEditorName);

#endif

// The PDM tabs of the host's Edit Properties dialog. QKTPropertyEditor shows the form
// "Properties" of a selected rep node's class (view only), QKTUpdateItemEditor its form
// "UpdateItem" (the tab's apply writes the changed values to the PDM). Both keep the rep nodes
// of the selected objects (in selection order) and show the first on their page in the PDM
// properties main frame; with several rep nodes the frame stays hidden and commit and cancel
// do nothing. A failed apply is shown in one message box (an internal error only in the trace).
//
// The host makes them through their factories, code extensions of "CATEditorManager"
// (QKTIPropertyEditorFactory, QKTIUpdateItemEditorFactory): each answers its editor's class name
// (exactly) and creates the editor as the interface it is asked for by name.
#ifndef QKTPropertyEditor_h
#define QKTPropertyEditor_h

#include "CATIGenericFactory.h"
#include "CATIUserSettings.h"
#include "CATListOfCATBaseUnknown.h"

class QKTPdmPropertiesMainFrame;

// What the two editors share; they differ in class name, form, mode, title and commit.
class QKTPdmPropertiesEditorBase : public CATEditor {
 public:
  ~QKTPdmPropertiesEditorBase() override;

  using CATEditor::CancelModification;
  using CATEditor::CommitModification;
  void ExtractFromSelection(CATListValCATBaseUnknown_var& oExtract,
                            const CATListValCATBaseUnknown_var* iSelection) override;
  void BuildEditor(CATDialog* iEditorPage) override;
  void SetPropertyValue(CATListValCATBaseUnknown_var& iExtract, ModeReadWrite iMode) override;
  void CommitModification(CATListValCATBaseUnknown_var& iExtract) override;
  void CancelModification(CATListValCATBaseUnknown_var& iExtract) override;
  void CloseWindowFromEditor() override;
  CATUnicodeString GetEditorTitle() override;
  void SetEditorSize(int& oSize) override;

  QKTPdmPropertiesMainFrame* GetMainFrame() const { return m_pPdmPropertiesMainFrame; }
  const CATListValCATBaseUnknown_var& GetSelectedRepNodes() const { return m_SelectedRepNodes; }

 protected:
  QKTPdmPropertiesEditorBase(const char* iClassName, unsigned char ibUpdateItem);

 private:
  // Builds the main frame for the first kept rep node on the remembered page.
  void BuildMainFrame(const char* iOperation);
  // Applies or cancels through the shown frame.
  void Pass(unsigned char ibCommit);

  const char* m_pClassName;
  unsigned char m_bUpdateItem;
  QKTPdmPropertiesMainFrame* m_pPdmPropertiesMainFrame;  // a child of the page, never deleted here
  CATListValCATBaseUnknown_var m_SelectedRepNodes;
  CATDialog* m_pEditorPage;  // not owned
};

class QKTPropertyEditor : public QKTPdmPropertiesEditorBase {
  CATDeclareClass
 public:
  QKTPropertyEditor();
  ~QKTPropertyEditor() override;
};

class QKTUpdateItemEditor : public QKTPdmPropertiesEditorBase {
  CATDeclareClass
 public:
  QKTUpdateItemEditor();
  ~QKTUpdateItemEditor() override;
};

CATDeclareHandler(QKTIPropertyEditorFactory, CATIGenericFactory)
class QKTIPropertyEditorFactory : public CATIGenericFactory {
  CATDeclareInterface
};

CATDeclareHandler(QKTIUpdateItemEditorFactory, CATIGenericFactory)
class QKTIUpdateItemEditorFactory : public CATIGenericFactory {
  CATDeclareInterface
};

#endif

// The editor of a document: one per document of the session, made on first request (the
// document's CATIEditor), shown in windows. When its document leaves the session its windows
// close and the editor keeps no document.
//
// An editor has four sets of objects: the current selection (GetCSO), the highlighted set
// (GetHSO), the preselected set (GetPSO) and the interactive set (GetISO); they live as long as
// the editor.
#ifndef CATFrmEditor_h
#define CATFrmEditor_h

#include <memory>

#include "CATBaseUnknown.h"

class CATCallbackManager;
class CATCSO;
class CATHSO;
class CATISO;
class CATPathElement;
class CATPSO;

class CATDocument;
class CATFrmWindow;

class CATFrmEditor : public CATBaseUnknown {
  CATDeclareClass
 public:
  // The editor of the current window of the current layout, null when there is none.
  static CATFrmEditor* GetCurrentEditor();
  // The editor of a document (made on demand; borrowed), null for a document outside the
  // session.
  static CATFrmEditor* GetEditorOf(CATDocument* iDocument);

  // The document shown (borrowed), null once it left the session.
  CATDocument* GetDocument() const { return m_document; }
  // A new window on this editor in the current layout (made on demand), which becomes the
  // current window; the first window of a document locks it (CATDocument::TakeShownLock). Null
  // when the editor has no document.
  CATFrmWindow* CreateDefaultWindow();

  explicit CATFrmEditor(CATDocument* iDocument);
  CATFrmEditor(const CATFrmEditor&) = delete;
  CATFrmEditor& operator=(const CATFrmEditor&) = delete;
  ~CATFrmEditor() override;

  // The sets of objects (borrowed; never null).
  CATCSO* GetCSO() const { return m_cso.get(); }
  CATHSO* GetHSO() const { return m_hso.get(); }
  CATPSO* GetPSO() const { return m_pso.get(); }
  CATISO* GetISO() const { return m_iso.get(); }
  // The UI-active object: a path owned by the editor, holding the document's first root
  // object (the root product of a product document) until somebody changes it; empty when the
  // document has no root or the editor none.
  CATPathElement& GetUIActiveObject();
  // The editor's compass (borrowed; it answers CATI3DCompass), made on first request; iIndex
  // is not used. Null after RemoveCompass (an editor without compass).
  CATBaseUnknown* GetCompass(int iIndex = 0);
  void RemoveCompass();
  // The editor's own callback manager (made on first request, released with the editor).
  CATCallbackManager* GetDefaultCallbackManager();

  // Used when the document leaves the session.
  void ForgetDocument() { m_document = nullptr; }

 private:
  CATDocument* m_document;
  std::unique_ptr<CATCSO> m_cso;
  std::unique_ptr<CATHSO> m_hso;
  std::unique_ptr<CATPSO> m_pso;
  std::unique_ptr<CATISO> m_iso;
  CATPathElement* m_uiActive = nullptr;  // counted
  CATBaseUnknown_var m_spCompass;
  bool m_bNoCompass = false;
  bool m_uiActiveSet = false;
};

#endif

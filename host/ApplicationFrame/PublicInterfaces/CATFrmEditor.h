// The editor of a document: one per document of the session, made on first request (the
// document's CATIEditor), shown in windows. When its document leaves the session its windows
// close and the editor keeps no document.
#ifndef CATFrmEditor_h
#define CATFrmEditor_h

#include "CATBaseUnknown.h"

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
  // current window. Null when the editor has no document.
  CATFrmWindow* CreateDefaultWindow();

  explicit CATFrmEditor(CATDocument* iDocument);
  CATFrmEditor(const CATFrmEditor&) = delete;
  CATFrmEditor& operator=(const CATFrmEditor&) = delete;
  ~CATFrmEditor() override;

  // Used when the document leaves the session.
  void ForgetDocument() { m_document = nullptr; }

 private:
  CATDocument* m_document;
};

#endif

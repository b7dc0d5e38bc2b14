// A window of the layout showing a document through its editor. Its base name is the title
// (the document's display name when made).
#ifndef CATFrmWindow_h
#define CATFrmWindow_h

#include "CATBaseUnknown.h"
#include "CATCollec.h"
#include "CATUnicodeString.h"

class CATFrmEditor;

class CATFrmWindow : public CATBaseUnknown {
  CATDeclareClass
 public:
  CATFrmWindow(CATFrmEditor* iEditor, const CATUnicodeString& iBaseName);
  CATFrmWindow(const CATFrmWindow&) = delete;
  CATFrmWindow& operator=(const CATFrmWindow&) = delete;
  ~CATFrmWindow() override;

  // The editor shown (borrowed), null for a window that was deleted.
  CATFrmEditor* GetEditor() const { return m_editor; }
  const CATUnicodeString& GetBaseName() const { return m_baseName; }
  void SetBaseName(const CATUnicodeString& iName) { m_baseName = iName; }
  // Closes the window: it leaves the layout (another window becomes current).
  void DeleteWindow();

  // Used by the layout when the window leaves it.
  void Detach();

 private:
  CATFrmEditor* m_editor;  // counted
  CATUnicodeString m_baseName;
};

CATLISTP_DECLARE(CATFrmWindow)

#endif

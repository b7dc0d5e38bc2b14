// Base of every dialog object: a named widget with a parent, a style and children. Nothing is
// drawn; a dialog is a plain object with its state.
//
// A dialog is created with new and belongs to its parent, which destroys its children when it
// is destroyed. RequestDelayedDestruction marks a dialog for destruction when the current
// event ends (ProcessDelayedDestructions, called by the driver at the end of each event).
#ifndef CATDialog_h
#define CATDialog_h

#include <vector>

#include "CATBaseUnknown.h"
#include "CATDlgUtility.h"
#include "CATString.h"

class CATDialog : public CATBaseUnknown {
  CATDeclareClass
 public:
  CATDialog(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  CATDialog(const CATDialog&) = delete;
  CATDialog& operator=(const CATDialog&) = delete;
  ~CATDialog() override;

  CATDialog* GetFather() const { return m_pFather; }
  const CATString& GetName() const { return m_name; }
  CATDlgStyle GetStyle() const { return m_style; }
  int GetChildCount() const { return static_cast<int>(m_children.size()); }
  // The child at iIndex (0-based, creation order), or null.
  CATDialog* GetChild(int iIndex) const;

  // Destroys the dialog and its children when the current event ends.
  void RequestDelayedDestruction();
  int IsDestructionRequested() const { return m_bDestructionRequested ? 1 : 0; }

  // Destroys every dialog whose destruction was requested; returns how many were destroyed.
  static int ProcessDelayedDestructions();
  // Destroys the dialog and its children now (the owner of a top-level dialog uses it).
  static void Destroy(CATDialog* iDialog);

 private:
  void DetachFromFather();
  CATDialog* m_pFather;
  CATString m_name;
  CATDlgStyle m_style;
  std::vector<CATDialog*> m_children;
  bool m_bDestructionRequested;
  bool m_bDestroyed;
};

#endif

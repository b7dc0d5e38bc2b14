// Base of every dialog object: a named widget with a parent, a style and children. Nothing is
// drawn; a dialog is a plain object with its state: grid cell, sensitivity, visibility,
// rectangle, title. A dialog is a command: the notifications of a widget climb its father
// chain (widget, frame, dialog), where callbacks registered with AddAnalyseNotificationCB
// take them.
//
// A dialog is created with new and belongs to its parent, which destroys its children when it
// is destroyed. RequestDelayedDestruction marks a dialog for destruction when the current
// event ends (ProcessDelayedDestructions, called by the driver at the end of each event).
//
// Texts. A widget's title is the text set with SetTitle; without one, the text of the key
// "<path>.Title" in the resource files of the nearest enclosing dialog that names resource
// files (GetResourceFilename level 0, 1, ... until an empty name), where <path> is the chain of
// object names below that dialog joined by "." (the dialog's own key is "Title"). Resource
// files are message catalogs of that name. A widget that shows a text and has neither shows
// its identifier (GetDisplayedTitle).
#ifndef CATDialog_h
#define CATDialog_h

#include <vector>

#include "CATCommand.h"
#include "CATDlgUtility.h"
#include "CATString.h"
#include "CATUnicodeString.h"

class CATDialog : public CATCommand {
  CATDeclareClass
 public:
  CATDialog(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  CATDialog(const CATDialog&) = delete;
  CATDialog& operator=(const CATDialog&) = delete;
  ~CATDialog() override;

  CATDialog* GetFather() const { return m_pFather; }
  CATDlgStyle GetStyle() const { return m_style; }
  int GetChildCount() const { return static_cast<int>(m_children.size()); }
  // The child at iIndex (0-based, creation order), or null.
  CATDialog* GetChild(int iIndex) const;
  CATDialog* GetChildFromChildNumber(int iIndex) const { return GetChild(iIndex); }

  // Grid cell in the father's grid. Without a call the dialog has no cell.
  void SetGridConstraints(int iRow, int iColumn, int iColumnSpan, int iRowSpan, CATDlgJustification iJustification);
  void SetGridConstraints(const CATDlgGridConstraints& iConstraints);
  const CATDlgGridConstraints& GetGridConstraints() const { return m_grid; }
  int HasGridConstraints() const { return m_bHasGrid ? 1 : 0; }

  // CATDlgEnable or CATDlgDisable; a dialog starts sensitive. A widget is usable only when it
  // and every father up to its window are sensitive (IsUsable).
  void SetSensitivity(CATULong iState);
  CATULong GetSensitivity() const { return m_sensitivity; }
  // CATDlgShow or CATDlgHide. Widgets start shown; windows (CATDlgDialog) start hidden.
  virtual void SetVisibility(CATULong iState);
  CATULong GetVisibility() const { return m_visibility; }
  // Sensitive and shown, and so is every father (the windows included).
  int IsUsable() const;

  void SetRectDimensions(int iX, int iY, int iDX, int iDY);
  void SetRectDimensions(const CATDlgRect& iRect) { m_rect = iRect; }
  void GetRectDimensions(CATDlgRect* oRect) const;

  void SetTitle(const CATUnicodeString& iTitle);
  // The title set, else the resource text, else the empty text.
  CATUnicodeString GetTitle() const;
  // The title, else the identifier: the text a label or a button shows.
  CATUnicodeString GetDisplayedTitle() const;

  // The resource file of this level of the dialog's class chain; the empty name ends the chain.
  // The base names none.
  virtual CATString GetResourceFilename(int iLevel = 0) const;

  // The content shown by the driver's printout after class, name, cell, style, sensitivity and
  // visibility (empty: nothing). A password never appears in it.
  virtual CATUnicodeString GetPrintedContent() const;

  // Destroys the dialog and its children when the current event ends.
  void RequestDelayedDestruction() override;
  int IsDestructionRequested() const { return m_bDestructionRequested ? 1 : 0; }
  // Destroyed (Destroy ran) while a handle still holds the object.
  int IsDestroyed() const { return m_bDestroyed ? 1 : 0; }

  // Destroys every dialog whose destruction was requested; returns how many were destroyed.
  static int ProcessDelayedDestructions();
  // Destroys the dialog and its children now (the owner of a top-level dialog uses it).
  static void Destroy(CATDialog* iDialog);

 protected:
  // Sends one of the widget's own notifications up its father chain; the notification stays
  // alive while it climbs, even when a callback destroys the widget.
  void RaiseNotification(CATNotification* iNotification);

 private:
  void DetachFromFather();
  CATDialog* m_pFather;
  CATDlgStyle m_style;
  std::vector<CATDialog*> m_children;
  CATDlgGridConstraints m_grid;
  bool m_bHasGrid;
  CATULong m_sensitivity;
  CATULong m_visibility;
  CATDlgRect m_rect;
  CATUnicodeString m_usTitle;
  bool m_bHasTitle;
  bool m_bDestructionRequested;
  bool m_bDestroyed;
};

#endif

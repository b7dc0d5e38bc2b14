// The options settings controller: the one process-wide object through which the five view
// options of "QKTOptions" are read and written, committed, rolled back and saved.
//
// GetQKTOptPropertyPageSettingCtrl hands out its QKTIOptPropertyPageSettingAtt (get and set of
// the options) or CATIIniSettingManagment (Commit, Rollback, ResetToAdminValues,
// SaveRepository); the caller owns the reference. The first request creates the controller,
// initializes it (the absent list-view and show-relations settings are written from the
// session's modes, when a user is logged in) and commits; the holder keeps it from then on.
//
// Getters: before a login S_OK without reading (the out value untouched); an absent setting is
// first written from the session's mode; the stored int is handed back. Setters write the
// setting and then switch the session's mode; "UseListView" and "UseShowRelations" take 0 or 1
// only; the three flag options store 1 for any non-zero flag. No repository, a refused value
// or a read or write that fails: E_FAIL.
#ifndef QKTIOptPropertyPageSettingAtt_h
#define QKTIOptPropertyPageSettingAtt_h

#include "CATBaseUnknown.h"

CATDeclareHandler(QKTIOptPropertyPageSettingAtt, CATBaseUnknown)

class QKTIOptPropertyPageSettingAtt : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT Initialize() = 0;
  virtual HRESULT GetUseListView(int& oUseListView) = 0;
  virtual HRESULT SetUseListView(const int& iUseListView) = 0;
  virtual HRESULT GetUseShowRelations(int& oUseShowRelations) = 0;
  virtual HRESULT SetUseShowRelations(const int& iUseShowRelations) = 0;
  virtual HRESULT GetUseHideShow(int& oUseHideShow) = 0;
  virtual HRESULT SetUseHideShow(const unsigned char& ibUseHideShow) = 0;
  virtual HRESULT GetUseActivateDeactivate(int& oUseActivateDeactivate) = 0;
  virtual HRESULT SetUseActivateDeactivate(const unsigned char& ibUseActivateDeactivate) = 0;
  virtual HRESULT GetUseShowCATDrawings(int& oUseShowCATDrawings) = 0;
  virtual HRESULT SetUseShowCATDrawings(const unsigned char& ibUseShowCATDrawings) = 0;
};

// The controller's interface of that id (QKTIOptPropertyPageSettingAtt or
// CATIIniSettingManagment) into *oppv, one reference for the caller. E_FAIL for a null out
// pointer; an internal error when the controller cannot be made or lacks the interface.
HRESULT GetQKTOptPropertyPageSettingCtrl(const IID& iIID, void** oppv);

// The five session modes as they stand, to be put back after a cancelled edit of the options.
struct QKTSessionModes {
  unsigned char listView = 0, showRelations = 0, showCATDrawings = 0, hideShow = 0, activateDeactivate = 0;
  static QKTSessionModes Capture();
  // Puts back each mode as the options settings hold it (rolled back to the last OK), or as
  // captured where they hold no usable value.
  void Restore() const;
};

#endif

// The holder of a settings controller: it keeps at most one controller component alive. The
// holder takes its own reference of what SetController gives and releases it when another
// controller is set and when the holder goes. GetController hands out the kept controller
// with a reference for the caller, who releases it (null while none is kept).
#ifndef CATIniCleanerSettingCtrl_h
#define CATIniCleanerSettingCtrl_h

#include "CATBaseUnknown.h"

class CATIniCleanerSettingCtrl {
 public:
  CATIniCleanerSettingCtrl() = default;
  CATIniCleanerSettingCtrl(const CATIniCleanerSettingCtrl&) = delete;
  CATIniCleanerSettingCtrl& operator=(const CATIniCleanerSettingCtrl&) = delete;
  ~CATIniCleanerSettingCtrl();

  CATBaseUnknown* GetController() const;
  void SetController(CATBaseUnknown* iController);

 private:
  CATBaseUnknown* m_pController = nullptr;
};

#endif

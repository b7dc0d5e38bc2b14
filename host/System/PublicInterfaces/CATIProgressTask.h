// Long work run by the task controller (CATTaskController::Schedule).
//
// A class answers CATIProgressTask through a TIE of its own: it implements the three
// operations as ordinary members (not virtual overrides) and, in one source file,
//   CATImplementProgressTaskTIE(MyCmd)
// which defines the forwarding extension on the late type MyCmd, registers it and exports its
// creator as "CreateTIECATIProgressTaskMyCmd". The dictionary line
// "MyCmd CATIProgressTask <library>" lets the host load the library when the task is asked for.
#ifndef CATIProgressTask_h
#define CATIProgressTask_h

#include "CATBaseUnknown.h"
#include "CATString.h"

class CATIProgressTaskUI;

extern const IID IID_CATIProgressTask;

class CATIProgressTask : public CATBaseUnknown {
  CATDeclareInterface;

 public:
  // Runs the task with its progress display and the user data given to Schedule; what it
  // returns is what Schedule returns.
  virtual HRESULT PerformTask(CATIProgressTaskUI* iUI, void* iUserData) = 0;
  // The message catalog of the task's texts, and the name of its icon.
  virtual HRESULT GetCatalogName(CATString* oCatalogName) = 0;
  virtual HRESULT GetIcon(CATString* oIconName) = 0;
};

CATDeclareHandler(CATIProgressTask, CATBaseUnknown);

// The TIE of Class: an extension of the late type Class that forwards the three operations to
// the component (which must be a Class).
#define CATImplementProgressTaskTIE(Class)                                                          \
  class TIECATIProgressTask##Class : public CATIProgressTask {                                      \
    CATDeclareClass                                                                                 \
   public:                                                                                          \
    HRESULT PerformTask(CATIProgressTaskUI* iUI, void* iUserData) override {                        \
      return Impl()->PerformTask(iUI, iUserData);                                                   \
    }                                                                                               \
    HRESULT GetCatalogName(CATString* oCatalogName) override { return Impl()->GetCatalogName(oCatalogName); } \
    HRESULT GetIcon(CATString* oIconName) override { return Impl()->GetIcon(oIconName); }           \
                                                                                                    \
   private:                                                                                         \
    Class* Impl() const { return static_cast<Class*>(GetImpl()); }                                  \
  };                                                                                                \
  CATImplementClass(TIECATIProgressTask##Class, DataExtension, CATBaseUnknown, Class)               \
  extern "C" __attribute__((visibility("default"))) CATBaseUnknown* CreateTIECATIProgressTask##Class( \
      CATBaseUnknown* iImpl) {                                                                      \
    return iImpl ? CATCreateExtension<TIECATIProgressTask##Class, CATIProgressTask>(iImpl) : nullptr; \
  }                                                                                                 \
  static const bool CATProgressTaskTIERegistration_##Class =                                        \
      CATRegisterExtension(TIECATIProgressTask##Class::MetaObject(), CATIProgressTask::MetaObject(), \
                           &CreateTIECATIProgressTask##Class);

#endif

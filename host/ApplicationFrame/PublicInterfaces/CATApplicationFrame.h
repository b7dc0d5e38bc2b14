// The application frame: the one frame of the process, created by the host shell or a test
// fixture. It is a component of late type "CATApplicationFrame", so extensions of the add-in
// (the session-wide services) attach to it and are reached by a query on GetFrame().
//
// The frame's main window is a dialog of the dialog library, which tells the frame how to make
// and destroy it (SetMainWindowFactory, done when that library loads); it is made on first
// request and destroyed with the frame.
#ifndef CATApplicationFrame_h
#define CATApplicationFrame_h

#include "CATBaseUnknown.h"

class CATDialog;

class CATApplicationFrame : public CATBaseUnknown {
  CATDeclareClass
 public:
  // The frame of the process, or null when none has been created (or it was deleted).
  static CATApplicationFrame* GetFrame();
  // Creates the frame of the process; returns the existing one when there is one already.
  static CATApplicationFrame* CreateFrame();
  // Runs the shutdown hooks, then destroys the main window and drops the process's reference on
  // the frame (its extensions go with it once no handle holds it any more). Nothing happens
  // without a frame.
  static void DeleteFrame();

  // Work that must run while the frame is whole (its main window, its extensions), when the
  // frame is deleted: the hooks run first thing in DeleteFrame, in the order they were added,
  // and GetFrame still answers the frame while they run. A hook added twice runs once.
  typedef void (*ShutdownHook)(CATApplicationFrame* iFrame);
  static void AddShutdownHook(ShutdownHook iHook);
  static void RemoveShutdownHook(ShutdownHook iHook);

  // The main window of the frame, the parent of the application's boxes and dialogs; null when
  // no dialog library has registered how to make it.
  CATDialog* GetMainWindow();
  // The document window of the application; in this host it is the main window.
  CATDialog* GetApplicationDocument();

  typedef CATDialog* (*MainWindowCreator)(CATApplicationFrame* iFrame);
  typedef void (*MainWindowDestroyer)(CATDialog* iWindow);
  static void SetMainWindowFactory(MainWindowCreator iCreator, MainWindowDestroyer iDestroyer);

  CATApplicationFrame();
  CATApplicationFrame(const CATApplicationFrame&) = delete;
  CATApplicationFrame& operator=(const CATApplicationFrame&) = delete;
  ~CATApplicationFrame() override;

 private:
  static void RunShutdownHooks(CATApplicationFrame* iFrame);
  void DestroyMainWindow();
  CATDialog* m_pMainWindow;
};

#endif

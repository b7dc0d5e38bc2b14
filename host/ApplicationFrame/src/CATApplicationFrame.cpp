/*
 * Keeps one application frame per process and ties the main window's life to it. CreateFrame makes
 * the frame once, and GetFrame returns it borrowed or null. The window is made on first request by
 * a creator function installed from outside, so that factory must be set before GetMainWindow can
 * return one. DeleteFrame runs the shutdown hooks, then destroys the window, then releases the
 * frame.
 */
#include "CATApplicationFrame.h"

CATImplementClass(CATApplicationFrame, Implementation, CATBaseUnknown, CATNull)

namespace {

// The process's reference on its frame.
CATApplicationFrame*& TheFrame() {
  static CATApplicationFrame* s_pFrame = nullptr;
  return s_pFrame;
}

struct MainWindowFactory {
  CATApplicationFrame::MainWindowCreator create = nullptr;
  CATApplicationFrame::MainWindowDestroyer destroy = nullptr;
};

MainWindowFactory& Factory() {
  static MainWindowFactory s_factory;
  return s_factory;
}

}  // namespace

CATApplicationFrame::CATApplicationFrame() : m_pMainWindow(nullptr) {}

CATApplicationFrame::~CATApplicationFrame() { DestroyMainWindow(); }

CATApplicationFrame* CATApplicationFrame::GetFrame() { return TheFrame(); }

CATApplicationFrame* CATApplicationFrame::CreateFrame() {
  CATApplicationFrame*& frame = TheFrame();
  if (!frame) frame = new CATApplicationFrame();
  return frame;
}

void CATApplicationFrame::DeleteFrame() {
  CATApplicationFrame*& frame = TheFrame();
  if (!frame) return;
  RunShutdownHooks(frame);
  // The local is a reference to the static pointer, so a nested DeleteFrame shows here as null.
  if (!frame) return;  // a hook deleted the frame itself
  CATApplicationFrame* old = frame;
  // Cleared before the teardown, so GetFrame returns null while the window is destroyed.
  frame = nullptr;
  // The window goes first, while the frame and its extensions are still whole.
  old->DestroyMainWindow();
  old->Release();
}

CATDialog* CATApplicationFrame::GetMainWindow() {
  // Without a creator the result is null and nothing is remembered, so a later call tries again.
  if (!m_pMainWindow && Factory().create) m_pMainWindow = Factory().create(this);
  return m_pMainWindow;
}

CATDialog* CATApplicationFrame::GetApplicationDocument() { return GetMainWindow(); }

void CATApplicationFrame::SetMainWindowFactory(MainWindowCreator iCreator, MainWindowDestroyer iDestroyer) {
  Factory().create = iCreator;
  Factory().destroy = iDestroyer;
}

void CATApplicationFrame::DestroyMainWindow() {
  CATDialog* window = m_pMainWindow;
  // Cleared first, so the destructor's second call, or one made by the destroyer, does nothing.
  m_pMainWindow = nullptr;
  if (window && Factory().destroy) Factory().destroy(window);
}

// Demo dialogs for the script tests of the host shell, loaded through a dictionary file of the
// tests. Loading the library registers the statement "tst-open NAME [okcancel|okapplyclose|none]"
// that opens a dialog with one widget of every kind; its callbacks print what they got. The
// statement "tst-task N [wait]" runs a progress task that moves N files of 1 KB and prints how it
// ended; with "wait" an interrupted task waits for the user: the dialog "Resume" opens, and its OK
// schedules the task again, which goes on from the file it stopped at. "tst-open-document FILE"
// opens the document FILE (a path) in a new window, which becomes the current one;
// "tst-save-document NAME" saves the document of the session named NAME to its file, as the
// user's File/Save does.
// "tst-block-file PATH" makes the place of the file PATH unwritable, for root as well: the file,
// when there is one, goes aside (PATH.aside) and a folder of its name, holding one entry, takes
// its place, so that a file can neither be written there nor renamed over it; "tst-free-file
// PATH" removes the folder and puts the file back ("<process>" in PATH stands for the number of the
// shell's process). "tst-fill-disk" fills the disk for the shell:
// from then on every file the shell writes or copies fails with "No space left on device" (the
// host's fault switch; the programs it starts write as usual), until "tst-free-disk".
// "tst-watch-gate" marks, from then on to the end of the script, every message box shown while
// the add-in's change gate is open for a send: a line "[the change gate is open]" before it.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "CATDialogDriver.h"
#include "CATDlgCheckButton.h"
#include "CATDlgCombo.h"
#include "CATDlgDialog.h"
#include "CATDlgEditor.h"
#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgMultiList.h"
#include "CATDlgNotify.h"
#include "CATDlgPushButton.h"
#include "CATDlgRadioButton.h"
#include "CATDlgScriptRunner.h"
#include "CATDlgSelectorList.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATFaultSwitch.h"
#include "CATFrmEditor.h"
#include "CATIProgressTask.h"
#include "CATIProgressTaskUI.h"
#include "CATTaskController.h"
#include "QKTChangeGate.h"

#include <sys/stat.h>
#include <unistd.h>

// The task of "tst-task N [wait]" (a class of the dictionary: its TIE is exported).
class TSTScriptTask : public CATBaseUnknown {
  CATDeclareClass
 public:
  int files = 0;
  int done = 0;  // files moved over all runs
  bool waits = false;
  HRESULT PerformTask(CATIProgressTaskUI* iUI, void*);
  HRESULT GetCatalogName(CATString* oName) {
    *oName = "TSTScriptTask";
    return S_OK;
  }
  HRESULT GetIcon(CATString* oName) {
    *oName = "";
    return S_OK;
  }
  HRESULT Schedule() {
    CATTaskController controller;
    CATIProgressTask_var hTask(this);
    return controller.Schedule(hTask, TRUE, nullptr, TRUE, FALSE, 0.0, CATTaskInterruptByUser);
  }
};
CATImplementClass(TSTScriptTask, Implementation, CATBaseUnknown, CATNull)
CATImplementProgressTaskTIE(TSTScriptTask)

// The dialog an interrupted waiting task opens: OK schedules the task again, Cancel drops it.
class TSTResumeDialog : public CATDlgDialog {
 public:
  explicit TSTResumeDialog(TSTScriptTask* iTask) : CATDlgDialog(nullptr, "Resume", CATDlgWndBtnOKCancel), m_task(iTask) {
    AddAnalyseNotificationCB(this, GetDiaOKNotification(), (CATCommandMethod)&TSTResumeDialog::OnOK);
    AddAnalyseNotificationCB(this, GetDiaCANCELNotification(), (CATCommandMethod)&TSTResumeDialog::OnCancel);
    SetVisibility(CATDlgShow);
  }

 private:
  void OnOK(CATCommand*, CATNotification*, CATCommandClientData) {
    Close();
    if (FAILED(Task()->Schedule())) std::cout << "[task] failed\n";
  }
  void OnCancel(CATCommand*, CATNotification*, CATCommandClientData) {
    std::cout << "[task] dropped at " << Task()->done << "/" << Task()->files << "\n";
    Close();
  }
  TSTScriptTask* Task() const { return static_cast<TSTScriptTask*>(m_task.Impl()); }
  void Close() {
    SetVisibility(CATDlgHide);
    RequestDelayedDestruction();
  }
  CATBaseUnknown_var m_task;  // keeps the task while the user decides
};

HRESULT TSTScriptTask::PerformTask(CATIProgressTaskUI* iUI, void*) {
  iUI->SetTitle("tst");
  iUI->SetObject("T-1");
  iUI->SetRange(0, files);
  while (done < files) {
    ++done;
    iUI->SetComment(CATUnicodeString(("F-" + std::to_string(done)).c_str()));
    iUI->AddBytesMoved(1024);
    iUI->SetProgress(done);
    CATBoolean interrupted = FALSE;
    iUI->IsInterrupted(&interrupted);
    if (interrupted) {
      std::cout << "[task] interrupted at " << done << "/" << files << "\n";
      if (waits) new TSTResumeDialog(this);
      return S_FALSE;
    }
  }
  std::cout << "[task] done " << files << "/" << files << "\n";
  return S_OK;
}

namespace {

const char* const kPassword = "s3 cr$t";

class DemoDialog : public CATDlgDialog {
 public:
  DemoDialog(const CATString& iName, CATDlgStyle iStyle) : CATDlgDialog(nullptr, iName, iStyle | CATDlgGridLayout) {
    CATDlgFrame* fields = new CATDlgFrame(this, "Fields", CATDlgGridLayout | CATDlgFraNoTitle);
    fields->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    int row = 0;
    auto label = [&](const char* iText) {
      CATDlgLabel* pLabel = new CATDlgLabel(fields, iText, 0x40000);
      pLabel->SetGridConstraints(row, 0, 1, 1, CATDlgRight);
    };
    label("User");
    m_pUser = new CATDlgEditor(fields, "user");
    m_pUser->SetGridConstraints(row++, 1, 1, 1, CATDlgLeft);
    label("Password");
    m_pPassword = new CATDlgEditor(fields, "password", CATDlgEdtPassword);
    m_pPassword->SetGridConstraints(row++, 1, 1, 1, CATDlgLeft);
    m_pPassword->SetInputCallback(&DemoDialog::PasswordTyped, this);
    label("State");
    m_pState = new CATDlgCombo(fields, "state", CATDlgCmbDropDown);
    m_pState->SetGridConstraints(row++, 1, 1, 1, CATDlgAllSides);
    for (const char* line : {"", "open", "closed"}) m_pState->SetLine(line);
    m_pState->SetSelect(0);
    label("Parts");
    m_pParts = new CATDlgSelectorList(fields, "parts", CATDlgLstMultisel);
    m_pParts->SetGridConstraints(row++, 1, 1, 1, CATDlgAllSides);
    for (const char* line : {"bolt", "nut", "washer"}) m_pParts->SetLine(line);
    m_pUrgent = new CATDlgCheckButton(fields, "urgent");
    m_pUrgent->SetGridConstraints(row++, 1, 1, 1, CATDlgLeft);
    CATDlgFrame* kind = new CATDlgFrame(fields, "kind", 0x40001);
    kind->SetGridConstraints(row++, 1, 1, 1, CATDlgAllSides);
    m_pPart = new CATDlgRadioButton(kind, "part");
    m_pPart->SetGridConstraints(1, 0, 1, 1, CATDlgAllSides);
    m_pPart->SetState(CATDlgCheck);
    (new CATDlgRadioButton(kind, "assembly"))->SetGridConstraints(2, 0, 1, 1, CATDlgAllSides);
    m_pProps = new CATDlgMultiList(fields, "props", CATDlgLstTitle);
    m_pProps->SetGridConstraints(row++, 1, 1, 1, CATDlgAllSides);
    const CATUnicodeString titles[] = {"Name", "Value"};
    m_pProps->SetColumnTitles(2, titles);
    for (const char* const* pair : {kColor, kMass}) {
      m_pProps->SetColumnItem(0, pair[0]);
      m_pProps->SetColumnItem(1, pair[1]);
    }
    CATDlgEditor* locked = new CATDlgEditor(fields, "locked");
    locked->SetGridConstraints(row++, 1, 1, 1, CATDlgLeft);
    locked->SetSensitivity(CATDlgDisable);
    CATDlgPushButton* warn = new CATDlgPushButton(this, "Warn");
    warn->SetGridConstraints(1, 0, 1, 1, CATDlgLeft);
    CATDlgPushButton* ask = new CATDlgPushButton(this, "Ask");
    ask->SetGridConstraints(2, 0, 1, 1, CATDlgLeft);

    AddAnalyseNotificationCB(warn, warn->GetPushBActivateNotification(), (CATCommandMethod)&DemoDialog::OnWarn);
    AddAnalyseNotificationCB(ask, ask->GetPushBActivateNotification(), (CATCommandMethod)&DemoDialog::OnAsk);
    AddAnalyseNotificationCB(this, GetDiaOKNotification(), (CATCommandMethod)&DemoDialog::OnOK);
    AddAnalyseNotificationCB(this, GetDiaAPPLYNotification(), (CATCommandMethod)&DemoDialog::OnApply);
    AddAnalyseNotificationCB(this, GetDiaCANCELNotification(), (CATCommandMethod)&DemoDialog::OnGone);
    AddAnalyseNotificationCB(this, GetDiaCLOSENotification(), (CATCommandMethod)&DemoDialog::OnGone);
    AddAnalyseNotificationCB(this, GetWindCloseNotification(), (CATCommandMethod)&DemoDialog::OnGone);
    AddAnalyseNotificationCB(m_pState, m_pState->GetComboSelectNotification(), (CATCommandMethod)&DemoDialog::OnState);
    SetVisibility(CATDlgShow);
  }

 private:
  static constexpr const char* kColor[2] = {"color", "red"};
  static constexpr const char* kMass[2] = {"mass", "2 kg"};

  static int PasswordTyped(const CATUnicodeString& iText, void* iData) {
    static_cast<DemoDialog*>(iData)->m_typed = iText;
    return 0;
  }

  std::string Say() const { return std::string("[") + GetName().CastToCharPtr() + "] "; }

  void OnWarn(CATCommand*, CATNotification*, CATCommandClientData) {
    CATDlgNotify* box = new CATDlgNotify(this, "Warn", CATDlgNfyWarning | CATDlgNfyOK);
    const int answer = box->DisplayBlocked("Check the values.", "Warning 1030");
    box->RequestDelayedDestruction();
    std::cout << Say() << "the warning was answered " << answer << "\n";
  }

  void OnAsk(CATCommand*, CATNotification*, CATCommandClientData) {
    CATDlgNotify* box = new CATDlgNotify(this, "Ask", CATDlgNfyQuestion | CATDlgNfyYesNo);
    const int answer = box->DisplayBlocked("Go on?", "Question");
    box->RequestDelayedDestruction();
    std::cout << Say() << (answer == CATDlgNfyAnswerYes ? "going on" : "stopping") << "\n";
  }

  void OnState(CATCommand*, CATNotification*, CATCommandClientData) {
    std::cout << Say() << "state " << m_pState->GetField().StdString() << "\n";
  }

  void OnOK(CATCommand*, CATNotification*, CATCommandClientData) {
    int rows[3] = {0, 0, 0};
    const int count = m_pParts->GetSelect(rows, 3);
    std::string parts;
    for (int i = 0; i < count; ++i) {
      CATUnicodeString line;
      m_pParts->GetLine(line, rows[i]);
      parts += (i ? "," : "") + line.StdString();
    }
    std::cout << Say() << "OK user \"" << m_pUser->GetText().StdString() << "\" password "
              << (m_typed == kPassword ? "right" : "wrong") << " state \"" << m_pState->GetField().StdString()
              << "\" parts \"" << parts << "\" urgent " << (m_pUrgent->GetState() == CATDlgCheck ? "yes" : "no")
              << " kind " << (m_pPart->GetState() == CATDlgCheck ? "part" : "assembly") << " props "
              << m_pProps->GetSelectCount() << "\n";
    OnGone(nullptr, nullptr, nullptr);
  }

  void OnApply(CATCommand*, CATNotification*, CATCommandClientData) { std::cout << Say() << "applied\n"; }

  void OnGone(CATCommand*, CATNotification*, CATCommandClientData) {
    std::cout << Say() << "closed\n";
    SetVisibility(CATDlgHide);
    RequestDelayedDestruction();
  }

  CATDlgEditor* m_pUser;
  CATDlgEditor* m_pPassword;
  CATDlgCombo* m_pState;
  CATDlgSelectorList* m_pParts;
  CATDlgCheckButton* m_pUrgent;
  CATDlgRadioButton* m_pPart;
  CATDlgMultiList* m_pProps;
  CATUnicodeString m_typed;
};

bool Open(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>& iArgs, std::string* oError) {
  CATDlgStyle style = CATDlgWndBtnOKApplyClose;
  if (iArgs.size() > 1) {
    if (iArgs[1] == "okcancel")
      style = CATDlgWndBtnOKCancel;
    else if (iArgs[1] == "none")
      style = 0;
    else if (iArgs[1] != "okapplyclose") {
      *oError = "unknown dialog style " + iArgs[1].StdString();
      return false;
    }
  }
  new DemoDialog(iArgs[0].StdString(), style);
  return true;
}

bool RunTask(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>& iArgs, std::string* oError) {
  if (iArgs.size() > 1 && iArgs[1] != "wait") {
    *oError = "tst-task takes \"wait\" after the count";
    return false;
  }
  TSTScriptTask* pTask = new TSTScriptTask();
  pTask->files = std::atoi(iArgs[0].ConvertToChar());
  pTask->waits = iArgs.size() > 1;
  const HRESULT rc = pTask->Schedule();
  pTask->Release();  // a waiting dialog keeps it
  if (FAILED(rc)) *oError = "the task failed";
  return SUCCEEDED(rc);
}

bool OpenDocumentInWindow(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>& iArgs, std::string* oError) {
  CATDocument* pDocument = nullptr;
  if (FAILED(CATDocumentServices::OpenDocument(iArgs[0], pDocument)) || !pDocument) {
    *oError = "cannot open " + iArgs[0].StdString();
    return false;
  }
  CATFrmEditor* pEditor = CATFrmEditor::GetEditorOf(pDocument);
  if (!pEditor || !pEditor->CreateDefaultWindow()) {
    *oError = "no window for " + iArgs[0].StdString();
    return false;
  }
  return true;
}

bool SaveDocument(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>& iArgs, std::string* oError) {
  CATDocument* pDocument = nullptr;
  if (FAILED(CATDocumentServices::GetDocumentInSession(iArgs[0], pDocument)) || !pDocument) {
    *oError = "no document " + iArgs[0].StdString() + " in the session";
    return false;
  }
  const HRESULT rc = CATDocumentServices::Save(*pDocument);
  if (FAILED(rc)) {
    CATError* pError = CATError::CATGetLastError(rc);
    *oError = "cannot save " + iArgs[0].StdString() + (pError ? ": " + pError->GetNLSMessage().StdString() : std::string());
    CATError::CATCleanLastError();
    return false;
  }
  return true;
}

// The name of the shell's host in the names of the files it keeps for itself: read from the name
// of the lock file it holds open ("QKTHost-<host>.lock", taken at its login); empty before.
std::string HostOfThisShell() {
  std::error_code ec;
  const std::string stem = "QKTHost-", extension = ".lock";
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code linkError;
    const std::string name = std::filesystem::read_symlink(it->path(), linkError).filename().string();
    if (!linkError && name.size() > stem.size() + extension.size() && name.compare(0, stem.size(), stem) == 0 &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
      return name.substr(stem.size(), name.size() - stem.size() - extension.size());
  }
  return std::string();
}

// The path given, "<process>" in it standing for the name of the shell's host (the files a host
// process keeps for itself are named with it).
std::string PathOf(const CATUnicodeString& iArg) {
  std::string path = iArg.StdString();
  const std::string token = "<process>";
  if (path.find(token) == std::string::npos) return path;
  const std::string host = HostOfThisShell();
  for (size_t at = path.find(token); at != std::string::npos; at = path.find(token, at))
    path.replace(at, token.size(), host);
  return path;
}

bool BlockFile(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>& iArgs, std::string* oError) {
  const std::string path = PathOf(iArgs[0]);
  if ((std::rename(path.c_str(), (path + ".aside").c_str()) != 0 && errno != ENOENT) || ::mkdir(path.c_str(), 0700) != 0 ||
      ::mkdir((path + "/blocked").c_str(), 0700) != 0) {
    *oError = "cannot block " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool FreeFile(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>& iArgs, std::string* oError) {
  const std::string path = PathOf(iArgs[0]);
  if (::rmdir((path + "/blocked").c_str()) != 0 || ::rmdir(path.c_str()) != 0 ||
      (std::rename((path + ".aside").c_str(), path.c_str()) != 0 && errno != ENOENT)) {
    *oError = "cannot free " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool FillDisk(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>&, std::string*) {
  CATFaultFillDisk();
  return true;
}

bool FreeDisk(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>&, std::string*) {
  CATFaultDisarm();
  return true;
}

// What the dialog driver writes goes on to the stream it wrote to before; a text written while
// the change gate is open is preceded by a line saying so, once each time the gate opens.
class GateWatch : public std::streambuf {
 public:
  std::ostream* to = nullptr;

 protected:
  int overflow(int iChar) override {
    if (traits_type::eq_int_type(iChar, traits_type::eof())) return traits_type::not_eof(iChar);
    const char character = static_cast<char>(iChar);
    return xsputn(&character, 1) == 1 ? iChar : traits_type::eof();
  }
  std::streamsize xsputn(const char* iText, std::streamsize iCount) override {
    if (!to) return iCount;
    const bool bOpen = QKTChangeGate::IsOpen();
    if (bOpen && !m_bTold) *to << "[the change gate is open]\n";
    m_bTold = bOpen;
    to->write(iText, iCount);
    return iCount;
  }
  int sync() override {
    if (to) to->flush();
    return 0;
  }

 private:
  bool m_bTold = false;
};

bool WatchGate(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>&, std::string*) {
  static GateWatch s_Watch;
  static std::ostream s_Out(&s_Watch);
  std::ostream* pPrevious = CATDialogDriver::SetOutputStream(&s_Out);
  if (pPrevious != &s_Out) s_Watch.to = pPrevious;
  return true;
}

const bool s_bRegistered = (CATDlgScriptRunner::RegisterVerb("tst-open", 1, 2, &Open),
                            CATDlgScriptRunner::RegisterVerb("tst-watch-gate", 0, 0, &WatchGate),
                            CATDlgScriptRunner::RegisterVerb("tst-block-file", 1, 1, &BlockFile),
                            CATDlgScriptRunner::RegisterVerb("tst-free-file", 1, 1, &FreeFile),
                            CATDlgScriptRunner::RegisterVerb("tst-fill-disk", 0, 0, &FillDisk),
                            CATDlgScriptRunner::RegisterVerb("tst-free-disk", 0, 0, &FreeDisk),
                            CATDlgScriptRunner::RegisterVerb("tst-task", 1, 2, &RunTask),
                            CATDlgScriptRunner::RegisterVerb("tst-open-document", 1, 1, &OpenDocumentInWindow),
                            CATDlgScriptRunner::RegisterVerb("tst-save-document", 1, 1, &SaveDocument), true);

}  // namespace

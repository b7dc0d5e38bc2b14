// The base of the add-in's commands: one frame around every command's work.
//
// The host creates a command through its factory ("fctCreate" + class) when a header is
// started and then activates it. Construction does the housekeeping the command asks for
// (dropping PDM windows that lost their content, emptying the information list). Activate runs
// the pre-Execute hook when one is registered (the cache-mode check: it may divert the command,
// which then runs Execute later from its own dialog), then Execute inside one catch frame: a
// failure (a failed result or a thrown host error) ends in one report - the information list
// when it holds messages, otherwise one box - and the command's end. A successful Execute
// shows the information list when it holds messages; the command ends itself inside Execute.
#ifndef QKTCmd_h
#define QKTCmd_h

#include "CATCommand.h"
#include "CATUnicodeString.h"

class CATError;
class QKTCmd;

// Runs before Execute. Sets *obDiverted to 1 when it took the command over (Execute is not
// called from Activate, nothing is shown, the command is not ended). A failure is traced and
// Execute runs all the same.
typedef HRESULT (*QKTCmdPreExecuteHook)(QKTCmd* iCmd, unsigned char* obDiverted);

class QKTCmd : public CATCommand {
 public:
  QKTCmd(const char* iCommandName, const unsigned char& ibRemoveInvalidWindows, const unsigned char& ibEmptyInfoList);
  ~QKTCmd() override;

  CATStatusChangeRC Activate(CATCommand* iFromClient, CATNotification* iEvtDat) override;
  CATStatusChangeRC Desactivate(CATCommand* iFromClient, CATNotification* iEvtDat) override;
  CATStatusChangeRC Cancel(CATCommand* iFromClient, CATNotification* iEvtDat) override;

  // The command's work. A negative result is a failure whose attached error is reported.
  virtual HRESULT Execute() = 0;

  // The host ended the command (Cancel or Desactivate), for one that waits for a dialog's answer.
  int WasEndedByHost() const { return m_bEndedByHost ? 1 : 0; }
  // A command ends once: a later request (after its creation reference went, say, while a
  // dialog still holds it) changes nothing.
  void RequestDelayedDestruction() override;

  // Registers the hook run before Execute (null: none); returns the previous one. A library
  // that brings a check registers it when it loads.
  static QKTCmdPreExecuteHook SetPreExecuteHook(QKTCmdPreExecuteHook iHook);

  // Makes the add-in's header with that id apply its availability rule again.
  static HRESULT RefreshCommandHeader(const CATUnicodeString& usCommandHeaderName);
  // With a CATIA document window current (part, product, drawing): refreshes the model toolbar's
  // check-in and check-out headers and the register header.
  static HRESULT UpdateCatPartToolbar();

 private:
  bool m_bEndedByHost = false;
  bool m_bEndRequested = false;
};

#endif

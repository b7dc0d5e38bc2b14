// The one gate of the requests that change items the session loaded from the PDM: the changed
// attributes of an item, a revise, a delete, a new relation (a paste, a context create), a
// promote, a delete of the newest file, a check-in, an update of sub-component relations, an
// execute of the site's action. Before such a request goes out, the gate reads what the PDM holds
// now of exactly the items it changes, and sends it only when none of them changed since the
// session loaded it (another revision of it is current, it was deleted, its lifecycle state or
// its lock changed; for a delete of the newest file, its newest file version; for a change of
// attributes, the values it overwrites); otherwise the user is told of each such item and
// nothing is sent. The communication component sends these requests only while the gate holds
// them open for their send, so a command that sends one past the gate fails with an internal
// error. The gate reads a request's functions with the XML parser, as the service reads them.
#ifndef QKTChangeGate_h
#define QKTChangeGate_h

#include <functional>
#include <initializer_list>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

class QKTChangeGate {
 public:
  // What the request does to its items (named in what the user is told).
  enum Action {
    ChangeAttributes,
    Revise,
    Delete,
    AddRelation,
    Promote,
    DeleteNewestFile,
    CheckIn,
    UpdateStructure,
    Execute
  };

  // The read: for the items (PDM object nodes, each once), tells the user (information list) of
  // each that changed in the PDM since the session loaded it; *obChanged when one did, and the
  // positions (from 1) in iItems of those of them that changed in *opChanged (when given). The
  // named items are those the request only names (the child of a new relation): of them, only
  // another current revision or a delete counts. The attributes a change of attributes overwrites
  // (iOverwritten, their names) count too: a value the PDM holds now that is not the one the
  // session loaded would be overwritten unseen. The part of the UI library that owns the read
  // before write registers it; unregistered, the gate fails with an internal error naming it and
  // sends nothing. The lines a delete removes (iLines, its structure relations) are read too:
  // a line whose quantity or instance names the PDM holds otherwise than the session loaded them
  // would be removed unseen (its item in iItems is the changed one). Returns the previous one.
  typedef HRESULT (*Reader)(Action iAction, const CATListValCATBaseUnknown_var& iItems,
                            const CATListValCATBaseUnknown_var& iNamed, const CATListValCATUnicodeString& iOverwritten,
                            const CATListValCATBaseUnknown_var& iLines, bool* obChanged, std::vector<int>* opChanged);
  static Reader SetReader(Reader iReader);

  // Reads the items the request nodes stand for (an object: itself; a relation: its left object,
  // whose structure it is part of) and the items it names only (ipNamed, when given) and, when
  // none changed, runs iSend, which issues the request, with the gate open. *obSent is false when
  // the read refused (the user was told) and nothing went out; a failed read sends nothing either
  // and fails. Nodes of which nothing can be read (none given, or none a PDM node) send nothing
  // and fail with an internal error: a change goes out only after its read.
  // A change of attributes names those it overwrites (ipOverwritten), which the read compares.
  static HRESULT Send(Action iAction, const CATListValCATBaseUnknown_var& iNodes, const std::function<HRESULT()>& iSend,
                      bool* obSent, const CATListValCATBaseUnknown_var* ipNamed = NULL,
                      const CATListValCATUnicodeString* ipOverwritten = NULL);
  // The read of Send alone, for an action that sends nothing when the items are as loaded (it
  // tells the user why it leaves them, for instance): *obAsLoaded is true when none changed (the
  // user was told of each that did). The gate stays closed: what the action shows or asks after
  // the read waits with no change request let through.
  static HRESULT Read(Action iAction, const CATListValCATBaseUnknown_var& iNodes, bool* obAsLoaded);
  // The same read for a request that acts on each of its items on its own (a check-in): the
  // items that changed are left out (the user was told of each), and iSend issues the request for
  // the others, with the gate open; they are in *oSent, also when the request failed (empty when
  // none went: nothing was sent). Here every node must be an object node.
  static HRESULT SendUnchanged(Action iAction, const CATListValCATBaseUnknown_var& iNodes,
                               const std::function<HRESULT(const CATListValCATBaseUnknown_var&)>& iSend,
                               CATListValCATBaseUnknown_var* oSent);

  // The request functions that go only through the gate, and whether a request names one of them
  // (any of its functions).
  static const char* const* GatedFunctions();
  static bool IsGatedRequest(const CATUnicodeString& iusRequestXml);
  // The other request functions that change the PDM, each read before it is written elsewhere:
  // the check-out reads the current revisions of its targets; the update reads the current
  // revisions and files of what it sends (check-in, upload, file data, synchronization), and the
  // check-in command reads its targets through the gate (SendUnchanged); a create
  // makes a new item, of which the session loaded nothing: the register first asks the PDM for an
  // item of its class holding the number it registers, and sends nothing when one is held; the
  // new minor versions of files go out in the update, after its read; a method of the site's
  // (dynamicInvoke) fills a form's fields or carries out its OK with the values the user sees in
  // the form, and names no item the session loaded.
  static const char* const* FunctionsReadElsewhere();
  // The proof of a read made elsewhere: a step of an action that read what the requests it sends
  // rest on holds one while it sends them (from its read on, or, in a later step of the same
  // action, from its start), naming the functions the read covers. The communication component
  // sends a function read elsewhere only while a proof of it is held or the gate is open for a
  // send (the check-in reads through the gate), so that a command that sends one without a read
  // fails with an internal error and sends nothing. A proof ends with its step: none is held
  // while the action waits for the user between steps. The file data of the update's write
  // ("updatePdmFileData" before or after its uploads) needs one; any other request of file data
  // only reads.
  class ReadMade {
   public:
    explicit ReadMade(std::initializer_list<const char*> iFunctions);
    ~ReadMade();
    ReadMade(const ReadMade&) = delete;
    ReadMade& operator=(const ReadMade&) = delete;

   private:
    std::vector<const char*> m_Functions;
  };
  // The functions an update's step sends after the update's read (its uploads, file data,
  // synchronization, new items and new minor versions, its check-in).
  static std::initializer_list<const char*> UpdateFunctions();
  // Whether each function of the request that is read elsewhere goes out after its read: a proof
  // of it is held, or the gate is open.
  static bool IsReadBeforeSent(const CATUnicodeString& iusRequestXml);
  // The same for a function the external file transceiver carries out ("upload").
  static bool IsReadBeforeSent(const char* iFunction);
  // The request functions that only read (or open and close the session).
  static const char* const* ReadingFunctions();
  // Whether every function a request names is one of the lists above: the communication
  // component sends no other, so that each function the add-in can send is known to change the
  // PDM through the gate, to be read before elsewhere, or to read only.
  static bool IsKnownRequest(const CATUnicodeString& iusRequestXml);
  // Whether a request sent now goes through the gate.
  static bool IsOpen();

 private:
  // The tests of the requests' own form hold the gate open without a read.
  friend class QKTChangeGateTestAccess;
  static void HoldOpen(bool ibOpen);
  static HRESULT ReadItems(Action iAction, const CATListValCATBaseUnknown_var& iNodes,
                           const CATListValCATBaseUnknown_var* ipNamed, const CATListValCATUnicodeString* ipOverwritten,
                           bool* obChanged);
};

#endif

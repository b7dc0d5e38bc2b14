// The PDM action commands that a user starts on selected PDM objects: check-in, check-out,
// promote, delete the newest file of a business object, revise, update sub-component relations
// and execute.
//
// All of them share one shape (QKTActionCmd): made by a command header's factory (no targets:
// the current selection) or by the query dialog with its result rows, the information list is
// emptied as the command is made; QKTCmd::Activate runs Execute, which takes the targets, asks
// one question, sends one request for all targets, merges the response into the PDM graph,
// refreshes what depends on it and ends the command. The list commands (check-in, check-out,
// promote, delete newest) differ only in a table row of their own (QKTListActionCmd); revise,
// update sub-component relations and execute add their own steps.
//
// Every factory is exported by name ("fctCreate" + class). A command header passes its own
// argument (none, or one byte for the update of sub-component relations). The query dialog's
// result actions pass their targets instead: the list commands a CATListValCATBaseUnknown_var*
// of PDM object nodes, revise and execute the QKTIRepNode* of the one result row (revise then
// shows its result in a results-only query window).
#ifndef QKTActionCmds_h
#define QKTActionCmds_h

#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTCmd.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"

class CATDocument;
class CATError;
class CATIProduct_var;
class CATIDOMDocument_var;
class QKTICommunicationServices_var;
class QKTIPdmNode_var;

// The shared shape of an action command.
class QKTActionCmd : public QKTCmd {
 public:
  ~QKTActionCmd() override;

  // Empties a window-less rep node container that no results window took over and takes it
  // out of the PDM graph.
  static HRESULT ReleaseRepNodeContainer(const QKTIRepNodeCont_var& ispIRepNodeCont);

 protected:
  // The QKTCmd base (invalid windows kept; the information list emptied when asked), then the
  // activation request and a copy of the targets (null: none).
  QKTActionCmd(const char* iCommandName, const CATListValCATBaseUnknown_var* ipTargetNodes,
               unsigned char ibEmptyInfoList = 1);

  // One yes/no question over the texts (one a line); *obYes tells whether the answer was Yes.
  // An empty list cannot be asked and fails.
  static HRESULT Confirm(const char* iTitleKey, const char* iMessageKey, const CATListValCATUnicodeString& iTexts,
                         unsigned char* obYes);
  // The distinct PDM object nodes of the selected rep nodes (relations do not count).
  static HRESULT GetSelectedPdmObjNodes(CATListValCATBaseUnknown_var* oPdmObjNodes);
  // Shows a user message at once in one box and releases it.
  static HRESULT ShowMessage(CATError* ipError);
  // The command's normal end: its delayed destruction, success.
  HRESULT EndCommand();

  CATListValCATBaseUnknown_var m_TargetNodes;
};

// What tells one list command from another (its table row); defined with the commands.
struct QKTListActionKind;

// Check-in, check-out, promote and delete newest: targets, rights gate (check-in and check-out
// only), one question, one request, merge, follow-up.
class QKTListActionCmd : public QKTActionCmd {
 public:
  HRESULT Execute() override;

 protected:
  QKTListActionCmd(const QKTListActionKind& iKind, const CATListValCATBaseUnknown_var* ipTargetNodes);
  // Appends the node and its description when its rights allow the action (a null node or a
  // denied right: nothing appended, success). A node refused because of who holds its lock is
  // named in the information list with that reason (TellLockRefusal). A check-in that the node
  // refuses because nobody holds it is weighed on the node read again from the PDM first.
  HRESULT AppendNodeIfAllowed(const QKTIPdmNode_var& ispIPdmNode, CATListValCATBaseUnknown_var* pFilteredObjects,
                              CATListValCATUnicodeString* pNodeStrings);

 private:
  // A node whose right was denied: when the lock explains it (a check-out of what this user
  // already holds; a check-in of what is not checked out to this user) the information list
  // names the node and the reason, and *obTold is 1; otherwise nothing is told.
  HRESULT TellLockRefusal(const QKTIPdmNode_var& ispIPdmNode, unsigned char* obTold);
  // A check-in of a node that nobody holds: when the PDM holds a newer revision of it (naming
  // who holds that one) or none at all, the information list says so and *obTold is 1; a node
  // whose revision is current tells nothing here.
  HRESULT TellCheckInOfOldRevision(const QKTIPdmNode_var& ispIPdmNode, unsigned char* obTold);
  HRESULT CollectAllowedTargets(CATListValCATBaseUnknown_var* pFilteredObjects, CATListValCATUnicodeString* pNodeStrings);
  HRESULT CollectTargetsWithTexts(CATListValCATUnicodeString* pNodeStrings);
  HRESULT FollowUp(const CATIDOMDocument_var& ispResponse);
  // Check-in: leaves out the targets whose CATIA documents hold changes that the PDM does not
  // have yet (the document of a file object, or of a part's file object that the PDM checks in
  // with the part), each named in the information list with those documents. Giving the lock
  // back would leave that work in the session, where no update can send it any more.
  // After a check-in that the change gate let go for some targets only: which were checked in and
  // which not (their reasons are listed before).
  HRESULT TellPartlyCheckedIn(const CATListValCATBaseUnknown_var& iSent, const CATListValCATBaseUnknown_var& iLeft);
  HRESULT LeaveOutUnsentWork(CATListValCATBaseUnknown_var* pFilteredObjects, CATListValCATUnicodeString* pNodeStrings);
  // Reads the nodes again from the PDM (after an answer was lost), for a check-in or check-out
  // with the CATIA file objects of the parts among them, and shows them so.
  HRESULT ReadAgain(const CATListValCATBaseUnknown_var& iNodes);
  // The node as the PDM holds it now (read again, and shown so); the node given when it cannot
  // be read.
  QKTIPdmNode_var ReadNodeAgain(const QKTIPdmNode_var& ispIPdmNode);
  // The node's "QktInfo" entry that the kind's request changes; empty without one.
  CATUnicodeString ChangedInfoOf(const QKTIPdmNode_var& ispIPdmNode) const;
  // Check-out: names in the information list each document of the nodes (a file object's, or
  // that of a part's file object) whose file in the PDM is newer than the one its copy in the
  // exchange map was loaded from, and who saved it, or whose version the copy came from was
  // deleted in the PDM: changed as it is, that copy would not be sent.
  HRESULT TellNewerPdmFiles(const CATListValCATBaseUnknown_var& iNodes);
  // Leaves the targets of which the PDM holds a newer revision (or none any more) out of the
  // list and its texts, each named with its reason in the information list.
  HRESULT LeaveOutSupersededTargets(CATListValCATBaseUnknown_var* pFilteredObjects,
                                    CATListValCATUnicodeString* pNodeStrings);

  const QKTListActionKind& m_Kind;
  int m_Refused = 0;  // targets whose right was denied
  int m_Told = 0;     // of them, those named with their reason in the information list
};

class QKTCheckInCmd : public QKTListActionCmd {
 public:
  explicit QKTCheckInCmd(const CATListValCATBaseUnknown_var* ipTargetNodes = nullptr);
};

class QKTCheckOutCmd : public QKTListActionCmd {
 public:
  explicit QKTCheckOutCmd(const CATListValCATBaseUnknown_var* ipTargetNodes = nullptr);
};

class QKTPromoteCmd : public QKTListActionCmd {
 public:
  explicit QKTPromoteCmd(const CATListValCATBaseUnknown_var* ipTargetNodes = nullptr);
};

class QKTDelNewestFileOfBusObjCmd : public QKTListActionCmd {
 public:
  explicit QKTDelNewestFileOfBusObjCmd(const CATListValCATBaseUnknown_var* ipTargetNodes = nullptr);
};

// A new revision of one PDM object, shown in a PDM window or a results-only query window; a
// new revision without a file gets the old revision's file.
class QKTReviseCmd : public QKTActionCmd {
 public:
  QKTReviseCmd(const QKTIRepNode_var& ispTargetRepNode, const unsigned char& ibShowResultInDialog);
  ~QKTReviseCmd() override;
  HRESULT Execute() override;
  // Merges the response; when its one new revision has no file, uploads the old revision's file
  // for it and replaces the response by the new revision's file data.
  HRESULT CopyFileToNewRevisionIfNecessary(const QKTICommunicationServices_var& ispComm,
                                           const QKTIPdmNode_var& ispIPdmNodeOnOldRevision,
                                           CATIDOMDocument_var* pspIDOMDocumentOnResponse);

 private:
  HRESULT ShowResultInPdmWindow(const CATIDOMDocument_var& ispResponse);
  // After a lost answer of the revise: tells the user whether the PDM made the new revision.
  HRESULT TellRevisedAfterLostAnswer(const QKTIPdmNode_var& ispIPdmNodeOnOldRevision, const CATUnicodeString& iusNodeString);
  HRESULT ShowResultInDialog(const CATIDOMDocument_var& ispResponse);

  QKTIRepNode_var m_spTargetRepNode;
  unsigned char m_bShowResultInDialog;
};

// Updates the sub-component relations of the selected node, or (the parent entry) the parent's
// relation to it, and rebuilds the children of every rep node of the node sent.
class QKTUpdateSubCmpRelsCmd : public QKTActionCmd {
 public:
  explicit QKTUpdateSubCmpRelsCmd(const unsigned char* ipbToParent);
  ~QKTUpdateSubCmpRelsCmd() override;
  HRESULT Execute() override;

 private:
  unsigned char m_bToParent;
};

// Runs the server function "Execute" on one PDM object and lists what it returns.
class QKTExecuteCmd : public QKTActionCmd {
 public:
  // The rep node's PDM node is the target when it has one; otherwise the selection decides.
  QKTExecuteCmd(const CATBaseUnknown_var& ispRepNode, const char* iCommandName = "QKTExecuteCmd");
  ~QKTExecuteCmd() override;
  HRESULT Execute() override;
};

// Starts the duplication of the CATIA part, product or drawing in front (a product selected in
// the tree wins): after every check has passed it gives the object a new identity (its part
// number, or its drawing file name, with "-DUPLICATE"), records the source PDM nodes and the
// delete choice in the process state and starts an update run on it. When the run cannot start
// or its first step fails, the new part number, the father's dirty mark and the record are
// taken back. The information list is left as it is.
class QKTDuplicateCmd : public QKTCmd {
 public:
  // The first byte of the argument: 1 duplicates and deletes the source after the update.
  explicit QKTDuplicateCmd(const unsigned char* ipbDelete);
  ~QKTDuplicateCmd() override;
  HRESULT Execute() override;

 private:
  HRESULT DuplicateProduct(const CATIProduct_var& ispIProduct);
  HRESULT DuplicateDrawing(CATDocument* ipDocument);
  HRESULT EndCommand();

  unsigned char m_bDelete;
};

#endif

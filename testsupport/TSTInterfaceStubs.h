// Stubs of every interface of the add-in for test doubles: every operation answers E_NOTIMPL
// (a value getter its empty value), so a double overrides only the operations a test drives.
// The stubs carry no metaclass; a double declares its own class and TIE.
#ifndef TSTInterfaceStubs_h
#define TSTInterfaceStubs_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTIBndBox.h"
#include "QKTICommunicationServices.h"
#include "QKTIContainerContent.h"
#include "QKTIGlobal.h"
#include "QKTIInfoNode.h"
#include "QKTILinkToPsn.h"
#include "QKTILinkToQkt.h"
#include "QKTINode.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeCont.h"
#include "QKTINodeFactory.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnFrmWindow.h"
#include "QKTIPsnNode.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"

// Every operation of QKTIBndBox answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubBndBox : public QKTIBndBox {
 public:
  // The setter keeps nothing, so a later GetOrigin cannot give the point back. A double whose test
  // writes and then reads a value has to override both halves and hold the value in a member of
  // its own.
  HRESULT SetOrigin(const CATMathPoint& iOrigin) override { return E_NOTIMPL; }
  HRESULT SetVector1(const CATMathVector& iVector1) override { return E_NOTIMPL; }
  HRESULT SetVector2(const CATMathVector& iVector2) override { return E_NOTIMPL; }
  HRESULT SetVector3(const CATMathVector& iVector3) override { return E_NOTIMPL; }
  // The reference is left as the caller passed it in: a point that held (1, 2, 3) before the call
  // still holds it afterwards. A caller that skips the HRESULT therefore works on with its own old
  // value, not with a zero point.
  HRESULT GetOrigin(CATMathPoint& oOrigin) override { return E_NOTIMPL; }
  HRESULT GetVector1(CATMathVector& oVector1) override { return E_NOTIMPL; }
  HRESULT GetVector2(CATMathVector& oVector2) override { return E_NOTIMPL; }
  HRESULT GetVector3(CATMathVector& oVector3) override { return E_NOTIMPL; }
  // The result type leaves no room for an HRESULT, so the 0 reads as an ordinary "not marked". It
  // stays 0 even after SetMarked was called with 1, because that call drops its value.
  unsigned char IsMarked() override { return 0; }
  HRESULT SetMarked(const unsigned char& ibMarked) override { return E_NOTIMPL; }
  // The empty string is returned by value, so each caller gets a string of its own and no static
  // object is needed here, unlike GetPdmKey below, which returns a reference.
  CATUnicodeString GetRepNodeId() override { return CATUnicodeString(); }
  HRESULT SetRepNodeId(const CATUnicodeString& iusRepNodeId) override { return E_NOTIMPL; }
};

// Every operation of QKTICommunicationServices answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubCommunicationServices : public QKTICommunicationServices {
 public:
  // E_NOTIMPL is a failure code, so FAILED() holds for it and SUCCEEDED() does not. Code that logs
  // in before its real work takes its error branch with this stub; a test of the work after the
  // login has to override this with S_OK.
  HRESULT Login() override { return E_NOTIMPL; }
  HRESULT Logout(unsigned char ibShortTimeOuts) override { return E_NOTIMPL; }
  // There is no out parameter, so the HRESULT is the one thing the caller receives directly. A
  // double that plays a session has to make its data reachable in some other way.
  HRESULT GetPdmSessionInformation() override { return E_NOTIMPL; }
  // The response handle is not written and the pointer is not dereferenced, so even a null pointer
  // gets the plain E_NOTIMPL. A double that plays a server must do two things: assign a document
  // through the pointer and return a success code. With one of them alone the caller sees either a
  // failure or a success without a document. ibCountOnly makes no difference here.
  HRESULT Query(const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse, unsigned char ibCountOnly) override { return E_NOTIMPL; }
  // MultiExpand, CheckOut2, UpdateItem, CustomExpand and Execute take exactly these parameters
  // too. They do not forward to one another, so a double that answers Expand still answers
  // E_NOTIMPL when the code under test calls one of the others, which shows a test that the wrong
  // operation was used.
  HRESULT Expand(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT MultiExpand(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  // The list is not looked at, so an empty one gets the same failure as a full one. A double that
  // should accept "nothing to do" has to handle the empty list itself.
  HRESULT CheckIn(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT CheckOut(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT CheckOut2(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT Promote(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  // Both ends have the same handle type, so a call with left and right exchanged compiles without
  // complaint. A double that checks the call should compare each end by its position, the left one
  // first.
  HRESULT CreateRelation(const CATUnicodeString& iusRelationClass, const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft, const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight, const QKTDialogAttributeList& iRelationAttributes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  // As in Query, the response pointer stands in the middle and not at the end; the product handle
  // follows it.
  HRESULT CreateItem(const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse, const CATIProduct_var& ispIProduct) override { return E_NOTIMPL; }
  // Delete has two overloads, one for a list and one for a single node. A double that overrides
  // just one hides the other for calls made through the double's own type; a using declaration
  // brings it back. Through the interface both stay reachable, and the one not overridden goes on
  // answering E_NOTIMPL.
  HRESULT Delete(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  // This does not wrap the node in a list and call the overload above, so a double that counts
  // deletions has to override both.
  HRESULT Delete(const CATBaseUnknown_var& ispNode, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT UpdateItem(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT SetPdmSessionConfig(const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  // The first list comes as a non-const pointer and could be changed by an implementation, while
  // the last one, pPsnNodes, is a pointer to const and can only be read. The response pointer is
  // the fifth of seven parameters. The stub touches none of them and does not compare the lengths
  // of the lists.
  HRESULT UpdatePdmFileData(CATListValCATBaseUnknown_var* pPdmFileNodes, const CATListValCATUnicodeString& iPdmFileNodeTexts, const CATListValCATBaseUnknown_var& AllQktPdmRelNodes, const CATListValCATUnicodeString& AllTrafoMatrixInfos, CATIDOMDocument_var* pspIDOMDocumentOnResponse, const CATUnicodeString& iusInformation, const CATListValCATBaseUnknown_var* pPsnNodes) override { return E_NOTIMPL; }
  HRESULT CustomExpand(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT GetFilteredModelsForPartSet(const CATListValCATBaseUnknown_var& iPartNodes, const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  // The request arrives as finished XML text, so a double can keep iusRequestXml and let the test
  // compare it. The node is passed as a pointer to a handle, which an implementation may replace;
  // here the handle stays as it was. SynchronizeSubParts has the same signature and is answered
  // separately.
  HRESULT SynchronizePart(const CATUnicodeString& iusRequestXml, QKTIPsnNode_var* pspPsnNodeForSync, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT SynchronizeSubParts(const CATUnicodeString& iusRequestXml, QKTIPsnNode_var* pspPsnNodeForSync, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  // The two overloads differ in their number of arguments, three here and one below, so a call
  // always picks one clearly. This one has three outputs and writes none: the node list, the
  // result messages and the text keep what the caller put there.
  HRESULT DownloadWithClientFileTransceiver(CATListValCATBaseUnknown_var* pPdmObjFileNodesToDownload, CATListValQKTCftResultMessage* pCftResultMessages, CATUnicodeString* pusTransferText) override { return E_NOTIMPL; }
  HRESULT DownloadWithClientFileTransceiver(const CATBaseUnknown_var& ispPdmObjFileNode) override { return E_NOTIMPL; }
  // Five lists of one type follow each other, so the compiler cannot notice two of them exchanged.
  // A double that checks an upload has to tell them apart by position alone. The result messages
  // are not filled, which a caller must not read as "no problems" without looking at the HRESULT.
  HRESULT UploadWithClientFileTransceiver(const CATListValCATUnicodeString& iList1, const CATListValCATUnicodeString& iList2, const CATListValCATUnicodeString& iList3, const CATListValCATUnicodeString& iList4, const CATListValCATUnicodeString& iList5, CATListValQKTCftResultMessage* pCftResultMessages) override { return E_NOTIMPL; }
  // Here the node comes first and the path second; Upload below takes the path first and the node
  // second.
  HRESULT UploadWithClientFileTransceiver(const QKTIPdmNode_var& ispIPdmNodeOnFileObject, const CATUnicodeString& usExMapFilePath) override { return E_NOTIMPL; }
  // The last two strings are passed by value, and an override has to keep it so: written as const
  // references they would form a different signature, and the override keyword would turn that
  // into a compile error. No file is created, whichever way ibUseClientFileTransceiver is set.
  HRESULT Download(const CATUnicodeString& iusFileName, const CATBaseUnknown_var& ispPdmObjFileNode, const unsigned char& ibUseClientFileTransceiver, CATUnicodeString iusNamePart, CATUnicodeString iusTargetDirectory) override { return E_NOTIMPL; }
  HRESULT Upload(const CATUnicodeString& iusFilePath, const CATBaseUnknown_var& ispPdmObjFileNode) override { return E_NOTIMPL; }
  // No connection is set up, so a test using this stub needs no server. Code that insists on this
  // step before its first request stops here until a double returns success.
  HRESULT InitSoapCommunication() override { return E_NOTIMPL; }
  HRESULT CreateNewMinorObjects(const CATListValCATBaseUnknown_var& iPdmObjFileNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT DeleteNewestFileOfBusinessObject(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT Revise(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  // The response pointer stands between the node and the part number, so a double copied from one
  // of the operations with the response last needs its parameters reordered.
  HRESULT UpdateSubCmpRels(const QKTIPdmObjNode_var& ispIPdmObjNode, CATIDOMDocument_var* pspIDOMDocumentOnResponse, const CATUnicodeString& iusCatiaPartNumber) override { return E_NOTIMPL; }
  // The container is the single argument and is not const, so a double can hand results back
  // through it. The stub does not dereference the pointer.
  HRESULT DoInvoke(QKTInvokeMethodContainer* pInvokeMethodContainer) override { return E_NOTIMPL; }
  // Unlike CreateItem this has no response pointer, so a double can report nothing directly but
  // the HRESULT.
  HRESULT ContextCreateItem(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer) override { return E_NOTIMPL; }
  HRESULT Execute(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
};

// Every operation of QKTIContainerContent answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubContainerContent : public QKTIContainerContent {
 public:
};

// Every operation of QKTIGlobal answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubGlobal : public QKTIGlobal {
 public:
  // The caller's handle is not reset. One that was unset stays unset, and one that already pointed
  // to a container still does, beside the failure code. A test that needs a graph overrides this
  // and assigns its own container double, for instance one derived from TSTStubPdmNodeCont.
  HRESULT GetGlobalPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) override { return E_NOTIMPL; }
  HRESULT GetRepNodeClipboard(QKTIRepNodeCont_var* pspIRepNodeContOnClipboard) override { return E_NOTIMPL; }
  // The pointer behind ppCreateRelationDialog is not set to null. A caller that left its local
  // pointer uninitialised must test the HRESULT before it uses the pointer.
  HRESULT GetCreateRelationDialogPtr(QKTCreateRelationDialog** ppCreateRelationDialog) override { return E_NOTIMPL; }
  HRESULT SetCreateRelationDialogPtrToNull() override { return E_NOTIMPL; }
  // No list is kept. Adding, removing and deleting all windows belong to one state, so a double
  // that records windows here should override the next two operations as well; otherwise a window
  // can be added but its removal still fails.
  HRESULT AddQktFrmWindowToList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) override { return E_NOTIMPL; }
  HRESULT RemoveQktFrmWindowFromList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) override { return E_NOTIMPL; }
  HRESULT DeleteAllQktFrmWindowsInList() override { return E_NOTIMPL; }
  // The call leaves no trace in the stub. A test that wants to know whether the login was reported
  // as expired needs a double that sets a flag or counts here.
  HRESULT SetLoginExpired() override { return E_NOTIMPL; }
  // The stub neither adds a reference to the error nor releases one, so the caller's duties
  // towards the object are the same after the call as before it.
  HRESULT AddMessageToInfoListDialog(CATError* pMessage) override { return E_NOTIMPL; }
  // The text is dropped, and so are those of the warning and error operations that follow. The
  // three do not share a path, so a test that asserts on an error text must override
  // AddErrorToInfoListDialog itself; overriding this one does not catch it.
  HRESULT AddInformationToInfoListDialog(const CATUnicodeString& iusInformation) override { return E_NOTIMPL; }
  HRESULT AddWarningToInfoListDialog(const CATUnicodeString& iusWarning) override { return E_NOTIMPL; }
  HRESULT AddErrorToInfoListDialog(const CATUnicodeString& iusError) override { return E_NOTIMPL; }
  // The document is not searched for messages and nothing is passed on to the other Add
  // operations, so a double that collects texts one by one sees none of those inside a response.
  HRESULT AddMessagesFromPdmToInfoListDialog(const CATIDOMDocument_var& ispIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT AddSoapResponseErrorInfo(const CATUnicodeString& iusSoapResponseError) override { return E_NOTIMPL; }
  HRESULT AddDownloadedFileInfo(const CATUnicodeString& iusFileName) override { return E_NOTIMPL; }
  // The plural form does not call the singular one. With three names passed here, an override of
  // AddDownloadedFileInfo runs zero times, so a double that counts downloaded files has to
  // override both.
  HRESULT AddDownloadedFilesInfo(const CATListValCATUnicodeString& iFileNames) override { return E_NOTIMPL; }
  HRESULT AddCouldNotDownloadFileInfo(const CATUnicodeString& iusFileName, const CATUnicodeString& iusErrorMessage) override { return E_NOTIMPL; }
  // The names and the messages come in two separate lists whose lengths are not compared: three
  // names with two messages get the same answer as a matching pair. A double that walks them
  // together should check both lengths first.
  HRESULT AddCouldNotDownloadFilesInfo(const CATListValCATUnicodeString& FileNames, const CATListValCATUnicodeString& CorrespondingErrorMessages) override { return E_NOTIMPL; }
  HRESULT AddFileAlreadyInLocalDirInfo(const CATUnicodeString& iusFileName) override { return E_NOTIMPL; }
  // This and the Remove operation below form a pair over one set of names. The stub has no such
  // set, so removing a name that was never added gets the same answer as removing one that was.
  HRESULT AddFileOpenedInCatiaInfo(const CATUnicodeString& iusFileName) override { return E_NOTIMPL; }
  HRESULT RemoveFileOpenedInCatiaInfo(const CATUnicodeString& iusFileName) override { return E_NOTIMPL; }
  HRESULT AddDocumentCouldNotBeSavedInfo(const CATUnicodeString& iusDocumentName) override { return E_NOTIMPL; }
  HRESULT AddUpdatedPdmNodeInfo(const QKTIPdmNode_var& ispIPdmNode) override { return E_NOTIMPL; }
  HRESULT AddPdmNodeUpdateFailedInfo(const QKTIPdmNode_var& ispIPdmNode, const CATUnicodeString& iusReason) override { return E_NOTIMPL; }
  HRESULT AddUploadedFileInfo(const CATUnicodeString& iusFileName) override { return E_NOTIMPL; }
  // This overload takes any PDM node handle, whereas the node overload of AddFileUploadFailedInfo
  // takes an object node handle. A double that copies one to the other must change the type, and
  // should mark it override so that the compiler catches a mismatch.
  HRESULT AddUploadedFileInfo(const QKTIPdmNode_var& ispIPdmNodeOnFile) override { return E_NOTIMPL; }
  HRESULT AddUploadedFilesInfo(const CATListValCATUnicodeString& iFileNames) override { return E_NOTIMPL; }
  // A failed upload can be reported by name, by node or as a list, and each way ends in its own
  // stub. A double that should notice every failure needs all three.
  HRESULT AddFileUploadFailedInfo(const CATUnicodeString& iusFileName) override { return E_NOTIMPL; }
  HRESULT AddFileUploadFailedInfo(const QKTIPdmObjNode_var& ispIPdmObjNodeOnFile) override { return E_NOTIMPL; }
  HRESULT AddFileUploadsFailedInfo(const CATListValCATUnicodeString& FileNames, const CATListValCATUnicodeString& CorrespondingErrorMessages) override { return E_NOTIMPL; }
  HRESULT AddDeletedNodeInfo(const CATUnicodeString& iusNode) override { return E_NOTIMPL; }
  // Node text and reason are both plain strings, so exchanged arguments compile; a double that
  // checks them should compare both and not just one.
  HRESULT AddCouldNotDeleteNodeInfo(const CATUnicodeString& iusNode, const CATUnicodeString& iusReason) override { return E_NOTIMPL; }
  // With ibCreate set to 1 no dialog is created either, and the caller's pointer keeps its old
  // value. Tests therefore run without a window from this operation.
  HRESULT GetInfoListDialogPtr(QKTInfoListDialog** ppInfoListDialog, unsigned char ibCreate) override { return E_NOTIMPL; }
  // Since the getter above creates nothing, there is nothing to destroy. A double that does create
  // a dialog there has to release it here or in its destructor.
  HRESULT DeleteInfoListDialog() override { return E_NOTIMPL; }
};

// Every operation of QKTIInfoNode answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubInfoNode : public QKTIInfoNode {
 public:
};

// Every operation of QKTILinkToPsn answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubLinkToPsn : public QKTILinkToPsn {
 public:
  // The flag is not written. A caller that set it to 0 beforehand still reads 0, but together with
  // a failure code, which is different from a successful "does not exist". To play the latter, a
  // double writes 0 and returns S_OK.
  HRESULT CorrespondingPsnNodeExists(unsigned char* pbExists, CATIProduct_var* pspIProductOnPsnNode) override { return E_NOTIMPL; }
  HRESULT CorrespondingPsnNodesExist(unsigned char* pbExist, CATListValCATBaseUnknown_var* pPsnNodes, CATFrmWindow** ppFrmWindow) override { return E_NOTIMPL; }
  // QKTIPsnNode has an operation of the same name, but its second output is a product handle where
  // this one has two strings. A double for one cannot be reused unchanged for the other.
  HRESULT GetPathToRootPartInstanceInfo(CATListValQKTPartInstanceInfo* pPathToRootPartInstanceInfoList, CATUnicodeString* pusPathText, CATUnicodeString* pusFileName) override { return E_NOTIMPL; }
  // The first flag is passed by value and the second by const reference, and an override must keep
  // that mixture. The two highlight operations of QKTILinkToQkt take both by value.
  HRESULT HighlightPsnNodes(unsigned char ibHighlightFlag, const unsigned char& ibHighlightOption, CATFrmWindow** ppFrmWindow) override { return E_NOTIMPL; }
};

// Every operation of QKTILinkToQkt answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubLinkToQkt : public QKTILinkToQkt {
 public:
  // Three outputs belong to one answer. A double that writes 1 to the flag should also assign the
  // handles its caller goes on to use, because the stub's handles stay as they were passed in.
  HRESULT ProdStrucPdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNodeOnPart, QKTIPdmRelNode_var* pspIPdmRelNodeOnInstance) override { return E_NOTIMPL; }
  HRESULT HighlightProdStrucNode(unsigned char ibHighlightFlag, unsigned char ibHighlightOption, CATFrmWindow** ppFrmWindow) override { return E_NOTIMPL; }
  HRESULT CatiaFilePdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNode) override { return E_NOTIMPL; }
  HRESULT HighlightCatiaFileNode(unsigned char ibHighlightFlag, unsigned char ibHighlightOption, CATFrmWindow** ppFrmWindow) override { return E_NOTIMPL; }
  HRESULT FileStrucPdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNode, unsigned char* pbFileStrucFlag) override { return E_NOTIMPL; }
  // A single flag is returned beside three handles, for a relation, a part and a file, so a caller
  // learns which of them exist only from the handles. The stub writes none of the four.
  HRESULT CorrespondingPdmNodesExist(unsigned char* pbExist, QKTIPdmRelNode_var* pspIPdmRelNode, QKTIPdmObjNode_var* pspIPdmObjNodeOnPart, QKTIPdmObjNode_var* pspIPdmObjNodeOnFile) override { return E_NOTIMPL; }
  HRESULT SetCatiaPartNumberForLink(const CATUnicodeString& iusPartNumber) override { return E_NOTIMPL; }
  // A number given to SetCatiaPartNumberForLink is not remembered, so it does not come back here.
  // No document is loaded either, even when ibLoadDocument is 1.
  HRESULT GetCatiaPartNumberForLink(CATUnicodeString* pusPartNumber, const unsigned char& ibLoadDocument) override { return E_NOTIMPL; }
};

// Every operation of QKTINode answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubNode : public QKTINode {
 public:
  // This and GetPdmClass are written again in TSTStubPdmNodeOperations and TSTStubRepNode. Those
  // stubs do not derive from this class, so a changed answer here does not reach them.
  HRESULT GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) override { return E_NOTIMPL; }
  HRESULT GetPdmClass(CATUnicodeString* pusPdmClass) override { return E_NOTIMPL; }
};

// Every operation of QKTINodeAttributes answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubNodeAttributes : public QKTINodeAttributes {
 public:
  // The interface returns a reference, so the value must outlive the call; a local variable or a
  // literal would leave the reference dangling. The static constant is created once and shared by
  // all objects of the class. A double with a real hash should return a reference to a member.
  const unsigned int& GetKeyHash() override { static const unsigned int s_zero = 0; return s_zero; }
  // The key is not stored and the hash does not follow it: after SetKey("A") GetKeyHash still
  // gives 0. A double that gives a node an identity should override SetKey, GetKey and GetKeyHash
  // together so that they agree.
  HRESULT SetKey(const CATUnicodeString& iusKey) override { return E_NOTIMPL; }
  HRESULT GetKey(CATUnicodeString* pusKey) override { return E_NOTIMPL; }
  HRESULT SetXmlElement(const CATIDOMElement_var& ispIDOMElement) override { return E_NOTIMPL; }
  HRESULT GetXmlElement(CATIDOMElement_var* pspIDOMElement) override { return E_NOTIMPL; }
  HRESULT SetAttributeAsXmlNode(const CATIDOMElement_var& ispIDOMElementOnAttribute) override { return E_NOTIMPL; }
  // The list is neither emptied nor filled. If it held two names before the call it still holds
  // two, so a caller that reuses a list must not take its content for the result after a failure.
  HRESULT GetAllAttributeNames(CATListValCATUnicodeString* pNames) override { return E_NOTIMPL; }
  // "Not implemented" and "not defined" are two answers. For the second a double writes 0 through
  // the pointer and returns a success code; the stub gives only the first.
  HRESULT AttributeIsDefined(const CATUnicodeString& iusAttrName, unsigned char* pbAttributeIsDefined) override { return E_NOTIMPL; }
  HRESULT GetAttribute(const CATUnicodeString& iusAttrName, QKTNodeAttr** ppNodeAttr) override { return E_NOTIMPL; }
  HRESULT GetAttributeDataType(const CATUnicodeString& iusAttrName, CATUnicodeString* pusDataType) override { return E_NOTIMPL; }
  HRESULT GetStringAttributeNames(CATListValCATUnicodeString* pNames) override { return E_NOTIMPL; }
  // Nothing is stored, so the value is found neither by GetStringAttributeValue nor in the name
  // list. AddStringAttributeValue further down has the same parameters and is just as independent;
  // a double that models both has to decide itself what a repeated name does.
  HRESULT SetStringAttributeValue(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue) override { return E_NOTIMPL; }
  // The text behind pusAttrValue keeps its old content and does not become empty. The two flags
  // select nothing here. A double that ignores them as well gives the same text for all four
  // combinations.
  HRESULT GetStringAttributeValue(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue, unsigned char ibUseFirstSimpleListValue, unsigned char ibUseDataSourceDisplayText) override { return E_NOTIMPL; }
  // The values come without their names, which a separate call returns. If the code under test
  // pairs the two lists by index, a double has to fill both in the same order.
  HRESULT GetStringAttributeValues(CATListValCATUnicodeString* pValues) override { return E_NOTIMPL; }
  HRESULT GetStringAttributePtr(const CATUnicodeString& iusAttrName, QKTStringAttr** ppStringAttr) override { return E_NOTIMPL; }
  // The list holds pointers and not attributes. A double that fills it must keep the attributes
  // alive for as long as the caller uses them, for example as its own members.
  HRESULT GetStringAttributes(CATListPtrQKTStringAttr* pStringAttrs) override { return E_NOTIMPL; }
  // Five kinds of attribute (string, simple list, name-value list, table and object) each have an
  // operation for the names, one for a single pointer and one for all pointers. None builds on
  // another: a double that returns a pointer for a name does not thereby make the name appear in
  // the name list.
  HRESULT GetSimpleListAttributeNames(CATListValCATUnicodeString* pNames) override { return E_NOTIMPL; }
  HRESULT GetSimpleListAttributePtr(const CATUnicodeString& iusAttrName, QKTSimpleListAttr** ppSimpleListAttr) override { return E_NOTIMPL; }
  HRESULT GetSimpleListAttributes(CATListPtrQKTSimpleListAttr* pSimpleListAttrs) override { return E_NOTIMPL; }
  HRESULT GetNameValueListAttributeNames(CATListValCATUnicodeString* pNames) override { return E_NOTIMPL; }
  HRESULT GetNameValueListAttributePtr(const CATUnicodeString& iusAttrName, QKTNameValueListAttr** ppNameValueListAttr) override { return E_NOTIMPL; }
  HRESULT GetNameValueListAttributes(CATListPtrQKTNameValueListAttr* pNameValueListAttrs) override { return E_NOTIMPL; }
  HRESULT GetTableAttributeNames(CATListValCATUnicodeString* pNames) override { return E_NOTIMPL; }
  HRESULT GetTableAttributePtr(const CATUnicodeString& iusAttrName, QKTTableAttr** ppTableAttr) override { return E_NOTIMPL; }
  HRESULT GetTableAttributes(CATListPtrQKTTableAttr* pTableAttrs) override { return E_NOTIMPL; }
  HRESULT GetObjectAttributeNames(CATListValCATUnicodeString* pNames) override { return E_NOTIMPL; }
  HRESULT GetObjectAttributePtr(const CATUnicodeString& iusAttrName, QKTObjectAttr** ppObjectAttr) override { return E_NOTIMPL; }
  HRESULT GetObjectAttributes(CATListPtrQKTObjectAttr* pObjectAttrs) override { return E_NOTIMPL; }
  HRESULT AddStringAttributeValue(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue) override { return E_NOTIMPL; }
  // The overloads differ in the leading list of attribute names, which moves the output string
  // from first to second place. The three strings at the end share one type, so their order (inner
  // XML, opening tag text, element name) is not checked by the compiler. Neither overload writes
  // the output, not even as an empty string.
  HRESULT ToXmlString(const CATListValCATUnicodeString& iAttributeNames, CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml, const CATUnicodeString& iusOpeningTagText, const CATUnicodeString& iusElementName) override { return E_NOTIMPL; }
  HRESULT ToXmlString(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml, const CATUnicodeString& iusOpeningTagText, const CATUnicodeString& iusElementName) override { return E_NOTIMPL; }
  HRESULT SetCatiaAttribute(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue) override { return E_NOTIMPL; }
  HRESULT GetCatiaAttribute(const CATUnicodeString& iusAttrName, CATUnicodeString* pusValue) override { return E_NOTIMPL; }
  // Names and values are matched by nobody here, and lists of different lengths pass unnoticed.
  // This does not fall back on SetCatiaAttribute, so a double that records single attributes
  // misses those set in a batch.
  HRESULT SetCatiaAttributes(const CATListValCATUnicodeString& iNames, const CATListValCATUnicodeString& iValues) override { return E_NOTIMPL; }
  HRESULT GetCatiaAttributes(CATListValCATUnicodeString* pNames, CATListValCATUnicodeString* pValues) override { return E_NOTIMPL; }
  HRESULT PrintCatiaAttributes() override { return E_NOTIMPL; }
};

// Every operation of QKTINodeCont answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubNodeCont : public QKTINodeCont {
 public:
};

// Every operation of QKTINodeFactory answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubNodeFactory : public QKTINodeFactory {
 public:
};

// Every operation of QKTINodeRelations answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubNodeRelations : public QKTINodeRelations {
 public:
  // The whole list is replaced by one call in this operation, while AddRightNode and
  // RemoveRightNode change single entries. The stub holds no list, so a double that needs these to
  // agree should work on one shared member, with the relation name as the key.
  HRESULT SetRightNodeList(const CATUnicodeString& iusRelationName, const CATListValCATBaseUnknown_var& iNodes) override { return E_NOTIMPL; }
  // The flag ibFailedInsertIsError does not soften the answer: with 0 as with 1 the stub returns a
  // failure code. A double for code that expects a duplicate to be accepted must return success
  // itself.
  HRESULT AddRightNode(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode, QKTPlaceToAdd iPlaceToAdd, const unsigned char& ibFailedInsertIsError) override { return E_NOTIMPL; }
  HRESULT RemoveRightNode(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode) override { return E_NOTIMPL; }
  HRESULT RightNodeExists(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode, unsigned char* pbExists) override { return E_NOTIMPL; }
  // The left side is not derived from the right side. In a double, adding B as a right node of A
  // does not make A a left node of B unless the double does so, and a test that walks the graph in
  // both directions needs both.
  HRESULT SetLeftNodeList(const CATUnicodeString& iusRelationName, const CATListValCATBaseUnknown_var& iNodes) override { return E_NOTIMPL; }
  HRESULT AddLeftNode(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode, QKTPlaceToAdd iPlaceToAdd, const unsigned char& ibFailedInsertIsError) override { return E_NOTIMPL; }
  HRESULT RemoveLeftNode(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode) override { return E_NOTIMPL; }
  HRESULT LeftNodeExists(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode, unsigned char* pbExists) override { return E_NOTIMPL; }
  // No relations are removed and none are moved to the node passed in; the pointer is not read, so
  // it makes no difference whether a target is given.
  HRESULT RemoveAllRels(QKTINodeRelations_var* pspINodeRelationsOnNodeToTransferRelationsTo) override { return E_NOTIMPL; }
  // The filter NodesToRetrieve has no effect, as no nodes are fetched. A double that returns a
  // fixed list also ignores it unless it looks at the value, so a test of filtering has to cover
  // that in the override.
  HRESULT GetRightNodeList(const CATUnicodeString& iusRelationName, CATListValCATBaseUnknown_var* pNodeList, const QKTNodesToRetrieve& NodesToRetrieve) override { return E_NOTIMPL; }
  HRESULT GetLeftNodeList(const CATUnicodeString& iusRelationName, CATListValCATBaseUnknown_var* pNodeList, const QKTNodesToRetrieve& NodesToRetrieve) override { return E_NOTIMPL; }
  HRESULT GetRightRelationNames(CATListValCATUnicodeString* pRelationNames, const unsigned char& ibSkipPdmToRep) override { return E_NOTIMPL; }
  HRESULT GetLeftRelationNames(CATListValCATUnicodeString* pRelationNames, const unsigned char& ibSkipPdmToRep) override { return E_NOTIMPL; }
  // The count is not set to 0. A caller with an uninitialised int has to look at the HRESULT
  // before it reads the number. The count is also not taken from the name list, so a double has to
  // keep the two consistent itself.
  HRESULT GetRightRelationsCount(int* pCount, const unsigned char& ibSkipPdmToRepAndRepToRep) override { return E_NOTIMPL; }
  HRESULT GetLeftRelationsCount(int* pCount, const unsigned char& ibSkipPdmToRepAndRepToRep) override { return E_NOTIMPL; }
  HRESULT GetAllRightRelations(CATListValCATBaseUnknown_var* pNodeList, const unsigned char& ibSkipPdmToRep, const QKTNodesToRetrieve& NodesToRetrieve) override { return E_NOTIMPL; }
  HRESULT GetAllLeftRelations(CATListValCATBaseUnknown_var* pNodeList, const unsigned char& ibSkipPdmToRep, const QKTNodesToRetrieve& NodesToRetrieve) override { return E_NOTIMPL; }
  // There is neither a relation name nor a filter among the parameters, so a double chooses the
  // nodes from its own state alone.
  HRESULT GetFirstNodeOfEachRightPdmRelation(CATListValCATBaseUnknown_var* pNodeList) override { return E_NOTIMPL; }
  HRESULT GetFirstNodeOfEachLeftPdmRelation(CATListValCATBaseUnknown_var* pNodeList) override { return E_NOTIMPL; }
};

// The operations of QKTIPdmNode, which QKTIPdmObjNode and QKTIPdmRelNode repeat, each answering
// E_NOTIMPL, on top of the interface Itf.
template <class Itf>
class TSTStubPdmNodeOperations : public Itf {
 public:
  // The base class is the template parameter, so override is checked when the template is
  // instantiated. Each interface used as Itf must declare all operations below as virtual with
  // exactly these signatures. If one of the three changes an operation, just the stub of that
  // interface stops compiling.
  HRESULT GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) override { return E_NOTIMPL; }
  HRESULT GetPdmClass(CATUnicodeString* pusPdmClass) override { return E_NOTIMPL; }
  // The container handle would narrow the result to one container; the stub does not look at it,
  // and the list keeps its former entries.
  HRESULT GetRepNodes(CATListValCATBaseUnknown_var* pListOfRepNodes, const QKTIRepNodeCont_var& ispIRepNodeCont) override { return E_NOTIMPL; }
  HRESULT RedrawRepNodes(const unsigned char& ibRedrawAllChildren) override { return E_NOTIMPL; }
  HRESULT PreselectRepNodes() override { return E_NOTIMPL; }
  HRESULT HighlightRepNodes(const unsigned char& ibHighlightFlag, const unsigned char& ibHighlightRelationChildren) override { return E_NOTIMPL; }
  // This is answered apart from GetPdmClass above. A double that gives its node a class should
  // override whichever of the two the code under test calls, or both with the same text.
  HRESULT GetClassName(CATUnicodeString* pusClassName) override { return E_NOTIMPL; }
  HRESULT GetDescriptionString(CATUnicodeString* pusDescriptionString) override { return E_NOTIMPL; }
  // Three overloads share this name and are chosen by the type of the output pointer: flag, list
  // or string. A bare nullptr for the output would be ambiguous. Overriding one hides the other
  // two for calls through the double's own type. pbFound is not written, so the caller learns
  // neither "found" nor "missing", and with ibReportMissing set nothing is reported.
  HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, unsigned char* pbAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, CATListValCATUnicodeString* pAttrValues, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  // Writing takes text only, while reading has a flag, a list and a string form. A double that
  // stores the text has to convert it in each reading overload that the test uses.
  HRESULT SetQktInfoAttr(const CATUnicodeString& usAttrName, const CATUnicodeString& iusAttrValue) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttr(const CATUnicodeString& iusAttrName, unsigned char* pbAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttr(const CATUnicodeString& iusAttrName, CATListValCATUnicodeString* pAttrValues, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttr(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  // This reads an XML attribute of an entry, not the entry's value, so an override of
  // GetQktInfoAttr does not supply it. Entry name and attribute name are both strings and their
  // order matters.
  HRESULT GetQktInfoAttrXmlAttrVal(const CATUnicodeString& iusEntryName, const CATUnicodeString& iusXmlAttrName, CATUnicodeString* pusXmlAttrValue) override { return E_NOTIMPL; }
  // The schema pointer is not kept, so GetSchemaNodePtr leaves the caller's pointer alone. For
  // object and relation nodes the interfaces add schema operations of a more specific type, which
  // are answered separately; setting one does not set the other.
  HRESULT SetSchemaNodePtr(QKTSchemaNode* pSchemaNode) override { return E_NOTIMPL; }
  HRESULT GetSchemaNodePtr(QKTSchemaNode** ppSchemaNode) override { return E_NOTIMPL; }
  // The handle goes in by const reference and comes out through a pointer. A double that stores it
  // while the container also holds the node can create a cycle of references that keeps both
  // alive, if the handles count references.
  HRESULT SetPdmNodeContainer(const QKTIPdmNodeCont_var& ispIPdmNodeCont) override { return E_NOTIMPL; }
  HRESULT GetPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) override { return E_NOTIMPL; }
  HRESULT IsAffectedByCurrentAction(unsigned char* pbIsAffected) override { return E_NOTIMPL; }
  // There is no argument, so a double has to form the key from what it already knows, such as its
  // attributes, and should do so before GetPdmKey is read.
  HRESULT SetPdmKey() override { return E_NOTIMPL; }
  // A reference is returned, so the empty string has to be static. Each instantiation of the
  // template has its own copy, shared by all nodes of that kind. Two doubles that leave this alone
  // have equal keys and cannot be told apart by key.
  const CATUnicodeString& GetPdmKey() override { static const CATUnicodeString s_empty; return s_empty; }
  // The hash is returned by value, so a plain 0 is enough here. A double that overrides GetPdmKey
  // should override this as well, since equal hashes for different keys make a comparison by hash
  // alone useless.
  unsigned int GetPdmKeyHash() override { return 0; }
};

// Every operation of QKTIPdmNode answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubPdmNode : public TSTStubPdmNodeOperations<QKTIPdmNode> {};

// Every operation of QKTIPdmNodeCont answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubPdmNodeCont : public QKTIPdmNodeCont {
 public:
  // The graph can be updated from a document or from a file name, and the two overloads do not
  // call each other. No nodes are created and neither output list is touched, so a double must
  // override the form that the code under test uses.
  HRESULT UpdatePdmGraph(const CATIDOMDocument_var& ispIDOMDocumentOnResponse, CATListValCATBaseUnknown_var* pObjNodesRead, CATListValCATBaseUnknown_var* pRelNodesRead) override { return E_NOTIMPL; }
  HRESULT UpdatePdmGraph(const CATUnicodeString& iusExMapFileName, CATListValCATBaseUnknown_var* pObjNodesRead, CATListValCATBaseUnknown_var* pRelNodesRead) override { return E_NOTIMPL; }
  // Both nodes are passed as pointers to handles, so an implementation may replace either one. The
  // stub leaves both, and the old node stays the current one for the caller.
  HRESULT RefreshPdmNode(QKTIPdmNode_var* pspIPdmNodeOnOldNode, QKTIPdmNode_var* pspIPdmNodeOnNewNode) override { return E_NOTIMPL; }
  HRESULT GetPdmRootNodes(CATListValCATBaseUnknown_var* pListOfNodes) override { return E_NOTIMPL; }
  HRESULT GetAllPdmNodes(CATListValCATBaseUnknown_var* pListOfNodes) override { return E_NOTIMPL; }
  HRESULT CreateRelationInPdmGraph(const CATUnicodeString& iusRelationClass, const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft, const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight, const QKTDialogAttributeList& iRelationAttributes) override { return E_NOTIMPL; }
  // The node comes as a pointer to the caller's handle, which an implementation could clear; the
  // overload below has just a key and cannot. Here the handle remains valid after the call, and
  // with ibDeleteInPdm set to 1 nothing is deleted either.
  HRESULT RemoveNodeFromPdmGraph(QKTIPdmNode_var* pspIPdmNode, const unsigned char& ibDeleteInPdm, const unsigned char& ibAdjacentRelNodesFlag, const unsigned char& ibRepTreeFlag, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT RemoveNodeFromPdmGraph(const CATUnicodeString& usPdmNodeKey, const unsigned char& ibDeleteInPdm, const unsigned char& ibAdjacentRelNodesFlag, const unsigned char& ibRepTreeFlag, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override { return E_NOTIMPL; }
  HRESULT GetPdmPartByPartNumber(const CATUnicodeString& usPartNumber, QKTIPdmNode_var* pspIPdmNodeOnPart) override { return E_NOTIMPL; }
  HRESULT GetPdmNode(const CATUnicodeString& iusClass, const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue, QKTIPdmNode_var* pspIPdmNode) override { return E_NOTIMPL; }
  // In this overload the classes, attribute names and values are lists, in the next one single
  // strings. The single form does not build lists of one entry and pass them on, so each needs its
  // own override.
  HRESULT GetPdmNodes(const CATListValCATUnicodeString& iClasses, const CATListValCATUnicodeString& PdmAttributeNames, const CATListValCATUnicodeString& PdmAttributeValues, CATListValCATBaseUnknown_var* pPdmNodes) override { return E_NOTIMPL; }
  HRESULT GetPdmNodes(const CATUnicodeString& iusClass, const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue, CATListValCATBaseUnknown_var* pPdmNodes) override { return E_NOTIMPL; }
  // For a key that is not in the graph a double can write 0 to pbFound and return success; the
  // stub gives a failure and leaves pbFound as it was. Code that treats the two differently needs
  // a test of each.
  HRESULT GetPdmNodeByKey(const CATUnicodeString& iusKey, QKTIPdmNode_var* pspIPdmNode, unsigned char* pbFound) override { return E_NOTIMPL; }
  // No node is made, even with ibAddToContainer set to 1, and the handle stays as passed in. A
  // double that adds the node to its container must also let GetPdmNodeByKey find it, if the test
  // looks it up afterwards.
  HRESULT CreatePdmObjNode(const CATUnicodeString& iusKey, QKTIPdmObjNode_var* pspIPdmObjNode, const unsigned char& ibAddToContainer) override { return E_NOTIMPL; }
  HRESULT CreatePdmRelNode(const CATUnicodeString& iusKey, QKTIPdmRelNode_var* pspIPdmRelNode, const unsigned char& ibAddToContainer) override { return E_NOTIMPL; }
  HRESULT AddRepNodeContainer(CATBaseUnknown_var* pspBaseUnknownOnRepNodeCont) override { return E_NOTIMPL; }
  HRESULT RemoveRepNodeContainer(CATBaseUnknown_var* pspBaseUnknownOnRepNodeCont) override { return E_NOTIMPL; }
  HRESULT UpdateAllRepNodeContainers(const unsigned char& ibUpdateFlag) override { return E_NOTIMPL; }
  HRESULT CheckRepNodeContainers() override { return E_NOTIMPL; }
  // The stub holds nothing to release, yet it still answers a failure code. Shutdown code that
  // stops at the first failure needs an override that returns success.
  HRESULT Cleanup() override { return E_NOTIMPL; }
  HRESULT CreateDefaultRootNode() override { return E_NOTIMPL; }
  HRESULT RemoveDefaultRootNode() override { return E_NOTIMPL; }
};

// Every operation of QKTIPdmObjNode answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubPdmObjNode : public TSTStubPdmNodeOperations<QKTIPdmObjNode> {
 public:
  HRESULT IsPdmRootNode(unsigned char* pbIsPdmRootNode) override { return E_NOTIMPL; }
  // Object nodes and relation nodes go to two lists, and neither is written. The class filter, the
  // version flag and the flag for derived relation classes have no effect, so a double that
  // returns fixed lists has to apply them itself where a test depends on them.
  HRESULT GetRightNodes(const CATUnicodeString& iusRelationClass, CATListValCATBaseUnknown_var* pObjNodes, CATListValCATBaseUnknown_var* pRelNodes, const QKTNodesToRetrieve& NodesToRetrieve, const unsigned char& ibIncludeDerivedRelationClasses, const CATListValCATUnicodeString& iObjectClassesToKeep, const unsigned char& ibNewestVersionsOnly) override { return E_NOTIMPL; }
  HRESULT GetLeftNodes(const CATUnicodeString& iusRelationClass, CATListValCATBaseUnknown_var* pObjNodes, CATListValCATBaseUnknown_var* pRelNodes, const QKTNodesToRetrieve& NodesToRetrieve, const unsigned char& ibIncludeDerivedRelationClasses, const CATListValCATUnicodeString& iObjectClassesToKeep, const unsigned char& ibNewestVersionsOnly) override { return E_NOTIMPL; }
  // The relation node has a ToXml of the same shape, but its last flag asks for the left object's
  // XML instead of the adjacent XML. As both are unsigned char, a copied override compiles and can
  // still mean something else.
  HRESULT ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml, const CATUnicodeString& iusOpeningTagText, const unsigned char& ibAddAdjacentXml) override { return E_NOTIMPL; }
  // The value comes before the name in this operation and in the five attribute getters of the
  // relation node below. Both are pointers to strings, so writing them in the reverse order goes
  // unnoticed by the compiler.
  HRESULT GetClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override { return E_NOTIMPL; }
  HRESULT SetSchemaObjectPtr(QKTSchemaObject* pSchemaObject) override { return E_NOTIMPL; }
  HRESULT GetSchemaObjectPtr(QKTSchemaObject** ppSchemaObject) override { return E_NOTIMPL; }
  HRESULT RemoveAllAdjacentPdmRelNodes(const unsigned char& ibAdjacentRelNodesFlag, const unsigned char& ibRepTreeFlag) override { return E_NOTIMPL; }
  // The side is a plain int and is not checked: any number gets the same answer. A double should
  // decide explicitly what it does with a value it does not know.
  HRESULT RetrieveAdjacentRelationNodes(CATListValCATBaseUnknown_var* pAdjacentRelationNodes, int iSide) override { return E_NOTIMPL; }
};

// Every operation of QKTIPdmRelNode answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubPdmRelNode : public TSTStubPdmNodeOperations<QKTIPdmRelNode> {
 public:
  // The ends are not remembered. A double that lets a test connect two nodes has to store both
  // handles and return them from GetLeftObject and GetRightObject.
  HRESULT SetLeftObject(const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft) override { return E_NOTIMPL; }
  HRESULT SetRightObject(const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight) override { return E_NOTIMPL; }
  HRESULT GetLeftObject(QKTIPdmObjNode_var* pspIPdmObjNodeOnLeft) override { return E_NOTIMPL; }
  HRESULT GetRightObject(QKTIPdmObjNode_var* pspIPdmObjNodeOnRight) override { return E_NOTIMPL; }
  // The keys are not taken from the objects set above. A double that overrides this and the object
  // getters has to see to it that they name the same two nodes, left first.
  HRESULT GetObjectKeys(CATUnicodeString* pusLeftObjKey, CATUnicodeString* pusRightObjKey) override { return E_NOTIMPL; }
  HRESULT GetRelationAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override { return E_NOTIMPL; }
  HRESULT GetLeftRelationshipAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override { return E_NOTIMPL; }
  HRESULT GetRightRelationshipAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override { return E_NOTIMPL; }
  HRESULT GetLeftRelationClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override { return E_NOTIMPL; }
  HRESULT GetRightRelationClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override { return E_NOTIMPL; }
  // The answer goes through pbIsA and not through the return value. E_NOTIMPL is not zero, so code
  // that used the HRESULT as a condition would read it as true.
  HRESULT IsA(const CATUnicodeString& iusRelationClass, unsigned char* pbIsA) override { return E_NOTIMPL; }
  HRESULT SetSchemaRelationPtr(QKTSchemaRelation* pSchemaRelation) override { return E_NOTIMPL; }
  HRESULT GetSchemaRelationPtr(QKTSchemaRelation** ppSchemaRelation) override { return E_NOTIMPL; }
  HRESULT ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml, const CATUnicodeString& iusOpeningTagText, const unsigned char& ibAddLeftObjectXml) override { return E_NOTIMPL; }
};

// Every operation of QKTIPsnFrmWindow answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubPsnFrmWindow : public QKTIPsnFrmWindow {
 public:
  // The window pointer is not kept, so the getter below does not return it. A double that stores
  // it holds a raw pointer and must not use it after the window has gone.
  HRESULT SetFrmWindowPtr(CATFrmWindow* pFrmWindow) override { return E_NOTIMPL; }
  HRESULT GetFrmWindowPtr(CATFrmWindow** ppFrmWindow) override { return E_NOTIMPL; }
  HRESULT SetAsCurrentWindow() override { return E_NOTIMPL; }
};

// Every operation of QKTIPsnNode answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubPsnNode : public QKTIPsnNode {
 public:
  HRESULT GetFatherProduct(CATIProduct_var* pspIProductOnFatherNode, const unsigned char& ibSkipSpecialBehaviorFathers) override { return E_NOTIMPL; }
  // The wanted BOM type stands between the flags, so it is the fourth argument and the flag for
  // invalid nodes the fifth. GetAllChildren has the same order with one more flag at the end. None
  // of them filters anything here.
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pDirectChildNodes, const unsigned char& ibHonourSpecialBehavior, const unsigned char& ibNoChildrenBelowArchiveRoot, const QKTBomType& WantedBomType, const unsigned char& ibRemoveInvalidNodes) override { return E_NOTIMPL; }
  // The stub does not walk the tree through GetDirectChildren. A double with nested children has
  // to gather them itself or override this with a finished list.
  HRESULT GetAllChildren(CATListValCATBaseUnknown_var* pAllChildNodes, const unsigned char& ibHonourSpecialBehavior, const unsigned char& ibNoChildrenBelowArchiveRoot, const QKTBomType& WantedBomType, const unsigned char& ibRemoveInvalidNodes, const unsigned char& ibCheckInstanceNames) override { return E_NOTIMPL; }
  // Nodes and file names are returned in two lists, both left as they were. If the code under test
  // matches them by index, a double must add to both in step.
  HRESULT GetDirectReferenceChildNodes(CATListValCATBaseUnknown_var* pDirectReferenceChildNodes, const QKTBomType& WantedBomType, CATListValCATUnicodeString* pReferenceFileNames) override { return E_NOTIMPL; }
  HRESULT GetAllReferenceChildNodes(CATListValCATBaseUnknown_var* pAllReferenceChildNodes, const QKTBomType& WantedBomType, CATListValCATUnicodeString* pReferenceFileNames) override { return E_NOTIMPL; }
  HRESULT GetPdmBomInfo(QKTBomType* pBomType) override { return E_NOTIMPL; }
  HRESULT IsDvzArchiveRoot(unsigned char* pbIsDvzArchiveRoot, CATUnicodeString* pusArchiveFileName) override { return E_NOTIMPL; }
  // Saving, replacing and checking the child information belong together over one saved state. The
  // stub saves none, so the check does not depend on whether a save came before it; a double for
  // this sequence needs a member that holds the saved strings.
  HRESULT SaveCurrentChildInstanceInfoStrings() override { return E_NOTIMPL; }
  HRESULT ReplaceCurrentChildInstanceInfoStrings() override { return E_NOTIMPL; }
  // The additional nodes come first and the missing ones second, in two lists of the same type.
  // Neither is emptied, so old entries in a reused list would look like differences.
  HRESULT CheckCurrentChildInstanceInfoLists(CATListValCATUnicodeString* pAdditionalPsnNodes, CATListValCATUnicodeString* pMissingPsnNodes, const unsigned char& ibCheckFlag) override { return E_NOTIMPL; }
  HRESULT GetPdmFileObjInfo(CATUnicodeString* pusPdmFileObjInfo) override { return E_NOTIMPL; }
  HRESULT GetPsnNodeType(CATUnicodeString* pusPsnNodeType, CATUnicodeString* pusReferenceFileName) override { return E_NOTIMPL; }
  // The type set here does not come back from GetPdmNodeType, and GetPsnNodeType is a further,
  // separate answer. The getter has three outputs, and a double should set each one that its
  // caller reads.
  HRESULT SetPdmNodeType(const CATUnicodeString& usPdmNodeType) override { return E_NOTIMPL; }
  HRESULT GetPdmNodeType(CATUnicodeString* pusPdmNodeType, CATUnicodeString* pusDisplayText, unsigned char* pbIsFileType) override { return E_NOTIMPL; }
  HRESULT GetPdmNodeTypeCommandHeaderIds(CATListValCATUnicodeString* pCommandHeaderIdList) override { return E_NOTIMPL; }
  HRESULT GetPathToRootPartInstanceInfo(CATListValQKTPartInstanceInfo* pPathToRootPartInstanceInfoList, CATIProduct_var* pspIProductOnRootPart) override { return E_NOTIMPL; }
  // The attribute type is an int by const reference and is not checked for range. pbChanged is not
  // written, so after the failure the caller cannot take it as "unchanged".
  HRESULT SetStdCatiaAttribute(const int& iAttributeType, const CATUnicodeString& iusValue, unsigned char* pbChanged, unsigned char* pbReferenceLookupFlag) override { return E_NOTIMPL; }
  HRESULT DocumentIsDirty(unsigned char* pbIsDirty, unsigned char* pbDesignTablesDirty) override { return E_NOTIMPL; }
  // The raw document pointer behind ppDocument keeps its old value. Nothing is printed, whatever
  // ibPrintDocumentInfo says.
  HRESULT GetReferenceDocumentPtr(CATDocument** ppDocument, unsigned char ibPrintDocumentInfo) override { return E_NOTIMPL; }
  HRESULT NeedsSpecialBehavior(unsigned char* pbNeedsSpecialBehavior, CATUnicodeString* pusBehavior) override { return E_NOTIMPL; }
  HRESULT PrintNodeInformation() override { return E_NOTIMPL; }
  // The flag is dropped, and the getter below does not answer 0 but a failure. Code that uses the
  // flag to check a reference only once finds it never set with this stub.
  HRESULT SetReferenceCatiaAttrsChecked(unsigned char ibChecked) override { return E_NOTIMPL; }
  HRESULT GetReferenceCatiaAttrsChecked(unsigned char* pbChecked) override { return E_NOTIMPL; }
  // Messages do not collect here, so reading them back gives nothing and deleting them has no
  // effect. A double that keeps them should also override the delete operation, or messages of one
  // step stay visible in the next.
  HRESULT AddMessagesFromPdm(const CATListValQKTPdmMessage& iMessagesFromPdm) override { return E_NOTIMPL; }
  HRESULT GetMessagesFromPdm(CATListValQKTPdmMessage* pMessagesFromPdm) override { return E_NOTIMPL; }
  HRESULT DeleteMessagesFromPdm() override { return E_NOTIMPL; }
};

// Every operation of QKTIQktFrmWindow answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubQktFrmWindow : public QKTIQktFrmWindow {
 public:
  // No order is enforced: Initialize gets the same answer whether or not this was called before
  // it. A test that cares about the order has to record the calls in its double.
  HRESULT SetNecessaryData(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow, QKTIRepNodeCont_var* pspIRepNodeCont) override { return E_NOTIMPL; }
  HRESULT Initialize() override { return E_NOTIMPL; }
  HRESULT GetFrmWindowPtr(CATFrmWindow** ppFrmWindow) override { return E_NOTIMPL; }
  HRESULT GetWindowTitle(CATUnicodeString* pusWindowTitle) override { return E_NOTIMPL; }
  HRESULT SetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) override { return E_NOTIMPL; }
  HRESULT GetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) override { return E_NOTIMPL; }
  // The path is passed by value, so an override has to take a CATUnicodeString and not a const
  // reference to it. No window is redrawn or rebuilt by either flag.
  HRESULT Update(const unsigned char& ibRebuildRootNodeList, const unsigned char& ibRebuildFlag, CATUnicodeString usFilePath) override { return E_NOTIMPL; }
  HRESULT UpdateWindowTitle() override { return E_NOTIMPL; }
  HRESULT Cleanup() override { return E_NOTIMPL; }
};

// Every operation of QKTIRepNode answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubRepNode : public QKTIRepNode {
 public:
  HRESULT GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) override { return E_NOTIMPL; }
  HRESULT GetPdmClass(CATUnicodeString* pusPdmClass) override { return E_NOTIMPL; }
  HRESULT IsRepRootNode(unsigned char* pbIsRepRootNode) override { return E_NOTIMPL; }
  // Two lists, for relation and object nodes, make this overload; the next one takes a single
  // list. They differ in the number of arguments, and overriding one does not serve callers of the
  // other.
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pListOfRelRepNodes, CATListValCATBaseUnknown_var* pListOfObjRepNodes) override { return E_NOTIMPL; }
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pListOfRepNodes) override { return E_NOTIMPL; }
  // The two filtered forms differ in the number of strings before the list: one relation class
  // here, an attribute name and its value below. Neither starts from GetDirectChildren, so a
  // double's children are not filtered by themselves.
  HRESULT GetFilteredDirectChildren(const CATUnicodeString& iusRelationClass, CATListValCATBaseUnknown_var* pListOfRepNodes) override { return E_NOTIMPL; }
  HRESULT GetFilteredDirectChildren(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue, CATListValCATBaseUnknown_var* pListOfRepNodes) override { return E_NOTIMPL; }
  HRESULT GetAllChildren(CATListValCATBaseUnknown_var* pListOfRepNodes) override { return E_NOTIMPL; }
  HRESULT GetParent(QKTIRepNode_var* pspIRepNode) override { return E_NOTIMPL; }
  HRESULT GetParentObject(QKTIRepNode_var* pspIRepNodeOnParentObject) override { return E_NOTIMPL; }
  HRESULT IsRepDefaultNode(unsigned char* pbIsRepDefaultNode) override { return E_NOTIMPL; }
  HRESULT Redraw(const unsigned char& ibRedrawAllChildren) override { return E_NOTIMPL; }
  HRESULT Highlight(const unsigned char& ibHighlightFlag, const unsigned char& ibHighlightRelationChildren) override { return E_NOTIMPL; }
  HRESULT Preselect(const unsigned char& ibEmptyPreselectionFirst) override { return E_NOTIMPL; }
  HRESULT GetDisplayString(CATUnicodeString* pusDisplayString) override { return E_NOTIMPL; }
  // The handle and pbFound both stay as they were. The key, attribute and class getters that
  // follow do not go through this operation, so a double that returns a PDM node here must still
  // override them if the code under test asks the representation node directly.
  HRESULT GetPdmNode(QKTIPdmNode_var* pspIPdmNode, unsigned char ibPrintDebugInfo, unsigned char* pbFound) override { return E_NOTIMPL; }
  HRESULT GetPdmNodeKey(CATUnicodeString* pusPdmNodeKey) override { return E_NOTIMPL; }
  HRESULT GetPdmNodeAttributeValue(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue) override { return E_NOTIMPL; }
  HRESULT GetPdmNodeClassName(CATUnicodeString* pusClassName) override { return E_NOTIMPL; }
  // This and RepresentsPdmRelNode are two independent questions. A double should answer them so
  // that they do not contradict each other; the stub writes neither flag, which is not the same as
  // answering no to both.
  HRESULT RepresentsPdmObjNode(unsigned char* pbRepresentsPdmObjNode) override { return E_NOTIMPL; }
  HRESULT RepresentsPdmRelNode(unsigned char* pbRepresentsPdmRelNode, unsigned char* pbIsMultiQuantityRelation) override { return E_NOTIMPL; }
  // The relations to be displayed are a state shared by adding, removing, setting, getting and
  // checking. A double that stores the list in one member keeps these in agreement; the
  // single-relation operations further down are separate calls.
  HRESULT AddPdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo) override { return E_NOTIMPL; }
  HRESULT RemovePdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo) override { return E_NOTIMPL; }
  HRESULT SetPdmRelationsToBeDisplayed(const CATListValQKTNodeRelationInfo& iNodeRelationInfos) override { return E_NOTIMPL; }
  HRESULT GetPdmRelationsToBeDisplayed(CATListValQKTNodeRelationInfo* pNodeRelationInfos) override { return E_NOTIMPL; }
  // Marking and cleaning up are two steps: children are marked here and CleanUpChildren is called
  // on its own. The stub marks nothing, so a double that overrides the cleanup alone finds no
  // marks to act on. The overload below takes one relation and does not pass it on to this one.
  HRESULT MarkChildrenForRemoval(const CATListValQKTNodeRelationInfo& iNodeRelationInfos, const unsigned char& ibRecursive) override { return E_NOTIMPL; }
  HRESULT MarkChildrenForRemoval(const QKTNodeRelationInfo& iNodeRelationInfo, const unsigned char& ibRecursive) override { return E_NOTIMPL; }
  HRESULT SetMarkForRemoval(const unsigned char& ibMarkForRemoval) override { return E_NOTIMPL; }
  HRESULT GetMarkForRemoval(unsigned char* pbMarkForRemoval) override { return E_NOTIMPL; }
  HRESULT CleanUpChildren(const unsigned char& ibRecursive) override { return E_NOTIMPL; }
  HRESULT SetSinglePdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo) override { return E_NOTIMPL; }
  HRESULT GetSinglePdmRelationToBeDisplayed(QKTNodeRelationInfo* pNodeRelationInfo) override { return E_NOTIMPL; }
  HRESULT CheckPdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo, unsigned char* pbIsDisplayed) override { return E_NOTIMPL; }
  HRESULT SetPdmRelationToLeftNode(const QKTNodeRelationInfo& iNodeRelationInfo) override { return E_NOTIMPL; }
  HRESULT GetPdmRelationToLeftNode(QKTNodeRelationInfo* pNodeRelationInfo) override { return E_NOTIMPL; }
  HRESULT SetFrmWindowPtr(CATFrmWindow* pFrmWindow) override { return E_NOTIMPL; }
  HRESULT GetFrmWindowPtr(CATFrmWindow** ppFrmWindow) override { return E_NOTIMPL; }
  HRESULT FrmWindowPtrExists(unsigned char* pbFrmWindowPtrExists) override { return E_NOTIMPL; }
  HRESULT GetFrmEditorPtr(CATFrmEditor** ppFrmEditor) override { return E_NOTIMPL; }
  HRESULT InitContextMenuInfo(CATCmdAccess** ppCmdAccess) override { return E_NOTIMPL; }
  // Three outputs are possible: a list, a single entry and a list for submenus. None is written,
  // and none of the pointers is dereferenced, so a caller may leave out those it does not want.
  HRESULT GetContextMenuInfo(CATListValQKTContextMenuInfo* pContextMenuInfos, QKTContextMenuInfo* pContextMenuInfo, CATListValQKTContextMenuInfo* pSubMenuInfos) override { return E_NOTIMPL; }
  HRESULT SetRepNodeContainer(const QKTIRepNodeCont_var& ispIRepNodeCont) override { return E_NOTIMPL; }
  HRESULT GetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) override { return E_NOTIMPL; }
  // The number is left unwritten and is not 0. QKTIRepNodeCont has a GetId of its own, and a
  // double that links nodes to a container should return the same number from both where a test
  // compares them.
  HRESULT GetContainerId(int* pContainerId) override { return E_NOTIMPL; }
  HRESULT AddDebugAttribute(const CATUnicodeString& iusName, const CATUnicodeString& iusValue) override { return E_NOTIMPL; }
  HRESULT AddDebugInfoString(const CATUnicodeString& iusDebugInfo, const unsigned char& ibForAllRepNodesOfPdmNode) override { return E_NOTIMPL; }
  HRESULT AddPdmNodeKeyForDebug(const CATUnicodeString& iusPdmNodeKey) override { return E_NOTIMPL; }
  HRESULT PrintDebugInfo() override { return E_NOTIMPL; }
  // The index is an output, so an int that was not initialised stays so. A double should write it
  // before it returns success.
  HRESULT GetPdmNodeActionIndex(int* pActionIndex) override { return E_NOTIMPL; }
  HRESULT PdmNodeIsIsAffectedByCurrentAction(unsigned char* pbIsAffected) override { return E_NOTIMPL; }
};

// Every operation of QKTIRepNodeCont answers E_NOTIMPL; a test double overrides what it needs.
class TSTStubRepNodeCont : public QKTIRepNodeCont {
 public:
  HRESULT UpdateQktWindow(const unsigned char& ibRebuildRootNodeList, const unsigned char& ibRebuildFlag) override { return E_NOTIMPL; }
  HRESULT SetPdmNodesToConsider(const QKTNodesToRetrieve& PdmNodesToConsider) override { return E_NOTIMPL; }
  HRESULT SetRepChildRelationsToUpdate(const QKTRepChildRelationsToUpdate& RepChildRelationsToUpdate) override { return E_NOTIMPL; }
  // The two lists for new nodes are outputs and stay unchanged, so a caller that counts them after
  // the failure counts its own old entries. No tree is rebuilt, whichever flags are given.
  HRESULT UpdateAllRepTrees(const unsigned char& ibRebuildRootNodeList, const unsigned char& ibRebuildFlag, const QKTNodeRelationInfo& iNodeRelationInfo, CATListValCATBaseUnknown_var* pNewRelationRepNodes, CATListValCATBaseUnknown_var* pNewObjectRepNodes, const unsigned char& ibTreeUpdateFlag) override { return E_NOTIMPL; }
  // This form starts from a PDM node, the next one from a single representation node and with two
  // more flags at the end. The stub does not look up the representation nodes of the PDM node to
  // call UpdateRepTree for each, so a double has to override the one in use.
  HRESULT UpdateRepTrees(const QKTIPdmNode_var& ispIPdmNodeOnStart, const CATListValQKTNodeRelationInfo& iNodeRelationInfos, const unsigned char& ibFirstLevelOnly, CATListValCATBaseUnknown_var* pNewRelationRepNodes, CATListValCATBaseUnknown_var* pNewObjectRepNodes, const unsigned char& ibAddNewChildren) override { return E_NOTIMPL; }
  HRESULT UpdateRepTree(const QKTIRepNode_var& ispIRepNode, const CATListValQKTNodeRelationInfo& iNodeRelationInfos, const unsigned char& ibFirstLevelOnly, CATListValCATBaseUnknown_var* pNewRelationRepNodes, CATListValCATBaseUnknown_var* pNewObjectRepNodes, const unsigned char& ibAddNewChildren, const unsigned char& ibUpdateWindow, const unsigned char& ibListExistingChildren) override { return E_NOTIMPL; }
  HRESULT UpdateRepTreeAfterGetFilteredModels(QKTIRepNode_var* pspIRepNodeOnRootPartNode) override { return E_NOTIMPL; }
  // Two result lists of the same type follow each other, and their names do not tell them apart,
  // so a double that fills them should follow what the code under test does with each.
  // ibEmptyFirst empties nothing here.
  HRESULT AddAsRepRootNodes(const CATListValCATBaseUnknown_var& iPdmNodes, const unsigned char& ibEmptyFirst, const unsigned char& ibRootNodeFlag, CATListValCATBaseUnknown_var* pResultNodes1, CATListValCATBaseUnknown_var* pResultNodes2) override { return E_NOTIMPL; }
  HRESULT GetRepRootNodes(CATListValCATBaseUnknown_var* pListOfNodes, const unsigned char& ibRootNodeFlag, const unsigned char& ibNavigationTreeOrder) override { return E_NOTIMPL; }
  HRESULT GetAllRepNodes(CATListValCATBaseUnknown_var* pListOfNodes) override { return E_NOTIMPL; }
  HRESULT GetRepNodeByKey(const CATUnicodeString& iusKey, QKTIRepNode_var* pspIRepNode, unsigned char* pbFound) override { return E_NOTIMPL; }
  // The stub neither recurses nor clears the caller's handle. A double that does remove nodes
  // should take care that the handle it was given may be the last one on the node.
  HRESULT RecursiveRemoveRepTree(QKTIRepNode_var* pspIRepNode, const unsigned char& ibReport) override { return E_NOTIMPL; }
  // The ends are representation nodes here, while the operations of the same purpose in
  // QKTICommunicationServices and QKTIPdmNodeCont take PDM object nodes. The stub does not
  // translate one into the other, so no request and no graph change follows from this call.
  HRESULT CreateRelation(const CATUnicodeString& iusRelationClass, const QKTIRepNode_var& ispIRepNodeOnLeft, const QKTIRepNode_var& ispIRepNodeOnRight, const QKTDialogAttributeList& iRelationAttributes) override { return E_NOTIMPL; }
  HRESULT DeExpand(QKTIRepNode_var* pspIRepNode) override { return E_NOTIMPL; }
  // Setting, getting, clearing and asking for the window pointer share one state. A double that
  // stores the pointer must also clear it in SetQktFrmWindowPtrToNull, or QktFrmWindowPtrIsSet and
  // the getter would go on naming a window that is gone.
  HRESULT SetQktFrmWindowPtr(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow) override { return E_NOTIMPL; }
  HRESULT GetQktFrmWindowPtr(CATFrmNavigGraphicWindow** ppFrmNavigGraphicWindow) override { return E_NOTIMPL; }
  HRESULT SetQktFrmWindowPtrToNull() override { return E_NOTIMPL; }
  HRESULT QktFrmWindowPtrIsSet(unsigned char* pbFrmWindowPtrIsSet) override { return E_NOTIMPL; }
  HRESULT Cleanup() override { return E_NOTIMPL; }
  HRESULT GetId(int* pId) override { return E_NOTIMPL; }
  // No root node is created, so GetRepRootNodes has none to return. The PDM container has an
  // operation of the same name with a matching remove operation; this interface's stub has only
  // the create half.
  HRESULT CreateDefaultRootNode() override { return E_NOTIMPL; }
};

#endif

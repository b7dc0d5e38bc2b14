// The communication services of the component "QKTComm": every request of the add-in to the
// PDM web service. Each operation writes its request, sends it through StartSoapRequest (the
// in-process SOAP client; an external client program where the schema names one) and hands the
// answer back as a DOM document.
#ifndef QKTECommunicationServicesOnComm_h
#define QKTECommunicationServicesOnComm_h

#include "QKTICommunicationServices.h"
#include "QKTSoapComm.h"

class CATError;
class CATIDOMDocument_var;
class QKTDialogObjContainer;

// The component itself; it holds no data.
class QKTComm : public CATBaseUnknown {
  CATDeclareClass
 public:
  QKTComm();
  ~QKTComm() override;
};

class QKTECommunicationServicesOnComm : public QKTICommunicationServices {
  CATDeclareClass
 public:
  QKTECommunicationServicesOnComm();
  ~QKTECommunicationServicesOnComm() override;
  QKTECommunicationServicesOnComm(const QKTECommunicationServicesOnComm&) = delete;
  QKTECommunicationServicesOnComm& operator=(const QKTECommunicationServicesOnComm&) = delete;

  HRESULT Login() override;
  HRESULT Logout(unsigned char ibShortTimeOuts) override;
  HRESULT GetPdmSessionInformation() override;
  HRESULT Query(const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                unsigned char ibCountOnly) override;
  HRESULT Expand(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer,
                 CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT MultiExpand(const QKTINodeAttributes_var& ispINodeAttributes,
                      const QKTDialogObjContainer& iDialogObjContainer,
                      CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT CheckIn(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT CheckOut(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT CheckOut2(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer,
                    CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT Promote(const CATListValCATBaseUnknown_var& PdmObjNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT CreateRelation(const CATUnicodeString& iusRelationClass, const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft,
                         const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight,
                         const QKTDialogAttributeList& iRelationAttributes,
                         CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT CreateItem(const QKTDialogObjContainer& iDialogObjContainer, CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                     const CATIProduct_var& ispIProduct) override;
  HRESULT Delete(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT Delete(const CATBaseUnknown_var& ispNode, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT UpdateItem(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer,
                     CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT SetPdmSessionConfig(const QKTDialogObjContainer& iDialogObjContainer,
                              CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT UpdatePdmFileData(CATListValCATBaseUnknown_var* pPdmFileNodes,
                            const CATListValCATUnicodeString& iPdmFileNodeTexts,
                            const CATListValCATBaseUnknown_var& AllQktPdmRelNodes,
                            const CATListValCATUnicodeString& AllTrafoMatrixInfos,
                            CATIDOMDocument_var* pspIDOMDocumentOnResponse, const CATUnicodeString& iusInformation,
                            const CATListValCATBaseUnknown_var* pPsnNodes) override;
  HRESULT CustomExpand(const QKTINodeAttributes_var& ispINodeAttributes,
                       const QKTDialogObjContainer& iDialogObjContainer,
                       CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT GetFilteredModelsForPartSet(const CATListValCATBaseUnknown_var& iPartNodes,
                                      const QKTDialogObjContainer& iDialogObjContainer,
                                      CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT SynchronizePart(const CATUnicodeString& iusRequestXml, QKTIPsnNode_var* pspPsnNodeForSync,
                          CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT SynchronizeSubParts(const CATUnicodeString& iusRequestXml, QKTIPsnNode_var* pspPsnNodeForSync,
                              CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT DownloadWithClientFileTransceiver(CATListValCATBaseUnknown_var* pPdmObjFileNodesToDownload,
                                            CATListValQKTCftResultMessage* pCftResultMessages,
                                            CATUnicodeString* pusTransferText) override;
  HRESULT DownloadWithClientFileTransceiver(const CATBaseUnknown_var& ispPdmObjFileNode) override;
  HRESULT UploadWithClientFileTransceiver(const CATListValCATUnicodeString& iList1,
                                          const CATListValCATUnicodeString& iList2,
                                          const CATListValCATUnicodeString& iList3,
                                          const CATListValCATUnicodeString& iList4,
                                          const CATListValCATUnicodeString& iList5,
                                          CATListValQKTCftResultMessage* pCftResultMessages) override;
  HRESULT UploadWithClientFileTransceiver(const QKTIPdmNode_var& ispIPdmNodeOnFileObject,
                                          const CATUnicodeString& usExMapFilePath) override;
  HRESULT Download(const CATUnicodeString& iusFileName, const CATBaseUnknown_var& ispPdmObjFileNode,
                   const unsigned char& ibUseClientFileTransceiver, CATUnicodeString iusNamePart,
                   CATUnicodeString iusTargetDirectory) override;
  HRESULT Upload(const CATUnicodeString& iusFilePath, const CATBaseUnknown_var& ispPdmObjFileNode) override;
  HRESULT InitSoapCommunication() override;
  HRESULT CreateNewMinorObjects(const CATListValCATBaseUnknown_var& iPdmObjFileNodes,
                                CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT DeleteNewestFileOfBusinessObject(const CATListValCATBaseUnknown_var& iNodes,
                                           CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT Revise(const CATListValCATBaseUnknown_var& iNodes, CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT UpdateSubCmpRels(const QKTIPdmObjNode_var& ispIPdmObjNode, CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                           const CATUnicodeString& iusCatiaPartNumber) override;
  HRESULT DoInvoke(QKTInvokeMethodContainer* pInvokeMethodContainer) override;
  HRESULT ContextCreateItem(const QKTINodeAttributes_var& ispINodeAttributes,
                            const QKTDialogObjContainer& iDialogObjContainer) override;
  HRESULT Execute(const QKTINodeAttributes_var& ispINodeAttributes, const QKTDialogObjContainer& iDialogObjContainer,
                  CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;

  // ---- Request frame ----
  // The request of one of the simple request functions ("GetPdmSessionInformation", "Query",
  // "Count", "Expand", "MultiExpand", "Execute"); any other action is a plain failure.
  HRESULT GetRequestXmlString(const CATUnicodeString& iusAction, const QKTINodeAttributes_var& ispINodeAttributes,
                              const QKTDialogObjContainer& iDialogObjContainer, CATUnicodeString* pusRequestXmlString);
  // Sends the request through the transport and hands the answer's PDM messages on.
  HRESULT StartSoapRequest(const CATUnicodeString& iusAction, const CATUnicodeString& iusRequestXml,
                           CATIDOMDocument_var* pspIDOMDocumentOnResponse, unsigned char ibShortTimeOuts,
                           QKTIPsnNode_var* pspPsnNodeForSync);

  // ---- In-process transport ----
  HRESULT StartInternalSoapClientRequest(const CATUnicodeString& iusAction, const CATUnicodeString& iusRequestXml,
                                         CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                                         unsigned char ibShortTimeOuts);
  static HRESULT SplitSoapTargetUrl(const CATUnicodeString& iusSoapTargetUrl,
                                    CATUnicodeString* pusSoapTargetUrlWithoutWsString,
                                    CATUnicodeString* pusWebServiceString);
  HRESULT HandleSoapError(const CATUnicodeString& iusFaultCode, const CATUnicodeString& iusFaultString,
                          const CATUnicodeString& iusFaultDetail);
  HRESULT HandleFaultString(const CATUnicodeString& iusFaultString);
  // The actions that only read from the PDM: an answer of theirs that is lost changed nothing.
  static bool IsReadingAction(const CATUnicodeString& iusAction);
  // The error of a reading action whose answer never came (a time-out, a broken connection):
  // nothing was changed, and the PDM reported no error of its own.
  static CATError* NoAnswerToReadingError(const CATUnicodeString& iusAction, const CATUnicodeString& iusReason);

  // The login XML as a file copy may hold it: the content of every attribute element that is
  // the login form's password field ("Password", "QKTLoginPassword" or "pwd"; any case, any
  // quoting, character and entity references in the name resolved) replaced by a fixed mask.
  static CATUnicodeString MaskPasswords(const CATUnicodeString& iusXml);

  const QKTSoapComm& GetSoapComm() const { return m_SoapComm; }

  // ---- Client file transceiver ----
  // The check-in/out formats of the session for the transceiver: CATProduct, CATPart,
  // CATDrawing, archive, cgr, design table, CGM and PDF, joined by "|"; cgr, CGM and PDF read
  // "<none>" when the session has none.
  HRESULT GetCheckInOutFormatString(CATUnicodeString* pusCheckInOutFormat);
  // What the command line of an external program (the transceiver, the external SOAP client)
  // carries in the places of the password and the login XML: the credentials file it names is
  // the program's standard input, a pipe it inherits from this process that carries them
  // (QKTSystemUtil::SystemCall's input). They are never stored on disk and have no name in any
  // folder, so the exchange map may be any volume (one that holds no pipes, FAT or an SMB share)
  // and no other user of a folder all may write can take their place or read them.
  static const char* const kCredentialsFromInput;

  // ---- External SOAP client program ----
  // Sends the request through the program that the schema's variable names: the request in
  // "QktRequest-<pid>.xml", the credentials through "QktCredentials-<pid>.xml", a named pipe
  // for the user only that never stores them (removed after the run), the answer from "QKT" +
  // action + "Response-<pid>.xml" of the exchange map (the files of this host process, named
  // with its process id).
  HRESULT StartExternalSoapClientRequest(const CATUnicodeString& iusAction, const CATUnicodeString& iusRequestXml,
                                         CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                                         unsigned char ibShortTimeOuts);
  HRESULT GetExternalSoapCallArguments(CATUnicodeString* pusSoapTargetUrl, CATUnicodeString* pusUser,
                                       CATUnicodeString* pusPassword, CATUnicodeString* pusLoginXml,
                                       CATUnicodeString* pusExMapPath, CATUnicodeString* pusDebug);
  HRESULT GetExternalSoapClientErrorStrings(CATUnicodeString usFilePath, CATUnicodeString* pusErrorText,
                                            CATUnicodeString* pusFaultCode, CATUnicodeString* pusFaultString,
                                            CATUnicodeString* pusFaultDetail);

  // The update parameters of the PDM update as string attributes of the container.
  static HRESULT AddUpdateInformation(QKTDialogObjContainer* pDialogObjectContainer);

 private:
  // A copy of a request or answer in the exchange map, readable by the user only.
  HRESULT WriteDebugCopy(const CATUnicodeString& iusText, const CATUnicodeString& iusFileName);
  // Makes the file readable by the user only before a safe write replaces it (the write keeps
  // the mode of the file it replaces): an empty file of mode 0600 where none stands. True when
  // it made the file: a write that then fails removes it, so that no empty file stays.
  static bool PrepareUserOnlyFile(const CATUnicodeString& iusPath);
  // The check of a login or logout answer: one "status" element with "success" "true"/"false".
  HRESULT CheckStatusAnswer(const CATIDOMDocument_var& ispIDOMDocumentOnResponse, CATError* (*iRefused)());
  // The requests written from a list of nodes (check-in, check-out, promote, delete).
  HRESULT SendNodeListRequest(const char* iAction, const char* iFunction, const CATListValCATBaseUnknown_var& iNodes,
                              unsigned char ibWithRelations, CATIDOMDocument_var* pspIDOMDocumentOnResponse);
  // The products' part of the PDM update request (changed properties, file nodes, changed
  // placements of the children), appended to the request only when complete.
  static HRESULT AppendProductsToUpdateRequest(const CATListValCATBaseUnknown_var& Products,
                                               const CATListValCATUnicodeString& ProductKeys,
                                               CATUnicodeString* pusRequest);
  // One run of the transceiver for a download ("download") or an upload ("upload"): the
  // records of "FilesToTransfer.txt", the command line, the result file and the exit code.
  HRESULT RunClientFileTransceiver(const char* iDirection, const CATUnicodeString& iusFolder,
                                   const CATUnicodeString& iusRecords, int iFileCount,
                                   CATListValQKTCftResultMessage* pCftResultMessages);
  // Whether the PDM has ended this host's session (restarted, or the session timed out), asked
  // with a read that changes nothing after a transfer failed; an ended session takes the way of
  // every session time-out (the user is offered a new login).
  bool PdmSessionEnded();
  // Puts the first failed entry of a transceiver download into the information list.
  HRESULT ReportFailedDownloadEntry(const CATListValQKTCftResultMessage& iResults);
  // Makes sure the in-process client has a session for the calls that always go through it
  // (download, upload, invoke). With in-process logins that is the login's session. When the
  // logins go through an external client program, that program's session is its own: the
  // in-process client then logs in once with the stored login information and keeps its
  // session until the logout or until the server ends it.
  HRESULT PrepareSoapSession();
  // Ends the in-process client's own session of PrepareSoapSession at a logout through the
  // external client program; a failure only leaves the server to end it.
  void EndTransferSession(unsigned char ibShortTimeOuts);

  // One run of the external client. A local failure (files, program, an error document without
  // a fault) is a failed result; otherwise *pSoapRc is 0 with the answer's text, or -1 with the
  // fault the program reported, as the in-process proxy gives them. The program keeps the
  // session in this process's session file, or in the one named.
  HRESULT CallExternalSoapClient(const CATUnicodeString& iusAction, const CATUnicodeString& iusRequestXml,
                                 CATUnicodeString* pusResponse, CATUnicodeString* pusFaultCode,
                                 CATUnicodeString* pusFaultString, CATUnicodeString* pusFaultDetail, int* pSoapRc,
                                 const CATUnicodeString& iusSessionFileName = CATUnicodeString());
  // Logs out, through the external client, the PDM sessions that host processes of the user
  // which ended without a logout (killed, say; proven ended by QKTFileUtil::IsEndedHost) left
  // open: the session file each left names its session. The session file of earlier versions'
  // hosts, which nothing proves ended, is left alone. Before the files of those processes are removed; a session that
  // cannot be ended only times out in the PDM (traced).
  void EndSessionsOfEndedProcesses();
  // The service's "invoke" for the operations that call it directly, always through the
  // in-process proxy (in a session of its own when the logins go through the external client,
  // whose contract knows no such action). Results as CallExternalSoapClient.
  HRESULT CallInvoke(const CATUnicodeString& iusAction, const CATUnicodeString& iusRequestXml,
                     CATUnicodeString* pusResponse, CATUnicodeString* pusFaultCode, CATUnicodeString* pusFaultString,
                     CATUnicodeString* pusFaultDetail, int* pSoapRc);
  // The request of an action whose body is the objects' own elements (revise, delete newest
  // file, sub-component relations, new minor objects); entries that are no PDM object are
  // skipped, or refused with ibObjectsOnly.
  HRESULT WriteObjectListRequest(const char* iFunction, const CATListValCATBaseUnknown_var& iNodes,
                                 const CATUnicodeString& iusInformation, unsigned char ibObjectsOnly,
                                 CATUnicodeString* pusRequest);
  // Sends an invoke request under the action (a debug copy first when the session keeps them);
  // a fault becomes its user message; the answer's PDM messages go to the information list and
  // the answer into that file of the exchange map, whose path is handed back.
  HRESULT InvokeAndWriteResponse(const char* iAction, const CATUnicodeString& iusRequest, const char* iRequestCopyName,
                                 const CATUnicodeString& iusResponseFileName, CATUnicodeString* pusResponsePath);
  // A file of the exchange map removed unless the session's debug flag keeps it.
  void RemoveExMapFileUnlessDebug(const CATUnicodeString& iusPath);
  // Removes a credentials file (or named pipe) that an earlier version left in the exchange map
  // (a missing one is the normal case); a file that cannot be removed is a failure that names it.
  static HRESULT RemoveCredentialsFile(const CATUnicodeString& iusPath);
  // Removes the credentials files earlier versions left in the exchange map, and the files of
  // host processes that have ended (QKTFileUtil::IsEndedHost: of this machine, their lock free): the
  // external client's credentials, session ids of sessions never ended, requests and answers,
  // the answers left for callers, the private folders earlier versions made for the query
  // dialog's external program with its credentials, and last their lock files. Another user's files are left alone; one
  // of the user's that cannot be removed fails the login.
  static HRESULT RemoveLeftCredentials();

  QKTSoapComm m_SoapComm;
  unsigned char m_DebugFlag = 0;
  int m_DebugTraceLevel = 0;
  // Set while a one-node transfer runs: its caller reports the failure with the user message
  // attached to it, so the program's problem shows no box of its own (one failure, one report).
  bool m_bCallerReportsProblem = false;
};

#endif

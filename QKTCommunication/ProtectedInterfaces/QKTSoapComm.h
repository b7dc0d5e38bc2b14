// The proxy of the PDM web service: one SOAP context (made once, with the component; after every
// call the objects and texts of its request and answer are freed, and the runtime's tables are
// cleaned as the next answer is read or, after a failure or a file transfer, at once), the
// endpoint, the session header, one call per operation that turns texts into the request and
// the answer into a text, and the fault of a failed call as three texts. The connection is kept
// alive from one call to the next; a failed call, a new endpoint or CA file, a logout and the
// end of the session close it, and a connection the server closed meanwhile is made anew.
//
// Texts travel in UTF-8. Every call returns 0 on success and -1 on failure; a failure fills
// the fault triple (code, string, detail). A fault string "Session timeout" is reported as
// "SESSION_TIMEOUT", and that fault ends the session: endpoint and session id are emptied.
#ifndef QKTSoapComm_h
#define QKTSoapComm_h

#include <memory>
#include <string>

#include "CATUnicodeString.h"

struct soap;

class QKTSoapComm {
 public:
  QKTSoapComm();
  virtual ~QKTSoapComm();
  QKTSoapComm(const QKTSoapComm&) = delete;
  QKTSoapComm& operator=(const QKTSoapComm&) = delete;

  // Shortest and longest time-out in seconds; every value given is clamped into this range,
  // so no call waits forever.
  static constexpr int kMinTimeout = 1;
  static constexpr int kMaxTimeout = 3600;
  static int ClampTimeout(int iSeconds);

  // The connect, send and receive time-outs (seconds, clamped) of the calls from now on; each
  // call as a whole ends within the longest of them. The message limits (QKTSoapGuard.h) are
  // read from the environment again.
  int InitSoap(int iConnectTimeout, int iSendTimeout, int iRecvTimeout);
  // The endpoint: "http://" in front of a URL without scheme, then the URL, then the path, or
  // the service's default path when the path is null or empty.
  int SetEndpoint(const char* iUrlWithoutWs, const char* iWebServicePath);
  const CATUnicodeString& GetEndpoint() const { return m_usEndpoint; }
  // The certificates an "https://" endpoint is checked against: the system's CA store and,
  // when iCaFile is neither null nor empty, the CA certificates of that PEM file. The server's
  // certificate and its host name are always verified. -1 with the reason in oWhy when the
  // file cannot be used.
  int SetTrustedCaFile(const char* iCaFile, std::string* oWhy);
  // The same, made only when needed: at once for an "https://" endpoint whose context trusts
  // another file (or none is made yet), else when an "https://" endpoint is set. Reading the
  // system's store costs a tenth of a second, which a plain "http://" call does not pay.
  int UseTrustedCaFile(const char* iCaFile, std::string* oWhy);
  const CATUnicodeString& GetSessionId() const { return m_usSessionId; }
  void GetTimeouts(int* oConnect, int* oSend, int* oRecv) const;

  int Invoke(const char* iSystem, const char* iFunctionName, const char* iRequest, CATUnicodeString* oReturn,
             CATUnicodeString* oFaultCode, CATUnicodeString* oFaultString, CATUnicodeString* oFaultDetail);
  // The operations with the parts system and request: "query", "expand", "multiExpand",
  // "createItem", "updateItem", "getFilteredModelsForPartSet", "synchronizePart".
  int Query(const char* iSystem, const char* iRequest, CATUnicodeString* oReturn, CATUnicodeString* oFaultCode,
            CATUnicodeString* oFaultString, CATUnicodeString* oFaultDetail);
  int Expand(const char* iSystem, const char* iRequest, CATUnicodeString* oReturn, CATUnicodeString* oFaultCode,
             CATUnicodeString* oFaultString, CATUnicodeString* oFaultDetail);
  int MultiExpand(const char* iSystem, const char* iRequest, CATUnicodeString* oReturn,
                  CATUnicodeString* oFaultCode, CATUnicodeString* oFaultString, CATUnicodeString* oFaultDetail);
  int CreateItem(const char* iSystem, const char* iRequest, CATUnicodeString* oReturn,
                 CATUnicodeString* oFaultCode, CATUnicodeString* oFaultString, CATUnicodeString* oFaultDetail);
  int UpdateItem(const char* iSystem, const char* iRequest, CATUnicodeString* oReturn,
                 CATUnicodeString* oFaultCode, CATUnicodeString* oFaultString, CATUnicodeString* oFaultDetail);
  int GetFilteredModelsForPartSet(const char* iSystem, const char* iRequest, CATUnicodeString* oReturn,
                                  CATUnicodeString* oFaultCode, CATUnicodeString* oFaultString,
                                  CATUnicodeString* oFaultDetail);
  int SynchronizePart(const char* iSystem, const char* iRequest, CATUnicodeString* oReturn,
                      CATUnicodeString* oFaultCode, CATUnicodeString* oFaultString, CATUnicodeString* oFaultDetail);
  // A login sends an empty session id; the session id of the answer's header, when it has
  // one, is kept for the calls that follow.
  int Login(const char* iUser, const char* iPassword, const char* iSystem, const char* iLanguageId,
            const char* iArguments, CATUnicodeString* oReturn, CATUnicodeString* oFaultCode,
            CATUnicodeString* oFaultString, CATUnicodeString* oFaultDetail);
  // A successful logout empties the session id and the endpoint.
  int Logout(const char* iSystem, CATUnicodeString* oReturn, CATUnicodeString* oFaultCode,
             CATUnicodeString* oFaultString, CATUnicodeString* oFaultDetail);
  // Forgets the session: session id and endpoint are emptied and the connection is closed, as
  // after a logout.
  void EndSession();

  // ---- Files ----
  // The file the next Download writes: the path the caller decides. A file name the server
  // names in the attachment's DIME options is ignored.
  int SetDownloadFileNameWithPath(const char* iFileNameWithPath);
  // "download": the answer's first DIME attachment is streamed into a temporary file in the
  // target's folder, which is renamed over the target only when the whole attachment and the
  // answer have arrived. A call that fails, or an answer without an attachment, leaves no
  // file behind and the target as it was.
  int Download(const char* iSystem, const char* iRequest, CATUnicodeString* oReturn, CATUnicodeString* oFaultCode,
               CATUnicodeString* oFaultString, CATUnicodeString* oFaultDetail);
  // "upload": the local file travels as the DIME attachment "uploadData", read in large blocks
  // from the file while the request is sent (chunked, its length not given ahead).
  int Upload(const char* iSystem, const char* iFilePath, const char* iRequest, CATUnicodeString* oReturn,
             CATUnicodeString* oFaultCode, CATUnicodeString* oFaultString, CATUnicodeString* oFaultDetail);
  // Why the last Download or Upload failed on this side or on the way, rather than by a fault
  // the server sent: the local file could not be read or written, the connection broke, or
  // the answer held no file. Empty after a success or a server fault.
  const CATUnicodeString& GetTransferProblem() const { return m_usTransferProblem; }
  // The last call sent its request whole, then its answer was lost: the connection ended or
  // its time ran out before an answer arrived. The service may have carried the request out.
  bool AnswerLost() const { return m_bAnswerLost; }
  // The last call failed because the service closed the connection before its answer was
  // complete (not a time-out, not a refusal it sent). Its fault string then says so.
  bool ClosedByService() const { return m_bClosedByService; }

  // The client id every request carries in its header.
  static const char* const kClientId;
  // The fault string a call reports when no endpoint is set (no login, or the session ended).
  static const char* const kNoEndpointFault;

 private:
  struct Faults {
    CATUnicodeString* code;
    CATUnicodeString* string;
    CATUnicodeString* detail;
  };
  template <typename Call>
  int CallWithSession(const char* iOperation, Call&& iCall, CATUnicodeString* oReturn, Faults iFaults);
  int SetSoapHeader(const char* iSessionId);
  void StripString(Faults iFaults);
  void CleanContext();
  // After a call that succeeded: what the request and the answer allocated goes, the runtime's
  // tables of the answer are cleaned when the next answer is read.
  void ReleaseAnswer();
  // Closes the connection kept alive between calls; the next call connects anew.
  void CloseConnection();
  // Closes the connection and frees the TLS context and the session kept for resumption.
  void DropTlsContext();
  // The context's modes: keep-alive both ways, requests stored whole with their length ahead.
  static const int kInputMode;
  static const int kOutputMode;

  struct SoapDeleter {
    void operator()(soap* p) const;
  };
  struct Transfer;
  int CallWithTransfer(const char* iOperation, Transfer& ioTransfer, const char* iSystem, const char* iRequest,
                       CATUnicodeString* oReturn, Faults iFaults);

  std::unique_ptr<soap, SoapDeleter> m_pSoap;
  // Nothing of an earlier call or setting is left in the context: a call need not clean it
  // first (cleaning costs a walk of the runtime's tables).
  bool m_bContextClean = false;
  std::string m_DownloadFileName;
  CATUnicodeString m_usTransferProblem;
  bool m_bAnswerLost = false;
  bool m_bClosedByService = false;
  CATUnicodeString m_usSessionId;
  CATUnicodeString m_usEndpoint;
  std::string m_CaFile;  // the runtime keeps a pointer to this text
  int m_ConnectTimeout = 300;
  int m_SendTimeout = 300;
  int m_RecvTimeout = 300;
};

#endif

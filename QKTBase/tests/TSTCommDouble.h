// The test program's communication component: the one class registered under the late type
// "QKTComm", so that QKTCommUtil::GetCommComponent creates it through the host.
//
// Its QKTICommunicationServices answers server method calls (DoInvoke) from a table of answers
// by method name and records every call it receives; every other operation is a stub. It can
// be told to fail: the host's creation fails (with or without an error of its own), or the
// created component does not offer QKTICommunicationServices.
//
// The state is process-wide; a test holds a TSTCommScope for its whole run, which starts and
// ends it with an empty table, no recorded calls, no failure and no bound component.
#ifndef TSTCommDouble_h
#define TSTCommDouble_h

#include <map>
#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATIDOMDocument.h"
#include "TSTInterfaceStubs.h"

class QKTInvokeMethodContainer;

namespace tstcomm {

// One server method call as the component received it.
struct RecordedCall {
  std::string m_Class;
  std::string m_Method;
  std::vector<std::string> m_InArgs;  // "name:type=value" or "name:type=[a,b]"
};

// What the component writes into the out-argument of a method call.
struct Answer {
  std::string m_Type;
  std::string m_Value;
  std::vector<std::string> m_Values;
};

enum class Failure {
  None,
  Creation,           // the host cannot create the component, no error attached
  CreationWithError,  // the host cannot create the component and reports kCreationErrorMsgId
  NoServices,         // the component is created but lacks QKTICommunicationServices
};

// Message id and catalog of the error attached to a creation failing with Failure::CreationWithError.
extern const char* const kCreationErrorMsgId;
extern const char* const kCreationErrorCatalog;

extern std::vector<RecordedCall> g_Calls;
extern std::map<std::string, Answer> g_Answers;  // by method name; a method without answer fails
extern Failure g_Failure;
extern int g_Instantiations;  // components the host created (successful or not)
extern int g_Live;            // components alive now
// UpdatePdmFileData: the response it hands out (null: it fails) and the file nodes, product
// nodes and part nodes of each call.
extern CATIDOMDocument_var g_FileDataResponse;
struct FileDataCall {
  int fileNodes, psnNodes, partNodes;
  std::string information;
};
extern std::vector<FileDataCall> g_FileDataCalls;

// Empties the table and the recorded calls, clears the failure and the counters, and forgets
// the bound component (QKTCommUtil::Reset).
void Reset();

}  // namespace tstcomm

// Resets the double when the test starts and again when it ends.
class TSTCommScope {
 public:
  TSTCommScope() { tstcomm::Reset(); }
  ~TSTCommScope() { tstcomm::Reset(); }
  TSTCommScope(const TSTCommScope&) = delete;
  TSTCommScope& operator=(const TSTCommScope&) = delete;
};

class TSTComm : public CATBaseUnknown {
  CATDeclareClass
 public:
  TSTComm();
  ~TSTComm() override;
  // Fails the creation's query and the query for the services as the switch says.
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override;
};

class TSTECommunicationServicesOnComm : public TSTStubCommunicationServices {
  CATDeclareClass
 public:
  HRESULT DoInvoke(QKTInvokeMethodContainer* pInvokeMethodContainer) override;
  HRESULT UpdatePdmFileData(CATListValCATBaseUnknown_var* pPdmFileNodes, const CATListValCATUnicodeString&,
                            const CATListValCATBaseUnknown_var& PsnNodes, const CATListValCATUnicodeString&,
                            CATIDOMDocument_var* pspIDOMDocumentOnResponse, const CATUnicodeString& iusInformation,
                            const CATListValCATBaseUnknown_var* pPartNodes) override;
};

#endif

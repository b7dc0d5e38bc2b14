/*
 * Plays the communication component for the test program, steered by process-wide variables. The
 * host creates a TSTComm, whose QueryInterface can refuse the creation or the services; once it
 * passes, calls land in the data extension. DoInvoke flattens its container into a text record,
 * then copies the table entry for the method name into the out-argument, and UpdatePdmFileData
 * answers from one stored document. Both record a call before looking for its answer, so one
 * without an answer still shows up in the test.
 */
#include "TSTCommDouble.h"

#include "CATError.h"
#include "QKTCommUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTInArg.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTOutArg.h"

CATImplementClass(TSTComm, Implementation, CATBaseUnknown, QKTComm)
CATImplementClass(TSTECommunicationServicesOnComm, DataExtension, CATBaseUnknown, QKTComm)
CATImplementTIE(QKTICommunicationServices, TSTECommunicationServicesOnComm)

namespace tstcomm {

const char* const kCreationErrorMsgId = "CommUnavailableERR_42";
const char* const kCreationErrorCatalog = "TSTComm";

std::vector<RecordedCall> g_Calls;
std::map<std::string, Answer> g_Answers;
Failure g_Failure = Failure::None;
int g_Instantiations = 0;
int g_Live = 0;
CATIDOMDocument_var g_FileDataResponse;
std::vector<FileDataCall> g_FileDataCalls;

// g_Live is left alone: a component that outlives the reset still decrements it in its destructor,
// so zeroing it here would drive the count negative.
void Reset() {
  QKTCommUtil::Reset();
  g_Calls.clear();
  g_Answers.clear();
  g_Failure = Failure::None;
  g_Instantiations = 0;
  g_FileDataResponse = NULL_var;
  g_FileDataCalls.clear();
}

}  // namespace tstcomm

TSTComm::TSTComm() {
  ++tstcomm::g_Instantiations;
  ++tstcomm::g_Live;
}

TSTComm::~TSTComm() { --tstcomm::g_Live; }

HRESULT TSTComm::QueryInterface(const IID& iIID, void** oPPV) {
  using tstcomm::Failure;
  // Cleared first, so the refusals below leave the caller a null pointer and not a stale one.
  if (oPPV) *oPPV = nullptr;
  // The host's creation asks the new object for CATBaseUnknown; its answer is the creation's.
  if (iIID == IID_CATBaseUnknown) {
    if (tstcomm::g_Failure == Failure::Creation) return E_NOINTERFACE;
    if (tstcomm::g_Failure == Failure::CreationWithError)
      return CATError::GetReturn(2, new CATError(tstcomm::kCreationErrorMsgId, tstcomm::kCreationErrorCatalog),
                                 NULL, __FILE__, __LINE__);
  }
  // Under NoServices the base query above still passes, so only the request for the services
  // fails.
  if (iIID == IID_QKTICommunicationServices && tstcomm::g_Failure == Failure::NoServices) return E_NOINTERFACE;
  return CATBaseUnknown::QueryInterface(iIID, oPPV);
}

HRESULT TSTECommunicationServicesOnComm::DoInvoke(QKTInvokeMethodContainer* pInvokeMethodContainer) {
  if (!pInvokeMethodContainer) return E_FAIL;
  tstcomm::RecordedCall call;
  call.m_Class = pInvokeMethodContainer->GetClass().StdString();
  call.m_Method = pInvokeMethodContainer->GetName().StdString();
  for (QKTInArg* pInArg : pInvokeMethodContainer->GetInArgs()) {
    std::string text = pInArg->GetName().StdString() + ":" + pInArg->GetType().StdString();
    if (pInArg->GetType() == "GenericSimpleList") {
      text += "=[";
      // The list counts from 1, and the comma goes before every element but the first; an empty
      // set gives an empty pair of brackets.
      for (int i = 1; i <= pInArg->GetValueSet().Size(); ++i)
        text += (i > 1 ? "," : "") + pInArg->GetValueSet()[i].StdString();
      text += "]";
    } else {
      text += "=" + pInArg->GetValue().StdString();
    }
    call.m_InArgs.push_back(text);
  }
  tstcomm::g_Calls.push_back(call);
  auto it = tstcomm::g_Answers.find(call.m_Method);
  if (it == tstcomm::g_Answers.end()) return E_FAIL;
  QKTOutArg* pOutArg = pInvokeMethodContainer->GetOutArg();
  // A table entry is enough for success; without an out-argument its contents are not used.
  if (!pOutArg) return S_OK;
  pOutArg->SetType(it->second.m_Type.c_str());
  pOutArg->SetValue(it->second.m_Value.c_str());
  // Written for scalar answers too: an entry with no m_Values hands over an empty list.
  CATListValCATUnicodeString values;
  for (const std::string& v : it->second.m_Values) values.Append(v.c_str());
  pOutArg->SetValueSet(values);
  return S_OK;
}

HRESULT TSTECommunicationServicesOnComm::UpdatePdmFileData(CATListValCATBaseUnknown_var* pPdmFileNodes,
                                                           const CATListValCATUnicodeString&,
                                                           const CATListValCATBaseUnknown_var& PsnNodes,
                                                           const CATListValCATUnicodeString&,
                                                           CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                                                           const CATUnicodeString& iusInformation,
                                                           const CATListValCATBaseUnknown_var* pPartNodes) {
  // -1 marks a null part list, which a test can thus tell from an empty one, recorded as 0.
  tstcomm::g_FileDataCalls.push_back(
      {pPdmFileNodes->Size(), PsnNodes.Size(), pPartNodes ? pPartNodes->Size() : -1, iusInformation.StdString()});
  if (!tstcomm::g_FileDataResponse) return E_FAIL;
  *pspIDOMDocumentOnResponse = tstcomm::g_FileDataResponse;
  return S_OK;
}

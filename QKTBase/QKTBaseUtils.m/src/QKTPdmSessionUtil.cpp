// Login information, session information node and session attributes of QKTPdmSessionUtil.
#include "QKTPdmSessionUtil.h"

#include <openssl/crypto.h>

#include <new>

#include "CATProcess.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTHashTableUtil.h"
#include "QKTMd5Util.h"
#include "QKTPdmSessionUtilState.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"

// The attribute data types, made with the other constant texts of the library before any other
// start-up object, in this order.
const CATUnicodeString usSTRING __attribute__((init_priority(101)))("GenericString");
// 101 is the earliest priority GCC leaves to programs, and objects with equal priority in one file
// are built in the order they are written.
const CATUnicodeString usSIMPLE_LIST __attribute__((init_priority(101)))("GenericSimpleList");
const CATUnicodeString usNAME_VALUE_LIST __attribute__((init_priority(101)))("GenericNameValueList");
const CATUnicodeString usTABLE __attribute__((init_priority(101)))("GenericTable");
const CATUnicodeString usOBJECT __attribute__((init_priority(101)))("GenericObject");
const CATUnicodeString usOBJECT_LIST __attribute__((init_priority(101)))("GenericObjectList");

namespace {

// SetPdmSessionInfoNode gives this key to the node it creates.
const char* const kSessionInformationKey = "QktSessionInformation";

// GetPdmSessionStringAttrValue uses the enum value directly as the index, so the order here must
// follow QKTPdmSessionStringAttr. A new enum value needs its name at the same position, otherwise
// lookups use a wrong name or read past the end.
const char* const kStringAttrNames[] = {"",
                                        "CatiaInstanceNameAttribute",
                                        "catiaInstanceDescriptionAttribute",
                                        "catiaPartNumberAttribute",
                                        "catiaNomenclatureAttribute",
                                        "catiaDefinitionAttribute",
                                        "catiaRevisionAttribute",
                                        "catiaReferenceDescriptionAttribute",
                                        "InitialQktVersionPart",
                                        "InitialQktVersionFile",
                                        "PdmPartClass",
                                        "DefaultPdmPartClass"};

// Indexed by QKTPdmSessionListAttr in GetPdmSessionListAttrValue, under the same rule as the table
// above.
const char* const kListAttrNames[] = {"", "PDMSESSION_LISTATTR_ONE", "PDMSESSION_LISTATTR_TWO",
                                      "PDMSESSION_LISTATTR_THREE"};

// The lookups call this only when their caller asked for a report, since a missing attribute is a
// normal case for some callers.
void TraceNotSet(const char* iGetter, const CATUnicodeString& iusName) {
  QKT_TRACE(CATUnicodeString(iGetter) + " -> usAttrName [" + iusName + "] is not set !");
}

}  // namespace

// Both tables are created once and last as long as the state. A reset empties them and does not
// replace them. They are filled side by side under the same names, one with whole values and one
// with split values.
QKTPdmSessionState::QKTPdmSessionState()
    : m_PdmSessionAttributesStringHashTable(new CATHashTabQKTHashTableStringAttribute(
          QKTHashTableStringAttribute::Hash, QKTHashTableStringAttribute::Compare, 100)),
      m_PdmSessionAttributesStringListHashTable(new CATHashTabQKTHashTableStringListAttribute(
          QKTHashTableStringListAttribute::Hash, QKTHashTableStringListAttribute::Compare, 100)) {}

// The state is a static object, so this wipes the password when the process ends normally.
QKTPdmSessionState::~QKTPdmSessionState() { ClearPassword(); }

// clear() alone would only set the length to zero and leave the characters in the buffer.
// OPENSSL_cleanse overwrites them first, in a way the compiler may not optimise away as it may a
// plain memset. The test keeps an empty string from being indexed.
void QKTPdmSessionState::ClearPassword() {
  if (!s_SessionPassword.empty()) OPENSSL_cleanse(&s_SessionPassword[0], s_SessionPassword.size());
  s_SessionPassword.clear();
}

// The one state that the methods here share. A static inside a function is built on the first
// call, so code that runs during start-up in other files can use it whatever the order of
// initialisation.
QKTPdmSessionState& QKTSessionState() {
  static QKTPdmSessionState state;
  return state;
}

// Goes further than ClearSessionLoginInformation: besides the login fields it drops the
// information node and empties both attribute tables.
void QKTPdmSessionUtil::ResetSessionState() {
  QKTPdmSessionState& state = QKTSessionState();
  state.ClearPassword();
  state.s_usSessionUser = "";
  state.s_usSessionLoginAttributeXmlString = "";
  state.s_usSessionPdmSystem = "";
  state.s_usSessionLanguageId = "";
  // Assigning NULL_var makes the handle give up its node. Until SetPdmSessionInfoNode runs again,
  // the methods that read the node fail their check.
  state.s_spINodeAttributesOnPdmSessionInfoNode = NULL_var;
  RemoveAllPdmSessionAttributes();
}

// ---------------------------------------------------------------------------------------------
// Login information
// ---------------------------------------------------------------------------------------------

HRESULT QKTPdmSessionUtil::SetSessionLoginInformation(const CATUnicodeString& usUser,
                                                      const CATUnicodeString& usPassword,
                                                      const CATUnicodeString& usLoginAttributeXmlString,
                                                      const CATUnicodeString& usPdmSystem,
                                                      const CATUnicodeString& usLanguageId) {
  // The schema's password method decides what is kept. With "WinAuth" neither user nor password is
  // stored, with "MD5" the digest replaces the password, and otherwise the password is stored as
  // given. The login attribute text is required in every case.
  QKTDebugUtil debug("QKTPdmSessionUtil::SetSessionLoginInformation", 0);
  // Everything is checked before anything is replaced, so that a refused login leaves the
  // former login information whole.
  QKT_ASSERT(usLoginAttributeXmlString != "");
  CATUnicodeString usMethod;
  QKT_CHECK_HR(QKTSchemaUtil::GetPasswordEncryption(&usMethod), "QKTSchemaUtil::GetPasswordEncryption");
  // Under this method the user and password may be empty, as neither is stored; the other methods
  // insist on both.
  const bool bWinAuth = usMethod == "WinAuth";
  if (!bWinAuth) {
    QKT_ASSERT(usUser != "");
    QKT_ASSERT(usPassword != "");
  }
  CATUnicodeString usDigest;
  // The digest is made before the state is touched, because this step can fail.
  if (usMethod == "MD5") {
    QKT_CHECK_HR(QKTMd5Util::digestCATUnicodeString(usPassword, &usDigest), "QKTMd5Util::digestCATUnicodeString");
  } else if (!bWinAuth && usMethod != "none" && usMethod != "") {
    // An unknown method does not refuse the login. It is traced, and the password is then handled
    // as for "none".
    QKT_TRACE("QKTPdmSessionUtil::SetSessionLoginInformation -> defined password encryption not supported (" +
              usMethod + ") - using none");
  }

  // A password this process was given through its environment (a site's start script, the
  // demo) goes to none of the programs the add-in starts.
  CATWithholdFromProgramEnvironment(usPassword.StdString());
  QKTPdmSessionState& state = QKTSessionState();
  state.s_usSessionLoginAttributeXmlString = usLoginAttributeXmlString;
  state.s_usSessionPdmSystem = usPdmSystem;
  state.s_usSessionLanguageId = usLanguageId;
  // Wiping comes before the new assignment because a string may reuse its buffer or move to a new
  // one. With a 12-character password replaced by one of 8, the tail of the former text could
  // otherwise stay in memory.
  state.ClearPassword();
  // For WinAuth the password stays empty after the wipe above, so nothing of a former login
  // remains.
  if (bWinAuth) {
    state.s_usSessionUser = "";
  } else {
    state.s_usSessionUser = usUser;
    state.s_SessionPassword = usMethod == "MD5" ? usDigest.StdString() : usPassword.StdString();
  }
  QKT_RETURN_OK;
}

// Every output is optional, so a caller passes NULL for what it does not need. Before a login, or
// after a clear, the texts come back empty and the call still succeeds.
HRESULT QKTPdmSessionUtil::GetSessionLoginInformation(CATUnicodeString* pusUser, CATUnicodeString* pusPassword,
                                                      CATUnicodeString* pusLoginAttributeXmlString,
                                                      CATUnicodeString* pusPdmSystem,
                                                      CATUnicodeString* pusLanguageId) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetSessionLoginInformation", 0);
  const QKTPdmSessionState& state = QKTSessionState();
  if (pusUser) *pusUser = state.s_usSessionUser;
  // This is the stored form: after a login with the MD5 method the caller receives the digest and
  // not the password that was typed.
  if (pusPassword) *pusPassword = CATUnicodeString(state.s_SessionPassword);
  if (pusLoginAttributeXmlString) *pusLoginAttributeXmlString = state.s_usSessionLoginAttributeXmlString;
  if (pusPdmSystem) *pusPdmSystem = state.s_usSessionPdmSystem;
  if (pusLanguageId) *pusLanguageId = state.s_usSessionLanguageId;
  QKT_RETURN_OK;
}

// Ends the login only. The information node and the session attributes stay available;
// ResetSessionState removes those as well.
HRESULT QKTPdmSessionUtil::ClearSessionLoginInformation() {
  QKTDebugUtil debug("QKTPdmSessionUtil::ClearSessionLoginInformation", 0);
  QKTPdmSessionState& state = QKTSessionState();
  state.ClearPassword();
  state.s_usSessionUser = "";
  state.s_usSessionLoginAttributeXmlString = "";
  state.s_usSessionPdmSystem = "";
  state.s_usSessionLanguageId = "";
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Session information node and attribute store
// ---------------------------------------------------------------------------------------------

HRESULT QKTPdmSessionUtil::SetPdmSessionInfoNode(const CATIDOMElement_var& spIDOMElementOnInfoNode) {
  // Wraps the XML element in a new QKTNode, keeps that node for the whole session and copies its
  // string attributes into the two tables. Later lookups by name use the tables, while the file
  // service and workspace queries go to the node itself.
  QKTDebugUtil debug("QKTPdmSessionUtil::SetPdmSessionInfoNode", 0);
  QKT_CHECK_VAR(spIDOMElementOnInfoNode);
  QKTINodeAttributes* pINodeAttributes = NULL;
  QKT_CHECK_HR(::CATInstantiateComponent("QKTNode", IID_QKTINodeAttributes,
                                         reinterpret_cast<void**>(&pINodeAttributes)),
               "::CATInstantiateComponent");
  // The handle takes its own reference to the node, so the one that came from
  // CATInstantiateComponent is given back with Release. Without that the node would never be
  // freed; releasing before the handle exists could destroy it too early.
  QKTINodeAttributes_var spINodeAttributesOnNode(pINodeAttributes);
  if (pINodeAttributes) pINodeAttributes->Release();
  QKT_CHECK_VAR(spINodeAttributesOnNode);
  QKT_CHECK_HR(spINodeAttributesOnNode->SetKey(kSessionInformationKey), "spINodeAttributesOnNode->SetKey");
  QKT_CHECK_HR(spINodeAttributesOnNode->SetXmlElement(spIDOMElementOnInfoNode),
               "spINodeAttributesOnNode->SetXmlElement");
  // From here on GetPdmSessionInfoNode returns the new node, and the handle keeps it alive.
  QKTSessionState().s_spINodeAttributesOnPdmSessionInfoNode = spINodeAttributesOnNode;

  CATListValCATUnicodeString Names, Values;
  // Names and values are fetched as two separate lists that belong together by position.
  QKT_CHECK_HR(spINodeAttributesOnNode->GetStringAttributeNames(&Names),
               "spINodeAttributesOnNode->GetStringAttributeNames");
  QKT_CHECK_HR(spINodeAttributesOnNode->GetStringAttributeValues(&Values),
               "spINodeAttributesOnNode->GetStringAttributeValues");
  // Nothing is removed beforehand, so an attribute that the new node does not mention keeps the
  // value it had. ResetSessionState is the way to start with empty tables.
  QKT_CHECK_HR(SetPdmSessionAttributes(Names, Values), "SetPdmSessionAttributes");
  // PrintPdmSessionAttributes tests the debug status itself; the test here also saves the heading
  // line.
  if (QKTDebugUtil::GetDebugStatus()) {
    QKT_TRACE("QKTPdmSessionUtil::SetPdmSessionInfoNode ->");
    PrintPdmSessionAttributes();
  }
  QKT_RETURN_OK;
}

// The sizes are compared before anything is stored, so lists that do not match change nothing. If
// a single attribute fails later, the ones before it stay stored.
HRESULT QKTPdmSessionUtil::SetPdmSessionAttributes(const CATListValCATUnicodeString& AttrNames,
                                                   const CATListValCATUnicodeString& AttrValues) {
  QKTDebugUtil debug("QKTPdmSessionUtil::SetPdmSessionAttributes", 0);
  QKT_ASSERT(AttrNames.Size() == AttrValues.Size());
  for (int i = 1; i <= AttrNames.Size(); ++i) {
    QKT_CHECK_HR(SetPdmSessionAttribute(AttrNames[i], AttrValues[i]), "SetPdmSessionAttribute");
  }
  QKT_RETURN_OK;
}

// Stores each value twice, so that a reader can ask for it as text or as a list without knowing
// how it was meant. The value "A|B|C" goes into the string table unchanged and into the list table
// as the pieces A, B and C. The name must not be empty.
HRESULT QKTPdmSessionUtil::SetPdmSessionAttribute(const CATUnicodeString& usAttrName,
                                                  const CATUnicodeString& usAttrValue) {
  QKTDebugUtil debug("QKTPdmSessionUtil::SetPdmSessionAttribute", 0);
  QKT_ASSERT(usAttrName != "");
  QKTPdmSessionState& state = QKTSessionState();
  // With std::nothrow a failed allocation yields a null pointer, which the check below turns into
  // an error result instead of an exception.
  std::unique_ptr<QKTHashTableAttribute> pString(new (std::nothrow)
                                                     QKTHashTableStringAttribute(usAttrName, usAttrValue));
  QKT_ASSERT(pString != nullptr);
  // Ownership moves into Insert here, so pString is empty afterwards and must not be used again.
  QKT_CHECK_HR(QKTHashTableUtil::Insert(std::move(pString), state.m_PdmSessionAttributesStringHashTable.get(), 1, 0),
               "QKTHashTableUtil::Insert");
  // Splitting is done for every value, also for one that nobody will ever read as a list.
  CATListValCATUnicodeString Pieces;
  QKT_CHECK_HR(QKTStringUtil::ConvertStringToList(usAttrValue, "|", &Pieces), "QKTStringUtil::ConvertStringToList");
  // Held by its concrete type at first, because AppendValue is needed to fill it.
  std::unique_ptr<QKTHashTableStringListAttribute> pList(new (std::nothrow)
                                                             QKTHashTableStringListAttribute(usAttrName));
  QKT_ASSERT(pList != nullptr);
  for (int i = 1; i <= Pieces.Size(); ++i) pList->AppendValue(Pieces[i]);
  // The filled entry changes to a pointer of the base type, which is what Insert takes. release()
  // gives up the first owner at that moment, so there is never a second one that would delete the
  // entry again.
  QKT_CHECK_HR(QKTHashTableUtil::Insert(std::unique_ptr<QKTHashTableAttribute>(pList.release()),
                                        state.m_PdmSessionAttributesStringListHashTable.get(), 1, 0),
               "QKTHashTableUtil::Insert");
  QKT_RETURN_OK;
}

// Returns nothing, so failures are only traced. Both tables must be emptied together, otherwise a
// name could still be found as a list after its text is gone.
void QKTPdmSessionUtil::RemoveAllPdmSessionAttributes() {
  QKTDebugUtil debug("QKTPdmSessionUtil::RemoveAllPdmSessionAttributes", 0);
  QKTPdmSessionState& state = QKTSessionState();
  QKT_CHECK_HR_TRACE(QKTHashTableUtil::RemoveAll(state.m_PdmSessionAttributesStringHashTable.get(), 1),
                     "QKTHashTableUtil::RemoveAll");
  QKT_CHECK_HR_TRACE(QKTHashTableUtil::RemoveAll(state.m_PdmSessionAttributesStringListHashTable.get(), 1),
                     "QKTHashTableUtil::RemoveAll");
}

// Walks the string table only, since the list table holds the same values in pieces. It prints
// nothing unless debugging is on.
void QKTPdmSessionUtil::PrintPdmSessionAttributes() {
  QKTDebugUtil debug("QKTPdmSessionUtil::PrintPdmSessionAttributes", 0);
  if (!QKTDebugUtil::GetDebugStatus()) return;
  QKT_TRACE("");
  QKT_TRACE("PDM Session Attributes:");
  const CATHashTabQKTHashTableStringAttribute* pTable = QKTSessionState().m_PdmSessionAttributesStringHashTable.get();
  // Next(NULL) gives the first entry and Next(pEntry) the one after it; a null pointer ends the
  // loop. The table must not be changed meanwhile, because each step starts from the current
  // entry.
  for (QKTHashTableStringAttribute* pEntry = pTable->Next(NULL); pEntry; pEntry = pTable->Next(pEntry)) {
    QKT_TRACE("[" + pEntry->GetKey() + "] -> [" + pEntry->GetValue() + "]");
  }
  QKT_TRACE("");
}

// Fails when no node has been set. The output is then a null handle, as it is assigned before the
// check.
HRESULT QKTPdmSessionUtil::GetPdmSessionInfoNode(QKTINodeAttributes_var* pspINodeAttributes) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetPdmSessionInfoNode", 0);
  QKT_ASSERT(pspINodeAttributes != NULL);
  *pspINodeAttributes = QKTSessionState().s_spINodeAttributesOnPdmSessionInfoNode;
  QKT_CHECK_VAR(*pspINodeAttributes);
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------------------------

HRESULT QKTPdmSessionUtil::GetPdmSessionStringAttributeInternal(const CATUnicodeString& usAttrName,
                                                                CATUnicodeString* pusAttrValue,
                                                                const unsigned char& bReportIfNotSet) {
  // The base of the text lookups. A name that is not found empties the output and returns a
  // failure; bReportIfNotSet decides only whether this is traced and has no effect on the result.
  QKTDebugUtil debug("QKTPdmSessionUtil::GetPdmSessionStringAttributeInternal", 0);
  QKT_ASSERT(usAttrName != "");
  QKT_ASSERT(pusAttrValue != NULL);
  QKTHashTableAttribute* pFound = NULL;
  // Both the result and the pointer are tested, so an entry is used only if Find succeeded and
  // delivered one.
  if (FAILED(QKTHashTableUtil::Find(usAttrName, QKTSessionState().m_PdmSessionAttributesStringHashTable.get(),
                                    &pFound, 0)) ||
      !pFound) {
    *pusAttrValue = "";
    if (bReportIfNotSet) TraceNotSet("QKTPdmSessionUtil::GetPdmSessionStringAttributeInternal", usAttrName);
    QKT_RETURN_FAIL;
  }
  *pusAttrValue = static_cast<QKTHashTableStringAttribute*>(pFound)->GetValue();
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetPdmSessionListAttributeInternal(const CATUnicodeString& usAttrName,
                                                              CATListValCATUnicodeString** ppAttrValues,
                                                              const unsigned char& bReportIfNotSet) {
  // Works on the list table. Unlike the text lookup, it leaves *ppAttrValues as it was when the
  // name is not found, so the caller must test the result before using the pointer. No copy of the
  // list is made here.
  QKTDebugUtil debug("QKTPdmSessionUtil::GetPdmSessionListAttributeInternal", 0);
  QKT_ASSERT(usAttrName != "");
  QKT_ASSERT(ppAttrValues != NULL);
  QKTHashTableAttribute* pFound = NULL;
  if (FAILED(QKTHashTableUtil::Find(usAttrName, QKTSessionState().m_PdmSessionAttributesStringListHashTable.get(),
                                    &pFound, 0)) ||
      !pFound) {
    if (bReportIfNotSet) TraceNotSet("QKTPdmSessionUtil::GetPdmSessionListAttributeInternal", usAttrName);
    QKT_RETURN_FAIL;
  }
  *ppAttrValues = static_cast<QKTHashTableStringListAttribute*>(pFound)->GetValuesPtr();
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetPdmSessionBooleanAttributeInternal(const CATUnicodeString& usAttrName,
                                                                 unsigned char* pbAttrValue,
                                                                 const unsigned char& bReportIfNotSet) {
  // Reads the whole text from the string table and accepts exactly "true" or "false". Values such
  // as "TRUE", "1" or an empty text fail the check and leave the output unchanged.
  // GetPdmSessionBooleanAttrValue treats this failure like a missing attribute.
  QKTDebugUtil debug("QKTPdmSessionUtil::GetPdmSessionBooleanAttributeInternal", 0);
  QKT_ASSERT(usAttrName != "");
  QKT_ASSERT(pbAttrValue != NULL);
  QKTHashTableAttribute* pFound = NULL;
  if (FAILED(QKTHashTableUtil::Find(usAttrName, QKTSessionState().m_PdmSessionAttributesStringHashTable.get(),
                                    &pFound, 0)) ||
      !pFound) {
    if (bReportIfNotSet) TraceNotSet("QKTPdmSessionUtil::GetPdmSessionBooleanAttributeInternal", usAttrName);
    QKT_RETURN_FAIL;
  }
  const CATUnicodeString& usValue = static_cast<QKTHashTableStringAttribute*>(pFound)->GetValue();
  QKT_ASSERT(usValue == "true" || usValue == "false");
  *pbAttrValue = usValue == "true" ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetPdmSessionStringAttribute(const CATUnicodeString& usAttrName,
                                                        CATUnicodeString* pusAttrValue,
                                                        const unsigned char& bReportIfNotSet) {
  // Here a missing attribute is an error for the caller, even when bReportIfNotSet is 0 and no
  // trace is asked for by the lookup.
  QKTDebugUtil debug("QKTPdmSessionUtil::GetPdmSessionStringAttribute", 0);
  QKT_ASSERT(usAttrName != "");
  QKT_ASSERT(pusAttrValue != NULL);
  QKT_CHECK_HR(GetPdmSessionStringAttributeInternal(usAttrName, pusAttrValue, bReportIfNotSet),
               "GetPdmSessionStringAttributeInternal");
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetPdmSessionListAttribute(const CATUnicodeString& usAttrName,
                                                      CATListValCATUnicodeString** ppAttrValues,
                                                      const unsigned char& bReportIfNotSet) {
  // The pointer is valid only after a successful return, as the lookup does not reset it.
  QKTDebugUtil debug("QKTPdmSessionUtil::GetPdmSessionListAttribute", 0);
  QKT_ASSERT(usAttrName != "");
  QKT_ASSERT(ppAttrValues != NULL);
  QKT_CHECK_HR(GetPdmSessionListAttributeInternal(usAttrName, ppAttrValues, bReportIfNotSet),
               "GetPdmSessionListAttributeInternal");
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetPdmSessionStringAttributes(const CATListValCATUnicodeString& AttrNames,
                                                         CATListValCATUnicodeString* pAttrValues) {
  // Gives one value for each name, in the same order, so the caller can pair them by position.
  // With three names of which the second is not set, the result is the first value, an empty text
  // and the third value, and the call still succeeds.
  QKTDebugUtil debug("QKTPdmSessionUtil::GetPdmSessionStringAttributes", 0);
  QKT_ASSERT(pAttrValues != NULL);
  // The two parameters must be different lists, since this would otherwise empty the names before
  // they are read.
  pAttrValues->RemoveAll();
  for (int i = 1; i <= AttrNames.Size(); ++i) {
    CATUnicodeString usValue;
    // The empty name is tested first because the lookup rejects it as an error; here it simply
    // yields an empty value.
    if (AttrNames[i] == "" || FAILED(GetPdmSessionStringAttributeInternal(AttrNames[i], &usValue, 1))) {
      usValue = "";
      QKT_TRACE("QKTPdmSessionUtil::GetPdmSessionStringAttributes -> attribute \"" + AttrNames[i] +
                "\" does not exist, adding value\"\".");
    }
    pAttrValues->Append(usValue);
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetPdmSessionStringAttrValue(const QKTPdmSessionStringAttr& Attr,
                                                        CATUnicodeString* pusAttrValue,
                                                        const unsigned char& bReportIfNotSet) {
  // Turns the enum value into its name from kStringAttrNames and looks that up. The range check
  // has to come first, as the value is used as an array index.
  QKTDebugUtil debug("QKTPdmSessionUtil::GetPdmSessionStringAttrValue", 0);
  QKT_ASSERT((Attr >= PDMSESSION_STRINGATTR_FIRST) && (Attr <= PDMSESSION_STRINGATTR_LAST));
  QKT_ASSERT(pusAttrValue != NULL);
  QKT_CHECK_HR(GetPdmSessionStringAttributeInternal(kStringAttrNames[Attr], pusAttrValue, bReportIfNotSet),
               "GetPdmSessionStringAttributeInternal");
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetPdmSessionListAttrValue(const QKTPdmSessionListAttr& Attr,
                                                      CATListValCATUnicodeString** ppAttrValues,
                                                      const unsigned char& bReportIfNotSet) {
  // The counterpart for lists: the range check protects the index into kListAttrNames.
  QKTDebugUtil debug("QKTPdmSessionUtil::GetPdmSessionListAttrValue", 0);
  QKT_ASSERT((Attr >= PDMSESSION_LISTATTR_FIRST) && (Attr <= PDMSESSION_LISTATTR_LAST));
  QKT_ASSERT(ppAttrValues != NULL);
  QKT_CHECK_HR(GetPdmSessionListAttributeInternal(kListAttrNames[Attr], ppAttrValues, bReportIfNotSet),
               "GetPdmSessionListAttributeInternal");
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetPdmSessionBooleanAttrName(const QKTPdmSessionBooleanAttr& Attr,
                                                        CATUnicodeString* pusAttrName,
                                                        unsigned char* pbErrorIfNotFound,
                                                        unsigned char* pbDefaultValue) {
  // Gives the stored name of a setting together with the rule for a missing value: either report
  // an error or use the default. Keeping both here lets GetPdmSessionBooleanAttrValue treat the
  // settings alike.
  QKT_ASSERT(pusAttrName != NULL);
  QKT_ASSERT(pbErrorIfNotFound != NULL);
  QKT_ASSERT(pbDefaultValue != NULL);
  switch (Attr) {
    case PDMSESSION_BOOLATTR_USE_BOM_PART_STRUCTURE:
      *pusAttrName = "UseBomPartStructure";
      *pbErrorIfNotFound = 0;
      *pbDefaultValue = 0;
      break;
    case PDMSESSION_BOOLATTR_MULTI_QUANTITY_RELATION_ALLOWED:
      *pusAttrName = "MultiQuantityRelationAllowed";
      *pbErrorIfNotFound = 0;
      *pbDefaultValue = 0;
      break;
    // The one setting in this switch whose absence is an error, so its default is not used.
    case PDMSESSION_BOOLATTR_THREE:
      *pusAttrName = "PDMSESSION_BOOLATTR_THREE";
      *pbErrorIfNotFound = 1;
      *pbDefaultValue = 0;
      break;
    default:
      // Rejects values outside the enum's range. A setting added inside the range needs its own
      // case above, since this check alone sets none of the outputs.
      QKT_ASSERT((Attr >= PDMSESSION_BOOLATTR_FIRST) && (Attr <= PDMSESSION_BOOLATTR_LAST));
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetPdmSessionBooleanAttrValue(const QKTPdmSessionBooleanAttr& Attr,
                                                         unsigned char* pbAttrValue,
                                                         const unsigned char& bReportIfNotSet) {
  // Finds the name and rule for the setting, tries the lookup and falls back if the rule allows
  // it. When MultiQuantityRelationAllowed is not set, the lookup fails, bErrorIfNotFound is 0 and
  // the caller gets 0 with a success result. When PDMSESSION_BOOLATTR_THREE is not set, the caller
  // gets the failure.
  QKTDebugUtil debug("QKTPdmSessionUtil::GetPdmSessionBooleanAttrValue", 0);
  QKT_ASSERT((Attr >= PDMSESSION_BOOLATTR_FIRST) && (Attr <= PDMSESSION_BOOLATTR_LAST));
  QKT_ASSERT(pbAttrValue != NULL);
  // The BOM part structure has one reader, UseBomPartStructure; its answer is given here too.
  if (Attr == PDMSESSION_BOOLATTR_USE_BOM_PART_STRUCTURE) {
    *pbAttrValue = UseBomPartStructure();
    QKT_RETURN_OK;
  }
  CATUnicodeString usName;
  unsigned char bErrorIfNotFound = 0, bDefault = 0;
  QKT_CHECK_HR(GetPdmSessionBooleanAttrName(Attr, &usName, &bErrorIfNotFound, &bDefault),
               "GetPdmSessionBooleanAttrName");
  // The lookup writes to a local value, so that a failure does not touch the caller's variable.
  unsigned char bValue = 0;
  // The result is kept instead of checked at once, because a failure may still end in the default.
  const HRESULT hr = GetPdmSessionBooleanAttributeInternal(usName, &bValue, bReportIfNotSet);
  if (SUCCEEDED(hr)) {
    *pbAttrValue = bValue;
    QKT_RETURN_OK;
  }
  if (!bErrorIfNotFound) {
    // A missing or malformed value is the setting's default.
    *pbAttrValue = bDefault;
    QKT_RETURN_OK;
  }
  // hr holds a failure at this point, so the check passes it on to the caller.
  QKT_CHECK_HR(hr, "GetPdmSessionBooleanAttributeInternal");
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// File service target, workspace, external authentication
// ---------------------------------------------------------------------------------------------

HRESULT QKTPdmSessionUtil::GetPdmSessionInformation(CATUnicodeString* pusPdmServerProtocol,
                                                    CATUnicodeString* pusPdmServerHost,
                                                    CATUnicodeString* pusPdmServerPort,
                                                    CATUnicodeString* pusPdmServerWebAppName) {
  // Reads the four parts of the file service target straight from the information node, so
  // SetPdmSessionInfoNode must have run before. All four must be present and not empty.
  QKTDebugUtil debug("QKTPdmSessionUtil::GetPdmSessionInformation", 0);
  QKT_ASSERT(pusPdmServerProtocol != NULL);
  QKT_ASSERT(pusPdmServerHost != NULL);
  QKT_ASSERT(pusPdmServerPort != NULL);
  QKT_ASSERT(pusPdmServerWebAppName != NULL);
  QKTINodeAttributes_var& s_spINodeAttributesOnPdmSessionInfoNode =
      QKTSessionState().s_spINodeAttributesOnPdmSessionInfoNode;
  QKT_CHECK_VAR(s_spINodeAttributesOnPdmSessionInfoNode);
  const char* const names[] = {"FileServiceRequestTarget_Protocol", "FileServiceRequestTarget_Host",
                               "FileServiceRequestTarget_Port", "FileServiceRequestTarget_WebAppRoot"};
  CATUnicodeString* outputs[] = {pusPdmServerProtocol, pusPdmServerHost, pusPdmServerPort, pusPdmServerWebAppName};
  // The outputs are filled one after the other, in the order of names. If the port is missing, for
  // example, protocol and host have already been written, so the outputs count only after a
  // success.
  for (int i = 0; i < 4; ++i) {
    CATUnicodeString& usValue = *outputs[i];
    QKT_CHECK_HR(s_spINodeAttributesOnPdmSessionInfoNode->GetStringAttributeValue(names[i], &usValue, 0, 0),
                 "s_spINodeAttributesOnPdmSessionInfoNode->GetStringAttributeValue");
    QKT_ASSERT(usValue != "");
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetPdmSessionWorkspaceInformation(CATListPtrQKTSimpleListAttr* pWorkspaceInfoList) {
  // Workspace data is optional: without a "WorkspaceInfo" object the call succeeds and leaves the
  // list as the caller passed it. A missing information node, however, is an error.
  QKTDebugUtil debug("QKTPdmSessionUtil::GetPdmSessionWorkspaceInformation", 0);
  QKT_ASSERT(pWorkspaceInfoList != NULL);
  QKTINodeAttributes_var& s_spINodeAttributesOnPdmSessionInfoNode =
      QKTSessionState().s_spINodeAttributesOnPdmSessionInfoNode;
  QKT_CHECK_VAR(s_spINodeAttributesOnPdmSessionInfoNode);
  QKTObjectAttr* pObjectAttr = NULL;
  if (FAILED(s_spINodeAttributesOnPdmSessionInfoNode->GetObjectAttributePtr("WorkspaceInfo", &pObjectAttr)) ||
      !pObjectAttr) {
    // No workspace information in this session.
    QKT_RETURN_OK;
  }
  // The attribute refers to another object, and its simple list attributes are what the caller
  // receives. An object that does not offer QKTINodeAttributes fails the check.
  QKTINodeAttributes_var spINodeAttributesOnWorkspaceInfoObj(pObjectAttr->GetObject());
  QKT_CHECK_VAR(spINodeAttributesOnWorkspaceInfoObj);
  QKT_CHECK_HR(spINodeAttributesOnWorkspaceInfoObj->GetSimpleListAttributes(pWorkspaceInfoList),
               "spINodeAttributesOnWorkspaceInfoObj->GetSimpleListAttributes");
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetExternalAuthenticationString(CATUnicodeString* pusExernalAuthString) {
  // Builds one text of six name=value pairs joined by "|", in fixed order. A pair that does not
  // apply has the value "-", so a reader finds six pairs in every successful result.
  QKTDebugUtil debug("QKTPdmSessionUtil::GetExternalAuthenticationString", 0);
  QKT_ASSERT(pusExernalAuthString != NULL);
  *pusExernalAuthString = "";
  const char* const names[] = {"extAuthType",     "extAuthJPOUserParam", "extAuthJscURL", "extAuthJscSuccessCookie",
                               "extAuthLdapURL", "extAuthLdapUserPattern"};
  CATUnicodeString values[6];
  // The placeholder goes in first, so the branches below only set the values that apply.
  for (CATUnicodeString& v : values) v = "-";

  CATUnicodeString usType;
  // Without a type, no external authentication is set up: the other attributes are not even read,
  // and all six pairs show "-".
  if (SUCCEEDED(GetPdmSessionStringAttributeInternal(names[0], &usType, 0)) && usType != "") {
    values[0] = usType;
    CATUnicodeString usValue;
    // Once a type is given, the user parameter becomes mandatory, and its absence fails the whole
    // call.
    QKT_CHECK_HR(GetPdmSessionStringAttributeInternal(names[1], &usValue, 1), "GetPdmSessionStringAttributeInternal");
    QKT_ASSERT(usValue != "");
    values[1] = usValue;
    CATUnicodeString usJscUrl;
    // The presence of the JSC URL chooses between the two sets of settings. With it, the success
    // cookie is required and the LDAP values stay "-". Without it, the LDAP URL and the user
    // pattern are both required.
    if (SUCCEEDED(GetPdmSessionStringAttributeInternal(names[2], &usJscUrl, 0)) && usJscUrl != "") {
      CATUnicodeString usCookie;
      QKT_CHECK_HR(GetPdmSessionStringAttributeInternal(names[3], &usCookie, 1),
                   "GetPdmSessionStringAttributeInternal");
      QKT_ASSERT(usCookie != "");
      values[2] = usJscUrl;
      values[3] = usCookie;
    } else {
      // Entries 4 and 5 of names are the LDAP settings; the result keeps "-" for entries 2 and 3.
      for (int i = 4; i <= 5; ++i) {
        CATUnicodeString usLdap;
        QKT_CHECK_HR(GetPdmSessionStringAttributeInternal(names[i], &usLdap, 1),
                     "GetPdmSessionStringAttributeInternal");
        QKT_ASSERT(usLdap != "");
        values[i] = usLdap;
      }
    }
  }
  // The text is put together in a local variable, so the caller's output stays empty if a required
  // setting is missing above.
  CATUnicodeString usResult;
  for (int i = 0; i < 6; ++i) {
    // The separator is written before each pair except the first. With type T, user parameter U
    // and the LDAP values L and P the result is
    // extAuthType=T|extAuthJPOUserParam=U|extAuthJscURL=-|extAuthJscSuccessCookie=-|extAuthLdapURL=L|extAuthLdapUserPattern=P.
    if (i > 0) usResult += "|";
    usResult += CATUnicodeString(names[i]) + "=" + values[i];
  }
  *pusExernalAuthString = usResult;
  QKT_RETURN_OK;
}

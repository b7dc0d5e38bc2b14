#include "QKTCommSessionData.h"

namespace {

struct SessionData {
  CATUnicodeString user, password, loginXml, pdmSystem, languageId;
  CATIDOMElement_var sessionInformation;
};

SessionData& Data() {
  static SessionData s_Data;
  return s_Data;
}

}  // namespace

void QKTCommSessionData::SetSessionLoginInformation(const CATUnicodeString& iusUser,
                                                    const CATUnicodeString& iusPassword,
                                                    const CATUnicodeString& iusLoginXml,
                                                    const CATUnicodeString& iusPdmSystem,
                                                    const CATUnicodeString& iusLanguageId) {
  SessionData& d = Data();
  d.user = iusUser;
  d.password = iusPassword;
  d.loginXml = iusLoginXml;
  d.pdmSystem = iusPdmSystem;
  d.languageId = iusLanguageId;
}

void QKTCommSessionData::GetSessionLoginInformation(CATUnicodeString* pusUser, CATUnicodeString* pusPassword,
                                                    CATUnicodeString* pusLoginXml, CATUnicodeString* pusPdmSystem,
                                                    CATUnicodeString* pusLanguageId) {
  const SessionData& d = Data();
  if (pusUser) *pusUser = d.user;
  if (pusPassword) *pusPassword = d.password;
  if (pusLoginXml) *pusLoginXml = d.loginXml;
  if (pusPdmSystem) *pusPdmSystem = d.pdmSystem;
  if (pusLanguageId) *pusLanguageId = d.languageId;
}

void QKTCommSessionData::ClearSessionLoginInformation() {
  SetSessionLoginInformation("", "", "", "", "");
}

void QKTCommSessionData::SetSessionInformation(const CATIDOMElement_var& ispIDOMElementOnObject) {
  Data().sessionInformation = ispIDOMElementOnObject;
}

CATIDOMElement_var QKTCommSessionData::GetSessionInformation() { return Data().sessionInformation; }

void QKTCommSessionData::Reset() {
  ClearSessionLoginInformation();
  Data().sessionInformation = CATIDOMElement_var();
}

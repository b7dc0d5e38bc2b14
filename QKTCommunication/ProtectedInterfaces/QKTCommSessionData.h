// What a PDM session hands the communication component and what it gets back. The login
// information (user, password as the schema's password method made it, login-attribute XML,
// PDM system, language id) is the PDM session's (QKTPdmSessionUtil), which the login dialog
// fills before a login; these functions read and write it there. The session information of
// the last successful GetPdmSessionInformation or SetPdmSessionConfig goes into the PDM
// session's attribute tables, and its element is kept here.
//
// The password is never traced and never written to a file.
#ifndef QKTCommSessionData_h
#define QKTCommSessionData_h

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATUnicodeString.h"

class QKTCommSessionData {
 public:
  static HRESULT SetSessionLoginInformation(const CATUnicodeString& iusUser, const CATUnicodeString& iusPassword,
                                            const CATUnicodeString& iusLoginXml, const CATUnicodeString& iusPdmSystem,
                                            const CATUnicodeString& iusLanguageId);
  // Each pointer may be null and is then skipped.
  static void GetSessionLoginInformation(CATUnicodeString* pusUser, CATUnicodeString* pusPassword,
                                         CATUnicodeString* pusLoginXml, CATUnicodeString* pusPdmSystem,
                                         CATUnicodeString* pusLanguageId);
  static void ClearSessionLoginInformation();

  // The session information: the one object element "o" of the server's answer. Added to the
  // session attribute tables (attributes of the same name replaced, the others kept).
  static HRESULT AddSessionInformation(const CATIDOMElement_var& ispIDOMElementOnObject);
  // The tables afterwards hold this information only. The element is read completely before
  // the tables are touched, so an element that cannot be stored leaves the former tables.
  static HRESULT ReplaceSessionInformation(const CATIDOMElement_var& ispIDOMElementOnObject);
  // The kept element is process state: QKTGlobVarsUtil::ResetProcessState forgets it.
  static CATIDOMElement_var GetSessionInformation();
};

#endif

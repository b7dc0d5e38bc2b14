// What a PDM session hands the communication component and what it gets back, kept for the
// process until the PDM session utilities of the base library take it over: the login
// information the login dialog stores before a login (user, password as the schema's
// password method made it, login-attribute XML, PDM system, language id), and the session
// information document of the last successful GetPdmSessionInformation or SetPdmSessionConfig.
//
// The password is never traced and never written to a file.
#ifndef QKTCommSessionData_h
#define QKTCommSessionData_h

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATUnicodeString.h"

class QKTCommSessionData {
 public:
  static void SetSessionLoginInformation(const CATUnicodeString& iusUser, const CATUnicodeString& iusPassword,
                                         const CATUnicodeString& iusLoginXml, const CATUnicodeString& iusPdmSystem,
                                         const CATUnicodeString& iusLanguageId);
  // Each pointer may be null and is then skipped.
  static void GetSessionLoginInformation(CATUnicodeString* pusUser, CATUnicodeString* pusPassword,
                                         CATUnicodeString* pusLoginXml, CATUnicodeString* pusPdmSystem,
                                         CATUnicodeString* pusLanguageId);
  static void ClearSessionLoginInformation();

  // The session information: the one object element "o" of the server's answer.
  static void SetSessionInformation(const CATIDOMElement_var& ispIDOMElementOnObject);
  static CATIDOMElement_var GetSessionInformation();

  // Forgets everything (logout teardown, tests).
  static void Reset();
};

#endif

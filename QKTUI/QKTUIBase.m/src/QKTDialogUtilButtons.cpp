// Push-button texts of the add-in's dialogs.
#include "QKTDialogUtil.h"
#include "QKTGlobVarsUtil.h"

CATUnicodeString QKTDialogUtil::CenterButtonText(const CATUnicodeString& iusText) {
  const int missing = iLENGTHOFBUTTONTEXT - iusText.GetLengthInChar();
  if (missing <= 0) return iusText;
  const int before = missing / 2;
  const std::string blanksBefore(static_cast<size_t>(before), ' ');
  const std::string blanksAfter(static_cast<size_t>(missing - before), ' ');
  CATUnicodeString usCentred(blanksBefore.c_str());
  usCentred.Append(iusText);
  usCentred.Append(CATUnicodeString(blanksAfter.c_str()));
  return usCentred;
}

// Factories of the user messages (catalog "QKTUserMessages").
//
// Every factory is static, takes its arguments by const reference and returns a new
// QKTError, QKTWarning or QKTInformation with the message id "QKTMessageUtil.<Key>_<nnnn>" and
// its parameters set; null when the object or one of its parameters could not be made. The
// caller hands the object on (QKT_RETURN_ERROR, Throw) and never deletes it.
#ifndef QKTMessageUtil_h
#define QKTMessageUtil_h

class CATError;
class CATUnicodeString;

class QKTMessageUtil {
 public:
  // ---- Environment ----
  // QKTWarning "EnvVarNotDefined_1001": the variable iEnvVarName is not defined.
  static CATError* EnvVarNotDefinedWarning(const CATUnicodeString& iEnvVarName);

  // ---- Configuration schema ----
  // QKTError "XmlElementMissing_1006": the element, attribute or definition iName is missing from the schema or a document.
  static CATError* XmlElementMissingError(const CATUnicodeString& iName);
  // QKTWarning "ExMapDirDoesNotExist_1015": the exchange map directory iPath does not exist.
  static CATError* ExMapDirDoesNotExistWarning(const CATUnicodeString& iPath);
  // QKTWarning "ExMapDirPathEndsWithSeparator_1036": the exchange map path iPath ends with a path separator.
  static CATError* ExMapDirPathEndsWithSeparator(const CATUnicodeString& iPath);
  // QKTWarning "NoMainCatiaFileClassDefined_1026": the PDM trees name no main CATIA file class for the part class iPartClass.
  static CATError* NoMainCatiaFileClassDefinedWarning(const CATUnicodeString& iPartClass);
  // QKTInformation "CouldNotFindFittingPdmTree_1067": no PDM tree of the class iClassName fits the part type iPartType.
  static CATError* CouldNotFindFittingPdmTree(const CATUnicodeString& iPartType, const CATUnicodeString& iClassName);
  // QKTError "SchemaInitError_1129": no schema could be chosen; iText is the message of the failed schema read.
  static CATError* SchemaInitError(const CATUnicodeString& iText);

  // ---- Files ----
  // QKTError "UnsafeFileName_1150": the file name iFileName, which came from outside the client
  // (PDM server, archive, schema or form), is not a plain file name or leads outside its folder.
  static CATError* UnsafeFileNameError(const CATUnicodeString& iFileName);

  // ---- Hash tables ----
  // QKTError "KeyAlreadyExistsInTable_1121": the key iKey is already in the table.
  static CATError* KeyAlreadyExistsInTableError(const CATUnicodeString& iKey);

  // ---- External programs ----
  // QKTInformation "ProcessCreationFailed_1105": an external program could not be started.
  static CATError* ProcessCreationFailed();
  // QKTError "ProcessTimeLimitReached_1151": the external program iProgram did not end within
  // iSeconds seconds and was stopped.
  static CATError* ProcessTimeLimitReachedError(const CATUnicodeString& iProgram, const CATUnicodeString& iSeconds);
};

#endif

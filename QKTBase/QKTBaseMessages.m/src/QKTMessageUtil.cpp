// The user-message factories that the core utilities, files and schema raise.
#include "QKTMessageUtil.h"

#include "CATError.h"
#include "CATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTMessageUtilFrame.h"

// The template argument fixes the kind of message, the id picks its text. The kind matters beyond
// the wording: when a failed call carries a QKTWarning, FailedCallError returns it unchanged and
// prints no failure line, even with the debug gate open.
CATError* QKTMessageUtil::EnvVarNotDefinedWarning(const CATUnicodeString& iEnvVarName) {
  QKTDebugUtil debug("QKTMessageUtil::EnvVarNotDefinedWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::EnvVarNotDefinedWarning", "QKTMessageUtil.EnvVarNotDefined_1001", {iEnvVarName});
}

// A QKTError is neither a warning nor an information, so a failed call that carries it does get
// its failure line while debug output is on.
CATError* QKTMessageUtil::XmlElementMissingError(const CATUnicodeString& iName) {
  QKTDebugUtil debug("QKTMessageUtil::XmlElementMissingError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::XmlElementMissingError", "QKTMessageUtil.XmlElementMissing_1006", {iName});
}

CATError* QKTMessageUtil::ExMapDirDoesNotExistWarning(const CATUnicodeString& iPath) {
  QKTDebugUtil debug("QKTMessageUtil::ExMapDirDoesNotExistWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::ExMapDirDoesNotExistWarning", "QKTMessageUtil.ExMapDirDoesNotExist_1015", {iPath});
}

// The name does not tell the kind: this is a QKTWarning, so code that asks for the class of the
// message sees a warning.
CATError* QKTMessageUtil::ExMapDirPathEndsWithSeparator(const CATUnicodeString& iPath) {
  QKTDebugUtil debug("QKTMessageUtil::ExMapDirPathEndsWithSeparator", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::ExMapDirPathEndsWithSeparator", "QKTMessageUtil.ExMapDirPathEndsWithSeparator_1036", {iPath});
}

CATError* QKTMessageUtil::SchemaInitError(const CATUnicodeString& iText) {
  QKTDebugUtil debug("QKTMessageUtil::SchemaInitError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::SchemaInitError", "QKTMessageUtil.SchemaInitError_1129", {iText});
}

CATError* QKTMessageUtil::UnsafeFileNameError(const CATUnicodeString& iFileName) {
  QKTDebugUtil debug("QKTMessageUtil::UnsafeFileNameError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::UnsafeFileNameError", "QKTMessageUtil.UnsafeFileName_1150", {iFileName});
}

// The parameters go in as operation, path and reason. The text refers to them by position, so a
// change of this order has to be matched in the catalog.
CATError* QKTMessageUtil::FileOperationError(const CATUnicodeString& iOperation, const CATUnicodeString& iPath,
                                             const CATUnicodeString& iReason) {
  QKTDebugUtil debug("QKTMessageUtil::FileOperationError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::FileOperationError", "QKTMessageUtil.FileOperationFailed_1160",
                                      {iOperation, iPath, iReason});
}

CATError* QKTMessageUtil::NoMainCatiaFileClassDefinedWarning(const CATUnicodeString& iPartClass) {
  QKTDebugUtil debug("QKTMessageUtil::NoMainCatiaFileClassDefinedWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::NoMainCatiaFileClassDefinedWarning", "QKTMessageUtil.NoMainCatiaFileClassDefined_1026", {iPartClass});
}

// Despite the wording of its name this is a QKTInformation, which the failed-call check treats
// like a warning: handed on as it is, without a failure line.
CATError* QKTMessageUtil::CouldNotFindFittingPdmTree(const CATUnicodeString& iPartType, const CATUnicodeString& iClassName) {
  QKTDebugUtil debug("QKTMessageUtil::CouldNotFindFittingPdmTree", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::CouldNotFindFittingPdmTree", "QKTMessageUtil.CouldNotFindFittingPdmTree_1067", {iPartType, iClassName});
}

CATError* QKTMessageUtil::KeyAlreadyExistsInTableError(const CATUnicodeString& iKey) {
  QKTDebugUtil debug("QKTMessageUtil::KeyAlreadyExistsInTableError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::KeyAlreadyExistsInTableError", "QKTMessageUtil.KeyAlreadyExistsInTable_1121", {iKey});
}

// The message has no parameters, hence the empty list, so it cannot say which program was not
// started. It is a QKTInformation, unlike the time limit message below, which is a QKTError.
CATError* QKTMessageUtil::ProcessCreationFailed() {
  QKTDebugUtil debug("QKTMessageUtil::ProcessCreationFailed", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::ProcessCreationFailed", "QKTMessageUtil.ProcessCreationFailed_1105", {});
}

// The seconds arrive as finished text, so the caller converts the number. Factories such as
// AttributeValueTooLong take an int and convert it themselves.
CATError* QKTMessageUtil::ProcessTimeLimitReachedError(const CATUnicodeString& iProgram, const CATUnicodeString& iSeconds) {
  QKTDebugUtil debug("QKTMessageUtil::ProcessTimeLimitReachedError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ProcessTimeLimitReachedError", "QKTMessageUtil.ProcessTimeLimitReached_1151", {iProgram, iSeconds});
}

CATError* QKTMessageUtil::CommandLineUnreadableError(const CATUnicodeString& iCommandLine,
                                                     const CATUnicodeString& iReason) {
  QKTDebugUtil debug("QKTMessageUtil::CommandLineUnreadableError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::CommandLineUnreadableError",
                                      "QKTMessageUtil.CommandLineUnreadable_1261", {iCommandLine, iReason});
}

// The setting comes first and the refused value second. Both are CATUnicodeString, so swapping
// them still compiles and only shows in the text.
CATError* QKTMessageUtil::SettingValueNotValidError(const CATUnicodeString& iSetting, const CATUnicodeString& iValue) {
  QKTDebugUtil debug("QKTMessageUtil::SettingValueNotValidError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::SettingValueNotValidError",
                                      "QKTMessageUtil.SettingValueNotValid_1280", {iSetting, iValue});
}

CATError* QKTMessageUtil::DocumentNotRemovedFromSessionError(const CATUnicodeString& iDocument) {
  QKTDebugUtil debug("QKTMessageUtil::DocumentNotRemovedFromSessionError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::DocumentNotRemovedFromSessionError",
                                      "QKTMessageUtil.DocumentNotRemovedFromSession_1281", {iDocument});
}

CATError* QKTMessageUtil::SaveToDirFailedError(const CATUnicodeString& iFolder) {
  QKTDebugUtil debug("QKTMessageUtil::SaveToDirFailedError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::SaveToDirFailedError", "QKTMessageUtil.SaveToDirFailed_1059",
                                      {iFolder});
}

// The abort is not done here: the method hands back a message, and stopping the work is left to
// the caller.
CATError* QKTMessageUtil::MissingFileAbortError(const CATUnicodeString& iPath) {
  QKTDebugUtil debug("QKTMessageUtil::MissingFileAbortError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::MissingFileAbortError", "QKTMessageUtil.MissingFileAbort_1058",
                                      {iPath});
}

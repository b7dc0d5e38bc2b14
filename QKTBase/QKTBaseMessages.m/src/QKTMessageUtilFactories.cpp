// The user-message factories of QKTMessageUtil (catalog "QKTUserMessages"), the confirmation
// text of a PDM update and the joined form of text lists.
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTMessageUtil.h"
#include "QKTMessageUtilFrame.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"

// The empty braces are the parameter list: this text stands alone. No cause is given either, so
// code that looks at the cause of a message learns nothing specific from this one.
CATError* QKTMessageUtil::InitCommError() {
  QKTDebugUtil debug("QKTMessageUtil::InitCommError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::InitCommError", "QKTMessageUtil.InitCommFailed_1002", {});
}

CATError* QKTMessageUtil::LoginFailedError() {
  QKTDebugUtil debug("QKTMessageUtil::LoginFailedError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::LoginFailedError", "QKTMessageUtil.LoginFailed_1003", {});
}

// The parameters are handed over in the reverse of the argument order: attribute name first, class
// name second. For class "Part" and attribute "Weight" the message receives {"Weight", "Part"}.
// Both are CATUnicodeString, so a mix-up compiles and only shows in the text.
CATError* QKTMessageUtil::AttributeNotDefinedError(const CATUnicodeString& iusClassName, const CATUnicodeString& iusAttrName) {
  QKTDebugUtil debug("QKTMessageUtil::AttributeNotDefinedError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::AttributeNotDefinedError", "QKTMessageUtil.AttributeNotDefined_1007", {iusAttrName, iusClassName});
}

// The kind is a warning, so a failed call that carries it is passed on without a failure line. The
// message above for an undefined attribute is a QKTError and does get one.
CATError* QKTMessageUtil::RequiredAttributeNotSetWarning(const CATUnicodeString& iusAttrName) {
  QKTDebugUtil debug("QKTMessageUtil::RequiredAttributeNotSetWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::RequiredAttributeNotSetWarning", "QKTMessageUtil.RequiredAttributeNotSet_1008", {iusAttrName});
}

CATError* QKTMessageUtil::OnlyRelationsCanBeDeletedError() {
  QKTDebugUtil debug("QKTMessageUtil::OnlyRelationsCanBeDeletedError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::OnlyRelationsCanBeDeletedError", "QKTMessageUtil.OnlyRelationsCanBeDeleted_1009", {});
}

CATError* QKTMessageUtil::RelationsCanNotBeCopiedError() {
  QKTDebugUtil debug("QKTMessageUtil::RelationsCanNotBeCopiedError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::RelationsCanNotBeCopiedError", "QKTMessageUtil.RelationsCanNotBeCopied_1010", {});
}

CATError* QKTMessageUtil::RelCreateObjectsNotValidError() {
  QKTDebugUtil debug("QKTMessageUtil::RelCreateObjectsNotValidError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::RelCreateObjectsNotValidError", "QKTMessageUtil.RelCreateObjectsNotValid_1011", {});
}

// Left and right keep their order from the arguments to the parameters. A caller that swaps the
// classes gets a message that names the pair the wrong way round.
CATError* QKTMessageUtil::NoApplicableRelationsError(const CATUnicodeString& iusLeftClass, const CATUnicodeString& iusRightClass) {
  QKTDebugUtil debug("QKTMessageUtil::NoApplicableRelationsError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::NoApplicableRelationsError", "QKTMessageUtil.NoApplicableRelations_1012", {iusLeftClass, iusRightClass});
}

// Message parameters are strings, so the level is turned into decimal text first: 3 becomes "3".
// The last argument is the cause, which lets a caller recognise this case without comparing ids or
// texts; QKTMessage keeps its cause in copies and clones.
CATError* QKTMessageUtil::MaxExpansionLevelReached(int iLevel) {
  QKTDebugUtil debug("QKTMessageUtil::MaxExpansionLevelReached", 0);
  CATUnicodeString usLevel;
  usLevel.BuildFromNum(iLevel, "%d");
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::MaxExpansionLevelReached", "QKTMessageUtil.MaxExpansionLevelReached_1014", {usLevel},
                                               QKTMessage::kCauseMaxExpansionLevel);
}

// The names are joined into one parameter, because the message has a fixed number of parameters
// while the list can have any length. The names "a" and "b" become "a", a comma, a blank and a
// line break, then "b" and a final line break.
CATError* QKTMessageUtil::FileDownloadError(const CATListValCATUnicodeString& iFileNames) {
  QKTDebugUtil debug("QKTMessageUtil::FileDownloadError", 0);
  CATUnicodeString usFileNames;
  // StringListToString appends to its target, so the string has to start out empty, as a freshly
  // declared one does.
  StringListToString(iFileNames, &usFileNames, 20);
  // The cause sets missing downloads apart from other errors. The messages for failed uploads pass
  // none, so they can be told apart only by their id.
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::FileDownloadError", "QKTMessageUtil.FileListDownloadFailed_1016", {usFileNames},
                                     QKTMessage::kCauseFilesNotDownloaded);
}

// Takes a single name, unlike FileDownloadError, so several failed uploads need one message each
// or a text joined by the caller.
CATError* QKTMessageUtil::FileUploadError(const CATUnicodeString& iusFileName) {
  QKTDebugUtil debug("QKTMessageUtil::FileUploadError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::FileUploadError", "QKTMessageUtil.FileUploadFailed_1017", {iusFileName});
}

// Reports the same situation as FileUploadError, but under an id of its own, because its text has
// a second parameter for the reason. The id and the length of the parameter list belong together
// and have to be changed together.
CATError* QKTMessageUtil::FileUploadFailedBecause(const CATUnicodeString& iusFileName, const CATUnicodeString& iusReason) {
  QKTDebugUtil debug("QKTMessageUtil::FileUploadFailedBecause", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::FileUploadFailedBecause",
                                      "QKTMessageUtil.FileUploadFailedBecause_1720", {iusFileName, iusReason});
}

CATError* QKTMessageUtil::FileCanNotBeOpenedError(const CATUnicodeString& iusFileName) {
  QKTDebugUtil debug("QKTMessageUtil::FileCanNotBeOpenedError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::FileCanNotBeOpenedError", "QKTMessageUtil.FileCannotBeOpened_1018", {iusFileName});
}

// The method name and the id differ here. A search in the catalog, or a test with
// ErrorHasMessageId, has to use the id and not the name of the method.
CATError* QKTMessageUtil::NoProductForLoad() {
  QKTDebugUtil debug("QKTMessageUtil::NoProductForLoad", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::NoProductForLoad", "QKTMessageUtil.NoCATProductFile_1019", {});
}

// One message covers the whole list, as in FileDownloadError, but without a cause. Code that
// decides by the cause therefore does not recognise a failed restore.
CATError* QKTMessageUtil::RestoreBackupFileError(const CATListValCATUnicodeString& iFileNames) {
  QKTDebugUtil debug("QKTMessageUtil::RestoreBackupFileError", 0);
  CATUnicodeString usFileNames;
  StringListToString(iFileNames, &usFileNames, 20);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::RestoreBackupFileError", "QKTMessageUtil.FileListRestoreBackupFailed_1020", {usFileNames});
}

// An empty list is not refused: the joined text stays empty and the message is still made, with
// one empty parameter. The caller has to check first that there is something to report.
CATError* QKTMessageUtil::DeleteBackupFileError(const CATListValCATUnicodeString& iFileNames) {
  QKTDebugUtil debug("QKTMessageUtil::DeleteBackupFileError", 0);
  CATUnicodeString usFileNames;
  StringListToString(iFileNames, &usFileNames, 20);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::DeleteBackupFileError", "QKTMessageUtil.FileListDeleteBackupFailed_1021", {usFileNames});
}

CATError* QKTMessageUtil::NothingToUpdateInformation() {
  QKTDebugUtil debug("QKTMessageUtil::NothingToUpdateInformation", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::NothingToUpdateInformation", "QKTMessageUtil.NothingToUpdate_1022", {});
}

// The node comes first and the repeated instance name second. Nothing is counted here, so the
// caller has to have established that the name really occurs more than once.
CATError* QKTMessageUtil::InstanceNameOccursMoreThanOnce(const CATUnicodeString& iusNode, const CATUnicodeString& iusInstanceName) {
  QKTDebugUtil debug("QKTMessageUtil::InstanceNameOccursMoreThanOnce", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::InstanceNameOccursMoreThanOnce", "QKTMessageUtil.InstanceNameOccursMoreThanOnce_1023", {iusNode, iusInstanceName});
}

CATError* QKTMessageUtil::LogoutFailedError() {
  QKTDebugUtil debug("QKTMessageUtil::LogoutFailedError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::LogoutFailedError", "QKTMessageUtil.LogoutFailed_1024", {});
}

// The part class comes first, followed by the two classes that contradict each other, in the order
// the caller passes them. The method does not compare the two, so with equal names it would still
// build the message.
CATError* QKTMessageUtil::DifferentMainCatiaFileClasses(const CATUnicodeString& iusPartClass, const CATUnicodeString& iusFirstClass, const CATUnicodeString& iusSecondClass) {
  QKTDebugUtil debug("QKTMessageUtil::DifferentMainCatiaFileClasses", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::DifferentMainCatiaFileClasses", "QKTMessageUtil.DifferentMainCatiaFileClasses_1027", {iusPartClass, iusFirstClass, iusSecondClass});
}

CATError* QKTMessageUtil::OneRelationAtATime() {
  QKTDebugUtil debug("QKTMessageUtil::OneRelationAtATime", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::OneRelationAtATime", "QKTMessageUtil.OneRelationAtATime_1028", {});
}

CATError* QKTMessageUtil::CouldNotSetInstanceNameError(const CATUnicodeString& iusInstanceName) {
  QKTDebugUtil debug("QKTMessageUtil::CouldNotSetInstanceNameError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::CouldNotSetInstanceNameError", "QKTMessageUtil.CouldNotSetInstanceName_1030", {iusInstanceName});
}

CATError* QKTMessageUtil::NoDialogAttributesDefinedWarning() {
  QKTDebugUtil debug("QKTMessageUtil::NoDialogAttributesDefinedWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::NoDialogAttributesDefinedWarning", "QKTMessageUtil.NoDialogAttributesDefined_1031", {});
}

CATError* QKTMessageUtil::PsnNodeRefDocNotFoundError(const CATUnicodeString& iusNode) {
  QKTDebugUtil debug("QKTMessageUtil::PsnNodeRefDocNotFoundError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::PsnNodeRefDocNotFoundError", "QKTMessageUtil.PsnNodeRefDocNotFound_1032", {iusNode});
}

// The trace name and the message id lack the word Warning that the method name has. When looking
// for this message in the trace or in the catalog, search for the shorter form.
CATError* QKTMessageUtil::CouldNotCreateCorrespondingPdmNodeWarning(const CATUnicodeString& iusNode) {
  QKTDebugUtil debug("QKTMessageUtil::CouldNotCreateCorrespondingPdmNode", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::CouldNotCreateCorrespondingPdmNode", "QKTMessageUtil.CouldNotCreateCorrespondingPdmNode_1033", {iusNode});
}

// Cancelling is reported as an information with the cause kCauseCancelledByUser.
// UpdatePdmCancelledInformation uses the same cause, so the cause tells that the user stopped the
// work but not which operation was stopped; for that the message id is needed.
CATError* QKTMessageUtil::LoadStructureCancelledInformation() {
  QKTDebugUtil debug("QKTMessageUtil::LoadStructureCancelledInformation", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::LoadStructureCancelledInformation", "QKTMessageUtil.LoadStructureCancelled_1034", {},
                                            QKTMessage::kCauseCancelledByUser);
}

// A cancelled update and an uncompleted one differ in kind and in cause: this is a QKTInformation
// with kCauseCancelledByUser, while UpdatePdmCouldNotBeCompletedError is a QKTError with
// kCauseUpdateNotCompleted. Code that handles both has to keep them apart.
CATError* QKTMessageUtil::UpdatePdmCancelledInformation() {
  QKTDebugUtil debug("QKTMessageUtil::UpdatePdmCancelledInformation", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::UpdatePdmCancelledInformation", "QKTMessageUtil.UpdatePdmCancelled_1035", {},
                                            QKTMessage::kCauseCancelledByUser);
}

CATError* QKTMessageUtil::NoMultiSelectInformation() {
  QKTDebugUtil debug("QKTMessageUtil::NoMultiSelectInformation", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::NoMultiSelectInformation", "QKTMessageUtil.NoMultiSelect_1037", {});
}

CATError* QKTMessageUtil::PartStructureNotCorrectError() {
  QKTDebugUtil debug("QKTMessageUtil::PartStructureNotCorrectError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::PartStructureNotCorrectError", "QKTMessageUtil.PartStructureNotCorrect_1038", {});
}

// The full value goes in as the second parameter, so the text can show it next to the attribute
// name. The similar messages for part numbers and file names are a QKTInformation, while this one
// is a warning.
CATError* QKTMessageUtil::AttributeContainsInvalidCharactersWarning(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusValue) {
  QKTDebugUtil debug("QKTMessageUtil::AttributeContainsInvalidCharactersWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::AttributeContainsInvalidCharactersWarning", "QKTMessageUtil.AttributeContainsInvalidCharactersWarning_1039", {iusAttrName, iusValue});
}

// Here the word Warning is part of the id too, unlike in the id of InstanceNameOccursMoreThanOnce.
// Ids follow no strict pattern, so copy them exactly instead of deriving them from the method
// name.
CATError* QKTMessageUtil::InstanceNameAlreadyInUseWarning(const CATUnicodeString& iusInstanceName) {
  QKTDebugUtil debug("QKTMessageUtil::InstanceNameAlreadyInUseWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::InstanceNameAlreadyInUseWarning", "QKTMessageUtil.InstanceNameAlreadyInUseWarning_1040", {iusInstanceName});
}

CATError* QKTMessageUtil::ComboBoxNeedsDataSource(const CATUnicodeString& iusAttrName) {
  QKTDebugUtil debug("QKTMessageUtil::ComboBoxNeedsDataSource", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ComboBoxNeedsDataSource", "QKTMessageUtil.ComboBoxNeedsDataSource_1041", {iusAttrName});
}

CATError* QKTMessageUtil::WrongDataSourceTypeForSingleLineEditor(const CATUnicodeString& iusAttrName) {
  QKTDebugUtil debug("QKTMessageUtil::WrongDataSourceTypeForSingleLineEditor", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::WrongDataSourceTypeForSingleLineEditor", "QKTMessageUtil.WrongDataSourceTypeForSingleLineEditor_1042", {iusAttrName});
}

// The date messages use two kinds: a wrong format is a QKTError, while a wrong number of values
// and an invalid year, month or day are a QKTInformation. Changing the kind of one of them changes
// whether the failed-call check prints a failure line for it.
CATError* QKTMessageUtil::DateFormatValueCountWrong() {
  QKTDebugUtil debug("QKTMessageUtil::DateFormatValueCountWrong", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::DateFormatValueCountWrong", "QKTMessageUtil.DateFormatValueCountWrong_1044", {});
}

CATError* QKTMessageUtil::WrongDateFormat(const CATUnicodeString& iusFormat) {
  QKTDebugUtil debug("QKTMessageUtil::WrongDateFormat", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::WrongDateFormat", "QKTMessageUtil.WrongDateFormat_1045", {iusFormat});
}

// This message and the next two, for month and day, take no parameters. Their texts cannot show
// the refused value, so a caller that wants it known has to trace it.
CATError* QKTMessageUtil::YearNotValid() {
  QKTDebugUtil debug("QKTMessageUtil::YearNotValid", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::YearNotValid", "QKTMessageUtil.YearNotValid_1046", {});
}

CATError* QKTMessageUtil::MonthNotValid() {
  QKTDebugUtil debug("QKTMessageUtil::MonthNotValid", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::MonthNotValid", "QKTMessageUtil.MonthNotValid_1047", {});
}

CATError* QKTMessageUtil::DayNotValid() {
  QKTDebugUtil debug("QKTMessageUtil::DayNotValid", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::DayNotValid", "QKTMessageUtil.DayNotValid_1048", {});
}

CATError* QKTMessageUtil::BackEndNotRunningInformation() {
  QKTDebugUtil debug("QKTMessageUtil::BackEndNotRunningInformation", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::BackEndNotRunningInformation", "QKTMessageUtil.BackEndNotRunning_1052", {});
}

// The structure file comes first and the archive that contains it second. The id leaves out the
// DvzArchive part of the method name, so a search for the method name does not find the catalog
// entry.
CATError* QKTMessageUtil::DvzArchiveStructureFileCorrupted(const CATUnicodeString& iusStructureFile, const CATUnicodeString& iusArchive) {
  QKTDebugUtil debug("QKTMessageUtil::DvzArchiveStructureFileCorrupted", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::DvzArchiveStructureFileCorrupted", "QKTMessageUtil.StructureFileCorrupted_1053", {iusStructureFile, iusArchive});
}

CATError* QKTMessageUtil::SavingQKTDocumentsNotYetImplemented() {
  QKTDebugUtil debug("QKTMessageUtil::SavingQKTDocumentsNotYetImplemented", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::SavingQKTDocumentsNotYetImplemented", "QKTMessageUtil.SavingQKTDocumentsNotYetImplemented_1060", {});
}

CATError* QKTMessageUtil::FunctionalityNotImplemented() {
  QKTDebugUtil debug("QKTMessageUtil::FunctionalityNotImplemented", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::FunctionalityNotImplemented", "QKTMessageUtil.FunctionalityNotImplemented_1061", {});
}

// This message and the next form a pair, one for each kind of window that can be missing. Their
// ids use the short forms NoPsnWindowForHighlight and NoQktWindowForHighlight in place of the long
// method names.
CATError* QKTMessageUtil::DidNotFindCorrespondingPsnWindowForHighlight() {
  QKTDebugUtil debug("QKTMessageUtil::DidNotFindCorrespondingPsnWindowForHighlight", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::DidNotFindCorrespondingPsnWindowForHighlight", "QKTMessageUtil.NoPsnWindowForHighlight_1063", {});
}

CATError* QKTMessageUtil::DidNotFindCorrespondingQktWindowForHighlight() {
  QKTDebugUtil debug("QKTMessageUtil::DidNotFindCorrespondingQktWindowForHighlight", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::DidNotFindCorrespondingQktWindowForHighlight", "QKTMessageUtil.NoQktWindowForHighlight_1064", {});
}

// The counterpart for a successful search is the next method. Both make a QKTInformation with the
// window as the only parameter and pass no cause, so neither kind nor cause tells success from
// failure; only the id does.
CATError* QKTMessageUtil::DidNotFindCorrespondingNodesInWindow(const CATUnicodeString& iusWindow) {
  QKTDebugUtil debug("QKTMessageUtil::DidNotFindCorrespondingNodesInWindow", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::DidNotFindCorrespondingNodesInWindow", "QKTMessageUtil.NoCorrespondingNodesForHighlight_1065", {iusWindow});
}

CATError* QKTMessageUtil::HighlightedCorrespondingNodesInWindow(const CATUnicodeString& iusWindow) {
  QKTDebugUtil debug("QKTMessageUtil::HighlightedCorrespondingNodesInWindow", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::HighlightedCorrespondingNodesInWindow", "QKTMessageUtil.HighlightedCorrespondingNodes_1066", {iusWindow});
}

// An information without a cause. A caller that has to know that no update took place can find
// this out through the id, for example with ErrorHasMessageId on the return code that carries the
// message.
CATError* QKTMessageUtil::NoUpdateOnlyReadOnlyFilesInformation(const CATListValCATUnicodeString& iFileNames) {
  QKTDebugUtil debug("QKTMessageUtil::NoUpdateOnlyReadOnlyFilesInformation", 0);
  CATUnicodeString usFileNames;
  StringListToString(iFileNames, &usFileNames, 20);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::NoUpdateOnlyReadOnlyFilesInformation", "QKTMessageUtil.NoUpdateOnlyReadOnlyFiles_1069", {usFileNames});
}

// The names are joined in the same way as the file names in FileDownloadError, so the single
// parameter contains line breaks and the catalog text has to leave room for several lines.
CATError* QKTMessageUtil::HighlightOnlyForProductStructures(const CATListValCATUnicodeString& iNames) {
  QKTDebugUtil debug("QKTMessageUtil::HighlightOnlyForProductStructures", 0);
  CATUnicodeString usNames;
  StringListToString(iNames, &usNames, 20);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::HighlightOnlyForProductStructures", "QKTMessageUtil.HighlightOnlyForProductStructures_1070", {usNames});
}

// Both codes are turned into decimal text. Exit code 2 and error code 5 give the parameters
// {command, "2", "5"}, and a negative code keeps its minus sign. The two int arguments stand side
// by side, so the compiler does not notice when a caller swaps them.
CATError* QKTMessageUtil::DvzArchiveCommandFailed(const CATUnicodeString& iusCommand, int iExitCode, int iErrorCode) {
  QKTDebugUtil debug("QKTMessageUtil::DvzArchiveCommandFailed", 0);
  CATUnicodeString usExitCode;
  usExitCode.BuildFromNum(iExitCode, "%d");
  CATUnicodeString usErrorCode;
  usErrorCode.BuildFromNum(iErrorCode, "%d");
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::DvzArchiveCommandFailed", "QKTMessageUtil.DvzArchiveCommandFailed_1074", {iusCommand, usExitCode, usErrorCode});
}

// In spite of the word Error in the method name and in the id, a QKTWarning is made. Code that
// asks for the kind sees a warning, and the failed-call check prints no failure line for it.
CATError* QKTMessageUtil::FileAlreadyExistsInExMapError(const CATUnicodeString& iusFileName) {
  QKTDebugUtil debug("QKTMessageUtil::FileAlreadyExistsInExMapError", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::FileAlreadyExistsInExMapError", "QKTMessageUtil.FileAlreadyExistsInExMapError_1077", {iusFileName});
}

CATError* QKTMessageUtil::UnableToEditObjectWarning(const CATUnicodeString& iusObject) {
  QKTDebugUtil debug("QKTMessageUtil::UnableToEditObjectWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::UnableToEditObjectWarning", "QKTMessageUtil.UnableToEditObject_1078", {iusObject});
}

// The cause kCauseUpdateNotCompleted belongs to this message. UpdateNotPossibleBomRelevantChanges
// is also an error about an update but passes no cause, so a test for the cause does not cover it.
CATError* QKTMessageUtil::UpdatePdmCouldNotBeCompletedError() {
  QKTDebugUtil debug("QKTMessageUtil::UpdatePdmCouldNotBeCompletedError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::UpdatePdmCouldNotBeCompletedError", "QKTMessageUtil.UpdatePdmCouldNotBeCompleted_1082", {},
                                     QKTMessage::kCauseUpdateNotCompleted);
}

// The old name goes first and the new one second: for a file changed from "a b" to "a_b" the
// parameters are {"a b", "a_b"}. The method only reports the change; both names have to be known
// to the caller.
CATError* QKTMessageUtil::InvalidFileNameHasBeenChanged(const CATUnicodeString& iusOldName, const CATUnicodeString& iusNewName) {
  QKTDebugUtil debug("QKTMessageUtil::InvalidFileNameHasBeenChanged", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::InvalidFileNameHasBeenChanged", "QKTMessageUtil.InvalidFileNameHasBeenChangedByCATIA_1084", {iusOldName, iusNewName});
}

// The text can name the file but not the part, since the file is the only parameter.
// RemovePdmFileObjectFromPart below is built the same way for the opposite step.
CATError* QKTMessageUtil::RelatePdmFileObjectToPart(const CATUnicodeString& iusFile) {
  QKTDebugUtil debug("QKTMessageUtil::RelatePdmFileObjectToPart", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::RelatePdmFileObjectToPart", "QKTMessageUtil.RelatePdmFileObjectToPart_1087", {iusFile});
}

CATError* QKTMessageUtil::RemovePdmFileObjectFromPart(const CATUnicodeString& iusFile) {
  QKTDebugUtil debug("QKTMessageUtil::RemovePdmFileObjectFromPart", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::RemovePdmFileObjectFromPart", "QKTMessageUtil.RemovePdmFileObjectFromPart_1088", {iusFile});
}

// The message names neither the changes nor the parts concerned. A caller that wants them known
// has to report them separately.
CATError* QKTMessageUtil::UpdateNotPossibleBomRelevantChanges() {
  QKTDebugUtil debug("QKTMessageUtil::UpdateNotPossibleBomRelevantChanges", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::UpdateNotPossibleBomRelevantChanges", "QKTMessageUtil.UpdateNotPossibleBomRelevantChanges_1091", {});
}

CATError* QKTMessageUtil::PsnStructureNotValidForSynchronize() {
  QKTDebugUtil debug("QKTMessageUtil::PsnStructureNotValidForSynchronize", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::PsnStructureNotValidForSynchronize", "QKTMessageUtil.PsnStructureNotValidForSynchronize_1092", {});
}

// Of the three parameters only the parents are a list, and they are joined into one text. Without
// parents that text is empty but still handed over, so the part number stays first and the file
// name second.
CATError* QKTMessageUtil::AddInvalidAuxPsnNodeForSync(const CATUnicodeString& iusPartNumber, const CATUnicodeString& iusFileName, const CATListValCATUnicodeString& iParentPartNumbers) {
  QKTDebugUtil debug("QKTMessageUtil::AddInvalidAuxPsnNodeForSync", 0);
  CATUnicodeString usParentPartNumbers;
  StringListToString(iParentPartNumbers, &usParentPartNumbers, 20);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::AddInvalidAuxPsnNodeForSync", "QKTMessageUtil.AddInvalidAuxPsnNodeForSync_1093", {iusPartNumber, iusFileName, usParentPartNumbers});
}

// A circle met while expanding is a warning that names the node. PartStructureCycleError also
// reports a cycle, but as a QKTError, so the choice between the two decides how the failed-call
// check treats the result.
CATError* QKTMessageUtil::CircleInRecursiveExpandWarning(const CATUnicodeString& iusNode) {
  QKTDebugUtil debug("QKTMessageUtil::CircleInRecursiveExpandWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::CircleInRecursiveExpandWarning", "QKTMessageUtil.CircleInRecursiveExpandWarning_1096", {iusNode});
}

// The file name comes first and the parent second. Both are plain texts, so a swap compiles and
// turns the meaning of the message around.
CATError* QKTMessageUtil::CouldNotAttachPsnNodeFromFile(const CATUnicodeString& iusFileName, const CATUnicodeString& iusParent) {
  QKTDebugUtil debug("QKTMessageUtil::CouldNotAttachPsnNodeFromFile", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::CouldNotAttachPsnNodeFromFile", "QKTMessageUtil.CouldNotAttachPsnNodeFromFile_1097", {iusFileName, iusParent});
}

// Both arguments are texts and not nodes. The message can therefore be made after the node is
// gone, provided that the caller fetched the texts before.
CATError* QKTMessageUtil::RepNodeDeleted(const CATUnicodeString& iusRepNode, const CATUnicodeString& iusProduct) {
  QKTDebugUtil debug("QKTMessageUtil::RepNodeDeleted", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::RepNodeDeleted", "QKTMessageUtil.RepNodeDeleted_1098", {iusRepNode, iusProduct});
}

// The id ends in Info where the method name ends in Information, and the same holds for the file
// name message that follows.
CATError* QKTMessageUtil::PartNumberContainsInvalidCharactersInformation(const CATUnicodeString& iusPartNumber) {
  QKTDebugUtil debug("QKTMessageUtil::PartNumberContainsInvalidCharactersInformation", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::PartNumberContainsInvalidCharactersInformation", "QKTMessageUtil.PartNumberContainsInvalidCharactersInfo_1099", {iusPartNumber});
}

CATError* QKTMessageUtil::FileNameContainsInvalidCharactersInformation(const CATUnicodeString& iusFileName) {
  QKTDebugUtil debug("QKTMessageUtil::FileNameContainsInvalidCharactersInformation", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::FileNameContainsInvalidCharactersInformation", "QKTMessageUtil.FileNameContainsInvalidCharactersInfo_1100", {iusFileName});
}

CATError* QKTMessageUtil::CanNotRelateNodeToItselfError() {
  QKTDebugUtil debug("QKTMessageUtil::CanNotRelateNodeToItselfError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::CanNotRelateNodeToItselfError", "QKTMessageUtil.CanNotRelateNodeToItself_1101", {});
}

// The child comes first and the parent second, both in the arguments and in the parameters. The
// method does not check the relation itself; it only words the refusal.
CATError* QKTMessageUtil::SubPartRelationNotPossible(const CATUnicodeString& iusChild, const CATUnicodeString& iusParent) {
  QKTDebugUtil debug("QKTMessageUtil::SubPartRelationNotPossible", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::SubPartRelationNotPossible", "QKTMessageUtil.SubPartRelationNotPossible_1102", {iusChild, iusParent});
}

// The part number of the parent is not a parameter of its own: as the value is equal to it,
// showing the value shows both.
CATError* QKTMessageUtil::AttributeValueEqualToParentPartNumberError(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusValue) {
  QKTDebugUtil debug("QKTMessageUtil::AttributeValueEqualToParentPartNumberError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::AttributeValueEqualToParentPartNumberError", "QKTMessageUtil.AttributeValueEqualToParentPartNumber_1103", {iusAttrName, iusValue});
}

// This is a warning, while the same finding for another attribute, in the method above, is an
// error. Keep the two kinds in mind when a caller treats both cases in one place.
CATError* QKTMessageUtil::PartNumberEqualToParentPartNumberWarning(const CATUnicodeString& iusPartNumber, const CATUnicodeString& iusParent) {
  QKTDebugUtil debug("QKTMessageUtil::PartNumberEqualToParentPartNumberWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::PartNumberEqualToParentPartNumberWarning", "QKTMessageUtil.PartNumberEqualToParentPartNumber_1104", {iusPartNumber, iusParent});
}

// The instance name comes first and the part number of the parent second.
// SubPartWithoutTargetNameWarning and PlacementNotReadableWarning use the same order, so a caller
// can choose among the three without rearranging its arguments.
CATError* QKTMessageUtil::SubPartWithoutMatrixIndexWarning(const CATUnicodeString& iusInstanceName,
                                                           const CATUnicodeString& iusParentPartNumber) {
  QKTDebugUtil debug("QKTMessageUtil::SubPartWithoutMatrixIndexWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::SubPartWithoutMatrixIndexWarning",
                                        "QKTMessageUtil.SubPartWithoutMatrixIndex_1291",
                                        {iusInstanceName, iusParentPartNumber});
}

// The order is the reverse of the neighbouring sub-part messages: the part number first, then the
// instances. The instance names arrive as one finished text, so the caller joins them itself, and
// they go into the message at full length.
CATError* QKTMessageUtil::SubPartDeletionsNotAllowedWarning(const CATUnicodeString& iusPartNumber,
                                                            const CATUnicodeString& iusInstanceNames) {
  QKTDebugUtil debug("QKTMessageUtil::SubPartDeletionsNotAllowedWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::SubPartDeletionsNotAllowedWarning",
                                        "QKTMessageUtil.SubPartDeletionsNotAllowed_1292",
                                        {iusPartNumber, iusInstanceNames});
}

CATError* QKTMessageUtil::SubPartWithoutTargetNameWarning(const CATUnicodeString& iusInstanceName,
                                                          const CATUnicodeString& iusParentPartNumber) {
  QKTDebugUtil debug("QKTMessageUtil::SubPartWithoutTargetNameWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::SubPartWithoutTargetNameWarning",
                                        "QKTMessageUtil.SubPartWithoutTargetName_1293",
                                        {iusInstanceName, iusParentPartNumber});
}

// The message names the instance whose placement is concerned but not the reason. The reason has
// to be traced where the placement is read.
CATError* QKTMessageUtil::PlacementNotReadableWarning(const CATUnicodeString& iusInstanceName,
                                                      const CATUnicodeString& iusParentPartNumber) {
  QKTDebugUtil debug("QKTMessageUtil::PlacementNotReadableWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::PlacementNotReadableWarning",
                                        "QKTMessageUtil.PlacementNotReadable_1297",
                                        {iusInstanceName, iusParentPartNumber});
}

// The cause kCauseAnswerLost lets a caller tell a missing answer from a refusal. The difference
// matters, because a missing answer does not prove that the action was not carried out.
CATError* QKTMessageUtil::NoAnswerFromPdmError(const CATUnicodeString& iusAction, const CATUnicodeString& iusReason) {
  QKTDebugUtil debug("QKTMessageUtil::NoAnswerFromPdmError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::NoAnswerFromPdmError", "QKTMessageUtil.NoAnswerFromPdm_1299",
                                      {iusAction, iusReason}, QKTMessage::kCauseAnswerLost);
}

CATError* QKTMessageUtil::NotLoadedLeftOutWarning(const CATUnicodeString& iusProduct) {
  QKTDebugUtil debug("QKTMessageUtil::NotLoadedLeftOutWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::NotLoadedLeftOutWarning", "QKTMessageUtil.NotLoadedLeftOut_1298",
                                        {iusProduct});
}

// Kind and parameter are the same as in NotLoadedLeftOutWarning, and only the id keeps the two
// reasons apart. Calling the wrong one of the two gives a plausible text with a false reason.
CATError* QKTMessageUtil::LineDeletedLeftOutWarning(const CATUnicodeString& iusProduct) {
  QKTDebugUtil debug("QKTMessageUtil::LineDeletedLeftOutWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::LineDeletedLeftOutWarning", "QKTMessageUtil.LineDeletedLeftOut_2142",
                                        {iusProduct});
}

// The ClientFileTransceiver messages, from here to the one for the jar path, are errors without
// parameters and without a cause. The id is the only thing that separates them, and details such
// as a path or an exit code have to be traced by the caller.
CATError* QKTMessageUtil::ClientFileTransceiverInitProblem() {
  QKTDebugUtil debug("QKTMessageUtil::ClientFileTransceiverInitProblem", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ClientFileTransceiverInitProblem", "QKTMessageUtil.ClientFileTransceiverInitProblem_1106", {});
}

CATError* QKTMessageUtil::ClientFileTransceiverLoginProblem() {
  QKTDebugUtil debug("QKTMessageUtil::ClientFileTransceiverLoginProblem", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ClientFileTransceiverLoginProblem", "QKTMessageUtil.ClientFileTransceiverLoginProblem_1107", {});
}

CATError* QKTMessageUtil::ClientFileTransceiverLogoutProblem() {
  QKTDebugUtil debug("QKTMessageUtil::ClientFileTransceiverLogoutProblem", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ClientFileTransceiverLogoutProblem", "QKTMessageUtil.ClientFileTransceiverLogoutProblem_1108", {});
}

// A failed download can be reported in two ways: here without file names and cause, in
// FileDownloadError with both. Code that looks for kCauseFilesNotDownloaded does not recognise
// this message.
CATError* QKTMessageUtil::ClientFileTransceiverDownloadProblem() {
  QKTDebugUtil debug("QKTMessageUtil::ClientFileTransceiverDownloadProblem", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ClientFileTransceiverDownloadProblem", "QKTMessageUtil.ClientFileTransceiverDownloadProblem_1109", {});
}

CATError* QKTMessageUtil::ClientFileTransceiverUploadProblem() {
  QKTDebugUtil debug("QKTMessageUtil::ClientFileTransceiverUploadProblem", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ClientFileTransceiverUploadProblem", "QKTMessageUtil.ClientFileTransceiverUploadProblem_1110", {});
}

CATError* QKTMessageUtil::ClientFileTransceiverUnknownProblem() {
  QKTDebugUtil debug("QKTMessageUtil::ClientFileTransceiverUnknownProblem", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ClientFileTransceiverUnknownProblem", "QKTMessageUtil.ClientFileTransceiverUnknownProblem_1111", {});
}

CATError* QKTMessageUtil::ClientFileTransceiverCallFailed() {
  QKTDebugUtil debug("QKTMessageUtil::ClientFileTransceiverCallFailed", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ClientFileTransceiverCallFailed", "QKTMessageUtil.ClientFileTransceiverCallFailed_1113", {});
}

// Neither this message nor the next one says which path was tried, so the two only tell whether
// the Java path or the jar path was missing.
CATError* QKTMessageUtil::ClientFileTransceiverJavaPathNotFoundProblem() {
  QKTDebugUtil debug("QKTMessageUtil::ClientFileTransceiverJavaPathNotFoundProblem", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ClientFileTransceiverJavaPathNotFoundProblem", "QKTMessageUtil.ClientFileTransceiverJavaPathNotFoundProblem_1114", {});
}

CATError* QKTMessageUtil::ClientFileTransceiverCftJarPathNotFoundProblem() {
  QKTDebugUtil debug("QKTMessageUtil::ClientFileTransceiverCftJarPathNotFoundProblem", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ClientFileTransceiverCftJarPathNotFoundProblem", "QKTMessageUtil.ClientFileTransceiverCftJarPathNotFoundProblem_1115", {});
}

// A timeout is reported as a warning without a cause, so it does not share kCauseAnswerLost with
// NoAnswerFromPdmError. Code that treats both alike has to test for this id as well.
CATError* QKTMessageUtil::SessionTimeoutAtSyncWarning() {
  QKTDebugUtil debug("QKTMessageUtil::SessionTimeoutAtSyncWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::SessionTimeoutAtSyncWarning", "QKTMessageUtil.SessionTimeoutAtSync_1116", {});
}

CATError* QKTMessageUtil::CatDocCouldNotBeLoadedError(const CATUnicodeString& iusDocument) {
  QKTDebugUtil debug("QKTMessageUtil::CatDocCouldNotBeLoadedError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::CatDocCouldNotBeLoadedError", "QKTMessageUtil.CatDocCouldNotBeLoadedError_1117", {iusDocument});
}

// The text receives the user but not the object, so the caller has to make clear which object is
// meant, for example when it reports several at once.
CATError* QKTMessageUtil::ObjectIsCheckedOutByUser(const CATUnicodeString& iusUser) {
  QKTDebugUtil debug("QKTMessageUtil::ObjectIsCheckedOutByUser", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::ObjectIsCheckedOutByUser", "QKTMessageUtil.ObjectIsCheckedOutByUser_1118", {iusUser});
}

CATError* QKTMessageUtil::IgnoredInvalidNodeWarning(const CATUnicodeString& iusNode, const CATUnicodeString& iusReason) {
  QKTDebugUtil debug("QKTMessageUtil::IgnoredInvalidNodeWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::IgnoredInvalidNodeWarning", "QKTMessageUtil.IgnoredInvalidNodeWarning_1119", {iusNode, iusReason});
}

// This message is about one file and names it with its format, but gives no reason.
// CreatingDerived2DFilesFailedWarning below does the opposite: it gives the reason without naming
// a file.
CATError* QKTMessageUtil::CreationOfDerived2DFileFailedWarning(const CATUnicodeString& iusFileName, const CATUnicodeString& iusFormat) {
  QKTDebugUtil debug("QKTMessageUtil::CreationOfDerived2DFileFailedWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::CreationOfDerived2DFileFailedWarning", "QKTMessageUtil.CreationOfDerived2DFileFailed_1120", {iusFileName, iusFormat});
}

// Like LockNotAllowedError and UnlockNotAllowedError, this refusal names no object. For a
// selection of several objects the caller has to say which one was refused.
CATError* QKTMessageUtil::DeleteNotAllowedError() {
  QKTDebugUtil debug("QKTMessageUtil::DeleteNotAllowedError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::DeleteNotAllowedError", "QKTMessageUtil.DeleteNotAllowed_1122", {});
}

// The publisher is the first argument but the last parameter: the message receives the object
// name, the first file, the second file and then the publisher. With four arguments of one type
// the compiler notices no mix-up, so compare the positions with the catalog text before changing
// either side.
CATError* QKTMessageUtil::DuplicateDesignTableError(const CATUnicodeString& iusPublisher, const CATUnicodeString& iusPdmObjectName, const CATUnicodeString& iusFirstFileName, const CATUnicodeString& iusSecondFileName) {
  QKTDebugUtil debug("QKTMessageUtil::DuplicateDesignTableError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::DuplicateDesignTableError", "QKTMessageUtil.DuplicateDesignTable_1123", {iusPdmObjectName, iusFirstFileName, iusSecondFileName, iusPublisher});
}

// Here the publisher stays in first place, unlike in DuplicateDesignTableError. The parameter
// order of one cannot be carried over to the other.
CATError* QKTMessageUtil::DesignTableFileDoesNotExist(const CATUnicodeString& iusPublisher, const CATUnicodeString& iusFilePath) {
  QKTDebugUtil debug("QKTMessageUtil::DesignTableFileDoesNotExist", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::DesignTableFileDoesNotExist", "QKTMessageUtil.DesignTableFileDoesNotExist_1124", {iusPublisher, iusFilePath});
}

// In spite of the word Set in its name, the method changes no attribute. It only reports the name
// and the value that the caller passes in.
CATError* QKTMessageUtil::SetDerivedAttrValInfo(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusValue) {
  QKTDebugUtil debug("QKTMessageUtil::SetDerivedAttrValInfo", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::SetDerivedAttrValInfo", "QKTMessageUtil.SetDerivedAttrVal_1125", {iusAttrName, iusValue});
}

CATError* QKTMessageUtil::NoDerivedAttrValTooManyLinksWarning(const CATUnicodeString& iusAttrName) {
  QKTDebugUtil debug("QKTMessageUtil::NoDerivedAttrValTooManyLinksWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::NoDerivedAttrValTooManyLinksWarning", "QKTMessageUtil.NoDerivedAttrValTooManyLinks_1126", {iusAttrName});
}

CATError* QKTMessageUtil::CreatingDerived2DFilesFailedWarning(const CATUnicodeString& iusReason) {
  QKTDebugUtil debug("QKTMessageUtil::CreatingDerived2DFilesFailedWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::CreatingDerived2DFilesFailedWarning", "QKTMessageUtil.CreatingDerived2DFilesFailed_1127", {iusReason});
}

// Extends CreatingDerived2DFilesFailedWarning by the drawing, which moves the reason from the
// first to the second parameter. The ids of the two can therefore not be exchanged without
// changing the parameter list as well.
CATError* QKTMessageUtil::CreatingDerived2DFilesOfDrawingFailedWarning(const CATUnicodeString& iusDrawing,
                                                                       const CATUnicodeString& iusReason) {
  QKTDebugUtil debug("QKTMessageUtil::CreatingDerived2DFilesOfDrawingFailedWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::CreatingDerived2DFilesOfDrawingFailedWarning",
                                        "QKTMessageUtil.CreatingDerived2DFilesOfDrawingFailed_1791", {iusDrawing, iusReason});
}

CATError* QKTMessageUtil::PdmObjectDoesNotContainFileWarning(const CATUnicodeString& iusObject) {
  QKTDebugUtil debug("QKTMessageUtil::PdmObjectDoesNotContainFileWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::PdmObjectDoesNotContainFileWarning", "QKTMessageUtil.PdmObjectDoesNotContainFile_1128", {iusObject});
}

// The error text is passed on as received, while the exit code is converted: text "refused" and
// code 1 give {"refused", "1"}. The code is shown even when it is 0.
CATError* QKTMessageUtil::ExternalSoapClientError(const CATUnicodeString& iusErrorText, int iExitCode) {
  QKTDebugUtil debug("QKTMessageUtil::ExternalSoapClientError", 0);
  CATUnicodeString usExitCode;
  usExitCode.BuildFromNum(iExitCode, "%d");
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ExternalSoapClientError", "QKTMessageUtil.ExternalSoapClientError_1130", {iusErrorText, usExitCode});
}

CATError* QKTMessageUtil::ActionNeedsExternalSoapClientError(const CATUnicodeString& iusAction) {
  QKTDebugUtil debug("QKTMessageUtil::ActionNeedsExternalSoapClientError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ActionNeedsExternalSoapClientError",
                                      "QKTMessageUtil.ActionNeedsExternalSoapClient_1171", {iusAction});
}

CATError* QKTMessageUtil::LockNotAllowedError() {
  QKTDebugUtil debug("QKTMessageUtil::LockNotAllowedError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::LockNotAllowedError", "QKTMessageUtil.LockNotAllowed_1131", {});
}

CATError* QKTMessageUtil::UnlockNotAllowedError() {
  QKTDebugUtil debug("QKTMessageUtil::UnlockNotAllowedError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::UnlockNotAllowedError", "QKTMessageUtil.UnlockNotAllowed_1132", {});
}

CATError* QKTMessageUtil::TemplateFileNotFoundError(const CATUnicodeString& iusFileName) {
  QKTDebugUtil debug("QKTMessageUtil::TemplateFileNotFoundError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::TemplateFileNotFoundError", "QKTMessageUtil.TemplateFileNotFound_1133", {iusFileName});
}

// The plural form is an error without parameters, while the singular form below is a warning that
// names the node. The two names differ in little more than one letter, so check which kind is
// wanted when calling one of them.
CATError* QKTMessageUtil::CouldNotRetrieveCatiaFilesRelatedToPartsError() {
  QKTDebugUtil debug("QKTMessageUtil::CouldNotRetrieveCatiaFilesRelatedToPartsError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::CouldNotRetrieveCatiaFilesRelatedToPartsError", "QKTMessageUtil.CouldNotRetrieveCatiaFilesRelatedToParts_1134", {});
}

CATError* QKTMessageUtil::CouldNotRetrieveCatiaFilesRelatedToPartWarning(const CATUnicodeString& iusNodeText) {
  QKTDebugUtil debug("QKTMessageUtil::CouldNotRetrieveCatiaFilesRelatedToPartWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::CouldNotRetrieveCatiaFilesRelatedToPartWarning", "QKTMessageUtil.CouldNotRetrieveCatiaFilesRelatedToPart_1135", {iusNodeText});
}

// The key is put into the text as it is given, without a lookup of a more readable name. It is an
// error, in contrast to CircleInRecursiveExpandWarning.
CATError* QKTMessageUtil::PartStructureCycleError(const CATUnicodeString& iusKey) {
  QKTDebugUtil debug("QKTMessageUtil::PartStructureCycleError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::PartStructureCycleError", "QKTMessageUtil.PartStructureCycle_1175", {iusKey});
}

CATError* QKTMessageUtil::ObjectAlreadyExistsInPdm(const CATUnicodeString& iusObject) {
  QKTDebugUtil debug("QKTMessageUtil::ObjectAlreadyExistsInPdm", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ObjectAlreadyExistsInPdm", "QKTMessageUtil.ObjectAlreadyExistsInPdm_1136", {iusObject});
}

CATError* QKTMessageUtil::NoStandardPartAdminWarning() {
  QKTDebugUtil debug("QKTMessageUtil::NoStandardPartAdminWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::NoStandardPartAdminWarning", "QKTMessageUtil.NoStandardPartAdmin_1138", {});
}

CATError* QKTMessageUtil::StandardPartsAreNotDownloadedWarning() {
  QKTDebugUtil debug("QKTMessageUtil::StandardPartsAreNotDownloadedWarning", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::StandardPartsAreNotDownloadedWarning", "QKTMessageUtil.StandardPartsAreNotDownloaded_1139", {});
}

// The limit is turned into decimal text: for 40 the parameters are the name, the value and "40".
// The length is not checked here, and the value is not shortened, so a very long value appears in
// the message in full.
CATError* QKTMessageUtil::AttributeValueTooLong(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusValue, int iMaxLength) {
  QKTDebugUtil debug("QKTMessageUtil::AttributeValueTooLong", 0);
  CATUnicodeString usMaxLength;
  usMaxLength.BuildFromNum(iMaxLength, "%d");
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::AttributeValueTooLong", "QKTMessageUtil.AttributeValueTooLong_1140", {iusAttrName, iusValue, usMaxLength});
}

CATError* QKTMessageUtil::SelectPartFromListInformation() {
  QKTDebugUtil debug("QKTMessageUtil::SelectPartFromListInformation", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::SelectPartFromListInformation", "QKTMessageUtil.SelectPartFromListInformation_1141", {});
}

// The message is an information without parameters, so it cannot say how many objects were
// selected.
CATError* QKTMessageUtil::OnlyOneObjectInformation() {
  QKTDebugUtil debug("QKTMessageUtil::OnlyOneObjectInformation", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::OnlyOneObjectInformation", "QKTMessageUtil.OnlyOneObjectInformation_1142", {});
}

CATError* QKTMessageUtil::DocumentInSessionNotInExMapInformation(const CATUnicodeString& iusDocument) {
  QKTDebugUtil debug("QKTMessageUtil::DocumentInSessionNotInExMapInformation", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::DocumentInSessionNotInExMapInformation", "QKTMessageUtil.DocumentInSessionNotInExMap_1148", {iusDocument});
}

CATError* QKTMessageUtil::ActivateCatiaNodeInformation() {
  QKTDebugUtil debug("QKTMessageUtil::ActivateCatiaNodeInformation", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::ActivateCatiaNodeInformation", "QKTMessageUtil.ActivateCatiaNode_1149", {});
}

// Most factories here only pass on finished texts; this one has to ask the node for its schema
// node and look up the NLS class name, and each step can fail. It therefore builds the message
// itself instead of calling QKTMakeUserMessage, and it can return null.
CATError* QKTMessageUtil::NecessaryInternalAttributeMissingError(const QKTIPdmNode_var& spIPdmNode,
                                                                 const CATUnicodeString& iusAttrName) {
  QKTDebugUtil debug("QKTMessageUtil::NecessaryInternalAttributeMissingError", 0);
  // An empty node handle, a failed call for the schema node or a failed name lookup leaves the
  // block through a throw. The message object is created only after the last of these checks, so
  // none of them can leave a half-filled message behind.
  CATTry {
    QKT_CHECK_VAR_THROW(spIPdmNode);
    QKTSchemaNode* pSchemaNode = NULL;
    HRESULT hr = spIPdmNode->GetSchemaNodePtr(&pSchemaNode);
    QKT_CHECK_HR_THROW(hr, "spIPdmNode->GetSchemaNodePtr");
    CATUnicodeString usNlsClassName;
    hr = QKTSchemaUtil::GetNlsClassName(pSchemaNode, &usNlsClassName);
    QKT_CHECK_HR_THROW(hr, "QKTSchemaUtil::GetNlsClassName");
    QKTError* pError = QKTNewUserMessage<QKTError>("QKTMessageUtil.NecessaryInternalAttributeMissing_1043");
    pError->SetNLSParameters(2, &usNlsClassName, &iusAttrName);
    return pError;
  }
  // A failure while building the message is traced and answered with null. The caller then has no
  // message at all, so it has to test the pointer before using it or attaching it to a return
  // code.
  CATCatch(CATError, pCaught) {
    QKT_TRACE("QKTMessageUtil::NecessaryInternalAttributeMissingError FAILED");
    return NULL;
  }
  CATEndTry
}

// Starts from the class name as text and uses the form of GetNlsClassName that accepts one, so no
// node is needed; this suits an object that could not be created. The result is a QKTInformation,
// although it reports a failure.
CATError* QKTMessageUtil::CouldNotCreatePdmObject(const CATUnicodeString& iusClassName) {
  QKTDebugUtil debug("QKTMessageUtil::CouldNotCreatePdmObject", 0);
  // The name lookup comes before the message is created. If it fails, the original class name is
  // not used in its place: the method returns null.
  CATTry {
    CATUnicodeString usNlsClassName;
    HRESULT hr = QKTSchemaUtil::GetNlsClassName(iusClassName, &usNlsClassName);
    QKT_CHECK_HR_THROW(hr, "QKTSchemaUtil::GetNlsClassName");
    QKTInformation* pInformation = QKTNewUserMessage<QKTInformation>("QKTMessageUtil.CouldNotCreatePdmObject_1085");
    pInformation->SetNLSParameters(1, &usNlsClassName);
    return pInformation;
  }
  // Null means here that the text could not be built, and says nothing about the PDM object
  // itself.
  CATCatch(CATError, pCaught) {
    QKT_TRACE("QKTMessageUtil::CouldNotCreatePdmObject FAILED");
    return NULL;
  }
  CATEndTry
}

// Expects the whole instance info string and not just the instance name; the name is taken out of
// it by QKTStringUtil. Only that name reaches the message, so the rest of the info string is not
// shown to the user.
CATError* QKTMessageUtil::AddSubPartPdmRelation(const CATUnicodeString& iusInstanceInfo) {
  QKTDebugUtil debug("QKTMessageUtil::AddSubPartPdmRelation", 0);
  // If no name can be taken from the string, the check throws before the message is created, and
  // the result is null.
  CATTry {
    CATUnicodeString usInstanceName;
    HRESULT hr = QKTStringUtil::GetInstanceNameFromInstanceInfoString(iusInstanceInfo, &usInstanceName);
    QKT_CHECK_HR_THROW(hr, "QKTStringUtil::GetInstanceNameFromInstanceInfoString");
    QKTInformation* pInformation = QKTNewUserMessage<QKTInformation>("QKTMessageUtil.AddSubPartPdmRelation_1089");
    pInformation->SetNLSParameters(1, &usInstanceName);
    return pInformation;
  }
  CATCatch(CATError, pCaught) {
    QKT_TRACE("QKTMessageUtil::AddSubPartPdmRelation FAILED");
    return NULL;
  }
  CATEndTry
}

// Works like AddSubPartPdmRelation and differs only in the id and the trace names. A change to how
// the instance name is obtained belongs in both methods, or the messages for adding and removing
// would name the same instance differently.
CATError* QKTMessageUtil::RemoveSubPartPdmRelation(const CATUnicodeString& iusInstanceInfo) {
  QKTDebugUtil debug("QKTMessageUtil::RemoveSubPartPdmRelation", 0);
  CATTry {
    CATUnicodeString usInstanceName;
    HRESULT hr = QKTStringUtil::GetInstanceNameFromInstanceInfoString(iusInstanceInfo, &usInstanceName);
    QKT_CHECK_HR_THROW(hr, "QKTStringUtil::GetInstanceNameFromInstanceInfoString");
    QKTInformation* pInformation = QKTNewUserMessage<QKTInformation>("QKTMessageUtil.RemoveSubPartPdmRelation_1090");
    pInformation->SetNLSParameters(1, &usInstanceName);
    return pInformation;
  }
  // As in the method for adding, a message that cannot be built comes back as null. A caller that
  // collects these messages in a list has to leave such an entry out.
  CATCatch(CATError, pCaught) {
    QKT_TRACE("QKTMessageUtil::RemoveSubPartPdmRelation FAILED");
    return NULL;
  }
  CATEndTry
}

// The child nodes are turned into part numbers, repeated numbers are dropped, and the rest is
// joined into the third parameter. Three children with the numbers P1, P2 and P1 are thus reported
// as P1 and P2, because one part can occur as several children.
CATError* QKTMessageUtil::NoBomChildNodesAllowed(const CATUnicodeString& iusNodeType, const CATUnicodeString& iusPartNumber,
                                                 const CATListValCATBaseUnknown_var& iBomChildNodes) {
  QKTDebugUtil debug("QKTMessageUtil::NoBomChildNodesAllowed", 0);
  // Two failures are treated differently in this block. A child without the needed interface ends
  // the whole message with null, while a part number that cannot be read is only traced and the
  // loop goes on. An empty list of children is no failure: the message is made with an empty third
  // parameter.
  CATTry {
    CATListValCATUnicodeString PartNumbers;
    for (int i = 1; i <= iBomChildNodes.Size(); ++i) {
      // Building the handle asks the child for the interface, and the handle stays empty when the
      // child does not have it. The check on the next line has to come before the handle is used.
      QKTILinkToQkt_var spILinkToQktOnBomChildNode(iBomChildNodes[i]);
      QKT_CHECK_VAR_THROW(spILinkToQktOnBomChildNode);
      // The part number of a product shown in visualization mode may need its document loaded.
      const unsigned char bLoadDocument = 1;
      // Declared inside the loop so that each child starts with a fresh string. Declared outside,
      // a failed read could add the number of the previous child again.
      CATUnicodeString usPartNumber;
      HRESULT hr = spILinkToQktOnBomChildNode->GetCatiaPartNumberForLink(&usPartNumber, bLoadDocument);
      // The trace gives the position of the child in the list, counted from 1, so index 2 means
      // the second child. This is the only hint at which child was concerned, since its number
      // could not be read.
      if (FAILED(hr)) {
        CATUnicodeString usIndex;
        usIndex.BuildFromNum(i, "%d");
        QKT_TRACE(
            "QKTMessageUtil::NoBomChildNodesAllowed -> spILinkToQktOnBomChildNode->GetCatiaPartNumberForLink (index " +
            usIndex + ") !");
      }
      // This also runs after a failed read, so the list has one entry for each child until the
      // duplicates are removed.
      PartNumbers.Append(usPartNumber);
    }
    PartNumbers.RemoveDuplicates();
    CATUnicodeString usPartNumbers;
    StringListToString(PartNumbers, &usPartNumbers, 20);
    QKTInformation* pInformation = QKTNewUserMessage<QKTInformation>("QKTMessageUtil.NoBomChildNodesAllowed_1095");
    pInformation->SetNLSParameters(3, &iusNodeType, &iusPartNumber, &usPartNumbers);
    return pInformation;
  }
  // Null is returned when a child lacks the interface, even if the other children had readable
  // numbers. The numbers collected up to then are dropped with the local list.
  CATCatch(CATError, pCaught) {
    QKT_TRACE("QKTMessageUtil::NoBomChildNodesAllowed FAILED");
    return NULL;
  }
  CATEndTry
}

// The three handles are first converted to QKTIPdmNode, because the description is read through
// that interface. It is all or nothing: one empty handle or one failed description gives null, and
// no message with a gap is made.
CATError* QKTMessageUtil::CreatedPdmRelation(const QKTIPdmRelNode_var& ispIPdmRelNode,
                                             const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft,
                                             const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight) {
  QKTDebugUtil debug("QKTMessageUtil::CreatedPdmRelation", 0);
  // The handle checks come before the first description is read. The texts keep the order
  // relation, left object, right object: a relation R between A and B gives the parameters {R, A,
  // B}.
  CATTry {
    QKTIPdmNode_var spIPdmNodeOnRelation(ispIPdmRelNode);
    QKT_CHECK_VAR_THROW(spIPdmNodeOnRelation);
    QKTIPdmNode_var spIPdmNodeOnLeftObject(ispIPdmObjNodeOnLeft);
    QKT_CHECK_VAR_THROW(spIPdmNodeOnLeftObject);
    QKTIPdmNode_var spIPdmNodeOnRightObject(ispIPdmObjNodeOnRight);
    QKT_CHECK_VAR_THROW(spIPdmNodeOnRightObject);
    CATUnicodeString usRelation, usLeftObject, usRightObject;
    HRESULT hr = spIPdmNodeOnRelation->GetDescriptionString(&usRelation);
    QKT_CHECK_HR_THROW(hr, "spIPdmNodeOnRelation->GetDescriptionString");
    hr = spIPdmNodeOnLeftObject->GetDescriptionString(&usLeftObject);
    QKT_CHECK_HR_THROW(hr, "spIPdmNodeOnLeftObject->GetDescriptionString");
    hr = spIPdmNodeOnRightObject->GetDescriptionString(&usRightObject);
    QKT_CHECK_HR_THROW(hr, "spIPdmNodeOnRightObject->GetDescriptionString");
    QKTInformation* pInformation = QKTNewUserMessage<QKTInformation>("QKTMessageUtil.CreatedPdmRelation_1112");
    pInformation->SetNLSParameters(3, &usRelation, &usLeftObject, &usRightObject);
    return pInformation;
  }
  // A null result only says that the message is missing. The relation itself is neither created
  // nor undone here, so the caller must not take null as a sign that creating it failed.
  CATCatch(CATError, pCaught) {
    QKT_TRACE("QKTMessageUtil::CreatedPdmRelation FAILED");
    return NULL;
  }
  CATEndTry
}

// Looks at the error attached to the return code and not at the code itself, so a failing code
// without an attached error gives 0. The ids are compared as whole strings:
// "QKTMessageUtil.NothingToUpdate_1022" does not match "NothingToUpdate_1022".
unsigned char QKTMessageUtil::ErrorHasMessageId(long iRC, const CATUnicodeString& iusMessageId) {
  QKTDebugUtil debug("QKTMessageUtil::ErrorHasMessageId", 0);
  CATError* pError = CATError::CATGetLastError(static_cast<HRESULT>(iRC));
  // This test has to come first, because the next line reads the id through the pointer.
  if (!pError) return 0;
  return (CATUnicodeString(pError->GetMsgId()) == iusMessageId) ? 1 : 0;
}

// Builds the text that lists the objects a PDM update will create. For the names A and B it
// consists of a heading from the catalog, a blank line and the two names on lines of their own.
// Without names the result is an empty string, which a caller can use to see that there is nothing
// to confirm.
HRESULT QKTMessageUtil::BuildConfirmPdmUpdateMsg(const CATListValCATUnicodeString& iObjectNames,
                                                 const CATUnicodeString& iusAutonameRule,
                                                 CATUnicodeString* pusUpdateMsgString) {
  QKTDebugUtil debug("QKTMessageUtil::BuildConfirmPdmUpdateMsg", 0);
  // The output pointer is checked before any text is built, since the assignment at the end writes
  // through it without a further test.
  QKT_ASSERT(pusUpdateMsgString != NULL);
  // The text is collected in a local string and assigned once at the end. Earlier content of the
  // output is therefore replaced, even when the list is empty.
  CATUnicodeString usMessage;
  // The autoname rule is handled inside this block too, so a rule given without any names does not
  // appear in the text.
  if (iObjectNames.Size() > 0) {
    usMessage += "\n\n";
    // The heading comes from the same catalog as the user messages but is fetched as plain text,
    // without parameters and without making an error object.
    usMessage += CATMsgCatalog::BuildMessage(QKT_USER_MESSAGES, "PdmObjsWillBeCreated", NULL, 0, "");
    usMessage += "\n\n";
    // The names are added behind the heading, because StringListToString keeps what its target
    // already holds. If it cleared the target, the heading would be lost.
    StringListToString(iObjectNames, &usMessage, 20);
    usMessage += "\n";
    if (iusAutonameRule != "") {
      usMessage += "\n\n";
      usMessage += CATMsgCatalog::BuildMessage(QKT_USER_MESSAGES, "UsedAutonameRule", NULL, 0, "");
      usMessage += " ";
      usMessage += iusAutonameRule;
    }
  }
  *pusUpdateMsgString = usMessage;
  QKT_RETURN_OK;
}

// Appends the names to the string without clearing it. The factories rely on passing in an empty
// string, and BuildConfirmPdmUpdateMsg relies on its heading being kept, so the appending must
// stay. A null target is accepted and nothing is done; an empty list leaves the target unchanged.
void QKTMessageUtil::StringListToString(const CATListValCATUnicodeString& iList, CATUnicodeString* pusString,
                                        int iLimit) {
  QKTDebugUtil debug("QKTMessageUtil::StringListToString", 0);
  if (!pusString) return;
  const int size = iList.Size();
  // CATIA lists count from 1, so the loop includes the size itself. Every name but the last is
  // followed by a comma and a line break: with three names the test i < size holds for 1 and 2 and
  // fails for 3, which gets the line break alone.
  for (int i = 1; i <= size; ++i) {
    *pusString += iList[i];
    *pusString += (i < size) ? ", \n" : "\n";
    if (i > iLimit) {
      *pusString += "...\n";
      break;
    }
  }
}

// The class text goes into the message as it is given, whereas CouldNotCreatePdmObject looks up
// the NLS name first. A caller that wants the NLS name shown has to convert it before the call.
CATError* QKTMessageUtil::RelationCreatedTreesRefreshedInformation(const CATUnicodeString& iusRelationClass) {
  QKTDebugUtil debug("QKTMessageUtil::RelationCreatedTreesRefreshedInformation", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::RelationCreatedTreesRefreshedInformation",
                                            "QKTMessageUtil.RelationCreatedTreesRefreshed_1251", {iusRelationClass});
}

// Only the part number is shown, without a reason, so the cause of the failure has to be reported
// or traced by the caller.
CATError* QKTMessageUtil::CreateItemWithProductError(const CATUnicodeString& iusPartNumber) {
  QKTDebugUtil debug("QKTMessageUtil::CreateItemWithProductError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::CreateItemWithProductError",
                                      "QKTMessageUtil.CreateItemWithProduct_1256", {iusPartNumber});
}

// A missing mark is an information and not an error, so as the error of a failed call it produces
// no failure line.
CATError* QKTMessageUtil::NoBndBoxMarked() {
  QKTDebugUtil debug("QKTMessageUtil::NoBndBoxMarked", 0);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::NoBndBoxMarked", "QKTMessageUtil.NoBndBoxMarked_1340", {});
}

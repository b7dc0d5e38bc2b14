// Factories of the user messages (catalog "QKTUserMessages").
//
// Every factory is static, takes its arguments by const reference and returns a new
// QKTError, QKTWarning or QKTInformation with the message id "QKTMessageUtil.<Key>_<nnnn>" and
// its parameters set; null when the object or one of its parameters could not be made. The
// caller hands the object on (QKT_RETURN_ERROR, Throw) and never deletes it.
#ifndef QKTMessageUtil_h
#define QKTMessageUtil_h

#include "CATDataType.h"
#include "QKTMessage.h"

class CATDocument;
class CATError;
class CATIProduct_var;
class CATIDOMDocument_var;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class CATUnicodeString;
class QKTIPdmNode_var;
class QKTIPdmObjNode_var;
class QKTIPdmRelNode_var;
class QKTPdmMessage;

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
  // QKTError "FileOperationFailed_1160": the file operation iOperation ("Reading the file", ...)
  // on iPath failed for the system's reason iReason (the text of errno).
  static CATError* FileOperationError(const CATUnicodeString& iOperation, const CATUnicodeString& iPath,
                                      const CATUnicodeString& iReason);

  // ---- Hash tables ----
  // QKTError "KeyAlreadyExistsInTable_1121": the key iKey is already in the table.
  static CATError* KeyAlreadyExistsInTableError(const CATUnicodeString& iKey);

  // ---- External programs ----
  // QKTInformation "ProcessCreationFailed_1105": an external program could not be started.
  static CATError* ProcessCreationFailed();
  // QKTError "ProcessTimeLimitReached_1151": the external program iProgram did not end within
  // iSeconds seconds and was stopped.
  static CATError* ProcessTimeLimitReachedError(const CATUnicodeString& iProgram, const CATUnicodeString& iSeconds);
  // QKTError "CommandLineUnreadable_1261": the configured command line iCommandLine cannot be
  // split into words (iReason says why).
  static CATError* CommandLineUnreadableError(const CATUnicodeString& iCommandLine, const CATUnicodeString& iReason);
  // QKTError "SettingValueNotValid_1280": the setting iSetting (schema entry or environment
  // variable) has the value iValue, which the add-in cannot use.
  static CATError* SettingValueNotValidError(const CATUnicodeString& iSetting, const CATUnicodeString& iValue);
  // QKTError "DocumentNotRemovedFromSession_1281": the document iDocument could not be taken out
  // of the CATIA session.
  static CATError* DocumentNotRemovedFromSessionError(const CATUnicodeString& iDocument);
  // QKTError "SaveToDirFailed_1059": the documents could not be saved to the folder iFolder.
  static CATError* SaveToDirFailedError(const CATUnicodeString& iFolder);
  // QKTError "MissingFileAbort_1058": the file iPath is missing and the user stopped the operation.
  static CATError* MissingFileAbortError(const CATUnicodeString& iPath);

  // ---- Messages whose parameters are their arguments (lists joined, numbers as decimal text) ----
  // QKTError "InitCommFailed_1002": the communication with the PDM could not be set up.
  static CATError* InitCommError();
  // QKTError "LoginFailed_1003": the login to the PDM was refused or failed.
  static CATError* LoginFailedError();
  // QKTError "AttributeNotDefined_1007": the attribute is not defined (parameters: attribute, then class).
  static CATError* AttributeNotDefinedError(const CATUnicodeString& iusClassName, const CATUnicodeString& iusAttrName);
  // QKTWarning "RequiredAttributeNotSet_1008": a required attribute has no value.
  static CATError* RequiredAttributeNotSetWarning(const CATUnicodeString& iusAttrName);
  // QKTError "OnlyRelationsCanBeDeleted_1009": only relations can be deleted here.
  static CATError* OnlyRelationsCanBeDeletedError();
  // QKTError "RelationsCanNotBeCopied_1010": relations cannot be copied.
  static CATError* RelationsCanNotBeCopiedError();
  // QKTError "RelCreateObjectsNotValid_1011": the objects chosen for a new relation are not valid.
  static CATError* RelCreateObjectsNotValidError();
  // QKTError "NoApplicableRelations_1012": no relation class fits the two objects.
  static CATError* NoApplicableRelationsError(const CATUnicodeString& iusLeftClass, const CATUnicodeString& iusRightClass);
  // QKTInformation "MaxExpansionLevelReached_1014": the expansion stopped at the maximum level.
  static CATError* MaxExpansionLevelReached(int iLevel);
  // QKTError "FileListDownloadFailed_1016": the files could not be downloaded.
  static CATError* FileDownloadError(const CATListValCATUnicodeString& iFileNames);
  // QKTError "FileUploadFailed_1017": the file could not be uploaded.
  static CATError* FileUploadError(const CATUnicodeString& iusFileName);
  // QKTError "FileUploadFailedBecause_1720": the file could not be uploaded, and why.
  static CATError* FileUploadFailedBecause(const CATUnicodeString& iusFileName, const CATUnicodeString& iusReason);
  // QKTError "FileCannotBeOpened_1018": the file cannot be opened.
  static CATError* FileCanNotBeOpenedError(const CATUnicodeString& iusFileName);
  // QKTError "NoCATProductFile_1019": there is no CATProduct file to load.
  static CATError* NoProductForLoad();
  // QKTError "FileListRestoreBackupFailed_1020": the files set aside could not be restored.
  static CATError* RestoreBackupFileError(const CATListValCATUnicodeString& iFileNames);
  // QKTError "FileListDeleteBackupFailed_1021": the files set aside could not be deleted.
  static CATError* DeleteBackupFileError(const CATListValCATUnicodeString& iFileNames);
  // QKTInformation "NothingToUpdate_1022": there is nothing to update.
  static CATError* NothingToUpdateInformation();
  // QKTWarning "InstanceNameOccursMoreThanOnce_1023": an instance name occurs more than once.
  static CATError* InstanceNameOccursMoreThanOnce(const CATUnicodeString& iusNode, const CATUnicodeString& iusInstanceName);
  // QKTError "LogoutFailed_1024": the logout failed.
  static CATError* LogoutFailedError();
  // QKTError "DifferentMainCatiaFileClasses_1027": the PDM trees name different main CATIA file classes.
  static CATError* DifferentMainCatiaFileClasses(const CATUnicodeString& iusPartClass, const CATUnicodeString& iusFirstClass, const CATUnicodeString& iusSecondClass);
  // QKTError "OneRelationAtATime_1028": only one relation can be handled at a time.
  static CATError* OneRelationAtATime();
  // QKTError "CouldNotSetInstanceName_1030": the instance name could not be set.
  static CATError* CouldNotSetInstanceNameError(const CATUnicodeString& iusInstanceName);
  // QKTWarning "NoDialogAttributesDefined_1031": the form defines no attributes.
  static CATError* NoDialogAttributesDefinedWarning();
  // QKTError "PsnNodeRefDocNotFound_1032": the document of a product was not found.
  static CATError* PsnNodeRefDocNotFoundError(const CATUnicodeString& iusNode);
  // QKTWarning "CouldNotCreateCorrespondingPdmNode_1033": no PDM node could be made for the product.
  static CATError* CouldNotCreateCorrespondingPdmNodeWarning(const CATUnicodeString& iusNode);
  // QKTInformation "LoadStructureCancelled_1034": the load was cancelled.
  static CATError* LoadStructureCancelledInformation();
  // QKTInformation "UpdatePdmCancelled_1035": the PDM update was cancelled.
  static CATError* UpdatePdmCancelledInformation();
  // QKTInformation "NoMultiSelect_1037": the command takes one selected object only.
  static CATError* NoMultiSelectInformation();
  // QKTError "PartStructureNotCorrect_1038": the part structure is not correct.
  static CATError* PartStructureNotCorrectError();
  // QKTWarning "AttributeContainsInvalidCharactersWarning_1039": an attribute value holds characters that are not allowed.
  static CATError* AttributeContainsInvalidCharactersWarning(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusValue);
  // QKTWarning "InstanceNameAlreadyInUseWarning_1040": the instance name is already in use.
  static CATError* InstanceNameAlreadyInUseWarning(const CATUnicodeString& iusInstanceName);
  // QKTError "ComboBoxNeedsDataSource_1041": a combo box of a form has no data source.
  static CATError* ComboBoxNeedsDataSource(const CATUnicodeString& iusAttrName);
  // QKTError "WrongDataSourceTypeForSingleLineEditor_1042": a single-line editor has a data source of the wrong type.
  static CATError* WrongDataSourceTypeForSingleLineEditor(const CATUnicodeString& iusAttrName);
  // QKTInformation "DateFormatValueCountWrong_1044": a date does not have the number of values of its format.
  static CATError* DateFormatValueCountWrong();
  // QKTError "WrongDateFormat_1045": the date format is not valid.
  static CATError* WrongDateFormat(const CATUnicodeString& iusFormat);
  // QKTInformation "YearNotValid_1046": the year is not valid.
  static CATError* YearNotValid();
  // QKTInformation "MonthNotValid_1047": the month is not valid.
  static CATError* MonthNotValid();
  // QKTInformation "DayNotValid_1048": the day is not valid.
  static CATError* DayNotValid();
  // QKTInformation "BackEndNotRunning_1052": the PDM back end is not running.
  static CATError* BackEndNotRunningInformation();
  // QKTError "StructureFileCorrupted_1053": the structure file of an archive is corrupted.
  static CATError* DvzArchiveStructureFileCorrupted(const CATUnicodeString& iusStructureFile, const CATUnicodeString& iusArchive);
  // QKTInformation "SavingQKTDocumentsNotYetImplemented_1060": PDM window documents cannot be saved.
  static CATError* SavingQKTDocumentsNotYetImplemented();
  // QKTInformation "FunctionalityNotImplemented_1061": the function is not available.
  static CATError* FunctionalityNotImplemented();
  // QKTInformation "NoPsnWindowForHighlight_1063": no product structure window to highlight in.
  static CATError* DidNotFindCorrespondingPsnWindowForHighlight();
  // QKTInformation "NoQktWindowForHighlight_1064": no PDM window to highlight in.
  static CATError* DidNotFindCorrespondingQktWindowForHighlight();
  // QKTInformation "NoCorrespondingNodesForHighlight_1065": no corresponding nodes in the window.
  static CATError* DidNotFindCorrespondingNodesInWindow(const CATUnicodeString& iusWindow);
  // QKTInformation "HighlightedCorrespondingNodes_1066": the corresponding nodes were highlighted in the window.
  static CATError* HighlightedCorrespondingNodesInWindow(const CATUnicodeString& iusWindow);
  // QKTInformation "NoUpdateOnlyReadOnlyFiles_1069": nothing updated: only read-only files.
  static CATError* NoUpdateOnlyReadOnlyFilesInformation(const CATListValCATUnicodeString& iFileNames);
  // QKTInformation "HighlightOnlyForProductStructures_1070": highlighting works for product structures only.
  static CATError* HighlightOnlyForProductStructures(const CATListValCATUnicodeString& iNames);
  // QKTInformation "NoBndBoxMarked_1340": no bounding box is marked, nothing is opened.
  static CATError* NoBndBoxMarked();
  // QKTError "DvzArchiveCommandFailed_1074": an archive command failed.
  static CATError* DvzArchiveCommandFailed(const CATUnicodeString& iusCommand, int iExitCode, int iErrorCode);
  // QKTWarning "FileAlreadyExistsInExMapError_1077": the file already exists in the exchange map (a warning).
  static CATError* FileAlreadyExistsInExMapError(const CATUnicodeString& iusFileName);
  // QKTWarning "UnableToEditObject_1078": the object cannot be edited.
  static CATError* UnableToEditObjectWarning(const CATUnicodeString& iusObject);
  // QKTError "UpdatePdmCouldNotBeCompleted_1082": the PDM update could not be completed.
  static CATError* UpdatePdmCouldNotBeCompletedError();
  // QKTWarning "InvalidFileNameHasBeenChangedByCATIA_1084": CATIA changed a file name that was not valid.
  static CATError* InvalidFileNameHasBeenChanged(const CATUnicodeString& iusOldName, const CATUnicodeString& iusNewName);
  // QKTInformation "RelatePdmFileObjectToPart_1087": a PDM file object will be related to the part.
  static CATError* RelatePdmFileObjectToPart(const CATUnicodeString& iusFile);
  // QKTInformation "RemovePdmFileObjectFromPart_1088": a PDM file object will be removed from the part.
  static CATError* RemovePdmFileObjectFromPart(const CATUnicodeString& iusFile);
  // QKTError "UpdateNotPossibleBomRelevantChanges_1091": the update is not possible: the bill of materials changed.
  static CATError* UpdateNotPossibleBomRelevantChanges();
  // QKTError "PsnStructureNotValidForSynchronize_1092": the product structure cannot be synchronized.
  static CATError* PsnStructureNotValidForSynchronize();
  // QKTInformation "AddInvalidAuxPsnNodeForSync_1093": a product left out of the synchronization.
  static CATError* AddInvalidAuxPsnNodeForSync(const CATUnicodeString& iusPartNumber, const CATUnicodeString& iusFileName, const CATListValCATUnicodeString& iParentPartNumbers);
  // QKTWarning "CircleInRecursiveExpandWarning_1096": a cycle was met while expanding.
  static CATError* CircleInRecursiveExpandWarning(const CATUnicodeString& iusNode);
  // QKTWarning "CouldNotAttachPsnNodeFromFile_1097": a product could not be attached from its file.
  static CATError* CouldNotAttachPsnNodeFromFile(const CATUnicodeString& iusFileName, const CATUnicodeString& iusParent);
  // QKTInformation "RepNodeDeleted_1098": a node was removed from a window.
  static CATError* RepNodeDeleted(const CATUnicodeString& iusRepNode, const CATUnicodeString& iusProduct);
  // QKTInformation "PartNumberContainsInvalidCharactersInfo_1099": a part number holds characters that are not allowed.
  static CATError* PartNumberContainsInvalidCharactersInformation(const CATUnicodeString& iusPartNumber);
  // QKTInformation "FileNameContainsInvalidCharactersInfo_1100": a file name holds characters that are not allowed.
  static CATError* FileNameContainsInvalidCharactersInformation(const CATUnicodeString& iusFileName);
  // QKTError "CanNotRelateNodeToItself_1101": a node cannot be related to itself.
  static CATError* CanNotRelateNodeToItselfError();
  // QKTError "SubPartRelationNotPossible_1102": the sub-part relation is not possible.
  static CATError* SubPartRelationNotPossible(const CATUnicodeString& iusChild, const CATUnicodeString& iusParent);
  // QKTError "AttributeValueEqualToParentPartNumber_1103": an attribute value equals the parent's part number.
  static CATError* AttributeValueEqualToParentPartNumberError(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusValue);
  // QKTWarning "PartNumberEqualToParentPartNumber_1104": a part number equals the parent's part number.
  static CATError* PartNumberEqualToParentPartNumberWarning(const CATUnicodeString& iusPartNumber, const CATUnicodeString& iusParent);
  // QKTWarnings of the synchronization of a product's sub-parts, each naming what was left out:
  // "SubPartWithoutMatrixIndex_1291" (instance name, parent part number) a removed instance whose
  // multi-quantity relation gives it no matrix index; "SubPartDeletionsNotAllowed_1292" (part
  // number, the removed instance names) a product the user may not edit sends no deletions;
  // "SubPartWithoutTargetName_1293" (instance name, parent part number) an instance whose
  // relation names no new name at its position.
  static CATError* SubPartWithoutMatrixIndexWarning(const CATUnicodeString& iusInstanceName,
                                                    const CATUnicodeString& iusParentPartNumber);
  static CATError* SubPartDeletionsNotAllowedWarning(const CATUnicodeString& iusPartNumber,
                                                     const CATUnicodeString& iusInstanceNames);
  static CATError* SubPartWithoutTargetNameWarning(const CATUnicodeString& iusInstanceName,
                                                   const CATUnicodeString& iusParentPartNumber);
  // QKTWarning "PlacementNotReadable_1297" (instance name, parent part number): the placement
  // the instance's PDM relation holds cannot be read; the instance keeps its CATIA position,
  // which is not sent to the PDM.
  static CATError* PlacementNotReadableWarning(const CATUnicodeString& iusInstanceName,
                                               const CATUnicodeString& iusParentPartNumber);
  // QKTWarning "NotLoadedLeftOut_1298" (the product, as "parent part number/instance name"):
  // the product's document is not loaded, so the update of the PDM leaves it out.
  static CATError* NotLoadedLeftOutWarning(const CATUnicodeString& iusProduct);
  // The product a load hid because its line was deleted in the PDM, left out of an update.
  static CATError* LineDeletedLeftOutWarning(const CATUnicodeString& iusProduct);
  // QKTError "NoAnswerFromPdm_1299" (the request's action, the reason): the request reached
  // the PDM, but its answer did not come back; the PDM may have carried it out.
  static CATError* NoAnswerFromPdmError(const CATUnicodeString& iusAction, const CATUnicodeString& iusReason);
  // QKTError "ClientFileTransceiverInitProblem_1106": the file transceiver could not start.
  static CATError* ClientFileTransceiverInitProblem();
  // QKTError "ClientFileTransceiverLoginProblem_1107": the file transceiver could not log in.
  static CATError* ClientFileTransceiverLoginProblem();
  // QKTError "ClientFileTransceiverLogoutProblem_1108": the file transceiver could not log out.
  static CATError* ClientFileTransceiverLogoutProblem();
  // QKTError "ClientFileTransceiverDownloadProblem_1109": the file transceiver could not download.
  static CATError* ClientFileTransceiverDownloadProblem();
  // QKTError "ClientFileTransceiverUploadProblem_1110": the file transceiver could not upload.
  static CATError* ClientFileTransceiverUploadProblem();
  // QKTError "ClientFileTransceiverUnknownProblem_1111": the file transceiver failed.
  static CATError* ClientFileTransceiverUnknownProblem();
  // QKTError "ClientFileTransceiverCallFailed_1113": the file transceiver could not be called.
  static CATError* ClientFileTransceiverCallFailed();
  // QKTError "ClientFileTransceiverJavaPathNotFoundProblem_1114": the Java runtime of the file transceiver was not found.
  static CATError* ClientFileTransceiverJavaPathNotFoundProblem();
  // QKTError "ClientFileTransceiverCftJarPathNotFoundProblem_1115": the program archive of the file transceiver was not found.
  static CATError* ClientFileTransceiverCftJarPathNotFoundProblem();
  // QKTWarning "SessionTimeoutAtSync_1116": the PDM session expired during a synchronization.
  static CATError* SessionTimeoutAtSyncWarning();
  // QKTError "CatDocCouldNotBeLoadedError_1117": a CATIA document could not be loaded.
  static CATError* CatDocCouldNotBeLoadedError(const CATUnicodeString& iusDocument);
  // QKTInformation "ObjectIsCheckedOutByUser_1118": the object is checked out by a user.
  static CATError* ObjectIsCheckedOutByUser(const CATUnicodeString& iusUser);
  // QKTWarning "IgnoredInvalidNodeWarning_1119": a node that is not valid was ignored.
  static CATError* IgnoredInvalidNodeWarning(const CATUnicodeString& iusNode, const CATUnicodeString& iusReason);
  // QKTWarning "CreationOfDerived2DFileFailed_1120": a derived 2D file could not be made.
  static CATError* CreationOfDerived2DFileFailedWarning(const CATUnicodeString& iusFileName, const CATUnicodeString& iusFormat);
  // QKTError "DeleteNotAllowed_1122": deleting is not allowed.
  static CATError* DeleteNotAllowedError();
  // QKTError "DuplicateDesignTable_1123": a design table occurs twice (parameters: a2, a3, a4, then a1).
  static CATError* DuplicateDesignTableError(const CATUnicodeString& iusPublisher, const CATUnicodeString& iusPdmObjectName, const CATUnicodeString& iusFirstFileName, const CATUnicodeString& iusSecondFileName);
  // QKTError "DesignTableFileDoesNotExist_1124": the file of a design table does not exist.
  static CATError* DesignTableFileDoesNotExist(const CATUnicodeString& iusPublisher, const CATUnicodeString& iusFilePath);
  // QKTInformation "SetDerivedAttrVal_1125": a derived attribute value was set.
  static CATError* SetDerivedAttrValInfo(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusValue);
  // QKTWarning "NoDerivedAttrValTooManyLinks_1126": no derived value: too many links.
  static CATError* NoDerivedAttrValTooManyLinksWarning(const CATUnicodeString& iusAttrName);
  // QKTWarning "CreatingDerived2DFilesFailed_1127": the derived 2D files could not be made.
  static CATError* CreatingDerived2DFilesFailedWarning(const CATUnicodeString& iusReason);
  // QKTWarning "CreatingDerived2DFilesOfDrawingFailed_1791": the derived 2D files of the drawing
  // (its file name) could not be made, for the reason given.
  static CATError* CreatingDerived2DFilesOfDrawingFailedWarning(const CATUnicodeString& iusDrawing,
                                                                const CATUnicodeString& iusReason);
  // QKTWarning "PdmObjectDoesNotContainFile_1128": a PDM object holds no file.
  static CATError* PdmObjectDoesNotContainFileWarning(const CATUnicodeString& iusObject);
  // QKTError "ExternalSoapClientError_1130": the external SOAP client failed with the exit code;
  // the text is what it wrote as its error.
  static CATError* ExternalSoapClientError(const CATUnicodeString& iusErrorText, int iExitCode);
  // QKTError "ActionNeedsExternalSoapClient_1171": the PDM action iusAction has no operation of
  // its own in the service and is sent only by an external SOAP client, which the schema does
  // not name.
  static CATError* ActionNeedsExternalSoapClientError(const CATUnicodeString& iusAction);
  // QKTError "LockNotAllowed_1131": locking is not allowed.
  static CATError* LockNotAllowedError();
  // QKTError "UnlockNotAllowed_1132": unlocking is not allowed.
  static CATError* UnlockNotAllowedError();
  // QKTError "TemplateFileNotFound_1133": a template file was not found.
  static CATError* TemplateFileNotFoundError(const CATUnicodeString& iusFileName);
  // QKTError "CouldNotRetrieveCatiaFilesRelatedToParts_1134": the CATIA files of the parts could not be found.
  static CATError* CouldNotRetrieveCatiaFilesRelatedToPartsError();
  // QKTWarning "CouldNotRetrieveCatiaFilesRelatedToPart_1135": no fitting filtered-models tree for
  // the part shown by iusNodeText, so its CATIA files cannot be asked for.
  static CATError* CouldNotRetrieveCatiaFilesRelatedToPartWarning(const CATUnicodeString& iusNodeText);
  // QKTError "PartStructureCycle_1175": the part-to-part relations of the PDM data lead from the
  // part iusKey back to itself.
  static CATError* PartStructureCycleError(const CATUnicodeString& iusKey);
  // QKTError "ObjectAlreadyExistsInPdm_1136": the object already exists in the PDM.
  static CATError* ObjectAlreadyExistsInPdm(const CATUnicodeString& iusObject);
  // QKTWarning "NoStandardPartAdmin_1138": standard parts are not administered.
  static CATError* NoStandardPartAdminWarning();
  // QKTWarning "StandardPartsAreNotDownloaded_1139": standard parts are not downloaded.
  static CATError* StandardPartsAreNotDownloadedWarning();
  // QKTError "AttributeValueTooLong_1140": an attribute value is too long.
  static CATError* AttributeValueTooLong(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusValue, int iMaxLength);
  // QKTInformation "SelectPartFromListInformation_1141": a part must be chosen from the list.
  static CATError* SelectPartFromListInformation();
  // QKTInformation "OnlyOneObjectInformation_1142": only one object may be chosen.
  static CATError* OnlyOneObjectInformation();
  // QKTInformation "DocumentInSessionNotInExMap_1148": a document of the session is not in the exchange map.
  static CATError* DocumentInSessionNotInExMapInformation(const CATUnicodeString& iusDocument);
  // QKTInformation "ActivateCatiaNode_1149": a CATIA node must be activated.
  static CATError* ActivateCatiaNodeInformation();

  // ---- Messages about PDM nodes ----
  // QKTError "NecessaryInternalAttributeMissing_1043": the display name of the node's schema class
  // and the attribute iusAttrName.
  static CATError* NecessaryInternalAttributeMissingError(const QKTIPdmNode_var& spIPdmNode,
                                                          const CATUnicodeString& iusAttrName);
  // QKTInformation "CouldNotCreatePdmObject_1085": the display name of the class iusClassName.
  static CATError* CouldNotCreatePdmObject(const CATUnicodeString& iusClassName);
  // QKTInformation "AddSubPartPdmRelation_1089" / "RemoveSubPartPdmRelation_1090": the instance
  // name taken from the instance info text ("<parent>/<instance>").
  static CATError* AddSubPartPdmRelation(const CATUnicodeString& iusInstanceInfo);
  static CATError* RemoveSubPartPdmRelation(const CATUnicodeString& iusInstanceInfo);
  // QKTInformation "NoBomChildNodesAllowed_1095": iusNode, iusClass and the CATIA part numbers of
  // the child products (duplicates removed, joined). A child without QKTILinkToQkt gives null.
  static CATError* NoBomChildNodesAllowed(const CATUnicodeString& iusNodeType, const CATUnicodeString& iusPartNumber,
                                          const CATListValCATBaseUnknown_var& iBomChildNodes);
  // QKTInformation "CreatedPdmRelation_1112": the description texts of the relation and its two objects.
  static CATError* CreatedPdmRelation(const QKTIPdmRelNode_var& ispIPdmRelNode,
                                      const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft,
                                      const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight);

  // ---- Server messages and faults ----
  // "InformationFromPdm_1079" (QKTInformation), "WarningFromPdm_1080" (QKTWarning) or
  // "ErrorFromPdm_1081" (QKTError, also for an invalid type) with the server's text.
  static CATError* MessageFromPdm(const QKTPdmMessage& iPdmMessage);
  // Lists the messages of a response in the application's information list.
  static HRESULT AddMessagesFromPdmToInfoListDialog(const CATIDOMDocument_var& spIDOMDocument);
  static HRESULT AddMessagesFromPdmToInfoListDialog(CATUnicodeString* pusXmlResponseString);
  // QKTError "XmlResponse_1004" of a server fault: the cleaned detail, else the catalog text of the
  // fault text, else the fault text. With ibReport set (and a fault other than "SESSION_TIMEOUT")
  // the message is also listed in the information list.
  static CATError* XmlResponseError(const CATUnicodeString& iusNotUsed, const CATUnicodeString& iusFaultString,
                                    const CATUnicodeString& iusFaultDetail, const unsigned char& ibReport);
  // QKTError "InvokeError_1068" of a failed server method: class, method, and the fault (its catalog
  // text or itself) followed by ": " and the detail when there is one.
  static CATError* InvokeError(const CATUnicodeString& iusClassName, const CATUnicodeString& iusMethodName,
                               const CATUnicodeString& iusNotUsed, const CATUnicodeString& iusFaultString,
                               const CATUnicodeString& iusFaultDetail, const unsigned char& ibReport);
  // QKTInformation "Timeout_1005" whose information text is "SESSION_TIMEOUT": the PDM session expired.
  static CATError* TimeoutInformation();
  // Whether the error tells that the PDM session expired (TimeoutInformation), told by the cause
  // the message carries: the user learns it from the question to log in again, not from a box or
  // a list of its own.
  static bool IsSessionTimeout(const CATError* ipError);
  // Whether the error is the PDM's refusal of a request (a fault it answered, XmlResponseError),
  // told by the cause the message carries.
  static bool IsPdmRefusal(const CATError* ipError);
  // Whether the error is one of the add-in's messages and carries that cause (null: false); the
  // same for the error attached to a failure's HRESULT. Code chooses its path by these, never by
  // a message's id or text.
  static bool HasCause(const CATError* ipError, QKTMessage::Cause iCause);
  static bool FailedWithCause(HRESULT iRC, QKTMessage::Cause iCause);
  // QKTInformation "CouldNotDeleteUsedNode_1146": the PDM object (its CATIA part number) is still
  // used in the CATIA session and was not deleted; null when the part number cannot be read.
  static CATError* CouldNotDeleteUsedNodeInformation(const QKTIPdmObjNode_var& ispIPdmObjNode);

  // ---- Other operations ----
  // 1 when the error attached to iRC has exactly the message id iusMessageId, else 0.
  static unsigned char ErrorHasMessageId(long iRC, const CATUnicodeString& iusMessageId);
  // The text that the confirmation of a PDM update adds about the objects to be created; empty
  // for an empty list.
  static HRESULT BuildConfirmPdmUpdateMsg(const CATListValCATUnicodeString& iObjectNames,
                                          const CATUnicodeString& iusAutonameRule,
                                          CATUnicodeString* pusUpdateMsgString);

  // ---- Messages about products and documents ----
  // Product text: part number, " ( ", instance name, " )" (an empty name when it cannot be read;
  // an empty text when the product cannot be read at all).
  // QKTInformation "PsnNodeHasNoLinkToQkt_1049": the product is not linked to the PDM.
  static CATError* PsnNodeHasNoLinkToQkt(const CATIProduct_var& spIProduct);
  // QKTWarning "PsnEmbeddedComponentNotSupported_1050".
  static CATError* PsnEmbeddedComponentNotSupported(const CATIProduct_var& spIProduct);
  // QKTWarning "PsnNodeHasNoShapeRep_1051".
  static CATError* PsnNodeHasNoShapeRep(const CATIProduct_var& spIProduct);
  // QKTWarning "PartNumberAlreadyExistsInStructure_1083": the document's file name and iusPartNumber.
  static CATError* PartNumberAlreadyExistsWarning(const CATDocument& iDocument, const CATUnicodeString& iusPartNumber);
  // QKTInformation "CreatePdmFileObjectAndRelateToPart_1086": the display name of the class and
  // the product's part number (empty for a null product).
  static CATError* CreatePdmFileObjectAndRelateToPart(const CATUnicodeString& iusClassName,
                                                      const CATIProduct_var& spIProduct);
  // QKTError "CatiaDocumentCouldNotBeOpened_1094": the document's display name (empty for null).
  static CATError* CatiaDocumentCouldNotBeOpened(const CATDocument* pDocument);
  // QKTInformation "NoDuplicateFileNotExistingInPdm_1143", "NoDuplicateNotLoadedFromPdm_1144",
  // "NoDuplicateFileIsDirty_1145": the product's node text, or the document's file name (a null
  // document gives null).
  static CATError* NoDuplicateFileNotExistingInPdmInformation(const CATIProduct_var& spIProduct);
  static CATError* NoDuplicateFileNotExistingInPdmInformation(const CATDocument* pDocument);
  static CATError* NoDuplicateNotLoadedFromPdmInformation(const CATIProduct_var& spIProduct);
  static CATError* NoDuplicateNotLoadedFromPdmInformation(const CATDocument* pDocument);
  static CATError* NoDuplicateFileIsDirtyInformation(const CATIProduct_var& spIProduct);
  static CATError* NoDuplicateFileIsDirtyInformation(const CATDocument* pDocument);
  // QKTInformation "RefreshPsnNode1_1072": the instance text (parent part number "/" instance
  // name), the text and the file name of the structure's root. The list form takes the key
  // "RefreshPsnNode2_1073" with the list joined when it has two or more entries, else 1072 with
  // its one entry or "-".
  static CATError* RefreshPsnNode(const CATIProduct_var& spIProduct, const CATUnicodeString& iusText);
  static CATError* RefreshPsnNode(const CATIProduct_var& spIProduct, const CATListValCATUnicodeString& iTexts);
  // QKTInformation "ReplacePsnNode_1076": the instance name and the parent part number (the text
  // takes no part).
  static CATError* ReplacePsnNode(const CATIProduct_var& spIProduct, const CATUnicodeString& iusText);

  // ---- Responses refused by the PDM graph (nothing of them was taken) ----
  // QKTError "ResponseFunctionCount_1190": the response holds iCount "function" elements, not one.
  static CATError* ResponseFunctionCountError(int iCount);
  // QKTError "ResponseEmptyValue_1191": an element iElement of the response has an empty iWhat.
  static CATError* ResponseEmptyValueError(const CATUnicodeString& iElement, const CATUnicodeString& iWhat);
  // QKTError "ResponseKindMismatch_1192": the key iKey comes as iKind (object or relation) but is
  // the other kind in the PDM data or elsewhere in the same response.
  static CATError* ResponseKindMismatchError(const CATUnicodeString& iKey, const CATUnicodeString& iKind,
                                             const CATUnicodeString& iOtherKind);
  // QKTError "ResponseClassNotDefined_1193": the class iClass of iKey is no class of the schema.
  static CATError* ResponseClassNotDefinedError(const CATUnicodeString& iClass, const CATUnicodeString& iKey);
  // QKTError "ResponseRelationWithoutClass_1194": the relation iKey has no attribute iAttr.
  static CATError* ResponseRelationWithoutClassError(const CATUnicodeString& iKey, const CATUnicodeString& iAttr);
  // QKTError "ResponseAttributeRefused_1195": the node iKey carries the attribute iAttr in a form
  // no node can hold (its name a second time, a type of no known kind, an object attribute
  // without its one object).
  static CATError* ResponseAttributeRefusedError(const CATUnicodeString& iKey, const CATUnicodeString& iAttr);
  // QKTWarning "PdmWindowNodeNotRefreshed_1197": the refresh of a PDM window could not ask the PDM
  // for what is below the object shown as iDisplayString; it shows what it showed before.
  static CATError* PdmWindowNodeNotRefreshed(const CATUnicodeString& iDisplayString);
  // QKTWarning "PdmWindowFileDataNotRefreshed_1198": the PDM refused the refresh of the data (the
  // file data among them) of the objects a PDM window shows.
  static CATError* PdmWindowFileDataNotRefreshed();
  // QKTError "SyncResponseFileWithoutRecord_1196": the answer to the synchronization of the group
  // iPartNumber holds the CATIA file iFile (a part number), which the request did not send.
  static CATError* SyncResponseFileWithoutRecordError(const CATUnicodeString& iPartNumber, const CATUnicodeString& iFile);

  // ---- Relations created in PDM windows ----
  // QKTInformation "RelationCreatedTreesRefreshed_1251": the relation of class iusRelationClass
  // was created in the PDM system; showing it in the rep trees failed at first and the trees
  // were refreshed.
  static CATError* RelationCreatedTreesRefreshedInformation(const CATUnicodeString& iusRelationClass);

  // ---- Items created from a product ----
  // QKTError "CreateItemWithProduct_1256": the CATIA properties of the product iusPartNumber
  // cannot be read for a create request, so nothing is sent.
  static CATError* CreateItemWithProductError(const CATUnicodeString& iusPartNumber);

 private:
  // The product text: the part number and, with the flag, " ( " instance name " )". Failures
  // are traced and leave the text as it was.
  static void PsnNodeToString(const CATIProduct_var& spIProductOnPsnNode, CATUnicodeString* pusPsnNodeString,
                              unsigned char ibWithInstanceName);
  // Appends the entries to *pusString, each followed by ", " and a line break (the last by a line
  // break alone); after entry iLimit + 1 "..." and a line break end the text.
  static void StringListToString(const CATListValCATUnicodeString& iList, CATUnicodeString* pusString, int iLimit);
};

#endif

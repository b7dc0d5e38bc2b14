// Messages of responses that the PDM graph refuses as a whole.
#include "CATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTMessageUtil.h"
#include "QKTMessageUtilFrame.h"

// Message parameters are texts, so the count is first written out as one: a count of 3 becomes
// "3". No range is checked, so zero or a negative number is shown as it is.
CATError* QKTMessageUtil::ResponseFunctionCountError(int iCount) {
  QKTDebugUtil debug("QKTMessageUtil::ResponseFunctionCountError", 0);
  CATUnicodeString usCount;
  usCount.BuildFromNum(iCount);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ResponseFunctionCountError",
                                      "QKTMessageUtil.ResponseFunctionCount_1190", {usCount});
}

// Like its neighbours it only pairs a message id with its parameters; the wording lies in the
// catalog. The parameters are positional, so a new order here needs the same change in the catalog
// text.
CATError* QKTMessageUtil::ResponseEmptyValueError(const CATUnicodeString& iElement, const CATUnicodeString& iWhat) {
  QKTDebugUtil debug("QKTMessageUtil::ResponseEmptyValueError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ResponseEmptyValueError", "QKTMessageUtil.ResponseEmptyValue_1191",
                                      {iElement, iWhat});
}

// The key comes first, followed by the two kinds that disagree. All three are plain strings, so
// the compiler does not notice when a caller swaps them.
CATError* QKTMessageUtil::ResponseKindMismatchError(const CATUnicodeString& iKey, const CATUnicodeString& iKind,
                                                    const CATUnicodeString& iOtherKind) {
  QKTDebugUtil debug("QKTMessageUtil::ResponseKindMismatchError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ResponseKindMismatchError",
                                      "QKTMessageUtil.ResponseKindMismatch_1192", {iKey, iKind, iOtherKind});
}

// Here the class stands before the key, while the other messages about a key put the key first.
// Take care when copying a call from one to another.
CATError* QKTMessageUtil::ResponseClassNotDefinedError(const CATUnicodeString& iClass, const CATUnicodeString& iKey) {
  QKTDebugUtil debug("QKTMessageUtil::ResponseClassNotDefinedError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ResponseClassNotDefinedError",
                                      "QKTMessageUtil.ResponseClassNotDefined_1193", {iClass, iKey});
}

// Takes the same two parameters as ResponseAttributeRefusedError. Only the id tells the two apart,
// so it must not be shared.
CATError* QKTMessageUtil::ResponseRelationWithoutClassError(const CATUnicodeString& iKey, const CATUnicodeString& iAttr) {
  QKTDebugUtil debug("QKTMessageUtil::ResponseRelationWithoutClassError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ResponseRelationWithoutClassError",
                                      "QKTMessageUtil.ResponseRelationWithoutClass_1194", {iKey, iAttr});
}

// Both values are passed on without a check, so an empty key or attribute name would leave a gap
// in the sentence the user reads.
CATError* QKTMessageUtil::ResponseAttributeRefusedError(const CATUnicodeString& iKey, const CATUnicodeString& iAttr) {
  QKTDebugUtil debug("QKTMessageUtil::ResponseAttributeRefusedError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::ResponseAttributeRefusedError",
                                      "QKTMessageUtil.ResponseAttributeRefused_1195", {iKey, iAttr});
}

// Names the part first and then the file, so that the user can find the record concerned from
// either of them.
CATError* QKTMessageUtil::SyncResponseFileWithoutRecordError(const CATUnicodeString& iPartNumber,
                                                             const CATUnicodeString& iFile) {
  QKTDebugUtil debug("QKTMessageUtil::SyncResponseFileWithoutRecordError", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::SyncResponseFileWithoutRecordError",
                                      "QKTMessageUtil.SyncResponseFileWithoutRecord_1196", {iPartNumber, iFile});
}

// A warning and not an error. QKTPromptUtil therefore shows it with the warning icon and title,
// and ShowCaughtError, which traces the text of errors alone, does not trace it.
CATError* QKTMessageUtil::PdmWindowNodeNotRefreshed(const CATUnicodeString& iDisplayString) {
  QKTDebugUtil debug("QKTMessageUtil::PdmWindowNodeNotRefreshed", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::PdmWindowNodeNotRefreshed",
                                        "QKTMessageUtil.PdmWindowNodeNotRefreshed_1197", {iDisplayString});
}

// The empty list means that the catalog text is used as it stands. A placeholder added to that
// text would need a parameter here as well.
CATError* QKTMessageUtil::PdmWindowFileDataNotRefreshed() {
  QKTDebugUtil debug("QKTMessageUtil::PdmWindowFileDataNotRefreshed", 0);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::PdmWindowFileDataNotRefreshed",
                                        "QKTMessageUtil.PdmWindowFileDataNotRefreshed_1198", {});
}

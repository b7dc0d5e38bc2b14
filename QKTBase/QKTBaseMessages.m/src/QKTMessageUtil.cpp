#include "QKTMessageUtil.h"

#include <new>

#include "CATError.h"
#include "CATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTError.h"
#include "QKTInformation.h"
#include "QKTWarning.h"

#define QKT_USER_MESSAGES "QKTUserMessages"

CATError* QKTMessageUtil::EnvVarNotDefinedWarning(const CATUnicodeString& iEnvVarName) {
  QKTDebugUtil debug("QKTMessageUtil::EnvVarNotDefinedWarning", 0);
  CATTry {
    QKTWarning* pWarning = new (std::nothrow) QKTWarning("QKTMessageUtil.EnvVarNotDefined_1001", QKT_USER_MESSAGES);
    QKT_ASSERT_THROW(pWarning != NULL);
    pWarning->SetNLSParameters(1, &iEnvVarName);
    return pWarning;
  }
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTMessageUtil::EnvVarNotDefinedWarning FAILED");
    return NULL;
  }
  CATEndTry
}

CATError* QKTMessageUtil::XmlElementMissingError(const CATUnicodeString& iName) {
  QKTDebugUtil debug("QKTMessageUtil::XmlElementMissingError", 0);
  CATTry {
    QKTError* pMessage = new (std::nothrow) QKTError("QKTMessageUtil.XmlElementMissing_1006", QKT_USER_MESSAGES);
    QKT_ASSERT_THROW(pMessage != NULL);
    pMessage->SetNLSParameters(1, &iName);
    return pMessage;
  }
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTMessageUtil::XmlElementMissingError FAILED");
    return NULL;
  }
  CATEndTry
}

CATError* QKTMessageUtil::ExMapDirDoesNotExistWarning(const CATUnicodeString& iPath) {
  QKTDebugUtil debug("QKTMessageUtil::ExMapDirDoesNotExistWarning", 0);
  CATTry {
    QKTWarning* pMessage = new (std::nothrow) QKTWarning("QKTMessageUtil.ExMapDirDoesNotExist_1015", QKT_USER_MESSAGES);
    QKT_ASSERT_THROW(pMessage != NULL);
    pMessage->SetNLSParameters(1, &iPath);
    return pMessage;
  }
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTMessageUtil::ExMapDirDoesNotExistWarning FAILED");
    return NULL;
  }
  CATEndTry
}

CATError* QKTMessageUtil::ExMapDirPathEndsWithSeparator(const CATUnicodeString& iPath) {
  QKTDebugUtil debug("QKTMessageUtil::ExMapDirPathEndsWithSeparator", 0);
  CATTry {
    QKTWarning* pMessage = new (std::nothrow) QKTWarning("QKTMessageUtil.ExMapDirPathEndsWithSeparator_1036", QKT_USER_MESSAGES);
    QKT_ASSERT_THROW(pMessage != NULL);
    pMessage->SetNLSParameters(1, &iPath);
    return pMessage;
  }
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTMessageUtil::ExMapDirPathEndsWithSeparator FAILED");
    return NULL;
  }
  CATEndTry
}

CATError* QKTMessageUtil::SchemaInitError(const CATUnicodeString& iText) {
  QKTDebugUtil debug("QKTMessageUtil::SchemaInitError", 0);
  CATTry {
    QKTError* pMessage = new (std::nothrow) QKTError("QKTMessageUtil.SchemaInitError_1129", QKT_USER_MESSAGES);
    QKT_ASSERT_THROW(pMessage != NULL);
    pMessage->SetNLSParameters(1, &iText);
    return pMessage;
  }
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTMessageUtil::SchemaInitError FAILED");
    return NULL;
  }
  CATEndTry
}

CATError* QKTMessageUtil::UnsafeFileNameError(const CATUnicodeString& iFileName) {
  QKTDebugUtil debug("QKTMessageUtil::UnsafeFileNameError", 0);
  CATTry {
    QKTError* pMessage = new (std::nothrow) QKTError("QKTMessageUtil.UnsafeFileName_1150", QKT_USER_MESSAGES);
    QKT_ASSERT_THROW(pMessage != NULL);
    pMessage->SetNLSParameters(1, &iFileName);
    return pMessage;
  }
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTMessageUtil::UnsafeFileNameError FAILED");
    return NULL;
  }
  CATEndTry
}

CATError* QKTMessageUtil::NoMainCatiaFileClassDefinedWarning(const CATUnicodeString& iPartClass) {
  QKTDebugUtil debug("QKTMessageUtil::NoMainCatiaFileClassDefinedWarning", 0);
  CATTry {
    QKTWarning* pWarning = new (std::nothrow) QKTWarning("QKTMessageUtil.NoMainCatiaFileClassDefined_1026", QKT_USER_MESSAGES);
    QKT_ASSERT_THROW(pWarning != NULL);
    pWarning->SetNLSParameters(1, &iPartClass);
    return pWarning;
  }
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTMessageUtil::NoMainCatiaFileClassDefinedWarning FAILED");
    return NULL;
  }
  CATEndTry
}

CATError* QKTMessageUtil::CouldNotFindFittingPdmTree(const CATUnicodeString& iPartType, const CATUnicodeString& iClassName) {
  QKTDebugUtil debug("QKTMessageUtil::CouldNotFindFittingPdmTree", 0);
  CATTry {
    QKTInformation* pInformation = new (std::nothrow) QKTInformation("QKTMessageUtil.CouldNotFindFittingPdmTree_1067", QKT_USER_MESSAGES);
    QKT_ASSERT_THROW(pInformation != NULL);
    pInformation->SetNLSParameters(2, &iPartType, &iClassName);
    return pInformation;
  }
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTMessageUtil::CouldNotFindFittingPdmTree FAILED");
    return NULL;
  }
  CATEndTry
}

CATError* QKTMessageUtil::KeyAlreadyExistsInTableError(const CATUnicodeString& iKey) {
  QKTDebugUtil debug("QKTMessageUtil::KeyAlreadyExistsInTableError", 0);
  CATTry {
    QKTError* pMessage = new (std::nothrow) QKTError("QKTMessageUtil.KeyAlreadyExistsInTable_1121", QKT_USER_MESSAGES);
    QKT_ASSERT_THROW(pMessage != NULL);
    pMessage->SetNLSParameters(1, &iKey);
    return pMessage;
  }
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTMessageUtil::KeyAlreadyExistsInTableError FAILED");
    return NULL;
  }
  CATEndTry
}

CATError* QKTMessageUtil::ProcessCreationFailed() {
  QKTDebugUtil debug("QKTMessageUtil::ProcessCreationFailed", 0);
  CATTry {
    QKTInformation* pMessage = new (std::nothrow) QKTInformation("QKTMessageUtil.ProcessCreationFailed_1105", QKT_USER_MESSAGES);
    QKT_ASSERT_THROW(pMessage != NULL);
    return pMessage;
  }
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTMessageUtil::ProcessCreationFailed FAILED");
    return NULL;
  }
  CATEndTry
}

CATError* QKTMessageUtil::ProcessTimeLimitReachedError(const CATUnicodeString& iProgram, const CATUnicodeString& iSeconds) {
  QKTDebugUtil debug("QKTMessageUtil::ProcessTimeLimitReachedError", 0);
  CATTry {
    QKTError* pMessage = new (std::nothrow) QKTError("QKTMessageUtil.ProcessTimeLimitReached_1151", QKT_USER_MESSAGES);
    QKT_ASSERT_THROW(pMessage != NULL);
    pMessage->SetNLSParameters(2, &iProgram, &iSeconds);
    return pMessage;
  }
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTMessageUtil::ProcessTimeLimitReachedError FAILED");
    return NULL;
  }
  CATEndTry
}

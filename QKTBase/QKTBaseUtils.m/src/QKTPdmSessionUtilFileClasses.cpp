// CATIA file classes and document types of the PDM session, read afresh from the session
// attributes.
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTPdmSessionUtil.h"
#include "QKTStringUtil.h"

namespace {

// PDM class attribute and check-in/out format attribute of the classes 1 to 6.
struct FileClassAttributes {
  // Names the session attribute, not a PDM class itself. It is read both as a single string and as
  // a list, depending on the method.
  const char* pdmClass;
  // Only GetCatiaPdmDocumentInformation uses this name; the list and membership queries work with
  // pdmClass alone.
  const char* format;
};
// Indexed directly with the QKTCatiaFileClass value, so the row order must follow the enum. Row 0
// is a filler that keeps class 1 at index 1. A new class needs its row here together with a change
// to the range checks that guard each access.
const FileClassAttributes kFileClassAttributes[] = {{"", ""},
                                                    {"CATProductType", "CATProductCheckInOutFormat"},
                                                    {"CATPartType", "CATPartCheckInOutFormat"},
                                                    {"CATDrawingType", "CATDrawingCheckInOutFormat"},
                                                    {"DVZArchiveType", "DVZArchiveCheckInOutFormat"},
                                                    {"CATCgrType", "CATCgrCheckInOutFormat"},
                                                    {"CATDesignTableType", "CATDesignTableCheckInOutFormat"}};

// Separates product, part and drawing from the rest. For these three a missing PDM class attribute
// is treated more strictly: it goes through QKT_CHECK_HR or is traced, where other classes may
// pass quietly.
bool IsMainFileClass(const QKTCatiaFileClass& iClass) {
  return iClass == QKT_CATIAFILECLASS_CATPRODUCT || iClass == QKT_CATIAFILECLASS_CATPART ||
         iClass == QKT_CATIAFILECLASS_CATDRAWING;
}

}  // namespace

// Looks up the table row of the file class and reads up to two session attributes as whole
// strings. Either output pointer may be null, and its attribute is then not read at all. A success
// result does not prove that both strings were found, because some missing attributes are only
// traced.
HRESULT QKTPdmSessionUtil::GetCatiaPdmDocumentInformation(const QKTCatiaFileClass& CatiaFileClass,
                                                          CATUnicodeString* pusPdmClass,
                                                          CATUnicodeString* pusCheckInOutFormat) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetCatiaPdmDocumentInformation", 0);
  QKT_ASSERT(CatiaFileClass != QKT_CATIAFILECLASS_INVALID);
  if (CatiaFileClass == QKT_CATIAFILECLASS_V4MODEL) QKT_RETURN_FAIL;
  // The upper bound is the design table class because the table ends there. Without this check a
  // larger class value would index past the last row.
  if (CatiaFileClass < QKT_CATIAFILECLASS_FIRST || CatiaFileClass > QKT_CATIAFILECLASS_DESIGNTABLE) {
    QKT_TRACE("QKTPdmSessionUtil::GetCatiaPdmDocumentInformation -> type <" + QKTStringUtil::IntText(CatiaFileClass) +
              "> not supported !");
    QKT_RETURN_FAIL;
  }
  const FileClassAttributes& attrs = kFileClassAttributes[CatiaFileClass];
  // Archives are the most lenient case: both attributes may be missing, and both reads pass 0
  // instead of 1 as the last argument.
  const bool bArchive = CatiaFileClass == QKT_CATIAFILECLASS_ARCHIVE;
  if (pusPdmClass) {
    const HRESULT hr = GetPdmSessionStringAttributeInternal(attrs.pdmClass, pusPdmClass, bArchive ? 0 : 1);
    if (FAILED(hr)) {
      // The outcome depends on the class: a main class reports the original error, a design table
      // fails plainly, and an archive or cgr carries on to the format below.
      if (IsMainFileClass(CatiaFileClass)) QKT_CHECK_HR(hr, "GetPdmSessionStringAttributeInternal");
      if (CatiaFileClass == QKT_CATIAFILECLASS_DESIGNTABLE) QKT_RETURN_FAIL;
      // Archives and cgr files may have no PDM class in a session.
      QKT_TRACE(CATUnicodeString("QKTPdmSessionUtil::GetCatiaPdmDocumentInformation -> ") + attrs.pdmClass +
                " not found");
    }
  }
  // The format is stricter than the class: only an archive may lack it. For example, a cgr without
  // CATCgrType gets this far, but if CATCgrCheckInOutFormat is missing too, the error goes to
  // QKT_CHECK_HR.
  if (pusCheckInOutFormat) {
    const HRESULT hr = GetPdmSessionStringAttributeInternal(attrs.format, pusCheckInOutFormat, bArchive ? 0 : 1);
    if (FAILED(hr)) {
      if (!bArchive) QKT_CHECK_HR(hr, "GetPdmSessionStringAttributeInternal");
      QKT_TRACE(CATUnicodeString("QKTPdmSessionUtil::GetCatiaPdmDocumentInformation -> ") + attrs.format +
                " not found");
    }
  }
  QKT_RETURN_OK;
}

// Reads the same pdmClass attribute as GetCatiaPdmDocumentInformation, but as a list of PDM
// classes. On success the list has at least one entry. On failure *ppTypeList should not be used,
// since it may point to an empty list.
HRESULT QKTPdmSessionUtil::GetCatiaPdmDocumentTypePtrs(const QKTCatiaFileClass& CatiaFileClass,
                                                       CATListValCATUnicodeString** ppTypeList) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetCatiaPdmDocumentTypePtrs", 0);
  QKT_ASSERT(CatiaFileClass != QKT_CATIAFILECLASS_INVALID);
  QKT_ASSERT(ppTypeList != NULL);
  if (CatiaFileClass == QKT_CATIAFILECLASS_V4MODEL) QKT_RETURN_FAIL;
  if (CatiaFileClass < QKT_CATIAFILECLASS_FIRST || CatiaFileClass > QKT_CATIAFILECLASS_DESIGNTABLE) {
    QKT_TRACE("QKTPdmSessionUtil::GetCatiaPdmDocumentTypePtrs -> type <" + QKTStringUtil::IntText(CatiaFileClass) +
              "> not supported (1) !");
    QKT_RETURN_FAIL;
  }
  // A class the session does not set is a plain "none": the only caller reads it as such.
  if (FAILED(GetPdmSessionListAttributeInternal(kFileClassAttributes[CatiaFileClass].pdmClass, ppTypeList,
                                                IsMainFileClass(CatiaFileClass) ? 1 : 0)))
    QKT_RETURN_FAIL;
  // An empty list counts as failure, just like an attribute that is not set, so callers need to
  // handle only one "none" case.
  if ((*ppTypeList)->Size() == 0) {
    QKT_TRACE("QKTPdmSessionUtil::GetCatiaPdmDocumentTypePtrs -> type <" + QKTStringUtil::IntText(CatiaFileClass) +
              "> not supported (2) !");
    QKT_RETURN_FAIL;
  }
  QKT_RETURN_OK;
}

// The CGM format belongs to no file class in the table, so its attribute name is given directly. A
// failed read is reported as an error, with no lenient case.
HRESULT QKTPdmSessionUtil::GetCatCgmFileFormat(CATUnicodeString* pusCatCgmFileFormat) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetCatCgmFileFormat", 0);
  QKT_ASSERT(pusCatCgmFileFormat != NULL);
  QKT_CHECK_HR(GetPdmSessionStringAttributeInternal("CATCgmCheckInOutFormat", pusCatCgmFileFormat, 1),
               "GetPdmSessionStringAttributeInternal");
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetPdfFileFormat(CATUnicodeString* pusPdfFileFormat) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetPdfFileFormat", 0);
  QKT_ASSERT(pusPdfFileFormat != NULL);
  QKT_CHECK_HR(GetPdmSessionStringAttributeInternal("CATPdfCheckInOutFormat", pusPdfFileFormat, 1),
               "GetPdmSessionStringAttributeInternal");
  QKT_RETURN_OK;
}

// Answers several questions from one list lookup; each output pointer may be null if that answer
// is not wanted. When the session has no PDM classes for the file class, the method returns
// success and writes none of the outputs, so callers must initialise them beforehand.
HRESULT QKTPdmSessionUtil::GetCatiaFileClassInfo(const QKTCatiaFileClass& CatiaFileClass,
                                                 CATUnicodeString* pusFirstPdmClass, unsigned char* pbMoreThanOneClass,
                                                 CATListValCATUnicodeString** ppClassList, const QKTBomType& BomType,
                                                 unsigned char* pbIsBomFileClass) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetCatiaFileClassInfo", 0);
  QKT_ASSERT((CatiaFileClass >= QKT_CATIAFILECLASS_FIRST) && (CatiaFileClass <= QKT_CATIAFILECLASS_LAST));
  QKT_ASSERT((BomType == QKT_BOM_TYPE_NONBOM) || (BomType == QKT_BOM_TYPE_BOM));
  CATListValCATUnicodeString* pList = NULL;
  if (FAILED(GetCatiaPdmDocumentTypePtrs(CatiaFileClass, &pList)) || !pList) {
    // The class has no PDM classes in this session: no answer, and no failure.
    if (IsMainFileClass(CatiaFileClass) || CatiaFileClass == QKT_CATIAFILECLASS_ARCHIVE) {
      QKT_TRACE("QKTPdmSessionUtil::GetCatiaFileClassInfo -> QKTPdmSessionUtil::GetCatiaPdmDocumentTypePtrs (" +
                QKTStringUtil::IntText(CatiaFileClass) + ") !");
    }
    QKT_RETURN_OK;
  }
  // Only products and parts can be BOM file classes, and for them UseBomPartStructure decides.
  // Every other class that reaches this point gets 0.
  if (pbIsBomFileClass) {
    *pbIsBomFileClass = (CatiaFileClass == QKT_CATIAFILECLASS_CATPRODUCT || CatiaFileClass == QKT_CATIAFILECLASS_CATPART)
                            ? UseBomPartStructure()
                            : 0;
  }
  const int n = pList->Size();
  // CATIA lists count from 1, so the first class is at index 1, not 0.
  if (pusFirstPdmClass && n > 0) *pusFirstPdmClass = (*pList)[1];
  // One entry gives 0; three entries give 1.
  if (pbMoreThanOneClass) *pbMoreThanOneClass = n > 1 ? 1 : 0;
  // Passes on the list pointer itself, not a copy. The callers in this class only read the list
  // and do not delete it.
  if (ppClassList) *ppClassList = pList;
  QKT_RETURN_OK;
}

// Tests membership in two steps: first against the entries of the class list, then against the
// attribute's whole value. Success means only that the question was answered; the answer is in
// *pbIsCatiaFileClass, which is 0 unless one of the steps matches.
HRESULT QKTPdmSessionUtil::IsCatiaFileClass(const QKTCatiaFileClass& CatiaFileClass, const CATUnicodeString& usClass,
                                            unsigned char* pbIsCatiaFileClass) {
  QKTDebugUtil debug("QKTPdmSessionUtil::IsCatiaFileClass", 0);
  QKT_ASSERT(CatiaFileClass != QKT_CATIAFILECLASS_INVALID);
  QKT_ASSERT(usClass != "");
  QKT_ASSERT(pbIsCatiaFileClass != NULL);
  *pbIsCatiaFileClass = 0;
  // Must start as NULL, because GetCatiaFileClassInfo can succeed without setting it. The range
  // test in the condition below comes first so that its assertion on the class range is not hit.
  CATListValCATUnicodeString* pList = NULL;
  if (CatiaFileClass >= QKT_CATIAFILECLASS_FIRST && CatiaFileClass <= QKT_CATIAFILECLASS_LAST &&
      SUCCEEDED(GetCatiaFileClassInfo(CatiaFileClass, NULL, NULL, &pList, QKT_BOM_TYPE_NONBOM, NULL)) && pList &&
      pList->Locate(usClass) > 0) {
    *pbIsCatiaFileClass = 1;
    QKT_RETURN_OK;
  }
  // The class the session sets for the whole file class, read as GetCatiaPdmDocumentInformation
  // reads it; one that is not set is no failure of this question (and makes no error object).
  CATUnicodeString usWhole;
  // Starting from a failure value sends classes without a table row, such as the V4 model, past
  // the read and the comparison, leaving the answer at 0.
  HRESULT hr = E_FAIL;
  // Stops at the design table class rather than at LAST, as the value is about to index
  // kFileClassAttributes.
  if (CatiaFileClass >= QKT_CATIAFILECLASS_FIRST && CatiaFileClass <= QKT_CATIAFILECLASS_DESIGNTABLE &&
      CatiaFileClass != QKT_CATIAFILECLASS_V4MODEL)
    hr = GetPdmSessionStringAttributeInternal(kFileClassAttributes[CatiaFileClass].pdmClass, &usWhole,
                                              CatiaFileClass == QKT_CATIAFILECLASS_ARCHIVE ? 0 : 1);
  if (SUCCEEDED(hr)) {
    if (usWhole == usClass) *pbIsCatiaFileClass = 1;
  } else if (IsMainFileClass(CatiaFileClass) || CatiaFileClass == QKT_CATIAFILECLASS_ARCHIVE) {
    QKT_TRACE("QKTPdmSessionUtil::IsCatiaFileClass -> QKTPdmSessionUtil::GetCatiaPdmDocumentInformation (" +
              QKTStringUtil::IntText(CatiaFileClass) + ") failed");
  }
  QKT_RETURN_OK;
}

// Collects the PDM class names of six file classes into one list without duplicates. Design tables
// are not among them. Classes the session does not set add nothing and do not stop the collection.
HRESULT QKTPdmSessionUtil::GetAllCatiaFileClasses(CATListValCATUnicodeString* pAllCatiaFileClasses) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetAllCatiaFileClasses", 0);
  QKT_ASSERT(pAllCatiaFileClasses != NULL);
  // Earlier contents of the caller's list are dropped, so the result never mixes with an older
  // one.
  pAllCatiaFileClasses->RemoveAll();
  const QKTCatiaFileClass classes[] = {QKT_CATIAFILECLASS_CATPART,  QKT_CATIAFILECLASS_CATPRODUCT,
                                       QKT_CATIAFILECLASS_CATDRAWING, QKT_CATIAFILECLASS_ARCHIVE,
                                       QKT_CATIAFILECLASS_V4MODEL,  QKT_CATIAFILECLASS_CGR};
  const QKTBomType bomTypes[] = {QKT_BOM_TYPE_NONBOM, QKT_BOM_TYPE_BOM};
  for (const QKTCatiaFileClass& fileClass : classes) {
    for (const QKTBomType& bomType : bomTypes) {
      // Declared inside the loop so that it is NULL again on each pass. Otherwise a class without
      // an answer would append the previous class's names again.
      CATListValCATUnicodeString* pList = NULL;
      QKT_CHECK_HR(GetCatiaFileClassInfo(fileClass, NULL, NULL, &pList, bomType, NULL), "GetCatiaFileClassInfo");
      if (!pList) continue;
      for (int i = 1; i <= pList->Size(); ++i) pAllCatiaFileClasses->Append((*pList)[i]);
    }
  }
  // Each class is queried once per BOM type, so a part list of A and B is appended as A, B, A, B.
  // A name shared by two file classes repeats as well. This step reduces each to one entry.
  pAllCatiaFileClasses->RemoveDuplicates();
  QKT_RETURN_OK;
}

// Maps a CATIA document type to the first PDM class of its file class. An unknown type fails, but
// a known type without PDM classes in the session returns success and leaves *pusPdmClassName as
// it was.
HRESULT QKTPdmSessionUtil::CatDocTypeCatToPdm(const CATUnicodeString& usCatiaDocType,
                                              CATUnicodeString* pusPdmClassName, const unsigned char& bBom) {
  QKTDebugUtil debug("QKTPdmSessionUtil::CatDocTypeCatToPdm", 0);
  QKT_ASSERT(pusPdmClassName != NULL);
  struct Candidate {
    // A reference, so the table copies no strings; the constants it refers to only have to outlive
    // the call.
    const CATUnicodeString& docType;
    QKTCatiaFileClass fileClass;
  };
  const Candidate candidates[] = {{usCATPART, QKT_CATIAFILECLASS_CATPART},       {usCATPRODUCT, QKT_CATIAFILECLASS_CATPRODUCT},
                                  {usCATDRAWING, QKT_CATIAFILECLASS_CATDRAWING}, {usDVZARCHIVE, QKT_CATIAFILECLASS_ARCHIVE},
                                  {usCGR, QKT_CATIAFILECLASS_CGR},               {usDESIGNTABLE, QKT_CATIAFILECLASS_DESIGNTABLE},
                                  {usV4MODEL, QKT_CATIAFILECLASS_V4MODEL}};
  for (const Candidate& c : candidates) {
    if (usCatiaDocType != c.docType) continue;
    QKT_CHECK_HR(GetCatiaFileClassInfo(c.fileClass, pusPdmClassName, NULL, NULL,
                                       bBom ? QKT_BOM_TYPE_BOM : QKT_BOM_TYPE_NONBOM, NULL),
                 "GetCatiaFileClassInfo");
    QKT_RETURN_OK;
  }
  QKT_TRACE("QKTPdmSessionUtil::CatDocTypeCatToPdm -> unknown CATIA document type <" + usCatiaDocType + ">");
  QKT_RETURN_FAIL;
}

// The reverse mapping: asks each file class in turn whether it contains the PDM class and stops at
// the first that does.
HRESULT QKTPdmSessionUtil::CatDocTypePdmToCat(const CATUnicodeString& usPdmClassName,
                                              CATUnicodeString* pusCatiaDocType, QKTCatiaFileClass* pCatiaFileClass) {
  QKTDebugUtil debug("QKTPdmSessionUtil::CatDocTypePdmToCat", 0);
  QKT_ASSERT(pusCatiaDocType != NULL);
  struct Candidate {
    const CATUnicodeString& docType;
    QKTCatiaFileClass fileClass;
  };
  // The order decides ties. If the session lists the same PDM class for parts and products, the
  // answer is CATPART, because it is tried first.
  const Candidate candidates[] = {{usCATPART, QKT_CATIAFILECLASS_CATPART},       {usCATPRODUCT, QKT_CATIAFILECLASS_CATPRODUCT},
                                  {usCATDRAWING, QKT_CATIAFILECLASS_CATDRAWING}, {usDVZARCHIVE, QKT_CATIAFILECLASS_ARCHIVE},
                                  {usCGR, QKT_CATIAFILECLASS_CGR},               {usDESIGNTABLE, QKT_CATIAFILECLASS_DESIGNTABLE},
                                  {usV4MODEL, QKT_CATIAFILECLASS_V4MODEL}};
  for (const Candidate& c : candidates) {
    unsigned char bFound = 0;
    QKT_CHECK_HR(CatDocTypePdmToCatCheck(usPdmClassName, c.fileClass, c.docType, pusCatiaDocType, pCatiaFileClass,
                                         &bFound),
                 "CatDocTypePdmToCatCheck");
    if (bFound) QKT_RETURN_OK;
  }
  *pusCatiaDocType = "";
  // With no match the document type has been emptied, while *pCatiaFileClass keeps its previous
  // value.
  QKT_RETURN_FAIL;
}

// Tests one candidate for CatDocTypePdmToCat. The document type and file class are written only on
// a match, so the loop can pass the same output pointers for every candidate without a miss
// changing them.
HRESULT QKTPdmSessionUtil::CatDocTypePdmToCatCheck(const CATUnicodeString& usPdmClassName,
                                                   const QKTCatiaFileClass& CandidateClass,
                                                   const CATUnicodeString& usCandidateDocType,
                                                   CATUnicodeString* pusCatiaDocType,
                                                   QKTCatiaFileClass* pCatiaFileClass,
                                                   unsigned char* pbIsThisCatDocClass) {
  QKTDebugUtil debug("QKTPdmSessionUtil::CatDocTypePdmToCatCheck", 0);
  QKT_ASSERT(pbIsThisCatDocClass != NULL);
  QKT_CHECK_HR(IsCatiaFileClass(CandidateClass, usPdmClassName, pbIsThisCatDocClass), "IsCatiaFileClass");
  if (*pbIsThisCatDocClass) {
    if (pusCatiaDocType) *pusCatiaDocType = usCandidateDocType;
    if (pCatiaFileClass) *pCatiaFileClass = CandidateClass;
  }
  QKT_RETURN_OK;
}

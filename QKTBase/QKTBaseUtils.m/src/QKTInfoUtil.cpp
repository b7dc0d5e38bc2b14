// The "QktInfo" vocabulary: typed reads of the general entries, the client marks, versions,
// existence queries and the rights (see QKTInfoUtil.h).
#include "QKTInfoUtil.h"

#include <new>

#include "CATListOfCATUnicodeString.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTInfoUtilChecks.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTStringUtil.h"

namespace {

// One string read of an entry: a missing entry fails (no defined flag is asked), an empty
// value counts as present.
HRESULT ReadEntry(const QKTIPdmNode_var& spIPdmNode, const char* iName, CATUnicodeString* pusValue,
                  unsigned char ibTraceIfUndefined) {
  // The null pointer means that no defined flag is asked for, and the closing 1 lets an empty
  // value pass as present.
  return spIPdmNode->GetQktInfoAttr(iName, pusValue, ibTraceIfUndefined, NULL, 1);
}

// A text read whose failure is returned with the trace line.
HRESULT ReadTracedText(const QKTIPdmNode_var& spIPdmNodeOnQktNode, const char* iName, CATUnicodeString* pusValue) {
  // The handle is checked here on behalf of the public getters that pass theirs on unchecked.
  QKT_CHECK_VAR(spIPdmNodeOnQktNode);
  QKT_CHECK_HR(ReadEntry(spIPdmNodeOnQktNode, iName, pusValue, 1), "spIPdmNodeOnQktNode->GetQktInfoAttr");
  return S_OK;
}

// A right: granted only for a flag that says "true". A missing entry fails with the trace line
// and leaves the flag as it was.
HRESULT ReadRight(const QKTIPdmNode_var& spIPdmNodeOnQktNode, const char* iName, unsigned char* pbRight) {
  // A null node is an error and not a refusal: the caller gets a failure and must not read the
  // flag as an answer.
  QKT_CHECK_VAR(spIPdmNodeOnQktNode);
  CATUnicodeString usValue;
  QKT_CHECK_HR(ReadEntry(spIPdmNodeOnQktNode, iName, &usValue, 1), "spIPdmNodeOnQktNode->GetQktInfoAttr");
  unsigned char bFlag = 0;
  // An entry that is there but holds neither word, such as "yes" or an empty text, refuses the
  // right and the call still succeeds. "TRUE" grants it.
  if (FAILED(QKTInfoUtil::ParseQktInfoFlag(usValue, &bFlag))) bFlag = 0;
  *pbRight = bFlag ? 1 : 0;
  return S_OK;
}

// One of the existence queries of the CATIA texts.
HRESULT TextIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktNode, const char* iName, unsigned char iEmptyIsDefined,
                      unsigned char* pbAttributeIsDefined) {
  // The empty-text rule comes before the output in this helper but last in the query it calls;
  // mind the order when changing either.
  QKT_CHECK_HR(QKTInfoUtil::QktInfoAttributeIsDefined(spIPdmNodeOnQktNode, iName, pbAttributeIsDefined, iEmptyIsDefined),
               "QktInfoAttributeIsDefined");
  return S_OK;
}

}  // namespace

// Returns a failed call through CATError with an error object attached. An error already recorded
// for the code is used as it is; otherwise one is built that carries the text of the call, the
// line and the file.
HRESULT QKTInfoReturnFailedCallQuietly(HRESULT iRC, const char* iCallText, int iLine, const char* iFile) {
  CATError* pError = CATError::CATGetLastError(iRC, NULL);
  if (!pError) {
    CATUnicodeString usText(iCallText), usLine, usFile(iFile);
    usLine.BuildFromNum(iLine);
    // The nothrow form returns null when memory runs out, so the parameters are set only on an
    // object that exists.
    pError = new (std::nothrow) CATInternalError(QKT_HRESULT_FAILED_ERR, QKT_DEBUG_ERRORS_CATALOG);
    // The count 3 must match the number of texts passed, and their order is call, line, file.
    if (pError) pError->SetNLSParameters(3, &usText, &usLine, &usFile);
  }
  return CATError::GetReturn(2, pError, NULL, iFile, iLine);
}

// ---- Flags ---------------------------------------------------------------------------------------

HRESULT QKTInfoUtil::ParseQktInfoFlag(const CATUnicodeString& usValue, unsigned char* pbFlag) {
  // The flag is written only on success. Callers use that: they preset their own default and keep
  // it when the text is no flag.
  QKT_ASSERT(pbFlag != NULL);
  // Only the two words themselves, in any case: no blanks, no abbreviations, no numbers.
  if (usValue.GetLengthInChar() != 4 && usValue.GetLengthInChar() != 5) QKT_RETURN_FAIL;
  // Works on a copy, as the text belongs to the caller. Texts of other lengths are already out:
  // "1" has failed, "True" goes on and gives 1.
  CATUnicodeString usLower(usValue);
  usLower.ToLower();
  if (usLower == "true") {
    *pbFlag = 1;
    return S_OK;
  }
  if (usLower == "false") {
    *pbFlag = 0;
    return S_OK;
  }
  // The length test alone is not enough: " true" with a leading blank has five characters and gets
  // this far, but equals neither word.
  QKT_RETURN_FAIL;
}

// ---- CATIA texts and general entries ---------------------------------------------------------------

HRESULT QKTInfoUtil::GetCatiaInstanceDescriptionFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                        CATUnicodeString* pusInstanceDescription) {
  QKTDebugUtil debug("QKTInfoUtil::GetCatiaInstanceDescriptionFromPdm", 0);
  QKT_ASSERT(pusInstanceDescription != NULL);
  // The instance text is handed on as one piece, while the reference description below is split
  // into a list and joined again.
  return ReadTracedText(spIPdmNodeOnQktNode, "CatiaDescriptionInstance", pusInstanceDescription);
}

HRESULT QKTInfoUtil::GetCatiaReferenceDescriptionFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                         CATUnicodeString* pusReferenceDescription) {
  QKTDebugUtil debug("QKTInfoUtil::GetCatiaReferenceDescriptionFromPdm", 0);
  QKT_ASSERT(pusReferenceDescription != NULL);
  CATUnicodeString usValue;
  // Read into a local text, so the caller's description is not touched unless both the read and
  // the conversion succeed.
  QKT_CHECK_HR(ReadTracedText(spIPdmNodeOnQktNode, "CatiaDescriptionReference", &usValue),
               "spIPdmNodeOnQktNode->GetQktInfoAttr");
  CATListValCATUnicodeString Lines;
  // The entry holds a list packed in one string; this unpacks it into separate lines.
  QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoListAttrString(usValue, &Lines),
               "QKTStringUtil::ConvertQktInfoListAttrString");
  CATUnicodeString usJoined;
  // CATIA lists count from 1. The break goes in front of each line but the first, so none trails:
  // the lines "a", "", "b" give "a\n\nb", and an empty list gives an empty text.
  for (int i = 1; i <= Lines.Size(); ++i) {
    if (i > 1) usJoined += "\n";
    usJoined += Lines[i];
  }
  *pusReferenceDescription = usJoined;
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::GetCatiaNomenclatureFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                 CATUnicodeString* pusNomenclature) {
  QKTDebugUtil debug("QKTInfoUtil::GetCatiaNomenclatureFromPdm", 0);
  QKT_ASSERT(pusNomenclature != NULL);
  // An empty nomenclature is a successful read with an empty text; only a missing entry fails.
  return ReadTracedText(spIPdmNodeOnQktNode, "CatiaNomenclature", pusNomenclature);
}

HRESULT QKTInfoUtil::GetCatiaDefinitionFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                               CATUnicodeString* pusDefinition) {
  QKTDebugUtil debug("QKTInfoUtil::GetCatiaDefinitionFromPdm", 0);
  QKT_ASSERT(pusDefinition != NULL);
  return ReadTracedText(spIPdmNodeOnQktNode, "CatiaDefinition", pusDefinition);
}

HRESULT QKTInfoUtil::GetCatiaRevisionFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode, CATUnicodeString* pusRevision) {
  QKTDebugUtil debug("QKTInfoUtil::GetCatiaRevisionFromPdm", 0);
  QKT_ASSERT(pusRevision != NULL);
  // The revision is passed on as text, with no check of its form.
  return ReadTracedText(spIPdmNodeOnQktNode, "CatiaRevision", pusRevision);
}

HRESULT QKTInfoUtil::GetCatiaFileNameFromPdm(const QKTIPdmNode_var& spIPdmNodeOnFileObjectNode,
                                             CATUnicodeString* pusFileName) {
  QKTDebugUtil debug("QKTInfoUtil::GetCatiaFileNameFromPdm", 0);
  QKT_CHECK_VAR(spIPdmNodeOnFileObjectNode);
  QKT_ASSERT(pusFileName != NULL);
  // A missing file name is asked to be traced by the read itself (the 1), while the date below is
  // read with 0.
  QKT_CHECK_HR_QUIET(ReadEntry(spIPdmNodeOnFileObjectNode, "CatiaFileName", pusFileName, 1),
                     "spIPdmNodeOnFileObjectNode->GetQktInfoAttr");
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::GetLastModificationDateFromPdm(const QKTIPdmNode_var& spIPdmNodeOnFileObjectNode,
                                                    CATUnicodeString* pusPdmLastModificationDate) {
  QKTDebugUtil debug("QKTInfoUtil::GetLastModificationDateFromPdm", 0);
  QKT_CHECK_VAR(spIPdmNodeOnFileObjectNode);
  QKT_ASSERT(pusPdmLastModificationDate != NULL);
  // A missing date is still returned as a failure, but the read is told not to trace it. The date
  // stays text and is not parsed here.
  QKT_CHECK_HR_QUIET(ReadEntry(spIPdmNodeOnFileObjectNode, "QktLastUpdate", pusPdmLastModificationDate, 0),
                     "spIPdmNodeOnFileObjectNode->GetQktInfoAttr");
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::GetLastUpdateUserFromPdm(const QKTIPdmNode_var& spIPdmNodeOnFileObjectNode,
                                              CATUnicodeString* pusUser) {
  QKTDebugUtil debug("QKTInfoUtil::GetLastUpdateUserFromPdm", 0);
  QKT_CHECK_VAR(spIPdmNodeOnFileObjectNode);
  QKT_ASSERT(pusUser != NULL);
  // Any failure of the read ends as an empty text and success, so callers cannot tell a missing
  // user from an empty one. A null node has already failed above.
  if (FAILED(ReadEntry(spIPdmNodeOnFileObjectNode, "QktLastUpdateBy", pusUser, 0))) {
    CATError::CATCleanLastError();  // not said: the empty text
    *pusUser = "";
  }
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::GetQktPropertySetInfo(const QKTIPdmNode_var& spIPdmNodeOnQktNode, CATUnicodeString* pusPropertySet) {
  QKTDebugUtil debug("QKTInfoUtil::GetQktPropertySetInfo", 0);
  QKT_ASSERT(pusPropertySet != NULL);
  // Here a missing entry is a failure, unlike the part type below, which then comes back empty
  // with success.
  return ReadTracedText(spIPdmNodeOnQktNode, "QktPropertySet", pusPropertySet);
}

// Unlike the other text reads, this one accepts a null node: the output is emptied first, the read
// is skipped and the call succeeds with "".
HRESULT QKTInfoUtil::GetQktPartType(const QKTIPdmNode_var& spIPdmNodeOnQktNode, CATUnicodeString* pusQktPartType) {
  QKTDebugUtil debug("QKTInfoUtil::GetQktPartType", 0);
  QKT_ASSERT(pusQktPartType != NULL);
  *pusQktPartType = "";
  // A node without the entry, or without any "QktInfo" list, simply has no part type: the
  // failure of the read is dropped together with the error it left pending.
  if (!!spIPdmNodeOnQktNode && FAILED(ReadEntry(spIPdmNodeOnQktNode, "QktPartType", pusQktPartType, 0)))
    CATError::CATCleanLastError();
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::GetQktVersion(const QKTIPdmNode_var& spIPdmNodeOnQktNode, CATUnicodeString* pusQktVersion) {
  QKTDebugUtil debug("QKTInfoUtil::GetQktVersion", 0);
  QKT_ASSERT(pusQktVersion != NULL);
  QKT_CHECK_VAR(spIPdmNodeOnQktNode);
  // The version is an entry a node may lack, so the read does not trace it; the caller still
  // receives the failure and has to handle it.
  QKT_CHECK_HR_QUIET(ReadEntry(spIPdmNodeOnQktNode, "QktVersion", pusQktVersion, 0),
                     "spIPdmNodeOnQktNode->GetQktInfoAttr");
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::GetQktIdentifierIndexFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                  CATUnicodeString* pusIdentifierIndex) {
  QKTDebugUtil debug("QKTInfoUtil::GetQktIdentifierIndexFromPdm", 0);
  QKT_ASSERT(pusIdentifierIndex != NULL);
  return ReadTracedText(spIPdmNodeOnQktNode, "QktIdentifierIndex", pusIdentifierIndex);
}

HRESULT QKTInfoUtil::GetRelevantBaseClassFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                 CATUnicodeString* pusRelevantBaseClass) {
  QKTDebugUtil debug("QKTInfoUtil::GetRelevantBaseClassFromPdm", 0);
  QKT_ASSERT(pusRelevantBaseClass != NULL);
  QKT_CHECK_VAR(spIPdmNodeOnQktNode);
  // Handled like the version above: no trace for a missing entry, but a failed return.
  QKT_CHECK_HR_QUIET(ReadEntry(spIPdmNodeOnQktNode, "QktRelevantBaseClass", pusRelevantBaseClass, 0),
                     "spIPdmNodeOnQktNode->GetQktInfoAttr");
  QKT_RETURN_OK;
}

// ---- Client marks ------------------------------------------------------------------------------------

HRESULT QKTInfoUtil::GetActionIndex(const QKTIPdmNode_var& spIPdmNodeOnQktNode, int* pActionIndex) {
  QKTDebugUtil debug("QKTInfoUtil::GetActionIndex", 0);
  QKT_ASSERT(pActionIndex != NULL);
  QKT_CHECK_VAR(spIPdmNodeOnQktNode);
  CATUnicodeString usValue;
  // A node that was never given an index fails here; there is no default such as 0.
  QKT_CHECK_HR(ReadEntry(spIPdmNodeOnQktNode, "QktActionIndex", &usValue, 1), "spIPdmNodeOnQktNode->GetQktInfoAttr");
  int value = 0;
  // Converted into a local number and checked before the caller's index is written, so a text that
  // is no number leaves that index as it was.
  const int rc = usValue.ConvertToNum(&value, "%d");
  QKT_ASSERT(rc != 0);
  *pActionIndex = value;
  QKT_RETURN_OK;
}

// The counterpart of GetActionIndex: the node must be given and non-null, and the index is stored
// as text in its "QktInfo" entries.
HRESULT QKTInfoUtil::SetActionIndex(const int& iActionIndex, QKTIPdmNode_var* pspIPdmNodeOnQktNode) {
  QKTDebugUtil debug("QKTInfoUtil::SetActionIndex", 0);
  QKT_ASSERT(pspIPdmNodeOnQktNode != NULL);
  QKT_CHECK_VAR(*pspIPdmNodeOnQktNode);
  CATUnicodeString usValue;
  // The same "%d" format is used for reading, so the two must change together: 7 is stored as "7"
  // and read back as 7.
  const int rc = usValue.BuildFromNum(iActionIndex, "%d");
  QKT_ASSERT(rc != 0);
  QKT_CHECK_HR((*pspIPdmNodeOnQktNode)->SetQktInfoAttr("QktActionIndex", usValue),
               "(*pspIPdmNodeOnQktNode)->SetQktInfoAttr");
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::GetDownloadedAttribute(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatiaFileNode,
                                            unsigned char* pbDownloaded) {
  QKTDebugUtil debug("QKTInfoUtil::GetDownloadedAttribute", 0);
  QKT_ASSERT(pbDownloaded != NULL);
  // Asks the object for its node interface; the handle is null if the object was null or lacks
  // that interface, so the one check below covers both cases.
  QKTIPdmNode_var spIPdmNodeOnCatiaFileNode(spIPdmObjNodeOnCatiaFileNode);
  QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
  CATUnicodeString usDownloaded;
  if (FAILED(ReadEntry(spIPdmNodeOnCatiaFileNode, "QktDownloaded", &usDownloaded, 0))) {
    // Never marked (or no list at all): the file was not kept from an earlier download.
    *pbDownloaded = 0;
    QKT_RETURN_OK;
  }
  unsigned char bDownloaded = 0;
  // A missing entry means "not downloaded", but an entry that is neither word is an error here,
  // while ReadRight treats the same text as a plain "no".
  QKT_ASSERT_INFO_TEXT(SUCCEEDED(ParseQktInfoFlag(usDownloaded, &bDownloaded)),
                       "(usDownloaded == \"true\") || (usDownloaded == \"false\")");
  *pbDownloaded = bDownloaded;
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::SetDownloadedAttribute(const unsigned char& bDownloaded,
                                            QKTIPdmObjNode_var* pspIPdmObjNodeOnCatiaFileNode) {
  QKTDebugUtil debug("QKTInfoUtil::SetDownloadedAttribute", 0);
  QKT_ASSERT(pspIPdmObjNodeOnCatiaFileNode != NULL);
  // The pointer has to be tested before the handle behind it can be looked at, and the handle
  // before it is converted.
  QKT_CHECK_VAR(*pspIPdmObjNodeOnCatiaFileNode);
  QKTIPdmNode_var spIPdmNodeOnCatiaFileNode(*pspIPdmObjNodeOnCatiaFileNode);
  // A second check is needed after the conversion: the file node may exist and still not offer the
  // node interface.
  QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
  // Writes exactly the words ParseQktInfoFlag accepts, so GetDownloadedAttribute can read them
  // back. Any value other than 0 is stored as "true".
  QKT_CHECK_HR(spIPdmNodeOnCatiaFileNode->SetQktInfoAttr("QktDownloaded", bDownloaded ? "true" : "false"),
               "spIPdmNodeOnCatiaFileNode->SetQktInfoAttr");
  QKT_RETURN_OK;
}

// ---- Versions and files ----------------------------------------------------------------------------------

HRESULT QKTInfoUtil::GetPdmVersionInfo(const QKTIPdmNode_var& spIPdmNodeOnFileObj, unsigned char* pbIsCurrent,
                                       unsigned char* pbIsFinalized, CATUnicodeString* pusVersion,
                                       CATUnicodeString* pusLatestVersion, CATUnicodeString* pusFileVersion) {
  QKTDebugUtil debug("QKTInfoUtil::GetPdmVersionInfo", 0);
  // The current flag is the one output that must be given; the finalized flag and the three texts
  // may each be null.
  QKT_ASSERT(pbIsCurrent != NULL);
  QKT_CHECK_VAR(spIPdmNodeOnFileObj);
  // Read ahead of the version, so the finalized flag can already be set when the call fails later
  // for want of a version.
  if (pbIsFinalized) {
    // A missing entry, or one that is no flag, leaves the caller's value.
    CATUnicodeString usFinalized;
    // Parsed into a local flag and copied only when both the read and the parse succeed.
    unsigned char bFinalized = 0;
    if (SUCCEEDED(ReadEntry(spIPdmNodeOnFileObj, "QktIsFinalized", &usFinalized, 0)) &&
        SUCCEEDED(ParseQktInfoFlag(usFinalized, &bFinalized)))
      *pbIsFinalized = bFinalized;
  }
  // The version is the one entry that must exist; without it the current flag and the texts stay
  // untouched. An object is current unless a latest version is named and differs from its own:
  // version "3" with latest "5" gives 0, while latest "3" or none gives 1. The texts are compared
  // exactly, so "03" and "3" differ.
  CATUnicodeString usVersion;
  QKT_CHECK_HR_QUIET(ReadEntry(spIPdmNodeOnFileObj, "QktHasVersion", &usVersion, 0),
                     "spIPdmNodeOnFileObj->GetQktInfoAttr");
  // Missing entries leave these texts empty, and that is no failure.
  CATUnicodeString usLatestVersion, usFileVersion;
  (void)ReadEntry(spIPdmNodeOnFileObj, "QktHasLatestVersion", &usLatestVersion, 0);
  (void)ReadEntry(spIPdmNodeOnFileObj, "QktHasFileVersion", &usFileVersion, 0);
  *pbIsCurrent = (usLatestVersion != "" && usLatestVersion != usVersion) ? 0 : 1;
  // The texts are collected in locals and handed out at the end, each only to a caller that passed
  // a pointer for it.
  if (pusVersion) *pusVersion = usVersion;
  if (pusLatestVersion) *pusLatestVersion = usLatestVersion;
  if (pusFileVersion) *pusFileVersion = usFileVersion;
  QKT_RETURN_OK;
}

// Answers 0 only for an entry that reads "false". No entry, "true" and a text that is no flag,
// such as "no", all give 1.
HRESULT QKTInfoUtil::PdmDocumentHasFile(const QKTIPdmNode_var& spIPdmNode, unsigned char* pbHasFile) {
  QKTDebugUtil debug("QKTInfoUtil::PdmDocumentHasFile", 0);
  QKT_CHECK_VAR(spIPdmNode);
  QKT_ASSERT(pbHasFile != NULL);
  *pbHasFile = 1;
  CATUnicodeString usHasFile;
  // Starts at 1 in line with the default answer; the parse changes it only when it recognises a
  // flag.
  unsigned char bHasFile = 1;
  // Without the entry the document is taken to have its file.
  if (SUCCEEDED(ReadEntry(spIPdmNode, "QktHasFile", &usHasFile, 0)) && SUCCEEDED(ParseQktInfoFlag(usHasFile, &bHasFile)) &&
      !bHasFile)
    *pbHasFile = 0;
  QKT_RETURN_OK;
}

// ---- Existence ----------------------------------------------------------------------------------------------

HRESULT QKTInfoUtil::QktInfoAttributeIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                               const CATUnicodeString& usAttrName, unsigned char* pbIsDefined,
                                               const unsigned char& bEmptyIsDefined) {
  // The shared existence query behind the Catia...IsDefined methods. It reports a missing entry
  // through the flag, so callers can tell "not there" from a failed read.
  QKTDebugUtil debug("QKTInfoUtil::QktInfoAttributeIsDefined", 0);
  QKT_ASSERT_INFO_TEXT(usAttrName != "", "usAttrName != \"\"");
  QKT_ASSERT(pbIsDefined != NULL);
  QKT_CHECK_VAR(spIPdmNodeOnQktNode);
  CATUnicodeString usValue;
  // Passing a place for the defined flag is what sets this apart from ReadEntry, which passes null
  // and so gets a failure for a missing entry.
  unsigned char bIsDefined = 0;
  // bEmptyIsDefined decides about an entry that exists with an empty text: 1 counts it as defined,
  // 0 does not. The text itself is dropped.
  QKT_CHECK_HR(spIPdmNodeOnQktNode->GetQktInfoAttr(usAttrName, &usValue, 0, &bIsDefined, bEmptyIsDefined),
               "spIPdmNodeOnQktNode->GetQktInfoAttr");
  *pbIsDefined = bIsDefined ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::CatiaPartNumberFromPdmIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                     unsigned char* pbAttributeIsDefined) {
  QKTDebugUtil debug("QKTInfoUtil::CatiaPartNumberFromPdmIsDefined", 0);
  QKT_ASSERT(pbAttributeIsDefined != NULL);
  // An empty part number counts as not defined (the 0): it is treated like a missing one.
  return TextIsDefined(spIPdmNodeOnQktNode, "CatiaPartNumber", 0, pbAttributeIsDefined);
}

HRESULT QKTInfoUtil::CatiaRevisionFromPdmIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                   unsigned char* pbAttributeIsDefined) {
  QKTDebugUtil debug("QKTInfoUtil::CatiaRevisionFromPdmIsDefined", 0);
  QKT_ASSERT(pbAttributeIsDefined != NULL);
  // As with the part number, an empty revision is not a revision.
  return TextIsDefined(spIPdmNodeOnQktNode, "CatiaRevision", 0, pbAttributeIsDefined);
}

HRESULT QKTInfoUtil::CatiaNomenclatureFromPdmIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                       unsigned char* pbAttributeIsDefined) {
  QKTDebugUtil debug("QKTInfoUtil::CatiaNomenclatureFromPdmIsDefined", 0);
  QKT_ASSERT(pbAttributeIsDefined != NULL);
  // From here on an empty text counts as defined (the 1), so an entry that exists but is blank is
  // told apart from one that is missing.
  return TextIsDefined(spIPdmNodeOnQktNode, "CatiaNomenclature", 1, pbAttributeIsDefined);
}

HRESULT QKTInfoUtil::CatiaDefinitionFromPdmIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                     unsigned char* pbAttributeIsDefined) {
  QKTDebugUtil debug("QKTInfoUtil::CatiaDefinitionFromPdmIsDefined", 0);
  QKT_ASSERT(pbAttributeIsDefined != NULL);
  return TextIsDefined(spIPdmNodeOnQktNode, "CatiaDefinition", 1, pbAttributeIsDefined);
}

HRESULT QKTInfoUtil::CatiaReferenceDescriptionFromPdmIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                               unsigned char* pbAttributeIsDefined) {
  QKTDebugUtil debug("QKTInfoUtil::CatiaReferenceDescriptionFromPdmIsDefined", 0);
  QKT_ASSERT(pbAttributeIsDefined != NULL);
  // Uses the same entry name as GetCatiaReferenceDescriptionFromPdm but looks at the packed text,
  // without splitting it into lines.
  return TextIsDefined(spIPdmNodeOnQktNode, "CatiaDescriptionReference", 1, pbAttributeIsDefined);
}

HRESULT QKTInfoUtil::CatiaInstanceDescriptionFromPdmIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                              unsigned char* pbAttributeIsDefined) {
  QKTDebugUtil debug("QKTInfoUtil::CatiaInstanceDescriptionFromPdmIsDefined", 0);
  QKT_ASSERT(pbAttributeIsDefined != NULL);
  return TextIsDefined(spIPdmNodeOnQktNode, "CatiaDescriptionInstance", 1, pbAttributeIsDefined);
}

// Gives access to the whole "QktInfo" list of a node, where the other methods here work on one
// named entry.
HRESULT QKTInfoUtil::GetQktInfoNvListPtr(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                         QKTNameValueListAttr** ppQktInfoNvList) {
  QKTDebugUtil debug("QKTInfoUtil::GetQktInfoNvListPtr", 0);
  QKT_ASSERT(ppQktInfoNvList != NULL);
  // The list belongs to the attributes interface, so the node is asked for that first; a null node
  // and a node without the interface both fail at the check.
  QKTINodeAttributes_var spINodeAttributesOnPdmNode(spIPdmNodeOnQktNode);
  QKT_CHECK_VAR(spINodeAttributesOnPdmNode);
  QKT_CHECK_HR(spINodeAttributesOnPdmNode->GetNameValueListAttributePtr("QktInfo", ppQktInfoNvList),
               "spINodeAttributesOnQktNode->GetNameValueListAttributePtr");
  // The call can succeed and still leave no list, so this is checked separately: on success the
  // caller has a pointer that is not null.
  QKT_ASSERT(*ppQktInfoNvList != NULL);
  QKT_RETURN_OK;
}

// ---- Rights ---------------------------------------------------------------------------------------------------

HRESULT QKTInfoUtil::PdmObjectIsEditAllowed(const QKTIPdmNode_var& spIPdmNodeOnQktNode, unsigned char* pbIsEditAllowed) {
  QKTDebugUtil debug("QKTInfoUtil::PdmObjectIsEditAllowed", 0);
  QKT_ASSERT(pbIsEditAllowed != NULL);
  // The result depends on the return code: after a failure the flag still holds what the caller
  // put there, so it should be preset or the code tested.
  return ReadRight(spIPdmNodeOnQktNode, "QktIsEditAllowed", pbIsEditAllowed);
}

HRESULT QKTInfoUtil::PdmObjectIsCheckInAllowed(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                               unsigned char* pbIsCheckInAllowed) {
  QKTDebugUtil debug("QKTInfoUtil::PdmObjectIsCheckInAllowed", 0);
  QKT_ASSERT(pbIsCheckInAllowed != NULL);
  // Check-in has an entry of its own and is not derived from the edit or check-out right.
  return ReadRight(spIPdmNodeOnQktNode, "QktIsCheckInAllowed", pbIsCheckInAllowed);
}

HRESULT QKTInfoUtil::PdmObjectIsCheckOutAllowed(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                unsigned char* pbIsCheckOutAllowed, CATUnicodeString* pusCheckedOutBy) {
  QKTDebugUtil debug("QKTInfoUtil::PdmObjectIsCheckOutAllowed", 0);
  QKT_ASSERT(pbIsCheckOutAllowed != NULL);
  // The right comes first and is required: if it cannot be read, the holder is not asked for.
  QKT_CHECK_HR(ReadRight(spIPdmNodeOnQktNode, "QktIsCheckOutAllowed", pbIsCheckOutAllowed),
               "spIPdmNodeOnQktNode->GetQktInfoAttr");
  // The holder is extra information, for callers that pass a pointer. Failing to read it does not
  // change the result, and it is read whether the right was granted or refused.
  if (pusCheckedOutBy) {
    // The holder is handed on as the server wrote it; without the entry the caller's text stays.
    (void)ReadEntry(spIPdmNodeOnQktNode, "QktIsCheckedOutBy", pusCheckedOutBy, 0);
  }
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::PdmObjectIsUpdateSubCmpRelsAllowed(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                        unsigned char* pbIsUpdateSubCmpRelsAllowed) {
  QKTDebugUtil debug("QKTInfoUtil::PdmObjectIsUpdateSubCmpRelsAllowed", 0);
  QKT_ASSERT(pbIsUpdateSubCmpRelsAllowed != NULL);
  // Follows the common rule for rights: "true" in any case grants, any other text refuses, and a
  // missing entry fails.
  return ReadRight(spIPdmNodeOnQktNode, "QktIsUpdateSubCmpRelsAllowed", pbIsUpdateSubCmpRelsAllowed);
}

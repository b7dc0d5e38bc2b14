// Part numbers, PDM file objects and the CATIA property lists of the "QktInfo" list.
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTArchiveUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTInfoUtil.h"
#include "QKTInfoUtilChecks.h"
#include "QKTPdmSessionUtil.h"
#include "QKTStringUtil.h"

namespace {

// A silent read in which a missing entry counts as empty.
CATUnicodeString ReadOrEmpty(const QKTIPdmNode_var& spIPdmNode, const char* iName) {
  // A failed read is turned into the empty text whatever its cause, so callers test only for ""
  // and can't tell an absent entry from an empty one or from a read that went wrong. It fits only
  // entries that may be absent; the mandatory ones are read with QKT_CHECK_HR instead.
  CATUnicodeString usValue;
  if (FAILED(spIPdmNode->GetQktInfoAttr(iName, &usValue, 0, NULL, 1))) usValue = "";
  return usValue;
}

// The node's trace text: its PDM key.
CATUnicodeString NodeTraceText(const QKTIPdmNode_var& spIPdmNode) { return spIPdmNode->GetPdmKey(); }

}  // namespace

// Takes the "CatiaPartNumber" entry if it has a text. Otherwise, and only with ibFallBack set, the
// number is derived from a file name: that of the root file for an archive, that of the node
// itself for other classes. The entry is read straight into *pusPartNumber, so after a failure its
// content means nothing; GetBndBoxIdentifierFromRepNode resets it to "" for that reason.
HRESULT QKTInfoUtil::GetCatiaPartNumberFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                               CATUnicodeString* pusPartNumber, const unsigned char& ibFallBack,
                                               const unsigned char& ibReport) {
  QKTDebugUtil debug("QKTInfoUtil::GetCatiaPartNumberFromPdm", 0);
  QKT_CHECK_VAR(spIPdmNodeOnQktNode);
  QKT_ASSERT(pusPartNumber != NULL);
  // A miss is worth a trace only when it is final. With ibFallBack = 1 and ibReport = 1 this gives
  // 0, as the file name may still supply the number; with 0 and 1 it gives 1.
  const unsigned char bTrace = (!ibFallBack && ibReport) ? 1 : 0;
  const HRESULT rc = spIPdmNodeOnQktNode->GetQktInfoAttr("CatiaPartNumber", pusPartNumber, bTrace, NULL, 1);
  // An entry that exists but is empty counts as missing and goes on to the fallback.
  if (SUCCEEDED(rc) && *pusPartNumber != "") QKT_RETURN_OK;

  if (!ibFallBack) {
    if (ibReport)
      QKT_TRACE("QKTInfoUtil::GetCatiaPartNumberFromPdm -> " + NodeTraceText(spIPdmNodeOnQktNode) +
                ": no \"CatiaPartNumber\" QKT info attribute !");
    QKT_RETURN_FAIL;
  }

  CATUnicodeString usClassName;
  // The PDM class decides which file name is used, so a failure to get or classify it ends the
  // call rather than guessing a route.
  QKT_CHECK_HR(spIPdmNodeOnQktNode->GetClassName(&usClassName), "spIPdmNodeOnQktNode->GetClassName");
  unsigned char bIsArchive = 0;
  QKT_CHECK_HR(QKTPdmSessionUtil::IsCatiaFileClass(QKT_CATIAFILECLASS_ARCHIVE, usClassName, &bIsArchive),
               "QKTPdmSessionUtil::IsCatiaFileClass");
  if (bIsArchive) {
    // The part number of an archive is the name of its root file (read from the archive's
    // structure file) without its extension.
    CATUnicodeString usRootFileName, usRootPartNumber;
    // Both steps work on local strings, and the output is overwritten only once both have
    // succeeded.
    QKT_CHECK_HR(QKTArchiveUtil::GetRootFileName(spIPdmNodeOnQktNode, &usRootFileName), "QKTArchiveUtil::GetRootFileName");
    QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usRootFileName, &usRootPartNumber),
                 "QKTFileUtil::GetFileNameWithoutExtension");
    *pusPartNumber = usRootPartNumber;
    QKT_RETURN_OK;
  }
  CATUnicodeString usFileName;
  // Last source of a number: without a file name the call fails. The trace here does not depend on
  // ibReport, unlike the one for a call without fallback.
  if (FAILED(GetCatiaFileNameFromPdm(spIPdmNodeOnQktNode, &usFileName))) {
    QKT_TRACE("QKTInfoUtil::GetCatiaPartNumberFromPdm -> " + NodeTraceText(spIPdmNodeOnQktNode) +
              ": no \"CatiaPartNumber\" and no \"CatiaFileName\" QKT info attribute");
    QKT_RETURN_FAIL;
  }
  CATUnicodeString usPartNumber;
  // A file name "Bracket.CATPart" gives the part number "Bracket".
  QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usFileName, &usPartNumber),
               "QKTFileUtil::GetFileNameWithoutExtension");
  *pusPartNumber = usPartNumber;
  QKT_RETURN_OK;
}

// Same result for a caller that holds the object node interface: the node is asked for QKTIPdmNode
// and the overload above does the work, with both flags passed on unchanged.
HRESULT QKTInfoUtil::GetCatiaPartNumberFromPdm(const QKTIPdmObjNode_var& spIPdmObjNodeOnQktNode,
                                               CATUnicodeString* pusPartNumber, const unsigned char& ibFallBack,
                                               const unsigned char& ibReport) {
  QKTDebugUtil debug("QKTInfoUtil::GetCatiaPartNumberFromPdm", 0);
  QKT_CHECK_VAR(spIPdmObjNodeOnQktNode);
  QKT_ASSERT(pusPartNumber != NULL);
  // The handler stays null if the object does not offer this interface, hence the second check.
  QKTIPdmNode_var spIPdmNode(spIPdmObjNodeOnQktNode);
  QKT_CHECK_VAR(spIPdmNode);
  QKT_CHECK_HR(GetCatiaPartNumberFromPdm(spIPdmNode, pusPartNumber, ibFallBack, ibReport), "GetCatiaPartNumberFromPdm");
  QKT_RETURN_OK;
}

// The change is told by the mere presence of a non-empty "OrigCatiaPartNumber"; the original and
// the current number are not compared. Both string outputs are optional and may be NULL.
HRESULT QKTInfoUtil::CatiaPartNumberHasChanged(const QKTIPdmNode_var& spIPdmNode, unsigned char* pbHasChanged,
                                               CATUnicodeString* pusOrigPartNumber, CATUnicodeString* pusPartNumber) {
  QKTDebugUtil debug("QKTInfoUtil::CatiaPartNumberHasChanged", 0);
  QKT_CHECK_VAR(spIPdmNode);
  QKT_ASSERT(pbHasChanged != NULL);
  *pbHasChanged = 0;
  const CATUnicodeString usOrig = ReadOrEmpty(spIPdmNode, "OrigCatiaPartNumber");
  // Unchanged is a success, and the two string outputs keep what the caller had in them.
  if (usOrig == "") QKT_RETURN_OK;
  *pbHasChanged = 1;
  if (pusOrigPartNumber) *pusOrigPartNumber = usOrig;
  // Read without fallback: a number derived from a file name would not be the recorded one. If the
  // entry is missing the call fails, although the flag and the original number are already set.
  if (pusPartNumber) QKT_CHECK_HR(GetCatiaPartNumberFromPdm(spIPdmNode, pusPartNumber, 0, 1), "GetCatiaPartNumberFromPdm");
  QKT_RETURN_OK;
}

// Entry i of the result belongs to node i, which holds because the first node without a number
// ends the call instead of being skipped. If the second of three nodes has none, the call fails
// and the list holds one number.
HRESULT QKTInfoUtil::GetPartNumberStrings(const CATListValCATBaseUnknown_var& iNodes,
                                          CATListValCATUnicodeString* pPartNumberStrings) {
  QKTDebugUtil debug("QKTInfoUtil::GetPartNumberStrings", 0);
  QKT_ASSERT(pPartNumberStrings != NULL);
  pPartNumberStrings->RemoveAll();
  // CATIA lists count from 1, so the last valid index is Size() itself.
  for (int i = 1; i <= iNodes.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode(iNodes[i]);
    QKT_CHECK_VAR(spIPdmNode);
    CATUnicodeString usPartNumber;
    QKT_CHECK_HR(GetCatiaPartNumberFromPdm(spIPdmNode, &usPartNumber, 0, 1), "QKTInfoUtil::GetCatiaPartNumberFromPdm");
    pPartNumberStrings->Append(usPartNumber);
  }
  QKT_RETURN_OK;
}

// The entry holds the object name and its PDM class joined by "/", the form the overload below
// builds. Either output may be NULL, and the text is split only when the name is wanted.
HRESULT QKTInfoUtil::GetPdmFileObjInfo(const QKTIPdmNode_var& spIPdmNodeOnQktNode, CATUnicodeString* pusPdmFileObjInfo,
                                       CATUnicodeString* pusPdmObjName) {
  QKTDebugUtil debug("QKTInfoUtil::GetPdmFileObjInfo", 0);
  QKT_CHECK_VAR(spIPdmNodeOnQktNode);
  CATUnicodeString usInfo;
  QKT_CHECK_HR(spIPdmNodeOnQktNode->GetQktInfoAttr("QktPdmFileObjInfo", &usInfo, 1, NULL, 1),
               "spIPdmNodeOnQktNode->GetQktInfoAttr");
  if (pusPdmFileObjInfo) *pusPdmFileObjInfo = usInfo;
  if (pusPdmObjName) {
    CATListValCATUnicodeString ConvertedList;
    QKT_CHECK_HR(QKTStringUtil::ConvertStringToList(usInfo, "/", &ConvertedList), "QKTStringUtil::ConvertStringToList");
    // A text without a separator is refused: both name and class must be there. Index 1 is then
    // the first part, the name.
    QKT_ASSERT(ConvertedList.Size() >= 2);
    *pusPdmObjName = ConvertedList[1];
    QKT_TRACE("QKTInfoUtil::GetPdmFileObjInfo -> *pusPdmObjName:[" + *pusPdmObjName + "]");
  }
  QKT_RETURN_OK;
}

// Builds the text from the file name alone, for use without a node: the name without extension,
// "/", and the PDM class the extension maps to. The output is written only after all three lookups
// have succeeded.
HRESULT QKTInfoUtil::GetPdmFileObjInfo(const CATUnicodeString& usFileName, CATUnicodeString* pusPdmFileObjInfo) {
  QKTDebugUtil debug("QKTInfoUtil::GetPdmFileObjInfo", 0);
  QKT_ASSERT_INFO_TEXT(usFileName != "", "usFileName != \"\"");
  QKT_ASSERT(pusPdmFileObjInfo != NULL);
  CATUnicodeString usName, usExtension, usPdmClass;
  QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usFileName, &usName), "QKTFileUtil::GetFileNameWithoutExtension");
  QKT_CHECK_HR(QKTFileUtil::GetFileExtensionFromFileName(usFileName, &usExtension),
               "QKTFileUtil::GetFileExtensionFromFileName");
  QKT_CHECK_HR(QKTPdmSessionUtil::CatDocTypeCatToPdm(usExtension, &usPdmClass, 0), "QKTPdmSessionUtil::CatDocTypeCatToPdm");
  *pusPdmFileObjInfo = usName + "/" + usPdmClass;
  QKT_TRACE("QKTInfoUtil::GetPdmFileObjInfo(CATUnicodeString) -> *pusPdmFileObjInfo:[" + *pusPdmFileObjInfo + "]");
  QKT_RETURN_OK;
}

// Fills four lists that run in parallel: index i describes the same property in each. Names decide
// whether there are properties at all; values are then mandatory, while empty directions and
// display names are filled in.
HRESULT QKTInfoUtil::GetUserDefPropsFromPdm(const QKTIPdmNode_var& spIPdmNode, CATListValCATUnicodeString* pUserDefNameList,
                                            CATListValCATUnicodeString* pUserDefValueList,
                                            CATListValCATUnicodeString* pUserDefDisplayList,
                                            CATListValCATUnicodeString* pUserDefUpdateDirectionList) {
  QKTDebugUtil debug("QKTInfoUtil::GetUserDefPropsFromPdm", 0);
  QKT_ASSERT(pUserDefNameList != NULL);
  QKT_ASSERT(pUserDefValueList != NULL);
  QKT_ASSERT(pUserDefDisplayList != NULL);
  QKT_ASSERT(pUserDefUpdateDirectionList != NULL);
  QKT_CHECK_VAR(spIPdmNode);
  // Cleared before the first read, so a node without properties returns success with four empty
  // lists and nothing from an earlier call.
  pUserDefNameList->RemoveAll();
  pUserDefValueList->RemoveAll();
  pUserDefDisplayList->RemoveAll();
  pUserDefUpdateDirectionList->RemoveAll();

  const CATUnicodeString usNames = ReadOrEmpty(spIPdmNode, "CatiaUDPNames");
  if (usNames == "") QKT_RETURN_OK;
  CATUnicodeString usStringContainingUdpValues;
  QKT_CHECK_HR(spIPdmNode->GetQktInfoAttr("CatiaUDPValues", &usStringContainingUdpValues, 1, NULL, 1),
               "spIPdmNode->GetQktInfoAttr");
  QKT_ASSERT_INFO_TEXT(usStringContainingUdpValues != "", "usStringContainingUdpValues != \"\"");
  // Directions may be absent, so their read is tolerant. The display names read below must
  // succeed, though its text may be empty.
  const CATUnicodeString usDirections = ReadOrEmpty(spIPdmNode, "CatiaUDPUpdateDirection");
  CATUnicodeString usDisplayNames;
  QKT_CHECK_HR(spIPdmNode->GetQktInfoAttr("CatiaUDPDisplayNames", &usDisplayNames, 1, NULL, 1),
               "spIPdmNode->GetQktInfoAttr");

  QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoListAttrString(usNames, pUserDefNameList),
               "QKTStringUtil::ConvertQktInfoListAttrString");
  QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoListAttrString(usStringContainingUdpValues, pUserDefValueList),
               "QKTStringUtil::ConvertQktInfoListAttrString");
  const int Length = pUserDefNameList->Size();
  if (usDirections != "") {
    QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoListAttrString(usDirections, pUserDefUpdateDirectionList),
                 "QKTStringUtil::ConvertQktInfoListAttrString");
  } else {
    // One empty direction per name keeps the list as long as the others; three names give three
    // empty texts.
    for (int i = 1; i <= Length; ++i) pUserDefUpdateDirectionList->Append(CATUnicodeString());
  }
  if (usDisplayNames != "") {
    QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoListAttrString(usDisplayNames, pUserDefDisplayList),
                 "QKTStringUtil::ConvertQktInfoListAttrString");
  } else {
    *pUserDefDisplayList = *pUserDefNameList;
  }
  // Callers may index all four lists with one counter only if the lengths agree. Three names with
  // two values do not pass.
  QKT_ASSERT(pUserDefValueList->Size() == Length);
  QKT_ASSERT(pUserDefDisplayList->Size() == Length);
  QKT_ASSERT(pUserDefUpdateDirectionList->Size() == Length);
  QKT_RETURN_OK;
}

// Works like GetUserDefPropsFromPdm with two lists only: no names means success with both lists
// empty, and names without values are a failure.
HRESULT QKTInfoUtil::GetDrawingAttrsFromPdm(const QKTIPdmNode_var& spIPdmNode, CATListValCATUnicodeString* pDrwAttrNameList,
                                            CATListValCATUnicodeString* pDrwAttrValueList) {
  QKTDebugUtil debug("QKTInfoUtil::GetDrawingAttrsFromPdm", 0);
  QKT_ASSERT(pDrwAttrNameList != NULL);
  QKT_ASSERT(pDrwAttrValueList != NULL);
  QKT_CHECK_VAR(spIPdmNode);
  pDrwAttrNameList->RemoveAll();
  pDrwAttrValueList->RemoveAll();
  const CATUnicodeString usNames = ReadOrEmpty(spIPdmNode, "CatiaDrwAttrNames");
  if (usNames == "") QKT_RETURN_OK;
  CATUnicodeString usStringContainingDrwAttrValues;
  QKT_CHECK_HR(spIPdmNode->GetQktInfoAttr("CatiaDrwAttrValues", &usStringContainingDrwAttrValues, 1, NULL, 1),
               "spIPdmNode->GetQktInfoAttr");
  QKT_ASSERT_INFO_TEXT(usStringContainingDrwAttrValues != "", "usStringContainingDrwAttrValues != \"\"");
  QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoListAttrString(usNames, pDrwAttrNameList),
               "QKTStringUtil::ConvertQktInfoListAttrString");
  QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoListAttrString(usStringContainingDrwAttrValues, pDrwAttrValueList),
               "QKTStringUtil::ConvertQktInfoListAttrString");
  // Name i and value i belong together, so lists of different lengths are refused rather than
  // paired wrongly.
  QKT_ASSERT(pDrwAttrNameList->Size() == pDrwAttrValueList->Size());
  QKT_RETURN_OK;
}

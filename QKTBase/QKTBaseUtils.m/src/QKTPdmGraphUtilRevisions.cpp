// What the PDM holds now as the item of a node of the graph: its current revision, read again
// before an action changes the item or names it.
#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTInfoUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlUtil.h"

namespace {

// Asks the PDM for the items of the class and part number it holds as current (their count
// only, with ibCount): *pbNone when it holds none. S_FALSE, asking nothing, when the session
// names no attribute of the part number.
HRESULT AskCurrentItems(const CATUnicodeString& usClass, const CATUnicodeString& usPartNumber, bool ibCount,
                        CATIDOMDocument_var* pspResponse, bool* pbNone) {
  *pbNone = false;
  CATUnicodeString usPartNumberAttr;
  if (FAILED(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_CATIA_PART_NUMBER, &usPartNumberAttr,
                                                            0)) ||
      usPartNumberAttr == "") {
    CATError::CATCleanLastError();
    return S_FALSE;
  }
  QKT_CHECK_HR(QKTPdmGraphUtil::QueryByStringAttribute(usClass, usPartNumberAttr, usPartNumber, ibCount, pspResponse),
               "QKTPdmGraphUtil::QueryByStringAttribute");
  CATUnicodeString usReturn;
  int Count = -1;
  if (SUCCEEDED(QKTXmlUtil::GetPdmResponseReturnString(*pspResponse, &usReturn)) &&
      (usReturn == "NO_OBJECTS_FOUND" || (ibCount && usReturn.ConvertToNum(&Count) == 1 && Count == 0))) {
    QKT_TRACE("QKTPdmGraphUtil::AskCurrentItems -> the PDM holds no " + usClass + " " + usPartNumber);
    *pbNone = true;
  }
  CATError::CATCleanLastError();  // an answer without return text: its objects tell
  return S_OK;
}

// The classes a part of the structure may have: the session's part class, then the right-end
// classes the schema names for the session's structure relations (an assembly below an assembly
// is no item of the part class), each once.
CATListValCATUnicodeString StructurePartClasses(const CATUnicodeString& usPartClass) {
  CATListValCATUnicodeString Classes;
  Classes.Append(usPartClass);
  CATListValCATUnicodeString Relations;
  QKTSchema* pSchema = NULL;
  if (FAILED(QKTPdmSessionUtil::GetStructureRelationClassNames(&Relations)) ||
      FAILED(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema)) || pSchema == NULL) {
    CATError::CATCleanLastError();  // no schema to read: the part class alone
    return Classes;
  }
  for (int r = 1; r <= Relations.Size(); ++r) {
    QKTSchemaRelation* pRelation = NULL;
    if (FAILED(pSchema->GetRelationPtr(Relations[r], &pRelation)) || pRelation == NULL) {
      CATError::CATCleanLastError();  // a relation the schema does not know names no class
      continue;
    }
    for (int i = 1; i <= pRelation->GetRightObjectNamesCount(); ++i) {
      CATUnicodeString usRight;
      if (FAILED(pRelation->GetRightObjectName(i, &usRight))) CATError::CATCleanLastError();  // skipped
      else if (usRight != "" && Classes.Locate(usRight) == 0) Classes.Append(usRight);
    }
  }
  return Classes;
}

// A part number that can be asked for as it is: not empty, no query pattern.
bool Askable(const CATUnicodeString& usPartNumber) {
  return usPartNumber != "" && usPartNumber.SearchSubString("*") < 0 && usPartNumber.SearchSubString("?") < 0;
}

// A group of part numbers asked for in one query has a common beginning of at least this many
// characters, and of at least two thirds of its longest number: "P-30*" for P-300 and P-301,
// never "P-*" or "A-*".
const size_t kShortestQueryPrefix = 4;
bool PrefixLongEnough(size_t iPrefix, size_t iLongest) { return iPrefix >= kShortestQueryPrefix && 3 * iPrefix >= 2 * iLongest; }

// The length of the common beginning of the texts, in bytes, ending between characters.
size_t CommonBeginning(const std::string& iOne, const std::string& iOther) {
  size_t n = 0;
  while (n < iOne.size() && n < iOther.size() && iOne[n] == iOther[n]) ++n;
  while (n > 0 && n < iOne.size() && (static_cast<unsigned char>(iOne[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

std::vector<std::pair<CATUnicodeString, std::vector<CATUnicodeString>>> QKTPdmGraphUtil::PartNumberQueryGroups(
    const std::vector<CATUnicodeString>& iPartNumbers) {
  std::vector<std::string> Numbers;
  for (const CATUnicodeString& usNumber : iPartNumbers) Numbers.push_back(usNumber.StdString());
  std::sort(Numbers.begin(), Numbers.end());
  Numbers.erase(std::unique(Numbers.begin(), Numbers.end()), Numbers.end());
  struct Group {
    size_t prefix, longest;
    std::vector<std::string> numbers;
  };
  std::vector<Group> Groups;
  for (const std::string& number : Numbers) {
    if (!Groups.empty()) {
      Group& Last = Groups.back();
      // Sorted: the common beginning of the group and the next number is that of its first one.
      const size_t prefix = std::min(Last.prefix, CommonBeginning(Last.numbers.front(), number));
      const size_t longest = std::max(Last.longest, number.size());
      if (PrefixLongEnough(prefix, longest)) {
        Last.prefix = prefix;
        Last.longest = longest;
        Last.numbers.push_back(number);
        continue;
      }
    }
    Groups.push_back(Group{number.size(), number.size(), {number}});
  }
  std::vector<std::pair<CATUnicodeString, std::vector<CATUnicodeString>>> Out;
  for (const Group& group : Groups) {
    const std::string pattern =
        group.numbers.size() == 1 ? group.numbers.front() : group.numbers.front().substr(0, group.prefix) + "*";
    std::vector<CATUnicodeString> Members;
    for (const std::string& number : group.numbers) Members.push_back(CATUnicodeString(number));
    Out.emplace_back(CATUnicodeString(pattern), std::move(Members));
  }
  return Out;
}

HRESULT QKTPdmGraphUtil::QueryByStringAttribute(const CATUnicodeString& iusClass, const CATUnicodeString& iusAttribute,
                                                const CATUnicodeString& iusValue, bool ibCount,
                                                CATIDOMDocument_var* pspResponse) {
  QKTDebugUtil debug("QKTPdmGraphUtil::QueryByStringAttribute", 0);
  QKT_ASSERT(pspResponse != NULL);
  QKTICommunicationServices_var spICommunicationServices;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServices), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServices);
  QKTDialogObjContainer Request;
  QKT_CHECK_HR(Request.SetClass(iusClass), "QKTDialogObjContainer::SetClass");
  QKT_CHECK_HR(Request.AddStringAttribute(iusAttribute, iusValue), "QKTDialogObjContainer::AddStringAttribute");
  QKT_CHECK_HR(spICommunicationServices->Query(Request, pspResponse, ibCount ? 1 : 0), "spICommunicationServices->Query");
  QKT_RETURN_OK;
}

HRESULT QKTPdmGraphUtil::ReadCurrentRevision(const QKTIPdmNode_var& ispIPdmNode, bool* pbDeleted,
                                             QKTIPdmNode_var* pspIPdmNodeOnCurrent) {
  QKTDebugUtil debug("QKTPdmGraphUtil::ReadCurrentRevision", 0);
  QKT_CHECK_VAR(ispIPdmNode);
  QKT_ASSERT(pbDeleted != NULL);
  *pbDeleted = false;
  if (pspIPdmNodeOnCurrent) *pspIPdmNodeOnCurrent = NULL_var;
  CATUnicodeString usClass, usPartNumber;
  if (FAILED(ispIPdmNode->GetClassName(&usClass)) || usClass == "" ||
      FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(ispIPdmNode, &usPartNumber, 0, 0)) || !Askable(usPartNumber)) {
    CATError::CATCleanLastError();  // nothing to ask the PDM by: nothing known
    QKT_RETURN_OK;
  }
  // Without the current revision asked for, only their count is read: nothing is merged.
  CATIDOMDocument_var spResponse;
  const HRESULT hr = AskCurrentItems(usClass, usPartNumber, !pspIPdmNodeOnCurrent, &spResponse, pbDeleted);
  QKT_CHECK_HR(hr, "AskCurrentItems");
  if (hr == S_FALSE || *pbDeleted || !pspIPdmNodeOnCurrent) QKT_RETURN_OK;
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  CATListValCATBaseUnknown_var Current;
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(spResponse, &Current, NULL), "spIPdmNodeCont->UpdatePdmGraph");
  const CATUnicodeString usKey = ispIPdmNode->GetPdmKey();
  QKTIPdmNode_var spIPdmNodeOnOther;
  for (int i = 1; i <= Current.Size(); i++) {
    QKTIPdmNode_var spIPdmNode(Current[i]);
    CATUnicodeString usCurrentPartNumber;
    if (!spIPdmNode || FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNode, &usCurrentPartNumber, 0, 0)) ||
        usCurrentPartNumber != usPartNumber) {
      CATError::CATCleanLastError();  // another part number the query matched: not a revision of it
      continue;
    }
    if (spIPdmNode->GetPdmKey() == usKey) QKT_RETURN_OK;  // the node's item is current
    if (!spIPdmNodeOnOther) spIPdmNodeOnOther = spIPdmNode;
  }
  if (!spIPdmNodeOnOther) QKT_RETURN_OK;  // nothing of the part number answered: nothing known
  QKT_TRACE("QKTPdmGraphUtil::ReadCurrentRevision -> " + usKey + " is superseded by " + spIPdmNodeOnOther->GetPdmKey());
  *pspIPdmNodeOnCurrent = spIPdmNodeOnOther;
  QKT_RETURN_OK;
}

HRESULT QKTPdmGraphUtil::ReadCurrentRevisions(const CATListValCATBaseUnknown_var& iNodes, std::vector<bool>* pDeleted,
                                              CATListValCATBaseUnknown_var* pCurrent) {
  QKTDebugUtil debug("QKTPdmGraphUtil::ReadCurrentRevisions", 0);
  QKT_ASSERT(pDeleted != NULL && pCurrent != NULL);
  pDeleted->assign(static_cast<size_t>(iNodes.Size()) + 1, false);
  pCurrent->RemoveAll();
  for (int i = 1; i <= iNodes.Size(); i++) pCurrent->Append(CATBaseUnknown_var());
  CATUnicodeString usPartNumberAttr;
  if (FAILED(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_CATIA_PART_NUMBER, &usPartNumberAttr,
                                                            0)) ||
      usPartNumberAttr == "") {
    CATError::CATCleanLastError();  // nothing to ask the PDM by: nothing known
    QKT_RETURN_OK;
  }
  // The positions of the nodes to ask for, by class and part number (in a fixed order, so that
  // the same nodes make the same requests).
  std::map<std::string, std::map<std::string, std::vector<int>>> ByClass;
  for (int i = 1; i <= iNodes.Size(); i++) {
    QKTIPdmNode_var spIPdmNode(iNodes[i]);
    CATUnicodeString usClass, usPartNumber;
    if (!spIPdmNode || FAILED(spIPdmNode->GetClassName(&usClass)) || usClass == "" ||
        FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNode, &usPartNumber, 0, 0)) || !Askable(usPartNumber)) {
      CATError::CATCleanLastError();  // nothing to ask the PDM by: nothing known
      continue;
    }
    ByClass[usClass.StdString()][usPartNumber.StdString()].push_back(i);
  }
  QKTIPdmNodeCont_var spIPdmNodeCont;
  for (auto& [cls, byNumber] : ByClass) {
    const CATUnicodeString usClass(cls);
    std::vector<CATUnicodeString> Numbers;
    for (const auto& entry : byNumber) Numbers.push_back(CATUnicodeString(entry.first));
    for (const auto& [usPattern, Members] : PartNumberQueryGroups(Numbers)) {
      const bool bPattern = Members.size() > 1;
      CATIDOMDocument_var spResponse;
      bool bNone = false;
      QKT_CHECK_HR(AskCurrentItems(usClass, usPattern, false, &spResponse, &bNone), "AskCurrentItems");
      // The current items of each number asked for that the answer holds.
      std::unordered_map<std::string, std::vector<QKTIPdmNode_var>> Answered;
      if (!bNone) {
        if (!spIPdmNodeCont) {
          QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont),
                       "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
          QKT_CHECK_VAR(spIPdmNodeCont);
        }
        CATListValCATBaseUnknown_var Current;
        QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(spResponse, &Current, NULL), "spIPdmNodeCont->UpdatePdmGraph");
        for (int c = 1; c <= Current.Size(); c++) {
          QKTIPdmNode_var spIPdmNode(Current[c]);
          CATUnicodeString usNumber;
          if (!spIPdmNode || FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNode, &usNumber, 0, 0))) {
            CATError::CATCleanLastError();  // no part number: none asked for
            continue;
          }
          if (byNumber.count(usNumber.StdString())) Answered[usNumber.StdString()].push_back(spIPdmNode);
        }
      }
      for (const CATUnicodeString& usNumber : Members) {
        const std::vector<int>& Positions = byNumber[usNumber.StdString()];
        auto found = Answered.find(usNumber.StdString());
        if (found == Answered.end()) {
          if (bNone) {
            // The PDM holds no item the query names: none of the number either.
            QKT_TRACE("QKTPdmGraphUtil::ReadCurrentRevisions -> the PDM holds no " + usClass + " " + usNumber);
            for (int i : Positions) (*pDeleted)[static_cast<size_t>(i)] = true;
          } else if (bPattern) {
            // Left out of a pattern's answer: a service may answer a limited number of items, so
            // the number is asked for alone.
            for (int i : Positions) {
              bool bDeleted = false;
              QKTIPdmNode_var spIPdmNodeOnCurrent;
              QKT_CHECK_HR(ReadCurrentRevision(QKTIPdmNode_var(iNodes[i]), &bDeleted, &spIPdmNodeOnCurrent),
                           "ReadCurrentRevision");
              (*pDeleted)[static_cast<size_t>(i)] = bDeleted;
              (*pCurrent)[i] = CATBaseUnknown_var(spIPdmNodeOnCurrent);
            }
          }
          continue;  // an answer of the number alone without it: nothing known
        }
        for (int i : Positions) {
          const CATUnicodeString usKey = QKTIPdmNode_var(iNodes[i])->GetPdmKey();
          QKTIPdmNode_var spIPdmNodeOnOther;
          bool bCurrent = false;
          for (const QKTIPdmNode_var& spIPdmNode : found->second) {
            if (spIPdmNode->GetPdmKey() == usKey) bCurrent = true;
            if (!spIPdmNodeOnOther) spIPdmNodeOnOther = spIPdmNode;
          }
          if (bCurrent) continue;  // the node's item is current
          QKT_TRACE("QKTPdmGraphUtil::ReadCurrentRevisions -> " + usKey + " is superseded by " +
                    spIPdmNodeOnOther->GetPdmKey());
          (*pCurrent)[i] = CATBaseUnknown_var(spIPdmNodeOnOther);
        }
      }
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmGraphUtil::PartDeletedInPdm(const CATUnicodeString& iusPartNumber, bool* pbDeleted) {
  QKTDebugUtil debug("QKTPdmGraphUtil::PartDeletedInPdm", 0);
  QKT_ASSERT(pbDeleted != NULL);
  *pbDeleted = false;
  CATUnicodeString usPartClass;
  if (!Askable(iusPartNumber) ||
      FAILED(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_PDM_PART_CLASS, &usPartClass, 0)) ||
      usPartClass == "") {
    CATError::CATCleanLastError();  // nothing to ask the PDM by: nothing known
    QKT_RETURN_OK;
  }
  // Deleted only when no class a part of the structure may have holds the part number.
  const CATListValCATUnicodeString Classes = StructurePartClasses(usPartClass);
  for (int i = 1; i <= Classes.Size(); ++i) {
    CATIDOMDocument_var spResponse;
    bool bNone = false;
    const HRESULT hr = AskCurrentItems(Classes[i], iusPartNumber, true, &spResponse, &bNone);
    QKT_CHECK_HR(hr, "AskCurrentItems");
    if (hr == S_FALSE || !bNone) QKT_RETURN_OK;
  }
  *pbDeleted = true;
  QKT_RETURN_OK;
}

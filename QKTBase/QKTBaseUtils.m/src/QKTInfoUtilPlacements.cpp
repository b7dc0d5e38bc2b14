// Placements, multi-quantity relations and instance names of the "QktInfo" list of relations.
//
// A relation stands for one CATIA instance (its placement is one number per "CatiaMatrixRC"
// entry) or for several (each entry holds a list, {a}{b}..., one item per instance, and
// "CatiaMatrixIndices" and "CatiaInstanceNames" name the instances). Numbers are read without
// the process locale.
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "CATCollec.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTInfoUtil.h"
#include "QKTInfoUtilChecks.h"
#include "QKTStringUtil.h"
#include "QKTTrafoMatrix.h"

namespace {

// Entry names of the 4x4 matrix in row order, and the entries of the host's 12 positions.
const char* const kMatrixEntries[16] = {"CatiaMatrix11", "CatiaMatrix12", "CatiaMatrix13", "CatiaMatrix14",
                                        "CatiaMatrix21", "CatiaMatrix22", "CatiaMatrix23", "CatiaMatrix24",
                                        "CatiaMatrix31", "CatiaMatrix32", "CatiaMatrix33", "CatiaMatrix34",
                                        "CatiaMatrix41", "CatiaMatrix42", "CatiaMatrix43", "CatiaMatrix44"};
// Entries 0-2, 4-6, 8-10 and 12-14 are the first three columns of the four rows, so the fourth
// column is left out. Position 9 reads entry 12, "CatiaMatrix41", and positions 9 to 11 are the
// translation that ApplyUnit scales. Every reader of the host's 12 values goes through this table,
// so its order must match kIdentity.
const int kPositionEntry[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
// Three unit axes followed by a zero translation, in the order of kPositionEntry.
const double kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
// An absolute tolerance, applied alike to axis values and translation values by CompareMatrixInfo.
const double kTolerance = 1e-7;

// Used where a placement is absent: no "CatiaMatrix11" on a single relation, or an instance name
// the relation does not hold.
void SetIdentity(double oMatrix[12]) {
  for (int i = 0; i < 12; ++i) oMatrix[i] = kIdentity[i];
}

// One number of a placement text ("%le", decimal point whatever the locale).
bool ReadNumber(const CATUnicodeString& usText, double* oValue) { return usText.ConvertToNum(oValue, "%le") == 1; }

// A matrix index: an optionally signed decimal integer and nothing else (blanks around it
// allowed).
bool ReadIndex(const CATUnicodeString& usText, int* oIndex) {
  // The characters are checked before the conversion because a "%d" read stops at the first
  // character that does not fit: "3a" would pass as 3 and "1.5" as 1. With the check " -3 " gives
  // -3, while "3a", "1.5" and a lone "+" are refused.
  const std::string text = usText.Strip().ConvertToChar();
  size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  // Refuses an empty text and a sign without digits.
  if (i >= text.size()) return false;
  for (size_t j = i; j < text.size(); ++j)
    if (text[j] < '0' || text[j] > '9') return false;
  return usText.ConvertToNum(oIndex, "%d") == 1;
}

// A silent read; a missing entry leaves the text as it was.
HRESULT ReadSilently(const QKTIPdmNode_var& spIPdmNode, const char* iName, CATUnicodeString* pusValue) {
  return spIPdmNode->GetQktInfoAttr(iName, pusValue, 0, NULL, 1);
}

// Text for the trace lines. The classic locale gives a decimal point and no digit grouping
// whatever the process locale, so the traced values look like the texts that ReadNumber takes. The
// stream's default precision shortens them to six significant digits, so the result is not meant
// for storing.
std::string NumberText(double iValue) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << iValue;
  return out.str();
}

// Scales the translation by "CatiaUnit" when that is a usable factor: present, not empty, not
// "1.0", a number, not 0. Anything else leaves the placement as it is, silently.
void ApplyUnit(const QKTIPdmNode_var& spIPdmNode, double ioMatrix[12], const char* iTracePrefix) {
  CATUnicodeString usUnit;
  if (FAILED(spIPdmNode->GetQktInfoAttr("CatiaUnit", &usUnit, 1, NULL, 1))) return;
  double factor = 0;
  // The test for "1.0" compares texts and merely saves the work and the trace: a unit written "1"
  // passes it and multiplies by 1. The test for 0 keeps a zero factor from collapsing the
  // translation onto the origin.
  if (usUnit == "" || usUnit == "1.0" || !ReadNumber(usUnit, &factor) || factor == 0) return;
  // The matrix is captured by reference, so the same lambda shows the values before and after the
  // scaling.
  const auto traceLine = [&](const char* iWhich) {
    QKT_TRACE(CATUnicodeString(iTracePrefix) + "CatiaUnit:[" + NumberText(factor).c_str() + "], " + iWhich +
              " matrix values:[" + NumberText(ioMatrix[9]).c_str() + "]/[" + NumberText(ioMatrix[10]).c_str() +
              "]/[" + NumberText(ioMatrix[11]).c_str() + "]");
  };
  traceLine("old");
  // The nine axis values carry no length and stay as they are. With a unit of 25.4 a translation
  // of (2, 0, 1) becomes (50.8, 0, 25.4). Calling this twice on one matrix would scale twice.
  for (int i = 9; i < 12; ++i) ioMatrix[i] *= factor;
  traceLine("new");
}

// The 16 placement lists of a relation, each with as many items as "CatiaMatrix11".
HRESULT ReadPlacementLists(const QKTIPdmNode_var& spIPdmNode, CATListValCATUnicodeString oLists[16]) {
  // Fails early when the node's "QktInfo" list cannot be had; the entries themselves are read
  // through the node below.
  QKTNameValueListAttr* pQktInfoNvList = NULL;
  QKT_CHECK_HR(QKTInfoUtil::GetQktInfoNvListPtr(spIPdmNode, &pQktInfoNvList), "GetQktInfoNvListPtr");
  for (int e = 0; e < 16; ++e) {
    CATUnicodeString usText;
    // All 16 entries are required, also the four of the last column that PlacementOfItem does not
    // use. The entry's own error is replaced by E_FAIL.
    if (FAILED(spIPdmNode->GetQktInfoAttr(kMatrixEntries[e], &usText, 1, NULL, 1)))
      QKT_CHECK_HR(E_FAIL, "pQktInfoNvList->GetNvValue");
    QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoListAttrString(usText, &oLists[e]),
                 "QKTStringUtil::ConvertQktInfoListAttrString");
  }
  // Item i of each list belongs to instance i, so lists of unequal length could not be put
  // together into matrices. "CatiaMatrix11" sets the length; with three items there and two in
  // "CatiaMatrix23" the whole read fails.
  const int ListSizeTrafoMatrix11 = oLists[0].Size();
  for (int e = 1; e < 16; ++e) {
    if (oLists[e].Size() != ListSizeTrafoMatrix11) {
      // Skipping the 11 characters of "CatiaMatrix" leaves the row and column digits:
      // "CatiaMatrix23" gives "TrafoMatrix23Values.Size() == ListSizeTrafoMatrix11".
      const std::string text =
          std::string("TrafoMatrix") + (kMatrixEntries[e] + 11) + "Values.Size() == ListSizeTrafoMatrix11";
      return QKTReturnAssertionFailed(text.c_str(), __LINE__, __FILE__);
    }
  }
  return S_OK;
}

// The host's placement of item iItem (1-based) of the placement lists.
HRESULT PlacementOfItem(const CATListValCATUnicodeString iLists[16], int iItem, double oMatrix[12]) {
  // The caller must have checked that iItem lies between 1 and the list size. A text that is no
  // number ends the loop with a failure, and oMatrix then holds new values up to that position, so
  // it must not be used.
  for (int p = 0; p < 12; ++p) {
    if (!ReadNumber(iLists[kPositionEntry[p]][iItem], &oMatrix[p]))
      QKT_CHECK_HR(E_FAIL, "TrafoMatrix.SetPdmMatrixValues");
  }
  return S_OK;
}

}  // namespace

// ---- Placements ------------------------------------------------------------------------------------

HRESULT QKTInfoUtil::CompareMatrixInfo(const double iMatrix1[12], const double iMatrix2[12], unsigned char* pbEqual) {
  QKTDebugUtil debug("QKTInfoUtil::CompareMatrixInfo", 0);
  QKT_ASSERT(pbEqual != NULL);
  *pbEqual = 1;
  for (int i = 0; i < 12; ++i) {
    // Values that differ by no more than the tolerance count as equal: 10 and 10.00000005 match,
    // 10 and 10.000001 do not. One differing position settles the answer.
    if (iMatrix1[i] > iMatrix2[i] + kTolerance || iMatrix1[i] < iMatrix2[i] - kTolerance) {
      *pbEqual = 0;
      break;
    }
  }
  QKT_RETURN_OK;
}

// Hands out the index items as texts, without the integer check that IsMultiQuantityRelation makes
// and without asking whether the relation has instance names. A caller that needs numbers must
// check the items itself.
HRESULT QKTInfoUtil::GetMatrixIndexListFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                               CATListValCATUnicodeString* pMatrixIndicesList) {
  QKTDebugUtil debug("QKTInfoUtil::GetMatrixIndexListFromPdm", 0);
  QKT_CHECK_VAR(spIPdmNodeOnQktRelNode);
  QKT_ASSERT(pMatrixIndicesList != NULL);
  pMatrixIndicesList->RemoveAll();
  CATUnicodeString usIndices;
  (void)ReadSilently(spIPdmNodeOnQktRelNode, "CatiaMatrixIndices", &usIndices);  // missing: one empty item
  QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoListAttrString(usIndices, pMatrixIndicesList),
               "ConvertQktInfoListAttrString");
  QKT_RETURN_OK;
}

// A relation counts as multi-quantity when both "CatiaMatrixIndices" and "CatiaInstanceNames" can
// be read; if either is missing the answer is 0 and the call still succeeds. The three lists are
// optional. Results are appended to them and nothing is cleared here, so callers pass empty lists.
// Names and indices come out in the same order and number, and item i of both describes the same
// instance.
HRESULT QKTInfoUtil::IsMultiQuantityRelation(const QKTIPdmRelNode_var& spIPdmRelNode, unsigned char* pbIsMultiQuantityRel,
                                             CATListValCATUnicodeString* pInstanceNames,
                                             CATListValCATUnicodeString* pOrigInstanceNames,
                                             CATListOfInt* pMatrixIndices) {
  QKTDebugUtil debug("QKTInfoUtil::IsMultiQuantityRelation", 0);
  QKT_CHECK_VAR(spIPdmRelNode);
  QKT_ASSERT(pbIsMultiQuantityRel != NULL);
  QKTIPdmNode_var spIPdmNodeOnRel(spIPdmRelNode);
  QKT_CHECK_VAR(spIPdmNodeOnRel);

  CATUnicodeString usIndices, usNames, usOrigNames;
  if (FAILED(ReadSilently(spIPdmNodeOnRel, "CatiaMatrixIndices", &usIndices)) ||
      FAILED(ReadSilently(spIPdmNodeOnRel, "CatiaInstanceNames", &usNames))) {
    *pbIsMultiQuantityRel = 0;
    QKT_RETURN_OK;
  }
  *pbIsMultiQuantityRel = 1;
  // A caller that wants just the yes or no stops here, so malformed lists do not make its call
  // fail. CatiaInstanceNameFromPdmIsDefined relies on this.
  if (!pInstanceNames && !pOrigInstanceNames && !pMatrixIndices) QKT_RETURN_OK;
  if (pOrigInstanceNames) (void)ReadSilently(spIPdmNodeOnRel, "OrigCatiaInstanceNames", &usOrigNames);  // missing: empty

  CATListValCATUnicodeString I, N, P;
  QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoListAttrString(usIndices, &I), "QKTStringUtil::ConvertQktInfoListAttrString");
  QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoListAttrString(usNames, &N), "QKTStringUtil::ConvertQktInfoListAttrString");
  QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoListAttrString(usOrigNames, &P),
               "QKTStringUtil::ConvertQktInfoListAttrString");

  // Every item must be a matrix index: an item that is none would silently move every later
  // instance onto the wrong placement.
  std::vector<int> Indices(static_cast<size_t>(I.Size()), 0);
  // The lists count from 1 and the vector from 0, hence the shift by one. All items are checked
  // before the first output is written.
  for (int i = 1; i <= I.Size(); ++i)
    QKT_ASSERT_INFO_TEXT(ReadIndex(I[i], &Indices[i - 1]), "CatiaMatrixIndices item is an integer");

  // Previous names: an empty one of a named instance stands for "OrigCatiaInstanceName#index".
  CATUnicodeString usOrigBase;
  // This loop must run before the empty instance names are filled in below: it tells a named
  // instance by its stored name, and afterwards every instance would look named. The previous
  // names may be fewer or more than the indices, so both sizes bound the loop. With
  // "OrigCatiaInstanceName" = "Bolt" and index 3, an empty previous name becomes "Bolt#3".
  for (int i = 1; i <= P.Size() && i <= I.Size(); ++i) {
    const bool bNamed = i <= N.Size() && N[i] != "";
    if (!bNamed || P[i] != "") continue;
    if (usOrigBase == "") (void)ReadSilently(spIPdmNodeOnRel, "OrigCatiaInstanceName", &usOrigBase);
    // Without a base name the previous name stays empty, unlike the current names below, which
    // then become "#index".
    if (usOrigBase != "") P[i] = usOrigBase + "#" + I[i];
  }
  // The number of previous names is not compared with the number of indices, so this list may be
  // shorter or longer than the other two.
  if (pOrigInstanceNames)
    for (int i = 1; i <= P.Size(); ++i) pOrigInstanceNames->Append(P[i]);

  // Names and indices are paired by position, so with unequal counts it cannot be told which
  // instance a name belongs to.
  if (N.Size() != I.Size()) {
    QKT_TRACE("(SizeInstanceNames != SizeMatrixIndices)");
    QKT_RETURN_FAIL;
  }

  // Instance names: an empty one stands for "CatiaInstanceName#index".
  CATUnicodeString usBase;
  // A flag of its own, because the base name may be empty even after it was read. The attribute is
  // read at most once, and not at all when every instance has a name.
  bool bBaseRead = false;
  // With names {Nut}{}, indices {1}{2} and "CatiaInstanceName" = "Screw", the names handed out are
  // "Nut" and "Screw#2".
  for (int i = 1; i <= I.Size(); ++i) {
    if (pMatrixIndices) pMatrixIndices->Append(Indices[i - 1]);
    if (N[i] != "") continue;
    if (!bBaseRead) {
      (void)ReadSilently(spIPdmNodeOnRel, "CatiaInstanceName", &usBase);  // missing: "#index"
      bBaseRead = true;
    }
    // Takes the item's text rather than the parsed number, as the previous names do, so both kinds
    // of derived names end alike for one instance.
    N[i] = usBase + "#" + I[i];
  }
  if (pInstanceNames)
    for (int i = 1; i <= N.Size(); ++i) pInstanceNames->Append(N[i]);
  QKT_RETURN_OK;
}

// The placement of a relation with one instance. "CatiaMatrix11" alone decides whether there is a
// placement: without it the identity is returned, with it the other eleven entries read here must
// be present and be numbers, or the call fails. The four entries of the last column are not looked
// at.
HRESULT QKTInfoUtil::GetCatiaMatrixFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode, double oMatrix[12]) {
  QKTDebugUtil debug("QKTInfoUtil::GetCatiaMatrixFromPdm2", 0);
  QKT_ASSERT(oMatrix != NULL);
  QKT_CHECK_VAR(spIPdmNodeOnQktNode);
  unsigned char bDefined = 0;
  QKT_CHECK_HR(QktInfoAttributeIsDefined(spIPdmNodeOnQktNode, "CatiaMatrix11", &bDefined, 0), "QktInfoAttributeIsDefined");
  if (!bDefined) {
    SetIdentity(oMatrix);
  } else {
    for (int p = 0; p < 12; ++p) {
      CATUnicodeString usValue;
      QKT_CHECK_HR(spIPdmNodeOnQktNode->GetQktInfoAttr(kMatrixEntries[kPositionEntry[p]], &usValue, 1, NULL, 1),
                   "spIPdmNodeOnQktNode->GetQktInfoAttr");
      // The positions read so far are already in oMatrix, so its content counts only when the call
      // succeeds.
      if (!ReadNumber(usValue, &oMatrix[p])) QKT_RETURN_FAIL;
    }
  }
  // Also runs after the identity was set, where it changes no value because the translation is
  // zero.
  ApplyUnit(spIPdmNodeOnQktNode, oMatrix, "QKTInfoUtil::GetCatiaMatrixFromPdm (single quantity) -> ");
  QKT_RETURN_OK;
}

// The placement of one named instance. A relation that is not multi-quantity ignores the name and
// goes to the overload above. Otherwise the name's position in the list from
// IsMultiQuantityRelation picks the item of each placement list. The name must therefore be given
// as that method derives it, for example "Screw#2" for an instance stored without a name.
HRESULT QKTInfoUtil::GetCatiaMatrixFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                           const CATUnicodeString& usInstanceName, double oMatrix[12],
                                           int* pMatrixIndex) {
  QKTDebugUtil debug("QKTInfoUtil::GetCatiaMatrixFromPdm", 0);
  QKT_ASSERT(oMatrix != NULL);
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNodeOnQktNode);
  QKT_CHECK_VAR(spIPdmRelNode);
  unsigned char bMulti = 0;
  CATListValCATUnicodeString InstanceNames, OrigInstanceNames;
  CATListOfInt MatrixIndices;
  QKT_CHECK_HR(IsMultiQuantityRelation(spIPdmRelNode, &bMulti, &InstanceNames, &OrigInstanceNames, &MatrixIndices),
               "IsMultiQuantityRelation");
  if (!bMulti) {
    QKT_CHECK_HR(GetCatiaMatrixFromPdm(spIPdmNodeOnQktNode, oMatrix), "GetCatiaMatrixFromPdm");
    // -1 tells the caller that no matrix index belongs to this placement.
    if (pMatrixIndex) *pMatrixIndex = -1;
    QKT_RETURN_OK;
  }
  CATListValCATUnicodeString Lists[16];
  // Read before the name is looked up, so broken placement lists make the call fail even for a
  // name the relation does not hold.
  QKT_CHECK_HR(ReadPlacementLists(spIPdmNodeOnQktNode, Lists), "GetTrafoMatrixInformation");
  int Index = 0;
  // Positions count from 1, which leaves 0 for "not found". With duplicate names the first one
  // wins.
  for (int i = 1; i <= InstanceNames.Size() && Index == 0; ++i)
    if (InstanceNames[i] == usInstanceName) Index = i;
  // An unknown name is no failure: the caller gets the identity, unscaled, and learns of it from
  // the index -1. A caller that passes no pMatrixIndex cannot tell this from a real identity
  // placement.
  if (Index == 0) {
    SetIdentity(oMatrix);
    if (pMatrixIndex) *pMatrixIndex = -1;
    QKT_RETURN_OK;
  }
  // An instance without a placement of its own is a fault of the relation's data.
  QKT_ASSERT_INFO_TEXT(Index <= Lists[0].Size(), "Index <= TrafoMatrices.Size()");
  QKT_CHECK_HR(PlacementOfItem(Lists, Index, oMatrix), "TrafoMatrices[Index].GetCatiaMatrixValues");
  ApplyUnit(spIPdmNodeOnQktNode, oMatrix, "QKTInfoUtil::GetCatiaMatrixFromPdm (multi quantity) -> ");
  // The stored index, not the position in the list: with names {A}{B} and indices {4}{7}, "B"
  // reads item 2 of the placement lists and returns 7.
  if (pMatrixIndex) *pMatrixIndex = MatrixIndices[Index];
  QKT_RETURN_OK;
}

// Builds one matrix per item from all 16 texts, where the two methods above read 12 numbers.
// ApplyUnit is not called here, so a caller that mixes these matrices with the placements from
// above must mind the unit. The results are appended to whatever pTrafoMatrices holds.
HRESULT QKTInfoUtil::GetTrafoMatrixInformation(const QKTIPdmRelNode_var& spIPdmRelNodeOnMultiQtyRel,
                                               CATListValQKTTrafoMatrix* pTrafoMatrices) {
  QKTDebugUtil debug("QKTInfoUtil::GetTrafoMatrixInformation", 0);
  QKT_CHECK_VAR(spIPdmRelNodeOnMultiQtyRel);
  QKT_ASSERT(pTrafoMatrices != NULL);
  QKTIPdmNode_var spIPdmNodeOnMultiQtyRel(spIPdmRelNodeOnMultiQtyRel);
  QKT_CHECK_VAR(spIPdmNodeOnMultiQtyRel);
  CATListValCATUnicodeString L[16];
  // Every failure of the reading carries its own error, passed on as it is.
  const HRESULT hrLists = ReadPlacementLists(spIPdmNodeOnMultiQtyRel, L);
  if (FAILED(hrLists)) return hrLists;
  for (int i = 1; i <= L[0].Size(); ++i) {
    QKTTrafoMatrix TrafoMatrix;
    // The texts go in row order, as in kMatrixEntries. If an item is refused, the matrices before
    // it stay in the caller's list.
    QKT_CHECK_HR(TrafoMatrix.SetPdmMatrixValues(L[0][i], L[1][i], L[2][i], L[3][i], L[4][i], L[5][i], L[6][i], L[7][i],
                                                L[8][i], L[9][i], L[10][i], L[11][i], L[12][i], L[13][i], L[14][i],
                                                L[15][i]),
                 "TrafoMatrix.SetPdmMatrixValues");
    pTrafoMatrices->Append(TrafoMatrix);
  }
  QKT_RETURN_OK;
}

// ---- Instance names ---------------------------------------------------------------------------------

HRESULT QKTInfoUtil::GetCatiaInstanceNameFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                                 CATUnicodeString* pusInstanceName,
                                                 const unsigned char& ibTraceIfUndefined) {
  QKTDebugUtil debug("QKTInfoUtil::GetCatiaInstanceNameFromPdm", 0);
  QKT_ASSERT(pusInstanceName != NULL);
  QKT_CHECK_VAR(spIPdmNodeOnQktRelNode);
  // A miss is the caller's to report: it is passed on as it is.
  return spIPdmNodeOnQktRelNode->GetQktInfoAttr("CatiaInstanceName", pusInstanceName, ibTraceIfUndefined, NULL, 1);
}

// Reads the single entry and passes the result on unchanged, so a relation without it gives a
// failure. For a multi-quantity relation GetOrigCatiaInstanceNameListFromPdm reads the list entry
// instead.
HRESULT QKTInfoUtil::GetOrigCatiaInstanceNameFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                                     CATUnicodeString* pusInstanceName) {
  QKTDebugUtil debug("QKTInfoUtil::GetOrigCatiaInstanceNameFromPdm", 0);
  QKT_ASSERT(pusInstanceName != NULL);
  QKT_CHECK_VAR(spIPdmNodeOnQktRelNode);
  return spIPdmNodeOnQktRelNode->GetQktInfoAttr("OrigCatiaInstanceName", pusInstanceName, 1, NULL, 1);
}

// Despite its name this writes: the given text becomes the relation's "OrigCatiaInstanceName", the
// base from which IsMultiQuantityRelation derives previous names.
HRESULT QKTInfoUtil::SetOrigCatiaInstanceNameFromPdm(QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                                     const CATUnicodeString& usInstanceName) {
  QKTDebugUtil debug("QKTInfoUtil::SetOrigCatiaInstanceNameFromPdm", 0);
  // An empty name is refused, since the derivation treats an empty base like a missing one.
  QKT_ASSERT_INFO_TEXT(usInstanceName != "", "usInstanceName != \"\"");
  QKT_CHECK_VAR(spIPdmNodeOnQktRelNode);
  QKT_CHECK_HR(spIPdmNodeOnQktRelNode->SetQktInfoAttr("OrigCatiaInstanceName", usInstanceName),
               "spIPdmNodeOnQktRelNode->SetQktInfoAttr");
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::RelationHasEmptyInstanceName(const QKTIPdmRelNode_var& spIPdmRelNode,
                                                  unsigned char* pbHasEmptyInstanceName) {
  QKTDebugUtil debug("QKTInfoUtil::RelationHasEmptyInstanceName", 0);
  QKT_CHECK_VAR(spIPdmRelNode);
  QKT_ASSERT(pbHasEmptyInstanceName != NULL);
  *pbHasEmptyInstanceName = 0;
  unsigned char bMulti = 0;
  CATListValCATUnicodeString InstanceNames;
  QKT_CHECK_HR(IsMultiQuantityRelation(spIPdmRelNode, &bMulti, &InstanceNames), "IsMultiQuantityRelation");
  if (InstanceNames.Size() > 0 && InstanceNames[1] == "") *pbHasEmptyInstanceName = 1;
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::CatiaInstanceNameFromPdmIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                                       unsigned char* pbAttributeIsDefined) {
  QKTDebugUtil debug("QKTInfoUtil::CatiaInstanceNameFromPdmIsDefined", 0);
  QKT_ASSERT(pbAttributeIsDefined != NULL);
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNodeOnQktRelNode);
  QKT_CHECK_VAR(spIPdmRelNode);
  unsigned char bMulti = 0;
  QKT_CHECK_HR(IsMultiQuantityRelation(spIPdmRelNode, &bMulti), "IsMultiQuantityRelation");
  // The entry to test depends on the kind of relation, as a multi-quantity relation keeps its
  // names in the list entry and may lack the single one.
  QKT_CHECK_HR(QktInfoAttributeIsDefined(spIPdmNodeOnQktRelNode, bMulti ? "CatiaInstanceNames" : "CatiaInstanceName",
                                         pbAttributeIsDefined, 0),
               "QktInfoAttributeIsDefined");
  QKT_RETURN_OK;
}

// Gives one name per instance for both kinds of relation: the list of a multi-quantity relation
// with its empty names filled in, or the one name of a single relation as a list of one.
HRESULT QKTInfoUtil::GetCatiaInstanceNameListFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                                     CATListValCATUnicodeString* pInstanceNames) {
  QKTDebugUtil debug("QKTInfoUtil::GetCatiaInstanceNameListFromPdm", 0);
  QKT_CHECK_VAR(spIPdmNodeOnQktRelNode);
  QKT_ASSERT(pInstanceNames != NULL);
  pInstanceNames->RemoveAll();
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNodeOnQktRelNode);
  QKT_CHECK_VAR(spIPdmRelNode);
  unsigned char bMulti = 0;
  // Names are gathered here and copied to the caller at the end, so a failure half way leaves the
  // caller's list empty.
  CATListValCATUnicodeString Names;
  CATUnicodeString usName;
  // Remembers which call ran last, so that the shared failure branch can name it.
  const char* pCall = "IsMultiQuantityRelation";
  HRESULT rc = IsMultiQuantityRelation(spIPdmRelNode, &bMulti, &Names);
  if (SUCCEEDED(rc) && !bMulti) {
    pCall = "GetCatiaInstanceNameFromPdm";
    // A single relation without the entry ends in the failure branch below; it does not count as
    // having an empty name.
    rc = GetCatiaInstanceNameFromPdm(spIPdmNodeOnQktRelNode, &usName, 1);
    Names.RemoveAll();
    Names.Append(usName);
  }
  if (FAILED(rc)) {
    // The failure is returned with its message in the trace; the list stays empty.
    rc = QKTReturnFailedCall(rc, pCall, __LINE__, __FILE__);
    CATError* pError = CATError::CATGetLastError(rc, NULL);
    if (pError) QKT_TRACE("QKTInfoUtil::GetCatiaInstanceNameListFromPdm -> '" + pError->GetNLSMessage() + "'");
    return rc;
  }
  *pInstanceNames = Names;
  QKT_RETURN_OK;
}

// Previous names for both kinds of relation. The two differ when nothing is recorded: a
// multi-quantity relation without "OrigCatiaInstanceNames" is read as an empty text, while a
// single relation without "OrigCatiaInstanceName" makes the call fail.
HRESULT QKTInfoUtil::GetOrigCatiaInstanceNameListFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                                         CATListValCATUnicodeString* pOrigInstanceNames) {
  QKTDebugUtil debug("QKTInfoUtil::GetOrigCatiaInstanceNameListFromPdm", 0);
  QKT_CHECK_VAR(spIPdmNodeOnQktRelNode);
  QKT_ASSERT(pOrigInstanceNames != NULL);
  pOrigInstanceNames->RemoveAll();
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNodeOnQktRelNode);
  QKT_CHECK_VAR(spIPdmRelNode);
  unsigned char bMulti = 0;
  QKT_CHECK_HR(IsMultiQuantityRelation(spIPdmRelNode, &bMulti, NULL, pOrigInstanceNames), "IsMultiQuantityRelation");
  if (!bMulti) {
    CATUnicodeString usName;
    QKT_CHECK_HR(GetOrigCatiaInstanceNameFromPdm(spIPdmNodeOnQktRelNode, &usName), "GetOrigCatiaInstanceNameFromPdm");
    pOrigInstanceNames->Append(usName);
  }
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::CatiaInstanceNameIsUsedInRelation(const QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                                       const CATUnicodeString& usInstanceName,
                                                       unsigned char* pbIsUsedInRelation) {
  QKTDebugUtil debug("QKTInfoUtil::CatiaInstanceNameIsUsedInRelation", 0);
  QKT_CHECK_VAR(spIPdmNodeOnQktRelNode);
  QKT_ASSERT(pbIsUsedInRelation != NULL);
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNodeOnQktRelNode);
  QKT_CHECK_VAR(spIPdmRelNode);
  unsigned char bMulti = 0;
  CATListValCATUnicodeString Names;
  // The names compared are the derived ones, so "Screw#2" is found although the relation stores an
  // empty name for that instance.
  QKT_CHECK_HR(IsMultiQuantityRelation(spIPdmRelNode, &bMulti, &Names), "IsMultiQuantityRelation");
  if (!bMulti) {
    CATUnicodeString usName;
    // A single relation without a name is a failure here, not the answer "not used".
    QKT_CHECK_HR(GetCatiaInstanceNameFromPdm(spIPdmNodeOnQktRelNode, &usName, 1), "GetCatiaInstanceNameFromPdm");
    Names.Append(usName);
  }
  // The answer is built locally and stored at the end, so the caller's flag keeps its value when a
  // call above fails.
  unsigned char bUsed = 0;
  for (int i = 1; i <= Names.Size() && !bUsed; ++i)
    if (Names[i] == usInstanceName) bUsed = 1;
  *pbIsUsedInRelation = bUsed;
  QKT_RETURN_OK;
}

/*
 * Describes the instances of one part-to-part relation: the relation node and, for each instance,
 * a transformation, a matrix index and a name. These sit in three parallel lists that
 * AppendTrafoMatrixInfo extends together. ToXml turns them round, from one matrix per instance to
 * one list per matrix element, and adds names and indices as properties. The result stands alone
 * or is placed inside the XML of the relation node, which must then have been set.
 */
#include "QKTPartToPartRelInstanceInfo.h"

#include "QKTCatiaProperties.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTStringUtil.h"
#include "QKTXmlWriter.h"

namespace {

// The order has to agree with MatrixElementTexts, since ToXml uses the same k for the name and the
// text: entry 6 is CatiaMatrix23, that is row 1 and column 2 counted from zero.
const char* const kMatrixElementNames[16] = {
    "CatiaMatrix11", "CatiaMatrix12", "CatiaMatrix13", "CatiaMatrix14", "CatiaMatrix21", "CatiaMatrix22",
    "CatiaMatrix23", "CatiaMatrix24", "CatiaMatrix31", "CatiaMatrix32", "CatiaMatrix33", "CatiaMatrix34",
    "CatiaMatrix41", "CatiaMatrix42", "CatiaMatrix43", "CatiaMatrix44"};

// "%.16g", independent of the process locale, without blanks around it.
CATUnicodeString NumberText(double iValue) {
  CATUnicodeString text;
  // Sixteen significant digits keep common decimals short: 0.1 gives 0.1, where seventeen would
  // give 0.10000000000000001.
  text.BuildFromNum(iValue, "%.16g");
  return text.Strip(CATUnicodeString::CATStripModeBoth);
}

// The sixteen element texts of the 4x4 matrix, row by row (11, 12, ..., 44): the nine linear
// coefficients fill the first three columns of rows 1 to 3, the translation those of row 4;
// the fourth column is 0, 0, 0, 1.
void MatrixElementTexts(const CATMathTransformation& iTrafo, CATUnicodeString oTexts[16]) {
  double coef[12];
  iTrafo.GetCoef(coef, 12);
  for (int k = 0; k < 16; ++k) {
    // For k = 6 this gives row 1, column 2 and so coef[5]; for k = 13 it gives row 3, column 1 and
    // so coef[10], the second translation value.
    const int row = k / 4, column = k % 4;
    if (column == 3)
      oTexts[k] = row < 3 ? "0" : "1";
    else
      oTexts[k] = NumberText(row < 3 ? coef[row * 3 + column] : coef[9 + column]);
  }
}

}  // namespace

QKTPartToPartRelInstanceInfo::QKTPartToPartRelInstanceInfo() = default;
QKTPartToPartRelInstanceInfo::QKTPartToPartRelInstanceInfo(const QKTPartToPartRelInstanceInfo& iOther) = default;
QKTPartToPartRelInstanceInfo& QKTPartToPartRelInstanceInfo::operator=(const QKTPartToPartRelInstanceInfo& iOther) =
    default;
QKTPartToPartRelInstanceInfo::~QKTPartToPartRelInstanceInfo() = default;

// A null node is refused and the node held before stays.
HRESULT QKTPartToPartRelInstanceInfo::SetPartToPartPdmRelation(const QKTIPdmRelNode_var& ispIPdmRelNode) {
  if (!ispIPdmRelNode) QKT_RETURN_FAIL;
  m_spIPdmRelNodeOnPartToPartPdmRelation = ispIPdmRelNode;
  return S_OK;
}

// The out-parameter is written before the stored node is tested, so when no relation was set the
// call fails and the caller's handle has become null.
HRESULT QKTPartToPartRelInstanceInfo::GetPartToPartPdmRelation(QKTIPdmRelNode_var* pspIPdmRelNode) const {
  if (!pspIPdmRelNode) QKT_RETURN_FAIL;
  *pspIPdmRelNode = m_spIPdmRelNodeOnPartToPartPdmRelation;
  if (!m_spIPdmRelNodeOnPartToPartPdmRelation) QKT_RETURN_FAIL;
  return S_OK;
}

// The transformation is copied, so the caller may release its own afterwards. The null test comes
// before the first append; otherwise the three lists could end up with different lengths.
HRESULT QKTPartToPartRelInstanceInfo::AppendTrafoMatrixInfo(const CATMathTransformation* pTrafo,
                                                            const int& iMatrixIndex,
                                                            const CATUnicodeString& iusInstanceName) {
  if (!pTrafo) QKT_RETURN_FAIL;
  m_Trafos.Append(*pTrafo);
  m_MatrixIndices.Append(iMatrixIndex);
  m_InstanceNames.Append(iusInstanceName);
  return S_OK;
}

HRESULT QKTPartToPartRelInstanceInfo::GetTrafoMatrixInfos(CATListValCATMathTransformation* pTrafos,
                                                          CATRawCollint* pMatrixIndices,
                                                          CATListValCATUnicodeString* pInstanceNames) const {
  if (!pTrafos || !pMatrixIndices || !pInstanceNames) QKT_RETURN_FAIL;
  // Entry i of the three lists describes one instance, so lists of different lengths are not
  // handed out.
  if (m_Trafos.Size() != m_MatrixIndices.Size() || m_Trafos.Size() != m_InstanceNames.Size()) QKT_RETURN_FAIL;
  *pTrafos = m_Trafos;
  *pMatrixIndices = m_MatrixIndices;
  *pInstanceNames = m_InstanceNames;
  return S_OK;
}

// The order of the instances counts: the same instances appended in another order compare as
// unequal.
int QKTPartToPartRelInstanceInfo::operator==(const QKTPartToPartRelInstanceInfo& iOther) const {
  return m_spIPdmRelNodeOnPartToPartPdmRelation == iOther.m_spIPdmRelNodeOnPartToPartPdmRelation &&
         m_Trafos == iOther.m_Trafos && m_MatrixIndices == iOther.m_MatrixIndices &&
         m_InstanceNames == iOther.m_InstanceNames;
}

int QKTPartToPartRelInstanceInfo::operator!=(const QKTPartToPartRelInstanceInfo& iOther) const {
  return !(*this == iOther);
}

HRESULT QKTPartToPartRelInstanceInfo::ToXml(CATUnicodeString* pusXmlString, unsigned char ibWithRelation) const {
  QKTDebugUtil debug("QKTPartToPartRelInstanceInfo::ToXml", 0);
  QKT_ASSERT(pusXmlString != NULL);

  // One list per matrix element, one entry per instance.
  CATListValCATUnicodeString elementLists[16];
  // With two instances, elementLists[12] ends up with two texts, the first translation value of
  // each, in the order of the instances.
  for (const CATMathTransformation& trafo : m_Trafos) {
    CATUnicodeString texts[16];
    MatrixElementTexts(trafo, texts);
    for (int k = 0; k < 16; ++k) elementLists[k].Append(texts[k]);
  }
  CATListValCATUnicodeString indexTexts;
  for (int index : m_MatrixIndices) {
    CATUnicodeString text;
    text.BuildFromNum(index, "%d");
    indexTexts.Append(text);
  }

  HRESULT hr = S_OK;
  // The XML is built in a local string and reaches the caller's string at the very end, so a
  // failure on the way leaves that string unchanged.
  CATUnicodeString fragment;
  QKTXmlWriter xml(fragment);
  xml.Start("catiaMatrix");
  // The sixteen elements are written even when there is no instance; their lists are then empty.
  for (int k = 0; k < 16; ++k) {
    CATUnicodeString joined;
    hr = QKTStringUtil::ConvertQktInfoStringList(elementLists[k], &joined);
    QKT_CHECK_HR(hr, "QKTStringUtil::ConvertQktInfoStringList");
    xml.AttrElement(kMatrixElementNames[k], joined);
  }
  xml.End("catiaMatrix");

  CATUnicodeString joinedNames, joinedIndices;
  hr = QKTStringUtil::ConvertQktInfoStringList(m_InstanceNames, &joinedNames);
  QKT_CHECK_HR(hr, "QKTStringUtil::ConvertQktInfoStringList");
  hr = QKTStringUtil::ConvertQktInfoStringList(indexTexts, &joinedIndices);
  QKT_CHECK_HR(hr, "QKTStringUtil::ConvertQktInfoStringList");
  QKTCatiaProperties CatiaProperties;
  // Appending always succeeds.
  (void)CatiaProperties.AppendCatiaProperty("CatiaUnit", "1.0");
  (void)CatiaProperties.AppendCatiaProperty("CatiaInstanceNames", joinedNames);
  (void)CatiaProperties.AppendCatiaProperty("CatiaMatrixIndices", joinedIndices);
  // The properties go into the same fragment, behind the closed matrix element.
  hr = CatiaProperties.ToXml(&fragment);
  QKT_CHECK_HR(hr, "CatiaProperties.ToXml");

  if (!ibWithRelation) {
    pusXmlString->Append(fragment);
    QKT_RETURN_OK;
  }
  // The relation node is needed for this form alone, so a missing one does not hinder the output
  // without the relation.
  QKT_CHECK_VAR(m_spIPdmRelNodeOnPartToPartPdmRelation);
  CATUnicodeString relationXml;
  // The node writes its own XML around the fragment, so what is appended afterwards is the node's
  // text and not the fragment a second time.
  hr = m_spIPdmRelNodeOnPartToPartPdmRelation->ToXml(&relationXml, fragment, CATUnicodeString(), 1);
  QKT_CHECK_HR(hr, "m_spIPdmRelNodeOnPartToPartPdmRelation");
  pusXmlString->Append(relationXml);
  QKT_RETURN_OK;
}

void QKTPartToPartRelInstanceInfo::Print() const {
  QKTDebugUtil debug("QKTPartToPartRelInstanceInfo::Print", 0);
  // This text remains when no relation node is held; a node that cannot describe itself gets a
  // different one, so the trace tells the two cases apart.
  CATUnicodeString description("<NULL_var>");
  QKTIPdmNode_var spIPdmNode(m_spIPdmRelNodeOnPartToPartPdmRelation);
  if (!!spIPdmNode && FAILED(spIPdmNode->GetDescriptionString(&description)))
    description = "<no description string>";
  if (!QKTDebugUtil::GetDebugStatus()) return;
  QKTDebugUtil::OutputString(CATUnicodeString("QKTPartToPartRelInstanceInfo -> part-to-part relation:[") +
                             description + "]");
  // The loop below reads both lists with one index, so with unequal lengths the entries are not
  // listed.
  if (m_MatrixIndices.Size() != m_InstanceNames.Size()) {
    QKTDebugUtil::OutputString("incorrect sizes !");
    return;
  }
  for (int i = 1; i <= m_MatrixIndices.Size(); ++i) {
    CATUnicodeString position, index;
    position.BuildFromNum(i);
    index.BuildFromNum(m_MatrixIndices[i]);
    QKTDebugUtil::OutputString(CATUnicodeString("i:[") + position + "], trafo index:[" + index +
                               "], instance name:[" + m_InstanceNames[i] + "]");
  }
  QKTDebugUtil::OutputString("");
}

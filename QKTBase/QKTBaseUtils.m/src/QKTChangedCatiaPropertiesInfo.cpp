/*
 * Ties a set of changed properties to one product structure node, with names and values in two
 * parallel lists. A single append adds a pair without a search, while merging another object
 * overwrites the values of names that are already present. ToXml puts the pairs into a fragment
 * and hands it to the node, which embeds it in its own XML if it is an object or a relation.
 * Equality looks at the node alone, so the node has to be set before objects are compared or
 * searched for.
 */
#include "QKTChangedCatiaPropertiesInfo.h"

#include <string>

#include "CATListOfCATBaseUnknown.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

HRESULT QKTChangedCatiaPropertiesInfo::SetPdmProdStrucNode(const QKTIPdmNode_var& ispIPdmNode) {
  QKTDebugUtil debug("QKTChangedCatiaPropertiesInfo::SetPdmProdStrucNode", 0);
  QKT_ASSERT(!!ispIPdmNode);
  m_spIPdmNode = ispIPdmNode;
  return S_OK;
}

HRESULT QKTChangedCatiaPropertiesInfo::GetPdmProdStrucNode(QKTIPdmNode_var* pspIPdmNode) const {
  QKTDebugUtil debug("QKTChangedCatiaPropertiesInfo::GetPdmProdStrucNode", 0);
  QKT_ASSERT(pspIPdmNode != NULL);
  *pspIPdmNode = m_spIPdmNode;
  // Tested after the copy, so the caller's handle is already overwritten by then, with null if no
  // node was ever set.
  QKT_ASSERT(!!m_spIPdmNode);
  QKT_RETURN_OK;
}

HRESULT QKTChangedCatiaPropertiesInfo::AppendChangedCatiaProperty(const CATUnicodeString& iusName,
                                                                  const CATUnicodeString& iusValue) {
  QKTDebugUtil debug("QKTChangedCatiaPropertiesInfo::AppendChangedCatiaProperty", 0);
  // Only the name must be non-empty; an empty value is accepted and kept as a pair.
  QKT_ASSERT(iusName != "");
  m_PropNames.Append(iusName);
  m_PropValues.Append(iusValue);
  return S_OK;
}

HRESULT QKTChangedCatiaPropertiesInfo::GetChangedCatiaProperties(CATListValCATUnicodeString* pNames,
                                                                 CATListValCATUnicodeString* pValues) const {
  QKTDebugUtil debug("QKTChangedCatiaPropertiesInfo::GetChangedCatiaProperties", 0);
  QKT_ASSERT(pNames != NULL);
  QKT_ASSERT(pValues != NULL);
  QKT_ASSERT(m_PropNames.Size() == m_PropValues.Size());
  *pNames = m_PropNames;
  *pValues = m_PropValues;
  QKT_RETURN_OK;
}

HRESULT QKTChangedCatiaPropertiesInfo::AppendChangedCatiaProperties(const QKTChangedCatiaPropertiesInfo& iOther) {
  QKTDebugUtil debug("QKTChangedCatiaPropertiesInfo::AppendChangedCatiaProperties", 0);
  // The loop walks local copies, so the lists it extends are never the ones it iterates over, even
  // if iOther is this object.
  CATListValCATUnicodeString Names, Values;
  QKT_CHECK_HR(iOther.GetChangedCatiaProperties(&Names, &Values), "GetChangedCatiaProperties");
  for (int i = 1; i <= Names.Size(); ++i) {
    const int pos = m_PropNames.Locate(Names[i]);
    // Holding A=1, B=2 and merging B=3, C=4 gives A=1, B=3, C=4: known names keep their position
    // and new ones go to the end.
    if (pos == 0) {
      QKT_CHECK_HR(AppendChangedCatiaProperty(Names[i], Values[i]), "AppendChangedCatiaProperty");
      continue;
    }
    QKT_TRACE(CATUnicodeString("Property '") + Names[i] + "' already exists:");
    if (m_PropValues[pos] != Values[i]) {
      QKT_TRACE(CATUnicodeString("\tOld value '") + m_PropValues[pos] + "' replaced by new value '" + Values[i] + "'");
      m_PropValues.Replace(pos, Values[i]);
    } else {
      QKT_TRACE(CATUnicodeString("\tIt has already the value '") + Values[i] + "'");
    }
  }
  return S_OK;
}

HRESULT QKTChangedCatiaPropertiesInfo::ToXml(CATUnicodeString* pusXmlString,
                                             const CATUnicodeString& iusExtraXml) const {
  QKTDebugUtil debug("QKTChangedCatiaPropertiesInfo::ToXml", 0);
  QKT_ASSERT(pusXmlString != NULL);
  *pusXmlString = "";
  CATUnicodeString usFragment;
  // Both handles come from the same node, and each is null if the node does not offer that
  // interface. They steer what goes into the fragment and who wraps it.
  QKTIPdmObjNode_var spIPdmObjNode(m_spIPdmNode);
  QKTIPdmRelNode_var spIPdmRelNode(m_spIPdmNode);
  // The fragment is built in a fixed order: relation class attributes, relationship attributes,
  // properties, then the extra XML. The first two parts exist only for a relation node.
  if (!!spIPdmRelNode) {
    QKT_CHECK_HR(QKTXmlUtil::AddLeftRelationClassAttrToXml(spIPdmRelNode, &usFragment),
                 "QKTXmlUtil::AddLeftRelationClassAttrToXml");
    QKT_CHECK_HR(QKTXmlUtil::AddLeftRelationshipAttrToXml(spIPdmRelNode, &usFragment),
                 "QKTXmlUtil::AddLeftRelationshipAttrToXml");
  }
  // The loop below uses the position of a name to read the value, so lists of different length
  // would pair wrongly or read past the end.
  QKT_ASSERT(m_PropNames.Size() == m_PropValues.Size());
  QKTXmlWriter xml(usFragment);
  xml.Start("catiaProperties");
  for (int i = 1; i <= m_PropNames.Size(); ++i) xml.AttrElement(m_PropNames[i], m_PropValues[i]);
  xml.End("catiaProperties");
  if (iusExtraXml != "") xml.Fragment(iusExtraXml);

  // The object interface is asked first, so a node offering both interfaces is written as an
  // object.
  if (!!spIPdmObjNode) {
    QKT_CHECK_HR(spIPdmObjNode->ToXml(pusXmlString, usFragment, "", 1), "spIPdmObjNode->ToXml");
  } else if (!!spIPdmRelNode) {
    QKT_CHECK_HR(spIPdmRelNode->ToXml(pusXmlString, usFragment, "", 1), "spIPdmRelNode->ToXml");
  } else {
    // No node, or one that is neither object nor relation: the bare fragment.
    *pusXmlString = usFragment;
  }
  QKT_RETURN_OK;
}

HRESULT QKTChangedCatiaPropertiesInfo::Print() const {
  QKTDebugUtil debug("QKTChangedCatiaPropertiesInfo::Print", 0);
  QKT_TRACE("QKTChangedCatiaPropertiesInfo::Print");
  if (!!m_spIPdmNode) {
    // The node's first rep node in any rep node container gives its display text; the lookup
    // runs also while tracing is off, so that a node without rep node is reported the same way.
    CATListValCATBaseUnknown_var RepNodes;
    QKT_CHECK_HR(m_spIPdmNode->GetRepNodes(&RepNodes, QKTIRepNodeCont_var()), "m_spIPdmNode->GetRepNodes");
    // The first entry is read right below, and an empty list has no position 1. Only a missing
    // node, not a missing rep node, leads to the "[?]" text.
    QKT_ASSERT(RepNodes.Size() > 0);
    QKTIRepNode_var spIRepNode(RepNodes[1]);
    QKT_CHECK_VAR(spIRepNode);
    CATUnicodeString usText;
    QKT_CHECK_HR(spIRepNode->GetDisplayString(&usText), "spIRepNode->GetDisplayString");
    QKT_TRACE(CATUnicodeString("product structure node:[") + usText + "]");
  } else {
    QKT_TRACE("product structure node:[?]");
  }
  QKT_ASSERT(m_PropNames.Size() == m_PropValues.Size());
  for (int i = 1; i <= m_PropNames.Size(); ++i)
    QKT_TRACE(CATUnicodeString(std::to_string(i).c_str()) + ". property:[" + m_PropNames[i] + "][" + m_PropValues[i] +
              "]");
  QKT_RETURN_OK;
}

int QKTChangedCatiaPropertiesInfo::operator==(const QKTChangedCatiaPropertiesInfo& iOther) const {
  // An object without a node equals nothing, not even itself. With nodes set, the implementation
  // pointers are compared, so two different handles on one node count as equal and the property
  // lists play no part.
  if (!m_spIPdmNode || !iOther.m_spIPdmNode) return 0;
  return m_spIPdmNode.Impl() == iOther.m_spIPdmNode.Impl() ? 1 : 0;
}

int QKTChangedCatiaPropertiesInfo::operator!=(const QKTChangedCatiaPropertiesInfo& iOther) const {
  return !(*this == iOther);
}

/*
 * Describes a relation to be created between two PDM objects and turns it into a "createRelation"
 * XML element. Class, objects and attributes are given to a constructor or set later; ToXml then
 * writes the class, both objects' classes and keys, the relation's attributes and, if the left
 * object is a part, that object's own XML. Both objects must be set before ToXml is called, which
 * a default-constructed instance does not yet fulfil.
 */
#include "QKTCreateRelationInfo.h"

#include "CATListOfCATUnicodeString.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlWriter.h"

namespace {

// A part node is an object whose class value is one of the current schema's part classes.
HRESULT IsPartNode(const QKTIPdmObjNode_var& spIPdmObjNode, unsigned char* pbIsPart) {
  QKTDebugUtil debug("QKTCreateRelationInfo::IsPartNode", 0);
  // The answer is set to 0 before any check can fail, so a failed call never leaves a stale yes.
  QKT_ASSERT(pbIsPart != NULL);
  *pbIsPart = 0;
  QKT_CHECK_VAR(spIPdmObjNode);
  CATUnicodeString usClass;
  HRESULT hr = spIPdmObjNode->GetClassAttr(&usClass, NULL);
  QKT_CHECK_HR(hr, "spIPdmObjNode->GetClassAttr");
  // The class names are fetched from the schema on each call. Locate gives a position counted from
  // 1, or 0 when the class is absent, which makes it usable as the yes/no answer.
  CATListValCATUnicodeString PartClassNames;
  hr = QKTSchemaUtil::GetPartClassNames(&PartClassNames);
  QKT_CHECK_HR(hr, "QKTSchemaUtil::GetPartClassNames");
  *pbIsPart = PartClassNames.Locate(usClass) ? 1 : 0;
  QKT_RETURN_OK;
}

}  // namespace

QKTCreateRelationInfo::QKTCreateRelationInfo() = default;

QKTCreateRelationInfo::QKTCreateRelationInfo(const CATUnicodeString& iusRelationClass,
                                             const QKTIPdmObjNode_var& ispLeftObject,
                                             const QKTIPdmObjNode_var& ispRightObject)
    : m_usRelationClass(iusRelationClass),
      m_spIPdmObjNodeOnLeftObject(ispLeftObject),
      m_spIPdmObjNodeOnRightObject(ispRightObject) {
  // A constructor has no result to return, so a null object is reported by throwing;
  // SetPdmObjectNodes reports the same case through its HRESULT.
  QKT_CHECK_VAR_THROW(m_spIPdmObjNodeOnLeftObject);
  QKT_CHECK_VAR_THROW(m_spIPdmObjNodeOnRightObject);
}

QKTCreateRelationInfo::QKTCreateRelationInfo(const CATUnicodeString& iusRelationClass,
                                             const QKTIPdmObjNode_var& ispLeftObject,
                                             const QKTIPdmObjNode_var& ispRightObject,
                                             const QKTDialogAttributeList& iAttributes)
    : QKTCreateRelationInfo(iusRelationClass, ispLeftObject, ispRightObject) {
  // Runs after the delegated constructor has checked both objects, so attributes are copied only
  // for a valid pair.
  SetAttributes(iAttributes);
}

QKTCreateRelationInfo::~QKTCreateRelationInfo() = default;

void QKTCreateRelationInfo::SetRelationClass(const CATUnicodeString& iusRelationClass) {
  m_usRelationClass = iusRelationClass;
}

HRESULT QKTCreateRelationInfo::SetPdmObjectNodes(const QKTIPdmObjNode_var& spIPdmObjNodeOnLeftObject,
                                                 const QKTIPdmObjNode_var& spIPdmObjNodeOnRightObject) {
  // Both objects are checked before either is stored, so a rejected call keeps the former pair.
  QKT_CHECK_VAR(spIPdmObjNodeOnLeftObject);
  QKT_CHECK_VAR(spIPdmObjNodeOnRightObject);
  m_spIPdmObjNodeOnLeftObject = spIPdmObjNodeOnLeftObject;
  m_spIPdmObjNodeOnRightObject = spIPdmObjNodeOnRightObject;
  return S_OK;
}

void QKTCreateRelationInfo::SetAttributes(const QKTDialogAttributeList& FromList) {
  QKTDebugUtil debug("QKTCreateRelationInfo::SetAttributes", 0);
  // An empty list is ignored and does not clear attributes set earlier.
  if (!FromList.ContainsAttributes()) return;
  CATListValCATUnicodeString names;
  CATListPtrQKTAttributeValuesContainer values;
  HRESULT hr = FromList.GetList(&names, &values);
  QKT_CHECK_HR_TRACE(hr, "FromList.GetList");
  if (FAILED(hr)) return;
  // The lists come from one list and have the same length.
  (void)m_RelationAttributeList.SetList(names, values);
}

HRESULT QKTCreateRelationInfo::ToXml(CATUnicodeString* pusXmlString) const {
  QKTDebugUtil debug("QKTCreateRelationInfo::ToXml", 0);
  QKT_ASSERT(pusXmlString != NULL);

  // The writer and the direct appends below share the caller's string, so the order of the
  // statements is the order of the XML. An early return leaves an unfinished element in it; use
  // the text only on success.
  QKTXmlWriter xml(*pusXmlString);
  xml.Start("o", {{"action", CATUnicodeString("createRelation")}});
  // Class name and key are read through another interface of the same object. The handle is null
  // if the object doesn't offer it, hence the check.
  QKTIPdmNode_var spIPdmNodeOnLeftObject(m_spIPdmObjNodeOnLeftObject);
  QKT_CHECK_VAR(spIPdmNodeOnLeftObject);
  QKTIPdmNode_var spIPdmNodeOnRightObject(m_spIPdmObjNodeOnRightObject);
  QKT_CHECK_VAR(spIPdmNodeOnRightObject);
  CATUnicodeString usLeftClass, usRightClass;
  HRESULT hr = spIPdmNodeOnLeftObject->GetClassName(&usLeftClass);
  QKT_CHECK_HR(hr, "spIPdmNodeOnLeftObject->GetClassName");
  hr = spIPdmNodeOnRightObject->GetClassName(&usRightClass);
  QKT_CHECK_HR(hr, "spIPdmNodeOnRightObject->GetClassName");
  xml.AttrElement("Class", m_usRelationClass)
      .AttrElement("Class1", usLeftClass)
      .AttrElement("Left", spIPdmNodeOnLeftObject->GetPdmKey())
      .AttrElement("Class2", usRightClass)
      .AttrElement("Right", spIPdmNodeOnRightObject->GetPdmKey());

  hr = m_RelationAttributeList.ToXml(pusXmlString, 1);
  QKT_CHECK_HR(hr, "m_RelationAttributeList.ToXml");

  unsigned char bLeftIsPart = 0;
  hr = IsPartNode(m_spIPdmObjNodeOnLeftObject, &bLeftIsPart);
  QKT_CHECK_HR(hr, "QKTPdmGraphUtil::IsPartNode");
  // Only the left object gets this treatment; a part on the right is still given by class and key
  // alone.
  if (bLeftIsPart) {
    CATUnicodeString usLeftObjectXml;
    hr = m_spIPdmObjNodeOnLeftObject->ToXml(&usLeftObjectXml, CATUnicodeString(), CATUnicodeString(), 1);
    QKT_CHECK_HR(hr, "m_spIPdmObjNodeOnLeftObject->ToXml");
    xml.Start("leftObject");
    // The object's own XML, written by its node through the same writer.
    pusXmlString->Append(usLeftObjectXml);
    xml.End("leftObject");
  }
  xml.End("o");
  QKT_RETURN_OK;
}

// No two relations count as equal, not even one compared with itself, so a search by equality
// finds nothing.
int QKTCreateRelationInfo::operator==(const QKTCreateRelationInfo&) const { return 0; }

int QKTCreateRelationInfo::operator!=(const QKTCreateRelationInfo&) const { return 1; }

/*
 * Collects what is known about one dialog object (class, relation data, node lists, attributes)
 * and hands it back on request, and writes its attributes as XML. Most of it is plain storage: a
 * setter replaces the earlier value, and a getter copies it out. The XML comes from two sources,
 * the name and value lists, which are written through a temporary QKTDialogAttributeList, and the
 * string attributes gathered one by one. The name and value lists arrive through separate setters,
 * so both must be set before ToXml is called.
 */
#include "QKTDialogObjContainer.h"

#include "QKTDataContainerXml.h"
#include "QKTDialogAttributeList.h"
#include "QKTFailureChecks.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlWriter.h"

namespace {
// Copies a member out; a null out-pointer is a plain failure.
template <typename T>
HRESULT CopyOut(const T& iMember, T* pOut) {
  if (!pOut) QKT_RETURN_FAIL;
  *pOut = iMember;
  return S_OK;
}
}  // namespace

// The three raw pointers start as null, so their getters yield null until a setter has been
// called. The strings and lists start empty.
QKTDialogObjContainer::QKTDialogObjContainer()
    : m_pCustomExpandPdmTree(nullptr), m_pAdditionalChildren(nullptr), m_pMissingChildren(nullptr) {}

// Nothing is deleted here: the PDM tree and the two children objects are borrowed, and whoever
// passed them in keeps ownership.
QKTDialogObjContainer::~QKTDialogObjContainer() = default;

HRESULT QKTDialogObjContainer::SetClass(const CATUnicodeString& iusClass) {
  m_usClass = iusClass;
  return S_OK;
}

HRESULT QKTDialogObjContainer::GetClass(CATUnicodeString* pusClass) const { return CopyOut(m_usClass, pusClass); }

// Takes the four strings unchecked, so empty ones are accepted; SetCreateRelationInfo is stricter.
HRESULT QKTDialogObjContainer::SetExpandRelationInformation(const CATUnicodeString& iusRelationClass,
                                                            const CATUnicodeString& iusRelationship,
                                                            const CATUnicodeString& iusExpectedObjectClass,
                                                            const CATUnicodeString& iusAdditionalInfo) {
  m_usExpandRelationClass = iusRelationClass;
  m_usExpandRelationship = iusRelationship;
  m_usExpectedObjectClass = iusExpectedObjectClass;
  m_usAdditionalInfo = iusAdditionalInfo;
  return S_OK;
}

// The pointers are tested together before the first write, so the caller gets all four values or
// none.
HRESULT QKTDialogObjContainer::GetExpandRelationInformation(CATUnicodeString* pusRelationClass,
                                                            CATUnicodeString* pusRelationship,
                                                            CATUnicodeString* pusExpectedObjectClass,
                                                            CATUnicodeString* pusAdditionalInfo) const {
  if (!pusRelationClass || !pusRelationship || !pusExpectedObjectClass || !pusAdditionalInfo) QKT_RETURN_FAIL;
  *pusRelationClass = m_usExpandRelationClass;
  *pusRelationship = m_usExpandRelationship;
  *pusExpectedObjectClass = m_usExpectedObjectClass;
  *pusAdditionalInfo = m_usAdditionalInfo;
  return S_OK;
}

HRESULT QKTDialogObjContainer::SetFileObjDestination(const CATUnicodeString& iusFileObjDestination) {
  m_usFileObjDestination = iusFileObjDestination;
  return S_OK;
}

HRESULT QKTDialogObjContainer::GetFileObjDestination(CATUnicodeString* pusFileObjDestination) const {
  return CopyOut(m_usFileObjDestination, pusFileObjDestination);
}

// Stores the address without taking ownership, so the tree must outlive its use through this
// container. Passing null clears it.
HRESULT QKTDialogObjContainer::SetCustomExpandPdmTreePtr(QKTPdmTree* pPdmTree) {
  m_pCustomExpandPdmTree = pPdmTree;
  return S_OK;
}

// Fails for a null out-pointer, but not when no tree was set: the call then succeeds and hands out
// null.
HRESULT QKTDialogObjContainer::GetCustomExpandPdmTreePtr(QKTPdmTree** ppPdmTree) const {
  return CopyOut(m_pCustomExpandPdmTree, ppPdmTree);
}

// All four strings are tested before the first is stored. If one is null, the call fails and the
// four earlier values stay together, so old and new relation data are not mixed.
HRESULT QKTDialogObjContainer::SetCreateRelationInfo(const CATUnicodeString& iusLeftRelationClass,
                                                     const CATUnicodeString& iusLeftRelationship,
                                                     const CATUnicodeString& iusRightRelationClass,
                                                     const CATUnicodeString& iusRightRelationship) {
  if (iusLeftRelationClass.IsNull() || iusLeftRelationship.IsNull() || iusRightRelationClass.IsNull() ||
      iusRightRelationship.IsNull())
    QKT_RETURN_FAIL;
  m_usLeftRelationClass = iusLeftRelationClass;
  m_usLeftRelationship = iusLeftRelationship;
  m_usRightRelationClass = iusRightRelationClass;
  m_usRightRelationship = iusRightRelationship;
  return S_OK;
}

// Gives four pairs, the name of a schema attribute and the value stored for it. The names are
// looked up in QKTSchemaUtil at each call; the values are those of SetCreateRelationInfo. Whether
// that setter was called is not tested, so without it the values come back empty and the call can
// still succeed.
HRESULT QKTDialogObjContainer::GetCreateRelationInfo(
    CATUnicodeString* pusLeftRelationClassAttr, CATUnicodeString* pusLeftRelationClass,
    CATUnicodeString* pusLeftRelationshipAttr, CATUnicodeString* pusLeftRelationship,
    CATUnicodeString* pusRightRelationClassAttr, CATUnicodeString* pusRightRelationClass,
    CATUnicodeString* pusRightRelationshipAttr, CATUnicodeString* pusRightRelationship) const {
  QKTDebugUtil debug("QKTDialogObjContainer::GetCreateRelationInfo", 0);
  if (!pusLeftRelationClassAttr || !pusLeftRelationClass || !pusLeftRelationshipAttr || !pusLeftRelationship ||
      !pusRightRelationClassAttr || !pusRightRelationClass || !pusRightRelationshipAttr || !pusRightRelationship)
    QKT_RETURN_FAIL;
  // The pairs are filled one after another, so an early pair may already be written when a later
  // lookup fails. A caller should use the outputs after success only.
  HRESULT hr = QKTSchemaUtil::GetLeftRelationClassAttribute(pusLeftRelationClassAttr);
  QKT_CHECK_HR(hr, "QKTSchemaUtil::GetLeftRelationClassAttribute");
  *pusLeftRelationClass = m_usLeftRelationClass;
  hr = QKTSchemaUtil::GetLeftRelationshipAttr(pusLeftRelationshipAttr);
  QKT_CHECK_HR(hr, "QKTSchemaUtil::GetLeftRelationshipAttr");
  *pusLeftRelationship = m_usLeftRelationship;
  hr = QKTSchemaUtil::GetRightRelationClassAttribute(pusRightRelationClassAttr);
  QKT_CHECK_HR(hr, "QKTSchemaUtil::GetRightRelationClassAttribute");
  *pusRightRelationClass = m_usRightRelationClass;
  hr = QKTSchemaUtil::GetRightRelationshipAttr(pusRightRelationshipAttr);
  QKT_CHECK_HR(hr, "QKTSchemaUtil::GetRightRelationshipAttr");
  *pusRightRelationship = m_usRightRelationship;
  return S_OK;
}

// Answers with the relation data of GetCreateRelationInfo, in the same argument order, so a change
// to that method or to its stored values takes effect here too.
HRESULT QKTDialogObjContainer::GetRelatePartToFileInfo(
    CATUnicodeString* pusLeftRelationClassAttr, CATUnicodeString* pusLeftRelationClass,
    CATUnicodeString* pusLeftRelationshipAttr, CATUnicodeString* pusLeftRelationship,
    CATUnicodeString* pusRightRelationClassAttr, CATUnicodeString* pusRightRelationClass,
    CATUnicodeString* pusRightRelationshipAttr, CATUnicodeString* pusRightRelationship) const {
  return GetCreateRelationInfo(pusLeftRelationClassAttr, pusLeftRelationClass, pusLeftRelationshipAttr,
                               pusLeftRelationship, pusRightRelationClassAttr, pusRightRelationClass,
                               pusRightRelationshipAttr, pusRightRelationship);
}

// The list is copied, but its handles refer to the same nodes, so a later change to a node is
// visible through this container.
HRESULT QKTDialogObjContainer::SetQktNodeList(const CATListValCATBaseUnknown_var& iNodes) {
  m_QktNodes = iNodes;
  return S_OK;
}

HRESULT QKTDialogObjContainer::GetQktNodeList(CATListValCATBaseUnknown_var* pNodes) const {
  return CopyOut(m_QktNodes, pNodes);
}

HRESULT QKTDialogObjContainer::SetQktRelationNodeList(const CATListValCATBaseUnknown_var& iRelationNodes) {
  m_QktRelationNodes = iRelationNodes;
  return S_OK;
}

HRESULT QKTDialogObjContainer::GetQktRelationNodeList(CATListValCATBaseUnknown_var* pRelationNodes) const {
  return CopyOut(m_QktRelationNodes, pRelationNodes);
}

// The transformations, instance names, relation types and node lists are set independently and
// their sizes are not compared here. A caller that reads them side by side has to make sure that
// they match.
HRESULT QKTDialogObjContainer::SetTrafoList(const CATListValCATMathTransformation& iTrafos) {
  m_Trafos = iTrafos;
  return S_OK;
}

HRESULT QKTDialogObjContainer::GetTrafoList(CATListValCATMathTransformation* pTrafos) const {
  return CopyOut(m_Trafos, pTrafos);
}

HRESULT QKTDialogObjContainer::SetInstanceNamesList(const CATListValCATUnicodeString& iInstanceNames) {
  m_InstanceNames = iInstanceNames;
  return S_OK;
}

HRESULT QKTDialogObjContainer::GetInstanceNamesList(CATListValCATUnicodeString* pInstanceNames) const {
  return CopyOut(m_InstanceNames, pInstanceNames);
}

HRESULT QKTDialogObjContainer::SetRelationTypesList(const CATListValCATUnicodeString& iRelationTypes) {
  m_RelationTypes = iRelationTypes;
  return S_OK;
}

HRESULT QKTDialogObjContainer::GetRelationTypesList(CATListValCATUnicodeString* pRelationTypes) const {
  return CopyOut(m_RelationTypes, pRelationTypes);
}

HRESULT QKTDialogObjContainer::SetMultiQuantityRelationInfo(const CATListValQKTPartToPartRelInstanceInfo& iInfos) {
  m_MultiQuantityRelationInfos = iInfos;
  return S_OK;
}

HRESULT QKTDialogObjContainer::GetMultiQuantityRelationInfo(CATListValQKTPartToPartRelInstanceInfo* pInfos) const {
  return CopyOut(m_MultiQuantityRelationInfos, pInfos);
}

HRESULT QKTDialogObjContainer::SetCatiaPropertiesList(const CATListValQKTCatiaProperties& iPropertySets) {
  m_CatiaPropertiesList = iPropertySets;
  return S_OK;
}

HRESULT QKTDialogObjContainer::GetCatiaPropertiesList(CATListValQKTCatiaProperties* pPropertySets) const {
  return CopyOut(m_CatiaPropertiesList, pPropertySets);
}

// Keeps the address of the caller's object, not a copy, so later changes to that object show
// through the getter and the object has to stay alive. Null is accepted.
HRESULT QKTDialogObjContainer::SetAdditionalChildrenList(const QKTAdditionalChildren* pAdditionalChildren) {
  m_pAdditionalChildren = pAdditionalChildren;
  return S_OK;
}

// The out-parameter is a reference, so there is no null out-pointer to refuse. Success does not
// mean that there are children: test the returned pointer.
HRESULT QKTDialogObjContainer::GetAdditionalChildrenList(const QKTAdditionalChildren*& opAdditionalChildren) const {
  opAdditionalChildren = m_pAdditionalChildren;
  return S_OK;
}

HRESULT QKTDialogObjContainer::SetMissingChildrenList(const QKTMissingChildren* pMissingChildren) {
  m_pMissingChildren = pMissingChildren;
  return S_OK;
}

// As with the additional children, the result may be null although the call succeeds.
HRESULT QKTDialogObjContainer::GetMissingChildrenList(const QKTMissingChildren*& opMissingChildren) const {
  opMissingChildren = m_pMissingChildren;
  return S_OK;
}

// No size is compared here, because the matching values come through SetAttributeValuesList and
// the two lists may differ between the calls. The comparison happens in ToXml.
HRESULT QKTDialogObjContainer::SetAttributeNamesList(const CATListValCATUnicodeString& iAttributeNames) {
  m_AttributeNames = iAttributeNames;
  return S_OK;
}

HRESULT QKTDialogObjContainer::GetAttributeNamesList(CATListValCATUnicodeString* pAttributeNames) const {
  return CopyOut(m_AttributeNames, pAttributeNames);
}

// Copies the pointers, not the containers behind them, which must therefore still exist when ToXml
// reads them.
HRESULT QKTDialogObjContainer::SetAttributeValuesList(const CATListPtrQKTAttributeValuesContainer& iAttributeValues) {
  m_AttributeValues = iAttributeValues;
  return S_OK;
}

HRESULT QKTDialogObjContainer::GetAttributeValuesList(CATListPtrQKTAttributeValuesContainer* pAttributeValues) const {
  return CopyOut(m_AttributeValues, pAttributeValues);
}

// Appends to both lists in one step, which keeps name i next to value i. Names are not searched
// first: adding the same name twice keeps both entries, and ToXml writes both.
HRESULT QKTDialogObjContainer::AddStringAttribute(const CATUnicodeString& iusName, const CATUnicodeString& iusValue) {
  QKTDebugUtil debug("QKTDialogObjContainer::AddStringAttribute", 0);
  m_StringAttrNames.Append(iusName);
  m_StringAttrValues.Append(iusValue);
  QKT_ASSERT(m_StringAttrNames.Size() == m_StringAttrValues.Size());
  return S_OK;
}

// Replaces the contents of the caller's lists rather than adding to them. Entry i of the names
// belongs to entry i of the values.
HRESULT QKTDialogObjContainer::GetStringAttributes(CATListValCATUnicodeString* pAttrNames,
                                                   CATListValCATUnicodeString* pAttrValues) const {
  QKTDebugUtil debug("QKTDialogObjContainer::GetStringAttributes", 0);
  QKT_ASSERT(pAttrNames != NULL);
  QKT_ASSERT(pAttrValues != NULL);
  QKT_ASSERT(m_StringAttrNames.Size() == m_StringAttrValues.Size());
  *pAttrNames = m_StringAttrNames;
  *pAttrValues = m_StringAttrValues;
  return S_OK;
}

// The attributes held in containers come first, then the string attributes in the order in which
// they were added.
HRESULT QKTDialogObjContainer::ToXml(CATUnicodeString* pusDlgAttrXmlString, unsigned char ibWrap) const {
  QKTDebugUtil debug("QKTDialogObjContainer::ToXml", 0);
  QKT_ASSERT(pusDlgAttrXmlString != NULL);
  QKTXmlWriter xml(*pusDlgAttrXmlString);
  if (ibWrap) xml.Start("d");

  QKTDialogAttributeList DialogAttributeList;
  // This is where unequal lists come to light: three names with two values make SetList fail, and
  // the attributes are not written.
  HRESULT hr = DialogAttributeList.SetList(m_AttributeNames, m_AttributeValues);
  QKT_CHECK_HR(hr, "DialogAttributeList.SetList");
  // The zero switches off the inner wrapping, since the enclosing element is already opened above
  // when it is wanted. Both writers work on the same string, so this call has to stay between the
  // start and the end of that element.
  hr = DialogAttributeList.ToXml(pusDlgAttrXmlString, 0);
  QKT_CHECK_HR(hr, "DialogAttributeList.ToXml");

  CATListValCATUnicodeString names, values;
  hr = GetStringAttributes(&names, &values);
  QKT_CHECK_HR(hr, "GetStringAttributes");
  for (int i = 1; i <= names.Size(); ++i) xml.AttrElement(names[i], QKTStripAttributeValue(names[i], values[i]));

  if (ibWrap) xml.End("d");
  QKT_RETURN_OK;
}

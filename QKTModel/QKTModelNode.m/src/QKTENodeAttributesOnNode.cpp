#include "QKTENodeAttributesOnNode.h"

#include "CATError.h"
#include "CATIDOMNode.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTHashTableAttribute.h"
#include "QKTHashTableNvSetAttribute.h"
#include "QKTINode.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTSchemaAttribute.h"
#include "QKTSchemaDataSource.h"
#include "QKTSchemaUtil.h"
#include "QKTSchemaValue.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

CATImplementClass(QKTENodeAttributesOnNode, DataExtension, CATBaseUnknown, QKTNode)
CATImplementTIE(QKTINodeAttributes, QKTENodeAttributesOnNode)

namespace {
const char* const kString = "GenericString";
const char* const kSimpleList = "GenericSimpleList";
const char* const kNameValueList = "GenericNameValueList";
const char* const kTable = "GenericTable";
const char* const kObject = "GenericObject";
const char* const kObjectList = "GenericObjectList";

// The data type texts of the kinds, in the order of QKTENodeAttributesOnNode::Kind.
const char* const kKindTypes[] = {kString, kSimpleList, kNameValueList, kTable, kObject};

// Whether the view is the one of the name: its hash first, then the name itself.
bool IsNamed(const QKTNodeAttr& iView, unsigned int iuiHash, const CATUnicodeString& iusName) {
  if (iView.GetHashKey() != iuiHash) return false;
  CATUnicodeString usName;
  return SUCCEEDED(iView.GetName(&usName)) && usName == iusName;
}
}  // namespace

QKTENodeAttributesOnNode::QKTENodeAttributesOnNode() : m_uiKeyHash(0) {}

// The views and nested nodes go; the element stays in its document.
QKTENodeAttributesOnNode::~QKTENodeAttributesOnNode() { CleanUpLists(); }

void QKTENodeAttributesOnNode::CleanUpLists() { m_Attrs.clear(); }

const QKTENodeAttributesOnNode::Held* QKTENodeAttributesOnNode::FindHeld(const CATUnicodeString& iusName) const {
  unsigned int uiHash = 0;
  uiHash %= iusName;
  for (const Held& held : m_Attrs)
    if (IsNamed(*held.pView, uiHash, iusName)) return &held;
  return NULL;
}

template <class View>
View* QKTENodeAttributesOnNode::FindView(Kind iKind, const CATUnicodeString& iusName) const {
  unsigned int uiHash = 0;
  uiHash %= iusName;
  for (const Held& held : m_Attrs)
    if (held.kind == iKind && IsNamed(*held.pView, uiHash, iusName)) return static_cast<View*>(held.pView.get());
  return NULL;
}

template <class View>
void QKTENodeAttributesOnNode::ListViews(Kind iKind, CATListPtr<View>* pViews) const {
  pViews->RemoveAll();
  for (const Held& held : m_Attrs)
    if (held.kind == iKind) pViews->Append(static_cast<View*>(held.pView.get()));
}

void QKTENodeAttributesOnNode::ListNames(Kind iKind, CATListValCATUnicodeString* pNames) const {
  pNames->RemoveAll();
  for (const Held& held : m_Attrs) {
    if (held.kind != iKind) continue;
    CATUnicodeString usName;
    (void)held.pView->GetName(&usName);  // a held view is valid: its name is there
    pNames->Append(usName);
  }
}

HRESULT QKTENodeAttributesOnNode::SetKey(const CATUnicodeString& iusKey) {
  m_usKey = iusKey;
  m_uiKeyHash = 0;
  m_uiKeyHash %= m_usKey;
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::GetKey(CATUnicodeString* pusKey) {
  QKT_ASSERT(pusKey != NULL);
  *pusKey = m_usKey;
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::GetXmlElement(CATIDOMElement_var* pspIDOMElement) {
  QKT_ASSERT(pspIDOMElement != NULL);
  *pspIDOMElement = m_spIDOMElementOnNode;
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::SetXmlElement(const CATIDOMElement_var& ispIDOMElement) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::SetXmlElement", 0);
  // A node bound to nothing would answer every later call with a null element.
  QKT_ASSERT(!!ispIDOMElement);
  CleanUpLists();
  m_spIDOMElementOnNode = ispIDOMElement;
  CATListValCATBaseUnknown_var attributeElements;
  QKT_CHECK_HR(QKTXmlUtil::GetElements(m_spIDOMElementOnNode, "a", "", "", &attributeElements),
               "QKTXmlUtil::GetElements");
  m_Attrs.reserve(static_cast<size_t>(attributeElements.Size()));
  for (int i = 1; i <= attributeElements.Size(); ++i) {
    CATIDOMElement_var spIDOMElementOnChildAttributeNode(attributeElements[i]);
    QKT_CHECK_VAR(spIDOMElementOnChildAttributeNode);
    QKT_CHECK_HR(SetAttributeAsXmlNode(spIDOMElementOnChildAttributeNode), "SetAttributeAsXmlNode");
  }
  QKT_RETURN_OK;
}

namespace {
template <class View>
void* ViewBlock() {
  return QKT_NODE_BLOCK_POOL_ON ? QKTPoolOf<View>().Allocate() : ::operator new(sizeof(View));
}
template <class View>
void ReleaseViewBlock(void* ipBlock) {
  if (QKT_NODE_BLOCK_POOL_ON)
    QKTPoolOf<View>().Free(ipBlock);
  else
    ::operator delete(ipBlock);
}
template <class View>
void FreeView(QKTNodeAttr* ipView) {
  View* pView = static_cast<View*>(ipView);
  pView->~View();
  ReleaseViewBlock<View>(pView);
}
}  // namespace

void QKTENodeAttributesOnNode::ViewDeleter::operator()(QKTNodeAttr* ipView) const {
  if (!ipView) return;
  switch (kind) {
    case kStringKind:
      FreeView<QKTStringAttr>(ipView);
      break;
    case kSimpleListKind:
      FreeView<QKTSimpleListAttr>(ipView);
      break;
    case kNameValueListKind:
      FreeView<QKTNameValueListAttr>(ipView);
      break;
    case kTableKind:
      FreeView<QKTTableAttr>(ipView);
      break;
    case kObjectKind:
      FreeView<QKTObjectAttr>(ipView);
      break;
  }
}

template <class View, class... Args>
QKTENodeAttributesOnNode::ViewPtr QKTENodeAttributesOnNode::MakeView(Kind iKind, Args... iArgs) {
  void* pBlock = ViewBlock<View>();
  View* pView = NULL;
  try {
    pView = new (pBlock) View(iArgs...);
  } catch (...) {
    ReleaseViewBlock<View>(pBlock);
    throw;
  }
  return ViewPtr(pView, ViewDeleter{iKind});
}

void QKTENodeAttributesOnNode::RegisterView(ViewPtr ipView, Kind iKind) {
  m_Attrs.push_back(Held{std::move(ipView), iKind});
}

HRESULT QKTENodeAttributesOnNode::SetAttributeAsXmlNode(const CATIDOMElement_var& ispIDOMElementOnAttribute) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::SetAttributeAsXmlNode", 0);
  CATIDOMElement_var spIDOMElement(ispIDOMElementOnAttribute);
  QKT_CHECK_VAR(spIDOMElement);
  CATBoolean bHasNameAttribute = 0;
  QKT_CHECK_HR(spIDOMElement->HasAttribute("name", bHasNameAttribute), "spIDOMElement->HasAttribute");
  QKT_ASSERT(bHasNameAttribute);
  CATUnicodeString usName;
  QKT_CHECK_HR(spIDOMElement->GetAttribute("name", usName), "spIDOMElement->GetAttribute");
  unsigned char bAttributeIsAlreadyDefined = 0;
  QKT_CHECK_HR(AttributeIsDefined(usName, &bAttributeIsAlreadyDefined), "AttributeIsDefined");
  QKT_ASSERT(bAttributeIsAlreadyDefined == FALSE);
  CATUnicodeString usDataType;
  QKT_CHECK_HR(QKTXmlUtil::GetNodeAttributeDataType(spIDOMElement, &usDataType),
               "QKTXmlUtil::GetNodeAttributeDataType");

  if (usDataType == kString) {
    ViewPtr pNewStringAttr = MakeView<QKTStringAttr>(kStringKind, &spIDOMElement);
    QKT_ASSERT(pNewStringAttr->IsValid());
    RegisterView(std::move(pNewStringAttr), kStringKind);
  } else if (usDataType == kSimpleList) {
    ViewPtr pNewSimpleListAttr = MakeView<QKTSimpleListAttr>(kSimpleListKind, &spIDOMElement);
    QKT_ASSERT(pNewSimpleListAttr->IsValid());
    RegisterView(std::move(pNewSimpleListAttr), kSimpleListKind);
  } else if (usDataType == kNameValueList) {
    ViewPtr pNewNameValueListAttr = MakeView<QKTNameValueListAttr>(kNameValueListKind, &spIDOMElement);
    QKT_ASSERT(pNewNameValueListAttr->IsValid());
    RegisterView(std::move(pNewNameValueListAttr), kNameValueListKind);
  } else if (usDataType == kTable) {
    ViewPtr pNewTableAttr = MakeView<QKTTableAttr>(kTableKind, &spIDOMElement);
    QKT_ASSERT(pNewTableAttr->IsValid());
    RegisterView(std::move(pNewTableAttr), kTableKind);
  } else if (usDataType == kObject) {
    QKT_CHECK_HR(AddObjectAttribute(spIDOMElement, usName), "AddObjectAttribute");
  } else if (usDataType == kObjectList) {
    // Object lists are accepted and not kept.
  } else {
    QKT_ASSERT(FALSE);
  }
  QKT_RETURN_OK;
}

// The nested node of an object attribute is a PDM object node that the session's PDM graph
// creates without entering it; without a PDM graph the attribute cannot be read.
HRESULT QKTENodeAttributesOnNode::AddObjectAttribute(const CATIDOMElement_var& ispIDOMElement,
                                                     const CATUnicodeString& iusAttrName) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::AddObjectAttribute", 0);
  const CATUnicodeString usNestedKey = m_usKey + "." + iusAttrName;
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  QKTIPdmObjNode_var spIPdmObjNode;
  QKT_CHECK_HR(spIPdmNodeCont->CreatePdmObjNode(usNestedKey, &spIPdmObjNode, 0), "spIPdmNodeCont->CreatePdmObjNode");
  QKTINodeAttributes_var spINodeAttributesOnNewPdmObjNode(spIPdmObjNode);
  QKT_CHECK_VAR(spINodeAttributesOnNewPdmObjNode);

  CATListValCATBaseUnknown_var ChildXmlNodes;
  QKT_CHECK_HR(QKTXmlUtil::GetElements(ispIDOMElement, "o", "", "", &ChildXmlNodes), "QKTXmlUtil::GetElements");
  QKT_ASSERT(ChildXmlNodes.Size() <= 1);
  if (ChildXmlNodes.Size() == 0) {
    QKT_CHECK_HR(QKTXmlUtil::GetElements(ispIDOMElement, "embedded", "", "", &ChildXmlNodes),
                 "QKTXmlUtil::GetElements");
    QKT_ASSERT(ChildXmlNodes.Size() == 1);
  }
  CATIDOMElement_var spIDOMElementOnChildObjectNode(ChildXmlNodes[1]);
  QKT_CHECK_VAR(spIDOMElementOnChildObjectNode);
  CATBaseUnknown_var spObject(spINodeAttributesOnNewPdmObjNode);
  ViewPtr pNewObjectAttr = MakeView<QKTObjectAttr>(kObjectKind, &spIDOMElementOnChildObjectNode, &spObject);
  QKT_ASSERT(pNewObjectAttr->IsValid());
  RegisterView(std::move(pNewObjectAttr), kObjectKind);
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::GetAllAttributeNames(CATListValCATUnicodeString* pNames) {
  QKT_ASSERT(pNames != NULL);
  pNames->RemoveAll();
  for (const Held& held : m_Attrs) {
    CATUnicodeString usName;
    QKT_CHECK_HR(held.pView->GetName(&usName), "GetName");
    pNames->Append(usName);
  }
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::AttributeIsDefined(const CATUnicodeString& iusAttrName,
                                                     unsigned char* pbAttributeIsDefined) {
  QKT_ASSERT(pbAttributeIsDefined != NULL);
  *pbAttributeIsDefined = FindHeld(iusAttrName) ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::GetAttributeDataType(const CATUnicodeString& iusAttrName,
                                                       CATUnicodeString* pusDataType) {
  const Held* pHeld = FindHeld(iusAttrName);
  if (!pHeld || !pusDataType) QKT_RETURN_FAIL;
  *pusDataType = kKindTypes[pHeld->kind];
  QKT_RETURN_OK;
}

// ---- Lookups ---------------------------------------------------------------------------------

HRESULT QKTENodeAttributesOnNode::GetAttribute(const CATUnicodeString& iusAttrName, QKTNodeAttr** ppNodeAttr) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetAttribute", 0);
  QKT_ASSERT(ppNodeAttr != NULL);
  QKT_ASSERT(*ppNodeAttr == NULL);
  if (const Held* pHeld = FindHeld(iusAttrName)) {
    *ppNodeAttr = pHeld->pView.get();
    QKT_RETURN_OK;
  }
  QKTINode_var spINodeOnThis(this);
  QKT_CHECK_VAR(spINodeOnThis);
  CATUnicodeString usDescription;
  QKT_CHECK_HR(spINodeOnThis->GetNodeDescriptionString(&usDescription), "spINodeOnThis->GetNodeDescriptionString");
  QKT_RETURN_ERROR(QKTMessageUtil::AttributeNotDefinedError(usDescription, iusAttrName));
}

HRESULT QKTENodeAttributesOnNode::GetStringAttributePtr(const CATUnicodeString& iusAttrName,
                                                        QKTStringAttr** ppStringAttr) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetStringAttributePtr", 0);
  QKT_ASSERT(ppStringAttr != NULL);
  QKT_ASSERT(*ppStringAttr == NULL);
  *ppStringAttr = FindView<QKTStringAttr>(kStringKind, iusAttrName);
  if (*ppStringAttr) QKT_RETURN_OK;
  QKT_RETURN_ERROR(QKTMessageUtil::AttributeNotDefinedError(m_usKey, iusAttrName));
}

HRESULT QKTENodeAttributesOnNode::GetSimpleListAttributePtr(const CATUnicodeString& iusAttrName,
                                                            QKTSimpleListAttr** ppSimpleListAttr) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetSimpleListAttributePtr", 0);
  QKT_ASSERT(ppSimpleListAttr != NULL);
  QKT_ASSERT(*ppSimpleListAttr == NULL);
  *ppSimpleListAttr = FindView<QKTSimpleListAttr>(kSimpleListKind, iusAttrName);
  if (*ppSimpleListAttr) QKT_RETURN_OK;
  QKTINode_var spINodeOnThis(this);
  QKT_CHECK_VAR(spINodeOnThis);
  CATUnicodeString usPdmClass;
  QKT_CHECK_HR(spINodeOnThis->GetPdmClass(&usPdmClass), "spINodeOnThis->GetPdmClass");
  QKT_RETURN_ERROR(QKTMessageUtil::AttributeNotDefinedError(usPdmClass, iusAttrName));
}

HRESULT QKTENodeAttributesOnNode::GetNameValueListAttributePtr(const CATUnicodeString& iusAttrName,
                                                               QKTNameValueListAttr** ppNameValueListAttr) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetNameValueListAttributePtr", 0);
  QKT_ASSERT(ppNameValueListAttr != NULL);
  QKT_ASSERT(*ppNameValueListAttr == NULL);
  *ppNameValueListAttr = FindView<QKTNameValueListAttr>(kNameValueListKind, iusAttrName);
  if (*ppNameValueListAttr) QKT_RETURN_OK;
  QKT_RETURN_ERROR(QKTMessageUtil::AttributeNotDefinedError("Key:<" + m_usKey + ">", iusAttrName));
}

HRESULT QKTENodeAttributesOnNode::GetTableAttributePtr(const CATUnicodeString& iusAttrName,
                                                       QKTTableAttr** ppTableAttr) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetTableAttributePtr", 0);
  QKT_ASSERT(ppTableAttr != NULL);
  QKT_ASSERT(*ppTableAttr == NULL);
  *ppTableAttr = FindView<QKTTableAttr>(kTableKind, iusAttrName);
  if (*ppTableAttr) QKT_RETURN_OK;
  QKTINode_var spINodeOnThis(this);
  QKT_CHECK_VAR(spINodeOnThis);
  CATUnicodeString usDescription;
  QKT_CHECK_HR(spINodeOnThis->GetNodeDescriptionString(&usDescription), "spINodeOnThis->GetNodeDescriptionString");
  QKT_RETURN_ERROR(QKTMessageUtil::AttributeNotDefinedError(usDescription, iusAttrName));
}

HRESULT QKTENodeAttributesOnNode::GetObjectAttributePtr(const CATUnicodeString& iusAttrName,
                                                        QKTObjectAttr** ppObjectAttr) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetObjectAttributePtr", 0);
  QKT_ASSERT(ppObjectAttr != NULL);
  QKT_ASSERT(*ppObjectAttr == NULL);
  *ppObjectAttr = FindView<QKTObjectAttr>(kObjectKind, iusAttrName);
  if (*ppObjectAttr) QKT_RETURN_OK;
  QKT_RETURN_ERROR(QKTMessageUtil::AttributeNotDefinedError(m_usKey, iusAttrName));
}

HRESULT QKTENodeAttributesOnNode::GetStringAttributeNames(CATListValCATUnicodeString* pNames) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetStringAttributeNames", 0);
  QKT_ASSERT(pNames != NULL);
  ListNames(kStringKind, pNames);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetSimpleListAttributeNames(CATListValCATUnicodeString* pNames) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetSimpleListAttributeNames", 0);
  QKT_ASSERT(pNames != NULL);
  ListNames(kSimpleListKind, pNames);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetNameValueListAttributeNames(CATListValCATUnicodeString* pNames) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetNameValueListAttributeNames", 0);
  QKT_ASSERT(pNames != NULL);
  ListNames(kNameValueListKind, pNames);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetTableAttributeNames(CATListValCATUnicodeString* pNames) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetTableAttributeNames", 0);
  QKT_ASSERT(pNames != NULL);
  ListNames(kTableKind, pNames);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetObjectAttributeNames(CATListValCATUnicodeString* pNames) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetObjectAttributeNames", 0);
  QKT_ASSERT(pNames != NULL);
  ListNames(kObjectKind, pNames);
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::GetStringAttributes(CATListPtrQKTStringAttr* pStringAttrs) {
  QKT_ASSERT(pStringAttrs != NULL);
  ListViews(kStringKind, pStringAttrs);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetSimpleListAttributes(CATListPtrQKTSimpleListAttr* pSimpleListAttrs) {
  QKT_ASSERT(pSimpleListAttrs != NULL);
  ListViews(kSimpleListKind, pSimpleListAttrs);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetNameValueListAttributes(CATListPtrQKTNameValueListAttr* pNameValueListAttrs) {
  QKT_ASSERT(pNameValueListAttrs != NULL);
  ListViews(kNameValueListKind, pNameValueListAttrs);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetTableAttributes(CATListPtrQKTTableAttr* pTableAttrs) {
  QKT_ASSERT(pTableAttrs != NULL);
  ListViews(kTableKind, pTableAttrs);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetObjectAttributes(CATListPtrQKTObjectAttr* pObjectAttrs) {
  QKT_ASSERT(pObjectAttrs != NULL);
  ListViews(kObjectKind, pObjectAttrs);
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::GetStringAttributeValues(CATListValCATUnicodeString* pValues) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetStringAttributeValues", 0);
  QKT_ASSERT(pValues);
  pValues->RemoveAll();
  for (const Held& held : m_Attrs) {
    if (held.kind != kStringKind) continue;
    CATUnicodeString usValue;
    QKT_CHECK_HR(static_cast<const QKTStringAttr*>(held.pView.get())->GetValue(&usValue), "GetValue");
    pValues->Append(usValue);
  }
  QKT_RETURN_OK;
}

// ---- String values ---------------------------------------------------------------------------

HRESULT QKTENodeAttributesOnNode::GetStringAttributeValue(const CATUnicodeString& iusAttrName,
                                                          CATUnicodeString* pusAttrValue,
                                                          unsigned char ibUseFirstSimpleListValue,
                                                          unsigned char ibUseDataSourceDisplayText) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetStringAttributeValue", 0);
  QKT_ASSERT(pusAttrValue != NULL);
  QKTStringAttr* pStringAttr = NULL;
  const HRESULT hrLookup = GetStringAttributePtr(iusAttrName, &pStringAttr);
  if (FAILED(hrLookup) || !pStringAttr) {
    if (!ibUseFirstSimpleListValue) return hrLookup;  // the missing attribute's error, unchanged
    QKTSimpleListAttr* pSimpleListAttr = NULL;
    QKT_CHECK_HR(GetSimpleListAttributePtr(iusAttrName, &pSimpleListAttr), "GetSimpleListAttributePtr");
    int size = 0;
    QKT_CHECK_HR(pSimpleListAttr->GetSize(&size), "pSimpleListAttr->GetSize");
    if (size > 0) QKT_CHECK_HR(pSimpleListAttr->GetValue(1, pusAttrValue), "pSimpleListAttr->GetValue");
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(pStringAttr->GetValue(pusAttrValue), "pStringAttr->GetValue");
  if (!ibUseDataSourceDisplayText) QKT_RETURN_OK;

  // The display value of the schema's data source, when the schema asks for them.
  unsigned char bShowNlsValues = 0;
  if (FAILED(QKTSchemaUtil::ShowDataSourceNlsValues(&bShowNlsValues)) || !bShowNlsValues) QKT_RETURN_OK;
  QKTSchemaAttribute* pSchemaAttribute = NULL;
  if (FAILED(QKTSchemaUtil::GetAttributePtr(iusAttrName, &pSchemaAttribute, 0)) || !pSchemaAttribute) QKT_RETURN_OK;
  const CATUnicodeString& usDataSourceName = pSchemaAttribute->GetDataSourceName();
  if (usDataSourceName.GetLengthInChar() == 0) QKT_RETURN_OK;
  QKTSchemaDataSource* pDataSource = NULL;
  if (FAILED(QKTSchemaUtil::GetDataSourcePtr(usDataSourceName, &pDataSource)) || !pDataSource) QKT_RETURN_OK;
  const int count = pDataSource->GetValuesCount();
  for (int i = 1; i <= count; ++i) {
    QKTSchemaValue* pValue = NULL;
    if (FAILED(pDataSource->GetValuePtr(i, &pValue)) || !pValue) {
      CATUnicodeString usIndex;
      usIndex.BuildFromNum(i);
      QKT_TRACE("QKTENodeAttributesOnNode::GetStringAttributeValue -> pDataSource->GetValuePtr (" + usIndex + ") !");
      continue;
    }
    const CATUnicodeString usDisplayName = pValue->GetDisplayName();
    if (pValue->GetName() == *pusAttrValue && usDisplayName.GetLengthInChar() > 0) {
      const CATUnicodeString usNew = QKTSchemaUtil::GetCurrentSchemaNlsString(usDisplayName);
      QKT_TRACE("QKTENodeAttributesOnNode::GetStringAttributeValue -> changing attribute value from '" +
                *pusAttrValue + "' to '" + usNew + "'.");
      *pusAttrValue = usNew;
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::SetStringAttributeValue(const CATUnicodeString& iusAttrName,
                                                          const CATUnicodeString& iusAttrValue) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::SetStringAttributeValue", 0);
  QKTStringAttr* pStringAttr = NULL;
  QKT_CHECK_HR(GetStringAttributePtr(iusAttrName, &pStringAttr), "GetStringAttributePtr");
  QKT_CHECK_HR(pStringAttr->SetValue(iusAttrValue), "pStringAttr->SetValue");
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::AddStringAttributeValue(const CATUnicodeString& iusAttrName,
                                                          const CATUnicodeString& iusAttrValue) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::AddStringAttributeValue", 0);
  unsigned char bAttributeIsDefined = 0;
  QKT_CHECK_HR(AttributeIsDefined(iusAttrName, &bAttributeIsDefined), "AttributeIsDefined");
  QKT_ASSERT(bAttributeIsDefined == FALSE);
  CATIDOMElement_var spIDOMElementOnNewAttributeXmlNode;
  QKT_CHECK_HR(QKTXmlUtil::CreateChildNode("a", iusAttrValue, &m_spIDOMElementOnNode, &spIDOMElementOnNewAttributeXmlNode),
               "QKTXmlUtil::CreateChildNode");
  QKT_CHECK_HR(spIDOMElementOnNewAttributeXmlNode->SetAttribute("name", iusAttrName),
               "spIDOMElementOnNewAttributeXmlNode->SetAttribute");
  QKT_CHECK_HR(SetAttributeAsXmlNode(spIDOMElementOnNewAttributeXmlNode), "SetAttributeAsXmlNode");
  CATUnicodeString usValueForCheck;
  QKT_CHECK_HR(GetStringAttributeValue(iusAttrName, &usValueForCheck, 0, 1), "GetStringAttributeValue");
  const CATUnicodeString& usValue = iusAttrValue;
  QKT_ASSERT(usValueForCheck == usValue);
  QKT_RETURN_OK;
}

// ---- XML text --------------------------------------------------------------------------------

// Writes one "QktInfo" entry of the PDM node as an XML attribute of the start tag; a missing
// entry writes nothing. The value is escaped like every other value of a request.
static HRESULT AddQktNodeAttribute(const QKTIPdmNode_var& spIPdmNode, const CATUnicodeString& iusName,
                                   CATUnicodeString* pusXmlString) {
  QKT_CHECK_VAR(spIPdmNode);
  QKT_ASSERT(pusXmlString != NULL);
  CATUnicodeString usValue;
  unsigned char bFound = 0;
  QKT_CHECK_HR_TRACE(spIPdmNode->GetQktInfoAttr(iusName, &usValue, 0, &bFound, 1), "spIPdmNodeOnThis->GetQktInfoAttr");
  if (bFound) *pusXmlString += " " + iusName + "=\"" + QKTXmlWriter::Escape(usValue) + "\" ";
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::AddAttributesToXmlString(const CATListValCATUnicodeString& iAttributeNames,
                                                           CATUnicodeString* pusXmlString,
                                                           const CATUnicodeString& iusInnerXml,
                                                           const CATUnicodeString& iusOpeningTagText,
                                                           const CATUnicodeString& iusElementName) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::AddAttributesToXmlString", 0);
  QKT_ASSERT(pusXmlString != NULL);
  CATUnicodeString usResult = "<" + iusElementName;
  QKTIPdmNode_var spIPdmNodeOnThis(this);
  QKT_CHECK_VAR(spIPdmNodeOnThis);
  QKT_CHECK_HR_TRACE(AddQktNodeAttribute(spIPdmNodeOnThis, "QktCreateNewVersion", &usResult), "AddQktNodeAttribute");
  QKT_CHECK_HR_TRACE(AddQktNodeAttribute(spIPdmNodeOnThis, "QktCreatedNewRevision", &usResult), "AddQktNodeAttribute");
  // The caller's attributes of the tag ("action=\"create\""), apart from the tag's name.
  if (!iusOpeningTagText.IsNull() && iusOpeningTagText.StdString()[0] != ' ') usResult += " ";
  usResult += iusOpeningTagText;
  usResult += ">";
  for (int i = 1; i <= iAttributeNames.Size(); ++i) {
    QKTNodeAttr* pCurrentAttribute = NULL;
    QKT_CHECK_HR(GetAttribute(iAttributeNames[i], &pCurrentAttribute), "GetAttribute");
    CATUnicodeString usAttributeXml;
    QKT_CHECK_HR(pCurrentAttribute->WriteXmlToString(&usAttributeXml, 0), "CurrentAttribute.WriteXmlToString");
    usResult += usAttributeXml;
  }
  usResult += iusInnerXml;
  usResult += "</" + iusElementName + ">";
  *pusXmlString += usResult;
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::ToXmlString(const CATListValCATUnicodeString& iAttributeNames,
                                              CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                                              const CATUnicodeString& iusOpeningTagText,
                                              const CATUnicodeString& iusElementName) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::ToXmlString", 0);
  QKT_ASSERT(pusXmlString != NULL);
  QKT_CHECK_HR(AddAttributesToXmlString(iAttributeNames, pusXmlString, iusInnerXml, iusOpeningTagText, iusElementName),
               "AddAttributesToXmlString");
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::ToXmlString(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                                              const CATUnicodeString& iusOpeningTagText,
                                              const CATUnicodeString& iusElementName) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::ToXmlString", 0);
  QKT_ASSERT(pusXmlString != NULL);
  CATListValCATUnicodeString names;
  QKT_CHECK_HR(GetAllAttributeNames(&names), "GetAllAttributeNames");
  QKT_CHECK_HR(AddAttributesToXmlString(names, pusXmlString, iusInnerXml, iusOpeningTagText, iusElementName),
               "AddAttributesToXmlString");
  QKT_RETURN_OK;
}

// ---- CATIA attributes ------------------------------------------------------------------------
// They live in the session index, one name/value set per node key: two nodes of one key share
// them, and they outlive the node until the index is emptied at logout.

HRESULT QKTENodeAttributesOnNode::SetCatiaAttribute(const CATUnicodeString& iusAttrName,
                                                    const CATUnicodeString& iusAttrValue) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::SetCatiaAttribute", 0);
  QKT_ASSERT(iusAttrName != "");
  QKT_CHECK_HR(g_QKTLoadManager.SetCatiaAttr(m_usKey, iusAttrName, iusAttrValue), "g_QKTLoadManager.SetCatiaAttr");
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::GetCatiaAttribute(const CATUnicodeString& iusAttrName, CATUnicodeString* pusValue) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetCatiaAttribute", 0);
  QKT_ASSERT(iusAttrName != "");
  QKT_ASSERT(pusValue != NULL);
  QKT_CHECK_HR(g_QKTLoadManager.GetCatiaAttr(m_usKey, iusAttrName, pusValue), "g_QKTLoadManager.GetCatiaAttr");
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::SetCatiaAttributes(const CATListValCATUnicodeString& iNames,
                                                     const CATListValCATUnicodeString& iValues) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::SetCatiaAttributes", 0);
  QKTHashTableNvSetAttribute* pCatiaAttrsNvSet = NULL;
  QKT_CHECK_HR(g_QKTLoadManager.GetCatiaAttributesNvSetPtr(m_usKey, &pCatiaAttrsNvSet),
               "g_QKTLoadManager.GetCatiaAttributesNvSetPtr");
  QKT_CHECK_HR(pCatiaAttrsNvSet->SetNvSet(iNames, iValues), "pCatiaAttrsNvSet->SetNvSet");
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::GetCatiaAttributes(CATListValCATUnicodeString* pNames,
                                                     CATListValCATUnicodeString* pValues) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetCatiaAttributes", 0);
  QKTHashTableNvSetAttribute* pCatiaAttrsNvSet = NULL;
  // No set to be had: nothing to list, the caller's lists stay as they are.
  if (FAILED(g_QKTLoadManager.GetCatiaAttributesNvSetPtr(m_usKey, &pCatiaAttrsNvSet)) || !pCatiaAttrsNvSet) {
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(pCatiaAttrsNvSet->GetNvSet(pNames, pValues), "pCatiaAttrsNvSet->GetNvSet");
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::PrintCatiaAttributes() {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::PrintCatiaAttributes", 0);
  // The node's trace text is its key until the node texts of the trace dumps exist.
  QKTDebugUtil::OutputString(CATUnicodeString("CATIA attributes for [") + m_usKey + "]");
  QKTHashTableNvSetAttribute* pCatiaAttrsNvSet = NULL;
  if (SUCCEEDED(g_QKTLoadManager.GetCatiaAttributesNvSetPtr(m_usKey, &pCatiaAttrsNvSet)) && pCatiaAttrsNvSet) {
    pCatiaAttrsNvSet->PrintValues();
    QKTDebugUtil::OutputString("");
  } else {
    CATError::CATCleanLastError();
  }
  QKT_RETURN_OK;
}

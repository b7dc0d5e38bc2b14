// The parameters of one PDM request as a command, a dialog or a synchronization step prepares
// them: class, expand relation, relation values of a relation to create, form attributes and
// string attributes, nodes, placements, instance names, relation types, multi-quantity relation
// instances, CATIA property sets and the children of a product that are new or missing in the
// PDM. The request writers read it through its getters; ToXml writes the attribute part.
//
// Ownership: texts, lists, placements (held as values), relation instance infos, property sets
// and node handles are the container's own. The attribute value containers, the custom-expand
// PDM tree and the additional and missing children are the caller's: the container refers to
// them, never frees them, and a copy refers to the same objects.
#ifndef QKTDialogObjContainer_h
#define QKTDialogObjContainer_h

#include "CATDataType.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMathTransformation.h"
#include "CATUnicodeString.h"
#include "QKTAdditionalChildren.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTCatiaProperties.h"
#include "QKTMissingChildren.h"
#include "QKTPartToPartRelInstanceInfo.h"

class QKTPdmTree;

class QKTDialogObjContainer {
 public:
  QKTDialogObjContainer();
  QKTDialogObjContainer(const QKTDialogObjContainer& iOther) = default;
  QKTDialogObjContainer& operator=(const QKTDialogObjContainer& iOther) = default;
  virtual ~QKTDialogObjContainer();

  // Every getter copies out; a null out-pointer is a plain failure (no error object).
  HRESULT SetClass(const CATUnicodeString& iusClass);
  HRESULT GetClass(CATUnicodeString* pusClass) const;
  HRESULT SetExpandRelationInformation(const CATUnicodeString& iusRelationClass, const CATUnicodeString& iusRelationship,
                                       const CATUnicodeString& iusExpectedObjectClass,
                                       const CATUnicodeString& iusAdditionalInfo);
  HRESULT GetExpandRelationInformation(CATUnicodeString* pusRelationClass, CATUnicodeString* pusRelationship,
                                       CATUnicodeString* pusExpectedObjectClass,
                                       CATUnicodeString* pusAdditionalInfo) const;
  HRESULT SetFileObjDestination(const CATUnicodeString& iusFileObjDestination);
  HRESULT GetFileObjDestination(CATUnicodeString* pusFileObjDestination) const;
  HRESULT SetCustomExpandPdmTreePtr(QKTPdmTree* pPdmTree);
  HRESULT GetCustomExpandPdmTreePtr(QKTPdmTree** ppPdmTree) const;

  // Relation values of a relation to create; any empty text: a plain failure, none stored.
  HRESULT SetCreateRelationInfo(const CATUnicodeString& iusLeftRelationClass,
                                const CATUnicodeString& iusLeftRelationship,
                                const CATUnicodeString& iusRightRelationClass,
                                const CATUnicodeString& iusRightRelationship);
  // Four pairs of schema attribute name and stored value: left relation class, left
  // relationship, right relation class, right relationship. A null pointer: a plain failure.
  HRESULT GetCreateRelationInfo(CATUnicodeString* pusLeftRelationClassAttr, CATUnicodeString* pusLeftRelationClass,
                                CATUnicodeString* pusLeftRelationshipAttr, CATUnicodeString* pusLeftRelationship,
                                CATUnicodeString* pusRightRelationClassAttr, CATUnicodeString* pusRightRelationClass,
                                CATUnicodeString* pusRightRelationshipAttr,
                                CATUnicodeString* pusRightRelationship) const;
  HRESULT GetRelatePartToFileInfo(CATUnicodeString* pusLeftRelationClassAttr, CATUnicodeString* pusLeftRelationClass,
                                  CATUnicodeString* pusLeftRelationshipAttr, CATUnicodeString* pusLeftRelationship,
                                  CATUnicodeString* pusRightRelationClassAttr, CATUnicodeString* pusRightRelationClass,
                                  CATUnicodeString* pusRightRelationshipAttr,
                                  CATUnicodeString* pusRightRelationship) const;

  HRESULT SetQktNodeList(const CATListValCATBaseUnknown_var& iNodes);
  HRESULT GetQktNodeList(CATListValCATBaseUnknown_var* pNodes) const;
  HRESULT SetQktRelationNodeList(const CATListValCATBaseUnknown_var& iRelationNodes);
  HRESULT GetQktRelationNodeList(CATListValCATBaseUnknown_var* pRelationNodes) const;
  HRESULT SetTrafoList(const CATListValCATMathTransformation& iTrafos);
  HRESULT GetTrafoList(CATListValCATMathTransformation* pTrafos) const;
  HRESULT SetInstanceNamesList(const CATListValCATUnicodeString& iInstanceNames);
  HRESULT GetInstanceNamesList(CATListValCATUnicodeString* pInstanceNames) const;
  HRESULT SetRelationTypesList(const CATListValCATUnicodeString& iRelationTypes);
  HRESULT GetRelationTypesList(CATListValCATUnicodeString* pRelationTypes) const;
  HRESULT SetMultiQuantityRelationInfo(const CATListValQKTPartToPartRelInstanceInfo& iInfos);
  HRESULT GetMultiQuantityRelationInfo(CATListValQKTPartToPartRelInstanceInfo* pInfos) const;
  HRESULT SetCatiaPropertiesList(const CATListValQKTCatiaProperties& iPropertySets);
  HRESULT GetCatiaPropertiesList(CATListValQKTCatiaProperties* pPropertySets) const;
  HRESULT SetAdditionalChildrenList(const QKTAdditionalChildren* pAdditionalChildren);
  HRESULT GetAdditionalChildrenList(const QKTAdditionalChildren*& opAdditionalChildren) const;
  HRESULT SetMissingChildrenList(const QKTMissingChildren* pMissingChildren);
  HRESULT GetMissingChildrenList(const QKTMissingChildren*& opMissingChildren) const;

  // Form attributes: names and the caller's value containers, at the same positions.
  HRESULT SetAttributeNamesList(const CATListValCATUnicodeString& iAttributeNames);
  HRESULT GetAttributeNamesList(CATListValCATUnicodeString* pAttributeNames) const;
  HRESULT SetAttributeValuesList(const CATListPtrQKTAttributeValuesContainer& iAttributeValues);
  HRESULT GetAttributeValuesList(CATListPtrQKTAttributeValuesContainer* pAttributeValues) const;

  // String attributes added by the program, written after the form attributes; a name added
  // twice is written twice.
  HRESULT AddStringAttribute(const CATUnicodeString& iusName, const CATUnicodeString& iusValue);
  // Empties both lists, then copies the names and values in.
  HRESULT GetStringAttributes(CATListValCATUnicodeString* pAttrNames, CATListValCATUnicodeString* pAttrValues) const;

  // Appends the form attributes, then the string attributes, as elements "a" (inside "d" with
  // ibWrap, also when there are none).
  HRESULT ToXml(CATUnicodeString* pusDlgAttrXmlString, unsigned char ibWrap) const;

 private:
  CATUnicodeString m_usClass;
  CATUnicodeString m_usExpandRelationClass;
  CATUnicodeString m_usExpandRelationship;
  CATUnicodeString m_usExpectedObjectClass;
  CATUnicodeString m_usAdditionalInfo;
  CATUnicodeString m_usFileObjDestination;
  QKTPdmTree* m_pCustomExpandPdmTree;  // the schema's; not freed here
  CATUnicodeString m_usLeftRelationClass;
  CATUnicodeString m_usLeftRelationship;
  CATUnicodeString m_usRightRelationClass;
  CATUnicodeString m_usRightRelationship;
  CATListValCATUnicodeString m_AttributeNames;
  CATListPtrQKTAttributeValuesContainer m_AttributeValues;  // the caller's; not freed here
  CATListValCATUnicodeString m_StringAttrNames;
  CATListValCATUnicodeString m_StringAttrValues;
  CATListValCATBaseUnknown_var m_QktNodes;
  CATListValCATBaseUnknown_var m_QktRelationNodes;
  CATListValCATMathTransformation m_Trafos;
  CATListValQKTPartToPartRelInstanceInfo m_MultiQuantityRelationInfos;
  CATListValCATUnicodeString m_InstanceNames;
  CATListValCATUnicodeString m_RelationTypes;
  CATListValQKTCatiaProperties m_CatiaPropertiesList;
  const QKTAdditionalChildren* m_pAdditionalChildren;  // the caller's; not freed here
  const QKTMissingChildren* m_pMissingChildren;        // the caller's; not freed here
};

#endif

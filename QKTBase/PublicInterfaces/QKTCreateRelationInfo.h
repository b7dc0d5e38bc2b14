// One PDM relation to create: its class, the objects on its left and right side and the
// attributes of the new relation; writes the body of the "createRelation" request.
//
// The attribute list refers to the caller's value containers: they must live until the body is
// written. Equality is not defined by content: two infos (one info and itself included) are
// never equal, so a lookup in a list never finds one.
#ifndef QKTCreateRelationInfo_h
#define QKTCreateRelationInfo_h

#include "CATCollec.h"
#include "CATDataType.h"
#include "CATUnicodeString.h"
#include "QKTDialogAttributeList.h"
#include "QKTIPdmObjNode.h"

class QKTCreateRelationInfo {
 public:
  QKTCreateRelationInfo();
  // A null left or right object throws an internal error.
  QKTCreateRelationInfo(const CATUnicodeString& iusRelationClass, const QKTIPdmObjNode_var& ispLeftObject,
                        const QKTIPdmObjNode_var& ispRightObject);
  QKTCreateRelationInfo(const CATUnicodeString& iusRelationClass, const QKTIPdmObjNode_var& ispLeftObject,
                        const QKTIPdmObjNode_var& ispRightObject, const QKTDialogAttributeList& iAttributes);
  QKTCreateRelationInfo(const QKTCreateRelationInfo& iOther) = default;
  QKTCreateRelationInfo& operator=(const QKTCreateRelationInfo& iOther) = default;
  virtual ~QKTCreateRelationInfo();

  void SetRelationClass(const CATUnicodeString& iusRelationClass);
  // Stores both handles when both are set; else an internal error and nothing stored.
  HRESULT SetPdmObjectNodes(const QKTIPdmObjNode_var& ispLeftObject, const QKTIPdmObjNode_var& ispRightObject);
  // Takes the given attributes (sharing their containers); an empty list keeps what was held.
  void SetAttributes(const QKTDialogAttributeList& iAttributes);

  // Appends <o action="createRelation"> with Class, Class1, Left, Class2, Right, the relation
  // attributes in "d", and the left object's XML in "leftObject" when it is a part.
  HRESULT ToXml(CATUnicodeString* pusXmlString) const;

  int operator==(const QKTCreateRelationInfo& iOther) const;
  int operator!=(const QKTCreateRelationInfo& iOther) const;

 private:
  CATUnicodeString m_usRelationClass;
  QKTIPdmObjNode_var m_spIPdmObjNodeOnLeftObject;
  QKTIPdmObjNode_var m_spIPdmObjNodeOnRightObject;
  QKTDialogAttributeList m_RelationAttributeList;
};

CATLISTV_DECLARE(QKTCreateRelationInfo)

#endif

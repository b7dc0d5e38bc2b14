// One PDM product-structure node with the CATIA properties that changed on it: the record the
// update of changed CATIA properties sends. Names and values are parallel lists in the order
// recorded. The node (a PDM object or a PDM relation) is held by a counted handle, so copies
// share it safely. Two records are equal when they have the same node, whatever properties they
// hold: a list of records finds and removes records per node.
#ifndef QKTChangedCatiaPropertiesInfo_h
#define QKTChangedCatiaPropertiesInfo_h

#include "CATCollec.h"
#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTIPdmNode.h"

class QKTChangedCatiaPropertiesInfo {
 public:
  QKTChangedCatiaPropertiesInfo() = default;
  QKTChangedCatiaPropertiesInfo(const QKTChangedCatiaPropertiesInfo& iOther) = default;
  QKTChangedCatiaPropertiesInfo& operator=(const QKTChangedCatiaPropertiesInfo& iOther) = default;
  ~QKTChangedCatiaPropertiesInfo() = default;

  // A null node is a failed precondition.
  HRESULT SetPdmProdStrucNode(const QKTIPdmNode_var& ispIPdmNode);
  // The stored node; a record without node fails (the out handle then holds null).
  HRESULT GetPdmProdStrucNode(QKTIPdmNode_var* pspIPdmNode) const;
  // Appends without looking for the name; the name must not be empty.
  HRESULT AppendChangedCatiaProperty(const CATUnicodeString& iusName, const CATUnicodeString& iusValue);
  unsigned char ChangedPropertiesExist() const { return m_PropNames.Size() > 0 ? 1 : 0; }
  // Both out lists are emptied and receive copies of the names and values.
  HRESULT GetChangedCatiaProperties(CATListValCATUnicodeString* pNames, CATListValCATUnicodeString* pValues) const;
  // Merges the other record's properties into this one, in the other record's order: a name
  // already held (exact comparison) takes the new value in its place, a new name is appended.
  // The other record's node is not looked at.
  HRESULT AppendChangedCatiaProperties(const QKTChangedCatiaPropertiesInfo& iOther);

  // Replaces the text with the node's element (an "o" for an object, an "r" for a relation, as
  // the node writes itself) holding, for a relation, its left relation class and relationship,
  // then "catiaProperties" with the changed properties (the pair of tags also without any),
  // then iusExtraXml. Without a node the text receives these contents alone.
  HRESULT ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusExtraXml) const;
  // Trace dump: the node's display text (from its first rep node) and the properties.
  HRESULT Print() const;

  int operator==(const QKTChangedCatiaPropertiesInfo& iOther) const;
  int operator!=(const QKTChangedCatiaPropertiesInfo& iOther) const;

 private:
  QKTIPdmNode_var m_spIPdmNode;
  CATListValCATUnicodeString m_PropNames;
  CATListValCATUnicodeString m_PropValues;
};

CATLISTV_DECLARE(QKTChangedCatiaPropertiesInfo)

#endif

// Values inside the embedded objects of PDM nodes, addressed by the object attribute of the
// node and the attribute inside the embedded object.
#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTSchemaAttributeRep.h"
#include "QKTSchemaDescription.h"
#include "QKTSchemaNode.h"
#include "QKTSchemaUtil.h"

// Reads and writes strings, simple lists and name/value lists held in an object that is itself an
// attribute value of a PDM node. Access takes two steps: GetEmbeddedObject turns the node and the
// object attribute into an attribute interface on the inner object, then the calling method works
// on the inner attribute through that interface. With bOnlyIfDefined set, an undefined attribute
// at either level counts as success without a value, so readers must test the returned handle
// before using it. Description attributes take one step more, because the schema description of
// the node first translates their name into the pair of attribute names.
HRESULT QKTSchemaUtil::GetEmbeddedObject(const QKTIPdmNode_var& spIPdmNode, const CATUnicodeString& usObjAttr,
                                         const unsigned char& bOnlyIfDefined,
                                         QKTINodeAttributes_var* pspEmbeddedObject) {
  QKTDebugUtil debug("QKTSchemaUtil::GetEmbeddedObject", 0);
  QKT_ASSERT(pspEmbeddedObject != NULL);
  QKTINodeAttributes_var spINodeAttributes(spIPdmNode);
  QKT_CHECK_VAR(spINodeAttributes);
  // The defined test comes before the attribute is fetched, so an optional object attribute ends
  // in a null handle and a success code. With the flag at 0 this test is skipped and a missing
  // object is caught by the checks further down.
  if (bOnlyIfDefined) {
    unsigned char bDefined = 0;
    QKT_CHECK_HR(spINodeAttributes->AttributeIsDefined(usObjAttr, &bDefined), "spINodeAttributes->AttributeIsDefined");
    if (!bDefined) {
      *pspEmbeddedObject = NULL_var;
      QKT_RETURN_OK;
    }
  }
  QKTObjectAttr* pObjectAttr = NULL;
  QKT_CHECK_HR(spINodeAttributes->GetObjectAttributePtr(usObjAttr, &pObjectAttr),
               "spINodeAttributes->GetObjectAttributePtr");
  QKT_ASSERT(pObjectAttr != NULL);
  // The attribute hands out its object as a plain CATBaseUnknown handle, which has no attribute
  // methods. Building the QKTINodeAttributes handle from it queries for that interface and gives a
  // null handle if the object does not implement it, hence a separate check after each step.
  CATBaseUnknown_var spObject = pObjectAttr->GetObject();
  QKT_CHECK_VAR(spObject);
  QKTINodeAttributes_var spINodeAttributesOnObject(spObject);
  QKT_CHECK_VAR(spINodeAttributesOnObject);
  *pspEmbeddedObject = spINodeAttributesOnObject;
  QKT_RETURN_OK;
}

// Changes the value inside the object the node already refers to; the object attribute of the node
// is not reassigned.
HRESULT QKTSchemaUtil::SetEmbeddedStringAttributeValue(const QKTIPdmNode_var& spIPdmNode,
                                                       const CATUnicodeString& usObjAttr,
                                                       const CATUnicodeString& usAttr,
                                                       const CATUnicodeString& usValue) {
  QKTDebugUtil debug("QKTSchemaUtil::SetEmbeddedStringAttributeValue", 0);
  QKTINodeAttributes_var spEmbedded;
  // Passing 0 makes the embedded object mandatory: a write needs a target, so an undefined object
  // attribute is not accepted quietly as it can be in the getters.
  QKT_CHECK_HR(GetEmbeddedObject(spIPdmNode, usObjAttr, 0, &spEmbedded), "GetEmbeddedObject");
  QKT_CHECK_HR(spEmbedded->SetStringAttributeValue(usAttr, usValue), "spEmbedded->SetStringAttributeValue");
  QKT_RETURN_OK;
}

// The result is reset before the lookup, so a caller that gets success for an undefined attribute
// does not see its old string. Success alone therefore does not tell an undefined attribute from
// one holding that same reset value.
HRESULT QKTSchemaUtil::GetEmbeddedStringAttributeValue(const QKTIPdmNode_var& spIPdmNode,
                                                       const CATUnicodeString& usObjAttr,
                                                       const CATUnicodeString& usAttr,
                                                       const unsigned char& bOnlyIfDefined,
                                                       CATUnicodeString* pusValue) {
  QKTDebugUtil debug("QKTSchemaUtil::GetEmbeddedStringAttributeValue", 0);
  QKT_ASSERT(pusValue != NULL);
  *pusValue = "";
  QKTINodeAttributes_var spEmbedded;
  QKT_CHECK_HR(GetEmbeddedObject(spIPdmNode, usObjAttr, bOnlyIfDefined, &spEmbedded), "GetEmbeddedObject");
  // A null handle can only be the optional case here, where the object attribute is undefined and
  // bOnlyIfDefined is set.
  if (!spEmbedded) QKT_RETURN_OK;
  // The object being defined says nothing about its own attributes, so the same question is asked
  // again one level down, now for usAttr on the embedded object.
  if (bOnlyIfDefined) {
    unsigned char bDefined = 0;
    QKT_CHECK_HR(spEmbedded->AttributeIsDefined(usAttr, &bDefined), "spEmbedded->AttributeIsDefined");
    if (!bDefined) QKT_RETURN_OK;
  }
  QKT_CHECK_HR(spEmbedded->GetStringAttributeValue(usAttr, pusValue, 0, 1), "spEmbedded->GetStringAttributeValue");
  QKT_RETURN_OK;
}

// Hands the whole list to the attribute in one SetValues call, so callers pass the complete set of
// values and not just an addition.
HRESULT QKTSchemaUtil::SetEmbeddedSimpleListValues(const QKTIPdmNode_var& spIPdmNode,
                                                   const CATUnicodeString& usObjAttr, const CATUnicodeString& usAttr,
                                                   const CATListValCATUnicodeString& Values) {
  QKTDebugUtil debug("QKTSchemaUtil::SetEmbeddedSimpleListValues", 0);
  QKTINodeAttributes_var spEmbedded;
  QKT_CHECK_HR(GetEmbeddedObject(spIPdmNode, usObjAttr, 0, &spEmbedded), "GetEmbeddedObject");
  QKTSimpleListAttr* pListAttr = NULL;
  QKT_CHECK_HR(spEmbedded->GetSimpleListAttributePtr(usAttr, &pListAttr), "spEmbedded->GetSimpleListAttributePtr");
  QKT_ASSERT(pListAttr != NULL);
  QKT_CHECK_HR(pListAttr->SetValues(Values), "pListAttr->SetValues");
  QKT_RETURN_OK;
}

// When the object or the inner attribute is undefined and bOnlyIfDefined is set, the method
// returns success without touching pValues. Callers should pass in a list that already holds what
// they want to see in that case.
HRESULT QKTSchemaUtil::GetEmbeddedSimpleListValues(const QKTIPdmNode_var& spIPdmNode,
                                                   const CATUnicodeString& usObjAttr, const CATUnicodeString& usAttr,
                                                   const unsigned char& bOnlyIfDefined,
                                                   CATListValCATUnicodeString* pValues) {
  QKTDebugUtil debug("QKTSchemaUtil::GetEmbeddedSimpleListValues", 0);
  QKT_ASSERT(pValues != NULL);
  QKTINodeAttributes_var spEmbedded;
  QKT_CHECK_HR(GetEmbeddedObject(spIPdmNode, usObjAttr, bOnlyIfDefined, &spEmbedded), "GetEmbeddedObject");
  if (!spEmbedded) QKT_RETURN_OK;
  if (bOnlyIfDefined) {
    unsigned char bDefined = 0;
    QKT_CHECK_HR(spEmbedded->AttributeIsDefined(usAttr, &bDefined), "spEmbedded->AttributeIsDefined");
    if (!bDefined) QKT_RETURN_OK;
  }
  QKTSimpleListAttr* pListAttr = NULL;
  QKT_CHECK_HR(spEmbedded->GetSimpleListAttributePtr(usAttr, &pListAttr), "spEmbedded->GetSimpleListAttributePtr");
  QKT_ASSERT(pListAttr != NULL);
  // The values are collected in a local list and copied out after the check on GetValues, which
  // keeps a partly filled list away from the caller.
  CATListValCATUnicodeString Values;
  QKT_CHECK_HR(pListAttr->GetValues(&Values), "pListAttr->GetValues");
  *pValues = Values;
  QKT_RETURN_OK;
}

// Names and Values are parallel lists: the entry at one position in Names belongs to the entry at
// the same position in Values. Their lengths are not compared here before both go to the
// attribute.
HRESULT QKTSchemaUtil::SetEmbeddedNameValueListElements(const QKTIPdmNode_var& spIPdmNode,
                                                        const CATUnicodeString& usObjAttr,
                                                        const CATUnicodeString& usAttr,
                                                        const CATListValCATUnicodeString& Names,
                                                        const CATListValCATUnicodeString& Values) {
  QKTDebugUtil debug("QKTSchemaUtil::SetEmbeddedNameValueListElements", 0);
  QKTINodeAttributes_var spEmbedded;
  QKT_CHECK_HR(GetEmbeddedObject(spIPdmNode, usObjAttr, 0, &spEmbedded), "GetEmbeddedObject");
  QKTNameValueListAttr* pNvAttr = NULL;
  QKT_CHECK_HR(spEmbedded->GetNameValueListAttributePtr(usAttr, &pNvAttr),
               "spEmbedded->GetNameValueListAttributePtr");
  QKT_ASSERT(pNvAttr != NULL);
  QKT_CHECK_HR(pNvAttr->SetNamesAndValues(Names, Values), "pNvAttr->SetNamesAndValues");
  QKT_RETURN_OK;
}

// Follows the same steps as the simple list getter but yields two lists that must be read together
// by position. Both stay as the caller passed them if an optional attribute turns out to be
// undefined.
HRESULT QKTSchemaUtil::GetEmbeddedNameValueListElements(const QKTIPdmNode_var& spIPdmNode,
                                                        const CATUnicodeString& usObjAttr,
                                                        const CATUnicodeString& usAttr,
                                                        const unsigned char& bOnlyIfDefined,
                                                        CATListValCATUnicodeString* pNames,
                                                        CATListValCATUnicodeString* pValues) {
  QKTDebugUtil debug("QKTSchemaUtil::GetEmbeddedNameValueListElements", 0);
  QKT_ASSERT(pNames != NULL);
  QKT_ASSERT(pValues != NULL);
  QKTINodeAttributes_var spEmbedded;
  QKT_CHECK_HR(GetEmbeddedObject(spIPdmNode, usObjAttr, bOnlyIfDefined, &spEmbedded), "GetEmbeddedObject");
  if (!spEmbedded) QKT_RETURN_OK;
  if (bOnlyIfDefined) {
    unsigned char bDefined = 0;
    QKT_CHECK_HR(spEmbedded->AttributeIsDefined(usAttr, &bDefined), "spEmbedded->AttributeIsDefined");
    if (!bDefined) QKT_RETURN_OK;
  }
  QKTNameValueListAttr* pNvAttr = NULL;
  QKT_CHECK_HR(spEmbedded->GetNameValueListAttributePtr(usAttr, &pNvAttr),
               "spEmbedded->GetNameValueListAttributePtr");
  QKT_ASSERT(pNvAttr != NULL);
  // Both lists are fetched by one call into locals and assigned together afterwards, so the
  // caller's names and values come from the same read.
  CATListValCATUnicodeString Names;
  CATListValCATUnicodeString Values;
  QKT_CHECK_HR(pNvAttr->GetNamesAndValues(&Names, &Values), "pNvAttr->GetNamesAndValues");
  *pNames = Names;
  *pValues = Values;
  QKT_RETURN_OK;
}

// Looks up usDescAttr by name in the schema description of the node and returns where its value is
// stored: the object attribute and the attribute inside it. An unknown name still returns success
// and leaves both outputs unchanged, so callers must initialise them and test them afterwards.
HRESULT QKTSchemaUtil::GetEmbeddedDescriptionAttributeInfo(const QKTIPdmNode_var& spIPdmNode,
                                                           const CATUnicodeString& usDescAttr,
                                                           CATUnicodeString* pusObjAttr, CATUnicodeString* pusAttr) {
  QKTDebugUtil debug("QKTSchemaUtil::GetEmbeddedDescriptionAttributeInfo", 0);
  QKT_CHECK_VAR(spIPdmNode);
  QKT_ASSERT(pusObjAttr != NULL);
  QKT_ASSERT(pusAttr != NULL);
  QKTSchemaNode* pSchemaNode = NULL;
  QKT_CHECK_HR(spIPdmNode->GetSchemaNodePtr(&pSchemaNode), "spIPdmNode->GetSchemaNodePtr");
  // The order matters: the schema node pointer is tested before it is used to ask for the
  // description. A node lacking either one has nothing to search, which is reported as a failure,
  // unlike a name that is not found.
  if (!pSchemaNode || !pSchemaNode->GetDescriptionPtr()) QKT_RETURN_FAIL;
  QKTSchemaDescription* pDescription = pSchemaNode->GetDescriptionPtr();
  // Positions count from 1, so a description with three attributes is read at 1, 2 and 3, and one
  // with none skips the loop.
  for (int i = 1; i <= pDescription->GetDescAttrCount(); ++i) {
    QKTSchemaAttributeRep* pDescAttr = NULL;
    QKT_CHECK_HR(pDescription->GetDescAttrPtr(i, &pDescAttr), "pDescription->GetDescAttrPtr");
    QKT_ASSERT(pDescAttr != NULL);
    if (pDescAttr->GetName() == usDescAttr) {
      *pusObjAttr = pDescAttr->GetEmbeddedObjAttr();
      *pusAttr = pDescAttr->GetEmbeddedAttr();
      // The first match wins; a later attribute of the same name would not be looked at.
      break;
    }
  }
  QKT_RETURN_OK;
}

// Reads a description attribute by its own name, leaving the caller unaware of the embedded object
// behind it. There is no optional mode: the name must be known to the schema and the object must
// be present.
HRESULT QKTSchemaUtil::GetEmbeddedDescriptionAttributeValue(const QKTIPdmNode_var& spIPdmNode,
                                                            const CATUnicodeString& usDescAttr,
                                                            CATUnicodeString* pusValue) {
  QKTDebugUtil debug("QKTSchemaUtil::GetEmbeddedDescriptionAttributeValue", 0);
  QKT_ASSERT(pusValue != NULL);
  *pusValue = "";
  CATUnicodeString usObjAttr;
  CATUnicodeString usAttr;
  QKT_CHECK_HR(GetEmbeddedDescriptionAttributeInfo(spIPdmNode, usDescAttr, &usObjAttr, &usAttr),
               "GetEmbeddedDescriptionAttributeInfo");
  // These tests detect a name that was not found, since the lookup then leaves both local strings
  // as they were constructed. They also catch a description attribute that has no embedded
  // location recorded in the schema.
  QKT_ASSERT(usObjAttr != "");
  QKT_ASSERT(usAttr != "");
  QKTINodeAttributes_var spEmbedded;
  QKT_CHECK_HR(GetEmbeddedObject(spIPdmNode, usObjAttr, 0, &spEmbedded), "GetEmbeddedObject");
  QKT_CHECK_HR(spEmbedded->GetStringAttributeValue(usAttr, pusValue, 1, 1), "spEmbedded->GetStringAttributeValue");
  QKT_RETURN_OK;
}

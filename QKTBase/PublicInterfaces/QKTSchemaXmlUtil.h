// The three parse operations through which every schema element class reads its child
// elements: one optional element, every element of a kind, or every element child.
//
// The objects created are handed back through the pointer, the list or the table given; the
// caller owns them (see QKTSchemaOwnedElements), also when the operation fails part way.
#ifndef QKTSchemaXmlUtil_h
#define QKTSchemaXmlUtil_h

#include "CATDataType.h"
#include "CATUnicodeString.h"
#include "QKTSchemaElementBase.h"

class CATIDOMElement_var;
class CATHashTabQKTHashTableAttribute;

class QKTSchemaXmlUtil {
 public:
  // Reads the one optional element named iusTagName anywhere below ispParent into a new
  // object of the factory's class (null when there is none). More than one such element
  // fails with E_FAIL and no error object.
  static HRESULT ParseElement(const CATIDOMElement_var& ispParent, const CATUnicodeString& iusTagName,
                              QKTSchemaElementBase** pObjectToCreate, QKTSchemaElementFactory iFactory);

  // Reads every element named usElementName (anywhere below ispParent, or only among its
  // direct children when ibDirectChildrenOnly is 1), in document order, appending each object
  // to ipList and/or filing it under its name in ipTable. Nothing is emptied first; the first
  // failure ends the operation.
  static HRESULT ParseRecurringElement(const CATIDOMElement_var& ispParent, const CATUnicodeString& usElementName,
                                       CATListPtrQKTSchemaElementBase* ipList, CATHashTabQKTHashTableAttribute* ipTable,
                                       QKTSchemaElementFactory iFactory, const unsigned char& ibDirectChildrenOnly);

  // Empties pListObjects, then reads every element child of ispParent, whatever its name, in
  // document order, into objects of the factory's class.
  static HRESULT GetAllChildren(const CATIDOMElement_var& ispParent, CATListPtrQKTSchemaElementBase* pListObjects,
                                QKTSchemaElementFactory iFactory);
};

#endif

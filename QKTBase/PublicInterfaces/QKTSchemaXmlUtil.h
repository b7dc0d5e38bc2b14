// The three parse operations through which every schema element class reads its child
// elements: one optional element, every element of a kind, or every element child.
//
// The objects created are handed back through the pointer, the list or the table given; the
// caller owns them (see QKTSchemaOwnedElements), also when the operation fails part way.
#ifndef QKTSchemaXmlUtil_h
#define QKTSchemaXmlUtil_h

#include <string>
#include <utility>
#include <vector>

#include "CATDataType.h"
#include "CATIDOMElement.h"
#include "CATUnicodeString.h"
#include "QKTSchemaElementBase.h"

class CATHashTabQKTHashTableAttribute;

// The elements below one parent that an element class reads, found in one walk of the parent's
// subtree (or of its direct children): for each tag asked for, the elements with that tag in
// document order. A class that reads several kinds of child elements collects them once and
// hands the collection to the parse operations below.
class QKTSchemaElementsByTag {
 public:
  QKTSchemaElementsByTag() = default;
  QKTSchemaElementsByTag(const QKTSchemaElementsByTag&) = delete;
  QKTSchemaElementsByTag& operator=(const QKTSchemaElementsByTag&) = delete;

  // Collects the elements with any of the tags at any depth below ispParent (the parent itself
  // excluded), or among its direct children only when ibDirectChildrenOnly is 1.
  HRESULT Collect(const CATIDOMElement_var& ispParent, const std::vector<const char*>& iTags,
                  unsigned char ibDirectChildrenOnly);
  // The elements collected with that tag, in document order (none: an empty list).
  const std::vector<CATIDOMElement_var>& Get(const CATUnicodeString& iusTag) const;

 private:
  // A few tags per reader: a list searched from the front is enough.
  std::vector<std::pair<std::string, std::vector<CATIDOMElement_var>>> m_ByTag;
  std::vector<CATIDOMElement_var>* Find(const std::string& iTag);
};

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

  // The same two operations on elements collected beforehand (ispParent is the element they
  // were collected from, named in the parsing-error report).
  static HRESULT ParseElement(const CATIDOMElement_var& ispParent, const QKTSchemaElementsByTag& iCollected,
                              const CATUnicodeString& iusTagName, QKTSchemaElementBase** pObjectToCreate,
                              QKTSchemaElementFactory iFactory);
  static HRESULT ParseRecurringElement(const QKTSchemaElementsByTag& iCollected, const CATUnicodeString& usElementName,
                                       CATListPtrQKTSchemaElementBase* ipList, CATHashTabQKTHashTableAttribute* ipTable,
                                       QKTSchemaElementFactory iFactory);

  // Empties pListObjects, then reads every element child of ispParent, whatever its name, in
  // document order, into objects of the factory's class.
  static HRESULT GetAllChildren(const CATIDOMElement_var& ispParent, CATListPtrQKTSchemaElementBase* pListObjects,
                                QKTSchemaElementFactory iFactory);
};

#endif

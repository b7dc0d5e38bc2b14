// The attribute part of a request: attribute names paired with the containers of their values,
// written as one element "a" per attribute.
//
// The list refers to the caller's containers and never frees them; copies share them. Whoever
// filled the containers keeps them alive until the request is written and frees them after.
#ifndef QKTDialogAttributeList_h
#define QKTDialogAttributeList_h

#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTAttributeValuesContainer.h"

class QKTDialogAttributeList {
 public:
  QKTDialogAttributeList() = default;
  QKTDialogAttributeList(const QKTDialogAttributeList& iOther) = default;
  QKTDialogAttributeList& operator=(const QKTDialogAttributeList& iOther) = default;
  ~QKTDialogAttributeList() = default;

  // Stores copies of both lists; lists of different lengths: a plain failure, nothing stored.
  HRESULT SetList(const CATListValCATUnicodeString& iAttributeNames,
                  const CATListPtrQKTAttributeValuesContainer& iAttributeValues);
  // Copies both lists out; a null pointer: a plain failure.
  HRESULT GetList(CATListValCATUnicodeString* pAttributeNames,
                  CATListPtrQKTAttributeValuesContainer* pAttributeValues) const;
  unsigned char ContainsAttributes() const;

  // Appends one element "a" per attribute (inside "d" with ibWrap, when there is at least one
  // attribute). Names and values are escaped; a single value is first freed of leading and
  // trailing blanks.
  HRESULT ToXml(CATUnicodeString* pusXmlString, unsigned char ibWrap) const;

 private:
  CATListValCATUnicodeString m_AttributeNames;
  CATListPtrQKTAttributeValuesContainer m_AttributeValues;
};

#endif

// What a form or a command gives for one attribute of a request: a single value (possibly a
// boolean one), a simple list of values, or a list of name/value pairs, with the embedded-
// attribute names of the form attribute. The getters copy out and fail plainly (no error object)
// only on a null out-pointer. One kind flag is set per container; when several are
// set, the writer takes the first of single, value set, name/value set.
#ifndef QKTAttributeValuesContainer_h
#define QKTAttributeValuesContainer_h

#include "CATCollec.h"
#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

class QKTAttributeValuesContainer {
 public:
  QKTAttributeValuesContainer();
  QKTAttributeValuesContainer(const QKTAttributeValuesContainer& iOther) = default;
  QKTAttributeValuesContainer& operator=(const QKTAttributeValuesContainer& iOther) = default;
  virtual ~QKTAttributeValuesContainer();

  HRESULT SetAttributeValue(const CATUnicodeString& iusValue);
  HRESULT GetAttributeValue(CATUnicodeString* pusValue) const;
  HRESULT SetAttributeValueSet(const CATListValCATUnicodeString& iValueSet);
  HRESULT GetAttributeValueSet(CATListValCATUnicodeString* pValueSet) const;
  HRESULT SetAttributeNameSet(const CATListValCATUnicodeString& iNameSet);
  HRESULT GetAttributeNameSet(CATListValCATUnicodeString* pNameSet) const;

  // Sets the single flag and the boolean flag.
  void SetIsSingleAttributeValue(unsigned char ibIsSingle, unsigned char ibIsBoolean = 0);
  // The single flag; a non-null pbIsBoolean receives the boolean flag.
  unsigned char IsSingleAttributeValue(unsigned char* pbIsBoolean = nullptr) const;
  // A single value that is empty: a field that shows nothing.
  bool IsEmptySingleValue() const { return m_bIsSingle && m_usValue == ""; }
  void SetIsAttributeValueSet(unsigned char ibIsValueSet);
  unsigned char IsAttributeValueSet() const;
  void SetIsAttributeNameValueSet(unsigned char ibIsNameValueSet);
  unsigned char IsAttributeNameValueSet() const;

  // The form attribute's "embeddedObjAttr" and "embeddedAttribute".
  HRESULT SetEmbeddedInformation(const CATUnicodeString& iusEmbeddedObjAttr,
                                 const CATUnicodeString& iusEmbeddedAttribute);
  HRESULT GetEmbeddedInformation(CATUnicodeString* pusEmbeddedObjAttr, CATUnicodeString* pusEmbeddedAttribute) const;
  // True when the embedded object attribute is not empty.
  unsigned char HasEmbeddedAttribute() const;

 private:
  CATUnicodeString m_usValue;
  CATListValCATUnicodeString m_ValueSet;
  CATListValCATUnicodeString m_NameSet;
  unsigned char m_bIsSingle;
  unsigned char m_bIsBoolean;
  unsigned char m_bIsValueSet;
  unsigned char m_bIsNameValueSet;
  CATUnicodeString m_usEmbeddedObjAttr;
  CATUnicodeString m_usEmbeddedAttribute;
};

// A list of containers the list does not own.
CATLISTP_DECLARE(QKTAttributeValuesContainer)

#endif

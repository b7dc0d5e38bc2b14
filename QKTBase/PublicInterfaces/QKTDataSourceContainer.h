// The values a schema data source offers, with their display texts; flags say which kind of
// values it holds.
#ifndef QKTDataSourceContainer_h
#define QKTDataSourceContainer_h

#include "CATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"

// Holds what one schema data source offers: a single value, several lists of texts, or a server
// call, each beside a flag that tells readers which kind applies. QKTDataSourceUtil creates and
// fills it and hands the caller one reference. Values and flags are stored independently, so
// whoever fills the container sets both, and a reader tests the flag before taking the matching
// value.
class QKTInvokeMethodContainer;

class QKTDataSourceContainer : public CATBaseUnknown {
  CATDeclareClass
 public:
  QKTDataSourceContainer();
  // Copying is barred because the container holds one reference to its server call through a raw
  // pointer; a memberwise copy would release that reference twice.
  QKTDataSourceContainer(const QKTDataSourceContainer&) = delete;
  QKTDataSourceContainer& operator=(const QKTDataSourceContainer&) = delete;
  // Releases the server call it holds.
  ~QKTDataSourceContainer() override;

  void SetSingleValue(const CATUnicodeString& ius) { m_usSingleValue = ius; }
  // Like the other text and list getters, this returns the member itself, so a caller can change
  // it in place; the reference is valid only as long as the container.
  CATUnicodeString& GetSingleValue() { return m_usSingleValue; }
  void SetSingleValueDisplay(const CATUnicodeString& ius) { m_usSingleValueDisplay = ius; }
  CATUnicodeString& GetSingleValueDisplay() { return m_usSingleValueDisplay; }
  void SetValueSetNames(const CATListValCATUnicodeString& iList) { m_ValueSetNames = iList; }
  CATListValCATUnicodeString& GetValueSetNames() { return m_ValueSetNames; }
  // Stored as given: the length is not compared with the value set names, so a reader that pairs
  // the lists by position must check both sizes.
  void SetValueSetDisplayNames(const CATListValCATUnicodeString& iList) { m_ValueSetDisplayNames = iList; }
  CATListValCATUnicodeString& GetValueSetDisplayNames() { return m_ValueSetDisplayNames; }
  void SetBooleanValues(const CATListValCATUnicodeString& iList) { m_BooleanValues = iList; }
  CATListValCATUnicodeString& GetBooleanValues() { return m_BooleanValues; }
  void SetNameValueSetNames(const CATListValCATUnicodeString& iList) { m_NameValueSetNames = iList; }
  CATListValCATUnicodeString& GetNameValueSetNames() { return m_NameValueSetNames; }
  void SetNameValueSetDisplayNames(const CATListValCATUnicodeString& iList) { m_NameValueSetDisplayNames = iList; }
  CATListValCATUnicodeString& GetNameValueSetDisplayNames() { return m_NameValueSetDisplayNames; }
  void SetNameValueSetValues(const CATListValCATUnicodeString& iList) { m_NameValueSetValues = iList; }
  CATListValCATUnicodeString& GetNameValueSetValues() { return m_NameValueSetValues; }
  void SetNameValueSetDisplayValues(const CATListValCATUnicodeString& iList) { m_NameValueSetDisplayValues = iList; }
  CATListValCATUnicodeString& GetNameValueSetDisplayValues() { return m_NameValueSetDisplayValues; }

  // Sets this flag alone; the other flags stay as they are, so reusing a container for another
  // kind means clearing the old flag too.
  void SetIsSingleValue(bool ib) { m_bIsSingleValue = ib; }
  bool IsSingleValue() const { return m_bIsSingleValue; }
  void SetIsValueSet(bool ib) { m_bIsValueSet = ib; }
  bool IsValueSet() const { return m_bIsValueSet; }
  void SetIsBooleanValueSet(bool ib) { m_bIsBooleanValueSet = ib; }
  bool IsBooleanValueSet() const { return m_bIsBooleanValueSet; }
  void SetIsNameValueSet(bool ib) { m_bIsNameValueSet = ib; }
  bool IsNameValueSet() const { return m_bIsNameValueSet; }
  void SetIsInvokeMethod(bool ib) { m_bIsInvokeMethod = ib; }
  bool IsInvokeMethod() const { return m_bIsInvokeMethod; }
  void SetIsContextCopy(bool ib) { m_bIsContextCopy = ib; }
  bool IsContextCopy() const { return m_bIsContextCopy; }

  // The server call of an "invokeMessage" source; the container takes over the caller's
  // reference (a previous call is released).
  void SetInvokeMethod(QKTInvokeMethodContainer* ipInvokeMethod);
  // Lends the pointer without adding a reference; it may dangle after the next SetInvokeMethod or
  // the container's end.
  QKTInvokeMethodContainer* GetInvokeMethod() { return m_pInvokeMethod; }

 private:
  CATUnicodeString m_usSingleValue;
  CATUnicodeString m_usSingleValueDisplay;
  CATListValCATUnicodeString m_ValueSetNames;
  CATListValCATUnicodeString m_ValueSetDisplayNames;
  CATListValCATUnicodeString m_BooleanValues;
  CATListValCATUnicodeString m_NameValueSetNames;
  CATListValCATUnicodeString m_NameValueSetDisplayNames;
  CATListValCATUnicodeString m_NameValueSetValues;
  CATListValCATUnicodeString m_NameValueSetDisplayValues;
  // The flags have no initializer here, so the constructor must set each one.
  bool m_bIsSingleValue;
  bool m_bIsValueSet;
  bool m_bIsBooleanValueSet;
  bool m_bIsNameValueSet;
  bool m_bIsInvokeMethod;
  bool m_bIsContextCopy;
  // Must start as null, since SetInvokeMethod and the destructor release what it holds.
  QKTInvokeMethodContainer* m_pInvokeMethod;
};

#endif

// The list-view settings of the PDM classes: one QKTListViewObject per class (its display text,
// the attributes its list views show as columns and those taken out, each with display texts),
// and the process's QKTListViewObjectCollection of them, carried as one XML text in the
// settings repository "QKTOptions" under the name of the PDM customization.
//
// An object holds keys and values (two parallel lists; a key is found by its first equal
// entry; setting a key that is not there appends it). A value is plain text or a list value:
// each element in braces one after the other ({a}{b}{c}; the empty list is the empty text).
//
// The XML text (no whitespace between the elements):
//   <CUSTOMIZATION><class name = "P"><a name = "KEY" type = "CATUnicodeString"><v>value</v></a>
//   <a name = "KEY2" type = "CATListOfCATUnicodeString"><v>x</v><v>y</v></a></class></CUSTOMIZATION>
// Class names, keys and values go through the one XML writer, so markup characters and
// non-ASCII text come back unchanged; the text is parsed from memory. An object added without
// a class name (named by a counter's character, which an XML text may not carry) is left out
// of the text.
#ifndef QKTListViewObject_h
#define QKTListViewObject_h

#include <memory>
#include <vector>

#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

class QKTListViewObject {
 public:
  QKTListViewObject() = default;
  QKTListViewObject(const QKTListViewObject&) = delete;
  QKTListViewObject& operator=(const QKTListViewObject&) = delete;
  virtual ~QKTListViewObject() = default;

  const CATUnicodeString& GetClassName() const { return m_usClassName; }
  void SetClassName(const CATUnicodeString& iusClassName) { m_usClassName = iusClassName; }
  const CATListValCATUnicodeString& GetKeys() const { return m_ListOfKeys; }
  // The value of the key, the empty text when the key is not there.
  CATUnicodeString GetValue(const CATUnicodeString& iusKey) const;

  // The key's value read as a list value: the texts between "{" and the next "}" (an unclosed
  // last element runs to the end); a value without "{" is a list of itself; the empty text and
  // a missing key give the empty list.
  CATListValCATUnicodeString GetValueAsList(const CATUnicodeString& iusKey) const;
  // Replaces the key's value, or appends the key with it.
  void SetValue(const CATUnicodeString& iusKey, const CATUnicodeString& iusValue);
  // The list changes: read the list, change it, store it joined ({a}{b}); a missing key is
  // created. Positions count from 1; InsertValueInList puts the element after the position (0:
  // first); RemoveValueFromList removes the first equal element. They answer TRUE.
  unsigned char AppendValueToList(const CATUnicodeString& iusKey, const CATUnicodeString& iusElement);
  unsigned char InsertValueInList(const CATUnicodeString& iusKey, const CATUnicodeString& iusElement, int iPosition);
  unsigned char RemoveValueFromList(const CATUnicodeString& iusKey, const CATUnicodeString& iusElement);
  unsigned char SwapValuesInList(const CATUnicodeString& iusKey, int iPosition, int iOtherPosition);

  // Appends the object's "class" element to the text; a null text gets nothing.
  void GetAsXml(CATUnicodeString* pusXmlString) const;

  static CATUnicodeString JoinList(const CATListValCATUnicodeString& iList);

 private:
  friend class QKTListViewObjectCollection;
  bool m_bUnnamed = false;
  CATUnicodeString m_usClassName;
  CATListValCATUnicodeString m_ListOfKeys;
  CATListValCATUnicodeString m_ListOfValues;
};

class QKTListViewObjectCollection {
 public:
  QKTListViewObjectCollection() = default;
  QKTListViewObjectCollection(const QKTListViewObjectCollection&) = delete;
  QKTListViewObjectCollection& operator=(const QKTListViewObjectCollection&) = delete;
  virtual ~QKTListViewObjectCollection() = default;

  // Appends a new object of that class (an empty name becomes one character taken from the
  // process's counter, which then grows) and answers it; the collection keeps it.
  QKTListViewObject* AddNewObject(const CATUnicodeString& iusClassName);
  // The first object named after the first part of the name split at "/" (a leading "/"
  // dropped), else the first object of the whole name, else null.
  QKTListViewObject* GetObject(const CATUnicodeString& iusClassName) const;
  int GetObjectCount() const { return static_cast<int>(m_ListOfObjects.size()); }
  // The object at iIndex (from 1), null outside.
  QKTListViewObject* GetObjectAt(int iIndex) const;

  // Appends the collection's XML text with that root name (a name that cannot be an element's,
  // such as "Std 2", is written as "QKTListViewCollection"); a null text gets nothing.
  void GetAsXml(const CATUnicodeString& iusRootName, CATUnicodeString* pusXmlString) const;
  // Adds one object per "class" element of the text. A text that does not parse adds nothing
  // and fails with the parser's error; the objects added before a later failure stay.
  HRESULT FillFromXml(const CATUnicodeString& iusXmlString);

 private:
  std::vector<std::unique_ptr<QKTListViewObject>> m_ListOfObjects;
};

#endif

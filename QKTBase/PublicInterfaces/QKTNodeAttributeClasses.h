// Typed views over one attribute element of a node's XML.
//
// A node mirrors one XML element; each of its attributes is a direct child "a" with the XML
// attributes "name" and "type" ("GenericString" when "type" is absent). A view holds a counted
// handle on that element and reads and writes its values in place, so the node's XML is always
// current; no value is copied into the view. Copies of a view are further views of the same
// element. Views never free the element: it belongs to its document.
//
// Element layouts:
//   "GenericString"         the character data of the "a" element itself
//   "GenericSimpleList"     one direct child "v" per value, in list order
//   "GenericNameValueList"  one direct child "v" per entry, its "name" attribute the entry name
//   "GenericTable"          one direct child "v" per cell, its "row" attribute the 0-based row
//                           in decimal; within a row the cells stand in column order
//   "GenericObject"         one child element "o", the XML element of an embedded node; the
//                           object view is built over that child
//
// The DOM holds plain text: values and entry names are stored and read exactly as the callers
// give them. Markup characters are escaped once, when a document or an element is written.
//
// A node keeps its attributes in a compact store (QKTXmlTree) rather than in a DOM; its views are
// made over their place in that store (QKTStoredAttr) and read and write it with the same
// results as over the element: same selections, same values, same written text. Such a view's
// GetXmlElement gives an element built from the store at that moment.
//
// Every operation that can fail first asserts "m_bIsValid"; an invalid view changes nothing.
// Index accessors check both bounds.
#ifndef QKTNodeAttributeClasses_h
#define QKTNodeAttributeClasses_h

#include <cstdint>

#include "CATBaseUnknown.h"
#include "CATCollec.h"
#include "CATDataType.h"
#include "CATIDOMElement.h"
#include "CATUnicodeString.h"

class CATListValCATUnicodeString;
struct QKTXmlTree;

// The place of one attribute in a node's store: the tree and its "a" element (the root unless
// told).
struct QKTStoredAttr {
  QKTXmlTree* pTree;
  uint32_t id = 0;
};

// Base of the views: the element, whether its name could be read, the name and its hash. The
// name is held once per process, in the name table of the node stores, as attribute names are.
class QKTNodeAttr {
 public:
  // A bare base view is always invalid; the concrete views read the name.
  explicit QKTNodeAttr(CATIDOMElement_var* pspIDOMElement);
  explicit QKTNodeAttr(QKTStoredAttr iStored);
  QKTNodeAttr(const QKTNodeAttr& iOther);
  QKTNodeAttr& operator=(const QKTNodeAttr& iOther);
  virtual ~QKTNodeAttr();

  // Equal when both are valid with equal hashes and equal names (case counts); an invalid view
  // equals no view, itself included.
  int operator==(const QKTNodeAttr& iOther) const;
  int operator!=(const QKTNodeAttr& iOther) const;

  unsigned char IsValid() const { return m_bIsValid; }
  // Hash of the name by operator%= over its UTF-8 bytes (0 in an invalid view).
  const unsigned int& GetHashKey() const { return m_HashKey; }
  HRESULT GetName(CATUnicodeString* pusName) const;
  // The element as XML text; with bWithXmlDeclaration set, the declaration line and a line feed
  // come first.
  HRESULT WriteXmlToString(CATUnicodeString* pusXmlString, unsigned char bWithXmlDeclaration) const;
  HRESULT GetXmlElement(CATIDOMElement_var* pspIDOMElement) const;
  // A one-line picture for traces (the base view: the empty text).
  virtual CATUnicodeString ToString();

 protected:
  // Reads the element's "name" into the name and the hash and marks the view valid; a name that
  // cannot be read leaves it invalid.
  void ReadName();
  // Takes the name and its hash; false when the name table takes no more names.
  bool TakeName(const std::string& iName);
  // The element the view writes when it is made over a store (the "a" element; an object
  // view's object element).
  virtual QKTStoredAttr StoredXml() const { return QKTStoredAttr{m_pStored, m_StoredId}; }

  CATIDOMElement_var m_spIDOMElement;
  QKTXmlTree* m_pStored;  // the store when the view is made over one
  uint32_t m_StoredId;    // its "a" element
  unsigned char m_bIsValid;
  uint32_t m_Name;  // the name's id in the name table of the node stores (QKTXmlName)
  unsigned int m_HashKey;
};

// "GenericString": the value is the element's character data.
class QKTStringAttr : public QKTNodeAttr {
 public:
  explicit QKTStringAttr(CATIDOMElement_var* pspIDOMElement);
  explicit QKTStringAttr(QKTStoredAttr iStored);
  HRESULT SetValue(const CATUnicodeString& iusValue);
  // The empty text when the element has no text child.
  HRESULT GetValue(CATUnicodeString* pusValue) const;
  // The value.
  CATUnicodeString ToString() override;
};

// "GenericSimpleList": one "v" child per value; positions are 1-based.
class QKTSimpleListAttr : public QKTNodeAttr {
 public:
  explicit QKTSimpleListAttr(CATIDOMElement_var* pspIDOMElement);
  explicit QKTSimpleListAttr(QKTStoredAttr iStored);
  // Removes every "v" child, then appends one "v" per value at the end of the element.
  HRESULT SetValues(const CATListValCATUnicodeString& iValues);
  HRESULT GetValues(CATListValCATUnicodeString* pValues) const;
  HRESULT GetSize(int* pSize) const;
  HRESULT SetValue(int iIndex, const CATUnicodeString& iusValue);
  HRESULT GetValue(int iIndex, CATUnicodeString* pusValue) const;
  // The values joined by single blanks (a blank only before a non-empty value at position 2 or
  // later); "<invalid>" for an invalid view.
  CATUnicodeString ToString() override;
};

// "GenericNameValueList": one "v" child per entry with the entry name in "name".
class QKTNameValueListAttr : public QKTNodeAttr {
 public:
  explicit QKTNameValueListAttr(CATIDOMElement_var* pspIDOMElement);
  explicit QKTNameValueListAttr(QKTStoredAttr iStored);
  // Both lists must have the same size; duplicate names give duplicate entries.
  HRESULT SetNamesAndValues(const CATListValCATUnicodeString& iNames, const CATListValCATUnicodeString& iValues);
  HRESULT GetNamesAndValues(CATListValCATUnicodeString* pNames, CATListValCATUnicodeString* pValues) const;
  HRESULT NvValueIsDefined(const CATUnicodeString& iusName, unsigned char* pbIsDefined) const;
  HRESULT GetNvNames(CATListValCATUnicodeString* pNames) const;
  // Replaces the value of the entry, or appends a new entry; several entries of the name fail.
  HRESULT SetNvValue(const CATUnicodeString& iusName, const CATUnicodeString& iusValue);
  // The value of the first entry of the name; no entry is a failure (NvValueIsDefined asks
  // without one).
  HRESULT GetNvValue(const CATUnicodeString& iusName, CATUnicodeString* pusValue) const;
  // A further XML attribute of the entry, unchanged. An entry without it is a failure without an
  // error object, the out-text untouched; a missing entry is a failure with an error.
  HRESULT GetNvEntryXmlAttrVal(const CATUnicodeString& iusName, const CATUnicodeString& iusXmlAttrName,
                               CATUnicodeString* pusXmlAttrValue) const;

 private:
  // The first entry of the name; none is a failure without an error object.
  HRESULT GetNvEntryXmlElement(const CATUnicodeString& iusName, CATIDOMElement_var* pspIDOMElementOnNvEntry) const;
  // The same over a store.
  HRESULT GetStoredNvEntry(const CATUnicodeString& iusName, uint32_t* pEntry) const;
};

// "GenericTable": cells addressed by 0-based column, then row. The counts are taken once and
// kept; nothing in the view adds or removes cells.
class QKTTableAttr : public QKTNodeAttr {
 public:
  explicit QKTTableAttr(CATIDOMElement_var* pspIDOMElement);
  explicit QKTTableAttr(QKTStoredAttr iStored);
  QKTTableAttr(const QKTTableAttr& iOther);
  QKTTableAttr& operator=(const QKTTableAttr& iOther);

  // The number of cells of row "0".
  HRESULT GetNumberOfColumns(int* pNumberOfColumns);
  // The number of cells divided by the number of columns (which must divide it).
  HRESULT GetNumberOfRows(int* pNumberOfRows);
  HRESULT SetValue(int iColumn, int iRow, const CATUnicodeString& iusValue);
  HRESULT GetValue(int iColumn, int iRow, CATUnicodeString* pusValue);

 private:
  // A row with fewer cells than the header row fails instead of reading past its end.
  HRESULT GetDomElement(int iColumn, int iRow, CATIDOMElement_var* pspIDOMElement);
  // The same over a store.
  HRESULT GetStoredCell(int iColumn, int iRow, uint32_t* pCell);
  // Fails unless the column and the row lie within the table's counts.
  HRESULT CheckCellPosition(int iColumn, int iRow);

  int m_NumberOfColumns;
  int m_NumberOfRows;
};

// "GenericObject": built over the "o" child of the "a" element, whose "name" is the attribute's
// name. The object (a node of the node model) takes that element as its own XML element through
// QKTINodeAttributes::SetXmlElement; only when it accepts the element is the view valid.
class QKTObjectAttr : public QKTNodeAttr {
 public:
  QKTObjectAttr(CATIDOMElement_var* pspIDOMElementOnObject, CATBaseUnknown_var* pspObject);
  // Over a store: the "a" element's tree, and the object already bound to the element inside it
  // (valid when the object is a node that keeps its element as a tree).
  QKTObjectAttr(QKTStoredAttr iStored, CATBaseUnknown_var* pspObject);
  // The object, also for an invalid view (then it may be null).
  CATBaseUnknown_var GetObject() const;

 protected:
  QKTStoredAttr StoredXml() const override;

 private:
  CATBaseUnknown_var m_spObject;
};

CATLISTP_DECLARE(QKTNodeAttr)
CATLISTP_DECLARE(QKTStringAttr)
CATLISTP_DECLARE(QKTSimpleListAttr)
CATLISTP_DECLARE(QKTNameValueListAttr)
CATLISTP_DECLARE(QKTTableAttr)
CATLISTP_DECLARE(QKTObjectAttr)

#endif

// The objects of stand-in documents: a tree of named objects, each with a kind (its late type,
// the XML element name it is stored under), ordered text attributes and ordered children.
//
// The kinds that stand-in documents use are late types of their own based on "CATOmbObject"
// (CATOmbKinds below), so the frameworks that give them meaning (product structure, knowledge,
// drafting) attach their interfaces as extensions of those late types. A kind that no
// framework knows is kept as it was read and written back unchanged.
//
// A parent holds a reference on each child; a child knows its parent and the document
// without holding them. Changing an attribute or the children marks the document dirty.
#ifndef CATOmbObject_h
#define CATOmbObject_h

#include <string>
#include <utility>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATDocument;

class CATOmbObject : public CATBaseUnknown {
  CATDeclareClass
 public:
  // A new object of the kind (with one reference): an object of the kind's own class when the
  // kind is one of CATOmbKinds, else a plain object that keeps the kind.
  static CATOmbObject* Create(const CATUnicodeString& iKind);

  explicit CATOmbObject(const char* iKind = "CATOmbObject");
  CATOmbObject(const CATOmbObject&) = delete;
  CATOmbObject& operator=(const CATOmbObject&) = delete;
  ~CATOmbObject() override;

  const char* GetLateType() const override { return m_kind.c_str(); }
  const std::string& GetKind() const { return m_kind; }

  // The value of an attribute; false (oValue unchanged) when it has none.
  bool GetAttribute(const char* iName, CATUnicodeString& oValue) const;
  // The value of an attribute, empty when it has none.
  CATUnicodeString GetAttributeText(const char* iName) const;
  bool HasAttribute(const char* iName) const;
  // Sets or adds an attribute (added at the end); marks the document dirty when it changes.
  void SetAttribute(const char* iName, const CATUnicodeString& iValue);
  void RemoveAttribute(const char* iName);
  const std::vector<std::pair<std::string, CATUnicodeString>>& GetAttributes() const { return m_attributes; }

  // Children in order; of one kind (and the kinds based on it) when iKind is given.
  int GetChildCount() const { return static_cast<int>(m_children.size()); }
  CATOmbObject* GetChild(int iIndex) const { return m_children[static_cast<size_t>(iIndex)]; }
  std::vector<CATOmbObject*> GetChildrenOfKind(const char* iKind) const;
  CATOmbObject* GetFirstChildOfKind(const char* iKind) const;
  // Appends a child (the parent takes a reference); a child that has a parent already is
  // refused (false).
  bool AppendChild(CATOmbObject* iChild);
  // Removes a child and drops the parent's reference; false when it is not a child.
  bool RemoveChild(CATOmbObject* iChild);

  CATOmbObject* GetParent() const { return m_parent; }
  // The document that holds the tree (null for an object outside any document).
  CATDocument* GetDocument() const;
  // The topmost object of the tree.
  CATOmbObject* GetRoot();

  // True when the late type of the object is iKind or a kind based on it.
  bool IsKindOf(const char* iKind) const;

  // Used by the document when it takes or gives up the tree.
  void SetDocumentOfTree(CATDocument* iDocument) { m_document = iDocument; }

 private:
  void Touched(const char* iWhat);
  std::string m_kind;
  std::vector<std::pair<std::string, CATUnicodeString>> m_attributes;
  std::vector<CATOmbObject*> m_children;
  CATOmbObject* m_parent = nullptr;
  CATDocument* m_document = nullptr;  // set on the root only
};

// The kinds of stand-in documents, each a late type based on "CATOmbObject"; "Instance" is
// based on "Product", and "Product" on the host's product late type "ASMPRODUCT".
namespace CATOmbKinds {
extern const char* const Document;     // the root object of every stand-in document
extern const char* const Product;      // a reference product
extern const char* const Instance;     // an instance of a reference product
extern const char* const ShapeRep;     // a shape representation of a product
extern const char* const Property;     // a user-defined property of a product
extern const char* const Parameter;    // a knowledge parameter
extern const char* const Relations;    // the relation set of a product (holds design tables)
extern const char* const DesignTable;  // a design table and its sheet file
extern const char* const Drawing;      // the drawing of a drawing document
extern const char* const Sheet;        // a sheet of a drawing
extern const char* const Link;         // a link to another document
extern const char* const Feature;      // a feature of a part (a pad, a hole), with its attributes
}  // namespace CATOmbKinds

#endif

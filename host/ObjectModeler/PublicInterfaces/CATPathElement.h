// A path of objects from a root down to a picked object (a product instance under its father,
// a feature under its product), as the selection and highlight services hand it out.
//
// The path holds a reference on each of its objects; it is itself reference counted and goes
// when its last reference is released.
#ifndef CATPathElement_h
#define CATPathElement_h

#include <vector>

#include "CATBaseUnknown.h"

class CATPathElement : public CATBaseUnknown {
  CATDeclareClass
 public:
  // A path holding the root, or an empty path when it is null.
  explicit CATPathElement(CATBaseUnknown* iRoot = nullptr);
  // A copy holding the same objects.
  CATPathElement(const CATPathElement& iOther);
  CATPathElement& operator=(const CATPathElement&) = delete;
  ~CATPathElement() override;

  // Appends an object below the last one; a null object is not added.
  void AddChildElement(CATBaseUnknown* iChild);
  // Removes the last object; nothing for an empty path.
  void RemoveLastElement();
  // The number of objects.
  int GetSize() const { return static_cast<int>(m_elements.size()); }
  // The object at a 0-based position (borrowed), null outside the path.
  CATBaseUnknown* operator[](int iIndex) const;
  // The object nearest the pick (from the last object up to the root) that answers the
  // interface, as that interface with one reference for the caller; null when none does. A
  // path to a part under a product instance thus gives that instance as its product.
  CATBaseUnknown* FindElement(const IID& iIID) const;
  // The last object (borrowed), null for an empty path.
  CATBaseUnknown* CurrentElement() const;

 private:
  std::vector<CATBaseUnknown*> m_elements;  // each counted
};

#endif

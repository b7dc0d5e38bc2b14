// A set of objects of an editor: the current selection (CATCSO), the highlighted set (CATHSO)
// or the preselected set (CATPSO). Elements are usually path elements (CATPathElement) whose
// last object is the object meant.
//
// The set holds a reference on each element, keeps them in the order they were added and holds
// an element once (adding it again changes nothing). Walking: InitElementList, then
// NextElement until it returns null. Every change is also written to the set's log, which the
// host shell prints and tests read.
#ifndef CATSO_h
#define CATSO_h

#include <string>
#include <vector>

#include "CATBaseUnknown.h"

class CATSO {
 public:
  CATSO() = default;
  CATSO(const CATSO&) = delete;
  CATSO& operator=(const CATSO&) = delete;
  virtual ~CATSO();

  // Adds an element at the end (a reference is taken); a null or present element changes nothing.
  void AddElement(CATBaseUnknown* iElement);
  // Removes an element; nothing when it is not in the set.
  void RemoveElement(CATBaseUnknown* iElement);
  // Removes every element.
  void Empty();

  int GetSize() const { return static_cast<int>(m_elements.size()); }
  // The element at a 0-based position (borrowed), null outside the set.
  CATBaseUnknown* operator[](int iIndex) const;
  bool Contains(const CATBaseUnknown* iElement) const;

  void InitElementList() { m_cursor = 0; }
  // The next element of the walk (borrowed), null at the end.
  CATBaseUnknown* NextElement();

  // The changes so far, one line each: "add <text>", "remove <text>", "empty". The text of an
  // element is its description (see Describe).
  const std::vector<std::string>& GetLog() const { return m_log; }
  void ClearLog() { m_log.clear(); }
  // The description of an element: for a path element the late types (or names, when the
  // objects answer CATIAlias through the dictionary) of its objects joined by "/".
  static std::string Describe(CATBaseUnknown* iElement);

 protected:
  void LogChange(const std::string& iLine) { m_log.push_back(iLine); }

 private:
  std::vector<CATBaseUnknown*> m_elements;  // counted
  size_t m_cursor = 0;
  std::vector<std::string> m_log;
};

#endif

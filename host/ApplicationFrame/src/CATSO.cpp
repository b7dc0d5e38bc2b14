/*
 * Keeps an ordered set of objects without repeats, holding one reference to each, and a log of its
 * changes in words. A single cursor, shared by everyone who walks the set with NextElement, is
 * adjusted on removal and put back to the start by Empty. The interactive set adds updates: it
 * reports the object at the end of a path to the visualization manager.
 */
#include "CATSO.h"

#include "CATISO.h"

#include <algorithm>
#include <cstring>

#include "CATIAlias.h"
#include "CATPathElement.h"
#include "CATUnicodeString.h"
#include "CATVisManager.h"

namespace {

// The name of one object: its alias when it has one, else its late type.
std::string NameOf(CATBaseUnknown* iObject) {
  if (!iObject) return "<null>";
  CATIAlias_var alias(iObject);
  if (!!alias) return alias->GetAlias().ConvertToChar();
  return iObject->GetLateType();
}

}  // namespace

CATSO::~CATSO() {
  for (CATBaseUnknown* p : m_elements) p->Release();
}

void CATSO::AddElement(CATBaseUnknown* iElement) {
  // Repeats are judged by pointer, so two separate path elements over the same objects both go in.
  if (!iElement || Contains(iElement)) return;
  iElement->AddRef();
  m_elements.push_back(iElement);
  m_log.push_back("add " + Describe(iElement));
}

void CATSO::RemoveElement(CATBaseUnknown* iElement) {
  auto it = std::find(m_elements.begin(), m_elements.end(), iElement);
  if (it == m_elements.end()) return;
  const size_t pos = static_cast<size_t>(it - m_elements.begin());
  // Described before the release below, which may end the element.
  m_log.push_back("remove " + Describe(iElement));
  m_elements.erase(it);
  // With A, B, C and cursor 2, removing A moves the cursor to 1, so C still comes next. Removing C
  // itself leaves the cursor alone.
  if (m_cursor > pos) --m_cursor;  // a walk in progress goes on with the next element
  iElement->Release();
}

void CATSO::Empty() {
  std::vector<CATBaseUnknown*> old;
  // Moved out first, so code run by the releases already sees an empty set.
  old.swap(m_elements);
  m_cursor = 0;
  m_log.push_back("empty");
  for (CATBaseUnknown* p : old) p->Release();
}

CATBaseUnknown* CATSO::operator[](int iIndex) const {
  if (iIndex < 0 || iIndex >= GetSize()) return nullptr;
  return m_elements[static_cast<size_t>(iIndex)];
}

bool CATSO::Contains(const CATBaseUnknown* iElement) const {
  return iElement && std::find(m_elements.begin(), m_elements.end(), iElement) != m_elements.end();
}

// Gives null at the end and leaves the cursor there.
CATBaseUnknown* CATSO::NextElement() {
  if (m_cursor >= m_elements.size()) return nullptr;
  return m_elements[m_cursor++];
}

std::string CATSO::Describe(CATBaseUnknown* iElement) {
  CATPathElement* path = dynamic_cast<CATPathElement*>(iElement);
  if (!path) return NameOf(iElement);
  std::string text;
  for (int i = 0; i < path->GetSize(); ++i) {
    if (i) text += "/";
    text += NameOf((*path)[i]);
  }
  return text;
}

// ---- The interactive set ---------------------------------------------------------------------

CATBaseUnknown* CATISO::ObjectOf(CATBaseUnknown* iElement) {
  // For a path this is its last element, the object picked; an empty path gives null.
  CATPathElement* path = dynamic_cast<CATPathElement*>(iElement);
  if (!path) return iElement;
  return path->GetSize() > 0 ? (*path)[path->GetSize() - 1] : nullptr;
}

bool CATISO::UpdateElement(CATBaseUnknown* iElement) {
  if (!Contains(iElement)) return false;
  CATBaseUnknown* object = ObjectOf(iElement);
  if (object) {
    CATVisManager* manager = CATVisManager::GetVisManager();
    // Reported before GetRep, so that the representation is asked for after the change is known.
    manager->ObjectModified(object);
    (void)manager->GetRep(object);  // an object without representation has nothing to rebuild
  }
  LogChange("update " + Describe(iElement));
  return true;
}

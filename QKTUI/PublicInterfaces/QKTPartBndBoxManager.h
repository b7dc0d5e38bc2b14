// The bounding boxes of one filtered-models response, by part: the response's objects ("o") and
// relations ("r") as entries, the relations linked to their left and right objects, and for a
// part the boxes of the CATIA files (CATPart, archive, cgr classes) reached from it through
// documents in between. The search stops at other parts: a response that carries the
// part-to-part relations too (a filtered-models tree along the bill of material) reaches the
// child parts' files through them, and those are the child parts' own boxes, placed where the
// child parts are. Objects and relations are indexed by key and class, so linking and the box
// search cost no list search per relation; the search visits each object once, so a cycle of
// relations between objects ends.
#ifndef QKTPartBndBoxManager_h
#define QKTPartBndBoxManager_h

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATIDOMElement.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

// One box as the server stores it, in model units.
struct QKTPartBndBox {
  double MinX = 0.0, MinY = 0.0, MinZ = 0.0, MaxX = 0.0, MaxY = 0.0, MaxZ = 0.0;
};

class QKTPartBndBoxManager {
 public:
  // The file classes from the session, the attribute names from the current schema; without a
  // current schema both stay empty (and nothing is accepted).
  QKTPartBndBoxManager();
  virtual ~QKTPartBndBoxManager();
  QKTPartBndBoxManager(const QKTPartBndBoxManager&) = delete;
  QKTPartBndBoxManager& operator=(const QKTPartBndBoxManager&) = delete;

  HRESULT AddPdmObject(const CATIDOMElement_var& ispElement);
  HRESULT AddCatiaFileObject(const CATUnicodeString& iusKey, const CATUnicodeString& iusClass,
                             const CATIDOMElement_var& ispInfoElement);
  HRESULT AddPdmRelation(const CATIDOMElement_var& ispElement);
  HRESULT LinkRelations();
  // Appends the boxes of the part's files, depth first in response order; objects of part
  // classes below the part are not entered.
  HRESULT GetBndBoxesOfPart(const CATUnicodeString& iusKey, const CATUnicodeString& iusClass,
                            std::vector<const QKTPartBndBox*>* pBoxes);

  int GetObjectCount() const { return static_cast<int>(m_Objects.size()); }
  int GetRelationCount() const { return static_cast<int>(m_Relations.size()); }

 private:
  struct Entry;
  struct ObjectEntry;
  struct RelationEntry;
  static std::string IndexKey(const CATUnicodeString& iusKey, const CATUnicodeString& iusClass);
  ObjectEntry* FindObject(const CATUnicodeString& iusKey, const CATUnicodeString& iusClass) const;

  std::vector<std::unique_ptr<ObjectEntry>> m_Objects;
  std::vector<std::unique_ptr<RelationEntry>> m_Relations;
  std::unordered_map<std::string, ObjectEntry*> m_ObjectIndex;  // the first object of a key and class
  CATListValCATUnicodeString m_FileClassNames;
  CATListValCATUnicodeString m_PartClassNames;  // the schema's part classes
  CATUnicodeString m_usKeyAttr, m_usClassAttr;
  CATUnicodeString m_usLeftRelationshipAttr, m_usLeftRelationClassAttr;
  CATUnicodeString m_usRightRelationshipAttr, m_usRightRelationClassAttr;
};

#endif

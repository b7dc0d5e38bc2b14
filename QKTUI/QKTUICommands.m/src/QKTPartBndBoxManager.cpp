// The bounding boxes of a filtered-models response, indexed by key and class.
#include "QKTPartBndBoxManager.h"

#include <unordered_set>

#include "CATIDOMNodeList.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlUtil.h"

// Builds a graph from the DOM elements of a response and answers which file boxes belong to a
// part. AddPdmObject and AddPdmRelation store entries that are not yet connected, LinkRelations
// then turns the stored keys into pointers, and GetBndBoxesOfPart walks the result, so the calls
// must come in that order. Levels alternate: an object's children are relations, and a relation's
// children are objects. The entries belong to m_Objects and m_Relations, while the index and the
// child lists only borrow them.
struct QKTPartBndBoxManager::Entry {
  virtual ~Entry() = default;
  std::vector<Entry*> m_Children;  // not owned
  unsigned char m_bFile = 0;
};

struct QKTPartBndBoxManager::ObjectEntry : QKTPartBndBoxManager::Entry {
  CATUnicodeString m_usKey, m_usClass;
  unsigned char m_bPart = 0;  // an object of a part class
  // Null when the file element had no "QktInfo" child; the walk then passes the file over.
  std::unique_ptr<QKTPartBndBox> m_pBox;  // file entries only
};

struct QKTPartBndBoxManager::RelationEntry : QKTPartBndBoxManager::Entry {
  CATUnicodeString m_usLeftClass, m_usLeftKey, m_usRightClass, m_usRightKey;
};

namespace {

// The named "a" children of the element, each as (name, element).
template <class F>
void ForEachNamedChild(const CATIDOMElement_var& spElement, const char* iTag, F iVisit) {
  CATIDOMNodeList_var spChildren;
  // A failed query counts as no children: the visitor is not called and the caller gets no error.
  if (FAILED(spElement->GetChildElementsByTagName(iTag, spChildren)) || !spChildren) return;
  unsigned int n = 0;
  if (FAILED(spChildren->GetLength(n))) return;
  for (unsigned int i = 0; i < n; ++i) {
    CATIDOMNode_var spNode;
    if (FAILED(spChildren->Item(i, spNode))) continue;
    CATIDOMElement_var spChild(spNode);
    if (!spChild) continue;
    CATUnicodeString usName;
    if (FAILED(spChild->GetAttribute("name", usName)) || usName == "") continue;
    iVisit(usName, spChild);
  }
}

CATUnicodeString CharData(const CATIDOMElement_var& spElement) {
  CATUnicodeString usText;
  // An element without text reads as empty.
  if (FAILED(QKTXmlUtil::GetCharData(spElement, &usText))) return CATUnicodeString();
  return usText;
}

}  // namespace

QKTPartBndBoxManager::QKTPartBndBoxManager() {
  QKTDebugUtil debug("QKTPartBndBoxManager::QKTPartBndBoxManager", 0);
  QKTSchema* pSchema = NULL;
  // Without a schema the constructor ends before the class lists and attribute names are filled,
  // and the caller is not told; the error is cleared so that it does not linger as the last one.
  if (FAILED(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema)) || !pSchema) {
    CATError::CATCleanLastError();
    return;
  }
  CATListValCATUnicodeString* pPartClasses = NULL;
  if (SUCCEEDED(QKTPdmSessionUtil::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_CATPART, NULL, NULL, &pPartClasses,
                                                         QKT_BOM_TYPE_NONBOM, NULL)) &&
      pPartClasses)
    for (int i = 1; i <= pPartClasses->Size(); ++i) m_FileClassNames.Append((*pPartClasses)[i]);
  // These two file classes contribute only their first class name, whereas every part file class
  // was taken above.
  for (QKTCatiaFileClass fileClass : {QKT_CATIAFILECLASS_ARCHIVE, QKT_CATIAFILECLASS_CGR}) {
    CATUnicodeString usFirst;
    if (SUCCEEDED(QKTPdmSessionUtil::GetCatiaFileClassInfo(fileClass, &usFirst, NULL, NULL, QKT_BOM_TYPE_NONBOM, NULL)) &&
        usFirst != "")
      m_FileClassNames.Append(usFirst);
  }
  // A partly filled list is dropped. With no part classes, no object gets m_bPart, so the walk no
  // longer stops at nested parts.
  if (FAILED(QKTSchemaUtil::GetPartClassNames(&m_PartClassNames, NULL, NULL))) m_PartClassNames.RemoveAll();
  CATError::CATCleanLastError();
  m_usKeyAttr = pSchema->GetKeyAttr();
  m_usClassAttr = pSchema->GetClassAttr();
  m_usLeftRelationshipAttr = pSchema->GetLeftRelationshipAttr();
  m_usLeftRelationClassAttr = pSchema->GetLeftRelationClassAttribute();
  m_usRightRelationshipAttr = pSchema->GetRightRelationshipAttr();
  m_usRightRelationClassAttr = pSchema->GetRightRelationClassAttribute();
}

QKTPartBndBoxManager::~QKTPartBndBoxManager() {}

// The line break keeps the two halves apart: "AB" with "C" and "A" with "BC" would both give "ABC"
// without it, but give "AB\nC" and "A\nBC" with it.
std::string QKTPartBndBoxManager::IndexKey(const CATUnicodeString& iusKey, const CATUnicodeString& iusClass) {
  std::string key = iusKey.StdString();
  key += '\n';
  key += iusClass.StdString();
  return key;
}

QKTPartBndBoxManager::ObjectEntry* QKTPartBndBoxManager::FindObject(const CATUnicodeString& iusKey,
                                                                    const CATUnicodeString& iusClass) const {
  auto it = m_ObjectIndex.find(IndexKey(iusKey, iusClass));
  return it == m_ObjectIndex.end() ? nullptr : it->second;
}

HRESULT QKTPartBndBoxManager::AddPdmObject(const CATIDOMElement_var& ispElement) {
  QKTDebugUtil debug("QKTPartBndBoxManager::AddPdmObject", 0);
  if (!ispElement) QKT_RETURN_FAIL;
  CATUnicodeString usKey, usClass;
  CATIDOMElement_var spInfo;
  // When a name occurs twice the later child wins, even if its text is empty.
  ForEachNamedChild(ispElement, "a", [&](const CATUnicodeString& usName, const CATIDOMElement_var& spChild) {
    if (usName == m_usKeyAttr)
      usKey = CharData(spChild);
    else if (usName == m_usClassAttr)
      usClass = CharData(spChild);
    else if (usName == "QktInfo")
      spInfo = spChild;
  });
  // An object without key or class could not be indexed, so it is left out and still reported as
  // success.
  if (usKey == "" || usClass == "") QKT_RETURN_OK;
  // Locate gives a position counted from 1, or 0 when absent. File classes are tested first, so a
  // class in both lists is treated as a file.
  if (m_FileClassNames.Locate(usClass) > 0) return AddCatiaFileObject(usKey, usClass, spInfo);
  std::unique_ptr<ObjectEntry> pEntry(new ObjectEntry);
  pEntry->m_usKey = usKey;
  pEntry->m_usClass = usClass;
  pEntry->m_bPart = m_PartClassNames.Locate(usClass) > 0 ? 1 : 0;
  // The raw pointer must be taken before the move below empties pEntry. It stays valid afterwards
  // because the entry itself does not move, only its owner.
  m_ObjectIndex.emplace(IndexKey(usKey, usClass), pEntry.get());
  m_Objects.push_back(std::move(pEntry));
  QKT_RETURN_OK;
}

HRESULT QKTPartBndBoxManager::AddCatiaFileObject(const CATUnicodeString& iusKey, const CATUnicodeString& iusClass,
                                                 const CATIDOMElement_var& ispInfoElement) {
  QKTDebugUtil debug("QKTPartBndBoxManager::AddCatiaFileObject", 0);
  std::unique_ptr<ObjectEntry> pEntry(new ObjectEntry);
  pEntry->m_bFile = 1;
  pEntry->m_usKey = iusKey;
  pEntry->m_usClass = iusClass;
  if (!!ispInfoElement) {
    std::unique_ptr<QKTPartBndBox> pBox(new QKTPartBndBox);
    // Maps each attribute name to the member it fills, so one loop serves all six values.
    const struct {
      const char* name;
      double QKTPartBndBox::*value;
    } fields[] = {{"CatiaBndBoxMinX", &QKTPartBndBox::MinX}, {"CatiaBndBoxMinY", &QKTPartBndBox::MinY},
                  {"CatiaBndBoxMinZ", &QKTPartBndBox::MinZ}, {"CatiaBndBoxMaxX", &QKTPartBndBox::MaxX},
                  {"CatiaBndBoxMaxY", &QKTPartBndBox::MaxY}, {"CatiaBndBoxMaxZ", &QKTPartBndBox::MaxZ}};
    // Numbers are read with a decimal point whatever the process locale; a text that does not
    // convert leaves 0.
    ForEachNamedChild(ispInfoElement, "v", [&](const CATUnicodeString& usName, const CATIDOMElement_var& spChild) {
      for (const auto& field : fields) {
        if (usName != field.name) continue;
        double value = 0.0;
        // Stored only when exactly one number was read: "12.5" under "CatiaBndBoxMaxX" sets MaxX
        // to 12.5, while an empty text leaves the member as it was.
        if (CharData(spChild).ConvertToNum(&value, "%le") == 1) (*pBox).*(field.value) = value;
      }
    });
    pEntry->m_pBox = std::move(pBox);
  }
  m_ObjectIndex.emplace(IndexKey(iusKey, iusClass), pEntry.get());
  m_Objects.push_back(std::move(pEntry));
  QKT_RETURN_OK;
}

HRESULT QKTPartBndBoxManager::AddPdmRelation(const CATIDOMElement_var& ispElement) {
  QKTDebugUtil debug("QKTPartBndBoxManager::AddPdmRelation", 0);
  if (!ispElement) QKT_RETURN_FAIL;
  CATUnicodeString usLeftKey, usLeftClass, usRightKey, usRightClass;
  ForEachNamedChild(ispElement, "a", [&](const CATUnicodeString& usName, const CATIDOMElement_var& spChild) {
    // Separate tests rather than an else chain: if the schema gives two of these attributes the
    // same name, one child fills both.
    if (usName == m_usLeftRelationshipAttr) usLeftKey = CharData(spChild);
    if (usName == m_usLeftRelationClassAttr) usLeftClass = CharData(spChild);
    if (usName == m_usRightRelationshipAttr) usRightKey = CharData(spChild);
    if (usName == m_usRightRelationClassAttr) usRightClass = CharData(spChild);
  });
  // A relation needs both ends to be linked later; an incomplete one is dropped without an error.
  if (usLeftKey == "" || usLeftClass == "" || usRightKey == "" || usRightClass == "") QKT_RETURN_OK;
  std::unique_ptr<RelationEntry> pEntry(new RelationEntry);
  pEntry->m_usLeftClass = usLeftClass;
  pEntry->m_usLeftKey = usLeftKey;
  pEntry->m_usRightClass = usRightClass;
  pEntry->m_usRightKey = usRightKey;
  m_Relations.push_back(std::move(pEntry));
  QKT_RETURN_OK;
}

// Runs after the last Add call, since a relation may precede its objects in the response. It
// appends without clearing, so a second run would enter every link twice.
HRESULT QKTPartBndBoxManager::LinkRelations() {
  QKTDebugUtil debug("QKTPartBndBoxManager::LinkRelations", 0);
  for (const std::unique_ptr<RelationEntry>& pRelation : m_Relations) {
    // Links run from left to right only. If the left object is unknown, the walk cannot reach the
    // relation; if the right one is unknown, the relation stays without children and is stepped
    // over.
    if (ObjectEntry* pLeft = FindObject(pRelation->m_usLeftKey, pRelation->m_usLeftClass))
      pLeft->m_Children.push_back(pRelation.get());
    if (ObjectEntry* pRight = FindObject(pRelation->m_usRightKey, pRelation->m_usRightClass))
      pRelation->m_Children.push_back(pRight);
  }
  QKT_RETURN_OK;
}

// Appends to pBoxes without clearing it. The pointers are borrowed from the entries, so they must
// not outlive this manager. An unknown part adds nothing and still succeeds.
HRESULT QKTPartBndBoxManager::GetBndBoxesOfPart(const CATUnicodeString& iusKey, const CATUnicodeString& iusClass,
                                                std::vector<const QKTPartBndBox*>* pBoxes) {
  QKTDebugUtil debug("QKTPartBndBoxManager::GetBndBoxesOfPart", 0);
  QKT_ASSERT(pBoxes != NULL);
  ObjectEntry* pStart = FindObject(iusKey, iusClass);
  if (!pStart) QKT_RETURN_OK;
  // Depth first in response order, each object entered once: an explicit stack of
  // (object, next relation, next object of that relation) keeps deep structures off the call stack.
  struct Frame {
    ObjectEntry* object;
    size_t relation;
    size_t child;
  };
  // The start is marked as visited so that a cycle leading back to it does not enter it again. Its
  // own m_bPart is not tested; only objects below it are stopped by that flag.
  std::unordered_set<const ObjectEntry*> visited{pStart};
  std::vector<Frame> stack{{pStart, 0, 0}};
  // Example: part P has a relation to D, and D has one to file F. The stack grows from P to P, D;
  // F's box is added while D is on top, then D and P are popped once their relations run out.
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.relation >= frame.object->m_Children.size()) {
      stack.pop_back();
      continue;
    }
    Entry* pRelation = frame.object->m_Children[frame.relation];
    if (frame.child >= pRelation->m_Children.size()) {
      ++frame.relation;
      frame.child = 0;
      continue;
    }
    // The cast holds because LinkRelations puts only ObjectEntry pointers below a relation. The
    // index advances before any descent, so the frame resumes at the next child when the walk
    // returns to it.
    ObjectEntry* pChild = static_cast<ObjectEntry*>(pRelation->m_Children[frame.child++]);
    if (pChild->m_bFile) {
      // Files are not entered in visited, so a box is added once for each link through which the
      // walk meets its file.
      if (pChild->m_pBox) pBoxes->push_back(pChild->m_pBox.get());
    } else if (pChild->m_bPart) {
      continue;  // another part: its files are its own boxes, placed where that part is
    } else if (visited.insert(pChild).second) {
      stack.push_back(Frame{pChild, 0, 0});  // frame is not used after this
    }
  }
  QKT_RETURN_OK;
}

// Object classes: the common class part plus the PDM trees used for custom expansion and for
// loading the filtered models of a part.
#include "QKTSchemaObject.h"

#include <new>

#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTPdmTreeRef.h"
#include "QKTSchemaDefUtil.h"
#include "QKTSchemaXmlUtil.h"

// Reads an object class from its XML element: first the part shared with relations, then the PDM
// tree references below "customExpand" and "getFilteredModelsForPart". Each reference is resolved
// at once into its tree, and both are kept in parallel vectors, so entry n of the trees belongs to
// entry n of the references. The search by part type relies on that pairing. The references are
// owned here, while the trees are held as plain pointers.
QKTSchemaObject::QKTSchemaObject() {}
QKTSchemaObject::~QKTSchemaObject() {}

QKTSchemaElementBase* QKTSchemaObject::CreateObject() { return new (std::nothrow) QKTSchemaObject(); }

// The object part is filled only by the class's own reading and needs no reset of its own.
void QKTSchemaObject::Empty() { QKTSchemaNode::Empty(); }

// Reads the "pdmTreeRef" elements below one section into the references and resolves each new
// reference, in order, into its tree.
static HRESULT ReadPdmTreeRefs(const CATIDOMElement_var& spIDOMSection,
                               std::vector<std::unique_ptr<QKTPdmTreeRef>>& ioRefs,
                               std::vector<QKTPdmTree*>& ioTrees) {
  QKTDebugUtil debug("QKTSchemaObject::ReadPdmTreeRefs", 0);
  // Several sections may add to the same vectors, so only the new entries are resolved. If a first
  // section gave 2 references and the next gives 3, FirstNew is 2 and the loop handles 2 to 4,
  // which leaves 5 references and 5 trees.
  const size_t FirstNew = ioRefs.size();
  const unsigned char bAnyDepth = 0;
  CATListPtrQKTSchemaElementBase Parsed;
  HRESULT hr = QKTSchemaXmlUtil::ParseRecurringElement(spIDOMSection, "pdmTreeRef", &Parsed, NULL,
                                                       QKTPdmTreeRef::CreateObject, bAnyDepth);
  // Adopted before the check, so that references read ahead of a failing one still have an owner.
  QKTAdoptParsed(Parsed, ioRefs);
  QKT_CHECK_HR(hr, "ParseRecurringElement pdmTreeRef");
  for (size_t i = FirstNew; i < ioRefs.size(); ++i) {
    QKTPdmTreeRef* pPdmTreeRef = ioRefs[i].get();
    QKT_ASSERT(pPdmTreeRef != NULL);
    QKTPdmTree* pPdmTree = NULL;
    QKT_CHECK_HR(pPdmTreeRef->GetPdmTreePtr(&pPdmTree), "pPdmTreeRef->GetPdmTreePtr");
    // One tree is added per reference and in the same order, which keeps the indexes of both
    // vectors equal.
    ioTrees.push_back(pPdmTree);
  }
  QKT_RETURN_OK;
}

HRESULT QKTSchemaObject::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaObject::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTSchemaNode::InitFromElement(spIDOMElement), "QKTSchemaNode::InitFromElement");
  // Without these clears a second reading would append to the old entries, because Empty covers
  // only the shared part.
  m_CustomExpandPdmTreeRefs.clear();
  m_CustomExpandPdmTrees.clear();
  m_FilteredModelsForPartPdmTreeRefs.clear();
  m_pFilteredModelsForPartPdmTrees.clear();
  QKT_CHECK_VAR(spIDOMElement);

  CATIDOMNodeList_var spCustomExpandList;
  QKT_CHECK_HR(spIDOMElement->GetElementsByTagName("customExpand", spCustomExpandList),
               "spIDOMElement->GetElementsByTagName customExpand");
  QKT_CHECK_VAR(spCustomExpandList);
  unsigned int SizeOfXmlNodeList = 0;
  QKT_CHECK_HR(spCustomExpandList->GetLength(SizeOfXmlNodeList), "ListOfXmlNodes->GetLength");
  // The search covers all descendants, so a second "customExpand" at any depth is refused. Having
  // none is valid and leaves the tree count at 0.
  QKT_ASSERT(SizeOfXmlNodeList <= 1);
  if (SizeOfXmlNodeList == 1) {
    CATIDOMNode_var spNode;
    QKT_CHECK_HR(spCustomExpandList->Item(0, spNode), "ListOfXmlNodes->Item");
    CATIDOMElement_var spCustomExpand(spNode);
    QKT_CHECK_VAR(spCustomExpand);
    QKT_CHECK_HR(ReadPdmTreeRefs(spCustomExpand, m_CustomExpandPdmTreeRefs, m_CustomExpandPdmTrees),
                 "ReadPdmTreeRefs customExpand");
  }

  CATIDOMNodeList_var spFilteredModelsList;
  QKT_CHECK_HR(spIDOMElement->GetElementsByTagName("getFilteredModelsForPart", spFilteredModelsList),
               "spIDOMElement->GetElementsByTagName getFilteredModelsForPart");
  QKT_CHECK_VAR(spFilteredModelsList);
  unsigned int NbSections = 0;
  QKT_CHECK_HR(spFilteredModelsList->GetLength(NbSections), "ListOfXmlNodes->GetLength");
  // Unlike "customExpand", this section may occur repeatedly. The sections are joined in document
  // order, so the first tree of the first non-empty section becomes the one used when no node is
  // given.
  for (unsigned int i = 0; i < NbSections; ++i) {
    CATIDOMNode_var spNode;
    QKT_CHECK_HR(spFilteredModelsList->Item(i, spNode), "ListOfXmlNodes->Item");
    CATIDOMElement_var spSection(spNode);
    QKT_CHECK_VAR(spSection);
    QKT_CHECK_HR(ReadPdmTreeRefs(spSection, m_FilteredModelsForPartPdmTreeRefs, m_pFilteredModelsForPartPdmTrees),
                 "ReadPdmTreeRefs getFilteredModelsForPart");
  }
  QKT_RETURN_OK;
}

// The caller must pass a pointer that is already NULL, as a leftover value fails the check. Index
// counts from 1, so index 1 reads vector element 0.
HRESULT QKTSchemaObject::GetCustomExpandPdmTreePtr(int Index, QKTPdmTree** ppCustomExpandPdmTree) {
  QKTDebugUtil debug("QKTSchemaObject::GetCustomExpandPdmTreePtr", 0);
  QKT_ASSERT(ppCustomExpandPdmTree != NULL);
  QKT_ASSERT(*ppCustomExpandPdmTree == NULL);
  QKT_ASSERT_TEXT((Index > 0) && (Index <= GetCustomExpandPdmTreeCount()),
                  "(Index > 0) && (Index <= m_CustomExpandPdmTrees.Size())");
  *ppCustomExpandPdmTree = m_CustomExpandPdmTrees[Index - 1];
  QKT_ASSERT(*ppCustomExpandPdmTree != NULL);
  QKT_RETURN_OK;
}

// Selects by position alone, counting from 1 over the joined sections, and ignores part types. The
// caller's pointer must be NULL on entry.
HRESULT QKTSchemaObject::GetFilteredModelsForPartPdmTreePtr(int Index, QKTPdmTree** ppFilteredModelsForPartPdmTree) {
  QKTDebugUtil debug("QKTSchemaObject::GetFilteredModelsForPartPdmTreePtr Index", 0);
  QKT_ASSERT(ppFilteredModelsForPartPdmTree != NULL);
  QKT_ASSERT(*ppFilteredModelsForPartPdmTree == NULL);
  QKT_ASSERT_TEXT((Index > 0) && (Index <= GetFilteredModelsForPartPdmTreeCount()),
                  "(Index > 0) && (Index <= m_pFilteredModelsForPartPdmTrees.Size())");
  *ppFilteredModelsForPartPdmTree = m_pFilteredModelsForPartPdmTrees[Index - 1];
  QKT_ASSERT(*ppFilteredModelsForPartPdmTree != NULL);
  QKT_RETURN_OK;
}

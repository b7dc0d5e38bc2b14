// PDM tree definitions: reading, accessors, the lazily resolved relationship of a tree
// relation, the XML and ASCII text forms, and the part-to-file resolution of a tree.
#include "QKTPdmTree.h"

#include <new>

#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"
#include "QKTPdmTreeObj.h"
#include "QKTPdmTreeObjPartToFileInfo.h"
#include "QKTPdmTreeRef.h"
#include "QKTPdmTreeRel.h"
#include "QKTSchema.h"
#include "QKTSchemaDefUtil.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaRelationship.h"
#include "QKTSchemaUtil.h"
#include "QKTSchemaXmlUtil.h"
#include "QKTStringUtil.h"
#include "QKTXmlWriter.h"

namespace {

// Cuts a class text at every "|"; every piece is a name, blanks included.
HRESULT SplitClassText(const CATUnicodeString& iusText, CATListValCATUnicodeString* opNames) {
  // A text "A|B C" gives the two names "A" and "B C".
  const CATUnicodeChar ucNone(0);
  return QKTStringUtil::ConvertStringToList(iusText, "|", opNames, ucNone, ucNone);
}

// The braced, blank-separated form of a class list used by the XML form of a tree.
CATUnicodeString BracedList(const CATListValCATUnicodeString& iNames) {
  // The names A and B give "{ A B }", and an empty list gives "{ }".
  CATUnicodeString usText("{ ");
  for (int i = 1; i <= iNames.Size(); ++i) usText += iNames[i] + " ";
  usText += "}";
  return usText;
}

// Reads the direct child elements with the tag into the owned list.
template <class T>
HRESULT ParseDirectChildren(const CATIDOMElement_var& spIDOMElement, const char* iTag,
                            std::vector<std::unique_ptr<T>>& ioOwned, QKTSchemaElementFactory iFactory) {
  const unsigned char bDirectChildren = 1;
  CATListPtrQKTSchemaElementBase Parsed;
  HRESULT hr = QKTSchemaXmlUtil::ParseRecurringElement(spIDOMElement, iTag, &Parsed, NULL, iFactory, bDirectChildren);
  // The result code is held back until the list has been adopted. Elements made before a parse
  // failure are then owned by ioOwned and freed with it, instead of being left behind in a list of
  // raw pointers.
  QKTAdoptParsed(Parsed, ioOwned);
  return hr;
}

}  // namespace

// ======================================================================================= Tree

QKTPdmTree::QKTPdmTree() : m_bPartToFileInfoObjsFilled(0) {}
QKTPdmTree::~QKTPdmTree() {}

QKTSchemaElementBase* QKTPdmTree::CreateObject() { return new (std::nothrow) QKTPdmTree(); }

void QKTPdmTree::Empty() {
  QKTEmptySchemaText(m_usName);
  m_PdmTreeRels.clear();
  // The cache points into the relations just dropped.
  m_PartToFileInfoObjs.clear();
  // Without this reset the next request would take the emptied list for the finished result of the
  // new relations.
  m_bPartToFileInfoObjsFilled = 0;
}

HRESULT QKTPdmTree::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTPdmTree::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute name");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "displayName", &m_usDisplayName),
               "spIDOMElement->GetAttribute displayName");
  // Only direct children may be read here, because pdmTreeRel elements also occur further down,
  // inside pdmTreeObj elements. Read at any depth, those nested relations would turn up a second
  // time as relations of the tree itself.
  QKT_CHECK_HR(ParseDirectChildren(spIDOMElement, "pdmTreeRel", m_PdmTreeRels, QKTPdmTreeRel::CreateObject),
               "ParseRecurringElement pdmTreeRel");
  QKT_RETURN_OK;
}

// Index runs from 1 to the count, so relation 1 is vector element 0. The tree keeps ownership, and
// the pointer is good only until Empty or the end of the tree.
HRESULT QKTPdmTree::GetPdmTreeRelPtr(int Index, QKTPdmTreeRel** ppPdmTreeRel) const {
  QKTDebugUtil debug("QKTPdmTree::GetPdmTreeRelPtr", 0);
  QKT_ASSERT(ppPdmTreeRel != NULL);
  *ppPdmTreeRel = NULL;
  QKT_ASSERT_INDEX(Index, GetPdmTreeRelCount(), "Index <= m_PdmTreeRels.Size()");
  *ppPdmTreeRel = m_PdmTreeRels[Index - 1].get();
  QKT_ASSERT(*ppPdmTreeRel != NULL);
  QKT_RETURN_OK;
}

// Two trees count as equal when their names agree; the display name and the relations are not
// compared.
int QKTPdmTree::operator==(const QKTPdmTree& iOther) const { return m_usName == iOther.m_usName ? 1 : 0; }
int QKTPdmTree::operator!=(const QKTPdmTree& iOther) const { return (*this == iOther) ? 0 : 1; }

// Puts the XML of each relation inside a pdmTree element and adds the ASCII form as an attribute
// of a last child element. The caller's text is assigned only after every step has succeeded, so a
// failure leaves it as it was.
HRESULT QKTPdmTree::ToXmlString(CATUnicodeString* pusXmlString) {
  QKTDebugUtil debug("QKTPdmTree::ToXmlString", 0);
  QKT_ASSERT(pusXmlString != NULL);
  CATUnicodeString usXml;
  QKTXmlWriter xml(usXml);
  xml.Start("pdmTree", {{"name", m_usName}});
  for (int i = 1; i <= GetPdmTreeRelCount(); ++i) {
    QKTPdmTreeRel* pPdmTreeRel = NULL;
    QKT_CHECK_HR(GetPdmTreeRelPtr(i, &pPdmTreeRel), "GetPdmTreeRelPtr");
    CATUnicodeString usRelXml;
    QKT_CHECK_HR(pPdmTreeRel->ToXmlString(&usRelXml), "pPdmTreeRel->ToXmlString");
    xml.Fragment(usRelXml);
  }
  CATUnicodeString usAscii;
  QKT_CHECK_HR(ToAsciiString(&usAscii), "ToAsciiString");
  xml.EmptyElement("pdmTreeAsciiString", {{"value", usAscii}}).End("pdmTree");
  *pusXmlString = usXml;
  QKT_RETURN_OK;
}

// Gives the tree as one line of nested parentheses and keeps it for later calls. One relation of
// class R with relationship S and an object pattern "A|B" gives "( R S ( { A B } ) ) ", with a
// blank after the last parenthesis.
HRESULT QKTPdmTree::ToAsciiString(CATUnicodeString* pusAsciiString) {
  QKTDebugUtil debug("QKTPdmTree::ToAsciiString", 0);
  QKT_ASSERT(pusAsciiString != NULL);
  // An empty text means that nothing has been built yet. A tree without relations has an empty
  // text as its result, so it passes this test each time and runs through a loop with no steps.
  if (m_usAsciiString != "") {
    *pusAsciiString = m_usAsciiString;
    QKT_RETURN_OK;
  }
  // Built into a local text: a failed build stores nothing and the next request starts anew.
  CATUnicodeString usAscii;
  for (int i = 1; i <= GetPdmTreeRelCount(); ++i) {
    QKTPdmTreeRel* pPdmTreeRel = NULL;
    QKT_CHECK_HR(GetPdmTreeRelPtr(i, &pPdmTreeRel), "GetPdmTreeRelPtr");
    usAscii += "(";
    usAscii += ucBLANK_CHAR;
    QKT_CHECK_HR(RelToAsciiString(pPdmTreeRel, &usAscii), "RelToAsciiString");
    usAscii += ")";
    usAscii += ucBLANK_CHAR;
  }
  m_usAsciiString = usAscii;
  *pusAsciiString = m_usAsciiString;
  QKT_RETURN_OK;
}

// Appends to the text without clearing it, since the whole tree grows in one string. It calls
// ObjToAsciiString for each object pattern, which calls back here for the relations below that
// pattern, so the call depth follows the depth of the tree. Each token brings its own trailing
// blank, and so the next one can be added without looking at what stands before it.
HRESULT QKTPdmTree::RelToAsciiString(QKTPdmTreeRel* pPdmTreeRel, CATUnicodeString* pAsciiString) {
  QKTDebugUtil debug("QKTPdmTree::RelToAsciiString", 0);
  QKT_ASSERT(pPdmTreeRel != NULL);
  QKT_ASSERT(pAsciiString != NULL);
  CATUnicodeString usRelationship;
  // The name is resolved before the first append, so a failed lookup adds nothing for this
  // relation. The first lookup needs a current schema, which makes the ASCII form depend on one as
  // well.
  QKT_CHECK_HR(pPdmTreeRel->GetRelationship(&usRelationship), "pPdmTreeRel->GetRelationship");
  *pAsciiString += pPdmTreeRel->GetClass();
  *pAsciiString += ucBLANK_CHAR;
  *pAsciiString += usRelationship;
  *pAsciiString += ucBLANK_CHAR;
  *pAsciiString += "(";
  *pAsciiString += ucBLANK_CHAR;
  for (int i = 1; i <= pPdmTreeRel->GetPdmTreeObjCount(); ++i) {
    QKTPdmTreeObj* pPdmTreeObj = NULL;
    QKT_CHECK_HR(pPdmTreeRel->GetPdmTreeObjPtr(i, &pPdmTreeObj), "pPdmTreeRel->GetPdmTreeObjPtr");
    QKT_CHECK_HR(ObjToAsciiString(pPdmTreeObj, pAsciiString), "ObjToAsciiString");
  }
  *pAsciiString += ")";
  *pAsciiString += ucBLANK_CHAR;
  QKT_RETURN_OK;
}

HRESULT QKTPdmTree::ObjToAsciiString(QKTPdmTreeObj* pPdmTreeObj, CATUnicodeString* pAsciiString) {
  QKTDebugUtil debug("QKTPdmTree::ObjToAsciiString", 0);
  QKT_ASSERT(pPdmTreeObj != NULL);
  QKT_ASSERT(pAsciiString != NULL);
  CATListValCATUnicodeString* pClassNames = NULL;
  QKT_CHECK_HR(pPdmTreeObj->GetClassNameListPtr(&pClassNames), "pPdmTreeObj->GetClassNameListPtr");
  QKT_ASSERT(pClassNames != NULL);
  *pAsciiString += "{";
  *pAsciiString += ucBLANK_CHAR;
  for (int i = 1; i <= pClassNames->Size(); ++i) {
    *pAsciiString += (*pClassNames)[i];
    *pAsciiString += ucBLANK_CHAR;
  }
  *pAsciiString += "}";
  *pAsciiString += ucBLANK_CHAR;
  // The outer parentheses appear only when relations follow. A pattern A without any ends as "{ A
  // } ", while one with relation R, relationship S and a pattern B below it gives "{ A } ( R S ( {
  // B } ) ) ".
  if (pPdmTreeObj->GetPdmTreeRelCount() > 0) {
    *pAsciiString += "(";
    *pAsciiString += ucBLANK_CHAR;
    for (int i = 1; i <= pPdmTreeObj->GetPdmTreeRelCount(); ++i) {
      QKTPdmTreeRel* pPdmTreeRel = NULL;
      QKT_CHECK_HR(pPdmTreeObj->GetPdmTreeRelPtr(i, &pPdmTreeRel), "pPdmTreeObj->GetPdmTreeRelPtr");
      QKT_CHECK_HR(RelToAsciiString(pPdmTreeRel, pAsciiString), "RelToAsciiString");
    }
    *pAsciiString += ")";
    *pAsciiString += ucBLANK_CHAR;
  }
  QKT_RETURN_OK;
}

// ---- Part-to-file resolution ------------------------------------------------------------------

HRESULT QKTPdmTree::RecursiveGetPartToFileInfoPtrs(QKTPdmTreeRel* pPdmTreeRel,
                                                   std::vector<QKTPdmTreeObjPartToFileInfo*>* pPartToFileInfoObjs) {
  QKTDebugUtil debug("QKTPdmTree::RecursiveGetPartToFileInfoPtrs Rel", 0);
  QKT_ASSERT(pPdmTreeRel != NULL);
  QKT_ASSERT(pPartToFileInfoObjs != NULL);
  // A relation contributes no infos of its own. It passes its object patterns on to the other
  // overload, which collects their infos and comes back here for the relations below them.
  for (int i = 1; i <= pPdmTreeRel->GetPdmTreeObjCount(); ++i) {
    QKTPdmTreeObj* pPdmTreeObj = NULL;
    QKT_CHECK_HR(pPdmTreeRel->GetPdmTreeObjPtr(i, &pPdmTreeObj), "pPdmTreeRel->GetPdmTreeObjPtr");
    QKT_CHECK_HR(RecursiveGetPartToFileInfoPtrs(pPdmTreeObj, pPartToFileInfoObjs), "RecursiveGetPartToFileInfoPtrs");
  }
  QKT_RETURN_OK;
}

// Walks depth first and adds the infos of a pattern before those of the patterns below it. If
// pattern A has info 1, a pattern B below A has info 2, and C, the next pattern after A, has info
// 3, the order is 1, 2, 3. This order matters, because the search for the main file class takes
// the first match.
HRESULT QKTPdmTree::RecursiveGetPartToFileInfoPtrs(QKTPdmTreeObj* pPdmTreeObj,
                                                   std::vector<QKTPdmTreeObjPartToFileInfo*>* pPartToFileInfoObjs) {
  QKTDebugUtil debug("QKTPdmTree::RecursiveGetPartToFileInfoPtrs Obj", 0);
  QKT_ASSERT(pPdmTreeObj != NULL);
  QKT_ASSERT(pPartToFileInfoObjs != NULL);
  for (int i = 1; i <= pPdmTreeObj->GetPdmTreeObjPartToFileInfoCount(); ++i) {
    QKTPdmTreeObjPartToFileInfo* pPartToFileInfo = NULL;
    QKT_CHECK_HR(pPdmTreeObj->GetPdmTreeObjPartToFileInfoPtr(i, &pPartToFileInfo),
                 "pPdmTreeObj->GetPdmTreeObjPartToFileInfoPtr");
    // The pointer is borrowed from the object pattern, which remains the owner. The collected list
    // is therefore usable only as long as the relations of the tree are in place.
    pPartToFileInfoObjs->push_back(pPartToFileInfo);
  }
  for (int i = 1; i <= pPdmTreeObj->GetPdmTreeRelCount(); ++i) {
    QKTPdmTreeRel* pPdmTreeRel = NULL;
    QKT_CHECK_HR(pPdmTreeObj->GetPdmTreeRelPtr(i, &pPdmTreeRel), "pPdmTreeObj->GetPdmTreeRelPtr");
    QKT_CHECK_HR(RecursiveGetPartToFileInfoPtrs(pPdmTreeRel, pPartToFileInfoObjs), "RecursiveGetPartToFileInfoPtrs");
  }
  QKT_RETURN_OK;
}

// Gives the infos of all object patterns in tree order. The tree is walked on the first request
// only; later calls copy the stored pointers into the caller's list, which is emptied first.
HRESULT QKTPdmTree::GetAllPartToFileInfoObjPtrs(CATListPtrQKTPdmTreeObjPartToFileInfo* pPartToFileInfoObjs) {
  QKTDebugUtil debug("QKTPdmTree::GetAllPartToFileInfoObjPtrs", 0);
  QKT_ASSERT(pPartToFileInfoObjs != NULL);
  pPartToFileInfoObjs->RemoveAll();
  // The flag is needed beside the list, because an empty list is also a proper result, namely for
  // a tree without any infos.
  if (!m_bPartToFileInfoObjsFilled) {
    std::vector<QKTPdmTreeObjPartToFileInfo*> Infos;
    for (int i = 1; i <= GetPdmTreeRelCount(); ++i) {
      QKTPdmTreeRel* pPdmTreeRel = NULL;
      QKT_CHECK_HR(GetPdmTreeRelPtr(i, &pPdmTreeRel), "GetPdmTreeRelPtr");
      QKT_CHECK_HR(RecursiveGetPartToFileInfoPtrs(pPdmTreeRel, &Infos), "RecursiveGetPartToFileInfoPtrs");
    }
    // The collected pointers go into the member only after the whole walk has succeeded, and the
    // flag is set last. A walk that fails partway leaves the flag at 0, so the next request walks
    // the tree again instead of using half a list.
    m_PartToFileInfoObjs.swap(Infos);
    m_bPartToFileInfoObjsFilled = 1;
  }
  for (QKTPdmTreeObjPartToFileInfo* pInfo : m_PartToFileInfoObjs) pPartToFileInfoObjs->Append(pInfo);
  QKT_RETURN_OK;
}

// Keeps those infos of the whole tree that list the part class, still in tree order. No match is
// not an error: the call succeeds with an empty list, and the caller decides what that means.
HRESULT QKTPdmTree::GetPartToFileInfoObjPtrsForPartClass(const CATUnicodeString& iusPartClass,
                                                         CATListPtrQKTPdmTreeObjPartToFileInfo* pPartToFileInfoObjs) {
  QKTDebugUtil debug("QKTPdmTree::GetPartToFileInfoObjPtrsForPartClass", 0);
  QKT_ASSERT(pPartToFileInfoObjs != NULL);
  pPartToFileInfoObjs->RemoveAll();
  CATListPtrQKTPdmTreeObjPartToFileInfo AllInfos;
  QKT_CHECK_HR(GetAllPartToFileInfoObjPtrs(&AllInfos), "GetAllPartToFileInfoObjPtrs");
  for (int i = 1; i <= AllInfos.Size(); ++i) {
    QKTPdmTreeObjPartToFileInfo* pPartToFileInfo = AllInfos[i];
    QKT_ASSERT(pPartToFileInfo != NULL);
    CATListValCATUnicodeString PartClassNames;
    QKT_CHECK_HR(pPartToFileInfo->GetPartClassNames(&PartClassNames), "pPartToFileInfo->GetPartClassNames");
    // Locate gives a position counted from 1, or 0 when the name is not in the list. Blanks around
    // "|" belong to the names, so a part class text "A | B" holds "A " and " B", and a request for
    // "B" does not find it.
    if (PartClassNames.Locate(iusPartClass) > 0) pPartToFileInfoObjs->Append(pPartToFileInfo);
  }
  QKT_RETURN_OK;
}

// Takes the infos for the part class and looks for the first one that is of type usMAIN and names
// a file class. With a "Main" info for "X|Y" the answer is X; Y is not reported.
HRESULT QKTPdmTree::GetMainCatiaFileClassForPartClass(const CATUnicodeString& iusPartClass,
                                                      CATUnicodeString* pusCatiaFileClass) {
  QKTDebugUtil debug("QKTPdmTree::GetMainCatiaFileClassForPartClass", 0);
  QKT_ASSERT(pusCatiaFileClass != NULL);
  CATListPtrQKTPdmTreeObjPartToFileInfo Infos;
  QKT_CHECK_HR(GetPartToFileInfoObjPtrsForPartClass(iusPartClass, &Infos), "GetPartToFileInfoObjPtrsForPartClass");
  for (int i = 1; i <= Infos.Size(); ++i) {
    QKTPdmTreeObjPartToFileInfo* pPartToFileInfo = Infos[i];
    QKT_ASSERT(pPartToFileInfo != NULL);
    if (pPartToFileInfo->GetFileType() != usMAIN) continue;
    CATListValCATUnicodeString FileClassNames;
    QKT_CHECK_HR(pPartToFileInfo->GetFileClassNames(&FileClassNames), "pPartToFileInfo->GetFileClassNames");
    // A "Main" info without file classes does not end the search, so a later one can still give
    // the answer.
    if (FileClassNames.Size() > 0) {
      // The first file class of the first "Main" info in tree order.
      *pusCatiaFileClass = FileClassNames[1];
      QKT_RETURN_OK;
    }
  }
  // Reached when no "Main" info for the part class names a file class, which includes the case
  // that the class is in no info at all. The caller gets an error result carrying the warning
  // message, and the output text keeps the value it had.
  QKT_TRACE("Warning: No main CATIA file class defined.");
  QKT_RETURN_ERROR(QKTMessageUtil::NoMainCatiaFileClassDefinedWarning(iusPartClass));
}

// In contrast to the search for the main class, finding nothing is a success here and gives an
// empty list. The part class must not be empty. The caller's list is cleared only once the infos
// have been fetched, so it keeps its old content when that step fails.
HRESULT QKTPdmTree::GetAuxCatiaFileClassesForPartClass(const CATUnicodeString& usPartClass,
                                                       CATListValCATUnicodeString& oAuxCatiaFileClasses) {
  QKTDebugUtil debug("QKTPdmTree::GetAuxCatiaFileClassesForPartClass", 0);
  QKT_ASSERT(usPartClass != "");
  CATListPtrQKTPdmTreeObjPartToFileInfo Infos;
  QKT_CHECK_HR(GetPartToFileInfoObjPtrsForPartClass(usPartClass, &Infos), "GetPartToFileInfoObjPtrsForPartClass");
  oAuxCatiaFileClasses.RemoveAll();
  // Every "Auxiliary" info that lists the part class contributes, in tree order; a file class
  // named by more than one of them is given once.
  for (int i = 1; i <= Infos.Size(); ++i) {
    QKTPdmTreeObjPartToFileInfo* pPartToFileInfo = Infos[i];
    QKT_ASSERT(pPartToFileInfo != NULL);
    if (pPartToFileInfo->GetFileType() != usAUXILIARY) continue;
    CATListValCATUnicodeString FileClassNames;
    QKT_CHECK_HR(pPartToFileInfo->GetFileClassNames(&FileClassNames), "pPartToFileInfo->GetFileClassNames");
    // Two infos that name X, Y and then Y, Z give X, Y, Z: the second Y is already in the list and
    // is left out.
    for (int j = 1; j <= FileClassNames.Size(); ++j)
      if (oAuxCatiaFileClasses.Locate(FileClassNames[j]) == 0) oAuxCatiaFileClasses.Append(FileClassNames[j]);
  }
  QKT_RETURN_OK;
}

// ============================================================================ Tree relation

QKTPdmTreeRel::QKTPdmTreeRel() {}
QKTPdmTreeRel::~QKTPdmTreeRel() {}

// Both the tree and the object pattern pass this as the factory when they read their pdmTreeRel
// children. Null stands for a lack of memory.
QKTSchemaElementBase* QKTPdmTreeRel::CreateObject() { return new (std::nothrow) QKTPdmTreeRel(); }

void QKTPdmTreeRel::Empty() { m_PdmTreeObjs.clear(); }

HRESULT QKTPdmTreeRel::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTPdmTreeRel::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "class", &m_usClass), "spIDOMElement->GetAttribute class");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "direction", &m_usDirection),
               "spIDOMElement->GetAttribute direction");
  QKT_CHECK_HR(ParseDirectChildren(spIDOMElement, "pdmTreeObj", m_PdmTreeObjs, QKTPdmTreeObj::CreateObject),
               "ParseRecurringElement pdmTreeObj");
  QKT_RETURN_OK;
}

// Finds the name of the relationship by looking up the relation class in the current schema and
// then choosing a side by the direction. The name is kept after the first success, so later calls
// no longer touch the schema. A change of the current schema after that does not alter the answer.
HRESULT QKTPdmTreeRel::GetRelationship(CATUnicodeString* pusRelationship) {
  QKTDebugUtil debug("QKTPdmTreeRel::GetRelationship", 0);
  QKT_ASSERT(pusRelationship != NULL);
  if (m_usRelationship != "") {
    *pusRelationship = m_usRelationship;
    QKT_RETURN_OK;
  }
  QKTSchema* pSchema = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  QKTSchemaRelation* pSchemaRelation = NULL;
  QKT_CHECK_HR(pSchema->GetRelationPtr(m_usClass, &pSchemaRelation), "pSchema->GetRelationPtr");
  QKT_ASSERT(pSchemaRelation != NULL);
  // Any direction text other than usLEFT_TO_RIGHT, an empty one included, selects the
  // right-to-left relationship.
  QKTSchemaRelationship* pSchemaRelationship = (m_usDirection == usLEFT_TO_RIGHT)
                                                   ? pSchemaRelation->GetLeftToRightRelationshipPtr()
                                                   : pSchemaRelation->GetRightToLeftRelationshipPtr();
  QKT_ASSERT(pSchemaRelationship != NULL);
  const CATUnicodeString& usRelationship = pSchemaRelationship->GetName();
  if (usRelationship == "") {
    // A filled m_usRelationship has already returned above, so the condition is false whenever
    // this line runs. In effect, a relationship without a name is reported as a failed check.
    QKT_ASSERT(m_usRelationship != "");
  }
  m_usRelationship = usRelationship;
  *pusRelationship = m_usRelationship;
  QKT_RETURN_OK;
}

// Index counts from 1, and the output is null before the range is checked. The object pattern
// stays owned by this relation.
HRESULT QKTPdmTreeRel::GetPdmTreeObjPtr(int Index, QKTPdmTreeObj** ppPdmTreeObj) const {
  QKTDebugUtil debug("QKTPdmTreeRel::GetPdmTreeObjPtr", 0);
  QKT_ASSERT(ppPdmTreeObj != NULL);
  *ppPdmTreeObj = NULL;
  QKT_ASSERT_INDEX(Index, GetPdmTreeObjCount(), "Index <= m_PdmTreeObjs.Size()");
  *ppPdmTreeObj = m_PdmTreeObjs[Index - 1].get();
  QKT_ASSERT(*ppPdmTreeObj != NULL);
  QKT_RETURN_OK;
}

// Class and direction decide; the object patterns below and the resolved relationship name are not
// compared.
int QKTPdmTreeRel::operator==(const QKTPdmTreeRel& iOther) const {
  return (m_usClass == iOther.m_usClass && m_usDirection == iOther.m_usDirection) ? 1 : 0;
}
int QKTPdmTreeRel::operator!=(const QKTPdmTreeRel& iOther) const { return (*this == iOther) ? 0 : 1; }

// Writes the resolved relationship name beside the class and direction that were read, so this
// needs a current schema unless the name is already known. The object patterns follow as nested
// elements, and they write their own relations in turn. The output is assigned last, after all of
// them have succeeded.
HRESULT QKTPdmTreeRel::ToXmlString(CATUnicodeString* pusXmlString) {
  QKTDebugUtil debug("QKTPdmTreeRel::ToXmlString", 0);
  QKT_ASSERT(pusXmlString != NULL);
  CATUnicodeString usRelationship;
  QKT_CHECK_HR(GetRelationship(&usRelationship), "GetRelationship");
  CATUnicodeString usXml;
  QKTXmlWriter xml(usXml);
  xml.Start("pdmTreeRel", {{"class", m_usClass}, {"direction", m_usDirection}, {"relationship", usRelationship}});
  for (int i = 1; i <= GetPdmTreeObjCount(); ++i) {
    QKTPdmTreeObj* pPdmTreeObj = NULL;
    QKT_CHECK_HR(GetPdmTreeObjPtr(i, &pPdmTreeObj), "GetPdmTreeObjPtr");
    CATUnicodeString usObjXml;
    QKT_CHECK_HR(pPdmTreeObj->ToXmlString(&usObjXml), "pPdmTreeObj->ToXmlString");
    xml.Fragment(usObjXml);
  }
  xml.End("pdmTreeRel");
  *pusXmlString = usXml;
  QKT_RETURN_OK;
}

// ============================================================================ Object pattern

QKTPdmTreeObj::QKTPdmTreeObj() {}
QKTPdmTreeObj::~QKTPdmTreeObj() {}

QKTSchemaElementBase* QKTPdmTreeObj::CreateObject() { return new (std::nothrow) QKTPdmTreeObj(); }

void QKTPdmTreeObj::Empty() {
  m_PdmTreeRels.clear();
  m_PdmTreeObjPartToFileInfos.clear();
}

// Stores the class text unsplit; the single names are worked out when GetClassNameListPtr is first
// called. The infos and relations are again read from direct children only, so those of deeper
// patterns stay with their own pattern.
HRESULT QKTPdmTreeObj::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTPdmTreeObj::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "class", &m_usClassString),
               "spIDOMElement->GetAttribute class");
  QKT_CHECK_HR(ParseDirectChildren(spIDOMElement, "pdmTreeObjPartToFileInfo", m_PdmTreeObjPartToFileInfos,
                                   QKTPdmTreeObjPartToFileInfo::CreateObject),
               "ParseRecurringElement pdmTreeObjPartToFileInfo");
  QKT_CHECK_HR(ParseDirectChildren(spIDOMElement, "pdmTreeRel", m_PdmTreeRels, QKTPdmTreeRel::CreateObject),
               "ParseRecurringElement pdmTreeRel");
  QKT_RETURN_OK;
}

// Hands out the address of the member list and not a copy. A caller that changes the list changes
// this pattern, and the pointer must not be used after the pattern is gone.
HRESULT QKTPdmTreeObj::GetClassNameListPtr(CATListValCATUnicodeString** ppClassNames) {
  QKTDebugUtil debug("QKTPdmTreeObj::GetClassNameListPtr", 0);
  QKT_ASSERT(ppClassNames != NULL);
  // An empty list means that the text has not been split yet. With the text "A|B" the first call
  // fills in A and B, and later calls find two names and skip the split.
  if (m_ClassNames.Size() == 0)
    QKT_CHECK_HR(SplitClassText(m_usClassString, &m_ClassNames), "QKTStringUtil::ConvertStringToList");
  *ppClassNames = &m_ClassNames;
  QKT_RETURN_OK;
}

// Infos and relations are held in separate lists, and each has its own index starting at 1.
HRESULT QKTPdmTreeObj::GetPdmTreeObjPartToFileInfoPtr(int Index,
                                                      QKTPdmTreeObjPartToFileInfo** ppPdmTreeObjPartToFileInfo) const {
  QKTDebugUtil debug("QKTPdmTreeObj::GetPdmTreeObjPartToFileInfoPtr", 0);
  QKT_ASSERT(ppPdmTreeObjPartToFileInfo != NULL);
  *ppPdmTreeObjPartToFileInfo = NULL;
  QKT_ASSERT_INDEX(Index, GetPdmTreeObjPartToFileInfoCount(), "Index <= m_PdmTreeObjPartToFileInfos.Size()");
  *ppPdmTreeObjPartToFileInfo = m_PdmTreeObjPartToFileInfos[Index - 1].get();
  QKT_ASSERT(*ppPdmTreeObjPartToFileInfo != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTPdmTreeObj::GetPdmTreeRelPtr(int Index, QKTPdmTreeRel** ppPdmTreeRel) const {
  QKTDebugUtil debug("QKTPdmTreeObj::GetPdmTreeRelPtr", 0);
  QKT_ASSERT(ppPdmTreeRel != NULL);
  *ppPdmTreeRel = NULL;
  QKT_ASSERT_INDEX(Index, GetPdmTreeRelCount(), "Index <= m_PdmTreeRels.Size()");
  *ppPdmTreeRel = m_PdmTreeRels[Index - 1].get();
  QKT_ASSERT(*ppPdmTreeRel != NULL);
  QKT_RETURN_OK;
}

// The comparison uses the unsplit text, so "A|B" and "B|A" are different although they name the
// same classes.
int QKTPdmTreeObj::operator==(const QKTPdmTreeObj& iOther) const {
  return m_usClassString == iOther.m_usClassString ? 1 : 0;
}
int QKTPdmTreeObj::operator!=(const QKTPdmTreeObj& iOther) const { return (*this == iOther) ? 0 : 1; }

// Writes the class names and, nested inside, the relations below this pattern, which makes the XML
// output recursive through QKTPdmTreeRel::ToXmlString. The part-to-file infos do not appear in
// this text; they have a ToXmlString of their own.
HRESULT QKTPdmTreeObj::ToXmlString(CATUnicodeString* pusXmlString) {
  QKTDebugUtil debug("QKTPdmTreeObj::ToXmlString", 0);
  QKT_ASSERT(pusXmlString != NULL);
  CATListValCATUnicodeString* pClassNames = NULL;
  QKT_CHECK_HR(GetClassNameListPtr(&pClassNames), "GetClassNameListPtr");
  QKT_ASSERT(pClassNames != NULL);
  CATUnicodeString usXml;
  QKTXmlWriter xml(usXml);
  xml.Start("pdmTreeObj", {{"class", BracedList(*pClassNames)}});
  for (int i = 1; i <= GetPdmTreeRelCount(); ++i) {
    QKTPdmTreeRel* pPdmTreeRel = NULL;
    QKT_CHECK_HR(GetPdmTreeRelPtr(i, &pPdmTreeRel), "GetPdmTreeRelPtr");
    CATUnicodeString usRelXml;
    QKT_CHECK_HR(pPdmTreeRel->ToXmlString(&usRelXml), "pPdmTreeRel->ToXmlString");
    xml.Fragment(usRelXml);
  }
  xml.End("pdmTreeObj");
  *pusXmlString = usXml;
  QKT_RETURN_OK;
}

// ======================================================================= Part-to-file info

QKTPdmTreeObjPartToFileInfo::QKTPdmTreeObjPartToFileInfo() {}
QKTPdmTreeObjPartToFileInfo::~QKTPdmTreeObjPartToFileInfo() {}

QKTSchemaElementBase* QKTPdmTreeObjPartToFileInfo::CreateObject() {
  return new (std::nothrow) QKTPdmTreeObjPartToFileInfo();
}

// The split lists have to be cleared together with their texts. The getters split a text only
// while its list is empty, so a list left over from an earlier read would hide the new text.
void QKTPdmTreeObjPartToFileInfo::Empty() {
  m_PartClassNames.RemoveAll();
  m_FileClassNames.RemoveAll();
  QKTEmptySchemaText(m_usFileType);
  QKTEmptySchemaText(m_usPartClass);
  QKTEmptySchemaText(m_usFileClass);
}

// Only stores the three texts and does not check their values. An info whose file type is neither
// usMAIN nor usAUXILIARY is accepted here and then passed over by both file class searches of the
// tree.
HRESULT QKTPdmTreeObjPartToFileInfo::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTPdmTreeObjPartToFileInfo::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "partClass", &m_usPartClass),
               "spIDOMElement->GetAttribute partClass");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "fileClass", &m_usFileClass),
               "spIDOMElement->GetAttribute fileClass");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "fileType", &m_usFileType),
               "spIDOMElement->GetAttribute fileType");
  QKT_RETURN_OK;
}

// Splits the text on the first request and then copies the stored names to the caller, who may
// change the copy freely. This differs from GetClassNameListPtr of the object pattern, which gives
// access to the member itself.
HRESULT QKTPdmTreeObjPartToFileInfo::GetPartClassNames(CATListValCATUnicodeString* pPartClassNames) {
  QKTDebugUtil debug("QKTPdmTreeObjPartToFileInfo::GetPartClassNames", 0);
  QKT_ASSERT(pPartClassNames != NULL);
  if (m_PartClassNames.Size() == 0)
    QKT_CHECK_HR(SplitClassText(m_usPartClass, &m_PartClassNames), "QKTStringUtil::ConvertStringToList");
  *pPartClassNames = m_PartClassNames;
  QKT_RETURN_OK;
}

// Works like GetPartClassNames. The order of the names in the text matters here, as the first one
// is what the tree returns as the main file class.
HRESULT QKTPdmTreeObjPartToFileInfo::GetFileClassNames(CATListValCATUnicodeString* pFileClassNames) {
  QKTDebugUtil debug("QKTPdmTreeObjPartToFileInfo::GetFileClassNames", 0);
  QKT_ASSERT(pFileClassNames != NULL);
  if (m_FileClassNames.Size() == 0)
    QKT_CHECK_HR(SplitClassText(m_usFileClass, &m_FileClassNames), "QKTStringUtil::ConvertStringToList");
  *pFileClassNames = m_FileClassNames;
  QKT_RETURN_OK;
}

// Shows the class texts as they were read, with "|" between the names, whereas ToXmlString gives
// the split names in braces.
HRESULT QKTPdmTreeObjPartToFileInfo::ToString(CATUnicodeString* pusString) {
  QKTDebugUtil debug("QKTPdmTreeObjPartToFileInfo::ToString", 0);
  QKT_ASSERT(pusString != NULL);
  *pusString = "partClass:[" + m_usPartClass + "] " + "fileClass:[" + m_usFileClass + "] " + "fileType:[" +
               m_usFileType + "] ";
  QKT_RETURN_OK;
}

HRESULT QKTPdmTreeObjPartToFileInfo::ToXmlString(CATUnicodeString* pusXmlString) {
  QKTDebugUtil debug("QKTPdmTreeObjPartToFileInfo::ToXmlString", 0);
  QKT_ASSERT(pusXmlString != NULL);
  CATListValCATUnicodeString PartClassNames;
  QKT_CHECK_HR(GetPartClassNames(&PartClassNames), "GetPartClassNames");
  CATListValCATUnicodeString FileClassNames;
  QKT_CHECK_HR(GetFileClassNames(&FileClassNames), "GetFileClassNames");
  CATUnicodeString usXml;
  // With part classes "A|B" and file class "X" the attributes become "{ A B }" and "{ X }"; the
  // file type is written as read.
  QKTXmlWriter(usXml).EmptyElement("pdmTreeObjPartToFileInfo", {{"partClass", BracedList(PartClassNames)},
                                                                {"fileClass", BracedList(FileClassNames)},
                                                                {"fileType", m_usFileType}});
  *pusXmlString = usXml;
  QKT_RETURN_OK;
}

// ============================================================================== Reference

QKTPdmTreeRef::QKTPdmTreeRef() : m_pPdmTree(NULL) {}
// The tree is not deleted here, since the reference only borrows the one that QKTSchemaUtil found
// for it.
QKTPdmTreeRef::~QKTPdmTreeRef() {}

QKTSchemaElementBase* QKTPdmTreeRef::CreateObject() { return new (std::nothrow) QKTPdmTreeRef(); }

// The stored pointer has to go together with the name. Otherwise GetPdmTreePtr would go on giving
// the tree of the old name after a new one has been read.
void QKTPdmTreeRef::Empty() {
  QKTEmptySchemaText(m_usName);
  m_pPdmTree = NULL;
}

HRESULT QKTPdmTreeRef::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTPdmTreeRef::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute name");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "partType", &m_usPartType),
               "spIDOMElement->GetAttribute partType");
  QKT_RETURN_OK;
}

// Resolves the name to a tree on the first request and keeps the pointer for later ones. After
// that no further lookup is made, so the tree has to outlive its use through this reference, or
// Empty has to be called first. When the lookup fails, the output stays null.
HRESULT QKTPdmTreeRef::GetPdmTreePtr(QKTPdmTree** ppPdmTree) {
  QKTDebugUtil debug("QKTPdmTreeRef::GetPdmTreePtr", 0);
  QKT_ASSERT(ppPdmTree != NULL);
  *ppPdmTree = NULL;
  if (m_pPdmTree == NULL) {
    QKTPdmTree* pPdmTree = NULL;
    QKT_CHECK_HR(QKTSchemaUtil::GetPdmTreePtr(m_usName, &pPdmTree), "QKTSchemaUtil::GetPdmTreePtr");
    // The member is set only after a successful lookup, so a failed one is tried again on the next
    // call.
    m_pPdmTree = pPdmTree;
  }
  *ppPdmTree = m_pPdmTree;
  QKT_RETURN_OK;
}

// Writes the name alone, without the part type, and does not resolve the tree, so it works even
// when no tree of that name can be found.
HRESULT QKTPdmTreeRef::ToXmlString(CATUnicodeString* pusXmlString) {
  QKTDebugUtil debug("QKTPdmTreeRef::ToXmlString", 0);
  QKT_ASSERT(pusXmlString != NULL);
  CATUnicodeString usXml;
  QKTXmlWriter(usXml).EmptyElement("pdmTreeRef", {{"name", m_usName}});
  *pusXmlString = usXml;
  QKT_RETURN_OK;
}

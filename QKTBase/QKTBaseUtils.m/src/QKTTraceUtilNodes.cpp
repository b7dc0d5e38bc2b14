// Trace dumps of nodes, rep nodes, rep trees, relation infos, instance infos, plain lists and
// the keyed tables (see QKTTraceUtil.h).
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTHashTableFileStructureInfoAttribute.h"
#include "QKTHashTableNvSetAttribute.h"
#include "QKTHashTableQktNodeAttribute.h"
#include "QKTHashTableStringAttribute.h"
#include "QKTHashTableStringListAttribute.h"
#include "QKTINodeAttributes.h"
#include "QKTInfoUtil.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeRelationInfo.h"
#include "QKTNodesToRetrieve.h"
#include "QKTPartInstanceInfo.h"
#include "QKTPartToPartRelInstanceInfo.h"
#include "QKTPdmGraphUtil.h"
#include "QKTStringUtil.h"
#include "QKTTracePrint.h"
#include "QKTTraceUtil.h"
#include "QKTTrafoMatrix.h"

using namespace QKTTracePrint;


// Writes nodes, relations, rep trees, plain lists and keyed tables to the trace as text. Small
// methods print one item and larger ones build on them: a list method writes the running number
// with Text and leaves the line open for the item's method to finish. Methods that return an
// HRESULT check each query as they go, while the void ones print a message and return, or simply
// print. Where building node texts is costly and serves only the output, the debug status is
// tested first. The hash table dumps share one template when an entry is a key with a text, and
// otherwise let the entries print themselves.
void QKTTraceUtil::PrintTabs(int iCount) {
  QKTDebugUtil debug("QKTTraceUtil::PrintTabs", 0);
  for (int i = 0; i < iCount; ++i) Text("\t");
}

// The label is written only once the interface is known to exist. It stays on an open line, so a
// caller can put its own words in front, as PrintQktRelations does.
HRESULT QKTTraceUtil::PrintQktNodeKey(const CATBaseUnknown_var& ispNode) {
  QKTDebugUtil debug("QKTTraceUtil::PrintQktNodeKey", 0);
  QKTINodeAttributes_var spINodeAttributesOnQktNode(ispNode);
  QKT_TRACE_CHECK_VAR(spINodeAttributesOnQktNode, "spINodeAttributesOnQktNode");
  Text("node key: ");
  CATUnicodeString usKey;
  QKT_TRACE_CHECK_HR(spINodeAttributesOnQktNode->GetKey(&usKey), "spINodeAttributesOnQktNode->GetKey");
  Line(usKey);
  QKT_RETURN_OK;
}

HRESULT QKTTraceUtil::PrintDisplayString(const QKTIRepNode_var& ispIRepNode) {
  QKTDebugUtil debug("QKTTraceUtil::PrintDisplayString", 0);
  // Callers always pass a set handle; a null one is a missing interface all the same.
  QKT_TRACE_CHECK_VAR(ispIRepNode, "spIRepNode");
  CATUnicodeString usDisplay;
  QKT_TRACE_CHECK_HR(ispIRepNode->GetDisplayString(&usDisplay), "spIRepNode->GetDisplayString");
  Line("Rep Node:[" + usDisplay + "]");
  QKT_RETURN_OK;
}

// The heading is put together by two methods and reads "relations for node key: " followed by the
// key. After it come the right and the left relations, each numbered from 1.
HRESULT QKTTraceUtil::PrintQktRelations(const CATBaseUnknown_var& ispNode) {
  QKTDebugUtil debug("QKTTraceUtil::PrintQktRelations", 0);
  Text("relations for ");
  QKT_TRACE_CHECK_HR(PrintQktNodeKey(ispNode), "PrintQktNodeKey");
  QKTINodeRelations_var spINodeRelationsOnQktNode(ispNode);
  QKT_TRACE_CHECK_VAR(spINodeRelationsOnQktNode, "spINodeRelationsOnQktNode");

  // The right side, then the left side: each relation name with the number of its most
  // recently updated nodes.
  for (int side = 0; side < 2; ++side) {
    // Pass 0 is the right side and pass 1 the left, so both share the same output code and differ
    // only in the getters called.
    const bool bRight = side == 0;
    Line(bRight ? "right:" : "left:");
    CATListValCATUnicodeString names;
    if (bRight) {
      QKT_TRACE_CHECK_HR(spINodeRelationsOnQktNode->GetRightRelationNames(&names, 0),
                         "spINodeRelationsOnQktNode->GetRightRelationNames");
    } else {
      QKT_TRACE_CHECK_HR(spINodeRelationsOnQktNode->GetLeftRelationNames(&names, 0),
                         "spINodeRelationsOnQktNode->GetLeftRelationNames");
    }
    for (int i = 1; i <= names.Size(); ++i) {
      // A fresh list for each relation name, so the number printed belongs to that relation alone.
      CATListValCATBaseUnknown_var nodes;
      if (bRight) {
        QKT_TRACE_CHECK_HR(spINodeRelationsOnQktNode->GetRightNodeList(names[i], &nodes, MOST_RECENTLY_UPDATED_NODES),
                           "spINodeRelationsOnQktNode->GetRightNodeList");
      } else {
        QKT_TRACE_CHECK_HR(spINodeRelationsOnQktNode->GetLeftNodeList(names[i], &nodes, MOST_RECENTLY_UPDATED_NODES),
                           "spINodeRelationsOnQktNode->GetLeftNodeList");
      }
      // Only the number of nodes is shown, not the nodes. The second relation, called R and with 5
      // nodes, gives "2.:R: 5".
      Line(Num(i) + ".:" + names[i] + ": " + Num(nodes.Size()));
    }
  }
  EmptyLine();
  QKT_RETURN_OK;
}

void QKTTraceUtil::PrintNodeRelationInfo(const QKTNodeRelationInfo& iNodeRelationInfo) {
  QKTDebugUtil debug("QKTTraceUtil::PrintNodeRelationInfo", 0);
  Line("relation name:" + iNodeRelationInfo.GetRelationName() +
       ", relation direction:" + iNodeRelationInfo.GetRelationDirection());
}

// Each entry's number is written without ending the line; PrintNodeRelationInfo then completes it.
void QKTTraceUtil::PrintNodeRelationInfoList(const CATListValQKTNodeRelationInfo& iNodeRelationInfos) {
  QKTDebugUtil debug("QKTTraceUtil::PrintNodeRelationInfoList", 0);
  Line("node relation info list:");
  for (int i = 1; i <= iNodeRelationInfos.Size(); ++i) {
    Text(Num(i) + ".: ");
    PrintNodeRelationInfo(iNodeRelationInfos[i]);
  }
}

// For a relation this prints left object, relation and right object on one line, and adds in
// parentheses what a search by key finds if that differs from the objects held. Any other node
// gets just its own text. As the method returns nothing, problems are only traced and the caller
// cannot notice them.
void QKTTraceUtil::PrintPdmNodeInfo(const QKTIPdmNode_var& ispIPdmNode, const CATUnicodeString& iusTitle) {
  QKTDebugUtil debug("QKTTraceUtil::PrintPdmNodeInfo", 0);
  QKTIPdmRelNode_var spIPdmRelNode(ispIPdmNode);
  // The failed conversion is what marks a node as not being a relation. The title is not printed
  // in this case.
  if (!spIPdmRelNode) {
    if (QKTDebugUtil::GetDebugStatus()) Line(GetNodeString(ispIPdmNode, 0));
    return;
  }

  // The objects the relation holds, and those found by its keys.
  QKTIPdmObjNode_var spLeft, spRight;
  // A relation without a side leaves that side null, which the line shows.
  (void)spIPdmRelNode->GetLeftObject(&spLeft);
  (void)spIPdmRelNode->GetRightObject(&spRight);
  QKTIPdmNode_var spLeftByKey, spRightByKey;
  // A failed search is reported but does not end the method, so the line with the held objects can
  // still be printed.
  if (FAILED(QKTPdmGraphUtil::GetCorrespondingObjNodesByPdmKey(ispIPdmNode, &spLeftByKey, &spRightByKey)))
    Line("QKTTraceUtil::PrintPdmNodeInfo -> QKTPdmGraphUtil::GetCorrespondingObjNodesByPdmKey !");

  // The text of a side whose key-found object differs from the held one (empty when they agree).
  CATUnicodeString usMismatch[2];
  for (int side = 0; side < 2; ++side) {
    const QKTIPdmObjNode_var& spHeld = side == 0 ? spLeft : spRight;
    const QKTIPdmNode_var& spByKey = side == 0 ? spLeftByKey : spRightByKey;
    // Without both objects there is nothing to compare, so the text for the key-found one is taken
    // as it is. If the relation holds no left object but the search finds one, that object appears
    // in the parentheses.
    if (!spHeld || !spByKey) {
      usMismatch[side] = GetNodeString(spByKey, 0);
      continue;
    }
    // KeysAreEqual is called with PDM nodes, so the held object's handle is first converted to
    // that interface.
    QKTIPdmNode_var spIPdmNodeOnObj(spHeld);
    if (!spIPdmNodeOnObj) {
      QKT_TRACE_NO_INTERFACE_LINE(side == 0 ? "spIPdmNodeOnLeftObj" : "spIPdmNodeOnRightObj");
      return;
    }
    unsigned char bEqual = 0;
    const HRESULT hr = QKTPdmGraphUtil::KeysAreEqual(spIPdmNodeOnObj, spByKey, &bEqual);
    // The failure is traced by hand with its line and source file, because this method has no
    // HRESULT to return. The relation's line is then not printed at all.
    if (FAILED(hr)) {
      QKTTraceFailedCall(hr, "QKTPdmGraphUtil::KeysAreEqual", __LINE__, kTraceSourceFile);
      return;
    }
    if (!bEqual) usMismatch[side] = GetNodeString(spByKey, 0);
  }

  // Tested only here, so the searches and key comparisons above run, and trace their failures,
  // whatever the debug status is. Only the composed line depends on it.
  if (!QKTDebugUtil::GetDebugStatus()) return;
  // The title is followed by a blank even when it is empty, so lines printed through
  // PrintPdmNodeListInfo start with one.
  CATUnicodeString usLine = iusTitle + " " + GetNodeString(spLeft, 0) + " <---> " + GetNodeString(ispIPdmNode, 0) +
                            " <---> " + GetNodeString(spRight, 0);
  // One differing side is enough for the parentheses, and the agreeing side stays empty. If only
  // the left one differs and its text is X, the line ends in " (X / )".
  if (!usMismatch[0].IsNull() || !usMismatch[1].IsNull())
    usLine += " (" + usMismatch[0] + " / " + usMismatch[1] + ")";
  Line(usLine);
}

// The title, if there is one, heads the list once; each node is then printed with an empty title.
// An entry that is not a PDM node ends the dump there, and the later entries are not printed.
void QKTTraceUtil::PrintPdmNodeListInfo(const CATListValCATBaseUnknown_var& iNodes, const CATUnicodeString& iusTitle) {
  QKTDebugUtil debug("QKTTraceUtil::PrintPdmNodeListInfo", 0);
  if (!iusTitle.IsNull()) Line(iusTitle);
  for (int i = 1; i <= iNodes.Size(); ++i) {
    QKTIPdmNode_var spIPdmNodeOnRelation(iNodes[i]);
    if (!spIPdmNodeOnRelation) {
      QKT_TRACE_NO_INTERFACE_LINE("spIPdmNodeOnRelation");
      return;
    }
    PrintPdmNodeInfo(spIPdmNodeOnRelation, CATUnicodeString());
  }
}

void QKTTraceUtil::PrintNodeStrings(const CATListValCATBaseUnknown_var& iNodes, const CATUnicodeString& iusTitle) {
  QKTDebugUtil debug("QKTTraceUtil::PrintNodeStrings", 0);
  if (!QKTDebugUtil::GetDebugStatus()) return;  // texts are built only to be printed
  if (!iusTitle.IsNull()) Line(iusTitle);
  for (int i = 1; i <= iNodes.Size(); ++i) Line(GetNodeString(iNodes[i], 0));
}

// The brackets make empty texts and blanks at either end visible: an empty second entry prints
// "2.[]". An empty list prints nothing.
void QKTTraceUtil::PrintStringList(const CATListValCATUnicodeString& iStrings) {
  QKTDebugUtil debug("QKTTraceUtil::PrintStringList", 0);
  // The host strings are never null pointers; every entry prints its text.
  for (int i = 1; i <= iStrings.Size(); ++i) Line(Num(i) + ".[" + iStrings[i] + "]");
}

// The number and the text from PrintDisplayString form one line, such as "1. Rep Node:[A]".
HRESULT QKTTraceUtil::PrintQktRepNodeList(const CATListValCATBaseUnknown_var& iRepNodes) {
  QKTDebugUtil debug("QKTTraceUtil::PrintQktRepNodeList", 0);
  for (int i = 1; i <= iRepNodes.Size(); ++i) {
    Text(Num(i) + ". ");
    QKTIRepNode_var spIRepNode(iRepNodes[i]);
    QKT_TRACE_CHECK_VAR(spIRepNode, "spIRepNode");
    QKT_TRACE_CHECK_HR(PrintDisplayString(spIRepNode), "PrintDisplayString");
  }
  EmptyLine();
  QKT_RETURN_OK;
}

// Only fetches the nodes; the format, including the closing empty line, comes from
// PrintQktRepNodeList.
HRESULT QKTTraceUtil::PrintRepNodeContainerContent(const QKTIRepNodeCont_var& ispIRepNodeCont) {
  QKTDebugUtil debug("QKTTraceUtil::PrintRepNodeContainerContent", 0);
  QKT_TRACE_CHECK_VAR(ispIRepNodeCont, "spIRepNodeCont");
  CATListValCATBaseUnknown_var repNodes;
  QKT_TRACE_CHECK_HR(ispIRepNodeCont->GetAllRepNodes(&repNodes), "spIRepNodeCont->GetAllRepNodes");
  QKT_TRACE_CHECK_HR(PrintQktRepNodeList(repNodes), "PrintQktRepNodeList");
  QKT_RETURN_OK;
}

// Prints the node first and then each child's subtree, one tab deeper, so a line's parent is the
// nearest line above it with one tab less. Start it with depth 0, since only that call frames the
// tree with empty lines. The recursion ends at nodes without children.
HRESULT QKTTraceUtil::PrintQktRepTree(const QKTIRepNode_var& ispIRepNodeOnRoot, int iDepth) {
  QKTDebugUtil debug("QKTTraceUtil::PrintQktRepTree", 0);
  QKT_TRACE_CHECK_VAR(ispIRepNodeOnRoot, "spIRepNodeOnRepTreeRoot");
  if (iDepth == 0) EmptyLine();
  PrintTabs(iDepth);
  CATUnicodeString usDisplay;
  QKT_TRACE_CHECK_HR(ispIRepNodeOnRoot->GetDisplayString(&usDisplay), "spIRepNodeOnRepTreeRoot->GetDisplayString");
  Line("[" + usDisplay + "]");
  CATListValCATBaseUnknown_var children;
  QKT_TRACE_CHECK_HR(ispIRepNodeOnRoot->GetDirectChildren(&children), "spIRepNodeOnRepTreeRoot->GetDirectChildren");
  for (int i = 1; i <= children.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnDirectChild(children[i]);
    // A child that is not a rep node stops the whole dump, because each level checks the result of
    // the level below.
    QKT_TRACE_CHECK_VAR(spIRepNodeOnDirectChild, "spIRepNodeOnDirectChild");
    QKT_TRACE_CHECK_HR(PrintQktRepTree(spIRepNodeOnDirectChild, iDepth + 1), "PrintQktRepTree");
  }
  if (iDepth == 0) EmptyLine();
  QKT_RETURN_OK;
}

// Prints the entries as a staircase, each one blank further in than the one before.
HRESULT QKTTraceUtil::PrintPartInstanceInfoList(const CATListValQKTPartInstanceInfo& iInstanceInfos) {
  QKTDebugUtil debug("QKTTraceUtil::PrintPartInstanceInfoList", 0);
  Line("Part Instance Info List:");
  CATUnicodeString usIndent;
  for (int i = 1; i <= iInstanceInfos.Size(); ++i) {
    CATUnicodeString usPartNumber, usInstanceName;
    // An entry without data prints its empty texts.
    (void)iInstanceInfos[i].GetInstanceInfo(&usPartNumber, &usInstanceName);
    Line(usIndent + "[" + usPartNumber + "]/[" + usInstanceName + "]");
    // Grown after printing, so the first entry has no indent and the third has two blanks.
    usIndent += " ";
  }
  QKT_RETURN_OK;
}

// Each matrix prints its own values below a numbered heading. The first one that fails to print
// ends the list.
HRESULT QKTTraceUtil::PrintMatrixList(const CATListValQKTTrafoMatrix& iTrafoMatrices) {
  QKTDebugUtil debug("QKTTraceUtil::PrintMatrixList", 0);
  Line("Matrix List:");
  for (int i = 1; i <= iTrafoMatrices.Size(); ++i) {
    Line("Matrix [" + Num(i) + "]:");
    QKT_TRACE_CHECK_HR(iTrafoMatrices[i].Print(), "TrafoMatrices[i].Print");
  }
  QKT_RETURN_OK;
}

// Prints the instance names and the transformation matrices of a relation that stands for several
// instances. The relation's attribute is read only to name it in the messages.
HRESULT QKTTraceUtil::PrintMultiQuantityRelationInfo(const QKTIPdmRelNode_var& ispIPdmRelNodeOnMultiQtyRelation) {
  QKTDebugUtil debug("QKTTraceUtil::PrintMultiQuantityRelationInfo", 0);
  QKT_TRACE_CHECK_VAR(ispIPdmRelNodeOnMultiQtyRelation, "spIPdmRelNodeOnMultiQtyRelation");
  CATUnicodeString usRelationAttr;
  QKT_TRACE_CHECK_HR(ispIPdmRelNodeOnMultiQtyRelation->GetRelationAttr(&usRelationAttr, NULL),
                     "spIPdmRelNodeOnMultiQtyRelation->GetRelationAttr");
  unsigned char bMulti = 0;
  CATListValCATUnicodeString InstanceNames;
  QKT_TRACE_CHECK_HR(QKTInfoUtil::IsMultiQuantityRelation(ispIPdmRelNodeOnMultiQtyRelation, &bMulti, &InstanceNames),
                     "QKTInfoUtil::IsMultiQuantityRelation");
  const CATUnicodeString usPrefix = "QKTTraceUtil::PrintMultiQuantityRelationInfo -> [" + usRelationAttr + "]";
  // An ordinary relation is no error: it gets one line saying so, and the method succeeds without
  // asking for matrices.
  if (!bMulti) {
    Line(usPrefix + " is not a multi-quantity relation");
    QKT_RETURN_OK;
  }
  Line(usPrefix + " instance names:");
  PrintStringList(InstanceNames);
  Line(usPrefix + " transformation matrices:");
  // Fetched after the names are printed, so these are already in the trace if the matrices cannot
  // be read.
  CATListValQKTTrafoMatrix TrafoMatrices;
  QKT_TRACE_CHECK_HR(QKTInfoUtil::GetTrafoMatrixInformation(ispIPdmRelNodeOnMultiQtyRelation, &TrafoMatrices),
                     "QKTInfoUtil::GetTrafoMatrixInformation");
  QKT_TRACE_CHECK_HR(PrintMatrixList(TrafoMatrices), "PrintMatrixList");
  QKT_RETURN_OK;
}

// Each entry writes its own data below a numbered heading, so the layout of an entry is decided in
// its class and not here.
HRESULT QKTTraceUtil::PrintRelationInstanceInfoList(const CATListValQKTPartToPartRelInstanceInfo& iInstanceInfos) {
  QKTDebugUtil debug("QKTTraceUtil::PrintRelationInstanceInfoList", 0);
  Line("Relation Instance Info List:");
  for (int i = 1; i <= iInstanceInfos.Size(); ++i) {
    Line("Relation Instance Info [" + Num(i) + "]:");
    iInstanceInfos[i].Print();
  }
  QKT_RETURN_OK;
}

namespace {

// Entries of a table of keyed texts, one per line or joined on one line.
template <class Table, class Entry, class ValueText>
void PrintKeyedTable(const Table& iTable, const unsigned char& ibLines, ValueText iValueText) {
  // The separator is written before each entry except the first, so none is left over after the
  // last.
  bool bFirst = true;
  // Next(NULL) gives the first entry and Next(p) the one after p, until a null pointer ends the
  // loop. The table must not change during the walk, as each step starts from the current entry.
  for (Entry* p = iTable.Next(NULL); p; p = iTable.Next(p)) {
    if (!bFirst) {
      // In line mode this ends the open line of the previous entry, and otherwise a comma joins
      // the two. Entries a with 1 and b with 2 give "[a]->[1], [b]->[2]" when joined, or "[a] ->
      // [1]" and "[b] -> [2]" on two lines.
      if (ibLines)
        EmptyLine();
      else
        Text(", ");
    }
    bFirst = false;
    Text("[" + p->GetKey() + (ibLines ? "] -> [" : "]->[") + iValueText(p) + "]");
  }
  // Ends the last entry's line in both modes. An empty table prints just this empty line.
  EmptyLine();
}

}  // namespace

void QKTTraceUtil::PrintHashTable(const CATHashTabQKTHashTableStringAttribute& iTable, const unsigned char& ibLines) {
  QKTDebugUtil debug("QKTTraceUtil::PrintHashTable", 0);
  // Table and entry type are spelled out because the entry type appears in no parameter and cannot
  // be deduced. The type of the function that supplies the value text is deduced.
  PrintKeyedTable<CATHashTabQKTHashTableStringAttribute, QKTHashTableStringAttribute>(
      iTable, ibLines, [](QKTHashTableStringAttribute* p) { return p->GetValue(); });
}

// The values of a key are joined with blanks inside one pair of brackets, so a key k with values a
// and b reads "[k]->[a b]" in joined mode.
void QKTTraceUtil::PrintHashTable(const CATHashTabQKTHashTableStringListAttribute& iTable,
                                  const unsigned char& ibLines) {
  QKTDebugUtil debug("QKTTraceUtil::PrintHashTable", 0);
  PrintKeyedTable<CATHashTabQKTHashTableStringListAttribute, QKTHashTableStringListAttribute>(
      iTable, ibLines, [](QKTHashTableStringListAttribute* p) {
        CATUnicodeString usValues;
        // Joining a list cannot fail but for a missing output, which is given.
        (void)QKTStringUtil::ConvertListToString(p->GetValues(), " ", &usValues);
        return usValues;
      });
}

void QKTTraceUtil::PrintHashTable(const CATHashTabQKTHashTableQktNodeAttribute& iTable, const unsigned char& ibLines) {
  QKTDebugUtil debug("QKTTraceUtil::PrintHashTable", 0);
  // Returning here also skips the empty line that the template prints for an empty table.
  if (!QKTDebugUtil::GetDebugStatus()) return;  // node texts are built only to be printed
  PrintKeyedTable<CATHashTabQKTHashTableQktNodeAttribute, QKTHashTableQktNodeAttribute>(
      iTable, ibLines, [](QKTHashTableQktNodeAttribute* p) { return GetNodeString(p->GetValue(), 0); });
}

// The entries print themselves, so there is no choice of layout. An empty line opens the dump, one
// stands between entries and one closes it; an empty table prints the opening one alone.
void QKTTraceUtil::PrintHashTable(const CATHashTabQKTHashTableNvSetAttribute& iTable) {
  QKTDebugUtil debug("QKTTraceUtil::PrintHashTable", 0);
  EmptyLine();
  bool bAny = false;
  for (QKTHashTableNvSetAttribute* p = iTable.Next(NULL); p; p = iTable.Next(p)) {
    if (bAny) EmptyLine();
    bAny = true;
    p->PrintValues();
  }
  if (bAny) EmptyLine();
}

// Here ibLines only decides whether an empty line is printed between entries. The output of each
// entry is the same in both cases.
void QKTTraceUtil::PrintHashTable(const CATHashTabQKTHashTableFileStructureInfoAttribute& iTable,
                                  const unsigned char& ibLines) {
  QKTDebugUtil debug("QKTTraceUtil::PrintHashTable", 0);
  EmptyLine();
  bool bAny = false;
  for (QKTHashTableFileStructureInfoAttribute* p = iTable.Next(NULL); p; p = iTable.Next(p)) {
    if (bAny && ibLines) EmptyLine();
    bAny = true;
    p->Print();
  }
  // Skipped for an empty table, whose only output is then the opening empty line.
  if (bAny) EmptyLine();
}

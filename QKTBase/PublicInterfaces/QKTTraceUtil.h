// Texts of nodes and flags for trace lines and user messages, and the trace dumps of nodes,
// rep trees, lists, tables, attributes, windows, products, paths and features.
//
// The texts (GetNodeString, GetBooleanString) print nothing. The dumps print to the console
// trace; each print is tested against the print gate when it is made, so a dump called with
// tracing off still walks its data, asks everything it would print and reports failures the
// same way, but prints nothing. HRESULT dumps stop at their first failure and return it (what
// was printed stays printed, a line begun stays open); void dumps print the failure line and
// stop. No dump changes the objects it prints.
#ifndef QKTTraceUtil_h
#define QKTTraceUtil_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATFrmWindow;
class CATListPtrCATFrmWindow;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class CATListValQKTNodeRelationInfo;
class CATListValQKTPartInstanceInfo;
class CATListValQKTPartToPartRelInstanceInfo;
class CATListValQKTPsnNodeForUpdate;
class CATListValQKTTrafoMatrix;
class CATHashTabQKTHashTableStringAttribute;
class CATHashTabQKTHashTableStringListAttribute;
class CATHashTabQKTHashTableNvSetAttribute;
class CATHashTabQKTHashTableQktNodeAttribute;
class CATHashTabQKTHashTableFileStructureInfoAttribute;
class CATIProduct_var;
class CATISpecObject_var;
class CATPathElement;
class QKTIPdmNode_var;
class QKTIPdmRelNode_var;
class QKTIPsnNode_var;
class QKTIRepNode_var;
class QKTIRepNodeCont_var;
class QKTNodeRelationInfo;
class QKTNameValueListAttr;
class QKTObjectAttr;
class QKTSimpleListAttr;
class QKTTableAttr;

class QKTTraceUtil {
 public:
  // "[TRUE]" for a non-zero flag, "[FALSE]" for zero.
  static CATUnicodeString GetBooleanString(const unsigned char& ibFlag);
  // A short text of a node or product: "<NULL_var>" for a null handle; "<default root node>"
  // for the PDM default root node (never bracketed); the description of a node (QKTINode,
  // "<?QKT-Node?>" when it has none); for a product instance the father's part number, "/" and
  // the instance name, for a reference its part number; "<?}" for anything else. With the
  // bracket flag the text (but for the default root node) is wrapped in "[" and "]".
  static CATUnicodeString GetNodeString(const CATBaseUnknown_var& ispNode, const unsigned char& ibBracket);

  // ---- Nodes, rep nodes and lists ----
  // "node key: <key>".
  static HRESULT PrintQktNodeKey(const CATBaseUnknown_var& ispNode);
  // "Rep Node:[<display string>]".
  static HRESULT PrintDisplayString(const QKTIRepNode_var& ispIRepNode);
  // The node's key, then its right and left relation names with the number of most recently
  // updated nodes of each.
  static HRESULT PrintQktRelations(const CATBaseUnknown_var& ispNode);
  static void PrintNodeRelationInfo(const QKTNodeRelationInfo& iNodeRelationInfo);
  static void PrintNodeRelationInfoList(const CATListValQKTNodeRelationInfo& iNodeRelationInfos);
  // One line: the node's text; for a relation "<title> <left> <---> <relation> <---> <right>",
  // followed by the objects found by the relation's keys where they differ from those it holds.
  static void PrintPdmNodeInfo(const QKTIPdmNode_var& ispIPdmNode, const CATUnicodeString& iusTitle);
  static void PrintPdmNodeListInfo(const CATListValCATBaseUnknown_var& iNodes, const CATUnicodeString& iusTitle);
  static void PrintNodeStrings(const CATListValCATBaseUnknown_var& iNodes, const CATUnicodeString& iusTitle);
  // "<i>.[<text>]" per entry.
  static void PrintStringList(const CATListValCATUnicodeString& iStrings);
  static HRESULT PrintQktRepNodeList(const CATListValCATBaseUnknown_var& iRepNodes);
  static HRESULT PrintRepNodeContainerContent(const QKTIRepNodeCont_var& ispIRepNodeCont);
  // The rep tree below the root, depth first, one tab deeper per level; at depth 0 framed by
  // empty lines.
  static HRESULT PrintQktRepTree(const QKTIRepNode_var& ispIRepNodeOnRoot, int iDepth);
  static HRESULT PrintPartInstanceInfoList(const CATListValQKTPartInstanceInfo& iInstanceInfos);
  // "Matrix List:", then per placement "Matrix [<i>]:" and the placement's own trace.
  static HRESULT PrintMatrixList(const CATListValQKTTrafoMatrix& iTrafoMatrices);
  static HRESULT PrintRelationInstanceInfoList(const CATListValQKTPartToPartRelInstanceInfo& iInstanceInfos);
  // Whether the relation (named by its relation attribute's value) is multi-quantity; when it
  // is, its instance names and its placements.
  static HRESULT PrintMultiQuantityRelationInfo(const QKTIPdmRelNode_var& ispIPdmRelNodeOnMultiQtyRelation);
  // Host tables of the keyed entries, in the tables' iteration order; with the line flag one
  // entry per line, without it all on one line joined by ", ".
  static void PrintHashTable(const CATHashTabQKTHashTableStringAttribute& iTable, const unsigned char& ibLines);
  static void PrintHashTable(const CATHashTabQKTHashTableStringListAttribute& iTable, const unsigned char& ibLines);
  static void PrintHashTable(const CATHashTabQKTHashTableNvSetAttribute& iTable);
  static void PrintHashTable(const CATHashTabQKTHashTableQktNodeAttribute& iTable, const unsigned char& ibLines);
  static void PrintHashTable(const CATHashTabQKTHashTableFileStructureInfoAttribute& iTable,
                             const unsigned char& ibLines);

  // ---- Node attributes ----
  // "Key:<key>", then every attribute by its data type, indented by depth tabs, recursing into
  // object attributes; at depth 0 an empty line after the last attribute.
  static HRESULT PrintQktAttributes(const CATBaseUnknown_var& ispNode, int iDepth);
  // The "QktInfo" list of a PDM node ("NULL_var" for a null handle).
  static HRESULT PrintP0QktInfoAttributes(const QKTIPdmNode_var& ispIPdmNode);
  // The attributes of the PDM node a rep node shows.
  static HRESULT PrintPdmNodeAttributes(const QKTIRepNode_var& ispIRepNode);
  static HRESULT PrintQktPdmNodeList(const CATListValCATBaseUnknown_var& iNodes);
  // Every node of the global PDM graph (through the process state, or through the frame's
  // global services); both print the same text.
  static HRESULT PrintAllPdmNodes();
  static HRESULT PrintGlobalPdmNodeContainerContent();

  // ---- CATIA windows and products ----
  static HRESULT PrintWindowInformation(CATFrmWindow* ipFrmWindow);
  static HRESULT PrintWindowInformation(const CATListPtrCATFrmWindow& iFrmWindows);
  // One line: instance or reference, part number, instance name (and the father's part number).
  static HRESULT PrintPsnAttributes(const CATIProduct_var& ispIProduct);
  static HRESULT PrintPsnNodeList(const CATListValCATBaseUnknown_var& iProducts);
  // The title (when not empty), the verbose text of each update entry, then an empty line.
  static void PrintPsnNodeForUpdateList(const CATListValQKTPsnNodeForUpdate& iEntries, const CATUnicodeString& iusTitle);
  // The component and storage names of the product's document and of its shape representation.
  static HRESULT PrintPsnDocumentInformation(const CATIProduct_var& ispIProduct);
  // The product and, for an instance, its reference; "NULL_var" for a null handle.
  static HRESULT PrintPsnNodeInformation(const CATIProduct_var& ispIProduct);
  // A product-structure node: type, BOM type, direct children and child reference files; with
  // the recursive flag the whole subtree, one tab deeper per level.
  static HRESULT PrintPsnNodeInformation(const QKTIPsnNode_var& ispIPsnNode, const unsigned char& ibRecursive,
                                         int iDepth);
  // The PDM nodes linked to the instance and to its reference.
  static HRESULT PrintLinkToQktInformation(const CATIProduct_var& ispIProduct);

  // ---- CATIA paths and features ----
  // One line per element of the path, each one tab deeper than the one before.
  static HRESULT PrintPathElement(const CATPathElement* ipPathElement);
  // The feature, its document and, with the parents flag, its chain of aggregating parents.
  static HRESULT PrintSpecObjectInfo(const CATISpecObject_var& ispISpecObject, unsigned char ibParents);
  // The feature and, with the attributes flag, each of its attributes, following every feature
  // an attribute refers to (once per top-level dump, which starts at depth 0).
  static HRESULT PrintSpecObjectAttributes(const CATISpecObject_var& ispISpecObject, unsigned char ibAttributes,
                                           int iDepth);

 private:
  friend class QKTTraceUtilFeatureAccess;
  QKTTraceUtil() = delete;

  // iCount tab characters, no line end.
  static void PrintTabs(int iCount);
  static HRESULT PrintSimpleListAttribute(const QKTSimpleListAttr* ipSimpleListAttr, int iNumber, int iDepth);
  static HRESULT PrintNameValueListAttribute(const QKTNameValueListAttr* ipNameValueListAttr, int iNumber,
                                             int iDepth);
  static HRESULT PrintTableAttribute(QKTTableAttr* ipTableAttr, int iNumber, int iDepth);
  static HRESULT PrintObjectAttribute(const QKTObjectAttr* ipObjectAttr, int iNumber, int iDepth);
  static HRESULT PrintLinkedQktNodes(const CATIProduct_var& ispIProduct);
  static HRESULT PrintSpecObjectAttribute(const CATISpecObject_var& ispISpecObject, int iDepth);
};

#endif

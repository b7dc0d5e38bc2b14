// Maps between the two sides on which one CATIA file is seen in a session - a product in a
// CATIA window and a CATIA file rep node in a PDM window - and between them and the host's
// selection paths, frame windows and visualization.
//
// Instance-name paths: two parallel 1-based text lists (instance names, part numbers) from a
// node (entry 1) up to the highest level that is anchored on the other side (the root product
// of a document open in the session, or the root rep node of a PDM window). GetTargetChildFileNodes
// walks such a path back down on the other side.
//
// Static only; holds no state. Plain failures (E_FAIL without an error object) mean "nothing on
// the other side": no anchor, no matching window, a product without father in a product window.
#ifndef QKTVisUtil_h
#define QKTVisUtil_h

#include "CATDataType.h"

class CATBaseUnknown_var;
class CATFrmEditor;
class CATFrmWindow;
class CATIProduct_var;
class CATListPtrCATFrmWindow;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class CATMathBox;
class CATPathElement;
class CATUnicodeString;
class QKTIRepNode_var;

// What a PDM window's root rep node must show to be chosen for a highlight, and what the
// identifier given with it is compared with.
enum QKTRootRepNodeType {
  QKT_ROOT_REP_NODE_TYPE_PART = 0,       // a PDM part node, by its CATIA part number
  QKT_ROOT_REP_NODE_TYPE_CATIA_FILE = 1  // a CATIA file node, by its file name
};

class QKTVisUtil {
 public:
  // ---- Instance-name paths ----
  // From a CATIA file rep node up through its relation rep nodes; the handle ends on the top
  // node of the walk. The anchor is the root product of the highest level whose document is
  // open in the session; levels above it are dropped from both lists.
  static HRESULT GetPathToRootInstanceNames(QKTIRepNode_var& spIRepNodeOnFileObj,
                                            CATListValCATUnicodeString* pPathToRootInstanceNames,
                                            CATListValCATUnicodeString* pPathToRootPartNumbers,
                                            CATIProduct_var* pspIProductOnRootNode);
  // From a product up through its fathers; the handle ends on the top product. The anchor is
  // the root rep node of the first PDM window that shows the highest level's file as a root.
  static HRESULT GetPathToRootInstanceNames(CATIProduct_var& spIProduct,
                                            CATListValCATUnicodeString* pPathToRootInstanceNames,
                                            CATListValCATUnicodeString* pPathToRootPartNumbers,
                                            QKTIRepNode_var* pspIRepNodeOnRootNode);

  // The direct children with the instance name (and, where both sides know one, the same part
  // number), appended in the order of the children.
  static HRESULT GetDirectChildNodesHavingInstanceName(const CATIProduct_var& spIProduct,
                                                       const CATUnicodeString& iusInstanceName,
                                                       const CATUnicodeString& iusPartNumber,
                                                       CATListValCATBaseUnknown_var* pDirectPsnChildNodes);
  static HRESULT GetDirectChildNodesHavingInstanceName(const QKTIRepNode_var& spIRepNodeOnFileObj,
                                                       const CATUnicodeString& iusInstanceName,
                                                       const CATUnicodeString& iusPartNumber,
                                                       CATListValCATBaseUnknown_var* pDirectRepChildNodes);

  // Follows an instance-name path down from CurrentIndex to 1 and appends the nodes of level 1.
  static HRESULT GetTargetChildFileNodes(const CATIProduct_var& spIProduct,
                                         const CATListValCATUnicodeString& iPathToRootInstanceNames,
                                         const CATListValCATUnicodeString& iPathToRootPartNumbers, int CurrentIndex,
                                         CATListValCATBaseUnknown_var* pTargetPsnChildNodes);
  static HRESULT GetTargetChildFileNodes(const QKTIRepNode_var& spIRepNodeOnFileObj,
                                         const CATListValCATUnicodeString& iPathToRootInstanceNames,
                                         const CATListValCATUnicodeString& iPathToRootPartNumbers, int CurrentIndex,
                                         CATListValCATBaseUnknown_var* pTargetQktRepChildNodes);

  // ---- Path elements ----
  // A new path element of the node in the editor (handed over with its reference): built by the
  // node's CATIBuildPath from the editor's UI-active path, else a path holding the node alone.
  static HRESULT GetPathElementPtrFromNode(const CATBaseUnknown_var& spBaseUnknownOnNode, CATFrmEditor* pFrmEditor,
                                           CATPathElement** ppPathElement);
  // The same in the editor of the rep node's PDM window.
  static HRESULT GetPathElementPtrFromQktRepNode(const QKTIRepNode_var& spIRepNode, CATPathElement** ppPathElement);
  // The rep node or product at the end of a path element; E_FAIL without an error object and a
  // null handle for an empty path or a last element without the interface.
  static HRESULT GetQktRepNodeFromPathElementObj(const CATPathElement& iPathElement, QKTIRepNode_var* pspIRepNode);
  static HRESULT GetQktRepNodeFromPathElementObj(const CATBaseUnknown_var& spBaseUnknownOnPathElement,
                                                 QKTIRepNode_var* pspIRepNode);
  static HRESULT GetPsnNodeFromPathElementObj(const CATPathElement& iPathElement, CATIProduct_var* pspIProduct);
  static HRESULT GetPsnNodeFromPathElementObj(const CATBaseUnknown_var& spBaseUnknownOnPathElement,
                                              CATIProduct_var* pspIProduct);

  // ---- Model bounding box ----
  // The box of the product's visualization in a product window, or of the whole model in a
  // part window (the product then is not used).
  static HRESULT GetModelBoundingBox(const CATIProduct_var& spIProduct, const CATFrmWindow* pFrmWindow,
                                     const CATFrmEditor* pFrmEditor, CATMathBox* pBoundingBox);

  // ---- Windows ----
  // The windows of the current layout whose document has the type; all of them for an empty
  // type. The list is emptied first; the windows are borrowed.
  static HRESULT GetCurrentWindowList(CATListPtrCATFrmWindow* pWindowList, const CATUnicodeString& iusDocumentType);
  // The first PDM window whose single root rep node matches, else the first whose several root
  // rep nodes include matches (with all of them, in root order). E_FAIL without an error object
  // when there is none.
  static HRESULT GetQktWindowForHighlight(const QKTRootRepNodeType& iRootRepNodeType,
                                          const CATUnicodeString& iusIdentifier, CATFrmWindow** ppQktFrmWindow,
                                          CATListValCATBaseUnknown_var* pRootRepNodesToCheck);
  // Every PDM window whose root rep nodes are exactly one matching node.
  static HRESULT GetQktWindowsForHighlight(const QKTRootRepNodeType& iRootRepNodeType,
                                           const CATUnicodeString& iusIdentifier, CATListPtrCATFrmWindow* pWindowList);
  // The CATIA product windows whose root product has the part number.
  static HRESULT GetPsnWindowsForHighlight(const CATUnicodeString& iusPartNumber, CATListPtrCATFrmWindow* pWindowList);

 private:
  QKTVisUtil() = delete;
  // The last text of the list, removed from it.
  static HRESULT PopFromStack(CATListValCATUnicodeString* pStack, CATUnicodeString* pPoppedString);
  friend class QKTVisUtilTestAccess;
};

#endif

// Typed access to the "QktInfo" name/value list that the server attaches to every PDM node:
// CATIA texts, rights, versions, file state, part numbers, instance names, placements and the
// client's own marks (action index, downloaded flag).
//
// Static only; holds no state. Every read goes through QKTIPdmNode::GetQktInfoAttr. A missing
// entry is told apart from an empty one: each operation says whether an empty value counts as
// present and whether a missing entry is a failure or gives a default.
//
// Flags. Every flag entry is read by one parser, ParseQktInfoFlag: "true" and "false" in any
// case are flags, every other text (the empty one included) is not. A right is granted only
// when its entry is a flag that says "true"; anything else denies it.
//
// Numbers are read without the process locale (decimal point always).
#ifndef QKTInfoUtil_h
#define QKTInfoUtil_h

#include <vector>

#include "CATDataType.h"

class CATBaseUnknown;
class CATDialog;
class CATDocument;
class CATFrmWindow;
class CATListOfInt;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class CATListValQKTTrafoMatrix;
class CATMathBox;
class CATUnicodeString;
class QKTIPdmNode_var;
class QKTIPdmObjNode_var;
class QKTIPdmRelNode_var;
class QKTIRepNode_var;
class QKTNameValueListAttr;

class QKTInfoUtil {
 public:
  // ---- Flags ----
  // S_OK with the flag for "true" or "false" in any case; a plain failure (no error, the flag
  // untouched) for every other text.
  static HRESULT ParseQktInfoFlag(const CATUnicodeString& usValue, unsigned char* pbFlag);

  // ---- CATIA texts and general entries (read as they stand; empty is present) ----
  static HRESULT GetCatiaInstanceDescriptionFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                    CATUnicodeString* pusInstanceDescription);
  // "CatiaDescriptionReference" is a list; its elements come back joined by line feeds.
  static HRESULT GetCatiaReferenceDescriptionFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                     CATUnicodeString* pusReferenceDescription);
  static HRESULT GetCatiaNomenclatureFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                             CATUnicodeString* pusNomenclature);
  static HRESULT GetCatiaDefinitionFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode, CATUnicodeString* pusDefinition);
  static HRESULT GetCatiaRevisionFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode, CATUnicodeString* pusRevision);
  static HRESULT GetCatiaFileNameFromPdm(const QKTIPdmNode_var& spIPdmNodeOnFileObjectNode, CATUnicodeString* pusFileName);
  static HRESULT GetLastModificationDateFromPdm(const QKTIPdmNode_var& spIPdmNodeOnFileObjectNode,
                                                CATUnicodeString* pusPdmLastModificationDate);
  // The user who saved the newest file of a file object node ("QktLastUpdateBy"); the empty text
  // when the PDM does not say. Never fails after its check.
  static HRESULT GetLastUpdateUserFromPdm(const QKTIPdmNode_var& spIPdmNodeOnFileObjectNode, CATUnicodeString* pusUser);
  static HRESULT GetQktPropertySetInfo(const QKTIPdmNode_var& spIPdmNodeOnQktNode, CATUnicodeString* pusPropertySet);
  // Never fails after its check: a missing entry (or list) gives the empty text.
  static HRESULT GetQktPartType(const QKTIPdmNode_var& spIPdmNodeOnQktNode, CATUnicodeString* pusQktPartType);
  static HRESULT GetQktVersion(const QKTIPdmNode_var& spIPdmNodeOnQktNode, CATUnicodeString* pusQktVersion);
  static HRESULT GetQktIdentifierIndexFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                              CATUnicodeString* pusIdentifierIndex);
  static HRESULT GetRelevantBaseClassFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                             CATUnicodeString* pusRelevantBaseClass);

  // ---- Client marks ----
  // "QktActionIndex" as a decimal integer; an empty or non-numeric value fails "rc != 0".
  static HRESULT GetActionIndex(const QKTIPdmNode_var& spIPdmNodeOnQktNode, int* pActionIndex);
  static HRESULT SetActionIndex(const int& iActionIndex, QKTIPdmNode_var* pspIPdmNodeOnQktNode);
  // "QktDownloaded": FALSE with S_OK when the entry is missing; a value that is no flag fails.
  static HRESULT GetDownloadedAttribute(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatiaFileNode,
                                        unsigned char* pbDownloaded);
  static HRESULT SetDownloadedAttribute(const unsigned char& bDownloaded,
                                        QKTIPdmObjNode_var* pspIPdmObjNodeOnCatiaFileNode);

  // ---- Versions and files ----
  // Current unless "QktHasLatestVersion" is set and differs from "QktHasVersion" (which must
  // be present). The finalized flag is written only for a flag value of "QktIsFinalized".
  static HRESULT GetPdmVersionInfo(const QKTIPdmNode_var& spIPdmNodeOnFileObj, unsigned char* pbIsCurrent,
                                   unsigned char* pbIsFinalized = NULL, CATUnicodeString* pusVersion = NULL,
                                   CATUnicodeString* pusLatestVersion = NULL, CATUnicodeString* pusFileVersion = NULL);
  // TRUE unless "QktHasFile" is a flag that says false.
  static HRESULT PdmDocumentHasFile(const QKTIPdmNode_var& spIPdmNode, unsigned char* pbHasFile);

  // ---- Existence ----
  static HRESULT QktInfoAttributeIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktNode, const CATUnicodeString& usAttrName,
                                           unsigned char* pbIsDefined, const unsigned char& bEmptyIsDefined);
  static HRESULT CatiaPartNumberFromPdmIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                 unsigned char* pbAttributeIsDefined);
  static HRESULT CatiaRevisionFromPdmIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                               unsigned char* pbAttributeIsDefined);
  static HRESULT CatiaNomenclatureFromPdmIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                   unsigned char* pbAttributeIsDefined);
  static HRESULT CatiaDefinitionFromPdmIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                 unsigned char* pbAttributeIsDefined);
  static HRESULT CatiaReferenceDescriptionFromPdmIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                           unsigned char* pbAttributeIsDefined);
  static HRESULT CatiaInstanceDescriptionFromPdmIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                          unsigned char* pbAttributeIsDefined);

  // The node's own "QktInfo" list (not a copy; *ppQktInfoNvList must be NULL on entry).
  static HRESULT GetQktInfoNvListPtr(const QKTIPdmNode_var& spIPdmNodeOnQktNode, QKTNameValueListAttr** ppQktInfoNvList);

  // ---- Rights ----
  // Each right is TRUE only for a "true" flag; "false", the empty value and any other text give
  // FALSE. A missing entry (or list) fails and leaves the flag as it was.
  static HRESULT PdmObjectIsEditAllowed(const QKTIPdmNode_var& spIPdmNodeOnQktNode, unsigned char* pbIsEditAllowed);
  static HRESULT PdmObjectIsCheckInAllowed(const QKTIPdmNode_var& spIPdmNodeOnQktNode, unsigned char* pbIsCheckInAllowed);
  // The holder of the check-out ("QktIsCheckedOutBy") goes to pusCheckedOutBy when given; a
  // missing entry leaves that text as it was.
  static HRESULT PdmObjectIsCheckOutAllowed(const QKTIPdmNode_var& spIPdmNodeOnQktNode, unsigned char* pbIsCheckOutAllowed,
                                            CATUnicodeString* pusCheckedOutBy = NULL);
  static HRESULT PdmObjectIsUpdateSubCmpRelsAllowed(const QKTIPdmNode_var& spIPdmNodeOnQktNode,
                                                    unsigned char* pbIsUpdateSubCmpRelsAllowed);

  // ---- Part numbers, file objects, property lists ----
  // "CatiaPartNumber" (not empty). Without it, and with ibFallBack, a CATIA file node's part
  // number is its file name without extension; otherwise a plain failure. ibReport traces the
  // miss.
  static HRESULT GetCatiaPartNumberFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode, CATUnicodeString* pusPartNumber,
                                           const unsigned char& ibFallBack, const unsigned char& ibReport);
  // The same; every failure comes with an error attached.
  static HRESULT GetCatiaPartNumberFromPdm(const QKTIPdmObjNode_var& spIPdmObjNodeOnQktNode,
                                           CATUnicodeString* pusPartNumber, const unsigned char& ibFallBack,
                                           const unsigned char& ibReport);
  // Changed when "OrigCatiaPartNumber" is not empty; then the previous and current part numbers
  // go to the texts given.
  static HRESULT CatiaPartNumberHasChanged(const QKTIPdmNode_var& spIPdmNode, unsigned char* pbHasChanged,
                                           CATUnicodeString* pusOrigPartNumber = NULL,
                                           CATUnicodeString* pusPartNumber = NULL);
  // One part number per node, in order; the first node without one ends the call.
  static HRESULT GetPartNumberStrings(const CATListValCATBaseUnknown_var& iNodes,
                                      CATListValCATUnicodeString* pPartNumberStrings);
  // "QktPdmFileObjInfo" (PDM object name "/" class ...) and the object name in it.
  static HRESULT GetPdmFileObjInfo(const QKTIPdmNode_var& spIPdmNodeOnQktNode, CATUnicodeString* pusPdmFileObjInfo,
                                   CATUnicodeString* pusPdmObjName);
  // Of a CATIA file name: the name without extension, "/" and the non-BOM PDM class of its type.
  static HRESULT GetPdmFileObjInfo(const CATUnicodeString& usFileName, CATUnicodeString* pusPdmFileObjInfo);
  // The four parallel lists of user-defined properties (emptied first).
  static HRESULT GetUserDefPropsFromPdm(const QKTIPdmNode_var& spIPdmNode, CATListValCATUnicodeString* pUserDefNameList,
                                        CATListValCATUnicodeString* pUserDefValueList,
                                        CATListValCATUnicodeString* pUserDefDisplayList,
                                        CATListValCATUnicodeString* pUserDefUpdateDirectionList);
  // The two parallel lists of drawing attributes (emptied first).
  static HRESULT GetDrawingAttrsFromPdm(const QKTIPdmNode_var& spIPdmNode, CATListValCATUnicodeString* pDrwAttrNameList,
                                        CATListValCATUnicodeString* pDrwAttrValueList);

  // ---- Instance names ----
  static HRESULT GetCatiaInstanceNameFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                             CATUnicodeString* pusInstanceName, const unsigned char& ibTraceIfUndefined);
  static HRESULT GetOrigCatiaInstanceNameFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                                 CATUnicodeString* pusInstanceName);
  static HRESULT SetOrigCatiaInstanceNameFromPdm(QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                                 const CATUnicodeString& usInstanceName);
  // TRUE when the first instance name of a multi-quantity relation is empty.
  static HRESULT RelationHasEmptyInstanceName(const QKTIPdmRelNode_var& spIPdmRelNode,
                                              unsigned char* pbHasEmptyInstanceName);
  static HRESULT CatiaInstanceNameFromPdmIsDefined(const QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                                   unsigned char* pbAttributeIsDefined);
  static HRESULT GetCatiaInstanceNameListFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                                 CATListValCATUnicodeString* pInstanceNames);
  static HRESULT GetOrigCatiaInstanceNameListFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                                     CATListValCATUnicodeString* pOrigInstanceNames);
  static HRESULT CatiaInstanceNameIsUsedInRelation(const QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                                   const CATUnicodeString& usInstanceName,
                                                   unsigned char* pbIsUsedInRelation);

  // ---- Placements and multi-quantity relations ----
  // Placements are 12 doubles: the 3x3 matrix by rows, then the translation.
  static HRESULT CompareMatrixInfo(const double iMatrix1[12], const double iMatrix2[12], unsigned char* pbEqual);
  // The items of "CatiaMatrixIndices" as texts (emptied first).
  static HRESULT GetMatrixIndexListFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktRelNode,
                                           CATListValCATUnicodeString* pMatrixIndicesList);
  // Multi-quantity when both "CatiaMatrixIndices" and "CatiaInstanceNames" are present. The
  // names, previous names and indices are appended to the lists given; every index must be an
  // integer, and there must be one name per index.
  static HRESULT IsMultiQuantityRelation(const QKTIPdmRelNode_var& spIPdmRelNode, unsigned char* pbIsMultiQuantityRel,
                                         CATListValCATUnicodeString* pInstanceNames = NULL,
                                         CATListValCATUnicodeString* pOrigInstanceNames = NULL,
                                         CATListOfInt* pMatrixIndices = NULL);
  // The placement of a single-quantity relation (the identity without "CatiaMatrix11").
  static HRESULT GetCatiaMatrixFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode, double oMatrix[12]);
  // The placement of one instance and its matrix index (-1 for a single-quantity relation or an
  // instance the relation does not hold; the placement is then the single one or the identity).
  static HRESULT GetCatiaMatrixFromPdm(const QKTIPdmNode_var& spIPdmNodeOnQktNode, const CATUnicodeString& usInstanceName,
                                       double oMatrix[12], int* pMatrixIndex = NULL);
  // One placement per item of the 16 "CatiaMatrixRC" lists (all present, all as long as
  // "CatiaMatrix11"), appended to the list in item order; the relation need not be
  // multi-quantity (single numbers give one placement). A failing item leaves the placements
  // before it in the list.
  static HRESULT GetTrafoMatrixInformation(const QKTIPdmRelNode_var& spIPdmRelNodeOnMultiQtyRel,
                                           CATListValQKTTrafoMatrix* pTrafoMatrices);

  // ---- Bounding boxes ----
  // The box of the six "QktInfo" entries named by the schema's bounding-box attributes. S_OK
  // with the flag FALSE (and the box empty) when an entry is missing or empty; a failure when
  // bounding boxes are not enabled or a value is no number.
  static HRESULT GetBoundingBoxFromPdm(const QKTIPdmNode_var& spIPdmNode, CATMathBox* pMathBox,
                                       unsigned char* pbBoxIsValid);
  // Equal when both are empty, or both have limits that agree within 1e-7.
  static HRESULT CompareBoundingBoxInfo(const CATMathBox& iBox1, const CATMathBox& iBox2, unsigned char* pbEqual);
  // The schema's six bounding-box attribute names, in the order of CATMathBox's limits (x, y, z,
  // each its minimum then its maximum). A failure when bounding boxes are not enabled.
  static HRESULT GetBoundingBoxLimitNames(std::vector<CATUnicodeString>* oNames);
  // Whether two limits of a box agree within the tolerance CompareBoundingBoxInfo allows.
  static bool BoundingBoxLimitsEqual(double iLimit1, double iLimit2);
  // Part number "(" instance name, or "ROOT" without relation, ")" and "/" and the display text
  // of each rep node from the topmost ancestor down to iRepNode. A tree copied from below the
  // root of its window gives the texts above its own root (each after a "/") in ipusPathAbove,
  // so that a node is named as in the window.
  static HRESULT GetBndBoxIdentifierFromRepNode(const QKTIPdmNode_var& spRelPdmNode, const QKTIPdmNode_var& spObjPdmNode,
                                                const QKTIRepNode_var& spRepNode, CATUnicodeString& usIdentifier,
                                                const CATUnicodeString* ipusPathAbove = nullptr);
  // The path part of a box's identifier: "/" and the display text of each rep node from the
  // topmost ancestor down to iRepNode (empty without node).
  static CATUnicodeString GetBndBoxPathOfRepNode(const QKTIRepNode_var& spRepNode);

  // ---- Kinds ----
  // TRUE for the system's own dialogs: names that begin with "QKT" and end with "Dialog".
  static HRESULT IsQktDialog(CATDialog* pDialog, unsigned char* pbIsQktDialog);
  // The class name of the object's component: its own class, or for an extension the
  // implementation class of the late type it extends. Without a metaclass the name stays.
  static HRESULT GetComponentName(CATBaseUnknown* pBaseUnknown, CATUnicodeString* pusName);
  // TRUE when the window is a PDM window (offers QKTIQktFrmWindow).
  static HRESULT IsQktWindow(CATFrmWindow* pFrmWindow, unsigned char* pbIsQktWindow);
  // TRUE when the window's document is of that type ("CATPart", "CATProduct", "CATDrawing",
  // "model"); a window without document fails as QKTFileUtil::GetFileType does, flag unwritten.
  static HRESULT IsCatPartWindow(CATFrmWindow* pFrmWindow, unsigned char* pbIsCatPartWindow);
  static HRESULT IsCatProductWindow(CATFrmWindow* pFrmWindow, unsigned char* pbIsCatProductWindow);
  static HRESULT IsCatDrwWindow(CATFrmWindow* pFrmWindow, unsigned char* pbIsCatDrwWindow);
  static HRESULT IsV4ModelWindow(CATFrmWindow* pFrmWindow, unsigned char* pbIsV4ModelWindow);
  // The file object info of an open document: the file-name form for its file.
  static HRESULT GetPdmFileObjInfo(CATDocument* pDocument, CATUnicodeString* pusPdmFileObjInfo);

 private:
  static HRESULT IsWindowOfType(CATFrmWindow* pFrmWindow, const CATUnicodeString& usType, unsigned char* pbIsOfType);
};

#endif

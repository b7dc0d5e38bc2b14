// Navigation, classification, PDM lookups, placements and change detection on the CATIA
// product structure. Every operation is static, keeps no state and returns an HRESULT; flags
// are unsigned char used as booleans (0 false, 1 true).
//
// Three outcomes: success; plain failure (E_FAIL without error object: the thing asked for is
// absent, such as an unloaded reference or a product without document); error (E_FAIL with an
// internal error or a user message attached).
//
// Vocabulary: a product is reference (IsReference S_OK) or instance (anything else); the
// reference of an instance is NULL_var while its document is not loaded; the root of a
// structure is the last product reached through QKTIPsnNode::GetFatherProduct with the skip
// flag; an embedded component is a product whose reference lies in the same document as its
// father's reference; a root CATPart node is a fatherless product whose node type is "CATPart".
#ifndef QKTPsnTreeUtil_h
#define QKTPsnTreeUtil_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATDocument;
class CATFrmEditor;
class CATInit_var;
class CATIProduct_var;
class CATListPtrCATMathTransformation;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class CATListValQKTChangedCatiaPropertiesInfo;
class CATListValQKTPartToPartRelInstanceInfo;
class QKTChangedCatiaPropertiesInfo;
class CATMathTransformation;
class QKTIPdmNode_var;
class QKTIPdmRelNode_var;

class QKTPsnTreeUtil {
  friend class TSTPsnTreeUtilAccess;

 public:
  // ---- Navigation ----------------------------------------------------------------------------

  // Whether the product's reference lies in the document of its father's reference. False
  // without father, while the reference is not loaded or has no document.
  static HRESULT IsEmbeddedComponentNode(const CATIProduct_var& spIProduct, unsigned char* pbIsEmbeddedComponentNode);
  // Whether the product has no father (skip flag set) and its node type is "CATPart".
  static HRESULT IsRootCatPartNode(const CATIProduct_var& spIProduct, unsigned char* pbIsRootCatPartNode);
  // The root of the product's structure, passing over fathers that need special behaviour.
  static HRESULT GetPsnRootNode(const CATIProduct_var& spIProduct, CATIProduct_var* pspIProductOnRoot);
  // The reference product. A reference is its own reference. An unloaded reference is loaded
  // (through the "Default" shape representation) with bLoadShapeRep, or with
  // bLoadShapeRepIfDirty when the instance's document is dirty; otherwise a plain failure with
  // NULL_var.
  static HRESULT GetReferencePsnNode(const CATIProduct_var& spIProduct, CATIProduct_var* pspIProductOnReference,
                                     const unsigned char& bLoadShapeRep, const unsigned char& bLoadShapeRepIfDirty);
  // The same instance as its father's reference holds it.
  static HRESULT GetInstanceInParentContext(const CATIProduct_var& spIProductOnInstanceInUnknownContext,
                                            CATIProduct_var* pspIProductOnInstanceInParentContext);
  // The document that holds the product, or its reference with bUseReferenceNode (a reference
  // that cannot be had gives a plain failure). The document belongs to the session.
  static HRESULT GetDocumentPtrFromPsnNode(const CATIProduct_var& spIProduct, CATDocument** ppDocument,
                                           const unsigned char& bUseReferenceNode,
                                           const unsigned char& bLoadShapeRep);
  // The document of the "Default" shape representation of the product or of its reference; a
  // representation that cannot be read gives the warning "PsnNodeHasNoShapeRep_1051".
  static HRESULT GetShapeRepDocumentPtrFromPsnNode(const CATIProduct_var& spIProduct, CATDocument** ppDocument,
                                                   const unsigned char& bUseReferenceNode);
  // The frame editor of the product's document; plain failure (out pointer untouched) when the
  // product has no document.
  static HRESULT GetFrmEditorPtrFromPsnNode(const CATIProduct_var& spIProduct, CATFrmEditor** ppFrmEditor);
  // The initialisation interface of the product's document.
  static HRESULT GetDocumentFromPsnNode(const CATIProduct_var& spIProduct, CATInit_var* pspInitOnDoc);

  // ---- Classification and PDM lookups ---------------------------------------------------------

  // Whether the product's own "Default" representation lies in a document of type "model"
  // (V4 model) or "cgr". A product without such a shape is neither, without failure.
  static HRESULT IsV4ModelNode(const CATIProduct_var& spIProduct, unsigned char* pbIsV4ModelNode);
  static HRESULT IsCgrNode(const CATIProduct_var& spIProduct, unsigned char* pbIsCgrNode);
  // Whether the product is a PDM standard part and, if so, whether the user may update it
  // (administrator and standard-part files downloaded). A standard part whose document was
  // changed in this session and may not be updated puts a warning into the information list.
  static HRESULT IsStandardPartNode(const CATIProduct_var& spIProduct, unsigned char* pbIsStandardPartNode,
                                    unsigned char* pbUpdatePossible);
  // The part number of the reference of the instance's nearest father that needs no special
  // behaviour, and the instance name; references are refused.
  static HRESULT GetInstanceAttributes(const CATIProduct_var& spIProductOnPsnInstanceNode,
                                       CATUnicodeString* pusParentPartNumber, CATUnicodeString* pusInstanceName);
  // The structure relation the session index holds for the instance under its direct father.
  static HRESULT GetPdmRelationForInstance(const CATIProduct_var& spIProductOnPsnInstanceNode,
                                           QKTIPdmRelNode_var* pspIPdmRelNodeOnStructureRelation);
  // Whether a child already bears the instance name: the direct children, and the children of
  // direct children marked "SkipNode". The child is handed back when asked for.
  static HRESULT InstanceNameInUse(const CATIProduct_var& spIProductOnPsnNode, const CATUnicodeString& usInstanceName,
                                   unsigned char* pbInUse, CATIProduct_var* pspIProductOnChild,
                                   const unsigned char& bSearchDirectChildren,
                                   const unsigned char& bSearchBelowSkipNodes);

  // ---- Placements --------------------------------------------------------------------------
  // Placements travel as 12 numbers: the 3x3 matrix by rows, then the translation. Two
  // placements are equal when every pair of numbers differs by at most 1e-7.

  // A new placement of the instance relative to its nearest father that needs no special
  // behaviour (*ppRelativePosition must be null; the caller deletes the result). An instance
  // that is not movable gives a plain failure.
  static HRESULT GetTrafoMatrixFromPsnNode(const CATIProduct_var& spIProductOnPsnNode,
                                           CATMathTransformation** ppRelativePosition);
  // Compares the instance's placement with its PDM relation's. Changed single-quantity
  // instance: the relation and a new placement (the caller deletes it). Changed instance of a
  // multi-quantity relation: appended to the relation's entry of the list (a new entry at the
  // end for a relation not listed yet), nothing handed back.
  static HRESULT GetTrafoInfoOfPsnNodeChild(const CATIProduct_var& spIProductOnPsnNodeChild,
                                            QKTIPdmNode_var* pspIPdmNodeOnRelation,
                                            CATMathTransformation** ppRelativePosition,
                                            CATListValQKTPartToPartRelInstanceInfo* pMultiQtyRelInfo);
  // Whether a single-quantity instance's placement differs from its PDM relation's.
  static HRESULT TrafoMatrixHasChanged(const CATIProduct_var& spIProductOnPsnNode, unsigned char* pbHasChanged);
  // The relations and new placements of the changed single-quantity children, appended in
  // step to the two lists (the caller owns the placements), and to the third, when given, the
  // children's instance names; the given multi-quantity list is emptied first and receives the
  // changed instances of multi-quantity relations. A single-quantity relation that carries
  // neither placement nor instance name (made in the PDM) counts as changed.
  static HRESULT GetTrafoInfoOfPsnObject(const CATIProduct_var& spIProductOnPsnNode,
                                         CATListValCATBaseUnknown_var* pQktPdmRelNodeList,
                                         CATListPtrCATMathTransformation* pMathTransformationList,
                                         CATListValQKTPartToPartRelInstanceInfo* pMultiQtyRelInfo,
                                         CATListValCATUnicodeString* pInstanceNames = NULL);
  // Places the child under the parent at the 12 numbers and marks the parent's reference
  // document changed; a placement equal to the current one changes nothing.
  static HRESULT MoveProduct(const CATIProduct_var& spIProductOnChild, double* const pMatrix,
                             CATIProduct_var* pspIProductOnParent);

  // ---- Change detection of CATIA properties ---------------------------------------------------
  // CATIA values compared with the "QktInfo" entries of the PDM nodes linked to the product,
  // exactly (case counts). Records name the PDM node that receives the values. The optional
  // PDM-to-CATIA flag is only ever set: true when a CATIA value differs from one the PDM owns
  // (direction "PdmToCad"). Nothing in CATIA is changed.

  // Appends the records of the product (reference properties; user-defined properties) and of
  // its direct child instances (instance descriptions) to the list, in this order.
  static HRESULT CollectChangedCatiaProperties(const CATIProduct_var& spIProduct,
                                               CATListValQKTChangedCatiaPropertiesInfo* pChangedProperties,
                                               unsigned char* pbPdmToCatia);
  // The records CollectChangedCatiaProperties joins; a failure of the reference properties is
  // only traced.
  static HRESULT GetChangedCatiaProperties(const CATIProduct_var& spIProduct,
                                           QKTChangedCatiaPropertiesInfo* pReferenceInfo,
                                           CATListValQKTChangedCatiaPropertiesInfo* pChildInstanceInfos,
                                           QKTChangedCatiaPropertiesInfo* pBoundingBoxInfo,
                                           QKTChangedCatiaPropertiesInfo* pUserDefinedInfo, unsigned char* pbPdmToCatia);
  // The instance record of the product, its reference record and, when given, its user-defined
  // record.
  static HRESULT GetChangedCatiaProperties(const CATIProduct_var& spIProduct,
                                           QKTChangedCatiaPropertiesInfo* pInstanceInfo,
                                           QKTChangedCatiaPropertiesInfo* pReferenceInfo,
                                           QKTChangedCatiaPropertiesInfo* pUserDefinedInfo);
  // The box record the update writes for the product's own document (a part, a V4 model, a cgr
  // or an archive root; an assembly has none): GetChangedBoundingBoxProperties, loading the
  // reference. Nothing is recorded when the schema has no box attributes; a box that cannot be
  // measured is only traced.
  static HRESULT GetChangedBoundingBoxOfDocument(const CATIProduct_var& spIProduct,
                                                 QKTChangedCatiaPropertiesInfo* pBoundingBoxInfo);
  // One record per direct child whose instance description changed, appended.
  static HRESULT GetChangedInstancePropertiesOfChildNodes(const CATIProduct_var& spIProduct,
                                                          CATListValQKTChangedCatiaPropertiesInfo* pChildInstanceInfos);
  // "CatiaDescriptionInstance" of the product against its structure relation.
  static HRESULT GetChangedInstanceProperties(const CATIProduct_var& spIProduct,
                                              QKTChangedCatiaPropertiesInfo* pInstanceInfo);
  // Nomenclature, definition, revision and reference description of the product's reference,
  // recorded when the entry's "direction" is empty or "CadToPdm". A differing part number is
  // traced, never recorded and never written.
  static HRESULT GetChangedReferenceProperties(const CATIProduct_var& spIProduct,
                                               QKTChangedCatiaPropertiesInfo* pReferenceInfo,
                                               unsigned char ibLoadReference, unsigned char* pbPdmToCatia);
  // The user-defined properties of the reference that differ from the PDM's and that the PDM
  // does not own, as "CatiaUDPDisplayNames", "CatiaUDPNames" and "CatiaUDPValues" ({a}{b}...).
  static HRESULT GetChangedUserDefinedProperties(const CATIProduct_var& spIProduct,
                                                 QKTChangedCatiaPropertiesInfo* pUserDefinedInfo,
                                                 unsigned char* pbPdmToCatia);
  // Every user-defined property of the reference, changed or not, as the three entries above.
  static HRESULT GetAllUserDefinedProperties(const CATIProduct_var& spIProduct,
                                             QKTChangedCatiaPropertiesInfo* pUserDefinedInfo);
  // Whether the reference has a user-defined property of that short name, and its value.
  static HRESULT UserDefinedPropertyExists(const CATIProduct_var& spIProduct, const CATUnicodeString& usName,
                                           unsigned char* pbExists, CATUnicodeString* pusValue);
  // Whether the reference carries the schema's standard-part property with "1", "true" or
  // "TRUE".
  static HRESULT ContainsStandardPartUserDefPropAttribute(const CATIProduct_var& spIProduct,
                                                          unsigned char* pbContainsAttribute);

  // ---- Geometry ------------------------------------------------------------------------------

  // Mass, volume, density and area of the product as the host's inertia data gives them,
  // unconverted; each pointer may be null. Data that cannot be read gives zeros and success.
  static HRESULT GetInertiaInformation(const CATIProduct_var& spIProduct, double* pMass, double* pVolume,
                                       double* pDensity, double* pArea);
  // The product's model box, measured in the current product or part window (else in the first
  // window of the product's document), against the box the PDM holds for its CATIA file: when
  // they differ, the six limits are appended under the schema's bounding-box attribute names
  // ("%.16e"). The record gets the CATIA-file node. No node, no reference, an empty model box
  // or equal boxes record nothing; a model box that cannot be measured is a plain failure.
  static HRESULT GetChangedBoundingBoxProperties(const CATIProduct_var& spIProduct,
                                                 QKTChangedCatiaPropertiesInfo* pBoundingBoxInfo,
                                                 unsigned char ibLoadReference);

 private:
  // The type of the document of the product or of its reference; failures of the document
  // lookup come back as they are.
  static HRESULT GetDocumentTypeFromPsnNode(const CATIProduct_var& spIProduct, CATUnicodeString* pusDocType,
                                            const unsigned char& bUseReferenceNode,
                                            const unsigned char& bLoadShapeRep);
  // The product-structure PDM node (part node of a reference, structure relation of an
  // instance) and the CATIA-file PDM node; a plain failure with NULL_var when there is none.
  static HRESULT GetPdmProdStrucNode(const CATIProduct_var& spIProductOnPsnNode,
                                     QKTIPdmNode_var* pspIPdmNodeOnProdStrucNode);
  static HRESULT GetPdmCatiaFileNode(const CATIProduct_var& spIProductOnPsnNode,
                                     QKTIPdmNode_var* pspIPdmNodeOnCatiaFileNode);
  // The placement comparison of one child; with an index of the multi-quantity list (relation
  // object -> 1-based position, kept in step with the list) entries are found without a walk.
  struct MultiQtyRelIndex;
  static HRESULT GetTrafoInfoOfPsnNodeChild(const CATIProduct_var& spIProductOnPsnNodeChild,
                                            QKTIPdmNode_var* pspIPdmNodeOnRelation,
                                            CATMathTransformation** ppRelativePosition,
                                            CATListValQKTPartToPartRelInstanceInfo* pMultiQtyRelInfo,
                                            MultiQtyRelIndex* pIndex);
  // Whether the relation node object is the relation of an entry; its 1-based position.
  static HRESULT PdmRelNodeAlreadyExistsInList(const QKTIPdmNode_var& spIPdmNodeOnMultiQtyRelNode,
                                               const CATListValQKTPartToPartRelInstanceInfo& MultiQtyRelInfo,
                                               unsigned char* pbExists, int* pIndex);

  QKTPsnTreeUtil() = delete;

 public:
  // ---- Edits of the product structure ----------------------------------------------------------

  // Sets the user-defined property of the reference whose own name (the text after the last
  // backslash of its name) is the given one, or creates it; *pbChanged (may be null) is set only
  // when something was written. A product without user-defined properties: plain failure.
  static HRESULT SetUserDefinedPropertyValue(const CATUnicodeString& usPropertyName,
                                             const CATUnicodeString& usPropertyValue,
                                             CATIProduct_var* pspIProductOnReference, unsigned char* pbChanged);
  // Writes the CATIA data the schema selects ("updateCatiaUserDefinedProperties") into the
  // user-defined properties of the reference: the host level for every reference, mass, volume,
  // density and area ("%g") for a CATPart.
  static HRESULT UpdateUserDefinedPropertyValues(CATIProduct_var* pspIProductOnReference);
  // Whether the product is hidden; one whose show flag cannot be read counts as shown.
  static bool IsHidden(const CATIProduct_var& ispIProduct);
  // Shows or hides the product; nothing is written and nothing redrawn when it already is so.
  static HRESULT SetShowFlag(const unsigned char& ibShow, CATIProduct_var* pspIProductOnPsnNode);
  // SetShowFlag on each node while the hide/show option is on.
  static HRESULT SetShowFlagsIfEnabled(const unsigned char& ibShow, CATListValCATBaseUnknown_var* pPsnNodes);
  // From the root down through shown products: shows the products that have a PDM
  // product-structure node, hides the others and does not descend below them.
  static HRESULT UpdatePsnNodeShowStates(CATIProduct_var* pspIProductOnRootPsnNode);
  // Activates the product's default shape representation when none is active, or deactivates
  // the active one; a product without active one deactivates those of all its descendants.
  static HRESULT SetActivateFlag(const unsigned char& ibActivate, CATIProduct_var* pspIProductOnPsnNode);
  // Switches the product to the design work mode through its automation (CATIAProduct); a
  // product without that interface stays as it is.
  static void SetDesignWorkMode(const CATIProduct_var& spIProduct);
  // Replaces the child instance by an instance of the root product of the file (this instance
  // only); the child handle then holds the new product and the father's reference document is
  // marked changed.
  static HRESULT ReplaceProduct(CATIProduct_var& spIProductOnFatherNode, const CATUnicodeString& usFilePath,
                                CATIProduct_var* pspIProductOnChildNode);
  // Renames the instance in its father's context; the current name renames nothing.
  static HRESULT SetInstanceName(const CATUnicodeString& usNewInstanceName, CATIProduct_var* pspIProduct);
  // Sets the dirty flag of the document of the product's reference, and with ibFathersToo of
  // every father's up to the top of the structure; a reference without document ends the walk.
  static HRESULT SetDirtyFlagToReferenceDocument(const unsigned char& ibDirty, CATIProduct_var* pspIProduct,
                                                 const unsigned char& ibFathersToo);
  // Writes the values of the PDM object that the structure node stands for into the product's
  // reference (loaded when it is not), with PDM values overwriting the CATIA ones; the
  // write-standard-properties switch is on only for this call, whatever way it ends.
  static HRESULT SetPdmPropertiesToPsnNode(const QKTIPdmNode_var& spIPdmNodeOnProdStrucNode,
                                           CATIProduct_var* pspIProductOnPsnNode);

  // ---- Attaching products from files -----------------------------------------------------------

  // Puts a new child below the parent's reference: a further instance of the product of that
  // part number in the session, a new component (bCreateNewComponent, "CATProduct"/"CATPart"),
  // a new empty product (add-temp mode, "CATProduct"), or the root product of the child's file
  // (usCatiaFileNameOfChildNode, else "<part number>.<type>") opened from the directory or the
  // exchange map; for "cgr" and "model" a new product whose shape representation is the file of
  // the exchange map. The parent's reference must be a CATProduct unless in add-temp mode. On
  // success the reference documents up to the root are marked changed and the child is recorded
  // as created at load. Refusals listed in the information list end with a plain failure.
  static HRESULT AttachPsnNode(const CATUnicodeString& usCatiaDocTypeOfChildNode,
                               const CATUnicodeString& usCatiaPartNumberOfChildNode,
                               const CATUnicodeString& usCatiaFileNameOfChildNode, const unsigned char& bAddTempMode,
                               CATIProduct_var* pspIProductOnParentPsnNode,
                               CATIProduct_var* pspIProductOnNewChildPsnNode, unsigned char bCreateNewComponent,
                               const CATUnicodeString& usChildNodeDocumentDirectory);
  // A new product of the part number below the parent whose shape representation of that name
  // is the file; only the parent's reference document is marked changed.
  static HRESULT AttachShapeRepNodeFromFile(const CATUnicodeString& usShapeName,
                                            const CATUnicodeString& usPathToChildNodeDocument,
                                            const CATUnicodeString& usPartNumber,
                                            CATIProduct_var* pspIProductOnParentPsnNode,
                                            CATIProduct_var* pspIProductOnNewPsnNode);

  // ---- Non-BOM reference children --------------------------------------------------------------

  // Stores the part numbers of the product's non-BOM reference children in the session index as
  // the list at load of its part number; nothing for a product whose node type is not CATProduct.
  static HRESULT SetCurrentNonBomRefChildPartNumbers(const CATIProduct_var& spIProductOnPsnNode);
  // The part numbers of the list at load of usPartNumber that the product no longer has.
  static HRESULT GetDeletedNonBomRefChildPartNumbers(const CATIProduct_var& spIProductOnPsnNode,
                                                     const CATUnicodeString& usPartNumber,
                                                     CATListValCATUnicodeString* pPartNumbers);

 private:
  static HRESULT GetCurrentNonBomRefChildPartNumbers(const CATIProduct_var& spIProductOnPsnNode,
                                                     CATListValCATUnicodeString* pPartNumbers);
};

#endif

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

 private:
  QKTPsnTreeUtil() = delete;
};

#endif

// What every node of the client's copy of the PDM graph offers: its rep nodes, its class and
// description, its "QktInfo" entries, its schema definition, its container and its PDM key.
//
// Interface identifier: IID_QKTIPdmNode; handle: QKTIPdmNode_var.
#ifndef QKTIPdmNode_h
#define QKTIPdmNode_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

// Forward declarations suffice because the header needs no size or member of these types; files
// that use the lists or the schema node include their headers.
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class QKTIPdmNodeCont_var;
class QKTIRepNodeCont_var;
class QKTSchemaNode;

CATDeclareHandler(QKTIPdmNode, CATBaseUnknown)

class QKTIPdmNode : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTIPdmNode();
  QKTIPdmNode(const QKTIPdmNode& iOther);
  QKTIPdmNode& operator=(const QKTIPdmNode& iOther);
  ~QKTIPdmNode() override;

  // Operations shared by every PDM node (object and relation nodes repeat them in this order).
  virtual HRESULT GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) = 0;
  // Because object and relation nodes repeat this block in the same order, a change to a signature
  // or its position here has to be carried over to both of them.
  virtual HRESULT GetPdmClass(CATUnicodeString* pusPdmClass) = 0;
  virtual HRESULT GetRepNodes(CATListValCATBaseUnknown_var* pListOfRepNodes,
                              const QKTIRepNodeCont_var& ispIRepNodeCont) = 0;
  virtual HRESULT RedrawRepNodes(const unsigned char& ibRedrawAllChildren) = 0;
  virtual HRESULT PreselectRepNodes() = 0;
  // Both flags are references to the same type, so a swapped pair compiles: the first switches
  // highlighting, the second extends it to relation children.
  virtual HRESULT HighlightRepNodes(const unsigned char& ibHighlightFlag,
                                    const unsigned char& ibHighlightRelationChildren) = 0;
  virtual HRESULT GetClassName(CATUnicodeString* pusClassName) = 0;
  virtual HRESULT GetDescriptionString(CATUnicodeString* pusDescriptionString) = 0;
  // The three overloads differ in the type of the second argument, which selects the form: flag,
  // list or text. A plain nullptr there fits all three and is rejected as ambiguous. In this flag
  // form pbAttrValue and pbFound are both unsigned char pointers, so mixing them up goes
  // unnoticed.
  virtual HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, unsigned char* pbAttrValue,
                             const unsigned char& ibReportMissing, unsigned char* pbFound,
                             const unsigned char& ibEmptyCountsAsFound) = 0;
  virtual HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, CATListValCATUnicodeString* pAttrValues,
                             const unsigned char& ibReportMissing, unsigned char* pbFound,
                             const unsigned char& ibEmptyCountsAsFound) = 0;
  // pbFound separates a missing entry from an empty one, and ibEmptyCountsAsFound decides on which
  // side an empty value falls. Read the flag before relying on the text.
  virtual HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue,
                             const unsigned char& ibReportMissing, unsigned char* pbFound,
                             const unsigned char& ibEmptyCountsAsFound) = 0;
  // The value is passed as text even for entries that are later read through the flag or list
  // overload of GetQktInfoAttr.
  virtual HRESULT SetQktInfoAttr(const CATUnicodeString& usAttrName, const CATUnicodeString& iusAttrValue) = 0;
  virtual HRESULT GetQktInfoAttr(const CATUnicodeString& iusAttrName, unsigned char* pbAttrValue,
                                 const unsigned char& ibReportMissing, unsigned char* pbFound,
                                 const unsigned char& ibEmptyCountsAsFound) = 0;
  virtual HRESULT GetQktInfoAttr(const CATUnicodeString& iusAttrName, CATListValCATUnicodeString* pAttrValues,
                                 const unsigned char& ibReportMissing, unsigned char* pbFound,
                                 const unsigned char& ibEmptyCountsAsFound) = 0;
  virtual HRESULT GetQktInfoAttr(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue,
                                 const unsigned char& ibReportMissing, unsigned char* pbFound,
                                 const unsigned char& ibEmptyCountsAsFound) = 0;
  // Needs two names: the entry first, then the XML attribute on that entry. Both are strings, so
  // their order is not checked.
  virtual HRESULT GetQktInfoAttrXmlAttrVal(const CATUnicodeString& iusEntryName,
                                           const CATUnicodeString& iusXmlAttrName,
                                           CATUnicodeString* pusXmlAttrValue) = 0;
  // Stores a raw pointer, which does not keep the schema node alive; the schema node has to
  // outlast its use through GetSchemaNodePtr.
  virtual HRESULT SetSchemaNodePtr(QKTSchemaNode* pSchemaNode) = 0;
  virtual HRESULT GetSchemaNodePtr(QKTSchemaNode** ppSchemaNode) = 0;
  virtual HRESULT SetPdmNodeContainer(const QKTIPdmNodeCont_var& ispIPdmNodeCont) = 0;
  virtual HRESULT GetPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) = 0;
  virtual HRESULT IsAffectedByCurrentAction(unsigned char* pbIsAffected) = 0;
  // Takes no key, so the implementation has to form it from what the node already holds.
  virtual HRESULT SetPdmKey() = 0;
  // Returns a reference and no HRESULT, so failure cannot be reported here. Copy the text if it is
  // needed beyond the node's lifetime.
  virtual const CATUnicodeString& GetPdmKey() = 0;
  // Equal hashes do not prove equal keys; confirm a match with GetPdmKey.
  virtual unsigned int GetPdmKeyHash() = 0;
};

#endif

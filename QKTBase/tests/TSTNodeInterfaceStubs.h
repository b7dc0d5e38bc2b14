// Stub implementations of the node interfaces for test doubles: every operation answers
// E_NOTIMPL (a value getter its empty value), so a double overrides only what a test drives.
#ifndef TSTNodeInterfaceStubs_h
#define TSTNodeInterfaceStubs_h

#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNodeCont.h"

// Base for test doubles that answer QKTINodeAttributes. A derived double overrides the operations
// its test drives; the rest fail with E_NOTIMPL, which FAILED() catches, so code under test that
// strays into an undriven operation takes its error path. The failing operations leave their
// output arguments untouched, so a caller sees whatever it put there before the call. Parameter
// names are kept to mirror the interface signatures, although the bodies use none of them.
class TSTStubNodeAttributes : public QKTINodeAttributes {
 public:
  // The interface returns the hash by const reference, so the value needs storage that outlives
  // the call; a function-local static gives that where a plain "return 0" would bind to a
  // temporary. The same zero is shared by all instances. A double that overrides GetKey and not
  // this, as TSTERepNodeAttributes does, reports hash 0 whatever its key is.
  const unsigned int& GetKeyHash() override { static const unsigned int zero = 0; return zero; }
  HRESULT SetKey(const CATUnicodeString& iusKey) override { return E_NOTIMPL; }
  // Setter and getter are independent stubs with no field behind them: a double that needs a key
  // to be read back must override both, or override the getter with a key held elsewhere.
  HRESULT GetKey(CATUnicodeString* pusKey) override { return E_NOTIMPL; }
  HRESULT SetXmlElement(const CATIDOMElement_var& ispIDOMElement) override { return E_NOTIMPL; }
  // On failure the handle passed in keeps its former element; a test that reuses one handle for
  // several calls should reset it, or it may read the element of an earlier call.
  HRESULT GetXmlElement(CATIDOMElement_var* pspIDOMElement) override { return E_NOTIMPL; }
  HRESULT SetAttributeAsXmlNode(const CATIDOMElement_var& ispIDOMElementOnAttribute) override { return E_NOTIMPL; }
  HRESULT GetAllAttributeNames(CATListValCATUnicodeString* pNames) override { return E_NOTIMPL; }
  HRESULT AttributeIsDefined(const CATUnicodeString& iusAttrName, unsigned char* pbAttributeIsDefined) override { return E_NOTIMPL; }
  // The pointer behind ppNodeAttr is not set to null here, so a caller has to check the result
  // before it uses the pointer. The same holds for the typed Get...AttributePtr operations below.
  HRESULT GetAttribute(const CATUnicodeString& iusAttrName, QKTNodeAttr** ppNodeAttr) override { return E_NOTIMPL; }
  HRESULT GetAttributeDataType(const CATUnicodeString& iusAttrName, CATUnicodeString* pusDataType) override { return E_NOTIMPL; }
  HRESULT GetStringAttributeNames(CATListValCATUnicodeString* pNames) override { return E_NOTIMPL; }
  HRESULT SetStringAttributeValue(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue) override { return E_NOTIMPL; }
  // An override has to repeat the two trailing flags as plain unsigned char by value, while other
  // interfaces in this file take their flags by const reference. The override keyword turns a
  // mismatch into a compile error instead of a silent new overload.
  HRESULT GetStringAttributeValue(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue, unsigned char ibUseFirstSimpleListValue, unsigned char ibUseDataSourceDisplayText) override { return E_NOTIMPL; }
  HRESULT GetStringAttributeValues(CATListValCATUnicodeString* pValues) override { return E_NOTIMPL; }
  HRESULT GetStringAttributePtr(const CATUnicodeString& iusAttrName, QKTStringAttr** ppStringAttr) override { return E_NOTIMPL; }
  // The list is neither filled nor emptied. A caller that ignores the result and loops over the
  // list walks the entries it already held, and none if the list was new.
  HRESULT GetStringAttributes(CATListPtrQKTStringAttr* pStringAttrs) override { return E_NOTIMPL; }
  HRESULT GetSimpleListAttributeNames(CATListValCATUnicodeString* pNames) override { return E_NOTIMPL; }
  HRESULT GetSimpleListAttributePtr(const CATUnicodeString& iusAttrName, QKTSimpleListAttr** ppSimpleListAttr) override { return E_NOTIMPL; }
  HRESULT GetSimpleListAttributes(CATListPtrQKTSimpleListAttr* pSimpleListAttrs) override { return E_NOTIMPL; }
  HRESULT GetNameValueListAttributeNames(CATListValCATUnicodeString* pNames) override { return E_NOTIMPL; }
  HRESULT GetNameValueListAttributePtr(const CATUnicodeString& iusAttrName, QKTNameValueListAttr** ppNameValueListAttr) override { return E_NOTIMPL; }
  HRESULT GetNameValueListAttributes(CATListPtrQKTNameValueListAttr* pNameValueListAttrs) override { return E_NOTIMPL; }
  HRESULT GetTableAttributeNames(CATListValCATUnicodeString* pNames) override { return E_NOTIMPL; }
  HRESULT GetTableAttributePtr(const CATUnicodeString& iusAttrName, QKTTableAttr** ppTableAttr) override { return E_NOTIMPL; }
  HRESULT GetTableAttributes(CATListPtrQKTTableAttr* pTableAttrs) override { return E_NOTIMPL; }
  HRESULT GetObjectAttributeNames(CATListValCATUnicodeString* pNames) override { return E_NOTIMPL; }
  HRESULT GetObjectAttributePtr(const CATUnicodeString& iusAttrName, QKTObjectAttr** ppObjectAttr) override { return E_NOTIMPL; }
  HRESULT GetObjectAttributes(CATListPtrQKTObjectAttr* pObjectAttrs) override { return E_NOTIMPL; }
  // Both this and SetStringAttributeValue fail without storing anything, so a later
  // GetStringAttributeValue on the same double cannot show what was written.
  HRESULT AddStringAttributeValue(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue) override { return E_NOTIMPL; }
  // There are two overloads, one limited to a list of attribute names and one without it. A
  // derived double that overrides just one hides the other for calls made through the derived
  // type; calls through QKTINodeAttributes still reach both.
  HRESULT ToXmlString(const CATListValCATUnicodeString& iAttributeNames, CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml, const CATUnicodeString& iusOpeningTagText, const CATUnicodeString& iusElementName) override { return E_NOTIMPL; }
  HRESULT ToXmlString(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml, const CATUnicodeString& iusOpeningTagText, const CATUnicodeString& iusElementName) override { return E_NOTIMPL; }
  HRESULT SetCatiaAttribute(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue) override { return E_NOTIMPL; }
  HRESULT GetCatiaAttribute(const CATUnicodeString& iusAttrName, CATUnicodeString* pusValue) override { return E_NOTIMPL; }
  // Names and values travel as two separate lists here. An override that stores them should pair
  // them by position, and the matching getter below should fill both lists in the same order.
  HRESULT SetCatiaAttributes(const CATListValCATUnicodeString& iNames, const CATListValCATUnicodeString& iValues) override { return E_NOTIMPL; }
  HRESULT GetCatiaAttributes(CATListValCATUnicodeString* pNames, CATListValCATUnicodeString* pValues) override { return E_NOTIMPL; }
  HRESULT PrintCatiaAttributes() override { return E_NOTIMPL; }
};

// Base for doubles of a PDM object node. It repeats the common node operations that
// TSTStubPdmRelNode also has, since each class derives directly from its own interface and neither
// shares a stub base with the other. A change to a common signature therefore has to be made in
// both classes.
class TSTStubPdmObjNode : public QKTIPdmObjNode {
 public:
  HRESULT GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) override { return E_NOTIMPL; }
  HRESULT GetPdmClass(CATUnicodeString* pusPdmClass) override { return E_NOTIMPL; }
  // The result is a failure, not an empty list with S_OK. A test of code that treats "no rep
  // nodes" and "could not ask" differently has to override this to reach the first case.
  HRESULT GetRepNodes(CATListValCATBaseUnknown_var* pListOfRepNodes, const QKTIRepNodeCont_var& ispIRepNodeCont) override { return E_NOTIMPL; }
  HRESULT RedrawRepNodes(const unsigned char& ibRedrawAllChildren) override { return E_NOTIMPL; }
  HRESULT PreselectRepNodes() override { return E_NOTIMPL; }
  HRESULT HighlightRepNodes(const unsigned char& ibHighlightFlag, const unsigned char& ibHighlightRelationChildren) override { return E_NOTIMPL; }
  HRESULT GetClassName(CATUnicodeString* pusClassName) override { return E_NOTIMPL; }
  HRESULT GetDescriptionString(CATUnicodeString* pusDescriptionString) override { return E_NOTIMPL; }
  // Three overloads of GetQktAttr differ in the type of the value argument: a flag, a list of
  // strings or a single string. The compiler picks by that pointer type, so a double must override
  // the one the code under test calls; overriding the string form leaves the flag and list forms
  // at E_NOTIMPL. None of them writes pbFound, so the failure must be read from the result, not
  // from that flag.
  HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, unsigned char* pbAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, CATListValCATUnicodeString* pAttrValues, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  // Nothing is stored, so the three GetQktInfoAttr overloads below cannot return a value set here.
  // A double that wants set and get to agree has to supply the storage and override both sides.
  HRESULT SetQktInfoAttr(const CATUnicodeString& usAttrName, const CATUnicodeString& iusAttrValue) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttr(const CATUnicodeString& iusAttrName, unsigned char* pbAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttr(const CATUnicodeString& iusAttrName, CATListValCATUnicodeString* pAttrValues, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttr(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttrXmlAttrVal(const CATUnicodeString& iusEntryName, const CATUnicodeString& iusXmlAttrName, CATUnicodeString* pusXmlAttrValue) override { return E_NOTIMPL; }
  HRESULT SetSchemaNodePtr(QKTSchemaNode* pSchemaNode) override { return E_NOTIMPL; }
  // Neither this nor SetSchemaNodePtr keeps a pointer, so the stub holds no schema node and has no
  // ownership of one to settle when it is destroyed.
  HRESULT GetSchemaNodePtr(QKTSchemaNode** ppSchemaNode) override { return E_NOTIMPL; }
  HRESULT SetPdmNodeContainer(const QKTIPdmNodeCont_var& ispIPdmNodeCont) override { return E_NOTIMPL; }
  HRESULT GetPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) override { return E_NOTIMPL; }
  // The flag stays unwritten on failure; a caller that presets it to 0 and skips the result check
  // reads "not affected".
  HRESULT IsAffectedByCurrentAction(unsigned char* pbIsAffected) override { return E_NOTIMPL; }
  HRESULT SetPdmKey() override { return E_NOTIMPL; }
  // Returned by const reference, so the default-constructed string is a static that outlives the
  // call. This getter has no result code with which to report that it is a stub: a caller takes
  // the value for a real key, and all stub object nodes that do not override it share the same
  // one.
  const CATUnicodeString& GetPdmKey() override { static const CATUnicodeString empty; return empty; }
  // Constant like the key above, so the two agree. A double that overrides GetPdmKey should
  // override this as well if its test looks nodes up by hash, or differing keys will all report
  // hash 0.
  unsigned int GetPdmKeyHash() override { return 0; }
  HRESULT IsPdmRootNode(unsigned char* pbIsPdmRootNode) override { return E_NOTIMPL; }
  // Objects and relations come back in two lists, and both stay as they were on failure.
  // GetLeftNodes has the same signature, so a double for a graph walked in both directions needs
  // two overrides.
  HRESULT GetRightNodes(const CATUnicodeString& iusRelationClass, CATListValCATBaseUnknown_var* pObjNodes, CATListValCATBaseUnknown_var* pRelNodes, const QKTNodesToRetrieve& NodesToRetrieve, const unsigned char& ibIncludeDerivedRelationClasses, const CATListValCATUnicodeString& iObjectClassesToKeep, const unsigned char& ibNewestVersionsOnly) override { return E_NOTIMPL; }
  HRESULT GetLeftNodes(const CATUnicodeString& iusRelationClass, CATListValCATBaseUnknown_var* pObjNodes, CATListValCATBaseUnknown_var* pRelNodes, const QKTNodesToRetrieve& NodesToRetrieve, const unsigned char& ibIncludeDerivedRelationClasses, const CATListValCATUnicodeString& iObjectClassesToKeep, const unsigned char& ibNewestVersionsOnly) override { return E_NOTIMPL; }
  HRESULT ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml, const CATUnicodeString& iusOpeningTagText, const unsigned char& ibAddAdjacentXml) override { return E_NOTIMPL; }
  HRESULT GetClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override { return E_NOTIMPL; }
  HRESULT SetSchemaObjectPtr(QKTSchemaObject* pSchemaObject) override { return E_NOTIMPL; }
  HRESULT GetSchemaObjectPtr(QKTSchemaObject** ppSchemaObject) override { return E_NOTIMPL; }
  HRESULT RemoveAllAdjacentPdmRelNodes(const unsigned char& ibAdjacentRelNodesFlag, const unsigned char& ibRepTreeFlag) override { return E_NOTIMPL; }
  // The side is a plain int by value, unlike the flags of RemoveAllAdjacentPdmRelNodes, which are
  // const references.
  HRESULT RetrieveAdjacentRelationNodes(CATListValCATBaseUnknown_var* pAdjacentRelationNodes, int iSide) override { return E_NOTIMPL; }
};

// Base for doubles of a PDM relation node: the common node operations first, then those for its
// two ends and its relation class. Since this class implements QKTIPdmRelNode and not
// QKTIPdmObjNode, a double can be told from an object double by asking for the interface, as
// TSTERepNode does in RepresentsPdmObjNode and RepresentsPdmRelNode.
class TSTStubPdmRelNode : public QKTIPdmRelNode {
 public:
  HRESULT GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) override { return E_NOTIMPL; }
  HRESULT GetPdmClass(CATUnicodeString* pusPdmClass) override { return E_NOTIMPL; }
  HRESULT GetRepNodes(CATListValCATBaseUnknown_var* pListOfRepNodes, const QKTIRepNodeCont_var& ispIRepNodeCont) override { return E_NOTIMPL; }
  HRESULT RedrawRepNodes(const unsigned char& ibRedrawAllChildren) override { return E_NOTIMPL; }
  HRESULT PreselectRepNodes() override { return E_NOTIMPL; }
  HRESULT HighlightRepNodes(const unsigned char& ibHighlightFlag, const unsigned char& ibHighlightRelationChildren) override { return E_NOTIMPL; }
  HRESULT GetClassName(CATUnicodeString* pusClassName) override { return E_NOTIMPL; }
  HRESULT GetDescriptionString(CATUnicodeString* pusDescriptionString) override { return E_NOTIMPL; }
  // The overloads have to be overridden one by one, as in TSTStubPdmObjNode: the type of the value
  // pointer decides which is called.
  HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, unsigned char* pbAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, CATListValCATUnicodeString* pAttrValues, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT SetQktInfoAttr(const CATUnicodeString& usAttrName, const CATUnicodeString& iusAttrValue) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttr(const CATUnicodeString& iusAttrName, unsigned char* pbAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttr(const CATUnicodeString& iusAttrName, CATListValCATUnicodeString* pAttrValues, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttr(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue, const unsigned char& ibReportMissing, unsigned char* pbFound, const unsigned char& ibEmptyCountsAsFound) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttrXmlAttrVal(const CATUnicodeString& iusEntryName, const CATUnicodeString& iusXmlAttrName, CATUnicodeString* pusXmlAttrValue) override { return E_NOTIMPL; }
  HRESULT SetSchemaNodePtr(QKTSchemaNode* pSchemaNode) override { return E_NOTIMPL; }
  HRESULT GetSchemaNodePtr(QKTSchemaNode** ppSchemaNode) override { return E_NOTIMPL; }
  HRESULT SetPdmNodeContainer(const QKTIPdmNodeCont_var& ispIPdmNodeCont) override { return E_NOTIMPL; }
  HRESULT GetPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) override { return E_NOTIMPL; }
  HRESULT IsAffectedByCurrentAction(unsigned char* pbIsAffected) override { return E_NOTIMPL; }
  HRESULT SetPdmKey() override { return E_NOTIMPL; }
  // This static belongs to this function and is a different object from the one in
  // TSTStubPdmObjNode::GetPdmKey. The values are equal, the addresses are not, so compare keys by
  // value.
  const CATUnicodeString& GetPdmKey() override { static const CATUnicodeString empty; return empty; }
  unsigned int GetPdmKeyHash() override { return 0; }
  // The object node is not kept, so GetLeftObject still fails after a successful-looking sequence
  // of calls that ignores results. A relation double usable in a graph has to override the getters
  // for both ends.
  HRESULT SetLeftObject(const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft) override { return E_NOTIMPL; }
  HRESULT SetRightObject(const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight) override { return E_NOTIMPL; }
  HRESULT GetLeftObject(QKTIPdmObjNode_var* pspIPdmObjNodeOnLeft) override { return E_NOTIMPL; }
  HRESULT GetRightObject(QKTIPdmObjNode_var* pspIPdmObjNodeOnRight) override { return E_NOTIMPL; }
  // One call reports both ends. On failure neither string is written, so a caller never gets one
  // key without the other from this stub.
  HRESULT GetObjectKeys(CATUnicodeString* pusLeftObjKey, CATUnicodeString* pusRightObjKey) override { return E_NOTIMPL; }
  HRESULT GetRelationAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override { return E_NOTIMPL; }
  HRESULT GetLeftRelationshipAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override { return E_NOTIMPL; }
  HRESULT GetRightRelationshipAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override { return E_NOTIMPL; }
  HRESULT GetLeftRelationClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override { return E_NOTIMPL; }
  HRESULT GetRightRelationClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override { return E_NOTIMPL; }
  using CATBaseUnknown::IsA;
  // The interface's IsA takes a relation class and would hide the IsA inherited from
  // CATBaseUnknown; the using declaration above keeps the inherited overloads callable on this
  // type. Removing it would break calls that use the base form through this class. As a stub it
  // fails and leaves pbIsA unwritten, which is not the same as answering "no".
  HRESULT IsA(const CATUnicodeString& iusRelationClass, unsigned char* pbIsA) override { return E_NOTIMPL; }
  HRESULT SetSchemaRelationPtr(QKTSchemaRelation* pSchemaRelation) override { return E_NOTIMPL; }
  HRESULT GetSchemaRelationPtr(QKTSchemaRelation** ppSchemaRelation) override { return E_NOTIMPL; }
  // The last flag concerns the left object here, whereas the object node's ToXml has one for
  // adjacent XML in the same position. The types are identical, so the compiler will not notice if
  // an override is copied from one class to the other with its meaning unchanged.
  HRESULT ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml, const CATUnicodeString& iusOpeningTagText, const unsigned char& ibAddLeftObjectXml) override { return E_NOTIMPL; }
};

#endif

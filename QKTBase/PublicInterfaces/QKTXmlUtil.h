// XML documents of the add-in: parsing files and texts into host DOM documents, creating empty
// documents, writing nodes and texts as files of the exchange map, reading the entries of the
// record files, and writing the requests to the PDM service.
//
// Requests are built by appending to one text that the caller owns: the envelope head, the body
// fragments, the envelope tail. Every fragment is written through QKTXmlWriter, so every name,
// key, class and value (from the node model, the parameters, the schema or the server) is
// escaped exactly once and text stays UTF-8 throughout. A failed fragment leaves what it
// appended before the failure in the text; the caller abandons the request.
//
// Every operation is static, keeps no state and creates the host parser or writer it needs.
// Files of the exchange map are named by plain file names, which are checked
// (QKTFileUtil::JoinExternalFileName) before they are joined to the folder; files are written
// safely (a temporary file in the same folder, renamed over the target).
#ifndef QKTXmlUtil_h
#define QKTXmlUtil_h

#include "CATDataType.h"
#include "CATUnicodeString.h"

class CATIDOMCharacterData_var;
class CATIDOMDocument_var;
class CATIDOMElement_var;
class CATIDOMNode_var;
class CATIDOMNodeList_var;
class CATIXMLDOMDocumentBuilder_var;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class CATListValQKTCftResultMessage;
class CATListValQKTPdmMessage;
class CATListValQKTChangedCatiaPropertiesInfo;
class CATIProduct_var;
class CATMathTransformation;
class QKTDialogObjContainer;
class QKTINodeAttributes_var;
class QKTInvokeMethodContainer;
class QKTIPdmRelNode_var;

class QKTXmlUtil {
 public:
  // ---- Documents and files ----
  // Parses the file into the handle (validation off). A parse failure returns the parser's
  // failure, whose attached error names the file, the line and the parser's message.
  static HRESULT GetDomDocument(const CATUnicodeString& usFilePath, CATIDOMDocument_var* pspIDOMDocument);
  // Parses an XML text held in memory. A text wrapped in CDATA (one leading character,
  // "<![CDATA[" at position 1, the document, the closing "]]>" and then exactly one
  // (bTwoTrailingChars clear) or two (set) trailing characters) has the wrapper cut off the
  // caller's text in place before the parse; any other text, also one whose data holds a
  // CDATA section, is parsed unchanged.
  static HRESULT GetDomDocumentFromXmlString(CATUnicodeString* pusXmlString, CATIDOMDocument_var* pspIDOMDocument,
                                             const unsigned char& bTwoTrailingChars);
  // A new document whose document element is an empty element of that name.
  static HRESULT CreateEmptyDOMDocument(CATUnicodeString usRootElementName, CATIDOMDocument_var* pspIDOMDocument);
  // Writes the node (a document or any node below one) as a UTF-8 XML file of that name in the
  // exchange map; a folder part of the name is dropped; an existing file is replaced safely.
  static HRESULT WriteDomNodeToExMap(const CATIDOMNode_var& spIDOMNode, const CATUnicodeString& usFileName);
  // Parses the XML text (the XML declaration put in front unless it begins with "<?xml") and
  // writes the document as a file of that name in the exchange map.
  static HRESULT WriteXmlStringToExMapFile(const CATUnicodeString& usXmlString, const CATUnicodeString& usFileName);
  // Parses the file of that name in the given folder, or in the exchange map when pusDirPath is
  // null.
  static HRESULT GetDocumentInExchangeMap(const CATUnicodeString& usFileName, CATIDOMDocument_var* pspIDOMDocument,
                                          const CATUnicodeString* pusDirPath);
  // The parsed file of that name in the exchange map, or, when there is no such file, a new
  // document with the empty element "root" (nothing is written). A file that does not parse
  // is a failure.
  static HRESULT GetPersistentDomDocumentFromExMap(const CATUnicodeString& usFileName,
                                                   CATIDOMDocument_var* pspIDOMDocument);
  // The element and its subtree as XML text.
  static HRESULT WriteElementToString(const CATIDOMElement_var& spIDOMElement, CATUnicodeString* pusXmlString);

  // ---- Record-file readers ----
  // Appends, for each element of the list in order, its attributes "name",
  // "lastModificationDate", "localTimeStampAtDownload" and "localTimeStampAtLastPdmUpdate" to
  // the lists given (a null list is not read); an absent attribute gives the empty text.
  static HRESULT GetDownloadedFileInformation(const CATIDOMNodeList_var& spIDOMNodeList,
                                              CATListValCATUnicodeString* pFileNames,
                                              CATListValCATUnicodeString* pLastModificationDates,
                                              CATListValCATUnicodeString* pLocalTimeStampsAtDownload,
                                              CATListValCATUnicodeString* pLocalTimeStampsAtLastPdmUpdate);
  // Empties both lists, then appends for each element in order its "name" and its
  // "recentlyUsedValues" (the stored text, not split).
  static HRESULT GetUsedAttrValInformation(const CATIDOMNodeList_var& spIDOMNodeList,
                                           CATListValCATUnicodeString* pAttrNames,
                                           CATListValCATUnicodeString* pAttrValues);

  // ---- Element access ----
  // The first child of the node that is a text or CDATA section; no such child is a failure
  // without an error object.
  static HRESULT GetCharacterChildNode(const CATIDOMNode_var& spIDOMNode,
                                       CATIDOMCharacterData_var* pspIDOMCharacterData);
  // The data of the node's first text or CDATA child, untrimmed; the empty text when it has
  // none (also for a null node).
  static HRESULT GetCharData(const CATIDOMNode_var& spIDOMNode, CATUnicodeString* pusCharData);
  // Empties the list, then collects the direct child elements with the tag, in document order;
  // with an attribute name only those carrying it, and with a value too only those whose
  // attribute equals it.
  static HRESULT GetElements(const CATIDOMElement_var& spIDOMElement, const CATUnicodeString& usTagName,
                             const CATUnicodeString& usAttrName, const CATUnicodeString& usAttrValue,
                             CATListValCATBaseUnknown_var* pElements);
  // The only element with the tag: the document element (bOnlyDirectChildren set) or any
  // element of the document. None or several: a failure without an error object.
  static HRESULT GetSingleChildElement(const CATIDOMDocument_var& spIDOMDocument, const CATUnicodeString& usTagName,
                                       CATIDOMElement_var* pspIDOMElement, const unsigned char& bOnlyDirectChildren);
  // Empties the list, then appends the attribute's value of every direct child element with the
  // tag that carries it, in document order (children without it give no entry).
  static HRESULT GetRecurringChildElementAttrValues(const CATIDOMElement_var& spIDOMElement,
                                                    const CATUnicodeString& usChildTagName,
                                                    const CATUnicodeString& usAttrName,
                                                    CATListValCATUnicodeString* pListAttrValues);
  // The attribute of the first direct child element with the tag; later children with the tag
  // are not looked at. A missing child or attribute: with bRequired set, the parsing-error report
  // and the user error "element missing" naming the child tag or the attribute; else success
  // with the caller's text unchanged.
  static HRESULT GetChildElementAttrValue(const CATIDOMElement_var& spIDOMElement,
                                          const CATUnicodeString& usChildTagName,
                                          const CATUnicodeString& usChildAttrName, CATUnicodeString* pusChildAttrValue,
                                          unsigned char bRequired);
  // The same for the first direct child element with the tag when the caller has found it
  // already (a null spIDOMChild: there is none).
  static HRESULT GetChildElementAttrValue(const CATIDOMElement_var& spIDOMElement,
                                          const CATIDOMElement_var& spIDOMChild,
                                          const CATUnicodeString& usChildTagName,
                                          const CATUnicodeString& usChildAttrName, CATUnicodeString* pusChildAttrValue,
                                          unsigned char bRequired);
  // Appends the element's path to the text: one line per element from the document element
  // down, each "<name attr=value ...> " and a line feed.
  static HRESULT GetElementPath(const CATIDOMElement_var& spIDOMElement, CATUnicodeString* pusPath);
  // With tracing on, prints the report of an element that failed to parse: the reason and the
  // element's path. Raises no error of its own.
  static HRESULT OutputParsingError(const CATIDOMElement_var& spIDOMElement, CATUnicodeString usReason);
  // Removes the direct children that GetElements selects with the same arguments, in document
  // order; children removed before a failing removal stay removed.
  static HRESULT RemoveElements(const CATIDOMElement_var& spIDOMElement, const CATUnicodeString& usTagName,
                                const CATUnicodeString& usAttrName, const CATUnicodeString& usAttrValue);
  // The only element with the tag below the element: among all descendants, or, with
  // bOnlyDirectChildren set, among the direct children (deeper ones never count). None or
  // several: a failure without an error object, the handle unchanged.
  static HRESULT GetSingleChildElement(const CATIDOMElement_var& spIDOMElement, const CATUnicodeString& usTagName,
                                       CATIDOMElement_var* pspIDOMElementOnChildNode,
                                       const unsigned char& bOnlyDirectChildren);
  // The "type" of an attribute element (an empty value included); "GenericString" without one.
  static HRESULT GetNodeAttributeDataType(const CATIDOMElement_var& spIDOMElement, CATUnicodeString* pusDataType);
  // Whether the element has the attribute, and its value when pusXmlAttrValue is given (only
  // written when the attribute is there).
  static HRESULT XmlNodeHasAttribute(const CATIDOMElement_var& spIDOMElement, const CATUnicodeString& usXmlAttrName,
                                     unsigned char* pbHasAttribute, CATUnicodeString* pusXmlAttrValue);
  // Empties the list, then appends the non-empty character data of every descendant element
  // with the tag (the element itself excluded), in document order.
  static HRESULT GetRecurringElementCharData(const CATIDOMElement_var& spIDOMElement, const CATUnicodeString& usTagName,
                                             CATListValCATUnicodeString* pCharDataList);
  // The character data of the only descendant element with the tag; the empty text when there
  // is none. Several: the parsing-error report and a failure without an error object.
  static HRESULT GetElementCharData(const CATIDOMElement_var& spIDOMElement, const CATUnicodeString& usTagName,
                                    CATUnicodeString* pusCharData);
  // The only direct child "a" whose "name" is the attribute name. None or several: a failure
  // without an error object, the handle unchanged.
  static HRESULT GetSingleAttributeElement(const CATIDOMElement_var& spIDOMElement, const CATUnicodeString& usAttrName,
                                           CATIDOMElement_var* pspIDOMElementOnAttribute);

  // ---- Element writing ----
  // Sets the data of the element's first text or CDATA child, or appends a new text node.
  static HRESULT SetCharDataToXmlNode(const CATUnicodeString& usCharData, CATIDOMElement_var* pspIDOMElement);
  // Appends a new element with the tag as the parent's last child; with character data unless
  // it is empty. The new-child handle must be null on entry.
  static HRESULT CreateChildNode(const CATUnicodeString& usTagName, const CATUnicodeString& usCharData,
                                 CATIDOMElement_var* pspIDOMElementOnParent, CATIDOMElement_var* pspIDOMElementOnChild);
  // Appends a "v" holding the value (no text child for an empty value) as the parent's last
  // child. The position is the caller's count of the value; it does not change the result.
  static HRESULT AppendNewValueNode(const CATUnicodeString& usValue, int iPosition,
                                    CATIDOMElement_var* pspIDOMElementOnParent);
  // The same, the new "v" with the attribute "name".
  static HRESULT AppendNewNameValueNode(const CATUnicodeString& usName, const CATUnicodeString& usValue, int iPosition,
                                        CATIDOMElement_var* pspIDOMElementOnParent);

  // ---- Parser ----
  // A new DOM builder and its read options (the lists are emptied first): validation off.
  // A builder that cannot be created is a failure without an error object.
  static HRESULT CreateXmlParser(CATIXMLDOMDocumentBuilder_var* pspIXMLDOMDocumentBuilder,
                                 CATListValCATUnicodeString* pReadOptionNames,
                                 CATListValCATUnicodeString* pReadOptionValues);

  // ---- Response readers ----
  // Appends the messages of the response's single "pdmMessages" element (each "pdmMessage":
  // its character data and its "type"), in document order. Without exactly one "pdmMessages"
  // nothing is appended; a message with empty text is skipped.
  static HRESULT GetMessagesFromPdm(const CATIDOMDocument_var& spIDOMDocument, CATListValQKTPdmMessage* pMessagesFromPdm);
  // The only direct child "function" of the response's document element; a missing document
  // element and none or several "function" elements are failures.
  static HRESULT GetSingleFunctionXmlNode(const CATIDOMDocument_var& spIDOMDocument,
                                          CATIDOMElement_var* pspIDOMElementOnFunctionNode);
  // The only direct child "o" of the response's "function"; none or several are failures.
  static HRESULT GetSingleObjectXmlNode(const CATIDOMDocument_var& spIDOMDocument,
                                        CATIDOMElement_var* pspIDOMElementOnObject);
  // Empties the list, then appends the result objects of a "dynamicInvoke" function element:
  // for every direct child "output" (whose only child node must be an "argument" element) all
  // child nodes of its "argument", in document order.
  static HRESULT GetOutArgObjectsOfInvokeFunction(const CATIDOMElement_var& spIDOMElementOnFunctionNode,
                                                  CATListValCATBaseUnknown_var* pspINodeList);
  // The character data of the only "return" below the document element; the empty text without
  // one; several are a failure.
  static HRESULT GetPdmResponseReturnString(const CATIDOMDocument_var& spIDOMDocument, CATUnicodeString* pusReturn);
  // The same for a response file of the exchange map (a folder part of the name is dropped).
  static HRESULT GetPdmResponseReturnString(const CATUnicodeString& usFileName, CATUnicodeString* pusReturn);

  // ---- Client file transceiver ----
  // Appends one result per "message" of the file's single "messages" element (a direct child of
  // the document element): its "id", "fileName", "result" and "message". The file lies in the
  // given folder, or in the exchange map when pusDirPath is null. The list is not emptied.
  static HRESULT ReadCftResponse(const CATUnicodeString& usFileName, CATListValQKTCftResultMessage* pCftResultMessages,
                                 const CATUnicodeString* pusDirPath);

  // ---- Request envelope and CATIA fragments ----
  // The head: the XML declaration and a line feed, the "request" start tag with the PDM
  // customization of the session and a line feed, the "function" start tag with the function
  // name and the information text ("-" when it is empty); no line feed after it.
  static HRESULT OpenXmlRequest(const CATUnicodeString& usFunctionName, CATUnicodeString* pusXmlRequest,
                                const CATUnicodeString& usInformation);
  // The tail: "</function></request>".
  static HRESULT CloseXmlRequest(CATUnicodeString* pusXmlRequest);
  // A placement as "<catiaMatrix>", a line feed, the sixteen elements "CatiaMatrix11" to
  // "CatiaMatrix44" (row by row; the twelve coefficients, 0 in the fourth column of rows 1 to 3,
  // 1 in "CatiaMatrix44"; "%.16g" with a decimal point whatever the locale), "</catiaMatrix>"
  // and a line feed.
  static HRESULT AddCatiaMatrixToXml(const CATMathTransformation& Trafo, CATUnicodeString* pusXmlRequest);
  // One CATIA property as an attribute element; the name must not be empty.
  static HRESULT AddCatiaPropertyAttrToXml(const CATUnicodeString& usPropName, const CATUnicodeString& usPropValue,
                                           CATUnicodeString* pusXmlRequest);
  // The product's CATIA properties as "catiaProperties": the six standard ones (part number,
  // nomenclature, definition, reference description, revision, reference file name), then the
  // user-defined ones; every name and value escaped once. With a wrapper tag the element goes
  // inside "<TAG modified="true|false" >" (whether the product's document is dirty).
  static HRESULT CatiaPropertiesToXml(const CATIProduct_var& spIProduct, CATUnicodeString* pusXmlString,
                                      const CATUnicodeString& usWrapperTag);

  // ---- Node fragments ----
  // The node's string attribute of that name (read with data-source display texts) as an
  // attribute element; nothing when the value is empty, also when the read failed. The two
  // differ only in their names.
  static HRESULT AddKeyAttributeToXml(const CATUnicodeString& usAttrName, const QKTINodeAttributes_var& spINodeAttributes,
                                      CATUnicodeString* pusXmlRequest);
  static HRESULT AddObjectClassToXml(const CATUnicodeString& usAttrName, const QKTINodeAttributes_var& spINodeAttributes,
                                     CATUnicodeString* pusXmlRequest);
  // The relation's left relation class, resp. left relationship, under the attribute name of
  // the schema's setting; nothing when the value is empty.
  static HRESULT AddLeftRelationClassAttrToXml(const QKTIPdmRelNode_var& spIPdmRelNode, CATUnicodeString* pusXmlRequest);
  static HRESULT AddLeftRelationshipAttrToXml(const QKTIPdmRelNode_var& spIPdmRelNode, CATUnicodeString* pusXmlRequest);
  // The key element and the class element of a node: for an object node under the schema's
  // class attribute name, for a relation node under its relation attribute name.
  static HRESULT AddKeyAndClassAttributesToXml(const QKTINodeAttributes_var& spINodeAttributes,
                                               CATUnicodeString* pusXmlRequest);

  // The sides of a relation as the parameters hold them, for a relation to create or a
  // part-to-file relation: four attribute elements under the schema's names, in the order left
  // class, left relationship, right class, right relationship, also when a value is empty.
  static HRESULT AddCreateRelationInfoToXml(const QKTDialogObjContainer& DialogObjectContainer,
                                            CATUnicodeString* pusXmlRequest);
  static HRESULT AddRelatePartToFileInfoToXml(const QKTDialogObjContainer& DialogObjectContainer,
                                              CATUnicodeString* pusXmlRequest);

  // ---- Requests ----
  // The whole request of one PDM function: head, the function's body, tail. "count" is sent as
  // "query" with onlyCount set. A name outside the request functions is a failed precondition
  // (nothing is written); a schema name that the body needs and the schema leaves empty fails
  // without an error object, or as a failed precondition for the bodies that cannot do without.
  static HRESULT CreateRequestXml(const CATUnicodeString& usFunctionName, const QKTINodeAttributes_var& spINodeAttributes,
                                  const QKTDialogObjContainer& DialogObjectContainer, CATUnicodeString* pusXmlRequest);
  // The same with the product of an item creation ("createItem", "createItemDP",
  // "contextCreateItem"): a product that is given writes its CATIA properties in place of the
  // container's property set; a property of it that cannot be read fails the request. The other
  // functions do not read it.
  static HRESULT CreateRequestXml(const CATUnicodeString& usFunctionName, const QKTINodeAttributes_var& spINodeAttributes,
                                  const QKTDialogObjContainer& DialogObjectContainer, CATUnicodeString* pusXmlRequest,
                                  const CATIProduct_var& spIProduct);
  // The update of changed CATIA values: one "o" per record with the node's key, class (and left
  // relation elements) and its changed properties; one "o" per node of the parameters with its
  // placement (only when the parameters hold one placement per node) and "CatiaUnit" 1.0; one
  // "o" per multi-quantity relation with its instances. An empty key or class attribute name of
  // the schema fails without an error object.
  static HRESULT CreateUpdateRequestXml(const CATUnicodeString& usFunctionName,
                                        const CATListValQKTChangedCatiaPropertiesInfo& ChangedProperties,
                                        const QKTDialogObjContainer& DialogObjectContainer,
                                        CATUnicodeString* pusXmlRequest);
  // The request of the sub-part synchronization of one part: the part node's own element, then
  // in "children" one element per additional child of the parameters (the child node's element
  // with action="create", holding its placement and CATIA properties for a single relation, its
  // relation instances for a multi-quantity relation, a relation marker and the parameters'
  // dialog block) and one "r" with action="delete" per missing child (key, relation class, left
  // relation class and relationship, and for a "multi" relation its CATIA properties). An empty
  // key, relation, left relation class or left relationship attribute name of the schema fails
  // without an error object.
  static HRESULT CreateSynchronizeSubPartRequestXml(const CATUnicodeString& usFunctionName,
                                                    const QKTINodeAttributes_var& spINodeAttributesOnPart,
                                                    const QKTDialogObjContainer& DialogObjectContainer,
                                                    CATUnicodeString* pusXmlRequest);
  // The "dynamicInvoke" request of a prepared server method call.
  static HRESULT CreateInvokeXml(const QKTInvokeMethodContainer& InvokeMethodContainer, CATUnicodeString* pusXmlRequest);

 private:
  // "NodeType" ("OBJECT" or "RELATION"), for a relation after "Left" and "Right" (the end keys).
  static HRESULT AddNodeTypeToXml(const QKTINodeAttributes_var& spINodeAttributes, CATUnicodeString* pusXmlRequest);
  // "QktUploadFileName": the node's "QktInfo" entry "CatiaFileName".
  static HRESULT AddFileNameToXml(const QKTINodeAttributes_var& spINodeAttributes, CATUnicodeString* pusXmlRequest);
  // The node's "QktInfo" list as a "GenericNameValueList" attribute element.
  static HRESULT AddQktInfoToXml(const QKTINodeAttributes_var& spINodeAttributes, CATUnicodeString* pusXmlRequest);
  // "<r>" with the expand relation class, relationship, expected object class and additional
  // information of the parameters, "</r>".
  static HRESULT AddRelationObjectToXml(const CATUnicodeString& usRelationAttr, const CATUnicodeString& usRelationshipAttr,
                                        const QKTDialogObjContainer& DialogObjectContainer,
                                        CATUnicodeString* pusXmlRequest);
  // The class of the parameters, also when it is empty.
  static HRESULT AddObjectClassToXml(const CATUnicodeString& usClassAttr, const QKTDialogObjContainer& DialogObjectContainer,
                                     CATUnicodeString* pusXmlRequest);
  // The XML form of the parameters' custom-expand PDM tree, which must be set.
  static HRESULT AddCustomExpandPdmTreeToXml(const QKTDialogObjContainer& DialogObjectContainer,
                                             CATUnicodeString* pusXmlRequest);
  // One "GenericObject" attribute element per object attribute of the node that changed values
  // of the parameters embed into, with the embedded object's key, class and changed attributes.
  static HRESULT AddGenericObjectAttributesToXml(const QKTDialogObjContainer& DialogObjectContainer,
                                                 const QKTINodeAttributes_var& spINodeAttributes,
                                                 CATUnicodeString usKeyAttribute, CATUnicodeString usClassAttribute,
                                                 CATUnicodeString usLeftRelationClassAttribute,
                                                 CATUnicodeString usLeftRelationshipAttribute,
                                                 CATUnicodeString* pusXmlRequest);
  // One "o" per multi-quantity relation of the parameters: key, class, left relation class and
  // relationship of the relation node, then its instance placements and properties.
  static HRESULT AddUpdateMultiQuantityRelationToXml(const QKTDialogObjContainer& DialogObjectContainer,
                                                     CATUnicodeString* pusXmlRequest);
  // One "o" of a metadata request: key, class (under usClassAttr), the left relation elements
  // of a relation, the "QktInfo" list.
  static HRESULT AddMetaDataObjectToXml(const QKTINodeAttributes_var& spINodeAttributes,
                                        const CATUnicodeString& usKeyAttr, const CATUnicodeString& usClassAttr,
                                        CATUnicodeString* pusXmlRequest);
  // Key and class elements, for a relation node also its left relation class and relationship.
  static HRESULT AddKeyClassAndLeftRelationToXml(const QKTINodeAttributes_var& spINodeAttributes,
                                                 const CATUnicodeString& usKeyAttr, const CATUnicodeString& usClassAttr,
                                                 CATUnicodeString* pusXmlRequest);
  // Class, method, in-arguments and expected out-arguments of a server method call.
  static HRESULT AddMethodWithClassAndInputArgsToXml(const QKTInvokeMethodContainer& InvokeMethodContainer,
                                                     CATUnicodeString* pusXmlRequest);
  static HRESULT GetPdmMessagesFromXml(const CATIDOMElement_var& spIDOMElementOnPdmMessages,
                                       CATListValQKTPdmMessage* pMessagesFromPdm);
  QKTXmlUtil() = delete;
};

#endif

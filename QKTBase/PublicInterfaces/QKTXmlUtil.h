// XML documents of the add-in: parsing files and texts into host DOM documents, creating empty
// documents, writing nodes and texts as files of the exchange map, and reading the entries of
// the record files.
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
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class CATListValQKTPdmMessage;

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

  // ---- Response readers ----
  // Appends the messages of the response's single "pdmMessages" element (each "pdmMessage":
  // its character data and its "type"), in document order. Without exactly one "pdmMessages"
  // nothing is appended; a message with empty text is skipped.
  static HRESULT GetMessagesFromPdm(const CATIDOMDocument_var& spIDOMDocument, CATListValQKTPdmMessage* pMessagesFromPdm);

 private:
  static HRESULT GetPdmMessagesFromXml(const CATIDOMElement_var& spIDOMElementOnPdmMessages,
                                       CATListValQKTPdmMessage* pMessagesFromPdm);
  QKTXmlUtil() = delete;
};

#endif

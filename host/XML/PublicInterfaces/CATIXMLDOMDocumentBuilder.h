// The DOM document builder: parses XML files and texts into DOM documents, creates empty
// documents and writes documents or single nodes to files and texts.
//
// Parsing never reaches the network, never loads an external DTD and never expands an
// external entity; libxml2's limits against entity expansion apply. A malformed input gives a
// failed HRESULT with a CATError whose message names the file (or system id), the line and the
// parser's own message. Text and CDATA sections stay distinct nodes.
//
// Read options (names and parallel values):
//   "CATDoValidation"           "false" (documents are only checked for well-formedness).
// Write options:
//   "CATEncoding"               "UTF-8" (the only encoding written),
//   "CATExpandEntityReferences" "false" or "true" (entity references are written as they are),
//   "CATIndent"                 "false" (default) or "true": indents elements that hold only elements.
// An unknown option name or value is an error.
//
// Writing escapes every text and attribute value exactly once. A document, and a node written
// to a file, start with the declaration <?xml version="1.0" encoding="UTF-8"?>; a node that is
// not a document written into a text gives the node's markup alone. A file is written to a
// temporary file in the same folder, flushed and then renamed over the target, so the target is
// either the old or the complete new file.
#ifndef CATIXMLDOMDocumentBuilder_h
#define CATIXMLDOMDocumentBuilder_h

#include "CATBaseUnknown.h"
#include "CATIDOMDocument.h"
#include "CATISAXEntityResolver.h"
#include "CATISAXErrorHandler.h"
#include "CATISAXInputSource.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

// Implementations of the builder. Both give the same builder.
extern const CLSID CLSID_XML4C_DOM;
extern const CLSID CLSID_XML4C5_DOM;

CATDeclareHandler(CATIXMLDOMDocumentBuilder, CATBaseUnknown)

class CATIXMLDOMDocumentBuilder : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // Parses the file at iPath. iEntityResolver may be null (no resolver is ever needed: external
  // entities are not loaded); iErrorHandler, when not null, is told every warning and error
  // besides the failure result.
  virtual HRESULT Parse(const CATUnicodeString& iPath, CATIDOMDocument_var& oDocument,
                        const CATISAXEntityResolver_var& iEntityResolver, const CATISAXErrorHandler_var& iErrorHandler,
                        const CATListOfCATUnicodeString& iOptionNames,
                        const CATListOfCATUnicodeString& iOptionValues) = 0;
  // Parses an input source (CATIXMLSAXFactory::CreateInputSourceFromMemoryBuffer).
  virtual HRESULT Parse(const CATISAXInputSource_var& iSource, CATIDOMDocument_var& oDocument,
                        const CATISAXEntityResolver_var& iEntityResolver, const CATISAXErrorHandler_var& iErrorHandler,
                        const CATListOfCATUnicodeString& iOptionNames,
                        const CATListOfCATUnicodeString& iOptionValues) = 0;
  // Parses an XML text (UTF-8 whatever its declaration says).
  virtual HRESULT ParseText(const CATUnicodeString& iText, CATIDOMDocument_var& oDocument,
                            const CATListOfCATUnicodeString& iOptionNames,
                            const CATListOfCATUnicodeString& iOptionValues) = 0;

  // A new document without any node.
  virtual HRESULT CreateDocument(CATIDOMDocument_var& oDocument) = 0;
  // A new document whose document element is an empty element iRootName.
  virtual HRESULT CreateDocument(const CATUnicodeString& iRootName, CATIDOMDocument_var& oDocument) = 0;

  // Writes a document, or a node with its subtree, to the file iPath, replacing it.
  virtual HRESULT WriteToFile(const CATIDOMNode_var& iNode, const CATUnicodeString& iPath,
                              const CATListOfCATUnicodeString& iOptionNames,
                              const CATListOfCATUnicodeString& iOptionValues) = 0;
  // Writes a document, or a node with its subtree, into oText (replacing its content).
  virtual HRESULT Write(const CATIDOMNode_var& iNode, CATUnicodeString& oText,
                        const CATListOfCATUnicodeString& iOptionNames,
                        const CATListOfCATUnicodeString& iOptionValues) = 0;
};

// A new builder of the implementation iImplementation (CLSID_XML4C_DOM or CLSID_XML4C5_DOM).
HRESULT CreateCATIXMLDOMDocumentBuilder(const CLSID& iImplementation, CATIXMLDOMDocumentBuilder_var& oBuilder);

#endif

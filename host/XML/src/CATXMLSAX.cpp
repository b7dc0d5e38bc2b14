// The SAX side of the XML framework: factory, memory input sources, the parser and the handler
// base. The parser reads the input with the same safe settings as the DOM builder and then
// reports the content of the tree to the document handler in document order.
#include <libxml/entities.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

#include "CATISAXEntityResolver.h"
#include "CATError.h"
#include "CATIXMLSAXFactory.h"
#include "CATSAXHandlerBase.h"
#include "CATXMLInput.h"
#include "CATXMLInternal.h"

// Reads XML through CATXMLParseBuffer into a complete libxml2 tree, then walks the tree and turns
// its nodes into handler calls, so a text that fails to parse sends no document event. A caller
// gets the factory from CreateCATIXMLSAXFactory, takes a parser and, for text in memory, an input
// source from it, sets the handlers and calls Parse; both Parse overloads end in Run. The walk and
// the handler share a locator that carries the current line. CATSAXHandlerBase gives components
// default answers to the events, and forwarding objects attached to it present its two handler
// interfaces.
const IID IID_CATISAXInputSource = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20}};
const IID IID_CATISAXEntityResolver = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21}};
const IID IID_CATISAXErrorHandler = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x22}};
const IID IID_CATISAXAttributeList = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x23}};
const IID IID_CATISAXLocator = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x24}};
const IID IID_CATISAXDocumentHandler = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x25}};
const IID IID_CATISAXParser = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x26}};
const IID IID_CATIXMLSAXFactory = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x27}};
// The one implementation id that CreateCATIXMLSAXFactory accepts; any other id is refused there.
const CLSID CLSID_XML4C_SAX = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x01, 0x03}};

CATImplementInterface(CATISAXInputSource, CATBaseUnknown)
CATImplementInterface(CATISAXEntityResolver, CATBaseUnknown)
CATImplementInterface(CATISAXErrorHandler, CATBaseUnknown)
CATImplementInterface(CATISAXAttributeList, CATBaseUnknown)
CATImplementInterface(CATISAXLocator, CATBaseUnknown)
CATImplementInterface(CATISAXDocumentHandler, CATBaseUnknown)
CATImplementInterface(CATISAXParser, CATBaseUnknown)
CATImplementInterface(CATIXMLSAXFactory, CATBaseUnknown)

// ---- Memory input ----------------------------------------------------------------------------------

CATImplementClass(CATXMLMemoryInput, Implementation, CATISAXInputSource, CATNull)

HRESULT CATXMLMemoryInput::QueryInterface(const IID& iIID, void** oPPV) {
  return CATDOMQueryInterface<CATISAXInputSource>(this, iIID, oPPV);
}

// The pointer is borrowed: no reference is added, so it is good only while the source is held
// elsewhere. The dynamic_cast gives null for another class that implements CATISAXInputSource.
CATXMLMemoryInput* CATXMLMemoryInput::From(const CATISAXInputSource_var& iSource) {
  CATISAXInputSource* p = iSource;
  return p ? dynamic_cast<CATXMLMemoryInput*>(p) : nullptr;
}

namespace {

// A null libxml2 string becomes an empty text, so node contents and attribute values can be passed
// on without a check at the call.
CATUnicodeString SaxText(const xmlChar* s) { return s ? CATUnicodeString(reinterpret_cast<const char*>(s)) : CATUnicodeString(); }

// Builds the name as written in the document: prefix "a" and name "b" give "a:b". A node in a
// default namespace has an xmlNs with a null prefix and gets the bare local name.
std::string QName(const xmlChar* iPrefix, const xmlChar* iName) {
  std::string name = iName ? reinterpret_cast<const char*>(iName) : "";
  if (iPrefix) return std::string(reinterpret_cast<const char*>(iPrefix)) + ":" + name;
  return name;
}

// ---- Attribute list and locator -------------------------------------------------------------------

class CATSAXAttributeList : public CATISAXAttributeList {
 public:
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override {
    return CATDOMQueryInterface<CATISAXAttributeList>(this, iIID, oPPV);
  }
  HRESULT GetLength(int& oLength) override {
    oLength = static_cast<int>(m_names.size());
    return S_OK;
  }
  // Indexes run from 0 to length - 1; outside that range the result is E_INVALIDARG and the output
  // is left untouched.
  HRESULT GetName(int i, CATUnicodeString& o) override {
    if (i < 0 || i >= static_cast<int>(m_names.size())) return E_INVALIDARG;
    o = m_names[i];
    return S_OK;
  }
  HRESULT GetValue(int i, CATUnicodeString& o) override {
    if (i < 0 || i >= static_cast<int>(m_values.size())) return E_INVALIDARG;
    o = m_values[i];
    return S_OK;
  }
  // Linear search by the name as written, prefix included. A missing attribute gives an empty text
  // with S_FALSE, which SUCCEEDED accepts, so a caller that must tell a missing attribute from an
  // empty one has to compare with S_FALSE.
  HRESULT GetValue(const CATUnicodeString& iName, CATUnicodeString& o) override {
    for (size_t i = 0; i < m_names.size(); ++i) {
      if (m_names[i] == iName) {
        o = m_values[i];
        return S_OK;
      }
    }
    o = CATUnicodeString();
    return S_FALSE;
  }
  // Parallel arrays: entry i of one belongs to entry i of the other. Visit adds to both for each
  // attribute, and the lookup by name relies on their equal length.
  std::vector<CATUnicodeString> m_names, m_values;
};

// One object serves a whole parse: Visit changes m_line before each node's events, so a handler
// that keeps the locator reads the line of the node being visited, not the line at the time it
// received the locator.
class CATSAXLocator : public CATISAXLocator {
 public:
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override {
    return CATDOMQueryInterface<CATISAXLocator>(this, iIID, oPPV);
  }
  HRESULT GetSystemId(CATUnicodeString& o) override {
    o = CATUnicodeString(m_name);
    return S_OK;
  }
  HRESULT GetLineNumber(int& o) override {
    o = m_line;
    return S_OK;
  }
  std::string m_name;
  int m_line = 0;
};

// ---- Parser ------------------------------------------------------------------------------------------

class CATSAXParser : public CATISAXParser {
 public:
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override {
    return CATDOMQueryInterface<CATISAXParser>(this, iIID, oPPV);
  }
  HRESULT SetDocumentHandler(const CATISAXDocumentHandler_var& iHandler) override {
    m_document = iHandler;
    return S_OK;
  }
  HRESULT SetErrorHandler(const CATISAXErrorHandler_var& iHandler) override {
    m_error = iHandler;
    return S_OK;
  }
  HRESULT Parse(const CATUnicodeString& iPath) override {
    std::string content;
    HRESULT hr = CATXMLReadFile(iPath.StdString(), content);
    if (FAILED(hr)) {
      ReportFatal(hr, iPath.StdString());
      return hr;
    }
    // The null encoding leaves the choice to the document's own declaration, unlike the memory
    // overload below.
    return Run(content, iPath.StdString(), nullptr);
  }
  // Takes only sources made as CATXMLMemoryInput, since it reads their text directly and never
  // opens the system id as a file. A null or foreign source fails without a call to the error
  // handler.
  HRESULT Parse(const CATISAXInputSource_var& iSource) override {
    CATXMLMemoryInput* input = CATXMLMemoryInput::From(iSource);
    if (!input) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The input source is null or unknown.");
    // Forces UTF-8 whatever encoding the text declares, because the buffer was already converted
    // from a CATUnicodeString when the source was made.
    return Run(input->Data(), input->Name(), "UTF-8");
  }

 private:
  // Used for a file that could not be read; errors inside the XML reach the handler through
  // CATXMLParseBuffer instead. There is no position in the text to give, so line and column are 0.
  void ReportFatal(HRESULT iHR, const std::string& iName) {
    if (!m_error) return;
    CATError* e = CATError::CATGetLastError(iHR);
    // The handler is told; the failed read is reported by its own result whatever it answers.
    (void)m_error->FatalError(e ? e->GetNLSMessage() : CATUnicodeString("read error"), CATUnicodeString(iName), 0,
                              0);
  }

  // Parses first and reports afterwards. Without a document handler the text is still parsed,
  // errors still go to the error handler, and a well-formed text gives S_OK.
  HRESULT Run(const std::string& iContent, const std::string& iName, const char* iEncoding) {
    xmlDoc* doc = nullptr;
    HRESULT hr = CATXMLParseBuffer(iContent, iName, iEncoding, m_error, &doc);
    if (FAILED(hr)) return hr;
    m_locator = new CATSAXLocator;
    m_locator->m_name = iName;
    CATISAXLocator_var locator(static_cast<CATBaseUnknown*>(m_locator));
    // Drops the reference from creation, leaving the object to the handle. That local handle keeps
    // the raw m_locator valid for the walk, and a handler that wants the locator longer holds its
    // own reference.
    m_locator->Release();
    m_failedLine = 0;
    m_depth = 0;
    bool ok = true;
    if (!!m_document) {
      ok = SUCCEEDED(m_document->SetDocumentLocator(locator)) && SUCCEEDED(m_document->StartDocument());
      // The top level holds more than the document element: processing instructions before and
      // after it are reported here too. The first failure ends the loop, and EndDocument is then
      // not sent.
      for (xmlNode* c = doc->children; ok && c; c = c->next) ok = Visit(c);
      if (ok) ok = SUCCEEDED(m_document->EndDocument());
    }
    // The tree never gets a CATDOMDocument to own it, so it is freed here, on success and on
    // handler failure alike. Handlers receive texts and lists, not nodes, and can keep them after
    // this.
    xmlFreeDoc(doc);
    m_locator = nullptr;
    if (!ok) {
      CATUnicodeString line;
      line.BuildFromNum(m_failedLine);
      // The handler's own result code is not passed on; the caller gets this error with the
      // input's name and the line.
      return CATXML_FAIL(CATXML_ERR_HANDLER, CATUnicodeString(iName), line);
    }
    return S_OK;
  }

  // Turns a handler's result into "go on" or "stop" and notes the line of the node at fault. Since
  // false ends the whole walk, no later event can overwrite that line. S_FALSE counts as success.
  bool Check(HRESULT iHR, xmlNode* iNode) {
    if (SUCCEEDED(iHR)) return true;
    m_failedLine = iNode ? static_cast<int>(xmlGetLineNo(iNode)) : 0;
    return false;
  }

  // Reports one node and, for an element, everything below it in document order. False means that
  // a handler failed, and each level passes it up at once. Kinds without a case, such as comments
  // and the DTD, are passed over silently.
  bool Visit(xmlNode* n) {
    m_locator->m_line = static_cast<int>(xmlGetLineNo(n));
    switch (n->type) {
      case XML_ELEMENT_NODE: {
        std::string name = QName(n->ns ? n->ns->prefix : nullptr, n->name);
        // A new list for each element, so a handler that keeps the handle does not see it change
        // at the next element.
        CATSAXAttributeList* list = new CATSAXAttributeList;
        CATISAXAttributeList_var attributes(static_cast<CATBaseUnknown*>(list));
        list->Release();
        // Only real attributes are in this chain; libxml2 keeps namespace declarations in nsDef,
        // so they do not appear in the list.
        for (xmlAttr* a = n->properties; a; a = a->next) {
          list->m_names.push_back(CATUnicodeString(QName(a->ns ? a->ns->prefix : nullptr, a->name)));
          // The value may be split into text and entity reference nodes; the last argument 1 asks
          // for the references to be replaced by their text. The result is a new string to be
          // freed with xmlFree, or null for an empty value, which still gets its entry.
          xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
          list->m_values.push_back(SaxText(v));
          if (v) xmlFree(v);
        }
        if (!Check(m_document->StartElement(CATUnicodeString(name), attributes), n)) return false;
        // Children come between the start and end events. If one fails, EndElement is not sent for
        // this element or for those around it.
        for (xmlNode* c = n->children; c; c = c->next)
          if (!Visit(c)) return false;
        return Check(m_document->EndElement(CATUnicodeString(name)), n);
      }
      case XML_TEXT_NODE:
      // Each text or CDATA node makes its own call, so a handler must join the pieces: "a"
      // followed by a CDATA section "b" arrives as two calls. White space between elements comes
      // this way too, as the walk never calls IgnorableWhiteSpace.
      case XML_CDATA_SECTION_NODE: return Check(m_document->Characters(SaxText(n->content)), n);
      case XML_PI_NODE: return Check(m_document->ProcessingInstruction(SaxText(n->name), SaxText(n->content)), n);
      // The entity's nodes are visited in place of the reference, so the handler sees their events
      // as if they stood there. A reference to an undeclared or external entity gives no event and
      // is no failure.
      case XML_ENTITY_REF_NODE: {
        // The replacement text of an internal entity, as far as the parser built it; the
        // nesting of entities is bounded by the parser.
        xmlEntity* e = xmlGetDocEntity(n->doc, n->name);
        if (!e || e->etype != XML_INTERNAL_GENERAL_ENTITY || ++m_depth > 40) return true;
        bool ok = true;
        for (xmlNode* c = e->children; ok && c; c = c->next) ok = Visit(c);
        --m_depth;
        return ok;
      }
      default: return true;
    }
  }

  CATISAXDocumentHandler_var m_document;
  CATISAXErrorHandler_var m_error;
  CATSAXLocator* m_locator = nullptr;
  int m_failedLine = 0;
  int m_depth = 0;
};

// ---- Factory -----------------------------------------------------------------------------------

class CATXMLSAXFactory : public CATIXMLSAXFactory {
 public:
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override {
    return CATDOMQueryInterface<CATIXMLSAXFactory>(this, iIID, oPPV);
  }
  // The source holds its own copy of both texts, so the caller's strings may change or go before
  // Parse.
  HRESULT CreateInputSourceFromMemoryBuffer(const CATUnicodeString& iBuffer, const CATUnicodeString& iSystemId,
                                            CATISAXInputSource_var& oSource) override {
    CATXMLMemoryInput* input = new CATXMLMemoryInput(iBuffer.StdString(), iSystemId.StdString());
    oSource = static_cast<CATBaseUnknown*>(input);
    input->Release();
    return S_OK;
  }
  HRESULT CreateParser(CATISAXParser_var& oParser, const CATListOfCATUnicodeString& iFeatureNames,
                       const CATListOfCATUnicodeString& iFeatureValues) override {
    // No features are supported, so any name or value is refused, and the first of each goes into
    // the message. These lists count from 1, hence index 1.
    if (iFeatureNames.Size() > 0 || iFeatureValues.Size() > 0)
      return CATXML_FAIL(CATXML_ERR_OPTION, iFeatureNames.Size() > 0 ? iFeatureNames[1] : CATUnicodeString(),
                         iFeatureValues.Size() > 0 ? iFeatureValues[1] : CATUnicodeString());
    CATSAXParser* parser = new CATSAXParser;
    oParser = static_cast<CATBaseUnknown*>(parser);
    parser->Release();
    return S_OK;
  }
};

// ---- Handler base: the interfaces forward to the component's virtual functions -----------------------

class CATSAXDocumentHandlerForward : public CATISAXDocumentHandler {
 public:
  // The component is held by a plain pointer: it keeps this forward as an extension, and a counted
  // reference back would keep both alive for good.
  explicit CATSAXDocumentHandlerForward(CATSAXHandlerBase* iBase) : m_base(iBase) { CATSetImpl(iBase); }
  HRESULT Characters(const CATUnicodeString& c) override { return m_base->Characters(c); }
  HRESULT EndDocument() override { return m_base->EndDocument(); }
  HRESULT EndElement(const CATUnicodeString& n) override { return m_base->EndElement(n); }
  HRESULT IgnorableWhiteSpace(const CATUnicodeString& c) override { return m_base->IgnorableWhiteSpace(c); }
  HRESULT ProcessingInstruction(const CATUnicodeString& t, const CATUnicodeString& d) override {
    return m_base->ProcessingInstruction(t, d);
  }
  HRESULT SetDocumentLocator(const CATISAXLocator_var& l) override { return m_base->SetDocumentLocator(l); }
  HRESULT StartDocument() override { return m_base->StartDocument(); }
  HRESULT StartElement(const CATUnicodeString& n, const CATISAXAttributeList_var& a) override {
    return m_base->StartElement(n, a);
  }

 private:
  CATSAXHandlerBase* m_base;
};

class CATSAXErrorHandlerForward : public CATISAXErrorHandler {
 public:
  explicit CATSAXErrorHandlerForward(CATSAXHandlerBase* iBase) : m_base(iBase) { CATSetImpl(iBase); }
  HRESULT Warning(const CATUnicodeString& m, const CATUnicodeString& s, int l, int c) override {
    return m_base->Warning(m, s, l, c);
  }
  HRESULT Error(const CATUnicodeString& m, const CATUnicodeString& s, int l, int c) override {
    return m_base->Error(m, s, l, c);
  }
  HRESULT FatalError(const CATUnicodeString& m, const CATUnicodeString& s, int l, int c) override {
    return m_base->FatalError(m, s, l, c);
  }

 private:
  CATSAXHandlerBase* m_base;
};

// Finds the forward stored under iKey or makes it on first use, so repeated queries give the same
// object. Each key must stay tied to one Forward type, because the static_cast back from the
// stored pointer checks nothing.
template <class Forward>
CATBaseUnknown* ForwardOf(CATSAXHandlerBase* iBase, const CATMetaClass* iKey) {
  Forward* f = static_cast<Forward*>(iBase->CATFindExtension(iKey));
  if (!f) {
    f = new Forward(iBase);
    iBase->CATAddExtension(iKey, f, [](void* p) { delete static_cast<Forward*>(p); });
  }
  return f;
}

}  // namespace

HRESULT CreateCATIXMLSAXFactory(const CLSID& iImplementation, CATIXMLSAXFactory_var& oFactory) {
  // Cleared first, so a refused id leaves a null handle instead of the caller's previous factory.
  oFactory = CATIXMLSAXFactory_var();
  if (iImplementation != CLSID_XML4C_SAX) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "Unknown SAX implementation.");
  // Sets up libxml2's global state before any parser exists; calling it again for each factory is
  // harmless.
  xmlInitParser();
  CATXMLSAXFactory* f = new CATXMLSAXFactory;
  oFactory = static_cast<CATBaseUnknown*>(f);
  f->Release();
  return S_OK;
}

CATImplementClass(CATSAXHandlerBase, Implementation, CATBaseUnknown, CATNull)

CATSAXHandlerBase::CATSAXHandlerBase() = default;
CATSAXHandlerBase::~CATSAXHandlerBase() = default;

// Inheritors override the virtual functions, not this: the two handler interfaces are answered by
// a forward, all others by the base class.
HRESULT CATSAXHandlerBase::QueryInterface(const IID& iIID, void** oPPV) {
  if (!oPPV) return E_POINTER;
  *oPPV = nullptr;
  CATBaseUnknown* part = nullptr;
  if (iIID == IID_CATISAXDocumentHandler)
    part = ForwardOf<CATSAXDocumentHandlerForward>(this, CATISAXDocumentHandler::MetaObject());
  else if (iIID == IID_CATISAXErrorHandler)
    part = ForwardOf<CATSAXErrorHandlerForward>(this, CATISAXErrorHandler::MetaObject());
  if (!part) return CATBaseUnknown::QueryInterface(iIID, oPPV);
  // The reference is counted on the component, not on the forward. The pointer handed out is a
  // CATBaseUnknown, as in CATDOMQueryInterface.
  AddRef();
  *oPPV = part;
  return S_OK;
}

// The defaults do nothing and succeed, so an event that is not overridden never stops a parse; a
// failure from an overriding document event ends it in Run.
HRESULT CATSAXHandlerBase::Characters(const CATUnicodeString&) { return S_OK; }
HRESULT CATSAXHandlerBase::EndDocument() { return S_OK; }
HRESULT CATSAXHandlerBase::EndElement(const CATUnicodeString&) { return S_OK; }
HRESULT CATSAXHandlerBase::IgnorableWhiteSpace(const CATUnicodeString&) { return S_OK; }
HRESULT CATSAXHandlerBase::ProcessingInstruction(const CATUnicodeString&, const CATUnicodeString&) { return S_OK; }
HRESULT CATSAXHandlerBase::SetDocumentLocator(const CATISAXLocator_var&) { return S_OK; }
HRESULT CATSAXHandlerBase::StartDocument() { return S_OK; }
HRESULT CATSAXHandlerBase::StartElement(const CATUnicodeString&, const CATISAXAttributeList_var&) { return S_OK; }
HRESULT CATSAXHandlerBase::Warning(const CATUnicodeString&, const CATUnicodeString&, int, int) { return S_OK; }
HRESULT CATSAXHandlerBase::Error(const CATUnicodeString&, const CATUnicodeString&, int, int) { return S_OK; }
HRESULT CATSAXHandlerBase::FatalError(const CATUnicodeString&, const CATUnicodeString&, int, int) { return S_OK; }

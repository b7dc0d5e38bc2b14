// The DOM document builder: safe parsing, document creation and safe writing.
#include "CATIXMLDOMDocumentBuilder.h"

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CATISAXEntityResolver.h"
#include "CATLib.h"
#include "CATISAXErrorHandler.h"
#include "CATISAXInputSource.h"
#include "CATLib.h"
#include "CATXMLInput.h"
#include "CATXMLInternal.h"

const IID IID_CATIXMLDOMDocumentBuilder = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10}};
CATImplementInterface(CATIXMLDOMDocumentBuilder, CATBaseUnknown)

const CLSID CLSID_XML4C_DOM = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01}};
const CLSID CLSID_XML4C5_DOM = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02}};

// ---- Parsing --------------------------------------------------------------------------------

namespace {

// A message of the parser, kept to be told to the handler later.
struct HeldMessage {
  xmlErrorLevel level;
  std::string message;
  int line;
  int column;
};

// What the parser reported during one parse.
struct ParseReport {
  std::string name;
  const CATISAXErrorHandler_var* handler = nullptr;
  // The handler is not told during the parse; the messages are held for it instead.
  bool holdMessages = false;
  std::vector<HeldMessage> held;
  bool haveFatal = false;
  bool refused = false;  // the document declares entities
  bool namespaces = false;  // an element declares a namespace
  // The elements made, in document order, when they are asked for; elementsLost when one could
  // not be listed (the list is then not used).
  CATDOMElementList* elements = nullptr;
  bool elementsLost = false;
  std::string message;
  int line = 0;
};
thread_local ParseReport* t_report = nullptr;

std::string Trim(const char* s) {
  std::string m = s ? s : "";
  while (!m.empty() && (m.back() == '\n' || m.back() == '\r' || m.back() == ' ')) m.pop_back();
  return m;
}

void ForwardToHandler(ParseReport& iReport, xmlErrorLevel iLevel, const std::string& iMessage, int iLine,
                      int iColumn) {
  if (!iReport.handler || !*iReport.handler) return;
  if (iReport.holdMessages) {
    iReport.held.push_back(HeldMessage{iLevel, iMessage, iLine, iColumn});
    return;
  }
  CATISAXErrorHandler* h = *iReport.handler;
  CATUnicodeString text(iMessage), name(iReport.name);
  // The handler is told; the parse's own result decides the outcome, so its answer is not used.
  if (iLevel == XML_ERR_WARNING)
    (void)h->Warning(text, name, iLine, iColumn);
  else if (iLevel == XML_ERR_ERROR)
    (void)h->Error(text, name, iLine, iColumn);
  else
    (void)h->FatalError(text, name, iLine, iColumn);
}

void OnParserError(void*, xmlErrorPtr iError) {
  ParseReport* r = t_report;
  if (!r || !iError) return;
  std::string message = Trim(iError->message);
  if (iError->level == XML_ERR_FATAL && !r->haveFatal) {
    r->haveFatal = true;
    r->message = message;
    r->line = iError->line;
  }
  ForwardToHandler(*r, iError->level, message, iError->line, iError->int2);
}

// A document that declares entities is refused as soon as the first declaration is read.
// Nothing this system reads needs them, and their references (in attribute values above all)
// would be expanded on every read, without bound: a few declarations make gigabytes.
void RefuseEntityDeclaration(void* iContext, const xmlChar* iName) {
  xmlParserCtxtPtr ctxt = static_cast<xmlParserCtxtPtr>(iContext);
  ParseReport* r = t_report;
  if (r && !r->refused) {
    r->refused = true;
    r->haveFatal = true;
    r->message = std::string("the document declares the entity '") +
                 (iName ? reinterpret_cast<const char*>(iName) : "") +
                 "'; documents with entity declarations are not accepted";
    r->line = xmlSAX2GetLineNumber(ctxt);
    ForwardToHandler(*r, XML_ERR_FATAL, r->message, r->line, xmlSAX2GetColumnNumber(ctxt));
  }
  xmlStopParser(ctxt);
}

void OnEntityDeclaration(void* iContext, const xmlChar* iName, int, const xmlChar*, const xmlChar*, xmlChar*) {
  RefuseEntityDeclaration(iContext, iName);
}

// Elements go to the tree as usual; a namespace declaration on any of them is noted, and each
// element made is listed when the list is asked for.
void OnStartElementNs(void* iContext, const xmlChar* iLocalName, const xmlChar* iPrefix, const xmlChar* iURI,
                      int iNbNamespaces, const xmlChar** iNamespaces, int iNbAttributes, int iNbDefaulted,
                      const xmlChar** iAttributes) {
  ParseReport* r = t_report;
  if (iNbNamespaces > 0 && r) r->namespaces = true;
  xmlSAX2StartElementNs(iContext, iLocalName, iPrefix, iURI, iNbNamespaces, iNamespaces, iNbAttributes, iNbDefaulted,
                        iAttributes);
  if (!r || !r->elements || r->elementsLost) return;
  // The tree builder makes the new element, still without children, the current node; anything
  // else (no memory: the current node is still the parent) loses the list.
  xmlNode* n = static_cast<xmlParserCtxtPtr>(iContext)->node;
  CATDOMElementList& elements = *r->elements;
  if (!n || n->type != XML_ELEMENT_NODE || n->children || (!elements.Empty() && elements[elements.Size() - 1].node == n)) {
    r->elementsLost = true;
    return;
  }
  // A name of the dictionary is compared by its address; any other on the node.
  elements.Append(CATDOMElementRecord{!iPrefix && n->name == iLocalName ? iLocalName : nullptr, n});
}

void OnUnparsedEntityDeclaration(void* iContext, const xmlChar* iName, const xmlChar*, const xmlChar*,
                                 const xmlChar*) {
  RefuseEntityDeclaration(iContext, iName);
}

}  // namespace

namespace {

// The parser context of a thread, kept from one parse to the next: a new context costs a
// dictionary, a SAX handler and the parser's stacks, which for a small document (the answer of
// a query) is a good part of its parse. Each parse resets the context first (xmlCtxtReset), so
// nothing of an earlier parse, failed or not, is seen by the next one; the SAX handler set up
// here stays.
//
// The documents a context makes share its dictionary of names, which counts its users (the
// context and every document): each document stays valid whatever becomes of the context or
// of the other documents, and they may be freed in any order. The dictionary only grows (names,
// and texts of up to three characters, go into it), so a context whose dictionary has grown
// past kMaxDictionaryEntries is freed after its parse and the next parse makes a new one.
//
// The parser's options stay on a context from one parse to the next, so a context is kept for
// each set of options: one for texts read in a given encoding, one for texts that declare theirs.
// A parse that starts while another parse of the thread is running (from an error handler)
// gets a context of its own, freed after its parse.
constexpr size_t kMaxDictionaryEntries = 20000;

// libxml2 looks for more input at nearly every step within the last 250 bytes of a text in
// memory, which for a small text is all of it and costs a third of its parse. A small text is
// therefore read first with kTrailingBlanks blanks after it: the grammar allows blanks after the
// document's element and no node is made of them, so a document reads the same with them. A
// text that is no document is read again as it is, for the parser's own words on what is wrong
// (the blanks would be read into the broken construct). Texts shorter than four bytes are read
// as they are (the parser looks at the first four for a byte-order mark; none of them is a
// document), and so are texts of more than kMaxPaddedText bytes, whose end is a small part of
// them.
constexpr size_t kTrailingBlanks = 256;  // more than the parser's 250
constexpr size_t kMaxPaddedText = 64 * 1024;

struct ParserContextDeleter {
  void operator()(xmlParserCtxt* ipContext) const { xmlFreeParserCtxt(ipContext); }
};
using ParserContextPtr = std::unique_ptr<xmlParserCtxt, ParserContextDeleter>;

struct KeptParserContext {
  ParserContextPtr ctxt;
  bool busy = false;
  std::string paddedText;  // the text of the parse with its trailing blanks
};
thread_local KeptParserContext t_keptContexts[2];  // [1]: an encoding is given

// A new context with errors sent to us instead of standard error and entity declarations
// refused; null without memory.
ParserContextPtr NewParserContext() {
  ParserContextPtr ctxt(xmlNewParserCtxt());
  if (!ctxt) return ctxt;
  ctxt->sax->serror = OnParserError;
  ctxt->sax->entityDecl = OnEntityDeclaration;
  ctxt->sax->unparsedEntityDecl = OnUnparsedEntityDeclaration;
  // Only the tree builder of libxml2 itself is watched for namespace declarations; any other
  // leaves the document as one that may declare namespaces.
  if (ctxt->sax->startElementNs == xmlSAX2StartElementNs) ctxt->sax->startElementNs = OnStartElementNs;
  return ctxt;
}

// The thread's kept context for one parse, or a context of this parse alone when the kept one
// is in use; given back when the parse ends.
class ParserContextLease {
 public:
  explicit ParserContextLease(bool ibEncodingGiven) : m_kept(t_keptContexts[ibEncodingGiven ? 1 : 0]) {
    if (m_kept.busy) {
      m_own = NewParserContext();
      m_ctxt = m_own.get();
      return;
    }
    if (!m_kept.ctxt) m_kept.ctxt = NewParserContext();
    m_ctxt = m_kept.ctxt.get();
    if (m_ctxt) m_kept.busy = true;
  }
  ~ParserContextLease() {
    if (m_own || !m_ctxt) return;
    m_kept.busy = false;
    // The next parse would reset the context first; done now, the input (the caller's text) is
    // not referred to after the parse.
    xmlCtxtReset(m_ctxt);
    if (m_ctxt->dict && static_cast<size_t>(xmlDictSize(m_ctxt->dict)) > kMaxDictionaryEntries) m_kept.ctxt.reset();
  }
  ParserContextLease(const ParserContextLease&) = delete;
  ParserContextLease& operator=(const ParserContextLease&) = delete;
  xmlParserCtxt* Get() const { return m_ctxt; }
  // iText with trailing blanks (see kTrailingBlanks), which lives as long as the lease; null
  // when iText is to be read as it is.
  const std::string* PaddedText(const std::string& iText) {
    if (iText.size() < 4 || iText.size() > kMaxPaddedText) return nullptr;
    std::string& padded = m_own ? m_ownText : m_kept.paddedText;
    padded.assign(iText);
    padded.append(kTrailingBlanks, ' ');
    return &padded;
  }

 private:
  KeptParserContext& m_kept;
  xmlParserCtxt* m_ctxt = nullptr;
  ParserContextPtr m_own;
  std::string m_ownText;
};

// One reading of iText by the parser, which tells ioReport what it finds: the document, or null
// when the text is not well-formed or declares entities.
xmlDoc* ReadText(xmlParserCtxt* ipContext, const std::string& iText, const std::string& iName, const char* iEncoding,
                 int iOptions, ParseReport& ioReport) {
  ParseReport* previous = t_report;
  t_report = &ioReport;
  xmlDoc* doc =
      xmlCtxtReadMemory(ipContext, iText.data(), static_cast<int>(iText.size()), iName.c_str(), iEncoding, iOptions);
  const bool wellFormed = ipContext->wellFormed != 0 && !ioReport.refused;
  t_report = previous;
  if (doc && !wellFormed) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  return doc;
}

}  // namespace

HRESULT CATXMLParseBuffer(const std::string& iText, const std::string& iName, const char* iEncoding,
                          const CATISAXErrorHandler_var& iHandler, xmlDoc** oDoc, bool* oDeclaresNamespaces,
                          CATDOMElementList* oElements) {
  *oDoc = nullptr;
  if (oElements) oElements->Clear();
  if (oDeclaresNamespaces) *oDeclaresNamespaces = true;
  if (iText.size() > static_cast<size_t>(0x7fffffff))
    return CATXML_FAIL(CATXML_ERR_READ, CATUnicodeString(iName), CATUnicodeString("the input is too large"));
  ParserContextLease lease(iEncoding != nullptr);
  xmlParserCtxtPtr ctxt = lease.Get();
  if (!ctxt) return E_OUTOFMEMORY;
  const bool bWatched = ctxt->sax->startElementNs == OnStartElementNs;
  // No network, no external DTD, no entity substitution (so no external entity is read), and
  // no entity declarations at all (see RefuseEntityDeclaration); the five predefined entities
  // and character references are read as usual.
  int options = XML_PARSE_NONET;
  if (iEncoding) options |= XML_PARSE_IGNORE_ENC;
  // UTF-8 is what the parser reads when it is told nothing and ignores the declaration: naming
  // it would put a UTF-8 to UTF-8 converter in front of the parser, which copies every byte.
  const bool bUtf8 = iEncoding && (std::strcmp(iEncoding, "UTF-8") == 0 || std::strcmp(iEncoding, "utf-8") == 0);
  const char* pEncoding = bUtf8 ? nullptr : iEncoding;
  ParseReport report;
  report.name = iName;
  report.handler = &iHandler;
  // Only the watched tree builder lists the elements.
  if (bWatched) report.elements = oElements;
  xmlDoc* doc = nullptr;
  if (const std::string* pPadded = lease.PaddedText(iText)) {
    ParseReport padded = report;
    padded.holdMessages = true;
    doc = ReadText(ctxt, *pPadded, iName, pEncoding, options, padded);
    if (doc) {
      // A document: the handler hears what the parser said, as it would have during the parse.
      report.namespaces = padded.namespaces;
      report.elementsLost = padded.elementsLost;
      for (const HeldMessage& m : padded.held) ForwardToHandler(report, m.level, m.message, m.line, m.column);
    }
  }
  if (!doc) {
    if (report.elements) report.elements->Clear();
    doc = ReadText(ctxt, iText, iName, pEncoding, options, report);
  }
  if (oElements && (!doc || report.elementsLost || !bWatched)) oElements->Clear();
  if (!doc) {
    CATUnicodeString line;
    line.BuildFromNum(report.line);
    return CATXML_FAIL(CATXML_ERR_PARSE, CATUnicodeString(iName), line,
                       CATUnicodeString(report.haveFatal ? report.message : std::string("no document")));
  }
  *oDoc = doc;
  if (oDeclaresNamespaces) *oDeclaresNamespaces = !bWatched || report.namespaces;
  return S_OK;
}

HRESULT CATXMLReadFile(const std::string& iPath, std::string& oContent) {
  if (CATReadWholeFile(iPath.c_str(), &oContent) != CATLibSuccess)
    return CATXML_FAIL(CATXML_ERR_READ, CATUnicodeString(iPath), CATUnicodeString(std::strerror(errno)));
  return S_OK;
}

namespace {

HRESULT CheckOptions(const CATListOfCATUnicodeString& iNames, const CATListOfCATUnicodeString& iValues, bool iWrite,
                     bool* oIndent) {
  if (iNames.Size() != iValues.Size())
    return CATXML_FAIL(CATXML_ERR_OPTION, CATUnicodeString("(option lists)"), CATUnicodeString("different lengths"));
  if (oIndent) *oIndent = false;
  for (int i = 1; i <= iNames.Size(); ++i) {
    const std::string& name = iNames[i].StdString();
    const std::string& value = iValues[i].StdString();
    bool ok = false;
    if (!iWrite && name == "CATDoValidation") ok = value == "false";
    if (iWrite && name == "CATExpandEntityReferences") ok = value == "false";
    if (iWrite && name == "CATEncoding") ok = value == "UTF-8" || value == "utf-8";
    if (iWrite && name == "CATIndent" && (value == "true" || value == "false")) {
      ok = true;
      if (oIndent) *oIndent = value == "true";
    }
    if (!ok) return CATXML_FAIL(CATXML_ERR_OPTION, iNames[i], iValues[i]);
  }
  return S_OK;
}

// iDeclaresNamespaces: whether an element of the document may declare a namespace.
// ioElements: the elements the parser listed (taken over), or null.
HRESULT MakeDocument(xmlDoc* iDoc, CATIDOMDocument_var& oDocument, bool iDeclaresNamespaces,
                     CATDOMElementList* ioElements = nullptr) {
  CATDOMDocument* d = new CATDOMDocument(iDoc);
  if (!iDeclaresNamespaces) d->SetDeclaresNoNamespaces();
  if (ioElements) d->SetParsedElements(*ioElements);
  oDocument = static_cast<CATBaseUnknown*>(static_cast<CATIDOMNode*>(d));
  d->Release();
  return S_OK;
}

// ---- Writing ----------------------------------------------------------------------------------

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The first character of iText that no XML 1.0 document can hold, neither as it is nor as a
// character reference: a control character below U+0020 other than tab, line feed and carriage
// return, or U+FFFE, U+FFFF. Its code, or 0 when there is none. (U+007F and the other controls
// above it are characters of XML 1.0.)
unsigned UnwritableCharacter(const xmlChar* iText) {
  if (!iText) return 0;
  for (const xmlChar* p = iText; *p; ++p) {
    if (*p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r') return *p;
    if (p[0] == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)) return p[2] == 0xBE ? 0xFFFEu : 0xFFFFu;
  }
  return 0;
}

// The node's place for a message: the names of the elements down to it ("Document/Product"),
// an attribute's after "@" ("Document/Product/@descriptionRef").
std::string PlaceOf(xmlNode* iNode) {
  std::string place;
  for (xmlNode* n = iNode; n && (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE); n = n->parent) {
    std::string name = n->name ? reinterpret_cast<const char*>(n->name) : "";
    if (n->ns && n->ns->prefix) name = reinterpret_cast<const char*>(n->ns->prefix) + (":" + name);
    if (n->type == XML_ATTRIBUTE_NODE) name = "@" + name;
    place = place.empty() ? name : name + "/" + place;
  }
  return place;
}

// Refuses a tree that holds a value no parser would read back: writing it would make a file or
// a text that nothing reads, this system included. The failure names the element or attribute
// whose value it is, and the character.
HRESULT CheckWritable(xmlNode* iNode, const std::string& iTarget) {
  auto refuse = [&](xmlNode* iPlace, unsigned iCode) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", iCode);
    return CATXML_FAIL(CATXML_ERR_UNWRITABLE, CATUnicodeString(iTarget), CATUnicodeString(PlaceOf(iPlace)),
                       CATUnicodeString(code));
  };
  std::vector<xmlNode*> pending{iNode};
  while (!pending.empty()) {
    xmlNode* n = pending.back();
    pending.pop_back();
    switch (n->type) {
      case XML_ELEMENT_NODE:
        for (xmlAttr* a = n->properties; a; a = a->next)
          for (xmlNode* v = a->children; v; v = v->next)
            if (unsigned code = UnwritableCharacter(v->content)) return refuse(reinterpret_cast<xmlNode*>(a), code);
        break;
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
      case XML_COMMENT_NODE:
      case XML_PI_NODE:
        if (unsigned code = UnwritableCharacter(n->content)) return refuse(n->parent, code);
        break;
      default:
        break;
    }
    for (xmlNode* c = n->last; c; c = c->prev) pending.push_back(c);
  }
  return S_OK;
}

// iTarget: the file written, or "(text)", for a message.
HRESULT Serialize(xmlNode* iNode, bool iIndent, bool iForFile, const std::string& iTarget, std::string& oText) {
  HRESULT hr = CheckWritable(iNode, iTarget);
  if (FAILED(hr)) return hr;
  bool isDocument = iNode->type == XML_DOCUMENT_NODE;
  xmlBufferPtr buffer = xmlBufferCreate();
  if (!buffer) return E_OUTOFMEMORY;
  int options = (iIndent ? XML_SAVE_FORMAT : 0) | (isDocument ? 0 : XML_SAVE_NO_DECL);
  xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", options);
  if (!save) {
    xmlBufferFree(buffer);
    return E_OUTOFMEMORY;
  }
  long rc = isDocument ? xmlSaveDoc(save, reinterpret_cast<xmlDoc*>(iNode)) : xmlSaveTree(save, iNode);
  int closed = xmlSaveClose(save);
  std::string text;
  if (xmlBufferContent(buffer)) text.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
  xmlBufferFree(buffer);
  if (rc < 0 || closed < 0)
    return CATXML_FAIL(CATXML_ERR_WRITE, CATUnicodeString("(text)"), CATUnicodeString("serialisation failed"));
  if (isDocument && !text.empty() && text.back() == '\n' && !iForFile) text.pop_back();
  if (!isDocument && iForFile) text = kDeclaration + text + "\n";
  oText.swap(text);
  return S_OK;
}

// Through the host's safe write: the old file stays whole until the new one is on disk. A write
// that fails leaves errno telling why, for a caller that words the failure itself.
HRESULT WriteFileSafely(const std::string& iPath, const std::string& iContent) {
  if (iPath.empty()) return CATXML_FAIL(CATXML_ERR_WRITE, CATUnicodeString(iPath), CATUnicodeString("empty path"));
  if (CATWriteFileSafely(iPath.c_str(), iContent.data(), iContent.size()) != CATLibSuccess) {
    const int err = errno;
    const HRESULT hr = CATXML_FAIL(CATXML_ERR_WRITE, CATUnicodeString(iPath),
                                   CATUnicodeString(std::string("cannot write the file: ") + std::strerror(err)));
    errno = err;
    return hr;
  }
  return S_OK;
}

xmlNode* NodeToWrite(const CATIDOMNode_var& iNode) {
  xmlNode* n = CATDOMNodeOf(iNode);
  if (n && n->type == XML_ATTRIBUTE_NODE) return nullptr;
  return n;
}

}  // namespace

// ---- The builder ------------------------------------------------------------------------------------

class CATXMLDOMDocumentBuilder : public CATIXMLDOMDocumentBuilder {
  CATDeclareClass
 public:
  CATXMLDOMDocumentBuilder() = default;
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override {
    return CATDOMQueryInterface<CATIXMLDOMDocumentBuilder>(this, iIID, oPPV);
  }

  HRESULT Parse(const CATUnicodeString& iPath, CATIDOMDocument_var& oDocument, const CATISAXEntityResolver_var&,
                const CATISAXErrorHandler_var& iErrorHandler, const CATListOfCATUnicodeString& iOptionNames,
                const CATListOfCATUnicodeString& iOptionValues) override {
    HRESULT hr = CheckOptions(iOptionNames, iOptionValues, false, nullptr);
    if (FAILED(hr)) return hr;
    std::string content;
    hr = CATXMLReadFile(iPath.StdString(), content);
    if (FAILED(hr)) return hr;
    xmlDoc* doc = nullptr;
    bool bNamespaces = true;
    CATDOMElementList elements;
    hr = CATXMLParseBuffer(content, iPath.StdString(), nullptr, iErrorHandler, &doc, &bNamespaces, &elements);
    if (FAILED(hr)) return hr;
    return MakeDocument(doc, oDocument, bNamespaces, &elements);
  }

  HRESULT Parse(const CATISAXInputSource_var& iSource, CATIDOMDocument_var& oDocument, const CATISAXEntityResolver_var&,
                const CATISAXErrorHandler_var& iErrorHandler, const CATListOfCATUnicodeString& iOptionNames,
                const CATListOfCATUnicodeString& iOptionValues) override {
    HRESULT hr = CheckOptions(iOptionNames, iOptionValues, false, nullptr);
    if (FAILED(hr)) return hr;
    CATXMLMemoryInput* input = CATXMLMemoryInput::From(iSource);
    if (!input) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The input source is null or unknown.");
    xmlDoc* doc = nullptr;
    bool bNamespaces = true;
    CATDOMElementList elements;
    hr = CATXMLParseBuffer(input->Data(), input->Name(), "UTF-8", iErrorHandler, &doc, &bNamespaces, &elements);
    if (FAILED(hr)) return hr;
    return MakeDocument(doc, oDocument, bNamespaces, &elements);
  }

  HRESULT ParseText(const CATUnicodeString& iText, CATIDOMDocument_var& oDocument,
                    const CATListOfCATUnicodeString& iOptionNames,
                    const CATListOfCATUnicodeString& iOptionValues) override {
    HRESULT hr = CheckOptions(iOptionNames, iOptionValues, false, nullptr);
    if (FAILED(hr)) return hr;
    xmlDoc* doc = nullptr;
    bool bNamespaces = true;
    CATDOMElementList elements;
    hr = CATXMLParseBuffer(iText.StdString(), "(text)", "UTF-8",
                           CATISAXErrorHandler_var(), &doc, &bNamespaces, &elements);
    if (FAILED(hr)) return hr;
    return MakeDocument(doc, oDocument, bNamespaces, &elements);
  }

  HRESULT CreateDocument(CATIDOMDocument_var& oDocument) override {
    xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!doc) return E_OUTOFMEMORY;
    return MakeDocument(doc, oDocument, false);
  }

  HRESULT CreateDocument(const CATUnicodeString& iRootName, CATIDOMDocument_var& oDocument) override {
    CATIDOMDocument_var doc;
    HRESULT hr = CreateDocument(doc);
    if (FAILED(hr)) return hr;
    CATIDOMElement_var root;
    hr = doc->CreateElement(iRootName, root);
    if (FAILED(hr)) return hr;
    hr = doc->AppendChild(root);
    if (FAILED(hr)) return hr;
    oDocument = doc;
    return S_OK;
  }

  HRESULT WriteToFile(const CATIDOMNode_var& iNode, const CATUnicodeString& iPath,
                      const CATListOfCATUnicodeString& iOptionNames,
                      const CATListOfCATUnicodeString& iOptionValues) override {
    std::string text;
    HRESULT hr = SerializeWithOptions(iNode, iOptionNames, iOptionValues, true, iPath.StdString(), text);
    if (FAILED(hr)) return hr;
    return WriteFileSafely(iPath.StdString(), text);
  }

  HRESULT Write(const CATIDOMNode_var& iNode, CATUnicodeString& oText, const CATListOfCATUnicodeString& iOptionNames,
                const CATListOfCATUnicodeString& iOptionValues) override {
    std::string text;
    HRESULT hr = SerializeWithOptions(iNode, iOptionNames, iOptionValues, false, "(text)", text);
    if (FAILED(hr)) return hr;
    oText = CATUnicodeString(std::move(text));
    return S_OK;
  }

 private:
  // The node as text under the write options, in its file form (with the XML declaration and
  // the closing line break) or in its text form.
  HRESULT SerializeWithOptions(const CATIDOMNode_var& iNode, const CATListOfCATUnicodeString& iOptionNames,
                               const CATListOfCATUnicodeString& iOptionValues, bool iForFile,
                               const std::string& iTarget, std::string& oText) {
    bool indent = false;
    HRESULT hr = CheckOptions(iOptionNames, iOptionValues, true, &indent);
    if (FAILED(hr)) return hr;
    xmlNode* n = NodeToWrite(iNode);
    if (!n) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The node to write is null or no node of this DOM.");
    return Serialize(n, indent, iForFile, iTarget, oText);
  }
};
CATImplementClass(CATXMLDOMDocumentBuilder, Implementation, CATIXMLDOMDocumentBuilder, CATNull)

HRESULT CreateCATIXMLDOMDocumentBuilder(const CLSID& iImplementation, CATIXMLDOMDocumentBuilder_var& oBuilder) {
  oBuilder = CATIXMLDOMDocumentBuilder_var();
  if (iImplementation != CLSID_XML4C_DOM && iImplementation != CLSID_XML4C5_DOM)
    return CATXML_FAIL(CATXML_ERR_ARGUMENT, "Unknown DOM builder implementation.");
  xmlInitParser();
  CATXMLDOMDocumentBuilder* b = new CATXMLDOMDocumentBuilder;
  oBuilder = static_cast<CATBaseUnknown*>(b);
  b->Release();
  return S_OK;
}

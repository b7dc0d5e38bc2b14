/*
 * Creates, opens, saves and removes the documents of the session, and turns their object trees
 * into XML files and back. New and OpenDocument build a tree, wrap it in a document, add that to
 * the session and only then let it initialise itself; the session keeps the reference, and callers
 * get a borrowed pointer. The save calls meet in SaveTo, which checks the target, writes the file
 * and then updates the document's path, stamp and dirty flag, unless the document saves itself
 * through CATIPersistent. Exporters and write preparers registered by other frameworks are kept in
 * process-wide tables and take part in the writing.
 */
#include "CATDocumentServices.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATIPersistent.h"
#include "CATInit.h"
#include "CATIDOMAttr.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNamedNodeMap.h"
#include "CATIDOMNode.h"
#include "CATIDOMNodeList.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "CATLib.h"
#include "CATOmbErrors.h"
#include "CATOmbObject.h"
#include "CATOmbStore.h"
#include "CATSession.h"

namespace {

const char* const kFormatVersion = "1";

// These types keep a product under their root. The answer decides whether New creates that product
// and whether OpenDocument goes looking for referenced files.
bool IsProductStructureType(const CATUnicodeString& iType) {
  return iType == "CATProduct" || iType == "CATPart" || iType == "cgr" || iType == "model";
}

// ---- Reading -------------------------------------------------------------------------------

HRESULT BuildObject(const CATIDOMElement_var& iElement, CATOmbObject*& oObject) {
  CATUnicodeString tag;
  HRESULT hr = iElement->GetTagName(tag);
  if (FAILED(hr)) return hr;
  CATOmbObject* object = CATOmbObject::Create(tag);
  CATIDOMNamedNodeMap_var attributes;
  unsigned int count = 0;
  if (SUCCEEDED(iElement->GetAttributes(attributes)) && !!attributes && SUCCEEDED(attributes->GetLength(count))) {
    for (unsigned int i = 0; i < count; ++i) {
      CATIDOMNode_var node;
      CATUnicodeString name, value;
      if (FAILED(attributes->Item(i, node)) || !node || FAILED(node->GetNodeName(name)) ||
          FAILED(node->GetNodeValue(value))) {
        // Releasing the object also drops the references it holds on the children appended so far,
        // so a failure at any depth leaves no partial tree behind.
        object->Release();
        return E_FAIL;
      }
      object->SetAttribute(name.ConvertToChar(), value);
    }
  }
  CATIDOMNodeList_var children;
  count = 0;
  if (SUCCEEDED(iElement->GetChildNodes(children)) && !!children) (void)children->GetLength(count);  // none: no children
  for (unsigned int i = 0; i < count; ++i) {
    CATIDOMNode_var node;
    if (FAILED(children->Item(i, node))) continue;
    // The assignment asks the node for its element interface and gives a null handler for a node
    // that is not an element.
    CATIDOMElement_var childElement = node;
    if (!childElement) continue;  // text between elements carries nothing
    CATOmbObject* child = nullptr;
    hr = BuildObject(childElement, child);
    if (FAILED(hr)) {
      object->Release();
      return hr;
    }
    object->AppendChild(child);
    // AppendChild took the parent's own reference, so the one from creation is given back here.
    child->Release();
  }
  oObject = object;
  return S_OK;
}

// Reads a file into a tree and hands the caller one reference on its root. The file must have the
// Document root element, and its "type" attribute must equal the type taken from the file name: a
// drawing renamed to "x.CATPart" is refused with a type mismatch.
HRESULT ReadTree(const CATUnicodeString& iPath, const CATUnicodeString& iType, CATOmbObject*& oRoot) {
  oRoot = nullptr;
  if (iType == "QKTDoc") {
    // A PDM window document carries nothing: its file is a placeholder.
    oRoot = CATOmbObject::Create(CATOmbKinds::Document);
    oRoot->SetAttribute("type", iType);
    return S_OK;
  }
  CATIXMLDOMDocumentBuilder_var builder;
  HRESULT hr = CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C_DOM, builder);
  if (FAILED(hr)) return hr;
  CATIDOMDocument_var dom;
  CATListOfCATUnicodeString noOptions;
  hr = builder->Parse(iPath, dom, NULL_var, NULL_var, noOptions, noOptions);
  if (FAILED(hr)) return hr;
  CATIDOMElement_var top;
  if (FAILED(dom->GetDocumentElement(top)) || !top) return CATOmbFail("CATObjectModeler.NotAStandInDocument_1003", iPath);
  CATUnicodeString tag, type;
  (void)top->GetTagName(tag);           // checked right below
  (void)top->GetAttribute("type", type);  // an element without it gives the empty text
  if (tag != CATOmbKinds::Document) return CATOmbFail("CATObjectModeler.NotAStandInDocument_1003", iPath);
  if (type != iType) return CATOmbFail("CATObjectModeler.TypeMismatch_1004", iPath, type, iType);
  return BuildObject(top, oRoot);
}

// ---- Writing -------------------------------------------------------------------------------

HRESULT AppendObject(const CATIDOMDocument_var& iDom, const CATIDOMElement_var& iElement, const CATOmbObject& iObject) {
  for (const auto& a : iObject.GetAttributes()) {
    HRESULT hr = iElement->SetAttribute(CATUnicodeString(a.first), a.second);
    if (FAILED(hr)) return hr;
  }
  for (int i = 0; i < iObject.GetChildCount(); ++i) {
    const CATOmbObject* child = iObject.GetChild(i);
    CATIDOMElement_var element;
    HRESULT hr = iDom->CreateElement(CATUnicodeString(child->GetKind()), element);
    if (FAILED(hr)) return hr;
    hr = iElement->AppendChild(element);
    if (FAILED(hr)) return hr;
    hr = AppendObject(iDom, element, *child);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

std::vector<CATDocumentWritePreparer>& WritePreparers() {
  // A static inside a function is built on first use, so a framework may register from its own
  // static initialisers whatever the order in which source files are initialised.
  static std::vector<CATDocumentWritePreparer> s_preparers;
  return s_preparers;
}

HRESULT WriteTree(CATDocument& iDocument, const CATUnicodeString& iPath) {
  CATOmbObject* root = iDocument.GetRootObject();
  if (iDocument.GetType() == "QKTDoc") {
    // The size passed below leaves out the terminating zero of the array.
    static const char kPlaceholder[] = "<dummy/>\n\n";
    if (CATWriteFileSafely(iPath.ConvertToChar(), kPlaceholder, sizeof(kPlaceholder) - 1) != CATLibSuccess)
      return CATOmbFail("CATObjectModeler.WriteFailed_1005", iPath, CATOmbSystemReason());
    return S_OK;
  }
  // Preparers run before the tree is copied into the DOM, so what they change in the document
  // reaches the file. They are not called for a QKTDoc, which returned above.
  for (CATDocumentWritePreparer prepare : WritePreparers()) prepare(iDocument);
  CATIXMLDOMDocumentBuilder_var builder;
  HRESULT hr = CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C_DOM, builder);
  if (FAILED(hr)) return hr;
  CATIDOMDocument_var dom;
  hr = builder->CreateDocument(CATOmbKinds::Document, dom);
  if (FAILED(hr)) return hr;
  CATIDOMElement_var top;
  hr = dom->GetDocumentElement(top);
  if (FAILED(hr)) return hr;
  // Setting these attributes can mark the document dirty; SaveTo clears the flag once the file is
  // written.
  root->SetAttribute("type", iDocument.GetType());
  root->SetAttribute("format", kFormatVersion);
  hr = AppendObject(dom, top, *root);
  if (FAILED(hr)) return hr;
  CATListOfCATUnicodeString names, values;
  names.Append("CATIndent");
  values.Append("true");
  // The builder writes to a temporary file in the same folder and renames it over the target.
  return builder->WriteToFile(dom, iPath, names, values);
}

// ---- Helpers -------------------------------------------------------------------------------

CATSession* SessionOnDemand() {
  CATSession* session = nullptr;
  (void)Create_Session("CATOmbSession", session);  // never fails: creates or hands out the session
  return session;
}

// Writes the document to iPath (a stand-in file, or the derived cgm or pdf file).
std::map<std::string, CATDocumentExporter>& Exporters() {
  // The key is the document type, such as "CATDrawing", not the output format; the exporter is
  // given the format as an argument.
  static std::map<std::string, CATDocumentExporter> s_exporters;
  return s_exporters;
}

HRESULT WriteDocument(CATDocument& iDocument, const CATUnicodeString& iPath, const CATUnicodeString& iFormat) {
  if (iFormat.IsNull()) return WriteTree(iDocument, iPath);
  const auto exporter = Exporters().find(iDocument.GetType().StdString());
  if (exporter != Exporters().end()) return exporter->second(iDocument, iPath, iFormat);
  std::string text = "QKT stand-in " + iFormat.StdString() + " of " + iDocument.DisplayName().StdString() + "\n";
  if (CATWriteFileSafely(iPath.ConvertToChar(), text.data(), text.size()) != CATLibSuccess)
    return CATOmbFail("CATObjectModeler.WriteFailed_1005", iPath, CATOmbSystemReason());
  return S_OK;
}

// Common end of Save, SaveAs and SaveAsNew. The path, format, type and ownership checks come
// before any writing, so a refused call leaves an existing target file as it was. With a format
// the output is only a derived copy: the document keeps its storage name, stamp and dirty flag.
HRESULT SaveTo(CATDocument& iDocument, const CATUnicodeString& iPath, const CATUnicodeString& iFormat, bool iNew) {
  if (iPath.IsNull()) return CATOmbFail("CATObjectModeler.NoFileName_1006", iDocument.DisplayName());
  if (iFormat != "" && iFormat != "cgm" && iFormat != "pdf")
    return CATOmbFail("CATObjectModeler.UnknownFormat_1007", iFormat);
  if (iFormat.IsNull()) {
    // The extension decides how the file is read back, so a CATPart saved as "x.CATProduct" would
    // be refused on opening; it is refused here instead.
    if (CATDocument::TypeOfFileName(iPath) != iDocument.GetType())
      return CATOmbFail("CATObjectModeler.TypeMismatch_1004", iPath, CATDocument::TypeOfFileName(iPath),
                        iDocument.GetType());
    CATSession* session = iDocument.GetSession();
    CATDocument* other = session ? session->FindByStorageName(iPath) : nullptr;
    // Two documents of a session must not share a storage name, since the session finds documents
    // by it. Finding the document itself is the normal case of a plain save.
    if (other && other != &iDocument)
      return CATOmbFail("CATObjectModeler.FileOfAnotherDocument_1008", iPath, other->DisplayName());
  }
  HRESULT hr = WriteDocument(iDocument, iPath, iFormat);
  if (FAILED(hr)) return hr;
  if (iFormat.IsNull()) {
    iDocument.SetStorage(iPath);
    // The stamp is taken after the write, so that the document's own save does not later count as
    // a change on disk.
    iDocument.SetFileStamp(CATDocFileStamp::Of(iPath.StdString()));
    iDocument.SetDirty(FALSE);
    if (iNew) iDocument.NewIdentifier();
  }
  return S_OK;
}

}  // namespace

void CATRegisterDocumentExporter(const char* iDocumentType, CATDocumentExporter iExporter) {
  // A second registration for the same type replaces the first. A null type or exporter is
  // ignored.
  if (iDocumentType && iExporter) Exporters()[iDocumentType] = iExporter;
}

void CATRegisterDocumentWritePreparer(CATDocumentWritePreparer iPreparer) {
  std::vector<CATDocumentWritePreparer>& preparers = WritePreparers();
  // Adding a preparer twice keeps it once, and preparers run in the order they were added.
  if (iPreparer && std::find(preparers.begin(), preparers.end(), iPreparer) == preparers.end())
    preparers.push_back(iPreparer);
}

// ---- Store helpers shared with the other sources ------------------------------------------

CATUnicodeString CATOmbResolvePath(const CATDocument* iDocument, const CATUnicodeString& iFile) {
  const std::string& file = iFile.StdString();
  // An unsaved document has to be ruled out here because its StorageName is a display name without
  // a folder. For a document "/data/a/Top.CATProduct", the name "sub/Bolt.CATPart" gives
  // "/data/a/sub/Bolt.CATPart"; an absolute name is returned as it is.
  if (file.empty() || file[0] == '/' || !iDocument || !iDocument->IsSaved()) return iFile;
  const std::string storage = iDocument->StorageName().StdString();
  size_t slash = storage.find_last_of('/');
  if (slash == std::string::npos) return iFile;
  return CATUnicodeString(storage.substr(0, slash + 1) + file);
}

CATUnicodeString CATOmbFileNameOf(const CATUnicodeString& iPath) {
  const std::string& s = iPath.StdString();
  size_t slash = s.find_last_of("/\\");
  return CATUnicodeString(slash == std::string::npos ? s : s.substr(slash + 1));
}

// ---- Services ------------------------------------------------------------------------------

CATUnicodeString CATDocumentServices::ResolveType(const CATUnicodeString& iType) {
  // Full type names map to themselves, so callers may pass either form. The lookup is
  // case-sensitive, and an unknown name gives the empty text, which New reports as an error.
  static const std::map<std::string, std::string> s_aliases = {
      {"Product", "CATProduct"}, {"Part", "CATPart"}, {"Drawing", "CATDrawing"}, {"QKTDocument", "QKTDoc"},
      {"CATProduct", "CATProduct"}, {"CATPart", "CATPart"}, {"CATDrawing", "CATDrawing"}, {"cgr", "cgr"},
      {"model", "model"}, {"QKTDoc", "QKTDoc"}};
  auto it = s_aliases.find(iType.StdString());
  return it == s_aliases.end() ? CATUnicodeString() : CATUnicodeString(it->second);
}

namespace {

// The caller owns one reference on the new document. The document takes its own reference on
// iRoot, so the caller still has to release the one it holds.
CATDocument* MakeDocument(const CATUnicodeString& iType, CATOmbObject* iRoot) {
  if (iType == "QKTDoc") return new CATQKTDocument(iRoot);
  return new CATDocument(iType, iRoot);
}

// The document builds what it holds beyond its file, once the session holds it.
void InitDocument(CATDocument* iDocument) {
  CATInit_var init(iDocument);
  if (!!init) init->Init(FALSE);
}

}  // namespace

HRESULT CATDocumentServices::New(const CATUnicodeString& iType, CATDocument*& oDocument) {
  oDocument = nullptr;
  CATUnicodeString type = ResolveType(iType);
  if (type.IsNull()) return CATOmbFail("CATObjectModeler.UnknownDocumentType_1001", iType);
  // Every type that ResolveType can return needs an entry here, because at() below throws for a
  // missing key.
  static const std::map<std::string, std::string> s_baseNames = {
      {"CATProduct", "Product"}, {"CATPart", "Part"}, {"CATDrawing", "Drawing"},
      {"cgr", "Cgr"}, {"model", "Model"}, {"QKTDoc", "QKTDocument"}};
  CATSession* session = SessionOnDemand();
  // The first running number whose name no document of the session has.
  static std::map<std::string, int> s_counters;
  CATUnicodeString name;
  do {
    name.BuildFromNum(++s_counters[type.StdString()]);
    name = CATUnicodeString(s_baseNames.at(type.StdString())) + name;
  } while (session->FindByDisplayName(name + "." + type));

  CATOmbObject* root = CATOmbObject::Create(CATOmbKinds::Document);
  root->SetAttribute("type", type);
  // DisplayName looks at the product's part number first and at the root's "name" after that, so
  // each branch stores the name where it will be found, and the document shows the name checked
  // above.
  if (IsProductStructureType(type)) {
    CATOmbObject* product = CATOmbObject::Create(CATOmbKinds::Product);
    product->SetAttribute("partNumber", name);
    root->AppendChild(product);
    product->Release();
  } else {
    root->SetAttribute("name", name);
    if (type == "CATDrawing") {
      CATOmbObject* drawing = CATOmbObject::Create(CATOmbKinds::Drawing);
      CATOmbObject* sheet = CATOmbObject::Create(CATOmbKinds::Sheet);
      sheet->SetAttribute("name", "Sheet.1");
      drawing->AppendChild(sheet);
      root->AppendChild(drawing);
      sheet->Release();
      drawing->Release();
    }
  }
  CATDocument* doc = MakeDocument(type, root);
  root->Release();
  // A new document starts as unmodified, although its tree was just filled.
  doc->SetDirty(FALSE);
  session->Add(doc);
  doc->Release();  // the session holds it
  InitDocument(doc);
  oDocument = doc;
  return S_OK;
}

// Opens a file, or hands out the document already open under that path as it stands, without
// applying iReadOnly to it. For product-structure types it then loads the files that the tree
// refers to, calling itself for each. Failures of those files do not fail the call.
HRESULT CATDocumentServices::OpenDocument(const CATUnicodeString& iPath, CATDocument*& oDocument,
                                          CATBoolean iReadOnly) {
  oDocument = nullptr;
  // The storage name is a full path: a relative one is taken from the current folder.
  CATUnicodeString path = iPath;
  if (!path.IsNull() && path.StdString()[0] != '/') {
    char cwd[4096];
    if (::getcwd(cwd, sizeof(cwd))) path = CATUnicodeString(cwd) + "/" + iPath;
  }
  CATUnicodeString type = CATDocument::TypeOfFileName(path);
  if (type.IsNull()) return CATOmbFail("CATObjectModeler.UnknownDocumentType_1001", path);
  CATSession* session = SessionOnDemand();
  if (CATDocument* open = session->FindByStorageName(path)) {
    // New documents are indexed under their display name, so a match counts only when it has a
    // file behind it.
    if (open->IsSaved()) {
      oDocument = open;
      return S_OK;
    }
  }
  if (CATFileAccess(path.ConvertToChar(), 4) != 0)
    return CATOmbFail("CATObjectModeler.CannotOpen_1002", path, CATOmbSystemReason());
  // The stamp is taken before the file is read. If the file changes in between, the stamp is the
  // older one and the document later counts as changed on disk, rather than the change going
  // unnoticed.
  CATDocFileStamp stamp = CATDocFileStamp::Of(path.StdString());
  CATOmbObject* root = nullptr;
  HRESULT hr = ReadTree(path, type, root);
  if (FAILED(hr)) return hr;
  CATDocument* doc = MakeDocument(type, root);
  root->Release();
  // Path, stamp and flags are set before the document joins, so the session first sees it under
  // its final storage name.
  doc->SetStorage(path);
  doc->SetFileStamp(stamp);
  doc->SetReadOnly(iReadOnly || CATFileAccess(path.ConvertToChar(), 2) != 0);
  doc->SetDirty(FALSE);
  // The document must be in the session before its references are loaded: when two files refer to
  // each other, the second finds the first by storage name and the recursion ends.
  session->Add(doc);
  doc->Release();  // the session holds it
  InitDocument(doc);

  // The documents the product structure names come along when their files exist; one that
  // cannot be read stays unloaded, as a missing one does.
  if (IsProductStructureType(type)) {
    // The tree is walked with an explicit stack. The last child is taken first, so references join
    // the session from the end of the tree towards its start.
    std::vector<CATOmbObject*> pending{doc->GetRootObject()};
    while (!pending.empty()) {
      CATOmbObject* object = pending.back();
      pending.pop_back();
      // Children are pushed before the kind is tested, because instances sit below objects that
      // name no file themselves.
      for (int i = 0; i < object->GetChildCount(); ++i) pending.push_back(object->GetChild(i));
      if (!object->IsKindOf(CATOmbKinds::Instance) && !object->IsKindOf(CATOmbKinds::ShapeRep)) continue;
      CATUnicodeString file = object->GetAttributeText("file");
      if (file.IsNull()) continue;
      // Relative names are taken from the folder of the document that refers to them, not from the
      // current folder.
      CATUnicodeString path = CATOmbResolvePath(doc, file);
      if (session->FindByStorageName(path) || CATFileAccess(path.ConvertToChar(), 4) != 0) continue;
      CATDocument* child = nullptr;
      HRESULT hrChild = OpenDocument(path, child, iReadOnly);
      // The error is cleared so that a successful open does not leave the error of a reference
      // behind for the caller to find.
      if (FAILED(hrChild)) CATError::CATCleanLastError();  // an unreadable reference stays unloaded
    }
  }
  oDocument = doc;
  return S_OK;
}

// Reads the part number straight from the file, without creating a document or touching the
// session, so unsaved changes of an open document are not seen. The tree is built only for this
// call. A file without a root product, such as a drawing, gives S_OK and an empty part number.
HRESULT CATDocumentServices::ReadRootPartNumber(const CATUnicodeString& iPath, CATUnicodeString& oPartNumber) {
  oPartNumber = "";
  const CATUnicodeString type = CATDocument::TypeOfFileName(iPath);
  if (type.IsNull()) return CATOmbFail("CATObjectModeler.UnknownDocumentType_1001", iPath);
  if (CATFileAccess(iPath.ConvertToChar(), 4) != 0)
    return CATOmbFail("CATObjectModeler.CannotOpen_1002", iPath, CATOmbSystemReason());
  CATOmbObject* root = nullptr;
  const HRESULT hr = ReadTree(iPath, type, root);
  if (FAILED(hr)) return hr;
  if (const CATOmbObject* product = root->GetFirstChildOfKind(CATOmbKinds::Product))
    oPartNumber = product->GetAttributeText("partNumber");
  root->Release();
  return S_OK;
}

namespace {

// A document that saves itself does so through its CATIPersistent (a null path: Save).
HRESULT SaveThroughPersistent(CATDocument& iDocument, const CATUnicodeString* iPath) {
  CATIPersistent_var persistent(&iDocument);
  // A document that claims to save itself but does not offer the interface makes the save fail;
  // there is no fallback to SaveTo.
  if (!persistent) return E_NOINTERFACE;
  return iPath ? persistent->SaveAs(iPath->ConvertToChar(), TRUE) : persistent->Save();
}

}  // namespace

HRESULT CATDocumentServices::Save(CATDocument& iDocument, CATBoolean) {
  // This test comes first, so the read-only and file-name checks below do not apply to a document
  // that saves itself.
  if (iDocument.SavesItself()) return SaveThroughPersistent(iDocument, nullptr);
  if (iDocument.IsReadOnly()) return CATOmbFail("CATObjectModeler.ReadOnly_1009", iDocument.StorageName());
  if (!iDocument.IsSaved()) return CATOmbFail("CATObjectModeler.NoFileName_1006", iDocument.DisplayName());
  return SaveTo(iDocument, iDocument.StorageName(), "", false);
}

HRESULT CATDocumentServices::SaveAs(CATDocument& iDocument, const CATUnicodeString& iPath, const CATUnicodeString& iFormat,
                                    CATBoolean) {
  // The format is not passed on to a document that saves itself. Read-only state is not tested in
  // this method, so a read-only document can be written under another name.
  if (iDocument.SavesItself()) return SaveThroughPersistent(iDocument, &iPath);
  return SaveTo(iDocument, iPath, iFormat, false);
}

HRESULT CATDocumentServices::SaveAsNew(CATDocument& iDocument, const CATUnicodeString& iPath, CATBoolean) {
  if (iDocument.SavesItself()) return SaveThroughPersistent(iDocument, &iPath);
  // The last argument gives the document a new identifier once the file is written, which is what
  // sets this call apart from SaveAs.
  return SaveTo(iDocument, iPath, "", true);
}

// Takes the document out of the session. It is refused while a lock is held, but unsaved changes
// do not stop it. When the session held the last reference, the document is gone on return and the
// caller must not use it again.
HRESULT CATDocumentServices::Remove(CATDocument& iDocument, CATBoolean) {
  if (iDocument.GetLockCount() > 0) return CATOmbFail("CATObjectModeler.Locked_1010", iDocument.DisplayName());
  CATSession* session = iDocument.GetSession();
  if (!session) return CATOmbFail("CATObjectModeler.NotInSession_1011", iDocument.DisplayName());
  // The extra reference keeps the document alive while the session drops its own. Observers are
  // told first, while the document is still in the session.
  iDocument.AddRef();
  CATOmbNotifyRemoval(&iDocument);
  session->Remove(&iDocument);
  iDocument.Release();
  return S_OK;
}

HRESULT CATDocumentServices::GetDocumentInSession(const CATUnicodeString& iName, CATDocument*& oDocument) {
  oDocument = nullptr;
  // A lookup does not create a session, unlike New and OpenDocument.
  CATSession* session = GetPtrSession();
  if (session) {
    oDocument = session->FindByStorageName(iName);
    // The full path has precedence; the display name is tried after it, and with several documents
    // of the same name the first in session order is returned.
    if (!oDocument) oDocument = session->FindByDisplayName(iName);
  }
  return oDocument ? S_OK : E_FAIL;
}

HRESULT CATLockDocument(CATDocument& iDocument) {
  iDocument.AddLock();
  return S_OK;
}

HRESULT CATUnLockDocument(CATDocument& iDocument) {
  // Locks are counted, so each lock needs its own unlock; one more than that fails with NotLocked.
  return iDocument.RemoveLock() ? S_OK : CATOmbFail("CATObjectModeler.NotLocked_1012", iDocument.DisplayName());
}

// Walks the whole tree and repairs file names that lead nowhere. S_FALSE still passes a SUCCEEDED
// test, so a caller that cares about links left broken has to compare with it.
HRESULT CATResetDocumentBrokenLinks(CATDocument* iDocument) {
  if (!iDocument || !iDocument->GetRootObject()) return E_FAIL;
  bool broken = false;
  std::vector<CATOmbObject*> pending{iDocument->GetRootObject()};
  while (!pending.empty()) {
    CATOmbObject* object = pending.back();
    pending.pop_back();
    for (int i = 0; i < object->GetChildCount(); ++i) pending.push_back(object->GetChild(i));
    // Links keep their file in "target"; any other object is checked if it has a "file" attribute,
    // whatever its kind.
    const char* attribute = object->IsKindOf(CATOmbKinds::Link) ? "target" : "file";
    CATUnicodeString file;
    if (!object->GetAttribute(attribute, file) || file.IsNull()) continue;
    if (CATFileAccess(CATOmbResolvePath(iDocument, file).ConvertToChar(), 0) == 0) continue;
    CATUnicodeString name = CATOmbFileNameOf(file);
    // With the document in "/data", a missing "/old/Bolt.CATPart" becomes "Bolt.CATPart" if
    // "/data/Bolt.CATPart" exists. Setting the attribute marks the document dirty. An unsaved
    // document has no folder, and the bare name would be looked up in the current folder, so its
    // link counts as broken.
    if (iDocument->IsSaved() && CATFileAccess(CATOmbResolvePath(iDocument, name).ConvertToChar(), 0) == 0)
      object->SetAttribute(attribute, name);
    else
      broken = true;
  }
  return broken ? S_FALSE : S_OK;
}

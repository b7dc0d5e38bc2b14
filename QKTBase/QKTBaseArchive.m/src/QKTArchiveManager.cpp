/*
 * Parses archive structure files into QKTArchive records held in memory, one per file path, and
 * answers questions about parts, tables, the root and non-CATIA files from those records. Read has
 * to succeed for a path before the queries can say anything about it; for a path without a record
 * they give empty strings, untouched lists, 0 or S_OK. During a parse, a SAX document handler
 * builds the record piece by piece while a separate error handler notes whether the parse failed.
 * A second manager keeps a stamp per file, made from modification time and size, for later change
 * tests. Both managers are process-wide singletons and are cleared together by one registered
 * function.
 */
#include "QKTArchiveManager.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "CATError.h"
#include "CATISAXAttributeList.h"
#include "CATISAXDocumentHandler.h"
#include "CATISAXErrorHandler.h"
#include "CATISAXParser.h"
#include "CATIXMLSAXFactory.h"
#include "CATLib.h"
#include "CATListOfCATUnicodeString.h"
#include "CATSAXHandlerBase.h"
#include "QKTArchive.h"
#include "QKTArchiveNames.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTProcessStateRegistration.h"
#include "QKTSchemaUtil.h"

namespace {

const char* const kCgrFileName = "CGRFILENAME";

// WriteDTD puts out one line per entry, in this order. The document handler depends on the same
// nesting: Root and Part both hold a PartData and a Children, while NonCatiaData and TableData
// hold nothing but an AttributeList. An element added here is ignored on reading until
// StartElement and EndElement know its name.
const char* const kDtdLines[] = {
    "<!ELEMENT DVZArchive (Root,Part*,NonCatia*,Table*)>",
    "<!ATTLIST DVZArchive Version CDATA #IMPLIED>",
    "<!ATTLIST DVZArchive CreatedBy CDATA #IMPLIED>",
    "<!ATTLIST DVZArchive Key CDATA #IMPLIED>",
    "<!ELEMENT Root (PartData,Children)>",
    "<!ATTLIST Root ParentPartnumber CDATA #IMPLIED>",
    "<!ATTLIST Root InAssembly CDATA #IMPLIED>",
    "<!ELEMENT Part (PartData,Children)>",
    "<!ATTLIST Part Id CDATA #REQUIRED>",
    "<!ELEMENT PartData (AttributeList,ModelInfos?,FeatureList?)>",
    "<!ELEMENT AttributeList (Attribute*)>",
    "<!ELEMENT Attribute (#PCDATA)>",
    "<!ATTLIST Attribute Name CDATA #REQUIRED>",
    "<!ELEMENT ModelInfos (Attribute*)>",
    "<!ELEMENT FeatureList (Feature*)>",
    "<!ELEMENT Feature (Attribute*)>",
    "<!ELEMENT Children (Child*)>",
    "<!ELEMENT Child (#PCDATA)>",
    "<!ATTLIST Child ChildId CDATA #REQUIRED>",
    "<!ATTLIST Child InstanceName CDATA #REQUIRED>",
    "<!ATTLIST Child Matrix CDATA #IMPLIED>",
    "<!ELEMENT NonCatia (NonCatiaData)>",
    "<!ATTLIST NonCatia Id CDATA #REQUIRED>",
    "<!ATTLIST NonCatia InExtraDir CDATA #IMPLIED>",
    "<!ELEMENT NonCatiaData (AttributeList)>",
    "<!ELEMENT Table (TableData)>",
    "<!ATTLIST Table Id CDATA #REQUIRED>",
    "<!ELEMENT TableData (AttributeList)>",
};

// An absent attribute list and a failed lookup both come back as the empty string, so an optional
// XML attribute that was left out can't be told from one that is empty.
CATUnicodeString Attr(const CATISAXAttributeList_var& ispAttributes, const char* iName) {
  CATUnicodeString usValue;
  if (!!ispAttributes && FAILED(ispAttributes->GetValue(CATUnicodeString(iName), usValue))) usValue = "";
  return usValue;
}

// Fills one archive record from the events of a structure file.
class QKTArchiveSAXDocumentHandler : public CATSAXHandlerBase {
 public:
  // The archive is borrowed, not owned; Read keeps it alive for as long as the parse runs.
  explicit QKTArchiveSAXDocumentHandler(QKTArchive* ipArchive) : m_pArchive(ipArchive) {}

  // A SAX parser may deliver the text of one element in several calls, so the pieces are appended
  // until the end event. Text outside an Attribute, such as the white space between elements, is
  // dropped.
  HRESULT Characters(const CATUnicodeString& iChars) override {
    QKT_TRACE("Content: " + iChars);
    if (m_bInAttribute) m_usAttrText += iChars;
    return S_OK;
  }
  HRESULT StartDocument() override {
    QKT_TRACE("Start Document");
    return S_OK;
  }
  HRESULT EndDocument() override {
    QKT_TRACE("End Document");
    return S_OK;
  }

  // There is no element stack: the objects that are open at the moment are the context. For a Part
  // with a PartData, m_pPart and then m_pPartData are created, the attributes go into m_pPartData,
  // and the end events hand it to the part and the part to the archive. Unknown names are passed
  // over with S_OK.
  HRESULT StartElement(const CATUnicodeString& iName, const CATISAXAttributeList_var& iAttributes) override {
    if (!m_pArchive) return E_FAIL;
    QKT_TRACE("Start Element: " + iName);
    if (iName == "Root") {
      m_pRoot = std::make_unique<QKTArchiveRoot>();
      m_pRoot->m_ParentPartnumber = Attr(iAttributes, "ParentPartnumber");
      m_pRoot->m_InAssembly = Attr(iAttributes, "InAssembly");
    } else if (iName == "Part") {
      m_pPart = std::make_unique<QKTArchivePart>();
      m_pPart->m_Id = Attr(iAttributes, "Id");
    } else if (iName == "Table") {
      m_pTable = std::make_unique<QKTArchiveTable>();
      m_pTable->m_Id = Attr(iAttributes, "Id");
    } else if (iName == "TableData") {
      m_pTableData = std::make_unique<QKTArchiveTableData>();
    } else if (iName == "PartData") {
      m_pPartData = std::make_unique<QKTArchivePartData>();
    } else if (iName == "NonCatia") {
      m_pNonCatia = std::make_unique<QKTArchiveNonCatia>();
      m_pNonCatia->m_Id = Attr(iAttributes, "Id");
      m_pNonCatia->m_InExtraDir = Attr(iAttributes, "InExtraDir");
    } else if (iName == "NonCatiaData") {
      m_pNonCatiaData = std::make_unique<QKTArchiveNonCatiaData>();
    } else if (iName == "AttributeList") {
      // The three list elements create no object; they only set the mode that tells StoreAttribute
      // which list of the open container to fill.
      m_Mode = kAttributeList;
    } else if (iName == "ModelInfos") {
      m_Mode = kModelInfos;
    } else if (iName == "FeatureList") {
      m_Mode = kFeatureList;
    } else if (iName == "Feature") {
      m_pFeature = std::make_unique<QKTArchiveFeature>();
    } else if (iName == "Attribute") {
      m_usAttrName = Attr(iAttributes, "Name");
      // Characters appends, so the text must start empty for each attribute.
      m_usAttrText = "";
      m_bInAttribute = true;
    } else if (iName == "Children") {
      m_pChildren = std::make_unique<QKTArchiveChildren>();
    } else if (iName == "Child") {
      // A Child takes its data from XML attributes alone, so it is complete at its start event and
      // has no branch in EndElement. One that comes outside a Children element is dropped.
      if (m_pChildren) {
        auto pChild = std::make_unique<QKTArchiveChild>();
        pChild->m_ChildId = Attr(iAttributes, "ChildId");
        pChild->m_InstanceName = Attr(iAttributes, "InstanceName");
        pChild->m_Matrix = Attr(iAttributes, "Matrix");
        m_pChildren->m_Children.push_back(std::move(pChild));
      }
    }
    return S_OK;
  }

  // Moves each finished object into its parent. Inner elements end before outer ones, so the
  // parent is still open at that moment, and the move leaves the member null, which marks the
  // element as closed.
  HRESULT EndElement(const CATUnicodeString& iName) override {
    if (!m_pArchive) return E_FAIL;
    QKT_TRACE("End Element: " + iName);
    if (iName == "Root") {
      // The archive has room for one root, so a later Root element replaces an earlier one.
      if (m_pRoot) m_pArchive->m_Root = std::move(m_pRoot);
    } else if (iName == "Part") {
      if (m_pPart) m_pArchive->m_Parts.push_back(std::move(m_pPart));
    } else if (iName == "Table") {
      if (m_pTable) m_pArchive->m_Tables.push_back(std::move(m_pTable));
    } else if (iName == "PartData") {
      if (m_pPartData) {
        // Root and Part share this member. They are siblings in the DTD, so normally just one of
        // them is open, and the part is tested first.
        if (m_pPart) m_pPart->m_PartData = std::move(m_pPartData);
        else if (m_pRoot) m_pRoot->m_PartData = std::move(m_pPartData);
        // Matters when neither a part nor a root took the data. StoreAttribute tests m_pPartData
        // before the other containers, so a leftover object would swallow the attributes of the
        // NonCatia and Table elements that follow.
        m_pPartData.reset();
      }
    } else if (iName == "TableData") {
      QKT_ASSERT(m_pTable != nullptr);
      m_pTable->m_TableData = std::move(m_pTableData);
    } else if (iName == "NonCatia") {
      if (m_pNonCatia) m_pArchive->m_NonCatia.push_back(std::move(m_pNonCatia));
    } else if (iName == "NonCatiaData") {
      if (m_pNonCatia) m_pNonCatia->m_NonCatiaData = std::move(m_pNonCatiaData);
      m_pNonCatiaData.reset();
    } else if (iName == "AttributeList" || iName == "ModelInfos" || iName == "FeatureList") {
      m_Mode = kNone;
    } else if (iName == "Feature") {
      // The attributes of the feature were stored in it while it was open; here the whole feature
      // goes to the part data. Without an open PartData it is discarded.
      if (m_pFeature && m_pPartData) m_pPartData->m_Features.push_back(std::move(m_pFeature));
      m_pFeature.reset();
    } else if (iName == "Attribute") {
      // Has to run before the name and text are cleared, since it builds the stored attribute from
      // them.
      StoreAttribute();
      m_usAttrName = "";
      m_usAttrText = "";
      m_bInAttribute = false;
    } else if (iName == "Children") {
      if (m_pChildren) {
        if (m_pPart) m_pPart->m_Children = std::move(m_pChildren);
        else if (m_pRoot) m_pRoot->m_Children = std::move(m_pChildren);
      }
    }
    return S_OK;
  }

 private:
  // Says which list element is open. Under kNone an attribute finds no list and is dropped.
  enum Mode { kNone, kAttributeList, kModelInfos, kFeatureList };

  // The first open container in the order part data, non-CATIA data, table data gets the
  // attribute, and the mode then picks the list inside it. An attribute without a name, or in a
  // mode the container has no list for, is freed with pAttr on return.
  void StoreAttribute() {
    if (m_usAttrName == "") return;
    auto pAttr = std::make_unique<QKTArchiveAttribute>(m_usAttrName, m_usAttrText);
    if (m_pPartData) {
      if (m_Mode == kAttributeList) m_pPartData->m_Attributes.push_back(std::move(pAttr));
      else if (m_Mode == kModelInfos) m_pPartData->m_ModelInfos.push_back(std::move(pAttr));
      else if (m_Mode == kFeatureList && m_pFeature) m_pFeature->m_Attributes.push_back(std::move(pAttr));
    } else if (m_pNonCatiaData) {
      if (m_Mode == kAttributeList) m_pNonCatiaData->m_Attributes.push_back(std::move(pAttr));
    } else if (m_pTableData) {
      if (m_Mode == kAttributeList) m_pTableData->m_Attributes.push_back(std::move(pAttr));
    }
  }

  QKTArchive* m_pArchive;
  // The objects under construction. Whatever is still unfinished when a parse breaks off is freed
  // with the handler and never reaches the archive.
  std::unique_ptr<QKTArchiveRoot> m_pRoot;
  std::unique_ptr<QKTArchivePart> m_pPart;
  std::unique_ptr<QKTArchiveTable> m_pTable;
  std::unique_ptr<QKTArchiveTableData> m_pTableData;
  std::unique_ptr<QKTArchiveChildren> m_pChildren;
  std::unique_ptr<QKTArchiveNonCatia> m_pNonCatia;
  std::unique_ptr<QKTArchivePartData> m_pPartData;
  std::unique_ptr<QKTArchiveNonCatiaData> m_pNonCatiaData;
  std::unique_ptr<QKTArchiveFeature> m_pFeature;
  Mode m_Mode = kNone;
  bool m_bInAttribute = false;
  CATUnicodeString m_usAttrName;
  CATUnicodeString m_usAttrText;
};

// Error and FatalError return S_OK after setting the flag, so the result of Parse alone need not
// reveal them; Read checks the flag as well. Warnings are traced and don't make the read fail.
class QKTArchiveSAXErrorHandler : public CATSAXHandlerBase {
 public:
  // Set once and never cleared, which is why each Read makes a new error handler.
  bool m_bError = false;
  HRESULT Error(const CATUnicodeString& iMessage, const CATUnicodeString&, int, int) override {
    QKT_TRACE("Parse Exception: " + iMessage);
    m_bError = true;
    return S_OK;
  }
  HRESULT FatalError(const CATUnicodeString& iMessage, const CATUnicodeString&, int, int) override {
    QKT_TRACE("Fatal Exception: " + iMessage);
    m_bError = true;
    return S_OK;
  }
  HRESULT Warning(const CATUnicodeString& iMessage, const CATUnicodeString&, int, int) override {
    QKT_TRACE("Warning " + iMessage);
    return S_OK;
  }
};

void AppendAll(const std::vector<CATUnicodeString>& iNames, CATListValCATUnicodeString& oList) {
  for (const CATUnicodeString& usName : iNames) oList.Append(usName);
}

}  // namespace

// ---- Archive manager ----------------------------------------------------------------------

QKTArchiveManager& QKTArchiveManager::Get() {
  // Built on the first call, so callers don't depend on the order in which static objects of
  // different sources are initialized.
  static QKTArchiveManager s_Manager;
  return s_Manager;
}

QKTArchiveManager::~QKTArchiveManager() = default;

namespace {

// The archives in use and the time stamps of their files are process state.
void ForgetArchivesAndStamps() {
  // IsArchiveDirty weighs the records and the stamps against each other, so neither should outlive
  // the other.
  QKTArchiveManager::Get().Reset();
  QKTTimeStampManager::Get().Reset();
}
const QKTProcessStateRegistration s_ArchiveRegistration(&ForgetArchivesAndStamps);

}  // namespace

// Frees every record, so a pointer obtained from Find must not be kept across this call. The
// cleared directory makes the next GetExtraDir ask for the path again.
void QKTArchiveManager::Reset() {
  m_Archives.clear();
  m_ExtraDir = "";
}

// Asks for the path once and keeps it. A failure is cleaned and leaves the member empty, so the
// caller gets an empty string and the next call tries again.
CATUnicodeString QKTArchiveManager::GetExtraDir() {
  if (m_ExtraDir == "") {
    CATUnicodeString usExMap;
    if (SUCCEEDED(QKTSchemaUtil::GetExMapPath(&usExMap))) m_ExtraDir = usExMap;
    else CATError::CATCleanLastError();
  }
  return m_ExtraDir;
}

// The path is compared as text, so a query has to spell it just as Read was given it. The result
// points into the map and stays valid until that path is read again or removed, or the manager is
// reset.
const QKTArchive* QKTArchiveManager::Find(const CATUnicodeString& iusPath) const {
  auto it = m_Archives.find(iusPath.StdString());
  return it == m_Archives.end() ? nullptr : it->second.get();
}

// Gives 1 only when the file exists and was parsed without an error. The record enters the map as
// the last step, so a failed read leaves an earlier record for the same path in place.
unsigned char QKTArchiveManager::Read(const CATUnicodeString& iusPath) {
  QKTDebugUtil debug("QKTArchiveManager::Read", 0);
  unsigned char bExists = 0;
  if (FAILED(QKTFileUtil::FileExists(iusPath, &bExists)) || !bExists) {
    CATError::CATCleanLastError();
    QKT_TRACE("Archive File: " + iusPath + " does not exist");
    return 0;
  }
  QKT_TRACE("Reading Archive from:" + iusPath);
  auto pArchive = std::make_unique<QKTArchive>();
  QKTArchiveSAXDocumentHandler* pDocHandler = new QKTArchiveSAXDocumentHandler(pArchive.get());
  CATISAXDocumentHandler_var spDocHandler(pDocHandler);
  // The smart pointer holds its own reference, so the one from new is given back. The raw pointer
  // stays usable while the smart pointer lives; the error handler's flag is read through its raw
  // pointer after the parse.
  pDocHandler->Release();
  QKTArchiveSAXErrorHandler* pErrHandler = new QKTArchiveSAXErrorHandler;
  CATISAXErrorHandler_var spErrHandler(pErrHandler);
  pErrHandler->Release();

  CATIXMLSAXFactory_var spFactory;
  CATISAXParser_var spParser;
  CATListOfCATUnicodeString noFeatures;
  // Each step runs only if the one before succeeded, so hr ends up with the first failure and no
  // step uses a missing factory or parser.
  HRESULT hr = CreateCATIXMLSAXFactory(CLSID_XML4C_SAX, spFactory);
  if (SUCCEEDED(hr)) hr = spFactory->CreateParser(spParser, noFeatures, noFeatures);
  if (SUCCEEDED(hr)) hr = spParser->SetDocumentHandler(spDocHandler);
  if (SUCCEEDED(hr)) hr = spParser->SetErrorHandler(spErrHandler);
  if (SUCCEEDED(hr)) hr = spParser->Parse(iusPath);
  if (pErrHandler->m_bError || FAILED(hr)) {
    QKT_TRACE("Parse error in structure file");
    if (FAILED(hr)) {
      // The message has to be fetched before the last error is cleaned below.
      if (CATError* pError = CATError::CATGetLastError(hr)) QKT_TRACE(pError->GetNLSMessage());
    }
    CATError::CATCleanLastError();
    return 0;
  }
  pArchive->Dump();
  m_Archives[iusPath.StdString()] = std::move(pArchive);
  return 1;
}

// The text is put together in full and handed over in one call; 0 means that the write failed.
unsigned char QKTArchiveManager::WriteDTD(const CATUnicodeString& iusDtdPath) {
  QKTDebugUtil debug("QKTArchiveManager::WriteDTD", 0);
  QKT_TRACE("Writing DTDfile to:" + iusDtdPath);
  std::string text;
  for (const char* pLine : kDtdLines) text += std::string(pLine) + "\n";
  if (CATWriteFileSafely(iusDtdPath.ConvertToChar(), text.data(), text.size()) != CATLibSuccess) {
    QKT_TRACE("QKT: could not write " + iusDtdPath);
    return 0;
  }
  return 1;
}

void QKTArchiveManager::RemoveArchive(const CATUnicodeString& iusPath) { m_Archives.erase(iusPath.StdString()); }

CATUnicodeString QKTArchiveManager::GetRootAttribute(const CATUnicodeString& iusPath,
                                                     const CATUnicodeString& iusName) const {
  const QKTArchive* pArchive = Find(iusPath);
  if (!pArchive || !pArchive->m_Root || !pArchive->m_Root->m_PartData) return CATUnicodeString();
  return QKTArchiveAttributeValue(pArchive->m_Root->m_PartData->m_Attributes, iusName);
}

// Appends one value per part in file order, with an empty string for a part without data. Calls
// with different names on the same record therefore line up by position. The root isn't included;
// IsArchiveDirty fetches its value separately.
void QKTArchiveManager::GetPartAttributes(const CATUnicodeString& iusPath, const CATUnicodeString& iusName,
                                          CATListValCATUnicodeString& oValues) const {
  const QKTArchive* pArchive = Find(iusPath);
  if (!pArchive) return;
  for (const auto& pPart : pArchive->m_Parts)
    oValues.Append(pPart->m_PartData ? QKTArchiveAttributeValue(pPart->m_PartData->m_Attributes, iusName)
                                     : CATUnicodeString());
}

void QKTArchiveManager::GetNonCatiaAttributes(const CATUnicodeString& iusPath, const CATUnicodeString& iusName,
                                              CATListValCATUnicodeString& oValues) const {
  const QKTArchive* pArchive = Find(iusPath);
  if (!pArchive) return;
  for (const auto& pNonCatia : pArchive->m_NonCatia)
    oValues.Append(pNonCatia->m_NonCatiaData
                       ? QKTArchiveAttributeValue(pNonCatia->m_NonCatiaData->m_Attributes, iusName)
                       : CATUnicodeString());
}

// Reads the XML attribute of the Root element itself, so it works even when the root has no
// PartData.
CATUnicodeString QKTArchiveManager::GetParentPartNumber(const CATUnicodeString& iusPath) const {
  const QKTArchive* pArchive = Find(iusPath);
  if (!pArchive || !pArchive->m_Root) return CATUnicodeString();
  return pArchive->m_Root->m_ParentPartnumber;
}

// Both lists grow in step: parts first, then tables, then the root. With two parts, one table and
// a root, each list gains four entries, and the last entry of both belongs to the root.
void QKTArchiveManager::GetFileNamesAndCgrFileNames(const CATUnicodeString& iusPath,
                                                    CATListValCATUnicodeString& oNames,
                                                    CATListValCATUnicodeString& oCgrNames) const {
  const QKTArchive* pArchive = Find(iusPath);
  if (!pArchive) return;
  // Appends to both lists even when there is no data, as a skipped entry would pair later files
  // with the wrong CGR names.
  auto append = [&](const QKTArchiveAttributeList* pList) {
    oNames.Append(pList ? QKTArchiveAttributeValue(*pList, kArchiveFileNameAttribute) : CATUnicodeString());
    oCgrNames.Append(pList ? QKTArchiveAttributeValue(*pList, kCgrFileName) : CATUnicodeString());
  };
  for (const auto& pPart : pArchive->m_Parts) append(pPart->m_PartData ? &pPart->m_PartData->m_Attributes : nullptr);
  for (const auto& pTable : pArchive->m_Tables)
    append(pTable->m_TableData ? &pTable->m_TableData->m_Attributes : nullptr);
  if (pArchive->m_Root)
    append(pArchive->m_Root->m_PartData ? &pArchive->m_Root->m_PartData->m_Attributes : nullptr);
}

void QKTArchiveManager::GetNonCatiaFilesInExtraDir(const CATUnicodeString& iusPath,
                                                   CATListValCATUnicodeString& oNames) const {
  const QKTArchive* pArchive = Find(iusPath);
  if (!pArchive) return;
  std::vector<CATUnicodeString> names;
  pArchive->GetNonCatiaFiles(true, &names);
  AppendAll(names, oNames);
}

void QKTArchiveManager::GetNonCatiaFilesInXmap(const CATUnicodeString& iusPath,
                                               CATListValCATUnicodeString& oNames) const {
  const QKTArchive* pArchive = Find(iusPath);
  if (!pArchive) return;
  std::vector<CATUnicodeString> names;
  pArchive->GetNonCatiaFiles(false, &names);
  AppendAll(names, oNames);
}

// The first entry with this name decides. 0 stands for an entry outside the extra directory as
// well as for a file or an archive that isn't known.
unsigned char QKTArchiveManager::IsNonCatiaInExtraDir(const CATUnicodeString& iusPath,
                                                      const CATUnicodeString& iusFileName) const {
  const QKTArchive* pArchive = Find(iusPath);
  if (!pArchive) return 0;
  for (const auto& pNonCatia : pArchive->m_NonCatia)
    if (pNonCatia->FileName() == iusFileName) return pNonCatia->InExtraDir() ? 1 : 0;
  return 0;
}

// Changes the record in memory only; the structure file stays as it is until it is written again.
void QKTArchiveManager::RemoveNonCatiaFile(const CATUnicodeString& iusPath, const CATUnicodeString& iusFileName) {
  auto it = m_Archives.find(iusPath.StdString());
  if (it == m_Archives.end()) return;
  auto& entries = it->second->m_NonCatia;
  // Goes backwards, so an erase shifts only entries already tested. For a, b, b and the name b,
  // index 2 goes, then index 1, and a at index 0 stays. The test comes before the decrement takes
  // effect, so the unsigned index ends the loop at 0 without wrapping into the body.
  for (size_t i = entries.size(); i-- > 0;)
    if (entries[i]->FileName() == iusFileName) entries.erase(entries.begin() + static_cast<long>(i));
}

unsigned char QKTArchiveManager::GetNonCatiaChanged(const CATUnicodeString& iusPath) const {
  const QKTArchive* pArchive = Find(iusPath);
  return pArchive ? pArchive->GetNonCatiaChanged() : 0;
}

// With no record there is nothing to stamp, which counts as success.
HRESULT QKTArchiveManager::SetTimeStampForNonCatiaFiles(const CATUnicodeString& iusPath) const {
  const QKTArchive* pArchive = Find(iusPath);
  if (!pArchive) return S_OK;
  return pArchive->SetTimeStampForNonCatiaFiles();
}

// ---- Time stamps --------------------------------------------------------------------------

QKTTimeStampManager& QKTTimeStampManager::Get() {
  static QKTTimeStampManager s_Manager;
  return s_Manager;
}

// Builds a stamp from seconds, nanoseconds and size: 100 s, 5 ns and 2048 bytes give 100.5:2048.
// The nanoseconds aren't padded with zeros, so stamps can be compared for equality but not for
// age. Anything but a regular file fails.
HRESULT QKTTimeStampManager::ReadStamp(const CATUnicodeString& iusPath, CATUnicodeString* pusStamp) {
  struct stat st;
  if (pusStamp == NULL || stat(iusPath.ConvertToChar(), &st) != 0 || !S_ISREG(st.st_mode)) QKT_RETURN_FAIL;
  *pusStamp = CATUnicodeString(std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + "." +
                               std::to_string(static_cast<long long>(st.st_mtim.tv_nsec)) + ":" +
                               std::to_string(static_cast<long long>(st.st_size)));
  return S_OK;
}

// Empty for a path that was never stamped; IsArchiveDirty takes that as a change.
CATUnicodeString QKTTimeStampManager::GetTimeStamp(const CATUnicodeString& iusPath) const {
  auto it = m_Stamps.find(iusPath.StdString());
  return it == m_Stamps.end() ? CATUnicodeString() : it->second;
}

// Stamps the file as it is now. If it can't be read, an earlier stamp is kept.
void QKTTimeStampManager::Update(const CATUnicodeString& iusPath) {
  CATUnicodeString usStamp;
  if (SUCCEEDED(ReadStamp(iusPath, &usStamp))) m_Stamps[iusPath.StdString()] = usStamp;
}

// The record files of the exchange map, kept as DOM documents for the life of the process
// (see QKTGlobVarsUtil.h).
#include <functional>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNode.h"
#include "CATIDOMNodeList.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTGlobVarsUtilState.h"
#include "QKTStringUtil.h"
#include "QKTXmlUtil.h"

namespace {

const char* const kDownloadedFilesXml = "QKTDownloadedFiles.xml";
const char* const kUsedAttrValsXml = "QKTUsedAttrVals.xml";
// Stands for an empty value among the recently used values.
const char* const kEmptyValueMarker = "@@@";
// How many recently used values an attribute keeps.
const int kMaxUsedAttrValues = 10;

// Calls iVisit with the "name" and the element of every entry with the tag, at any depth, in
// document order.
HRESULT VisitNamedEntries(const CATIDOMDocument_var& spIDOMDocument, const CATUnicodeString& usTagName,
                          const std::function<void(const CATUnicodeString&, const CATIDOMElement_var&)>& iVisit) {
  CATIDOMNodeList_var spIEntries;
  HRESULT hr = spIDOMDocument->GetElementsByTagName(usTagName, spIEntries);
  QKT_CHECK_HR(hr, "spIDOMDocument->GetElementsByTagName");
  QKT_CHECK_VAR(spIEntries);
  unsigned int length = 0;
  hr = spIEntries->GetLength(length);
  QKT_CHECK_HR(hr, "spIEntries->GetLength");
  for (unsigned int index = 0; index < length; ++index) {
    CATIDOMNode_var spIEntryNode;
    hr = spIEntries->Item(index, spIEntryNode);
    QKT_CHECK_HR(hr, "spIEntries->Item");
    CATIDOMElement_var spIEntryElement(spIEntryNode);
    QKT_CHECK_VAR(spIEntryElement);
    CATUnicodeString usName;
    hr = spIEntryElement->GetAttribute("name", usName);
    QKT_CHECK_HR(hr, "spIEntryElement->GetAttribute");
    iVisit(usName, spIEntryElement);
  }
  QKT_RETURN_OK;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Record files
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::GetPersistentDomDocument(const CATUnicodeString& usFileName,
                                                  CATIDOMDocument_var* pspIDOMDocument) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPersistentDomDocument", 0);
  QKT_ASSERT(pspIDOMDocument != NULL);
  QKT_ASSERT((usFileName == "QKTDownloadedFiles.xml") || (usFileName == "QKTUsedAttrVals.xml"));
  CATIDOMDocument_var& spIKeptDocument =
      usFileName == kDownloadedFilesXml ? State().s_spIDOMDocumentOnDownloadedFilesXml : State().s_spIDOMDocumentOnUsedAttrValsXml;
  if (spIKeptDocument == NULL_var) {
    CATIDOMDocument_var spIDOMDocument;
    HRESULT hr = QKTXmlUtil::GetPersistentDomDocumentFromExMap(usFileName, &spIDOMDocument);
    QKT_CHECK_HR(hr, "QKTXmlUtil::GetPersistentDomDocumentFromExMap");
    spIKeptDocument = spIDOMDocument;
    // The files downloaded while the record could not be written are the PDM's copies: their
    // entries go into the record as read, and are written with it.
    if (usFileName == kDownloadedFilesXml)
      for (const std::vector<CATUnicodeString>& Entry : State().s_UnrecordedDownloadedFiles) {
        hr = SetDownloadedFileInformation(Entry[0], Entry[1], Entry[2], Entry[3]);
        if (FAILED(hr)) spIKeptDocument = NULL_var;  // read again, whole, on the next use
        QKT_CHECK_HR(hr, "SetDownloadedFileInformation");
      }
  }
  *pspIDOMDocument = spIKeptDocument;
  QKT_CHECK_VAR(*pspIDOMDocument);
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetPersistentXmlElement(const CATUnicodeString& usFileName, const CATUnicodeString& usTagName,
                                                 const CATUnicodeString& usKey, CATIDOMElement_var* pspIDOMElement) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPersistentXmlElement", 0);
  QKT_ASSERT(pspIDOMElement != NULL);
  CATIDOMDocument_var spIDOMDocument;
  HRESULT hr = GetPersistentDomDocument(usFileName, &spIDOMDocument);
  QKT_CHECK_HR(hr, "GetPersistentDomDocument");
  CATIDOMElement_var spIDOMElementOnDocumentRoot;
  hr = spIDOMDocument->GetDocumentElement(spIDOMElementOnDocumentRoot);
  QKT_CHECK_HR(hr, "spIDOMDocument->GetDocumentElement");
  QKT_ASSERT(spIDOMElementOnDocumentRoot != NULL_var);

  CATIDOMElement_var spIFoundElement;
  hr = FindPersistentXmlElement(spIDOMDocument, usFileName, usTagName, usKey, &spIFoundElement);
  QKT_CHECK_HR(hr, "FindPersistentXmlElement");
  if (spIFoundElement == NULL_var) {
    CATIDOMElement_var spINewElement;
    hr = spIDOMDocument->CreateElement(usTagName, spINewElement);
    QKT_CHECK_HR(hr, "spIDOMDocument->CreateElement");
    hr = spIDOMElementOnDocumentRoot->AppendChild(spINewElement);
    QKT_CHECK_HR(hr, "spIRootElement->AppendChild");
    CATIDOMElement_var spIDOMElement(spINewElement);
    QKT_CHECK_VAR(spIDOMElement);
    hr = spIDOMElement->SetAttribute("name", usKey);
    QKT_CHECK_HR(hr, "spIDOMElement->SetAttribute");
    spIFoundElement = spIDOMElement;
    State().RecordIndexOf(usFileName).entries.emplace(usKey.StdString(), spIDOMElement);
  }
  CATIDOMElement_var spIDOMElement(spIFoundElement);
  QKT_CHECK_VAR(spIDOMElement);
  *pspIDOMElement = spIDOMElement;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::FindPersistentXmlElement(const CATIDOMDocument_var& spIDOMDocument,
                                                  const CATUnicodeString& usFileName, const CATUnicodeString& usTagName,
                                                  const CATUnicodeString& usKey, CATIDOMElement_var* pspIDOMElement) {
  QKTDebugUtil debug("QKTGlobVarsUtil::FindPersistentXmlElement", 0);
  QKT_ASSERT(pspIDOMElement != NULL);
  *pspIDOMElement = NULL_var;
  // The entries with the tag at any depth, in document order, as the readers of the records
  // see them (GetDownloadedFileInformation, GetUsedAttrValueList): the entry found is the one
  // they answer, the first of the key, also when a file holds the key twice. The index is built
  // by one scan per document, so that recording or looking up every file of a large structure
  // stays linear; entries are added by GetPersistentXmlElement, and a removal or a failed write
  // drops the index, so it stays true to the document.
  QKTRecordIndex& Index = State().RecordIndexOf(usFileName);
  if (Index.document != spIDOMDocument) {
    Index.entries.clear();
    Index.document = NULL_var;
    const HRESULT hr = VisitNamedEntries(spIDOMDocument, usTagName,
                                         [&Index](const CATUnicodeString& usName, const CATIDOMElement_var& spIEntry) {
                                           Index.entries.emplace(usName.StdString(), spIEntry);  // the first of a name stays
                                         });
    QKT_CHECK_HR(hr, "VisitNamedEntries");
    Index.document = spIDOMDocument;
  }
  const auto found = Index.entries.find(usKey.StdString());
  if (found != Index.entries.end()) *pspIDOMElement = found->second;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(const CATUnicodeString& usFileName) {
  QKTDebugUtil debug("QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile", 0);
  CATIDOMDocument_var spIDOMDocument;
  HRESULT hr = GetPersistentDomDocument(usFileName, &spIDOMDocument);
  QKT_CHECK_HR(hr, "GetPersistentDomDocument");
  hr = QKTXmlUtil::WriteDomNodeToExMap(spIDOMDocument, usFileName);
  if (FAILED(hr)) {
    // The record stays what its file holds: the changes that could not be written are dropped
    // and the next use reads the file again.
    (usFileName == kDownloadedFilesXml ? State().s_spIDOMDocumentOnDownloadedFilesXml
                                       : State().s_spIDOMDocumentOnUsedAttrValsXml) = NULL_var;
    State().RecordIndexOf(usFileName) = QKTRecordIndex();
  }
  QKT_CHECK_HR(hr, "QKTXmlUtil::WriteDomNodeToExMap");
  // The record holds them now.
  if (usFileName == kDownloadedFilesXml) State().s_UnrecordedDownloadedFiles.clear();
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::KeepUnrecordedDownloadedFile(const CATUnicodeString& usFileName,
                                                      const CATUnicodeString& usLastModificationDate,
                                                      const CATUnicodeString& usLocalTimeStampAtDownload,
                                                      const CATUnicodeString& usLocalTimeStampAtLastPdmUpdate) {
  QKTDebugUtil debug("QKTGlobVarsUtil::KeepUnrecordedDownloadedFile", 0);
  QKT_ASSERT(usFileName != "");
  std::vector<std::vector<CATUnicodeString>>& Kept = State().s_UnrecordedDownloadedFiles;
  const std::vector<CATUnicodeString> Entry = {usFileName, usLastModificationDate, usLocalTimeStampAtDownload,
                                               usLocalTimeStampAtLastPdmUpdate};
  // A file downloaded again replaces its earlier entry.
  for (std::vector<CATUnicodeString>& Earlier : Kept)
    if (Earlier[0] == usFileName) {
      Earlier = Entry;
      QKT_RETURN_OK;
    }
  Kept.push_back(Entry);
  QKT_RETURN_OK;
}

unsigned char QKTGlobVarsUtil::HasUnrecordedDownloadedFiles() {
  return State().s_UnrecordedDownloadedFiles.empty() ? 0 : 1;
}

HRESULT QKTGlobVarsUtil::GetDownloadedFileInformation(CATListValCATUnicodeString* pFileNames,
                                                      CATListValCATUnicodeString* pLastModificationDates,
                                                      CATListValCATUnicodeString* pLocalTimeStampsAtDownload,
                                                      CATListValCATUnicodeString* pLocalTimeStampsAtLastPdmUpdate) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetDownloadedFileInformation", 0);
  CATIDOMDocument_var spIDOMDocumentOnDownloadedFilesXml;
  HRESULT hr = GetPersistentDomDocument(kDownloadedFilesXml, &spIDOMDocumentOnDownloadedFilesXml);
  QKT_CHECK_HR(hr, "GetPersistentDomDocument");
  CATIDOMNodeList_var spIFileNodes;
  hr = spIDOMDocumentOnDownloadedFilesXml->GetElementsByTagName("file", spIFileNodes);
  QKT_CHECK_HR(hr, "spIDOMDocumentOnDownloadedFilesXml->GetElementsByTagName");
  hr = QKTXmlUtil::GetDownloadedFileInformation(spIFileNodes, pFileNames, pLastModificationDates,
                                                pLocalTimeStampsAtDownload, pLocalTimeStampsAtLastPdmUpdate);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetDownloadedFileInformation");
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::FindDownloadedFileInformation(const CATUnicodeString& usFileName, unsigned char* pbFound,
                                                       CATUnicodeString* pusLastModificationDate,
                                                       CATUnicodeString* pusLocalTimeStampAtDownload,
                                                       CATUnicodeString* pusLocalTimeStampAtLastPdmUpdate) {
  QKTDebugUtil debug("QKTGlobVarsUtil::FindDownloadedFileInformation", 0);
  QKT_ASSERT(pbFound != NULL);
  *pbFound = 0;
  struct Value {
    const char* attribute;
    CATUnicodeString* pValue;
  };
  const Value values[] = {{"lastModificationDate", pusLastModificationDate},
                          {"localTimeStampAtDownload", pusLocalTimeStampAtDownload},
                          {"localTimeStampAtLastPdmUpdate", pusLocalTimeStampAtLastPdmUpdate}};
  for (const Value& value : values)
    if (value.pValue) *value.pValue = "";
  CATIDOMDocument_var spIDOMDocument;
  HRESULT hr = GetPersistentDomDocument(kDownloadedFilesXml, &spIDOMDocument);
  QKT_CHECK_HR(hr, "GetPersistentDomDocument");
  CATIDOMElement_var spIFileElement;
  hr = FindPersistentXmlElement(spIDOMDocument, kDownloadedFilesXml, "file", usFileName, &spIFileElement);
  QKT_CHECK_HR(hr, "FindPersistentXmlElement");
  if (spIFileElement == NULL_var) QKT_RETURN_OK;
  for (const Value& value : values) {
    if (!value.pValue) continue;
    hr = spIFileElement->GetAttribute(value.attribute, *value.pValue);
    QKT_CHECK_HR(hr, "spIFileElement->GetAttribute");
  }
  *pbFound = 1;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetDownloadedFileInformation(const CATUnicodeString& usFileName,
                                                      const CATUnicodeString& usLastModificationDate,
                                                      const CATUnicodeString& usLocalTimeStampAtDownload,
                                                      const CATUnicodeString& usLocalTimeStampAtLastPdmUpdate) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetDownloadedFileInformation", 0);
  QKT_ASSERT(usFileName != "");
  CATIDOMElement_var spIDOMElementOnFileNode;
  HRESULT hr = GetPersistentXmlElement(kDownloadedFilesXml, "file", usFileName, &spIDOMElementOnFileNode);
  QKT_CHECK_HR(hr, "GetPersistentXmlElement");
  struct Value {
    const char* attribute;
    const CATUnicodeString& value;
  };
  const Value values[] = {{"lastModificationDate", usLastModificationDate},
                          {"localTimeStampAtDownload", usLocalTimeStampAtDownload},
                          {"localTimeStampAtLastPdmUpdate", usLocalTimeStampAtLastPdmUpdate}};
  for (const Value& value : values) {
    if (value.value.IsNull()) continue;
    hr = spIDOMElementOnFileNode->SetAttribute(value.attribute, value.value);
    QKT_CHECK_HR(hr, "spIDOMElementOnFileNode->SetAttribute");
  }
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::RemoveDownloadedFileInformation(const CATUnicodeString& usFileName) {
  QKTDebugUtil debug("QKTGlobVarsUtil::RemoveDownloadedFileInformation", 0);
  QKT_ASSERT(usFileName != "");
  CATIDOMDocument_var spIDOMDocument;
  HRESULT hr = GetPersistentDomDocument(kDownloadedFilesXml, &spIDOMDocument);
  QKT_CHECK_HR(hr, "GetPersistentDomDocument");
  // Collected first: the list of entries is the document's own and changes with each removal.
  std::vector<CATIDOMElement_var> Gone;
  hr = VisitNamedEntries(spIDOMDocument, "file",
                         [&](const CATUnicodeString& usName, const CATIDOMElement_var& spIEntry) {
                           if (usName == usFileName) Gone.push_back(spIEntry);
                         });
  QKT_CHECK_HR(hr, "VisitNamedEntries");
  for (const CATIDOMElement_var& spIFileElement : Gone) {
    CATIDOMNode_var spIParent;
    hr = spIFileElement->GetParentNode(spIParent);
    QKT_CHECK_HR(hr, "spIFileElement->GetParentNode");
    QKT_CHECK_VAR(spIParent);
    hr = spIParent->RemoveChild(spIFileElement);
    QKT_CHECK_HR(hr, "spIParent->RemoveChild");
  }
  // The index of the entries is built again on its next use.
  if (!Gone.empty()) State().s_DownloadedFilesIndex = QKTRecordIndex();
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetUsedAttrValueList(const CATUnicodeString& usAttrName,
                                              CATListValCATUnicodeString* pListOfAttrValues) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetUsedAttrValueList", 0);
  QKT_ASSERT(usAttrName != "");
  QKT_ASSERT(pListOfAttrValues != NULL);
  pListOfAttrValues->RemoveAll();
  CATIDOMDocument_var spIDOMDocument;
  HRESULT hr = GetPersistentDomDocument(kUsedAttrValsXml, &spIDOMDocument);
  QKT_CHECK_HR(hr, "GetPersistentDomDocument");
  CATIDOMNodeList_var spIAttributeNodes;
  hr = spIDOMDocument->GetElementsByTagName("attribute", spIAttributeNodes);
  QKT_CHECK_HR(hr, "spIDOMDocument->GetElementsByTagName");
  CATListValCATUnicodeString AttrNames;
  CATListValCATUnicodeString AttrValueTexts;
  hr = QKTXmlUtil::GetUsedAttrValInformation(spIAttributeNodes, &AttrNames, &AttrValueTexts);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetUsedAttrValInformation");
  const int position = AttrNames.Locate(usAttrName);
  if (position == 0) QKT_RETURN_OK;
  hr = QKTStringUtil::ConvertStringToList(AttrValueTexts[position], "|", pListOfAttrValues);
  QKT_CHECK_HR(hr, "QKTStringUtil::ConvertStringToList");
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::AddToUsedAttrValInformation(const CATUnicodeString& usAttrName,
                                                     const CATUnicodeString& usAttrValue) {
  QKTDebugUtil debug("QKTGlobVarsUtil::AddToUsedAttrValInformation", 0);
  QKT_ASSERT(usAttrName != "");
  const CATUnicodeString usValue =
      usAttrValue.IsNull() ? CATUnicodeString(kEmptyValueMarker) : CATUnicodeString(usAttrValue.ConvertToChar());
  CATListValCATUnicodeString ListOfAttrValues;
  HRESULT hr = GetUsedAttrValueList(usAttrName, &ListOfAttrValues);
  QKT_CHECK_HR(hr, "GetUsedAttrValueList");
  ListOfAttrValues.RemoveValue(usValue);
  ListOfAttrValues.InsertAt(1, usValue);
  while (ListOfAttrValues.Size() > kMaxUsedAttrValues) ListOfAttrValues.RemovePosition(kMaxUsedAttrValues + 1);
  CATUnicodeString usJoinedValues;
  hr = QKTStringUtil::ConvertListToString(ListOfAttrValues, "|", &usJoinedValues);
  QKT_CHECK_HR(hr, "QKTStringUtil::ConvertListToString");
  CATIDOMElement_var spIDOMElementOnAttributeNode;
  hr = GetPersistentXmlElement(kUsedAttrValsXml, "attribute", usAttrName, &spIDOMElementOnAttributeNode);
  QKT_CHECK_HR(hr, "GetPersistentXmlElement");
  hr = spIDOMElementOnAttributeNode->SetAttribute("recentlyUsedValues", usJoinedValues);
  QKT_CHECK_HR(hr, "spIDOMElementOnAttributeNode->SetAttribute");
  QKT_RETURN_OK;
}

void QKTGlobVarsUtil::ReleasePersistentXmlDocuments() {
  QKTDebugUtil debug("QKTGlobVarsUtil::ReleasePersistentXmlDocuments", 0);
  State().s_spIDOMDocumentOnDownloadedFilesXml = NULL_var;
  State().s_spIDOMDocumentOnUsedAttrValsXml = NULL_var;
  State().s_DownloadedFilesIndex = QKTRecordIndex();
  State().s_UsedAttrValsIndex = QKTRecordIndex();
}

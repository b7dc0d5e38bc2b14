// XML documents and exchange-map files (see QKTXmlUtil.h).
#include "QKTXmlUtil.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "CATLib.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNode.h"
#include "CATIDOMNodeList.h"
#include "CATISAXEntityResolver.h"
#include "CATISAXErrorHandler.h"
#include "CATISAXInputSource.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "CATIXMLSAXFactory.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTMessageUtil.h"
#include "QKTSchemaUtil.h"

namespace {

// The declaration put in front of an XML text that is written to a file.
const char* const kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

const char* const kCdataOpen = "<![CDATA[";
const int kCdataOpenLength = 9;
const char* const kCdataClose = "]]>";
const int kCdataCloseLength = 3;

// Whether the text is one character, the CDATA opening at position 1, the document, the CDATA
// closing and exactly iTrailing more characters.
bool IsCdataWrapped(const CATUnicodeString& usText, int iTrailing) {
  const int length = usText.GetLengthInChar();
  if (length < 1 + kCdataOpenLength + kCdataCloseLength + iTrailing) return false;
  return usText.SubString(1, kCdataOpenLength) == kCdataOpen &&
         usText.SubString(length - iTrailing - kCdataCloseLength, kCdataCloseLength) == kCdataClose;
}

// A DOM builder for creating and writing documents; no builder is an internal error.
HRESULT CreateWritingBuilder(CATIXMLDOMDocumentBuilder_var& spIBuilder) {
  HRESULT hr = ::CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C_DOM, spIBuilder);
  QKT_CHECK_HR(hr, "::CreateCATIXMLDOMDocumentBuilder");
  QKT_CHECK_VAR(spIBuilder);
  return S_OK;
}

// After a failed parse: the trace line with the parser's message, and the failure to return.
// The parser's failure value carries its error (file, line, message), so it is handed on. A
// parse that left no error (a null document) is a plain failure: the caller that checks it
// names the parse as the failed call.
HRESULT ParseFailure(HRESULT hrParse, const char* pPrefix) {
  CATError* pError = FAILED(hrParse) ? CATError::CATGetLastError(hrParse) : NULL;
  if (pError != NULL) {
    QKT_TRACE(CATUnicodeString(pPrefix) + "\"" + pError->GetNLSMessage() + "\") !");
    return hrParse;
  }
  QKT_RETURN_FAIL;
}

// A file of the exchange map (or of a folder given in its place) as a document. The folder is
// shared with other programs, so the file is opened without following a link at its name: a
// link planted there after the name was checked is refused, never read through. The text is
// then parsed from memory under the file's path.
HRESULT ReadExchangeMapDocument(const CATUnicodeString& usFileName, const CATUnicodeString& usFilePath,
                                CATIDOMDocument_var* pspIDOMDocument) {
  QKTDebugUtil debug("QKTXmlUtil::ReadExchangeMapDocument", 0);
  std::string content;
  if (CATReadFileNoFollow(usFilePath.ConvertToChar(), &content) != CATLibSuccess) {
    const int error = errno;
    QKT_TRACE(CATUnicodeString("QKTXmlUtil -> cannot read ") + usFilePath + ": " + std::strerror(error));
    if (error == ELOOP) QKT_RETURN_ERROR(QKTMessageUtil::UnsafeFileNameError(usFileName));
    QKT_RETURN_ERROR(QKTMessageUtil::FileCanNotBeOpenedError(usFilePath));
  }
  CATIXMLSAXFactory_var spISAXFactory;
  HRESULT hr = ::CreateCATIXMLSAXFactory(CLSID_XML4C_SAX, spISAXFactory);
  QKT_CHECK_HR(hr, "::CreateCATIXMLSAXFactory");
  QKT_CHECK_VAR(spISAXFactory);
  CATISAXInputSource_var spIInputSource;
  hr = spISAXFactory->CreateInputSourceFromMemoryBuffer(CATUnicodeString(std::move(content)), usFilePath,
                                                        spIInputSource);
  QKT_CHECK_HR(hr, "spISAXFactory->CreateInputSourceFromMemoryBuffer");
  QKT_CHECK_VAR(spIInputSource);
  CATIXMLDOMDocumentBuilder_var spIBuilder;
  CATListOfCATUnicodeString ReadOptionNames;
  CATListOfCATUnicodeString ReadOptionValues;
  hr = QKTXmlUtil::CreateXmlParser(&spIBuilder, &ReadOptionNames, &ReadOptionValues);
  QKT_CHECK_HR(hr, "QKTXmlUtil::CreateXmlParser");
  hr = spIBuilder->Parse(spIInputSource, *pspIDOMDocument, CATISAXEntityResolver_var(), CATISAXErrorHandler_var(),
                         ReadOptionNames, ReadOptionValues);
  if (FAILED(hr) || *pspIDOMDocument == NULL_var)
    return ParseFailure(hr, "QKTXmlUtil::ReadExchangeMapDocument -> spIBuilder->Parse (");
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTXmlUtil::CreateXmlParser(CATIXMLDOMDocumentBuilder_var* pspIXMLDOMDocumentBuilder,
                                    CATListValCATUnicodeString* pReadOptionNames,
                                    CATListValCATUnicodeString* pReadOptionValues) {
  QKTDebugUtil debug("QKTXmlUtil::CreateXmlParser", 0);
  QKT_ASSERT(pspIXMLDOMDocumentBuilder != NULL);
  QKT_ASSERT(pReadOptionNames != NULL);
  QKT_ASSERT(pReadOptionValues != NULL);
  pReadOptionNames->RemoveAll();
  pReadOptionValues->RemoveAll();
  HRESULT hr = ::CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C_DOM, *pspIXMLDOMDocumentBuilder);
  if (FAILED(hr) || *pspIXMLDOMDocumentBuilder == NULL_var) QKT_RETURN_FAIL;
  // No document of the add-in is validated against a DTD or schema while it is read.
  pReadOptionNames->Append("CATDoValidation");
  pReadOptionValues->Append("false");
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::GetDomDocument(const CATUnicodeString& usFilePath, CATIDOMDocument_var* pspIDOMDocument) {
  QKTDebugUtil debug("QKTXmlUtil::GetDomDocument", 0);
  QKT_ASSERT(usFilePath != "");
  QKT_ASSERT(pspIDOMDocument != NULL);
  CATIXMLDOMDocumentBuilder_var spIBuilder;
  CATListOfCATUnicodeString ReadOptionNames;
  CATListOfCATUnicodeString ReadOptionValues;
  HRESULT hr = CreateXmlParser(&spIBuilder, &ReadOptionNames, &ReadOptionValues);
  QKT_CHECK_HR(hr, "QKTXmlUtil::CreateXmlParser");
  hr = spIBuilder->Parse(usFilePath, *pspIDOMDocument, CATISAXEntityResolver_var(), CATISAXErrorHandler_var(), ReadOptionNames, ReadOptionValues);
  if (FAILED(hr) || *pspIDOMDocument == NULL_var)
    return ParseFailure(hr, "QKTXmlUtil::GetDomDocument -> spIBuilder->Parse (");
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::GetDomDocumentFromXmlString(CATUnicodeString* pusXmlString, CATIDOMDocument_var* pspIDOMDocument,
                                                const unsigned char& bTwoTrailingChars) {
  QKTDebugUtil debug("QKTXmlUtil::GetDomDocumentFromXmlString", 0);
  QKT_ASSERT(pusXmlString != NULL);
  QKT_ASSERT(pspIDOMDocument != NULL);

  // A CDATA wrapper around the whole text is cut off: one leading character, "<![CDATA[", the
  // document, "]]>" and one or two trailing characters. Any other text (also one whose data
  // merely holds a CDATA section) is parsed as it is.
  const int trailing = bTwoTrailingChars ? 2 : 1;
  if (IsCdataWrapped(*pusXmlString, trailing)) {
    pusXmlString->Remove(1, kCdataOpenLength);
    const int length = pusXmlString->GetLengthInChar();
    pusXmlString->Remove(length - kCdataCloseLength - trailing, kCdataCloseLength);
  }

  // The builder reads the text itself (UTF-8, whatever its declaration says), as an input source
  // made of it would be read, without the copy an input source keeps.
  CATIXMLDOMDocumentBuilder_var spIBuilder;
  CATListOfCATUnicodeString ReadOptionNames;
  CATListOfCATUnicodeString ReadOptionValues;
  HRESULT hr = CreateXmlParser(&spIBuilder, &ReadOptionNames, &ReadOptionValues);
  QKT_CHECK_HR(hr, "QKTXmlUtil::CreateXmlParser");
  hr = spIBuilder->ParseText(*pusXmlString, *pspIDOMDocument, ReadOptionNames, ReadOptionValues);
  if (FAILED(hr) || *pspIDOMDocument == NULL_var)
    return ParseFailure(hr, "QKTXmlUtil::GetDomDocumentFromXmlString -> spIBuilder->Parse (");
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::CreateEmptyDOMDocument(CATUnicodeString usRootElementName, CATIDOMDocument_var* pspIDOMDocument) {
  QKTDebugUtil debug("QKTXmlUtil::CreateEmptyDOMDocument", 0);
  QKT_ASSERT(pspIDOMDocument != NULL);
  CATIXMLDOMDocumentBuilder_var spIBuilder;
  HRESULT hr = CreateWritingBuilder(spIBuilder);
  if (FAILED(hr)) return hr;
  CATIDOMDocument_var spIDOMDocument;
  hr = spIBuilder->CreateDocument(spIDOMDocument);
  QKT_CHECK_HR(hr, "spIBuilder->CreateDocument");
  QKT_CHECK_VAR(spIDOMDocument);
  CATIDOMElement_var spIRootElement;
  hr = spIDOMDocument->CreateElement(usRootElementName, spIRootElement);
  QKT_CHECK_HR(hr, "spIDOMDocument->CreateElement");
  QKT_CHECK_VAR(spIRootElement);
  hr = spIDOMDocument->AppendChild(spIRootElement);
  QKT_CHECK_HR(hr, "spIDOMDocument->AppendChild");
  *pspIDOMDocument = spIDOMDocument;
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::WriteDomNodeToExMap(const CATIDOMNode_var& spIDOMNode, const CATUnicodeString& usFileName) {
  QKTDebugUtil debug("QKTXmlUtil::WriteDomNodeToExMap", 0);
  CATIXMLDOMDocumentBuilder_var spIBuilder;
  HRESULT hr = CreateWritingBuilder(spIBuilder);
  if (FAILED(hr)) return hr;
  CATUnicodeString usFilePath;
  hr = QKTFileUtil::CreateExMapFilePath(usFileName, &usFilePath);
  QKT_CHECK_HR(hr, "QKTFileUtil::CreateExMapFilePath");
  QKT_ASSERT(usFilePath != "");
  CATListOfCATUnicodeString WriteOptionNames;
  CATListOfCATUnicodeString WriteOptionValues;
  WriteOptionNames.Append("CATExpandEntityReferences");
  WriteOptionValues.Append("false");
  WriteOptionNames.Append("CATEncoding");
  WriteOptionValues.Append("UTF-8");
  errno = 0;
  hr = spIBuilder->WriteToFile(spIDOMNode, usFilePath, WriteOptionNames, WriteOptionValues);
  if (FAILED(hr) && errno != 0) {
    // A file that cannot be written (a full disk, say) is told as every file operation is, with
    // the system's reason; the host's own error stays in the trace.
    const int error = errno;
    QKT_CHECK_HR_TRACE(hr, "spIBuilder->WriteToFile");
    CATError::CATCleanLastError();
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Writing the file", usFilePath, std::strerror(error)));
  }
  QKT_CHECK_HR(hr, "spIBuilder->WriteToFile");
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::WriteXmlStringToExMapFile(const CATUnicodeString& usXmlString, const CATUnicodeString& usFileName) {
  QKTDebugUtil debug("QKTXmlUtil::WriteXmlStringToExMapFile", 0);
  QKT_ASSERT(usXmlString != "");
  QKT_ASSERT(usFileName != "");
  CATUnicodeString usXmlDocument = usXmlString;
  if (usXmlDocument.SearchSubString("<?xml", 0) != 0) usXmlDocument = CATUnicodeString(kXmlDeclaration) + usXmlDocument;
  CATIDOMDocument_var spIDOMDocument;
  HRESULT hr = GetDomDocumentFromXmlString(&usXmlDocument, &spIDOMDocument, 0);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetDomDocumentFromXmlString");
  hr = WriteDomNodeToExMap(spIDOMDocument, usFileName);
  QKT_CHECK_HR(hr, "QKTXmlUtil::WriteDomNodeToExMap");
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::GetDocumentInExchangeMap(const CATUnicodeString& usFileName, CATIDOMDocument_var* pspIDOMDocument,
                                             const CATUnicodeString* pusDirPath) {
  QKTDebugUtil debug("QKTXmlUtil::GetDocumentInExchangeMap", 0);
  CATUnicodeString usDirPath;
  HRESULT hr = S_OK;
  if (pusDirPath != NULL) {
    usDirPath = *pusDirPath;
  } else {
    hr = QKTSchemaUtil::GetExMapPath(&usDirPath);
    QKT_CHECK_HR(hr, "QKTSchemaUtil::GetExMapPath");
  }
  CATUnicodeString usFilePath;
  hr = QKTFileUtil::JoinExternalFileName(usDirPath, usFileName, &usFilePath);
  QKT_CHECK_HR(hr, "QKTFileUtil::JoinExternalFileName");
  hr = ReadExchangeMapDocument(usFileName, usFilePath, pspIDOMDocument);
  QKT_CHECK_HR(hr, "QKTXmlUtil::ReadExchangeMapDocument");
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::GetPersistentDomDocumentFromExMap(const CATUnicodeString& usFileName,
                                                      CATIDOMDocument_var* pspIDOMDocument) {
  QKTDebugUtil debug("QKTXmlUtil::GetPersistentDomDocumentFromExMap", 0);
  QKT_ASSERT(pspIDOMDocument != NULL);
  CATUnicodeString usExMapPath;
  HRESULT hr = QKTSchemaUtil::GetExMapPath(&usExMapPath);
  QKT_CHECK_HR(hr, "QKTSchemaUtil::GetExMapPath");
  CATUnicodeString usFilePath;
  hr = QKTFileUtil::JoinExternalFileName(usExMapPath, usFileName, &usFilePath);
  QKT_CHECK_HR(hr, "QKTFileUtil::JoinExternalFileName");
  // The result of the existence test is not examined: "exists" stays false unless it is set.
  unsigned char bFileExists = 0;
  (void)QKTFileUtil::FileExists(usFilePath, &bFileExists);
  if (bFileExists) {
    hr = ReadExchangeMapDocument(usFileName, usFilePath, pspIDOMDocument);
    QKT_CHECK_HR(hr, "QKTXmlUtil::ReadExchangeMapDocument");
  } else {
    hr = CreateEmptyDOMDocument("root", pspIDOMDocument);
    QKT_CHECK_HR(hr, "QKTXmlUtil::CreateEmptyDOMDocument");
  }
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::WriteElementToString(const CATIDOMElement_var& spIDOMElement, CATUnicodeString* pusXmlString) {
  QKTDebugUtil debug("QKTXmlUtil::WriteElementToString", 0);
  QKT_ASSERT(pusXmlString != NULL);
  CATIXMLDOMDocumentBuilder_var spIBuilder;
  HRESULT hr = CreateWritingBuilder(spIBuilder);
  if (FAILED(hr)) return hr;
  CATListOfCATUnicodeString OptionNames;
  CATListOfCATUnicodeString OptionValues;
  hr = spIBuilder->Write(spIDOMElement, *pusXmlString, OptionNames, OptionValues);
  QKT_CHECK_HR(hr, "spIBuilder->Write");
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Record-file readers
// ---------------------------------------------------------------------------------------------

HRESULT QKTXmlUtil::GetDownloadedFileInformation(const CATIDOMNodeList_var& spIDOMNodeList,
                                                 CATListValCATUnicodeString* pFileNames,
                                                 CATListValCATUnicodeString* pLastModificationDates,
                                                 CATListValCATUnicodeString* pLocalTimeStampsAtDownload,
                                                 CATListValCATUnicodeString* pLocalTimeStampsAtLastPdmUpdate) {
  QKTDebugUtil debug("QKTXmlUtil::GetDownloadedFileInformation", 0);
  QKT_CHECK_VAR(spIDOMNodeList);
  unsigned int length = 0;
  HRESULT hr = spIDOMNodeList->GetLength(length);
  QKT_CHECK_HR(hr, "spIDOMNodeList->GetLength");
  struct Column {
    const char* attribute;
    CATListValCATUnicodeString* pList;
  };
  const Column columns[] = {{"name", pFileNames},
                            {"lastModificationDate", pLastModificationDates},
                            {"localTimeStampAtDownload", pLocalTimeStampsAtDownload},
                            {"localTimeStampAtLastPdmUpdate", pLocalTimeStampsAtLastPdmUpdate}};
  for (unsigned int index = 0; index < length; ++index) {
    CATIDOMNode_var spIDOMNode;
    hr = spIDOMNodeList->Item(index, spIDOMNode);
    QKT_CHECK_HR(hr, "spIDOMNodeList->Item");
    CATIDOMElement_var spIDOMElement(spIDOMNode);
    QKT_ASSERT(spIDOMElement != NULL_var);
    for (const Column& column : columns) {
      if (column.pList == NULL) continue;
      CATUnicodeString usValue;
      hr = spIDOMElement->GetAttribute(column.attribute, usValue);
      QKT_CHECK_HR(hr, "spIDOMElement->GetAttribute");
      column.pList->Append(usValue);
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::GetUsedAttrValInformation(const CATIDOMNodeList_var& spIDOMNodeList,
                                              CATListValCATUnicodeString* pAttrNames,
                                              CATListValCATUnicodeString* pAttrValues) {
  QKTDebugUtil debug("QKTXmlUtil::GetUsedAttrValInformation", 0);
  QKT_CHECK_VAR(spIDOMNodeList);
  QKT_ASSERT(pAttrNames != NULL);
  QKT_ASSERT(pAttrValues != NULL);
  pAttrNames->RemoveAll();
  pAttrValues->RemoveAll();
  unsigned int length = 0;
  HRESULT hr = spIDOMNodeList->GetLength(length);
  QKT_CHECK_HR(hr, "spIDOMNodeList->GetLength");
  for (unsigned int index = 0; index < length; ++index) {
    CATIDOMNode_var spIDOMNode;
    hr = spIDOMNodeList->Item(index, spIDOMNode);
    QKT_CHECK_HR(hr, "spIDOMNodeList->Item");
    CATIDOMElement_var spIDOMElement(spIDOMNode);
    QKT_ASSERT(spIDOMElement != NULL_var);
    CATUnicodeString usName;
    hr = spIDOMElement->GetAttribute("name", usName);
    QKT_CHECK_HR(hr, "spIDOMElement->GetAttribute");
    pAttrNames->Append(usName);
    CATUnicodeString usValues;
    hr = spIDOMElement->GetAttribute("recentlyUsedValues", usValues);
    QKT_CHECK_HR(hr, "spIDOMElement->GetAttribute");
    pAttrValues->Append(usValues);
  }
  QKT_RETURN_OK;
}

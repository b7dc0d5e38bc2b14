// Process-wide state of the add-in.
//
// The PDM system and customization the process works with: empty at load; set while each
// schema element is read, by the login and the PDM chooser, and by the general add-in.
#ifndef QKTGlobVarsUtil_h
#define QKTGlobVarsUtil_h

#include "CATDataType.h"
#include "CATUnicodeString.h"

class CATIDOMDocument_var;
class CATIDOMElement_var;
class CATListValCATUnicodeString;

class QKTGlobVarsUtil {
 public:
  static HRESULT GetPdmSystem(CATUnicodeString* pusPdmSystem);
  static HRESULT GetPdmCustomization(CATUnicodeString* pusPdmCustomization);
  static HRESULT SetPdmSystem(const CATUnicodeString& iusPdmSystem);
  static HRESULT SetPdmCustomization(const CATUnicodeString& iusPdmCustomization);

  static CATUnicodeString s_usPdmSystem;
  static CATUnicodeString s_usPdmCustomization;

  // ---- Record files of the exchange map ----
  // "QKTDownloadedFiles.xml" (one element "file" per downloaded CATIA file) and
  // "QKTUsedAttrVals.xml" (one element "attribute" per form attribute, its last ten values).
  // Each file is read once into a document kept for the life of the process (a new empty
  // document with root "root" when the file is missing); lookups and changes work on that
  // document; only WritePersistentXmlDocumentInformationToFile writes it (safely) to disk.
  //
  // Writes the whole kept document of "QKTDownloadedFiles.xml" or "QKTUsedAttrVals.xml" to its
  // file in the exchange map.
  static HRESULT WritePersistentXmlDocumentInformationToFile(const CATUnicodeString& usFileName);
  // Appends one value per recorded file to each list given (a list may be null): names, PDM
  // last-modification dates, local times at download, local times at the last PDM update.
  static HRESULT GetDownloadedFileInformation(CATListValCATUnicodeString* pFileNames,
                                              CATListValCATUnicodeString* pLastModificationDates,
                                              CATListValCATUnicodeString* pLocalTimeStampsAtDownload,
                                              CATListValCATUnicodeString* pLocalTimeStampsAtLastPdmUpdate);
  // Sets the record of the file (created when missing); an empty value leaves its attribute.
  static HRESULT SetDownloadedFileInformation(const CATUnicodeString& usFileName,
                                              const CATUnicodeString& usLastModificationDate,
                                              const CATUnicodeString& usLocalTimeStampAtDownload,
                                              const CATUnicodeString& usLocalTimeStampAtLastPdmUpdate);
  // The recently used values of the attribute, newest first ("@@@" stands for an empty value).
  static HRESULT GetUsedAttrValueList(const CATUnicodeString& usAttrName, CATListValCATUnicodeString* pListOfAttrValues);
  // Makes the value the newest recently used value of the attribute (at most ten are kept).
  static HRESULT AddToUsedAttrValInformation(const CATUnicodeString& usAttrName, const CATUnicodeString& usAttrValue);
  // Drops both kept record documents without writing them; the next use reads the files again.
  // For the unload of the library and for tests.
  static void ReleasePersistentXmlDocuments();

  static CATIDOMDocument_var s_spIDOMDocumentOnDownloadedFilesXml;
  static CATIDOMDocument_var s_spIDOMDocumentOnUsedAttrValsXml;

 private:
  static HRESULT GetPersistentDomDocument(const CATUnicodeString& usFileName, CATIDOMDocument_var* pspIDOMDocument);
  static HRESULT GetPersistentXmlElement(const CATUnicodeString& usFileName, const CATUnicodeString& usTagName,
                                         const CATUnicodeString& usKey, CATIDOMElement_var* pspIDOMElement);
};

#endif

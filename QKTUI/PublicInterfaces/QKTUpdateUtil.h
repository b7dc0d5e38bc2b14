// Utilities of the update of the PDM: the documents it writes back, the PDM file data, the
// registration of new items, and the CATIA values it puts into PDM forms.
#ifndef QKTUpdateUtil_h
#define QKTUpdateUtil_h

#include "CATBaseUnknown.h"
#include "CATCollec.h"
#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

#include <functional>
#include <vector>

class CATDocument;
class CATError;
class CATIProduct_var;
class CATListPtrQKTAttributeValuesContainer;
class CATListPtrQKTDialogElementContainer;
class CATListValCATBaseUnknown_var;
class CATListValQKTPsnNodeForUpdate;
class QKTCatiaProperties;
class QKTFormAttrListCont;
class QKTIPdmNode_var;
class QKTIPdmObjNode_var;
class QKTPsnNodeForUpdate;

class QKTUpdateUtil {
 public:
  // Saves the document of an update entry into the exchange map under the file name the PDM
  // knows for it (an archive is packed instead). A failed save adds a could-not-be-saved line to
  // the information list and returns the save's error.
  static HRESULT SaveFileInExMap(const QKTPsnNodeForUpdate& iPsnNodeForUpdate);

  // ---- A duplicate taken back ----
  // The modification time of a file, or -1 when it cannot be read.
  static CATLONG64 FileModificationTime(const CATUnicodeString& iusPath);
  // The document, saved under its duplicate's file name, written again under the source's file
  // name in the exchange map (the content it had before: a duplicate starts from a document
  // without unsaved changes) with the source file's time iSourceTime (-1: none to give back), so
  // that it does not count as changed since the PDM's version; then it has no unsaved changes.
  // The duplicate's file goes once the document is written back, unless another program wrote
  // over it since (that file stays, and the user is told so). False (traced) when it cannot
  // be written back: the document stays on the duplicate's file, which stays too.
  static bool SaveBackAsDuplicateSource(CATDocument* ipDocument, const CATUnicodeString& iusSourceFileName,
                                        CATLONG64 iSourceTime);
  // A drawing saved as its duplicate (at iusCopyPath) for an update that did not complete goes
  // back to the source's file: iBeforeSave (when given) first takes back what was changed in
  // the document for the duplicate, then the document is saved back. A drawing whose window was
  // closed meanwhile leaves only the copy's file, which goes. One that cannot be written back
  // stays on the copy, and the information list says so and what to do.
  static void TakeBackDuplicatedDrawing(const CATUnicodeString& iusCopyPath, const CATUnicodeString& iusSourceFileName,
                                        CATLONG64 iSourceTime,
                                        const std::function<void(CATDocument*)>& iBeforeSave = nullptr);

  // The files derived from a drawing: N-R.cgm / N-R.pdf for one sheet, N-R-k.cgm / N-R-k.pdf
  // for sheet k of several. Every name is checked as a file name of the exchange map. The
  // per-sheet PDF files the host writes for a whole-drawing export are named after the sheets'
  // aliases (N_<alias, "." as "_">.pdf), also checked.
  static HRESULT GetDerived2DFileNames(const CATUnicodeString& iusDrawingName, const CATUnicodeString& iusRevision,
                                       const CATListValCATUnicodeString& iSheetAliases,
                                       CATListValCATUnicodeString* pCgmFileNames,
                                       CATListValCATUnicodeString* pPdfFileNames,
                                       CATListValCATUnicodeString* pHostPdfFileNames);

  // Exports the derived files of a drawing into the exchange map, for each format whose names
  // list is given (its paths list must be given too). Only the files an export wrote are listed;
  // a failed export adds a warning to the information list and lists nothing for it.
  static HRESULT SaveDerived2DFilesInExMap(CATDocument* pDrwDoc, const CATUnicodeString& iusRevision,
                                           CATListValCATUnicodeString* pDerivedCgmFileNames,
                                           CATListValCATUnicodeString* pDerivedCgmFilePaths,
                                           CATListValCATUnicodeString* pDerivedPdfFileNames,
                                           CATListValCATUnicodeString* pDerivedPdfFilePaths);

  // ---- PDM file data ----
  // Asks the server for the file data of the update entries (a drawing entry by its CATIA-file
  // PDM node, an entry with a product by the product, with the relations its CATIA links need,
  // and in BOM mode the product's part node) and of the further PDM nodes, and merges the
  // answer; nothing is sent when there is nothing to ask for.
  static HRESULT UpdatePdmFileData(const CATListValQKTPsnNodeForUpdate& PsnNodeForUpdateList,
                                   const CATUnicodeString& usUpdateMode,
                                   const CATListValCATBaseUnknown_var* pAdditionalPdmNodes);
  // The CATIA-file PDM nodes among iFileNodes whose newest file in the PDM is another than the
  // one their copy in the exchange map came from: another user saved a file since that copy was
  // downloaded. The record of the downloads holds the PDM's date of the file each copy came
  // from; the PDM is asked once for the current file data of the nodes to compare (the answer is
  // merged into the graph, the record stays as it is). A node without a file in the PDM, or
  // whose file was never downloaded here, has nothing to compare and is not listed. Who saved the
  // newer file does not matter: this exchange map's own uploads update its record, so a newer
  // file of the logged-in user's was saved from another workstation or session. For each node
  // listed, in order: its position in iFileNodes (from 1), its file name and the user who saved
  // the PDM's file (its "QktLastUpdateBy" entry; "" when the PDM does not say).
  static HRESULT FindNewerPdmFiles(const CATListValCATBaseUnknown_var& iFileNodes, std::vector<int>* oPositions,
                                   CATListValCATUnicodeString* oFileNames, CATListValCATUnicodeString* oSavedBy);
  // How many file objects of the PDM class hold the file name (a count query on the schema's
  // file-name attribute). *obAsked is false, and the count 0, when the schema names no such
  // attribute: the PDM cannot be asked. A PDM that refuses or cannot answer is a failure.
  static HRESULT CountPdmFilesNamed(const CATUnicodeString& iusClass, const CATUnicodeString& iusFileName, int* opCount,
                                    bool* obAsked);
  // The message of the id (catalog "QKTUserMessages"; an error, else a warning) that names the
  // file and who saved the PDM's newer file of it (QKTFileUtil::NewerPdmFileSavedByText); null
  // when it cannot be made.
  static CATError* NewerPdmFileMessage(const char* iMessageId, bool ibError, const CATUnicodeString& iusFileName,
                                       const CATUnicodeString& iusSavedBy);
  // New minor objects of the CATIA-file PDM nodes, the answer merged and listed.
  static HRESULT CreateNewMinorObjects(const CATListValCATBaseUnknown_var* pCatiaFilePdmNodes);

  // ---- Registration of new items ----
  // Creates the PDM item of a product that has none: one createItem request with the node's
  // PDM class, the given class attributes (as many values as names) and the product's CATIA
  // properties; the answer merged, the PDM's properties written into the reference, the item
  // recorded in the session index. The flag (when given) is 0 once the inputs are checked and
  // 1 when the request failed. When design tables are in use they are synchronized afterwards;
  // a failure there is only traced. An answer without object creates nothing.
  static HRESULT RegisterNewPsnNode(const CATIProduct_var& spIProductOnNewPsnNode,
                                    const CATListValCATUnicodeString& AttributeNamesFromDialog,
                                    const CATListPtrQKTAttributeValuesContainer& AttributeValuesFromDialog,
                                    const CATListPtrQKTDialogElementContainer& DialogElements,
                                    QKTIPdmObjNode_var* pspIPdmObjNodeOnNewItem, unsigned char* pbCreateItemFailed);
  // Creates the PDM item of a drawing without product structure; when the PDM names the item
  // differently, the drawing is saved in the exchange map under that name and marked modified.
  // A drawing file name without extension is refused before the server is asked.
  static HRESULT RegisterNewCatDrawing(const CATListValCATUnicodeString& AttributeNamesFromDialog,
                                       const CATListPtrQKTAttributeValuesContainer& AttributeValuesFromDialog,
                                       const CATListPtrQKTDialogElementContainer& DialogElements,
                                       CATDocument* pDrwDoc);

  // ---- CATIA values in PDM forms ----
  // Puts the CATIA values of the product that changed since the load into the matching widgets
  // of the form of that PDM node (reference properties for an object, the instance description
  // for a relation); the server's session information names the PDM attribute of each. Changes
  // recorded against another node leave the form untouched.
  static HRESULT WriteChangedCatPropValsToUpdDialog(const CATIProduct_var& spIProductToBeChecked,
                                                    const QKTIPdmNode_var& spIPdmNode,
                                                    QKTFormAttrListCont* pUpdItemDlgAttrListCont);

 private:
  friend class QKTUpdateUtilTestAccess;
  static HRESULT SaveCorrespondingPsnDocument(const QKTPsnNodeForUpdate& iPsnNodeForUpdate);
  // The PDM class and the CATIA properties (file name, part number; the archive's four) of a
  // product to register.
  static HRESULT GetPsnNodeInformation(const CATIProduct_var& spIProduct, CATUnicodeString* pusPdmClass,
                                       QKTCatiaProperties* pCatiaProperties);
  // The PDM attribute names of CATIA property names, parallel, and whether each is to be used
  // (1): the session attribute's value; "CatiaPartNumber" is used with an empty name (never
  // written); an unknown name or an attribute the session does not set gives "" and 0.
  static HRESULT TransformCatiaPropertyNames(const CATListValCATUnicodeString& QktInfoCatPropNames,
                                             CATListValCATUnicodeString* pAttributeCatPropNames,
                                             CATRawCollint* pFoundAttrName);
};

#endif

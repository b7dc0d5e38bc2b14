// One CATIA file that the update of the PDM writes back: either a reference product with the
// instances of it that the update found in the session and the document that stores it, or a
// drawing document alone (no product, only its storage path). The entry holds what the update
// needs to find the file in the session and in the PDM graph.
//
// A value class: copied into and out of the update's lists and compared by their search and
// removal. Two entries are equal when they hold the same reference object and the same instances
// in the same order; paths and PDM data are not compared.
#ifndef QKTPsnNodeForUpdate_h
#define QKTPsnNodeForUpdate_h

#include "CATCollec.h"
#include "CATDataType.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTDesignTable.h"

class CATDocument;
class CATListValQKTCreateRelationInfo;
class QKTIPdmNode_var;

class QKTPsnNodeForUpdate {
 public:
  QKTPsnNodeForUpdate();
  QKTPsnNodeForUpdate(const QKTPsnNodeForUpdate& iOther);
  QKTPsnNodeForUpdate& operator=(const QKTPsnNodeForUpdate& iOther);
  virtual ~QKTPsnNodeForUpdate();

  int operator==(const QKTPsnNodeForUpdate& iOther) const;
  int operator!=(const QKTPsnNodeForUpdate& iOther) const;

  // Stores the full path, its file name and the PDM file object info of that name. An empty
  // path is a failed precondition; a name without a known CATIA extension keeps path and name
  // and fails.
  HRESULT SetDocumentFilePath(const CATUnicodeString& iusDocumentFilePath);
  // Takes the product's reference (which must be loaded) and the path of its document. Refused
  // while the entry holds instances. A document that cannot be found is traced and leaves the
  // path as it was.
  HRESULT SetReferenceNode(const CATIProduct_var& ispIProduct);
  // Whether the product's (loaded) reference is the entry's reference.
  HRESULT HasSameReferenceNode(const CATIProduct_var& ispIProduct, unsigned char* pbSameReference) const;
  // Appends an instance of the entry's reference (no duplicate test); a reference product or
  // an instance of another reference is refused.
  HRESULT AddInstanceNode(const CATIProduct_var& ispIProductOnInstance);
  // Forgets an instance taken out of its model since the entry was made: it no longer stands for
  // the document. S_FALSE when the entry does not hold it.
  HRESULT ForgetInstanceNode(const CATIProduct_var& ispIProductOnInstance);

  // The reference; a plain failure for a drawing entry.
  HRESULT GetReferenceNode(CATIProduct_var* pspIProductOnReference) const;
  // The first instance; NULL_var and a plain failure when there is none.
  HRESULT GetFirstInstanceNode(CATIProduct_var* pspIProductOnFirstInstance) const;
  HRESULT GetInstanceNodeList(CATListValCATBaseUnknown_var* pPsnInstanceNodes) const;
  // The first instance, else the reference; a drawing entry fails.
  HRESULT GetPsnNode(CATIProduct_var* pspIProductOnPsnNode) const;
  // Path and file name of the entry's document; each output may be null.
  HRESULT GetDocumentFileInformation(CATUnicodeString* pusDocumentFilePath, CATUnicodeString* pusDocumentFileName) const;
  // The session document of the path.
  HRESULT GetCatDocPtrInSession(CATDocument** ppDrwDoc) const;
  // The CATIA-file PDM node of the entry (plain failure: none) and, when asked, whether the
  // user may not edit it. A node whose edit right cannot be read counts as read-only.
  HRESULT GetCorrespondingCatiaFilePdmNode(QKTIPdmNode_var* pspIPdmNodeOnCatiaFileNode,
                                           unsigned char* pbReadOnly) const;
  // The CGR children of the reference that have a CATIA-file PDM node, once per part number:
  // the children, their PDM nodes and their part numbers, parallel.
  HRESULT GetCgrChildNodeInformation(CATListValCATBaseUnknown_var* pDirtyChildCgrPsnNodes,
                                     CATListValCATBaseUnknown_var* pDirtyChildCgrPdmObjNodes,
                                     CATListValCATUnicodeString* pDirtyChildCgrNodePartNumbers);
  // One text "part number (PDM class)" per CATIA file the update touches; with the flag only the
  // files new to the PDM.
  HRESULT GetAffectedCatiaFileInfo(CATListValCATUnicodeString* pCatiaFileInfoStrings, unsigned char ibNewFilesOnly);
  // The dirty design tables of the reference, their PDM objects, sheet file names and PDM file
  // object infos, parallel; each output may be null. Worked out once per entry; a drawing entry
  // has none and leaves the outputs untouched.
  HRESULT GetDesignTableInformation(CATListValQKTDesignTable* pDirtyDesignTables,
                                    CATListValCATBaseUnknown_var* pDirtyDesignTablesPdmObjNodes,
                                    CATListValCATUnicodeString* pDirtyDesignTableFileNames,
                                    CATListValCATUnicodeString* pDirtyDesignTablePdmFileObjInfos);
  // The "|"-joined keys of the PDM file objects the entry's document links to and, when a list is
  // given, the relations to create to them (appended): model links from a CATPart, document to
  // drawing links towards a drawing. Other product entries give nothing. A document or source
  // PDM node that cannot be found is a plain failure.
  HRESULT GetRelationsToBeCreated(CATUnicodeString* pusRelatedObjectKeys,
                                  CATListValQKTCreateRelationInfo* pRelationsToBeCreated) const;

  // The documents of the entry that carry the part number of a PDM item whose file is another
  // one, which the session or the exchange map holds (a save-as copy beside the item's file,
  // whatever stands under that file's name now; QKTDocIdentity::RenamedFromItemsFile): the
  // entry's own document and those of the reference's direct children (a file the update would
  // name in the reference's model), and those whose file is the item's file by another spelling
  // of its name (an exchange map that ignores case). Appended in parallel: the document's file
  // name, its part number and the name of the item's file; each document once. A document the
  // PDM does not know yet, an item without a file and an archive give nothing.
  HRESULT GetDocumentsOfItemsOfOtherFiles(CATListValCATUnicodeString* pDocumentFileNames,
                                          CATListValCATUnicodeString* pPartNumbers,
                                          CATListValCATUnicodeString* pItemsFileNames) const;

  // Short: the text of the CATIA-file PDM node; verbose: reference / first instance / [PDM node]
  // /[file name] / [path].
  CATUnicodeString ToString(const unsigned char& ibVerbose);
  HRESULT Print() const;

 private:
  HRESULT GetCorrespondingCatiaFilePdmNodeFromLink(QKTIPdmNode_var* pspIPdmNodeOnCatiaFileNode) const;
  HRESULT GetFileUpdateInfoString(const CATIProduct_var& ispIProduct, CATUnicodeString* pusFileUpdateInfoString);

  CATIProduct_var m_spIProductOnReference;
  CATListValCATBaseUnknown_var m_PsnInstanceNodes;
  CATUnicodeString m_usDocumentFilePath;
  CATUnicodeString m_usDocumentFileName;
  CATUnicodeString m_usPdmFileObjInfo;
  unsigned char m_bDesignTableInfoRetrieved = 0;
  CATListValQKTDesignTable m_DirtyDesignTables;
  CATListValCATBaseUnknown_var m_DirtyDesignTablesPdmObjNodes;
  CATListValCATUnicodeString m_DirtyDesignTableFileNames;
  CATListValCATUnicodeString m_DirtyDesignTablePdmFileObjInfos;
};

CATLISTV_DECLARE(QKTPsnNodeForUpdate)

#endif

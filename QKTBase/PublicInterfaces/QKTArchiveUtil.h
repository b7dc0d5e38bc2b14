// Archives: one PDM file (a zip container ".DVZArchive") that carries a whole CATIA product
// structure, with a structure file (XML) describing it and that file's DTD "DVZArchive.dtd".
//
// The public operations answer whether a PDM node or a product is an archive, give an
// archive's root file name, unpack the archives of a load before anything is opened, test an
// archive root for changes and save and pack it again at the update of the PDM.
//
// Unpacking goes into a fresh staging folder inside the exchange map; the member names are
// checked (plain names, no record file of the exchange map), symbolic links are refused and
// the total unpacked size is capped before anything moves into the exchange map. A member that
// would replace a locally changed file is moved only after the user agreed. Packing writes a
// new archive under a temporary name and renames it over the old one only on success.
//
// The zip and unzip programs are started with an argument vector: the configured command line
// ("QKT_UNPACK_ARCHIVE_CMD", "QKT_PACK_ARCHIVE_CMD", "QKT_PACK_ADD_ARCHIVE_CMD") is split into
// words once, its program found on PATH and passed by its absolute path; every file is an
// argument of its own. When the configured program is not installed and the command is the
// default one, the Info-ZIP programs "zip" and "unzip" on PATH take its place.
//
// The class is static only.
#ifndef QKTArchiveUtil_h
#define QKTArchiveUtil_h

#include <string>

#include "CATDataType.h"
#include "CATUnicodeString.h"

class CATIProduct_var;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class CATString;
class CATListValCATString;
class QKTIPdmNode_var;
class QKTPsnNodeForUpdate;

class QKTArchiveUtil {
 public:
  // ---- Tests ----
  // Whether the node's class is a PDM class of the archive file class. A null node or one
  // without class name: S_OK and 0.
  static HRESULT IsArchiveNode(const QKTIPdmNode_var& spIPdmNode, unsigned char* pbIsArchiveNode);
  // Whether the product's CATIA file PDM node is an archive node; a failure (flag 0) when the
  // product has no CATIA file PDM node.
  static HRESULT IsPsnNodeArchiveNode(const CATIProduct_var& spIProduct, unsigned char* pbIsArchiveNode);
  // The "FILENAME" of the "Root" element of the archive's structure file, as read in this
  // process (unpacked or packed). E_FAIL when nothing was read for it or the name is empty.
  static HRESULT GetRootFileName(const QKTIPdmNode_var& spIPdmNodeOnArchive, CATUnicodeString* pusRootFileName);
  // Whether the product is the root of an archive: its CATIA file node is an archive node and
  // its reference file name equals the archive's root file name exactly.
  static HRESULT IsArchiveRoot(CATIProduct_var& spIProduct, unsigned char* pbIsArchiveRoot);
  // Whether the product is an archive root or lies below one; the root flag (may be null)
  // only for the root itself.
  static HRESULT IsArchiveContent(CATIProduct_var& spIProduct, unsigned char* pbIsArchiveContent,
                                  unsigned char* pbIsArchiveRoot);
  // Whether the archive changed since it was unpacked or last packed: a non-CATIA file, the
  // root or a descendant document modified in the session, a document added or removed, or a
  // file changed on disk (modification time to the nanosecond, and size).
  static HRESULT IsArchiveDirty(const CATIProduct_var& spIProductOnArchiveRoot, unsigned char* pbIsDirty);

  // ---- Open and save ----
  // Unpacks every archive node of the list (in list order); the first failure ends the call.
  static HRESULT ProcessArchivesBeforeOpen(CATListValCATBaseUnknown_var& Nodes);
  // Unpacks a temporary copy of the node's archive (the file usArchivePath) into usTargetDir, a
  // folder inside the exchange map that the caller made for it: the members keep their names
  // there, so that the documents still find each other, and no file of the exchange map itself
  // is replaced. Gives the root file name of the copy's structure file (empty when it names
  // none). The member names are checked as for any unpacking; pMemberNames, when given, gets
  // the names of the files the copy put into usTargetDir (also when a later step fails).
  static HRESULT UnpackArchiveCopy(const QKTIPdmNode_var& spIPdmNodeOnArchive, const CATUnicodeString& usArchivePath,
                                   const CATUnicodeString& usTargetDir, CATUnicodeString* pusRootFileName,
                                   CATListValCATUnicodeString* pMemberNames = NULL);
  // Saves every document of the structure into the exchange map, writes the structure file and
  // the DTD, packs the archive "<part number>.DVZArchive" and marks the part number as archive
  // root. The archive node may be null (a root without PDM node yet: the structure file is
  // named "<part number>.xml").
  static HRESULT SaveAndPackArchive(const CATIProduct_var& spIProductOnArchiveRoot,
                                    const QKTIPdmNode_var& spIPdmNodeOnArchive);
  // The same for the archive root of an update entry (its one instance, else its reference)
  // with the entry's CATIA file node.
  static HRESULT SaveAndPackArchive(const QKTPsnNodeForUpdate& PsnNodeForUpdate);

  // The full path and the type of the product's document (type may be null). Nothing found:
  // S_OK and empty texts.
  static HRESULT GetProductFullPathAndType(const CATIProduct_var& spIProduct, CATUnicodeString* pusFullPath,
                                           CATUnicodeString* pusType);

 private:
  friend class TSTArchiveUtilAccess;
  QKTArchiveUtil() = delete;

  // ---- Structure file ----
  static HRESULT WriteStructureFile(const CATIProduct_var& spIProductOnRoot, const CATUnicodeString& usStructureFile,
                                    const CATUnicodeString& usDtdDir);
  static HRESULT WritePartDataTag(std::string* pText, const CATIProduct_var& spIProduct);
  static HRESULT WriteChildrenTag(std::string* pText, const CATIProduct_var& spIProduct);
  static HRESULT WriteProductChildrenTag(std::string* pText, const CATIProduct_var& spIProductParent,
                                         const CATIProduct_var& spIProductChild);
  static HRESULT WriteNonCatiaTags(std::string* pText, const CATUnicodeString& usStructureFile);
  static HRESULT GetProductPosition(const CATIProduct_var& spIProductParent, const CATIProduct_var& spIProductChild,
                                    double* pCoef);
  static HRESULT ConvertToString(const double* pCoef, CATUnicodeString* pusMatrix);
  static HRESULT GetModelInfoFromPsnNode(const CATIProduct_var& spIProduct, CATListValCATString* pNames,
                                         CATListValCATString* pValues);
  static HRESULT GetFeatureExtentionsFromPsnNode(const CATIProduct_var& spIProduct, CATListValCATString* pList1,
                                                 CATListValCATString* pList2, CATListValCATString* pList3,
                                                 CATListValCATString* pList4, CATListValCATString* pList5);

  // ---- Packing and unpacking ----
  static HRESULT UnpackArchive(QKTIPdmNode_var& spIPdmNodeOnArchive);
  static HRESULT PackArchive(const CATUnicodeString& usArchivePath, const CATUnicodeString& usStructureFile,
                             const CATListValCATUnicodeString& Files);
  static HRESULT PackArchive(const QKTIPdmNode_var& spIPdmNodeOnArchive, const CATListValCATUnicodeString& Files);
  // The non-CATIA files of the structure file's record that exist, in packing order (those of
  // the manager's folder, then those of the exchange map); each missing one is asked about:
  // ignored, it leaves the record; refused, the call fails and nothing changes on disk.
  static HRESULT CollectNonCatiaFiles(const CATUnicodeString& usStructureFile, CATListValCATUnicodeString* pFiles);

  // ---- Save ----
  static HRESULT GetPdmObjectForPsn(const CATIProduct_var& spIProduct, QKTIPdmNode_var* pspIPdmNodeOnCatiaFile);
  static HRESULT ValidateArchiveInCatia(const CATUnicodeString& usText, const QKTIPdmNode_var& spIPdmNodeOnArchive,
                                        const CATIProduct_var& spIProduct, unsigned char* pbFailed);
  static HRESULT SaveToDir(const CATUnicodeString& usSourcePath, const CATUnicodeString& usTargetDir,
                           CATUnicodeString& usTargetPath);
  static HRESULT CopySingleArchiveFileToXmap(const CATIProduct_var& spIProduct, const CATUnicodeString& usTargetDir,
                                             CATListValCATUnicodeString* pFiles);
  static HRESULT CopyArchiveFilesToXmap(const CATIProduct_var& spIProductOnRoot, const CATUnicodeString& usTargetDir,
                                        CATListValCATUnicodeString* pFiles);
};

#endif

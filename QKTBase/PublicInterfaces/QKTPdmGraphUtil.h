// Static services over the client copy of the PDM graph: handing responses to the global PDM
// node container, telling what a PDM node is, identity by key, CATIA instances of structure
// relations, the newest versions of file objects, relation ends, the part structure and the
// walk of the graph along a schema PDM tree.
//
// Nodes are reached only through the node interfaces; lists are host lists of handles
// (1-based). Keys, class names, part numbers and instance names compare exactly.
#ifndef QKTPdmGraphUtil_h
#define QKTPdmGraphUtil_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"
#include "QKTPdmSessionUtil.h"

#include <utility>
#include <vector>

class CATDocument;
class CATIDOMDocument_var;
class QKTChangedCatiaPropertiesInfo;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class QKTIPdmNode_var;
class QKTIPdmObjNode_var;
class QKTIPdmRelNode_var;
class QKTIRepNode_var;
class QKTPdmTreeObj;

class QKTPdmGraphUtil {
 public:
  // ---- Graph update and action index --------------------------------------------------------
  // Merges the response file of that name (taken from the exchange map, whatever folder the
  // name carries) into the global PDM graph; the lists, when given, receive the object and
  // relation nodes the response carried.
  static HRESULT UpdatePdmGraph(const CATUnicodeString& usResponseFileName, CATListValCATBaseUnknown_var* pObjNodes,
                                CATListValCATBaseUnknown_var* pRelNodes);
  static HRESULT UpdatePdmGraph(const CATIDOMDocument_var& spIDOMDocumentOnResponse,
                                CATListValCATBaseUnknown_var* pObjNodes, CATListValCATBaseUnknown_var* pRelNodes);

  // Marks the node as touched by the current action: the action counter's value (not raised)
  // becomes its "QktActionIndex".
  static HRESULT SetCurrentActionIndex(QKTIPdmNode_var* pspIPdmNode);
  // Keeps the nodes of the highest "QktActionIndex" of the list (never below 0), in their order;
  // a node without a readable index fails before anything is removed.
  static HRESULT FilterForNewestActionIndex(CATListValCATBaseUnknown_var* pListOfPdmNodesToBeFiltered);
  // Keeps the nodes whose "QktDownloaded" is true (a missing entry is false).
  static HRESULT FilterForDownloadedAttribute(CATListValCATBaseUnknown_var* pListOfPdmNodesToBeFiltered);

  // ---- Classification ----------------------------------------------------------------------
  // 1 when "QktIsStandardPart" reads as boolean true; never fails.
  static unsigned char IsStandardPart(const QKTIPdmNode_var& spIPdmNode);
  // For a part node also its part number (read through the info attributes) and its class's
  // can-have-sub-parts flag.
  static HRESULT IsPartNode(const QKTIPdmObjNode_var& spIPdmObjNode, unsigned char* pbIsPartNode,
                            CATUnicodeString* pusPartNumber = NULL, unsigned char* pbCanHaveSubParts = NULL);
  static HRESULT IsPartToPartRelationNode(const QKTIPdmRelNode_var& spIPdmRelNode,
                                          unsigned char* pbIsPartToPartRelationNode);
  // A node of a CATIA file class of the session that carries "CatiaFileName" (empty counts).
  static HRESULT IsCatiaFileNode(const QKTIPdmObjNode_var& spIPdmObjNode, unsigned char* pbIsCatiaFileNode,
                                 CATUnicodeString* pusCatiaFileName = NULL,
                                 QKTCatiaFileClass* pCatiaFileClass = NULL);
  static HRESULT IsCatProductNode(const QKTIPdmObjNode_var& spIPdmObjNode, unsigned char* pbIsCatProductNode);
  static HRESULT IsDefaultRootNode(const QKTIPdmNode_var& spIPdmNode, unsigned char* pbIsDefaultRootNode);
  static HRESULT GetContextActionState(const QKTIPdmRelNode_var& spIPdmRelNodeOnPartRel,
                                       const QKTIPdmObjNode_var& spIPdmObjNodeOnPartObj,
                                       const QKTIPdmObjNode_var& spIPdmObjNodeOnFileObj, unsigned char* pbProperties,
                                       unsigned char* pbCheckIn, unsigned char* pbCheckOut,
                                       unsigned char* pbDuplicate, unsigned char* pbDuplicateDelete);

  // ---- Keys, instances and version filter --------------------------------------------------
  static HRESULT KeysAreEqual(const QKTIPdmNode_var& spIPdmNode1, const QKTIPdmNode_var& spIPdmNode2,
                              unsigned char* pbKeysAreEqual);
  static HRESULT CheckIfExistsInObjList(const QKTIPdmNode_var& spIPdmNode, const CATListValCATBaseUnknown_var& PdmNodes,
                                        unsigned char* pbExists);
  static HRESULT GetKeyStrings(const CATListValCATBaseUnknown_var& Nodes, CATListValCATUnicodeString* pKeyStrings);
  static HRESULT GetFirstRepNode(const QKTIPdmNode_var& spIPdmNode, QKTIRepNode_var* pspIRepNode);
  // The CATIA part number of the relation's left object and the relation's CATIA instance name.
  static HRESULT GetInstanceAttributes(const QKTIPdmRelNode_var& spIPdmRelNodeOnStructureRelation,
                                       CATUnicodeString* pusParentPartNumber, CATUnicodeString* pusInstanceName);
  // The same with all CATIA instance names of the relation (those of a multi-quantity relation).
  static HRESULT GetInstanceAttributes(const QKTIPdmRelNode_var& spIPdmRelNodeOnStructureRelation,
                                       CATUnicodeString* pusParentPartNumber, CATListValCATUnicodeString* pInstanceNames);
  // Whether a structure relation of the current mode to the right of the part (of the latest
  // action) already carries the instance name.
  static HRESULT InstanceNameInUse(const QKTIPdmObjNode_var& spIPdmObjNodeOnPart, const CATUnicodeString& usInstanceName,
                                   unsigned char* pbInUse);
  // The first part-to-part relation of the list with that parent part number and instance
  // name; the plain failure when none fits.
  static HRESULT GetFittingPartToPartRelationFromList(const CATListValCATBaseUnknown_var& PdmRelNodes,
                                                      const CATUnicodeString& usParentPartNumber,
                                                      const CATUnicodeString& usInstanceName,
                                                      QKTIPdmRelNode_var* pspIPdmRelNodeOnPartToPartRelation);
  // Keeps, per file object ("QktPdmFileObjInfo"), the nodes of its newest "QktVersion" and cuts
  // the parallel relation list (when given) at the same positions. Versions are ordered by
  // CompareQktVersions.
  static HRESULT FilterForNewestQktVersion(CATListValCATBaseUnknown_var* pListOfPdmObjNodesToBeFiltered,
                                           CATListValCATBaseUnknown_var* pListOfCorrespondingPdmRelNodes = NULL);
  // Negative, zero or positive as version 1 is older than, equal to or newer than version 2.
  // A version is read as a row of runs of digits and runs of other characters, compared run by
  // run: two digit runs by their value ("10" is newer than "9", "010" equals "10"), two other
  // runs as texts (bytes), and a digit run is older than any other run; a version that is the
  // beginning of the other is older. This is one order over all versions, so the newest of a
  // list does not depend on the list's order.
  static int CompareQktVersions(const CATUnicodeString& usVersion1, const CATUnicodeString& usVersion2);

  // ---- Relation ends, sub-parts, sets --------------------------------------------------------
  // Both ends by the PDM keys the relation carries; the plain failure when an end is missing.
  static HRESULT GetCorrespondingObjNodesByPdmKey(const QKTIPdmNode_var& spIPdmNodeOnRelation,
                                                  QKTIPdmNode_var* pspIPdmNodeOnLeftObj,
                                                  QKTIPdmNode_var* pspIPdmNodeOnRightObj);
  // Whether the super-part is reached from the sub-part along part-to-part relations towards
  // their left ends. Every part is walked once; a cycle in the part structure is an error.
  static HRESULT IsSubPartOf(const QKTIPdmNode_var& spIPdmNodeOnSubPart, const QKTIPdmNode_var& spIPdmNodeOnSuperPart,
                             unsigned char* pbIsSubPart);
  // Appends the node unless a node of the same key is in the list.
  static HRESULT SetAdd(const QKTIPdmNode_var& spIPdmNode, CATListValCATBaseUnknown_var* pPdmNodeList);

  // ---- PDM tree search -------------------------------------------------------------------------
  // Collects below the start object what the PDM tree allows: objects of the class list (the
  // session's CATIA file classes when the list is null or empty at the top), other objects and
  // the followed relations, each node once per list (by key). Without a tree object the start
  // object must be a part and its filtered-models tree is walked.
  static HRESULT RecursiveSearchTree(const QKTIPdmObjNode_var& spIPdmObjNodeOnStartNode,
                                     const QKTPdmTreeObj* pCorrespondingPdmTreeObj,
                                     CATListValCATBaseUnknown_var* pNonFilePdmObjNodes,
                                     CATListValCATBaseUnknown_var* pNonFilePdmRelNodes,
                                     CATListValCATBaseUnknown_var* pCatiaFilePdmObjNodes,
                                     CATListValCATUnicodeString* pCatiaFileClasses = NULL);

  // ---- CATIA file nodes and PDM file data ----------------------------------------------------
  // The wanted file data of a CATIA file node (every out may be null): file name, CATIA
  // document type, the PDM's time stamp, the local file's modification time and whether a
  // session document has the file's name.
  static HRESULT GetCatiaFileNodeInformation(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatiaFileNode,
                                             CATUnicodeString* pusFileName, CATUnicodeString* pusCatiaDocType,
                                             CATUnicodeString* pusPdmLastModDate, CATUnicodeString* pusLocalLastModDate,
                                             unsigned char* pbLoadedInSession);
  // The session document of the node's file (borrowed); the plain failure when it is not open.
  // *ppDocument must be null on entry.
  static HRESULT GetCatiaDocumentPtrInSession(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatiaFileNode,
                                              CATDocument** ppDocument);
  // How this exchange map knows that the PDM holds its file of a node, byte for byte.
  enum PdmHoldsFile {
    kPdmFileDownloaded,  // the file came from the PDM
    kPdmFileUploaded,    // the PDM answered the upload of this very file and its file data after it
    kPdmFileReadBack     // the PDM's file, read back after a lost answer, is the exchange map's
  };
  // The one writer of a file's stamp in "QKTDownloadedFiles.xml" (in memory; the caller writes
  // the record file): the node's PDM date and the stamp of the bytes the PDM holds as the file at
  // iusPath (the node's file of the exchange map when empty): its time and its bytes stamp (time,
  // size, digest; QKTFileUtil::GetBytesStampOfFile). It is called only with an answer that shows
  // the PDM holds that very file: nothing before an upload, nor a failed or cut step, records a
  // file as the PDM's. A download and a read-back stamp the file as it is now (a download also
  // the time at download, a read-back only where the record knows the file not yet). An upload
  // is recorded by the stamp its bytes had when they were sent (QKTGlobVarsUtil::SetStampsOfFilesSent),
  // never by the file's stamp when the answer comes: a file saved again meanwhile (by this host
  // or another host of the user) keeps the sent bytes' stamp in its record and reads as changed,
  // so that the next update sends it; a file sent without a stamp records nothing. A node
  // without a file name or PDM date records nothing (*pbRecorded false); a node whose file is
  // not in the exchange map neither, with a warning in the information list. pusLocalTime and
  // pusLocalBytes (may be null) get the time and the bytes stamp recorded. A read-back may give
  // the bytes stamp of the file it compared with the PDM's (iusBytesCompared): that is recorded.
  static HRESULT RecordFileHeldByPdm(const QKTIPdmNode_var& ispIPdmNodeOnFile, PdmHoldsFile iHow,
                                     const CATUnicodeString& iusPath, bool* pbRecorded, CATUnicodeString* pusLocalTime,
                                     CATUnicodeString* pusLocalBytes = NULL,
                                     const CATUnicodeString& iusBytesCompared = CATUnicodeString());
  // What a merge of file data does with the exchange map's files (ibUpdateFileAttributes below).
  static constexpr unsigned char kFileDataRead = 0;          // nothing: a read
  static constexpr unsigned char kFileDataOfUpload = 1;      // the answer after an upload of exactly these files:
                                                         // their records name the PDM's new files, open
                                                         // drawings take the PDM's attributes
  static constexpr unsigned char kFileDataDrawingsOnly = 2;  // open drawings take the PDM's attributes, no record
                                                         // moves (file data sent before the files)
  // Merges the response into the PDM graph, redraws the rep nodes of its objects and, as the
  // flag says (kFileDataRead, kFileDataOfUpload, kFileDataDrawingsOnly), records its CATIA file
  // nodes as the PDM's copies of the exchange map's files and writes the PDM's drawing attributes
  // into open drawings; the record file is written in every case. With the report flag the
  // merged nodes go to the information list.
  static HRESULT UpdateCatiaFileAttrsFromPdm(const CATIDOMDocument_var& spIDOMDocumentOnResponse,
                                             unsigned char ibUpdateFileAttributes, unsigned char ibReport);
  // What the PDM holds now as the item of the node: it is asked for the items of the node's class
  // and part number, which are its current revisions (the answer is merged into the graph). None:
  // *pbDeleted (the PDM holds no revision of it any more); others only: *pspIPdmNodeOnCurrent is
  // the first of them (the PDM holds a newer revision). The node itself among them, a node
  // without class or part number, a part number that is a pattern, or an answer without the part
  // number leave both as they are: false and a null handle. Without pspIPdmNodeOnCurrent only
  // their count is asked for, and nothing is merged (a load that reads it keeps its graph).
  // Whether the PDM holds no part of the part number any more (of the session's part class nor
  // of a class the schema puts at the right end of a structure relation); a part number that
  // cannot be asked for is not deleted. Only counts are read.
  static HRESULT PartDeletedInPdm(const CATUnicodeString& iusPartNumber, bool* pbDeleted);
  static HRESULT ReadCurrentRevision(const QKTIPdmNode_var& ispIPdmNode, bool* pbDeleted,
                                     QKTIPdmNode_var* pspIPdmNodeOnCurrent);
  // ReadCurrentRevision for every node of the list, in few requests: the nodes are asked by
  // class, one query per group of their part numbers (the group's common beginning and "*", or
  // the one number of a group of one), and each node is answered by the items of exactly its
  // number among the answer (which is merged into the graph). A group's common beginning is
  // never shorter than two thirds of its longest number (nor than four characters), so that a
  // query does not match far more items than it asks for. A number a pattern's answer does not
  // hold (deleted, or left out by a service that answers a limited number of items) is asked for
  // alone, as ReadCurrentRevision asks. For each node, by its position in the list (from 1; a
  // null handle or a node without class or part number: neither), (*pDeleted)[position] and the
  // node of the current revision where it is another (else a null handle).
  static HRESULT ReadCurrentRevisions(const CATListValCATBaseUnknown_var& iNodes, std::vector<bool>* pDeleted,
                                      CATListValCATBaseUnknown_var* pCurrent);
  // The groups of part numbers that ReadCurrentRevisions asks for in one query each: the
  // numbers sorted, a group goes on while the common beginning of its numbers stays long
  // enough. Each group as the pattern asked for and its numbers.
  static std::vector<std::pair<CATUnicodeString, std::vector<CATUnicodeString>>> PartNumberQueryGroups(
      const std::vector<CATUnicodeString>& iPartNumbers);
  // Asks the PDM for the objects of the class whose string attribute holds the value (their count
  // only, with ibCount) and hands back its answer, which the caller reads.
  static HRESULT QueryByStringAttribute(const CATUnicodeString& iusClass, const CATUnicodeString& iusAttribute,
                                        const CATUnicodeString& iusValue, bool ibCount,
                                        CATIDOMDocument_var* pspResponse);
  // Asks the server for the current file data of the file nodes and products and merges the
  // answer (UpdateCatiaFileAttrsFromPdm); nothing is sent when both lists are empty. With the
  // replace-list flag the file-node list is replaced by the objects of that one merge, the
  // graph's own nodes.
  static HRESULT UpdatePdmFileData(CATListValCATBaseUnknown_var* pCatiaFilePdmNodes,
                                   const CATListValCATUnicodeString& CatiaFilePdmNodeLinkTexts,
                                   const CATListValCATBaseUnknown_var& PsnNodes,
                                   const CATListValCATUnicodeString& PsnNodeLinkTexts, unsigned char ibUpdateFileAttributes,
                                   unsigned char ibReport, unsigned char ibReplaceList,
                                   CATIDOMDocument_var* pspIDOMDocumentOnResponse, const CATUnicodeString& usInformation,
                                   const CATListValCATBaseUnknown_var* pPartPdmNodes);
  static HRESULT UpdatePdmFileData(CATListValCATBaseUnknown_var* pCatiaFilePdmNodes,
                                   CATIDOMDocument_var* pspIDOMDocumentOnResponse, const CATUnicodeString& usInformation);
  // Records in the caller's record the drawing attributes whose values in the drawing of the
  // current window differ from the PDM's ("CatiaDrwAttrNames", "CatiaDrwAttrValues"); nothing
  // when the window shows another document or nothing differs.
  static HRESULT CheckCatDrawingProperties(const QKTIPdmObjNode_var& spIPdmObjNodeOnFileObj,
                                           QKTChangedCatiaPropertiesInfo* pChangedDrwPropertiesInfo);

 private:
  static HRESULT UpdateCatDrawingProperties(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatDrw);
  // The client side of the nodes one merge gave: reports, redraws, time stamps, drawings.
  static HRESULT UpdateCatiaFileAttrsOfMergedNodes(const CATListValCATBaseUnknown_var& ObjNodes,
                                                   const CATListValCATBaseUnknown_var& RelNodes,
                                                   unsigned char ibUpdateFileAttributes, unsigned char ibReport);
  static HRESULT IsSubPartOfWalk(const QKTIPdmNode_var& spIPdmNodeOnSubPart,
                                 const QKTIPdmNode_var& spIPdmNodeOnSuperPart,
                                 const CATListValCATUnicodeString& RelationClasses, void* pWalkState,
                                 unsigned char* pbIsSubPart);
  static HRESULT SearchTreeLevel(const QKTIPdmObjNode_var& spIPdmObjNodeOnStartNode,
                                 const QKTPdmTreeObj* pCorrespondingPdmTreeObj, void* pSearchState,
                                 CATListValCATUnicodeString* pCatiaFileClasses);
};

#endif

// The session index: what the structure loads brought into the CATIA session, tied to the keys
// of the global PDM graph.
//
// One instance, g_QKTLoadManager. It links CATIA part numbers, PDM file object infos ("object
// name/PDM type") and instance infos ("parent part number/instance name") to the keys of PDM
// part, file and relation nodes, and holds name/value sets per reference (part number),
// instance (instance info), file name, node key and PDM key. Reference, instance and file sets
// come in two tables: persistent (kept until logout, CleanAllHashtables) and temporary (dropped
// at the end of every structure load, CleanTemporaryHashtables).
//
// Every link leaves a back-reference under the PDM key it points at, so that all links to one
// key can be moved to a superseding key or removed. Several texts linked to one key are all
// remembered: removing one of them never strands another. The PDM key's set in the "PDM key
// attributes" table shows, per link name, the text linked last that still links there.
//
// Lookups are hash lookups: registering n links costs O(n), a miss O(1). Every find of a text in
// the link tables, and of a key in the attribute tables, is counted in the lookup statistics of
// QKTHashTableUtil.
//
// Lists held as one text ("NonBomRefChildPartNumbers", "ChildInstanceInfos") join their
// entries with "|"; an entry holding "|" or "%" has them written as "%7C" and "%25", so every
// entry reads back as it was written. Flags are stored as "true" or "false" and read as true
// only for "true".
//
// Only the host's interactive thread calls the index; it takes no locks.
#ifndef QKTLoadManager_h
#define QKTLoadManager_h

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTHashTableNvSetAttribute.h"
#include "QKTHashTableStringAttribute.h"
#include "QKTHashTableStringListAttribute.h"

class CATIEditor_var;
class CATIProduct_var;
class QKTIPdmNode_var;
class QKTIPdmRelNode_var;
class QKTLoadManagerKeyRefs;
class QKTLoadManagerLink;
class QKTLoadManagerLinkTable;

// Texts defined with the session index.
extern const CATUnicodeString usTRUE;                       // "true"
extern const CATUnicodeString usFALSE;                      // "false"
extern const CATUnicodeString usMAIN_CATIA_FILE_IS_MARKED;  // "QktMainCatiaFileIsMarked"
extern const CATUnicodeString usIS_MAIN_CATIA_FILE;         // "QktIsMainCatiaFile"

class QKTLoadManager {
 public:
  QKTLoadManager();
  virtual ~QKTLoadManager();
  QKTLoadManager(const QKTLoadManager&) = delete;
  QKTLoadManager& operator=(const QKTLoadManager&) = delete;

  // ---- Tables and lifecycle ----
  // Empties every table and the full-path records.
  void Init();
  // Empties the temporary reference, instance and file sets (end of a structure load).
  HRESULT CleanTemporaryHashtables();
  // Empties every table (logout).
  HRESULT CleanAllHashtables();

  // ---- Removals of many PDM nodes ----
  // While one is open, the instance infos that the removal of links takes out of their parents'
  // "ChildInstanceInfos" records are collected, and each record loses them at once when the last
  // one closes (or before the record is read or set): removing every relation of a parent with
  // many children reads and writes its record once, not once per child.
  class InstanceInfoRemovals {
   public:
    explicit InstanceInfoRemovals(QKTLoadManager& ioManager);
    ~InstanceInfoRemovals();
    InstanceInfoRemovals(const InstanceInfoRemovals&) = delete;
    InstanceInfoRemovals& operator=(const InstanceInfoRemovals&) = delete;

   private:
    QKTLoadManager& m_Manager;
  };

  // ---- Lookups ----
  // Whether the object info has a link, whether its PDM node is in the graph, and the node;
  // each output may be null. An unlinked info sets only the link flag (false).
  HRESULT CheckPdmObjNameToFileLink(const CATUnicodeString& iusPdmObjName, unsigned char* pbLinkExists,
                                    unsigned char* pbNodeExists, QKTIPdmNode_var* pspIPdmNode);
  HRESULT CheckPdmObjNameToPartLink(const CATUnicodeString& iusPdmObjName, unsigned char* pbLinkExists,
                                    unsigned char* pbNodeExists, QKTIPdmNode_var* pspIPdmNode);
  // The node linked to the part number; an unlinked part number or a node no longer in the graph
  // is a failure with an error object.
  HRESULT GetPdmPartForPartNumber(const CATUnicodeString& iusPartNumber, QKTIPdmNode_var* pspIPdmNode);
  HRESULT GetPdmFileForPartNumber(const CATUnicodeString& iusPartNumber, QKTIPdmNode_var* pspIPdmNode);
  // The structure relation linked to the instance info (or to parent part number "/" name).
  HRESULT GetPdmRelationForInstance(const CATUnicodeString& iusInstanceInfo, QKTIPdmRelNode_var* pspIPdmRelNode);
  HRESULT GetPdmRelationForInstance(const CATUnicodeString& iusParentPartNumber,
                                    const CATUnicodeString& iusInstanceName, QKTIPdmRelNode_var* pspIPdmRelNode);
  // The node linked to the object info; no link or no node is a plain failure (no error object)
  // that leaves the output as it was, traced when ibTrace is set.
  HRESULT GetPdmFileForPdmObjName(const CATUnicodeString& iusPdmObjName, QKTIPdmNode_var* pspIPdmNode,
                                  const unsigned char& ibTrace);
  HRESULT GetPdmPartForPdmObjName(const CATUnicodeString& iusPdmObjName, QKTIPdmNode_var* pspIPdmNode,
                                  const unsigned char& ibTrace);
  // The node recorded for a full path (plain results, no error objects): E_FAIL for an empty
  // path; S_OK with a null node when no record matches.
  HRESULT GetPdmItemForFullPath(const CATUnicodeString& iusFullPath, QKTIPdmNode_var& ospIPdmNode);

  // ---- Registering PDM items ----
  // Links the part node's CATIA part number to its key (the schema's key attribute). A node
  // without a key value writes nothing and succeeds; a node that is no object node, no part or
  // has no part number is a plain failure.
  HRESULT AddPartPdmItem(const QKTIPdmNode_var& ispIPdmNode);
  // Links the CATIA file node's PDM file object info to its key. With a product (a null pointer
  // or null handle means none) also a part number to the file key: iusPartNumber when not
  // empty, else the node's "CatiaPartNumber", the product's, the file name; the file node's
  // CATIA attribute "CatiaPartNumber" and the product's link take it. Without a product but
  // with a part node, the file object info is linked to the part's key.
  HRESULT AddCatiaFilePdmItem(const QKTIPdmNode_var& ispIPdmNode, CATIProduct_var* pspProduct,
                              const CATUnicodeString& iusPartNumber, const QKTIPdmNode_var& ispIPdmNodeOnPart);
  // Links the instance info of the given instance product, or without one of every CATIA
  // instance the relation places, to the relation's key (the schema's key attribute).
  HRESULT AddStructurePdmRelation(const QKTIPdmRelNode_var& ispIPdmRelNode, const CATIProduct_var& ispInstance);
  // The part node linked to the PDM file object info of the drawing the editor shows.
  HRESULT GetPartFromDrwNode(const CATIEditor_var& ispIEditorOnDrawing, QKTIPdmNode_var* pspIPdmNodeOnPart);

  // ---- Replacing and removing PDM items (each call all or nothing) ----
  // Moves every link of the superseded key to the key of the superseding node; a part relinks
  // its part number, a CATIA file node takes the superseded node's CATIA attributes and relinks
  // its "CatiaPartNumber", which the given product's link (may be a null handle) also takes.
  HRESULT ReplacePdmItem(const QKTIPdmNode_var& ispIPdmNode, const CATUnicodeString& iusSupersededPdmNodeKey,
                         const CATIProduct_var& ispProduct);
  // What RemoveLinksForRootPartNumber took down: per key of the root's list (in its order) the
  // texts linked to it (link kind, or kInstanceLinks for an instance info, in the order they were
  // linked) and its set's pairs; and the "ChildInstanceInfos" records the removal changed.
  struct RemovedKey {
    CATUnicodeString key;
    std::vector<std::pair<int, CATUnicodeString>> links;
    bool hasSet = false;
    std::vector<std::pair<CATUnicodeString, CATUnicodeString>> setPairs;  // name, value
  };
  struct RemovedLinks {
    std::vector<RemovedKey> keys;
    std::vector<std::pair<CATUnicodeString, CATUnicodeString>> childInstanceInfos;  // part number, record
  };
  // Removes every link recorded while the root part number was being loaded; its list stays,
  // emptied. Never fails. With opRemoved, what was removed is kept there for
  // RestoreLinksForRootPartNumber.
  HRESULT RemoveLinksForRootPartNumber(const CATUnicodeString& iusRootPartNumber, RemovedLinks* opRemoved = NULL);
  // Puts back what RemoveLinksForRootPartNumber took down for a load that then failed: what the
  // failed load linked under the root goes, and every removed link, set and record is as it was,
  // its keys listed under the root again.
  HRESULT RestoreLinksForRootPartNumber(const CATUnicodeString& iusRootPartNumber, const RemovedLinks& iRemoved);
  // Removes every link to the node's key; an object node with a CATIA part number also has the
  // reference flags of that part number reset.
  HRESULT RemovePdmNodeData(const QKTIPdmNode_var& ispIPdmNode);

  // ---- Lines this session deleted in the PDM ----
  // Notes the instance infos linked to the relation key as standing for a line the PDM deleted
  // on this session's request (called before the key's links go). An instance that a product
  // window still shows for such a line is no new line of its parent: an update would make the
  // deleted line again. A later load that links the instance info to a line again forgets it.
  void NoteLinesDeletedInPdm(const CATUnicodeString& iusRelationKey);
  // Whether the instance info (parent part number "/" instance name) stands for such a line.
  bool IsLineDeletedInPdm(const CATUnicodeString& iusInstanceInfo) const;
  // The noted lines of the parent whose instances are no longer among its children
  // (iCurrentInfos) are forgotten (after a completed exchange of the parent's children with the
  // PDM, or once the user removed them), so that an instance added later under a freed name is a
  // new line again.
  void ForgetLinesDeletedInPdm(const CATUnicodeString& iusParentPartNumber,
                               const CATListValCATUnicodeString& iCurrentInfos);

  // ---- Records of a load (reference attributes of a part number) ----
  HRESULT SetNonBomRefChildPartNumbersAtLoad(const CATUnicodeString& iusPartNumber,
                                             const CATListValCATUnicodeString& iPartNumbers);
  HRESULT GetNonBomRefChildPartNumbersAtLoad(const CATUnicodeString& iusPartNumber,
                                             CATListValCATUnicodeString* pPartNumbers);
  HRESULT SetChildInstanceInfosAtLoad(const CATUnicodeString& iusPartNumber,
                                      const CATListValCATUnicodeString& iInstanceInfos);
  HRESULT GetChildInstanceInfosAtLoad(const CATUnicodeString& iusPartNumber,
                                      CATListValCATUnicodeString* pInstanceInfos);
  // Whether this load has recorded the part number's child instance infos already.
  HRESULT ChildInstanceNamesAreProcessed(const CATUnicodeString& iusPartNumber, unsigned char* pbProcessed);
  // Whether any load or exchange has recorded them (an empty list included).
  HRESULT ChildInstanceInfosAreRecorded(const CATUnicodeString& iusPartNumber, unsigned char* pbRecorded);
  HRESULT SetPartNumberIsProcessed(const CATUnicodeString& iusPartNumber, const unsigned char& ibProcessed);
  HRESULT GetPartNumberIsProcessed(const CATUnicodeString& iusPartNumber, unsigned char* pbPartNumberIsProcessed);

  // ---- Attribute sets ----
  HRESULT SetCatiaAttr(const CATUnicodeString& iusNodeKey, const CATUnicodeString& iusAttrName,
                       const CATUnicodeString& iusAttrValue);
  // Fails when the node has no set or the set no such name; never creates a set.
  HRESULT GetCatiaAttr(const CATUnicodeString& iusNodeKey, const CATUnicodeString& iusAttrName,
                       CATUnicodeString* pusAttrValue);
  // The node's set (owned by the index), created when missing.
  HRESULT GetCatiaAttributesNvSetPtr(const CATUnicodeString& iusNodeKey,
                                     QKTHashTableNvSetAttribute** ppCatiaAttributesNvSet);
  // Trace dump of every table and the lookup statistics, while tracing is on.
  HRESULT PrintAttributes();

  // ---- Per-reference flags ----
  // Records whether the part number's file is the root of a DVZ archive, and the archive's
  // file name (also when the flag is false).
  HRESULT SetCatiaFileIsDvzArchiveRoot(const CATUnicodeString& iusPartNumber, const unsigned char& ibIsRoot,
                                       const CATUnicodeString& iusArchiveFileName);
  // False when nothing is recorded; the archive file name (when asked) only for a root.
  HRESULT GetCatiaFileIsDvzArchiveRoot(const CATUnicodeString& iusPartNumber,
                                       unsigned char* pbPsnReferenceIsDvzArchiveRoot,
                                       CATUnicodeString* pusArchiveFileName);
  // The same for the part number of the product's link (read without loading; empty fails).
  HRESULT SetCatiaFileIsDvzArchiveRoot(const CATIProduct_var& ispProduct, const unsigned char& ibIsRoot,
                                       const CATUnicodeString& iusArchiveFileName);
  HRESULT GetCatiaFileIsDvzArchiveRoot(const CATIProduct_var& ispProduct,
                                       unsigned char* pbPsnReferenceIsDvzArchiveRoot,
                                       CATUnicodeString* pusArchiveFileName);

  // ---- Per-product flags ----
  // Created by the current structure load: kept under the part number the product shows until
  // the load ends; a product without a part number has none (false).
  HRESULT SetCreatedAtLoad(const CATIProduct_var& ispProduct, const unsigned char& ibCreatedAtLoad);
  HRESULT GetCreatedAtLoad(const CATIProduct_var& ispProduct, unsigned char* pbCreatedAtLoad);
  // The update of the PDM leaves the instance alone (kept under its instance info; a reference
  // product stores nothing and reads false).
  HRESULT SetIgnoreAtUpdateInst(const CATIProduct_var& ispProduct, const unsigned char& ibIgnoreAtUpdate);
  HRESULT GetIgnoreAtUpdateInst(const CATIProduct_var& ispProduct, unsigned char* pbIgnoreAtUpdate);
  // The reference flags below are kept under the part number of the product's link, shared by
  // every instance of a reference.
  HRESULT SetIgnoreAtUpdateRef(const CATIProduct_var& ispProduct, const unsigned char& ibIgnoreAtUpdate,
                               const unsigned char& ibLoadDocument);
  HRESULT GetIgnoreAtUpdateRef(const CATIProduct_var& ispProduct, unsigned char* pbIgnoreAtUpdate,
                               const unsigned char& ibLoadDocument);
  // A reference never recorded: a plain failure, the flag left as it was.
  HRESULT SetPsnReferenceIsAuxFile(const CATIProduct_var& ispProduct, const unsigned char& ibIsAuxFile);
  HRESULT GetPsnReferenceIsAuxFile(const CATIProduct_var& ispProduct, unsigned char* pbPsnReferenceIsAuxFile);
  // A reference never recorded reads "".
  HRESULT SetPdmNodeType(const CATIProduct_var& ispProduct, const CATUnicodeString& iusPdmNodeType,
                         const unsigned char& ibLoadDocument);
  HRESULT GetPdmNodeType(const CATIProduct_var& ispProduct, CATUnicodeString* pusPdmNodeType,
                         const unsigned char& ibLoadDocument);

 private:
  friend class QKTLoadManagerTestAccess;  // the tests and the benchmark drive the link steps
  struct Index;
  enum LinkKind { kPartNumberToPart = 0, kPdmObjNameToFile = 1, kPdmObjNameToPart = 2, kPartNumberToFile = 3 };
  static const int kNbLinkKinds = 4;
  // The link tables: one per link kind, then the instance infos'.
  static const int kInstanceLinks = kNbLinkKinds;

  // ---- Links (registering steps) ----
  HRESULT UpdatePartNumberToPartLink(const CATUnicodeString& iusPartNumber, const CATUnicodeString& iusPdmKey);
  HRESULT UpdatePartNumberToFileLink(const CATUnicodeString& iusPartNumber, const CATUnicodeString& iusPdmKey);
  HRESULT UpdatePdmObjNameToFileLink(const CATUnicodeString& iusPdmObjName, const CATUnicodeString& iusPdmKey);
  HRESULT UpdatePdmObjNameToPartLink(const CATUnicodeString& iusPdmObjName, const CATUnicodeString& iusPdmKey);
  HRESULT UpdateInstanceInfoToRelLink(const CATUnicodeString& iusInstanceInfo, const CATUnicodeString& iusPdmKey);
  HRESULT RemovePartNumberToPartLink(const CATUnicodeString& iusPartNumber, const unsigned char& ibTraceMissing);
  HRESULT RemovePartNumberToFileLink(const CATUnicodeString& iusPartNumber, const unsigned char& ibTraceMissing);
  HRESULT RemovePdmObjNameToFileLink(const CATUnicodeString& iusPdmObjName, const unsigned char& ibTraceMissing);
  HRESULT RemovePdmObjNameToPartLink(const CATUnicodeString& iusPdmObjName, const unsigned char& ibTraceMissing);
  HRESULT RemoveInstanceInfoToRelLink(const CATUnicodeString& iusInstanceInfo, const unsigned char& ibTraceMissing);
  HRESULT UpdateLink(LinkKind iKind, const CATUnicodeString& iusText, const CATUnicodeString& iusPdmKey);
  HRESULT RemoveLink(LinkKind iKind, const CATUnicodeString& iusText, const unsigned char& ibTraceMissing);
  // Takes the link out of the back-references of the key it linked to.
  HRESULT DropBackReference(LinkKind iKind, QKTLoadManagerLink* ipLink);
  // Puts the link among the back-references of its key, its text (given, or the link's) shown in
  // the key's set; the key's record, when given, spares looking it up.
  HRESULT AddBackReference(LinkKind iKind, QKTLoadManagerLink* ipLink, const CATUnicodeString* ipusText = NULL,
                           QKTLoadManagerKeyRefs* iopRefs = NULL);
  HRESULT CheckPdmObjNameLink(LinkKind iKind, const char* iOperation, const CATUnicodeString& iusPdmObjName,
                              unsigned char* pbLinkExists, unsigned char* pbNodeExists, QKTIPdmNode_var* pspIPdmNode);
  HRESULT GetPdmNodeForPartNumber(LinkKind iKind, const CATUnicodeString& iusPartNumber, QKTIPdmNode_var* pspIPdmNode);
  HRESULT GetPdmNodeForPdmObjName(LinkKind iKind, const char* iOperation, const CATUnicodeString& iusPdmObjName,
                                  QKTIPdmNode_var* pspIPdmNode, const unsigned char& ibTrace);
  QKTLoadManagerLinkTable& LinkTable(int iTable);
  // The key the text links to in the table (false: no link), and the links of a table.
  bool LinkedKey(int iTable, const CATUnicodeString& iusText, CATUnicodeString* pusPdmKey);
  int LinkCount(int iTable);
  // Moves (superseding key not empty) or removes every link to the key.
  HRESULT RemoveAllLinksToPdmKey(const CATUnicodeString& iusPdmNodeKey, const CATUnicodeString& iusSupersedingPdmNodeKey);
  // Whether the key, listed under the root list iList, is a drawing's CATIA file that the list of
  // another root lists too or whose document is in the session (RemoveLinksForRootPartNumber
  // leaves its links).
  bool IsDrawingKeptOnReload(const QKTLoadManagerKeyRefs& iRefs, uint32_t iList) const;
  // Keeps what removing every link to the keys takes down (RemoveLinksForRootPartNumber).
  void KeepWhatIsRemoved(const std::vector<QKTLoadManagerKeyRefs*>& iKeys, RemovedLinks* opRemoved);
  // Takes the instance info out of the "ChildInstanceInfos" record of its parent.
  void RemoveFromParentChildInstanceInfos(const CATUnicodeString& iusInstanceInfo);
  // Whether the part number has a "ChildInstanceInfos" record (asked without an error object).
  bool HasChildInstanceInfosRecord(const CATUnicodeString& iusPartNumber);
  // Takes the collected instance infos out of the "ChildInstanceInfos" record of the part number
  // (null: of every part number) and forgets them.
  void TakeOutCollectedInstanceInfos(const CATUnicodeString* ipusPartNumber);

  // ---- Instance info lists per relation key ----
  // The instance info of the link joins (leaves) the list of the key it links to (iKeyHash: the
  // text hash of that key, which the caller has already).
  HRESULT AddInstanceInfoToList(QKTLoadManagerLink* ipLink, unsigned int iKeyHash);
  HRESULT RemoveInstanceInfoFromList(QKTLoadManagerLink* ipLink);
  // The instance info's link, found already, moves to the key (RelinkInstanceInfo, with the
  // key's text hash) or leaves its table and is deleted (UnlinkInstanceInfo).
  HRESULT RelinkInstanceInfo(QKTLoadManagerLink* ipLink, const CATUnicodeString& iusPdmKey, unsigned int iKeyHash);
  HRESULT UnlinkInstanceInfo(QKTLoadManagerLink* ipLink);
  // The instance infos linked to the relation key, in the order they were linked; fails when
  // the key has no entry in the "instance info to relation" table.
  HRESULT GetInstanceInfosOfKey(const CATUnicodeString& iusPdmKey, CATListValCATUnicodeString* pInfos);
  // Lists the key under the part number being loaded, once (the key's record, when given, spares
  // looking it up).
  HRESULT RecordKeyForPartNumberBeingLoaded(const CATUnicodeString& iusPdmKey, QKTLoadManagerKeyRefs* iopRefs = NULL);
  // The keys listed under the root part number (false: no list).
  bool RootListKeys(const CATUnicodeString& iusRootPartNumber, CATListValCATUnicodeString* pKeys);

  // ---- Attribute sets ----
  HRESULT SetPsnNodeRefAttr(const CATUnicodeString& iusPartNumber, const CATUnicodeString& iusAttrName,
                            const CATUnicodeString& iusAttrValue, const unsigned char& ibPersistent);
  HRESULT GetPsnNodeRefAttr(const CATUnicodeString& iusPartNumber, const CATUnicodeString& iusAttrName,
                            CATUnicodeString* pusAttrValue, const unsigned char& ibPersistent);
  // Reference sets keyed by the part number of the product's link; instance sets keyed by the
  // instance info of an instance product (a reference product: plain failure on writing,
  // value untouched on reading).
  HRESULT SetPsnNodeRefAttr(const CATIProduct_var& ispProduct, const CATUnicodeString& iusAttrName,
                            const CATUnicodeString& iusAttrValue, const unsigned char& ibLoadDocument,
                            const unsigned char& ibPersistent);
  HRESULT GetPsnNodeRefAttr(const CATIProduct_var& ispProduct, const CATUnicodeString& iusAttrName,
                            CATUnicodeString* pusAttrValue, const unsigned char& ibLoadDocument,
                            const unsigned char& ibPersistent);
  HRESULT SetPsnNodeInstAttr(const CATIProduct_var& ispProduct, const CATUnicodeString& iusAttrName,
                             const CATUnicodeString& iusAttrValue, const unsigned char& ibPersistent);
  HRESULT GetPsnNodeInstAttr(const CATIProduct_var& ispProduct, const CATUnicodeString& iusAttrName,
                             CATUnicodeString* pusAttrValue, const unsigned char& ibPersistent);
  static HRESULT GetLinkPartNumber(const CATIProduct_var& ispProduct, const unsigned char& ibLoadDocument,
                                   CATUnicodeString* pusPartNumber);
  HRESULT SetFileNameAttr(const CATUnicodeString& iusFileName, const CATUnicodeString& iusAttrName,
                          const CATUnicodeString& iusAttrValue, const unsigned char& ibPersistent);
  HRESULT GetFileNameAttr(const CATUnicodeString& iusFileName, const CATUnicodeString& iusAttrName,
                          CATUnicodeString* pusAttrValue, const unsigned char& ibPersistent);
  // With the key's back-references (may be null), the key's set is remembered there.
  HRESULT SetPdmKeyAttr(const CATUnicodeString& iusPdmKey, const CATUnicodeString& iusAttrName,
                        const CATUnicodeString& iusAttrValue, QKTLoadManagerKeyRefs* iopRefs = NULL);
  HRESULT RemovePdmKeyAttr(const CATUnicodeString& iusPdmKey, const CATUnicodeString& iusAttrName);
  HRESULT RemovePdmKeyAttrNvSetPtr(const CATUnicodeString& iusPdmKey);
  // Whether the key has a set in the "PDM key attributes" table holding the name (an empty name:
  // whether it has a set), and the value.
  bool PdmKeySetValue(const CATUnicodeString& iusPdmKey, const CATUnicodeString& iusAttrName,
                      CATUnicodeString* pusAttrValue);
  static HRESULT GetOrCreateNvSet(CATHashTabQKTHashTableNvSetAttribute* pHashTable, const CATUnicodeString& iusKey,
                                  QKTHashTableNvSetAttribute** ppNvSet);
  static HRESULT SetNvSetValue(CATHashTabQKTHashTableNvSetAttribute* pHashTable, const CATUnicodeString& iusKey,
                               const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue);
  static HRESULT GetNvSetValue(const CATHashTabQKTHashTableNvSetAttribute* pHashTable, const CATUnicodeString& iusKey,
                               const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue);
  HRESULT GetListRecord(const char* iOperation, const CATUnicodeString& iusPartNumber,
                        const CATUnicodeString& iusAttrName, CATListValCATUnicodeString* pList);

  // ---- Members: the attribute tables (the link tables, the PDM key sets, the instance info
  // lists and the keys of each root are in the index) ----
  CATHashTabQKTHashTableNvSetAttribute m_PersistentRefAttrHashTable;
  CATHashTabQKTHashTableNvSetAttribute m_PersistentInstAttrHashTable;
  CATHashTabQKTHashTableNvSetAttribute m_PersistentFileAttrHashTable;
  CATHashTabQKTHashTableNvSetAttribute m_TemporaryRefAttrHashTable;
  CATHashTabQKTHashTableNvSetAttribute m_TemporaryInstAttrHashTable;
  CATHashTabQKTHashTableNvSetAttribute m_TemporaryFileAttrHashTable;
  CATHashTabQKTHashTableNvSetAttribute m_CatiaAttrHashTable;
  // The link tables, what is known about every PDM key and the full-path records.
  std::unique_ptr<Index> m_pIndex;
};

extern QKTLoadManager g_QKTLoadManager;

#endif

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
#include <utility>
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
  // without unsaved changes); then it has no unsaved changes. The source's file itself, which
  // the duplicate did not write, stays the very file it was (its bytes and times are put back
  // over what the save wrote), so that it counts as changed since the PDM's version exactly when
  // it did before; when its time is still iSourceTime (the time read before the duplicate; -1:
  // none) the host takes the document for its file again. Without a source file the document's
  // save is its file.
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
  // How many file objects of the PDM class hold the file name (a count query on the schema's
  // file-name attribute). *obAsked is false, and the count 0, when the schema names no such
  // attribute: the PDM cannot be asked. A PDM that refuses or cannot answer is a failure with
  // *obAsked true; a schema that cannot be read fails before the PDM is asked (*obAsked false).
  static HRESULT CountPdmFilesNamed(const CATUnicodeString& iusClass, const CATUnicodeString& iusFileName, int* opCount,
                                    bool* obAsked);
  // ---- Read before write ----
  // What the PDM holds now of a document an action is about to check out or send, where it
  // differs from what the session loaded.
  enum PdmChange {
    PdmNewerFile,           // a file saved in the PDM after the one the copy came from
    PdmFileVersionDeleted,  // the file version the copy came from was deleted in the PDM
    PdmNewerRevision,       // the PDM holds a newer revision of the item
    PdmItemDeleted          // the PDM holds no revision of the item any more
  };
  struct PdmChangeFound {
    int position = 0;            // of the node in the list read, from 1
    PdmChange change = PdmNewerFile;
    CATUnicodeString fileName;   // the document's file name (the node's text where it names none)
    CATUnicodeString savedBy;    // a newer file: who saved it ("" when the PDM does not say)
    CATUnicodeString revision;   // a newer revision: its revision; else the node's own
    CATUnicodeString ownRevision;
  };
  // The one read before write of the actions that change documents of the PDM (check-out,
  // update, synchronization of structures). For each node of iNodes (CATIA-file or part nodes
  // the session loaded; null and new ones are passed over) the PDM is asked what it holds now:
  // the current file data (once for all nodes whose copy was downloaded here; the answer is
  // merged into the graph, the record of the downloads stays as it is) against the PDM date of
  // the file the copy came from (later: a newer file, whoever saved it: this exchange map's own
  // uploads update the record, so a newer file of the logged-in user's was saved from another
  // workstation or session; earlier: the version the copy came from was deleted), and the items
  // of the node's class and part number the PDM holds as current (another than the node: a newer
  // revision; none: the item is deleted), asked for all nodes in one query per class and group of
  // part numbers (QKTPdmGraphUtil::ReadCurrentRevisions). What is read: both, or one of them. The changes
  // found, in the order of iNodes, at most one per node (a revision before a file).
  // While a PdmReadOnce is open, each node is read once: a node whose item or file data were
  // read already in it is answered from what the PDM said then (the file data merged into the
  // graph), compared again with the record of the downloads as it stands now.
  enum PdmRead { PdmReadItemsAndFiles, PdmReadItems, PdmReadFiles };
  static HRESULT ReadPdmChanges(const CATListValCATBaseUnknown_var& iNodes, std::vector<PdmChangeFound>* oChanges,
                                PdmRead iRead = PdmReadItemsAndFiles);
  // A value that an update writes to the item (the CATIA product's nomenclature, definition or
  // description; a limit of its CATIA file's bounding box) which the PDM holds now otherwise than
  // the session read it: another session wrote it since.
  struct CatiaValueChanged {
    // The entry: "CatiaNomenclature", "CatiaDefinition", "CatiaDescriptionReference" or a box limit
    CATUnicodeString name;
    // As the session read it: as its product last took it from the item
    // (QKTSyncUtil::GetValuesTiedToItem), else as the graph held it before the open read.
    CATUnicodeString loaded;
    CATUnicodeString now;     // as the PDM holds it now
    bool boundingBox = false; // a limit of the CATIA file's bounding box (named as the schema names it)
  };
  // The values of the node's item that the open read (a PdmReadOnce) found changed in the PDM,
  // when an item read of ReadPdmChanges in it asked for the item; none otherwise.
  static HRESULT CatiaValuesChangedInPdm(const QKTIPdmNode_var& ispIPdmNode, std::vector<CatiaValueChanged>* oChanged);
  // The revision the session holds of a PDM node: its CATIA revision, else the value of the
  // session's revision attribute (a drawing or file not made by a synchronization carries no
  // CATIA revision); empty when neither is known.
  static CATUnicodeString RevisionOf(const QKTIPdmNode_var& ispIPdmNode);
  // The parts below the product (its own instances) that the session loaded from the PDM: for
  // each part once, its CATIA-file node and the names of its instances below the product,
  // separated by ", ".
  static HRESULT GetChildrenLoadedFromPdm(const CATIProduct_var& ispIProduct, CATListValCATBaseUnknown_var* oFileNodes,
                                          CATListValCATUnicodeString* oInstanceNames);
  // Of the parts below the product that the session loaded from the PDM, those that the PDM no
  // longer holds in any revision (the item read of ReadPdmChanges, for all of them at once where
  // no read of this PdmReadOnce answered it): for each, its file name and the names of its
  // instances below the product, separated by ", ". A model that names them would disagree with
  // the PDM's bill of material.
  static HRESULT ReadChildrenDeletedInPdm(const CATIProduct_var& ispIProduct, CATListValCATUnicodeString* oFileNames,
                                          CATListValCATUnicodeString* oInstanceNames);
  // A line the PDM holds below an assembly that the session did not know when it loaded the
  // assembly (another session added it since) and that the assembly's model does not show; or
  // the instances another session added since to a line the session knows, which the model does
  // not show.
  struct LineAddedInPdm {
    int position = 0;                  // of the assembly's product in the list read, from 1
    CATUnicodeString childPartNumber;  // of the line's child (its key where the PDM names none)
    CATUnicodeString instanceNames;    // the instances added to a known line, ", " between; "" for a line added
  };
  // For the products of iProducts (BOM mode; null handles and products without a part the
  // session loaded passed over), the lines of a structure relation the PDM holds below each
  // one's part now, read for all of them in one request of their filtered models (the parts'
  // trees of the schema), nothing of it merged into the graph. A line counts when
  // - no instance of the product stands for it in the session index, as the load recorded the
  //   instances and as they are now (another session added it since),
  // - its child has a CATIA document (the model could show it), and
  // - no shown instance of the product that stands for no known line carries the child's part
  //   number (the model does not show it); a line that names its instances (an update of a model
  //   made it) is shown only by instances of those names placed where it places them; neither
  //   line is ever shown by an instance the user added since the record of the children was made,
  //   whatever its name (the synchronization gives it a line of its own).
  // Of a line of several instances that the session knows, the instances the PDM names now that
  // no instance of the product stood for at the load nor stands for now count too (another
  // session added them to the line since; an instance added in this model shows none of them).
  // Sent, such a model would disagree with the PDM's bill of material. In the order of
  // iProducts, each child once. While a PdmReadOnce is open, the lines of each part are asked once.
  // With oGone, from the same read, the instances of each product that stand for a line of a
  // structure relation the session knows and the PDM no longer holds (another session deleted it
  // since; a line this session deleted is told by its own message, an instance the update leaves
  // out passed over, a part whose answer holds no relation at all not compared): one entry per
  // product that has any, the instances' names separated by ", ". Sent, such a model would
  // disagree with the PDM's bill of material, and the line it names cannot be updated.
  struct LinesDeletedInPdm {
    int position = 0;  // of the product in iProducts, from 1
    CATUnicodeString instanceNames;
  };
  static HRESULT ReadLinesAddedInPdm(const CATListValCATBaseUnknown_var& iProducts, std::vector<LineAddedInPdm>* oLines,
                                     std::vector<LinesDeletedInPdm>* oGone = nullptr);
  // What was added below each product (those of iLines, in its order), as the messages name it:
  // the children of new lines ("\"P-300\", \"P-301\"") and the instances added to known lines
  // ("P-301.3 of \"P-301\"; ...").
  struct AddedBelowProduct {
    int position = 0;
    CATUnicodeString children, instances;
  };
  static std::vector<AddedBelowProduct> TellLinesAddedInPdm(const std::vector<LineAddedInPdm>& iLines);
  // With the BOM part structure, what the PDM holds now of the lines below the parts (the PDM
  // nodes of the assemblies whose models an update sends), read for all of them in one request
  // of their filtered models (the parts' trees of the schema). Each line answered that the
  // session's graph holds takes the PDM's placements, instance names and unit, so that the
  // placements the update sends are those in which the model differs from the PDM's line now,
  // not from the line as this session loaded it (another session may have moved an instance
  // since). Lines the graph does not hold are left to the structure check; nothing else of the
  // answer is merged.
  static HRESULT ReadPlacementsOfLines(const CATListValCATBaseUnknown_var& iParts);
  // What the PDM holds now of lines the session loaded (structure relations): for each of iLines
  // by its position from 1, whether the PDM still holds it below its left part and, where it
  // does, its instance names ("CatiaInstanceNames", else "CatiaInstanceName"), who changed it
  // last where the PDM tells, and its plain values; read for all in one request of the left
  // parts' filtered models, nothing merged into the graph.
  struct LineNow {
    bool held = false;
    bool listed = false;  // its instance names are a list ("CatiaInstanceNames")
    CATUnicodeString instanceNames, changedBy;
    std::vector<std::pair<CATUnicodeString, CATUnicodeString>> values;  // (name, value) as answered
    std::vector<std::pair<CATUnicodeString, CATUnicodeString>> placement;  // its instances' entries ("CatiaMatrix11" ...)
  };
  static HRESULT ReadLinesNow(const CATListValCATBaseUnknown_var& iLines, std::vector<LineNow>* oLines);
  // One action's read before write: while one is open, ReadPdmChanges, ReadChildrenDeletedInPdm
  // and ReadLinesAddedInPdm ask the PDM about each item, each file and the lines below each part
  // once, however many steps of the action ask (the update leaves out documents, then its
  // synchronization checks the structures it sends). One at a time; a second one opened inside
  // the first adds nothing.
  class PdmReadOnce {
   public:
    PdmReadOnce();
    ~PdmReadOnce();
    PdmReadOnce(const PdmReadOnce&) = delete;
    PdmReadOnce& operator=(const PdmReadOnce&) = delete;
    // What the open read holds of the lines below the parts is asked again by the next read of
    // them (a send changed or may have changed them); nothing when no read is open.
    static void ReadLinesAgain();

   private:
    bool m_bOpened = false;
  };
  // Who reads of a change: the check-out after it (a warning), the update that leaves the
  // document out, the synchronization whose changed structure is not sent (errors).
  enum PdmChangeReader { PdmChangeAtCheckOut, PdmChangeAtUpdate, PdmChangeAtStructure };
  // The message that tells the reader of the change; null when it cannot be made.
  static CATError* PdmChangeMessage(PdmChangeReader iReader, const PdmChangeFound& iChange);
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

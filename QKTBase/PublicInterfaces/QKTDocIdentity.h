// Which PDM item a document belongs to, decided in one place for the load, the update, the save,
// the duplicate and the register.
//
// A document of the exchange map and a PDM item's file are one when they are one file of the
// exchange map: their names are compared as the exchange map's file system compares them (a FAT
// volume or an SMB share ignores case, a Linux volume does not; the folder is probed once). A
// document is tied to an item by its file, its part number and the item's key together: two
// files carrying one part number (or one key) are two documents claiming one item, and two items
// whose files are one file of the exchange map would land in one document. Both are refused by
// the callers, naming both files, before anything is written or sent.
#ifndef QKTDocIdentity_h
#define QKTDocIdentity_h

#include "CATUnicodeString.h"

class CATDocument;

class QKTDocIdentity {
 public:
  // What is known of a document or of a PDM item's file: the file's name (no folder), the part
  // number it carries and the key of its PDM file object; "" where not known.
  struct Of {
    CATUnicodeString usFileName;
    CATUnicodeString usPartNumber;
    CATUnicodeString usItemKey;
  };

  enum class Tie {
    kOne,        // one file, one item: the same document
    kUnrelated,  // other files of other items
    kConflict    // one file for two items, or two files carrying one item's number or key
  };

  // The one decision: how the two stand to each other. An empty part number or key is not known
  // and ties nothing.
  static Tie Compare(const Of& iA, const Of& iB);

  // The file name of another document of the session whose root product carries the part
  // number, "" when none: given that number, the document would be a second document of one
  // item (a number typed into a new part's form that another document carries).
  static CATUnicodeString OtherDocumentCarrying(const CATUnicodeString& iusPartNumber, CATDocument* ipDocument);

  // Whether a document under another name than its item's file (Compare says kConflict) is the
  // item's own document renamed, which the update writes under the item's file (the path given):
  // only while nothing else stands there, neither another document of the session nor a file or
  // link in the exchange map under that name, whatever it holds (the item's file left beside a
  // save-as copy, another part's file put in its place). Otherwise the document is a second one
  // claiming the item, and a model naming it would name a file the PDM does not hold for the item.
  // (A folder under that name holds no document: the save says it cannot write there.)
  static bool RenamedFromItemsFile(CATDocument* ipDocument, const CATUnicodeString& iusItemsPath);

  // Whether the two file names name one file in the exchange map.
  static bool SameExMapFile(const CATUnicodeString& iusA, const CATUnicodeString& iusB);
  // The key of a file name in the exchange map, as ExMapIgnoresCase() says the volume compares
  // names: two names name one file when their keys are equal (for an index of many names).
  static CATUnicodeString ExMapFileKey(const CATUnicodeString& iusName, bool ibIgnoresCase);
  // Whether the two paths name one file of the exchange map: the same folder, and file names
  // that name one file there.
  static bool SameExMapPath(const CATUnicodeString& iusA, const CATUnicodeString& iusB);

  // Whether the exchange map's file system ignores the case of names (probed once per folder by
  // ProbeExMapCase; a folder that cannot be probed, refused at the login, is taken to keep case).
  // The environment variable QKT_XMAP_IGNORES_CASE ("1" or "0") says it instead of the probe, for
  // a volume that cannot be written to probe.
  static bool ExMapIgnoresCase();
  // Probes how the folder's file system compares names, once per folder (nothing to do when
  // QKT_XMAP_IGNORES_CASE says it): a file of a lower-case name is made, then the same name in
  // upper case exclusively; taken, the names ignore case. Never by inode numbers, which a volume
  // served through FUSE gives per name. Only the files the probe made are removed. A folder where
  // the probe cannot write is refused with error 2320 and the system's reason, never guessed.
  static HRESULT ProbeExMapCase(const CATUnicodeString& iusFolder);
  // Whether the exchange map's file system keeps file times coarser than a microsecond (FAT keeps
  // two seconds, exFAT ten milliseconds), so that two saves within its interval show one time:
  // probed once per folder by giving a file of its own a time of nanoseconds and reading it back;
  // a folder that cannot be probed is taken to keep coarse times. The environment variable
  // QKT_XMAP_COARSE_TIMES ("1" or "0") says it instead of the probe.
  static bool ExMapKeepsCoarseTimes();
};

#endif

// A document of the session: a stand-in document file of our own format (see the README's
// developer section), typed by its file extension: "CATProduct", "CATPart", "CATDrawing",
// "cgr", "model" or "QKTDoc".
//
// A document has a storage name (the full path of its file; the display name while it was
// never saved), a display name (the file name; for a new document the part number of its root
// product followed by the extension), a dirty flag, a read-only flag and a lock count. A locked
// document cannot be removed from the session. The host locks a document once when it shows it
// in a window; whoever takes a shown document out of the session unlocks it first. Its content
// is a tree of CATOmbObject under one root object of kind "Document".
//
// Documents are created, opened, saved and removed through CATDocumentServices; a document
// handed out is borrowed from the session.
#ifndef CATDocument_h
#define CATDocument_h

#include <cstdint>
#include <string>

#include "CATBaseUnknown.h"
#include "CATCollec.h"
#include "CATUnicodeString.h"

class CATIDocId;
class CATOmbObject;
class CATSession;

// What identifies the content of a file on disk: size, modification time to the nanosecond and
// a hash of the bytes.
struct CATDocFileStamp {
  bool exists = false;
  long long size = 0;
  long long mtimeNs = 0;
  std::uint64_t contentHash = 0;
  // Reads the stamp of a file (exists false when it cannot be read).
  static CATDocFileStamp Of(const std::string& iPath);
  // Changed: another size, or another content; a file whose size and sub-second time are both
  // unchanged is taken as unchanged without reading it again.
  bool DiffersFrom(const CATDocFileStamp& iOther) const;
};

class CATDocument : public CATBaseUnknown {
  CATDeclareClass
 public:
  // The document type of a file name: its extension when that is a known type, else empty.
  static CATUnicodeString TypeOfFileName(const CATUnicodeString& iFileName);

  CATDocument(const CATUnicodeString& iType, CATOmbObject* iRoot);
  CATDocument(const CATDocument&) = delete;
  CATDocument& operator=(const CATDocument&) = delete;
  ~CATDocument() override;

  // Full path of the file; the display name while the document was never saved.
  CATUnicodeString StorageName() const;
  CATUnicodeString DisplayName() const;
  // The document's id (one reference, released by the caller).
  HRESULT GetDocId(CATIDocId** oDocId);
  const CATUnicodeString& GetType() const { return m_type; }
  // A number that identifies the document within the process (a new one after SaveAsNew).
  const CATUnicodeString& GetIdentifier() const { return m_identifier; }

  void SetDirty(CATBoolean iDirty = TRUE) { m_dirty = iDirty ? TRUE : FALSE; }
  CATBoolean IsDirty() const { return m_dirty; }
  void SetReadOnly(CATBoolean iReadOnly = TRUE) { m_readOnly = iReadOnly ? TRUE : FALSE; }
  CATBoolean IsReadOnly() const { return m_readOnly; }
  int GetLockCount() const { return m_locks; }
  // True once the document has a file of its own.
  bool IsSaved() const { return !m_storage.IsNull(); }

  // Whether the document writes its content itself, through its CATIPersistent (the services'
  // Save and SaveAs hand it over), instead of as a stand-in file.
  virtual bool SavesItself() const { return false; }

  // The root object of the content (borrowed).
  CATOmbObject* GetRootObject() const { return m_root; }
  CATSession* GetSession() const { return m_session; }

  // Whether the file on disk differs from what this document last read or wrote there
  // (another program changed it). False for a document that was never saved.
  bool FileChangedOnDisk() const;

  // Used by the session and the document services.
  void SetStorage(const CATUnicodeString& iPath);
  void SetSession(CATSession* iSession) { m_session = iSession; }
  void NewIdentifier();
  void AddLock() { ++m_locks; }
  bool RemoveLock();
  // The lock the host itself holds on a document it shows in a window: taken when the document
  // is first shown, counted with the others, given back by the host's own close of the
  // document. Taking it again while it is held, or giving back one not held, changes nothing.
  void TakeShownLock();
  void ReturnShownLock();
  bool HoldsShownLock() const { return m_shownLock; }
  void SetFileStamp(const CATDocFileStamp& iStamp) { m_stamp = iStamp; }
  const CATDocFileStamp& GetFileStamp() const { return m_stamp; }
  // Told by the objects of the content when a part number changes (the session re-indexes).
  void PartNumberChanged();

 private:
  CATUnicodeString m_type;
  CATUnicodeString m_storage;
  CATUnicodeString m_identifier;
  CATBoolean m_dirty = FALSE;
  CATBoolean m_readOnly = FALSE;
  int m_locks = 0;
  bool m_shownLock = false;
  CATOmbObject* m_root;
  CATSession* m_session = nullptr;
  CATDocFileStamp m_stamp;
};

CATLISTP_DECLARE(CATDocument)

// The PDM window document (type "QKTDoc"): a late type of its own, based on "CATDocument", so that
// the library the dictionary names for it gives it its editor, initialisation and persistence.
// Its file is a placeholder; it saves itself.
class CATQKTDocument : public CATDocument {
  CATDeclareClass
 public:
  CATQKTDocument() : CATDocument("QKTDoc", nullptr) {}
  explicit CATQKTDocument(CATOmbObject* iRoot) : CATDocument("QKTDoc", iRoot) {}
  bool SavesItself() const override { return true; }
};

#endif

// The session: the ordered list of the documents open in the process. One session at most,
// created on demand by CATDocumentServices (or Create_Session) and ended by Delete_Session.
//
// Lookups by storage name, display name and part number of the root product go through
// indexes kept with the list, never through a walk of every document.
#ifndef CATSession_h
#define CATSession_h

#include <memory>

#include "CATBaseUnknown.h"
#include "CATDocument.h"
#include "CATUnicodeString.h"

class CATSession : public CATBaseUnknown {
  CATDeclareClass
 public:
  CATSession();
  CATSession(const CATSession&) = delete;
  CATSession& operator=(const CATSession&) = delete;
  ~CATSession() override;

  // The documents in the order they came into the session (borrowed).
  const CATListPtrCATDocument& GetDocuments() const;
  int GetDocumentCount() const;

  // The document whose storage name (full path, or display name of a new document) is iPath.
  CATDocument* FindByStorageName(const CATUnicodeString& iPath) const;
  // The first document (in session order) whose display name is iName.
  CATDocument* FindByDisplayName(const CATUnicodeString& iName) const;
  // The first document (in session order) of a product-structure type whose root product has
  // the part number (exact text).
  CATDocument* FindByRootPartNumber(const CATUnicodeString& iPartNumber) const;

  // Used by the document services: a document joins (the session takes a reference) or
  // leaves (the reference is dropped), and is re-indexed when its names change.
  void Add(CATDocument* iDocument);
  void Remove(CATDocument* iDocument);
  void Reindex();
  void PartNumbersChanged();

 private:
  struct Index;
  std::unique_ptr<Index> m_index;
};

// The session of the process, null when there is none.
CATSession* GetPtrSession();
// Creates the session of the process (or hands out the existing one).
HRESULT Create_Session(const char* iName, CATSession*& oSession);
// Ends the session: every document leaves it, locked or not.
HRESULT Delete_Session(const char* iName);
// The documents of the session, null when there is no session (borrowed).
const CATListPtrCATDocument* ListDocuments();

#endif

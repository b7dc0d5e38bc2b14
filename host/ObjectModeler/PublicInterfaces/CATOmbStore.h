// Helpers of the object modeler shared by its sources and the frameworks built on it.
#ifndef CATOmbStore_h
#define CATOmbStore_h

#include "CATUnicodeString.h"

class CATDocument;

// The full path of a file a document names: a relative name is taken from the folder of the
// document's file (unchanged while the document has no file).
CATUnicodeString CATOmbResolvePath(const CATDocument* iDocument, const CATUnicodeString& iFile);
// The file-name part of a path ("/" or "\" separated).
CATUnicodeString CATOmbFileNameOf(const CATUnicodeString& iPath);
// A function told about every document just before it leaves the session (its windows close).
// (Observers are told in the order they were added; adding one twice adds it once.)
void CATOmbAddRemovalObserver(void (*iObserver)(CATDocument*));
// Tells the observers that a document leaves the session (the session and the document
// services call it).
void CATOmbNotifyRemoval(CATDocument* iDocument);

#endif

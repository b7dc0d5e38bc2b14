// How a stand-in document names the document of an instance it holds.
#ifndef CATPrdInstanceFile_h
#define CATPrdInstanceFile_h

#include "CATUnicodeString.h"

class CATDocument;

// A document of the holder's own folder by its file name, as the instances the holder was read
// with are named, so that the stored holder does not depend on the folder it is in; any other
// document (or any document of a holder not yet stored) by its path.
CATUnicodeString CATPrdInstanceFileName(const CATDocument* iHolder, const CATDocument* iReferenceDoc);

#endif

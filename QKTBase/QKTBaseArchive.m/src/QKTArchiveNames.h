// The names that the sources of the archive module share: attributes of the structure file and
// of an archive node, the DTD's file name, and the read of an archive node's structure file name.
#ifndef QKTArchiveNames_H
#define QKTArchiveNames_H

#include "CATUnicodeString.h"
#include "QKTIPdmNode.h"

// The attribute holding a member's file name in the structure file.
inline constexpr const char* kArchiveFileNameAttribute = "FILENAME";
// The archive node's attribute naming its structure file.
inline constexpr const char* kArchiveContentFileNameAttribute = "CatiaArchiveContentFileName";
// The DTD written beside the structure file.
inline constexpr const char* kArchiveDtdFileName = "DVZArchive.dtd";

// The structure file name of an archive node; a plain failure (last error cleaned) when the
// entry is missing.
HRESULT QKTArchiveContentFileName(const QKTIPdmNode_var& spIPdmNode, CATUnicodeString* pusName);

#endif

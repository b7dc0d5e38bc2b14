// Texts of nodes and flags for trace lines and user messages. Nothing here prints.
#ifndef QKTTraceUtil_h
#define QKTTraceUtil_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class QKTTraceUtil {
 public:
  // "[TRUE]" for a non-zero flag, "[FALSE]" for zero.
  static CATUnicodeString GetBooleanString(const unsigned char& ibFlag);
  // A short text of a node or product: "<NULL_var>" for a null handle; "<default root node>"
  // for the PDM default root node (never bracketed); the description of a node (QKTINode,
  // "<?QKT-Node?>" when it has none); for a product instance the father's part number, "/" and
  // the instance name, for a reference its part number; "<?}" for anything else. With the
  // bracket flag the text (but for the default root node) is wrapped in "[" and "]".
  static CATUnicodeString GetNodeString(const CATBaseUnknown_var& ispNode, const unsigned char& ibBracket);

 private:
  QKTTraceUtil() = delete;
};

#endif

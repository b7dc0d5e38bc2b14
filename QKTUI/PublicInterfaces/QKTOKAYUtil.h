// Turns the OKAY element of a schema form into its OKAY action.
#ifndef QKTOKAYUtil_h
#define QKTOKAYUtil_h

#include "CATDataType.h"

class QKTOKAYContainer;
class QKTSchemaFormElement;

class QKTOKAYUtil {
 public:
  // A new OKAY container (one reference, the caller's) for an OKAY element; null for any other
  // element.
  static HRESULT GetOKAYInformation(QKTSchemaFormElement* pSchemaFormElement, QKTOKAYContainer** ppOKAYContainer);
};

#endif

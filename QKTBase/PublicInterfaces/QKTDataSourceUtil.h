// Turns a data source of the current schema into the values it offers.
#ifndef QKTDataSourceUtil_h
#define QKTDataSourceUtil_h

#include "CATDataType.h"
#include "CATUnicodeString.h"

class QKTDataSourceContainer;
class QKTInvokeMethodContainer;

class QKTDataSourceUtil {
 public:
  // A new container (one reference, the caller's) with the values of the data source named
  // iusDataSourceName. iusAttributeName is the form attribute whose recently used values are
  // offered; opusAdditionalValues (optional) receives the source's "additionalValues" text;
  // ibSort orders the loaded part nodes offered by their description.
  static HRESULT GetDataSourceInformation(const CATUnicodeString& iusDataSourceName,
                                          QKTDataSourceContainer** oppDataSourceContainer,
                                          const CATUnicodeString& iusAttributeName,
                                          CATUnicodeString* opusAdditionalValues, bool ibSort);
  // Calls the method and copies its result into the container.
  static HRESULT InvokeAndSetOutArgs(QKTInvokeMethodContainer* pInvokeMethodContainer,
                                     QKTDataSourceContainer* pDataSourceContainer);
};

#endif

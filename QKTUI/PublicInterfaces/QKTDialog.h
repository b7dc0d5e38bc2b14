// The base of the add-in's dialogs: it removes the callbacks it recorded when it goes, names
// its resource file, and reads and checks all values of a form in one call.
#ifndef QKTDialog_h
#define QKTDialog_h

#include "CATDlgDialog.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTCallbackId.h"
#include "QKTDialogElementContainer.h"

class QKTFormAttrListCont;

class QKTDialog : public CATDlgDialog {
 public:
  QKTDialog(CATDialog* iParent, const CATString& iDialogObjectName, CATDlgStyle iStyle);
  ~QKTDialog() override;

  // Records a callback registered on this dialog; an id of 0 is ignored.
  void AddCallbackId(const QKTCallbackId& iId);
  CATString GetResourceFilename(int iLevel = 0) const override;

  // Reads all values of the form and checks them; the verdicts come back through the flags and
  // the name of the first field that lacks its required value.
  HRESULT CheckAttributes(QKTFormAttrListCont* pFormAttrListCont, CATListValCATUnicodeString* pAttrNamesList,
                          CATListPtrQKTAttributeValuesContainer* pAttrValuesList, CATUnicodeString* pusMissingAttrName,
                          unsigned char* pbRequiredAttrsFilled, unsigned char* pbPassedAllChecks,
                          CATListPtrQKTDialogElementContainer* pListOfDialogElements = NULL);

 private:
  CATListValQKTCallbackId m_CallbackIds;
};

#endif

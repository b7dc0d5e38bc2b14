// The cache-mode property dialog: one row per CATIA reference property that differs from the
// PDM's value (product, property, CATIA value, PDM value), every row selected at first. OK
// writes the PDM values of the selected rows into the references and refreshes the PDM windows;
// Cancel, Close and the close box keep the CATIA values.
//
// A command handed over (the command whose Execute the cache-mode check held back) is held with
// a reference of its own until the dialog goes. It runs once after the user's answer, unless
// the write failed or the host ended it meanwhile; in every other way the dialog ends (a failed
// Build, a destruction without an answer) the command is ended without running. A PARTNUMBER row
// that the reference keeps unchanged is reported in the information list.
#ifndef QKTCacheModePropertyDialog_h
#define QKTCacheModePropertyDialog_h

#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDialog.h"

class CATDlgFrame;
class CATError;
class CATDlgMultiList;
class QKTCmd;

class QKTCacheModePropertyDialog : public QKTDialog {
 public:
  QKTCacheModePropertyDialog(const CATListValCATUnicodeString& iNames, const CATListValCATUnicodeString& iCatiaValues,
                             const CATListValCATUnicodeString& iPdmValues, const CATListValCATBaseUnknown_var& iProducts,
                             QKTCmd* ipCommand);
  ~QKTCacheModePropertyDialog() override;
  CATString GetResourceFilename(int iLevel = 0) const override;

  // A failure is shown and ends the dialog (and the command handed over).
  void Build();
  HRESULT SetPdmPropertyValue();

  virtual void SetPdmPropertyValues(CATCommand* iFrom, CATNotification* iNotification, CATCommandClientData iData);
  virtual void KeepCatiaPropertyValues(CATCommand* iFrom, CATNotification* iNotification, CATCommandClientData iData);

  CATDlgMultiList* GetPropertyMultiList() const { return m_pPropertyMultiList; }

  // Opens the dialog for the update-UI seam: built and shown, or ended after a failed Build.
  static HRESULT Open(const CATListValCATUnicodeString& iNames, const CATListValCATUnicodeString& iCatiaValues,
                      const CATListValCATUnicodeString& iPdmValues, const CATListValCATBaseUnknown_var& iProducts,
                      QKTCmd* ipCommand);

 private:
  // Runs the command once (iRun) or only ends it, and lets it go.
  void FinishCommand(unsigned char ibRun);
  // Shows a failure of the dialog: as the waiting command's failure when there is one.
  void ShowFailure(CATError* pError);

  CATDlgFrame* m_pDialogFrame;
  CATDlgMultiList* m_pPropertyMultiList;
  CATListValCATUnicodeString m_usListOfPropertyNames;
  CATListValCATUnicodeString m_usListOfActualPropertyValues;
  CATListValCATUnicodeString m_usListOfPdmPropertyValues;
  CATListValCATUnicodeString m_usListOfPropertyDisplayNames;
  CATListValCATBaseUnknown_var m_ListOfCATProducts;
  QKTCmd* m_pQktCmd;  // one reference held while set
};

#endif

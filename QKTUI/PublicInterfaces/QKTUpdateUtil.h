// Utilities of the update of the PDM around the documents it writes back.
#ifndef QKTUpdateUtil_h
#define QKTUpdateUtil_h

#include "CATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

class CATDocument;
class QKTPsnNodeForUpdate;

class QKTUpdateUtil {
 public:
  // Saves the document of an update entry into the exchange map under the file name the PDM
  // knows for it (an archive is packed instead). A failed save adds a could-not-be-saved line to
  // the information list and returns the save's error.
  static HRESULT SaveFileInExMap(const QKTPsnNodeForUpdate& iPsnNodeForUpdate);

  // The files derived from a drawing: N-R.cgm / N-R.pdf for one sheet, N-R-k.cgm / N-R-k.pdf
  // for sheet k of several. Every name is checked as a file name of the exchange map. The
  // per-sheet PDF files the host writes for a whole-drawing export are named after the sheets'
  // aliases (N_<alias, "." as "_">.pdf), also checked.
  static HRESULT GetDerived2DFileNames(const CATUnicodeString& iusDrawingName, const CATUnicodeString& iusRevision,
                                       const CATListValCATUnicodeString& iSheetAliases,
                                       CATListValCATUnicodeString* pCgmFileNames,
                                       CATListValCATUnicodeString* pPdfFileNames,
                                       CATListValCATUnicodeString* pHostPdfFileNames);

  // Exports the derived files of a drawing into the exchange map, for each format whose names
  // list is given (its paths list must be given too). Only the files an export wrote are listed;
  // a failed export adds a warning to the information list and lists nothing for it.
  static HRESULT SaveDerived2DFilesInExMap(CATDocument* pDrwDoc, const CATUnicodeString& iusRevision,
                                           CATListValCATUnicodeString* pDerivedCgmFileNames,
                                           CATListValCATUnicodeString* pDerivedCgmFilePaths,
                                           CATListValCATUnicodeString* pDerivedPdfFileNames,
                                           CATListValCATUnicodeString* pDerivedPdfFilePaths);

 private:
  static HRESULT SaveCorrespondingPsnDocument(const QKTPsnNodeForUpdate& iPsnNodeForUpdate);
};

#endif

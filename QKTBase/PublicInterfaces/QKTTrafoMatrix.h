// The placement of one product instance relative to its parent, in the two forms the add-in
// meets: the PDM's sixteen texts of a 4 x 4 matrix ("CatiaMatrix11" to "CatiaMatrix44", row by
// row) and the host's twelve coefficients of a CATMathTransformation (the 3 x 3 part row by row,
// then the translation, which is the PDM's fourth row).
//
// The fourth column (elements 14, 24, 34, 44) has no host value: it is written as "0", "0", "0",
// "1" and stored as given, never read.
//
// Numbers cross between text and double in the "C" numeric locale whatever the locale of the
// process; the process's locale is the same before and after every call.
#ifndef QKTTrafoMatrix_h
#define QKTTrafoMatrix_h

#include "CATCollec.h"
#include "CATDataType.h"
#include "CATUnicodeString.h"

class QKTTrafoMatrix {
 public:
  // Empty texts; the values are all zero until a setter runs.
  QKTTrafoMatrix();
  QKTTrafoMatrix(const QKTTrafoMatrix& iOther);
  QKTTrafoMatrix& operator=(const QKTTrafoMatrix& iOther);
  virtual ~QKTTrafoMatrix();

  // Stores the sixteen texts (kept whatever follows) and converts elements 11..43 (the fourth
  // column excepted) into the twelve values, in index order. A text that is not exactly one
  // number fails with a precondition naming the element and its index; the values before it
  // hold the new numbers, the ones from it on keep their previous numbers.
  HRESULT SetPdmMatrixValues(const CATUnicodeString& iusMatrix11Value, const CATUnicodeString& iusMatrix12Value,
                             const CATUnicodeString& iusMatrix13Value, const CATUnicodeString& iusMatrix14Value,
                             const CATUnicodeString& iusMatrix21Value, const CATUnicodeString& iusMatrix22Value,
                             const CATUnicodeString& iusMatrix23Value, const CATUnicodeString& iusMatrix24Value,
                             const CATUnicodeString& iusMatrix31Value, const CATUnicodeString& iusMatrix32Value,
                             const CATUnicodeString& iusMatrix33Value, const CATUnicodeString& iusMatrix34Value,
                             const CATUnicodeString& iusMatrix41Value, const CATUnicodeString& iusMatrix42Value,
                             const CATUnicodeString& iusMatrix43Value, const CATUnicodeString& iusMatrix44Value);
  // Stores the twelve values and writes the sixteen texts ("%.16g", trimmed). A null pointer
  // fails with a precondition and changes nothing.
  HRESULT SetCatiaMatrixValues(const double* ipMatrixValues);
  // Copies the sixteen texts out; every pointer must be given (checked in argument order before
  // anything is copied).
  HRESULT GetPdmMatrixValues(CATUnicodeString* pusMatrix11Value, CATUnicodeString* pusMatrix12Value,
                             CATUnicodeString* pusMatrix13Value, CATUnicodeString* pusMatrix14Value,
                             CATUnicodeString* pusMatrix21Value, CATUnicodeString* pusMatrix22Value,
                             CATUnicodeString* pusMatrix23Value, CATUnicodeString* pusMatrix24Value,
                             CATUnicodeString* pusMatrix31Value, CATUnicodeString* pusMatrix32Value,
                             CATUnicodeString* pusMatrix33Value, CATUnicodeString* pusMatrix34Value,
                             CATUnicodeString* pusMatrix41Value, CATUnicodeString* pusMatrix42Value,
                             CATUnicodeString* pusMatrix43Value, CATUnicodeString* pusMatrix44Value) const;
  // Copies the twelve values into the caller's array of twelve doubles. A null array fails with
  // a precondition.
  HRESULT GetCatiaMatrixValues(double* opMatrixValues) const;

  // Equal when the twelve values are equal position by position (exact; a NaN equals nothing);
  // the texts are not compared.
  int operator==(const QKTTrafoMatrix& iOther) const;
  int operator!=(const QKTTrafoMatrix& iOther) const;

  // Traces the texts row by row and the values (three rows, then the translation).
  HRESULT Print() const;

 private:
  CATUnicodeString m_usMatrix11Value;
  CATUnicodeString m_usMatrix12Value;
  CATUnicodeString m_usMatrix13Value;
  CATUnicodeString m_usMatrix14Value;
  CATUnicodeString m_usMatrix21Value;
  CATUnicodeString m_usMatrix22Value;
  CATUnicodeString m_usMatrix23Value;
  CATUnicodeString m_usMatrix24Value;
  CATUnicodeString m_usMatrix31Value;
  CATUnicodeString m_usMatrix32Value;
  CATUnicodeString m_usMatrix33Value;
  CATUnicodeString m_usMatrix34Value;
  CATUnicodeString m_usMatrix41Value;
  CATUnicodeString m_usMatrix42Value;
  CATUnicodeString m_usMatrix43Value;
  CATUnicodeString m_usMatrix44Value;
  double m_MatrixValues[12];
};

CATLISTV_DECLARE(QKTTrafoMatrix)

#endif

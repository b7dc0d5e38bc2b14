// One product instance on a path through the product structure: a part number with one
// instance name or with a list of instance names. Equality compares the part number and the
// instance name; the list of instance names is not compared.
#ifndef QKTPartInstanceInfo_h
#define QKTPartInstanceInfo_h

#include "CATCollec.h"
#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

class QKTPartInstanceInfo {
 public:
  QKTPartInstanceInfo() = default;
  QKTPartInstanceInfo(const QKTPartInstanceInfo& iOther) = default;
  QKTPartInstanceInfo& operator=(const QKTPartInstanceInfo& iOther) = default;
  virtual ~QKTPartInstanceInfo() = default;

  // Part number and instance name; the list of instance names stays.
  void SetInstanceInfo(const CATUnicodeString& iusPartNumber, const CATUnicodeString& iusInstanceName);
  // Part number and instance names; the instance name stays.
  void SetInstanceInfo(const CATUnicodeString& iusPartNumber, const CATListValCATUnicodeString& iInstanceNames);
  // Copies out; a null pointer: a plain failure, nothing copied.
  HRESULT GetInstanceInfo(CATUnicodeString* pusPartNumber, CATUnicodeString* pusInstanceName) const;
  HRESULT GetInstanceInfo(CATUnicodeString* pusPartNumber, CATListValCATUnicodeString* pInstanceNames) const;

  int operator==(const QKTPartInstanceInfo& iOther) const;
  int operator!=(const QKTPartInstanceInfo& iOther) const;

 private:
  CATUnicodeString m_usPartNumber;
  CATUnicodeString m_usInstanceName;
  CATListValCATUnicodeString m_InstanceNames;
};

CATLISTV_DECLARE(QKTPartInstanceInfo)

#endif

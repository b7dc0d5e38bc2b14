// One kind of relation between nodes with the direction in which it is followed:
// "LEFT_TO_RIGHT", "RIGHT_TO_LEFT", or "UNDEFINED" when never set.
#ifndef QKTNodeRelationInfo_h
#define QKTNodeRelationInfo_h

#include "CATCollec.h"
#include "CATUnicodeString.h"

class QKTNodeRelationInfo {
 public:
  QKTNodeRelationInfo();
  QKTNodeRelationInfo(const CATUnicodeString& iusRelationName, const CATUnicodeString& iusRelationDirection);
  QKTNodeRelationInfo(const QKTNodeRelationInfo& iOther) = default;
  QKTNodeRelationInfo& operator=(const QKTNodeRelationInfo& iOther) = default;
  virtual ~QKTNodeRelationInfo();

  void SetRelationName(const CATUnicodeString& iusRelationName);
  void SetRelationDirection(const CATUnicodeString& iusRelationDirection);
  CATUnicodeString GetRelationName() const;
  CATUnicodeString GetRelationDirection() const;

  // Equal when name and direction are equal letter for letter (case counts).
  int operator==(const QKTNodeRelationInfo& iOther) const;
  int operator!=(const QKTNodeRelationInfo& iOther) const;

 private:
  CATUnicodeString m_usRelationName;
  CATUnicodeString m_usRelationDirection;
};

CATLISTV_DECLARE(QKTNodeRelationInfo)

#endif

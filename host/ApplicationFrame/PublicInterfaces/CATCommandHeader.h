// Command headers: named entries through which the user starts commands. A header registers
// itself by its name when it is created and leaves the registry when it is destroyed;
// CATAfrGetCommandHeader finds it by that name.
#ifndef CATCommandHeader_h
#define CATCommandHeader_h

#include "CATString.h"

enum CATFrmState { CATFrmUnavailable = 0, CATFrmAvailable = 1 };

class CATCommandHeader {
 public:
  explicit CATCommandHeader(const CATString& iHeaderID, CATFrmState iState = CATFrmAvailable);
  CATCommandHeader(const CATCommandHeader&) = delete;
  CATCommandHeader& operator=(const CATCommandHeader&) = delete;
  virtual ~CATCommandHeader();

  const CATString& GetID() const { return m_id; }
  CATFrmState GetState() const { return m_state; }
  virtual void BecomeAvailable();
  virtual void BecomeUnavailable();

 private:
  CATString m_id;
  CATFrmState m_state;
};

#endif

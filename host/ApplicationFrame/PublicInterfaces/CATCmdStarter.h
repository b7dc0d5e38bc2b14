// A command starter: a menu entry that starts the command of a command header, named by the
// header's id. Title and icon are the header's; the entry can be chosen while its header is
// available.
#ifndef CATCmdStarter_h
#define CATCmdStarter_h

#include "CATCmdAccess.h"
#include "CATUnicodeString.h"

class CATCommandHeader;

class CATCmdStarter : public CATCmdAccess {
  CATDeclareClass
 public:
  explicit CATCmdStarter(const CATString& iName, int iPersistence = CATCmdAccess::Persistent);
  ~CATCmdStarter() override;
  AccessKind GetAccessKind() const override { return StarterKind; }

  // Binds the starter to the header id (iFlag is kept, not interpreted).
  void SetCommand(const CATString& iHeaderID, int iFlag = 0);
  void SetCommand(const CATUnicodeString& iHeaderID, int iFlag = 0);
  void SetCommand(const char* iHeaderID, int iFlag = 0);
  const CATString& GetCommand() const { return m_headerID; }
  int GetCommandFlag() const { return m_flag; }
  // The header registered under the id (borrowed), null when none is.
  CATCommandHeader* GetCommandHeader() const;
  // The header exists and is available.
  bool IsAvailable() const;

 private:
  CATString m_headerID;
  int m_flag = 0;
};

#endif

// Command headers: named entries through which the user starts commands. A header registers
// itself by its name when it is created and leaves the registry when it is destroyed;
// CATAfrGetCommandHeader finds it by that name.
//
// A header names the command it starts: the command's class, the library that implements it
// and an argument (a pointer the header's creator keeps alive, handed unchanged to the
// command's factory at every start). Starting a header creates the command through the factory
// of its class (CATFindCommandFactory: "fctCreate" + class, found through the dictionary); the
// factory asks for the command's activation (RequestStatusChange), which runs when the current
// event ends.
#ifndef CATCommandHeader_h
#define CATCommandHeader_h

#include <vector>

#include "CATString.h"
#include "CATUnicodeString.h"

class CATBaseUnknown;

enum CATFrmState { CATFrmUnavailable = 0, CATFrmAvailable = 1 };

class CATCommandHeader {
 public:
  explicit CATCommandHeader(const CATString& iHeaderID, CATFrmState iState = CATFrmAvailable);
  // A header that starts a command: id, library, command class, argument and initial state
  // (1 available, 0 unavailable).
  CATCommandHeader(const CATString& iHeaderID, const CATString& iLoadName, const CATString& iClassName,
                   void* iArgument, int iState);
  CATCommandHeader& operator=(const CATCommandHeader&) = delete;
  virtual ~CATCommandHeader();

  const CATString& GetID() const { return m_id; }
  const CATString& GetLoadName() const { return m_loadName; }
  const CATString& GetClass() const { return m_className; }
  void* GetArgument() const { return m_pArgument; }
  CATFrmState GetState() const { return m_state; }
  virtual void BecomeAvailable();
  virtual void BecomeUnavailable();

  void SetTitle(const CATUnicodeString& iTitle) { m_title = iTitle; }
  const CATUnicodeString& GetTitle() const { return m_title; }
  void SetIconName(const CATString& iIconName, int iFlag = 0) { m_iconName = iIconName; }
  const CATString& GetIconName() const { return m_iconName; }

  // A copy of the header (the host clones headers for its toolbars and menus); the base copies
  // id, load name, class, argument and state, not title and icon. The caller owns the copy.
  virtual CATCommandHeader* Clone();
  // The resource file that holds the header's texts at this level of its class chain; the
  // base names none.
  virtual CATString GetResourceFile(int iLevel = 0);

  // Whether a factory is known for the header's command class.
  bool HasCommandFactory() const;
  // Starts the header's command: the factory of its class with the header's argument. The new
  // command (its creation reference belongs to it: it ends itself), or null when the header is
  // unavailable, names no class or no factory is found.
  CATBaseUnknown* StartCommand();

 protected:
  // The copy a concrete header's Clone builds from the header it clones (id, load name, class,
  // argument and state; not title or icon). The copy registers under the same id.
  explicit CATCommandHeader(CATCommandHeader* iOriginal);

 private:
  CATString m_id;
  CATString m_loadName;
  CATString m_className;
  void* m_pArgument = nullptr;
  CATFrmState m_state;
  CATUnicodeString m_title;
  CATString m_iconName;
};

#endif

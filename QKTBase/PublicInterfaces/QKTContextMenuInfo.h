// One entry of a rep node's context menu: a command entry, an entry of the expand submenu or a
// separator, with its name, title, icon and enabled state. The users read the members and set
// the expand info directly. Two entries with the same name count as one (equality compares
// the names only), so the value lists find, remove and deduplicate entries by name.
#ifndef QKTContextMenuInfo_h
#define QKTContextMenuInfo_h

#include "CATCollec.h"
#include "CATUnicodeString.h"
#include "QKTExpDlgRelExpandInfo.h"

// The kind of a context-menu entry.
enum QKTCtxMnuInfoType {
  QKT_CTX_MNU_COMMAND = 0,    // a command entry (the kind of a new entry)
  QKT_CTX_MNU_EXPAND = 1,     // an entry of the expand submenu; the expand info says what to expand
  QKT_CTX_MNU_SEPARATOR = 2,  // a separator
};

class QKTContextMenuInfo {
 public:
  QKTContextMenuInfo();
  QKTContextMenuInfo(QKTCtxMnuInfoType iType, const CATUnicodeString& iusName, const CATUnicodeString& iusTitle,
                     const CATUnicodeString& iusIconName, unsigned char ibEnabled);
  QKTContextMenuInfo(const QKTContextMenuInfo& iOther) = default;
  QKTContextMenuInfo& operator=(const QKTContextMenuInfo& iOther) = default;
  ~QKTContextMenuInfo() = default;

  // Equal when the names are equal letter for letter; nothing else is compared.
  int operator==(const QKTContextMenuInfo& iOther) const;
  int operator!=(const QKTContextMenuInfo& iOther) const;

  QKTCtxMnuInfoType m_Type;
  CATUnicodeString m_usName;      // context action, relationship of an expand entry, "Sep1"
  CATUnicodeString m_usTitle;     // the text the menu shows
  CATUnicodeString m_usIconName;
  unsigned char m_bEnabled;       // 0 in a new entry
  QKTExpDlgRelExpandInfo m_ExpandInfo;
};

CATLISTV_DECLARE(QKTContextMenuInfo)

#endif

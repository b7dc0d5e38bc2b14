// A frame of a page of the Tools/Options dialog: a titled frame with an icon whose widgets go
// into its inner options frame (GetOptionsFrame, named "OptionsFrame").
#ifndef CATDlgToolsOptionsFrame_h
#define CATDlgToolsOptionsFrame_h

#include "CATDlgFrame.h"

class CATDlgToolsOptionsFrame : public CATDlgFrame {
  CATDeclareClass
 public:
  CATDlgToolsOptionsFrame(CATDialog* iParent, const CATString& iObjectName, const CATString& iIconName,
                          CATDlgStyle iStyle = 0);
  ~CATDlgToolsOptionsFrame() override;

  CATDlgFrame* GetOptionsFrame() const { return m_pOptionsFrame; }
  const CATString& GetIconName() const { return m_iconName; }

  CATUnicodeString GetPrintedContent() const override;

 private:
  CATString m_iconName;
  CATDlgFrame* m_pOptionsFrame;  // a child: goes with the frame
};

#endif

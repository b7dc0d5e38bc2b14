// Which host commands may run on selected rep nodes: the host's edit commands "Cut",
// "PasteSpecial" and "Link" are refused, every other command is allowed and may use every
// selected object. Copy and paste of rep nodes goes through the container of the PDM window.
#ifndef QKTECSOFilterOnRepNode_h
#define QKTECSOFilterOnRepNode_h

#include "CATICSOFilter.h"

class QKTECSOFilterOnRepNode : public CATICSOFilter {
  CATDeclareClass
 public:
  QKTECSOFilterOnRepNode();
  ~QKTECSOFilterOnRepNode() override;
  QKTECSOFilterOnRepNode(const QKTECSOFilterOnRepNode&) = delete;
  QKTECSOFilterOnRepNode& operator=(const QKTECSOFilterOnRepNode&) = delete;

  HRESULT AvailableElements(const char* iCommandName, CATCSO* iCSO,
                            CATListValCATBaseUnknown_var** oppAvailable) override;
  HRESULT CommandIsAvailable(const char* iCommandName, CATCSO* iCSO) override;
};

#endif

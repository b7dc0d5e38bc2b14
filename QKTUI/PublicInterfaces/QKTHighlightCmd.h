// Shows where a selected object lives on the other side of the link between PDM windows and
// CATIA windows: selected rep nodes are highlighted as products in the CATIA window that shows
// them; without selected rep nodes, the selected products (or the products of selected parts)
// are highlighted as rep nodes in the PDM window that shows them. The first object clears the
// target window's old highlight and makes that window current; the others add to it.
#ifndef QKTHighlightCmd_h
#define QKTHighlightCmd_h

#include "QKTCmd.h"

class QKTHighlightCmd : public QKTCmd {
 public:
  QKTHighlightCmd();
  ~QKTHighlightCmd() override;
  HRESULT Execute() override;
};

#endif

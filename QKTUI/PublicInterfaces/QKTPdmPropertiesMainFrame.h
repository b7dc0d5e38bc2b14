// The frames of one selected node: for a rep node the frame of its PDM object and, beside it,
// the frame of the relation that leads to it; for a CATIA product the frames of its part
// relation, part object (BOM mode only) and file object. OK, Apply and Cancel reach every frame
// built, in that order, and stop at the first that fails; then the information list is shown
// when it holds messages. The frames belong to the main frame and go with it.
#ifndef QKTPdmPropertiesMainFrame_h
#define QKTPdmPropertiesMainFrame_h

#include "CATDlgFrame.h"
#include "CATIProduct.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"

class QKTPdmPropertiesFrame;

class QKTPdmPropertiesMainFrame : public CATDlgFrame {
 public:
  explicit QKTPdmPropertiesMainFrame(CATDialog* iParent);
  ~QKTPdmPropertiesMainFrame() override;
  CATString GetResourceFilename(int iLevel = 0) const override;

  HRESULT Build(unsigned char& ibUpdateItem, const QKTIRepNode_var& ispIRepNode);
  HRESULT Build(unsigned char& ibUpdateItem, const CATIProduct_var& ispIProduct,
                const QKTIPdmRelNode_var& ispIPdmRelNodeOnPartRel, const QKTIPdmObjNode_var& ispIPdmObjNodeOnPartObj,
                const QKTIPdmObjNode_var& ispIPdmObjNodeOnFileObj);

  HRESULT OK();
  HRESULT Apply();
  HRESULT Cancel();

  // The frames built, in the order OK, Apply and Cancel reach them.
  int GetFrameCount() const;
  QKTPdmPropertiesFrame* GetFrame(int iIndex) const;  // 0-based
  QKTPdmPropertiesFrame* GetPdmObjFrame() const { return m_pPdmObjFrame; }
  QKTPdmPropertiesFrame* GetPdmRelFrame() const { return m_pPdmRelFrame; }
  // A frame met the end of the PDM session in the last OK or Apply.
  unsigned char SessionTimedOut() const;
  // A frame's check refused the last OK or Apply; the user was told and the frames keep the
  // user's values.
  unsigned char Refused() const;

 private:
  enum Action { ActionOK, ActionApply, ActionCancel };
  HRESULT Pass(Action iAction);

  QKTPdmPropertiesFrame* m_pPdmObjFrame;
  QKTPdmPropertiesFrame* m_pPdmRelFrame;
  QKTPdmPropertiesFrame* m_pPartRelFrame;
  QKTPdmPropertiesFrame* m_pPartObjFrame;
  QKTPdmPropertiesFrame* m_pFileObjFrame;
};

#endif

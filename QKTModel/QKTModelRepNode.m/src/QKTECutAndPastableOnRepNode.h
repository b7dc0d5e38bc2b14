// The clipboard side of a rep node (CATICutAndPastable on "QKTRepNode"): it announces the
// format "QKTRepNode" for every kind of transfer and performs none itself. Copying and pasting
// rep nodes is the business of the rep node container of the PDM window, which uses the same
// format name.
#ifndef QKTECutAndPastableOnRepNode_h
#define QKTECutAndPastableOnRepNode_h

#include "CATICutAndPastable.h"

class QKTECutAndPastableOnRepNode : public CATICutAndPastable {
  CATDeclareClass

 public:
  QKTECutAndPastableOnRepNode();
  ~QKTECutAndPastableOnRepNode() override;
  QKTECutAndPastableOnRepNode(const QKTECutAndPastableOnRepNode&) = delete;
  QKTECutAndPastableOnRepNode& operator=(const QKTECutAndPastableOnRepNode&) = delete;

  CATListPtrCATFormat ListExtractFormats(const CATListValCATBaseUnknown_var* iObjects) override;
  int BoundaryExtract(CATListValCATBaseUnknown_var& ioBoundary, const CATListValCATBaseUnknown_var* iObjects,
                      const CATFormat* iFormat) override;
  CATBaseUnknown_var Extract(CATListValCATBaseUnknown_var& ioBoundary, const CATFormat* iFormat) override;
  CATListPtrCATFormat ListPasteFormats(const CATBaseUnknown_var& iToPaste) override;
  CATListValCATBaseUnknown_var Paste(const CATBaseUnknown_var& iToPaste, const CATListValCATBaseUnknown_var* iTargets,
                                     const CATFormat* iFormat) override;
  int Create(const CATBaseUnknown_var& iToCreate, const CATFormat* iFormat) override;
  int Update(const CATBaseUnknown_var& iToUpdate, const CATFormat* iFormat) override;
  CATListPtrCATFormat ListLinkFormats(const CATBaseUnknown_var& iToLink) override;
  CATListValCATBaseUnknown_var Link(const CATBaseUnknown_var& iToLink, const CATListValCATBaseUnknown_var* iTargets,
                                    const CATFormat* iFormat) override;
  CATListPtrCATFormat ListRemoveFormats(const CATListValCATBaseUnknown_var* iObjects) override;
  int BoundaryRemove(CATListValCATBaseUnknown_var& ioBoundary, const CATListValCATBaseUnknown_var* iObjects,
                     const CATFormat* iFormat) override;
  int Remove(CATListValCATBaseUnknown_var& ioBoundary, const CATFormat* iFormat) override;
};

#endif

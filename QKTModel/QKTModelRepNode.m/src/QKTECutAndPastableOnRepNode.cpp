/*
 * Answers the host's cut-and-paste interface for rep nodes by naming a format but moving no data.
 * The four methods that list formats share RepNodeFormats and give the same answer whatever they
 * are passed. The methods that would extract, paste, link, update or remove return 0, a null
 * handle or an empty list and leave their arguments untouched.
 */
#include "QKTECutAndPastableOnRepNode.h"

#include "QKTDebugUtil.h"

QKTECutAndPastableOnRepNode::QKTECutAndPastableOnRepNode() = default;
QKTECutAndPastableOnRepNode::~QKTECutAndPastableOnRepNode() = default;

namespace {
// Built anew on every call from the host's registry, which keeps one format per name.
CATListPtrCATFormat RepNodeFormats() {
  CATListPtrCATFormat Formats;
  CATFormat* pFormat = CATFormat::GetRegisteredFormat(CATString("QKTRepNode"));
  // An unregistered format gives an empty list rather than a list with a null pointer in it, so
  // callers can use each entry without a test.
  if (pFormat) Formats.Append(pFormat);
  return Formats;
}
}  // namespace

// The selection is not looked at: even an empty or absent list of objects gets the rep node
// format.
CATListPtrCATFormat QKTECutAndPastableOnRepNode::ListExtractFormats(const CATListValCATBaseUnknown_var*) {
  QKTDebugUtil debug("QKTECutAndPastableOnRepNode::ListExtractFormats", 0);
  return RepNodeFormats();
}

// Nothing is added to the boundary list, and 0 is returned for any format.
int QKTECutAndPastableOnRepNode::BoundaryExtract(CATListValCATBaseUnknown_var&, const CATListValCATBaseUnknown_var*,
                                                 const CATFormat*) {
  QKTDebugUtil debug("QKTECutAndPastableOnRepNode::BoundaryExtract", 0);
  return 0;
}

// Callers must expect the null handle, even for the format that ListExtractFormats names.
CATBaseUnknown_var QKTECutAndPastableOnRepNode::Extract(CATListValCATBaseUnknown_var&, const CATFormat*) {
  QKTDebugUtil debug("QKTECutAndPastableOnRepNode::Extract", 0);
  return NULL_var;
}

// Naming a format here does not mean that Paste produces something for it; the target is not
// examined.
CATListPtrCATFormat QKTECutAndPastableOnRepNode::ListPasteFormats(const CATBaseUnknown_var&) {
  QKTDebugUtil debug("QKTECutAndPastableOnRepNode::ListPasteFormats", 0);
  return RepNodeFormats();
}

// The empty list tells the host that no object was pasted; the target stays as it was.
CATListValCATBaseUnknown_var QKTECutAndPastableOnRepNode::Paste(const CATBaseUnknown_var&,
                                                                const CATListValCATBaseUnknown_var*, const CATFormat*) {
  QKTDebugUtil debug("QKTECutAndPastableOnRepNode::Paste", 0);
  return CATListValCATBaseUnknown_var();
}

int QKTECutAndPastableOnRepNode::Create(const CATBaseUnknown_var&, const CATFormat*) {
  QKTDebugUtil debug("QKTECutAndPastableOnRepNode::Create", 0);
  return 0;
}

int QKTECutAndPastableOnRepNode::Update(const CATBaseUnknown_var&, const CATFormat*) {
  QKTDebugUtil debug("QKTECutAndPastableOnRepNode::Update", 0);
  return 0;
}

// The format is listed although CommandIsAvailable in QKTECSOFilterOnRepNode refuses the host's
// "Link" command on rep nodes.
CATListPtrCATFormat QKTECutAndPastableOnRepNode::ListLinkFormats(const CATBaseUnknown_var&) {
  QKTDebugUtil debug("QKTECutAndPastableOnRepNode::ListLinkFormats", 0);
  return RepNodeFormats();
}

CATListValCATBaseUnknown_var QKTECutAndPastableOnRepNode::Link(const CATBaseUnknown_var&,
                                                               const CATListValCATBaseUnknown_var*, const CATFormat*) {
  QKTDebugUtil debug("QKTECutAndPastableOnRepNode::Link", 0);
  return CATListValCATBaseUnknown_var();
}

CATListPtrCATFormat QKTECutAndPastableOnRepNode::ListRemoveFormats(const CATListValCATBaseUnknown_var*) {
  QKTDebugUtil debug("QKTECutAndPastableOnRepNode::ListRemoveFormats", 0);
  return RepNodeFormats();
}

int QKTECutAndPastableOnRepNode::BoundaryRemove(CATListValCATBaseUnknown_var&, const CATListValCATBaseUnknown_var*,
                                                const CATFormat*) {
  QKTDebugUtil debug("QKTECutAndPastableOnRepNode::BoundaryRemove", 0);
  return 0;
}

// Removes nothing and leaves the list as passed, so rep nodes are not deleted through this
// interface.
int QKTECutAndPastableOnRepNode::Remove(CATListValCATBaseUnknown_var&, const CATFormat*) {
  QKTDebugUtil debug("QKTECutAndPastableOnRepNode::Remove", 0);
  return 0;
}

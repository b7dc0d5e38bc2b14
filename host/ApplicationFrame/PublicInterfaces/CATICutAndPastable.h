// Cut, copy, paste, link and delete of objects through the clipboard: an object names the
// formats it can be extracted, pasted, linked and removed in, and carries the transfers out.
#ifndef CATICutAndPastable_h
#define CATICutAndPastable_h

#include "CATBaseUnknown.h"
#include "CATFormat.h"
#include "CATListOfCATBaseUnknown.h"

CATDeclareHandler(CATICutAndPastable, CATBaseUnknown)

class CATICutAndPastable : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // Formats the objects can be extracted (copied) in.
  virtual CATListPtrCATFormat ListExtractFormats(const CATListValCATBaseUnknown_var* iObjects) = 0;
  // Adds to ioBoundary what must be extracted with the objects; how many were added.
  virtual int BoundaryExtract(CATListValCATBaseUnknown_var& ioBoundary, const CATListValCATBaseUnknown_var* iObjects,
                              const CATFormat* iFormat) = 0;
  // The extracted copy of the boundary (a clipboard object), null when nothing was extracted.
  virtual CATBaseUnknown_var Extract(CATListValCATBaseUnknown_var& ioBoundary, const CATFormat* iFormat) = 0;
  // Formats the object accepts for a paste.
  virtual CATListPtrCATFormat ListPasteFormats(const CATBaseUnknown_var& iToPaste) = 0;
  // Pastes the clipboard object below the target objects; the objects made.
  virtual CATListValCATBaseUnknown_var Paste(const CATBaseUnknown_var& iToPaste,
                                             const CATListValCATBaseUnknown_var* iTargets,
                                             const CATFormat* iFormat) = 0;
  // Creates the object that a paste makes from a clipboard object; 1 when made, 0 otherwise.
  virtual int Create(const CATBaseUnknown_var& iToCreate, const CATFormat* iFormat) = 0;
  // Brings a pasted object up to date with its source; 1 when done, 0 otherwise.
  virtual int Update(const CATBaseUnknown_var& iToUpdate, const CATFormat* iFormat) = 0;
  // Formats the object accepts for a link.
  virtual CATListPtrCATFormat ListLinkFormats(const CATBaseUnknown_var& iToLink) = 0;
  // Links the clipboard object below the target objects; the links made.
  virtual CATListValCATBaseUnknown_var Link(const CATBaseUnknown_var& iToLink,
                                            const CATListValCATBaseUnknown_var* iTargets,
                                            const CATFormat* iFormat) = 0;
  // Formats the objects can be removed (cut, deleted) in.
  virtual CATListPtrCATFormat ListRemoveFormats(const CATListValCATBaseUnknown_var* iObjects) = 0;
  // Adds to ioBoundary what must go with the objects; how many were added.
  virtual int BoundaryRemove(CATListValCATBaseUnknown_var& ioBoundary, const CATListValCATBaseUnknown_var* iObjects,
                             const CATFormat* iFormat) = 0;
  // Removes the objects of the boundary; how many were removed.
  virtual int Remove(CATListValCATBaseUnknown_var& ioBoundary, const CATFormat* iFormat) = 0;
};

#endif

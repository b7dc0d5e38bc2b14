// Operations of QKTVisUtil not yet wired to their host services.
#include "CATBaseUnknown.h"
#include "CATIProduct.h"
#include "QKTFailureChecks.h"
#include "QKTIRepNode.h"
#include "QKTMessageUtil.h"
#include "QKTVisUtil.h"

// A use of the macro is the whole body of a method here: it returns the not-implemented error
// through the project's error macro, and the use itself supplies the semicolon. The parameters are
// unnamed because nothing reads or writes them. Output arguments therefore keep whatever the
// caller put in them, so a caller must look at the result before it uses a handle, list or box.
#define QKT_VIS_NOT_YET QKT_RETURN_ERROR(QKTMessageUtil::FunctionalityNotImplemented())

// The two overloads run in opposite directions: one starts at a rep node and has a product as
// output, the other the reverse. Both take the start by non-const reference, so a caller needs a
// named handle and not a temporary.
HRESULT QKTVisUtil::GetPathToRootInstanceNames(QKTIRepNode_var&, CATListValCATUnicodeString*,
                                               CATListValCATUnicodeString*, CATIProduct_var*) { QKT_VIS_NOT_YET; }
HRESULT QKTVisUtil::GetPathToRootInstanceNames(CATIProduct_var&, CATListValCATUnicodeString*,
                                               CATListValCATUnicodeString*, QKTIRepNode_var*) { QKT_VIS_NOT_YET; }
HRESULT QKTVisUtil::GetDirectChildNodesHavingInstanceName(const CATIProduct_var&, const CATUnicodeString&,
                                                          const CATUnicodeString&, CATListValCATBaseUnknown_var*) { QKT_VIS_NOT_YET; }
HRESULT QKTVisUtil::GetDirectChildNodesHavingInstanceName(const QKTIRepNode_var&, const CATUnicodeString&,
                                                          const CATUnicodeString&, CATListValCATBaseUnknown_var*) { QKT_VIS_NOT_YET; }
HRESULT QKTVisUtil::GetTargetChildFileNodes(const CATIProduct_var&, const CATListValCATUnicodeString&,
                                            const CATListValCATUnicodeString&, int, CATListValCATBaseUnknown_var*) { QKT_VIS_NOT_YET; }
HRESULT QKTVisUtil::GetTargetChildFileNodes(const QKTIRepNode_var&, const CATListValCATUnicodeString&,
                                            const CATListValCATUnicodeString&, int, CATListValCATBaseUnknown_var*) { QKT_VIS_NOT_YET; }
// The path pointer is not even set to NULL, so a caller that releases it afterwards has to
// initialise it first.
HRESULT QKTVisUtil::GetPathElementPtrFromNode(const CATBaseUnknown_var&, CATFrmEditor*, CATPathElement**) { QKT_VIS_NOT_YET; }
HRESULT QKTVisUtil::GetPathElementPtrFromQktRepNode(const QKTIRepNode_var&, CATPathElement**) { QKT_VIS_NOT_YET; }
HRESULT QKTVisUtil::GetQktRepNodeFromPathElementObj(const CATPathElement&, QKTIRepNode_var*) { QKT_VIS_NOT_YET; }
HRESULT QKTVisUtil::GetQktRepNodeFromPathElementObj(const CATBaseUnknown_var&, QKTIRepNode_var*) { QKT_VIS_NOT_YET; }
HRESULT QKTVisUtil::GetPsnNodeFromPathElementObj(const CATPathElement&, CATIProduct_var*) { QKT_VIS_NOT_YET; }
HRESULT QKTVisUtil::GetPsnNodeFromPathElementObj(const CATBaseUnknown_var&, CATIProduct_var*) { QKT_VIS_NOT_YET; }
HRESULT QKTVisUtil::GetModelBoundingBox(const CATIProduct_var&, const CATFrmWindow*, const CATFrmEditor*, CATMathBox*) { QKT_VIS_NOT_YET; }
HRESULT QKTVisUtil::GetCurrentWindowList(CATListPtrCATFrmWindow*, const CATUnicodeString&) { QKT_VIS_NOT_YET; }
HRESULT QKTVisUtil::GetQktWindowForHighlight(const QKTRootRepNodeType&, const CATUnicodeString&, CATFrmWindow**,
                                             CATListValCATBaseUnknown_var*) { QKT_VIS_NOT_YET; }
HRESULT QKTVisUtil::GetQktWindowsForHighlight(const QKTRootRepNodeType&, const CATUnicodeString&, CATListPtrCATFrmWindow*) { QKT_VIS_NOT_YET; }
HRESULT QKTVisUtil::GetPsnWindowsForHighlight(const CATUnicodeString&, CATListPtrCATFrmWindow*) { QKT_VIS_NOT_YET; }
// Neither the stack nor the string changes, so a loop that pops until the stack is empty has to
// end on the failed result.
HRESULT QKTVisUtil::PopFromStack(CATListValCATUnicodeString*, CATUnicodeString*) { QKT_VIS_NOT_YET; }

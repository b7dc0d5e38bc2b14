// Where the expand command meets the query side of the add-in.
//
// The result list: an expand whose relation asks for its result in a list view hands the object
// rep nodes it found to the result-list hook, with the PDM class whose list-view columns the view
// shows and the window title. The query dialog's code fills the hook when its library code loads.
// Unfilled, the expand has updated the rep tree all the same and then ends with an internal error
// naming the missing hook.
//
// The start node: an expand created through CreateExpandCmd expands the given rep node, whatever
// is selected in a PDM window (a query result list is no PDM window selection).
#ifndef QKTExpandSeam_h
#define QKTExpandSeam_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"
#include "QKTIRepNode.h"

class CATListValCATBaseUnknown_var;
class QKTExpDlgRelExpandInfo;
class QKTExpandCmd;

// Shows the object rep nodes (in the order the expand collected them) in a list view of the
// class's columns under the title. The view lives on by itself.
typedef HRESULT (*QKTExpandResultListHook)(const CATUnicodeString& iusClassName,
                                           const CATListValCATBaseUnknown_var& iObjectRepNodes,
                                           const CATUnicodeString& iusTitle);

class QKTExpandSeam {
 public:
  // Fills the hook (null empties it); returns the previous one. The hook is a registration of
  // library code, not session state: the process-state reset leaves it.
  static QKTExpandResultListHook SetResultListHook(QKTExpandResultListHook iHook);
  static QKTExpandResultListHook GetResultListHook();

  // Calls the hook; unfilled, fails with an internal error naming "QKTExpandSeam result-list hook".
  static HRESULT ShowResultList(const CATUnicodeString& iusClassName, const CATListValCATBaseUnknown_var& iObjectRepNodes,
                                const CATUnicodeString& iusTitle);

  // A new expand command of the relation of iExpandInfo (copied: the caller's object may go)
  // that expands ispStartRepNode. It asks the host for its activation as a started header's
  // command does; the host runs it at the end of the current event. Null for an empty start
  // node or when memory runs out.
  static QKTExpandCmd* CreateExpandCmd(const QKTExpDlgRelExpandInfo& iExpandInfo, const QKTIRepNode_var& ispStartRepNode);
};

#endif

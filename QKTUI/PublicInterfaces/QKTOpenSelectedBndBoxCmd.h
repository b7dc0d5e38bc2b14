// Loads the structure below the selected rep node as the structure load does, keeping only the
// parts whose bounding boxes are marked and the parts above them: in BOM mode the load's work
// tree is pruned before the filtered models are asked for. A part of a part class, reached
// through part-to-part relations, stays when its own box is marked or a marked box lies on a part
// below it; otherwise it goes with everything below it (the root part too). With no box marked
// at all the user is told so and nothing is loaded.
#ifndef QKTOpenSelectedBndBoxCmd_h
#define QKTOpenSelectedBndBoxCmd_h

#include "CATListOfCATUnicodeString.h"
#include "QKTLoadStructureCmd.h"

class CATISO;

class QKTOpenSelectedBndBoxCmd : public QKTLoadStructureCmd {
  CATDeclareClass
 public:
  explicit QKTOpenSelectedBndBoxCmd(const char* iCommandName);
  ~QKTOpenSelectedBndBoxCmd() override;

  HRESULT GetCatalogName(CATString* oCatalogName) override;
  HRESULT GetIcon(CATString* oIconName) override;
  HRESULT FilterPartsForLoad(const QKTIRepNode_var& ispIRepNodeOnRoot) override;

  // The pruning below one node of the work tree; *pbFound tells whether a marked box lies at or
  // below it.
  HRESULT ProcessPartsForRemoveMarked(const QKTIRepNode_var& ispParent, const QKTIRepNode_var& ispRepNode,
                                      CATISO* pISO, const CATListValCATUnicodeString& iRelationClasses,
                                      const CATListValCATUnicodeString& iPartClasses, unsigned char* pbFound);
  // Whether the part's box is marked (*pbMarked); with ibRemoveWhenUnmarked an unmarked part is
  // folded out of the work tree.
  HRESULT ProcessPartNodeForRemoveMarked(const QKTIRepNode_var& ispParent, const QKTIRepNode_var& ispRepNode,
                                         CATISO* pISO, const unsigned char& ibRemoveWhenUnmarked,
                                         unsigned char* pbMarked);
};

#endif

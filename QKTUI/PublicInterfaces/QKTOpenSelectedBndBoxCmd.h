// Loads the structure below the selected rep node as the structure load does, keeping only the
// parts whose bounding boxes are marked and the parts above them: in BOM mode the load's work
// tree is pruned before the filtered models are asked for. A part of a part class, reached
// through part-to-part relations, stays when its own box is marked or a marked box lies on a part
// below it; otherwise it goes with everything below it (the root part too). With no box marked
// at or below the chosen part the user is told so and nothing is loaded.
//
// A box knows its part's node by the display texts from the root of the PDM window's tree down
// to it; the work tree starts at the chosen node, which may lie below that root, so its nodes
// are named with the texts above the chosen node in the window (and the chosen node with the
// relation above it there).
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

 private:
  // Where the work tree's root stands in the PDM window: the display texts of the nodes above
  // it, each after a "/", and the PDM node of the node right above it (none at the window's root).
  CATUnicodeString m_usPathAboveRoot;
  QKTIPdmNode_var m_spPdmNodeAboveRoot;
};

#endif

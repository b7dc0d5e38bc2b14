// Shows the bounding boxes of the parts below the selected rep node without loading their CATIA
// files: asks for the filtered models of the expanded sub-structure's parts, reads the box of
// each CATIA file (CATPart, archive, cgr) of a part, directly or through documents in between,
// and places one "QKTBndBox" per file in the current window's interactive set, moved by the
// accumulated placements of the part-to-part relations above its part.
#ifndef QKTExpandBndBoxCmd_h
#define QKTExpandBndBoxCmd_h

#include <memory>

#include "CATListOfCATUnicodeString.h"
#include "CATMathPoint.h"
#include "CATMathTransformation.h"
#include "CATMathVector.h"
#include "QKTCmd.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTPartBndBoxManager.h"

class CATFrmWindow;

class QKTExpandBndBoxCmd : public QKTCmd {
 public:
  QKTExpandBndBoxCmd();
  ~QKTExpandBndBoxCmd() override;
  HRESULT Execute() override;

  // The recursive walk over part rep nodes and part-to-part relation rep nodes.
  HRESULT ProcessPartStructure(const QKTIRepNode_var& spParentRepNode, CATMathTransformation iTransformation,
                               const QKTIRepNode_var& spRepNode, const CATListValCATUnicodeString& iRelationClasses,
                               const CATListValCATUnicodeString& iPartClasses, CATFrmWindow* pFrmWindow);
  // The boxes of one part, placed by T composed with the placement of the relation above it.
  HRESULT ProcessPartNode(const QKTIPdmNode_var& spParentPdmNode, const QKTIPdmNode_var& spObjPdmNode,
                          const QKTIRepNode_var& spRepNode, const CATMathTransformation& iTransformation,
                          CATMathTransformation* pOutTransformation, CATFrmWindow* pFrmWindow);

  // The placement of twelve numbers as the PDM gives them: the three columns of the rotation,
  // then the translation.
  static CATMathTransformation PlacementFromPdmMatrix(const double iMatrix[12]);
  // The corner (Min) and the three edges of the box, moved by the transformation (edges by its
  // linear part only).
  static void PlaceBox(const QKTPartBndBox& iBox, const CATMathTransformation& iTransformation, CATMathPoint* oOrigin,
                       CATMathVector* oVector1, CATMathVector* oVector2, CATMathVector* oVector3);

  QKTPartBndBoxManager* GetPartBndBoxManager() { return m_pPartBndBoxManager.get(); }

 private:
  std::unique_ptr<QKTPartBndBoxManager> m_pPartBndBoxManager;
};

#endif

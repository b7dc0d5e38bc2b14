// One group of a synchronizing update: a main product (or part) of the CATIA window whose
// reference document is the subject of one "synchronizePart" transaction, or a drawing. The
// split of a window into groups hands back the groups and their built synchronization states in
// two parallel lists, in post-order (everything below a product before the product itself); the
// caller owns the states.
#ifndef QKTBomPsnNodeGroup_h
#define QKTBomPsnNodeGroup_h

#include "CATCollec.h"
#include "CATIEditor.h"
#include "CATIProduct.h"
#include "CATUnicodeString.h"
#include "QKTSynchronizePartState.h"

class QKTIPsnNode_var;

class QKTBomPsnNodeGroup {
 public:
  // A product group; throws for a null product or when its reference file name is unknown.
  explicit QKTBomPsnNodeGroup(const CATIProduct_var& spIProductOnMainPsnNode);
  // A drawing group (empty file name); throws for a null editor.
  explicit QKTBomPsnNodeGroup(const CATIEditor_var& spIEditorOnCatDrw);
  QKTBomPsnNodeGroup(const QKTBomPsnNodeGroup& iOther) = default;
  QKTBomPsnNodeGroup& operator=(const QKTBomPsnNodeGroup& iOther) = default;
  virtual ~QKTBomPsnNodeGroup() = default;

  // Equal file names (exact), whatever the handles.
  int operator==(const QKTBomPsnNodeGroup& iOther) const;
  int operator!=(const QKTBomPsnNodeGroup& iOther) const;

  // Builds the given state's structure from this group's product or drawing.
  HRESULT GetSynchronizePartState(QKTSynchronizePartState* pSynchronizePartState) const;
  HRESULT GetMainPsnNodeFileName(CATUnicodeString* pusMainPsnNodeFileName) const;
  HRESULT Print() const;

 private:
  CATUnicodeString m_usMainPsnNodeFileName;
  CATIProduct_var m_spIProductOnMainPsnNode;
  CATIEditor_var m_spIEditorOnCatDrw;
};

CATLISTV_DECLARE(QKTBomPsnNodeGroup)

// Appends the groups of the node's structure and their built states (descending only when
// ibDescend is 1); the whole structure is checked once before the split.
HRESULT GetBomPsnNodeGroupInformation(const CATIProduct_var& spIProductOnCurrentPsnTreeMainNode,
                                      CATListValQKTBomPsnNodeGroup* pBomPsnNodeGroups,
                                      CATListPtrQKTSynchronizePartState* pSynchronizePartStateList,
                                      unsigned char ibDescend);
// Appends one drawing group and its built state.
HRESULT GetBomPsnNodeGroupInformation(const CATIEditor_var& spIEditorOnCatDrw,
                                      CATListValQKTBomPsnNodeGroup* pBomPsnNodeGroups,
                                      CATListPtrQKTSynchronizePartState* pSynchronizePartStateList);
// Whether the whole structure below the node can be walked.
HRESULT CheckStructure(const QKTIPsnNode_var& spIPsnNodeOnCurrentPsnTreeMainNode);

#endif

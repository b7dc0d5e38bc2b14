// What the product extensions tell of the CATIA products of stand-in documents for the tests of
// the synchronization records (QKTIPsnNode and QKTILinkToQkt on the host's "Product" objects,
// so in a test program of their own). Each product answers from the entry of its current part
// number: its node type, PDM node type, BOM kind and dirty state, the PDM nodes it is linked
// to, the changes of its children since the load, and whether its queries fail.
#ifndef TSTSyncProducts_h
#define TSTSyncProducts_h

#include <map>
#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "QKTBomType.h"

struct TSTSyncPart {
  std::string m_Type = "CATPart";     // node type (the reference document's type)
  std::string m_PdmType = "Model";    // PDM node type
  QKTBomType m_Bom = QKT_BOM_TYPE_NONBOM;
  bool m_bDirty = false;
  CATBaseUnknown_var m_spPart;        // PDM part node (null: none)
  CATBaseUnknown_var m_spFile;        // CATIA file PDM node (null: none)
  CATBaseUnknown_var m_spFileStrucRel;  // file-structure relation of the instance (null: none)
  bool m_bMove = false;               // that relation is to be moved
  std::vector<std::string> m_Added;   // child instance infos present now, not at load
  std::vector<std::string> m_Missing; // present at load, gone now
  bool m_bChildCheckFails = false;
  std::vector<std::string> m_LinkPartNumbers;  // what SetCatiaPartNumberForLink received
  bool m_bWalkFails = false;          // walking its whole structure fails
};

struct TSTSyncProducts {
  static std::map<std::string, TSTSyncPart>& Parts();
  static TSTSyncPart& Part(const std::string& iPartNumber) { return Parts()[iPartNumber]; }
  static void Clear() {
    Parts().clear();
    s_Walks = 0;
  }
  static inline int s_Walks = 0;  // whole-structure walks asked for
};

#endif

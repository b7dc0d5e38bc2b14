// The documents that the update of the PDM writes back: those of the current window, or of one
// reference product and everything below it, that need saving. One update entry per reference,
// holding every dirty instance of it; the entries are then sorted into writable (a CATIA-file PDM
// node the user may edit), read-only (a PDM node the user may not edit) and isolated (no PDM
// node: new to the PDM). Instances whose reference stays unloaded are kept apart.
//
// Entries are found by their reference through an index, so collecting n dirty instances costs
// O(n) whatever the number of entries; the entries keep the order of collection.
#ifndef QKTPsnNodeForUpdateInfo_h
#define QKTPsnNodeForUpdateInfo_h

#include <unordered_map>

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTPsnNodeForUpdate.h"

class CATListValCATUnicodeString;

class QKTPsnNodeForUpdateInfo {
 public:
  QKTPsnNodeForUpdateInfo() = default;
  QKTPsnNodeForUpdateInfo(const QKTPsnNodeForUpdateInfo& iOther) = default;
  QKTPsnNodeForUpdateInfo& operator=(const QKTPsnNodeForUpdateInfo& iOther) = default;
  ~QKTPsnNodeForUpdateInfo() = default;

  // Empties the collection and collects the current CATIA window.
  HRESULT GetUpdateInformationAboutCurrentPsnWindow(unsigned char bRemoveCgrNodes);
  // Adds the entries of a reference product and of all its children.
  HRESULT GetUpdateInformationAboutPsnRefNode(const CATIProduct_var& ispIProductOnReference,
                                              unsigned char bRemoveCgrNodes);
  // Sorts the collected entries; the first four lists are required, the name lists may be null.
  HRESULT GetPsnNodeUpdateInformation(CATListValQKTPsnNodeForUpdate* pWritablePsnNodes,
                                      CATListValQKTPsnNodeForUpdate* pReadOnlyPsnNodes,
                                      CATListValQKTPsnNodeForUpdate* pIsolatedPsnNodes,
                                      CATListValCATBaseUnknown_var* pCatPartInstanceNodesInVisMode,
                                      CATListValCATUnicodeString* pWritableDocNames,
                                      CATListValCATUnicodeString* pReadOnlyDocNames,
                                      CATListValCATUnicodeString* pIsolatedDocNames);
  // The file names of the collected entries that a temporary load opened: GetPsnNodeUpdateInformation
  // sorts them into no list, and nothing of them goes to the PDM.
  HRESULT GetTemporaryLoadDocNames(CATListValCATUnicodeString* pDocNames) const;
  HRESULT Print();

 private:
  HRESULT AddPsnNodesToList(const CATListValCATBaseUnknown_var& iPsnNodes);
  HRESULT AddPsnNodeToList(const CATIProduct_var& spIProductOnInstance);
  void Clear();

  CATListValQKTPsnNodeForUpdate m_PsnNodesForUpdate;
  CATListValCATBaseUnknown_var m_CatPartInstanceNodesInVisMode;
  // Position (1-based) of the first entry of each reference in m_PsnNodesForUpdate.
  std::unordered_map<CATBaseUnknown_var, int> m_EntryOfReference;
};

#endif

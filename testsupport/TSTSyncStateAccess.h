// The synchronization state's members for the tests of whole transactions: the records a read
// response leaves, set directly.
#ifndef TSTSyncStateAccess_h
#define TSTSyncStateAccess_h

#include "CATIProduct.h"
#include "QKTMainPsnNodeForSync.h"
#include "QKTSynchronizePartState.h"

// A record whose product the test sets (the build of the structure is tested elsewhere).
template <class Base>
class TSTRecord : public Base {
 public:
  using Base::Base;
  void SetProduct(const CATIProduct_var& spProduct) { this->m_spIProduct = spProduct; }
};

// The state's members for the tests: the records a read response leaves.
class QKTSynchronizePartStateTestAccess {
 public:
  static QKTMainPsnNodeForSync& SetMain(QKTSynchronizePartState& State, const CATIProduct_var& spProduct,
                                        const char* iPartNumber) {
    TSTRecord<QKTMainPsnNodeForSync> Main;
    Main.SetProduct(spProduct);
    Main.SetGroupPartNumber(iPartNumber);
    State.m_MainPsnNodeForSync = Main;
    State.m_spIProductOnMainPsnNode = spProduct;
    State.m_usPartNumber = iPartNumber;
    State.InvalidatePartNumberIndex();
    return State.m_MainPsnNodeForSync;
  }
  static void AddAux(QKTSynchronizePartState& State, QKTCatiaNodeForSync* pRecord) {
    State.m_AuxPsnNodesForSync.Append(pRecord);
    State.InvalidatePartNumberIndex();
  }
  static void AddDrw(QKTSynchronizePartState& State, QKTCatiaNodeForSync* pRecord) {
    State.m_AuxDrwNodesForSync.Append(pRecord);
  }
  static void AddRef(QKTSynchronizePartState& State, const QKTRefCatiaFileNodeForSync& Record) {
    State.m_RefCatiaFileNodesForSync.Append(Record);
  }
};

#endif

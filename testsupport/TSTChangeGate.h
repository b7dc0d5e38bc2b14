// The change gate for tests below the UI library, which registers the gate's read: held open for
// tests of the communication component's change requests themselves (their form on the wire,
// their answers), or with a read that finds nothing changed for tests of what the requests do.
// The gate's read is tested on its own.
#ifndef TSTChangeGate_h
#define TSTChangeGate_h

#include <string>
#include <vector>

#include "QKTChangeGate.h"
#include "QKTIPdmNode.h"

class QKTChangeGateTestAccess {
 public:
  // Open while it lives, unless closed before.
  class HeldOpen {
   public:
    HeldOpen() { QKTChangeGate::HoldOpen(true); }
    ~HeldOpen() { Close(); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    void Close() {
      if (m_bOpen) QKTChangeGate::HoldOpen(false);
      m_bOpen = false;
    }

   private:
    bool m_bOpen = true;
  };

  // A read of the gate that finds nothing changed, registered while it lives (the one before is
  // registered again after); it keeps the keys of the items it was given to read.
  class NothingChanged {
   public:
    NothingChanged() : m_previous(QKTChangeGate::SetReader(&Read)) {
      Items().clear();
      Named().clear();
    }
    ~NothingChanged() { QKTChangeGate::SetReader(m_previous); }
    NothingChanged(const NothingChanged&) = delete;
    NothingChanged& operator=(const NothingChanged&) = delete;
    static std::vector<std::string>& Items() {
      static std::vector<std::string> s_Items;
      return s_Items;
    }
    static std::vector<std::string>& Named() {
      static std::vector<std::string> s_Named;
      return s_Named;
    }

   private:
    static HRESULT Read(QKTChangeGate::Action, const CATListValCATBaseUnknown_var& iItems,
                        const CATListValCATBaseUnknown_var& iNamed, const CATListValCATUnicodeString&,
                        const CATListValCATBaseUnknown_var&, bool* obChanged, std::vector<int>* opChanged) {
      for (int i = 1; i <= iItems.Size(); ++i) Items().push_back(QKTIPdmNode_var(iItems[i])->GetPdmKey().StdString());
      for (int i = 1; i <= iNamed.Size(); ++i) Named().push_back(QKTIPdmNode_var(iNamed[i])->GetPdmKey().StdString());
      *obChanged = false;
      if (opChanged) opChanged->clear();
      return S_OK;
    }
    QKTChangeGate::Reader m_previous;
  };
};

#endif

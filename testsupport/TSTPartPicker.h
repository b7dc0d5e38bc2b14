// A recording double of the part picker (QKTPartPicker.h). A test holds a TSTPartPickerScope: it
// registers the double as the picker, starts with an empty record, owns the pickers it opened
// and puts the previous callbacks back at its end.
//
// A picker records what it was told and can answer its opener with a node (Pick), as the user
// opening one found part does; Close stands for the user closing it.
#ifndef TSTPartPicker_h
#define TSTPartPicker_h

#include <memory>
#include <string>
#include <vector>

#include "QKTIPdmNode.h"
#include "QKTPartPicker.h"

class TSTPartPicker final : public QKTPartPicker {
 public:
  explicit TSTPartPicker(QKTPartPickerOpener* ipOpenedBy) : m_pOpenedBy(ipOpenedBy) {}
  ~TSTPartPicker();
  TSTPartPicker(const TSTPartPicker&) = delete;
  TSTPartPicker& operator=(const TSTPartPicker&) = delete;

  void OpenerReplaced(QKTPartPickerOpener* ipNewOpener) override;
  void OpenerEnded() override;

  // The user opens one found part: it goes to the opener the picker serves; the picker then
  // closes, as the picker of the add-in does after a pick.
  HRESULT Pick(const QKTIPdmNode_var& ispIPdmNode, QKTPartPickerOpener** oppNewOpener = nullptr);
  // The user closes the picker.
  void Close();

  QKTPartPickerOpener* OpenedBy() const { return m_pOpenedBy; }
  // The successors it was told of, in order.
  const std::vector<QKTPartPickerOpener*>& Successors() const { return m_Successors; }
  bool Closed() const { return m_bClosed; }

 private:
  QKTPartPickerOpener* m_pOpenedBy;
  std::vector<QKTPartPickerOpener*> m_Successors;
  bool m_bClosed = false;
};

namespace tstpicker {

// Every call that reached a picker, in order: "Open", "OpenerReplaced", "OpenerEnded", "Pick",
// "Close".
extern std::vector<std::string> g_Calls;
// What opening a picker answers (a failure opens none).
extern HRESULT g_OpenResult;
int Count(const char* iCall);

}  // namespace tstpicker

class TSTPartPickerScope {
 public:
  TSTPartPickerScope();
  ~TSTPartPickerScope();
  TSTPartPickerScope(const TSTPartPickerScope&) = delete;
  TSTPartPickerScope& operator=(const TSTPartPickerScope&) = delete;

  // The pickers opened so far, in order; the last one or null.
  const std::vector<std::unique_ptr<TSTPartPicker>>& Pickers() const;
  TSTPartPicker* Last() const;

 private:
  QKTPartPickerCallbacks m_Previous;
};

#endif

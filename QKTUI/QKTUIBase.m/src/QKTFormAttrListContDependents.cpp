// The server methods that fill dependent fields: after the build and on the user's refresh.
//
// A field X feeds a field Y when Y's data source is filled by a server method that takes X's
// value. A run starts from some fields (all of them after the build, the changed ones on a
// refresh), takes every field reachable from them, and visits them in dependency order (form
// order among fields that do not depend on each other): a fed field runs its data source's
// method once, after every field that feeds it has given its value, is refreshed from the
// result and then gives its own value on. However many paths reach a data source, it runs
// once. The link that closed a cycle was broken when the form was wired.
#include <queue>
#include <unordered_map>
#include <vector>

#include "CATError.h"
#include "QKTDataSourceContainer.h"
#include "QKTDataSourceUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListCont.h"
#include "QKTFormAttrListFrame.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTPromptUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

struct Graph {
  std::vector<std::vector<int>> next;  // 0-based positions of the fields each field feeds
  std::vector<int> inDegree;
};

Graph MakeGraph(const CATListPtrQKTDialogElementContainer& iElements, QKTFormAttrListFrame* pFrame) {
  const int n = iElements.Size();
  std::unordered_map<QKTDataSourceContainer*, std::vector<int>> FieldsOf;
  for (int k = 0; k < n; k++) {
    QKTDialogElementContainer* pField = iElements[k + 1];
    QKT_ASSERT_THROW(pField != NULL);
    if (pField->GetDataSourceContainer()) FieldsOf[pField->GetDataSourceContainer()].push_back(k);
  }
  Graph g;
  g.next.resize(n);
  g.inDegree.assign(n, 0);
  for (int x = 0; x < n; x++) {
    QKTDialogElementContainer* pX = iElements[x + 1];
    for (int i = 1; i <= pX->GetNumberOfDataSourcesPointedTo(); i++) {
      QKTDataSourceContainer* pFed = NULL;
      if (FAILED(pX->GetDataSourceContainerPointingTo(i, &pFed)) || pFed == NULL) continue;
      if (pFrame->IsBrokenLink(pX, pFed)) continue;
      const auto it = FieldsOf.find(pFed);
      if (it == FieldsOf.end()) continue;
      for (int y : it->second) {
        if (y == x) continue;
        std::vector<int>& out = g.next[x];
        bool bKnown = false;
        for (int z : out) bKnown = bKnown || z == y;
        if (!bKnown) out.push_back(y);
      }
    }
  }
  return g;
}

// Runs the method of the field's data source and copies its result into the data source.
void RunDataSource(QKTDialogElementContainer* pField) {
  QKTDataSourceContainer* pDataSource = pField->GetDataSourceContainer();
  if (pDataSource == NULL || !pDataSource->IsInvokeMethod()) return;
  QKTInvokeMethodContainer* pInvokeMethod = pDataSource->GetInvokeMethod();
  QKT_ASSERT_THROW(pInvokeMethod != NULL);
  QKT_CHECK_HR_THROW(QKTDataSourceUtil::InvokeAndSetOutArgs(pInvokeMethod, pDataSource),
                     "QKTDataSourceUtil::InvokeAndSetOutArgs");
}

}  // namespace

// ibBuildPass: every field starts and every field is refreshed from its data source; a failure
// ends the run. Otherwise the run starts from iChanged, a failure is reported and the fields
// that depend on the failed one are left as they are.
void QKTFormAttrListCont::RunDependents(const CATListPtrQKTDialogElementContainer& iChanged, bool ibBuildPass) {
  CATListPtrQKTDialogElementContainer Elements;
  QKT_CHECK_HR_THROW(GetListOfDialogElements(Elements), "GetListOfDialogElements");
  const int n = Elements.Size();
  if (n == 0) return;
  const Graph g = MakeGraph(Elements, m_pFormAttrListFrame);
  std::unordered_map<QKTDialogElementContainer*, int> Position;
  for (int k = 0; k < n; k++) Position.emplace(Elements[k + 1], k);

  // The fields of the run: the starting ones and every field reachable from them.
  std::vector<char> inRun(n, 0), isStart(n, 0), fed(n, 0), failed(n, 0);
  std::vector<int> stack;
  if (ibBuildPass) {
    for (int k = 0; k < n; k++) isStart[k] = 1;
  } else {
    for (QKTDialogElementContainer* pChanged : iChanged) {
      const auto it = Position.find(pChanged);
      QKT_ASSERT_THROW(it != Position.end());
      isStart[it->second] = 1;
    }
  }
  for (int k = 0; k < n; k++)
    if (isStart[k]) {
      inRun[k] = 1;
      stack.push_back(k);
    }
  while (!stack.empty()) {
    const int x = stack.back();
    stack.pop_back();
    for (int y : g.next[x]) {
      fed[y] = 1;
      if (!inRun[y]) {
        inRun[y] = 1;
        stack.push_back(y);
      }
    }
  }
  // Dependency order among the fields of the run, form order among equals.
  std::vector<int> waiting(n, 0);
  for (int x = 0; x < n; x++)
    if (inRun[x])
      for (int y : g.next[x]) waiting[y]++;
  std::priority_queue<int, std::vector<int>, std::greater<int>> ready;
  for (int k = 0; k < n; k++)
    if (inRun[k] && waiting[k] == 0) ready.push(k);
  while (!ready.empty()) {
    const int v = ready.top();
    ready.pop();
    QKTDialogElementContainer* pField = Elements[v + 1];
    if (!failed[v]) {
      auto Step = [&]() {
        if (fed[v]) RunDataSource(pField);
        if (fed[v] || ibBuildPass) {
          // A widget that cannot be refreshed leaves the run going.
          (void)QKTDialogUtil::ModifyWidgetValues(pField);
        }
        CATListPtrQKTDataSourceContainer Fed;
        pField->SetInputArgumentsOfInvokeMethodsPointingTo(&Fed);
      };
      if (ibBuildPass) {
        Step();
      } else {
        CATTry { Step(); }
        CATCatch(CATError, pError) {
          QKT_SHOW_FAILURE(pError);
          failed[v] = 1;
        }
        CATEndTry;
      }
    }
    for (int y : g.next[v]) {
      if (!inRun[y]) continue;
      if (failed[v]) failed[y] = 1;
      if (--waiting[y] == 0) ready.push(y);
    }
  }
}

void QKTFormAttrListCont::InvokeDependendMethods() {
  QKTDebugUtil debug("QKTFormAttrListCont::InvokeDependendMethods", 0);
  CATTry {
    CATListPtrQKTDialogElementContainer Elements;
    QKT_CHECK_HR_THROW(GetListOfDialogElements(Elements), "GetListOfDialogElements");
    if (Elements.Size() > 0) {
      RunDependents(CATListPtrQKTDialogElementContainer(), true);
      QKT_CHECK_HR_THROW(GetListOfDialogElements(Elements), "GetListOfDialogElements");
      QKT_CHECK_HR_THROW(SaveOriginalDialogValues(Elements), "SaveOriginalDialogValues");
    }
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

void QKTFormAttrListCont::ReinvokeDependendMethods(CATCommand*, CATNotification*, void*) {
  QKTDebugUtil debug("QKTFormAttrListCont::ReinvokeDependendMethods", 0);
  CATTry {
    unsigned char bModified = 0, bFilled = 1;
    QKT_CHECK_HR_THROW(DialogIsModified(&bModified, &bFilled), "DialogIsModified");
    if (bModified) {
      CATListPtrQKTDialogElementContainer Modified;
      QKT_CHECK_HR_THROW(GetModifiedDialogElements(&Modified, &bFilled), "GetModifiedDialogElements");
      RunDependents(Modified, false);
      CATListPtrQKTDialogElementContainer Elements;
      QKT_CHECK_HR_THROW(GetListOfDialogElements(Elements), "GetListOfDialogElements");
      QKT_CHECK_HR_THROW(SaveOriginalDialogValues(Elements), "SaveOriginalDialogValues");
    }
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

void QKTFormAttrListCont::RecursivelyReinvokeDependendMethods(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTFormAttrListCont::RecursivelyReinvokeDependendMethods", 0);
  CATTry {
    QKT_ASSERT_THROW(pDialogElementContainer);
    CATListPtrQKTDialogElementContainer Start;
    Start.Append(pDialogElementContainer);
    RunDependents(Start, false);
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

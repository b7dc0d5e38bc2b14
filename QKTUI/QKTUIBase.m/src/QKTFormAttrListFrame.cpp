// The frame of one schema form: build, wiring of the fields to the server-method arguments
// they feed, and the dependency cycles found while wiring.
#include "QKTFormAttrListFrame.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "CATError.h"
#include "QKTDataSourceContainer.h"
#include "QKTDebugUtil.h"
#include "QKTDialogUtil.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTInArg.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTLogoutCmd.h"
#include "QKTMessage.h"
#include "QKTMessageUtil.h"
#include "QKTOKAYContainer.h"
#include "QKTOKAYUtil.h"
#include "QKTPromptUtil.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaFormElement.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTWarning.h"

// Builds the fields of one schema form, owns them, and connects each field to the server-method
// arguments that its value feeds. Build creates the fields first, then indexes their names, wires
// them and searches the links for cycles. That order is needed because a field may feed one that
// comes later in the form, and because the cycle search follows the links the wiring adds. The
// container later reads the same links, together with the broken ones recorded here, to decide
// which server methods to run. Lists and positions count from 1, in form order.
QKTFormAttrListFrame::QKTFormAttrListFrame(CATDialog* iParent, QKTSchemaForm* ipSchemaForm,
                                           const CATBaseUnknown_var& ispNode)
    : CATDlgFrame(iParent, "Form Attribute List", 0x80001),
      m_pSchemaForm(ipSchemaForm),
      m_pOKAYContainer(NULL),
      m_spIPdmNode(ispNode),
      m_FrameGone(NULL),
      m_pFrameGoneClient(NULL) {}

QKTFormAttrListFrame::~QKTFormAttrListFrame() {
  // The client drops its pointer before any field goes. The callback is NULL if the client has
  // cleared it or if Build has already reported the end.
  if (m_FrameGone) m_FrameGone(m_pFrameGoneClient);
  // A data source can outlive the frame (a later form took it over): its arguments must not
  // keep pointing at the fields that go now.
  for (const std::unique_ptr<QKTDialogElementContainer>& pField : m_OwnedElements) {
    for (int i = 1; i <= pField->GetNumberOfDataSourcesPointedTo(); i++) {
      QKTInArg* pInArg = NULL;
      // Only an argument that still names this field is cleared. If a later form has pointed the
      // argument at a field of its own, that newer origin stays.
      if (SUCCEEDED(pField->GetDataSourceInArgPointingTo(i, &pInArg)) &&
          pInArg->GetDialogElementAsValueOrigin() == pField.get())
        pInArg->SetDialogElementAsValueOrigin(NULL);
    }
  }
  // This list holds plain pointers. The records themselves are deleted by m_OwnedElements after
  // this body, which is why the loop above could still use them.
  m_ListOfDialogElements.RemoveAll();
  if (m_pOKAYContainer) m_pOKAYContainer->Release();
  m_pOKAYContainer = NULL;
}

// Errors of both kinds are caught and shown here, and the caller sees them through BuildFailed.
// After a CATError the frame stays, with the fields made so far; after a QKTMessage it also
// arranges its own destruction.
void QKTFormAttrListFrame::Build() {
  QKTDebugUtil debug("QKTFormAttrListFrame::Build", 0);
  // Entries already in the list are not taken over by m_OwnedElements, so the ownership loop below
  // has to start behind them.
  const int iBefore = m_ListOfDialogElements.Size();
  bool bGone = false;
  CATTry {
    QKT_ASSERT_THROW(m_pSchemaForm != NULL);
    int iLine = 0;
    for (int i = 1; i <= m_pSchemaForm->GetFormElementCount(); i++) {
      QKTSchemaFormElement* pFormElement = NULL;
      QKT_CHECK_HR_THROW(m_pSchemaForm->GetFormElementPtr(i, &pFormElement), "m_pSchemaForm->GetFormElementPtr");
      QKT_ASSERT_THROW(pFormElement != NULL);
      // The result is kept and tested only after the new records have an owner, since a throw
      // before that would leak them. For example, with iBefore 0, two owned records and a list
      // grown to four, the loop starts at 0 + 2 + 1 = 3 and takes records 3 and 4.
      const HRESULT hr =
          QKTDialogUtil::BuildDialogElement(pFormElement, this, iLine, &m_ListOfDialogElements, m_spIPdmNode);
      // The records built so far are the frame's, also when the element failed.
      for (int k = static_cast<int>(m_OwnedElements.size()) + iBefore + 1; k <= m_ListOfDialogElements.Size(); k++)
        m_OwnedElements.emplace_back(m_ListOfDialogElements[k]);
      QKT_CHECK_HR_THROW(hr, "QKTDialogUtil::BuildDialogElement");
      if (pFormElement->IsOKAY()) {
        QKTOKAYContainer* pOKAY = NULL;
        QKT_CHECK_HR_THROW(QKTOKAYUtil::GetOKAYInformation(pFormElement, &pOKAY), "QKTOKAYUtil::GetOKAYInformation");
        if (pOKAY) {
          // The last OKAY element that yields a container wins, and the reference to an earlier
          // one is given back. The new pointer is stored without AddRef, so the frame takes over
          // the reference it received and releases it in the destructor.
          if (m_pOKAYContainer) m_pOKAYContainer->Release();
          m_pOKAYContainer = pOKAY;
        }
      }
    }
    IndexNames();
    Wire();
    FindCycles();
  }
  CATCatch(QKTMessage, pMessage) {
    if (QKTMessageUtil::IsSessionTimeout(pMessage)) QKTLogoutCmd::LoginExpired();
    QKT_SHOW_FAILURE(pMessage);
    // The frame is only marked here; giving it up waits until the handlers are done.
    bGone = true;
    m_bBuildFailed = true;
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    m_bBuildFailed = true;
  }
  CATEndTry;
  // An error while the fields were being created skips the indexing above. Doing it here lets
  // FindByName work on the fields that do exist.
  if (m_NameIndex.empty()) IndexNames();
  if (bGone) {
    // The container forgets the frame now: it must not reach it after this event.
    if (m_FrameGone) m_FrameGone(m_pFrameGoneClient);
    // The client has dropped its pointer by now and can no longer clear the callback from its own
    // destructor. Without this NULL the frame's destructor would call it again, possibly after the
    // client has gone.
    m_FrameGone = NULL;
    // The destruction is delayed because this method is still running on the object.
    RequestDelayedDestruction();
  }
}

void QKTFormAttrListFrame::IndexNames() {
  m_NameIndex.clear();
  for (int i = 1; i <= m_ListOfDialogElements.Size(); i++) {
    QKTDialogElementContainer* pElement = m_ListOfDialogElements[i];
    // emplace keeps an existing entry, so a repeated name leads to its first field: with the same
    // name at positions 1 and 3, the index holds 1.
    if (pElement) m_NameIndex.emplace(pElement->GetName().StdString(), i);
  }
}

// The index stores positions rather than pointers, so the position is checked against the list
// size and the name is compared again. An index that no longer fits the list then gives NULL
// instead of a wrong field.
QKTDialogElementContainer* QKTFormAttrListFrame::FindByName(const CATUnicodeString& iusName) const {
  const auto it = m_NameIndex.find(iusName.StdString());
  if (it == m_NameIndex.end() || it->second > m_ListOfDialogElements.Size()) return NULL;
  QKTDialogElementContainer* pElement = m_ListOfDialogElements[it->second];
  return pElement && pElement->GetName() == iusName ? pElement : NULL;
}

namespace {

// A pointer of the schema's form that fits no argument of the method it names: the form cannot
// be built, and the user reads which field points where (a fault of the schema, not of the
// program, so it is no internal error).
[[noreturn]] void ThrowNotFound(QKTDialogElementContainer* pElement, const CATUnicodeString& iusMethod,
                                const CATUnicodeString& iusInArg, int iLine) {
  QKTError* pError = new QKTError("QKTFormAttrListFrame.PointerFitsNoArgument_1781", "QKTUserMessages");
  pError->SetNLSParameters(std::vector<CATUnicodeString>{pElement->GetName(), iusInArg, iusMethod});
  // The line passed on is that of the call in Wire, so the error tells which of the checks there
  // did not find its argument.
  QKTThrowFailedCall(CATError::GetReturn(2, pError, NULL, __FILE__, iLine), "QKTFormAttrListFrame::Wire", iLine,
                     __FILE__);
}

}  // namespace

void QKTFormAttrListFrame::Wire() {
  const int n = m_ListOfDialogElements.Size();
  // The fields filled by a server method, by data-source name, in form order.
  std::unordered_map<std::string, std::vector<QKTDialogElementContainer*>> FedByName;
  // Fields whose data source is not filled by a server method are left out, so a pointer to such a
  // data source ends in ThrowNotFound.
  for (int k = 1; k <= n; k++) {
    QKTDialogElementContainer* pField = m_ListOfDialogElements[k];
    if (pField && pField->GetDataSourceContainer() && pField->GetDataSourceContainer()->IsInvokeMethod())
      FedByName[pField->GetDataSourceName().StdString()].push_back(pField);
  }
  for (int i = 1; i <= n; i++) {
    QKTDialogElementContainer* pDialogElement = m_ListOfDialogElements[i];
    QKT_ASSERT_THROW(pDialogElement);
    if (pDialogElement->PointsToDataSource()) {
      const int m = pDialogElement->GetNumberOfDataSourcesPointedTo();
      // A field that claims to point to a data source must name at least one.
      QKT_ASSERT_THROW(m > 0);
      for (int j = 1; j <= m; j++) {
        CATUnicodeString usDataSource, usMethod, usInArg;
        QKT_CHECK_HR_THROW(pDialogElement->GetNameOfDataSourcePointedTo(j, usDataSource),
                           "pDialogElement->GetNameOfDataSourcePointedTo");
        QKT_CHECK_HR_THROW(pDialogElement->GetNameOfDataSourceInvokeMethodPointedTo(j, usMethod),
                           "pDialogElement->GetNameOfDataSourceInvokeMethodPointedTo");
        QKT_CHECK_HR_THROW(pDialogElement->GetNameOfDataSourceInArgPointedTo(j, usInArg),
                           "pCheckDialogElement->GetNameOfDataSourceInArgPointedTo");
        bool bInputArgumentWasFound = false;
        const auto it = FedByName.find(usDataSource.StdString());
        if (it != FedByName.end()) {
          for (QKTDialogElementContainer* pFed : it->second) {
            // A field is not wired through its own entry. If it is the only field with that data
            // source, the pointer counts as unmatched and the build fails.
            if (pFed == pDialogElement) continue;
            QKTDataSourceContainer* pDataSource = pFed->GetDataSourceContainer();
            QKTInvokeMethodContainer* pInvokeMethodContainer = pDataSource->GetInvokeMethod();
            QKT_ASSERT_THROW(pInvokeMethodContainer != NULL);
            if (pInvokeMethodContainer->GetName() != usMethod) continue;
            const CATListPtrQKTInArg& InArgs = pInvokeMethodContainer->GetInArgs();
            // The loop goes on after a hit, so every argument of that name in the method is
            // linked. The OKAY loop further down stops at the first one.
            for (int a = 1; a <= InArgs.Size(); a++) {
              QKTInArg* pInArg = InArgs[a];
              if (pInArg == NULL || pInArg->GetName() != usInArg) continue;
              pInArg->SetDialogElementAsValueOrigin(pDialogElement);
              // These three lists are read by a common index, so argument, method and data source
              // must be appended together. FindCycles and the destructor rely on entry i of each
              // belonging to the same link.
              pDialogElement->AppendDataSourceInArgPointingTo(pInArg);
              pDialogElement->AppendDataSourceInvokeMethodPointingTo(pInvokeMethodContainer);
              pDialogElement->AppendDataSourceContainerPointingTo(pDataSource);
              bool bArgumentValueInitialized = true;
              // The argument gets the field's current value at once, so it has one before the
              // first run of the server methods. A field that is neither single-valued nor a value
              // set cannot supply it, and the assertion below throws.
              if (pDialogElement->IsSingleValue()) {
                pInArg->SetValue(pDialogElement->GetValue());
              } else if (pDialogElement->IsValueSet()) {
                pInArg->SetValueSet(pDialogElement->GetValueSet());
              } else {
                bArgumentValueInitialized = false;
              }
              QKT_ASSERT_THROW(bArgumentValueInitialized);
              bInputArgumentWasFound = true;
            }
            // Several fields can share a data source. Stopping at the first one that fits keeps
            // the same link from being entered again for each of them.
            if (bInputArgumentWasFound) break;
          }
        }
        // Every pointer must find its argument: a field that feeds nothing would leave the
        // lists of the field shorter than its names.
        if (!bInputArgumentWasFound) ThrowNotFound(pDialogElement, usMethod, usInArg, __LINE__);
      }
    }
    if (pDialogElement->PointsToOKAY()) {
      const int m = pDialogElement->GetNumberOfInvokeMethodPointers();
      QKT_ASSERT_THROW(m > 0);
      QKTOKAYContainer* pOKAYCont = m_pOKAYContainer;
      // The OKAY element may stand anywhere in the form; its container is available here because
      // all elements are built before the wiring starts.
      QKT_ASSERT_THROW(pOKAYCont != NULL);
      QKTInvokeMethodContainer* pInvokeMethodContainer = pOKAYCont->GetInvokeMethodContainer();
      QKT_ASSERT_THROW(pInvokeMethodContainer);
      for (int j = 1; j <= m; j++) {
        CATUnicodeString usMethod, usInArg;
        QKT_CHECK_HR_THROW(pDialogElement->GetNameOfOKAYInvokeMethodPointedTo(j, usMethod),
                           "pDialogElement->GetNameOfOKAYInvokeMethodPointedTo");
        QKT_CHECK_HR_THROW(pDialogElement->GetNameOfOKAYInArgPointedTo(j, usInArg),
                           "pDialogElement->GetNameOfOKAYInArgPointedTo");
        // The OKAY container has a single method, so a pointer that names another one cannot be
        // matched.
        if (usMethod != pInvokeMethodContainer->GetName()) ThrowNotFound(pDialogElement, usMethod, usInArg, __LINE__);
        const CATListPtrQKTInArg& InArgs = pInvokeMethodContainer->GetInArgs();
        bool bInputArgumentWasFound = false;
        for (int a = 1; a <= InArgs.Size() && !bInputArgumentWasFound; a++) {
          QKTInArg* pInArg = InArgs[a];
          QKT_ASSERT_THROW(pInArg);
          if (pInArg->GetName() != usInArg) continue;
          // Only the origin is recorded. Unlike the data-source arguments above, no value is
          // copied at this point.
          pInArg->SetDialogElementAsValueOrigin(pDialogElement);
          pDialogElement->AppendOKAYInArgPointingTo(pInArg);
          pDialogElement->AppendOKAYInvokeMethodPointingTo(pInvokeMethodContainer);
          pDialogElement->AppendOKAYContainerPointingTo(pOKAYCont);
          bInputArgumentWasFound = true;
        }
        if (!bInputArgumentWasFound) ThrowNotFound(pDialogElement, usMethod, usInArg, __LINE__);
      }
    }
  }
}

// A field feeds the fields whose data source its value goes to. A chain of such links that
// comes back to where it started would make a refresh run for ever: the link that closes it
// (the last one met in form order) is broken, and the user is warned once per cycle.
void QKTFormAttrListFrame::FindCycles() {
  const int n = m_ListOfDialogElements.Size();
  // One data source can fill several fields, so a single link may lead to more than one position.
  std::unordered_map<QKTDataSourceContainer*, std::vector<int>> FieldsOf;
  for (int k = 1; k <= n; k++) {
    QKTDialogElementContainer* pField = m_ListOfDialogElements[k];
    if (pField && pField->GetDataSourceContainer()) FieldsOf[pField->GetDataSourceContainer()].push_back(k);
  }
  std::vector<int> state(n + 1, 0);  // 0 new, 1 on the path, 2 done
  std::vector<int> path;
  // Depth-first search along the links. If field 1 feeds 2 and 2 feeds 1, Visit(1) calls Visit(2),
  // which finds 1 still on the path; the link from 2 is then broken and the one from 1 stays.
  std::function<void(int)> Visit = [&](int x) {
    state[x] = 1;
    path.push_back(x);
    QKTDialogElementContainer* pX = m_ListOfDialogElements[x];
    for (int i = 1; i <= pX->GetNumberOfDataSourcesPointedTo(); i++) {
      QKTDataSourceContainer* pFed = NULL;
      if (FAILED(pX->GetDataSourceContainerPointingTo(i, &pFed)) || pFed == NULL) continue;
      // A field that feeds two arguments of the same data source has two entries for it. This test
      // keeps the second entry from raising the warning again.
      if (m_BrokenLinks.count({pX, pFed})) continue;
      const auto it = FieldsOf.find(pFed);
      if (it == FieldsOf.end()) continue;
      for (int y : it->second) {
        if (state[y] == 1) {
          m_BrokenLinks.insert({pX, pFed});
          CATUnicodeString usFields;
          // The text starts where the cycle starts, not where the path does: with the path 1, 2, 3
          // and a link from 3 back to 2, it names 2 -> 3 -> 2 and leaves out 1.
          for (auto p = std::find(path.begin(), path.end(), y); p != path.end(); ++p)
            usFields += m_ListOfDialogElements[*p]->GetName() + " -> ";
          usFields += m_ListOfDialogElements[y]->GetName();
          QKTWarning* pWarning = new QKTWarning("QKTFormAttrListFrame.DependencyCycle_1301", "QKTUserMessages");
          pWarning->SetNLSParameters(1, &usFields);
          (void)QKTPromptUtil::PromptQktMessage(pWarning);
          pWarning->Release();
          // The broken link stands for the whole data source, so the other fields filled from it
          // are no longer reached through this link either.
          break;
        }
        // A finished field is not entered again, since everything reachable from it has been
        // searched. Each field is therefore visited at most once.
        if (state[y] == 0) Visit(y);
      }
    }
    path.pop_back();
    state[x] = 2;
  };
  // One start is not enough, because the form may contain groups of fields with no link between
  // them.
  for (int x = 1; x <= n; x++)
    if (m_ListOfDialogElements[x] && state[x] == 0) Visit(x);
}

// The pair is the feeding field and the data source, in the order FindCycles inserts it.
// RunDependents leaves these links out of its graph, which its ordering needs: fields on a cycle
// would wait for each other and never become ready.
bool QKTFormAttrListFrame::IsBrokenLink(QKTDialogElementContainer* pFeeding, QKTDataSourceContainer* pFed) const {
  return m_BrokenLinks.count({pFeeding, pFed}) > 0;
}

HRESULT QKTFormAttrListFrame::GetListOfDialogElements(CATListPtrQKTDialogElementContainer& oList) {
  // The caller gets its own list, but the pointers in it still belong to the frame.
  oList = m_ListOfDialogElements;
  return S_OK;
}

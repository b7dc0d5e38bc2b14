// The query dialog's queries and counts, its result lists and their rep nodes, the active list
// and its selection, and the buttons that clear the form, clear the results and switch between
// replacing and adding results.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CATDlgCheckButton.h"
#include "CATDlgFrame.h"
#include "CATDlgMultiList.h"
#include "CATError.h"
#include "CATIDOMDocument.h"
#include "CATMsgCatalog.h"
#include "CATRscCatalog.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListCont.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPromptUtil.h"
#include "QKTQueryDialog.h"
#include "QKTSchemaNode.h"
#include "QKTSchemaUtil.h"
#include "QKTSessionDialog.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTWarning.h"
#include "QKTXmlUtil.h"

namespace {

// The value containers a form read hands over; they are the reader's to delete.
struct QKTQueryFormValues {
  // Declared by hand because the deleted copy constructor below suppresses the implicit default
  // one. Copying is barred since two copies would delete the same containers twice.
  QKTQueryFormValues() = default;
  QKTQueryFormValues(const QKTQueryFormValues&) = delete;
  QKTQueryFormValues& operator=(const QKTQueryFormValues&) = delete;
  ~QKTQueryFormValues() {
    // The CATIA lists count from 1. Deleting here frees the containers on each way out of the
    // reader, the early returns of the check macros included; a null entry does no harm.
    for (int i = 1; i <= m_Values.Size(); i++) delete m_Values[i];
  }
  CATListValCATUnicodeString m_Names;
  CATListPtrQKTAttributeValuesContainer m_Values;
};

// The form is the first child of the class's form frame. Null comes back for a null info, a
// missing frame or a first child of another type, so callers check the result before using it.
QKTFormAttrListCont* QueryFormOf(const QKTQueryClassInfo* ipInfo) {
  if (!ipInfo || !ipInfo->m_pFormFrame) return nullptr;
  return dynamic_cast<QKTFormAttrListCont*>(ipInfo->m_pFormFrame->GetChildFromChildNumber(0));
}

// The PDM key a rep node shows ("" when it shows none).
CATUnicodeString QueryResultKey(const CATBaseUnknown_var& ispRepNode) {
  QKTIRepNode_var spIRepNode(ispRepNode);
  CATUnicodeString usKey;
  // A failed lookup is turned into an empty key and not reported. PerformQuery relies on this: it
  // takes an empty key as unknown and never drops such a rep node as a duplicate.
  if (!!spIRepNode && FAILED(spIRepNode->GetPdmNodeKey(&usKey))) usKey = "";
  return usKey;
}

// A result list holds column 0 and at most this many attribute columns.
const int kMaxAttributeColumns = 199;

// The list-view attributes of a class, as the session sets them now (none when the list view
// is off).
CATListValCATUnicodeString ListViewAttributes(const CATUnicodeString& iusClassName) {
  // SetResultColumns and TellColumnsLeftOut both read the attributes through this function, so the
  // columns shown and the message about those left out start from the same list.
  if (!QKTSessionDialog::IsListViewSelected()) return CATListValCATUnicodeString();
  return QKTSessionDialog::GetCustomAttributes(iusClassName);
}

// Tells the user, in the information list, that a class's list leaves out the attributes past
// the columns it can hold.
void TellColumnsLeftOut(const CATUnicodeString& iusClassName) {
  // Counts the full list, before SetResultColumns cuts it. With 205 attributes the message carries
  // the class name, 199 and 205; with 199 or fewer nothing is said.
  const int attributes = ListViewAttributes(iusClassName).Size();
  if (attributes <= kMaxAttributeColumns) return;
  // Without memory for the warning the message is dropped, and the query goes on with its results.
  CATError* pLeftOut = new (std::nothrow) QKTWarning("QKTQueryDialog.AttributeColumnsLeftOut_1953", "QKTUserMessages");
  if (!pLeftOut) return;
  CATUnicodeString usShown, usAll;
  usShown.BuildFromNum(kMaxAttributeColumns);
  usAll.BuildFromNum(attributes);
  pLeftOut->SetNLSParameters(std::vector<CATUnicodeString>{iusClassName, usShown, usAll});
  // This function does not release the warning itself; the call takes that over. A failure is only
  // traced, because the results are already listed by then.
  QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pLeftOut),
                     "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
}

}  // namespace

// ---- Query and count ----------------------------------------------------------------------

void QKTQueryDialog::OnQueryPressed(CATCommand*, CATNotification*, CATCommandClientData) {
  // PerformQuery disables the dialog as its first step and has many early returns that leave it
  // so. Enabling it after the try block covers success, a returned failure and a caught error
  // alike.
  QKTDebugUtil debug("QKTQueryDialog::OnQueryPressed", 0);
  CATTry { QKT_CHECK_HR_THROW(PerformQuery(0), "PerformQuery"); }
  CATCatch(CATError, pError) { ShowCallbackFailure(pError, __FILE__, __LINE__); }
  CATEndTry;
  SetSensitivity(CATDlgEnable);
}

// Runs the same path as a query, but the flag 1 makes PerformQuery stop after showing the return
// string, so the result lists and their rep nodes stay as they are. The dialog is enabled again at
// the end for the same reason as in OnQueryPressed.
void QKTQueryDialog::OnCount(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTQueryDialog::OnCount", 0);
  CATTry { QKT_CHECK_HR_THROW(PerformQuery(1), "PerformQuery"); }
  CATCatch(CATError, pError) { ShowCallbackFailure(pError, __FILE__, __LINE__); }
  CATEndTry;
  SetSensitivity(CATDlgEnable);
}

// Reads the active class's form, records the values used, passes them to the form's data source
// and then calls the overload that sends the request. The caller must enable the dialog again,
// whatever is returned.
HRESULT QKTQueryDialog::PerformQuery(const unsigned char& ibCount) {
  QKTDebugUtil debug("QKTQueryDialog::PerformQuery", 0);
  SetSensitivity(CATDlgDisable);
  QKT_ASSERT(m_pActiveQueryClassInfo != NULL);
  QKTFormAttrListCont* pFormAttrListCont = QueryFormOf(m_pActiveQueryClassInfo);
  QKT_ASSERT(pFormAttrListCont != NULL);
  QKTQueryFormValues Form;
  unsigned char bRequiredAttrsFilled = 1;
  // Form owns the value containers from here on. The request overload only gets them by reference,
  // so Form has to outlive that call.
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetAllDialogContainerAttributes(pFormAttrListCont, &Form.m_Names, &Form.m_Values,
                                                                    &bRequiredAttrsFilled, NULL, NULL),
               "QKTUserInterfaceUtil::GetAllDialogContainerAttributes");
  CATUnicodeString usFormClass;
  // A form without a class attribute, or with an empty one, leaves the class name as it was. The
  // name chosen here is sent with the request and also decides the result columns.
  if (SUCCEEDED(pFormAttrListCont->GetQktAttrInfoDialogElementValue("PdmClassAttr", &usFormClass)) &&
      !usFormClass.IsNull())
    m_pActiveQueryClassInfo->m_usClassName = usFormClass;  // stays for the later queries of the class
  // The two lists are parallel: name i belongs to value i, and the loop below indexes both with
  // one counter.
  QKT_ASSERT(Form.m_Names.Size() == Form.m_Values.Size());
  for (int i = 1; i <= Form.m_Names.Size(); ++i) {
    QKTAttributeValuesContainer* pValue = Form.m_Values[i];
    // Only single values are recorded as used; null entries and containers of another kind are
    // skipped here but still go into the request.
    if (!pValue || !pValue->IsSingleAttributeValue()) continue;
    CATUnicodeString usValue;
    const HRESULT hrValue = pValue->GetAttributeValue(&usValue);
    if (FAILED(hrValue)) {
      // One unreadable value costs only its own entry. A failure to record a value that was read,
      // by contrast, ends the query.
      QKT_CHECK_HR_TRACE(hrValue, "QKTAttributeValuesContainer::GetAttributeValue");
      continue;
    }
    QKT_CHECK_HR(QKTGlobVarsUtil::AddToUsedAttrValInformation(Form.m_Names[i], usValue),
                 "QKTGlobVarsUtil::AddToUsedAttrValInformation");
  }
  // This and the data source update come before the test for required fields, so what the user
  // typed is recorded even when no query is sent.
  QKT_CHECK_HR(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile("QKTUsedAttrVals.xml"),
               "QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile");
  QKT_CHECK_HR(pFormAttrListCont->UpdateDataSourceValues(), "pFormAttrListCont->UpdateDataSourceValues");
  // A required field left empty: the form has said so; nothing is asked.
  if (!bRequiredAttrsFilled) QKT_RETURN_OK;
  QKT_CHECK_HR(PerformQuery(m_pActiveQueryClassInfo->m_usClassName, Form.m_Names, Form.m_Values, ibCount),
               "PerformQuery");
  QKT_RETURN_OK;
}

// Sends the request and shows the return string of the answer. For a query it then reads the
// objects into the PDM graph and rebuilds the class's list; for a count it leaves the list alone.
// A failure up to reading the new rep nodes returns with the old results still in place.
HRESULT QKTQueryDialog::PerformQuery(const CATUnicodeString& iusClassName, const CATListValCATUnicodeString& iAttrNames,
                                     const CATListPtrQKTAttributeValuesContainer& iAttrValues,
                                     const unsigned char& ibCount) {
  QKTDebugUtil debug("QKTQueryDialog::PerformQuery (request)", 0);
  QKT_ASSERT(m_pActiveQueryClassInfo != NULL && m_pActiveQueryClassInfo->m_pResultFrame != NULL);
  // The result list is the first child of the class's result frame. It is looked up before the
  // request goes out, so a missing list fails before the server is asked.
  CATDlgMultiList* pList =
      dynamic_cast<CATDlgMultiList*>(m_pActiveQueryClassInfo->m_pResultFrame->GetChildFromChildNumber(0));
  QKT_ASSERT(pList != NULL);
  QKTDialogObjContainer Request;
  QKT_CHECK_HR(Request.SetAttributeNamesList(iAttrNames), "QKTDialogObjContainer::SetAttributeNamesList");
  QKT_CHECK_HR(Request.SetAttributeValuesList(iAttrValues), "QKTDialogObjContainer::SetAttributeValuesList");
  QKT_CHECK_HR(Request.SetClass(iusClassName), "QKTDialogObjContainer::SetClass");
  QKTICommunicationServices_var spICommunicationServices;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServices), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServices);
  CATIDOMDocument_var spResponse;
  QKT_CHECK_HR(spICommunicationServices->Query(Request, &spResponse, ibCount), "spICommunicationServices->Query");
  CATUnicodeString usReturn;
  QKT_CHECK_HR(QKTXmlUtil::GetPdmResponseReturnString(spResponse, &usReturn), "QKTXmlUtil::GetPdmResponseReturnString");
  // Failing to show the return string is only traced, since the objects in the answer can still be
  // listed.
  if (!usReturn.IsNull())
    QKT_CHECK_HR_TRACE(QKTPromptUtil::PromptPdmResponseReturnValue(usReturn), "QKTPromptUtil::PromptPdmResponseReturnValue");
  if (!ibCount) {
    CATListValCATBaseUnknown_var NewRepNodes;
    QKTIRepNodeCont_var spIRepNodeCont;
    // For this return string the answer is not read: NewRepNodes stays empty and spIRepNodeCont
    // null. Replacing then empties the list, while adding keeps the earlier results.
    if (usReturn != "NO_OBJECTS_FOUND")
      QKT_CHECK_HR(GetQueryResultRepNodes(spResponse, &NewRepNodes, &spIRepNodeCont), "GetQueryResultRepNodes");
    // Nothing of the list changes before the new results are there.
    ForgetContextMenu();
    // The view is emptied in both modes, because the fill below writes the whole of RepNodes and
    // not just the new ones. View line n must stand for RepNodes[n + 1]; selection and removal
    // depend on it.
    pList->ClearLine();
    CATListValCATBaseUnknown_var& RepNodes = m_pActiveQueryClassInfo->m_RepNodes;
    // Becomes true when at least one rep node of the new container is listed; this decides below
    // whether the container is kept.
    bool bContainerUsed = false;
    if (m_bReplaceExisting) {
      RepNodes.RemoveAll();
      // The old containers go only after the new results have been read and the old rep nodes have
      // left the list, so the list does not show nodes of a released container.
      ReleaseContainers(&m_pActiveQueryClassInfo->m_Containers);
      for (int i = 1; i <= NewRepNodes.Size(); ++i) RepNodes.Append(NewRepNodes[i]);
      bContainerUsed = NewRepNodes.Size() > 0;
    } else {
      // Each PDM object once: the keys listed are kept beside the list.
      std::unordered_set<std::string> Keys;
      for (int i = 1; i <= RepNodes.Size(); ++i) Keys.insert(QueryResultKey(RepNodes[i]).StdString());
      for (int i = 1; i <= NewRepNodes.Size(); ++i) {
        const std::string key = QueryResultKey(NewRepNodes[i]).StdString();
        // With A and B listed and an answer of B, C, C, inserting B fails, C goes in once and the
        // list becomes A, B, C. The set also catches repeats within the answer itself.
        if (!key.empty() && !Keys.insert(key).second) continue;
        RepNodes.Append(NewRepNodes[i]);
        bContainerUsed = true;
      }
    }
    // The class keeps the container as long as its rep nodes are listed; ClearActiveResults or a
    // later replacing query releases it. When adding brought only duplicates, nothing refers to it
    // and it is released right here.
    if (!!spIRepNodeCont) {
      std::vector<QKTIRepNodeCont_var> Unused;
      if (bContainerUsed)
        m_pActiveQueryClassInfo->m_Containers.push_back(spIRepNodeCont);
      else
        Unused.push_back(spIRepNodeCont);
      ReleaseContainers(&Unused);  // none of its rep nodes is shown
    }
    QKT_CHECK_HR(FillListWithRepNodeData(RepNodes, m_pActiveQueryClassInfo->m_usClassName, pList),
                 "FillListWithRepNodeData");
    // Comes after the fill and before the information list is shown below, so that the message
    // appears with this query.
    TellColumnsLeftOut(m_pActiveQueryClassInfo->m_usClassName);
  }
  // Reached by counts too, so messages collected during the request are shown either way.
  unsigned char bIsEmpty = 1;
  QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(&bIsEmpty),
                     "QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty");
  QKT_RETURN_OK;
}

// Merges the answer into the global PDM graph, builds a fresh rep node container over it and
// returns that container's root nodes in the order of the answer. On success the caller takes
// charge of the container and must keep or release it.
HRESULT QKTQueryDialog::GetQueryResultRepNodes(const CATIDOMDocument_var& ispResponse,
                                               CATListValCATBaseUnknown_var* pRepNodes,
                                               QKTIRepNodeCont_var* pspIRepNodeCont) {
  QKTDebugUtil debug("QKTQueryDialog::GetQueryResultRepNodes", 0);
  QKT_CHECK_VAR(ispResponse);
  QKT_ASSERT(pRepNodes != NULL);
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  CATListValCATBaseUnknown_var ObjectsRead;
  // The graph has to take in the answer before the container builds its trees. ObjectsRead
  // receives the objects read and later supplies the order.
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(ispResponse, &ObjectsRead, NULL), "spIPdmNodeCont->UpdatePdmGraph");
  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR(QKTDocUtil::CreateRepNodeContainer(&spIRepNodeCont), "QKTDocUtil::CreateRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);
  const QKTNodeRelationInfo NoRelations;
  // The result is held in hr and not checked at once, because a failure of either call must first
  // clean up the container and take it out of the graph; only then does the method return.
  HRESULT hr = spIRepNodeCont->UpdateAllRepTrees(1, 0, NoRelations, NULL, NULL, 1);
  if (SUCCEEDED(hr)) hr = spIRepNodeCont->GetRepRootNodes(pRepNodes, 0, 0);
  if (FAILED(hr)) {
    // The container never served: it leaves the graph at once.
    (void)spIRepNodeCont->Cleanup();  // the failure below is the one reported
    CATBaseUnknown_var spHandle(spIRepNodeCont);
    (void)spIPdmNodeCont->RemoveRepNodeContainer(&spHandle);  // as above
    QKT_CHECK_HR(hr, "spIRepNodeCont->UpdateAllRepTrees");
  }
  // The results are listed in the order of the answer (the container keeps its own order).
  std::unordered_map<std::string, size_t> Order;
  // Maps each key to its position in the answer. emplace ignores a key already present, so a
  // repeated object keeps its first position.
  for (int i = 1; i <= ObjectsRead.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode(ObjectsRead[i]);
    if (!!spIPdmNode) Order.emplace(spIPdmNode->GetPdmKey().StdString(), static_cast<size_t>(i));
  }
  std::vector<std::pair<size_t, CATBaseUnknown_var>> Sorted;
  for (int i = 1; i <= pRepNodes->Size(); ++i) {
    const auto found = Order.find(QueryResultKey((*pRepNodes)[i]).StdString());
    // If the answer lists P7, P2, P9 and the container gives P2, P9, P7, the ranks are 2, 3, 1 and
    // the sorted order is P7, P2, P9. A rep node whose key is not in the answer would get rank 4
    // here.
    Sorted.emplace_back(found == Order.end() ? Order.size() + 1 : found->second, (*pRepNodes)[i]);
  }
  // The stable sort keeps the container's order between rep nodes of equal rank.
  std::stable_sort(Sorted.begin(), Sorted.end(),
                   [](const std::pair<size_t, CATBaseUnknown_var>& a, const std::pair<size_t, CATBaseUnknown_var>& b) {
                     return a.first < b.first;
                   });
  pRepNodes->RemoveAll();
  for (const auto& entry : Sorted) pRepNodes->Append(entry.second);
  if (pspIRepNodeCont) *pspIRepNodeCont = spIRepNodeCont;
  QKT_RETURN_OK;
}

// Sets titles, widths and visibility for the attributes of the class. Attribute i always belongs
// to column i, because column 0 is kept for the display string. The names are handed back after
// the cut, so the caller fills exactly the columns titled here.
void QKTQueryDialog::SetResultColumns(CATDlgMultiList* pDlgMultiList, const CATUnicodeString& iusClassName,
                                      CATListValCATUnicodeString* oNames) {
  // Column 0 and at most kMaxAttributeColumns attribute columns; the query tells the user of
  // those left out (TellColumnsLeftOut).
  CATListValCATUnicodeString Names = ListViewAttributes(iusClassName), Displays;
  // With the list view off both lists stay empty and only column 0 remains titled.
  if (QKTSessionDialog::IsListViewSelected()) Displays = QKTSessionDialog::GetCustomAttributeDisplays(iusClassName);
  while (Names.Size() > kMaxAttributeColumns) Names.RemovePosition(Names.Size());
  CATListValCATUnicodeString Titles;
  // Column 0 gets a blank title. With three names and two displays the titles are the blank one,
  // the two displays and an empty string.
  Titles.Append("    ");
  // A header list shorter than the names leaves the further columns untitled.
  for (int i = 1; i <= Names.Size(); ++i) Titles.Append(i <= Displays.Size() ? Displays[i] : CATUnicodeString());
  pDlgMultiList->SetColumnTitles(Titles);
  CATUnicodeString usClassKey = iusClassName;
  // The resource key uses "_" where the class name has "/": class "A/B" with attribute "Name"
  // looks up "QueryResultMultiList.A_B.Name".
  usClassKey.ReplaceSubString(CATUnicodeString("/"), CATUnicodeString("_"));
  for (int i = 1; i <= Names.Size(); ++i) {
    // A column that showed another attribute before starts from the host's width, shown.
    pDlgMultiList->SetColumnTextWidth(i, 0);
    pDlgMultiList->SetColumnVisibility(i, CATDlgShow);
    const std::string key = std::string("QueryResultMultiList.") + usClassKey.ConvertToChar() + "." + Names[i].ConvertToChar();
    const CATUnicodeString usWidth = CATRscCatalog::BuildResource("QKTQueryDialog", key.c_str(), nullptr, 0, "");
    // No width in the resources: the column keeps the default width and the visibility set just
    // above.
    if (usWidth.IsNull()) continue;
    int columnWidth = 0;
    // "120" gives a width of 120, while "0", "-5" and "abc" all end up hiding the column.
    if (usWidth.ConvertToNum(&columnWidth) == 0) columnWidth = 0;  // not a number hides the column
    if (columnWidth >= 1)
      pDlgMultiList->SetColumnTextWidth(i, columnWidth);
    else
      pDlgMultiList->SetColumnVisibility(i, CATDlgHide);
  }
  if (oNames) *oNames = Names;
}

// Writes one line per rep node, in list order, and sets the columns first, even for an empty list.
// It does not clear the view: the caller empties it before adding, or makes sure the lines exist
// before overwriting. A failing rep node ends the fill with the earlier lines already written.
HRESULT QKTQueryDialog::FillListWithRepNodeData(const CATListValCATBaseUnknown_var& iRepNodes,
                                                const CATUnicodeString& iusClassName, CATDlgMultiList* pDlgMultiList,
                                                int iFirstLine) {
  QKTDebugUtil debug("QKTQueryDialog::FillListWithRepNodeData", 0);
  QKT_ASSERT(pDlgMultiList != NULL);
  unsigned char bShowDisplayString = 1;
  if (FAILED(QKTSchemaUtil::ShowDisplayStringInListView(&bShowDisplayString))) {
    QKT_TRACE("QKTQueryDialog::FillListWithRepNodeData -> ShowDisplayStringInListView failed, showing display strings");
    bShowDisplayString = 1;
  }
  // The columns as the session sets them now, read once for all lines: the values go under the
  // titles that name them.
  CATListValCATUnicodeString Names;
  SetResultColumns(pDlgMultiList, iusClassName, &Names);
  // The count includes column 0, so the attribute loop runs from 1 to columns - 1. The view may
  // have more columns than there are names, which is why the loop tests j against Names.Size().
  const int columns = pDlgMultiList->GetColumnCount();
  for (int i = 1; i <= iRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(iRepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    QKTIPdmNode_var spIPdmNode;
    unsigned char bFound = 0;
    QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, 0, &bFound), "spIRepNode->GetPdmNode");
    QKTINodeAttributes_var spINodeAttributesOnPdmNode(spIPdmNode);
    // A rep node whose PDM node is missing or offers no attributes fails the whole fill; skipping
    // it would shift the later lines against their rep nodes.
    QKT_ASSERT(spINodeAttributesOnPdmNode != NULL_var);
    CATUnicodeString usDisplay;
    if (bShowDisplayString) QKT_CHECK_HR(spIRepNode->GetDisplayString(&usDisplay), "spIRepNode->GetDisplayString");
    const int line = iFirstLine < 0 ? -1 : iFirstLine + i - 1;
    const CATDlgDataModifier action = iFirstLine < 0 ? CATDlgDataAdd : CATDlgDataModify;
    // With display strings switched off the item is empty, but it is still written so that the
    // line has its column 0.
    pDlgMultiList->SetColumnItem(0, usDisplay, line, action);
    for (int j = 1; j < columns; ++j) {
      CATUnicodeString usValue;
      if (j > Names.Size() || FAILED(spINodeAttributesOnPdmNode->GetStringAttributeValue(Names[j], &usValue, 1, 1)) ||
          usValue.IsNull())
        usValue = "---";
      // Each column of the line gets an item: an attribute that is missing, empty or unreadable
      // shows as "---" and does not fail the fill.
      pDlgMultiList->SetColumnItem(j, usValue, line, action);
    }
  }
  QKT_RETURN_OK;
}

// ---- The active list ------------------------------------------------------------------------

HRESULT QKTQueryDialog::GetActiveDlgMultiListPtr(CATDlgMultiList** ppActiveDlgMultiList) {
  QKTDebugUtil debug("QKTQueryDialog::GetActiveDlgMultiListPtr", 0);
  QKT_ASSERT(ppActiveDlgMultiList != NULL);
  *ppActiveDlgMultiList = m_pResultMultiList;
  // The separate result list comes first when there is one; otherwise the active class's list is
  // used. If neither exists the assertion below returns a failure, which OnClearResultList takes
  // to mean that there is nothing to clear.
  if (!*ppActiveDlgMultiList && m_pActiveQueryClassInfo && m_pActiveQueryClassInfo->m_pResultFrame)
    *ppActiveDlgMultiList =
        dynamic_cast<CATDlgMultiList*>(m_pActiveQueryClassInfo->m_pResultFrame->GetChildFromChildNumber(0));
  QKT_ASSERT(*ppActiveDlgMultiList != NULL);
  QKT_RETURN_OK;
}

// Returns a list by value, so changing it does not change the dialog. Methods that remove results
// choose the member list themselves and work on a reference to it.
CATListValCATBaseUnknown_var QKTQueryDialog::GetActiveRepNodeList() const {
  if (m_bShowResultsOnly) return m_ResultRepNodes;
  if (m_pActiveQueryClassInfo) return m_pActiveQueryClassInfo->m_RepNodes;
  return CATListValCATBaseUnknown_var();
}

// Returns the rep nodes of the selected lines. With nothing selected, ibAllIfNone decides:
// OnOpenInNewPdmWindow passes 1 and gets all results, OnExecuteExternal passes 0 and gets an empty
// list, upon which it takes the class from the query form.
HRESULT QKTQueryDialog::GetSelectedRepNodes(CATListValCATBaseUnknown_var* pRepNodes, const unsigned char& ibAllIfNone) {
  QKTDebugUtil debug("QKTQueryDialog::GetSelectedRepNodes", 0);
  QKT_ASSERT(pRepNodes);
  pRepNodes->RemoveAll();
  CATDlgMultiList* pList = nullptr;
  QKT_CHECK_HR(GetActiveDlgMultiListPtr(&pList), "GetActiveDlgMultiListPtr");
  const int lines = pList->GetLineCount();
  const int selected = pList->GetSelectCount();
  const CATListValCATBaseUnknown_var RepNodes = GetActiveRepNodeList();
  if (selected > 0) {
    std::vector<int> rows(static_cast<size_t>(selected));
    pList->GetSelect(rows.data(), selected);
    // Sorted so that the rep nodes come back in list order, whatever order the view reports the
    // selection in.
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
      if (row < 0 || row >= lines || row + 1 > RepNodes.Size()) continue;
      QKTIRepNode_var spIRepNode(RepNodes[row + 1]);
      QKT_CHECK_VAR(spIRepNode);
      pRepNodes->Append(spIRepNode);
    }
  } else if (ibAllIfNone) {
    *pRepNodes = RepNodes;
  }
  QKT_RETURN_OK;
}

// Removes the given rep nodes from the active list and its view together, so that lines and rep
// nodes keep matching. Rep nodes that are not in the list are ignored.
HRESULT QKTQueryDialog::RemoveLinesFromActiveList(const CATListValCATBaseUnknown_var& iRepNodes) {
  QKTDebugUtil debug("QKTQueryDialog::RemoveLinesFromActiveList", 0);
  CATListValCATBaseUnknown_var& RepNodes =
      m_bShowResultsOnly || !m_pActiveQueryClassInfo ? m_ResultRepNodes : m_pActiveQueryClassInfo->m_RepNodes;
  std::vector<int> positions;
  for (int i = iRepNodes.Size(); i >= 1; --i) {
    // Locate gives a position counted from 1, and 0 when the rep node is not found.
    const int position = RepNodes.Locate(iRepNodes[i]);
    if (position > 0) positions.push_back(position);
  }
  std::sort(positions.begin(), positions.end());
  // A rep node given twice yields the same position twice; without this step the second removal
  // would hit the rep node that had moved up into its place.
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  CATDlgMultiList* pList = nullptr;
  // The view is fetched before anything is removed, so a failure here leaves the list and the view
  // in step.
  QKT_CHECK_HR(GetActiveDlgMultiListPtr(&pList), "GetActiveDlgMultiListPtr");
  if (!positions.empty()) ForgetContextMenu();
  // Goes from the highest position down, because each removal moves the later entries up. For
  // positions 2 and 5, removing 2 first would leave the wanted entry at 4.
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
    RepNodes.RemovePosition(*it);
    if (*it - 1 < pList->GetLineCount()) pList->ClearLine(*it - 1);
  }
  QKT_RETURN_OK;
}

namespace {

// Whether the rep node's object left the PDM graph: the rep node finds no PDM node, or the graph
// no longer holds the key of the one it finds.
bool ObjectLeftGraph(const QKTIPdmNodeCont_var& ispIPdmNodeCont, const CATBaseUnknown_var& ispRepNode) {
  QKTIRepNode_var spIRepNode(ispRepNode);
  // An entry that is no rep node cannot be judged, so its line stays.
  if (!spIRepNode) return false;
  QKTIPdmNode_var spIPdmNode;
  unsigned char bFound = 0;
  if (FAILED(spIRepNode->GetPdmNode(&spIPdmNode, 0, &bFound)) || !spIPdmNode) {
    CATError::CATCleanLastError();  // no PDM node: the object is gone
    return true;
  }
  // The first call gives the node the rep node refers to; this one asks the graph for the same
  // key, since a rep node may still find a node that the graph no longer holds. bInGraph starts at
  // 1, so the object counts as kept unless the lookup says otherwise.
  QKTIPdmNode_var spIPdmNodeInGraph;
  unsigned char bInGraph = 1;
  if (FAILED(ispIPdmNodeCont->GetPdmNodeByKey(spIPdmNode->GetPdmKey(), &spIPdmNodeInGraph, &bInGraph))) {
    CATError::CATCleanLastError();  // a key the graph cannot look up counts as kept
    return false;
  }
  return !bInGraph;
}

}  // namespace

// Works in two passes: first the lines of objects that left the graph are removed from all lists,
// then the class lists get their values written anew. The order matters, because the second pass
// fails on a rep node without a PDM node.
HRESULT QKTQueryDialog::UpdateLinesFromGraph() {
  QKTDebugUtil debug("QKTQueryDialog::UpdateLinesFromGraph", 0);
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  // Each class's list with its rep nodes, and the list of the results-only dialog with its own.
  std::vector<std::pair<CATListValCATBaseUnknown_var*, CATDlgMultiList*>> Lists;
  for (const std::unique_ptr<QKTQueryClassInfo>& pInfo : m_QueryClassInfos)
    if (pInfo && pInfo->m_pResultFrame)
      Lists.emplace_back(&pInfo->m_RepNodes,
                         dynamic_cast<CATDlgMultiList*>(pInfo->m_pResultFrame->GetChildFromChildNumber(0)));
  // The pairs hold plain pointers to member lists, so neither the class infos nor their lists may
  // be replaced while the loop below runs.
  if (m_pResultMultiList) Lists.emplace_back(&m_ResultRepNodes, m_pResultMultiList);
  for (const auto& [pRepNodes, pList] : Lists) {
    // Runs backwards so that a removal does not shift the entries still to be tested.
    for (int i = pRepNodes->Size(); i >= 1; --i) {
      if (!ObjectLeftGraph(spIPdmNodeCont, (*pRepNodes)[i])) continue;
      ForgetContextMenu();  // its items may act on the line that goes
      pRepNodes->RemovePosition(i);
      // The rep node goes even when the view is missing or shorter than the list; only the line is
      // then left alone.
      if (pList && i - 1 < pList->GetLineCount()) pList->ClearLine(i - 1);
    }
  }
  // The class lists show their objects' values as the graph holds them now.
  for (const std::unique_ptr<QKTQueryClassInfo>& pInfo : m_QueryClassInfos) {
    if (!pInfo || !pInfo->m_pResultFrame) continue;
    CATDlgMultiList* pList = dynamic_cast<CATDlgMultiList*>(pInfo->m_pResultFrame->GetChildFromChildNumber(0));
    if (pList && pList->GetLineCount() == pInfo->m_RepNodes.Size())
      QKT_CHECK_HR(FillListWithRepNodeData(pInfo->m_RepNodes, pInfo->m_usClassName, pList, 0), "FillListWithRepNodeData");
  }
  QKT_RETURN_OK;
}

// Empties the active view and its rep nodes. For a class the containers are released too, after
// the rep nodes have left the list; the separate result list has no containers to release here.
HRESULT QKTQueryDialog::ClearActiveResults() {
  QKTDebugUtil debug("QKTQueryDialog::ClearActiveResults", 0);
  CATDlgMultiList* pList = nullptr;
  QKT_CHECK_HR(GetActiveDlgMultiListPtr(&pList), "GetActiveDlgMultiListPtr");
  ForgetContextMenu();
  pList->ClearLine();
  if (m_bShowResultsOnly || !m_pActiveQueryClassInfo) {
    m_ResultRepNodes.RemoveAll();
  } else {
    m_pActiveQueryClassInfo->m_RepNodes.RemoveAll();
    ReleaseContainers(&m_pActiveQueryClassInfo->m_Containers);
  }
  QKT_RETURN_OK;
}

// ---- Buttons ---------------------------------------------------------------------------------

void QKTQueryDialog::OnClearResultList(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTQueryDialog::OnClearResultList", 0);
  // No active list (no class offered): nothing to clear.
  if (FAILED(ClearActiveResults()))
    QKT_TRACE("QKTQueryDialog::OnClearResultList -> pActiveList == NULL, returning !");
}

// Reads the field names with their values, blanks the values and writes them back under the same
// names. Only the form changes: the listed results stay.
void QKTQueryDialog::OnClearAttributeValues(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTQueryDialog::OnClearAttributeValues", 0);
  CATTry {
    QKTFormAttrListCont* pFormAttrListCont = QueryFormOf(m_pActiveQueryClassInfo);
    QKT_ASSERT_THROW(pFormAttrListCont != NULL);
    CATListValCATUnicodeString Names, Values;
    QKT_CHECK_HR_THROW(pFormAttrListCont->GetDialogAttributeValues(&Names, &Values),
                       "pFormAttrListCont->GetDialogAttributeValues");
    for (int i = 1; i <= Values.Size(); ++i) Values[i] = "";
    QKT_CHECK_HR_THROW(pFormAttrListCont->SetDialogAttributeValues(Names, Values),
                       "pFormAttrListCont->SetDialogAttributeValues");
  }
  CATCatch(CATError, pError) { ShowCallbackFailure(pError, __FILE__, __LINE__); }
  CATEndTry;
}

void QKTQueryDialog::OnReplaceExistingCheckButtonModifyed(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTQueryDialog::OnReplaceExistingCheckButtonModifyed", 0);
  CATTry {
    QKT_CHECK_HR_THROW(UpdateReplaceExistingCheckButtonTitle(m_pReplaceExistingDlgCheckButton),
                       "UpdateReplaceExistingCheckButtonTitle");
  }
  CATCatch(CATError, pError) { ShowCallbackFailure(pError, __FILE__, __LINE__); }
  CATEndTry;
}

// The check button is the source of the mode: its state is copied to m_bReplaceExisting and the
// title follows. The next query reads the flag; results already listed do not change when it is
// switched.
HRESULT QKTQueryDialog::UpdateReplaceExistingCheckButtonTitle(CATDlgCheckButton* pDlgCheckButton) {
  QKTDebugUtil debug("QKTQueryDialog::UpdateReplaceExistingCheckButtonTitle", 0);
  QKT_ASSERT(pDlgCheckButton != NULL);
  m_bReplaceExisting = pDlgCheckButton->GetState() == CATDlgCheck ? 1 : 0;
  const char* key = m_bReplaceExisting ? "QKTMainFrame.ButtonFrame.ReplaceExistingCheckButton.Checked"
                                       : "QKTMainFrame.ButtonFrame.ReplaceExistingCheckButton.Unchecked";
  pDlgCheckButton->SetTitle(CATMsgCatalog::BuildMessage("QKTQueryDialog", key, nullptr, 0, ""));
  QKT_RETURN_OK;
}

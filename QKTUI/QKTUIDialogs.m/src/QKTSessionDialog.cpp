// The session dialog: the list-view columns of each PDM class.
#include "QKTSessionDialog.h"

#include <memory>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATDlgEditor.h"
#include "CATDlgFrame.h"
#include "CATDlgPushButton.h"
#include "CATDlgRadioButton.h"
#include "CATDlgSelectorList.h"
#include "CATDlgTabContainer.h"
#include "CATDlgTabPage.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTListViewObject.h"
#include "QKTPromptUtil.h"
#include "QKTQueryDialog.h"
#include "QKTReadAttributesDialog.h"
#include "QKTSchema.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaFormAttr.h"
#include "QKTSchemaFormElement.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

const char* const kSessionCatalog = "QKTSessionDialog";

// Looks iKey up in the dialog's catalog, with an empty text as the default. iParams points to
// iCount values for the message; Select passes one, the class name, and calls without parameters
// pass a null pointer with a count of 0.
CATUnicodeString SessionText(const char* iKey, const CATUnicodeString* iParams = nullptr, int iCount = 0) {
  return CATMsgCatalog::BuildMessage(kSessionCatalog, iKey, iParams, iCount, "");
}

// The same catalog text as a CATString, the form Build hands to the widget constructors, so the
// texts of the tab, titled frames and buttons come from the catalog rather than from the code.
CATString SessionName(const char* iKey) { return CATString(SessionText(iKey).ConvertToChar()); }

// Gives the constructor its parent window; with no application frame the result is null and the
// constructor passes that null on to the base class.
CATDialog* SessionParentWindow() {
  CATApplicationFrame* pFrame = CATApplicationFrame::GetFrame();
  return pFrame ? pFrame->GetApplicationDocument() : nullptr;
}

// The selected line numbers, counted from 0. GetSelect fills a buffer the caller has sized, so the
// count is read first; with nothing selected the call is skipped and the vector stays empty, which
// callers must test before using rows[0].
std::vector<int> SelectedRows(const CATDlgSelectorList* pList) {
  std::vector<int> rows(static_cast<size_t>(pList->GetSelectCount()));
  if (!rows.empty()) pList->GetSelect(rows.data(), static_cast<int>(rows.size()));
  return rows;
}

CATUnicodeString LineText(const CATDlgSelectorList* pList, int iRow) {
  CATUnicodeString usText;
  pList->GetLine(usText, iRow);
  return usText;
}

// The display text of the name: the element of the display list where the name list first
// holds the name, empty when it holds none.
CATUnicodeString DisplayOf(const CATListValCATUnicodeString& iNames, const CATListValCATUnicodeString& iDisplays,
                           const CATUnicodeString& iusName) {
  // Locate counts from 1 and gives 0 for a name it does not find. The size test covers a display
  // list shorter than the name list: a name at position 3 with only two displays gives an empty
  // text instead of a read past the end.
  const int pos = iNames.Locate(iusName);
  return (pos && pos <= iDisplays.Size()) ? iDisplays[pos] : CATUnicodeString();
}

}  // namespace

// Creates no widgets and reads no schema; that is Build's work. The pointers start as null because
// several handlers test them before use and leave early when a widget is not there.
QKTSessionDialog::QKTSessionDialog()
    : QKTDialog(SessionParentWindow(), "QKTSessionDialog", 0x10400201),
      m_pSchema(nullptr),
      m_pTabContainer(nullptr),
      m_pTabPage(nullptr),
      m_pMainFrame(nullptr),
      m_pViewFrame(nullptr),
      m_pViewRadio(nullptr),
      m_pListViewRadio(nullptr),
      m_pRelationsRadio(nullptr),
      m_pClassFrame(nullptr),
      m_pSelectListClasses(nullptr),
      m_pSelectedClass(nullptr),
      m_pAttributeFrame(nullptr),
      m_pSelectListAttributes(nullptr),
      m_pMoveFrame(nullptr),
      m_pAddButton(nullptr),
      m_pRemoveButton(nullptr),
      m_pSelectedClassCustom(nullptr),
      m_pSelectListAttributesCustom(nullptr),
      m_pOrderFrame(nullptr),
      m_pUpButton(nullptr),
      m_pDownButton(nullptr),
      m_pResetButton(nullptr),
      m_pPreviewButton(nullptr) {}

QKTSessionDialog::~QKTSessionDialog() {
  // The widgets are the dialog's children and go with it; the schema is not ours.
  m_pSchema = nullptr;
}

// Walks the chain of message resources from the most specific to the most general. Level 0 is this
// dialog, level 1 the shared QKTDialog texts, and from level 2 on the question goes to
// CATDlgDialog with its count started again at 0, so level 3 here is level 1 there. The offset
// must change if a level is added above.
CATString QKTSessionDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTSessionDialog";
  if (iLevel == 1) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 2);
}

// Fetches the schema, creates the widgets parent before child, fills the class list, sets the
// radio buttons and only then attaches the callbacks. The order matters: ClassListInit asserts the
// schema and the three lists, the callback table asks each widget for its notification, and a
// radio button set before its callback exists cannot run AttributeSensitivity and write the
// list-view mode back.
void QKTSessionDialog::Build() {
  QKTDebugUtil debug("QKTSessionDialog::Build", 0);
  CATTry {
    QKT_CHECK_HR_THROW(QKTSchemaUtil::GetCurrentSchemaPtr(&m_pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
    QKT_ASSERT_THROW(m_pSchema != NULL);

    m_pTabContainer = new CATDlgTabContainer(this, "pTabContainer", 0);
    m_pTabContainer->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    m_pTabPage = new CATDlgTabPage(m_pTabContainer, SessionName("AttributeTab"), 1);
    m_pMainFrame = new CATDlgFrame(m_pTabPage, "Attr", 0x80001);
    m_pMainFrame->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    m_pViewFrame = new CATDlgFrame(m_pMainFrame, SessionName("Views"), 1);
    m_pViewFrame->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    m_pViewFrame->SetVisibility(CATDlgHide);
    m_pClassFrame = new CATDlgFrame(m_pMainFrame, SessionName("Classes"), 1);
    m_pClassFrame->SetGridConstraints(1, 0, 1, 1, CATDlgAllSides);
    m_pAttributeFrame = new CATDlgFrame(m_pMainFrame, SessionName("Attributes"), 1);
    m_pAttributeFrame->SetGridConstraints(1, 1, 1, 1, CATDlgAllSides);
    m_pMoveFrame = new CATDlgFrame(m_pAttributeFrame, "pFrameAttributeMove", 0x80001);
    m_pMoveFrame->SetGridConstraints(1, 1, 1, 1, CATDlgAllSides);
    m_pOrderFrame = new CATDlgFrame(m_pAttributeFrame, "pFrameAttributeSet", 0x80001);
    m_pOrderFrame->SetGridConstraints(1, 3, 1, 1, CATDlgAllSides);
    m_pViewRadio = new CATDlgRadioButton(m_pViewFrame, SessionName("QKTView"), 0);
    m_pViewRadio->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    m_pListViewRadio = new CATDlgRadioButton(m_pViewFrame, SessionName("ListView"), 0);
    m_pListViewRadio->SetGridConstraints(0, 1, 1, 1, CATDlgAllSides);
    m_pRelationsRadio = new CATDlgRadioButton(m_pViewFrame, SessionName("ShowRelations"), 0);
    m_pRelationsRadio->SetGridConstraints(1, 1, 1, 1, CATDlgAllSides);
    m_pSelectListClasses = new CATDlgSelectorList(m_pClassFrame, "Classes", 0);
    m_pSelectListClasses->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    m_pResetButton = new CATDlgPushButton(m_pClassFrame, SessionName("ResetAll"), 0);
    m_pResetButton->SetGridConstraints(1, 0, 1, 1, CATDlgAllSides);
    m_pSelectedClass = new CATDlgEditor(m_pAttributeFrame, "pSelectedClass", 0x4000000);
    m_pSelectedClass->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    m_pSelectListAttributes = new CATDlgSelectorList(m_pAttributeFrame, "pSelectListAttributes", 0x40000);
    m_pSelectListAttributes->SetGridConstraints(1, 0, 1, 1, CATDlgAllSides);
    m_pAddButton = new CATDlgPushButton(m_pMoveFrame, SessionName("AddButton"), 0);
    m_pAddButton->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    m_pRemoveButton = new CATDlgPushButton(m_pMoveFrame, SessionName("RemoveButton"), 0);
    m_pRemoveButton->SetGridConstraints(1, 0, 1, 1, CATDlgAllSides);
    m_pSelectedClassCustom = new CATDlgEditor(m_pAttributeFrame, "pSelectedClassCustom", 0x4000000);
    m_pSelectedClassCustom->SetGridConstraints(0, 2, 1, 1, CATDlgAllSides);
    m_pSelectListAttributesCustom = new CATDlgSelectorList(m_pAttributeFrame, "pSelectListAttributesCustom", 0x40000);
    m_pSelectListAttributesCustom->SetGridConstraints(1, 2, 1, 1, CATDlgAllSides);
    m_pPreviewButton = new CATDlgPushButton(m_pAttributeFrame, SessionName("PreviewButton"), 0);
    m_pPreviewButton->SetGridConstraints(2, 2, 1, 1, CATDlgAllSides);
    m_pUpButton = new CATDlgPushButton(m_pOrderFrame, SessionName("UpButton"), 0);
    m_pUpButton->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    m_pDownButton = new CATDlgPushButton(m_pOrderFrame, SessionName("DownButton"), 0);
    m_pDownButton->SetGridConstraints(1, 0, 1, 1, CATDlgAllSides);

    QKT_CHECK_HR_THROW(ClassListInit(0), "QKTSessionDialog::ClassListInit");
    if (IsListViewSelected())
      m_pListViewRadio->SetState(CATDlgCheck, 1);
    else
      m_pViewRadio->SetState(CATDlgCheck, 1);

    struct Binding {
      // One row per callback: who sends, what is sent, which handler runs and with which number.
      // The rows read the widget pointers as the table is built, so a new row needs its widget
      // created earlier in Build.
      CATCommand* source;
      CATNotification* notification;
      // The handlers are members of this class, so each is cast to the base command's member
      // pointer type; a handler must therefore keep the signature of three parameters: command,
      // notification and client data.
      CATCommandMethod method;
      // A small action number, not an address: it travels in the client data pointer and the
      // handler casts it back to long. It lets one handler serve several widgets, so AttributeSet
      // gets 1 for Up, 2 for Down, 3 for Reset, 4 for a selection in the left list and 5 for one
      // in the right list. Both sides must be changed together.
      long data;
    };
    typedef QKTSessionDialog S;
    const Binding bindings[] = {
        {this, GetDiaCLOSENotification(), static_cast<CATCommandMethod>(&S::Exit), 0},
        {this, GetWindCloseNotification(), static_cast<CATCommandMethod>(&S::Exit), 0},
        {m_pViewRadio, m_pViewRadio->GetRadBModifyNotification(), static_cast<CATCommandMethod>(&S::AttributeSensitivity), 1},
        {m_pListViewRadio, m_pListViewRadio->GetRadBModifyNotification(),
         static_cast<CATCommandMethod>(&S::AttributeSensitivity), 2},
        {m_pRelationsRadio, m_pRelationsRadio->GetRadBModifyNotification(),
         static_cast<CATCommandMethod>(&S::AttributeSensitivity), 2},
        {m_pSelectListClasses, m_pSelectListClasses->GetListSelectNotification(), static_cast<CATCommandMethod>(&S::Select), 1},
        {m_pAddButton, m_pAddButton->GetPushBActivateNotification(), static_cast<CATCommandMethod>(&S::AttributeMove), 1},
        {m_pRemoveButton, m_pRemoveButton->GetPushBActivateNotification(), static_cast<CATCommandMethod>(&S::AttributeMove), 2},
        {m_pUpButton, m_pUpButton->GetPushBActivateNotification(), static_cast<CATCommandMethod>(&S::AttributeSet), 1},
        {m_pDownButton, m_pDownButton->GetPushBActivateNotification(), static_cast<CATCommandMethod>(&S::AttributeSet), 2},
        {m_pResetButton, m_pResetButton->GetPushBActivateNotification(), static_cast<CATCommandMethod>(&S::AttributeSet), 3},
        {m_pPreviewButton, m_pPreviewButton->GetPushBActivateNotification(),
         static_cast<CATCommandMethod>(&S::AttributePreview), 0},
        {m_pSelectListAttributes, m_pSelectListAttributes->GetListSelectNotification(),
         static_cast<CATCommandMethod>(&S::AttributeSet), 4},
        {m_pSelectListAttributesCustom, m_pSelectListAttributesCustom->GetListSelectNotification(),
         static_cast<CATCommandMethod>(&S::AttributeSet), 5},
    };
    for (const Binding& b : bindings)
      AddCallbackId(AddAnalyseNotificationCB(b.source, b.notification, b.method, reinterpret_cast<CATCommandClientData>(b.data)));
  }
  CATCatch(CATError, pError) {
    // A dialog built unseen must not put a message in front of the user, so the failure is only
    // traced.
    if (m_bBuiltUnseen)
      QKT_TRACE("QKTSessionDialog::Build -> built unseen, failure left to the caller: [" + pError->GetNLSMessage() + "]");
    else
      QKT_SHOW_FAILURE(pError);
    // Runs whether or not the failure was shown: a partly built dialog is not kept, so a caller
    // must not go on using it after a failed Build.
    RequestDelayedDestruction();
  }
  CATEndTry;
}

// Makes sure a column collection exists, empties the three lists and refills the class list. The
// collection is shared by session dialogs and outlives this one, since the destructor leaves it
// alone. A non-zero bNewCollection counts only while no collection is held: it then discards what
// the settings gave and starts afresh. With a collection in place the flag has no effect, which is
// why AttributeSet resets the collection before calling here.
HRESULT QKTSessionDialog::ClassListInit(unsigned char bNewCollection) {
  QKTDebugUtil debug("QKTSessionDialog::ClassListInit", 0);
  // Tells FillClassList whether to fill in the default columns. It stays 0 for a collection kept
  // from before or loaded from the settings, so the user's own choice of columns is not appended
  // to again.
  unsigned char bNew = 0;
  if (!s_pQKTListViewObjectCollection) {
    const unsigned char bLoaded = GetListViewCollectionFromCATSettings();
    // Three outcomes when no collection was held: loaded and no new one asked for keeps the loaded
    // one; not loaded, or a new one asked for, ends with an empty collection and bNew set to 1.
    if (!bLoaded || bNewCollection) {
      ResetListViewCollection();
      s_pQKTListViewObjectCollection = new QKTListViewObjectCollection();
      bNew = 1;
    }
  }
  HRESULT rc = S_OK;
  CATTry {
    QKT_ASSERT_THROW(m_pSelectListClasses);
    QKT_ASSERT_THROW(m_pSelectListAttributes);
    QKT_ASSERT_THROW(m_pSelectListAttributesCustom);
    QKT_ASSERT_THROW(m_pSchema);
    m_pSelectListClasses->ClearLine();
    m_pSelectListAttributes->ClearLine();
    m_pSelectListAttributesCustom->ClearLine();
    rc = FillClassList(bNew);
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    // This path ends the dialog itself and also returns a failure, so the caller learns that the
    // lists are not usable.
    RequestDelayedDestruction();
    QKT_RETURN_FAIL;
  }
  CATEndTry;
  return rc;
}

// Adds one line for each schema class that allows the Query action, and ties it to that class's
// object in the collection. In a new collection each attribute relevant to list views goes into
// ATTRIBUTESCUSTOM, the shown columns, and none into ATTRIBUTES, the columns left out; a fresh
// start thus shows all of them, in form order.
HRESULT QKTSessionDialog::FillClassList(unsigned char bNewCollection) {
  const int count = m_pSchema->GetObjectCount();
  // Schema objects and form elements are counted from 1 up to and including the count, unlike the
  // lines of the selector lists.
  for (int i = 1; i <= count; ++i) {
    QKTSchemaObject* pSchemaObjectForList = nullptr;
    QKT_CHECK_HR(m_pSchema->GetObjectPtr(i, &pSchemaObjectForList), "m_pSchema->GetObjectPtr");
    QKT_ASSERT(pSchemaObjectForList != NULL);
    QKTSchemaObject* pSchemaObject = pSchemaObjectForList;
    if (!pSchemaObject->IsAction("Query")) continue;
    const CATUnicodeString& usName = pSchemaObject->GetName();
    // The list shows this translated text while the collection is keyed by usName. The text is
    // stored as CLASSNAMEDISPLAY on each fill, also for a loaded collection, because Select finds
    // the class by comparing it with the chosen line.
    const CATUnicodeString usText = QKTSchemaUtil::GetCurrentSchemaNlsString(pSchemaObject->GetDisplayName());
    m_pSelectListClasses->SetLine(usText);
    // A collection kept or loaded already reuses the class's object; a new one gets one each.
    QKTListViewObject* pListViewObject =
        bNewCollection ? nullptr : s_pQKTListViewObjectCollection->GetObject(usName);
    if (!pListViewObject) pListViewObject = s_pQKTListViewObjectCollection->AddNewObject(usName);
    QKT_ASSERT(pListViewObject);
    pListViewObject->SetValue("CLASSNAMEDISPLAY", usText);

    QKTSchemaForm* pSchemaForm = nullptr;
    QKT_CHECK_HR(pSchemaObject->GetFormPtr(CATUnicodeString("Query"), &pSchemaForm), "pSchemaObject->GetFormPtr");
    QKT_ASSERT(pSchemaForm != NULL);
    for (int e = 1; e <= pSchemaForm->GetFormElementCount(); ++e) {
      QKTSchemaFormElement* pFormElement = nullptr;
      pSchemaForm->GetFormElementPtr(e, &pFormElement);  // the element is tested next
      QKT_ASSERT(pFormElement);
      if (!pFormElement->IsAttribute()) continue;
      QKTSchemaFormAttr* pFormAttr = nullptr;
      QKT_CHECK_HR(pFormElement->GetAttributeElement(&pFormAttr), "pForm->GetAttributeElement");
      QKT_ASSERT(pFormAttr);
      const CATUnicodeString& usAttributeName = pFormAttr->GetName();
      QKT_ASSERT(usAttributeName != "");
      // Attributes not marked for list views are left out of both column lists, so the user cannot
      // pick them in this dialog.
      if (pFormAttr->GetListViewRelevant() != "true") continue;
      CATUnicodeString usDisplay = pFormAttr->GetDisplayName();
      // The catalog is asked only when the attribute has a display name. If there is none, or the
      // lookup gives an empty text, the next line falls back to the attribute's own name, so a
      // column title is not left blank.
      if (!usDisplay.IsNull()) usDisplay = QKTSchemaUtil::GetCurrentSchemaNlsString(usDisplay);
      if (usDisplay.IsNull()) usDisplay = usAttributeName;
      // Name and display text are appended in the same step so that position i of one list belongs
      // to position i of the other. DisplayOf and the swaps in AttributeSet depend on that
      // pairing; any change to one list has to be made to the other.
      if (bNewCollection) {
        pListViewObject->AppendValueToList("ATTRIBUTESCUSTOM", usAttributeName);
        pListViewObject->AppendValueToList("ATTRIBUTESCUSTOMDISPLAY", usDisplay);
      }
    }
  }
  QKT_RETURN_OK;
}

// Turns the chosen class line into the dialog's current class and fills both attribute lists from
// its object. The lines carry attribute names, not display texts, because AttributeMove and
// AttributeSet use a line's text to find the column in the collection.
void QKTSessionDialog::Select(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTSessionDialog::Select", 0);
  if (!m_pSelectListClasses) return;
  const std::vector<int> rows = SelectedRows(m_pSelectListClasses);
  const CATUnicodeString usText = rows.empty() ? CATUnicodeString() : LineText(m_pSelectListClasses, rows[0]);
  QKTListViewObject* pObject = nullptr;
  if (s_pQKTListViewObjectCollection) {
    for (int i = 1; i <= s_pQKTListViewObjectCollection->GetObjectCount() && !pObject; ++i) {
      QKTListViewObject* pCandidate = s_pQKTListViewObjectCollection->GetObjectAt(i);
      // The loop stops at the first object with this display text, and the class name is then
      // taken from the object, not from the line.
      if (pCandidate->GetValue("CLASSNAMEDISPLAY") == usText) pObject = pCandidate;
    }
  }
  const CATUnicodeString usClass = pObject ? pObject->GetClassName() : CATUnicodeString();
  m_pSelectedClass->SetText(SessionText("AttrNotSelectInfo", &usClass, 1));
  // This editor holds the bare class name and doubles as the key the other handlers read back,
  // whereas the left editor holds a whole message. When no class matches it is emptied, which
  // makes AttributeMove and AttributePreview return without doing anything.
  m_pSelectedClassCustom->SetText(usClass);
  m_pSelectListAttributes->ClearLine();
  m_pSelectListAttributesCustom->ClearLine();
  if (!pObject) return;
  for (const CATUnicodeString& usName : pObject->GetValueAsList("ATTRIBUTES")) m_pSelectListAttributes->SetLine(usName);
  for (const CATUnicodeString& usName : pObject->GetValueAsList("ATTRIBUTESCUSTOM"))
    m_pSelectListAttributesCustom->SetLine(usName);
}

// Moves the selected attributes between the left list and the right one, for action 1 (Add) and 2
// (Remove), and makes the same change in the shared collection. The move takes effect at once;
// there is no separate step to apply it.
void QKTSessionDialog::AttributeMove(CATCommand*, CATNotification*, CATCommandClientData iData) {
  QKTDebugUtil debug("QKTSessionDialog::AttributeMove", 0);
  if (!m_pSelectedClassCustom || !s_pQKTListViewObjectCollection) return;
  const CATUnicodeString usClass = m_pSelectedClassCustom->GetText();
  if (usClass.IsNull()) return;
  QKTListViewObject* pObject = s_pQKTListViewObjectCollection->GetObject(usClass);
  if (!pObject) return;
  // The four lists are read before anything moves. DisplayOf needs the name and display lists
  // still matching each other, while the loops below remove entries from the object one at a time.
  const CATListValCATUnicodeString names = pObject->GetValueAsList("ATTRIBUTES");
  const CATListValCATUnicodeString displays = pObject->GetValueAsList("ATTRIBUTESDISPLAY");
  const CATListValCATUnicodeString customNames = pObject->GetValueAsList("ATTRIBUTESCUSTOM");
  const CATListValCATUnicodeString customDisplays = pObject->GetValueAsList("ATTRIBUTESCUSTOMDISPLAY");
  const long action = reinterpret_cast<long>(iData);
  // Exit reads this flag to decide whether the query dialog has to catch up with the new columns.
  if (action == 1 || action == 2) m_bColumnsChanged = true;
  if (action == 1) {
    std::vector<int> columns = SelectedRows(m_pSelectListAttributesCustom);
    const bool bAfterColumn = !columns.empty();
    int p = bAfterColumn ? columns[0] : 0;
    // The selection is read again on each pass because removing a line shifts those below it,
    // which would make row numbers collected earlier point at the wrong lines. Each pass clears
    // the selected line it handled, so the loop ends once none is left.
    for (std::vector<int> rows = SelectedRows(m_pSelectListAttributes); !rows.empty();
         rows = SelectedRows(m_pSelectListAttributes)) {
      const int g = rows[0];
      const CATUnicodeString usName = LineText(m_pSelectListAttributes, g);
      const CATUnicodeString usDisplay = DisplayOf(names, displays, usName);
      // Another session dialog may have shown the column already: it is not added twice.
      const bool bShown = customNames.Locate(usName) != 0;
      if (!bAfterColumn) {
        m_pSelectListAttributesCustom->SetLine(usName);
        if (!bShown) {
          pObject->AppendValueToList("ATTRIBUTESCUSTOM", usName);
          pObject->AppendValueToList("ATTRIBUTESCUSTOMDISPLAY", usDisplay);
        }
      } else {
        ++p;
        m_pSelectListAttributesCustom->SetLine(usName, p, CATDlgDataAdd);
        if (!bShown) {
          pObject->InsertValueInList("ATTRIBUTESCUSTOM", usName, p);
          pObject->InsertValueInList("ATTRIBUTESCUSTOMDISPLAY", usDisplay, p);
        }
      }
      // The line goes from the left list only after its text has been read and placed on the
      // right; g would then refer to another line.
      m_pSelectListAttributes->ClearLine(g);
      if (names.Locate(usName)) {
        pObject->RemoveValueFromList("ATTRIBUTES", usName);
        pObject->RemoveValueFromList("ATTRIBUTESDISPLAY", usDisplay);
      }
    }
  } else if (action == 2) {
    // Same pattern as for adding: take the first selected line, move it, ask again. Removed
    // columns go to the end of the left list, so removing and adding again does not restore a
    // column's old place.
    for (std::vector<int> rows = SelectedRows(m_pSelectListAttributesCustom); !rows.empty();
         rows = SelectedRows(m_pSelectListAttributesCustom)) {
      const int f = rows[0];
      const CATUnicodeString usName = LineText(m_pSelectListAttributesCustom, f);
      const CATUnicodeString usDisplay = DisplayOf(customNames, customDisplays, usName);
      m_pSelectListAttributes->SetLine(usName);
      m_pSelectListAttributesCustom->ClearLine(f);
      // Another session dialog may have taken the column out already: it is not listed twice.
      if (!names.Locate(usName)) {
        pObject->AppendValueToList("ATTRIBUTES", usName);
        pObject->AppendValueToList("ATTRIBUTESDISPLAY", usDisplay);
      }
      if (customNames.Locate(usName)) {
        pObject->RemoveValueFromList("ATTRIBUTESCUSTOM", usName);
        pObject->RemoveValueFromList("ATTRIBUTESCUSTOMDISPLAY", usDisplay);
      }
    }
  }
}

// Serves the Up, Down and Reset buttons and also the selection events of both attribute lists,
// told apart by the action number.
void QKTSessionDialog::AttributeSet(CATCommand*, CATNotification*, CATCommandClientData iData) {
  QKTDebugUtil debug("QKTSessionDialog::AttributeSet", 0);
  const long action = reinterpret_cast<long>(iData);
  if (action == 1 || action == 2 || action == 3) m_bColumnsChanged = true;
  if (!m_pSelectListAttributesCustom || !m_pSelectListAttributes) return;
  if (action == 1 || action == 2) {
    // Without an object for the current class, Up and Down still move the lines on screen but
    // leave the collection as it is.
    QKTListViewObject* pObject = (s_pQKTListViewObjectCollection && m_pSelectedClassCustom)
                                     ? s_pQKTListViewObjectCollection->GetObject(m_pSelectedClassCustom->GetText())
                                     : nullptr;
    std::vector<int> rows = SelectedRows(m_pSelectListAttributesCustom);
    const int n = m_pSelectListAttributesCustom->GetLineCount();
    std::vector<int> selected;
    // Exchanges two lines on screen and the matching columns in the collection. Both texts are
    // read before either line is written, since the first write would lose one of them. Callers
    // pass the upper line as a, which the position test below relies on.
    auto swapLines = [&](int a, int b) {
      const CATUnicodeString usA = LineText(m_pSelectListAttributesCustom, a);
      const CATUnicodeString usB = LineText(m_pSelectListAttributesCustom, b);
      m_pSelectListAttributesCustom->SetLine(usB, a, CATDlgDataModify);
      m_pSelectListAttributesCustom->SetLine(usA, b, CATDlgDataModify);
      if (pObject) {
        // The columns are found by name, and change places only while the upper one is still
        // above the other: another session dialog may have changed the class's columns since
        // this one filled its list, and no column may move other than as the user chose.
        const CATListValCATUnicodeString columns = pObject->GetValueAsList("ATTRIBUTESCUSTOM");
        // Positions come from the collection rather than from the line numbers, and are used for
        // both the name and the display list so that the pairs stay together.
        const int posA = columns.Locate(usA), posB = columns.Locate(usB);
        if (posA && posB && posA < posB) {
          pObject->SwapValuesInList("ATTRIBUTESCUSTOM", posA, posB);
          pObject->SwapValuesInList("ATTRIBUTESCUSTOMDISPLAY", posA, posB);
        }
      }
    };
    // A chosen line that cannot move (the first for Up, the last for Down, or one whose
    // neighbour is a chosen line that stays) stays where it is, selected.
    if (action == 1) {
      int firstFree = 0;
      for (int r : rows) {
        if (r > firstFree) {
          swapLines(r - 1, r);
          selected.push_back(r - 1);
        } else {
          selected.push_back(r);
          firstFree = r + 1;
        }
      }
    } else {
      int lastFree = n - 1;
      for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int r = *it;
        if (r < lastFree) {
          swapLines(r, r + 1);
          selected.push_back(r + 1);
        } else {
          selected.push_back(r);
          lastFree = r - 1;
        }
      }
    }
    // The moved lines are the selection, and only they: the next Up or Down moves them again.
    m_pSelectListAttributesCustom->ClearSelect();
    m_pSelectListAttributesCustom->SetSelect(selected.data(), static_cast<int>(selected.size()), 1);
  } else if (action == 3) {
    const CATBoolean bYes =
        QKTPromptUtil::ConfirmBoxYesNo(SessionText("ResetBoxTitle"), SessionText("ResetBoxMessage"), CATUnicodeString());
    if (bYes && s_pQKTListViewObjectCollection) {
      // The old collection has to go first, because ClassListInit makes a new one only when none
      // is held. Afterwards each class is back to its default columns, and the lists start empty
      // of any class's attributes until one is selected.
      ResetListViewCollection();
      ClassListInit(1);  // a failure has been shown and ends the dialog
    }
  } else if (action == 4) {
    // Choosing attributes on the left drops the selection on the right, so a plain Add appends at
    // the end. To add after a given column, the user picks the attributes first and then that
    // column.
    m_pSelectListAttributesCustom->ClearSelect();
  } else if (action == 5) {
    // A single selected column leaves the left selection alone, since it may be the place to add
    // after. Two or more cannot mark one place, so the left selection is dropped.
    if (m_pSelectListAttributesCustom->GetSelectCount() > 1) m_pSelectListAttributes->ClearSelect();
  }
}

// Action 1, the plain view, disables the column widgets; action 2, sent by the list-view and
// relations buttons alike, enables them. The choice is also stored through SetListViewMode as 0 or
// 1; numbers other than 1 and 2 change nothing.
void QKTSessionDialog::AttributeSensitivity(CATCommand*, CATNotification*, CATCommandClientData iData) {
  QKTDebugUtil debug("QKTSessionDialog::AttributeSensitivity", 0);
  const long action = reinterpret_cast<long>(iData);
  if (action != 1 && action != 2) return;
  const CATULong state = action == 1 ? CATDlgDisable : CATDlgEnable;
  CATDialog* const widgets[] = {m_pClassFrame,     m_pSelectListAttributes, m_pAddButton,  m_pRemoveButton,
                                m_pSelectListAttributesCustom, m_pUpButton, m_pDownButton, m_pPreviewButton};
  for (CATDialog* pWidget : widgets)
    if (pWidget) pWidget->SetSensitivity(state);
  SetListViewMode(action == 1 ? 0 : 1);
}

// Opens an attributes dialog for the current class with an empty component, so only the class's
// columns matter. It reads the class name from the right-hand editor and does nothing while that
// is empty. No pointer to the new dialog is kept here.
void QKTSessionDialog::AttributePreview(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTSessionDialog::AttributePreview", 0);
  CATTry {
    const CATUnicodeString usClass = m_pSelectedClassCustom ? m_pSelectedClassCustom->GetText() : CATUnicodeString();
    if (usClass.IsNull()) return;
    QKT_ASSERT_THROW(s_pQKTListViewObjectCollection);
    QKTListViewObject* pListViewObject = s_pQKTListViewObjectCollection->GetObject(usClass);
    QKT_ASSERT_THROW(pListViewObject != NULL);
    QKTReadAttributesDialog* pAttributesDialog = new QKTReadAttributesDialog();
    QKT_ASSERT_THROW(pAttributesDialog != NULL);
    pAttributesDialog->Build(CATBaseUnknown_var(), usClass, 1);  // preview cannot fail but for its widgets
    pAttributesDialog->SetVisibility(CATDlgShow);
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

// Handles both the Close button and the closing of the window. Column changes are already in the
// collection by now, so closing has no way to undo them; what is left is to bring the query dialog
// up to date.
void QKTSessionDialog::Exit(CATCommand*, CATNotification* iNotif, CATCommandClientData) {
  QKTDebugUtil debug("QKTSessionDialog::Exit", 0);
  if (m_bColumnsChanged) {
    // The query dialog kept between queries has its result lists made with the columns of
    // then; a hidden one goes, so that the next query shows the columns chosen here, and a
    // shown one lists its results anew under the columns chosen here.
    QKTQueryDialog* pQueryDialog = nullptr;
    // The pointer starts as null, so with no query dialog kept both branches below are skipped.
    QKTUserInterfaceUtil::GetQueryDialog(&pQueryDialog);
    if (pQueryDialog && pQueryDialog->GetVisibility() != CATDlgShow) {
      // The stored pointer is cleared before the dialog is asked to go, so that nobody fetches a
      // dialog that is about to be destroyed.
      QKTUserInterfaceUtil::SetQueryDialog(nullptr);
      pQueryDialog->RequestDelayedDestruction();
    } else if (pQueryDialog) {
      // A failure is traced: the next query lists them under the right titles all the same.
      QKT_CHECK_HR_TRACE(pQueryDialog->UpdateLinesFromGraph(), "QKTQueryDialog::UpdateLinesFromGraph");
    }
  }
  // Destruction is delayed, not immediate, which is what lets the next line still use this dialog
  // to reach its father and pass the closing notification on. With no father or no notification
  // nothing is sent.
  RequestDelayedDestruction();
  if (GetFather() && iNotif) SendNotification(GetFather(), iNotif);
}

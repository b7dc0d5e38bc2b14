// The read-attributes dialog.
#include "QKTReadAttributesDialog.h"

#include "CATApplicationFrame.h"
#include "CATDlgFrame.h"
#include "CATDlgMultiList.h"
#include "CATError.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTSessionDialog.h"
#include "QKTUserInterfaceUtil.h"

namespace {
// Shows the string attributes of one node in a list with a column for each attribute, or just the
// column titles in a preview. Build does the work: it creates the list, takes the names and titles
// set up for the class, falls back on the node's own attribute names, evens out the two lists and
// then fills in the values. The callbacks are connected at its end. OK, Cancel and closing the
// window all request the delayed destruction and pass their notification to the father. The parent
// is the application's document window, or null when there is no frame.
CATDialog* ReadAttributesParentWindow() {
  CATApplicationFrame* pFrame = CATApplicationFrame::GetFrame();
  return pFrame ? pFrame->GetApplicationDocument() : nullptr;
}
}  // namespace

// Only the empty dialog is made here. The widget pointers stay null until Build, which has to run
// before there is a list to show.
QKTReadAttributesDialog::QKTReadAttributesDialog()
    : QKTDialog(ReadAttributesParentWindow(), "QKTReadAttributesDialog", 0x2000001),
      m_pListFrame(nullptr),
      m_pDlgMultiList(nullptr) {}

QKTReadAttributesDialog::~QKTReadAttributesDialog() {
  // The widgets are the dialog's children and go with it.
  m_pDlgMultiList = nullptr;
  m_pListFrame = nullptr;
}

// Two names are answered here, so the base class is asked with the level less 2: level 2 becomes
// its 0.
CATString QKTReadAttributesDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTReadAttributesDialog";
  if (iLevel == 1) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 2);
}

// The node is read only when bPreviewOnly is 0; a preview needs just the class name.
HRESULT QKTReadAttributesDialog::Build(const CATBaseUnknown_var& ispNode, const CATUnicodeString& iusClassName,
                                       unsigned char bPreviewOnly) {
  QKTDebugUtil debug("QKTReadAttributesDialog::Build", 0);
  m_pListFrame = new CATDlgFrame(this, "List", 0x80001);
  m_pListFrame->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
  m_pDlgMultiList = new CATDlgMultiList(m_pListFrame, "AttributeList", 0);
  m_pDlgMultiList->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
  QKT_ASSERT(m_pDlgMultiList != NULL);

  // The two lists belong together by position: title i heads the column of name i. They can differ
  // in length, which is evened out below.
  CATListValCATUnicodeString names = QKTSessionDialog::GetCustomAttributes(iusClassName);
  CATListValCATUnicodeString titles = QKTSessionDialog::GetCustomAttributeDisplays(iusClassName);
  if (!bPreviewOnly) {
    // Assigning to the interface handle asks the node for that interface, and the check below
    // stops a node that does not offer it.
    m_spINodeAttributes = ispNode;
    QKT_CHECK_VAR(m_spINodeAttributes);
    // This fallback needs the node, so a preview of a class without configured names ends with no
    // columns at all.
    if (names.Size() == 0) {
      QKT_CHECK_HR(m_spINodeAttributes->GetStringAttributeNames(&names), "m_spINodeAttributes->GetStringAttributeNames");
      // Without list-view columns each column is titled with the attribute's name.
      titles = names;
    }
  }
  // One title per column: a header list shorter than the names leaves the rest untitled.
  while (titles.Size() < names.Size()) titles.Append(CATUnicodeString());
  while (titles.Size() > names.Size()) titles.RemovePosition(titles.Size());
  // Both lists now have the same length. With three names and one title, two empty titles were
  // appended; with two names and four titles, positions 4 and then 3 were removed.
  m_pDlgMultiList->SetColumnTitles(titles);

  if (!bPreviewOnly) {
    for (int i = 1; i <= names.Size(); ++i) {
      CATUnicodeString usValue;
      QKT_CHECK_HR(m_spINodeAttributes->GetStringAttributeValue(names[i], &usValue, 0, 1),
                   "m_spINodeAttributes->GetStringAttributeValue");
      // Names count from 1 and columns from 0, so the third name fills column 2. Each column gets
      // one item, and together they form a single row.
      m_pDlgMultiList->SetColumnItem(i - 1, usValue, 0, CATDlgDataAdd);
    }
  }
  m_pDlgMultiList->SetVisibleTextWidth(40);

  // Cancel and the window's close button share OnCancel, so both ways out end the dialog alike.
  AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCANCELNotification(),
                                         static_cast<CATCommandMethod>(&QKTReadAttributesDialog::OnCancel), NULL));
  AddCallbackId(AddAnalyseNotificationCB(this, GetDiaOKNotification(),
                                         static_cast<CATCommandMethod>(&QKTReadAttributesDialog::OnOk), NULL));
  AddCallbackId(AddAnalyseNotificationCB(this, GetWindCloseNotification(),
                                         static_cast<CATCommandMethod>(&QKTReadAttributesDialog::OnCancel), NULL));
  AddCallbackId(AddAnalyseNotificationCB(m_pDlgMultiList, m_pDlgMultiList->GetListSelectNotification(),
                                         static_cast<CATCommandMethod>(&QKTReadAttributesDialog::OnColumnSelected),
                                         NULL));
  QKT_RETURN_OK;
}

// Nothing is written back to the node: OK only ends the dialog and differs from OnCancel in the
// notification that the father receives.
void QKTReadAttributesDialog::OnOk(CATCommand*, CATNotification* iNotif, CATCommandClientData) {
  QKTDebugUtil debug("QKTReadAttributesDialog::OnOk", 0);
  RequestDelayedDestruction();
  if (GetFather() && iNotif) SendNotification(GetFather(), iNotif);
}

void QKTReadAttributesDialog::OnCancel(CATCommand*, CATNotification* iNotif, CATCommandClientData) {
  QKTDebugUtil debug("QKTReadAttributesDialog::OnCancel", 0);
  RequestDelayedDestruction();
  if (GetFather() && iNotif) SendNotification(GetFather(), iNotif);
}

void QKTReadAttributesDialog::OnColumnSelected(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTReadAttributesDialog::OnColumnSelected", 0);
  // The list is read-only: a click in it changes nothing.
}

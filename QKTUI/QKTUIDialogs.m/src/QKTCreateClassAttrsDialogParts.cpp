// The class attributes dialog of a part synchronization: the choice of the corresponding part in
// its combo box, the part picker, the dialog's title, and the forms written as dialog XML.
#include "CATDlgCombo.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTCreateClassAttrsDialog.h"
#include "QKTDebugUtil.h"
#include "QKTDialogAttributeList.h"
#include "QKTDialogElementContainer.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListCont.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNodeCont.h"
#include "QKTMessageUtil.h"
#include "QKTPartPicker.h"
#include "QKTSchemaUtil.h"
#include "QKTTraceUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTXmlWriter.h"

namespace {

CATUnicodeString ClassAttrsNumber(int iValue) {
  CATUnicodeString usNumber;
  usNumber.BuildFromNum(iValue);
  return usNumber;
}

// Frees the value containers a form's reading hands over.
class ClassAttrsFormValues {
 public:
  ClassAttrsFormValues() = default;
  ClassAttrsFormValues(const ClassAttrsFormValues&) = delete;
  ClassAttrsFormValues& operator=(const ClassAttrsFormValues&) = delete;
  ~ClassAttrsFormValues() {
    for (int i = 1; i <= m_Values.Size(); i++) delete m_Values[i];
  }
  CATListValCATUnicodeString m_Names;
  CATListPtrQKTAttributeValuesContainer m_Values;
};

// The lines the form puts before the data source's entries in the corresponding-part combo: an
// optional field's combo starts with an empty line, which stands for no choice.
int CorrespondingPartLeadingLines(QKTFormAttrListCont* ipForm) {
  CATListPtrQKTDialogElementContainer Elements;
  if (!ipForm || FAILED(ipForm->GetSpecialDialogElements(QKTSpecialAttrInfoText, 0, &Elements, "CorrespondingPart")) ||
      Elements.Size() == 0 || !Elements[1])
    return 0;
  return Elements[1]->GetRequired() ? 0 : 1;
}

}  // namespace

void QKTCreateClassAttrsDialog::SelectCorrespondingPartCallback(CATCommand* ipFrom, CATNotification* ipNotification,
                                                                CATCommandClientData iData) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::SelectCorrespondingPartCallback", 0);
  const CATUnicodeString usTrace = "QKTCreateClassAttrsDialog::SelectCorrespondingPartCallback -> ";
  CATTry {
    CATListValCATUnicodeString PdmPartKeyList;
    QKT_CHECK_HR_THROW(QKTGlobVarsUtil::GetPdmPartNodeKeys(&PdmPartKeyList), "QKTGlobVarsUtil::GetPdmPartNodeKeys");
    CATDlgCombo* pCombo = dynamic_cast<CATDlgCombo*>(ipFrom);
    QKT_ASSERT_THROW(pCombo != NULL);
    m_SelectedIndex = pCombo->GetSelect();
    QKT_TRACE(usTrace + "m_SelectedIndex:" + ClassAttrsNumber(m_SelectedIndex));
    CATListValCATUnicodeString PartClassNames;
    QKT_CHECK_HR_THROW(QKTSchemaUtil::GetPartClassNames(&PartClassNames), "QKTSchemaUtil::GetPartClassNames");
    const int n = PartClassNames.Size();
    // The entries count from the data source's first one, after the form's empty line.
    const int i = m_SelectedIndex - CorrespondingPartLeadingLines(m_pFormAttrListCont);
    if (i < 0) {
      QKT_TRACE(usTrace + "no part chosen");
    } else if (i < n) {
      QKT_TRACE(usTrace + "Create new part (default)");
      const CATUnicodeString& usPartClass = PartClassNames[i + 1];
      if (usPartClass != m_usCorrespondingPartPdmClassName)
        QKT_TRACE(usTrace + "changing part class from '" + m_usCorrespondingPartPdmClassName + "' to '" + usPartClass +
                  "'");
      // Also for the class shown: the dialog is built anew.
      (void)UpdatePartClassAttributes(usPartClass);  // a failure was shown and ended the dialog
    } else if (i == n) {
      QKT_TRACE(usTrace + "Query for part");
      QKT_CHECK_HR_THROW(QueryForSinglePart(), "QueryForSinglePart");
    } else if (i == n + 1) {
      QKT_TRACE(usTrace + "Select part from QKT session (select item below)");
      CATThrow(QKTMessageUtil::SelectPartFromListInformation());
    } else if (i > n + 1) {
      CATUnicodeString usLine;
      (void)pCombo->GetLine(usLine, i);  // the selected line exists
      const int p = i - n - 2;
      QKT_TRACE(usTrace + "Select part from QKT session: '" + ClassAttrsNumber(i) + "' / '" +
                usLine.SubString(2, usLine.GetLengthInChar() - 2) + "' / '" + ClassAttrsNumber(p) + "'");
      if (p >= PdmPartKeyList.Size()) {
        QKT_TRACE("QKTCreateClassAttrsDialog::SelectCorrespondingPartCallback -> PartPdmNodeIndex:" + ClassAttrsNumber(p) +
                  ", PdmPartKeyList.Size():" + ClassAttrsNumber(PdmPartKeyList.Size()) + " !");
        const int PartPdmNodeIndex = p;
        QKT_ASSERT_THROW(PartPdmNodeIndex < PdmPartKeyList.Size());
      }
      QKTIPdmNodeCont_var spIPdmNodeCont;
      QKT_CHECK_HR_THROW(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont),
                         "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
      QKT_CHECK_VAR_THROW(spIPdmNodeCont);
      QKTIPdmNode_var spIPdmNodeOnPart;
      unsigned char bFound = 0;
      const HRESULT hr = spIPdmNodeCont->GetPdmNodeByKey(PdmPartKeyList[p + 1], &spIPdmNodeOnPart, &bFound);
      QKT_CHECK_HR_TRACE(hr, "spIPdmNodeCont->GetPdmNodeByKey");
      if (SUCCEEDED(hr) && bFound && spIPdmNodeOnPart != NULL_var) {
        QKT_TRACE(usTrace + "spIPdmNodeOnPart:'" + QKTTraceUtil::GetNodeString(spIPdmNodeOnPart, 0) + "'");
        (void)UpdateFromPdmNodeAtSync(spIPdmNodeOnPart, QKTIPdmNode_var());  // a failure was shown
      } else {
        QKT_TRACE(usTrace + "spIPdmNodeOnPart not found");
      }
    }
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
  SendNotification(GetFather(), ipNotification);
}

HRESULT QKTCreateClassAttrsDialog::QueryForSinglePart() {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::QueryForSinglePart", 0);
  // The picker offers part classes only and hands the part it is given back to this dialog, or
  // to the dialog that replaced it meanwhile.
  QKT_CHECK_HR(QKTPartPickerSeam::OpenPartPicker(this), "QKTPartPickerSeam::OpenPartPicker");
  QKT_RETURN_OK;
}

HRESULT QKTCreateClassAttrsDialog::DialogToXml(const CATUnicodeString& usInternalClassName,
                                               QKTFormAttrListCont* pFormAttrListCont,
                                               CATUnicodeString* pusDialogXmlString) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::DialogToXml", 0);
  QKT_ASSERT(usInternalClassName != "");
  QKT_ASSERT(pusDialogXmlString != NULL);
  QKT_ASSERT(pFormAttrListCont != NULL);
  ClassAttrsFormValues Values;
  unsigned char bRequiredAttrsFilled = TRUE;
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetAllDialogContainerAttributes(pFormAttrListCont, &Values.m_Names, &Values.m_Values,
                                                                     &bRequiredAttrsFilled, NULL, NULL),
               "QKTUserInterfaceUtil::GetAllDialogContainerAttributes");
  QKTDialogAttributeList DialogAttributeList;
  QKT_CHECK_HR(DialogAttributeList.SetList(Values.m_Names, Values.m_Values), "DialogAttributeList.SetList");
  CATUnicodeString usAttributes;
  QKT_CHECK_HR(DialogAttributeList.ToXml(&usAttributes, FALSE), "DialogAttributeList.ToXml");
  // The class goes through the writer like every value, so that "&" or a quote in it cannot
  // break the request.
  CATUnicodeString usXml;
  QKTXmlWriter(usXml).Start("d", {{"class", usInternalClassName}}).Fragment(usAttributes).End("d");
  *pusDialogXmlString = usXml;
  QKT_RETURN_OK;
}

HRESULT QKTCreateClassAttrsDialog::ToXml(CATUnicodeString* pusDialog1ContentXmlString,
                                         CATUnicodeString* pusDialog2ContentXmlString) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::ToXml", 0);
  QKT_ASSERT(pusDialog1ContentXmlString != NULL);
  QKT_ASSERT(pusDialog2ContentXmlString != NULL);
  *pusDialog1ContentXmlString = "";
  *pusDialog2ContentXmlString = "";
  if (m_pCorrespondingPartFormAttrListCont)
    QKT_CHECK_HR(DialogToXml(m_usCorrespondingPartPdmClassName, m_pCorrespondingPartFormAttrListCont,
                             pusDialog2ContentXmlString),
                 "DialogToXml");
  QKT_ASSERT(m_pFormAttrListCont != NULL);
  QKT_CHECK_HR(DialogToXml(m_usInternalClassName, m_pFormAttrListCont, pusDialog1ContentXmlString), "DialogToXml");
  QKT_RETURN_OK;
}

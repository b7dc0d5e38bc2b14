// The class attributes dialog's forms filled from PDM nodes (a similar item, the attribute
// clipboard), and the instance name of a relation to create.
#include "CATError.h"
#include "QKTCreateClassAttrsDialog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListCont.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmObjNode.h"
#include "QKTMessageUtil.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTTraceUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// The name of the relation attribute that carries the CATIA instance name; empty when the
// session names none.
CATUnicodeString ClassAttrsInstanceNameAttribute() {
  CATUnicodeString usAttrName;
  // A failed lookup is folded into the empty name. SetInstanceNameIfPossible and
  // CheckInstanceNameIfPossible both take that as nothing to do and return success.
  if (FAILED(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_CATIA_INSTANCE_NAME, &usAttrName, 1)))
    return CATUnicodeString();
  return usAttrName;
}

// The PDM object node that a rep node shows.
HRESULT ClassAttrsPdmObjNodeOf(const QKTIRepNode_var& spIRepNode, QKTIPdmObjNode_var* pspIPdmObjNode) {
  QKTIPdmNode_var spIPdmNode;
  // spIRepNode is dereferenced without a test, so a caller must rule out NULL_var first, as both
  // callers here do with m_spIRepNodeOnLeftObject.
  QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, TRUE, FALSE), "m_spIRepNodeOnLeftObject->GetPdmNode");
  // The assignment asks the node for the other interface. A node that does not implement it leaves
  // the handler null, which the check below turns into a failure.
  QKTIPdmObjNode_var spIPdmObjNodeOnLeftObject = spIPdmNode;
  QKT_CHECK_VAR(spIPdmObjNodeOnLeftObject);
  *pspIPdmObjNode = spIPdmObjNodeOnLeftObject;
  QKT_RETURN_OK;
}

}  // namespace

// The form's own field names drive the copy: each is looked up on the node, so an attribute that
// only the node has is never read. List values go into the form during the loop, string values in
// one call after it. Failures leave in two ways, as a returned HRESULT from the checks around the
// loop and as a thrown CATError from those inside it, so a caller needs a CATTry around the call
// as well as a test of the result.
HRESULT QKTCreateClassAttrsDialog::FillDialogWithPdmNodeValues(QKTIPdmNode_var spIPdmNode,
                                                               QKTFormAttrListCont* pFormAttrListCont) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::FillDialogWithPdmNodeValues", 0);
  QKT_CHECK_VAR(spIPdmNode);
  QKT_ASSERT(pFormAttrListCont != NULL);
  CATListValCATUnicodeString FormAttrNames, FormAttrValues;
  QKT_CHECK_HR(pFormAttrListCont->GetDialogAttributeValues(&FormAttrNames, &FormAttrValues),
               "pFormAttrListCont->GetDialogAttributeValues");
  QKTINodeAttributes_var spINodeAttributes = spIPdmNode;
  QKT_CHECK_VAR(spINodeAttributes);

  CATListValCATUnicodeString SimpleAttrNamesToSet, SimpleAttrValuesToSet;
  // CATIA lists count from 1, hence the start at 1 and the inclusive end.
  for (int i = 1; i <= FormAttrNames.Size(); i++) {
    const CATUnicodeString& usAttrName = FormAttrNames[i];
    unsigned char bIsDefined = 0;
    QKT_CHECK_HR_THROW(spINodeAttributes->AttributeIsDefined(usAttrName, &bIsDefined),
                       "spINodeAttributes->AttributeIsDefined");
    // The node may belong to another class than the form, so a field it does not define is normal:
    // it is traced and keeps what it shows.
    if (!bIsDefined) {
      QKT_TRACE("QKTCreateClassAttrsDialog::FillDialogWithPdmNodeValues -> [" + usAttrName + "] not defined for " +
                QKTTraceUtil::GetNodeString(spIPdmNode, 1));
      continue;
    }
    CATUnicodeString usDataType;
    (void)spINodeAttributes->GetAttributeDataType(usAttrName, &usDataType);  // an unknown type is skipped below
    if (usDataType == usSTRING) {
      CATUnicodeString usValue;
      QKT_CHECK_HR_THROW(spINodeAttributes->GetStringAttributeValue(usAttrName, &usValue, 0, 1),
                         "spINodeAttributes->GetStringAttributeValue");
      // Name and value are appended together, and only after the value was read, so that equal
      // positions in the two lists belong together. An empty value is passed on as well.
      SimpleAttrNamesToSet.Append(usAttrName);
      SimpleAttrValuesToSet.Append(usValue);
    } else if (usDataType == usSIMPLE_LIST) {
      QKTNodeAttr* pNodeAttr = NULL;
      QKT_CHECK_HR_THROW(spINodeAttributes->GetAttribute(usAttrName, &pNodeAttr), "spINodeAttributes->GetAttributePtr");
      // The cast gives NULL for a missing attribute as well as for one of another type, and the
      // test below then skips the field.
      QKTSimpleListAttr* pSimpleListAttr = dynamic_cast<QKTSimpleListAttr*>(pNodeAttr);
      CATListValCATUnicodeString Values;
      // A list that cannot be read, or a field the form lacks, changes nothing.
      if (pSimpleListAttr && SUCCEEDED(pSimpleListAttr->GetValues(&Values)))
        (void)pFormAttrListCont->SetDialogAttributeValueSet(usAttrName, Values);
    } else {
      QKT_TRACE("QKTCreateClassAttrsDialog::FillDialogWithPdmNodeValues -> [" + usAttrName + "] of type [" +
                usDataType + "] skipped for " + QKTTraceUtil::GetNodeString(spIPdmNode, 1));
    }
  }
  // The form pairs names with values by position, so lists of different length would put values
  // into the wrong fields.
  QKT_ASSERT_THROW(SimpleAttrNamesToSet.Size() == SimpleAttrValuesToSet.Size());
  // A value that cannot be written leaves its field as it was; the other fields are filled.
  QKT_CHECK_HR_TRACE(pFormAttrListCont->SetDialogAttributeValues(SimpleAttrNamesToSet, SimpleAttrValuesToSet),
                     "pFormAttrListCont->SetDialogAttributeValues");
  QKT_RETURN_OK;
}

// Either node may be NULL_var, which leaves its form untouched. A part node needs the part form to
// exist, since the fill asserts its form. The class form goes first, and a returned failure there
// leaves the part form unfilled.
HRESULT QKTCreateClassAttrsDialog::UpdateFromPdmNodes(const QKTIPdmNode_var& spIPdmNodeForClassForm,
                                                      const QKTIPdmNode_var& spIPdmNodeForPartForm) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::UpdateFromPdmNodes", 0);
  if (spIPdmNodeForClassForm != NULL_var)
    QKT_CHECK_HR(FillDialogWithPdmNodeValues(spIPdmNodeForClassForm, m_pFormAttrListCont), "FillDialogWithPdmNodeValues");
  if (spIPdmNodeForPartForm != NULL_var)
    QKT_CHECK_HR(FillDialogWithPdmNodeValues(spIPdmNodeForPartForm, m_pCorrespondingPartFormAttrListCont),
                 "FillDialogWithPdmNodeValues");
  QKT_RETURN_OK;
}

void QKTCreateClassAttrsDialog::InsertAttributesFromClipboard(CATCommand* ipFrom, CATNotification* ipNotification,
                                                              CATCommandClientData iData) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::InsertAttributesFromClipboard", 0);
  CATTry {
    QKTIPdmNode_var spIPdmNode;
    if (FAILED(QKTGlobVarsUtil::GetClipboardPdmNode(&spIPdmNode)) || spIPdmNode == NULL_var) return;
    // A register dialog fills its part form, unless that shows a part the PDM holds already (it
    // takes nothing). A dialog that has only the class form (a context create, a register dialog
    // outside a BOM part structure) fills that one rather than ending with the user's input lost.
    QKTFormAttrListCont* pFormAttrListCont = m_pFormAttrListCont;
    if (m_CreationType == REGISTER_OBJECT && m_pCorrespondingPartFormAttrListCont && m_spIPdmNodeOnPart == NULL_var)
      pFormAttrListCont = m_pCorrespondingPartFormAttrListCont;
    QKT_ASSERT_THROW(pFormAttrListCont != NULL);
    QKT_CHECK_HR_THROW(FillDialogWithPdmNodeValues(spIPdmNode, pFormAttrListCont), "FillDialogWithPdmNodeValues");
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    // A throw from the middle of the fill can leave list fields already overwritten and string
    // fields not yet written, so the dialog does not stay open on such a mix.
    RequestDelayedDestruction();
  }
  CATEndTry;
}

// Success does not mean that a name was found: when there is none, the output is left as it was. A
// caller therefore passes an empty string and tests it afterwards, as SetInstanceNameIfPossible
// does.
HRESULT QKTCreateClassAttrsDialog::SuggestInstanceName(CATUnicodeString* pusSuggestedInstanceName) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::SuggestInstanceName", 0);
  QKT_ASSERT(pusSuggestedInstanceName != NULL);
  // With a product at hand its present instance name is preferred, provided it is free both under
  // the father product and at the left PDM object.
  if (m_spIProductOnPsnInstanceNode != NULL_var) {
    CATUnicodeString usInstanceName;
    QKT_CHECK_HR(m_spIProductOnPsnInstanceNode->GetPrdInstanceName(usInstanceName),
                 "m_spIProductOnPsnInstanceNode->GetPrdInstanceName");
    CATIProduct_var spIProductOnDirectFather = m_spIProductOnPsnInstanceNode->GetFatherProduct();
    // A product without a father ends in a failure here, which SetInstanceNameIfPossible turns
    // into no suggestion.
    QKT_CHECK_VAR(spIProductOnDirectFather);
    unsigned char bInUse = 0;
    QKT_CHECK_HR(QKTPsnTreeUtil::InstanceNameInUse(spIProductOnDirectFather, usInstanceName, &bInUse, NULL, 1, 1),
                 "QKTPsnTreeUtil::InstanceNameInUse");
    // The PDM is asked only while the name is still free. Without that condition its answer would
    // overwrite bInUse and could hide a clash found under the father product.
    if (!bInUse && m_spIRepNodeOnLeftObject != NULL_var) {
      QKTIPdmObjNode_var spIPdmObjNodeOnLeftObject;
      QKT_CHECK_HR(ClassAttrsPdmObjNodeOf(m_spIRepNodeOnLeftObject, &spIPdmObjNodeOnLeftObject), "ClassAttrsPdmObjNodeOf");
      QKT_CHECK_HR(QKTPdmGraphUtil::InstanceNameInUse(spIPdmObjNodeOnLeftObject, usInstanceName, &bInUse),
                   "QKTPdmGraphUtil::InstanceNameInUse");
    }
    if (!bInUse) {
      *pusSuggestedInstanceName = usInstanceName;
      QKT_RETURN_OK;
    }
    // The product's name is taken, and another can be derived only from both rep nodes. Lacking
    // one of them, the method succeeds without a suggestion.
    if (m_spIRepNodeOnLeftObject == NULL_var || m_spIRepNodeOnRightObject == NULL_var) QKT_RETURN_OK;
    CATUnicodeString usRepTreeName;
    QKT_CHECK_HR(QKTRepTreeUtil::SuggestInstanceName(m_spIRepNodeOnLeftObject, m_spIRepNodeOnRightObject, &usRepTreeName),
                 "QKTRepTreeUtil::SuggestInstanceName");
    // For example, if "Bolt.1" is taken and the rep tree proposes "Bolt.2", that name is handed
    // out only when it is free under the father product. If it is taken too, no further name is
    // tried.
    QKT_CHECK_HR(QKTPsnTreeUtil::InstanceNameInUse(spIProductOnDirectFather, usRepTreeName, &bInUse, NULL, 1, 1),
                 "QKTPsnTreeUtil::InstanceNameInUse");
    if (!bInUse) *pusSuggestedInstanceName = usRepTreeName;
    QKT_RETURN_OK;
  }
  // Without a product there is no father to compare with, so the rep tree's proposal goes straight
  // to the caller.
  if (m_spIRepNodeOnLeftObject != NULL_var && m_spIRepNodeOnRightObject != NULL_var) {
    if (FAILED(QKTRepTreeUtil::SuggestInstanceName(m_spIRepNodeOnLeftObject, m_spIRepNodeOnRightObject,
                                                   pusSuggestedInstanceName))) {
      QKT_TRACE("QKTCreateClassAttrsDialog::SuggestInstanceName -> QKTRepTreeUtil::SuggestInstanceName !");
      QKT_RETURN_FAIL;
    }
  }
  QKT_RETURN_OK;
}

// The suggestion is a convenience: no suggestion, no attribute name or no such field in the form
// all count as success. Once a field is found, a failure to write it is reported.
HRESULT QKTCreateClassAttrsDialog::SetInstanceNameIfPossible() {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::SetInstanceNameIfPossible", 0);
  CATUnicodeString usSuggested;
  if (FAILED(SuggestInstanceName(&usSuggested)) || usSuggested.IsNull()) QKT_RETURN_OK;
  // The form is required only from here on, when there is a name to write.
  QKT_ASSERT(m_pFormAttrListCont);
  const CATUnicodeString usAttrName = ClassAttrsInstanceNameAttribute();
  if (usAttrName.IsNull()) QKT_RETURN_OK;
  QKTDialogElementContainer* pDialogElementContainer = NULL;
  if (SUCCEEDED(m_pFormAttrListCont->GetSingleValueDialogElementPtr(usAttrName, &pDialogElementContainer)) &&
      pDialogElementContainer != NULL)
    QKT_CHECK_HR(pDialogElementContainer->SetValue(usSuggested, TRUE), "pDialogElementContainer->SetValue");
  QKT_RETURN_OK;
}

// PerformCreate calls this before it creates the relation, so an error here stops it with nothing
// made. Most doubtful cases pass: the check objects when the name is known to be in use, or when
// the left object's PDM node cannot be reached.
HRESULT QKTCreateClassAttrsDialog::CheckInstanceNameIfPossible(const CATListValCATUnicodeString& AttrNames,
                                                               const CATListPtrQKTAttributeValuesContainer& AttrValues) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::CheckInstanceNameIfPossible", 0);
  // Names and values are matched by position, so lists of unequal length cannot be checked.
  if (AttrNames.Size() != AttrValues.Size()) QKT_RETURN_OK;
  const CATUnicodeString usAttrName = ClassAttrsInstanceNameAttribute();
  if (usAttrName.IsNull()) QKT_RETURN_OK;
  for (int i = 1; i <= AttrNames.Size(); i++) {
    if (AttrNames[i] != usAttrName) continue;
    QKTAttributeValuesContainer* pValues = AttrValues[i];
    CATUnicodeString usInstanceName;
    if (!pValues || !pValues->IsSingleAttributeValue() || FAILED(pValues->GetAttributeValue(&usInstanceName)))
      QKT_RETURN_OK;
    // Without a left object there is nothing to compare the name with. The loop runs on and ends
    // in success.
    if (m_spIRepNodeOnLeftObject == NULL_var) continue;
    QKTIPdmObjNode_var spIPdmObjNodeOnLeftObject;
    QKT_CHECK_HR(ClassAttrsPdmObjNodeOf(m_spIRepNodeOnLeftObject, &spIPdmObjNodeOnLeftObject), "ClassAttrsPdmObjNodeOf");
    // With the BOM part structure, names are compared only below a part; a left object that is no
    // part, or cannot be classified, lets the name pass. Without that structure every left object
    // is checked.
    if (QKTPdmSessionUtil::UseBomPartStructure()) {
      unsigned char bIsPart = 0;
      if (FAILED(QKTPdmGraphUtil::IsPartNode(spIPdmObjNodeOnLeftObject, &bIsPart)) || !bIsPart) QKT_RETURN_OK;
    }
    unsigned char bInUse = 0;
    if (FAILED(QKTPdmGraphUtil::InstanceNameInUse(spIPdmObjNodeOnLeftObject, usInstanceName, &bInUse))) QKT_RETURN_OK;
    // If the user enters "Wheel.1" and the left object already uses it, this error carries that
    // name back through PerformCreate to CreateOKAndApply, which shows it and normally enables the
    // buttons again for another try.
    if (bInUse) QKT_RETURN_ERROR(QKTMessageUtil::InstanceNameAlreadyInUseWarning(usInstanceName));
  }
  QKT_RETURN_OK;
}

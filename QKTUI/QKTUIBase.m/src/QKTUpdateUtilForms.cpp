// The CATIA values of a product that changed since the load, written into the PDM form of its
// node.
#include "CATIProduct.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTDebugUtil.h"
#include "QKTDialogElementContainer.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListCont.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTUpdateUtil.h"

namespace {

// The session attribute that names the PDM attribute of a CATIA property; 0 for none.
int QKTUpdateUtilSessionAttrOf(const CATUnicodeString& usCatiaName) {
  // The lookup compares whole names one entry after another. CatiaPartNumber has no entry on
  // purpose: TransformCatiaPropertyNames handles it in a branch of its own, which an entry here
  // would bypass.
  static const struct {
    const char* name;
    QKTPdmSessionStringAttr attr;
  } kMapping[] = {
      {"CatiaInstanceName", PDMSESSION_STRINGATTR_CATIA_INSTANCE_NAME},
      {"CatiaDescriptionInstance", PDMSESSION_STRINGATTR_CATIA_INSTANCE_DESCRIPTION},
      {"CatiaNomenclature", PDMSESSION_STRINGATTR_CATIA_NOMENCLATURE},
      {"CatiaDefinition", PDMSESSION_STRINGATTR_CATIA_DEFINITION},
      {"CatiaRevision", PDMSESSION_STRINGATTR_CATIA_REVISION},
      {"CatiaDescriptionReference", PDMSESSION_STRINGATTR_CATIA_REFERENCE_DESCRIPTION},
  };
  for (const auto& entry : kMapping)
    if (usCatiaName == entry.name) return entry.attr;
  // Zero doubles as the "no match" answer, so the caller's test for it holds only while no
  // enumerator in the table has the value 0.
  return 0;
}

}  // namespace

// Translates CATIA property names into PDM attribute names through the session's settings. Both
// output lists run parallel to the input, so position i means the same property in each. For the
// names CatiaRevision, CatiaPartNumber and Foo, with a revision attribute configured, the flags
// are 1, 1, 0 and only the first name is filled. An unknown name is traced and does not fail the
// call.
HRESULT QKTUpdateUtil::TransformCatiaPropertyNames(const CATListValCATUnicodeString& QktInfoCatPropNames,
                                                   CATListValCATUnicodeString* pAttributeCatPropNames,
                                                   CATRawCollint* pFoundAttrName) {
  QKTDebugUtil debug("QKTUpdateUtil::TransformCatiaPropertyNames", 0);
  QKT_ASSERT(pAttributeCatPropNames != NULL);
  QKT_ASSERT(pFoundAttrName != NULL);
  // Entries left from an earlier call would shift the positions and trip the size assertions at
  // the end.
  pAttributeCatPropNames->RemoveAll();
  pFoundAttrName->RemoveAll();
  for (int i = 1; i <= QktInfoCatPropNames.Size(); ++i) {
    const CATUnicodeString& usCatiaName = QktInfoCatPropNames[i];
    CATUnicodeString usAttrName;
    int found = 0;
    const int attr = QKTUpdateUtilSessionAttrOf(usCatiaName);
    if (attr != 0) {
      if (SUCCEEDED(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(static_cast<QKTPdmSessionStringAttr>(attr),
                                                                     &usAttrName, 1)) &&
          usAttrName != "") {
        found = 1;
      } else {
        // A failed call may have left text behind; an unresolved property is handed on with an
        // empty name and flag 0.
        usAttrName = "";
      }
    } else if (usCatiaName == "CatiaPartNumber") {
      // The part number is never taken from CATIA into the PDM form.
      QKT_TRACE("ATTENTION: QKTUpdateUtil::TransformCatiaPropertyNames -> CATIA part number attribute has changed -> ignoring it");
      // Here 1 means that the property was recognised, not that it has a PDM attribute: its name
      // stays empty.
      found = 1;
    } else {
      QKT_TRACE("QKTUpdateUtil::TransformCatiaPropertyNames -> property name [" + usCatiaName + "] not valid");
    }
    if (QKTDebugUtil::GetDebugStatus()) {
      if (found) {
        CATUnicodeString usIndex;
        usIndex.BuildFromNum(i);
        QKTDebugUtil::OutputString("QKTUpdateUtil::TransformCatiaPropertyNames -> i:" + usIndex + ", [" + usCatiaName +
                                   "] -> [" + usAttrName + "]");
      } else {
        QKTDebugUtil::OutputString("QKTUpdateUtil::TransformCatiaPropertyNames -> did not find attribute name for " +
                                   usCatiaName);
      }
    }
    // Appended for unresolved names too. Skipping one would pair each later attribute with the
    // value of its neighbour, because the caller indexes its values by the same position.
    pAttributeCatPropNames->Append(usAttrName);
    pFoundAttrName->Append(found);
  }
  QKT_ASSERT(QktInfoCatPropNames.Size() == pAttributeCatPropNames->Size());
  QKT_ASSERT(pAttributeCatPropNames->Size() == pFoundAttrName->Size());
  QKT_RETURN_OK;
}

// Fetches the changed properties, translates their names and puts each value into the form element
// of its attribute. Nothing to write counts as success.
HRESULT QKTUpdateUtil::WriteChangedCatPropValsToUpdDialog(const CATIProduct_var& spIProductToBeChecked,
                                                          const QKTIPdmNode_var& spIPdmNode,
                                                          QKTFormAttrListCont* pUpdItemDlgAttrListCont) {
  QKTDebugUtil debug("QKTUpdateUtil::WriteChangedCatPropValsToUpdDialog", 0);
  QKT_CHECK_VAR(spIProductToBeChecked);
  QKT_CHECK_VAR(spIPdmNode);
  QKT_ASSERT(pUpdItemDlgAttrListCont != NULL);
  QKTChangedCatiaPropertiesInfo ChangedProperties;
  // The node's interface decides which side is compared: an object node stands for the reference,
  // any other node for the instance.
  if (QKTIPdmObjNode_var(spIPdmNode) != NULL_var) {
    QKT_CHECK_HR(QKTPsnTreeUtil::GetChangedReferenceProperties(spIProductToBeChecked, &ChangedProperties, 0, NULL),
                 "QKTPsnTreeUtil::GetChangedReferenceProperties");
  } else {
    QKT_CHECK_HR(QKTPsnTreeUtil::GetChangedInstanceProperties(spIProductToBeChecked, &ChangedProperties),
                 "QKTPsnTreeUtil::GetChangedInstanceProperties");
  }
  if (!ChangedProperties.ChangedPropertiesExist()) QKT_RETURN_OK;
  QKTIPdmNode_var spIPdmNodeOfChangedProps;
  QKT_CHECK_HR(ChangedProperties.GetPdmProdStrucNode(&spIPdmNodeOfChangedProps), "ChangedProperties.GetPdmProdStrucNode");
  // The changes belong to the node recorded with them. If the form is for another node, writing
  // them would put one item's values into another's form.
  if (spIPdmNode != spIPdmNodeOfChangedProps) {
    QKT_TRACE("QKTUpdateUtil::WriteChangedCatPropValsToUpdDialog -> spIPdmNode != spIPdmNodeOfChangedProps");
    QKT_RETURN_OK;
  }
  CATListValCATUnicodeString Names, Values;
  QKT_CHECK_HR(ChangedProperties.GetChangedCatiaProperties(&Names, &Values), "ChangedProperties.GetChangedCatiaProperties");
  CATListValCATUnicodeString AttrNames;
  CATRawCollint Found;
  QKT_CHECK_HR(TransformCatiaPropertyNames(Names, &AttrNames, &Found), "TransformCatiaPropertyNames");
  // The lists count from 1. The flags are as long as the names, but the values come from a
  // separate call, so their size bounds the loop as well.
  for (int i = 1; i <= AttrNames.Size() && i <= Values.Size(); ++i) {
    if (Found[i] != 1) continue;
    QKTDialogElementContainer* pElement = NULL;
    // The form need not contain every mapped attribute; a missing element costs only this entry.
    if (FAILED(pUpdItemDlgAttrListCont->GetSingleValueDialogElementPtr(AttrNames[i], &pElement)) || pElement == NULL) {
      QKT_TRACE("QKTUpdateUtil::WriteChangedCatPropValsToUpdDialog -> CATIA property [" + AttrNames[i] + "] not found.");
      continue;
    }
    if (pElement->IsSingleValue()) {
      // A widget that refuses the value keeps its own; the entries after it are still written.
      QKT_CHECK_HR_TRACE(pElement->SetValue(Values[i], 1), "pElement->SetValue");
      QKT_TRACE("QKTUpdateUtil::WriteChangedCatPropValsToUpdDialog -> CATIA property [" + AttrNames[i] +
                "] found, set value [" + Values[i] + "] (string)");
    } else if (pElement->IsValueSet()) {
      CATListValCATUnicodeString OneValue;
      OneValue.Append(Values[i]);
      QKT_CHECK_HR_TRACE(pElement->SetValueSet(OneValue, 1), "pElement->SetValueSet");
      QKT_TRACE("QKTUpdateUtil::WriteChangedCatPropValsToUpdDialog -> CATIA property [" + AttrNames[i] +
                "] found, set value [" + Values[i] + "] (string list)");
    } else {
      QKT_TRACE("QKTUpdateUtil::WriteChangedCatPropValsToUpdDialog -> CATIA property [" + AttrNames[i] +
                "] is neither a simple string widget nor a value list widget -> skipping attribute.");
    }
  }
  // Success does not mean that every value was written: entries skipped or refused in the loop
  // appear only in the trace.
  QKT_RETURN_OK;
}

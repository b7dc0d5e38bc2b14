// The default-value pass of the schema manager: links every form attribute to the schema's
// attribute definition of the same name, so that a field without display name or data source
// takes those of the definition.
#include "QKTSchemaManager.h"

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaAttribute.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaFormAttr.h"
#include "QKTSchemaFormAttributesFromPreceedingForm.h"
#include "QKTSchemaFormElement.h"
#include "QKTSchemaFormFrame.h"

// Walks the elements of a form and gives its form attributes a link to the definition of the same
// name in rSchema. SetAllFormAttributeDefaultValues loops over the form's top level and hands each
// element to SetFormAttributeDefaultValues, which branches on the element's kind and calls itself
// for the contents of frames. The links are pointers obtained from rSchema, so both the form and
// the schema's attributes must have been read before, and the definitions must outlive the links.
// QKTSchemaFormAttr follows them later, when a field has no display name or data source of its
// own.
HRESULT QKTSchemaManager::SetAllFormAttributeDefaultValues(QKTSchema& rSchema, QKTSchemaForm* pForm) {
  QKTDebugUtil debug("QKTSchemaManager::SetAllFormAttributeDefaultValues", 0);
  QKT_ASSERT(pForm != NULL);
  for (int i = 1; i <= pForm->GetFormElementCount(); ++i) {
    QKTSchemaFormElement* pFormElement = NULL;
    QKT_CHECK_HR(pForm->GetFormElementPtr(i, &pFormElement), "pForm->GetFormElementPtr");
    QKT_ASSERT(pFormElement);
    QKT_CHECK_HR(SetFormAttributeDefaultValues(rSchema, pFormElement), "SetFormAttributeDefaultValues");
  }
  QKT_RETURN_OK;
}

HRESULT QKTSchemaManager::SetFormAttributeDefaultValues(QKTSchema& rSchema, QKTSchemaFormElement* pFormElement) {
  QKTDebugUtil debug("QKTSchemaManager::SetFormAttributeDefaultValues", 0);
  QKT_ASSERT(pFormElement != NULL);

  // A frame has no definition itself; its elements are handled by recursion, so frames nested in
  // frames are covered to any depth.
  if (pFormElement->IsFrame()) {
    QKTSchemaFormFrame* pFormFrame = NULL;
    QKT_CHECK_HR(pFormElement->GetFrameElement(&pFormFrame), "pFormElement->GetFrameElement");
    QKT_ASSERT(pFormFrame != NULL);
    for (int i = 1; i <= pFormFrame->GetFormElementCount(); ++i) {
      QKTSchemaFormElement* pFrameElement = NULL;
      QKT_CHECK_HR(pFormFrame->GetFormElementPtr(i, &pFrameElement), "pFormFrame->GetFormElementPtr");
      QKT_ASSERT(pFrameElement);
      QKT_CHECK_HR(SetFormAttributeDefaultValues(rSchema, pFrameElement), "SetFormAttributeDefaultValues");
    }
    // The frame is finished here, and the tests for the other kinds are not reached.
    QKT_RETURN_OK;
  }

  if (pFormElement->IsAttribute()) {
    QKTSchemaFormAttr* pFormAttr = NULL;
    QKT_CHECK_HR(pFormElement->GetAttributeElement(&pFormAttr), "pFormElement->GetAttributeElement");
    QKT_ASSERT(pFormAttr);
    const CATUnicodeString& usAttributeName = pFormAttr->GetName();
    QKT_ASSERT(usAttributeName != "");
    // A field that is no schema attribute keeps no default definition.
    QKTSchemaAttribute* pAttribute = NULL;
    // The failure of the lookup is deliberately not passed on, unlike in the two branches below,
    // where a missing definition ends the pass with an error.
    if (SUCCEEDED(rSchema.GetAttributePtr(usAttributeName, &pAttribute)) && pAttribute != NULL)
      pFormAttr->SetDefaultAttrValuesPtr(pAttribute);
    QKT_RETURN_OK;
  }

  if (pFormElement->IsQktAttribute()) {
    QKTSchemaFormAttr* pFormAttr = NULL;
    QKT_CHECK_HR(pFormElement->GetAttributeElement(&pFormAttr), "pFormElement->GetAttributeElement");
    QKT_ASSERT(pFormAttr);
    const CATUnicodeString& usAttributeName = pFormAttr->GetName();
    QKT_ASSERT(usAttributeName != "");
    QKTSchemaAttribute* pQktAttribute = NULL;
    // A failing lookup and a successful one without result are told apart: the first is passed on
    // as it is, the second becomes the missing-element error below.
    QKT_CHECK_HR(rSchema.GetQktAttributePtr(usAttributeName, &pQktAttribute), "rSchema.GetQktAttributePtr");
    if (pQktAttribute == NULL) {
      QKT_TRACE("No QKT attribute default values for attribute \"" + usAttributeName + "\".");
      QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(usAttributeName));
    }
    // Goes into the separate QKT link, which the field's getters consult after the link to a
    // schema attribute.
    pFormAttr->SetDefaultQktAttrValuesPtr(pQktAttribute);
    QKT_RETURN_OK;
  }

  if (pFormElement->IsFromPreceedingForm()) {
    QKTSchemaFormAttributesFromPreceedingForm* pFormAttributesFromPreceedingForm = NULL;
    QKT_CHECK_HR(pFormElement->GetFromPreceedingFormElement(&pFormAttributesFromPreceedingForm),
                 "pFormElement->GetFromPreceedingFormElement");
    // An element without such a list has nothing to link and counts as success.
    if (pFormAttributesFromPreceedingForm == NULL) QKT_RETURN_OK;
    for (int i = 1; i <= pFormAttributesFromPreceedingForm->GetFormAttributeCount(); ++i) {
      QKTSchemaFormAttr* pFormAttr = NULL;
      QKT_CHECK_HR(pFormAttributesFromPreceedingForm->GetFormAttributePtr(i, &pFormAttr),
                   "pFormAttributesFromPreceedingForm->GetFormAttributePtr");
      const CATUnicodeString& usAttributeName = pFormAttr->GetName();
      QKT_ASSERT(usAttributeName != "");
      QKTSchemaAttribute* pAttribute = NULL;
      // Here the definition is mandatory. The first name that cannot be found stops the pass, and
      // fields linked before it keep their links.
      if (FAILED(rSchema.GetAttributePtr(usAttributeName, &pAttribute)) || pAttribute == NULL) {
        QKT_TRACE("Attribute with name \"" + usAttributeName + "\" failed.");
        QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(usAttributeName));
      }
      pFormAttr->SetDefaultAttrValuesPtr(pAttribute);
    }
    QKT_RETURN_OK;
  }

  // OKAY elements and elements of no kind carry no form attribute.
  QKT_RETURN_OK;
}

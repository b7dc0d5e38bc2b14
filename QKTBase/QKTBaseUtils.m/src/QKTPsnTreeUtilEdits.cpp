// Edits of the product structure: user-defined properties, show states, replacing a child by a
// file, renaming an instance in its father's context and marking the reference documents of a
// product (and of its fathers) dirty or clean.
#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATIAProduct.h"
#include "CATIAProducts.h"
#include "CATIPrdProperties.h"
#include "CATIProduct.h"
#include "CATIProductInSession.h"
#include "CATIModelEvents.h"
#include "CATIRedrawEvent.h"
#include "CATIVisProperties.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATModify.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTIPsnNode.h"
#include "QKTMessageUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTTraceUtil.h"

// Applies edits to nodes of the host's product tree, with handlers passed in by the caller serving
// as the entry to each node. An edit typically queries the node for the interface it needs, reads
// the current state, returns early when the wanted state already holds, and only then writes.
// Edits that change what the user sees finish with a redraw request, so that the views follow the
// model. Work over several nodes is built from the single-node edits: the show-state walk and the
// list variant both go through the same show setter, and the schema-driven property update goes
// through the single-property setter. No state is kept between calls.
HRESULT QKTPsnTreeUtil::SetInstanceName(const CATUnicodeString& usNewInstanceName, CATIProduct_var* pspIProduct) {
  QKTDebugUtil debug("QKTPsnTreeUtil::SetInstanceName", 0);
  QKT_ASSERT(pspIProduct != NULL);
  QKT_CHECK_VAR(*pspIProduct);
  CATIProduct_var spIProductOnInstance;
  // The name is read and written on the instance as its father sees it, so the product passed in
  // is first mapped to that instance.
  QKT_CHECK_HR(GetInstanceInParentContext(*pspIProduct, &spIProductOnInstance), "GetInstanceInParentContext");
  QKT_CHECK_VAR(spIProductOnInstance);

  CATUnicodeString usOldInstanceName;
  QKT_CHECK_HR_THROW(spIProductOnInstance->GetPrdInstanceName(usOldInstanceName),
                     "spIProductOnInstance->GetPrdInstanceName");
  // An unchanged name ends here, before the write and the redraw.
  if (usOldInstanceName == usNewInstanceName) {
    QKT_TRACE("QKTPsnTreeUtil::SetInstanceName -> instance name '" + usNewInstanceName + "' has not changed");
    QKT_RETURN_OK;
  }
  QKT_TRACE("QKTPsnTreeUtil::SetInstanceName -> changing instance name from '" + usOldInstanceName + "' to '" +
            usNewInstanceName + "' !");
  // A refused name gets its own message carrying the wanted name, unlike the other failures here,
  // which report the call that failed.
  if (FAILED(spIProductOnInstance->SetPrdInstanceName(usNewInstanceName)))
    QKT_RETURN_ERROR(QKTMessageUtil::CouldNotSetInstanceNameError(usNewInstanceName));

  // The redraw is asked of the product the caller passed in, not of the instance mapped from it.
  CATIRedrawEvent_var spIRedrawEvent(*pspIProduct);
  QKT_CHECK_VAR(spIRedrawEvent);
  QKT_CHECK_HR(spIRedrawEvent->Redraw(), "spIRedrawEvent->Redraw");
  QKT_RETURN_OK;
}

// ---- Activation of shape representations ----

namespace {

// Deactivates the product's active shape representation, when it has one.
HRESULT DeactivateIfActive(const CATIProduct_var& spIProduct) {
  CATIProductInSession_var spIProductInSession(spIProduct);
  QKT_CHECK_VAR(spIProductInSession);
  CATILinkableObject_var spIActiveShapeRep;
  QKT_CHECK_HR(spIProductInSession->GetActiveShapeRep(spIActiveShapeRep), "spIProductInSession->GetActiveShapeRep");
  // Having no active representation is a success, so the descendant loop in SetActivateFlag can
  // call this on each node without testing first.
  if (!spIActiveShapeRep) return S_OK;
  QKT_TRACE("Deactivate " + spIProduct->GetPartNumber());
  // An empty handler in place of a representation leaves the product with none active.
  QKT_CHECK_HR(spIProductInSession->SetActiveShapeRep(CATILinkableObject_var()), "spIProductInSession->SetActiveShapeRep");
  return S_OK;
}

}  // namespace

// Handles four cases. Activating a product that already has an active representation does nothing;
// activating one without makes its default representation active. Deactivating a product with an
// active representation clears that one and leaves the descendants alone. Deactivating one without
// an active representation works on all its descendants instead.
HRESULT QKTPsnTreeUtil::SetActivateFlag(const unsigned char& ibActivate, CATIProduct_var* pspIProductOnPsnNode) {
  QKTDebugUtil debug("QKTPsnTreeUtil::SetActivateFlag", 0);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  CATIProduct_var spIProduct(*pspIProductOnPsnNode);
  QKT_CHECK_VAR(spIProduct);
  CATIProductInSession_var spIProductInSession(spIProduct);
  QKT_CHECK_VAR(spIProductInSession);
  CATListValCATUnicodeString ShapeNames;
  QKT_CHECK_HR(spIProductInSession->GetShapeRepNames(ShapeNames), "spIProductInSession->GetShapeRepNames");
  // Without any shape there is nothing to activate. Deactivation must go on even so: an assembly
  // with no shape of its own can still have descendants with active ones.
  if (ShapeNames.Size() == 0 && ibActivate) QKT_RETURN_OK;

  CATILinkableObject_var spIActiveShapeRep;
  QKT_CHECK_HR(spIProductInSession->GetActiveShapeRep(spIActiveShapeRep), "spIProductInSession->GetActiveShapeRep");
  if (!!spIActiveShapeRep) {
    if (ibActivate) QKT_RETURN_OK;
    QKT_CHECK_HR(DeactivateIfActive(spIProduct), "DeactivateIfActive");
    QKT_RETURN_OK;
  }
  if (ibActivate) {
    QKT_TRACE("Activate " + spIProduct->GetPartNumber());
    CATUnicodeString usDefaultShapeName;
    (void)spIProductInSession->GetDefaultRepName(usDefaultShapeName);  // no name: the check below
    // Activation needs a default representation name, because the name is what selects the shape
    // in the call that follows.
    QKT_ASSERT(usDefaultShapeName.GetLengthInChar());
    QKT_CHECK_HR(spIProductInSession->SetActiveShapeRep(usDefaultShapeName), "spIProductInSession->SetActiveShapeRep");
    QKT_RETURN_OK;
  }
  // Nothing active here: every descendant that has an active representation is deactivated.
  QKTIPsnNode_var spIPsnNode(spIProduct);
  QKT_CHECK_VAR(spIPsnNode);
  CATListValCATBaseUnknown_var Descendants;
  // The list covers the whole subtree, not just the direct children, so the loop below needs no
  // recursion.
  QKT_CHECK_HR(spIPsnNode->GetAllChildren(&Descendants, 1, 1, QKT_BOM_TYPE_ALL, 0, 0), "spIPsnNode->GetAllChildren");
  for (int i = 1; i <= Descendants.Size(); ++i) {
    CATIProduct_var spIProductOnDescendant(Descendants[i]);
    QKT_CHECK_VAR(spIProductOnDescendant);
    QKT_CHECK_HR(DeactivateIfActive(spIProductOnDescendant), "DeactivateIfActive");
  }
  QKT_RETURN_OK;
}

// Returns nothing: neither a missing automation interface nor a refused mode is reported to the
// caller.
void QKTPsnTreeUtil::SetDesignWorkMode(const CATIProduct_var& spIProduct) {
  QKTDebugUtil debug("QKTPsnTreeUtil::SetDesignWorkMode", 0);
  CATIAProduct_var spIAProduct(spIProduct);
  if (!spIAProduct) return;  // no automation: the product stays in its mode
  // The mode is a request to the host; what the caller reads next tells whether it took.
  if (FAILED(spIAProduct->ApplyWorkMode(DESIGN_MODE))) {
    QKT_TRACE("QKTPsnTreeUtil::SetDesignWorkMode -> the product did not take the design mode");
    // The refusal is accepted here, so the error it left behind is cleared and cannot be taken for
    // the failure of a later call.
    CATError::CATCleanLastError();
  }
}

// Swaps the child under the given father for the component in the file and then marks the father's
// document as changed. The child handler is both input and output: on success it refers to the new
// node, so the caller must not count on it still naming the old one.
HRESULT QKTPsnTreeUtil::ReplaceProduct(CATIProduct_var& spIProductOnFatherNode, const CATUnicodeString& usFilePath,
                                       CATIProduct_var* pspIProductOnChildNode) {
  QKTDebugUtil debug("QKTPsnTreeUtil::ReplaceProduct", 0);
  QKT_CHECK_VAR(spIProductOnFatherNode);
  QKT_ASSERT(pspIProductOnChildNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnChildNode);
  CATIAProduct_var spIAProductOnFatherNode(spIProductOnFatherNode);
  QKT_CHECK_VAR(spIAProductOnFatherNode);
  CATIAProduct_var spIAProductOnChildNode(*pspIProductOnChildNode);
  QKT_CHECK_VAR(spIAProductOnChildNode);

  CATIAProducts* pIAProducts = NULL;
  QKT_CHECK_HR(spIAProductOnFatherNode->get_Products(pIAProducts), "spIAProductOnFatherNode->get_Products");
  CATIAProducts_var spIAProducts(pIAProducts);
  // The handler built above holds its own reference, so the one handed out by get_Products is
  // given back here. Releasing before the handler exists could destroy the collection.
  if (pIAProducts) pIAProducts->Release();
  QKT_CHECK_VAR(spIAProducts);

  // Only this instance is replaced; other instances of the same reference keep theirs.
  CATIAProduct* pIAProductOnNewNode = NULL;
  QKT_CHECK_HR(spIAProducts->ReplaceComponent(spIAProductOnChildNode, usFilePath, FALSE, pIAProductOnNewNode),
               "spIAProducts->ReplaceComponent");
  CATIProduct_var spIProductOnNewNode{CATBaseUnknown_var(pIAProductOnNewNode)};
  // Same ownership rule as for the collection: the handler keeps the new node alive, and the raw
  // pointer's reference is returned.
  if (pIAProductOnNewNode) pIAProductOnNewNode->Release();
  // The caller's handler is overwritten only after this check, so it keeps the old child when no
  // usable new node came back.
  QKT_CHECK_VAR(spIProductOnNewNode);
  *pspIProductOnChildNode = spIProductOnNewNode;

  CATDocument* pDocument = NULL;
  // The replacement has already happened by now, so a father document that cannot be found is
  // traced and does not turn the result into an error.
  if (FAILED(GetDocumentPtrFromPsnNode(spIProductOnFatherNode, &pDocument, 1, 0)) || pDocument == NULL)
    QKT_TRACE("QKTPsnTreeUtil::ReplaceProduct -> GetDocumentPtrFromPsnNode !");
  else
    pDocument->SetDirty(TRUE);
  QKT_RETURN_OK;
}

// Sets or clears the flag on the product's document and, when ibFathersToo is set, on that of each
// father up to the root. For a part inside a subassembly of a root product, that means up to three
// documents with the flag and one without it.
HRESULT QKTPsnTreeUtil::SetDirtyFlagToReferenceDocument(const unsigned char& ibDirty, CATIProduct_var* pspIProduct,
                                                        const unsigned char& ibFathersToo) {
  QKTDebugUtil debug("QKTPsnTreeUtil::SetDirtyFlagToReferenceDocument", 0);
  QKT_ASSERT(pspIProduct != NULL);
  // Walks up from the product, one father at a time; a loop, so that a deep structure cannot
  // exhaust the stack.
  CATIProduct_var spIProduct = *pspIProduct;
  QKT_CHECK_VAR(spIProduct);
  while (!!spIProduct) {
    CATDocument* pDocument = NULL;
    // A node without a reachable document ends the walk with success; fathers above it are then
    // left as they were, while those already handled keep their new flag.
    if (FAILED(GetDocumentPtrFromPsnNode(spIProduct, &pDocument, 1, 0)) || pDocument == NULL) {
      QKT_TRACE("QKTPsnTreeUtil::SetDirtyFlagToReferenceDocument -> GetDocumentPtrFromPsnNode !");
      QKT_RETURN_OK;
    }
    pDocument->SetDirty(ibDirty ? TRUE : FALSE);
    if (!ibFathersToo) break;
    QKTIPsnNode_var spIPsnNode(spIProduct);
    QKT_CHECK_VAR(spIPsnNode);
    CATIProduct_var spIProductOnFather;
    // Finding no father is the normal end of the walk, reached at the root; a failed query is
    // treated the same way.
    if (FAILED(spIPsnNode->GetFatherProduct(&spIProductOnFather, 1)) || !spIProductOnFather) break;
    spIProduct = spIProductOnFather;
  }
  QKT_RETURN_OK;
}

// ---- User-defined properties ----

HRESULT QKTPsnTreeUtil::SetUserDefinedPropertyValue(const CATUnicodeString& usPropertyName,
                                                    const CATUnicodeString& usPropertyValue,
                                                    CATIProduct_var* pspIProductOnReference, unsigned char* pbChanged) {
  // The value is written only when it differs. pbChanged is optional and is only ever set to 1,
  // never reset, so the caller must initialise it and can pass the same flag through several calls
  // to learn whether any of them wrote.
  QKTDebugUtil debug("QKTPsnTreeUtil::SetUserDefinedPropertyValue", 0);
  QKT_ASSERT(pspIProductOnReference != NULL);
  QKT_CHECK_VAR(*pspIProductOnReference);
  CATIPrdProperties_var spIPrdProperties(*pspIProductOnReference);
  CATListValCATUnicodeString Names;
  CATListValCATUnicodeString Values;
  QKT_CHECK_VAR(spIPrdProperties);
  QKT_CHECK_HR(spIPrdProperties->GetUserProperties(Names, Values), "spIPrdProperties->GetUserProperties");
  // A property's own name is the text after the last backslash of its (path) name; the first
  // property of the wanted name, case counting, is the one compared and written.
  for (int i = 1; i <= Names.Size() && i <= Values.Size(); ++i) {
    const std::string& name = Names[i].StdString();
    const size_t cut = name.rfind('\\');
    // For a name such as "Part1\Colour" the cut is at 5 and "Colour" is compared; a name without a
    // backslash is compared whole.
    if ((cut == std::string::npos ? name : name.substr(cut + 1)) != usPropertyName.StdString()) continue;
    if (Values[i] == usPropertyValue) QKT_RETURN_OK;
    // The write uses the full listed name rather than the short one, so it addresses the very
    // property that was matched.
    QKT_CHECK_HR(spIPrdProperties->SetUserProperty(Names[i], usPropertyValue), "spIPrdProperties->SetUserProperty");
    if (pbChanged) *pbChanged = 1;
    QKT_RETURN_OK;
  }
  // Reached when no listed property matches, including when the list is empty; the value is then
  // written under the name as the caller gave it.
  QKT_CHECK_HR(spIPrdProperties->SetUserProperty(usPropertyName, usPropertyValue), "spIPrdProperties->SetUserProperty");
  if (pbChanged) *pbChanged = 1;
  QKT_RETURN_OK;
}

// The schema supplies pairs: which piece of information to take and which property receives it.
// Each pair is turned into a text and handed to SetUserDefinedPropertyValue. "CatiaLevel" applies
// to every node type, the inertia kinds only to parts.
HRESULT QKTPsnTreeUtil::UpdateUserDefinedPropertyValues(CATIProduct_var* pspIProductOnReference) {
  QKTDebugUtil debug("QKTPsnTreeUtil::UpdateUserDefinedPropertyValues", 0);
  QKT_ASSERT(pspIProductOnReference != NULL);
  QKT_CHECK_VAR(*pspIProductOnReference);
  CATListValCATUnicodeString CatiaInfos;
  CATListValCATUnicodeString PropertyNames;
  QKT_CHECK_HR(QKTSchemaUtil::GetUpdateUdpInformation(&CatiaInfos, &PropertyNames), "QKTSchemaUtil::GetUpdateUdpInformation");

  QKTIPsnNode_var spIPsnNode(*pspIProductOnReference);
  QKT_CHECK_VAR(spIPsnNode);
  CATUnicodeString usPsnNodeType;
  QKT_CHECK_HR(spIPsnNode->GetPsnNodeType(&usPsnNodeType, NULL), "spIPsnNode->GetPsnNodeType");
  const bool bIsPart = usPsnNodeType == usCATPART;

  // The inertia data, read once when a part asks for any of it.
  const char* const InertiaKinds[] = {"Mass", "Volume", "Density", "Area"};
  // Shares its index with InertiaKinds, and the arguments of GetInertiaInformation follow the same
  // order: mass, volume, density, area. A change to one order must be made in all three places.
  double Inertia[4] = {0, 0, 0, 0};
  bool bInertiaAsked = false;
  // Skipped for anything but a part, so the inertia data is not requested for assemblies or when
  // the schema names none of the four kinds.
  for (int i = 1; bIsPart && i <= CatiaInfos.Size(); ++i)
    for (const char* kind : InertiaKinds) bInertiaAsked = bInertiaAsked || CatiaInfos[i] == kind;
  if (bInertiaAsked &&
      FAILED(GetInertiaInformation(*pspIProductOnReference, &Inertia[0], &Inertia[1], &Inertia[2], &Inertia[3])))
    QKT_TRACE("QKTPsnTreeUtil::UpdateUserDefinedPropertyValues -> could not retrieve inertia information !");

  for (int i = 1; i <= CatiaInfos.Size() && i <= PropertyNames.Size(); ++i) {
    QKT_TRACE("QKTPsnTreeUtil::UpdateUserDefinedPropertyValues -> catiaInfo [" + CatiaInfos[i] + "], property [" +
              PropertyNames[i] + "]");
    CATUnicodeString usValue;
    if (CatiaInfos[i] == "CatiaLevel") {
      QKTGlobVarsUtil::GetCatiaInformation(&usValue);
    } else if (!bIsPart) {
      // Other nodes skip every remaining kind silently, so the trace for an unknown kind appears
      // for parts only.
      continue;
    } else {
      int kind = -1;
      // Turns the name into an index: "Density" gives kind 2 and so Inertia[2], while an unknown
      // name leaves -1 and the pair is skipped.
      for (int k = 0; k < 4; ++k)
        if (CatiaInfos[i] == InertiaKinds[k]) kind = k;
      if (kind < 0) {
        QKT_TRACE("QKTPsnTreeUtil::UpdateUserDefinedPropertyValues -> invalid CATIA info [" + CatiaInfos[i] + "]");
        continue;
      }
      // "%g" keeps six significant digits, so 7860 becomes "7860" and 1234567 becomes
      // "1.23457e+06". The stored text is compared in this form too, so a change beyond those
      // digits causes no write.
      usValue.BuildFromNum(Inertia[kind], "%g");  // the host's number texts do not follow the locale
    }
    QKT_CHECK_HR(SetUserDefinedPropertyValue(PropertyNames[i], usValue, pspIProductOnReference, NULL),
                 "SetUserDefinedPropertyValue");
  }
  QKT_RETURN_OK;
}

// ---- Show states ----

bool QKTPsnTreeUtil::IsHidden(const CATIProduct_var& ispIProduct) {
  CATIVisProperties_var spIVisProperties(ispIProduct);
  CATVisPropertiesValues Values;
  CATShowAttribut Show = CATShowAttr;
  if (!spIVisProperties || FAILED(spIVisProperties->GetPropertiesAtt(Values, CATVPShow, CATVPGlobalType, 0, 0)) ||
      FAILED(Values.GetShowAttr(Show))) {
    CATError::CATCleanLastError();
    return false;
  }
  return Show == CATNoShowAttr;
}

// Order matters here: the state is read and compared, written, announced to the model's listeners,
// and only then redrawn.
HRESULT QKTPsnTreeUtil::SetShowFlag(const unsigned char& ibShow, CATIProduct_var* pspIProductOnPsnNode) {
  QKTDebugUtil debug("QKTPsnTreeUtil::SetShowFlag", 0);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  CATIProduct_var spIProduct(*pspIProductOnPsnNode);
  QKT_CHECK_VAR(spIProduct);
  CATIVisProperties_var spIVisProperties(spIProduct);
  QKT_CHECK_VAR(spIVisProperties);
  CATVisPropertiesValues Values;
  QKT_CHECK_HR(spIVisProperties->GetPropertiesAtt(Values, CATVPShow, CATVPGlobalType, 0, 0),
               "spIVisProperties->GetPropertiesAtt");
  CATShowAttribut Show = CATShowAttr;
  QKT_CHECK_HR(Values.GetShowAttr(Show), "Values.GetShowAttr");
  // Both sides are reduced to "shown or not" before comparing: ibShow 0 on a hidden product gives
  // false == false and returns, and any nonzero ibShow counts as show.
  if ((Show == CATShowAttr) == (ibShow != 0)) QKT_RETURN_OK;  // nothing written, no event
  // Changes only the show attribute in the values just read; the same object then serves both the
  // write and the notification.
  QKT_CHECK_HR(Values.SetShowAttr(ibShow ? CATShowAttr : CATNoShowAttr), "Values.SetShowAttr");
  // A failed write does not stop the operation: the views are told and asked to redraw all the same.
  QKT_CHECK_HR_TRACE(spIVisProperties->SetPropertiesAtt(Values, CATVPShow, CATVPGlobalType, 0, 0),
                     "spIVisProperties->SetPropertiesAtt");
  CATIModelEvents_var spIModelEvents(spIProduct);
  QKT_CHECK_VAR(spIModelEvents);
  CATModifyVisProperties Notification(spIProduct, NULL, CATVPGlobalType, CATVPShow, Values);
  // Tells listeners about the new show state, which the notification carries in Values; the redraw
  // below is a separate request.
  spIModelEvents->Dispatch(Notification);
  CATIRedrawEvent_var spIRedrawEvent(spIProduct);
  QKT_CHECK_VAR(spIRedrawEvent);
  QKT_CHECK_HR(spIRedrawEvent->Redraw(), "spIRedrawEvent->Redraw");
  QKT_RETURN_OK;
}

// Applies one show state to a whole list, provided the global hide/show setting allows it.
HRESULT QKTPsnTreeUtil::SetShowFlagsIfEnabled(const unsigned char& ibShow, CATListValCATBaseUnknown_var* pPsnNodes) {
  QKTDebugUtil debug("QKTPsnTreeUtil::SetShowFlagsIfEnabled", 0);
  QKT_ASSERT(pPsnNodes != NULL);
  unsigned char bEnabled = 1;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetHideShowEnabled(&bEnabled), "QKTGlobVarsUtil::GetHideShowEnabled");
  // A disabled setting is not an error: the call succeeds and leaves every node as it is.
  if (!bEnabled) QKT_RETURN_OK;
  for (int i = 1; i <= pPsnNodes->Size(); ++i) {
    CATIProduct_var spIProduct((*pPsnNodes)[i]);
    QKT_CHECK_VAR(spIProduct);
    // Nodes are handled one by one with no rollback, so those before a failing node keep their new
    // state.
    QKT_CHECK_HR(SetShowFlag(ibShow, &spIProduct), "SetShowFlag");
  }
  QKT_RETURN_OK;
}

// Aligns the show states of a subtree with the PDM structure: nodes that exist there are shown,
// the others hidden. SetShowFlag skips nodes already in the right state, so a repeated run over an
// unchanged tree sends no events.
HRESULT QKTPsnTreeUtil::UpdatePsnNodeShowStates(CATIProduct_var* pspIProductOnRootPsnNode) {
  QKTDebugUtil debug("QKTPsnTreeUtil::UpdatePsnNodeShowStates", 0);
  QKT_ASSERT(pspIProductOnRootPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnRootPsnNode);
  // Walked with a stack of products still to visit, so that a deep structure cannot exhaust the
  // call stack; the order of visits is that of the recursive walk.
  std::vector<CATIProduct_var> ToVisit(1, *pspIProductOnRootPsnNode);
  while (!ToVisit.empty()) {
    CATIProduct_var spIProduct = ToVisit.back();
    ToVisit.pop_back();
    QKTILinkToQkt_var spILinkToQkt(spIProduct);
    QKT_CHECK_VAR(spILinkToQkt);
    unsigned char bExists = 0;
    QKT_CHECK_HR(spILinkToQkt->ProdStrucPdmNodeExists(&bExists, NULL, NULL), "spILinkToQkt->ProdStrucPdmNodeExists");
    if (!bExists) {
      // Not in the PDM structure: hidden, and nothing below it is visited.
      QKT_CHECK_HR(SetShowFlag(0, &spIProduct), "SetShowFlag");
      // Going on without pushing the children is what cuts off the branch; they keep their own
      // show states.
      continue;
    }
    QKT_CHECK_HR(SetShowFlag(1, &spIProduct), "SetShowFlag");
    QKTIPsnNode_var spIPsnNode(spIProduct);
    QKT_CHECK_VAR(spIPsnNode);
    CATListValCATBaseUnknown_var Children;
    QKT_CHECK_HR(spIPsnNode->GetDirectChildren(&Children, 1, 1, QKT_BOM_TYPE_ALL, 0), "spIPsnNode->GetDirectChildren");
    // Pushed in reverse because the stack returns the last entry first: children A, B, C go in as
    // C, B, A, so A is visited next, and its own children come before B.
    for (int i = Children.Size(); i >= 1; --i) {
      CATIProduct_var spIProductOnChild(Children[i]);
      QKT_CHECK_VAR(spIProductOnChild);
      ToVisit.push_back(spIProductOnChild);
    }
  }
  QKT_RETURN_OK;
}

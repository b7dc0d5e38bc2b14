// Trace dumps of paths and features (see QKTTraceUtil.h).
#include <vector>

#include "CATIProduct.h"
#include "CATFrmEditor.h"
#include "CATISpecObject.h"
#include "CATPathElement.h"
#include "QKTDocUtil.h"
#include "QKTInfoUtil.h"
#include "QKTFeatureAttributeDump.h"
#include "QKTProcessStateRegistration.h"
#include "QKTTracePrint.h"
#include "QKTTraceUtil.h"
#include "QKTVisUtil.h"

using namespace QKTTracePrint;

namespace {


// The features the last top-level attribute dump of QKTTraceUtil has expanded, in the order
// it met them; kept until the next one.
std::vector<CATISpecObject_var>& ProcessedSpecObjects() {
  // A local static is built on first use, so the list exists whichever static initialiser or dump
  // asks for it first. Its entries are smart handles and keep their features referenced until the
  // list is cleared.
  static std::vector<CATISpecObject_var> s_ProcessedSpecObjects;
  return s_ProcessedSpecObjects;
}

// Clearing releases the handles, so features from an earlier dump are no longer held by this list.
void ForgetProcessedSpecObjects() { ProcessedSpecObjects().clear(); }
// Built during static initialisation, this object passes the clearing function on. It has to stay
// at namespace scope, as no other code here refers to it.
const QKTProcessStateRegistration s_ProcessedSpecObjectsRegistration(&ForgetProcessedSpecObjects);

}  // namespace

// Prints one line per path element, each indented by its position: element 0 has no tab, element 2
// has two. Path positions count from 0, unlike the host lists.
HRESULT QKTTraceUtil::PrintPathElement(const CATPathElement* ipPathElement) {
  QKTDebugUtil debug("QKTTraceUtil::PrintPathElement", 0);
  QKT_TRACE_ASSERT(ipPathElement != NULL, "pPathElement != NULL");
  for (int i = 0; i < ipPathElement->GetSize(); ++i) {
    PrintTabs(i);
    CATBaseUnknown_var spBaseUnknown((*ipPathElement)[i]);
    QKT_TRACE_CHECK_VAR(spBaseUnknown, "spBaseUnknown");
    CATUnicodeString usComponentName;
    QKT_TRACE_CHECK_HR(QKTInfoUtil::GetComponentName(spBaseUnknown, &usComponentName), "QKTInfoUtil::GetComponentName");
    Text("ComponentName:" + usComponentName);
    CATISpecObject_var spISpecObject(spBaseUnknown);
    // Feature and product data are optional. An element with neither interface shows just its
    // component name, and one with both gets both additions on the same line.
    if (!!spISpecObject)
      Text(" SpecObjectName:" + spISpecObject->GetName() + " SpecObjectDisplayName:" + spISpecObject->GetDisplayName());
    CATIProduct_var spIProduct(spBaseUnknown);
    if (!!spIProduct) {
      CATUnicodeString usInstanceName;
      QKT_TRACE_CHECK_HR(spIProduct->GetPrdInstanceName(usInstanceName), "spIProduct->GetPrdInstanceName");
      Text(" PartNumber:" + spIProduct->GetPartNumber() + " InstanceName:" + usInstanceName);
    }
    EmptyLine();
  }
  QKT_RETURN_OK;
}

// With ibParents at 0 this prints a single line about the feature. Otherwise it adds the chain of
// aggregating parents and the feature's path, which needs a current editor in which the path can
// be found.
HRESULT QKTTraceUtil::PrintSpecObjectInfo(const CATISpecObject_var& ispISpecObject, unsigned char ibParents) {
  QKTDebugUtil debug("QKTTraceUtil::PrintSpecObject", 0);
  CATUnicodeString usComponentName, usDocumentName;
  QKT_TRACE_CHECK_HR(QKTInfoUtil::GetComponentName(ispISpecObject, &usComponentName), "QKTInfoUtil::GetComponentName");
  QKT_TRACE_CHECK_HR(QKTDocUtil::GetDocumentNameFromSpecObject(ispISpecObject, &usDocumentName),
                     "QKTDocUtil::GetDocumentNameFromSpecObject");
  Line("===> CATISpecObject: Component:" + usComponentName + " Name:" + ispISpecObject->GetName() +
       " DisplayName:" + ispISpecObject->GetDisplayName() + " DocumentName:" + usDocumentName);
  if (!ibParents) QKT_RETURN_OK;

  // Climbs from the direct father outwards and stops at the first feature without one. A feature
  // with no father prints no parent line.
  for (CATISpecObject_var spParent = ispISpecObject->GetFather(); !!spParent; spParent = spParent->GetFather()) {
    QKT_TRACE_CHECK_HR(QKTInfoUtil::GetComponentName(spParent, &usComponentName), "QKTInfoUtil::GetComponentName");
    Line("\tAggregating Parent: Component:" + usComponentName + " Name:" + spParent->GetName() +
         " DisplayName:" + spParent->GetDisplayName());
  }
  // The feature's path in the current editor; the path element is this dump's to release.
  CATPathElement* pPathElementOnSpecObject = NULL;
  QKT_TRACE_CHECK_HR(QKTVisUtil::GetPathElementPtrFromNode(CATBaseUnknown_var(ispISpecObject),
                                                           CATFrmEditor::GetCurrentEditor(), &pPathElementOnSpecObject),
                     "QKTVisUtil::GetPathElementPtrFromNode");
  QKT_TRACE_ASSERT(pPathElementOnSpecObject != NULL, "pPathElementOnSpecObject");
  // The result is stored and checked only after the release. Checking it directly could leave the
  // method early and keep the path element referenced.
  const HRESULT hrPath = PrintPathElement(pPathElementOnSpecObject);
  pPathElementOnSpecObject->Release();
  QKT_TRACE_CHECK_HR(hrPath, "QKTTraceUtil::PrintPathElement");
  EmptyLine();
  QKT_RETURN_OK;
}

// The dump's recursion and indentation go through this class's own members.
class QKTTraceUtilFeatureAccess {
 public:
  // Forwarders with plain static signatures, so that their addresses can be handed over as
  // callbacks.
  static void PrintTabs(int iCount) { QKTTraceUtil::PrintTabs(iCount); }
  static HRESULT PrintAttribute(const CATISpecObject_var& ispISpecObject, int iDepth) {
    return QKTTraceUtil::PrintSpecObjectAttribute(ispISpecObject, iDepth);
  }
  // Bundles what QKTFeatureAttributeDump needs to work for this class: the source file for its
  // messages, the list of expanded features and three functions to call back. The values are given
  // by position, so their order must match the fields of Context.
  static QKTFeatureAttributeDump::Context Context() {
    return QKTFeatureAttributeDump::Context{kTraceSourceFile, ProcessedSpecObjects(), &PrintTabs,
                                      &QKTTraceUtil::PrintSpecObjectAttributes, &PrintAttribute};
  }
};

// The work is done in QKTFeatureAttributeDump, which gets this method back as a callback. The
// context is rebuilt on every call, but the list behind it is the one static list, so nested calls
// share it.
HRESULT QKTTraceUtil::PrintSpecObjectAttributes(const CATISpecObject_var& ispISpecObject, unsigned char ibAttributes,
                                                int iDepth) {
  QKTDebugUtil debug("QKTTraceUtil::PrintSpecObjectAttributes", 0);
  return QKTFeatureAttributeDump::PrintAttributes(QKTTraceUtilFeatureAccess::Context(), ispISpecObject, ibAttributes, iDepth);
}

// Counterpart for a single attribute; the depth is handed on unchanged.
HRESULT QKTTraceUtil::PrintSpecObjectAttribute(const CATISpecObject_var& ispISpecObject, int iDepth) {
  QKTDebugUtil debug("QKTTraceUtil::PrintSpecObjectAttribute", 0);
  return QKTFeatureAttributeDump::PrintAttribute(QKTTraceUtilFeatureAccess::Context(), ispISpecObject, iDepth);
}


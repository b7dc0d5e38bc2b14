// Trace dumps of frame windows and of the products of the product structure (see
// QKTTraceUtil.h).
#include "CATDocument.h"
#include "CATError.h"
#include "CATFrmWindow.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBomType.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTIQktFrmWindow.h"
#include "QKTInfoUtil.h"
#include "QKTPsnNodeForUpdate.h"
#include "QKTPsnTreeUtil.h"
#include "QKTTracePrint.h"
#include "QKTTraceUtil.h"

using namespace QKTTracePrint;

namespace {


// Gives the enumerator's own spelling as text. A value outside the four cases falls through to the
// empty string, so PrintPsnNodeInformation then prints "- BOM type:[]" and goes on. With no
// default label, compilers that check enum switches can point out an enumerator added later
// without a case here.
CATUnicodeString BomTypeText(QKTBomType iBomType) {
  switch (iBomType) {
    case QKT_BOM_TYPE_INVALID:
      return "QKT_BOM_TYPE_INVALID";
    case QKT_BOM_TYPE_BOM:
      return "QKT_BOM_TYPE_BOM";
    case QKT_BOM_TYPE_NONBOM:
      return "QKT_BOM_TYPE_NONBOM";
    case QKT_BOM_TYPE_ALL:
      return "QKT_BOM_TYPE_ALL";
  }
  return CATUnicodeString();
}

// A product is an instance unless it says it is a reference.
bool IsInstance(const CATIProduct_var& ispIProduct) { return ispIProduct->IsReference() != S_OK; }

}  // namespace

// ---- Frame windows -------------------------------------------------------------------------

HRESULT QKTTraceUtil::PrintWindowInformation(CATFrmWindow* ipFrmWindow) {
  QKTDebugUtil debug("QKTTraceUtil::PrintWindowInformation", 0);
  // Must come before the base name is read, since that line already dereferences the pointer.
  QKT_TRACE_ASSERT(ipFrmWindow != NULL, "pFrmWindow != NULL");
  Line("CATFrmWindow Base Name:[" + ipFrmWindow->GetBaseName() + "]");
  QKTIQktFrmWindow_var spIQktFrmWindow(ipFrmWindow);
  // A window without this interface is a normal case and returns success, so the list overload
  // carries on with the next window. The title line and the closing empty line are left out for
  // it.
  if (!spIQktFrmWindow) {
    Line("No QKTIQktFrmWindow interface.");
    QKT_RETURN_OK;
  }
  CATUnicodeString usTitle;
  QKT_TRACE_CHECK_HR(spIQktFrmWindow->GetWindowTitle(&usTitle), "spIQktFrmWindow->GetWindowTitle");
  // The window type is a fixed text, not asked of the window: reaching this line means that the
  // interface was found.
  Line("QKT Window Title:[" + usTitle + "], QKT Window Type:[QKT_WINDOW]");
  EmptyLine();
  QKT_RETURN_OK;
}

// Prints the windows in list order by handing each one to the overload for a single window. An
// empty list gives just the heading and success.
HRESULT QKTTraceUtil::PrintWindowInformation(const CATListPtrCATFrmWindow& iFrmWindows) {
  QKTDebugUtil debug("QKTTraceUtil::PrintWindowInformation", 0);
  Line("Current Windows in Session:");
  // These lists count from 1 to Size() inclusive, so the printed number is also the index into the
  // list.
  for (int n = 1; n <= iFrmWindows.Size(); ++n) {
    Line("i:[" + Num(n) + "]:");
    CATFrmWindow* pFrmWindow = iFrmWindows[n];
    QKT_TRACE_ASSERT(pFrmWindow != NULL, "pFrmWindow != NULL");
    QKT_TRACE_CHECK_HR(PrintWindowInformation(pFrmWindow), "PrintWindowInformation");
  }
  QKT_RETURN_OK;
}

// ---- Products ------------------------------------------------------------------------------

HRESULT QKTTraceUtil::PrintPsnAttributes(const CATIProduct_var& ispIProduct) {
  QKTDebugUtil debug("QKTTraceUtil::PrintPsnAttributes", 0);
  QKT_TRACE_CHECK_VAR(ispIProduct, "spIProductOnPsnNode");
  const CATUnicodeString usPartNumber = ispIProduct->GetPartNumber();
  CATUnicodeString usInstanceName;
  // A missing instance name does not end the dump: the failure gets its own line and the name is
  // printed as empty. The reset makes sure that nothing a failed call may have written gets
  // printed.
  if (FAILED(ispIProduct->GetPrdInstanceName(usInstanceName))) {
    Line("QKTTraceUtil::PrintPsnAttributes -> spIProductOnPsnNode->GetPrdInstanceName !");
    usInstanceName = CATUnicodeString();
  }
  // Only an instance is asked for the node interface, because only its line names a parent. A
  // reference is printed without that interface.
  if (IsInstance(ispIProduct)) {
    QKTIPsnNode_var spIPsnNodeOnPsnInstance(ispIProduct);
    QKT_TRACE_CHECK_VAR(spIPsnNodeOnPsnInstance, "spIPsnNodeOnPsnInstance");
    // This text stays when the father lookup fails and also when it succeeds with a null product,
    // so neither case is an error.
    CATUnicodeString usParent = "<no parent PSN node>";
    CATIProduct_var spIProductOnFather;
    if (SUCCEEDED(spIPsnNodeOnPsnInstance->GetFatherProduct(&spIProductOnFather, 1)) && !!spIProductOnFather)
      usParent = spIProductOnFather->GetPartNumber();
    // Part P1 with instance name P1.1 under part A gives "Instance:
    // PartNumber:P1(InstanceName:P1.1), parent PartNumber:A".
    Line("Instance: PartNumber:" + usPartNumber + "(InstanceName:" + usInstanceName +
         "), parent PartNumber:" + usParent);
  } else {
    Line("Reference: PartNumber:" + usPartNumber + "(InstanceName:" + usInstanceName + ")");
  }
  QKT_RETURN_OK;
}

HRESULT QKTTraceUtil::PrintPsnNodeList(const CATListValCATBaseUnknown_var& iProducts) {
  QKTDebugUtil debug("QKTTraceUtil::PrintPsnNodeList", 0);
  for (int i = 1; i <= iProducts.Size(); ++i) {
    // Written with Text rather than Line so that what PrintPsnAttributes prints first follows the
    // number.
    Text(Num(i) + ". PSN Node: ");
    // An entry that is no product fails as a missing product interface.
    QKT_TRACE_CHECK_HR(PrintPsnAttributes(CATIProduct_var(iProducts[i])), "PrintPsnAttributes");
  }
  QKT_RETURN_OK;
}

void QKTTraceUtil::PrintPsnNodeForUpdateList(const CATListValQKTPsnNodeForUpdate& iEntries,
                                             const CATUnicodeString& iusTitle) {
  QKTDebugUtil debug("QKTTraceUtil::PrintPsnNodeForUpdateList", 0);
  // Stands before the loop so that no entry is copied or turned into text while tracing is off;
  // the closing empty line is skipped as well.
  if (!QKTDebugUtil::GetDebugStatus()) return;  // texts are built only to be printed
  if (!iusTitle.IsNull()) Line(iusTitle);
  for (int i = 1; i <= iEntries.Size(); ++i) {
    QKTPsnNodeForUpdate Entry(iEntries[i]);  // the entry's text is made on a copy of it
    Line(Entry.ToString(1));
  }
  EmptyLine();
}

HRESULT QKTTraceUtil::PrintPsnDocumentInformation(const CATIProduct_var& ispIProduct) {
  QKTDebugUtil debug("QKTTraceUtil::PrintPsnDocumentInformation", 0);
  // A null product has no document: that is the failure reported below.
  CATDocument* pPsnNodeDoc = NULL;
  if (!!ispIProduct)
    QKT_TRACE_CHECK_HR(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(ispIProduct, &pPsnNodeDoc, 0, 0),
                       "QKTPsnTreeUtil::GetDocumentPtrFromPsnNode");
  // Catches a null product, for which the lookup was skipped, and a lookup that succeeded without
  // giving a document. The lines below dereference the pointer.
  QKT_TRACE_ASSERT(pPsnNodeDoc != NULL, "pPsnNodeDoc");
  CATUnicodeString usComponentName;
  QKT_TRACE_CHECK_HR(QKTInfoUtil::GetComponentName(pPsnNodeDoc, &usComponentName), "QKTInfoUtil::GetComponentName");
  Line("component name of PSN node document:" + usComponentName);
  Line("storage name of PSN node document:" + pPsnNodeDoc->StorageName());

  // A product without shape representation is normal here; the warning the lookup leaves is
  // not meant for anyone.
  CATDocument* pShapeRepDoc = NULL;
  // A failed lookup and a successful one with a null document count as the same thing, and both
  // end in success.
  if (FAILED(QKTPsnTreeUtil::GetShapeRepDocumentPtrFromPsnNode(ispIProduct, &pShapeRepDoc, 0)) || !pShapeRepDoc) {
    CATError::CATCleanLastError();
    Line("no shape rep document");
    QKT_RETURN_OK;
  }
  // From here a shape representation is known to exist, so trouble in naming its document is
  // checked as an error, unlike its absence above. The name variable is reused, its earlier value
  // having been printed already.
  QKT_TRACE_CHECK_HR(QKTInfoUtil::GetComponentName(pShapeRepDoc, &usComponentName), "QKTInfoUtil::GetComponentName");
  Line("component name of shape rep document:" + usComponentName);
  Line("storage name of shape rep document:" + pShapeRepDoc->StorageName());
  QKT_RETURN_OK;
}

HRESULT QKTTraceUtil::PrintPsnNodeInformation(const CATIProduct_var& ispIProduct) {
  QKTDebugUtil debug("QKTTraceUtil::PrintPsnNodeInformation", 0);
  // Null is a printable value here, not an error, unlike in PrintPsnAttributes, which checks for
  // it.
  if (!ispIProduct) {
    Line("NULL_var");
    QKT_RETURN_OK;
  }
  // Failures of the product's own parts are reported and passed over.
  if (FAILED(PrintPsnAttributes(ispIProduct))) Line("QKTTraceUtil::PrintPsnNodeInformation -> PrintPsnAttributes !");
  CATUnicodeString usComponentName;
  // As with the instance name in PrintPsnAttributes, a failure leaves an empty name between the
  // brackets and the dump continues.
  if (FAILED(QKTInfoUtil::GetComponentName(ispIProduct, &usComponentName))) {
    Line("QKTTraceUtil::PrintPsnNodeInformation -> QKTInfoUtil::GetComponentName !");
    usComponentName = CATUnicodeString();
  }
  Line("component name:[" + usComponentName + "]");
  if (FAILED(PrintPsnDocumentInformation(ispIProduct)))
    Line("QKTTraceUtil::PrintPsnNodeInformation -> PrintPsnDocumentInformation !");

  if (!IsInstance(ispIProduct)) {
    Line("-> reference");
  } else {
    Line("-> instance");
    Line("its reference:");
    CATIProduct_var spIProductOnReference = ispIProduct->GetReferenceProduct();
    // An instance whose reference cannot be had is noted in the trace and the method still
    // succeeds.
    if (!spIProductOnReference) {
      Line("reference not found");
    } else {
      // The calls for the reference go through the checking macro, whereas the same calls for the
      // product itself above only print a line on failure.
      QKT_TRACE_CHECK_HR(PrintPsnAttributes(spIProductOnReference), "PrintPsnAttributes");
      QKT_TRACE_CHECK_HR(QKTInfoUtil::GetComponentName(spIProductOnReference, &usComponentName),
                         "QKTInfoUtil::GetComponentName");
      Line("component name: " + usComponentName);
      QKT_TRACE_CHECK_HR(PrintPsnDocumentInformation(spIProductOnReference), "PrintPsnDocumentInformation");
    }
  }
  EmptyLine();
  QKT_RETURN_OK;
}

// Prints a node before its children, each level one tab step deeper: for A with child B and
// grandchild C, the depths are 0, 1 and 2. The recursion ends at nodes without children. Nodes
// already printed are not remembered, so one reached through two parents appears under both.
HRESULT QKTTraceUtil::PrintPsnNodeInformation(const QKTIPsnNode_var& ispIPsnNode, const unsigned char& ibRecursive,
                                              int iDepth) {
  QKTDebugUtil debug("QKTTraceUtil::PrintPsnNodeInformation", 0);
  QKT_TRACE_CHECK_VAR(ispIPsnNode, "spIPsnNode");
  // Only the outermost call, at depth 0, writes this separator; nested calls leave it out so that
  // the tree stays one block.
  if (iDepth == 0) EmptyLine();

  CATUnicodeString usNodeType;
  QKT_TRACE_CHECK_HR(ispIPsnNode->GetPsnNodeType(&usNodeType, NULL), "spIPsnNode->GetPsnNodeType");
  PrintTabs(iDepth);
  Line("===> " + GetNodeString(ispIPsnNode, 0) + ", node type:[" + usNodeType + "]");

  QKTBomType bomType = QKT_BOM_TYPE_INVALID;
  QKT_TRACE_CHECK_HR(ispIPsnNode->GetPdmBomInfo(&bomType), "spIPsnNode->GetPdmBomInfo");
  PrintTabs(iDepth);
  Line("- BOM type:[" + BomTypeText(bomType) + "]");

  // The order here is the order of the printed lines, BOM first. Both loops below choose their
  // heading by testing for QKT_BOM_TYPE_BOM, so a third kind added here would be printed under the
  // Non-BOM heading.
  const QKTBomType kinds[2] = {QKT_BOM_TYPE_BOM, QKT_BOM_TYPE_NONBOM};
  for (QKTBomType kind : kinds) {
    CATListValCATBaseUnknown_var children;
    // The list is declared inside the loop, so each kind starts with an empty one and no child
    // carries over to the other heading.
    QKT_TRACE_CHECK_HR(ispIPsnNode->GetDirectChildren(&children, 1, 1, kind, 0), "spIPsnNode->GetDirectChildren");
    PrintTabs(iDepth);
    Text(kind == QKT_BOM_TYPE_BOM ? "- Direct BOM children:" : "- Direct Non-BOM children:");
    for (int i = 1; i <= children.Size(); ++i) Text(" " + GetNodeString(children[i], 0));
    EmptyLine();
  }
  for (QKTBomType kind : kinds) {
    CATListValCATBaseUnknown_var childNodes;
    CATListValCATUnicodeString fileNames;
    // The call fills both lists, but only the file names are printed; two files a and b give " [a]
    // [b]" after the heading.
    QKT_TRACE_CHECK_HR(ispIPsnNode->GetDirectReferenceChildNodes(&childNodes, kind, &fileNames),
                       "spIPsnNode->GetDirectReferenceChildNodes");
    PrintTabs(iDepth);
    Text(kind == QKT_BOM_TYPE_BOM ? "- Direct BOM child reference files:" : "- Direct Non-BOM child reference files:");
    for (int i = 1; i <= fileNames.Size(); ++i) Text(" [" + fileNames[i] + "]");
    EmptyLine();
  }
  // Without recursion the direct children have been named on the lines above, but their own
  // details are not printed.
  if (!ibRecursive) QKT_RETURN_OK;

  CATListValCATBaseUnknown_var children;
  // The lists from the loops above are out of scope, so the children are fetched again, this time
  // in one request for QKT_BOM_TYPE_ALL.
  QKT_TRACE_CHECK_HR(ispIPsnNode->GetDirectChildren(&children, 1, 1, QKT_BOM_TYPE_ALL, 0),
                     "spIPsnNode->GetDirectChildren");
  for (int i = 1; i <= children.Size(); ++i) {
    // A child without the node interface reaches the call as a null node and fails there.
    QKT_TRACE_CHECK_HR(PrintPsnNodeInformation(QKTIPsnNode_var(children[i]), ibRecursive, iDepth + 1),
                       "PrintPsnNodeInformation");
  }
  QKT_RETURN_OK;
}

// Sorts the product into an instance and a reference part and prints the links of each. An
// instance yields both sections, its own and that of its reference; a reference yields only the
// second.
HRESULT QKTTraceUtil::PrintLinkToQktInformation(const CATIProduct_var& ispIProduct) {
  QKTDebugUtil debug("QKTTraceUtil::PrintLinkToQktInformation", 0);
  QKT_TRACE_CHECK_VAR(ispIProduct, "spIProductOnPsnNode");
  Line("links to QKT:");
  CATIProduct_var spIProductOnInstance, spIProductOnReference;
  if (IsInstance(ispIProduct)) {
    spIProductOnInstance = ispIProduct;
    // May be null: the reference section is then left out without a message and the method still
    // succeeds.
    spIProductOnReference = ispIProduct->GetReferenceProduct();
  } else {
    spIProductOnReference = ispIProduct;
  }
  if (!!spIProductOnInstance) {
    Line("instance:");
    QKT_TRACE_CHECK_HR(PrintLinkedQktNodes(spIProductOnInstance), "PrintLinkedQktNodes");
  }
  if (!!spIProductOnReference) {
    Line("reference:");
    QKT_TRACE_CHECK_HR(PrintLinkedQktNodes(spIProductOnReference), "PrintLinkedQktNodes");
  }
  EmptyLine();
  QKT_RETURN_OK;
}

HRESULT QKTTraceUtil::PrintLinkedQktNodes(const CATIProduct_var& ispIProduct) {
  QKTDebugUtil debug("QKTTraceUtil::PrintLinkedQktNodes", 0);
  QKTILinkToQkt_var spILinkToQktOnPsnNode(ispIProduct);
  QKT_TRACE_CHECK_VAR(spILinkToQktOnPsnNode, "spILinkToQktOnPsnNode");
  // Starts at 0, so the link counts as absent unless the call sets the flag.
  unsigned char bExists = 0;
  QKTIPdmNode_var spIPdmNode;
  QKT_TRACE_CHECK_HR(spILinkToQktOnPsnNode->ProdStrucPdmNodeExists(&bExists, &spIPdmNode, NULL),
                     "spILinkToQktOnPsnNode->ProdStrucPdmNodeExists");
  // Whether a link exists is told by the flag, not by the HRESULT: a successful call without a
  // link is an ordinary result. The node is used only past this point, once the flag says that it
  // exists.
  if (!bExists) {
    Line("link to QKT is not set");
    QKT_RETURN_OK;
  }
  Line("QKT prod struc node:");
  Line("pdm node:");
  QKT_TRACE_CHECK_HR(PrintQktAttributes(spIPdmNode, 0), "PrintQktAttributes");
  QKT_RETURN_OK;
}

/*
 * Turns a product structure into indented text by walking from the root product's reference down
 * through its children, depth first. Each line is put together from small text pieces: name, part
 * number, document, then marks for hidden, work mode and cycle. The helpers append to one string
 * passed by reference, so the output order is the call order. The recursion shares a stack of the
 * references being entered, which stops it on a structure that contains itself.
 */
#include "CATPrdStructureText.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "CATDocument.h"
#include "CATIAProduct.h"
#include "CATIVisProperties.h"
#include "CATIDocRoots.h"
#include "CATILinkableObject.h"
#include "CATIMovable.h"
#include "CATIPrdProperties.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMathTransformation.h"

namespace {

// The work mode a product was switched to, as the line shows it ("" for the default mode).
std::string WorkModeText(const CATBaseUnknown_var& iProduct) {
  switch (CATPrdGetWorkMode(iProduct)) {
    case DESIGN_MODE: return " design";
    case VISUALIZATION_MODE: return " visualization";
    default: return std::string();
  }
}

// Gives null when the reference is not linkable; DocumentText then prints " (?)" and IsEmbedded
// answers false.
CATDocument* DocumentOf(const CATIProduct_var& iReference) {
  CATILinkableObject_var linkable(iReference);
  return !!linkable ? linkable->GetDocument() : nullptr;
}

// " (DOCUMENT)", with " dirty" after it in the detailed form when the document has unsaved
// changes.
std::string DocumentText(CATDocument* iDoc, bool iDetails) {
  if (!iDoc) return " (?)";
  return " (" + iDoc->DisplayName().StdString() + ")" + (iDetails && iDoc->IsDirty() ? " dirty" : "");
}

// The lines below a product's line that show its properties and placement, indented by iIndent.
void AppendDetails(const CATIProduct_var& iProduct, size_t iIndent, std::string& ioText) {
  const std::string indent(iIndent, ' ');
  auto quoted = [](const CATUnicodeString& iValue) { return "\"" + iValue.StdString() + "\""; };
  CATIPrdProperties_var properties(iProduct);
  if (!!properties) {
    CATUnicodeString standard[5];
    // The five calls run in the order written, so results, standard and names must keep the same
    // order. A value whose call failed or that is null gets no line.
    const HRESULT results[5] = {properties->GetNomenclature(standard[0]), properties->GetDefinition(standard[1]),
                                properties->GetRevision(standard[2]), properties->GetDescriptionRef(standard[3]),
                                properties->GetDescriptionInst(standard[4])};
    const char* const names[5] = {"nomenclature", "definition", "revision", "descriptionRef", "descriptionInst"};
    for (int i = 0; i < 5; ++i)
      if (SUCCEEDED(results[i]) && !standard[i].IsNull()) ioText += indent + names[i] + " " + quoted(standard[i]) + "\n";
    // These lists count from 1. The loop stops at the shorter one, so a name without a value is
    // not printed.
    CATListValCATUnicodeString userNames, userValues;
    if (SUCCEEDED(properties->GetUserProperties(userNames, userValues)))
      for (int i = 1; i <= userNames.Size() && i <= userValues.Size(); ++i)
        ioText += indent + "property " + quoted(userNames[i]) + " " + quoted(userValues[i]) + "\n";
  }
  CATIMovable_var movable(iProduct);
  // Only an instance gets a position line; for a reference IsReference succeeds and the block is
  // skipped.
  if (!!movable && FAILED(iProduct->IsReference())) {
    CATMathTransformation position;
    int mode = 0;
    if (SUCCEEDED(movable->GetPosition(position, CATIMovable_var(), mode))) {
      double coef[12];
      position.GetCoef(coef, 12);
      std::string line = indent + "position";
      for (double value : coef) {
        CATUnicodeString number;
        // "%g" drops trailing zeros: 5.0 is printed as 5 and 0.5 as 0.5.
        number.BuildFromNum(value, "%g");
        line += " " + number.StdString();
      }
      ioText += line + "\n";
    }
  }
}

// An embedded component's reference lives in its father's document without being one of the
// document's root products.
bool IsEmbedded(const CATIProduct_var& iReference, CATDocument* iFatherDoc) {
  CATDocument* doc = DocumentOf(iReference);
  if (!doc || doc != iFatherDoc) return false;
  CATIDocRoots_var roots(doc);
  std::unique_ptr<CATListValCATBaseUnknown_var> list(!!roots ? roots->GiveDocRoots() : nullptr);
  // Locate gives 0 when the reference is not among the roots. Without a root list the shared
  // document alone makes it embedded.
  return !list || !list->Locate(CATBaseUnknown_var(iReference));
}

// The lines of the instances below iReference. ioPath holds the references on the way down: a
// reference met again there (a structure that contains itself) is marked "(cycle)" and not
// entered.
void AppendChildren(const CATIProduct_var& iReference, int iDepth, bool iDetails, std::vector<CATBaseUnknown*>& ioPath,
                    std::string& ioText) {
  // The stack holds plain addresses and owns nothing; the caller's handle keeps the reference
  // alive until the matching pop_back.
  ioPath.push_back(iReference.Impl());
  std::unique_ptr<CATListValCATBaseUnknown_var> children(iReference->GetChildren());
  CATDocument* fatherDoc = DocumentOf(iReference);
  for (int i = 1; i <= children->Size(); ++i) {
    CATIProduct_var child((*children)[i]);
    if (!child) continue;
    CATUnicodeString name;
    (void)child->GetPrdInstanceName(name);  // every child is an instance
    std::string line = std::string(2 * iDepth, ' ') + name.StdString() + " [" + child->GetPartNumber().StdString() + "]";
    // Without a reference the line still shows name and part number, but there is no document to
    // name and nothing to descend into.
    CATIProduct_var reference = child->GetReferenceProduct();
    if (!reference) {
      line += " not loaded";
    } else {
      CATDocument* doc = DocumentOf(reference);
      line += IsEmbedded(reference, fatherDoc) ? std::string(" embedded") : DocumentText(doc, iDetails);
    }
    CATIVisProperties_var visProperties(child);
    CATVisPropertiesValues values;
    // Starts as shown, so a product whose properties cannot be read is not marked hidden.
    CATShowAttribut show = CATShowAttr;
    if (!!visProperties && SUCCEEDED(visProperties->GetPropertiesAtt(values, CATVPShow, CATVPGlobalType)) &&
        SUCCEEDED(values.GetShowAttr(show)) && show == CATNoShowAttr)
      line += " hidden";
    line += WorkModeText(child);
    // With A containing B and B containing A, the stack is A, B when A is met again, so that line
    // ends in "(cycle)". Two instances of one reference side by side are no cycle, because the
    // first is popped before the second is looked at.
    const bool cycle = !!reference && std::find(ioPath.begin(), ioPath.end(), reference.Impl()) != ioPath.end();
    if (cycle) line += " (cycle)";
    ioText += line + "\n";
    // Details sit two columns deeper than their line: at depth 1 the line has 2 spaces and its
    // details 4. They come before the children's lines.
    if (iDetails) AppendDetails(child, 2 * iDepth + 2, ioText);
    if (!!reference && !cycle) AppendChildren(reference, iDepth + 1, iDetails, ioPath, ioText);
  }
  ioPath.pop_back();
}

}  // namespace

// An empty root gives an empty string. The root's line has no instance name, and its work mode and
// details come from iRoot itself, while document and children come from its reference.
std::string CATPrdStructureText(const CATIProduct_var& iRoot, bool iDetails) {
  if (!iRoot) return std::string();
  CATIProduct_var reference = iRoot->GetReferenceProduct();
  // A root that yields no reference product is walked as its own reference.
  if (!reference) reference = iRoot;
  CATDocument* doc = DocumentOf(reference);
  std::string text = iRoot->GetPartNumber().StdString() + DocumentText(doc, iDetails) + WorkModeText(iRoot) + "\n";
  if (iDetails) AppendDetails(iRoot, 2, text);
  std::vector<CATBaseUnknown*> path;
  AppendChildren(reference, 1, iDetails, path, text);
  return text;
}

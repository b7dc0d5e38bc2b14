/*
 * Turns textual paths into the selection of a window's editor. CATFrmPickPaths picks a resolver by
 * the kind of window: FindNode follows node labels in a navigation tree, BuildProductPath follows
 * instance names down from the root product of the document. Either way ends in a path element
 * that CATFrmPickPaths owns until the set has taken it. All texts are resolved before the set is
 * touched, so a text that fails leaves the old selection as it was.
 */
#include "CATFrmPick.h"

#include "CATCSO.h"
#include "CATDocument.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATFrmWindow.h"
#include "CATIProduct.h"
#include "CATIPrtPart.h"
#include "CATNavigBox.h"
#include "CATNavigInstance.h"
#include "CATOmbObject.h"
#include "CATPathElement.h"

namespace {

const char* const kPartStep = "(part)";

// Empty steps are kept: "a//b" gives "a", "" and "b", and an empty text gives one empty step,
// which must then match like any other.
std::vector<std::string> Split(const std::string& iPath) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t slash = iPath.find('/', start);
    parts.push_back(iPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

// Returns false so that a caller can set the message and leave in one statement; oError may be
// null.
bool PickFail(std::string* oError, const std::string& iText) {
  if (oError) *oError = iText;
  return false;
}

// The node of a navigation tree that the labels name. Siblings may share a label (two relations
// of one class below a part), so every node that matches a label is followed to the next level;
// the path must end on exactly one node. Closed nodes on the way are opened; the nodes followed
// are held while they open, since an object's code may change its tree meanwhile.
bool FindNode(CATNavigBox* iBox, const std::string& iPath, CATNavigInstance** oNode, std::string* oError) {
  std::vector<CATBaseUnknown_var> held;
  std::vector<CATNavigInstance*> matches;
  // The first label is matched against the roots; matches is still empty then, so the loop over it
  // adds nothing.
  bool atRoots = true;
  for (const std::string& label : Split(iPath)) {
    std::vector<CATNavigInstance*> level;
    if (atRoots) level = iBox->GetRootInstances();
    for (CATNavigInstance* node : matches) {
      if (!node->IsExpanded()) node->Expand();
      if (!node->GetNavigBox()) continue;  // it left its tree while opening
      level.insert(level.end(), node->GetChildInstances().begin(), node->GetChildInstances().end());
    }
    atRoots = false;
    matches.clear();
    for (CATNavigInstance* candidate : level)
      if (candidate->GetLabel().StdString() == label) matches.push_back(candidate);
    held.assign(matches.begin(), matches.end());
    if (matches.empty()) return PickFail(oError, "no node \"" + label + "\" in \"" + iPath + "\"");
  }
  // Several matches are fine on the way but not at the end. With two nodes "Rel" of which one has
  // a child "B", "Rel/B" resolves; if both have a child "A", "Rel/A" is refused.
  if (matches.size() > 1)
    return PickFail(oError, "\"" + iPath + "\" is ambiguous: it names " + std::to_string(matches.size()) + " nodes");
  *oNode = matches.front();
  return true;
}

// The path of products (and part feature) that the instance names give; one reference for the caller.
bool BuildProductPath(CATFrmEditor* iEditor, const std::string& iPath, CATPathElement** oPath, std::string* oError) {
  CATDocument* doc = iEditor->GetDocument();
  CATOmbObject* docRoot = doc ? doc->GetRootObject() : nullptr;
  CATOmbObject* rootProduct = docRoot ? docRoot->GetFirstChildOfKind(CATOmbKinds::Product) : nullptr;
  if (!rootProduct) return PickFail(oError, "the window's document has no root product");
  CATPathElement* path = new CATPathElement(rootProduct);
  // The text "." stands for the root product itself and gives a path of one element.
  if (iPath != ".") {
    CATIProduct_var current(rootProduct);
    for (const std::string& name : Split(iPath)) {
      if (name == kPartStep) {
        CATIProduct_var reference = !current ? CATIProduct_var() : current->GetReferenceProduct();
        CATOmbObject* refObject = !reference ? nullptr : dynamic_cast<CATOmbObject*>(reference.Impl());
        CATOmbObject* partRoot = refObject ? refObject->GetRoot() : nullptr;
        CATIPrtPart_var part(partRoot);
        // A path of size 1 holds just the root product, so "(part)" needs at least one instance
        // name before it.
        if (!part || path->GetSize() < 2) {
          path->Release();
          return PickFail(oError, "no part below \"" + iPath + "\"");
        }
        path->AddChildElement(partRoot);
        // Nothing can follow the part: without a current product the next name finds no children
        // and fails as a missing instance.
        current = NULL_var;
        continue;
      }
      CATIProduct_var next;
      CATListValCATBaseUnknown_var* children = !current ? nullptr : current->GetChildren();
      for (int i = 1; children && i <= children->Size(); ++i) {
        CATIProduct_var child((*children)[i]);
        CATUnicodeString childName;
        if (!!child && SUCCEEDED(child->GetPrdInstanceName(childName)) && childName.StdString() == name) {
          next = child;
          break;
        }
      }
      // The list is the caller's to delete, on success and failure alike; next keeps its own hold
      // on the child found.
      delete children;
      if (!next) {
        path->Release();
        return PickFail(oError, "no instance \"" + name + "\" in \"" + iPath + "\"");
      }
      path->AddChildElement(next.Impl());
      current = next;
    }
  }
  *oPath = path;
  return true;
}

}  // namespace

CATFrmWindow* CATFrmFindWindow(const CATUnicodeString& iName) {
  CATFrmLayout* layout = CATFrmLayout::GetCurrentLayout();
  if (!layout) return nullptr;
  CATListPtrCATFrmWindow windows = layout->GetWindowList();
  // These lists count from 1. The first window with the name wins.
  for (int i = 1; i <= windows.Size(); ++i)
    if (windows[i] && windows[i]->GetBaseName() == iName) return windows[i];
  return nullptr;
}

bool CATFrmPickPaths(CATFrmWindow* iWindow, const std::vector<CATUnicodeString>& iPaths, std::string* oError) {
  CATFrmEditor* editor = iWindow ? iWindow->GetEditor() : nullptr;
  if (!editor) return PickFail(oError, "no window with an editor to pick in");
  std::vector<CATPathElement*> picked;
  // Each path in picked carries one reference of this function, given back on failure as well as
  // after the set has been filled.
  auto releaseAll = [&picked]() {
    for (CATPathElement* p : picked) p->Release();
  };
  CATFrmNavigGraphicWindow* navig = dynamic_cast<CATFrmNavigGraphicWindow*>(iWindow);
  for (const CATUnicodeString& text : iPaths) {
    CATPathElement* path = nullptr;
    bool ok;
    if (navig) {
      CATNavigInstance* node = nullptr;
      ok = FindNode(navig->GetNavigBox(), text.StdString(), &node, oError);
      if (ok) {
        path = node->BuildPath();
        ok = path != nullptr || PickFail(oError, "the node \"" + text.StdString() + "\" left its tree");
      }
    } else {
      ok = BuildProductPath(editor, text.StdString(), &path, oError);
    }
    if (!ok) {
      releaseAll();
      return false;
    }
    picked.push_back(path);
  }
  CATCSO* cso = editor->GetCSO();
  // An empty iPaths gets here too: it clears the selection and counts as success.
  cso->Empty();
  for (CATPathElement* p : picked) cso->AddElement(p);
  releaseAll();  // the set holds them
  return true;
}

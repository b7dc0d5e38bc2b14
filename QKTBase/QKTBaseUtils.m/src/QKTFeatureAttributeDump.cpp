// The feature-attribute dump (see QKTFeatureAttributeDump.h and QKTTraceUtil.h).
#include "QKTFeatureAttributeDump.h"

#include "CATDocument.h"
#include "CATISpecAttrAccess.h"
#include "CATISpecAttrKey.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTFailureChecks.h"
#include "QKTInfoUtil.h"
#include "QKTTracePrint.h"

using namespace QKTTracePrint;

namespace {

// The text of a kind that is no list.
CATUnicodeString SingleKindText(CATAttrKind iKind) {
  // tk_list has no case here and falls to "ERROR", as does a kind that is not named.
  switch (iKind) {
    case tk_double:
      return "tk_double";
    case tk_boolean:
      return "tk_boolean";
    case tk_octet:
      return "tk_octet";
    case tk_string:
      return "tk_string";
    case tk_specobject:
      return "tk_specobject";
    case tk_external:
      return "tk_external";
    case tk_component:
      return "tk_component";
    case tk_integer:
      return "tk_integer";
    default:
      return "ERROR";
  }
}

// The kind text of the key: a list gives "tk_list of " and the kind of its elements.
CATUnicodeString SpecAttributeTypeString(const CATISpecAttrKey_var& ispISpecAttrKey) {
  // A list of doubles gives "tk_list of tk_double". Element kinds are resolved one level deep, so
  // a list of lists gives "tk_list of ERROR".
  const CATAttrKind kind = ispISpecAttrKey->GetType();
  if (kind == tk_list) return "tk_list of " + SingleKindText(ispISpecAttrKey->GetListType());
  return SingleKindText(kind);
}

CATUnicodeString QualityText(CATAttrInOut iQuality) {
  switch (iQuality) {
    case sp_NEUTRAL:
      return "sp_NEUTRAL";
    case sp_IN:
      return "sp_IN";
    case sp_OUT:
      return "sp_OUT";
  }
  // Reached by a value outside the three cases, which then prints as an empty quality.
  return CATUnicodeString();
}

// The type text picks the getter, so iusType must be the text read for this same key; whatever is
// not integer or real goes to GetString. iIndex is 0 for a single attribute and counts from 1 for
// the elements of a list.
CATUnicodeString ValueText(const CATISpecAttrAccess_var& ispISpecAttrAccess, const CATISpecAttrKey_var& ispISpecAttrKey,
                           const CATUnicodeString& iusType, int iIndex) {
  CATUnicodeString usText;
  if (iusType == "Integer" || iusType == "List of integer") {
    usText.BuildFromNum(ispISpecAttrAccess->GetInteger(ispISpecAttrKey, iIndex));
  } else if (iusType == "Real" || iusType == "List of real") {
    // "%g" keeps six significant digits: 1234567.0 prints as 1.23457e+06.
    usText.BuildFromNum(ispISpecAttrAccess->GetDouble(ispISpecAttrKey, iIndex), "%g");
  } else {
    usText = ispISpecAttrAccess->GetString(ispISpecAttrKey, iIndex);
  }
  return usText;
}

// The value text of a single or list attribute of a number or text type; empty for others.
CATUnicodeString AttributeValueAsString(const CATISpecAttrAccess_var& ispISpecAttrAccess,
                                        const CATISpecAttrKey_var& ispISpecAttrKey) {
  const CATUnicodeString usType = ispISpecAttrAccess->GetTypeText(ispISpecAttrKey);
  if (usType == "Integer" || usType == "Real" || usType == "String")
    return ValueText(ispISpecAttrAccess, ispISpecAttrKey, usType, 0);
  CATUnicodeString usText;
  if (usType == "List of integer" || usType == "List of real" || usType == "List of string") {
    // A list holding 3 and 5 gives "[3] [5] " with the trailing blank; an empty list gives an
    // empty text.
    const int size = ispISpecAttrAccess->GetListSize(ispISpecAttrKey);
    for (int j = 1; j <= size; ++j) usText += "[" + ValueText(ispISpecAttrAccess, ispISpecAttrKey, usType, j) + "] ";
  }
  return usText;
}

}  // namespace

namespace QKTFeatureAttributeDump {

// Prints one head line for the feature, then a line for each attribute, and hands the features an
// attribute refers to back to the context's printAttribute. Recursion runs through the context's
// function pointers, not by direct calls, so each class keeps its own entry points. The feature
// passed in is not entered in the processed list here; PrintAttribute does that for the features
// it reaches.
HRESULT PrintAttributes(const Context& iContext, const CATISpecObject_var& ispISpecObject, unsigned char ibAttributes,
                        int iDepth) {
  CATUnicodeString usComponentName;
  HRESULT hr = QKTInfoUtil::GetComponentName(ispISpecObject, &usComponentName);
  if (FAILED(hr)) return QKTReturnFailedCall(hr, "QKTInfoUtil::GetComponentName", __LINE__, iContext.file);
  const CATUnicodeString usName = ispISpecObject->GetName();
  const CATUnicodeString usDisplayName = ispISpecObject->GetDisplayName();
  CATISpecAttrAccess_var spISpecAttrAccess(ispISpecObject);
  if (!spISpecAttrAccess) return QKTReturnNoInterface("spISpecAttrAccess", __LINE__, iContext.file);

  iContext.printTabs(iDepth);
  Line("===> CATISpecObject: Component:" + usComponentName + " Name:" + usName + " DisplayName:" + usDisplayName);
  // Without ibAttributes the head line is the whole output, and the processed list stays as it
  // was, even at depth 0.
  if (!ibAttributes) QKT_RETURN_OK;

  // Each top-level dump starts afresh.
  if (iDepth == 0) iContext.processed.clear();

  CATListValCATBaseUnknown_var keys;
  // The stand-in and real hosts list the keys of any feature; an empty list prints nothing.
  (void)spISpecAttrAccess->ListAttrKeys(keys);
  // The host's lists count from 1, and the printed attribute number is this same index.
  for (int i = 1; i <= keys.Size(); ++i) {
    CATISpecAttrKey_var spISpecAttrKey(keys[i]);
    if (!spISpecAttrKey) return QKTReturnNoInterface("spISpecAttrKey", __LINE__, iContext.file);
    const CATUnicodeString usType = spISpecAttrAccess->GetTypeText(spISpecAttrKey);
    const CATUnicodeString usQuality = QualityText(spISpecAttrAccess->GetQuality(spISpecAttrKey));
    const CATUnicodeString usKind = SpecAttributeTypeString(spISpecAttrKey);
    const CATUnicodeString usHead = "Attribute " + Num(i) + ": Name:" + spISpecAttrKey->GetName() + " Type:" + usType +
                                    " InternalType:" + usKind + " Quality:" + usQuality;

    iContext.printTabs(iDepth);
    if (usType == "Integer" || usType == "List of integer" || usType == "Real" || usType == "List of real" ||
        usType == "String" || usType == "List of string") {
      // With the debug status off, no value is read and this head line is left out.
      if (QKTDebugUtil::GetDebugStatus()) Line(usHead + " Value:" + AttributeValueAsString(spISpecAttrAccess, spISpecAttrKey));
    } else if (usType == "External") {
      CATUnicodeString usDocumentName = "?";
      CATILinkableObject_var spILinkableObject = spISpecAttrAccess->GetExternalObject(spISpecAttrKey, 0);
      // A link without a target object keeps "?" as its document name and is no failure.
      if (!!spILinkableObject) {
        CATDocument* pDocument = spILinkableObject->GetDocument();
        // A target object without a document, in contrast, ends the dump with a failure.
        if (!pDocument) return QKTReturnAssertionFailed("pDocument != NULL", __LINE__, iContext.file);
        usDocumentName = pDocument->StorageName();
      }
      CATOctetSequence binaryName;
      // A link without a binary name has the empty one.
      (void)spISpecAttrAccess->GetExternalBinaryName(spISpecAttrKey, 0, binaryName);
      CATUnicodeString usLength;
      usLength.BuildFromNum(static_cast<long>(binaryName.length()));
      Line(usHead + " DocumentName:" + usDocumentName + " BinaryNameLength:" + usLength);
    } else {
      Line(usHead);
    }

    // The features the attribute refers to.
    if (usType == "SpecObject" || usType == "Component") {
      // The object may be null: PrintAttribute reports that as a line of its own and succeeds.
      hr = iContext.printAttribute(spISpecAttrAccess->GetSpecObject(spISpecAttrKey, 0), iDepth);
      if (FAILED(hr)) return QKTReturnFailedCall(hr, "PrintSpecObjectAttribute", __LINE__, iContext.file);
    } else if (usType == "External") {
      // The target is asked for CATISpecObject; one that does not offer it becomes a null handler
      // and is treated like an empty reference.
      hr = iContext.printAttribute(CATISpecObject_var(spISpecAttrAccess->GetExternalObject(spISpecAttrKey, 0)), iDepth);
      if (FAILED(hr)) return QKTReturnFailedCall(hr, "PrintSpecObjectAttribute", __LINE__, iContext.file);
    } else if (usType == "List of SpecObject" || usType == "List of Components" || usType == "List of External") {
      const bool bExternal = usType == "List of External";
      const int size = spISpecAttrAccess->GetListSize(spISpecAttrKey);
      // Elements are read from 1 to size, whereas the single references above use index 0.
      for (int j = 1; j <= size; ++j) {
        iContext.printTabs(iDepth);
        Line("printing list item [" + Num(j) + "]:");
        CATISpecObject_var spItem = bExternal
                                        ? CATISpecObject_var(spISpecAttrAccess->GetExternalObject(spISpecAttrKey, j))
                                        : spISpecAttrAccess->GetSpecObject(spISpecAttrKey, j);
        // Items are printed at the depth of the list itself. The first failing item ends the dump,
        // so later items and attributes are not printed.
        hr = iContext.printAttribute(spItem, iDepth);
        if (FAILED(hr)) return QKTReturnFailedCall(hr, "PrintSpecObjectAttribute", __LINE__, iContext.file);
      }
    }
  }
  QKT_RETURN_OK;
}

// Handles one reference in one of three ways: null, already printed, or new. Just the last case
// descends into the feature's own attributes.
HRESULT PrintAttribute(const Context& iContext, const CATISpecObject_var& ispISpecObject, int iDepth) {
  if (!ispISpecObject) {
    iContext.printTabs(iDepth);
    Line("-> attribute is NULL_var");
    QKT_RETURN_OK;
  }
  // The printed index is k + 1, so it matches the number shown in the "added attribute" line of
  // the earlier visit.
  for (size_t k = 0; k < iContext.processed.size(); ++k) {
    if (iContext.processed[k] == ispISpecObject) {
      iContext.printTabs(iDepth);
      Line("-> attribute has already been processed (index " + Num(static_cast<int>(k + 1)) + ")");
      QKT_RETURN_OK;
    }
  }
  // The feature must be entered before its attributes are printed, or a cycle would never end. If
  // A gets index 1 and refers to B, which gets index 2 and refers back to A, the search above
  // finds A and stops with "index 1".
  iContext.processed.push_back(ispISpecObject);
  iContext.printTabs(iDepth);
  Line("-> added attribute (index " + Num(static_cast<int>(iContext.processed.size())) + ")");
  // The deeper level indents the nested output and, for depths counted from 0, keeps it above 0,
  // where PrintAttributes would clear the list still being filled.
  const HRESULT hr = iContext.printAttributes(ispISpecObject, 1, iDepth + 1);
  if (FAILED(hr)) return QKTReturnFailedCall(hr, "PrintSpecObjectAttributes", __LINE__, iContext.file);
  QKT_RETURN_OK;
}

}  // namespace QKTFeatureAttributeDump

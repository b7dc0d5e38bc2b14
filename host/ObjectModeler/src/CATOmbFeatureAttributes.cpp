// Feature attributes of the objects of stand-in documents (see CATISpecAttrAccess.h).
#include <string>

#include "CATDocument.h"
#include "CATISpecAttrAccess.h"
#include "CATOmbObject.h"
#include "CATOmbStore.h"
#include "CATSession.h"

// QueryInterface tells interfaces apart by these ids, so each must stay unique; the two here
// differ in their last byte only.
const IID IID_CATISpecAttrKey = {0x3c0a7e10, 0x5d21, 0x4b6e, {0x8f, 0x01, 0x4f, 0x4d, 0x42, 0x00, 0x00, 0x20}};
const IID IID_CATISpecAttrAccess = {0x3c0a7e10, 0x5d21, 0x4b6e, {0x8f, 0x01, 0x4f, 0x4d, 0x42, 0x00, 0x00, 0x21}};
CATImplementInterface(CATISpecAttrKey, CATBaseUnknown)
CATImplementInterface(CATISpecAttrAccess, CATBaseUnknown)

namespace {

const char* const kSpecAttr = "SpecAttr";
const char* const kItem = "Item";

// Gives the object that the extension is attached to. The methods below use the result without a
// null test, so their classes may be registered only on late types whose implementation is a
// CATOmbObject.
CATOmbObject* FeatureObjOf(const CATBaseUnknown* iExtension) { return dynamic_cast<CATOmbObject*>(iExtension->GetImpl()); }

// The kind of a type text without "List of ".
CATAttrKind SingleKind(const std::string& iType) {
  // Matching is exact apart from the two spellings listed: "real" and "Real" both give tk_double,
  // while "REAL" falls through to tk_unknown.
  if (iType == "Integer" || iType == "integer") return tk_integer;
  if (iType == "Real" || iType == "real") return tk_double;
  if (iType == "String" || iType == "string") return tk_string;
  if (iType == "Boolean" || iType == "boolean") return tk_boolean;
  if (iType == "Octet" || iType == "octet") return tk_octet;
  if (iType == "SpecObject") return tk_specobject;
  if (iType == "Component" || iType == "Components") return tk_component;
  if (iType == "External") return tk_external;
  return tk_unknown;
}

// The trailing space belongs to the prefix, because ElementKindOf cuts exactly this length off to
// reach the element type.
const std::string kListPrefix = "List of ";

// A text shorter than the prefix, even an empty one, simply compares unequal, so no length test is
// needed first.
bool IsListType(const std::string& iType) { return iType.compare(0, kListPrefix.size(), kListPrefix) == 0; }

CATAttrKind KindOf(const std::string& iType) { return IsListType(iType) ? tk_list : SingleKind(iType); }

CATAttrKind ElementKindOf(const std::string& iType) {
  if (!IsListType(iType)) return tk_unknown;
  // "List of Real" loses its first 8 characters and "Real" gives tk_double. Going through KindOf
  // and not SingleKind makes "List of List of Real" answer tk_list for its elements.
  return KindOf(iType.substr(kListPrefix.size()));
}

// The object that holds the value at the index: the attribute itself at 0, its items from 1.
CATOmbObject* ValueHolder(CATOmbObject* iAttr, int iIndex) {
  if (!iAttr) return nullptr;
  if (iIndex == 0) return iAttr;
  std::vector<CATOmbObject*> items = iAttr->GetChildrenOfKind(kItem);
  // With three items the indexes 1 to 3 are valid and 3 reads items[2]; -1 and 4 give null, which
  // the getters turn into their default values.
  if (iIndex < 0 || iIndex > static_cast<int>(items.size())) return nullptr;
  return items[static_cast<size_t>(iIndex - 1)];
}

// The first object of the tree below iRoot (itself included) whose feature name is iName;
// attribute declarations and their items are no features.
CATOmbObject* FindFeature(CATOmbObject* iRoot, const CATUnicodeString& iName) {
  // Stopping here also skips everything below a declaration, so an attribute called "Length" can't
  // be taken for a feature of that name.
  if (iRoot->IsKindOf(kSpecAttr) || iRoot->IsKindOf(kItem)) return nullptr;
  CATISpecObject_var spFeature(iRoot);
  // GetName falls back to the part number and then to the kind, so a feature without a "name" can
  // still be found by either of these.
  if (!!spFeature && spFeature->GetName() == iName) return iRoot;
  // An object is tested before its children and the children in their order, so the first match
  // wins when names are repeated.
  for (int i = 0; i < iRoot->GetChildCount(); ++i)
    if (CATOmbObject* found = FindFeature(iRoot->GetChild(i), iName)) return found;
  return nullptr;
}

}  // namespace

// The attribute declarations are the keys themselves.
class CATOmbSpecAttrKey : public CATISpecAttrKey {
  CATDeclareClass
 public:
  CATUnicodeString GetName() override { return FeatureObjOf(this)->GetAttributeText("name"); }
  CATAttrKind GetType() override { return KindOf(FeatureObjOf(this)->GetAttributeText("type").StdString()); }
  CATAttrKind GetListType() override { return ElementKindOf(FeatureObjOf(this)->GetAttributeText("type").StdString()); }
};
// "SpecAttr" has no class of its own: CATOmbObject::Create makes a plain object carrying this
// kind, and the extension is found by that late type name.
CATImplementClass(CATOmbSpecAttrKey, DataExtension, CATBaseUnknown, SpecAttr)
CATImplementTIE(CATISpecAttrKey, CATOmbSpecAttrKey)

class CATOmbSpecAttrAccess : public CATISpecAttrAccess {
  CATDeclareClass
 public:
  HRESULT ListAttrKeys(CATListValCATBaseUnknown_var& oKeys) override {
    oKeys.RemoveAll();
    // Only direct children count, in tree order. Each key is a handle on the declaration itself,
    // which lets Own check later whose attribute it is.
    for (CATOmbObject* attr : FeatureObjOf(this)->GetChildrenOfKind(kSpecAttr)) oKeys.Append(CATBaseUnknown_var(attr));
    return S_OK;
  }
  CATUnicodeString GetTypeText(const CATISpecAttrKey_var& iKey) override {
    CATOmbObject* attr = Own(iKey);
    return attr ? attr->GetAttributeText("type") : CATUnicodeString();
  }
  CATAttrInOut GetQuality(const CATISpecAttrKey_var& iKey) override {
    CATOmbObject* attr = Own(iKey);
    // A null key or one of another feature yields an empty text here and so ends as sp_NEUTRAL,
    // like a quality that is neither "in" nor "out".
    const CATUnicodeString quality = attr ? attr->GetAttributeText("quality") : CATUnicodeString();
    if (quality == "in") return sp_IN;
    if (quality == "out") return sp_OUT;
    return sp_NEUTRAL;
  }
  int GetInteger(const CATISpecAttrKey_var& iKey, int iIndex) override {
    int value = 0;
    // A failed conversion gives 0, so a caller can't tell a missing or unreadable value from a
    // stored 0.
    return Value(iKey, iIndex, "value").ConvertToNum(&value) ? value : 0;
  }
  double GetDouble(const CATISpecAttrKey_var& iKey, int iIndex) override {
    double value = 0.0;
    return Value(iKey, iIndex, "value").ConvertToNum(&value) ? value : 0.0;
  }
  CATUnicodeString GetString(const CATISpecAttrKey_var& iKey, int iIndex) override {
    return Value(iKey, iIndex, "value");
  }
  CATISpecObject_var GetSpecObject(const CATISpecAttrKey_var& iKey, int iIndex) override {
    const CATUnicodeString target = Value(iKey, iIndex, "target");
    if (target.IsNull()) return CATISpecObject_var();
    // The link is stored as a name and looked up from the root on each call, so the target may lie
    // anywhere in the tree, but it is no longer found once it is renamed.
    CATOmbObject* found = FindFeature(FeatureObjOf(this)->GetRoot(), target);
    return found ? CATISpecObject_var(found) : CATISpecObject_var();
  }
  int GetListSize(const CATISpecAttrKey_var& iKey) override {
    CATOmbObject* attr = Own(iKey);
    return attr ? static_cast<int>(attr->GetChildrenOfKind(kItem).size()) : 0;
  }
  CATILinkableObject_var GetExternalObject(const CATISpecAttrKey_var& iKey, int iIndex) override {
    const CATUnicodeString file = Value(iKey, iIndex, "document");
    CATSession* session = GetPtrSession();
    if (file.IsNull() || !session) return CATILinkableObject_var();
    const CATListPtrCATDocument& documents = session->GetDocuments();
    // CATIA lists count from 1, hence the inclusive upper bound.
    for (int i = 1; i <= documents.Size(); ++i) {
      CATDocument* document = documents[i];
      CATOmbObject* root = document ? document->GetRootObject() : nullptr;
      // Only documents already in the session are searched and nothing is loaded. The stored text
      // is compared with the result of CATOmbFileNameOf, so it must have that same form.
      if (!root || CATOmbFileNameOf(document->StorageName()) != file) continue;
      CATOmbObject* product = root->GetFirstChildOfKind(CATOmbKinds::Product);
      return CATILinkableObject_var(product ? product : root);
    }
    return CATILinkableObject_var();
  }
  HRESULT GetExternalBinaryName(const CATISpecAttrKey_var& iKey, int iIndex, CATOctetSequence& oName) override {
    oName.octets.clear();
    // A missing value holder is a failure, whereas a holder without "binary" gives S_OK and an
    // empty sequence. The output is cleared beforehand, so it holds no old bytes in either case.
    if (!ValueHolder(Own(iKey), iIndex)) return E_FAIL;
    const std::string text = Value(iKey, iIndex, "binary").StdString();
    oName.octets.assign(text.begin(), text.end());
    return S_OK;
  }

 private:
  // The declaration behind the key when it is one of this feature's attributes.
  CATOmbObject* Own(const CATISpecAttrKey_var& iKey) {
    CATOmbObject* attr = !!iKey ? dynamic_cast<CATOmbObject*>(iKey->GetImpl()) : nullptr;
    // The parent test rejects keys that belong to another feature; without it a getter would read
    // that feature's values through this one.
    return attr && attr->GetParent() == FeatureObjOf(this) ? attr : nullptr;
  }
  CATUnicodeString Value(const CATISpecAttrKey_var& iKey, int iIndex, const char* iName) {
    CATOmbObject* holder = ValueHolder(Own(iKey), iIndex);
    return holder ? holder->GetAttributeText(iName) : CATUnicodeString();
  }
};
CATImplementClass(CATOmbSpecAttrAccess, DataExtension, CATBaseUnknown, CATOmbObject)
CATImplementTIE(CATISpecAttrAccess, CATOmbSpecAttrAccess)

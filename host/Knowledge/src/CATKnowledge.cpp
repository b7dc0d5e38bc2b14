// The knowledge interfaces on the objects of stand-in documents.
#include <string>

#include "CATDictionary.h"
#include "CATICkeParm.h"
#include "CATICkeParmFactory.h"
#include "CATICkeRelationSet.h"
#include "CATIDesignTable.h"
#include "CATIParmPublisher.h"
#include "CATOmbObject.h"
#include "CATOmbStore.h"

// Queries go by these identifiers, so each interface needs one of its own. They differ only in the
// last byte, and a new one must take a value not used yet.
const IID IID_CATICkeParm = {0x3c0a7e13, 0x8a51, 0x4e3b, {0xb4, 0x04, 0x4b, 0x57, 0x45, 0x00, 0x00, 0x01}};
const IID IID_CATIParmPublisher = {0x3c0a7e13, 0x8a51, 0x4e3b, {0xb4, 0x04, 0x4b, 0x57, 0x45, 0x00, 0x00, 0x02}};
const IID IID_CATICkeParmFactory = {0x3c0a7e13, 0x8a51, 0x4e3b, {0xb4, 0x04, 0x4b, 0x57, 0x45, 0x00, 0x00, 0x03}};
const IID IID_CATIDesignTable = {0x3c0a7e13, 0x8a51, 0x4e3b, {0xb4, 0x04, 0x4b, 0x57, 0x45, 0x00, 0x00, 0x04}};
const IID IID_CATICkeSheet = {0x3c0a7e13, 0x8a51, 0x4e3b, {0xb4, 0x04, 0x4b, 0x57, 0x45, 0x00, 0x00, 0x05}};
const IID IID_CATICkeRelationSet = {0x3c0a7e13, 0x8a51, 0x4e3b, {0xb4, 0x04, 0x4b, 0x57, 0x45, 0x00, 0x00, 0x06}};

CATImplementInterface(CATICkeParm, CATBaseUnknown)
CATImplementInterface(CATIParmPublisher, CATBaseUnknown)
CATImplementInterface(CATICkeParmFactory, CATBaseUnknown)
CATImplementInterface(CATIDesignTable, CATBaseUnknown)
CATImplementInterface(CATICkeSheet, CATBaseUnknown)
CATImplementInterface(CATICkeRelationSet, CATBaseUnknown)

namespace {

// Goes from an extension to the object it extends. The result is null when that object is no
// CATOmbObject, and the methods below use it without a test, so their extensions must sit on
// CATOmbObject kinds.
CATOmbObject* ObjOf(const CATBaseUnknown* iExtension) { return dynamic_cast<CATOmbObject*>(iExtension->GetImpl()); }

// Adds iObject as seen through the named interface. A null name or "CATBaseUnknown" takes the
// object as it is, with no lookup.
void AppendAs(CATListValCATBaseUnknown_var& ioList, CATOmbObject* iObject, const char* iInterfaceName) {
  if (!iInterfaceName || std::string(iInterfaceName) == "CATBaseUnknown") {
    ioList.Append(CATBaseUnknown_var(iObject));
    return;
  }
  CATMetaClass* itf = CATFindInterface(iInterfaceName);
  void* p = nullptr;
  // An unknown interface name and an object that does not answer it end the same way: nothing is
  // added and no error is told.
  if (!itf || FAILED(iObject->QueryInterface(itf->GetClassId(), &p)) || !p) return;
  ioList.Append(CATBaseUnknown_var(static_cast<CATBaseUnknown*>(p)));
  // QueryInterface handed over a reference, and the handle in the list holds its own, so this one
  // is given back.
  static_cast<CATBaseUnknown*>(p)->Release();
}

// Adds a child before what lies below it, and never iObject itself. It goes down into children
// that do not answer the interface too, which is how a product reaches the design tables inside
// its relation set.
void CollectAll(CATOmbObject* iObject, const char* iInterfaceName, CATListValCATBaseUnknown_var& ioList) {
  for (int i = 0; i < iObject->GetChildCount(); ++i) {
    AppendAs(ioList, iObject->GetChild(i), iInterfaceName);
    CollectAll(iObject->GetChild(i), iInterfaceName, ioList);
  }
}

bool IsValueOf(const CATUnicodeString& iType, const CATUnicodeString& iValue) {
  if (iType == "Real") {
    double d = 0;
    // The search for blanks refuses a text such as "4 2" or " 42", whatever the conversion makes
    // of it.
    return iValue.ConvertToNum(&d, "%lf") == 1 && iValue.StdString().find_first_of(" \t") == std::string::npos;
  }
  if (iType == "Integer") {
    long long n = 0;
    CATUnicodeString back;
    if (iValue.ConvertToNum(&n) != 1) return false;
    // The number is written back and compared, so only its plain spelling passes: "007" converts
    // to 7, comes back as "7" and is refused.
    back.BuildFromNum(n);
    return back == iValue;
  }
  if (iType == "Boolean") return iValue == "true" || iValue == "false";
  // "String" and any type name not tested above accept every text.
  return true;
}

}  // namespace

class CATKweParm : public CATICkeParm {
  CATDeclareClass
 public:
  CATUnicodeString Name() override { return ObjOf(this)->GetAttributeText("name"); }
  HRESULT SetName(const CATUnicodeString& iName) override {
    // An empty name is refused before anything is written, so the old name stays.
    if (iName.IsNull()) return E_INVALIDARG;
    ObjOf(this)->SetAttribute("name", iName);
    return S_OK;
  }
  CATUnicodeString Type() override {
    CATUnicodeString type = ObjOf(this)->GetAttributeText("type");
    // A parameter without a type counts as "String", and Valuate then takes any text for it.
    return type.IsNull() ? CATUnicodeString("String") : type;
  }
  CATUnicodeString Show() override { return ObjOf(this)->GetAttributeText("value"); }
  HRESULT Valuate(const CATUnicodeString& iValue) override {
    // The check comes before the write, so a refused text leaves the old value in place.
    if (!IsValueOf(Type(), iValue)) return E_INVALIDARG;
    ObjOf(this)->SetAttribute("value", iValue);
    return S_OK;
  }
  // A visible parameter is stored as the absence of the attribute, not as "false".
  void SetHidden(CATCke::Boolean iHidden) override {
    if (iHidden)
      ObjOf(this)->SetAttribute("hidden", "true");
    else
      ObjOf(this)->RemoveAttribute("hidden");
  }
  CATCke::Boolean IsHidden() override { return ObjOf(this)->GetAttributeText("hidden") == "true"; }
};
CATImplementClass(CATKweParm, DataExtension, CATBaseUnknown, Parameter)
CATImplementTIE(CATICkeParm, CATKweParm)

class CATKwePublisher : public CATIParmPublisher {
  CATDeclareClass
 public:
  void GetDirectChildren(const char* iInterfaceName, CATListValCATBaseUnknown_var& oChildren) override {
    // The list is emptied first, so it ends up empty when no child answers.
    oChildren.RemoveAll();
    CATOmbObject* self = ObjOf(this);
    for (int i = 0; i < self->GetChildCount(); ++i) AppendAs(oChildren, self->GetChild(i), iInterfaceName);
  }
  void GetAllChildren(const char* iInterfaceName, CATListValCATBaseUnknown_var& oChildren) override {
    oChildren.RemoveAll();
    CollectAll(ObjOf(this), iInterfaceName, oChildren);
  }
  HRESULT Append(const CATBaseUnknown_var& iObject) override {
    CATOmbObject* object = iObject ? dynamic_cast<CATOmbObject*>(iObject.Impl()) : nullptr;
    // Only a loose object is taken. The document test also catches one that has no parent but
    // already belongs to a document.
    if (!object || object->GetParent() || object->GetDocument()) return E_FAIL;
    CATOmbObject* target = ObjOf(this);
    // The parameters of a drawing document are its drawing's.
    if (target->IsKindOf(CATOmbKinds::Document))
      if (CATOmbObject* drawing = target->GetFirstChildOfKind(CATOmbKinds::Drawing)) target = drawing;
    // A document without a drawing takes the object itself.
    return target->AppendChild(object) ? S_OK : E_FAIL;
  }
  // Accepts a child or a grandchild of this object; a null handle, a loose object or anything
  // deeper gives E_FAIL.
  HRESULT RemoveChild(const CATBaseUnknown_var& iObject) override {
    CATOmbObject* object = iObject ? dynamic_cast<CATOmbObject*>(iObject.Impl()) : nullptr;
    if (!object || !object->GetParent()) return E_FAIL;
    CATOmbObject* self = ObjOf(this);
    CATOmbObject* parent = object->GetParent();
    // Only what this object publishes (directly, or a drawing document's drawing).
    if (parent != self && parent->GetParent() != self) return E_FAIL;
    // The removal goes through the real parent, which may be one level below this object.
    return parent->RemoveChild(object) ? S_OK : E_FAIL;
  }
};
CATImplementClass(CATKwePublisher, DataExtension, CATBaseUnknown, CATOmbObject)
CATImplementTIE(CATIParmPublisher, CATKwePublisher)

class CATKweFactory : public CATICkeParmFactory {
  CATDeclareClass
 public:
  CATICkeParm_var CreateString(const CATUnicodeString& iName, const CATUnicodeString& iValue) override {
    if (iName.IsNull()) return CATICkeParm_var();
    CATOmbObject* parm = CATOmbObject::Create(CATOmbKinds::Parameter);
    parm->SetAttribute("name", iName);
    parm->SetAttribute("type", "String");
    parm->SetAttribute("value", iValue);
    CATICkeParm_var result(parm);
    // The handle has taken its own reference by now, so this gives up the one from Create and
    // leaves the caller's handle as owner. Released before the handle was made, the object would
    // be gone.
    parm->Release();
    return result;
  }
  CATIDesignTable_var CreateDesignTable(const CATUnicodeString& iName, const CATUnicodeString& iSheetPath) override {
    if (iName.IsNull()) return CATIDesignTable_var();
    CATOmbObject* table = CATOmbObject::Create(CATOmbKinds::DesignTable);
    table->SetAttribute("name", iName);
    // With "NONE" stored for an empty path the attribute exists, so GetSheet succeeds on the new
    // table and FilePath answers "NONE".
    table->SetAttribute("sheet", iSheetPath.IsNull() ? CATUnicodeString("NONE") : iSheetPath);
    CATIDesignTable_var result(table);
    table->Release();
    return result;
  }
};
CATImplementClass(CATKweFactory, DataExtension, CATBaseUnknown, Document)
CATImplementTIE(CATICkeParmFactory, CATKweFactory)

class CATKweDesignTable : public CATIDesignTable {
  CATDeclareClass
 public:
  CATUnicodeString Name() override { return ObjOf(this)->GetAttributeText("name"); }
  HRESULT GetSheet(CATICkeSheet_var& oSheet) override {
    CATOmbObject* self = ObjOf(this);
    // The test is for the attribute, not its text: a table with "NONE" or an empty path still has
    // a sheet.
    if (!self->HasAttribute("sheet")) {
      // Clears a sheet the caller's handle may hold from an earlier call.
      oSheet = CATICkeSheet_var();
      return E_FAIL;
    }
    // The sheet is the design table object itself, asked for its other interface. A path set
    // through the sheet is therefore the table's own attribute.
    oSheet = CATBaseUnknown_var(self);
    return !oSheet ? E_FAIL : S_OK;
  }
};
CATImplementClass(CATKweDesignTable, DataExtension, CATBaseUnknown, DesignTable)
CATImplementTIE(CATIDesignTable, CATKweDesignTable)

class CATKweSheet : public CATICkeSheet {
  CATDeclareClass
 public:
  CATUnicodeString FilePath() override {
    CATOmbObject* self = ObjOf(this);
    CATUnicodeString path = self->GetAttributeText("sheet");
    if (path.IsNull() || path == "NONE") return "NONE";
    // The path is resolved at each reading and the attribute keeps the text as given, so a
    // relative path stays relative in the document.
    return CATOmbResolvePath(self->GetDocument(), path);
  }
  CATBoolean SetFilePath(const CATUnicodeString& iPath) override {
    if (iPath.IsNull()) return FALSE;
    ObjOf(this)->SetAttribute("sheet", iPath);
    return TRUE;
  }
};
CATImplementClass(CATKweSheet, DataExtension, CATBaseUnknown, DesignTable)
CATImplementTIE(CATICkeSheet, CATKweSheet)

class CATKweRelationSet : public CATICkeRelationSet {
  CATDeclareClass
 public:
  int GetDesignTableCount() override {
    // Counted afresh on each call, so no total has to be kept in step when tables are appended or
    // removed.
    return static_cast<int>(ObjOf(this)->GetChildrenOfKind(CATOmbKinds::DesignTable).size());
  }
};
CATImplementClass(CATKweRelationSet, DataExtension, CATBaseUnknown, Relations)
CATImplementTIE(CATICkeRelationSet, CATKweRelationSet)

#include "CATPrdInContext.h"

#include <algorithm>
#include <map>

#include "CATDictionary.h"
#include "CATILinkableObject.h"
#include "CATISpecObject.h"
#include "CATOmbObject.h"

const char* const CATPrdInstanceInContextType = "InstanceInContext";

namespace {

class CATPrdInstanceInContext;

// The instances in context alive now, by path. An entry lives as long as its object: the object
// removes it when it goes, so nothing here outlives the handles on it.
std::map<std::vector<CATOmbObject*>, CATPrdInstanceInContext*>& Alive() {
  static auto* s_alive = new std::map<std::vector<CATOmbObject*>, CATPrdInstanceInContext*>();
  return *s_alive;
}

// The late type "InstanceInContext" on "Instance", so that every extension of instances (and of
// the host's product late type) serves instances in context too.
CATMetaClass* InstanceInContextMeta() {
  static CATMetaClass* s_meta = CATRegisterClass("CATPrdInstanceInContext", Implementation,
                                                 CATFindImplementation("Instance"), CATPrdInstanceInContextType, nullptr);
  return s_meta;
}
CATMetaClass* const s_registered = InstanceInContextMeta();

class CATPrdInstanceInContext : public CATOmbObject {
 public:
  explicit CATPrdInstanceInContext(const std::vector<CATOmbObject*>& iPath)
      : CATOmbObject(CATPrdInstanceInContextType), m_path(iPath) {
    (void)InstanceInContextMeta();  // registered before the first query
    for (CATOmbObject* instance : m_path) instance->AddRef();
  }
  ~CATPrdInstanceInContext() override {
    auto it = Alive().find(m_path);
    if (it != Alive().end() && it->second == this) Alive().erase(it);
    for (CATOmbObject* instance : m_path) instance->Release();
  }
  const std::vector<CATOmbObject*>& Path() const { return m_path; }

 private:
  std::vector<CATOmbObject*> m_path;
};

CATOmbObject* Plain(const CATBaseUnknown* iExtension) {
  return CATPrdPlainObject(dynamic_cast<CATOmbObject*>(iExtension->GetImpl()));
}

}  // namespace

CATOmbObject* CATPrdPlainObject(CATOmbObject* iObject) {
  auto* inContext = dynamic_cast<CATPrdInstanceInContext*>(iObject);
  return inContext ? inContext->Path().back() : iObject;
}

const std::vector<CATOmbObject*>* CATPrdContextPath(CATOmbObject* iObject) {
  auto* inContext = dynamic_cast<CATPrdInstanceInContext*>(iObject);
  return inContext ? &inContext->Path() : nullptr;
}

CATBaseUnknown_var CATPrdInstanceInContextFor(const std::vector<CATOmbObject*>& iPath) {
  if (iPath.size() < 2) return CATBaseUnknown_var();
  auto it = Alive().find(iPath);
  if (it != Alive().end()) return CATBaseUnknown_var(it->second);
  auto* object = new CATPrdInstanceInContext(iPath);
  Alive()[iPath] = object;
  CATBaseUnknown_var result(object);
  object->Release();  // the handle holds it now
  return result;
}

void CATPrdForEachInstanceInContextThrough(CATOmbObject* iInstance, const std::function<void(CATOmbObject*)>& iVisit) {
  // Held first: a visit may let go of the last other handle on one of them.
  std::vector<CATBaseUnknown_var> through;
  for (const auto& entry : Alive())
    if (std::find(entry.first.begin(), entry.first.end(), iInstance) != entry.first.end())
      through.emplace_back(entry.second);
  for (const CATBaseUnknown_var& inContext : through) iVisit(dynamic_cast<CATOmbObject*>(inContext.Impl()));
}

// An instance in context belongs to the document of the instance it stands for, and names
// itself as that instance does.
class CATPrdInContextLinkable : public CATILinkableObject {
  CATDeclareClass
 public:
  CATDocument* GetDocument() override { return Plain(this)->GetDocument(); }
};
CATImplementClass(CATPrdInContextLinkable, DataExtension, CATBaseUnknown, InstanceInContext)
CATImplementTIE(CATILinkableObject, CATPrdInContextLinkable)

class CATPrdInContextSpecObject : public CATISpecObject {
  CATDeclareClass
 public:
  CATUnicodeString GetName() override { return CATISpecObject_var(CATBaseUnknown_var(Plain(this)))->GetName(); }
  CATUnicodeString GetDisplayName() override {
    return CATISpecObject_var(CATBaseUnknown_var(Plain(this)))->GetDisplayName();
  }
  CATISpecObject_var GetFather() override { return CATISpecObject_var(CATBaseUnknown_var(Plain(this)))->GetFather(); }
  CATBaseUnknown_var GetFeatContainer() override {
    return CATISpecObject_var(CATBaseUnknown_var(Plain(this)))->GetFeatContainer();
  }
};
CATImplementClass(CATPrdInContextSpecObject, DataExtension, CATBaseUnknown, InstanceInContext)
CATImplementTIE(CATISpecObject, CATPrdInContextSpecObject)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATCSO.h"
#include "CATFormat.h"
#include "CATFrmEditor.h"
#include "CATHSO.h"
#include "CATICSOFilter.h"
#include "CATISO.h"
#include "CATPSO.h"
#include "CATPathElement.h"
#include "CATI3DGeoVisu.h"
#include "CATRep.h"
#include "CATVisManager.h"

class TSTPicked : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(TSTPicked, Implementation, CATBaseUnknown, CATNull)

// Refuses the command "Refused" and commands asked with a null selection.
class TSTFilterOnPicked : public CATICSOFilter {
  CATDeclareClass
 public:
  HRESULT AvailableElements(const char*, CATCSO*, CATListValCATBaseUnknown_var**) override { return S_OK; }
  HRESULT CommandIsAvailable(const char* iName, CATCSO* iCSO) override {
    if (!iCSO || std::string(iName ? iName : "") == "Refused") return S_FALSE;
    // The filter walks the set itself, as the host's filters do.
    iCSO->InitElementList();
    while (iCSO->NextElement()) {
    }
    return S_OK;
  }
};
CATImplementClass(TSTFilterOnPicked, DataExtension, CATBaseUnknown, TSTPicked)
CATImplementTIE(CATICSOFilter, TSTFilterOnPicked)

// A shown object whose representation's colour counts its builds.
class TSTShown : public CATBaseUnknown {
  CATDeclareClass
 public:
  int builds = 0;
};
CATImplementClass(TSTShown, Implementation, CATBaseUnknown, CATNull)

class TSTShownGeo : public CATI3DGeoVisu {
  CATDeclareClass
 public:
  CATRep* BuildRep() override {
    auto* pRep = new CAT3DCuboidRep(CATMathPointf(), CATMathVectorf(1, 0, 0), CATMathVectorf(0, 1, 0),
                                    CATMathVectorf(0, 0, 1), 2);
    pRep->SetColor(++static_cast<TSTShown*>(GetImpl())->builds);
    return pRep;
  }
};
CATImplementClass(TSTShownGeo, DataExtension, CATBaseUnknown, TSTShown)
CATImplementTIE(CATI3DGeoVisu, TSTShownGeo)

namespace {

std::vector<CATBaseUnknown*> Walk(CATSO& ioSet) {
  std::vector<CATBaseUnknown*> seen;
  ioSet.InitElementList();
  while (CATBaseUnknown* p = ioSet.NextElement()) seen.push_back(p);
  return seen;
}

}  // namespace

// A set holds each element once, in the order added, with a reference of its own, and logs
// every change.
TEST(SelectionSet, HoldsElementsOnceInOrderAndLogsChanges) {
  CATHSO hso;
  TSTPicked* a = new TSTPicked();
  CATPathElement* path = new CATPathElement(a);
  path->AddChildElement(a);
  TSTPicked* b = new TSTPicked();
  hso.AddElement(path);
  hso.AddElement(b);
  hso.AddElement(path);
  hso.AddElement(nullptr);
  path->Release();
  a->Release();
  ASSERT_EQ(hso.GetSize(), 2);
  EXPECT_EQ(hso[0], path);  // still alive: the set holds it
  EXPECT_EQ(hso[2], nullptr);
  EXPECT_EQ(hso[-1], nullptr);
  EXPECT_EQ(Walk(hso), (std::vector<CATBaseUnknown*>{path, b}));
  EXPECT_EQ(hso.GetLog(), (std::vector<std::string>{"add TSTPicked/TSTPicked", "add TSTPicked"}));

  hso.RemoveElement(b);
  hso.RemoveElement(b);
  EXPECT_FALSE(hso.Contains(b));
  hso.Empty();
  EXPECT_EQ(hso.GetSize(), 0);
  EXPECT_EQ(hso.NextElement(), nullptr);
  EXPECT_EQ(hso.GetLog().back(), "empty");
  EXPECT_EQ(hso.GetLog()[2], "remove TSTPicked");
  EXPECT_EQ(b->GetRefCount(), 1u);
  b->Release();
}

// Removing an element during a walk neither skips nor repeats the others.
TEST(SelectionSet, RemovalDuringAWalk) {
  CATCSO cso;
  std::vector<TSTPicked*> objects;
  for (int i = 0; i < 4; ++i) {
    objects.push_back(new TSTPicked());
    cso.AddElement(objects.back());
    objects.back()->Release();
  }
  std::vector<CATBaseUnknown*> seen;
  cso.InitElementList();
  while (CATBaseUnknown* p = cso.NextElement()) {
    seen.push_back(p);
    if (p == objects[1]) cso.RemoveElement(objects[0]);
  }
  EXPECT_EQ(seen, (std::vector<CATBaseUnknown*>{objects[0], objects[1], objects[2], objects[3]}));
  EXPECT_EQ(cso.GetSize(), 3);
}

// An editor's three sets are its own and distinct.
TEST(SelectionSet, EditorsHaveTheirOwnSets) {
  CATFrmEditor* one = new CATFrmEditor(nullptr);
  CATFrmEditor* two = new CATFrmEditor(nullptr);
  ASSERT_NE(one->GetCSO(), nullptr);
  ASSERT_NE(one->GetHSO(), nullptr);
  ASSERT_NE(one->GetPSO(), nullptr);
  ASSERT_NE(one->GetISO(), nullptr);
  EXPECT_NE(static_cast<CATSO*>(one->GetHSO()), static_cast<CATSO*>(one->GetPSO()));
  EXPECT_NE(static_cast<CATSO*>(one->GetISO()), static_cast<CATSO*>(one->GetHSO()));
  TSTPicked* a = new TSTPicked();
  one->GetHSO()->AddElement(a);
  one->GetISO()->AddElement(a);
  EXPECT_EQ(two->GetHSO()->GetSize(), 0);
  EXPECT_EQ(two->GetISO()->GetSize(), 0);
  EXPECT_EQ(one->GetPSO()->GetSize(), 0);
  EXPECT_EQ(one->GetCSO()->GetSize(), 0);
  EXPECT_EQ(one->GetDefaultCallbackManager(), one->GetDefaultCallbackManager());
  EXPECT_NE(one->GetDefaultCallbackManager(), two->GetDefaultCallbackManager());
  one->Release();
  EXPECT_EQ(a->GetRefCount(), 1u);  // the editor's sets went with it
  a->Release();
  two->Release();
}

// The host asks every selected object's filter; one refusal refuses the command.
TEST(SelectionSet, CommandAvailabilityAsksTheSelectedObjects) {
  CATCSO cso;
  CATBaseUnknown* plain = new CATBaseUnknown();
  TSTPicked* picked = new TSTPicked();
  CATPathElement* path = new CATPathElement(plain);
  path->AddChildElement(picked);
  struct Case {
    const char* command;
    bool withPicked;
    HRESULT expected;
  };
  const Case cases[] = {
      {"Copy", false, S_OK}, {"Refused", false, S_OK}, {"Copy", true, S_OK}, {"Refused", true, S_FALSE},
  };
  cso.AddElement(plain);
  for (const Case& c : cases) {
    if (c.withPicked) cso.AddElement(path);
    EXPECT_EQ(CATCSOCommandIsAvailable(c.command, &cso), c.expected) << c.command << " " << c.withPicked;
  }
  EXPECT_EQ(CATCSOCommandIsAvailable("Copy", nullptr), S_FALSE);
  cso.Empty();
  path->Release();
  picked->Release();
  plain->Release();
}

// Formats stay registered for the process: each run of the test (--gtest_repeat) takes names of
// its own, which no run registered before.
TEST(SelectionSet, FormatsAreRegisteredOncePerName) {
  static int s_Run = 0;
  const std::string run = std::to_string(++s_Run);
  const std::string nameA = "TstFormatA" + run, nameB = "TstFormatB" + run;
  std::string lowerA = nameA;
  for (char& c : lowerA) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(CATFormat::FindRegisteredFormat(nameA.c_str()), nullptr);
  CATFormat* a = CATFormat::GetRegisteredFormat(nameA.c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(CATFormat::GetRegisteredFormat(nameA.c_str()), a);
  EXPECT_EQ(CATFormat::FindRegisteredFormat(nameA.c_str()), a);
  EXPECT_NE(CATFormat::GetRegisteredFormat(lowerA.c_str()), a);
  EXPECT_STREQ(a->GetName(), nameA.c_str());
  EXPECT_EQ(CATFormat::GetRegisteredFormat(""), nullptr);

  // A native format: bound by name, registered when new, bound once for all.
  EXPECT_FALSE(a->IsNative());
  SpecBindNativeFormat(nameA.c_str());
  SpecBindNativeFormat(nameA.c_str());
  EXPECT_TRUE(a->IsNative());
  EXPECT_EQ(CATFormat::FindRegisteredFormat(nameB.c_str()), nullptr);
  SpecBindNativeFormat(nameB.c_str());
  ASSERT_NE(CATFormat::FindRegisteredFormat(nameB.c_str()), nullptr);
  EXPECT_TRUE(CATFormat::FindRegisteredFormat(nameB.c_str())->IsNative());
  SpecBindNativeFormat(nullptr);
  SpecBindNativeFormat("");
  EXPECT_EQ(CATFormat::FindRegisteredFormat(""), nullptr);
}

// Updating an element of the interactive set builds its object's representation anew at once,
// for an object and for a path element alike; an element that is not in the set is refused.
TEST(SelectionSet, UpdatingAnInteractiveElementRebuildsItsRepresentation) {
  CATISO iso;
  TSTShown* box = new TSTShown();
  TSTShown* other = new TSTShown();
  CATPathElement* path = new CATPathElement(other);
  iso.AddElement(box);
  iso.AddElement(path);
  CATVisManager* manager = CATVisManager::GetVisManager();
  EXPECT_EQ(manager->GetRep(box)->GetColor(), 1);
  EXPECT_EQ(manager->GetRep(other)->GetColor(), 1);
  iso.ClearLog();
  EXPECT_TRUE(iso.UpdateElement(box));
  EXPECT_EQ(box->builds, 2);  // built at once
  EXPECT_EQ(manager->GetRep(box)->GetColor(), 2);
  EXPECT_EQ(other->builds, 1);
  EXPECT_TRUE(iso.UpdateElement(path));
  EXPECT_EQ(manager->GetRep(other)->GetColor(), 2);
  EXPECT_FALSE(iso.UpdateElement(other));  // the object, not the path, is not an element
  EXPECT_EQ(iso.GetLog(), (std::vector<std::string>{"update TSTShown", "update TSTShown"}));
  iso.InitElementList();
  EXPECT_EQ(iso.GetNextElement(), box);
  EXPECT_EQ(CATISO::ObjectOf(iso.GetNextElement()), other);
  EXPECT_EQ(iso.GetNextElement(), nullptr);
  CATVisManager::Reset();
  iso.Empty();
  path->Release();
  other->Release();
  box->Release();
}

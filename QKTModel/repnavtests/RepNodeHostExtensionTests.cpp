// The small host-side extensions of a rep node, reached through the dictionary: the alias, the
// property editors and the UI activation.
#include "CATExtIUIActivate.h"
#include "CATFormat.h"
#include "CATIAlias.h"
#include "CATICreateInstance.h"
#include "CATICutAndPastable.h"
#include "CATIRootProperties.h"
#include "TSTRepNavFixture.h"

namespace repnav {
namespace {
namespace rep_node_host_extension_tests {

const std::string kEdit = V("QktIsEditAllowed", "true");
const std::string kParts = Resp(O("P1", "Part", kEdit) + O("P2", "Part", kEdit) + O("M1", "Model", kEdit) +
                                R("S1", "PartStruct", "P1", "P2") + R("D1", "PartDoc", "P1", "M1"));

class RepNodeHostExtensionTest : public RepNavTest {
 protected:
  void SetUp() override {
    RepNavTest::SetUp();
    Merge(kParts);
  }
  static std::string Alias(const QKTIRepNode_var& iRep) {
    CATIAlias_var spAlias(iRep);
    EXPECT_FALSE(!spAlias);
    return !spAlias ? "<no alias>" : spAlias->GetAlias().StdString();
  }
  static std::string Display(const QKTIRepNode_var& iRep) {
    CATUnicodeString usText;
    const HRESULT hr = iRep->GetDisplayString(&usText);
    EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    return usText.StdString();
  }
  static std::string Editors(const QKTIRepNode_var& iRep) {
    CATIRootProperties_var spProps(iRep);
    EXPECT_FALSE(!spProps);
    if (!spProps) return "<none>";
    const CATListValCATString Names = spProps->GetListOfEditors();
    std::string text;
    for (int i = 1; i <= Names.Size(); ++i) text += (i > 1 ? " " : "") + std::string(Names[i].CastToCharPtr());
    return text;
  }
};

TEST_F(RepNodeHostExtensionTest, AliasIsTheDisplayStringAndNeverFails) {
  QKTIRepNode_var spTop = Rep("P1");
  QKTIRepNode_var spRel = Rep("S1", spTop);
  QKTIRepNode_var spLost = Rep("GONE");
  EXPECT_EQ(Alias(spTop), Display(spTop));
  EXPECT_EQ(Alias(spRel), Display(spRel));
  EXPECT_EQ(Alias(spTop), "P1");
  EXPECT_EQ(Alias(spRel), "uses (S1)");
  // A rep node without PDM node names its own key.
  EXPECT_EQ(Alias(spLost), "GONE-Rep-3: PDM node not found!");
  // Renaming through the alias changes nothing.
  CATIAlias_var(spTop)->SetAlias("Renamed");
  EXPECT_EQ(Alias(spTop), Display(spTop));
}

TEST_F(RepNodeHostExtensionTest, AliasOfTheDefaultRootNode) {
  CATBaseUnknown* pRep = nullptr;
  ASSERT_EQ(S_OK, CATInstantiateComponent("QKTRepNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pRep)));
  CATBaseUnknown_var spRep(pRep);
  pRep->Release();
  ASSERT_EQ(S_OK, QKTINodeAttributes_var(spRep)->SetKey("DEFAULT_ROOT_NODE-Rep-7"));
  EXPECT_EQ(Alias(spRep), "Default Node");
}

TEST_F(RepNodeHostExtensionTest, PropertyEditorsFollowTheFormsOfTheClass) {
  struct Row {
    const char* key;
    const char* editors;
  } rows[] = {
      {"P1", "QKTPropertyEditor QKTUpdateItemEditor"},  // both forms
      {"M1", ""},                                       // "properties" is not "Properties"
      {"S1", ""},                                       // a relation class has no forms
      {"GONE", ""},                                     // no PDM node: an empty list, no failure
  };
  for (const Row& row : rows) EXPECT_EQ(Editors(Rep(row.key)), row.editors) << row.key;
}

TEST_F(RepNodeHostExtensionTest, UIActivationNamesThePdmWorkshopAndTheSelectCommand) {
  QKTIRepNode_var spTop = Rep("P1");
  CATIUIActivate_var spActivate(spTop);
  ASSERT_FALSE(!spActivate);
  EXPECT_STREQ(spActivate->GetWorkshop().CastToCharPtr(), "QKTPdmWks");
  EXPECT_STREQ(spActivate->GetDefaultCommand().CastToCharPtr(), "CATAfrSelectHdr");
  // The rest is the adapter's.
  EXPECT_EQ(spActivate->GetContextualMenu(), nullptr);
  EXPECT_EQ(spActivate->GetDocument(), nullptr);
}

TEST_F(RepNodeHostExtensionTest, ClipboardFormatsAreAnnouncedAndNoTransferIsMade) {
  QKTIRepNode_var spTop = Rep("P1");
  CATICutAndPastable_var spClip(spTop);
  ASSERT_FALSE(!spClip);
  CATFormat* pFormat = CATFormat::GetRegisteredFormat("QKTRepNode");
  ASSERT_NE(pFormat, nullptr);
  CATListValCATBaseUnknown_var Objects;
  Objects.Append(CATBaseUnknown_var(spTop));
  const CATBaseUnknown_var spThis(spTop);
  const CATListPtrCATFormat Lists[] = {spClip->ListExtractFormats(&Objects), spClip->ListPasteFormats(spThis),
                                       spClip->ListLinkFormats(spThis), spClip->ListRemoveFormats(&Objects)};
  for (const CATListPtrCATFormat& Formats : Lists) {
    ASSERT_EQ(Formats.Size(), 1);
    EXPECT_EQ(Formats[1], pFormat);  // the registry's one format of that name
  }
  CATListValCATBaseUnknown_var Boundary;
  Boundary.Append(spThis);
  EXPECT_EQ(spClip->BoundaryExtract(Boundary, &Objects, pFormat), 0);
  EXPECT_TRUE(!spClip->Extract(Boundary, pFormat));
  EXPECT_EQ(spClip->Paste(spThis, &Objects, pFormat).Size(), 0);
  EXPECT_EQ(spClip->Create(spThis, pFormat), 0);
  EXPECT_EQ(spClip->Update(spThis, pFormat), 0);
  EXPECT_EQ(spClip->Link(spThis, &Objects, pFormat).Size(), 0);
  EXPECT_EQ(spClip->BoundaryRemove(Boundary, &Objects, pFormat), 0);
  EXPECT_EQ(spClip->Remove(Boundary, pFormat), 0);
  // Nothing was added to or taken from the boundary, and the rep node still shows its PDM node.
  EXPECT_EQ(Boundary.Size(), 1);
  EXPECT_EQ(Display(spTop), "P1");
}

TEST_F(RepNodeHostExtensionTest, InstanceCreationMakesANewRepNodeEachTime) {
  CATICreateInstance_var spCreate(Rep("P1"));
  ASSERT_FALSE(!spCreate);
  void* pFirst = nullptr;
  void* pSecond = nullptr;
  ASSERT_EQ(S_OK, spCreate->CreateInstance(&pFirst));
  ASSERT_EQ(S_OK, spCreate->CreateInstance(&pSecond));
  ASSERT_NE(pFirst, nullptr);
  ASSERT_NE(pSecond, nullptr);
  EXPECT_NE(pFirst, pSecond);
  CATBaseUnknown_var spFirst(static_cast<CATBaseUnknown*>(pFirst));
  CATBaseUnknown_var spSecond(static_cast<CATBaseUnknown*>(pSecond));
  static_cast<CATBaseUnknown*>(pFirst)->Release();   // the handles hold them now
  static_cast<CATBaseUnknown*>(pSecond)->Release();
  // Each is a rep node of its own: a key set on one is not the other's.
  ASSERT_FALSE(!QKTIRepNode_var(spFirst));
  ASSERT_EQ(S_OK, QKTINodeAttributes_var(spFirst)->SetKey("DEFAULT_ROOT_NODE-Rep-1"));
  EXPECT_EQ(Alias(spFirst), "Default Node");
  EXPECT_NE(Alias(spSecond), "Default Node");
  EXPECT_EQ(spCreate->CreateInstance(nullptr), E_POINTER);
}

}  // namespace rep_node_host_extension_tests
}  // namespace
}  // namespace repnav

// The values of a PDM structure relation written into its CATIA instance: the instance
// description (only with the write-standard-properties switch on) and the placement in the
// father (only under the synchronize contexts of a load).
#include "CATError.h"
#include "CATIMovable.h"
#include "CATIProduct.h"
#include "CATMathTransformation.h"
#include "QKTSyncUtil.h"
#include "TSTSyncWriterFixture.h"

// An instance whose host throws an error when it is moved: it stands in the assembly (its
// father is the fixture's root), is itself in every context, and sits at the origin.
class TSTThrowingInstance : public CATBaseUnknown {
  CATDeclareClass
 public:
  // Static, so that both extensions below can answer with it without reaching the object they
  // extend. The table test sets it to the root before each call and back to NULL_var afterwards,
  // so no handle to the assembly outlives the row.
  static CATIProduct_var s_Father;
  static int s_Moves;  // attempts to move it
};
CATIProduct_var TSTThrowingInstance::s_Father;
int TSTThrowingInstance::s_Moves = 0;
CATImplementClass(TSTThrowingInstance, Implementation, CATBaseUnknown, CATNull)

class TSTEThrowingProduct : public CATIProduct {
  CATDeclareClass
 public:
  HRESULT IsReference() override { return E_FAIL; }
  CATIProduct_var GetReferenceProduct() override { return CATIProduct_var(); }
  CATIProduct_var GetFatherProduct() override { return TSTThrowingInstance::s_Father; }
  CATIProduct_var FindInstance(const CATIProduct_var&) override { return CATIProduct_var(GetImpl()); }
  CATUnicodeString GetPartNumber() override { return "BOLT"; }
  HRESULT SetPartNumber(const CATUnicodeString&) override { return E_NOTIMPL; }
  HRESULT GetPrdInstanceName(CATUnicodeString& oName) override {
    oName = "Bolt.1";
    return S_OK;
  }
  HRESULT SetPrdInstanceName(const CATUnicodeString&) override { return E_NOTIMPL; }
  int GetChildrenCount() override { return 0; }
  // Like GetAllChildren, hands out a newly allocated empty list on each call, which the caller has
  // to delete. No children thus means an empty list here, not a null pointer.
  CATListValCATBaseUnknown_var* GetChildren(const char*) override { return new CATListValCATBaseUnknown_var; }
  CATListValCATBaseUnknown_var* GetAllChildren(const char*) override { return new CATListValCATBaseUnknown_var; }
  CATIProduct_var AddProduct(const CATIProduct_var&) override { return CATIProduct_var(); }
  CATIProduct_var AddProduct(const CATUnicodeString&) override { return CATIProduct_var(); }
  HRESULT RemoveProduct(const CATIProduct_var&) override { return E_NOTIMPL; }
  HRESULT IsAssociatedToShape(const CATUnicodeString&, int*, int) override { return E_NOTIMPL; }
  HRESULT GetShapeRep(CATILinkableObject_var&, const CATUnicodeString&, int*, int, int) override { return E_NOTIMPL; }
  HRESULT AddShapeRep(const CATUnicodeString&, const CATUnicodeString&) override { return E_NOTIMPL; }
};
// Ties the extension to TSTThrowingInstance. Together with the TIE below it lets
// CATIProduct_var(pInstance) in the table test find the interface, although the implementation
// class has no product methods itself.
CATImplementClass(TSTEThrowingProduct, DataExtension, CATBaseUnknown, TSTThrowingInstance)
CATImplementTIE(CATIProduct, TSTEThrowingProduct)

class TSTEThrowingPsnNode : public TSTStubPsnNode {
  CATDeclareClass
 public:
  // Must give the same father as GetFatherProduct of the product extension. The two interfaces sit
  // on one object, and different answers would describe an instance that stands in two places.
  HRESULT GetFatherProduct(CATIProduct_var* pspFather, const unsigned char&) override {
    *pspFather = TSTThrowingInstance::s_Father;
    return S_OK;
  }
};
CATImplementClass(TSTEThrowingPsnNode, DataExtension, CATBaseUnknown, TSTThrowingInstance)
CATImplementTIE(QKTIPsnNode, TSTEThrowingPsnNode)

class TSTEThrowingMovable : public CATIMovable {
  CATDeclareClass
 public:
  HRESULT GetPosition(CATMathTransformation& oPosition, const CATIMovable_var&, int&, CATBoolean) override {
    // The default transformation is the identity. It differs from the (10, 5, 0) that the throwing
    // row asks for, so the placement does not count as already reached and the move is attempted.
    oPosition = CATMathTransformation();
    return S_OK;
  }
  HRESULT SetPosition(const CATMathTransformation&, const CATIMovable_var&, int&, CATBoolean) override {
    // Counted before the throw, because nothing after it runs. The count is the only trace of the
    // attempt: State() reads the bolt, which is not the instance handed over in that row.
    ++TSTThrowingInstance::s_Moves;
    CATThrow(new CATInternalError("TSTErrors.HostRefusesTheMove_1", "TSTErrors"));
  }
};
CATImplementClass(TSTEThrowingMovable, DataExtension, CATBaseUnknown, TSTThrowingInstance)
CATImplementTIE(CATIMovable, TSTEThrowingMovable)

namespace syncwriter {
namespace {

// Ordered like the twelve coefficients in Prepare() and State(): indices 0 to 8 are the rotation,
// 9 to 11 the translation. Placement() pairs a name with its value by index alone, so changing the
// order here would move values to other entries.
const char* const kMatrixNames[12] = {"CatiaMatrix11", "CatiaMatrix12", "CatiaMatrix13", "CatiaMatrix21",
                                      "CatiaMatrix22", "CatiaMatrix23", "CatiaMatrix31", "CatiaMatrix32",
                                      "CatiaMatrix33", "CatiaMatrix41", "CatiaMatrix42", "CatiaMatrix43"};

// The placement entries of a relation: no rotation, a translation by (10, y, 0); a value given
// in iOverride replaces the one of that entry.
std::string Placement(const std::string& iY, const std::map<std::string, std::string>& iOverride = {}) {
  // The values are text, so that a spelling such as "1e-7" reaches the code under test as written.
  // "10" at index 9 becomes "CatiaMatrix41" and iY at index 10 becomes "CatiaMatrix42".
  const std::string values[12] = {"1", "0", "0", "0", "1", "0", "0", "0", "1", "10", iY, "0"};
  std::string text;
  for (int i = 0; i < 12; ++i) {
    auto it = iOverride.find(kMatrixNames[i]);
    // An override changes the value but never drops the entry: {"CatiaMatrix11", ""} yields an
    // entry with an empty value, not a missing one. A key that is not in kMatrixNames has no
    // effect.
    text += V(kMatrixNames[i], it == iOverride.end() ? values[i] : it->second);
  }
  return text;
}

// The placement lists of a relation of two instances (4 x 4 matrices, one item per instance):
// no rotation, translations by (10, y1, 0) and (10, y2, 0).
std::string MultiPlacement(const std::string& iY1, const std::string& iY2) {
  std::string text;
  for (int row = 1; row <= 4; ++row) {
    for (int column = 1; column <= 4; ++column) {
      std::string a = row == column ? "1" : "0", b = a;
      if (row == 4 && column == 1) a = b = "10";
      // The comma operator keeps both assignments under the if. MultiPlacement("7", "5") gives
      // "{7}{5}" for "CatiaMatrix42", while an entry on the diagonal such as "CatiaMatrix44" gives
      // "{1}{1}".
      if (row == 4 && column == 2) a = iY1, b = iY2;
      text += V("CatiaMatrix" + std::to_string(row) + std::to_string(column), "{" + a + "}{" + b + "}");
    }
  }
  return text;
}

class InstancePropertiesTest : public SyncWriterTest {
 protected:
  void SetUp() override {
    SyncWriterTest::SetUp();
    // Merged before Rep("A") asks for the rep node of one of these objects. The relation between
    // the two is left to the tests, since its values are what they vary.
    Merge(Resp(O("A", "Part", V("CatiaPartNumber", "ASM")) + O("B", "Part", V("CatiaPartNumber", "BOLT"))));
    m_A = Rep("A");
  }
  // The bolt's placement (its y translation) and instance description, and whether the
  // assembly's document is changed.
  std::string State() {
    CATMathTransformation Position;
    int iMode = 0;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that returns a string.
    EXPECT_EQ(S_OK, CATIMovable_var(m_Bolt)->GetPosition(Position, CATIMovable_var(), iMode, TRUE));
    double coef[12];
    Position.GetCoef(coef, 12);
    CATUnicodeString usDescription;
    EXPECT_EQ(S_OK, CATIPrdProperties_var(m_Bolt)->GetDescriptionInst(usDescription));
    char text[64];
    // Nine significant digits keep a tiny shift visible: 2e-7 is printed as "2e-07", where a fixed
    // number of decimals could round it to 0. The expected states in the table depend on this
    // exact format.
    snprintf(text, sizeof text, "x=%.9g y=%.9g", coef[9], coef[10]);
    return std::string(text) + " desc=" + usDescription.StdString() +
           " dirty=" + std::to_string(DocOf(m_Root)->IsDirty() ? 1 : 0);
  }
  void Prepare() {
    const double coef[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
    CATMathTransformation Position;
    Position.SetCoef(coef, 12);
    int iMode = 0;
    ASSERT_EQ(S_OK, CATIMovable_var(m_Bolt)->SetPosition(Position, CATIMovable_var(), iMode, TRUE));
    ASSERT_EQ(S_OK, CATIPrdProperties_var(m_Bolt)->SetDescriptionInst("old"));
    // Cleared last, because the two writes above can mark the document themselves. A "dirty=1" in
    // State() then comes from the call under test, or from a row that sets the flag on purpose.
    DocOf(m_Root)->SetDirty(FALSE);
  }
  QKTIRepNode_var m_A;
};

TEST_F(InstancePropertiesTest, TheSwitchWritesTheDescriptionALoadThePlacement) {
  // Carries both kinds of value at once, so the resulting state shows which of the two was written
  // and which was held back.
  const std::string kDescribedAtY5 = Placement("5") + V("CatiaDescriptionInstance", "new");
  struct Row {
    const char* what;
    bool writeSwitch;
    const char* context;   // pushed for the call (nullptr: none)
    std::string info;      // the relation's "QktInfo" (its instance name is Bolt.1 unless it lists others)
    bool objectRep;        // hand over the rep node of the bolt below the relation's rep node
    const char* state;
    // This member and the next have defaults, so most rows stop at the state. The rows are filled
    // by position: one that sets load has to spell out throwingHost before it.
    bool throwingHost = false;  // hand over an instance whose host throws when it is moved
    // A structure load remembered the documents with unsaved changes before the call, with one
    // of them changed: the assembly that holds the bolt's instance, or the bolt's own part.
    enum { kNoLoad, kAssemblyChanged, kBoltChanged } load = kNoLoad;
  } rows[] = {
      {"switch off, no context: nothing", false, nullptr, kDescribedAtY5, false, "x=10 y=0 desc=old dirty=0"},
      {"switch off, structure load: the placement", false, "loadStructure", kDescribedAtY5, false,
       "x=10 y=5 desc=old dirty=1"},
      {"switch on, no context: the description", true, nullptr, kDescribedAtY5, false, "x=10 y=0 desc=new dirty=1"},
      {"switch on, new PDM node: both", true, "newQktNode", kDescribedAtY5, false, "x=10 y=5 desc=new dirty=1"},
      {"bounding-box load: the placement", false, "openSelectedBndBox", kDescribedAtY5, false,
       "x=10 y=5 desc=old dirty=1"},
      {"another letter case is no load context", false, "LoadStructure", kDescribedAtY5, false,
       "x=10 y=0 desc=old dirty=0"},
      {"the rep node of the object stands for its relation", true, "loadStructure", kDescribedAtY5, true,
       "x=10 y=5 desc=new dirty=1"},
      {"1e-7 off is the same placement", false, "loadStructure", Placement("1e-7"), false, "x=10 y=0 desc=old dirty=0"},
      {"2e-7 off moves", false, "loadStructure", Placement("2e-7"), false, "x=10 y=2e-07 desc=old dirty=1"},
      {"an empty \"CatiaMatrix11\": no placement", false, "loadStructure", Placement("5", {{"CatiaMatrix11", ""}}),
       false, "x=10 y=0 desc=old dirty=0"},
      {"a placement that does not read as numbers is left alone", false, "loadStructure",
       Placement("5", {{"CatiaMatrix43", "abc"}}), false, "x=10 y=0 desc=old dirty=0"},
      {"a relation of several instances places the listed one", false, "loadStructure",
       V("CatiaInstanceNames", "{Bolt.2}{Bolt.1}") + V("CatiaMatrixIndices", "{1}{2}") + MultiPlacement("7", "5"), false,
       "x=10 y=5 desc=old dirty=1"},
      {"... and leaves an instance it does not list where it is", false, "loadStructure",
       V("CatiaInstanceNames", "{Bolt.7}{Bolt.8}") + V("CatiaMatrixIndices", "{1}{2}") + MultiPlacement("7", "5"),
       false, "x=10 y=0 desc=old dirty=0"},
      {"a host error while moving: success, the position as the host left it", false, "loadStructure",
       Placement("5"), false, "x=10 y=0 desc=old dirty=0", true},
      {"an empty description is written over one", true, nullptr, V("CatiaDescriptionInstance", ""), false,
       "x=10 y=0 desc= dirty=1"},
      {"the same description writes nothing", true, nullptr, V("CatiaDescriptionInstance", "old"), false,
       "x=10 y=0 desc=old dirty=0"},
      {"an assembly with unsaved changes that the load keeps: neither is written", true, "loadStructure",
       kDescribedAtY5, false, "x=10 y=0 desc=old dirty=1", false, Row::kAssemblyChanged},
      {"... also for the rep node of the object", true, "loadStructure", kDescribedAtY5, true,
       "x=10 y=0 desc=old dirty=1", false, Row::kAssemblyChanged},
      {"the bolt's own changes do not keep its instance in the assembly", true, "loadStructure", kDescribedAtY5,
       false, "x=10 y=5 desc=new dirty=1", false, Row::kBoltChanged},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A key of its own for each row ("AB1", "AB2" and so on), so that no row reads entries which
    // an earlier row merged into its relation.
    const std::string key = "AB" + std::to_string(++n);
    Merge(Resp(R(key, "PartStruct", "A", "B", V("CatiaInstanceName", "Bolt.1") + r.info)));
    const QKTIRepNode_var spRelation = Rep(key, m_A);
    const QKTIRepNode_var spHandedOver = r.objectRep ? Rep("B", spRelation) : spRelation;
    Prepare();
    // Set in either case, so a flag left by the previous row does not count. These flags must
    // follow Prepare(), which clears the assembly's, and precede the call that remembers the
    // changed documents. In the rows with a changed assembly, the expected "dirty=1" is this flag
    // and not a write.
    DocOf(m_Bolt)->SetDirty(r.load == Row::kBoltChanged ? TRUE : FALSE);
    if (r.load == Row::kAssemblyChanged) DocOf(m_Root)->SetDirty(TRUE);
    if (r.load != Row::kNoLoad) {
      ASSERT_EQ(S_OK, QKTSyncUtil::RememberDocumentsWithUnsavedChanges());
    }
    ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetWritePsnNodeStdProps(r.writeSwitch ? 1 : 0));
    if (r.context) {
      ASSERT_EQ(S_OK, QKTGlobVarsUtil::PushSynchronizeContext(r.context));
    }
    CATIProduct_var spInstance = m_Bolt;
    TSTThrowingInstance::s_Father = m_Root;
    TSTThrowingInstance::s_Moves = 0;
    if (r.throwingHost) {
      TSTThrowingInstance* pInstance = new TSTThrowingInstance;
      spInstance = CATIProduct_var(pInstance);
      // The handle holds its own reference. Releasing the one from the creation leaves spInstance
      // as the only owner, and the object goes away with it at the end of the row.
      pInstance->Release();
    }
    const HRESULT hr = QKTSyncUtil::SetInstCatiaPropsFromPdm(spHandedOver, &spInstance);
    EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(r.state, State());
    // Exactly one attempt in the throwing row, so the move is neither skipped nor tried again. The
    // other rows never create the throwing instance and must stay at 0.
    EXPECT_EQ(r.throwingHost ? 1 : 0, TSTThrowingInstance::s_Moves);
    // From here on the row undoes its global state. Remembered documents or a context left on the
    // stack would decide what the next row writes.
    QKTSyncUtil::ForgetDocumentsWithUnsavedChanges();
    TSTThrowingInstance::s_Father = NULL_var;
    if (r.context) {
      CATUnicodeString usPopped;
      ASSERT_EQ(S_OK, QKTGlobVarsUtil::PopSynchronizeContext(&usPopped));
    }
  }
}

TEST_F(InstancePropertiesTest, NothingIsWrittenWithoutRelationOrFather) {
  Merge(Resp(R("AB", "PartStruct", "A", "B", V("CatiaInstanceName", "Bolt.1") + Placement("5") +
                                                   V("CatiaDescriptionInstance", "new"))));
  const QKTIRepNode_var spRelation = Rep("AB", m_A);
  // Switch and load context are both on, so either value could be written. What stays unwritten
  // below is due to the missing relation or father alone.
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetWritePsnNodeStdProps(1));
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::PushSynchronizeContext("loadStructure"));
  Prepare();

  // The rep node of an object without a parent rep node stands for no relation.
  CATIProduct_var spInstance = m_Bolt;
  HRESULT hr = QKTSyncUtil::SetInstCatiaPropsFromPdm(Rep("B"), &spInstance);
  EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ("x=10 y=0 desc=old dirty=0", State());
  // A root product has no father to be placed in.
  CATIProduct_var spRoot = m_Root;
  hr = QKTSyncUtil::SetInstCatiaPropsFromPdm(spRelation, &spRoot);
  EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ("x=10 y=0 desc=old dirty=0", State());

  // Each of the three calls has one bad argument and is otherwise complete, so the failure can be
  // pinned to it. A null pointer and a pointer to an empty handle are told apart: the first breaks
  // a precondition, the second is reported as a null handle.
  EXPECT_THAT(QKTSyncUtil::SetInstCatiaPropsFromPdm(QKTIRepNode_var(), &spInstance),
              IsNullHandleFailure("spIRepNodeOnProdStrucQktNode"));
  EXPECT_THAT(QKTSyncUtil::SetInstCatiaPropsFromPdm(spRelation, NULL),
              IsPreconditionFailure("pspIProductOnPsnNode != NULL"));
  CATIProduct_var spNone;
  EXPECT_THAT(QKTSyncUtil::SetInstCatiaPropsFromPdm(spRelation, &spNone),
              IsNullHandleFailure("*pspIProductOnPsnNode"));
}


// The nut as the assembly sees it (through Sub.1) is placed in the sub-assembly, whose own
// document changes; the assembly's stays as it was.
TEST_F(InstancePropertiesTest, AnInstanceSeenFromTheRootIsPlacedInItsFathersReference) {
  Merge(Resp(O("S", "Part", V("CatiaPartNumber", "SUB")) + O("N", "Part", V("CatiaPartNumber", "NUT")) +
             R("AS", "PartStruct", "A", "S", V("CatiaInstanceName", "Sub.1")) +
             R("SN", "PartStruct", "S", "N", V("CatiaInstanceName", "Nut.1") + Placement("5"))));
  // Builds the path from the inside out: "AS" below the assembly, "S" below that relation, "SN"
  // below "S". The nut's relation therefore belongs to the sub-assembly, not to the assembly.
  const QKTIRepNode_var spNutRelation = Rep("SN", Rep("S", Rep("AS", m_A)));
  const CATIProduct_var spNutInSub = Child(m_Sub, "Nut.1");
  ASSERT_FALSE(!spNutInSub);
  CATIProduct_var spNutInRoot = spNutInSub->FindInstance(m_Root);
  ASSERT_FALSE(!spNutInRoot);
  // Without this check the test could pass for the wrong reason: if both handles were the same
  // object, the call would be given the nut in its own father from the start.
  ASSERT_FALSE(CATBaseUnknown_var(spNutInRoot) == CATBaseUnknown_var(spNutInSub)) << "the nut in the root's context";
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::PushSynchronizeContext("loadStructure"));
  DocOf(m_Root)->SetDirty(FALSE);
  DocOf(m_Sub)->SetDirty(FALSE);

  const HRESULT hr = QKTSyncUtil::SetInstCatiaPropsFromPdm(spNutRelation, &spNutInRoot);
  EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
  CATMathTransformation Position;
  int iMode = 0;
  // Read through the nut in the sub-assembly, although the call was given the one seen from the
  // root. Finding (10, 5) here shows that the placement went into the shared reference.
  ASSERT_EQ(S_OK, CATIMovable_var(spNutInSub)->GetPosition(Position, CATIMovable_var(), iMode, TRUE));
  double coef[12];
  Position.GetCoef(coef, 12);
  EXPECT_EQ(10, coef[9]);
  EXPECT_EQ(5, coef[10]);
  EXPECT_TRUE(DocOf(m_Sub)->IsDirty());
  EXPECT_FALSE(DocOf(m_Root)->IsDirty());
}

}  // namespace
}  // namespace syncwriter


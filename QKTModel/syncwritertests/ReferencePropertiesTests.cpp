// The reference properties carried from the PDM into CATIA: which differing value is written,
// which is recorded for the user's choice and which is left alone, with the record of the
// differences that were not written.
#include "CATIProduct.h"
#include "QKTBaseConstants.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSyncUtil.h"
#include "TSTGraphNodes.h"
#include "TSTSyncWriterFixture.h"

namespace syncwriter {
namespace {

// The record of unwritten differences, one "NAME:current>pdm@part number" per entry.
std::string Record() {
  // Entries are joined by one blank and an empty value prints as nothing, so a missing revision
  // against "B" reads "REVISION:>B@BOLT". An empty record gives an empty text.
  std::string text;
  // CATIA lists count from 1, so the loop runs up to and including Size(), and i > 1 marks the
  // entries that need a separating blank.
  for (int i = 1; i <= QKTSyncUtil::m_RefCatiaAttrNames.Size(); ++i) {
    CATIProduct_var spProduct(QKTSyncUtil::m_RefCatiaAttrPsnNodes[i]);
    text += (i > 1 ? " " : "") + QKTSyncUtil::m_RefCatiaAttrNames[i].StdString() + ":" +
            QKTSyncUtil::m_CurrentPsnNodeRefCatiaAttrValues[i].StdString() + ">" +
            QKTSyncUtil::m_QktNodeRefCatiaAttrValues[i].StdString() + "@" +
            (!spProduct ? std::string("<none>") : spProduct->GetPartNumber().StdString());
  }
  // The four lists grow together.
  EXPECT_EQ(QKTSyncUtil::m_RefCatiaAttrNames.Size(), QKTSyncUtil::m_CurrentPsnNodeRefCatiaAttrValues.Size());
  EXPECT_EQ(QKTSyncUtil::m_RefCatiaAttrNames.Size(), QKTSyncUtil::m_QktNodeRefCatiaAttrValues.Size());
  EXPECT_EQ(QKTSyncUtil::m_RefCatiaAttrNames.Size(), QKTSyncUtil::m_RefCatiaAttrPsnNodes.Size());
  return text;
}

// Prepare brings a reference to a known start, the test calls the writer, and State renders the
// outcome as one line. Comparing the whole line also catches side effects on the fields a case is
// not about. The documents stay open for the whole test, so cases that reuse the bolt or the
// sub-assembly depend on Prepare to undo the case before.
class ReferencePropertiesTest : public SyncWriterTest {
 protected:
  // What a user sees of the product's reference after a write: nomenclature, part number,
  // user-defined properties, the checked mark, whether its document is changed, the record.
  std::string State(const CATIProduct_var& iProduct) {
    // Callers hand in an instance, but the values and marks are read from its reference, which
    // Bolt.1 and Bolt.2 share.
    CATIProduct_var spRef = iProduct->GetReferenceProduct();
    CATUnicodeString usNomenclature;
    // EXPECT is needed here because gtest's ASSERT macros work only in functions that return void.
    EXPECT_EQ(S_OK, CATIPrdProperties_var(spRef)->GetNomenclature(usNomenclature));
    // The start value 9 is neither mark, so a getter that succeeds without filling its output
    // shows up as "checked=9".
    unsigned char bChecked = 9;
    EXPECT_EQ(S_OK, QKTIPsnNode_var(spRef)->GetReferenceCatiaAttrsChecked(&bChecked));
    return "nom=" + usNomenclature.StdString() + " pn=" + spRef->GetPartNumber().StdString() + " props=" +
           Properties(iProduct) + " checked=" + std::to_string(bChecked) +
           " dirty=" + std::to_string(DocOf(iProduct)->IsDirty() ? 1 : 0) + " record=" + Record();
  }
  // Puts the product's reference back as the files have it, with the given marks.
  void Prepare(const CATIProduct_var& iProduct, const char* iNomenclature, bool iDirty, bool iChecked) {
    // A failing ASSERT in this helper leaves only the helper; the calling test goes on unless it
    // checks for the failure itself.
    CATIProduct_var spRef = iProduct->GetReferenceProduct();
    ASSERT_EQ(S_OK, CATIPrdProperties_var(spRef)->SetNomenclature(iNomenclature));
    // Removes what an earlier case wrote, such as "IsStd" or Material=Brass, and sets
    // Material=Steel again.
    KeepOnlyMaterial(iProduct);
    ASSERT_EQ(S_OK, QKTIPsnNode_var(spRef)->SetReferenceCatiaAttrsChecked(iChecked ? 1 : 0));
    // Set after the nomenclature and the properties, because writing those can itself mark the
    // document changed. Done earlier, a case that asks for an unchanged document could start with
    // a changed one.
    DocOf(iProduct)->SetDirty(iDirty ? TRUE : FALSE);
    // The record is static in QKTSyncUtil and outlives a case, so without this an entry recorded
    // by one row would appear in the expected text of the next.
    ASSERT_EQ(S_OK, QKTSyncUtil::ResetRefCatiaAttrInformation());
  }
};

// One row: the product and its marks, the context and switch of the caller, the PDM values;
// the state after SetReferenceProperties.
TEST_F(ReferencePropertiesTest, WhichDifferenceIsWrittenRecordedOrLeft) {
  const std::string kScrew = V("CatiaNomenclature", "Screw");
  // The lists are parallel, one item per pair of braces: "{Material}" goes with "{Brass}", which
  // differs from the "Steel" that Prepare leaves on the reference.
  const std::string kUdp = V("CatiaUDPNames", "{Material}") + V("CatiaUDPValues", "{Brass}") +
                           V("CatiaUDPDisplayNames", "") + V("CatiaUDPUpdateDirection", "");
  // The rows are filled by position, so the order of the fields matters. The load field comes last
  // and has a default, which lets rows without a structure load omit it.
  struct Row {
    const char* what;
    // Parts and products follow different rules once changed. With the switch on and no earlier
    // comparison, a changed part keeps "Bolt" and gets a record entry, while a changed product
    // takes "Screw".
    bool sub;              // the sub-assembly (a CATProduct) instead of the bolt (a CATPart)
    bool dirty;            // the reference's document is changed in the session
    // Matched with its letter case: "loadStructure" lets a changed part take the PDM value,
    // "LoadStructure" leaves it recorded as if no context were pushed.
    const char* context;   // pushed for the call (nullptr: none)
    bool writeSwitch;      // the write-standard-properties switch
    // For a changed part outside a load context, this separates the first look, which records the
    // difference, from later ones, where the switch decides: on writes "Screw", off keeps "Bolt"
    // and records nothing.
    bool checked;          // the reference was compared before
    bool bom;              // BOM part structure
    // "IsStd" is the name the fixture's schema declares for the standard part property. It also
    // shows up in the expected props text of these rows.
    bool standardPart;     // the reference carries "IsStd" = "true"
    std::string info;      // the PDM node's "QktInfo"
    const char* state;     // after the call
    // A structure load remembered the documents with unsaved changes before the call: the
    // reference's own change with them, or made by the load after them.
    enum { kNoLoad, kChangedBefore, kChangedByTheLoad } load = kNoLoad;
  } rows[] = {
      {"an unchanged part takes the PDM value", false, false, nullptr, false, false, true, false, kScrew,
       "nom=Screw pn=BOLT props=Material=Steel checked=1 dirty=1 record="},
      {"a changed part during a structure load", false, true, "loadStructure", false, false, true, false, kScrew,
       "nom=Screw pn=BOLT props=Material=Steel checked=1 dirty=1 record="},
      {"a changed part under a new PDM node", false, true, "newQktNode", false, false, true, false, kScrew,
       "nom=Screw pn=BOLT props=Material=Steel checked=1 dirty=1 record="},
      {"a changed part while opening a bounding box", false, true, "openSelectedBndBox", false, false, true, false,
       kScrew, "nom=Screw pn=BOLT props=Material=Steel checked=1 dirty=1 record="},
      {"another letter case is no load context", false, true, "LoadStructure", false, false, true, false, kScrew,
       "nom=Bolt pn=BOLT props=Material=Steel checked=1 dirty=1 record=NOMENCLATURE:Bolt>Screw@BOLT"},
      {"a changed part not compared yet is recorded", false, true, nullptr, false, false, true, false, kScrew,
       "nom=Bolt pn=BOLT props=Material=Steel checked=1 dirty=1 record=NOMENCLATURE:Bolt>Screw@BOLT"},
      {"... with the switch on too", false, true, nullptr, true, false, true, false, kScrew,
       "nom=Bolt pn=BOLT props=Material=Steel checked=1 dirty=1 record=NOMENCLATURE:Bolt>Screw@BOLT"},
      {"a changed part compared before takes the value with the switch on", false, true, nullptr, true, true, true,
       false, kScrew, "nom=Screw pn=BOLT props=Material=Steel checked=1 dirty=1 record="},
      {"... and keeps its own with the switch off", false, true, nullptr, false, true, true, false, kScrew,
       "nom=Bolt pn=BOLT props=Material=Steel checked=1 dirty=1 record="},
      {"a changed product takes the value with the switch on", true, true, nullptr, true, false, true, false, kScrew,
       "nom=Screw pn=SUB props=Material=Steel checked=1 dirty=1 record="},
      {"a changed product is left alone with the switch off", true, true, nullptr, false, false, true, false, kScrew,
       "nom=Sub pn=SUB props=Material=Steel checked=0 dirty=1 record="},
      {"a changed product during a structure load", true, true, "loadStructure", false, false, true, false, kScrew,
       "nom=Screw pn=SUB props=Material=Steel checked=1 dirty=1 record="},
      {"a part with unsaved changes that the load keeps: nothing written, recorded or marked", false, true,
       "loadStructure", true, false, true, false, kScrew + kUdp,
       "nom=Bolt pn=BOLT props=Material=Steel checked=0 dirty=1 record=", Row::kChangedBefore},
      {"... a product too", true, true, "loadStructure", true, false, true, false, kScrew,
       "nom=Sub pn=SUB props=Material=Steel checked=0 dirty=1 record=", Row::kChangedBefore},
      {"a part the load itself changed takes the values", false, true, "loadStructure", true, false, true, false,
       kScrew + kUdp, "nom=Screw pn=BOLT props=Material=Brass checked=1 dirty=1 record=", Row::kChangedByTheLoad},
      {"\"CadToPdm\" keeps the CATIA value", false, false, nullptr, false, false, true, false,
       VD("CatiaNomenclature", "Screw", "CadToPdm"), "nom=Bolt pn=BOLT props=Material=Steel checked=0 dirty=0 record="},
      {"\"PdmToCad\" hands it to CATIA", false, false, nullptr, false, false, true, false,
       VD("CatiaNomenclature", "Screw", "PdmToCad"), "nom=Screw pn=BOLT props=Material=Steel checked=1 dirty=1 record="},
      {"a direction in another letter case is no direction to CATIA", false, false, nullptr, false, false, true, false,
       VD("CatiaNomenclature", "Screw", "pdmtocad"), "nom=Bolt pn=BOLT props=Material=Steel checked=0 dirty=0 record="},
      {"an equal value changes nothing", false, false, nullptr, false, false, true, false,
       V("CatiaNomenclature", "Bolt"), "nom=Bolt pn=BOLT props=Material=Steel checked=0 dirty=0 record="},
      {"an empty PDM value is a value", false, false, nullptr, false, false, true, false, V("CatiaNomenclature", ""),
       "nom= pn=BOLT props=Material=Steel checked=1 dirty=1 record="},
      // The difference reaches the next update: the document counts as changed.
      {"a differing part number is not written, yet marks the document changed", false, false, nullptr, false, false,
       true, false, V("CatiaPartNumber", "BOLT-X"), "nom=Bolt pn=BOLT props=Material=Steel checked=1 dirty=1 record="},
      {"a differing part number of a changed part is recorded", false, true, nullptr, false, false, true, false,
       V("CatiaPartNumber", "BOLT-X"),
       "nom=Bolt pn=BOLT props=Material=Steel checked=1 dirty=1 record=PARTNUMBER:BOLT>BOLT-X@BOLT"},
      {"a standard part keeps its part number in a BOM structure", false, true, nullptr, false, false, true, true,
       V("CatiaPartNumber", "BOLT-X"), "nom=Bolt pn=BOLT props=Material=Steel IsStd=true checked=0 dirty=1 record="},
      {"... and outside one its difference is recorded", false, true, nullptr, false, false, false, true,
       V("CatiaPartNumber", "BOLT-X"),
       "nom=Bolt pn=BOLT props=Material=Steel IsStd=true checked=1 dirty=1 record=PARTNUMBER:BOLT>BOLT-X@BOLT"},
      {"an empty part number is passed over; the properties after it are written", false, false, nullptr, false,
       false, true, false, V("CatiaPartNumber", "") + kUdp,
       "nom=Bolt pn=BOLT props=Material=Brass checked=1 dirty=1 record="},
      {"user-defined properties of an unchanged part", false, false, nullptr, false, false, true, false, kUdp,
       "nom=Bolt pn=BOLT props=Material=Brass checked=1 dirty=1 record="},
      {"user-defined properties of a changed part not compared yet: never recorded", false, true, nullptr, true,
       false, true, false, kUdp, "nom=Bolt pn=BOLT props=Material=Steel checked=1 dirty=1 record="},
      {"user-defined properties of a changed part compared before, switch on", false, true, nullptr, true, true, true,
       false, kUdp, "nom=Bolt pn=BOLT props=Material=Brass checked=1 dirty=1 record="},
      {"user-defined properties of a changed product, switch off", true, true, nullptr, false, false, true, false,
       kUdp, "nom=Sub pn=SUB props=Material=Steel checked=0 dirty=1 record="},
  };
  // Each row merges its own node, P1, P2 and so on. The graph lasts for the whole test, so a
  // reused key would meet the node of an earlier row.
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const CATIProduct_var spProduct = r.sub ? m_Sub : m_Bolt;
    const std::string key = "P" + std::to_string(++n);
    Merge(Resp(O(key, "Part", r.info)));
    // Set for each row, since the structure mode chosen by one row would otherwise still hold in
    // the next.
    Session(r.bom);
    // A row of kind kChangedByTheLoad has dirty set, yet its document must be unchanged when the
    // documents are remembered below. Its change is therefore held back here and made afterwards.
    Prepare(spProduct, r.sub ? "Sub" : "Bolt", r.dirty && r.load != Row::kChangedByTheLoad, r.checked);
    if (r.load != Row::kNoLoad) {
      ASSERT_EQ(S_OK, QKTSyncUtil::RememberDocumentsWithUnsavedChanges());
    }
    // Coming after the remembering, this change counts as the load's own, so the row expects
    // "Screw" and "Brass". The same change made before it, as in kChangedBefore, leaves the part
    // untouched.
    if (r.load == Row::kChangedByTheLoad) DocOf(spProduct)->SetDirty(TRUE);
    // Has to follow Prepare, which strips every user-defined property but Material.
    if (r.standardPart) {
      ASSERT_EQ(S_OK, CATIPrdProperties_var(spProduct->GetReferenceProduct())->SetUserProperty("IsStd", "true"));
    }
    // Written in both directions because the switch is process state and would keep the value of
    // the row before.
    ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetWritePsnNodeStdProps(r.writeSwitch ? 1 : 0));
    if (r.context) {
      ASSERT_EQ(S_OK, QKTGlobVarsUtil::PushSynchronizeContext(r.context));
    }
    CATIProduct_var spInstance = spProduct;
    const HRESULT hr = QKTSyncUtil::SetReferenceProperties(Pdm(key), &spInstance);
    // EXPECT rather than ASSERT, so a failing row still reaches the clearing below and the later
    // rows still run.
    EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(r.state, State(spProduct));
    // Called without a condition, so documents remembered for one row cannot hold back the writing
    // in a later row on the same reference.
    QKTSyncUtil::ForgetDocumentsWithUnsavedChanges();
    // Balances the push above; a context left behind would let changed parts in later rows take
    // the PDM value.
    if (r.context) {
      CATUnicodeString usPopped;
      ASSERT_EQ(S_OK, QKTGlobVarsUtil::PopSynchronizeContext(&usPopped));
    }
  }
}

// Follows one changed part through three calls. The first records both differences and sets the
// checked mark, the second finds the mark with the switch still off and does nothing, and the
// third writes because the mark and the switch are now both on.
TEST_F(ReferencePropertiesTest, AReferenceIsRecordedOnceAndTakesTheValueOnceTheSwitchIsOn) {
  Merge(Resp(O("P", "Part", V("CatiaNomenclature", "Screw") + V("CatiaRevision", "B"))));
  Prepare(m_Bolt, "Bolt", true, false);
  CATIProduct_var spInstance = m_Bolt;
  ASSERT_EQ(S_OK, QKTSyncUtil::SetReferenceProperties(Pdm("P"), &spInstance));
  EXPECT_EQ("nom=Bolt pn=BOLT props=Material=Steel checked=1 dirty=1 record=NOMENCLATURE:Bolt>Screw@BOLT "
            "REVISION:>B@BOLT",
            State(m_Bolt));
  // The second look records nothing more.
  ASSERT_EQ(S_OK, QKTSyncUtil::SetReferenceProperties(Pdm("P"), &spInstance));
  EXPECT_EQ("nom=Bolt pn=BOLT props=Material=Steel checked=1 dirty=1 record=NOMENCLATURE:Bolt>Screw@BOLT "
            "REVISION:>B@BOLT",
            State(m_Bolt));
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetWritePsnNodeStdProps(1));
  ASSERT_EQ(S_OK, QKTSyncUtil::SetReferenceProperties(Pdm("P"), &spInstance));
  CATUnicodeString usRevision;
  // Read separately because State does not show the revision.
  ASSERT_EQ(S_OK, CATIPrdProperties_var(m_Bolt->GetReferenceProduct())->GetRevision(usRevision));
  EXPECT_EQ("B", usRevision.StdString());
  // Writing the values does not take the entries out of the record: it still reads Bolt>Screw
  // although the nomenclature is now "Screw".
  EXPECT_EQ("nom=Screw pn=BOLT props=Material=Steel checked=1 dirty=1 record=NOMENCLATURE:Bolt>Screw@BOLT "
            "REVISION:>B@BOLT",
            State(m_Bolt));
}

TEST_F(ReferencePropertiesTest, TheRecordIsHandedOutAndEmptiedOnRequest) {
  Merge(Resp(O("P", "Part", V("CatiaNomenclature", "Screw"))));
  Prepare(m_Bolt, "Bolt", true, false);
  CATIProduct_var spInstance = m_Bolt;
  ASSERT_EQ(S_OK, QKTSyncUtil::SetReferenceProperties(Pdm("P"), &spInstance));

  CATListValCATUnicodeString names, current, pdm;
  CATListValCATBaseUnknown_var products;
  // If the call appended instead of replacing, the size below would be 2 and names[1] would be
  // "stale".
  names.Append("stale");
  // Two passes without reset show that reading leaves the record in place, and that lists already
  // filled by the first pass are not added to.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_EQ(S_OK, QKTSyncUtil::GetRefCatiaAttrInformation(&names, &current, &pdm, &products, 0));
    // ASSERT, because the lines below index the first element.
    ASSERT_EQ(1, names.Size());
    EXPECT_EQ("NOMENCLATURE", names[1].StdString());
    EXPECT_EQ("Bolt", current[1].StdString());
    EXPECT_EQ("Screw", pdm[1].StdString());
    // The record holds the reference, not the instance handed to the writer.
    EXPECT_TRUE(CATBaseUnknown_var(m_Bolt->GetReferenceProduct()) == products[1]);
  }
  // A list not asked for is skipped; reset hands out the record one last time.
  ASSERT_EQ(S_OK, QKTSyncUtil::GetRefCatiaAttrInformation(NULL, NULL, &pdm, NULL, 1));
  EXPECT_EQ(1, pdm.Size());
  ASSERT_EQ(S_OK, QKTSyncUtil::GetRefCatiaAttrInformation(&names, &current, &pdm, &products, 0));
  // Sizes are not negative, so a sum of 0 means all four lists are empty, including those still
  // filled from the passes above.
  EXPECT_EQ(0, names.Size() + current.Size() + pdm.Size() + products.Size());

  // The record is process state: the process reset empties it.
  Prepare(m_Bolt, "Bolt", true, false);
  // Records again only because Prepare has cleared the checked mark; with the mark set and the
  // switch off this call would add nothing.
  ASSERT_EQ(S_OK, QKTSyncUtil::SetReferenceProperties(Pdm("P"), &spInstance));
  // Makes sure there is an entry to lose, otherwise the empty record after the process reset would
  // prove nothing.
  ASSERT_EQ("NOMENCLATURE:Bolt>Screw@BOLT", Record());
  QKTGlobVarsUtil::ResetProcessState();
  EXPECT_EQ("", Record());
}

}  // namespace
}  // namespace syncwriter

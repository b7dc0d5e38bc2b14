// The part picker as its opener and the picker see it: a pick reaches the opener the picker
// serves now, a replaced opener hands its pickers to its successor, an ended opener closes them,
// and a picker that closed itself is left alone. And the one centring of push-button texts.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "QKTDialogUtil.h"
#include "QKTIPdmNode.h"
#include "QKTPartPicker.h"
#include "QKTProcessTest.h"
#include "TSTGraphNodes.h"
#include "TSTPartPicker.h"

namespace {

// An opener whose replacement is a new opener of the test (or none, to fail).
class TestOpener : public QKTPartPickerOpener {
 public:
  QKTPartPickerOpener* UpdateFromPdmNodeAtSync(const QKTIPdmNode_var& ispIPdmNodeOnPart,
                                               const QKTIPdmNode_var& ispIPdmNodeForValues) override {
    // The part and the values flag are recorded before the outcome is decided, so a pick whose
    // replacement fails is still visible in m_Parts.
    m_Parts.push_back(ispIPdmNodeOnPart);
    m_ValuesGiven.push_back(ispIPdmNodeForValues != NULL_var);
    // The seam is told first and the result returned second, in both outcomes. Without a successor
    // the opener reports its own end and then returns null, which the pick turns into a failure.
    if (!m_pSuccessor) {
      QKTPartPickerSeam::OpenerEnded(this);
      return nullptr;
    }
    QKTPartPickerSeam::OpenerReplaced(this, m_pSuccessor);
    return m_pSuccessor;
  }
  // Not owned. A test points it at another opener on its stack, which must still exist when a pick
  // arrives; null means that the replacement fails.
  TestOpener* m_pSuccessor = nullptr;
  std::vector<QKTIPdmNode_var> m_Parts;
  std::vector<bool> m_ValuesGiven;
};

class PartPickerTest : public QKTProcessTest {
 protected:
  TSTPartPickerScope m_Pickers;
  QKTIPdmNode_var m_spPart{TSTGraphObj::Create("P1", "Part")};
};

TEST_F(PartPickerTest, WithoutARegisteredPickerOpeningFailsNamingThePicker) {
  // Empty callbacks take the place of whatever is registered, so this has to come before the open.
  QKTPartPickerSeam::SetCallbacks(QKTPartPickerCallbacks());
  TestOpener opener;
  const HRESULT hr = QKTPartPickerSeam::OpenPartPicker(&opener);
  EXPECT_THAT(hr, IsFailedCall("QKTQueryDialog (no part picker registered)"));
  EXPECT_EQ(QKTPartPickerSeam::CountPickers(&opener), 0);
}

TEST_F(PartPickerTest, APickerThatCannotOpenLeavesNothingServed) {
  tstpicker::g_OpenResult = E_FAIL;
  TestOpener opener;
  // The failed call named here is the opening itself, unlike the case without a registered picker,
  // whose text names QKTQueryDialog.
  EXPECT_THAT(QKTPartPickerSeam::OpenPartPicker(&opener), IsFailedCall("OpenPartPicker"));
  EXPECT_EQ(QKTPartPickerSeam::CountPickers(&opener), 0);
}

TEST_F(PartPickerTest, APickReachesTheOpenerWithoutValuesAndThePickerCloses) {
  TestOpener successor;
  TestOpener opener;
  opener.m_pSuccessor = &successor;
  ASSERT_EQ(QKTPartPickerSeam::OpenPartPicker(&opener), S_OK);
  TSTPartPicker* pPicker = m_Pickers.Last();
  ASSERT_NE(pPicker, nullptr);
  EXPECT_EQ(pPicker->OpenedBy(), &opener);

  QKTPartPickerOpener* pNew = nullptr;
  // The pick runs UpdateFromPdmNodeAtSync of the opener, which announces the successor to the seam
  // and returns it; that same pointer must come back through pNew.
  EXPECT_EQ(pPicker->Pick(m_spPart, &pNew), S_OK);
  EXPECT_EQ(pNew, &successor);
  ASSERT_EQ(opener.m_Parts.size(), 1u);
  EXPECT_TRUE(opener.m_Parts[0] == m_spPart);
  EXPECT_FALSE(opener.m_ValuesGiven[0]);
  EXPECT_THAT(pPicker->Successors(), ::testing::ElementsAre(&successor));
  EXPECT_TRUE(pPicker->Closed());
  // The picker passed to the successor during the pick and then closed, so the successor must not
  // be left with a picker that is gone.
  EXPECT_EQ(QKTPartPickerSeam::CountPickers(&successor), 0);
}

TEST_F(PartPickerTest, AReplacedOpenerHandsItsPickerToTheSuccessor) {
  TestOpener opener, second, third;
  // Only second can be replaced. Had the pick gone to the first opener, it would have found no
  // successor and failed.
  second.m_pSuccessor = &third;
  ASSERT_EQ(QKTPartPickerSeam::OpenPartPicker(&opener), S_OK);
  TSTPartPicker* pPicker = m_Pickers.Last();

  // The user chose another line of the opener's combo while the picker was open.
  QKTPartPickerSeam::OpenerReplaced(&opener, &second);
  EXPECT_EQ(QKTPartPickerSeam::GetOpener(pPicker), &second);
  EXPECT_FALSE(pPicker->Closed());

  EXPECT_EQ(pPicker->Pick(m_spPart), S_OK);
  EXPECT_TRUE(opener.m_Parts.empty());
  EXPECT_EQ(second.m_Parts.size(), 1u);
  // Two handovers in order: second from the direct replacement above, third from the pick that
  // second answered.
  EXPECT_THAT(pPicker->Successors(), ::testing::ElementsAre(&second, &third));
}

TEST_F(PartPickerTest, AnEndedOpenerClosesItsPickersOnly) {
  TestOpener opener, other;
  ASSERT_EQ(QKTPartPickerSeam::OpenPartPicker(&opener), S_OK);
  TSTPartPicker* pFirst = m_Pickers.Last();
  ASSERT_EQ(QKTPartPickerSeam::OpenPartPicker(&other), S_OK);
  TSTPartPicker* pOther = m_Pickers.Last();

  // Both pickers are open at this point, so the end of one opener shows whether the seam tells
  // them apart.
  QKTPartPickerSeam::OpenerEnded(&opener);
  EXPECT_TRUE(pFirst->Closed());
  EXPECT_FALSE(pOther->Closed());
  EXPECT_EQ(QKTPartPickerSeam::GetOpener(pFirst), nullptr);
  EXPECT_EQ(QKTPartPickerSeam::GetOpener(pOther), &other);

  // A replacement that names no successor ends the opener as well.
  QKTPartPickerSeam::OpenerReplaced(&other, nullptr);
  EXPECT_TRUE(pOther->Closed());
  // One count for each ending: the direct call for the first opener and the null successor for the
  // other.
  EXPECT_EQ(tstpicker::Count("OpenerEnded"), 2);
}

TEST_F(PartPickerTest, APickAfterTheOpenerEndedReachesNobody) {
  TestOpener opener;
  ASSERT_EQ(QKTPartPickerSeam::OpenPartPicker(&opener), S_OK);
  TSTPartPicker* pPicker = m_Pickers.Last();
  QKTPartPickerSeam::OpenerEnded(&opener);
  // The picker object can still be asked after its opener ended, but the seam has no opener for
  // it, so the pick fails at the precondition before any opener is called.
  EXPECT_THAT(pPicker->Pick(m_spPart), IsPreconditionFailure("pOpener != NULL"));
  EXPECT_TRUE(opener.m_Parts.empty());
}

TEST_F(PartPickerTest, AFailedReplacementIsAFailedPickAndClosesThePicker) {
  TestOpener opener;  // no successor: its replacement fails
  ASSERT_EQ(QKTPartPickerSeam::OpenPartPicker(&opener), S_OK);
  TSTPartPicker* pPicker = m_Pickers.Last();
  // Starts non-null so that the null check below proves that the failed pick cleared the output.
  QKTPartPickerOpener* pNew = &opener;
  EXPECT_THAT(pPicker->Pick(m_spPart, &pNew), IsPreconditionFailure("pNewOpener != NULL"));
  EXPECT_EQ(pNew, nullptr);
  EXPECT_TRUE(pPicker->Closed());
  // The single call comes from the opener reporting its own end; the failed pick must not close
  // the picker a second time.
  EXPECT_EQ(tstpicker::Count("OpenerEnded"), 1);
}

TEST_F(PartPickerTest, APickerTheUserClosedIsNotToldLater) {
  TestOpener opener, second;
  ASSERT_EQ(QKTPartPickerSeam::OpenPartPicker(&opener), S_OK);
  m_Pickers.Last()->Close();
  QKTPartPickerSeam::OpenerReplaced(&opener, &second);
  QKTPartPickerSeam::OpenerEnded(&second);
  // The complete call log: a replacement or an end announced after the close adds no entry,
  // because the picker was no longer served.
  EXPECT_THAT(tstpicker::g_Calls, ::testing::ElementsAre("Open", "Close"));
}

TEST_F(PartPickerTest, TheProcessStateResetForgetsWhichPickerServesWhom) {
  TestOpener opener;
  ASSERT_EQ(QKTPartPickerSeam::OpenPartPicker(&opener), S_OK);
  ResetProcessState();
  EXPECT_EQ(QKTPartPickerSeam::CountPickers(&opener), 0);
  // The picker itself is still held by m_Pickers; only its link to the opener is gone.
  EXPECT_EQ(QKTPartPickerSeam::GetOpener(m_Pickers.Last()), nullptr);
}

struct ButtonTextRow {
  const char* text;
  const char* centred;
};

// A text of n characters below ten gets 10 - n spaces, half of them rounded down in front and the
// rest behind. "Größe" has 5 characters, so 5 spaces split into 2 and 3; counting its 7 bytes
// would give only 3 spaces. Texts of ten or more characters are neither padded nor cut.
TEST(ButtonTextTest, TextsAreCentredToTenCharactersCountingCharactersNotBytes) {
  const ButtonTextRow rows[] = {
      {"Refresh", " Refresh  "},       // 7: one before, two after
      {"Einfügen", " Einfügen "},      // 8 characters, 9 bytes
      {"Größe", "  Größe   "},         // 5 characters, 7 bytes
      {"OK", "    OK    "},
      {"", "          "},
      {"Aktualisie", "Aktualisie"},    // 10: unchanged
      {"Übernehmen", "Übernehmen"},    // 10 characters, 11 bytes: unchanged
      {"Insert from clipboard", "Insert from clipboard"},
  };
  for (const ButtonTextRow& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(QKTDialogUtil::CenterButtonText(row.text).StdString(), row.centred);
  }
}

}  // namespace

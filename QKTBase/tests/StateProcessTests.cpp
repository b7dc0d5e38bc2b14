// The process-wide state: texts with their defaults, the synchronize-context stack, the options
// of "QKTOptions", the environment switches, counters, update parameters, handed-over handles
// and the reset of everything.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CATSettingRepository.h"
#include "QKTArchiveManager.h"
#include "QKTDebugUtil.h"
#include "FileTestSupport.h"
#include "QKTDiagTestSupport.h"
#include "QKTGlobVarsUtil.h"
#include "QKTHashTableUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlUtil.h"
#include "CATIDOMDocument.h"
#include "SchemaTestSupport.h"
#include "TSTLoadManagerDoubles.h"
#include "TSTNodeDoubles.h"

namespace {

// Gives a std::string, so that EXPECT_EQ against a literal compares characters, not pointers, and
// prints both texts on failure.
std::string Text(const CATUnicodeString& iText) { return iText.ConvertToChar(); }

// Every test starts and ends with the state of a freshly loaded library, the trace captured,
// and the settings repositories in a folder of the test's own.
class StateTest : public qkt_diag_test::DiagFixture {
 protected:
  // Points the settings path at this test's folder before the repositories are reset, so that
  // options read later come from there and not from values left in memory by an earlier test.
  void SetUp() override {
    DiagFixture::SetUp();
    SetEnv("CAT_SETTINGS_PATH", m_settings.Path());
    CATSettingRepository::ResetAll();
  }
  // Stores int options in "QKTOptions" (and other values as texts), saves the file and makes
  // the repository read it again, as a new process would.
  void SaveOptions(const std::vector<std::pair<std::string, std::string>>& iSettings) {
    // The ASSERTs in this helper leave the helper, not the calling test: after a failure here the
    // caller runs on with the options unsaved.
    CATSettingRepository* pRepository = CATSettingRepository::GetRepository("QKTOptions");
    ASSERT_NE(pRepository, nullptr);
    for (const auto& setting : iSettings) {
      CATUnicodeString usValue = setting.second.c_str();
      // The type stored depends on the text: "0" and "7" convert and are written as ints, "no"
      // does not and is written as a text. The rows on stored values of the wrong type rely on
      // this.
      int value = 0;
      if (usValue.ConvertToNum(&value) == 1)
        pRepository->WriteSetting(setting.first.c_str(), &value, 1);
      else
        pRepository->WriteSetting(setting.first.c_str(), usValue);
    }
    // Saving has to come before the reset, which forgets the values in memory; in the other order
    // the options just written would be lost.
    ASSERT_EQ(pRepository->SaveRepository(), S_OK);
    CATSettingRepository::ResetAll();
  }

  // Removes the settings file of "QKTOptions" and makes the repository forget its values.
  void RemoveOptionsFile() {
    // The path is asked of the repository itself, so it follows the folder set in SetUp. The
    // result of the removal is ignored because there may be no file yet, as in the first row of
    // the read-once test.
    std::remove(CATSettingRepository::GetRepository("QKTOptions")->GetFilePath().c_str());
    CATSettingRepository::ResetAll();
  }

  // A member, so the folder already exists when SetUp asks for its path, and each test, having its
  // own fixture object, gets its own folder.
  TempFolder m_settings;
};

}  // namespace

// ---- Texts and their defaults ----------------------------------------------------------------

struct TextCase {
  // Label shown by SCOPED_TRACE when the row fails.
  const char* name;
  // Runs right after a reset; an empty function stands for "nothing set yet", which leaves the
  // getter to answer its default.
  std::function<void()> set;
  std::function<HRESULT(CATUnicodeString*)> get;
  const char* expected;
};

// The fallbacks use the stored values, not the answers of other getters. With nothing set, the
// language id is answered as "EN", yet the language display is "" because no id is stored; once
// the id is set to "DE", the display answers "DE" as well.
TEST_F(StateTest, TextsAndTheirDefaults) {
  using G = QKTGlobVarsUtil;
  const std::vector<TextCase> cases = {
      {"language id before any", [] {}, G::GetLanguageId, "EN"},
      {"language id set empty", [] { G::SetLanguageId(""); }, G::GetLanguageId, "EN"},
      {"language id set", [] { G::SetLanguageId("DE"); }, G::GetLanguageId, "DE"},
      {"language display before any", [] {}, G::GetLanguageDisplay, ""},
      {"language display falls back to the id", [] { G::SetLanguageId("DE"); }, G::GetLanguageDisplay, "DE"},
      {"language display set",
       [] {
         // The id is set too, so that both sources hold a value: "Deutsch" shows that the
         // display's own text goes before the fallback, which would give "DE".
         G::SetLanguageId("DE");
         G::SetLanguageDisplay("Deutsch");
       },
       G::GetLanguageDisplay, "Deutsch"},
      {"date format before any", [] {}, G::GetLanguageDateFormat, "QKT_Standard"},
      {"date format set", [] { G::SetLanguageDateFormat("German"); }, G::GetLanguageDateFormat, "German"},
      {"PDM system", [] { G::SetPdmSystem("Aras"); }, G::GetPdmSystem, "Aras"},
      {"PDM customization", [] { G::SetPdmCustomization("Std"); }, G::GetPdmCustomization, "Std"},
      {"PDM display name falls back to the customization", [] { G::SetPdmCustomization("Std"); },
       G::GetPdmDisplayName, "Std"},
      {"PDM display name set",
       [] {
         // As with the language, both texts are set to show the order: the display name counts
         // first, the customization "Std" only when there is none.
         G::SetPdmCustomization("Std");
         G::SetPdmDisplayName("Aras Innovator");
       },
       G::GetPdmDisplayName, "Aras Innovator"},
      {"transceiver mode", [] { G::SetClientFileTransceiverMode("yes_multi"); }, G::GetClientFileTransceiverMode,
       "yes_multi"},
      {"part number being loaded", [] { G::SetPartNumberBeingLoaded("P-100"); }, G::GetPartNumberBeingLoaded,
       "P-100"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows run in one test body, so each needs its own reset. Without it the "DE" of an
    // earlier row would still be there when the display is asked "before any".
    QKTGlobVarsUtil::ResetProcessState();
    c.set();
    // A text that no row expects, so that a getter which succeeds without writing its answer fails
    // even where "" is expected.
    CATUnicodeString usValue = "untouched";
    ASSERT_EQ(c.get(&usValue), S_OK);
    EXPECT_EQ(Text(usValue), c.expected);
  }
}

// The text form is made of version and release alone: 5, 19, 6, 2 gives "V5R19", with service pack
// and hot fix available through the overload with separate outputs. Before any level is set the
// numbers are 0, hence "V0R0".
TEST_F(StateTest, HostLevelAsNumbersAndAsText) {
  CATUnicodeString usLevel = "untouched";
  QKTGlobVarsUtil::GetCatiaInformation(&usLevel);
  EXPECT_EQ(Text(usLevel), "V0R0");

  QKTGlobVarsUtil::SetCatiaInformation(5, 19, 6, 2, "2009-05-04");
  QKTGlobVarsUtil::GetCatiaInformation(&usLevel);
  EXPECT_EQ(Text(usLevel), "V5R19");
  int version = 0, release = 0, servicePack = 0, hotFix = 0;
  CATUnicodeString usBuildDate;
  QKTGlobVarsUtil::GetCatiaInformation(&version, &release, &servicePack, &hotFix, &usBuildDate);
  EXPECT_EQ(version, 5);
  EXPECT_EQ(release, 19);
  EXPECT_EQ(servicePack, 6);
  EXPECT_EQ(hotFix, 2);
  EXPECT_EQ(Text(usBuildDate), "2009-05-04");
  // Null out-parameters are skipped.
  QKTGlobVarsUtil::GetCatiaInformation(nullptr, &release, nullptr, nullptr, nullptr);
  QKTGlobVarsUtil::GetCatiaInformation(nullptr);
  EXPECT_EQ(release, 19);
}

// ---- Preconditions -----------------------------------------------------------------------------

TEST_F(StateTest, NullOutParametersAreBrokenPreconditions) {
  using G = QKTGlobVarsUtil;
  // The first text of each row is both the trace label and the condition the failure has to
  // report, so it must agree with the library's wording, parameter name included. The row that
  // passes GetUpdateParameter an empty name and a null output also fixes the order of its checks:
  // the name is tested first.
  const std::vector<std::pair<const char*, std::function<HRESULT()>>> cases = {
      {"pusLanguageId != NULL", [] { return G::GetLanguageId(nullptr); }},
      {"pusLanguageDisplay != NULL", [] { return G::GetLanguageDisplay(nullptr); }},
      {"pusDateFormat != NULL", [] { return G::GetLanguageDateFormat(nullptr); }},
      {"pusPdmSystem != NULL", [] { return G::GetPdmSystem(nullptr); }},
      {"pusPdmCustomization != NULL", [] { return G::GetPdmCustomization(nullptr); }},
      {"pusPdmDisplayName != NULL", [] { return G::GetPdmDisplayName(nullptr); }},
      {"pusSynchronizeContext != NULL", [] { return G::GetSynchronizeContext(nullptr); }},
      {"pbUseCft != NULL", [] { return G::GetClientFileTransceiverUse(nullptr); }},
      {"pusCftMode != NULL", [] { return G::GetClientFileTransceiverMode(nullptr); }},
      {"pPlaceToAdd != NULL", [] { return G::GetAddNewNodeRelationsAt(nullptr); }},
      {"pbShowRelations != NULL", [] { return G::GetShowRelations(nullptr); }},
      {"pbShowCATDrawings != NULL", [] { return G::GetShowCATDrawings(nullptr); }},
      {"pbEnabled != NULL", [] { return G::GetHideShowEnabled(nullptr); }},
      {"pbEnabled != NULL", [] { return G::GetActivateDeactivateEnabled(nullptr); }},
      {"pbWritePsnNodeStdProps != NULL", [] { return G::GetWritePsnNodeStdProps(nullptr); }},
      {"pbDebugStatus != NULL", [] { return G::GetDebugFlagStatus(nullptr, nullptr); }},
      {"pbReOpenAfterUpdate != NULL", [] { return G::GetReOpenAfterUpdateFlag(nullptr); }},
      {"pbConfigurableCatiaNodeBehaviorIsOn != NULL", [] { return G::GetConfigurableCatiaNodeBehaviorState(nullptr); }},
      {"pCurrentActionIndex != NULL", [] { return G::GetCurrentActionIndex(nullptr); }},
      {"pPdmKeyList != NULL", [] { return G::GetPdmPartNodeKeys(nullptr); }},
      {"pusPartNumber != NULL", [] { return G::GetPartNumberBeingLoaded(nullptr); }},
      {"pbPerformPostUpdateActions != NULL", [] { return G::GetPerformPostUpdateActions(nullptr); }},
      {"pspIPdmNode != NULL", [] { return G::GetClipboardPdmNode(nullptr); }},
      {"pbUseRV8 != NULL", [] { return G::GetUseRV8(nullptr); }},
      {"pbReplaceWrongPrdAuto != NULL", [] { return G::GetReplaceWrongPrdAuto(nullptr); }},
      {"pusSynchronizeContext != NULL", [] { return G::PopSynchronizeContext(nullptr); }},
      {"usAttrName != \"\"", [] { return G::SetUpdateParameter("", "x"); }},
      {"usAttrName != \"\"", [] { return G::RemoveUpdateParameter(""); }},
      {"usAttrName != \"\"", [] { return G::GetUpdateParameter("", nullptr, 1); }},
      {"pusAttrValue != NULL", [] { return G::GetUpdateParameter("Versioning", nullptr, 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_THAT(c.second(), IsPreconditionFailure(c.first));
  }
  // A failed getter read nothing: the options are still unread.
  SaveOptions({{"UseShowRelations", "0"}});
  // 9 is neither off nor on, so an answer of 0 or 1 must have been written by the getter. The same
  // seed is used for flags throughout these tests.
  unsigned char bShow = 9;
  ASSERT_EQ(QKTGlobVarsUtil::GetShowRelations(&bShow), S_OK);
  // Had the call with the null pointer already read the option, the key would have been absent
  // then, "on" would have been kept, and the answer here would be 1 despite the "0" saved since.
  EXPECT_EQ(bShow, 0);
}

// ---- Flags, place to add, debug flag, lists ---------------------------------------------------

TEST_F(StateTest, FlagsStartAtTheirLoadValuesAndKeepWhatIsSet) {
  using G = QKTGlobVarsUtil;
  // The setters take their flag by const reference, and the function type repeats that signature.
  // Each row touches a flag of its own, so no reset is needed between rows.
  struct FlagCase {
    const char* name;
    std::function<HRESULT(const unsigned char&)> set;
    std::function<HRESULT(unsigned char*)> get;
  };
  const std::vector<FlagCase> cases = {
      {"use cft", G::SetClientFileTransceiverUse, G::GetClientFileTransceiverUse},
      {"write psn node std props", G::SetWritePsnNodeStdProps, G::GetWritePsnNodeStdProps},
      {"reopen after update", G::SetReOpenAfterUpdateFlag, G::GetReOpenAfterUpdateFlag},
      {"perform post-update actions", G::SetPerformPostUpdateActions, G::GetPerformPostUpdateActions},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char bFlag = 9;
    ASSERT_EQ(c.get(&bFlag), S_OK);
    EXPECT_EQ(bFlag, 0);
    ASSERT_EQ(c.set(1), S_OK);
    ASSERT_EQ(c.get(&bFlag), S_OK);
    EXPECT_EQ(bFlag, 1);
  }

  // Starts with the value opposite to the expected one, so that the comparison fails if the getter
  // writes nothing.
  QKTPlaceToAdd place = QKT_ADD_AT_FRONT;
  ASSERT_EQ(G::GetAddNewNodeRelationsAt(&place), S_OK);
  EXPECT_EQ(place, QKT_ADD_AT_END);
  ASSERT_EQ(G::SetAddNewNodeRelationsAt(QKT_ADD_AT_FRONT), S_OK);
  ASSERT_EQ(G::GetAddNewNodeRelationsAt(&place), S_OK);
  EXPECT_EQ(place, QKT_ADD_AT_FRONT);

  unsigned char bDebug = 9;
  int level = 9;
  // Status and level are stored by one call but can be read separately: the first read below
  // leaves the level out, the second asks for both.
  ASSERT_EQ(G::SetDebugFlagStatus(1, 3), S_OK);
  ASSERT_EQ(G::GetDebugFlagStatus(&bDebug, nullptr), S_OK);  // the level is optional
  EXPECT_EQ(bDebug, 1);
  ASSERT_EQ(G::GetDebugFlagStatus(&bDebug, &level), S_OK);
  EXPECT_EQ(level, 3);
}

// The list is copied when it is set and when it is read, so neither the caller's later changes to
// its list nor old entries in the output list affect the result.
TEST_F(StateTest, PdmPartNodeKeysAreCopiedBothWays) {
  CATListValCATUnicodeString keys;
  keys.Append("K1");
  keys.Append("K2");
  QKTGlobVarsUtil::SetPdmPartNodeKeys(keys);
  keys.Append("K3");  // the stored copy does not follow
  CATListValCATUnicodeString out;
  // The getter replaces the content of the list and does not append to it: with "old" kept the
  // size would be 3, not 2.
  out.Append("old");
  ASSERT_EQ(QKTGlobVarsUtil::GetPdmPartNodeKeys(&out), S_OK);
  ASSERT_EQ(out.Size(), 2);
  // These lists count from 1, so the first key is at index 1 and the last at Size().
  EXPECT_EQ(Text(out[1]), "K1");
  EXPECT_EQ(Text(out[2]), "K2");
}

// ---- Synchronize-context stack ---------------------------------------------------------------

TEST_F(StateTest, SynchronizeContextStack) {
  // The getter has a side effect on an empty stack: it puts "none" there. Pop has no such effect
  // and fails when nothing is left.
  CATUnicodeString usContext;
  // An empty stack reports "none" and keeps it: one pop succeeds with it, the next fails.
  ASSERT_EQ(QKTGlobVarsUtil::GetSynchronizeContext(&usContext), S_OK);
  EXPECT_EQ(Text(usContext), "none");
  ASSERT_EQ(QKTGlobVarsUtil::PopSynchronizeContext(&usContext), S_OK);
  EXPECT_EQ(Text(usContext), "none");
  // A failing pop leaves the caller's text as it was, unlike GetUpdateParameter, which empties its
  // output when it fails.
  usContext = "untouched";
  EXPECT_THAT(QKTGlobVarsUtil::PopSynchronizeContext(&usContext), IsPreconditionFailure("Size > 0"));
  EXPECT_EQ(Text(usContext), "untouched");

  // Push, get, pop, get.
  std::vector<std::string> seen;
  // The failed pop has left the stack empty, so "loadStructure" is its only entry. Get reads it
  // without removing it, pop returns the same text, and the following get finds the stack empty
  // and leaves a new "none" on it.
  QKTGlobVarsUtil::PushSynchronizeContext("loadStructure");
  QKTGlobVarsUtil::GetSynchronizeContext(&usContext);
  seen.push_back(Text(usContext));
  QKTGlobVarsUtil::PopSynchronizeContext(&usContext);
  seen.push_back(Text(usContext));
  QKTGlobVarsUtil::GetSynchronizeContext(&usContext);
  seen.push_back(Text(usContext));
  EXPECT_EQ(seen, std::vector<std::string>({"loadStructure", "loadStructure", "none"}));

  // The last pushed is the top.
  QKTGlobVarsUtil::PushSynchronizeContext("newQktNode");
  QKTGlobVarsUtil::PushSynchronizeContext("openSelectedBndBox");
  QKTGlobVarsUtil::PopSynchronizeContext(&usContext);
  EXPECT_EQ(Text(usContext), "openSelectedBndBox");
  QKTGlobVarsUtil::PopSynchronizeContext(&usContext);
  EXPECT_EQ(Text(usContext), "newQktNode");
  // This third pop succeeds, although only two contexts were pushed, because the get of the
  // previous sequence left its "none" at the bottom.
  QKTGlobVarsUtil::PopSynchronizeContext(&usContext);
  EXPECT_EQ(Text(usContext), "none");
}

// ---- Options of "QKTOptions" -------------------------------------------------------------------

struct OptionGetter {
  // Name of the setting in the "QKTOptions" repository, as SaveOptions writes it.
  const char* key;
  // Getter that reads this setting on its first call after a reset and then answers from the
  // process state.
  std::function<HRESULT(unsigned char*)> get;
};

// The options that share one rule: on by default, read from the repository once. A new option of
// this kind added here is covered by both tests that loop over the list.
std::vector<OptionGetter> OptionGetters() {
  return {{"UseShowRelations", QKTGlobVarsUtil::GetShowRelations},
          {"UseShowCATDrawings", QKTGlobVarsUtil::GetShowCATDrawings},
          {"UseHideShow", QKTGlobVarsUtil::GetHideShowEnabled},
          {"UseActivateDeactivate", QKTGlobVarsUtil::GetActivateDeactivateEnabled}};
}

// Only a stored int 0 turns an option off. An absent key or a value of the wrong type counts as
// on, and other ints are reduced to 1, as the row with 7 shows.
TEST_F(StateTest, OptionsAreReadFromTheSettingsFileOnce) {
  struct StoredCase {
    const char* name;
    const char* stored;  // null: the key is absent
    unsigned char expected;
  };
  const std::vector<StoredCase> cases = {
      {"absent", nullptr, 1}, {"zero", "0", 0}, {"one", "1", 1}, {"seven", "7", 1}, {"text, not int", "no", 1},
  };
  for (const OptionGetter& option : OptionGetters()) {
    for (const StoredCase& c : cases) {
      SCOPED_TRACE(std::string(option.key) + ": " + c.name);
      // Both steps are needed for a clean row: the reset drops the answer kept in the process
      // state, the removal drops what earlier rows stored, including the opposite value written at
      // the end of each.
      QKTGlobVarsUtil::ResetProcessState();
      RemoveOptionsFile();
      // The "absent" row saves nothing at all, so its option is read with no settings file
      // present.
      if (c.stored) SaveOptions({{option.key, c.stored}});
      unsigned char bOption = 9;
      ASSERT_EQ(option.get(&bOption), S_OK);
      EXPECT_EQ(bOption, c.expected);
      // The repository is not consulted again in the life of the process.
      SaveOptions({{option.key, c.expected ? "0" : "1"}});
      // The saved value is now the opposite of the first answer: for a stored "7" the answer was 1
      // and "0" is saved, yet 1 is expected again. Only ResetProcessState makes the getter look at
      // the repository once more.
      ASSERT_EQ(option.get(&bOption), S_OK);
      EXPECT_EQ(bOption, c.expected);
    }
  }
}

// No option is saved and no reset is made between the options, so each getter does its own first
// read and falls back to on.
TEST_F(StateTest, OptionsWithoutAnySettingsFileAreOn) {
  for (const OptionGetter& option : OptionGetters()) {
    SCOPED_TRACE(option.key);
    unsigned char bOption = 9;
    ASSERT_EQ(option.get(&bOption), S_OK);
    EXPECT_EQ(bOption, 1);
  }
}

// The setters are called before any read, with 1 stored for both options, and 0 is still answered.
// Setting one of these options therefore settles it, and the later get does not go to the
// repository.
TEST_F(StateTest, SettersOfShowOptionsWinOverTheRepository) {
  SaveOptions({{"UseShowRelations", "1"}, {"UseShowCATDrawings", "1"}});
  ASSERT_EQ(QKTGlobVarsUtil::SetShowRelations(0), S_OK);
  ASSERT_EQ(QKTGlobVarsUtil::SetShowCATDrawings(0), S_OK);
  unsigned char bShow = 9;
  ASSERT_EQ(QKTGlobVarsUtil::GetShowRelations(&bShow), S_OK);
  EXPECT_EQ(bShow, 0);
  ASSERT_EQ(QKTGlobVarsUtil::GetShowCATDrawings(&bShow), S_OK);
  EXPECT_EQ(bShow, 0);
}

// Hide/show and activate/deactivate behave differently from the two show options: a value set
// before the first read is overwritten by that read. Code that wants its own value to hold has to
// call the getter once before the setter.
TEST_F(StateTest, SettersOfEnabledOptionsWinOnlyAfterTheFirstRead) {
  struct EnabledCase {
    const char* name;
    std::function<HRESULT(const unsigned char&)> set;
    std::function<HRESULT(unsigned char*)> get;
  };
  const std::vector<EnabledCase> cases = {
      {"hide/show", QKTGlobVarsUtil::SetHideShowEnabled, QKTGlobVarsUtil::GetHideShowEnabled},
      {"activate/deactivate", QKTGlobVarsUtil::SetActivateDeactivateEnabled,
       QKTGlobVarsUtil::GetActivateDeactivateEnabled},
  };
  for (const EnabledCase& c : cases) {
    SCOPED_TRACE(c.name);
    QKTGlobVarsUtil::ResetProcessState();
    unsigned char bEnabled = 9;
    // Before the first read the repository (key absent: on) replaces the set value.
    ASSERT_EQ(c.set(0), S_OK);
    ASSERT_EQ(c.get(&bEnabled), S_OK);
    EXPECT_EQ(bEnabled, 1);
    // After it the set value is answered.
    ASSERT_EQ(c.set(0), S_OK);
    ASSERT_EQ(c.get(&bEnabled), S_OK);
    EXPECT_EQ(bEnabled, 0);
  }
}

// ---- Environment switches -----------------------------------------------------------------------

TEST_F(StateTest, EnvironmentSwitchesAreOnOnlyForOnInAnyCase) {
  // One value of the variable and the switch state it must give.
  struct SwitchCase {
    const char* value;  // null: unset
    unsigned char expected;
  };
  // Case is ignored but nothing is trimmed: "On" turns the switch on, while " ON" and "ON " leave
  // it off. Other usual words for yes, such as "YES" or "1", do not count either.
  const std::vector<SwitchCase> values = {{"ON", 1},  {"on", 1},    {"On", 1},      {" ON", 0},
                                          {"ON ", 0}, {"YES", 0},   {"1", 0},       {"", 0},
                                          {nullptr, 0}};
  const std::vector<std::pair<const char*, std::function<HRESULT(unsigned char*)>>> switches = {
      {"QKT_USE_RV8", QKTGlobVarsUtil::GetUseRV8},
      {"QKT_REPLACE_WRONG_PRD_AUTO", QKTGlobVarsUtil::GetReplaceWrongPrdAuto},
  };
  for (const auto& sw : switches) {
    for (const SwitchCase& c : values) {
      SCOPED_TRACE(std::string(sw.first) + "=" + (c.value ? c.value : "<unset>"));
      // The switch is kept after its first read, so without this reset every row would repeat the
      // answer of the first.
      QKTGlobVarsUtil::ResetProcessState();
      unsigned char bSwitch = 9;
      {
        ScopedEnv env(sw.first, c.value);
        ASSERT_EQ(sw.second(&bSwitch), S_OK);
        EXPECT_EQ(bSwitch, c.expected);
      }
      // A later change of the variable is not seen.
      ScopedEnv changed(sw.first, c.expected ? "off" : "ON");
      // The variable now says the opposite: after "YES", which gave 0, it is "ON", and 0 is still
      // expected. An off answer, even one from an unset variable, is kept just like an on answer.
      ASSERT_EQ(sw.second(&bSwitch), S_OK);
      EXPECT_EQ(bSwitch, c.expected);
    }
  }
}

// ---- Configurable CATIA node behaviour ------------------------------------------------------------

class StateSchemaTest : public schematest::SchemaFileTest {};

TEST_F(StateSchemaTest, ConfigurableNodeBehaviourIsDecidedForTheSchemaOfTheCurrentLogin) {
  // One file with two customizations of one system: "Minimal" without node behaviours and
  // "Behaviours" with them.
  const std::string minimal = ReadTextFile(schematest::FixturePath("minimal.xml"));
  // The blank after the name keeps the search from stopping at an element whose name merely begins
  // with "QKTSchema".
  const size_t begin = minimal.find("<QKTSchema ");
  // The length of the closing tag is added so that the offset lies behind it and the copied piece
  // is a complete element.
  const size_t end = minimal.find("</QKTSchema>") + std::string("</QKTSchema>").size();
  ASSERT_NE(begin, std::string::npos);
  std::string withBehaviours = minimal.substr(begin, end - begin);
  // 23 is the length of the replaced text: 13 characters for the attribute name, 1 for the equals
  // sign and 9 for "Minimal" with its quotes. It has to change together with the searched text.
  withBehaviours.replace(withBehaviours.find("customization=\"Minimal\""), 23, "customization=\"Behaviours\"");
  // The definitions are placed directly before the login form, inside the copied schema element;
  // the original element stays without them, which is the one difference the test relies on
  // besides the customization name.
  withBehaviours.insert(withBehaviours.find("<form name=\"Login\">"),
                        "<catiaNodeBehaviorDefinitions><catiaNodeBehavior catiaNodeType='CATProduct' "
                        "behavior='SkipNode'/></catiaNodeBehaviorDefinitions>");
  std::string both = minimal;
  // The offset was computed in the original text, and it still fits because this copy has not been
  // changed yet. The second schema thus follows the first as its sibling.
  both.insert(end, "\n" + withBehaviours);

  // No schema file: no current schema, the state is off and no failure.
  unsigned char bOn = 9;
  ASSERT_EQ(QKTGlobVarsUtil::GetConfigurableCatiaNodeBehaviorState(&bOn), S_OK);
  EXPECT_EQ(bOn, 0);

  // Each login's customization decides, in whichever order they come, without a reset between.
  UseSchemaText(both);
  // Drops whatever the manager holds from before, so that the schemata come from the file just
  // named.
  GlobalSchemaManager.Empty();
  // The file is read first, as the host does when it starts (reading makes each schema current
  // in turn).
  ASSERT_NE(GlobalSchemaManager.GetSchemataPtr(), nullptr);
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  // The order covers a switch on, a repeated login, a switch off and on again. An answer kept for
  // the whole process would stay at the 0 of the first row and fail at the second.
  const std::vector<std::pair<const char*, unsigned char>> logins = {
      {"Minimal", 0}, {"Behaviours", 1}, {"Behaviours", 1}, {"Minimal", 0}, {"Behaviours", 1}};
  for (const auto& [customization, expected] : logins) {
    SCOPED_TRACE(customization);
    QKTGlobVarsUtil::SetPdmCustomization(customization);
    bOn = 9;
    ASSERT_EQ(QKTGlobVarsUtil::GetConfigurableCatiaNodeBehaviorState(&bOn), S_OK);
    EXPECT_EQ(bOn, expected);
  }

  // After a reset the current schema decides anew.
  QKTGlobVarsUtil::ResetProcessState();
  // The reset has cleared the PDM system and customization, so the login is made again before the
  // state is asked.
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Behaviours");
  ASSERT_EQ(QKTGlobVarsUtil::GetConfigurableCatiaNodeBehaviorState(&bOn), S_OK);
  EXPECT_EQ(bOn, 1);
}

// ---- Counters ------------------------------------------------------------------------------------

TEST_F(StateTest, ActionIndexAndAddTempNumbersCountFromTheLoad) {
  // The two counters work differently: the action index starts at 0 and moves only through
  // IncActionIndex, while the temporary prefix number advances with each request and starts at 1.
  int index = 9;
  ASSERT_EQ(QKTGlobVarsUtil::GetCurrentActionIndex(&index), S_OK);
  EXPECT_EQ(index, 0);
  ASSERT_EQ(QKTGlobVarsUtil::IncActionIndex(), S_OK);
  ASSERT_EQ(QKTGlobVarsUtil::IncActionIndex(), S_OK);
  ASSERT_EQ(QKTGlobVarsUtil::GetCurrentActionIndex(&index), S_OK);
  EXPECT_EQ(index, 2);

  // Each call uses up a number, so the calls have to stand in this order and none may be added
  // between them.
  EXPECT_EQ(QKTGlobVarsUtil::GetNewAddTempPrefixNumber(), 1);
  EXPECT_EQ(QKTGlobVarsUtil::GetNewAddTempPrefixNumber(), 2);
  EXPECT_EQ(QKTGlobVarsUtil::GetNewAddTempPrefixNumber(), 3);
}

// ---- Update parameters -----------------------------------------------------------------------------

TEST_F(StateTest, UpdateParametersAreReplacedAndRemovedByName) {
  ASSERT_EQ(QKTGlobVarsUtil::SetUpdateParameter("Versioning", "true"), S_OK);
  // Setting a name again replaces its value; the get below must answer "false", the later of the
  // two.
  ASSERT_EQ(QKTGlobVarsUtil::SetUpdateParameter("Versioning", "false"), S_OK);
  ASSERT_EQ(QKTGlobVarsUtil::SetUpdateParameter("FolderName", "F1"), S_OK);
  CATUnicodeString usValue;
  ASSERT_EQ(QKTGlobVarsUtil::GetUpdateParameter("Versioning", &usValue, 1), S_OK);
  EXPECT_EQ(Text(usValue), "false");
  EXPECT_EQ(QKTGlobVarsUtil::UpdateParameterIsSet("Versioning"), 1);
  EXPECT_EQ(QKTGlobVarsUtil::UpdateParameterIsSet("versioning"), 0);  // names are exact
  // An empty name is simply "not set" here, whereas setting, getting or removing a parameter with
  // an empty name is a broken precondition.
  EXPECT_EQ(QKTGlobVarsUtil::UpdateParameterIsSet(""), 0);

  ASSERT_EQ(QKTGlobVarsUtil::RemoveUpdateParameter("Versioning"), S_OK);
  EXPECT_EQ(QKTGlobVarsUtil::UpdateParameterIsSet("Versioning"), 0);
  EXPECT_EQ(QKTGlobVarsUtil::RemoveUpdateParameter("Versioning"), S_OK);  // not set: no failure
  // Removal concerns the one name given; the other parameter stays.
  EXPECT_EQ(QKTGlobVarsUtil::UpdateParameterIsSet("FolderName"), 1);
}

TEST_F(StateTest, UpdateParameterNotSetIsAPlainFailureWithAnEmptyValue) {
  // The report argument and the trace switch are varied independently to see which of them lets
  // the message through.
  struct ReportCase {
    const char* debug;  // "QKT_DEBUG"
    unsigned char report;
    bool lineExpected;
  };
  // The line appears only when tracing is on and the caller asks for the report. Whatever the two
  // say, the call itself fails and empties the value.
  const std::vector<ReportCase> cases = {
      {"ON", 1, true}, {"ON", 0, false}, {nullptr, 1, false}, {nullptr, 0, false}};
  const std::string line = "QKTGlobVarsUtil::GetUpdateParameter -> usAttrName [WorkspaceName] is not set !";
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(std::string(c.debug ? c.debug : "<off>") + " report " + std::to_string(c.report));
    // Forgets the trace level of the row before, so that this row's "QKT_DEBUG" takes effect.
    QKTDebugUtil::ResetForTest();
    ScopedEnv debugEnv("QKT_DEBUG", c.debug);
    { QKTDebugUtil first("StateTest::Level", 0); }
    // The short-lived trace object above makes the library take its level from the environment.
    // What has been traced so far is discarded, so the search below sees the output of
    // GetUpdateParameter alone.
    Clear();
    CATUnicodeString usValue = "stale";
    const HRESULT hr = QKTGlobVarsUtil::GetUpdateParameter("WorkspaceName", &usValue, c.report);
    EXPECT_THAT(hr, IsPlainFailure());
    EXPECT_EQ(Text(usValue), "");
    EXPECT_EQ(Output().find(line) != std::string::npos, c.lineExpected) << Output();
    // Leaves no trace level behind for the next row or the next test.
    QKTDebugUtil::ResetForTest();
  }
}

// ---- Handles handed between operations ---------------------------------------------------------------

TEST_F(StateTest, HandlesOfDuplicateClipboardAndExpandSource) {
  // Nodes alive before this test; the counts below are taken relative to it, so nodes held
  // elsewhere do not disturb them.
  const int liveBefore = TSTNode::s_Live;
  {
    // The block ends the life of these local handles, so that afterwards the process state alone
    // keeps the nodes alive.
    CATBaseUnknown_var spPart = TSTNode::Create("part"), spFile = TSTNode::Create("file"),
                       spTarget = TSTNode::Create("target");
    // All out-parameters null: nothing to do, success.
    EXPECT_EQ(QKTGlobVarsUtil::GetPdmNodesForDuplicate(nullptr, nullptr, nullptr, nullptr), S_OK);

    // The two sources and the delete flag are stored by one call and the target by another, but a
    // single getter returns all four.
    ASSERT_EQ(QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate(QKTIPdmNode_var(spPart), QKTIPdmNode_var(spFile), 1),
              S_OK);
    ASSERT_EQ(QKTGlobVarsUtil::SetTargetPartPdmNodeForDuplicate(QKTIPdmNode_var(spTarget)), S_OK);
    QKTIPdmNode_var spSourcePart, spSourceFile, spTargetPart;
    unsigned char bDelete = 0;
    ASSERT_EQ(QKTGlobVarsUtil::GetPdmNodesForDuplicate(&spSourcePart, &spSourceFile, &spTargetPart, &bDelete), S_OK);
    EXPECT_TRUE(spSourcePart == spPart);
    EXPECT_TRUE(spSourceFile == spFile);
    EXPECT_TRUE(spTargetPart == spTarget);
    EXPECT_EQ(bDelete, 1);

    QKTIPdmNode_var spClipboard;
    ASSERT_EQ(QKTGlobVarsUtil::GetClipboardPdmNode(&spClipboard), S_OK);
    EXPECT_TRUE(spClipboard == NULL_var);
    ASSERT_EQ(QKTGlobVarsUtil::SetClipboardPdmNode(QKTIPdmNode_var(spPart)), S_OK);
    ASSERT_EQ(QKTGlobVarsUtil::GetClipboardPdmNode(&spClipboard), S_OK);
    EXPECT_TRUE(spClipboard == spPart);
    // This also takes the clipboard's reference to the part away; from here on the part is held as
    // a duplicate source only.
    ASSERT_EQ(QKTGlobVarsUtil::SetClipboardPdmNode(QKTIPdmNode_var()), S_OK);  // null allowed
    ASSERT_EQ(QKTGlobVarsUtil::GetClipboardPdmNode(&spClipboard), S_OK);
    EXPECT_TRUE(spClipboard == NULL_var);

    EXPECT_TRUE(QKTGlobVarsUtil::GetExpandSourceRepNode() == NULL_var);
    // The file node is now held twice by the state, as duplicate source and as expand source, and
    // the reset has to release both references.
    QKTGlobVarsUtil::SetExpandSourceRepNode(QKTIRepNode_var(spFile));
    EXPECT_TRUE(QKTGlobVarsUtil::GetExpandSourceRepNode() == spFile);
  }
  // The state holds its own references; the reset releases them.
  EXPECT_EQ(TSTNode::s_Live, liveBefore + 3);
  QKTGlobVarsUtil::ResetProcessState();
  EXPECT_EQ(TSTNode::s_Live, liveBefore);
}

// ---- Reset of everything ------------------------------------------------------------------------------

TEST_F(StateTest, ResetBringsEveryMemberBackToItsLoadValue) {
  using G = QKTGlobVarsUtil;
  // Both switches are on while they are first read below, so that the kept answer differs from the
  // 0 expected after the reset.
  ScopedEnv rv8("QKT_USE_RV8", "ON");
  ScopedEnv replaceAuto("QKT_REPLACE_WRONG_PRD_AUTO", "ON");
  // Two options are turned off through the file here; the other two are turned off by their
  // setters further down.
  SaveOptions({{"UseShowRelations", "0"}, {"UseActivateDeactivate", "0"}});
  // Change everything; the record documents first, while the exchange map's schema is current.
  qkt_file_test::ExchangeMap xmap;
  ASSERT_EQ(G::AddToUsedAttrValInformation("Material", "Steel"), S_OK);
  ASSERT_EQ(G::SetDownloadedFileInformation("A.CATPart", "date", "1", "1"), S_OK);
  G::SetCatiaInformation(5, 19, 1, 1, "d");
  G::SetLanguageId("DE");
  G::SetLanguageDisplay("Deutsch");
  G::SetLanguageDateFormat("German");
  G::SetPdmSystem("Aras");
  G::SetPdmCustomization("Std");
  G::SetPdmDisplayName("Name");
  G::PushSynchronizeContext("loadStructure");
  G::SetClientFileTransceiverUse(1);
  G::SetClientFileTransceiverMode("YES_SINGLE");
  G::SetAddNewNodeRelationsAt(QKT_ADD_AT_FRONT);
  unsigned char b = 0;
  // Reading the option makes the state keep the stored 0, which the reset then has to forget.
  G::GetShowRelations(&b);
  G::SetShowCATDrawings(0);
  // The read must come before the setter, otherwise the set value would not last until the reset
  // and the test would prove nothing for this option.
  G::GetHideShowEnabled(&b);
  G::SetHideShowEnabled(0);
  G::SetWritePsnNodeStdProps(1);
  G::SetDebugFlagStatus(1, 2);
  G::SetReOpenAfterUpdateFlag(1);
  G::SetPerformPostUpdateActions(1);
  // The getters are called for their side effect, which is to keep the "ON" of both variables and
  // the 0 of the option; the values in b do not matter.
  G::GetUseRV8(&b);
  G::GetReplaceWrongPrdAuto(&b);
  G::GetActivateDeactivateEnabled(&b);
  // Null nodes are enough because this test looks at the delete flag; the release of held nodes is
  // checked in the test of the handles.
  G::SetSourcePdmNodesForDuplicate(QKTIPdmNode_var(), QKTIPdmNode_var(), 1);
  G::IncActionIndex();
  G::GetNewAddTempPrefixNumber();
  CATListValCATUnicodeString keys;
  keys.Append("K");
  G::SetPdmPartNodeKeys(keys);
  G::SetPartNumberBeingLoaded("P");
  G::SetUpdateParameter("Versioning", "true");

  G::ResetProcessState();
  // The options are read again, the environment switches too.
  CATSettingRepository::ResetAll();
  // The file still holds 0 for both keys from the start of the test, so it is overwritten;
  // otherwise a correct fresh read would answer 0 and look like a forgotten reset.
  SaveOptions({{"UseShowRelations", "1"}, {"UseActivateDeactivate", "1"}});
  // Both variables are still "ON" from the start of the test. They are unset here because the
  // getters read them afresh after the reset and would answer 1.
  ScopedEnv rv8Off("QKT_USE_RV8", nullptr);
  ScopedEnv replaceAutoOff("QKT_REPLACE_WRONG_PRD_AUTO", nullptr);

  CATUnicodeString us;
  G::GetCatiaInformation(&us);
  EXPECT_EQ(Text(us), "V0R0");
  int servicePack = 9, hotFix = 9;
  // Seeded with the build date set above, so that the later comparison with "" shows that the
  // getter really wrote an empty text.
  us = "d";
  G::GetCatiaInformation(nullptr, nullptr, &servicePack, &hotFix, &us);
  EXPECT_EQ(servicePack, 0);
  EXPECT_EQ(hotFix, 0);
  EXPECT_EQ(Text(us), "");
  G::GetPdmCustomization(&us);
  EXPECT_EQ(Text(us), "");
  int level = 9;
  b = 9;
  G::GetDebugFlagStatus(&b, &level);
  EXPECT_EQ(level, 0);
  b = 9;
  G::GetPdmNodesForDuplicate(nullptr, nullptr, nullptr, &b);
  EXPECT_EQ(b, 0);
  G::GetLanguageId(&us);
  EXPECT_EQ(Text(us), "EN");
  G::GetLanguageDisplay(&us);
  // An empty display needs both texts cleared: a language id left at "DE" would come through the
  // fallback. It also shows that the "EN" just answered for the id was not stored.
  EXPECT_EQ(Text(us), "");
  G::GetLanguageDateFormat(&us);
  EXPECT_EQ(Text(us), "QKT_Standard");
  G::GetPdmSystem(&us);
  EXPECT_EQ(Text(us), "");
  G::GetPdmDisplayName(&us);
  // Here too the fallback would reveal a leftover: a customization still at "Std" would be
  // answered as the display name.
  EXPECT_EQ(Text(us), "");
  G::GetSynchronizeContext(&us);
  EXPECT_EQ(Text(us), "none");
  G::GetClientFileTransceiverMode(&us);
  EXPECT_EQ(Text(us), "");
  G::GetPartNumberBeingLoaded(&us);
  EXPECT_EQ(Text(us), "");
  QKTPlaceToAdd place = QKT_ADD_AT_FRONT;
  G::GetAddNewNodeRelationsAt(&place);
  EXPECT_EQ(place, QKT_ADD_AT_END);
  // Flags whose load value is 0 and which were all set to 1 before the reset. The debug getter is
  // wrapped because it takes a second, optional output.
  const std::vector<std::pair<const char*, std::function<HRESULT(unsigned char*)>>> flags = {
      {"use cft", G::GetClientFileTransceiverUse},
      {"write std props", G::GetWritePsnNodeStdProps},
      {"reopen", G::GetReOpenAfterUpdateFlag},
      {"post-update actions", G::GetPerformPostUpdateActions},
      {"debug", [](unsigned char* p) { return G::GetDebugFlagStatus(p, nullptr); }},
      {"rv8", G::GetUseRV8},
      {"replace wrong product", G::GetReplaceWrongPrdAuto},
  };
  for (const auto& flag : flags) {
    SCOPED_TRACE(flag.first);
    b = 9;
    ASSERT_EQ(flag.second(&b), S_OK);
    EXPECT_EQ(b, 0);
  }
  // All four answered 0 before the reset. Two now find a stored 1, while the show drawings and
  // hide/show keys were not saved in this test and so count as on.
  const std::vector<std::pair<const char*, std::function<HRESULT(unsigned char*)>>> options = {
      {"show relations", G::GetShowRelations},
      {"show drawings", G::GetShowCATDrawings},
      {"hide/show", G::GetHideShowEnabled},
      {"activate/deactivate", G::GetActivateDeactivateEnabled},
  };
  for (const auto& option : options) {
    SCOPED_TRACE(option.first);
    b = 9;
    ASSERT_EQ(option.second(&b), S_OK);
    EXPECT_EQ(b, 1);
  }
  int index = 9;
  G::GetCurrentActionIndex(&index);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(G::GetNewAddTempPrefixNumber(), 1);
  // The list still holds the "K" stored before the reset, so size 0 shows both that the state is
  // empty and that the getter clears its output.
  G::GetPdmPartNodeKeys(&keys);
  EXPECT_EQ(keys.Size(), 0);
  EXPECT_EQ(G::UpdateParameterIsSet("Versioning"), 0);
  // The record documents were dropped unwritten: the records are read from the (missing) files
  // (the schema is read anew, the reset having cleared the PDM system it had set).
  xmap.Use(xmap.Path());
  CATListValCATUnicodeString values, names;
  // "Steel" was recorded for this attribute before the reset; an empty list means the record was
  // neither kept in memory nor written to the file.
  ASSERT_EQ(G::GetUsedAttrValueList("Material", &values), S_OK);
  EXPECT_EQ(values.Size(), 0);
  // Only the names are asked for; the other outputs may be null.
  ASSERT_EQ(G::GetDownloadedFileInformation(&names, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(names.Size(), 0);
}

// ---- The parts of the process state outside this class ------------------------------------------

// Every library registers its parts of the process state; the one reset brings each back to its
// load value. Each row changes one part, sees the change take, resets and sees the load value.
// (The PDM session's login and attributes: the communication library's tests.)
TEST_F(StateTest, TheResetReachesEveryPartOfTheBaseLibrary) {
  typedef QKTLoadManagerTestAccess A;
  qkt_file_test::ExchangeMap xmap;
  // A second exchange map folder, needed by the rows that show whether a path is kept from the
  // first one or determined anew.
  TempFolder otherXmap;
  ASSERT_TRUE(otherXmap.Ok());
  // The map in use at the moment. The archive row changes it, and its check refers to the variable
  // itself, so the expected folder changes with it.
  std::string currentXmap = xmap.Path();
  // Collects the variables changed by a row, so that they can be put back at the end of that row.
  ScopedEnvironment environment;
  struct Row {
    const char* name;
    // Has to move the state far enough that the row's own check turns false, which the loop tests.
    std::function<void()> change;
    std::function<bool()> atLoadValue;
  };
  const std::vector<Row> rows = {
      {"the lookup statistics of the keyed tables",
       [] {
         // The table is local and empty, so the lookup must fail. It is done for the miss it adds
         // to the shared counter, which outlives the table.
         CATHashTabQKTHashTableAttribute table(QKTHashTableAttribute::Hash, QKTHashTableAttribute::Compare, 10);
         QKTHashTableAttribute* pFound = nullptr;
         EXPECT_THAT(QKTHashTableUtil::Find("absent", &table, &pFound, 1), IsPlainFailure());
       },
       [] { return QKTHashTableUtil::s_NbNotFound == 0; }},
      {"the loaded schema, read again with the exchange map the environment names now",
       [&] { environment.Set("QKT_XMAP", otherXmap.Path().c_str()); },
       [] {
         // The check compares the loaded schema with the environment. After the variable changes,
         // the schema still gives the old folder and the check is false; after the reset it is
         // read again and its path begins with the new folder.
         CATUnicodeString usExMap;
         const char* pNamed = std::getenv("QKT_XMAP");
         // The null test stands before the search because find must not be given a null pointer; a
         // result of 0 means that the path starts with the named folder.
         return SUCCEEDED(QKTSchemaUtil::GetExMapPath(&usExMap)) && pNamed && usExMap.StdString().find(pNamed) == 0;
       }},
      {"the session index",
       [] { EXPECT_EQ(A::Update(g_QKTLoadManager, A::PdmObjNameToFile, "Bolt/Doc", "K1"), S_OK); },
       [] { return A::LinkCount(g_QKTLoadManager, A::PdmObjNameToFile) == 0; }},
      {"the trace level",
       [&] {
         // The variable alone changes nothing yet; creating a trace object makes the library read
         // it and set the level.
         environment.Set("QKT_DEBUG", "ON");
         { QKTDebugUtil first("StateTest::Level", 0); }
       },
       [] { return QKTDebugUtil::GetDebugTraceLevel() == 0 && QKTDebugUtil::GetDebugStatus() == 0; }},
      {"super-debug mode", [] { QKTDebugUtil::SetSuperDebugMode("", 1); },
       [] { return QKTDebugUtil::GetSuperDebugMode() == 0; }},
      {"the action index", [] { EXPECT_EQ(QKTGlobVarsUtil::IncActionIndex(), S_OK); },
       [] {
         // Begins at -1, so that a getter which writes nothing is not mistaken for an index of 0.
         int index = -1;
         QKTGlobVarsUtil::GetCurrentActionIndex(&index);
         return index == 0;
       }},
      {"the folder of the archives, kept from the exchange map of its first use",
       [&] {
         // The first use ties the folder to the map then in force. Switching maps afterwards
         // leaves the kept folder under the old one, so the check is false until the reset lets
         // the folder be determined again.
         EXPECT_NE(QKTArchiveManager::Get().GetExtraDir(), "");
         xmap.Use(otherXmap.Path());
         currentXmap = otherXmap.Path();
       },
       [&] { return QKTArchiveManager::Get().GetExtraDir().StdString().find(currentXmap) == 0; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row is checked three times. This first check makes sure that a change left over from an
    // earlier row is not taken for the effect of this one; the second makes sure that there is
    // something for the reset to undo.
    ASSERT_TRUE(row.atLoadValue()) << "not at its load value before the change";
    row.change();
    EXPECT_FALSE(row.atLoadValue()) << "the change did not take";
    QKTGlobVarsUtil::ResetProcessState();
    EXPECT_TRUE(row.atLoadValue());
    // The environment is put back after the last check, since the schema row compares with the
    // value of "QKT_XMAP" that it set itself.
    environment.Restore();
  }
}

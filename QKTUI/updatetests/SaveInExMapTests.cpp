// The documents of the update saved into the exchange map under the name the PDM knows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include "FileTestSupport.h"
#include "QKTUpdateUtil.h"
#include "UpdateTestSupport.h"

namespace {

class SaveInExMapTest : public UpdateTest {};

// The name a product's document is saved under: the PDM's "CatiaFileName", else the part number
// with the document type; a PDM name that is no plain file name is refused before anything is
// written; a failed save is one could-not-be-saved line naming the file and fails.
TEST_F(SaveInExMapTest, DocumentIsSavedUnderThePdmName) {
  const struct {
    const char* name;
    const char* pdmFileName;  // "CatiaFileName" of the CATIA-file node ("": none)
    bool failSave;
    const char* written;   // file expected in the exchange map ("": none)
    const char* msgId;     // "" success
    std::vector<std::string> notSaved;
  } rows[] = {
      {"PDM name", "Bolt_A.CATPart", false, "Bolt_A.CATPart", "", {}},
      {"no PDM name: part number and type", "", false, "BOLT.CATPart", "", {}},
      {"PDM name climbing out", "../Bolt.CATPart", false, "", "QKTMessageUtil.UnsafeFileName_1150", {}},
      {"failed save", "Bolt_B.CATPart", true, "", "*", {"Bolt_B.CATPart"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Load();  // the save gave the document its new name
    TSTGlobalOnFrame::s_Entries.clear();
    std::map<std::string, std::string> info;
    if (*row.pdmFileName) info["CatiaFileName"] = row.pdmFileName;
    TSTPsnWorld::Part("BOLT").m_spFile = TSTGraphObj::Create("K-BOLT", "PartDoc", info);
    // A folder of the target's name: the save cannot put the file there.
    if (row.failSave) {
      ASSERT_EQ(0, ::mkdir(m_xmap.File(row.pdmFileName).c_str(), 0700));
    }
    const HRESULT hr = QKTUpdateUtil::SaveFileInExMap(EntryOf(Instance("Bolt.1")));
    if (!*row.msgId) {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    } else if (std::string(row.msgId) == "*") {
      EXPECT_TRUE(FAILED(hr));
    } else {
      EXPECT_THAT(hr, FailsWithMessageId(row.msgId));
    }
    if (*row.written) {
      EXPECT_TRUE(qkt_file_test::Exists(m_xmap.File(row.written)));
      std::remove(m_xmap.File(row.written).c_str());
    }
    EXPECT_EQ(TSTGlobalOnFrame::Texts("AddDocumentCouldNotBeSavedInfo"), row.notSaved);
  }
}

}  // namespace

// The shared constant texts of the base library.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "QKTBaseConstants.h"

namespace {

TEST(BaseConstantsTest, Values) {
  struct Case {
    const CATUnicodeString* text;
    const char* value;
  } cases[] = {
      {&usLEFT_TO_RIGHT, "LEFT_TO_RIGHT"},
      {&usRIGHT_TO_LEFT, "RIGHT_TO_LEFT"},
      {&usMAIN, "Main"},
      {&usAUXILIARY, "Auxiliary"},
      {&usCATPART, "CATPart"},
      {&usCATPRODUCT, "CATProduct"},
      {&usCATDRAWING, "CATDrawing"},
      {&usV4MODEL, "model"},
      {&usCGR, "cgr"},
      {&usDESIGNTABLE, "DesignTable"},
      {&usEMBCOMP, "EmbeddedComponent"},
      {&usDVZARCHIVE, "DVZArchive"},
      {&usBROKENLINK, "BrokenLink"},
      {&usIGNORE_NODE, "IgnoreNode"},
      {&usSKIP_NODE, "SkipNode"},
      {&usQKT_WINDOW, "qktWindow"},
      {&usLIST_VIEW_WINDOW, "listViewWindow"},
      {&usRELATIONS_DISPLAY, "relDisplay"},
      {&usNO_RELATIONS_DISPLAY, "noRelDisplay"},
      {&usSEPARATOR, "/"},
      {&usOPEN_SELECTED_BNDBOX, "openSelectedBndBox"},
      {&usLOAD_STRUCTURE, "loadStructure"},
      {&usCREATE_RELATION, "createRelation"},
      {&usPASTE_CALLBACK, "pasteCallback"},
      {&usNEW_QKT_NODE, "newQktNode"},
      {&usNO_CONTEXT, "noContext"},
  };
  std::set<std::string> seen;
  for (const Case& c : cases) {
    EXPECT_EQ(c.value, c.text->StdString());
    EXPECT_TRUE(seen.insert(c.value).second) << c.value;
  }
  EXPECT_EQ(CATUnicodeChar(' '), ucBLANK_CHAR);
  EXPECT_EQ(CATUnicodeChar('|'), ucOR_CHAR);
  // Comparisons are exact.
  EXPECT_FALSE(CATUnicodeString("catpart") == usCATPART);
}

// A start-up object of another file of the same library sees the texts already made; here a
// static of the test program, made before main, stands for it.
const std::string g_separatorAtStart = usSEPARATOR.StdString();

TEST(BaseConstantsTest, ReadyBeforeOtherStartUpObjects) { EXPECT_EQ("/", g_separatorAtStart); }

}  // namespace

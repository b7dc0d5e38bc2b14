/*
 * Checks that a command header is found by name just as long as it lives, that its availability
 * switches both ways, and that the newest of several headers with one name wins.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CATAfrCommandHeaderServices.h"
#include "CATCommandHeader.h"

TEST(CommandHeader, RegistersByNameWhileAlive) {
  // Starts as a non-null junk value, so the check below proves that a failed look-up sets the
  // pointer to null.
  CATCommandHeader* found = reinterpret_cast<CATCommandHeader*>(1);
  EXPECT_EQ(0, CATAfrGetCommandHeader("TestHdrA", found));
  EXPECT_EQ(nullptr, found);
  {
    CATCommandHeader a("TestHdrA");
    CATCommandHeader b("TestHdrB", CATFrmUnavailable);
    ASSERT_EQ(1, CATAfrGetCommandHeader("TestHdrA", found));
    EXPECT_EQ(&a, found);
    ASSERT_EQ(1, CATAfrGetCommandHeader("TestHdrB", found));
    EXPECT_EQ(&b, found);
    EXPECT_EQ(CATFrmUnavailable, found->GetState());
  }
  EXPECT_EQ(0, CATAfrGetCommandHeader("TestHdrA", found));
  EXPECT_EQ(0, CATAfrGetCommandHeader("TestHdrB", found));
}

TEST(CommandHeader, AvailabilitySwitches) {
  CATCommandHeader h("TestHdrSwitch");
  EXPECT_EQ(CATFrmAvailable, h.GetState());
  h.BecomeUnavailable();
  EXPECT_EQ(CATFrmUnavailable, h.GetState());
  // Repeating the call leaves the state as it is; it does not toggle.
  h.BecomeUnavailable();
  EXPECT_EQ(CATFrmUnavailable, h.GetState());
  h.BecomeAvailable();
  EXPECT_EQ(CATFrmAvailable, h.GetState());
}

TEST(CommandHeader, SameNameFindsNewestLiveHeader) {
  CATCommandHeader older("TestHdrDup");
  CATCommandHeader* found = nullptr;
  {
    CATCommandHeader newer("TestHdrDup");
    ASSERT_EQ(1, CATAfrGetCommandHeader("TestHdrDup", found));
    EXPECT_EQ(&newer, found);
  }
  // The newer header's end uncovers the older one instead of removing the name.
  ASSERT_EQ(1, CATAfrGetCommandHeader("TestHdrDup", found));
  EXPECT_EQ(&older, found);
}

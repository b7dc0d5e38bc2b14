// The login information: the password method of the schema decides what is stored, and a
// refused login leaves the former login information whole.
#include <string>

#include "QKTPdmSessionUtil.h"
#include "QKTTestSupport.h"
#include "SchemaTestSupport.h"

namespace {

struct Login {
  CATUnicodeString user, password, xml, system, language;
};

// Reads all five values back through the public getter. A failed read is recorded without ending
// the test, so the caller's comparisons still run on whatever the strings then hold.
Login Stored() {
  Login l;
  EXPECT_EQ(QKTPdmSessionUtil::GetSessionLoginInformation(&l.user, &l.password, &l.xml, &l.system, &l.language), S_OK);
  return l;
}

class PdmSessionLoginTest : public schematest::SchemaFileTest {
 protected:
  // The minimal schema with the password method (session settings without it when iMethod
  // is null).
  void UseMethod(const char* iMethod) {
    std::string text = ReadTextFile(schematest::FixturePath("minimal.xml"));
    // With a null method the settings section is still written, holding a query mode instead. That
    // case therefore covers a section without the password setting, not a schema without the
    // section.
    const std::string settings = iMethod ? std::string("<passwordEncryption name='") + iMethod + "'/>"
                                         : std::string("<queryMode name='listViewWindow'/>");
    // The settings go directly in front of the Login form. The fixture file must keep that exact
    // tag: if it is not found, the position is npos and insert throws std::out_of_range.
    text.insert(text.find("<form name=\"Login\">"), "<sessionSettings>" + settings + "</sessionSettings>");
    UseSchemaText(text);
  }
  // The defaults fill the arguments a test does not care about with non-empty values, so that it
  // is not refused for one of them.
  HRESULT Set(const char* iUser, const char* iPassword, const char* iXml = "<login/>", const char* iSystem = "Aras",
              const char* iLanguage = "en") {
    return QKTPdmSessionUtil::SetSessionLoginInformation(iUser, iPassword, iXml, iSystem, iLanguage);
  }
};

// The method name is matched by exact case: "MD5" stores the digest, while "md5" and "Md5" end
// like "none" with the password as given. "WinAuth" accepts empty credentials and drops the ones
// it is given, so alice/secret is stored as two empty strings.
TEST_F(PdmSessionLoginTest, PasswordMethodDecidesWhatIsStored) {
  struct Case {
    const char* method;  // null: the schema has no such setting
    const char* user;
    const char* password;
    const char* storedUser;
    const char* storedPassword;
  } cases[] = {
      {"WinAuth", "", "", "", ""},
      {"WinAuth", "alice", "secret", "", ""},
      {"MD5", "alice", "secret", "alice", "5eb65d433a752f20d1da4eb86c784c8a"},
      {"none", "alice", "secret", "alice", "secret"},
      {nullptr, "alice", "secret", "alice", "secret"},
      {"md5", "alice", "secret", "alice", "secret"},
      {"Md5", "alice", "secret", "alice", "secret"},
  };
  for (const Case& c : cases) {
    UseMethod(c.method);
    ASSERT_EQ(Set(c.user, c.password, "<login a='1'/>", "Aras", "de"), S_OK) << (c.method ? c.method : "(none)");
    Login l = Stored();
    EXPECT_EQ(l.user, c.storedUser);
    EXPECT_EQ(l.password, c.storedPassword) << (c.method ? c.method : "(none)");
    EXPECT_EQ(l.xml, "<login a='1'/>");
    EXPECT_EQ(l.system, "Aras");
    EXPECT_EQ(l.language, "de");
    // The reset makes the next round read its own schema. It does not clear the stored login, as
    // the refusal test below relies on, so a round depends on Set overwriting all five values.
    ResetState();
  }
}

TEST_F(PdmSessionLoginTest, UnknownMethodIsTracedWithoutThePassword) {
  UseMethod("md5");
  SetEnv("QKT_DEBUG", "ON3");
  // The debug level is read once and then kept, so it has to be forgotten after the variable is
  // set; otherwise "ON3" could go unnoticed and nothing would be traced.
  QKTDebugUtil::ResetForTest();
  std::ostringstream out;
  std::ostream* pPrevious = QKTDebugUtil::SetOutputStream(&out);
  const HRESULT hr = Set("alice", "TopSecret42");
  // The former stream goes back before the first assertion, because a failing ASSERT leaves the
  // function and would leave the trace pointing at the destroyed local stream.
  QKTDebugUtil::SetOutputStream(pPrevious);
  ASSERT_EQ(hr, S_OK);
  EXPECT_NE(out.str().find("defined password encryption not supported (md5) - using none"), std::string::npos);
  EXPECT_EQ(out.str().find("TopSecret42"), std::string::npos);
}

// The digests of the RFC 1321 test suite, and a password beyond ASCII digested over all its
// UTF-8 bytes.
TEST_F(PdmSessionLoginTest, Md5DigestsMatchTheReferenceSuite) {
  UseMethod("MD5");
  struct Case {
    const char* input;
    const char* digest;
  } cases[] = {
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {"p\xc3\xa4ss", "9cb017269b4d82e205ab28e304372ea6"},
  };
  for (const Case& c : cases) {
    // The schema stays loaded over the loop; each call simply replaces the digest stored by the
    // one before.
    ASSERT_EQ(Set("u", c.input), S_OK);
    EXPECT_EQ(Stored().password, c.digest) << c.input;
  }
}

TEST_F(PdmSessionLoginTest, RefusedLoginLeavesTheFormerLoginWhole) {
  UseMethod("none");
  ASSERT_EQ(Set("alice", "secret", "<first/>", "Aras", "en"), S_OK);
  struct Case {
    const char* name;
    const char* user;
    const char* password;
    const char* xml;
    // The text of the condition expected to fail. Each row empties one argument, so the order in
    // which the conditions are checked does not matter.
    const char* failed;
  } cases[] = {{"empty xml", "bob", "pw", "", "usLoginAttributeXmlString != \"\""},
               {"empty user", "", "pw", "<second/>", "usUser != \"\""},
               {"empty password", "bob", "", "<second/>", "usPassword != \"\""}};
  for (const Case& c : cases) {
    // System and language differ from the stored "Aras" and "en" too, so a refused call that had
    // already written any of its values would show in the comparisons below.
    EXPECT_THAT(Set(c.user, c.password, c.xml, "Matrix", "de"), IsPreconditionFailure(c.failed)) << c.name;
    Login l = Stored();
    EXPECT_EQ(l.user, "alice") << c.name;
    EXPECT_EQ(l.password, "secret");
    EXPECT_EQ(l.xml, "<first/>");
    EXPECT_EQ(l.system, "Aras");
    EXPECT_EQ(l.language, "en");
  }
  // Without a schema the password method cannot be read: refused as well.
  ResetState();
  SetEnv("QKT_SCHEMA_FILE", m_Dir + "/missing.xml");
  // Any failure code will do here, unlike the empty arguments above, whose failed condition is
  // checked by its text.
  EXPECT_TRUE(FAILED(Set("bob", "pw", "<third/>", "Matrix", "de")));
  EXPECT_EQ(Stored().xml, "<first/>");
}

TEST_F(PdmSessionLoginTest, ClearEmptiesAndNullPointersSkip) {
  UseMethod("none");
  ASSERT_EQ(Set("alice", "secret"), S_OK);
  EXPECT_EQ(QKTPdmSessionUtil::GetSessionLoginInformation(NULL, NULL, NULL, NULL, NULL), S_OK);
  // The variable receives the language, the fifth value, and starts with other text so that a
  // skipped write would show. "en" is the default that Set passed on.
  CATUnicodeString usUser = "kept";
  ASSERT_EQ(QKTPdmSessionUtil::GetSessionLoginInformation(NULL, NULL, NULL, NULL, &usUser), S_OK);
  EXPECT_EQ(usUser, "en");
  ASSERT_EQ(QKTPdmSessionUtil::ClearSessionLoginInformation(), S_OK);
  Login l = Stored();
  EXPECT_EQ(l.user, "");
  EXPECT_EQ(l.password, "");
  EXPECT_EQ(l.xml, "");
  EXPECT_EQ(l.system, "");
  EXPECT_EQ(l.language, "");
}

}  // namespace

// Text utilities: lists, XML escaping, file-name characters, "QktInfo" lists, instance names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QKTProcessTest.h"
#include "QKTStringUtil.h"
#include "TSTTexts.h"

namespace {

// Runs the text functions of QKTStringUtil against tables of inputs and expected results. Most
// tests loop over a local table of cases, turn plain vectors into CAT lists with ToList, call one
// function and turn list results back with TSTTexts to compare them. Many outputs start with a
// wrong value such as "stale", so a call that succeeds without writing its result fails the test.
// The tests share no data, so their order does not matter.
typedef std::vector<std::string> Texts;

// Copies entry by entry, so order, duplicates and empty texts are kept: {""} becomes a list of one
// empty entry, {} a list of none. Several cases depend on that difference.
CATListValCATUnicodeString ToList(const Texts& iTexts) {
  CATListValCATUnicodeString list;
  for (const std::string& t : iTexts) list.Append(CATUnicodeString(t));
  return list;
}

class StringUtilTest : public QKTProcessTest {};

// A text with n separators gives n + 1 entries, and empty ones are kept, so "" gives one empty
// entry. The leading and trailing characters are stripped as often as they repeat: "{{a}}" leaves
// "a", and "//x/y" gives x and y with no empty entries before them.
TEST_F(StringUtilTest, ConvertStringToListCases) {
  const CATUnicodeChar none;
  struct Case {
    std::string text;
    std::string separator;
    CATUnicodeChar leading;
    CATUnicodeChar trailing;
    Texts expected;
  } cases[] = {
      {"a|b|c", "|", none, none, {"a", "b", "c"}},
      {"a||b", "|", none, none, {"a", "", "b"}},
      {"a|b|", "|", none, none, {"a", "b", ""}},
      {"|", "|", none, none, {"", ""}},
      {"", "|", none, none, {""}},
      {"abc", "|", none, none, {"abc"}},
      {"a}{b}{c", "}{", none, none, {"a", "b", "c"}},
      {"{{a}}", "}{", '{', '}', {"a"}},
      {"//x/y", "/", '/', none, {"x", "y"}},
      {"ä|ö|ü", "|", none, none, {"ä", "ö", "ü"}},
      {"1\n2", "\n", none, none, {"1", "2"}},
      {"a b", "", none, none, {"a b"}},  // no separator: nothing to split at
  };
  for (const Case& c : cases) {
    // The old entry must be gone afterwards: the call replaces the list and does not append to it.
    CATListValCATUnicodeString list = ToList({"stale"});
    EXPECT_EQ(S_OK, QKTStringUtil::ConvertStringToList(c.text.c_str(), c.separator.c_str(), &list, c.leading,
                                                        c.trailing));
    EXPECT_EQ(c.expected, TSTTexts(list)) << "[" << c.text << "] by [" << c.separator << "]";
  }
}

// Leading and trailing characters enclose the joined text once: a, "" and c joined by "}{" are
// "a}{}{c", then "{a}{}{c}". An empty list gives an empty text without the enclosing characters,
// while one empty entry gives "{}".
TEST_F(StringUtilTest, ConvertListToStringCases) {
  const CATUnicodeChar none;
  struct Case {
    Texts list;
    std::string separator;
    CATUnicodeChar leading;
    CATUnicodeChar trailing;
    std::string expected;
  } cases[] = {
      {{"a", "b", "c"}, "|", none, none, "a|b|c"},
      {{}, "|", '{', '}', ""},
      {{""}, "}{", '{', '}', "{}"},
      {{"a", "", "c"}, "}{", '{', '}', "{a}{}{c}"},
      {{"x"}, "/", '/', none, "/x"},
      {{"<&>"}, ", ", none, none, "<&>"},
  };
  for (const Case& c : cases) {
    CATUnicodeString text("stale");
    EXPECT_EQ(S_OK, QKTStringUtil::ConvertListToString(ToList(c.list), c.separator.c_str(), &text, c.leading,
                                                        c.trailing));
    EXPECT_EQ(c.expected, text.StdString());
  }
}

TEST_F(StringUtilTest, SplitAndJoinRoundTrip) {
  // No entry holds the separator, or it would be split in two. The empty list is not among them
  // because an empty text splits into one empty entry.
  for (const Texts& list : {Texts{"a", "b"}, Texts{"", "x", ""}, Texts{"only"}}) {
    CATUnicodeString text;
    CATListValCATUnicodeString back;
    QKTStringUtil::ConvertListToString(ToList(list), "|", &text);
    QKTStringUtil::ConvertStringToList(text, "|", &back);
    EXPECT_EQ(list, TSTTexts(back));
  }
}

TEST_F(StringUtilTest, MessageBoxListCases) {
  Texts twentyFive, twentyOne;
  for (int i = 1; i <= 25; ++i) twentyFive.push_back("e" + std::to_string(i));
  twentyOne.assign(twentyFive.begin(), twentyFive.begin() + 21);
  std::string first21;
  for (int i = 1; i <= 21; ++i) first21 += "e" + std::to_string(i) + (i < 21 ? "\n" : "");
  // A list longer than max shows max + 1 entries and then "...". The dots get a line of their own
  // if entries are left out, as with 3 entries and max 1, and follow the last entry directly if
  // the list has exactly max + 1, as with 3 entries and max 2.
  struct Case {
    Texts list;
    int max;
    std::string expected;
  } cases[] = {
      {{"a", "b", "c"}, 1, "a\nb\n..."},
      {{"a", "b", "c"}, 3, "a\nb\nc"},
      {{"a", "b", "c"}, 2, "a\nb\nc..."},
      {{"a"}, 5, "a"},
      {twentyFive, 20, first21 + "\n..."},
      {twentyOne, 20, first21 + "..."},
  };
  for (const Case& c : cases) {
    CATUnicodeString text;
    EXPECT_EQ(S_OK, QKTStringUtil::ConvertListToString(ToList(c.list), c.max, &text));
    EXPECT_EQ(c.expected, text.StdString()) << c.max;
  }
}

TEST_F(StringUtilTest, XmlEscapingCases) {
  struct Case {
    std::string display;
    std::string xml;
  } cases[] = {
      {"a & b", "a &amp; b"},
      {"<tag attr=\"v\">", "&lt;tag attr=&quot;v&quot;&gt;"},
      {"it's", "it's"},
      {"&amp;", "&amp;amp;"},
      {"", ""},
      {"Ä €", "Ä €"},
  };
  for (const Case& c : cases) {
    // The same string is converted in place both ways. An ampersand is escaped even where it
    // already begins an entity, so "&amp;" becomes "&amp;amp;" and comes back as "&amp;".
    CATUnicodeString s(c.display.c_str());
    EXPECT_EQ(S_OK, QKTStringUtil::ConvertDisplayStringToXmlString(&s));
    EXPECT_EQ(c.xml, s.StdString());
    EXPECT_EQ(S_OK, QKTStringUtil::ConvertXmlStringToDisplayString(&s));
    EXPECT_EQ(c.display, s.StdString());
  }
  // Every text of the four special characters survives the round trip.
  const std::string specials = "<>&\"";
  // Two bits of the mask pick each of the four characters, lowest bits first, which gives 4^4 =
  // 256 texts. Mask 27 has the pairs 3, 2, 1, 0 and builds the text "&>< with the quote as its
  // first character.
  for (int mask = 0; mask < 256; ++mask) {
    std::string text;
    for (int k = 0; k < 4; ++k) text += specials[(mask >> (2 * k)) & 3];
    CATUnicodeString s(text.c_str());
    QKTStringUtil::ConvertDisplayStringToXmlString(&s);
    QKTStringUtil::ConvertXmlStringToDisplayString(&s);
    EXPECT_EQ(text, s.StdString());
  }
}

TEST_F(StringUtilTest, XmlToDisplayCases) {
  struct Case {
    std::string xml;
    std::string display;
  } cases[] = {
      {"&amp;lt;", "<"}, {"&apos;&#65;", "&apos;&#65;"}, {"&quot;x&quot;", "\"x\""}, {"&gt&lt;", "&gt<"},
  };
  // An entity that appears once &amp; is replaced is converted as well, so "&amp;lt;" ends as "<".
  // Other entities, and "&gt" without its semicolon, stay as they are.
  for (const Case& c : cases) {
    CATUnicodeString s(c.xml.c_str());
    QKTStringUtil::ConvertXmlStringToDisplayString(&s);
    EXPECT_EQ(c.display, s.StdString()) << c.xml;
  }
}

TEST_F(StringUtilTest, InvalidCharacterCases) {
  struct Case {
    std::string text;
    unsigned char invalid;
  } cases[] = {
      {"", 0},
      {"Part_01 (rev 2).CATPart", 0},
      {" #$%&'()+,-.;=@[]^_`{}~09AZaz", 0},
      {"a/b", 1},
      {"a:b", 1},
      {"a?b", 1},
      {"a\\b", 1},
      {"a|b", 1},
      {"a*b", 1},
      {"a\"b", 1},
      {"a<b", 1},
      {"a!b", 1},
      {"tab\there", 1},
      {"caf\xC3\xA9", 1},
      {"\x7F", 1},
  };
  for (const Case& c : cases) {
    // Neither 0 nor 1, so each case shows that the call has set the flag.
    unsigned char flag = 7;
    EXPECT_EQ(S_OK, QKTStringUtil::CheckForInvalidCharacters(c.text.c_str(), &flag));
    EXPECT_EQ(c.invalid, flag) << c.text;
  }
  // Exactly 85 of the 128 ASCII characters are allowed.
  int allowed = 0;
  // The 85 are the 62 letters and digits plus the 23 other characters in the third valid case
  // above. The null character is left out of the loop.
  for (int ch = 1; ch < 128; ++ch) {
    // Starts as invalid, so a call that sets nothing cannot raise the count.
    unsigned char flag = 1;
    QKTStringUtil::CheckForInvalidCharacters(CATUnicodeString(std::string(1, static_cast<char>(ch))), &flag);
    allowed += flag ? 0 : 1;
  }
  EXPECT_EQ(85, allowed);
}

TEST_F(StringUtilTest, InstanceNames) {
  // The name is what follows the first slash, with later slashes kept: "P1/I1/x" gives "I1/x".
  // Without a slash the whole text is the name.
  struct Case {
    std::string info;
    std::string name;
  } cases[] = {{"P1/I1/x", "I1/x"}, {"Inst", "Inst"}, {"P1/", ""}, {"/lead", "lead"}, {"", ""}};
  Texts infos, names;
  for (const Case& c : cases) {
    CATUnicodeString name("stale");
    EXPECT_EQ(S_OK, QKTStringUtil::GetInstanceNameFromInstanceInfoString(c.info.c_str(), &name));
    EXPECT_EQ(c.name, name.StdString()) << c.info;
    infos.push_back(c.info);
    names.push_back(c.name);
  }
  // The list function must give the same names in the same order, including the empty ones, so
  // positions still match the infos.
  CATListValCATUnicodeString list = ToList({"stale"});
  EXPECT_EQ(S_OK, QKTStringUtil::GetInstanceNamesFromInstanceInfos(ToList(infos), &list));
  EXPECT_EQ(names, TSTTexts(list));
}

TEST_F(StringUtilTest, QktInfoLists) {
  // Blanks outside the braces are dropped, those inside an entry stay.
  struct Case {
    std::string text;
    Texts entries;
  } cases[] = {
      {"{a}{b}{c}", {"a", "b", "c"}}, {"  {a}{}{c} ", {"a", "", "c"}}, {"{}", {""}}, {"", {""}}, {"{x y}", {"x y"}},
  };
  for (const Case& c : cases) {
    CATListValCATUnicodeString list;
    EXPECT_EQ(S_OK, QKTStringUtil::ConvertQktInfoListAttrString(c.text.c_str(), &list));
    EXPECT_EQ(c.entries, TSTTexts(list)) << c.text;
  }
  struct Back {
    Texts entries;
    std::string text;
  } backs[] = {{{"a", "b", "c"}, "{a}{b}{c}"}, {{""}, "{}"}, {{}, ""}};
  for (const Back& b : backs) {
    CATUnicodeString text("stale");
    EXPECT_EQ(S_OK, QKTStringUtil::ConvertQktInfoStringList(ToList(b.entries), &text));
    EXPECT_EQ(b.text, text.StdString());
  }
  // The empty list comes back as one empty entry; braces at an entry's ends are lost.
  for (const auto& pair : {std::make_pair(Texts{}, Texts{""}), std::make_pair(Texts{"{x", "y}"}, Texts{"x", "y"})}) {
    CATUnicodeString text;
    CATListValCATUnicodeString back;
    // The entries {x and y} are written as "{{x}{y}}". Reading strips the repeated braces at both
    // ends, leaving "x}{y", which splits into x and y.
    QKTStringUtil::ConvertQktInfoStringList(ToList(pair.first), &text);
    QKTStringUtil::ConvertQktInfoListAttrString(text, &back);
    EXPECT_EQ(pair.second, TSTTexts(back));
  }
}

TEST_F(StringUtilTest, SetAdd) {
  CATListValCATUnicodeString list;
  // Only the second "a" is refused. The comparison is case-sensitive, and entries keep the order
  // in which they were first added.
  for (const char* t : {"a", "b", "a", "A"}) QKTStringUtil::SetAdd(t, &list);
  EXPECT_EQ(Texts({"a", "b", "A"}), TSTTexts(list));
  QKTStringUtil::SetAdd("x", nullptr);  // nothing happens
}

TEST_F(StringUtilTest, Preconditions) {
  CATListValCATUnicodeString list = ToList({"a"});
  CATUnicodeString text("unchanged");
  // The calls run while the table is built, before the first check. Where several arguments are
  // bad, the expected condition fixes the order of the tests inside the function: the list size
  // first, then MaxSize, then the output pointer.
  struct Case {
    HRESULT hr;
    const char* condition;
  } cases[] = {
      {QKTStringUtil::ConvertStringToList("a", "|", nullptr), "pConvertedList != NULL"},
      {QKTStringUtil::ConvertListToString(list, "|", nullptr), "pusConvertedString != NULL"},
      {QKTStringUtil::ConvertListToString(CATListValCATUnicodeString(), 0, nullptr), "StringList.Size() > 0"},
      {QKTStringUtil::ConvertListToString(list, 0, nullptr), "MaxSize > 0"},
      {QKTStringUtil::ConvertListToString(list, 1, nullptr), "pusString != NULL"},
      {QKTStringUtil::ConvertListToString(CATListValCATUnicodeString(), 3, &text), "StringList.Size() > 0"},
      {QKTStringUtil::ConvertDisplayStringToXmlString(nullptr), "pusString != NULL"},
      {QKTStringUtil::ConvertXmlStringToDisplayString(nullptr), "pusString != NULL"},
      {QKTStringUtil::CheckForInvalidCharacters("a", nullptr), "pbContainsInvalidCharacters != NULL"},
      {QKTStringUtil::GetInstanceNameFromInstanceInfoString("a", nullptr), "pusInstanceName != NULL"},
      {QKTStringUtil::GetInstanceNamesFromInstanceInfos(list, nullptr), "pInstanceNameList != NULL"},
      {QKTStringUtil::ConvertQktInfoListAttrString("{a}", nullptr), "pConvertedList != NULL"},
      {QKTStringUtil::ConvertQktInfoStringList(list, nullptr), "pusConvertedString != NULL"},
  };
  for (const Case& c : cases) EXPECT_THAT(c.hr, IsPreconditionFailure(c.condition)) << c.condition << " " << AttachedParameter(c.hr);
  // A refused call must leave the caller's text alone.
  EXPECT_EQ("unchanged", text.StdString());
}

}  // namespace

/*
 * Exercises CATUnicodeString from its UTF-8 input to its number conversions, comparing results
 * with expected bytes, character counts and return values. Positions and lengths are in
 * characters, so a four-byte emoji counts as one; GetLengthInByte is the exception. Many tests
 * loop over a local table of cases, while the random test compares one long-lived string with a
 * fresh copy of its text at every step. The CommaLocale fixture changes LC_NUMERIC for the process
 * and puts it back in TearDown; its tests first or finally check through Printf that the comma was
 * in effect.
 */
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

#include "CATUnicodeString.h"
#include "QKTTestSupport.h"

namespace {

// "Grüße, 日本語 😀": 12 characters, of 1 to 4 bytes each.
const char kMixed[] = "Gr\xC3\xBC\xC3\x9F" "e, \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80";

TEST(UnicodeString, Utf8RoundTripKeepsEveryCharacter) {
  CATUnicodeString s(kMixed);
  EXPECT_STREQ(s.ConvertToChar(), kMixed);
  EXPECT_EQ(s.GetLengthInChar(), 12);
  // The array size counts the terminating null, hence the minus 1: 23 bytes for 12 characters.
  EXPECT_EQ(s.GetLengthInByte(), static_cast<int>(sizeof kMixed - 1));
  EXPECT_FALSE(s.IsAscii());
  EXPECT_EQ(s[2].GetCodePoint(), U'\u00FC');
  EXPECT_EQ(s[3].GetCodePoint(), U'\u00DF');
  // Index 7 is the first CJK character: "Grüße, " fills 0 to 6 although it takes 9 bytes.
  EXPECT_EQ(s[7].GetCodePoint(), U'\u65E5');
  EXPECT_EQ(s[11].GetCodePoint(), U'\U0001F600');
  // An index at the length or below zero yields a default character instead of failing, so callers
  // may read one step past either end.
  EXPECT_EQ(s[12], CATUnicodeChar());
  EXPECT_EQ(s[-1], CATUnicodeChar());
  // Built back character by character, the text is the same.
  CATUnicodeString rebuilt;
  for (int i = 0; i < s.GetLengthInChar(); ++i) rebuilt += s[i];
  EXPECT_EQ(rebuilt, s);
  EXPECT_EQ(CATUnicodeString(std::string(kMixed)).StdString(), kMixed);
}

// Each byte that is not part of a well-formed sequence becomes the character of the same value,
// U+0080 to U+00FF, which takes two bytes in UTF-8. So "ab" E6 97, cut before its third byte,
// gives four characters: a, b, U+00E6 and U+0097. Overlong forms and encoded surrogates count as
// invalid too and are taken apart byte by byte.
TEST(UnicodeString, InvalidBytesAreTakenAsLatin1Characters) {
  struct Case {
    const char* bytes;
    const char* utf8;
    int chars;
  } cases[] = {
      {"caf\xE9", "caf\xC3\xA9", 4},                         // Latin-1 é
      {"\xC3(", "\xC3\x83(", 2},                             // lead byte without continuation
      {"\x80", "\xC2\x80", 1},                               // lone continuation byte
      {"ab\xE6\x97", "ab\xC3\xA6\xC2\x97", 4},               // sequence cut at the end
      {"\xE6\x97\xA5\xFF", "\xE6\x97\xA5\xC3\xBF", 2},       // valid character, then an invalid byte
      {"\xC0\xAF", "\xC3\x80\xC2\xAF", 2},                   // overlong form of "/"
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80", 3},       // surrogate
  };
  for (const Case& c : cases) {
    CATUnicodeString s(c.bytes);
    EXPECT_EQ(s.StdString(), c.utf8) << c.bytes;
    EXPECT_EQ(s.GetLengthInChar(), c.chars) << c.bytes;
    // The repaired text is valid UTF-8 and stays as it is.
    EXPECT_EQ(CATUnicodeString(s.ConvertToChar()).StdString(), c.utf8);
  }
}

TEST(UnicodeString, SubStringCountsCharacters) {
  CATUnicodeString s(kMixed);
  // The literal is split before "e" because a hex escape takes in every hex digit that follows;
  // "\x9Fe" would be read as one number too large for a char.
  EXPECT_EQ(s.SubString(2, 3), CATUnicodeString("\xC3\xBC\xC3\x9F" "e"));
  EXPECT_EQ(s.SubString(7, 3), CATUnicodeString("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"));
  EXPECT_EQ(s.SubString(11, 5), CATUnicodeString("\xF0\x9F\x98\x80"));  // clamped at the end
  // The length counts from the start as given, before clamping: -2 with length 3 covers -2, -1 and
  // 0, and just character 0 exists. Clamping the start first would wrongly give "Grü".
  EXPECT_EQ(s.SubString(-2, 3), CATUnicodeString("G"));                 // clamped at the start
  EXPECT_TRUE(s.SubString(12, 1).IsNull());
  EXPECT_TRUE(s.SubString(3, 0).IsNull());
  // The ASCII state belongs to the piece, not to the source: "Gr" is ASCII although the whole text
  // is not.
  EXPECT_TRUE(s.SubString(0, 2).IsAscii());
  EXPECT_EQ(CATUnicodeString("abcdef").SubString(2, 2), "cd");
}

// "The rest of the text" is often asked with the largest length; positions never overflow.
TEST(UnicodeString, HugeLengthsAndPositionsAreClamped) {
  // Both texts have 12 characters, but the second is pure ASCII, where byte and character
  // positions coincide; the limits must hold for both kinds of text.
  const CATUnicodeString texts[] = {CATUnicodeString(kMixed), CATUnicodeString("Gruesse, abc")};
  for (const CATUnicodeString& s : texts) {
    const int n = s.GetLengthInChar();
    EXPECT_EQ(s.SubString(2, INT_MAX), s.SubString(2, n - 2));
    EXPECT_EQ(s.SubString(-5, INT_MAX), s);
    // Start plus length does not fit an int here, so an end computed by plain int addition would
    // overflow. The same goes for INT_MIN with -5 below.
    EXPECT_EQ(s.SubString(INT_MAX, INT_MAX), CATUnicodeString());
    EXPECT_EQ(s.SubString(INT_MIN, -5), CATUnicodeString());
    // The sum is -1, so the range ends before the first character and nothing is left.
    EXPECT_EQ(s.SubString(INT_MIN, INT_MAX), CATUnicodeString());
    CATUnicodeString r(s);
    r.ReplaceSubString(3, INT_MAX, "!");
    EXPECT_EQ(r, s.SubString(0, 3) + "!");
    r = s;
    r.Remove(1, INT_MAX);
    EXPECT_EQ(r, s.SubString(0, 1));
    r = s;
    // An insert position beyond the end appends; the text is not padded up to it.
    r.Insert(INT_MAX, "?");
    EXPECT_EQ(r, s + "?");
  }
}

TEST(UnicodeString, CodePointsThatAreNoCharactersBecomeTheReplacementCharacter) {
  // The first two values are the ends of the surrogate range, the third is one above the last code
  // point U+10FFFF. None can be encoded in UTF-8, so U+FFFD (EF BF BD) takes their place.
  for (unsigned int cp : {0xD800u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu}) {
    // Braces are needed: with parentheses this line would declare a function named s that takes a
    // CATUnicodeChar called cp.
    CATUnicodeString s{CATUnicodeChar(cp)};
    EXPECT_EQ(s.StdString(), "\xEF\xBF\xBD") << cp;
    CATUnicodeString t(3, CATUnicodeChar(cp));
    EXPECT_EQ(t.GetLengthInChar(), 3) << cp;
    EXPECT_EQ(CATUnicodeString(t.ConvertToChar()), t) << cp;  // valid UTF-8: read back unchanged
  }
  EXPECT_EQ(CATUnicodeString(CATUnicodeChar(0x10FFFFu)).StdString(), "\xF4\x8F\xBF\xBF");
}

TEST(UnicodeString, SearchSubStringForwardAndBackward) {
  // Characters: a0 é1 -2 a3 é4 -5 a6 é7
  CATUnicodeString s("a\xC3\xA9-a\xC3\xA9-a\xC3\xA9");
  CATUnicodeString sub("a\xC3\xA9");
  // Forward finds the first hit starting at or after the start, backward the last one starting at
  // or before it. The hits are at 0, 3 and 6, so start 5 gives 3 backward and 6 forward. Backward
  // takes -1 as "from the end", and a start past the end does the same; forward from there finds
  // nothing.
  struct Case {
    int start;
    CATUnicodeString::CATSearchMode mode;
    int expected;
  } cases[] = {
      {0, CATUnicodeString::CATSearchModeForward, 0},   {1, CATUnicodeString::CATSearchModeForward, 3},
      {4, CATUnicodeString::CATSearchModeForward, 6},   {7, CATUnicodeString::CATSearchModeForward, -1},
      {50, CATUnicodeString::CATSearchModeForward, -1}, {-1, CATUnicodeString::CATSearchModeBackward, 6},
      {6, CATUnicodeString::CATSearchModeBackward, 6},  {5, CATUnicodeString::CATSearchModeBackward, 3},
      {2, CATUnicodeString::CATSearchModeBackward, 0},  {50, CATUnicodeString::CATSearchModeBackward, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s.SearchSubString(sub, c.start, c.mode), c.expected) << "start " << c.start << " mode " << c.mode;
  EXPECT_EQ(s.SearchSubString("x"), -1);
  EXPECT_EQ(s.SearchSubString("x", -1, CATUnicodeString::CATSearchModeBackward), -1);
  EXPECT_EQ(s.SearchSubString("\xC3\xA9-"), 1);
}

// Positions are remembered between calls: any order of reads, searches and changes must give
// what a fresh string gives.
TEST(UnicodeString, PositionsStayRightInAnyOrderOfAccess) {
  // The pieces mix characters of 1, 2, 3 and 4 bytes, so byte offsets cannot be worked out from a
  // character position without walking the text.
  const std::vector<std::string> pieces = {"a", "-", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "ab"};
  // The fixed seed repeats the same number sequence on each run, so the round and step in the
  // trace lead back to a failure.
  std::mt19937 random(20240229u);
  for (int round = 0; round < 20; ++round) {
    std::string bytes;
    for (int i = 0; i < 60; ++i) bytes += pieces[random() % pieces.size()];
    CATUnicodeString s(bytes);
    const CATUnicodeString sub(pieces[random() % pieces.size()] + pieces[random() % pieces.size()]);
    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE(testing::Message() << "round " << round << " step " << step);
      // Taken before the switch, so in each step the copy holds the text as it was before any
      // change made there. A fault left behind by a change shows up in a later step's comparison.
      const CATUnicodeString fresh(s.StdString());  // knows nothing of earlier calls
      const int n = fresh.GetLengthInChar();
      // Gives -1 to n + 1, so positions before the start, at the end and one past it are drawn as
      // well. The n + 3 keeps the divisor above zero for an empty text.
      const int pos = static_cast<int>(random() % static_cast<unsigned>(n + 3)) - 1;
      switch (random() % 7) {
        case 0: ASSERT_EQ(s[pos], fresh[pos]); break;
        case 1: ASSERT_EQ(s.SubString(pos, 3), fresh.SubString(pos, 3)); break;
        case 2: ASSERT_EQ(s.SearchSubString(sub, pos), fresh.SearchSubString(sub, pos)); break;
        case 3:
          ASSERT_EQ(s.SearchSubString(sub, pos, CATUnicodeString::CATSearchModeBackward),
                    fresh.SearchSubString(sub, pos, CATUnicodeString::CATSearchModeBackward));
          break;
        case 4: ASSERT_EQ(s.GetLengthInChar(), n); break;
        case 5:
          // A change now and then; the string must forget what it remembered of the old text.
          if (random() % 4 == 0) s.Insert(pos, pieces[random() % pieces.size()].c_str());
          else if (random() % 3 == 0) s.Remove(pos, 2);
          else s.Append(pieces[random() % pieces.size()].c_str());
          break;
        default: {
          // The new owner must answer for the text at once, and the emptied source must not keep a
          // length or position of it. Moving back lets the round go on with the same text.
          CATUnicodeString moved(std::move(s));
          ASSERT_EQ(moved[pos], fresh[pos]);
          ASSERT_EQ(s.GetLengthInChar(), 0);  // NOLINT: a moved-from string is empty
          s = std::move(moved);
          break;
        }
      }
    }
  }
}

TEST(UnicodeString, EveryHitOfASubStringIsFoundForwardAndBackward) {
  std::string bytes;
  std::vector<int> expected;
  // Both branches add two characters, so the piece of round i starts at character 2 * i. Hits come
  // at i = 3, 10, 17 and so on, which is 6, 20, 34. The filler ends in é, so a hit is preceded by
  // an é that is not followed by x.
  for (int i = 0; i < 50; ++i) {
    if (i % 7 == 3) {
      expected.push_back(i * 2);
      bytes += "\xC3\xA9x";  // the searched "éx", two characters
    } else {
      bytes += "\xE6\x97\xA5\xC3\xA9";  // two characters
    }
  }
  const CATUnicodeString s(bytes), sub("\xC3\xA9x");
  std::vector<int> forward;
  for (int p = s.SearchSubString(sub); p >= 0; p = s.SearchSubString(sub, p + 1)) forward.push_back(p);
  EXPECT_EQ(forward, expected);
  std::vector<int> backward;
  // A backward start of -1 means the end of the text, so going on from a hit at 0 with p - 1 would
  // start over and never finish; the condition ends the loop there instead.
  for (int p = s.SearchSubString(sub, -1, CATUnicodeString::CATSearchModeBackward); p >= 0;
       p = p == 0 ? -1 : s.SearchSubString(sub, p - 1, CATUnicodeString::CATSearchModeBackward))
    backward.insert(backward.begin(), p);
  EXPECT_EQ(backward, expected);
}

TEST(UnicodeString, ReplaceSubStringEveryOccurrenceAndByPosition) {
  CATUnicodeString s("x\xE2\x86\x92y\xE2\x86\x92z");  // x→y→z
  // Each arrow of three bytes becomes two ASCII characters: the text shrinks in bytes but grows
  // from 5 to 7 characters. Length and ASCII state must both follow the change.
  EXPECT_EQ(s.ReplaceSubString("\xE2\x86\x92", "->"), 2);
  EXPECT_EQ(s, "x->y->z");
  EXPECT_TRUE(s.IsAscii());
  EXPECT_EQ(s.GetLengthInChar(), 7);

  // An empty searched text matches nowhere, rather than between every two characters, and leaves
  // the text alone.
  EXPECT_EQ(s.ReplaceSubString("", "!"), 0);
  EXPECT_EQ(s.ReplaceSubString("q", "!"), 0);
  EXPECT_EQ(s, "x->y->z");

  // Replacement text that holds the searched text is not searched again.
  CATUnicodeString t("aXa");
  EXPECT_EQ(t.ReplaceSubString("a", "aa"), 2);
  EXPECT_EQ(t, "aaXaa");

  CATUnicodeString u("\xC3\xA4\xC3\xB6\xC3\xBC");  // äöü
  // This overload takes a character position and count: character 1 is ö, whose two bytes start at
  // byte 2.
  u.ReplaceSubString(1, 1, "oe");
  EXPECT_EQ(u, "\xC3\xA4oe\xC3\xBC");
  EXPECT_EQ(u.GetLengthInChar(), 4);
  u.Remove(0, 1);
  EXPECT_EQ(u, "oe\xC3\xBC");
  u.Insert(2, "\xE2\x82\xAC");  // €
  EXPECT_EQ(u, "oe\xE2\x82\xAC\xC3\xBC");
}

TEST(UnicodeString, StripModes) {
  struct Case {
    const char* text;
    CATUnicodeString::CATStripMode mode;
    CATUnicodeChar ch;
    const char* expected;
  } cases[] = {
      {"  a b  ", CATUnicodeString::CATStripModeLeading, ' ', "a b  "},
      {"  a b  ", CATUnicodeString::CATStripModeTrailing, ' ', "  a b"},
      {"  a b  ", CATUnicodeString::CATStripModeBoth, ' ', "a b"},
      {"     ", CATUnicodeString::CATStripModeBoth, ' ', ""},
      {"xxaxbxx", CATUnicodeString::CATStripModeBoth, 'x', "axb"},
      {"\xC3\xA9\xC3\xA9" "a\xC3\xA9", CATUnicodeString::CATStripModeLeading, CATUnicodeChar(0xE9), "a\xC3\xA9"},
      {"\xC3\xA9\xC3\xA9" "a\xC3\xA9", CATUnicodeString::CATStripModeTrailing, CATUnicodeChar(0xE9),
       "\xC3\xA9\xC3\xA9" "a"},
      {"\xC3\xA9 ", CATUnicodeString::CATStripModeBoth, ' ', "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    CATUnicodeString r = CATUnicodeString(c.text).Strip(c.mode, c.ch);
    EXPECT_EQ(r, c.expected) << "[" << c.text << "] mode " << c.mode;
    // The result must report the same ASCII state as a string built directly from the expected
    // text.
    EXPECT_EQ(r.IsAscii(), CATUnicodeString(c.expected).IsAscii()) << c.text;
  }
  // Without arguments, blanks are removed at both ends.
  EXPECT_EQ(CATUnicodeString("  x ").Strip(), "x");
}

TEST(UnicodeString, CaseMappingOfAsciiAndLatin1Letters) {
  CATUnicodeString up("stra\xC3\x9F" "e \xC3\xA0\xC3\xA9\xC3\xA7 \xC3\xB7 \xC3\xBF abc \xE6\x97\xA5");
  up.ToUpper();
  // ß, ÿ, ÷ and the CJK character have no Latin-1 capital and stay.
  EXPECT_EQ(up, "STRA\xC3\x9F" "E \xC3\x80\xC3\x89\xC3\x87 \xC3\xB7 \xC3\xBF ABC \xE6\x97\xA5");

  // × (U+00D7) lies among the Latin-1 capitals, 0x20 below ÷, but is no letter. A mapping that
  // just added 0x20 over the whole range would turn it into ÷.
  CATUnicodeString low("\xC3\x80\xC3\x89\xC3\x8E ABC \xC3\x96\xC3\x97 \xC3\x9F");
  low.ToLower();
  EXPECT_EQ(low, "\xC3\xA0\xC3\xA9\xC3\xAE abc \xC3\xB6\xC3\x97 \xC3\x9F");

  CATUnicodeString ascii("MiXeD 123");
  ascii.ToLower();
  EXPECT_EQ(ascii, "mixed 123");
  ascii.ToUpper();
  EXPECT_EQ(ascii, "MIXED 123");
}

TEST(UnicodeString, NumbersToTextAndBack) {
  CATUnicodeString s;
  // A successful call returns 1 and replaces what the string held, so one string serves for the
  // whole sequence.
  EXPECT_EQ(s.BuildFromNum(-1234567), 1);
  EXPECT_EQ(s, "-1234567");
  EXPECT_EQ(s.BuildFromNum(3.25), 1);
  EXPECT_EQ(s, "3.25");
  EXPECT_EQ(s.BuildFromNum(2.5, "%.3f"), 1);
  EXPECT_EQ(s, "2.500");
  EXPECT_EQ(s.BuildFromNum(255, "%04X"), 1);
  EXPECT_EQ(s, "00FF");
  EXPECT_EQ(s.BuildFromNum(1234567890123LL), 1);
  EXPECT_EQ(s, "1234567890123");
  // Longer than any small buffer.
  EXPECT_EQ(s.BuildFromNum(1.0, "%0300.1f"), 1);
  // The width 300 pads "1.0" with zeros on the left; the result must not be cut.
  EXPECT_EQ(s.GetLengthInChar(), 300);

  int i = 7;
  EXPECT_EQ(CATUnicodeString("  42 ").ConvertToNum(&i), 1);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(CATUnicodeString("abc").ConvertToNum(&i), 0);
  EXPECT_EQ(i, 42);  // unchanged
  EXPECT_EQ(CATUnicodeString("").ConvertToNum(&i), 0);
  double d = 0;
  EXPECT_EQ(CATUnicodeString("-0.125").ConvertToNum(&d), 1);
  EXPECT_DOUBLE_EQ(d, -0.125);
  long long ll = 0;
  EXPECT_EQ(CATUnicodeString("9000000000").ConvertToNum(&ll), 1);
  EXPECT_EQ(ll, 9000000000LL);
  EXPECT_EQ(CATUnicodeString("1").ConvertToNum(static_cast<int*>(nullptr)), 0);
}

// A number out of the range of its type reads as no number (sscanf would wrap it or worse);
// what fits reads as before.
TEST(UnicodeString, ConvertToNumRefusesNumbersOutOfRange) {
  // A count of 0 goes with the value 7, which v holds before the call: a refused text must leave
  // the target alone. "4294967296" matters because its low 32 bits are zero and would pass as 0 if
  // cut to an int. %i picks the base from the prefix, so "017" is 15, and "%3d" stops after three
  // digits and ignores the rest. Formats with no conversion, two conversions or one of another
  // type give 0.
  struct IntCase {
    const char* text;
    const char* format;
    int count;
    int value;
  } ints[] = {
      {"2147483647", "%d", 1, INT_MAX},     {"-2147483648", "%d", 1, INT_MIN},
      {"2147483648", "%d", 0, 7},           {"-2147483649", "%d", 0, 7},
      {"99999999999999999999", "%d", 0, 7}, {"4294967296", "%d", 0, 7},
      {" +12 ", "%d", 1, 12},               {"-0", "%d", 1, 0},
      {"0x7fffffff", "%i", 1, INT_MAX},     {"0x80000000", "%i", 0, 7},
      {"017", "%i", 1, 15},                 {"-0x10", "%i", 1, -16},
      {"ff", "%x", 1, 255},                 {"123456", "%3d", 1, 123},
      {"n=5", "n=%d", 1, 5},                {"5 6", "%d %d", 0, 7},
      {"12", "%s", 0, 7},                   {"12", "no conversion", 0, 7},
      {"  ", "%d", 0, 7},                   {"-", "%d", 0, 7},
  };
  for (const IntCase& c : ints) {
    int v = 7;
    EXPECT_EQ(CATUnicodeString(c.text).ConvertToNum(&v, c.format), c.count) << c.text << " " << c.format;
    EXPECT_EQ(v, c.value) << c.text << " " << c.format;
  }

  unsigned int u = 7;
  EXPECT_EQ(CATUnicodeString("4294967295").ConvertToNum(&u), 1);
  EXPECT_EQ(u, 4294967295u);
  // Negative texts are refused for unsigned targets. Taken modulo 2^32, "-1" would become
  // 4294967295 and "-4294967295" would become 1, both looking like valid numbers.
  for (const char* text : {"4294967296", "-1", "-4294967295"}) {
    u = 7;
    EXPECT_EQ(CATUnicodeString(text).ConvertToNum(&u), 0) << text;
    EXPECT_EQ(u, 7u) << text;
  }

  long long ll = 7;
  EXPECT_EQ(CATUnicodeString("-9223372036854775808").ConvertToNum(&ll), 1);
  EXPECT_EQ(ll, LLONG_MIN);
  EXPECT_EQ(CATUnicodeString("9223372036854775807").ConvertToNum(&ll), 1);
  EXPECT_EQ(ll, LLONG_MAX);
  EXPECT_EQ(CATUnicodeString("9223372036854775808").ConvertToNum(&ll), 0);
  EXPECT_EQ(CATUnicodeString("-9223372036854775809").ConvertToNum(&ll), 0);
  // Still the value of the last successful read; both refused texts lie just one outside the
  // range.
  EXPECT_EQ(ll, LLONG_MAX);
  long l = 7;
  // This is 2^64, out of range whether long has 32 or 64 bits.
  EXPECT_EQ(CATUnicodeString("18446744073709551616").ConvertToNum(&l), 0);
  EXPECT_EQ(l, 7);

  // Overflow and underflow differ: 1e309 is refused and leaves 7, while 1e-400, too small for a
  // double, counts as read and gives 0.
  struct DoubleCase {
    const char* text;
    const char* format;
    int count;
    double value;
  } doubles[] = {
      {"1e308", "%lf", 1, 1e308}, {"1e309", "%lf", 0, 7},    {"-1e309", "%le", 0, 7},
      {"2.5e-3", "%le", 1, 0.0025}, {"1e-400", "%lf", 1, 0}, {"12", "%d", 0, 7},
      {"x", "%lf", 0, 7},
  };
  for (const DoubleCase& c : doubles) {
    double d = 7;
    EXPECT_EQ(CATUnicodeString(c.text).ConvertToNum(&d, c.format), c.count) << c.text << " " << c.format;
    EXPECT_DOUBLE_EQ(d, c.value) << c.text << " " << c.format;
  }
}

// Sets the numeric conventions of the whole process to a locale with a decimal comma.
class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null locale only asks for the current name. It is copied into a string because later
    // setlocale calls may overwrite the returned buffer.
    m_old = std::setlocale(LC_NUMERIC, nullptr);
    // Locale names differ between systems; the first one installed is used.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"}) {
      if (std::setlocale(LC_NUMERIC, name)) {
        m_set = true;
        break;
      }
    }
    if (!m_set) QKT_SKIP_OR_FAIL_IN_CI("no locale with a decimal comma is installed (./run setup makes de_DE.UTF-8)");
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, m_old.c_str()); }

  // Formats through the C library, which follows the locale in effect, and so shows whether the
  // decimal comma is active.
  static std::string Printf(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }

  std::string m_old;
  bool m_set = false;
};

TEST_F(CommaLocale, NumberTextsDoNotFollowTheProcessLocale) {
  // Without the comma in effect the checks below would pass and prove nothing, so the test stops
  // here.
  ASSERT_EQ(Printf(3.25), "3,25");  // the locale is in effect
  CATUnicodeString s;
  s.BuildFromNum(3.25);
  EXPECT_EQ(s, "3.25");
  double d = 0;
  EXPECT_EQ(CATUnicodeString("1.5").ConvertToNum(&d), 1);
  EXPECT_DOUBLE_EQ(d, 1.5);
  // The process's own locale is still in place afterwards.
  EXPECT_EQ(Printf(3.25), "3,25");
}

TEST_F(CommaLocale, NumberTextsDoNotFollowTheThreadLocale) {
  // Takes the name of the locale SetUp chose, so this must come before the process locale is set
  // to "C" below. From then on just the thread's locale has the comma.
  locale_t comma = newlocale(LC_NUMERIC_MASK, std::setlocale(LC_NUMERIC, nullptr), static_cast<locale_t>(0));
  ASSERT_NE(comma, static_cast<locale_t>(0));
  std::setlocale(LC_NUMERIC, "C");
  locale_t previous = uselocale(comma);
  CATUnicodeString s;
  s.BuildFromNum(0.5);
  double d = 0;
  int n = CATUnicodeString("0.75").ConvertToNum(&d);
  // Taken while the thread locale is still meant to be active: "0,5" shows that neither conversion
  // left another locale behind.
  std::string after = Printf(0.5);
  // The thread must leave the locale before it is freed, since freeing one in use is undefined.
  // The results are checked after that, with the thread's former locale back in place.
  uselocale(previous);
  freelocale(comma);
  EXPECT_EQ(s, "0.5");
  EXPECT_EQ(n, 1);
  EXPECT_DOUBLE_EQ(d, 0.75);
  EXPECT_EQ(after, "0,5");
}

}  // namespace

/*
 * Helpers for CATIA strings: lists joined to and split from one text, XML escapes, character
 * checks and instance names. The work is done on the UTF-8 bytes of the strings, and results are
 * turned back into CATUnicodeString. The two conversions for brace lists such as {a}{b} are thin
 * layers over the general split and join, with }{ as separator and the outer braces as leading and
 * trailing characters. No state is kept between calls.
 */
#include "QKTStringUtil.h"
#include "QKTXmlWriter.h"

#include <cstdio>
#include <string>

#include "QKTFailureChecks.h"

namespace {

// Replaces every occurrence from left to right; inserted text is not searched again.
void ReplaceAll(std::string& ioText, const std::string& iOld, const std::string& iNew) {
  // The result is built in a second string, and pos marks the end of the last match in the input.
  // Replacing "ab" by "x" in "1ab2ab" copies "1", adds "x", copies "2", adds "x" and gives "1x2x".
  // iOld must not be empty, since pos advances by its length.
  std::string out;
  size_t pos = 0;
  for (size_t hit = ioText.find(iOld); hit != std::string::npos; hit = ioText.find(iOld, pos)) {
    out.append(ioText, pos, hit - pos);
    out += iNew;
    pos = hit + iOld.size();
  }
  // After a match pos is at least the length of iOld, so zero means that nothing was found and the
  // text can stay as it is.
  if (pos == 0) return;
  out.append(ioText, pos, std::string::npos);
  ioText.swap(out);
}

bool IsAllowedFileNameChar(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  switch (c) {
    case ' ': case '#': case '$': case '%': case '&': case '\'': case '(': case ')': case '+': case ',':
    case '-': case '.': case ';': case '=': case '@': case '[': case ']': case '^': case '_': case '`':
    case '{': case '}': case '~':
      return true;
    default:
      return false;
  }
}

// The default character stands for "no such character": the split and the join leave out the
// leading or trailing step when they are given it.
const CATUnicodeChar kNoChar;

}  // namespace

CATUnicodeString QKTStringUtil::IntText(int iValue) {
  CATUnicodeString usText;
  usText.BuildFromNum(iValue);
  return usText;
}

// Locate gives 0 for a string that is not in the list, as positions start at 1. A NULL list is
// ignored, and the order of first insertion is kept.
void QKTStringUtil::SetAdd(const CATUnicodeString& iString, CATListValCATUnicodeString* pList) {
  QKTDebugUtil debug("QKTStringUtil::SetAdd", 0);
  if (pList && pList->Locate(iString) == 0) pList->Append(iString);
}

// Strips the outer characters, then cuts at each separator. "{a}{b}" with separator "}{" and the
// two braces becomes "a}{b" and then the entries "a" and "b". Separators side by side give empty
// entries.
HRESULT QKTStringUtil::ConvertStringToList(const CATUnicodeString& iString, const CATUnicodeString& iSeparator,
                                           CATListValCATUnicodeString* pConvertedList,
                                           const CATUnicodeChar& iLeadingChar, const CATUnicodeChar& iTrailingChar) {
  QKTDebugUtil debug("QKTStringUtil::ConvertStringToList", 0);
  QKT_ASSERT(pConvertedList != NULL);
  pConvertedList->RemoveAll();
  CATUnicodeString usText(iString);
  if (iLeadingChar != kNoChar) usText = usText.Strip(CATUnicodeString::CATStripModeLeading, iLeadingChar);
  if (iTrailingChar != kNoChar) usText = usText.Strip(CATUnicodeString::CATStripModeTrailing, iTrailingChar);
  // UTF-8 is searched byte-wise: a separator found in it always starts at a character.
  const std::string& text = usText.StdString();
  const std::string& sep = iSeparator.StdString();
  size_t pos = 0;
  // An empty separator would match everywhere without moving on, so the text is then kept as a
  // single entry.
  if (!sep.empty()) {
    for (size_t hit = text.find(sep); hit != std::string::npos; hit = text.find(sep, pos)) {
      pConvertedList->Append(CATUnicodeString(text.substr(pos, hit - pos)));
      pos = hit + sep.size();
    }
  }
  // The rest after the last separator is appended even when it is empty: "a;" split at ";" gives
  // "a" and "", and an empty text gives one empty entry, not an empty list.
  pConvertedList->Append(CATUnicodeString(text.substr(pos)));
  QKT_RETURN_OK;
}

HRESULT QKTStringUtil::ConvertListToString(const CATListValCATUnicodeString& iStringList,
                                           const CATUnicodeString& iSeparator, CATUnicodeString* pusConvertedString,
                                           const CATUnicodeChar& iLeadingChar, const CATUnicodeChar& iTrailingChar) {
  QKTDebugUtil debug("QKTStringUtil::ConvertListToString", 0);
  QKT_ASSERT(pusConvertedString != NULL);
  *pusConvertedString = "";
  // An empty list gives an empty string without the leading and trailing characters, so it does
  // not read like a list that holds one empty entry, which gives "{}" with braces.
  if (iStringList.Size() == 0) QKT_RETURN_OK;
  std::string text;
  if (iLeadingChar != kNoChar) text += CATUnicodeString(iLeadingChar).StdString();
  for (int i = 1; i <= iStringList.Size(); ++i) {
    // The separator goes between entries only: "a" and "b" with "}{" and the outer braces give
    // "{a}{b}". Entries are not escaped, so one that contains the separator comes back from
    // ConvertStringToList as two.
    if (i > 1) text += iSeparator.StdString();
    text += iStringList[i].StdString();
  }
  if (iTrailingChar != kNoChar) text += CATUnicodeString(iTrailingChar).StdString();
  *pusConvertedString = CATUnicodeString(std::move(text));
  QKT_RETURN_OK;
}

HRESULT QKTStringUtil::ConvertListToString(const CATListValCATUnicodeString& StringList, int MaxSize,
                                           CATUnicodeString* pusString) {
  QKTDebugUtil debug("QKTStringUtil::ConvertListToString", 0);
  // Unlike the overload with a separator, this one demands at least one entry.
  QKT_ASSERT(StringList.Size() > 0);
  QKT_ASSERT(MaxSize > 0);
  QKT_ASSERT(pusString != NULL);
  std::string text;
  const int n = StringList.Size();
  for (int i = 1; i <= n; ++i) {
    text += StringList[i].StdString();
    if (i < n) text += "\n";
    if (i > MaxSize) {
      text += "...";
      break;
    }
  }
  *pusString = CATUnicodeString(std::move(text));
  QKT_RETURN_OK;
}

HRESULT QKTStringUtil::ConvertDisplayStringToXmlString(CATUnicodeString* pusString) {
  QKTDebugUtil debug("QKTStringUtil::ConvertDisplayStringToXmlString", 0);
  QKT_ASSERT(pusString != NULL);
  *pusString = QKTXmlWriter::Escape(*pusString);
  QKT_RETURN_OK;
}

HRESULT QKTStringUtil::ConvertXmlStringToDisplayString(CATUnicodeString* pusString) {
  QKTDebugUtil debug("QKTStringUtil::ConvertXmlStringToDisplayString", 0);
  QKT_ASSERT(pusString != NULL);
  std::string text = pusString->StdString();
  ReplaceAll(text, "&amp;", "&");
  ReplaceAll(text, "&lt;", "<");
  ReplaceAll(text, "&gt;", ">");
  ReplaceAll(text, "&quot;", "\"");
  *pusString = CATUnicodeString(std::move(text));
  QKT_RETURN_OK;
}

HRESULT QKTStringUtil::CheckForInvalidCharacters(const CATUnicodeString& iString,
                                                 unsigned char* pbContainsInvalidCharacters) {
  QKTDebugUtil debug("QKTStringUtil::CheckForInvalidCharacters", 0);
  QKT_ASSERT(pbContainsInvalidCharacters != NULL);
  *pbContainsInvalidCharacters = 0;
  // Every byte of a character outside 7-bit ASCII is above 0x7F, so a byte test suffices.
  const std::string& text = iString.StdString();
  // The answer does not depend on the direction of the search, which ends at the first refused
  // byte. An empty string contains none and passes.
  for (size_t i = text.size(); i > 0; --i) {
    if (!IsAllowedFileNameChar(static_cast<unsigned char>(text[i - 1]))) {
      *pbContainsInvalidCharacters = 1;
      break;
    }
  }
  QKT_RETURN_OK;
}

CATUnicodeString QKTStringUtil::FirstControlCharacter(const CATUnicodeString& iString) {
  // Every byte of a character outside 7-bit ASCII is above 0x7F, so a byte test suffices.
  for (unsigned char c : iString.StdString()) {
    // Tab, line feed and carriage return are allowed although they lie below 0x20; 0x7F is refused
    // although it lies above.
    if ((c >= 0x20 && c != 0x7F) || c == '\t' || c == '\n' || c == '\r') continue;
    char code[8];
    // Only values below 0x80 get here, so the text is six characters and a terminator, which fits
    // the buffer: the byte 0x07 gives "U+0007".
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return CATUnicodeString(code);
  }
  // An empty result means that no control character was found.
  return CATUnicodeString();
}

HRESULT QKTStringUtil::GetInstanceNameFromInstanceInfoString(const CATUnicodeString& iInstanceInfo,
                                                             CATUnicodeString* pusInstanceName) {
  QKTDebugUtil debug("QKTStringUtil::GetInstanceNameFromInstanceInfoString", 0);
  QKT_ASSERT(pusInstanceName != NULL);
  const std::string& info = iInstanceInfo.StdString();
  // The cut is made at the first slash: "P/P.1" gives "P.1", "a/b/c" gives "b/c", and "a/" gives
  // an empty name. A text without a slash is taken as the name itself.
  size_t slash = info.find('/');
  *pusInstanceName = slash == std::string::npos ? iInstanceInfo : CATUnicodeString(info.substr(slash + 1));
  QKT_RETURN_OK;
}

HRESULT QKTStringUtil::GetInstanceNamesFromInstanceInfos(const CATListValCATUnicodeString& iInstanceInfos,
                                                         CATListValCATUnicodeString* pInstanceNameList) {
  QKTDebugUtil debug("QKTStringUtil::GetInstanceNamesFromInstanceInfos", 0);
  QKT_ASSERT(pInstanceNameList != NULL);
  pInstanceNameList->RemoveAll();
  // One name is appended for each input, empty and repeated ones included, so positions in both
  // lists correspond.
  for (int i = 1; i <= iInstanceInfos.Size(); ++i) {
    CATUnicodeString usName;
    HRESULT hr = GetInstanceNameFromInstanceInfoString(iInstanceInfos[i], &usName);
    QKT_CHECK_HR(hr, "GetInstanceNameFromInstanceInfoString");
    pInstanceNameList->Append(usName);
  }
  QKT_RETURN_OK;
}

HRESULT QKTStringUtil::ConvertQktInfoListAttrString(const CATUnicodeString& iString,
                                                    CATListValCATUnicodeString* pConvertedList) {
  QKTDebugUtil debug("QKTStringUtil::ConvertQktInfoListAttrString", 0);
  QKT_ASSERT(pConvertedList != NULL);
  // Outer blanks have to go first, because the braces are stripped only at the very ends of the
  // text. Blanks inside the braces belong to the entries and stay.
  CATUnicodeString usText = iString.Strip(CATUnicodeString::CATStripModeBoth, CATUnicodeChar(' '));
  HRESULT hr = ConvertStringToList(usText, "}{", pConvertedList, CATUnicodeChar('{'), CATUnicodeChar('}'));
  QKT_CHECK_HR(hr, "ConvertStringToList");
  QKT_RETURN_OK;
}

HRESULT QKTStringUtil::ConvertQktInfoStringList(const CATListValCATUnicodeString& iStringList,
                                                CATUnicodeString* pusConvertedString) {
  QKTDebugUtil debug("QKTStringUtil::ConvertQktInfoStringList", 0);
  QKT_ASSERT(pusConvertedString != NULL);
  // The counterpart of ConvertQktInfoListAttrString: the same separator and braces must be used in
  // both, or a stored list cannot be read back.
  HRESULT hr = ConvertListToString(iStringList, "}{", pusConvertedString, CATUnicodeChar('{'), CATUnicodeChar('}'));
  QKT_CHECK_HR(hr, "ConvertListToString");
  QKT_RETURN_OK;
}

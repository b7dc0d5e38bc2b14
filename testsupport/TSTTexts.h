// Lists of texts as std::vector<std::string>, so that a test compares a whole list in one
// EXPECT_EQ and gtest prints both sides in full when they differ.
//
// Takes the host's list of texts (CATListValCATUnicodeString, also spelt
// CATListOfCATUnicodeString), a vector of texts (an error's NLS parameters, say) and a plain
// array of texts (the out-parameters of a getter that fills several at once). Each text comes
// out as its UTF-8 bytes, in list order; an empty list gives an empty vector.
#ifndef TSTTexts_h
#define TSTTexts_h

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

inline std::vector<std::string> TSTTexts(const CATListValCATUnicodeString& iList) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(iList.Size()));
  for (int i = 1; i <= iList.Size(); ++i) texts.push_back(iList[i].StdString());
  return texts;
}

inline std::vector<std::string> TSTTexts(const std::vector<CATUnicodeString>& iList) {
  std::vector<std::string> texts;
  texts.reserve(iList.size());
  for (const CATUnicodeString& text : iList) texts.push_back(text.StdString());
  return texts;
}

template <size_t N>
std::vector<std::string> TSTTexts(const CATUnicodeString (&iTexts)[N]) {
  std::vector<std::string> texts;
  texts.reserve(N);
  for (const CATUnicodeString& text : iTexts) texts.push_back(text.StdString());
  return texts;
}

// How many of the lines hold the text (a message that must be listed exactly once, say).
inline size_t TSTCountLinesHolding(const std::vector<std::string>& iLines, const std::string& iText) {
  return static_cast<size_t>(std::count_if(iLines.begin(), iLines.end(), [&iText](const std::string& iLine) {
    return iLine.find(iText) != std::string::npos;
  }));
}

#endif

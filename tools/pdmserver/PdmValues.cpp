// The values of the stateful PDM service's requests and answers: lists of name-value pairs, the
// "a" attributes of request elements, the lists of "QktInfo" entries and hex texts.
#include "PdmStatefulImpl.h"

namespace pdmserver {
namespace stateful {

std::string HexOf(const std::string& iText) { return PdmHex(iText.data(), iText.size()); }

const std::string* Find(const PdmPairs& iPairs, const std::string& iName) {
  for (const auto& [name, value] : iPairs)
    if (name == iName) return &value;
  return nullptr;
}

// The "a" children of an element by name (the last of equal names wins).
PdmPairs AttributesOf(const xmlNode* iElement) {
  PdmPairs pairs;
  PdmPairsSetter set(pairs);
  for (xmlNode* a : PdmChildren(iElement, "a")) set.Set(PdmAttr(a, "name"), PdmText(a));
  return pairs;
}

// The value of one "a" child of an element; none when it has no such child.
std::optional<std::string> AttributeOf(const xmlNode* iElement, const std::string& iName) {
  std::optional<std::string> value;
  for (xmlNode* a : PdmChildren(iElement, "a"))
    if (PdmAttr(a, "name") == iName) value = PdmText(a);
  return value;
}

// The "a" elements anywhere below an element, by name.
void AllAttributesInto(const xmlNode* iElement, PdmPairsSetter& ioPairs) {
  for (xmlNode* c : PdmChildren(iElement)) {
    if (PdmIs(c, "a")) ioPairs.Set(PdmAttr(c, "name"), PdmText(c));
    else AllAttributesInto(c, ioPairs);
  }
}
void AllAttributes(const xmlNode* iElement, PdmPairs& oPairs) {
  PdmPairsSetter pairs(oPairs);
  AllAttributesInto(iElement, pairs);
}

namespace {
// The pieces of a text between the separators (a text without one is one piece).
std::vector<std::string> SplitOn(const std::string& iText, const std::string& iSeparator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = iText.find(iSeparator, start);
    parts.push_back(iText.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + iSeparator.size();
  }
  return parts;
}
}  // namespace

std::vector<std::string> SplitBar(const std::string& iText) { return SplitOn(iText, "|"); }

// A list value of "QktInfo": {a}{b}{c}; a text without braces is a list of one.
std::vector<std::string> SplitList(const std::string& iText) {
  // Blanks around the list, then the braces at its ends, go (each end cut once).
  std::string text;
  size_t first = iText.find_first_not_of(' '), last = iText.find_last_not_of(' ');
  if (first != std::string::npos) {
    first = iText.find_first_not_of('{', first);
    last = iText.find_last_not_of('}', last);
    if (first != std::string::npos && last != std::string::npos && first <= last) text = iText.substr(first, last - first + 1);
  }
  return SplitOn(text, "}{");
}

// The items of a list as a request names instances in it: each "{...}" group, whatever stands
// between them (the add-in joins the instances of one relation that a delete names with blanks:
// "{a} {b}"); a text without braces is a list of one.
std::vector<std::string> RequestList(const std::string& iText) {
  if (iText.find('{') == std::string::npos) return {iText};
  std::vector<std::string> items;
  for (size_t open = iText.find('{'); open != std::string::npos; open = iText.find('{', open + 1)) {
    const size_t close = iText.find('}', open + 1);
    if (close == std::string::npos) break;
    items.push_back(iText.substr(open + 1, close - open - 1));
    open = close;
  }
  return items;
}

std::string JoinList(const std::vector<std::string>& iParts) {
  std::string text;
  for (const std::string& part : iParts) text += "{" + part + "}";
  return text;
}

}  // namespace stateful
}  // namespace pdmserver

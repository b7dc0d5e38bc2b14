/*
 * Reads a text script of canned answers and picks the one that fits a request. Load reads the file
 * and hands its text to Parse, which turns each [operation] section into a rule and the key =
 * value lines below it into that rule's fields. Find then chooses among the stored rules by
 * operation, function name and contained text, and counts each use, so its answer depends on the
 * calls made before. FunctionNameOf takes the function name out of a request's XML.
 */
#include "PdmScript.h"

#include "PdmXml.h"

#include <sys/stat.h>

#include <charconv>
#include <fstream>
#include <iterator>

namespace pdmserver {

namespace {

// Largest script, and largest file a script names for a return text.
constexpr std::streamoff kMaxFileBytes = 64 * 1024 * 1024;

// The carriage return counts as a blank, so a script with CRLF line ends reads like one with LF. A
// text of blanks alone gives an empty string.
std::string Trim(const std::string& iText) {
  const char* blanks = " \t\r";
  size_t b = iText.find_first_not_of(blanks);
  if (b == std::string::npos) return std::string();
  size_t e = iText.find_last_not_of(blanks);
  return iText.substr(b, e - b + 1);
}

// Fails on an unknown escape and on a lone backslash at the end; oText then holds only the part
// before it.
bool Unescape(const std::string& iText, std::string& oText) {
  oText.clear();
  for (size_t i = 0; i < iText.size(); ++i) {
    char c = iText[i];
    if (c != '\\') {
      oText += c;
      continue;
    }
    if (++i == iText.size()) return false;
    switch (iText[i]) {
      case 'n': oText += '\n'; break;
      case 't': oText += '\t'; break;
      case 'r': oText += '\r'; break;
      case '\\': oText += '\\'; break;
      default: return false;
    }
  }
  return true;
}

// The whole text must be a decimal number: "12x", "+5", an empty text and a number too large for
// int all fail. oValue is written only on success.
bool ParseInt(const std::string& iText, int iMax, int& oValue) {
  int v = 0;
  auto [end, ec] = std::from_chars(iText.data(), iText.data() + iText.size(), v);
  if (ec != std::errc() || end != iText.data() + iText.size() || v < 0 || v > iMax) return false;
  oValue = v;
  return true;
}

bool ReadWholeFile(const std::string& iPath, std::string& oText, std::string& oError) {
  std::ifstream in(iPath, std::ios::binary);
  if (!in) {
    oError = "cannot read \"" + iPath + "\"";
    return false;
  }
  // The size is taken by seeking to the end, so that a file over the limit is turned down before
  // any of it is loaded. A failed seek gives -1, which the same test catches.
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxFileBytes) {
    oError = "\"" + iPath + "\" is not a readable file of at most 64 MB";
    return false;
  }
  in.seekg(0);
  oText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool IsRegularFile(const std::string& iPath) {
  struct stat st;
  return ::stat(iPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An absolute name stays as it is; any other is taken relative to the base folder.
std::string Resolve(const std::string& iBaseFolder, const std::string& iName) {
  if (iName.empty() || iName[0] == '/' || iBaseFolder.empty()) return iName;
  return iBaseFolder + "/" + iName;
}

}  // namespace

const std::vector<std::string>& OperationNames() {
  static const std::vector<std::string> names = {
      "invoke",   "query",         "expand",        "answerDialogDP",
      "checkIn",  "checkOut",      "createItem",    "createItemDP",
      "download", "dynamicInvoke", "getFilteredModelsForPartSet",
      "login",    "logout",        "multiExpand",   "synchronizePart",
      "synchronizeSubPart",        "updateItem",    "upload",
      "uploadAndRegister"};
  return names;
}

bool IsOperationName(const std::string& iName) {
  for (const std::string& n : OperationNames())
    if (n == iName) return true;
  return false;
}

std::string FunctionNameOf(const std::string& iRequest) {
  // Read with the XML parser, as the stateful service reads the request it carries out: a text
  // that is no XML document names no function.
  std::string error;
  // The nodes belong to doc, so it must live until the name has been copied into the returned
  // string.
  const PdmXmlDoc doc = PdmParseXml(iRequest, "request", error);
  const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  return PdmAttr(PdmChild(root, "function"), "name");
}

// Not a plain lookup: the rule returned has one of its uses counted, so call it once for each
// request to be answered. The pointer leads into m_rules, and null means that no rule fits.
const PdmRule* PdmScript::Find(const std::string& iOperation, const std::string& iFunction,
                               const std::vector<std::string>& iParts) {
  Entry* best = nullptr;
  int bestScore = -1;
  for (Entry& e : m_rules) {
    const PdmRule& r = e.rule;
    if (r.operation != iOperation) continue;
    // A times of 0 sets no limit. With times = 2, a rule drops out from the third request on and
    // leaves it to the next best one.
    if (r.times > 0 && e.used >= r.times) continue;
    if (!r.function.empty() && r.function != iFunction) continue;
    if (!r.contains.empty()) {
      bool found = false;
      // The text must lie within a single part; one that runs across two parts does not match.
      for (const std::string& part : iParts) found = found || part.find(r.contains) != std::string::npos;
      if (!found) continue;
    }
    // A function weighs more than a contained text: both give 3, the function alone 2, the text
    // alone 1, neither 0. As only a higher score replaces the best, the earlier rule wins a tie.
    int score = (r.function.empty() ? 0 : 2) + (r.contains.empty() ? 0 : 1);
    if (score > bestScore) {
      best = &e;
      bestScore = score;
    }
  }
  if (!best) return nullptr;
  ++best->used;
  return &best->rule;
}

// The rules gather in a local list and join m_rules only after the last line has parsed, so a
// script with an error adds nothing. A further successful call adds its rules after those already
// there.
bool PdmScript::Parse(const std::string& iText, const std::string& iBaseFolder, std::string& oError) {
  std::vector<PdmRule> rules;
  size_t lineNo = 0;
  size_t pos = 0;
  auto fail = [&](const std::string& iWhy) {
    oError = "line " + std::to_string(lineNo) + ": " + iWhy;
    return false;
  };
  while (pos < iText.size()) {
    size_t eol = iText.find('\n', pos);
    std::string line = Trim(iText.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos));
    pos = eol == std::string::npos ? iText.size() : eol + 1;
    // Counted before blank lines and comments are skipped, so that the number in an error is the
    // line's place in the text.
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;

    if (line[0] == '[') {
      // A lone "[" fails here too, which keeps line.size() - 2 below from wrapping around.
      if (line.back() != ']') return fail("a rule starts with [operation]");
      std::string op = Trim(line.substr(1, line.size() - 2));
      if (!IsOperationName(op)) return fail("\"" + op + "\" is no operation of the service");
      rules.emplace_back();
      rules.back().operation = op;
      continue;
    }

    // The first "=" divides the line, so a value may itself contain "=" or "#".
    size_t eq = line.find('=');
    if (eq == std::string::npos) return fail("expected key = value");
    std::string key = Trim(line.substr(0, eq));
    std::string raw = Trim(line.substr(eq + 1));
    if (rules.empty()) return fail("\"" + key + "\" before the first [operation]");
    PdmRule& rule = rules.back();
    std::string value;
    // Unescaping comes after trimming, so blanks written as \t or \n at either end of a value
    // survive.
    if (!Unescape(raw, value)) return fail("bad escape in the value (use \\n, \\t, \\r or \\\\)");

    auto lastAttachment = [&]() -> PdmAttachment* {
      return rule.attachments.empty() ? nullptr : &rule.attachments.back();
    };
    if (key == "function") {
      rule.function = value;
    } else if (key == "contains") {
      rule.contains = value;
    } else if (key == "times") {
      if (!ParseInt(value, 1000000, rule.times)) return fail("times must be a number from 0 to 1000000");
    } else if (key == "return") {
      rule.returnText = value;
    } else if (key == "return-file") {
      // The file is read now and its text taken as it is, without unescaping; later changes to it
      // do not reach the rule. "return" and "return-file" set the same field, so the later line
      // wins.
      std::string text, why;
      if (!ReadWholeFile(Resolve(iBaseFolder, value), text, why)) return fail(why);
      rule.returnText = std::move(text);
    } else if (key == "session") {
      rule.sessionId = value;
    } else if (key == "fault") {
      if (value.empty()) return fail("fault needs the fault string");
      rule.faultString = value;
    } else if (key == "fault-code") {
      if (value.empty()) return fail("fault-code needs a value");
      rule.faultCode = value;
    } else if (key == "fault-detail") {
      rule.faultDetail = value;
    } else if (key == "delay-ms") {
      if (!ParseInt(value, kMaxDelayMs, rule.delayMs))
        return fail("delay-ms must be a number from 0 to " + std::to_string(kMaxDelayMs));
    } else if (key == "attach-text") {
      rule.attachments.emplace_back();
      rule.attachments.back().bytes = value;
    } else if (key == "attach-file") {
      std::string path = Resolve(iBaseFolder, value);
      // Only the path is kept, unlike with return-file: the content is not read here.
      if (!IsRegularFile(path)) return fail("\"" + path + "\" is not a readable file");
      rule.attachments.emplace_back();
      rule.attachments.back().file = path;
    } else if (key == "attach-cut-after") {
      PdmAttachment* a = lastAttachment();
      if (!a) return fail(key + " before attach-text or attach-file");
      int bytes = 0;
      if (!ParseInt(value, 2147483647, bytes)) return fail("attach-cut-after must be a number of bytes");
      a->cutAfter = bytes;
    } else if (key == "attach-id" || key == "attach-type" || key == "attach-options") {
      // These keys describe the attachment begun last in the same rule, so they must follow its
      // attach-text or attach-file line.
      PdmAttachment* a = lastAttachment();
      if (!a) return fail(key + " before attach-text or attach-file");
      (key == "attach-id" ? a->id : key == "attach-type" ? a->type : a->options) = value;
    } else {
      return fail("unknown key \"" + key + "\"");
    }
  }
  for (PdmRule& r : rules) m_rules.push_back(Entry{std::move(r), 0});
  return true;
}

bool PdmScript::Load(const std::string& iPath, std::string& oError) {
  std::string text;
  if (!ReadWholeFile(iPath, text, oError)) return false;
  size_t slash = iPath.rfind('/');
  // Names in the script are relative to its own folder: "a/b.txt" gives "a", "b.txt" gives "." and
  // "/b.txt" gives "/".
  std::string folder = slash == std::string::npos ? std::string(".") : iPath.substr(0, slash == 0 ? 1 : slash);
  if (!Parse(text, folder, oError)) {
    // Parse knows only the line, so the path is put in front here; the errors of ReadWholeFile
    // name it already.
    oError = iPath + ": " + oError;
    return false;
  }
  return true;
}

}  // namespace pdmserver

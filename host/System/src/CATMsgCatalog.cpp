#include "CATMsgCatalog.h"
#include "CATRscCatalog.h"

#include <fstream>
#include <map>
#include <string>

#include "CATDictionary.h"

namespace {

// Keys are looked up by the caller's char pointer, without a std::string made for the look-up.
typedef std::map<std::string, std::string, std::less<>> Catalog;

// Parses `Key = "text";` lines; anything else is skipped. The file is UTF-8.
Catalog ReadCatalog(const std::string& path) {
  Catalog c;
  std::ifstream in(path);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // A byte-order mark (editors on Windows write one) is no part of the first key.
    if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    first = false;
    size_t b = line.find_first_not_of(" \t\r");
    if (b == std::string::npos || line.compare(b, 2, "//") == 0) continue;
    size_t eq = line.find('=', b);
    if (eq == std::string::npos) continue;
    std::string key = line.substr(b, eq - b);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    size_t q = line.find('"', eq);
    if (key.empty() || q == std::string::npos) continue;
    std::string text;
    bool closed = false;
    for (size_t i = q + 1; i < line.size(); ++i) {
      char ch = line[i];
      if (ch == '\\' && i + 1 < line.size()) {
        char n = line[++i];
        text += n == 'n' ? '\n' : n;
      } else if (ch == '"') {
        closed = true;
        break;
      } else {
        text += ch;
      }
    }
    if (closed) c[key] = text;
  }
  return c;
}

std::map<std::string, Catalog, std::less<>>& Catalogs() {
  static std::map<std::string, Catalog, std::less<>> catalogs;
  return catalogs;
}

// The catalog of that name, read on first use (a catalog that cannot be read stays empty).
// Message catalogs are kept under their name, resource catalogs under name + ".CATRsc".
const Catalog& GetCatalog(const char* iName, const char* iExtension = ".CATNls") {
  auto& all = Catalogs();
  std::string key(iName);
  const bool resource = std::string(iExtension) != ".CATNls";
  if (resource) key += iExtension;
  auto it = all.find(key);
  if (it != all.end()) return it->second;
  const std::string name(iName);
  Catalog c;
  if (!name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos)
    c = ReadCatalog(CATGetResourcesPath() + "/msgcatalog/" + name + iExtension);
  return all.emplace(key, std::move(c)).first->second;
}

// The raw text of the key, or null: one look-up of the catalog and one of the key.
const std::string* FindText(const char* iCatalog, const char* iKey, const char* iExtension = ".CATNls") {
  if (!iKey) return nullptr;
  const Catalog& c = GetCatalog(iCatalog ? iCatalog : "", iExtension);
  auto it = c.find(iKey);
  return it == c.end() ? nullptr : &it->second;
}

// The text with /p1 ... /p9 replaced by the parameters.
CATUnicodeString Fill(const std::string& t, const CATUnicodeString* iParams, int iNbParams) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '/' && i + 2 < t.size() + 1 && i + 1 < t.size() && t[i + 1] == 'p' && i + 2 < t.size() &&
        t[i + 2] >= '1' && t[i + 2] <= '9') {
      int n = t[i + 2] - '0';
      if (n <= iNbParams && iParams) out += iParams[n - 1].StdString();
      i += 2;
    } else {
      out += t[i];
    }
  }
  return CATUnicodeString(out);
}

}  // namespace

bool CATMsgCatalog::HasKey(const char* iCatalog, const char* iKey) {
  if (!iCatalog) return false;
  return FindText(iCatalog, iKey) != nullptr;
}

CATUnicodeString CATMsgCatalog::BuildMessage(const char* iCatalog, const char* iKey, const CATUnicodeString* iParams,
                                             int iNbParams, const char* iDefault) {
  const std::string* pText = FindText(iCatalog, iKey ? iKey : "");
  if (!pText) return CATUnicodeString(iDefault ? iDefault : (iKey ? iKey : ""));
  return Fill(*pText, iParams, iNbParams);
}

bool CATMsgCatalog::BuildKnownMessage(const char* iCatalog, const char* iKey, const CATUnicodeString* iParams,
                                      int iNbParams, CATUnicodeString* oMessage) {
  if (!iCatalog || !oMessage) return false;
  const std::string* pText = FindText(iCatalog, iKey);
  if (!pText) return false;
  *oMessage = Fill(*pText, iParams, iNbParams);
  return true;
}

void CATMsgCatalog::Reset() { Catalogs().clear(); }

CATUnicodeString CATRscCatalog::BuildResource(const char* iCatalog, const char* iKey, const CATUnicodeString* iParams,
                                              int iNbParams, const char* iDefault) {
  const std::string* pText = iCatalog ? FindText(iCatalog, iKey, ".CATRsc") : nullptr;
  if (!pText) return CATUnicodeString(iDefault ? iDefault : "");
  return Fill(*pText, iParams, iNbParams);
}

int CATRscCatalog::BuildIntResource(const char* iCatalog, const char* iKey, int iDefault) {
  const CATUnicodeString text = BuildResource(iCatalog, iKey);
  int value = 0;
  if (text.IsNull() || text.ConvertToNum(&value) == 0) return iDefault;
  return value;
}

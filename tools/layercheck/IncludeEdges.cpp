/*
 * Turns the quoted includes of a library's files into edges between modules, and either compares
 * those edges with the accepted list or writes the list from them. The list is read first, because
 * its owner lines help decide which module a library header belongs to. The files of the modules
 * are collected next, and a map from header name to module is completed before the first file is
 * scanned. Headers are looked up by file name alone. Files are visited in sorted order and edges
 * are kept in ordered containers, so the report and the written list stay the same from run to
 * run.
 */
#include "IncludeEdges.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace layercheck {

namespace {

// The including module comes first and the included one second. The order of pairs sorts edges by
// FROM and then by TO, which is also their order in the written list.
typedef std::pair<std::string, std::string> Edge;

struct Module {
  std::string name;                // "QKTBaseUtils.m", or the library folder's name
  std::vector<fs::path> files;     // the files of its src/, sorted
};

struct List {
  std::set<Edge> edges;
  std::map<std::string, std::string> owners;  // header -> module
  std::vector<std::string> ownerLines;        // as written, for a rewrite
};

// The last dot decides and case counts: "a.tab.cpp" is a source name, "a.CPP" and "Makefile" are
// not.
bool IsSourceName(const std::string& iName) {
  const std::string::size_type dot = iName.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string ext = iName.substr(dot);
  return ext == ".cpp" || ext == ".c" || ext == ".h" || ext == ".hpp";
}

// A folder that cannot be opened sets ec and gives an empty result, so a library without
// ProtectedInterfaces/ simply has no such headers. Subfolders are not entered.
std::vector<fs::path> SortedFiles(const fs::path& iDir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(iDir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && IsSourceName(it->path().filename().string())) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}

// The carriage return is stripped too, so a list with CRLF line ends reads like one with plain
// newlines.
std::string Trim(const std::string& iText) {
  const std::string::size_type first = iText.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const std::string::size_type last = iText.find_last_not_of(" \t\r");
  return iText.substr(first, last - first + 1);
}

std::vector<std::string> Words(const std::string& iText) {
  std::istringstream in(iText);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The name in a line `#include "NAME"` (spaces allowed around "#"), else "".
std::string IncludedName(const std::string& iLine) {
  // Blanks are skipped before "#", after it and after "include", and then a quote must follow.
  // Angle brackets therefore give "", and so does "#include_next", whose "_" stands where the
  // quote should be. Text after the closing quote is ignored.
  std::string::size_type i = iLine.find_first_not_of(" \t");
  if (i == std::string::npos || iLine[i] != '#') return "";
  i = iLine.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || iLine.compare(i, 7, "include") != 0) return "";
  i = iLine.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || iLine[i] != '"') return "";
  const std::string::size_type end = iLine.find('"', i + 1);
  if (end == std::string::npos || end == i + 1) return "";
  return iLine.substr(i + 1, end - i - 1);
}

// Goes on after a bad line, so one run names them all. The good lines are in oList even when the
// result is false, and a rewrite relies on that to keep its owner lines.
bool ReadList(const std::string& iPath, List* oList, std::ostream& oStream) {
  std::ifstream in(iPath);
  if (!in) {
    oStream << iPath << ": cannot read the list of include edges\n";
    return false;
  }
  std::string line;
  int number = 0;
  bool ok = true;
  while (std::getline(in, line)) {
    ++number;
    const std::string text = Trim(line);
    if (text.empty() || text[0] == '#') continue;
    const std::vector<std::string> words = Words(text);
    const std::string::size_type arrow = text.find("->");
    if (words.size() == 3 && words[0] == "owner") {
      // When a header is named twice, the later module counts, while both lines are kept for the
      // rewrite.
      oList->owners[words[1]] = words[2];
      oList->ownerLines.push_back(text);
    } else if (arrow != std::string::npos && Words(text.substr(0, arrow)).size() == 1 &&
               Words(text.substr(arrow + 2)).size() == 1) {
      // Each side must be one word, but blanks around the arrow are optional: "A.m->B.m" and "A.m
      // -> B.m" give the same edge.
      oList->edges.insert(Edge(Trim(text.substr(0, arrow)), Trim(text.substr(arrow + 2))));
    } else {
      oStream << iPath << ":" << number << ": not an edge \"FROM -> TO\" nor \"owner HEADER MODULE\"\n";
      ok = false;
    }
  }
  return ok;
}

// The "*.m" modules come in sorted order and the library's own src/ last. The order matters when
// two modules hold a file of the same name, since the later one then takes that name in the
// caller's owner map.
std::vector<Module> FindModules(const fs::path& iLibrary) {
  std::vector<Module> modules;
  std::error_code ec;
  std::vector<fs::path> dirs;
  for (fs::directory_iterator it(iLibrary, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory() && it->path().extension() == ".m" && fs::is_directory(it->path() / "src"))
      dirs.push_back(it->path());
  std::sort(dirs.begin(), dirs.end());
  for (const fs::path& dir : dirs) modules.push_back(Module{dir.filename().string(), SortedFiles(dir / "src")});
  if (fs::is_directory(iLibrary / "src"))
    modules.push_back(Module{iLibrary.filename().string(), SortedFiles(iLibrary / "src")});
  return modules;
}

// The module of a library header: the one with NAME.cpp, else the only one with NAME*.cpp.
std::string OwnerBySource(const std::string& iHeader, const std::vector<Module>& iModules) {
  const std::string stem = fs::path(iHeader).stem().string();
  // A set of modules, so several sources of one module count once. For Schema.h, SchemaRead.cpp
  // and SchemaWrite.cpp in one module give that module. If they lie in two modules the result is
  // "", and the header then needs an owner line.
  std::set<std::string> prefixed;
  for (const Module& module : iModules) {
    for (const fs::path& file : module.files) {
      const std::string name = file.filename().string();
      if (file.extension() != ".cpp") continue;
      if (name == stem + ".cpp") return module.name;
      if (name.compare(0, stem.size(), stem) == 0) prefixed.insert(module.name);
    }
  }
  return prefixed.size() == 1 ? *prefixed.begin() : std::string();
}

}  // namespace

int CheckIncludeEdges(const std::string& iLibraryDir, const std::string& iListFile, bool iWrite,
                      std::ostream& oStream) {
  const fs::path library(iLibraryDir);
  if (!fs::is_directory(library)) {
    oStream << iLibraryDir << ": not a folder\n";
    return 2;
  }
  List list;
  // A list that cannot be read ends a check but not a rewrite, which then starts without owner
  // lines. The message goes out in both cases.
  if (!ReadList(iListFile, &list, oStream) && !iWrite) return 2;

  const std::vector<Module> modules = FindModules(library);
  // Every header name that belongs to a module, and every file to scan with its module.
  std::map<std::string, std::string> owner;
  std::vector<std::pair<fs::path, std::string>> scanned;
  for (const Module& module : modules) {
    for (const fs::path& file : module.files) {
      owner[file.filename().string()] = module.name;
      scanned.push_back(std::make_pair(file, module.name));
    }
  }
  bool unowned = false;
  for (const char* folder : {"PublicInterfaces", "ProtectedInterfaces"}) {
    for (const fs::path& header : SortedFiles(library / folder)) {
      const std::string name = header.filename().string();
      std::string module = OwnerBySource(name, modules);
      const std::map<std::string, std::string>::const_iterator declared = list.owners.find(name);
      // A module named in the list replaces the one found from the sources.
      if (declared != list.owners.end()) module = declared->second;
      if (module.empty()) {
        oStream << header.string() << ": no module owns this header; name it in " << iListFile
                << " (\"owner " << name << " MODULE\")\n";
        unowned = true;
        // The header is neither owned nor scanned, so it makes no edge. The loop goes on to report
        // the others, and the result is 1 in both modes.
        continue;
      }
      // Set after the modules' own files, so a library header wins over a private header of the
      // same name.
      owner[name] = module;
      scanned.push_back(std::make_pair(header, module));
    }
  }

  std::map<Edge, std::vector<std::string>> found;  // edge -> "FILE:LINE (HEADER)"
  for (const auto& entry : scanned) {
    std::ifstream in(entry.first);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      const std::string included = IncludedName(line);
      if (included.empty()) continue;
      const std::string header = fs::path(included).filename().string();
      const std::map<std::string, std::string>::const_iterator it = owner.find(header);
      // No edge comes from a header that the library does not own, such as a system header in
      // quotes, nor from an include within one module.
      if (it == owner.end() || it->second == entry.second) continue;
      std::ostringstream where;
      where << entry.first.string() << ":" << number << " (" << header << ")";
      found[Edge(entry.second, it->second)].push_back(where.str());
    }
  }

  if (iWrite) {
    // Opening the stream empties the file, so this must come after ReadList has taken the owner
    // lines from it. Only edges found in the tree are written back, and the old list's comments
    // are not kept.
    std::ofstream out(iListFile);
    out << "# The include edges between the modules of " << library.filename().string()
        << " that the layout accepts, one \"FROM -> TO\" a line.\n"
        << "# The build checks the tree against this list: an include that makes an edge not listed\n"
        << "# here fails. Headers of the library folder that no source names: \"owner HEADER MODULE\".\n";
    for (const std::string& ownerLine : list.ownerLines) out << ownerLine << "\n";
    for (const auto& edge : found) out << edge.first.first << " -> " << edge.first.second << "\n";
    return unowned ? 1 : 0;
  }

  bool fresh = false;
  for (const auto& edge : found) {
    if (list.edges.count(edge.first)) continue;
    fresh = true;
    for (const std::string& where : edge.second) {
      // The edge goes in before the header name: "Util.cpp:3 (Msg.h)" becomes "Util.cpp:3: new
      // include edge A.m -> B.m (Msg.h)". Searching from the end keeps a path that itself holds "
      // (" in one piece.
      const std::string::size_type open = where.rfind(" (");
      oStream << where.substr(0, open) << ": new include edge " << edge.first.first << " -> "
              << edge.first.second << where.substr(open) << "\n";
    }
  }
  // A listed edge that is gone gives a note only and leaves the result alone, so taking an include
  // away does not fail the check.
  for (const Edge& edge : list.edges)
    if (!found.count(edge))
      oStream << iListFile << ": note: the edge " << edge.first << " -> " << edge.second
              << " is no longer in the tree; remove it from the list\n";
  if (fresh)
    oStream << "An include between modules that the list lacks makes the layers more tangled: include "
               "a header of a module the list allows, or move the code.\n";
  return fresh || unowned ? 1 : 0;
}

}  // namespace layercheck

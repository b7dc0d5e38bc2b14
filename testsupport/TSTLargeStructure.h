// Large product structures for the stateful loopback PDM service (tools/pdmserver --dataset),
// made at run time into a folder of the test or benchmark: a copy of the demo dataset's rules and
// session with items, relations and CATIA files of its own.
//
// A structure "ROOT" of N parts is the assembly ROOT ("Root ROOT") holding parts directly and
// sub-assemblies "ROOT-S001" ... ("Sub ROOT-S001") of ten parts each, "ROOT-P0001" ... ("Part
// ROOT-P0001"), in BOM mode: each item "In Work", with its CATIA file object ("D" + item, the
// part's CATPart or the assembly's CATProduct) and "Part BOM" relations with instance names
// ITEM.1.
#ifndef TSTLargeStructure_h
#define TSTLargeStructure_h

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "QKTTestSupport.h"

namespace tst_large {

// A structure ROOT of N parts: the first `direct` parts directly below ROOT, the others in
// sub-assemblies of ten parts each.
struct Structure {
  std::string root;
  int parts = 0;
  int direct = 0;

  // "ROOT-P0001" for part 1, "ROOT-S001" for sub-assembly 1.
  std::string PartNumber(int iPart) const { return Numbered("-P%04d", iPart); }
  std::string SubNumber(int iSub) const { return Numbered("-S%03d", iSub); }
  int Subs() const { return (parts - direct + 9) / 10; }
  // The sub-assembly that holds part iPart (1-based), 0 for a part directly below the root.
  int SubOf(int iPart) const { return iPart <= direct ? 0 : (iPart - direct - 1) / 10 + 1; }
  // The rep nodes of the expanded structure in a PDM window: the root, its sub-assemblies and
  // its parts.
  int RepNodes() const { return 1 + Subs() + parts; }
  // The display texts of the root, of a sub-assembly and of a part in a PDM window.
  std::string RootText() const { return root + ", Root " + root; }
  std::string SubText(int iSub) const { return SubNumber(iSub) + ", Sub " + SubNumber(iSub); }
  std::string PartText(int iPart) const { return PartNumber(iPart) + ", Part " + PartNumber(iPart) + ", A"; }
  // The PDM window's path of part iPart, and the product window's path of its instance, as the
  // session script's `pick` and `product` statements name them.
  std::string PdmPath(int iPart) const {
    const int sub = SubOf(iPart);
    return RootText() + "/Uses (Part BOM)/" + (sub ? SubText(sub) + "/Uses (Part BOM)/" : std::string()) +
           PartText(iPart);
  }
  std::string ProductPath(int iPart) const {
    const int sub = SubOf(iPart);
    return (sub ? SubNumber(sub) + ".1/" : std::string()) + PartNumber(iPart) + ".1";
  }

 private:
  std::string Numbered(const char* iFormat, int iNumber) const {
    char text[16];
    std::snprintf(text, sizeof text, iFormat, iNumber);
    return root + text;
  }
};

class DatasetWriter {
 public:
  explicit DatasetWriter(std::string iFolder) : m_folder(std::move(iFolder)) {}

  // Adds the structure.
  void AddStructure(const Structure& iStructure) {
    const std::string& root = iStructure.root;
    Item(root, "Assembly", root, "Root " + root, "");
    std::string rootInstances;
    for (int p = 1; p <= iStructure.direct && p <= iStructure.parts; ++p)
      rootInstances += AddPart(iStructure, p, root, p * 10);
    for (int s = 1; s <= iStructure.Subs(); ++s) {
      const std::string sub = iStructure.SubNumber(s);
      Item(sub, "Assembly", sub, "Sub " + sub, "");
      Bom(root, sub, -s * 100);
      rootInstances += Instance(sub, "CATProduct", -s * 100);
      std::string subInstances;
      const int first = iStructure.direct + (s - 1) * 10 + 1;
      for (int p = first; p < first + 10 && p <= iStructure.parts; ++p) subInstances += AddPart(iStructure, p, sub, (p % 10) * 10);
      Model(sub, "CAD Product", "CATProduct", Product(sub, subInstances));
    }
    Model(root, "CAD Product", "CATProduct", Product(root, rootInstances));
  }

  // A chain of iLevels assemblies ROOT-L01 ("Level 1") ... each holding the next one once, the
  // last one holding the part ROOT-P ("Part ROOT-P") once.
  void AddChain(const std::string& iRoot, int iLevels) {
    const std::string part = iRoot + "-P";
    Item(part, "Part", part, "Part " + part, "");
    Model(part, "CAD Document", "CATPart", Product(part, ""));
    std::string child = part, childType = "CATPart";
    for (int level = iLevels; level >= 1; --level) {
      char number[16];
      std::snprintf(number, sizeof number, "-L%02d", level);
      const std::string assembly = iRoot + number;
      Item(assembly, "Assembly", assembly, "Level " + std::to_string(level), "");
      Bom(assembly, child, 10);
      Model(assembly, "CAD Product", "CATProduct", Product(assembly, Instance(child, childType, 10)));
      child = assembly;
      childType = "CATProduct";
    }
  }

  // Writes the dataset: the rules and session of the dataset folder iDemo, the items, relations
  // and files added. False when a file cannot be written.
  bool Write(const std::string& iDemo) const {
    std::error_code error;
    std::filesystem::create_directories(m_folder + "/files", error);
    if (error) return false;
    for (const char* name : {"rules.xml", "session.xml"}) {
      std::filesystem::copy_file(iDemo + "/" + name, m_folder + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing, error);
      if (error) return false;
    }
    for (const auto& file : m_files) {
      std::filesystem::create_directories(m_folder + "/files/" + file.first, error);
      if (error || !WriteTextFile(m_folder + "/files/" + file.first + "/1", file.second)) return false;
    }
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    return WriteTextFile(m_folder + "/items.xml", head + "<items>\n" + m_items + "</items>\n") &&
           WriteTextFile(m_folder + "/relations.xml", head + "<relations>\n" + m_relations + "</relations>\n");
  }

 private:
  // The part iPart below iParent, moved by iX: its item, line, model and file; its instance.
  std::string AddPart(const Structure& iStructure, int iPart, const std::string& iParent, int iX) {
    const std::string part = iStructure.PartNumber(iPart);
    Item(part, "Part", part, "Part " + part, "");
    Bom(iParent, part, iX);
    Model(part, "CAD Document", "CATPart",
          "  <Product partNumber=\"" + part + "\" nomenclature=\"Part " + part +
              "\" definition=\"\" revision=\"A\" descriptionRef=\"\" mass=\"0.02\" volume=\"0.0000025\" "
              "density=\"7850\" area=\"0.002\" box=\"-4 4 -4 4 0 30\"/>\n");
    return Instance(part, "CATPart", iX);
  }
  void Item(const std::string& iKey, const std::string& iClass, const std::string& iNumber, const std::string& iName,
            const std::string& iMore) {
    m_items += "<o><a name=\"id\">" + iKey + "</a><a name=\"itemtype\">" + iClass + "</a><a name=\"item_number\">" +
               iNumber + "</a><a name=\"name\">" + iName +
               "</a><a name=\"revision\">A</a><a name=\"state\">In Work</a>" + iMore + "</o>\n";
  }
  void Relation(const std::string& iClass, const std::string& iLeft, const std::string& iRight,
                const std::string& iMore) {
    m_relations += "<r><a name=\"id\">R-" + std::to_string(++m_relationCount) + "</a><a name=\"relationtype\">" + iClass +
                   "</a><a name=\"source_relationship\">" + iLeft + "</a><a name=\"related_relationship\">" + iRight +
                   "</a>" + iMore + "</r>\n";
  }
  // A bill-of-material line with one instance ITEM.1, moved by iX along the x axis.
  void Bom(const std::string& iParent, const std::string& iChild, int iX) {
    std::string matrix;
    const int values[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {iX, 0, 0, 1}};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        matrix += "<v name=\"CatiaMatrix" + std::to_string(i + 1) + std::to_string(j + 1) + "\">" +
                  std::to_string(values[i][j]) + "</v>";
    Relation("Part BOM", iParent, iChild,
             "<a name=\"quantity\">1</a><a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"CatiaInstanceName\">" +
                 iChild + ".1</v><v name=\"CatiaUnit\">1.0</v>" + matrix + "</a>");
  }
  static std::string Instance(const std::string& iNumber, const std::string& iType, int iX) {
    return "    <Instance name=\"" + iNumber + ".1\" partNumber=\"" + iNumber + "\" file=\"" + iNumber + "." + iType +
           "\" show=\"1\" descriptionInst=\"\" position=\"1 0 0 0 1 0 0 0 1 " + std::to_string(iX) + " 0 0\"/>\n";
  }
  static std::string Product(const std::string& iNumber, const std::string& iInstances) {
    return "  <Product partNumber=\"" + iNumber + "\" nomenclature=\"" + iNumber +
           "\" definition=\"\" revision=\"A\" descriptionRef=\"\">\n" + iInstances + "  </Product>\n";
  }
  // The item's CATIA file object "D" + ITEM with its file ITEM.TYPE, related to the item.
  void Model(const std::string& iNumber, const std::string& iClass, const std::string& iType,
             const std::string& iBody) {
    const std::string key = "D" + iNumber;
    Item(key, iClass, iNumber, iNumber + " model", "<a name=\"native_file\">" + iNumber + "." + iType + "</a>");
    Relation("Part CAD", iNumber, key, "");
    m_files.emplace_back(key, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document type=\"" + iType +
                                  "\" format=\"1\">\n" + iBody + "</Document>\n");
  }

  std::string m_folder;
  std::string m_items, m_relations;
  int m_relationCount = 0;
  std::vector<std::pair<std::string, std::string>> m_files;  // (file object, content)
};

}  // namespace tst_large

#endif

// Test doubles of the product extensions for the update entries and their collection: every
// product of a stand-in document answers QKTIPsnNode and QKTILinkToQkt from a table kept per
// part number (node type, changed document, changed design tables, CATIA-file PDM node), and
// PDM file nodes answer their "QktInfo" entries, their text and their class from what a test
// gives them.
#ifndef TSTPsnUpdateDoubles_h
#define TSTPsnUpdateDoubles_h

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "CATBaseUnknown.h"
#include "QKTIPdmNode.h"

// What the doubles answer for the products of one part number.
struct TSTPsnPart {
  std::string m_Type = "CATPart";  // node type
  bool m_bDirty = false;           // document changed
  bool m_bTablesDirty = false;     // design tables to update
  bool m_bDirtyFails = false;      // the dirty test fails
  bool m_bBom = false;             // a part of the PDM part structure (else a non-BOM child)
  bool m_bLinkFails = false;       // the part number for the link cannot be read
  bool m_bInStructure = false;     // a PDM product-structure node belongs to the products
  QKTIPdmNode_var m_spPartNode;    // the PDM part node (also makes m_bInStructure true)
  QKTIPdmNode_var m_spFile;        // CATIA-file PDM node (null: none)
  std::vector<std::string> m_Messages;  // messages from the PDM handed to the products: "TYPE:text"
};

class TSTPsnWorld {
 public:
  static TSTPsnPart& Part(const std::string& iPartNumber) { return s_Parts[iPartNumber]; }
  static void Reset() {
    s_Parts.clear();
    ++s_Generation;
  }
  static std::unordered_map<std::string, TSTPsnPart> s_Parts;
  static unsigned s_Generation;  // changes with every reset: entries remembered before are gone
};

// A PDM file node: its text (QKTINode description), its "QktInfo" entries and its PDM class, as
// the graph's file objects answer it (by default the session's class of CATIA parts).
class TSTPsnFileNode : public CATBaseUnknown {
  CATDeclareClass
 public:
  static QKTIPdmNode_var Create(const std::string& iText, const std::map<std::string, std::string>& iInfo,
                                const std::string& iClass = "PartDoc");
  std::string m_Text;
  std::map<std::string, std::string> m_Info;
  std::string m_Class;
};

#endif

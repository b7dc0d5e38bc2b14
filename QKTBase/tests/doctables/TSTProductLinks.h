// What the product extensions tell of the CATIA products of stand-in documents (QKTIPsnNode and
// QKTILinkToQkt on the host's "Product" objects, so in a test program of their own), for the tests
// of the document and design-table services: the PDM nodes a product is linked to (its CATIA
// file node and its part node, by the part number of the product's reference), its node type
// (its document's type) and its BOM reference children (the references below it, each once).
// The standard attributes handed to a product are recorded.
#ifndef TSTProductLinks_h
#define TSTProductLinks_h

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "CATBaseUnknown.h"

struct TSTProductLinks {
  // Reference part number -> PDM node.
  static std::map<std::string, CATBaseUnknown_var>& FileNodes();
  static std::map<std::string, CATBaseUnknown_var>& PartNodes();
  // (part number of the product, kind, value) of every SetStdCatiaAttribute.
  static std::vector<std::tuple<std::string, int, std::string>>& StdAttributes();
  static void Clear();
};

#endif

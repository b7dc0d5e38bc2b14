// A small schema of assemblies, parts and BOM relations, and builders of the responses that the
// PDM graph merges, shared by the graph tests, the host shell's tests and the merge benchmark.
#ifndef TSTGraphResponses_H
#define TSTGraphResponses_H

#include <string>

#include "TSTSchema.h"

namespace tst {

inline const char* GraphSchema() {
  static const std::string s_schema = TestSchema(StdSchemaHead(), R"(
    <maximumDescriptionAttributeLength value="20"/>
    <form name="Login"/>
    <object name="Part" displayName="Part" icon="p.bmp"/>
    <object name="Assembly" displayName="Assembly" icon="a.bmp"/>
    <relation name="BOM" displayName="BOM" icon="b.bmp" createAllowed="true" expandAllowed="true">
      <leftObject name="Assembly"/>
      <rightObject name="Part"/>
    </relation>
)");
  return s_schema.c_str();
}

// One "QktInfo" list entry.
inline std::string V(const std::string& iName, const std::string& iValue) {
  return "<v name=\"" + iName + "\">" + iValue + "</v>";
}
// The "QktInfo" list of a node.
inline std::string Info(const std::string& iEntries) {
  return "<a name=\"QktInfo\" type=\"GenericNameValueList\">" + iEntries + "</a>";
}
inline std::string A(const std::string& iName, const std::string& iValue) {
  return "<a name=\"" + iName + "\">" + iValue + "</a>";
}
// An object of the response.
inline std::string O(const std::string& iKey, const std::string& iClass, const std::string& iInfo = "",
                     const std::string& iMore = "") {
  return "<o>" + A("Key", iKey) + A("Class", iClass) + iMore + Info(iInfo) + "</o>";
}
// A relation of the response between two object keys.
inline std::string R(const std::string& iKey, const std::string& iClass, const std::string& iLeft,
                     const std::string& iRight, const std::string& iInfo = "", const std::string& iMore = "") {
  return "<r>" + A("Key", iKey) + A("Class", iClass) + A("Left", iLeft) + A("Right", iRight) + iMore + Info(iInfo) +
         "</r>";
}
// An expand response around the body, with what follows the function element.
inline std::string Resp(const std::string& iBody, const std::string& iTail = "") {
  return "<response><function name=\"expand\">" + iBody + "</function>" + iTail + "</response>";
}

}  // namespace tst

#endif

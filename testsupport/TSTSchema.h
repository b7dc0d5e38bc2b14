// The test schemas: a schema file of one PDM system ("Aras") whose head (the names of the key,
// class and relation attributes, the server address, the window color) comes in a few fixed
// forms, and whose body (settings, forms, trees, classes and relations) each test gives.
//   WriteTextFile(path, tst::TestSchema(tst::StdSchemaHead(), R"(
//       <form name="Login"/>
//       <object name="Part" displayName="Part" icon="p.bmp"/>
//   )"));
#ifndef TSTSchema_H
#define TSTSchema_H

#include <string>

namespace tst {

// The customization and the attribute names that a schema's head declares.
struct SchemaHead {
  std::string customization;
  std::string displayName;
  std::string key;
  std::string cls;
  std::string relation;
  std::string relationship;
  std::string leftRelationship;
  std::string rightRelationship;
  std::string leftRelationClass;
  std::string rightRelationClass;
};

// "Std": attributes "Key", "Class", relations of class "Class" between "Left" and "Right".
inline SchemaHead StdSchemaHead() {
  return {"Std", "Std", "Key", "Class", "Class", "Relationship", "Left", "Right", "LeftClass", "RightClass"};
}

// "Demo": the attribute names of "Std" in the customization whose display names the demo
// catalogs hold.
inline SchemaHead DemoSchemaHead() {
  return {"Demo", "Demo", "Key", "Class", "Class", "Relationship", "Left", "Right", "LeftClass", "RightClass"};
}

// "Std" with relation attributes of their own: "RelClass" between "LeftShip" and "RightShip".
inline SchemaHead StdRelClassSchemaHead() {
  return {"Std",          "Std",      "Key",       "Class",     "RelClass",
          "Relationship", "LeftShip", "RightShip", "LeftClass", "RightClass"};
}

// "Graph": the attribute names of the server's own responses ("id", "type", "relType", ...).
inline SchemaHead GraphSchemaHead() {
  return {"Graph", "G", "id", "type", "relType", "relationship", "leftKey", "rightKey", "leftType", "rightType"};
}

// The schema file's text: the head, then iBody (which starts on a new line), then the end.
inline std::string TestSchema(const SchemaHead& iHead, const std::string& iBody) {
  auto name = [](const char* iElement, const std::string& iName) {
    return std::string("    <") + iElement + " name=\"" + iName + "\"/>\n";
  };
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QKTSchemata>\n  <QKTSchema system=\"Aras\" customization=\"" +
         iHead.customization + "\" displayName=\"" + iHead.displayName + "\">\n" +
         "    <soapTargetUrl value=\"http://127.0.0.1:1/\"/>\n" +
         "    <externalFileClientCallPathEnvVar value=\"QKT_CFT\"/>\n" + name("keyAttribute", iHead.key) +
         name("classAttribute", iHead.cls) + name("relationAttribute", iHead.relation) +
         name("relationshipAttribute", iHead.relationship) +
         name("leftRelationshipAttribute", iHead.leftRelationship) +
         name("rightRelationshipAttribute", iHead.rightRelationship) +
         name("leftRelationClassAttribute", iHead.leftRelationClass) +
         name("rightRelationClassAttribute", iHead.rightRelationClass) +
         "    <qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>" + iBody + "  </QKTSchema>\n</QKTSchemata>\n";
}

// A test schema's text pointed at the loopback PDM service on iPort; with ibExternalClient its
// calls go through the external SOAP client named by "QKT_TEST_SOAP_CLIENT". The text must hold
// TestSchema's target and a "<sessionSettings>" element.
inline std::string PointSchemaAt(std::string ioText, int iPort, bool ibExternalClient) {
  const std::string url = "http://127.0.0.1:1/";
  ioText.replace(ioText.find(url), url.size(), "127.0.0.1:" + std::to_string(iPort));
  if (ibExternalClient) {
    const std::string anchor = "<sessionSettings>";
    ioText.replace(ioText.find(anchor), 0, "<externalSoapClientCallPathEnvVar value=\"QKT_TEST_SOAP_CLIENT\"/>");
  }
  return ioText;
}

}  // namespace tst

#endif

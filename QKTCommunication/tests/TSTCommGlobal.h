// The schema of the communication tests, and the session-wide services of the frame as they see
// them (the recording double TSTGlobalOnFrame: what the component marks, lists and reports).
#ifndef TSTCommGlobal_h
#define TSTCommGlobal_h

#include <string>
#include <vector>

#include "TSTGlobalOnFrame.h"

// The schema of the communication tests: the service at 127.0.0.1:iPort, the node attributes,
// the session settings that the login information needs, and iExtra (more settings and
// definitions) before the login form.
inline std::string CommTestSchema(int iPort, const std::string& iExtra = std::string()) {
  return "<QKTSchemata><QKTSchema system=\"Aras\" customization=\"Std\" displayName=\"Std\">"
         "<soapTargetUrl value=\"127.0.0.1:" + std::to_string(iPort) + "\"/>"
         "<externalFileClientCallPathEnvVar value=\"QKT_CFT\"/>"
         "<keyAttribute name=\"key\"/><classAttribute name=\"class\"/>"
         "<relationAttribute name=\"relation\"/><relationshipAttribute name=\"relationship\"/>"
         "<leftRelationshipAttribute name=\"left\"/><rightRelationshipAttribute name=\"right\"/>"
         "<leftRelationClassAttribute name=\"leftClass\"/><rightRelationClassAttribute name=\"rightClass\"/>"
         "<qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>"
         "<sessionSettings><queryMode name=\"listViewWindow\"/><relationDisplayMode name=\"relDisplay\"/>"
         "</sessionSettings>" +
         iExtra + "<form name=\"Login\"/></QKTSchema></QKTSchemata>";
}

#endif

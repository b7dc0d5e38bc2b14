// The PDM action commands through the host shell: each row logs in (with or without the
// external SOAP client), shows a few parts in a PDM window, picks some of them, starts one
// command by its header and answers its question; the loopback PDM service records what it was
// sent. A row states what the service must have received (function and the keys of the nodes,
// in order), which message boxes appeared, and what the printouts show afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PdmServer.h"
#include "TSTBuildPaths.h"
#include "QKTTestSupport.h"

namespace {

// A part shown at the start: its key and the entries of its "QktInfo".
struct ActPart {
  std::string key;
  std::string info;  // "<v .../>" entries
};

std::string ActV(const std::string& iName, const std::string& iValue) {
  return "<v name=\"" + iName + "\">" + iValue + "</v>";
}

std::string ActObject(const ActPart& iPart) {
  return "<o><a name=\"Key\">" + iPart.key + "</a><a name=\"Class\">Part</a><a name=\"ResultClass\">Part</a>" +
         "<a name=\"QktInfo\" type=\"GenericNameValueList\">" + ActV("QktIsEditAllowed", "true") + iPart.info +
         "</a></o>";
}

std::string ActResponse(const std::string& iFunction, const std::vector<ActPart>& iParts, const std::string& iMore = "") {
  std::string objects;
  for (const ActPart& p : iParts) objects += ActObject(p);
  return "<response><function name=\"" + iFunction + "\">" + objects + iMore + "</function></response>";
}

const char* const kActSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<QKTSchemata>
  <QKTSchema system="Aras" customization="Demo" displayName="Demo">
    <installedLanguages visibleLength="20">
      <language name="en" displayName="English" dateFormat="QKT_Standard"/>
    </installedLanguages>
    <soapTargetUrl value="http://127.0.0.1:1/"/>
    <externalFileClientCallPathEnvVar value="QKT_FILE_CLIENT_CALL_PATH"/>
    @CLIENT@
    <keyAttribute name="Key"/>
    <classAttribute name="Class"/>
    <relationAttribute name="Class"/>
    <relationshipAttribute name="Relationship"/>
    <leftRelationshipAttribute name="Left"/>
    <rightRelationshipAttribute name="Right"/>
    <leftRelationClassAttribute name="LeftClass"/>
    <rightRelationClassAttribute name="RightClass"/>
    <qktWindowColor red="40" green="90" blue="160"/>
    <maximumDescriptionAttributeLength value="40"/>
    <sessionSettings><passwordEncryption name="none"/></sessionSettings>
    <partClasses><partClassName name="Part" canHaveSubParts="true"/></partClasses>
    <form name="Login">
      <formAttribute name="QKTLoginUser" displayName="NLS_User" widgetType="SingleLineEditor" mode="update" required="true"/>
      <formAttribute name="QKTLoginPassword" displayName="NLS_Password" widgetType="SingleLineEditor" mode="update" required="true"/>
    </form>
    <object name="Part" displayName="Part" icon="part.bmp"><description><descAttribute name="Key"/></description></object>
    <relation name="PartDoc" displayName="PD" icon="pd.bmp" createAllowed="true" expandAllowed="true">
      <description><descAttribute name="Key"/></description>
      <leftToRightRelationship name="described by"/>
      <leftObject name="Part"/><rightObject name="Part"/>
    </relation>
  </QKTSchema>
</QKTSchemata>
)";

const char* const kActSessionInfo =
    "<response><function name=\"getQktSessionInformation\"><o><a name=\"PdmPartClass\">Part</a>"
    "<a name=\"UseBomPartStructure\">false</a><a name=\"CatiaDocStructRelType\">PartDoc</a>"
    "<a name=\"ExecuteResultClassAttribute\">ResultClass</a>"
    "<a name=\"FileServiceRequestTarget_Protocol\">http</a><a name=\"FileServiceRequestTarget_Host\">127.0.0.1</a>"
    "<a name=\"FileServiceRequestTarget_Port\">1</a><a name=\"FileServiceRequestTarget_WebAppRoot\">files</a>"
    "<a name=\"catiaDocumentDataModel\">JX4</a><a name=\"CATPartType\">PartDoc</a>"
    "<a name=\"CATProductType\">ProductDoc</a><a name=\"CATDrawingType\">DrawingDoc</a>"
    "<a name=\"CATCgrType\">CgrDoc</a><a name=\"CATDesignTableType\">TableDoc</a>"
    "<a name=\"CATProductCheckInOutFormat\">native</a><a name=\"CATPartCheckInOutFormat\">native</a>"
    "<a name=\"CATDrawingCheckInOutFormat\">native</a><a name=\"CATCgrCheckInOutFormat\">native</a>"
    "<a name=\"CATDesignTableCheckInOutFormat\">native</a><a name=\"CatiaFileType\">native</a>"
    "<a name=\"CreateThumbnailsFromTypes\">none</a>"
    "</o></function></response>";

struct ActionRow {
  const char* name;
  bool external;                       // the schema names the external SOAP client
  std::vector<ActPart> parts;          // shown in the PDM window
  std::string statements;              // after the login and the parts are shown
  std::string service;                 // further rules of the service
  const char* function;                // the action's request ("" none was sent)
  std::vector<std::string> sent;       // the keys that request carries, in order
  std::vector<std::string> boxes;      // titles of the message boxes, in order
  std::vector<std::string> shows;      // texts the transcript holds
  std::vector<std::string> lacks;      // texts it must not hold
};

class ActionScripts : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_Folder.Ok()); }
  void TearDown() override { m_Server.Stop(); }

  // The file transceiver fails every transfer unless the row's caller scripts it otherwise; it
  // records each start.
  TSTProgramRun Run(const ActionRow& iRow, const std::string& iTransceiverScript = "exit = 5\n") {
    std::string schema = kActSchema;
    const std::string client =
        iRow.external ? "<externalSoapClientCallPathEnvVar value=\"QKT_TEST_SOAP_CLIENT\"/>" : "";
    schema.replace(schema.find("@CLIENT@"), 8, client);
    EXPECT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), schema));
    std::string error;
    EXPECT_TRUE(m_Server.Start(0, &error)) << error;
    // "@PORT@" in the session information: the service's port (its file service for the
    // transceiver).
    std::string info = m_SessionInfo;
    for (size_t at = info.find("@PORT@"); at != std::string::npos; at = info.find("@PORT@"))
      info.replace(at, 6, std::to_string(m_Server.Port()));
    EXPECT_TRUE(WriteTextFile(m_Folder.File("session-information.xml"), info));
    EXPECT_TRUE(WriteTextFile(m_Folder.File("parts.xml"), ActResponse("query", iRow.parts)));
    const std::string service = "[login]\nsession = ACT-1\nreturn = <response><status success=\"true\"/></response>\n\n"
                                "[invoke]\nfunction = getQktSessionInformation\nreturn-file = session-information.xml\n\n"
                                "[logout]\nreturn = <response><status success=\"true\"/></response>\n\n" +
                                iRow.service;
    pdmserver::PdmScript script;
    EXPECT_TRUE(script.Parse(service, m_Folder.Path(), error)) << error;
    m_Server.SetScript(std::move(script));
    const std::string statements = "command QKTGenWksLoginCmdHdr\nin QKTLoginDialog\nset QKTLoginUser demo\n"
                                   "set QKTLoginPassword secret\nok\nshow-response parts.xml new\n" +
                                   iRow.statements;
    EXPECT_TRUE(WriteTextFile(m_Folder.File("row.cadhost"), statements));
    EXPECT_TRUE(WriteTextFile(m_Folder.File("transceiver.script"), iTransceiverScript));
    std::remove(m_Folder.File("transceiver.txt").c_str());
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", m_Folder.File("row.cadhost")},
                         "",
                         {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(m_Server.Port()),
                          "QKT_SCHEMA_FILE=" + m_Folder.File("schema.xml"), "QKT_XMAP=" + m_Folder.Path(),
                          std::string("QKT_TEST_SOAP_CLIENT=") + QKT_SOAPCLIENT_PROGRAM,
                          std::string("QKT_FILE_CLIENT_CALL_PATH=") + QKT_TRANSCEIVER_PROGRAM,
                          "QKT_TRANSCEIVER_RECORD=" + m_Folder.File("transceiver.txt"),
                          "QKT_TRANSCEIVER_SCRIPT=" + m_Folder.File("transceiver.script")},
                         m_Folder.Path());
  }

  // The requests that carried a function element of that name.
  std::vector<pdmserver::PdmReceivedRequest> Sent(const std::string& iFunction) {
    std::vector<pdmserver::PdmReceivedRequest> found;
    for (const auto& received : m_Server.Received()) {
      const std::string body = received.Part("request").value_or("");
      if (body.find("<function name=\"" + iFunction + "\"") != std::string::npos) found.push_back(received);
    }
    return found;
  }

  static std::vector<std::string> BoxTitles(const std::string& iOutput) {
    std::vector<std::string> titles;
    const std::string marker = "[Message box] ";
    for (size_t at = iOutput.find(marker); at != std::string::npos; at = iOutput.find(marker, at + 1)) {
      const size_t end = iOutput.find('\n', at);
      titles.push_back(iOutput.substr(at + marker.size(), end - at - marker.size()));
    }
    return titles;
  }

  pdmserver::PdmServer m_Server;
  TempFolder m_Folder;
  std::string m_SessionInfo = kActSessionInfo;
};

const std::string kYes = "answer Question yes\n";
// A pick of several nodes names the window first: the PDM window is named after its first root.
const std::string kRights = ActV("QktIsCheckInAllowed", "true") + ActV("QktIsCheckOutAllowed", "true");

std::string ActRule(const std::string& iFunction, const std::string& iReturn) {
  return "[invoke]\nfunction = " + iFunction + "\nreturn = " + iReturn + "\n\n";
}

TEST_F(ActionScripts, OneTableOfActionCommands) {
  const std::vector<ActPart> five = {{"P-1", ActV("QktIsCheckInAllowed", "false")},
                                     {"P-2", ActV("QktIsCheckInAllowed", "true")},
                                     {"P-3", ActV("QktIsCheckInAllowed", "maybe")},
                                     {"P-4", ""},
                                     {"P-5", ActV("QktIsCheckInAllowed", "TRUE")}};
  const std::vector<ActPart> one = {{"P-1", kRights}};
  const std::string checkedIn = ActResponse("checkIn", {{"P-2", ActV("QktIsEditAllowed", "false")}});
  const ActionRow rows[] = {
      {"check-in, nothing selected", false, one, "command QKTPdmWksCtxCheckInCmdHdr\n", "", "", {},
       {"Error 1132"}, {}, {"Check in"}},
      {"check-in, five selected, two allowed", false, five,
       "pick P-1 P-1 P-2 P-3 P-4 P-5\n" + kYes + "command QKTPdmWksCtxCheckInCmdHdr\nprint window\n",
       ActRule("checkIn", checkedIn), "checkIn", {"P-2", "P-5"}, {"Check in"}, {"P-2\nP-5"}, {}},
      {"check-in, right \"false\"", false, {{"P-1", ActV("QktIsCheckInAllowed", "false")}},
       "pick P-1\n" + kYes + "command QKTPdmWksCtxCheckInCmdHdr\n", "", "", {}, {"Error 1132"}, {}, {}},
      {"check-in, right empty", false, {{"P-1", ActV("QktIsCheckInAllowed", "")}},
       "pick P-1\n" + kYes + "command QKTPdmWksCtxCheckInCmdHdr\n", "", "", {}, {"Error 1132"}, {}, {}},
      {"check-in, answer No", false, one, "pick P-1\nanswer Question no\ncommand QKTPdmWksCtxCheckInCmdHdr\n", "", "",
       {}, {"Check in"}, {}, {}},
      {"check-out", false, one, "pick P-1\n" + kYes + "command QKTPdmWksCtxCheckOutCmdHdr\n",
       ActRule("checkOut", ActResponse("checkOut", one)), "checkOut", {"P-1"}, {"Check out"}, {}, {}},
      {"check-out, right missing", false, {{"P-1", ""}}, "pick P-1\n" + kYes + "command QKTPdmWksCtxCheckOutCmdHdr\n",
       "", "", {}, {"Error 1131"}, {}, {}},
      {"promote without the external client", false, one, "pick P-1\n" + kYes + "command QKTPdmWksCtxPromoteCmdHdr\n",
       "", "", {}, {"Promote", "Error 1171"}, {}, {}},
      {"promote", true, one, "pick P-1\n" + kYes + "command QKTPdmWksCtxPromoteCmdHdr\n",
       ActRule("promote", ActResponse("promote", one)), "promote", {"P-1"}, {"Promote"}, {}, {}},
      {"delete newest, known return code", true, one,
       "pick P-1\n" + kYes + "command QKTPdmWksCtxDelNewestFileOfBusObjCmdHdr\n",
       ActRule("delNewestFileOfBusObj", "<response><function name=\"delNewestFileOfBusObj\"><return>RefreshedPdmWindow</return></function></response>"),
       "delNewestFileOfBusObj", {"P-1"}, {"Delete newest file", "PDM response"},
       {"The PDM window was refreshed from the PDM system."}, {}},
      {"delete newest, unknown return code", true, one,
       "pick P-1\n" + kYes + "command QKTPdmWksCtxDelNewestFileOfBusObjCmdHdr\n",
       ActRule("delNewestFileOfBusObj", "<response><function name=\"delNewestFileOfBusObj\"><return>NoSuchCode_77</return></function></response>"),
       "delNewestFileOfBusObj", {"P-1"}, {"Delete newest file", "PDM response"}, {"NoSuchCode_77"}, {}},
      {"revise meeting a server error", true, one,
       "pick P-1\n" + kYes + "command QKTPdmWksCtxReviseCmdHdr\nprint infolist\nprint window\n",
       ActRule("revise", "<response><function name=\"revise\">" + ActObject({"P-1 B", ""}) +
                             "</function><pdmMessages><pdmMessage type=\"ERROR\">Locked by someone</pdmMessage>"
                             "</pdmMessages></response>"),
       "revise", {"P-1"}, {"Revise"}, {"Locked by someone"}, {"P-1 B"}},
      {"revise", true, one, "pick P-1\n" + kYes + "command QKTPdmWksCtxReviseCmdHdr\nprint window\n",
       ActRule("revise", "<response><function name=\"revise\">" +
                             ActObject({"P-1 B", ActV("QktHasFile", "true")}) + "</function><return>OK</return></response>"),
       "revise", {"P-1"}, {"Revise"}, {"P-1 B"}, {}},
      // The new revision has no file: the old one's is sent to it through the file transceiver;
      // a failed transfer is told in the information list and the result is still shown.
      {"revise, new revision without a file", true,
       {{"P-1", ActV("CatiaFileName", "P-1.CATPart") + ActV("QktHasFile", "true")}},
       "pick P-1\n" + kYes + "command QKTPdmWksCtxReviseCmdHdr\nprint window\n",
       ActRule("revise", "<response><function name=\"revise\">" +
                             ActObject({"P-1 B", ActV("QktHasFile", "false") + ActV("CatiaFileName", "P-1_B.CATPart")}) + "</function><return>OK</return></response>"),
       "revise", {"P-1"}, {"Revise"}, {"P-1 B"}, {}},
      // A copy that an internal error stops names that as its reason.
      {"revise, an answer the copy cannot use", true, one,
       "pick P-1\n" + kYes + "command QKTPdmWksCtxReviseCmdHdr\nprint infolist\n",
       ActRule("revise", "<response><function name=\"revise\">" + ActObject({"P-1 B", ActV("QktHasFile", "false")}) +
                             ActObject({"P-1 C", ""}) + "</function><return>OK</return></response>"),
       "revise", {"P-1"}, {"Revise"},
       {"could not be copied to it. An internal error stopped the copy; with QKT_DEBUG=ON the trace names the failing step."},
       {}},
      {"update sub-component relations, parent entry on a root node", true, one,
       "pick P-1\ncommand QKTPdmWksCtxUpdateParentCmpRelCmdHdr\n", "", "", {}, {}, {}, {}},
      {"update sub-component relations", true, one, "pick P-1\ncommand QKTPdmWksCtxUpdateSubCmpRelsCmdHdr\n",
       ActRule("updateSubCmpRels", "<response><function name=\"updateSubCmpRels\"/><return>OK</return></response>"),
       "updateSubCmpRels", {"P-1"}, {}, {}, {}},
      {"execute, no target", true, one, "command QKTPdmWksCtxExecuteCmdHdr\n", "", "", {}, {"Information 1037"}, {},
       {}},
      {"execute, two targets", true, {{"P-1", ""}, {"P-2", ""}}, "pick P-1 P-1 P-2\ncommand QKTPdmWksCtxExecuteCmdHdr\n",
       "", "", {}, {"Information 1037"}, {}, {}},
      {"execute, one target", true, one,
       "pick P-1\ncommand QKTPdmWksCtxExecuteCmdHdr\nprint dialog QKTQueryExpandDialog\n",
       ActRule("execute", ActResponse("execute", {{"R-1", ""}, {"R-2", ""}})), "execute", {"P-1"}, {},
       {"Part  -  P-1", "R-1", "R-2"}, {}},
  };
  for (const ActionRow& row : rows) {
    SCOPED_TRACE(row.name);
    m_Server.Stop();
    m_Server.ClearReceived();
    const TSTProgramRun run = Run(row);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const auto sent = Sent(*row.function ? row.function : "none");
    if (*row.function) {
      EXPECT_EQ(sent.size(), 1u) << run.output;
      const std::string body = sent.empty() ? "" : sent[0].Part("request").value_or("");
      size_t last = 0;
      for (const std::string& key : row.sent) {
        const size_t at = body.find("<a name=\"Key\">" + key + "</a>");
        EXPECT_NE(at, std::string::npos) << key << " in " << body;
        EXPECT_GE(at, last) << key << " out of order in " << body;
        last = at == std::string::npos ? last : at;
      }
    }
    // Nothing but the login, the session information and the action itself reached the service.
    size_t actions = 0;
    for (const auto& received : m_Server.Received())
      if (received.operation != "login" && received.operation != "logout" &&
          received.Part("request").value_or("").find("getQktSessionInformation") == std::string::npos)
        ++actions;
    EXPECT_EQ(actions, *row.function ? 1u : 0u) << run.output;
    EXPECT_EQ(BoxTitles(run.output), row.boxes) << run.output;
    for (const std::string& text : row.shows) EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    // Only a new revision without a file starts the file transceiver, for the new revision.
    const bool transferred = std::string(row.name) == "revise, new revision without a file";
    const std::string transfers = ReadTextFile(m_Folder.File("transceiver.txt"));
    EXPECT_EQ(transfers.find("list: P-1 B|") != std::string::npos, transferred) << transfers << run.output;
    for (const std::string& text : row.lacks) EXPECT_EQ(run.output.find(text), std::string::npos) << text << "\n" << run.output;
  }
}

// Revise gives a new revision without a file the old revision's file: the file of the old
// revision (downloaded into the exchange map first) goes up under the new revision's key, not a
// file that happens to lie in the exchange map under the new revision's name. A copy that fails
// is shown in the information list alone, with what gives the new revision its file now that a
// second revise is refused, and the new revision is shown all the same. An object that
// names no CATIA file (a part) has nothing to copy and nothing to tell.
TEST_F(ActionScripts, ReviseSendsTheOldRevisionsFileToTheNewRevision) {
  // The file service is the loopback service.
  const std::string port = "<a name=\"FileServiceRequestTarget_Port\">1</a>";
  m_SessionInfo.replace(m_SessionInfo.find(port), port.size(), "<a name=\"FileServiceRequestTarget_Port\">@PORT@</a>");
  const std::string info = m_SessionInfo;
  const std::string reviseAnswer =
      "<response><function name=\"revise\">" +
      ActObject({"P-1 B", ActV("QktHasFile", "false") + ActV("CatiaFileName", "P-1_B.CATPart") +
                              ActV("QktFileObjectId", "FO-1B")}) +
      "</function><return>OK</return></response>";
  const std::string fileData = "<response><function name=\"updatePdmFileData\">" +
                               ActObject({"P-1 B", ActV("QktHasFile", "true") + ActV("CatiaFileName", "P-1_B.CATPart")}) +
                               "</function></response>";
  enum Case { kServed, kNotServed, kNoFile };
  for (const Case c : {kServed, kNotServed, kNoFile}) {
    const bool served = c == kServed;
    SCOPED_TRACE(c == kServed ? "the old revision's file is served"
                              : c == kNotServed ? "the old revision's file cannot be had" : "no CATIA file");
    // The revisions are CATIA part files of the session.
    m_SessionInfo = info;
    const std::string partType = "<a name=\"CATPartType\">PartDoc</a>";
    m_SessionInfo.replace(m_SessionInfo.find(partType), partType.size(), "<a name=\"CATPartType\">Part</a>");
    m_Server.Stop();
    m_Server.ClearReceived();
    // A stale file of the new revision's name lies in the exchange map.
    ASSERT_TRUE(WriteTextFile(m_Folder.File("P-1_B.CATPart"), "stale bytes of another B"));
    std::remove(m_Folder.File("P-1.CATPart").c_str());
    const ActionRow row = {
        "revise", true,
        {{"P-1", (c == kNoFile ? std::string() : ActV("CatiaFileName", "P-1.CATPart")) + ActV("QktHasFile", "true") +
                     ActV("QktFileObjectId", "FO-1") + ActV("QktLastUpdate", "2026-01-01T00:00:00")}},
        "pick P-1\n" + kYes + "command QKTPdmWksCtxReviseCmdHdr\nprint infolist\nprint window\n",
        ActRule("revise", reviseAnswer) + ActRule("updatePdmFileData", fileData) + "[upload]\nreturn = <response/>\n\n" +
            (served ? "[download]\nreturn = <response/>\nattach-text = bytes of revision A\n\n" : ""),
        "revise", {"P-1"}, {"Revise"}, {"P-1 B"}, {}};
    const TSTProgramRun run = Run(row, "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string transfers = ReadTextFile(m_Folder.File("transceiver.txt"));
    EXPECT_EQ(transfers.find("list: P-1 B|FO-1B|" + m_Folder.File("P-1.CATPart") + "|") != std::string::npos, served)
        << transfers << run.output;
    EXPECT_EQ(transfers.find("P-1_B.CATPart"), std::string::npos) << transfers;
    std::vector<std::string> uploaded;
    for (const auto& received : m_Server.Received())
      if (received.operation == "upload" && received.data) uploaded.push_back(received.data->bytes);
    EXPECT_EQ(uploaded, served ? std::vector<std::string>{"bytes of revision A"} : std::vector<std::string>{})
        << run.output;
    // The new revision's file data is asked for once its file is there.
    size_t newRevisionFileData = 0;
    for (const auto& sent : Sent("updatePdmFileData"))
      if (sent.Part("request").value_or("").find("<a name=\"Key\">P-1 B</a>") != std::string::npos) ++newRevisionFileData;
    EXPECT_EQ(newRevisionFileData, served ? 1u : 0u) << run.output;
    EXPECT_EQ(run.output.find("could not be copied") != std::string::npos, c == kNotServed) << run.output;
    // A second revise of P-1 is refused while P-1 B exists: the warning says how B gets its file.
    EXPECT_EQ(run.output.find("or delete the new revision there and revise \"P-1\" again.") != std::string::npos,
              c == kNotServed)
        << run.output;
    // One failure, one report: the information list tells, no file-transfer box besides (the
    // one box is the question before the revise).
    EXPECT_EQ(BoxTitles(run.output), std::vector<std::string>{"Revise"}) << run.output;
    if (c == kNoFile) {
      EXPECT_EQ(transfers, "") << "no transfer at all";
    }
    EXPECT_NE(run.output.find("P-1 B"), std::string::npos) << run.output;
  }
}

// A session that names no attribute for the result class: the results window still opens, with
// the object column only.
TEST_F(ActionScripts, ExecuteWithoutResultClassAttributeStillShowsItsResults) {
  const std::string attribute = "<a name=\"ExecuteResultClassAttribute\">ResultClass</a>";
  m_SessionInfo.erase(m_SessionInfo.find(attribute), attribute.size());
  const ActionRow row = {"execute", true, {{"P-1", ""}},
                         "pick P-1\ncommand QKTPdmWksCtxExecuteCmdHdr\nprint dialog QKTQueryExpandDialog\n",
                         ActRule("execute", ActResponse("execute", {{"R-1", ""}})), "execute", {"P-1"}, {},
                         {}, {}};
  const TSTProgramRun run = Run(row);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Sent("execute").size(), 1u) << run.output;
  EXPECT_EQ(BoxTitles(run.output), std::vector<std::string>{}) << run.output;
  for (const char* text : {"Part  -  P-1", "R-1"}) EXPECT_NE(run.output.find(text), std::string::npos) << text << run.output;
}

}  // namespace

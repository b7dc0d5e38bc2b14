// Fixture of the "QktInfo" access tests: real PDM object and relation nodes, created through the
// dictionary as the add-in creates them, with a "QktInfo" list built from name/value pairs.
#ifndef QktInfoTestSupport_h
#define QktInfoTestSupport_h

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTProcessTest.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"

// Gives tests PDM object and relation nodes whose XML is built in memory, against a schema file
// and exchange map in a temporary folder. SetUp must run first, as it sets the environment
// variables and selects the PDM system and customization. After that, Obj and Rel go through
// MakeNode, which creates a node from its late type and attaches a parsed document, and Entry
// reads a value back through the node's own interface. Tracing is optional: TraceOn diverts it
// into a member stream and TearDown puts the former stream back.
typedef std::vector<std::pair<std::string, std::string>> TSTInfoEntries;

class QktInfoTest : public QKTProcessTest {
 protected:
  // The schema's settings element that follows the key and class settings ("" for none).
  explicit QktInfoTest(const std::string& iExtraSchemaSettings = "") : m_ExtraSchema(iExtraSchemaSettings) {}

  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    const std::string xmap = m_Folder.Path() + "/xmap";
    ASSERT_EQ(mkdir(xmap.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", xmap);
    const std::string schema = m_Folder.Path() + "/schema.xml";
    WriteTextFile(schema,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QKTSchemata>\n"
                  "  <QKTSchema system=\"Aras\" customization=\"Std\" displayName=\"Std\">\n"
                  "    <soapTargetUrl value=\"http://127.0.0.1:1/\"/>\n"
                  "    <externalFileClientCallPathEnvVar value=\"QKT_CFT\"/>\n"
                  "    <keyAttribute name=\"Key\"/>\n    <classAttribute name=\"Class\"/>\n"
                  "    <relationAttribute name=\"RelClass\"/>\n"
                  "    <relationshipAttribute name=\"Relationship\"/>\n"
                  "    <leftRelationshipAttribute name=\"LeftShip\"/>\n"
                  "    <rightRelationshipAttribute name=\"RightShip\"/>\n"
                  "    <leftRelationClassAttribute name=\"LeftClass\"/>\n"
                  "    <rightRelationClassAttribute name=\"RightClass\"/>\n"
                  "    <qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>\n" +
                      m_ExtraSchema + "    <form name=\"Login\"/>\n  </QKTSchema>\n</QKTSchemata>\n");
    SetEnv("QKT_SCHEMA_FILE", schema);
    // These two values match the system and customization attributes of the schema written above.
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
  }

  // Opens the print gate (level 1) and sends the trace to m_Trace until the end of the test.
  void TraceOn() {
    QKTDebugUtil::ResetForTest();
    SetEnv("QKT_DEBUG", "ON");
    m_pPreviousStream = QKTDebugUtil::SetOutputStream(&m_Trace);
    m_bRedirected = true;
    { QKTDebugUtil first("QktInfoTest::TraceOn", 0); }
  }
  void TearDown() override {
    // m_Trace is destroyed with the fixture, so the debug output must stop pointing at it before
    // then.
    if (m_bRedirected) QKTDebugUtil::SetOutputStream(m_pPreviousStream);
    m_bRedirected = false;
  }

  // One pass over the input, so the ampersand of an inserted entity is not escaped again: a<b&c
  // becomes a&lt;b&amp;c. Apostrophes stay as they are, since MakeNode puts attribute values in
  // double quotes.
  static std::string Escaped(const std::string& iText) {
    std::string out;
    for (char c : iText) {
      if (c == '&') out += "&amp;";
      else if (c == '<') out += "&lt;";
      else if (c == '>') out += "&gt;";
      else if (c == '"') out += "&quot;";
      else out += c;
    }
    return out;
  }

  // A node of the late type over "<o>" with a class and, unless iWithList is false, the
  // "QktInfo" list of the entries.
  CATBaseUnknown_var MakeNode(const char* iLateType, const TSTInfoEntries& iEntries, bool iWithList = true,
                              const std::string& iClass = "Part") {
    // The key number is the count of documents kept so far, giving K0, K1 and so on. It grows only
    // at the end of this method, so SetKey below gets the same key as the XML.
    std::string xml = "<o><a name=\"Key\">K" + std::to_string(m_Docs.size()) + "</a><a name=\"Class\">" +
                      Escaped(iClass) + "</a><a name=\"RelClass\">" + Escaped(iClass) + "</a>";
    // With iWithList true and no entries the node has an empty list; with false it has no list
    // element at all.
    if (iWithList) {
      xml += "<a name=\"QktInfo\" type=\"GenericNameValueList\">";
      // Entries are written in the given order and repeated names are kept, so a test can build a
      // list with duplicates.
      for (const auto& entry : iEntries)
        xml += "<v name=\"" + Escaped(entry.first) + "\">" + Escaped(entry.second) + "</v>";
      xml += "</a>";
    }
    xml += "</o>";
    CATBaseUnknown* pNode = nullptr;
    EXPECT_EQ(S_OK, CATInstantiateComponent(iLateType, IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode)));
    CATBaseUnknown_var spNode(pNode);
    // The handler holds its own reference, so the one from the creation is given back here.
    if (pNode) pNode->Release();
    QKTINodeAttributes_var spAttrs(spNode);
    EXPECT_FALSE(!spAttrs);
    // EXPECT_FALSE does not leave the method, so this return prevents a call through a null
    // handler.
    if (!spAttrs) return spNode;
    EXPECT_EQ(S_OK, spAttrs->SetKey(CATUnicodeString("K") + CATUnicodeString(std::to_string(m_Docs.size()))));
    CATUnicodeString usXml(xml);
    CATIDOMDocument_var spDoc;
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    CATIDOMElement_var spRoot;
    EXPECT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRoot)));
    EXPECT_EQ(S_OK, spAttrs->SetXmlElement(spRoot));
    m_Docs.push_back(spDoc);
    return spNode;
  }
  QKTIPdmNode_var Obj(const TSTInfoEntries& iEntries, bool iWithList = true) {
    return QKTIPdmNode_var(MakeNode("QKTPdmObjNode", iEntries, iWithList));
  }
  QKTIPdmNode_var Rel(const TSTInfoEntries& iEntries, bool iWithList = true) {
    return QKTIPdmNode_var(MakeNode("QKTPdmRelNode", iEntries, iWithList));
  }
  // The entry's value as the node holds it now ("<missing>" without it).
  static std::string Entry(const QKTIPdmNode_var& ispNode, const char* iName) {
    CATUnicodeString usValue;
    unsigned char bFound = 0;
    // A failed call and an absent entry both give "<missing>", while an entry that exists with no
    // text gives "".
    if (FAILED(ispNode->GetQktInfoAttr(iName, &usValue, 0, &bFound, 1)) || !bFound) return "<missing>";
    return usValue.ConvertToChar();
  }

  std::string m_ExtraSchema;
  std::ostringstream m_Trace;
  // Meaningful only while m_bRedirected is true; a null here does not tell whether TraceOn ran.
  std::ostream* m_pPreviousStream = nullptr;
  bool m_bRedirected = false;
  TempFolder m_Folder;
  // Holds a reference to each node's document until the fixture ends, and its size numbers the
  // next key.
  std::vector<CATIDOMDocument_var> m_Docs;
};

#endif

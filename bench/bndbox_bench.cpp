// Bounding boxes of a filtered-models response, per object of the response.
//
// A synthetic response of N objects (N = 10^3, 10^4): parts, each reaching its CATPart file
// through one document in between, one box per file. Measured, as the best of several runs on
// an already parsed response: the bounding-box manager takes every object and relation, links
// the relations and collects the boxes of every part - what the bounding-box expand does before
// it places the boxes.
// Target: the time per object at 10^4 objects is at most 1.5 times that at 10^3, the median of
// alternations of the sizes (no search of the response's lists per relation or per part).
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchTarget.h"
#include "CATGetEnv.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "QKTGlobVarsUtil.h"
#include "QKTPartBndBoxManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTSchema.h"

namespace {

std::string A(const std::string& iName, const std::string& iValue) {
  return "<a name=\"" + iName + "\">" + iValue + "</a>";
}

// Parts P<i>, documents D<i>, files F<i>: P<i> -> D<i> -> F<i>, a box on each file.
std::string Response(int iObjects) {
  const int parts = iObjects / 3;
  std::string objs, rels;
  for (int i = 0; i < parts; ++i) {
    const std::string n = std::to_string(i);
    objs += "<o>" + A("Key", "P" + n) + A("Class", "Part") + "</o>";
    objs += "<o>" + A("Key", "D" + n) + A("Class", "Document") + "</o>";
    objs += "<o>" + A("Key", "F" + n) + A("Class", "Model") +
            "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"CatiaBndBoxMinX\">0</v>"
            "<v name=\"CatiaBndBoxMinY\">0</v><v name=\"CatiaBndBoxMinZ\">0</v><v name=\"CatiaBndBoxMaxX\">" +
            n + ".5</v><v name=\"CatiaBndBoxMaxY\">2</v><v name=\"CatiaBndBoxMaxZ\">3</v></a></o>";
    rels += "<r>" + A("Key", "PD" + n) + A("Class", "R") + A("Left", "P" + n) + A("LeftClass", "Part") +
            A("Right", "D" + n) + A("RightClass", "Document") + "</r>";
    rels += "<r>" + A("Key", "DF" + n) + A("Class", "R") + A("Left", "D" + n) + A("LeftClass", "Document") +
            A("Right", "F" + n) + A("RightClass", "Model") + "</r>";
  }
  return "<response><function name=\"getFilteredModelsForPartSet\">" + objs + rels + "</function></response>";
}

std::vector<CATIDOMElement_var> Elements(const CATIDOMDocument_var& spDoc, const char* iTag) {
  std::vector<CATIDOMElement_var> elements;
  CATIDOMElement_var spRoot;
  CATIDOMNodeList_var spList;
  unsigned int n = 0;
  if (FAILED(spDoc->GetDocumentElement(spRoot)) || FAILED(spRoot->GetElementsByTagName(iTag, spList)) ||
      FAILED(spList->GetLength(n)))
    return elements;
  for (unsigned int i = 0; i < n; ++i) {
    CATIDOMNode_var spNode;
    if (SUCCEEDED(spList->Item(i, spNode))) elements.push_back(CATIDOMElement_var(spNode));
  }
  return elements;
}

// One run: seconds, and the boxes found (every part must give its one box).
double Run(const std::vector<CATIDOMElement_var>& iObjects, const std::vector<CATIDOMElement_var>& iRelations,
           int iParts, int* opBoxes) {
  const auto start = std::chrono::steady_clock::now();
  QKTPartBndBoxManager manager;
  for (const CATIDOMElement_var& sp : iObjects) (void)manager.AddPdmObject(sp);  // counted below
  for (const CATIDOMElement_var& sp : iRelations) (void)manager.AddPdmRelation(sp);
  (void)manager.LinkRelations();
  int boxes = 0;
  for (int i = 0; i < iParts; ++i) {
    std::vector<const QKTPartBndBox*> found;
    (void)manager.GetBndBoxesOfPart(CATUnicodeString(("P" + std::to_string(i)).c_str()), "Part", &found);
    boxes += static_cast<int>(found.size());
  }
  *opBoxes = boxes;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  TempFolder folder;
  if (!folder.Ok()) return 1;
  const std::string xmap = folder.File("xmap"), schema = folder.File("schema.xml");
  mkdir(xmap.c_str(), 0700);
  std::ofstream(schema) << tst::TestSchema(tst::StdSchemaHead(), "<form name=\"Login\"/>\n");
  CATSetEnvValue("QKT_XMAP", xmap.c_str());
  CATSetEnvValue("QKT_SCHEMA_FILE", schema.c_str());
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Std");
  CATUnicodeString usSession(
      "<response><function name=\"getQktSessionInformation\"><o><a name=\"CATPartType\">Model</a></o></function>"
      "</response>");
  CATIDOMDocument_var spSessionDoc;
  CATIDOMElement_var spSessionObject;
  if (FAILED(QKTXmlUtil::GetDomDocumentFromXmlString(&usSession, &spSessionDoc, 0)) ||
      FAILED(QKTXmlUtil::GetSingleObjectXmlNode(spSessionDoc, &spSessionObject)) ||
      FAILED(QKTPdmSessionUtil::SetPdmSessionInfoNode(spSessionObject))) {
    std::printf("the session attributes could not be set\n");
    return 1;
  }

  // Both responses parsed first; then alternations of the sizes (the small one the best of four
  // runs), each giving one ratio; the best run of each size is printed.
  const int sizes[2] = {1000, 10000};
  std::vector<CATIDOMElement_var> objs[2], rels[2];
  std::vector<CATIDOMDocument_var> docs;
  for (int s = 0; s < 2; ++s) {
    CATUnicodeString usText(Response(sizes[s]).c_str());
    CATIDOMDocument_var spDoc;
    if (FAILED(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDoc, 0))) {
      std::printf("the response does not parse\n");
      return 1;
    }
    docs.push_back(spDoc);
    objs[s] = Elements(spDoc, "o");
    rels[s] = Elements(spDoc, "r");
  }
  double perObject[2] = {1e30, 1e30};
  BenchAlternations flat;
  for (int round = 0; round < 5; ++round) {
    double roundPerObject[2] = {1e30, 1e30};
    for (int s = 0; s < 2; ++s) {
      const int objects = sizes[s], parts = objects / 3;
      for (int run = 0; run < (s == 0 ? 4 : 1); ++run) {
        int boxes = 0;
        roundPerObject[s] = std::min(roundPerObject[s], Run(objs[s], rels[s], parts, &boxes) / objects);
        if (boxes != parts) {
          std::printf("%d objects: %d boxes for %d parts\n", objects, boxes, parts);
          return 1;
        }
      }
      perObject[s] = std::min(perObject[s], roundPerObject[s]);
    }
    flat.Add(roundPerObject[0], roundPerObject[1]);
  }
  for (int s = 0; s < 2; ++s)
    std::printf("%d objects (%d parts): %.3f us/object\n", sizes[s], sizes[s] / 3, perObject[s] * 1e6);
  Target("bndbox_expand_flat", flat, 1.5);
  return 0;
}

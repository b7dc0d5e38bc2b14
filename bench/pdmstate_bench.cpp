// The stateful PDM service in this process, over generated datasets of 10^4 and 10^5 items,
// driven through the generated call stubs: a query with 10 hits, a multiExpand of a structure
// of 10^4 nodes, and 100 check-outs and check-ins. The baseline of the multiExpand is the
// scripted mode serving the very same answer bytes.
//
// Targets: the query and the check-out/check-in cost no more at 10^5 items than at 10^4
// (ratio of the times, goal <= 1.5 each: lookups go through indexes, never scans), and the
// stateful multiExpand costs at most three times the scripted one (goal <= 3). Three more
// compare one request with one eight times as large, per unit of its size (goal <= 2 each;
// work that grows with the square of the request gives 8): a sub-part of many instances whose
// names are all to be given, an instance-name list behind many opening braces, and a wildcard
// query of a long pattern over a long value.
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "BenchTarget.h"
#include "PdmBenchClient.h"
#include "PdmServer.h"
#include "QKTTestSupport.h"
#include "soapH.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStructureNodes = 10000;
constexpr int kFanOut = 10;

using pdmbench::A;
using pdmbench::Number;
using pdmbench::Request;

class Client : public pdmbench::Client {
 public:
  explicit Client(std::string iUrl) : pdmbench::Client(std::move(iUrl), SOAP_C_UTFSTRING, 60) {}
};

// A dataset of `iItems` items: a structure of kStructureNodes parts below "S-000000" (each
// with kFanOut children), the rest loose parts; every item numbered "B-" and six digits.
bool MakeDataset(const std::string& iFolder, int iItems) {
  std::string items = "<?xml version=\"1.0\"?>\n<items>\n";
  std::string relations = "<?xml version=\"1.0\"?>\n<relations>\n";
  for (int i = 0; i < iItems; ++i) {
    const std::string key = (i < kStructureNodes ? "S-" : "L-") + Number(i);
    items += "<o>" + A("id", key) + A("itemtype", "Part") + A("item_number", "B-" + Number(i)) + A("name", "Name " + Number(i)) +
             A("revision", "A") + A("state", "In Work") + "</o>\n";
    if (i > 0 && i < kStructureNodes) {
      const std::string parent = "S-" + Number((i - 1) / kFanOut);
      relations += "<r>" + A("id", "R-" + Number(i)) + A("relationtype", "Part BOM") + A("source_relationship", parent) +
                   A("related_relationship", key) +
                   "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"CatiaInstanceName\">" + key +
                   ".1</v></a></r>\n";
    }
  }
  items += "</items>\n";
  relations += "</relations>\n";
  const std::string rules =
      "<rules><names key=\"id\" class=\"itemtype\" relation=\"relationtype\" left=\"source_relationship\" "
      "right=\"related_relationship\" partNumber=\"item_number\"/><structure relation=\"Part BOM\"/></rules>\n";
  return ::mkdir(iFolder.c_str(), 0700) == 0 && WriteTextFile(iFolder + "/items.xml", items) &&
         WriteTextFile(iFolder + "/relations.xml", relations) && WriteTextFile(iFolder + "/rules.xml", rules) &&
         WriteTextFile(iFolder + "/session.xml", "<o>" + A("UseBomPartStructure", "true") + "</o>\n");
}


double Median(std::vector<double> iTimes) {
  std::sort(iTimes.begin(), iTimes.end());
  return iTimes[iTimes.size() / 2];
}

// Seconds of one run of `iWork`, the median of `iRuns` runs.
template <class Work>
double Time(int iRuns, Work iWork) {
  std::vector<double> times;
  for (int i = 0; i < iRuns; ++i) {
    const auto start = Clock::now();
    iWork();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return Median(times);
}

struct Result {
  bool ok = false;
  double query = 0, lock = 0, expand = 0;
  std::string expandAnswer;
};

Result Measure(const TempFolder& iFolder, int iItems) {
  Result result;
  const std::string dataset = iFolder.File("dataset-" + std::to_string(iItems));
  if (!MakeDataset(dataset, iItems)) return result;
  pdmserver::PdmServer server;
  pdmserver::PdmStatefulOptions options;
  options.dataset = dataset;
  options.users = iFolder.File("users");
  std::string error;
  if (!server.UseDataset(options, &error) || !server.Start(0, &error)) {
    std::printf("the service did not start: %s\n", error.c_str());
    return result;
  }
  Client client(server.Endpoint());
  if (!client.Login("bench-secret")) return result;

  const std::string query = Request("query", "<o>" + A("itemtype", "Part") + "<d>" + A("item_number", "B-00012*") + "</d></o>");
  const std::string hits = client.Call("query", query);
  size_t found = 0;
  for (size_t at = hits.find("<o>"); at != std::string::npos; at = hits.find("<o>", at + 1)) ++found;
  if (found != 10) {
    std::printf("the query found %zu items, not 10\n", found);
    return result;
  }
  result.query = Time(301, [&] { client.Call("query", query); });

  // 100 check-outs and check-ins of items spread over the dataset.
  std::vector<std::string> keys;
  for (int i = 0; i < 100; ++i) keys.push_back("S-" + Number(i * 97));
  bool locksOk = true;
  result.lock = Time(5, [&] {
    for (const std::string& key : keys) {
      locksOk = locksOk && !client.Call("invoke", Request("checkOut", "<o>" + A("id", key) + "</o>")).empty();
      locksOk = locksOk && !client.Call("invoke", Request("checkIn", "<o>" + A("id", key) + "</o>")).empty();
    }
  }) / 200;
  if (!locksOk) return result;

  const std::string expand =
      Request("multiExpand", "<o>" + A("id", "S-000000") + A("itemtype", "Part") + "<r>" + A("relationtype", "Part BOM") + "</r></o>");
  result.expandAnswer = client.Call("multiExpand", expand);
  result.expand = Time(9, [&] { client.Call("multiExpand", expand); });
  result.ok = !result.expandAnswer.empty();
  return result;
}

double Scripted(const std::string& iAnswer) {
  pdmserver::PdmServer server;
  pdmserver::PdmRule rule;
  rule.operation = "multiExpand";
  rule.returnText = iAnswer;
  server.AddRule(rule);
  if (!server.Start(0)) return 0;
  Client client(server.Endpoint());
  if (client.Call("multiExpand", "<request/>") != iAnswer) return 0;
  return Time(9, [&] { client.Call("multiExpand", "<request/>"); });
}

// Seconds per unit of three requests of a size given in units: a sub-part created with that
// many empty instance names (every name is given), one whose list of instance names begins
// with fifty times that many braces (per brace), and a wildcard query whose pattern has half
// that many characters and whose item's name that many. The parents of the sub-parts are taken
// from ioParent on, so that no answer holds the relations of another; the child and the item
// of the long name are leaves of the structure.
struct Growth {
  double names = 0, braces = 0, wildcard = 0;
};

Growth MeasureGrowth(Client& ioClient, int iUnits, int& ioParent) {
  Growth growth;
  auto subPart = [&](const std::string& iNames) {
    const std::string parent = "S-" + Number(ioParent++);
    return Request("synchronizeSubParts",
                   "<o>" + A("id", parent) + "</o><children><o action=\"create\">" + A("id", "S-" + Number(kStructureNodes - 1)) +
                       "<catiaProperties>" + A("CatiaInstanceNames", iNames) +
                       "</catiaProperties><r relationType=\"multi\"/><d></d></o></children>");
  };
  std::string empty;
  for (int i = 0; i < iUnits; ++i) empty += "{}";
  const std::string names = subPart(empty);
  // Braces cost little each: fifty times as many show how their count weighs.
  const int braceCount = 50 * iUnits;
  const std::string braces = subPart(std::string(static_cast<size_t>(braceCount), '{') + "x}");
  if (ioClient.Call("invoke", names).find("QktKey") == std::string::npos) return growth;
  growth.names = Time(3, [&] { ioClient.Call("invoke", subPart(empty)); }) / iUnits;
  growth.braces = Time(3, [&] { ioClient.Call("invoke", braces); }) / braceCount;

  const std::string key = "S-" + Number(kStructureNodes - 2);
  const std::string value(static_cast<size_t>(iUnits), 'a');
  if (ioClient.Call("invoke", Request("checkOut", "<o>" + A("id", key) + "</o>")).empty() ||
      ioClient.Call("invoke", Request("updateItem", "<o>" + A("id", key) + "<d>" + A("name", value) + "</d></o>")).empty())
    return growth;
  const std::string query =
      Request("query", "<o>" + A("itemtype", "Part") + "<d>" + A("name", "*" + value.substr(0, value.size() / 2) + "b*") + "</d></o>");
  if (ioClient.Call("query", query).find("NO_OBJECTS_FOUND") == std::string::npos) return growth;
  growth.wildcard = Time(3, [&] { ioClient.Call("query", query); }) / iUnits;
  return growth;
}

}  // namespace

int main() {
  TempFolder folder;
  if (!folder.Ok() || !WriteTextFile(folder.File("users"), pdmserver::PdmUserLine("bench", "bench-secret") + "\n") ||
      ::chmod(folder.File("users").c_str(), 0600) != 0) {
    std::printf("no folder for the datasets\n");
    return 1;
  }
  const Result small = Measure(folder, 10000);
  const Result large = Measure(folder, 100000);
  if (!small.ok || !large.ok) {
    std::printf("a measurement failed\n");
    return 1;
  }
  const double scripted = Scripted(small.expandAnswer);
  if (scripted <= 0) {
    std::printf("the scripted baseline failed\n");
    return 1;
  }
  std::printf("query with 10 hits: %.1f us at 10^4 items, %.1f us at 10^5\n", small.query * 1e6, large.query * 1e6);
  std::printf("check-out or check-in: %.1f us at 10^4 items, %.1f us at 10^5\n", small.lock * 1e6, large.lock * 1e6);
  std::printf("multiExpand of %d nodes (%zu bytes): stateful %.1f ms, scripted %.1f ms\n", kStructureNodes,
              small.expandAnswer.size(), small.expand * 1e3, scripted * 1e3);

  // Requests of 2,000 and 16,000 units against a service of the small dataset.
  Growth smallGrowth, largeGrowth;
  {
    pdmserver::PdmServer server;
    pdmserver::PdmStatefulOptions options;
    options.dataset = folder.File("dataset-" + std::to_string(10000));
    options.users = folder.File("users");
    std::string error;
    if (!server.UseDataset(options, &error) || !server.Start(0, &error)) {
      std::printf("the service did not start: %s\n", error.c_str());
      return 1;
    }
    Client client(server.Endpoint());
    int parent = 1;
    if (client.Login("bench-secret")) {
      smallGrowth = MeasureGrowth(client, 2000, parent);
      largeGrowth = MeasureGrowth(client, 16000, parent);
    }
  }
  if (smallGrowth.names <= 0 || smallGrowth.wildcard <= 0 || largeGrowth.names <= 0 || largeGrowth.wildcard <= 0) {
    std::printf("a measurement of the request sizes failed\n");
    return 1;
  }
  std::printf("per instance name: %.2f us of 2000, %.2f us of 16000\n", smallGrowth.names * 1e6, largeGrowth.names * 1e6);
  std::printf("per leading brace: %.3f us of 100000, %.3f us of 800000\n", smallGrowth.braces * 1e6, largeGrowth.braces * 1e6);
  std::printf("per character of a wildcard query: %.3f us of 2000, %.3f us of 16000\n", smallGrowth.wildcard * 1e6,
              largeGrowth.wildcard * 1e6);

  Target("pdmstate_query_scaling", large.query / small.query, 1.5);
  Target("pdmstate_expand_vs_scripted", small.expand / scripted, 3);
  Target("pdmstate_lock_scaling", large.lock / small.lock, 1.5);
  Target("pdmstate_instance_names_scaling", largeGrowth.names / smallGrowth.names, 2);
  Target("pdmstate_instance_list_scaling", largeGrowth.braces / smallGrowth.braces, 2);
  Target("pdmstate_wildcard_scaling", largeGrowth.wildcard / smallGrowth.wildcard, 2);
  return 0;
}

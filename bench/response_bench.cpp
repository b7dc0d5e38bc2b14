// Reading an expand response through the attribute views, against libxml2 parsing the same bytes
// alone.
//
// The response holds N objects, each with a key, a class, a "QktInfo" name/value list of four
// entries and two further string attributes. The full read parses the text into a host DOM
// document, finds the function element and its objects, builds a view over every attribute
// element (as the node model does) and reads the key, the class and every "QktInfo" entry of
// each object. The baseline parses the same bytes with xmlReadMemory and frees the document.
//
// Targets: the full read at 10^5 objects costs at most twice the bare parse, and the full read
// at 10^5 objects costs at most 12 times the full read at 10^4 objects.
#include <libxml/parser.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "BenchTarget.h"
#include "CATError.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTXmlUtil.h"

namespace {

std::string ExpandResponse(int iObjects) {
  std::string s;
  s.reserve(static_cast<size_t>(iObjects) * 420 + 200);
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response><function name=\"expand\" information=\"-\">";
  for (int i = 0; i < iObjects; ++i) {
    const std::string n = std::to_string(i);
    s += "<o><a name=\"key\">KEY-" + n + "</a><a name=\"class\">" + (i % 3 ? "Part" : "Document") + "</a>";
    s += "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktIsEditAllowed\">true</v>"
         "<v name=\"QktIsCheckedOutBy\">user" + std::to_string(i % 17) + "</v><v name=\"CatiaPartNumber\">PN-" + n +
         "</v><v name=\"QktRevision\">" + std::string(1, static_cast<char>('A' + i % 26)) + "</v></a>";
    s += "<a name=\"Description\">Bracket &amp; plate " + n + "</a><a name=\"State\">Released</a></o>";
  }
  s += "<pdmMessages/></function></response>\n";
  return s;
}

// Reads every object of the response through the views; returns a checksum of what it read,
// or -1 on a failure.
// The text arrives as the add-in holds a response: in a CATUnicodeString.
long ReadThroughViews(CATUnicodeString& iusText) {
  CATIDOMDocument_var spDocument;
  if (FAILED(QKTXmlUtil::GetDomDocumentFromXmlString(&iusText, &spDocument, 0))) return -1;
  CATIDOMElement_var spFunction;
  if (FAILED(QKTXmlUtil::GetSingleFunctionXmlNode(spDocument, &spFunction))) return -1;
  CATListValCATBaseUnknown_var objects;
  if (FAILED(QKTXmlUtil::GetElements(spFunction, "o", "", "", &objects))) return -1;
  long sum = 0;
  CATListValCATBaseUnknown_var attributes;
  CATListValCATUnicodeString names, values;
  CATUnicodeString usType, usName, usValue;
  for (int i = 1; i <= objects.Size(); ++i) {
    CATIDOMElement_var spObject(objects[i]);
    if (FAILED(QKTXmlUtil::GetElements(spObject, "a", "", "", &attributes))) return -1;
    for (int j = 1; j <= attributes.Size(); ++j) {
      CATIDOMElement_var spAttribute(attributes[j]);
      if (FAILED(QKTXmlUtil::GetNodeAttributeDataType(spAttribute, &usType))) return -1;
      if (usType == "GenericNameValueList") {
        QKTNameValueListAttr view(&spAttribute);
        if (!view.IsValid() || FAILED(view.GetName(&usName))) return -1;
        if (usName != "QktInfo") continue;
        if (FAILED(view.GetNamesAndValues(&names, &values))) return -1;
        for (int k = 1; k <= values.Size(); ++k) sum += names[k].GetLengthInByte() + values[k].GetLengthInByte();
      } else {
        QKTStringAttr view(&spAttribute);
        if (!view.IsValid() || FAILED(view.GetName(&usName))) return -1;
        if (usName != "key" && usName != "class") continue;
        if (FAILED(view.GetValue(&usValue))) return -1;
        sum += usValue.GetLengthInByte();
      }
    }
  }
  return sum;
}

long BareParse(const std::string& iText) {
  xmlDoc* doc = xmlReadMemory(iText.data(), static_cast<int>(iText.size()), "response.xml", nullptr, XML_PARSE_NONET);
  if (!doc) return -1;
  long root = xmlDocGetRootElement(doc) != nullptr ? 1 : 0;
  xmlFreeDoc(doc);
  return root;
}

// Seconds of one call of iFunction on the text.
template <class F, class T>
double Seconds(F iFunction, T& iText, long* pResult) {
  const auto start = std::chrono::steady_clock::now();
  *pResult = iFunction(iText);
  const auto end = std::chrono::steady_clock::now();
  CATError::CATCleanLastError();
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main() {
  xmlInitParser();
  const std::string small = ExpandResponse(10000);
  const std::string large = ExpandResponse(100000);
  CATUnicodeString usSmall(small), usLarge(large);
  // Freed memory stays with the process: without this, every large run gives its pages back
  // when its document goes and the next run pays the page faults again, which swamps what is
  // measured on a loaded machine. Both measures of a comparison run under the same settings.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_MXFAST, 0);

  // Each size is measured in its own block (a large document left behind changes the cost of
  // the next small one); at 10^5 the bare parse and the full read alternate. The best run of each
  // measure is kept.
  double smallRead = 1e30, largeParse = 1e30, largeRead = 1e30;
  long smallResult = 0, parseResult = 0, largeResult = 0;
  for (int run = 0; run < 9; ++run) smallRead = std::min(smallRead, Seconds(ReadThroughViews, usSmall, &smallResult));
  for (int run = 0; run < 7; ++run) {
    largeParse = std::min(largeParse, Seconds(BareParse, large, &parseResult));
    largeRead = std::min(largeRead, Seconds(ReadThroughViews, usLarge, &largeResult));
  }
  if (smallResult < 0 || largeResult < 0 || parseResult < 0) {
    std::printf("reading a response failed\n");
    return 1;
  }
  std::printf("response of 10^4 objects (%zu bytes): read through the views %.1f ms\n", small.size(), smallRead * 1e3);
  std::printf("response of 10^5 objects (%zu bytes): bare parse %.1f ms, read through the views %.1f ms\n",
              large.size(), largeParse * 1e3, largeRead * 1e3);
  Target("response_read_vs_parse", largeRead / largeParse, 2);
  Target("response_read_scaling", largeRead / smallRead, 12);
  return 0;
}

// The script of the loopback PDM service: what it answers to each request. A script is a list
// of rules; a request takes the most specific rule that matches it (see PdmScript::Find).
#ifndef PdmScript_h
#define PdmScript_h

#include <optional>
#include <string>
#include <vector>

namespace pdmserver {

// The 19 operations of the service, in the order of its port type.
const std::vector<std::string>& OperationNames();
bool IsOperationName(const std::string& iName);

// A DIME attachment sent after the SOAP part of an answer: the bytes, or a file streamed
// from disk when `file` is set.
struct PdmAttachment {
  std::string bytes;
  std::string file;
  std::string id;       // empty: the runtime generates one
  std::string type = "application/octet-stream";
  std::string options;  // DIME options text (a file name, say); empty: none
  // When not negative: the service drops the connection once this many bytes of the
  // attachment have gone out, as a server that dies in the middle of a download.
  long long cutAfter = -1;
};

struct PdmRule {
  // What the rule answers.
  std::string operation;  // one of OperationNames()
  std::string function;   // when set: the "name" of the request text's "function" element
  std::string contains;   // when set: a text one of the request's parts must contain
  int times = 0;          // how many requests the rule answers; 0: any number

  // How it answers.
  std::optional<std::string> returnText;  // the return part; none: no return element
  std::optional<std::string> sessionId;   // when set, the answer's header carries it
  std::string faultString;                // when set, the answer is this SOAP fault
  std::string faultCode = "SOAP-ENV:Server";
  std::string faultDetail;                // literal XML of the fault's detail
  int delayMs = 0;                        // wait before answering
  std::vector<PdmAttachment> attachments;
};

// Longest delay a rule may ask for.
constexpr int kMaxDelayMs = 600000;

class PdmScript {
 public:
  void Add(PdmRule iRule) { m_rules.push_back(Entry{std::move(iRule), 0}); }
  bool Empty() const { return m_rules.empty(); }
  size_t Size() const { return m_rules.size(); }
  const PdmRule& Rule(size_t i) const { return m_rules[i].rule; }

  // The rule for a request, and counts its use: among the rules of the operation that match
  // and are not used up, the one with a function and a text to contain before one with only
  // a function, before one with only a text, before one with neither; the first of equals.
  // `iFunction` is the request's function name, `iParts` the texts of its parts.
  const PdmRule* Find(const std::string& iOperation, const std::string& iFunction,
                      const std::vector<std::string>& iParts);

  // Reads a script text. Relative file names in it are taken from `iBaseFolder`. On failure
  // returns false and says where and why in `oError`; the script is left unchanged.
  bool Parse(const std::string& iText, const std::string& iBaseFolder, std::string& oError);
  bool Load(const std::string& iPath, std::string& oError);

 private:
  struct Entry {
    PdmRule rule;
    int used;
  };
  std::vector<Entry> m_rules;
};

// The "name" attribute of the first "function" element below the root of a request text, read
// with the XML parser; empty when there is none or the text is no XML document.
std::string FunctionNameOf(const std::string& iRequest);

}  // namespace pdmserver

#endif

// QKTExternal: a stand-in for the external program that the query dialog starts on a result.
//
//   QKTExternal PROGRAM-URL USER PASSWORD CLASS KEY LOGINXML
//
// PASSWORD and LOGINXML are taken as given, except an argument "@PATH", which stands for the
// credentials file at the absolute PATH (elements "password" and "loginXml"). A credentials file
// that other users may read, or that is no regular file, is refused (exit code 3).
//
// When the environment variable QKT_EXTERNAL_RECORD names a file, one line per argument is
// appended to it ("arg N: TEXT", the program's own name as arg 0), then "password length: N" and
// "loginXml length: N" for what was read (never the secrets themselves), then "end". With
// QKT_EXTERNAL_WAIT_FILE set, the program waits (at most 20 s) until that file exists before it
// ends, so that a test can look at it while it runs.
//
// Exit codes: 0 done; 2 wrong number of arguments; 3 the credentials file was refused.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The text of the first element of that name in the document (entities &amp; &lt; &gt; &quot;
// &apos; resolved), empty when there is none.
std::string ElementText(const std::string& iXml, const std::string& iName) {
  const std::string open = "<" + iName + ">";
  const size_t start = iXml.find(open);
  if (start == std::string::npos) return "";
  const size_t end = iXml.find("</" + iName + ">", start);
  if (end == std::string::npos) return "";
  const std::string raw = iXml.substr(start + open.size(), end - start - open.size());
  std::string text;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      text += raw[i];
      continue;
    }
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    bool done = false;
    for (const auto& entity : kEntities) {
      const std::string name = entity.first;
      if (raw.compare(i, name.size(), name) == 0) {
        text += entity.second;
        i += name.size() - 1;
        done = true;
        break;
      }
    }
    if (!done) text += raw[i];
  }
  return text;
}

bool ReadCredentials(const std::string& iPath, std::string* oPassword, std::string* oLoginXml) {
  struct stat st;
  if (::lstat(iPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0) return false;
  std::ifstream in(iPath, std::ios::binary);
  if (!in) return false;
  std::stringstream content;
  content << in.rdbuf();
  *oPassword = ElementText(content.str(), "password");
  *oLoginXml = ElementText(content.str(), "loginXml");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: QKTExternal URL USER PASSWORD CLASS KEY LOGINXML\n");
    return 2;
  }
  std::string password = argv[3], loginXml = argv[6];
  bool refused = false;
  if (password.size() > 1 && password[0] == '@') refused = !ReadCredentials(password.substr(1), &password, &loginXml);
  const char* record = std::getenv("QKT_EXTERNAL_RECORD");
  if (record && *record) {
    std::ofstream out(record, std::ios::app);
    for (int i = 0; i < argc; ++i) out << "arg " << i << ": " << argv[i] << "\n";
    if (refused)
      out << "credentials refused\n";
    else
      out << "password length: " << password.size() << "\nloginXml length: " << loginXml.size() << "\n";
    out << "end\n";
  }
  const char* wait = std::getenv("QKT_EXTERNAL_WAIT_FILE");
  for (int i = 0; wait && *wait && i < 200 && ::access(wait, F_OK) != 0; ++i) ::usleep(100000);
  return refused ? 3 : 0;
}

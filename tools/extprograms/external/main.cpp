// QKTExternal: a stand-in for the external program that the query dialog starts on a result.
//
//   QKTExternal PROGRAM-URL USER PASSWORD CLASS KEY LOGINXML
//
// PASSWORD and LOGINXML are taken as given, except a marker, which stands for a credentials
// document (elements "password" and "loginXml"): "@/dev/fd/N" (the add-in passes "@/dev/fd/0")
// reads it from the descriptor N the program inherits (its standard input, a pipe); "@PATH", as
// earlier versions of the add-in passed it, from the file at the absolute PATH. Credentials that
// other users may read, or that are neither a pipe nor a regular file (a link included), are
// refused (exit code 3); so is a marker of LOGINXML that is not PASSWORD's.
//
// When the environment variable QKT_EXTERNAL_RECORD names a file, one line per argument is
// appended to it ("arg N: TEXT", the program's own name as arg 0), then what the credentials
// came in ("credentials: pipe", "file" or "none" without a marker), "password length: N" and
// "loginXml length: N" for what was read (never the secrets themselves), then "end"; refused
// credentials give "credentials refused" instead of those three. With
// QKT_EXTERNAL_WAIT_FILE set, the program waits (at most 20 s) until that file exists before it
// ends, so that a test can look at it while it runs.
//
// Exit codes: 0 done; 2 wrong number of arguments; 3 the credentials were refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// The inherited descriptor a marker "@/dev/fd/N" names; -1 for any other argument.
int InheritedDescriptorOf(const std::string& iMarker) {
  const std::string prefix = "@/dev/fd/";
  if (iMarker.size() <= prefix.size() || iMarker.size() > prefix.size() + 4 ||
      iMarker.compare(0, prefix.size(), prefix) != 0 ||
      iMarker.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
    return -1;
  return std::atoi(iMarker.c_str() + prefix.size());
}

// The credentials the marker stands for, read to their end, the user's alone: the inherited
// pipe (or file), or the regular file at the path, never what a link leads to.
bool ReadCredentials(const std::string& iMarker, std::string* oPassword, std::string* oLoginXml, std::string* oKind) {
  int fd = InheritedDescriptorOf(iMarker);
  const bool bInherited = fd >= 0;
  struct stat st;
  if (!bInherited && ::lstat(iMarker.c_str() + 1, &st) == 0 && S_ISREG(st.st_mode))
    fd = ::open(iMarker.c_str() + 1, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  const bool bOk = fd >= 0 && ::fstat(fd, &st) == 0 &&
                   (S_ISREG(st.st_mode) || (bInherited && S_ISFIFO(st.st_mode))) && (st.st_mode & 077) == 0 &&
                   st.st_uid == ::getuid();
  std::string content;
  if (bOk) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      content.append(buffer, static_cast<size_t>(n));
    }
  }
  if (fd >= 0 && !bInherited) (void)::close(fd);
  if (!bOk) return false;
  *oKind = S_ISFIFO(st.st_mode) ? "pipe" : "file";
  *oPassword = ElementText(content, "password");
  *oLoginXml = ElementText(content, "loginXml");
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
  std::string kind = "none";  // what the credentials came in
  const auto isMarker = [](const std::string& iArgument) { return iArgument.size() > 1 && iArgument[0] == '@'; };
  if (isMarker(argv[3])) {
    std::string fromFile;
    refused = !ReadCredentials(argv[3], &password, &fromFile, &kind) || (isMarker(argv[6]) && loginXml != argv[3]);
    if (isMarker(argv[6])) loginXml = fromFile;
  } else if (isMarker(argv[6])) {
    refused = true;  // the login XML alone would be read from what the password argument names
  }
  const char* record = std::getenv("QKT_EXTERNAL_RECORD");
  if (record && *record) {
    std::ofstream out(record, std::ios::app);
    for (int i = 0; i < argc; ++i) out << "arg " << i << ": " << argv[i] << "\n";
    if (refused)
      out << "credentials refused\n";
    else
      out << "credentials: " << kind << "\npassword length: " << password.size()
          << "\nloginXml length: " << loginXml.size() << "\n";
    out << "end\n";
  }
  const char* wait = std::getenv("QKT_EXTERNAL_WAIT_FILE");
  for (int i = 0; wait && *wait && i < 200 && ::access(wait, F_OK) != 0; ++i) ::usleep(100000);
  return refused ? 3 : 0;
}

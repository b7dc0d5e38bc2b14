// The names made in one folder (created or moved into it) while a test runs, seen through inotify:
// for checks that a file never appeared there, not even for a moment.
#ifndef TSTFolderWatch_h
#define TSTFolderWatch_h

#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

class TSTFolderWatch {
 public:
  explicit TSTFolderWatch(const std::string& iFolder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (m_fd >= 0 && ::inotify_add_watch(m_fd, iFolder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
      (void)::close(m_fd);  // not watching: Watching() says so
      m_fd = -1;
    }
  }
  ~TSTFolderWatch() {
    if (m_fd >= 0) (void)::close(m_fd);  // nothing to tell at the end of a test
  }
  TSTFolderWatch(const TSTFolderWatch&) = delete;
  TSTFolderWatch& operator=(const TSTFolderWatch&) = delete;

  bool Watching() const { return m_fd >= 0; }

  // The names made since the start or the last call, in the order they were made.
  std::vector<std::string> NamesMade() {
    std::vector<std::string> made;
    alignas(inotify_event) char buffer[65536];
    for (ssize_t n; m_fd >= 0 && (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
      for (char* p = buffer; p < buffer + n;) {
        const inotify_event* event = reinterpret_cast<const inotify_event*>(p);
        if (event->len > 0) made.push_back(event->name);
        p += sizeof(inotify_event) + event->len;
      }
    return made;
  }

 private:
  int m_fd;
};

#endif

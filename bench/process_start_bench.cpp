// The start of the SOAP client programs that the add-in starts once per request (soapclient and
// transceiver), against the start of a statically linked program that does nothing, each started
// the same way (posix_spawn, output to /dev/null, waited for). A program started without its
// arguments loads, runs its main and stops at the usage check: what a request costs beyond its
// own work. The programs alternate in rounds, so a slow moment of a shared machine falls on one
// round; the target is the median of the rounds' ratios.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "BenchTarget.h"

extern char** environ;

namespace {

// Microseconds per start of the program, over iStarts starts; negative when it cannot start.
double MicrosecondsPerStart(const char* iPath, int iStarts) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char* const argv[] = {const_cast<char*>(iPath), nullptr};
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < iStarts; ++i) {
    pid_t pid = 0;
    if (posix_spawn(&pid, iPath, &actions, nullptr, argv, environ) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
  }
  const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
  posix_spawn_file_actions_destroy(&actions);
  return elapsed.count() / iStarts;
}

}  // namespace

// The options of the benchmark library that ./run bench passes to every benchmark are not used.
int main() {
  const int kRounds = 9;
  const int kStarts = 40;
  struct Program {
    const char* name;
    const char* path;
    BenchAlternations rounds;
  } programs[] = {{"soapclient_start_vs_static_noop", QKT_SOAPCLIENT_PROGRAM, {}},
                  {"transceiver_start_vs_static_noop", QKT_TRANSCEIVER_PROGRAM, {}}};
  for (int round = 0; round < kRounds; ++round) {
    for (Program& program : programs) {
      const double noop = MicrosecondsPerStart(QKT_STATIC_NOOP_PROGRAM, kStarts);
      const double start = MicrosecondsPerStart(program.path, kStarts);
      if (noop < 0 || start < 0) {
        std::fprintf(stderr, "cannot start %s or %s\n", program.path, QKT_STATIC_NOOP_PROGRAM);
        return 1;
      }
      if (round == 0) std::printf("%s: %.0f us a start, the program that does nothing %.0f us\n", program.name, start, noop);
      program.rounds.Add(noop, start);
    }
  }
  for (const Program& program : programs) Target(program.name, program.rounds, 2.0);
  return 0;
}

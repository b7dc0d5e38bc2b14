// Where the build's programs and folders are, found from the running test program's own place
// (<build>/bin/<program>): the test sources name no build folder, so the optimised and the
// sanitizer build compile them to the same objects.
#ifndef TSTBuildPaths_h
#define TSTBuildPaths_h

#include <string>

// The build folder joined with iRelative ("bin/cadhost", "lib"; "" for the folder itself); the
// text lives as long as the process.
const char* TSTBuildPath(const char* iRelative);

// The external SOAP client or the file transceiver ("soapclient", "transceiver") that a story of
// the host shell starts: the build's own, or the one in the folder QKT_STORY_PROGRAMS_DIR names.
// The sanitizer build's stories start the optimised build's programs there, which their own
// tests run instrumented; a story spends its time in the host and the add-in, not in them.
std::string TSTStoryProgram(const char* iName);

// True where the stories walk their exhaustive loops and their large structures at a smaller
// size (QKT_SHORT_STORIES set, as the sanitizer build sets it): there a host's start alone takes
// a fifth of a second, and the optimised build walks them whole.
bool TSTShortStories();

#define QKT_BUILD_FOLDER TSTBuildPath("")
#define QKT_BINARY_DIR TSTBuildPath("")
#define QKT_LIBRARY_DIR TSTBuildPath("lib")
#define QKT_TEST_LIBRARY_DIR TSTBuildPath("testlib")
#define QKT_SOAPCLIENT_PROGRAM TSTBuildPath("bin/soapclient")
#define SOAPCLIENT_PROGRAM TSTBuildPath("bin/soapclient")
#define QKT_TRANSCEIVER_PROGRAM TSTBuildPath("bin/transceiver")
#define TRANSCEIVER_PROGRAM TSTBuildPath("bin/transceiver")
#define CADHOST_PROGRAM TSTBuildPath("bin/cadhost")
#define CADHOST_PATH TSTBuildPath("bin/cadhost")
#define PDMSERVER_PROGRAM TSTBuildPath("bin/pdmserver")
#define QKT_EXTERNAL_PROGRAM TSTBuildPath("bin/QKTExternal")
// The library that makes a folder a volume without named pipes for a program it is preloaded in.
#define QKT_NO_PIPES_LIBRARY TSTBuildPath("testlib/libTSTNoPipes.so")
// The library that makes a folder a volume that takes no locks for a program it is preloaded in.
#define QKT_NO_LOCKS_LIBRARY TSTBuildPath("testlib/libTSTNoLocks.so")
// The library that makes a folder a volume that ignores case with an inode number per spelling.
#define QKT_CASE_BLIND_VOLUME_LIBRARY TSTBuildPath("testlib/libTSTCaseBlindVolume.so")
// The library that makes a folder a volume that keeps its files' times to 2 seconds.
#define QKT_COARSE_TIMES_LIBRARY TSTBuildPath("testlib/libTSTCoarseTimes.so")

#endif

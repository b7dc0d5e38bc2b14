// The add-in and the host run on one thread, and nothing in them locks. The first thread that
// uses the host's component model (its dictionary of interfaces, late types and commands) is
// the host thread; debug builds check that every later use comes from it, and stop at once
// when one does not. With NDEBUG the check is compiled out.
#ifndef CATHostThread_h
#define CATHostThread_h

#include <cassert>

// Whether the calling thread is the host thread (the first thread that asked this).
bool CATIsHostThread();

#ifdef NDEBUG
#define CATAssertHostThread() ((void)0)
#else
#define CATAssertHostThread() assert(CATIsHostThread() && "the add-in and the host run on one thread")
#endif

#endif

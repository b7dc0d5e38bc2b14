// A hint to the processor that a piece of memory will be read soon, so that it is fetched while
// the code does other work (several such fetches overlap, where reads wait one after the other).
//
// Written as the instruction itself on x86: GCC drops __builtin_prefetch in some conditional
// code (a prefetch has no effect the compiler must keep), which would silently undo the hint.
// A prefetch never faults, so the address may be any value, null included.
#ifndef QKTPrefetch_h
#define QKTPrefetch_h

inline void QKTPrefetch(const void* ipAddress) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 (%0)" : : "r"(ipAddress));
#else
  __builtin_prefetch(ipAddress);
#endif
}

#endif

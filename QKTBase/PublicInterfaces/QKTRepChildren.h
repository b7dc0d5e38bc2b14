// Which rep nodes an operation on a rep node reaches besides the node itself.
#ifndef QKTRepChildren_h
#define QKTRepChildren_h

// An int underneath, so that a caller's out-of-range value can be refused without undefined behaviour.
enum QKTRepChildren : int {
  REP_NODE_ONLY = 0,        // the rep node alone
  DIRECT_REP_CHILDREN = 1,  // also its direct children
  ALL_REP_CHILDREN = 2      // also all its descendants
};

#endif

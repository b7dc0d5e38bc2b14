// Which related nodes a relation query returns.
#ifndef QKTNodesToRetrieve_h
#define QKTNodesToRetrieve_h

// An int underneath, so that a caller's out-of-range value can be refused without undefined behaviour.
enum QKTNodesToRetrieve : int {
  ALL_NODES = 0,                    // every related node
  MOST_RECENTLY_UPDATED_NODES = 1,  // only those of the most recent update
  ONLY_CURRENT_NODES = 2            // only those touched by the current action
};

#endif

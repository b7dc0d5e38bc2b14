// Which child relations an update of a rep tree rebuilds.
#ifndef QKTRepChildRelationsToUpdate_h
#define QKTRepChildRelationsToUpdate_h

// An int underneath, so that a caller's out-of-range value can be refused without undefined behaviour.
enum QKTRepChildRelationsToUpdate : int {
  ALL_RELATIONS_STORED_IN_REP_NODE = 0,
  ONLY_NEW_RELATIONS = 1
};

#endif

// Where a new related node goes in a node's relation list.
#ifndef QKTPlaceToAdd_h
#define QKTPlaceToAdd_h

enum QKTPlaceToAdd {
  QKT_ADD_AT_FRONT = 0,  // inserted before the nodes already there
  QKT_ADD_AT_END = 1     // appended after them
};

#endif

// Whether a product belongs to the BOM structure; QKT_BOM_TYPE_ALL selects both kinds.
#ifndef QKTBomType_h
#define QKTBomType_h

enum QKTBomType {
  QKT_BOM_TYPE_INVALID = 0,
  QKT_BOM_TYPE_BOM = 1,
  QKT_BOM_TYPE_NONBOM = 2,
  QKT_BOM_TYPE_ALL = 3
};

#endif

// Names that the product-tree utility's sources share.
#ifndef QKTPsnTreeUtilNames_h
#define QKTPsnTreeUtilNames_h

// The shape a representation gets when none is named.
inline constexpr const char* kPsnDefaultShapeName = "Default";

#endif

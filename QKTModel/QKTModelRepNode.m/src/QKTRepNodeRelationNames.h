// The relation type and directions that the representation node's sources share.
#ifndef QKTRepNodeRelationNames_h
#define QKTRepNodeRelationNames_h

inline constexpr const char* kRepNodeRepToRep = "RepToRep";
inline constexpr const char* kRepNodeLeftToRight = "LEFT_TO_RIGHT";
inline constexpr const char* kRepNodeRightToLeft = "RIGHT_TO_LEFT";

#endif

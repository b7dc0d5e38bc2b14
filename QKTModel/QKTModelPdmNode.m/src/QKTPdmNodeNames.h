// Names that the PDM node's sources share.
#ifndef QKTPdmNodeNames_h
#define QKTPdmNodeNames_h

// The key of the graph's default root node.
inline constexpr const char* kPdmNodeDefaultRootNode = "DEFAULT_ROOT_NODE";

#endif

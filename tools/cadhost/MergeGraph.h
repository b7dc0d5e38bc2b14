#ifndef MergeGraph_h
#define MergeGraph_h

#include <string>
#include <vector>

// cadhost --merge RESPONSE... --schema FILE
int MergeResponses(const std::vector<std::string>& iResponses, const char* iSchemaFile);

#endif

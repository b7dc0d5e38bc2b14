// cadhost --tree FILE: the product structure of a stand-in product file as an indented tree.
#ifndef ProductTree_h
#define ProductTree_h

int PrintProductTree(const char* iFile);

#endif

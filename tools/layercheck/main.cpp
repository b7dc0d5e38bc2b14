// layercheck LIBRARY_FOLDER LIST_FILE [--write]
// Compares the include edges between the modules of a library folder with the list of the
// accepted ones (IncludeEdges.h); with --write the list is written anew from the tree.
#include <cstring>
#include <iostream>

#include "IncludeEdges.h"

int main(int argc, char** argv) {
  const bool write = argc == 4 && std::strcmp(argv[3], "--write") == 0;
  if (argc != 3 && !write) {
    std::cerr << "usage: layercheck LIBRARY_FOLDER LIST_FILE [--write]\n";
    return 2;
  }
  return layercheck::CheckIncludeEdges(argv[1], argv[2], write, std::cout);
}

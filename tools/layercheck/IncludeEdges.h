// The include edges between the modules of one library folder, compared with the list of the
// edges that the layout accepts.
//
// A module is a "*.m" folder with a src/ folder, or the library folder's own src/. A file in a
// module's src/ belongs to that module; a header of the library's PublicInterfaces/ or
// ProtectedInterfaces/ belongs to the module that has its source (NAME.cpp, else the module
// whose sources are named NAME...cpp), or to the module that the list names for it:
//   owner QKTSomeHeader.h QKTBaseSchema.m
// An include of a header that belongs to another module is an edge "FROM -> TO"; the list
// holds one accepted edge a line:
//   QKTBaseMessages.m -> QKTBaseUtils.m
// Empty lines and lines that start with "#" are comments.
#ifndef IncludeEdges_h
#define IncludeEdges_h

#include <iosfwd>
#include <string>

namespace layercheck {

// Compares the tree with the list and reports on oStream, one line each: every include that
// makes an edge the list lacks ("FILE:LINE: new include edge FROM -> TO (HEADER)"), every
// header that no module owns, every listed edge the tree no longer has (a note). Returns 0
// when the tree has no edge and no header the list lacks, 1 when it has, 2 when the folder
// or the list cannot be read.
// With iWrite the list is written anew from the tree (its owner lines kept) and 0 returned
// unless a header has no module.
int CheckIncludeEdges(const std::string& iLibraryDir, const std::string& iListFile, bool iWrite,
                      std::ostream& oStream);

}  // namespace layercheck

#endif

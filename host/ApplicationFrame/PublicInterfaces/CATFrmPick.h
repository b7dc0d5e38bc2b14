// Selecting objects of a window by written paths, as a user picks them: the host shell's
// `pick` statement and the tests use it.
//
// In a navigation window (CATFrmNavigGraphicWindow) a path is the labels of the tree's nodes
// from a root down, joined by "/"; closed nodes on the way are expanded. Siblings may share a
// label: every node that matches is followed, and the path must name exactly one node. In any
// other window a path is the instance names of the products below the root product of the
// window's document, joined by "/"; "." is the root product itself, and a last part "(part)" is
// the part feature (CATIPrtPart) of the CATPart document of the instance before it.
#ifndef CATFrmPick_h
#define CATFrmPick_h

#include <string>
#include <vector>

#include "CATUnicodeString.h"

class CATFrmWindow;

// The window of the current layout whose base name is iName, null when there is none.
CATFrmWindow* CATFrmFindWindow(const CATUnicodeString& iName);

// Replaces the current selection (CSO) of the window's editor with the objects the paths name,
// in order. An empty list empties the selection. False, with the reason in oError and the
// selection unchanged, when a path names nothing or several nodes, or the window has no editor.
bool CATFrmPickPaths(CATFrmWindow* iWindow, const std::vector<CATUnicodeString>& iPaths, std::string* oError);

#endif

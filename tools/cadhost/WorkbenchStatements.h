// The workbench of the host shell and its statements.
#ifndef WorkbenchStatements_h
#define WorkbenchStatements_h

// Registers `command HEADERID`, `print toolbars` and `print headers`.
void RegisterWorkbenchStatements();
// Builds the workbench (the layout first, when there is none).
void BuildShellWorkbench();
// Releases the toolbars and the headers the host keeps.
void EndShellWorkbench();

#endif

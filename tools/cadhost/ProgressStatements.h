// The progress of the shell's tasks and the statement that interrupts them.
#ifndef ProgressStatements_h
#define ProgressStatements_h

// Registers `interrupt-after N` and prints the progress of every task to standard error
// until EndShellProgress.
void RegisterProgressStatements();
void EndShellProgress();

#endif

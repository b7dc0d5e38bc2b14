// The tree synchronization half of sync_bench: SynchronizeTrees on flat products of N children.
#ifndef SyncTreesBench_h
#define SyncTreesBench_h

// Runs the measurements, prints one line per size and the target line; 0 when it could run.
int RunSyncTreesBench();

#endif

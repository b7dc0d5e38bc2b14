// The span of one tree synchronization (the outermost QKTSyncUtil::SynchronizeTrees call and all
// it calls): what the user answered during it is remembered until it ends, so that one broken
// instance is asked about once.
#ifndef QKTSyncUtilScope_h
#define QKTSyncUtilScope_h

class QKTSyncUtilSynchronizationScope {
 public:
  QKTSyncUtilSynchronizationScope();
  ~QKTSyncUtilSynchronizationScope();
  QKTSyncUtilSynchronizationScope(const QKTSyncUtilSynchronizationScope&) = delete;
  QKTSyncUtilSynchronizationScope& operator=(const QKTSyncUtilSynchronizationScope&) = delete;
};

#endif

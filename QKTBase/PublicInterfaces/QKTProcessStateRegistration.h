// The parts of the add-in's process state that live outside QKTGlobVarsUtil's state object.
// Every library registers each of its parts once, from a static initialiser of the file that
// holds it (registration only, no work), so that a library loaded later is reset too:
//   namespace {
//   void ForgetMyCache() { MyCache().clear(); }
//   const QKTProcessStateRegistration s_MyCacheRegistration(&ForgetMyCache);
//   }
// QKTGlobVarsUtil::ResetProcessState runs them all. A reset brings its part back to its load
// value; it must not open trace scopes that outlive it.
#ifndef QKTProcessStateRegistration_h
#define QKTProcessStateRegistration_h

class QKTProcessStateRegistration {
 public:
  typedef void (*Reset)();
  explicit QKTProcessStateRegistration(Reset iReset) { Register(iReset); }

  // A reset registered again is kept once; a null one is ignored.
  static void Register(Reset iReset);
  // Runs every registered reset, in the order of registration.
  static void ResetAll();
};

#endif

// The test support of every test program (library QKTTestSupport):
//   - a fresh temporary folder, whole-file text access;
//   - scoped environment variables (one variable, or a set restored together);
//   - the error attached to a failure, and matchers for the three kinds of failure result:
//       EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.EnvVarNotDefined_1001"));
//       EXPECT_THAT(hr, IsPreconditionFailure("pusName != NULL"));   // a broken QKT_ASSERT
//       EXPECT_THAT(hr, IsPlainFailure());                            // negative, no error
//       EXPECT_THAT(hr, IsNullHandleFailure("spINode"));             // a missing interface
//       EXPECT_THAT(hr, IsFailedCall("GetPdmNode"));                  // a failed call
//   - QKTHostTest, the base fixture that resets the host's process state and the environment
//     the add-in reads (the add-in's tests use QKTProcessTest of QKTProcessTest.h, which
//     resets the add-in's state as well);
//   - QKT_SKIP_OR_FAIL_IN_CI(reason), for a test that needs something the setup installs.
#ifndef QKTTestSupport_h
#define QKTTestSupport_h

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CATError.h"

// A new folder under $TMPDIR (or /tmp), removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  bool Ok() const { return !m_path.empty(); }
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& iName) const { return m_path + "/" + iName; }

 private:
  std::string m_path;
};

// Sets (or with a null value, removes) an environment variable and restores it at the end.
class ScopedEnv {
 public:
  ScopedEnv(const char* iName, const char* iValue);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

// Any number of environment changes, each variable restored to the value it had before its
// first change, all together by Restore() or at the end.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment() { Restore(); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  // Sets the variable (a null value removes it).
  void Set(const char* iName, const char* iValue);
  void Restore();

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// The environment variables that the add-in and the host read, and that the fixtures remove
// before a test (the host's folder variables CAT_* stay as the test program got them).
const std::vector<const char*>& AddinEnvironmentVariables();

bool WriteTextFile(const std::string& iPath, const std::string& iText);
std::string ReadTextFile(const std::string& iPath);
// The file's modification time as the download record keeps it ("seconds.nanoseconds"); empty
// without the file.
std::string RecordStampOfFile(const std::string& iPath);
// Sets the file's modification time to such a stamp ("seconds.nanoseconds", or whole seconds),
// as a volume does that keeps coarse times and gives a later save the time of an earlier one.
bool SetRecordStampOfFile(const std::string& iPath, const std::string& iStamp);

// A program run to its end: its exit code (-1 when it was killed after the time limit or ended
// by a signal) and its standard output and error as one text.
struct TSTProgramRun {
  int exitCode = -1;
  std::string output;
};
// The environment of a program a test starts: this process's with the add-in's variables
// ("QKT_...") replaced by iEnv ("NAME=value"). The sanitizers' options are this process's, but
// LeakSanitizer looks at the heap of only the first program a test program starts: its look at a
// host shell's whole heap when the shell ends costs a sanitized story a good part of its time,
// once per shell, and the stories' shells run the code the test programs check for leaks
// themselves. With LD_PRELOAD among iEnv, a sanitized program lets the preloaded library come
// before its runtime.
std::vector<std::string> TSTChildEnvironment(const std::vector<std::string>& iEnv);
// Runs the program with the arguments, the text as its standard input and the environment
// TSTChildEnvironment(iEnv); its input and output files go into iFolder. Killed after iSeconds.
TSTProgramRun TSTRunProgram(const std::string& iProgram, const std::vector<std::string>& iArgs,
                            const std::string& iInput, const std::vector<std::string>& iEnv,
                            const std::string& iFolder, int iSeconds = 60);

// The message id, or the message text, of the error attached to a failure; "" when none is.
std::string AttachedMessageId(HRESULT iRC);
std::string AttachedMessage(HRESULT iRC);
// Parameter iIndex (0-based) of the error attached to a failure; "" when there is none.
std::string AttachedParameter(HRESULT iRC, size_t iIndex = 0);

// The message id of the internal error of a broken precondition (QKT_ASSERT); its first
// parameter is the condition's text.
extern const char* const kPreconditionMessageId;
// The message ids of the internal errors of a missing interface (QKT_CHECK_VAR), whose first
// parameter is the handle's name, and of a failed call (QKT_CHECK_HR on a failure without
// error), whose first parameter is the call's text.
extern const char* const kNoInterfaceMessageId;
extern const char* const kFailedCallMessageId;

// True when the tests run in CI (the environment variable CI is "true" or "1").
bool RunningInCI();

// ---- Matchers of failure results (HRESULT) ----

// A failure with an error of that message id attached.
MATCHER_P(FailsWithMessageId, iMsgId,
          std::string(negation ? "is not" : "is") + " a failure with the message id " + std::string(iMsgId)) {
  if (!FAILED(arg)) {
    *result_listener << "which is a success";
    return false;
  }
  const std::string id = AttachedMessageId(arg);
  if (id.empty()) {
    *result_listener << "which is a failure without an error attached";
    return false;
  }
  *result_listener << "whose error has the message id " << id;
  return id == std::string(iMsgId);
}

// The internal error of a broken precondition (QKT_ASSERT), of any condition.
MATCHER(IsPreconditionFailure, std::string(negation ? "is not" : "is") + " a broken precondition") {
  if (!FAILED(arg)) {
    *result_listener << "which is a success";
    return false;
  }
  const std::string id = AttachedMessageId(arg);
  *result_listener << "whose attached message id is \"" << id << "\"";
  return id == kPreconditionMessageId;
}

// The internal error of the broken precondition iCondition (the text of the QKT_ASSERT).
MATCHER_P(IsPreconditionFailure, iCondition,
          std::string(negation ? "is not" : "is") + " the broken precondition " + std::string(iCondition)) {
  if (!FAILED(arg)) {
    *result_listener << "which is a success";
    return false;
  }
  const std::string id = AttachedMessageId(arg);
  const std::string condition = AttachedParameter(arg);
  *result_listener << "whose attached message id is \"" << id << "\" with the first parameter \"" << condition
                   << "\"";
  return id == kPreconditionMessageId && condition == std::string(iCondition);
}

// The internal error of a missing interface (QKT_CHECK_VAR) on the handle named iHandle.
MATCHER_P(IsNullHandleFailure, iHandle,
          std::string(negation ? "is not" : "is") + " the null handle " + std::string(iHandle)) {
  if (!FAILED(arg)) {
    *result_listener << "which is a success";
    return false;
  }
  const std::string id = AttachedMessageId(arg);
  const std::string handle = AttachedParameter(arg);
  *result_listener << "whose attached message id is \"" << id << "\" with the first parameter \"" << handle << "\"";
  return id == kNoInterfaceMessageId && handle == std::string(iHandle);
}

// The internal error of a failed call named iCall (QKT_CHECK_HR on a failure without error).
MATCHER_P(IsFailedCall, iCall, std::string(negation ? "is not" : "is") + " the failed call " + std::string(iCall)) {
  if (!FAILED(arg)) {
    *result_listener << "which is a success";
    return false;
  }
  const std::string id = AttachedMessageId(arg);
  const std::string call = AttachedParameter(arg);
  *result_listener << "whose attached message id is \"" << id << "\" with the first parameter \"" << call << "\"";
  return id == kFailedCallMessageId && call == std::string(iCall);
}

// A failure without an error object.
MATCHER(IsPlainFailure, std::string(negation ? "is not" : "is") + " a failure without error") {
  if (!FAILED(arg)) {
    *result_listener << "which is a success";
    return false;
  }
  const std::string id = AttachedMessageId(arg);
  if (!id.empty()) *result_listener << "which has an error of the message id " << id << " attached";
  return id.empty();
}

// ---- Fixture ----

// Every test starts and ends with the host's process state reset: no attached failures, the
// error pool released, the message catalogs and setting repositories read again on next use.
// The add-in's environment variables are removed at the start; every variable changed through
// SetEnv (or removed at the start) gets its old value back at the end. Derived fixtures need
// not call this class's SetUp or TearDown: the work is done by its constructor and destructor.
class QKTHostTest : public ::testing::Test {
 protected:
  QKTHostTest();
  ~QKTHostTest() override;

  // Sets (null: removes) an environment variable until the end of the test.
  void SetEnv(const char* iName, const char* iValue) { m_environment.Set(iName, iValue); }
  void SetEnv(const char* iName, const std::string& iValue) { m_environment.Set(iName, iValue.c_str()); }
  // Gives every changed variable its old value back now (done at the end in any case).
  void RestoreEnvironment() { m_environment.Restore(); }

  static void ResetHostState();

 private:
  ScopedEnvironment m_environment;
};

// For a test that cannot run for want of something the setup installs (a locale, a tool):
// skipped on a developer's machine, a failure in CI, where the setup has installed it.
#define QKT_SKIP_OR_FAIL_IN_CI(reason)                                                    \
  do {                                                                                    \
    if (RunningInCI()) {                                                                  \
      GTEST_FAIL() << "not available in CI, where the setup should provide it: " << (reason); \
    } else {                                                                              \
      GTEST_SKIP() << (reason);                                                           \
    }                                                                                     \
  } while (0)

#endif

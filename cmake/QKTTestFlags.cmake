# Test code compiles unoptimised: the code under test keeps the build's optimisation, while the
# test programs' own sources (GoogleTest's macros expand to much code) compile two to three times
# faster at -O0 and run about as fast. In the sanitizer build, which builds no benchmarks, the
# test support library and the shared test doubles go the same way; in the optimised build the
# benchmarks link them and they stay optimised.
option(QKT_TEST_CODE_O0 "Compile the test programs' own sources without optimisation" ON)
if(NOT QKT_TEST_CODE_O0)
  return()
endif()

set(QKT_UNOPTIMISED_TEST_TARGETS ${QKT_TEST_PROGRAMS} QKTTestSupport_tests)
if(NOT QKT_BENCH)
  list(APPEND QKT_UNOPTIMISED_TEST_TARGETS QKTTestSupport TSTCertificates ${QKT_TEST_DOUBLES})
endif()
# In the sanitizer build the test code itself is not instrumented: the checks on every access
# more than double the compile time of GoogleTest's expanded macros, while the add-in's and the
# host's code that the tests call keeps every check, and the sanitizers' allocator still sees
# every allocation (leaks, double frees and frees of foreign memory are reported as before).
set(QKT_TEST_CODE_FLAGS -O0)
if(QKT_SANITIZE)
  list(APPEND QKT_TEST_CODE_FLAGS -fno-sanitize=all)
endif()
foreach(t ${QKT_UNOPTIMISED_TEST_TARGETS})
  if(TARGET ${t})
    # Comes after the build type's and the sanitizer's flags, so it is the one that counts.
    target_compile_options(${t} PRIVATE ${QKT_TEST_CODE_FLAGS})
  endif()
endforeach()

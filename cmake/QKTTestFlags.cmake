# Test code compiles unoptimised and without debug information: the code under test keeps the
# build's optimisation and line tables, while the test programs' own sources (GoogleTest's macros
# expand to much code) compile two to three times faster at -O0 and run about as fast, and their
# line tables cost a further twentieth of their compile time (a failing expectation names its
# file and line by itself). The test support library and the shared test doubles stay optimised
# (the benchmarks link them). Both builds compile all of them alike (cmake/QKTSanitize.cmake).
option(QKT_TEST_CODE_O0 "Compile the test programs' own sources without optimisation" ON)
if(NOT QKT_TEST_CODE_O0)
  return()
endif()

foreach(t ${QKT_TEST_PROGRAMS} QKTTestSupport_tests)
  if(TARGET ${t})
    # Comes after the build type's flags, so it is the one that counts.
    target_compile_options(${t} PRIVATE -O0 -g0)
  endif()
endforeach()

# The sanitizer build's instrumentation, on every target but the test code's: the test programs,
# the test support and the shared test doubles compile exactly as in the optimised build, so that
# ccache hands the sanitizer build the objects the optimised build made (./run sets the cache's
# base folder to the source tree). The code under test keeps every check, and the sanitizers'
# allocator still sees every allocation of the test code.
if(NOT QKT_SANITIZE)
  return()
endif()

set(QKT_UNINSTRUMENTED_TARGETS ${QKT_TEST_PROGRAMS} QKTTestSupport_tests QKTTestSupport TSTCertificates
    ${QKT_TEST_DOUBLES})
qkt_collect_targets(${CMAKE_SOURCE_DIR} QKT_ALL_TARGETS)
foreach(t ${QKT_ALL_TARGETS})
  get_target_property(type ${t} TYPE)
  if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$"
     AND NOT t IN_LIST QKT_UNINSTRUMENTED_TARGETS)
    target_compile_options(${t} PRIVATE ${QKT_SANITIZE_COMPILE_OPTIONS})
  endif()
endforeach()

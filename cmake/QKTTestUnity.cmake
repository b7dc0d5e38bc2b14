# The test programs compile in unity batches too, like the libraries' modules: the tests of a
# program share the GoogleTest and host headers, which a batch reads once. Where a test source's
# file-local names (fixtures, constants, helpers, its using-declarations) would clash with or hide
# another source's of the same program, the source keeps them in a namespace named after the file
# inside its anonymous namespace; what several test sources of a program share lives in one header
# of their folder. A source that cannot join a batch gets SKIP_UNITY_BUILD_INCLUSION with a comment
# why. QKT_TEST_UNITY_BATCH_SIZE=0 puts each program's sources into one batch: a quick way to find
# names that would clash.
# Sixteen sources a batch: from a cold cache on two cores the test objects compile in about a fifth
# less time than with eight (fewer readings of the GoogleTest and host headers), and the programs
# still give the two cores enough batches to share.
if(NOT DEFINED QKT_TEST_UNITY_BATCH_SIZE)
  set(QKT_TEST_UNITY_BATCH_SIZE 16)
endif()
foreach(t ${QKT_TEST_PROGRAMS} QKTTestSupport_tests)
  if(TARGET ${t})
    set_target_properties(${t} PROPERTIES UNITY_BUILD ${QKT_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${QKT_TEST_UNITY_BATCH_SIZE})
  endif()
endforeach()

# In a batch every source is included into one file, so GCC reads a fixture of a source's
# anonymous namespace as a header's (-Wsubobject-linkage); within its own program it is not.
foreach(t ${QKT_TEST_PROGRAMS} QKTTestSupport_tests)
  if(TARGET ${t} AND QKT_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
  endif()
endforeach()

# Test sources whose file-local names (fixtures, constants, helpers) are also another test
# source's of the same program: they compile on their own until those names are folded into a
# header of their folder or made distinct.
set(QKT_TEST_UNITY_SKIP
  QKTBase/tests/LoadManagerItemTests.cpp
  QKTBase/tests/LoadManagerTests.cpp
  QKTBase/tests/NodeAttributeViewTests.cpp
  QKTBase/tests/QKTHashTableUtilTests.cpp
  QKTCommunication/tests/CommRequestWireTests.cpp
  QKTCommunication/tests/CommTests.cpp
  QKTCommunication/tests/TransferTests.cpp
  QKTModel/tests/QKTPdmNodeTests.cpp
)
if(QKT_UNITY_BUILD)
  list(TRANSFORM QKT_TEST_UNITY_SKIP PREPEND ${CMAKE_SOURCE_DIR}/)
  set(targets)
  foreach(t ${QKT_TEST_PROGRAMS})
    if(TARGET ${t})
      list(APPEND targets ${t})
    endif()
  endforeach()
  set_source_files_properties(${QKT_TEST_UNITY_SKIP} TARGET_DIRECTORY ${targets}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()

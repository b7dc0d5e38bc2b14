# qkt_library(NAME [ROOT dir] DIRS dir... [DEPS lib...] [PRIVATE_DEPS lib...] [TEST_DEPS lib...]
#             [SHARED_SRC dir...] [NO_UNDEFINED] [TEST_SHARDS n])
# One shared library from every src/*.cpp below the given folders (a library folder or its
# *.m module folders).
#   - PublicInterfaces/ of the library folder: every user of the library.
#   - ProtectedInterfaces/: the library itself, its tests, and the users that link NAME_protected
#     (an interface target made when the folder exists): the add-in's libraries above it.
#   - src/ of a module: that module's sources only; a module of SHARED_SRC is read by every
#     module of the library.
#   - NO_UNDEFINED: linked with QKT_NO_UNDEFINED_LINK_OPTIONS, so a symbol that no library it
#     links defines fails the link instead of the load.
# Tests: every tests/*.cpp of the ROOT folder goes into NAME_tests, which links the test support
# library QKTTestSupport (testsupport/), registered with qkt_add_gtest (TEST_SHARDS processes).
set(QKT_NO_UNDEFINED_LINK_OPTIONS -Wl,--no-undefined)

option(QKT_CTEST_PER_TEST "Register every test of a test program with ctest on its own" OFF)

# qkt_add_gtest(TARGET [SHARDS n] [ENVIRONMENT var=value...])
# Registers a test program with ctest as SHARDS entries (TARGET/1 ... TARGET/n, default 1), each
# one process running its share of the tests one after the other (GoogleTest's own sharding).
# The fixtures reset the add-in's and the host's process state between tests, so a process of
# its own per test only paid the start-up again: under the sanitizers about a second a test,
# most of the time of ./run test. Long-running programs take more shards so that ctest -j runs
# them side by side: each shard of the sanitizer build takes at most a quarter of ctest's time
# limit on two idle cores. A program's shards carry its shard count as their cost, so a run
# without earlier timings (a fresh clone) starts the long programs first instead of last.
# ALONE names tests (GoogleTest filters) that each take up as much time as a whole shard of the
# rest: each runs in an entry of its own after the shards (TARGET/n+1 ...), left out of the
# shards, and starts before them (GoogleTest shares the tests out by their place in the program,
# so two such tests in one shard made it take twice as long as the others).
# COST replaces the shard count as the shards' cost, for a program whose shards each take
# longer than a shard of a program with more of them.
# QKT_CTEST_PER_TEST=ON registers each test on its own (ctest -R by test name).
function(qkt_add_gtest TARGET)
  cmake_parse_arguments(A "" "SHARDS;COST" "ENVIRONMENT;ALONE" ${ARGN})
  set(env "CAT_RESOURCES_PATH=${QKT_RESOURCES_DIR}" ${A_ENVIRONMENT})
  if(QKT_CTEST_PER_TEST)
    gtest_discover_tests(${TARGET} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "${env}")
    return()
  endif()
  if(NOT A_SHARDS)
    set(A_SHARDS 1)
  endif()
  if(NOT A_COST)
    set(A_COST ${A_SHARDS})
  endif()
  set(shard_env "${env}")
  if(A_ALONE)
    list(JOIN A_ALONE ":" alone)
    list(APPEND shard_env "GTEST_FILTER=-${alone}")
  endif()
  foreach(i RANGE 1 ${A_SHARDS})
    math(EXPR index "${i} - 1")
    add_test(NAME ${TARGET}/${i} COMMAND ${TARGET})
    set_tests_properties(${TARGET}/${i} PROPERTIES COST ${A_COST} ENVIRONMENT
      "${shard_env};GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
  set(i ${A_SHARDS})
  foreach(filter ${A_ALONE})
    math(EXPR i "${i} + 1")
    math(EXPR cost "${A_COST} + 1")
    add_test(NAME ${TARGET}/${i} COMMAND ${TARGET})
    set_tests_properties(${TARGET}/${i} PROPERTIES COST ${cost} ENVIRONMENT "${env};GTEST_FILTER=${filter}")
  endforeach()
endfunction()

# A module's sources compile together in batches: the names in a source's anonymous namespace
# (and its file statics) are its own (no two sources of a module use the same one), and what
# several sources share lives in one header of the module. A source that cannot join a batch
# gets SKIP_UNITY_BUILD_INCLUSION with a comment why (none needs it today).
option(QKT_UNITY_BUILD "Compile each module of the add-in's and the host's libraries in unity batches" ON)

function(qkt_library NAME)
  cmake_parse_arguments(A "NO_UNDEFINED" "ROOT;TEST_SHARDS" "DIRS;DEPS;PRIVATE_DEPS;TEST_DEPS;SHARED_SRC" ${ARGN})
  add_library(${NAME} SHARED)
  set(shared_src)
  foreach(d ${A_SHARED_SRC})
    list(APPEND shared_src ${d}/src)
  endforeach()
  set(public_dirs)
  foreach(d ${A_ROOT} ${A_DIRS})
    if(EXISTS ${d}/PublicInterfaces)
      target_include_directories(${NAME} PUBLIC ${d}/PublicInterfaces)
      list(APPEND public_dirs ${d}/PublicInterfaces)
    endif()
    if(EXISTS ${d}/ProtectedInterfaces AND NOT TARGET ${NAME}_protected)
      add_library(${NAME}_protected INTERFACE)
      target_include_directories(${NAME}_protected INTERFACE ${d}/ProtectedInterfaces)
      target_link_libraries(${NAME} PRIVATE ${NAME}_protected)
    endif()
  endforeach()
  # Each module compiles as an object library of its own: its sources read their own src/ (and
  # the shared ones), nobody else's, and a module's sources can compile in unity batches.
  set(object_libs)
  foreach(d ${A_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${d}/src/*.cpp ${d}/src/*.c)
    if(NOT s)
      continue()
    endif()
    get_filename_component(module ${d} NAME_WE)
    set(obj ${NAME}_${module})
    add_library(${obj} OBJECT ${s})
    set_target_properties(${obj} PROPERTIES POSITION_INDEPENDENT_CODE ON
      UNITY_BUILD ${QKT_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 12)
    target_include_directories(${obj} PRIVATE ${d}/src ${shared_src} ${public_dirs})
    target_link_libraries(${obj} PRIVATE ${A_DEPS} ${A_PRIVATE_DEPS})
    if(TARGET ${NAME}_protected)
      target_link_libraries(${obj} PRIVATE ${NAME}_protected)
    endif()
    target_compile_definitions(${obj} PRIVATE QKT_RESOURCES_DIR="${QKT_RESOURCES_DIR}")
    target_sources(${NAME} PRIVATE $<TARGET_OBJECTS:${obj}>)
    list(APPEND object_libs ${obj})
  endforeach()
  set_property(TARGET ${NAME} PROPERTY QKT_OBJECT_LIBRARIES ${object_libs})
  target_link_libraries(${NAME} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  target_compile_definitions(${NAME} PRIVATE QKT_RESOURCES_DIR="${QKT_RESOURCES_DIR}")
  if(A_NO_UNDEFINED)
    target_link_options(${NAME} PRIVATE ${QKT_NO_UNDEFINED_LINK_OPTIONS})
  endif()

  if(A_ROOT)
    file(GLOB tests CONFIGURE_DEPENDS ${A_ROOT}/tests/*.cpp)
    if(tests)
      add_executable(${NAME}_tests ${tests})
      target_link_libraries(${NAME}_tests PRIVATE ${NAME} ${A_TEST_DEPS} QKTTestSupport GTest::gtest_main GTest::gmock)
      if(TARGET ${NAME}_protected)
        target_link_libraries(${NAME}_tests PRIVATE ${NAME}_protected)
      endif()
      target_include_directories(${NAME}_tests PRIVATE ${A_ROOT}/tests)
      target_compile_definitions(${NAME}_tests PRIVATE
        QKT_RESOURCES_DIR="${QKT_RESOURCES_DIR}"
        QKT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
      qkt_add_gtest(${NAME}_tests SHARDS ${A_TEST_SHARDS})
    endif()
  endif()
endfunction()

# Every test program (an executable whose name ends in "_tests") below dir, but the test
# support's own, which makes the test programs' precompiled header.
function(qkt_collect_test_programs dir out)
  qkt_collect_targets(${dir} targets)
  set(found)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE" AND t MATCHES "_tests$" AND NOT t STREQUAL "QKTTestSupport_tests")
      list(APPEND found ${t})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Every target defined below dir.
function(qkt_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    qkt_collect_targets(${sub} subfound)
    list(APPEND targets ${subfound})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

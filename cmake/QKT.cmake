# qkt_library(NAME DIRS dir... [DEPS lib...] [TEST_DEPS lib...])
# One shared library from every src/*.cpp below the given folders (a library folder or its
# *.m module folders). Headers: PublicInterfaces/ and ProtectedInterfaces/ of the library
# folder. Tests: every tests/*.cpp of the library folder goes into NAME_tests, which links
# the test support library QKTTestSupport (testsupport/).
function(qkt_library NAME)
  cmake_parse_arguments(A "" "ROOT" "DIRS;DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  set(sources)
  foreach(d ${A_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${d}/src/*.cpp ${d}/src/*.c)
    list(APPEND sources ${s})
  endforeach()
  add_library(${NAME} SHARED ${sources})
  foreach(d ${A_ROOT} ${A_DIRS})
    foreach(sub PublicInterfaces ProtectedInterfaces)
      if(EXISTS ${d}/${sub})
        target_include_directories(${NAME} PUBLIC ${d}/${sub})
      endif()
    endforeach()
    if(EXISTS ${d}/src)
      target_include_directories(${NAME} PRIVATE ${d}/src)
    endif()
  endforeach()
  target_link_libraries(${NAME} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  target_compile_definitions(${NAME} PRIVATE QKT_RESOURCES_DIR="${QKT_RESOURCES_DIR}")

  if(A_ROOT)
    file(GLOB tests CONFIGURE_DEPENDS ${A_ROOT}/tests/*.cpp)
    if(tests)
      add_executable(${NAME}_tests ${tests})
      target_link_libraries(${NAME}_tests PRIVATE ${NAME} ${A_TEST_DEPS} QKTTestSupport GTest::gtest_main GTest::gmock)
      target_include_directories(${NAME}_tests PRIVATE ${A_ROOT}/tests)
      target_compile_definitions(${NAME}_tests PRIVATE
        QKT_RESOURCES_DIR="${QKT_RESOURCES_DIR}"
        QKT_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        QKT_BINARY_DIR="${CMAKE_BINARY_DIR}")
      gtest_discover_tests(${NAME}_tests DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "CAT_RESOURCES_PATH=${QKT_RESOURCES_DIR}")
    endif()
  endif()
endfunction()

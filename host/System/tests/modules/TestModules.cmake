# Libraries that the System tests load at run time through dictionary files. They resolve the
# test interface from the test program, which therefore exports its symbols.
if(TARGET CATSystem_tests)
  foreach(module TSTDictionaryModule TSTRefusedModule)
    add_library(${module} MODULE ${CMAKE_CURRENT_LIST_DIR}/${module}.cpp)
    target_link_libraries(${module} PRIVATE CATSystem)
    target_include_directories(${module} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
    set_target_properties(${module} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testlib)
    add_dependencies(CATSystem_tests ${module})
  endforeach()
  set_target_properties(CATSystem_tests PROPERTIES ENABLE_EXPORTS ON)
endif()

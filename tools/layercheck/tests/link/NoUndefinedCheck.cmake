# Links a tiny shared library twice with the given options: with a planted undefined symbol the
# link must fail and name the symbol; with the symbol defined it must succeed.
file(MAKE_DIRECTORY ${WORK_DIR})
set(options ${OPTIONS})  # a list: the linker to use and its options
foreach(case planted whole)
  execute_process(
    COMMAND ${CXX} -shared -fPIC ${options} ${SOURCE_DIR}/${case}.cpp -o ${WORK_DIR}/lib${case}.so
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(result_${case} ${rc})
  set(output_${case} "${out}${err}")
endforeach()
if(result_planted EQUAL 0)
  message(FATAL_ERROR "linked with '${OPTIONS}', a library with an undefined symbol was accepted")
endif()
if(NOT output_planted MATCHES "QktPlantedMissing")
  message(FATAL_ERROR "the refused link does not name the undefined symbol:\n${output_planted}")
endif()
if(NOT result_whole EQUAL 0)
  message(FATAL_ERROR "linked with '${OPTIONS}', the library without undefined symbols failed:\n${output_whole}")
endif()
message(STATUS "refused as it should be:\n${output_planted}")

# Runs the data builder twice into fresh folders and compares every file
# with the build's own.
foreach(run one two)
  file(REMOVE_RECURSE ${WORK}/${run})
  execute_process(COMMAND ${BUILDER} ${SOURCES} ${WORK}/${run} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the data builder failed: ${status}")
  endif()
  foreach(file pelmorix.img pelmorix.pcs)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${run}/${file} ${BUILT}/${file}
                    RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      message(FATAL_ERROR "${file} differs between runs")
    endif()
  endforeach()
endforeach()

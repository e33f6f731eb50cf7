# Builds every example project as the environment's F9 does (tarn_build_project: the build
# driver with the real gpp, tarncomp and avra) on a copy of examples/ in a work folder, so that
# the outputs stay out of the source tree, and checks that each builds without a diagnostic
# into an image whose value stack stays balanced.
# Variables: BUILDER, STACK_CHECK, EXAMPLES (the examples folder), WORK (a folder of its own).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${EXAMPLES}/" DESTINATION "${WORK}")
file(GLOB projects "${WORK}/*.tprj")
if(NOT projects)
  message(FATAL_ERROR "no example project in ${EXAMPLES}")
endif()
foreach(project IN LISTS projects)
  get_filename_component(stem "${project}" NAME_WE)
  execute_process(COMMAND "${BUILDER}" "${project}"
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR out MATCHES "Error|Warning|\\([0-9]+(,[0-9]+)?\\)" OR NOT EXISTS "${WORK}/${stem}.bc")
    message(FATAL_ERROR "${project}: exit status ${status}\n${out}${err}")
  endif()
  execute_process(COMMAND "${STACK_CHECK}" "${WORK}/${stem}.bc" RESULT_VARIABLE status OUTPUT_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${out}")
  endif()
  message(STATUS "${out}")
endforeach()

# Compiles a bundled example program as the environment would (a copy in a work folder, so
# that the outputs stay out of the source tree) and checks that it compiles without a
# diagnostic into an image whose value stack stays balanced.
# Variables: TARNCOMP, STACK_CHECK, EXAMPLE (the source), WORK (a folder of its own).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(name "${EXAMPLE}" NAME)
get_filename_component(stem "${EXAMPLE}" NAME_WE)
file(COPY "${EXAMPLE}" DESTINATION "${WORK}")
execute_process(COMMAND "${TARNCOMP}" -lang_eng "${WORK}/${name}"
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR out MATCHES "Error|Warning" OR NOT EXISTS "${WORK}/${stem}.bc")
  message(FATAL_ERROR "tarncomp ${name}: exit status ${status}\n${out}${err}")
endif()
execute_process(COMMAND "${STACK_CHECK}" "${WORK}/${stem}.bc" RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${out}")
endif()
message(STATUS "${out}")

# Runs runantlr on one grammar (see Antlr.cmake). Stale generated files are removed first,
# the vocabulary is put where importVocab finds it, and ANTLR's output is shown only on failure.
file(REMOVE_RECURSE "${GEN_DIR}")
file(MAKE_DIRECTORY "${GEN_DIR}")
configure_file("${VOCAB}" "${GEN_DIR}/${VOCAB_NAME}TokenTypes.txt" COPYONLY)
execute_process(
  COMMAND "${RUNANTLR}" -o "${GEN_DIR}" "${GRAMMAR}"
  WORKING_DIRECTORY "${GEN_DIR}"
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
# ANTLR 2 reports some grammar errors and still exits 0; treat any "error" line as fatal.
if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)[^\n]*error[:]")
  message(FATAL_ERROR "runantlr failed on ${GRAMMAR}:\n${out}")
endif()
if(out MATCHES "warning")
  file(WRITE "${GEN_DIR}/antlr-warnings.log" "${out}")
endif()

# Writes made-up interpreter images into ${DIR} (cmake -DDIR=<folder> -P MadeUpInterpreters.cmake)
# so that a build tree's program folder can build projects. They are NOT interpreters: each is
# the text below repeated to the length of a plausible image (the build reads only the length
# and, for the ORSKA image, its first two bytes as the id). A real installation replaces them.
# The transfer refuses every image that begins with the text's first words (kMadeUpImageMark in
# ide/link/program_transfer.hpp): they never reach a module.
set(text "MADE-UP TARNIS INTERPRETER IMAGE FOR BUILD TESTS - NOT A REAL INTERPRETER\n")
file(MAKE_DIRECTORY "${DIR}")
file(WRITE "${DIR}/MADE-UP-IMAGES.txt"
     "The interp_*.bin files in this folder are made-up placeholders written by the build.\n"
     "They hold no interpreter and must not be sent to a module.\n")
foreach(entry "interp_kaldo.bin:16384" "interp_virna.bin:24576" "interp_virnanet.bin:24576"
              "interp_orska.bin:25538")
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 length)
  if(EXISTS "${DIR}/${name}")
    continue()
  endif()
  string(LENGTH "${text}" text_length)
  math(EXPR times "${length} / ${text_length} + 1")
  string(REPEAT "${text}" ${times} content)
  string(SUBSTRING "${content}" 0 ${length} content)
  file(WRITE "${DIR}/${name}" "${content}")
endforeach()

// Member chains (p.x): only the last component's value is used (see tbas_parser_support.hpp).
// Kept in a file of its own: parser tests that record the parser's calls replace this
// function by a recording one.

#include "tbas_parser_support.hpp"

void tbas_discard_component(codegen& cg, int depth_before) {
  if (!cg.emit) return;
  const int extra = cg.stack_depth - depth_before;
  if (extra <= 0) return;
  cg.gen_op8(Drop, extra);
  cg.set_stack_depth(depth_before);
}

#include "char_source.hpp"

// What the run time's fill does, without a virtual call per character.
void source_char_buffer::fill(unsigned int amount) {
  syncConsume();
  while (queue.entries() < markerOffset + amount) queue.append(source_.next());
}

#include "char_source.hpp"

// What the run time's fill does, without a virtual call per character.
void source_char_buffer::fill(unsigned int amount) {
  syncConsume();
  while (queue.entries() < markerOffset + amount) queue.append(source_.next());
}

void source_char_buffer::hand_over(source_char_buffer& next) {
  syncConsume();
  next.syncConsume();
  for (unsigned int i = markerOffset; i < queue.entries(); ++i)
    next.queue.append(queue.elementAt(i));
  reset();
}

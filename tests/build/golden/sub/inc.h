// A header in a sub folder that includes its neighbour by a relative name.
#include "deep.h"
int level;
int scale(int v) {
  return v * SCALE;
}

/* Supplies inc.h with SCALE, so that scale(2) there returns 6. */
#define SCALE 3
int deep_base;

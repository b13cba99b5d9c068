/*
 * Turns two generator curves and a corner array into one ruled surface record. Both generators are
 * released on success and failure alike, and *out is set after the corners and generators are
 * confirmed present.
 */
#include "dbio/src/rezur/read/rsurface_from_generators.h"

#include "gco/records/string.h"

int rsurface_from_generators(int jdir, double vstart, double vend, const double* corners, gco::generator** g1,
                             gco::generator** g2, gco::rsurface** out) {
  gco::rsurface* r = nullptr;
  if (corners) {
    gco::string* s = create_string({gco::string_item{300, 4, corners}});
    if (s) {
      r = create_rsurface(1400, jdir, 0, vstart, vend, &s, g1, g2);
      free_string(&s);
    }
  }
  free_generator(g1);
  free_generator(g2);
  if (!r || !r->corners || !r->generators) {
    if (r) free_rsurface(&r);
    return -1;
  }
  *out = r;
  return 0;
}

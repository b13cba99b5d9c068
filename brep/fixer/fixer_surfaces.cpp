// Surface reads of the constraint ordering rules.

#include "brep/fixer/fixer_surfaces.h"

#include "gco/slot_access.h"
#include "geometry/curves/planes_lines.h"

gco::srevolution* fixer_srev(gco_block* block, int id) {
  return gco_record_of<gco::srevolution>(block, id, GCO_SREVOLUTION);
}

gco::tcylinder* fixer_tcyl(gco_block* block, int id) {
  return gco_record_of<gco::tcylinder>(block, id, GCO_TCYLINDER);
}

gco::plane* fixer_plane(gco_block* block, int id) {
  return gco_record_of<gco::plane>(block, id, GCO_PLANE);
}

// The typed reads give null for a slot of another type, so a plane or psurface falls through both
// tests.
gco::generator* fixer_generator(gco_block* block, int id) {
  if (gco::srevolution* s = fixer_srev(block, id)) return s->curve;
  if (gco::tcylinder* t = fixer_tcyl(block, id)) return t->curve;
  return nullptr;
}

// The generator's curve pointer has no type of its own, so curve_type has to be tested before the
// cast. The result points into the record and is not a copy.
gco::conic* generator_conic(const gco::generator* g) {
  if (!g || g->curve_type != 2 || !g->curve) return nullptr;
  return static_cast<gco::conic*>(g->curve);
}

gco::conic* generator_arc(const gco::generator* g) {
  gco::conic* c = generator_conic(g);
  return (c && c->type == 'a') ? c : nullptr;
}

gco::string* generator_string(const gco::generator* g) {
  if (!g || g->curve_type != 3 || !g->curve) return nullptr;
  return static_cast<gco::string*>(g->curve);
}

gco::pcurve* generator_pcurve(const gco::generator* g) {
  if (!g || g->curve_type != GCO_PCURVE || !g->curve) return nullptr;
  return static_cast<gco::pcurve*>(g->curve);
}

// Both pointers are tested as well as the counts, so a caller may read the two points after a true
// result.
bool one_segment_string(const gco::string* s) {
  return s && s->nsections == 1 && s->sections && s->sections[0].npoints == 2 &&
         s->sections[0].points;
}

// get_line_direction leaves the two ends back to back: ends[0..2] go to p0 and ends[3..5] to p1.
// On false, p0 and p1 are untouched.
bool string_line_ends(const gco::string* s, double p0[3], double p1[3], double d[3]) {
  double ends[6];
  if (!s || get_line_direction(s, ends, d) != 0) return false;
  for (int i = 0; i < 3; ++i) {
    p0[i] = ends[i];
    p1[i] = ends[3 + i];
  }
  return true;
}

/*
 * Each builder wraps its point data in a kind 300 string, passes that and the generators to the
 * record's create call, then frees its inputs before testing the result. A record that exists but
 * lacks a member counts as a failure and is freed, so callers get a whole surface or -1.
 */
#include "dbio/src/rezur/read/surfaces_from_generators.h"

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

int tcylinder_from_generator(double lo, double hi, const double line[6], gco::generator** gen,
                             gco::tcylinder** out) {
  gco::string* directrix = create_string({gco::string_item{300, 2, line}});
  gco::tcylinder* t = nullptr;
  if (directrix) {
    void* dir = directrix;
    // The curve is borrowed from *gen, which must be non-null here and stay alive until
    // create_tcylinder returns; that is why the generator is freed afterwards.
    void* curve = (*gen)->curve;
    t = create_tcylinder(1100, lo, hi, GCO_STRING, &dir, (*gen)->curve_type, &curve);
    free_string(&directrix);
  }
  free_generator(gen);
  if (!t || !t->directrix || !t->curve) {
    if (t) free_tcylinder(&t);
    return -1;
  }
  *out = t;
  return 0;
}

int srevolution_from_generator(double a0, double a1, const double axis[6], gco::generator** gen,
                               gco::srevolution** out) {
  gco::string* a = create_string({gco::string_item{300, 2, axis}});
  gco::srevolution* s = nullptr;
  if (a) {
    s = create_srevolution(1300, a0, a1, &a, gen);
    free_string(&a);
  }
  free_generator(gen);
  if (!s || !s->axis || !s->curve) {
    if (s) free_srevolution(&s);
    return -1;
  }
  *out = s;
  return 0;
}

/*
 * Creates, copies and frees tabulated cylinder records, which own two generators and an optional
 * sample cache. Mode 1100 wraps the directrix and the swept curve in generators of their own, and
 * both the default record and copies of filled records go through it. Unlike a null result, a
 * record from that mode may still lack a generator, so callers should test both members before
 * using them.
 */
#include "gco/records/tcylinder.h"

#include <new>

#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "gco/records/string.h"

namespace {
gco::tcylinder* new_tcylinder(const char* routine) {
  gco::tcylinder* tc = new (std::nothrow) gco::tcylinder();
  if (!tc) print_gco_error(GCO_ERR_ALLOC, routine);
  return tc;
}

gco::tcylinder* bad_mode() {
  print_gco_error(GCO_ERR_CREATE, "create_tcylinder");
  gco::tcylinder* tc = new_tcylinder("create_tcylinder");
  // A new record starts with high_bound 1, the value mode 0 keeps; clearing it leaves both bounds
  // at 0 for a bad mode.
  if (tc) tc->high_bound = 0.0;
  return tc;
}

// Accepts records with either generator missing, as mode 1100 can produce them.
void release(gco::tcylinder* tc) {
  if (tc->directrix) free_generator(&tc->directrix);
  if (tc->curve) free_generator(&tc->curve);
  free_tcylinder_cache(&tc->cache);
  delete tc;
}
}  // namespace

gco::tcylinder* create_tcylinder(int mode) {
  if (mode == 0) return new_tcylinder("create_tcylinder");
  if (mode != -1) return bad_mode();
  const double line[6] = {0, 0, 0, 0, 0, 1};
  gco::string* directrix = create_string({{302, 2, line}, {304, 0, nullptr}});
  gco::conic* circle = create_conic(-1);
  gco::tcylinder* tc = nullptr;
  if (directrix && circle)
    tc = create_tcylinder(1100, 0.0, 1.0, GCO_STRING, reinterpret_cast<void**>(&directrix),
                          GCO_CONIC, reinterpret_cast<void**>(&circle));
  if (directrix) free_string(&directrix);
  if (circle) free_conic(&circle);
  // Mode 1100 can return a record without one of its generators; the default record is given out
  // complete or not at all.
  if (tc && (!tc->directrix || !tc->curve)) {
    release(tc);
    return nullptr;
  }
  return tc;
}

gco::tcylinder* create_tcylinder(int mode, double low_bound, double high_bound,
                                 int directrix_type, void** directrix, int curve_type,
                                 void** curve) {
  if (mode == 0 || mode == -1) return create_tcylinder(mode);
  if (mode != 1100) return bad_mode();
  gco::tcylinder* tc = new_tcylinder("create_tcylinder");
  if (!tc) return nullptr;
  tc->low_bound = low_bound;
  tc->high_bound = high_bound;
  // The types are checked one at a time, so a bad directrix type leaves both generators null,
  // while a bad curve type leaves the directrix in place. The bounds are set in both cases.
  if (!generator_curve_type_ok(directrix_type)) {
    print_gco_error(GCO_ERR_CREATE, "create_tcylinder");
    return tc;
  }
  tc->directrix = create_generator(1200, directrix_type, directrix);
  if (!generator_curve_type_ok(curve_type)) {
    print_gco_error(GCO_ERR_CREATE, "create_tcylinder");
    return tc;
  }
  tc->curve = create_generator(1200, curve_type, curve);
  return tc;
}

gco::tcylinder* copy_tcylinder(gco::tcylinder** src) {
  if (check_gco_pointer(GCO_TCYLINDER, src) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_tcylinder");
    return nullptr;
  }
  gco::tcylinder* s = *src;
  // With either generator missing the copy is a plain empty record: its bounds are 0 and 1,
  // whatever the source had.
  if (!s->directrix || !s->curve) return create_tcylinder(0);
  return create_tcylinder(1100, s->low_bound, s->high_bound, s->directrix->curve_type,
                          &s->directrix->curve, s->curve->curve_type, &s->curve->curve);
}

void free_tcylinder(gco::tcylinder** tc) {
  if (check_gco_pointer(GCO_TCYLINDER, tc) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_tcylinder");
    return;
  }
  release(*tc);
  *tc = nullptr;
}

void free_tcylinder_cache(gco::tcyl_sample_cache** cache) {
  if (!cache || !*cache) return;
  // The cache struct has no destructor, so its two arrays have to be freed before it.
  delete[] (*cache)->params;
  delete[] (*cache)->points;
  delete *cache;
  *cache = nullptr;
}

void dump_gco_tcyl(const gco::tcylinder* tc) {
  if (!tc) return;
  progress_info("----------- GCO TCYL OBJECT STRUCTURE -----------\n \n");
  progress_info("   low bound %f   high bound %f\n", tc->low_bound, tc->high_bound);
  progress_info("Directrix \n");
  dump_generator(tc->directrix);
  progress_info("Generator curve \n");
  dump_generator(tc->curve);
  progress_info("----- TCYLINDER   ---- END ---------------------------\n");
}

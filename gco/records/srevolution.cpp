/*
 * Creates, copies and frees surface of revolution records, each owning an axis string, a generator
 * and an optional circle cache. The default surface and copies of filled records both pass through
 * mode 1300, which duplicates its inputs, so callers keep ownership of what they hand in. The
 * release helper tears down complete and half-built records alike.
 */
#include "gco/records/srevolution.h"

#include <new>

#include "framework/run_log.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;

gco::srevolution* new_srevolution(const char* routine) {
  gco::srevolution* sr = new (std::nothrow) gco::srevolution();
  if (!sr) print_gco_error(GCO_ERR_ALLOC, routine);
  return sr;
}

// Tests each member first because mode 1300 also calls this when the axis or the curve could not
// be made.
void release(gco::srevolution* sr) {
  if (sr->axis) free_string(&sr->axis);
  if (sr->curve) free_generator(&sr->curve);
  free_srevolution_cache(&sr->cache);
  delete sr;
}
}  // namespace

gco::srevolution* create_srevolution(int mode) {
  if (mode == 0) return new_srevolution("create_srevolution");
  if (mode != -1) {
    print_gco_error(GCO_ERR_CREATE, "create_srevolution");
    return new_srevolution("create_srevolution");
  }
  const double axis_pts[6] = {0, 0, 0, 0, 1, 0};
  const double line_pts[6] = {0, 0, 0, 1, 1, 1};
  gco::string* axis = create_string({{302, 2, axis_pts}, {304, 0, nullptr}});
  gco::string* line = create_string({{302, 2, line_pts}, {304, 0, nullptr}});
  // The generator is built from the line only if the line exists; a null gen then skips the
  // creation below.
  gco::generator* gen =
      line ? create_generator(1200, GCO_STRING, reinterpret_cast<void**>(&line)) : nullptr;
  gco::srevolution* sr = nullptr;
  if (axis && gen && gen->curve) sr = create_srevolution(1300, 0.0, kTwoPi, &axis, &gen);
  // Mode 1300 took its own copies, so these temporaries are freed whether or not it succeeded.
  if (axis) free_string(&axis);
  if (line) free_string(&line);
  if (gen) free_generator(&gen);
  return sr;
}

gco::srevolution* create_srevolution(int mode, double start_angle, double end_angle,
                                     gco::string** axis, gco::generator** curve) {
  if (mode == 0 || mode == -1) return create_srevolution(mode);
  if (mode != 1300) {
    print_gco_error(GCO_ERR_CREATE, "create_srevolution");
    return new_srevolution("create_srevolution");
  }
  if (!axis || !*axis || !curve || !*curve) {
    print_gco_error(GCO_ERR_NULL, "create_srevolution");
    return nullptr;
  }
  gco::srevolution* sr = new_srevolution("create_srevolution");
  if (!sr) return nullptr;
  sr->start_angle = start_angle;
  sr->end_angle = end_angle;
  sr->axis = copy_string(axis);
  // Only the curve type and curve are taken from the caller's generator; the record gets a new
  // generator around them.
  sr->curve = create_generator(1200, (*curve)->curve_type, &(*curve)->curve);
  // Both copies are attempted before the test, so either one may be the missing one when release
  // runs.
  if (!sr->axis || !sr->curve) {
    release(sr);
    return nullptr;
  }
  return sr;
}

gco::srevolution* copy_srevolution(gco::srevolution** src) {
  if (check_gco_pointer(GCO_SREVOLUTION, src) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_srevolution");
    return nullptr;
  }
  gco::srevolution* s = *src;
  // A source lacking either part gives an empty record, and its angles are not carried over: both
  // become 0.
  if (!s->axis || !s->curve) return create_srevolution(0);
  return create_srevolution(1300, s->start_angle, s->end_angle, &s->axis, &s->curve);
}

void free_srevolution(gco::srevolution** sr) {
  if (check_gco_pointer(GCO_SREVOLUTION, sr) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_srevolution");
    return;
  }
  release(*sr);
  *sr = nullptr;
}

void free_srevolution_cache(gco::srev_circle_cache** cache) {
  if (!cache || !*cache) return;
  gco::srev_circle_cache* c = *cache;
  delete[] c->values;
  // The conics must go before the array that holds their pointers. A null array skips the loop
  // whatever n says, and null entries are passed over.
  for (int i = 0; c->circles && i < c->n; ++i)
    if (c->circles[i]) free_conic(&c->circles[i]);
  delete[] c->circles;
  delete c;
  *cache = nullptr;
}

void dump_gco_srev(const gco::srevolution* sr) {
  if (!sr) return;
  progress_info("----------- GCO SREV OBJECT STRUCTURE -----------\n");
  progress_info("   start angle %f   end angle %f\n", sr->start_angle, sr->end_angle);
  progress_info("Axis \n");
  dump_gco_string(sr->axis);
  progress_info("Generator curve \n");
  dump_generator(sr->curve);
  progress_info("----- SREVOLUTION ---- END ---------------------------\n");
}

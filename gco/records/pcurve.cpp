/*
 * Builds, copies, refills, prints and frees parametric curve records, and derives two curves: a
 * straight line and a projection onto a plane. Creation goes through with_points or new_pcurve, so
 * count checks and array allocation sit in one place; mode 702 then hands the record to
 * refill_pcurve_fields, which can also reload an existing record. The record owns its points,
 * knots and cache, and release frees all three. A refill moves the cache into a per-thread spare,
 * which take_parked_pcurve_cache hands to its caller.
 */
#include "gco/records/pcurve.h"

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <new>

#include "framework/run_log.h"
#include "gco/uniform_knots.h"
#include "gco/vector_algebra.h"

namespace {
// The record stores degree and npoints as int16_t, where a larger count would wrap: 40000 would
// come back as -25536.
constexpr int kMaxCount = INT16_MAX;

gco::pcurve* new_pcurve() {
  gco::pcurve* pc = new (std::nothrow) gco::pcurve();
  if (!pc) print_gco_error(GCO_ERR_ALLOC, "create_pcurve");
  return pc;
}

// The error is reported but the caller still receives and owns an empty record, so a non-null
// result does not prove that the mode was accepted.
gco::pcurve* bad_mode() {
  print_gco_error(GCO_ERR_CREATE, "create_pcurve");
  return new_pcurve();
}

// Also works on half-built records: delete[] accepts null and free_pcurve_data returns at once for
// a null cache. The caller's own pointer is not cleared.
void release(gco::pcurve* pc) {
  delete[] pc->points;
  delete[] pc->knots;
  free_pcurve_data(&pc->cache);
  delete pc;
}

bool counts_fit(int degree, int npoints) {
  return degree >= 0 && npoints >= 0 && degree <= kMaxCount && npoints <= kMaxCount;
}

// The record with degree, npoints and a copy of the control points, or null (reported).
gco::pcurve* with_points(char kind, int degree, int npoints, const double* points) {
  // This must precede the narrowing casts and the size arithmetic. With both counts at 32767 the
  // knot count is 65533 and 4 * npoints is 131068, both well inside int.
  if (!counts_fit(degree, npoints)) {
    print_gco_error(GCO_ERR_CREATE, "create_pcurve");
    return nullptr;
  }
  gco::pcurve* pc = new_pcurve();
  if (!pc) return nullptr;
  pc->kind = kind;
  pc->degree = (int16_t)degree;
  pc->npoints = (int16_t)npoints;
  // Four doubles per point; the extra one keeps the length above zero when npoints is 0.
  // copy_pcurve takes a null points array as the sign of an empty record.
  pc->points = new (std::nothrow) double[(size_t)npoints * 4 + 1];
  int m = pcurve_knot_count(degree, npoints);
  if (m > 0) pc->knots = new (std::nothrow) double[(size_t)m];
  if (!pc->points || (m > 0 && !pc->knots)) {
    print_gco_error(GCO_ERR_ALLOC, "create_pcurve");
    release(pc);
    return nullptr;
  }
  for (int i = 0; i < 4 * npoints; ++i) pc->points[i] = points[i];
  return pc;
}
}  // namespace

// A full knot vector has npoints + degree + 1 values, and the record leaves out the first and the
// last. Degree 2 with 4 points gives 4 + 2 - 1 = 5; degree 0 with 1 point gives 0, and with_points
// then leaves knots null.
int pcurve_knot_count(int degree, int npoints) {
  int m = npoints + degree - 1;
  return m > 0 ? m : 0;
}

gco::pcurve* create_pcurve(int mode) {
  if (mode == 0) return new_pcurve();
  if (mode != -1) return bad_mode();
  const double pts[16] = {0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 1, 1, -1, 0, 1};
  gco::pcurve* pc = with_points('z', 2, 4, pts);
  if (!pc) return nullptr;
  // The default curve has no knot array.
  delete[] pc->knots;
  // Without this, release would delete the same array a second time.
  pc->knots = nullptr;
  return pc;
}

gco::pcurve* create_pcurve(int mode, int degree, int npoints, const double* points) {
  if (mode == 0 || mode == -1) return create_pcurve(mode);
  if (mode != 700 && mode != 701) return bad_mode();
  if (!points) {
    print_gco_error(GCO_ERR_NULL, "create_pcurve");
    return nullptr;
  }
  gco::pcurve* pc = with_points(mode == 700 ? 's' : 'z', degree, npoints, points);
  if (!pc) return nullptr;
  // with_points sized the knot array with this same function, so the fill below cannot run past
  // it.
  int m = pcurve_knot_count(degree, npoints);
  util_uniform_knots(degree, m, pc->knots);
  pc->extents[0] = 0.0;
  pc->extents[1] = m > 0 ? pc->knots[m - 1] : 0.0;
  return pc;
}

gco::pcurve* create_pcurve(int mode, int degree, int npoints, const double* points,
                           const double* knots, const double* origin, int trim_flag,
                           const double* extents, int uniform, int rational, int closed,
                           int iges_type, int planar) {
  if (mode == 0 || mode == -1) return create_pcurve(mode);
  if (mode != 702) return bad_mode();
  if (!points || !knots || !origin || !extents) {
    print_gco_error(GCO_ERR_NULL, "create_pcurve");
    return nullptr;
  }
  // Points are copied and the knot array is allocated here; the refill supplies the rest. A new
  // record has no cache, so the parking step inside the refill does nothing.
  gco::pcurve* pc = with_points('n', degree, npoints, points);
  if (!pc) return nullptr;
  refill_pcurve_fields(pc, knots, origin, trim_flag, extents, uniform, rational, closed,
                       iges_type, planar);
  return pc;
}

int refill_pcurve_fields(gco::pcurve* pc, const double* knots, const double* origin,
                         int trim_flag, const double* extents, int uniform, int rational,
                         int closed, int iges_type, int planar) {
  if (!pc || !pc->knots || !knots || !origin || !extents) return -1;
  // Scratch records are refilled again and again: their next table takes these arrays.
  park_pcurve_cache(&pc->cache);
  const int m = pcurve_knot_count(pc->degree, pc->npoints);
  for (int i = 0; i < m; ++i) pc->knots[i] = knots[i];
  for (int i = 0; i < 3; ++i) pc->origin[i] = origin[i];
  pc->trim_flag = (int16_t)trim_flag;
  // With flag 1 the given range is stored as it is. Otherwise the range is read back from
  // pc->knots, so the knot copy above must come first: knots 0, 0, 1, 1 give extents 0 and 1.
  if (trim_flag == 1) {
    pc->extents[0] = extents[0];
    pc->extents[1] = extents[1];
  } else if (m > 0) {
    pc->extents[0] = pc->knots[0];
    pc->extents[1] = pc->knots[m - 1];
  }
  pc->uniform = (int16_t)uniform;
  pc->rational = (int16_t)rational;
  pc->closed = (int16_t)closed;
  pc->iges_type = (int16_t)iges_type;
  pc->planar = (int16_t)planar;
  return 0;
}

gco::pcurve* copy_pcurve(gco::pcurve** src) {
  if (check_gco_pointer(GCO_PCURVE, src) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_pcurve");
    return nullptr;
  }
  const gco::pcurve* s = *src;
  if (!s->points) return create_pcurve(0);
  switch (s->kind) {
    case 'n':
      // Going through the create form gives the copy arrays of its own and a null cache, so the
      // two records can be freed in either order.
      return create_pcurve(702, s->degree, s->npoints, s->points, s->knots, s->origin,
                           s->trim_flag, s->extents, s->uniform, s->rational, s->closed,
                           s->iges_type, s->planar);
    case 's':
    case 'z':
      return create_pcurve(s->kind == 's' ? 700 : 701, s->degree, s->npoints, s->points);
    default:
      print_gco_error(GCO_ERR_COPY, "copy_pcurve");
      return nullptr;
  }
}

void free_pcurve(gco::pcurve** pc) {
  if (check_gco_pointer(GCO_PCURVE, pc) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_pcurve");
    return;
  }
  release(*pc);
  *pc = nullptr;
}

void free_pcurve_data(gco::pcurve_cache** cache) {
  if (!cache || !*cache) return;
  gco::pcurve_cache* c = *cache;
  // Either sign of sharing is enough to skip the second delete[]. It is worked out before the
  // frees, while both pointers are still valid to compare.
  bool shared = c->params_shared || c->sample_params == c->distinct_knots;
  delete[] c->distinct_knots;
  delete[] c->multiplicities;
  if (!shared) delete[] c->sample_params;
  delete[] c->samples;
  delete[] c->span_polys;
  delete c;
  *cache = nullptr;
}

namespace {
// Holds at most one spare cache. Being thread_local it needs no lock, and the destructor frees a
// spare that is still held when the thread ends.
struct parked_cache {
  gco::pcurve_cache* cache = nullptr;
  ~parked_cache() { free_pcurve_data(&cache); }
};
thread_local parked_cache parked;
}  // namespace

void park_pcurve_cache(gco::pcurve_cache** cache) {
  if (!cache || !*cache) return;
  gco::pcurve_cache* c = *cache;
  *cache = nullptr;
  // A shared cache has one array serving two purposes, while whoever takes the spare expects two
  // separate ones, so it is not kept.
  if (c->params_shared || c->sample_params == c->distinct_knots) {
    free_pcurve_data(&c);
    return;
  }
  // Span polynomials describe the old shape; the count and stride go to zero with them so that
  // they agree with the null pointer.
  delete[] c->span_polys;
  c->span_polys = nullptr;
  c->span_count = 0;
  c->span_stride = 0;
  // The earlier spare must go first, or overwriting the pointer would leak it.
  free_pcurve_data(&parked.cache);
  parked.cache = c;
}

gco::pcurve_cache* take_parked_pcurve_cache() {
  gco::pcurve_cache* c = parked.cache;
  // Clearing the slot passes ownership on; otherwise the next park or the thread's end would free
  // a cache the caller is using.
  parked.cache = nullptr;
  return c;
}

void dump_gco_pcurve(const gco::pcurve* pc) {
  if (!pc) return;
  progress_info("----------- GCO PCURVE OBJECT STRUCTURE -----------\n");
  if (pc->kind != 'z' && pc->kind != 's' && pc->kind != 'n') {
    progress_info("Unknown curve type\n");
  } else {
    if (pc->kind == 'z')
      progress_info("Bezier curve\n");
    else if (pc->kind == 's')
      progress_info("Bspline curve\n");
    else
      progress_info("Nurbs curve\n");
    progress_info("pcurve  degree u %d\n", pc->degree);
    progress_info("pcurve  npoints %d\n", pc->npoints);
    progress_info("      origin %.9f %.9f %.9f\n", pc->origin[0], pc->origin[1], pc->origin[2]);
    progress_info("Control points\n");
    for (int i = 0; pc->points && i < pc->npoints; ++i) {
      const double* p = &pc->points[4 * i];
      if (pc->rational > 0)
        progress_info("      %d   %.9f %.9f %.9f %f\n", i, p[0], p[1], p[2], p[3]);
      else
        progress_info("      %d   %.9f %.9f %.9f\n", i, p[0], p[1], p[2]);
    }
    if (pc->kind == 'n') {
      progress_info(" \nknots     ");
      int m = pc->knots ? pcurve_knot_count(pc->degree, pc->npoints) : 0;
      bool open = true;
      for (int k = 0; k < m; ++k) {
        progress_info(" %.9f", pc->knots[k]);
        open = true;
        // The first row shares its line with the label and takes five values, later rows six, so
        // breaks follow k = 4, 10, 16. The open flag records whether the last row still needs its
        // newline: five knots end exactly at k = 4 and get no second one.
        if (k >= 4 && (k - 4) % 6 == 0) {
          progress_info(" \n");
          open = false;
        }
      }
      if (open) progress_info(" \n");
      if (pc->trim_flag == 1)
        progress_info("  trim flag set\n");
      else
        progress_info("  trim flag not set\n");
      progress_info("  extents %.9f %.9f\n", pc->extents[0], pc->extents[1]);
      progress_info("  uniform %d\n", pc->uniform);
      progress_info("  rational %d\n", pc->rational);
      progress_info("  closed %d\n", pc->closed);
      progress_info("  iges_type %d\n", pc->iges_type);
      progress_info("  planar %d\n", pc->planar);
    }
  }
  progress_info(" \n");
  progress_info("---------------------- END ---------------------------\n");
}

int create_line_pcurve(double x0, double y0, double z0, double x1, double y1, double z1,
                       gco::pcurve** out) {
  if (!out) return -1;
  // Control points are relative to the origin, so a line from (1,2,3) to (4,6,3) stores (0,0,0)
  // and (3,4,0) with origin (1,2,3). Degree 1 with two points needs 1 + 2 - 1 = 2 knots.
  const double points[8] = {0, 0, 0, 1, x1 - x0, y1 - y0, z1 - z0, 1};
  const double knots[2] = {0, 1};
  const double origin[3] = {x0, y0, z0};
  const double extents[2] = {0, 1};
  *out = create_pcurve(702, 1, 2, points, knots, origin, 0, extents, 0, 0, 0, 1, 0);
  return *out ? 0 : -1;
}

int project_pcurve_along_vector(const gco::pcurve* pc, const double* plane_point,
                                const double* plane_normal, const double* direction,
                                gco::pcurve** out) {
  if (!pc || !plane_point || !plane_normal || !direction || !out) return -1;
  double d = vec_dot(plane_normal, direction);
  // d divides every step below. Neither vector is normalised here, so their lengths count in this
  // comparison.
  if (std::fabs(d) < 0.001) {
    progress_error("Error: Projection vector is parallel to plane\n");
    return -1;
  }
  int n = pc->npoints;
  if (n < 1 || !pc->points) {
    progress_error("Error: Failure to allocate projected pcurve\n");
    return -1;
  }
  double* projected = new (std::nothrow) double[(size_t)n * 4];
  if (!projected) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  for (int i = 0; i < n; ++i) {
    const double* cp = &pc->points[4 * i];
    double p[3] = {cp[0] + pc->origin[0], cp[1] + pc->origin[1], cp[2] + pc->origin[2]};
    double w[3];
    vec_sub(plane_point, p, w);
    double t = vec_dot(plane_normal, w);
    // Moving p by t / d along direction adds exactly t to its dot product with the normal, which
    // puts it on the plane. For the plane z = 0, direction (0,0,2) and a point at z = 4: d = 2, t
    // = -4, and z becomes 4 - 4 * 2 / 2 = 0. Parallel projection is an affine map, so the weights
    // carry over unchanged.
    for (int c = 0; c < 3; ++c) projected[4 * i + c] = p[c] + t * direction[c] / d;
    projected[4 * i + 3] = cp[3];
  }
  // The first projected point becomes the new origin. It is saved first because the loop below
  // turns that point itself into (0,0,0).
  double origin[3] = {projected[0], projected[1], projected[2]};
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) projected[4 * i + c] -= origin[c];
  gco::pcurve* result =
      create_pcurve(702, pc->degree, pc->npoints, projected, pc->knots, origin, pc->trim_flag,
                    pc->extents, pc->uniform, pc->rational, pc->closed, 126, 1);
  // The create call copied the points, so the buffer is freed on success and failure alike.
  delete[] projected;
  if (!result) {
    progress_error("Error: Failure to allocate projected pcurve\n");
    return -1;
  }
  *out = result;
  return 0;
}

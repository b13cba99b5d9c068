// Facet records and the run-wide facet and check-point tolerances.
#include "brep/facet/facet_data.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "framework/options.h"
#include "framework/run_log.h"

namespace {

// 0.01 mm in model units; a factor that is not positive is taken as millimetres.
double default_facet_tol() {
  // With a factor of 25.4 the tolerance is 0.01 / 25.4, about 0.00039; with 0 or a negative factor
  // it stays 0.01 and nothing is divided.
  const double uf = run_options.units_factor;
  return uf > 0.0 ? 0.01 / uf : 0.01;
}

const char* env_text(const char* name) { return std::getenv(name); }

void grow_failed() {
  progress_error("Memory allocation error - cannot allocate additional memory");
  progress_error(" for ogl facetted surface points update\n");
}

// Arrays long enough for np points and nf facets (never shortened). false when memory
// runs out; arrays that were resized are put back.
bool fit_arrays(face_facet_data* d, int np, int nf) {
  // Old lengths are kept for points and uv only. The facets are resized last, so when that step
  // throws they still have their former length, and the other two shrink back, which needs no new
  // memory.
  const size_t old_p = d->points.size(), old_uv = d->uv.size();
  try {
    if (d->points.size() < 3 * (size_t)np) d->points.resize(3 * (size_t)np, 0.0);
    if (d->uv.size() < 2 * (size_t)np) d->uv.resize(2 * (size_t)np, 0.0);
    if (d->facets.size() < (size_t)nf) d->facets.resize((size_t)nf);
  } catch (const std::bad_alloc&) {
    d->points.resize(old_p);
    d->uv.resize(old_uv);
    return false;
  }
  return true;
}

// The source's counts agree with its arrays, so nothing below reads past them.
bool source_consistent(const face_facet_data* s, bool with_facets) {
  if (s->npts < 0 || s->nfacets < 0) return false;
  if (s->points.size() < 3 * (size_t)s->npts || s->uv.size() < 2 * (size_t)s->npts)
    return false;
  if (!with_facets) return true;
  if (s->facets.size() < (size_t)s->nfacets) return false;
  // Each facet's list holds, per loop, a count followed by that many point indices, so a quad with
  // a triangular hole reads [4, 0, 1, 2, 3, 3, 4, 5, 6]. The walk checks that a count exists
  // before reading it, compares it with what is left of the list, and wants each index in 0 ..
  // npts - 1, since append_face_facets later follows the same counts with no checks of its own.
  for (int f = 0; f < s->nfacets; ++f) {
    const facet& fc = s->facets[(size_t)f];
    size_t pos = 0;
    for (int l = 0; l < fc.nloops; ++l) {
      if (pos >= fc.loops.size()) return false;
      const int c = fc.loops[pos++];
      if (c < 0 || fc.loops.size() - pos < (size_t)c) return false;
      for (int k = 0; k < c; ++k) {
        const int index = fc.loops[pos + (size_t)k];
        if (index < 0 || index >= s->npts) return false;
      }
      pos += (size_t)c;
    }
  }
  return true;
}

}  // namespace

void init_facet_data(face_facet_data* d) { *d = face_facet_data{}; }

void free_facet_data(face_facet_data* d) {
  // Swapping with a fresh record releases the facets' lists together with the arrays.
  face_facet_data empty;
  std::swap(*d, empty);
}

int grow_face_facet_data(face_facet_data* d, int more_points, int more_facets) {
  // The limits are tested by subtraction so that no sum overflows an int; this relies on the
  // capacities being 0 or more, which is tested first. Points stop at INT_MAX / 3 since each takes
  // three coordinates.
  if (more_points < 0 || more_facets < 0 || d->point_capacity < 0 || d->facet_capacity < 0 ||
      more_points > INT_MAX / 3 - d->point_capacity ||
      more_facets > INT_MAX - d->facet_capacity) {
    grow_failed();
    return -1;
  }
  if (more_points == 0 && more_facets == 0) return 0;
  const int np = d->point_capacity + more_points;
  const int nf = d->facet_capacity + more_facets;
  if (!fit_arrays(d, np, nf)) {
    grow_failed();
    return -1;
  }
  d->point_capacity = np;
  d->facet_capacity = nf;
  return 0;
}

// Everything that can fail happens before the first loop list is moved, so the source's lists
// survive an error. Afterwards the source still has its points and counts but its lists are empty:
// appending it again is refused by source_consistent if a facet has a loop.
int append_face_facets(face_facet_data* source, face_facet_data* target) {
  const int n = source->nfacets;
  if (n <= 0) return 0;
  if (!source_consistent(source, true) || target->npts < 0 || target->nfacets < 0) {
    progress_error("Error - facet record counts do not match its arrays\n");
    return -1;
  }
  // The capacity grows by the source's whole count and not just by the shortfall: 90 points in a
  // capacity of 100 plus 20 more raise it to 120.
  const int more_points =
      target->npts + source->npts > target->point_capacity ? source->npts : 0;
  const int more_facets = target->nfacets + n > target->facet_capacity ? n : 0;
  if ((more_points > 0 || more_facets > 0) &&
      grow_face_facet_data(target, more_points, more_facets) != 0)
    return -1;
  // A record built by hand may have arrays shorter than its capacities.
  if (!fit_arrays(target, target->npts + source->npts, target->nfacets + n)) {
    grow_failed();
    return -1;
  }
  const int base = target->npts;
  std::copy_n(source->points.begin(), 3 * (size_t)source->npts,
              target->points.begin() + 3 * (std::ptrdiff_t)base);
  std::copy_n(source->uv.begin(), 2 * (size_t)source->npts,
              target->uv.begin() + 2 * (std::ptrdiff_t)base);
  target->npts += source->npts;
  for (int f = 0; f < n; ++f) {
    facet& from = source->facets[(size_t)f];
    facet& to = target->facets[(size_t)(target->nfacets + f)];
    to.loops = std::move(from.loops);
    from.loops.clear();
    // Only point indices are shifted, the counts between them stay. With base 10 the list [3, 0,
    // 1, 2] becomes [3, 10, 11, 12].
    size_t pos = 0;
    for (int l = 0; l < from.nloops; ++l) {
      const int c = to.loops[pos++];
      for (int k = 0; k < c; ++k) to.loops[pos + (size_t)k] += base;
      pos += (size_t)c;
    }
    to.vertex_normals = std::move(from.vertex_normals);
    from.vertex_normals.clear();
    std::copy_n(from.normal, 3, to.normal);
    to.owner = from.owner;
    to.nloops = from.nloops;
  }
  target->nfacets += n;
  return 0;
}

int append_face_points(const face_facet_data* source, face_facet_data* target) {
  if (source->npts <= 0) return 0;
  if (!source_consistent(source, false) || target->npts < 0) {
    progress_error("Error - facet record counts do not match its arrays\n");
    return -1;
  }
  if (target->npts + source->npts > target->point_capacity &&
      grow_face_facet_data(target, source->npts, 1) != 0)
    return -1;
  if (!fit_arrays(target, target->npts + source->npts, 0)) {
    grow_failed();
    return -1;
  }
  std::copy_n(source->points.begin(), 3 * (size_t)source->npts,
              target->points.begin() + 3 * (std::ptrdiff_t)target->npts);
  std::copy_n(source->uv.begin(), 2 * (size_t)source->npts,
              target->uv.begin() + 2 * (std::ptrdiff_t)target->npts);
  target->npts += source->npts;
  return 0;
}

void set_facet_owner(face_facet_data* d, int id) {
  // Bounded by both the count and the array, so a negative or too large nfacets writes nothing out
  // of range.
  const size_t n = std::min(d->facets.size(), (size_t)std::max(d->nfacets, 0));
  for (size_t f = 0; f < n; ++f) d->facets[f].owner = id;
}

double settle_face_check_facet_tol() {
  double tol = brep_options.surface_facet_tol;
  // A kept tolerance returns without a message and without a look at the environment.
  if (tol >= 1e-5) return tol;
  // A negative value means no tolerance was set, so only values from 0 up to 1e-5 are reported as
  // too small.
  if (tol >= 0.0) progress_info("<INFO> - facet tol %f too small, using default '0.01/units'\n", tol);
  if (const char* env = env_text("QVL_SURF_FACET_TOL")) {
    tol = std::atof(env);
    // atof gives 0 for text that is no number, so such a setting also ends at the default.
    if (tol < 1e-5) {
      const double supplied = tol;
      tol = default_facet_tol();
      progress_info(
          "<INFO> - Error - facet tol supplied %f too small, using default '0.01/units' = %f\n",
          supplied, tol);
    }
  } else {
    tol = default_facet_tol();
  }
  progress_info("<SURF_CHCK> - Facetting tol set to '%f'\n", tol);
  progress_info("<SURF_CHCK>    - can be set with command-line arg 'facet_tol'\n");
  progress_info("<SURF_CHCK>    -  or, env variable 'QVL_SURF_FACET_TOL'\n");
  brep_options.surface_facet_tol = tol;
  return tol;
}

double copts_tolerances(double* span_tol, double* ang_tol) {
  // Unlike in settle_face_check_facet_tol, the environment wins here even over a usable stored
  // tolerance, and the stored one must reach 1e-4, not 1e-5. A stored 5e-5 without either variable
  // is therefore replaced by the default, though the face check would have kept it.
  double tol = brep_options.surface_facet_tol;
  const bool small = tol > 0.0 && tol < 1e-4;
  const char* env = env_text("QVL_SURF_FACET_TOL");
  if (!env) env = env_text("QVL_COPTS_TOL");
  if (env) {
    if (small) progress_info("<INFO> - facet tol %f too small, using environment setting\n", tol);
    tol = std::atof(env);
    if (tol < 1e-5) {
      const double supplied = tol;
      tol = default_facet_tol();
      progress_info("<INFO> - Error - chordal deviation tol supplied %f too small\n", supplied);
      progress_info("<INFO>       using default '0.01/units' = %f\n", tol);
    }
  } else if (tol < 1e-4) {
    if (small) progress_info("<INFO> - facet tol %f too small, using default '0.01/units'\n", tol);
    tol = default_facet_tol();
    progress_info("<CURVE_CHCK> - Facetting tol set to '%f'\n", tol);
    progress_info("<CURVE_CHCK>    - can be set with command-line arg 'facet_tol'\n");
    progress_info("<CURVE_CHCK>    -  or, env variable 'QVL_COPTS_TOL'\n");
  }
  const char* span = env_text("QVL_COPTS_SPAN_TOL");
  *span_tol = span ? std::atof(span) : 1000000.0;
  if (const char* ang = env_text("QVL_COPTS_ANG_TOL"))
    *ang_tol = std::atof(ang);
  else if (const char* deg = env_text("QVL_COPTS_ANG_TOL_DEGREES"))
    *ang_tol = std::atof(deg) * M_PI / 180.0;
  else
    *ang_tol = std::asin(0.5);
  // Kept for the rest of the run: later facetting uses the check-point tolerance too.
  brep_options.surface_facet_tol = tol;
  return tol;
}

// Without a variable 32760 points stay 32760, but 32761 drop to 1000. The variable is applied
// first, so a limit of 500 on 40000 points gives 500; text that is no number reads as 0 and gives
// no check points.
int facet_check_point_limit(int npoints) {
  int limit = npoints;
  const char* env = env_text("QVL_MAX_COPTS");
  if (!env) env = env_text("QVL_MAX_FACET");
  if (env) limit = std::min(limit, std::atoi(env));
  if (limit > 32760) limit = 1000;
  return limit > 0 ? limit : 0;
}

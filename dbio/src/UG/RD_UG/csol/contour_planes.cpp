/*
 * Fits a plane to sampled points of profile curves, groups neighbouring curves by whether their
 * ends meet, and moves a frame or a curve's midpoint along a direction. The exported functions do
 * not call each other; what links them is the nine-double frame and curve ids looked up in the
 * same block. A caller can thus fit a frame once and pass it on to be offset.
 */
#include "dbio/src/UG/RD_UG/csol/contour_planes.h"

#include <cmath>
#include <cstdlib>

#include "framework/run_log.h"
#include "geometry/curves/curve_range.h"
#include "gco/records/plane.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/planes_lines.h"

namespace {

bool trace() { return std::getenv("QVL_DEBUG") != nullptr; }

// An absolute limit for each coordinate, so two points up to about 0.017 apart (0.01 times the
// root of 3) can still match.
constexpr double kMatch = 0.01;

bool match(const double* a, const double* b) {
  return std::fabs(a[0] - b[0]) < kMatch && std::fabs(a[1] - b[1]) < kMatch && std::fabs(a[2] - b[2]) < kMatch;
}

// While known is false the zeros are not real points. Comparing them would make two unreadable
// curves seem to meet at the origin.
struct curve_ends {
  bool known = false;
  double start[3] = {0, 0, 0};
  double end[3] = {0, 0, 0};
};

// Whether curves a and b touch, tested start-end, start-start, end-start, end-end.
bool touch(const curve_ends& a, const curve_ends& b) {
  return a.known && b.known &&
         (match(a.start, b.end) || match(a.start, b.start) || match(a.end, b.start) || match(a.end, b.end));
}

void log3(const char* first, const char* rest, const double* a, const double* b, const double* c) {
  progress_debug(first, a[0], a[1], a[2]);
  progress_debug(rest, b[0], b[1], b[2]);
  progress_debug(rest, c[0], c[1], c[2]);
}

}  // namespace

int get_contour_plane(gco_block* block, int n, const int* ids, double frame[9]) {
  if (trace()) progress_debug("<FEAT> : ncurves = %d\n", n);
  if (n < 1 || !ids) return -1;
  // Five points of three coordinates make 15 doubles per curve, so point m of curve i starts at 15
  // * i + 3 * m.
  std::vector<double> pts(static_cast<size_t>(15 * n));
  const double at[5] = {0.0, 0.25, 0.5, 0.75, 1.0};
  for (int i = 0; i < n; ++i)
    if (eval_gco_curve(block, ids[i], 5, at, 1, &pts[static_cast<size_t>(15 * i)]) != 0) return -1;
  // A single curve needs its own triples: with n = 1 the general formula below gives 1 + a for
  // both the first and the second point, which can never span a plane. The numbers index the five
  // samples, so {0, 2, 3} is the start, the middle and the point at 0.75.
  static const int one[3][3] = {{0, 2, 3}, {0, 3, 4}, {1, 3, 4}};
  int status = -1;
  for (int a = 0; a < 3; ++a) {
    // For n = 2 and a = 0 this picks points 1, 3 and 7: the first curve at 0.25 and 0.75, and the
    // second at 0.5. The largest index is 4n + 1, which stays inside the 5n points from n = 2 on
    // (9 of 0 to 9).
    const int k[3] = {n == 1 ? one[a][0] : 1 + a, n == 1 ? one[a][1] : 2 * n - 1 + a, n == 1 ? one[a][2] : 4 * n - 1 + a};
    const double* p0 = &pts[static_cast<size_t>(3 * k[0])];
    const double* p1 = &pts[static_cast<size_t>(3 * k[1])];
    const double* p2 = &pts[static_cast<size_t>(3 * k[2])];
    if (trace()) log3("<FEAT> :  pts  = %f %f %f\n", "<FEAT> :         %f %f %f\n", p0, p1, p2);
    gco::plane* pl = nullptr;
    status = plane_from_3_points(p0, p1, p2, &pl);
    if (status != 0) continue;
    // The plane is owned here, so its values are copied out before it is freed.
    for (int j = 0; j < 3; ++j) frame[j] = pl->org[j], frame[3 + j] = pl->uvec[j], frame[6 + j] = pl->vvec[j];
    free_plane(&pl);
    if (trace()) log3("<FEAT> :  gpln = %f %f %f\n", "<FEAT> :         %f %f %f\n", frame, frame + 3, frame + 6);
    return 0;
  }
  if (trace()) progress_debug("<FEAT> : error %d from create_3pt_plane\n", status);
  // This is the status of the last triple tried; those of the earlier ones are overwritten.
  return status;
}

int curve_domains(gco_block* block, const int* ids, int n, std::vector<int>* counts) {
  counts->clear();
  if (n <= 0 || !ids) return 0;
  std::vector<curve_ends> ends(static_cast<size_t>(n));
  std::vector<int> domain(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    double e[6];
    curve_ends& c = ends[static_cast<size_t>(i)];
    if (curve_end_points_by_id(block, ids[i], e) == 0) {
      c.known = true;
      for (int j = 0; j < 3; ++j) c.start[j] = e[j], c.end[j] = e[3 + j];
    }
    if (trace())
      progress_debug("<FEAT> - Curve %d (%f %f %f) (%f %f %f)\n", ids[i], c.start[0], c.start[1], c.start[2], c.end[0],
                     c.end[1], c.end[2]);
  }
  // current is the 1-based number of the run being built and first the index of its first curve;
  // both move on together when a run ends.
  int current = 1, first = 0;
  domain[0] = 1;
  for (int i = 0; i + 1 < n; ++i) {
    const curve_ends& a = ends[static_cast<size_t>(i)];
    // Only list neighbours are compared and nothing is reordered. Four sides of a square followed
    // by a separate circle get the numbers 1, 1, 1, 1, 2, so counts becomes {4, 1} and the result
    // is 2.
    if (touch(a, ends[static_cast<size_t>(i + 1)])) {
      if (trace()) progress_debug("<FEAT> - Start of line (%d) matches end of line (%d)\n", i, i + 1);
      domain[static_cast<size_t>(i + 1)] = current;
      continue;
    }
    // Whether the finished run closes on its first curve only decides what is logged; a new run
    // starts in either case.
    if (touch(a, ends[static_cast<size_t>(first)])) {
      if (trace()) progress_debug("<FEAT> - start of pt (%d) matches end of pt (%d)\n", i, first);
    } else {
      progress_debug("<FEAT> - <ERROR?\?> - Processing curve_domains\n");
      progress_debug("<FEAT> -           - start pt of last curve (%d) does not match\n", i);
      progress_debug("<FEAT> -             end of first pt (%d)\n", first);
    }
    domain[static_cast<size_t>(i + 1)] = ++current;
    first = i + 1;
  }
  if (trace()) {
    progress_debug("<FEAT> - ncurves = %d\n", n);
    for (int i = 0; i < n; ++i)
      progress_debug("<FEAT> - dom_info[%d].domain = %d, dom_info[%d].curveid = %d\n", i, domain[static_cast<size_t>(i)], i,
                     ids[i]);
  }
  for (int i = 0; i < n; ++i) {
    // The test for i == 0 comes first: it avoids reading before the array and ensures that counts
    // has an element for back().
    if (i == 0 || domain[static_cast<size_t>(i)] != domain[static_cast<size_t>(i - 1)]) counts->push_back(0);
    ++counts->back();
  }
  if (trace()) {
    for (size_t k = 0; k < counts->size(); ++k)
      progress_debug("<FEAT> - No curves on domain (%d) = %d\n", static_cast<int>(k + 1), (*counts)[k]);
    progress_debug("<FEAT> - tot_ncurves = %d, ncurves = %d\n", n, n);
  }
  return static_cast<int>(counts->size());
}

int offset_contour_plane(const double frame[9], double distance, const double direction[3], double out[9]) {
  // The result is built in a local copy, so out may be the same array as frame. The direction is
  // not normalised, so the origin moves by distance times its length.
  double f[9];
  for (int j = 0; j < 9; ++j) f[j] = frame[j];
  for (int j = 0; j < 3; ++j) f[j] += distance * direction[j];
  for (int j = 0; j < 9; ++j) out[j] = f[j];
  if (trace()) log3("<FEAT> -  pln = %f %f %f\n", "<FEAT> -        %f %f %f\n", out, out + 3, out + 6);
  return 0;
}

int get_profile_point_at_limit(gco_block* block, int curve, const double direction[3], double distance,
                               double point[3], double chord[3]) {
  const double at[3] = {0.0, 0.5, 1.0};
  double p[9];
  if (eval_gco_curve(block, curve, 3, at, 1, p) != 0) return -1;
  if (trace())
    for (int k = 0; k < 3; ++k) progress_debug("<FEAT> :  pts  = %f %f %f\n", p[3 * k], p[3 * k + 1], p[3 * k + 2]);
  for (int j = 0; j < 3; ++j) {
    // p holds start, midpoint and end in that order. A line from (0, 0, 0) to (10, 0, 0) with
    // direction (0, 0, 1) and distance 5 gives chord (5, 0, 0) and point (5, 0, 5).
    chord[j] = p[6 + j] - p[3 + j];
    point[j] = p[3 + j] + distance * direction[j];
  }
  if (trace()) {
    progress_debug("<FEAT> :  vec  = %f %f %f\n", chord[0], chord[1], chord[2]);
    progress_debug("<FEAT> :  pt   = %f %f %f\n", point[0], point[1], point[2]);
  }
  return 0;
}

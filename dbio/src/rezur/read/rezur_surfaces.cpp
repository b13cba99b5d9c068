/*
 * Turns the sub-records of an open REZUR entity record into GCO surfaces, planes and generator
 * curves. The point-grid surfaces and the plane rewind and search forward by type, while the swept
 * surfaces list the record's types first and take sub-records by index, since one type can occur
 * in several of their curves. A swept reader takes its own data, then read_generator reads a
 * curve's introduction and passes the position through rd_generator_curve_4x, which returns it
 * past that curve. The record layer's cursor is shared state, so the order of rewinds and finds
 * matters.
 */
#include "dbio/src/rezur/read/rezur_surfaces.h"

#include <cmath>
#include <vector>

#include "dbio/src/rezur/read/rezur_frames.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/surfaces_from_generators.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/transforms/transform_curves_surfaces.h"

namespace {

constexpr int SUB_POINTS_3D = 1056;
constexpr int SUB_HOMOGENEOUS = 1120;
constexpr int SUB_DATA_VALUE = 1184;
constexpr int SUB_KNOTS = 3104;
constexpr int SUB_RANGE = 3040;
// A 4672 opens a curve, so the index of the first one also ends the stretch that holds a swept
// surface's own sub-records.
constexpr int SUB_CURVE_KIND = 4672;
constexpr int SUB_CURVE_FRAME = 4704;

void rewind_record() {
  int found = 0, length = 0, status = 0;
  rd_find_record_4x(-1, &found, &length, &status);
}

// False for a NaN or an infinity among the first n values; the caller makes sure that v holds that
// many.
bool all_finite(const double* v, size_t n) {
  for (size_t k = 0; k < n; ++k)
    if (!std::isfinite(v[k])) return false;
  return true;
}

// The sub-record types of the open record, in order. The generators of swept surfaces
// repeat types, so their readers walk the record by position.
std::vector<int> record_types() {
  std::vector<int> types;
  rewind_record();
  for (;;) {
    int found = 0, length = 0, status = 0;
    // A find with type 0 steps to the next sub-record whatever its type, so the first step that
    // fails ends the list.
    if (rd_find_record_4x(0, &found, &length, &status) != 0) break;
    types.push_back(found);
  }
  rewind_record();
  return types;
}

// Makes sub-record `index` (0-based) current. 0 or -1.
int goto_subrecord(int index) {
  rewind_record();
  // The rewind stands before the first sub-record, so index + 1 steps are needed: index 2 takes
  // three.
  for (int k = 0; k <= index; ++k) {
    int found = 0, length = 0, status = 0;
    if (rd_find_record_4x(0, &found, &length, &status) != 0) return -1;
  }
  return 0;
}

// The next sub-record of the type at or after *pos and before `limit` (the record's end
// for -1) becomes current; *pos moves past it. 0, or -1 (*pos unchanged).
int take(const std::vector<int>& types, int* pos, int type, int limit = -1) {
  // A limit beyond the record is cut to its size. A limit of 0, which arises when a curve opens
  // the record, leaves nothing to find.
  const int end = limit < 0 || limit > (int)types.size() ? (int)types.size() : limit;
  for (int k = *pos; k < end; ++k) {
    if (types[k] != type) continue;
    // Walking from the start makes the result independent of where an earlier read left the
    // cursor.
    if (goto_subrecord(k) != 0) return -1;
    *pos = k + 1;
    return 0;
  }
  return -1;
}

// Index of the next sub-record of the type at or after pos, or the record's end.
int next_index(const std::vector<int>& types, int pos, int type) {
  for (int k = pos; k < (int)types.size(); ++k)
    if (types[k] == type) return k;
  // The size, not -1, marks a type that is absent, so the result can go straight to take as a
  // limit: the search then runs to the record's end.
  return (int)types.size();
}

// The transposed frame in the row convention of the transforms (p F^T): a point maps to
// F p, as a conic whose orientation is F maps its local points.
gco_transform frame_transform(const double m[9]) {
  gco_transform G;
  // m is stored by rows, so m[1] (row 0, column 1) lands in G.m[1][0].
  for (int k = 0; k < 9; ++k) G.m[k % 3][k / 3] = m[k];
  return G;
}

// Reads `count` points of a 1056 that is current.
int current_points(int count, std::vector<double>& reals) {
  int n = 0;
  // A short sub-record fails here, so after a 0 the callers may index 3 * count reals.
  if (read_points_subrecord(0, SUB_POINTS_3D, count, &n, reals) != 0 || n < count) return -1;
  return all_finite(reals.data(), 3 * (size_t)count) ? 0 : -1;
}

// One row of exactly `cols` homogeneous points from the next 1120 (find 1), appended.
int read_pole_row(int cols, std::vector<double>& poles) {
  std::vector<double> reals;
  int count = 0;
  // Find 1 goes on from the cursor, so one call per row yields the rows in record order. A row of
  // another length would shift the grid behind it, hence the exact test; nothing is appended on
  // failure.
  if (read_points_subrecord(1, SUB_HOMOGENEOUS, 0, &count, reals) != 0 || count != cols ||
      (int)reals.size() != 4 * cols || !all_finite(reals.data(), reals.size()))
    return -1;
  poles.insert(poles.end(), reals.begin(), reals.end());
  return 0;
}

// Brings weighted points to plain coordinates and leaves the weight in fourth place: (2, 4, 6, 2)
// becomes (1, 2, 3, 2). Points before a zero weight are already divided when -1 comes back, so the
// array must then be dropped.
int divide_by_weights(std::vector<double>& poles) {
  for (size_t k = 0; k + 3 < poles.size(); k += 4) {
    if (poles[k + 3] == 0.0) return -1;
    for (int j = 0; j < 3; ++j) poles[k + j] /= poles[k + 3];
  }
  return 0;
}

// The 4672 and 4704 that introduce a generator, its frame and its curve.
int read_generator(const std::vector<int>& types, int* pos, gco::generator** out) {
  // p is a working copy: *pos moves only after the whole generator has been read.
  int p = *pos, kind[1], frame[2];
  if (take(types, &p, SUB_CURVE_KIND) != 0 || read_fixed_words_subrecord(0, SUB_CURVE_KIND, kind) != 0)
    return -1;
  if (take(types, &p, SUB_CURVE_FRAME) != 0 ||
      read_fixed_words_subrecord(0, SUB_CURVE_FRAME, frame) != 0)
    return -1;
  double m[9];
  if (rd_frame_matrix_4x(frame[1], m) != 0) return -1;
  // The curve's sub-records are looked for from p, just behind the 4704, and p comes back past the
  // last one used. For a ruled surface that is where the search for the second generator starts.
  if (rd_generator_curve_4x(frame[0], &p, m, out) != 0) return -1;
  *pos = p;
  return 0;
}

// Builds the generator from a curve record; the record is freed either way.
int wrap_generator(int curve_type, void* curve, gco::generator** out) {
  // The curve is freed through a local copy of the pointer, so the caller's own pointer is dead
  // after this call, on failure too.
  gco::generator* g = create_generator(1200, curve_type, &curve);
  free_generator_curve(curve_type, &curve);
  // A generator that came back without its curve counts as a failure and is released here.
  if (!g || !g->curve) {
    if (g) free_generator(&g);
    return -1;
  }
  *out = g;
  return 0;
}

// Reads a circle (type 5) or another conic (type 6). As take only moves forward, the order of the
// calls is the order the record must have: centre, radius, angles for the circle; kind, angles,
// centre, axes, rotation for the conic.
int conic_generator(const std::vector<int>& types, int* pos, int rezur_type, const double m[9],
                    gco::generator** out) {
  int p = *pos, kind = 5;
  double centre[3], radius = 0.0, angles[2], axes[2] = {0.0, 0.0}, rotation = 0.0;
  std::vector<double> reals;
  if (rezur_type == 5) {
    if (take(types, &p, SUB_POINTS_3D) != 0 || current_points(1, reals) != 0) return -1;
    if (take(types, &p, 2400) != 0 || read_fixed_reals_subrecord(0, 2400, &radius) != 0)
      return -1;
    if (take(types, &p, 2432) != 0 || read_fixed_reals_subrecord(0, 2432, angles) != 0)
      return -1;
  } else {
    if (take(types, &p, 2496) != 0 || read_fixed_words_subrecord(0, 2496, &kind) != 0)
      return -1;
    if (take(types, &p, 2432) != 0 || read_fixed_reals_subrecord(0, 2432, angles) != 0)
      return -1;
    if (take(types, &p, SUB_POINTS_3D) != 0 || current_points(1, reals) != 0) return -1;
    if (take(types, &p, 2528) != 0 || read_fixed_reals_subrecord(0, 2528, axes) != 0)
      return -1;
    if (take(types, &p, 2560) != 0 || read_fixed_reals_subrecord(0, 2560, &rotation) != 0)
      return -1;
  }
  for (int k = 0; k < 3; ++k) centre[k] = reals[k];
  if (!all_finite(angles, 2) || !std::isfinite(rotation)) return -1;
  gco::conic* c = nullptr;
  if (rezur_type == 5) {
    // A radius that is zero, negative or NaN fails this test; c then stays null and the result is
    // -1.
    if (radius > 0.0) c = create_conic(200, centre, radius, angles[0], angles[1], m);
  } else if ((kind == 2 || kind == 3) && axes[0] > 0.0 && axes[1] > 0.0) {
    // Kinds 2 and 3 need both axes positive and give modes 204 and 206.
    c = create_conic(kind == 2 ? 204 : 206, centre, rotation, axes[0], axes[1], angles[0],
                     angles[1], m);
  } else if (kind == 4 && axes[0] > 0.0) {
    // Kind 4 is built from the first axis alone, so the second is not tested.
    c = create_conic(208, centre, rotation, axes[0], angles[0], angles[1], m);
  }
  if (!c || wrap_generator(GCO_CONIC, c, out) != 0) return -1;
  *pos = p;
  return 0;
}

// Reads the header 1664 (degree, point count) and one 1120 of points, and builds mode 700 for type
// 8 or 701 for type 9.
int spline_generator(const std::vector<int>& types, int* pos, int rezur_type, const double m[9],
                     gco::generator** out) {
  int p = *pos, header[2];
  if (take(types, &p, 1664) != 0 || read_fixed_words_subrecord(0, 1664, header) != 0) return -1;
  const int degree = header[0], n = header[1];
  if (degree < 1 || n < degree + 1) return -1;
  std::vector<double> reals;
  int count = 0;
  if (take(types, &p, SUB_HOMOGENEOUS) != 0 ||
      read_points_subrecord(0, SUB_HOMOGENEOUS, n, &count, reals) != 0)
    return -1;
  // The curve is built from the points delivered, not from the declared n. With degree 3 and n =
  // 10, 7 points make a curve of 7, while 3 points give -1 because degree + 1 = 4 are needed.
  const int taken = (int)(reals.size() / 4);
  if (taken < degree + 1 || !all_finite(reals.data(), reals.size())) return -1;
  gco::pcurve* pc = create_pcurve(rezur_type == 8 ? 700 : 701, degree, taken, reals.data());
  if (!pc || pc->npoints != taken) {
    if (pc) free_pcurve(&pc);
    return -1;
  }
  // The turn into the frame has to come before wrap_generator, which frees pc.
  rotate_pcurve(frame_transform(m), &pc);
  if (wrap_generator(GCO_PCURVE, pc, out) != 0) return -1;
  *pos = p;
  return 0;
}

// Reads header 2784, then an optional origin and range, the knots and the points, in that order.
// Nothing is built until the counts and values have been checked.
int nspline_generator(const std::vector<int>& types, int* pos, const double m[9],
                      gco::generator** out) {
  int p = *pos, h[10];
  if (take(types, &p, 2784) != 0 || read_fixed_words_subrecord(0, 2784, h) != 0) return -1;
  const int degree = h[0], poles = h[1];
  int trim = h[9];
  if (degree <= 0 || poles <= 1 || h[2] <= 0) return -1;
  // The origin and the range are optional: only those before the knots belong to this
  // curve.
  const int knots_at = next_index(types, p, SUB_KNOTS);
  double origin[3] = {0.0, 0.0, 0.0};
  std::vector<double> reals;
  int count = 0;
  // Without a usable origin the zeros stay. The limit keeps take from running on to a 1056 of the
  // next generator and moving p past this curve's knots.
  if (take(types, &p, SUB_POINTS_3D, knots_at) == 0 && current_points(1, reals) == 0)
    for (int k = 0; k < 3; ++k) origin[k] = reals[k];
  double range[2] = {0.0, 0.0};
  if (trim == 1) {
    std::vector<double> r;
    if (take(types, &p, SUB_RANGE, knots_at) == 0 &&
        read_real_list_subrecord(0, SUB_RANGE, 0, &count, r) == 0 && count == 2 &&
        all_finite(r.data(), 2)) {
      range[0] = r[0];
      range[1] = r[1];
    } else {
      // A missing or unusable range does not refuse the curve: it is built with trim 0.
      trim = 0;
    }
  }
  // A cubic (degree 3) with 4 poles must have 4 + 3 - 1 = 6 knots.
  const int want = poles + degree - 1;
  std::vector<double> knots;
  if (take(types, &p, SUB_KNOTS) != 0 ||
      read_real_list_subrecord(0, SUB_KNOTS, 0, &count, knots) != 0 || count != want ||
      (int)knots.size() != want || !all_finite(knots.data(), knots.size()))
    return -1;
  std::vector<double> points;
  if (take(types, &p, SUB_HOMOGENEOUS) != 0 ||
      read_points_subrecord(0, SUB_HOMOGENEOUS, 0, &count, points) != 0 || count != poles ||
      (int)points.size() != 4 * poles || !all_finite(points.data(), points.size()))
    return -1;
  // The points are divided only when h[4] is set; the same word is passed on to create_pcurve with
  // the weights still in place.
  if (h[4] && divide_by_weights(points) != 0) return -1;
  gco::pcurve* pc = create_pcurve(702, degree, poles, points.data(), knots.data(), origin, trim,
                                  range, h[3], h[4], h[5], h[6], h[7]);
  if (!pc) return -1;
  rotate_pcurve(frame_transform(m), &pc);
  if (wrap_generator(GCO_PCURVE, pc, out) != 0) return -1;
  *pos = p;
  return 0;
}

}  // namespace

int rd_generator_curve_4x(int rezur_type, int* position, const double m[9],
                          gco::generator** out) {
  if (!position || !m || !out) return -1;
  // The types are listed afresh, so a caller has to supply only an index into the open record.
  const std::vector<int> types = record_types();
  int p = *position;
  int rc = -1;
  switch (rezur_type) {
    case 3: {
      std::vector<double> reals;
      if (take(types, &p, SUB_POINTS_3D) != 0 || current_points(2, reals) != 0) break;
      // A line becomes a string of its two points, which is then turned into the frame like the
      // other curves.
      gco::string* s = create_string({gco::string_item{300, 2, reals.data()}});
      if (!s) break;
      rotate_string(frame_transform(m), &s);
      rc = wrap_generator(GCO_STRING, s, out);
      break;
    }
    case 5:
    case 6:
      rc = conic_generator(types, &p, rezur_type, m, out);
      break;
    case 8:
    case 9:
      rc = spline_generator(types, &p, rezur_type, m, out);
      break;
    case 12:
      rc = nspline_generator(types, &p, m, out);
      break;
    default:
      break;
  }
  // p may have advanced before a failure; the caller's position is moved only for a finished
  // curve.
  if (rc == 0) *position = p;
  return rc;
}

int generator_end_points(double start[3], double end[3], gco::generator* gen) {
  if (!gen || !gen->curve) return -1;
  if (gen->curve_type == GCO_CONIC) {
    const gco::conic* c = static_cast<const gco::conic*>(gen->curve);
    // A parabola's end lies at 2 / tan of its angle: none at tan 0.
    if (c->type == 'p' &&
        (std::fabs(std::tan(c->start_angle)) < 1e-12 || std::fabs(std::tan(c->end_angle)) < 1e-12))
      return -1;
  }
  // The curve's ends are its parameters 0 and 1; the two points arrive as six consecutive reals.
  const double params[2] = {0.0, 1.0};
  double out[6];
  // The points are evaluated into a local array and checked first, so start and end are written
  // together or not at all.
  if (eval_generator_curve(gen, 2, params, 1, out) != 0 || !all_finite(out, 6)) return -1;
  for (int k = 0; k < 3; ++k) {
    start[k] = out[k];
    end[k] = out[3 + k];
  }
  return 0;
}

int rd_psurface_pd_4x(int rezur_type, gco::psurface** out) {
  if (rezur_type != 19 && rezur_type != 20) return -1;
  int w[4];
  rewind_record();
  if (read_fixed_words_subrecord(1, 2368, w) != 0) return -1;
  // This header gives v before u: words 3, 2, 5, 4 mean degree 3 in v and 2 in u, with 5 rows of 4
  // columns.
  const int degree_v = w[0], degree_u = w[1], rows = w[2], cols = w[3];
  // Each direction needs at least degree + 1 poles, so degree 3 asks for 4.
  if (degree_u < 1 || degree_v < 1 || cols < degree_u + 1 || rows < degree_v + 1) return -1;
  std::vector<double> poles;
  rewind_record();
  for (int r = 0; r < rows; ++r)
    if (read_pole_row(cols, poles) != 0) return -1;
  double value = 0.0;
  // The search for 1184 starts over because the cursor now stands at the last row, and the value
  // may be stored ahead of it.
  rewind_record();
  if (read_fixed_reals_subrecord(1, SUB_DATA_VALUE, &value) != 0 || !std::isfinite(value))
    value = 0.0;
  gco::psurface* s = create_psurface(rezur_type == 19 ? 800 : 801, degree_u, degree_v, cols, rows,
                                     poles.data(), value);
  // A surface that came back without rows counts as a failure and is released.
  if (!s || !s->rows) {
    if (s) free_psurface(&s);
    return -1;
  }
  *out = s;
  return 0;
}

int rd_nsurface_pd_4x(gco::psurface** out) {
  int h[14];
  rewind_record();
  if (read_fixed_words_subrecord(1, 2816, h) != 0) return -1;
  // Here u comes first, the reverse of the 2368 header: words 2, 3, 4, 5 mean degree 2 in u and 3
  // in v, with 4 columns and 5 rows.
  const int degree_u = h[0], degree_v = h[1], cols = h[2], rows = h[3];
  if (degree_u < 1 || degree_v < 1 || cols < 2 || rows < 2) return -1;
  double origin[3] = {0.0, 0.0, 0.0};
  std::vector<double> reals;
  int count = 0;
  rewind_record();
  if (read_points_subrecord(1, SUB_POINTS_3D, 1, &count, reals) == 0 && count >= 1 &&
      all_finite(reals.data(), 3))
    for (int k = 0; k < 3; ++k) origin[k] = reals[k];
  std::vector<double> uknots, vknots;
  // With 4 columns and degree 3 in u, exactly 4 + 3 - 1 = 6 u knots are expected; v follows the
  // same rule with rows.
  const int nu = cols + degree_u - 1, nv = rows + degree_v - 1;
  rewind_record();
  if (read_real_list_subrecord(1, SUB_KNOTS, 0, &count, uknots) != 0 || count != nu ||
      (int)uknots.size() != nu || !all_finite(uknots.data(), uknots.size()))
    return -1;
  // There is no rewind before this find: it goes on from the u knots to the next 3104. After a
  // rewind it would deliver the u knots again.
  if (read_real_list_subrecord(1, SUB_KNOTS, 0, &count, vknots) != 0 || count != nv ||
      (int)vknots.size() != nv || !all_finite(vknots.data(), vknots.size()))
    return -1;
  std::vector<double> poles;
  rewind_record();
  for (int r = 0; r < rows; ++r)
    if (read_pole_row(cols, poles) != 0) return -1;
  if (h[8] && divide_by_weights(poles) != 0) return -1;
  double value = 0.0;
  rewind_record();
  if (read_fixed_reals_subrecord(1, SUB_DATA_VALUE, &value) != 0 || !std::isfinite(value))
    value = 0.0;
  gco::psurface* s =
      create_psurface(802, degree_u, degree_v, cols, rows, poles.data(), value, uknots.data(),
                      vknots.data(), origin, h[6], h[7], h[8], h[9], h[10], h[11], h[12]);
  if (!s || !s->rows) {
    if (s) free_psurface(&s);
    return -1;
  }
  *out = s;
  return 0;
}

// Takes the range, then the directrix as the first curve, then the generator as the second. The
// directrix is read here directly and not through read_generator, because only its two end points
// are needed.
int rd_tcyl_pd_4x(gco::tcylinder** out) {
  const std::vector<int> types = record_types();
  int p = 0, kind[1], frame[2];
  double range[2];
  // The surface's own sub-records come before its first curve.
  const int first_curve = next_index(types, 0, SUB_CURVE_KIND);
  if (take(types, &p, 1504, first_curve) != 0 || read_fixed_reals_subrecord(0, 1504, range) != 0 ||
      !all_finite(range, 2))
    return -1;
  if (take(types, &p, SUB_CURVE_KIND) != 0 ||
      read_fixed_words_subrecord(0, SUB_CURVE_KIND, kind) != 0 || kind[0] != 1)
    return -1;
  if (take(types, &p, SUB_CURVE_FRAME) != 0 ||
      read_fixed_words_subrecord(0, SUB_CURVE_FRAME, frame) != 0)
    return -1;
  std::vector<double> ends;
  if (take(types, &p, SUB_POINTS_3D) != 0 || current_points(2, ends) != 0) return -1;
  gco::generator* gen = nullptr;
  if (read_generator(types, &p, &gen) != 0) return -1;
  double line[6];
  for (int k = 0; k < 3; ++k) {
    // The directrix vector is scaled by both range ends: P0 = (1, 0, 0), P1 = (3, 0, 0) and range
    // 0 to 2 give d = (2, 0, 0) and the line (0, 0, 0) to (4, 0, 0).
    const double d = ends[3 + k] - ends[k];
    line[k] = d * range[0];
    line[3 + k] = d * range[1];
  }
  return tcylinder_from_generator(range[0], range[1], line, &gen, out);
}

int rd_srev_pd_4x(gco::srevolution** out) {
  const std::vector<int> types = record_types();
  int p = 0, kind[1], frame[2];
  double angles[2];
  // The generator may hold a 2432 too: the surface's own comes before its first curve.
  if (take(types, &p, 2432, next_index(types, 0, SUB_CURVE_KIND)) != 0 || read_fixed_reals_subrecord(0, 2432, angles) != 0 ||
      !all_finite(angles, 2))
    return -1;
  if (take(types, &p, SUB_CURVE_KIND) != 0 ||
      read_fixed_words_subrecord(0, SUB_CURVE_KIND, kind) != 0 || kind[0] != 3)
    return -1;
  if (take(types, &p, SUB_CURVE_FRAME) != 0 ||
      read_fixed_words_subrecord(0, SUB_CURVE_FRAME, frame) != 0)
    return -1;
  std::vector<double> axis_points;
  // The axis has to be taken before the generator: p then lies past its 1056, so a generator that
  // looks for points cannot pick up the axis.
  if (take(types, &p, SUB_POINTS_3D) != 0 || current_points(2, axis_points) != 0) return -1;
  gco::generator* gen = nullptr;
  if (read_generator(types, &p, &gen) != 0) return -1;
  return srevolution_from_generator(angles[0], angles[1], axis_points.data(), &gen, out);
}

int rd_rsurf_pd_4x(gco::rsurface** out) {
  const std::vector<int> types = record_types();
  const int first_generator = next_index(types, 0, SUB_CURVE_KIND);
  int p = 0, jdir = 0;
  // When 4640 is absent p stays at 0. When it is present p moves past it, so the 3616 must follow
  // it.
  if (take(types, &p, 4640, first_generator) == 0 && read_fixed_words_subrecord(0, 4640, &jdir) != 0)
    jdir = 0;
  double v[2];
  if (take(types, &p, 3616, first_generator) != 0 || read_fixed_reals_subrecord(0, 3616, v) != 0 ||
      !all_finite(v, 2))
    return -1;
  gco::generator* g1 = nullptr;
  gco::generator* g2 = nullptr;
  if (read_generator(types, &p, &g1) != 0) return -1;
  // g1 still belongs to this function at this point and must be released before leaving.
  if (read_generator(types, &p, &g2) != 0) {
    free_generator(&g1);
    return -1;
  }
  double a1[3]{}, a2[3]{}, b1[3]{}, b2[3]{};
  // With jdir not 0 the outputs are swapped: a g2 running from (0, 1, 0) to (5, 1, 0) then gives
  // b1 = (5, 1, 0) and b2 = (0, 1, 0).
  const bool ends = generator_end_points(a1, a2, g1) == 0 &&
                    (jdir == 0 ? generator_end_points(b1, b2, g2) : generator_end_points(b2, b1, g2)) == 0;
  const double corners[12] = {a1[0], a1[1], a1[2], b1[0], b1[1], b1[2], a2[0], a2[1], a2[2], b2[0], b2[1], b2[2]};
  // End points that cannot be evaluated do not refuse the surface here; the corners are passed as
  // null instead.
  return rsurface_from_generators(jdir, v[0], v[1], ends ? corners : nullptr, &g1, &g2, out);
}

int rd_plane_pd_4x(gco::plane** out) {
  int flag = 0;
  double coef[4], axes[9];
  rewind_record();
  // The 4416 serves only as a condition: its value is not used, but without it there is no plane.
  if (read_fixed_words_subrecord(1, 4416, &flag) != 0) return -1;
  // A rewind before each find lets the three sub-records stand in any order.
  rewind_record();
  if (read_fixed_reals_subrecord(1, 4320, coef) != 0 || !all_finite(coef, 4)) return -1;
  rewind_record();
  if (read_fixed_reals_subrecord(1, 1472, axes) != 0 || !all_finite(axes, 9)) return -1;
  // The nine reals of 1472 are the origin (0 to 2), u (3 to 5) and v (6 to 8).
  gco::plane* pl = create_plane(2500, coef[0], coef[1], coef[2], coef[3], axes, axes + 3, axes + 6);
  if (!pl) return -1;
  // The record keeps the axes as stored, lengths included.
  for (int k = 0; k < 3; ++k) {
    pl->uvec[k] = axes[3 + k];
    pl->vvec[k] = axes[6 + k];
  }
  *out = pl;
  return 0;
}

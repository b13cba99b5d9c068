/*
 * Builds GCO curve and surface records from the heap data of one found entity. Each public reader
 * pulls fields through data_reader or the array helpers, divides lengths by the unit real, and
 * hands the result to a create or from_generator routine. The surface readers for types 27, 28 and
 * 29 also follow generator ids through the entity table, and read_generator calls the curve
 * readers back for those entities. Out pointers are written once a record exists, so a failed
 * curve reader leaves its caller's pointer null. The unit real and the read status are shared run
 * state.
 */
#include "dbio/src/rezur/dex/dex_geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/surfaces_from_generators.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/generator.h"
#include "gco/uniform_knots.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_eval.h"

namespace {

// Heap addresses count from the start of the file, so the 248 header bytes come off before
// indexing the heap: address 300 is heap byte 52.
constexpr int kHeap = 248;
constexpr double kTwoPi = 6.283185307179586;

// Bounded, finite reads of one entity's data; `ok` turns false at the first failure.
struct data_reader {
  // Offsets passed to the members are relative to base, the entity's own data. After a failure,
  // later reads return 0 without touching the heap, so a caller may read a whole group of fields
  // and test ok once, provided it does so before using the values.
  const fd_file* fd;
  long long base;
  bool ok = true;
  double real(long long at) {
    double v = 0.0;
    if (!ok || !fd || fd_heap_real(*fd, base + at, &v) != 0 || !std::isfinite(v)) {
      ok = false;
      return 0.0;
    }
    return v;
  }
  void reals(long long at, int n, double* out) {
    for (int k = 0; k < n; ++k) out[k] = real(at + 8LL * k);
  }
  int32_t int32(long long at) {
    int32_t v = 0;
    if (!ok || !fd || fd_heap_int32(*fd, base + at, &v) != 0) ok = false;
    return v;
  }
  int int16(long long at) {
    int v = 0;
    if (!ok || !fd || fd_heap_int16(*fd, base + at, &v) != 0) ok = false;
    return v;
  }
};

data_reader reader_of(const parametric_entity& e) { return data_reader{e.file, e.data}; }

// Lengths of the data are in units of the unit real; it is never 0 for an opened part.
bool unit(double* u) {
  *u = rezur_unit_real;
  // The test also rejects NaN and infinity, so a later division by the unit can neither divide by
  // zero nor flip signs.
  return std::isfinite(*u) && *u > 0.0;
}

// Divides by s, it does not multiply. The caller must have ruled out s = 0.
void scale(double* v, int n, double s) {
  for (int k = 0; k < n; ++k) v[k] /= s;
}

// The entity's first n reals in part units: 0, or -1 (out partly filled) for no unit or a
// read that fails.
int scaled_reals(const parametric_entity& e, int n, double* out) {
  double u;
  if (!unit(&u)) return -1;
  data_reader d = reader_of(e);
  d.reals(0, n, out);
  if (!d.ok) return -1;
  scale(out, n, u);
  return 0;
}

double norm3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
void cross3(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Unit length, or zero below 1e-5.
void unit_or_zero(double* v) {
  // The norm is taken before the loop because v is overwritten in place.
  const double n = norm3(v);
  for (int k = 0; k < 3; ++k) v[k] = n < 1e-5 ? 0.0 : v[k] / n;
}

// For errors that must mark the whole read as failed. It returns -1 so that callers can return its
// result directly. The text goes through "%s", so a percent sign in it is harmless.
int fail_error(const char* text) {
  progress_error("%s", text);
  run_status.read_status = 1;
  return -1;
}

// The entity of entity-table index i with its data located (bounds checked).
int entity_at(const fd_file& fd, int i, parametric_entity* out) {
  // Word 15 of the record is the heap address and word 1 the type. An index out of range reads as
  // word 0, which gives -248 and is refused. Only the start of the data is tested here; the heap
  // accessors check the extent at each read. The result points into fd, which must outlive it.
  const long long data = static_cast<long long>(fd_entity_word(fd, i, 15)) - kHeap;
  if (i < 0 || data < 0 || data >= static_cast<long long>(fd.heap.size())) return -1;
  out->type = fd_entity_word(fd, i, 1);
  out->file = &fd;
  out->data = data;
  return 0;
}

// Arc fields of a type-21 entity: local vertex, radius, angles, orientation by rows.
int circle_fields(const parametric_entity& e, double vertex[3], double* r, double angles[2], double m[9]) {
  double u;
  if (!unit(&u)) return -1;
  data_reader d = reader_of(e);
  double p[3], a[3], b[3];
  d.reals(0, 3, p);
  d.reals(24, 3, a);
  d.reals(48, 3, b);
  *r = d.real(72);
  angles[0] = d.real(80);
  angles[1] = d.real(88);
  if (!d.ok) return -1;
  scale(p, 3, u);
  *r /= u;
  unit_or_zero(a);
  unit_or_zero(b);
  double n[3];
  cross3(a, b, n);
  double c[3];
  // The stored point lies on the arc at the tip of the radius along a, so the centre is one radius
  // back from it.
  for (int k = 0; k < 3; ++k) c[k] = p[k] - *r * a[k];
  // Stored by rows, the matrix has a, b and their normal as its columns. Example: a = (0,1,0), b =
  // (-1,0,0), P = (5,4,0) and r = 2 give n = (0,0,1) and centre (5,2,0), so the local vertex is
  // (2,-5,0).
  for (int k = 0; k < 3; ++k) {
    m[3 * k] = a[k];
    m[3 * k + 1] = b[k];
    m[3 * k + 2] = n[k];
  }
  // Row vector times the matrix: the centre in the arc's own axes.
  vertex[0] = dot3(c, a);
  vertex[1] = dot3(c, b);
  vertex[2] = dot3(c, n);
  return 0;
}

struct conic_points {
  double p[3][4];  // x y z h of P0, P1, P2; x y z divided by the unit real
  int form = 0;
};

int read_conic_points(const parametric_entity& e, conic_points* c) {
  double u;
  if (!unit(&u)) return -1;
  data_reader d = reader_of(e);
  // Each point takes 32 bytes, three coordinates and a weight, which puts the form code at byte
  // 96. The weight is a ratio and stays unscaled.
  for (int i = 0; i < 3; ++i) {
    d.reals(32LL * i, 4, c->p[i]);
    scale(c->p[i], 3, u);
  }
  c->form = d.int16(96);
  return d.ok ? 0 : -1;
}

// The half ellipse of the points (form 2, P1 weight 0).
int half_ellipse(const conic_points& c, gco::conic** out) {
  // P0 and P2 are the two ends of the major diameter, while P1, having weight 0, is a direction
  // whose length is the minor half-axis. Example: P0 = (5,0,0), P2 = (-1,0,0), P1 = (0,2,0) give
  // centre (2,0,0), a = 3 and b = 2.
  double centre[3], major[3], minor[3];
  for (int k = 0; k < 3; ++k) {
    centre[k] = (c.p[0][k] + c.p[2][k]) / 2.0;
    major[k] = c.p[0][k] - c.p[2][k];
    minor[k] = c.p[1][k];
  }
  const double a = norm3(major) / 2.0, b = norm3(minor);
  // Written as a negated comparison so that NaN fails too, along with an axis of zero length.
  if (!(a > 0.0) || !(b > 0.0)) return -1;
  double local[3], m[9];
  if (build_axis_system(centre, major, minor, local, m) != 0) return -1;
  gco::conic* k = create_conic(204, local, 0.0, a, b, 0.0, M_PI, m);
  if (!k) return -1;
  *out = k;
  return 0;
}

// The curve of a conic record as its pcurve; the conic is freed.
int conic_as_pcurve(gco::conic* c, gco::pcurve** out) {
  gco::pcurve* pc = nullptr;
  const int r = conic_to_nurbs_pcurve(c, &pc);
  // This routine owns the conic it is given and frees it before looking at the result, so callers
  // must not use or free it afterwards.
  free_conic(&c);
  if (r != 0 || !pc) return -1;
  *out = pc;
  return 0;
}

// Knot vector: pad copies of the first and last stored knots around them. -1 when it
// would hold fewer than `need` values.
int padded_knots(const fd_file& fd, long long at, int stored, int pad, int need, std::vector<double>& out) {
  // The sum is formed in 64 bits, and both counts are checked before anything is allocated.
  // Example: stored knots {0, 1} with pad 2 become {0,0,0,1,1,1}, the 6 values that 4 poles of
  // degree 3 need.
  if (stored <= 0 || pad < 0 || static_cast<long long>(stored) + 2LL * pad < need) return -1;
  std::vector<double> k(static_cast<size_t>(stored));
  for (int i = 0; i < stored; ++i)
    if (fd_heap_real(fd, at + 8LL * i, &k[i]) != 0 || !std::isfinite(k[i])) return -1;
  out.assign(static_cast<size_t>(pad), k.front());
  out.insert(out.end(), k.begin(), k.end());
  out.insert(out.end(), static_cast<size_t>(pad), k.back());
  return 0;
}

// Poles of 4 reals each, xyz divided by the unit real.
int read_poles(const fd_file& fd, long long at, int n, double u, std::vector<double>& out) {
  out.resize(4 * static_cast<size_t>(n));
  for (size_t k = 0; k < out.size(); ++k)
    if (fd_heap_real(fd, at + 8LL * static_cast<long long>(k), &out[k]) != 0 || !std::isfinite(out[k])) return -1;
  for (int i = 0; i < n; ++i) scale(&out[4 * static_cast<size_t>(i)], 3, u);
  return 0;
}

// A generator of the surface: the curve of a type 20-23 entity wrapped in its record.
// [out] *type the generator entity's type. 0, -1 (reader failed or other type), -2 (id
// not in the table).
int read_generator(const fd_file& fd, int32_t id, int* type, gco::generator** out) {
  const int i = fd_find_entity(fd, id);
  parametric_entity g;
  // The type is filled in on failure as well, because the caller's message prints it. An id
  // missing from the table has no type and reports 0.
  if (i < 0 || entity_at(fd, i, &g) != 0) {
    *type = i < 0 ? 0 : fd_entity_word(fd, i, 1);
    return i < 0 ? -2 : -1;
  }
  *type = g.type;
  void* curve = nullptr;
  int curve_type = 0, r = -1;
  switch (g.type) {
    case 20: {
      gco::string* s = nullptr;
      r = rd_line_fd_4x(g, &s);
      curve = s;
      curve_type = GCO_STRING;
      break;
    }
    case 21: {
      gco::conic* c = nullptr;
      r = rd_circle_fd_4x(g, &c);
      curve = c;
      curve_type = GCO_CONIC;
      break;
    }
    case 22:
    case 23: {
      gco::pcurve* pc = nullptr;
      r = g.type == 22 ? rd_conic_curve_fd_4x(g, &pc) : rd_bspline_fd_4x(g, &pc);
      curve = pc;
      curve_type = GCO_PCURVE;
      break;
    }
    default:
      return -1;
  }
  // A failed reader left its pointer null, so there is no curve to release on this path.
  if (r != 0 || !curve) return -1;
  gco::generator* gen = create_generator(1200, curve_type, &curve);
  // The local curve is released whether or not the generator was made, so the caller ends up
  // owning only gen.
  free_generator_curve(curve_type, &curve);
  if (!gen || !gen->curve) {
    if (gen) free_generator(&gen);
    return -1;
  }
  *out = gen;
  return 0;
}

// read_generator with the surface's messages.
int surface_generator(const fd_file& fd, int32_t id, const char* missing, const char* unsupported,
                      gco::generator** out) {
  int type = 0;
  const int r = read_generator(fd, id, &type, out);
  // A missing id is an error and sets the read status. An unsupported or unreadable generator is
  // only reported as information, though both return -1. The unsupported text must hold exactly
  // one %d, for the type.
  if (r == -2) return fail_error(missing);
  if (r != 0) {
    progress_info(unsupported, type);
    return -1;
  }
  return 0;
}

gco::string* two_point_string(const double a[3], const double b[3]) {
  const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  return create_string({gco::string_item{300, 2, pts}});
}

}  // namespace

int rd_point_fd_4x(const parametric_entity& e, gco::point** out) {
  double p[3];
  if (!out || scaled_reals(e, 3, p) != 0) return -1;
  gco::point* pt = create_point(101, p);
  if (!pt) return -1;
  *out = pt;
  return 0;
}

int rd_circle_fd_4x(const parametric_entity& e, gco::conic** out) {
  double vertex[3], r, angles[2], m[9];
  if (!out || circle_fields(e, vertex, &r, angles, m) != 0 || !(r > 0.0)) return -1;
  gco::conic* c = create_conic(200, vertex, r, angles[0], angles[1], m);
  if (!c) return -1;
  *out = c;
  return 0;
}

int copy_fdconic_conic(const parametric_entity& e, gco::conic** out) {
  conic_points c;
  if (!out || read_conic_points(e, &c) != 0) return -1;
  if (c.form != 2) {
    progress_info("hybrid conic -> non-ellipse conic NOT IMPLEMENTED\n");
    return -1;
  }
  if (c.p[1][3] != 0.0) return fail_error("Error, copy_fdconic_conic non zero p1.h\n");
  return half_ellipse(c, out);
}

int rd_line_fd_4x(const parametric_entity& e, gco::string** out) {
  double p[6];
  if (!out || scaled_reals(e, 6, p) != 0) return -1;
  gco::string* s = two_point_string(p, p + 3);
  if (!s || s->nsections != 1) {
    if (s) free_string(&s);
    return -1;
  }
  *out = s;
  return 0;
}

int rd_line_curve_fd_4x(const parametric_entity& e, gco::pcurve** out) {
  double p[6];
  if (!out || scaled_reals(e, 6, p) != 0) return -1;
  // The first three reals of p serve as the origin, so the poles are relative to it. Example: A =
  // (1,2,3) and B = (4,6,3) give poles (0,0,0) and (3,4,0).
  const double points[8] = {0, 0, 0, 1, p[3] - p[0], p[4] - p[1], p[5] - p[2], 1};
  const double knots[2] = {0.0, 1.0}, range[2] = {0.0, 1.0};
  gco::pcurve* pc = create_pcurve(702, 1, 2, points, knots, p, 0, range, 1, 0, 0, 0, 1);
  if (!pc) return -1;
  *out = pc;
  return 0;
}

int rd_circle_curve_fd_4x(const parametric_entity& e, gco::pcurve** out) {
  gco::conic* c = nullptr;
  if (!out || rd_circle_fd_4x(e, &c) != 0) return -1;
  return conic_as_pcurve(c, out);
}

int rd_conic_curve_fd_4x(const parametric_entity& e, gco::pcurve** out) {
  conic_points c;
  if (!out || read_conic_points(e, &c) != 0) return -1;
  const double h0 = c.p[0][3], h1 = c.p[1][3], h2 = c.p[2][3];
  // The comparison with 0 is exact. A tiny but nonzero middle weight, or another form code, falls
  // through to the quadratic cases below.
  if (c.form == 2 && h1 == 0.0) {
    gco::conic* k = nullptr;
    if (half_ellipse(c, &k) != 0) return -1;
    return conic_as_pcurve(k, out);
  }
  std::vector<double> points, knots;
  int rational = 1;
  // Weights this close to 1 count as 1, so the coordinates are used without dividing and the curve
  // is flagged as not rational.
  auto near_one = [](double h) { return h >= 0.9999 && h <= 1.0001; };
  if (near_one(h0) && near_one(h1) && near_one(h2)) {
    rational = 0;
    for (int i = 0; i < 3; ++i) points.insert(points.end(), c.p[i], c.p[i] + 4);
    knots = {0, 0, 1, 1};
  } else if (std::fabs(h1) > 1e-5) {
    if (h0 == 0.0 || h2 == 0.0) return -1;
    // The heap holds coordinates already multiplied by their weight, while the record takes plain
    // coordinates beside the weight. Example: (2,4,0) with weight 2 becomes (1,2,0) with weight 2.
    // The branch condition already keeps h1 away from 0, so only the end weights needed a test.
    for (int i = 0; i < 3; ++i) {
      const double h = c.p[i][3];
      points.insert(points.end(), {c.p[i][0] / h, c.p[i][1] / h, c.p[i][2] / h, h});
    }
    knots = {0, 0, 1, 1};
  } else {
    // The middle point is at infinity: two spans meeting at its direction.
    if (h0 == 0.0 || h2 == 0.0) return -1;
    const double* p0 = c.p[0];
    const double* p1 = c.p[1];
    const double* p2 = c.p[2];
    // A pole at infinity has no finite coordinates, so two finite poles replace it. Example: P0 =
    // (1,0,0), P1 = (0,1,0), P2 = (-1,0,0) with end weights 1 give (1,0,0), (1,1,0), (-1,1,0),
    // (-1,0,0) with weights 1, 0.5, 0.5, 1. That is a half circle, passing through (0,1,0) at
    // parameter 0.5.
    points = {p0[0] / h0, p0[1] / h0, p0[2] / h0, h0,
              p1[0] + p0[0] / h0, p1[1] + p0[1] / h0, p1[2] + p0[2] / h0, 0.5,
              p1[0] + p2[0] / h2, p1[1] + p2[1] / h2, p1[2] + p2[2] / h2, 0.5,
              p2[0] / h2, p2[1] / h2, p2[2] / h2, h2};
    // Knot vectors here hold poles + degree - 1 values: 4 + 2 - 1 = 5 in this case, and 3 + 2 - 1
    // = 4 in the two above.
    knots = {0, 0, 0.5, 1, 1};
  }
  const double origin[3] = {0, 0, 0}, range[2] = {0.0, 1.0};
  const int n = static_cast<int>(points.size() / 4);
  gco::pcurve* pc =
      create_pcurve(702, 2, n, points.data(), knots.data(), origin, 0, range, 0, rational, 0, c.form, 1);
  if (!pc) return -1;
  *out = pc;
  return 0;
}

int rd_bspline_fd_4x(const parametric_entity& e, gco::pcurve** out) {
  static const char kShort[] = "insufficient bspline data found in _fd \n";
  double u;
  if (!out || !unit(&u) || !e.file) return -1;
  const fd_file& fd = *e.file;
  data_reader d = reader_of(e);
  const int32_t poles_id = d.int32(0), knots_id = d.int32(4);
  const int degree = d.int16(8), rational = d.int16(10);
  int pad = d.int16(14);
  if (!d.ok) return -1;
  long long poles_at = 0;
  int n = 0;
  if (fd_find_array(fd, poles_id, 32, &poles_at, &n) != 0 || n < 2 || degree < 1 || n < degree + 1)
    return fail_error(kShort);
  std::vector<double> poles;
  if (read_poles(fd, poles_at, n, u, poles) != 0) return fail_error(kShort);
  long long knots_at = 0;
  int stored = 0;
  // An absent or unlocatable knot array is not an error for a curve. The count stays 0 and the
  // uniform mode is chosen below.
  if (knots_id > 0 && fd_find_array(fd, knots_id, 8, &knots_at, &stored) != 0) stored = 0;
  const int need = n + degree - 1;
  // With n - degree + 1 stored knots, a pad of degree - 1 gives exactly the needed count. Example:
  // degree 3 and 5 poles need 7; 3 stored knots with pad 1 make 5, and pad 2 makes 3 + 4 = 7.
  if (stored + 2 * pad < need && pad < degree - 1 && stored == n - degree + 1) pad = degree - 1;
  if (rational)
    for (int i = 0; i < n; ++i) {
      double* p = &poles[4 * static_cast<size_t>(i)];
      if (p[3] == 0.0) return fail_error(kShort);
      scale(p, 3, p[3]);
    }
  gco::pcurve* pc = nullptr;
  if (stored > 0) {
    std::vector<double> knots;
    if (padded_knots(fd, knots_at, stored, pad, need, knots) != 0) return fail_error(kShort);
    const double origin[3] = {0, 0, 0};
    // The range runs from the first to the last stored knot, skipping the padding. These indexes
    // are valid only after padded_knots has succeeded, since it refuses a negative pad and an
    // empty array.
    const double range[2] = {knots[static_cast<size_t>(pad)], knots[static_cast<size_t>(pad + stored - 1)]};
    pc = create_pcurve(702, degree, n, poles.data(), knots.data(), origin, 0, range, 0, rational ? 1 : 0, 0, 0, 0);
  } else {
    pc = create_pcurve(700, degree, n, poles.data());
  }
  if (!pc) return -1;
  *out = pc;
  return 0;
}

int rd_bsurface_fd_4x(const parametric_entity& e, gco::psurface** out) {
  static const char kShort[] = "insufficient bsurf data found in _fd \n";
  double u;
  if (!out || !unit(&u) || !e.file) return -1;
  const fd_file& fd = *e.file;
  data_reader d = reader_of(e);
  const int32_t poles_id = d.int32(0), uk_id = d.int32(4), vk_id = d.int32(8);
  const int rational = d.int16(12), du = d.int16(14), dv = d.int16(16);
  const int uclosed = d.int16(18), vclosed = d.int16(20), upad = d.int16(22), vpad = d.int16(24);
  const int c = d.int16(26), r = d.int16(28);
  if (!d.ok) return -1;
  long long poles_at = 0;
  int count = 0;
  if (fd_find_array(fd, poles_id, 32, &poles_at, &count) != 0) return fail_error(kShort);
  if (static_cast<long long>(c) * r != count) {
    progress_error("fd bsurf control point count wrong %d x %d != %d\n", c, r, count);
    run_status.read_status = 1;
    return -1;
  }
  // Passing this test means c and r are both at least 2, so the unsigned index arithmetic below
  // cannot wrap on a negative count.
  if (count < 4 || du < 1 || dv < 1 || c < du + 1 || r < dv + 1) return fail_error(kShort);
  std::vector<double> stored;
  if (read_poles(fd, poles_at, count, u, stored) != 0) return fail_error(kShort);
  // Stored by columns (the r poles along v of each u index); the record holds rows along u.
  std::vector<double> poles(stored.size());
  // Pole (i, j) moves from i * r + j to j * c + i. Example: with c = 3 and r = 2, the pole i = 1,
  // j = 0 goes from place 2 to place 1.
  for (int i = 0; i < c; ++i)
    for (int j = 0; j < r; ++j)
      std::copy_n(&stored[4 * (static_cast<size_t>(i) * r + j)], 4, &poles[4 * (static_cast<size_t>(j) * c + i)]);
  if (rational)
    for (int k = 0; k < count; ++k) {
      double* p = &poles[4 * static_cast<size_t>(k)];
      if (p[3] > 0.0) scale(p, 3, p[3]);
    }
  // Serves both directions. An id of 0 asks for a uniform vector of exactly the needed length;
  // with another id, an array that cannot be found fails the surface, unlike in the curve reader.
  auto knots = [&](int32_t id, int degree, int poles_n, int pad, std::vector<double>& out_knots) {
    const int need = poles_n + degree - 1;
    if (id == 0) {
      out_knots.resize(static_cast<size_t>(need));
      util_uniform_knots(degree, need, out_knots.data());
      return 0;
    }
    long long at = 0;
    int n = 0;
    if (fd_find_array(fd, id, 8, &at, &n) != 0) return -1;
    return padded_knots(fd, at, n, pad, need, out_knots);
  };
  std::vector<double> uk, vk;
  if (knots(uk_id, du, c, upad, uk) != 0 || knots(vk_id, dv, r, vpad, vk) != 0) return fail_error(kShort);
  const double origin[3] = {0, 0, 0};
  gco::psurface* s = create_psurface(802, du, dv, c, r, poles.data(), 0.0, uk.data(), vk.data(), origin, 0, 0,
                                     rational ? 1 : 0, uclosed, vclosed, 0, 0);
  if (!s) return -1;
  *out = s;
  return 0;
}

int rd_tcyl_fd_4x(const parametric_entity& e, int table_index, gco::tcylinder** out) {
  if (!out || !e.file) return -1;
  data_reader d = reader_of(e);
  double dir[3];
  d.reals(0, 3, dir);
  const double length = d.real(24);
  if (!d.ok) return -1;
  // The generator is read last, after the entity's own data has been accepted, so the earlier
  // returns have nothing to free.
  gco::generator* gen = nullptr;
  if (surface_generator(*e.file, fd_entity_word(*e.file, table_index, 7), "Error identifying tcyl generator entity\n",
                        "Hybrid Tcylinder generator type %d NOT IMPLEMENTED\n", &gen) != 0)
    return -1;
  const double line[6] = {0, 0, 0, dir[0], dir[1], dir[2]};
  return tcylinder_from_generator(0.0, length, line, &gen, out);
}

int rd_srev_fd_4x(const parametric_entity& e, int table_index, gco::srevolution** out) {
  double u;
  if (!out || !e.file || !unit(&u)) return -1;
  data_reader d = reader_of(e);
  double a[3], dir[3];
  d.reals(0, 3, a);
  d.reals(24, 3, dir);
  if (!d.ok) return -1;
  scale(a, 3, u);
  gco::generator* gen = nullptr;
  if (surface_generator(*e.file, fd_entity_word(*e.file, table_index, 7), "Error identifying srev generator entity\n",
                        "Hybrid Srevolution generator type %d NOT IMPLEMENTED\n", &gen) != 0)
    return -1;
  // The axis is passed as two points. Only the base point was scaled, and the direction is added
  // as stored: base (2,0,0) with unit 2 and direction (0,0,1) give (1,0,0) and (1,0,1).
  const double axis[6] = {a[0], a[1], a[2], a[0] + dir[0], a[1] + dir[1], a[2] + dir[2]};
  return srevolution_from_generator(0.0, kTwoPi, axis, &gen, out);
}

int rd_rsurf_fd_4x(const parametric_entity& e, int table_index, gco::rsurface** out) {
  if (!out || !e.file) return -1;
  const fd_file& fd = *e.file;
  data_reader d = reader_of(e);
  const int32_t direction = d.int32(0);
  if (!d.ok) return -1;
  static const char kUnsupported[] = "Hybrid Rsurface generator type %d NOT IMPLEMENTED\n";
  const int32_t first_id = fd_entity_word(fd, table_index, 7);
  const int first = fd_find_entity(fd, first_id);
  gco::generator* g1 = nullptr;
  gco::generator* g2 = nullptr;
  if (surface_generator(fd, first_id, "Error identifying first rsur generator entity\n", kUnsupported, &g1) != 0)
    return -1;
  // The second generator is chained from the first one's record, not from the surface's. The index
  // first is known to be valid here because surface_generator has just found the same id.
  const int32_t second_id = fd_entity_word(fd, first, 5);
  if (second_id <= 0 ||
      surface_generator(fd, second_id, "Error identifying second rsur generator entity\n", kUnsupported, &g2) != 0) {
    // Until both generators are handed over, this routine owns the first and must release it.
    free_generator(&g1);
    return -1;
  }
  const double params[2] = {0.0, 1.0};
  // Zeroed because corners is filled from both arrays even when an evaluation fails or is skipped.
  double e1[6]{}, e2[6]{};
  const bool ends = eval_generator_curve(g1, 2, params, 1, e1) == 0 && eval_generator_curve(g2, 2, params, 1, e2) == 0;
  // The error is logged and the read status set, but the surface is still requested, with null in
  // place of the corners.
  if (!ends) fail_error("Error in processing end points of Rsurface generator curves\n");
  // The order is start of the first curve, start of the second, end of the first, end of the
  // second. Example: lines (0,0,0)-(1,0,0) and (0,1,0)-(1,1,0) give (0,0,0), (0,1,0), (1,0,0),
  // (1,1,0).
  const double corners[12] = {e1[0], e1[1], e1[2], e2[0], e2[1], e2[2], e1[3], e1[4], e1[5], e2[3], e2[4], e2[5]};
  return rsurface_from_generators(direction == -1 ? 1 : 0, 0.0, 1.0, ends ? corners : nullptr, &g1, &g2, out);
}

int rd_plane_fd_4x(const parametric_entity& e, gco::plane** out) {
  double u;
  if (!out || !unit(&u)) return -1;
  data_reader d = reader_of(e);
  double o[3], uv[3], vv[3];
  d.reals(0, 3, o);
  d.reals(24, 3, uv);
  d.reals(48, 3, vv);
  if (!d.ok) return -1;
  scale(o, 3, u);
  scale(uv, 3, u);
  scale(vv, 3, u);
  double n[3];
  cross3(uv, vv, n);
  const double len = norm3(n);
  if (!(len > 0.0)) return -1;
  scale(n, 3, len);
  // The fourth coefficient makes n.x + d = 0 hold at the origin point: O = (0,0,5) with normal
  // (0,0,1) gives d = -5. Swapping U and V would reverse the normal and the sign of d.
  gco::plane* pl = create_plane(2500, n[0], n[1], n[2], -dot3(o, n), o, uv, vv);
  if (!pl) return -1;
  for (int k = 0; k < 3; ++k) {
    pl->uvec[k] = uv[k];
    pl->vvec[k] = vv[k];
  }
  *out = pl;
  return 0;
}

/*
 * Builds plane-faced bodies and the curve records used on their edges. Each body function fills
 * slot 0 first, then lets a topofix::builder collect vertices, edges and faces in that order,
 * since edges name vertices and loops name edges; build() then returns the solid and face ids the
 * results report. The cube and the grid take a new builder per face, so each face becomes its own
 * solid, while the fan, pair and stack put all their faces in one. Uv curves come last, because
 * they are generated for a face id.
 */
#include "support/sew_fixtures.h"

#include <cmath>
#include <cstdint>

#include "brep/faces/face_boundary.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "support/face_fixtures.h"
#include "support/topo_fixtures.h"

namespace sewfix {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A plane through org with unit axes u, v (normal u x v).
int unit_plane(topofix::builder& t, const double org[3], const double u[3], const double v[3]) {
  return t.plane(org, u, v);
}

// Fixed pseudo-random numbers in [-1, 1] (a small linear congruential generator).
struct jitter_source {
  // The seed is fixed and each fixture function makes its own source, so the offsets depend only
  // on the order of the draws within one call. An extra draw shifts every later vertex.
  uint32_t state = 12345u;
  double next() {
    state = state * 1664525u + 1013904223u;
    // Unsigned arithmetic wraps modulo 2^32, and only the upper 24 bits are used because the low
    // bits of such a generator repeat quickly. The first call gives state 87628868, so 342300 /
    // 2^24 * 2 - 1, about -0.959. The value 1 itself is never reached.
    return (double)(state >> 8) / (double)(1u << 24) * 2.0 - 1.0;
  }
  void offset(double len, double out[3]) {
    double d[3], n = 0.0;
    // Points drawn in a cube are kept only inside the unit ball, which favours no direction, and
    // outside radius 0.1, so that the division by n below stays well conditioned.
    do {
      for (double& x : d) x = next();
      n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    } while (n < 0.1 || n > 1.0);
    // The result has length len exactly, whatever n was. A len of 0 gives a zero offset but uses
    // up the same draws.
    for (int k = 0; k < 3; ++k) out[k] = len * d[k] / n;
  }
};

// No vertex may take gco id 0 (edges name vertices by positive ids): a spare plane goes
// first into an empty block.
void keep_slot_zero(gco_block* b) {
  // A block that already holds something is left as it is, so several fixtures can be added to one
  // block with a single spare plane.
  if (b->count == 0) facefix::add_entity(b, GCO_PLANE, 'n', create_plane(-1));
}

}  // namespace

cube_bodies add_jittered_cube_bodies(gco_block* b, double jitter, bool with_uv) {
  // Per face: its plane's origin and axes (u x v outward), corners in the loop's order.
  struct side {
    double org[3], u[3], v[3];
  };
  const side sides[6] = {
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},  // -z
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  // +z
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},  // -y
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  // +y
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},  // -x
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // +x
  };
  keep_slot_zero(b);
  jitter_source js;
  cube_bodies out;
  for (const side& sd : sides) {
    // A builder per face keeps corners and edges apart: each cube corner exists three times, at
    // most 2 * jitter from one another.
    topofix::builder t(b);
    std::vector<int> vs;
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
      double p[3], d[3];
      js.offset(jitter, d);
      // Only the vertex is moved, the plane stays exact, so a corner may lie up to jitter off its
      // face. For +z and c = (1, 1) the point is (0,0,1) + (1,0,0) + (0,1,0) = (1,1,1) plus d.
      for (int k = 0; k < 3; ++k) p[k] = sd.org[k] + c[0] * sd.u[k] + c[1] * sd.v[k] + d[k];
      vs.push_back(t.vertex(p[0], p[1], p[2]));
    }
    topofix::loop l;
    std::vector<int> es;
    for (int i = 0; i < 4; ++i) {
      const int e = t.line(vs[i], vs[(i + 1) % 4]);
      es.push_back(e);
      l.push_back({e, 1});
    }
    t.face(unit_plane(t, sd.org, sd.u, sd.v), {l});
    const topofix::solid_ids s = t.build(GCO_OSOLID);
    out.solids.push_back(s.solid);
    out.faces.push_back(s.faces[0]);
    out.edges.push_back(es);
    out.vertices.push_back(vs);
    if (with_uv) generate_face_edge_data_unit(b, s.faces[0]);
  }
  return out;
}

std::vector<int> add_square_grid(gco_block* b, int n, const double u[3], const double v[3],
                                 int wide_row, double jitter, bool with_uv) {
  keep_slot_zero(b);
  jitter_source js;
  std::vector<int> solids;
  for (int j = 0; j < n; ++j) {
    // An odd n turns the wide row off, since rectangles of width 2 would overrun the sheet; -1
    // matches no row. With n = 4 and one wide row the sheet has 4 + 4 + 4 + 2 = 14 solids.
    const bool wide = j == wide_row && n % 2 == 0;
    for (int i = 0; i < n; i += wide ? 2 : 1) {
      const double w = wide ? 2.0 : 1.0;
      const double corners[4][2] = {{(double)i, (double)j}, {i + w, (double)j},
                                    {i + w, j + 1.0}, {(double)i, j + 1.0}};
      topofix::builder t(b);
      std::vector<int> vs;
      double org[3];
      for (const auto& c : corners) {
        double p[3], d[3];
        // The inner draw picks the length, between 0 and jitter, before offset() draws the
        // direction. The cube differs here: its offsets all have the full length.
        js.offset(jitter * std::fabs(js.next()), d);
        for (int k = 0; k < 3; ++k) p[k] = c[0] * u[k] + c[1] * v[k] + d[k];
        // True for the first corner only, so this has to come before the push_back. The plane's
        // origin is that corner without its jitter, which keeps all the squares' planes in one
        // exact plane.
        if (vs.empty())
          for (int k = 0; k < 3; ++k) org[k] = c[0] * u[k] + c[1] * v[k];
        vs.push_back(t.vertex(p[0], p[1], p[2]));
      }
      topofix::loop l;
      for (int q = 0; q < 4; ++q) l.push_back({t.line(vs[q], vs[(q + 1) % 4]), 1});
      t.face(unit_plane(t, org, u, v), {l});
      const topofix::solid_ids s = t.build(GCO_OSOLID);
      solids.push_back(s.solid);
      if (with_uv) generate_face_edge_data_unit(b, s.faces[0]);
    }
  }
  return solids;
}

edge_fan add_edge_fan(gco_block* b, double len, double w, const std::vector<double>& angles_deg,
                      const std::vector<int>& use_dir) {
  keep_slot_zero(b);
  topofix::builder t(b);
  edge_fan out;
  out.v0 = t.vertex(0, 0, 0);
  out.v1 = t.vertex(len, 0, 0);
  for (size_t k = 0; k < angles_deg.size(); ++k) {
    const double a = angles_deg[k] * kPi / 180.0;
    const double d[3] = {0, std::cos(a), std::sin(a)};
    // A use_dir shorter than the angle list is allowed: faces beyond its end get direction 1, as
    // does an entry of 0.
    const int s = k < use_dir.size() && use_dir[k] < 0 ? -1 : 1;
    const int p0 = t.vertex(w * d[0], w * d[1], w * d[2]);
    const int p1 = t.vertex(len + w * d[0], w * d[1], w * d[2]);
    const int e = t.line(out.v0, out.v1);
    out.common.push_back(e);
    topofix::loop l;
    // Both loops go round the same rectangle in opposite senses: v0, v1, p1, p0 for s = 1 and v1,
    // v0, p0, p1 for s = -1. Only the common edge can be used backwards; the outer three are
    // created in the direction of travel.
    if (s > 0)
      l = {{e, 1}, {t.line(out.v1, p1), 1}, {t.line(p1, p0), 1}, {t.line(p0, out.v0), 1}};
    else
      l = {{e, -1}, {t.line(out.v0, p0), 1}, {t.line(p0, p1), 1}, {t.line(p1, out.v1), 1}};
    // Normal s x * d, so that the interior (+d) lies to the left of the use.
    const double org[3] = {0, 0, 0};
    // At 90 degrees d is (0,0,1), so s = 1 gives the normal (0,-1,0) and s = -1 gives (0,1,0).
    const double u[3] = {(double)s, 0, 0};
    t.face(unit_plane(t, org, u, d), {l});
  }
  const topofix::solid_ids s = t.build(GCO_OSOLID);
  out.solid = s.solid;
  out.faces = s.faces;
  return out;
}

edge_pair add_edge_pair(gco_block* b, double len, int a_type, void* a_curve, int b_type,
                        void* b_curve, bool b_forward) {
  keep_slot_zero(b);
  topofix::builder t(b);
  edge_pair out;
  out.v0 = t.vertex(0, 0, 0);
  out.v1 = t.vertex(len, 0, 0);
  const int qa0 = t.vertex(0, -len, 0), qa1 = t.vertex(len, -len, 0);
  const int qb0 = t.vertex(0, 0, len), qb1 = t.vertex(len, 0, len);
  out.a = t.curve_edge(a_type, a_curve, out.v0, out.v1);
  // The vertex order must match the way the caller's curve runs, so a reversed b_curve has to
  // start at (len,0,0).
  out.b = b_forward ? t.curve_edge(b_type, b_curve, out.v0, out.v1)
                    : t.curve_edge(b_type, b_curve, out.v1, out.v0);
  const double org[3] = {0, 0, 0};
  // A: normal +z, interior y < 0: runs v1 -> v0 along the axis.
  const double ax[3] = {-1, 0, 0}, ay[3] = {0, -1, 0};
  t.face(unit_plane(t, org, ax, ay),
         {{{out.a, -1}, {t.line(out.v0, qa0), 1}, {t.line(qa0, qa1), 1}, {t.line(qa1, out.v1), 1}}});
  // B: normal -y, interior z > 0: runs v0 -> v1.
  const double bx[3] = {1, 0, 0}, bz[3] = {0, 0, 1};
  // The negative direction undoes the swapped vertices of a reversed b: the use runs v0 to v1
  // either way, against A's use of the same line.
  t.face(unit_plane(t, org, bx, bz), {{{out.b, b_forward ? 1 : -1},
                                       {t.line(out.v1, qb1), 1},
                                       {t.line(qb1, qb0), 1},
                                       {t.line(qb0, out.v0), 1}}});
  const topofix::solid_ids s = t.build(GCO_OSOLID);
  out.solid = s.solid;
  out.face_a = s.faces[0];
  out.face_b = s.faces[1];
  return out;
}

disc_stack add_disc_stack(gco_block* b, double r, int count) {
  keep_slot_zero(b);
  topofix::builder t(b);
  disc_stack out;
  out.vertex = t.vertex(r, 0, 0);
  const double org[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, my[3] = {0, -1, 0};
  for (int k = 0; k < count; ++k) {
    const double* v = k % 2 == 0 ? y : my;
    // Local frame x, v, x cross v: the circle turns about +z or -z.
    const double z[3] = {0, 0, k % 2 == 0 ? 1.0 : -1.0};
    // Stored row by row with the axes as columns. For odd k the rows are (1,0,0), (0,-1,0),
    // (0,0,-1), a half turn about x, so the frame stays right-handed.
    const double m[9] = {x[0], v[0], z[0], x[1], v[1], z[1], x[2], v[2], z[2]};
    gco::conic* c = create_conic(200, org, r, 0.0, 2 * kPi, m);
    // Parameter 0 lies on +x in both frames, so every circle starts and ends at the shared vertex.
    // The centre is the origin, which has the same coordinates in any of these frames.
    const int e = t.curve_edge(GCO_CONIC, c, out.vertex, out.vertex);
    out.circles.push_back(e);
    t.face(unit_plane(t, org, x, v), {{{e, 1}}});
  }
  const topofix::solid_ids s = t.build(GCO_OSOLID);
  out.solid = s.solid;
  out.faces = s.faces;
  return out;
}

void* line_string(const double p[3], const double q[3]) {
  const double pts[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
  return create_string({gco::string_item{301, 2, pts}, gco::string_item{304, 0, nullptr}});
}

void* bent_string(const double p[3], const double m[3], const double q[3]) {
  const double pts[9] = {p[0], p[1], p[2], m[0], m[1], m[2], q[0], q[1], q[2]};
  return create_string({gco::string_item{301, 3, pts}, gco::string_item{304, 0, nullptr}});
}

void* bowed_pcurve(const double p[3], const double q[3], const double side[3], double bow) {
  // The cubic Bezier of the parabola p -> q with its middle moved by bow: inner control
  // points at 1/3 and 2/3 of the chord, raised by 4/3 bow.
  double pts[16];
  for (int i = 0; i < 4; ++i) {
    const double f = i / 3.0;
    const double lift = (i == 1 || i == 2) ? 4.0 / 3.0 * bow : 0.0;
    // From (0,0,0) to (3,0,0) with side y and bow 0.3 the control points are (0,0), (1,0.4),
    // (2,0.4), (3,0); the curve's middle is then (3 * 0.4 + 3 * 0.4) / 8 = 0.3 high.
    for (int k = 0; k < 3; ++k) pts[4 * i + k] = p[k] + f * (q[k] - p[k]) + lift * side[k];
    pts[4 * i + 3] = 1.0;
  }
  // A cubic with four control points has eight knots; the outermost one at each end is left out,
  // which leaves six.
  const double knots[6] = {0, 0, 0, 1, 1, 1};
  const double origin[3] = {0, 0, 0};
  const double ext[2] = {0, 1};
  return create_pcurve(702, 3, 4, pts, knots, origin, 0, ext, 0, 0, 0, 126, 0);
}

}  // namespace sewfix

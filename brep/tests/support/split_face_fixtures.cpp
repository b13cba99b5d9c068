/*
 * Builds two one-face solids in a block for face-splitting tests: a cylinder wall bounded by two
 * full circles and a whole torus cut open along two closed curves. Both go the same way: surface,
 * vertices, edges between those vertices, one face whose loops list edge id, direction and uv
 * curve, then the solid. The ids of what was made are returned with the face's uv box, so that a
 * test can address them.
 */
#include "support/split_face_fixtures.h"

#include <cmath>
#include <cstdint>

#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "support/split_fixtures.h"

namespace splitface {

namespace {

struct builder : splitfix::uv_solid_builder {
  explicit builder(gco_block* block) : uv_solid_builder(block, 400, true) {}
};

// Arc c + r (cos t x + sin t y), t in a0..a1; the conic keeps its centre in its own frame.
gco::conic* arc(const double* c, double r, const double* x, const double* y, double a0,
                double a1) {
  // z = x cross y, so x and y must be unit and perpendicular for m to be a rotation. With x = kX
  // and y = kZ, z is (0, -1, 0).
  const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2],
                       x[0] * y[1] - x[1] * y[0]};
  const double m[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
  double l[3];
  // The axes are the columns of m, so multiplying by its transpose turns the world centre into
  // frame coordinates.
  for (int j = 0; j < 3; ++j) l[j] = m[j] * c[0] + m[3 + j] * c[1] + m[6 + j] * c[2];
  return create_conic(200, l, r, a0, a1, m);
}

gco::pcurve* uv_line(double u0, double v0, double u1, double v1) {
  return uv_polyline({u0, v0, u1, v1});
}

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

}  // namespace

// Degree 1 with n poles needs n knots here; knot i = i puts point i at parameter i, so three
// points span 0..2. Needs at least two points, or the extent is empty.
gco::pcurve* uv_polyline(const std::vector<double>& uv) {
  const int n = (int)uv.size() / 2;
  std::vector<double> cp(4 * n, 0.0), knots(n);
  for (int i = 0; i < n; ++i) {
    cp[4 * i] = uv[2 * i];
    cp[4 * i + 1] = uv[2 * i + 1];
    cp[4 * i + 3] = 1.0;
    knots[i] = i;
  }
  const double origin[3] = {0, 0, 0}, ext[2] = {0.0, (double)(n - 1)};
  return create_pcurve(702, 1, n, cp.data(), knots.data(), origin, 0, ext, 0, 0, 0, 0, 0);
}

// On this surface u is the height and v the angle. Each circle is two half arcs, and the band has
// no seam edge, so each loop closes in space but spans a full period in v.
cylinder_band add_cylinder_band(gco_block* b, double h) {
  builder t(b);
  cylinder_band r{};
  const double R = 2.0, P = 2 * kPi;
  r.h = h;
  r.param_box[0] = 0, r.param_box[1] = 0, r.param_box[2] = h, r.param_box[3] = P;
  r.cylinder = t.add(GCO_CYLINDER, create_cylinder(3000, R, kO, kX, kZ));
  const double top_c[3] = {0, 0, h};
  const double pb0[3] = {R, 0, 0}, pb1[3] = {-R, 0, 0}, pt0[3] = {R, 0, h}, pt1[3] = {-R, 0, h};
  r.vb[0] = t.vertex(pb0), r.vb[1] = t.vertex(pb1);
  r.vt[0] = t.vertex(pt0), r.vt[1] = t.vertex(pt1);
  for (int k = 0; k < 2; ++k) {
    r.bottom[k] =
        t.edge(GCO_CONIC, arc(kO, R, kX, kY, k * kPi, (k + 1) * kPi), r.vb[k], r.vb[1 - k]);
    r.top[k] =
        t.edge(GCO_CONIC, arc(top_c, R, kX, kY, k * kPi, (k + 1) * kPi), r.vt[k], r.vt[1 - k]);
  }
  // The bottom runs v from 2 pi down to 0 and the top runs it up, keeping the face on the left of
  // both loops.
  r.face = t.face(r.cylinder, {{{r.bottom[1], -1, uv_line(0, P, 0, kPi)},
                                {r.bottom[0], -1, uv_line(0, kPi, 0, 0)}},
                               {{r.top[0], 1, uv_line(h, 0, h, kPi)},
                                {r.top[1], 1, uv_line(h, kPi, h, P)}}});
  r.solid = t.build();
  return r;
}

torus_face add_torus_face(gco_block* b) {
  builder t(b);
  torus_face r{};
  const double R = 3.0, rr = 1.0, P = 2 * kPi;
  r.param_box[0] = 0, r.param_box[1] = 0, r.param_box[2] = P, r.param_box[3] = P;
  r.torus = t.add(GCO_TORUS, create_torus(3300, R, rr, kO, kX, kZ));
  const double p0[3] = {R + rr, 0, 0}, p1[3] = {R - rr, 0, 0}, p2[3] = {-(R + rr), 0, 0};
  const double tube_c[3] = {R, 0, 0};
  r.corner0 = t.vertex(p0), r.corner1 = t.vertex(p1), r.corner2 = t.vertex(p2);
  r.eu[0] = t.edge(GCO_CONIC, arc(tube_c, rr, kX, kZ, 0.0, kPi), r.corner0, r.corner1);
  r.eu[1] = t.edge(GCO_CONIC, arc(tube_c, rr, kX, kZ, kPi, P), r.corner1, r.corner0);
  r.ev[0] = t.edge(GCO_CONIC, arc(kO, R + rr, kX, kY, 0.0, kPi), r.corner0, r.corner2);
  r.ev[1] = t.edge(GCO_CONIC, arc(kO, R + rr, kX, kY, kPi, P), r.corner2, r.corner0);
  // One loop runs counter-clockwise round the uv square, using each edge twice in opposite
  // directions, on opposite sides. All four corners of the square are corner0, at (4, 0, 0).
  r.face = t.face(r.torus, {{{r.eu[0], 1, uv_line(0, 0, kPi, 0)},
                             {r.eu[1], 1, uv_line(kPi, 0, P, 0)},
                             {r.ev[0], 1, uv_line(P, 0, P, kPi)},
                             {r.ev[1], 1, uv_line(P, kPi, P, P)},
                             {r.eu[1], -1, uv_line(P, P, kPi, P)},
                             {r.eu[0], -1, uv_line(kPi, P, 0, P)},
                             {r.ev[1], -1, uv_line(0, P, 0, kPi)},
                             {r.ev[0], -1, uv_line(0, kPi, 0, 0)}}});
  r.solid = t.build();
  return r;
}

}  // namespace splitface

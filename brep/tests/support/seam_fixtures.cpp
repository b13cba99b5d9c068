/*
 * Builds small closed-form faces on cylinders, tori, cones and planes in a block, and measures or
 * prints what was built. The add functions take the same path: surface record, then vertices,
 * edges with their 3D curves, faces as loops of edge id, direction and uv curve, and build last;
 * the ids in the returned struct index the block's slots. Edge geometry and uv curves are worked
 * out separately from the same numbers, so they must be changed together. max_uv_end_gap compares
 * the two at the vertices, and brep_state turns the block into text that can be compared before
 * and after an operation.
 */
#include "support/seam_fixtures.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/split_fixtures.h"

namespace seamfix {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct builder : splitfix::uv_solid_builder {
  explicit builder(gco_block* block) : uv_solid_builder(block, 300, false) {}
};

// Arc c + r (cos t x + sin t y), t in a0..a1; the conic keeps its centre in its own frame.
gco::conic* arc(const double* c, double r, const double* x, const double* y, double a0,
                double a1) {
  // The third axis is x cross y, so x and y must be perpendicular unit vectors for the matrix
  // below to be a rotation.
  const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2],
                       x[0] * y[1] - x[1] * y[0]};
  // The columns of m are the axes x, y and z. Because m is a rotation, its transpose takes the
  // centre into the conic's frame: l[j] is the dot product of axis j with c. For the torus tube
  // circle, c = (3, 0, 0) with x = X and y = Z gives l = (3, 0, 0).
  const double m[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
  double l[3];
  for (int j = 0; j < 3; ++j) l[j] = m[j] * c[0] + m[3 + j] * c[1] + m[6 + j] * c[2];
  return create_conic(200, l, r, a0, a1, m);
}

gco::string* segment(const double* a, const double* b) {
  const double p[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  gco::string_item items[2];
  items[0].mode = 302;
  items[0].npoints = 2;
  items[0].points = p;
  items[1].mode = 304;
  return create_string(items, 2);
}

// Runs in the direction the face's loop passes the edge, not the edge's own: a use with direction
// -1 is given its ends already swapped.
gco::pcurve* uv_line(double u0, double v0, double u1, double v1) {
  return polyline_pcurve({u0, v0, u1, v1}, 2);
}

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

}  // namespace

// Points are stored four numbers apiece with weight 1; with dim 2 the third coordinate stays 0.
// Knot i sits at point i, so parameter 1.5 is the middle of the second segment, and four points
// give the range 0 to 3. The length of pts should be a multiple of dim, as a remainder is dropped
// by the division.
gco::pcurve* polyline_pcurve(const std::vector<double>& pts, int dim) {
  const int n = (int)pts.size() / dim;
  std::vector<double> cp(4 * n, 0.0), knots(n);
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < dim; ++c) cp[4 * i + c] = pts[dim * i + c];
    cp[4 * i + 3] = 1.0;
    knots[i] = i;
  }
  const double origin[3] = {0, 0, 0}, ext[2] = {0.0, (double)(n - 1)};
  return create_pcurve(702, 1, n, cp.data(), knots.data(), origin, 0, ext, 0, 0, 0, 0, 0);
}

cylinder_pair add_cylinder_pair(gco_block* b, double v0, double v1) {
  builder t(b);
  cylinder_pair r{};
  r.v0 = v0, r.v1 = v1;
  const double R = 2.0;
  r.cylinder = t.add(GCO_CYLINDER, create_cylinder(3000, R, kO, kX, kZ));
  // The surface map written out by hand, in the order u (height), v (angle). Angles below 0 need
  // no wrapping here, since cosine and sine are periodic, while the uv lines keep the unwrapped
  // values and so stay continuous across the seam.
  auto P = [&](double u, double v, double* p) {
    p[0] = R * std::cos(v), p[1] = R * std::sin(v), p[2] = u;
  };
  // Even indices lie at angle v0 and odd ones at v1; the pairs are at heights 0, 1 and -1.
  double p[6][3];
  P(0, v0, p[0]), P(0, v1, p[1]), P(1, v0, p[2]), P(1, v1, p[3]), P(-1, v0, p[4]),
      P(-1, v1, p[5]);
  const int a0 = t.vertex(p[0]), a1 = t.vertex(p[1]), b0 = t.vertex(p[2]), b1 = t.vertex(p[3]),
            c0 = t.vertex(p[4]), c1 = t.vertex(p[5]);
  const double c_up[3] = {0, 0, 1}, c_dn[3] = {0, 0, -1};
  r.L = t.edge(GCO_CONIC, arc(kO, R, kX, kY, v0, v1), a0, a1);
  const int up = t.edge(GCO_CONIC, arc(c_up, R, kX, kY, v0, v1), b0, b1);
  const int dn = t.edge(GCO_CONIC, arc(c_dn, R, kX, kY, v0, v1), c0, c1);
  const int sa1 = t.edge(GCO_STRING, segment(p[1], p[3]), a1, b1);
  const int sa0 = t.edge(GCO_STRING, segment(p[0], p[2]), a0, b0);
  const int sb1 = t.edge(GCO_STRING, segment(p[5], p[1]), c1, a1);
  const int sb0 = t.edge(GCO_STRING, segment(p[4], p[0]), c0, a0);
  // Each use must start where the one before it ended, in space and in uv. Face A goes a0, a1, b1,
  // b0 and back to a0; the top arc and the side at v0 are therefore used backwards. Face B starts
  // with L reversed and goes a1, a0, c0, c1, a1.
  r.A = t.face(r.cylinder, {{{r.L, 1, uv_line(0, v0, 0, v1)},
                             {sa1, 1, uv_line(0, v1, 1, v1)},
                             {up, -1, uv_line(1, v1, 1, v0)},
                             {sa0, -1, uv_line(1, v0, 0, v0)}}});
  r.B = t.face(r.cylinder, {{{r.L, -1, uv_line(0, v1, 0, v0)},
                             {sb0, -1, uv_line(0, v0, -1, v0)},
                             {dn, 1, uv_line(-1, v0, -1, v1)},
                             {sb1, 1, uv_line(-1, v1, 0, v1)}}});
  r.solid = t.build();
  r.L_curve = static_cast<gco::edge*>(b->slots[r.L].record)->curvid;
  r.a0 = a0, r.a1 = a1;
  return r;
}

torus_sheet add_torus_sheet(gco_block* b) {
  builder t(b);
  torus_sheet r{};
  const double R = 3.0, rr = 1.0, P = 2 * kPi;
  r.torus = t.add(GCO_TORUS, create_torus(3300, R, rr, kO, kX, kZ));
  // The point at u = 0, v = 0, where the tube circle and the outer circle of radius 4 meet; both
  // edges start and end there.
  const double p[3] = {R + rr, 0, 0}, tube_c[3] = {R, 0, 0};
  r.vertex = t.vertex(p);
  r.Eu = t.edge(GCO_CONIC, arc(tube_c, rr, kX, kZ, 0.0, P), r.vertex, r.vertex);
  r.Ev = t.edge(GCO_CONIC, arc(kO, R + rr, kX, kY, 0.0, P), r.vertex, r.vertex);
  // The loop goes round the full parameter square. The two uses of an edge have the same image in
  // space but lie one period apart in uv: Eu runs along v = 0 forward and along v = 2 pi
  // backwards.
  r.face = t.face(r.torus, {{{r.Eu, 1, uv_line(0, 0, P, 0)},
                             {r.Ev, 1, uv_line(P, 0, P, P)},
                             {r.Eu, -1, uv_line(P, P, 0, P)},
                             {r.Ev, -1, uv_line(0, P, 0, 0)}}});
  r.solid = t.build();
  return r;
}

cone_apex add_cone_apex(gco_block* b) {
  builder t(b);
  cone_apex r{};
  const double R = 2.0, ang = 0.4, P = 2 * kPi;
  r.cone = t.add(GCO_CONE, create_cone(3100, R, ang, kO, kX, kZ));
  // The radius at u is R + u sin(ang), as u is measured along the generator. It reaches zero at -2
  // / sin(0.4), about -5.136, and the height there is u cos(ang), about -4.730.
  r.u_apex = -R / std::sin(ang);
  const double p[3] = {R, 0, 0}, apex[3] = {0, 0, r.u_apex * std::cos(ang)};
  const int v = t.vertex(p);
  r.apex = t.vertex(apex);
  r.circle = t.edge(GCO_CONIC, arc(kO, R, kX, kY, 0.0, P), v, v);
  // Two loops: the circle, and a lone use of the apex, written as the negated vertex id because no
  // edge lies there. Its uv line spans the whole period in v although all of it maps to one point.
  r.face = t.face(r.cone, {{{r.circle, 1, uv_line(0, 0, 0, P)}},
                           {{-r.apex, 1, uv_line(r.u_apex, P, r.u_apex, 0)}}});
  r.solid = t.build();
  return r;
}

cone_sector add_cone_sector(gco_block* b) {
  builder t(b);
  cone_sector r{};
  const double R = 2.0, ang = 0.4;
  r.cone = t.add(GCO_CONE, create_cone(3100, R, ang, kO, kX, kZ));
  const double ua = -R / std::sin(ang);
  r.u_apex = ua;
  const double apex[3] = {0, 0, ua * std::cos(ang)};
  const double p1[3] = {R * std::cos(1.0), R * std::sin(1.0), 0},
               p2[3] = {R * std::cos(2.0), R * std::sin(2.0), 0};
  r.apex = t.vertex(apex);
  const int v1 = t.vertex(p1), v2 = t.vertex(p2);
  r.G = t.edge(GCO_STRING, segment(apex, p1), r.apex, v1);
  const int a = t.edge(GCO_CONIC, arc(kO, R, kX, kY, 1.0, 2.0), v1, v2);
  const int g2 = t.edge(GCO_STRING, segment(p2, apex), v2, r.apex);
  // The curve of G has a corner: parameters 0 to 1 stay on the apex while v goes from 0.5 to 1,
  // and 1 to 2 run down the generator. The last use has id 0, neither edge nor vertex, and leads
  // back to v = 0.5, where G starts, rather than to v = 1; otherwise the uv loop would stay open.
  r.face = t.face(r.cone, {{{r.G, 1, polyline_pcurve({ua, 0.5, ua, 1.0, 0.0, 1.0}, 2)},
                            {a, 1, uv_line(0, 1, 0, 2)},
                            {g2, 1, uv_line(0, 2, ua, 2)},
                            {0, 1, uv_line(ua, 2, ua, 0.5)}}});
  r.solid = t.build();
  return r;
}

// Needs at least two points, since the first and last are read as the ends of the shared edge. The
// outer sides stand at x = 6 and x = -1, level with those ends.
plane_zigzag add_plane_pair(gco_block* b, const std::vector<double>& zz) {
  builder t(b);
  plane_zigzag r{};
  r.plane = t.add(GCO_PLANE, create_plane(2500, 0, 0, 1, 0, kO, kX, kY));
  const int n = (int)zz.size() / 2;
  const double x0 = zz[0], y0 = zz[1], x1 = zz[2 * n - 2], y1 = zz[2 * n - 1];
  auto pt = [](double x, double y, double* p) { p[0] = x, p[1] = y, p[2] = 0.0; };
  double z0[3], z1[3], q1[3], q2[3], w1[3], w2[3];
  pt(x0, y0, z0), pt(x1, y1, z1), pt(6, y1, q1), pt(6, y0, q2), pt(-1, y0, w1), pt(-1, y1, w2);
  const int v0 = t.vertex(z0), v1 = t.vertex(z1), vq1 = t.vertex(q1), vq2 = t.vertex(q2),
            vw1 = t.vertex(w1), vw2 = t.vertex(w2);
  // One list gives three curves: the edge in space with z = 0, the uv curve of A in the same
  // order, and that of B reversed. With four points, parameter t on B's curve is the point at 3 -
  // t on the edge, so 0.5 there matches 2.5 here.
  std::vector<double> z3, back;
  for (int i = 0; i < n; ++i) z3.insert(z3.end(), {zz[2 * i], zz[2 * i + 1], 0.0});
  for (int i = n - 1; i >= 0; --i) back.insert(back.end(), {zz[2 * i], zz[2 * i + 1]});
  r.Z = t.edge(GCO_PCURVE, polyline_pcurve(z3, 3), v0, v1);
  const int s1 = t.edge(GCO_STRING, segment(z1, q1), v1, vq1);
  const int s2 = t.edge(GCO_STRING, segment(q1, q2), vq1, vq2);
  const int s3 = t.edge(GCO_STRING, segment(q2, z0), vq2, v0);
  const int t1 = t.edge(GCO_STRING, segment(z0, w1), v0, vw1);
  const int t2 = t.edge(GCO_STRING, segment(w1, w2), vw1, vw2);
  const int t3 = t.edge(GCO_STRING, segment(w2, z1), vw2, v1);
  r.A = t.face(r.plane, {{{r.Z, 1, polyline_pcurve(zz, 2)},
                          {s1, 1, uv_line(x1, y1, 6, y1)},
                          {s2, 1, uv_line(6, y1, 6, y0)},
                          {s3, 1, uv_line(6, y0, x0, y0)}}});
  r.B = t.face(r.plane, {{{r.Z, -1, polyline_pcurve(back, 2)},
                          {t1, 1, uv_line(x0, y0, -1, y0)},
                          {t2, 1, uv_line(-1, y0, -1, y1)},
                          {t3, 1, uv_line(-1, y1, x1, y1)}}});
  r.solid = t.build();
  r.Z_curve = static_cast<gco::edge*>(b->slots[r.Z].record)->curvid;
  return r;
}

plane_zigzag add_plane_zigzag(gco_block* b) { return add_plane_pair(b, {1, 0, 3, 1, 1, 2, 3, 3}); }

// Comparing in space rather than in uv means that ends a period apart on a seam, or anywhere along
// an apex line, count as the same point. A face without uses gives 0; -1 can't be mistaken for a
// distance.
double max_uv_end_gap(gco_block* b, int face_id) {
  auto* f = static_cast<gco::face*>(b->slots[face_id].record);
  const int n = face_edge_use_count(f);
  double worst = 0.0;
  for (int k = 0; k < n; ++k) {
    gco::pcurve* pc = f->edgecurve[k];
    // Tested before the kind of use is known, so a pole use without a curve gives -1 too, although
    // its ends are not measured.
    if (!pc) return -1.0;
    double ends[6];
    if (get_pcurve_end_points(pc, ends) != 0) return -1.0;
    int vs[2];
    if (f->edgeptr[k] > 0) {
      auto* e = static_cast<gco::edge*>(b->slots[f->edgeptr[k]].record);
      // The uv curve follows the loop, so a backward use begins at the edge's second vertex.
      vs[0] = f->direction[k] > 0 ? e->vertid[0] : e->vertid[1];
      vs[1] = f->direction[k] > 0 ? e->vertid[1] : e->vertid[0];
    } else if (f->edgeptr[k] < 0) {
      vs[0] = vs[1] = -f->edgeptr[k];
    } else {
      // A pole use names no vertex, so there is nothing to compare its ends with.
      continue;
    }
    for (int e = 0; e < 2; ++e) {
      // The ends come as two triples, start then end; the third number of each is not needed for
      // uv.
      const double uv[2] = {ends[3 * e], ends[3 * e + 1]};
      double S[3];
      if (eval_surface_points(b, f->surfid, 1, uv, S) != 0) return -1.0;
      auto* v = static_cast<gco::vertex*>(b->slots[vs[e]].record);
      const double d = std::sqrt((S[0] - v->org[0]) * (S[0] - v->org[0]) +
                                 (S[1] - v->org[1]) * (S[1] - v->org[1]) +
                                 (S[2] - v->org[2]) * (S[2] - v->org[2]));
      worst = std::max(worst, d);
    }
  }
  return worst;
}

// Order counts: the same edges listed differently at a vertex, or uses starting at another place
// in a loop, give a different text.
std::string brep_state(gco_block* b) {
  std::string s;
  char buf[96];
  auto num = [&](double x) {
    // Seventeen significant digits tell any two different doubles apart, so even a change in the
    // last bit shows; the integers passed through here are exact as doubles.
    std::snprintf(buf, sizeof buf, " %.17g", x);
    s += buf;
  };
  auto pcurve = [&](const gco::pcurve* pc) {
    // A missing curve leaves a mark of its own, so losing or gaining one changes the text.
    if (!pc) {
      s += " -";
      return;
    }
    num(pc->npoints), num(pc->trim_flag), num(pc->extents[0]), num(pc->extents[1]);
    for (int c = 0; c < 3; ++c) num(pc->origin[c]);
    // Four numbers a point, weight included. Knots are not written, so a change in them alone does
    // not show.
    for (int i = 0; i < 4 * pc->npoints; ++i) num(pc->points[i]);
  };
  num(b->count);
  for (int id = 0; id < b->count; ++id) {
    const gco_slot& sl = b->slots[id];
    s += "\n#";
    num(id), num(sl.id);
    if (!sl.record) continue;
    const int type = *static_cast<const int32_t*>(sl.record);
    num(type);
    switch (type) {
      case GCO_FACE: {
        auto* f = static_cast<const gco::face*>(sl.record);
        const int n = face_edge_use_count(f);
        // The uses follow as one flat list, so the counts per loop are what shows where one loop
        // ends and the next begins.
        for (int d = 0; d < f->ndom; ++d) num(f->nedges[d]);
        for (int k = 0; k < n; ++k) {
          num(f->edgeptr[k]), num(f->direction[k]);
          pcurve(f->edgecurve[k]);
        }
        break;
      }
      case GCO_EDGE: {
        auto* e = static_cast<const gco::edge*>(sl.record);
        num(e->curvid), num(e->nface), num(e->faceid[0]), num(e->faceid[1]), num(e->vertid[0]),
            num(e->vertid[1]);
        break;
      }
      case GCO_VERTEX: {
        auto* v = static_cast<const gco::vertex*>(sl.record);
        for (int c = 0; c < 3; ++c) num(v->org[c]);
        for (int i = 0; i < v->ncurves; ++i) num(v->edgelist[i]);
        break;
      }
      case GCO_PCURVE: pcurve(static_cast<const gco::pcurve*>(sl.record)); break;
      case GCO_CONIC: {
        auto* c = static_cast<const gco::conic*>(sl.record);
        // Only the angle range is written; radius, centre and axes are left out of the comparison.
        num(c->start_angle), num(c->end_angle);
        break;
      }
      case GCO_STRING: {
        auto* st = static_cast<const gco::string*>(sl.record);
        for (int i = 0; i < st->nsections; ++i)
          for (int j = 0; j < 3 * st->sections[i].npoints; ++j) num(st->sections[i].points[j]);
        break;
      }
      // Other records, surfaces among them, add just their slot numbers and type.
      default: break;
    }
  }
  return s;
}

}  // namespace seamfix

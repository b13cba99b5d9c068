/*
 * Walks every edge use and face of a one-shell solid and folds what it measures into one
 * solid_report. check_solid maps each use's uv curve through the face's surface, compares it with
 * a dense polyline of the edge's curve from curve_samples and curve_distance, then probes the
 * solid on both sides of the face. The conversion comes first because, without a closed-form
 * inside, the probes classify against the converted shape. Evaluation failures are not returned as
 * errors: they show up as a gap of 1e9 or one more inward face.
 */
#include "support/sweep_solid_check.h"

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include <BRepClass3d_SolidClassifier.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include "brep/check/topology_check.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/occt_brep.h"

namespace sweepcheck {
namespace {

using vec3 = std::array<double, 3>;
vec3 sub(vec3 a, vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(vec3 a, vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(vec3 a) { return std::sqrt(dot(a, a)); }
vec3 at(const double* p) { return {p[0], p[1], p[2]}; }

// Distance from p to a polyline of the curve's dense samples.
double curve_distance(const std::vector<vec3>& poly, vec3 p) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < poly.size(); ++i) {
    const vec3 d = sub(poly[i + 1], poly[i]);
    const double dd = dot(d, d);
    // A segment of zero length, from two equal samples, has no direction to project on, so t = 0
    // measures to its start instead of dividing by zero.
    double t = dd > 0 ? dot(sub(p, poly[i]), d) / dd : 0;
    t = std::fmin(1.0, std::fmax(0.0, t));
    const vec3 q = {poly[i][0] + t * d[0], poly[i][1] + t * d[1], poly[i][2] + t * d[2]};
    best = std::fmin(best, norm(sub(p, q)));
  }
  return best;
}

std::vector<vec3> curve_samples(gco_block* b, int id) {
  // The chord error is a floor under uv_gap: on a full circle of radius 1 sampled evenly in angle,
  // a chord runs up to 3.1e-7 inside the arc.
  constexpr int m = 4001;
  std::vector<double> t(m), P(3 * m);
  for (int i = 0; i < m; ++i) t[i] = i / double(m - 1);
  std::vector<vec3> out;
  // An empty result means the curve could not be evaluated; check_solid turns it into a gap of
  // 1e9.
  if (eval_gco_curve(b, id, m, t.data(), 1, P.data()) != 0) return out;
  for (int i = 0; i < m; ++i) out.push_back(at(&P[3 * i]));
  return out;
}

}  // namespace

solid_report check_solid(gco_block* b, int solid, double size,
                         const std::function<bool(const double*)>& inside, bool occt) {
  solid_report rep;
  rep.topology = check_brep_topology(b, solid);
  const auto* bs = static_cast<const gco::bsolid*>(b->slots[solid].record);
  // Leaving here keeps the report's defaults (euler -99, gaps 1e9, inward_faces -1), which do not
  // read as a good solid.
  if (!bs || bs->nshells != 1) return rep;
  TopoDS_Shape shape;
  rep.converted = occt && occtbrep::to_occt_shape(b, solid, 1e-7, &shape, &rep.why) == 0;
  if (rep.converted) {
    rep.valid = occtbrep::occt_valid(shape);
    rep.volume = occtbrep::occt_volume(shape);
  }
  std::set<int> edges, verts;
  // From here the gaps are running maxima, so they must start at 0 and not at the "not measured"
  // 1e9.
  rep.uv_gap = rep.vertex_gap = 0;
  rep.inward_faces = 0;
  for (int fi = 0; fi < bs->nfaces[0]; ++fi) {
    const int fid = bs->faceid[fi];
    const auto* f = static_cast<const gco::face*>(b->slots[fid].record);
    // Offset of loop d in the face's flat use arrays: with nedges {4, 2}, the second loop's uses
    // are 4 and 5.
    int first = 0;
    std::vector<vec3> loop_uv;
    for (int d = 0; d < f->ndom; ++d) {
      for (int k = first; k < first + f->nedges[d]; ++k) {
        gco::pcurve* pc = f->edgecurve[k];
        constexpr int n = 33;
        std::vector<double> t(n), uvw(3 * n), uv(2 * n), P(3 * n);
        for (int i = 0; i < n; ++i) t[i] = i / double(n - 1);
        if (!pc || eval_pcurve_points(pc, n, t.data(), 1, uvw.data()) != 0) {
          // Later fmax calls can only keep or raise this, so one failed use marks the whole solid.
          rep.uv_gap = 1e9;
          continue;
        }
        for (int i = 0; i < n; ++i) {
          uv[2 * i] = uvw[3 * i];
          uv[2 * i + 1] = uvw[3 * i + 1];
          if (d == 0) loop_uv.push_back({uv[2 * i], uv[2 * i + 1], 0});
        }
        if (eval_surface_points(b, f->surfid, n, uv.data(), P.data()) != 0) {
          rep.uv_gap = 1e9;
          continue;
        }
        const int e = f->edgeptr[k];
        if (e <= 0) {  // a pole: the use stays on one point
          for (int i = 0; i < n; ++i)
            rep.uv_gap = std::fmax(rep.uv_gap, norm(sub(at(&P[3 * i]), at(&P[0]))));
          continue;
        }
        // A set, so an edge shared by two faces counts once in Euler's sum; pole uses never get
        // here.
        edges.insert(e);
        const auto* ed = static_cast<const gco::edge*>(b->slots[e].record);
        const std::vector<vec3> poly = curve_samples(b, ed->curvid);
        if (poly.empty()) {
          rep.uv_gap = 1e9;
          continue;
        }
        for (int i = 0; i < n; ++i)
          rep.uv_gap = std::fmax(rep.uv_gap, curve_distance(poly, at(&P[3 * i])));
        // A use that runs against its edge starts at the edge's second vertex, so the ends are
        // swapped before P's first and last points are compared.
        const int v0 = f->direction[k] > 0 ? ed->vertid[0] : ed->vertid[1];
        const int v1 = f->direction[k] > 0 ? ed->vertid[1] : ed->vertid[0];
        verts.insert(ed->vertid[0]);
        verts.insert(ed->vertid[1]);
        const auto* V0 = static_cast<const gco::vertex*>(b->slots[v0].record);
        const auto* V1 = static_cast<const gco::vertex*>(b->slots[v1].record);
        rep.vertex_gap = std::fmax(rep.vertex_gap, norm(sub(at(&P[0]), at(V0->org))));
        rep.vertex_gap = std::fmax(rep.vertex_gap, norm(sub(at(&P[3 * (n - 1)]), at(V1->org))));
      }
      first += f->nedges[d];
    }
    // Without a shape or a closed form there is nothing to classify against, and inward_faces
    // stays 0 untested. The 17 guards the index 16 below.
    if ((!rep.converted && !inside) || loop_uv.size() < 17) continue;
    // A point just inside the first loop, stepped both ways along the dirn-side normal.
    vec3 centre = {0, 0, 0};
    for (const vec3& q : loop_uv)
      for (int i = 0; i < 2; ++i) centre[i] += q[i] / loop_uv.size();
    // Sample 16 of 33 is the middle of the first use, away from its corners. The probe moves a
    // fifth of the way to the centre: from (0, 0.5) towards (1, 0.5) it lands on (0.2, 0.5).
    const vec3 mid = loop_uv[16];
    const double uv[2] = {mid[0] + 0.2 * (centre[0] - mid[0]), mid[1] + 0.2 * (centre[1] - mid[1])};
    double d9[9];
    if (eval_surface_points_derivs(b, f->surfid, 1, uv, d9) != 0) {
      ++rep.inward_faces;
      continue;
    }
    const vec3 du = at(d9 + 3), dv = at(d9 + 6);
    vec3 N = {du[1] * dv[2] - du[2] * dv[1], du[2] * dv[0] - du[0] * dv[2], du[0] * dv[1] - du[1] * dv[0]};
    const double len = norm(N);
    for (double& x : N) x *= f->dirn / len;
    // The step scales with the solid: 0.01 for a size of 10, far above the classifier's 1e-7.
    const double eps = 1e-3 * size;
    const double po[3] = {d9[0] + eps * N[0], d9[1] + eps * N[1], d9[2] + eps * N[2]};
    const double pi[3] = {d9[0] - eps * N[0], d9[1] - eps * N[1], d9[2] - eps * N[2]};
    if (inside) {
      if (inside(po) || !inside(pi)) ++rep.inward_faces;
      continue;
    }
    BRepClass3d_SolidClassifier out_side(shape, gp_Pnt(po[0], po[1], po[2]), 1e-7);
    BRepClass3d_SolidClassifier in_side(shape, gp_Pnt(pi[0], pi[1], pi[2]), 1e-7);
    // Both probes must be clear: a point classified as on the boundary or unknown counts against
    // the face too, once per face.
    if (out_side.State() != TopAbs_OUT || in_side.State() != TopAbs_IN) ++rep.inward_faces;
  }
  // A box gives 8 - 12 + 6 = 2.
  rep.euler = static_cast<int>(verts.size()) - static_cast<int>(edges.size()) + bs->nfaces[0];
  return rep;
}

}  // namespace sweepcheck

// uv of edge points recomputed for the boundary corrections: projections of the edge's
// store points onto each face's surface, sampled on every solid fixture against the 3D
// edge points and against Open CASCADE's point inversion; the ends kept, seam uses on their
// own side, the calls from the shared-point step and the insertion, and the error returns.
#include <gtest/gtest.h>

#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "brep/facet/boundary_polygon.h"
#include "brep/facet/edge_points.h"
#include "brep/facet/edge_processing.h"
#include "brep/facet/overlapping_boundaries.h"
#include "brep/tests/support/boundary_fixtures.h"
#include "brep/tests/support/face_fixtures.h"
#include "brep/tests/support/solid_fixtures.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/sphere.h"
#include "gco/records/torus.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/fresh_run.h"
#include "support/log_capture.h"
#include "support/occt_oracle_projection.h"
#include "support/occt_oracle_surfaces.h"

namespace {

using records = std::function<int(gco_block*, std::vector<ogl_face_data>&,
                                  std::vector<ogl_edge_data>&, facet_point_store*)>;
// The test's callback for the current run. The overlap correction hook is the plain function
// body_hook, which cannot capture anything, so a lambda with captures has to reach it through this
// global.
records g_body;

// What the callback returns is passed on as the hook's result, so a test body returns 0 to let
// edge processing finish normally and -1 to stop it. Without a callback the hook does nothing and
// reports success.
int body_hook(gco_block* block, std::vector<ogl_face_data>& faces,
              std::vector<ogl_edge_data>& edges, facet_point_store* store) {
  return g_body ? g_body(block, faces, edges, store) : 0;
}

// The facet tolerance that run() sets. Most distance bounds below are kT / 10 = 0.001, so the uv
// have to be much closer to the edge points than the facetting itself needs.
constexpr double kT = 0.01;

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// A positive npts2 takes the place of npts. The uv array holds one half per face, each of this
// many pairs, so a wrong count here would shift every offset into the second half.
int count(const ogl_edge_data& e) { return e.npts2 > 0 ? e.npts2 : e.npts; }

// The pointer leads into the store's own array and goes stale once points are added to the store,
// so use it at once or copy the coordinates.
const double* store_point(const facet_point_store* s, int id) {
  return &s->points[3 * (std::size_t)id];
}

// The cast is not checked: id must name a slot that holds a face. An edge side without a face has
// a negative index, which has to be ruled out first.
gco::face* face_rec(gco_block* b, int id) { return static_cast<gco::face*>(b->slots[id].record); }

int slot_type(gco_block* b, int id) { return b->slots[id].header->type; }

// An unknown name gives an entry whose build is null, which run() turns into -99. The entry is
// static so that the returned reference stays valid.
const solidfix::named_solid& fixture_named(const std::string& name) {
  for (const auto& s : solidfix::all_solid_fixtures())
    if (name == s.name) return s;
  static const solidfix::named_solid none{"", nullptr, solidfix::surface_form::analytic, 0, 0};
  return none;
}

// Largest distance of the edge's surface points on face f (its uv half) from its store
// points; -1 when the surface cannot be evaluated.
double surface_gap(gco_block* b, const ogl_edge_data& e, int f, const facet_point_store* s) {
  const int n = count(e);
  std::vector<double> S(3 * (std::size_t)n);
  // The uv of face f start at 2 * n * f: with five points, those of the second face begin at
  // uv[10].
  if (eval_surface_points(b, face_rec(b, e.face[f])->surfid, n, &e.uv[2 * (std::size_t)n * f],
                          S.data()) != 0)
    return -1.0;
  double worst = 0.0;
  for (int k = 0; k < n; ++k)
    worst = std::fmax(worst, dist(&S[3 * (std::size_t)k], store_point(s, e.point_ids[k])));
  return worst;
}

// The end points are left out, so entry k - 1 of the result belongs to edge point k. The
// coordinates are copied and keep their values when the store is changed later.
std::vector<double> interior_points(const ogl_edge_data& e, const facet_point_store* s) {
  std::vector<double> p;
  for (int k = 1; k + 1 < count(e); ++k)
    p.insert(p.end(), store_point(s, e.point_ids[k]), store_point(s, e.point_ids[k]) + 3);
  return p;
}

// A plane, or a surface type not listed, gives a null handle. The projection test works out planes
// by itself and reports a null handle as a failure.
Handle(Geom_Surface) occt_surface(gco_block* b, int id) {
  void* r = b->slots[id].record;
  switch (slot_type(b, id)) {
    case GCO_CYLINDER: return oracle::to_occt_cylinder(*static_cast<gco::cylinder*>(r));
    case GCO_CONE: return oracle::to_occt_cone(*static_cast<gco::cone*>(r));
    case GCO_SPHERE: return oracle::to_occt_sphere(*static_cast<gco::sphere*>(r));
    case GCO_TORUS: return oracle::to_occt_torus(*static_cast<gco::torus*>(r));
    default: return nullptr;
  }
}

class FacetEdgeUv : public ::testing::Test {
 protected:
  void SetUp() override {
    freshrun::reset_facet_run();
    set_overlap_correction(body_hook);
  }
  void TearDown() override {
    // The hook, the callback, the edge processing state and the options outlive a test, so each of
    // them is put back here.
    set_overlap_correction(nullptr);
    g_body = nullptr;
    reset_edge_processing_state();
    reset_options();
  }
  // Edge processing of the named fixture with body in place of the boundary corrections.
  static int run(const std::string& name, records body) {
    // Returns -99 for an unknown fixture and -98 for one that could not be built, which tells both
    // apart from the result of edge processing itself. The callback runs inside the last call,
    // while the block still exists; references to edges, faces or the store must not be kept after
    // run() returns.
    const solidfix::named_solid& s = fixture_named(name);
    if (!s.build) return -99;
    // The reset has to come before the tolerance is set, or it would wipe it out.
    reset_options();
    brep_options.surface_facet_tol = kT;
    g_body = std::move(body);
    facefix::fixture_block fb;
    solidfix::solid_fixture f = s.build(&fb.b, s.form);
    if (f.solid < 0) return -98;
    return process_solid_edges_ogl(&fb.b, f.solid);
  }
};

}  // namespace

TEST_F(FacetEdgeUv, RecomputedUvMeetTheEdgePointsOnBothFacesOfEverySolid) {
  for (const auto& s : solidfix::all_solid_fixtures()) {
    int checked = 0;
    ASSERT_EQ(run(s.name, [&](gco_block* b, std::vector<ogl_face_data>& faces,
                              std::vector<ogl_edge_data>& edges, facet_point_store* store) {
      for (std::size_t ei = 0; ei < edges.size(); ++ei) {
        ogl_edge_data& e = edges[ei];
        const int n = count(e);
        // Copied because the recomputation overwrites e.uv, and the old values are needed to check
        // the ends and the closeness of the interior.
        const std::vector<double> old_uv = e.uv;
        double ends[8];
        EXPECT_EQ(recompute_edge_uv(b, &e, ends, store), 0) << s.name << " edge " << ei;
        // Every point of the edge, on its curve and on both faces' surfaces.
        std::vector<double> P(3 * (std::size_t)n);
        EXPECT_EQ(eval_gco_curve(b, e.curve, n, e.params.data(), 1, P.data()), 0);
        for (int k = 0; k < n; ++k)
          EXPECT_LT(dist(&P[3 * (std::size_t)k], store_point(store, e.point_ids[k])), kT / 10)
              << s.name << " edge " << ei << " point " << k;
        for (int f = 0; f < 2; ++f) {
          if (e.face[f] < 0) continue;
          const double gap = surface_gap(b, e, f, store);
          EXPECT_GE(gap, 0.0);
          EXPECT_LT(gap, kT / 10) << s.name << " edge " << ei << " face " << f;
          // h is the first value of this face's half and last the u of its final pair. For n = 5
          // and f = 1 they are 10 and 18. ends holds four values per face, the first pair and then
          // the last pair, so ends[4 * f + 3] is the v of the last point.
          const std::size_t h = 2 * (std::size_t)n * f, last = h + 2 * (std::size_t)n - 2;
          EXPECT_EQ(ends[4 * f], old_uv[h]);
          EXPECT_EQ(ends[4 * f + 3], old_uv[last + 1]);
          for (std::size_t i : {h, h + 1, last, last + 1}) EXPECT_EQ(e.uv[i], old_uv[i]);
          // Beside the uv it had: a seam's second use is not thrown a period across.
          for (std::size_t i = h + 2; i < last; ++i)
            EXPECT_NEAR(e.uv[i], old_uv[i], 0.05) << s.name << " edge " << ei << " face " << f;
          // Counts the points compared, so that a fixture with no edges or no faces on them fails
          // instead of passing unseen.
          checked += n;
        }
      }
      // Uv that are right point by point could still make a bad outline, so the polygon of each
      // face is rebuilt from the new values and must not cross itself.
      for (int fi = 0; fi < (int)faces.size(); ++fi) {
        boundary_polygon p;
        EXPECT_EQ(build_face_boundary_polygon(faces[(std::size_t)fi], fi, edges, &p), 0);
        EXPECT_EQ(boundary_fixtures::count_crossings(p.points, p.flags, p.npoints), 0)
            << s.name << " face " << fi;
      }
      return 0;
    }), 0) << s.name;
    EXPECT_GT(checked, 0) << s.name;
  }
}

TEST_F(FacetEdgeUv, ProjectionsAgreeWithOcctPointInversion) {
  // Interior points pushed off their faces: each face's uv must give that face's nearest
  // point; a plane face moves the point onto the plane before the next face projects it.
  const double push[3] = {0.002 * 0.48, 0.002 * 0.6, 0.002 * 0.64};
  for (const char* name : {"cylinder", "sphere", "cone", "torus", "bored_block"}) {
    int checked = 0;
    ASSERT_EQ(run(name, [&](gco_block* b, std::vector<ogl_face_data>&,
                            std::vector<ogl_edge_data>& edges, facet_point_store* store) {
      for (ogl_edge_data& e : edges) {
        const int n = count(e);
        if (n < 3) continue;
        // The push is a unit direction times 0.002, as 0.48, 0.6 and 0.64 have squares that add up
        // to 1. That is a fifth of kT, enough to take points clearly off their surfaces while the
        // nearest point stays close to the old one.
        for (int k = 1; k + 1 < n; ++k)
          for (int c = 0; c < 3; ++c) store->points[3 * (std::size_t)e.point_ids[k] + c] += push[c];
        // Taken before the projection, which may move the stored points when a face is a plane.
        const std::vector<double> pushed = interior_points(e, store);
        double ends[8];
        for (int f = 0; f < 2; ++f)
          for (int q = 0; q < 2; ++q) {
            // The ends handed over differ by 0.001 from those in the edge, so the checks below can
            // tell that the end uv come from this array and were not simply left as they were.
            ends[4 * f + q] = e.uv[2 * (std::size_t)n * f + q] + 1e-3;
            ends[4 * f + 2 + q] = e.uv[2 * (std::size_t)n * f + 2 * (std::size_t)n - 2 + q] - 1e-3;
          }
        EXPECT_EQ(project_edge_uv_points(b, &e, ends, store), 0) << name;
        const std::vector<double> final_pts = interior_points(e, store);
        bool first_is_plane = false;
        for (int f = 0; f < 2; ++f) {
          if (e.face[f] < 0) continue;
          const int surf = face_rec(b, e.face[f])->surfid;
          const bool plane = slot_type(b, surf) == GCO_PLANE;
          if (f == 0) first_is_plane = plane;
          // The faces are projected in order. When the first is a plane it has already moved the
          // stored points, so the second face started from the final positions; in the other cases
          // the pushed points are the input.
          const std::vector<double>& in = (f == 1 && first_is_plane) ? final_pts : pushed;
          const double* uv = &e.uv[2 * (std::size_t)n * f];
          EXPECT_EQ(uv[0], ends[4 * f]);
          EXPECT_EQ(uv[2 * n - 1], ends[4 * f + 3]);
          std::vector<double> S(3 * (std::size_t)n);
          if (eval_surface_points(b, surf, n, uv, S.data()) != 0) {
            ADD_FAILURE() << name << ": surface not evaluated";
            return -1;
          }
          for (int k = 1; k + 1 < n; ++k) {
            const double* Pin = &in[3 * (std::size_t)(k - 1)];
            const double* Sk = &S[3 * (std::size_t)k];
            double foot[3];
            if (plane) {
              auto* pl = static_cast<gco::plane*>(b->slots[surf].record);
              const double nrm[3] = {pl->uvec[1] * pl->vvec[2] - pl->uvec[2] * pl->vvec[1],
                                     pl->uvec[2] * pl->vvec[0] - pl->uvec[0] * pl->vvec[2],
                                     pl->uvec[0] * pl->vvec[1] - pl->uvec[1] * pl->vvec[0]};
              // d is the signed distance from the plane and foot the point straight below, which
              // holds as long as uvec and vvec are perpendicular unit vectors.
              double d = 0.0;
              for (int c = 0; c < 3; ++c) d += (Pin[c] - pl->org[c]) * nrm[c];
              for (int c = 0; c < 3; ++c) foot[c] = Pin[c] - d * nrm[c];
              // The point itself now lies on the plane.
              EXPECT_LT(dist(&final_pts[3 * (std::size_t)(k - 1)], foot), 1e-9);
            } else {
              Handle(Geom_Surface) occ = occt_surface(b, surf);
              double d = 0.0, u = 0.0, v = 0.0;
              if (occ.IsNull() || !oracle::occt_nearest(occ, Pin, &d, &u, &v)) {
                ADD_FAILURE() << name << ": no Open CASCADE inversion";
                return -1;
              }
              const gp_Pnt q = occ->Value(u, v);
              foot[0] = q.X();
              foot[1] = q.Y();
              foot[2] = q.Z();
              // The distance can be held to 1e-7 although the position below is only held to 1e-5,
              // because it hardly changes near the nearest point: at a height of 0.002, a shift of
              // 1e-5 along the surface alters it by about 2.5e-8.
              EXPECT_NEAR(dist(Sk, Pin), d, 1e-7) << name;
            }
            EXPECT_LT(dist(Sk, foot), 1e-5) << name << " face " << f << " point " << k;
            ++checked;
          }
        }
      }
      return 0;
    }), 0) << name;
    EXPECT_GT(checked, 0) << name;
  }
}

TEST_F(FacetEdgeUv, SharedPointStepRecomputesUvOnlyOnTheFirstPass) {
  int done = 0;
  ASSERT_EQ(run("cylinder", [&](gco_block* b, std::vector<ogl_face_data>& faces,
                                std::vector<ogl_edge_data>& edges, facet_point_store* store) {
    // An interior uv of a circle edge on the side face, thrown off its point.
    for (int fi = 0; fi < (int)faces.size() && !done; ++fi) {
      const ogl_face_data& f = faces[(std::size_t)fi];
      // edge_list has two halves of K entries, and the second half holds the indices into edges.
      const int K = (int)f.edge_list.size() / 2;
      for (int u = 0; u < K && !done; ++u) {
        ogl_edge_data& e = edges[(std::size_t)f.edge_list[(std::size_t)(K + u)]];
        const int n = count(e);
        // The edge needs an interior point to disturb, two different faces so that one side can be
        // told from the other, and a curved surface on the face under test.
        if (n < 3 || e.face_index[0] == e.face_index[1] || f.surface_type == GCO_PLANE) continue;
        const int side = e.face_index[0] == fi ? 0 : 1;
        // The middle pair of this face's half. With at least three points n / 2 is an interior
        // index, so the ends, which the recomputation keeps, are not touched.
        double* uv = &e.uv[2 * (std::size_t)n * side + 2 * (std::size_t)(n / 2)];
        uv[0] += 0.3;
        uv[1] += 0.3;
        const std::vector<double> thrown = e.uv;
        // The second pass is tried first and has to leave the thrown uv alone. The other way
        // round, the first pass would have repaired them and there would be nothing left to
        // observe.
        EXPECT_EQ(add_shared_edge_points(b, &faces, fi, &edges, 2, store), 0);
        EXPECT_EQ(e.uv, thrown);
        EXPECT_GT(surface_gap(b, e, side, store), 0.1);
        EXPECT_EQ(add_shared_edge_points(b, &faces, fi, &edges, 1, store), 0);
        EXPECT_LT(surface_gap(b, e, side, store), kT / 10);
        EXPECT_LT(surface_gap(b, e, 1 - side, store), kT / 10);
        done = 1;
      }
    }
    return 0;
  }), 0);
  EXPECT_EQ(done, 1);
}

TEST_F(FacetEdgeUv, InsertedPointsAreProjectedWithTheEndsKept) {
  int done = 0;
  for (const char* name : {"sphere_srev", "torus_psurface"}) {
    ASSERT_EQ(run(name, [&](gco_block* b, std::vector<ogl_face_data>& faces,
                            std::vector<ogl_edge_data>& edges, facet_point_store* store) {
      for (int ei = 0; ei < (int)edges.size(); ++ei) {
        ogl_edge_data& e = edges[(std::size_t)ei];
        const int n = count(e);
        if (n < 3) continue;
        // Saved by value, because the insertion replaces the uv array with a longer one.
        double ends[2][4];
        for (int f = 0; f < 2; ++f)
          for (int q = 0; q < 2; ++q) {
            ends[f][q] = e.uv[2 * (std::size_t)n * f + q];
            ends[f][2 + q] = e.uv[2 * (std::size_t)n * f + 2 * (std::size_t)n - 2 + q];
          }
        // The edge's params are fractions of the curve's range, while the insertion takes true
        // curve parameters. With params 0 and 0.25 on a range from 0 to 8, the first middle is
        // 0.125 * 8 = 1.
        double c0 = 0.0, c1 = 0.0;
        EXPECT_EQ(get_curve_extents(b, e.curve, &c0, &c1), 0);
        // The middles of the first two intervals.
        double t[2];
        for (int i = 0; i < 2; ++i)
          t[i] = c0 + (c1 - c0) * 0.5 * (e.params[(std::size_t)i] + e.params[(std::size_t)i + 1]);
        // Success with points added is reported as 1, not 0 and not the number of points.
        EXPECT_EQ(insert_edge_points(b, &faces, e.face_index[0], &edges, ei, 2, t, store), 1);
        // The edge is looked up again by index, since the call gets the whole edge vector by
        // pointer and an older reference need not survive it.
        const ogl_edge_data& g = edges[(std::size_t)ei];
        const int m = count(g);
        EXPECT_EQ(m, n + 2) << name;
        for (int f = 0; f < 2; ++f) {
          // The second half now starts further on: with n = 5 it moves from uv[10] to uv[14], so
          // offsets must use the new count m.
          const double* uv = &g.uv[2 * (std::size_t)m * f];
          for (int q = 0; q < 2; ++q) {
            EXPECT_EQ(uv[q], ends[f][q]);
            EXPECT_EQ(uv[2 * m - 2 + q], ends[f][2 + q]);
          }
          EXPECT_LT(surface_gap(b, g, f, store), kT / 10) << name << " face " << f;
        }
        // One edge per fixture is enough. Returning here also keeps the loop from going on over
        // records that the insertion has just changed.
        ++done;
        return 0;
      }
      return 0;
    }), 0) << name;
  }
  EXPECT_EQ(done, 2);
}

TEST_F(FacetEdgeUv, FailuresLeaveTheEdgeAndTheStoreUntouched) {
  // Each breakage on the second face of a circle edge of the cylinder (the side face first,
  // a disc second), so the first face's uv was already made when the second fails.
  struct breakage {
    const char* what;
    const char* message;
    // apply damages the record and hands back a function that restores it. The undo keeps its own
    // copy of the old value, so it can run after apply has returned.
    std::function<std::function<void()>(gco_block*, ogl_edge_data*)> apply;  // gives the undo
  };
  const std::vector<breakage> cases = {
      {"uv curve", "Error in calculating edge uv points on edge curve block 999\n",
       [](gco_block*, ogl_edge_data* e) {
         // position[1] names the uv curve on the second face, and the number put here is the one
         // the expected message repeats.
         const int keep = e->position[1];
         e->position[1] = 999;
         return std::function<void()>([e, keep] { e->position[1] = keep; });
       }},
      {"surface", "Error in evaluation of surface normal for added point on surface ",
       [](gco_block* b, ogl_edge_data* e) {
         gco::face* f = face_rec(b, e->face[1]);
         const int keep = f->surfid;
         // The slot exists but holds the edge's own curve, so the failure comes from the type of
         // the entity and not from a missing block.
         f->surfid = e->curve;  // a curve, not a surface
         return std::function<void()>([f, keep] { f->surfid = keep; });
       }},
      {"plane", "  Invalid plane vectors - plane ",
       [](gco_block* b, ogl_edge_data* e) {
         auto* pl = static_cast<gco::plane*>(b->slots[face_rec(b, e->face[1])->surfid].record);
         const gco::plane keep = *pl;
         // Two equal vectors have a zero cross product, so the plane has no normal to project
         // along.
         for (int c = 0; c < 3; ++c) pl->vvec[c] = pl->uvec[c];
         return std::function<void()>([pl, keep] { *pl = keep; });
       }},
  };
  for (const breakage& c : cases) {
    testlog::captured_log log;
    int tried = 0;
    run("cylinder", [&](gco_block* b, std::vector<ogl_face_data>&,
                        std::vector<ogl_edge_data>& edges, facet_point_store* store) {
      for (ogl_edge_data& e : edges) {
        // Looks for an edge with an interior point between two different faces, the second of them
        // a plane, so that all three breakages can be applied to the same kind of edge.
        if (count(e) < 3 || e.face[1] < 0 || e.face[0] == e.face[1]) continue;
        if (slot_type(b, face_rec(b, e.face[1])->surfid) != GCO_PLANE) continue;
        const ogl_edge_data before = e;
        const std::vector<double> points = store->points;
        std::function<void()> undo = c.apply(b, &e);
        double ends[8];
        EXPECT_EQ(recompute_edge_uv(b, &e, ends, store), -1) << c.what;
        // The damage is undone before the checks and before the callback returns, because edge
        // processing goes on with the same block afterwards.
        undo();
        EXPECT_EQ(e.uv, before.uv) << c.what;
        EXPECT_EQ(store->points, points) << c.what;
        ++tried;
        break;
      }
      return 0;
    });
    // Shows that a matching edge was found; without it a fixture that lacks one would skip every
    // check in the loop.
    EXPECT_EQ(tried, 1) << c.what;
    EXPECT_NE(log.text().find(c.message), std::string::npos) << c.what << ": " << log.text();
  }
  // An edge whose uv array is short of its points is refused before anything is read.
  ogl_edge_data e;
  // Three points on two faces need 2 * 2 * 3 = 12 uv values, and 6 cover just one face. The null
  // block shows that the size is checked before the block is used.
  e.npts = 3;
  e.params = {0.0, 0.5, 1.0};
  e.point_ids = {0, 1, 2};
  e.uv.assign(6, 0.25);
  facet_point_store store;
  double ends[8];
  EXPECT_EQ(recompute_edge_uv(nullptr, &e, ends, &store), -1);
  EXPECT_EQ(e.uv, std::vector<double>(6, 0.25));
}

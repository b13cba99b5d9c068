// The C1 repair: curves cut at their breaks (two pieces at a double knot of a cubic, none at
// a single one, four at three knots of a quadratic), pieces of detail members joining the
// detail, subordinate curves and Bezier pieces left alone; a bicubic sheet with double knots
// repaired whole: its edges cut, its face cut into four, none spanning a break by Open
// CASCADE's multiplicities, its area kept; a break on a face's box side trims the surface
// without marking the solid.

#include "jt/geometry/c1_repair.h"

#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/shapes/sheet_from_surface.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "brep/check/shell_orientation.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_trim.h"
#include "support/face_fixtures.h"
#include "support/occt_brep.h"
#include "support/occt_oracle.h"
#include "support/solid_fixtures.h"
#include "brep/check/topology_check.h"
#include "testsupport/run_log_capture.h"

namespace {

class C1Repair : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override { reset_progress_log(); }
};

template <class T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}

// A zigzag curve of the degree with the stored knots (kind 'n'), too bent for any knot to go.
gco::pcurve* zigzag(int degree, const std::vector<double>& knots) {
  const int n = (int)knots.size() - degree + 1;
  std::vector<double> pts;
  for (int i = 0; i < n; ++i) pts.insert(pts.end(), {1.0 * i, (i % 2 ? 2.0 : -1.0) + 0.3 * i, 0.1 * i * i, 1.0});
  const double o[3] = {0.5, 0, 0}, ext[2] = {0, 0};
  return create_pcurve(702, degree, n, pts.data(), knots.data(), o, 0, ext, 0, 0, 0, 0, 0);
}

int pcurve_count(gco_block* b) {
  int n = 0;
  for (int i = 0; i < b->count; ++i)
    if (b->slots[i].header && b->slots[i].header->type == GCO_PCURVE) ++n;
  return n;
}

// Every piece lies on the original (Open CASCADE's projection) and the pieces meet end to end.
void expect_pieces_on(gco_block* b, const Handle(Geom_BSplineCurve)& whole, const std::vector<int>& ids) {
  double last[3] = {0, 0, 0};
  for (size_t j = 0; j < ids.size(); ++j) {
    const gco::pcurve* c = rec<gco::pcurve>(b, ids[j]);
    double t0 = 0, t1 = 0;
    get_pcurve_extents(c, &t0, &t1);
    for (int k = 0; k <= 8; ++k) {
      const double t = t0 + (t1 - t0) * k / 8.0;
      double p[3];
      ASSERT_EQ(eval_gco_curve(b, ids[j], 1, &t, 0, p), 0);
      GeomAPI_ProjectPointOnCurve proj(gp_Pnt(p[0], p[1], p[2]), whole);
      ASSERT_GT(proj.NbPoints(), 0);
      EXPECT_LT(proj.LowerDistance(), 1e-9) << ids[j] << " " << t;
      if (k == 0 && j > 0) {
        EXPECT_LT(std::hypot(p[0] - last[0], p[1] - last[1], p[2] - last[2]), 1e-9);
      }
      if (k == 8) std::copy(p, p + 3, last);
    }
  }
}

TEST_F(C1Repair, FreeCurvesCutAtTheirBreaks) {
  struct row {
    const char* name;
    int degree;
    std::vector<double> knots;
    int pieces;
  } rows[] = {
      {"cubic, double knot", 3, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, 2},
      {"cubic, single knots", 3, {0, 0, 0, 0.4, 0.7, 1, 1, 1}, 1},
      {"quadratic, three knots", 2, {0, 0, 0.25, 0.5, 0.75, 1, 1}, 4},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    facefix::fixture_block fb;
    facefix::add_entity(&fb.b, GCO_POINT, 'n', create_point(0));
    gco::pcurve* c = zigzag(r.degree, r.knots);
    const Handle(Geom_BSplineCurve) whole = oracle::to_occt_curve(*c);
    const int id = facefix::add_entity(&fb.b, GCO_PCURVE, 'n', c);
    const int top = fb.b.count;
    ASSERT_EQ(repair_c1_continuity(&fb.b, 0.001, 0.001), 0);
    EXPECT_EQ(pcurve_count(&fb.b), r.pieces);
    std::vector<int> ids{id};
    for (int i = top; i < fb.b.count; ++i) ids.push_back(i);
    EXPECT_EQ((int)ids.size(), r.pieces);
    expect_pieces_on(&fb.b, whole, ids);
  }
}

// A member curve ('g') of no detail stays whole; a detail's member surface and curve cut,
// their pieces appended to its members in slot order.
TEST_F(C1Repair, DetailMembersGainThePieces) {
  facefix::fixture_block fb;
  const int loose = facefix::add_entity(&fb.b, GCO_PCURVE, 'g', zigzag(3, {0, 0, 0, 0.5, 0.5, 1, 1, 1}));
  const int member = facefix::add_entity(&fb.b, GCO_PCURVE, 'g', zigzag(2, {0, 0, 0.5, 1, 1}));
  const int32_t ids[1] = {member};
  const int det = facefix::add_entity(&fb.b, GCO_DETAIL, 'n', create_detail(2700, 1, ids));
  const int top = fb.b.count;
  ASSERT_EQ(repair_c1_continuity(&fb.b, 0.001, 0.001), 0);
  EXPECT_EQ(rec<gco::pcurve>(&fb.b, loose)->npoints, 6);
  ASSERT_EQ(fb.b.count, top + 1);
  const auto* d = rec<gco::detail>(&fb.b, det);
  ASSERT_EQ(d->num_ents, 2);
  EXPECT_EQ(d->ent_ids[0], member);
  EXPECT_EQ(d->ent_ids[1], top);
}

TEST_F(C1Repair, BezierPiecesLeftAsTheyAre) {
  facefix::fixture_block fb;
  const double pts[16] = {0, 0, 0, 1, 1, 2, 0, 1, 2, -1, 0, 1, 3, 0, 0, 1};
  const int c = facefix::add_entity(&fb.b, GCO_PCURVE, 'n', create_pcurve(701, 3, 4, pts));
  const int s = facefix::add_entity(&fb.b, GCO_PSURFACE, 'n', create_psurface(-1));
  const gco::psurface before = *rec<gco::psurface>(&fb.b, s);
  const double* rows0 = before.rows[0];
  testsupport::run_log_capture log;
  ASSERT_EQ(repair_c1_continuity(&fb.b, 0.001, 0.001), 0);
  EXPECT_EQ(fb.b.count, 2);
  EXPECT_EQ(rec<gco::pcurve>(&fb.b, c)->npoints, 4);
  EXPECT_EQ(rec<gco::psurface>(&fb.b, s)->rows[0], rows0);
  EXPECT_EQ(log.str(), "");
}

// A bicubic patch over [0, 1]^2, poles at the Greville points (so x, y are u, v) with a
// bumped height, double knots at 0.5 in u and v (single at 0.5 and 0.75 where not double).
int add_patch(gco_block* b, bool double_u, bool double_v) {
  auto knots = [](bool d) {
    return d ? std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 1, 1} : std::vector<double>{0, 0, 0, 0.5, 0.75, 1, 1, 1};
  };
  const std::vector<double> uk = knots(double_u), vk = knots(double_v);
  auto greville = [](const std::vector<double>& k) {
    std::vector<double> f{k.front()};
    f.insert(f.end(), k.begin(), k.end());
    f.push_back(k.back());
    std::vector<double> g;
    for (int i = 0; i < 6; ++i) g.push_back((f[i + 1] + f[i + 2] + f[i + 3]) / 3.0);
    return g;
  };
  const std::vector<double> gu = greville(uk), gv = greville(vk);
  std::vector<double> net;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) net.insert(net.end(), {gu[c], gv[r], 0.2 * ((r + c) % 3) - 0.1 * (c == 2), 1.0});
  const double o[3] = {0, 0, 0};
  return facefix::add_entity(b, GCO_PSURFACE, 'n',
                             create_psurface(802, 3, 3, 6, 6, net.data(), 0.0, uk.data(), vk.data(), o, 0, 0, 0, 0, 0, 0, 0));
}

int add_sheet(gco_block* b, int surface, int* face) {
  int solid = -1, next = b->count;
  if (create_sheet_from_surface(b, surface, &solid, &next) != 0) return -1;
  if (next > b->count) b->count = next;
  *face = rec<gco::bsolid>(b, solid)->faceid[0];
  return generate_face_edge_data(b, *face, 1e-6, 0) == 0 ? solid : -1;
}

int breaks_inside(gco_block* b, int face_id) {
  gco::face* f = rec<gco::face>(b, face_id);
  double box[4];
  if (get_face_uv_box(f, box) != 0) return -1;
  const Handle(Geom_BSplineSurface) g = oracle::to_occt_surface(*rec<gco::psurface>(b, f->surfid));
  int n = 0;
  for (int i = 2; i < g->NbUKnots(); ++i)
    if (g->UMultiplicity(i) >= 2 && g->UKnot(i) > box[0] + 1e-9 && g->UKnot(i) < box[2] - 1e-9) ++n;
  for (int i = 2; i < g->NbVKnots(); ++i)
    if (g->VMultiplicity(i) >= 2 && g->VKnot(i) > box[1] + 1e-9 && g->VKnot(i) < box[3] - 1e-9) ++n;
  return n;
}

double area_of(gco_block* b, int solid) {
  TopoDS_Shape shape;
  std::string why;
  EXPECT_EQ(occtbrep::to_occt_shape(b, solid, 1e-6, &shape, &why), 0) << why;
  return occtbrep::occt_area(shape);
}

TEST_F(C1Repair, SheetWithBreaksInBothDirections) {
  facefix::fixture_block fb;
  int face = -1;
  const int solid = add_sheet(&fb.b, add_patch(&fb.b, true, true), &face);
  ASSERT_GE(solid, 0);
  const double area = area_of(&fb.b, solid);
  int edges_before = 0;
  for (int i = 0; i < fb.b.count; ++i)
    if (fb.b.slots[i].header && fb.b.slots[i].header->type == GCO_EDGE) ++edges_before;
  ASSERT_EQ(edges_before, 4);
  testsupport::run_log_capture log;
  ASSERT_EQ(repair_c1_continuity(&fb.b, 0.001, 0.001), 0);
  EXPECT_EQ(log.str(), "");
  const auto* s = rec<gco::bsolid>(&fb.b, solid);
  ASSERT_EQ(bsolid_face_count(s), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(breaks_inside(&fb.b, s->faceid[i]), 0) << s->faceid[i];
  EXPECT_NEAR(area_of(&fb.b, solid), area, 1e-3 * area);
}

// The face's uv box ends on the break u = 0.5: the surface is trimmed to [0, 0.5] in u and
// the solid is not cut.
TEST_F(C1Repair, BreakOnTheBoxSideTrimsWithoutCutting) {
  facefix::fixture_block fb;
  const int surf = add_patch(&fb.b, true, false);
  // The face is made on the half u <= 0.5 of a second copy (same parameters, its edges
  // single spans) and then put on the whole surface.
  const int half = add_patch(&fb.b, true, false);
  ASSERT_EQ(psurface_trim_u(rec<gco::psurface>(&fb.b, half), 0.0, 0.5), 0);
  int face = -1;
  const int solid = add_sheet(&fb.b, half, &face);
  ASSERT_GE(solid, 0);
  rec<gco::face>(&fb.b, face)->surfid = surf;
  fb.b.slots[surf].header->subordinate = 'g';  // used by a face, so not free-standing
  const double z_mid_before = [&] {
    const double uv[2] = {0.25, 0.5};
    double p[3];
    eval_surface_points(&fb.b, surf, 1, uv, p);
    return p[2];
  }();
  ASSERT_EQ(repair_c1_continuity(&fb.b, 0.001, 0.001), 0);
  EXPECT_EQ(bsolid_face_count(rec<gco::bsolid>(&fb.b, solid)), 1);
  const gco::psurface* ps = rec<gco::psurface>(&fb.b, surf);
  EXPECT_NEAR(ps->uknots[0], 0.0, 1e-12);
  EXPECT_NEAR(ps->uknots[ps->ncols + ps->degree_u - 2], 0.5, 1e-12);
  const double uv[2] = {0.25, 0.5};
  double p[3];
  ASSERT_EQ(eval_surface_points(&fb.b, surf, 1, uv, p), 0);
  EXPECT_NEAR(p[2], z_mid_before, 1e-9);
}

// Two faces on one surface either side of its break u = 0.5: the surface keeps both spans
// (trimmed once around both faces) and neither solid is cut.
TEST_F(C1Repair, TwoFacesOfOneSurfaceKeepBothSpans) {
  facefix::fixture_block fb;
  const int surf = add_patch(&fb.b, true, false);
  fb.b.slots[surf].header->subordinate = 'g';
  std::vector<int> solids;
  for (double lo : {0.0, 0.5}) {
    const int part = add_patch(&fb.b, true, false);
    ASSERT_EQ(psurface_trim_u(rec<gco::psurface>(&fb.b, part), lo, lo + 0.5), 0);
    int face = -1;
    const int solid = add_sheet(&fb.b, part, &face);
    ASSERT_GE(solid, 0);
    rec<gco::face>(&fb.b, face)->surfid = surf;
    solids.push_back(solid);
  }
  const int count = fb.b.count;
  ASSERT_EQ(repair_c1_continuity(&fb.b, 0.001, 0.001), 0);
  EXPECT_EQ(fb.b.count, count);
  for (int solid : solids) EXPECT_EQ(bsolid_face_count(rec<gco::bsolid>(&fb.b, solid)), 1);
  const gco::psurface* ps = rec<gco::psurface>(&fb.b, surf);
  EXPECT_NEAR(ps->uknots[0], 0.0, 1e-12);
  EXPECT_NEAR(ps->uknots[ps->ncols + ps->degree_u - 2], 1.0, 1e-12);
}

// A sheet whose u sides have two breaks (double knots at 1/3 and 2/3): each side edge
// becomes three edges through two new vertices, the face's loop lists them in its own order
// (the reversed side last part first) and stays connected, and its uv curves can be rebuilt.
TEST_F(C1Repair, EdgeWithTwoBreaksBecomesThree) {
  facefix::fixture_block fb;
  const std::vector<double> uk = {0, 0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1}, vk = {0, 1};
  std::vector<double> net;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 8; ++c) net.insert(net.end(), {c / 7.0, 1.0 * r, 0.3 * (c % 3) + 0.1 * r, 1.0});
  const double o[3] = {0, 0, 0};
  const int surf = facefix::add_entity(&fb.b, GCO_PSURFACE, 'n',
                                       create_psurface(802, 3, 1, 8, 2, net.data(), 0.0, uk.data(), vk.data(), o,
                                                       0, 0, 0, 0, 0, 0, 0));
  int face = -1;
  ASSERT_GE(add_sheet(&fb.b, surf, &face), 0);
  gco::face* f = rec<gco::face>(&fb.b, face);
  ASSERT_EQ(f->nedges[0], 4);
  const int bottom = f->edgeptr[0], top_edge = f->edgeptr[2];
  // The top side turned to run with u, so that the face uses it reversed.
  {
    gco::edge* e = rec<gco::edge>(&fb.b, top_edge);
    std::swap(e->vertid[0], e->vertid[1]);
    reverse_curve(&fb.b.slots[e->curvid]);
    f->direction[2] = -1;
    ASSERT_EQ(generate_face_edge_data(&fb.b, face, 1e-6, 0), 0);
    f = rec<gco::face>(&fb.b, face);
  }
  for (int side : {bottom, top_edge}) {
    const int first_new = fb.b.count;
    int n = 0;
    ASSERT_EQ(split_edge_at_c2_breaks(&fb.b, side, &n), 0);
    EXPECT_EQ(n, 2);
    // Per cut: edge, vertex, curve.
    EXPECT_EQ(fb.b.count, first_new + 6);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(fb.b.slots[first_new + 3 * k].header->type, GCO_EDGE);
      EXPECT_EQ(fb.b.slots[first_new + 3 * k + 1].header->type, GCO_VERTEX);
      EXPECT_EQ(fb.b.slots[first_new + 3 * k + 2].header->type, GCO_PCURVE);
    }
    f = rec<gco::face>(&fb.b, face);
    std::vector<int> uses(f->edgeptr, f->edgeptr + f->nedges[0]);
    const std::vector<int> parts = {side, first_new, first_new + 3};
    auto at = std::find(uses.begin(), uses.end(), side) - uses.begin();
    if (side == bottom) {
      EXPECT_EQ(std::vector<int>(uses.begin() + at, uses.begin() + at + 3), parts);
    } else {
      ASSERT_GE(at, 2);
      EXPECT_EQ(std::vector<int>(uses.begin() + at - 2, uses.begin() + at + 1),
                (std::vector<int>{first_new + 3, first_new, side}));
    }
    // The new vertices lie on the patch at the breaks u = 1/3 and 2/3.
    for (int k = 0; k < 2; ++k) {
      const double uv[2] = {(k + 1) / 3.0, side == bottom ? 0.0 : 1.0};
      double p[3];
      ASSERT_EQ(eval_surface_points(&fb.b, surf, 1, uv, p), 0);
      const double* v = rec<gco::vertex>(&fb.b, first_new + 3 * k + 1)->org;
      EXPECT_LT(std::hypot(v[0] - p[0], v[1] - p[1], v[2] - p[2]), 1e-9) << k;
    }
  }
  f = rec<gco::face>(&fb.b, face);
  EXPECT_EQ(f->nedges[0], 8);
  int breaks = -1;
  ASSERT_EQ(check_face_vertex_connectivity(&fb.b, face, 0, &breaks), 0);
  EXPECT_EQ(breaks, 0);
  ASSERT_EQ(generate_face_edge_data(&fb.b, face, 1e-6, 0), 0);
  for (int i = 0; i < 8; ++i) EXPECT_NE(rec<gco::face>(&fb.b, face)->edgecurve[i], nullptr);
}

}  // namespace

namespace {

// Closed solids whose faces lie on rational psurfaces (circles as quadratic arcs meeting at
// double knots): after the repair every face keeps clear of the breaks of its surface (Open
// CASCADE's multiplicities), the topology still holds (the cuts across a seam of the sphere
// and the torus close on one vertex), and the volume and area (Open CASCADE's, of the B-rep
// as converted) are kept to 0.1 %.
TEST_F(C1Repair, WholeSolidsKeepTheirVolumeAndArea) {
  const struct {
    const char* name;
    solidfix::solid_fixture (*make)(gco_block*, solidfix::surface_form);
  } cases[] = {
      {"cylinder", solidfix::add_cylinder_solid},
      {"sphere", solidfix::add_sphere_solid},
      {"torus", solidfix::add_torus_solid},
      {"cone", solidfix::add_cone_solid},
      {"bored block", solidfix::add_bored_block},
      {"rounded block", solidfix::add_rounded_block},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    facefix::fixture_block fb;
    const solidfix::solid_fixture s = c.make(&fb.b, solidfix::surface_form::psurface);
    ASSERT_GE(s.solid, 0);
    TopoDS_Shape before;
    std::string why;
    ASSERT_EQ(occtbrep::to_occt_shape(&fb.b, s.solid, 1e-6, &before, &why), 0) << why;
    // Breaks inside a face on a psurface (the discs lie on planes).
    auto spans = [&](int face) {
      const gco::face* f = rec<gco::face>(&fb.b, face);
      return fb.b.slots[f->surfid].header->type == GCO_PSURFACE ? breaks_inside(&fb.b, face) : 0;
    };
    int spanning = 0;
    for (int f : s.faces) spanning += spans(f) > 0;
    ASSERT_GT(spanning, 0);  // the repair has work to do
    const int faces_before = bsolid_face_count(rec<gco::bsolid>(&fb.b, s.solid));
    ASSERT_EQ(check_brep_topology(&fb.b, s.solid), 0);
    testsupport::run_log_capture log;
    ASSERT_EQ(repair_c1_continuity(&fb.b, 0.001, 0.001), 0);
    EXPECT_EQ(log.str(), "");
    const auto* after_rec = rec<gco::bsolid>(&fb.b, s.solid);
    EXPECT_GT(bsolid_face_count(after_rec), faces_before);
    for (int i = 0; i < bsolid_face_count(after_rec); ++i)
      EXPECT_EQ(spans(after_rec->faceid[i]), 0) << after_rec->faceid[i];
    EXPECT_EQ(check_brep_topology(&fb.b, s.solid), 0);
    TopoDS_Shape after;
    ASSERT_EQ(occtbrep::to_occt_shape(&fb.b, s.solid, 1e-6, &after, &why), 0) << why;
    const double v0 = occtbrep::occt_volume(before), a0 = occtbrep::occt_area(before);
    EXPECT_NEAR(occtbrep::occt_volume(after), v0, 1e-3 * std::fabs(v0));
    EXPECT_NEAR(occtbrep::occt_area(after), a0, 1e-3 * a0);
  }
}

// One edge of a sheet names as its face another sheet's face, which does not use it: its
// split is refused before anything changes and both lines name it; an edge after it in the
// block (a wire edge of no face, whose curve has two breaks) is still split.
// A cubic strip whose u sides have a double knot at 0.5; the face and its bottom edge.
int add_strip_with_one_break(gco_block* b, int* bottom) {
  const std::vector<double> uk = {0, 0, 0, 0.5, 0.5, 1, 1, 1}, vk = {0, 1};
  std::vector<double> net;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 6; ++c) net.insert(net.end(), {c / 5.0, 1.0 * r, 0.3 * (c % 3) + 0.1 * r, 1.0});
  const double o[3] = {0, 0, 0};
  const int surf = facefix::add_entity(
      b, GCO_PSURFACE, 'n', create_psurface(802, 3, 1, 6, 2, net.data(), 0.0, uk.data(), vk.data(), o, 0, 0, 0, 0, 0, 0, 0));
  int face = -1;
  if (add_sheet(b, surf, &face) < 0) return -1;
  *bottom = rec<gco::face>(b, face)->edgeptr[0];
  return face;
}
class C1RepairOnAStrip : public C1Repair {
 protected:
  void SetUp() override {
    C1Repair::SetUp();
    face = add_strip_with_one_break(b, &bottom);
    ASSERT_GE(face, 0);
  }
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  int bottom = -1, face = -1;
};

// The bottom edge also closes the loop, run backwards, in place of the left side: a seam
// of the face. Each of its two uses gets its own new use.
TEST_F(C1RepairOnAStrip, ASeamEdgeSplitsBothItsUses) {
  gco::face* f = rec<gco::face>(b, face);
  ASSERT_EQ(f->nedges[0], 4);
  const int right = f->edgeptr[1], top_edge = f->edgeptr[2];
  const int d0 = f->direction[0], d1 = f->direction[1], d2 = f->direction[2];
  f->edgeptr[3] = bottom;
  f->direction[3] = -1;
  gco::edge* e = rec<gco::edge>(b, bottom);
  e->nface = 2;
  e->faceid[0] = e->faceid[1] = face;
  const int first_new = b->count;
  int n = 0;
  ASSERT_EQ(split_edge_at_c2_breaks(b, bottom, &n), 0);
  EXPECT_EQ(n, 1);
  f = rec<gco::face>(b, face);
  EXPECT_EQ(std::vector<int>(f->edgeptr, f->edgeptr + f->nedges[0]),
            (std::vector<int>{bottom, first_new, right, top_edge, first_new, bottom}));
  EXPECT_EQ(std::vector<int>(f->direction, f->direction + f->nedges[0]),
            (std::vector<int>{d0, d0, d1, d2, -1, -1}));
}

// When the new edge cannot be made (here the end vertex does not list the edge), the
// block is left as it was: the curve whole, the face's uses unchanged, no slot taken.
TEST_F(C1RepairOnAStrip, AnEdgeThatCannotBeMadeLeavesCurveAndUsesAlone) {
  gco::edge* e = rec<gco::edge>(b, bottom);
  gco::vertex* v1 = rec<gco::vertex>(b, e->vertid[1]);
  for (int i = 0; i < v1->ncurves; ++i)
    if (v1->edgelist[i] == bottom) v1->edgelist[i] = -7;
  const int count = b->count, npoints = rec<gco::pcurve>(b, e->curvid)->npoints;
  const gco::face* f = rec<gco::face>(b, face);
  const std::vector<int> uses(f->edgeptr, f->edgeptr + f->nedges[0]);
  int n = 0;
  EXPECT_EQ(split_edge_at_c2_breaks(b, bottom, &n), -1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(b->count, count);
  EXPECT_EQ(rec<gco::pcurve>(b, rec<gco::edge>(b, bottom)->curvid)->npoints, npoints);
  f = rec<gco::face>(b, face);
  EXPECT_EQ(std::vector<int>(f->edgeptr, f->edgeptr + f->nedges[0]), uses);
  EXPECT_NE(f->edgecurve[0], nullptr);
}

TEST_F(C1Repair, AnEdgeThatCannotBeSplitIsReportedAndTheOthersGoOn) {
  facefix::fixture_block fb;
  const std::vector<double> uk = {0, 0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1}, vk = {0, 1};
  auto strip = [&](double z) {
    std::vector<double> net;
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 8; ++c) net.insert(net.end(), {c / 7.0, 1.0 * r, z + 0.3 * (c % 3) + 0.1 * r, 1.0});
    const double o[3] = {0, 0, 0};
    return facefix::add_entity(&fb.b, GCO_PSURFACE, 'g',
                               create_psurface(802, 3, 1, 8, 2, net.data(), 0.0, uk.data(), vk.data(), o, 0, 0,
                                               0, 0, 0, 0, 0));
  };
  int face = -1, other = -1;
  ASSERT_GE(add_sheet(&fb.b, strip(0.0), &face), 0);
  ASSERT_GE(add_sheet(&fb.b, strip(5.0), &other), 0);
  const int bad = rec<gco::face>(&fb.b, face)->edgeptr[0];
  gco::edge* e = rec<gco::edge>(&fb.b, bad);
  ASSERT_EQ(e->faceid[0], face);
  e->faceid[0] = other;
  // The wire edge: a cubic with double knots at 1/3 and 2/3 between two vertices of its own.
  const int curve = facefix::add_entity(&fb.b, GCO_PCURVE, 'g', zigzag(3, uk));
  double ends[6];
  const double t[2] = {0.0, 1.0};
  ASSERT_EQ(eval_gco_curve(&fb.b, curve, 2, t, 1, ends), 0);
  const int32_t wire_id = fb.b.count + 2;  // after its two vertices
  const int v0 = facefix::add_entity(&fb.b, GCO_VERTEX, 'g', create_vertex(2300, ends, -1, 1, &wire_id));
  const int v1 = facefix::add_entity(&fb.b, GCO_VERTEX, 'g', create_vertex(2300, ends + 3, -1, 1, &wire_id));
  const int32_t verts[2] = {v0, v1};
  const int wire = facefix::add_entity(&fb.b, GCO_EDGE, 'g', create_edge(2200, curve, 0, nullptr, verts));
  ASSERT_EQ(wire, wire_id);
  ASSERT_GT(wire, bad);
  testsupport::run_log_capture log;
  ASSERT_EQ(repair_c1_continuity(&fb.b, 0.001, 0.001), 0);
  const std::string text = log.str();
  EXPECT_NE(text.find("Error in edge " + std::to_string(bad) + " - face " + std::to_string(other) +
                      " relationship for edge split\n" + "Error: Split failure with Edge gco " +
                      std::to_string(bad) + ". 0 splits performed.\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Split failure with Edge gco " + std::to_string(wire)), std::string::npos) << text;
  // The wire edge keeps its first span and ends at a new vertex at the first break.
  const gco::edge* w = rec<gco::edge>(&fb.b, wire);
  EXPECT_EQ(rec<gco::pcurve>(&fb.b, w->curvid)->npoints, 4);
  EXPECT_NE(w->vertid[1], v1);
}

}  // namespace

namespace {

// The bicubic patch with single knots at 0.5 and 0.75 each way, a knot of u then inserted
// at 0.5 once more (Open CASCADE's knot insertion, the shape unchanged): a double knot the
// geometry does not need.
int add_patch_with_needless_double_knot(gco_block* b) {
  const int plain = add_patch(b, false, false);
  Handle(Geom_BSplineSurface) g = oracle::to_occt_surface(*rec<gco::psurface>(b, plain));
  g->InsertUKnot(0.5, 1, 1e-12, Standard_True);
  std::vector<double> net, uk, vk;
  for (int r = 1; r <= g->NbVPoles(); ++r)
    for (int c = 1; c <= g->NbUPoles(); ++c) {
      const gp_Pnt p = g->Pole(c, r);
      net.insert(net.end(), {p.X(), p.Y(), p.Z(), 1.0});
    }
  auto stored = [](const TColStd_Array1OfReal& k, const TColStd_Array1OfInteger& m) {
    std::vector<double> all;
    for (int i = k.Lower(); i <= k.Upper(); ++i)
      for (int j = 0; j < m(i); ++j) all.push_back(k(i));
    return std::vector<double>(all.begin() + 1, all.end() - 1);
  };
  uk = stored(g->UKnots(), g->UMultiplicities());
  vk = stored(g->VKnots(), g->VMultiplicities());
  const double o[3] = {0, 0, 0};
  return facefix::add_entity(b, GCO_PSURFACE, 'n',
                             create_psurface(802, 3, 3, g->NbUPoles(), g->NbVPoles(), net.data(), 0.0, uk.data(),
                                             vk.data(), o, 0, 0, 0, 0, 0, 0, 0));
}

// The C1 test of a surface: a double knot of a cubic that the geometry bends at fails it in
// either direction; single knots, a single Bezier piece and a double knot the knot removal
// takes out pass; a slot with no psurface cannot be told. The surface tested is left as it
// was.
TEST_F(C1Repair, SurfaceTestFailsOnlyWhereTheRepairWouldCut) {
  facefix::fixture_block fb;
  const struct {
    const char* name;
    int id;
    int want;
  } cases[] = {
      {"double knot in u", add_patch(&fb.b, true, false), 1},
      {"double knot in v", add_patch(&fb.b, false, true), 1},
      {"single knots", add_patch(&fb.b, false, false), 0},
      {"single Bezier", facefix::add_entity(&fb.b, GCO_PSURFACE, 'n', create_psurface(-1)), 0},
      {"needless double knot", add_patch_with_needless_double_knot(&fb.b), 0},
      {"no psurface", facefix::add_entity(&fb.b, GCO_PCURVE, 'n', zigzag(3, {0, 0, 0, 1, 1, 1})), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const gco::psurface* before =
        fb.b.slots[c.id].header->type == GCO_PSURFACE ? rec<gco::psurface>(&fb.b, c.id) : nullptr;
    const int ncols = before ? before->ncols : 0;
    testsupport::run_log_capture log;
    EXPECT_EQ(test_psurface_c1(&fb.b, c.id), c.want);
    EXPECT_EQ(log.str(), "");
    if (before) {
      EXPECT_EQ(rec<gco::psurface>(&fb.b, c.id), before);
      EXPECT_EQ(before->ncols, ncols);
    }
  }
  // The needless knot is one Open CASCADE's surface has, and the repair takes it out.
  const int needless = cases[4].id;
  EXPECT_EQ(oracle::to_occt_surface(*rec<gco::psurface>(&fb.b, needless))->UMultiplicity(2), 2);
  ASSERT_EQ(remove_psurface_knots(rec<gco::psurface>(&fb.b, needless), kC1KnotTolerance, needless), 0);
  EXPECT_EQ(rec<gco::psurface>(&fb.b, needless)->ncols, 6);
}

}  // namespace

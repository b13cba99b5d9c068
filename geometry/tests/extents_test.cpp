// Extents contain the geometry: every box is checked against dense samples of the entity
// (the conic's own closed form, Open CASCADE's evaluation of pcurves and psurfaces), with
// the samples of instanced details carried through the same placements by hand.
#include "geometry/blocks/extents.h"

#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/bsolid.h"
#include "gco/records/comp_crv.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/vertex.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/geometry_services_install.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"

namespace {

// Builds blocks of curves, surfaces, solids, dimensions and nested instances, measures them with
// the extents routines and compares the boxes with points obtained independently. Boxes of conics,
// lines and vertices are held to be tight, while boxes taken from control nets need only contain
// the samples. Instanced geometry is checked by carrying the member samples through the same
// placements with place, innermost first. Tests that install a service or an edge range function
// remove it again, because the installation outlives the block.
constexpr double kPi = 3.14159265358979323846;
using pts = std::vector<std::array<double, 3>>;

// A block with shortcuts for the records these tests build most. Details and groups go in with
// flag 'g', so a block walk passes over them unless something standalone reaches them or a test
// changes the flag to 'n'.
struct model : surftest::surface_block {
  void mark(int id, char kind) {
    attribute_value cell;
    // The value goes into the member that matches the kind. An 'i' and a 'd' group can thus share
    // the marker code, which lets a test show that only the integer one causes a skip.
    if (kind == 'i') cell.i = 7; else cell.d = 7.0;
    attribute_group g;
    g.code = EXTENTS_MARKER_CODE;
    g.name = "MARK";
    g.kind = kind;
    g.count = 1;
    g.cells = &cell;
    b.slots[id].attrs = create_attributes(1900, 1, &g);
  }
  int detail(int type, std::vector<int32_t> ids, char realm = 'm') {
    gco::detail* d = create_detail(type == GCO_GROUP ? 2701 : 2700, (int)ids.size(), ids.data());
    return put(type, d, realm, 0, 'g');
  }
  int ditto(int detail_id, double scale, const double* rot, const double* t) {
    // The twelve numbers are the rotation by rows, then the translation; the scale travels
    // separately and is not multiplied in here.
    double tr[12];
    for (int i = 0; i < 9; ++i) tr[i] = rot[i];
    for (int i = 0; i < 3; ++i) tr[9 + i] = t[i];
    return put(GCO_DITTO, create_ditto(2710, detail_id, scale, tr));
  }
};

// The single-entity routines are given an emptied box to widen; a box left from an earlier check
// would hide a result that is too small.
void empty_box(double* box) { extents_set_empty(box); }

// Counts coordinates outside the box, not points, so a sample off on two axes adds two. One
// assertion at the end keeps a bad box from printing thousands of failures. An empty sample list
// passes.
void expect_contains(const double* box, const pts& samples, double tol, const std::string& what) {
  int outside = 0;
  for (const auto& p : samples)
    for (int i = 0; i < 3; ++i)
      if (p[i] < box[i] - tol || p[i] > box[3 + i] + tol) ++outside;
  EXPECT_EQ(outside, 0) << what;
}

// Each face of the box within tol of the extreme sample.
void expect_tight(const double* box, const pts& samples, double tol, const std::string& what) {
  // The limits start inverted so that the first sample sets both. Comparing them with the box in
  // both directions catches a box that is too wide as well as one that is too small.
  double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (const auto& p : samples)
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(box[i], lo[i], tol) << what << " axis " << i;
    EXPECT_NEAR(box[3 + i], hi[i], tol) << what << " axis " << i;
  }
}

// The default step is fine enough for the 1e-6 tightness checks. Over a full turn it is 2 pi /
// 4000 = 0.00157, so an extreme lies at most 0.000785 from a sample; on a semi-axis of 3 that
// loses about 3 * 0.000785^2 / 2 = 9.2e-7. A much coarser step would fail a correct box.
pts conic_samples(const gco::conic* c, double a, double b, int n = 4000) {
  pts out;
  for (int k = 0; k <= n; ++k) {
    const double t = a + (b - a) * k / n;
    double p[3];
    // Parameters the evaluator refuses are dropped, so the list can be shorter than n + 1.
    if (eval_conic_points(c, 1, &t, 0, p) == 0) out.push_back({p[0], p[1], p[2]});
  }
  return out;
}

// Both ends are included, giving n + 1 points. The parameters must lie in the curve's own range
// for the samples to describe the curve.
pts curve_samples(const Handle(Geom_BSplineCurve) & g, double a, double b, int n = 2000) {
  pts out;
  for (int k = 0; k <= n; ++k) {
    const gp_Pnt p = g->Value(a + (b - a) * k / n);
    out.push_back({p.X(), p.Y(), p.Z()});
  }
  return out;
}

pts surface_samples(const Handle(Geom_BSplineSurface) & g, int n = 60) {
  double u0, u1, v0, v1;
  // Sampling spans the surface's full parameter rectangle, borders included: n = 60 gives 61 * 61
  // = 3721 points.
  g->Bounds(u0, u1, v0, v1);
  pts out;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const gp_Pnt p = g->Value(u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n);
      out.push_back({p.X(), p.Y(), p.Z()});
    }
  return out;
}

// A rotation (rows) turned about z by a, then about x by b.
void rotation(double a, double b, double* M) {
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  const double Rz[9] = {ca, sa, 0, -sa, ca, 0, 0, 0, 1};
  const double Rx[9] = {1, 0, 0, 0, cb, sb, 0, -sb, cb};
  // The product is Rz times Rx. Points are row vectors multiplied from the left, so the factor
  // written first, the turn about z, acts first.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      M[3 * i + j] = 0;
      for (int k = 0; k < 3; ++k) M[3 * i + j] += Rz[3 * i + k] * Rx[3 * k + j];
    }
}

// p (s M) + t, the row convention of dittos.
pts place(const pts& in, double s, const double* M, const double* t) {
  pts out;
  for (const auto& p : in) {
    std::array<double, 3> q;
    // Coordinate j uses column j of M, because the point is a row vector. The scale applies to the
    // turned point but not to the translation.
    for (int j = 0; j < 3; ++j) q[j] = s * (p[0] * M[j] + p[1] * M[3 + j] + p[2] * M[6 + j]) + t[j];
    out.push_back(q);
  }
  return out;
}

// One conic: its kind, its sizes a and b, its angle theta within its own plane and its parameter
// range s to e. The last two angles go to rotation and tip that plane in space. A circle uses
// neither b nor theta, and a parabola does not use b.
struct conic_case {
  char kind;
  double a, b, theta, s, e, turn, tilt;
};

TEST(ConicExtents, ExactExtremesOfEveryKind) {
  const conic_case cases[] = {
      {'a', 2.0, 0.0, 0.0, 0.0, 2 * kPi, 0.0, 0.0},   // full circle
      {'a', 2.0, 0.0, 0.0, 0.0, kPi / 2, 0.0, 0.0},   // quarter: only its ends
      {'a', 1.5, 0.0, 0.0, -2.5, 1.0, 0.7, 1.1},      // tilted, crossing angle 0
      {'a', 1.0, 0.0, 0.0, 4.0, 9.5, 0.3, 0.4},       // angles beyond a turn
      {'e', 3.0, 1.0, 0.8, 0.0, 2 * kPi, 0.4, 0.9},   // turned in its plane
      {'e', 3.0, 1.0, 1.2, 0.3, 2.6, 0.0, 0.0},
      {'h', 1.0, 0.7, 0.5, -1.2, 1.0, 0.6, 0.5},
      {'p', 2.0, 0.0, 0.9, -1.0, 1.7, 0.2, 0.8},      // turning point between samples
  };
  for (const conic_case& k : cases) {
    // The tipped frames matter: with an untilted conic the z extent would be flat, and a mistake
    // in combining the axes could pass unseen.
    double M[9];
    rotation(k.turn, k.tilt, M);
    const double v[3] = {0.5, -1.0, 2.0};
    gco::conic* c = nullptr;
    if (k.kind == 'a') c = create_conic(200, v, k.a, k.s, k.e, M);
    if (k.kind == 'e') c = create_conic(204, v, k.theta, k.a, k.b, k.s, k.e, M);
    if (k.kind == 'h') c = create_conic(206, v, k.theta, k.a, k.b, k.s, k.e, M);
    if (k.kind == 'p') c = create_conic(208, v, k.theta, k.a, k.s, k.e, M);
    ASSERT_NE(c, nullptr);
    model m;
    const int id = m.put(GCO_CONIC, c);
    double box[6];
    empty_box(box);
    extent_conic(&m.b.slots[id], box);
    const pts s = conic_samples(c, k.s, k.e);
    const std::string what = std::string(1, k.kind) + " from " + std::to_string(k.s);
    // Containment is held to 1e-12 because the samples lie on the conic itself; tightness gets
    // 1e-6 because the samples can miss the true extreme.
    expect_contains(box, s, 1e-12, what);
    expect_tight(box, s, 1e-6, what);
    if (k.e - k.s >= 2 * kPi) {  // a whole ellipse: half extents sqrt(A_i^2 + B_i^2)
      const double ct = std::cos(k.theta), st = std::sin(k.theta), b = k.kind == 'a' ? k.a : k.b;
      double C[3];
      // The vertex is stored in the conic's own frame, so the centre in model space is the
      // orientation matrix times the vertex.
      for (int i = 0; i < 3; ++i) C[i] = c->orient[i][0] * v[0] + c->orient[i][1] * v[1] + c->orient[i][2] * v[2];
      for (int i = 0; i < 3; ++i) {
        // Along axis i the ellipse is C + A cos t + B sin t, whose greatest swing is hypot(A, B).
        // For the untilted circle of radius 2, x has A = 2 and B = 0, so the box runs from 0.5 - 2
        // = -1.5 to 2.5.
        const double A = k.a * (c->orient[i][0] * ct + c->orient[i][1] * st);
        const double B = b * (-c->orient[i][0] * st + c->orient[i][1] * ct);
        EXPECT_NEAR(box[3 + i] - C[i], std::hypot(A, B), 1e-12) << what;
        EXPECT_NEAR(C[i] - box[i], std::hypot(A, B), 1e-12) << what;
      }
    }
    // Over a part of the range only that part counts.
    const double r[2] = {k.s + 0.2 * (k.e - k.s), k.s + 0.7 * (k.e - k.s)};
    empty_box(box);
    // For the full circle the range is 0.4 pi to 1.4 pi: it keeps the leftmost point at pi but not
    // the rightmost at 0, so a routine that ignored the range would give too wide a box.
    extent_conic_range(&m.b.slots[id], r, box);
    expect_tight(box, conic_samples(c, r[0], r[1]), 1e-6, what + " range");
  }
}

// A curve or surface with positive weights stays inside the convex hull of its control points, so
// their box contains it, though it may be much wider. That is why nothing here asks for tightness.
TEST(NetExtents, ControlNetsContainPcurvesAndPsurfaces) {
  // The fixed seed makes the random shapes the same on each run. The generator is drawn from in
  // order, so adding a draw changes the shapes that follow.
  std::mt19937 rng(3);
  for (int rational = 0; rational <= 1; ++rational) {
    model m;
    gco::pcurve* pc = oracle::random_nurbs_pcurve(rng, 3, 9, -1.0, 2.0, rational, true);
    gco::psurface* ps = oracle::random_nurbs_psurface(rng, 3, 2, 6, 5, rational, true);
    Handle(Geom_BSplineCurve) gc = oracle::to_occt_curve(*pc);
    Handle(Geom_BSplineSurface) gs = oracle::to_occt_surface(*ps);
    const int c = m.put(GCO_PCURVE, pc), s = m.put(GCO_PSURFACE, ps);
    double box[6];
    empty_box(box);
    extent_pcurve(&m.b.slots[c], box);
    expect_contains(box, curve_samples(gc, gc->FirstParameter(), gc->LastParameter()), 1e-9, "pcurve");
    empty_box(box);
    extent_psurface(&m.b.slots[s], box);
    expect_contains(box, surface_samples(gs), 1e-9, "psurface");

    // A piece of the pcurve: its own control points, inside the whole net's box.
    double whole[6], piece[6];
    empty_box(whole);
    empty_box(piece);
    extent_pcurve(&m.b.slots[c], whole);
    const double r[2] = {-0.3, 0.9};
    extent_pcurve_range(&m.b.slots[c], r, piece);
    expect_contains(piece, curve_samples(gc, r[0], r[1]), 1e-9, "pcurve piece");
    // Control points of a piece lie in the hull of the whole curve's points, so its box cannot
    // reach past the whole one. The comparison has no tolerance.
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(piece[i], whole[i]);
      EXPECT_LE(piece[3 + i], whole[3 + i]);
    }
  }
}

TEST(BlockExtents, ClassOwnerFlagsAndMarker) {
  model m;
  // The cases below select slots by position, so the order of these puts matters: this point is
  // slot 0, the marked one 4 and the plane 6. Inserting a record earlier means changing the ranges
  // in the table.
  const int a = m.put(GCO_POINT, create_point(100, 1.0, 2.0, 3.0));
  m.put(GCO_POINT, create_point(100, -5.0, 0.0, 0.0), 'v', 2);
  m.put(GCO_POINT, create_point(100, 9.0, 9.0, 9.0), 'v', 3);
  m.put(GCO_POINT, create_point(100, 50.0, 0.0, 0.0), 'm', 0, 'g');  // a member, never counted
  const int marked = m.put(GCO_POINT, create_point(100, 0.0, -7.0, 0.0), 'm', 4);
  const int other_kind = m.put(GCO_POINT, create_point(100, 0.0, 0.0, 8.0));
  m.mark(marked, 'i');
  m.mark(other_kind, 'd');
  const double org[3] = {100, 100, 100}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  m.put(GCO_PLANE, create_plane(2500, 0, 0, 1, -100, org, u, v));  // planes add nothing

  struct want {
    char cls;
    int owner, skip, first, end;
    double box[6];
  };
  // An end of 99 lies past the seven slots, so the routine must stop at the block's count. In the
  // first row the three model points (1, 2, 3), (0, -7, 0) and (0, 0, 8) give the box; skipping
  // the marked one raises the lowest y from -7 to 0.
  const want cases[] = {
      {'m', 99, 0, 0, 99, {0, -7, 0, 1, 2, 8}},   // owner ignored for 'm'
      {'m', 0, 1, 0, 99, {0, 0, 3, 1, 2, 8}},     // the 'i' marker skips, a 'd' one not
      {'v', 2, 0, 0, 99, {-5, 0, 0, -5, 0, 0}},
      {'v', 7, 0, 0, 99, {-1, -1, -1, 1, 1, 1}},  // nothing: the unit box
      {'m', 0, 0, 3, 3, {-1, -1, -1, 1, 1, 1}},   // first >= end
      {'m', 0, 0, 6, 7, {-1, -1, -1, 1, 1, 1}},   // planes only
  };
  for (const want& w : cases) {
    double box[6];
    // Finding nothing to measure is not an error: the rows that expect the unit box also return 0.
    ASSERT_EQ(get_range_extents(&m.b, w.first, w.end, w.cls, w.owner, w.skip, box), 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(box[i], w.box[i]) << w.cls << w.owner << " skip " << w.skip;
  }
  // The GCO layer reaches the routine once the geometry layer is installed.
  double box[6];
  install_geometry_layer_services();
  ASSERT_EQ(get_block_extents(m.b.slots, m.b.count, 'v', 3, box), 0);
  EXPECT_EQ(box[0], 9.0);
  EXPECT_EQ(box[5], 9.0);
  // Removes the installed services so that later tests do not run with them by accident.
  install_geometry_services(nullptr);
  (void)a;
}

// A detail of an arc, a pcurve and a group holding a point, instanced by rotated, scaled
// dittos, one of them nested inside a second detail.
TEST(DittoExtents, PlacedMembersStayInside) {
  std::mt19937 rng(9);
  model m;
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, c0[3] = {2, 0, 1};
  gco::conic* arc = surftest::arc(c0, 1.5, x, y, 0.3, 2.8);
  const pts arc_s = conic_samples(arc, 0.3, 2.8);
  const int arc_id = m.put(GCO_CONIC, arc, 'd', 1, 'g');
  gco::pcurve* pc = oracle::random_nurbs_pcurve(rng, 3, 7, 0.0, 1.0, true, false);
  Handle(Geom_BSplineCurve) gc = oracle::to_occt_curve(*pc);
  const pts pc_s = curve_samples(gc, gc->FirstParameter(), gc->LastParameter());
  const int pc_id = m.put(GCO_PCURVE, pc, 'd', 1, 'g');
  const int pt_id = m.put(GCO_POINT, create_point(100, -3.0, 4.0, -2.0), 'd', 1, 'g');
  const int group = m.detail(GCO_GROUP, {pt_id});
  const int d1 = m.detail(GCO_DETAIL, {arc_id, pc_id, group});
  // The expected points before any placement, gathered from the arc, the curve and the point. The
  // point sits in a group, so it also shows that groups inside a detail are followed.
  pts inner = arc_s;
  inner.insert(inner.end(), pc_s.begin(), pc_s.end());
  inner.push_back({-3.0, 4.0, -2.0});

  double R1[9], R2[9];
  rotation(0.7, 0.4, R1);
  rotation(-1.1, 2.0, R2);
  const double t1[3] = {10, -4, 3}, t2[3] = {-2, 7, 1};
  // The second detail holds only this ditto, so geometry reached through ditto2 passes two
  // placements: 2.5, R1 and t1 first, then 0.5, R2 and t2.
  const int ditto1 = m.ditto(d1, 2.5, R1, t1);
  const int d2 = m.detail(GCO_DETAIL, {ditto1});
  const int ditto2 = m.ditto(d2, 0.5, R2, t2);

  double box[6];
  empty_box(box);
  ASSERT_EQ(extents_ditto(&m.b, ditto1, box), 0);
  const pts once = place(inner, 2.5, R1, t1);
  // Only containment is asked, since the curve is measured by its control points, which may reach
  // beyond it.
  expect_contains(box, once, 1e-9, "ditto");
  empty_box(box);
  ASSERT_EQ(extents_ditto(&m.b, ditto2, box), 0);
  expect_contains(box, place(once, 0.5, R2, t2), 1e-9, "nested ditto");

  // Under an outer transform, and through the untransformed walk with the caller mapping.
  gco_transform T;
  // The transform has no separate scale, so the factor 3 is multiplied into its matrix. The
  // expected points pass the same 3 to place as a scale.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) T.m[i][j] = 3.0 * R2[3 * i + j];
  T.t[0] = 1, T.t[1] = 2, T.t[2] = 3;
  empty_box(box);
  ASSERT_EQ(get_ditto_extents(&m.b, ditto1, T, box), 0);
  expect_contains(box, place(once, 3.0, R2, T.t), 1e-9, "ditto under T");
  empty_box(box);
  // Here the box comes back before T is applied: it must contain the points placed by ditto1
  // alone, and mapping it by T is left to the caller. A return of 1 means a detail was measured;
  // the arc's id below gives 0.
  ASSERT_EQ(extents_detail_transformed2(&m.b, d2, T, 0, box), 1);
  expect_contains(box, once, 1e-9, "transformed2");
  EXPECT_EQ(extents_detail_transformed2(&m.b, arc_id, T, 0, box), 0);

  // A ditto in the model counts in the block's box.
  m.b.slots[ditto2].header->subordinate = 'n';
  ASSERT_EQ(get_range_extents(&m.b, 0, m.b.count, 'm', 0, 0, box), 0);
  expect_contains(box, place(once, 0.5, R2, t2), 1e-9, "block");
}

TEST(DittoExtents, CyclesAreReportedAndLeftOut) {
  testlog::captured_log log;
  model m;
  const int p = m.put(GCO_POINT, create_point(100, 1.0, 1.0, 1.0), 'd', 1, 'g');
  const int d = m.detail(GCO_DETAIL, {p});
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, t[3] = {5, 0, 0};
  // The ditto needs the detail's id and the detail must list the ditto, so the loop can only be
  // closed by editing the detail once both exist.
  const int self = m.ditto(d, 1.0, I, t);
  // The detail now holds an instance of itself.
  gco::detail* rec = static_cast<gco::detail*>(m.b.slots[d].record);
  // The id list is a new[] array belonging to the record, so it is released before being replaced,
  // and num_ents must be set to the new length.
  delete[] rec->ent_ids;
  rec->ent_ids = new int32_t[2]{p, self};
  rec->num_ents = 2;
  const int g = m.detail(GCO_GROUP, {p});
  gco::detail* grec = static_cast<gco::detail*>(m.b.slots[g].record);
  delete[] grec->ent_ids;
  grec->ent_ids = new int32_t[3]{p, g, 12345};  // itself, and an id past the block
  grec->num_ents = 3;

  double box[6];
  empty_box(box);
  // A cycle makes the call return -1, yet the members that can be measured still count: the point
  // at x = 1 is placed once by the shift of 5, giving 6. A second pass round the loop would give
  // 11.
  EXPECT_EQ(extents_ditto(&m.b, self, box), -1);
  EXPECT_EQ(box[0], 6.0);  // the point, placed once
  empty_box(box);
  EXPECT_EQ(extents_detail_all(&m.b, g, box), -1);
  EXPECT_EQ(box[3], 1.0);
  EXPECT_NE(log.text().find("contains itself"), std::string::npos);
  double untouched[6] = {7, 7, 7, 7, 7, 7};
  // Made standalone so that the block walk reaches the cycle. Unlike the single-entity calls
  // above, the block routine must leave the caller's box unchanged when it fails.
  m.b.slots[self].header->subordinate = 'n';
  EXPECT_EQ(compute_block_extents(m.b.slots, m.b.count, 'm', 0, untouched), -1);
  EXPECT_EQ(untouched[0], 7.0);
}

int range_half(gco_block*, int, double range[2]) {
  range[0] = 0.0;
  range[1] = 0.5;
  return 0;
}

TEST(TopologyExtents, FacesSolidsAndEdges) {
  std::mt19937 rng(4);
  model m;
  const double x[3] = {0, 1, 0}, y[3] = {0, 0, 1}, c0[3] = {1, 0, 0};
  gco::conic* arc = surftest::arc(c0, 2.0, x, y, -1.0, 2.0);
  const pts arc_s = conic_samples(arc, -1.0, 2.0);
  const int arc_id = m.put(GCO_CONIC, arc, 'm', 0, 'g');
  gco::pcurve* pc = oracle::random_nurbs_pcurve(rng, 2, 6, 0.0, 1.0, false, false);
  Handle(Geom_BSplineCurve) gc = oracle::to_occt_curve(*pc);
  const int pc_id = m.put(GCO_PCURVE, pc, 'm', 0, 'g');
  const int32_t nofaces[2] = {-1, -1}, verts[2] = {0, 0};
  // Flag 'g' on the curves, edges and face leaves the solid as the one standalone entity, so the
  // block box can only come by way of solid, face, edge and curve.
  const int e1 = m.put(GCO_EDGE, create_edge(2200, arc_id, 1, nofaces, verts), 'm', 0, 'g');
  const int e2 = m.put(GCO_EDGE, create_edge(2200, pc_id, 1, nofaces, verts), 'm', 0, 'g');
  gco::face* f = create_face(2100, 0, 0, 1, 4, 1);
  f->nedges[0] = 4;
  // Entries 0 and -3 name no edge. The face walk has to pass over both and still reach e2 in the
  // last place; stopping at the first would lose the pcurve.
  f->edgeptr[0] = e1, f->edgeptr[1] = 0, f->edgeptr[2] = -3, f->edgeptr[3] = e2;
  const int face = m.put(GCO_FACE, f, 'm', 0, 'g');
  const int32_t nf[1] = {1}, fid[1] = {face};
  const int solid = m.put(GCO_BSOLID, create_bsolid(2400, 1, 1, nf, fid));

  pts all = arc_s;
  const pts pc_s = curve_samples(gc, gc->FirstParameter(), gc->LastParameter());
  all.insert(all.end(), pc_s.begin(), pc_s.end());
  double box[6];
  ASSERT_EQ(get_range_extents(&m.b, 0, m.b.count, 'm', 0, 0, box), 0);
  expect_contains(box, all, 1e-9, "solid");
  empty_box(box);
  get_bsolid_extents(&m.b, solid, box);
  expect_contains(box, all, 1e-9, "get_bsolid_extents");

  // An edge over the range the B-rep layer gives; the whole curve without it.
  install_edge_param_range(range_half);
  empty_box(box);
  extent_edge(&m.b, e2, box);
  // The pcurve is only tested for containment because its box comes from control points; the arc
  // below has exact extremes and is tested for tightness too.
  expect_contains(box, curve_samples(gc, 0.0, 0.5), 1e-9, "edge range");
  empty_box(box);
  extent_edge(&m.b, e1, box);
  expect_tight(box, conic_samples(arc, 0.0, 0.5), 1e-6, "arc edge range");
  // With the range function gone the arc edge must fall back to its whole curve, -1 to 2. Removing
  // it also keeps it from reaching later tests.
  install_edge_param_range(nullptr);
  empty_box(box);
  extent_edge(&m.b, e1, box);
  expect_tight(box, arc_s, 1e-6, "arc edge whole");
}

TEST(DraftingExtents, TextRectangleAndGraphicsInModelSpace) {
  struct just {
    char h, v;
    double x0, y0, x1, y1;  // box of a line of 4 characters of width 0.5, height 1 at (10, 20)
  };
  // The line is 4 * 0.5 = 2 wide and 1 high. Centred on (10, 20) it spans x 9 to 11 and y 19.5 to
  // 20.5; right and top place it left of and below the origin. The unknown letter 'x' leaves just
  // the origin point.
  const just cases[] = {{'c', 'm', 9, 19.5, 11, 20.5},
                        {'l', 'b', 10, 20, 12, 21},
                        {'r', 't', 8, 19, 10, 20},
                        {'x', 'm', 10, 20, 10, 20}};
  for (const just& j : cases) {
    model m;
    gco::dimension2* d = create_dimension2(0);
    d->ntext = 1;
    d->text = new gco::Gco_char_block2*[1]{new gco::Gco_char_block2};
    gco::Gco_char_block2* tb = d->text[0];
    tb->params.justification = j.h;
    tb->params.vjustification = j.v;
    tb->origin[0] = 10, tb->origin[1] = 20, tb->origin[2] = 0;
    tb->nstxt = 1;
    tb->stxt = new gco::stxt*[1]{new gco::stxt};
    tb->stxt[0]->string = new gco::dim2_string;
    tb->stxt[0]->string->nchars = 4;
    // Marks the line's own origin as the one in use; it is given the same (10, 20) as the text
    // block.
    tb->stxt[0]->origin_in_use = 1;
    tb->stxt[0]->origin = {10, 20};
    tb->stxt[0]->params.width = 0.5;
    tb->stxt[0]->params.height = 1.0;
    for (int i = 0; i < 3; ++i) tb->orient[i][i] = 1.0;
    const int id = m.put(GCO_DIMENSION2, d, 'd', 1);
    double box[6];
    empty_box(box);
    extents_dimension2(&m.b.slots[id], box);
    EXPECT_EQ(box[0], j.x0) << j.h << j.v;
    EXPECT_EQ(box[1], j.y0) << j.h << j.v;
    EXPECT_EQ(box[3], j.x1) << j.h << j.v;
    EXPECT_EQ(box[4], j.y1) << j.h << j.v;
  }
  // A line graphic in the plane of the first text, turned to stand in x-z at depth 2.
  model m;
  gco::dimension2* d = create_dimension2(0);
  d->ntext = 1;
  d->text = new gco::Gco_char_block2*[1]{new gco::Gco_char_block2};
  d->text[0]->origin[2] = 2.0;
  const double O[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};  // (x, y, z) -> (x, z, y)
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) d->text[0]->orient[i][k] = O[i][k];
  d->ngraphics = 1;
  d->graphics = new gco::graphics*[1]{new gco::graphics};
  // Sub type 0 selects the line member of the graphic, so dim_line is the member that must be
  // filled.
  d->graphics[0]->sub_type = 0;
  d->graphics[0]->dim_graphics.dim_line = {{1, 3}, {4, 5}};
  const int id = m.put(GCO_DIMENSION2, d, 'd', 1);
  double box[6];
  empty_box(box);
  extents_dimension2_3d(&m.b.slots[id], box);
  // The line's ends take the text's depth of 2 and then swap y and z: (1, 3, 2) becomes (1, 2, 3)
  // and (4, 5, 2) becomes (4, 2, 5).
  const double expect[6] = {1, 2, 3, 4, 2, 5};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(box[i], expect[i]) << i;
}

// A B-rep box from lo to hi: eight vertices, twelve line edges, six faces of four edges and
// the solid (standalone 'n' or a member 'g'); its corners are appended to corners.
int box_solid(model& m, const double* lo, const double* hi, char realm, char sub, pts* corners) {
  int v[8];
  double c[8][3];
  for (int k = 0; k < 8; ++k) {
    // Bit i of the vertex number selects hi or lo on axis i. Vertex 5, binary 101, is high in x
    // and z and low in y.
    for (int i = 0; i < 3; ++i) c[k][i] = (k >> i) & 1 ? hi[i] : lo[i];
    v[k] = m.put(GCO_VERTEX, create_vertex(2300, c[k], 0, 0, nullptr), realm, 1, 'g');
    corners->push_back({c[k][0], c[k][1], c[k][2]});
  }
  struct ends { int a, b, id; };
  std::vector<ends> edges;
  for (int k = 0; k < 8; ++k)
    for (int bit : {1, 2, 4}) {
      // An edge is made only from the end whose bit is clear, so it appears once: from vertex 5
      // the only one is to 7. Eight vertices with three bits give 24 pairs, halved to 12 edges.
      if (k & bit) continue;
      const int line = m.put(GCO_STRING, surftest::line(c[k], c[k | bit]), realm, 1, 'g');
      const int32_t nf[2] = {-1, -1}, vv[2] = {v[k], v[k | bit]};
      edges.push_back({k, k | bit, m.put(GCO_EDGE, create_edge(2200, line, 0, nf, vv), realm, 1, 'g')});
    }
  std::vector<int32_t> faces;
  for (int bit : {1, 2, 4})
    for (int side : {0, bit}) {
      gco::face* f = create_face(2100, 0, 0, 1, 4, 1);
      f->nedges[0] = 4;
      int n = 0;
      // A face takes the edges whose two ends both lie on its side. For bit 1 and side 1 the
      // vertices are 1, 3, 5 and 7, joined by exactly four edges, which fills the slots the face
      // was created with.
      for (const ends& e : edges)
        if ((e.a & bit) == side && (e.b & bit) == side) f->edgeptr[n++] = e.id;
      faces.push_back(m.put(GCO_FACE, f, realm, 1, 'g'));
    }
  const int32_t nf[1] = {6};
  return m.put(GCO_BSOLID, create_bsolid(2400, 1, 1, nf, faces.data()), realm, realm == 'm' ? 0 : 1, sub);
}

// A composite curve of two lines through a, b and c (members 'g').
int two_line_curve(model& m, const double* a, const double* b, const double* c, char realm, pts* points) {
  // A braced list is evaluated left to right, so the two lines enter the block in path order and
  // ids follows the curve from a through b to c.
  const int32_t ids[2] = {m.put(GCO_STRING, surftest::line(a, b), realm, 1, 'g'),
                          m.put(GCO_STRING, surftest::line(b, c), realm, 1, 'g')};
  const int32_t dirs[2] = {1, 1}, cont[2] = {0, 0};
  for (const double* p : {a, b, c}) points->push_back({p[0], p[1], p[2]});
  return m.put(GCO_COMP_CRV, create_comp_crv(3700, 2, ids, dirs, cont, 0, 1e-6), realm, 1, 'g');
}

// Compares with the exact box of the points in both directions. This suits only geometry whose
// extremes are vertices or line ends; curved members would need samples and a wider tolerance.
void expect_box(const double* box, const pts& points, const std::string& what) {
  double want[6];
  extents_set_empty(want);
  for (const auto& p : points) extents_add_point_v(p.data(), want);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], want[i], 1e-12) << what << " " << i;
}

// A standalone solid, a group of a solid and a composite curve, and a ditto of a detail
// holding a solid and a group: every box is the box of the vertices and line ends it
// reaches, the ditto's placed by hand. Slot ids are not slot indices, so an entity reached
// through its slot id in place of its gco id is missed.
TEST(BlockExtents, SolidGroupAndDittoBoxesAreTheirVerticesBoxes) {
  model m;
  pts solid_a, group_g, detail_d;
  const double a0[3] = {1, -2, 0.5}, a1[3] = {3, 1, 4.5};
  const int solid = box_solid(m, a0, a1, 'm', 'n', &solid_a);

  const double b0[3] = {5, 0, 0}, b1[3] = {6, 1, 1};
  // Being a member, this solid counts in the block's box only through the group, which is made
  // standalone below.
  const int solid_b = box_solid(m, b0, b1, 'm', 'g', &group_g);
  const double p0[3] = {-4, 0, 0}, p1[3] = {-3, 5, 0}, p2[3] = {-3, 5, -1};
  const int curve_g = two_line_curve(m, p0, p1, p2, 'm', &group_g);
  const int group = m.detail(GCO_GROUP, {solid_b, curve_g}, 'm');
  m.b.slots[group].header->subordinate = 'n';

  const double c0[3] = {0, 0, 0}, c1[3] = {1, 2, 3};
  const int solid_c = box_solid(m, c0, c1, 'd', 'g', &detail_d);
  const double q0[3] = {0, 0, -1}, q1[3] = {2, 0, -1}, q2[3] = {2, -1, -1};
  const int curve_h = two_line_curve(m, q0, q1, q2, 'd', &detail_d);
  const int group_h = m.detail(GCO_GROUP, {curve_h}, 'd');
  const int detail = m.detail(GCO_DETAIL, {solid_c, group_h}, 'd');
  const double R[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}, t[3] = {10, 0, 0};  // a quarter turn about z
  const int ditto = m.ditto(detail, 2.0, R, t);
  // The quarter turn sends (x, y, z) to (-y, x, z). Corner (1, 2, 3) becomes (-2, 1, 3), doubles
  // to (-4, 2, 6) and shifts to (6, 2, 6).
  const pts placed = place(detail_d, 2.0, R, t);

  // Guards the premise of the test: if a slot's id equalled its index, mixing up the two kinds of
  // id could go unnoticed.
  for (int i = 0; i < m.b.count; ++i) ASSERT_NE(m.b.slots[i].id, i);

  double box[6];
  empty_box(box);
  get_bsolid_extents(&m.b, solid, box);
  expect_box(box, solid_a, "solid");
  empty_box(box);
  ASSERT_EQ(extents_detail_all(&m.b, group, box), 0);
  expect_box(box, group_g, "group");
  empty_box(box);
  ASSERT_EQ(extents_ditto(&m.b, ditto, box), 0);
  expect_box(box, placed, "ditto");
  empty_box(box);
  // This routine and get_ditto_extents2 return 1 on success, where the two calls before them
  // return 0. Here the detail's own points are expected, without the ditto's placement.
  ASSERT_EQ(extents_detail_transformed2(&m.b, detail, gco_transform{}, 0, box), 1);
  expect_box(box, detail_d, "detail, transformed2");
  empty_box(box);
  ASSERT_EQ(get_ditto_extents2(&m.b, ditto, gco_transform{}, box), 1);
  expect_box(box, placed, "ditto, transformed2");

  pts all = solid_a;
  all.insert(all.end(), group_g.begin(), group_g.end());
  all.insert(all.end(), placed.begin(), placed.end());
  // The box is (-4, -2, -2) to (12, 5, 6). The solid alone supplies the lowest y, the group the
  // lowest x and highest y, and the ditto the highest x and both z limits, so losing one of the
  // three would show.
  ASSERT_EQ(get_range_extents(&m.b, 0, m.b.count, 'm', 0, 0, box), 0);
  expect_box(box, all, "block");
  // There is no pcurve in this block, so sampling has nothing to refine and the result must match
  // the plain routine's.
  ASSERT_EQ(compute_block_extents_sampled(m.b.slots, m.b.count, 'm', 0, box), 0);
  expect_box(box, all, "block, sampled");
}

}  // namespace

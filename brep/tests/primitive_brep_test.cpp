// Closed-surface, offset and projection primitives to B-rep through their entries: each
// psol in a block whose slot ids differ from its gco ids, each solid in its slot layout,
// passing the link and distance check and Open CASCADE's validity with its volume in closed
// form. Then the seam snaps, the spreading of collapsed boundary spans, the refusals with
// their resets, the link check's reports and the sliver removal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "brep/prep/primitive_brep.h"
#include "brep/shapes/primitives_scratch.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "support/block_builders.h"
#include "support/check_fixtures.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/log_capture.h"
#include "support/sweep_solid_check.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Clamped Bezier-form knots of `spans` unit spans of degree d (stored convention).
std::vector<double> bezier_knots(int spans, int d) {
  std::vector<double> k;
  for (int g = 0; g <= spans; ++g)
    for (int r = 0; r < d; ++r) k.push_back(g);
  return k;
}

gco::psurface* make_surface(int p, int q, int nc, int nr, const std::vector<double>& pts,
                            const std::vector<double>& uk, const std::vector<double>& vk,
                            int rational) {
  const double origin[3] = {0, 0, 0};
  return create_psurface(802, p, q, nc, nr, pts.data(), 0.0, uk.data(), vk.data(), origin, 0, 0,
                         rational, 0, 0, 0, 0);
}

// Circle of radius r about z in four rational quadratic spans (9 points, first = last).
std::vector<double> circle(double r) {
  std::vector<double> c;
  const double w = std::cos(kPi / 4);
  for (int k = 0; k < 9; ++k) {
    const double a = k * kPi / 4, rad = k % 2 ? r / w : r;
    c.insert(c.end(), {rad * std::cos(a), rad * std::sin(a), k % 2 ? w : 1.0});
  }
  return c;
}

// Cylinder of radius r from z = 0 to len: closed in u (the circle along each row) or,
// around_v, closed in v (the circle down each column).
gco::psurface* cylinder(double r, double len, bool around_v) {
  const std::vector<double> c = circle(r);
  std::vector<double> pts;
  if (!around_v) {
    for (double z : {0.0, len})
      for (int k = 0; k < 9; ++k) pts.insert(pts.end(), {c[3 * k], c[3 * k + 1], z, c[3 * k + 2]});
    return make_surface(2, 1, 9, 2, pts, bezier_knots(4, 2), bezier_knots(1, 1), 1);
  }
  for (int k = 0; k < 9; ++k)
    for (double z : {0.0, len}) pts.insert(pts.end(), {c[3 * k], c[3 * k + 1], z, c[3 * k + 2]});
  return make_surface(1, 2, 2, 9, pts, bezier_knots(1, 1), bezier_knots(4, 2), 1);
}

// The primitive, its base entities and a point in slot 0, in one block (slot ids 100 + gco
// id, so an id taken for a gco id names the wrong slot).
struct prim_block {
  blocks::owned_block ob;
  int psol = -1;
  gco_block* b() { return &ob.b; }
  prim_block() { blocks::add_point(b(), 9, 9, 9); }
  int add_psol(int kind, void* sub) {
    gco::psol* p = create_psol(2600, kind);
    p->prim = sub;
    psol = blocks::add_entity(b(), GCO_PSOL, 'n', p);
    return psol;
  }
  const gco_slot* slot() { return &b()->slots[psol]; }
  char subordinate(int id) { return b()->slots[id].header->subordinate; }
};

int add_close(prim_block* pb, gco::psurface* s) {
  const int id = blocks::add_entity(pb->b(), GCO_PSURFACE, 'g', s);
  gco::pclos* pc = create_pclos(0);
  pc->close_ref = id;
  pb->add_psol(11, pc);
  return id;
}
int add_offset(prim_block* pb, int base, double o1, double o2) {
  gco::pofst* po = create_pofst(0);
  po->sheet_id = base;
  po->offset1 = o1;
  po->offset2 = o2;
  return pb->add_psol(12, po);
}

// A square face of side a in z = 0 on a plane with string edges and vertices; uv curves
// straight lines, or none.
int add_square_face(gco_block* b, double a, bool with_uv) {
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int plane = blocks::add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, org, u, v));
  const double c[4][3] = {{0, 0, 0}, {a, 0, 0}, {a, a, 0}, {0, a, 0}};
  int verts[4], edges[4];
  for (int i = 0; i < 4; ++i)
    verts[i] = blocks::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, c[i], 0, 0, nullptr));
  for (int i = 0; i < 4; ++i) {
    const double xyz[6] = {c[i][0], c[i][1], 0, c[(i + 1) % 4][0], c[(i + 1) % 4][1], 0};
    const int curve = blocks::add_entity(b, GCO_STRING, 'g', create_string({{301, 2, xyz}}));
    const int32_t fs[1] = {0}, vs[2] = {verts[i], verts[(i + 1) % 4]};
    edges[i] = blocks::add_entity(b, GCO_EDGE, 'g', create_edge(2200, curve, 1, fs, vs));
  }
  gco::face* f = create_face(2100, 0, plane, 1, 4, 1);
  f->nedges[0] = 4;
  for (int i = 0; i < 4; ++i) {
    f->edgeptr[i] = edges[i];
    f->direction[i] = 1;
    if (!with_uv) continue;
    const double pts[8] = {c[i][0], c[i][1], 0, 1, c[(i + 1) % 4][0], c[(i + 1) % 4][1], 0, 1};
    const double knots[2] = {0, 1}, ext[2] = {0, 1}, o[3] = {0, 0, 0};
    f->edgecurve[i] = create_pcurve(702, 1, 2, pts, knots, o, 0, ext, 0, 0, 0, 0, 0);
  }
  const int face = blocks::add_entity(b, GCO_FACE, 'g', f);
  for (int e : edges) static_cast<gco::edge*>(b->slots[e].record)->faceid[0] = face;
  for (int i = 0; i < 4; ++i) {
    auto* vx = static_cast<gco::vertex*>(b->slots[verts[i]].record);
    vx->ncurves = 2;
    vx->edgelist = new int32_t[2]{edges[i], edges[(i + 3) % 4]};
  }
  return face;
}

struct scratch_solid {
  gco_block b;
  ~scratch_solid() { scratch::release(&b); }
};

// The whole-solid checks: layout size and face count, the link check silent, Open CASCADE.
void expect_sound(gco_block* b, int slots, int faces, double volume, double vol_tol,
                  double size, int euler = 2) {
  ASSERT_EQ(b->count, slots);
  ASSERT_EQ(gco_slot_type(b, 0), GCO_BSOLID);
  const auto* bs = static_cast<const gco::bsolid*>(b->slots[0].record);
  EXPECT_EQ(bsolid_face_count(bs), faces);
  for (int k = 0; k < faces; ++k) EXPECT_EQ(bs->faceid[k], 2 * k + 2);
  {
    testlog::captured_log log;
    EXPECT_EQ(check_brep_solid(b, 0), 0);
    EXPECT_EQ(log.text().find("Error"), std::string::npos) << log.text();
  }
  const sweepcheck::solid_report r = sweepcheck::check_solid(b, 0, size);
  EXPECT_EQ(r.topology, 0);
  EXPECT_EQ(r.euler, euler);
  EXPECT_EQ(r.inward_faces, 0);
  ASSERT_TRUE(r.converted) << r.why;
  EXPECT_TRUE(r.valid);
  EXPECT_NEAR(r.volume, volume, vol_tol);
}

class PrimitiveBrep : public ::testing::Test {
 protected:
  void SetUp() override {
    freshrun::reset_run();
    install_layer_services();
  }
};

// ---------------------------------------------------------------------------------------
// The entries' solids.

TEST_F(PrimitiveBrep, CloseTubeSnapsItsSeamAndHas25Slots) {
  for (const bool around_v : {false, true}) {
    SCOPED_TRACE(around_v ? "closed in v" : "closed in u");
    prim_block pb;
    gco::psurface* s = cylinder(2, 3, around_v);
    // The seam is open by 0.05: within the 0.1 mm of the match, which closes it on the
    // caller's surface.
    double* last[2];
    for (int k = 0; k < 2; ++k) {
      last[k] = around_v ? s->rows[8] + 4 * k : s->rows[k] + 4 * 8;
      last[k][0] += 0.05;
    }
    const int id = add_close(&pb, s);
    scratch_solid out;
    ASSERT_EQ(close_prim_to_brep(pb.slot(), pb.b(), &out.b), 0);
    EXPECT_EQ(last[0][0], 2.0);
    EXPECT_EQ(last[1][0], 2.0);
    EXPECT_EQ(out.b.slots[0].id, 0);
    EXPECT_EQ(out.b.slots[0].header->subordinate, 'n');
    EXPECT_EQ(out.b.slots[5].header->subordinate, 'g');
    EXPECT_EQ(out.b.slots[5].header->layer, pb.slot()->header->layer);
    expect_sound(&out.b, 25, 4, kPi * 4 * 3, 1e-6 * kPi * 12, 4);
    EXPECT_EQ(pb.subordinate(id), 'g');
  }
}

// A degree-2 arch over [0, 2] in y = 0, its height peaking at h / 2: run to the line y = 1
// (two curved planar sides, two straight: p = 2, z = 0) it bounds (2/3) 2 (h / 2) x 1; run
// to the apex (1, 1, 0) (one curved side, two straight, one collapsed: p = 1, z = 1) a cone
// of a third of that. Faces p - z + 3, slots 4p - 7z + 21.
TEST_F(PrimitiveBrep, ClosePatchHasPMinusZPlus3Faces) {
  const double h = 1.5, area = 2.0 / 3.0 * 2 * (h / 2);
  for (const bool apex : {false, true}) {
    SCOPED_TRACE(apex ? "collapsed side" : "no collapsed side");
    prim_block pb;
    std::vector<double> pts;
    for (int k = 0; k < 3; ++k) pts.insert(pts.end(), {double(k), 0.0, k == 1 ? h : 0.0, 1.0});
    for (int k = 0; k < 3; ++k)
      pts.insert(pts.end(), {apex ? 1.0 : double(k), 1.0, !apex && k == 1 ? h : 0.0, 1.0});
    add_close(&pb, make_surface(2, 1, 3, 2, pts, {0, 0, 1, 1}, {0, 1}, 0));
    scratch_solid out;
    ASSERT_EQ(close_prim_to_brep(pb.slot(), pb.b(), &out.b), 0);
    const int p = apex ? 1 : 2, z = apex ? 1 : 0;
    expect_sound(&out.b, 4 * p - 7 * z + 21, p - z + 3, apex ? area / 3 : area, 1e-9, 2);
  }
}

// Area of the quadratic interpolant's sector of n spans of sweep s at radius rho (what an
// offset of a circle is fitted to).
double fitted_sector(double rho, int n, double s) {
  const double deficit = 0.5 * (s - std::sin(s)) - 4.0 / 3.0 * std::sin(0.5 * s) * (1 - std::cos(0.5 * s));
  return rho * rho * (0.5 * n * s - n * deficit);
}

TEST_F(PrimitiveBrep, OffsetPsurfaceSlotsFollowItsClosure) {
  struct offset_case {
    const char* name;
    gco::psurface* base;
    double o1, o2;
    int b, c, slots, faces;
    double volume, tol;
    int euler;  // 0 for a hollow tube
  };
  std::vector<double> flat = {0, 0, 0, 1, 2, 0, 0, 1, 0, 3, 0, 1, 2, 3, 0, 1};
  const double q = kPi / 2;
  std::vector<offset_case> cases = {
      // Open, b = c = 1: 14b + 14bc + 14c + 3 = 45 slots, 2b + 2bc + 2c = 6 faces.
      {"open", make_surface(1, 1, 2, 2, flat, {0, 1}, {0, 1}, 0), 0.0, 0.5, 1, 1, 45, 6, 3.0,
       1e-9, 2},
      // Closed in v, b = 1, c = 4: 14bc + 14c + 1 = 113 slots, 2bc + 2c = 16 faces; S2 is
      // the base (offset 0), S1 the fit of radius 2.5.
      {"closed in v", cylinder(2, 3, true), -0.5, 0.0, 1, 4, 113, 16,
       3 * (fitted_sector(2.5, 4, q) - kPi * 4), 1e-3, 0},
      // Closed in u, b = 4, c = 1: 14b + 14bc + 1 = 113 slots, 2b + 2bc = 16 faces.
      {"closed in u", cylinder(2, 3, false), 0.2, 0.7, 4, 1, 113, 16,
       3 * (fitted_sector(2.7, 4, q) - fitted_sector(2.2, 4, q)), 1e-3, 0},
  };
  // The tube round v says so; the tube round u is closed in fact, its flags unset.
  cases[1].base->vclosed = 1;
  for (const offset_case& c : cases) {
    SCOPED_TRACE(c.name);
    prim_block pb;
    const int base = blocks::add_entity(pb.b(), GCO_PSURFACE, 'g', c.base);
    add_offset(&pb, base, c.o1, c.o2);
    scratch_solid out;
    ASSERT_EQ(offset_prim_to_brep(pb.slot(), pb.b(), 5e-6, &out.b), 0);
    expect_sound(&out.b, c.slots, c.faces, c.volume, c.tol, 3, c.euler);
    EXPECT_EQ(c.base->uclosed, c.c == 1 && c.b == 4 ? 1 : 0);
  }
}

// A square on a plane, e = 4: 10e + 5 = 45 slots, e + 2 faces, area x thickness; the caps'
// slots carry the plane's and the face's slot ids. Without uv curves the face gets simple
// ones for the build, and its own (none) back.
TEST_F(PrimitiveBrep, OffsetFaceIsAreaTimesThickness) {
  for (const bool with_uv : {true, false}) {
    SCOPED_TRACE(with_uv ? "uv curves given" : "no uv curves");
    prim_block pb;
    const int face = add_square_face(pb.b(), 2, with_uv);
    add_offset(&pb, face, -0.25, 0.5);
    auto* f = gco_record_of<gco::face>(pb.b(), face, GCO_FACE);
    const int32_t* kept = f->edgeptr;
    scratch_solid out;
    ASSERT_EQ(offset_prim_to_brep(pb.slot(), pb.b(), 5e-6, &out.b), 0);
    EXPECT_EQ(f->edgeptr, kept);
    for (int u = 0; u < 4; ++u) EXPECT_EQ(f->edgecurve[u] != nullptr, with_uv);
    EXPECT_EQ(pb.b()->slots[face].id, 100 + face);
    EXPECT_EQ(out.b.slots[1].id, 100 + f->surfid);
    EXPECT_EQ(out.b.slots[3].id, 100 + f->surfid);
    EXPECT_EQ(out.b.slots[2].id, 100 + face);
    EXPECT_EQ(out.b.slots[4].id, 100 + face);
    // Simple uv curves are polylines: one side face per segment, 10 slots each.
    const int pieces = with_uv ? 4 : (out.b.count - 5) / 10;
    if (!with_uv) {
      EXPECT_GT(pieces, 4);
    }
    expect_sound(&out.b, 10 * pieces + 5, pieces + 2, 4 * 0.75, 1e-9, 2);
  }
}

// The square projected along (0.3, 0, -1) onto z = -2: e = a = s = 4, 3e + 4a + 3s + 5 = 45
// slots, a + 2 faces, area x height; slot 0 keeps the psol's id.
TEST_F(PrimitiveBrep, ProjectionIsAreaTimesHeight) {
  prim_block pb;
  const int face = add_square_face(pb.b(), 2, true);
  gco::pproj* pp = create_pproj(0);
  pp->proj_ref = face;
  const double V[3] = {0.3, 0, -1}, frame[9] = {0, 0, -2, 1, 0, 0, 0, 1, 0};
  for (int j = 0; j < 3; ++j) pp->direction[j] = V[j];
  for (int j = 0; j < 9; ++j) pp->frame[j] = frame[j];
  pb.add_psol(13, pp);
  scratch_solid out;
  ASSERT_EQ(project_prim_to_brep(pb.slot(), pb.b(), &out.b), 0);
  EXPECT_EQ(out.b.slots[0].id, 100 + pb.psol);
  expect_sound(&out.b, 45, 6, 4 * 2, 1e-9, 2);
}

// ---------------------------------------------------------------------------------------
// Refusals.

TEST_F(PrimitiveBrep, RefusalsSayWhyAndResetTheBase) {
  {
    SCOPED_TRACE("patch with two collapsed sides");
    prim_block pb;
    // A degree-2 patch whose rows 0 and 2 collapse to points: a lens.
    std::vector<double> pts;
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k)
        pts.insert(pts.end(), {r == 1 ? double(k) : 1.0, double(r), r == 1 && k == 1 ? 1.0 : 0.0, 1});
    const int id = add_close(&pb, make_surface(2, 2, 3, 3, pts, {0, 0, 1, 1}, {0, 0, 1, 1}, 0));
    testlog::captured_log log;
    scratch_solid out;
    EXPECT_EQ(close_prim_to_brep(pb.slot(), pb.b(), &out.b), -1);
    EXPECT_EQ(out.b.slots, nullptr);
    EXPECT_NE(log.text().find("Close primitive surface has 2 zero length edges\n"
                              "This construction is not supported\n"),
              std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find("Close surface gco id " + std::to_string(id) + " reset to normal"),
              std::string::npos);
    EXPECT_EQ(pb.subordinate(id), 'n');
  }
  {
    SCOPED_TRACE("offset of a point");
    prim_block pb;
    add_offset(&pb, 0, 0, 1);
    testlog::captured_log log;
    scratch_solid out;
    EXPECT_EQ(offset_prim_to_brep(pb.slot(), pb.b(), 5e-6, &out.b), -1);
    EXPECT_NE(log.text().find("Error - cannot create offset solid from type 1\n"), std::string::npos);
  }
  {
    SCOPED_TRACE("offset surface that cannot be made");
    prim_block pb;
    // Unclamped knots: no chain of Bezier patches, so no offset.
    std::vector<double> pts;
    for (double y : {0.0, 1.0})
      for (int k = 0; k < 4; ++k) pts.insert(pts.end(), {double(k), y, k % 2 ? 0.5 : 0.0, 1});
    const int base = blocks::add_entity(pb.b(), GCO_PSURFACE, 'g',
                                        make_surface(2, 1, 4, 2, pts, {0, 1, 2, 3, 4}, {0, 1}, 0));
    add_offset(&pb, base, 0.1, 0.2);
    testlog::captured_log log;
    scratch_solid out;
    EXPECT_EQ(offset_prim_to_brep(pb.slot(), pb.b(), 5e-6, &out.b), -1);
    EXPECT_NE(log.text().find("Surface gco id " + std::to_string(base) + "\n"), std::string::npos)
        << log.text();
    EXPECT_EQ(pb.subordinate(base), 'n');
  }
  {
    SCOPED_TRACE("projection of a psurface, of a point");
    prim_block pb;
    const int s = blocks::add_entity(pb.b(), GCO_PSURFACE, 'g', cylinder(1, 1, false));
    for (const int ref : {s, 0}) {
      gco::pproj* pp = create_pproj(0);
      pp->proj_ref = ref;
      pb.add_psol(13, pp);
      testlog::captured_log log;
      scratch_solid out;
      EXPECT_EQ(project_prim_to_brep(pb.slot(), pb.b(), &out.b), -1);
      EXPECT_NE(log.text().find(ref == s ? "Project primitive - surface not yet supported\n"
                                         : "Project primitive - unsupported projection entity type 1\n"),
                std::string::npos);
    }
  }
  {
    SCOPED_TRACE("wrong kind");
    prim_block pb;
    const int face = add_square_face(pb.b(), 1, true);
    add_offset(&pb, face, 0, 1);
    scratch_solid out;
    EXPECT_EQ(close_prim_to_brep(pb.slot(), pb.b(), &out.b), -1);
    EXPECT_EQ(project_prim_to_brep(pb.slot(), pb.b(), &out.b), -1);
  }
}

// ---------------------------------------------------------------------------------------
// Seams and collapsed spans.

TEST_F(PrimitiveBrep, SeamMatchPicksRowsFirst) {
  struct seam_case {
    const char* name;
    double row_gap, col_gap;  // of the last row from the first, of each row's ends
    int expected;
  };
  const seam_case cases[] = {
      {"rows within 0.1", 0.09, 1.0, 2},
      {"columns within 0.1", 1.0, 0.09, 1},
      {"both", 0.05, 0.05, 2},
      {"neither", 0.11, 0.11, 0},
  };
  for (const seam_case& c : cases) {
    SCOPED_TRACE(c.name);
    // 3 x 3 net: P[r][k] = (k, r, 0), then the last column moved onto the first and the last
    // row onto the first, each by its gap in z.
    std::vector<double> pts;
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) pts.insert(pts.end(), {double(k), double(r), 0, 1});
    for (int r = 0; r < 3; ++r) {
      double* P = &pts[4 * (3 * r + 2)];
      P[0] = 0, P[2] = c.col_gap;
    }
    for (int k = 0; k < 3; ++k) {
      double* P = &pts[4 * (6 + k)];
      P[1] = 0, P[2] = c.row_gap + (k == 2 ? c.col_gap : 0);
    }
    gco::psurface* s = make_surface(1, 1, 3, 3, pts, {0, 1, 2}, {0, 1, 2}, 0);
    std::vector<double> before(s->rows[0], s->rows[0] + 36);
    EXPECT_EQ(match_close_surface_ends(s, 0.1), c.expected);
    for (int k = 0; k < 3; ++k)
      for (int x = 0; x < 4; ++x) {
        if (c.expected == 2) {
          EXPECT_EQ(s->rows[2][4 * k + x], s->rows[0][4 * k + x]);
        }
        if (c.expected == 1) {
          EXPECT_EQ(s->rows[k][8 + x], s->rows[k][x]);
        }
      }
    if (c.expected == 0) {
      EXPECT_EQ(std::vector<double>(s->rows[0], s->rows[0] + 36), before);
    }
    free_psurface(&s);
  }
}

// Row 0 and row 1 of a degree-d-in-u net: ordinary spans with the given span of row 0 (and
// of row 1 when both) collapsed onto its first point.
gco::psurface* collapsed_rows(int d, int spans, int collapsed, bool both) {
  const int n = d * spans + 1;
  std::vector<double> pts;
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < n; ++k) {
      int kk = k;
      if ((r == 0 || both) && k > d * collapsed && k <= d * (collapsed + 1)) kk = d * collapsed;
      pts.insert(pts.end(), {double(kk), 0.1 * kk * kk, double(r), 1});
    }
  return make_surface(d, 1, n, 2, pts, bezier_knots(spans, d), {0, 1}, 0);
}

double pdist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

TEST_F(PrimitiveBrep, CollapsedSpanFansOutFromItsMiddle) {
  struct spread_case {
    const char* name;
    int d, spans, collapsed;
  };
  // The span after a C0 knot between two ordinary spans; with degree 2 at the first knot,
  // the only distinct point behind is point 1.
  const spread_case cases[] = {{"degree 3, middle span", 3, 3, 1},
                               {"degree 2, first knot", 2, 3, 1},
                               {"degree 4, middle span", 4, 3, 1}};
  const double t = 0.001;
  for (const spread_case& c : cases) {
    SCOPED_TRACE(c.name);
    gco::psurface* s = collapsed_rows(c.d, c.spans, c.collapsed, false);
    const int first = c.d * c.collapsed, m = c.d / 2;
    std::vector<double> middle(s->rows[0] + 4 * (first + m - 1), s->rows[0] + 4 * (first + m));
    ASSERT_EQ(fix_close_surface_degenerate_rows(s, t), 1);
    EXPECT_EQ(std::vector<double>(s->rows[0] + 4 * (first + m - 1), s->rows[0] + 4 * (first + m)),
              middle);
    // Every neighbour pair through the span: apart, and never more than 2t.
    for (int k = first; k < first + c.d; ++k) {
      const double g = pdist(s->rows[0] + 4 * k, s->rows[0] + 4 * (k + 1));
      EXPECT_GT(g, 0.0) << k;
      EXPECT_LE(g, 2 * t + 1e-15) << k;
    }
    // The points stay on the segment towards their far neighbour: the boundary stays put.
    EXPECT_EQ(fix_close_surface_degenerate_rows(s, t), 0);
    free_psurface(&s);
  }
}

// The last span collapsed has no distinct point ahead: -1, and the repair of the other row
// is not kept either.
TEST_F(PrimitiveBrep, FailedSpreadLeavesTheSurfaceAsItCame) {
  gco::psurface* s = collapsed_rows(3, 3, 1, false);
  // Row 1: the last span collapsed.
  for (int k = 7; k <= 9; ++k)
    for (int x = 0; x < 3; ++x) s->rows[1][4 * k + x] = s->rows[1][4 * 6 + x];
  const std::vector<double> before(s->rows[0], s->rows[0] + 4 * 20);
  EXPECT_EQ(fix_close_surface_degenerate_rows(s, 0.001), -1);
  EXPECT_EQ(std::vector<double>(s->rows[0], s->rows[0] + 4 * 20), before);
  free_psurface(&s);
  // Not a surface of explicit knots: nothing to do.
  const std::vector<double> pts = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1};
  gco::psurface* z = create_psurface(801, 1, 1, 2, 2, pts.data(), 0.0);
  EXPECT_EQ(fix_close_surface_degenerate_rows(z, 0.001), 0);
  free_psurface(&z);
}

// ---------------------------------------------------------------------------------------
// The link check and the sliver removal.

TEST_F(PrimitiveBrep, LinkCheckNamesEachFault) {
  prim_block pb;
  const int face = add_square_face(pb.b(), 2, true);
  add_offset(&pb, face, 0, 1);
  scratch_solid out;
  ASSERT_EQ(offset_prim_to_brep(pb.slot(), pb.b(), 5e-6, &out.b), 0);
  gco_block* b = &out.b;
  // A vertex moved 0.01 off its three edges and faces; an edge that forgets a face.
  int vertex = -1, edge = -1;
  for (int i = b->count - 1; i > 0 && vertex < 0; --i)
    if (gco_slot_type(b, i) == GCO_VERTEX) vertex = i;
  for (int i = 1; i < b->count && edge < 0; ++i)
    if (gco_slot_type(b, i) == GCO_EDGE) edge = i;
  static_cast<gco::vertex*>(b->slots[vertex].record)->org[2] += 0.01;
  auto* e = static_cast<gco::edge*>(b->slots[edge].record);
  const int lost = e->faceid[1];
  e->faceid[1] = -1;
  e->nface = 1;
  testlog::captured_log log;
  EXPECT_EQ(check_brep_solid(b, 0), -1);
  const std::string t = log.text();
  EXPECT_NE(t.find("not on curve 0.010000\n"), std::string::npos) << t;
  EXPECT_NE(t.find("edge " ), std::string::npos);
  EXPECT_NE(t.find("(id " + std::to_string(edge) + ") - nfaces incorrect 1\n"), std::string::npos) << t;
  EXPECT_NE(t.find("(id " + std::to_string(lost) + ") edge "), std::string::npos);
  EXPECT_NE(t.find("does not link to face\n"), std::string::npos) << t;
  EXPECT_NE(t.find("Maximum distance error found was 0.010000\n"), std::string::npos) << t;
  // A tolerance above the move: only the link faults stay.
  testlog::captured_log log2;
  EXPECT_EQ(check_brep_solid_links(b, 0, 0.02), -1);
  EXPECT_EQ(log2.text().find("Maximum distance"), std::string::npos);
  EXPECT_EQ(check_brep_solid_links(b, vertex, 0.02), -1);
  EXPECT_NE(log2.text().find("Error - entity " + std::to_string(vertex) + " is not a brep solid\n"),
            std::string::npos);
}

// Two slivers side by side at the head of a solid's list, each beside its triangle: the
// second takes the first's place when that goes, and goes too; a sliver wider than the
// tolerance stays.
TEST_F(PrimitiveBrep, TwoEdgeFacesGoOneAfterAnother) {
  const double tol = 0.01;
  for (const double bow : {0.3 * tol, 3 * tol}) {
    SCOPED_TRACE(bow < tol ? "thin slivers" : "wide slivers");
    facefix::fixture_block fb;
    const checkfix::sliver_ids s1 = checkfix::add_two_edge_sliver(&fb.b, 1.0, bow, false);
    const checkfix::sliver_ids s2 = checkfix::add_two_edge_sliver(&fb.b, 1.0, bow, false);
    const int32_t faces[4] = {s1.g, s2.g, s1.h, s2.h}, nf = 4;
    const int solid =
        blocks::add_entity(&fb.b, GCO_BSOLID, 'n', create_bsolid(2400, 0, 1, &nf, faces));
    EXPECT_EQ(remove_two_edge_faces(&fb.b, solid, tol), 0);
    const auto* bs = gco_record_of<gco::bsolid>(&fb.b, solid, GCO_BSOLID);
    ASSERT_NE(bs, nullptr);
    const std::vector<int> left(bs->faceid, bs->faceid + bs->nfaces[0]);
    if (bow < tol) {
      EXPECT_EQ(left, (std::vector<int>{s1.h, s2.h}));
    } else {
      EXPECT_EQ(left, (std::vector<int>{s1.g, s2.g, s1.h, s2.h}));
    }
  }
}

}  // namespace

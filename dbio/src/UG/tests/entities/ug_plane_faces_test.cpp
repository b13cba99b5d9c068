// Bilinear face surfaces as planes: faces on 2 x 2 psurfaces with straight edges, their uv
// curves built on the psurface first. A plane made is sampled against the patch's corners
// and every uv curve against its edge; slot ids differ from gco ids.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "dbio/src/UG/entities/ug_block_rewrites.h"
#include "dbio/src/UG/ug_writer.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/psurface_eval.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

using P3 = std::vector<double>;

// On the plane z = 1 + 0.5 x + 0.25 y.
const P3 kP00 = {0, 0, 1}, kP01 = {4, 0, 3}, kP10 = {0, 3, 1.75}, kP11 = {4, 3, 3.75};

// A gco block with one patch and the faces on it, plus a separate copy of the geometry they were
// built from. The conversion rewrites records in the block, so the checks measure against
// `corners` and `segs`, which it cannot reach. patch() has to come before face(), which reads
// `surface`, and edges have to exist before the face that uses them.
struct face_block {
  gco_block b;
  int surface = -1;
  std::vector<P3> corners;  // P00, P01, P10, P11
  face_block() = default;
  // The destructor releases the block, so a copy would release the same slots twice.
  face_block(const face_block&) = delete;
  face_block& operator=(const face_block&) = delete;
  ~face_block() { release_scratch_block(&b); }

  int add(int type, void* record) {
    // An empty block has count 0 and capacity 0, so the first add grows it too. The record pointer
    // is stored as given, not copied.
    if (b.count >= b.capacity) grow_gco_block(&b, 16);
    const int g = b.count++;
    // Ids never equal indices: slot 2 gets id 314. Code that mixes up the two shows up in the
    // tests.
    b.slots[g].id = 300 + 7 * g;
    b.slots[g].second_id = -1;
    b.slots[g].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'g');
    b.slots[g].record = record;
    return g;
  }
  // A degree-1 patch of cols x 2 points; the middle column of a 3 x 2 patch halfway.
  void patch(std::vector<P3> c, int cols = 2) {
    corners = c;
    std::vector<double> net;
    auto put = [&](const P3& p) { net.insert(net.end(), {p[0], p[1], p[2], 1.0}); };
    // Corners come in row order, so row 0 runs from c[0] to c[1] and row 1 from c[2] to c[3]. With
    // three columns, row 0 of the flat patch is (0, 0, 1), (2, 0, 2), (4, 0, 3): the same plane
    // with a larger net.
    for (int row = 0; row < 2; ++row) {
      const P3& a = c[2 * row];
      const P3& z = c[2 * row + 1];
      put(a);
      if (cols == 3) put({(a[0] + z[0]) / 2, (a[1] + z[1]) / 2, (a[2] + z[2]) / 2});
      put(z);
    }
    surface = add(GCO_PSURFACE, create_psurface(800, 1, 1, cols, 2, net.data(), 0.0));
  }
  int vertex(const P3& p) { return add(GCO_VERTEX, create_vertex(2300, p.data(), 0, 0, nullptr)); }
  // The 3D ends an edge was made with. They stay valid as a reference even when the edge's curve
  // is replaced.
  struct seg {
    int edge;
    P3 a, z;
  };
  std::vector<seg> segs;
  int edge(const P3& a, const P3& z) {
    const double xyz[6] = {a[0], a[1], a[2], z[0], z[1], z[2]};
    const int c = add(GCO_STRING, create_string({gco::string_item{301, 2, xyz},
                                                 gco::string_item{304, 0, nullptr}}));
    const int32_t faces[2] = {0, 0};
    // Braced initialisers run left to right, so the start vertex gets the lower index.
    // Neighbouring edges do not share vertices; each edge adds its own two.
    const int32_t verts[2] = {vertex(a), vertex(z)};
    const int e = add(GCO_EDGE, create_edge(2200, c, 1, faces, verts));
    segs.push_back({e, a, z});
    return e;
  }
  // One loop of (edge or 0, direction).
  int face(const std::vector<std::pair<int, int>>& uses) {
    gco::face* f = create_face(2100, 0, surface, 1, (int)uses.size(), 1);
    f->nedges[0] = (int)uses.size();
    for (size_t k = 0; k < uses.size(); ++k) {
      f->edgeptr[k] = uses[k].first;
      f->direction[k] = uses[k].second;
    }
    const int g = add(GCO_FACE, f);
    // A use of 0 stands for no edge. Slot 0 holds the patch in these tests, so the lookup by edge
    // type finds nothing and the use is skipped. An edge shared by two faces ends up with the
    // later one in faceid[0].
    for (const auto& u : uses)
      if (auto* e = gco_record_of<gco::edge>(&b, u.first, GCO_EDGE)) e->faceid[0] = g;
    return g;
  }
  gco::face* face_rec(int g) { return gco_record_of<gco::face>(&b, g, GCO_FACE); }
  // Returns null for an index that edge() did not record, such as the 0 of a null use. The pointer
  // goes into a vector, so a later edge() call can invalidate it.
  const seg* seg_of(int edge) {
    for (const seg& s : segs)
      if (s.edge == edge) return &s;
    return nullptr;
  }
};

// Projects p on the line and clamps the parameter to the segment. For a = (0, 0, 1), z = (4, 0, 3)
// and p = (2, 0, 3), t = 12 / 20 = 0.6, the nearest point is (2.4, 0, 2.2) and the distance about
// 0.894. When both ends coincide t is 0 and the result is the distance to that point.
double distance_to_segment(const double* p, const P3& a, const P3& z) {
  double d[3], w[3], dd = 0, t = 0;
  for (int i = 0; i < 3; ++i) d[i] = z[i] - a[i], w[i] = p[i] - a[i], dd += d[i] * d[i], t += w[i] * d[i];
  t = dd > 0 ? std::fmin(1.0, std::fmax(0.0, t / dd)) : 0.0;
  double s = 0;
  for (int i = 0; i < 3; ++i) s += std::pow(p[i] - (a[i] + t * d[i]), 2);
  return std::sqrt(s);
}

// Every uv curve of the face, sampled and mapped by `to_space`, lies on its edge.
template <class Map>
void expect_uv_curves_on_edges(face_block& fb, int face, Map to_space) {
  gco::face* f = fb.face_rec(face);
  // In a helper, ASSERT leaves only the helper; the calling test goes on.
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->edgecurve, nullptr);
  const int n = face_edge_use_count(f);
  for (int k = 0; k < n; ++k) {
    const auto* s = fb.seg_of(f->edgeptr[k]);
    // Null uses, and edges a test has taken out of `segs`, have nothing to be compared with.
    if (!s) continue;
    ASSERT_NE(f->edgecurve[k], nullptr) << k;
    const double t[5] = {0, 0.25, 0.5, 0.75, 1};
    double uv[15];
    ASSERT_EQ(eval_pcurve_points(f->edgecurve[k], 5, t, 1, uv), 0);
    // Three values per sample, of which the first two are u and v. Only the distance to the edge
    // is measured, so a use with direction -1 needs no case of its own.
    for (int j = 0; j < 5; ++j) {
      double p[3];
      to_space(uv[3 * j], uv[3 * j + 1], p);
      EXPECT_LT(distance_to_segment(p, s->a, s->z), 1e-6) << "use " << k << " t " << t[j];
    }
  }
}

void expect_plane_through_corners(face_block& fb) {
  const auto* pl = gco_record_of<gco::plane>(&fb.b, fb.surface, GCO_PLANE);
  ASSERT_NE(pl, nullptr);
  // Corners and an inner point of the patch, projected into the plane's uv and sampled.
  std::vector<P3> pts = fb.corners;
  // The bilinear point at 0.6 along the columns and 0.3 along the rows; its weights 0.28, 0.42,
  // 0.12 and 0.18 add up to 1. On the flat patch that is (2.4, 0.9, 2.425).
  P3 inner(3);
  for (int i = 0; i < 3; ++i)
    inner[i] = 0.4 * 0.7 * fb.corners[0][i] + 0.6 * 0.7 * fb.corners[1][i] +
               0.4 * 0.3 * fb.corners[2][i] + 0.6 * 0.3 * fb.corners[3][i];
  pts.push_back(inner);
  for (const P3& c : pts) {
    double u = 0, v = 0;
    // Plain dot products give the plane's coordinates only if uvec and vvec are perpendicular unit
    // vectors, so the comparison below tests the axes as well as the position.
    for (int i = 0; i < 3; ++i) u += (c[i] - pl->org[i]) * pl->uvec[i], v += (c[i] - pl->org[i]) * pl->vvec[i];
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pl->org[i] + u * pl->uvec[i] + v * pl->vvec[i], c[i], 1e-9);
  }
}

auto on_plane(face_block& fb) {
  // The plane is looked up at each call, so the mapping follows the slot's current record. It
  // holds a reference to the block, which has to outlive it.
  return [&fb](double u, double v, double* p) {
    const auto* pl = gco_record_of<gco::plane>(&fb.b, fb.surface, GCO_PLANE);
    for (int i = 0; i < 3; ++i) p[i] = pl->org[i] + u * pl->uvec[i] + v * pl->vvec[i];
  };
}

auto on_psurface(face_block& fb) {
  return [&fb](double u, double v, double* p) {
    const auto* ps = gco_record_of<gco::psurface>(&fb.b, fb.surface, GCO_PSURFACE);
    const double uv[2] = {u, v};
    eval_psurface_points(ps, 1, uv, p);
  };
}

// The square's face with its uv curves on the psurface.
int square_face(face_block& fb, std::vector<P3> c) {
  fb.patch(c);
  // The loop goes round the patch as 0, 1, 3, 2, because the corners are stored by rows and not in
  // loop order.
  const int e0 = fb.edge(c[0], c[1]), e1 = fb.edge(c[1], c[3]), e2 = fb.edge(c[3], c[2]),
            e3 = fb.edge(c[2], c[0]);
  const int f = fb.face({{e0, 1}, {e1, 1}, {e2, 1}, {e3, 1}});
  // Gives the face uv curves in the psurface's parameters, so that a conversion which left them
  // untouched would put them off their edges on the plane.
  EXPECT_EQ(generate_face_edge_data(&fb.b, f, 1e-6, 0), 0);
  return f;
}

class PlaneFaces : public testing::Test {
 protected:
  void SetUp() override {
    // Run state and options are global, and tests below change the units factor and plane_create.
    reset_run_state();
    reset_options();
    progress_log.debug = 1;
  }
  testsupport::run_log_capture log;
};

TEST_F(PlaneFaces, FlatPatchBecomesAPlaneWithItsLoopsKept) {
  face_block fb;
  const int f = square_face(fb, {kP00, kP01, kP10, kP11});
  // Copied by value, because the face's record may be changed or replaced by the conversion. The
  // face is looked up again afterwards for the same reason.
  const std::vector<int> uses(fb.face_rec(f)->edgeptr, fb.face_rec(f)->edgeptr + 4);
  EXPECT_EQ(psurfaces_to_planes(&fb.b), 0);
  ASSERT_EQ(fb.b.slots[fb.surface].header->type, GCO_PLANE);
  expect_plane_through_corners(fb);
  EXPECT_EQ(fb.face_rec(f)->nedges[0], 4);
  EXPECT_EQ(std::vector<int>(fb.face_rec(f)->edgeptr, fb.face_rec(f)->edgeptr + 4), uses);
  expect_uv_curves_on_edges(fb, f, on_plane(fb));
  EXPECT_EQ(fb.b.slots[f].id, 300 + 7 * f);
  EXPECT_FALSE(log.has("degenerate"));
}

TEST_F(PlaneFaces, TriangleOfMergedCornersLosesItsNullUses) {
  face_block fb;
  const P3 apex = {2, 3, 2.75};
  // The apex is given twice, so the patch's second row has no length. The face marks that side
  // with a null use, which has to be gone afterwards: four uses become three, in the same order.
  fb.patch({kP00, kP01, apex, apex});
  const int e0 = fb.edge(kP00, kP01), e1 = fb.edge(kP01, apex), e3 = fb.edge(apex, kP00);
  const int f = fb.face({{e0, 1}, {e1, 1}, {0, 1}, {e3, 1}});
  EXPECT_EQ(psurfaces_to_planes(&fb.b), 0);
  ASSERT_EQ(fb.b.slots[fb.surface].header->type, GCO_PLANE);
  expect_plane_through_corners(fb);
  gco::face* r = fb.face_rec(f);
  ASSERT_EQ(r->nedges[0], 3);
  EXPECT_EQ(std::vector<int>(r->edgeptr, r->edgeptr + 3), (std::vector<int>{e0, e1, e3}));
  expect_uv_curves_on_edges(fb, f, on_plane(fb));
  EXPECT_TRUE(log.has("INFO : psurf -> plane (psurf is degenerate, udegen = 0, vdegen = "));
  EXPECT_FALSE(log.has("vdegen = 0)"));
}

TEST_F(PlaneFaces, PatchesThatStayPsurfaces) {
  struct row {
    const char* what;
    double lift;    // of the last corner, along z
    int cols;
    double units;
    int type;       // of the surface afterwards
  } rows[] = {
      {"twisted", 0.01, 2, 1.0, GCO_PSURFACE},
      {"3 x 2 flat", 0.0, 3, 1.0, GCO_PSURFACE},
      {"twist within 1e-6 mm", 1e-7, 2, 1.0, GCO_PLANE},
      {"same twist in inches: 1e-6 / 25.4", 1e-7, 2, 25.4, GCO_PSURFACE},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // The tolerance is 1e-6 divided by this factor. A lift of 1e-7 leaves the corner about 8.7e-8
    // off the plane of the other three: within 1e-6, but outside 1e-6 / 25.4, about 3.9e-8.
    run_options.units_factor = r.units;
    face_block fb;
    P3 last = kP11;
    last[2] += r.lift;
    fb.patch({kP00, kP01, kP10, last}, r.cols);
    const int e0 = fb.edge(kP00, kP01), e1 = fb.edge(kP01, last), e2 = fb.edge(last, kP10),
              e3 = fb.edge(kP10, kP00);
    fb.face({{e0, 1}, {e1, 1}, {e2, 1}, {e3, 1}});
    // A patch that stays must keep the very same record, not an equal copy. The pointer is only
    // compared, never followed, as a converted patch may have lost the record.
    void* before = fb.b.slots[fb.surface].record;
    EXPECT_EQ(psurfaces_to_planes(&fb.b), 0);
    EXPECT_EQ(fb.b.slots[fb.surface].header->type, r.type);
    if (r.type == GCO_PSURFACE) {
      EXPECT_EQ(fb.b.slots[fb.surface].record, before);
    }
  }
}

// A face whose uv curves cannot all be rebuilt keeps its psurface and is as it was: loops,
// uv curves (still on the psurface) and slot id.
TEST_F(PlaneFaces, FailedRebuildLeavesTheFaceAsItWas) {
  face_block fb;
  const int f = square_face(fb, {kP00, kP01, kP10, kP11});
  // The third edge's curve becomes a point: its use cannot be rebuilt.
  const int pt = fb.add(GCO_POINT, create_point(100, 9, 9, 9));
  gco::face* r = fb.face_rec(f);
  // Breaking the third use leaves two good ones ahead of it, so this also covers a rebuild that
  // gets part of the way before it fails.
  gco_record_of<gco::edge>(&fb.b, r->edgeptr[2], GCO_EDGE)->curvid = pt;
  // The snapshot is taken after the edge is changed and before the conversion, so any difference
  // comes from the conversion. The test owns it and frees it below.
  gco::face* copy = copy_face(&r);
  // A face that cannot be rebuilt is not an error of the whole pass, which still returns 0.
  EXPECT_EQ(psurfaces_to_planes(&fb.b), 0);
  ASSERT_EQ(fb.b.slots[fb.surface].header->type, GCO_PSURFACE);
  EXPECT_EQ(fb.b.slots[f].id, 300 + 7 * f);
  r = fb.face_rec(f);
  ASSERT_EQ(r->nedges[0], copy->nedges[0]);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(r->edgeptr[k], copy->edgeptr[k]);
    EXPECT_EQ(r->direction[k], copy->direction[k]);
    ASSERT_NE(r->edgecurve[k], nullptr);
    ASSERT_EQ(r->edgecurve[k]->npoints, copy->edgecurve[k]->npoints);
    // Four doubles per pole, compared exactly: the curves must be untouched, not rebuilt to nearly
    // the same values.
    for (int j = 0; j < 4 * r->edgecurve[k]->npoints; ++j)
      EXPECT_EQ(r->edgecurve[k]->points[j], copy->edgecurve[k]->points[j]);
  }
  free_face(&copy);
  // Edge 2 now names a point: check the others on the psurface.
  fb.segs.erase(fb.segs.begin() + 2);
  // The third edge is no longer in `segs`, so the helper skips its use.
  expect_uv_curves_on_edges(fb, f, on_psurface(fb));
}

// Two faces on one patch: both get uv curves of the plane, not only the first.
TEST_F(PlaneFaces, EveryFaceOnTheSurfaceIsRebuilt) {
  face_block fb;
  fb.patch({kP00, kP01, kP10, kP11});
  const int e0 = fb.edge(kP00, kP01), e1 = fb.edge(kP01, kP11), diag = fb.edge(kP11, kP00),
            e2 = fb.edge(kP11, kP10), e3 = fb.edge(kP10, kP00);
  const int a = fb.face({{e0, 1}, {e1, 1}, {diag, 1}});
  // Both faces use one diagonal edge, which runs from P11 to P00. This loop needs it from P00 to
  // P11, hence the direction -1.
  const int b = fb.face({{diag, -1}, {e2, 1}, {e3, 1}});
  ASSERT_EQ(generate_face_edge_data(&fb.b, a, 1e-6, 0), 0);
  ASSERT_EQ(generate_face_edge_data(&fb.b, b, 1e-6, 0), 0);
  EXPECT_EQ(psurfaces_to_planes(&fb.b), 0);
  ASSERT_EQ(fb.b.slots[fb.surface].header->type, GCO_PLANE);
  expect_uv_curves_on_edges(fb, a, on_plane(fb));
  expect_uv_curves_on_edges(fb, b, on_plane(fb));
}

}  // namespace

namespace {

// The writer's block preparation runs the conversion only under plane_create.
TEST_F(PlaneFaces, TheWriterMakesPlanesOnlyUnderPlaneCreate) {
  for (int on : {0, 1}) {
    SCOPED_TRACE(on);
    // A new block for each setting, since the writer converts the surface in place.
    face_block fb;
    square_face(fb, {kP00, kP01, kP10, kP11});
    write_options.plane_create = on;
    testsupport::scratch_dir tmp;
    put_UG_gco_block(tmp.file("planes").c_str(), &fb.b);
    EXPECT_EQ(fb.b.slots[fb.surface].header->type, on ? GCO_PLANE : GCO_PSURFACE);
  }
  // The option is global and outlives the fixture, so it is put back here.
  write_options.plane_create = 0;
}

}  // namespace

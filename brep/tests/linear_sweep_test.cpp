// Linear sweeps to B-rep: contours of lines and of a closed cubic swept by distances and
// between planes. Every solid is checked whole (topology, Euler, uv curves on their edges,
// outward faces, and where Open CASCADE takes the surfaces its validity and area x height),
// then the layouts, the sweep against its contour normal, the projections and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "brep/shapes/linear_sweep.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/cont_def.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "support/block_builders.h"
#include "support/log_capture.h"
#include "support/sweep_solid_check.h"

namespace {

// Returns the new entity's slot index, which polygon and the contour builders use as the curve id.
int add_line(gco_block* b, double x0, double y0, double x1, double y1) {
  const double p[6] = {x0, y0, 0, x1, y1, 0};
  return blocks::add_entity(b, GCO_STRING, 'g', create_string({{302, 2, p}}));
}
// A loop of lines through the corners (x, y) in order, z = 0.
std::vector<int> polygon(gco_block* b, const std::vector<std::pair<double, double>>& c) {
  std::vector<int> ids;
  for (size_t i = 0; i < c.size(); ++i) {
    const auto& p = c[i];
    // The index wraps, so the last line runs back to the first corner: four corners give four
    // lines, the fourth from corner 3 to corner 0.
    const auto& q = c[(i + 1) % c.size()];
    ids.push_back(add_line(b, p.first, p.second, q.first, q.second));
  }
  return ids;
}
// A closed clamped cubic of three spans in z = 0 (first and last control points equal).
const double kCubic[6][2] = {{0, 0}, {4, 0}, {6, 3}, {3, 6}, {-1, 4}, {0, 0}};
int add_closed_cubic(gco_block* b) {
  double pts[24];
  for (int i = 0; i < 6; ++i) {
    // Adding 1 cancels the origin's x of -1: control point 1 is stored at x = 5 and stands at 4.
    // Code that forgets the origin therefore shows up as a shift of one unit.
    pts[4 * i] = kCubic[i][0] + 1.0;  // held relative to the origin (-1, 0, 0)
    pts[4 * i + 1] = kCubic[i][1];
    pts[4 * i + 2] = 0;
    pts[4 * i + 3] = 1;
  }
  // Only 6 + 3 - 1 = 8 knots are held, each end repeated three times rather than four. The breaks
  // 0, 1, 2, 3 make the three spans.
  const double knots[8] = {0, 0, 0, 1, 2, 3, 3, 3}, origin[3] = {-1, 0, 0}, ext[2] = {0, 3};
  return blocks::add_entity(b, GCO_PCURVE, 'g',
                            create_pcurve(702, 3, 6, pts, knots, origin, 0, ext, 0, 0, 1, 0, 0));
}
// Area inside the closed cubic by the shoelace sum of a dense sampling.
double cubic_area(gco_block* b, int id) {
  // The chord polygon's error falls with the square of m. For a circle it would be about 6.6 /
  // m^2, here 1.6e-8 of the area, well below the 1e-6 relative tolerance that expect_sound puts on
  // the volume.
  constexpr int m = 20000;
  std::vector<double> t(m), P(3 * m);
  // The parameter runs from 0 to 1 over the whole curve and stops one step short of 1, because the
  // closed curve's end repeats its start. The wrap in the sum below closes the polygon.
  for (int i = 0; i < m; ++i) t[i] = i / double(m);
  EXPECT_EQ(eval_pcurve_points(static_cast<gco::pcurve*>(b->slots[id].record), m, t.data(), 1,
                               P.data()),
            0);
  double a = 0;
  for (int i = 0; i < m; ++i) {
    const int j = (i + 1) % m;
    a += P[3 * i] * P[3 * j + 1] - P[3 * j] * P[3 * i + 1];
  }
  // The sum is signed: positive for a curve that runs counterclockwise seen from +z, negative for
  // the reverse.
  return a / 2;
}

// The sweep's slot: loops per contour solid, contour plane z = 0.
struct sweep_request {
  // Owns the record and the header in s. The nesting of the constructor's argument is contour
  // solids, then loops, then curve ids, with the outer loop given first.
  gco_slot s;
  sweep_request(const std::vector<std::vector<std::vector<int>>>& solids, const double dir[3],
                int limit_type, double d1, double d2, double z1 = 0, double z2 = 0) {
    s.id = 70;
    s.second_id = 0;
    s.header = create_entity_header(600, GCO_PSOL, 7, 'm', 'y', 'n', 'n');
    gco::psol* p = create_psol(2600, 8);
    gco::plswp* w = create_plswp(0);
    std::vector<gco::cont_sol*> sols;
    for (const auto& loops : solids) {
      std::vector<gco::cont_dom*> doms;
      for (const auto& ids : loops) {
        std::vector<double> vals(ids.size(), 0.0);
        std::vector<const char*> exps(ids.size(), "0.0");
        doms.push_back(create_cont_dom(2600, static_cast<int>(ids.size()), ids.data(), vals.data(),
                                       exps.data()));
      }
      std::vector<const gco::cont_dom*> cd(doms.begin(), doms.end());
      sols.push_back(create_cont_sol(2600, static_cast<int>(cd.size()), cd.data(), 1));
      // The domains go as soon as their contour solid is made, and the contour solids go once the
      // profile is made, so the finished record must not lean on any of these temporaries.
      for (auto* d : doms) free_cont_dom(&d);
    }
    // A frame is nine numbers: origin, first axis, second axis. Here the axes are x and y, so the
    // contour normal is +z, and sweeps along kDown run against it.
    const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<const gco::cont_sol*> cs(sols.begin(), sols.end());
    w->profile = create_cont_def(2600, static_cast<int>(cs.size()), cs.data(), frame);
    for (auto* c : sols) {
      free_cont_dom_list(&c);
      delete c;
    }
    for (int i = 0; i < 3; ++i) w->direction[i] = dir[i];
    w->limit_type = limit_type;
    w->limit1 = d1;
    w->limit2 = d2;
    // Both planes are parallel to the contour plane at heights z1 and z2. They are filled in for
    // distance sweeps too, where the callers leave them at z = 0.
    const double f1[9] = {0, 0, z1, 1, 0, 0, 0, 1, 0}, f2[9] = {0, 0, z2, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 9; ++i) {
      w->frame1[i] = f1[i];
      w->frame2[i] = f2[i];
    }
    p->prim = w;
    s.record = p;
  }
  // Frees the psol together with the sweep hung on its prim, so the pointer from sweep() is good
  // only while the request lives.
  ~sweep_request() {
    auto* p = static_cast<gco::psol*>(s.record);
    free_psol(&p);
    free_entity_header(&s.header);
  }
  // A copy would hold the same record and header pointers, and both destructors would free them.
  sweep_request(const sweep_request&) = delete;
  sweep_request& operator=(const sweep_request&) = delete;
  // Tests read this after the call, since linear_sweep_to_brep may change the limits and planes in
  // the caller's record.
  gco::plswp* sweep() { return static_cast<gco::plswp*>(static_cast<gco::psol*>(s.record)->prim); }
};

class LinearSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  // Runs even when an ASSERT ends the test early. src needs nothing here, as it is an owned_block,
  // while out is a plain block that has to be freed by hand.
  void TearDown() override { free_gco_block(&out); }
  blocks::owned_block src;
  gco_block out;
};

const double kUp[3] = {0, 0, 1}, kDown[3] = {0, 0, -1};

// Inside a prism over the rectangles outer minus inner, z in (z0, z1).
std::function<bool(const double*)> in_box_ring(double x0, double y0, double x1, double y1,
                                               double z0, double z1, double hx0 = 0,
                                               double hy0 = 0, double hx1 = 0, double hy1 = 0) {
  // With the default hole of all zeros no x is both above 0 and below 0, so in_hole stays false
  // and the test is that of a plain box. The hole has no z limits because it runs right through.
  return [=](const double* p) {
    const bool in_outer = p[0] > x0 && p[0] < x1 && p[1] > y0 && p[1] < y1 && p[2] > z0 && p[2] < z1;
    const bool in_hole = p[0] > hx0 && p[0] < hx1 && p[1] > hy0 && p[1] < hy1;
    return in_outer && !in_hole;
  };
}

void expect_sound(gco_block* o, int solid, double volume,
                  const std::function<bool(const double*)>& inside, bool occt) {
  const sweepcheck::solid_report rep = sweepcheck::check_solid(o, solid, 2.0, inside);
  EXPECT_EQ(rep.topology, 0);
  // A prism with n sides has 2n vertices, 3n edges and n + 2 faces, which gives 2 for any n. The
  // duct therefore meets the same figure as the box: 16 - 24 + 10 = 2.
  EXPECT_EQ(rep.euler, 2);
  EXPECT_LT(rep.uv_gap, 1e-6);
  EXPECT_LT(rep.vertex_gap, 1e-9);
  EXPECT_EQ(rep.inward_faces, 0);
  if (!occt) return;
  // In a helper this ASSERT leaves only the helper; the calling test goes on. It keeps the
  // validity and volume checks from running on a solid that was not converted.
  ASSERT_TRUE(rep.converted) << rep.why;
  EXPECT_TRUE(rep.valid);
  EXPECT_NEAR(rep.volume, volume, 1e-6 * volume);
}

// d1 and d2 count when limit_type is 1, z1 and z2 in the planes modes 0 and 2. zlo and zhi are the
// heights expected of the finished solid, lower one first whatever the direction.
struct sweep_case {
  std::string name;
  bool duct;
  const double* dir;
  int limit_type;
  double d1, d2, z1, z2;
  int side_type;  // surface type of the side faces
  double zlo, zhi;
};

TEST_F(LinearSweep, RectangleAndDuctSweptEveryWay) {
  // Distances are measured along dir, so 0 to 10 along kDown fills z from -10 to 0. That case
  // expects GCO_PSURFACE sides like the planes cases, because a sweep against the normal is turned
  // into one between planes.
  const std::vector<sweep_case> cases = {
      {"rectangle by distances", false, kUp, 1, 0, 10, 0, 0, GCO_TCYLINDER, 0, 10},
      {"rectangle by offset distances", false, kUp, 1, 2, 5, 0, 0, GCO_TCYLINDER, 2, 5},
      {"rectangle between planes", false, kUp, 0, 0, 0, -1, 4, GCO_PSURFACE, -1, 4},
      {"rectangle against its normal", false, kDown, 1, 0, 10, 0, 0, GCO_PSURFACE, -10, 0},
      {"rectangle planes against", false, kDown, 0, 0, 0, 0, -3, GCO_PSURFACE, -3, 0},
      {"duct by distances", true, kUp, 1, -2, 3, 0, 0, GCO_TCYLINDER, -2, 3},
      {"duct between planes", true, kUp, 2, 0, 0, 0, 6, GCO_PSURFACE, 0, 6},
  };
  for (const sweep_case& c : cases) {
    SCOPED_TRACE(c.name);
    blocks::owned_block b;
    std::vector<std::vector<int>> loops = {polygon(&b.b, {{0, 0}, {4, 0}, {4, 3}, {0, 3}})};
    // The hole runs clockwise, opposite to the outer loop.
    if (c.duct) loops.push_back(polygon(&b.b, {{1, 1}, {1, 2}, {3, 2}, {3, 1}}));
    sweep_request req({loops}, c.dir, c.limit_type, c.d1, c.d2, c.z1, c.z2);
    gco_block o;
    ASSERT_EQ(linear_sweep_to_brep(&req.s, &b.b, &o), 0);
    const int n = c.duct ? 8 : 4;
    // This is 45 slots for the rectangle and 85 for the duct. Faces, edges, vertices and side
    // surfaces, counted below, take 7n + 2 of them.
    ASSERT_EQ(o.count, 10 * n + 5);
    int types[64] = {0};
    for (int i = 0; i < o.count; ++i) {
      ASSERT_TRUE(o.slots[i].header && o.slots[i].record) << i;
      // Only the solid in slot 0 stands on its own; whatever it is built from is marked as
      // subordinate.
      EXPECT_EQ(o.slots[i].header->subordinate, i == 0 ? 'n' : 'g');
      EXPECT_EQ(o.slots[i].id, 0);
      ++types[o.slots[i].header->type];
    }
    EXPECT_EQ(types[GCO_FACE], n + 2);
    EXPECT_EQ(types[GCO_EDGE], 3 * n);
    EXPECT_EQ(types[GCO_VERTEX], 2 * n);
    // Exactly n also means that neither cap lies on a surface of the side type.
    EXPECT_EQ(types[c.side_type], n);
    // The caps have fixed places, slots 2 and 4, and opposite dirn, since the two ends of a prism
    // face opposite ways. A cap has one domain per contour loop, hence two for the duct.
    const auto* cap = static_cast<const gco::face*>(o.slots[2].record);
    EXPECT_EQ(cap->ndom, c.duct ? 2 : 1);
    EXPECT_EQ(cap->dirn, -1);
    EXPECT_EQ(static_cast<const gco::face*>(o.slots[4].record)->dirn, 1);
    // The bottom cap lies at the lower limit whichever way the sweep ran.
    EXPECT_NEAR(static_cast<const gco::vertex*>(o.slots[8 * n + 5].record)->org[2], c.zlo, 1e-12);
    // The vertices come as a lower ring from slot 8n + 5 and an upper ring from 9n + 5: slots 37
    // and 41 for the rectangle, 69 and 77 for the duct.
    EXPECT_NEAR(static_cast<const gco::vertex*>(o.slots[9 * n + 5].record)->org[2], c.zhi, 1e-12);
    const double area = c.duct ? 12 - 2 : 12;
    // The volume is worked out from the expected heights, for example 10 x 6 = 60 for the duct
    // between planes. Cases with GCO_TCYLINDER sides skip the Open CASCADE part.
    expect_sound(&o, 0, area * (c.zhi - c.zlo),
                 c.duct ? in_box_ring(0, 0, 4, 3, c.zlo, c.zhi, 1, 1, 3, 2)
                        : in_box_ring(0, 0, 4, 3, c.zlo, c.zhi),
                 c.side_type == GCO_PSURFACE);
    free_gco_block(&o);
  }
}

TEST_F(LinearSweep, AgainstItsNormalTheRecordTurnsToPlanes) {
  std::vector<int> loop = polygon(&src.b, {{0, 0}, {4, 0}, {4, 3}, {0, 3}});
  // Distances 1 and 10 along -z reach the planes z = -1 and z = -10. Ordered along the contour
  // normal, the lower one becomes frame1.
  sweep_request req({{loop}}, kDown, 1, 1, 10);
  ASSERT_EQ(linear_sweep_to_brep(&req.s, &src.b, &out), 0);
  const gco::plswp* w = req.sweep();
  EXPECT_EQ(w->limit_type, 0);
  EXPECT_DOUBLE_EQ(w->frame1[2], -10);  // the planes it was built between, swapped
  EXPECT_DOUBLE_EQ(w->frame2[2], -1);
  free_gco_block(&out);
  // Planes mode: the two planes trade places in the record, and stay so after a failure.
  sweep_request req2({{loop}}, kDown, 0, 0, 0, -1, -5);
  ASSERT_EQ(linear_sweep_to_brep(&req2.s, &src.b, &out), 0);
  EXPECT_DOUBLE_EQ(req2.sweep()->frame1[2], -5);
  free_gco_block(&out);
  const int pt = blocks::add_point(&src.b, 0, 0, 0);
  std::vector<int> bad = loop;
  bad.push_back(pt);
  // The first contour solid is good and the second has a point among its lines, so the sweep fails
  // on a curve only after the planes have been swapped.
  sweep_request req3({{loop}, {bad}}, kDown, 0, 0, 0, -1, -5);
  {
    testlog::captured_log log;
    EXPECT_EQ(linear_sweep_to_brep(&req3.s, &src.b, &out), -1);
    EXPECT_NE(log.text().find("unsupported curve for split contour"), std::string::npos);
  }
  EXPECT_EQ(out.slots, nullptr);
  EXPECT_DOUBLE_EQ(req3.sweep()->frame1[2], -5);
}

TEST_F(LinearSweep, ClosedCubicGivesOneSideFacePerSpan) {
  const int id = add_closed_cubic(&src.b);
  const double area = cubic_area(&src.b, id);
  // A positive area shows that the cubic runs counterclockwise, and rules out a sampling that
  // failed and left zeros.
  ASSERT_GT(area, 10.0);
  sweep_request req({{{id}}}, kUp, 0, 0, 0, 0, 2.5);
  ASSERT_EQ(linear_sweep_to_brep(&req.s, &src.b, &out), 0);
  // Three spans count as three sides: 10 x 3 + 5 = 35 slots, and 3 side faces plus 2 caps make the
  // 5 faces below.
  ASSERT_EQ(out.count, 35);
  const auto* bs = static_cast<const gco::bsolid*>(out.slots[0].record);
  EXPECT_EQ(bs->nfaces[0], 5);
  // Side edges stand at the span joins: the cubic's points at parameters 0, 1 and 2.
  for (int k = 0; k < 3; ++k) {
    // Side edges start at slot 4n + 5, here 17, 18 and 19. vertid holds slot indices into the same
    // block.
    const auto* e = static_cast<const gco::edge*>(out.slots[4 * 3 + 5 + k].record);
    const auto* v = static_cast<const gco::vertex*>(out.slots[e->vertid[0]].record);
    double P[3];
    const double t = k;
    // The flag is 0 here, so t is in the curve's own knot units; cubic_area passes 1 and runs from
    // 0 to 1 instead.
    ASSERT_EQ(eval_pcurve_points(static_cast<gco::pcurve*>(src.b.slots[id].record), 1, &t, 0, P), 0);
    EXPECT_NEAR(v->org[0], P[0], 1e-9);
    EXPECT_NEAR(v->org[1], P[1], 1e-9);
  }
  expect_sound(&out, 0, area * 2.5, nullptr, true);
}

TEST_F(LinearSweep, TwoContourSolidsFollowEachOther) {
  std::vector<int> a = polygon(&src.b, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  std::vector<int> b = polygon(&src.b, {{5, 0}, {8, 0}, {6, 2}});
  sweep_request req({{a}, {b}}, kUp, 0, 0, 0, 0, 3);
  ASSERT_EQ(linear_sweep_to_brep(&req.s, &src.b, &out), 0);
  // The square takes 10 x 4 + 5 = 45 slots and the triangle 10 x 3 + 5 = 35, so the second solid
  // starts at slot 45.
  ASSERT_EQ(out.count, 45 + 35);
  EXPECT_EQ(out.slots[45].header->type, GCO_BSOLID);
  EXPECT_EQ(out.slots[45].header->subordinate, 'n');
  // References are indices into the whole block, not into the solid's own part. A face of the
  // second solid must name solid 45 and edges from 45 up to 79; unshifted ones would point into
  // the first solid.
  const auto* f = static_cast<const gco::face*>(out.slots[45 + 6].record);
  EXPECT_EQ(f->solid, 45);
  for (int k = 0; k < f->nedges[0]; ++k) {
    EXPECT_GE(f->edgeptr[k], 45);
    EXPECT_LT(f->edgeptr[k], 80);
  }
  expect_sound(&out, 0, 4 * 3, nullptr, true);
  // The triangle has base 3 and height 2, so area 3, swept by 3.
  expect_sound(&out, 45, 3 * 3, nullptr, true);
}

TEST_F(LinearSweep, FailuresHandOverNothing) {
  std::vector<int> loop = polygon(&src.b, {{0, 0}, {4, 0}, {4, 3}, {0, 3}});
  // This direction lies in the contour plane, so the sweep would enclose no volume.
  const double along[3] = {1, 0, 0};
  {
    sweep_request req({{loop}}, along, 0, 0, 0, 0, 3);
    testlog::captured_log log;
    EXPECT_EQ(linear_sweep_to_brep(&req.s, &src.b, &out), -1);
    EXPECT_NE(log.text().find("Error in linear sweep - sweep vector is parallel to plane\n"),
              std::string::npos);
    EXPECT_EQ(out.slots, nullptr);
  }
  {
    // The second contour solid fails after the first was built: nothing is handed over.
    const int pt = blocks::add_point(&src.b, 0, 0, 0);
    // The contour is a single point entity, which is no curve to sweep.
    sweep_request req({{loop}, {{pt}}}, kUp, 1, 0, 1);
    testlog::captured_log log;
    EXPECT_EQ(linear_sweep_to_brep(&req.s, &src.b, &out), -1);
    EXPECT_EQ(out.slots, nullptr);
    EXPECT_EQ(out.count, 0);
  }
}

TEST_F(LinearSweep, PcurveProjectedAlongTheSweepDirection) {
  const int id = add_closed_cubic(&src.b);
  const auto* pc = static_cast<const gco::pcurve*>(src.b.slots[id].record);
  // The second axis (0, 1, 1) tilts the plane, so the distance moved along dir differs from point
  // to point.
  const double plane[9] = {0, 0, 5, 1, 0, 0, 0, 1, 1};  // z - y = 5
  const double dir[3] = {0.6, 0, 0.8};
  gco::pcurve* p = nullptr;
  ASSERT_EQ(project_pcurve_to_plane_along(pc, plane, dir, &p), 0);
  EXPECT_EQ(p->closed, 1);
  EXPECT_EQ(p->planar, 0);
  // Parallel projection is an affine map, so it can be checked on the control points alone. Point
  // (6, 3, 0) has to reach z = 5 + 3 = 8, which is 8 / 0.8 = 10 steps along dir, and lands at (12,
  // 3, 8).
  for (int i = 0; i < 6; ++i) {
    // The results are read as absolute coordinates with no origin added, although the input curve
    // is held relative to (-1, 0, 0).
    const double* q = p->points + 4 * i;
    const double P[3] = {kCubic[i][0], kCubic[i][1], 0};
    EXPECT_NEAR(q[2] - q[1], 5, 1e-12);
    // Moved along dir: the offset is a multiple of it.
    const double t = (q[2] - P[2]) / 0.8;
    EXPECT_NEAR(q[0], P[0] + 0.6 * t, 1e-12);
    EXPECT_NEAR(q[1], P[1], 1e-12);
  }
  free_pcurve(&p);
  // Moving along x never changes z, so points at z = 0 cannot reach the plane z = 5. The call must
  // fail and leave no curve behind.
  const double flat[3] = {1, 0, 0};
  const double plane_z[9] = {0, 0, 5, 1, 0, 0, 0, 1, 0};
  EXPECT_EQ(project_pcurve_to_plane_along(pc, plane_z, flat, &p), -1);
  EXPECT_EQ(p, nullptr);
}

}  // namespace

// Orientation of open solids: the face vote against the block centre, the ray test that
// settles a close vote, and the walk through details and dittos.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brep/check/shell_orientation.h"
#include "brep/faces/face_boundary.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/slot_access.h"
#include "parasolid/builder/feature_removal.h"
#include "parasolid/builder/orient_open_solids.h"
#include "parasolid/builder/prep_state.h"
#include "support/face_fixtures.h"
#include "support/occt_brep.h"
#include "support/topo_fixtures.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

void fresh_run() {
  reset_run_state();
  reset_options();
  reset_prep_pass_state();
}

// An open solid of separate unit squares in planes z = const, all with the surface normal
// +z (up) or all -z: `above` of them at z = 5, `below` at z = -5, spread along x. With
// up normals the squares above vote outward; with down normals those below do. One more
// face on a point (no surface) when `broken`.
int add_square_stack(gco_block* b, int above, int below, bool up, bool broken = false) {
  if (b->count == 0) facefix::add_entity(b, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));
  topofix::builder t(b);
  int k = 0;
  auto square = [&](double z) {
    const double x = 2.0 * k++;
    std::vector<int> vs = {t.vertex(x, 0, z), t.vertex(x + 1, 0, z), t.vertex(x + 1, 1, z),
                           t.vertex(x, 1, z)};
    if (!up) vs = {vs[3], vs[2], vs[1], vs[0]};
    t.polygon_face(vs);
  };
  for (int i = 0; i < above; ++i) square(5.0);
  for (int i = 0; i < below; ++i) square(-5.0);
  if (broken) {
    square(5.0);
    t.faces.back().surface = 0;  // the point at slot 0
  }
  return t.build(GCO_OSOLID).solid;
}

// The unit cube with every face's surface normal pointing inward (a consistent inside-out
// solid), complet 1 so that a B-rep solid is tested.
int add_inside_out_cube(gco_block* b) {
  if (b->count == 0) facefix::add_entity(b, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));
  topofix::builder t(b);
  int c[8];
  for (int i = 0; i < 8; ++i) c[i] = t.vertex(i & 1, (i >> 1) & 1, (i >> 2) & 1);
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) t.polygon_face({c[f[3]], c[f[2]], c[f[1]], c[f[0]]});
  const int s = t.build(GCO_BSOLID).solid;
  static_cast<gco::bsolid*>(b->slots[s].record)->complet = 1;
  return s;
}

std::vector<int> dirns(gco_block* b, int solid) {
  const auto* s = static_cast<gco::bsolid*>(b->slots[solid].record);
  std::vector<int> out;
  for (int i = 0; i < bsolid_face_count(s); ++i)
    out.push_back(static_cast<gco::face*>(b->slots[s->faceid[i]].record)->dirn);
  return out;
}

bool all_dirn(gco_block* b, int solid, int want, int skip_last = 0) {
  std::vector<int> d = dirns(b, solid);
  d.resize(d.size() - (size_t)skip_last);
  for (int x : d)
    if (x != want) return false;
  return true;
}

// Volume of a solid of unit plane faces by the divergence theorem, each face facing along
// its surface normal times its dirn: (1/3) sum over faces of (dirn n . p) x area.
double unit_face_volume(gco_block* b, int solid) {
  const auto* s = static_cast<gco::bsolid*>(b->slots[solid].record);
  double v = 0;
  for (int i = 0; i < bsolid_face_count(s); ++i) {
    const auto* f = static_cast<gco::face*>(b->slots[s->faceid[i]].record);
    const auto* pl = static_cast<gco::plane*>(b->slots[f->surfid].record);
    v += f->dirn * (pl->a * pl->org[0] + pl->b * pl->org[1] + pl->c * pl->org[2]) / 3.0;
  }
  return v;
}

double occt_volume_of(gco_block* b, int solid) {
  TopoDS_Shape shape;
  std::string why;
  EXPECT_EQ(occtbrep::to_occt_shape(b, solid, 1e-6, &shape, &why), 0) << why;
  return occtbrep::occt_volume(shape);
}

}  // namespace

// Votes within 0.05 of even go to the rays; the stacks are laid out so that the rays decide
// against what the vote alone would do (up normals: the rays reverse; down normals: they
// keep). 11 to 9 is 0.55, just over 0.05 from even in double precision: the vote stands.
// A face that cannot be evaluated takes no part.
TEST(OrientOpenSolids, CloseVotesGoToTheRays) {
  const struct {
    int out, in;
    bool up, broken, reversed;
  } rows[] = {
      {10, 10, true, false, true},   // 0.5: rays reverse; the vote alone keeps
      {21, 19, true, false, true},   // 0.525
      {9, 11, false, false, false},  // 0.45: rays keep; the vote alone reverses
      {11, 9, true, false, false},   // 0.55: the vote keeps (rays would reverse)
      {12, 8, true, false, false},   // 0.6
      {11, 9, true, true, false},    // the broken face counted would make 11 to 10
      {4, 16, true, false, true},    // 0.2: the vote reverses
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.out) + "/" + std::to_string(r.in) + (r.broken ? " broken" : ""));
    fresh_run();
    facefix::fixture_block fb;
    const int above = r.up ? r.out : r.in, below = r.up ? r.in : r.out;
    const int s = add_square_stack(&fb.b, above, below, r.up, r.broken);
    ASSERT_EQ(orient_open_solids_pass(&fb.b), 0);
    EXPECT_NEAR(block_centre()[2], 0.0, 1e-12);
    EXPECT_TRUE(all_dirn(&fb.b, s, r.reversed ? -1 : 1, r.broken ? 1 : 0));
  }
}

// A closed box whose surface normals all point inward is turned by the vote (6 inward), and
// then has a positive volume and faces outward by the B-rep analysis' own vote; with complet
// 0 a B-rep solid is never tested.
TEST(OrientOpenSolids, InsideOutBoxReversed) {
  for (int complet : {1, 0}) {
    SCOPED_TRACE(complet);
    fresh_run();
    facefix::fixture_block fb;
    const int s = add_inside_out_cube(&fb.b);
    auto* rec = static_cast<gco::bsolid*>(fb.b.slots[s].record);
    rec->complet = complet;
    if (complet) {
      for (int i = 0; i < 6; ++i) generate_face_edge_data_unit(&fb.b, rec->faceid[i]);
      EXPECT_NEAR(occt_volume_of(&fb.b, s), -1.0, 1e-9);  // Open CASCADE agrees it is inside out
    }
    orient_open_solids_pass(&fb.b);
    EXPECT_NEAR(unit_face_volume(&fb.b, s), complet ? 1.0 : -1.0, 1e-12);
    EXPECT_TRUE(all_dirn(&fb.b, s, complet ? -1 : 1));
    rec->complet = 0;
    int outward = 0;
    EXPECT_EQ(check_shell_outward(&fb.b, s, 0, &outward), 0);
    EXPECT_EQ(outward, complet ? 1 : -1);
    // Written and read back, the solid keeps its turned faces.
    testsupport::scratch_dir dir;
    const std::string path = dir.file("orient.gco");
    ASSERT_EQ(write_gco_file(path.c_str(), 1, fb.b.slots, fb.b.count), 0);
    facefix::fixture_block rb;
    ASSERT_EQ(read_gco_file(path.c_str(), &rb.b), fb.b.count);
    EXPECT_EQ(dirns(&rb.b, s), dirns(&fb.b, s));
  }
}

// The walk visits a detail once per ditto and once more from the top level when it is marked
// 'n'; each visit votes again (the vote reads the surface, not the face's sense), so the
// inside-out box ends turned after three visits and back as it was after two.
TEST(OrientOpenSolids, DetailVisitedPerDittoAndFromTheTop) {
  for (char mark : {'n', 'g'}) {
    SCOPED_TRACE(mark);
    fresh_run();
    facefix::fixture_block fb;
    const int s = add_inside_out_cube(&fb.b);
    fb.b.slots[s].header->subordinate = 'g';
    const int32_t members[1] = {s};
    const int d = facefix::add_entity(&fb.b, GCO_DETAIL, mark, create_detail(2700, 1, members));
    const double I[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    facefix::add_entity(&fb.b, GCO_DITTO, 'n', create_ditto(2710, d, 1.0, I));
    facefix::add_entity(&fb.b, GCO_DITTO, 'n', create_ditto(2710, d, 1.0, I));
    orient_open_solids_pass(&fb.b);
    EXPECT_TRUE(all_dirn(&fb.b, s, mark == 'n' ? -1 : 1));
  }
}

// A detail that holds a ditto of itself is entered once and reported.
TEST(OrientOpenSolids, DetailCycleReported) {
  fresh_run();
  facefix::fixture_block fb;
  const int s = add_inside_out_cube(&fb.b);
  fb.b.slots[s].header->subordinate = 'g';
  const double I[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const int32_t members[2] = {s, fb.b.count + 1};
  const int d = facefix::add_entity(&fb.b, GCO_DETAIL, 'n', create_detail(2700, 2, members));
  facefix::add_entity(&fb.b, GCO_DITTO, 'g', create_ditto(2710, d, 1.0, I));
  testsupport::run_log_capture log;
  EXPECT_EQ(orient_open_solids_pass(&fb.b), 0);
  EXPECT_TRUE(log.has("Error - detail " + std::to_string(d) + " is reached from its own members\n"));
  EXPECT_TRUE(all_dirn(&fb.b, s, -1));
}

// The box sides: widened by 10, in their order, each a plane whose normal is an axis.
TEST(OrientOpenSolids, BoxSides) {
  const double box[6] = {1, 2, 3, 4, 6, 8};
  std::vector<box_side> sides;
  make_box_sides(box, sides);
  ASSERT_EQ(sides.size(), 6u);
  const struct {
    int axis;
    double value;
  } planes[6] = {{0, -9}, {2, 18}, {1, -8}, {2, -7}, {1, 16}, {0, 14}};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    double n[3];
    ASSERT_EQ(quad_normal(sides[(size_t)k], n), 0);
    EXPECT_NEAR(std::abs(n[planes[k].axis]), 1.0, 1e-12);
    for (const auto& c : sides[(size_t)k].c) EXPECT_EQ(c[planes[k].axis], planes[k].value);
  }
  const double a[3] = {0, 0, 0}, b[3] = {3, 4, 12};
  EXPECT_DOUBLE_EQ(point_distance(a, b), 13.0);
}

// The entity report's steps: the feature removal once per run, the orientation on every
// call (an even stack turns over each time its rays run).
TEST(OrientOpenSolids, ReportStepsRunOnceAndEveryTime) {
  fresh_run();
  tess_options.remove_features = 1;
  tess_options.orient_open_solids = 1;
  facefix::fixture_block fb;
  const int s = add_square_stack(&fb.b, 10, 10, true);
  testsupport::run_log_capture log;
  EXPECT_EQ(run_report_preparation_steps(&fb.b), 0);
  EXPECT_TRUE(all_dirn(&fb.b, s, -1));
  EXPECT_EQ(run_report_preparation_steps(&fb.b), 0);
  EXPECT_TRUE(all_dirn(&fb.b, s, 1));
  // The separate squares cannot be sewn into one body: reported by the one feature pass.
  const std::string text = log.str();
  const size_t first = text.find("whilst sewing Solid");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("whilst sewing Solid", first + 1), std::string::npos);
}

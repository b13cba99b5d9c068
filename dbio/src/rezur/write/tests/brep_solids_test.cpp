// The records of B-rep and open solids: ids assigned ahead, the links between solid, faces,
// surfaces, edges, curves and vertices, the face records' loops and (u, v) curves, the
// solid's box and mass properties, the check-point file, face-by-face output, and solids
// that name missing or wrong entities.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entities/brep_solids_4x.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/brep_flags.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/mass_properties.h"
#include "support/solid_records.h"
#include "testsupport/param_names.h"
#include "testsupport/run_log_capture.h"

namespace {

using namespace rezur_write;
using namespace write_fixture;

class BrepSolidRecords : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    rezur_write_options = rezur_write_options_rec();
    c4x_run = c4x_writer_run();
    wrc4x_sol = 1;
    wrc4x_dim = 0;
  }
  void TearDown() override {
    rezur_write_options = rezur_write_options_rec();
    c4x_run = c4x_writer_run();
    wrc4x_sol = 0;
    if (c4x_cops_file) std::fclose(c4x_cops_file);
    c4x_cops_file = nullptr;
  }
  int prec() const { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, BrepSolidRecords, ::testing::Values(1, 2),
                         testsupport::precision_name);

TEST(BrepFlags, MarksEdgesAndVerticesOfTheFacesOnce) {
  entity_block b;
  const solid_ids s = add_square_sheet(&b, 10, 3);
  std::vector<int> flags;
  int ne = 0, nv = 0;
  const int32_t f = s.faces[0];
  ASSERT_EQ(util_gco_flags(&b.block, b.block.count, &f, 1, &flags, &ne, &nv), 0);
  EXPECT_EQ(ne, 4);
  EXPECT_EQ(nv, 5);  // four corners and the lone vertex
  for (int e : s.edges) EXPECT_EQ(flags[static_cast<size_t>(e)], GCO_FLAG_EDGE);
  for (int v : s.vertices) EXPECT_EQ(flags[static_cast<size_t>(v)], GCO_FLAG_VERTEX);
  EXPECT_EQ(flags[static_cast<size_t>(s.surfaces[0])], GCO_FLAG_UNUSED);
  // A face list naming a vertex slot is refused.
  testsupport::run_log_capture log;
  const int32_t v = s.vertices[0];
  EXPECT_EQ(util_gco_flags(&b.block, b.block.count, &v, 1, &flags, &ne, &nv), -1);
  EXPECT_TRUE(log.has("is not a face")) << log.str();
}

// Counter 100: solid 100; surfaces 101, 103, 105; faces 102, 104, 106; curves and edges in
// ascending edge gco id 107/108, 109/110, 111/112; vertices 113, 114; next 115.
TEST_P(BrepSolidRecords, IdsAreAssignedAheadAndLinked) {
  entity_block b;
  const solid_ids s = add_lune_solid(&b);
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  p.part.index_count = 100;
  c4x_run.miptr_log = 1;
  testsupport::run_log_capture log;
  progress_log.writeents = 1;
  int id = 0;
  ASSERT_EQ(WR_brep_4x(s.solid, &b.block, b.block.count, &id), 0) << log.str();
  EXPECT_EQ(id, 100);
  EXPECT_EQ(p.part.index_count, 115);
  const auto r = decode_records(p);
  const std::vector<int> types = {91, 88, 92, 88, 92, 88, 92, 3, 93, 3, 93, 3, 93, 94, 94};
  ASSERT_EQ(r.size(), types.size());
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i].number, 100 + static_cast<int>(i));
    EXPECT_EQ(r[i].type, types[i]) << r[i].number;
  }
  const int P = prec();
  const decoded_record& solid = r[0];
  EXPECT_EQ(solid.link(40980, P), (std::vector<int>{102, 104, 106}));
  EXPECT_EQ(solid.link(41729, P), (std::vector<int>{107, 109, 111, 101, 103, 105}));
  ASSERT_TRUE(solid.first(1248));
  const std::vector<int> w = sub_words(*solid.first(1248));
  EXPECT_EQ(w[0], 1);
  EXPECT_EQ(w[1], 0);  // complet 0
  const size_t after_real = 3 + (P == 2 ? 4 : 2);
  EXPECT_EQ(std::vector<int>(w.begin() + static_cast<long>(after_real), w.end()),
            (std::vector<int>{0, 0, 1, 3, 3, 2}));
  EXPECT_TRUE(solid.all(1728).empty());  // no mass properties attribute
  // Face 102 (first face): its solid, its surface, its loop of e0 (110) and e1 (112).
  const decoded_record& f0 = *record_number(r, 102);
  EXPECT_EQ(f0.link(40979, P), std::vector<int>{100});
  EXPECT_EQ(f0.link(40983, P), std::vector<int>{101});
  EXPECT_EQ(f0.link(40981, P), (std::vector<int>{110, 112}));
  EXPECT_EQ(sub_words(*f0.first(1280)), (std::vector<int>{1, 1, 2, 0, 1, 1, 0}));
  EXPECT_EQ(sub_words(*f0.first(3136)), (std::vector<int>{1, -1}));
  // Edge e0 (110): faces 102 and 106, vertices north (114) then south (113), curve 109.
  const decoded_record& e0 = *record_number(r, 110);
  EXPECT_EQ(e0.link(40980, P), (std::vector<int>{102, 106}));
  EXPECT_EQ(e0.link(40982, P), (std::vector<int>{114, 113}));
  EXPECT_EQ(e0.link(40984, P), std::vector<int>{109});
  const decoded_record& south = *record_number(r, 113);
  EXPECT_EQ(south.link(40979, P), std::vector<int>{100});
  EXPECT_EQ(south.link(40981, P), (std::vector<int>{110, 112, 108}));
  // The per-entity lines name gco ids.
  char line[96];
  std::snprintf(line, sizeof line, "gco id %d C4X id 101     ent type surface", s.surfaces[0]);
  EXPECT_TRUE(log.has(line)) << log.str();
  std::snprintf(line, sizeof line, "gco id %d C4X id 113     ent type vertex", s.vertices[0]);
  EXPECT_TRUE(log.has(line)) << log.str();
}

// An open sheet: a one-face edge's faces are the face and 0; the lone-vertex loop lists 0
// and samples its uv curve at most 5 times; the plane's rectangle is the loop box widened.
TEST_P(BrepSolidRecords, OpenSheetLoneVertexAndPlaneRectangle) {
  struct lone_case {
    int points, h;
  };
  for (const lone_case c : {lone_case{3, 3}, lone_case{7, 5}}) {
    SCOPED_TRACE(c.points);
    entity_block b;
    const solid_ids s = add_square_sheet(&b, 10, c.points);
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    int id = 0;
    testsupport::run_log_capture log;
    ASSERT_EQ(WR_brep_4x(s.solid, &b.block, b.block.count, &id), 0) << log.str();
    const auto r = decode_records(p);
    ASSERT_EQ(r.size(), 1u + 2 + 8 + 5);
    const int P = prec();
    EXPECT_EQ(sub_words(*r[0].first(1248))[1], 11);  // complet 1
    const decoded_record& face = r[2];
    ASSERT_EQ(face.type, 92);
    EXPECT_EQ(face.link(40981, P, 1), std::vector<int>{0});
    const auto uv = face.all(1344);
    ASSERT_EQ(uv.size(), 5u);
    EXPECT_EQ(sub_words(*uv[4])[1], c.points);
    EXPECT_EQ(sub_words(*uv[4])[4], c.h);
    EXPECT_EQ(sub_words(*uv[0])[4], 2);  // a string edge
    EXPECT_EQ(sub_words(*face.first(1280)), (std::vector<int>{1, 1, 5, 1, 1, 1, 0}));
    // Edge records: the face and 0.
    for (size_t k = 0; k < 4; ++k) {
      const decoded_record& e = r[4 + 2 * k];
      ASSERT_EQ(e.type, 93);
      EXPECT_EQ(e.link(40980, P), (std::vector<int>{face.number, 0}));
    }
    // Plane corners over -0.01 .. 10.01.
    const std::vector<double> corners = sub_reals(*r[1].first(1056), P);
    ASSERT_EQ(corners.size(), 12u);
    const double tol = P == 2 ? 1e-12 : 2e-5;
    EXPECT_NEAR(corners[0], -0.01, tol);
    EXPECT_NEAR(corners[1], -0.01, tol);
    EXPECT_NEAR(corners[3], 10.01, tol);
    EXPECT_NEAR(corners[7], 10.01, tol);
  }
}

TEST_P(BrepSolidRecords, MassPropertiesWhenCarried) {
  struct mp_case {
    bool attribute;
    double volume;
    std::vector<int> codes;
  };
  for (const mp_case& c : {mp_case{false, 0, {}}, mp_case{true, 0, {48550, 48545}},
                           mp_case{true, 2.5, {48544, 48550, 48545}}}) {
    entity_block b;
    const solid_ids s = add_lune_solid(&b);
    if (c.attribute) {
      const double mp[5] = {c.volume, 7.0, 0.1, 0.2, 0.3};
      ASSERT_EQ(store_mprops_attr(&b.block, s.solid, mp, 5), 0);
    }
    scratch_part p(prec());
    int id = 0;
    ASSERT_EQ(WR_brep_4x(s.solid, &b.block, b.block.count, &id), 0);
    const auto r = decode_records(p);
    std::vector<int> codes;
    for (const decoded_sub* m : r[0].all(1728)) codes.push_back(sub_words(*m)[0] & 0xFFFF);
    EXPECT_EQ(codes, c.codes) << c.attribute << " " << c.volume;
  }
}

TEST(FaceExtents, SampleCountsAndBoxes) {
  const double o[3] = {0, 0, 0};
  std::vector<double> pts3, pts6;
  for (int i = 0; i < 3; ++i) pts3.insert(pts3.end(), {double(i), 0, 0, 1});
  for (int i = 0; i < 6; ++i) pts6.insert(pts6.end(), {double(i), 0, 0, 1});
  gco::pcurve* c3 = nurbs_curve(2, pts3, {0, 0, 1, 1}, o, 0);
  gco::pcurve* c6 = nurbs_curve(2, pts6, {0, 0, 1, 2, 3, 4, 4}, o, 0);
  gco::pcurve* r6 = nurbs_curve(2, pts6, {0, 0, 1, 2, 3, 4, 4}, o, 1);
  EXPECT_EQ(face_use_sample_count(c3), 8);
  EXPECT_EQ(face_use_sample_count(c6), 12);
  EXPECT_EQ(face_use_sample_count(r6), 24);
  for (gco::pcurve* c : {c3, c6, r6}) free_pcurve(&c);

  // The square sheet: loop box 0..10, sphere about the square's middle.
  entity_block b;
  const solid_ids s = add_square_sheet(&b, 10, 3);
  face_extents ext;
  calc_face_extents_4x(&b.block, static_cast<gco::face*>(b.block.slots[s.faces[0]].record), &ext);
  ASSERT_EQ(ext.loops.size(), 8u);
  EXPECT_NEAR(ext.loops[0], 0, 1e-12);
  EXPECT_NEAR(ext.loops[1], 0, 1e-12);
  EXPECT_NEAR(ext.loops[2], 10, 1e-12);
  EXPECT_NEAR(ext.loops[3], 10, 1e-12);
  EXPECT_NEAR(ext.sphere[0], 5, 1e-12);
  EXPECT_NEAR(ext.sphere[1], 5, 1e-12);
  EXPECT_NEAR(ext.sphere[3], 0.55 * std::sqrt(200.0), 1e-12);
}

// An arch in u (a quadratic whose du/dt changes sign inside): the box reaches past the
// samples' largest u, never short of the curve's true maximum.
TEST(FaceExtents, InteriorExtremeWidensTheBox) {
  entity_block b;
  const solid_ids s = add_square_sheet(&b, 10, 3);
  auto* f = static_cast<gco::face*>(b.block.slots[s.faces[0]].record);
  free_pcurve(&f->edgecurve[1]);
  const double o[3] = {0, 0, 0};
  // From (10, 0) to (10, 10) bulging out to u = 12.5 at the middle (control u 15).
  f->edgecurve[1] = nurbs_curve(2, {10, 0, 0, 1, 15, 5, 0, 1, 10, 10, 0, 1}, {0, 0, 1, 1}, o, 0);
  face_extents ext;
  calc_face_extents_4x(&b.block, f, &ext);
  EXPECT_GE(ext.loops[2], 12.5 - 1e-12);
  EXPECT_LT(ext.loops[2], 12.6);
}

// Face by face: every face a one-face solid of its own with its edges and vertices again.
TEST_P(BrepSolidRecords, FaceByFaceOneFaceSolids) {
  entity_block b;
  const solid_ids s = add_lune_solid(&b);
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  p.part.index_count = 100;
  testsupport::run_log_capture log;
  progress_log.writeents = 1;
  int id = 0;
  ASSERT_EQ(WR_brep_faces_4x(&b.block, b.block.count, s.solid, &id), 0) << log.str();
  EXPECT_EQ(p.part.index_count, 127);
  EXPECT_EQ(id, 120);
  const auto r = decode_records(p);
  const int P = prec();
  const std::vector<int> types = {91, 88, 92, 3, 93, 94, 3, 93, 94};
  for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(r[i].type, types[i]) << i;
  EXPECT_EQ(r[0].link(40980, P), std::vector<int>{102});
  EXPECT_EQ(r[0].link(41729, P), (std::vector<int>{101, 103, 106}));
  EXPECT_EQ(sub_words(*r[0].first(1248))[1], 11);
  EXPECT_EQ(r[2].link(40981, P), (std::vector<int>{104, 107}));
  // The first use runs forward: its edge from its vertex (105) to the next use's (108); the
  // second runs backward: from the first use's vertex to its own.
  EXPECT_EQ(r[4].link(40982, P), (std::vector<int>{105, 108}));
  EXPECT_EQ(r[4].link(40980, P), (std::vector<int>{102, 0}));
  EXPECT_EQ(r[7].link(40982, P), (std::vector<int>{105, 108}));
  // Vertices: the previous use's edge, then this one's.
  EXPECT_EQ(r[5].link(40981, P), (std::vector<int>{107, 104}));
  EXPECT_EQ(r[8].link(40981, P), (std::vector<int>{104, 107}));
  char line[64];
  std::snprintf(line, sizeof line, "gco id %d C4X id 111", s.faces[1]);
  EXPECT_TRUE(log.has(line)) << log.str();
}

// Past C4X id 63000 the solid ends with the face that passed it, with both messages.
TEST_P(BrepSolidRecords, FaceByFaceStopsPastTheModelSize) {
  entity_block b;
  const solid_ids s = add_lune_solid(&b);
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  p.part.index_count = 62990;
  testsupport::run_log_capture log;
  progress_log.info = 1;
  progress_log.screenprint = 1;
  int id = 0;
  ::testing::internal::CaptureStdout();
  const int rc = WR_brep_faces_4x(&b.block, b.block.count, s.solid, &id);
  const std::string screen = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, 0) << log.str();
  EXPECT_EQ(id, 63001);
  EXPECT_EQ(p.part.index_count, 62990 + 18);
  EXPECT_TRUE(log.has("Conversion ending due to model size\n")) << log.str();
  EXPECT_NE(screen.find("  Conversion ending due to model size\n"), std::string::npos) << screen;
}

TEST_P(BrepSolidRecords, CheckPointFileGolden) {
  entity_block b;
  const solid_ids s = add_lune_solid(&b);
  const double a[3] = {1.5, -2.25, 3}, c[3] = {0, 10, -0.125};
  ASSERT_EQ(add_double_arr_attribute_k_u(&b.block, s.faces[1], 241103, "COPS", 3, a, 'k'), 0);
  ASSERT_EQ(add_double_arr_attribute_k_u(&b.block, s.faces[1], 241103, "COPS", 3, c, 'k'), 0);
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  p.part.index_count = 100;
  const std::string path = p.dir.file("cops");
  c4x_cops_file = std::fopen(path.c_str(), "w");
  ASSERT_TRUE(c4x_cops_file);
  int id = 0;
  ASSERT_EQ(WR_brep_4x(s.solid, &b.block, b.block.count, &id), 0);
  std::fclose(c4x_cops_file);
  c4x_cops_file = nullptr;
  EXPECT_EQ(testsupport::read_file(path),
            "103, 2, 100\n"
            "           1.5000000000,        -2.2500000000,         3.0000000000\n"
            "           0.0000000000,        10.0000000000,        -0.1250000000\n");
}

// Ids that name nothing, or the wrong kind of entity: refused before a byte is written.
TEST_P(BrepSolidRecords, WrongIdsAreRefused) {
  struct bad_case {
    const char* name;
    void (*spoil)(gco_block*, const solid_ids&);
    const char* message;
  };
  const bad_case cases[] = {
      {"edge id beyond the block",
       [](gco_block* b, const solid_ids& s) { static_cast<gco::face*>(b->slots[s.faces[1]].record)->edgeptr[0] = 100000; },
       "is not an edge"},
      {"face id naming a vertex",
       [](gco_block* b, const solid_ids& s) { static_cast<gco::bsolid*>(b->slots[s.solid].record)->faceid[2] = s.vertices[0]; },
       "is not a face"},
      {"lone vertex naming an edge",
       [](gco_block* b, const solid_ids& s) { static_cast<gco::face*>(b->slots[s.faces[0]].record)->edgeptr[1] = -s.edges[0]; },
       "is not a vertex"},
      {"edge curve naming a vertex",
       [](gco_block* b, const solid_ids& s) { static_cast<gco::edge*>(b->slots[s.edges[1]].record)->curvid = s.vertices[1]; },
       "is not a curve"},
      {"edge vertex beyond the block",
       [](gco_block* b, const solid_ids& s) { static_cast<gco::edge*>(b->slots[s.edges[2]].record)->vertid[1] = -7; },
       "is not a vertex"},
      {"edge face outside the solid",
       [](gco_block* b, const solid_ids& s) { static_cast<gco::edge*>(b->slots[s.edges[0]].record)->faceid[1] = s.surfaces[0]; },
       "not a face of solid"},
      {"surface beyond the block",
       [](gco_block* b, const solid_ids& s) { static_cast<gco::face*>(b->slots[s.faces[2]].record)->surfid = 5000; },
       "which is not there"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.name);
    entity_block b;
    const solid_ids s = add_lune_solid(&b);
    c.spoil(&b.block, s);
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    testsupport::run_log_capture log;
    int id = 0;
    EXPECT_EQ(WR_brep_4x(s.solid, &b.block, b.block.count, &id), -1);
    EXPECT_TRUE(log.has(c.message)) << log.str();
    EXPECT_TRUE(p.records().empty());
    EXPECT_EQ(p.part.index_count, 2);
    // Face by face, the face that names it is refused (an edge's faces are not followed
    // there).
    if (std::string(c.message) != "not a face of solid") {
      testsupport::run_log_capture log2;
      EXPECT_EQ(WR_brep_faces_4x(&b.block, b.block.count, s.solid, &id), -1);
      EXPECT_TRUE(log2.has(c.message)) << log2.str();
    }
  }
}

// A surface no face can carry ends the solid with its two lines.
TEST_P(BrepSolidRecords, UnsupportedSurfaceMessages) {
  entity_block b;
  const solid_ids s = add_lune_solid(&b);
  const double xyz[3] = {0, 0, 0};
  const int pt = b.add(GCO_VERTEX, create_vertex(2300, xyz, 0, 0, nullptr));
  static_cast<gco::face*>(b.block.slots[s.faces[1]].record)->surfid = pt;
  scratch_part p(prec());
  testsupport::run_log_capture log;
  int id = 0;
  EXPECT_EQ(WR_brep_4x(s.solid, &b.block, b.block.count, &id), -1);
  EXPECT_TRUE(log.has("Unsupported surface type as base for face\n")) << log.str();
  EXPECT_TRUE(log.has("Type 23\n")) << log.str();
  // Face by face: that face is reported and passed, the others written.
  scratch_part q(prec());
  testsupport::run_log_capture log2;
  progress_log.writeents = 1;
  EXPECT_EQ(WR_brep_faces_4x(&b.block, b.block.count, s.solid, &id), -1);
  char line[80];
  std::snprintf(line, sizeof line, " Face %d unsupported surface %d type 23\n", s.faces[1], pt);
  EXPECT_TRUE(log2.has(line)) << log2.str();
  std::snprintf(line, sizeof line, "Error -1 gco id %d    ent type face\n", s.faces[1]);
  EXPECT_TRUE(log2.has(line)) << log2.str();
}

}  // namespace

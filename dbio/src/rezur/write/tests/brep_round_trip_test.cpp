// B-rep solids written as REZUR solids and read back by the part reader: one solid of the
// same faces, edges and vertices, a sound topology, every use's (u, v) curve lying on its
// edge through the read surface, and the volume and area of the solid (by Open CASCADE)
// kept. Fixture solids in their analytic, srevolution and psurface forms, the bundled
// sample part and the Open CASCADE sample models; both precisions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/tests/support/occt_brep.h"
#include "brep/tests/support/sample_parts.h"
#include "brep/tests/support/solid_fixtures.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/write_leg_4x.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/brep_flags.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/entity_block.h"
#include "support/layout_check.h"
#include "testsupport/occt_import.h"
#include "testsupport/param_names.h"
#include "testsupport/run_log_capture.h"

namespace {

using namespace rezur_write;

struct topo_counts {
  int faces = 0, edges = 0, vertices = 0;
  bool operator==(const topo_counts& o) const {
    return faces == o.faces && edges == o.edges && vertices == o.vertices;
  }
};

topo_counts counts_of(gco_block* b, int solid) {
  topo_counts c;
  auto* s = static_cast<gco::bsolid*>(b->slots[solid].record);
  c.faces = bsolid_face_count(s);
  std::vector<int> flags;
  util_gco_flags(b, b->count, s->faceid, c.faces, &flags, &c.edges, &c.vertices);
  return c;
}

std::vector<int> solids_of(gco_block* b) {
  std::vector<int> out;
  for (int i = 0; i < b->count; ++i) {
    const gco_slot& s = b->slots[i];
    if (s.id >= 0 && s.header && s.record && (s.header->type == GCO_BSOLID || s.header->type == GCO_OSOLID))
      out.push_back(i);
  }
  return out;
}

// Largest distance from S(uv(t)) to the use's edge curve over every use with an edge.
double worst_uv_gap(gco_block* b, int solid, std::string* where) {
  auto* s = static_cast<gco::bsolid*>(b->slots[solid].record);
  double worst = 0.0;
  const int nf = bsolid_face_count(s);
  for (int i = 0; i < nf; ++i) {
    const int fid = s->faceid[i];
    auto* f = static_cast<gco::face*>(b->slots[fid].record);
    const int nuses = face_edge_use_count(f);
    for (int u = 0; u < nuses; ++u) {
      if (f->edgeptr[u] <= 0 || !f->edgecurve || !f->edgecurve[u]) continue;
      const auto* e = static_cast<const gco::edge*>(b->slots[f->edgeptr[u]].record);
      constexpr int kN = 9;
      double t[kN], uv6[6 * kN], uv[2 * kN], xyz[3 * kN];
      for (int k = 0; k < kN; ++k) t[k] = static_cast<double>(k) / (kN - 1);
      if (eval_pcurve_tangents(f->edgecurve[u], kN, t, 1, uv6) != 0) return 1e30;
      for (int k = 0; k < kN; ++k) {
        uv[2 * k] = uv6[6 * k];
        uv[2 * k + 1] = uv6[6 * k + 1];
      }
      if (eval_surface_points(b, f->surfid, kN, uv, xyz) != 0) return 1e30;
      for (int k = 0; k < kN; ++k) {
        double foot[3], param = 0, dist = 0;
        if (project_point_to_curve(b, e->curvid, xyz + 3 * k, foot, &param, &dist) != 0) return 1e30;
        if (dist > worst) {
          worst = dist;
          std::ostringstream w;
          w << "face " << fid << " use " << u << " t " << t[k];
          *where = w.str();
        }
      }
    }
  }
  return worst;
}


// Largest distance between the surfaces of the two solids' faces, face by face in order
// (sampled on a grid); a huge value when the face lists differ.
double worst_surface_change(gco_block* a, int sa, gco_block* b, int sb) {
  auto* x = static_cast<gco::bsolid*>(a->slots[sa].record);
  auto* y = static_cast<gco::bsolid*>(b->slots[sb].record);
  const int n = bsolid_face_count(x);
  if (n != bsolid_face_count(y)) return 1e30;
  double worst = 0.0;
  for (int i = 0; i < n; ++i) {
    auto* f = static_cast<gco::face*>(a->slots[x->faceid[i]].record);
    auto* g = static_cast<gco::face*>(b->slots[y->faceid[i]].record);
    worst = std::max(worst, write_fixture::surface_gap(a, f->surfid, b, g->surfid));
  }
  return worst;
}

struct measured {
  double volume = 0, area = 0;
  bool ok = false;
  std::string why;
};
measured measure(gco_block* b, int solid) {
  measured m;
  TopoDS_Shape shape;
  if (occtbrep::to_occt_shape(b, solid, 1e-7, &shape, &m.why) != 0) return m;
  m.volume = occtbrep::occt_volume(shape);
  m.area = occtbrep::occt_area(shape);
  m.ok = true;
  return m;
}

class BrepRoundTrip : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    c4x_precision = prec();
    c4x_write_options = c4x_write_options_rec();
    c4x_write_options.c4x_precision = prec();
    clock_.tm_year = 126;
    c4x_set_clock(&clock_);
  }
  void TearDown() override {
    c4x_set_clock(nullptr);
    c4x_write_options = c4x_write_options_rec();
    rezur_read_test::TearDown();
  }
  // Length tolerance of a read-back: a single-precision part holds 24-bit reals.
  double length_tol(double size) const { return (prec() == 2 ? 1e-7 : 2e-5) * std::max(1.0, size); }

  // Writes the block's solid (the only one) with the write leg, reads the part back and
  // checks the read solid against the written one. Returns the read solid's gco id or -1.
  void check_round_trip(gco_block* written, int solid, const std::string& name, double size,
                        double measure_tol) {
    SCOPED_TRACE(name);
    const measured before = measure(written, solid);
    ASSERT_TRUE(before.ok) << before.why;
    const std::string folder = dir.file(name);
    ASSERT_EQ(put_4x_gco_block(folder.c_str(), written), 0) << run_log();
    const std::string wlog = run_log();
    EXPECT_NE(wlog.find("REZUR file successfully created"), std::string::npos) << wlog;
    // The written solid after the preparation (which may convert surfaces).
    const std::vector<int> wsolids = solids_of(written);
    ASSERT_EQ(wsolids.size(), 1u);
    const topo_counts wc = counts_of(written, wsolids[0]);
    write_fixture::layout_expect e;
    e.precision = prec();
    EXPECT_EQ(write_fixture::check_part_layout(folder, e), "");

    gco_block back;
    ASSERT_EQ(read_rezur_part(folder.c_str(), &back), 0) << run_log();
    const std::vector<int> rsolids = solids_of(&back);
    ASSERT_EQ(rsolids.size(), 1u) << run_log();
    const int r = rsolids[0];
    EXPECT_EQ(back.slots[r].header->type, written->slots[wsolids[0]].header->type);
    const topo_counts rc = counts_of(&back, r);
    EXPECT_EQ(rc.faces, wc.faces);
    EXPECT_EQ(rc.edges, wc.edges);
    EXPECT_EQ(rc.vertices, wc.vertices);
    {
      testsupport::run_log_capture quiet;
      progress_log.errors = 1;
      progress_log.warnings = 1;
      progress_log.info = 1;
      EXPECT_EQ(check_brep_topology(&back, r), 0) << quiet.str();
      EXPECT_EQ(quiet.str(), "");
    }
    EXPECT_LE(worst_surface_change(written, wsolids[0], &back, r), length_tol(size));
    std::string where;
    EXPECT_LE(worst_uv_gap(&back, r, &where), 1e-5 * std::max(1.0, size)) << where;
    const measured after = measure(&back, r);
    ASSERT_TRUE(after.ok) << after.why;
    EXPECT_NEAR(after.volume, before.volume, measure_tol * std::fabs(before.volume));
    EXPECT_NEAR(after.area, before.area, measure_tol * before.area);
    free_gco_block(&back);
  }
  std::tm clock_{};
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, BrepRoundTrip, ::testing::Values(1, 2),
                         testsupport::precision_name);

TEST_P(BrepRoundTrip, FixtureSolidsComeBackOneEach) {
  for (const solidfix::named_solid& n : solidfix::all_solid_fixtures()) {
    gco_block b;
    const solidfix::solid_fixture s = n.build(&b, n.form);
    ASSERT_GE(s.solid, 0) << n.name;
    check_round_trip(&b, s.solid, n.name, 4.0, 1e-6);
    free_gco_block(&b);
  }
}

// The bundled box part: read, written and read again, one solid of the first read's shape.
TEST_P(BrepRoundTrip, SampleBoxReadWrittenAndReadAgain) {
  const std::string sample = std::string(CAD_TESTDATA_DIR) + "/sample/box";
  gco_block first;
  ASSERT_EQ(read_rezur_part(sample.c_str(), &first), 0) << run_log();
  const std::vector<int> solids = solids_of(&first);
  ASSERT_EQ(solids.size(), 1u);
  // Only the solid and what it uses go to the writer: the design entity the reader makes
  // is not written.
  check_round_trip(&first, solids[0], "box", 10.0, 1e-6);
  free_gco_block(&first);
}

// Open CASCADE's sample models, imported as GCO solids (without uv curves, which the write
// leg's preparation builds): every solid one REZUR solid, read back in order with the
// topology counts and surfaces of what was written and the volume and area of the imported
// solid. (The bottle is left out: the preparation splits it into open solids; MAT holds no
// solid.)
TEST_P(BrepRoundTrip, SampleModelsComeBack) {
  for (const char* file : {"occ/wedge_ok.brep", "occ/Ball.brep", "occ/CrankArm.brep", "occ/Pump_Nut.brep"}) {
    SCOPED_TRACE(file);
    TopoDS_Shape shape;
    std::string why;
    const int rr = sampleparts::read_sample_part(file, &shape, &why);
    if (rr == 1) GTEST_SKIP() << why;
    ASSERT_EQ(rr, 0) << why;
    gco_block b;
    occtimport::imported_model model;
    ASSERT_EQ(occtimport::import_occt_shape(&b, shape, &model, &why), 0) << why;
    const double size = sampleparts::vertex_box_size(shape);
    // The source's solids, in the importer's order.
    std::vector<measured> before;
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) {
      measured m;
      m.volume = occtbrep::occt_volume(ex.Current());
      m.area = occtbrep::occt_area(ex.Current());
      m.ok = true;
      before.push_back(m);
    }
    ASSERT_EQ(before.size(), model.solids.size());
    const std::string name = std::string(file).substr(4, std::string(file).size() - 9);
    const std::string folder = dir.file(name);
    ASSERT_EQ(put_4x_gco_block(folder.c_str(), &b), 0) << run_log();
    gco_block back;
    ASSERT_EQ(read_rezur_part(folder.c_str(), &back), 0) << run_log();
    const std::vector<int> rs = solids_of(&back), ws = solids_of(&b);
    ASSERT_EQ(ws.size(), model.solids.size());
    ASSERT_EQ(rs.size(), ws.size()) << run_log();
    for (size_t k = 0; k < rs.size(); ++k) {
      SCOPED_TRACE(k);
      const topo_counts wc = counts_of(&b, ws[k]), rc = counts_of(&back, rs[k]);
      EXPECT_EQ(rc.faces, wc.faces);
      EXPECT_EQ(rc.edges, wc.edges);
      EXPECT_EQ(rc.vertices, wc.vertices);
      {
        testsupport::run_log_capture quiet;
        progress_log.errors = 1;
        progress_log.warnings = 1;
        EXPECT_EQ(check_brep_topology(&back, rs[k]), 0) << quiet.str();
        EXPECT_EQ(quiet.str(), "");
      }
      EXPECT_LE(worst_surface_change(&b, ws[k], &back, rs[k]), length_tol(size));
      // The (u, v) curves of faces on surfaces of revolution are written in the REZUR
      // parameter along the rational spans and mapped back to angles point by point on
      // reading: they come back off their edges by up to 1e-4 of the model's size, and the
      // volume and area by up to 2e-5 (README).
      std::string where;
      EXPECT_LE(worst_uv_gap(&back, rs[k], &where), 1e-4 * size) << where;
      const measured after = measure(&back, rs[k]);
      ASSERT_TRUE(after.ok) << after.why;
      EXPECT_NEAR(after.volume, before[k].volume, 2e-5 * std::fabs(before[k].volume));
      EXPECT_NEAR(after.area, before[k].area, 2e-5 * before[k].area);
    }
    free_gco_block(&back);
    free_gco_block(&b);
  }
}

// Through the writer main: a solid that fails part way is rolled back whole and reported,
// the next entity written; face by face (split_brep) every face of a B-rep solid is a solid
// of its own; the check-point file ends with "-1".
TEST_P(BrepRoundTrip, WriterMainRollsBackSplitsAndEndsTheCheckPointFile) {
  gco_block b;
  const solidfix::solid_fixture cube = solidfix::add_cube(&b, 2.0);
  ASSERT_GE(cube.solid, 0);
  // A second cube whose third face lies on a vertex: its solid and first faces are written
  // before the face fails.
  const solidfix::solid_fixture bad = solidfix::add_cube(&b, 1.0);
  ASSERT_GE(bad.solid, 0);
  const int32_t vertex_id = [&] {
    for (int i = 0; i < b.count; ++i)
      if (b.slots[i].header && b.slots[i].header->type == GCO_VERTEX) return i;
    return -1;
  }();
  static_cast<gco::face*>(b.slots[bad.faces[2]].record)->surfid = vertex_id;
  const double cp[3] = {1, 2, 3};
  ASSERT_EQ(add_double_arr_attribute_k_u(&b, cube.faces[0], 241103, "COPS", 3, cp, 'k'), 0);
  const std::string cops = dir.file("cops.txt");
  brep_options.cops_data_file_set = true;
  brep_options.cops_data_file = cops;
  progress_log.writeents = 1;
  const std::string folder = dir.file("two");
  ASSERT_EQ(wr_part_4x(folder, &b, b.count), 0);
  brep_options.cops_data_file_set = false;
  brep_options.cops_data_file.clear();
  const std::string log = run_log();
  char line[64];
  std::snprintf(line, sizeof line, "Error -1 gco id %d    ent type brep\n", bad.solid);
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_NE(log.find("Unsupported surface type as base for face\n"), std::string::npos) << log;
  // The cube's parts are logged while it is written.
  const std::map<int, int> ids = write_fixture::logged_c4x_ids(log);
  ASSERT_TRUE(ids.count(cube.solid));
  ASSERT_TRUE(ids.count(cube.faces[0]));
  const std::string text = testsupport::read_file(cops);
  char head[64];
  std::snprintf(head, sizeof head, "%d, 1, %d\n", ids.at(cube.faces[0]) - 1, ids.at(cube.solid));
  EXPECT_EQ(text, std::string(head) +
                      "           1.0000000000,         2.0000000000,         3.0000000000\n-1\n");
  gco_block back;
  ASSERT_EQ(read_rezur_part(folder.c_str(), &back), 0) << run_log();
  const std::vector<int> rs = solids_of(&back);
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(counts_of(&back, rs[0]), (topo_counts{6, 12, 8}));
  free_gco_block(&back);

  // Face by face.
  c4x_write_options.split_brep_mode = 220995;
  static_cast<gco::face*>(b.slots[bad.faces[2]].record)->surfid =
      static_cast<gco::face*>(b.slots[bad.faces[1]].record)->surfid;
  const std::string split = dir.file("split");
  ASSERT_EQ(wr_part_4x(split, &b, b.count), 0);
  ASSERT_EQ(read_rezur_part(split.c_str(), &back), 0) << run_log();
  const std::vector<int> faces = solids_of(&back);
  EXPECT_EQ(faces.size(), 12u);
  for (int f : faces) EXPECT_EQ(bsolid_face_count(static_cast<gco::bsolid*>(back.slots[f].record)), 1);
  free_gco_block(&back);
  free_gco_block(&b);
}

}  // namespace

// The fixed open-solid writer: a B-rep solid whose two shells are a cube in a cube sews into
// two solids and ends as one body with a cavity; two cubes apart stay two; with csgfix a
// face the kernel keeps refusing is tried five times, rolled back between tries.

#include "parasolid/bridge/open_solid_fixed_ps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "geometry/curves/curve_range.h"
#include "geometry/transforms/transform_brep_solid.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/osol_face_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/sew_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/solid_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

int calls_of(const std::string& routine) {
  int n = 0;
  for (const psk_call_record& c : psk_calls()) n += c.routine == routine;
  return n;
}

double volume_mm3(int body) {
  const int one = 1, selector = 14002;
  const double accuracy = 0.95;
  int l[5] = {0, 0, 0, 0, 0}, e = 0;
  MASSPR(&one, &body, &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &e);
  if (e != 0) return -1.0;
  double v = 0.0;
  const int first = 1;
  GTRLLI(&l[1], &first, &one, &v, &e);
  return v * 1e9;
}

int count_of(int body, int cls) {
  int list = 0, count = 0, e = 0;
  IDCOEN(&body, &cls, &list, &count, &e);
  return e == 0 ? count : -1;
}

// One B-rep solid of two shells: the cube [0, 3]^3 and the unit cube moved by `shift`.
int add_two_shell_solid(gco_block* b, double sx) {
  const solidfix::solid_fixture outer = solidfix::add_cube(b, 3.0);
  const solidfix::solid_fixture inner = solidfix::add_cube(b, 1.0);
  if (outer.solid < 0 || inner.solid < 0) return -2;
  gco_transform m;
  m.t[0] = sx, m.t[1] = sx == 1.0 ? 1.0 : 0.0, m.t[2] = sx == 1.0 ? 1.0 : 0.0;
  // The faces' own step answers -1 without the face services linked here; the geometry
  // moves all the same (the volumes below show it).
  transform_brep_solid(b, 0, m, inner.solid);
  gco::bsolid* s = static_cast<gco::bsolid*>(b->slots[outer.solid].record);
  delete[] s->nfaces;
  delete[] s->faceid;
  s->nshells = 2;
  s->nfaces = new int32_t[2]{6, 6};
  s->faceid = new int32_t[12];
  for (int i = 0; i < 6; ++i) s->faceid[i] = outer.faces[static_cast<size_t>(i)];
  for (int i = 0; i < 6; ++i) {
    const int f = inner.faces[static_cast<size_t>(i)];
    s->faceid[6 + i] = f;
    gco_record_of<gco::face>(b, f, GCO_FACE)->solid = outer.solid;
  }
  return outer.solid;
}

struct open_solid_fixed_ps : ::testing::Test {
  void SetUp() override {
    freshrun::reset_run();
    reset_ps_interface_state();
    reset_ps_attribute_state();
    reset_osol_face_state_ps();
    reset_sew_state_ps();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    reset_osol_face_state_ps();
    reset_sew_state_ps();
    reset_ps_attribute_state();
    reset_ps_interface_state();
    freshrun::reset_run();
  }
};

TEST_F(open_solid_fixed_ps, cube_in_a_cube_ends_as_one_body_with_a_cavity_cubes_apart_stay_two) {
  struct row {
    const char* name;
    double shift;
    size_t n_bodies;
    int single_line;
    double volume;  // of the first body
  };
  const row rows[] = {{"inside", 1.0, 1, 1, 26.0}, {"apart", 5.0, 2, 0, 27.0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    facefix::fixture_block fb;
    const int solid = add_two_shell_solid(&fb.b, r.shift);
    ASSERT_GE(solid, 0);
    testsupport::run_log_capture log;
    std::vector<int> tags;
    open_solid_count_rec counts;
    EXPECT_EQ(wr_open_solid_fixed_ps(&fb.b, solid, &tags, &counts), 0) << log.str();
    EXPECT_EQ(counts.successful_faces, 12);
    EXPECT_EQ(counts.failed_faces, 0);
    ASSERT_EQ(tags.size(), r.n_bodies) << log.str();
    int type = 0, e = 0;
    ENBYTY(&tags[0], &type, &e);
    EXPECT_EQ(type, PSK_BODY_SOLID);
    EXPECT_NEAR(volume_mm3(tags[0]), r.volume, 1e-6);
    EXPECT_EQ(count_of(tags[0], PSK_CLASS_FACE), r.single_line ? 12 : 6);
    EXPECT_EQ(count_of(tags[0], PSK_CLASS_SHELL), r.single_line ? 2 : 1);
    if (r.n_bodies == 2) {
      EXPECT_NEAR(volume_mm3(tags[1]), 1.0, 1e-6);
    }
    EXPECT_EQ(log.has("INFO : Single body created from 2 sewn bodies\n"), r.single_line != 0);
    EXPECT_EQ(calls_of("SUBBYS"), r.single_line);
    EXPECT_EQ(run_status.write_status, 0);
    psk_stop_session();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    reset_osol_face_state_ps();
    reset_sew_state_ps();
    reset_ps_attribute_state();
  }
}

// With csgfix a face the kernel refuses is made again in a fresh copy at the next of five
// tolerances, the earlier try rolled back; refused in every try it is counted failed once
// and reported once. Without csgfix there is one try.
TEST_F(open_solid_fixed_ps, csgfix_tries_five_times_and_fails_a_face_once) {
  struct row {
    const char* name;
    int csgfix, refusals;  // refusals: CRTSFA calls refused from now (0: all)
    int failed, roll_backs;
  };
  const row rows[] = {{"csgfix, refused always", 1, 0, 1, 4},
                      {"no csgfix, refused always", 0, 0, 1, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    facefix::fixture_block fb;
    const solidfix::solid_fixture fx = solidfix::add_cube(&fb.b, 1.0);
    ASSERT_GE(fx.solid, 0);
    // One face only: the solid lists the first face alone.
    gco::bsolid* s = static_cast<gco::bsolid*>(fb.b.slots[fx.solid].record);
    s->nfaces[0] = 1;
    fb.b.slots[fx.solid].header->type = GCO_OSOLID;
    s->rec_type = GCO_OSOLID;
    ps_bridge_options.csgfix_code = r.csgfix ? 2496 : 0;
    if (r.refusals == 0) {
      ASSERT_EQ(psk_fault("CRTSFA", 1, 9007, 16403, 1), 0);
    } else {
      for (int k = 1; k <= r.refusals; ++k) ASSERT_EQ(psk_fault("CRTSFA", k, 9007, 16403, 0), 0);
    }
    testsupport::run_log_capture log;
    std::vector<int> tags;
    open_solid_count_rec counts;
    wr_open_solid_fixed_ps(&fb.b, fx.solid, &tags, &counts);
    EXPECT_EQ(counts.failed_faces, r.failed) << log.str();
    EXPECT_EQ(counts.successful_faces, 1 - r.failed);
    EXPECT_EQ(tags.size(), static_cast<size_t>(1 - r.failed));
    const std::string text = log.str();
    int roll_backs = 0;
    const std::string rb = "Roll back for next try successful\n";
    for (size_t at = text.find(rb); at != std::string::npos; at = text.find(rb, at + 1)) ++roll_backs;
    if (r.roll_backs >= 0) {
      EXPECT_EQ(roll_backs, r.roll_backs);
    }
    const size_t at = text.find("Face creation successful for try ");
    if (r.failed == 0) {
      ASSERT_NE(at, std::string::npos) << text;
      int n = -1;
      double t = 0.0;
      ASSERT_EQ(std::sscanf(text.c_str() + at, "Face creation successful for try %d with tolerance %lf", &n, &t), 2);
      const double want[5] = {0.0025, 0.0125, 0.025, 0.125, 0.25};
      ASSERT_GE(n, 1);
      ASSERT_LE(n, 4);
      EXPECT_NEAR(t, want[n], 1e-9);
      EXPECT_EQ(roll_backs, n);
    } else {
      EXPECT_EQ(at, std::string::npos);
      EXPECT_TRUE(log.has("Failure to create face for solid face"));
    }
    psk_clear_faults();
    psk_stop_session();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    reset_osol_face_state_ps();
    reset_ps_attribute_state();
    ps_bridge_options = ps_bridge_options_rec{};
    run_status = run_status_rec{};
  }
}

// The cube corner at (1, 1, 1) moved by d along (1, 1, 1), its edges' ends with it.
void moved_corner(gco_block* b, double d) {
  for (int id = 0; id < b->count; ++id) {
    gco::vertex* v = gco_record_of<gco::vertex>(b, id, GCO_VERTEX);
    if (!v || v->org[0] != 1.0 || v->org[1] != 1.0 || v->org[2] != 1.0) continue;
    for (double& x : v->org) x += d;
    for (int i = 0; i < v->ncurves; ++i) {
      const gco::edge* e = gco_record_of<gco::edge>(b, v->edgelist[i], GCO_EDGE);
      gco::string* s = gco_record_of<gco::string>(b, e->curvid, GCO_STRING);
      ASSERT_NE(s, nullptr);
      ASSERT_EQ(set_string_end_point(s, v->org, e->vertid[0] == id ? 0 : 1), 0);
    }
  }
}

// A cube whose faces meet only within a wider tolerance: the first passes leave sheets,
// each later pass sews at twice the tolerance until a solid comes out.
TEST_F(open_solid_fixed_ps, sewing_passes_double_the_tolerance_until_the_cube_closes) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture fx = solidfix::add_cube(&fb.b, 1.0);
  ASSERT_GE(fx.solid, 0);
  moved_corner(&fb.b, 2e-3);
  ps_bridge_options.pssew_tol = 1e-3;
  testsupport::run_log_capture log;
  std::vector<int> tags;
  open_solid_count_rec counts;
  EXPECT_EQ(wr_open_solid_fixed_ps(&fb.b, fx.solid, &tags, &counts), 0);
  const std::string text = log.str();
  // 1e-6 m and 2e-6 m leave a sheet of six faces, 4e-6 m closes it.
  const std::string passes = "INFO : Sheet body with 6 faces\nINFO : Sheet body with 6 faces\n"
                             "INFO : Solid body with 6 faces\n";
  EXPECT_NE(text.find("INFO : Invoking Parasolid Sewing - tolerance = 1e-06 metres\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find(passes), std::string::npos) << text;
  EXPECT_NE(text.find("INFO : SEWING : tolerance increased to 4e-06 metres\n"), std::string::npos);
  EXPECT_EQ(calls_of("PK_BODY_sew_bodies"), 3);
  ASSERT_EQ(tags.size(), 1u);
  int type = 0, e = 0;
  ENBYTY(&tags[0], &type, &e);
  EXPECT_EQ(type, PSK_BODY_SOLID);
  // The unit cube, give or take the moved corner's 2e-3 mm.
  EXPECT_NEAR(volume_mm3(tags[0]), 1.0, 2e-3);
}

// QV_OFFSET_BODY offsets the first listed body; a value outside 0.001 to 10000 offsets by 5.
TEST_F(open_solid_fixed_ps, offset_body_variable_outside_its_range_offsets_by_five) {
  struct row {
    const char* value;
    const char* offset;  // as the call log shows it
  };
  const row rows[] = {{"0", "offset 5 tol 0.1 max 20"}, {"0.5", "offset 0.5 tol 0.1 max 20"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.value);
    facefix::fixture_block fb;
    const solidfix::solid_fixture fx = solidfix::add_cube(&fb.b, 1.0);
    ASSERT_GE(fx.solid, 0);
    setenv("QV_OFFSET_BODY", r.value, 1);
    testsupport::run_log_capture log;
    std::vector<int> tags;
    open_solid_count_rec counts;
    EXPECT_EQ(wr_open_solid_fixed_ps(&fb.b, fx.solid, &tags, &counts), 0);
    unsetenv("QV_OFFSET_BODY");
    EXPECT_TRUE(log.has("OFFABY returns ifail = ")) << log.str();
    std::string args;
    for (const psk_call_record& c : psk_calls())
      if (c.routine == "OFFABY") args = c.args;
    EXPECT_NE(args.find(r.offset), std::string::npos) << args;
    psk_stop_session();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    reset_osol_face_state_ps();
    reset_sew_state_ps();
    reset_ps_attribute_state();
  }
}

}  // namespace

// The fixed open-solid writer: a B-rep solid whose two shells are a cube in a cube sews into
// two solids and ends as one body with a cavity; two cubes apart stay two; with csgfix a
// face the kernel keeps refusing is tried five times, rolled back between tries; only the
// kept attempts' lines reach the run log; a refused face's geometry goes to the error file;
// volumes and mass properties in model units; coplanar faces merged first.

#include "parasolid/bridge/open_solid_fixed_ps.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/file_reader.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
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
#include "support/plane_sheet.h"
#include "support/solid_fixtures.h"
#include "support/topo_fixtures.h"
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
  // The one try without csgfix tells how many CRTSFA calls a refused face takes.
  const row rows[] = {{"no csgfix, refused always", 0, 0, 1, 0},
                      {"csgfix, refused always", 1, 0, 1, 4}};
  int crtsfa_per_try = 0;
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
    if (r.csgfix == 0) crtsfa_per_try = calls_of("CRTSFA");
    ASSERT_GT(crtsfa_per_try, 0);
    // The lines of the tries that were rolled back are dropped with them.
    EXPECT_EQ(text.find("Roll back for next try"), std::string::npos) << text;
    EXPECT_EQ(calls_of("CRTSFA"), (r.roll_backs + 1) * crtsfa_per_try) << text;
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
  // The lines of the passes that went on are dropped; the last pass's stay.
  EXPECT_NE(text.find("INFO : Invoking Parasolid Sewing - tolerance = 1e-06 metres\n"
                      "INFO : Solid body with 6 faces\n"
                      "INFO : SEWING : After: 1 Sewn ; 0 Unsewn ; 0 Problems\n"),
            std::string::npos) << text;
  EXPECT_EQ(text.find("INFO : Sheet body with"), std::string::npos) << text;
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

namespace {

// The run log with every kernel tag in "PS id %d", "PS Tag [%d]" and "Parasolids tag %d"
// written as '#', so that a golden text does not depend on tag numbering.
std::string without_tags(const std::string& text) {
  std::string out;
  const char* leads[] = {"PS id ", "PS Tag [", "Parasolids tag "};
  for (size_t i = 0; i < text.size();) {
    bool hit = false;
    for (const char* lead : leads) {
      const size_t n = std::char_traits<char>::length(lead);
      if (text.compare(i, n, lead) == 0) {
        out.append(lead);
        i += n;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        out.push_back('#');
        hit = true;
        break;
      }
    }
    if (!hit) out.push_back(text[i++]);
  }
  return out;
}

// An open solid (type 27) of the unit cube's six faces, after a spare slot 0 (a gco id of 0
// names no surface of it).
solidfix::solid_fixture add_open_cube(gco_block* b) {
  planesheet::sheet spare(b);
  solidfix::solid_fixture fx = solidfix::add_cube(b, 1.0);
  if (fx.solid < 0) return fx;
  b->slots[fx.solid].header->type = GCO_OSOLID;
  static_cast<gco::bsolid*>(b->slots[fx.solid].record)->rec_type = GCO_OSOLID;
  return fx;
}

// The same with its first face alone.
solidfix::solid_fixture add_open_square(gco_block* b) {
  solidfix::solid_fixture fx = add_open_cube(b);
  if (fx.solid >= 0) static_cast<gco::bsolid*>(b->slots[fx.solid].record)->nfaces[0] = 1;
  fx.faces.resize(1);
  return fx;
}

struct fixed_writer_run {
  std::vector<int> tags;
  open_solid_count_rec counts;
  int result = -9;
  std::string log;
};

fixed_writer_run run_fixed_writer(gco_block* b, int solid) {
  fixed_writer_run r;
  testsupport::run_log_capture log;
  r.result = wr_open_solid_fixed_ps(b, solid, &r.tags, &r.counts);
  r.log = log.str();
  return r;
}

void fresh_session() {
  psk_clear_faults();
  psk_stop_session();
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  reset_osol_face_state_ps();
  reset_sew_state_ps();
  reset_ps_attribute_state();
  ps_bridge_options = ps_bridge_options_rec{};
  run_status = run_status_rec{};
}

// Only the lines of the attempts that were kept reach the run log: a try that was rolled
// back for the next one leaves nothing, a face refused with checking on and made with it
// relaxed leaves only the relaxed attempt's lines, and the tag map names the source
// surfaces.
TEST_F(open_solid_fixed_ps, kept_attempts_lines_only) {
  struct row {
    const char* name;
    int csgfix, nocheck;
    const char* after_first;  // line after the first face's
    int splits;               // SPLTEN calls: faces made with checking relaxed
  };
  const row rows[] = {
      {"csgfix: first try refused", 1, 1, "Face creation successful for try 1 with tolerance 0.012500\n", 0},
      {"check on: relaxed retry", 0, 0, "", 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    facefix::fixture_block fb;
    const solidfix::solid_fixture fx = add_open_cube(&fb.b);
    ASSERT_GE(fx.solid, 0);
    translator_identity_record.source_id_label = "C4X miptr";
    ps_bridge_options.csgfix_code = r.csgfix ? 2496 : 0;
    ps_bridge_options.nocheck = r.nocheck;
    ps_bridge_options.gco_tag_map = 1;
    // The first face's first CRTSFA finds the face redundant.
    ASSERT_EQ(psk_fault("CRTSFA", 1, 0, 16402, 0), 0);
    const fixed_writer_run run = run_fixed_writer(&fb.b, fx.solid);
    EXPECT_EQ(run.result, 0);
    std::string want;
    for (size_t k = 0; k < fx.faces.size(); ++k) {
      const int face = fx.faces[k];
      const int surface = gco_record_of<gco::face>(&fb.b, face, GCO_FACE)->surfid;
      const int sid = fb.b.slots[surface].id;
      want += "GCO_TAG_MAP [plane] : GCO Id [" + std::to_string(surface) + "] HeId [" +
              std::to_string(sid) + "] PS Tag [#]\n";
      want += "INFO : gco id " + std::to_string(surface) + " C4X miptr " + std::to_string(sid) +
              " Parasolids tag #     ent type plane\n";
      want += "gco " + std::to_string(face) + " PS id # ent type face body\n";
      if (k == 0) want += r.after_first;
    }
    want += "INFO : Entities Created : 6 Bodies : 0 Wire Assemblies\n"
            "INFO : Open Solid with more than one face successfully translated separately\n"
            "INFO : Invoking Parasolid Sewing - tolerance = 0.0001 metres\n"
            "INFO : Solid body with 6 faces\n"
            "INFO : SEWING : After: 1 Sewn ; 0 Unsewn ; 0 Problems\n";
    EXPECT_EQ(without_tags(run.log), want);
    EXPECT_EQ(calls_of("SPLTEN"), r.splits);
    EXPECT_EQ(ps_bridge_options.nocheck, r.nocheck);
    EXPECT_EQ(run.counts.successful_faces, 6);
    EXPECT_EQ(run.counts.failed_faces, 0);
    EXPECT_EQ(run_status.write_status, 0);
    ASSERT_EQ(run.tags.size(), 1u);
    EXPECT_NEAR(volume_mm3(run.tags[0]), 1.0, 1e-6);
    fresh_session();
    translator_identity_record.source_id_label.clear();
  }
}

// A face the kernel refuses in its last try: its wire assembly stays in the session and in
// the list (no roll back after the last try), its lines stay in the run log, and with
// DEBUG_FIX_SOLID its surface and edge curves are written as a text GCO file in the
// temporary folder.
TEST_F(open_solid_fixed_ps, refused_face_keeps_its_wire_assembly_and_dumps_its_geometry) {
  char dir[] = "/tmp/h2_gco_errs_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv("QVC_TEMP_DIR", dir, 1);
  setenv("DEBUG_FIX_SOLID", "1", 1);
  facefix::fixture_block fb;
  const solidfix::solid_fixture fx = add_open_square(&fb.b);
  ASSERT_GE(fx.solid, 0);
  ps_bridge_options.create_wire_code = 1505;
  ASSERT_EQ(psk_fault("CRTSFA", 1, 9007, 16403, 1), 0);
  const fixed_writer_run run = run_fixed_writer(&fb.b, fx.solid);
  unsetenv("DEBUG_FIX_SOLID");
  unsetenv("QVC_TEMP_DIR");
  EXPECT_EQ(run.result, 0) << run.log;
  EXPECT_EQ(run.counts.failed_faces, 1);
  EXPECT_EQ(run.counts.successful_faces, 0);
  EXPECT_EQ(run_status.write_status, 1);
  ASSERT_EQ(run.tags.size(), 1u) << run.log;
  int types[20] = {0}, n = 0, e = 0;
  const int max = 20;
  ENENTY(&run.tags[0], &max, types, &n, &e);
  ASSERT_EQ(e, 0) << "the listed assembly is gone";
  ASSERT_GT(n, 1);
  EXPECT_EQ(types[1], PSK_CLASS_ASSEMBLY);
  const int face_slot = fb.b.slots[fx.faces[0]].id;
  EXPECT_NE(run.log.find("WARN : State of face"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("Failure to create face for solid face  " + std::to_string(face_slot) + "\n"),
            std::string::npos) << run.log;
  const std::string path = std::string(dir) + "/gco_errs" + std::to_string(fx.solid) + ".vwr";
  EXPECT_NE(run.log.find("Error data created in " + path + "\n"), std::string::npos) << run.log;
  gco_block dump{};
  ASSERT_EQ(read_gco_file(path.c_str(), &dump), 5) << path;
  // The face's plane and its four edges, every point of them on that plane.
  const gco::plane* pl = gco_record_of<gco::plane>(
      &fb.b, gco_record_of<gco::face>(&fb.b, fx.faces[0], GCO_FACE)->surfid, GCO_PLANE);
  ASSERT_NE(pl, nullptr);
  int planes = 0, strings = 0;
  for (int i = 0; i < dump.count; ++i) {
    planes += gco_slot_type(&dump, i) == GCO_PLANE;
    const gco::string* s = gco_record_of<gco::string>(&dump, i, GCO_STRING);
    if (!s) continue;
    ++strings;
    for (int k = 0; k < s->nsections; ++k)
      for (int j = 0; j < s->sections[k].npoints; ++j) {
        const double* p = s->sections[k].points + 3 * j;
        EXPECT_NEAR(pl->a * p[0] + pl->b * p[1] + pl->c * p[2] + pl->d, 0.0, 1e-12);
      }
  }
  EXPECT_EQ(planes, 1);
  EXPECT_EQ(strings, 4);
  free_gco_block(&dump);
  std::remove(path.c_str());
  rmdir(dir);
}

// A cube with a cubic cavity in units of 2 mm: the shells' volumes with the unit's length,
// the final body's volume, and with mprops its volume, area and centre of gravity.
TEST_F(open_solid_fixed_ps, shell_and_final_volumes_and_mass_properties_in_model_units) {
  facefix::fixture_block fb;
  const int solid = add_two_shell_solid(&fb.b, 1.0);
  ASSERT_GE(solid, 0);
  run_options.units_factor = 2.0;
  ps_length_scale = 500.0;
  ps_bridge_options.mprops_code = 11295;
  const fixed_writer_run run = run_fixed_writer(&fb.b, solid);
  run_options.units_factor = 1.0;
  ps_length_scale = 1000.0;
  EXPECT_EQ(run.result, 0);
  ASSERT_EQ(run.tags.size(), 1u) << run.log;
  const std::string& t = run.log;
  const size_t big = t.find("INFO : Shell with volume 27.00000 cubic units\n");
  const size_t small = t.find("INFO : Shell with volume 1.00000 cubic units\n");
  ASSERT_NE(big, std::string::npos) << t;
  ASSERT_NE(small, std::string::npos) << t;
  // The unit's length follows the first shell's line only.
  const std::string unit = "INFO : 1 unit = 2.000000 mms\n";
  const size_t first_end = t.find('\n', std::min(big, small)) + 1;
  EXPECT_EQ(t.find(unit), first_end) << t;
  EXPECT_EQ(t.find(unit, first_end + 1), std::string::npos) << t;
  EXPECT_NE(t.find("INFO : Final body with volume 26.00000 cubic units\n"), std::string::npos) << t;
  // 26 cubic units, 54 + 6 square units, about the centre of both cubes.
  EXPECT_NE(t.find("Solid body volume 26.000000  body area 60.000000\n"
                   "Centre of gravity 1.500000, 1.500000, 1.500000\n"),
            std::string::npos) << t;
}

// Two coplanar faces that meet along an edge become one face before the faces are made;
// with the debug switch the solid's topology is checked before and after.
TEST_F(open_solid_fixed_ps, coplanar_faces_merged_before_separation) {
  for (const int debug : {0, 1}) {
    SCOPED_TRACE(debug);
    facefix::fixture_block fb;
    planesheet::sheet spare(&fb.b);
    topofix::builder& t = spare.t;
    int c[6];
    const double xs[3] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
      c[i] = t.vertex(xs[i], 0, 1);
      c[3 + i] = t.vertex(xs[i], 1, 1);
    }
    const int b00 = t.vertex(0, 0, 0), b20 = t.vertex(2, 0, 0), b21 = t.vertex(2, 1, 0),
              b01 = t.vertex(0, 1, 0);
    t.polygon_face({c[0], c[1], c[4], c[3]});  // the top's two halves
    t.polygon_face({c[1], c[2], c[5], c[4]});
    t.polygon_face({b00, b01, b21, b20});
    t.polygon_face({b00, b20, c[2], c[1], c[0]});
    t.polygon_face({b01, c[3], c[4], c[5], b21});
    t.polygon_face({b00, c[0], c[3], b01});
    t.polygon_face({b20, b21, c[5], c[2]});
    const topofix::solid_ids s = t.build(GCO_BSOLID);
    ASSERT_GE(s.solid, 0);
    progress_log.debug = debug;
    const fixed_writer_run run = run_fixed_writer(&fb.b, s.solid);
    progress_log.debug = 0;
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.counts.successful_faces, 6) << run.log;
    ASSERT_EQ(run.tags.size(), 1u) << run.log;
    EXPECT_EQ(count_of(run.tags[0], PSK_CLASS_FACE), 6);
    EXPECT_NEAR(volume_mm3(run.tags[0]), 2.0, 1e-6);
    const size_t before = run.log.find("INFO : Eval brep topology (before adjacent face merge)\n");
    const size_t after = run.log.find("INFO : Eval brep topology (after adjacent face merge)\n");
    EXPECT_EQ(before != std::string::npos, debug != 0) << run.log;
    EXPECT_EQ(after != std::string::npos, debug != 0);
    if (debug) {
      EXPECT_LT(before, after);
    }
    fresh_session();
  }
}

// A face on a flat NURBS surface goes to the kernel on a plane: no B-surface is made and
// the cube still closes.
TEST_F(open_solid_fixed_ps, flat_nurbs_face_goes_as_a_plane) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture fx = add_open_cube(&fb.b);
  ASSERT_GE(fx.solid, 0);
  const int surface = gco_record_of<gco::face>(&fb.b, fx.faces[0], GCO_FACE)->surfid;
  const gco::plane* pl = gco_record_of<gco::plane>(&fb.b, surface, GCO_PLANE);
  ASSERT_NE(pl, nullptr);
  // A bilinear patch over the face's plane, wider than the face, its Su x Sv along the
  // plane's normal.
  double u[3], v[3];
  for (int k = 0; k < 3; ++k) u[k] = pl->uvec[k], v[k] = pl->vvec[k];
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  if (n[0] * pl->a + n[1] * pl->b + n[2] * pl->c < 0)
    for (int k = 0; k < 3; ++k) std::swap(u[k], v[k]);
  std::vector<double> net;
  for (const double sv : {-1.0, 3.0})
    for (const double su : {-1.0, 3.0})
      net.insert(net.end(), {pl->org[0] + su * u[0] + sv * v[0], pl->org[1] + su * u[1] + sv * v[1],
                             pl->org[2] + su * u[2] + sv * v[2], 1.0});
  const double uk[2] = {0, 1}, vk[2] = {0, 1}, o[3] = {0, 0, 0};
  gco::psurface* ps = create_psurface(802, 1, 1, 2, 2, net.data(), 0.0, uk, vk, o, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_NE(ps, nullptr);
  gco::plane* old = static_cast<gco::plane*>(fb.b.slots[surface].record);
  free_plane(&old);
  fb.b.slots[surface].record = ps;
  fb.b.slots[surface].header->type = GCO_PSURFACE;
  const fixed_writer_run run = run_fixed_writer(&fb.b, fx.solid);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(calls_of("CRBSPS"), 0);
  EXPECT_EQ(run.counts.successful_faces, 6) << run.log;
  ASSERT_EQ(run.tags.size(), 1u) << run.log;
  EXPECT_NEAR(volume_mm3(run.tags[0]), 1.0, 1e-6);
}

// With face preparation a NURBS face with a C0 knot line is cut there; its two pieces are
// made as items of one entry and named as patches of the source face.
TEST_F(open_solid_fixed_ps, prepared_face_pieces_are_patches_of_the_source_face) {
  facefix::fixture_block fb;
  planesheet::sheet spare(&fb.b);
  const facefix::fixture fx = facefix::add_nurbs_c0(&fb.b);
  ASSERT_GE(fx.solid, 0);
  ASSERT_EQ(fx.faces.size(), 1u);
  ps_bridge_options.brep_prep_code = 0;
  const fixed_writer_run run = run_fixed_writer(&fb.b, fx.solid);
  EXPECT_EQ(run.result, 0) << run.log;
  EXPECT_EQ(run.counts.successful_faces, 2) << run.log;
  EXPECT_EQ(run.counts.failed_faces, 0);
  const std::string face = std::to_string(fx.faces[0]);
  const std::string t = without_tags(run.log);
  EXPECT_NE(t.find("gco " + face + " patch 0 PS id # ent type face body\n"), std::string::npos) << t;
  EXPECT_NE(t.find("gco " + face + " patch 1 PS id # ent type face body\n"), std::string::npos) << t;
}

}  // namespace

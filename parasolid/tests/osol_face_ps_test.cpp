// Single faces of open solids as one-face sheets: each face of a cube becomes a sheet of its
// area with four edges; the tolerances CRTSFA is retried with after injected states, with and
// without roll marks; interface parameters and the face's direction as before.

#include "parasolid/bridge/osol_face_ps.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/file_reader.h"
#include "gco/records/edge.h"
#include "gco/records/conic.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "framework/run_log.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/sew_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "support/plane_sheet.h"
#include "support/solid_fixtures.h"
#include "support/topo_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

struct osol_face : ::testing::Test {
  testsupport::run_log_capture log;
  gco_block blk{};
  gco_block* block = &blk;
  solidfix::solid_fixture cube;
  void SetUp() override {
    ps_bridge_options = ps_bridge_options_rec{};
    run_status = run_status_rec{};
    reset_ps_interface_state();
    reset_entity_property_state();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    cube = solidfix::add_cube(block, 10.0);
    ASSERT_GE(cube.solid, 0);
  }
  void TearDown() override {
    free_gco_block(block);
    psk_clear_faults();
    psk_set_interface_marks(-1);
    psk_stop_session();
    ps_bridge_options = ps_bridge_options_rec{};
    run_status = run_status_rec{};
    reset_ps_interface_state();
    reset_ps_attribute_state();
  }
  static std::vector<double> crtsfa_etols() {
    std::vector<double> r;
    for (const psk_call_record& c : psk_calls())
      if (c.routine == "CRTSFA") {
        const size_t at = c.args.find("etol ");
        r.push_back(at == std::string::npos ? -1.0 : std::atof(c.args.c_str() + at + 5));
      }
    return r;
  }
};

double sheet_area(int body) {
  PK_TOPOL_eval_mass_props_options o;
  o.mass = 14002;
  o.periphery = 14005;
  double amount = 0, mass = 0, cog[3], moi[9], periphery = 0;
  EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.9, &o, &amount, &mass, cog, moi, &periphery), 0);
  return amount;
}

TEST_F(osol_face, each_cube_face_becomes_a_sheet_of_its_area) {
  for (int env : {PSK_ENV_PS, PSK_ENV_NX}) {
    SCOPED_TRACE(env);
    psk_stop_session();
    ASSERT_EQ(psk_start_session(env), 0);
    reset_ps_interface_state();
    const std::string report = psk_session_report();
    for (int fid : cube.faces) {
      SCOPED_TRACE(fid);
      const gco::face* f = gco_record_of<gco::face>(block, fid, GCO_FACE);
      const int dirn = f->dirn;
      int body = 0, err = -1, state = 0;
      psk_clear_calls();
      ASSERT_EQ(create_osol_face_ps(block, fid, &body, &err, &state), 0) << psk_call_log_text().substr(0, 6000);
      EXPECT_EQ(err, 0);
      EXPECT_EQ(state, PSK_CRTSFA_OK);
      int type = 0;
      ASSERT_EQ(PK_BODY_ask_type(body, &type), 0);
      EXPECT_EQ(type, 5602);
      int ne = 0;
      int* edges = nullptr;
      ASSERT_EQ(PK_BODY_ask_edges(body, &ne, &edges), 0);
      EXPECT_EQ(ne, 4);
      PK_MEMORY_free(edges);
      EXPECT_NEAR(sheet_area(body) * 1e6, 100.0, 1e-6);
      EXPECT_EQ(f->dirn, dirn);
    }
    // Interface parameters (set for "nocheck") are back.
    std::string now = psk_session_report();
    EXPECT_EQ(now.substr(0, now.find("mark")), report.substr(0, report.find("mark")));
  }
}

// A face of direction 0 counts as reversed, as -1 does: its sheet keeps the area and faces
// against its plane's normal (normals sampled on the sheet's face), and the face record
// is as it was after the call.
TEST_F(osol_face, face_of_direction_zero_is_reversed) {
  for (int fid : cube.faces) {
    SCOPED_TRACE(fid);
    gco::face* f = gco_record_of<gco::face>(block, fid, GCO_FACE);
    const gco::plane* pl = gco_record_of<gco::plane>(block, f->surfid, GCO_PLANE);
    ASSERT_NE(pl, nullptr);
    const double nplane[3] = {pl->a, pl->b, pl->c};
    for (int dirn : {1, -1, 0}) {
      SCOPED_TRACE(dirn);
      f->dirn = dirn;
      int body = 0, err = -1, state = 0;
      ASSERT_EQ(create_osol_face_ps(block, fid, &body, &err, &state), 0);
      EXPECT_EQ(f->dirn, dirn);
      EXPECT_NEAR(sheet_area(body) * 1e6, 100.0, 1e-6);
      int list = 0, count = 0, ifail = 0;
      const int cls = PSK_CLASS_FACE, one = 1;
      IDCOEN(&body, &cls, &list, &count, &ifail);
      ASSERT_EQ(count, 1);
      int face = 0, surface = 0, sense = 0;
      GTTGLI(&list, &one, &one, &face, &ifail);
      IDSOFF(&face, &surface, &sense, &ifail);
      ASSERT_EQ(ifail, 0);
      double box[4];
      ENSUPA(&surface, box, &ifail);
      for (double fu : {0.25, 0.75}) {
        const double uv[2] = {box[0] + fu * (box[1] - box[0]), box[2] + (1 - fu) * (box[3] - box[2])};
        double p[3], n[3];
        ENPOPS(&surface, uv, p, n, &ifail);
        ASSERT_EQ(ifail, 0);
        double along = 0.0;
        for (int k = 0; k < 3; ++k) along += (sense ? n[k] : -n[k]) * nplane[k];
        if (dirn > 0)
          EXPECT_GT(along, 0.0);
        else
          EXPECT_LT(along, 0.0);
      }
    }
  }
}

// With face_edge_tol 0.001 the first change is a tenth of the tolerance; the pair of the
// last two states picks its sign and size.
TEST_F(osol_face, state_pairs_steer_the_tolerances) {
  struct row {
    int s1, s2;
    double etol2, etol3;
  };
  const row rows[] = {
      {16403, 16403, 0.0011, 0.00121},
      {16403, 16405, 0.0011, 0.001045},
      {16405, 16405, 0.0009, 0.00081},
      {16405, 16403, 0.0009, 0.000945},
  };
  ps_bridge_options.face_edge_tol = 0.001;
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.s1 << " " << r.s2);
    psk_clear_faults();
    ASSERT_EQ(psk_fault("CRTSFA", 1, PSK_ERR_FACE_NOT_MADE, r.s1, 0), 0);
    // Faults of one routine fire one per call, in the order they were armed.
    ASSERT_EQ(psk_fault("CRTSFA", 1, PSK_ERR_FACE_NOT_MADE, r.s2, 0), 0);
    psk_clear_calls();
    int body = 0, err = -1, state = 0;
    ASSERT_EQ(create_osol_face_ps(block, cube.faces[1], &body, &err, &state), 0) << log.str();
    EXPECT_EQ(state, PSK_CRTSFA_OK);
    const std::vector<double> e = crtsfa_etols();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_NEAR(e[0], 0.001, 1e-12);
    EXPECT_NEAR(e[1], r.etol2, 1e-9);
    EXPECT_NEAR(e[2], r.etol3, 1e-9);
    EXPECT_NE(log.str().find("WARN : State of face gco id " + std::to_string(cube.faces[1])),
              std::string::npos);
  }
}

TEST_F(osol_face, without_a_roll_mark_the_face_is_retried_over_a_deleted_body) {
  ps_bridge_options.face_edge_tol = 0.001;
  int body = 0, err = -1, state = 0;
  ASSERT_EQ(create_osol_face_ps(block, cube.faces[0], &body, &err, &state), 0);
  psk_set_interface_marks(0);
  ASSERT_EQ(psk_fault("CRTSFA", 1, PSK_ERR_FACE_NOT_MADE, 16403, 0), 0);
  psk_clear_calls();
  ASSERT_EQ(create_osol_face_ps(block, cube.faces[2], &body, &err, &state), 0) << log.str();
  const std::vector<double> e = crtsfa_etols();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_NEAR(e[1], 0.0001, 1e-12);
  EXPECT_NE(log.str().find("INFO : Rollback not available - but retry with DELENT anyway\n"),
            std::string::npos);
  // A face that keeps failing ends after that one retry.
  psk_clear_faults();
  ASSERT_EQ(psk_fault("CRTSFA", 1, PSK_ERR_FACE_NOT_MADE, 16403, 1), 0);
  psk_clear_calls();
  EXPECT_EQ(create_osol_face_ps(block, cube.faces[3], &body, &err, &state), -1);
  EXPECT_EQ(crtsfa_etols().size(), 2u);
  EXPECT_EQ(state, 16403);
  EXPECT_EQ(body, -1);
}

TEST_F(osol_face, no_usable_loop_and_surface_failures_end_the_call) {
  int body = 0, err = -1, state = 0;
  ASSERT_EQ(psk_fault("CRTSFA", 1, 0, PSK_CRTSFA_NO_LOOP, 0), 0);
  EXPECT_EQ(create_osol_face_ps(block, cube.faces[0], &body, &err, &state), -1);
  EXPECT_EQ(state, PSK_CRTSFA_NO_LOOP);
  psk_clear_faults();
  ASSERT_EQ(psk_fault("CRPLSU", 1, 9001, 0, 0), 0);
  state = 77;
  EXPECT_EQ(create_osol_face_ps(block, cube.faces[0], &body, &err, &state), -1);
  EXPECT_EQ(state, 77);
  EXPECT_NE(log.str().find("Error in creation of surface id"), std::string::npos);
}

// With checking on, a face whose check finds faults is made again with SP-curves ten times
// tighter (2e-9 first), under the attempt's PK mark, at most five times.
TEST_F(osol_face, body_check_faults_retry_with_tighter_spcurves) {
  ps_bridge_options.nocheck = 0;
  struct row {
    int every;  // 1: the check always finds the fault
    int ret;
    std::vector<double> tols;  // first SP-curve tolerance of each attempt
  };
  const row rows[] = {
      {0, 0, {1e-5, 2e-9}},
      {1, -1, {1e-5, 2e-9, 2e-10, 2e-11, 2e-12, 2e-13}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.every);
    psk_clear_faults();
    ASSERT_EQ(psk_fault("CHCKEN", 1, 0, 13823, r.every), 0);
    psk_clear_calls();
    const std::string before = log.str();
    int body = 0, err = 0, state = 0;
    EXPECT_EQ(create_osol_face_ps(block, cube.faces[4], &body, &err, &state), r.ret);
    std::vector<double> tols;
    int n = 0, checks = 0;
    for (const psk_call_record& c : psk_calls()) {
      checks += c.routine == "CHCKEN" ? 1 : 0;
      if (c.routine != "CRSPTC") continue;
      if (n++ % 4 == 0) tols.push_back(std::atof(c.args.c_str() + c.args.find("tol ") + 4));
    }
    ASSERT_EQ(tols.size(), r.tols.size());
    for (size_t i = 0; i < tols.size(); ++i) EXPECT_NEAR(tols[i], r.tols[i], r.tols[i] * 1e-6);
    EXPECT_EQ(checks, static_cast<int>(r.tols.size()));
    const std::string added = log.str().substr(before.size());
    EXPECT_NE(added.find("Edge not on surface\nERROR : CHCKEN gives 1 errors\n"), std::string::npos)
        << added;
    EXPECT_NE(added.find("INFO : Rolling back PS.  Attempt count =  1  tol  = 0.00000000200\n"),
              std::string::npos);
    EXPECT_EQ(added.find("Attempt count =  6"), std::string::npos);
  }
}

// A psurface face with stored uv curves: with ps_use2d they are the SP-curves, one CRSPCU per
// use and no projection. When they fail every use falls back to its 3D edge once (the rings
// as full turns), and the kernel takes the seam's two projections, a turn apart, as one loop.
TEST_F(osol_face, stored_uv_curves_then_3d_edges) {
  gco_block cb{};
  const solidfix::solid_fixture cyl =
      solidfix::add_cylinder_solid(&cb, solidfix::surface_form::psurface);
  ASSERT_GE(cyl.solid, 0);
  int side = -1;
  for (int fid : cyl.faces) {
    const gco::face* f = gco_record_of<gco::face>(&cb, fid, GCO_FACE);
    if (gco_slot_type(&cb, f->surfid) == GCO_PSURFACE && f->edgecurve && f->edgecurve[0]) side = fid;
  }
  ASSERT_GE(side, 0);
  ps_bridge_options.ps_use2d = 1;
  const gco::face* f = gco_record_of<gco::face>(&cb, side, GCO_FACE);
  int real_uses = 0;
  for (int k = 0; k < face_edge_use_count(f); ++k) real_uses += f->edgeptr[k] > 0 ? 1 : 0;
  struct row {
    bool fail_2d;
    int ret, crspcu, crsptc;
  };
  for (const row& r : {row{false, 0, real_uses, 0}, row{true, 0, real_uses, real_uses}}) {
    SCOPED_TRACE(r.fail_2d);
    psk_clear_faults();
    if (r.fail_2d) {
      ASSERT_EQ(psk_fault("CRSPCU", 1, 9001, 0, 1), 0);
    }
    psk_clear_calls();
    int body = 0, err = 0, state = 0;
    EXPECT_EQ(create_osol_face_ps(&cb, side, &body, &err, &state), r.ret) << psk_call_log_text();
    int n2d = 0, n3d = 0;
    for (const psk_call_record& c : psk_calls()) {
      n2d += c.routine == "CRSPCU" ? 1 : 0;
      n3d += c.routine == "CRSPTC" ? 1 : 0;
    }
    EXPECT_EQ(n2d, r.crspcu);
    EXPECT_EQ(n3d, r.crsptc);
    EXPECT_EQ(log.str().find("INFO : Attempt sp-curve create from 3D edge") != std::string::npos,
              r.fail_2d);
    if (r.ret == 0) {
      int ne = 0;
      int* edges = nullptr;
      ASSERT_EQ(PK_BODY_ask_edges(body, &ne, &edges), 0);
      EXPECT_EQ(ne, real_uses);  // an edge per SP-curve
      PK_MEMORY_free(edges);
    }
  }
  free_gco_block(&cb);
}

// The cube's six faces made one by one and sewn: one solid of the cube's volume whose every
// edge carries the entity id of the GCO edge it matched.
TEST_F(osol_face, six_faces_sewn_give_the_cube_with_its_edges_attributed) {
  for (int env : {PSK_ENV_PS, PSK_ENV_NX}) {
    SCOPED_TRACE(env);
    psk_stop_session();
    ASSERT_EQ(psk_start_session(env), 0);
    reset_ps_interface_state();
    reset_ps_attribute_state();
    ASSERT_EQ(define_ps_attributes(), 0);
    ASSERT_NE(ps_attdef_entity_id, 0);
    std::vector<int> tags;
    for (int fid : cube.faces) {
      int body = 0, err = 0, state = 0;
      ASSERT_EQ(create_osol_face_ps(block, fid, &body, &err, &state), 0);
      tags.push_back(body);
    }
    int count = static_cast<int>(tags.size()), mode = PS_SEW_ONE_PASS;
    ASSERT_EQ(sew_face_bodies_ps(0, 0, tags.data(), &count, &mode), 0);
    ASSERT_EQ(count, 1);
    PK_TOPOL_eval_mass_props_options o;
    o.mass = 14001;
    o.periphery = 14006;
    double amount = 0, mass = 0, cog[3], moi[9], periphery = 0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &tags[0], 0.9, &o, &amount, &mass, cog, moi, &periphery), 0);
    EXPECT_NEAR(amount * 1e9, 1000.0, 1e-6);
    int ne = 0;
    int* edges = nullptr;
    ASSERT_EQ(PK_BODY_ask_edges(tags[0], &ne, &edges), 0);
    EXPECT_EQ(ne, 12);
    for (int i = 0; i < ne; ++i) {
      int attrib = 0, ifail = 0;
      IDATEN(&edges[i], &ps_attdef_entity_id, &attrib, &ifail);
      EXPECT_NE(attrib, 0) << "edge " << edges[i];
    }
    PK_MEMORY_free(edges);
  }
}

}  // namespace

namespace {

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A face the kernel refuses, with QVC_SPFACE_DUMP and the debug switches: the loops it was
// given (four trimmed SP-curves on the face's plane), its loops and listing, the failure
// with both tolerance lines, and a copy of its solid written beside the progress file: a
// point in the folder's name is not the file's.
TEST_F(osol_face, refused_face_leaves_its_loops_listing_and_solid_copy) {
  char dir[] = "/tmp/h2_spface_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string folder = std::string(dir) + "/run.d";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  progress_log.name = folder + "/progress";
  progress_log.debug = 1;
  setenv("QVC_SPFACE_DUMP", "1", 1);
  setenv("QVL_DEBUG", "1", 1);
  ASSERT_EQ(psk_fault("CRTSFA", 1, 9007, PSK_CRTSFA_GAP, 1), 0);
  const int face = cube.faces[0];
  int body = 0, err = 0, state = 0;
  const int rc = create_osol_face_ps(block, face, &body, &err, &state);
  unsetenv("QVC_SPFACE_DUMP");
  unsetenv("QVL_DEBUG");
  progress_log.debug = 0;
  EXPECT_EQ(rc, -1);
  const std::string text = log.str();
  // The loops: one list of four trimmed SP-curves on the face's surface.
  EXPECT_NE(text.find("1 domain lists\n"), std::string::npos) << text;
  EXPECT_EQ(count_of(text, "Curve types"), 4);
  EXPECT_EQ(count_of(text, "Basis curve types"), 4);
  EXPECT_EQ(count_of(text, "trim parameters "), 4);
  EXPECT_EQ(count_of(text, "TYCUTR not found"), 0);
  EXPECT_GE(count_of(text, "DEBUG : Domain 0, gco face id = " + std::to_string(face) + ", nedges = 4\n"), 1);
  const std::string failed = "ERROR: failed face gco id " + std::to_string(face) + ", he_id = " +
                             std::to_string(block->slots[face].id) + ", (retcod=16403";
  const size_t at = text.find(failed);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.find("ERROR:                                    (retcod=16403, etol=0.00000600000, "
                      "ftol=0.00000600000)\n", at),
            std::string::npos);
  EXPECT_NE(text.find("INS POI: "), std::string::npos);  // the face listing's point lists
  // The copy of the face's solid, beside the progress file (not "run_face<id>.vwr" in the
  // folder above).
  const std::string path = folder + "/progress_face" + std::to_string(face) + ".vwr";
  gco_block copy{};
  ASSERT_EQ(read_gco_file(path.c_str(), &copy), 45) << path;
  EXPECT_EQ(gco_slot_type(&copy, 0), GCO_BSOLID);
  int faces = 0;
  for (int i = 0; i < copy.count; ++i) faces += gco_slot_type(&copy, i) == GCO_FACE;
  EXPECT_EQ(faces, 6);
  free_gco_block(&copy);
  std::remove(path.c_str());
  rmdir(folder.c_str());
  rmdir(dir);
  progress_log.name.clear();
}

// A surface the kernel calls invalid is named and dumped.
TEST_F(osol_face, invalid_surface_is_reported_with_its_dump) {
  ASSERT_EQ(psk_fault("CRTSFA", 1, PSK_ERR_INVALID_SURFACE, 0, 1), 0);
  int body = 0, err = 0, state = 0;
  EXPECT_EQ(create_osol_face_ps(block, cube.faces[0], &body, &err, &state), -1);
  const std::string text = log.str();
  const size_t at = text.find("ERROR : creating sheet body using CRTSFA - invalid surface\n");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.find("----------- GCO PLANE OBJECT STRUCTURE -----------\n", at), std::string::npos);
}

// The region below the x axis between the side from (1, 0, 0) to (-1, 0, 0) and a parabola
// back through (0, -1, 0), both edges between the same two vertices. Each kernel edge gets
// the entity id of its own GCO edge: the ends alone cannot tell the two apart, their middles
// can.
TEST_F(osol_face, edges_with_the_same_ends_are_matched_by_their_curves) {
  gco_block hb{};
  planesheet::sheet spare(&hb);
  topofix::builder& t = spare.t;
  const int a = t.vertex(1, 0, 0), b = t.vertex(-1, 0, 0);
  const int line = t.line(a, b);
  const double pts[12] = {-1, 0, 0, 1, 0, -2, 0, 1, 1, 0, 0, 1};
  const int bent = t.curve_edge(GCO_PCURVE, create_pcurve(701, 2, 3, pts), b, a);
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  t.face(t.plane(org, u, v), {{{line, 1}, {bent, 1}}});
  const topofix::solid_ids s = t.build(GCO_OSOLID);
  ASSERT_GE(s.solid, 0);
  ASSERT_EQ(define_ps_attributes(), 0);
  int body = 0, err = 0, state = 0;
  ASSERT_EQ(create_osol_face_ps(&hb, s.faces[0], &body, &err, &state), 0) << log.str();
  int ne = 0;
  int* edges = nullptr;
  ASSERT_EQ(PK_BODY_ask_edges(body, &ne, &edges), 0);
  ASSERT_EQ(ne, 2);
  std::vector<int> seen;
  for (int i = 0; i < ne; ++i) {
    // The parabola's edge reaches down to y = -1 mm, the side's stays on y = 0.
    double box[6];
    int ifail = 0;
    ENBXEN(&edges[i], box, &ifail);
    ASSERT_EQ(ifail, 0);
    const bool parabola = box[1] * ps_length_scale < -0.5;
    int attrib = 0;
    IDATEN(&edges[i], &ps_attdef_entity_id, &attrib, &ifail);
    ASSERT_NE(attrib, 0) << "edge " << edges[i];
    int il = 0, rl = 0, sl = 0, id = 0;
    const int max_chars = 200, first = 1;
    OUTATT(&attrib, &max_chars, &il, &rl, &sl, &ifail);
    ASSERT_EQ(ifail, 0);
    GTINLI(&il, &first, &first, &id, &ifail);
    EXPECT_EQ(id, parabola ? hb.slots[bent].id : hb.slots[line].id) << "edge " << i;
    seen.push_back(id);
  }
  PK_MEMORY_free(edges);
  EXPECT_NE(seen[0], seen[1]);
  free_gco_block(&hb);
}

// Lone-vertex uses: one at the start of the face's loop and a loop of a lone vertex alone.
// The kernel gets one loop of the four edges; the debug listing dumps the face for them.
TEST_F(osol_face, lone_vertex_uses_give_no_curves) {
  const int fid = cube.faces[0];
  gco::face* f = gco_record_of<gco::face>(block, fid, GCO_FACE);
  ASSERT_EQ(f->ndom, 1);
  ASSERT_EQ(f->nedges[0], 4);
  const gco::edge* e0 = gco_record_of<gco::edge>(block, f->edgeptr[0], GCO_EDGE);
  const int corner = f->direction[0] > 0 ? e0->vertid[0] : e0->vertid[1];
  const double centre[3] = {5, 5, 0};
  const int lone = facefix::add_entity(block, GCO_VERTEX, 'g', create_vertex(2300, centre, cube.solid, 0, nullptr));
  ASSERT_GT(lone, 0);
  f = gco_record_of<gco::face>(block, fid, GCO_FACE);
  auto* nedges = new int32_t[2]{5, 1};
  auto* edgeptr = new int32_t[6];
  auto* direction = new int32_t[6];
  auto* edgecurve = new gco::pcurve*[6]();
  edgeptr[0] = -corner, direction[0] = 1;
  for (int k = 0; k < 4; ++k) {
    edgeptr[k + 1] = f->edgeptr[k];
    direction[k + 1] = f->direction[k];
    edgecurve[k + 1] = f->edgecurve ? f->edgecurve[k] : nullptr;
  }
  edgeptr[5] = -lone, direction[5] = 1;
  delete[] f->nedges;
  delete[] f->edgeptr;
  delete[] f->direction;
  delete[] f->edgecurve;
  f->ndom = 2, f->nedges = nedges, f->edgeptr = edgeptr, f->direction = direction, f->edgecurve = edgecurve;
  setenv("QVL_DEBUG", "1", 1);
  progress_log.debug = 1;
  int body = 0, err = 0, state = 0;
  const int rc = create_osol_face_ps(block, fid, &body, &err, &state);
  unsetenv("QVL_DEBUG");
  progress_log.debug = 0;
  ASSERT_EQ(rc, 0) << log.str();
  EXPECT_NEAR(sheet_area(body) * 1e6, 100.0, 1e-9);
  int ne = 0;
  int* edges = nullptr;
  ASSERT_EQ(PK_BODY_ask_edges(body, &ne, &edges), 0);
  EXPECT_EQ(ne, 4);
  PK_MEMORY_free(edges);
  // The loop list handed to CRTSFA holds one loop.
  std::string loops_put;
  for (const psk_call_record& c : psk_calls()) {
    if (c.routine == "PTTGLI") loops_put = c.args;
    if (c.routine == "CRTSFA") break;
  }
  EXPECT_NE(loops_put.find("count 1"), std::string::npos) << loops_put;
  EXPECT_EQ(count_of(log.str(), "----------- GCO FACE OBJECT STRUCTURE -----------\n"), 2) << log.str();
  EXPECT_NE(log.str().find("DEBUG : Domain 1, gco face id = " + std::to_string(fid) + ", nedges = 1\n"),
            std::string::npos);
}

// A half disc of radius 1 on a plane, bounded by an arc and its diameter: the arc is
// projected onto the plane and the sheet has the half disc's area (within the 1e-5 m of the
// projection along a boundary of length pi + 2 mm).
TEST_F(osol_face, half_disc_of_an_arc_and_its_diameter) {
  gco_block hb{};
  planesheet::sheet spare(&hb);
  topofix::builder& t = spare.t;
  const int a = t.vertex(1, 0, 0), b = t.vertex(-1, 0, 0);
  const double centre[3] = {0, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int arc = t.curve_edge(GCO_CONIC, create_conic(200, centre, 1.0, 0.0, M_PI, axes), a, b);
  const int line = t.line(b, a);
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  t.face(t.plane(org, u, v), {{{arc, 1}, {line, 1}}});
  const topofix::solid_ids s = t.build(GCO_OSOLID);
  ASSERT_GE(s.solid, 0);
  int body = 0, err = 0, state = 0;
  ASSERT_EQ(create_osol_face_ps(&hb, s.faces[0], &body, &err, &state), 0) << log.str();
  EXPECT_NEAR(sheet_area(body) * 1e6, M_PI / 2, 1e-4);
  int ne = 0;
  int* edges = nullptr;
  ASSERT_EQ(PK_BODY_ask_edges(body, &ne, &edges), 0);
  EXPECT_EQ(ne, 2);
  PK_MEMORY_free(edges);
  free_gco_block(&hb);
}
}  // namespace

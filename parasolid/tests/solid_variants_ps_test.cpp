// The B-rep solid writer's early exit for a solid that the short-edge removal empties, and
// the open-solid variant: an open box of five faces made one sheet body with its topology
// (every face sampled against its GCO face, tag-map and mass-property lines), and its
// failure paths, which leave no body behind; the minimum tolerance of both writers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "brep/check/topology_edit.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "gco/dispatch.h"
#include "gco/records/pcurve.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/solid_ps.h"
#include "parasolid/bridge/tolerant_model_ps.h"
#include "parasolid/tests/support/bowed_edge.h"
#include "parasolid/tests/support/bridge_session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/solid_fixtures.h"
#include "support/topo_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

int calls_of(const std::string& routine) {
  int n = 0;
  for (const psk_call_record& c : psk_calls()) n += c.routine == routine;
  return n;
}

std::vector<std::string> args_of(const std::string& routine) {
  std::vector<std::string> out;
  for (const psk_call_record& c : psk_calls())
    if (c.routine == routine) out.push_back(c.args);
  return out;
}

std::vector<int> items_of(int entity, int cls) {
  int list = 0, count = 0, e = 0;
  IDCOEN(&entity, &cls, &list, &count, &e);
  std::vector<int> out(static_cast<size_t>(count > 0 ? count : 0));
  const int first = 1;
  if (count > 0) GTTGLI(&list, &first, &count, out.data(), &e);
  return out;
}

// Live entities of a class in the session.
int live_of(int cls) {
  std::istringstream in(psk_dump());
  std::string line;
  int n = 0;
  const std::string key = " class " + std::to_string(cls) + " ";
  while (std::getline(in, line)) n += line.find(key) != std::string::npos;
  return n;
}

// The first integer of the entity's HE_ID attribute (-1 without one).
int he_id_of(int entity) {
  int attrib = 0, ifail = 0;
  IDATEN(&entity, &ps_attdef_entity_id, &attrib, &ifail);
  if (ifail != 0 || attrib == 0) return -1;
  int il = 0, rl = 0, sl = 0, value = -1;
  const int max_chars = 200, first = 1;
  OUTATT(&attrib, &max_chars, &il, &rl, &sl, &ifail);
  GTINLI(&il, &first, &first, &value, &ifail);
  for (int l : {il, rl, sl}) DELENT(&l, &ifail);
  return value;
}

// The block in the binary GCO form: equal text means equal records, bit for bit.
std::string block_bytes(gco_block* b) {
  const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_solid_variants_block.gco";
  EXPECT_EQ(write_gco_file(path.c_str(), 2, b->slots, b->count), 0);
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::remove(path.c_str());
  return ss.str();
}

using point = std::array<double, 3>;

// The corners of a face in loop order.
std::vector<point> face_corners(gco_block* b, int face_id) {
  const gco::face* f = gco_record_of<gco::face>(b, face_id, GCO_FACE);
  std::vector<point> out;
  for (int u = 0; u < f->nedges[0]; ++u) {
    const gco::edge* e = gco_record_of<gco::edge>(b, f->edgeptr[u], GCO_EDGE);
    const double* p = gco_record_of<gco::vertex>(b, f->direction[u] > 0 ? e->vertid[0] : e->vertid[1], GCO_VERTEX)->org;
    out.push_back({p[0], p[1], p[2]});
  }
  return out;
}

// The unit cube without its top face (z = 1): an open solid of five faces whose top edges
// have one face each.
struct open_box {
  int solid = -1;
  std::vector<int> faces;
};
open_box add_open_box(gco_block* b) {
  const solidfix::solid_fixture fx = solidfix::add_cube(b, 1.0);
  open_box out;
  if (fx.solid < 0) return out;
  for (int f : fx.faces) {
    const std::vector<point> c = face_corners(b, f);
    if (std::all_of(c.begin(), c.end(), [](const point& p) { return p[2] == 1.0; })) {
      if (delete_face_from_solid(b, f) != 0) return out;
    } else {
      out.faces.push_back(f);
    }
  }
  if (out.faces.size() == 5 && gco_slot_type(b, fx.solid) == GCO_OSOLID) out.solid = fx.solid;
  return out;
}

struct solid_variants_ps : ::testing::Test {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  void SetUp() override {
    freshrun::reset_run();
    bridgefix::open_bridge_session(false);
  }
  void TearDown() override {
    bridgefix::close_bridge_session(false);
    freshrun::reset_run();
    unsetenv("QVL_DEBUG");
    unsetenv("QV_PS_MEND");
  }
};

// A flat lens of two faces on z = 0 (normals +z and -z), each bounded by the same one edge:
// a ring edge at (0, 0, 0) whose curve runs 0.004 out and back no further than its
// vertex's tolerance (VERTEX_TOL 0.002, factor 3) allows. The edge goes, and with it both
// faces it alone bounds: the solid is left empty.
TEST_F(solid_variants_ps, solid_emptied_by_short_edge_removal_makes_no_body) {
  topofix::builder t(b);
  const int v0 = t.vertex(0, 0, 0);
  const double pts[6] = {0, 0, 0, 0.004, 0, 0};
  const int e = t.curve_edge(
      GCO_STRING, create_string({gco::string_item{301, 2, pts}, gco::string_item{304, 0, nullptr}}), v0, v0);
  const double org[3] = {0, 0, 0}, ux[3] = {1, 0, 0}, vy[3] = {0, 1, 0};
  t.face(t.plane(org, ux, vy), {{{e, 1}}});
  t.face(t.plane(org, vy, ux), {{{e, -1}}});
  const topofix::solid_ids sol = t.build(GCO_BSOLID);
  ASSERT_GE(sol.solid, 0);
  attach_double_attr(b, v0, PS_ATTR_VERTEX_TOL, "VERTEX_TOL", 0.002);
  attach_double_attr(b, e, PS_ATTR_EDGE_TOL, "EDGE_TOL", 0.002);
  psk_clear_calls();
  testsupport::run_log_capture log;
  progress_log.info = 1;
  int body = 0;
  EXPECT_EQ(wr_brep_solid_ps(b, sol.solid, &body), 0) << log.str();
  EXPECT_EQ(body, -1);
  EXPECT_TRUE(log.has("Edge Length checks have removed tiny body\n")) << log.str();
  EXPECT_EQ(calls_of("CRTOBY"), 0);
  // The caller's solid is untouched: the removal ran on the scratch copy.
  const gco::bsolid* s = gco_record_of<gco::bsolid>(b, sol.solid, GCO_BSOLID);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nfaces[0], 2);
}

TEST_F(solid_variants_ps, open_box_becomes_one_sheet_body_whose_faces_lie_on_the_gco_faces) {
  const open_box box = add_open_box(b);
  ASSERT_GE(box.solid, 0);
  ps_bridge_options.gco_tag_map = 1;
  ps_bridge_options.mprops_code = 11295;
  define_ps_attributes();
  const std::string before = block_bytes(b);
  const std::string session_before = psk_session_report();
  psk_clear_calls();
  testsupport::run_log_capture log;
  progress_log.info = 1;
  progress_log.debug = 1;
  int body = 0;
  ASSERT_EQ(wr_open_solid_topol_ps(b, box.solid, &body), 0) << log.str();
  ASSERT_GT(body, 0);
  int type = 0, ifail = 0;
  ENBYTY(&body, &type, &ifail);
  EXPECT_EQ(type, PSK_BODY_SHEET);
  const std::vector<int> faces = items_of(body, PSK_CLASS_FACE);
  ASSERT_EQ(faces.size(), 5u);
  EXPECT_EQ(items_of(body, PSK_CLASS_EDGE).size(), 12u);
  EXPECT_EQ(items_of(body, PSK_CLASS_VERTEX).size(), 8u);
  // Each kernel face: its corners are those of one GCO face, it carries that face's slot
  // id, and points inside the GCO face lie on its surface, the normal pointing out of the
  // box as the GCO face's does.
  std::vector<int> matched;
  for (int face : faces) {
    std::vector<point> corners;
    for (int v : items_of(face, PSK_CLASS_VERTEX)) {
      int pt = 0;
      double p[3];
      IDPOFV(&v, &pt, &ifail);
      OUTPOI(&pt, p, &ifail);
      corners.push_back({p[0] * ps_length_scale, p[1] * ps_length_scale, p[2] * ps_length_scale});
    }
    std::sort(corners.begin(), corners.end());
    int gco_face = -1;
    for (int f : box.faces) {
      std::vector<point> c = face_corners(b, f);
      std::sort(c.begin(), c.end());
      if (c == corners) gco_face = f;
    }
    ASSERT_GE(gco_face, 0) << "face " << face;
    matched.push_back(gco_face);
    EXPECT_EQ(he_id_of(face), b->slots[gco_face].id);
    const std::vector<point> c = face_corners(b, gco_face);
    double out[3];
    for (int k = 0; k < 3; ++k) out[k] = 0.25 * (c[0][k] + c[1][k] + c[2][k] + c[3][k]) - 0.5;
    int surf = 0, sense = 0;
    IDSOFF(&face, &surf, &sense, &ifail);
    ASSERT_EQ(ifail, 0);
    for (double s1 : {0.2, 0.5, 0.8}) {
      for (double s2 : {0.1, 0.6, 0.9}) {
        double p[3], m[3], uv[2], q[3], n[3];
        for (int k = 0; k < 3; ++k) {
          p[k] = c[0][k] + s1 * (c[1][k] - c[0][k]) + s2 * (c[3][k] - c[0][k]);
          m[k] = p[k] / ps_length_scale;
        }
        ENPAPS(&surf, m, uv, &ifail);
        ASSERT_EQ(ifail, 0) << p[0] << " " << p[1] << " " << p[2];
        ENPOPS(&surf, uv, q, n, &ifail);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k] * ps_length_scale, p[k], 1e-9);
        const double along = (sense == 1 ? 1.0 : -1.0) * (n[0] * out[0] + n[1] * out[1] + n[2] * out[2]);
        EXPECT_NEAR(along, 0.5, 1e-9);
      }
    }
  }
  std::sort(matched.begin(), matched.end());
  EXPECT_EQ(matched, box.faces);
  // One topology call closed and pierced again, no roll marks, the interface parameters set
  // around the attachment and back, the caller's block as it was.
  ASSERT_EQ(args_of("CRTOBY").size(), 1u);
  EXPECT_NE(args_of("CRTOBY")[0].find("15202"), std::string::npos);
  EXPECT_EQ(calls_of("PIERCE"), 1);
  EXPECT_EQ(calls_of("ROLSMK"), 0);
  EXPECT_EQ(calls_of("SEINTP"), 4);
  EXPECT_EQ(calls_of("PK_BODY_repair_shells"), 1);
  EXPECT_EQ(calls_of("CHCKEN"), 0);
  EXPECT_EQ(psk_session_report(), session_before);
  EXPECT_EQ(block_bytes(b), before);
  // The run log: a line per attached face, the tag map of the sheet (GCO id 0 in the copy,
  // the solid's slot id) and its area, 5 mm**2.
  int attached = 0;
  for (int face : faces) {
    int surf = 0, sense = 0;
    IDSOFF(&face, &surf, &sense, &ifail);
    attached += log.has("INFO : attaching face " + std::to_string(face) + " to surface " + std::to_string(surf) + "\n");
  }
  EXPECT_EQ(attached, 5) << log.str();
  EXPECT_TRUE(log.has("GCO_TAG_MAP [sheet body] : GCO Id [0] HeId [" + std::to_string(b->slots[box.solid].id) +
                      "] PS Tag [" + std::to_string(body) + "]\n"))
      << log.str();
  EXPECT_TRUE(log.has("Body mass properties surface area 5.0000000000 mm**2 volume ")) << log.str();
}

// Failures after the topology was made take the sheet away: a refused edge curve, distance
// faults found by the check with no tolerances set, those faults after tolerances the kernel
// refused and a mend that does not cure them. With QV_PS_MEND a mend that cures them keeps
// the body. A refused topology makes none.
TEST_F(solid_variants_ps, failures_leave_no_sheet_body_and_a_cured_mend_keeps_it) {
  struct row {
    const char* name;
    const char* faults;  // PSK_FAULTS form, "" for none
    int check, level, mend, bowed;
    int result;
    std::vector<std::string> lines;
  };
  const row rows[] = {
      {"topology refused", "CRTOBY:1:0:15113", 0, 3, 0, 0, -1, {}},
      {"edge curve refused", "ATTGEO:6:999,ATTGEO:6:999", 0, 3, 0, 0, -1,
       {"occurred attaching curve", "The body will be created by sewing"}},
      {"distance faults", "", 1, 0, 0, 1, -1, {}},
      {"distance faults mended", "", 1, 0, 1, 1, 0,
       {"Solid mend attempt in progress\n", "Solid mend successful  - CHCKEN OK\n"}},
      {"tolerances refused, mend fails", "SETLEN:1:1016:0:1,MENDEN:1:0:15502", 1, 3, 1, 1, -1,
       {"INFO : CHCKEN returns error 0 (", "Solid mend attempt in progress\n", "MENDEN returns ",
        ", retcod = 15502\n", "Solid mend unsuccessful\n"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    facefix::fixture_block local;
    const open_box box = add_open_box(&local.b);
    ASSERT_GE(box.solid, 0);
    if (r.bowed) bridgefix::bow_x_edge(&local.b);
    ps_bridge_options.nocheck = r.check ? 0 : 1;
    ps_bridge_options.pstolmodel = r.level;
    if (r.mend) setenv("QV_PS_MEND", "1", 1);
    define_ps_attributes();
    const int bodies = live_of(PSK_CLASS_BODY), faces = live_of(PSK_CLASS_FACE);
    if (*r.faults) {
      ASSERT_EQ(psk_fault_spec(r.faults), 0);
    }
    psk_clear_calls();
    testsupport::run_log_capture log;
    progress_log.info = 1;
    int body = 0;
    EXPECT_EQ(wr_open_solid_topol_ps(&local.b, box.solid, &body), r.result) << log.str();
    for (const std::string& l : r.lines) {
      EXPECT_TRUE(log.has(l)) << l << "\n" << log.str();
    }
    if (r.result == 0) {
      EXPECT_GT(body, 0);
      EXPECT_EQ(live_of(PSK_CLASS_BODY), bodies + 1);
    } else {
      EXPECT_EQ(body, -1);
      EXPECT_EQ(live_of(PSK_CLASS_BODY), bodies);
      EXPECT_EQ(live_of(PSK_CLASS_FACE), faces);
    }
    EXPECT_EQ(calls_of("ROLSMK"), 0);
    // A cured mend is checked again; the checked rows fail on the faults alone.
    EXPECT_EQ(calls_of("CHCKEN"), r.check * (r.mend && r.result == 0 ? 2 : 1));
    EXPECT_EQ(calls_of("MENDEN"), r.mend);
    EXPECT_TRUE(!r.check || !log.has("A problem")) << log.str();
    psk_clear_faults();
    unsetenv("QV_PS_MEND");
    ps_bridge_options = ps_bridge_options_rec{};
  }
}

// The minimum tolerance handed to the tolerance calculation, 1e-8 model units, reaches the
// kernel only where that is coarser than its 5e-9 threshold: with model units that are
// kernel units (scale 1) every edge and vertex of an exact cube, closed or open, gets
// `pstolmin`. After healing the fixer's length tolerance (2.5e-10 kernel units) takes its
// place and none does; at the default scale 1e-8 mm is below the threshold.
TEST_F(solid_variants_ps, minimum_tolerance_reaches_the_kernel_above_its_threshold) {
  struct row {
    const char* name;
    bool open;
    double scale;
    int heal;
    size_t tolerant;  // entities given a tolerance
  };
  const row rows[] = {
      {"solid, scale 1", false, 1.0, 0, 20},   {"open, scale 1", true, 1.0, 0, 20},
      {"solid, scale 1, healed", false, 1.0, 1, 0}, {"open, scale 1, healed", true, 1.0, 1, 0},
      {"solid, default scale", false, 1000.0, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    facefix::fixture_block local;
    int solid = -1;
    if (r.open) {
      solid = add_open_box(&local.b).solid;
    } else {
      solid = solidfix::add_cube(&local.b, 1.0).solid;
    }
    ASSERT_GE(solid, 0);
    ps_length_scale = r.scale;
    ps_bridge_options.heal = r.heal;
    define_ps_attributes();
    psk_clear_calls();
    testsupport::run_log_capture log;
    int body = 0;
    const int rc = r.open ? wr_open_solid_topol_ps(&local.b, solid, &body) : wr_brep_solid_ps(&local.b, solid, &body);
    EXPECT_EQ(rc, 0) << log.str();
    EXPECT_GT(body, 0);
    std::vector<int> entities;
    for (const std::string& a : args_of("SETLEN")) {
      int e = 0;
      double t = 0;
      ASSERT_EQ(std::sscanf(a.c_str(), "entity %d tol %lg", &e, &t), 2) << a;
      EXPECT_NEAR(t, ps_bridge_options.pstolmin, 1e-15) << a;
      entities.push_back(e);
    }
    std::sort(entities.begin(), entities.end());
    EXPECT_EQ(std::unique(entities.begin(), entities.end()) - entities.begin(), (long)r.tolerant);
    EXPECT_EQ(entities.size(), r.tolerant);
    ps_length_scale = 1000.0;
    ps_bridge_options = ps_bridge_options_rec{};
  }
}

// When the kernel will not delete the failed sheet, the geometry comes off every entity
// that received some and every geometry made is deleted, newest first, each list written
// under QVL_DEBUG: the first tag on a line of its own, then ten to a line.
TEST_F(solid_variants_ps, refused_deletion_takes_the_geometry_away_newest_first) {
  define_ps_attributes();
  // A dry run: the sheet's deletion is the call's last DELENT.
  int deletions = 0;
  {
    facefix::fixture_block local;
    const open_box box = add_open_box(&local.b);
    ASSERT_GE(box.solid, 0);
    ASSERT_EQ(psk_fault("ATTGEO", 18, 999, 0, 0), 0);  // the first vertex's point
    psk_clear_calls();
    int body = 0;
    ASSERT_EQ(wr_open_solid_topol_ps(&local.b, box.solid, &body), -1);
    deletions = calls_of("DELENT");
    psk_clear_faults();
  }
  const open_box box = add_open_box(b);
  ASSERT_GE(box.solid, 0);
  const int surfaces = live_of(PSK_CLASS_SURFACE), curves = live_of(PSK_CLASS_CURVE),
            points = live_of(PSK_CLASS_POINT);
  ASSERT_EQ(psk_fault("ATTGEO", 18, 999, 0, 0), 0);
  ASSERT_EQ(psk_fault("DELENT", deletions, 9007, 0, 0), 0);
  setenv("QVL_DEBUG", "1", 1);
  psk_clear_calls();
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  int body = 0;
  EXPECT_EQ(wr_open_solid_topol_ps(b, box.solid, &body), -1);
  EXPECT_EQ(body, -1);
  EXPECT_TRUE(log.has("Error 9007 in deleting sheet body tag ")) << log.str();
  EXPECT_TRUE(log.has("Error 999 in attachment of vertex to opensolid topology\n")) << log.str();
  // Five faces and twelve edges received geometry; five surfaces, twelve curves and one
  // point were made; all are gone again, and the sheet's faces have no surface.
  std::vector<int> detached, deleted;
  bool after = false;
  for (const psk_call_record& c : psk_calls()) {
    if (c.routine == "DELENT" && c.injected) after = true;
    int tag = 0;
    if (after && c.routine == "DETGEO" && std::sscanf(c.args.c_str(), "entity %d", &tag) == 1) detached.push_back(tag);
    if (after && c.routine == "DELENT" && !c.injected && std::sscanf(c.args.c_str(), "entity %d", &tag) == 1)
      deleted.push_back(tag);
    if (c.routine == "DETGEO" || (after && c.routine == "DELENT" && !c.injected)) {
      EXPECT_EQ(c.error, 0);
    }
  }
  ASSERT_EQ(detached.size(), 17u);
  ASSERT_EQ(deleted.size(), 18u);
  EXPECT_TRUE(std::is_sorted(detached.rbegin(), detached.rend()));
  EXPECT_TRUE(std::is_sorted(deleted.rbegin(), deleted.rend()));
  EXPECT_EQ(live_of(PSK_CLASS_SURFACE), surfaces);
  EXPECT_EQ(live_of(PSK_CLASS_CURVE), curves);
  EXPECT_EQ(live_of(PSK_CLASS_POINT), points);
  auto listing = [](const std::vector<int>& newest_first) {
    std::string out;
    const size_t n = newest_first.size();
    for (size_t k = 0; k < n; ++k) {
      const size_t pos = n - 1 - k;
      out += std::to_string(newest_first[k]) + (k == 0 || pos % 10 == 9 ? "\n" : " ");
    }
    return out;
  };
  EXPECT_TRUE(log.has("INFO : detatching geom tags :\n" + listing(detached))) << log.str();
  EXPECT_TRUE(log.has("INFO : deleting geom ents :\n" + listing(deleted))) << log.str();
}

}  // namespace

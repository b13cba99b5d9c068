// The B-rep solid writer on GCO solids (slot ids 100 + gco id): the default road for a cube
// and a cylinder (one CRTOBY, interface parameters 12 and 10 changed around the attachment
// and put back, a roll mark per face, tolerances, three repairs, no body check), the body
// read back against the GCO solid (counts, closed-form volume), the caller's block unchanged;
// and the fallbacks reached by injected kernel answers: a refused topology, a face surface
// refused twice (a flat psurface attached as a plane, a closed one trimmed to its face's
// loop box), and the tolerance passes after a body check; the sense of analytic faces.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "brep/check/edge_merge.h"
#include "brep/faces/face_boundary.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/solid_ps.h"
#include "parasolid/tests/support/bowed_edge.h"
#include "parasolid/tests/support/bridge_session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/body_counts.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/solid_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

int count_of(int body, int cls) {
  int list = 0, count = 0, ifail = 0;
  IDCOEN(&body, &cls, &list, &count, &ifail);
  return ifail == 0 ? count : -1;
}

std::vector<int> tags_of(int body, int cls) {
  int list = 0, count = 0, ifail = 0;
  IDCOEN(&body, &cls, &list, &count, &ifail);
  std::vector<int> out(count > 0 ? count : 0);
  const int one = 1;
  if (count > 0) GTTGLI(&list, &one, &count, out.data(), &ifail);
  return out;
}

double volume_mm3(int body) {
  const int one = 1, sel = 14002;
  const double acc = 0.95;
  int l[5] = {0, 0, 0, 0, 0}, ifail = 0;
  MASSPR(&one, &body, &sel, &acc, &l[0], &l[1], &l[2], &l[3], &l[4], &ifail);
  EXPECT_EQ(ifail, 0);
  double v = 0.0;
  GTRLLI(&l[1], &one, &one, &v, &ifail);
  return v * 1e9;
}

// The block in the binary GCO form: equal text means equal records, bit for bit.
std::string block_bytes(gco_block* b) {
  const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_solid_ps_block.gco";
  EXPECT_EQ(write_gco_file(path.c_str(), 2, b->slots, b->count), 0);
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::remove(path.c_str());
  return ss.str();
}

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

// The session report without its count of roll marks (the writer's marks stay set).
std::string without_marks(const std::string& report) {
  std::istringstream in(report);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("interface marks", 0) != 0) out += line + "\n";
  return out;
}

// The cube corner at (1, 1, 1) moved by 1e-4 along (1, 1, 1), its edges' ends with it.
void moved_corner(gco_block* b) {
  for (int id = 0; id < b->count; ++id) {
    gco::vertex* v = gco_record_of<gco::vertex>(b, id, GCO_VERTEX);
    if (!v || v->org[0] != 1.0 || v->org[1] != 1.0 || v->org[2] != 1.0) continue;
    for (double& x : v->org) x += 1e-4;
    for (int i = 0; i < v->ncurves; ++i) {
      const gco::edge* e = gco_record_of<gco::edge>(b, v->edgelist[i], GCO_EDGE);
      gco::string* s = gco_record_of<gco::string>(b, e->curvid, GCO_STRING);
      ASSERT_NE(s, nullptr);
      ASSERT_EQ(set_string_end_point(s, v->org, e->vertid[0] == id ? 0 : 1), 0);
    }
  }
}

struct solid_ps : ::testing::Test {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  void SetUp() override {
    freshrun::reset_run();
    bridgefix::open_bridge_session(false);
  }
  void TearDown() override {
    bridgefix::close_bridge_session(false);
    freshrun::reset_run();
  }
};

TEST_F(solid_ps, default_road_builds_box_and_cylinder_with_their_volumes) {
  struct row {
    const char* name;
    solidfix::solid_fixture (*make)(gco_block*);
    double volume;
    bool tolerant;  // a corner moved 1e-4 off its three faces
  };
  const row rows[] = {
      {"box", [](gco_block* x) { return solidfix::add_cube(x, 1.0); }, 1.0, false},
      {"cylinder", [](gco_block* x) { return solidfix::add_cylinder_solid(x, solidfix::surface_form::analytic); },
       kPi * 1.25 * 1.25 * 2.5, false},
      {"box with a moved corner", [](gco_block* x) { return solidfix::add_cube(x, 1.0); }, 1.0, true},
      // Direction 0 on the curved face reads as -1 in the topology and in the attachment alike.
      {"cylinder of direction 0",
       [](gco_block* x) {
         solidfix::solid_fixture fx = solidfix::add_cylinder_solid(x, solidfix::surface_form::analytic);
         for (int f : fx.faces) {
           gco::face* face = gco_record_of<gco::face>(x, f, GCO_FACE);
           if (face && gco_slot_type(x, face->surfid) == GCO_CYLINDER) face->dirn = 0;
         }
         return fx;
       },
       kPi * 1.25 * 1.25 * 2.5, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    facefix::fixture_block local;
    gco_block* lb = &local.b;
    const solidfix::solid_fixture fx = r.make(lb);
    ASSERT_GE(fx.solid, 0);
    if (r.tolerant) moved_corner(lb);
    const bodyfix::body_counts gco_counts = bodyfix::count_body(lb, fx.solid);
    const std::string before = block_bytes(lb);
    const std::string session_before = without_marks(psk_session_report());
    psk_clear_calls();
    int body = 0;
    ASSERT_EQ(wr_brep_solid_ps(lb, fx.solid, &body), 0);
    ASSERT_GT(body, 0);
    EXPECT_EQ(calls_of("CRTOBY"), 1);
    EXPECT_EQ(calls_of("CHCKEN"), 0);
    EXPECT_EQ(args_of("OUINTP"), (std::vector<std::string>{"param 12", "param 10"}));
    const std::vector<std::string> se = args_of("SEINTP");
    ASSERT_EQ(se.size(), 4u);
    EXPECT_EQ(se[0].rfind("param 12 value 1 ", 0), 0u) << se[0];
    EXPECT_EQ(se[1].rfind("param 10 value 0 ", 0), 0u) << se[1];
    EXPECT_EQ(se[2].rfind("param 12 value 0 ", 0), 0u) << se[2];
    EXPECT_EQ(se[3].rfind("param 10 value 1 ", 0), 0u) << se[3];
    EXPECT_EQ(without_marks(psk_session_report()), session_before);
    // A roll mark before each face's surface is attached, and the tolerance mark.
    int marks = 0, attgeo_faces = 0;
    for (const psk_call_record& c : psk_calls()) {
      if (c.routine == "ROLSMK") ++marks;
      if (c.routine == "ATTGEO" && attgeo_faces < gco_counts.faces) {
        ++attgeo_faces;
        EXPECT_EQ(marks, attgeo_faces);
      }
    }
    EXPECT_EQ(marks, gco_counts.faces + 1);
    for (const std::string& a : args_of("SETLEN")) {
      int e = 0;
      double t = 0;
      ASSERT_EQ(std::sscanf(a.c_str(), "entity %d tol %lg", &e, &t), 2);
      EXPECT_GT(t, 5e-9);
    }
    // Exact solids have nothing above 5e-9 m; the moved corner and its edges do.
    if (r.tolerant)
      EXPECT_GE(calls_of("SETLEN"), 4);
    else
      EXPECT_EQ(calls_of("SETLEN"), 0);
    EXPECT_EQ(calls_of("PK_EDGE_repair"), gco_counts.edges);
    EXPECT_EQ(calls_of("PK_FACE_repair"), gco_counts.faces);
    EXPECT_EQ(calls_of("PK_BODY_repair_shells"), 1);
    int type = 0, ifail = 0;
    ENBYTY(&body, &type, &ifail);
    EXPECT_EQ(type, PSK_BODY_SOLID);
    EXPECT_EQ(count_of(body, PSK_CLASS_BODY), 1);
    EXPECT_EQ(count_of(body, PSK_CLASS_SHELL), 1);
    EXPECT_EQ(count_of(body, PSK_CLASS_FACE), gco_counts.faces);
    EXPECT_EQ(count_of(body, PSK_CLASS_EDGE), gco_counts.edges);
    EXPECT_EQ(count_of(body, PSK_CLASS_VERTEX), gco_counts.vertices);
    EXPECT_NEAR(volume_mm3(body), r.volume, (r.tolerant ? 1e-3 : 1e-6) * r.volume);
    EXPECT_EQ(block_bytes(lb), before);
    if (std::string(r.name) == "box") {
      EXPECT_EQ(gco_counts.faces, 6);
      EXPECT_EQ(gco_counts.edges, 12);
      EXPECT_EQ(gco_counts.vertices, 8);
    }
  }
}

// A face on a cylinder or sphere is attached with the sense its direction gives against the
// kernel's outward normal: direction 0 counts as reversed, as -1 does, so the curved face of
// the solid points out of it either way (normals sampled on the body's face).
TEST_F(solid_ps, analytic_face_of_direction_zero_takes_the_reversed_sense) {
  struct row {
    const char* name;
    solidfix::solid_fixture (*make)(gco_block*, solidfix::surface_form);
    int surface_type;
    std::array<double, 3> centre;  // a point of the axis or the centre
    bool axial;                    // the outward direction ignores the axis component
  };
  const row rows[] = {
      {"cylinder", solidfix::add_cylinder_solid, PSK_SURF_CYLINDER, {0.4, -0.3, 0.2}, true},
      {"sphere", solidfix::add_sphere_solid, PSK_SURF_SPHERE, {0.5, 0.25, -0.5}, false},
  };
  for (const row& r : rows) {
    for (int dirn : {-1, 0}) {
      SCOPED_TRACE(std::string(r.name) + " dirn " + std::to_string(dirn));
      facefix::fixture_block local;
      gco_block* lb = &local.b;
      const solidfix::solid_fixture fx = r.make(lb, solidfix::surface_form::analytic);
      ASSERT_GE(fx.solid, 0);
      int curved = 0;
      for (int f : fx.faces) {
        gco::face* face = gco_record_of<gco::face>(lb, f, GCO_FACE);
        if (gco_slot_type(lb, face->surfid) != GCO_CYLINDER &&
            gco_slot_type(lb, face->surfid) != GCO_SPHERE)
          continue;
        ASSERT_EQ(face->dirn, -1);
        face->dirn = dirn;
        ++curved;
      }
      ASSERT_EQ(curved, 1);
      int body = 0;
      ASSERT_EQ(wr_brep_solid_ps(lb, fx.solid, &body), 0);
      int sampled = 0;
      for (int face : tags_of(body, PSK_CLASS_FACE)) {
        int surface = 0, sense = 0, err = 0, type = 0, fsense = 0;
        IDSOFF(&face, &surface, &sense, &err);
        double point[3], direction[3], v1 = 0, v2 = 0;
        OUTSUR(&surface, &type, point, direction, &v1, &v2, &fsense, &err);
        if (type != r.surface_type) continue;
        double box[4];
        ENSUPA(&surface, box, &err);
        for (double fu : {0.3, 0.7})
          for (double fv : {0.3, 0.7}) {
            const double uv[2] = {box[0] + fu * (box[1] - box[0]), box[2] + fv * (box[3] - box[2])};
            double p[3], n[3];
            ENPOPS(&surface, uv, p, n, &err);
            ASSERT_EQ(err, 0);
            double out[3], along = 0.0;
            for (int k = 0; k < 3; ++k) out[k] = p[k] * 1000.0 - r.centre[k];
            if (r.axial) out[2] = 0.0;  // both fixtures' axes run along z
            for (int k = 0; k < 3; ++k) along += (sense ? n[k] : -n[k]) * out[k];
            EXPECT_GT(along, 0.0) << fu << " " << fv;
            ++sampled;
          }
      }
      EXPECT_EQ(sampled, 4);
    }
  }
}

TEST_F(solid_ps, refused_topology_sends_the_solid_to_sewing) {
  const solidfix::solid_fixture fx = solidfix::add_cube(b, 1.0);
  const std::string session_before = psk_session_report();
  ASSERT_EQ(psk_fault("CRTOBY", 1, 0, PSK_CRTOBY_BAD_LOOP, 0), 0);
  testsupport::run_log_capture log;
  int body = 0;
  EXPECT_EQ(wr_brep_solid_ps(b, fx.solid, &body), -1);
  EXPECT_EQ(body, -1);
  EXPECT_TRUE(log.has("created by sewing")) << log.str();
  EXPECT_EQ(calls_of("ATTGEO"), 0);
  EXPECT_EQ(psk_session_report(), session_before);
}

// A face, edge or vertex whose geometry the kernel keeps refusing ends the writer with -1;
// the interface parameters are back as they were on that exit too, and no body is written.
TEST_F(solid_ps, refused_attachment_restores_the_interface_parameters) {
  struct row {
    const char* name;
    int call;     // ATTGEO call refused: faces first, then edges, then vertices
    int refusals; // 2 where a repair is followed by a second attempt
    const char* message;
  };
  const row rows[] = {{"face", 3, 2, "occurred attaching surface"},
                      {"edge", 7, 2, "occurred attaching curve"},
                      {"vertex", 19, 1, "in attachment of vertex to solid topology"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    facefix::fixture_block local;
    const solidfix::solid_fixture fx = solidfix::add_cube(&local.b, 1.0);
    const std::string before = without_marks(psk_session_report());
    psk_clear_calls();
    for (int i = 0; i < r.refusals; ++i) ASSERT_EQ(psk_fault("ATTGEO", r.call, PSK_ERR_BAD_GEOMETRY, 0, 0), 0);
    testsupport::run_log_capture log;
    progress_log.info = 1;
    int body = 0;
    EXPECT_EQ(wr_brep_solid_ps(&local.b, fx.solid, &body), -1);
    EXPECT_EQ(body, -1);
    EXPECT_TRUE(log.has(r.message)) << log.str();
    EXPECT_EQ(calls_of("SEINTP"), 4);
    EXPECT_EQ(without_marks(psk_session_report()), before);
    psk_clear_faults();
  }
}

// The cube's face k moved onto a flat bilinear psurface through its four corners.
int psurface_face(gco_block* b, const solidfix::solid_fixture& fx, int k) {
  const gco::face* f = gco_record_of<gco::face>(b, fx.faces[k], GCO_FACE);
  std::vector<int> corners;
  for (int u = 0; u < f->nedges[0]; ++u) {
    const gco::edge* e = gco_record_of<gco::edge>(b, f->edgeptr[u], GCO_EDGE);
    corners.push_back(f->direction[u] > 0 ? e->vertid[0] : e->vertid[1]);
  }
  auto at = [&](int i) { return gco_record_of<gco::vertex>(b, corners[i], GCO_VERTEX)->org; };
  // Rows (v): corner 0 -> 1, then corner 3 -> 2, so that Su x Sv follows the loop's turn.
  const double* p[4] = {at(0), at(1), at(3), at(2)};
  std::vector<double> pts;
  for (const double* q : p) pts.insert(pts.end(), {q[0], q[1], q[2], 1.0});
  const double uk[2] = {0, 1}, vk[2] = {0, 1}, origin[3] = {0, 0, 0};
  gco::psurface* s = create_psurface(802, 1, 1, 2, 2, pts.data(), 0.0, uk, vk, origin, 0, 0, 0, 0, 0, 0, 0);
  const int sid = facefix::add_entity(b, GCO_PSURFACE, 'g', s);
  gco_record_of<gco::face>(b, fx.faces[k], GCO_FACE)->surfid = sid;
  gco_record_of<gco::face>(b, fx.faces[k], GCO_FACE)->dirn = 1;
  return sid;
}

TEST_F(solid_ps, refused_flat_psurface_is_attached_as_a_plane) {
  const solidfix::solid_fixture fx = solidfix::add_cube(b, 1.0);
  const int k = 1;  // the face x = 1 (the plane fit needs a normal with an x part)
  const int sid = psurface_face(b, fx, k);
  const std::string before = block_bytes(b);
  // The face's first attachment and the one after the surface repair both refused (a
  // second armed fault counts only the calls the first one let through).
  ASSERT_EQ(psk_fault("ATTGEO", k + 1, PSK_ERR_BAD_GEOMETRY, 0, 0), 0);
  ASSERT_EQ(psk_fault("ATTGEO", k + 1, PSK_ERR_BAD_GEOMETRY, 0, 0), 0);
  testsupport::run_log_capture log;
  progress_log.info = 1;
  int body = 0;
  ASSERT_EQ(wr_brep_solid_ps(b, fx.solid, &body), 0) << log.str();
  ASSERT_GT(body, 0);
  EXPECT_EQ(calls_of("ROLBLM"), 1);
  int planes = 0;
  for (int face : tags_of(body, PSK_CLASS_FACE)) {
    int surf = 0, sense = 0, ifail = 0, type = 0, fsense = 0;
    double p[3], d[3], v1 = 0, v2 = 0;
    IDSOFF(&face, &surf, &sense, &ifail);
    OUTSUR(&surf, &type, p, d, &v1, &v2, &fsense, &ifail);
    planes += type == PSK_SURF_PLANE;
  }
  EXPECT_EQ(planes, 6);
  EXPECT_NEAR(volume_mm3(body), 1.0, 1e-6);
  EXPECT_EQ(gco_slot_type(b, sid), GCO_PSURFACE);
  EXPECT_EQ(block_bytes(b), before);
}

// A closed psurface refused twice is made again over its face's first loop box: trimmed
// in the closed direction when the loop covers less than the range (here its uv curves
// squeezed to the middle 0.94, too little spare for the earlier continuity trim, which
// keeps sides with no more than 0.05 of the range to spare), untouched when it reaches past
// the range (the loop box is that of the uv curves' control points).
TEST_F(solid_ps, refused_closed_psurface_is_made_again_over_its_loop_box) {
  for (const double squeeze : {1.0, 0.94}) {
    SCOPED_TRACE(squeeze);
    facefix::fixture_block local;
    gco_block* lb = &local.b;
    const solidfix::solid_fixture fx = solidfix::add_cylinder_solid(lb, solidfix::surface_form::psurface);
    ASSERT_GE(fx.solid, 0);
    int k = -1, sid = -1, closed_dir = -1;
    double box[4];
    for (size_t i = 0; i < fx.faces.size(); ++i) {
      const gco::face* f = gco_record_of<gco::face>(lb, fx.faces[i], GCO_FACE);
      gco::psurface* s = gco_record_of<gco::psurface>(lb, f->surfid, GCO_PSURFACE);
      if (!s) continue;
      int uc = 0, vc = 0;
      psurface_closed(s, &uc, &vc, box);
      if (uc || vc) k = static_cast<int>(i), sid = f->surfid, closed_dir = uc ? 0 : 1;
    }
    ASSERT_GE(k, 0);
    const double lo = box[closed_dir], hi = box[closed_dir + 2], mid = 0.5 * (lo + hi);
    gco::face* f = gco_record_of<gco::face>(lb, fx.faces[k], GCO_FACE);
    for (int u = 0; u < face_edge_use_count(f); ++u) {
      gco::pcurve* pc = f->edgecurve[u];
      if (!pc) continue;
      for (int i = 0; i < pc->npoints; ++i) {
        double& x = pc->points[4 * i + closed_dir];
        x = mid + squeeze * (x + pc->origin[closed_dir] - mid) - pc->origin[closed_dir];
      }
      free_pcurve_data(&pc->cache);
    }
    double loop_box[4];
    ASSERT_EQ(get_face_loop_uv_box(f, 0, loop_box), 0);
    const double loop_lo = loop_box[closed_dir], loop_hi = loop_box[closed_dir + 2];
    const bool inside = loop_lo >= lo && loop_hi <= hi;
    const std::string before = block_bytes(lb);
    psk_clear_calls();
    ASSERT_EQ(psk_fault("ATTGEO", k + 1, PSK_ERR_BAD_GEOMETRY, 0, 0), 0);
    ASSERT_EQ(psk_fault("ATTGEO", k + 1, PSK_ERR_BAD_GEOMETRY, 0, 0), 0);
    testsupport::run_log_capture log;
    progress_log.info = 1;
    int body = 0;
    ASSERT_EQ(wr_brep_solid_ps(lb, fx.solid, &body), 0) << log.str();
    EXPECT_TRUE(log.has("INFO : Attachment ok after fix close")) << log.str();
    EXPECT_EQ(calls_of("ROLBLM"), 1);
    int face_tag = tags_of(body, PSK_CLASS_FACE)[k];
    int surf = 0, sense = 0, ifail = 0;
    IDSOFF(&face_tag, &surf, &sense, &ifail);
    double range[4];
    ENSUPA(&surf, range, &ifail);
    ASSERT_EQ(ifail, 0);
    // The kernel surface's ends in the closed direction against the GCO cylinder's points
    // at the loop box's ends (narrower) or at the range's ends.
    const bool narrower = inside && loop_hi - loop_lo < hi - lo - 1e-9;
    EXPECT_EQ(narrower, squeeze < 1.0);
    const auto* gs = gco_record_of<gco::psurface>(lb, sid, GCO_PSURFACE);
    for (int end = 0; end < 2; ++end) {
      double guv[2], kuv[2], gp[3], kp[3], kn[3];
      guv[1 - closed_dir] = box[1 - closed_dir];
      guv[closed_dir] = end == 0 ? (narrower ? loop_lo : lo) : (narrower ? loop_hi : hi);
      kuv[1 - closed_dir] = range[2 * (1 - closed_dir)];
      kuv[closed_dir] = range[2 * closed_dir + end];
      ASSERT_EQ(eval_psurface_points(gs, 1, guv, gp), 0);
      ENPOPS(&surf, kuv, kp, kn, &ifail);
      ASSERT_EQ(ifail, 0);
      for (double& x : kp) x *= ps_length_scale;
      // Heights may differ (the continuity trim shortens the other direction): the ends
      // are compared round the axis (along z). The surface goes to the kernel as a spun
      // one, a part turn widened by 0.1 % of its angle at each end (5.93 rad here).
      EXPECT_LT(std::hypot(kp[0] - gp[0], kp[1] - gp[1]), 1.1e-3 * 2 * kPi * 1.25) << end;
      if (narrower) {
        double full[3], fuv[2] = {guv[0], guv[1]};
        fuv[closed_dir] = end == 0 ? lo : hi;
        ASSERT_EQ(eval_psurface_points(gs, 1, fuv, full), 0);
        EXPECT_GT(std::hypot(kp[0] - full[0], kp[1] - full[1]), 0.1) << end;
      }
    }
    EXPECT_EQ(gco_slot_type(lb, sid), GCO_PSURFACE);
    EXPECT_EQ(block_bytes(lb), before);
    psk_clear_faults();
  }
}

// The cube's edge along x at y = z = 0 bowed 0.01 up in the face y = 0, off the face z = 0:
// an edge-not-on-surface fault while its tolerance is refused. With "check" every pass
// rolls back to the tolerance mark and sets the tolerances again at 2, 3 and 4 times the
// factor; the fault stays, and the body is dropped after the fault analysis.
TEST_F(solid_ps, body_check_faults_run_tolerance_passes_at_growing_factors) {
  const solidfix::solid_fixture fx = solidfix::add_cube(b, 1.0);
  ASSERT_NO_FATAL_FAILURE(bridgefix::bow_x_edge(b));
  ps_bridge_options.nocheck = 0;
  ASSERT_EQ(psk_fault("SETLEN", 1, PSK_ERR_BAD_TOLERANCE, 0, 1), 0);
  int body = 0;
  testsupport::run_log_capture log;
  EXPECT_EQ(wr_brep_solid_ps(b, fx.solid, &body), -1);
  EXPECT_GT(body, 0);  // written before the check; the body stays
  EXPECT_TRUE(log.has("Solid mend unsuccessful")) << log.str();
  EXPECT_EQ(calls_of("CHCKEN"), 4);
  EXPECT_EQ(calls_of("ROLBLM"), 3);
  EXPECT_EQ(calls_of("SEINTP"), 0);
  // First SETLEN tolerance of each entity in each pass (passes split at the roll-backs).
  std::vector<std::map<int, double>> passes(1);
  for (const psk_call_record& c : psk_calls()) {
    if (c.routine == "ROLBLM") passes.emplace_back();
    if (c.routine != "SETLEN") continue;
    int ent = 0;
    double t = 0;
    ASSERT_EQ(std::sscanf(c.args.c_str(), "entity %d tol %lg", &ent, &t), 2);
    passes.back().emplace(ent, t);
  }
  ASSERT_EQ(passes.size(), 4u);
  int widest = 0;
  double t0 = 0.0;
  for (const auto& [ent, t] : passes[0])
    if (t > t0) t0 = t, widest = ent;
  ASSERT_GT(t0, 3 * ps_bridge_options.pstolmin);
  for (int r = 1; r <= 3; ++r) {
    ASSERT_TRUE(passes[r].count(widest)) << r;
    EXPECT_NEAR(passes[r].at(widest) / t0, r + 1.0, 1e-9) << r;
  }
}

// The tolerance passes follow only a check whose faults are all of the three kinds wider
// tolerances can cure (each answered by every check here); any other fault goes straight to
// the fault analysis.
TEST_F(solid_ps, only_curable_check_faults_run_the_tolerance_passes) {
  const struct {
    int state;
    int checks, roll_backs;
  } rows[] = {{13818, 4, 3}, {13822, 4, 3}, {13823, 4, 3}, {13816, 1, 0}, {13801, 1, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.state);
    facefix::fixture_block local;
    const solidfix::solid_fixture fx = solidfix::add_cube(&local.b, 1.0);
    ps_bridge_options.nocheck = 0;
    psk_clear_calls();
    ASSERT_EQ(psk_fault("CHCKEN", 1, 0, r.state, 1), 0);
    testsupport::run_log_capture log;
    int body = 0;
    wr_brep_solid_ps(&local.b, fx.solid, &body);
    EXPECT_EQ(calls_of("CHCKEN"), r.checks) << log.str();
    EXPECT_EQ(calls_of("ROLBLM"), r.roll_backs) << log.str();
    psk_clear_faults();
  }
}

TEST_F(solid_ps, timing_line_has_every_stage_or_stops_at_the_failure) {
  const solidfix::solid_fixture fx = solidfix::add_cube(b, 1.0);
  char* text = nullptr;
  size_t size = 0;
  brep_timing_stream = open_memstream(&text, &size);
  int body = 0;
  ASSERT_EQ(wr_brep_solid_ps(b, fx.solid, &body), 0);
  ASSERT_EQ(psk_fault("CRTOBY", 1, 0, PSK_CRTOBY_BAD_LOOP, 0), 0);
  EXPECT_EQ(wr_brep_solid_ps(b, fx.solid, &body), -1);
  std::fclose(brep_timing_stream);
  brep_timing_stream = nullptr;
  std::string all(text, size);
  std::free(text);
  std::istringstream in(all);
  std::string line;
  std::vector<int> fields;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(std::count(line.begin(), line.end(), ','), 11) << line;
  EXPECT_EQ(line.rfind(std::to_string(fx.solid) + ",", 0), 0u) << line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(std::count(line.begin(), line.end(), ','), 4) << line;
  EXPECT_FALSE(std::getline(in, line));
}

}  // namespace

// A face whose loops hold no edge is taken out of the solid before the topology is built,
// unless it covers its surface whole: the ball whose seam edge has been taken out of its
// loop, leaving a vertex loop at each pole, is made one face of two vertex loops with the
// ball's volume, area and centre, its surface points on the ball;
// a plane face of one vertex loop added to a cube still goes.
TEST_F(solid_ps, face_of_vertex_loops_only_stays_when_it_covers_its_surface) {
  const double r = 1.7, c[3] = {0.5, 0.25, -0.5};  // the sphere fixture's
  {
    SCOPED_TRACE("ball");
    const solidfix::solid_fixture fx = solidfix::add_sphere_solid(b, solidfix::surface_form::analytic);
    ASSERT_GE(fx.solid, 0);
    ASSERT_EQ(fx.faces.size(), 1u);
    const int seam = gco_record_of<gco::face>(b, fx.faces[0], GCO_FACE)->edgeptr[0];
    ASSERT_GT(seam, 0);
    ASSERT_EQ(split_loop_at_double_edge(b, seam), 0);
    const gco::face* f = gco_record_of<gco::face>(b, fx.faces[0], GCO_FACE);
    ASSERT_EQ(f->ndom, 2);
    ASSERT_LT(f->edgeptr[0], 0);
    ASSERT_LT(f->edgeptr[1], 0);
    ps_bridge_options.mprops_code = 11295;
    testsupport::run_log_capture log;
    int body = 0;
    ASSERT_EQ(wr_brep_solid_ps(b, fx.solid, &body), 0) << log.str();
    ASSERT_GT(body, 0) << log.str();
    EXPECT_EQ(calls_of("CRTOBY"), 1);
    EXPECT_FALSE(log.has("sewing")) << log.str();
    EXPECT_EQ(count_of(body, PSK_CLASS_FACE), 1);
    EXPECT_EQ(count_of(body, PSK_CLASS_LOOP), 2);
    EXPECT_EQ(count_of(body, PSK_CLASS_EDGE), 0);
    EXPECT_EQ(count_of(body, PSK_CLASS_VERTEX), 2);
    const int one = 1, sel = 14002;
    const double acc = 0.95;
    int l[5] = {0, 0, 0, 0, 0}, ifail = 0;
    MASSPR(&one, &body, &sel, &acc, &l[0], &l[1], &l[2], &l[3], &l[4], &ifail);
    ASSERT_EQ(ifail, 0);
    double area = 0.0, volume = 0.0, centre[3] = {0, 0, 0};
    const int three = 3;
    GTRLLI(&l[0], &one, &one, &area, &ifail);
    GTRLLI(&l[1], &one, &one, &volume, &ifail);
    GTRLLI(&l[3], &one, &three, centre, &ifail);
    EXPECT_NEAR(volume * 1e9, 4.0 / 3.0 * kPi * r * r * r, 1e-9);
    EXPECT_NEAR(area * 1e6, 4.0 * kPi * r * r, 1e-9);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k] * 1e3, c[k], 1e-9);
    const std::vector<int> faces = tags_of(body, PSK_CLASS_FACE);
    ASSERT_EQ(faces.size(), 1u);
    int surface = 0, sense = 0, err = 0;
    IDSOFF(&faces[0], &surface, &sense, &err);
    double box[4];
    ENSUPA(&surface, box, &err);
    ASSERT_EQ(err, 0);
    for (double fu : {0.1, 0.5, 0.9})
      for (double fv : {0.2, 0.7}) {
        const double uv[2] = {box[0] + fu * (box[1] - box[0]), box[2] + fv * (box[3] - box[2])};
        double p[3], n[3];
        ENPOPS(&surface, uv, p, n, &err);
        ASSERT_EQ(err, 0);
        EXPECT_NEAR(std::hypot(p[0] * 1e3 - c[0], p[1] * 1e3 - c[1], p[2] * 1e3 - c[2]), r, 1e-9);
      }
  }
  {
    SCOPED_TRACE("plane face added to a cube");
    facefix::fixture_block local;
    gco_block* lb = &local.b;
    const solidfix::solid_fixture fx = solidfix::add_cube(lb, 1.0);
    ASSERT_GE(fx.solid, 0);
    const double p[3] = {0.5, 0.5, 0.0}, ux[3] = {1, 0, 0}, vy[3] = {0, 1, 0};
    const int plane = facefix::add_entity(lb, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, p, ux, vy));
    const int v = facefix::add_entity(lb, GCO_VERTEX, 'g', create_vertex(2300, p, fx.solid, 0, nullptr));
    gco::face* nf = create_face(2100, fx.solid, plane, 1, 1, 1);
    nf->nedges[0] = 1;
    nf->edgeptr[0] = -v;
    nf->direction[0] = 1;
    const int extra = facefix::add_entity(lb, GCO_FACE, 'g', nf);
    auto* s = gco_record_of<gco::bsolid>(lb, fx.solid, GCO_BSOLID);
    std::vector<int32_t> ids(s->faceid, s->faceid + s->nfaces[0]);
    ids.push_back(extra);
    const int32_t count[1] = {static_cast<int32_t>(ids.size())};
    free_bsolid(&s);
    lb->slots[fx.solid].record = create_bsolid(2400, 0, 1, count, ids.data());
    testsupport::run_log_capture log;
    int body = 0;
    ASSERT_EQ(wr_brep_solid_ps(lb, fx.solid, &body), 0) << log.str();
    ASSERT_GT(body, 0) << log.str();
    EXPECT_EQ(count_of(body, PSK_CLASS_FACE), 6);
    EXPECT_EQ(count_of(body, PSK_CLASS_VERTEX), 8);
    EXPECT_NEAR(volume_mm3(body), 1.0, 1e-9);
  }
}

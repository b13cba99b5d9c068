// Shell readers: a shell group into one B-rep solid with its links and mass properties, a
// face that fails in its shell read again alone as an open solid, every face of a shell
// alone, wire and minimal shells, and the body density in model units.
#include "parasolid/reader/shells_rd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/tests/reader_support.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/run_log_capture.h"

namespace {

const double kNoCog[3] = {0, 0, 0};

class ShellsRd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    reset_ps_interface_state();
    ps_reader_options = ps_reader_options_rec{};
    nx_read_options.prepsol_mode = 0;
    ps_bridge_options.mprops_code = 0;
    ps_bridge_options.density = 0;
    run_options.units_factor = 1.0;
    run_status.read_status = 0;
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    reset_ps_interface_state();
    ps_reader_options = ps_reader_options_rec{};
    nx_read_options.prepsol_mode = 1;
    ps_bridge_options.mprops_code = 0;
    ps_bridge_options.density = 0;
    run_options.units_factor = 1.0;
    run_status.read_status = 0;
  }
};

std::vector<int> comps(int entity, int cls) {
  int list = 0, n = 0, e = 0;
  IDCOEN(&entity, &cls, &list, &n, &e);
  std::vector<int> out(static_cast<size_t>(n));
  const int first = 1;
  if (n) GTTGLI(&list, &first, &n, out.data(), &e);
  return out;
}

const gco::bsolid* solid_of(rdtest::read_slots& rs, int id) {
  return static_cast<const gco::bsolid*>(rs.at(id).record);
}

TEST_F(ShellsRd, ShellGroupOfACylinderIsOneLinkedSolid) {
  ps_bridge_options.mprops_code = 11295;
  const fx_body b = fx_cylinder(0.01, 0.02);
  ASSERT_EQ(b.ifail, 0);
  const std::vector<int> shells = comps(b.body, PSK_CLASS_SHELL);
  ASSERT_EQ(shells.size(), 1u);
  rdtest::read_slots rs(80, 3);
  testsupport::run_log_capture log;
  const double cog[3] = {0, 0, 10};
  ASSERT_EQ(RD_shell_group(b.body, 1, shells.data(), PS_BODY_SOLID, rs.data(),
                           static_cast<int>(rs.slots.size()), &rs.top, 12.5, 6.25, cog),
            0);
  const int me = rs.top - 1;
  ASSERT_EQ(rs.at(me).header->type, GCO_BSOLID);
  EXPECT_EQ(rs.at(me).id, b.body);
  const gco::bsolid* s = solid_of(rs, me);
  EXPECT_EQ(s->complet, 0);
  ASSERT_EQ(s->nshells, 1);
  ASSERT_EQ(s->nfaces[0], 3);
  EXPECT_TRUE(log.has("INFO : PS body tag " + std::to_string(b.body) + " Stored as GCO object " +
                      std::to_string(me) + " type brep solid\n"));
  gco_block blk = rs.block();
  for (int i = 0; i < 3; ++i) {
    const int fid = s->faceid[i];
    ASSERT_EQ(rs.at(fid).header->type, GCO_FACE);
    const auto* f = static_cast<const gco::face*>(rs.at(fid).record);
    EXPECT_EQ(f->solid, me);
    EXPECT_EQ(rs.at(f->surfid).header->subordinate, 'g');
    const int nu = face_edge_use_count(f);
    for (int u = 0; u < nu; ++u) {
      ASSERT_GT(f->edgeptr[u], 0);
      const auto* e = static_cast<const gco::edge*>(rs.at(f->edgeptr[u]).record);
      EXPECT_EQ(rs.at(e->curvid).header->subordinate, 'g');
      for (int k = 0; k < 2; ++k) EXPECT_EQ(static_cast<const gco::vertex*>(rs.at(e->vertid[k]).record)->solid, me);
      if (f->ndom < 2) continue;
      // The lateral face (two loops) got its definition: each uv curve lies on a ring edge
      // (radius 10, z 0 or 20 in model units).
      ASSERT_NE(f->edgecurve[u], nullptr);
      for (double t : {0.0, 0.3, 0.7, 1.0}) {
        double q[3], p[3];
        ASSERT_EQ(eval_pcurve_points(f->edgecurve[u], 1, &t, 1, q), 0);
        ASSERT_EQ(eval_surface_points(&blk, f->surfid, 1, q, p), 0);
        EXPECT_NEAR(std::hypot(p[0], p[1]), 10.0, 1e-6);
        EXPECT_NEAR(std::min(std::fabs(p[2]), std::fabs(p[2] - 20.0)), 0.0, 1e-6);
      }
    }
  }
  // "MPROPS": volume, area, centre of gravity as given.
  int index = -1, n = 5;
  double mp[5] = {0, 0, 0, 0, 0};
  ASSERT_EQ(find_attr_by_code(&blk, me, 80001, &index), 0);
  ASSERT_EQ(get_attr_doubles(&blk, me, index, &n, mp), 0);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(mp[0], 6.25);
  EXPECT_EQ(mp[1], 12.5);
  EXPECT_EQ(mp[4], 10.0);
}

TEST_F(ShellsRd, FailingFaceReadAloneAfterItsShell) {
  const fx_body b = fx_cylinder(0.01, 0.02);
  const std::vector<int> shells = comps(b.body, PSK_CLASS_SHELL);
  rdtest::read_slots rs(80, 3);
  // The second face's surface enquiry fails once (each face asks twice): the shell keeps two
  // faces, the failed one comes back alone as an open solid of its own.
  ASSERT_EQ(psk_fault("IDSOFF", 3, 901, 0, 0), 0);
  testsupport::run_log_capture log;
  ASSERT_EQ(RD_shell_group(b.body, 1, shells.data(), PS_BODY_SOLID, rs.data(),
                           static_cast<int>(rs.slots.size()), &rs.top, 0, 0, kNoCog),
            0);
  std::vector<int> solids;
  for (int i = 3; i < rs.top; ++i)
    if (rs.at(i).header && (rs.at(i).header->type == GCO_BSOLID || rs.at(i).header->type == GCO_OSOLID))
      solids.push_back(i);
  ASSERT_EQ(solids.size(), 2u) << log.str();
  // The one-face solid comes first (read during the shell), with the face's identifier.
  const gco::bsolid* single = solid_of(rs, solids[0]);
  EXPECT_EQ(rs.at(solids[0]).header->type, GCO_OSOLID);
  EXPECT_EQ(single->complet, 1);
  ASSERT_EQ(single->nfaces[0], 1);
  const int lone = single->faceid[0];
  EXPECT_EQ(rs.at(solids[0]).id, rdtest::identifier(rs.at(lone).id));
  EXPECT_EQ(static_cast<const gco::face*>(rs.at(lone).record)->solid, solids[0]);
  // The shell's solid lost that face: open, two faces, none of them the lone one.
  const gco::bsolid* rest = solid_of(rs, solids[1]);
  EXPECT_EQ(rs.at(solids[1]).header->type, GCO_OSOLID);
  EXPECT_EQ(rest->complet, 1);
  ASSERT_EQ(rest->nfaces[0], 2);
  for (int i = 0; i < 2; ++i) EXPECT_NE(rest->faceid[i], lone);
  EXPECT_TRUE(log.has("type open solid\n"));
}

TEST_F(ShellsRd, EveryFaceOfAShellAlone) {
  const fx_body b = fx_unit_cube();
  const std::vector<int> shells = comps(b.body, PSK_CLASS_SHELL);
  rdtest::read_slots rs(120, 3);
  ASSERT_EQ(RD_shell_faces(shells[0], rs.data(), static_cast<int>(rs.slots.size()), &rs.top), 0);
  int solids = 0;
  for (int i = 3; i < rs.top; ++i) {
    if (!rs.at(i).header || rs.at(i).header->type != GCO_OSOLID) continue;
    ++solids;
    const gco::bsolid* s = solid_of(rs, i);
    ASSERT_EQ(s->nfaces[0], 1);
    EXPECT_EQ(rs.at(i).id, rdtest::identifier(rs.at(s->faceid[0]).id));
  }
  EXPECT_EQ(solids, 6);
  // A shell read past the slot array's end: every single face is refused and leaves nothing;
  // the status stays the surface enquiry's (0), the read status tells.
  rdtest::read_slots small(8, 3);
  EXPECT_EQ(RD_shell_faces(shells[0], small.data(), 8, &small.top), 0);
  EXPECT_EQ(small.top, 3);
  EXPECT_EQ(run_status.read_status, 1);
}

TEST_F(ShellsRd, WireAndMinimalShells) {
  testsupport::run_log_capture log;
  const fx_body w = fx_line_wire({0, 0, 0}, {0.003, 0.004, 0});
  const std::vector<int> ws = comps(w.body, PSK_CLASS_SHELL);
  ASSERT_EQ(ws.size(), 1u);
  rdtest::read_slots rs(20, 3);
  ASSERT_EQ(RD_wire_shell(w.body, ws[0], rs.data(), 20, &rs.top), 0);
  ASSERT_EQ(rs.top, 4);
  EXPECT_EQ(rs.at(3).header->type, GCO_STRING);
  EXPECT_EQ(rs.at(3).header->subordinate, 'n');
  EXPECT_TRUE(log.has("INFO : PS body tag " + std::to_string(w.body) + " Stored as GCO object 3 \n")) << log.str();

  const fx_body m = fx_minimum({0.001, -0.002, 0.003});
  const std::vector<int> ms = comps(m.body, PSK_CLASS_SHELL);
  ASSERT_EQ(ms.size(), 1u);
  ASSERT_EQ(RD_minimal_shell(m.body, ms[0], rs.data(), 20, &rs.top), 0);
  ASSERT_EQ(rs.top, 5);
  ASSERT_EQ(rs.at(4).header->type, GCO_POINT);
  const auto* p = static_cast<const gco::point*>(rs.at(4).record);
  EXPECT_NEAR(p->x, 0.001 * ps_length_scale, 1e-12);
  EXPECT_NEAR(p->y, -0.002 * ps_length_scale, 1e-12);
  EXPECT_NEAR(p->z, 0.003 * ps_length_scale, 1e-12);
  EXPECT_TRUE(log.has("INFO : PS body tag " + std::to_string(m.body) + " Stored as GCO object 4 type point\n"));
  // No room for the point: refused, nothing written.
  rdtest::read_slots full(4, 3);
  EXPECT_EQ(RD_minimal_shell(m.body, ms[0], full.data(), 4, &full.top), -1);
  EXPECT_EQ(full.top, 3);
  EXPECT_TRUE(log.has("Error in entity input - 4 allocated, 4 input\n"));
}

TEST_F(ShellsRd, DensityInModelUnits) {
  const fx_body b = fx_unit_cube();
  double d = 0;
  const char name[] = "SDL/ZUDO_DENSITY";
  const int len = 16;
  int def = 0, err = 0;
  ENDFNM(name, &len, &def, &err);
  ASSERT_EQ(err, 0);
  ASSERT_GT(def, 0);
  EXPECT_EQ(rd_density_attr_ps(b.body, &d), -1);  // no attribute on the body
  const int zero = 0, one = 1;
  const double v = 7850.0;
  CREATT(&b.body, &def, &zero, nullptr, &one, &v, &zero, nullptr, nullptr, &err);
  ASSERT_EQ(err, 0);
  struct row {
    double units;
    double expected;
  } rows[] = {{1.0, 0.00785}, {25.4, 7850.0 / 27675.17}};
  for (const auto& r : rows) {
    run_options.units_factor = r.units;
    ps_length_scale = 1000.0 / r.units;
    ASSERT_EQ(rd_density_attr_ps(b.body, &d), 0);
    EXPECT_NEAR(d, r.expected, 1e-5 * r.expected);
  }
}

}  // namespace

namespace {

TEST_F(ShellsRd, SingleFacesOfCurvedSolidsListTheirSplitFaces) {
  // Faces on closed surfaces are split by the 2D-edge step; the one-face open solid lists the
  // read face first and every split face after it, each naming that solid.
  // The sphere and the cylinder's side split in two, the torus in four.
  struct row {
    fx_body b;
    int listed;
  } rows[] = {{fx_sphere(0.01), 2}, {fx_cylinder(0.01, 0.02), 4}, {fx_torus(0.03, 0.01), 4}};
  for (const auto& r : rows) {
    const fx_body& b = r.b;
    ASSERT_EQ(b.ifail, 0);
    int listed = 0;
    const std::vector<int> faces = comps(b.body, PSK_CLASS_FACE);
    rdtest::read_slots rs(400, 3);
    for (int face : faces) {
      const int top0 = rs.top;
      ASSERT_EQ(RD_single_face(face, rs.data(), static_cast<int>(rs.slots.size()), &rs.top), 0);
      const int me = rs.top - 1;
      ASSERT_GT(me, top0);
      ASSERT_EQ(rs.at(me).header->type, GCO_OSOLID);
      EXPECT_EQ(rs.at(me).id, rdtest::identifier(face));
      const gco::bsolid* s = solid_of(rs, me);
      ASSERT_GE(s->nfaces[0], 1);
      listed += s->nfaces[0];
      EXPECT_EQ(rs.at(s->faceid[0]).id, face);
      for (int i = 0; i < s->nfaces[0]; ++i) {
        const int fid = s->faceid[i];
        ASSERT_EQ(rs.at(fid).header->type, GCO_FACE);
        EXPECT_EQ(static_cast<const gco::face*>(rs.at(fid).record)->solid, me);
      }
    }
    EXPECT_EQ(listed, r.listed);
  }
}

}  // namespace

// Kernel faces read into GCO faces: the stand-in's cube, cylinder, cone and sphere with the
// right counts, loops that chain through their vertices counter-clockwise about the face's
// GCO normal, shared edges naming both faces; duplicates, lone vertices, reversed faces,
// colours, a third face on an edge and a full slot array refused without leaving anything.
#include "parasolid/reader/faces_rd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/surfaces/surface_eval.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/tests/reader_support.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/run_log_capture.h"

namespace {

class FacesRd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    reset_ps_interface_state();
    ps_reader_options = ps_reader_options_rec{};
    run_status.read_status = 0;
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    reset_ps_interface_state();
    ps_reader_options = ps_reader_options_rec{};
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

const gco::face* face_at(rdtest::read_slots& rs, int id) {
  EXPECT_EQ(rs.at(id).header->type, GCO_FACE);
  return static_cast<const gco::face*>(rs.at(id).record);
}

// Start and end vertex of a use.
std::array<int, 2> use_ends(rdtest::read_slots& rs, const gco::face* f, int u) {
  const int id = f->edgeptr[u];
  if (id < 0) return {-id, -id};
  const auto* e = static_cast<const gco::edge*>(rs.at(id).record);
  return f->direction[u] > 0 ? std::array<int, 2>{e->vertid[0], e->vertid[1]}
                             : std::array<int, 2>{e->vertid[1], e->vertid[0]};
}

// GCO face normal at the surface's (u, v): dirn x unit(Su x Sv).
std::array<double, 3> face_normal(rdtest::read_slots& rs, const gco::face* f, double u, double v) {
  gco_block b = rs.block();
  const double uv[2] = {u, v};
  double d[9];
  EXPECT_EQ(eval_surface_points_derivs(&b, f->surfid, 1, uv, d), 0);
  double n[3] = {d[4] * d[8] - d[5] * d[7], d[5] * d[6] - d[3] * d[8], d[3] * d[7] - d[4] * d[6]};
  const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  return {f->dirn * n[0] / l, f->dirn * n[1] / l, f->dirn * n[2] / l};
}

// Reads the faces in order into rs from `start`. [out] their GCO ids.
std::vector<int> read_faces(rdtest::read_slots& rs, const std::vector<int>& faces, int start) {
  std::vector<int> ids;
  for (int face : faces) {
    int id = -1, type = 0;
    EXPECT_EQ(rd_face(face, rs.data(), static_cast<int>(rs.slots.size()), &rs.top, start, &id,
                      &type),
              0);
    ids.push_back(id);
  }
  return ids;
}

// The cube: six planar faces of one loop of four uses that chain through their vertices and
// run counter-clockwise about the outward normal; twelve edges of two faces, eight vertices
// of three edges.
TEST_F(FacesRd, CubeFacesLoopsAndSharedEdges) {
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  rdtest::read_slots rs(120, 3);
  const int start = rs.top;
  const std::vector<int> ids = read_faces(rs, cube.faces, start);
  int edges = 0, vertices = 0, planes = 0;
  for (int i = start; i < rs.top; ++i) {
    const int t = rs.at(i).header->type;
    edges += t == GCO_EDGE, vertices += t == GCO_VERTEX, planes += t == GCO_PLANE;
    if (t == GCO_EDGE) {
      const auto* e = static_cast<const gco::edge*>(rs.at(i).record);
      ASSERT_EQ(e->nface, 2);
      EXPECT_NE(e->faceid[0], e->faceid[1]);
      for (int k = 0; k < 2; ++k) EXPECT_EQ(rs.at(e->faceid[k]).header->type, GCO_FACE);
    }
    if (t == GCO_VERTEX) {
      EXPECT_EQ(static_cast<const gco::vertex*>(rs.at(i).record)->ncurves, 3);
    }
  }
  EXPECT_EQ(edges, 12);
  EXPECT_EQ(vertices, 8);
  EXPECT_EQ(planes, 6);
  for (size_t k = 0; k < ids.size(); ++k) {
    SCOPED_TRACE(k);
    const gco::face* f = face_at(rs, ids[k]);
    EXPECT_EQ(rs.at(ids[k]).id, cube.faces[k]);
    EXPECT_EQ(rs.at(ids[k]).header->subordinate, 'g');
    EXPECT_EQ(rs.at(f->surfid).header->subordinate, 'g');
    ASSERT_EQ(f->ndom, 1);
    ASSERT_EQ(f->nedges[0], 4);
    double area[3] = {0, 0, 0};
    for (int u = 0; u < 4; ++u) {
      EXPECT_EQ(use_ends(rs, f, u)[1], use_ends(rs, f, (u + 1) % 4)[0]) << "use " << u;
      const double* a = static_cast<const gco::vertex*>(rs.at(use_ends(rs, f, u)[0]).record)->org;
      const double* b = static_cast<const gco::vertex*>(rs.at(use_ends(rs, f, u)[1]).record)->org;
      area[0] += a[1] * b[2] - a[2] * b[1], area[1] += a[2] * b[0] - a[0] * b[2],
          area[2] += a[0] * b[1] - a[1] * b[0];
    }
    const std::array<double, 3> n = face_normal(rs, f, 0, 0);
    int sense = 0, surf = 0, e = 0;
    IDSOFF(&cube.faces[k], &surf, &sense, &e);
    double uvk[2] = {0.5, 0.5}, p[3], kn[3];
    ENPOPS(&surf, uvk, p, kn, &e);
    const double side = sense ? 1 : -1;
    EXPECT_NEAR(n[0] * kn[0] * side + n[1] * kn[1] * side + n[2] * kn[2] * side, 1.0, 1e-12);
    EXPECT_GT(area[0] * n[0] + area[1] * n[1] + area[2] * n[2], 0.0);
  }
}

// Cylinder, cone and sphere: loops of ring edges, a lone loopless sphere face; read natively
// the cylinder's lateral face runs against its surface (dirn -1) and its uses come reversed.
TEST_F(FacesRd, CurvedSolidsCounts) {
  struct row {
    const char* name;
    int nurbs;
  };
  for (const row& r : {row{"default", 1}, row{"native", 0}}) {
    SCOPED_TRACE(r.name);
    ps_reader_options.read_nurbs_mode = r.nurbs;
    fx_body cyl = fx_cylinder(0.3, 0.5), cone = fx_cone(0.3, 0.4), sph = fx_sphere(0.25);
    rdtest::read_slots rs(80, 3);
    const int start = rs.top;
    const std::vector<int> c = read_faces(rs, cyl.faces, start);
    const gco::face* lat = face_at(rs, c[0]);
    ASSERT_EQ(lat->ndom, 2);
    EXPECT_EQ(lat->nedges[0], 1);
    EXPECT_EQ(lat->nedges[1], 1);
    EXPECT_EQ(lat->dirn, r.nurbs ? 1 : -1);
    for (int k = 1; k < 3; ++k) {
      const gco::face* disc = face_at(rs, c[static_cast<size_t>(k)]);
      ASSERT_EQ(disc->ndom, 1);
      ASSERT_EQ(disc->nedges[0], 1);
      const auto* e = static_cast<const gco::edge*>(rs.at(disc->edgeptr[0]).record);
      EXPECT_EQ(e->nface, 2);
      EXPECT_EQ(e->vertid[0], e->vertid[1]);
      // The disc and the lateral face use their edge in opposite senses of the face normal.
      int lat_dir = 0;
      for (int u = 0; u < 2; ++u)
        if (lat->edgeptr[u] == disc->edgeptr[0]) lat_dir = lat->direction[u];
      EXPECT_EQ(lat_dir * lat->dirn * disc->direction[0] * disc->dirn, r.nurbs ? -1 : -1);
    }
    const int before = rs.top;
    const std::vector<int> k = read_faces(rs, cone.faces, rs.top);
    EXPECT_EQ(face_at(rs, k[0])->ndom, 1);
    EXPECT_EQ(rs.top - before, 2 * 2 + 3);  // surface + face each, edge + curve + vertex
    const std::vector<int> s = read_faces(rs, sph.faces, rs.top);
    EXPECT_EQ(face_at(rs, s[0])->ndom, 0);
  }
}

// A plane face without loops is refused.
TEST_F(FacesRd, LooplessPlaneRefused) {
  int s = 0, e = 0, body = -1, zero = 0;
  const double P[3] = {0, 0, 0}, N[3] = {0, 0, 1};
  CRPLSU(P, N, &s, &e);
  CRBYGE(&s, &zero, nullptr, nullptr, &body, &e);
  const int face = comps(body, PSK_CLASS_FACE).at(0);
  testsupport::run_log_capture log;
  rdtest::read_slots rs(20, 3);
  int id = -1, type = 0, fid = 0;
  OUIDEN(&face, &fid, &e);
  EXPECT_EQ(rd_face(face, rs.data(), 20, &rs.top, 3, &id, &type), -1);
  EXPECT_TRUE(log.has("Error in domain count for face id " + std::to_string(fid) + "\n"));
  EXPECT_EQ(rs.top, 3);
}

// Adjacent duplicates in a loop's edge list go in pairs before any edge is read.
TEST_F(FacesRd, AdjacentDuplicateEdgesDropped) {
  fx_body cube = fx_unit_cube();
  const int face = cube.faces[1];
  const int loop = comps(face, PSK_CLASS_LOOP).at(0);
  std::vector<int> edges = comps(loop, PSK_CLASS_EDGE);
  ASSERT_EQ(edges.size(), 4u);
  const std::vector<int> with = {edges[0], edges[1], edges[1], edges[2], edges[3]};
  const int list = fx_tag_list(with);
  rdtest::read_slots rs(40, 3);
  gco::face* f = create_face(2100, 0, 0, 1, 5, 1);
  int count = 5;
  ASSERT_EQ(rd_loop_edges_ps(face, loop, &count, list, 0, rs.data(), &rs.top, 3, f), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(rs.at(f->edgeptr[0]).id, edges[0]);
  EXPECT_EQ(rs.at(f->edgeptr[1]).id, edges[2]);
  EXPECT_EQ(rs.at(f->edgeptr[2]).id, edges[3]);
  free_face(&f);
}

// A cone face with a loop of its apex vertex: a lone-vertex use (the cone's psurface has a
// degenerate side, and natively a cone goes on); on a plane the loop is dropped.
TEST_F(FacesRd, VertexLoopsBySurface) {
  fx_topology t;
  t.add(PSK_CLASS_BODY, 1, {2});
  t.add(PSK_CLASS_SHELL, 2, {3, 4});
  t.add(PSK_CLASS_FACE, 3, {5, 9});
  t.add(PSK_CLASS_FACE, 4, {6});
  t.add(PSK_CLASS_LOOP, 5, {7});
  t.add(PSK_CLASS_LOOP, 6, {-7});
  t.add(PSK_CLASS_EDGE, 7, {8});
  t.add(PSK_CLASS_VERTEX, 8);
  t.add(PSK_CLASS_LOOP, 9, {10});
  t.add(PSK_CLASS_VERTEX, 10);
  fx_crtoby_result cr = fx_crtoby(t, PSK_CRTOBY_SOLID);
  ASSERT_EQ(cr.ifail, 0);
  ASSERT_EQ(cr.state, PSK_CRTOBY_OK);
  auto tag = [&](int id) { return cr.tags[static_cast<size_t>(t.at(id))]; };
  const double r = 0.3, h = 0.4, O[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, M[3] = {0, 0, -1};
  double angle = std::atan2(r, h);
  int e = 0, cone = 0, pl = 0, circ = 0, p8 = 0, p10 = 0, one = 1;
  CRCOSU(O, Z, &r, &angle, &cone, &e);
  CRPLSU(O, M, &pl, &e);
  CRCICU(O, Z, &r, &circ, &e);
  const double x = r, y = 0, z = 0, ax = 0, ay = 0, az = h;
  CRCAPO(&x, &y, &z, &p8, &e);
  CRCAPO(&ax, &ay, &az, &p10, &e);
  int f3 = tag(3), f4 = tag(4), e7 = tag(7), v8 = tag(8), v10 = tag(10);
  ATTGEO(&f3, &cone, &one, &e);
  ATTGEO(&f4, &pl, &one, &e);
  ATTGEO(&e7, &circ, &one, &e);
  ATTGEO(&v8, &p8, &one, &e);
  ATTGEO(&v10, &p10, &one, &e);
  ASSERT_EQ(e, 0);
  for (int nurbs : {1, 0}) {
    SCOPED_TRACE(nurbs);
    ps_reader_options.read_nurbs_mode = nurbs;
    rdtest::read_slots rs(40, 3);
    int id = -1, type = 0;
    ASSERT_EQ(rd_face(f3, rs.data(), 40, &rs.top, 3, &id, &type), 0);
    const gco::face* f = face_at(rs, id);
    ASSERT_EQ(f->ndom, 2);
    ASSERT_EQ(f->nedges[1], 1);
    const int v = -f->edgeptr[1];
    ASSERT_GT(v, 0);
    ASSERT_EQ(rs.at(v).header->type, GCO_VERTEX);
    EXPECT_NEAR(static_cast<const gco::vertex*>(rs.at(v).record)->org[2], 400.0, 1e-9);
    EXPECT_EQ(f->direction[1], f->dirn);  // negated with the others on a reversed face
  }
  // The same loop on a plane's face record: dropped with the plane warning (-3).
  rdtest::read_slots rs(20, 3);
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, vv[3] = {0, 1, 0};
  ASSERT_EQ(put_read_slot(rs.data(), rs.top, GCO_PLANE, 'g', 1, create_plane(2500, 0, 0, 1, 0, org, u, vv)), 0);
  gco::face* f = create_face(2100, 0, rs.top++, 1, 1, 1);
  EXPECT_EQ(rd_loop_vertex_ps(f3, tag(9), 0, rs.data(), &rs.top, f), -3);
  free_face(&f);
}

void colour_face(int face, const char* name, const std::vector<double>& values) {
  const int len = static_cast<int>(std::strlen(name));
  int def = 0, e = 0, zero = 0, n = static_cast<int>(values.size());
  ENDFNM(name, &len, &def, &e);
  ASSERT_NE(def, 0);
  CREATT(&face, &def, &zero, nullptr, &n, values.data(), &zero, nullptr, nullptr, &e);
  ASSERT_EQ(e, 0);
}

// Colour and translucency: a colour becomes "COLOUR" (packed 0xRRGGBB), black none; a
// translucency becomes "OPACITY" at 1 minus it, 0 none.
TEST_F(FacesRd, ColourAndOpacity) {
  fx_body cube = fx_unit_cube();
  colour_face(cube.faces[0], "SDL/ZUDO_COLOUR", {1.0, 0.5, 0.0});
  colour_face(cube.faces[1], "SDL/ZUDO_COLOUR", {0.0, 0.0, 0.0});
  colour_face(cube.faces[0], "SDL/ZUDO_TRANSLUCENCY", {0.25});
  colour_face(cube.faces[1], "SDL/ZUDO_TRANSLUCENCY", {0.0});
  EXPECT_EQ(rd_face_colour_ps(cube.faces[0]), (255 << 16) + (127 << 8));
  EXPECT_EQ(rd_face_colour_ps(cube.faces[2]), -1);
  rdtest::read_slots rs(120, 3);
  const std::vector<int> ids = read_faces(rs, {cube.faces[0], cube.faces[1], cube.faces[2]}, 3);
  gco_block b = rs.block();
  int32_t sys = 0, num = 0;
  ASSERT_EQ(get_colour_attr(&b, ids[0], &sys, &num), 0);
  EXPECT_EQ(sys, 100);
  EXPECT_EQ(num, 0xFF7F00);
  EXPECT_NE(get_colour_attr(&b, ids[1], &sys, &num), 0);
  EXPECT_NE(get_colour_attr(&b, ids[2], &sys, &num), 0);
  int index = -1;
  ASSERT_EQ(find_attr_by_code(&b, ids[0], 99991006, &index), 0);
  EXPECT_STREQ(rs.at(ids[0]).attrs->items[index].name, "OPACITY");
  EXPECT_DOUBLE_EQ(rs.at(ids[0]).attrs->items[index].values[1].d, 0.75);
  EXPECT_NE(find_attr_by_code(&b, ids[1], 99991006, &index), 0);
}

// A third face on an edge fails the face cleanly: nothing written stays, no edge names it,
// no vertex lists an edge of it; then a full slot array refuses a face before writing.
TEST_F(FacesRd, ThirdFaceOnAnEdgeAndCapacity) {
  fx_body cube = fx_unit_cube();
  rdtest::read_slots rs(120, 3);
  read_faces(rs, cube.faces, 3);
  const int top = rs.top;
  std::vector<std::vector<int>> lists;
  for (int i = 3; i < top; ++i)
    if (rs.at(i).header->type == GCO_VERTEX) {
      const auto* v = static_cast<const gco::vertex*>(rs.at(i).record);
      lists.emplace_back(v->edgelist, v->edgelist + v->ncurves);
    }
  testsupport::run_log_capture log;
  int id = -1, type = 0;
  EXPECT_EQ(rd_face(cube.faces[0], rs.data(), 120, &rs.top, 3, &id, &type), -1);
  EXPECT_TRUE(log.has("Error in number of faces for gco edge id "));
  EXPECT_EQ(rs.top, top);
  EXPECT_EQ(rs.at(top).header, nullptr);
  size_t k = 0;
  for (int i = 3; i < top; ++i) {
    if (rs.at(i).header->type == GCO_EDGE) {
      const auto* e = static_cast<const gco::edge*>(rs.at(i).record);
      EXPECT_EQ(e->nface, 2);
      EXPECT_LT(e->faceid[0], top);
      EXPECT_LT(e->faceid[1], top);
    }
    if (rs.at(i).header->type == GCO_VERTEX) {
      const auto* v = static_cast<const gco::vertex*>(rs.at(i).record);
      EXPECT_EQ(std::vector<int>(v->edgelist, v->edgelist + v->ncurves), lists[k++]);
    }
  }
  // Capacity: top + 3 x 4 edges + 2 reaching it.
  fx_body other = fx_unit_cube();
  rdtest::read_slots small(3 + 3 * 4 + 2, 3);
  EXPECT_EQ(rd_face(other.faces[0], small.data(), 17, &small.top, 3, &id, &type), -1);
  EXPECT_TRUE(log.has("Error in entity input - 17 allocated, 17 input\n"));
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_EQ(small.top, 3);
  EXPECT_EQ(small.at(3).header, nullptr);
}

// Read time per face stays flat from 100 to 1000 faces read into one array (edges and
// vertices are found through the tag index, not by scanning). The kernel session holds all
// the faces in both runs: the stand-in's own lookups (attribute definitions by name, geometry
// attachment) scan every tag of the session, which makes sessions of 10000 faces too slow to
// build and read here.
TEST_F(FacesRd, ReadTimePerFaceFlat) {
  ps_reader_options.read_nurbs_mode = 0;
  std::vector<int> faces;
  const size_t most = 10000;
  for (int c = 0; faces.size() < most; ++c) {
    const double o = 2.0 * c;
    fx_body b = fx_box({o, 0, 0}, {o + 1, 1, 1});
    for (int f : b.faces)
      if (faces.size() < most) faces.push_back(f);
  }
  auto per_face = [&](size_t nfaces) {
    const std::vector<int> some(faces.end() - static_cast<long>(nfaces), faces.end());
    rdtest::read_slots rs(static_cast<int>(8 * nfaces + 64), 3);
    psk_clear_calls();
    // Processor time, not wall time: a loaded machine must not make it look quadratic.
    const std::clock_t t0 = std::clock();
    read_faces(rs, some, 3);
    const std::clock_t t1 = std::clock();
    return static_cast<double>(t1 - t0) / CLOCKS_PER_SEC / static_cast<double>(nfaces);
  };
  // The best of a few runs each, so that a busy machine does not decide.
  double small = 1e9, large = 1e9;
  for (int k = 0; k < 6; ++k) small = std::min(small, per_face(100));
  for (int k = 0; k < 2; ++k) large = std::min(large, per_face(most));
  EXPECT_LT(large, 3 * small) << small << " s per face at 100, " << large << " at " << most;
}

}  // namespace

// Facetted solids written as REZUR solids of planar faces: the scratch model's counts,
// completeness and shells, the facets' planes, the refusals and the topology warning,
// the vertex layouts, and the solid read back with the fsol's volume.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "brep/tests/support/occt_brep.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entities/fsol_solids_4x.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/write_leg_4x.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/fsol.h"
#include "gco/typed_attributes.h"
#include "support/solid_records.h"
#include "testsupport/param_names.h"
#include "testsupport/run_log_capture.h"

namespace {

using namespace rezur_write;
using namespace write_fixture;

using facet = std::vector<int>;  // one loop
// The first loop of a facet is its outer one. Filled normals run parallel to facets and are used
// as given, whatever their length or side.
struct mesh {
  std::vector<std::array<double, 3>> points;
  std::vector<std::vector<facet>> facets;  // loops per facet
  std::vector<std::array<double, 3>> normals;  // per facet; empty: from the outer loop
};

// Newell's sum over the loop's edges, so no single corner decides the result and a point repeated
// in succession adds nothing. (0,0,0), (2,0,0), (0,3,0) sums to (0, 0, 6), twice the area, and
// gives +z. The loop must enclose some area, as the sum's length is the divisor.
std::array<double, 3> loop_normal(const mesh& m, const facet& f) {
  std::array<double, 3> n{0, 0, 0};
  for (size_t i = 0; i < f.size(); ++i) {
    const auto& a = m.points[static_cast<size_t>(f[i])];
    const auto& b = m.points[static_cast<size_t>(f[(i + 1) % f.size()])];
    n[0] += (a[1] - b[1]) * (a[2] + b[2]);
    n[1] += (a[2] - b[2]) * (a[0] + b[0]);
    n[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& c : n) c /= l;
  return n;
}

// An fsol of the mesh; layout 1 appends a normal per point, 2 also texture coordinates.
gco::fsol* make_fsol(const mesh& m, int layout = 0) {
  const int P = static_cast<int>(m.points.size()), F = static_cast<int>(m.facets.size());
  // The extra values of a layout follow the P points in the same array as further triples: the
  // cube in layout 2 has 24 of them for 8 corners.
  gco::fsol* f = create_fsol(2851, P * (layout + 1), F);
  for (int p = 0; p < P; ++p)
    for (int k = 0; k < 3; ++k) f->points[3 * p + k] = m.points[static_cast<size_t>(p)][static_cast<size_t>(k)];
  // The fill is the same for normals and texture coordinates. The loops index only the first P
  // points, so it must leave no trace in the part.
  for (int p = P; p < P * (layout + 1); ++p)
    for (int k = 0; k < 3; ++k) f->points[3 * p + k] = k == 2 ? 1.0 : 0.25;
  for (int i = 0; i < F; ++i) {
    const auto& loops = m.facets[static_cast<size_t>(i)];
    // Loops are stored flat, each as its point count followed by its indices: {0, 2, 1} becomes 3,
    // 0, 2, 1.
    std::vector<int32_t> ints;
    for (const facet& l : loops) {
      ints.push_back(static_cast<int32_t>(l.size()));
      ints.insert(ints.end(), l.begin(), l.end());
    }
    set_facet_loops(&f->facets[i].loops, &f->facets[i].loops_len, static_cast<int>(ints.size()), ints.data());
    f->facets[i].nloops = static_cast<int32_t>(loops.size());
    const auto n = m.normals.empty() ? loop_normal(m, loops[0]) : m.normals[static_cast<size_t>(i)];
    for (int k = 0; k < 3; ++k) f->facets[i].normal[k] = n[static_cast<size_t>(k)];
  }
  return f;
}

// A right-angled corner at (x0, 0, 0) with legs of length 1, so the volume is 1/6. The loops are
// wound to make loop_normal point out of the body: {0, 2, 1} in z = 0 gives -z.
mesh tetrahedron(double x0 = 0) {
  mesh m;
  m.points = {{x0, 0, 0}, {x0 + 1, 0, 0}, {x0, 1, 0}, {x0, 0, 1}};
  m.facets = {{{0, 2, 1}}, {{0, 1, 3}}, {{1, 2, 3}}, {{0, 3, 2}}};
  return m;
}

mesh cube(double a) {
  mesh m;
  // The bits of v choose x, y and z: corner 5 (binary 101) lies at (a, 0, a).
  for (int v = 0; v < 8; ++v) m.points.push_back({a * (v & 1), a * (v >> 1 & 1), a * (v >> 2 & 1)});
  m.facets = {{{0, 2, 3, 1}}, {{4, 5, 7, 6}}, {{0, 1, 5, 4}}, {{2, 6, 7, 3}}, {{0, 4, 6, 2}}, {{1, 3, 7, 5}}};
  return m;
}

// An open grid of nu x nv unit squares in z = 0.
mesh grid(int nu, int nv) {
  mesh m;
  // Points run row by row: 41 x 31 = 1271 for the 40 x 30 grid, whose squares share 40 x 31 + 30 x
  // 41 = 2470 edges.
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) m.points.push_back({double(i), double(j), 0});
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      // The square's corner nearest the origin; a + nu + 1 is the point above it. With nu = 40, i
      // = 1 and j = 1 the loop is 42, 43, 84, 83, counter-clockwise about +z.
      const int a = j * (nu + 1) + i;
      m.facets.push_back({{a, a + 1, a + nu + 2, a + nu + 1}});
    }
  return m;
}

// Runs the solid writer on its own against a scratch part. The options, the run data and the
// warning flag are globals that outlive a test, so they are put back both before and after each
// one. The parameter is the precision, 1 or 2.
class FsolSolids : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    rezur_write_options = rezur_write_options_rec();
    c4x_run = c4x_writer_run();
    run_status.write_warning = 0;
    wrc4x_sol = 1;
  }
  void TearDown() override {
    rezur_write_options = rezur_write_options_rec();
    c4x_run = c4x_writer_run();
    run_status.write_warning = 0;
    wrc4x_sol = 0;
  }
  int prec() const { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, FsolSolids, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Checks the conversion alone, without a part, so no precision is involved. The scratch block
// holds the solid in slot 0, then a plane and a face per facet, then the edges from slot 2 x faces
// + 1; lines and vertices make up the rest.
TEST(FsolToBrep, TetrahedronTriangleAndTwoBodies) {
  // complet is 0 for a closed body and 1 for an open one; shell_faces holds the face count of each
  // shell in the expected order.
  struct shape_case {
    const char* name;
    mesh m;
    int complet, faces, edges, vertices;
    std::vector<int> shell_faces;
  };
  // This body comes first in points and facets, yet its shell is expected second: the shell order
  // does not follow the input.
  mesh two = tetrahedron(5);
  {
    const mesh t = tetrahedron(-3);  // the one holding the smallest x, second in point order
    const int off = static_cast<int>(two.points.size());
    two.points.insert(two.points.end(), t.points.begin(), t.points.end());
    // f is a copy, so its indices can be shifted past the four points already there: 0, 2, 1
    // becomes 4, 6, 5.
    for (auto f : t.facets) {
      for (int& p : f[0]) p += off;
      two.facets.push_back(f);
    }
  }
  mesh tri;
  tri.points = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
  tri.facets = {{{0, 1, 2}}};
  const std::vector<shape_case> cases = {
      {"tetrahedron", tetrahedron(), 0, 4, 6, 4, {4}},
      {"negative loop counts", tetrahedron(), 0, 4, 6, 4, {4}},
      {"triangle", tri, 1, 1, 3, 3, {1}},
      {"two bodies", two, 0, 8, 12, 8, {4, 4}},
  };
  for (const shape_case& c : cases) {
    SCOPED_TRACE(c.name);
    entity_block b;
    const int id = b.add(GCO_FSOL, make_fsol(c.m));
    // A negative loop count is one loop, the sign marking the facet's form.
    if (std::string(c.name) == "negative loop counts")
      for (int i = 0; i < 4; ++i) static_cast<gco::fsol*>(b.block.slots[id].record)->facets[i].nloops = -2;
    gco_block s;
    ASSERT_EQ(fsol_to_brep_4x(&b.block.slots[id], &s), 0);
    const auto* sol = static_cast<const gco::bsolid*>(s.slots[0].record);
    EXPECT_EQ(sol->complet, c.complet);
    ASSERT_EQ(sol->nshells, static_cast<int>(c.shell_faces.size()));
    for (int k = 0; k < sol->nshells; ++k) EXPECT_EQ(sol->nfaces[k], c.shell_faces[static_cast<size_t>(k)]);
    // The solid, a plane and a face per facet, an edge and a line per edge, and the vertices: 1 +
    // 8 + 12 + 4 = 25 for the tetrahedron, 1 + 2 + 6 + 3 = 12 for the triangle.
    EXPECT_EQ(s.count, 1 + 2 * c.faces + 2 * c.edges + c.vertices);
    if (c.shell_faces.size() == 2) {
      // The first shell is the second tetrahedron's (facets 4-7: face slots 10, 12, ...).
      for (int k = 0; k < 4; ++k) EXPECT_GE(sol->faceid[k], 10);
    }
    if (c.complet == 1) {
      // Slots 3 to 5 for the single triangle, whose edges have no second face.
      for (int e = 2 * c.faces + 1; e <= 2 * c.faces + c.edges; ++e)
        EXPECT_EQ(static_cast<const gco::edge*>(s.slots[e].record)->nface, 1);
    }
    release_scratch_block(&s);
  }
}

// Numbers run on from index_count, so r[i] is record 100 + i: the solid 100, planes and faces
// alternating in 101 to 108, lines and edges alternating in 109 to 120, vertices 121 to 124. The
// link checks below rest on that order.
TEST_P(FsolSolids, RecordsOfATetrahedron) {
  entity_block b;
  const int id = b.add(GCO_FSOL, make_fsol(tetrahedron()));
  ASSERT_EQ(add_colour_attr(&b.block, id, 0, 5), 0);
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  p.part.index_count = 100;
  testsupport::run_log_capture log;
  progress_log.writeents = 1;
  int c4x = 0;
  ASSERT_EQ(WR_fsolid_4x(id, &b.block, b.block.count, 1000, &c4x), 0) << log.str();
  EXPECT_EQ(c4x, 100);
  EXPECT_EQ(p.part.index_count, 100 + 1 + 8 + 12 + 4);
  EXPECT_EQ(log.str().find("ent type"), std::string::npos) << log.str();  // no lines for parts
  const auto r = decode_records(p);
  ASSERT_EQ(r.size(), 25u);
  const int P = prec();
  // Word 1 is 0 for this closed body, where a single open facet gives 11; the last three words
  // count faces, edges and vertices.
  const std::vector<int> w = sub_words(*r[0].first(1248));
  EXPECT_EQ(w[1], 0);
  EXPECT_EQ(std::vector<int>(w.end() - 3, w.end()), (std::vector<int>{4, 6, 4}));
  EXPECT_EQ(r[0].link(40980, P), (std::vector<int>{102, 104, 106, 108}));
  EXPECT_EQ(r[0].link(41729, P), (std::vector<int>{109, 111, 113, 115, 117, 119, 101, 103, 105, 107}));
  // The fsol's colour on every plane and edge line, none on the faces.
  auto colour_of = [](const decoded_record& rec) {
    // A colour is a two-word sub-record 96 whose first word is 6; -1 stands for none found.
    for (const decoded_sub* c : rec.all(96))
      if (sub_words(*c).size() == 2 && sub_words(*c)[0] == 6) return sub_words(*c)[1];
    return -1;
  };
  for (int i : {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}) EXPECT_EQ(colour_of(r[static_cast<size_t>(i)]), 5) << i;
  EXPECT_EQ(colour_of(r[2]), -1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r[1 + 2 * i].type, 88);
    EXPECT_EQ(r[2 + 2 * i].type, 92);
    EXPECT_EQ(sub_words(*r[2 + 2 * i].first(1280))[1], 1);  // plane kind
  }
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(r[9 + 2 * k].type, 3);
    EXPECT_EQ(r[10 + 2 * k].type, 93);
    EXPECT_EQ(r[10 + 2 * k].link(40980, P).size(), 2u);
    // In a closed body both sides of an edge have a face, so the second link must not be 0.
    EXPECT_NE(r[10 + 2 * k].link(40980, P)[1], 0);
  }
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(r[21 + v].type, 94);
    EXPECT_EQ(r[21 + v].link(40981, P).size(), 3u);
  }
}

// The given normal says +z while the loop runs clockwise about it. The loop decides: the plane is
// written with -1 as its third coefficient.
TEST_P(FsolSolids, ClockwiseLoopTurnsThePlane) {
  mesh m;
  m.points = {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}};  // clockwise about +z
  m.facets = {{{0, 1, 2, 3}}};
  m.normals = {{0, 0, 1}};
  entity_block b;
  const int id = b.add(GCO_FSOL, make_fsol(m));
  scratch_part p(prec());
  int c4x = 0;
  ASSERT_EQ(WR_fsolid_4x(id, &b.block, b.block.count, 1000, &c4x), 0);
  const auto r = decode_records(p);
  const std::vector<double> abcd = sub_reals(*r[1].first(4320), prec());
  ASSERT_EQ(abcd.size(), 4u);
  EXPECT_NEAR(abcd[2], -1.0, 1e-6);
  EXPECT_EQ(sub_words(*r[0].first(1248))[1], 11);  // one facet: open
  for (const decoded_record& e : r) {
    if (e.type != 93) continue;
    // Each edge names the one face, and 0 for the neighbour it lacks.
    EXPECT_EQ(e.link(40980, prec()), (std::vector<int>{r[2].number, 0}));
  }
}

// A refusal returns -1 with its own message and leaves the part without records, whereas passing
// the topology limits only warns and the solid is still written.
TEST_P(FsolSolids, RefusalsAndTheTopologyWarning) {
  struct bad_case {
    const char* name;
    mesh m;
    const char* message;
  };
  mesh tiny = tetrahedron();
  // The first normal points the right way but is 0.003 long; make_fsol passes it on unscaled.
  tiny.normals = {{0, 0, -0.003}, {0, -1, 0}, {1, 1, 1}, {-1, 0, 0}};
  mesh twice = tetrahedron();
  // The edge from point 2 to itself adds nothing to the sum in loop_normal, so the facet still has
  // a unit normal and the refusal is due to the repeated point.
  twice.facets[2] = {{1, 2, 2, 3}};
  for (const bad_case& c : {bad_case{"normal too small", tiny, "Error - Facet normal too small \n"},
                            bad_case{"point twice", twice, "Sorting error - facet 2 uses point 2 twice\n"}}) {
    SCOPED_TRACE(c.name);
    entity_block b;
    const int id = b.add(GCO_FSOL, make_fsol(c.m));
    scratch_part p(prec());
    testsupport::run_log_capture log;
    int c4x = 0;
    EXPECT_EQ(WR_fsolid_4x(id, &b.block, b.block.count, 1000, &c4x), -1);
    EXPECT_TRUE(log.has(c.message)) << log.str();
    EXPECT_TRUE(p.records().empty());
  }
  // No room: refused before a byte is written. The tetrahedron needs 4 + 12 + 8 entries
  // and its own.
  {
    entity_block b;
    const int id = b.add(GCO_FSOL, make_fsol(tetrahedron()));
    scratch_part p(prec());
    testsupport::run_log_capture log;
    int c4x = 0;
    EXPECT_EQ(WR_fsolid_4x(id, &b.block, b.block.count, 24, &c4x), -1);
    EXPECT_TRUE(log.has("Fsolid addition would exceed database size - error flagged\n")) << log.str();
    EXPECT_TRUE(log.has("Facetted solid 4 faces, 4 planes, 6 edges, 6 lines, 4 verts\n")) << log.str();
    EXPECT_TRUE(p.records().empty());
    // An exact fit: the 24 entries and the solid itself. The part that refused the solid before
    // now takes it.
    EXPECT_EQ(WR_fsolid_4x(id, &b.block, b.block.count, 25, &c4x), 0);
  }
  // A 40 x 30 grid needs 1271 + 2 x 2470 + 2 x 1200 = 8611 entries: written with the warning.
  if (prec() == 2) {
    entity_block b;
    const int id = b.add(GCO_FSOL, make_fsol(grid(40, 30)));
    scratch_part p(prec());
    testsupport::run_log_capture log;
    progress_log.warnings = 1;
    int c4x = 0;
    ASSERT_EQ(WR_fsolid_4x(id, &b.block, b.block.count, 60000, &c4x), 0) << log.str();
    EXPECT_TRUE(log.has("Warning - this solid exceeds REZUR4X topology limits\n")) << log.str();
    EXPECT_TRUE(log.has("       1200 faces, 1200 planes, 2470 edges, 2470 lines, 1271 verts\n")) << log.str();
    EXPECT_EQ(run_status.write_warning, 1);
    EXPECT_EQ(p.part.index_count, 2 + 8612);
  }
}

// Points with normals, or normals and texture coordinates, give the plain fsol's part.
TEST_P(FsolSolids, VertexLayoutsGiveThePlainPart) {
  // Layout 0 has to come first in the loop, as its bytes are the reference for the other two.
  std::vector<unsigned char> plain;
  for (int layout : {0, 1, 2}) {
    SCOPED_TRACE(layout);
    entity_block b;
    const int id = b.add(GCO_FSOL, make_fsol(cube(2), layout));
    if (layout == 1) add_text_attribute_u(&b.block, id, FSOL_ATTR_CGR_FLAG, "CGR_FLAG", "CGR");
    if (layout == 2) add_text_attribute_u(&b.block, id, FSOL_ATTR_TEXTURE_UV, "TEXTURE_UV", "uv");
    ASSERT_EQ(get_fsol_vertex_layout(&b.block.slots[id]), layout);
    scratch_part p(prec());
    int c4x = 0;
    ASSERT_EQ(WR_fsolid_4x(id, &b.block, b.block.count, 1000, &c4x), 0);
    if (layout == 0) plain = p.records();
    else EXPECT_EQ(hex(p.records()), hex(plain));
  }
}

class FsolRoundTrip : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    c4x_precision = prec();
    // Reset before the precision is stored, otherwise the reset would wipe it.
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
  std::tm clock_{};
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, FsolRoundTrip, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Read back, the planar solid holds the fsol's volume and area (closed forms).
TEST_P(FsolRoundTrip, PlanarSolidKeepsTheVolume) {
  struct body {
    const char* name;
    mesh m;
    double volume, area;
  };
  // Three right triangles of area 1/2 and the slanted equilateral one of side sqrt(2), area
  // sqrt(3) / 2.
  const double t_area = 1.5 + std::sqrt(3.0) / 2;
  for (const body& c : {body{"cube", cube(2), 8.0, 24.0}, body{"tetrahedron", tetrahedron(), 1.0 / 6, t_area}}) {
    SCOPED_TRACE(c.name);
    gco_block b;
    grow_gco_block(&b, 8);
    b.slots[0].id = 77;
    b.slots[0].header = create_entity_header(600, GCO_FSOL, 3, 'm', 'y', 'y', 'n');
    b.slots[0].record = make_fsol(c.m);
    b.count = 1;
    ASSERT_EQ(add_tag_attr(&b, 0, "FS1"), 0);
    const std::string folder = dir.file(c.name);
    ASSERT_EQ(put_4x_gco_block(folder.c_str(), &b), 0) << run_log();
    const std::string wlog = run_log();
    EXPECT_NE(wlog.find("REZUR file successfully created"), std::string::npos) << wlog;
    gco_block back;
    ASSERT_EQ(read_rezur_part(folder.c_str(), &back), 0) << run_log();
    // solid keeps the last match, so it can be relied on only once solids is asserted to be 1.
    int solid = -1, solids = 0;
    for (int i = 0; i < back.count; ++i)
      if (back.slots[i].header && back.slots[i].record && back.slots[i].header->type == GCO_BSOLID) {
        solid = i;
        ++solids;
      }
    ASSERT_EQ(solids, 1);
    EXPECT_EQ(back.slots[solid].header->layer, 3);
    // The solid keeps the fsol's TAG.
    std::string tag;
    EXPECT_EQ(get_tag_attr(&back, solid, tag), 0);
    EXPECT_EQ(tag, "FS1");
    TopoDS_Shape shape;
    std::string why;
    ASSERT_EQ(occtbrep::to_occt_shape(&back, solid, 1e-7, &shape, &why), 0) << why;
    // Relative, being scaled by the expected value below: 24 x 1e-5 = 2.4e-4 for the cube's area
    // at precision 1.
    const double tol = prec() == 2 ? 1e-9 : 1e-5;
    EXPECT_NEAR(occtbrep::occt_volume(shape), c.volume, tol * c.volume);
    EXPECT_NEAR(occtbrep::occt_area(shape), c.area, tol * c.area);
    free_gco_block(&back);
    free_gco_block(&b);
  }
}

}  // namespace

// Primitive solids written as REZUR B-rep solids: the torus model against its table and
// Open CASCADE, each builder's solid read back with its closed-form volume, the refusals,
// the volume kind, and the part's per-slot arrays left alone by the scratch model.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/shapes/primitives_brep.h"
#include "brep/tests/support/occt_brep.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entities/primitive_solids_4x.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/write_leg_4x.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block_copy.h"
#include "gco/colour.h"
#include "gco/entity_header.h"
#include "gco/file_encoding.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/csol.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/cont_def.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/point.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_range.h"
#include "support/write_fixture.h"
#include "testsupport/rezur/committed_bytes.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

using namespace rezur_write;
using testsupport::run_log_capture;

constexpr double kPi = 3.14159265358979323846;

// A part block whose slot ids are not their indices.
struct prim_block {
  gco_block b;
  prim_block() { grow_gco_block(&b, 64); }
  ~prim_block() { free_gco_block(&b); }
  prim_block(const prim_block&) = delete;
  prim_block& operator=(const prim_block&) = delete;
  int add(int type, void* record, char usage = 'n', int layer = 4) {
    if (b.count >= b.capacity) grow_gco_block(&b, b.count + 1);
    const int i = b.count++;
    b.slots[i].id = 900 + 13 * i;
    b.slots[i].header = create_entity_header(600, type, layer, 'm', 'y', 'y', usage);
    b.slots[i].record = record;
    return i;
  }
  int point(double x) { return add(GCO_POINT, create_point(100, x, 0.0, 0.0), 'g'); }
  int rotational(int kind, const double base[3], const double top[3], double r1, double r2) {
    gco::psol* p = create_psol(2600, kind);
    gco::feature_info* fi = create_feature_info(0);
    p->prim = create_prot(2600, fi, base, top, r1, "r1", r2, "r2", 1.0, "h");
    free_feature_info(&fi);
    return add(GCO_PSOL, p);
  }
  int box(const double origin[3], const double sizes[3]) {
    gco::psol* p = create_psol(2600, 2);
    const double x[3] = {0.6, 0.8, 0}, y[3] = {-0.8, 0.6, 0}, z[3] = {0, 0, 1};
    const char* exps[3] = {"a", "b", "c"};
    gco::feature_info* fi = create_feature_info(0);
    p->prim = create_ppipd(2600, fi, origin, x, y, z, sizes, exps, 0.0, "p");
    free_feature_info(&fi);
    return add(GCO_PSOL, p);
  }
  // Straight pipe of radius 0.5 along a path string from (1, 2, 3) to (4, 6, 3).
  int pipe() {
    const double pts[6] = {1, 2, 3, 4, 6, 3};
    const int32_t line = add(GCO_STRING, create_string({{302, 2, pts}}), 'g');
    gco::feature_info* fi = create_feature_info(0);
    gco::psol* p = create_psol(2600, 7);
    p->prim = create_ppipe(2600, fi, 1, &line, 0.5, "ro", 0.0, "ri", 1e-4);
    free_feature_info(&fi);
    return add(GCO_PSOL, p);
  }
  // Prism: the rectangle 0..2 x 0..3 in z = 0 swept by the distances 0 to 4 along z.
  int prism() {
    const double c[4][2] = {{0, 0}, {2, 0}, {2, 3}, {0, 3}};
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) {
      const double p[6] = {c[i][0], c[i][1], 0, c[(i + 1) % 4][0], c[(i + 1) % 4][1], 0};
      ids.push_back(add(GCO_STRING, create_string({{302, 2, p}}), 'g'));
    }
    std::vector<double> vals(4, 0.0);
    std::vector<const char*> exps(4, "0.0");
    gco::cont_dom* dom = create_cont_dom(2600, 4, ids.data(), vals.data(), exps.data());
    const gco::cont_dom* doms[1] = {dom};
    gco::cont_sol* sol = create_cont_sol(2600, 1, doms, 1);
    free_cont_dom(&dom);
    const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const gco::cont_sol* sols[1] = {sol};
    gco::psol* p = create_psol(2600, 8);
    gco::plswp* w = create_plswp(0);
    w->profile = create_cont_def(2600, 1, sols, frame);
    free_cont_dom_list(&sol);
    delete sol;
    w->direction[2] = 1.0;
    w->limit_type = 1;
    w->limit1 = 0.0;
    w->limit2 = 4.0;
    p->prim = w;
    return add(GCO_PSOL, p);
  }
  int bare(int kind) { return add(GCO_PSOL, create_psol(2600, kind)); }
};

const double kO[3] = {1, -2, 3};
const double kA[3] = {1.6, -1.2, 3.0};  // axis (0.6, 0.8, 0)
constexpr double kR = 5.0, kr = 1.5;

const gco::face* face_at(gco_block& b, int i) { return static_cast<const gco::face*>(b.slots[i].record); }
const gco::edge* edge_at(gco_block& b, int i) { return static_cast<const gco::edge*>(b.slots[i].record); }

double dist(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(TorusPrimitive, SlotTableTopologyAndOcctVolume) {
  prim_block pb;
  pb.point(0);
  const int t = pb.rotational(5, kO, kA, kR, kr);
  gco_block sb;
  ASSERT_EQ(torus_prim_to_brep(&pb.b.slots[t], &sb), 0);
  ASSERT_EQ(sb.count, 29);
  EXPECT_EQ(sb.slots[0].id, pb.b.slots[t].id);
  EXPECT_EQ(sb.slots[0].header->subordinate, 'n');
  EXPECT_EQ(sb.slots[0].header->type, GCO_BSOLID);
  EXPECT_EQ(sb.slots[0].header->layer, 4);
  for (int i = 1; i < 29; ++i) {
    EXPECT_EQ(sb.slots[i].header->subordinate, 'g') << i;
    EXPECT_EQ(sb.slots[i].id, 0) << i;
  }
  const auto* sol = static_cast<const gco::bsolid*>(sb.slots[0].record);
  ASSERT_EQ(sol->nshells, 1);
  ASSERT_EQ(sol->nfaces[0], 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(sol->faceid[k], 2 + 2 * k);

  struct face_row {
    int slot, edges[4], senses[4];
  };
  const face_row faces[4] = {{2, {9, 14, 11, 13}, {1, 1, 1, -1}},
                             {4, {10, 13, 12, 14}, {1, 1, 1, -1}},
                             {6, {11, 16, 9, 15}, {-1, 1, -1, -1}},
                             {8, {12, 15, 10, 16}, {-1, 1, -1, -1}}};
  for (const face_row& r : faces) {
    SCOPED_TRACE(r.slot);
    EXPECT_EQ(sb.slots[r.slot - 1].header->type, GCO_SREVOLUTION);
    const gco::face* f = face_at(sb, r.slot);
    EXPECT_EQ(f->surfid, r.slot - 1);
    EXPECT_EQ(f->dirn, -1);
    ASSERT_EQ(f->ndom, 1);
    ASSERT_EQ(f->nedges[0], 4);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(f->edgeptr[k], r.edges[k]);
      EXPECT_EQ(f->direction[k], r.senses[k]);
    }
  }
  struct edge_row {
    int slot, curve, f0, f1, v0, v1;
  };
  const edge_row edges[8] = {{9, 17, 2, 6, 25, 26},  {10, 18, 4, 8, 26, 25}, {11, 19, 2, 6, 28, 27},
                             {12, 20, 4, 8, 27, 28}, {13, 21, 2, 4, 25, 27}, {14, 22, 2, 4, 26, 28},
                             {15, 23, 6, 8, 27, 25}, {16, 24, 6, 8, 28, 26}};
  for (const edge_row& r : edges) {
    SCOPED_TRACE(r.slot);
    const gco::edge* e = edge_at(sb, r.slot);
    EXPECT_EQ(e->curvid, r.curve);
    EXPECT_EQ(e->faceid[0], r.f0);
    EXPECT_EQ(e->faceid[1], r.f1);
    EXPECT_EQ(e->vertid[0], r.v0);
    EXPECT_EQ(e->vertid[1], r.v1);
    EXPECT_EQ(sb.slots[r.curve].header->type, GCO_CONIC);
  }
  // Vertices: V1..V4 at O +- R X -+ r Z with four edges each (X, Z of the axis frame).
  double X[3], Y[3], Z[3];
  ASSERT_EQ(rotation_axis_frame(kO, kA, X, Y, Z), 0);
  const double sx[4] = {1, 1, -1, -1}, sz[4] = {-1, 1, -1, 1};
  const std::vector<std::vector<int>> vedges = {{9, 10, 13, 15}, {9, 10, 14, 16}, {11, 12, 13, 15}, {11, 12, 14, 16}};
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE(25 + v);
    const auto* vx = static_cast<const gco::vertex*>(sb.slots[25 + v].record);
    double want[3];
    for (int k = 0; k < 3; ++k) want[k] = kO[k] + sx[v] * kR * X[k] + sz[v] * kr * Z[k];
    EXPECT_LT(dist(vx->org, want), 1e-12);
    ASSERT_EQ(vx->ncurves, 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(vx->edgelist[k], vedges[static_cast<size_t>(v)][static_cast<size_t>(k)]);
  }
  // Every edge curve runs from its start vertex to its end vertex.
  for (const edge_row& r : edges) {
    double ends[6];
    ASSERT_EQ(curve_end_points_by_id(&sb, r.curve, ends), 0);
    EXPECT_LT(dist(ends, static_cast<const gco::vertex*>(sb.slots[r.v0].record)->org), 1e-9) << r.slot;
    EXPECT_LT(dist(ends + 3, static_cast<const gco::vertex*>(sb.slots[r.v1].record)->org), 1e-9) << r.slot;
  }
  {
    run_log_capture cap;
    EXPECT_EQ(check_brep_topology(&sb, 0), 0);
    EXPECT_FALSE(cap.has("#TMSG")) << cap.str();
  }
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(&sb, 0, 1e-7, &shape, &why), 0) << why;
  EXPECT_TRUE(occtbrep::occt_valid(shape));
  const double volume = 2 * kPi * kPi * kR * kr * kr;
  EXPECT_NEAR(occtbrep::occt_volume(shape), volume, 1e-6 * volume);
  release_scratch_block(&sb);
}

TEST(TorusPrimitive, CoincidentAxisPointsAreRefused) {
  prim_block pb;
  const double near[3] = {kO[0] + 1e-4, kO[1], kO[2]};
  const int t = pb.rotational(5, kO, near, kR, kr);
  run_log_capture cap;
  gco_block sb;
  EXPECT_EQ(torus_prim_to_brep(&pb.b.slots[t], &sb), -1);
  EXPECT_TRUE(cap.has("rotation axis calculation failure\n")) << cap.str();
  EXPECT_TRUE(cap.has("points 1.000000 -2.000000 3.000000,  1.000100 -2.000000 3.000000\n")) << cap.str();
  EXPECT_EQ(sb.slots, nullptr);
}

// Refusals through the entry writer: the kind's number in the message, nothing written.
TEST(PrimitiveWriter, PlaneFeatureAndWrongReferencesAreRefused) {
  write_fixture::scratch_part part(2);
  ASSERT_TRUE(part.ok);
  prim_block pb;
  pb.point(0);
  const int plane = pb.bare(10), hole = pb.bare(16), unknown = pb.bare(0);
  gco::psol* vol = create_psol(2600, 14);
  vol->prim_id = 0;  // a point, no solid
  const int bad_volume = pb.add(GCO_PSOL, vol);
  gco::psol* iso = create_psol(2600, 15);
  iso->prim_id = 999;  // outside the block
  const int bad_iso = pb.add(GCO_PSOL, iso);
  struct row {
    int id;
    const char* line;
  };
  for (const row& r : {row{plane, "Unsupported prim type 10\n"}, row{hole, "Unsupported prim type 16\n"},
                       row{unknown, "Unsupported prim type 0\n"}, row{bad_volume, "volume entity write failed\n"},
                       row{bad_iso, "isolated solid entity write failed\n"}}) {
    SCOPED_TRACE(r.line);
    run_log_capture cap;
    int c4x = 77;
    const auto before = part.records();
    EXPECT_EQ(WR_prim_solid_4x(r.id, &pb.b, pb.b.count, &c4x), -1);
    EXPECT_EQ(c4x, 0);
    EXPECT_TRUE(cap.has(r.line)) << cap.str();
    EXPECT_EQ(part.records(), before);
  }
}

TEST(PrimitiveWriter, OffsetToleranceIsInModelUnits) {
  const double saved = run_options.units_factor;
  run_options.units_factor = 25.4;
  EXPECT_DOUBLE_EQ(prim_offset_tol_4x(), 0.001 / 25.4);
  run_options.units_factor = 1.0;
  EXPECT_DOUBLE_EQ(prim_offset_tol_4x(), 0.001);
  run_options.units_factor = saved;
}

// The scratch model's ids (its curves at 17-24 here name part slots too) never reach the
// part's per-slot arrays.
TEST(PrimitiveWriter, PartArraysUntouchedByTheScratchModel) {
  write_fixture::scratch_part part(2);
  ASSERT_TRUE(part.ok);
  prim_block pb;
  for (int i = 0; i < 30; ++i) pb.point(i);
  const int t = pb.rotational(5, kO, kA, kR, kr);
  const int n = pb.b.count;
  const int saved_draft = read_options.draft_mode;
  read_options.draft_mode = 1;
  c4x_run.gco_miptrs.assign(static_cast<size_t>(n), -1);
  c4x_run.gco_miptrs[5] = 41;
  datum_target.assign(static_cast<size_t>(n), 1);
  next_target_rel_addr.assign(static_cast<size_t>(n), 0);
  datum_target_end.assign(static_cast<size_t>(n), 0);
  const auto miptrs = c4x_run.gco_miptrs;
  wrc4x_sol = 1;
  wrc4x_dim = 1;
  int c4x = 0;
  EXPECT_EQ(WR_prim_solid_4x(t, &pb.b, n, &c4x), 0);
  EXPECT_GT(c4x, 0);
  EXPECT_EQ(c4x_run.gco_miptrs, miptrs);
  EXPECT_EQ(next_target_rel_addr, std::vector<int>(static_cast<size_t>(n), 0));
  EXPECT_EQ(datum_target_end, std::vector<int>(static_cast<size_t>(n), 0));
  EXPECT_EQ(wrc4x_dim, 1);
  read_options.draft_mode = saved_draft;
  c4x_run = c4x_writer_run();
  datum_target.clear();
  next_target_rel_addr.clear();
  datum_target_end.clear();
  wrc4x_sol = 0;
  wrc4x_dim = 0;
}

class PrimitiveRoundTrip : public rezur_test::rezur_read_test {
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
  // Writes the block, reads the part back; the read block's B-rep solids.
  std::vector<int> write_and_read(gco_block* b, const std::string& name, gco_block* back, std::string* wlog) {
    const std::string folder = dir.file(name);
    EXPECT_EQ(put_4x_gco_block(folder.c_str(), b), 0) << run_log();
    *wlog = run_log();
    EXPECT_NE(wlog->find("REZUR file successfully created"), std::string::npos) << *wlog;
    std::vector<int> solids;
    if (read_rezur_part(folder.c_str(), back) != 0) {
      ADD_FAILURE() << "read back failed\n" << run_log();
      return solids;
    }
    for (int i = 0; i < back->count; ++i)
      if (back->slots[i].header && back->slots[i].record && back->slots[i].header->type == GCO_BSOLID)
        solids.push_back(i);
    return solids;
  }
  std::tm clock_{};
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, PrimitiveRoundTrip, ::testing::Values(1, 2));

// Each builder's primitive comes back as one B-rep solid holding its closed-form volume,
// with the primitive's tag and layer.
TEST_P(PrimitiveRoundTrip, EachKindIsOneSolidOfItsVolume) {
  const double top[3] = {kO[0] + 0.0, kO[1] + 0.0, kO[2] + 4.0};
  const double sizes[3] = {10, 5, 2};
  struct kind_case {
    const char* name;
    double volume;
  };
  const kind_case cases[] = {
      {"sphere", 4.0 / 3.0 * kPi * 8.0},
      {"box", 100.0},
      {"cylinder", kPi * 1.5 * 1.5 * 4.0},
      {"cone", kPi * 4.0 * (4.0 + 2.0 + 1.0) / 3.0},
      {"torus", 2 * kPi * kPi * kR * kr * kr},
      {"pipe", kPi * 0.25 * 5.0},
      {"prism", 24.0},
  };
  for (const kind_case& c : cases) {
    SCOPED_TRACE(c.name);
    prim_block pb;
    pb.point(0);
    const std::string n = c.name;
    int id = -1;
    if (n == "sphere") id = pb.rotational(1, kO, kO, 0.0, 2.0);
    if (n == "box") id = pb.box(kO, sizes);
    if (n == "cylinder") id = pb.rotational(3, kO, top, 0.0, 1.5);
    if (n == "cone") id = pb.rotational(4, kO, top, 2.0, 1.0);
    if (n == "torus") id = pb.rotational(5, kO, kA, kR, kr);
    if (n == "pipe") id = pb.pipe();
    if (n == "prism") id = pb.prism();
    ASSERT_EQ(add_tag_attr(&pb.b, id, "PR1"), 0);
    gco_block back;
    std::string wlog;
    const std::vector<int> solids = write_and_read(&pb.b, n, &back, &wlog);
    EXPECT_NE(wlog.find("gco id " + std::to_string(id) + " C4X id "), std::string::npos) << wlog;
    EXPECT_NE(wlog.find("ent type primitive"), std::string::npos) << wlog;
    ASSERT_EQ(solids.size(), 1u) << wlog;
    const int s = solids[0];
    EXPECT_EQ(back.slots[s].header->layer, 4);
    std::string tag;
    EXPECT_EQ(get_tag_attr(&back, s, tag), 0);
    EXPECT_EQ(tag, "PR1");
    TopoDS_Shape shape;
    std::string why;
    ASSERT_EQ(occtbrep::to_occt_shape(&back, s, 1e-7, &shape, &why), 0) << why;
    const double tol = prec() == 2 ? 1e-6 : 1e-4;
    EXPECT_NEAR(occtbrep::occt_volume(shape), c.volume, tol * c.volume);
    free_gco_block(&back);
  }
}

// The torus's colour goes on its faces' surfaces and its edges' curves.
TEST_P(PrimitiveRoundTrip, TorusCarriesItsColour) {
  prim_block pb;
  pb.point(0);
  const int t = pb.rotational(5, kO, kA, kR, kr);
  ASSERT_EQ(add_colour_attr(&pb.b, t, 0, 5), 0);
  gco_block back;
  std::string wlog;
  const int saved_ecol = read_options.ecol;
  read_options.ecol = 1;  // entity colours read back as RGB
  const std::vector<int> solids = write_and_read(&pb.b, "torus_colour", &back, &wlog);
  read_options.ecol = saved_ecol;
  ASSERT_EQ(solids.size(), 1u);
  double f[3] = {0, 0, 0};
  palette0_to_rgb(5, f);
  const int32_t want = static_cast<int>(255 * f[0]) * 65536 + static_cast<int>(255 * f[1]) * 256 + static_cast<int>(255 * f[2]);
  int coloured = 0, faces = 0, edges = 0;
  for (int i = 0; i < back.count; ++i) {
    const gco_slot& s = back.slots[i];
    if (!s.header || !s.record) continue;
    int target = -1;
    if (s.header->type == GCO_FACE) {
      ++faces;
      target = static_cast<const gco::face*>(s.record)->surfid;
    }
    if (s.header->type == GCO_EDGE) {
      ++edges;
      target = static_cast<const gco::edge*>(s.record)->curvid;
    }
    int32_t system = -1, number = -1;
    if (target > 0 && get_colour_attr(&back, target, &system, &number) == 0 && system == 100 && number == want)
      ++coloured;
  }
  EXPECT_EQ(faces, 4);
  EXPECT_EQ(edges, 8);
  EXPECT_EQ(coloured, 12);
  free_gco_block(&back);
}

// A volume names a B-rep solid of the part: that solid is written once, by the volume.
TEST_P(PrimitiveRoundTrip, VolumeWritesItsSolidOnce) {
  prim_block pb;
  pb.point(0);
  gco_block box;
  const double sizes[3] = {3, 2, 1};
  {
    prim_block tmp;
    const int b = tmp.box(kO, sizes);
    ASSERT_EQ(create_proc_box_brep(&tmp.b.slots[b], &box), 0);
  }
  const int first = pb.b.count;
  ASSERT_EQ(copy_gco_block(&box, &pb.b), 0);
  release_scratch_block(&box);
  int solid = -1;
  for (int i = first; i < pb.b.count; ++i) {
    pb.b.slots[i].id = 900 + 13 * i;
    if (pb.b.slots[i].header->type == GCO_BSOLID) solid = i;
  }
  ASSERT_GT(solid, 0);
  pb.b.slots[solid].header->subordinate = 'g';
  gco::psol* vol = create_psol(2600, 14);
  vol->prim_id = solid;
  const int v = pb.add(GCO_PSOL, vol);
  gco_block back;
  std::string wlog;
  const std::vector<int> solids = write_and_read(&pb.b, "volume", &back, &wlog);
  EXPECT_NE(wlog.find("gco id " + std::to_string(v) + " C4X id "), std::string::npos) << wlog;
  ASSERT_EQ(solids.size(), 1u) << wlog;
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(&back, solids[0], 1e-7, &shape, &why), 0) << why;
  EXPECT_NEAR(occtbrep::occt_volume(shape), 6.0, 1e-4 * 6.0);
  free_gco_block(&back);
}

}  // namespace

namespace {

const std::string kSeeds = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_rezur/";

// Primitives of the builders and a CSG solid of two sphere operands.
void seed_primitives(prim_block* pb) {
  pb->point(0);
  const double sizes[3] = {10, 5, 2};
  pb->rotational(5, kO, kA, kR, kr);
  pb->box(kO, sizes);
  pb->pipe();
  const double c1[3] = {20, 0, 0}, c2[3] = {22, 0, 0};
  const int s1 = pb->rotational(1, c1, c1, 0.0, 2.0), s2 = pb->rotational(1, c2, c2, 0.0, 1.0);
  pb->b.slots[s1].header->subordinate = 'g';
  pb->b.slots[s2].header->subordinate = 'g';
  const int32_t opers[3] = {3, s1, s2};
  const int32_t ids[1] = {1};
  pb->add(GCO_CSOL, create_csol(2800, 1, opers, ids, 0, nullptr));
}

TEST(PrimitiveSeeds, FixtureIsAFuzzSeed) {
  prim_block pb;
  seed_primitives(&pb);
  testsupport::scratch_dir tmp;
  const std::string path = tmp.file("writer_primitives.gco");
  {
    run_log_capture cap;
    ASSERT_EQ(write_gco_file(path.c_str(), GCO_FORM_BINARY, pb.b.slots, pb.b.count), 0) << cap.str();
  }
  const std::string text = testsupport::read_file(path);
  const std::vector<unsigned char> built(text.begin(), text.end());
  std::vector<unsigned char> committed;
  ASSERT_EQ(rezur_fixture::read_committed_bytes(kSeeds + "writer_primitives.gco", built, &committed), 0);
  EXPECT_EQ(committed, built) << "regenerate with REZUR_WRITE_SAMPLE=1";
}

// The seed through the GCO reader and the write leg: each primitive and each operand one
// B-rep solid, the history naming the operands.
TEST_P(PrimitiveRoundTrip, SeedComesBackAsSolids) {
  gco_block in;
  ASSERT_GT(read_gco_file((kSeeds + "writer_primitives.gco").c_str(), &in), 0) << run_log();
  gco_block back;
  std::string wlog;
  const std::vector<int> solids = write_and_read(&in, "seed", &back, &wlog);
  EXPECT_EQ(solids.size(), 5u) << wlog;
  EXPECT_EQ(wlog.find("Error"), std::string::npos) << wlog;
  const std::string history = testsupport::read_file(dir.file("seed") + "/_bcd/csghist");
  EXPECT_EQ(history.rfind("SOLID\nOPER     3 ", 0), 0u) << history;
  EXPECT_NE(history.find("SUBTRACT \nEND SOLID\n"), std::string::npos) << history;
  free_gco_block(&back);
  free_gco_block(&in);
}

}  // namespace

// Primitive solids written as REZUR B-rep solids: the torus model against its table and
// Open CASCADE, each builder's solid read back with its closed-form volume, the refusals,
// the volume kind, and the part's per-slot arrays left alone by the scratch model. The
// swept, pyramid, closed-surface, offset, projected and isolated kinds read back against
// their closed forms, their geometry sampled.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/shapes/primitives_brep.h"
#include "brep/tests/support/occt_brep.h"
#include "brep/tests/support/sweep_solid_check.h"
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
#include "gco/records/fsol.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/write_fixture.h"
#include "testsupport/param_names.h"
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

// The entry writer refuses the primitive: -1, C4X id 0, nothing written to the part.
void expect_refused(prim_block& pb, const write_fixture::scratch_part& part, int id) {
  int c4x = 77;
  const auto before = part.records();
  EXPECT_EQ(WR_prim_solid_4x(id, &pb.b, pb.b.count, &c4x), -1);
  EXPECT_EQ(c4x, 0);
  EXPECT_EQ(part.records(), before);
}

gco::fsol* cube_fsol(double a);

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
  // Each names the other's kind of solid.
  const int fsol = pb.add(GCO_FSOL, cube_fsol(2), 'g'), bsolid = pb.add(GCO_BSOLID, create_bsolid(0), 'g');
  gco::psol* vol_of_fsol = create_psol(2600, 14);
  vol_of_fsol->prim_id = fsol;
  const int volume_of_fsol = pb.add(GCO_PSOL, vol_of_fsol);
  gco::psol* iso_of_brep = create_psol(2600, 15);
  iso_of_brep->prim_id = bsolid;
  const int iso_of_bsolid = pb.add(GCO_PSOL, iso_of_brep);
  struct row {
    int id;
    const char* line;
  };
  for (const row& r : {row{plane, "Unsupported prim type 10\n"}, row{hole, "Unsupported prim type 16\n"},
                       row{unknown, "Unsupported prim type 0\n"}, row{bad_volume, "volume entity write failed\n"},
                       row{bad_iso, "isolated solid entity write failed\n"},
                       row{volume_of_fsol, "volume entity write failed\n"},
                       row{iso_of_bsolid, "isolated solid entity write failed\n"}}) {
    SCOPED_TRACE(r.line);
    run_log_capture cap;
    expect_refused(pb, part, r.id);
    EXPECT_TRUE(cap.has(r.line)) << cap.str();
  }
}

// A builder's kind without its sub-record, or naming an entity it cannot build on, fails
// with nothing written and no C4X id.
TEST(PrimitiveWriter, KindsWithoutTheirRecordOrBaseFail) {
  write_fixture::scratch_part part(2);
  ASSERT_TRUE(part.ok);
  prim_block pb;
  const int point = pb.point(0);
  std::vector<int> ids;
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13}) ids.push_back(pb.bare(kind));
  gco::psol* close = create_psol(2600, 11);
  close->prim = create_pclos(0);
  static_cast<gco::pclos*>(close->prim)->close_ref = point;
  ids.push_back(pb.add(GCO_PSOL, close));
  gco::psol* offset = create_psol(2600, 12);
  offset->prim = create_pofst(0);
  static_cast<gco::pofst*>(offset->prim)->sheet_id = 999;
  ids.push_back(pb.add(GCO_PSOL, offset));
  gco::psol* project = create_psol(2600, 13);
  project->prim = create_pproj(0);
  static_cast<gco::pproj*>(project->prim)->proj_ref = point;
  ids.push_back(pb.add(GCO_PSOL, project));
  for (int id : ids) {
    SCOPED_TRACE(static_cast<const gco::psol*>(pb.b.slots[id].record)->kind);
    run_log_capture cap;
    expect_refused(pb, part, id);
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

 public:
  using rezur_read_test::prec;
  using rezur_read_test::run_log;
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
INSTANTIATE_TEST_SUITE_P(BothPrecisions, PrimitiveRoundTrip, ::testing::Values(1, 2),
                         testsupport::precision_name);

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

// The swept, pyramid, closed-surface, offset, projected and isolated kinds (below).
void seed_built_primitives(prim_block* pb);

TEST(PrimitiveSeeds, FixtureIsAFuzzSeed) {
  struct seed {
    const char* file;
    void (*build)(prim_block*);
  };
  for (const seed& s : {seed{"writer_primitives.gco", seed_primitives}, seed{"writer_built_primitives.gco", seed_built_primitives}}) {
    SCOPED_TRACE(s.file);
    prim_block pb;
    s.build(&pb);
    testsupport::scratch_dir tmp;
    const std::string path = tmp.file(s.file);
    {
      run_log_capture cap;
      ASSERT_EQ(write_gco_file(path.c_str(), GCO_FORM_BINARY, pb.b.slots, pb.b.count), 0) << cap.str();
    }
    const std::string text = testsupport::read_file(path);
    const std::vector<unsigned char> built(text.begin(), text.end());
    std::vector<unsigned char> committed;
    ASSERT_EQ(rezur_fixture::read_committed_bytes(kSeeds + s.file, built, &committed), 0);
    EXPECT_EQ(committed, built) << "regenerate with REZUR_WRITE_SAMPLE=1";
  }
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

// ---------------------------------------------------------------------------------------
// Swept, pyramid, closed-surface, offset, projected and isolated primitives through the
// write and the read back, each checked against its closed form: its volume, and the
// read-back geometry sampled on the closed form's boundary.

namespace {

// A closed form as a function that is negative inside, 0 on the boundary, positive
// outside, and near a distance close to the boundary.
using shape_fn = std::function<double(const double*)>;

struct side {
  double q[3], n[3];  // a point of the plane, its outward normal (any length)
};
// The intersection of the half-spaces behind the sides.
shape_fn convex(std::vector<side> sides) {
  for (side& s : sides) {
    const double l = std::sqrt(s.n[0] * s.n[0] + s.n[1] * s.n[1] + s.n[2] * s.n[2]);
    for (double& c : s.n) c /= l;
  }
  return [sides](const double* P) {
    double f = -1e300;
    for (const side& s : sides)
      f = std::fmax(f, s.n[0] * (P[0] - s.q[0]) + s.n[1] * (P[1] - s.q[1]) + s.n[2] * (P[2] - s.q[2]));
    return f;
  };
}
// The plane through a, b and c, facing away from inner.
side side_of(const double a[3], const double b[3], const double c[3], const double inner[3]) {
  side s;
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double d = n[0] * (inner[0] - a[0]) + n[1] * (inner[1] - a[1]) + n[2] * (inner[2] - a[2]);
  for (int k = 0; k < 3; ++k) {
    s.q[k] = a[k];
    s.n[k] = d > 0 ? -n[k] : n[k];
  }
  return s;
}
shape_fn box_shape(const double lo[3], const double hi[3]) {
  std::vector<side> s;
  for (int k = 0; k < 3; ++k) {
    side a{{lo[0], lo[1], lo[2]}, {0, 0, 0}}, b{{hi[0], hi[1], hi[2]}, {0, 0, 0}};
    a.n[k] = -1;
    b.n[k] = 1;
    s.push_back(a);
    s.push_back(b);
  }
  return convex(s);
}

// The region of a profile (in rho, the distance from the axis through c along z, and h,
// the height over c) turned from a0 to a1 about the axis (angles from +x towards +y); a
// turn of 2 pi or more is whole.
shape_fn revolved(const double c[3], std::function<double(double, double)> profile, double a0, double a1) {
  const double c0 = c[0], c1 = c[1], c2 = c[2];
  return [=](const double* P) {
    const double x = P[0] - c0, y = P[1] - c1, rho = std::hypot(x, y);
    double f = profile(rho, P[2] - c2);
    if (a1 - a0 < 2 * kPi - 1e-9) {
      const double mid = 0.5 * (a0 + a1), half = 0.5 * (a1 - a0);
      const double d = std::remainder(std::atan2(y, x) - mid, 2 * kPi);
      f = std::fmax(f, rho * std::sin(std::fmin(std::fabs(d) - half, 0.5 * kPi)));
    }
    return f;
  };
}

// The largest |shape| over the solid's geometry: every use's uv curve through its face's
// surface, points halfway from there to the loop's centre (loops here are convex in uv),
// and every edge curve. 1e9 when something cannot be evaluated.
double boundary_gap(gco_block* b, int solid, const shape_fn& shape) {
  const auto* bs = static_cast<const gco::bsolid*>(b->slots[solid].record);
  double gap = 0;
  const auto worst = [&](const std::vector<double>& P) {
    for (size_t i = 0; i + 2 < P.size(); i += 3) gap = std::fmax(gap, std::fabs(shape(&P[i])));
  };
  constexpr int n = 17;
  std::vector<double> t(n);
  for (int i = 0; i < n; ++i) t[static_cast<size_t>(i)] = i / double(n - 1);
  int first = 0;
  for (int s = 0; s < bs->nshells; ++s) {
    for (int k = first; k < first + bs->nfaces[s]; ++k) {
      const auto* f = static_cast<const gco::face*>(b->slots[bs->faceid[k]].record);
      std::vector<double> uv;
      for (int u = 0; u < f->nedges[0]; ++u) {
        std::vector<double> uvw(3 * n);
        if (!f->edgecurve[u] || eval_pcurve_points(f->edgecurve[u], n, t.data(), 1, uvw.data()) != 0) return 1e9;
        for (int i = 0; i < n; ++i) uv.insert(uv.end(), {uvw[3 * static_cast<size_t>(i)], uvw[3 * static_cast<size_t>(i) + 1]});
        const int e = f->edgeptr[u];
        if (e <= 0) continue;
        std::vector<double> P(3 * n);
        if (eval_gco_curve(b, static_cast<const gco::edge*>(b->slots[e].record)->curvid, n, t.data(), 1, P.data()) != 0)
          return 1e9;
        worst(P);
      }
      const size_t m = uv.size() / 2;
      if (m == 0) return 1e9;
      double cu = 0, cv = 0;
      for (size_t i = 0; i < m; ++i) {
        cu += uv[2 * i] / double(m);
        cv += uv[2 * i + 1] / double(m);
      }
      for (size_t i = 0; i < m; ++i) uv.insert(uv.end(), {0.5 * (uv[2 * i] + cu), 0.5 * (uv[2 * i + 1] + cv)});
      std::vector<double> P(3 * uv.size() / 2);
      if (eval_surface_points(b, f->surfid, static_cast<int>(uv.size() / 2), uv.data(), P.data()) != 0) return 1e9;
      worst(P);
    }
    first += bs->nfaces[s];
  }
  return gap;
}

struct closed_form {
  double volume;
  shape_fn shape;
  double size;  // a length of the solid
};

// The one read-back solid against its closed form: valid, its volume, its faces facing
// out, its uv curves on its edges and its geometry on the closed form's boundary.
void expect_closed_form(gco_block* back, int s, const closed_form& c, int prec) {
  const sweepcheck::solid_report r =
      sweepcheck::check_solid(back, s, c.size, [&](const double* P) { return c.shape(P) < 0; });
  ASSERT_TRUE(r.converted) << r.why;
  EXPECT_TRUE(r.valid);
  // Single precision keeps about seven digits of a coordinate.
  const double tol = prec == 2 ? 1e-6 : 1e-4, geom = prec == 2 ? 1e-9 : 1e-5;
  EXPECT_NEAR(r.volume, c.volume, tol * c.volume);
  EXPECT_EQ(r.inward_faces, 0);
  EXPECT_LT(r.uv_gap, 1e-5 * c.size);
  EXPECT_LT(r.vertex_gap, geom * c.size);
  EXPECT_LT(boundary_gap(back, s, c.shape), geom * c.size);
}

// Profile curves in the plane y = kO[1] through the axis (kO, z): (rho, h) in the plane.
int profile_line(prim_block* pb, double r0, double h0, double r1, double h1) {
  const double p[6] = {kO[0] + r0, kO[1], kO[2] + h0, kO[0] + r1, kO[1], kO[2] + h1};
  return pb->add(GCO_STRING, create_string({{302, 2, p}}), 'g');
}
int profile_arc(prim_block* pb, double rc, double hc, double r, double a0, double a1) {
  const double X[3] = {1, 0, 0}, Y[3] = {0, 0, 1}, Z[3] = {0, -1, 0};
  const double C[3] = {kO[0] + rc, kO[1], kO[2] + hc};
  const double local[3] = {vec_dot(C, X), vec_dot(C, Y), vec_dot(C, Z)};
  const double orient[9] = {X[0], Y[0], Z[0], X[1], Y[1], Z[1], X[2], Y[2], Z[2]};
  return pb->add(GCO_CONIC, create_conic(200, local, r, a0, a1, orient), 'g');
}

// Kind 6: the profile loop (closed, or open and closed against the axis) turned about z
// through kO from a0 to a1.
int vase(prim_block* pb, const std::vector<int>& loop, bool closed, double a0, double a1) {
  std::vector<double> vals(loop.size(), 0.0);
  std::vector<const char*> exps(loop.size(), "0.0");
  gco::cont_dom* dom = create_cont_dom(2600, static_cast<int>(loop.size()), loop.data(), vals.data(), exps.data());
  const gco::cont_dom* doms[1] = {dom};
  gco::cont_sol* sol = create_cont_sol(2600, 1, doms, closed ? 1 : 0);
  free_cont_dom(&dom);
  const double frame[9] = {kO[0], kO[1], kO[2], 1, 0, 0, 0, 0, 1};
  const gco::cont_sol* sols[1] = {sol};
  gco::cont_def* profile = create_cont_def(2600, 1, sols, frame);
  free_cont_dom_list(&sol);
  delete sol;
  const double dir[3] = {0, 0, 1};
  gco::feature_info* fi = create_feature_info(0);
  gco::psol* p = create_psol(2600, 6);
  p->prim = create_prswp(2600, fi, profile, kO, dir, a0, "a0", a1, "a1", 0.0, "0.0", 0.0, "0.0");
  free_feature_info(&fi);
  free_cont_def(&profile);
  return pb->add(GCO_PSOL, p);
}

// Kind 9 over the base corners (in the frame kO, U, V), of strings or pcurves (each with
// an origin away from its first point), to the apex.
int pyramid(prim_block* pb, const std::vector<std::array<double, 2>>& uv, bool pcurves, const double U[3],
            const double V[3], const double apex[3], std::vector<std::array<double, 3>>* corners) {
  corners->clear();
  for (const auto& c : uv)
    corners->push_back({kO[0] + c[0] * U[0] + c[1] * V[0], kO[1] + c[0] * U[1] + c[1] * V[1],
                        kO[2] + c[0] * U[2] + c[1] * V[2]});
  std::vector<int32_t> ids;
  for (size_t i = 0; i < corners->size(); ++i) {
    const auto& a = (*corners)[i];
    const auto& b = (*corners)[(i + 1) % corners->size()];
    if (pcurves) {
      const double pts[8] = {a[0] - 1, a[1] - 2, a[2] - 3, 1, b[0] - 1, b[1] - 2, b[2] - 3, 1};
      const double knots[2] = {0, 1}, origin[3] = {1, 2, 3}, ext[2] = {0, 1};
      ids.push_back(pb->add(GCO_PCURVE, create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0), 'g'));
    } else {
      const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
      ids.push_back(pb->add(GCO_STRING, create_string({{302, 2, pts}}), 'g'));
    }
  }
  const double frame[9] = {kO[0], kO[1], kO[2], U[0], U[1], U[2], V[0], V[1], V[2]};
  gco::feature_info* fi = create_feature_info(0);
  gco::psol* p = create_psol(2600, 9);
  p->prim = create_prmd(2600, fi, static_cast<int>(ids.size()), ids.data(), apex, frame);
  free_feature_info(&fi);
  return pb->add(GCO_PSOL, p);
}

// The pyramid over its corners to the apex as half-spaces.
shape_fn pyramid_shape(const std::vector<std::array<double, 3>>& c, const double A[3]) {
  double inner[3] = {0, 0, 0};
  for (const auto& p : c)
    for (int k = 0; k < 3; ++k) inner[k] += (p[static_cast<size_t>(k)] + A[k] / double(c.size())) / double(c.size() + 1);
  std::vector<side> s = {side_of(c[0].data(), c[1].data(), c[2].data(), inner)};
  for (size_t i = 0; i < c.size(); ++i) s.push_back(side_of(c[i].data(), c[(i + 1) % c.size()].data(), A, inner));
  return convex(s);
}

int add_psol(prim_block* pb, int kind, void* sub) {
  gco::psol* p = create_psol(2600, kind);
  p->prim = sub;
  return pb->add(GCO_PSOL, p);
}

// Kind 11 closing the psurface in slot s.
int add_pclos(prim_block* pb, int s) {
  gco::feature_info* fi = create_feature_info(0);
  const int id = add_psol(pb, 11, create_pclos(2600, fi, s));
  free_feature_info(&fi);
  return id;
}

// Kind 11 on a psurface cylinder of radius r about z from 0 to len, closed along u (four
// rational quadratic spans round each row).
int close_tube(prim_block* pb, double r, double len) {
  std::vector<double> pts;
  const double w = std::cos(kPi / 4);
  for (double z : {0.0, len})
    for (int k = 0; k < 9; ++k) {
      const double a = k * kPi / 4, rad = k % 2 ? r / w : r;
      pts.insert(pts.end(), {rad * std::cos(a), rad * std::sin(a), z, k % 2 ? w : 1.0});
    }
  const double uk[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, vk[2] = {0, 1}, origin[3] = {0, 0, 0};
  const int s = pb->add(GCO_PSURFACE, create_psurface(802, 2, 1, 9, 2, pts.data(), 0.0, uk, vk, origin, 0, 0, 1, 0, 0, 0, 0), 'g');
  return add_pclos(pb, s);
}

// Kind 11 on an open degree-2 patch: the rows (0, 0, 0) (1, 0, h) (2, 0, 0) and the same
// at y = 1.
int close_patch(prim_block* pb, double h) {
  std::vector<double> pts;
  for (double y : {0.0, 1.0})
    for (int k = 0; k < 3; ++k) pts.insert(pts.end(), {double(k), y, k == 1 ? h : 0.0, 1.0});
  const double uk[4] = {0, 0, 1, 1}, vk[2] = {0, 1}, origin[3] = {0, 0, 0};
  const int s = pb->add(GCO_PSURFACE, create_psurface(802, 2, 1, 3, 2, pts.data(), 0.0, uk, vk, origin, 0, 0, 0, 0, 0, 0, 0), 'g');
  return add_pclos(pb, s);
}

// A square face [0, a]^2 in z = 0 on a plane, with string edges, vertices and uv lines.
int square_face(prim_block* pb, double a) {
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int plane = pb->add(GCO_PLANE, create_plane(2500, 0, 0, 1, 0, org, u, v), 'g');
  const double c[4][3] = {{0, 0, 0}, {a, 0, 0}, {a, a, 0}, {0, a, 0}};
  int verts[4], edges[4];
  for (int i = 0; i < 4; ++i) verts[i] = pb->add(GCO_VERTEX, create_vertex(2300, c[i], 0, 0, nullptr), 'g');
  for (int i = 0; i < 4; ++i) {
    const double xyz[6] = {c[i][0], c[i][1], 0, c[(i + 1) % 4][0], c[(i + 1) % 4][1], 0};
    const int curve = pb->add(GCO_STRING, create_string({{301, 2, xyz}}), 'g');
    const int32_t fs[1] = {0}, vs[2] = {verts[i], verts[(i + 1) % 4]};
    edges[i] = pb->add(GCO_EDGE, create_edge(2200, curve, 1, fs, vs), 'g');
  }
  gco::face* f = create_face(2100, 0, plane, 1, 4, 1);
  f->nedges[0] = 4;
  for (int i = 0; i < 4; ++i) {
    f->edgeptr[i] = edges[i];
    f->direction[i] = 1;
    const double pts[8] = {c[i][0], c[i][1], 0, 1, c[(i + 1) % 4][0], c[(i + 1) % 4][1], 0, 1};
    const double knots[2] = {0, 1}, ext[2] = {0, 1}, o[3] = {0, 0, 0};
    f->edgecurve[i] = create_pcurve(702, 1, 2, pts, knots, o, 0, ext, 0, 0, 0, 0, 0);
  }
  const int face = pb->add(GCO_FACE, f, 'g');
  for (int e : edges) static_cast<gco::edge*>(pb->b.slots[e].record)->faceid[0] = face;
  for (int i = 0; i < 4; ++i) {
    auto* vx = static_cast<gco::vertex*>(pb->b.slots[verts[i]].record);
    vx->ncurves = 2;
    vx->edgelist = new int32_t[2]{edges[i], edges[(i + 3) % 4]};
  }
  return face;
}

int offset_of(prim_block* pb, int base, double o1, double o2) {
  gco::feature_info* fi = create_feature_info(0);
  const int id = add_psol(pb, 12, create_pofst(2600, fi, base, o1, "o1", o2, "o2"));
  free_feature_info(&fi);
  return id;
}

// The flat psurface [0, 2] x [0, 3] in z = 0 (bilinear, one span).
int flat_surface(prim_block* pb) {
  const double pts[16] = {0, 0, 0, 1, 2, 0, 0, 1, 0, 3, 0, 1, 2, 3, 0, 1};
  const double k[2] = {0, 1}, origin[3] = {0, 0, 0};
  return pb->add(GCO_PSURFACE, create_psurface(802, 1, 1, 2, 2, pts, 0.0, k, k, origin, 0, 0, 0, 0, 0, 0, 0), 'g');
}

int project_of(prim_block* pb, int base, const double dir[3], const double frame[9]) {
  gco::feature_info* fi = create_feature_info(0);
  const int id = add_psol(pb, 13, create_pproj(2600, fi, base, dir, frame));
  free_feature_info(&fi);
  return id;
}

// A primitive case: builds its primitive (and what it names) into the block, gives its
// closed form.
struct prim_case {
  const char* name;
  std::function<int(prim_block*, closed_form*)> build;
};

// Each case in a part of its own, written and read back: the primitive logged with its
// C4X id, no error, and one solid, of the case's closed form.
void run_cases(PrimitiveRoundTrip* t, const std::vector<prim_case>& cases) {
  for (const prim_case& c : cases) {
    SCOPED_TRACE(c.name);
    prim_block pb;
    pb.point(0);
    closed_form form{};
    const int id = c.build(&pb, &form);
    ASSERT_GT(id, 0);
    gco_block back;
    std::string wlog;
    const size_t before = t->run_log().size();
    const std::vector<int> solids = t->write_and_read(&pb.b, c.name, &back, &wlog);
    wlog.erase(0, before);
    EXPECT_NE(wlog.find("gco id " + std::to_string(id) + " C4X id "), std::string::npos) << wlog;
    EXPECT_EQ(wlog.find("rror"), std::string::npos) << wlog;
    EXPECT_EQ(solids.size(), 1u) << wlog;
    if (solids.size() == 1) expect_closed_form(&back, solids[0], form, t->prec());
    free_gco_block(&back);
  }
}

}  // namespace

namespace {

// The cube [0, a]^3 as an fsol of six quadrilateral facets with outward normals.
gco::fsol* cube_fsol(double a) {
  gco::fsol* f = create_fsol(2851, 8, 6);
  for (int v = 0; v < 8; ++v) {
    f->points[3 * v] = a * (v & 1);
    f->points[3 * v + 1] = a * (v >> 1 & 1);
    f->points[3 * v + 2] = a * (v >> 2 & 1);
  }
  const int32_t loops[6][5] = {{4, 0, 2, 3, 1}, {4, 4, 5, 7, 6}, {4, 0, 1, 5, 4},
                               {4, 2, 6, 7, 3}, {4, 0, 4, 6, 2}, {4, 1, 3, 7, 5}};
  const double normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    set_facet_loops(&f->facets[i].loops, &f->facets[i].loops_len, 5, loops[i]);
    f->facets[i].nloops = 1;
    for (int k = 0; k < 3; ++k) f->facets[i].normal[k] = normals[i][k];
  }
  return f;
}

// Kinds 6 and 9: revolved profiles (Pappus: area x 2 pi x the centroid's radius, times
// the turn's share) and pyramids (base area x height / 3).
std::vector<prim_case> vase_and_pyramid_cases() {
  const double whole = 2 * kPi;
  const auto square = [](double rho, double h) { return std::fmax(std::fabs(rho - 6) - 1, std::fabs(h - 1) - 1); };
  const auto square_loop = [](prim_block* pb) {
    return std::vector<int>{profile_line(pb, 5, 0, 7, 0), profile_line(pb, 7, 0, 7, 2),
                            profile_line(pb, 7, 2, 5, 2), profile_line(pb, 5, 2, 5, 0)};
  };
  static const double U[3] = {0.6, 0.8, 0}, V[3] = {-0.8, 0.6, 0};
  return {
      {"vase_half_disc_whole_turn",
       [=](prim_block* pb, closed_form* f) {
         const std::vector<int> loop = {profile_arc(pb, 6, 1, 1, -kPi / 2, kPi / 2), profile_line(pb, 6, 2, 6, 0)};
         *f = {2 * kPi * (kPi / 2) * (6 + 4 / (3 * kPi)),
               revolved(kO, [](double rho, double h) { return std::fmax(std::hypot(rho - 6, h - 1) - 1, 6 - rho); }, 0, whole),
               7};
         return vase(pb, loop, true, 0, whole);
       }},
      {"vase_square_quarter_turn",
       [=](prim_block* pb, closed_form* f) {
         *f = {4 * 6 * kPi / 2, revolved(kO, square, 0.3, 0.3 + kPi / 2), 7};
         return vase(pb, square_loop(pb), true, 0.3, 0.3 + kPi / 2);
       }},
      {"vase_square_wide_turn",
       [=](prim_block* pb, closed_form* f) {
         *f = {4 * 6 * 1.5 * kPi, revolved(kO, square, 0, 1.5 * kPi), 7};
         return vase(pb, square_loop(pb), true, 0, 1.5 * kPi);
       }},
      {"vase_open_chain_cone",  // the line from the axis closed along it: a cone, apex down
       [=](prim_block* pb, closed_form* f) {
         *f = {9 * kPi,
               revolved(kO, [](double rho, double h) { return std::fmax((rho - h) / std::sqrt(2.0), h - 3); }, 0, whole),
               3};
         return vase(pb, {profile_line(pb, 0, 0, 3, 3)}, false, 0, whole);
       }},
      {"pyramid_square_of_strings",
       [=](prim_block* pb, closed_form* f) {
         double A[3];
         for (int k = 0; k < 3; ++k) A[k] = kO[k] + 0.5 * U[k] + 1.5 * V[k] + (k == 2 ? 4.0 : 0.0);
         std::vector<std::array<double, 3>> c;
         const int id = pyramid(pb, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, false, U, V, A, &c);
         *f = {4.0 * 4.0 / 3.0, pyramid_shape(c, A), 4};
         return id;
       }},
      {"pyramid_triangle_of_pcurves_apex_below",
       [=](prim_block* pb, closed_form* f) {
         double A[3];
         for (int k = 0; k < 3; ++k) A[k] = kO[k] + U[k] + V[k] - (k == 2 ? 2.0 : 0.0);
         std::vector<std::array<double, 3>> c;
         const int id = pyramid(pb, {{0, 0}, {3, 0}, {0, 3}}, true, U, V, A, &c);
         *f = {4.5 * 2.0 / 3.0, pyramid_shape(c, A), 3};
         return id;
       }},
  };
}

// Kinds 11 to 13 and 15: solids built on, or standing for, another entity of the part.
std::vector<prim_case> other_entity_cases() {
  static const double origin[3] = {0, 0, 0};
  return {
      {"close_tube",
       [=](prim_block* pb, closed_form* f) {
         *f = {kPi * 4 * 3,
               revolved(origin, [](double rho, double h) { return std::fmax(rho - 2, std::fabs(h - 1.5) - 1.5); }, 0, 2 * kPi),
               3};
         return close_tube(pb, 2, 3);
       }},
      {"close_patch",  // a quadratic arch over [0, 2] x [0, 1], closed by planar sides
       [=](prim_block* pb, closed_form* f) {
         const double h = 1.5;
         *f = {2.0 / 3.0 * 2 * (h / 2),
               [h](const double* P) {
                 return std::fmax(std::fmax(-P[2], P[2] - P[0] * (2 - P[0]) * h / 2), std::fmax(-P[1], P[1] - 1));
               },
               2};
         return close_patch(pb, h);
       }},
      {"offset_face",
       [=](prim_block* pb, closed_form* f) {
         const double lo[3] = {0, 0, -0.25}, hi[3] = {2, 2, 0.5};
         *f = {3.0, box_shape(lo, hi), 2};
         return offset_of(pb, square_face(pb, 2), -0.25, 0.5);
       }},
      {"offset_psurface",
       [=](prim_block* pb, closed_form* f) {
         const double lo[3] = {0, 0, 0}, hi[3] = {2, 3, 0.5};
         *f = {3.0, box_shape(lo, hi), 3};
         return offset_of(pb, flat_surface(pb), 0.0, 0.5);
       }},
      {"projected_face",  // the square along (0.3, 0, -1) onto z = -2
       [=](prim_block* pb, closed_form* f) {
         const double dir[3] = {0.3, 0, -1}, frame[9] = {0, 0, -2, 1, 0, 0, 0, 1, 0};
         *f = {8.0,
               convex({{{0, 0, 0}, {0, 0, 1}},
                       {{0, 0, -2}, {0, 0, -1}},
                       {{0, 0, 0}, {0, -1, 0}},
                       {{0, 2, 0}, {0, 1, 0}},
                       {{0, 0, 0}, {-1, 0, -0.3}},
                       {{2, 0, 0}, {1, 0, 0.3}}}),
               2};
         return project_of(pb, square_face(pb, 2), dir, frame);
       }},
      {"isolated_solid",  // the fsol it names, written once, by the primitive
       [=](prim_block* pb, closed_form* f) {
         const double lo[3] = {0, 0, 0}, hi[3] = {2, 2, 2};
         *f = {8.0, box_shape(lo, hi), 2};
         const int fs = pb->add(GCO_FSOL, cube_fsol(2), 'g');
         gco::psol* p = create_psol(2600, 15);
         p->prim_id = fs;
         return pb->add(GCO_PSOL, p);
       }},
  };
}

TEST_P(PrimitiveRoundTrip, VaseAndPyramidKeepTheirClosedForms) { run_cases(this, vase_and_pyramid_cases()); }

TEST_P(PrimitiveRoundTrip, SolidsOfOtherEntitiesKeepTheirClosedForms) { run_cases(this, other_entity_cases()); }

// Every case above in one part, in turn; each case's primitive follows its own entities.
// [out] forms: the closed forms in that order (may be null).
void build_all_cases(prim_block* pb, std::vector<closed_form>* forms) {
  pb->point(0);
  for (const std::vector<prim_case>& list : {vase_and_pyramid_cases(), other_entity_cases()})
    for (const prim_case& c : list) {
      closed_form f{};
      c.build(pb, &f);
      if (forms) forms->push_back(f);
    }
}

void seed_built_primitives(prim_block* pb) { build_all_cases(pb, nullptr); }

// The seed through the GCO reader, the write leg and the part reader: its solids in order,
// each of its closed-form volume (the geometry is sampled by the tests above).
TEST_P(PrimitiveRoundTrip, BuiltKindsSeedComesBackAsSolids) {
  std::vector<closed_form> forms;
  {
    prim_block pb;
    build_all_cases(&pb, &forms);
  }
  gco_block in;
  ASSERT_GT(read_gco_file((kSeeds + "writer_built_primitives.gco").c_str(), &in), 0) << run_log();
  gco_block back;
  std::string wlog;
  const std::vector<int> solids = write_and_read(&in, "built_seed", &back, &wlog);
  EXPECT_EQ(wlog.find("rror"), std::string::npos) << wlog;
  ASSERT_EQ(solids.size(), forms.size()) << wlog;
  const double tol = prec() == 2 ? 1e-6 : 1e-4;
  for (size_t k = 0; k < solids.size(); ++k) {
    SCOPED_TRACE(k);
    TopoDS_Shape shape;
    std::string why;
    ASSERT_EQ(occtbrep::to_occt_shape(&back, solids[k], 1e-7, &shape, &why), 0) << why;
    EXPECT_NEAR(occtbrep::occt_volume(shape), forms[k].volume, tol * forms[k].volume);
  }
  free_gco_block(&back);
  free_gco_block(&in);
}

}  // namespace

namespace {

// A value that is no number in a primitive's record (a profile arc's centre, a pyramid's
// apex, a torus radius, a box size) passes every tolerance check; the primitive is refused
// before anything is written rather than written as a solid of such points.
TEST(PrimitiveWriter, ValuesThatAreNoNumberAreRefused) {
  write_fixture::scratch_part part(2);
  ASSERT_TRUE(part.ok);
  const double nan = std::nan("");
  prim_block pb;
  pb.point(0);
  const int arc = profile_arc(&pb, 6, 1, 1, -kPi / 2, kPi / 2);
  static_cast<gco::conic*>(pb.b.slots[arc].record)->vertex[1] = nan;
  const int vase_id = vase(&pb, {arc, profile_line(&pb, 6, 2, 6, 0)}, true, 0, 2 * kPi);
  const double U[3] = {1, 0, 0}, V[3] = {0, 1, 0}, apex[3] = {1, nan, 4};
  std::vector<std::array<double, 3>> corners;
  const int pyramid_id = pyramid(&pb, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, false, U, V, apex, &corners);
  const int torus_id = pb.rotational(5, kO, kA, kR, nan);
  const double sizes[3] = {10, nan, 2};
  const int box_id = pb.box(kO, sizes);
  for (const int id : {vase_id, pyramid_id, torus_id, box_id}) {
    SCOPED_TRACE(static_cast<const gco::psol*>(pb.b.slots[id].record)->kind);
    run_log_capture cap;
    expect_refused(pb, part, id);
    if (id == vase_id) {
      EXPECT_TRUE(cap.has("Primitive gco id " + std::to_string(id) + " gave a vertex that is not a finite point\n"))
          << cap.str();
    }
  }
}

}  // namespace

// End to end: one GCO file holding an entity of every kind the REZUR writer writes (points,
// an axis system, lines, conics, curves, planes, surfaces, swept surfaces, B-rep, open and
// facetted solids, primitive solids and a CSG solid, texts, dimensions with their datums,
// hatches) through the built lumbra, then the part read back with read_rezur_part: every
// written kind comes back as the writer's round-trip table says, on the same geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "brep/shapes/primitives_brep.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "gco/block.h"
#include "gco/block_copy.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/comp_crv.h"
#include "gco/records/cst.h"
#include "gco/records/dimension2.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/material.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/rsurface.h"
#include "gco/records/string.h"
#include "gco/records/text.h"
#include "gco/records/vertex.h"
#include "gco/records/xhatch.h"
#include "support/entity_block.h"
#include "support/layout_check.h"
#include "support/lumbra_fixture.h"
#include "support/occt_brep.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/committed_bytes.h"
#include "testsupport/run_log_capture.h"

namespace {

const std::string kSeeds = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_rezur/";
const char* const kEveryKind = "writer_every_kind.gco";

// The writer tests' seeds the file is made of. The dimensions come first: their datums and
// hatch name entities by slot id, the block copy keeps slot ids as they are (the seeds share
// some), and an entity named by slot id is the first slot of that id.
const char* const kParts[] = {"writer_dimensions.gco", "points.gco", "writer_entities.gco", "writer_solids.gco",
                              "writer_primitives.gco"};

// The block of every kind: the seeds one after the other, then a B-rep box, a text and a
// ruled surface (which no seed holds). 0, or -1.
int every_kind_block(gco_block* out) {
  for (const char* part : kParts) {
    gco_block in;
    const int n = read_gco_file((kSeeds + part).c_str(), &in);
    const int r = n > 0 ? copy_gco_block(&in, out) : -1;
    free_gco_block(&in);
    if (r != 0) return -1;
  }
  // A sound B-rep box, 3 x 4 x 5 at (20, 0, 0), beside the seeds' topology fixtures.
  gco_block box;
  const double o[3] = {20, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, sizes[3] = {3, 4, 5};
  entity_header* h = create_entity_header(600, GCO_BSOLID, 5, 'm', 'y', 'y', 'n');
  const int built = build_box_brep(h, 777, o, x, y, z, sizes, &box) == 0 ? copy_gco_block(&box, out) : -1;
  free_entity_header(&h);
  free_gco_block(&box);
  if (built != 0) return -1;
  gco::text* t = create_text(500, 0, 1, 2, 3, 'l', 'b', 0, 'n', 5, 0, 0, 2, 0, 1.5, 1, 2, "full_leroy");
  const int32_t line[3] = {72, 105, 96};
  add_text_line(t, 3, line);
  for (int r = 0; r < 3; ++r) t->orient[r][r] = 1;
  if (grow_gco_block(out, 2) != 0) return -1;
  auto add = [&](int type, void* record) {
    gco_slot& s = out->slots[out->count];
    s.id = 900 + out->count++;
    s.header = create_entity_header(600, type, 3, 'm', 'y', 'y', 'n');
    s.record = record;
  };
  add(GCO_TEXT, t);
  add(GCO_RSURFACE, create_rsurface(-1));
  return 0;
}

std::vector<unsigned char> file_bytes(const std::string& path) {
  const std::string text = testsupport::read_file(path);
  return std::vector<unsigned char>(text.begin(), text.end());
}

// Builds the seed's block, writes it and compares the bytes with the committed file (written
// there instead under REZUR_WRITE_SAMPLE=1).
void expect_seed_is_committed(int (*build)(gco_block*), const char* name) {
  testsupport::scratch_dir tmp;
  gco_block b;
  ASSERT_EQ(build(&b), 0);
  const std::string path = tmp.file(name);
  {
    testsupport::run_log_capture log;
    ASSERT_EQ(write_gco_file(path.c_str(), GCO_FORM_BINARY, b.slots, b.count), 0) << log.str();
  }
  free_gco_block(&b);
  std::vector<unsigned char> committed;
  ASSERT_EQ(rezur_fixture::read_committed_bytes(kSeeds + name, file_bytes(path), &committed), 0);
  EXPECT_EQ(committed, file_bytes(path)) << "regenerate with REZUR_WRITE_SAMPLE=1";
}

TEST(EveryKindSeed, FileIsMadeOfTheWritersSeeds) {
  expect_seed_is_committed(every_kind_block, kEveryKind);
}

const char* const kPassedOver = "writer_passed_over.gco";

// Kinds the REZUR writer has no entity for, beside a point and two lines: a constrained
// point set (one block of code 112: two vectors and a curve value), a composite curve of
// the two lines, a second-form facetted solid and a material. Slot ids are not gco ids.
int passed_over_block(gco_block* out) {
  if (grow_gco_block(out, 8) != 0) return -1;
  auto add = [&](int type, void* record) {
    gco_slot& s = out->slots[out->count];
    s.id = 500 + 7 * out->count;
    s.header = create_entity_header(600, type, 2, 'm', 'y', 'y', 'n');
    s.record = record;
    return out->count++;
  };
  add(GCO_POINT, create_point(100, 1, 2, 3));
  const double l1[6] = {0, 0, 0, 4, 0, 0}, l2[6] = {4, 0, 0, 4, 3, 0};
  const int a = add(GCO_STRING, create_string({gco::string_item{300, 2, l1}}));
  const int b = add(GCO_STRING, create_string({gco::string_item{300, 2, l2}}));
  gco::cst* c = new gco::cst();
  c->num_points = 1;
  c->cst_pt_blk = new gco::cst_point_block[1];
  c->cst_pt_blk[0].constraints = 112;
  c->cst_pt_blk[0].cst_vec = new double[6]{1, 0, 0, 0, 1, 0};
  c->cst_pt_blk[0].cst_crv = new double[1]{0.5};
  add(GCO_CST, c);
  const int32_t ids[2] = {out->slots[a].id, out->slots[b].id}, dirs[2] = {1, 1}, cont[2] = {0, 0};
  add(GCO_COMP_CRV, create_comp_crv(3700, 2, ids, dirs, cont, 0, 0.001));
  gco::fsol2* f = create_fsol2(2861, 3, 1);
  const double pts[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::copy(pts, pts + 9, f->points);
  for (int i = 0; i < 3; ++i) f->normals[3 * i + 2] = 1;
  const int32_t loop[4] = {3, 0, 1, 2};
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 4, loop);
  f->facets[0].shape = 2;
  f->facets[0].nloops = 1;
  add(GCO_FSOL2, f);
  const double density[1] = {7.85};
  gco::material_parameter* p[1] = {create_material_parameter(3601, 'k', 99991010, "DENSITY", 'd', 1, density)};
  add(GCO_MATERIAL, create_material(3502, "Steel", "Metals", 3, 1, p, 0, nullptr));
  return 0;
}

TEST(EveryKindSeed, PassedOverKindsAreASeed) {
  expect_seed_is_committed(passed_over_block, kPassedOver);
}

constexpr double kPi = 3.14159265358979323846;

// Volume of a primitive of the primitives seed by its closed form: the torus (kind 5) of
// radii R = radius1 and r = radius2, the 10 x 5 x 2 box (kind 2), the straight pipe of
// radius 0.5 along a path of length 5 (kind 7) and spheres (kind 1) of radius radius2.
double primitive_volume(const gco::psol* p) {
  const auto* rot = static_cast<const gco::prot*>(p->prim);
  switch (p->kind) {
    case 1: return 4.0 / 3.0 * kPi * rot->radius2 * rot->radius2 * rot->radius2;
    case 2: return 10.0 * 5.0 * 2.0;
    case 5: return 2.0 * kPi * kPi * rot->radius1 * rot->radius2 * rot->radius2;
    case 7: return kPi * 0.25 * 5.0;
    default: return -1.0;
  }
}

const double* origin_shift(const gco_slot& s) {
  if (s.header->type != GCO_PCURVE) return nullptr;
  const auto* pc = static_cast<const gco::pcurve*>(s.record);
  return pc->kind == 's' || pc->kind == 'z' ? pc->origin : nullptr;
}

bool is_curve(int type) { return type == GCO_STRING || type == GCO_CONIC || type == GCO_PCURVE; }
bool is_surface(int type) {
  return type == GCO_PLANE || type == GCO_PSURFACE || type == GCO_SREVOLUTION || type == GCO_TCYLINDER ||
         type == GCO_RSURFACE;
}

// gco id -> C4X id of every written entity: the writer's "gco id %d C4X id %d" lines and
// the primitive solid lines "gco id %d CATIA id %d C4X id %d".
std::map<int, int> logged_ids(const std::string& log) {
  std::map<int, int> ids = write_fixture::logged_c4x_ids(log);
  for (size_t at = log.find("gco id "); at != std::string::npos; at = log.find("gco id ", at + 1)) {
    int g = 0, other = 0, c = 0;
    if (std::sscanf(log.c_str() + at, "gco id %d CATIA id %d C4X id %d", &g, &other, &c) == 3) ids[g] = c;
  }
  return ids;
}

// The faces, surfaces, edges, curves and vertices of the solid (gco ids).
std::set<int> pieces_of(const gco_block& b, int solid) {
  std::set<int> out;
  const auto* s = static_cast<const gco::bsolid*>(b.slots[solid].record);
  auto live = [&](int id) { return id >= 0 && id < b.count && b.slots[id].header && b.slots[id].record; };
  for (int i = 0; i < bsolid_face_count(s); ++i) {
    const int f = s->faceid[i];
    if (!live(f) || b.slots[f].header->type != GCO_FACE) continue;
    out.insert(f);
    const auto* face = static_cast<const gco::face*>(b.slots[f].record);
    out.insert(face->surfid);
    for (int u = 0; face->edgeptr && u < face_edge_use_count(face); ++u) {
      const int e = face->edgeptr[u];
      if (e < 0) out.insert(-e);
      if (e <= 0 || !live(e) || b.slots[e].header->type != GCO_EDGE) continue;
      const auto* edge = static_cast<const gco::edge*>(b.slots[e].record);
      out.insert({e, edge->curvid, edge->vertid[0], edge->vertid[1]});
    }
  }
  return out;
}

// The gco id of the slot whose id is id; -1 when none.
int index_of_id(const gco_block& b, int id) {
  for (int i = 0; i < b.count; ++i)
    if (b.slots[i].header && b.slots[i].id == id) return i;
  return -1;
}

class LumbraEveryKind : public rezur_test::rezur_read_test {
 protected:
  void TearDown() override {
    free_gco_block(&in);
    rezur_read_test::TearDown();
  }
  double tol(double size) const { return (prec() == 2 ? 1e-9 : 1e-4) * std::max(1.0, size); }
  // The read-back solid's Open CASCADE shape.
  TopoDS_Shape shape_of(int slot) {
    TopoDS_Shape shape;
    std::string why;
    EXPECT_EQ(occtbrep::to_occt_shape(&block, slot, 1e-7, &shape, &why), 0) << why;
    return shape;
  }
  // Runs the built lumbra on file in this precision, confirm 1, and holds it to a clean run.
  lumbra_fixture::lumbra_run run_clean(const std::string& file) {
    std::vector<std::string> args = {file, folder(), "confirm", "1"};
    if (prec() == 1) args.push_back("single");
    lumbra_fixture::lumbra_run r = lumbra_fixture::run_lumbra(dir, args);
    EXPECT_EQ(r.run.exit_code, 0) << r.log;
    EXPECT_EQ(testsupport::read_lines(dir.file("qv_confirm1")), std::vector<std::string>{"0"}) << r.log;
    EXPECT_TRUE(lumbra_fixture::has(r.log, "REZUR file successfully created")) << r.log;
    EXPECT_FALSE(lumbra_fixture::has(r.log, "Error")) << r.log;
    return r;
  }
  gco_block in;
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, LumbraEveryKind, ::testing::Values(1, 2),
                         testsupport::precision_name);

TEST_P(LumbraEveryKind, EveryKindComesBackAsTheTableSays) {
  const std::string file = kSeeds + kEveryKind;
  ASSERT_GT(read_gco_file(file.c_str(), &in), 0) << run_log();
  const lumbra_fixture::lumbra_run r = run_clean(file);
  ASSERT_EQ(r.run.exit_code, 0);
  EXPECT_FALSE(lumbra_fixture::has(r.log, "Warning")) << r.log;
  // The CSG solid's operations went to its history file.
  EXPECT_TRUE(lumbra_fixture::has(testsupport::read_file(folder() + "/_bcd/csghist"), "SUBTRACT"));
  write_fixture::layout_expect layout;
  layout.precision = prec();
  EXPECT_EQ(write_fixture::check_part_layout(folder(), layout), "");
  entity_mask[MASK_DRAW] = 1;  // the reader reads drawing entities only when asked
  ASSERT_EQ(read_rezur_part(folder().c_str(), &block), 0) << run_log();

  const std::map<int, int> c4x = logged_ids(r.log);
  const auto& kinds = write_fixture::round_trip_kinds();
  std::set<int> kinds_met;
  // The seeds' three-face lune is a topology fixture whose edge curves do not end at its
  // vertices: the preparation mends it, so only its face count is compared. It is the
  // B-rep solid of fewer than six faces.
  std::set<int> lune;
  int boxes = 0;
  for (int g = 0; g < in.count; ++g)
    if (in.slots[g].header && in.slots[g].header->type == GCO_BSOLID) {
      if (bsolid_face_count(static_cast<const gco::bsolid*>(in.slots[g].record)) < 6) {
        lune = pieces_of(in, g);
        lune.insert(g);
      } else {
        ++boxes;
      }
    }
  ASSERT_FALSE(lune.empty());
  ASSERT_EQ(boxes, 1);
  int solids_measured = 0;
  for (int g = 0; g < in.count; ++g) {
    const gco_slot& s = in.slots[g];
    if (!s.header || !s.record) continue;
    const int type = s.header->type;
    const auto row = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.written_type == type; });
    // A member of another entity (a solid's face, edge or vertex, a pipe's path) is checked
    // with its entity, or below when it is written on its own.
    const bool member = s.header->subordinate == 'g';
    if (row == kinds.end()) {
      EXPECT_TRUE(member || type == GCO_VERTEX || type == GCO_EDGE || type == GCO_FACE) << "no row for type " << type;
    }
    SCOPED_TRACE("gco id " + std::to_string(g) + " type " + std::to_string(type));
    const auto id = c4x.find(g);
    const int k = id == c4x.end() ? -1 : write_fixture::read_slot_of(block, id->second);
    if (row != kinds.end() && !member) {
      SCOPED_TRACE(row->known_difference);
      // The preparation makes a ruled surface a B-spline surface before the writer sees it.
      const int want = type == GCO_RSURFACE ? GCO_PSURFACE : row->read_type;
      if (want < 0) {
        EXPECT_LT(k, 0);
      } else {
        ASSERT_GE(k, 0) << r.log;
        const bool pattern = type == GCO_DIMENSION2 && static_cast<const gco::dimension2*>(s.record)->dim_type == 17;
        EXPECT_EQ(block.slots[k].header->type, pattern ? GCO_XHATCH : want);
      }
      kinds_met.insert(type);
    }
    if (k < 0 || (lune.count(g) && type != GCO_BSOLID)) continue;
    // The geometry it reads back onto, sampled.
    const int back = block.slots[k].header->type;
    if (type == GCO_POINT || type == GCO_VERTEX) {
      const double* p = type == GCO_POINT ? &static_cast<const gco::point*>(s.record)->x
                                          : static_cast<const gco::vertex*>(s.record)->org;
      const double* q = back == GCO_POINT ? &static_cast<const gco::point*>(block.slots[k].record)->x
                                          : static_cast<const gco::vertex*>(block.slots[k].record)->org;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(q[c], p[c], tol(std::fabs(p[c])));
    } else if (is_curve(type)) {
      EXPECT_LE(write_fixture::curve_gap(&in, g, &block, k, origin_shift(s)), tol(10));
    } else if (is_surface(type)) {
      EXPECT_LE(write_fixture::surface_gap(&in, g, &block, k), tol(10));
    } else if (type == GCO_PSOL) {
      const double v = primitive_volume(static_cast<const gco::psol*>(s.record));
      ASSERT_GT(v, 0.0);
      EXPECT_NEAR(occtbrep::occt_volume(shape_of(k)), v, 1e-6 * v);
      ++solids_measured;
    } else if (type == GCO_FSOL) {
      // The seed's unit tetrahedron.
      EXPECT_NEAR(occtbrep::occt_volume(shape_of(k)), 1.0 / 6.0, tol(1) / 6.0);
      ++solids_measured;
    } else if (type == GCO_OSOLID) {
      // The seed's 10 x 10 square sheet.
      EXPECT_NEAR(occtbrep::occt_area(shape_of(k)), 100.0, 1e-6);
      ++solids_measured;
    } else if (type == GCO_BSOLID) {
      const auto* a = static_cast<const gco::bsolid*>(s.record);
      const auto* b = static_cast<const gco::bsolid*>(block.slots[k].record);
      EXPECT_EQ(bsolid_face_count(b), bsolid_face_count(a));
      if (!lune.count(g)) {
        // The 3 x 4 x 5 box.
        EXPECT_NEAR(occtbrep::occt_volume(shape_of(k)), 60.0, 1e-6 * 60.0);
        ++solids_measured;
      }
    } else if (type == GCO_TEXT) {
      const auto* t = static_cast<const gco::text*>(s.record);
      const auto* d = static_cast<const gco::dimension2*>(block.slots[k].record);
      ASSERT_EQ(d->dim_type, 9);
      std::vector<int> want(t->string[0].gco_chars, t->string[0].gco_chars + t->string[0].nchars), got;
      for (int i = 0; i < d->ntext; ++i)
        for (int j = 0; j < d->text[i]->nstxt; ++j)
          for (int c = 0; d->text[i]->stxt[j]->string && c < d->text[i]->stxt[j]->string->nchars; ++c)
            got.push_back(d->text[i]->stxt[j]->string->gco_chars[c]);
      EXPECT_EQ(got, want);
    } else if (type == GCO_DIMENSION2 && back == GCO_DIMENSION2) {
      const auto* a = static_cast<const gco::dimension2*>(s.record);
      const auto* b = static_cast<const gco::dimension2*>(block.slots[k].record);
      EXPECT_EQ(b->dim_type, a->dim_type);
      // Datums name the read-back entities of the ones written.
      for (int i = 0; a->associative == 'y' && i < a->ndatum; ++i) {
        ASSERT_LT(i, b->ndatum);
        const auto wd = c4x.find(index_of_id(in, a->datum[i]->he_id));
        ASSERT_NE(wd, c4x.end());
        const int rd = write_fixture::read_slot_of(block, wd->second);
        ASSERT_GE(rd, 0);
        EXPECT_EQ(b->datum[i]->he_id, block.slots[rd].id);
      }
    } else if (type == GCO_XHATCH) {
      const auto* a = static_cast<const gco::xhatch*>(s.record);
      const auto* b = static_cast<const gco::xhatch*>(block.slots[k].record);
      ASSERT_EQ(b->nlines, a->nlines);
      for (int i = 0; i < a->nlines; ++i) {
        EXPECT_NEAR(b->lines[i]->start.x, a->lines[i]->start.x, 1e-5);
        EXPECT_NEAR(b->lines[i]->start.y, a->lines[i]->start.y, 1e-5);
        EXPECT_NEAR(b->lines[i]->end.x, a->lines[i]->end.x, 1e-5);
        EXPECT_NEAR(b->lines[i]->end.y, a->lines[i]->end.y, 1e-5);
      }
    }
  }
  // Box, sheet, facetted solid, four primitives and the CSG solid's two operands.
  EXPECT_EQ(solids_measured, 8);
  // The file holds every kind of the table, and every row is met.
  for (const auto& kind : kinds) EXPECT_EQ(kinds_met.count(kind.written_type), 1u) << kind.known_difference;
}

// Kinds without a REZUR entity are passed over: the run succeeds, the point and lines
// come back, and nothing of the other kinds.
TEST_P(LumbraEveryKind, KindsWithoutAnEntityArePassedOver) {
  const std::string file = kSeeds + kPassedOver;
  const lumbra_fixture::lumbra_run r = run_clean(file);
  ASSERT_EQ(r.run.exit_code, 0);
  ASSERT_EQ(read_rezur_part(folder().c_str(), &block), 0) << run_log();
  std::map<int, int> read;
  for (int i = 0; i < block.count; ++i)
    if (block.slots[i].header && block.slots[i].record) ++read[block.slots[i].header->type];
  EXPECT_EQ(read[GCO_POINT], 1);
  EXPECT_EQ(read[GCO_STRING], 2);
  for (int type : {GCO_CST, GCO_COMP_CRV, GCO_FSOL2, GCO_MATERIAL}) EXPECT_EQ(read.count(type), 0u) << type;
  const std::map<int, int> c4x = logged_ids(r.log);
  for (int g : {3, 4, 5, 6}) EXPECT_EQ(c4x.count(g), 0u) << g;
}

}  // namespace

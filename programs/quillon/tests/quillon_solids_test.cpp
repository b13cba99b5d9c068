// Solids through the whole chain: a GCO file of B-rep solids and a sheet goes through the
// built dresk (its solids through the built kestrow371) into a part, and the built quillon
// reads that part back into a GCO file. The bodies kestrow made come back as B-rep solids:
// their topology counts, every face sampled against the closed form it came from, and with
// mprops their volume and area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/typed_attributes.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/solid_fixtures.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::scratch_dir;

constexpr double kPi = 3.14159265358979323846;
constexpr int kMpropsCode = 80001;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The closed form a face came from: a plane n.p = d, or the cylinder x^2 + y^2 = r^2 about z;
// either within the box lo..hi.
struct closed_surface {
  bool cylinder;
  double n[3];
  double d;  // plane offset or cylinder radius
  double lo[3], hi[3];
  double distance(const double* p) const {
    if (cylinder) return std::fabs(std::hypot(p[0], p[1]) - d);
    return std::fabs(n[0] * p[0] + n[1] * p[1] + n[2] * p[2] - d);
  }
  bool inside(const double* p, double tol) const {
    for (int k = 0; k < 3; ++k)
      if (p[k] < lo[k] - tol || p[k] > hi[k] + tol) return false;
    return true;
  }
};

std::vector<closed_surface> block_faces(double x, double y, double z) {
  std::vector<closed_surface> s;
  const double size[3] = {x, y, z};
  for (int a = 0; a < 3; ++a)
    for (double off : {0.0, size[a]}) {
      closed_surface f{false, {0, 0, 0}, off, {0, 0, 0}, {x, y, z}};
      f.n[a] = 1.0;
      f.lo[a] = f.hi[a] = off;
      s.push_back(f);
    }
  return s;
}

std::vector<closed_surface> cylinder_faces(double r, double h) {
  // A disc's uv box reaches past the disc: its grid is held to the plane alone.
  const double far = 1e6;
  return {{true, {0, 0, 1}, r, {-r, -r, 0}, {r, r, h}},
          {false, {0, 0, 1}, 0.0, {-far, -far, 0}, {far, far, 0}},
          {false, {0, 0, 1}, h, {-far, -far, h}, {far, far, h}}};
}

struct program_log {
  testsupport::program_run run;
  std::string log;
};

std::vector<std::string> chain_environment(const scratch_dir& tmp) {
  return testsupport::scratch_environment(tmp.path, {"P_SCHEMA=" + tmp.path});
}

// Writes `block` as a GCO file and runs dresk on it into <tmp>/part.prt.
program_log run_dresk(const scratch_dir& tmp, gco_block* block) {
  const std::string in = tmp.file("in.gco");
  EXPECT_EQ(write_gco_file(in.c_str(), 0, block->slots, block->count), 0);
  program_log r;
  r.run = testsupport::run_program(std::string(CAD_BIN_DIR) + "/dresk",
                                   {in, tmp.file("part.prt"), "progress_file", tmp.file("dresk.log")},
                                   chain_environment(tmp), tmp.path);
  r.log = read_file(tmp.file("dresk.log"));
  return r;
}

// Runs quillon on <tmp>/part.prt into <tmp>/<out> with the keywords.
program_log run_quillon(const scratch_dir& tmp, const std::string& out,
                        const std::vector<std::string>& keywords) {
  std::vector<std::string> args = {tmp.file("part.prt"), tmp.file(out), "progress_file",
                                   tmp.file(out + ".log")};
  args.insert(args.end(), keywords.begin(), keywords.end());
  program_log r;
  r.run = testsupport::run_program(std::string(CAD_BIN_DIR) + "/quillon", args, chain_environment(tmp),
                                   tmp.path);
  r.log = read_file(tmp.file(out + ".log"));
  return r;
}

int type_of(const gco_block& b, int id) {
  return id >= 0 && id < b.count && b.slots[id].header ? b.slots[id].header->type : -1;
}

// Faces, distinct edges and distinct vertices of solid `id`.
struct topology {
  int faces = 0, edges = 0, vertices = 0;
};
topology topology_of(const gco_block& b, int id) {
  topology t;
  const auto* s = static_cast<const gco::bsolid*>(b.slots[id].record);
  std::vector<int> edges, vertices;
  for (int i = 0; i < bsolid_face_count(s); ++i) {
    const int fid = s->faceid[i];
    if (type_of(b, fid) != GCO_FACE) continue;
    ++t.faces;
    const auto* f = static_cast<const gco::face*>(b.slots[fid].record);
    for (int k = 0; k < face_edge_use_count(f); ++k) {
      const int e = f->edgeptr[k];
      if (type_of(b, e) != GCO_EDGE) continue;
      edges.push_back(e);
      const auto* er = static_cast<const gco::edge*>(b.slots[e].record);
      for (int v : {er->vertid[0], er->vertid[1]}) vertices.push_back(v);
    }
  }
  for (auto* v : {&edges, &vertices}) {
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
  }
  t.edges = (int)edges.size();
  t.vertices = (int)vertices.size();
  return t;
}

// Samples a 5 x 5 grid over the uv box of face `fid` on its surface into pts (75 doubles).
bool face_grid(gco_block* b, int fid, double* pts) {
  const auto* f = static_cast<const gco::face*>(b->slots[fid].record);
  double box[4];
  if (get_face_uv_box(f, box) != 0) return false;
  double uv[50];
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      uv[2 * (5 * i + j)] = box[0] + (box[2] - box[0]) * i / 4.0;
      uv[2 * (5 * i + j) + 1] = box[1] + (box[3] - box[1]) * j / 4.0;
    }
  return eval_surface_points(b, f->surfid, 25, uv, pts) == 0;
}

// Every face of solid `id` lies on one of `forms` (its whole grid within 1e-9 of it and
// inside its box); [out] met: the faces found on each form.
void expect_faces_on(gco_block* b, int id, const std::vector<closed_surface>& forms, std::vector<int>* met) {
  const auto* s = static_cast<const gco::bsolid*>(b->slots[id].record);
  met->assign(forms.size(), 0);
  for (int i = 0; i < bsolid_face_count(s); ++i) {
    const int fid = s->faceid[i];
    ASSERT_EQ(type_of(*b, fid), GCO_FACE) << i;
    double pts[75];
    ASSERT_TRUE(face_grid(b, fid, pts)) << "face " << fid;
    int found = -1;
    for (size_t k = 0; k < forms.size() && found < 0; ++k) {
      bool on = true;
      for (int p = 0; p < 25 && on; ++p)
        on = forms[k].distance(pts + 3 * p) < 1e-9 && forms[k].inside(pts + 3 * p, 1e-9);
      if (on) found = (int)k;
    }
    EXPECT_GE(found, 0) << "face " << fid << " lies on none of the original surfaces; first point "
                        << pts[0] << " " << pts[1] << " " << pts[2];
    if (found >= 0) ++(*met)[found];
  }
}

// The MPROPS of slot id: volume, area; false when it has none.
bool mprops_of(gco_block* b, int id, double* volume, double* area) {
  int index = 0;
  if (find_attr_by_code(b, id, kMpropsCode, &index) != 0) return false;
  const attribute& a = b->slots[id].attrs->items[index];
  if (a.kind != 'd' || a.count < 2) return false;
  *volume = a.values[0].d;
  *area = a.values[1].d;
  return true;
}

// The B-rep and the open solids of a read GCO file.
struct read_solids {
  std::vector<int> brep;  // GCO ids
  std::vector<int> open;
};
read_solids solids_of(const gco_block& b) {
  read_solids r;
  for (int i = 0; i < b.count; ++i) {
    if (type_of(b, i) == GCO_BSOLID) r.brep.push_back(i);
    if (type_of(b, i) == GCO_OSOLID) r.open.push_back(i);
  }
  return r;
}

int faces_of(const gco_block& b, int id) {
  return bsolid_face_count(static_cast<const gco::bsolid*>(b.slots[id].record));
}

}  // namespace

// A 10 x 20 x 30 block and a cylinder of radius 5 and height 10, B-rep solids, and a one-face
// sheet as an open solid: dresk hands the solids to kestrow and the sheet to NX's own kernel,
// quillon reads the three bodies back, once as kestrow and NX made them (noprep: counts only,
// its faces carry no uv curves) and once prepared for GCO (a closed face split at its seam)
// with mprops.
TEST(QuillonSolids, BlockCylinderAndSheetComeBack) {
  scratch_dir tmp;
  gco_block block;
  ASSERT_GE(solidfix::add_block_solid(&block, 10, 20, 30).solid, 0);
  ASSERT_GE(solidfix::add_upright_cylinder(&block, 5, 10, solidfix::surface_form::analytic).solid, 0);
  ASSERT_GE(solidfix::add_square_sheet(&block, 4).solid, 0);
  const program_log dresk = run_dresk(tmp, &block);
  free_gco_block(&block);
  EXPECT_EQ(dresk.run.exit_code, 0) << dresk.log;
  EXPECT_TRUE(has(dresk.log, "GCO->NX returning completion code 0\n")) << dresk.log;
  EXPECT_TRUE(has(dresk.log, "* Siemens NX(2506) file successfully created *")) << dresk.log;
  EXPECT_TRUE(has(dresk.log, "|      2      |      2           |      0        |\n")) << dresk.log;
  EXPECT_TRUE(has(dresk.log, "ent type open solid\n")) << dresk.log;
  EXPECT_FALSE(has(dresk.log, "ERROR : Error")) << dresk.log;

  // Topology counts of the bodies as kestrow and NX made them, and of the prepared read.
  struct read_case {
    const char* out;
    std::vector<std::string> keywords;
    topology block, cylinder, sheet;
  } reads[] = {{"asis.gco", {"noprep"}, {6, 12, 8}, {3, 3, 2}, {1, 4, 4}},
               {"back.gco", {"mprops"}, {6, 12, 8}, {4, 6, 4}, {1, 4, 4}}};
  for (const read_case& rc : reads) {
    SCOPED_TRACE(rc.out);
    const program_log q = run_quillon(tmp, rc.out, rc.keywords);
    EXPECT_EQ(q.run.exit_code, 0) << q.log;
    EXPECT_TRUE(has(q.log, "NX->VWR returning completion code 0\n")) << q.log;
    EXPECT_TRUE(has(q.log, "* VWR file successfully created *")) << q.log;
    EXPECT_TRUE(has(q.log, "  Bsolids       2        2")) << q.log;
    gco_block back;
    ASSERT_GT(read_gco_file(tmp.file(rc.out).c_str(), &back), 0);
    const read_solids solids = solids_of(back);
    ASSERT_EQ(solids.brep.size(), 2u);
    ASSERT_EQ(solids.open.size(), 1u);
    // The block is the solid of six faces.
    const bool block_first = faces_of(back, solids.brep[0]) == 6;
    const int block_id = solids.brep[block_first ? 0 : 1], cylinder_id = solids.brep[block_first ? 1 : 0];
    const int sheet_id = solids.open[0];
    const struct {
      int id;
      topology want;
      std::vector<closed_surface> forms;
      std::vector<int> met;  // faces on each form
    } bodies[] = {
        {block_id, rc.block, block_faces(10, 20, 30), {1, 1, 1, 1, 1, 1}},
        {cylinder_id, rc.cylinder, cylinder_faces(5, 10), {rc.cylinder.faces - 2, 1, 1}},
        {sheet_id, rc.sheet, {{false, {0, 0, 1}, 0.0, {0, 0, 0}, {4, 4, 0}}}, {1}},
    };
    for (const auto& body : bodies) {
      SCOPED_TRACE(body.id);
      const topology t = topology_of(back, body.id);
      EXPECT_EQ(t.faces, body.want.faces);
      EXPECT_EQ(t.edges, body.want.edges);
      EXPECT_EQ(t.vertices, body.want.vertices);
      if (rc.keywords[0] == "noprep") continue;  // faces without uv curves: no box to sample
      std::vector<int> met;
      expect_faces_on(&back, body.id, body.forms, &met);
      EXPECT_EQ(met, body.met);
    }
    if (rc.keywords[0] == "mprops") {
      EXPECT_TRUE(has(q.log, "INFO : Total volume      : " )) << q.log;
      const struct {
        int id;
        double volume, area;
      } masses[] = {{block_id, 6000.0, 2200.0}, {cylinder_id, 250.0 * kPi, 150.0 * kPi}};
      for (const auto& m : masses) {
        double volume = 0, area = 0;
        ASSERT_TRUE(mprops_of(&back, m.id, &volume, &area)) << m.id;
        EXPECT_NEAR(volume, m.volume, 1e-6) << m.id;
        EXPECT_NEAR(area, m.area, 1e-6) << m.id;
      }
    }
    free_gco_block(&back);
  }
}

// A block whose faces carry three colours (a pair of opposite faces each), so the body takes
// none: through dresk and quillon every face comes back with its own colour, found by the
// plane it lies on. With the faces sharing one colour the body carries it and so does each
// face read.
TEST(QuillonSolids, FaceColoursOfABlockComeBack) {
  const int32_t three[3] = {0xFF0000, 0x33CC66, 0x0066FF};
  const int32_t one[3] = {0x33CC66, 0x33CC66, 0x33CC66};
  for (const int32_t* colours : {three, one}) {
    SCOPED_TRACE(colours == three ? "three colours" : "one colour");
    scratch_dir tmp;
    gco_block block;
    const solidfix::solid_fixture fx = solidfix::add_block_solid(&block, 10, 20, 30);
    ASSERT_GE(fx.solid, 0);
    const std::vector<closed_surface> forms = block_faces(10, 20, 30);
    for (int fid : fx.faces) {
      double pts[75];
      ASSERT_TRUE(face_grid(&block, fid, pts));
      int axis = -1;
      for (size_t k = 0; k < forms.size(); ++k)
        if (forms[k].distance(pts + 36) < 1e-9) axis = static_cast<int>(k) / 2;
      ASSERT_GE(axis, 0);
      ASSERT_EQ(add_colour_attr(&block, fid, 100, colours[axis]), 0);
    }
    const program_log dresk = run_dresk(tmp, &block);
    free_gco_block(&block);
    EXPECT_EQ(dresk.run.exit_code, 0) << dresk.log;
    const program_log q = run_quillon(tmp, "back.gco", {});
    EXPECT_EQ(q.run.exit_code, 0) << q.log;
    gco_block back;
    ASSERT_GT(read_gco_file(tmp.file("back.gco").c_str(), &back), 0);
    const read_solids solids = solids_of(back);
    ASSERT_EQ(solids.brep.size(), 1u);
    const auto* s = static_cast<const gco::bsolid*>(back.slots[solids.brep[0]].record);
    ASSERT_EQ(bsolid_face_count(s), 6);
    for (int i = 0; i < 6; ++i) {
      const int fid = s->faceid[i];
      double pts[75];
      ASSERT_TRUE(face_grid(&back, fid, pts));
      int axis = -1;
      for (size_t k = 0; k < forms.size(); ++k)
        if (forms[k].distance(pts + 36) < 1e-9 && forms[k].inside(pts + 36, 1e-9)) axis = static_cast<int>(k) / 2;
      ASSERT_GE(axis, 0) << "face " << fid;
      int32_t system = 0, number = -1;
      ASSERT_EQ(get_colour_attr(&back, fid, &system, &number), 0) << "face " << fid;
      EXPECT_EQ(system, 100);
      EXPECT_EQ(number, colours[axis]) << "face " << fid << " on axis " << axis;
    }
    int32_t system = 0, number = -1;
    ASSERT_EQ(get_colour_attr(&back, solids.brep[0], &system, &number), 0);
    if (colours == one) EXPECT_EQ(number, one[0]);
    else EXPECT_NE(number, three[0]);  // the body keeps NX's own colour
    free_gco_block(&back);
  }
}

// The IGES type and planar flag of each face's uv curves: those of the GCO file (here 126 and
// 1 on every use, as a curve projected onto a plane holds them) do not go through NX; the read
// makes each uv curve anew, planar 0 and IGES type 0 but for the straight lines of (u, v) it
// makes (1: the uses of the half cylinders the read splits at the seam). A second pass gives
// the first read's flags again, use for use.
TEST(QuillonSolids, UvCurveFlagsAsTheReadMakesThem) {
  scratch_dir tmp;
  gco_block block;
  ASSERT_GE(solidfix::add_block_solid(&block, 10, 20, 30).solid, 0);
  ASSERT_GE(solidfix::add_upright_cylinder(&block, 5, 10, solidfix::surface_form::analytic).solid, 0);
  // (IGES type, planar, points, degree, surface type) of every use, sorted.
  auto uses = [](const gco_block& b) {
    std::vector<std::vector<int>> all;
    for (int i = 0; i < b.count; ++i) {
      if (type_of(b, i) != GCO_FACE || !b.slots[i].record) continue;
      const auto* f = static_cast<const gco::face*>(b.slots[i].record);
      for (int k = 0; k < face_edge_use_count(f); ++k)
        if (f->edgecurve && f->edgecurve[k])
          all.push_back({f->edgecurve[k]->iges_type, f->edgecurve[k]->planar, f->edgecurve[k]->npoints,
                         f->edgecurve[k]->degree, type_of(b, f->surfid)});
    }
    std::sort(all.begin(), all.end());
    return all;
  };
  for (int i = 0; i < block.count; ++i) {
    if (type_of(block, i) != GCO_FACE || !block.slots[i].record) continue;
    auto* f = static_cast<gco::face*>(block.slots[i].record);
    for (int k = 0; k < face_edge_use_count(f); ++k)
      if (f->edgecurve && f->edgecurve[k]) {
        f->edgecurve[k]->iges_type = 126;
        f->edgecurve[k]->planar = 1;
      }
  }
  std::vector<std::vector<int>> first;
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    const program_log d = run_dresk(tmp, &block);
    EXPECT_EQ(d.run.exit_code, 0) << d.log;
    free_gco_block(&block);
    block = gco_block{};
    const program_log q = run_quillon(tmp, "back.gco", {});
    EXPECT_EQ(q.run.exit_code, 0) << q.log;
    ASSERT_GT(read_gco_file(tmp.file("back.gco").c_str(), &block), 0);
    const std::vector<std::vector<int>> got = uses(block);
    ASSERT_FALSE(got.empty());
    int lines = 0;
    for (const std::vector<int>& u : got) {
      EXPECT_EQ(u[1], 0) << "planar";
      if (u[0] == 1) {
        ++lines;
        EXPECT_EQ(u[2], 2);
        EXPECT_EQ(u[3], 1);
        EXPECT_EQ(u[4], GCO_PSURFACE);
      } else {
        EXPECT_EQ(u[0], 0);
      }
    }
    EXPECT_GT(lines, 0);
    if (pass == 1) first = got;
    else EXPECT_EQ(got, first);
  }
  free_gco_block(&block);
}

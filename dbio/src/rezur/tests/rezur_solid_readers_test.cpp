// B-rep solids through read_rezur_part: the fixture box from its `_pd` and from `_pd` with
// `_fd` in both byte orders, faces-only mode, a plane of non-unit vectors, a solid whose
// face list cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "brep/check/topology_check.h"
#include "dbio/src/rezur/dex/dex_file.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/brep_fixture.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;
using testsupport::read_file;
using testsupport::scratch_dir;

namespace {

class RezurSolidRead : public rezur_test::rezur_read_test {
 protected:
  int read(const std::string& folder) {
    free_gco_block(&block);
    block = gco_block();
    return read_rezur_part(folder.c_str(), &block);
  }
};

template <typename T>
T* rec(gco_block& b, int slot) {
  return static_cast<T*>(b.slots[slot].record);
}

bool live(const gco_block& b, int slot, int type) {
  return slot >= 0 && slot < b.count && b.slots[slot].id >= 0 && b.slots[slot].header && b.slots[slot].record &&
         b.slots[slot].header->type == type;
}

std::vector<int> slots_of(const gco_block& b, int type) {
  std::vector<int> out;
  for (int i = 0; i < b.count; ++i)
    if (live(b, i, type)) out.push_back(i);
  return out;
}

// Every edge use of the face: its uv curve sampled and mapped through the face's plane lies
// on its edge's line, running the way the use does.
void expect_uses_on_edges(gco_block& b, int fs) {
  auto* fa = rec<gco::face>(b, fs);
  ASSERT_TRUE(live(b, fa->surfid, GCO_PLANE));
  const auto* pl = rec<gco::plane>(b, fa->surfid);
  const int uses = face_edge_use_count(fa);
  ASSERT_GT(uses, 0);
  for (int k = 0; k < uses; ++k) {
    ASSERT_NE(fa->edgecurve[k], nullptr) << "face " << fs << " use " << k;
    ASSERT_TRUE(live(b, fa->edgeptr[k], GCO_EDGE));
    const auto* ed = rec<gco::edge>(b, fa->edgeptr[k]);
    ASSERT_TRUE(live(b, ed->curvid, GCO_STRING));
    const auto* line = rec<gco::string>(b, ed->curvid);
    const double ts[3] = {0.0, 0.3, 1.0};
    double uv[9], xyz[3];
    ASSERT_EQ(eval_pcurve_points(fa->edgecurve[k], 3, ts, 1, uv), 0);
    for (int i = 0; i < 3; ++i) {
      const double puv[2] = {uv[3 * i], uv[3 * i + 1]};
      ASSERT_EQ(eval_plane_points(pl, 1, puv, xyz), 0);
      const double t = fa->direction[k] > 0 ? ts[i] : 1.0 - ts[i];
      for (int c = 0; c < 3; ++c) {
        const double want = (1 - t) * line->sections[0].points[c] + t * line->sections[0].points[3 + c];
        EXPECT_NEAR(xyz[c], want, 1e-9) << "face " << fs << " use " << k << " t " << ts[i];
      }
    }
  }
}

// What the block holds of the box, independent of slot numbers: every vertex position,
// every edge as its two end positions, every face as its plane normal and its corners, each
// list sorted.
struct box_picture {
  std::vector<std::array<double, 3>> vertices;
  std::vector<std::array<double, 6>> edges;
  std::vector<std::vector<double>> faces;
};

box_picture picture(gco_block& b) {
  box_picture p;
  for (int v : slots_of(b, GCO_VERTEX)) {
    const auto* r = rec<gco::vertex>(b, v);
    p.vertices.push_back({r->org[0], r->org[1], r->org[2]});
  }
  for (int e : slots_of(b, GCO_EDGE)) {
    const auto* r = rec<gco::edge>(b, e);
    std::array<double, 6> x{};
    for (int end = 0; end < 2; ++end)
      for (int c = 0; c < 3; ++c) x[3 * end + c] = rec<gco::vertex>(b, r->vertid[end])->org[c];
    p.edges.push_back(x);
  }
  for (int f : slots_of(b, GCO_FACE)) {
    const auto* r = rec<gco::face>(b, f);
    const auto* pl = rec<gco::plane>(b, r->surfid);
    std::vector<double> d;
    const double n[3] = {pl->uvec[1] * pl->vvec[2] - pl->uvec[2] * pl->vvec[1], pl->uvec[2] * pl->vvec[0] - pl->uvec[0] * pl->vvec[2],
                         pl->uvec[0] * pl->vvec[1] - pl->uvec[1] * pl->vvec[0]};
    for (double c : n) d.push_back(c * r->dirn);
    std::vector<std::array<double, 3>> corners;
    for (int k = 0; k < face_edge_use_count(r); ++k)
      for (int end = 0; end < 2; ++end) {
        const auto* o = rec<gco::vertex>(b, rec<gco::edge>(b, r->edgeptr[k])->vertid[end])->org;
        corners.push_back({o[0], o[1], o[2]});
      }
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    for (const auto& c : corners) d.insert(d.end(), c.begin(), c.end());
    p.faces.push_back(d);
  }
  std::sort(p.vertices.begin(), p.vertices.end());
  std::sort(p.edges.begin(), p.edges.end());
  std::sort(p.faces.begin(), p.faces.end());
  return p;
}

void expect_same(const box_picture& a, const box_picture& b) {
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  ASSERT_EQ(a.edges.size(), b.edges.size());
  ASSERT_EQ(a.faces.size(), b.faces.size());
  for (size_t i = 0; i < a.vertices.size(); ++i)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.vertices[i][c], b.vertices[i][c], 1e-12);
  for (size_t i = 0; i < a.edges.size(); ++i)
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(a.edges[i][c], b.edges[i][c], 1e-12);
  for (size_t i = 0; i < a.faces.size(); ++i) {
    ASSERT_EQ(a.faces[i].size(), b.faces[i].size());
    for (size_t c = 0; c < a.faces[i].size(); ++c) EXPECT_NEAR(a.faces[i][c], b.faces[i][c], 1e-12);
  }
}

// The one solid of the block: 6/12/8 against the box, owners and links as slots, every use
// on its edge, and the topology check. Returns its slot (-1 when there is not one).
int expect_box_solid(gco_block& b, const box_geometry& g) {
  const auto solids = slots_of(b, GCO_BSOLID);
  EXPECT_EQ(solids.size(), 1u);
  EXPECT_TRUE(slots_of(b, GCO_OSOLID).empty());
  if (solids.size() != 1) return -1;
  const int s0 = solids[0];
  EXPECT_EQ(b.slots[s0].id, kBoxSolid);
  const auto* sb = rec<gco::bsolid>(b, s0);
  EXPECT_EQ(sb->nshells, 1);
  EXPECT_EQ(bsolid_face_count(sb), 6);
  EXPECT_EQ(slots_of(b, GCO_FACE).size(), 6u);
  EXPECT_EQ(slots_of(b, GCO_EDGE).size(), 12u);
  EXPECT_EQ(slots_of(b, GCO_VERTEX).size(), 8u);
  EXPECT_EQ(slots_of(b, GCO_PLANE).size(), 6u);
  for (int k = 0; k < bsolid_face_count(sb); ++k) {
    const int fs = sb->faceid[k];
    EXPECT_TRUE(live(b, fs, GCO_FACE));
    if (!live(b, fs, GCO_FACE)) continue;
    EXPECT_EQ(rec<gco::face>(b, fs)->solid, s0);
    expect_uses_on_edges(b, fs);
  }
  for (int e : slots_of(b, GCO_EDGE)) {
    const auto* r = rec<gco::edge>(b, e);
    EXPECT_EQ(r->nface, 2);
    for (int k = 0; k < 2; ++k) EXPECT_TRUE(live(b, r->faceid[k], GCO_FACE)) << e;
  }
  std::vector<std::array<double, 3>> want;
  for (int k = 0; k < 8; ++k) want.push_back(g.vertex(k));
  std::sort(want.begin(), want.end());
  const auto got = picture(b).vertices;
  EXPECT_EQ(got, want);
  for (int v : slots_of(b, GCO_VERTEX)) {
    const auto* r = rec<gco::vertex>(b, v);
    EXPECT_EQ(r->solid, s0);
    EXPECT_EQ(r->ncurves, 3);
    for (int k = 0; k < r->ncurves; ++k) EXPECT_TRUE(live(b, r->edgelist[k], GCO_EDGE));
  }
  EXPECT_EQ(check_brep_topology(&b, s0), 0);
  return s0;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurSolidRead, ::testing::Values(1, 2),
                         testsupport::precision_name);

// The box as a native part and as Data Exchange data in both byte orders: the same solid.
TEST_P(RezurSolidRead, BoxFromPdAndFromFdInBothByteOrders) {
  const box_geometry g;
  const std::string pd = dir.file("pd");
  ASSERT_EQ(write_part_folder(pd, build_pd(box_part(prec(), g))), 0);
  ASSERT_EQ(read(pd), 0) << run_log();
  ASSERT_GE(expect_box_solid(block, g), 0) << run_log();
  const box_picture native = picture(block);
  EXPECT_EQ(run_status.read_status, 0) << run_log();
  const std::string text = run_log();
  EXPECT_NE(text.find("solid entity miptr 2 gco id 1 layer 1 read\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Error"), std::string::npos) << text;

  for (int byte_order : {1, 0}) {
    SCOPED_TRACE(byte_order);
    const std::string fd = dir.file("fd" + std::to_string(byte_order));
    ASSERT_EQ(write_box_fd_part(fd, prec(), byte_order, 2.0, box_fd_content(byte_order, 2.0, g)), 0);
    ASSERT_EQ(read(fd), 0) << run_log();
    ASSERT_GE(expect_box_solid(block, g), 0) << run_log();
    expect_same(picture(block), native);
  }
  EXPECT_EQ(run_status.read_status, 0) << run_log();
}

// Faces only: every face an open solid of its own with its own edges and vertices, each
// edge single-faced; the shared ones are read once per face.
TEST_P(RezurSolidRead, FacesOnlyGivesOneOpenSolidPerFace) {
  const box_geometry g;
  const std::string pd = dir.file("pd");
  ASSERT_EQ(write_part_folder(pd, build_pd(box_part(prec(), g))), 0);
  for (int fd = 0; fd < 2; ++fd) {
    SCOPED_TRACE(fd);
    const std::string folder = fd ? dir.file("fd") : pd;
    if (fd) {
      ASSERT_EQ(write_box_fd_part(folder, prec(), 1, 2.0, box_fd_content(1, 2.0, g)), 0);
    }
    reset_masks();
    entity_mask[MASK_SOLID] = 0;
    entity_mask[MASK_FACE] = 1;
    ASSERT_EQ(read(folder), 0) << run_log();
    const auto open = slots_of(block, GCO_OSOLID);
    ASSERT_EQ(open.size(), 6u) << run_log();
    EXPECT_TRUE(slots_of(block, GCO_BSOLID).empty());
    EXPECT_EQ(slots_of(block, GCO_FACE).size(), 6u);
    EXPECT_EQ(slots_of(block, GCO_EDGE).size(), 24u);
    EXPECT_EQ(slots_of(block, GCO_VERTEX).size(), 24u);
    EXPECT_EQ(slots_of(block, GCO_STRING).size(), 24u);
    EXPECT_EQ(slots_of(block, GCO_PLANE).size(), 6u);
    for (int s : open) {
      EXPECT_EQ(block.slots[s].id, kBoxSolid);
      EXPECT_EQ(block.slots[s].header->subordinate, 'n');
      const auto* sb = rec<gco::bsolid>(block, s);
      ASSERT_EQ(bsolid_face_count(sb), 1);
      const int fs = sb->faceid[0];
      ASSERT_TRUE(live(block, fs, GCO_FACE));
      auto* fa = rec<gco::face>(block, fs);
      EXPECT_EQ(fa->solid, s);
      expect_uses_on_edges(block, fs);
      for (int k = 0; k < face_edge_use_count(fa); ++k) {
        const auto* ed = rec<gco::edge>(block, fa->edgeptr[k]);
        EXPECT_EQ(ed->nface, 1);
        EXPECT_EQ(ed->faceid[0], fs);
        for (int end = 0; end < 2; ++end) {
          ASSERT_TRUE(live(block, ed->vertid[end], GCO_VERTEX));
          const auto* v = rec<gco::vertex>(block, ed->vertid[end]);
          EXPECT_EQ(v->solid, s);
          // Only this face's edges are left in the vertex's list.
          EXPECT_EQ(v->ncurves, 2);
          for (int j = 0; j < v->ncurves; ++j) {
            ASSERT_TRUE(live(block, v->edgelist[j], GCO_EDGE));
            EXPECT_EQ(rec<gco::edge>(block, v->edgelist[j])->faceid[0], fs);
          }
        }
      }
    }
    EXPECT_EQ(run_log().find("Error"), std::string::npos) << run_log();
  }
}

// A face on a plane whose vectors are not unit: its REZUR uv are measured along them, so
// the uv curves are rescaled before the plane is made unit, and still lie on the edges.
TEST_P(RezurSolidRead, PlaneOfLongVectorsKeepsItsUsesOnTheEdges) {
  const box_geometry g;
  part p = box_part(prec(), g);
  const double su = 2.0, sv = 0.5;
  for (int f : {0, 3}) {
    const auto fr = g.face(f);
    entity& plane = p.model[kBoxFirstPlane + f - 1];
    plane.subs[2] = reals_sub(1472, {fr.org[0], fr.org[1], fr.org[2], su * fr.u[0], su * fr.u[1], su * fr.u[2],
                                     sv * fr.v[0], sv * fr.v[1], sv * fr.v[2]},
                              prec());
    entity& face = p.model[kBoxFirstFace + f - 1];
    face.subs.resize(5);
    const auto l = g.loop(f);
    for (int c = 0; c < 4; ++c) {
      auto a = g.uv(f, l[c]), b = g.uv(f, l[(c + 1) % 4]);
      a = {a[0] / su, a[1] / sv};
      b = {b[0] / su, b[1] / sv};
      for (auto& s : edge_use_subs(a, b, false, prec())) face.subs.push_back(s);
    }
  }
  const std::string folder = dir.file("long");
  ASSERT_EQ(write_part_folder(folder, build_pd(p)), 0);
  ASSERT_EQ(read(folder), 0) << run_log();
  ASSERT_GE(expect_box_solid(block, g), 0) << run_log();
  for (int pl : slots_of(block, GCO_PLANE)) {
    const auto* r = rec<gco::plane>(block, pl);
    EXPECT_NEAR(std::hypot(r->uvec[0], r->uvec[1], r->uvec[2]), 1.0, 1e-12);
    EXPECT_NEAR(std::hypot(r->vvec[0], r->vvec[1], r->vvec[2]), 1.0, 1e-12);
  }
}

// A solid whose face list names a number outside the part: the solid and everything it had
// read are gone, the read goes on and the faces are read as entities of their own.
TEST_P(RezurSolidRead, SolidWithAFaceOutsideThePartIsDroppedWhole) {
  const box_geometry g;
  part p = box_part(prec(), g);
  std::vector<int> faces;
  for (int f = 0; f < 6; ++f) faces.push_back(kBoxFirstFace + f);
  faces.push_back(9999);
  p.model[kBoxSolid - 1].subs = {solid_header_sub(0, 0, {7}, prec()), entity_list_sub(kCodeFaces, 0, faces, prec())};
  const std::string folder = dir.file("bad");
  ASSERT_EQ(write_part_folder(folder, build_pd(p)), 0);
  ASSERT_EQ(read(folder), 0) << run_log();
  const std::string text = run_log();
  EXPECT_NE(text.find("Error on read - solid entity miptr 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Error on read of faces for solid entity miptr 2\n"), std::string::npos) << text;
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_TRUE(slots_of(block, GCO_BSOLID).empty());
  // Nothing the dropped solid had read is left behind: no entity number in two live slots,
  // no live slot without its header, no topology record pointing at an empty slot.
  std::vector<int> seen(static_cast<size_t>(kBoxEntities) + 1, 0);
  for (int i = 0; i < block.count; ++i) {
    const gco_slot& s = block.slots[i];
    if (s.id < 0) continue;
    EXPECT_NE(s.header, nullptr) << i;
    if (s.id <= kBoxEntities) {
      EXPECT_EQ(++seen[s.id], 1) << "entity " << s.id;
    }
  }
  for (int e : slots_of(block, GCO_EDGE)) {
    const auto* r = rec<gco::edge>(block, e);
    for (int k = 0; k < r->nface; ++k) EXPECT_TRUE(live(block, r->faceid[k], GCO_FACE)) << e;
  }
}

// A kind-20 solid of three shells joined by UNION SOLID JOIN: three solids of the one entity
// number, two faces each, every face owned by the solid of its shell.
TEST_P(RezurSolidRead, UnionSolidJoinShellsBecomeThreeSolids) {
  const box_geometry g;
  part p = box_part(prec(), g);
  std::vector<sub_record> subs = {solid_header_sub(20, 0, {2, 2, 2}, prec())};
  for (int shell = 0; shell < 3; ++shell)
    subs.push_back(entity_list_sub(kCodeFaces, 0, {kBoxFirstFace + 2 * shell, kBoxFirstFace + 2 * shell + 1}, prec()));
  p.model[kBoxSolid - 1].subs = subs;
  const std::string folder = dir.file("shells");
  ASSERT_EQ(write_part_folder(folder, build_pd(p)), 0);
  ASSERT_EQ(read(folder), 0) << run_log();
  const auto solids = slots_of(block, GCO_BSOLID);
  ASSERT_EQ(solids.size(), 3u) << run_log();
  std::vector<int> faces;
  for (int s : solids) {
    EXPECT_EQ(block.slots[s].id, kBoxSolid);
    const auto* sb = rec<gco::bsolid>(block, s);
    ASSERT_EQ(sb->nshells, 1);
    ASSERT_EQ(bsolid_face_count(sb), 2);
    for (int k = 0; k < 2; ++k) {
      ASSERT_TRUE(live(block, sb->faceid[k], GCO_FACE));
      EXPECT_EQ(rec<gco::face>(block, sb->faceid[k])->solid, s);
      expect_uses_on_edges(block, sb->faceid[k]);
      faces.push_back(sb->faceid[k]);
    }
  }
  std::sort(faces.begin(), faces.end());
  EXPECT_EQ(std::unique(faces.begin(), faces.end()), faces.end());
  EXPECT_EQ(faces.size(), 6u);
  const std::string text = run_log();
  EXPECT_NE(text.find("Warning : solid miptr 2 has separate shells via \"UNION SOLID JOIN\"\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("solid miptr 2, gco id 1 - 2 new solids created from shells\n"), std::string::npos) << text;
}

// A face that two solids list is read once: the second solid's list points at its slot,
// and the face stays owned by the solid that read it.
TEST_P(RezurSolidRead, FaceSharedByTwoSolidsIsReadOnce) {
  const box_geometry g;
  part p = box_part(prec(), g);
  entity second;
  second.type = 91;
  second.subs = {solid_header_sub(0, 1, {1}, prec()), entity_list_sub(kCodeFaces, 0, {kBoxFirstFace}, prec())};
  p.model.push_back(second);
  const int second_number = static_cast<int>(p.model.size());
  const std::string folder = dir.file("shared");
  ASSERT_EQ(write_part_folder(folder, build_pd(p)), 0);
  ASSERT_EQ(read(folder), 0) << run_log();
  EXPECT_EQ(slots_of(block, GCO_FACE).size(), 6u);
  const auto closed = slots_of(block, GCO_BSOLID);
  const auto open = slots_of(block, GCO_OSOLID);
  ASSERT_EQ(closed.size(), 1u) << run_log();
  ASSERT_EQ(open.size(), 1u) << run_log();
  EXPECT_EQ(block.slots[open[0]].id, second_number);
  const int shared = rec<gco::bsolid>(block, closed[0])->faceid[0];
  EXPECT_EQ(rec<gco::bsolid>(block, open[0])->faceid[0], shared);
  EXPECT_EQ(rec<gco::face>(block, shared)->solid, closed[0]);
  for (int f : slots_of(block, GCO_FACE)) EXPECT_EQ(rec<gco::face>(block, f)->solid, closed[0]) << f;
  EXPECT_EQ(open[0], closed[0] + 45);
}

// A parametric solid whose Data Exchange record is neither a shell nor a solid is refused in
// both modes with the reader's line; nothing of it stays.
TEST_P(RezurSolidRead, ParametricSolidOfAnotherTypeIsRefused) {
  const box_geometry g;
  auto content = box_fd_content(1, 2.0, g);
  for (auto& e : content.entities)
    if (e.id == kBoxFdId + kBoxSolid) e.type = 11;
  const std::string folder = dir.file("fd");
  ASSERT_EQ(write_box_fd_part(folder, prec(), 1, 2.0, content), 0);
  for (int faces_only = 0; faces_only < 2; ++faces_only) {
    SCOPED_TRACE(faces_only);
    reset_masks();
    if (faces_only) {
      entity_mask[MASK_SOLID] = 0;
      entity_mask[MASK_FACE] = 1;
    }
    ASSERT_EQ(read(folder), 0) << run_log();
    EXPECT_TRUE(slots_of(block, GCO_BSOLID).empty());
    EXPECT_TRUE(slots_of(block, GCO_OSOLID).empty());
    const std::string text = run_log();
    EXPECT_NE(text.find("RD_solid_4x hybrid ent type 11 NOT IMPLEMENTED\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Error on read of faces for solid entity miptr 2\n"), std::string::npos) << text;
  }
}

// The box part that the orvell run test reads is the fixture's box, byte for byte.
TEST(RezurSolidSample, BundledBoxIsTheFixturePart) {
  const std::vector<unsigned char> built = build_pd(box_part(2));
  if (std::getenv("REZUR_WRITE_SAMPLE")) write_part_folder(std::string(CAD_TESTDATA_DIR) + "/sample/box", built);
  std::ifstream in(std::string(CAD_TESTDATA_DIR) + "/sample/box/_pd", std::ios::binary);
  ASSERT_TRUE(in);
  std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file, built) << "regenerate with REZUR_WRITE_SAMPLE=1";
}

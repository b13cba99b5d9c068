// B-rep topology from native REZUR records: the fixture box read face by face into one
// solid whose vertices, edges, faces and uv curves are sampled against the box and that
// the topology check passes; the face, edge, vertex and solid record rules and their
// messages; bounded number lookups; colours handed on to faces.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/topology_check.h"
#include "dbio/src/rezur/dex/dex_file.h"
#include "dbio/src/rezur/read/rezur_face_curves.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_solids.h"
#include "dbio/src/rezur/read/rezur_topology.h"
#include "dbio/src/rezur/read/rezur_topology_readers.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/design.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/brep_fixture.h"
#include "testsupport/rezur/geometry_records.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;
using testsupport::read_file;
using testsupport::scratch_dir;

namespace {

// A part written and opened as the current part, a small block (the readers grow it) and
// an entity map of every number, all unread.
struct part_run {
  rezur_part* opened = nullptr;
  gco_block block;
  std::vector<int> map;
  bool ok = false;
  part_run(const part& p, const std::string& folder) {
    if (write_part_folder(folder, build_pd(p)) == 0) open(folder);
  }
  // A part folder written already.
  explicit part_run(const std::string& folder) { open(folder); }
  void open(const std::string& folder) {
    if (open_rezur_part(folder.c_str(), &opened) != 0) return;
    set_current_rezur_part(opened);
    grow_gco_block(&block, 2);
    map.assign(static_cast<size_t>(opened->n1) + 1, -1);
    ok = true;
  }
  ~part_run() {
    set_current_rezur_part(nullptr);
    if (opened) {
      if (opened->fd >= 0) ::close(opened->fd);
      free_rezur_part(&opened);
    }
    free_gco_block(&block);
  }
  part_run(const part_run&) = delete;
  part_run& operator=(const part_run&) = delete;
};

// The solid of the open part read as the solid pass does it: its record, then every face
// through the face reader, then the edges' faces, the vertices' edges and owners turned
// into slots. Returns the solid's slot, or -1.
int read_box_solid(part_run& r, int entity) {
  gco::bsolid* b = nullptr;
  int type = 0, index = 0;
  rezur_index_entry ie;
  select_model_realm();
  const bool parametric = read_index_entry(entity, &ie) == entity && ie.parametric;
  if (parametric && find_parametric_entity(entity, &type, &index, 1) == 0) {
    if ((type == 37 ? copy_fdsolid_brep(index, &r.map, 0, &b) : copy_fdshell_brep(index, &r.map, 0, &b)) != 0) return -1;
  } else {
    int length = 0, status = 0;
    select_model_realm();
    if (open_entity_record(entity, &length, &status) != 0 || alloc_record_buffers(2LL * length) != 0) return -1;
    const int res = rd_solid_pd_4x(&r.map, 0, &b);
    free_record_buffers();
    close_entity_record();
    if (res != 0) return -1;
  }
  if (r.block.count >= r.block.capacity) grow_gco_block(&r.block, 1);
  const int s0 = r.block.count++;
  gco_slot& s = r.block.slots[s0];
  s.header = create_entity_header(600, GCO_BSOLID, 1, 'm', 'y', 'y', 'n');
  s.id = entity;
  s.record = b;
  r.map[entity] = s0;
  for (int k = 0; k < bsolid_face_count(b); ++k) {
    const int n = b->faceid[k];
    if (RD_face_data_4x(n, &r.block, r.map) != 0) return -1;
    b = static_cast<gco::bsolid*>(r.block.slots[s0].record);
    b->faceid[k] = r.map[n];
    static_cast<gco::face*>(r.block.slots[r.map[n]].record)->solid = s0;
  }
  for (int i = s0 + 1; i < r.block.count; ++i) {
    gco_slot& t = r.block.slots[i];
    if (!t.header || !t.record) continue;
    if (t.header->type == GCO_EDGE) {
      auto* e = static_cast<gco::edge*>(t.record);
      for (int k = 0; k < e->nface; ++k) e->faceid[k] = rezur_map_entry(&r.map, e->faceid[k]);
    } else if (t.header->type == GCO_VERTEX) {
      auto* v = static_cast<gco::vertex*>(t.record);
      for (int k = 0; k < v->ncurves; ++k) v->edgelist[k] = rezur_map_entry(&r.map, v->edgelist[k]);
      v->solid = s0;
    }
  }
  return s0;
}

template <typename T>
T* record_of(gco_block& b, int slot) {
  return static_cast<T*>(b.slots[slot].record);
}

int count_type(const gco_block& b, int type) {
  int n = 0;
  for (int i = 0; i < b.count; ++i)
    if (b.slots[i].id >= 0 && b.slots[i].header && b.slots[i].header->type == type) ++n;
  return n;
}

// The box read into slot s0 and after it: its counts, every vertex, edge and face at the
// box's own coordinates, every use's uv curve on its edge, and the topology check.
void expect_box(part_run& r, int s0, const box_geometry& g) {
  EXPECT_EQ(count_type(r.block, GCO_FACE), 6);
  EXPECT_EQ(count_type(r.block, GCO_EDGE), 12);
  EXPECT_EQ(count_type(r.block, GCO_VERTEX), 8);
  EXPECT_EQ(count_type(r.block, GCO_PLANE), 6);
  EXPECT_EQ(count_type(r.block, GCO_STRING), 12);
  EXPECT_EQ(r.block.count, 45);
  const auto* b = record_of<gco::bsolid>(r.block, s0);
  ASSERT_EQ(b->nshells, 1);
  ASSERT_EQ(b->nfaces[0], 6);

  for (int k = 0; k < 8; ++k) {
    const int vs = r.map[kBoxFirstVertex + k];
    ASSERT_GT(vs, 0);
    const auto* v = record_of<gco::vertex>(r.block, vs);
    const auto p = g.vertex(k);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(v->org[c], p[c]) << "vertex " << k;
    EXPECT_EQ(v->ncurves, 3);
    EXPECT_EQ(v->solid, s0);
  }
  for (int e = 0; e < 12; ++e) {
    const int es = r.map[kBoxFirstEdge + e];
    ASSERT_GT(es, 0);
    const auto* ed = record_of<gco::edge>(r.block, es);
    ASSERT_EQ(ed->nface, 2);
    const auto ef = g.edge_faces(e);
    EXPECT_EQ(ed->faceid[0], r.map[kBoxFirstFace + ef[0]]);
    EXPECT_EQ(ed->faceid[1], r.map[kBoxFirstFace + ef[1]]);
    const auto* line = record_of<gco::string>(r.block, ed->curvid);
    ASSERT_EQ(line->sections[0].npoints, 2);
    for (int end = 0; end < 2; ++end) {
      const auto* v = record_of<gco::vertex>(r.block, ed->vertid[end]);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(line->sections[0].points[3 * end + c], v->org[c]);
    }
  }
  // Every use's uv curve, sampled and mapped through the face's plane, lies on its edge's
  // line, running the way the use does.
  for (int f = 0; f < 6; ++f) {
    const int fs = r.map[kBoxFirstFace + f];
    auto* fa = record_of<gco::face>(r.block, fs);
    ASSERT_EQ(fa->ndom, 1);
    ASSERT_EQ(fa->nedges[0], 4);
    EXPECT_EQ(fa->surfid, r.map[kBoxFirstPlane + f]);
    const auto* pl = record_of<gco::plane>(r.block, fa->surfid);
    for (int k = 0; k < 4; ++k) {
      ASSERT_NE(fa->edgecurve[k], nullptr);
      const auto* ed = record_of<gco::edge>(r.block, fa->edgeptr[k]);
      const auto* line = record_of<gco::string>(r.block, ed->curvid);
      const double ts[3] = {0.0, 0.3, 1.0};
      double uv[9], xyz[6];
      ASSERT_EQ(eval_pcurve_points(fa->edgecurve[k], 3, ts, 1, uv), 0);
      for (int i = 0; i < 3; ++i) {
        const double puv[2] = {uv[3 * i], uv[3 * i + 1]};
        ASSERT_EQ(eval_plane_points(pl, 1, puv, xyz), 0);
        const double t = fa->direction[k] > 0 ? ts[i] : 1.0 - ts[i];
        for (int c = 0; c < 3; ++c) {
          const double want = (1 - t) * line->sections[0].points[c] + t * line->sections[0].points[3 + c];
          EXPECT_NEAR(xyz[c], want, 1e-12) << "face " << f << " use " << k << " t " << ts[i];
        }
      }
    }
  }
  EXPECT_EQ(check_brep_topology(&r.block, s0), 0);
}

class RezurTopology : public rezur_test::rezur_part_test {
 protected:
  sub_record list(int code, std::vector<int> l) const { return entity_list_sub(code, 0, l, prec()); }
  // A face record of one loop of `edges` (entity numbers 10, 11, ...) with `flags` direction
  // flags and a header of `header_edges` edges; every use gets a (u, v) line.
  std::vector<sub_record> face_subs(int header_edges, int edges, int flags) const {
    std::vector<int> e, f;
    for (int k = 0; k < edges; ++k) e.push_back(10 + k);
    for (int k = 0; k < flags; ++k) f.push_back(1);
    std::vector<sub_record> subs = {words_sub(1280, {0, 0, header_edges, 0, 1, 0}), list(kCodeSolid, {2}),
                                    list(kCodeSurface, {3}), list(kCodeEdges, e), words_sub(3136, f)};
    for (int k = 0; k < edges; ++k)
      for (auto& s : edge_use_subs({0.0 + k, 0.0}, {1.0 + k, 0.0}, false, prec())) subs.push_back(s);
    return subs;
  }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurTopology, ::testing::Values(1, 2),
                         testsupport::precision_name);

// The box: one solid of 6 faces, 12 edges and 8 vertices, each shared entity read once,
// everything at the box's own coordinates, the uv curves of every use on its edge, and
// the topology check passes.
TEST_P(RezurTopology, BoxBecomesOneSolidThatTheCheckPasses) {
  const box_geometry g;
  part_run r(box_part(prec(), g), folder());
  ASSERT_TRUE(r.ok);
  const int s0 = read_box_solid(r, kBoxSolid);
  ASSERT_EQ(s0, 0);
  expect_box(r, s0, g);
  EXPECT_EQ(check_solid_topology(&r.block, s0), 0);
  EXPECT_EQ(r.block.slots[s0].id, kBoxSolid);
  EXPECT_EQ(run_status.read_status, 0);
  EXPECT_EQ(run_log().find("Error"), std::string::npos);
}

// A face whose loop is out of order, or an edge that does not name its face, takes the
// whole solid down with its messages.
TEST_P(RezurTopology, BrokenLoopDeletesTheSolid) {
  const box_geometry g;
  struct row {
    int breakage;
    const char* line;
  } rows[] = {{0, "Error in face miptr 3 edge-vertex connectivity"}, {1, "Error in face miptr 3 edge-face relationship"}};
  for (const row& w : rows) {
    reset_run_state();
    part p = box_part(prec(), g);
    entity& face = p.model[kBoxFirstFace - 1];
    const auto l = g.loop(0);
    if (w.breakage == 0) {
      // Uses 2 and 3 exchanged: the loop no longer runs vertex to vertex.
      std::vector<int> edges, flags;
      for (int c : {0, 2, 1, 3}) {
        const auto eb = g.edge_between(l[c], l[(c + 1) % 4]);
        edges.push_back(kBoxFirstEdge + eb[0]);
        flags.push_back(eb[1]);
      }
      face.subs[3] = list(kCodeEdges, edges);
      face.subs[4] = words_sub(3136, flags);
    } else {
      // The face's first edge names two other faces.
      const int e = g.edge_between(l[0], l[1])[0];
      p.model[kBoxFirstEdge + e - 1].subs[1] = list(kCodeFaces, {kBoxFirstFace + 4, kBoxFirstFace + 5});
    }
    part_run r(p, folder());
    ASSERT_TRUE(r.ok);
    const int s0 = read_box_solid(r, kBoxSolid);
    ASSERT_EQ(s0, 0);
    EXPECT_EQ(check_solid_topology(&r.block, s0), 0);
    const std::string text = run_log();
    EXPECT_NE(text.find(w.line), std::string::npos) << w.line;
    EXPECT_NE(text.find("Error in solid miptr 2 - solid not valid - deleted"), std::string::npos);
    EXPECT_EQ(run_status.read_status, 1);
    for (int i = 0; i < r.block.count; ++i) EXPECT_LT(r.block.slots[i].id, 0) << "slot " << i;
  }
}

// Three shells joined by UNION SOLID JOIN become three solids of the one entity number,
// each owner of its faces and of their edges. vertices.
TEST_P(RezurTopology, UnionSolidJoinShellsBecomeSolids) {
  part p = box_part(prec());
  p.model[kBoxSolid - 1].subs = {solid_header_sub(20, 0, {2, 2, 2}, prec()),
                                 list(kCodeFaces, {kBoxFirstFace, kBoxFirstFace + 1}),
                                 list(kCodeFaces, {kBoxFirstFace + 2, kBoxFirstFace + 3}),
                                 list(kCodeFaces, {kBoxFirstFace + 4, kBoxFirstFace + 5})};
  part_run r(p, folder());
  ASSERT_TRUE(r.ok);
  const int s0 = read_box_solid(r, kBoxSolid);
  ASSERT_EQ(s0, 0);
  auto* b = record_of<gco::bsolid>(r.block, s0);
  EXPECT_EQ(b->complet, 2);
  b->complet = 0;  // as the solid pass leaves it before the split
  const int before = r.block.count;
  int next = -1;
  ASSERT_EQ(split_union_solid_join(&r.block, s0, &next), 0);
  EXPECT_EQ(next, before + 2);
  EXPECT_EQ(r.block.count, before + 2);
  const int solids[3] = {s0, before, before + 1};
  for (int k = 0; k < 3; ++k) {
    const int sl = solids[k];
    EXPECT_EQ(r.block.slots[sl].id, kBoxSolid);
    ASSERT_EQ(r.block.slots[sl].header->type, GCO_BSOLID);
    const auto* sb = record_of<gco::bsolid>(r.block, sl);
    ASSERT_EQ(sb->nshells, 1);
    ASSERT_EQ(sb->nfaces[0], 2);
    EXPECT_EQ(sb->complet, 0);
    for (int j = 0; j < 2; ++j) {
      EXPECT_EQ(sb->faceid[j], r.map[kBoxFirstFace + 2 * k + j]);
      const auto* f = record_of<gco::face>(r.block, sb->faceid[j]);
      EXPECT_EQ(f->solid, sl);
    }
  }
  // The faces of the last shell own every vertex of their edges last.
  const auto* f = record_of<gco::face>(r.block, r.map[kBoxFirstFace + 5]);
  for (int u = 0; u < 4; ++u) {
    const auto* e = record_of<gco::edge>(r.block, f->edgeptr[u]);
    for (int v : e->vertid) EXPECT_EQ(record_of<gco::vertex>(r.block, v)->solid, before + 1);
  }
  const std::string text = run_log();
  EXPECT_NE(text.find("Warning : solid miptr 2 has separate shells via \"UNION SOLID JOIN\""), std::string::npos);
  EXPECT_NE(text.find("solid gco id 46 created from \"UNION SOLID JOIN\" shells for miptr 2"), std::string::npos);
  EXPECT_NE(text.find("solid miptr 2, gco id 0 - 2 new solids created from shells"), std::string::npos);
  EXPECT_EQ(run_status.read_warning, 1);
  // A solid of one shell is left alone.
  ASSERT_EQ(split_union_solid_join(&r.block, s0, &next), 0);
  EXPECT_EQ(next, before + 2);
}

// A loop's flag and edge counts, and the header's edge count against the edges present.
TEST_P(RezurTopology, FaceCountsAgainstFlagsAndHeader) {
  struct row {
    int header, edges, flags, result, uses;
    std::vector<const char*> lines;
    int read_status, warning;
  } rows[] = {
      {6, 6, 7, 0, 6,
       {"Error - Inconsistent face data for Solid miptr 2, domain 1", "   Edge list subrecord defines 6 edges",
        "   Edge direction flag subrecord defines 7 edges", "   Continuing....."},
       0, 1},
      {6, 6, 5, -1, 0, {"Error - Inconsistent face data for Solid miptr 2, domain 1", "flag subrecord defines 5 edges"}, 1, 0},
      {10, 8, 8, 0, 8,
       {"Error in face data - header defines 10 edges", "  but only 8 edges are present in the data",
        "  Conversion continues with value reset"},
       0, 0},
  };
  for (const row& w : rows) {
    reset_run_state();
    open_entity e(one_entity_part(prec(), 92, face_subs(w.header, w.edges, w.flags)), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::face* f = nullptr;
    EXPECT_EQ(rd_face_pd_4x(nullptr, 0, &f), w.result);
    if (w.result == 0) {
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(face_edge_use_count(f), w.uses);
      EXPECT_EQ(f->solid, 2);
      EXPECT_EQ(f->surfid, 3);
      EXPECT_EQ(f->edgeptr[w.uses - 1], 10 + w.uses - 1);
      free_face(&f);
    } else {
      EXPECT_EQ(f, nullptr);
    }
    const std::string text = run_log();
    for (const char* l : w.lines) EXPECT_NE(text.find(l), std::string::npos) << l;
    EXPECT_EQ(run_status.read_status, w.read_status);
    EXPECT_EQ(run_status.read_warning, w.warning);
  }
}

// The list order a face needs, and the edge-use curve sub-records it is refused without.
TEST_P(RezurTopology, FaceRecordsThatAreRefused) {
  using subs_t = std::vector<sub_record>;
  const auto use = edge_use_subs({0, 0}, {1, 0}, false, prec());
  const subs_t head = {words_sub(1280, {0, 0, 1, 0, 1, 0})};
  auto cat = [](subs_t a, const subs_t& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const subs_t loop = {list(kCodeEdges, {10}), words_sub(3136, {1})};
  // Surface alone is accepted (solid -1).
  {
    open_entity e(one_entity_part(prec(), 92, cat(cat(cat(head, {list(kCodeSurface, {3})}), loop), use)), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::face* f = nullptr;
    ASSERT_EQ(rd_face_pd_4x(nullptr, 0, &f), 0);
    EXPECT_EQ(f->solid, -1);
    free_face(&f);
  }
  const subs_t bad[] = {
      cat(cat(cat(head, {list(kCodeSolid, {2}), list(kCodeEdges, {3})}), loop), use),  // no surface list
      cat(cat(cat(head, {list(kCodeSurface, {3})}), {list(kCodeFaces, {10}), words_sub(3136, {1})}), use),
      cat(cat(head, {list(kCodeSurface, {3})}), loop),  // no curve sub-records
      cat(cat(cat(head, {list(kCodeSurface, {3})}), loop),
          {words_sub(1344, {1, 2, 0, 0, 0, 0, 0, 0}), reals_sub(3104, {0, 0.5, 1}, prec()),
           reals_sub(1408, {0, 0, 1, 0}, prec())}),  // three knots for two points of degree 1
      cat(cat(cat(head, {list(kCodeSurface, {3})}), loop),
          {words_sub(1344, {1, 2, 1, 0, 0, 0, 0, 0}), reals_sub(3104, {0, 1}, prec()),
           reals_sub(1408, {0, 0, 1, 0}, prec())}),  // rational, but no weights
      subs_t{list(kCodeSurface, {3})},               // no header
  };
  for (const subs_t& s : bad) {
    open_entity e(one_entity_part(prec(), 92, s), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::face* f = nullptr;
    EXPECT_EQ(rd_face_pd_4x(nullptr, 0, &f), -1);
    EXPECT_EQ(f, nullptr);
  }
}

// A range given before the knots trims the use's curve; a rational curve keeps its weights.
TEST_P(RezurTopology, EdgeUseCurveRangeAndWeights) {
  open_entity e(one_entity_part(prec(), 92,
                                {words_sub(1344, {2, 3, 1, 0, 0, 0, 0, 0}), reals_sub(3040, {0.25, 0.75}, prec()),
                                 reals_sub(3104, {0, 0, 1, 1}, prec()),
                                 reals_sub(1408, {1, 0, 1, 1, 1, std::sqrt(0.5), 0, 1, 1}, prec())}),
                folder(), 2);
  ASSERT_TRUE(e.ok);
  gco::pcurve* c = nullptr;
  ASSERT_EQ(rd_edge_use_curve_pd_4x(&c), 0);
  // The quarter circle as a rational quadratic: every point at distance 1 from (0, 0).
  const double ts[4] = {0.25, 0.4, 0.6, 0.75};
  double out[12];
  ASSERT_EQ(eval_pcurve_points(c, 4, ts, 0, out), 0);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(std::hypot(out[3 * i], out[3 * i + 1]), 1.0, 1e-6);
  double ends[6];
  const double unit[2] = {0.0, 1.0};
  ASSERT_EQ(eval_pcurve_points(c, 2, unit, 1, ends), 0);
  EXPECT_NEAR(ends[0], out[0], 1e-12);  // the trimmed range's start is t = 0.25
  EXPECT_NEAR(ends[3], out[9], 1e-12);
  free_pcurve(&c);
}

// Edge face lists: (12, 0) has one face; three faces are refused; the curve defaults to 0.
// A vertex keeps every edge it lists, far beyond 500.
TEST_P(RezurTopology, EdgeFacesAndLongVertexEdgeLists) {
  {
    open_entity e(one_entity_part(prec(), 93,
                                  {words_sub(1312, {0, 0, 0}), list(kCodeVertices, {21, 22}), list(kCodeFaces, {12, 0})}),
                  folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::edge* ed = nullptr;
    ASSERT_EQ(rd_edge_pd_4x(nullptr, 0, &ed), 0);
    EXPECT_EQ(ed->nface, 1);
    EXPECT_EQ(ed->faceid[0], 12);
    EXPECT_EQ(ed->faceid[1], -1);
    EXPECT_EQ(ed->vertid[0], 21);
    EXPECT_EQ(ed->vertid[1], 22);
    EXPECT_EQ(ed->curvid, 0);
    free_edge(&ed);
  }
  for (const std::vector<sub_record>& s :
       {std::vector<sub_record>{list(kCodeFaces, {12, 13})},
        std::vector<sub_record>{words_sub(1312, {0, 0, 0}), list(kCodeFaces, {12, 13, 14})}}) {
    open_entity e(one_entity_part(prec(), 93, s), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::edge* ed = nullptr;
    EXPECT_EQ(rd_edge_pd_4x(nullptr, 0, &ed), -1);
  }
  std::vector<int> edges;
  for (int k = 0; k < 700; ++k) edges.push_back(100 + k);
  open_entity e(one_entity_part(prec(), 94, {reals_sub(1056, {1, 2, 3}, prec()), list(kCodeEdges, edges)}), folder(), 2);
  ASSERT_TRUE(e.ok);
  gco::vertex* v = nullptr;
  ASSERT_EQ(rd_vertex_pd_4x(nullptr, 0, &v), 0);
  ASSERT_EQ(v->ncurves, 700);
  EXPECT_EQ(v->edgelist[699], 799);
  EXPECT_EQ(v->solid, 0);  // no solid list
  EXPECT_EQ(v->org[2], 3.0);
  free_vertex(&v);
}

// Mapping: numbers outside the map map to -1 (an edge use's becomes 0); a face whose
// surface maps below 0 is refused with its message.
TEST_P(RezurTopology, MappingIsBoundedByTheMap) {
  std::vector<int> map(20, -1);
  map[3] = 7;
  map[10] = 4;
  {
    open_entity e(one_entity_part(prec(), 92,
                                  {words_sub(1280, {0, 0, 2, 0, 1, 0}), list(kCodeSurface, {3}), list(kCodeEdges, {10, 900}),
                                   words_sub(3136, {1, -1}), edge_use_subs({0, 0}, {1, 0}, false, prec())[0],
                                   edge_use_subs({0, 0}, {1, 0}, false, prec())[1],
                                   edge_use_subs({0, 0}, {1, 0}, false, prec())[2],
                                   edge_use_subs({1, 0}, {0, 0}, false, prec())[0],
                                   edge_use_subs({1, 0}, {0, 0}, false, prec())[1],
                                   edge_use_subs({1, 0}, {0, 0}, false, prec())[2]}),
                  folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::face* f = nullptr;
    ASSERT_EQ(rd_face_pd_4x(&map, 1, &f), 0);
    EXPECT_EQ(f->surfid, 7);
    EXPECT_EQ(f->edgeptr[0], 4);
    EXPECT_EQ(f->edgeptr[1], 0);
    EXPECT_EQ(f->direction[1], -1);
    free_face(&f);
  }
  open_entity e(one_entity_part(prec(), 92, face_subs(1, 1, 1)), folder(), 2);
  ASSERT_TRUE(e.ok);
  map[3] = -1;
  gco::face* f = nullptr;
  EXPECT_EQ(rd_face_pd_4x(&map, 1, &f), -1);
  EXPECT_NE(run_log().find("Error - face base surface not processed - miptr 3"), std::string::npos);
  EXPECT_EQ(rezur_map_entry(&map, 20), -1);
  EXPECT_EQ(rezur_map_entry(&map, -3), -1);
  EXPECT_EQ(rezur_map_entry(nullptr, 3), -1);
}

// Solid records: shells and their face lists, the kind-20 complete flag, and the limb
// lists that exclude entities under kwq.
TEST_P(RezurTopology, SolidShellsFlagsAndLimbs) {
  struct row {
    int kind, complet;
    std::vector<int> shells;
    int want;
  } rows[] = {{20, 0, {2, 1}, 2}, {20, 0, {3}, 0}, {0, 0, {2, 1}, 0}, {20, 1, {2, 1}, 1}};
  for (const row& w : rows) {
    std::vector<sub_record> subs = {solid_header_sub(w.kind, w.complet, w.shells, prec())};
    int n = 10;
    for (int c : w.shells) {
      std::vector<int> l;
      for (int k = 0; k < c; ++k) l.push_back(n++);
      subs.push_back(list(kCodeFaces, l));
    }
    open_entity e(one_entity_part(prec(), 91, subs), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::bsolid* b = nullptr;
    ASSERT_EQ(rd_solid_pd_4x(nullptr, 0, &b), 0);
    EXPECT_EQ(b->complet, w.want) << w.kind << " " << w.shells.size();
    EXPECT_EQ(b->nshells, static_cast<int>(w.shells.size()));
    EXPECT_EQ(b->faceid[bsolid_face_count(b) - 1], n - 1);
    free_bsolid(&b);
  }
  // A shell list of another length or code is refused.
  for (const std::vector<sub_record>& s :
       {std::vector<sub_record>{solid_header_sub(0, 0, {2}, prec()), list(kCodeFaces, {10, 11, 12})},
        std::vector<sub_record>{solid_header_sub(0, 0, {1, 1}, prec()), list(kCodeFaces, {10}), list(kCodeEdges, {11})},
        std::vector<sub_record>{list(kCodeFaces, {10})}}) {
    open_entity e(one_entity_part(prec(), 91, s), folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::bsolid* b = nullptr;
    EXPECT_EQ(rd_solid_pd_4x(nullptr, 0, &b), -1);
  }
  // Limbs: excluded under kwq without wireframe_edges; a number past the map is ignored.
  struct limb_row {
    int kwq, wireframe, want;
  } limbs[] = {{1, 0, 0}, {1, 1, -1}, {0, 0, -1}};
  for (const limb_row& w : limbs) {
    read_options.kwq = w.kwq;
    read_options.wireframe_edges = w.wireframe;
    std::vector<int> map(30, -1);
    open_entity e(one_entity_part(prec(), 91,
                                  {solid_header_sub(0, 0, {1}, prec()), list(kCodeFaces, {10}),
                                   list(kCodeLimbs, {12, 200}), list(0xA02F, {13})}),
                  folder(), 2);
    ASSERT_TRUE(e.ok);
    gco::bsolid* b = nullptr;
    ASSERT_EQ(rd_solid_pd_4x(&map, 0, &b), 0);
    EXPECT_EQ(map[12], w.want);
    EXPECT_EQ(map[13], w.want);
    EXPECT_EQ(map[10], -1);
    free_bsolid(&b);
  }
}

// A broken box: an edge whose curve does not exist takes its face down with it; a face
// whose surface number lies outside the map leaves the block as it was.
TEST_P(RezurTopology, FacesWhoseEdgeOrSurfaceCannotBeRead) {
  part p = box_part(prec());
  // The first face's first edge names a curve past the part's last entity.
  const int edge = kBoxFirstEdge + box_geometry().edge_between(box_geometry().loop(0)[0], box_geometry().loop(0)[1])[0];
  p.model[edge - 1].subs[3] = entity_list_sub(kCodeCurve, 0, {kBoxEntities + 5}, prec());
  part_run r(p, folder());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(RD_face_data_4x(kBoxFirstFace, &r.block, r.map), -1);
  EXPECT_EQ(r.map[kBoxFirstFace], -1);
  EXPECT_LT(r.block.slots[0].id, 0);  // the face's slot is given up
  // The second face does not use that edge and reads whole.
  const int before = r.block.count;
  ASSERT_EQ(RD_face_data_4x(kBoxFirstFace + 1, &r.block, r.map), 0);
  EXPECT_GT(r.block.count, before);

  // A surface number beyond the map.
  part q = box_part(prec());
  q.model[kBoxFirstFace - 1].subs[2] = entity_list_sub(kCodeSurface, 0, {40000}, prec());
  part_run s(q, dir.file("part2"));
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(RD_face_data_4x(kBoxFirstFace, &s.block, s.map), -1);
  EXPECT_EQ(s.block.count, 0);
  EXPECT_EQ(s.map[kBoxFirstFace], -1);
  // Entity numbers outside the map, and records of other types, are refused.
  EXPECT_EQ(RD_face_data_4x(static_cast<int>(s.map.size()), &s.block, s.map), -1);
  EXPECT_EQ(RD_face_data_4x(kBoxFirstEdge, &s.block, s.map), -1);
  EXPECT_EQ(RD_edge_data_4x(kBoxFirstVertex, &s.block, s.map), -1);
  EXPECT_EQ(RD_vertex_4x(-1, &s.block, s.map), -1);
  EXPECT_EQ(s.block.count, 0);
}

// An entity flagged parametric is read only from the Data Exchange data.
TEST_P(RezurTopology, ParametricFacesNeedTheDataExchangeData) {
  const int setting = rezur5_fd_setting;
  rezur5_fd_setting = 1;
  part p = box_part(prec());
  p.model[kBoxFirstFace - 1].flag_word = 1 << 12;
  part_run r(p, folder());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(RD_face_data_4x(kBoxFirstFace, &r.block, r.map), -1);
  EXPECT_EQ(r.block.count, 0);
  EXPECT_EQ(r.map[kBoxFirstFace], -1);
  EXPECT_NE(run_log().find("Cannot access parametric data for this part"), std::string::npos);
  rezur5_fd_setting = setting;
}

// With ecol a face takes its surface's colour; without, nothing is handed on, and the
// edges' most frequent colour (the first seen on a tie) is the face's dominant one.
TEST_P(RezurTopology, FaceColoursFromSurfaceAndEdges) {
  {
    read_options.ecol = 1;
    part_run r(box_part(prec()), folder());
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(RD_face_data_4x(kBoxFirstFace, &r.block, r.map), 0);
    int32_t s1 = 0, c1 = 0, s2 = 0, c2 = 0;
    const bool plane = get_colour_attr(&r.block, r.map[kBoxFirstPlane], &s1, &c1) == 0;
    const bool face = get_colour_attr(&r.block, r.map[kBoxFirstFace], &s2, &c2) == 0;
    if (plane) {
      EXPECT_TRUE(face);
      EXPECT_EQ(c2, c1);
    }
  }
  read_options.ecol = 0;
  part_run r(box_part(prec()), dir.file("part2"));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(RD_face_data_4x(kBoxFirstFace, &r.block, r.map), 0);
  int32_t system = 0, colour = 0;
  EXPECT_NE(get_colour_attr(&r.block, r.map[kBoxFirstFace], &system, &colour), 0);
  const auto* f = record_of<gco::face>(r.block, r.map[kBoxFirstFace]);
  const int colours[4] = {0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000};
  for (int k = 0; k < 4; ++k) ASSERT_EQ(add_colour_attr(&r.block, f->edgeptr[k], 100, colours[k]), 0);
  int packed = 0;
  ASSERT_EQ(dominant_child_colour(&r.block, r.map[kBoxFirstFace], &packed), 0);
  EXPECT_EQ(packed, 0xFF0000);
  ASSERT_EQ(set_colour_attr(&r.block, f->edgeptr[3], 100, 0x00FF00), 0);
  ASSERT_EQ(dominant_child_colour(&r.block, r.map[kBoxFirstFace], &packed), 0);
  EXPECT_EQ(packed, 0x0000FF);
  EXPECT_EQ(dominant_child_colour(&r.block, f->edgeptr[0], &packed), -1);  // an edge has no children
  EXPECT_EQ(dominant_child_colour(&r.block, r.block.count, &packed), -1);
}

TEST(RezurTopologyLists, SortEntityListCutsAtZero) {
  int a[] = {5, 0, 9, -1, 7, 3};
  int n = 6;
  EXPECT_EQ(sort_entity_list(a, &n), 4);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(a[0], 9);
  EXPECT_EQ(a[3], 3);
  int b[] = {4, 8};
  n = 2;
  EXPECT_EQ(sort_entity_list(b, &n), 2);
  EXPECT_EQ(b[0], 8);
  EXPECT_EQ(sort_entity_list(nullptr, &n), 0);
}

// The REZUR 5 flavour of the box: the same solid from the Data Exchange data in both byte
// orders, through the same readers.
class RezurTopologyFd : public RezurTopology {
 protected:
  void SetUp() override {
    RezurTopology::SetUp();
    setting = rezur5_fd_setting;
    rezur5_fd_setting = 1;
  }
  void TearDown() override {
    rezur5_fd_setting = setting;
    RezurTopology::TearDown();
  }
  int setting = 1;
};

INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurTopologyFd, ::testing::Values(1, 2),
                         testsupport::precision_name);

TEST_P(RezurTopologyFd, BoxFromTheDataExchangeDataInBothByteOrders) {
  const box_geometry g;
  for (int native : {1, 0}) {
    SCOPED_TRACE(native);
    const std::string where = dir.file("fd" + std::to_string(native));
    ASSERT_EQ(write_box_fd_part(where, prec(), native, 2.0, box_fd_content(native, 2.0, g)), 0);
    part_run r(where);
    ASSERT_TRUE(r.ok);
    const int s0 = read_box_solid(r, kBoxSolid);
    ASSERT_EQ(s0, 0);
    expect_box(r, s0, g);
    EXPECT_EQ(record_of<gco::bsolid>(r.block, s0)->complet, 0);
  }
  EXPECT_EQ(run_status.read_status, 0);
}

// A closed shell gives complete flag 3, an open one 1; a face id without an entity number
// is refused by both the solid and the shell reader with the shell reader's message.
TEST_P(RezurTopologyFd, ShellsAndFacesWithoutAnEntityNumber) {
  for (int closed : {1, 0}) {
    dex_fixture::content c = box_fd_content(1, 2.0);
    c.entities[1].d = dex_fixture::data().int16(34, closed);
    const std::string where = dir.file("shell" + std::to_string(closed));
    ASSERT_EQ(write_box_fd_part(where, prec(), 1, 2.0, c), 0);
    part_run r(where);
    ASSERT_TRUE(r.ok);
    const int shell = fd_find_entity(current_dex_data()->fd, kBoxFdShell);
    ASSERT_GE(shell, 0);
    gco::bsolid* b = nullptr;
    ASSERT_EQ(copy_fdshell_brep(shell, nullptr, 0, &b), 0);
    EXPECT_EQ(b->complet, closed ? 3 : 1);
    ASSERT_EQ(b->nshells, 1);
    ASSERT_EQ(b->nfaces[0], 6);
    EXPECT_EQ(b->faceid[5], kBoxFirstFace + 5);
    free_bsolid(&b);
  }
  dex_fixture::content c = box_fd_content(0, 2.0);
  c.entities[4].id = 7777;  // the third face: an id the entity-number table does not hold
  const std::string where = dir.file("noface");
  ASSERT_EQ(write_box_fd_part(where, prec(), 0, 2.0, c), 0);
  part_run r(where);
  ASSERT_TRUE(r.ok);
  const fd_file& fd = current_dex_data()->fd;
  gco::bsolid* b = nullptr;
  EXPECT_EQ(copy_fdsolid_brep(fd_find_entity(fd, kBoxFdId + kBoxSolid), nullptr, 0, &b), -1);
  EXPECT_EQ(copy_fdshell_brep(fd_find_entity(fd, kBoxFdShell), nullptr, 0, &b), -1);
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(run_log().find("Error processing face for shell miptr 2000, face[2] = 7777"), std::string::npos);
  // A solid without shells.
  EXPECT_EQ(copy_fdsolid_brep(fd_find_entity(fd, kBoxFdId + kBoxFirstEdge), nullptr, 0, &b), -1);
  EXPECT_NE(run_log().find("Error locating faces in solid fd dbid 1009"), std::string::npos);
}

// Edge-use curves from the heap: a range of three values, a missing uv array, and a face
// whose loop list is missing are refused with their messages; a face read through the face
// reader with such a use leaves nothing behind.
TEST_P(RezurTopologyFd, EdgeUseArraysThatAreRefused) {
  struct row {
    int what;
    const char* line;
  } rows[] = {{0, "Error , vedge parm 3 , (!= 2 ) not expected."},
              {1, "Error, no vedge uv data found"},
              {2, "Error finding face loop list"}};
  for (const row& w : rows) {
    dex_fixture::content c = box_fd_content(1, 2.0);
    for (auto& a : c.arrays) {
      if (w.what == 0 && a.id == 5000) a.values = {0.0, 0.5, 1.0};
      if (w.what == 1 && a.id == 3100) a.values[4] = packed_ints(kBoxFdId + kBoxFirstEdge, 0, 1);
      if (w.what == 2 && a.id == 3000) a.id = 3999;
    }
    const std::string where = dir.file("use" + std::to_string(w.what));
    ASSERT_EQ(write_box_fd_part(where, prec(), 1, 2.0, c), 0);
    part_run r(where);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(RD_face_data_4x(kBoxFirstFace, &r.block, r.map), -1);
    EXPECT_EQ(r.block.count, 0);
    EXPECT_EQ(r.map[kBoxFirstFace], -1);
    const std::string text = run_log();
    EXPECT_NE(text.find(w.line), std::string::npos) << w.line;
    if (w.what != 2) {
      EXPECT_NE(text.find("Error creating face edge uv curve"), std::string::npos);
    }
  }
}

namespace {

// A block of a surface in slot 0 and a face on it in slot 1 with one loop of degree-1 uv
// curves through the given (u, v) segments.
struct face_on_surface {
  gco_block block;
  face_on_surface(int type, void* surface, const std::vector<std::array<double, 4>>& segments) {
    grow_gco_block(&block, 2);
    block.count = 2;
    block.slots[0].id = 10;
    block.slots[0].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'g');
    block.slots[0].record = surface;
    const int n = static_cast<int>(segments.size());
    gco::face* f = create_face(2100, 0, 0, 1, n, 1);
    f->nedges[0] = n;
    const double knots[2] = {0, 1}, origin[3] = {0, 0, 0}, range[2] = {0, 1};
    for (int k = 0; k < n; ++k) {
      const auto& g = segments[k];
      const double pts[8] = {g[0], g[1], 0, 1, g[2], g[3], 0, 1};
      f->edgecurve[k] = create_pcurve(702, 1, 2, pts, knots, origin, 0, range, 0, 0, 0, 126, 1);
    }
    block.slots[1].id = 11;
    block.slots[1].header = create_entity_header(600, GCO_FACE, 1, 'm', 'y', 'y', 'g');
    block.slots[1].record = f;
  }
  ~face_on_surface() { free_gco_block(&block); }
  gco::face* face() { return static_cast<gco::face*>(block.slots[1].record); }
  // u + origin and v + origin of point i of use k.
  double u(int k, int i) { return face()->edgecurve[k]->points[4 * i] + face()->edgecurve[k]->origin[0]; }
  double v(int k, int i) { return face()->edgecurve[k]->points[4 * i + 1] + face()->edgecurve[k]->origin[1]; }
};

}  // namespace

// Faces of tabulated cylinders from the Data Exchange data: v (the old u scaled by the old
// high bound over the unit real) decides the cylinder's new bounds.
TEST(RezurFdFaceParameters, TabulatedCylinderExtents) {
  struct row {
    double v0, v1;  // the v range after the exchange
    double lo, hi;  // the bounds afterwards
  } rows[] = {{-0.2, 0.5, -0.2, 0.8}, {0.6, 1.4, 0.4, 1.4}, {0.1, 1.4, 0.1, 1.4}, {0.2, 0.7, 0.0, 1.0}};
  reset_rezur_record_layer();
  rezur_unit_real = 0.5;
  for (const row& w : rows) {
    gco::tcylinder* t = create_tcylinder(-1);
    t->high_bound = 1.5;  // a = 1.5 / 0.5 = 3
    face_on_surface fx(GCO_TCYLINDER, t, {{w.v0 / 3, 0.25, w.v1 / 3, 0.75}});
    ASSERT_EQ(fix_fd_tcyl_face_extents(&fx.block, 1), 0);
    EXPECT_NEAR(t->low_bound, w.lo, 1e-12);
    EXPECT_NEAR(t->high_bound, w.hi, 1e-12);
    // The directrix runs (0, 0, 0) to (0, 0, 1) over 0 .. 1: its ends follow the bounds.
    const auto* d = static_cast<gco::string*>(t->directrix->curve);
    EXPECT_NEAR(d->sections[0].points[2], w.lo, 1e-12);
    EXPECT_NEAR(d->sections[0].points[5], w.hi, 1e-12);
    // Reversed, then u and v exchanged.
    EXPECT_EQ(fx.face()->dirn, -1);
    EXPECT_NEAR(fx.u(0, 0), 0.75, 1e-12);
    EXPECT_NEAR(fx.v(0, 0), w.v1, 1e-12);
    EXPECT_NEAR(fx.v(0, 1), w.v0, 1e-12);
  }
  reset_rezur_record_layer();
}

// A surface of revolution whose faces reach u = -0.5: its line generator is extended back
// by half its length and every u mapped by (u + 0.5) / 1.5; a ruled surface's face is
// turned over with u and v exchanged; a plane's face is left alone.
TEST(RezurFdFaceParameters, RevolutionAndRuledSurfaces) {
  {
    gco::srevolution* sr = create_srevolution(-1);
    face_on_surface fx(GCO_SREVOLUTION, sr, {{-0.5, 0.0, 1.0, 0.0}, {1.0, 1.0, 0.25, 1.0}});
    ASSERT_EQ(adjust_fd_face_parameters(&fx.block, 1), 0);
    const auto* line = static_cast<gco::string*>(sr->curve->curve);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(line->sections[0].points[k], -0.5, 1e-12);
      EXPECT_NEAR(line->sections[0].points[3 + k], 1.0, 1e-12);
    }
    EXPECT_NEAR(fx.u(0, 0), 0.0, 1e-12);
    EXPECT_NEAR(fx.u(0, 1), 1.0, 1e-12);
    EXPECT_NEAR(fx.u(1, 1), 0.5, 1e-12);
    EXPECT_NEAR(fx.v(1, 1), 1.0, 1e-12);
  }
  {
    gco::rsurface* rs = create_rsurface(-1);
    face_on_surface fx(GCO_RSURFACE, rs, {{0.1, 0.2, 0.3, 0.4}, {0.3, 0.4, 0.1, 0.2}});
    ASSERT_EQ(adjust_fd_face_parameters(&fx.block, 1), 0);
    EXPECT_EQ(fx.face()->dirn, -1);
    // The uses in reverse order, each reversed: the first now runs (0.2, 0.1) to (0.4, 0.3).
    EXPECT_NEAR(fx.u(0, 0), 0.2, 1e-12);
    EXPECT_NEAR(fx.v(0, 0), 0.1, 1e-12);
    EXPECT_NEAR(fx.u(0, 1), 0.4, 1e-12);
    EXPECT_NEAR(fx.v(0, 1), 0.3, 1e-12);
  }
  gco::plane* pl = create_plane(-1);
  face_on_surface fx(GCO_PLANE, pl, {{0.1, 0.2, 0.3, 0.4}});
  ASSERT_EQ(adjust_fd_face_parameters(&fx.block, 1), 0);
  EXPECT_EQ(fx.face()->dirn, 1);
  EXPECT_NEAR(fx.u(0, 0), 0.1, 1e-12);
  EXPECT_EQ(adjust_fd_face_parameters(&fx.block, 0), -1);
  EXPECT_EQ(fix_fd_tcyl_face_extents(&fx.block, 1), -1);
}

// The span count by sweep, and the spans lying on the circle.
TEST(RezurFaceCurves, RationalSpansOfArcs) {
  struct row {
    double sweep;
    int spans;
  } rows[] = {{1.0, 1}, {M_PI / 2, 2}, {M_PI, 3}, {4.0, 4}, {5.0, 5}, {2 * M_PI, 6}, {7.0, -1}, {0.0, -1}};
  for (const row& w : rows) {
    double pts[39];
    int n = 0, degree = 0;
    double h = 0;
    const int r = arc_to_rational_spans(0.3, 0.3 + w.sweep, 2.0, pts, &n, &h, &degree);
    if (w.spans < 0) {
      EXPECT_EQ(r, -1) << w.sweep;
      continue;
    }
    ASSERT_EQ(r, 0);
    EXPECT_EQ(n, w.spans) << w.sweep;
    EXPECT_EQ(degree, 2);
    EXPECT_NEAR(h * n, w.sweep, 1e-15);
    // Every span evaluated anywhere lies on the circle of radius 2, and its angle grows
    // from k h to (k + 1) h (measured from 0).
    for (int k = 0; k < n; ++k)
      for (double t : {0.0, 0.3, 0.5, 1.0}) {
        const double* p = pts + 6 * k;
        const double b[3] = {(1 - t) * (1 - t), 2 * t * (1 - t), t * t};
        double x = 0, y = 0, ww = 0;
        for (int j = 0; j < 3; ++j) {
          x += b[j] * p[3 * j];
          y += b[j] * p[3 * j + 1];
          ww += b[j] * p[3 * j + 2];
        }
        EXPECT_NEAR(std::hypot(x / ww, y / ww), 2.0, 1e-12);
        if (t == 0.0 || t == 1.0) {
          EXPECT_NEAR(std::atan2(y, x), std::remainder((k + t) * h, 2 * M_PI), 1e-12);
        }
      }
  }
}

// A parameter far outside the spans, past the integer range in span steps, takes the end
// span at its end: the first span's start below, the last span's end above.
TEST(RezurFaceCurves, SpanAngleOfParametersFarOutside) {
  double pts[39], h = 0;
  int n = 0, degree = 0;
  ASSERT_EQ(arc_to_rational_spans(0.3, 0.3 + M_PI, 2.0, pts, &n, &h, &degree), 0);
  for (const double v : {1e30, -1e30}) {
    double out = 0;
    ASSERT_EQ(rational_span_angle(pts, n, h, 0.3, v, &out), 0) << v;
    EXPECT_NEAR(std::cos(out - 0.3), v > 0 ? -1.0 : 1.0, 1e-12) << v;
  }
}

// Surfaces of revolution: the rotation limited to 2 pi, silently just past it and with the
// error beyond; on a full turn v = start and v = end keep their values; a point outside
// the rotation is warned about.
TEST(RezurFaceCurves, SurfaceOfRevolutionAngles) {
  reset_progress_log();
  scratch_dir dir;
  progress_log.name = dir.file("run.log");
  open_progress_file();
  struct row {
    double end;
    bool error;
  } rows[] = {{2 * M_PI + 1e-7, false}, {7.0, true}};
  for (const row& w : rows) {
    gco::srevolution* sr = create_srevolution(-1);
    sr->start_angle = 0.0;
    sr->end_angle = w.end;
    face_on_surface fx(GCO_SREVOLUTION, sr, {{0.2, 0.0, 0.7, 2 * M_PI}, {0.7, M_PI, 0.2, 7.0}});
    ASSERT_EQ(adjust_srev_face_curves(&fx.block, 1, 0), 0);
    EXPECT_NEAR(sr->end_angle, 2 * M_PI, 1e-15);
    EXPECT_NEAR(fx.v(0, 0), 0.0, 1e-12);
    EXPECT_NEAR(fx.v(0, 1), 2 * M_PI, 1e-12);
    EXPECT_NEAR(fx.v(1, 0), M_PI, 1e-12);  // exactly at a span end (3 spans to pi)
    EXPECT_NEAR(fx.u(0, 0), 0.2, 1e-15);   // a line generator: u as it was
    fflush(progress_log.file);
    const std::string text = read_file(dir.file("run.log"));
    EXPECT_EQ(text.find("Error in definition of srev - rotation angle (7.000000)> 2 pi") != std::string::npos, w.error);
    EXPECT_NE(text.find("Warning - edge curve outside revolution surface"), std::string::npos);
  }
  // Inside a span the parameter moves onto the true angle: half way along the first of
  // six spans is not half its angle.
  gco::srevolution* sr = create_srevolution(-1);
  face_on_surface fx(GCO_SREVOLUTION, sr, {{0.2, M_PI / 6, 0.7, 0.5}});
  ASSERT_EQ(adjust_srev_face_curves(&fx.block, 1, 0), 0);
  const double h = M_PI / 3, w = std::cos(h / 2);
  // Rational quadratic at t = 1/2: (P0 + 2 w M + P2) / (2 + 2 w) with M = (cos h/2, sin h/2) / w.
  const double px = (1 + 2 * std::cos(h / 2) + std::cos(h)) / (2 + 2 * w);
  const double py = (2 * std::sin(h / 2) + std::sin(h)) / (2 + 2 * w);
  EXPECT_NEAR(fx.v(0, 0), std::atan2(py, px), 1e-12);
  reset_progress_log();
}

// Plane faces follow the vector lengths; the plane corrections make the vectors unit or
// remove a plane without any.
TEST(RezurFaceCurves, PlaneFacesAndPlaneVectors) {
  {
    gco::plane* pl = create_plane(-1);
    pl->uvec[0] = 2.0;
    pl->vvec[1] = 3.0;
    face_on_surface fx(GCO_PLANE, pl, {{0.5, 0.25, 1.0, 1.0}});
    ASSERT_EQ(adjust_plane_face_curves(&fx.block, 1, 0), 0);
    EXPECT_NEAR(fx.u(0, 0), 1.0, 1e-15);
    EXPECT_NEAR(fx.v(0, 0), 0.75, 1e-15);
    // The point in space stays: origin + u U + v V before equals it after the vectors are unit.
    check_plane_vectors(&fx.block, 0);
    EXPECT_NEAR(pl->uvec[0], 1.0, 1e-15);
    EXPECT_NEAR(pl->vvec[1], 1.0, 1e-15);
  }
  {
    gco::plane* pl = create_plane(-1);
    pl->uvec[0] = 1.000001;
    face_on_surface fx(GCO_PLANE, pl, {{0.5, 0.25, 1.0, 1.0}});
    ASSERT_EQ(adjust_plane_face_curves(&fx.block, 1, 0), 0);
    EXPECT_EQ(fx.u(0, 0), 0.5);
    check_plane_vectors(&fx.block, 0);
    EXPECT_EQ(pl->uvec[0], 1.000001);
  }
  reset_run_state();
  gco::plane* pl = create_plane(-1);
  pl->uvec[0] = 0.0;
  pl->vvec[1] = 0.005;
  face_on_surface fx(GCO_PLANE, pl, {{0.5, 0.25, 1.0, 1.0}});
  EXPECT_EQ(check_face_surfaces_4x(&fx.block, 1), 0);
  EXPECT_EQ(fx.block.slots[1].id, -1);  // the face goes
  EXPECT_EQ(fx.block.slots[0].id, -1);  // and the plane
  EXPECT_EQ(run_status.read_status, 1);
  reset_run_state();
  fx.block.slots[0].id = 10;
  check_plane_vectors(&fx.block, 0);
  EXPECT_EQ(fx.block.slots[0].id, -1);
  EXPECT_EQ(run_status.read_status, 1);
}

// The block pass over planes leaves standalone planes alone when writing format 'e'.
TEST(RezurFaceCurves, ProcessPlanesByWriteFormat) {
  for (char format : {'e', 'x'}) {
    reset_run_state();
    translator_identity_record.identity = std::string("abcdefr") + format + "gh";
    gco_block block;
    grow_gco_block(&block, 2);
    block.count = 2;
    for (int i = 0; i < 2; ++i) {
      gco::plane* pl = create_plane(-1);
      pl->uvec[0] = 2.0;
      block.slots[i].id = 5 + i;
      block.slots[i].header = create_entity_header(600, GCO_PLANE, 1, 'm', 'y', 'y', i == 0 ? 'n' : 'g');
      block.slots[i].record = pl;
    }
    process_planes_4x(&block, 2);
    EXPECT_EQ(static_cast<gco::plane*>(block.slots[0].record)->uvec[0], format == 'e' ? 2.0 : 1.0);
    EXPECT_EQ(static_cast<gco::plane*>(block.slots[1].record)->uvec[0], 1.0);
    free_gco_block(&block);
  }
  reset_run_state();
}

// The edge curve check: a use whose uv curve maps onto its edge passes (either way round);
// an edge 0.01 off the surface is reported with its distance and the gap, and nothing
// changes but the error flag.
TEST(RezurFaceCurves, EdgeCurveCheckAgainstTheSurface) {
  reset_run_state();
  reset_progress_log();
  scratch_dir dir;
  progress_log.name = dir.file("run.log");
  open_progress_file();
  for (double lift : {0.0, 0.01}) {
    for (int direction : {1, -1}) {
      reset_run_state();
      // S(u, v) = (2u, 3v, 0) on [0, 1] x [0, 1].
      const double net[16] = {0, 0, 0, 1, 2, 0, 0, 1, 0, 3, 0, 1, 2, 3, 0, 1};
      const double k01[2] = {0, 1}, zero[3] = {0, 0, 0};
      gco::psurface* ps = create_psurface(802, 1, 1, 2, 2, net, 0.0, k01, k01, zero, 0, 0, 0, 0, 0, 128, 1);
      const std::array<double, 4> seg = direction > 0 ? std::array<double, 4>{0, 0, 1, 1} : std::array<double, 4>{1, 1, 0, 0};
      face_on_surface fx(GCO_PSURFACE, ps, {seg});
      grow_gco_block(&fx.block, 4);
      fx.block.count = 4;
      // Slot 2 the edge, 3 its curve (0, 0, lift) to (2, 3, lift) over five knots; slot 0 is
      // no design record, so the tolerance is 0.0025 / 25.4.
      const double pts[20] = {0, 0, lift, 1, 0.5, 0.75, lift, 1, 1, 1.5, lift, 1, 1.5, 2.25, lift, 1, 2, 3, lift, 1};
      const double knots[5] = {0, 0.25, 0.5, 0.75, 1}, range[2] = {0, 1};
      const int32_t faces[2] = {1, -1}, verts[2] = {0, 0};
      fx.block.slots[2].id = 12;
      fx.block.slots[2].header = create_entity_header(600, GCO_EDGE, 1, 'm', 'y', 'y', 'g');
      fx.block.slots[2].record = create_edge(2200, 3, 1, faces, verts);
      fx.block.slots[3].id = 13;
      fx.block.slots[3].header = create_entity_header(600, GCO_PCURVE, 1, 'm', 'y', 'y', 'g');
      fx.block.slots[3].record = create_pcurve(702, 1, 5, pts, knots, zero, 0, range, 0, 0, 0, 126, 0);
      fx.face()->edgeptr[0] = 2;
      fx.face()->direction[0] = direction;
      const double before = fx.u(0, 0);
      EXPECT_EQ(check_face_edge_curves(&fx.block, 1), lift > 0 ? 1 : 0);
      EXPECT_EQ(run_status.read_status, lift > 0 ? 1 : 0);
      EXPECT_EQ(fx.u(0, 0), before);
    }
  }
  fflush(progress_log.file);
  const std::string text = read_file(dir.file("run.log"));
  EXPECT_NE(text.find("Error in validity check curve 3 edge 2 surf 0"), std::string::npos);
  EXPECT_NE(text.find("dist 0.0100000000"), std::string::npos);
  EXPECT_NE(text.find("curve to surface gap 0.010000"), std::string::npos);
  reset_progress_log();
  reset_run_state();
}

// Entities read on demand: a line takes its slot, map entry and layer colour; the part
// header and types the loop does not read store nothing; a number past the part and a
// record that cannot be read fail, the latter with its message.
TEST_P(RezurTopology, ReferencedEntitiesReadOnDemand) {
  part p = box_part(prec());
  p.model[kBoxFirstLine].subs.clear();  // the second line has no points
  part_run r(p, folder());
  ASSERT_TRUE(r.ok);
  int colours[256] = {0};
  colours[1] = 0x00FF00;
  ASSERT_EQ(rd_referenced_entity_4x(&r.block, kBoxFirstLine, r.map, colours), 0);
  ASSERT_EQ(r.block.count, 1);
  EXPECT_EQ(r.map[kBoxFirstLine], 0);
  EXPECT_EQ(r.block.slots[0].id, kBoxFirstLine);
  EXPECT_EQ(r.block.slots[0].header->subordinate, 'n');
  int32_t system = 0, colour = 0;
  ASSERT_EQ(get_colour_attr(&r.block, 0, &system, &colour), 0);
  EXPECT_EQ(colour, 0x00FF00);
  EXPECT_EQ(rd_referenced_entity_4x(&r.block, 1, r.map, colours), 0);
  EXPECT_EQ(rd_referenced_entity_4x(&r.block, kBoxFirstFace, r.map, colours), 0);
  EXPECT_EQ(r.block.count, 1);
  EXPECT_EQ(rd_referenced_entity_4x(&r.block, 5000, r.map, colours), -1);
  EXPECT_EQ(run_status.read_status, 0);
  EXPECT_EQ(rd_referenced_entity_4x(&r.block, kBoxFirstLine + 1, r.map, colours), -1);
  EXPECT_EQ(r.block.count, 1);
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_NE(run_log().find("Error on read - string entity miptr 36"), std::string::npos);
}

// A face of n edge uses makes room for 3 n + 2 slots before it reads anything.
TEST_P(RezurTopology, FaceReservesItsSlotsFirst) {
  part_run r(box_part(prec()), folder());
  ASSERT_TRUE(r.ok);
  const int capacity = r.block.capacity;
  ASSERT_LT(capacity, 14);
  ASSERT_EQ(RD_face_data_4x(kBoxFirstFace, &r.block, r.map), 0);
  EXPECT_EQ(r.block.capacity, capacity + 2 * 14);  // one growth by 3 x 4 + 2 (doubled by the block)
  EXPECT_EQ(r.block.count, 14);                     // face, plane, 4 edges, 4 lines, 4 vertices
}

// Damaged records never take the readers outside what the file holds: the box with words
// of its data segment overwritten, one place at a time, reads or fails cleanly.
TEST_P(RezurTopology, DamagedBoxRecordsFailCleanly) {
  layout where;
  const std::vector<unsigned char> good = build_pd(box_part(prec()), &where);
  const long long from = where.seg_offset[2];
  const long long step = std::max<long long>(1, (static_cast<long long>(good.size()) - from) / 120);
  int read = 0, refused = 0;
  for (long long at = from; at + 2 <= static_cast<long long>(good.size()); at += step) {
    for (int value : {0xFFFF, 0x7FFF, 0x0000}) {
      std::vector<unsigned char> bytes = good;
      put16(bytes, at, value);
      const std::string f = dir.file("bad");
      ASSERT_EQ(write_part_folder(f, bytes), 0);
      part_run r(f);
      if (!r.ok) continue;
      const int s0 = read_box_solid(r, kBoxSolid);
      ++(s0 >= 0 ? read : refused);
      if (s0 >= 0) check_solid_topology(&r.block, s0);
      for (int i = 0; i < r.block.count; ++i) {
        if (r.block.slots[i].id >= 0) {
          ASSERT_NE(r.block.slots[i].header, nullptr);
        }
      }
    }
  }
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

// The same for the Data Exchange heap of the REZUR 5 box, in both byte orders.
TEST_P(RezurTopologyFd, DamagedHeapFailsCleanly) {
  for (int native : {1, 0}) {
    dex_fixture::fd_layout fl;
    const std::vector<unsigned char> good = dex_fixture::build_fd(box_fd_content(native, 2.0), native, &fl);
    const std::string f = dir.file("badfd" + std::to_string(native));
    ASSERT_EQ(write_box_fd_part(f, prec(), native, 2.0, box_fd_content(native, 2.0)), 0);
    const long long end = fl.data_id_offset;
    for (long long at = 248; at + 4 <= end; at += 13) {
      std::vector<unsigned char> bytes = good;
      for (int k = 0; k < 4; ++k) bytes[static_cast<size_t>(at + k)] = 0x7F;
      ASSERT_EQ(dex_fixture::write_fd(f, bytes), 0);
      part_run r(f);
      if (!r.ok) continue;
      const int s0 = read_box_solid(r, kBoxSolid);
      if (s0 >= 0) check_solid_topology(&r.block, s0);
    }
  }
}

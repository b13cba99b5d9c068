#pragma once
// A running NX session with a new part and a GCO block for the feature reference and trim
// tests: stand-in boxes and cones, hand-made GCO lines, edges, faces and primitives (slot
// ids 1000 + the gco id, so that a routine mixing the two shows).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/cone.h"
#include "gco/records/cont_def.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/fillet.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

using vec3 = std::array<double, 3>;

// What leftovers() gives when a search released everything it made.
inline const std::string kClean = "memory unfreed 0 blocks 0 bytes;lists 0;evaluators 0;";

struct ug_feature_test : ug_fixture {
  gco_block block;
  tag_t part = 0;

  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(grow_gco_block(&block, 64), 0);
    block.count = 1;  // gco id 0 stays empty
  }
  void TearDown() override {
    free_gco_block(&block);
    ug_fixture::TearDown();
  }
  void new_part(int units = UF_PART_metric) {
    ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), units, &part), 0);
  }

  int add(int type, void* record) {
    if (block.count >= block.capacity) {
      EXPECT_EQ(grow_gco_block(&block, block.count + 1), 0);
    }
    const int id = block.count++;
    gco_slot& s = block.slots[id];
    s.id = 1000 + id;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    s.record = record;
    return id;
  }
  int line(const vec3& a, const vec3& b) {
    const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    return add(GCO_STRING, create_string({{302, 2, pts}}));
  }
  int vertex(const vec3& p) {
    auto* v = create_vertex(-1);
    for (int i = 0; i < 3; ++i) v->org[i] = p[i];
    return add(GCO_VERTEX, v);
  }
  // An edge on a line between two vertices (new ones unless given).
  int edge(const vec3& a, const vec3& b, int va = -1, int vb = -1) {
    auto* e = create_edge(-1);
    e->curvid = line(a, b);
    e->vertid[0] = va >= 0 ? va : vertex(a);
    e->vertid[1] = vb >= 0 ? vb : vertex(b);
    return add(GCO_EDGE, e);
  }
  int plane(const vec3& org, const vec3& u, const vec3& v) {
    auto* p = create_plane(-1);
    for (int i = 0; i < 3; ++i) p->org[i] = org[i], p->uvec[i] = u[i], p->vvec[i] = v[i];
    p->a = u[1] * v[2] - u[2] * v[1];
    p->b = u[2] * v[0] - u[0] * v[2];
    p->c = u[0] * v[1] - u[1] * v[0];
    p->d = -(p->a * org[0] + p->b * org[1] + p->c * org[2]);
    return add(GCO_PLANE, p);
  }
  // A face on `surface` bounded by the closed polygon of `corners`.
  int face(int surface, const std::vector<vec3>& corners) {
    const int n = static_cast<int>(corners.size());
    auto* f = create_face(2100, 0, surface, 1, n, 1);
    f->nedges[0] = n;
    for (int i = 0; i < n; ++i) f->edgeptr[i] = edge(corners[static_cast<size_t>(i)], corners[static_cast<size_t>((i + 1) % n)]);
    return add(GCO_FACE, f);
  }
  // An axis-aligned square face of side 2 h about c, normal to axis `axis` (0 x, 1 y, 2 z).
  int square_face(const vec3& c, int axis, double h = 5) {
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    std::vector<vec3> pts(4, c);
    const double sa[4] = {-h, h, h, -h}, sb[4] = {-h, -h, h, h};
    for (int i = 0; i < 4; ++i) pts[static_cast<size_t>(i)][static_cast<size_t>(a)] += sa[i], pts[static_cast<size_t>(i)][static_cast<size_t>(b)] += sb[i];
    vec3 u{0, 0, 0}, v{0, 0, 0};
    u[static_cast<size_t>(a)] = 1;
    v[static_cast<size_t>(b)] = 1;
    return face(plane(c, u, v), pts);
  }
  static int32_t* ints(const std::vector<int>& v) {
    if (v.empty()) return nullptr;
    auto* out = new int32_t[v.size()];
    for (size_t i = 0; i < v.size(); ++i) out[i] = v[i];
    return out;
  }
  // A feature info: parent edges, limits (with kinds), reference faces, placement.
  static gco::feature_info* info(const std::vector<int>& edges, const std::vector<int>& limits,
                                 const std::vector<int>& kinds, const std::vector<int>& faces,
                                 const vec3& loc = {0, 0, 0}, const vec3& dir = {0, 0, 1},
                                 const vec3& xdir = {1, 0, 0}) {
    auto* f = create_feature_info(-1);
    f->n_edges = static_cast<int>(edges.size());
    f->edge_ids = ints(edges);
    f->n_faces = static_cast<int>(limits.size());
    f->face_ids = ints(limits);
    std::vector<int> k = kinds;
    k.resize(limits.size(), 0);
    f->face_flags = ints(k);
    f->n_base_faces = static_cast<int>(faces.size());
    f->base_face_ids = ints(faces);
    for (int i = 0; i < 3; ++i) f->location[i] = loc[i], f->direction[i] = dir[i], f->ref_direction[i] = xdir[i];
    return f;
  }
  // A psol of `kind` holding sub-record `sub` (whose first member is the feature info).
  int psol(int kind, void* sub) {
    auto* p = create_psol(2600, kind);
    p->prim = sub;
    return add(GCO_PSOL, p);
  }
  int fillet_psol(gco::feature_info* f) {
    auto* s = new gco::pfill();
    s->feature = f;
    return psol(23, s);
  }

  // Stand-in solids.
  tag_t box(const vec3& corner, const vec3& size) {
    std::vector<std::string> t = {num(size[0]), num(size[1]), num(size[2])};
    char* len[3] = {t[0].data(), t[1].data(), t[2].data()};
    tag_t feat = 0, body = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner.data(), len, &feat), 0);
    EXPECT_EQ(UF_MODL_ask_feat_body(feat, &body), 0);
    return body;
  }
  static std::string num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
  }
  std::vector<tag_t> items(nx_list_p list) {
    int n = 0;
    EXPECT_EQ(UF_MODL_ask_list_count(list, &n), 0);
    std::vector<tag_t> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) UF_MODL_ask_list_item(list, i, &out[static_cast<size_t>(i)]);
    return out;
  }
  std::vector<tag_t> faces_of(tag_t body) {
    nx_list_p l = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_faces(body, &l), 0);
    auto out = items(l);
    UF_MODL_delete_list(&l);
    return out;
  }
  // The face whose box centre is c (0 when none).
  tag_t face_at(tag_t body, const vec3& c) {
    for (tag_t f : faces_of(body)) {
      double b[6];
      EXPECT_EQ(UF_MODL_ask_bounding_box(f, b), 0);
      if (std::fabs((b[0] + b[3]) / 2 - c[0]) < 1e-6 && std::fabs((b[1] + b[4]) / 2 - c[1]) < 1e-6 &&
          std::fabs((b[2] + b[5]) / 2 - c[2]) < 1e-6)
        return f;
    }
    return 0;
  }
  // An NX edge of the body and its end points as NX evaluates them.
  struct nx_edge {
    tag_t tag = 0;
    vec3 start{}, end{};
  };
  std::vector<nx_edge> edges_of(tag_t body) {
    nx_list_p l = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_edges(body, &l), 0);
    std::vector<nx_edge> out;
    for (tag_t e : items(l)) {
      nx_eval_p ev = nullptr;
      double lim[2], d[3];
      nx_edge x;
      x.tag = e;
      EXPECT_EQ(UF_EVAL_initialize(e, &ev), 0);
      UF_EVAL_ask_limits(ev, lim);
      UF_EVAL_evaluate(ev, 0, lim[0], x.start.data(), d);
      UF_EVAL_evaluate(ev, 0, lim[1], x.end.data(), d);
      UF_EVAL_free(ev);
      out.push_back(x);
    }
    UF_MODL_delete_list(&l);
    return out;
  }
  // The body edge between points a and b, either way.
  nx_edge edge_between(tag_t body, const vec3& a, const vec3& b) {
    for (const nx_edge& e : edges_of(body))
      if ((near(e.start, a) && near(e.end, b)) || (near(e.start, b) && near(e.end, a))) return e;
    ADD_FAILURE() << "no body edge there";
    return {};
  }
  static bool near(const vec3& a, const vec3& b, double tol = 1e-6) {
    return std::fabs(a[0] - b[0]) < tol && std::fabs(a[1] - b[1]) < tol && std::fabs(a[2] - b[2]) < tol;
  }
  // What the session still holds that a search must not leave behind.
  static std::string leftovers() {
    const std::string r = "\n" + nxk_session_report();
    std::string out;
    for (const char* key : {"memory unfreed ", "lists ", "evaluators "}) {
      const size_t at = r.find(std::string("\n") + key);
      if (at != std::string::npos) out += r.substr(at + 1, r.find('\n', at + 1) - at - 1) + ";";
    }
    return out;
  }
  // Alive objects of an NX type in the work part.
  static int alive(int type) {
    int n = 0;
    tag_t o = 0;
    while (UF_MODL_ask_object(type, 0, &o) == 0 && o) ++n;
    return n;
  }
};

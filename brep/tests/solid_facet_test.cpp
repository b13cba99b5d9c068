// Solid facetting drivers: the OGL records read back from the attributes that edge
// processing leaves (a round trip of hand-made records, every solid fixture processed, and
// the refusals of damaged attributes); the meshes of whole solids against their closed
// forms (on the surface, outward, no gaps, volume and area); fine and coarse passes; the
// face driver's refusals and default tolerance; a face that fails outright.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "brep/facet/edge_processing.h"
#include "brep/facet/overlapping_boundaries.h"
#include "brep/facet/ogl_edge_attrs.h"
#include "brep/facet/solid_facet.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/srevolution.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "brep/facet/facet_data.h"
#include "brep/facet/mass_properties.h"
#include "brep/layer_services.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/log_capture.h"
#include "support/mesh_borders.h"
#include "support/solid_fixtures.h"
#include "support/straight_pipe.h"

namespace {

class SolidFacet : public ::testing::Test {
 protected:
  void SetUp() override {
    freshrun::reset_facet_run();
  }
  void TearDown() override {
    reset_edge_processing_state();
    reset_options();
    reset_progress_log();
  }
};

template <typename T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}

int slot_type(gco_block* b, int id) { return b->slots[id].header->type; }

// The edge ids of a solid, increasing, as edge processing lists them.
std::vector<int> solid_edges(gco_block* b, int solid) {
  std::vector<char> seen(static_cast<std::size_t>(b->count), 0);
  auto* sol = rec<gco::bsolid>(b, solid);
  for (int i = 0; i < bsolid_face_count(sol); ++i) {
    gco::face* f = rec<gco::face>(b, sol->faceid[i]);
    for (int u = 0; u < face_edge_use_count(f); ++u)
      if (f->edgeptr[u] > 0) seen[static_cast<std::size_t>(f->edgeptr[u])] = 1;
  }
  std::vector<int> ids;
  for (int id = 0; id < b->count; ++id)
    if (seen[static_cast<std::size_t>(id)]) ids.push_back(id);
  return ids;
}

// Hand-made records for every face and edge of the solid, written as OGL attributes.
struct written {
  std::vector<int> face_ids, edge_ids;
  std::vector<ogl_face_data> faces;
  std::vector<ogl_edge_data> edges;
};

written write_made_up_records(gco_block* b, int solid) {
  written w;
  auto* sol = rec<gco::bsolid>(b, solid);
  w.face_ids.assign(sol->faceid, sol->faceid + bsolid_face_count(sol));
  w.edge_ids = solid_edges(b, solid);
  const int ne = static_cast<int>(w.edge_ids.size());
  const int nf = static_cast<int>(w.face_ids.size());
  for (int k = 0; k < ne; ++k) {
    ogl_edge_data e;
    e.npts = 3 + k % 3;
    e.npts2 = e.npts - (k % 2);
    e.position[0] = k % 4;
    e.position[1] = (k + 1) % 4;
    e.face_index[0] = k % nf;
    e.face_index[1] = k % 5 == 0 ? -1 : (k + 1) % nf;
    for (int c = 0; c < 4; ++c) e.end_params[c] = 0.25 * c + k;
    for (int c = 0; c < 3; ++c) {
      e.start_point[c] = k + 0.1 * c;
      e.end_point[c] = -k - 0.2 * c;
    }
    for (int i = 0; i < e.npts; ++i) {
      e.params.push_back(k + i / 8.0);
      e.point_ids.push_back(100 * k + i);
      for (int c = 0; c < 4; ++c) e.uv.push_back(k + i + c / 16.0);
    }
    w.edges.push_back(e);
  }
  for (int i = 0; i < nf; ++i) {
    gco::face* fc = rec<gco::face>(b, w.face_ids[static_cast<std::size_t>(i)]);
    ogl_face_data f;
    std::vector<int> ids, idx;
    int first = 0;
    for (int l = 0; l < fc->ndom; ++l) {
      int kept = 0;
      for (int u = first; u < first + fc->nedges[l]; ++u) {
        if (fc->edgeptr[u] <= 0) continue;
        ++kept;
        ids.push_back(fc->edgeptr[u]);
        for (int k = 0; k < ne; ++k)
          if (w.edge_ids[static_cast<std::size_t>(k)] == fc->edgeptr[u]) idx.push_back(k);
      }
      f.edges_per_loop.push_back(kept);
      first += fc->nedges[l];
    }
    f.edge_list = ids;
    f.edge_list.insert(f.edge_list.end(), idx.begin(), idx.end());
    w.faces.push_back(f);
  }
  EXPECT_EQ(put_solid_ogl_attributes(b, solid, nf, ne, w.edge_ids.data()), 0);
  EXPECT_EQ(put_face_ogl_attributes(b, w.face_ids.data(), w.faces.data(), nf), 0);
  EXPECT_EQ(put_edge_ogl_attributes(b, w.edge_ids.data(), w.edges.data(), ne), 0);
  return w;
}

// Replaces the entity's attribute of the code by one holding the given ints or doubles.
void replace_ints(gco_block* b, int id, int32_t code, const std::vector<int32_t>& v) {
  int index = 0;
  if (find_attr_by_code(b, id, code, &index) == 0) {
    ASSERT_EQ(delete_attribute(b, id, index), 0);
  }
  ASSERT_EQ(add_int_arr_attribute_k_u(b, id, code, "X", static_cast<int>(v.size()), v.data(), 'u'), 0);
}
void replace_doubles(gco_block* b, int id, int32_t code, const std::vector<double>& v) {
  int index = 0;
  if (find_attr_by_code(b, id, code, &index) == 0) {
    ASSERT_EQ(delete_attribute(b, id, index), 0);
  }
  ASSERT_EQ(add_double_arr_attribute_k_u(b, id, code, "X", static_cast<int>(v.size()), v.data(), 'u'), 0);
}
void remove_attr(gco_block* b, int id, int32_t code) {
  int index = 0;
  ASSERT_EQ(find_attr_by_code(b, id, code, &index), 0);
  ASSERT_EQ(delete_attribute(b, id, index), 0);
}

}  // namespace

// Every value written comes back in its field; curve, vertices, faces, surface, type, sense
// and loop count come from the records; no grid.
TEST_F(SolidFacet, ReinitReadsBackWhatTheAttributesHold) {
  for (auto form : {solidfix::surface_form::analytic, solidfix::surface_form::psurface}) {
    facefix::fixture_block fb;
    solidfix::solid_fixture sf = solidfix::add_bored_block(&fb.b, form);
    ASSERT_GE(sf.solid, 0);
    gco_block* b = &fb.b;
    const written w = write_made_up_records(b, sf.solid);
    std::vector<ogl_face_data> faces;
    std::vector<ogl_edge_data> edges;
    int nf = -1, ne = -1;
    ASSERT_EQ(reinit_ogl_fsurf_data(b, sf.solid, &faces, &edges, &nf, &ne), 0);
    ASSERT_EQ(nf, static_cast<int>(w.faces.size()));
    ASSERT_EQ(ne, static_cast<int>(w.edges.size()));
    ASSERT_EQ(faces.size(), w.faces.size());
    ASSERT_EQ(edges.size(), w.edges.size());
    for (int k = 0; k < ne; ++k) {
      const ogl_edge_data& got = edges[static_cast<std::size_t>(k)];
      const ogl_edge_data& want = w.edges[static_cast<std::size_t>(k)];
      const gco::edge* ed = rec<gco::edge>(b, w.edge_ids[static_cast<std::size_t>(k)]);
      EXPECT_EQ(got.curve, ed->curvid);
      EXPECT_EQ(got.vertex[0], ed->vertid[0]);
      EXPECT_EQ(got.vertex[1], ed->vertid[1]);
      EXPECT_EQ(got.face[0], ed->faceid[0]);
      EXPECT_EQ(got.face[1], ed->nface > 1 ? ed->faceid[1] : -1);
      EXPECT_EQ(got.npts, want.npts);
      EXPECT_EQ(got.npts2, want.npts2);
      for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(got.position[c], want.position[c]);
        EXPECT_EQ(got.face_index[c], want.face_index[c]);
      }
      for (int c = 0; c < 4; ++c) EXPECT_EQ(got.end_params[c], want.end_params[c]);
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(got.start_point[c], want.start_point[c]);
        EXPECT_EQ(got.end_point[c], want.end_point[c]);
      }
      EXPECT_EQ(got.params, want.params);
      EXPECT_EQ(got.uv, want.uv);
      EXPECT_EQ(got.point_ids, want.point_ids);
    }
    for (int i = 0; i < nf; ++i) {
      const ogl_face_data& got = faces[static_cast<std::size_t>(i)];
      const gco::face* fc = rec<gco::face>(b, w.face_ids[static_cast<std::size_t>(i)]);
      EXPECT_EQ(got.surface, fc->surfid);
      EXPECT_EQ(got.surface_type, slot_type(b, fc->surfid));
      EXPECT_EQ(got.sense, fc->dirn);
      EXPECT_EQ(got.nloops, fc->ndom);
      EXPECT_EQ(got.edges_per_loop, w.faces[static_cast<std::size_t>(i)].edges_per_loop);
      EXPECT_EQ(got.edge_list, w.faces[static_cast<std::size_t>(i)].edge_list);
      EXPECT_EQ(got.nuvals, 0);
      EXPECT_EQ(got.nvvals, 0);
      EXPECT_TRUE(got.u_values.empty() && got.v_values.empty());
    }
    free_ogl_work_data(&faces, &edges);
    EXPECT_TRUE(faces.empty() && edges.empty());
  }
}

// After real edge processing of every fixture: the records link up (each face's edges name
// that face, the two ends of every edge are the ids shared at its vertices).
TEST_F(SolidFacet, ReinitAfterEdgeProcessingOfEveryFixture) {
  for (const auto& s : solidfix::all_solid_fixtures()) {
    reset_options();
    brep_options.surface_facet_tol = 0.01;
    facefix::fixture_block fb;
    solidfix::solid_fixture sf = s.build(&fb.b, s.form);
    ASSERT_GE(sf.solid, 0) << s.name;
    ASSERT_EQ(process_solid_edges_ogl(&fb.b, sf.solid), 0) << s.name;
    std::vector<ogl_face_data> faces;
    std::vector<ogl_edge_data> edges;
    int nf = 0, ne = 0;
    ASSERT_EQ(reinit_ogl_fsurf_data(&fb.b, sf.solid, &faces, &edges, &nf, &ne), 0) << s.name;
    EXPECT_EQ(nf, static_cast<int>(sf.faces.size())) << s.name;
    EXPECT_EQ(edges.size(), solid_edges(&fb.b, sf.solid).size()) << s.name;
    for (int i = 0; i < nf; ++i) {
      const ogl_face_data& f = faces[static_cast<std::size_t>(i)];
      const std::size_t k = f.edge_list.size() / 2;
      ASSERT_GT(k, 0u) << s.name;
      for (std::size_t j = 0; j < k; ++j) {
        const ogl_edge_data& e = edges[static_cast<std::size_t>(f.edge_list[k + j])];
        EXPECT_TRUE(e.face_index[0] == i || e.face_index[1] == i) << s.name;
        EXPECT_TRUE(e.face[0] == sf.faces[static_cast<std::size_t>(i)] ||
                    e.face[1] == sf.faces[static_cast<std::size_t>(i)])
            << s.name;
      }
    }
    for (const ogl_edge_data& e : edges) {
      ASSERT_GE(e.npts, 2) << s.name;
      EXPECT_EQ(e.params.size(), static_cast<std::size_t>(e.npts));
      EXPECT_EQ(e.uv.size(), 4 * static_cast<std::size_t>(e.npts));
      for (const ogl_edge_data& o : edges)
        for (int a = 0; a < 2; ++a)
          for (int c = 0; c < 2; ++c)
            if (e.vertex[a] == o.vertex[c]) {
              EXPECT_EQ(e.point_ids[a ? e.npts - 1 : 0], o.point_ids[c ? o.npts - 1 : 0]) << s.name;
            }
    }
  }
}

// Damaged attributes are refused whole: the outputs keep what they held.
TEST_F(SolidFacet, ReinitRefusesDamagedAttributes) {
  struct damage {
    const char* what;
    void (*apply)(gco_block* b, int solid, const written& w);
  };
  const damage cases[] = {
      {"no header", [](gco_block* b, int s, const written&) { remove_attr(b, s, OGL_SOL_DATA_HEADER); }},
      {"edge list shorter than the header says",
       [](gco_block* b, int s, const written& w) {
         std::vector<int32_t> v(w.edge_ids.begin(), w.edge_ids.end() - 1);
         replace_ints(b, s, OGL_SOL_EDGE_LIST, v);
       }},
      {"more faces than the solid has",
       [](gco_block* b, int s, const written& w) {
         replace_ints(b, s, OGL_SOL_DATA_HEADER, {static_cast<int32_t>(w.faces.size() + 1),
                                                  static_cast<int32_t>(w.edges.size())});
       }},
      {"edge list naming a face",
       [](gco_block* b, int s, const written& w) {
         std::vector<int32_t> v(w.edge_ids.begin(), w.edge_ids.end());
         v[0] = w.face_ids[0];
         replace_ints(b, s, OGL_SOL_EDGE_LIST, v);
       }},
      {"edge without its uv",
       [](gco_block* b, int, const written& w) { remove_attr(b, w.edge_ids[2], OGL_EDGE_UV); }},
      {"edge parameters short of npts",
       [](gco_block* b, int, const written& w) {
         replace_doubles(b, w.edge_ids[1], OGL_EDGE_CURVE_T, {0.0, 0.5});
       }},
      {"npts2 above npts",
       [](gco_block* b, int, const written& w) {
         const ogl_edge_data& e = w.edges[1];
         replace_ints(b, w.edge_ids[1], OGL_EDGE_DATA, {e.npts, e.npts + 1, 0, 1, 0, 1});
       }},
      {"npts 0",
       [](gco_block* b, int, const written& w) {
         replace_ints(b, w.edge_ids[1], OGL_EDGE_DATA, {0, 0, 0, 1, 0, 1});
       }},
      {"face index past the faces",
       [](gco_block* b, int, const written& w) {
         const ogl_edge_data& e = w.edges[1];
         replace_ints(b, w.edge_ids[1], OGL_EDGE_DATA,
                      {e.npts, e.npts2, 0, 1, 0, static_cast<int32_t>(w.faces.size())});
       }},
      {"face edge index past the edges",
       [](gco_block* b, int, const written& w) {
         std::vector<int32_t> v(w.faces[3].edge_list.begin(), w.faces[3].edge_list.end());
         v.back() = static_cast<int32_t>(w.edges.size());
         replace_ints(b, w.face_ids[3], OGL_FACE_EDGE_LIST, v);
       }},
      {"negative edges per loop",
       [](gco_block* b, int, const written& w) {
         std::vector<int32_t> v(w.faces[0].edges_per_loop.begin(), w.faces[0].edges_per_loop.end());
         v[0] = -v[0];
         replace_ints(b, w.face_ids[0], OGL_FACE_NEDGES_LIST, v);
       }},
      {"face edge list short of its loops",
       [](gco_block* b, int, const written& w) {
         std::vector<int32_t> v(w.faces[2].edge_list.begin(), w.faces[2].edge_list.end() - 2);
         replace_ints(b, w.face_ids[2], OGL_FACE_EDGE_LIST, v);
       }},
  };
  for (const damage& d : cases) {
    facefix::fixture_block fb;
    solidfix::solid_fixture sf = solidfix::add_bored_block(&fb.b, solidfix::surface_form::analytic);
    ASSERT_GE(sf.solid, 0);
    const written w = write_made_up_records(&fb.b, sf.solid);
    d.apply(&fb.b, sf.solid, w);
    std::vector<ogl_face_data> faces(1);
    faces[0].surface = 77;
    std::vector<ogl_edge_data> edges(2);
    int nf = -5, ne = -6;
    EXPECT_EQ(reinit_ogl_fsurf_data(&fb.b, sf.solid, &faces, &edges, &nf, &ne), -1) << d.what;
    EXPECT_EQ(faces.size(), 1u) << d.what;
    EXPECT_EQ(faces[0].surface, 77) << d.what;
    EXPECT_EQ(edges.size(), 2u) << d.what;
    EXPECT_EQ(nf, -5) << d.what;
    EXPECT_EQ(ne, -6) << d.what;
  }
}

namespace {

using vec = std::array<double, 3>;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979323846;

vec sub(const vec& a, const vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
vec add(const vec& a, const vec& b, double s = 1.0) {
  return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]};
}
double dot(const vec& a, const vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
vec cross(const vec& a, const vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const vec& a) { return std::sqrt(dot(a, a)); }
vec at(const double* p) { return {p[0], p[1], p[2]}; }

// One face of a closed-form solid: its exact surface, the part of it the face covers, and
// the solid's outward side.
struct patch {
  enum kind_t { plane, cylinder, sphere, cone, torus } kind = plane;
  vec c{};  // plane: a point; sphere: centre; cylinder, torus: axis point; cone: apex
  vec a{};  // plane: outward normal; others: unit axis (cone: from the apex to the base)
  double r = 0.0;  // radius; cone: half angle; torus: minor radius
  double R = 0.0;  // torus: major radius
  double lo = -kInf, hi = kInf;  // axial range from c (cylinder, cone)
  double out = 1.0;              // -1: a hole, the outward normal points at the axis
  double rmin = 0.0, rmax = kInf;  // plane: the ring about c the face covers
  vec bmin{-kInf, -kInf, -kInf}, bmax{kInf, kInf, kInf};  // plane: the box it covers
};

// Distance of p from the patch (infinite when its foot lies off the face by more than s)
// and the solid's outward normal there.
double patch_distance(const patch& f, const vec& p, double s, vec* n) {
  const vec w = sub(p, f.c);
  switch (f.kind) {
    case patch::plane: {
      const double d = dot(w, f.a);
      const vec foot = add(p, f.a, -d);
      for (int k = 0; k < 3; ++k)
        if (foot[k] < f.bmin[k] - s || foot[k] > f.bmax[k] + s) return kInf;
      const double rho = norm(sub(foot, f.c));
      if (rho < f.rmin - s || rho > f.rmax + s) return kInf;
      *n = f.a;
      return std::fabs(d);
    }
    case patch::cylinder: {
      const double t = dot(w, f.a);
      if (t < f.lo - s || t > f.hi + s) return kInf;
      const vec q = add(w, f.a, -t);
      const double rho = norm(q);
      *n = add({0, 0, 0}, q, f.out / std::max(rho, 1e-300));
      return std::fabs(rho - f.r);
    }
    case patch::sphere: {
      const double rho = norm(w);
      *n = add({0, 0, 0}, w, 1.0 / std::max(rho, 1e-300));
      return std::fabs(rho - f.r);
    }
    case patch::cone: {
      const double t = dot(w, f.a);
      const vec q = add(w, f.a, -t);
      const double rho = norm(q);
      const double ca = std::cos(f.r), sa = std::sin(f.r);
      const double along = t * ca + rho * sa;
      if (along < f.lo - s || along > f.hi / ca + s) return kInf;
      const vec u = add({0, 0, 0}, q, 1.0 / std::max(rho, 1e-300));
      *n = add(add({0, 0, 0}, u, ca), f.a, -sa);
      return std::fabs(rho * ca - t * sa);
    }
    case patch::torus: {
      const double t = dot(w, f.a);
      const vec q = add(w, f.a, -t);
      const double rho = std::max(norm(q), 1e-300);
      const vec v = sub(p, add(f.c, q, f.R / rho));
      const double d = std::max(norm(v), 1e-300);
      *n = add({0, 0, 0}, v, 1.0 / d);
      return std::fabs(d - f.r);
    }
  }
  return kInf;
}

// A solid in closed form: its faces, volume, area, centroid and the least curvature radius
// that bounds its facetting's area error.
struct closed_form {
  std::vector<patch> patches;
  double volume = 0.0, area = 0.0, radius = 1e9;
  vec centroid{};
};

patch plane_patch(const vec& c, const vec& n) {
  patch p;
  p.c = c;
  p.a = n;
  return p;
}
patch disc_patch(const vec& c, const vec& n, double rmax, double rmin = 0.0) {
  patch p = plane_patch(c, n);
  p.rmax = rmax;
  p.rmin = rmin;
  return p;
}
patch axial_patch(patch::kind_t kind, const vec& c, const vec& a, double r, double lo, double hi,
                  double out = 1.0) {
  patch p;
  p.kind = kind;
  p.c = c;
  p.a = a;
  p.r = r;
  p.lo = lo;
  p.hi = hi;
  p.out = out;
  return p;
}
// The six faces of the box lo..hi; `ring` > 0 leaves a hole of that radius about
// (cx, cy) in the two faces normal to z.
void add_box_faces(closed_form* cf, const vec& lo, const vec& hi, double ring = 0.0, double cx = 0.0,
                   double cy = 0.0) {
  for (int k = 0; k < 3; ++k)
    for (int side = 0; side < 2; ++side) {
      vec n{0, 0, 0};
      n[k] = side ? 1.0 : -1.0;
      vec c = lo;
      c[k] = side ? hi[k] : lo[k];
      patch p = plane_patch(c, n);
      p.bmin = lo;
      p.bmax = hi;
      if (k == 2 && ring > 0.0) {
        p.c = {cx, cy, c[2]};
        p.rmin = ring;
      }
      cf->patches.push_back(p);
    }
}

closed_form fixture_form(const std::string& name) {
  closed_form cf;
  const vec z{0, 0, 1};
  if (name.rfind("cube", 0) == 0) {
    const double a = 1.5;
    add_box_faces(&cf, {0, 0, 0}, {a, a, a});
    cf.volume = a * a * a;
    cf.area = 6 * a * a;
    cf.centroid = {a / 2, a / 2, a / 2};
  } else if (name.rfind("cylinder", 0) == 0) {
    const vec c{0.4, -0.3, 0.2};
    const double r = 1.25, h = 2.5;
    cf.patches = {axial_patch(patch::cylinder, c, z, r, 0, h), disc_patch(c, {0, 0, -1}, r),
                  disc_patch(add(c, z, h), z, r)};
    cf.volume = kPi * r * r * h;
    cf.area = 2 * kPi * r * h + 2 * kPi * r * r;
    cf.radius = r;
    cf.centroid = add(c, z, h / 2);
  } else if (name.rfind("sphere", 0) == 0) {
    const double r = 1.7;
    patch p;
    p.kind = patch::sphere;
    p.c = {0.5, 0.25, -0.5};
    p.r = r;
    cf.patches = {p};
    cf.volume = 4.0 / 3.0 * kPi * r * r * r;
    cf.area = 4 * kPi * r * r;
    cf.radius = r;
    cf.centroid = p.c;
  } else if (name.rfind("cone", 0) == 0) {
    const vec base{0.2, 0.1, 0.3};
    const double rb = 1.5, alpha = 0.5, h = rb / std::tan(alpha);
    cf.patches = {axial_patch(patch::cone, add(base, z, h), {0, 0, -1}, alpha, 0, h),
                  disc_patch(base, {0, 0, -1}, rb)};
    cf.volume = kPi * rb * rb * h / 3;
    cf.area = kPi * rb * std::sqrt(rb * rb + h * h) + kPi * rb * rb;
    // The apex has no least radius; the base circle's bounds the error of the large part.
    cf.radius = rb;
    cf.centroid = add(base, z, h / 4);
  } else if (name.rfind("torus", 0) == 0) {
    patch p;
    p.kind = patch::torus;
    p.c = {0.1, 0.2, 0.3};
    p.a = z;
    p.R = 3.0;
    p.r = 0.8;
    cf.patches = {p};
    cf.volume = 2 * kPi * kPi * p.R * p.r * p.r;
    cf.area = 4 * kPi * kPi * p.R * p.r;
    cf.radius = p.r;
    cf.centroid = p.c;
  } else if (name.rfind("bored_block", 0) == 0) {
    add_box_faces(&cf, {0, 0, 0}, {4, 4, 2}, 1.0, 2.0, 2.0);
    cf.patches.push_back(axial_patch(patch::cylinder, {2, 2, 0}, z, 1.0, 0, 2, -1.0));
    cf.volume = 32 - 2 * kPi;
    cf.area = 64 + 2 * kPi;
    cf.radius = 1.0;
    cf.centroid = {2, 2, 1};
  }
  return cf;
}

// The straight pipe of radius 0.5 from (1, 2, 3) to (4, 6, 3) as a B-rep solid (slot 0 of
// *out) and in closed form.
struct pipe_solid {
  gco_block out;
  closed_form cf;
  pipe_solid(const pipe_solid&) = delete;
  pipe_solid& operator=(const pipe_solid&) = delete;
  pipe_solid() {
    EXPECT_EQ(pipefix::build_straight_pipe(&out), 0);
    const vec c{1, 2, 3}, a{0.6, 0.8, 0};
    cf.patches = {axial_patch(patch::cylinder, c, a, 0.5, 0, 5), disc_patch(c, {-0.6, -0.8, 0}, 0.5),
                  disc_patch(add(c, a, 5), a, 0.5)};
    cf.volume = kPi * 0.25 * 5;
    cf.area = 5.5 * kPi;
    cf.radius = 0.5;
    cf.centroid = add(c, a, 2.5);
  }
  ~pipe_solid() { free_gco_block(&out); }
};

// Nearest patch of q within reach: distance and outward normal (the patch whose normal is
// closest to the triangle's own among the nearest ones, so that a triangle beside a crease
// is judged against its own face).
double nearest_patch(const closed_form& cf, const vec& q, double tol, const vec* tri_normal, vec* n) {
  double best = kInf;
  std::vector<std::pair<double, vec>> found;
  for (const patch& p : cf.patches) {
    vec pn{};
    const double d = patch_distance(p, q, 2 * tol, &pn);
    if (d < kInf) found.push_back({d, pn});
    best = std::min(best, d);
  }
  if (!tri_normal) return best;
  double align = -1.0;
  for (const auto& [d, pn] : found)
    if (d <= best + tol && std::fabs(dot(pn, *tri_normal)) > align) {
      align = std::fabs(dot(pn, *tri_normal));
      *n = pn;
    }
  return best;
}

struct mesh_findings {
  int triangles = 0, bad_loops = 0, inward = 0, open_edges = 0, vertices_missed = 0;
  double deviation = 0.0, gap = 0.0;
};

using meshfix::find_root;
using meshfix::segment_distance;

// Points within 1e-9 welded into one (the representative has the lowest index).
std::vector<int> weld_points(const face_facet_data& d) {
  const int n = d.npts;
  std::vector<int> order(static_cast<std::size_t>(n)), parent(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::iota(parent.begin(), parent.end(), 0);
  auto P = [&](int i) { return at(&d.points[3 * static_cast<std::size_t>(i)]); };
  std::sort(order.begin(), order.end(), [&](int a, int b) { return P(a)[0] < P(b)[0]; });
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size() && P(order[j])[0] - P(order[i])[0] <= 1e-9; ++j)
      if (norm(sub(P(order[i]), P(order[j]))) <= 1e-9) {
        const int a = find_root(parent, order[i]), b = find_root(parent, order[j]);
        parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
      }
  for (int i = 0; i < n; ++i) parent[static_cast<std::size_t>(i)] = find_root(parent, i);
  return parent;
}

// Checks of a solid's mesh: chords on the surface, triangles outward, and no gap: after
// welding points within 1e-9 an edge used by one triangle only must run within tol of
// another such edge (the neighbouring face's polyline), and every vertex of the model
// solid must be a mesh point of each face around it.
mesh_findings inspect_mesh(const face_facet_data& d, const closed_form& cf, double tol,
                           gco_block* model, int solid) {
  mesh_findings m;
  auto P = [&](int i) { return at(&d.points[3 * static_cast<std::size_t>(i)]); };
  const std::vector<int> weld = weld_points(d);
  std::vector<int> comp(static_cast<std::size_t>(d.npts));
  std::iota(comp.begin(), comp.end(), 0);
  struct mesh_edge {
    int a, b;    // welded ends, smaller first
    int ra, rb;  // the triangle's own point indices
    bool operator<(const mesh_edge& o) const { return a != o.a ? a < o.a : b < o.b; }
  };
  std::vector<mesh_edge> edges;
  for (int f = 0; f < d.nfacets; ++f) {
    const std::vector<int>& l = d.facets[static_cast<std::size_t>(f)].loops;
    if (l.size() != 4 || l[0] != 3) {
      ++m.bad_loops;
      continue;
    }
    int id[3];
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
      id[k] = l[static_cast<std::size_t>(k + 1)];
      ok = ok && id[k] >= 0 && id[k] < d.npts;
    }
    if (!ok) {
      ++m.bad_loops;
      continue;
    }
    ++m.triangles;
    const vec A = P(id[0]), B = P(id[1]), C = P(id[2]);
    vec N = cross(sub(B, A), sub(C, A));
    const double len = norm(N);
    const vec centroid = add(add(add({0, 0, 0}, A, 1.0 / 3), B, 1.0 / 3), C, 1.0 / 3);
    double longest = 0.0;
    for (int k = 0; k < 3; ++k) longest = std::max(longest, norm(sub(P(id[k]), P(id[(k + 1) % 3]))));
    // Slivers at a pole (area ~1e-12 of their length squared) have no orientation to judge.
    if (len > 1e-8 * longest * longest) {
      N = add({0, 0, 0}, N, 1.0 / len);
      vec out{};
      nearest_patch(cf, centroid, tol, &N, &out);
      if (dot(out, N) <= 0.0) ++m.inward;
    }
    const vec probes[4] = {centroid, add(add({0, 0, 0}, A, 0.5), B, 0.5),
                           add(add({0, 0, 0}, B, 0.5), C, 0.5), add(add({0, 0, 0}, C, 0.5), A, 0.5)};
    for (const vec& q : probes) m.deviation = std::max(m.deviation, nearest_patch(cf, q, tol, nullptr, nullptr));
    for (int k = 0; k < 3; ++k) {
      const int a = weld[static_cast<std::size_t>(id[k])], b = weld[static_cast<std::size_t>(id[(k + 1) % 3])];
      if (a != b) edges.push_back({std::min(a, b), std::max(a, b), id[k], id[(k + 1) % 3]});
      const int ra = find_root(comp, id[k]), rb = find_root(comp, id[(k + 1) % 3]);
      comp[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
    }
  }
  std::sort(edges.begin(), edges.end());
  std::vector<mesh_edge> open;
  for (std::size_t i = 0; i < edges.size();) {
    std::size_t j = i;
    while (j < edges.size() && edges[j].a == edges[i].a && edges[j].b == edges[i].b) ++j;
    if (j - i == 1) open.push_back(edges[i]);
    i = j;
  }
  m.open_edges = static_cast<int>(open.size());
  // Faces are appended one by one, so each face's triangles are a component of their own
  // point indices; where an open edge runs, another face's mesh must reach within tol (its
  // boundary may hold other points, and a pole fan counts its edges more than twice).
  // The edges by the low x of their box, so that each point looks only at those whose box
  // can reach it in x (twice the widest box: a window that only ever holds more).
  std::vector<std::pair<double, std::size_t>> by_x;
  double widest = 0.0;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const double x0 = P(edges[i].a)[0], x1 = P(edges[i].b)[0];
    const double lo = std::min(x0, x1) - 2 * tol, hi = std::max(x0, x1) + 2 * tol;
    by_x.push_back({lo, i});
    widest = std::max(widest, hi - lo);
  }
  std::sort(by_x.begin(), by_x.end());
  for (const mesh_edge& e : open) {
    const vec A = P(e.a), B = P(e.b);
    const int ce = find_root(comp, e.ra);
    for (const vec& q : {A, B, add(add({0, 0, 0}, A, 0.5), B, 0.5)}) {
      double best = kInf;
      const auto from = std::lower_bound(by_x.begin(), by_x.end(), std::make_pair(q[0] - 2 * widest, std::size_t{0}));
      for (auto it = from; it != by_x.end() && it->first <= q[0]; ++it) {
        const mesh_edge& o = edges[it->second];
        const vec oa = P(o.a), ob = P(o.b);
        bool near = true;  // a cheap box test first: only distances up to tol matter
        for (int k = 0; k < 3 && near; ++k)
          near = q[k] >= std::min(oa[k], ob[k]) - 2 * tol && q[k] <= std::max(oa[k], ob[k]) + 2 * tol;
        if (near && find_root(comp, o.ra) != ce) best = std::min(best, segment_distance(q, oa, ob));
      }
      m.gap = std::max(m.gap, best);
    }
  }
  // Vertices: the faces around each one (through its edges), each with a point on it.
  auto* sol = rec<gco::bsolid>(model, solid);
  std::vector<std::vector<int>> faces_at(static_cast<std::size_t>(model->count));
  for (int i = 0; i < bsolid_face_count(sol); ++i) {
    gco::face* f = rec<gco::face>(model, sol->faceid[i]);
    for (int u = 0; u < face_edge_use_count(f); ++u) {
      if (f->edgeptr[u] <= 0) continue;
      const gco::edge* e = rec<gco::edge>(model, f->edgeptr[u]);
      for (int v : e->vertid) faces_at[static_cast<std::size_t>(v)].push_back(sol->faceid[i]);
    }
  }
  for (int v = 0; v < model->count; ++v) {
    std::vector<int>& around = faces_at[static_cast<std::size_t>(v)];
    if (around.empty()) continue;
    std::sort(around.begin(), around.end());
    const std::size_t nfaces = static_cast<std::size_t>(std::unique(around.begin(), around.end()) - around.begin());
    const vec X = at(rec<gco::vertex>(model, v)->org);
    std::vector<int> comps;
    for (int i = 0; i < d.npts; ++i)
      if (norm(sub(P(i), X)) <= 1e-9) comps.push_back(find_root(comp, i));
    std::sort(comps.begin(), comps.end());
    const std::size_t ncomps = static_cast<std::size_t>(std::unique(comps.begin(), comps.end()) - comps.begin());
    if (ncomps < nfaces) ++m.vertices_missed;
  }
  return m;
}

// How far the solid's NURBS faces stray from the closed form (0 for exact surfaces):
// sampled over each psurface's parameter box.
double nurbs_fit_error(gco_block* model, int solid, const closed_form& cf) {
  auto* sol = rec<gco::bsolid>(model, solid);
  double worst = 0.0;
  for (int i = 0; i < bsolid_face_count(sol); ++i) {
    const int surf = rec<gco::face>(model, sol->faceid[i])->surfid;
    if (slot_type(model, surf) != GCO_PSURFACE) continue;
    double box[4];
    get_surface_param_box(model, surf, box);
    std::vector<double> uv, xyz;
    const int n = 60;
    for (int a = 0; a <= n; ++a)
      for (int b = 0; b <= n; ++b) {
        uv.push_back(box[0] + (box[2] - box[0]) * a / n);
        uv.push_back(box[1] + (box[3] - box[1]) * b / n);
      }
    xyz.resize(uv.size() / 2 * 3);
    EXPECT_EQ(eval_surface_points(model, surf, static_cast<int>(uv.size() / 2), uv.data(), xyz.data()), 0);
    for (std::size_t k = 0; k < xyz.size(); k += 3)
      worst = std::max(worst, nearest_patch(cf, at(&xyz[k]), 0.1, nullptr, nullptr));
  }
  return worst;
}

// nurbs_slack: the factor on tol that facets of NURBS faces are allowed (their grid is
// not refined for the sag across its cells: up to 1.9 tol seen on the sphere and torus).
void expect_sound_mesh(const face_facet_data& d, const closed_form& cf, double tol, gco_block* model,
                       int solid, const std::string& what, double nurbs_slack = 1.0) {
  ASSERT_GT(d.nfacets, 0) << what;
  const mesh_findings m = inspect_mesh(d, cf, tol, model, solid);
  EXPECT_EQ(m.bad_loops, 0) << what;
  EXPECT_EQ(m.inward, 0) << what << " of " << m.triangles;
  // On a NURBS face the facets keep to the NURBS surface, which keeps to the closed form.
  const double fit = nurbs_fit_error(model, solid, cf);
  EXPECT_LE(m.deviation, nurbs_slack * tol + fit) << what;
  EXPECT_LE(m.gap, tol) << what << " open edges " << m.open_edges;
  EXPECT_EQ(m.vertices_missed, 0) << what;
  std::vector<face_facet_data> one(1);
  one[0] = d;
  facet_mass_props p;
  facet_mass_properties(one, &p);
  EXPECT_NEAR(p.volume, cf.volume, cf.area * (nurbs_slack * tol + fit)) << what;
  EXPECT_NEAR(p.area, cf.area, 2 * tol / cf.radius * cf.area) << what;
}

class SolidFacetMesh : public SolidFacet {
 protected:
  void SetUp() override {
    SolidFacet::SetUp();
    install_layer_services();
  }
};

}  // namespace

TEST_F(SolidFacetMesh, EveryFixtureSolidAndAPipeAtTwoTolerances) {
  for (double tol : {0.1, 0.01}) {
    for (const auto& s : solidfix::all_solid_fixtures()) {
      reset_options();
      brep_options.surface_facet_tol = tol;
      facefix::fixture_block fb;
      solidfix::solid_fixture sf = s.build(&fb.b, s.form);
      ASSERT_GE(sf.solid, 0) << s.name;
      face_facet_data d;
      ASSERT_EQ(facet_brep_solid(&fb.b, sf.solid, &d), 0) << s.name << " tol " << tol;
      expect_sound_mesh(d, fixture_form(s.name), tol, &fb.b, sf.solid,
                        std::string(s.name) + " tol " + std::to_string(tol), 1.0);
      EXPECT_EQ(brep_options.surface_facet_tol, tol);
    }
    reset_options();
    brep_options.surface_facet_tol = tol;
    pipe_solid pipe;
    face_facet_data d;
    ASSERT_EQ(facet_brep_solid(&pipe.out, 0, &d), 0);
    expect_sound_mesh(d, pipe.cf, tol, &pipe.out, 0, "pipe tol " + std::to_string(tol));
  }
}

// Edge processing and face facetting keep their stores and work arrays per thread from
// solid to solid: solids facetted one after another, the finest first, give what each
// gives alone on a fresh thread, bit for bit.
TEST_F(SolidFacetMesh, KeptStoresCarryNothingFromSolidToSolid) {
  const std::pair<const char*, double> runs[] = {{"torus_psurface", 0.005}, {"sphere_srev", 0.01},
                                                 {"cylinder", 0.05},        {"cube", 0.1},
                                                 {"cone", 0.1},             {"torus_psurface", 0.05}};
  auto facet_alone = [](const char* name, double tol, face_facet_data* d) {
    reset_options();
    brep_options.surface_facet_tol = tol;
    for (const auto& s : solidfix::all_solid_fixtures()) {
      if (std::string(s.name) != name) continue;
      facefix::fixture_block fb;
      const solidfix::solid_fixture sf = s.build(&fb.b, s.form);
      return sf.solid < 0 ? -10 : facet_brep_solid(&fb.b, sf.solid, d);
    }
    return -11;
  };
  auto bits = [](const std::vector<double>& a, const std::vector<double>& b, std::size_t n) {
    return a.size() >= n && b.size() >= n && (n == 0 || std::memcmp(a.data(), b.data(), 8 * n) == 0);
  };
  for (const auto& [name, tol] : runs) {
    const std::string what = std::string(name) + " at " + std::to_string(tol);
    face_facet_data fresh, kept;
    int fresh_rc = 0;
    std::thread([&, n = name, t = tol] { fresh_rc = facet_alone(n, t, &fresh); }).join();
    ASSERT_EQ(fresh_rc, 0) << what;
    ASSERT_EQ(facet_alone(name, tol, &kept), 0) << what;
    ASSERT_EQ(kept.npts, fresh.npts) << what;
    ASSERT_EQ(kept.nfacets, fresh.nfacets) << what;
    EXPECT_TRUE(bits(kept.points, fresh.points, 3 * (std::size_t)kept.npts)) << what;
    EXPECT_TRUE(bits(kept.uv, fresh.uv, 2 * (std::size_t)kept.npts)) << what;
    for (int f = 0; f < kept.nfacets; ++f) {
      const facet& a = kept.facets[(std::size_t)f];
      const facet& b = fresh.facets[(std::size_t)f];
      ASSERT_TRUE(a.loops == b.loops && a.owner == b.owner &&
                  std::memcmp(a.normal, b.normal, sizeof a.normal) == 0 &&
                  a.vertex_normals.size() == b.vertex_normals.size() &&
                  bits(a.vertex_normals, b.vertex_normals, a.vertex_normals.size()))
          << what << " facet " << f;
    }
  }
}

namespace {

// After the edges are processed, every surface of revolution of the work block loses its
// generator: the face's grid, built later, cannot be made, so its facetting fails outright.
int break_srev_generators(gco_block* block, std::vector<ogl_face_data>& faces,
                          std::vector<ogl_edge_data>& edges, facet_point_store* store) {
  const int rc = correct_overlapping_boundaries(block, faces, edges, store);
  for (const ogl_face_data& f : faces) {
    gco_slot* s = gco_slot_at(block, f.surface);
    if (s && s->header && s->header->type == GCO_SREVOLUTION && s->record)
      free_generator(&static_cast<gco::srevolution*>(s->record)->curve);
  }
  return rc;
}

// The face of the solid on a surface of the given type (its side face), else -1.
int face_on(gco_block* b, const solidfix::solid_fixture& sf, int type) {
  for (int f : sf.faces)
    if (slot_type(b, rec<gco::face>(b, f)->surfid) == type) return f;
  return -1;
}

class SolidFacetDrivers : public SolidFacetMesh {
 protected:
  void TearDown() override {
    set_overlap_correction(nullptr);
    SolidFacetMesh::TearDown();
  }
};

bool same_points(const face_facet_data& a, const face_facet_data& b) {
  if (a.npts != b.npts || a.nfacets != b.nfacets) return false;
  for (int i = 0; i < 3 * a.npts; ++i)
    if (a.points[static_cast<std::size_t>(i)] != b.points[static_cast<std::size_t>(i)]) return false;
  return true;
}

}  // namespace

// The face meshes the same whichever driver makes it; the coarse pass thins a NURBS face's
// grid, while a cylinder (a surface of revolution only after preparation) and the planes
// keep theirs.
TEST_F(SolidFacetDrivers, FineAndCoarseRecords) {
  brep_options.surface_facet_tol = 0.01;
  for (auto form : {solidfix::surface_form::analytic, solidfix::surface_form::psurface}) {
    facefix::fixture_block fb;
    const solidfix::solid_fixture sf = solidfix::add_cylinder_solid(&fb.b, form);
    const closed_form cf = fixture_form("cylinder");
    const double fit = nurbs_fit_error(&fb.b, sf.solid, cf);
    for (int face : sf.faces) {
      const int type = slot_type(&fb.b, rec<gco::face>(&fb.b, face)->surfid);
      face_facet_data one, fine, coarse;
      ASSERT_EQ(facet_brep_face(&fb.b, face, &one), 0);
      ASSERT_EQ(facet_brep_face_fine_coarse(&fb.b, face, &fine, &coarse), 0);
      ASSERT_GT(fine.nfacets, 0);
      ASSERT_GT(coarse.nfacets, 0);
      EXPECT_TRUE(same_points(one, fine)) << type;
      if (type == GCO_PSURFACE) {
        EXPECT_LT(coarse.nfacets, fine.nfacets / 4);
      } else {
        EXPECT_TRUE(same_points(fine, coarse)) << type;
      }
      // Thinned or not, every point lies on the face's surface.
      for (int i = 0; i < coarse.npts; ++i)
        EXPECT_LE(nearest_patch(cf, at(&coarse.points[3 * static_cast<std::size_t>(i)]), 0.01, nullptr, nullptr),
                  1e-6 + fit);
    }
  }
}

TEST_F(SolidFacetDrivers, FaceDriverRefusalsAndDefaultTolerance) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture sf = solidfix::add_cube(&fb.b, 1.0);
  const int edge = rec<gco::face>(&fb.b, sf.faces[0])->edgeptr[0];
  face_facet_data out, fine, coarse;
  out.npts = 7;
  for (int id : {edge, sf.solid, -1, fb.b.count}) {
    EXPECT_EQ(facet_brep_face(&fb.b, id, &out), -1) << id;
    EXPECT_EQ(facet_brep_face_fine_coarse(&fb.b, id, &fine, &coarse), -1) << id;
    EXPECT_EQ(facet_face_for_check_points(&fb.b, id, &out), -1) << id;
    EXPECT_EQ(out.npts, 7) << id;
  }
  EXPECT_EQ(facet_brep_solid(&fb.b, sf.faces[0], &out), -1);
  EXPECT_EQ(out.npts, 0);
  // Unset, the tolerance becomes 0.01 mm in model units, kept for the run.
  run_options.units_factor = 25.4;
  brep_options.surface_facet_tol = -1.0;
  ASSERT_EQ(facet_brep_face(&fb.b, sf.faces[0], &out), 0);
  EXPECT_DOUBLE_EQ(brep_options.surface_facet_tol, 0.01 / 25.4);
  EXPECT_EQ(out.nfacets, 2);
}

// Check points of a face: points only, each on the face's surface inside the face.
TEST_F(SolidFacetDrivers, CheckPointsOfAFace) {
  brep_options.surface_facet_tol = 0.05;
  facefix::fixture_block fb;
  const solidfix::solid_fixture sf = solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
  const closed_form cf = fixture_form("cylinder");
  const int side = face_on(&fb.b, sf, GCO_CYLINDER);
  ASSERT_GE(side, 0);
  for (int face : {side, sf.faces[0]}) {
    face_facet_data d;
    ASSERT_EQ(facet_face_for_check_points(&fb.b, face, &d), 0);
    EXPECT_GT(d.npts, 4);
    EXPECT_EQ(d.nfacets, 0);
    for (int i = 0; i < d.npts; ++i) {
      const vec p = at(&d.points[3 * static_cast<std::size_t>(i)]);
      EXPECT_LE(nearest_patch(cf, p, 0.0, nullptr, nullptr), 1e-6);
      EXPECT_LE(std::hypot(p[0] - 0.4, p[1] + 0.3), 1.25 + 1e-6);
      EXPECT_GE(p[2], 0.2 - 1e-6);
      EXPECT_LE(p[2], 2.7 + 1e-6);
    }
  }
}

// A face that fails outright: the face drivers report it and go on (no facets of it); so
// does the solid driver, which names the face left out.
TEST_F(SolidFacetDrivers, FaceThatFailsOutright) {
  brep_options.surface_facet_tol = 0.05;
  facefix::fixture_block fb;
  const solidfix::solid_fixture sf = solidfix::add_bored_block(&fb.b, solidfix::surface_form::analytic);
  const int hole = face_on(&fb.b, sf, GCO_CYLINDER);
  ASSERT_GE(hole, 0);
  set_overlap_correction(break_srev_generators);
  {
    testlog::captured_log log;
    face_facet_data d, fine, coarse;
    int unfacetted = 0;
    ASSERT_EQ(facet_brep_face(&fb.b, hole, &d, &unfacetted), 0);
    EXPECT_GE(unfacetted, 1);
    EXPECT_EQ(d.nfacets, 0);
    ASSERT_EQ(facet_brep_face_fine_coarse(&fb.b, hole, &fine, &coarse), 0);
    EXPECT_EQ(fine.nfacets + coarse.nfacets, 0);
    const std::string text = log.text();
    EXPECT_NE(text.find("Error in creation of OGL facetted definition of face " + std::to_string(hole) +
                        " surface block "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Error in creation of OGL coarse facetted definition of face " +
                        std::to_string(hole)),
              std::string::npos);
  }
  // Planes are untouched by the hook: a plane face still meshes.
  face_facet_data plane;
  int unfacetted = -1;
  ASSERT_EQ(facet_brep_face(&fb.b, sf.faces[0], &plane, &unfacetted), 0);
  EXPECT_EQ(unfacetted, 0);
  EXPECT_GT(plane.nfacets, 0);

  // The solid driver leaves that face out, names it, and keeps every other face's facets.
  testlog::captured_log log;
  face_facet_data d;
  EXPECT_EQ(facet_brep_solid(&fb.b, sf.solid, &d), 0);
  int others = 0, other_facets = 0;
  for (int f : sf.faces) {
    if (f == hole) continue;
    face_facet_data one;
    int left = -1;
    ASSERT_EQ(facet_brep_face(&fb.b, f, &one, &left), 0);
    EXPECT_EQ(left, 0);
    ++others, other_facets += one.nfacets;
  }
  EXPECT_GT(others, 0);
  EXPECT_EQ(d.nfacets, other_facets);
  const std::string text = log.text();
  EXPECT_NE(text.find("Failure to create OGL facetted definition of face "), std::string::npos) << text;
  const std::string named = "Face gco id " + std::to_string(hole) + " of solid " +
                            std::to_string(sf.solid) + " left out of its facets";
  EXPECT_NE(text.find(named), std::string::npos) << text;
  EXPECT_EQ(text.find(" left out of its facets"), text.rfind(" left out of its facets"))
      << "one line, for that face only";
  EXPECT_NE(text.find("fsol points total"), std::string::npos);
}

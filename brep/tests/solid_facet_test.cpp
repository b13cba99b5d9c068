// Solid facetting drivers: the OGL records read back from the attributes that edge
// processing leaves (a round trip of hand-made records, every solid fixture processed, and
// the refusals of damaged attributes).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "brep/facet/edge_processing.h"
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
#include "gco/typed_attributes.h"
#include "support/face_fixtures.h"
#include "support/solid_fixtures.h"

namespace {

class SolidFacet : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_edge_processing_state();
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

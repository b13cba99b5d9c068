// NX facet models as GCO facetted solids: the fsol with and without the CGR layout, vertex
// merging, unit scaling, the fsol2 re-facetted from its solid with faces, colours and
// groups (facets sampled against the block's closed form), the failures, and the
// convergent-feature test under its undo mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/solids/ug_facet_models.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/tests/ug_bodies_fixture.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/typed_attributes.h"

namespace {

// Fixture for reading one facet model into one slot of a 400-slot GCO block. A test builds the
// model, calls prepare() with the record type, runs the reader on kSlot and then looks at the
// record through fsol() or fsol2(). The read state is shared between tests, so it is reset on both
// sides of each one; the inch test leaves its unit factor for TearDown to clear.
struct ug_facet_models : ug_bodies_test {
  gco_block out;
  static constexpr int kSlot = 3;

  void SetUp() override {
    ug_bodies_test::SetUp();
    reset_ug_read_state();
    ASSERT_EQ(grow_gco_block(&out, 400), 0);
  }
  void TearDown() override {
    free_gco_block(&out);
    reset_ug_read_state();
    ug_bodies_test::TearDown();
  }
  // The slot the caller prepares: a header, an id unlike its index.
  void prepare(int type) {
    // The count is raised to at least 4 so that slot 3 lies inside it, but it is not lowered:
    // after a solid has been read into the block its entities must stay within the count handed to
    // RD_fsol2_UG.
    out.count = std::max(out.count, kSlot + 1);
    out.slots[kSlot].id = 9000;
    // A header from an earlier prepare() is freed before the pointer is overwritten. The test
    // without vertices prepares the same slot twice, first for GCO_FSOL and then for GCO_FSOL2.
    if (out.slots[kSlot].header) free_entity_header(&out.slots[kSlot].header);
    out.slots[kSlot].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
  }
  tag_t model_of(const std::vector<std::vector<std::array<double, 3>>>& facets,
                 const std::vector<std::vector<std::array<double, 3>>>& normals) {
    tag_t m = 0;
    // The checks in this helper are EXPECT, since ASSERT cannot be used in a function that returns
    // a value; a failed call marks the test failed but still lets a tag come back.
    EXPECT_EQ(UF_FACET_create_model(part, &m), 0);
    for (size_t i = 0; i < facets.size(); ++i) {
      const int n = static_cast<int>(facets[i].size());
      // Each edge is given a null neighbour, so nothing but equal coordinates tells that two
      // facets touch. Shared points in the record must therefore come from comparing vertices.
      std::vector<int> adj(static_cast<size_t>(n), UF_FACET_NULL_FACET_ID);
      int id = 0;
      // A vector of std::array<double, 3> keeps its rows back to back, which is the layout of the
      // double[3] rows the call takes.
      EXPECT_EQ(UF_FACET_add_facet_to_model(
                    m, n, reinterpret_cast<const double(*)[3]>(facets[i].data()),
                    reinterpret_cast<const double(*)[3]>(normals[i].data()), adj.data(), &id),
                0);
    }
    EXPECT_EQ(UF_FACET_model_edits_done(m), 0);
    return m;
  }
  // The cast is not checked: it is right only for the type given to prepare(), and it yields null
  // when the reader left no record.
  gco::fsol* fsol() { return static_cast<gco::fsol*>(out.slots[kSlot].record); }
  gco::fsol2* fsol2() { return static_cast<gco::fsol2*>(out.slots[kSlot].record); }
  bool has_cgr_flag() {
    std::string text;
    return get_text_attribute(&out, kSlot, FSOL_ATTR_CGR_FLAG, text) == 0 && text == "CGR";
  }
  // The points of facet j's loop.
  std::vector<std::array<double, 3>> fsol_facet_points(int j) {
    // loops[0] holds the number of points and loops[1] onwards their zero-based indices, three
    // doubles to a point, so index 4 starts at points[12]. Only the first loop is read, whatever
    // nloops says.
    const gco::fsol_facet& f = fsol()->facets[j];
    std::vector<std::array<double, 3>> p;
    for (int k = 1; k <= f.loops[0]; ++k) {
      const double* q = &fsol()->points[3 * f.loops[k]];
      p.push_back({q[0], q[1], q[2]});
    }
    return p;
  }
};

// Two triangles of the unit square in z = 0 sharing the diagonal; the second one's normals
// lean, so the shared corners differ in normal only.
const std::vector<std::vector<std::array<double, 3>>> kSquare = {
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
// One normal per corner, the same for the three corners of a triangle, so later checks can compare
// with corner 0 alone. The leaning normal has unit length: 0.36 + 0.64 = 1.
const std::vector<std::vector<std::array<double, 3>>> kSquareNormals = {
    {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {{0, 0.6, 0.8}, {0, 0.6, 0.8}, {0, 0.6, 0.8}}};

TEST_F(ug_facet_models, triangles_with_cgr_keep_a_normal_per_point) {
  const tag_t m = model_of(kSquare, kSquareNormals);
  prepare(GCO_FSOL);
  ASSERT_EQ(RD_fsol_UG(m, out.slots, kSlot), 0) << log();
  gco::fsol* f = fsol();
  ASSERT_NE(f, nullptr);
  // Corners (0,0,0) and (1,1,0) stay two points each: their normals differ.
  const int n = 6;
  // npts counts positions and normals together: 2 triangles of 3 corners give 6 positions,
  // followed by 6 normals in the same array, so 12.
  EXPECT_EQ(f->npts, 2 * n);
  EXPECT_EQ(f->nfac, 2);
  EXPECT_TRUE(has_cgr_flag());
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(f->facets[j].nloops, 1);
    const auto p = fsol_facet_points(j);
    ASSERT_EQ(p.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(p[static_cast<size_t>(k)], kSquare[static_cast<size_t>(j)][static_cast<size_t>(k)]);
      // The normal behind each point.
      const double* nm = &f->points[3 * (n + f->facets[j].loops[k + 1])];
      for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(nm[c], kSquareNormals[static_cast<size_t>(j)][0][static_cast<size_t>(c)]);
      // Here k runs over x, y and z, not over the corners. The facet's own normal equals the one
      // its three corners share.
      EXPECT_DOUBLE_EQ(f->facets[j].normal[k], kSquareNormals[static_cast<size_t>(j)][0][static_cast<size_t>(k)]);
    }
  }
}

TEST_F(ug_facet_models, without_cgr_points_merge_whatever_their_normals) {
  nx_read_options.fsol_cgr = 0;
  const tag_t m = model_of(kSquare, kSquareNormals);
  prepare(GCO_FSOL);
  ASSERT_EQ(RD_fsol_UG(m, out.slots, kSlot), 0) << log();
  // Six corners reduce to the square's 4 distinct positions, and no normals are added to the
  // count.
  EXPECT_EQ(fsol()->npts, 4);
  EXPECT_FALSE(has_cgr_flag());
  // The shared corners are one point: the two loops name the same indices for them.
  EXPECT_EQ(fsol()->facets[0].loops[1], fsol()->facets[1].loops[1]);
  EXPECT_EQ(fsol()->facets[0].loops[3], fsol()->facets[1].loops[2]);
  for (int j = 0; j < 2; ++j) EXPECT_EQ(fsol_facet_points(j), kSquare[static_cast<size_t>(j)]);
  // The option outlives this test, so it goes back to 1, the value the CGR tests need.
  nx_read_options.fsol_cgr = 1;
}

// The normals are alike throughout, so it is the quad alone that rules the layout out. Seven
// corners merge into 5 points, the quad's four and (2,0,0); with normals stored the count would be
// 10.
TEST_F(ug_facet_models, one_quad_turns_the_cgr_layout_off) {
  const std::vector<std::vector<std::array<double, 3>>> facets = {
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}};
  const std::vector<std::vector<std::array<double, 3>>> normals = {
      {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};
  prepare(GCO_FSOL);
  ASSERT_EQ(RD_fsol_UG(model_of(facets, normals), out.slots, kSlot), 0) << log();
  EXPECT_EQ(fsol()->npts, 5);
  EXPECT_FALSE(has_cgr_flag());
  // The quad is marked by a negative nloops where a triangle has 1, yet its point list is laid out
  // the same way, so fsol_facet_points() reads both.
  EXPECT_EQ(fsol()->facets[0].nloops, -2);
  EXPECT_EQ(fsol()->facets[1].nloops, 1);
  EXPECT_EQ(fsol_facet_points(0), facets[0]);
  EXPECT_EQ(fsol_facet_points(1), facets[1]);
}

TEST_F(ug_facet_models, inch_part_points_scale_normals_do_not) {
  ug_read_state.unit_factor = 25.4;
  run_options.units_factor = 1.0;
  prepare(GCO_FSOL);
  ASSERT_EQ(RD_fsol_UG(model_of(kSquare, kSquareNormals), out.slots, kSlot), 0) << log();
  // Half of npts, since the normals are counted too; n is then the offset from a point to its
  // normal.
  const int n = fsol()->npts / 2;
  ASSERT_EQ(n, 6);
  for (int j = 0; j < 2; ++j) {
    const auto p = fsol_facet_points(j);
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c)
        EXPECT_DOUBLE_EQ(p[static_cast<size_t>(k)][static_cast<size_t>(c)],
                         25.4 * kSquare[static_cast<size_t>(j)][static_cast<size_t>(k)][static_cast<size_t>(c)]);
    const double* nm = &fsol()->points[3 * (n + fsol()->facets[j].loops[1])];
    // The z components must stay 1 and 0.8. Had the normals been scaled like the points they would
    // read 25.4 and 20.32.
    EXPECT_DOUBLE_EQ(nm[2], kSquareNormals[static_cast<size_t>(j)][0][2]);
  }
}

TEST_F(ug_facet_models, a_model_without_vertices_gives_no_record) {
  progress_log.debug = 1;
  tag_t m = 0;
  ASSERT_EQ(UF_FACET_create_model(part, &m), 0);
  prepare(GCO_FSOL);
  EXPECT_EQ(RD_fsol_UG(m, out.slots, kSlot), -1);
  EXPECT_EQ(out.slots[kSlot].record, nullptr);
  EXPECT_TRUE(logged("INFO : No verts returned for facets - ignoring\n")) << log();

  // The second form has no solid to re-facet either.
  run_status.read_status = 0;
  prepare(GCO_FSOL2);
  EXPECT_EQ(RD_fsol2_UG(m, out.slots, out.count, kSlot), -1);
  EXPECT_EQ(out.slots[kSlot].record, nullptr);
  EXPECT_TRUE(logged("No verts returned for facets\n")) << log();
  EXPECT_EQ(run_status.read_status, 1);
}

// A block [0,1] x [0,2] x [0,3] made in NX and facetted, each face coloured.
struct ug_fsol2 : ug_facet_models {
  // The model is facetted from the body, which gives the reader a solid to go back to and facet
  // again.
  tag_t body = 0, model = 0;
  std::vector<tag_t> faces;
  void SetUp() override {
    ug_facet_models::SetUp();
    nxk_clear_faults();
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
    tag_t f = 0;
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    // The order of this list matters: face i gets colour 10 + i, and the tests expect group g to
    // stand for faces[g] with colour 10 + g.
    faces = faces_of(body);
    ASSERT_EQ(faces.size(), 6u);
    for (size_t i = 0; i < faces.size(); ++i)
      ASSERT_EQ(UF_OBJ_set_color(faces[i], static_cast<int>(10 + i)), 0);
    ASSERT_EQ(UF_FACET_facet_solid(body, nullptr, &model), 0);
  }
  // Every facet of each group lies on one face plane of the block, its normals outward.
  void expect_on_block() {
    const gco::fsol2* f = fsol2();
    ASSERT_NE(f, nullptr);
    const double hi[3] = {1, 2, 3};
    for (int g = 0; g < f->n_groups; ++g) {
      // The first vertex of a group fixes the plane, and each later vertex of that group is held
      // to it. A normal of (0,-1,0) gives axis 1, side 0, so y must be 0; (0,0,1) gives axis 2,
      // side 1, so z must be 3.
      int axis = -1, side = -1;
      for (int k = 0; k < f->groups[g].n_facets; ++k) {
        const gco::fsol2_facet& ft = f->facets[f->groups[g].facet_ids[k]];
        for (int v = 1; v <= ft.loops[0]; ++v) {
          const double* p = &f->points[3 * ft.loops[v]];
          // Unlike fsol, the normals have an array of their own, indexed by the same number as the
          // point.
          const double* nm = &f->normals[3 * ft.loops[v]];
          if (axis < 0)
            for (int c = 0; c < 3; ++c)
              if (std::abs(std::abs(nm[c]) - 1.0) < 1e-9) {
                axis = c;
                side = nm[c] > 0 ? 1 : 0;
              }
          // A first normal along none of the axes leaves axis at -1, and the check stops here
          // before it is used as an index.
          ASSERT_GE(axis, 0);
          EXPECT_NEAR(p[axis], side ? hi[axis] : 0.0, 1e-9);
          EXPECT_NEAR(nm[axis], side ? 1.0 : -1.0, 1e-9);
          // Lying on the plane is not enough: the point must also be within the block, or a facet
          // reaching past the face's edges would pass.
          for (int c = 0; c < 3; ++c) {
            EXPECT_GE(p[c], -1e-9);
            EXPECT_LE(p[c], hi[c] + 1e-9);
          }
        }
      }
    }
  }
};

TEST_F(ug_fsol2, refacets_the_solid_with_nx_face_ids_and_face_colours) {
  prepare(GCO_FSOL2);
  ASSERT_EQ(RD_fsol2_UG(model, out.slots, out.count, kSlot), 0) << log();
  // Asked after the read, so it shows the parameters the reader left behind.
  nx_facet_params p;
  ASSERT_EQ(UF_FACET_ask_default_parameters(&p), 0);
  EXPECT_EQ(p.max_facet_edges, 30);  // kept as the session's default
  const gco::fsol2* f = fsol2();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->n_groups, 6);
  int total = 0;
  for (int g = 0; g < 6; ++g) {
    EXPECT_EQ(f->groups[g].face_id, g);  // NX's facet face id: the face's place
    total += f->groups[g].n_facets;
    for (int k = 0; k < f->groups[g].n_facets; ++k) {
      const gco::fsol2_facet& ft = f->facets[f->groups[g].facet_ids[k]];
      EXPECT_EQ(ft.face_id, g);
      EXPECT_EQ(ft.colour, get_ug_colour_rgb(10 + g));
      EXPECT_EQ(ft.nloops, 1);
      EXPECT_EQ(ft.shape, ft.loops[0] > 3 ? 3 : 2);
      EXPECT_EQ(ft.facet_ref, -1);
    }
  }
  // Catches facets that no group counts.
  EXPECT_EQ(total, f->nfac);
  expect_on_block();
}

TEST_F(ug_fsol2, faces_of_a_solid_already_read_take_their_gco_ids) {
  int word = 0;
  // The solid's entities are to go in behind kSlot, which is kept free for the facet record.
  out.count = kSlot + 1;
  ASSERT_EQ(RD_ps_solid_UG(body, 1, out.slots, out.capacity, &out.count, &word, 0), 0) << log();
  // Maps each NX face to its GCO slot. The reader stores the NX tag as the slot's id, so the match
  // is made on the id and the slot index is kept; -1 marks a face that was not found.
  std::vector<int> gco_face(6, -1);
  for (int i = 0; i < out.count; ++i)
    if (out.slots[i].header && out.slots[i].header->type == GCO_FACE)
      for (size_t k = 0; k < 6; ++k)
        if (out.slots[i].id == static_cast<int>(faces[k])) gco_face[k] = i;
  prepare(GCO_FSOL2);
  ASSERT_EQ(RD_fsol2_UG(model, out.slots, out.count, kSlot), 0) << log();
  const gco::fsol2* f = fsol2();
  ASSERT_EQ(f->n_groups, 6);
  for (int g = 0; g < 6; ++g) {
    ASSERT_GE(gco_face[static_cast<size_t>(g)], 0);
    EXPECT_EQ(f->groups[g].face_id, gco_face[static_cast<size_t>(g)]);
    EXPECT_EQ(f->facets[f->groups[g].facet_ids[0]].face_id, gco_face[static_cast<size_t>(g)]);
  }
  expect_on_block();
}

TEST_F(ug_fsol2, a_failed_facet_count_aborts) {
  ASSERT_EQ(nxk_fault("UF_FACET_ask_num_facets_in_face", 2, 990008, 0), 0);
  prepare(GCO_FSOL2);
  EXPECT_EQ(RD_fsol2_UG(model, out.slots, out.count, kSlot), -1);
  EXPECT_EQ(out.slots[kSlot].record, nullptr);
  // The message is matched in pieces round the facet number, whose value the test does not know.
  EXPECT_TRUE(logged("ERROR: from UF_FACET_ask_num_facets_in_face\n")) << log();
  EXPECT_TRUE(logged("     :  facet (")) << log();
  EXPECT_TRUE(logged(") processing aborted \n")) << log();
}

TEST_F(ug_fsol2, convergent_features_by_name_under_an_undone_mark) {
  tag_t feature = 0;
  nx_list_p feats = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_feats(body, &feats), 0);
  ASSERT_EQ(UF_MODL_ask_list_item(feats, 0, &feature), 0);
  // The feature tag was copied out above, so the list can go.
  UF_MODL_delete_list(&feats);
  const std::string report = nxk_session_report();
  EXPECT_EQ(is_convergent_body(feature), 0);
  ASSERT_EQ(UF_OBJ_set_name(feature, "Convergent body 1"), 0);
  EXPECT_EQ(is_convergent_body(feature), 1);
  // Asked about a body instead of a feature the function answers -1, apart from 0 for no and 1 for
  // yes.
  EXPECT_EQ(is_convergent_body(body), -1);
  // The same report as before the three calls: what they did in the session was undone.
  EXPECT_EQ(nxk_session_report(), report);
  int undone = 0;
  for (const std::string& r : routines()) undone += r == "Session::UndoLastNVisibleMarks";
  // One undo for each call, the one that answers -1 included.
  EXPECT_EQ(undone, 3);
}

}  // namespace

// Lightweight section bodies built in NX and read as solids of the view: box sections by a
// tool box from the low planes' corner, plane sections split behind the plane (and sliced),
// cut faces named by their distance to the section; shapes checked by their vertices and NX
// volumes against closed forms; the NX part ends as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/nx_curve_read.h"
#include "dbio/src/UG/RD_UG/views/ug_lw_section_bodies.h"
#include "dbio/src/UG/RD_UG/views/ug_lw_section_view.h"
#include "dbio/src/UG/RD_UG/views/ug_model_view.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/RD_UG/views/ug_view_3d.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_visibility.h"
#include "dbio/src/UG/tests/ug_bodies_fixture.h"
#include "dbio/src/UG/solids/wr_solid_ug.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/vertex.h"
#include "gco/records/view_3d.h"
#include "gco/solid_summary.h"
#include "platform/nxopen/nxopen.h"

namespace {

std::string file_text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using box3 = std::array<double, 6>;  // min x y z, max x y z

struct lw_section : ug_bodies_test {
  gco_block b;
  tag_t front = 0;
  int view_id = 0;
  std::vector<int> ids;
  std::vector<tag_t> tags;
  void SetUp() override {
    ug_bodies_test::SetUp();
    env("QVC_LOAD_LIB", CAD_BIN_DIR);
    env("QVC_TEMP_DIR", dir().c_str());
    env("QVC_PROG_FILE", path("k.log").c_str());
    env("QVC_RETAIN_GCO", nullptr);
    env("QVC_NO_DEL_PS_FILES", nullptr);
    env("QV_BODY_TRY_TRIM", nullptr);
    reset_solid_results();
    shared_solid_file_name.clear();
    reset_ug_read_state();
    reset_ug_solid_lists();
    reset_ug_model_view_state();
    nx_read_options = nx_read_options_rec{};
    progress_log.debug = 1;
    ug_read_state.debug = 1;
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Front", &front), 0);
  }
  void TearDown() override {
    free_gco_block(&b);
    reset_solid_results();
    reset_ug_read_state();
    reset_ug_solid_lists();
    reset_ug_model_view_state();
    nx_read_options = nx_read_options_rec{};
    progress_log.debug = 0;
    ug_bodies_test::TearDown();
  }
  tag_t box(std::array<double, 3> c, std::array<const char*, 3> len, tag_t* feature = nullptr) {
    char* lens[3] = {const_cast<char*>(len[0]), const_cast<char*>(len[1]), const_cast<char*>(len[2])};
    tag_t f = 0, body = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c.data(), lens, &f), 0);
    EXPECT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    if (feature) *feature = f;
    return body;
  }
  // Slot 0 a filler, then stand-ins for the targets' GCO solids (id the tag), then the view.
  void block_with(const std::vector<tag_t>& targets) {
    const int n = static_cast<int>(targets.size()) + 2;
    ASSERT_EQ(grow_gco_block(&b, n), 0);
    b.slots[0].id = 900;
    b.slots[0].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    for (size_t i = 0; i < targets.size(); ++i) {
      b.slots[i + 1].id = static_cast<int>(targets[i]);
      b.slots[i + 1].header = create_entity_header(600, GCO_BSOLID, 3, 'm', 'y', 'y', 'n');
      ids.push_back(static_cast<int>(i) + 1);
      tags.push_back(targets[i]);
    }
    view_id = n - 1;
    b.slots[view_id].id = static_cast<int>(front);
    b.slots[view_id].header = create_entity_header(600, GCO_VIEW_3D, 0, 'm', 'y', 'y', 'n');
    b.slots[view_id].record = create_view_3d(3401, "Front", nullptr, nullptr, nullptr);
    b.count = n;
  }
  ug_section_targets targets() const { return ug_section_targets{ids.data(), tags.data(), static_cast<int>(ids.size())}; }
  // The solids read after the view and the box of each one's vertices.
  std::vector<int> solids() {
    std::vector<int> out;
    for (int i = view_id + 1; i < b.count; ++i)
      if (b.slots[i].header && (b.slots[i].header->type == GCO_BSOLID || b.slots[i].header->type == GCO_OSOLID))
        out.push_back(i);
    return out;
  }
  box3 extents(int solid) {
    box3 e = {1e9, 1e9, 1e9, -1e9, -1e9, -1e9};
    for (int i = view_id + 1; i < b.count; ++i) {
      const gco_slot& s = b.slots[i];
      if (!s.header || s.header->type != GCO_VERTEX) continue;
      const auto* v = static_cast<const gco::vertex*>(s.record);
      if (v->solid != solid) continue;
      for (int k = 0; k < 3; ++k) e[k] = std::min(e[k], v->org[k]), e[3 + k] = std::max(e[3 + k], v->org[k]);
    }
    return e;
  }
  void expect_box(int solid, box3 want) {
    const box3 e = extents(solid);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(e[k], want[k], 1e-6) << "solid " << solid << " coordinate " << k;
  }
  // Faces of the solid named as cut faces.
  int cut_faces(int solid) {
    int n = 0;
    for (int i = view_id + 1; i < b.count; ++i) {
      const gco_slot& s = b.slots[i];
      if (!s.header || s.header->type != GCO_FACE || static_cast<const gco::face*>(s.record)->solid != solid) continue;
      std::string tag;
      if (get_tag_attr(&b, i, tag) == 0 && tag.rfind("FACE_", 0) == 0) ++n;
    }
    return n;
  }
  std::string dump() {
    EXPECT_EQ(UF_PART_save(), 0);
    return file_text(path("t.prt"));
  }
  static bool no_marks_left() { return nxk_session_report().find("undo marks 0\n") != std::string::npos; }
  static double volume(tag_t body) {
    double mp[47] = {}, st[13], acc[11] = {0.99};
    EXPECT_EQ(UF_MODL_ask_mass_props_3d(&body, 1, 1, 4, 0.0, 1, acc, mp, st), 0);
    return mp[1] * 1e9;
  }
};

// Low planes through (2, 3, 4); edges 10, 20, 30 along X, Y, Z.
struct box_planes {
  double points[18] = {12, 0, 0, 2, 0, 0, 0, 23, 0, 0, 3, 0, 0, 0, 34, 0, 0, 4};
  double normals[18] = {1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1};
  double edges[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double thickness[3] = {10, 20, 30};
};

TEST_F(lw_section, a_box_section_keeps_what_lies_in_the_box) {
  const tag_t big = box({0, 0, 0}, {"50", "50", "50"});
  const tag_t inside = box({5, 5, 5}, {"2", "2", "2"});
  const tag_t near_cut = box({2.0005, 10, 10}, {"1", "1", "1"});   // a face 0.0005 off the X low plane
  const tag_t near_kept = box({2.002, 15, 15}, {"1", "1", "1"});   // 0.002 off
  block_with({big, inside, near_cut, near_kept});
  const std::string before = dump();
  box_planes pl;
  int index = view_id;
  EXPECT_EQ(create_body_rep_of_box_section(front, view_id, &b, &index, 0, pl.edges, pl.points, pl.normals,
                                           pl.thickness, targets(), 5, 186, 1),
            0);
  const std::vector<int> got = solids();
  ASSERT_EQ(got.size(), 4u) << log();
  EXPECT_EQ(index, b.count - 1);
  // The tool from P0 to P0 + (10, 20, 30): the big body's section is the tool itself.
  expect_box(got[0], {2, 3, 4, 12, 23, 34});
  expect_box(got[1], {5, 5, 5, 7, 7, 7});  // wholly inside: its full shape
  expect_box(got[2], {2.0005, 10, 10, 3.0005, 11, 11});
  EXPECT_EQ(cut_faces(got[0]), 6);
  EXPECT_EQ(cut_faces(got[1]), 0);
  EXPECT_EQ(cut_faces(got[2]), 1);
  EXPECT_EQ(cut_faces(got[3]), 0);
  for (int s : got) {
    std::string tag;
    EXPECT_EQ(get_tag_attr(&b, s, tag), 0);
    EXPECT_EQ(tag, "Front");
    EXPECT_EQ(find_view_vis_state(0, &b, s, view_id), 2);
    EXPECT_EQ(b.slots[s].header->layer, 5);
  }
  for (int t : ids) EXPECT_EQ(find_view_vis_state(0, &b, t, view_id), 0);
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
}

TEST_F(lw_section, a_box_without_a_corner_leaves_the_target_as_it_is) {
  const tag_t big = box({0, 0, 0}, {"50", "50", "50"});
  block_with({big});
  box_planes pl;
  // Parallel low planes: no corner, the target stays as it is.
  pl.normals[9] = -1, pl.normals[10] = 0;
  int index = view_id;
  EXPECT_EQ(create_body_rep_of_box_section(front, view_id, &b, &index, 0, pl.edges, pl.points, pl.normals,
                                           pl.thickness, targets(), 0, 1, 1),
            0);
  EXPECT_TRUE(solids().empty());
  EXPECT_EQ(find_view_vis_state(0, &b, 1, view_id), -1);
  EXPECT_EQ(index, view_id);
  EXPECT_TRUE(no_marks_left());
}

// The split keeps the pieces behind the plane: a U whose two prongs rise through z = 7,
// cut with the normal pointing down, leaves the two prong tips (10 x 10 x 3 each).
TEST_F(lw_section, of_three_pieces_the_two_behind_the_plane_stay) {
  tag_t fu = 0, fslot = 0;
  const tag_t u = box({0, 0, 0}, {"30", "10", "10"}, &fu);
  const tag_t slot = box({10, -1, 5}, {"10", "12", "6"}, &fslot);
  int n = 0;
  tag_t* res = nullptr;
  ASSERT_EQ(UF_MODL_subtract_bodies(u, slot, &n, &res), 0);
  UF_free(res);
  const double pt[3] = {0, 0, 7}, down[3] = {0, 0, -1};
  tag_t dplane = 0;
  ASSERT_EQ(UF_MODL_create_fixed_dplane(pt, down, &dplane), 0);
  std::vector<tag_t> kept;
  EXPECT_EQ(split_body_at_section_plane(u, dplane, down, pt, &kept), 0);
  ASSERT_EQ(kept.size(), 2u) << log();
  EXPECT_TRUE(logged("INFO : No of split bodies = 3\n"));
  for (tag_t k : kept) EXPECT_NEAR(volume(k), 300.0, 1e-6);

  // A plane that misses the body splits nothing.
  const double far[3] = {0, 0, 50};
  tag_t miss = 0;
  ASSERT_EQ(UF_MODL_create_fixed_dplane(far, down, &miss), 0);
  const tag_t other = box({100, 0, 0}, {"5", "5", "5"});
  EXPECT_EQ(split_body_at_section_plane(other, miss, down, far, &kept), 0);
  EXPECT_TRUE(kept.empty());
  EXPECT_TRUE(logged("INFO : No splitting done - plane outside of body\n"));
  EXPECT_EQ(split_body_at_section_plane(0, miss, down, far, &kept), 0);
}

TEST_F(lw_section, a_plane_section_reads_the_part_behind_the_plane_and_hides_the_targets) {
  const tag_t a = box({0, 0, 0}, {"10", "10", "10"});
  block_with({a});
  const double org[3] = {9, 9, 9}, norm[3] = {0, 0, 1};
  ASSERT_EQ(add_double_attribute_u(&b, view_id, ATTR_CODE_VIEW_POINT, "CLIP_PLANE_ORG", 3, org), 0);
  ASSERT_EQ(add_double_attribute_u(&b, view_id, ATTR_CODE_VIEW_POINT, "CLIP_PLANE_NORM", 3, norm), 0);
  ASSERT_EQ(add_double_attribute_u(&b, view_id, ATTR_CODE_VIEW_POINT, "CAMERA_TARGET", 3, org), 0);
  const std::string before = dump();
  double points[18] = {5, 5, 4}, normals[18] = {0, 0, 1};  // off the side faces
  int index = view_id;
  EXPECT_EQ(create_body_rep_of_plane_section(front, view_id, &b, &index, 0, points, normals, targets(), 2, 186, 1, 0, 0.0),
            0);
  const std::vector<int> got = solids();
  ASSERT_EQ(got.size(), 1u) << log();
  expect_box(got[0], {0, 0, 0, 10, 10, 4});
  EXPECT_EQ(cut_faces(got[0]), 1);
  std::string tag;
  EXPECT_EQ(get_tag_attr(&b, got[0], tag), 0);
  EXPECT_EQ(tag, "Front_" + std::to_string(got[0]));
  int at = 0;
  EXPECT_EQ(find_attr_by_code(&b, got[0], ATTR_CODE_SECTION_VIEW_SOLID, &at), 0);
  EXPECT_EQ(find_view_vis_state(0, &b, got[0], view_id), 2);
  EXPECT_EQ(find_view_vis_state(0, &b, 1, view_id), 0);
  // The clip plane attributes go, the others stay.
  const attributes* l = slot_attributes(&b, view_id);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->count, 1);
  EXPECT_STREQ(l->items[0].name, "CAMERA_TARGET");
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
}

TEST_F(lw_section, a_clip_slice_keeps_the_slab_between_the_planes) {
  const tag_t a = box({0, 0, 0}, {"10", "10", "10"});
  block_with({a});
  double points[18] = {5, 5, 4}, normals[18] = {0, 0, 1};  // off the side faces
  int index = view_id;
  EXPECT_EQ(create_body_rep_of_plane_section(front, view_id, &b, &index, 0, points, normals, targets(), 0, 1, 1, 1, 3.0),
            0);
  const std::vector<int> got = solids();
  ASSERT_EQ(got.size(), 1u) << log();
  expect_box(got[0], {0, 0, 1, 10, 10, 4});
  EXPECT_EQ(cut_faces(got[0]), 1);  // the face on the section plane; the slice face lies 3 off
  EXPECT_TRUE(no_marks_left());
}

TEST_F(lw_section, a_missed_body_or_a_hidden_cap_builds_nothing) {
  const tag_t a = box({0, 0, 0}, {"10", "10", "10"});
  block_with({a});
  double points[18] = {0, 0, 40}, normals[18] = {0, 0, 1};
  int index = view_id;
  const std::string before = dump();
  EXPECT_EQ(create_body_rep_of_plane_section(front, view_id, &b, &index, 0, points, normals, targets(), 0, 1, 1, 0, 0.0),
            0);
  EXPECT_TRUE(solids().empty());
  EXPECT_TRUE(logged("INFO : No splitting done - plane outside of body\n"));
  EXPECT_TRUE(logged("INFO : Split failed - Attempt trim of body tag " + std::to_string(a) + " (1 of 1)\n"));
  EXPECT_EQ(find_view_vis_state(0, &b, 1, view_id), -1);
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());

  points[2] = 4;
  nxk_clear_calls();
  EXPECT_EQ(create_body_rep_of_plane_section(front, view_id, &b, &index, 0, points, normals, targets(), 0, 1, 0, 0, 0.0),
            0);
  EXPECT_TRUE(solids().empty());
  EXPECT_FALSE(called("UF_MODL_create_fixed_dplane"));
}

TEST_F(lw_section, an_exception_midway_leaves_the_part_as_it_was) {
  const tag_t a = box({0, 0, 0}, {"10", "10", "10"});
  block_with({a});
  const std::string before = dump();
  double points[18] = {5, 5, 4}, normals[18] = {0, 0, 1};  // off the side faces
  int index = view_id;
  ASSERT_EQ(nxk_fault("UF_MODL_split_body", 1, 990008, 0), 0);
  ASSERT_EQ(nxk_fault("UF_MODL_trim_body", 1, 990008, 0), 0);
  EXPECT_EQ(create_body_rep_of_plane_section(front, view_id, &b, &index, 0, points, normals, targets(), 0, 1, 1, 0, 0.0),
            0);
  EXPECT_TRUE(solids().empty());
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
  // A datum plane NX cannot make ends the builder with -1; the part as it was.
  ASSERT_EQ(nxk_fault("UF_MODL_create_fixed_dplane", 1, 990008, 0), 0);
  EXPECT_EQ(create_body_rep_of_plane_section(front, view_id, &b, &index, 0, points, normals, targets(), 0, 1, 1, 0, 0.0),
            -1);
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
  // A thrown NX exception in the box builder.
  box_planes pl;
  ASSERT_EQ(nxk_fault("Session::SetUndoMark", 1, 990008, 0), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(create_body_rep_of_box_section(front, view_id, &b, &index, 0, pl.edges, pl.points, pl.normals,
                                           pl.thickness, targets(), 0, 1, 1),
            0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR : Exception thrown in 'create_body_rep_of_box_section' for tag "),
            std::string::npos);
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
}

// The section view's record: the values of every attribute of that name on the view.
std::vector<std::vector<double>> view_doubles(gco_block* b, int id, const char* name) {
  std::vector<std::vector<double>> out;
  const attributes* l = slot_attributes(b, id);
  for (int k = 0; l && k < l->count; ++k)
    if (std::string(l->items[k].name) == name) {
      std::vector<double> v;
      for (int j = 0; j < l->items[k].count; ++j) v.push_back(l->items[k].values[j].d);
      out.push_back(v);
    }
  return out;
}

using dvv = std::vector<std::vector<double>>;

TEST_F(lw_section, one_plane_without_targets_writes_the_clip_plane_twice_and_the_curve_extents) {
  block_with({});
  nx_curve_line l1, l2;
  l1.start_point[0] = -3, l1.end_point[0] = 5, l1.end_point[1] = 2;
  l2.start_point[1] = -4, l2.end_point[2] = 6;
  tag_t c1 = 0, c2 = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l1, &c1), 0);
  ASSERT_EQ(UF_CURVE_create_line(&l2, &c2), 0);
  ug_lw_section_data d;
  d.origin[0][0] = 1, d.origin[0][1] = 2, d.origin[0][2] = 3;
  d.curves = {c1, c2};
  d.datum_origin[2] = 3;
  for (int k = 0; k < 12; ++k) d.corners[k] = k;
  int index = view_id;
  EXPECT_EQ(read_lw_section_view(front, &b, &index, d), 0);
  EXPECT_EQ(b.slots[view_id].second_id, -999);
  EXPECT_EQ(view_doubles(&b, view_id, "CLIP_PLANE_ORG"), (dvv{{1, 2, 3}, {1, 2, 3}}));
  EXPECT_EQ(view_doubles(&b, view_id, "CLIP_PLANE_NORM"), (dvv{{0, 0, 1}, {0, 0, 1}}));
  EXPECT_EQ(view_doubles(&b, view_id, "SECTION_PLANE_ORIGIN"), (dvv{{0, 0, 3}}));
  EXPECT_EQ(view_doubles(&b, view_id, "SECTION_PLANE_CORNER_PTS").at(0).size(), 12u);
  // The curves, shown in this view only; the box from their start and end points.
  ASSERT_EQ(index, view_id + 2);
  for (int i = view_id + 1; i <= index; ++i) {
    EXPECT_EQ(b.slots[i].header->visible, 'y');
    EXPECT_EQ(find_view_vis_state(0, &b, i, view_id), 2);
  }
  EXPECT_EQ(view_doubles(&b, view_id, "SECTION_EXTENTS"), (dvv{{-3, -4, 0, 5, 2, 6}}));
}

TEST_F(lw_section, two_parallel_planes_write_the_reversed_normal) {
  block_with({});
  ug_lw_section_data d;
  d.type = 1;
  d.origin[0][2] = 5;
  d.thickness[0] = 2;
  int index = view_id;
  EXPECT_EQ(read_lw_section_view(front, &b, &index, d), 0);
  EXPECT_EQ(view_doubles(&b, view_id, "CLIP_PLANE_NORM"), (dvv{{0, 0, -1}}));
  EXPECT_EQ(view_doubles(&b, view_id, "CLIP_PLANE_ORG"), (dvv{{0, 0, 5}}));
}

// A box of plane thickness 0 takes 0.2 / unit factor for each edge: the section body of a
// big target is the 0.2 cube below the planes' corner (1, 1, 1); other solids are hidden.
TEST_F(lw_section, a_box_of_thickness_zero_cuts_a_cube_of_edge_0_2) {
  const tag_t big = box({0, 0, 0}, {"10", "10", "10"});
  block_with({big});
  b.slots[0].header->type = GCO_BSOLID;  // a solid the view does not show as a target
  nx_read_options.trim_section_bodies = 1;
  ug_lw_section_data d;
  d.type = 2;
  for (int m = 0; m < 3; ++m) {
    d.origin[m][0] = d.origin[m][1] = d.origin[m][2] = 1;
    d.normal[m][0] = d.normal[m][1] = d.normal[m][2] = 0;
    d.normal[m][m] = 1;
  }
  const std::string before = dump();
  int index = view_id;
  EXPECT_EQ(read_lw_section_view(front, &b, &index, d), 0);
  const std::vector<int> got = solids();
  ASSERT_EQ(got.size(), 1u) << log();
  expect_box(got[0], {0.8, 0.8, 0.8, 1, 1, 1});
  EXPECT_EQ(find_view_vis_state(0, &b, 1, view_id), 0);  // the target
  EXPECT_EQ(find_view_vis_state(0, &b, 0, view_id), 0);  // blanked
  EXPECT_TRUE(view_doubles(&b, view_id, "CLIP_PLANE_ORG").empty());
  EXPECT_TRUE(view_doubles(&b, view_id, "SECTION_PLANE_ORIGIN").empty());  // none for a box
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
}

}  // namespace

namespace {

// A component's body seen in the assembly: its occurrence is promoted into the work part
// before the trim or the intersection, and the part ends as it was.
TEST_F(lw_section, an_occurrence_from_a_component_is_promoted_first) {
  const tag_t leaf_body = box({0, 0, 0}, {"10", "10", "10"});
  ASSERT_EQ(UF_PART_save(), 0);
  tag_t top = 0, inst = 0;
  ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
  const double o[3] = {100, 0, 0}, axes[6] = {1, 0, 0, 0, 1, 0};
  nx_load_status st;
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("t.prt").c_str(), "", "L", o, axes, 0, &inst, &st), 0);
  tag_t* kids = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_part_occ_children(UF_ASSEM_ask_root_part_occ(top), &kids), 1);
  const tag_t occ_part = kids[0];
  UF_free(kids);
  tag_t occ = 0;
  for (tag_t t = UF_ASSEM_cycle_ents_in_part_occ(occ_part, 0); t && !occ; t = UF_ASSEM_cycle_ents_in_part_occ(occ_part, t)) {
    int type = 0, sub = 0;
    UF_OBJ_ask_type_and_subtype(t, &type, &sub);
    if (type == UF_solid_type && sub == UF_solid_body_subtype) occ = t;
  }
  ASSERT_NE(occ, 0);
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Front", &front), 0);
  block_with({leaf_body});
  tags[0] = occ;  // the view shows the occurrence; the GCO solid is the prototype's
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string before = file_text(path("top.prt"));
  double points[18] = {105, 5, 4}, normals[18] = {0, 0, 1};
  int index = view_id;
  EXPECT_EQ(create_body_rep_of_plane_section(front, view_id, &b, &index, 0, points, normals, targets(), 0, 1, 1, 0, 0.0),
            0);
  std::vector<int> got = solids();
  ASSERT_EQ(got.size(), 1u) << log();
  EXPECT_TRUE(logged("INFO : Promoting body tag " + std::to_string(occ) + "\n"));
  expect_box(got[0], {100, 0, 0, 110, 10, 4});

  box_planes pl;
  for (int k = 0; k < 6; ++k) pl.points[3 * k] += 100;  // the box moved with the component
  EXPECT_EQ(create_body_rep_of_box_section(front, view_id, &b, &index, 0, pl.edges, pl.points, pl.normals,
                                           pl.thickness, targets(), 0, 1, 1),
            0);
  got = solids();
  ASSERT_EQ(got.size(), 2u) << log();
  expect_box(got[1], {102, 3, 4, 110, 10, 10});
  EXPECT_TRUE(logged("INFO : No of feature tags from Promoted Body intersection = "));
  ASSERT_EQ(UF_PART_save(), 0);
  EXPECT_EQ(file_text(path("top.prt")), before);
  EXPECT_TRUE(no_marks_left());
}

// The whole road from the 3D view reader for a lightweight section view of the stand-in:
// the section found by its view's name, its plane split off the body shown there.
TEST_F(lw_section, a_section_view_read_from_the_3d_view_reader) {
  const tag_t body = box({0, 0, 0}, {"10", "10", "10"});
  block_with({body});
  auto* work = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
  NXOpen::LightweightSectionBuilder* lb = work->PmiLightweightSections()->CreateLightweightSectionBuilder(nullptr);
  lb->SetViewName("SEC");
  lb->SetOrigin(NXOpen::Point3d(5, 5, 4));
  lb->SetNormal(NXOpen::Vector3d(0, 0, 1));
  lb->AddObjectsToSection({dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(body))});
  lb->Commit();
  const tag_t sec = lb->SectionView()->Tag();
  lb->Destroy();
  nx_read_options.trim_section_bodies = 1;
  int count = b.count;
  const int id = RD_view_3d_UG(sec, "SEC", &b, &count);
  ASSERT_EQ(id, view_id + 1) << log();
  view_id = id;  // the solids after the section view
  EXPECT_EQ(b.slots[id].second_id, -999);
  const std::vector<int> got = solids();
  ASSERT_EQ(got.size(), 1u) << log();
  expect_box(got[0], {0, 0, 0, 10, 10, 4});
  EXPECT_EQ(count, b.count);
  EXPECT_EQ(find_view_vis_state(0, &b, 1, id), 0);
  EXPECT_TRUE(view_doubles(&b, id, "CLIP_PLANE_ORG").empty());  // removed once bodies were trimmed
  EXPECT_EQ(view_doubles(&b, id, "SECTION_PLANE_ORIGIN"), (dvv{{5, 5, 4}}));
  EXPECT_TRUE(no_marks_left());
}

}  // namespace

namespace {

// QV_BODY_TRY_TRIM trims before any split (a plane that misses the body is then passed
// over without a split); keep_trim_bodies keeps the targets shown and the clip planes.
TEST_F(lw_section, try_trim_mode_and_kept_targets) {
  env("QV_BODY_TRY_TRIM", "1");
  nx_read_options.keep_trim_bodies = 1;
  const tag_t a = box({0, 0, 0}, {"10", "10", "10"});
  block_with({a});
  const double org[3] = {5, 5, 4};
  ASSERT_EQ(add_double_attribute_u(&b, view_id, ATTR_CODE_VIEW_POINT, "CLIP_PLANE_ORG", 3, org), 0);
  double points[18] = {5, 5, 4}, normals[18] = {0, 0, 1};
  int index = view_id;
  nxk_clear_calls();
  EXPECT_EQ(create_body_rep_of_plane_section(front, view_id, &b, &index, 0, points, normals, targets(), 0, 1, 1, 0, 0.0),
            0);
  EXPECT_TRUE(logged("INFO : Attempt trim of body tag " + std::to_string(a) + " (1 of 1)\n"));
  EXPECT_FALSE(called("UF_MODL_split_body"));
  const std::vector<int> got = solids();
  ASSERT_EQ(got.size(), 1u) << log();
  expect_box(got[0], {0, 0, 0, 10, 10, 4});
  EXPECT_EQ(find_view_vis_state(0, &b, 1, view_id), -1);
  EXPECT_EQ(view_doubles(&b, view_id, "CLIP_PLANE_ORG").size(), 1u);

  points[2] = 40;
  nxk_clear_calls();
  EXPECT_EQ(create_body_rep_of_plane_section(front, view_id, &b, &index, 0, points, normals, targets(), 0, 1, 1, 0, 0.0),
            0);
  EXPECT_FALSE(called("UF_MODL_split_body"));
  EXPECT_EQ(solids().size(), 1u);
  EXPECT_TRUE(no_marks_left());
}

}  // namespace

namespace {

// Sections the stand-in's dynamic section builder gives, read from the 3D view reader: two
// parallel planes, a box, a hidden cap, section curves.
struct lw_section_read : lw_section {
  // A lightweight section view "SEC" cutting `bodies`, its dynamic section set by `set`.
  template <class F>
  tag_t section_view(const std::vector<tag_t>& bodies, F set, const std::vector<tag_t>& curves = {}) {
    auto* work = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
    NXOpen::LightweightSectionBuilder* lb = work->PmiLightweightSections()->CreateLightweightSectionBuilder(nullptr);
    lb->SetViewName("SEC");
    std::vector<NXOpen::NXObject*> objects, cs;
    for (tag_t t : bodies) objects.push_back(dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(t)));
    for (tag_t t : curves) cs.push_back(dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(t)));
    lb->AddObjectsToSection(objects);
    lb->AddSectionCurves(cs);
    set(lb->DynamicSection());
    lb->Commit();
    const tag_t sec = lb->SectionView()->Tag();
    lb->Destroy();
    // The work view, as the NX writer leaves a section view: the read then leaves it so.
    EXPECT_EQ(uc6449("SEC"), 0);
    return sec;
  }
  // Reads the section view after the block's slots; its slot.
  int read_view(tag_t sec) {
    int count = b.count;
    const int id = RD_view_3d_UG(sec, "SEC", &b, &count);
    EXPECT_EQ(count, b.count);
    view_id = id;  // the solids after the section view
    return id;
  }
};

void set_plane(NXOpen::DynamicSectionBuilder* d, int plane, NXOpen::Point3d o, NXOpen::Vector3d n, double t) {
  d->SetActivePlane(plane);
  d->SetOrigin(o);
  d->SetNormal(n);
  d->SetPlaneThickness(t);
}

// A box from (2, 3, 4), thicknesses 10, 20, 30: planes 1-3 at its far faces.
void box_from_2_3_4(NXOpen::DynamicSectionBuilder* d) {
  d->SetType(2);
  set_plane(d, 1, {12, 3, 4}, {1, 0, 0}, 10);
  set_plane(d, 2, {2, 23, 4}, {0, 1, 0}, 20);
  set_plane(d, 3, {2, 3, 34}, {0, 0, 1}, 30);
}

// Two parallel planes 2 apart below z = 6.
void two_planes_below_6(NXOpen::DynamicSectionBuilder* d) {
  d->SetType(1);
  set_plane(d, 0, {5, 5, 6}, {0, 0, 1}, 2);
}

// Two parallel planes 2 apart below z = 6: the slice between them stays.
TEST_F(lw_section_read, two_parallel_planes_keep_the_slice_between_them) {
  const tag_t body = box({0, 0, 0}, {"10", "10", "10"});
  block_with({body});
  const tag_t sec = section_view({body}, [](NXOpen::DynamicSectionBuilder* d) {
    two_planes_below_6(d);
  });
  nx_read_options.trim_section_bodies = 1;
  const std::string before = dump();
  const int id = read_view(sec);
  ASSERT_EQ(id, view_id) << log();
  EXPECT_EQ(b.slots[id].second_id, -999);
  EXPECT_TRUE(logged("Section type : TwoParallelPlanes\n"));
  const std::vector<int> got = solids();
  ASSERT_EQ(got.size(), 1u) << log();
  expect_box(got[0], {0, 0, 4, 10, 10, 6});
  EXPECT_EQ(find_view_vis_state(0, &b, got[0], id), 2);
  EXPECT_EQ(find_view_vis_state(0, &b, 1, id), 0);
  EXPECT_EQ(view_doubles(&b, id, "SECTION_PLANE_ORIGIN"), (dvv{{5, 5, 6}}));
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
}

// A section view read while another view is the work view: the part, its work view and its
// layout end as they were, also when the builder throws midway.
TEST_F(lw_section_read, the_work_view_comes_back_after_a_section_view) {
  const tag_t body = box({0, 0, 0}, {"10", "10", "10"});
  block_with({body});
  const tag_t sec = section_view({body}, [](NXOpen::DynamicSectionBuilder* d) {
    two_planes_below_6(d);
  });
  ASSERT_EQ(uc6449("Front"), 0);
  nx_read_options.trim_section_bodies = 1;
  const std::string before = dump();
  read_view(sec);
  ASSERT_EQ(solids().size(), 1u) << log();
  EXPECT_EQ(dump(), before);
  ASSERT_EQ(nxk_fault("DynamicSectionBuilder::SetActivePlane", 1, 990008, 0), 0);
  testing::internal::CaptureStdout();
  read_view(sec);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR : Exception thrown in 'get_pmi_model_view_data' for tag "),
            std::string::npos);
  tag_t work = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&work), 0);
  EXPECT_EQ(work, front);
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
}

// A one-plane section of clip type 1 is a clip slice of the default depth 0.4.
TEST_F(lw_section_read, a_one_plane_clip_slice_keeps_a_slab_of_0_4) {
  const tag_t body = box({0, 0, 0}, {"10", "10", "10"});
  block_with({body});
  const tag_t sec = section_view({body}, [](NXOpen::DynamicSectionBuilder* d) {
    d->SetClipType(1);
    set_plane(d, 0, {5, 5, 6}, {0, 0, 1}, 3);  // a one-plane section reads no thickness
  });
  nx_read_options.trim_section_bodies = 1;
  read_view(sec);
  EXPECT_TRUE(logged("\tDisplay is ClipSlice\n"));
  const std::vector<int> got = solids();
  ASSERT_EQ(got.size(), 1u) << log();
  expect_box(got[0], {0, 0, 5.6, 10, 10, 6});
}

// Thicknesses 10, 20, 30 from the planes' low corner (2, 3, 4): the big body's section is the
// tool box, the small one inside keeps its whole shape.
TEST_F(lw_section_read, a_box_keeps_what_lies_in_it) {
  const tag_t big = box({0, 0, 0}, {"50", "50", "50"});
  const tag_t inside = box({5, 5, 5}, {"2", "2", "2"});
  block_with({big, inside});
  const tag_t sec = section_view({big, inside}, [](NXOpen::DynamicSectionBuilder* d) {
    box_from_2_3_4(d);
    d->SetActivePlane(0);
  });
  nx_read_options.trim_section_bodies = 1;
  const std::string before = dump();
  const int id = read_view(sec);
  EXPECT_TRUE(logged("Section type : Box\n"));
  const std::vector<int> got = solids();
  ASSERT_EQ(got.size(), 2u) << log();
  expect_box(got[0], {2, 3, 4, 12, 23, 34});
  expect_box(got[1], {5, 5, 5, 7, 7, 7});
  for (int s : got) EXPECT_EQ(find_view_vis_state(0, &b, s, id), 2);
  for (int t : ids) EXPECT_EQ(find_view_vis_state(0, &b, t, id), 0);
  EXPECT_TRUE(view_doubles(&b, id, "SECTION_PLANE_ORIGIN").empty());  // none for a box
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
}

// Without section bodies a box writes its last plane with the reversed normal; the bounding
// box and objects to section are logged.
TEST_F(lw_section_read, a_box_without_bodies_writes_its_last_plane_reversed) {
  const tag_t big = box({0, 0, 0}, {"50", "50", "50"});
  block_with({big});
  const tag_t sec = section_view({big}, [](NXOpen::DynamicSectionBuilder* d) {
    box_from_2_3_4(d);
  });
  const int id = read_view(sec);
  EXPECT_TRUE(solids().empty());
  EXPECT_EQ(view_doubles(&b, id, "CLIP_PLANE_ORG"), (dvv{{2, 3, 34}}));
  EXPECT_EQ(view_doubles(&b, id, "CLIP_PLANE_NORM"), (dvv{{0, 0, -1}}));
  EXPECT_TRUE(logged("INFO : BoundingBox objListSize = 1\n"));
  EXPECT_TRUE(logged("INFO : BoundingBox Min (0.000000 0.000000 0.000000), Max (50.000000 50.000000 50.000000)\n"));
  EXPECT_TRUE(logged("INFO : Object to section tag " + std::to_string(big) + ", type 70, subtype 0\n"));
}

// A builder fault midway through a box ends the view's read: the NX part ends as it was.
TEST_F(lw_section_read, an_exception_reading_the_box_planes_leaves_the_part_as_it_was) {
  const tag_t big = box({0, 0, 0}, {"50", "50", "50"});
  block_with({big});
  const tag_t sec = section_view({big}, [](NXOpen::DynamicSectionBuilder* d) {
    d->SetType(2);
    set_plane(d, 1, {12, 3, 4}, {1, 0, 0}, 10);
  });
  nx_read_options.trim_section_bodies = 1;
  const std::string before = dump();
  ASSERT_EQ(nxk_fault("DynamicSectionBuilder::SetActivePlane", 1, 990008, 0), 0);
  testing::internal::CaptureStdout();
  const int id = read_view(sec);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR : Exception thrown in 'get_pmi_model_view_data' for tag "),
            std::string::npos);
  EXPECT_TRUE(solids().empty());
  EXPECT_TRUE(view_doubles(&b, id, "CLIP_PLANE_ORG").empty());
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
}

// A cap NX reports hidden builds nothing and hides every solid before the view.
TEST_F(lw_section_read, a_hidden_cap_builds_nothing_and_hides_the_solids) {
  const tag_t body = box({0, 0, 0}, {"10", "10", "10"});
  block_with({body});
  b.slots[0].header->type = GCO_BSOLID;  // a solid the view does not show
  const tag_t sec = section_view({body}, [](NXOpen::DynamicSectionBuilder* d) {
    two_planes_below_6(d);
    d->SetShowCap(false);
  });
  nx_read_options.trim_section_bodies = 1;
  const int id = read_view(sec);
  EXPECT_TRUE(logged("INFO : CapShown set = 0\n"));
  EXPECT_TRUE(solids().empty()) << log();
  EXPECT_EQ(find_view_vis_state(0, &b, 0, id), 0);
  EXPECT_EQ(find_view_vis_state(0, &b, 1, id), 0);
  EXPECT_TRUE(no_marks_left());
}

// The cutting-plane symbol, plane offset, rotation, plane lock, loading and series are
// logged; they move no clip plane.
TEST_F(lw_section_read, the_symbol_and_the_plane_turn_are_logged_only) {
  block_with({});
  const tag_t sec = section_view({}, [](NXOpen::DynamicSectionBuilder* d) {
    d->SetType(1);
    set_plane(d, 0, {1, 2, 3}, {0, 0, 1}, 2);
    d->SetOffset(2.5);
    d->SetRotationAngle(0, 30);
    d->SetRotationMatrix(NXOpen::Matrix3x3{0, 1, 0, -1, 0, 0, 0, 0, 1});
    d->SetLockPlanes(true);
    d->SetLoadAllIntersecting(true);
    d->SetNumberInSeries(3);
  });
  auto* work = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
  const std::string section = work->PmiLightweightSections()->FindObject("SEC")->Name().GetText();
  nxk_section_symbol symbol;
  symbol.text = "B";
  symbol.text_size = 4.25;
  ASSERT_EQ(nxk_set_section_symbol(part, section.c_str(), symbol), 0);
  const int id = read_view(sec);
  ASSERT_GE(id, 0);
  EXPECT_TRUE(logged("INFO : Cutting plane symbol tag 0, type 0, subtype 0\n"));
  EXPECT_TRUE(logged("INFO : Cutting plane symbol text 'B', general text size = 4.250000\n"));
  EXPECT_TRUE(logged("INFO : ClipType = 0, LoadAllIntersecting = 1, NumberInSeries = 3\n"));
  EXPECT_TRUE(logged("INFO : Plane offset = 2.500000, rotation angle = 30.000000\n"));
  EXPECT_TRUE(logged("INFO : Rotation matrix (0.000000 1.000000 0.000000) (-1.000000 0.000000 0.000000) "
                     "(0.000000 0.000000 1.000000)\n"));
  // The quarter turn about Z takes (1, 2, 3) to (2, -1, 3), its transpose to (-2, 1, 3).
  EXPECT_TRUE(logged("INFO : Rotated normal (0.000000 0.000000 1.000000), origin (2.000000 -1.000000 3.000000)\n"));
  EXPECT_TRUE(
      logged("INFO : Transpose-rotated normal (0.000000 0.000000 1.000000), origin (-2.000000 1.000000 3.000000)\n"));
  EXPECT_TRUE(logged("INFO : LockPlanes = 1\n"));
  EXPECT_EQ(view_doubles(&b, id, "CLIP_PLANE_ORG"), (dvv{{1, 2, 3}}));
  EXPECT_EQ(view_doubles(&b, id, "CLIP_PLANE_NORM"), (dvv{{0, 0, -1}}));
}

// The builder's section curves are read into the view and bound SECTION_EXTENTS.
TEST_F(lw_section_read, section_curves_are_read_and_bound_the_extents) {
  block_with({});
  nx_curve_line l1, l2;
  l1.start_point[0] = -3, l1.end_point[0] = 5, l1.end_point[1] = 2;
  l2.start_point[1] = -4, l2.end_point[2] = 6;
  tag_t c1 = 0, c2 = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l1, &c1), 0);
  ASSERT_EQ(UF_CURVE_create_line(&l2, &c2), 0);
  const tag_t sec = section_view({}, [](NXOpen::DynamicSectionBuilder* d) { set_plane(d, 0, {1, 2, 3}, {0, 0, 1}, 0); },
                                 {c1, c2});
  const int id = read_view(sec);
  EXPECT_TRUE(logged("INFO : there are 2 lightweight section curves for view 'SEC'\n"));
  EXPECT_EQ(view_doubles(&b, id, "SECTION_EXTENTS"), (dvv{{-3, -4, 0, 5, 2, 6}}));
  int curves = 0;
  for (int i = id + 1; i < b.count; ++i)
    if (b.slots[i].header && find_view_vis_state(0, &b, i, id) == 2) ++curves;
  EXPECT_EQ(curves, 2);
}

}  // namespace

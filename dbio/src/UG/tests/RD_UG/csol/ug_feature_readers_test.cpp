// Grooves, holes, tapers, hollows, offsets, blocks, scales and mirrors made through the
// stand-in's creators, read into primitives: their values and texts as made, the faces
// and planes they stand on, the refusal codes, and the part's suppression left as found.

#include <algorithm>
#include <fstream>
#include <functional>

#include "dbio/src/UG/RD_UG/csol/feature_readers.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "framework/run_state.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_geometry.h"
#include "ug_feature_reader_fixture.h"

namespace {

const double kLoc[3] = {5, 10, 30}, kDown[3] = {0, 0, -1};

struct feature_readers : feature_reader_fixture {
  std::vector<feat_struc> feat = std::vector<feat_struc>(3);
  void SetUp() override {
    feature_reader_fixture::SetUp();
    single_feature_mode = 0;
    run_status.read_status = 0;
  }
  void TearDown() override {
    single_feature_mode = 0;
    feature_reader_fixture::TearDown();
  }
  // feat[1] describes feature f (children: the number given).
  void entry(tag_t f, int children = 0) {
    feat[1].ug_tag = f;
    feat[1].num_childs = children;
    feat[1].gco_id = 0;
  }
  template <class T>
  const T& prim_at(int i, int kind) {
    static const T none{};
    const auto* p = static_cast<const gco::psol*>(slots()[i].record);
    EXPECT_NE(p, nullptr);
    if (!p) return none;
    EXPECT_EQ(p->kind, kind);
    EXPECT_EQ(header_type(i), 29);
    return *static_cast<const T*>(p->prim);
  }
  static std::vector<int> faces_of(const gco::feature_info* f) {
    return f ? std::vector<int>(f->face_ids, f->face_ids + f->n_faces) : std::vector<int>{};
  }
  static std::vector<int> flags_of(const gco::feature_info* f) {
    return f ? std::vector<int>(f->face_flags, f->face_flags + f->n_faces) : std::vector<int>{};
  }
  // The GCO face read for NX face f: its slot id is minus its kernel tag.
  int gco_face_of(tag_t f) {
    int ps = 0;
    EXPECT_EQ(UF_PS_ask_ps_tag_of_object(f, &ps), 0);
    for (int i = 0; i < next; ++i)
      if (slots()[i].id == -ps && header_type(i) == GCO_FACE) return i;
    return -1;
  }
  bool suppression_changed() {
    const std::string r = nxk_session_report();
    const bool changed = r.find("suppression changed") != std::string::npos;
    if (changed) ADD_FAILURE() << r;
    return changed;
  }
  int groove(tag_t f) {
    return process_groove_feature(f, 4, 1, feat.data(), 3, kDown, kLoc, slots(), &next, block.capacity);
  }
  int hole(tag_t f) {
    return process_hole_feature(f, 4, 1, feat.data(), 3, kDown, kLoc, slots(), &next, block.capacity);
  }
  int holes = 0;
  tag_t simple_hole(tag_t placement, tag_t thru = 0) {
    tag_t f = 0;
    const std::string n = std::to_string(++holes);
    EXPECT_EQ(UF_MODL_create_simple_hole(kLoc, kDown, ("hd" + n + "=4").c_str(), ("hdep" + n + "=8").c_str(),
                                         ("ta" + n + "=118").c_str(), placement, thru, &f),
              0);
    return f;
  }
};

TEST_F(feature_readers, grooves_keep_their_variant_texts_and_placement_face) {
  struct row {
    const char* type;
    int variant;
    double width;
    const char* radius_text;
    double radius;
  } rows[] = {{"RECT_GROOVE", 1, 3, "0.0", 0}, {"BALL_END_GROOVE", 2, 2, "0.0", 0}, {"U_GROOVE", 3, 3, "ur=1", 1}};
  const tag_t side = face(1, 0, 0);
  for (const row& r : rows) {
    SCOPED_TRACE(r.type);
    tag_t f = 0;
    int made = 0;
    const std::string d = "gd" + std::to_string(r.variant) + "=8", w = "gw" + std::to_string(r.variant) + "=" + std::to_string(static_cast<int>(r.width));
    if (r.variant == 1) made = UF_MODL_create_rect_groove(kLoc, kDown, d.c_str(), w.c_str(), side, &f);
    if (r.variant == 2) made = UF_MODL_create_ball_groove(kLoc, kDown, d.c_str(), w.c_str(), side, &f);
    if (r.variant == 3) made = UF_MODL_create_u_groove(kLoc, kDown, d.c_str(), w.c_str(), "ur=1", side, &f);
    ASSERT_EQ(made, 0);
    entry(f);
    const int at = next;
    ASSERT_EQ(groove(f), 0);
    const auto& g = prim_at<gco::pgrve>(next - 1, 18);
    EXPECT_EQ(g.groove_type, r.variant);
    EXPECT_EQ(g.diameter, 8.0);
    EXPECT_EQ(std::string(g.diameter_exp), "gd" + std::to_string(r.variant) + "=8");
    EXPECT_EQ(g.width, r.width);
    EXPECT_STREQ(g.radius_exp, r.radius_text);
    EXPECT_EQ(g.radius, r.radius);
    // The side face is read once, by the first groove, and named by all.
    EXPECT_EQ(faces_of(g.feature), std::vector<int>{gco_face_of(side)});
    EXPECT_EQ(flags_of(g.feature), std::vector<int>{1});
    EXPECT_EQ(g.feature->location[2], 30.0);
    EXPECT_EQ(g.feature->direction[2], -1.0);
    EXPECT_EQ(slots()[next - 1].id, static_cast<int>(f));
    EXPECT_EQ(slots()[next - 1].header->layer, 4);
    EXPECT_EQ(feat[1].gco_id, next - 1);
    if (r.variant > 1) {
      EXPECT_EQ(next, at + 1);
    }
    EXPECT_EQ(feat[1].suppressed, 0);
  }
  EXPECT_FALSE(suppression_changed());
  // Another feature kind is no groove.
  entry(block_feature);
  const int at = next;
  EXPECT_EQ(groove(block_feature), -1);
  EXPECT_EQ(next, at);
}

TEST_F(feature_readers, holes_store_missing_dimensions_as_zero_texts) {
  const tag_t top = face(0, 0, 1), bottom = face(0, 0, -1);
  tag_t sunk = 0, bore = 0;
  ASSERT_EQ(UF_MODL_create_c_sunk_hole(kLoc, kDown, "sd=4", "sdep=8", "csd=6", "csa=90", "sta=118", top, 0, &sunk), 0);
  ASSERT_EQ(UF_MODL_create_c_bore_hole(kLoc, kDown, "bd=4", "bdep=8", "cbd=7", "cbdep=2", "bta=118", top, bottom, &bore),
            0);
  const tag_t simple = simple_hole(top);
  entry(simple);
  ASSERT_EQ(hole(simple), 0);
  {
    const auto& h = prim_at<gco::phole>(next - 1, 16);
    EXPECT_EQ(h.hole_type, 1);
    EXPECT_EQ(h.diameter, 4.0);
    EXPECT_STREQ(h.depth_exp, "hdep1=8");
    EXPECT_EQ(h.through_flag, 0);
    for (const char* t : {h.csunk_diameter_exp, h.cbore_diameter_exp, h.cbore_depth_exp, h.csunk_angle_exp})
      EXPECT_STREQ(t, "0.0");
    EXPECT_EQ(h.csunk_diameter + h.cbore_diameter + h.cbore_depth + h.csunk_angle, 0.0);
    EXPECT_EQ(faces_of(h.feature), std::vector<int>{gco_face_of(top)});
  }
  entry(sunk);
  ASSERT_EQ(hole(sunk), 0);
  {
    const auto& h = prim_at<gco::phole>(next - 1, 16);
    EXPECT_EQ(h.hole_type, 2);
    EXPECT_EQ(h.csunk_diameter, 6.0);
    EXPECT_EQ(h.csunk_angle, 90.0);
    EXPECT_STREQ(h.cbore_diameter_exp, "0.0");
    EXPECT_STREQ(h.cbore_depth_exp, "0.0");
  }
  // A through hole: placement face first, then the through face.
  entry(bore);
  ASSERT_EQ(hole(bore), 0);
  {
    const auto& h = prim_at<gco::phole>(next - 1, 16);
    EXPECT_EQ(h.hole_type, 3);
    EXPECT_EQ(h.through_flag, 1);
    EXPECT_EQ(h.cbore_diameter, 7.0);
    EXPECT_STREQ(h.cbore_depth_exp, "cbdep=2");
    EXPECT_STREQ(h.csunk_diameter_exp, "0.0");
    EXPECT_EQ(faces_of(h.feature), (std::vector<int>{gco_face_of(top), gco_face_of(bottom)}));
    EXPECT_EQ(flags_of(h.feature), (std::vector<int>{1, 1}));
  }
  EXPECT_FALSE(suppression_changed());
}

TEST_F(feature_readers, a_hole_on_a_datum_plane_takes_the_plane_read_once) {
  const double pt[3] = {0, 0, 30}, up[3] = {0, 0, 1};
  tag_t dfeat = 0;
  ASSERT_EQ(UF_MODL_create_fixed_dplane(pt, up, &dfeat), 0);
  int no = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(dfeat, &no, &objs), 0);
  const tag_t plane = objs[0];
  UF_free(objs);
  // The placement reference cannot be read as a face or plane: the DATUM_PLANE parent stands in.
  ASSERT_EQ(nxk_fault_tag("UF_OBJ_ask_type_and_subtype", plane, 990002), 0);
  const tag_t first = simple_hole(plane), second = simple_hole(plane);
  feat[1].parent_tags = {dfeat};
  feat[1].num_parents = 1;
  entry(first);
  ASSERT_EQ(hole(first), 0);
  const auto& h = prim_at<gco::phole>(next - 1, 16);
  ASSERT_EQ(h.feature->n_faces, 1);
  const int plane_slot = h.feature->face_ids[0];
  EXPECT_EQ(header_type(plane_slot), GCO_PLANE);
  EXPECT_EQ(h.feature->face_flags[0], 1);
  EXPECT_NEAR(static_cast<const gco::plane*>(slots()[plane_slot].record)->org[2], 30.0, 1e-9);
  const int at = next;
  entry(second);
  ASSERT_EQ(hole(second), 0);
  EXPECT_EQ(next, at + 1);
  EXPECT_EQ(prim_at<gco::phole>(next - 1, 16).feature->face_ids[0], plane_slot);
}

TEST_F(feature_readers, without_references_a_hole_has_no_faces_and_a_groove_is_refused) {
  const tag_t top = face(0, 0, 1), bottom = face(0, 0, -1);
  const tag_t through = simple_hole(top, bottom);
  tag_t g = 0;
  ASSERT_EQ(UF_MODL_create_rect_groove(kLoc, kDown, "gd=8", "gw=3", face(1, 0, 0), &g), 0);
  ASSERT_EQ(nxk_fault("UF_MODL_ask_references_of_features", 1, 990002, 1), 0);
  entry(through);
  ASSERT_EQ(hole(through), 0);
  const auto& h = prim_at<gco::phole>(next - 1, 16);
  EXPECT_EQ(h.through_flag, 1);
  EXPECT_EQ(h.feature->n_faces, 0);
  EXPECT_EQ(feat[1].suppressed, 0);
  const int at = next;
  entry(g, 1);
  EXPECT_EQ(groove(g), -99);
  entry(g, 0);
  EXPECT_EQ(groove(g), -2);
  EXPECT_EQ(next, at);
  EXPECT_EQ(feat[1].suppressed, 0);
  EXPECT_FALSE(suppression_changed());
}

TEST_F(feature_readers, a_through_hole_whose_through_face_is_gone_is_refused) {
  const tag_t top = face(0, 0, 1), bottom = face(0, 0, -1);
  const tag_t f = simple_hole(top, bottom);
  int ps = 0;
  ASSERT_EQ(UF_PS_ask_ps_tag_of_object(bottom, &ps), 0);
  ASSERT_EQ(nxk_fault_tag("UF_PS_ask_ps_tag_of_object", bottom, 990002), 0);
  entry(f, 2);
  const int before = next;
  EXPECT_EQ(hole(f), -99);
  EXPECT_EQ(feat[1].suppressed, 0);
  for (int i = before; i < next; ++i) EXPECT_NE(header_type(i), 29);
  EXPECT_FALSE(suppression_changed());
}

// Every reader that asks for parameters: NX refuses them.
TEST_F(feature_readers, refused_parameters_skip_the_feature_or_stop_the_body) {
  const tag_t top = face(0, 0, 1);
  tag_t g = 0, taper = 0, hollow = 0, offset = 0, scale = 0, mirror = 0;
  ASSERT_EQ(UF_MODL_create_rect_groove(kLoc, kDown, "gd=8", "gw=3", face(1, 0, 0), &g), 0);
  const tag_t h = simple_hole(top);
  nx_list_p faces = list_of({top});
  ASSERT_EQ(UF_MODL_create_face_taper(kLoc, kDown, "tang=5", faces, &taper), 0);
  ASSERT_EQ(UF_MODL_create_face_offset("off=1", faces, &offset), 0);
  ASSERT_EQ(UF_MODL_create_hollow("th=2", faces, &hollow), 0);
  UF_MODL_delete_list(&faces);
  const double o[3] = {5, 0, 0}, n[3] = {1, 0, 0};
  tag_t plane = 0;
  ASSERT_EQ(UF_MODL_create_plane(o, n, &plane), 0);
  ASSERT_EQ(UF_MODL_create_mirror_body(body, plane, &mirror), 0);
  ASSERT_EQ(UF_MODL_create_uniform_scale(body, NXK_SCALE_ABOUT_WCS, "sc=2", &scale), 0);
  using reader = std::function<int(tag_t)>;
  auto* s = slots();
  int* nx = &next;
  const int cap = block.capacity;
  feat_struc* fs = feat.data();
  struct row {
    const char* routine;
    tag_t feature;
    reader read;
  } rows[] = {
      {"UF_MODL_ask_rect_groove_parms", g, [&](tag_t f) { return groove(f); }},
      {"UF_MODL_ask_simple_hole_parms", h, [&](tag_t f) { return hole(f); }},
      {"UF_MODL_ask_taper_parms", taper,
       [=](tag_t f) { return process_taper_feature(f, 4, 1, fs, 3, kDown, kLoc, s, nx, cap); }},
      {"UF_MODL_ask_hollow_parms", hollow, [=](tag_t f) { return process_hollow_feature(f, 4, 1, fs, 3, s, nx, cap); }},
      {"UF_MODL_ask_offset_parms", offset, [=](tag_t f) { return process_offset_feature(f, 4, 1, fs, 3, s, nx, cap); }},
      {"UF_MODL_ask_scale", scale, [=](tag_t f) { return process_scale_feature(f, 4, 1, fs, 3, s, nx, cap); }},
      {"UF_MODL_ask_references_of_features", mirror,
       [=](tag_t f) { return process_mirror_feature(f, 4, 1, fs, 3, s, nx, cap); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.routine);
    const int at = next;
    for (int mode = 0; mode < 3; ++mode) {
      // Children stop the body, unless a single feature is read.
      single_feature_mode = mode == 2;
      entry(r.feature, mode == 0 ? 0 : 1);
      ASSERT_EQ(nxk_fault(r.routine, 1, 990002, 0), 0);
      EXPECT_EQ(r.read(r.feature), mode == 1 ? -99 : -2) << mode;
      nxk_clear_faults();
    }
    single_feature_mode = 0;
    EXPECT_EQ(next, at);
  }
  EXPECT_FALSE(suppression_changed());
}

TEST_F(feature_readers, tapers_and_offsets_take_their_faces_densely) {
  const tag_t top = face(0, 0, 1), side = face(1, 0, 0), front = face(0, -1, 0);
  // A face that cannot be read leaves no gap.
  nx_list_p faces = list_of({top, side, front});
  tag_t taper = 0, offset = 0;
  ASSERT_EQ(UF_MODL_create_face_taper(kLoc, kDown, "tang=5", faces, &taper), 0);
  ASSERT_EQ(UF_MODL_create_face_offset("off=1.5", faces, &offset), 0);
  UF_MODL_delete_list(&faces);
  entry(taper);
  ASSERT_EQ(nxk_fault_tag("UF_PS_ask_ps_tag_of_object", side, 990002), 0);
  ASSERT_EQ(process_taper_feature(taper, 4, 1, feat.data(), 3, kDown, kLoc, slots(), &next, block.capacity), 0);
  const auto& d = prim_at<gco::pdrft>(next - 1, 24);
  EXPECT_EQ(d.taper_angle, 5.0);
  EXPECT_STREQ(d.taper_angle_exp, "tang=5");
  EXPECT_EQ(faces_of(d.feature), (std::vector<int>{gco_face_of(top), gco_face_of(front)}));
  EXPECT_EQ(d.feature->n_edges, 0);
  nxk_clear_faults();
  entry(offset);
  ASSERT_EQ(process_offset_feature(offset, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0);
  const auto& t = prim_at<gco::pthck>(next - 1, 31);
  ASSERT_EQ(t.feature->n_faces, 3);
  EXPECT_EQ(faces_of(t.feature), (std::vector<int>{gco_face_of(top), gco_face_of(side), gco_face_of(front)}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t.thick_values[i], 1.5);
    EXPECT_STREQ(t.thick_exp[i], "off=1.5");
  }
  EXPECT_NE(t.thick_exp[0], t.thick_exp[1]);
  EXPECT_FALSE(suppression_changed());
}

TEST_F(feature_readers, a_taper_without_readable_faces_is_refused) {
  const tag_t top = face(0, 0, 1);
  nx_list_p faces = list_of({top});
  tag_t taper = 0;
  ASSERT_EQ(UF_MODL_create_face_taper(kLoc, kDown, "tang=5", faces, &taper), 0);
  UF_MODL_delete_list(&faces);
  ASSERT_EQ(nxk_fault_tag("UF_PS_ask_ps_tag_of_object", top, 990002), 0);
  entry(taper, 1);
  const int at = next;
  EXPECT_EQ(process_taper_feature(taper, 4, 1, feat.data(), 3, kDown, kLoc, slots(), &next, block.capacity), -99);
  EXPECT_EQ(next, at);
  // Read on its own, it is still a primitive, without faces.
  single_feature_mode = 1;
  EXPECT_EQ(process_taper_feature(taper, 4, 1, feat.data(), 3, kDown, kLoc, slots(), &next, block.capacity), 0);
  EXPECT_EQ(prim_at<gco::pdrft>(next - 1, 24).feature->n_faces, 0);
  EXPECT_EQ(feat[1].gco_id, 0);
}

TEST_F(feature_readers, a_hollow_is_a_shell_of_minus_its_thickness) {
  const tag_t top = face(0, 0, 1), side = face(1, 0, 0);
  nx_list_p faces = list_of({top, side});
  tag_t hollow = 0;
  ASSERT_EQ(UF_MODL_create_hollow("th=2", faces, &hollow), 0);
  UF_MODL_delete_list(&faces);
  entry(hollow);
  ASSERT_EQ(process_hollow_feature(hollow, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0);
  const auto& s = prim_at<gco::pshll>(next - 1, 26);
  EXPECT_EQ(s.thickness1, -2.0);
  EXPECT_STREQ(s.thickness1_exp, "th*-1");
  EXPECT_EQ(s.thickness2, 0.0);
  EXPECT_STREQ(s.thickness2_exp, "0.0");
  EXPECT_EQ(s.n_groups, 0);
  EXPECT_EQ(faces_of(s.feature), (std::vector<int>{gco_face_of(top), gco_face_of(side)}));
  EXPECT_EQ(flags_of(s.feature), (std::vector<int>{1, 1}));
  EXPECT_EQ(run_status.read_status, 0);
  EXPECT_EQ(feat[1].gco_id, next - 1);
  // No pierced faces to be had: still a shell, without faces, and the query's status.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_references_of_features", 1, 990002, 0), 0);
  EXPECT_EQ(process_hollow_feature(hollow, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 990002);
  EXPECT_EQ(prim_at<gco::pshll>(next - 1, 26).feature->n_faces, 0);
  EXPECT_FALSE(suppression_changed());
}

TEST_F(feature_readers, a_block_is_a_parallelepiped_with_z_the_cross_product) {
  const double dx[3] = {0, 1, 0}, dy[3] = {0, 0, 1}, at[3] = {1, 2, 3};
  feat[1].gco_id = 41;
  ASSERT_EQ(process_block_feature(block_feature, 4, 1, feat.data(), 3, dx, dy, at, slots(), &next), 0);
  const auto& b = prim_at<gco::ppipd>(next - 1, 2);
  EXPECT_EQ(std::vector<double>(b.z_axis, b.z_axis + 3), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(std::vector<double>(b.origin, b.origin + 3), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(std::vector<double>(b.sizes, b.sizes + 3), (std::vector<double>{10, 20, 30}));
  EXPECT_STREQ(b.sizes_exp[2], "bz=30");
  EXPECT_STREQ(b.param4_exp, "0.0");
  EXPECT_EQ(b.feature->n_faces, 0);
  EXPECT_EQ(feat[1].gco_id, 41);
  // Refused: NX's status, nothing made.
  const int after = next;
  ASSERT_EQ(nxk_fault("UF_MODL_ask_block_parms", 1, 990002, 0), 0);
  EXPECT_EQ(process_block_feature(block_feature, 4, 1, feat.data(), 3, dx, dy, at, slots(), &next), 990002);
  EXPECT_EQ(next, after);
}

TEST_F(feature_readers, a_scale_about_a_point_moves_by_one_minus_s_times_it) {
  tag_t scale = 0, point = 0;
  ASSERT_EQ(UF_MODL_create_uniform_scale(body, NXK_SCALE_ABOUT_WCS, "2", &scale), 0);
  const double p[3] = {1, 2, 3};
  ASSERT_EQ(UF_CURVE_create_point(p, &point), 0);
  entry(scale);
  ASSERT_EQ(nxk_answer("UF_MODL_ask_scale", {0, static_cast<double>(point)}), 0);
  ASSERT_EQ(process_scale_feature(scale, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0);
  const auto& t = prim_at<gco::ptransf>(next - 1, 29);
  EXPECT_EQ(t.transf_type, 3);
  EXPECT_EQ(t.count, 1);
  EXPECT_STREQ(t.count_exp, "1");
  EXPECT_EQ(t.factor, 2.0);
  EXPECT_EQ(std::vector<double>(t.matrix, t.matrix + 12),
            (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, -1, -2, -3}));
  EXPECT_FALSE(suppression_changed());
  // Other scale types are refused.
  entry(scale, 1);
  ASSERT_EQ(nxk_answer("UF_MODL_ask_scale", {2, 0}), 0);
  const int at = next;
  EXPECT_EQ(process_scale_feature(scale, 4, 1, feat.data(), 3, slots(), &next, block.capacity), -99);
  EXPECT_EQ(next, at);
}

TEST_F(feature_readers, a_scale_text_is_its_expression_or_the_factor_printed) {
  tag_t scale = 0;
  ASSERT_EQ(UF_MODL_create_uniform_scale(body, NXK_SCALE_ABOUT_WCS, "sc=2", &scale), 0);
  entry(scale);
  ASSERT_EQ(process_scale_feature(scale, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0);
  EXPECT_STREQ(prim_at<gco::ptransf>(next - 1, 29).factor_exp, "sc=2");
  ASSERT_EQ(nxk_fault("UF_MODL_ask_exps_of_feature", 1, 990002, 0), 0);
  ASSERT_EQ(process_scale_feature(scale, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0);
  const auto& t = prim_at<gco::ptransf>(next - 1, 29);
  EXPECT_STREQ(t.factor_exp, "2");
  EXPECT_EQ(std::vector<double>(t.matrix + 9, t.matrix + 12), (std::vector<double>{0, 0, 0}));
}

TEST_F(feature_readers, a_mirror_copies_its_plane_and_consumes_its_boolean) {
  const double o[3] = {5, 0, 0}, n[3] = {1, 0, 0};
  tag_t plane = 0, mirror = 0;
  ASSERT_EQ(UF_MODL_create_plane(o, n, &plane), 0);
  ASSERT_EQ(UF_MODL_create_mirror_body(body, plane, &mirror), 0);
  int no = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(mirror, &no, &objs), 0);
  ASSERT_EQ(no, 1);
  const tag_t copy = objs[0];
  UF_free(objs);
  ASSERT_EQ(UF_MODL_unite_bodies(body, copy), 0);
  tag_t meta = 0;
  ASSERT_EQ(find_meta_child_feature(mirror, &meta), 1);
  feat[2].ug_tag = meta;
  std::snprintf(feat[2].fname, sizeof feat[2].fname, "UNITE(3)");
  entry(mirror, 1);
  ASSERT_EQ(process_mirror_feature(mirror, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0);
  const auto& t = prim_at<gco::ptransf>(next - 1, 29);
  EXPECT_EQ(t.transf_type, 4);
  EXPECT_STREQ(t.factor_exp, "1.000000");
  const int plane_slot = next - 2;
  ASSERT_EQ(header_type(plane_slot), GCO_PLANE);
  const auto* pl = static_cast<const gco::plane*>(slots()[plane_slot].record);
  // Rows: the plane's origin, u and v; u and v lie in x = 5.
  EXPECT_NEAR(t.matrix[0], 5.0, 1e-9);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t.matrix[i], pl->org[i]);
    EXPECT_EQ(t.matrix[3 + i], pl->uvec[i]);
    EXPECT_EQ(t.matrix[6 + i], pl->vvec[i]);
  }
  EXPECT_NEAR(t.matrix[3], 0.0, 1e-12);
  EXPECT_NEAR(t.matrix[6], 0.0, 1e-12);
  EXPECT_EQ(feat[2].ftype_id, FEAT_NOPROCESS);
  EXPECT_EQ(feat[1].suppressed, 0);
  EXPECT_FALSE(suppression_changed());
  // A second mirror in the plane finds its slot again.
  const int at = next;
  entry(mirror, 1);
  ASSERT_EQ(process_mirror_feature(mirror, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0);
  EXPECT_EQ(next, at + 1);
}

TEST_F(feature_readers, a_mirror_whose_plane_cannot_be_read_is_refused) {
  const double o[3] = {5, 0, 0}, n[3] = {1, 0, 0};
  tag_t plane = 0, mirror = 0;
  ASSERT_EQ(UF_MODL_create_plane(o, n, &plane), 0);
  ASSERT_EQ(UF_MODL_create_mirror_body(body, plane, &mirror), 0);
  ASSERT_EQ(nxk_fault_tag("UF_OBJ_ask_type_and_subtype", plane, 990002), 0);
  for (int children : {0, 1}) {
    entry(mirror, children);
    const int at = next;
    EXPECT_EQ(process_mirror_feature(mirror, 4, 1, feat.data(), 3, slots(), &next, block.capacity),
              children ? -99 : -2);
    EXPECT_EQ(next, at);
    EXPECT_EQ(feat[1].suppressed, 0);
  }
  EXPECT_FALSE(suppression_changed());
}

TEST_F(feature_readers, a_failed_unsuppress_keeps_the_feature_marked_with_its_index) {
  nx_list_p faces = list_of({face(0, 0, 1)});
  tag_t offset = 0;
  ASSERT_EQ(UF_MODL_create_face_offset("off=1", faces, &offset), 0);
  UF_MODL_delete_list(&faces);
  entry(offset);
  ASSERT_EQ(nxk_fault("UF_MODL_unsuppress_feature", 1, 990002, 0), 0);
  ASSERT_EQ(process_offset_feature(offset, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0);
  EXPECT_EQ(feat[1].suppressed, 1);
  EXPECT_TRUE(logged("failure unsuppressing feature 1"));
}

TEST_F(feature_readers, an_instance_is_consumed_without_a_primitive) {
  entry(block_feature);
  const int at = next;
  EXPECT_EQ(process_instance_feature(block_feature, 4, 1, feat.data()), 0);
  EXPECT_EQ(feat[1].ftype_id, FEAT_NOPROCESS);
  EXPECT_EQ(next, at);
}

}  // namespace

namespace {

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> w;
  for (size_t at = 0; at <= line.size();) {
    const size_t end = std::min(line.find(' ', at), line.size());
    w.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return w;
}

// A taper on the top face, saved; the file's taper then names, in place of the face, `with`:
// "edge" one edge of the block, "new" the object the lines `extra` make (<pid> its pid, <top>
// and <side> the top and side faces'). The part is opened again: taper and body are the
// reopened ones.
struct rewritten_taper : feature_readers {
  tag_t taper = 0;
  std::string top_pid, side_pid, edge_pid;
  void make(const std::string& with, const std::string& extra) {
    const tag_t top = face(0, 0, 1), side = face(1, 0, 0);
    nx_list_p faces = list_of({top}), edges = nullptr;
    ASSERT_EQ(UF_MODL_create_face_taper(kLoc, kDown, "tang=5", faces, &taper), 0);
    UF_MODL_delete_list(&faces);
    UF_MODL_ask_body_edges(body, &edges);
    tag_t edge = 0;
    UF_MODL_ask_list_item(edges, 0, &edge);
    UF_MODL_delete_list(&edges);
    ASSERT_EQ(UF_PART_save(), 0);
    for (tag_t t : {top, side, edge, taper}) UF_OBJ_ask_status(t);
    const auto pids = args_of("UF_OBJ_ask_status");
    const size_t n = pids.size();
    top_pid = pids[n - 4].substr(1);
    side_pid = pids[n - 3].substr(1);
    edge_pid = pids[n - 2].substr(1);
    const std::string taper_pid = pids[n - 1].substr(1);
    std::ifstream in(path("p.prt"));
    std::string out, line, fresh;
    while (std::getline(in, line)) {
      std::vector<std::string> w = split(line);
      if (w[0] == "PART") {
        fresh = w[4];
        w[4] = std::to_string(std::stoi(w[4]) + 1);
      }
      if (w[0] == "G" && w[1] == taper_pid) {
        const size_t refs = 4 + static_cast<size_t>(std::stoi(w[3]));
        for (size_t i = refs + 1; i <= refs + static_cast<size_t>(std::stoi(w[refs])); ++i)
          if (w[i] == top_pid) w[i] = with == "new" ? fresh : edge_pid;
      }
      if (w[0] == "PSK" && !extra.empty() && !fresh.empty()) {
        std::string e = extra;
        const std::pair<std::string, std::string> subs[] = {{"<pid>", fresh}, {"<top>", top_pid}, {"<side>", side_pid}};
        for (const auto& [key, value] : subs)
          for (size_t at; (at = e.find(key)) != std::string::npos;) e.replace(at, key.size(), value);
        out += e;
        fresh.clear();
      }
      for (size_t i = 0; i < w.size(); ++i) out += (i ? " " : "") + w[i];
      out += "\n";
    }
    in.close();
    ASSERT_EQ(UF_PART_close_all(), 0);
    std::ofstream(path("p.prt"), std::ios::binary | std::ios::trunc) << out;
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &part, &st), 0);
    UF_PART_free_load_status(&st);
    taper = 0;
    for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &t) == 0 && t;) {
      char* type = nullptr;
      UF_MODL_ask_feat_type(t, &type);
      if (std::string(type) == "TAPER") taper = t;
      if (std::string(type) == "BLOCK") UF_MODL_ask_feat_body(t, &body);
      UF_free(type);
    }
    ASSERT_NE(taper, 0);
  }
};

// The stand-in makes smart containers only from part files.
TEST_F(rewritten_taper, a_taper_on_a_face_container_takes_the_container_faces) {
  make("new", "O <pid> 113 1 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\nG <pid> R4SCFACE 2 1 16 2 <top> <side> 0\n");
  entry(taper);
  ASSERT_EQ(process_taper_feature(taper, 4, 1, feat.data(), 3, kDown, kLoc, slots(), &next, block.capacity), 0);
  const auto& d = prim_at<gco::pdrft>(next - 1, 24);
  EXPECT_EQ(faces_of(d.feature), (std::vector<int>{gco_face_of(face(0, 0, 1)), gco_face_of(face(1, 0, 0))}));
  EXPECT_EQ(d.feature->n_edges, 0);
  EXPECT_FALSE(suppression_changed());
}

TEST_F(rewritten_taper, a_taper_on_an_edge_takes_the_edge) {
  make("edge", "");
  entry(taper);
  ASSERT_EQ(process_taper_feature(taper, 4, 1, feat.data(), 3, kDown, kLoc, slots(), &next, block.capacity), 0);
  const auto& d = prim_at<gco::pdrft>(next - 1, 24);
  EXPECT_EQ(d.feature->n_faces, 0);
  ASSERT_EQ(d.feature->n_edges, 1);
  EXPECT_EQ(header_type(d.feature->edge_ids[0]), GCO_EDGE);
  EXPECT_FALSE(suppression_changed());
}

}  // namespace

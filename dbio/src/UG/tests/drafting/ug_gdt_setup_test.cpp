// GD&T set-up of a part: the dispatch of annotations to the GD&T writers, the drafting
// preference read, dimension widths, the GD&T kind of written faces, characteristic
// numbers, datum references and the tolerance type of a frame row.

#include "dbio/src/UG/drafting/ug_gdt_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/drafting_seams.h"
#include "dbio/src/UG/drafting/gdt/gdt_datums.h"
#include "dbio/src/UG/drafting/gdt/gdt_surface_kind.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "gco/records/dimension2.h"
#include "gco/records/detail.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/graphics.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

// A sub-text whose first character is code (a GD&T symbol), then the text.
gco::stxt* symbol_stxt(int code, const std::string& rest = "", int frame_type = 0) {
  gco::stxt* s = dimtext::stxt(" " + rest);
  s->string->gco_chars[0] = code;
  if (frame_type) s->frame = dimtext::frame(frame_type);
  return s;
}

// A dimension2 of the kind whose texts start with the symbols (one text each).
gco::dimension2* annotation(int dim_type, std::vector<int> symbols, int sub_type = 0) {
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = dim_type;
  d->sub_type = sub_type;
  for (int c : symbols) append_dim2_text(d, dimtext::block({symbol_stxt(c, "0.1")}));
  return d;
}

int count_of(const std::string& log, const std::string& what) {
  int n = 0;
  for (size_t p = log.find(what); p != std::string::npos; p = log.find(what, p + 1)) ++n;
  return n;
}

struct gdt_setup : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);
    nxk_clear_calls();
    run_status.write_status = 0;
  }
};

// ---- the dispatch of annotations ----

TEST_F(gdt_setup, SetsTheStandardAndEdgeSelectionFirst) {
  ugtest::fixture_block fb;
  EXPECT_EQ(wr_true_GDT_UG(&fb.b, part), 0);
  EXPECT_EQ(args_of("UF_GDT_set_tolerancing_standard"), std::vector<std::string>{"2"});
  EXPECT_EQ(args_of("UF_GDT_set_non_feature_edge_selection"), std::vector<std::string>{"3"});
  EXPECT_LT(call_index("UF_GDT_set_tolerancing_standard"), call_index("UF_GDT_ask_keyword_name"));
  EXPECT_TRUE(called("UF_GDT_ask_keyword_text"));

  // A failed keyword query is only reported: the annotations are still written.
  ASSERT_EQ(nxk_fault("UF_GDT_ask_keyword_name", 1, 990008, 0), 0);
  fb.put(2, 40, GCO_FACE, create_face(0));
  gco_slot& a = fb.put(5, 77, GCO_DIMENSION2, annotation(10, {157}));
  a.rels = create_relations_1700({{1022, 'k', 2}});
  nxk_clear_calls();
  EXPECT_EQ(wr_true_GDT_UG(&fb.b, part), 0);
  EXPECT_TRUE(logged("ERROR : UF_GDT_ask_keyword_name - "));
  EXPECT_FALSE(called("UF_GDT_ask_keyword_text"));
  // The frame writer ran (and found no written face).
  EXPECT_TRUE(logged("Error : Failure to identify tolerance feature for gco id 5\n"));
}

TEST_F(gdt_setup, NonAssociativeSettingIsCaseSensitive) {
  // Turned into datums first, the annotation has no relations left to be listed by.
  struct row {
    const char* value;
    bool datums_first;
  };
  for (const row& r : {row{"on", false}, row{"ON", true}, row{"GDT", true}}) {
    SCOPED_TRACE(r.value);
    env("QV_UG_CREATE_NON_ASSOCIATIVE", r.value);
    ugtest::fixture_block fb;
    fb.put(2, 40, GCO_FACE, create_face(0));
    gco_slot& a = fb.put(5, 77, GCO_DIMENSION2, annotation(10, {157}));
    a.rels = create_relations_1700({{1022, 'k', 2}});
    const size_t before = log().size();
    EXPECT_EQ(wr_true_GDT_UG(&fb.b, part), 0);
    const std::string run = log().substr(before);
    const auto* d = fb.rec<gco::dimension2>(5);
    // Either way the relations end as datums: before the frame writer, or by the frame
    // writer giving up on the unwritten face.
    EXPECT_EQ(a.rels, nullptr);
    ASSERT_EQ(d->ndatum, 1);
    EXPECT_EQ(d->datum[0]->he_id, 2);
    EXPECT_EQ(count_of(run, "Error : Failure to identify tolerance feature for gco id 5\n"),
              r.datums_first ? 0 : 1);
  }
}

TEST_F(gdt_setup, TrailingSeparatorRelationIsDropped) {
  // Datum targets are listed but written only through their datum: the relations stay.
  ugtest::fixture_block fb;
  fb.put(2, 40, GCO_FACE, create_face(0));
  gco_slot& a = fb.put(5, 77, GCO_DIMENSION2, annotation(12, {157}));
  a.rels = create_relations_1700({{1022, 'k', 2}, {1023, 'k', 2}, {1024, 'k', 0}});
  gco_slot& b = fb.put(6, 78, GCO_DIMENSION2, annotation(12, {157}));
  b.rels = create_relations_1700({{1022, 'k', 2}, {1024, 'k', 0}, {1022, 'k', 2}});
  EXPECT_EQ(wr_true_GDT_UG(&fb.b, part), 0);
  ASSERT_TRUE(a.rels && b.rels);
  EXPECT_EQ(a.rels->count, 2);
  EXPECT_EQ(b.rels->count, 3);
}

TEST_F(gdt_setup, EachAnnotationGoesToItsWriters) {
  // Symbols: 157 a frame characteristic, 131/145/82 size 5020-5022, 146 size 5023.
  struct row {
    const char* what;
    int dim_type;
    std::vector<int> symbols;
    int frames, sizes;
    bool datums;  // the relations became datums (here every written kind gives up)
  };
  const std::vector<row> rows = {
      {"gdt, size row only", 10, {131}, 0, 1, true},
      {"gdt, two frames", 10, {157, 163}, 2, 0, true},
      {"gdt, size row then a frame", 10, {131, 157}, 1, 1, true},
      {"linear 5020", 0, {131}, 0, 1, true},
      {"linear 5021", 0, {145}, 0, 1, true},
      {"radius 5022", 1, {82}, 0, 1, true},
      {"linear 5023", 0, {146}, 0, 0, true},
      {"linear, frame symbol", 0, {157}, 0, 0, true},
      {"rendered gdt", 10, {157}, 0, 0, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    ugtest::fixture_block fb;
    fb.put(2, 40, GCO_FACE, create_face(0));
    gco_slot& a = fb.put(5, 77, GCO_DIMENSION2,
                         annotation(r.dim_type, r.symbols, r.what[0] == 'r' && r.what[1] == 'e'
                                                               ? 99 : 0));
    a.rels = create_relations_1700({{1022, 'k', 2}});
    const size_t before = log().size();
    EXPECT_EQ(wr_true_GDT_UG(&fb.b, part), 0);
    const std::string run = log().substr(before);
    // The frame writer gives up on the unwritten face (its relations become datums).
    EXPECT_EQ(count_of(run, "Error : Failure to identify tolerance feature for gco id 5\n"),
              r.frames);
    // Without a written face no size tolerance is made: its relations become datums too.
    EXPECT_EQ(count_of(run, "Create size tolerance for gco id 5\n"), r.sizes);
    EXPECT_EQ(a.rels == nullptr, r.datums);
  }
}

TEST_F(gdt_setup, OtherKindsWithRelationsOnlyGetTheirDatums) {
  ugtest::fixture_block fb;
  fb.put(2, 40, GCO_FACE, create_face(0));
  gco_slot& a = fb.put(5, 77, GCO_DIMENSION2, annotation(3, {157}));
  a.rels = create_relations_1700({{1022, 'k', 2}, {1024, 'k', 0}});
  fb.put(6, 78, GCO_DIMENSION2, annotation(10, {157}));  // no relations: not listed
  const size_t before = log().size();
  EXPECT_EQ(wr_true_GDT_UG(&fb.b, part), 0);
  const std::string run = log().substr(before);
  EXPECT_EQ(a.rels, nullptr);
  ASSERT_EQ(fb.rec<gco::dimension2>(5)->ndatum, 1);
  EXPECT_EQ(fb.rec<gco::dimension2>(5)->datum[0]->type, 9);
  EXPECT_EQ(count_of(run, "Error : Failure to identify tolerance feature"), 0);
  // Both annotations got the preparations (the size dimension leaves these unchanged).
  EXPECT_EQ(fb.rec<gco::dimension2>(6)->ngraphics, 0);
}

TEST_F(gdt_setup, DatumFeatureAlreadyWrittenIsNotWrittenAgain) {
  for (int tag : {-1, 555}) {
    SCOPED_TRACE(tag);
    ugtest::fixture_block fb;
    fb.put(2, 40, GCO_FACE, create_face(0));
    gco_slot& a = fb.put(5, 77, GCO_DIMENSION2, annotation(11, {65}));
    a.rels = create_relations_1700({{1022, 'k', 2}});
    a.second_id = tag;
    const size_t before = log().size();
    EXPECT_EQ(wr_true_GDT_UG(&fb.b, part), 0);
    // Its face is not written: the datum writer runs and finds no feature.
    EXPECT_EQ(count_of(log().substr(before),
                       "Error : Failure to identify tolerance feature for gco id 5\n"),
              tag < 0 ? 1 : 0);
  }
}

// ---- drafting preferences and widths ----

TEST_F(gdt_setup, Dim2WidthSetsCreationWidthsAndTenPreferences) {
  int before[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  ASSERT_EQ(UF_DRF_ask_preferences(before, mpr, nullptr, nullptr), 0);
  nxk_clear_calls();
  EXPECT_EQ(set_dim2_width_ug(1), 0);
  EXPECT_EQ(args_of("UF_OBJ_set_cre_width"),
            (std::vector<std::string>{"26,-1,0,1", "26,1,0,1", "25,7,0,1"}));
  int after[NXK_DRF_MPI];
  ASSERT_EQ(UF_DRF_ask_preferences(after, mpr, nullptr, nullptr), 0);
  const std::vector<int> entries = {43, 46, 49, 52, 55, 58, 80, 83, 86, 89};
  for (int i = 0; i < NXK_DRF_MPI; ++i) {
    const bool width = std::find(entries.begin(), entries.end(), i) != entries.end();
    EXPECT_EQ(after[i], width ? 2 : before[i]) << i;
  }
}

TEST_F(gdt_setup, Dim2WidthGoesOnPastAFailedCall) {
  ASSERT_EQ(nxk_fault("UF_OBJ_set_cre_width", 1, 990008, 0), 0);
  EXPECT_EQ(set_dim2_width_ug(3), 0);  // the last call's status
  EXPECT_TRUE(logged("ERROR : UF_OBJ_set_create_width (UF_dimension_type) - "));
  EXPECT_EQ(args_of("UF_OBJ_set_cre_width").size(), 3u);
  EXPECT_TRUE(called("UF_DRF_set_preferences"));
  ASSERT_EQ(nxk_fault("UF_DRF_set_preferences", 1, 990008, 0), 0);
  EXPECT_EQ(set_dim2_width_ug(3), 990008);
  EXPECT_TRUE(logged("ERROR : UF_DRF_set_preferences - "));
}

TEST_F(gdt_setup, ReadDraftingPrefsFillsTheSharedArrays) {
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
  mpi[10] = 3;  // right-justified
  mpr[3] = 12.5;
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, "R", "D"), 0);
  int ints[NXK_DRF_LETTERING_INTS] = {};
  double reals[NXK_DRF_LETTERING_REALS] = {};
  reals[0] = 15.0;
  ASSERT_EQ(uf5524(ints, reals), 0);
  ug_drf_prefs = ug_drf_pref_arrays();
  ug_drf_lettering = ug_lettering_values();
  read_drafting_prefs_ug();
  EXPECT_EQ(ug_drf_prefs.mpi[10], 3);
  EXPECT_EQ(ug_drf_prefs.mpr[3], 12.5);
  EXPECT_EQ(ug_drf_prefs.radius_symbol, "R");
  EXPECT_EQ(ug_drf_prefs.diameter_symbol, "D");
  EXPECT_EQ(ug_drf_lettering.reals[0], 15.0);
  EXPECT_EQ(run_status.write_status, 0);

  // A failed query: reported, write status set, the arrays kept; the lettering still read.
  ASSERT_EQ(nxk_fault("UF_DRF_ask_preferences", 1, 990008, 0), 0);
  nxk_clear_calls();
  read_drafting_prefs_ug();
  EXPECT_TRUE(logged("Error in getting default drafting parameters \n"));
  EXPECT_TRUE(logged("ERROR : UF_DRF_ask_preferences - "));
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_EQ(ug_drf_prefs.mpi[10], 3);
  EXPECT_TRUE(called("uf5523"));
}

// ---- GD&T kinds of written faces ----

struct gdt_faces : gdt_setup {
  ugtest::fixture_block fb;
  std::vector<tag_t> faces_of_feature(tag_t feature) {
    tag_t body = 0;
    EXPECT_EQ(UF_MODL_ask_feat_body(feature, &body), 0);
    nx_list_p l = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_faces(body, &l), 0);
    int n = 0;
    UF_MODL_ask_list_count(l, &n);
    std::vector<tag_t> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) UF_MODL_ask_list_item(l, i, &out[static_cast<size_t>(i)]);
    UF_MODL_delete_list(&l);
    return out;
  }
  // The first face of the NX type among the feature's body's faces (0 when none).
  tag_t face_of_type(tag_t feature, int type) {
    for (tag_t f : faces_of_feature(feature)) {
      int t = 0;
      if (UF_MODL_ask_face_type(f, &t) == 0 && t == type) return f;
    }
    return 0;
  }
  // Kind and code of NX face `face` written as a GCO face (a new gco id each call).
  int next_id = 20;
  std::pair<int, int> classify(tag_t face) {
    const int id = next_id++;
    gco_slot& s = fb.put(id, 100 + id, GCO_FACE, nullptr);
    s.second_id = static_cast<int>(face);
    int kind = -9, code = -9;
    EXPECT_EQ(ask_gdt_face_feature_ug(&fb.b, id, &kind, &code), 0);
    return {kind, code};
  }
};

TEST_F(gdt_faces, OutwardFacesAndHoles) {
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  tag_t cyl = 0;
  ASSERT_EQ(UF_MODL_create_cyl1(UF_NULLSIGN, o, "10", "4", z, &cyl), 0);
  EXPECT_EQ(classify(face_of_type(cyl, 16)), std::make_pair(1, 4));
  EXPECT_EQ(classify(face_of_type(cyl, 22)), std::make_pair(0, 8));

  const double c[3] = {50, 0, 0};
  tag_t sphere = 0;
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, c, "6", &sphere), 0);
  EXPECT_EQ(classify(face_of_type(sphere, 18)), std::make_pair(2, 6));

  // A block with a cylindrical hole and a spherical pocket.
  const double corner[3] = {100, 0, 0};
  char* len[3] = {const_cast<char*>("20"), const_cast<char*>("20"), const_cast<char*>("20")};
  tag_t blk = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, len, &blk), 0);
  const double hole_at[3] = {110, 10, -5};
  tag_t hole = 0;
  ASSERT_EQ(UF_MODL_create_cyl1(UF_NEGATIVE, hole_at, "30", "4", z, &hole), 0);
  EXPECT_EQ(classify(face_of_type(blk, 16)), std::make_pair(1, 3));
  const double pocket_at[3] = {105, 5, 20};
  tag_t pocket = 0;
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NEGATIVE, pocket_at, "6", &pocket), 0);
  EXPECT_EQ(classify(face_of_type(blk, 18)), std::make_pair(2, 5));
}

TEST_F(gdt_faces, TorusFace) {
  // A circle in the XY plane about the Y axis.
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  nx_curve_arc arc;
  ASSERT_EQ(UF_CSYS_create_matrix(identity, &arc.matrix_tag), 0);
  arc.start_angle = 0.0;
  arc.end_angle = 2.0 * M_PI;
  arc.arc_center[0] = 10.0;
  arc.radius = 2.0;
  tag_t circle = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&arc, &circle), 0);
  nx_list_p profile = nullptr, features = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&profile), 0);
  ASSERT_EQ(UF_MODL_put_list_item(profile, circle), 0);
  char* limits[2] = {const_cast<char*>("0"), const_cast<char*>("360")};
  char* offsets[2] = {const_cast<char*>("0"), const_cast<char*>("0")};
  const double o[3] = {0, 0, 0}, y[3] = {0, 1, 0};
  ASSERT_EQ(UF_MODL_create_revolution(profile, nullptr, limits, offsets, o, 0, 1, o, y,
                                      UF_NULLSIGN, &features),
            0);
  tag_t feature = 0;
  ASSERT_EQ(UF_MODL_ask_list_item(features, 0, &feature), 0);
  UF_MODL_delete_list(&profile);
  UF_MODL_delete_list(&features);
  const tag_t torus = face_of_type(feature, 19);
  ASSERT_NE(torus, 0u);
  EXPECT_EQ(classify(torus), std::make_pair(1, 18));
}

TEST_F(gdt_faces, OtherTypesAskTheGcoSurface) {
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  char* d[2] = {const_cast<char*>("6"), const_cast<char*>("2")};
  tag_t cone = 0;
  ASSERT_EQ(UF_MODL_create_cone1(UF_NULLSIGN, o, "10", d, z, &cone), 0);
  const tag_t face = face_of_type(cone, 17);
  ASSERT_NE(face, 0u);
  gco_slot& s = fb.put(7, 70, GCO_FACE, nullptr);
  s.second_id = static_cast<int>(face);
  int kind = -9, code = -9;
  EXPECT_EQ(ask_gdt_face_feature_ug(&fb.b, 7, &kind, &code), -1);
  EXPECT_TRUE(logged("Unable to determine type of feature\n"));
}

TEST_F(gdt_faces, BadFacesFail) {
  fb.put(3, 30, GCO_FACE, nullptr);  // not written: no tag
  fb.put(4, 40, GCO_DIMENSION2, create_dimension2(0));
  int kind = -9, code = -9;
  EXPECT_EQ(ask_gdt_face_feature_ug(&fb.b, 3, &kind, &code), -1);
  EXPECT_TRUE(logged("Error - Invalid ug tag -1, for gco face id 3\n"));
  EXPECT_EQ(ask_gdt_face_feature_ug(&fb.b, 4, &kind, &code), -1);   // not a face
  EXPECT_EQ(ask_gdt_face_feature_ug(&fb.b, -2, &kind, &code), -1);  // negative id
  EXPECT_EQ(ask_gdt_face_feature_ug(&fb.b, 60, &kind, &code), -1);  // past the block
  EXPECT_EQ(kind, -9);
  // An NX failure on a written face.
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  tag_t cyl = 0;
  ASSERT_EQ(UF_MODL_create_cyl1(UF_NULLSIGN, o, "10", "4", z, &cyl), 0);
  gco_slot& s = fb.put(7, 70, GCO_FACE, nullptr);
  s.second_id = static_cast<int>(face_of_type(cyl, 16));
  ASSERT_EQ(nxk_fault("UF_MODL_ask_face_props", 1, 990008, 0), 0);
  EXPECT_EQ(ask_gdt_face_feature_ug(&fb.b, 7, &kind, &code), -1);
  EXPECT_TRUE(logged("ERROR : UF_MODL_ask_face_props - "));
}

// ---- GD&T kinds from GCO surfaces ----

// A surface of revolution about the Y axis of the line generator from a to z.
gco::srevolution* revolved_line(const std::vector<double>& az) {
  gco::string* axis =
      create_string({gco::string_item{300, 2, std::vector<double>{0, 0, 0, 0, 1, 0}.data()}});
  void* line = create_string({gco::string_item{300, 2, az.data()}});
  gco::generator* g = create_generator(1200, GCO_STRING, &line);
  free_generator_curve(GCO_STRING, &line);
  gco::srevolution* s = create_srevolution(1300, 0.0, 2.0 * M_PI, &axis, &g);
  free_string(&axis);
  free_generator(&g);
  return s;
}

TEST(gdt_surface_kind, RevolvedAndFlatSurfaces) {
  ugtest::fixture_block fb;
  fb.put(2, 20, GCO_SREVOLUTION, revolved_line({5, 0, 0, 5, 10, 0}));  // a cylinder
  fb.put(3, 30, GCO_SREVOLUTION, revolved_line({1, 0, 0, 5, 10, 0}));  // a cone
  const double net[16] = {0, 0, 0, 1, 10, 0, 0, 1, 0, 10, 0, 1, 10, 10, 0, 1};
  fb.put(4, 40, GCO_PSURFACE, create_psurface(800, 1, 1, 2, 2, net, 0.0));
  auto face_on = [&](int at, int surface, int dirn) {
    gco::face* f = create_face(0);
    f->surfid = surface;
    f->dirn = dirn;
    fb.put(at, at * 10, GCO_FACE, f);
  };
  face_on(10, 2, 1);
  face_on(11, 2, -1);
  face_on(12, 4, 1);
  face_on(13, 3, 1);
  face_on(14, 9, 1);  // no surface there
  int k1 = -9, c1 = -9, k2 = -9, c2 = -9;
  ASSERT_EQ(get_gdt_feature_type_from_surface(&fb.b, 10, &k1, &c1), 0);
  ASSERT_EQ(get_gdt_feature_type_from_surface(&fb.b, 11, &k2, &c2), 0);
  EXPECT_EQ(k1, 1);
  EXPECT_EQ(k2, 1);
  // Turning the face round turns outward into a hole.
  EXPECT_EQ(std::min(c1, c2), 3);
  EXPECT_EQ(std::max(c1, c2), 4);
  int k = -9, c = -9;
  ASSERT_EQ(get_gdt_feature_type_from_surface(&fb.b, 12, &k, &c), 0);
  EXPECT_EQ(std::make_pair(k, c), std::make_pair(0, 8));
  EXPECT_EQ(get_gdt_feature_type_from_surface(&fb.b, 13, &k, &c), -1);
  EXPECT_EQ(get_gdt_feature_type_from_surface(&fb.b, 14, &k, &c), -1);
  EXPECT_EQ(get_gdt_feature_type_from_surface(&fb.b, 2, &k, &c), -1);  // not a face
}

// ---- datum entries from relations ----

TEST(gdt_relations_to_datums, NewFacesBecomeDatumsAndRelationsGo) {
  ugtest::fixture_block fb;
  gco::dimension2* d = annotation(10, {157});
  d->ndatum = 1;
  d->datum = new gco::dim_datum*[1];
  d->datum[0] = new gco::dim_datum();
  d->datum[0]->he_id = 3;
  d->datum[0]->type = 8;
  gco_slot& a = fb.put(5, 77, GCO_DIMENSION2, d);
  a.rels = create_relations_1700({{1022, 'k', 3}, {1023, 'k', 4}, {1022, 'k', 6}, {1022, 'k', 6}});
  EXPECT_EQ(gdt_relations_to_datums_ug(&fb.b, 5), 0);
  EXPECT_EQ(a.rels, nullptr);
  ASSERT_EQ(d->ndatum, 2);
  EXPECT_EQ(d->datum[0]->type, 8);  // kept as it was
  EXPECT_EQ(d->datum[1]->he_id, 6);
  EXPECT_EQ(d->datum[1]->type, 9);
  EXPECT_EQ(d->datum[1]->dim_point, 0);

  // A linear annotation with two datums keeps them; its relations still go.
  gco::dimension2* lin = annotation(0, {});
  lin->ndatum = 2;
  lin->datum = new gco::dim_datum*[2];
  lin->datum[0] = new gco::dim_datum();
  lin->datum[1] = new gco::dim_datum();
  gco_slot& b = fb.put(6, 78, GCO_DIMENSION2, lin);
  b.rels = create_relations_1700({{1022, 'k', 9}});
  EXPECT_EQ(gdt_relations_to_datums_ug(&fb.b, 6), 0);
  EXPECT_EQ(lin->ndatum, 2);
  EXPECT_EQ(b.rels, nullptr);
}

// ---- tolerance type of a frame row ----

TEST(gdt_tolerance_type, SymbolsGiveTheirTypes) {
  const int table[][2] = {{151, 5012}, {152, 5006}, {153, 5003}, {154, 5005}, {155, 5010},
                          {156, 5011}, {157, 5001}, {158, 5008}, {159, 5007}, {160, 5009},
                          {161, 5004}, {162, 5013}, {163, 5002}, {164, 5014}, {131, 5020},
                          {145, 5021}, {82, 5022},  {146, 5023}, {65, -4},    {150, -4}};
  for (const auto& r : table) {
    ugtest::fixture_block fb;
    fb.put(3, 90, GCO_DIMENSION2, annotation(10, {157, r[0]}));
    EXPECT_EQ(get_gdt_tolerance_type_ug(&fb.b, 3, 2), r[1]) << r[0];
  }
}

TEST(gdt_tolerance_type, KindsRowsAndCompositeFrames) {
  ugtest::fixture_block fb;
  fb.put(1, 91, GCO_DIMENSION2, annotation(11, {157}));
  fb.put(2, 92, GCO_DIMENSION2, annotation(1, {163}));
  fb.put(3, 93, GCO_DIMENSION2, annotation(10, {}));
  fb.put(4, 94, GCO_DIMENSION2, annotation(10, {157}));
  EXPECT_EQ(get_gdt_tolerance_type_ug(&fb.b, 1, 1), -1);  // a datum feature
  EXPECT_EQ(get_gdt_tolerance_type_ug(&fb.b, 7, 1), -1);  // no annotation there
  EXPECT_EQ(get_gdt_tolerance_type_ug(&fb.b, 2, 1), 5002);
  EXPECT_EQ(get_gdt_tolerance_type_ug(&fb.b, 3, 1), -5);  // no texts, row past them
  EXPECT_EQ(get_gdt_tolerance_type_ug(&fb.b, 4, 2), -5);  // no composite first text
  // A text without sub-texts.
  gco::dimension2* empty = annotation(10, {157});
  append_dim2_text(empty, dimtext::block({}));
  fb.put(5, 95, GCO_DIMENSION2, empty);
  EXPECT_EQ(get_gdt_tolerance_type_ug(&fb.b, 5, 2), -2);
  // Composite: rows framed by type 20 take the first row's type.
  gco::dimension2* comp = create_dimension2(0);
  comp->dim_type = 10;
  append_dim2_text(comp, dimtext::block({symbol_stxt(160, "0.2", 20)}));
  append_dim2_text(comp, dimtext::block({symbol_stxt(157, "0.1", 20)}));
  append_dim2_text(comp, dimtext::block({symbol_stxt(163, "0.1")}));
  fb.put(6, 96, GCO_DIMENSION2, comp);
  EXPECT_EQ(get_gdt_tolerance_type_ug(&fb.b, 6, 2), 5009);
  EXPECT_EQ(get_gdt_tolerance_type_ug(&fb.b, 6, 3), 5002);
  // Rows as lines of one composite text: sub-text of line n selects row 1.
  gco::dimension2* lines = create_dimension2(0);
  lines->dim_type = 10;
  gco::stxt* l2 = symbol_stxt(157, "0.1", 20);
  l2->nline = 2;
  append_dim2_text(lines, dimtext::block({symbol_stxt(152, "0.2", 20), l2}));
  fb.put(8, 98, GCO_DIMENSION2, lines);
  EXPECT_EQ(get_gdt_tolerance_type_ug(&fb.b, 8, 2), 5006);
  EXPECT_EQ(get_gdt_tolerance_type_ug(&fb.b, 8, 3), -5);
}

// ---- characteristic numbers ----

TEST(gdt_characteristic, TableAndOutside) {
  const int nx[14] = {6, 12, 2, 10, 3, 1, 8, 7, 9, 4, 5, 0, 11, 13};
  for (int c = 5001; c <= 5014; ++c) EXPECT_EQ(gdt_characteristic_to_ug(c), nx[c - 5001]) << c;
  for (int c : {5000, 5015, 5020, 0, -1}) EXPECT_EQ(gdt_characteristic_to_ug(c), -1) << c;
}

// ---- datum references ----

TEST_F(gdt_setup, DatumReferenceModifiers) {
  struct row {
    int mark;  // character after the datum letter, 0 none
    int position;
    int count, modifier;
  };
  for (const row& r : {row{167, 5201, 1, 0}, row{168, 5202, 1, 2}, row{169, 5203, 1, 1},
                       row{0, 5201, 0, 0}}) {
    SCOPED_TRACE(r.mark);
    ugtest::fixture_block fb;
    gco_slot& datum = fb.put(4, 60, GCO_DIMENSION2, annotation(11, {65}));
    datum.second_id = 321;
    // A frame: symbol, tolerance, then datums A, B, C, one marked at the row's position.
    gco::dimension2* fr = create_dimension2(0);
    fr->dim_type = 10;
    std::vector<gco::stxt*> cells = {symbol_stxt(157), dimtext::stxt("0.1"), dimtext::stxt("A"),
                                     dimtext::stxt("B"), dimtext::stxt("C")};
    if (r.mark) {
      gco::stxt* c = cells[static_cast<size_t>(r.position - 5201 + 2)];
      c->string->gco_chars[0] = r.mark;
    }
    append_dim2_text(fr, dimtext::block(cells));
    fb.put(9, 61, GCO_DIMENSION2, fr);
    gdt_datum_ref_ug ref;
    ASSERT_EQ(make_gdt_datum_ref_ug(&fb.b, 4, r.position, 1, 9, &ref), 0);
    EXPECT_EQ(ref.datum, 321u);
    EXPECT_EQ(ref.num_modifiers, r.count);
    if (r.count) {
      EXPECT_EQ(ref.modifier, r.modifier);
    }
  }
}

TEST_F(gdt_setup, GroupDatumIsAMultipleDatum) {
  // Two datum features written on faces of a box, tagged A and B, grouped.
  const double corner[3] = {0, 0, 0};
  char* len[3] = {const_cast<char*>("10"), const_cast<char*>("10"), const_cast<char*>("10")};
  tag_t blk = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, len, &blk), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(blk, &body), 0);
  nx_list_p l = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &l), 0);
  tag_t faces[2] = {0, 0};
  UF_MODL_ask_list_item(l, 0, &faces[0]);
  UF_MODL_ask_list_item(l, 1, &faces[1]);
  UF_MODL_delete_list(&l);
  ugtest::fixture_block fb;
  const char* labels[2] = {"A", "B"};
  for (int i = 0; i < 2; ++i) {
    nx_gdt_feature f;
    UF_GDT_init(UF_GDT_FEATURE, &f);
    f.num_faces = 1;
    f.faces = &faces[i];
    char blank[2] = " ";
    std::string label = labels[i];
    f.name.name = label.data();
    f.name.second = blank;
    f.feature_type = 8;
    nx_gdt_datum d;
    UF_GDT_init(UF_GDT_DATUM, &d);
    d.label = label.data();
    tag_t datum = 0;
    ASSERT_EQ(UF_GDT_create_datum_identifier(&f, &d, &datum), 0);
    gco_slot& s = fb.put(3 + i, 50 + i, GCO_DIMENSION2, annotation(11, {65 + i}));
    s.second_id = static_cast<int>(datum);
    ASSERT_EQ(add_tag_attr(&fb.b, 3 + i, labels[i]), 0);
  }
  const int32_t members[2] = {3, 4};
  gco_slot& group = fb.put(6, 60, GCO_GROUP, create_detail(2701, 2, members));
  fb.put(9, 61, GCO_DIMENSION2, annotation(10, {157}));
  env("QVL_DEBUG", "1");
  nxk_clear_calls();
  gdt_datum_ref_ug ref;
  ASSERT_EQ(make_gdt_datum_ref_ug(&fb.b, 6, 5201, 1, 9, &ref), 0);
  EXPECT_GT(ref.datum, 0u);
  EXPECT_EQ(group.second_id, static_cast<int>(ref.datum));
  ASSERT_EQ(args_of("UF_GDT_create_datum_multiple").size(), 1u);
  EXPECT_TRUE(logged("DEBUG - Datum Identifier is A-B\n"));
  // Made once: a second reference takes the group's tag.
  nxk_clear_calls();
  gdt_datum_ref_ug again;
  ASSERT_EQ(make_gdt_datum_ref_ug(&fb.b, 6, 5202, 1, 9, &again), 0);
  EXPECT_EQ(again.datum, ref.datum);
  EXPECT_TRUE(routines().empty());

  // A member not written: no multiple datum.
  const int32_t one[1] = {7};
  fb.put(7, 70, GCO_DIMENSION2, annotation(11, {67}));
  fb.put(8, 80, GCO_GROUP, create_detail(2701, 1, one));
  EXPECT_EQ(make_gdt_datum_ref_ug(&fb.b, 8, 5201, 1, 9, &again), -1);
  EXPECT_EQ(make_gdt_datum_ref_ug(&fb.b, 30, 5201, 1, 9, &again), -1);  // no such datum
}

}  // namespace

// EXTRUDE features of a section (fixture files) read into linear sweeps: the limit texts as
// values, "until" limits and the datum planes they end at, a sketch profile, the taper text,
// offsets too small to count, and the contour from faces refused for a feature without a
// body (the booleaned counter put back, the part's suppression as found).

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/sweep_readers.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/cont_def.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/geometry_services_install.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

const std::string kFixture = std::string(CAD_TESTDATA_DIR) + "/nx/extrude_section.prt";

struct extrude_reader : ug_fixture {
  gco_block block;
  int next = 6;  // slots taken before: gco ids differ from anything the fixture numbers
  int booleaned = 3;
  std::vector<feat_struc> feat = std::vector<feat_struc>(2);
  tag_t part = 0, feature = 0;
  int opened = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    clear_parameter_expressions();
    progress_log.debug = 1;
    single_feature_mode = 0;
    ASSERT_EQ(grow_gco_block(&block, 80), 0);
    block.count = block.capacity;
    // As the programs do at start: profile ordering asks the curves' end points through it.
    install_geometry_layer_services();
  }
  void TearDown() override {
    install_geometry_services(nullptr);
    free_gco_block(&block);
    clear_parameter_expressions();
    ug_fixture::TearDown();
  }
  // The fixture with `from` replaced by `to` in turn, opened; feature is its EXTRUDE.
  void open(const std::vector<std::pair<std::string, std::string>>& edits) {
    std::stringstream text;
    text << std::ifstream(kFixture).rdbuf();
    std::string s = text.str();
    for (const auto& e : edits) {
      const size_t at = s.find(e.first);
      ASSERT_NE(at, std::string::npos) << e.first;
      s.replace(at, e.first.size(), e.second);
    }
    const std::string file = path("e" + std::to_string(++opened) + ".prt");
    std::ofstream(file) << s;
    nx_load_status st;
    std::vector<nxk_prt_record> records;
    std::string fault;
    nxk_read_part_file(file.c_str(), &records, &fault);
    ASSERT_EQ(UF_PART_open(file.c_str(), &part, &st), 0) << fault;
    UF_PART_free_load_status(&st);
    feature = 0;
    ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &feature), 0);
    ASSERT_NE(feature, 0);
    feat[1].ug_tag = feature;
    std::snprintf(feat[1].ftype, sizeof feat[1].ftype, "EXTRUDE");
  }
  int read() {
    const double z[3] = {0, 0, 0};
    return process_extrude_feature(feature, 5, 1, feat.data(), 2, z, z, z, block.slots, &next, block.capacity,
                                   &booleaned);
  }
  const gco::plswp* sweep_at(int i) {
    const auto* p = static_cast<const gco::psol*>(block.slots[i].record);
    if (!p || p->kind != 8 || !block.slots[i].header || block.slots[i].header->type != 29) return nullptr;
    return static_cast<const gco::plswp*>(p->prim);
  }
  // A datum plane z = height of the opened part whose plane NX cannot give as a parent face
  // (its point and normal refused), so a reader has to take it from its feature.
  tag_t unreadable_plane(double height) {
    const double o[3] = {0, 0, height}, n[3] = {0, 0, 1};
    tag_t dfeat = 0;
    EXPECT_EQ(UF_MODL_create_fixed_dplane(o, n, &dfeat), 0);
    int k = 0;
    tag_t* objs = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_object(dfeat, &k, &objs), 0);
    const tag_t plane = k == 1 ? objs[0] : 0;
    UF_free(objs);
    EXPECT_EQ(nxk_fault_tag("uf5375", plane, 990008), 0);
    return plane;
  }
  // NX names the planes among the extrude's references as its trim faces.
  void trims_at(const std::vector<tag_t>& planes) {
    ASSERT_EQ(nxk_set_feature_refs_fixture(feature, planes, std::vector<std::string>(planes.size(), " Trim Face  f")),
              0);
  }
  // Slot i holds a plane record of the plane z = height (sampled), with slot id `tag`.
  void expect_plane(int i, double height, tag_t tag) {
    ASSERT_TRUE(i >= 0 && i < block.capacity) << i;
    ASSERT_NE(block.slots[i].header, nullptr);
    EXPECT_EQ(block.slots[i].header->type, GCO_PLANE);
    EXPECT_EQ(block.slots[i].id, static_cast<int>(tag));
    const auto* pl = static_cast<const gco::plane*>(block.slots[i].record);
    ASSERT_NE(pl, nullptr);
    for (double u : {0.0, 7.0})
      for (double v : {0.0, -3.0}) {
        double q[3];
        for (int k = 0; k < 3; ++k) q[k] = pl->org[k] + u * pl->uvec[k] + v * pl->vvec[k];
        EXPECT_NEAR(q[2], height, 1e-9);
        EXPECT_NEAR(pl->a * q[0] + pl->b * q[1] + pl->c * q[2] + pl->d, 0, 1e-9);
      }
  }
  std::vector<int> trim_flags(const gco::plswp* s) {
    return std::vector<int>(s->feature->face_flags, s->feature->face_flags + s->feature->n_faces);
  }
  bool suppression_changed() {
    const std::string r = nxk_session_report();
    const bool changed = r.find("suppression changed") != std::string::npos;
    if (changed) ADD_FAILURE() << r;
    // Every text and array NX gave the reader was released.
    EXPECT_NE(r.find("memory unfreed 0 blocks"), std::string::npos) << r;
    return changed;
  }
};

// Settings of the FEATURE record: start and end limit type, offset flag, taper type.
const char* kSettings = " 4 0 0 1 1\n";

TEST_F(extrude_reader, limits_taper_and_offsets_go_into_the_sweep_as_values) {
  struct row {
    const char* name;
    const char* settings;
    double lim2;
    const char* lim2_text;
    const char* taper_text;
    double taper;
  } rows[] = {{"distances", " 4 0 0 1 0\n", 25, "25", "0.0", 0},
              {"until end", " 4 0 1 1 0\n", 0, "0", "0.0", 0},
              {"taper kept", " 4 0 0 1 1\n", 25, "25", "tp=5", 5}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The end limit written as a formula; offsets of 1e-8 and 0, which count as none.
    open({{kSettings, r.settings}, {"X 8 2\"25\"", "X 8 4\"20+5\""}, {"X 9 1\"1\"", "X 9 4\"1e-8\""},
          {"X 10 1\"2\"", "X 10 1\"0\""}});
    const int at = next;
    ASSERT_EQ(read(), 0);
    const gco::plswp* s = sweep_at(next - 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(block.slots[next - 1].id, static_cast<int>(feature));
    EXPECT_EQ(block.slots[next - 1].header->layer, 5);
    EXPECT_EQ(feat[1].gco_id, next - 1);
    EXPECT_STREQ(s->limit1_exp, "0");
    EXPECT_EQ(s->limit2, r.lim2);
    EXPECT_STREQ(s->limit2_exp, r.lim2_text);
    EXPECT_STREQ(s->taper_angle_exp, r.taper_text);
    EXPECT_EQ(s->taper_angle, r.taper);
    EXPECT_EQ(s->offset1, 1e-8);
    EXPECT_STREQ(s->offset1_exp, "1e-08");
    EXPECT_STREQ(s->offset2_exp, "0");
    EXPECT_EQ(s->feature->n_faces, 0);
    EXPECT_EQ(s->direction[2], 1.0);
    // One loop of the four section lines, in the plane z = 0.
    ASSERT_NE(s->profile, nullptr);
    ASSERT_EQ(s->profile->n_sols, 1);
    ASSERT_EQ(s->profile->sols[0]->n_doms, 1);
    const gco::cont_dom* d = s->profile->sols[0]->doms[0];
    ASSERT_EQ(d->n_curves, 4);
    gco_block view{block.slots, next, block.capacity, 0, 1};
    for (int k = 0; k < 4; ++k) {
      EXPECT_GE(d->curve_ids[k], at);
      const double t[2] = {0, 1};
      double p[6];
      ASSERT_EQ(eval_gco_curve(&view, d->curve_ids[k], 2, t, 1, p), 0);
      EXPECT_NEAR(p[2], 0, 1e-9);
      EXPECT_NEAR(p[5], 0, 1e-9);
    }
    EXPECT_NEAR(s->frame2[2], s->profile->frame[2] + r.lim2, 1e-9);
    EXPECT_EQ(feat[1].suppressed, 0);
    EXPECT_FALSE(suppression_changed());
    UF_PART_close_all();
  }
}

// A section whose output is a sketch's feature: the sketch is read first, on layer 0, its
// curves are the profile and the primitive goes to layer 0 too.
// Edits that make the section's output a sketch feature (pid 16) of the four lines, offsets
// 0, with the FEATURE settings `settings`.
std::vector<std::pair<std::string, std::string>> sketch_edits(const char* settings = kSettings) {
  return {{kSettings, settings},
          {"PART 1 0.0254 0.5 15", "PART 1 0.0254 0.5 17"},
          {"X 9 1\"1\"", "X 9 1\"0\""},
          {"X 10 1\"2\"", "X 10 1\"0\""},
          {"G 5 R4SECTION 5 1 34 4 4 1 9 1 2 3 4 1 2 3 4 1", "G 5 R4SECTION 5 1 34 4 1 1 6 1 2 3 4 16 1"},
          {"END", "O 15 134 1 lay=1 col=1 font=0 wid=0 blank=0 name=2\"S1\"\n"
                  "G 15 SKETCH 0 4 1 2 3 4 9 1 0 0 0 1 0 0 0 0\n"
                  "O 16 205 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\n"
                  "G 16 FEATURE 2 489 1 1 15 0\nEND"}};
}

// The sketch lists its lines out of order: the profile is put in chain order.
TEST_F(extrude_reader, a_sketch_profile_puts_the_sketch_and_primitive_on_layer_0) {
  auto edits = sketch_edits();
  edits.emplace_back("G 15 SKETCH 0 4 1 2 3 4", "G 15 SKETCH 0 4 1 3 2 4");
  open(edits);
  tag_t sketch = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_sketch_type, &sketch), 0);
  ASSERT_NE(sketch, 0);
  const int at = next;
  ASSERT_EQ(read(), 0) << log();
  ASSERT_NE(block.slots[at].header, nullptr);
  EXPECT_EQ(block.slots[at].header->type, GCO_SKETCH);
  EXPECT_EQ(block.slots[at].header->layer, 0);
  EXPECT_EQ(block.slots[at].id, static_cast<int>(sketch));
  const gco::plswp* s = sweep_at(next - 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(block.slots[next - 1].header->layer, 0);
  ASSERT_NE(s->profile, nullptr);
  ASSERT_EQ(s->profile->n_sols, 1);
  ASSERT_EQ(s->profile->sols[0]->n_doms, 1);
  const gco::cont_dom* d = s->profile->sols[0]->doms[0];
  ASSERT_EQ(d->n_curves, 4);
  // The profile's curves are the sketch's own, on the 20 x 10 rectangle at z 0, each
  // meeting the next.
  gco_block view{block.slots, next, block.capacity, 0, 1};
  std::vector<double> ends;
  for (int k = 0; k < 4; ++k) {
    EXPECT_GT(d->curve_ids[k], at);
    const double t[3] = {0, 0.5, 1};
    double p[9];
    ASSERT_EQ(eval_gco_curve(&view, d->curve_ids[k], 3, t, 1, p), 0);
    for (int j = 0; j < 3; ++j) {
      const double x = p[3 * j], y = p[3 * j + 1];
      EXPECT_NEAR(p[3 * j + 2], 0, 1e-9);
      EXPECT_TRUE(std::fabs(x) < 1e-9 || std::fabs(x - 20) < 1e-9 || std::fabs(y) < 1e-9 || std::fabs(y - 10) < 1e-9)
          << x << " " << y;
    }
    ends.insert(ends.end(), {p[0], p[1], p[6], p[7]});
  }
  auto meet = [&](size_t a, size_t b) {
    return std::hypot(ends[a] - ends[b], ends[a + 1] - ends[b + 1]) < 1e-9;
  };
  for (size_t k = 0; k < 4; ++k) {
    const size_t a = 4 * k, b = 4 * ((k + 1) % 4);
    EXPECT_TRUE(meet(a, b) || meet(a, b + 2) || meet(a + 2, b) || meet(a + 2, b + 2)) << "curves " << k << ", next";
  }
  EXPECT_FALSE(logged("geometry service not available")) << log();
  EXPECT_EQ(s->limit2, 25.0);
  EXPECT_EQ(feat[1].suppressed, 0);
  EXPECT_FALSE(suppression_changed());
}

// An "until" limit at a datum plane taken from its feature: after a sketch profile the
// plane goes to layer 0 with the sketch and the primitive, else to the reader's layer.
TEST_F(extrude_reader, a_plane_read_after_a_sketch_profile_goes_to_layer_0_too) {
  const char* until_end = " 4 0 1 0 0\n";
  struct row {
    const char* name;
    bool sketch;
    int layer;
  } rows[] = {{"sketch", true, 0}, {"section curves", false, 5}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.sketch) open(sketch_edits(until_end));
    else open({{kSettings, until_end}});
    const tag_t plane = unreadable_plane(40);
    trims_at({plane});
    const int at = next;
    ASSERT_EQ(read(), 0) << log();
    const gco::plswp* s = sweep_at(next - 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(block.slots[next - 1].header->layer, r.layer);
    if (r.sketch) {
      EXPECT_EQ(block.slots[at].header->type, GCO_SKETCH);
    }
    ASSERT_EQ(trim_flags(s), std::vector<int>{8});
    const int p = s->feature->face_ids[0];
    EXPECT_GT(p, at);
    expect_plane(p, 40, plane);
    EXPECT_EQ(block.slots[p].header->layer, r.layer);
    EXPECT_EQ(feat[1].suppressed, 0);
    EXPECT_FALSE(suppression_changed());
    UF_PART_close_all();
  }
}

// "Until" limits at datum planes NX cannot give as parent faces: each plane is read from its
// feature into a slot of its own; one trim face gets flag 8. Read again with a second plane
// before it, the first plane's slot serves again and the two get 5 and 8.
TEST_F(extrude_reader, datum_plane_limits_are_read_from_their_features_as_trim_faces) {
  open({{kSettings, " 4 1 1 0 0\n"}});
  const tag_t high = unreadable_plane(40), low = unreadable_plane(-5);
  trims_at({high});
  ASSERT_EQ(read(), 0) << log();
  const gco::plswp* s = sweep_at(next - 1);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(trim_flags(s), std::vector<int>{8});
  const int high_slot = s->feature->face_ids[0];
  expect_plane(high_slot, 40, high);
  EXPECT_TRUE(logged("<FEAT> -     processing plane_id (" + std::to_string(high) + ") into gco id " +
                     std::to_string(high_slot) + "\n"))
      << log();
  // "Until" limits have distance 0 and the text "0".
  EXPECT_EQ(s->limit2, 0.0);
  EXPECT_STREQ(s->limit2_exp, "0");
  trims_at({low, high});
  const int before = next;
  ASSERT_EQ(read(), 0) << log();
  s = sweep_at(next - 1);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(trim_flags(s), (std::vector<int>{5, 8}));
  EXPECT_EQ(s->feature->face_ids[1], high_slot);
  const int low_slot = s->feature->face_ids[0];
  EXPECT_GE(low_slot, before);
  expect_plane(low_slot, -5, low);
  // No second copy of the first plane.
  int copies = 0;
  for (int i = 0; i < next; ++i) copies += block.slots[i].id == static_cast<int>(high) ? 1 : 0;
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(feat[1].suppressed, 0);
  EXPECT_FALSE(suppression_changed());
}

TEST_F(extrude_reader, offsets_without_faces_are_refused_and_the_counter_put_back) {
  open({});
  // Booleaned at creation: the counter moves while the contour is sought, then goes back.
  feat[1].ug_boolean = 7;
  feat[1].target_ref = 1;
  feat[1].ftype_id = FEAT_PRIM;
  EXPECT_EQ(read(), -2);
  EXPECT_EQ(booleaned, 3);
  EXPECT_TRUE(logged("Error : No. of feature faces returned = 0\n"));
  for (int i = 6; i < next; ++i) EXPECT_EQ(sweep_at(i), nullptr) << i;
  EXPECT_EQ(feat[1].suppressed, 0);
  EXPECT_FALSE(suppression_changed());
}

TEST_F(extrude_reader, an_empty_profile_is_refused_with_the_feature_active_again) {
  // The section keeps its inputs but gives no output objects.
  open({{"G 5 R4SECTION 5 1 34 4 4 1 9 1 2 3 4 1 2 3 4 1", "G 5 R4SECTION 5 1 34 4 0 1 5 1 2 3 4 1"}});
  const int at = next;
  EXPECT_EQ(read(), -2);
  EXPECT_EQ(next, at);
  // A body's last feature has no successor whose preparation would bring it back.
  EXPECT_EQ(feat[1].suppressed, 0);
  int suppressed = 1;
  ASSERT_EQ(UF_MODL_ask_suppress_feature(feature, &suppressed), 0);
  EXPECT_EQ(suppressed, 0);
  EXPECT_FALSE(suppression_changed());
}

TEST_F(extrude_reader, a_direction_nx_cannot_give_makes_no_sweep) {
  open({{kSettings, " 4 0 0 0 0\n"}});
  nxk_fault("UF_SO_ask_direction_of_dirr", 1, 990008, 0);
  EXPECT_EQ(read(), -2);
  for (int i = 6; i < next; ++i) EXPECT_EQ(sweep_at(i), nullptr) << i;
  EXPECT_TRUE(logged("no extrude direction"));
  EXPECT_EQ(feat[1].suppressed, 0);
  EXPECT_FALSE(suppression_changed());
}

}  // namespace

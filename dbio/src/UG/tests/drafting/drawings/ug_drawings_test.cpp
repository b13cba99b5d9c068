// GCO drawings and drawing views as NX drawings, modelling views, member and section views,
// checked on the stand-in's call log and the saved part.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/drafting/drawings/ug_member_views.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/point.h"
#include "gco/records/view.h"
#include "gco/geometry_services.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"

namespace {

// Runs the drawing and drawing-view writer on small GCO blocks and checks what arrives in NX. A
// test fills slots of the fixture's block, writes them through create_drawing_ug or
// define_drawing_view_ug, then looks at the log, at NX queries or at the records of the saved
// part. Order matters: a drawing is written before its views, and the tag NX gives it goes back
// into its slot, where later lookups expect it. The current view name and run_status are shared
// with the writer, so some checks depend on what ran just before.
const uint16_t kAll[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                           0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// Drawings and views get a slot id 500 above their index, so an index used where an id is meant
// finds nothing. The helpers with ASSERT macros return void, because such a macro leaves its
// function with a plain return; saved() returns a value and so uses EXPECT.
struct drawings_test : ug_fixture {
  ugtest::fixture_block block;
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    // The writer alone: no extents routine (another test may have left one), so a drawing's
    // zero extents stay zero.
    install_geometry_services(nullptr);
    start();
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
    // Both calls hand back references to state kept outside the fixture. A name or count left by
    // an earlier test would otherwise show up in the checks.
    ug_current_view_name().clear();
    ug_member_view_count() = 0;
  }
  // Drawing at gco_id (slot id gco_id + 500) of number `number`.
  int drawing(int gco_id, const char* name, int number, double units, double w = 400, double h = 300,
              double min_x = 10, double min_y = 5) {
    // The upper right corner is the lower left plus w and h, so a zero w or h gives a zero extent
    // even though the corner itself is not at the origin. Both masks have all 256 bits set, which
    // hides nothing.
    block.put(gco_id, gco_id + 500, GCO_DRAWING,
              create_drawing(1000, name, number, units, min_x, min_y, min_x + w, min_y + h, 1.0, 0, nullptr, 256,
                             kAll, 256, kAll, 0, 0));
    return gco_id;
  }
  // View at gco_id (slot id gco_id + 500) on drawing slot `drawing_id`.
  gco::view* view(int gco_id, const char* name, int number, int drawing_id, const double* m = nullptr,
                  double zmin = -10000, double zmax = 10000) {
    gco::view_parms parms;
    block.put(gco_id, gco_id + 500, GCO_VIEW,
              create_view(1602, name, number, drawing_id + 500, 20, 15, 120, 95, zmin, zmax, 2.0, 2.0, 70, 55, m, 256,
                          kAll, 256, kAll, 0, 0.0, 0, 0, &parms, 0, -1, -1));
    return block.rec<gco::view>(gco_id);
  }
  ug_entity_call call(int gco_id) {
    ug_entity_call c;
    c.block = &block.b;
    c.count = block.b.count;
    c.gco_id = gco_id;
    return c;
  }
  // Writes the drawing (its tag in the slot's second id, as the dispatch does).
  void make_drawing(int gco_id) {
    tag_t t = 0;
    ASSERT_EQ(create_drawing_ug(call(gco_id), &t), 0) << log();
    block.b.slots[gco_id].second_id = static_cast<int>(t);
  }
  void make_view(int gco_id) {
    tag_t t = 0;
    ASSERT_EQ(define_drawing_view_ug(call(gco_id), &t), 0) << log();
    block.b.slots[gco_id].second_id = static_cast<int>(t);
  }
  std::vector<nxk_prt_record> saved() {
    EXPECT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> r;
    EXPECT_EQ(read_prt(path("d.prt"), &r), 0);
    return r;
  }
  // Field 8 of an O record holds the name, field 0 the id by which the G and V records refer to
  // the object. The first match wins, and an empty string means no such object.
  static std::string pid_of(const std::vector<nxk_prt_record>& r, const std::string& name) {
    for (const auto& x : r)
      if (x.kind == "O" && x.fields.size() > 8 && x.fields[8] == "name=" + name) return x.fields[0];
    return "";
  }
  static const nxk_prt_record* view_rec(const std::vector<nxk_prt_record>& r, const std::string& pid) {
    for (const auto& x : r)
      if (x.kind == "V" && x.fields.size() > 2 && x.fields[0] == "VIEW" && x.fields[1] == pid) return &x;
    return nullptr;
  }
  // at() and stod throw on a missing or non-numeric field, which fails the test instead of
  // comparing garbage.
  static double num(const nxk_prt_record* r, size_t i) { return std::stod(r->fields.at(i)); }
};

// One zero extent is enough for a standard sheet: the second row has w 400 and h 0 and still gets
// 297 x 420. Units of 25.4 select the inch sheet, 1.0 the metric one. All three drawings go into
// one part, which is saved once after the loop.
TEST_F(drawings_test, drawing_size_from_extents_or_a_standard_sheet) {
  struct row {
    double units, w, h;
    int state, n_units;
    double height, width;
  };
  // Zero extents with no views to remove: 11 x 17 in, 297 x 420 mm; else custom, height first.
  const row rows[] = {{25.4, 0, 0, 1, 2, 11, 17}, {1.0, 400, 0, 0, 1, 297, 420}, {1.0, 400, 300, 2, 1, 300, 400}};
  int id = 1;
  for (const row& r : rows) {
    const std::string name = "sheet-" + std::to_string(id) + "/";
    drawing(id, name.c_str(), id, r.units, r.w, r.h);
    make_drawing(id);
    ++id;
  }
  const auto recs = saved();
  for (int i = 1; i < id; ++i) {
    const row& r = rows[i - 1];
    const std::string pid = pid_of(recs, "SHEET-" + std::to_string(i) + "_");
    ASSERT_FALSE(pid.empty()) << "name fixed and upper-cased";
    const nxk_prt_record* g = nullptr;
    for (const auto& x : recs)
      if (x.kind == "G" && x.fields[0] == pid && x.fields[1] == "DRAWING") g = &x;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(std::stoi(g->fields[2]), r.state) << i;
    EXPECT_EQ(std::stoi(g->fields[3]), r.n_units) << i;
    EXPECT_DOUBLE_EQ(num(g, 5), r.height) << i;
    EXPECT_DOUBLE_EQ(num(g, 6), r.width) << i;
  }
  EXPECT_EQ(ug_current_view_name(), "SHEET-3_@0");
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(drawings_test, drawing_of_other_units_is_refused) {
  drawing(2, "D", 1, 2.0);
  // t starts at a nonzero value to show that a refusal clears it.
  tag_t t = 7;
  EXPECT_EQ(create_drawing_ug(call(2), &t), -1);
  EXPECT_EQ(t, 0);
  EXPECT_TRUE(logged("Error - Drawing units are not handled by UG\n"));
  EXPECT_FALSE(called("UF_DRAW_create_drawing"));
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(drawings_test, drawing_layer_mask_goes_onto_its_sheet_view) {
  uint16_t mask[16];
  std::memcpy(mask, kAll, sizeof mask);
  // Written as a byte because the mask is read from the top bit of each byte, and a uint16_t store
  // would swap the two bytes on a little-endian machine. 0xDF is 1101 1111, so counting from 0
  // only bit 2 is clear.
  reinterpret_cast<unsigned char*>(mask)[0] = 0xDF;  // layer 2 hidden (bit 2 of the first byte)
  block.put(1, 501, GCO_DRAWING, create_drawing(1000, "L", 1, 1.0, 0, 0, 100, 100, 1.0, 0, nullptr, 256, mask, 256, kAll, 0, 0));
  make_drawing(1);
  int mode = 0, flags[NXK_MAX_LAYER] = {};
  ASSERT_EQ(uc6446("L@0", &mode, flags), 0);
  EXPECT_EQ(mode, 2);
  // flags starts at layer 1 while the mask starts at bit 0, so layer 2 is bit 2 of the mask but
  // flags[1].
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 0);
  EXPECT_EQ(flags[2], 1);
}

// The limit counts the _D suffix. FRONT_VIEW_OF_THE_MAIN_ASSEMBLY_D has 33 characters, so its
// first 13 (FRONT_VIEW_OF) and last 13 (IN_ASSEMBLY_D) are joined; in the alphabet name of 28 just
// N and O drop out.
TEST_F(drawings_test, view_names_longer_than_27_keep_13_and_13) {
  drawing(1, "D", 1, 1.0);
  make_drawing(1);
  const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  view(2, "FRONT_VIEW_OF_THE_MAIN_ASSEMBLY", 1, 1, m);
  view(3, "abcdefghijklmnopqrstuvwxy", 2, 1);  // 27 with "_D": kept
  make_view(2);
  view(4, "abcdefghijklmnopqrstuvwxyz", 3, 1);  // 28 with "_D": shortened
  make_view(4);
  EXPECT_EQ(ug_current_view_name(), "ABCDEFGHIJKLMPQRSTUVWXYZ_D");
  make_view(3);
  EXPECT_TRUE(logged("INFO : view name shortened to 'FRONT_VIEW_OFIN_ASSEMBLY_D'\n"));
  EXPECT_EQ(ug_current_view_name(), "ABCDEFGHIJKLMNOPQRSTUVWXY_D");
  const auto recs = saved();
  const std::string pid = pid_of(recs, "FRONT_VIEW_OFIN_ASSEMBLY_D");
  ASSERT_FALSE(pid.empty());
  EXPECT_FALSE(pid_of(recs, "ABCDEFGHIJKLMNOPQRSTUVWXY_D").empty());
  const nxk_prt_record* v = view_rec(recs, pid);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->fields[2], "0") << "a modelling view";
  // Oriented by the first two rows of model_to_draw.
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(num(v, 5 + static_cast<size_t>(k)), m[k], 1e-12) << k;
  EXPECT_EQ(static_cast<tag_t>(block.b.slots[3].second_id), [] {
    tag_t t = 0;
    UF_VIEW_ask_work_view(&t);
    return t;
  }()) << "the last view defined is the work view";
}

TEST_F(drawings_test, failed_view_definition_ends_that_view_only) {
  drawing(1, "D", 1, 1.0);
  make_drawing(1);
  view(2, "FIRST", 1, 1);
  view(3, "SECOND", 2, 1);
  // One call of uc6434 fails with 990008, so view 2 is lost while view 3, defined by the same
  // route, goes through.
  ASSERT_EQ(nxk_fault("uc6434", 1, 990008, 0), 0);
  tag_t t = 9;
  EXPECT_EQ(define_drawing_view_ug(call(2), &t), -1);
  EXPECT_EQ(t, 0);
  EXPECT_TRUE(logged("Error in defining drawing view - 990008\n"));
  EXPECT_EQ(run_status.write_status, 1);
  make_view(3);
  EXPECT_EQ(ug_current_view_name(), "SECOND_D");
}

TEST_F(drawings_test, view_settings_from_the_environment) {
  struct row {
    const char* settings;
    const char* silhouette;
    int changed_index;  // -1 none
    int value;
  };
  // A digit sets the setting at its own position and 0 leaves it alone: 0000029 has its 2 in sixth
  // place, index 5. The row works only while Top starts with another value there, since a digit
  // equal to the current value makes no uc6445 call.
  const row rows[] = {
      {"0000029", nullptr, 5, 2},  // only setting 6; the seventh character is ignored
      {"7", nullptr, -1, 0},       // out of range
      {nullptr, "x", 4, 2},        // silhouettes off
  };
  for (const row& r : rows) {
    env("QVC_UG_VIEW_SETTINGS", r.settings);
    env("QVC_UG_SILHOUETTE_OFF", r.silhouette);
    int before[6] = {}, after[6] = {};
    ASSERT_EQ(uc6444("Top", before), 0);
    // The previous row ended with a restoring uc6445 call, which would otherwise count as a change
    // made by this row.
    nxk_clear_calls();
    EXPECT_EQ(apply_view_settings_env_ug("Top"), 0);
    ASSERT_EQ(uc6444("Top", after), 0);
    EXPECT_EQ(called("uc6445"), r.changed_index >= 0) << (r.settings ? r.settings : "");
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(after[k], k == r.changed_index ? r.value : before[k]) << k;
    // Back to the start for the next row.
    ASSERT_EQ(uc6445("Top", before), 0);
  }
  // A short value changes only the settings it has digits for; a digit equal to the
  // current value changes nothing.
  int now[6] = {};
  ASSERT_EQ(uc6444("Top", now), 0);
  const std::string same = std::to_string(now[0]);
  env("QVC_UG_SILHOUETTE_OFF", nullptr);
  env("QVC_UG_VIEW_SETTINGS", same.c_str());
  nxk_clear_calls();
  EXPECT_EQ(apply_view_settings_env_ug("Top"), 0);
  EXPECT_FALSE(called("uc6445"));
  const std::string other = std::string(1, now[0] == 1 ? '2' : '1');
  env("QVC_UG_VIEW_SETTINGS", other.c_str());
  EXPECT_EQ(apply_view_settings_env_ug("Top"), 0);
  int after[6] = {};
  ASSERT_EQ(uc6444("Top", after), 0);
  EXPECT_EQ(after[0], other[0] - '0');
  for (int k = 1; k < 6; ++k) EXPECT_EQ(after[k], now[k]) << k;
}

TEST_F(drawings_test, entity_drawing_by_number_and_in_kwq_mode_plus_100000) {
  drawing(1, "first", 7, 1.0);
  drawing(2, "second", 9, 1.0);
  make_drawing(1);
  make_drawing(2);
  block.put(4, 900, GCO_POINT, create_point(100, 1, 2, 0), 'd', 7);
  block.put(5, 901, GCO_POINT, create_point(100, 1, 2, 0), 'd', 100009);
  block.put(6, 902, GCO_POINT, create_point(100, 1, 2, 0), 'm');
  int d = 5;
  EXPECT_EQ(open_entity_drawing_ug(&block.b, 6, &d), 0);
  EXPECT_EQ(d, -1);
  EXPECT_EQ(open_entity_drawing_ug(&block.b, 4, &d), 0);
  // The result is the drawing's index in the block, not its number: number 7 is found at index 1.
  // The model entity above gave -1 and still success.
  EXPECT_EQ(d, 1);
  tag_t current = 0;
  UF_DRAW_ask_current_drawing(&current);
  EXPECT_EQ(current, static_cast<tag_t>(block.b.slots[1].second_id));
  EXPECT_EQ(open_entity_drawing_ug(&block.b, 5, &d), -1);
  EXPECT_TRUE(logged("Error - Cannot find Drawing for Entity 5\n"));
  EXPECT_EQ(run_status.write_status, 1);
  // Entity 5 carries 100009 and was not matched above. In kwq mode 100000 comes off, leaving 9,
  // the number of the drawing at index 2.
  read_options.kwq = 1;
  EXPECT_EQ(open_entity_drawing_ug(&block.b, 5, &d), 0);
  EXPECT_EQ(d, 2);
  UF_DRAW_ask_current_drawing(&current);
  EXPECT_EQ(current, static_cast<tag_t>(block.b.slots[2].second_id));
}

TEST_F(drawings_test, entity_type_mask_erases_by_clear_bit) {
  uint16_t mask[16];
  std::memcpy(mask, kAll, sizeof mask);
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&mask[4]);
  // Type 70 is bit 70 % 8 = 6 of byte 70 / 8 = 8, which is where mask[4] begins. Counted from the
  // top bit that is 1 << 1, so the byte becomes 0xFD. The drawing below gives the mask a count of
  // 72, which covers types 0 to 71.
  bytes[0] = static_cast<unsigned char>(0xFF & ~(1 << (7 - 70 % 8)));
  bytes[1] = 0xFF;
  block.put(1, 501, GCO_DRAWING, create_drawing(1000, "M", 1, 1.0, 0, 0, 1, 1, 1.0, 0, nullptr, 256, kAll, 72, mask, 0, 0));
  EXPECT_EQ(is_ent_type_erased_in_view(&block.b, 1, 70), 1);
  EXPECT_EQ(is_ent_type_erased_in_view(&block.b, 1, 3), 0);
  EXPECT_EQ(is_ent_type_erased_in_view(&block.b, 1, 200), 0) << "past the count: shown";
  block.put(2, 502, GCO_POINT, create_point(100, 0, 0, 0));
  EXPECT_EQ(is_ent_type_erased_in_view(&block.b, 2, 3), -1);
  EXPECT_TRUE(logged("Error - wrong GCO type for entity type visibility check\n"));
}

}  // namespace

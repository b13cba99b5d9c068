// The drafting read's drawings and pattern parts on stand-in parts: which drawings each draft
// mode reads, where a pattern part is found, how its entities are placed (closed forms of the
// pattern's transform), and where the list stops.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/drawings/ug_kanji_patterns.h"
#include "dbio/src/UG/RD_UG/drawings/ug_pattern_parts.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_dep_objects.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

constexpr tag_t kView = 4321;  // the drawing view the patterns lie in
constexpr tag_t kDrawing = 77;

struct pattern_parts : ug_fixture {
  gco_block block;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
  }
  void TearDown() override {
    free_gco_block(&block);
    rd_view_dependent_entity_seam = RD_view_dependent_entity_UG;
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  // A saved part `file` (relative to the test folder) of one line from a to b.
  void pattern_part(const std::string& file, const double a[3], const double b[3]) {
    std::filesystem::create_directories(std::filesystem::path(path(file)).parent_path());
    tag_t p = 0, line = 0;
    ASSERT_EQ(UF_PART_new(path(file).c_str(), UF_PART_metric, &p), 0);
    nx_curve_line l;
    for (int i = 0; i < 3; ++i) l.start_point[i] = a[i], l.end_point[i] = b[i];
    ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close_all(), 0);
  }
  static pattern_record record(const char* part_name, double scale, const double origin[3],
                               const double matrix[9] = nullptr) {
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    pattern_record r;
    r.part_name = part_name;
    r.status = 1;
    for (int i = 0; i < 9; ++i) r.orientation[i] = (matrix ? matrix : identity)[i];
    for (int i = 0; i < 3; ++i) r.origin[i] = origin[i];
    r.scale = scale;
    r.view = kView;
    std::snprintf(r.view_name, sizeof r.view_name, "%s", "SX@2");
    r.drawing = kDrawing;
    r.units_code = 2;
    return r;
  }
  // Reads into the block, given room for 16 slots when it has none.
  int read(const std::vector<pattern_record>& list) {
    if (!block.slots) {
      block.slots = new gco_slot[16];
      block.capacity = 16;
    }
    return read_pattern_parts(&block, &block.count, list);
  }
  // The two end points of the string in `slot`.
  static void ends(const gco_block& b, int slot, double p[6]) {
    const auto* s = static_cast<const gco::string*>(b.slots[slot].record);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->nsections, 1);
    ASSERT_EQ(s->sections[0].npoints, 2);
    for (int i = 0; i < 6; ++i) p[i] = s->sections[0].points[i];
  }
};

TEST_F(pattern_parts, draft_mode_two_reads_every_drawing_mode_one_only_the_named) {
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("sheet.prt").c_str(), UF_PART_metric, &part), 0);
  for (const char* name : {"D1", "D2", "D3"}) {
    nx_drawing_info info;
    info.size_state = UF_DRAW_METRIC_SIZE;
    info.size_code = 4;
    tag_t d = 0;
    ASSERT_EQ(UF_DRAW_create_drawing(name, &info, &d), 0);
  }
  struct mode_case {
    int mode;
    const char* name;
    std::vector<std::string> read;
  } cases[] = {{2, "", {"D1", "D2", "D3"}}, {1, "D2", {"D2"}}, {1, "D9", {}}};
  for (const mode_case& c : cases) {
    SCOPED_TRACE(c.mode);
    free_gco_block(&block);
    block = gco_block{};
    read_options.draft_mode = c.mode;
    read_options.draft_name = c.name;
    EXPECT_EQ(read_drawings(&block, &block.count), 0) << log();
    std::vector<std::string> names;
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].header && block.slots[i].header->type == GCO_DRAWING)
        names.push_back(static_cast<const gco::drawing*>(block.slots[i].record)->name);
    EXPECT_EQ(names, c.read);
  }
  // Reading the drawings opens each; the display state is left as it was found, so that a
  // model view can become the work view afterwards.
  for (int start : {UF_DRAW_MODELING_STATE, UF_DRAW_DRAWING_STATE}) {
    SCOPED_TRACE(start);
    ASSERT_EQ(UF_DRAW_set_display_state(start), 0);
    free_gco_block(&block);
    block = gco_block{};
    read_options.draft_mode = 2;
    EXPECT_EQ(read_drawings(&block, &block.count), 0) << log();
    int state = 0;
    ASSERT_EQ(UF_DRAW_ask_display_state(&state), 0);
    EXPECT_EQ(state, start);
    if (start == UF_DRAW_MODELING_STATE) {
      EXPECT_EQ(uc6449("Top"), 0);
    }
  }
  // A part whose drawings cannot be cycled.
  ASSERT_EQ(nxk_fault("UF_OBJ_cycle_objs_in_part", 1, 990001, 0), 0);
  EXPECT_EQ(read_drawings(&block, &block.count), 990001);
  EXPECT_TRUE(logged("Error trying to obtain tag of first drawing\n"));
}

// A pattern's entities: p' = s p M + t (rows of M the pattern's axes), the translation
// unscaled; the view's header.
TEST_F(pattern_parts, entities_take_the_scaled_matrix_and_the_unscaled_origin) {
  const double a[3] = {1, 0, 0}, b[3] = {2, 1, 0};
  pattern_part("pat.prt", a, b);
  const double turn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // 90 degrees about z
  struct place_case {
    double scale;
    const double* matrix;
    double origin[3];
  } cases[] = {{2, nullptr, {10, 20, 5}}, {1, turn, {0, 0, 0}}, {0.5, turn, {-3, 4, 1}}};
  for (const place_case& c : cases) {
    SCOPED_TRACE(c.scale);
    free_gco_block(&block);
    block = gco_block{};
    ASSERT_EQ(read({record("pat.prt", c.scale, c.origin, c.matrix)}), 0) << log();
    ASSERT_EQ(block.count, 1) << log();
    gco_transform m;  // s M by rows
    for (int k = 0; k < 9; ++k) m.m[k / 3][k % 3] = c.scale * (c.matrix ? c.matrix[k] : (k % 4 == 0 ? 1.0 : 0.0));
    double got[6];
    ends(block, 0, got);
    for (int e = 0; e < 2; ++e) {
      const double* p = e == 0 ? a : b;
      for (int i = 0; i < 3; ++i) {
        const double want = p[0] * m.m[0][i] + p[1] * m.m[1][i] + p[2] * m.m[2][i] + c.origin[i];
        EXPECT_NEAR(got[3 * e + i], want, 1e-12) << e << " " << i;
      }
    }
    const double length = std::hypot(got[3] - got[0], got[4] - got[1], got[5] - got[2]);
    EXPECT_NEAR(length, c.scale * std::sqrt(2.0), 1e-12);  // size scaled
    const entity_header* h = block.slots[0].header;
    EXPECT_EQ(h->realm, 'v');
    EXPECT_EQ(h->realm_id, static_cast<int>(kView));
  }
  EXPECT_TRUE(logged("Retrieving entities from pattern part pat\n"));
}

TEST_F(pattern_parts, a_part_only_in_the_pattern_folder_is_read_from_there) {
  const double a[3] = {0, 0, 0}, b[3] = {3, 0, 0};
  pattern_part("library/bolt.prt", a, b);
  const double origin[3] = {0, 0, 0};
  EXPECT_EQ(read({record("bolt.prt", 1, origin)}), 0);
  EXPECT_EQ(block.count, 0);
  EXPECT_TRUE(logged("Error - pattern part bolt is not found or no read access\n")) << log();
  env("UGII_PATDIR", path("library").c_str());
  EXPECT_EQ(read({record("bolt", 1, origin)}), 0) << log();
  EXPECT_EQ(block.count, 1);
  EXPECT_TRUE(args_of("UF_PART_open").back().find("library/bolt.prt") != std::string::npos)
      << args_of("UF_PART_open").back();
}

// A missing second pattern ends the list: the first is read, the third is not tried. An
// unavailable one is reported and still read.
TEST_F(pattern_parts, a_missing_pattern_stops_the_list) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, origin[3] = {0, 0, 0};
  pattern_part("pat.prt", a, b);
  pattern_record unavailable = record("pat.prt", 1, origin);
  unavailable.status = 0;
  EXPECT_EQ(read({unavailable, record("gone.prt", 1, origin), record("pat.prt", 1, origin)}), 0);
  EXPECT_EQ(block.count, 1);
  EXPECT_TRUE(logged("Error - Pattern Part pat not available\n"));
  EXPECT_EQ(ug_read_state.error_flag, 1);
  EXPECT_TRUE(logged("Error - pattern part gone is not found or no read access\n"));
  EXPECT_EQ(args_of("UF_PART_open").size(), 1u);
  EXPECT_EQ(args_of("UF_PART_close").size(), 1u);
}

// An object the reader makes two slots of moves as a whole.
TEST_F(pattern_parts, every_slot_an_object_adds_is_moved) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, origin[3] = {10, 0, 0};
  pattern_part("pat.prt", a, b);
  rd_view_dependent_entity_seam = [](tag_t object, int* count, gco_block* blk, tag_t, const char*, tag_t, int,
                                     std::vector<tag_t>*) {
    int type = 0, subtype = 0;
    if (UF_OBJ_ask_type_and_subtype(object, &type, &subtype) != 0 || type != UF_line_type) return 0;
    if (blk->capacity < *count + 2) grow_gco_block(blk, 2);
    const double at[2][3] = {{1, 0, 0}, {0, 1, 0}};
    for (const auto& p : at) {
      gco_slot& s = blk->slots[*count];
      s.header = create_entity_header(600, GCO_POINT, 1, 'v', 'y', 'y', 'n');
      s.record = create_point(100, p[0], p[1], p[2]);
      s.id = 900 + *count;
      blk->count = ++*count;
    }
    return 0;
  };
  block.slots = new gco_slot[4];
  block.capacity = 4;
  ASSERT_EQ(read({record("pat.prt", 2, origin)}), 0) << log();
  ASSERT_EQ(block.count, 2);
  const auto* first = static_cast<const gco::point*>(block.slots[0].record);
  const auto* second = static_cast<const gco::point*>(block.slots[1].record);
  EXPECT_DOUBLE_EQ(first->x, 12);
  EXPECT_DOUBLE_EQ(first->y, 0);
  EXPECT_DOUBLE_EQ(second->x, 10);
  EXPECT_DOUBLE_EQ(second->y, 2);
}

TEST_F(pattern_parts, a_full_block_ends_the_read_with_minus_one) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, origin[3] = {0, 0, 0};
  pattern_part("pat.prt", a, b);
  block.slots = new gco_slot[1];
  block.capacity = 1;
  block.slots[0].id = 5;
  block.count = 1;
  EXPECT_EQ(read({record("pat.prt", 1, origin)}), -1);
  EXPECT_TRUE(logged("Error No more GCO space for pattern part pat\n")) << log();
  EXPECT_EQ(ug_read_state.error_flag, 1);
  EXPECT_EQ(block.count, 1);
}

}  // namespace

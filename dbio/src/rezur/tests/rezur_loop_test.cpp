// The entity loop: walk order and entity classes, the mask test, tag decoding, the error
// limit, layer colours from the header's colour commands, relations and the block the
// passes leave, on fixture parts of both precisions.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_entity_loop.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_part_header.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/colour.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/edge.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;

namespace {

// Builds one entity whose single sub, 1056, holds the reals x, 2 and 3 in the given precision.
// Only x changes between calls unless layer or type is passed. The type can be overridden so that
// a test can put the same point data under another entry type, as the error-limit test does with
// 81.
entity point_entity(int precision, double x, int layer = 1, int type = 2) {
  entity e;
  e.type = type;
  e.layer = layer;
  e.subs = {reals_sub(1056, {x, 2, 3}, precision)};
  return e;
}

// Base-40 word of three tag characters.
int tag_word(const char* three) {
  // Digit value of one character: space 0, '0' to '9' 1 to 10, 'A' to 'Z' 11 to 36, and anything
  // else, such as '-' or a lower-case letter, 37. Values 38 and 39 are therefore not produced
  // here, and a test that needs them has to spell out the word itself.
  auto v = [](char c) {
    if (c == ' ') return 0;
    if (c >= '0' && c <= '9') return c - '0' + 1;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 11;
    return 37;
  };
  // The first character is the most significant: "PUM" is 26, 31, 23 and gives 26 * 1600 + 31 * 40
  // + 23 = 42863. Three characters are read whatever the argument, so shorter text must be padded
  // with spaces, as in "AB ".
  return v(three[0]) * 1600 + v(three[1]) * 40 + v(three[2]);
}

// The part written and opened as the current part; a block with the driver's capacity.
struct loop_run {
  rezur_part* opened = nullptr;
  gco_block block;
  int capacity = 0;
  // Stays -2 when the part could not be written or opened, or when run is false. The failures
  // tested here return -1, so a read that never started can be told from one that failed.
  int result = -2;
  // Writes the part, opens it, makes it current and sizes the block, in that order, then reads the
  // entities if run is true. An early return leaves opened null and the block ungrown, which is
  // why a test that passes run as false asserts on opened first.
  loop_run(const part& p, const std::string& folder, bool run = true) {
    if (write_part_folder(folder, build_pd(p)) != 0) return;
    if (open_rezur_part(folder.c_str(), &opened) != 0) return;
    // The walk functions take no part argument, so the part has to be current before the read
    // below or a walk stepped by the test.
    set_current_rezur_part(opened);
    capacity = opened->n1 + opened->n4 + opened->n3 + 1;
    grow_gco_block(&block, capacity);
    if (run) result = read_rezur_entities(&block, capacity, colours);
  }
  // Undoes the constructor and also copes with one that returned early. The current part is
  // cleared first, so that the global does not point at a part that is being freed.
  ~loop_run() {
    set_current_rezur_part(nullptr);
    if (opened) {
      // The descriptor is held in the part, so it has to be closed while the part still exists.
      if (opened->fd >= 0) ::close(opened->fd);
      free_rezur_part(&opened);
    }
    // Relations hold detail records that the block's free does not know (the driver's
    // outermost call frees them).
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].header && block.slots[i].header->type == 18)
        free_detail(reinterpret_cast<gco::detail**>(&block.slots[i].record));
    // Comes last, because the loop above still needs the slots and their headers to find the
    // relation records.
    free_gco_block(&block);
  }
  // Declared after the constructor but zeroed before its body runs, so the read starts with no
  // layer coloured.
  int colours[kRezurLayers] = {0};
};

// Environment variables cleared around each fixture test, so that neither the shell nor an earlier
// test can change the limit or the reading. A test here that sets another variable should add it
// to this list.
constexpr const char* kLoopVariables[] = {"QV_READ_REZUR_ERROR_LIMIT", "QV_IGNORE_CNODES", "MARVENNE_READ_CPL_R"};

// Runs the loop tests on top of the shared part fixture, with the precision as the test parameter.
// It puts the masks and the environment into a known state before the body starts.
class RezurLoop : public rezur_test::rezur_part_test {
 protected:
  void SetUp() override {
    rezur_part_test::SetUp();
    // Masks are global, and the slot test below switches layer 9 off without putting it back
    // itself.
    reset_masks();
    for (const char* v : kLoopVariables) unsetenv(v);
  }
  void TearDown() override {
    rezur_part_test::TearDown();
    for (const char* v : kLoopVariables) unsetenv(v);
  }
};

}  // namespace

// Each TEST_P of this suite runs twice, with prec() giving 1 and then 2, so expected values have
// to hold for both.
INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurLoop, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Covers how two words of three characters join into one tag. Trailing spaces are dropped ("AB "
// gives "AB"), while inner ones stay ("A-B  C"). A digit above 37 ends the tag and the second word
// is then ignored: 19125 splits into 11, 38, 5 and gives "A". 0xFFFF divided by 1600 is 40, so
// there the tag ends before its first character.
TEST(RezurLoopParts, TagsDecodeFromBase40Words) {
  struct row {
    int words[2];
    const char* tag;
  } rows[] = {
      {{tag_word("PUM"), tag_word("P01")}, "PUMP01"},
      {{tag_word("AB "), 0}, "AB"},
      {{tag_word("A-B"), tag_word("  C")}, "A-B  C"},
      {{11 * 1600 + 38 * 40 + 5, tag_word("XYZ")}, "A"},  // 38 ends the tag
      {{0xFFFF, tag_word("XYZ")}, ""},
      {{0, 0}, ""},
  };
  for (const row& r : rows) {
    // Starts non-empty to show that the old content is replaced even when the decoded tag is
    // empty.
    std::string tag = "old";
    // The return value is the length of the tag, so 0 means an empty tag.
    EXPECT_EQ(decode_entity_tag(r.words, tag), static_cast<int>(std::string(r.tag).size()));
    EXPECT_EQ(tag, r.tag);
  }
}

TEST(RezurLoopParts, ErrorLimitIsAWholeNumberAboveZeroOrHundred) {
  struct row {
    const char* value;
    int limit;
  } rows[] = {{nullptr, 100}, {"5", 5}, {"0", 100}, {"-3", 100}, {"abc", 100}, {"7x", 100}, {"", 100}};
  for (const row& r : rows) {
    // A null value stands for an unset variable, which is a different case from the empty string
    // in the last row, though both give 100.
    if (r.value)
      setenv("QV_READ_REZUR_ERROR_LIMIT", r.value, 1);
    else
      unsetenv("QV_READ_REZUR_ERROR_LIMIT");
    EXPECT_EQ(rezur_error_limit(), r.limit) << (r.value ? r.value : "unset");
  }
  // This suite has no fixture to clear the variable, so a value left set would reach later tests.
  unsetenv("QV_READ_REZUR_ERROR_LIMIT");
}

// The checks build on each other: each switch changed below stays changed for the lines after it,
// so moving a line can change what it tests.
TEST(RezurLoopParts, MaskTestCombinesVisibilityClassTypeAndLayer) {
  reset_options();
  reset_masks();
  layer_mask[9] = 0;
  EXPECT_EQ(rezur_entity_wanted(1, GCO_POINT, 'm', 'y'), 1);
  EXPECT_EQ(rezur_entity_wanted(1, GCO_POINT, 'm', 'n'), 0);   // blanked
  EXPECT_EQ(rezur_entity_wanted(9, GCO_POINT, 'm', 'y'), 0);   // layer off
  EXPECT_EQ(rezur_entity_wanted(9, GCO_DESIGN, 'm', 'y'), 1);  // layer not tested
  EXPECT_EQ(rezur_entity_wanted(1, GCO_POINT, 'd', 'y'), 0);   // drawings off by default
  EXPECT_EQ(rezur_entity_wanted(1, GCO_DIMENSION2, 'm', 'y'), 0);
  EXPECT_EQ(rezur_entity_wanted(1, GCO_ESPACE, 'm', 'y'), 0);  // axis systems off by default
  EXPECT_EQ(rezur_entity_wanted(1, GCO_COMPLEX, 'm', 'y'), 1); // no switch of its own
  // Turning off the type's own switch is enough to refuse the point that passed in the first
  // check.
  entity_mask[MASK_POINT] = 0;
  EXPECT_EQ(rezur_entity_wanted(1, GCO_POINT, 'm', 'y'), 0);
  // With blanked entities allowed and drawings on, the conic below passes with class 'd' and
  // visibility 'n', two values that were each refused for a point above. The dimension refused in
  // class 'm' passes in class 'v'.
  read_options.read_blank = 1;
  entity_mask[MASK_DRAW] = 1;
  EXPECT_EQ(rezur_entity_wanted(1, GCO_CONIC, 'd', 'n'), 1);
  EXPECT_EQ(rezur_entity_wanted(1, GCO_DIMENSION2, 'v', 'y'), 1);
  // The view has a switch of its own on top of the drawing one: it is refused although MASK_DRAW
  // is still 1.
  entity_mask[MASK_VIEW] = 0;
  EXPECT_EQ(rezur_entity_wanted(1, GCO_VIEW, 'd', 'y'), 0);
  // Options and masks are global and this suite has no TearDown, so they are put back here.
  reset_options();
  reset_masks();
}

TEST_P(RezurLoop, WalkGoesDrawingRealmFramesThenModelWithTheirClasses) {
  const int p = prec();
  part pt;
  pt.precision = p;
  pt.model.push_back(part_header());
  entity a = point_entity(p, 1, 4);
  // Bit 3 of the flag word shows up as flag 'n' below and leaves the entity visible, unlike bit 2
  // on the next entity.
  a.flag_word = 1 << 3;
  entity b = point_entity(p, 2, 5);
  b.flag_word = 1 << 2;                       // blanked
  b.detail_word = 1 << 9;                     // view-dependent, with a view list
  // The first word of the view list, 7, is the owner expected for this entity; the second is not
  // looked at below.
  b.subs.push_back(words_sub(2752, {7, 8}));
  entity c = point_entity(p, 3);
  c.detail_word = 1 << 9;                     // view-dependent without a list
  pt.model = {part_header(), a, b, c};
  entity d1;
  d1.type = 102;
  d1.detail_word = 3;                         // drawing number 3
  entity d2 = point_entity(p, 4);
  pt.drawing = {d1, d2};
  pt.frames = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 0, -1, 0, 0, 0, 0, 1}};
  // Opens the part without reading it, so that the walk can be stepped by hand.
  loop_run r(pt, folder(), false);
  ASSERT_NE(r.opened, nullptr);
  const int base = first_drawing_number();
  const int frames = frame_base_number();
  std::vector<int> order;
  std::vector<rezur_entity_info> infos;
  rezur_entity_info info;
  // Each number returned is passed back in to get the next, until a result of 0 or less ends the
  // walk. Starting from 1 steps past the part header, so the first model entity in the list is 2.
  for (int n = next_rezur_entity(1, &info); n > 0; n = next_rezur_entity(n, &info)) {
    order.push_back(n);
    infos.push_back(info);
  }
  // Two drawing entities, two frames, then model entities 2 to 4. The infos checked below follow
  // this same order, so infos[4] is MIPTR 2.
  EXPECT_EQ(order, (std::vector<int>{base + 1, base + 2, frames, frames + 1, 2, 3, 4}));
  ASSERT_EQ(infos.size(), 7u);
  EXPECT_EQ(infos[0].gco_type, GCO_DRAWING);
  EXPECT_EQ(infos[0].entity_class, 'd');
  EXPECT_EQ(infos[0].owner, 3);
  // Being in the drawing realm does not by itself give class 'd': the point there has no detail
  // word set and is classed 'm'.
  EXPECT_EQ(infos[1].entity_class, 'm');
  EXPECT_EQ(infos[2].gco_type, GCO_ESPACE);
  EXPECT_EQ(infos[2].visible, 'n');
  EXPECT_EQ(infos[4].layer, 4);
  EXPECT_EQ(infos[4].flag, 'n');
  EXPECT_EQ(infos[4].visible, 'y');
  EXPECT_EQ(infos[5].entity_class, 'v');
  EXPECT_EQ(infos[5].owner, 7);
  EXPECT_EQ(infos[5].visible, 'n');
  // The view-dependent bit alone does not make class 'v'. Without a view list the entity falls
  // back to 'm' with owner 0.
  EXPECT_EQ(infos[6].entity_class, 'm');
  EXPECT_EQ(infos[6].owner, 0);
  // The drawing walk begins with the part header.
  entity_header* h = nullptr;
  // Starting from 0 gives the part header as number 1, and passing 1 back in goes on to the first
  // drawing entity. Each call hands over a header that the test has to free.
  ASSERT_EQ(next_drawing_realm_entity(0, &info, &h), 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->type, GCO_DESIGN);
  free_entity_header(&h);
  ASSERT_EQ(next_drawing_realm_entity(1, &info, &h), base + 1);
  EXPECT_EQ(h->realm, 'd');
  EXPECT_EQ(h->realm_id, 3);
  free_entity_header(&h);
}

TEST_P(RezurLoop, EntitiesTakeSlotsWithHeadersTagsAndLayerColours) {
  const int p = prec();
  part pt;
  pt.precision = p;
  entity h = part_header();
  // These words give layer 5 a colour and layer 6 none, which the colour checks below depend on.
  h.subs = {words_sub(4000, {8, 0x0489, 5, 300})};
  entity tagged = point_entity(p, 1, 5);
  tagged.name_words[0] = tag_word("PUM");
  tagged.name_words[1] = tag_word("P01");
  entity masked = point_entity(p, 2, 9);
  entity blanked = point_entity(p, 3, 6);
  blanked.flag_word = 1 << 2;
  pt.model = {h, tagged, point_entity(p, 4, 6), masked, blanked};
  // Has to be set before loop_run is built, because its constructor does the reading.
  layer_mask[9] = 0;
  loop_run r(pt, folder());
  // The result is the number of slots filled: part header, tagged point and the point on layer 6.
  // The entity on the switched-off layer and the blanked one leave no gap.
  ASSERT_EQ(r.result, 3) << run_log();
  EXPECT_EQ(r.block.count, 3);
  gco_slot* s = r.block.slots;
  // A slot's id is the MIPTR, counted from 1, while attributes and the log's gco id use the slot
  // index, counted from 0. MIPTR 2 is therefore slot 1.
  EXPECT_EQ(s[0].id, 1);
  ASSERT_NE(s[0].header, nullptr);
  EXPECT_EQ(s[0].header->type, GCO_DESIGN);
  EXPECT_DOUBLE_EQ(static_cast<gco::design*>(s[0].record)->unit_factor, 1.0);
  EXPECT_DOUBLE_EQ(run_options.units_factor, 1.0);
  EXPECT_EQ(s[1].id, 2);
  EXPECT_EQ(s[1].header->type, GCO_POINT);
  EXPECT_EQ(s[1].header->layer, 5);
  EXPECT_EQ(s[1].header->realm, 'm');
  EXPECT_EQ(s[1].header->status_flag, 'y');
  EXPECT_EQ(s[2].id, 3);
  std::string tag;
  ASSERT_EQ(get_tag_attr(&r.block, 1, tag), 0);
  EXPECT_EQ(tag, "PUMP01");
  int32_t system = 0, colour = 0;
  ASSERT_EQ(get_colour_attr(&r.block, 1, &system, &colour), 0);
  double rgb[3];
  palette0_to_rgb(1, rgb);
  EXPECT_EQ(system, 100);
  // Red, green and blue are packed into one integer, each scaled to 255 and cut down, not rounded.
  // Pure red would be 255 * 65536 = 16711680.
  EXPECT_EQ(colour, static_cast<int>(255 * rgb[0]) * 65536 + static_cast<int>(255 * rgb[1]) * 256 +
                        static_cast<int>(255 * rgb[2]));
  EXPECT_NE(get_colour_attr(&r.block, 2, &system, &colour), 0);  // layer 6 has no colour
  const std::string text = run_log();
  EXPECT_NE(text.find("design entity miptr 1 gco id 0 layer 0 read\n"), std::string::npos) << text;
  EXPECT_NE(text.find("point entity miptr 2 tag PUMP01 gco id 1 layer 5 read\n"), std::string::npos);
  // An entity without a tag leaves two spaces after its MIPTR, where the tag text would stand.
  EXPECT_NE(text.find("point entity miptr 3  gco id 2 layer 6 read\n"), std::string::npos);
  EXPECT_EQ(run_status.read_status, 0);
}

TEST_P(RezurLoop, ReadErrorsAreCountedAndThePassEndsPastTheLimit) {
  const int p = prec();
  part pt;
  pt.precision = p;
  pt.model = {part_header()};
  // Four entries of type 81 at MIPTR 2 to 5. With the variable set below each one fails to read,
  // and the good point after them is MIPTR 6.
  for (int k = 0; k < 4; ++k) pt.model.push_back(point_entity(p, k, 1, 81));
  pt.model.push_back(point_entity(p, 9, 1, 2));
  setenv("QV_IGNORE_CNODES", "1", 1);
  {
    loop_run r(pt, folder());
    // Four errors are under the default limit of 100, so the loop goes on and still fills slots
    // for the header and the last point. The errors show in read_status, not in the result.
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(run_status.read_status, 1);
    const std::string text = run_log();
    for (int n = 2; n <= 5; ++n)
      EXPECT_NE(text.find("Error on read - point entity miptr " + std::to_string(n) + "\n"), std::string::npos);
    EXPECT_NE(text.find("point entity miptr 6  gco id 1 layer 1 read\n"), std::string::npos);
  }
  // The limit itself is allowed: three errors end the loop at limit 2, two do not.
  setenv("QV_READ_REZUR_ERROR_LIMIT", "2", 1);
  // The message about too many errors goes to standard output and not just to the log, so it has
  // to be captured there. Each capture must be fetched before the next one starts.
  testing::internal::CaptureStdout();
  {
    loop_run r(pt, dir.file("second"));
    EXPECT_EQ(r.result, -1);
  }
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_NE(screen.find("  Too many part access errors - terminating\n"), std::string::npos);
  EXPECT_EQ(run_log().find("Error on read - point entity miptr 6"), std::string::npos);
  // Removes two of the four failing entries. Left are the header, two failures and the good point,
  // which is exactly the limit of 2.
  pt.model.erase(pt.model.begin() + 3, pt.model.begin() + 5);
  testing::internal::CaptureStdout();
  {
    loop_run r(pt, dir.file("third"));
    EXPECT_EQ(r.result, 2);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("Too many"), std::string::npos);
}

TEST_P(RezurLoop, APartHeaderThatCannotBeOpenedReadsNothing) {
  part pt;
  pt.precision = prec();
  entity bad = part_header();
  bad.record_number = 7;  // the record names another entity
  pt.model = {bad, point_entity(prec(), 1)};
  loop_run r(pt, folder());
  EXPECT_EQ(r.result, -1);
  EXPECT_NE(run_log().find("Error in accessing cadds design entity\n"), std::string::npos);
  // The slots exist because the block was grown before the read; a failed part header leaves the
  // first one unfilled.
  EXPECT_EQ(r.block.slots[0].header, nullptr);
}

TEST_P(RezurLoop, FrameRecordsAndUnreadTypesMakeNoSlots) {
  const int p = prec();
  part pt;
  pt.precision = p;
  entity complex;
  complex.type = 7;  // GCO complex: no reader
  entity solid;
  solid.type = 91;
  // The position in the list gives the MIPTR: header 1, complex 2, solid 3, point 4.
  pt.model = {part_header(), complex, solid, point_entity(p, 1)};
  pt.frames = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
  loop_run r(pt, folder());
  // The solid is refused by its reader (not in this build) and counted twice.
  EXPECT_EQ(r.result, 2);
  // Skipped entries do not use up slots, so the point with MIPTR 4 comes straight after the
  // header.
  EXPECT_EQ(r.block.slots[1].id, 4);
  const std::string text = run_log();
  EXPECT_NE(text.find("Error on read - solid entity miptr 3\n"), std::string::npos);
  EXPECT_NE(text.find("Error on read of faces for solid entity miptr 3\n"), std::string::npos);
}

// An entry of a type the reader does not know is dropped with a warning naming it; the
// records the reader knows by other routes (mass properties, drawing header, view lists)
// and known types without a reader are dropped quietly. None of it is an error.
TEST_P(RezurLoop, EntriesOfUnknownTypesAreDroppedWithAWarning) {
  part pt;
  pt.precision = prec();
  pt.model = {part_header()};
  // These become MIPTR 2 to 7 in this order. The first and the last are the unknown types that
  // warn; the four between them, MIPTR 3 to 6, must stay quiet.
  for (int type : {99, 7, 75, 100, 103, 0}) {
    entity e;
    e.type = type;
    pt.model.push_back(e);
  }
  pt.model.push_back(point_entity(prec(), 1));
  loop_run r(pt, folder());
  EXPECT_EQ(r.result, 2);
  EXPECT_EQ(r.block.slots[1].id, 8);
  const std::string text = run_log();
  EXPECT_NE(text.find("Warning - unknown entity type 99 miptr 2 ignored\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Warning - unknown entity type 0 miptr 7 ignored\n"), std::string::npos) << text;
  for (int miptr = 3; miptr <= 6; ++miptr)
    EXPECT_EQ(text.find("miptr " + std::to_string(miptr) + " ignored"), std::string::npos) << miptr;
  EXPECT_EQ(run_status.read_status, 0);
  // The warning is written to the log without raising the run's warning status.
  EXPECT_EQ(run_status.read_warning, 0);
}

TEST(RezurLoopParts, RelationMembersBecomeSlotsAndUnknownOnesAreDropped) {
  gco_block b;
  grow_gco_block(&b, 4);
  b.count = 4;
  b.slots[0].id = 5;
  b.slots[1].id = 7;
  // MIPTRs, not slot indices: 5 and 7 belong to slots 0 and 1, and no slot has id 9.
  const int32_t members[] = {5, 9, 7};
  for (int k : {2, 3}) {
    b.slots[k].id = 20 + k;
    b.slots[k].header = create_entity_header(600, 18, 1, 'm', 'y', 'y', 'g');
    b.slots[k].record = create_detail(2700, 3, members);
  }
  // This attribute marks the members of slot 2 as MIPTRs still to be resolved. Slot 3 is built the
  // same way without it and must keep its list.
  add_text_attribute_k_u(&b, 2, 6032009, "RELATION_DATA", "MIPTR", 'k');
  EXPECT_EQ(resolve_relation_members(&b), 0);
  auto* d = static_cast<gco::detail*>(b.slots[2].record);
  // 5 becomes slot 0, 9 is dropped and 7 moves up as slot 1, so the count falls from 3 to 2. A
  // missing member is not an error.
  ASSERT_EQ(d->num_ents, 2);
  EXPECT_EQ(d->ent_ids[0], 0);
  EXPECT_EQ(d->ent_ids[1], 1);
  auto* untouched = static_cast<gco::detail*>(b.slots[3].record);
  EXPECT_EQ(untouched->num_ents, 3);
  EXPECT_EQ(untouched->ent_ids[1], 9);
  for (int k : {2, 3}) {
    free_detail(reinterpret_cast<gco::detail**>(&b.slots[k].record));
    free_entity_header(&b.slots[k].header);
  }
  free_gco_block(&b);
}

TEST(RezurLoopParts, EdgeCurvesPointBackAtTheirEdge) {
  gco_block b;
  grow_gco_block(&b, 3);
  b.count = 3;
  b.slots[0].id = 1;
  b.slots[1].id = 2;
  b.slots[1].header = create_entity_header(600, GCO_EDGE, 1, 'm', 'y', 'y', 'n');
  auto* e = new gco::edge();
  // A slot index: the edge names slot 0 as its curve.
  e->curvid = 0;
  b.slots[1].record = e;
  b.slots[2].id = 3;
  b.slots[2].header = create_entity_header(600, GCO_EDGE, 1, 'm', 'y', 'y', 'n');
  auto* far = new gco::edge();
  far->curvid = 99;  // outside the block: nothing to link
  b.slots[2].record = far;
  EXPECT_EQ(link_edge_curves(&b), 0);
  // The link back is the edge's slot index, 1, and not its id, 2.
  EXPECT_EQ(b.slots[0].second_id, 1);
  delete e;
  delete far;
  // The edges were made with new and deleted just above, so the pointers are cleared before the
  // block is freed, or it could reach freed memory.
  b.slots[1].record = b.slots[2].record = nullptr;
  free_entity_header(&b.slots[1].header);
  free_entity_header(&b.slots[2].header);
  free_gco_block(&b);
}

// A figure instance gives its detail in the detail pass and its ditto in the last pass,
// both with the instance's MIPTR as slot id; a relation's members become slots.
TEST_P(RezurLoop, FigureDetailAndDittoShareTheirMiptrAndRelationsResolve) {
  const int p = prec();
  part pt;
  pt.precision = p;
  entity fig;
  fig.type = 80;
  fig.layer = 4;
  // The text gives the detail its tag, the 224 sub holds a quarter-turn rotation and the 1056 sub
  // the position (5, 6, 7), whose x is checked in the ditto.
  fig.subs = {text_sub("PUMP", p), reals_sub(64, {1.0}, p), reals_sub(224, {0, 1, 0, -1, 0, 0, 0, 0, 1}, p),
              reals_sub(1056, {5, 6, 7}, p)};
  entity rel;
  rel.type = 87;
  // Members by MIPTR: the point 3, the figure 2, and 9, which is not in the part.
  rel.subs = {entity_list_sub(1, 0, {3, 2, 9}, p)};
  pt.model = {part_header(), fig, point_entity(p, 1), rel};
  read_options.fig_read = 1;
  loop_run r(pt, folder());
  // Five slots from four entities, since the figure fills two: header, detail, ditto, point,
  // relation.
  ASSERT_EQ(r.result, 5) << run_log();
  gco_slot* s = r.block.slots;
  ASSERT_NE(s[1].header, nullptr);
  EXPECT_EQ(s[1].id, 2);
  EXPECT_EQ(s[1].header->type, GCO_DETAIL);
  EXPECT_EQ(s[1].header->subordinate, 'g');
  std::string text;
  ASSERT_EQ(get_tag_attr(&r.block, 1, text), 0);
  EXPECT_EQ(text, "PUMP");
  ASSERT_EQ(get_text_attribute(&r.block, 1, 21002, text), 0);
  EXPECT_EQ(text, "pump");
  ASSERT_NE(s[2].header, nullptr);
  EXPECT_EQ(s[2].id, 2);
  EXPECT_EQ(s[2].header->type, GCO_DITTO);
  EXPECT_EQ(s[3].id, 3);
  EXPECT_EQ(s[3].header->type, GCO_POINT);
  auto* ditto = static_cast<gco::ditto*>(s[2].record);
  ASSERT_NE(ditto, nullptr);
  // Refers to the detail by its slot index 1; the shared MIPTR 2 could not tell the detail from
  // the ditto.
  EXPECT_EQ(ditto->detail_id, 1);
  EXPECT_DOUBLE_EQ(ditto->transform[9], 5.0);
  EXPECT_EQ(s[4].header->type, 18);
  EXPECT_EQ(s[4].header->subordinate, 'g');
  // The mark that the members came as MIPTRs is still there after they have been resolved.
  ASSERT_EQ(get_text_attribute(&r.block, 4, 6032009, text), 0);
  EXPECT_EQ(text, "MIPTR");
  auto* d = static_cast<gco::detail*>(s[4].record);
  ASSERT_EQ(d->num_ents, 2);  // 9 has no slot
  EXPECT_EQ(d->ent_ids[0], 3);
  EXPECT_EQ(d->ent_ids[1], 1);  // the first slot with id 2: the detail
  const std::string t = run_log();
  EXPECT_NE(t.find("detail entity miptr 2 tag PUMP gco id 1 layer 4 read\n"), std::string::npos) << t;
  EXPECT_NE(t.find("ditto entity miptr 2  gco id 2 layer 4 read\n"), std::string::npos);
  EXPECT_NE(t.find("relation entity miptr 4  gco id 4 layer 1 read\n"), std::string::npos);
}

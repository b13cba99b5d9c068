// Figure and relation records, the routed-system sub-record decoders, the header values of
// an entity and the NFIG report line, on fixture parts of both precisions.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/rezur/figures/nfig_reports.h"
#include "dbio/src/rezur/read/rezur_figure_records.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/tests/support/figure_reports.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/figure_records.h"
#include "testsupport/rezur/geometry_records.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;

namespace {

using rezur_test::contents;

// Every test in this fixture runs twice, with prec() 1 for a single-precision part and 2 for a
// double-precision one. The readers work on process-wide state (options, progress log, current
// record, property names), so both SetUp and TearDown clear it; otherwise a run could see what the
// one before it left behind.
class RezurFigureRecords : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_rezur_record_layer();
    rezur_property_defs = {};
    // The two map variables are removed so that a value from the caller's shell can't change a
    // result: FigureDetailMadeOrNot expects the message that QV_PATTERN_MAP_FILE is not set.
    unsetenv("QV_PATTERN_MAP_FILE");
    unsetenv("QV_EXTREF_MAP_FILE");
    // The name has to be set after reset_progress_log and ahead of the open, so that the log lands
    // in this test's scratch folder, where log() reads it back.
    progress_log.name = dir.file("progress.log");
    ASSERT_EQ(open_progress_file(), 0);
  }
  void TearDown() override {
    // NfigReportLine and RelationMembers end with their temporary report still open and leave the
    // closing to this call. It also runs after an ASSERT has cut a test short.
    rezur_test::close_figure_reports();
    rezur_property_defs = {};
    reset_progress_log();
    reset_rezur_record_layer();
  }
  int prec() const { return GetParam(); }
  std::string folder() const { return dir.file("part"); }
  // The flush is needed because the text is read back through the file's path, and lines still in
  // the stream's buffer would be missing. The log grows through a whole test, so a find on it also
  // matches text from earlier steps.
  std::string log() {
    std::fflush(progress_log.file);
    return testsupport::read_file(dir.file("progress.log"));
  }
  testsupport::scratch_dir dir;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurFigureRecords, ::testing::Values(1, 2),
                         testsupport::precision_name);

// The CNODE word: two bits of IO direction, four three-bit connection directions capped at
// 1026; bytes 4 and 8 only when the sub-record reaches them.
TEST_P(RezurFigureRecords, CnodeDirections) {
  const int p = prec();
  // Packs the fields from the low end: IO 1 in bits 0-1, then 2, 7, 5 and 0 in three bits each
  // from bit 2 up. The expected codes are 1011 plus the IO value (1 gives 1012, 3 gives 1014) and
  // 1021 plus the direction: 2 gives 1023, 0 gives 1021, while 7 would give 1028 and is held at
  // 1026.
  const int w = 1 | (2 << 2) | (7 << 5) | (5 << 8) | (0 << 11);
  // The words are two bytes wide in both precisions, so index 2 is byte 4 and index 4 is byte 8.
  // The three sub-records hold one, five and three words: neither value, both (33 and 57), and
  // byte 4 alone (-4).
  part pt = one_entity_part(p, 2, {words_sub(128, {0x0003}), words_sub(128, {w, 0, 33, 0, 57}),
                                   words_sub(128, {w, 0, -4})});
  open_entity e(pt, folder(), 2);
  ASSERT_TRUE(e.ok);
  int io = 0, conn[4], v4 = 0, parent = 0;
  // With 1 as first argument each call moves on to the next 128 sub-record. The order of the calls
  // therefore has to follow the order in the part, and the fourth call finds none left.
  ASSERT_EQ(decode_cnode_directions(1, &io, conn, &v4, &parent), 0);
  EXPECT_EQ(io, 1014);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(conn[k], 1021);
  EXPECT_EQ(v4, -1);
  EXPECT_EQ(parent, -1);

  ASSERT_EQ(decode_cnode_directions(1, &io, conn, &v4, &parent), 0);
  EXPECT_EQ(io, 1012);
  EXPECT_EQ(conn[0], 1023);
  EXPECT_EQ(conn[1], 1026);
  EXPECT_EQ(conn[2], 1026);
  EXPECT_EQ(conn[3], 1021);
  EXPECT_EQ(v4, 33);
  EXPECT_EQ(parent, 57);

  ASSERT_EQ(decode_cnode_directions(1, &io, conn, &v4, &parent), 0);
  EXPECT_EQ(v4, -4);
  EXPECT_EQ(parent, -1) << "three words do not reach byte 8";

  // A failed read does not keep the old outputs: 1012, 1026 and the rest are overwritten with -1.
  EXPECT_EQ(decode_cnode_directions(1, &io, conn, &v4, &parent), -1);
  EXPECT_EQ(io, -1);
  EXPECT_EQ(conn[2], -1);
  EXPECT_EQ(parent, -1);
}

// Covers three readers on one entity: the 672 lists, the 704 pairs and the 544 pairs. The pair
// readers differ in what they report for a missing second value, so the expectations of one can't
// be carried over to the other.
TEST_P(RezurFigureRecords, NlineListsAndPairs) {
  const int p = prec();
  part pt = one_entity_part(
      p, 3,
      {words_sub(672, {5, 0, 12, -1, 7, 3}), words_sub(672, {4, -2}), value_pair_sub(704, {0, 57}, p),
       value_pair_sub(704, {31}, p), value_pair_sub(544, {1}, p), value_pair_sub(544, {40, 41}, p)});
  open_entity e(pt, folder(), 2);
  ASSERT_TRUE(e.ok);
  std::vector<int> list;
  ASSERT_EQ(read_cnode_nline_list(1, list), 0);
  // The list comes back in descending order without 0 and -1: 5, 0, 12, -1, 7, 3 gives 12, 7, 5,
  // 3. The 0 in second place doesn't cut off the values stored behind it.
  EXPECT_EQ(list, (std::vector<int>{12, 7, 5, 3}));
  ASSERT_EQ(read_cnode_nline_list(1, list), 0);
  EXPECT_EQ(list, (std::vector<int>{4, -2})) << "only 0 and -1 end the list";
  // No third 672 is left, and the failed call empties the list instead of leaving 4 and -2 in it.
  EXPECT_EQ(read_cnode_nline_list(1, list), -1);
  EXPECT_TRUE(list.empty());

  int found = 0, length = 0, status = 0;
  // The -1 sends the search back to the front of the entity. It is called ahead of each group of
  // pair reads, so that these don't depend on where the failed read before them left the search.
  ASSERT_EQ(rd_find_record_4x(-1, &found, &length, &status), 0);
  int a = 0, b = 0;
  ASSERT_EQ(read_nline_cnode_pair(1, &a, &b), 0);
  // In a 704 pair 0 is an ordinary value and is kept, while a second value that isn't stored is
  // reported as -1, as the pair with only 31 shows.
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 57);
  ASSERT_EQ(read_nline_cnode_pair(1, &a, &b), 0);
  EXPECT_EQ(a, 31);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(read_nline_cnode_pair(1, &a, &b), -1);
  EXPECT_EQ(a, -1);

  ASSERT_EQ(rd_find_record_4x(-1, &found, &length, &status), 0);
  ASSERT_EQ(read_nline_ntext_pair(1, &a, &b), 0);
  // The same stored 1 is read differently by precision: double precision keeps it, single
  // precision turns it into -1. The missing second value is 0 here, not the -1 of the 704 reader,
  // yet a 544 that can't be found sets both outputs to -1.
  EXPECT_EQ(a, p == 2 ? 1 : -1) << "a single-precision 1 means none";
  EXPECT_EQ(b, 0);
  ASSERT_EQ(read_nline_ntext_pair(1, &a, &b), 0);
  EXPECT_EQ(a, 40);
  EXPECT_EQ(b, 41);
  EXPECT_EQ(read_nline_ntext_pair(1, &a, &b), -1);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
}

// A 32-bit CNODE number past 65535 survives in a double-precision part.
TEST(RezurFigureRecordsDouble, CnodePairIsThirtyTwoBit) {
  testsupport::scratch_dir dir;
  reset_rezur_record_layer();
  part pt = one_entity_part(2, 3, {value_pair_sub(704, {70000, -1}, 2)});
  open_entity e(pt, dir.file("part"), 2);
  ASSERT_TRUE(e.ok);
  int a = 0, b = 0;
  ASSERT_EQ(read_nline_cnode_pair(1, &a, &b), 0);
  EXPECT_EQ(a, 70000);
  EXPECT_EQ(b, -1);
}

TEST_P(RezurFigureRecords, ColourNumberFromTheFirstColourSubrecord) {
  const int p = prec();
  // Four 96 sub-records in the order they are tried: the first starts with 16387 and not 6, the
  // second has the 6 but no number after it, the third gives -12, and the fourth would give 3 if
  // the search went on too far.
  part pt = one_entity_part(p, 2, {words_sub(96, {16387, 0, 500}), words_sub(96, {6}),
                                   words_sub(96, {6, -12}), words_sub(96, {6, 3})});
  {
    // The inner block closes this part before the second one is opened. In the second part no 96
    // starts with 6, and the reader then returns -1 and sets the colour to 0, so the 99 doesn't
    // survive.
    open_entity e(pt, folder(), 2);
    ASSERT_TRUE(e.ok);
    int colour = 99;
    ASSERT_EQ(read_entity_colour_number(&colour), 0);
    EXPECT_EQ(colour, -12);
  }
  part none = one_entity_part(p, 2, {words_sub(96, {16387, 0, 500})});
  open_entity e(none, dir.file("none"), 2);
  ASSERT_TRUE(e.ok);
  int colour = 99;
  EXPECT_EQ(read_entity_colour_number(&colour), -1);
  EXPECT_EQ(colour, 0);
}

// Builds a part with one entity for each way classify_rezur_entity can decide, then compares its
// outputs row by row. Entity numbers follow the order of the pushes: the header is 1, the first
// add makes 2 and the last makes 7, so an entity inserted in between shifts every row behind it.
TEST_P(RezurFigureRecords, HeaderValuesOfEachClass) {
  const int p = prec();
  part pt;
  pt.precision = p;
  pt.model.push_back(part_header());
  tag_words("HDR", pt.model[0].name_words);
  auto add = [&](int type, int layer, int flag_word, int detail_word, std::vector<sub_record> subs,
                 const char* tag) {
    entity e;
    e.type = type;
    e.layer = layer;
    e.flag_word = flag_word;
    e.detail_word = detail_word;
    e.subs = std::move(subs);
    tag_words(tag, e.name_words);
    pt.model.push_back(e);
  };
  add(86, 7, 1 << 2, 0, {}, "NT1");                                // 2: blanked text
  add(5, 3, 1 << 3, 3, {}, "");                                    // 3: detail realm 3
  // Bit 9 of the detail word marks the entity as view-dependent. Its realm is then the first value
  // of the 2752 list, so {12, 14} must give class 'v' and realm 12.
  add(2, 4, 0, 1 << 9, {words_sub(2752, {12, 14})}, "P");          // 4: view-dependent
  add(33, 5, 0, 0, {}, "");                                        // 5: dimension
  add(200, 6, 0, 0, {}, "");                                       // 6: not read by type
  add(3, 8, 0, 1 << 9, {words_sub(96, {6, 1})}, "");               // 7: no view list
  ASSERT_EQ(write_part_folder(folder(), build_pd(pt)), 0);
  rezur_part* opened = nullptr;
  ASSERT_EQ(open_rezur_part(folder().c_str(), &opened), 0);
  set_current_rezur_part(opened);

  struct row {
    int miptr, result, type, layer;
    char cls;
    int realm;
    char flag, visible;
    const char* tag;
  };
  // Numbers 0 and 1 both give the header values with result 1, but only 1 has the tag HDR. Type
  // 200 isn't refused: it returns 0 with type 0, and its layer 6 is still filled in.
  const row rows[] = {
      {1, 1, 13, 0, 'm', 0, 'n', 'n', "HDR"}, {0, 1, 13, 0, 'm', 0, 'n', 'n', ""},
      {2, 0, 4, 7, 'm', 0, 'y', 'n', "NT1"},  {3, 0, 2, 3, 'd', 3, 'n', 'y', ""},
      {4, 0, 1, 4, 'v', 12, 'y', 'y', "P"},   {5, 0, 37, 5, 'm', 0, 'y', 'y', ""},
      {6, 0, 0, 6, 'm', 0, 'y', 'y', ""},
  };
  for (const row& r : rows) {
    // The start values occur in no expected row, so an output that the call forgets to write shows
    // up as a mismatch.
    int type = -9, layer = -9, realm = -9;
    char cls = '?', flag = '?', visible = '?', grouping = '?';
    std::string tag = "old";
    ASSERT_EQ(classify_rezur_entity(r.miptr, &type, &layer, &cls, &realm, &flag, &visible, &grouping, tag),
              r.result)
        << r.miptr;
    EXPECT_EQ(type, r.type) << r.miptr;
    EXPECT_EQ(layer, r.layer) << r.miptr;
    EXPECT_EQ(cls, r.cls) << r.miptr;
    EXPECT_EQ(realm, r.realm) << r.miptr;
    EXPECT_EQ(flag, r.flag) << r.miptr;
    EXPECT_EQ(visible, r.visible) << r.miptr;
    EXPECT_EQ(grouping, 'n') << r.miptr;
    EXPECT_EQ(tag, r.tag) << r.miptr;
  }
  int type = -9, layer = -9, realm = -9;
  char cls = '?', flag = '?', visible = '?', grouping = '?';
  std::string tag = "old";
  // The number is asked for at run time, since frames are numbered from a base and not at a fixed
  // place. Type, class and both flags are checked here, but not layer or realm.
  ASSERT_EQ(classify_rezur_entity(frame_base_number(), &type, &layer, &cls, &realm, &flag, &visible,
                                  &grouping, tag),
            0);
  EXPECT_EQ(type, 16);
  EXPECT_EQ(cls, 'm');
  EXPECT_EQ(flag, 'n');
  EXPECT_EQ(visible, 'n');
  // A view-dependent entity without a view list, and numbers that are no entity, fail
  // with the outputs as they were.
  for (int n : {7, -5}) {
    // Type and tag are set again before each call because the frame call above has overwritten
    // them; only then does finding them unchanged prove that the failed call wrote nothing.
    type = -9;
    tag = "old";
    EXPECT_EQ(classify_rezur_entity(n, &type, &layer, &cls, &realm, &flag, &visible, &grouping, tag), -1) << n;
    EXPECT_EQ(type, -9);
    EXPECT_EQ(tag, "old");
  }
  // The current part is cleared before the part is freed, so that the global never points at
  // released memory. The descriptor is closed while opened->fd can still be read.
  set_current_rezur_part(nullptr);
  ::close(opened->fd);
  free_rezur_part(&opened);
}

TEST_P(RezurFigureRecords, FigureDetailMadeOrNot) {
  const int p = prec();
  struct row {
    const char* what;
    int list_code;  // 0: no list
    int kwq, single_draw, routed_grouping, mapping;
    bool detail;
    const char* logged;
  };
  // Each row returns 0, with or without a detail, so callers have to look at the pointer. A 0xD000
  // list suppresses the detail unless routed_grouping or single_draw is on, kwq suppresses it in
  // spite of routed_grouping but not in spite of single_draw, and the 0x9FFF marker wins over
  // both.
  const row rows[] = {
      {"plain figure", 0, 0, 0, 0, 0, true, nullptr},
      {"extended, unmapped, no grouping", 0xD000, 0, 0, 0, 0, false, nullptr},
      {"extended with routed grouping", 0xD000, 0, 0, 1, 0, true, nullptr},
      {"extended with single_draw", 0xD000, 1, 1, 0, 0, true, nullptr},
      {"extended with kwq", 0xD000, 1, 0, 1, 0, false, "Detail 'PUMP' is an Extended Nfig - not required\n"},
      {"extended, mapping without a map", 0xD000, 0, 0, 0, 1, false,
       "QV_PATTERN_MAP_FILE not set - no mapping definitions available\n"},
      {"no-entity marker", 0x9FFF, 0, 1, 1, 0, false, nullptr},
  };
  int k = 0;
  for (const row& r : rows) {
    // The 0x9FFE list is in every row, also in the plain figure that does give a detail, so this
    // list alone doesn't make a figure extended.
    std::vector<sub_record> subs = {text_sub("PUMP", p), entity_list_sub(0x9FFE, 0, {4}, p)};
    if (r.list_code) subs.push_back(entity_list_sub(r.list_code, 0, {5, 6}, p));
    part pt = one_entity_part(p, 80, subs);
    open_entity e(pt, dir.file("part" + std::to_string(k++)), 2);
    ASSERT_TRUE(e.ok);
    // All four options are assigned for each row, so nothing carries over from the row before.
    read_options.kwq = r.kwq;
    read_options.single_draw = r.single_draw;
    read_options.routed_grouping = r.routed_grouping;
    read_options.figure_mapping = r.mapping;
    // The pointer starts non-null but points at nothing, so a row without a detail passes only if
    // the reader itself stores null.
    gco::detail* d = reinterpret_cast<gco::detail*>(1);
    std::string name;
    ASSERT_EQ(read_figure_detail(&d, name), 0) << r.what;
    EXPECT_EQ(name, "PUMP");
    EXPECT_EQ(d != nullptr, r.detail) << r.what;
    if (d) {
      EXPECT_EQ(d->rec_type, 35);
      EXPECT_EQ(d->num_ents, 0);
      free_detail(&d);
    }
    if (r.logged) {
      EXPECT_NE(log().find(r.logged), std::string::npos) << r.what;
    }
  }
  // Without a name the record is refused.
  part unnamed = one_entity_part(p, 80, {entity_list_sub(0xD000, 0, {5}, p)});
  // The options of the last row still stand, with routed_grouping and single_draw on. The 0xD000
  // list would not suppress a detail then, and the -1 comes from the missing name. The old name is
  // cleared as well.
  open_entity e(unnamed, dir.file("unnamed"), 2);
  ASSERT_TRUE(e.ok);
  gco::detail* d = nullptr;
  std::string name = "old";
  EXPECT_EQ(read_figure_detail(&d, name), -1);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(name, "");
}

// Orientation rows (0,1,0), (-1,0,0), (0,0,1): the ditto's matrix is their transpose, so
// every point maps to R p + origin, times nothing else.
TEST_P(RezurFigureRecords, FigureInstancePlacement) {
  const int p = prec();
  const std::vector<double> rows = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  part pt = one_entity_part(p, 83, figure_instance_subs("VALVE", 2.5, rows, {10, 20, 30}, p));
  open_entity e(pt, folder(), 2);
  ASSERT_TRUE(e.ok);
  gco::ditto* d = nullptr;
  std::string name;
  ASSERT_EQ(read_figure_instance(&d, name), 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(name, "VALVE");
  EXPECT_EQ(d->detail_id, 0);
  EXPECT_DOUBLE_EQ(d->scale, 2.5);
  const double expect_m[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(d->transform[k], expect_m[k]) << k;
  const double samples[][3] = {{1, 2, 3}, {-4, 0.5, 7}, {0, 0, 0}};
  for (const auto& s : samples) {
    double mapped[3];
    // Point times matrix with the point as a row, then the origin from entries 9 to 11. For (1, 2,
    // 3) the rotation gives (2, -1, 3) and the origin makes it (12, 19, 33). The scale 2.5 has no
    // part in this; it is kept in its own field.
    for (int j = 0; j < 3; ++j)
      mapped[j] = s[0] * d->transform[j] + s[1] * d->transform[3 + j] + s[2] * d->transform[6 + j] +
                  d->transform[9 + j];
    // R p + origin with R's rows as read.
    const double want[3] = {s[1] + 10, -s[0] + 20, s[2] + 30};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(mapped[j], want[j], 1e-12);
  }
  free_ditto(&d);

  // The same open entity is read a second time without a search back to its front, so the reader
  // can't depend on where the previous read stopped. Name and origin are found again, and only the
  // scale changes.
  read_options.qolta = 1;
  ASSERT_EQ(read_figure_instance(&d, name), 0);
  ASSERT_NE(d, nullptr);
  EXPECT_DOUBLE_EQ(d->scale, 1.0) << "qolta_fig places figures unscaled";
  free_ditto(&d);
}

// Separates refusal from skipping: a missing origin or name returns -1, while a marker or an
// extended figure returns 0 with no ditto. The marker row has routed_grouping on, which shows that
// grouping doesn't override the marker.
TEST_P(RezurFigureRecords, FigureInstanceDefaultsAndRefusals) {
  const int p = prec();
  struct row {
    const char* what;
    std::vector<sub_record> subs;
    int routed_grouping;
    int result;
    bool ditto;
  };
  const row rows[] = {
      {"no scale, no orientation", {text_sub("F", p), reals_sub(1056, {1, 2, 3}, p)}, 0, 0, true},
      {"no origin", {text_sub("F", p), reals_sub(64, {2}, p)}, 0, -1, false},
      {"no name", {reals_sub(1056, {1, 2, 3}, p)}, 0, -1, false},
      {"marker", {text_sub("F", p), reals_sub(1056, {1, 2, 3}, p), entity_list_sub(0x9FFF, 0, {}, p)}, 1, 0, false},
      {"extended, no grouping", {text_sub("F", p), reals_sub(1056, {1, 2, 3}, p), entity_list_sub(0xD000, 0, {9}, p)}, 0, 0, false},
      {"extended, grouping", {text_sub("F", p), reals_sub(1056, {1, 2, 3}, p), entity_list_sub(0xD000, 0, {9}, p)}, 1, 0, true},
  };
  int k = 0;
  for (const row& r : rows) {
    part pt = one_entity_part(p, 83, r.subs);
    open_entity e(pt, dir.file("part" + std::to_string(k++)), 2);
    ASSERT_TRUE(e.ok);
    read_options.routed_grouping = r.routed_grouping;
    gco::ditto* d = nullptr;
    std::string name;
    EXPECT_EQ(read_figure_instance(&d, name), r.result) << r.what;
    EXPECT_EQ(d != nullptr, r.ditto) << r.what;
    // k was already raised when the folder name was made, so 1 means the first row, the one with
    // neither scale nor orientation. It must get scale 1, the identity and the origin, whose z of
    // 3 is entry 11.
    if (d && k == 1) {
      EXPECT_DOUBLE_EQ(d->scale, 1.0);
      const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
      for (int j = 0; j < 9; ++j) EXPECT_DOUBLE_EQ(d->transform[j], identity[j]);
      EXPECT_DOUBLE_EQ(d->transform[11], 3.0);
    }
    free_ditto(&d);
  }
}

TEST_P(RezurFigureRecords, NfigReportLine) {
  const int p = prec();
  // Codes and names belong together by index: 42 is WEIGHT, 50 is LEN. The entity also carries
  // property 99, which has no entry here and must be missing from the line.
  rezur_property_defs.codes = {42, 50, 47108};
  rezur_property_defs.names = {"WEIGHT", "LEN", "STOCKNO"};
  part pt;
  pt.precision = p;
  pt.model.push_back(part_header());
  entity inst;
  inst.type = 83;
  inst.layer = 9;
  inst.subs = {text_sub("PUMP", p),
               int_property_sub(42, {3, 4}),
               int_property_sub(99, {1}),
               real_property_sub(50, {1.5}, p),
               text_property_sub(47108, "AB\"C", p),
               reals_sub(1056, {0, 0, 0}, p),
               entity_list_sub(0xD000, 0, {5, 0, 7}, p),
               entity_list_sub(0x9FFE, 0, {12}, p),
               entity_list_sub(1, 0, {44}, p)};
  pt.model.push_back(inst);
  // The table starts at entity 1, so 777, the second value, belongs to entity 2, the instance
  // pushed after the header.
  pt.uid_table = 1;
  pt.uid_first = 1;
  pt.uid_values = {0, 777};
  open_entity e(pt, folder(), 2);
  ASSERT_TRUE(e.ok);
  nfig_report_file = std::tmpfile();
  ASSERT_NE(nfig_report_file, nullptr);
  std::string name;
  ASSERT_EQ(write_nfig_report_line(name, 100, 2), 0);
  EXPECT_EQ(name, "PUMP");
  // The integers are joined by a comma, the real has six decimals, and the quote inside AB"C
  // becomes a space, which keeps the quoted field whole. In the 0xD000 list 5, 0, 7 the 0 gets no
  // line, the 0x9FFE value becomes a nested child, and the 44 of list type 1 is not reported.
  EXPECT_EQ(contents(nfig_report_file),
            " NAME \"PUMP\"  PROPERTY_PAIRS  LAYNUM 9 WEIGHT \"3,4\" LEN \"1.500000\" STOCKNO \"AB C\""
            " UID \"777\"\n MIPTR 5\n MIPTR 7\n NESTED CHILD MIPTR 12\n");
}

TEST_P(RezurFigureRecords, NfigReportLineFailures) {
  const int p = prec();
  nfig_report_file = std::tmpfile();
  ASSERT_NE(nfig_report_file, nullptr);
  // 4001 members exceed the 2000 named in the log message. The call in the last block still
  // returns 0, so a long list is logged but doesn't count as a failure.
  std::vector<int> many(4001, 3);
  {
    // No origin: the line is written, the member lines are not.
    part pt = one_entity_part(p, 83, {text_sub("F", p), entity_list_sub(0xD000, 0, {5}, p)});
    open_entity e(pt, dir.file("a"), 2);
    ASSERT_TRUE(e.ok);
    std::string name;
    EXPECT_EQ(write_nfig_report_line(name, 10, 0), -1);
    EXPECT_EQ(contents(nfig_report_file), " NAME \"F\"  PROPERTY_PAIRS  LAYNUM 1\n");
  }
  {
    // No name: nothing.
    part pt = one_entity_part(p, 83, {reals_sub(1056, {0, 0, 0}, p)});
    open_entity e(pt, dir.file("b"), 2);
    ASSERT_TRUE(e.ok);
    std::string name;
    EXPECT_EQ(write_nfig_report_line(name, 10, 0), -1);
    // The text is the one from the block above, because both blocks share the report file;
    // unchanged contents mean that nothing was added.
    EXPECT_EQ(contents(nfig_report_file), " NAME \"F\"  PROPERTY_PAIRS  LAYNUM 1\n");
  }
  std::fclose(nfig_report_file);
  // The null does two jobs: it stands for "no report open" in the block below, and it keeps
  // TearDown from meeting a stream that is already closed.
  nfig_report_file = nullptr;
  {
    // No report open: nothing written, the long list still logged.
    part pt = one_entity_part(p, 83, {text_sub("F", p), reals_sub(1056, {0, 0, 0}, p),
                                      entity_list_sub(0xD000, 0, many, p)});
    open_entity e(pt, dir.file("c"), 2);
    ASSERT_TRUE(e.ok);
    std::string name;
    EXPECT_EQ(write_nfig_report_line(name, 10, 0), 0);
    EXPECT_EQ(name, "F");
    EXPECT_NE(log().find("nvals > 2000 = 4001\n"), std::string::npos);
  }
}

// Child lines for every positive value of every relation list; the members are the last
// list's, as they stand.
TEST_P(RezurFigureRecords, RelationMembers) {
  const int p = prec();
  // A negative entity number only fits the 32-bit lists of double precision.
  const int odd = p == 2 ? -3 : 0;
  part pt = one_entity_part(p, 87, {entity_list_sub(1, 0, {2}, p), entity_list_sub(0xD000, 0, {9}, p),
                                    entity_list_sub(1, 0, {5, odd, 8}, p)});
  open_entity e(pt, folder(), 2);
  ASSERT_TRUE(e.ok);
  relation_report_file = std::tmpfile();
  ASSERT_NE(relation_report_file, nullptr);
  gco::detail* d = nullptr;
  ASSERT_EQ(read_relation_detail(&d, 20), 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->rec_type, 35);
  ASSERT_EQ(d->num_ents, 3);
  EXPECT_EQ(d->ent_ids[0], 5);
  EXPECT_EQ(d->ent_ids[1], odd);
  EXPECT_EQ(d->ent_ids[2], 8);
  free_detail(&d);
  // List types and signs both filter: 9 sits in a 0xD000 list and gets no line, nor does the
  // middle value (-3 or 0). That value does stay among the three members, and the 2 of the first
  // list is reported without being a member.
  EXPECT_EQ(contents(relation_report_file), " CHILD MIPTR 2\n CHILD MIPTR 5\n CHILD MIPTR 8\n");

  part none = one_entity_part(p, 87, {entity_list_sub(0xD000, 0, {9}, p)});
  open_entity e2(none, dir.file("none"), 2);
  ASSERT_TRUE(e2.ok);
  // With no list of type 1 the call still succeeds and returns a detail with no members, so the
  // caller has one to free here too.
  ASSERT_EQ(read_relation_detail(&d, 20), 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->num_ents, 0);
  free_detail(&d);
}

// Runs without a part or fixture: the lookup reports failure and leaves the caller's string alone.
TEST(RezurFigureRecordsPlanes, NoPlaneNames) {
  std::string name = "old";
  EXPECT_EQ(get_cpl_name(1, name), -1);
  EXPECT_EQ(name, "old");
}

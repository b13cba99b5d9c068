// The entity readers of figures, relations, routed-system links, nodal texts, coordinate
// planes and colours, on fixture parts of both precisions.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/rezur/figures/nfig_reports.h"
#include "dbio/src/rezur/read/rezur_figure_entities.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/tests/support/figure_reports.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/figure_records.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;

namespace {

using rezur_test::contents;

// Gives each case fresh global state, a progress log in its own scratch folder and at most one
// open part. That part is held in `opened` and is also the global current part, so the two must be
// set and dropped together.
class RezurFigureEntities : public ::testing::TestWithParam<int> {
 protected:
  // Resets come first because options, run state and log are global and may hold values from an
  // earlier case; the log is named only after its own reset, which would otherwise undo the name.
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_rezur_record_layer();
    progress_log.name = dir.file("progress.log");
    ASSERT_EQ(open_progress_file(), 0);
  }
  // Runs after failed cases too, so a part or report left open by an early return is still closed.
  void TearDown() override {
    close_part();
    rezur_test::close_figure_reports();
    reset_progress_log();
    reset_rezur_record_layer();
  }
  int prec() const { return GetParam(); }
  // Writes the part (entity 1 the part header, then `entities` from number 2), opens it
  // and makes it current.
  void open_part(std::vector<entity> entities) {
    // The part header goes in first, so the first element of `entities` becomes miptr 2, the
    // second miptr 3, and so on. The cases below rely on this numbering.
    part pt;
    pt.precision = prec();
    pt.model.push_back(part_header());
    for (entity& e : entities) pt.model.push_back(std::move(e));
    // The counter gives each part a folder of its own, so a second part in one case does not
    // overwrite the first.
    const std::string folder = dir.file("part" + std::to_string(parts++));
    ASSERT_EQ(write_part_folder(folder, build_pd(pt)), 0);
    // The previous part must be closed before `opened` is overwritten, or its pointer would be
    // lost.
    close_part();
    ASSERT_EQ(open_rezur_part(folder.c_str(), &opened), 0);
    // The entity readers take just a miptr and look it up in the current part, so without this
    // call they would not see the part just opened.
    set_current_rezur_part(opened);
  }
  // Also called before any part was opened, with `opened` still null.
  void close_part() { rezur_test::close_current_part(&opened); }
  static entity make(int type, std::vector<sub_record> subs, int flag_word = 0) {
    entity e;
    e.type = type;
    e.flag_word = flag_word;
    e.subs = std::move(subs);
    return e;
  }
  std::string log() {
    // The log is still open for writing, so buffered lines have to be flushed before the file is
    // read back by name.
    std::fflush(progress_log.file);
    return testsupport::read_file(dir.file("progress.log"));
  }
  testsupport::scratch_dir dir;
  rezur_part* opened = nullptr;
  int parts = 0;
};

// The attributes of a list as (code, values) pairs, in order.
std::vector<std::pair<int, std::vector<int>>> int_attributes(const attributes* list) {
  std::vector<std::pair<int, std::vector<int>>> out;
  // A null list counts as empty, so a reader that added nothing can be compared in the same way.
  if (!list) return out;
  for (int k = 0; k < list->count; ++k) {
    const attribute& a = list->items[k];
    std::vector<int> v;
    // A value that is not an integer appears as -999. The wrong member of the value is then never
    // read, and a wrong attribute kind shows up as a mismatch.
    for (int i = 0; i < a.count; ++i) v.push_back(a.kind == 'i' ? a.values[i].i : -999);
    out.emplace_back(a.code, v);
  }
  return out;
}

// A block of n empty slots.
struct test_block {
  gco_block b;
  explicit test_block(int n) {
    // Growing only makes room; the count is set separately so that the n slots are in use.
    grow_gco_block(&b, n);
    b.count = n;
  }
  // Runs on an early return from a failed ASSERT as well.
  ~test_block() { free_gco_block(&b); }
};

// Flag word bit that marks an entity as parametric; the figure and relation readers below refuse
// an entity that has it.
constexpr int kParametricBit = 1 << 12;

}  // namespace

// The precision changes how reals and value pairs are written into the part, never the expected
// results.
INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurFigureEntities, ::testing::Values(1, 2),
                         testsupport::precision_name);

TEST_P(RezurFigureEntities, RoutedLinkAttributes) {
  const int p = prec();
  open_part({
      // 2: a CNODE with two parent words (57, 0) and an NLINE list.
      make(2, {words_sub(128, {0, 0, 0, 0, 57}), words_sub(128, {0, 0, 0, 0, 0}),
               words_sub(672, {5, 0, 12})}),
      // 3: an NLINE: CNODE pairs (0, 57) and (0, 0), nodal text 40, figure lists (5, 9) and
      // (12, 0), a member list that is no figure list.
      make(3, {value_pair_sub(704, {0, 57}, p), value_pair_sub(704, {0, 0}, p),
               value_pair_sub(544, {40, 41}, p), entity_list_sub(-17151, 0, {5, 9}, p),
               entity_list_sub(0xD000, 0, {99}, p), entity_list_sub(-17151, 0, {12, 0}, p)}),
  });
  // The first link attribute joins a list the entity already has.
  attributes* list = create_attributes(0);
  ASSERT_NE(list, nullptr);
  // The parent is the fifth word: the first record gives 57, and the second, with 0 there, adds
  // nothing.
  ASSERT_EQ(RD_cnode_parent_4x(2, &list), 0);
  // From the list (5, 0, 12) the zero is dropped and the rest comes out in reverse, as (12, 5).
  ASSERT_EQ(RD_cnode_nlines_4x(2, &list), 0);
  using attrs = std::vector<std::pair<int, std::vector<int>>>;
  EXPECT_EQ(int_attributes(list), (attrs{{160309, {57}}, {7032009, {12, 5}}}));
  EXPECT_STREQ(list->items[0].name, "PARENT_NFIG_MIPTR");
  EXPECT_EQ(list->items[0].flag, 'u');
  free_attributes(&list);

  // Starts as null, unlike the list above, so the first reader that finds a link has to create it.
  attributes* nline = nullptr;
  // The CNODE is the second value of a pair: (0, 57) gives 57 and (0, 0) gives nothing.
  ASSERT_EQ(RD_nline_cnodes_4x(3, &nline), 0);
  // Here the first value counts: the pair (40, 41) gives 40.
  ASSERT_EQ(RD_nline_ntext_4x(3, &nline), 0);
  // Of the figure lists (5, 9) and (12, 0) just 12 comes through, and the 99 of the other member
  // list leaves no trace.
  ASSERT_EQ(RD_nline_nfig_4x(3, &nline), 0);
  EXPECT_EQ(int_attributes(nline), (attrs{{170209, {57}}, {120309, {40}}, {120111, {12}}}));
  // The helper accepts null, so the pointer is checked before items[2] is used.
  ASSERT_NE(nline, nullptr);
  EXPECT_STREQ(nline->items[2].name, "NLINE_NFIG_MIPTR");
  // A CNODE reader on the NLINE finds nothing of its kind and adds nothing.
  ASSERT_EQ(RD_cnode_parent_4x(3, &nline), 0);
  EXPECT_EQ(nline->count, 3);
  // No such entity: -1, nothing added.
  EXPECT_EQ(RD_nline_nfig_4x(40, &nline), -1);
  EXPECT_EQ(nline->count, 3);
  free_attributes(&nline);
}

TEST(RezurFigureText, PrintableCharacters) {
  reset_options();
  reset_progress_log();
  testsupport::scratch_dir dir;
  progress_log.name = dir.file("progress.log");
  ASSERT_EQ(open_progress_file(), 0);
  struct row {
    std::vector<int32_t> codes;
    int font, kwq, printable;
  };
  // With the default option one code from 33 to 185 is enough: 65 makes (32, 65) printable, while
  // blanks and codes from 186 do not. With kwq set, blanks count too, but only in fonts 96 to 127,
  // so font 128 gives 0 again.
  const row rows[] = {
      {{32, 32, 32}, 1, 0, 0},  // blanks only
      {{186, 200}, 1, 0, 0},    // 186 and above do not count
      {{32, 65}, 1, 0, 1},
      {{33}, 1, 0, 1},
      {{185}, 1, 0, 1},
      {{32, 32}, 100, 1, 1},    // kwq: any character of a font 96-127 string
      {{32, 32}, 100, 0, 0},
      {{32, 32}, 128, 1, 0},
  };
  for (const row& r : rows) {
    read_options.kwq = r.kwq;
    // A copy, since the row is const and the string holds a pointer that is not. It must live
    // until the check below has run.
    std::vector<int32_t> codes = r.codes;
    gco::dim2_string str;
    str.nchars = static_cast<int32_t>(codes.size());
    str.gco_chars = codes.data();
    // The text is nested: dimension, text block, sub-text, string. All levels are locals joined by
    // pointers, so there is nothing to free.
    gco::stxt sub;
    sub.string = &str;
    sub.params.font_id = r.font;
    gco::stxt* subs[1] = {&sub};
    gco::Gco_char_block2 block;
    block.nstxt = 1;
    block.stxt = subs;
    gco::Gco_char_block2* blocks[1] = {&block};
    gco::dimension2 text;
    text.ntext = 1;
    text.text = blocks;
    // 17 is just the miptr that the warning has to name.
    EXPECT_EQ(has_printable_text(17, &text), r.printable) << r.codes[0] << " font " << r.font;
  }
  // A missing text counts as one without printable characters.
  EXPECT_EQ(has_printable_text(18, nullptr), 0);
  std::fflush(progress_log.file);
  const std::string log = testsupport::read_file(dir.file("progress.log"));
  EXPECT_NE(log.find("<INFO> - Warning, text entity (miptr 17) ignored, since no printable characters\n"),
            std::string::npos);
  reset_progress_log();
}

TEST_P(RezurFigureEntities, NodalTextAndItsTextNode) {
  const int p = prec();
  open_part({
      make(86, {value_pair_sub(544, {3}, p)}),  // 2: names TNODE 3
      make(82, {words_sub(96, {6, 1})}),        // 3: the TNODE
      make(86, {value_pair_sub(544, {40}, p)}), // 4: names an entity that is not there
      make(86, {value_pair_sub(544, {6}, p)}),  // 5: names a point
      make(2, {reals_sub(1056, {0, 0, 0}, p)}), // 6
      make(85, {value_pair_sub(544, {3}, p)}),  // 7: a text, not a nodal text
      make(86, {words_sub(96, {6, 1})}),        // 8: no text link
  });
  progress_log.debug = 1;
  // Eight slots, 0 to 7, so the later call with slot 8 is the first one out of range.
  test_block tb(8);
  for (int n = 2; n <= 8; ++n) {
    // Entity n sits in slot n - 1, so the slot numbers in the checks below are one less than the
    // entity numbers above.
    tb.b.slots[n - 1].id = n;
    // The result is 0 for each of them, also for a missing node and for entities that are no nodal
    // text; what was found shows only in the block.
    EXPECT_EQ(check_nodal_text_4x(n, &tb.b, n - 1), 0);
  }
  // Gives the node number, -1 when the slot has no such attribute and -2 when it has one that
  // cannot be read as an integer.
  auto tnode = [&](int slot) {
    int index = -1;
    if (find_attr_by_code(&tb.b, slot, 20120615, &index) != 0) return -1;
    int32_t v = 0;
    int n = 1;
    return get_attr_ints(&tb.b, slot, index, &n, &v) == 0 ? v : -2;
  };
  EXPECT_EQ(tnode(1), 3);
  // The link is stored a second time as the negated node number: node 3 becomes -3.
  EXPECT_EQ(tb.b.slots[1].second_id, -3);
  EXPECT_EQ(tnode(3), 40) << "a node that cannot be read is still named";
  EXPECT_EQ(tb.b.slots[3].second_id, -40);
  // Slot 4 names a point, slot 6 is an ordinary text and slot 7 has no link. A node that exists
  // but is of another type is therefore dropped, while one that cannot be read, as in slot 3, is
  // kept.
  for (int slot : {4, 6, 7}) {
    EXPECT_EQ(tnode(slot), -1) << slot;
    EXPECT_EQ(tb.b.slots[slot].second_id, -1) << slot;
  }
  // A slot outside the block changes nothing.
  EXPECT_EQ(check_nodal_text_4x(2, &tb.b, 8), 0);
  const std::string text = log();
  EXPECT_NE(text.find("INFO : text (gco id 1) miptr 2 is nodal text (reading_fig = 0)  - WITH associated tnode (3)\n"),
            std::string::npos);
  EXPECT_NE(text.find("INFO : text (gco id 7) miptr 8 is nodal text (reading_fig = 0)  - no associated tnode\n"),
            std::string::npos);
}

// One MIPTR gives the detail (the definition pass) and the ditto (the instance pass); the
// instance finds its detail by that number.
TEST_P(RezurFigureEntities, DetailAndDittoOnOneMiptr) {
  const int p = prec();
  // A quarter turn about z given as rows; it is not symmetric, so a transposed matrix can be told
  // from a copied one.
  const std::vector<double> rows = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  entity fig = make(80, figure_instance_subs("PUMP", 1.0, rows, {5, 6, 7}, p));
  fig.layer = 4;
  // Miptr 2 is the figure, 3 a point and 4 a parametric instance; the refusals at the end use 3
  // and 4.
  open_part({fig, make(2, {reals_sub(1056, {0, 0, 0}, p)}),
             make(83, figure_instance_subs("PUMP", 1.0, rows, {5, 6, 7}, p), kParametricBit)});
  gco::detail* detail = nullptr;
  std::string name;
  ASSERT_EQ(RD_figure_detail_4x(2, &detail, name), 0);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(name, "PUMP");
  gco::ditto* ditto = nullptr;
  std::string iname;
  ASSERT_EQ(RD_figure_instance_4x(2, &ditto, iname), 0);
  ASSERT_NE(ditto, nullptr);
  EXPECT_EQ(iname, "PUMP");
  // Element 1 of the transform is the -1 from rows[3], not the 1 from rows[1], so the rows are
  // stored as columns. The shift follows the nine matrix values, which puts its x, 5, at index 9.
  EXPECT_DOUBLE_EQ(ditto->transform[1], -1.0);
  EXPECT_DOUBLE_EQ(ditto->transform[9], 5.0);

  test_block tb(4);
  // Both slots carry the same id, as a detail and a ditto from one miptr do. The detail is in the
  // lower slot, since the search looks only below the instance.
  tb.b.slots[1].id = 1002;
  tb.b.slots[1].header = create_entity_header(600, GCO_DETAIL, 4, 'm', 'y', 'y', 'g');
  tb.b.slots[1].record = detail;
  // Only the detail is tagged; this is the name that the checks for a new figure name come across.
  ASSERT_EQ(add_tag_attr(&tb.b, 1, "PUMP"), 0);
  tb.b.slots[2].id = 1002;
  tb.b.slots[2].header = create_entity_header(600, GCO_DITTO, 4, 'm', 'y', 'y', 'n');
  tb.b.slots[2].record = ditto;
  int found = -1;
  ASSERT_EQ(find_detail_by_miptr(&tb.b, 2, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(find_detail_by_miptr(&tb.b, 1, &found), -1) << "only slots before the instance";
  // Slot 9 lies beyond the block's four slots.
  EXPECT_EQ(find_detail_by_miptr(&tb.b, 9, &found), -1);
  // The last argument limits the search to the slots below it. With 3 the tagged detail in slot 1
  // is seen and the name is known; with 1 only slot 0 is looked at and the same name counts as
  // new.
  EXPECT_EQ(is_new_figure_name("PUMP", &tb.b, 3), 0);
  EXPECT_EQ(is_new_figure_name("PUMP", &tb.b, 1), 1);
  EXPECT_EQ(is_new_figure_name("VALVE", &tb.b, 3), 1);

  // Not a figure, or a hybrid one: refused.
  name = iname = "old";
  // A refusal must leave the name alone, which is why both strings were set to "old" first.
  EXPECT_EQ(RD_figure_detail_4x(3, &detail, name), -1);
  EXPECT_EQ(RD_figure_instance_4x(4, &ditto, iname), -1);
  EXPECT_EQ(RD_figure_detail_4x(4, &detail, name), -1);
  EXPECT_EQ(name, "old");
  EXPECT_EQ(iname, "old");
  const std::string text = log();
  EXPECT_NE(text.find("RD_figure_instance_4x hybrid ent NOT IMPLEMENTED\n"), std::string::npos);
  EXPECT_NE(text.find("RD_figure_detail_4x hybrid ent NOT IMPLEMENTED\n"), std::string::npos);
}

TEST_P(RezurFigureEntities, NfigReportOfAnInstance) {
  const int p = prec();
  entity inst = make(83, {text_sub("PUMP", p), reals_sub(1056, {0, 0, 0}, p), entity_list_sub(0xD000, 0, {5}, p)});
  inst.layer = 6;
  open_part({inst, make(2, {text_sub("P", p)})});
  // The report goes to a global file pointer; the fixture's TearDown closes it.
  nfig_report_file = std::tmpfile();
  ASSERT_NE(nfig_report_file, nullptr);
  std::string name;
  ASSERT_EQ(report_figure_instance_4x(2, name), 0);
  EXPECT_EQ(name, "PUMP");
  // Miptr 3 has a text but is no figure. The full comparison below proves that it wrote nothing to
  // the report.
  EXPECT_EQ(report_figure_instance_4x(3, name), -1);
  EXPECT_EQ(contents(nfig_report_file), "NFIG MIPTR 2  NAME \"PUMP\"  PROPERTY_PAIRS  LAYNUM 6\n MIPTR 5\n");
}

TEST_P(RezurFigureEntities, RelationMembersAndReport) {
  const int p = prec();
  // Miptr 2 is a relation with an empty member in the middle, 3 a figure and 4 a parametric
  // relation.
  open_part({make(87, {entity_list_sub(1, 0, {5, 0, 8}, p)}), make(80, {text_sub("F", p)}),
             make(87, {entity_list_sub(1, 0, {9}, p)}, kParametricBit)});
  relation_report_file = std::tmpfile();
  ASSERT_NE(relation_report_file, nullptr);
  gco::detail* d = nullptr;
  ASSERT_EQ(RD_Relation_4x(2, &d), 0);
  ASSERT_NE(d, nullptr);
  // The zero member keeps its place in the detail, so the count is 3; the report leaves it out and
  // lists only 5 and 8.
  ASSERT_EQ(d->num_ents, 3);
  EXPECT_EQ(d->ent_ids[0], 5);
  EXPECT_EQ(d->ent_ids[1], 0);
  EXPECT_EQ(d->ent_ids[2], 8);
  // Also sets d to null, which lets the check further down show that the two refused reads created
  // nothing.
  free_detail(&d);
  EXPECT_EQ(RD_Relation_4x(3, &d), -1);
  EXPECT_EQ(RD_Relation_4x(4, &d), -1) << "parametric data is not read";
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(contents(relation_report_file), "RELATION MIPTR 2\n CHILD MIPTR 5\n CHILD MIPTR 8\n");
}

// The plane's origin is where its frame maps to zero: R x + t = 0.
TEST(RezurFigureCpl, AxisSystemOfThePlaneValues) {
  struct row {
    // Three rows of four values, each a row of R followed by its component of t.
    double v[12];
    double origin[3];
  };
  // In the second row R x + t = 0 reads y + 1 = 0, -x + 2 = 0 and z + 3 = 0, so the origin is (2,
  // -1, -3).
  const row rows[] = {
      {{1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0}, {-10, 0, 0}},
      {{0, 1, 0, 1, -1, 0, 0, 2, 0, 0, 1, 3}, {2, -1, -3}},
  };
  for (const row& r : rows) {
    gco::espace* e = nullptr;
    ASSERT_EQ(cpl_axis_system("R", r.v, &e), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "CPL_R");
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(e->origin[i], r.origin[i], 1e-12);
      EXPECT_DOUBLE_EQ(e->scale[i], 1.0);
      // Steps of 4 skip the shift at the end of each row, so the matrix is R itself and not its
      // transpose.
      for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(e->matrix[i][j], r.v[4 * i + j]);
      // Puts the origin back into the plane's equation, which checks it independently of the
      // values written in the table.
      const double mapped = r.v[4 * i] * e->origin[0] + r.v[4 * i + 1] * e->origin[1] +
                            r.v[4 * i + 2] * e->origin[2] + r.v[4 * i + 3];
      EXPECT_NEAR(mapped, 0.0, 1e-12);
    }
    free_espace(&e);
  }
}

// No plane table is read, so no coordinate plane becomes an axis system.
TEST_P(RezurFigureEntities, CoordinatePlanesMakeNoAxisSystem) {
  const int p = prec();
  sub_record values;
  values.type = 5056;
  add_word(values, 1121);
  // The same twelve values as the first frame of the case above, so the refusal does not come from
  // a frame that could not be converted.
  for (double v : {1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0}) add_real(values, v, p);
  open_part({make(112, {values})});
  gco::espace* e = nullptr;
  EXPECT_EQ(RD_cpl_4x(2, &e), -1);
  EXPECT_EQ(RD_cpl_4x(frame_base_number(), &e), -1);
  EXPECT_EQ(e, nullptr);
}

TEST_P(RezurFigureEntities, ColourNumber) {
  // Miptr 2 takes its colour, 14, from the second record, so the reader must go past the first.
  // Miptr 3 has no colour and gives 0 with a successful return, unlike a missing entity, which
  // gives -1 and leaves the output as it was.
  open_part({make(2, {words_sub(96, {16387, 0, 500}), words_sub(96, {6, 14})}), make(2, {words_sub(96, {1, 3})})});
  int colour = -1;
  ASSERT_EQ(RD_entity_colour_4x(2, &colour), 0);
  EXPECT_EQ(colour, 14);
  ASSERT_EQ(RD_entity_colour_4x(3, &colour), 0);
  EXPECT_EQ(colour, 0);
  colour = -1;
  EXPECT_EQ(RD_entity_colour_4x(9, &colour), -1);
  EXPECT_EQ(colour, -1);
}

TEST(RezurFigureMatrix, RowsTimesPoint) {
  // Worked by rows on (1, 2, 3): -1 * 2 = -2, 1 * 1 = 1, 2 * 3 = 6. The point is replaced in
  // place, so all three results need the old values: with x already -2, the second row would give
  // -2 instead of 1.
  const double m[9] = {0, -1, 0, 1, 0, 0, 0, 0, 2};
  double p[3] = {1, 2, 3};
  mat3_rows_times_point(m, p);
  EXPECT_DOUBLE_EQ(p[0], -2);
  EXPECT_DOUBLE_EQ(p[1], 1);
  EXPECT_DOUBLE_EQ(p[2], 6);
}

// Without a definition file the pass gives the loader's -2 and leaves the block alone; a
// named file that is missing gives -1.
TEST(RezurFigureFrames, DefinitionsMissing) {
  reset_run_state();
  reset_progress_log();
  testsupport::scratch_dir dir;
  progress_log.name = dir.file("progress.log");
  ASSERT_EQ(open_progress_file(), 0);
  // The variable may be set in the environment the tests are started from, which would hide the -2
  // case.
  unsetenv("QV_FRAME_DEFN_FILE");
  gco_block b;
  // Room for four slots with two in use, so a frame added by mistake would show in the count.
  ASSERT_EQ(grow_gco_block(&b, 4), 0);
  b.count = 2;
  EXPECT_EQ(recognise_drawing_frames(&b, -1), -2);
  EXPECT_EQ(b.count, 2);
  // Names a file in the scratch folder that was never created.
  setenv("QV_FRAME_DEFN_FILE", dir.file("frames.txt").c_str(), 1);
  EXPECT_EQ(recognise_drawing_frames(&b, -1), -1);
  EXPECT_EQ(b.count, 2);
  EXPECT_EQ(run_status.read_status, 1);
  unsetenv("QV_FRAME_DEFN_FILE");
  std::fflush(progress_log.file);
  const std::string log = testsupport::read_file(dir.file("progress.log"));
  EXPECT_NE(log.find("QV_FRAME_DEFN_FILE not set - no frame definitions available\n"), std::string::npos);
  EXPECT_NE(log.find("file " + dir.file("frames.txt") + " cannot be opened\n"), std::string::npos);
  free_gco_block(&b);
  reset_progress_log();
}

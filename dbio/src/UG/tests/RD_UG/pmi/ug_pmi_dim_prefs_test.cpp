// A dimension's display preferences read into the appearance of a dimension2, and the
// ordering of values with their indices.

#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/pmi_dim_prefs.h"
#include "framework/run_log.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// A note in a fresh metric part carries the preferences under test: SetUp reads its current arrays
// and puts the mapped entries at values that give no warning. A case then changes an entry, writes
// the arrays back to the note and has set_dim2_appearance_ug turn them into an appearance. The
// second fixture below, dim_info_dump, checks the text that dump_ug_dim_info writes to the log.
struct pmi_dim_prefs : ug_fixture {
  tag_t note = 0;
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  char radius[32] = {}, diameter[32] = {};
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    tag_t part = 0;
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    char row[] = "10";
    char* rows[] = {row};
    const double o[3] = {0, 0, 0};
    ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &note), 0);
    // Asking first gives complete arrays, so that setting them back changes just the entries a
    // test has altered. The radius and diameter strings are kept for the same reason, since the
    // set call takes them too.
    ASSERT_EQ(UF_DRF_ask_object_preferences(note, mpi, mpr, radius, diameter), 0);
    // Values every case starts from: mapped without a warning.
    for (int i : {14, 21, 16, 6, 13, 20}) mpi[i] = 1;
    mpi[19] = 1;
  }
  // The appearance read after setting entry `index` to `value`; the log lines it wrote.
  gco::dim2_appearance read(int index, int value, std::string* lines) {
    // The change goes into a copy, and mpi keeps its starting values. As the whole array is
    // written to the note each time, an entry changed by one case is back at its start value in
    // the next.
    int m[NXK_DRF_MPI];
    std::memcpy(m, mpi, sizeof m);
    m[index] = value;
    EXPECT_EQ(UF_DRF_set_object_preferences(note, m, mpr, radius, diameter), 0);
    // Taking the log's length here limits the returned lines to what this one read wrote, so a
    // warning from an earlier case cannot satisfy or spoil the next.
    const size_t from = log().size();
    gco::dim2_appearance a;
    EXPECT_EQ(set_dim2_appearance_ug(note, &a), 0);
    *lines = log().substr(from);
    return a;
  }
  // The caller owns both value blocks, including those that set_dim2_appearance_ug allocated. The
  // pointers are not cleared, so an appearance may be released once and not read afterwards.
  static void release(gco::dim2_appearance* a) {
    delete a->first_value;
    delete a->dual_value;
  }
};

// Methods 1 to 4 share display 2 and differ in position, where 2 and 3 cross over: method 2 gives
// position 3 and method 3 gives position 2. Method 5 gives 0 and 0 silently, while 7 gives the
// same zeros with a warning, so the log is what tells an unknown method from a known one without a
// dual value.
TEST_F(pmi_dim_prefs, dual_methods_place_the_dual_value) {
  struct dual_case {
    int method, display, position;
    bool warned;
  } cases[] = {{1, 2, 1, false}, {2, 2, 3, false}, {3, 2, 2, false}, {4, 2, 4, false},
               {5, 0, 0, false}, {7, 0, 0, true}};
  for (const dual_case& c : cases) {
    std::string lines;
    gco::dim2_appearance a = read(19, c.method, &lines);
    EXPECT_EQ(a.standard, 2) << c.method;
    EXPECT_EQ(a.dual_mode_display, c.display) << c.method;
    EXPECT_EQ(a.dual_mode_position, c.position) << c.method;
    EXPECT_EQ(lines.find("Warning Unexpected value 7 for Dual Method\n") != std::string::npos, c.warned) << lines;
    // For a warned case the first warning in the lines must be the expected one, so none may come
    // ahead of it. For the other cases both sides are npos, meaning no warning of any kind.
    EXPECT_EQ(lines.find("Warning"), c.warned ? lines.find("Warning Unexpected value 7") : std::string::npos) << lines;
    release(&a);
  }
}

// Each row changes a single entry from the starting values, so the checks can also name what must
// not move. Entry 14, for example, alters the first value's value_show while the dual value stays
// at 1.
TEST_F(pmi_dim_prefs, value_blocks_map_each_entry) {
  struct field_case {
    const char* what;
    int index, value;
    const char* warning;  // nullptr: none
  } cases[] = {
      {"decimal/fraction 0", 14, 0, "Warning Invalid value 0 for Decimal/Fraction  - stored as decimal\n"},
      {"fraction", 14, 4, nullptr},
      {"tolerance type 1", 6, 1, nullptr},
      {"tolerance type 12", 6, 12, "Warning Unexpected value 12 for Tolerance Type\n"},
      {"tolerance type 4", 6, 4, nullptr},
      {"tolerance type 10", 6, 10, nullptr},
      {"units 2", 13, 2, "Warning Cannot cope with linear units - metres yet\n"},
      {"units 3", 13, 3, nullptr},
      {"units 4", 13, 4, "Warning Cannot cope with linear units - Architect ft/in yet\n"},
      {"units 5", 13, 5, "Warning Cannot cope with linear units - Engineeer ft/in yet\n"},
      {"units 9", 13, 9, "Warning Unexpected value 9 for linear units\n"},
      {"dual units 3", 20, 3, nullptr},
      {"separator 2", 16, 2, nullptr},
      {"separator 7", 16, 7, "Warning Unexpected value 7 for decimal_separator - set to .\n"},
  };
  for (const field_case& c : cases) {
    std::string lines;
    gco::dim2_appearance a = read(c.index, c.value, &lines);
    // These stop the test before the references below would be bound through a null pointer.
    ASSERT_NE(a.first_value, nullptr);
    ASSERT_NE(a.dual_value, nullptr);
    const gco::dim2_value_block& f = *a.first_value;
    const gco::dim2_value_block& d = *a.dual_value;
    if (c.warning)
      EXPECT_NE(lines.find(c.warning), std::string::npos) << c.what << ": " << lines;
    else
      EXPECT_EQ(lines.find("Warning"), std::string::npos) << c.what << ": " << lines;
    // The entry index selects which fields are compared; the warning check above applies to every
    // row.
    switch (c.index) {
      case 14:
        // An entry of 0 is stored as 1, the decimal setting, and 4 is passed through unchanged.
        EXPECT_EQ(f.value_show, c.value == 0 ? 1 : c.value) << c.what;
        EXPECT_EQ(d.value_show, 1) << c.what;
        break;
      case 6: {
        // Types are renumbered on the way: 4 becomes 5 and 10 becomes 2. Types 1 and 12 both end
        // as 0, which also turns tolerance_show to 'n', but 12 adds a warning. The first and dual
        // values receive the same type.
        const int want = c.value == 4 ? 5 : c.value == 10 ? 2 : 0;
        EXPECT_EQ(f.tolerance_show, want ? 'y' : 'n') << c.what;
        EXPECT_EQ(f.tolerance_type, want) << c.what;
        EXPECT_EQ(d.tolerance_type, want) << c.what;
        break;
      }
      case 13:
        // Entries 4 and 5 warn and still give IN like 3, whereas 2 and 9 warn and leave MM. A
        // warning therefore does not tell which unit was stored.
        EXPECT_STREQ(f.units, c.value >= 3 && c.value <= 5 ? "IN" : "MM") << c.what;
        EXPECT_STREQ(d.units, "MM") << c.what;
        break;
      case 20:
        // Entry 20 is the dual value's counterpart of entry 13: the same 3 gives IN, this time in
        // the dual block, and the first stays in MM.
        EXPECT_STREQ(f.units, "MM") << c.what;
        EXPECT_STREQ(d.units, "IN") << c.what;
        break;
      case 16:
        EXPECT_EQ(f.decimal_separator, c.value == 2 ? ',' : '.') << c.what;
        break;
    }
    release(&a);
  }
}

TEST_F(pmi_dim_prefs, precisions_of_each_value_and_a_failed_ask) {
  int m[NXK_DRF_MPI];
  std::memcpy(m, mpi, sizeof m);
  // Entries 3, 4 and 5 feed the first value and 22, 23 and 24 the dual value. Their six numbers
  // all differ, so an entry read into the wrong field or the wrong block shows up as a mismatch.
  m[3] = 3, m[4] = 2, m[5] = 16, m[22] = 1, m[23] = 4, m[24] = 8, m[15] = 3, m[90] = 1, m[12] = 3;
  ASSERT_EQ(UF_DRF_set_object_preferences(note, m, mpr, radius, diameter), 0);
  gco::dim2_appearance a;
  // Just the first block is supplied. The dual block is left for the call to make, which covers
  // the filled and the allocated path in one read.
  a.first_value = new gco::dim2_value_block;
  gco::dim2_value_block* kept = a.first_value;
  ASSERT_EQ(set_dim2_appearance_ug(note, &a), 0);
  EXPECT_EQ(a.first_value, kept);  // a block that exists is filled, not replaced
  EXPECT_EQ(a.first_value->linear_precision, 3);
  EXPECT_EQ(a.first_value->toler_precision, 2);
  EXPECT_EQ(a.first_value->fraction_denominator, 16);
  EXPECT_EQ(a.dual_value->linear_precision, 1);
  EXPECT_EQ(a.dual_value->toler_precision, 4);
  EXPECT_EQ(a.dual_value->fraction_denominator, 8);
  EXPECT_EQ(a.first_value->angular_precision, 'm');
  EXPECT_EQ(a.first_value->suppress_trailing_zeros, 'y');
  EXPECT_EQ(a.first_value->tolerance_site, 3);
  release(&a);
  // The ask fails: the values of the last ask are used.
  ASSERT_EQ(nxk_fault("UF_DRF_ask_object_preferences", 1, 990008, 0), 0);
  gco::dim2_appearance b;
  // The call still returns 0 after the failed ask, so the log line is the sign of the failure. The
  // values 3 and 8 reach a new appearance, which means the preference arrays outlive a single
  // call.
  ASSERT_EQ(set_dim2_appearance_ug(note, &b), 0);
  EXPECT_TRUE(logged("ERROR : Failure to ask object_preferences"));
  EXPECT_EQ(b.first_value->linear_precision, 3);
  EXPECT_EQ(b.dual_value->fraction_denominator, 8);
  release(&b);
  // With no appearance to fill the result is -1, in contrast to the failed ask above.
  EXPECT_EQ(set_dim2_appearance_ug(note, nullptr), -1);
}

// The indices travel with their values: in the first case 3 stood at index 1, 2 at index 2 and 1
// at index 0, hence 1, 2, 0. In the second the two equal 2s came with 10 and 12 and leave in that
// order.
TEST_F(pmi_dim_prefs, values_sort_descending_with_their_indices) {
  struct sort_case {
    std::vector<double> values;
    std::vector<int> indices;
    std::vector<double> sorted;
    std::vector<int> moved;
  } cases[] = {
      {{1, 3, 2}, {0, 1, 2}, {3, 2, 1}, {1, 2, 0}},
      {{2, 5, 2, 7}, {10, 11, 12, 13}, {7, 5, 2, 2}, {13, 11, 10, 12}},  // equal values keep their order
      {{9}, {4}, {9}, {4}},
      {{}, {}, {}, {}},
  };
  for (sort_case& c : cases) {
    const int n = static_cast<int>(c.values.size());
    // Both arrays are sorted in place and the count is returned. For the empty case n is 0 and
    // data() may be null, so the function must not touch either pointer.
    EXPECT_EQ(sort_values_descending(c.values.data(), c.indices.data(), n), n);
    EXPECT_EQ(c.values, c.sorted);
    EXPECT_EQ(c.indices, c.moved);
  }
}

// NX's description of a dimension written to the run log.
struct dim_info_dump : ug_fixture {
  void SetUp() override {
    ug_fixture::SetUp();
    // The dump writes nothing while this is 0. It is set for each test because
    // counts_are_bounded_by_their_arrays turns it off in the shared progress_log.
    progress_log.debug = 1;
  }
};

// The description is built by hand, without an NX session, so that every printed number is known.
// Fields left unset, such as the arc's start angle, are expected at their default of 0.
TEST_F(dim_info_dump, every_part_in_order) {
  char row0[] = "<O>12.5", row1[] = "H7";
  nx_drf_dim_text_line rows[2];
  // num_chars is the length of the row as stored: "<O>12.5" counts 7 because the three characters
  // of the control code are included.
  rows[0].num_chars = 7, rows[0].text = row0;
  rows[1].num_chars = 2, rows[1].text = row1, rows[1].num_ints = 3;
  nx_drf_dim_text text;
  text.font = 2, text.size = 3.5, text.angle = 0, text.origin[0] = 10.25, text.origin[1] = -4, text.origin[2] = 1;
  text.length = 14.7, text.height = 10.5, text.distance = 2, text.aspect_ratio = 0.6, text.gap = 0.5;
  text.line_spacing = 1, text.num_lines = 2, text.lines = rows;
  // Each segment takes four numbers, X1, Y1, X2 and Y2, so these eight make the two segments
  // counted below.
  double segs[] = {0, 0, 0, 20, 30, 0, 30, 20};
  nx_drf_dim_line lines[1];
  lines[0].num_segments = 2, lines[0].segments = segs;
  nx_drf_dim_assoc assoc[1];
  assoc[0].object = 1000000007, assoc[0].view = 0, assoc[0].type = 1, assoc[0].modifier = 2;
  nx_drf_dim_arc arcs[1];
  arcs[0].center[1] = 1.5, arcs[0].radius = 8, arcs[0].end_angle = 0.5;
  // Arrow 0 (type 0) and arrow 2 (type 7) are not listed: the header comes before arrow 1.
  nx_drf_dim_arrow arrows[3];
  arrows[1].type = 2, arrows[1].fill = 1, arrows[1].origin[0] = 30, arrows[1].origin[1] = 20;
  arrows[1].angle = 3.14159, arrows[1].included_angle = 0.5, arrows[1].height = 1.6, arrows[1].width = 3;
  arrows[2].type = 7;
  nx_drf_dim_info info;
  info.num_texts = 1, info.texts = &text;
  info.num_line_parts = 1, info.line_parts = lines;
  info.num_assoc = 1, info.assoc = assoc;
  info.num_arcs = 1, info.arcs = arcs;
  info.num_arrows = 3, info.arrows = arrows;
  dump_ug_dim_info(&info);
  // The text is matched as one string, which checks the order of the parts as well as their
  // content; an extra line between two parts would break the match. The heading says 3 Arrows
  // although one is listed, as it counts the array and not the arrows printed.
  const std::string expect =
      "1 Texts 1 Lines 1 Arcs 3 Arrows \n"
      "TEXT details:-\n"
      "Font 2 Size 3.5 Angle 0 Origin X = 10.25, Y = -4 Z = 1 \n"
      "Length 14.7 Height 10.5 Distance 2 Aspect_ratio 0.6 Gap 0.5 Line_spacing 1\n"
      "Num_lines 2\n"
      "....line 0 7 Chars ...<O>12.5 num_ints 0\n"
      "....line 1 2 Chars ...H7 num_ints 3\n"
      "LINE details:-\n"
      "Num_segments 2\n"
      "....line 0 X1 = 0 Y1 = 0 X2 = 0 Y2 = 20\n"
      "....line 1 X1 = 30 Y1 = 0 X2 = 30 Y2 = 20\n"
      "Num_assoc_objs 1\n"
      "....Assoc Obj 0 Tag 1000000007 View Tag 0 Type 1 Modifier 2\n"
      "ARC details:-\n"
      "Arc_center X = 0, Y = 1.5 Z = 0 Radius 8 Start_angle 0 End_angle 0.5\n"
      "ARROW details:-\n"
      "Arrow_type 2 Arrow_fill 1 Arrow_origin X = 30, Y = 20 Arrow_angle 3.14159 Arrow_include_angle 0.5 "
      "Arrow_height 1.6 Arrow_width 3 \n";
  EXPECT_TRUE(logged(expect)) << log();
  EXPECT_EQ(log().find("Arrow_type 7"), std::string::npos);
}

TEST_F(dim_info_dump, counts_are_bounded_by_their_arrays) {
  // Counts without arrays list nothing; no line parts: no associated objects.
  nx_drf_dim_assoc assoc[1];
  nx_drf_dim_info info;
  // The arrays stay null, so each count must be taken as 0 before anything is indexed. The
  // associated object is real but is listed under the line parts, of which there are then none.
  info.num_texts = 4, info.num_line_parts = 2, info.num_arcs = 3, info.num_arrows = 5;
  info.num_assoc = 1, info.assoc = assoc;
  dump_ug_dim_info(&info);
  EXPECT_TRUE(logged("0 Texts 0 Lines 0 Arcs 0 Arrows \n")) << log();
  for (const char* none : {"TEXT details", "LINE details", "Num_assoc_objs", "ARC details", "ARROW details"})
    EXPECT_EQ(log().find(none), std::string::npos) << none;
  // A text and a line part whose rows and segments are missing: counted as none.
  nx_drf_dim_text text;
  text.num_lines = 3;
  nx_drf_dim_line line;
  line.num_segments = 2;
  nx_drf_dim_info parts;
  parts.num_texts = 1, parts.texts = &text;
  parts.num_line_parts = 1, parts.line_parts = &line;
  // Here a line part exists, so the associated objects get their heading; their array is missing,
  // and 2 is written as 0.
  parts.num_assoc = 2;
  dump_ug_dim_info(&parts);
  EXPECT_TRUE(logged("Num_lines 0\nLINE details:-\nNum_segments 0\nNum_assoc_objs 0\n")) << log();
  // A null description must be accepted without being read.
  dump_ug_dim_info(nullptr);
  // Without the dimension diagnostics nothing is written.
  progress_log.debug = 0;
  const size_t before = log().size();
  dump_ug_dim_info(&info);
  EXPECT_EQ(log().size(), before);
}

TEST_F(dim_info_dump, a_dimension_as_nx_describes_it) {
  start();
  tag_t part = 0, a = 0, b = 0;
  ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
  const double pa[3] = {0, 0, 0}, pb[3] = {30, 0, 0}, at[3] = {15, 20, 0};
  ASSERT_EQ(UF_CURVE_create_point(pa, &a), 0);
  ASSERT_EQ(UF_CURVE_create_point(pb, &b), 0);
  nx_drf_object o1, o2;
  o1.object_tag = a, o2.object_tag = b;
  // Both points are attached with association type 1, the Type that the dump prints for them.
  o1.object_assoc_type = o2.object_assoc_type = 1;
  nx_drf_text text;
  tag_t dim = 0;
  ASSERT_EQ(UF_DRF_create_horizontal_dim(&o1, &o2, &text, at, &dim), 0);
  int subtype = 0;
  double origin[3];
  nx_drf_dim_info* info = nullptr;
  ASSERT_EQ(UF_DRF_ask_dim_info(dim, &subtype, origin, &info), 0);
  dump_ug_dim_info(info);
  // The row is copied into a string because freeing the dimension data below ends the life of
  // info's text.
  const std::string row = info->text[0];
  EXPECT_EQ(UF_DRF_free_dimension(&info), 0);
  EXPECT_TRUE(logged("1 Texts ")) << log();
  EXPECT_TRUE(logged("Origin X = 15, Y = 20 Z = 0 \n")) << log();
  // The expected line is built from the row NX returned, so the test does not depend on how the
  // value 30 is formatted.
  EXPECT_TRUE(logged("....line 0 " + std::to_string(row.size()) + " Chars ..." + row + " num_ints 0\n")) << log();
  EXPECT_TRUE(logged("Num_assoc_objs 2\n....Assoc Obj 0 Tag " + std::to_string(a) + " View Tag 0 Type 1 Modifier 0\n"))
      << log();
  EXPECT_TRUE(logged("ARROW details:-\nArrow_type 1 ")) << log();
}

}  // namespace

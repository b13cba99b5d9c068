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

// Writes drafting preferences onto a note in a new metric part, reads them back into a dimension
// appearance, and compares fields and log lines. SetUp asks the note's own preference arrays and
// overwrites a few entries, giving a baseline that the cases change one entry at a time through
// read(). The appearance's value blocks are heap objects the caller owns, so each case ends with
// release(). The last test needs none of this and sorts plain arrays.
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
    // All four arrays are filled from the note because the later set call writes all four back, so
    // untouched entries keep values the platform itself supplied.
    ASSERT_EQ(UF_DRF_ask_object_preferences(note, mpi, mpr, radius, diameter), 0);
    // Values every case starts from: mapped without a warning.
    for (int i : {14, 21, 16, 6, 13, 20}) mpi[i] = 1;
    // Dual method 1 gives a dual value, which the cases that change other entries need because
    // they dereference dual_value.
    mpi[19] = 1;
  }
  // The appearance read after setting entry `index` to `value`; the log lines it wrote.
  gco::dim2_appearance read(int index, int value, std::string* lines) {
    // The change goes into a copy, so the baseline in mpi stays intact and one case cannot leak
    // into the next.
    int m[NXK_DRF_MPI];
    std::memcpy(m, mpi, sizeof m);
    m[index] = value;
    EXPECT_EQ(UF_DRF_set_object_preferences(note, m, mpr, radius, diameter), 0);
    // The log length is taken after the set and before the read, so the returned lines hold only
    // what the read wrote.
    const size_t from = log().size();
    gco::dim2_appearance a;
    EXPECT_EQ(set_dim2_appearance_ug(note, &a), 0);
    *lines = log().substr(from);
    return a;
  }
  // Deleting null is harmless, so this also works when no dual block was made. The pointers are
  // not cleared, so the appearance must not be used afterwards.
  static void release(gco::dim2_appearance* a) {
    delete a->first_value;
    delete a->dual_value;
  }
};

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
    // For method 7 the first warning must be the dual method one. For the others both sides are
    // npos, so no warning of any kind was logged.
    EXPECT_EQ(lines.find("Warning"), c.warned ? lines.find("Warning Unexpected value 7") : std::string::npos) << lines;
    release(&a);
  }
}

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
    // ASSERT rather than EXPECT, since the references below would dereference null.
    ASSERT_NE(a.first_value, nullptr);
    ASSERT_NE(a.dual_value, nullptr);
    const gco::dim2_value_block& f = *a.first_value;
    const gco::dim2_value_block& d = *a.dual_value;
    if (c.warning)
      EXPECT_NE(lines.find(c.warning), std::string::npos) << c.what << ": " << lines;
    else
      EXPECT_EQ(lines.find("Warning"), std::string::npos) << c.what << ": " << lines;
    switch (c.index) {
      case 14:
        // Entry 14 at 0 is stored as 1 with a warning, while 4 passes through. The dual block
        // stays at 1 either way.
        EXPECT_EQ(f.value_show, c.value == 0 ? 1 : c.value) << c.what;
        EXPECT_EQ(d.value_show, 1) << c.what;
        break;
      case 6: {
        // Code 4 becomes 5 and code 10 becomes 2. Codes 1 and 12 both give 0, which turns the
        // tolerance off, but only 12 warns.
        const int want = c.value == 4 ? 5 : c.value == 10 ? 2 : 0;
        EXPECT_EQ(f.tolerance_show, want ? 'y' : 'n') << c.what;
        EXPECT_EQ(f.tolerance_type, want) << c.what;
        EXPECT_EQ(d.tolerance_type, want) << c.what;
        break;
      }
      case 13:
        // Codes 3, 4 and 5 all give inches, although 4 and 5 also warn. Codes 2 and 9 warn and
        // give MM.
        EXPECT_STREQ(f.units, c.value >= 3 && c.value <= 5 ? "IN" : "MM") << c.what;
        EXPECT_STREQ(d.units, "MM") << c.what;
        break;
      // Mirror of entry 13: only the dual block's units change, which shows that the two entries
      // are not mixed up.
      case 20:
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
  // Entries 3, 4 and 5 are checked as the first value's linear precision, tolerance precision and
  // denominator (3, 2, 16), and 22, 23 and 24 as the dual value's (1, 4, 8).
  m[3] = 3, m[4] = 2, m[5] = 16, m[22] = 1, m[23] = 4, m[24] = 8, m[15] = 3, m[90] = 1, m[12] = 3;
  ASSERT_EQ(UF_DRF_set_object_preferences(note, m, mpr, radius, diameter), 0);
  gco::dim2_appearance a;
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
  // The call still returns 0 after the failed ask. The 3 and 8 expected below come from the
  // successful read above, so the two reads must stay in this order.
  ASSERT_EQ(set_dim2_appearance_ug(note, &b), 0);
  EXPECT_TRUE(logged("ERROR : Failure to ask object_preferences"));
  EXPECT_EQ(b.first_value->linear_precision, 3);
  EXPECT_EQ(b.dual_value->fraction_denominator, 8);
  release(&b);
  EXPECT_EQ(set_dim2_appearance_ug(note, nullptr), -1);
}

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
  // The reference is not const because the sort rewrites both arrays in place.
  for (sort_case& c : cases) {
    const int n = static_cast<int>(c.values.size());
    // The return value is the count, 0 for the empty case. Each index travels with its value: in
    // the first case 3 moves to the front and brings index 1 along, giving 1, 2, 0.
    EXPECT_EQ(sort_values_descending(c.values.data(), c.indices.data(), n), n);
    EXPECT_EQ(c.values, c.sorted);
    EXPECT_EQ(c.indices, c.moved);
  }
}

}  // namespace

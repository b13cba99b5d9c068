// Title-block texts as part attributes: the line and title rules, dates, the sequence
// field, text shortening and the equipment id attributes.

#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_mapping_files.h"
#include "dbio/src/UG/drafting/ug_title_block.h"
#include "framework/options.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Gives each test a new metric part and the same mapping table. The helpers write notes into that
// part and read its attributes back.
struct ug_title_block : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("dwg.prt").c_str(), UF_PART_metric, &part), 0);
    // The third value is the longest text the attribute takes, and the fourth is 1 only for the
    // date entry. Two entries share the key TITLE, so one note fills both attributes. DESG to
    // DESG3 and T1, T2 take successive lines, while T5 has no T6 to follow it.
    ug_maps.autoann_map.entries = {
        {"SHEET", "ZQ_QTB_SHEET_NO", 10, 0},   {"DESG", "ZQ_QTB_DESG_NLNG", 40, 0},
        {"DESG2", "ZQ_QTB_DESG_SCND", 40, 0},  {"DESG3", "ZQ_QTB_DESG_ILNG", 40, 0},
        {"T1", "ZQ_QTB_TX1", 20, 0},           {"T2", "ZQ_QTB_TX2", 20, 0},
        {"T5", "ZQ_QTB_TX5", 20, 0},           {"DRD", "ZQ_QTB_DR_DATE", 20, 1},
        {"TITLE", "ZQ_QTB_TITLE", 40, 0},      {"TITLE", "ZQ_QTB_TITLE_ALT", 40, 0},
        {"DOC", "ZQ_QTB_DOC_NUMBER", 30, 0},   {"SEQ", "ZQ_QTB_SEQUENCE", 31, 0},
    };
  }
  void TearDown() override {
    // The map is global and would otherwise carry these entries into tests of other fixtures.
    ug_maps.autoann_map.entries.clear();
    ug_fixture::TearDown();
  }
  tag_t note(const std::vector<std::string>& rows, const char* autoann) {
    std::vector<char*> r;
    // The pointers borrow from rows, which outlives the call that creates the note.
    for (const std::string& s : rows) r.push_back(const_cast<char*>(s.c_str()));
    const double o[3] = {0, 0, 0};
    tag_t n = 0;
    EXPECT_EQ(UF_DRF_create_note(static_cast<int>(r.size()), r.data(), o, 0, &n), 0);
    // A null name leaves the note without the AUTOANN attribute, which makes it one that the check
    // has to leave in the object list.
    if (autoann) {
      nx_attr_value v;
      v.type = UF_ATTR_string;
      v.string = const_cast<char*>(autoann);
      EXPECT_EQ(UF_ATTR_assign(n, "AUTOANN", v), 0);
    }
    return n;
  }
  std::string part_attr(const char* title) {
    nx_attr_value v;
    // The marker keeps a missing attribute apart from an empty one; the unmapped title below
    // expects an empty value, not a missing one.
    if (UF_ATTR_read_value(part, title, UF_ATTR_string, &v) != 0 || !v.string) return "<none>";
    std::string s = v.string;
    // The string was allocated by the UF read call, so it is copied first and then released with
    // UF_free.
    UF_free(v.string);
    return s;
  }
  // The search runs on to the end because a title may occur more than once, and the last pair is
  // the one whose value the part ends up with.
  static std::string last_of(const part_attr_list& attrs, const std::string& title) {
    std::string v = "<none>";
    for (const auto& a : attrs)
      if (a.title == title) v = a.value;
    return v;
  }
};

TEST_F(ug_title_block, texts_become_part_attributes_by_the_line_rules) {
  const tag_t keep = note({"not a title"}, nullptr);
  std::vector<tag_t> objs = {
      keep,
      note({"SHEET 3"}, "ZQ_QTB_SHEET_NO"),
      note({"first", "second", "third"}, "ZQ_QTB_DESG_NLNG"),
      note({"a", "b"}, "ZQ_QTB_TX1"),
      note({"c", "d"}, "ZQ_QTB_TX5"),
      note({"12.3.98 JS", "ignored"}, "ZQ_QTB_DR_DATE"),
      note({"one", "two"}, "ZQ_QTB_TITLE"),
      note({"rev b, released, seq 3"}, "ZQ_QTB_SEQUENCE"),
      note({"unmapped"}, "ZQ_NOT_MAPPED"),
  };
  part_attr_list attrs;
  check_for_autoann_ent_props(part, &objs, &attrs);
  // The tagged notes leave the list, even the one without a mapping, so of nine objects only the
  // untagged note remains.
  ASSERT_EQ(objs.size(), 1u) << log();
  EXPECT_EQ(objs[0], keep);
  struct want {
    const char* title;
    const char* value;
  } wants[] = {
      {"ZQ_QTB_SHEET_NO", "3"},
      {"ZQ_QTB_DESG_NLNG", "first"},
      {"ZQ_QTB_DESG_SCND", "second"},
      {"ZQ_QTB_DESG_ILNG", "third"},
      {"ZQ_QTB_TX1", "a"},
      {"ZQ_QTB_TX2", "b"},
      {"ZQ_QTB_TX5", "d"},
      {"ZQ_QTB_DR_DATE", "1998-03-12"},
      {"ZQ_QTB_DR_DATE_X", "1998-03-12"},
      {"ZQ_QTB_DR", "JS"},
      {"ZQ_QTB_TITLE", "one,two"},
      {"ZQ_QTB_TITLE_ALT", "one,two"},
      {"ZQ_QTB_REVISION", "B"},
      {"ZQ_QTB_STATUS", "RELEASED"},
      {"ZQ_QTB_SEQUENCE", "3"},
      {"ZQ_NOT_MAPPED", ""},  // no entry: maximum 0, chopped
  };
  for (const want& w : wants) {
    EXPECT_EQ(part_attr(w.title), w.value) << w.title;
    EXPECT_EQ(last_of(attrs, w.title), w.value) << w.title;
  }
  // Line order within a title: the second line of TX5 came last, the first stayed before.
  int firsts = 0;
  // The comparison counts as 1 when it holds. The list keeps both lines of TX5, while the part
  // attribute holds just the second, d.
  for (const auto& a : attrs) firsts += a.title == "ZQ_QTB_TX5" && a.value == "c";
  EXPECT_EQ(firsts, 1);
  EXPECT_TRUE(logged("<ATTR> - Warning - Multi line text mapped to single attribute\n"));
}

TEST_F(ug_title_block, no_chop_keeps_long_values_and_unreadable_objects_stay) {
  // An unmapped title has maximum 0 and ends up empty in the test above; with this option set the
  // same text stays whole.
  env("QV_NO_CHOP_ATTR_LEN", "1");
  std::vector<tag_t> objs = {note({"unmapped"}, "ZQ_NOT_MAPPED")};
  part_attr_list attrs;
  check_for_autoann_ent_props(part, &objs, &attrs);
  EXPECT_EQ(part_attr("ZQ_NOT_MAPPED"), "unmapped");
  EXPECT_TRUE(objs.empty());
}

TEST_F(ug_title_block, dates) {
  struct row {
    const char* title;
    const char* text;
    int n;
    const char* date;
    const char* signer_title;
    const char* signer;
  } rows[] = {
      {"ZQ_QTB_DR_DATE", "12.3.98 JS", 3, "1998-03-12", "ZQ_QTB_DR", "JS"},
      {"ZQ_QTB_CK_DATE", "5/6/07 AB", 3, "2007-06-05", "ZQ_QTB_CK", "AB"},
      {"ZQ_QTB_APP_DATE", "5/6/07 CD", 3, "2007-06-05", "ZQ_QTB_APP", "CD"},
      {"ZQ_QTB_X_DATE", "5/6/07", 2, "2007-06-05", "", ""},
      {"ZQ_QTB_X_DATE", "1.2.3.4", 2, "1.2.3.4", "", ""},       // invalid format
      {"ZQ_QTB_X_DATE", "98-03-32", 2, "98-03-32", "", ""},     // fails both ways
      {"ZQ_QTB_X_DATE", "98-03-12", 2, "1998-03-12", "", ""},   // YYMMDD
      {"ZQ_QTB_X_DATE", "1/13/07", 2, "1/13/07", "", ""},       // no month 13
      {"ZQ_QTB_X_DATE", "<F1>5/6/2007", 2, "2007-06-05", "", ""},
      {"ZQ_QTB_X_DATE", "5/6/59", 2, "2059-06-05", "", ""},
      {"ZQ_QTB_X_DATE", "5/6/60", 2, "1960-06-05", "", ""},
  };
  // Day comes before month with dots or slashes, so 5/6/07 is 2007-06-05. Two-digit years up to 59
  // fall in 20xx and from 60 in 19xx. A text that fits no form is passed on unchanged, still as
  // two pairs.
  for (const row& r : rows) {
    std::vector<std::string> names, values;
    // This has to be an ASSERT, since the elements are indexed right after it.
    ASSERT_EQ(split_date_attr(r.title, r.text, &names, &values), r.n) << r.text;
    EXPECT_EQ(names[0], std::string(r.title) + "_X") << r.text;
    EXPECT_EQ(names[1], r.title);
    EXPECT_EQ(values[0], r.date) << r.text;
    EXPECT_EQ(values[1], r.date) << r.text;
    // The third pair holds the signer, under the title without its _DATE ending: ZQ_QTB_CK_DATE
    // gives ZQ_QTB_CK with AB.
    if (r.n == 3) {
      EXPECT_EQ(names[2], r.signer_title);
      EXPECT_EQ(values[2], r.signer);
    }
  }
  std::vector<std::string> names, values;
  // The code opened by < is never closed, which is an error rather than an unreadable date, and no
  // pairs are produced.
  EXPECT_EQ(split_date_attr("ZQ_QTB_DR_DATE", "<F1 5/6/07", &names, &values), -1);
  EXPECT_TRUE(names.empty());
}

TEST_F(ug_title_block, sequence_field) {
  struct row {
    const char* text;
    std::vector<std::string> names, values;
  } rows[] = {
      {"rev b, released, seq 3", {"ZQ_QTB_REVISION", "ZQ_QTB_STATUS", "ZQ_QTB_SEQUENCE"}, {"B", "RELEASED", "3"}},
      {"WORKING REV C 12", {"ZQ_QTB_REVISION", "ZQ_QTB_STATUS", "ZQ_QTB_SEQUENCE"}, {"C", "WORKING", "12"}},
      {"request", {"ZQ_QTB_STATUS"}, {"REQUEST"}},
      {"nothing", {}, {}},
  };
  // Letter case does not matter on input and values come out in capitals. The pairs keep the order
  // revision, status, sequence even when the text names the status first, and a part that is not
  // found is left out.
  for (const row& r : rows) {
    std::vector<std::string> names, values;
    EXPECT_EQ(split_sequence_attr(r.text, &names, &values), static_cast<int>(r.names.size())) << r.text;
    EXPECT_EQ(names, r.names) << r.text;
    EXPECT_EQ(values, r.values) << r.text;
  }
}

TEST_F(ug_title_block, shortening_steps) {
  struct row {
    const char* title;
    const char* in;
    int max;
    int chop;
    const char* out;
    int result;
  } rows[] = {
      {"T", "short", 10, 1, "short", 0},
      {"T", "ABCDEF<C1><G2>", 6, 1, "ABCDEF", 1},          // trailing cosmetic codes
      {"T", "<C1>AB<G2>CD<F1>", 6, 1, "ABCD", 1},          // then <C and <G as well
      {"T", "<C1><C2>AB", 6, 1, "<C2>AB", 1},              // the char after a code is not examined
      {"T", "A<F2>B<F3>CDE", 11, 1, "A<F>B<F>CDE", 1},      // fonts 2 and 3 consolidated
      {"T", "AB<F1>12-3 4", 10, 1, "AB12-3 4", 1},        // font codes before numerals
      {"T", "<F1>A<F1>B<F4>C<F4>D", 12, 1, "<F1>AB<F4>CD", 1},  // redundant font codes
      {"T", "<F1>AB", 3, 1, "AB", 1},                      // leading codes, maximum 4
      {"T", "<F1>ABCDEFG", 8, 1, "<F1>ABCD", 0},           // chop
      {"T", "ABCD<F1>EFGH", 6, 1, "ABCD", 0},              // chop leaves no unfinished code
      {"T", "ABCDEFGH   ", 4, 0, "ABCDEFGH", 0},           // no chop: only trailing blanks go
      {"T", "ABCDEFGH", 4, 1, "ABCD", 0},
      {"ZQ_QTB_DOC_NUMBER", "AB CD", 4, 1, "ABCD", 0},
  };
  // The result is 1 when removing codes was enough to fit. It is 0 when the text already fitted,
  // was cut or was only trimmed. Cutting <F1>ABCDEFG at 8 keeps <F1>ABCD; cutting ABCD<F1>EFGH at
  // 6 would leave ABCD<F, so the broken code goes too.
  for (const row& r : rows) {
    std::string v = r.in;
    EXPECT_EQ(optimise_attr_text(r.title, &v, r.max, r.chop), r.result) << r.in;
    EXPECT_EQ(v, r.out) << r.in;
  }
  // With an equipment id the document number is only packed, never chopped.
  run_options.equipment_id = "dwg/12";
  std::string v = "AB CD EF";
  // Packing leaves six characters, more than the maximum of 4, and they stay.
  EXPECT_EQ(optimise_attr_text("ZQ_QTB_DOC_NUMBER", &v, 4, 1), 0);
  EXPECT_EQ(v, "ABCDEF");
}

TEST_F(ug_title_block, equipment_id_attributes) {
  env("QV_REZUR_SEARCH_PATH", "/w");
  // The search path and the _pd ending are removed, then slashes become dots and letters capitals.
  // The short-id exception does not look at the stripped text: the first id shrinks to a/b,
  // shorter than ab/c, and still gets its dot.
  struct row {
    const char* id;
    const char* want;
  } rows[] = {
      {"/w/a/b_pd", "A.B"},
      {"dwg/12", "DWG.12"},
      {"ab/c", "AB/C"},           // 4 characters: slashes stay
      {"/x/drawing", ".X.DRAWING"},  // not under the search path
      {"part_12345", "PART_12345"},  // the ending stays
  };
  for (const row& r : rows) {
    // The list already has a document number taken from the drawing text, which the name passed in
    // must override.
    part_attr_list attrs = {{"ZQ_QTB_DOC_NUMBER", "from text"}, {"OTHER", "x"}};
    set_equip_id_attrs(part, "master", r.id, &attrs);
    EXPECT_EQ(part_attr("ZQ_EXT_EQUIP_ID"), r.want) << r.id;
    // NX reserves DB_PART_NAME: the failure is reported and the pair not kept.
    EXPECT_EQ(part_attr("DB_PART_NAME"), "<none>");
    EXPECT_TRUE(logged("<DIM_INFO> - Error assigning val '" + std::string(r.want) +
                       "' to part attr 'DB_PART_NAME'\n"));
    EXPECT_EQ(part_attr("DB_PART_NUMBER"), "master");
    EXPECT_EQ(part_attr("ZQ_QTB_DOC_NUMBER"), "master");
    // Two pairs go in and four come out, with the part number and the equipment id placed in
    // front.
    ASSERT_EQ(attrs.size(), 4u);
    EXPECT_EQ(attrs[0].title, "DB_PART_NUMBER");
    EXPECT_EQ(attrs[1].title, "ZQ_EXT_EQUIP_ID");
    EXPECT_EQ(attrs[1].value, r.want);
    EXPECT_EQ(last_of(attrs, "ZQ_QTB_DOC_NUMBER"), "master");
  }
  // A null id returns 1, and the null list must not be touched.
  EXPECT_EQ(set_equip_id_attrs(part, "m", nullptr, nullptr), 1);

  // Pairs are assigned in list order, so the later of two equal titles decides the value.
  part_attr_list pairs = {{"A", "1"}, {"A", "2"}};
  EXPECT_EQ(set_part_attrs(part, pairs), 0);
  EXPECT_EQ(part_attr("A"), "2");
}

}  // namespace

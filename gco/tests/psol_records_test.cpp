// Primitive solids: every kind created in each mode, copied, dumped, written in both forms
// and freed (one table over the 31 kinds), the sub-record rules of empty records and key
// fields, and the rotational primitive record.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gco/file_records_solids.h"
#include "gco/records/plane.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_fields.h"
#include "gco/records/psol_subrecords.h"
#include "support/fixtures_solids.h"
#include "support/gco_file_bytes.h"
#include "support/record_test_log.h"
#include "support/solid_layout_expect.h"
#include "testsupport/test_support.h"

namespace {

using solids_fixture::expected_values;
using solids_fixture::solid_int;
using solids_fixture::solid_num;
using solids_fixture::solid_text;

// Rebuilds the message a create function prints on stdout, so tests can compare the whole output.
// Code 2 for "create_psol" gives a newline, "%GCO_ERR% 2 in Function [create_psol]", and the
// library's own text for code 2 in brackets on the next line.
std::string gco_error(int code, const char* routine) {
  return "\n%GCO_ERR% " + std::to_string(code) + " in Function [" + routine + "]\n [" +
         gco_error_text(code) + "]\n";
}

// The fixture's feature record as the file holds it.
void expect_feature(expected_values& e) {
  // Each id list is written as its count and then its ids: 2, 11, 12 and 2, 21, 22. These values
  // are fixed and take no number from the counter in expect_layout.
  e.i(7).i(2).i(11).i(12).i(2).i(21).i(22).i(1).i(0);
  e.d(1).d(2).d(3).d(0).d(0).d(1).d(1).d(0).d(0);
  e.i(1).i(31).i(1).i(41);
}

void expect_profile(expected_values& e) {
  e.i(1).i(2);
  e.i(2).i(5).i(6).d(0).d(0).s("0.0").s("0.0");
  e.i(1).i(7).d(0).s("0.0");
  e.i(1);
  for (double x : solids_fixture::kProfileFrame) e.d(x);
}

// The values after the feature record, from a layout written in the letters of the file
// tables: i int, d double, s text, p pair, q int pair, P point or vector (three doubles),
// 3 three doubles, S three texts, F frame, M matrix, X five ints, L list of two ids,
// U unit vector given as (0,0,2), C the fixture profile, T the face offsets of the two
// fixture faces, G two face-offset groups, E one fillet edge of one point. Every value
// that is not fixed takes the next number k.
void expect_layout(expected_values& e, const std::string& layout) {
  // One counter runs through ints, doubles and texts alike, so a value's number is its place among
  // the numbered values. For "ipp" the int is 1, the first pair is double 2 and text 3, the second
  // pair 4 and 5. The fixture has to fill its records in the same order; a letter added in the
  // middle shifts everything after it.
  int k = 1;
  auto num = [&](int n) {
    for (int j = 0; j < n; ++j) e.d(solid_num(k++));
  };
  auto texts = [&](int n) {
    for (int j = 0; j < n; ++j) e.s(solid_text(k++));
  };
  for (char c : layout) {
    switch (c) {
      case 'i':
        e.i(solid_int(k++));
        break;
      case 'd':
        num(1);
        break;
      case 's':
        texts(1);
        break;
      // A pair is the number followed at once by its text. Three pairs therefore interleave,
      // whereas "3S" puts all three numbers before the three texts.
      case 'p':
        num(1);
        texts(1);
        break;
      case 'q':
        e.i(solid_int(k++));
        texts(1);
        break;
      case 'P':
      case '3':
        num(3);
        break;
      case 'S':
        texts(3);
        break;
      case 'F':
        num(9);
        break;
      case 'M':
        num(12);
        break;
      case 'X':
        for (int j = 0; j < 5; ++j) e.i(solid_int(k++));
        break;
      // The leading 2 is the count of the list and takes no number; just the two ids do.
      case 'L':
        e.i(2);
        e.i(solid_int(k++));
        e.i(solid_int(k++));
        break;
      // The given vector (0,0,2) has length 2, so the file holds (0,0,1). The counter stays put,
      // which is why the first 'i' of kind 8 ("CUi...") is number 1.
      case 'U':
        e.d(0).d(0).d(1);
        break;
      case 'C':
        expect_profile(e);
        break;
      // Stored as two parallel arrays, so both offsets come first and then both texts: numbers 1,
      // 2 and texts 3, 4 for kind 31. No count precedes them.
      case 'T':
        num(2);
        texts(2);
        break;
      // Two groups, each a full feature record plus its offsets in the order of 'T'. The counter
      // runs on from group to group: in "ppG" the pairs use 1 to 4, the first group 5 to 8 and the
      // second 9 to 12.
      case 'G':
        e.i(2);
        for (int g = 0; g < 2; ++g) {
          expect_feature(e);
          num(2);
          texts(2);
        }
        break;
      // Both literal ones are counts, of edges and of points on the edge, and take no number. In
      // "XdE" the ids and the double before use 1 to 6, so this edge runs from 7 to 18.
      case 'E':
        e.i(1);
        for (int j = 0; j < 3; ++j) e.i(solid_int(k++));
        num(1);
        texts(1);
        num(1);
        texts(1);
        e.i(1);
        num(1);
        texts(1);
        num(1);
        e.i(solid_int(k++));
        num(1);
        break;
      // An unknown letter adds nothing and does not move the counter, so a typing mistake in a
      // layout shows up as a difference in the written values.
      default:
        break;
    }
  }
}

// One row drives the whole life of a kind in the table test. Kinds 10, 14 and 15 have an empty
// layout and no creator: expected_record spells out their values itself, and the empty-record part
// of the test passes over them.
struct kind_row {
  int kind;
  const char* layout;       // after the feature record, in the letters of expect_layout
  const char* create_name;  // the name its create errors carry; null: no sub-record table
  // Returns void* so that creators of different record types fit one table; the argument is the
  // mode.
  std::function<void*(int)> create_empty;
};

// The file layouts of the 31 kinds as the solid records' layout table gives them.
const kind_row kKinds[] = {
    {1, "PPppp", "create_prot", [](int m) -> void* { return create_prot(m); }},
    {2, "PPPP3Sp", "create_ppipd", [](int m) -> void* { return create_ppipd(m); }},
    {3, "PPppp", "create_prot", [](int m) -> void* { return create_prot(m); }},
    {4, "PPppp", "create_prot", [](int m) -> void* { return create_prot(m); }},
    {5, "PPppp", "create_prot", [](int m) -> void* { return create_prot(m); }},
    {6, "CPUpppp", "create_prswp", [](int m) -> void* { return create_prswp(m); }},
    {7, "Lppd", "create_ppipe", [](int m) -> void* { return create_ppipe(m); }},
    {8, "CUippFFpppi", "create_plswp", [](int m) -> void* { return create_plswp(m); }},
    {9, "LFP", "create_prmd", [](int m) -> void* { return create_prmd(m); }},
    {10, "", nullptr, nullptr},
    {11, "i", "create_pclos", [](int m) -> void* { return create_pclos(m); }},
    {12, "ipp", "create_pofst", [](int m) -> void* { return create_pofst(m); }},
    {13, "iPF", "create_pproj", [](int m) -> void* { return create_pproj(m); }},
    {14, "", nullptr, nullptr},
    {15, "", nullptr, nullptr},
    {16, "ipppipppp", "create_phole", [](int m) -> void* { return create_phole(m); }},
    {17, "ipppipppp", "create_pslot", [](int m) -> void* { return create_pslot(m); }},
    {18, "ippp", "create_pgrve", [](int m) -> void* { return create_pgrve(m); }},
    {19, "ippppppp", "create_ppock", [](int m) -> void* { return create_ppock(m); }},
    {20, "ppp", "create_pboss", [](int m) -> void* { return create_pboss(m); }},
    {21, "ippppp", "create_ppad", [](int m) -> void* { return create_ppad(m); }},
    {22, "i", "create_puser", [](int m) -> void* { return create_puser(m); }},
    {23, "p", "create_pfill", [](int m) -> void* { return create_pfill(m); }},
    {24, "p", "create_pdrft", [](int m) -> void* { return create_pdrft(m); }},
    {25, "ippp", "create_pchmf", [](int m) -> void* { return create_pchmf(m); }},
    {26, "ppG", "create_pshll", [](int m) -> void* { return create_pshll(m); }},
    {27, "CpppLii", "create_pswgd", [](int m) -> void* { return create_pswgd(m); }},
    {28, "iqqqpppp", "create_pinst", [](int m) -> void* { return create_pinst(m); }},
    {29, "iqpM", "create_ptransf", [](int m) -> void* { return create_ptransf(m); }},
    {30, "XdE", "create_pvfll", [](int m) -> void* { return create_pvfll(m); }},
    {31, "T", "create_pthck", [](int m) -> void* { return create_pthck(m); }},
};

// Builds the complete expected record: 8 and the kind, then the body. Most kinds have the feature
// record and their layout, but 14 and 15 hold just the id of another solid, and 10 holds thirteen
// fixed doubles without a feature record.
expected_values expected_record(const kind_row& row) {
  expected_values e;
  e.i(8).i(row.kind);
  if (row.kind == 14 || row.kind == 15) {
    e.i(solids_fixture::kReferencedSolid);
  } else if (row.kind == 10) {
    e.d(0).d(0).d(1).d(-3).d(1).d(2).d(3).d(1).d(0).d(0).d(0).d(1).d(0);
  } else {
    expect_feature(e);
    expect_layout(e, row.layout);
  }
  return e;
}

// Googletest builds a new fixture object for each test, so messages logged in one test are not
// found in the log of another.
class PsolRecords : public ::testing::Test {
 protected:
  // Writes one record to a scratch file and returns what follows the magic. The status is cleared
  // on entry, so a failure left over from an earlier write with the same variable cannot be
  // mistaken for this one's.
  std::string written(const gco::psol* p, int form, int* status) {
    *status = 0;
    return gcobytes::written_after_magic(dir.file(form == GCO_FORM_TEXT ? "p.gco" : "p.vwr"), form,
                                         [&](gco_writer* w) { put_gco_psol_record(w, p, status); });
  }
  // Checks both forms against one list of expected values. The binary bytes are compared as hex to
  // keep a mismatch readable, and each status is looked at after the write that sets it.
  void expect_written(const gco::psol* p, expected_values& e) {
    int status = 0;
    EXPECT_EQ(gcobytes::to_hex(written(p, GCO_FORM_BINARY, &status)), gcobytes::to_hex(e.bin));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(written(p, GCO_FORM_TEXT, &status), e.text());
    EXPECT_EQ(status, 0);
  }
  testsupport::scratch_dir dir;
  record_test_log log;
};

// The order matters: the source is freed before the copy is written, so a copy that still pointed
// into it would be caught here. The copy is written again after the dump to show that dumping
// leaves it as it was.
TEST_F(PsolRecords, EveryKindIsMadeCopiedDumpedWrittenAndFreed) {
  for (const kind_row& row : kKinds) {
    SCOPED_TRACE("kind " + std::to_string(row.kind));
    gco::psol* p = solids_fixture::make_filled_psol(row.kind);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, row.kind);
    expected_values e = expected_record(row);
    expect_written(p, e);

    gco::psol* copy = copy_psol(&p);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->kind, row.kind);
    // A kind may have no sub-record pointer; without this guard two null pointers would compare
    // equal and fail the check.
    if (p->prim) {
      EXPECT_NE(copy->prim, p->prim);
    }
    free_psol(&p);  // the copy owns nothing of the source
    EXPECT_EQ(p, nullptr);
    expect_written(copy, e);

    // The log keeps growing over all kinds, so the text from before the dump is cut off to leave
    // this dump alone.
    std::string before = log.text();
    dump_gco_psol(copy);
    std::string dump = log.text().substr(before.size());
    // Searching backwards from position 0 can match there and nowhere else, so this tests that the
    // dump begins with the header.
    EXPECT_EQ(dump.rfind("----------- GCO PSOL OBJECT STRUCTURE -----------\n", 0), 0u);
    EXPECT_NE(dump.find("rd->kind = " + std::to_string(row.kind) + " ("), std::string::npos);
    EXPECT_NE(dump.find("---------------------- END ---------------------------\n"),
              std::string::npos);
    expect_written(copy, e);  // the dump changed nothing
    free_psol(&copy);

    // An empty std::function converts to false, which ends the round for kinds 10, 14 and 15.
    if (!row.create_empty) continue;
    // These three modes give an empty record without printing anything. Mode 2601 below also gives
    // one, but prints error 2 first.
    for (int mode : {0, -1, 65535}) {
      testing::internal::CaptureStdout();
      void* empty = row.create_empty(mode);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "mode " << mode;
      ASSERT_NE(empty, nullptr);
      EXPECT_EQ(psol_sub_feature(empty), nullptr);
      // The holder takes over the empty record, so it is not freed by itself. The sub-record
      // pointer is untyped and the kind tells what it points to, so the holder must be made with
      // the row's kind.
      gco::psol* holder = create_psol(2600, row.kind);
      holder->prim = empty;
      gco::psol* empty_copy = copy_psol(&holder);
      ASSERT_NE(empty_copy, nullptr);
      // Freeing both holders shows that the copy has a sub-record of its own; a shared one would
      // be released twice.
      free_psol(&holder);
      free_psol(&empty_copy);
    }
    testing::internal::CaptureStdout();
    void* bad = row.create_empty(2601);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(2, row.create_name));
    ASSERT_NE(bad, nullptr);  // the empty record still comes back
    gco::psol* holder = create_psol(2600, row.kind);
    holder->prim = bad;
    free_psol(&holder);
  }
}

TEST_F(PsolRecords, EmptyRecordsHoldTheirDefaults) {
  gco::prot* r = create_prot(-1);
  // The default is consistent in itself: the top at z = 1 and the base at z = 0 are one height of
  // 1.0 apart.
  EXPECT_EQ(r->top_point[2], 1.0);
  EXPECT_EQ(r->base_point[2], 0.0);
  EXPECT_EQ(r->radius1, 1.0);
  EXPECT_EQ(r->radius2, 1.0);
  EXPECT_EQ(r->height, 1.0);
  EXPECT_EQ(r->radius1_exp, nullptr);
  gco::ppipd* b = create_ppipd(0);
  EXPECT_EQ(b->x_axis[0], 1.0);
  EXPECT_EQ(b->y_axis[1], 1.0);
  EXPECT_EQ(b->z_axis[2], 1.0);
  EXPECT_EQ(b->sizes[1], 1.0);
  gco::pproj* j = create_pproj(0);
  EXPECT_EQ(j->direction[2], 1.0);
  // A frame is nine doubles in three groups of three. Index 3 is the first value of the second
  // group and index 7 the middle value of the third, giving (1,0,0) and (0,1,0) after a zero
  // origin.
  EXPECT_EQ(j->frame[3], 1.0);
  EXPECT_EQ(j->frame[7], 1.0);
  EXPECT_EQ(j->frame[0], 0.0);
  gco::plswp* x = create_plswp(0);
  EXPECT_EQ(x->limit_type, 1);
  EXPECT_EQ(x->profile, nullptr);
  free_prot(&r);
  free_ppipd(&b);
  free_pproj(&j);
  free_plswp(&x);
  EXPECT_EQ(r, nullptr);
}

TEST_F(PsolRecords, CopyOfASourceWithoutItsKeyFieldIsTheEmptyRecord) {
  // A prot without feature record copies to the default, whatever its points were.
  gco::prot* r = create_prot(0);
  // Values unlike the defaults, so a copy made field by field would show 9 and 4 where the test
  // expects 0 and 1.
  r->base_point[0] = 9.0;
  r->height = 4.0;
  gco::prot* c = copy_prot(&r);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->base_point[0], 0.0);
  EXPECT_EQ(c->height, 1.0);
  free_prot(&c);
  free_prot(&r);

  // A pipe without path curves, a sweep without profile.
  gco::feature_info* f = solids_fixture::make_feature();
  // A count of 0 with a null list is accepted at creation, but the copy then drops everything,
  // including the feature record and the radius of 5.0 that were given.
  gco::ppipe* pipe = create_ppipe(2600, f, 0, nullptr, 5.0, "5", 0.0, "0.0", 0.01);
  ASSERT_NE(pipe, nullptr);
  gco::ppipe* pc = copy_ppipe(&pipe);
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(pc->feature, nullptr);
  EXPECT_EQ(pc->outer_radius, 0.0);
  gco::prswp* sweep = create_prswp(0);
  sweep->angle2 = 3.0;
  gco::prswp* sc = copy_prswp(&sweep);
  EXPECT_EQ(sc->angle2, 0.0);

  // A face offset over no faces stores no arrays and still copies its feature record.
  gco::feature_info* none =
      create_feature_info(2600, 3, 0, nullptr, 0, nullptr, nullptr, f->location, f->direction,
                          f->ref_direction, 0, nullptr, 0, nullptr);
  // Null arrays are accepted because this feature record lists no faces. The same call with the
  // two-face fixture record is refused with error 7 in FilledModeRefusesMissingInputs.
  gco::pthck* t = create_pthck(2600, none, nullptr, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->thick_values, nullptr);
  EXPECT_EQ(t->thick_exp, nullptr);
  gco::pthck* tc = copy_pthck(&t);
  ASSERT_NE(tc, nullptr);
  ASSERT_NE(tc->feature, nullptr);
  EXPECT_EQ(tc->feature->info_code, 3);
  EXPECT_EQ(tc->feature->location[2], 3.0);
  for (gco::pthck** x : {&t, &tc}) free_pthck(x);
  free_prswp(&sweep);
  free_prswp(&sc);
  free_ppipe(&pipe);
  free_ppipe(&pc);
  free_feature_info(&none);
  free_feature_info(&f);
}

// In filled mode a missing input gives null and error 7, unlike a bad mode, which prints error 2
// and still returns an empty record.
TEST_F(PsolRecords, FilledModeRefusesMissingInputs) {
  gco::feature_info* f = solids_fixture::make_feature();
  const double p[3] = {0, 0, 0};
  const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  struct refusal {
    const char* name;
    std::function<void*()> create;
  };
  // The rows cover a missing feature record, point, text, profile and matrix, and lists that are
  // null although their count, or the feature's faces, call for entries.
  const refusal cases[] = {
      {"create_pboss",
       [&]() -> void* { return create_pboss(2600, f, 1, "1", 2, nullptr, 3, "3"); }},
      {"create_pboss",
       [&]() -> void* { return create_pboss(2600, nullptr, 1, "1", 2, "2", 3, "3"); }},
      {"create_prot",
       [&]() -> void* { return create_prot(2600, f, p, nullptr, 0, "0", 1, "1", 2, "2"); }},
      {"create_prot",
       [&]() -> void* { return create_prot(2600, f, p, p, 0, "0", 1, nullptr, 2, "2"); }},
      {"create_prmd", [&]() -> void* { return create_prmd(2600, f, 2, nullptr, p, frame); }},
      {"create_prmd", [&]() -> void* { return create_prmd(2600, f, 0, nullptr, p, nullptr); }},
      {"create_plswp",
       [&]() -> void* {
         return create_plswp(2600, f, nullptr, p, 1, 0, "0", 0, "0", frame, frame, 0, "0", 0, "0",
                             0, "0", 0);
       }},
      {"create_pthck", [&]() -> void* { return create_pthck(2600, f, nullptr, nullptr); }},
      {"create_pshll",
       [&]() -> void* { return create_pshll(2600, f, 1, "1", 0, "0", 1, nullptr); }},
      {"create_ptransf",
       [&]() -> void* { return create_ptransf(2600, f, 3, 1, "1", 2, "2", nullptr); }},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.create(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(7, c.name));
  }
  // The same feature record went into nearly every refused call and is released once here, so a
  // refusing creator must leave its inputs to the caller.
  free_feature_info(&f);
}

TEST_F(PsolRecords, FilledRecordsOwnTheirTextsAndUnitVectors) {
  gco::feature_info* f = solids_fixture::make_feature();
  // One buffer serves for all three texts, so the pointer checks below show that each field gets a
  // separate copy, even when the sources are the same.
  char text[] = "";
  gco::prot* r = create_prot(2600, f, f->location, f->direction, 0.0, text, 2.0, text, 3.0, text);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->radius1_exp, "");
  EXPECT_NE(r->radius1_exp, text);
  EXPECT_NE(r->radius1_exp, r->radius2_exp);
  EXPECT_NE(r->feature, f);
  EXPECT_EQ(r->feature->face_ids[1], 22);

  gco::cont_def* profile = solids_fixture::make_profile();
  // Length 5, since 9 + 0 + 16 = 25, so the stored direction is (0.6, 0, 0.8). The comparison
  // allows for rounding in the division.
  const double dir[3] = {3, 0, 4};
  const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  gco::plswp* x = create_plswp(2600, f, profile, dir, 1, 0, "0", 10, "10", frame, frame, 0, "0", 0,
                               "0", 0, "0", 0);
  ASSERT_NE(x, nullptr);
  EXPECT_DOUBLE_EQ(x->direction[0], 0.6);
  EXPECT_DOUBLE_EQ(x->direction[2], 0.8);
  // The sweep holds its own profile, which is why both the sweep and the caller's profile are
  // freed below.
  EXPECT_NE(x->profile, profile);
  free_plswp(&x);
  free_cont_def(&profile);
  free_prot(&r);
  free_feature_info(&f);
}

TEST_F(PsolRecords, KindsWithoutASubRecordOfTheirOwn) {
  // Kind 0 or outside 1-31: "Primitive not set" and a copy without sub-record.
  for (int kind : {0, 32}) {
    // Kind 0 comes from the empty mode and 32 from the filled mode, which shows that create_psol
    // keeps a kind outside the range instead of refusing it.
    gco::psol* p = create_psol(kind ? 2600 : 0, kind);
    testing::internal::CaptureStdout();
    gco::psol* c = copy_psol(&p);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Primitive not set\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, kind);
    EXPECT_EQ(c->prim, nullptr);
    // The whole record is 8 and the kind, and writing it succeeds. A valid kind without its
    // sub-record fails instead, as MissingSubRecordFailsTheWrite shows.
    expected_values e;
    e.i(8).i(kind);
    expect_written(c, e);
    free_psol(&p);
    free_psol(&c);
  }
  // A mode outside 0, -1 and 2600 gives the empty record.
  testing::internal::CaptureStdout();
  // The kind 4 given here is dropped along with the bad mode: the record comes back with kind 0.
  gco::psol* p = create_psol(2500, 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(2, "create_psol"));
  EXPECT_EQ(p->kind, 0);
  free_psol(&p);
}

TEST_F(PsolRecords, MissingSubRecordFailsTheWrite) {
  // Kind 20 needs a sub-record, and create_psol leaves it for the caller to attach.
  gco::psol* p = create_psol(2600, 20);
  int status = 0;
  written(p, GCO_FORM_BINARY, &status);
  EXPECT_EQ(status, -1);
  p->prim = create_pboss(0);  // an empty sub-record has no feature record to write
  written(p, GCO_FORM_BINARY, &status);
  EXPECT_EQ(status, -1);
  EXPECT_NE(log.text().find("feature information"), std::string::npos);
  // Capturing keeps anything the copy prints out of the test output; the text is thrown away
  // because this test makes no claim about it.
  testing::internal::CaptureStdout();
  gco::psol* c = copy_psol(&p);  // copies as the empty record
  testing::internal::GetCapturedStdout();
  ASSERT_NE(c, nullptr);
  free_psol(&c);
  free_psol(&p);
}

}  // namespace

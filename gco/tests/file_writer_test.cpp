// write_gco_file: file header, slot prefixes (ids, header, relations, attributes of every
// kind), empty and unsupported slots, the facetted-surface section and the outcome report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/file_records.h"
#include "gco/file_writer.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "support/gco_file_bytes.h"
#include "support/gco_test_block.h"
#include "support/record_test_log.h"
#include "testsupport/param_names.h"
#include "testsupport/test_support.h"

namespace {

using namespace gcobytes;
using namespace gcotest;
using testsupport::read_file;
using testsupport::scratch_dir;

// Base fixture: each test gets its own scratch directory and log. Run options, writer settings,
// facet services and run status are globals, so they are put back both before and after a test; a
// value left over from one test would change the bytes or banners that the next one expects.
class Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    run_options = run_options_rec{};
    brep_options = brep_options_rec{};
    reset_gco_write_settings();
    install_facet_services(nullptr);
    // A debug level inherited from the shell would add its own lines to the log, and several tests
    // compare the log from its first character.
    unsetenv("PUTGCODEBUG");
  }
  void TearDown() override {
    install_facet_services(nullptr);
    reset_gco_write_settings();
    run_options = run_options_rec{};
    brep_options = brep_options_rec{};
    reset_run_state();
  }

  // Writes the block and returns the file; stderr is kept in `err`.
  std::string write(test_block& tb, int form, int* result) {
    // The name depends on the form alone, so a second write of the same form in one test lands on
    // the file of the first. After a failed write with no earlier file the returned text is empty,
    // which a caller can't tell from an empty file.
    std::string path = dir.file(form == GCO_FORM_TEXT ? "part.gco" : "part.vwr");
    ::testing::internal::CaptureStderr();
    *result = write_gco_file(path.c_str(), form, tb.b.slots, tb.b.count);
    // Overwritten by each call, so a test has to check it before it writes again.
    err = ::testing::internal::GetCapturedStderr();
    return read_file(path);
  }

  scratch_dir dir;
  // Text piles up here over a whole test; a test that writes repeatedly either searches it or
  // remembers its length and looks at the tail.
  record_test_log log;
  std::string err;
};

// Slot 0: a point with relations and one attribute of every value kind. Slot 1: never
// used. Slot 2: a string in the drawing realm with a bit set and an eight-field value.
// Slot 3: a design instance (no layout). Slot 4: a deleted slot. Slot 5: a point.
void build_mixed_block(test_block& tb) {
  // The returned slot is filled in before the next add, here and for slot 2. The ids 10 and -1 go
  // into the slot prefix ahead of the entity header.
  gco_slot& s0 = tb.add(10, -1, create_entity_header(601, GCO_POINT), create_point(100, 1, 2, 3));
  // The braces give id, kind, value, whereas the file puts the kind first: 'k', 1022, 2.
  s0.rels = create_relations_1700({{1022, 'k', 2}, {7, 'u', -1}});
  // Edge cases among these: the null text comes out as a string of length zero, 'n' has no values
  // at all, and the unknown type 'x' yields its value count but none of its values.
  s0.attrs = make_list({
      make_attr('k', 3001, "C", 'c', {cell_c('Q')}),
      make_attr('k', 3002, "S", 's', {cell_s(-3)}),
      make_attr('u', 3003, "I", 'i', {cell_i(70000)}),
      make_attr('k', 3004, "F", 'f', {cell_f(0.1f)}),
      make_attr('k', 3005, "D", 'd', {cell_d(2.25), cell_d(-1e10)}),
      make_attr('k', 1001, "TAG", 't', {cell_t("L1"), cell_t(nullptr)}),
      make_attr('k', 3007, "BARE", 'n', {}),
      make_attr('u', 3008, "ODD", 'x', {cell_i(1), cell_i(2)}),
  });
  // No header is supplied, so the writer has to create one; its subordinate flag is 'g', unlike
  // the 'n' of an emptied or deleted slot.
  tb.add(-1, -1, nullptr);
  double pts1[6] = {0, 0, 0, 1, 0, 0};
  double pts2[3] = {7, 8, 9};
  // Three entries go in but the file counts two: the last, with no points and a null pointer,
  // leaves no trace in the record. Each of the others is written as its point count followed by
  // three doubles per point.
  gco::string* str2 = create_string({{300, 2, pts1}, {300, 1, pts2}, {304, 0, nullptr}});
  // Version 600 here and 601 elsewhere give the same leading 2 in the written entity header, so
  // the block's own version number does not reach the file.
  gco_slot& s2 = tb.add(11, 4, create_entity_header(600, GCO_STRING, 7, 'd', 'n', 'y', 'n'), str2);
  // A value other than zero shows that the realm id is really taken from the header, since the
  // other slots all write 0 there.
  s2.header->realm_id = 9;
  // Both attributes have type 'i' but not plain integer layouts. The first holds a bit count and a
  // pointer to the mask; the second mixes integers with doubles in its third and fifth places.
  s2.attrs = make_list({
      make_attr('k', 1, "VIEW ENT VIS BITMASK", 'i', {cell_i(10), cell_bits({0xA5, 0x80})}),
      make_attr('k', 2, "ENT_VIS_ATTR", 'i',
                {cell_i(1), cell_i(2), cell_d(2.5), cell_i(3), cell_d(-0.5), cell_i(4), cell_i(5),
                 cell_i(6)}),
  });
  tb.add(12, -1, create_entity_header(601, GCO_DESIGN_INSTANCE));
  tb.add(GCO_SLOT_DELETED, GCO_SLOT_DELETED, create_entity_header(601, GCO_EMPTY));
  tb.add(13, -1, create_entity_header(601, GCO_POINT), create_point(100, 4, 5, 6));
}

// Expected entity header in binary form, 17 bytes long: 4+1+4+1+4+1+1+1. Type, realm and the three
// flags take one byte each, the other fields a big-endian 32-bit integer.
std::string header_bytes(int type, int layer, char realm, int realm_id, char st, char vis,
                         char sub) {
  return be32(2) + ch((char)type) + be32(layer) + ch(realm) + be32(realm_id) + ch(st) + ch(vis) +
         ch(sub);
}

// The leading 10 is present with or without relations; the count comes after it. Attributes work
// the same way with a leading 1, so an empty list still takes eight bytes.
const std::string kNoRelations = be32(10) + be32(0);
const std::string kNoAttributes = be32(1) + be32(0);

// The expected bytes are built by hand from small helpers rather than read back through a reader,
// so an error shared by writer and reader could not hide here.
TEST_F(Writer, BinaryBlockIsWrittenByteForByte) {
  test_block tb;
  build_mixed_block(tb);
  int result = 0;
  std::string got = write(tb, GCO_FORM_BINARY, &result);
  EXPECT_EQ(result, 0);

  std::string want = kBinaryMagic + be32(9) + be32(6) + bed(1.0);
  // Slot 0.
  want += from_hex("23000000") + be32(10) + be32(-1) + header_bytes(1, 0, 'm', 0, 'y', 'y', 'n');
  want += be32(10) + be32(2) + ch('k') + be32(1022) + be32(2) + ch('u') + be32(7) + be32(-1);
  want += be32(1) + be32(8);
  want += ch('k') + be32(3001) + str("C") + ch('c') + be32(1) + ch('Q');
  want += ch('k') + be32(3002) + str("S") + ch('s') + be32(1) + be32(-3);
  want += ch('u') + be32(3003) + str("I") + ch('i') + be32(1) + be32(70000);
  // Floats are widened to eight bytes. The cast matters: 0.1f widened is about 0.1000000015, so
  // comparing with the double 0.1 would fail.
  want += ch('k') + be32(3004) + str("F") + ch('f') + be32(1) + bed((double)0.1f);
  want += ch('k') + be32(3005) + str("D") + ch('d') + be32(2) + bed(2.25) + bed(-1e10);
  want += ch('k') + be32(1001) + str("TAG") + ch('t') + be32(2) + str("L1") + str("");
  want += ch('k') + be32(3007) + str("BARE") + ch('n') + be32(0);
  want += ch('u') + be32(3008) + str("ODD") + ch('x') + be32(2);  // count only
  // A point record is a leading 1 and three coordinates; the 100 passed to create_point is not
  // written.
  want += be32(1) + bed(1) + bed(2) + bed(3);
  // Slot 1: the header it is given, no relations, no attributes, no record.
  want += from_hex("23000001") + be32(-1) + be32(-1) + header_bytes(0, 0, 'm', 0, 'y', 'y', 'g') +
          kNoRelations + kNoAttributes;
  // Slot 2.
  want += from_hex("23000002") + be32(11) + be32(4) + header_bytes(3, 7, 'd', 9, 'n', 'y', 'n') +
          kNoRelations + be32(1) + be32(2);
  // The two mask bytes are sign-extended: 0xA5 is 165, and 165 - 256 = -91; 0x80 becomes -128. The
  // value count stays 2 although three integers follow it.
  want += ch('k') + be32(1) + str("VIEW ENT VIS BITMASK") + ch('i') + be32(2) + be32(10) +
          be32(-91) + be32(-128);  // (10 + 8) / 8 = 2 bytes, each as the int of a signed byte
  want += ch('k') + be32(2) + str("ENT_VIS_ATTR") + ch('i') + be32(8) + be32(1) + be32(2) +
          bed(2.5) + be32(3) + bed(-0.5) + be32(4) + be32(5) + be32(6);
  want += be32(1) + be32(2) + be32(2) + bed(0) + bed(0) + bed(0) + bed(1) + bed(0) + bed(0) +
          be32(1) + bed(7) + bed(8) + bed(9);
  // Slot 3: written as an empty slot.
  want += from_hex("23000003") + be32(12) + be32(-1) + header_bytes(0, 0, 'm', 0, 'y', 'y', 'n') +
          kNoRelations + kNoAttributes;
  // Slot 4: ids as they stand.
  want += from_hex("23000004") + be32(-999) + be32(-999) +
          header_bytes(0, 0, 'm', 0, 'y', 'y', 'n') + kNoRelations + kNoAttributes;
  // Slot 5.
  want += from_hex("23000005") + be32(13) + be32(-1) + header_bytes(1, 0, 'm', 0, 'y', 'y', 'n') +
          kNoRelations + kNoAttributes + be32(1) + bed(4) + bed(5) + bed(6);
  // Compared as hex so that a mismatch shows up as readable digits instead of raw bytes.
  EXPECT_EQ(to_hex(got), to_hex(want));
}

TEST_F(Writer, TextBlockIsWrittenCharacterForCharacter) {
  test_block tb;
  build_mixed_block(tb);
  int result = 0;
  std::string got = write(tb, GCO_FORM_TEXT, &result);
  EXPECT_EQ(result, 0);

  text_lines t;
  t.bytes(kTextMagic);
  t.v(9).v(6).v("1").end();
  // Single characters appear in the text form as their decimal codes: realm 'm' is 109, 'y' is
  // 121, 'n' is 110. The field order is that of the binary form.
  t.v("#0").v(10).v(-1).v(2).v(1).v(0).v(109).v(0).v(121).v(121).v(110);
  t.v(10).v(2).v(107).v(1022).v(2).v(117).v(7).v(-1);
  t.v(1).v(8);
  t.v(107).v(3001).s("C").v(99).v(1).v(81);
  t.v(107).v(3002).s("S").v(115).v(1).v(-3);
  t.v(117).v(3003).s("I").v(105).v(1).v(70000);
  // The widened float is printed with 16 significant digits, which is why the rounding of 0.1f
  // becomes visible.
  t.v(107).v(3004).s("F").v(102).v(1).v("0.1000000014901161");
  t.v(107).v(3005).s("D").v(100).v(2).v("2.25").v("-10000000000");
  t.v(107).v(1001).s("TAG").v(116).v(2).s("L1").s("");
  t.v(107).v(3007).s("BARE").v(110).v(0);
  t.v(117).v(3008).s("ODD").v(120).v(2).end();
  // The record starts on a new line after the prefix has ended. Slots without a record, such as
  // #1, have the prefix alone.
  t.v(1).v(1).v(2).v(3).end();
  t.v("#1").v(-1).v(-1).v(2).v(0).v(0).v(109).v(0).v(121).v(121).v(103).v(10).v(0).v(1).v(0).end();
  t.v("#2").v(11).v(4).v(2).v(3).v(7).v(100).v(9).v(110).v(121).v(110).v(10).v(0).v(1).v(2);
  t.v(107).v(1).s("VIEW ENT VIS BITMASK").v(105).v(2).v(10).v(-91).v(-128);
  t.v(107).v(2).s("ENT_VIS_ATTR").v(105).v(8).v(1).v(2).v("2.5").v(3).v("-0.5").v(4).v(5).v(6);
  t.end();
  t.v(1).v(2).v(2).v(0).v(0).v(0).v(1).v(0).v(0).v(1).v(7).v(8).v(9).end();
  t.v("#3").v(12).v(-1).v(2).v(0).v(0).v(109).v(0).v(121).v(121).v(110).v(10).v(0).v(1).v(0).end();
  t.v("#4").v(-999).v(-999).v(2).v(0).v(0).v(109).v(0).v(121).v(121).v(110).v(10).v(0).v(1).v(0);
  t.end();
  t.v("#5").v(13).v(-1).v(2).v(1).v(0).v(109).v(0).v(121).v(121).v(110).v(10).v(0).v(1).v(0).end();
  t.v(1).v(4).v(5).v(6).end();
  EXPECT_EQ(got, t.text);
  // The first slot's prefix runs over several lines; none is longer than 80.
  size_t start = 0;
  // The assertion inside also guards the loop: without a final newline nl would be npos, nl + 1
  // would wrap to 0 and the scan would start over for ever. The limit of 80 does not count the
  // newline.
  while (start < got.size()) {
    size_t nl = got.find('\n', start);
    ASSERT_NE(nl, std::string::npos);
    EXPECT_LE(nl - start, 80u);
    start = nl + 1;
  }
}

// The writer works on the caller's block and not on a copy, so its changes are still there after
// the write.
TEST_F(Writer, WriteLeavesHeadersAddedAndUnwritableTypesEmptied) {
  test_block tb;
  build_mixed_block(tb);
  int result = 0;
  write(tb, GCO_FORM_BINARY, &result);
  // This must stop the test on failure, because the next lines dereference the header.
  ASSERT_NE(tb.b.slots[1].header, nullptr);
  EXPECT_EQ(tb.b.slots[1].header->type, 0);
  EXPECT_EQ(tb.b.slots[1].header->realm, 'm');
  EXPECT_EQ(tb.b.slots[1].header->subordinate, 'g');
  EXPECT_EQ(tb.b.slots[3].header->type, 0);
  EXPECT_EQ(tb.b.slots[0].header->type, GCO_POINT);
  // Only the design instance is an omission: the never-used and deleted slots are not.
  // An omission: the banner of an incomplete file.
  EXPECT_EQ(log.text().rfind("Unsupported entity id 3 - Design Instance\n  ****", 0), 0u) << log.text();
  EXPECT_NE(log.text().find("Incomplete VWR file created"), std::string::npos);
  EXPECT_EQ(err, " \n  Write errors found - see progress file\n \n");
  // Omissions give the error notice on stderr, yet the write still counts as successful, both here
  // and in its result.
  EXPECT_EQ(run_status.write_status, 0);
}

// One entity type the writer has no layout for, with the name the log gives it. Types without a
// name of their own are shown by number.
struct UnsupportedCase {
  int type;
  const char* label;
};

class Unsupported : public Writer, public ::testing::WithParamInterface<UnsupportedCase> {};

TEST_P(Unsupported, TypeIsReportedAndWrittenAsAnEmptySlot) {
  test_block tb;
  entity_header* h = create_entity_header(601, 0);
  // The type is kept as a signed byte, so -3 survives and shows up as "type -3" in the log.
  h->type = (int8_t)GetParam().type;
  tb.add(1, -1, h);
  int result = 0;
  std::string got = write(tb, GCO_FORM_BINARY, &result);
  EXPECT_EQ(result, 0);
  // The message names slot 0 and not the id 1 given to add.
  std::string line = std::string("Unsupported entity id 0 - ") + GetParam().label + "\n";
  EXPECT_EQ(log.text().substr(0, line.size()), line);
  // The ids 1 and -1 are kept; the type alone falls to 0, and no record follows the prefix.
  std::string want = kBinaryMagic + be32(9) + be32(1) + bed(1.0) + from_hex("23000000") + be32(1) +
                     be32(-1) + header_bytes(0, 0, 'm', 0, 'y', 'y', 'n') + kNoRelations +
                     kNoAttributes;
  EXPECT_EQ(to_hex(got), to_hex(want));
}

INSTANTIATE_TEST_SUITE_P(Types, Unsupported,
                         ::testing::Values(UnsupportedCase{5, "Design Instance"},
                                           UnsupportedCase{12, "Complex"},
                                           UnsupportedCase{17, "type 17"},
                                           UnsupportedCase{21, "type 21"},
                                           UnsupportedCase{43, "type 43"},
                                           UnsupportedCase{49, "type 49"},
                                           UnsupportedCase{-3, "type -3"}),
                         [](const ::testing::TestParamInfo<UnsupportedCase>& info) {
                           // GoogleTest accepts letters, digits and underscores in these names, so
                           // the minus sign of -3 can't be used as it is.
                           return "type_" + testsupport::integer_name(info.param.type);
                         });

TEST_F(Writer, FileHeaderCarriesVersionCountAndForcedUnits) {
  struct Case {
    int forced;
    double start_factor;
    double written;
  };
  // Settings 1, 2 and 3 replace the factor with 1, 25.4 and 1000; 0 and the unlisted 7 leave the
  // starting 2.5 alone.
  for (Case c : {Case{0, 2.5, 2.5}, Case{1, 2.5, 1.0}, Case{2, 1.0, 25.4}, Case{3, 1.0, 1000.0},
                 Case{7, 2.5, 2.5}}) {
    test_block tb;
    tb.add(-1, -1, nullptr);
    tb.add(-1, -1, nullptr);
    tb.add(-1, -1, nullptr);
    // Must be set anew in each round, because a forced unit overwrites this global and would
    // otherwise carry over into the next case.
    run_options.units_factor = c.start_factor;
    gco_write_settings.forced_units = c.forced;
    int result = 0;
    std::string got = write(tb, GCO_FORM_BINARY, &result);
    // The file header is 24 bytes: 8 of magic, 4 of version, 4 of slot count and 8 of units
    // factor.
    EXPECT_EQ(got.substr(0, 24), kBinaryMagic + be32(9) + be32(3) + bed(c.written)) << c.forced;
    EXPECT_EQ(run_options.units_factor, c.written) << "the factor stays as written";
  }
  test_block tb;
  tb.add(-1, -1, nullptr);
  tb.add(-1, -1, nullptr);
  tb.add(-1, -1, nullptr);
  run_options.units_factor = 1.0;
  gco_write_settings.forced_units = 0;
  int result = 0;
  std::string text = write(tb, GCO_FORM_TEXT, &result);
  EXPECT_EQ(text.substr(0, text.find('\n')), "QVC GCO ,9,3,1");
}

// The level comes from the environment and is announced twice, on standard output and in the log.
TEST_F(Writer, DebugLevelAboveTwentyThousandIsAnnounced) {
  test_block tb;
  tb.add(-1, -1, nullptr);
  progress_log.debug = 1;
  setenv("PUTGCODEBUG", "20005", 1);
  ::testing::internal::CaptureStdout();
  int result = write_gco_file(dir.file("d.vwr").c_str(), GCO_FORM_BINARY, tb.b.slots, 1);
  std::string out = ::testing::internal::GetCapturedStdout();
  unsetenv("PUTGCODEBUG");
  EXPECT_EQ(result, 0);
  EXPECT_NE(out.find("DEBUG put gco debug level 20005\n"), std::string::npos);
  EXPECT_NE(log.text().find("DEBUG put gco debug level 20005\n"), std::string::npos);
}

TEST_F(Writer, CountOfZeroGivesAnEmptyFileAndFailure) {
  test_block tb;
  tb.add(-1, -1, nullptr);
  run_options.viewer = 1;
  std::string path = dir.file("none.vwr");
  ::testing::internal::CaptureStderr();
  // Zero slots are refused although the pointer is valid; the second half of the test tries the
  // reverse, a null pointer with a count of 3.
  EXPECT_EQ(write_gco_file(path.c_str(), GCO_FORM_BINARY, tb.b.slots, 0), -1);
  err = ::testing::internal::GetCapturedStderr();
  // A write that fails leaves no file where none was.
  EXPECT_FALSE(testsupport::file_exists(path));
  EXPECT_EQ(run_status.write_status, 1);
  // The general notice comes first and goes to stderr alone; the log receives just the specific
  // line.
  EXPECT_EQ(err, " \n  Write errors found - see progress file\n \n"
                 "  Failure to write entities to VWR file\n");
  EXPECT_EQ(log.text(), "  Failure to write entities to VWR file\n");

  // Null slots fail the same way, in either form.
  run_status.write_status = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(write_gco_file(path.c_str(), GCO_FORM_TEXT, nullptr, 3), -1);
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(testsupport::file_exists(path));
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));  // no temporary either
}

// Calls the report directly, with no file written, so each mix of failure, slots reached and
// omissions can be tried by itself.
TEST_F(Writer, OutcomeWithViewer) {
  run_options.viewer = 1;
  const std::string stars = "  *******************************************\n";
  struct Case {
    int failed, reached, omitted;
    std::string err, log;
  };
  const std::string errors = " \n  Write errors found - see progress file\n \n";
  // The stderr and log texts differ in two ways for omissions: the notice is missing from the log,
  // and the banner is spaced differently. On failure, reaching 2 slots counts as partial output,
  // while reaching 1 still counts as nothing written.
  const std::vector<Case> cases = {
      {0, 4, 0, stars + "  *   Model successfully processed          *\n" + stars,
       stars + "  *   Model successfully processed          *\n" + stars},
      {0, 4, 2, errors + stars + "  *       Model processed  with omissions   *\n" + stars,
       stars + "  *       Model processed with omissions    *\n" + stars},
      {1, 2, 0,
       errors + "  VWR write failure during part output\n  Not all of part has been output\n",
       "  VWR write failure during part output\n  Not all of part has been output\n"},
      {1, 1, 0, errors + "  Failure to write entities to VWR file\n",
       "  Failure to write entities to VWR file\n"},
  };
  for (const Case& c : cases) {
    // The log keeps the text of earlier cases, so only what is added after this length is
    // compared.
    size_t mark = log.text().size();
    ::testing::internal::CaptureStderr();
    report_gco_write_outcome("p.vwr", c.failed, c.reached, c.omitted);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err) << c.failed << c.reached << c.omitted;
    EXPECT_EQ(log.text().substr(mark), c.log) << c.failed << c.reached << c.omitted;
  }
}

// Without viewer the result banner carries the code: 2 when nothing was begun, 0 for an
// incomplete file or omissions, 1 for a complete one.
TEST_F(Writer, OutcomeWithoutViewer) {
  const std::string errors = " \n  Write errors found - see progress file\n \n";
  struct Case {
    int failed, reached, omitted;
    const char* err;
    const char* banner;
  };
  for (const Case& c : {Case{0, 3, 0, "", "VWR file successfully created"},
                        Case{0, 3, 1, errors.c_str(), "Incomplete VWR file created"},
                        Case{1, 5, 0, errors.c_str(), "Incomplete VWR file created"},
                        Case{1, 0, 0, errors.c_str(), "No data written to VWR file"}}) {
    size_t mark = log.text().size();
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    report_gco_write_outcome("p.vwr", c.failed, c.reached, c.omitted);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err);
    // Standard output and log are joined, so the check holds whichever of the two carries the
    // banner.
    std::string shown = out + log.text().substr(mark);
    EXPECT_NE(shown.find(c.banner), std::string::npos) << c.banner << "\n" << shown;
  }
  // Quiet mode has to silence both outputs, even for a complete file.
  run_options.quiet = 1;
  size_t mark = log.text().size();
  ::testing::internal::CaptureStdout();
  report_gco_write_outcome("p.vwr", 0, 3, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout() + log.text().substr(mark), "");
}

TEST_F(Writer, FailedValueWriteIsReportedByHowFarItCame) {
  // /dev/full takes the open and refuses the bytes: the text form fails at the first line.
  test_block tb;
  for (int i = 0; i < 3; ++i) tb.add(1000 + i, -1, create_entity_header(601, GCO_POINT), create_point(100, i, 0, 0));
  run_options.viewer = 1;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(write_gco_file("/dev/full", GCO_FORM_TEXT, tb.b.slots, tb.b.count), -1);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_NE(err.find("  Failure to write entities to VWR file\n"), std::string::npos);

  // The binary form fails when the stream gives up its bytes, after slots were begun.
  test_block many;
  // Each unused slot takes 45 bytes (4 marker, 8 ids, 17 header, 8 relations, 8 attributes), so
  // 2000 of them make 90,000. The bytes are refused while slots are still being written, which
  // selects the message for partial output.
  for (int i = 0; i < 2000; ++i) many.add(1000 + i, -1, nullptr);
  run_status.write_status = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(write_gco_file("/dev/full", GCO_FORM_BINARY, many.b.slots, many.b.count), -1);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_NE(err.find("  VWR write failure during part output\n  Not all of part has been output\n"),
            std::string::npos)
      << err;
  EXPECT_NE(log.text().find("Not all of part has been output"), std::string::npos);
}

TEST_F(Writer, UnopenableFileFailsTheWrite) {
  test_block tb;
  tb.add(-1, -1, nullptr);
  // The parent folders do not exist, so opening fails before a slot is written.
  std::string bad = dir.file("missing/folder/x.vwr");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(write_gco_file(bad.c_str(), GCO_FORM_BINARY, tb.b.slots, 1), -1);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_EQ(log.text().rfind("Error - failure to open binary file for write access\nFile name " +
                                 bad + "\n",
                             0),
            0u);
}

TEST_F(Writer, BadAttributesFailTheWriteInsteadOfReadingPastThem) {
  struct Case {
    const char* what;
    attribute attr;
  };
  // Layouts follow the attribute's id and not its name: "M" and "E" are checked like the long
  // names in the mixed block.
  std::vector<Case> cases;
  cases.push_back({"bit set with one value", make_attr('k', 1, "M", 'i', {cell_i(8)})});
  cases.push_back({"bit set without mask", make_attr('k', 1, "M", 'i', {cell_i(8), cell_i(0)})});
  // The byte formula (n + 8) / 8 gives -1 / 8 = 0 for -9, as C++ rounds toward zero, so the byte
  // count would not reveal the fault; the bit count itself has to be tested.
  cases.push_back({"bit set with negative count",
                   make_attr('k', 1, "M", 'i', {cell_i(-9), cell_bits({0})})});
  cases.push_back({"eight-field value with three values",
                   make_attr('k', 2, "E", 'i', {cell_i(1), cell_i(2), cell_d(3)})});
  for (Case& c : cases) {
    test_block tb;
    gco_slot& s = tb.add(1, -1, create_entity_header(601, GCO_POINT), create_point(100, 1, 2, 3));
    s.attrs = make_list({c.attr});
    int result = 0;
    write(tb, GCO_FORM_BINARY, &result);
    EXPECT_EQ(result, -1) << c.what;
    EXPECT_EQ(run_status.write_status, 1) << c.what;
    // Cleared so that the next case has to set the status itself.
    run_status.write_status = 0;
  }
  EXPECT_NE(log.text().find("Error - attribute 1 of entity 0 holds 1 values, the file needs 2"),
            std::string::npos);
  EXPECT_NE(log.text().find("negative bit count -9"), std::string::npos);
}

// A failing write onto an earlier file leaves its bytes and says so; a good one replaces it.
// Neither leaves the file it wrote beside the name.
TEST_F(Writer, OnlyAWholeWriteReplacesAnEarlierFile) {
  int result = 0;
  test_block good;
  good.add(1, -1, create_entity_header(601, GCO_POINT), create_point(100, 1, 2, 3));
  const std::string earlier = write(good, GCO_FORM_BINARY, &result);
  ASSERT_EQ(result, 0);
  // Needed for the comparison further down: if this were empty, a missing file would compare equal
  // to it and the test would prove nothing.
  ASSERT_FALSE(earlier.empty());

  test_block bad;
  gco_slot& s = bad.add(1, -1, create_entity_header(601, GCO_POINT), create_point(100, 4, 5, 6));
  s.attrs = make_list({make_attr('k', 1, "M", 'i', {cell_i(8)})});
  // The returned bytes are what stands under the name after the failure, so equality shows the
  // earlier file is untouched.
  EXPECT_EQ(write(bad, GCO_FORM_BINARY, &result), earlier);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_NE(log.text().find("WARNING : GCO file " + dir.file("part.vwr") +
                            " not replaced - earlier file left unchanged\n"),
            std::string::npos) << log.text();

  run_status.write_status = 0;
  test_block other;
  other.add(1, -1, create_entity_header(601, GCO_POINT), create_point(100, 7, 8, 9));
  const std::string replaced = write(other, GCO_FORM_BINARY, &result);
  EXPECT_EQ(result, 0);
  EXPECT_NE(replaced, earlier);
  // The two blocks differ in coordinates alone, and binary doubles have a fixed width, so the
  // sizes must agree.
  EXPECT_EQ(replaced.size(), earlier.size());
  int files = 0;
  // A temporary left behind would raise this count to 2.
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(Writer, MissingRecordIsReportedNotRead) {
  test_block tb;
  tb.add(1, -1, create_entity_header(601, GCO_POINT));  // no record
  int result = 0;
  write(tb, GCO_FORM_BINARY, &result);
  // A slot without a record is fine for an unused slot, but a point type demands one, so the whole
  // write fails.
  EXPECT_EQ(result, -1);
  EXPECT_NE(log.text().find("Error - entity 0 cannot be written: its point record is missing"),
            std::string::npos);
}

TEST_F(Writer, RecordOfAnotherTypeIsRefused) {
  test_block tb;
  gco::point* p = create_point(100, 1, 2, 3);
  // A point record under a conic header: the writer has to compare the record's own type, 1, with
  // the header's type, 2, before it reads any fields.
  tb.add(1, -1, create_entity_header(601, GCO_CONIC), p);
  int result = 0;
  write(tb, GCO_FORM_BINARY, &result);
  tb.b.slots[0].record = nullptr;  // the block would free it as a conic
  // Once detached, the record no longer belongs to the block and has to be released here.
  free_point(&p);
  EXPECT_EQ(result, -1);
  EXPECT_NE(log.text().find("Error - entity 0 of type 2 holds a record of type 1"), std::string::npos);
}

// The facetted-surface section, with facetting stood in by the test.
std::vector<face_facet_data> g_blocks;
// The tolerance as it stood while the surfaces were being built, which shows that the writer
// adjusts it before that call and not after.
double g_tol_seen = 0.0;
int g_build_calls = 0;

// Replaces the real surface builder: it counts calls, notes the tolerance and hands out g_blocks.
// Clearing second_id leaves a trace in the block that shows when the writer called it.
int fake_build(gco_block* block, std::vector<face_facet_data>* blocks, int* n) {
  ++g_build_calls;
  g_tol_seen = brep_options.surface_facet_tol;
  for (int i = 0; i < block->count; ++i) block->slots[i].second_id = -1;
  *blocks = g_blocks;
  *n = (int)g_blocks.size();
  return 0;
}

// Smallest useful block: two points of three coordinates, two uv pairs and a single facet. Its
// loop is stored as a count followed by point indices, so {2, 0, 1} joins points 0 and 1.
face_facet_data one_facet_block() {
  face_facet_data b;
  b.npts = 2;
  b.nfacets = 1;
  b.points = {0, 0, 0, 1, 0, 0};
  b.uv = {0, 0, 1, 0};
  facet f;
  f.normal[2] = 1;
  f.nloops = 1;
  f.loops = {2, 0, 1};
  f.owner = 7;
  f.vertex_normals = {0, 0, 1, 0, 0, 1};
  b.facets = {f};
  return b;
}

class FacetSection : public Writer {
 protected:
  void SetUp() override {
    // Has to come first: the base version removes facet services and resets the settings, and
    // would undo the lines below.
    Writer::SetUp();
    g_blocks = {one_facet_block()};
    g_build_calls = 0;
    facet_services_hooks hooks;
    hooks.build_ogl_fsurfs = fake_build;
    install_facet_services(&hooks);
    gco_write_settings.facet_output = 1;
  }
};

TEST_F(FacetSection, BinarySectionFollowsTheLastRecord) {
  test_block tb;
  tb.add(7, 3, create_entity_header(601, GCO_POINT), create_point(100, 1, 2, 3));
  int result = 0;
  std::string got = write(tb, GCO_FORM_BINARY, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_build_calls, 1);
  // The file still carries the second id 3 although the builder has set it to -1, so the slots are
  // written before the surfaces are built.
  EXPECT_EQ(tb.b.slots[0].second_id, -1);
  std::string slots = from_hex("23000000") + be32(7) + be32(3) +
                      header_bytes(1, 0, 'm', 0, 'y', 'y', 'n') + kNoRelations + kNoAttributes +
                      be32(1) + bed(1) + bed(2) + bed(3);
  std::string section = str("QVL OGL ") + be32(1) + be32(1);
  section += be32(1) + be32(2) + be32(1);
  section += bed(0) + bed(0) + bed(0) + bed(1) + bed(0) + bed(0);
  section += bed(0) + bed(0) + bed(1) + bed(0);
  // In order: normal, loop count 1, loop size 2 with indices 0 and 1, then the owner 7. The vertex
  // normals follow.
  section += bed(0) + bed(0) + bed(1) + be32(1) + be32(2) + be32(0) + be32(1) + be32(7);
  section += bed(0) + bed(0) + bed(1) + bed(0) + bed(0) + bed(1);
  EXPECT_EQ(to_hex(got), to_hex(kBinaryMagic + be32(9) + be32(1) + bed(1.0) + slots + section));
  EXPECT_NE(log.text().find("Writing 1 facetted surfaces data to file\n"), std::string::npos);
}

TEST_F(FacetSection, TextSectionPutsEachPointAndFacetOnItsOwnLine) {
  test_block tb;
  tb.add(-1, -1, nullptr);
  int result = 0;
  std::string got = write(tb, GCO_FORM_TEXT, &result);
  EXPECT_EQ(result, 0);
  // The 8 is the length of the marker string, which is written ahead of its characters. Points, uv
  // pairs and facets then take a line each.
  EXPECT_EQ(got,
            "QVC GCO ,9,1,1\n"
            "#0,-1,-1,2,0,0,109,0,121,121,103,10,0,1,0\n"
            "8,QVL OGL ,1,1,1,2,1\n"
            "0,0,0\n1,0,0\n"
            "0,0\n1,0\n"
            "0,0,1,1,2,0,1,7,0,0,1,0,0,1\n");
}

TEST_F(FacetSection, ToleranceIsRaisedToWhatTheUnitsAllow) {
  struct Case {
    double factor, tol_before, tol_seen;
  };
  // A tolerance of zero or less becomes 0.1 divided by the units factor, about 0.0039 for 25.4. At
  // factor 1 the value 0.05 is kept. A factor of 0 can't be divided by, and the result is 0.1.
  for (Case c : {Case{1.0, -1.0, 0.1}, Case{25.4, 0.0, 0.1 / 25.4}, Case{1.0, 0.05, 0.05},
                 Case{0.0, 0.05, 0.1}}) {
    test_block tb;
    tb.add(-1, -1, nullptr);
    run_options.units_factor = c.factor;
    brep_options.surface_facet_tol = c.tol_before;
    int result = 0;
    write(tb, GCO_FORM_BINARY, &result);
    EXPECT_DOUBLE_EQ(g_tol_seen, c.tol_seen) << c.factor << " " << c.tol_before;
    EXPECT_DOUBLE_EQ(brep_options.surface_facet_tol, c.tol_seen) << "the raised tolerance stays";
  }
}

TEST_F(FacetSection, PointIndexBeyondSixteenBitsIsRefused) {
  g_blocks[0].npts = 1;
  g_blocks[0].points = {0, 0, 0};
  g_blocks[0].uv = {0, 0};
  // The index 40000 would fit an unsigned 16-bit number, so the limit is the signed one, 32767.
  g_blocks[0].facets[0].loops = {1, 40000};
  // The helper's two normals would not match a loop that now has one point.
  g_blocks[0].facets[0].vertex_normals.clear();
  test_block tb;
  tb.add(-1, -1, nullptr);
  int result = 0;
  write(tb, GCO_FORM_BINARY, &result);
  EXPECT_EQ(result, -1);
  EXPECT_NE(log.text().find("point index does not fit 16 bits"), std::string::npos);
}

TEST_F(FacetSection, WithoutFacettingTheMarkerSaysNoBlocksAndTheWriteFails) {
  // Facet output stays switched on, so the section is still asked for but nothing can build it.
  install_facet_services(nullptr);
  test_block tb;
  tb.add(-1, -1, nullptr);
  int result = 0;
  std::string got = write(tb, GCO_FORM_BINARY, &result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_NE(log.text().find("build_ogl_fsurfs - facetting not available in this build"),
            std::string::npos);
  // The failed write leaves no file where none was.
  EXPECT_EQ(got, "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST_F(FacetSection, SwitchedOffWritesNothingAfterTheLastRecord) {
  gco_write_settings.facet_output = 0;
  test_block tb;
  tb.add(-1, -1, nullptr);
  int result = 0;
  std::string got = write(tb, GCO_FORM_BINARY, &result);
  // The builder is still installed, so a count of 0 shows that the setting alone keeps it from
  // being called.
  EXPECT_EQ(g_build_calls, 0);
  EXPECT_EQ(to_hex(got), to_hex(kBinaryMagic + be32(9) + be32(1) + bed(1.0) + from_hex("23000000") +
                                be32(-1) + be32(-1) + header_bytes(0, 0, 'm', 0, 'y', 'y', 'g') +
                                kNoRelations + kNoAttributes));
}

}  // namespace

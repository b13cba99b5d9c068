// The GCO file round trip: read(write(B)) equals B field by field in both forms, and in
// the binary form write(read(F)) is byte-identical to F; values straddling the binary
// blocks and text strings across line ends, with CRLF and bare LF line ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gco/block_copy.h"
#include "support/gco_read_fields.h"
#include "support/gco_read_fixture.h"
#include "support/record_test_log.h"

namespace {

using namespace gcoread;
using testsupport::read_file;
using testsupport::scratch_dir;
using testsupport::write_file;

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override { reset_reader_run_state(); }
  void TearDown() override { reset_reader_run_state(); }

  // Writes tb in form and reads it back into rb. The file's bytes.
  std::string write_and_read(test_block& tb, int form, read_block& rb, const char* name = "f") {
    std::string path = dir.file(std::string(name) + (form == GCO_FORM_TEXT ? ".gco" : ".vwr"));
    EXPECT_EQ(write_block(tb.b, form, path), 0);
    read_file_into(path, rb);
    return read_file(path);
  }

  scratch_dir dir;
  record_test_log log;
};

TEST_F(RoundTrip, EveryTypeReadsBackFieldByFieldInBothForms) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    SCOPED_TRACE(form == GCO_FORM_TEXT ? "text" : "binary");
    test_block tb;
    build_every_type_block(tb);
    run_options.units_factor = 25.4;
    read_block rb;
    write_and_read(tb, form, rb);
    EXPECT_EQ(rb.result, tb.b.count) << log.text();
    EXPECT_EQ(rb.b.capacity, 5 * tb.b.count);
    EXPECT_EQ(run_options.units_factor, 25.4);
    // The block as the write left it: a header for the slot without one, type 0 for the
    // design instance.
    expect_same_block(tb.b, rb.b, form);
    EXPECT_EQ(log.text().find("Error"), std::string::npos) << log.text();
  }
}

TEST_F(RoundTrip, BinaryFileIsAFixedPoint) {
  test_block tb;
  build_every_type_block(tb);
  read_block first;
  std::string f1 = write_and_read(tb, GCO_FORM_BINARY, first, "one");
  ASSERT_EQ(first.result, tb.b.count);
  read_block second;
  std::string path = dir.file("two.vwr");
  ASSERT_EQ(write_block(first.b, GCO_FORM_BINARY, path), 0);
  std::string f2 = read_file(path);
  EXPECT_TRUE(f1 == f2) << "the file written from what was read differs from the file read";
}

// Every entity of the every-type block alone in a file of one entity, so that each id in
// its record (B-rep links, members, graphics, facet faces, operands, feature and sketch
// ids) and its relations (the marker codes 1024 and 1025 among them) names no entity of
// the file: each reads back as written, the binary file is a fixed point, and what
// follows the ids afterwards (the block copy) meets them without harm.
TEST_F(RoundTrip, EntityAloneReadsBackWithIdsBeyondTheFile) {
  test_block every;
  build_every_type_block(every);
  for (int i = 0; i < every.b.count; ++i) {
    test_block one;
    gco_slot& s = one.add(1000, -1, nullptr);
    s = every.b.slots[i];
    every.b.slots[i] = gco_slot{};
    s.id = 1000;
    if (!s.rels) s.rels = create_relations_1700({{1024, 'k', 1}, {1025, 'u', 5}, {1022, 'k', 2}});
    for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
      SCOPED_TRACE("slot " + std::to_string(i) + (form == GCO_FORM_TEXT ? " text" : " binary"));
      read_block rb;
      const std::string bytes = write_and_read(one, form, rb, "alone");
      ASSERT_EQ(rb.result, 1) << log.text();
      expect_same_block(one.b, rb.b, form);
      if (form == GCO_FORM_BINARY) {
        const std::string path = dir.file("again.vwr");
        ASSERT_EQ(write_block(rb.b, GCO_FORM_BINARY, path), 0);
        EXPECT_TRUE(read_file(path) == bytes) << "the file written from what was read differs";
      }
      test_block copy;
      copy_gco_block(&rb.b, &copy.b);  // refused or not: every dangling id is checked first
    }
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(log.text().find("lies beyond"), std::string::npos);
}

TEST_F(RoundTrip, EveryEntityIsReportedAsRead) {
  test_block tb;
  build_every_type_block(tb);
  read_block rb;
  write_and_read(tb, GCO_FORM_BINARY, rb);
  std::string text = log.text();
  EXPECT_NE(text.find("gco id 0 - point entity read"), std::string::npos) << text;
  EXPECT_NE(text.find("gco id 1 - conic entity read"), std::string::npos);
  EXPECT_NE(text.find("- redundant edge entity read"), std::string::npos);
  EXPECT_NE(text.find("- redundant entity read"), std::string::npos);
}

// Every entity begins its attributes with a text of pad characters, which moves what
// follows along the file, so that over the range of pads every value kind (marker, int,
// double, string length and characters) lies across a block edge (the reader's blocks
// start at bytes 8 + 800 k) and across a line end (80 characters).
void build_shifted_block(test_block& tb, int pad) {
  gco_slot& s0 = tb.add(1000, -1, header(GCO_POINT), create_point(100, 1, 2, 3));
  s0.attrs = every_kind_attributes(pad);
  for (int k = 0; k < 30; ++k) {
    gco_slot& s = tb.add(1000 + tb.b.count, k, header(k % 2 ? GCO_PCURVE : GCO_CONIC),
                         k % 2 ? (void*)nurbs_pcurve(k % 4 == 1) : (void*)conic_of("aehp"[k % 4]));
    s.attrs = every_kind_attributes(pad + k);
  }
  // Texts of the lengths that end a line exactly, or fill it to its comma.
  std::vector<attribute> texts;
  texts.push_back(make_attr('k', 5, "PAD", 't', {cell_t(std::string((size_t)pad, 'p').c_str())}));
  for (int n : {0, 1, 78, 79, 80, 81, 160, 200, 0})
    texts.push_back(make_attr('k', 6, "T", 't', {cell_t(std::string((size_t)n, (char)('a' + n % 26)).c_str())}));
  tb.add(1000 + tb.b.count, -1, header(GCO_POINT), create_point(100, 4, 5, 6)).attrs = make_list(texts);
}

TEST_F(RoundTrip, ValuesAcrossBlockEdgesAndLineEnds) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    const int pads = form == GCO_FORM_TEXT ? 81 : 24;
    for (int pad = 0; pad < pads; ++pad) {
      SCOPED_TRACE((form == GCO_FORM_TEXT ? "text pad " : "binary pad ") + std::to_string(pad));
      test_block tb;
      build_shifted_block(tb, pad);
      read_block rb;
      write_and_read(tb, form, rb);
      ASSERT_EQ(rb.result, tb.b.count) << log.text();
      expect_same_block(tb.b, rb.b, form);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST_F(RoundTrip, TextFormReadsCrlfAndBareLfAlike) {
  test_block tb;
  build_shifted_block(tb, 17);
  read_block lf;
  std::string text = write_and_read(tb, GCO_FORM_TEXT, lf);
  ASSERT_EQ(lf.result, tb.b.count);
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::string path = dir.file("crlf.gco");
  write_file(path, crlf);
  read_block rb;
  read_file_into(path, rb);
  ASSERT_EQ(rb.result, tb.b.count) << log.text();
  expect_same_block(tb.b, rb.b, GCO_FORM_TEXT);
}

TEST_F(RoundTrip, TextFormKeepsWhatSixteenDigitsKeep) {
  test_block tb;
  tb.add(1000, -1, header(GCO_POINT), create_point(100, 0.1 + 0.2, 1.0 / 3.0, -0.0));
  read_block rb;
  write_and_read(tb, GCO_FORM_TEXT, rb);
  ASSERT_EQ(rb.result, 1);
  auto* p = static_cast<gco::point*>(rb.b.slots[0].record);
  EXPECT_EQ(p->x, 0.3);
  EXPECT_EQ(p->y, text_kept(1.0 / 3.0));
  EXPECT_TRUE(std::signbit(p->z));
}

TEST_F(RoundTrip, EmptyFileOfNoEntities) {
  // The writer refuses to write no slots; a file of none is still a valid file.
  std::string path = dir.file("none.vwr");
  write_file(path, "qvc gco " + std::string("\0\0\0\x09\0\0\0\0", 8) + std::string("\x3f\xf0\0\0\0\0\0\0", 8));
  read_block rb;
  read_file_into(path, rb);
  EXPECT_EQ(rb.result, 0) << log.text();
  EXPECT_EQ(rb.b.count, 0);
}

// The fuzz target's seeds are files of this writer, one per form, of every type the file
// carries. GCO_WRITE_FUZZ_SEEDS=1 writes them afresh into testdata; otherwise the
// committed seeds must still read whole.
TEST_F(RoundTrip, FuzzSeedsAreFilesOfTheWriter) {
  const std::string seeds = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_reader";
  const bool regenerate = std::getenv("GCO_WRITE_FUZZ_SEEDS") != nullptr;
  for (const char* name : {"every_type", "curves"}) {
    for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
      const std::string path = seeds + "/" + name + (form == GCO_FORM_TEXT ? ".gco" : ".vwr");
      if (regenerate) {
        test_block tb;
        if (std::string(name) == "curves")
          add_curve_entities(tb);
        else
          build_every_type_block(tb);
        ASSERT_EQ(write_block(tb.b, form, path), 0);
      }
      ASSERT_TRUE(testsupport::file_exists(path)) << path;
      read_block rb;
      read_file_into(path, rb);
      EXPECT_GT(rb.result, 0) << path << "\n" << log.text();
    }
  }
}

}  // namespace

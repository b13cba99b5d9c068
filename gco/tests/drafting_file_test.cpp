// File layouts of the drafting, design, drawing, view, model view and material records:
// the value orders that readers depend on (a graphic line's end point y first, mask words
// with their bytes exchanged, dual tolerances, upper before lower), optional parts and
// records that are missing or inconsistent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/run_log.h"
#include "gco/file_records_drafting.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"
#include "support/fixtures_drafting.h"
#include "support/gco_file_bytes.h"
#include "support/record_test_log.h"
#include "testsupport/test_support.h"

namespace {

using namespace gcobytes;
using testing::HasSubstr;

// Each test builds a record, sends it through one writer into a scratch file and compares what
// follows the magic with bytes put together by hand from be32, bed and str, or with the text form.
// The records stay with the test: the helpers only borrow them, so the test frees them itself.
class DraftingLayout : public ::testing::Test {
 protected:
  // progress_log is shared between tests, and the trace test below raises its debug field without
  // putting it back, so the log is reset on both sides of a test.
  void SetUp() override { reset_progress_log(); }
  void TearDown() override { reset_progress_log(); }

  // The bytes (or text) one writer call puts into a file of the form; status receives
  // the write's status. The text form starts on the magic's line, hence its leading comma.
  std::string write(int form, const std::function<int(gco_writer*, int*)>& body,
                    int* status_out = nullptr, int debug_level = 0) {
    // Starts at 0, so a body that never touches it counts as a success; a test that expects a
    // failure sees -1 only when the writer sets it.
    int status = 0;
    std::string out = written_after_magic(dir.file("out.gco"), form, [&](gco_writer* w) {
      w->debug_level = debug_level;
      // The body's return value is dropped here. The outcome reaches the test only through status.
      body(w, &status);
    });
    if (status_out) *status_out = status;
    return out;
  }
  std::string slot(int form, int (*writer)(gco_writer*, const gco_slot*, int*), void* record,
                   int* status = nullptr, int debug_level = 0) {
    // A bare slot on the stack with nothing but the record set, which is the part these writers
    // are tested on. A null record is allowed and stands for a missing one.
    gco_slot s;
    s.record = record;
    return write(form, [&](gco_writer* w, int* st) { return writer(w, &s, st); }, status,
                 debug_level);
  }

  testsupport::scratch_dir dir;
};

TEST_F(DraftingLayout, GraphicLineWritesItsEndPointYFirst) {
  gco::graphics* g = drafting_fixture::make_line(1);
  auto body = [&](gco_writer* w, int* st) { return put_gco_graphic(w, g, st); };
  // The line runs from (1, 2) to (3, 4): the start goes out as 1, 2 but the end as 4, 3. A reader
  // that takes x first for both points would swap the end's coordinates.
  EXPECT_EQ(to_hex(write(GCO_FORM_BINARY, body)),
            to_hex(be32(0) + be32(0) + bed(1) + bed(2) + bed(4) + bed(3) + "y" + be32(5) +
                   be32(2) + be32(1) + bed(0.25) + be32(1) + be32(0)));
  // The text form has the same order of values, and the character 'y' appears as its code 121.
  EXPECT_EQ(write(GCO_FORM_TEXT, body), ",0,0,1,2,4,3,121,5,2,1,0.25,1,0\n");
  free_dim2_graphic(&g);
}

TEST_F(DraftingLayout, MaskWordsHaveTheirBytesExchanged) {
  const uint16_t layer[2] = {0x0102, 0xFF00};
  // The count 20 is in bits, so it takes two 16-bit words. Exchanging the bytes turns 0x0102 into
  // 0x0201, which is 513, and 0xFF00 into 0x00FF, which is 255.
  gco::drawing* d = create_drawing(1000, "D", 1, 1.0, 0, 0, 1, 1, 1.0, 0, nullptr, 20, layer,
                                   0, nullptr, 5, 6);
  const std::string want = be32(1) + str("D") + be32(1) + bed(1) + bed(0) + bed(0) + bed(1) +
                           bed(1) + bed(1) + be32(0) + be32(20) + be32(513) + be32(0x00FF) +
                           be32(0) + be32(5) + be32(6);
  EXPECT_EQ(to_hex(slot(GCO_FORM_BINARY, put_gco_drawing_slot, d)), to_hex(want));

  // A drawing with a negative count writes no words; a view writes them all the same.
  d->layer_mask_count = -20;
  // After the count, written with its sign, come the entity mask count 0 and the dates 5 and 6,
  // with no layer words between them.
  const std::string drawing_text = slot(GCO_FORM_TEXT, put_gco_drawing_slot, d);
  EXPECT_THAT(drawing_text, HasSubstr(",-20,0,5,6"));
  gco::view* v = create_view(1600, "V", 1, 2, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, nullptr, -20, layer,
                             0, nullptr);
  const std::string view_text = slot(GCO_FORM_TEXT, put_gco_view_slot, v);
  EXPECT_THAT(view_text, HasSubstr(",-20,513,255,0,0,"));
  free_drawing(&d);
  free_view(&v);
}

TEST_F(DraftingLayout, DrawingTracesItsFieldsAtADebugLevel) {
  gco::drawing* d = create_drawing(-1);
  record_test_log log;
  // Both switches are raised for this test: the log's debug field here and the writer's
  // debug_level through the last argument of slot.
  progress_log.debug = 1;
  int status = -1;
  slot(GCO_FORM_BINARY, put_gco_drawing_slot, d, &status, 1);
  EXPECT_EQ(status, 0);
  EXPECT_THAT(log.text(), HasSubstr("DEBUG in put_drawing\nDEBUG version\nDEBUG name is GCODRAWING\n"
                                    "DEBUG name\nDEBUG number\n"));
  EXPECT_THAT(log.text(), HasSubstr("DEBUG layer_mask\nDEBUG entity_mask_count\nDEBUG entity_mask\n"
                                    "DEBUG creation_date\nDEBUG last_modification_date\n"));
  free_drawing(&d);
}

TEST_F(DraftingLayout, Dimension2WritesFiveDoublesPerValueWithADualBlock) {
  // The bytes of one value block as the default record holds it. The dual block below is a copy of
  // the first, so the same bytes are expected twice.
  const std::string first_block = be32(1) + be32(1) + be32(0) + be32(0) + be32(0) + "l.yn" +
                                  be32(0) + be32(0) + str("MM");
  for (bool dual : {false, true}) {
    SCOPED_TRACE(dual);
    gco::dimension2* d = create_dimension2(-2);
    if (dual) d->appearance->dual_value = new gco::dim2_value_block(*d->appearance->first_value);
    d->nvals = 2;
    // These arrays hold nvals entries, two here, and are handed over to d; free_dimension2 is
    // their only release in this test.
    d->value = new double[2]{1, 2};
    d->lower_tol_value = new double[2]{-0.1, -0.2};
    d->upper_tol_value = new double[2]{0.1, 0.2};
    if (dual) {
      d->dual_lower_tol_value = new double[2]{-3, -4};
      d->dual_upper_tol_value = new double[2]{3, 4};
    }
    // Values are interleaved by index, not written array by array. With a dual block the order is
    // value, lower, upper, dual lower, dual upper: 1, -0.1, 0.1, -3, 3 and then 2, -0.2, 0.2, -4,
    // 4. Without one, three doubles go out per value.
    std::string values = bed(1) + bed(-0.1) + bed(0.1) + (dual ? bed(-3) + bed(3) : "") +
                         bed(2) + bed(-0.2) + bed(0.2) + (dual ? bed(-4) + bed(4) : "");
    // When there is no dual block, a single 0 takes its place, so the fields after it move up.
    const std::string want = be32(8) + be32(0) + be32(-1) + be32(1) + be32(0) + be32(0) +
                             be32(0) + first_block + (dual ? first_block : be32(0)) + be32(0) +
                             be32(0) + be32(0) + bed(0.5) + be32(0) + be32(2) + bed(0) + values +
                             be32(0) + bed(0) + bed(0) + "n" + be32(0) + be32(0) + be32(0);
    EXPECT_EQ(to_hex(slot(GCO_FORM_BINARY, put_gco_dimension2_slot, d)), to_hex(want));
    free_dimension2(&d);
  }
}

TEST_F(DraftingLayout, Utf8SubTextIntsAreLittleEndianBytes) {
  gco::dimension2* d = drafting_fixture::make_dimension2();
  const gco::Gco_char_block2* t = d->text[0];
  auto body = [&](gco_writer* w, int* st) { return put_gco_dim2_text(w, t, st); };
  // "\xC3\x98" "5" and its NUL: one int of the bytes C3 98 35 00 taken low byte first.
  const std::string bin = write(GCO_FORM_BINARY, body);
  EXPECT_NE(bin.find(be32(1) + be32(1) + be32(1) + be32(0x003598C3) + be32(0)), std::string::npos);
  // The other sub-text keeps its codes as they are.
  EXPECT_NE(bin.find(be32(1) + be32(2) + be32('M') + be32(167)), std::string::npos);
  // The same int in decimal: 0x35 * 65536 + 0x98C3 = 3473408 + 39107 = 3512515.
  EXPECT_THAT(write(GCO_FORM_TEXT, body), HasSubstr(",1,1,1,3512515,0,"));
  free_dimension2(&d);
}

// This order is the reverse of the one for dimension2, which puts the lower tolerance first. Here
// 0.2 must come before -0.1, so the two writers can't share a tolerance loop as it stands.
TEST_F(DraftingLayout, OlderDimensionWritesUpperBeforeLower) {
  gco::dimension* d = drafting_fixture::make_dimension();
  const std::string bin = slot(GCO_FORM_BINARY, put_gco_dimension_slot, d);
  // picture_number, nvals, value_factor, value, upper, lower, then the first value text.
  EXPECT_NE(bin.find(be32(4) + be32(1) + bed(1) + bed(10) + bed(0.2) + bed(-0.1) + be32(1) +
                     be32(2)),
            std::string::npos);
  // 4 entries in each of five lists and 10 free texts: two are present.
  EXPECT_THAT(bin, HasSubstr(str("LIMIT")));
  free_dimension(&d);
}

TEST_F(DraftingLayout, CrossHatchRepeatsItsTypeCode) {
  gco::xhatch* x = drafting_fixture::make_xhatch();
  const std::string text = slot(GCO_FORM_TEXT, put_gco_xhatch_slot, x);
  // The run 2,3,2,5 gives two boundaries, their element counts 3 and 2, and the total of 5
  // elements. The cut at 17 characters falls just after the first value that follows.
  EXPECT_EQ(text.substr(0, 17), ",1,38,1,2,3,2,5,0");
  free_xhatch(&x);
}

TEST_F(DraftingLayout, DefaultViewsWriteUnsetParameters) {
  for (int mode : {0, -1}) {
    SCOPED_TRACE(mode);
    gco::view* v = create_view(mode);
    int status = -1;
    const std::string bin = slot(GCO_FORM_BINARY, put_gco_view_slot, v, &status);
    EXPECT_EQ(status, 0);
    const std::string unset = be32(-1) + be32(-1) + be32(-1) + be32(-1) + bed(0) + be32(-1) +
                              be32(-1) + be32(-1) + be32(-1) + bed(0) + be32(-1) + be32(-1) +
                              be32(-1) + be32(0) + be32(-1) + be32(-1);
    // Guards the subtraction below: the sizes are unsigned, so a shorter output would wrap to a
    // huge offset and make substr throw.
    ASSERT_GE(bin.size(), unset.size());
    EXPECT_EQ(to_hex(bin.substr(bin.size() - unset.size())), to_hex(unset));
    free_view(&v);
  }
}

TEST_F(DraftingLayout, MissingRecordsAndProperties) {
  // The leading 4 is written even without a record, and -1 then stands where a present material
  // has the length of its name, as in 5,STEEL below.
  EXPECT_EQ(slot(GCO_FORM_TEXT, put_gco_view_3d_slot, nullptr), ",4,-1\n");
  EXPECT_EQ(slot(GCO_FORM_TEXT, put_gco_material_slot, nullptr), ",4,-1\n");
  gco::material* m = drafting_fixture::make_material();
  const std::string text = slot(GCO_FORM_TEXT, put_gco_material_slot, m);
  EXPECT_EQ(text.substr(0, 30), ",4,5,STEEL,10,mild steel,12,2,");
  EXPECT_THAT(text, HasSubstr("8,polished,1,-1\n"));  // the second list: one absent entry
  free_material(&m);
}

TEST_F(DraftingLayout, InconsistentRecordsFailWithAMessage) {
  record_test_log log;
  // Mode 500 takes the line count 2 from the arguments but leaves the line array null, which gives
  // the mismatch this case needs.
  gco::text* t = create_text(500, 2, 0, 0, 0, 'l', 'b', 0, 'n', 1, 1, 0, 1, 0, 1, 0, 0, "");
  int status = 0;
  slot(GCO_FORM_BINARY, put_gco_text_slot, t, &status);
  EXPECT_EQ(status, -1);
  EXPECT_THAT(log.text(), HasSubstr("its text lines is missing"));
  free_text(&t);

  gco::dimension* d = drafting_fixture::make_dimension();
  delete d->appearance;
  // The pointer is cleared after the delete so that neither the writer nor free_dimension meets a
  // dangling one.
  d->appearance = nullptr;
  status = 0;
  slot(GCO_FORM_BINARY, put_gco_dimension_slot, d, &status);
  EXPECT_EQ(status, -1);
  free_dimension(&d);

  gco::xhatch* x = drafting_fixture::make_xhatch();
  x->nents = -1;
  status = 0;
  slot(GCO_FORM_BINARY, put_gco_xhatch_slot, x, &status);
  EXPECT_EQ(status, -1);
  EXPECT_THAT(log.text(), HasSubstr("negative count -1"));
  // The true count goes back before the release, so free_xhatch is given a record whose count
  // agrees with its list again.
  x->nents = 5;
  free_xhatch(&x);

  // A record of another type in the slot is refused, not read as the wrong layout.
  gco::view_3d* v = create_view_3d(0);
  status = 0;
  slot(GCO_FORM_BINARY, put_gco_material_slot, v, &status);
  EXPECT_EQ(status, -1);
  free_view_3d(&v);
}

}  // namespace

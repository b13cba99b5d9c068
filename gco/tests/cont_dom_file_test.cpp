// One contour loop in the GCO file: all ids, then all values, then all texts, in both
// forms; a loop of no curves is its count alone; a missing loop writes nothing.
#include <gtest/gtest.h>

#include <string>

#include "gco/file_encoding.h"
#include "gco/file_records_solids.h"
#include "gco/records/cont_def.h"
#include "support/gco_file_bytes.h"
#include "support/record_test_log.h"
#include "support/solid_layout_expect.h"
#include "testsupport/test_support.h"

namespace {

TEST(ContDomFile, LayoutInBothForms) {
  testsupport::scratch_dir dir;
  record_test_log log;
  const int32_t ids[3] = {3, 17, 16777216};
  const double values[3] = {0.5, -1.25e-7, 3e10};
  const char* texts[3] = {"r1", "", "2*a+b"};
  gco::cont_dom* m = create_cont_dom(2600, 3, ids, values, texts);
  gco::cont_dom* none = create_cont_dom(0);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(none, nullptr);

  solids_fixture::expected_values e;
  e.i(3).i(3).i(17).i(16777216).d(0.5).d(-1.25e-7).d(3e10).s("r1").s("").s("2*a+b").i(0);
  int status = 0;
  auto put = [&](gco_writer* w) {
    EXPECT_EQ(put_cont_dom(w, m, &status), 0);
    EXPECT_EQ(put_cont_dom(w, none), 0);
  };
  EXPECT_EQ(
      gcobytes::to_hex(gcobytes::written_after_magic(dir.file("d.vwr"), GCO_FORM_BINARY, put)),
      gcobytes::to_hex(e.bin));
  EXPECT_EQ(gcobytes::written_after_magic(dir.file("d.gco"), GCO_FORM_TEXT, put), e.text());
  EXPECT_EQ(status, 0);

  // A null loop: -1 and nothing written; a failed status stops every later put.
  auto put_null = [&](gco_writer* w) {
    EXPECT_EQ(put_cont_dom(w, nullptr), -1);
    EXPECT_EQ(put_cont_dom(w, m, &status), -1);
  };
  status = 0;
  EXPECT_EQ(gcobytes::written_after_magic(dir.file("n.vwr"), GCO_FORM_BINARY,
                                          [&](gco_writer* w) { put_cont_dom(w, nullptr, &status); }),
            "");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(gcobytes::written_after_magic(dir.file("n2.vwr"), GCO_FORM_BINARY, put_null), "");
  EXPECT_NE(log.text().find("contour loop"), std::string::npos) << log.text();
  free_cont_dom(&m);
  free_cont_dom(&none);
}

}  // namespace

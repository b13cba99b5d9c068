#pragma once
// Test-only: an installation folder holding the test stroke fonts, the stroke-font state
// reset around each test, and small record builders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/records/dimension2.h"
#include "pmi/stroke/stroke_fonts.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace stroke_test {

// $QV_INST/data/stroked_data/ with font_gulim.txt and font_monospace821BT.txt of the test
// data, the run log captured with debug lines on; everything restored afterwards.
class StrokeFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_stroke_font_state();
    const char* old = std::getenv("QV_INST");
    had_inst_ = old != nullptr;
    if (old) old_inst_ = old;
    data_ = inst_.path + "/data/stroked_data";
    ASSERT_EQ(std::system(("mkdir -p " + data_).c_str()), 0);
    for (const char* f : {"font_gulim.txt", "font_monospace821BT.txt"})
      testsupport::write_file(data_ + "/" + f,
                              testsupport::read_file(std::string(CAD_TESTDATA_DIR) + "/pmi/stroked_data/" + f));
    setenv("QV_INST", inst_.path.c_str(), 1);
    progress_log.debug = 1;
  }
  void TearDown() override {
    reset_stroke_font_state();
    if (had_inst_)
      setenv("QV_INST", old_inst_.c_str(), 1);
    else
      unsetenv("QV_INST");
  }
  // Writes a file into the data folder (or elsewhere with an absolute name); its path.
  std::string write_data(const std::string& name, const std::string& text) {
    const std::string path = name[0] == '/' ? name : data_ + "/" + name;
    testsupport::write_file(path, text);
    return path;
  }
  // Loads the codes of one font; the result of read_stroked_font_file.
  int load(int font_id, std::vector<int> codes) {
    font_char_set set{font_id, std::move(codes)};
    return read_stroked_font_file(set, stroke_fonts.fonts);
  }

  testsupport::run_log_capture log_;
  testsupport::scratch_dir inst_;
  std::string data_;
  bool had_inst_ = false;
  std::string old_inst_;
};

// A sub-text of GCO codes (or of UTF-8 bytes with font -2) with its size and font.
inline gco::stxt* make_stxt(int font_id, const char* font_name, const std::vector<int>& codes, double height,
                            double width, double spacing) {
  gco::stxt* s = create_dim2_text(0);
  s->params.font_id = font_id;
  std::snprintf(s->params.font_name, sizeof s->params.font_name, "%s", font_name);
  s->params.height = height;
  s->params.width = width;
  s->params.inter_char_spacing = spacing;
  set_stxt_codes(s, static_cast<int>(codes.size()), codes.data());
  return s;
}

// An annotation with one text (identity orient) holding the sub-texts.
inline gco::dimension2* make_dim2(const std::vector<gco::stxt*>& subs, double base_angle = 0.0) {
  gco::dimension2* d = create_dimension2(0);
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  for (int i = 0; i < 3; ++i) t->orient[i][i] = 1.0;
  t->params.base_angle = base_angle;
  for (gco::stxt* s : subs) append_dim2_stxt(t, s);
  append_dim2_text(d, t);
  return d;
}

inline std::vector<int> codes_of(const char* text) {
  std::vector<int> c;
  for (const char* p = text; *p; ++p) c.push_back(static_cast<unsigned char>(*p));
  return c;
}

}  // namespace stroke_test

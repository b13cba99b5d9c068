// Pen scripts armed for UF_DRF_render_text: each callback reached with its arguments, the
// reserved entry refused, malformed scripts refused, one script per call.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

struct log {
  std::vector<std::string> calls;
};

void add(void* d, const std::string& s) { static_cast<log*>(d)->calls.push_back(s); }
std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

nx_drf_render_callbacks every_callback() {
  nx_drf_render_callbacks cb;
  cb.begin_line = [](void* d) { return add(d, "begin"), 0; };
  cb.end_line = [](void* d) { return add(d, "end"), 0; };
  cb.set_to_position = [](double q[3], int* f, void* d) {
    return add(d, "set " + num(q[0]) + " " + num(q[1]) + " " + num(q[2]) + " " + num(*f)), 0;
  };
  cb.draw_to_position = [](double q[3], int* f, void* d) {
    return add(d, "draw " + num(q[0]) + " " + num(q[1]) + " " + num(q[2]) + " " + num(*f)), 0;
  };
  cb.draw_arc = [](double c[3], double r, double s, double e, void* d) {
    return add(d, "arc " + num(c[0]) + " " + num(r) + " " + num(s) + " " + num(e)), 0;
  };
  cb.draw_char = [](double o[3], char ch, void* d) { return add(d, "char " + num(o[1]) + " " + std::string(1, ch)), 0; };
  cb.draw_user_symbol = [](const char* name, double o[3], void* d) {
    return add(d, "symbol " + std::string(name) + " " + num(o[2])), 0;
  };
  cb.set_cfw = [](int c, int f, int w, void* d) { return add(d, "cfw " + num(c) + " " + num(f) + " " + num(w)), 0; };
  cb.push_orientation = [](double m[9], void* d) { return add(d, "push " + num(m[1]) + " " + num(m[8])), 0; };
  cb.pop_orientation = [](void* d) { return add(d, "pop"), 0; };
  cb.fill_region = [](int n, double* pts, double dist, int* f, void* d) {
    return add(d, "fill " + num(n) + " " + num(pts[3 * n - 1]) + " " + num(dist) + " " + num(*f)), 0;
  };
  return cb;
}

struct pen_scripts : nx_fixture {
  tag_t part = 0, note = 0;
  nx_drf_draft_aid_text_info entry;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    char row[] = "AB";
    char* rows[] = {row};
    const double o[3] = {10, 20, 0};
    ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &note), 0);
    entry.size = 3.5;
    entry.aspect_ratio = 1;
  }
  std::vector<std::string> render() {
    log l;
    const nx_drf_render_callbacks cb = every_callback();
    char row[] = "AB";
    char* lines[] = {row};
    EXPECT_EQ(UF_DRF_render_text(part, note, 1, lines, &entry, &cb, &l), 0);
    return l.calls;
  }
};

TEST_F(pen_scripts, a_script_reaches_every_callback_in_order) {
  const std::vector<double> script = {
      8, 5, 2, 1,                                    // colour, font, width
      9, 1, 2, 3, 4, 5, 6, 7, 8, 9,                  // orientation
      0,                                             // begin a line
      2, 1, 2, 3, 1,                                 // set to (1, 2, 3), flag 1
      3, 4, 5, 6, 0,                                 // draw to
      4, 7, 0, 0, 2.5, 0, 3,                         // arc about (7, 0, 0)
      5, 0, 9, 0, 'Q',                               // a character
      7, 0, 0, 4, 3, 'S', 'Y', 'M',                  // a user symbol "SYM"
      11, 2, 0.5, 1, 0, 0, 0, 1, 1, 8,               // a filled region of two points
      1,                                             // end the line
      10,                                            // pop
  };
  ASSERT_EQ(nxk_answer("UF_DRF_render_text", script), 0);
  const std::vector<std::string> want = {
      "cfw 5 2 1", "push 2 9", "begin", "set 1 2 3 1", "draw 4 5 6 0", "arc 7 2.5 0 3",
      "char 9 Q", "symbol SYM 4", "fill 2 8 0.5 1", "end", "pop"};
  EXPECT_EQ(render(), want);
  // The answer is used once: the next call draws box glyphs again.
  const std::vector<std::string> boxes = render();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.front(), "cfw 1 1 0");
  EXPECT_NE(nxk_call_log_text().find("UF_DRF_render_text"), std::string::npos);
  int answered = 0;
  for (const nxk_call_record& r : nxk_calls())
    if (r.routine == "UF_DRF_render_text") answered += r.answered;
  EXPECT_EQ(answered, 1);
}

TEST_F(pen_scripts, malformed_scripts_and_the_reserved_entry_are_refused) {
  const std::vector<std::vector<double>> bad = {
      {6},                    // the reserved entry
      {12},                   // no such entry
      {2, 1, 2},              // too few values
      {5, 0, 0, 0, 300},      // a character code out of range
      {7, 0, 0, 0, 2, 'A'},   // a name shorter than its length
      {11, 2, 0.5, 1, 0, 0},  // a region short of its points
      {1.5},                  // not an entry code
  };
  for (const std::vector<double>& s : bad) EXPECT_EQ(nxk_answer("UF_DRF_render_text", s), NXK_ERR_INVALID_ARG);
  // Nothing was armed: the rendering draws box glyphs.
  const std::vector<std::string> got = render();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), "cfw 1 1 0");
  // A null callback the script names is passed over.
  ASSERT_EQ(nxk_answer("UF_DRF_render_text", {0, 10, 1}), 0);
  log l;
  nx_drf_render_callbacks cb = every_callback();
  cb.pop_orientation = nullptr;
  char row[] = "AB";
  char* lines[] = {row};
  ASSERT_EQ(UF_DRF_render_text(part, note, 1, lines, &entry, &cb, &l), 0);
  EXPECT_EQ(l.calls, (std::vector<std::string>{"begin", "end"}));
}

}  // namespace

// Model-view set-up of the reader: one displayed part, the work view's name and tag, the
// modelling undo mark, changing the work view, the view-fitting default and which views
// are tested as section views. NX Open exceptions go to standard output.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/session/ug_work_view.h"
#include "framework/options.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Runs the reader's view helpers on a new metric part for each test and checks them by return
// codes, logged lines, recorded calls and captured standard output. Expected tags and names come
// straight from NX through view() and work_name(), so a helper is not measured against its own
// answer. The state in ug_read_state is shared by the whole process: it is cleared before the part
// is made and again at the end, so a trace or debug flag set in one test does not reach the next.
struct ug_work_view : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    ASSERT_EQ(UF_PART_new(path("v.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void TearDown() override {
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  static tag_t view(const char* name) {
    tag_t v = 0;
    // A failed lookup is recorded but does not stop the test; the caller then goes on with tag 0.
    EXPECT_EQ(UF_VIEW_ask_tag_of_view_name(name, &v), 0);
    return v;
  }
  static std::string work_name() {
    // The buffer starts as an empty string, so there is a terminated text to return even if the
    // call writes nothing.
    char name[NXK_TEXT_BUFSIZE] = "";
    EXPECT_EQ(uc6448(name), 0);
    return name;
  }
  static int undo_marks() {
    const std::string r = nxk_session_report();
    const size_t at = r.find("undo marks ");
    // 11 is the length of "undo marks ", so "undo marks 1" gives 1. A report without that phrase
    // gives -1, which keeps a missing entry from passing for zero marks.
    return at == std::string::npos ? -1 : std::stoi(r.substr(at + 11));
  }
};

TEST_F(ug_work_view, one_displayed_part_and_the_modelling_mark) {
  EXPECT_EQ(set_display_part_opt(), 0);
  EXPECT_FALSE(NXOpen::Session::GetSession()->Parts()->AllowMultipleDisplayedParts());
  // The fault makes the setter throw. The function still returns 0, so a caller learns of the
  // failure from the printed line and not from the return code.
  ASSERT_EQ(nxk_fault("PartCollection::SetAllowMultipleDisplayedParts", 1, 990008, 0), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(set_display_part_opt(), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'set_display_part_opt' : Message : "), std::string::npos);
  EXPECT_NE(out.find(" Code : 990008\n"), std::string::npos) << out;

  ug_read_state.trace = 1;
  EXPECT_EQ(set_modeling_application(), 0);
  // Entering modelling leaves its mark in place, unlike the view-fitting query below, which must
  // end with none.
  EXPECT_EQ(undo_marks(), 1);
  EXPECT_NE(args_of("Session::SetUndoMark").back().find("Enter Modeling"), std::string::npos);
  EXPECT_TRUE(logged("DEBG : Begin set_modeling_application\n"));
  EXPECT_TRUE(logged("DEBG : End set_modeling_application [0]\n"));
  // Again the exception ends inside the function: the result stays 0 and the text goes to standard
  // output.
  ASSERT_EQ(nxk_fault("Session::SetUndoMark", 1, 990008, 0), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(set_modeling_application(), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "ERROR : Exception thrown in 'set_modeling_application'  Message : "),
            std::string::npos);
}

TEST_F(ug_work_view, work_view_name_and_tag) {
  // Both outputs start with values the call would not produce, so a written result can be told
  // from an untouched one.
  std::string name = "unset";
  int tag = -5;
  EXPECT_EQ(ask_work_view_name_ug(&name, &tag), 0);
  tag_t work = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&work), 0);
  EXPECT_EQ(tag, work);
  EXPECT_EQ(name, work_name());
  ASSERT_EQ(nxk_fault("UF_VIEW_ask_tag_of_view_name", 1, 990008, 0), 0);
  // Both are set back because the first call filled them. After the failed tag lookup they must
  // still hold these values, which shows that the name is not handed out without its tag. The NX
  // code itself is the result.
  name = "unset";
  tag = -5;
  EXPECT_EQ(ask_work_view_name_ug(&name, &tag), 990008);
  EXPECT_EQ(name, "unset");
  EXPECT_EQ(tag, -5);
}

TEST_F(ug_work_view, making_a_view_the_work_view) {
  ug_read_state.trace = 1;
  const std::string first = work_name();
  tag_t work = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&work), 0);
  // The work view already: only the current-view line.
  EXPECT_EQ(make_displayed_view(work, first.c_str()), 0);
  EXPECT_TRUE(logged("INFO : Current work view (Tag " + std::to_string(work) + ") is '" + first + "'\n"));
  EXPECT_FALSE(logged("INFO : Current View Layout"));
  EXPECT_FALSE(called("Layout::ReplaceView"));
  // Another view replaces it in the layout.
  const tag_t top = view("Top");
  // If "Top" were the work view already, the call below would take the short way tested above and
  // replace nothing.
  ASSERT_NE(top, work);
  EXPECT_EQ(make_displayed_view(top, "Top"), 0);
  EXPECT_EQ(work_name(), "Top");
  EXPECT_TRUE(logged("INFO : Current View Layout 'L1'\n"));
  EXPECT_TRUE(logged("INFO : New work view (Tag " + std::to_string(top) + ") is 'Top'\n"));
  EXPECT_TRUE(logged("DEBG : End make_displayed_view [0]\n"));
  // A view the part does not have: -1, the work view kept.
  ug_read_state.debug = 1;
  testing::internal::CaptureStdout();
  // The tag lies 999 above a real one so that it names no view of the part. The result is -1 and
  // not an NX code, and the printed line carries the tag that was asked for.
  EXPECT_EQ(make_displayed_view(top + 999, "NO SUCH VIEW"), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'make_displayed_view' for tag " +
                     std::to_string(top + 999) + " Message : "),
            std::string::npos)
      << out;
  EXPECT_TRUE(logged("ERROR : Activiating view tag " + std::to_string(top + 999) + "\n"));
  EXPECT_TRUE(logged("DEBG : End make_displayed_view [-1]\n"));
  // The failed change must not leave the layout half switched: "Top" from the step before is still
  // the work view.
  EXPECT_EQ(work_name(), "Top");
  // No display part: -1 without a call on it.
  ASSERT_EQ(UF_PART_close_all(), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(make_displayed_view(top, "Top"), -1);
  // This only ends the capture; the text printed without a display part is not checked.
  testing::internal::GetCapturedStdout();
}

TEST_F(ug_work_view, view_fitting_option) {
  struct fit_case {
    const char* value;
    const char* word;
  };
  // Each word starts with a blank and the expected line adds another, so "0" is logged as "= 0
  // 'Fit'" with two blanks. The value 7 is worded like 2, yet it is handed back as 7, so a caller
  // must be ready for numbers outside 0 to 2.
  const fit_case cases[] = {{"0", " 'Fit'\n"}, {"1", " 'Current'\n"}, {"2", " 'Saved'\n"},
                            {"7", " 'Saved'\n"}};
  for (const fit_case& c : cases) {
    nxk_set_customer_default("UG_viewFittingOption", c.value);
    int value = -1;
    EXPECT_EQ(get_view_fitting_option(&value), 0);
    EXPECT_EQ(value, std::stoi(c.value));
    EXPECT_TRUE(logged(std::string("INFO : Customer Default View Scale = ") + c.value + " " + c.word))
        << c.value;
    EXPECT_TRUE(logged(std::string("INFO : Default view fitting option = ") + c.value + "\n"));
    EXPECT_EQ(undo_marks(), 0);  // the "Start" mark undone
  }
  // With the default taken away the query throws inside the function. The result is still 0 and
  // the output keeps its -1, so a caller has to preset the value to notice that nothing was read.
  nxk_set_customer_default("UG_viewFittingOption", nullptr);
  int value = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_view_fitting_option(&value), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "ERROR : Exception thrown in 'get_view_fitting_option'  Message : "),
            std::string::npos);
  EXPECT_EQ(value, -1);
}

TEST_F(ug_work_view, section_view_tests_only_for_named_non_standard_model_views) {
  tag_t copy = 0, unnamed = 0, drawing = 0;
  ASSERT_EQ(UF_VIEW_copy_view(view("Top"), "SECTION A", &copy), 0);
  ASSERT_EQ(nxk_make_object(part, 60, 0, &unnamed), 0);
  nx_drawing_info info;
  info.size_code = 1;
  ASSERT_EQ(UF_DRAW_create_drawing("SH", &info, &drawing), 0);  // its sheet view is no model view
  int type = -1, subtype = -1;
  ASSERT_EQ(UF_VIEW_ask_type(view("SH@0"), &type, &subtype), 0);
  // Checks the set-up itself: a sheet view of type 0 would count as a model view, and the drawing
  // would no longer test that such views are passed over.
  ASSERT_NE(type, 0);
  ASSERT_EQ(UF_PART_save(), 0);
  int count = -1;
  EXPECT_EQ(count_section_views(path("v.prt").c_str(), &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(logged("INFO : Cycling 3D views\n"));
  // "SECTION A" is the one non-standard named model view, and it is no section view; the
  // test takes its view change back.
  EXPECT_EQ(undo_marks(), 0);
  // A part that is not loaded, and in-session without a display part.
  EXPECT_EQ(count_section_views(path("other.prt").c_str(), &count), 0);
  EXPECT_TRUE(logged("ERROR: NULL part tag from UF_PART_ask_part_tag for part '" + path("other.prt") + "'\n"));
  // In internal mode the part is the displayed one, so the empty path plays no part. Once all
  // parts are closed there is none, and as with the part not loaded this shows in the log only,
  // with result 0.
  nx_read_options.internal = 1;
  ASSERT_EQ(UF_PART_close_all(), 0);
  EXPECT_EQ(count_section_views("", &count), 0);
  EXPECT_TRUE(logged("ERROR: NULL part tag from UF_PART_ask_display_part in internal mode\n"));
}

}  // namespace

// Opening the part the NX reader reads: name completion, missing and over-long paths, NX's
// failures, in-session use of the displayed part, units, JT stand-ins of failed components
// and the class-interface display change.

#include <filesystem>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_part_open.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

struct ug_part_open : ug_fixture {
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
  }
  void TearDown() override {
    reset_ug_read_state();
    nx_read_options = nx_read_options_rec{};
    ug_fixture::TearDown();
  }
  // A saved part file, closed again.
  void save_part(const std::string& file, int units = UF_PART_metric) {
    tag_t p = 0;
    ASSERT_EQ(UF_PART_new(file.c_str(), units, &p), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close_all(), 0);
  }
  static std::string opened() {
    const std::vector<std::string> a = args_of("UF_PART_open");
    return a.empty() ? "" : a.back();
  }
};

TEST_F(ug_part_open, name_completion) {
  struct name_case {
    const char* given;
    const char* file;  // saved and expected to be opened
  };
  const name_case cases[] = {{"a", "a.prt"},       {"b.prt", "b.prt"}, {"c.PRT", "c.PRT"},
                             {"d.Prt", "d.Prt"},   {"e.jt", "e.jt"},   {"f.JT", "f.JT.prt"}};
  for (const name_case& c : cases) {
    save_part(path(c.file));
    nxk_clear_calls();
    EXPECT_EQ(RD_opn_UG(path(c.given).c_str()), 0) << c.given;
    EXPECT_NE(opened().find(c.file), std::string::npos) << c.given << " -> " << opened();
    EXPECT_EQ(UF_PART_is_loaded(path(c.file).c_str()), 1) << c.given;
    UF_PART_close_all();
  }
}

TEST_F(ug_part_open, missing_file_and_failed_open) {
  nx_read_options.read_jt_parts = 0;
  EXPECT_EQ(RD_opn_UG(path("none").c_str()), -1);
  EXPECT_TRUE(logged("Error - part " + path("none") + " is not found or no read access\n"));
  EXPECT_FALSE(called("UF_PART_open"));
  // A file that is no part: NX's status and its text.
  {
    FILE* f = std::fopen(path("bad.prt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a part\n", f);
    std::fclose(f);
  }
  const int st = RD_opn_UG(path("bad.prt").c_str());
  EXPECT_EQ(st, 990006);
  EXPECT_TRUE(logged("Error [990006] in opening NX part\n")) << log();
  char text[NXK_TEXT_BUFSIZE] = "";
  ASSERT_EQ(UF_get_fail_message(990006, text), 0);
  EXPECT_TRUE(logged(std::string(text) + "\n"));
}

TEST_F(ug_part_open, path_length_limit) {
  // Folders of 200 characters down to a file name that makes the whole path n long. The
  // stand-in keeps shorter part names, so the longest accepted path reaches NX's open and
  // stops there.
  save_part(path("short.prt"));
  for (const int n : {MAX_FSPEC_NCHARS, MAX_FSPEC_NCHARS + 1}) {
    std::string folder = dir() + "/" + std::to_string(n);
    while (folder.size() + 1 + 200 + 10 < static_cast<size_t>(n)) folder += "/" + std::string(200, 'd');
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/" + std::string(n - folder.size() - 1 - 4, 'f') + ".prt";
    ASSERT_EQ(file.size(), static_cast<size_t>(n));
    std::filesystem::copy_file(path("short.prt"), file);
    nxk_clear_calls();
    const int st = RD_opn_UG(file.c_str());
    if (n == MAX_FSPEC_NCHARS) {
      EXPECT_TRUE(called("UF_PART_open"));
      EXPECT_FALSE(logged("name is too long"));
      EXPECT_NE(st, -1);
    } else {
      EXPECT_EQ(st, -1);
      EXPECT_TRUE(logged("name is too long - max length MAX_FSPEC_NCHARS (1156)\n"));
      EXPECT_FALSE(called("UF_PART_open"));
    }
    UF_PART_close_all();
  }
}

TEST_F(ug_part_open, unit_factor_and_in_session_display_part) {
  save_part(path("inch.prt"), UF_PART_english);
  EXPECT_EQ(RD_opn_UG(path("inch").c_str()), 0);
  EXPECT_EQ(ug_read_state.unit_factor, 25.4);
  UF_PART_close_all();
  save_part(path("mm.prt"));
  EXPECT_EQ(RD_opn_UG(path("mm.prt").c_str()), 0);
  EXPECT_EQ(ug_read_state.unit_factor, 1.0);
  // In session the displayed part stands for a name that is not loaded; nothing is opened.
  tag_t shown = 0;
  ASSERT_EQ(UF_PART_open(path("inch.prt").c_str(), &shown, nullptr), 0);
  ug_read_state.in_session = 1;
  nxk_clear_calls();
  EXPECT_EQ(RD_opn_UG(path("other").c_str()), 0);
  EXPECT_FALSE(called("UF_PART_open"));
  EXPECT_EQ(ug_read_state.unit_factor, 25.4);
}

TEST_F(ug_part_open, folder_of_a_path) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"asm.prt", ""}, {"/a/b/asm.prt", "/a/b/"}, {"c:\\a\\asm.prt", "c:\\a\\"},
      {"a\\b/asm.prt", "a\\b/"}, {"\\asm", "\\"}};
  for (const auto& c : cases) EXPECT_EQ(ug_part_folder(c.first), c.second) << c.first;
}

TEST_F(ug_part_open, display_part_through_the_class_interface) {
  save_part(path("a.prt"));
  save_part(path("b.prt"));
  tag_t a = 0, b = 0;
  ASSERT_EQ(UF_PART_open(path("a.prt").c_str(), &a, nullptr), 0);
  ASSERT_EQ(UF_PART_open(path("b.prt").c_str(), &b, nullptr), 0);
  ASSERT_EQ(UF_PART_ask_display_part(), b);
  nxk_clear_calls();
  EXPECT_EQ(set_active_display_part(7, path("a.prt").c_str()), 0);
  EXPECT_EQ(UF_PART_ask_display_part(), a);
  // Both options at their first values.
  const std::vector<std::string> calls = args_of("PartCollection::SetActiveDisplay");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find(",0,0"), std::string::npos) << calls[0];
  // An exception from the display change itself.
  ASSERT_EQ(nxk_fault("PartCollection::SetActiveDisplay", 1, 990010, 0), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(set_active_display_part(0, path("b.prt").c_str()), 0);
  const std::string thrown = testing::internal::GetCapturedStdout();
  EXPECT_NE(thrown.find(" Code : 990010\n"), std::string::npos) << thrown;
  EXPECT_EQ(UF_PART_ask_display_part(), a);
  testing::internal::CaptureStdout();
  EXPECT_EQ(set_active_display_part(0, path("gone.prt").c_str()), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'set_active_display_part' : Message : "),
            std::string::npos) << out;
  EXPECT_NE(out.find(" Code : 990001\n"), std::string::npos) << out;
  EXPECT_EQ(UF_PART_ask_display_part(), a);
}

}  // namespace

namespace {

// An assembly whose component "bolt_jt.prt" is gone and whose JT file "bolt.jt" is there.
struct ug_part_open_jt : ug_part_open {
  void make_assembly() {
    save_part(path("bolt_jt.prt"));
    save_part(path("bolt.jt"));
    tag_t asm_part = 0;
    ASSERT_EQ(UF_PART_new(path("asm.prt").c_str(), UF_PART_metric, &asm_part), 0);
    const double o[3] = {0, 0, 0}, m[6] = {1, 0, 0, 0, 1, 0};
    tag_t inst = 0;
    nx_load_status st;
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(asm_part, path("bolt_jt.prt").c_str(), "", "B", o,
                                            m, 0, &inst, &st), 0);
    UF_PART_free_load_status(&st);
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close_all(), 0);
    std::filesystem::remove(path("bolt_jt.prt"));
  }
};

TEST_F(ug_part_open_jt, failed_jt_component_opens_its_jt_file_then_the_assembly) {
  make_assembly();
  for (const bool relative : {false, true}) {
    nx_assem_options o;
    ASSERT_EQ(UF_ASSEM_ask_assem_options(&o), 0);
    o.load_fully = 1;
    o.apply_to_all_levels = 0;
    o.load_wave_data = 1;
    ASSERT_EQ(UF_ASSEM_set_assem_options(&o), 0);
    nxk_clear_calls();
    // Relative: the current folder is the test folder, so the JT file is found without one.
    const std::string given = relative ? std::string("asm.prt") : path("asm.prt");
    EXPECT_EQ(RD_opn_UG(given.c_str()), 0) << relative;
    const std::vector<std::string> opens = args_of("UF_PART_open");
    ASSERT_EQ(opens.size(), 3u) << nxk_call_log_text();
    // Nothing of the assembly's own name before the JT file's.
    EXPECT_EQ(opens[1].rfind(path("bolt.jt") + ",", 0), 0u) << opens[1];
    EXPECT_NE(opens[2].find("asm.prt"), std::string::npos) << opens[2];
    EXPECT_LT(call_index("UF_PART_close_all"), call_index("UF_ASSEM_set_assem_options"));
    ASSERT_EQ(UF_ASSEM_ask_assem_options(&o), 0);
    EXPECT_EQ(o.load_fully, 0);
    EXPECT_EQ(o.apply_to_all_levels, 1);
    EXPECT_EQ(o.load_wave_data, 0);
    EXPECT_EQ(UF_PART_is_loaded(path("bolt.jt").c_str()), 1) << nxk_call_log_text();
    // The component still missing on the second open is listed with NX's reason.
    char reason[NXK_TEXT_BUFSIZE] = "";
    ASSERT_EQ(UF_get_fail_message(990004, reason), 0);
    EXPECT_TRUE(logged("Error 990004 loading part " + path("bolt_jt.prt") + "\n")) << log();
    EXPECT_TRUE(logged(std::string("  reason ") + reason + "\n")) << log();
    UF_PART_close_all();
  }
}

}  // namespace

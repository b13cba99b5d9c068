// The read leg's NX session: the release verdict for PMI from the release text and the
// syslog, the user's load-options file, the assembly load options of each setting, NX's
// failures, and finding and opening a component's part file.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_read_session.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

struct ug_read_session : ug_fixture {
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
  }
  void TearDown() override {
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  static void write(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::trunc) << text;
  }
  static std::string syslog_name() {
    char* name = nullptr;
    EXPECT_EQ(UF_ask_syslog_filename(&name), 0);
    const std::string s = name ? name : "";
    UF_free(name);
    return s;
  }
  static nx_assem_options options() {
    nx_assem_options o;
    EXPECT_EQ(UF_ASSEM_ask_assem_options(&o), 0);
    return o;
  }
  // The files UF_PART_open_quiet was given (an open that worked logs its part after a comma).
  static std::vector<std::string> opened() {
    std::vector<std::string> out = args_of("UF_PART_open_quiet");
    for (std::string& a : out)
      if (const size_t comma = a.rfind(",part"); comma != std::string::npos) a.resize(comma);
    return out;
  }
  void save_part(const std::string& file) {
    tag_t p = 0;
    ASSERT_EQ(UF_PART_new(file.c_str(), UF_PART_metric, &p), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close_all(), 0);
  }
};

constexpr const char* kWarning =
    "There are PMI issues with this NX release (v9.0.0), v9.0.1 or later is required)\n";

TEST_F(ug_read_session, release_verdict_from_the_release_text_and_the_syslog) {
  struct release_case {
    const char* text;
    int major, minor, subminor;
    int flag;
    bool syslog_read;
  };
  const release_case cases[] = {
      {"NX 10.0.3", 9, 0, 0, 1, false},  // no "V9.0": the log stays unread
      {"V9.0", 9, 0, 0, 0, true},
      {"V9.0", 9, 0, 1, 1, true},
      {"V9.0", 9, 1, -1, 1, true},
      {"V9.0", 9, -1, 0, -1, true},  // no minor line
      {"V9.0", 8, 0, 0, 1, true},
  };
  for (const release_case& c : cases) {
    nxk_reset();
    pmi_release_flag = 7;
    nxk_set_release(c.text, c.major, c.minor, c.subminor);
    const std::string before = log();
    EXPECT_EQ(start_ug_session(), 0) << c.text << " " << c.minor;
    const std::string out = log().substr(before.size());
    EXPECT_EQ(pmi_release_flag, c.flag) << c.text << " " << c.minor << "." << c.subminor;
    EXPECT_EQ(called("UF_ask_syslog_filename"), c.syslog_read) << c.text;
    EXPECT_NE(out.find(std::string("Unigraphics release ") + c.text + "\n"), std::string::npos);
    EXPECT_EQ(out.find(kWarning) != std::string::npos, c.flag == 0) << out;
    EXPECT_EQ(args_of("UF_MISC_set_program_name"), std::vector<std::string>{"<!<CORVANE1>!>"});
  }
}

TEST_F(ug_read_session, joined_session_reads_a_long_syslog_line_bounded) {
  nxk_set_release("V9.0", 9, 0, 0);  // only an NX 9.0 has its syslog read
  start();  // in session already: NX is not started again
  std::string text = "UGII_MAJOR_VERSION 9\n" + std::string(300, 'x') + "\n";
  text += "UGII_MINOR_VERSION 0\nUGII_SUBMINOR_VERSION 0\nUGII_MINOR_VERSION 5\n";
  write(syslog_name(), text);
  EXPECT_EQ(start_ug_session(), 0);
  EXPECT_FALSE(called("UF_initialize"));
  EXPECT_EQ(pmi_release_flag, 0);  // reading stopped at the subminor line
  EXPECT_TRUE(logged(kWarning));
  // A log that cannot be read leaves the verdict unknown, without a message.
  std::remove(syslog_name().c_str());
  EXPECT_EQ(start_ug_session(), 0);
  EXPECT_EQ(pmi_release_flag, -1);
}

TEST_F(ug_read_session, load_options_file_statuses) {
  write(path("good.def"), "load_wave_data 0\n");
  write(path("bad.def"), "no_such_member 3\n");
  struct file_case {
    const char* env;  // UGII_LOAD_OPTIONS, null: load_options.def of the current folder
    const char* message;
    int wave;  // load_wave_data after: 1 when the file was not applied
  };
  const std::string good = path("good.def"), bad = path("bad.def"), none = path("none.def");
  const file_case cases[] = {
      {good.c_str(), "Setting user load options from file '%s'\n", 0},
      {none.c_str(), "Warning - The LOAD OPTIONS file %s does not exist\n", 1},
      {bad.c_str(), "Error - The LOAD OPTIONS file %s is invalid\n", 1},
  };
  for (const file_case& c : cases) {
    nxk_reset();
    env("UGII_LOAD_OPTIONS", c.env);
    ASSERT_EQ(start_ug_session(), 0);
    char line[512];
    std::snprintf(line, sizeof line, c.message, c.env);
    EXPECT_TRUE(logged(line)) << line;
    EXPECT_EQ(options().load_wave_data, c.wave) << c.env;
  }
  // Another status: NX's message.
  nxk_reset();
  ASSERT_EQ(nxk_fault("UF_ASSEM_restore_load_options", 1, 990008, 0), 0);
  ASSERT_EQ(start_ug_session(), 0);
  char text[NXK_TEXT_BUFSIZE] = "";
  UF_get_fail_message(990008, text);
  EXPECT_TRUE(logged("Error 990008 restoring load options - " + std::string(text) + "\n")) << log();
  EXPECT_EQ(options().load_wave_data, 1);
  // No variable: load_options.def of the current folder; without it no restore is tried.
  nxk_reset();
  env("UGII_LOAD_OPTIONS", nullptr);
  ASSERT_EQ(start_ug_session(), 0);
  EXPECT_FALSE(called("UF_ASSEM_restore_load_options"));
  write(path("load_options.def"), "load_wave_data 0\n");
  nxk_reset();
  ASSERT_EQ(start_ug_session(), 0);
  EXPECT_EQ(args_of("UF_ASSEM_restore_load_options"), std::vector<std::string>{"load_options.def"});
  EXPECT_EQ(options().load_wave_data, 0);
}

TEST_F(ug_read_session, assembly_options_of_each_setting) {
  // A file that clears every member the settings touch, so each setting shows.
  write(path("zero.def"),
        "load_components 0\nload_fully 0\napply_to_all_levels 0\nload_wave_data 0\n"
        "load_wave_parents 0\nallow_substitution 0\nload_latest 1\n");
  struct setting_case {
    const char* name;
    bool file, smart, struct_read, assy_script, component;
    int components, fully, all_levels, wave, wave_parents;
  };
  const setting_case cases[] = {
      {"file only", true, false, false, false, false, 0, 0, 0, 0, 0},
      {"no load options", false, false, false, false, false, 1, 1, 0, 1, 1},
      {"smart", true, true, false, false, false, 1, 1, 0, 1, 1},
      {"struct_read", true, false, true, false, false, 1, 0, 1, 0, 0},
      {"assy_script", true, false, false, true, false, 1, 0, 1, 0, 0},
      {"smart struct_read", true, true, true, false, false, 1, 0, 1, 0, 1},
      {"smart component", true, true, false, false, true, 0, 0, 0, 1, 1},
      {"struct_read component", true, false, true, false, true, 0, 0, 1, 0, 0},
  };
  for (const setting_case& c : cases) {
    nxk_reset();
    reset_options();
    env("UGII_LOAD_OPTIONS", c.file ? path("zero.def").c_str() : nullptr);
    write_options.smart = c.smart;
    read_options.struct_read = c.struct_read;
    tess_options.assy_script = c.assy_script;
    read_options.selection_mode = c.component ? 1 : 0;
    ASSERT_EQ(start_ug_session(), 0) << c.name;
    const nx_assem_options o = options();
    EXPECT_EQ(o.load_components, c.components) << c.name;
    EXPECT_EQ(o.load_fully, c.fully) << c.name;
    EXPECT_EQ(o.apply_to_all_levels, c.all_levels) << c.name;
    EXPECT_EQ(o.load_wave_data, c.wave) << c.name;
    EXPECT_EQ(o.load_wave_parents, c.wave_parents) << c.name;
    EXPECT_EQ(o.allow_substitution, 1) << c.name;
    EXPECT_EQ(o.load_latest, 0) << c.name;
  }
}

TEST_F(ug_read_session, failures_of_nx) {
  char text[NXK_TEXT_BUFSIZE] = "";
  UF_get_fail_message(990008, text);
  // NX cannot start.
  ASSERT_EQ(nxk_fault("UF_initialize", 1, 990008, 1), 0);
  EXPECT_EQ(start_ug_session(), -1);
  EXPECT_TRUE(logged("Initialization failed because " + std::string(text) + "\n"));
  EXPECT_TRUE(logged("Error initialising the UG system\n"));
  EXPECT_FALSE(called("UF_ASSEM_set_assem_options"));
  // The options cannot be set: NX's status.
  nxk_reset();
  ASSERT_EQ(nxk_fault("UF_ASSEM_set_assem_options", 1, 990008, 0), 0);
  EXPECT_EQ(start_ug_session(), 990008);
  EXPECT_TRUE(logged("Error in setting Assembly Options - 990008\n"));
  // Asking fails: reported, and the read goes on to set them.
  nxk_reset();
  ASSERT_EQ(nxk_fault("UF_ASSEM_ask_assem_options", 1, 990008, 0), 0);
  EXPECT_EQ(start_ug_session(), 0);
  EXPECT_TRUE(logged("Error in asking Assembly Options - 990008\n"));
  // QVL_DEBUG: the options listed and the status of asking them again.
  nxk_reset();
  env("QVL_DEBUG", "1");
  write_options.smart = 1;
  ASSERT_EQ(nxk_fault("UF_ASSEM_ask_assem_options", 2, 990008, 0), 0);
  EXPECT_EQ(start_ug_session(), 990008);
  EXPECT_TRUE(logged("Using load options\n"));
  nxk_reset();
  EXPECT_EQ(start_ug_session(), 0);
  EXPECT_TRUE(logged("assem_options.load_fully = 1\nassem_options.apply_to_all_levels = 0\n"
                     "assem_options.load_wave_data = 1\n"))
      << log();
}

TEST_F(ug_read_session, component_candidates_in_the_input_folder) {
  start();
  // Windows paths: the component, then input base name + "_" + component.
  std::string found = "x";
  EXPECT_EQ(open_ug_part("bolt", "C:\\parts\\asm.prt", &found), 990004);
  EXPECT_EQ(found, "");
  EXPECT_EQ(opened(),
            (std::vector<std::string>{"C:\\parts\\bolt.prt", "C:\\parts\\asm.prt_bolt.prt"}));
  EXPECT_TRUE(called("UF_PART_close_all"));
  // Files that exist: each candidate form, the given extension kept.
  save_part(path("bolt.prt"));
  save_part(path("asm.prt_nut.prt"));
  struct found_case {
    const char* component;
    std::string found;
    std::vector<std::string> opened;
  };
  const found_case cases[] = {
      {"bolt", path("bolt"), {path("bolt.prt")}},
      {"bolt.prt", path("bolt.prt"), {path("bolt.prt")}},
      {"nut", path("asm.prt_nut"), {path("nut.prt"), path("asm.prt_nut.prt")}},
  };
  for (const found_case& c : cases) {
    nxk_clear_calls();
    EXPECT_EQ(open_ug_part(c.component, path("asm.prt").c_str(), &found), 0) << c.component;
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(opened(), c.opened) << c.component;
    EXPECT_EQ(UF_PART_is_loaded(path("bolt.prt").c_str()), 0);  // closed again in batch
  }
}

TEST_F(ug_read_session, component_candidates_by_load_option) {
  start();
  std::filesystem::create_directories(path("d1"));
  std::filesystem::create_directories(path("d2"));
  save_part(path("d2/bolt.prt"));
  save_part(path("bolt.prt"));
  write(path("dirs.def"), "search_directory " + path("d1") + "\nsearch_directory " + path("d2") + "\n");
  ASSERT_EQ(UF_ASSEM_restore_load_options(path("dirs.def").c_str()), 0);
  nx_assem_options o = options();
  o.load_options = 1;  // search directories, joined with "/"
  ASSERT_EQ(UF_ASSEM_set_assem_options(&o), 0);
  nxk_clear_calls();
  std::string found;
  EXPECT_EQ(open_ug_part("bolt", path("in/asm.prt").c_str(), &found), 0);
  EXPECT_EQ(found, path("d2/bolt"));
  EXPECT_EQ(opened(),
            (std::vector<std::string>{path("d1/bolt.prt"), path("d1/asm.prt_bolt.prt"),
                                      path("d2/bolt.prt")}));
  // The directories cannot be had: nothing tried, NX's status.
  ASSERT_EQ(nxk_fault("UF_ASSEM_ask_search_directories", 1, 990008, 0), 0);
  nxk_clear_calls();
  EXPECT_EQ(open_ug_part("bolt", path("in/asm.prt").c_str(), &found), 990008);
  EXPECT_TRUE(logged("Error 990008 asking search directories - "));
  EXPECT_TRUE(opened().empty());
  o.load_options = 2;  // as saved: no folder (the current one)
  ASSERT_EQ(UF_ASSEM_set_assem_options(&o), 0);
  nxk_clear_calls();
  EXPECT_EQ(open_ug_part("bolt", path("in/asm.prt").c_str(), &found), 0);
  EXPECT_EQ(found, "bolt");
  EXPECT_EQ(opened(), std::vector<std::string>{"bolt.prt"});
}

TEST_F(ug_read_session, component_in_session_and_over_long_folder) {
  start();
  nx_read_options.internal = 1;
  tag_t p = 0;
  ASSERT_EQ(UF_PART_new(path("bolt.prt").c_str(), UF_PART_metric, &p), 0);
  nxk_clear_calls();
  std::string found;
  // In-session the input has no folder: the component name is the path.
  EXPECT_EQ(open_ug_part(path("bolt").c_str(), "asm", &found), 0);
  EXPECT_EQ(found, path("bolt"));
  EXPECT_FALSE(called("UF_PART_open_quiet"));
  EXPECT_FALSE(called("UF_PART_close_all"));
  EXPECT_EQ(UF_PART_is_loaded(path("bolt.prt").c_str()), 1);
  nx_read_options.internal = 0;
  nxk_clear_calls();
  const std::string long_input = std::string(4000, 'a') + "/asm.prt";
  EXPECT_EQ(open_ug_part("bolt", long_input.c_str(), &found), -1);
  EXPECT_TRUE(logged("Error - part folder over 3468 characters\n"));
  EXPECT_FALSE(called("UF_PART_open_quiet"));
}

TEST_F(ug_read_session, required_part_opens_or_fails_with_its_lines) {
  start();
  save_part(path("asm.prt"));
  EXPECT_EQ(open_required_ug_part(path("asm").c_str()), 0);
  EXPECT_EQ(UF_PART_is_loaded(path("asm.prt").c_str()), 1);
  nx_read_options.read_jt_parts = 0;
  EXPECT_EQ(open_required_ug_part(path("none").c_str()), -1);
  EXPECT_TRUE(logged("Error opening the required UG model " + path("none") + " \n\n"));
}

}  // namespace

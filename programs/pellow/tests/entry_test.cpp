// pellow's entry ufusr and its actions: in an interactive session of the NX stand-in in this
// process, and end to end in the built nxk_host through the module pellow, with the fake
// installation's run script and panels and the sample bracket orvell writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "programs/pellow/actions/export_part.h"
#include "programs/pellow/dispatch.h"
#include "programs/pellow/entry/ufusr.h"
#include "programs/pellow/session_files.h"
#include "testsupport/fake_nx_install.h"
#include "testsupport/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::file_exists;
using testsupport::read_file;
using testsupport::scratch_dir;
using testsupport::write_file;

const std::string kBin = CAD_BIN_DIR;

const char* const kVariables[] = {
    "QV_INST", "QVC_LOAD_LIB", "QVC_TEMP_DIR", "QVC_TMP_DIR", "QV_TEMP_DIR", "QV_TMP_DIR",
    "TEMP", "TMP", "APPDATA", "XDG_CONFIG_HOME", "QV_OUT_DIR", "QVC_RETAIN_GCO", "UGII_VERSION",
    "NX_COMPATIBLE_BASE_RELEASE_VERSION", "QVL_DEBUG", "QVC_DEBUG", "QV_DEBUG", "UGII_TMP_DIR",
    "FAKE_BRELLEXP_LOG", "FAKE_BRELLEXP_OPTIONS", "FAKE_BRELLEXP_CODE", "FAKE_BRELLIMP_LOG",
    "FAKE_BRELLIMP_OPTIONS", "FAKE_BRELLIMP_CODE", "FAKE_WENDRILL_LOG", "FAKE_WENDRILL_PRT",
    "FAKE_WENDRILL_EXIT", "FAKE_WENDRILL_PROGRESS", "QV_USE_CLI_NAME", "QV_USE_UGM_NAME",
    "QV_USE_UGM_NUM", "FAKE_BRELLPDF_LOG", "FAKE_BRELLPDF_CODE",
    "QV_3DPDF_PUBLISH_DIR"};

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The sample bracket as orvell writes it, made once for the suite.
std::string bracket_part() {
  static scratch_dir dir;
  static std::string part;
  if (part.empty()) {
    part = dir.file("bracket.prt");
    const testsupport::program_run o = testsupport::run_program(
        kBin + "/orvell", {std::string(CAD_TESTDATA_DIR) + "/sample/bracket", part},
        testsupport::scratch_environment(dir.path, {}), dir.path);
    EXPECT_EQ(o.exit_code, 0) << o.out << o.err;
  }
  return part;
}

// The fake installation and folders of one test; the variables as name=value pairs, so the
// same set serves this process and nxk_host.
struct install {
  scratch_dir tmp;
  std::string part, inst, temp, out;
  std::vector<std::string> env;
  install() {
    part = tmp.file("bracket.prt");
    fs::copy_file(bracket_part(), part);
    inst = tmp.file("inst");
    temp = tmp.file("temp");
    out = tmp.file("out");
    fs::create_directories(temp);
    fs::create_directories(out);
    EXPECT_EQ(testsupport::make_fake_nx_install(inst, "v2506", kBin), "");
    env = {"QV_INST=" + inst, "QVC_TEMP_DIR=" + temp, "TMP=" + temp, "QV_OUT_DIR=" + out,
           "APPDATA=" + tmp.file("appdata"), "UGII_TMP_DIR=" + temp,
           "NX_COMPATIBLE_BASE_RELEASE_VERSION=2506", "FAKE_BRELLEXP_LOG=" + file("panel.log"),
           "FAKE_BRELLIMP_LOG=" + file("panel.log"), "FAKE_WENDRILL_LOG=" + file("script.log")};
  }
  std::string file(const std::string& name) const { return tmp.file(name); }
  // The panel options file the fake export or import panel writes.
  void panel_options(const char* panel, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    write_file(file(std::string(panel) + "_options.txt"), text);
    env.push_back(std::string("FAKE_") + panel + "_OPTIONS=" + file(std::string(panel) + "_options.txt"));
  }
  // nxk_host on pellow.so with the display part `shown` ("" none) and host options `more`.
  testsupport::program_run host(const std::vector<std::string>& params) {
    return host_showing(part, params);
  }
  // The 3D PDF panel's options file, naming `output`, and its publish folder.
  void pdf_panel(const std::string& output) {
    fs::create_directories(file("publish"));
    write_file(file("pdf_options.txt"), "3DPDF\n" + part + "\n" + output + "\nprogress_file\n" +
                                             out + "/bracket.log\ndefault\n2\n");
    env.push_back("QV_3DPDF_PUBLISH_DIR=" + file("publish"));
    env.push_back("FAKE_BRELLPDF_OPTIONS=" + file("pdf_options.txt"));
  }
  testsupport::program_run host_showing(const std::string& shown,
                                        const std::vector<std::string>& params,
                                        const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--module", kBin + "/pellow.so", "--release", "NX V2506",
                                     "--dialogs", file("dialogs.txt")};
    if (!shown.empty()) {
      args.insert(args.end(), {"--part", shown, "--save-as", file("after.prt")});
    }
    args.insert(args.end(), more.begin(), more.end());
    for (const std::string& p : params) {
      args.push_back("--param");
      args.push_back(p);
    }
    return testsupport::run_program(kBin + "/nxk_host", args,
                                    testsupport::scratch_environment(tmp.path, env), tmp.path);
  }
};

TEST(pellow_entry_host, export_and_load_to_catia4_runs_the_write_leg_after_the_read_leg) {
  install in;
  in.panel_options("BRELLEXP", {"slot", in.part, in.out + "/bracket.model", "\"the bracket\"",
                                "progress_file", in.out + "/bracket.log"});
  const testsupport::program_run r = in.host({"CORVANE_TO_LOAD_CATIA4"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "ufusr CORVANE_TO_LOAD_CATIA4 rc 0\n")) << r.out << r.err;
  const std::string log = read_file(in.out + "/bracket.log");
  EXPECT_TRUE(has(log, "NX Part")) << log;
  EXPECT_TRUE(has(log, "CATIA Model")) << log;
  EXPECT_TRUE(has(log, "CATIA Title")) << log;
  EXPECT_TRUE(has(log, "the bracket")) << log;
  EXPECT_TRUE(has(log, "Print of Selected and Default Options")) << log;
  // The fake write leg's progress file, merged.
  EXPECT_TRUE(has(log, "fake write leg GCO_CATIA4")) << log;
  const std::string script = read_file(in.file("script.log"));
  EXPECT_TRUE(has(script, "arg 1 [GCO_CATIA4]\narg 2 [-i]\narg 3 [" + in.out +
                              "/bracket.model.gco]\narg 4 [-o]\narg 5 [" + in.out +
                              "/bracket.model]\narg 6 [the bracket]\narg 7 [progress_file]\narg 8 [" +
                              in.out + "/bracket.log2]\n"))
      << script;
  EXPECT_EQ(read_file(in.out + "/bracket.model"),
            "fake output of GCO_CATIA4 from " + in.out + "/bracket.model.gco\n");
  // The intermediate files are gone.
  EXPECT_FALSE(file_exists(in.out + "/bracket.model.gco"));
  EXPECT_FALSE(file_exists(in.out + "/bracket.log2"));
  EXPECT_FALSE(file_exists(in.temp + "/UGNX_export_options0.txt"));
  const std::string dialogs = read_file(in.file("dialogs.txt"));
  EXPECT_EQ(dialogs, "dialog 1 type 2 count 2 translate 0 response 1\n"
                     "title Translation Summary\n"
                     "line 1 Part: " + in.part + "\n"
                     "line 2 Translation completed successfully\n")
      << dialogs;
}

TEST(pellow_entry_host, export_and_load_to_a_gco_file_leaves_the_part_as_it_was) {
  install in;
  in.panel_options("BRELLEXP", {"slot", in.part, in.out + "/bracket.vwr"});
  const testsupport::program_run r = in.host({"CORVANE_TO_LOAD_VWR"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "ufusr CORVANE_TO_LOAD_VWR rc 0\n")) << r.out << r.err;
  EXPECT_TRUE(file_exists(in.out + "/bracket.vwr"));
  EXPECT_TRUE(has(read_file(in.out + "/bracket.vwr"), "\n")) ;
  // No write leg runs: the run script was not called.
  EXPECT_FALSE(file_exists(in.file("script.log")));
  EXPECT_EQ(read_file(in.file("after.prt")), read_file(in.part));
  EXPECT_TRUE(has(read_file(in.file("dialogs.txt")), "line 2 Translation completed successfully\n"));
}

// A part of notes only, made with the stand-in in this process and saved: nothing of it is
// read without a drafting mode.
std::string notes_only_part(const std::string& path) {
  nxk_reset();
  EXPECT_EQ(UF_initialize(), 0);
  tag_t p = 0, note = 0;
  EXPECT_EQ(UF_PART_new(path.c_str(), UF_PART_metric, &p), 0);
  char row[] = "NOTES ONLY";
  char* rows[] = {row};
  const double origin[3] = {10, 20, 0};
  EXPECT_EQ(UF_DRF_create_note(1, rows, origin, 0, &note), 0);
  EXPECT_EQ(UF_PART_save(), 0);
  nxk_reset();
  return path;
}

// The summary dialog's second line, "" when the run showed none.
std::string host_summary(const install& in) {
  const std::string dialogs = read_file(in.file("dialogs.txt"));
  const size_t title = dialogs.rfind("title Translation Summary\n");
  if (title == std::string::npos) return "";
  const size_t l2 = dialogs.find("line 2 ", title);
  if (l2 == std::string::npos) return "";
  const size_t end = dialogs.find('\n', l2);
  return dialogs.substr(l2 + 7, end - l2 - 7);
}

// The faults that make the bracket's read lose its first body: the read goes on with the
// rest and reports read errors.
const char* const kLoseABody = "NXK_FAULTS=UF_PS_ask_ps_tag_of_object:1:990003";

// Every failed action leaves the output an earlier run made byte for byte as it was, and
// the host ends with 1 after it, a cancelled one too.
TEST(pellow_entry_host, a_failed_action_keeps_the_earlier_output) {
  const std::string earlier = "earlier output\n";
  struct row {
    const char* what;
    const char* param;
    const char* output;  // under the output folder
    std::vector<std::string> panel;  // the export panel's options file after the part
    std::vector<std::string> env;
    bool notes_only;
    int rc;
    const char* error;  // "" none
  };
  const row rows[] = {
      {"nothing read", "CORVANE_TO_LOAD_VWR", "bracket.vwr", {"bracket.vwr"}, {}, true, 1,
       "Error - NX read failure - program terminating"},
      {"panel cancelled", "CORVANE_TO_LOAD_VWR", "bracket.vwr", {"bracket.vwr"},
       {"FAKE_BRELLEXP_CODE=99"}, false, 99, "Translation Cancelled by User"},
      {"write leg failed", "CORVANE_TO_LOAD_CATIA4", "bracket.model", {"bracket.model", "title"},
       {"FAKE_WENDRILL_EXIT=5", "FAKE_WENDRILL_NO_OUTPUT=1"}, false, -5, ""},
      {"saved part, nothing written", "CORVANE_TO_VWR", "bracket.vwr", {},
       {"FAKE_WENDRILL_EXIT=3", "FAKE_WENDRILL_NO_OUTPUT=1"}, false, -3, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    install in;
    if (r.notes_only) {
      fs::remove(in.part);
      notes_only_part(in.part);
    }
    const std::string output = in.out + "/" + r.output;
    write_file(output, earlier);
    if (!r.panel.empty()) {
      std::vector<std::string> lines = {"slot", in.part};
      for (const std::string& l : r.panel) lines.push_back(l == "title" ? l : in.out + "/" + l);
      in.panel_options("BRELLEXP", lines);
    }
    in.env.insert(in.env.end(), r.env.begin(), r.env.end());
    const testsupport::program_run run = in.host({r.param});
    ASSERT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_TRUE(has(run.out, std::string("ufusr ") + r.param + " rc " + std::to_string(r.rc) + "\n"))
        << run.out;
    EXPECT_EQ(host_summary(in), "Translation failed - code " + std::to_string(r.rc));
    if (*r.error) {
      EXPECT_TRUE(has(read_file(in.file("dialogs.txt")), r.error));
    }
    EXPECT_EQ(read_file(output), earlier);
    EXPECT_FALSE(file_exists(output + ".gco"));
  }
}

// An output that is not there after the run script ended well is a failure, not a success.
TEST(pellow_entry_host, a_run_script_that_writes_nothing_has_failed) {
  for (const char* param : {"CORVANE_TO_VWR", "CORVANE_TO_REZUR"}) {
    SCOPED_TRACE(param);
    install in;
    fs::remove(in.part);
    notes_only_part(in.part);
    in.env.push_back("FAKE_WENDRILL_NO_OUTPUT=1");
    const testsupport::program_run run = in.host({param});
    ASSERT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_TRUE(has(run.out, std::string("ufusr ") + param + " rc 1\n")) << run.out;
    const std::string output = in.out + (std::string(param) == "CORVANE_TO_VWR" ? "/bracket.vwr" : "/bracket");
    EXPECT_TRUE(has(read_file(in.file("dialogs.txt")),
                    "title Translation Error\nline 1 Error - output '" + output + "' was not written\n"))
        << read_file(in.file("dialogs.txt"));
    EXPECT_EQ(host_summary(in), "Translation failed - code 1");
    EXPECT_FALSE(file_exists(output));
  }
  // The same when the write leg of an export of the loaded part writes nothing.
  for (const char* param : {"CORVANE_TO_LOAD_REZUR", "CORVANE_TO_LOAD_3DPDF"}) {
    SCOPED_TRACE(param);
    install in;
    const bool pdf = std::string(param) == "CORVANE_TO_LOAD_3DPDF";
    const std::string output = in.out + (pdf ? "/bracket.pdf" : "/bracket");
    if (pdf)
      in.pdf_panel(output);
    else
      in.panel_options("BRELLEXP", {"slot", in.part, output});
    in.env.push_back("FAKE_WENDRILL_NO_OUTPUT=1");
    const testsupport::program_run run = in.host({param});
    EXPECT_TRUE(has(run.out, std::string("ufusr ") + param + " rc 1\n")) << run.out << run.err;
    EXPECT_TRUE(has(read_file(in.file("dialogs.txt")),
                    "line 1 Error - output '" + output + "' was not written\n"))
        << read_file(in.file("dialogs.txt"));
    EXPECT_EQ(host_summary(in), "Translation failed - code 1");
  }
}

// A run script that ends well having written nothing leaves an earlier run's output in
// place: that output is no translation of this run, and it stays byte for byte.
TEST(pellow_entry_host, an_earlier_output_is_no_output_of_this_run) {
  struct row {
    const char* param;
    const char* output;  // under the output folder
    int panel;           // 0 none, 1 export, 2 import, 3 3D PDF
    bool folder;         // the earlier output a part folder
    const char* summary;
  };
  const row rows[] = {
      {"CORVANE_TO_VWR", "bracket.vwr", 0, false, "Translation"},
      {"CORVANE_TO_REZUR", "bracket", 0, true, "Translation"},
      {"CORVANE_TO_CATIA4", "bracket.model", 0, false, "Translation"},
      {"CORVANE_TO_CATIA5I", "bracket.CATPart", 0, false, "Translation"},
      {"CORVANE_TO_3DPDF", "bracket.pdf", 0, false, "Translation"},
      // The upload's output name is its package's: no package made.
      {"CORVANE_TO_XR", "bracket.tdp", 0, false, "Upload"},
      {"CORVANE_TO_LOAD_REZUR", "bracket", 1, true, "Translation"},
      {"CORVANE_TO_LOAD_CATIA4", "bracket.model", 1, false, "Translation"},
      {"CORVANE_TO_LOAD_CATIA5I", "bracket.CATPart", 1, false, "Translation"},
      {"CORVANE_TO_LOAD_3DPDF", "bracket.pdf", 3, false, "Translation"},
      // An earlier part of the import's name would open as the import.
      {"CORVANE_FROM_VWR", "imported.prt", 2, false, "Translation"},
      {"CORVANE_FROM_CATIA5I", "imported.prt", 2, false, "Translation"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.param);
    install in;
    const std::string output = in.out + "/" + r.output;
    const std::string earlier = r.panel == 2 ? read_file(in.part) : "earlier output\n";
    const std::string file = r.folder ? output + "/part.txt" : output;
    if (r.folder) fs::create_directories(output);
    write_file(file, earlier);
    if (r.panel == 1 && std::string(r.param) == "CORVANE_TO_LOAD_CATIA4")
      in.panel_options("BRELLEXP", {"slot", in.part, output, "title"});
    else if (r.panel == 1)
      in.panel_options("BRELLEXP", {"slot", in.part, output});
    else if (r.panel == 2)
      in.panel_options("BRELLIMP", {"slot", in.file("in.vwr"), output});
    else if (r.panel == 3)
      in.pdf_panel(output);
    in.env.push_back("FAKE_WENDRILL_NO_OUTPUT=1");
    const testsupport::program_run run = in.host({r.param});
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_TRUE(has(run.out, std::string("ufusr ") + r.param + " rc 1\n")) << run.out << run.err;
    // The run script did run, on this output.
    EXPECT_TRUE(has(read_file(in.file("script.log")), "[" + output + "]\n"));
    const std::string dialogs = read_file(in.file("dialogs.txt"));
    EXPECT_TRUE(has(dialogs, "title Translation Error\nline 1 Error - output '" + output +
                                 "' was not written\n"))
        << dialogs;
    EXPECT_EQ(host_summary(in), std::string(r.summary) + " failed - code 1");
    EXPECT_EQ(read_file(file), earlier);
    if (r.folder) {
      EXPECT_EQ(testsupport::folder_names(output), std::vector<std::string>{"part.txt"});
    }
  }
}

// A run script that writes its output over an earlier one has written it: a file in place,
// a REZUR part folder made anew.
TEST(pellow_entry_host, an_output_written_over_an_earlier_one_is_this_run_s) {
  struct row {
    const char* param;
    const char* output;
    bool folder;
  };
  const row rows[] = {{"CORVANE_TO_VWR", "bracket.vwr", false},
                      {"CORVANE_TO_LOAD_CATIA4", "bracket.model", false},
                      {"CORVANE_TO_REZUR", "bracket", true},
                      {"CORVANE_TO_LOAD_REZUR", "bracket", true}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.param);
    install in;
    const std::string output = in.out + "/" + r.output;
    const std::string file = r.folder ? output + "/part" : output;
    if (r.folder) {
      fs::create_directories(output);
      in.env.push_back("FAKE_WENDRILL_FOLDER=1");
    }
    write_file(file, "earlier output\n");
    if (std::string(r.param) == "CORVANE_TO_LOAD_CATIA4")
      in.panel_options("BRELLEXP", {"slot", in.part, output, "title"});
    else if (std::string(r.param) == "CORVANE_TO_LOAD_REZUR")
      in.panel_options("BRELLEXP", {"slot", in.part, output});
    const testsupport::program_run run = in.host({r.param});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_TRUE(has(run.out, std::string("ufusr ") + r.param + " rc 0\n")) << run.out << run.err;
    EXPECT_EQ(host_summary(in), "Translation completed successfully");
    EXPECT_TRUE(has(read_file(file), "fake output of ")) << read_file(file);
  }
}

// The read leg's losses reach the result of every export of the loaded part, not only the
// GCO file's: the write leg ended well on a GCO file that lacks a body.
TEST(pellow_entry_host, read_errors_of_the_loaded_part_are_no_success) {
  struct row {
    const char* param;
    const char* output;
    bool pdf;
  };
  const row rows[] = {{"CORVANE_TO_LOAD_VWR", "bracket.vwr", false},
                      {"CORVANE_TO_LOAD_REZUR", "bracket", false},
                      {"CORVANE_TO_LOAD_CATIA4", "bracket.model", false},
                      {"CORVANE_TO_LOAD_3DPDF", "bracket.pdf", true}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.param);
    install in;
    const std::string output = in.out + "/" + r.output;
    if (r.pdf) {
      in.pdf_panel(output);
    } else if (std::string(r.param) == "CORVANE_TO_LOAD_CATIA4") {
      in.panel_options("BRELLEXP", {"slot", in.part, output, "title"});
    } else {
      in.panel_options("BRELLEXP", {"slot", in.part, output});
    }
    in.env.push_back(kLoseABody);
    const testsupport::program_run run = in.host({r.param});
    ASSERT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_TRUE(has(run.out, std::string("ufusr ") + r.param + " rc 1\n")) << run.out;
    EXPECT_EQ(host_summary(in), "Translation failed - code 1");
    // What was read was written: the output is there, and the log names the loss.
    EXPECT_TRUE(file_exists(output));
    EXPECT_TRUE(has(read_file(in.out + "/bracket.log"), "Error asking PS tag of UG body"));
  }
}

// The upload's failures are summarised as an upload's, whenever they happen.
TEST(pellow_entry_host, a_failed_upload_is_summarised_as_an_upload) {
  struct row {
    const char* what;
    std::vector<std::string> env;
    int rc;
  };
  const row rows[] = {{"cancelled", {"FAKE_BRELLQZV_CODE=99"}, 99},
                      {"no panel for the release", {"NX_COMPATIBLE_BASE_RELEASE_VERSION=1999"}, -1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    install in;
    in.env.erase(std::remove(in.env.begin(), in.env.end(), "NX_COMPATIBLE_BASE_RELEASE_VERSION=2506"),
                 in.env.end());
    in.env.insert(in.env.end(), r.env.begin(), r.env.end());
    if (r.rc != -1) in.env.push_back("NX_COMPATIBLE_BASE_RELEASE_VERSION=2506");
    const testsupport::program_run run = in.host({"CORVANE_TO_LOAD_XR", "CORVANE_TO_LOAD_VWR"});
    ASSERT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_TRUE(has(run.out, "ufusr CORVANE_TO_LOAD_XR rc " + std::to_string(r.rc) + "\n")) << run.out;
    const std::string dialogs = read_file(in.file("dialogs.txt"));
    EXPECT_TRUE(has(dialogs, "title Translation Summary\nline 1 Part: " + in.part +
                                 "\nline 2 Upload failed - code " + std::to_string(r.rc) + "\n"))
        << dialogs;
    // The next action is a translation again.
    EXPECT_TRUE(has(dialogs, "line 2 Translation failed - code ")) << dialogs;
  }
}

// Without a displayed part nothing is exported: the run script is not started on no input.
TEST(pellow_entry_host, a_saved_part_export_needs_a_displayed_part) {
  install in;
  const testsupport::program_run run = in.host_showing("", {"CORVANE_TO_VWR"});
  ASSERT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_TRUE(has(run.out, "ufusr CORVANE_TO_VWR rc -1\n")) << run.out;
  EXPECT_TRUE(has(read_file(in.file("dialogs.txt")),
                  "title Translation Error\nline 1 Error - no part is displayed\n"));
  EXPECT_EQ(host_summary(in), "Translation failed - code -1");
  EXPECT_FALSE(file_exists(in.file("script.log")));
}

// NX always names its version: without NX_COMPATIBLE_BASE_RELEASE_VERSION the panel is found
// under "v" and the session's major release.
TEST(pellow_entry_host, the_panel_is_found_by_nx_s_own_version) {
  install in;
  in.panel_options("BRELLEXP", {"slot", in.part, in.out + "/bracket.vwr"});
  in.env.erase(std::remove(in.env.begin(), in.env.end(), "NX_COMPATIBLE_BASE_RELEASE_VERSION=2506"),
               in.env.end());
  const testsupport::program_run run =
      in.host_showing(in.part, {"CORVANE_TO_LOAD_VWR"}, {"--version", "2506.0.0"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(has(run.out, "ufusr CORVANE_TO_LOAD_VWR rc 0\n")) << run.out << read_file(in.file("dialogs.txt"));
  EXPECT_TRUE(has(read_file(in.file("panel.log")), "ufsta brellexp"));
  EXPECT_TRUE(file_exists(in.out + "/bracket.vwr"));
}

// ufusr in this process, on an interactive session of the stand-in.
struct entry : ::testing::Test {
  install in;
  void SetUp() override {
    for (const char* v : kVariables) unsetenv(v);
    for (const std::string& kv : in.env) {
      const size_t eq = kv.find('=');
      setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
    }
    nxk_reset();
    nxk_set_release("NX V2506", 2506, 0, 0);
    ASSERT_EQ(nxk_start_interactive(in.part.c_str()), 0);
    nxk_clear_dialogs();
    reset_output_dir_seed();
    reset_progress_log();
    nx_read_options.upload_tdp = 0;
  }
  void TearDown() override {
    nx_read_options.upload_tdp = 0;
    pellow_action_table = {};
    reset_progress_log();
    nxk_reset();
    for (const char* v : kVariables) unsetenv(v);
  }
  int call(const std::string& param) {
    std::vector<char> text(param.begin(), param.end());
    text.push_back('\0');
    int rc = 99;
    ufusr(text.data(), &rc, static_cast<int>(param.size()));
    return rc;
  }
  std::string summary_line() {
    const std::vector<nxk_dialog>& d = nxk_dialogs();
    if (d.empty() || d.back().title != "Translation Summary" || d.back().lines.size() != 2) return "";
    return d.back().lines[1];
  }
};

TEST_F(entry, a_saved_part_export_runs_the_run_script_with_its_leg) {
  EXPECT_EQ(call("CORVANE_TO_VWR"), 0);
  const std::string script = read_file(in.file("script.log"));
  EXPECT_TRUE(has(script, "arg 1 [NX2506_VWR]\narg 2 [-i]\narg 3 [" + in.part +
                              "]\narg 4 [-o]\narg 5 [" + in.out + "/bracket.vwr]\narg 6 [progress_file]\n"
                              "arg 7 [" + in.out + "/bracket.log]\nend\n"))
      << script;
  EXPECT_EQ(summary_line(), "Translation completed successfully");
  setenv("FAKE_WENDRILL_EXIT", "5", 1);
  EXPECT_EQ(call("CORVANE_TO_CATIA4"), -5);
  EXPECT_EQ(summary_line(), "Translation failed - code -5");
}

TEST_F(entry, an_upload_reports_as_an_upload_and_clears_the_mode) {
  EXPECT_EQ(call("CORVANE_TO_XR"), 0);
  EXPECT_TRUE(has(read_file(in.file("script.log")), "arg 8 [upload_TDP]\n"));
  EXPECT_EQ(summary_line(), "Upload completed successfully");
  EXPECT_EQ(nx_read_options.upload_tdp, 0);
}

TEST_F(entry, the_unrecognised_fail_in_the_summary) {
  EXPECT_EQ(call("CORVANE_TO_NOTHING"), -1);
  ASSERT_EQ(nxk_dialogs().size(), 2u);
  EXPECT_EQ(nxk_dialogs()[0].lines[0], "Error: Unrecognised parameter 'CORVANE_TO_NOTHING'");
  EXPECT_EQ(summary_line(), "Translation failed - code -1");
  nxk_clear_dialogs();
  // Not a menu parameter of pellow at all: no dispatch, no summary.
  EXPECT_EQ(call("SOMETHING_ELSE"), -1);
  ASSERT_EQ(nxk_dialogs().size(), 1u);
  EXPECT_EQ(nxk_dialogs()[0].title, "Translation Error");
}

TEST_F(entry, an_import_translates_and_opens_the_result) {
  setenv("FAKE_WENDRILL_PRT", bracket_part().c_str(), 1);
  const std::string made = in.out + "/imported.prt";
  write_file(in.file("imp.txt"), "slot\n" + in.file("in.vwr") + "\n" + made + "\n");
  setenv("FAKE_BRELLIMP_OPTIONS", in.file("imp.txt").c_str(), 1);
  EXPECT_EQ(call("CORVANE_FROM_VWR"), 0);
  const std::string panel = read_file(in.file("panel.log"));
  EXPECT_TRUE(has(panel, "ufsta brellimp")) << panel;
  EXPECT_TRUE(has(panel, " *.vwr\nend\n")) << panel;
  EXPECT_TRUE(has(read_file(in.file("script.log")), "arg 1 [GCO_NX2506]\narg 2 [-i]\narg 3 [" +
                                                         in.file("in.vwr") + "]\n"));
  tag_t opened = UF_PART_ask_part_tag(made.c_str());
  EXPECT_NE(opened, NULL_TAG);
  EXPECT_EQ(summary_line(), "Translation completed successfully");
}

TEST_F(entry, a_cancelled_panel_ends_the_export_with_its_code) {
  setenv("FAKE_BRELLEXP_CODE", "99", 1);
  EXPECT_EQ(call("CORVANE_TO_LOAD_CATIA4"), 99);
  ASSERT_GE(nxk_dialogs().size(), 1u);
  EXPECT_EQ(nxk_dialogs()[0].lines[0], "Translation Cancelled by User");
  EXPECT_FALSE(file_exists(in.file("script.log")));
}

TEST_F(entry, an_unknown_write_leg_code_is_an_error) {
  EXPECT_EQ(export_loaded_part("leg", 5, 2, in.part.c_str(), NULL_TAG, ".x"), -1);
  ASSERT_EQ(nxk_dialogs().size(), 1u);
  EXPECT_EQ(nxk_dialogs()[0].title, "Translation Error");
  EXPECT_EQ(nxk_dialogs()[0].lines, std::vector<std::string>{"Error: write leg code 2 not recognised"});
}

// A managed name is resolved by the variables for a saved-part export (its file is not on
// disk), by the command-line name for an export of the loaded part.
TEST_F(entry, the_displayed_part_name_is_resolved_by_the_kind_of_export) {
  const char* spec = "%UGMGR=V3.2 PH=101 RH=7";
  ASSERT_EQ(nxk_set_managed_name(UF_PART_ask_display_part(), spec), 0);
  nxk_ugmgr_entry row;
  row.spec = spec;
  row.cli_name = "@DB/101/A";
  row.part_number = "101";
  row.revision = "A";
  row.file_type = "master";
  row.file_name = "101_A.prt";
  row.db_part_name = "bracket";
  const std::vector<nxk_ugmgr_entry> rows = {row};
  ASSERT_EQ(nxk_ugmgr_table(&rows), 0);
  setenv("QV_USE_UGM_NUM", "1", 1);
  ::testing::internal::CaptureStderr();
  call("CORVANE_TO_VWR");
  ASSERT_FALSE(nxk_dialogs().empty());
  EXPECT_EQ(nxk_dialogs().back().lines[0], "Part: 101");
  EXPECT_TRUE(has(read_file(in.file("script.log")), "arg 3 [101]\n"));
  nxk_clear_dialogs();
  call("CORVANE_TO_LOAD_VWR");
  ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(nxk_dialogs().empty());
  EXPECT_EQ(nxk_dialogs().back().lines[0], "Part: @DB/101/A");
}

// The 3D PDF export of the loaded part is reached: its panel runs.
TEST_F(entry, the_loaded_3dpdf_export_runs_its_panel) {
  setenv("FAKE_BRELLPDF_LOG", in.file("pdf_panel.log").c_str(), 1);
  setenv("FAKE_BRELLPDF_CODE", "99", 1);
  setenv("QV_3DPDF_PUBLISH_DIR", in.temp.c_str(), 1);
  EXPECT_EQ(call("CORVANE_TO_LOAD_3DPDF"), 99);
  EXPECT_TRUE(has(read_file(in.file("pdf_panel.log")), "ufsta brellpdf"));
  EXPECT_EQ(summary_line(), "Translation failed - code 99");
}

}  // namespace

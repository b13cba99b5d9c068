// End to end: the built nxk_host plays NX for a module on pellow's services, whose display
// part NX Manager knows by a "%" specification.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "testsupport/fake_nx_install.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::file_exists;
using testsupport::program_run;
using testsupport::read_file;
using testsupport::scratch_dir;

const std::string kBin = CAD_BIN_DIR;
const char* const kSpec = "%UGMGR=V3.2 PH=101 RH=7";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The debug file the module's session wrote in folder (one pellow_debug_<pid>.txt).
std::string debug_file_text(const std::string& folder) {
  std::string text;
  int files = 0;
  for (const std::string& name : testsupport::folder_names(folder))
    if (name.rfind("pellow_debug_", 0) == 0) {
      text = read_file(folder + "/" + name);
      ++files;
    }
  // No match would give empty text and several would leave only the last one read, so the number
  // of files is checked too. The check is not fatal: the caller still gets the text and can print
  // it.
  EXPECT_EQ(files, 1);
  return text;
}

TEST(pellow_host, a_managed_display_part_resolves_to_its_file_in_the_session) {
  scratch_dir tmp;
  const std::string part = tmp.file("bracket.prt");
  nxk_reset();
  ASSERT_EQ(UF_initialize(), 0);
  tag_t p = 0;
  ASSERT_EQ(UF_PART_new(part.c_str(), UF_PART_metric, &p), 0);
  // The save is what hands the part over: the host runs in its own process and reaches the part by
  // its path, not through this session.
  ASSERT_EQ(UF_PART_save(), 0);
  nxk_reset();
  // NX Manager's command-line name of the display part is its file.
  testsupport::write_file(tmp.file("ugmgr.txt"), std::string(kSpec) + "\t" + part +
                                                     "\t101\tA\tmaster\t101_A.prt\tbracket\t"
                                                     "the bracket\t" + kSpec + "\n");
  // The module takes the digit of "resolve1" as mode 1. The table row's second field is the part's
  // own path, so the command-line name is both loaded and on disk; that gives kind 4, ahead of
  // kind 1, which mode 1 alone would give.
  const program_run r = testsupport::run_program(
      kBin + "/nxk_host",
      {"--module", kBin + "/pellow_test_module.so", "--part", part, "--managed-name", kSpec,
       "--ugmgr-table", tmp.file("ugmgr.txt"), "--dialogs", tmp.file("dialogs.txt"), "--param",
       "resolve1"},
      testsupport::scratch_environment(tmp.path, {"QVL_DEBUG=1", "UGII_TMP_DIR=" + tmp.path}),
      tmp.path);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "ufusr resolve1 rc 0\n");
  const std::string dbg = debug_file_text(tmp.path);
  EXPECT_TRUE(has(dbg, "<INFO> - UG manager active status = 1\n")) << dbg;
  EXPECT_TRUE(has(dbg, "<INFO> - UG Manager command line name = '" + part +
                           "', load_status = 1, access = 0\n"))
      << dbg;
  EXPECT_TRUE(has(dbg, "<INFO> - chosen '" + part + "' kind 4\n")) << dbg;
  const std::string dialogs = read_file(tmp.file("dialogs.txt"));
  // Comparing the whole file also shows that a single dialog was raised. Type 2 and count 2 are
  // the numbers the module passes, followed by its two lines.
  EXPECT_EQ(dialogs, "dialog 1 type 2 count 2 translate 0 response 1\n"
                     "title Translation Summary\n"
                     "line 1 Part: " + part + "\n"
                     "line 2 Kind: 4\n")
      << dialogs;
}

// Entities of a GCO file by type.
std::map<int, int> types_in(const std::string& gco) {
  // Slots without a header are skipped and a type enters the map with its first entity, so two
  // maps are equal only when both files hold the same types in the same numbers.
  gco_block block;
  std::map<int, int> n;
  EXPECT_GT(read_gco_file(gco.c_str(), &block), 0) << gco;
  for (int i = 0; i < block.count; ++i)
    if (block.slots[i].header) ++n[block.slots[i].header->type];
  free_gco_block(&block);
  return n;
}

TEST(pellow_host, the_read_leg_reads_the_displayed_bracket_in_the_session) {
  scratch_dir tmp;
  const std::vector<std::string> env =
      testsupport::scratch_environment(tmp.path, {"UGII_TMP_DIR=" + tmp.path});
  const std::string part = tmp.file("bracket.prt");
  const program_run o = testsupport::run_program(
      kBin + "/orvell", {std::string(CAD_TESTDATA_DIR) + "/sample/bracket", part}, env, tmp.path);
  ASSERT_EQ(o.exit_code, 0) << o.out << o.err;
  const std::string batch = tmp.file("batch.vwr");
  const program_run q = testsupport::run_program(kBin + "/quillon", {part, batch}, env, tmp.path);
  ASSERT_EQ(q.exit_code, 0) << q.out << q.err;

  // The folder "made" does not exist yet, so the leg has to create it before it can write the
  // file; the log lines checked below depend on that.
  const std::string gco = tmp.file("made/bracket.gco");
  // Three --param options give three ufusr calls on one loaded part. The throwing call comes last,
  // and the part saved to after.prt shows what all of them left in the session.
  const program_run r = testsupport::run_program(
      kBin + "/nxk_host",
      {"--module", kBin + "/pellow_leg_module.so", "--part", part, "--param", "read:" + gco,
       "--param", "nothing:" + tmp.file("none.gco"), "--param", "throw:" + tmp.file("x.gco"),
       "--save-as", tmp.file("after.prt")},
      env, tmp.path);
  // The thrown read failed its call, and the host says so.
  ASSERT_EQ(r.exit_code, 1) << r.out << r.err;
  // The module names its log after the action, so this one holds the messages of the read call
  // alone.
  const std::string log = read_file(tmp.file("leg_read.log"));
  EXPECT_TRUE(has(log, "INFO : Output directory '" + tmp.file("made") + "' does not exist\n" +
                           "INFO : Directory has been created\n"))
      << log;
  EXPECT_TRUE(has(log, "List of entities")) << log;
  EXPECT_TRUE(has(r.out, "leg 0 read_status 0\nufusr read:" + gco + " rc 0\n")) << r.out;
  EXPECT_EQ(types_in(gco), types_in(batch));
  // A reader that reads nothing does not fail the call: the result stays 0, and only read_status
  // -997 tells it from a good read.
  EXPECT_TRUE(has(r.out, "leg 0 read_status -997\n")) << r.out;
  EXPECT_FALSE(file_exists(tmp.file("none.gco")));
  EXPECT_TRUE(has(r.out, "ERROR : Exception thown in 'quillon' ")) << r.out;
  // The module sets read_status to 0 before every call, so the -997 of the preceding call does not
  // show here and the failure is carried by the result -1.
  EXPECT_TRUE(has(r.out, "leg -1 read_status 0\nufusr throw:" + tmp.file("x.gco") + " rc -1\n"))
      << r.out;
  // The read and the thrown reader's point are undone: the part saves as it was.
  EXPECT_EQ(read_file(tmp.file("after.prt")), read_file(part));
}

TEST(pellow_host, publishes_the_displayed_bracket_as_a_3d_pdf_in_the_session) {
  scratch_dir tmp;
  const std::string part = tmp.file("bracket.prt");
  const std::string inst = tmp.file("inst");
  const std::string out = tmp.file("out");
  const std::string temp = tmp.file("temp");
  ASSERT_EQ(testsupport::make_fake_nx_install(inst, "v2506", kBin), "");
  for (const std::string& folder : {inst + "/data/publish_3dpdf", out, temp})
    std::filesystem::create_directories(folder);
  testsupport::write_file(inst + "/data/publish_3dpdf/defaultManifest.xml", "<manifest/>\n");
  // A file that was there before the run stands in both folders, so the listings at the end show
  // that the clean-up removes the run's own files and nothing else.
  testsupport::write_file(out + "/keep.txt", "");
  testsupport::write_file(temp + "/keep.txt", "");
  testsupport::write_file(tmp.file("panel.txt"), "3DPDF\n" + part + "\n" + out +
                                                     "/bracket.pdf\nprogress_file\n\"" + out +
                                                     "/bracket.log\"\ndefault\n2\n");
  testsupport::write_file(tmp.file("child.txt"), "child line one\n");
  // The host's environment is built on temp, while orvell below gets one built on tmp.path. That
  // keeps the making of the part apart from the folder whose listing is checked at the end.
  const std::vector<std::string> env = testsupport::scratch_environment(
      temp, {"UGII_TMP_DIR=" + tmp.path, "QV_INST=" + inst, "QV_OUT_DIR=" + out,
             "APPDATA=" + tmp.file("app"), "NX_COMPATIBLE_BASE_RELEASE_VERSION=2506",
             "FAKE_BRELLPDF_OPTIONS=" + tmp.file("panel.txt"),
             "FAKE_WENDRILL_PROGRESS=" + tmp.file("child.txt"),
             "FAKE_WENDRILL_LOG=" + tmp.file("wendrill.log")});
  const program_run o = testsupport::run_program(
      kBin + "/orvell", {std::string(CAD_TESTDATA_DIR) + "/sample/bracket", part},
      testsupport::scratch_environment(tmp.path), tmp.path);
  ASSERT_EQ(o.exit_code, 0) << o.out << o.err;
  const program_run r = testsupport::run_program(
      kBin + "/nxk_host",
      {"--module", kBin + "/pellow_3dpdf_module.so", "--part", part, "--dialogs",
       tmp.file("dialogs.txt"), "--save-as", tmp.file("after.prt"), "--param", "3dpdf"},
      env, tmp.path);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "3dpdf 0\nufusr 3dpdf rc 0\n")) << r.out;
  EXPECT_EQ(read_file(tmp.file("dialogs.txt")), "");
  const std::string gco = out + "/bracket.pdf.gco";
  // The GCO file's name is the PDF's full name with ".gco" added. The text in the PDF repeats the
  // path the export handed over, so it proves which file was published.
  EXPECT_EQ(read_file(out + "/bracket.pdf"), "fake output of GCO_3DPDF from " + gco + "\n");
  const std::string log = read_file(out + "/bracket.log");
  EXPECT_TRUE(has(log, "3DPDF File")) << log;
  EXPECT_TRUE(has(log, "Print of Selected and Default Options")) << log;
  EXPECT_TRUE(has(log, "List of entities")) << log;
  // This line comes from child.txt, so finding it here shows that the child's progress text ends
  // up in the user's log.
  EXPECT_TRUE(has(log, "child line one\n")) << log;
  EXPECT_TRUE(has(read_file(tmp.file("wendrill.log")), "arg 3 [" + gco + "]\n"));
  // No file of the run is left, and the part saves as it was.
  EXPECT_EQ(testsupport::folder_names(temp), std::vector<std::string>{"keep.txt"});
  // Sorting makes the comparison independent of the order in which the folder is listed. The list
  // has no bracket.pdf.gco: the file was needed for publishing and is gone afterwards.
  std::vector<std::string> outs = testsupport::folder_names(out);
  std::sort(outs.begin(), outs.end());
  EXPECT_EQ(outs, (std::vector<std::string>{"bracket.log", "bracket.pdf", "keep.txt"}));
  EXPECT_EQ(read_file(tmp.file("after.prt")), read_file(part));
}

}  // namespace

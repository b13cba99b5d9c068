// End to end: the built nxk_host plays NX for a module on pellow's services, whose display
// part NX Manager knows by a "%" specification.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "testsupport/test_support.h"

namespace {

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
  ASSERT_EQ(UF_PART_save(), 0);
  nxk_reset();
  // NX Manager's command-line name of the display part is its file.
  testsupport::write_file(tmp.file("ugmgr.txt"), std::string(kSpec) + "\t" + part +
                                                     "\t101\tA\tmaster\t101_A.prt\tbracket\t"
                                                     "the bracket\t" + kSpec + "\n");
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
  EXPECT_EQ(dialogs, "dialog 1 type 2 count 2 translate 0 response 1\n"
                     "title Translation Summary\n"
                     "line 1 Part: " + part + "\n"
                     "line 2 Kind: 4\n")
      << dialogs;
}

}  // namespace

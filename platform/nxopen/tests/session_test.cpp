// Session start, environment, memory ledger, faults and the call log.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "support/nx_fixture.h"

namespace {

TEST(nx_session, initialize_starts_the_kernel_and_terminate_stops_it) {
  nxk_reset();
  EXPECT_EQ(UF_is_initialized(), 0);
  EXPECT_EQ(UF_PART_save(), NXK_ERR_NOT_INITIALISED);
  ASSERT_EQ(UF_initialize(), 0);
  EXPECT_EQ(UF_is_initialized(), 1);
  EXPECT_EQ(psk_session_running(), 1);
  // The self-intersection check default, set on NX's kernel session.
  int param = 10, one = 1, ifail = -1;
  double zero = 0.0;
  SEINTP(&param, &one, &zero, &ifail);
  EXPECT_EQ(ifail, 0);
  char* syslog = nullptr;
  ASSERT_EQ(UF_ask_syslog_filename(&syslog), 0);
  const std::string syslog_name = syslog;
  UF_free(syslog);
  EXPECT_TRUE(std::ifstream(syslog_name).good());
  ASSERT_EQ(UF_initialize(), 0);  // nested
  EXPECT_EQ(UF_terminate(), 0);
  EXPECT_EQ(psk_session_running(), 1);
  EXPECT_EQ(UF_terminate(), 0);
  EXPECT_EQ(UF_is_initialized(), 0);
  EXPECT_EQ(psk_session_running(), 0);
  // The syslog outlives the session, so a process that ends with its session open and
  // one that terminates leave the same.
  EXPECT_TRUE(std::ifstream(syslog_name).good());
  // Ending the session leaves the log on disk, so the test removes it itself.
  std::remove(syslog_name.c_str());
  nxk_reset();
}

TEST_F(nx_fixture, release_syslog_defaults_and_messages) {
  char* text = nullptr;
  ASSERT_EQ(UF_get_release(&text), 0);
  EXPECT_STREQ(text, "NX V2506");  // the release the suite targets
  UF_free(text);
  ASSERT_EQ(UF_ask_syslog_filename(&text), 0);
  std::ifstream f(text);
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_NE(ss.str().find("UGII_MAJOR_VERSION 2506\n"), std::string::npos);
  EXPECT_NE(ss.str().find("UGII_MINOR_VERSION 0\n"), std::string::npos);
  UF_free(text);

  // NX's default model reference set name, until a test unsets it.
  ASSERT_EQ(UF_get_customer_default("Assemblies_ModelReferenceSet", 0, &text), 0);
  EXPECT_STREQ(text, "MODEL");
  UF_free(text);
  nxk_set_customer_default("Assemblies_ModelReferenceSet", nullptr);
  // On failure the pointer is set to null, so there is no text to free.
  EXPECT_EQ(UF_get_customer_default("Assemblies_ModelReferenceSet", 0, &text), NXK_DEFAULT_UNSET);
  EXPECT_EQ(text, nullptr);

  char msg[NXK_TEXT_BUFSIZE];
  EXPECT_EQ(UF_get_fail_message(NXK_ERR_FILE_EXISTS, msg), 0);
  EXPECT_STREQ(msg, "File already exists");
  EXPECT_EQ(UF_get_fail_message(123456, msg), NXK_ERR_NO_TEXT);
  // The buffer still held the previous message; a code without text must empty it rather than
  // leave the old words.
  EXPECT_STREQ(msg, "");

  char* value = nullptr;
  // With the variable removed from the environment, the answer has to come from the built-in
  // fallback.
  unsetenv("UGII_TMP_DIR");
  ASSERT_EQ(UF_translate_variable("UGII_TMP_DIR", &value), 0);
  EXPECT_STREQ(value, "/tmp");
  // An unknown variable is no error: the status is 0 and only the null pointer tells, so callers
  // must test the pointer too.
  ASSERT_EQ(UF_translate_variable("NXK_NO_SUCH_VARIABLE", &value), 0);
  EXPECT_EQ(value, nullptr);
}

TEST_F(nx_fixture, a_leak_and_a_double_free_are_reported) {
  int status = 0;
  void* a = UF_allocate_memory(10, &status);
  void* b = UF_allocate_memory(6, &status);
  ASSERT_EQ(status, 0);
  UF_free(a);
  UF_free(a);  // double
  int on_stack = 0;
  // Both bad frees are counted and otherwise ignored. Of the 10 and 6 bytes allocated, only b is
  // still held, which gives 1 block, 6 bytes and 2 bad frees.
  UF_free(&on_stack);  // foreign
  const std::string report = nxk_session_report();
  EXPECT_NE(report.find("memory unfreed 1 blocks 6 bytes\n"), std::string::npos) << report;
  EXPECT_NE(report.find("memory bad frees 2\n"), std::string::npos) << report;
  UF_free(b);
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks 0 bytes\n"), std::string::npos);
}

// Covers making a temporary name, building a path from folder, type and name, and deleting a file
// by the same type numbers. Type 4 adds ".txt", type 100 adds nothing, and the unsupported type 3
// returns an error with an empty path.
TEST_F(nx_fixture, legacy_file_names) {
  char a[NXK_TEXT_BUFSIZE], b[NXK_TEXT_BUFSIZE], path[NXK_PART_NAME_BUFSIZE];
  ASSERT_EQ(uc4577(a), 0);
  ASSERT_EQ(uc4577(b), 0);
  EXPECT_STRNE(a, b);
  struct row {
    int type;
    const char* name;
    const char* want;
    int status;
  } rows[] = {{0, "x", "/d/x.prt", 0},
              {4, "x", "/d/x.txt", 0},
              {100, "x", "/d/x", 0},
              {3, "x", "", NXK_ERR_INVALID_ARG},
              // A header file keeps its own extension; a dot in a folder name is no extension.
              {0, "uf_object_types.h", "/d/uf_object_types.h", 0},
              {0, "v1.2/x", "/d/v1.2/x.prt", 0}};
  for (const row& r : rows) {
    EXPECT_EQ(uc4575("/d", r.type, r.name, path), r.status) << r.type << r.name;
    EXPECT_STREQ(path, r.want) << r.type << r.name;
  }
  // Another process at the same point of its session gets another name: runs share the folder.
  int fds[2];
  // The pipe must exist before the fork so that both processes hold its ends.
  ASSERT_EQ(pipe(fds), 0);
  // The child inherits the whole session state, after two names have been made. Child and parent
  // each ask for their third name, so a name built from a counter alone would come out the same in
  // both.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char c[NXK_TEXT_BUFSIZE];
    const int st = uc4577(c);
    const ssize_t n = st == 0 ? ::write(fds[1], c, std::strlen(c)) : -1;
    // _exit skips the exit handlers and buffered output copied from the parent, which would
    // otherwise run or be printed twice.
    _exit(n > 0 ? 0 : 1);
  }
  // The parent drops its own write end first. Otherwise the read would wait forever if the child
  // ended without writing.
  close(fds[1]);
  char theirs[NXK_TEXT_BUFSIZE] = {0};
  // One byte is held back, so the zero-filled buffer stays terminated; the child sends the name
  // without its closing zero.
  const ssize_t got = ::read(fds[0], theirs, sizeof theirs - 1);
  close(fds[0]);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GT(got, 0);
  char ours[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(uc4577(ours), 0);
  EXPECT_STRNE(ours, theirs);
  const std::string file = dir() + "/gone.txt";
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the delete.
  std::ofstream(file) << "x";
  EXPECT_EQ(uc4561((dir() + "/gone").c_str(), 4), 0);
  // The same call again finds no file, which shows that the first one deleted "gone.txt" from the
  // bare name and type 4.
  EXPECT_EQ(uc4561((dir() + "/gone").c_str(), 4), NXK_ERR_NO_FILE);
}

}  // namespace

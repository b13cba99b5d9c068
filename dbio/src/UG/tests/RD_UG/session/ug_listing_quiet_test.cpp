// Object listings in a batch run: standard output silenced while NX lists, and back after.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_listing.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

struct ug_listing_quiet : ug_fixture {
  void TearDown() override {
    ug_read_state.in_session = 0;
    ug_fixture::TearDown();
  }
  // What fd 1 received while `body` ran.
  template <class F>
  std::string fd1_of(F body) {
    const std::string file = path("fd1.txt");
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    dup2(out, STDOUT_FILENO);
    close(out);
    body();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(ug_listing_quiet, a_silence_hides_output_and_gives_the_descriptor_back) {
  const std::string got = fd1_of([] {
    std::printf("before ");
    {
      stdout_silence quiet;
      std::printf("hidden ");
    }
    std::printf("after");
  });
  EXPECT_EQ(got, "before after");
}

TEST_F(ug_listing_quiet, a_batch_listing_reads_its_value_and_leaves_standard_output_working) {
  start();
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("l.prt").c_str(), UF_PART_metric, &part), 0);
  env("UGII_TMP_DIR", dir().c_str());
  tag_t v = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&v), 0);
  for (int in_session : {0, 1}) {
    ug_read_state.in_session = in_session;
    std::string value = "stale";
    const std::string got = fd1_of([&] {
      EXPECT_EQ(ask_object_detail_ug(v, "View Type", &value), 1);
      EXPECT_EQ(ask_object_detail_ug(v, "No Such Key", &value), 0);
      std::printf("after");
    });
    EXPECT_EQ(value, "Modeling") << in_session;
    EXPECT_EQ(got, "after") << in_session;
  }
}

// NX's own output during the listing: the stand-in's call log sent to standard output.
TEST_F(ug_listing_quiet, what_nx_prints_while_listing_reaches_standard_output_only_in_session) {
  start();
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("l.prt").c_str(), UF_PART_metric, &part), 0);
  env("UGII_TMP_DIR", dir().c_str());
  tag_t v = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&v), 0);
  env("NXK_CALL_LOG", "/dev/stdout");
  for (int in_session : {0, 1}) {
    ug_read_state.in_session = in_session;
    std::string value;
    const std::string got = fd1_of([&] { EXPECT_EQ(ask_object_detail_ug(v, "View Type", &value), 1); });
    EXPECT_NE(got.find("ListingWindow::SelectDevice"), std::string::npos) << got;
    EXPECT_EQ(got.find("Information::DisplayObjectsDetails") != std::string::npos, in_session == 1) << got;
  }
}

TEST_F(ug_listing_quiet, a_value_after_blanks_and_a_second_separator) {
  struct row {
    const char* text;
    const char* value;
  };
  const row rows[] = {
      {"Section View Input:    A-A\n", "A-A"},
      {"Section View Input: :B\n", ":B"},
      {"Section View Input: C\r\n", "C"},
  };
  for (const row& r : rows) {
    const std::string file = path("s.txt");
    std::ofstream(file, std::ios::binary) << "Name: x\n" << r.text;
    std::string value = "stale";
    EXPECT_EQ(read_listing_value(file.c_str(), "Section View Input", &value), 1) << r.text;
    EXPECT_EQ(value, r.value) << r.text;
  }
}

}  // namespace

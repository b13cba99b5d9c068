// Earlier part files set aside while a run writes and put back when it fails; parts written
// under work names and saved under their targets.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "dbio/src/UG/session/ug_output_files.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::write_file;

struct ug_output_files : ug_fixture {
  // The folder's file names, sorted.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path("")))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Runs the three parts' opening: top.prt and sub.prt had earlier files, new.prt not;
  // sub.prt is opened twice (the second time its file is this run's own).
  void write_run() {
    write_file(path("top.prt"), "earlier top\n");
    write_file(path("sub.prt"), "earlier sub\n");
    for (const char* name : {"sub.prt", "new.prt", "sub.prt", "top.prt"}) {
      ASSERT_EQ(free_target_part_name_ug(path(name)), 0) << name;
      EXPECT_FALSE(std::filesystem::exists(path(name))) << name;
      write_file(path(name), std::string("new ") + name + "\n");
    }
  }
};

TEST_F(ug_output_files, a_failed_run_gets_every_earlier_file_back) {
  start();
  write_run();
  EXPECT_EQ(end_part_files_ug(false), 0);
  EXPECT_EQ(read_file(path("top.prt")), "earlier top\n");
  EXPECT_EQ(read_file(path("sub.prt")), "earlier sub\n");
  EXPECT_EQ(read_file(path("new.prt")), "new new.prt\n");  // nothing to give back: kept
  EXPECT_EQ(names(), (std::vector<std::string>{"new.prt", "sub.prt", "top.prt"}));
  EXPECT_TRUE(logged("WARNING : NX part file " + path("top.prt") + " not replaced - earlier file left unchanged\n"));
  EXPECT_TRUE(logged("WARNING : NX part file " + path("sub.prt") + " not replaced"));
  EXPECT_FALSE(logged("new.prt not replaced"));
  EXPECT_TRUE(ug_write_state.made_part_files.empty());
}

TEST_F(ug_output_files, a_successful_run_drops_the_earlier_files) {
  start();
  write_run();
  EXPECT_EQ(end_part_files_ug(true), 0);
  EXPECT_EQ(read_file(path("top.prt")), "new top.prt\n");
  EXPECT_EQ(read_file(path("sub.prt")), "new sub.prt\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"new.prt", "sub.prt", "top.prt"}));
  EXPECT_FALSE(logged("not replaced"));
}

TEST_F(ug_output_files, an_earlier_file_that_cannot_come_back_stays_under_its_kept_name) {
  start();
  write_file(path("top.prt"), "earlier top\n");
  ASSERT_EQ(free_target_part_name_ug(path("top.prt")), 0);
  // The target became a folder with content: the rename back is refused.
  std::filesystem::create_directories(path("top.prt/inside"));
  EXPECT_EQ(end_part_files_ug(false), 1);
  EXPECT_TRUE(logged("ERROR : Error in restoring NX part file " + path("top.prt") + " - earlier file kept as "));
  int kept = 0;
  for (const std::string& n : names())
    if (n != "top.prt") kept += read_file(path(n)) == "earlier top\n";
  EXPECT_EQ(kept, 1);
}

// The top part is written under a work name beside its target; the target keeps its earlier
// file until the run ends, and gets the new part only from a run that ends well (or when
// there was none).
TEST_F(ug_output_files, a_work_part_replaces_its_target_only_when_the_run_ends_well) {
  start();
  const struct {
    bool earlier, succeeded;
    const char* left;
  } rows[] = {{true, true, "new\n"}, {true, false, "earlier\n"}, {false, false, "new\n"}, {false, true, "new\n"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.earlier) + std::to_string(r.succeeded));
    std::filesystem::remove(path("top.prt"));
    if (r.earlier) write_file(path("top.prt"), "earlier\n");
    const std::string work = work_part_name_ug(path("top.prt"));
    ASSERT_EQ(work, path("top.prt.") + std::to_string(getpid()) + ".tmp");
    EXPECT_EQ(work_of_target_part_ug(path("top")), work);
    EXPECT_EQ(target_of_work_part_ug(work), path("top.prt"));
    write_file(work, "new\n");
    if (r.earlier) {
      EXPECT_EQ(read_file(path("top.prt")), "earlier\n");
    }
    EXPECT_EQ(end_part_files_ug(r.succeeded), 0);
    EXPECT_EQ(read_file(path("top.prt")), r.left);
    EXPECT_EQ(names(), std::vector<std::string>{"top.prt"});
  }
}

// A run killed outright while its earlier file was set aside: the next run of the target
// puts that file back before it sets it aside again.
TEST_F(ug_output_files, an_earlier_file_a_killed_run_left_aside_comes_back_first) {
  start();
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  write_file(path("sub.prt"), "half-made\n");
  write_file(path("sub.prt.") + std::to_string(gone) + ".earlier", "earlier sub\n");
  ASSERT_EQ(free_target_part_name_ug(path("sub.prt")), 0);
  EXPECT_TRUE(logged("WARNING : NX part file " + path("sub.prt") + " given back from an interrupted run\n"));
  EXPECT_EQ(end_part_files_ug(false), 0);
  EXPECT_EQ(read_file(path("sub.prt")), "earlier sub\n");
  EXPECT_EQ(names(), std::vector<std::string>{"sub.prt"});
}

// The parts of a run written under work names, a top part placing two children: saved under
// their targets, children first, so the top part names its children's targets; a failed run
// saves only the part whose target had no earlier file. No work file is left either way.
TEST_F(ug_output_files, work_parts_are_saved_under_their_targets_naming_their_children_so) {
  for (const bool succeeded : {true, false}) {
    SCOPED_TRACE(succeeded);
    start();
    for (const auto& e : std::filesystem::directory_iterator(path(""))) std::filesystem::remove_all(e.path());
    write_file(path("top.prt"), "earlier top\n");
    write_file(path("sub.prt"), "earlier sub\n");
    tag_t part = 0, instance = 0;
    nx_load_status st;
    const double origin[3] = {0, 0, 0}, axes[6] = {1, 0, 0, 0, 1, 0};
    for (const char* child : {"sub.prt", "new.prt"}) {
      ASSERT_EQ(UF_PART_new(work_part_name_ug(path(child)).c_str(), UF_PART_metric, &part), 0);
      ASSERT_EQ(UF_PART_save(), 0);
      ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
    }
    ASSERT_EQ(UF_PART_new(work_part_name_ug(path("top.prt")).c_str(), UF_PART_metric, &part), 0);
    for (const char* child : {"sub.prt", "new.prt"})
      ASSERT_EQ(UF_ASSEM_add_part_to_assembly(part, work_of_target_part_ug(path(child)).c_str(), nullptr, child,
                                              origin, axes, 0, &instance, &st),
                0);
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close_all(), 0);  // a child is loaded again from its work file
    ASSERT_EQ(UF_PART_open(work_of_target_part_ug(path("top.prt")).c_str(), &part, &st), 0);
    UF_PART_free_load_status(&st);
    ASSERT_EQ(UF_PART_close(UF_PART_ask_part_tag(work_of_target_part_ug(path("new.prt")).c_str()), 1, 1), 0);
    EXPECT_EQ(save_part_files_ug(succeeded), 0);
    EXPECT_EQ(UF_PART_close_all(), 0);
    EXPECT_EQ(end_part_files_ug(succeeded), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"new.prt", "sub.prt", "top.prt"}));
    std::vector<nxk_prt_record> records;
    std::string fault;
    EXPECT_EQ(nxk_read_part_file(path("new.prt").c_str(), &records, &fault), 0) << fault;
    if (succeeded) {
      const std::string top = read_file(path("top.prt"));
      for (const char* child : {"sub.prt", "new.prt"})
        EXPECT_NE(top.find("\"" + path(child) + "\""), std::string::npos) << top;
      EXPECT_EQ(top.find(".tmp"), std::string::npos) << top;
      EXPECT_NE(read_file(path("sub.prt")), "earlier sub\n");
    } else {
      EXPECT_EQ(read_file(path("top.prt")), "earlier top\n");
      EXPECT_EQ(read_file(path("sub.prt")), "earlier sub\n");
    }
  }
}

// A failed run keeps every earlier file, but a parent new to the folder is still saved:
// it must place its children under their targets, also a child whose earlier file stays.
TEST_F(ug_output_files, a_failed_run_saves_a_new_parent_naming_its_kept_child_by_its_target) {
  start();
  write_file(path("sub.prt"), "earlier sub\n");
  tag_t part = 0, instance = 0;
  nx_load_status st;
  const double origin[3] = {0, 0, 0}, axes[6] = {1, 0, 0, 0, 1, 0};
  ASSERT_EQ(UF_PART_new(work_part_name_ug(path("sub.prt")).c_str(), UF_PART_metric, &part), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  ASSERT_EQ(UF_PART_new(work_part_name_ug(path("top.prt")).c_str(), UF_PART_metric, &part), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(part, work_of_target_part_ug(path("sub.prt")).c_str(), nullptr, "sub",
                                          origin, axes, 0, &instance, &st),
            0);
  ASSERT_EQ(UF_PART_save(), 0);
  EXPECT_EQ(save_part_files_ug(false), 0);
  EXPECT_EQ(UF_PART_close_all(), 0);
  EXPECT_EQ(end_part_files_ug(false), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"sub.prt", "top.prt"}));
  EXPECT_EQ(read_file(path("sub.prt")), "earlier sub\n");
  const std::string top = read_file(path("top.prt"));
  EXPECT_NE(top.find("\"" + path("sub.prt") + "\""), std::string::npos) << top;
  EXPECT_EQ(top.find(".tmp"), std::string::npos) << top;
}

}  // namespace

#pragma once
// A running NX stand-in session with a new part in a fresh folder, an in-memory run log,
// a GCO block whose slot ids differ from their indices, and environment variables that
// are put back after the test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dbio/src/UG/session/ug_mapping_files.h"
#include "framework/cad_property_map.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "testsupport/run_log_capture.h"

struct ug_tables_test : ::testing::Test {
  std::string dir;
  tag_t part = 0;
  gco_block block;
  std::optional<testsupport::run_log_capture> log;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = (std::filesystem::temp_directory_path() /
           ("ugt_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
            std::to_string(getpid())))
              .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char* v : {"QVL_DEBUG", "QVL_PRINT_COLOURS", "QV_FONT_MAP_NUM", "QV_DEL_IF_NO_AUTOANN_MAP"})
      set_env(v, nullptr);
    log.emplace();
    progress_log.info = progress_log.errors = progress_log.warnings = progress_log.debug = 1;
    write_options = write_options_rec();
    reset_masks();
    reset_cad_property_map();
    release_mapping_tables_ug();
    nxk_reset();
    ASSERT_EQ(UF_initialize(), 0);
    ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void TearDown() override {
    nxk_reset();
    free_gco_block(&block);
    release_mapping_tables_ug();
    reset_cad_property_map();
    reset_masks();
    write_options = write_options_rec();
    log.reset();
    for (auto it = saved_env.rbegin(); it != saved_env.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
    std::filesystem::remove_all(dir);
  }

  std::string path(const std::string& name) const { return dir + "/" + name; }
  std::string file(const std::string& name, const std::string& text) const {
    const std::string p = path(name);
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // Sets (value non-null) or unsets a variable until the end of the test.
  void set_env(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_env.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }

  // A new slot of `type` with slot id `slot_id`; its index (the gco id).
  int add_slot(int slot_id, int type, int layer = 1) {
    if (block.count >= block.capacity) {
      EXPECT_EQ(grow_gco_block(&block, block.count + 1), 0);
    }
    const int i = block.count++;
    block.slots[i].id = slot_id;
    block.slots[i].header = create_entity_header(600, type, layer, 'm', 'y', 'y', 'n');
    return i;
  }
  // Appends one attribute (values in the kind's own width; texts as const char*).
  void add_attr(int gco_id, int32_t code, char flag, const char* name, char kind, int count,
                const void* values) {
    attribute_group g;
    g.code = code;
    g.flag = flag;
    g.name = name;
    g.kind = kind;
    g.count = count;
    g.values = values;
    attributes* list = create_attributes(1902, 1, &g);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(attach_attributes(&block, gco_id, list), 0);
    free_attributes(&list);
  }

  // The records of the part saved now.
  std::vector<nxk_prt_record> saved_part() {
    EXPECT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> records;
    std::string fault;
    EXPECT_EQ(nxk_read_part_file(path("t.prt").c_str(), &records, &fault), 0) << fault;
    return records;
  }
  // The records of one kind, each as its words joined by blanks.
  std::vector<std::string> records_of(const std::vector<nxk_prt_record>& records, const std::string& kind) {
    std::vector<std::string> out;
    for (const nxk_prt_record& r : records) {
      if (r.kind != kind) continue;
      std::string s;
      for (const std::string& f : r.fields) s += (s.empty() ? "" : " ") + f;
      out.push_back(s);
    }
    return out;
  }
  // The call-log lines of one routine.
  std::vector<std::string> calls_of(const std::string& routine) {
    std::vector<std::string> out;
    for (const nxk_call_record& c : nxk_calls())
      if (c.routine == routine) out.push_back(c.args + " -> " + std::to_string(c.status));
    return out;
  }
  std::string log_text() { return log->str(); }
  bool logged(const std::string& part) { return log->has(part); }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env;
};

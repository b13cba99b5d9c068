/*
 * Gives each test a folder named from its suite, its name and the process id, then resets the
 * session and initializes it; teardown resets again before it removes the folder.
 */
#include "nx_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_session.h"

void nx_fixture::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir_ = (std::filesystem::temp_directory_path() /
          ("nxk_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
           std::to_string(getpid())))
             .string();
  // Files of an earlier process with the same id must not reach this test.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  nxk_reset();
  ASSERT_EQ(UF_initialize(), 0);
}

void nx_fixture::TearDown() {
  nxk_reset();
  std::filesystem::remove_all(dir_);
}

std::string nx_fixture::read(const std::string& file) {
  std::ifstream f(file, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

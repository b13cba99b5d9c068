#pragma once
// A running NX stand-in session in a fresh temporary folder.

#include <gtest/gtest.h>

#include <string>

#include "platform/nxopen/uf_types.h"

struct nx_fixture : ::testing::Test {
  void SetUp() override;
  void TearDown() override;
  // The test's own folder.
  const std::string& dir() const { return dir_; }
  // dir()/name.
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // The file's bytes ("" when missing).
  static std::string read(const std::string& file);

 private:
  std::string dir_;
};

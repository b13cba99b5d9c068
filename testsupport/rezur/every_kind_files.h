#pragma once
// The every-kind part and its figure part as REZUR part folders, for the tests that run it
// through the programs.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testsupport/rezur/every_kind_part.h"
#include "testsupport/rezur/rezur_fixture.h"

namespace rezur_fixture {

// The every-kind part written to folder/every and its figure part to folder/lib/figa, lib
// being where the part's figures are looked for.
inline void write_every_kind_parts(const std::string& folder, int precision) {
  ::mkdir((folder + "/lib").c_str(), 0755);
  ASSERT_EQ(write_part_folder(folder + "/every", build_pd(every_kind_part(precision))), 0);
  ASSERT_EQ(write_part_folder(folder + "/lib/figa", build_pd(every_kind_figure_part(precision))), 0);
}

}  // namespace rezur_fixture

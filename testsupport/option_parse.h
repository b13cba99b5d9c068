#pragma once
// Runs a program's option parser on a command line and keeps what it printed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

struct option_parse {
  int rc = 0;
  std::string out;   // standard output
  std::string mask;  // the mask file name the parser handed back
};

// Parses `words` (argv[0] first) with `parser`. The mask name starts as "left over", so a
// test sees whether the parser cleared or set it.
inline option_parse parse_command_line(int (*parser)(int, char**, std::string&),
                                       std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  option_parse r;
  r.mask = "left over";
  ::testing::internal::CaptureStdout();
  r.rc = parser(static_cast<int>(words.size()), argv.data(), r.mask);
  r.out = ::testing::internal::GetCapturedStdout();
  return r;
}

}  // namespace testsupport

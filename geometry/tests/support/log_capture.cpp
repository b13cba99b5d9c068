/*
 * Points the shared progress_log at a temporary file whose name joins process id and a counter, so
 * parallel runs and successive captures don't collide.
 */
#include "log_capture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "framework/run_log.h"

namespace testlog {

captured_log::captured_log() {
  static int serial = 0;
  reset_progress_log();
  path_ = "/tmp/geometry_test_log_" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
  progress_log.name = path_;
  open_progress_file();
}

captured_log::~captured_log() {
  reset_progress_log();
  std::remove(path_.c_str());
}

std::string captured_log::text() const {
  // Buffered output must reach the file before a second stream reads it.
  if (progress_log.file) std::fflush(progress_log.file);
  std::ifstream in(path_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testlog

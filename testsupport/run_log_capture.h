#pragma once
// Test-only: the run log of this process in memory for the life of an object. Header-only,
// so every test executable that links the framework can use it without a library of its own.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/run_log.h"

namespace testsupport {

// On construction saves progress_log, points its file at a memory stream and turns XML and
// the screen copy off; the class switches stay as they were (a test sets the ones it reads).
// On destruction closes the stream and restores the saved record as it was.
struct run_log_capture {
  char* text = nullptr;
  size_t size = 0;
  progress_log_rec saved = progress_log;

  run_log_capture() {
    progress_log.file = open_memstream(&text, &size);
    progress_log.xml = 0;
    progress_log.screenprint = 0;
  }
  ~run_log_capture() {
    std::fclose(progress_log.file);
    std::free(text);
    progress_log = saved;
  }
  run_log_capture(const run_log_capture&) = delete;
  run_log_capture& operator=(const run_log_capture&) = delete;

  // Everything written to the log so far.
  std::string str() {
    std::fflush(progress_log.file);
    return std::string(text, size);
  }
  // Whether the log so far holds part.
  bool has(const std::string& part) { return str().find(part) != std::string::npos; }
};

}  // namespace testsupport

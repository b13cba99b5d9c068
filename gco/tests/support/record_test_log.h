#pragma once
// Captures what the run-log printers write while it is alive.

#include <cstdio>
#include <string>

#include "framework/run_log.h"

struct record_test_log {
  FILE* file = nullptr;
  record_test_log() {
    progress_log.file = nullptr;  // an earlier capture closes its own file
    reset_progress_log();
    file = std::tmpfile();
    progress_log.file = file;
  }
  ~record_test_log() {
    progress_log.file = nullptr;
    if (file) std::fclose(file);
  }
  record_test_log(const record_test_log&) = delete;
  record_test_log& operator=(const record_test_log&) = delete;
  std::string text() const {
    std::fflush(file);
    long end = std::ftell(file);
    std::string out((size_t)(end > 0 ? end : 0), '\0');
    std::rewind(file);
    size_t got = std::fread(out.data(), 1, out.size(), file);
    out.resize(got);
    std::fseek(file, 0, SEEK_END);
    return out;
  }
};

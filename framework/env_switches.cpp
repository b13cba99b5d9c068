#include "framework/env_switches.h"

#include <cstdlib>
#include <cstring>

#include "framework/options.h"
#include "framework/run_log.h"

namespace {

// The value of a variable when it is at least 2 characters long, else null.
const char* env_value(const char* name) {
  const char* v = std::getenv(name);
  return (v && std::strlen(v) >= 2) ? v : nullptr;
}

void set_classes(int header, int footer, int listents, int errors, int warnings, int info,
                 int readents, int writeents, int options) {
  progress_log.header = header;
  progress_log.footer = footer;
  progress_log.listents = listents;
  progress_log.errors = errors;
  progress_log.warnings = warnings;
  progress_log.info = info;
  progress_log.readents = readents;
  progress_log.writeents = writeents;
  progress_log.options = options;
}

struct switch_variable {
  const char* name;
  int progress_log_rec::*field;
};

constexpr switch_variable kSwitches[] = {
    {"QV_PROGRESS_MESSAGE_HEADER", &progress_log_rec::header},
    {"QV_PROGRESS_MESSAGE_FOOTER", &progress_log_rec::footer},
    {"QV_PROGRESS_MESSAGE_LIST_ENTS", &progress_log_rec::listents},
    {"QV_PROGRESS_MESSAGE_READ_ENTS", &progress_log_rec::readents},
    {"QV_PROGRESS_MESSAGE_WRITE_ENTS", &progress_log_rec::writeents},
    {"QV_PROGRESS_MESSAGE_ERRORS", &progress_log_rec::errors},
    {"QV_PROGRESS_MESSAGE_WARNINGS", &progress_log_rec::warnings},
    {"QV_PROGRESS_MESSAGE_INFO", &progress_log_rec::info},
    {"QV_PROGRESS_MESSAGE_DEBUG", &progress_log_rec::debug},
    {"QV_SCREEN_PRINT", &progress_log_rec::screenprint},
    {"QV_PROGRESS_OPTIONS", &progress_log_rec::options},
    {"QV_PROGRESS_CLASSIFY", &progress_log_rec::classify},
    {"QV_PROGRESS_XML", &progress_log_rec::xml},
};

}  // namespace

void reset_progress_switches() {
  set_classes(1, 1, 1, 1, 1, 1, 1, 1, 1);
  progress_log.debug = 0;
  progress_log.classify = 0;
  progress_log.xml = 0;
  progress_log.screenprint = 1;
}

void apply_progress_env_switches() {
  if (const char* tfont = std::getenv("QV_TFONT_FILE")) {
    write_options.tfont_mapping = 2;
    write_options.tfont_file = tfont;
  }
  apply_qv_progress_switches();
}

void apply_qv_progress_switches() {
  if (const char* p = env_value("QV_PROGRESS")) {
    if (std::strcmp(p, "NONE") == 0) {
      set_classes(0, 0, 0, 0, 0, 0, 0, 0, 0);
      progress_log.debug = 0;
    } else if (std::strcmp(p, "FULL") == 0) {
      set_classes(1, 1, 1, 1, 1, 1, 1, 1, 1);
    }
    if (std::strcmp(p, "SUMMARY") == 0) {
      set_classes(1, 1, 1, 1, 0, 0, 0, 0, 1);
      progress_log.debug = 0;
    }
  }
  for (const switch_variable& sw : kSwitches) {
    const char* v = env_value(sw.name);
    if (!v) continue;
    if (std::strcmp(v, "OFF") == 0) progress_log.*sw.field = 0;
    else if (std::strcmp(v, "ON") == 0) progress_log.*sw.field = 1;
  }
}

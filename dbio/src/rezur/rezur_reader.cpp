// The REZUR part reader is not part of this build yet: its entry points report that and
// fail, so a run goes through every stage and says why nothing was read.
#include "dbio/src/rezur/rezur_reader.h"

#include <cstring>
#include <string>

#include "framework/run_log.h"

namespace {
std::string current_table;
}

int read_rezur_part(const char*, gco_block*) {
  progress_error("ERROR: read_rezur_part - REZUR part reader not available in this build\n");
  return -1;
}

int read_rezur_assembly(const char*, gco_block*, int) {
  progress_error("ERROR: read_rezur_assembly - REZUR assembly reader not available in this build\n");
  return -1;
}

int set_current_char_table(const char* name) {
  if (!name || std::strcmp(name, "STANDARD") != 0) return -1;
  current_table = name;
  return 0;
}

const char* current_char_table() { return current_table.c_str(); }

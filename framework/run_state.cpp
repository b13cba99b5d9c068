#include "framework/run_state.h"

run_status_rec run_status;
translator_identity_rec translator_identity_record;
std::string translator_version;

char identity_read_format() {
  const std::string& id = translator_identity_record.identity;
  return id.size() >= 7 ? id[6] : '\0';
}

char identity_write_format() {
  const std::string& id = translator_identity_record.identity;
  return id.size() >= 8 ? id[7] : '\0';
}

void reset_run_state() {
  run_status = run_status_rec{};
  translator_identity_record = translator_identity_rec{};
  translator_version.clear();
}

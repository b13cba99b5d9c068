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

void format_code_name(char format, std::string& text) {
  static const struct {
    char code;
    const char* name;
  } kFormats[] = {
      {'0', "Rezur"}, {'1', "Catia"},       {'2', "IGES"},        {'5', "UG"},
      {'6', "Parasolid"}, {'a', "GCO"},     {'i', "ZododaDazor"}, {'j', "ProductView"},
      {'m', "ProE"},  {'y', "Catia5"},      {'Y', "Catia6"},
  };
  for (const auto& f : kFormats)
    if (f.code == format) {
      text += f.name;
      return;
    }
  text += "Undefined";
}

int set_translator_names() {
  translator_identity_rec& rec = translator_identity_record;
  rec.translator_name.clear();
  rec.version_text.clear();
  if (rec.identity.size() < 10) return -1;
  format_code_name(identity_read_format(), rec.translator_name);
  rec.translator_name += '_';
  format_code_name(identity_write_format(), rec.translator_name);
  rec.version_text = rec.identity.substr(3, 2);
  return 0;
}

void reset_run_state() {
  run_status = run_status_rec{};
  translator_identity_record = translator_identity_rec{};
  translator_version.clear();
}

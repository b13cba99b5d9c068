/*
 * Builds the names and name attributes that the NX reader gives to details.
 * map_catia5_output_name() rewrites a name by environment settings, which it reads afresh on each
 * call. set_detail_names() uses it for a part's base name, stores path and mapped name as
 * attributes and then picks a shorter tag where the part's name contains that of the top part.
 */
#include "dbio/src/UG/RD_UG/session/output_names.h"

#include <cstdlib>
#include <cstring>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/run_log.h"
#include "gco/typed_attributes.h"

std::string map_catia5_output_name(const char* name) {
  if (std::getenv("QVL_DEBUG")) ug_read_state.debug = 1;
  const char* prefix = std::getenv("QV_CATIA5_NAME_PREFIX");
  const char* outchars = std::getenv("QV_CATIA5_OUTCHARS");
  const char* repchar = std::getenv("QV_CATIA5_REPCHAR");
  const char* casing = std::getenv("QV_CATIA5_CASE");
  const char* max_len = std::getenv("QV_CATIA5_MAX_NAME_LEN");
  // Just the first character counts, and it must be a capital: "Upper" works like "U", while "u"
  // changes nothing.
  const char rule = casing ? casing[0] : '\0';

  // The prefix goes in first and is not mapped itself, but it does count towards the length limit.
  std::string out = prefix ? prefix : "";
  for (const char* c = name ? name : ""; *c != '\0'; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    if (outchars && std::strchr(outchars, *c) != nullptr) {
      // With " ." to be replaced, "A B.1" becomes "A_B_1" for the replacement "_", "AB1" for
      // "NULL", "A" for an empty value and "A-B-1" when none is set.
      if (repchar && std::strcmp(repchar, "NULL") == 0) continue;
      if (repchar && repchar[0] == '\0') break;  // the empty replacement ends the name
      out += repchar ? repchar[0] : '-';
    } else if (u < 128 && rule == 'U' && *c >= 'a' && *c <= 'z') {
      out += static_cast<char>(*c - 'a' + 'A');
    } else if (u < 128 && rule == 'L' && *c >= 'A' && *c <= 'Z') {
      out += static_cast<char>(*c - 'A' + 'a');
    } else {
      out += *c;
    }
  }
  if (max_len) {
    // Text that is not a number parses as 0, so any non-empty name then draws the warning.
    const long limit = std::strtol(max_len, nullptr, 10);
    if (static_cast<long>(out.size()) > limit)
      progress_info("**** WARNING **** Length of Output name %s (%d) exceeds maximum length (%d)\n",
                    out.c_str(), static_cast<int>(out.size()), static_cast<int>(limit));
  }
  return out;
}

namespace {

std::string after_last_separator(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool ends_with_prt_any_case(const std::string& s) {
  // The name must be longer than the extension, so a file called just ".prt" keeps its name.
  if (s.size() <= 4) return false;
  std::string end = s.substr(s.size() - 4);
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".prt";
}

}  // namespace

int set_detail_names(const char* part_path, const char* top_path, gco_block* block, int gco_id) {
  const std::string path = part_path ? part_path : "";
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  if (!path.empty()) add_text_attribute_k_u(block, gco_id, 21101, "REFASSYNAME", path.c_str(), 'k');
  std::string base = after_last_separator(path);
  if (ends_with_prt_any_case(base)) base.resize(base.size() - 4);
  if (debug) progress_debug("Detail name before processing = \"%s\"\n", base.c_str());
  const std::string mapped = map_catia5_output_name(base.c_str());
  if (debug) {
    progress_debug("Detail name after processing = \"%s\"\n", mapped.c_str());
    progress_debug("INFO : UG name '%s' stored as MPARTNAME attr\n", mapped.c_str());
  }
  // A failure here is logged and does not change the result, which reports the tag alone.
  if (add_text_attribute_k_u(block, gco_id, 21001, "MPARTNAME", mapped.c_str(), 'k') != 0)
    progress_error("Error in creation of MPARTNAME attribute for detail %s\n", path.c_str());

  std::string cut = path;
  if (cut.size() >= 4 && cut.compare(cut.size() - 4, 4, ".prt") == 0) cut.resize(cut.size() - 4);
  const std::string p = after_last_separator(cut);
  const std::string t = after_last_separator(top_path ? top_path : "");
  std::string name = mapped;
  // With top "car", the part "car_door.prt" leaves "_door" and is tagged "door". The top path has
  // to come without ".prt", because just the part's extension is cut off.
  const size_t at = p.find(t);
  if (at != std::string::npos) {
    std::string rest = p.substr(at + t.size());
    if (!rest.empty() && rest.front() == '_') rest.erase(0, 1);
    // The top part's own detail would be left without a name.
    if (!rest.empty()) name = rest;
  }
  const int result = add_tag_attr(block, gco_id, name.c_str());
  if (result != 0) progress_error("Error adding name to detail %d\n", gco_id);
  return result;
}

int add_reference_set_attr(const char* refset_name, gco_block* block, int gco_id) {
  const char* name = refset_name ? refset_name : "";
  if (std::getenv("QVL_DEBUG"))
    progress_debug("INFO : Reference Set name '%s' stored as REFERENCE_SET attr\n", name);
  const int result = add_text_attribute_k_u(block, gco_id, 21105, "REFERENCE_SET", name, 'k');
  if (result != 0)
    progress_error("Error in creation of REFERENCE_SET attribute for detail %d\n", gco_id);
  return result;
}

/*
 * Builds the output name in one pass over the input and reads its settings from the environment
 * again on every call, so a changed variable takes effect with the next name.
 */
#include "dbio/src/UG/RD_UG/output_names.h"

#include <cstdlib>
#include <cstring>

#include "dbio/src/UG/RD_UG/ug_read_state.h"
#include "framework/run_log.h"

std::string map_catia5_output_name(const char* name) {
  if (std::getenv("QVL_DEBUG")) ug_read_state.debug = 1;
  const char* prefix = std::getenv("QV_CATIA5_NAME_PREFIX");
  const char* outchars = std::getenv("QV_CATIA5_OUTCHARS");
  const char* repchar = std::getenv("QV_CATIA5_REPCHAR");
  const char* casing = std::getenv("QV_CATIA5_CASE");
  const char* max_len = std::getenv("QV_CATIA5_MAX_NAME_LEN");
  const char rule = casing ? casing[0] : '\0';

  std::string out = prefix ? prefix : "";
  for (const char* c = name ? name : ""; *c != '\0'; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    // The loop ends before the terminating zero, which strchr would otherwise match. A replacement
    // character is not re-cased: with " " to replace by "x" and rule 'U', "a b" becomes "AxB".
    if (outchars && std::strchr(outchars, *c) != nullptr) {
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
    // The length compared is in bytes and includes the prefix. A value without a leading number
    // parses as 0, so any non-empty name then warns.
    const long limit = std::strtol(max_len, nullptr, 10);
    if (static_cast<long>(out.size()) > limit)
      progress_info("**** WARNING **** Length of Output name %s (%d) exceeds maximum length (%d)\n",
                    out.c_str(), static_cast<int>(out.size()), static_cast<int>(limit));
  }
  return out;
}

// User attribute table and part-file attributes.
#include "gco/attr_tables.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "framework/file_utils.h"
#include "framework/run_log.h"
#include "framework/string_utils.h"
#include "gco/attributes.h"
#include "gco/listings.h"
#include "gco/typed_attributes.h"

namespace {

// The built-in table: the messages keep its original name; on this system it lives here.
constexpr const char* kBuiltInPath = "/corvane/data/step/step_attr_xref";

// Strips spaces only, at both ends; a tab or a line end stays part of the text, and a text of
// nothing but spaces comes back empty.
std::string trim(const std::string& s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  size_t b = 0;
  while (b < e && s[b] == ' ') ++b;
  return s.substr(b, e - b);
}

// Appends one entry for each line the parser accepts. The three vectors grow together, so index i
// means the same entry in each of them, and count is set from them once at the end.
int fill_from(FILE* f, attr_table* table) {
  char line[256];
  while (read_text_line(f, line, sizeof line) == 0) {
    int32_t code = 0;
    std::string name, mapped;
    if (!parse_attr_table_line(line, &code, name, mapped)) continue;
    table->codes.push_back(code);
    table->names.push_back(name);
    table->mapped_names.push_back(mapped);
  }
  table->count = (int)table->codes.size();
  return 0;
}

}  // namespace

// Splits "code:name:mapped" at the first two colons. "12:Material:MAT" gives 12, "Material" and
// "MAT"; "12:Material" gives "Material" for both names. A code field with no leading number gives
// code 0.
int parse_attr_table_line(const char* line, int32_t* code, std::string& name,
                          std::string& mapped_name) {
  if (!line || line[0] == '#') return 0;
  // The search starts at the second character, so a colon in the first column does not end the
  // code field; testing line[0] first keeps line + 1 inside an empty line.
  const char* colon = line[0] ? std::strchr(line + 1, ':') : nullptr;
  if (!colon) return 0;
  *code = (int32_t)std::strtol(line, nullptr, 10);
  const char* second = std::strchr(colon + 1, ':');
  name = second ? std::string(colon + 1, (size_t)(second - colon - 1)) : std::string(colon + 1);
  const bool has_third = second && second[1];
  mapped_name = has_third ? std::string(second + 1) : name;
  name = trim(name);
  mapped_name = trim(mapped_name);
  // After trimming, one name can turn out blank, as in "12:Material: "; it then takes the other's
  // text. Two blank names both stay empty and the line still makes an entry.
  if (name.empty() != mapped_name.empty()) {
    if (name.empty())
      name = mapped_name;
    else
      mapped_name = name;
  }
  return 1;
}

// Empties the table before looking for a file, so a failed load leaves no entries of an earlier
// one. fill_from then does the reading for either kind of source.
int load_attr_table(attr_table* table) {
  if (!table) return -1;
  free_attr_table(table);
  const char* var = nullptr;
  const char* value = nullptr;
  for (const char* v : {"STEP_ATTR_TABLE", "KVR_USER_ATTR_TABLE"}) {
    // The first variable that is set wins, even with an empty value; the second is then not looked
    // at.
    if ((value = std::getenv(v))) {
      var = v;
      break;
    }
  }
  std::string file;
  // A variable set to an empty text leaves file empty and also skips QV_INST, so the built-in
  // table is read.
  if (var && *value) {
    file = value;
  } else if (!var) {
    if (const char* inst = std::getenv("QV_INST")) {
      file = std::string(inst) + "/data/step/step_attr_xref";
      // A missing installation table ends the load without a message, and the built-in table is
      // not tried.
      if (!util_file_exists(file.c_str())) return -1;
      var = "QV_INST";
    }
  }
  if (file.empty()) {
    FILE* f = std::fopen(kBuiltInPath, "r");
    if (!f) {
      progress_error("C:\\corvane\\data\\step\\step_attr_xref not found or cannot be opened\n");
      return -1;
    }
    progress_info("C:\\corvane\\data\\step\\step_attr_xref file opened for attribute processing\n\n");
    fill_from(f, table);
    std::fclose(f);
    return 0;
  }
  FILE* f = std::fopen(file.c_str(), "r");
  if (!f) {
    progress_error("%s %s file cannot be opened\n", var, file.c_str());
    return -1;
  }
  progress_info("%s %s file opened for attribute processing\n\n", var, file.c_str());
  fill_from(f, table);
  std::fclose(f);
  return 0;
}

int find_attr_table_entry(const attr_table* table, const char* text, int32_t* code,
                          std::string& name) {
  name.clear();
  if (code) *code = -1;
  if (!table || !text) return -1;
  // Entries are tried in file order, so of two with the same mapped name the earlier one answers.
  for (int i = 0; i < table->count && i < (int)table->mapped_names.size(); ++i) {
    if (table->mapped_names[(size_t)i] != text) continue;
    if (code) *code = table->codes[(size_t)i];
    name = table->names[(size_t)i];
    return 0;
  }
  return -1;
}

void free_attr_table(attr_table* table) {
  if (!table) return;
  *table = attr_table{};
}

int add_part_file_attrs(const char* file_name, gco_block* block, int gco_id) {
  struct stat st;
  if (!file_name || !*file_name || ::stat(file_name, &st) != 0) return -1;
  if (!gco_slot_at(block, gco_id)) return -1;
  char mtime[32];
  std::snprintf(mtime, sizeof mtime, "%d", (int)st.st_mtime);
  // has_attr_code gives -2 for a code that is present, hence the test against 0. Either code marks
  // the entity as already recorded, and its name and size are then left alone too.
  if (has_attr_code(block, gco_id, 33300000) != 0 || has_attr_code(block, gco_id, 33300001) != 0) {
    add_mtime_attr(block, gco_id, mtime);
    return 0;
  }
  std::string owner;
  if (get_file_owner(file_name, owner))
    add_text_attribute_u(block, gco_id, 33300000, "FILEOWNER", owner.c_str());
  std::string saved;
  const time_t t = st.st_mtime;
  struct tm local;
  localtime_r(&t, &local);
  if (const char* fmt = std::getenv("QV_TIME_DATE")) {
    char buf[41];
    if (std::strftime(buf, sizeof buf, fmt, &local) > 0) saved = buf;
  }
  // strftime gives 0 when the formatted text does not fit in buf or is empty; the asctime form is
  // then used, as it is when QV_TIME_DATE is unset.
  if (saved.empty()) {
    char buf[64];
    if (asctime_r(&local, buf)) saved = buf;
  }
  // Only a trailing line end goes; a formatted text keeps its last character.
  if (!saved.empty() && saved.back() == '\n') saved.pop_back();
  add_text_attribute_u(block, gco_id, 33300001, "FILESAVETIME", saved.c_str());
  add_text_attribute_u(block, gco_id, 33300005, "FILENAME", file_name);
  add_int_attribute_u(block, gco_id, 33300006, "FILESIZE", (int32_t)util_file_size(file_name));
  add_mtime_attr(block, gco_id, mtime);
  return 1;
}

int is_directory_mode(unsigned int mode) { return (mode & 0x4000) ? 1 : 0; }

// Works on the unsigned value so that the right shifts bring in zeros for a negative number.
// 0x01020304 becomes 0x04030201.
int32_t swap_bytes32(int32_t value) {
  const uint32_t v = (uint32_t)value;
  return (int32_t)(((v & 0xffu) << 24) | ((v & 0xff00u) << 8) | ((v >> 8) & 0xff00u) | (v >> 24));
}

double swap_double_bytes(const double* value) {
  // The bytes go through arrays with memcpy, which reads and writes the double's representation
  // without breaking the aliasing rules.
  unsigned char in[8], out[8];
  std::memcpy(in, value, 8);
  for (int i = 0; i < 8; ++i) out[i] = in[7 - i];
  double d;
  std::memcpy(&d, out, 8);
  return d;
}

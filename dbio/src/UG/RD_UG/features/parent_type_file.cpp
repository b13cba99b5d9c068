/*
 * Looks up a kind code for a parent text in a user-supplied file, reading line by line until a
 * quoted text occurs in the parent text, then turning that line's name into a number.
 */
#include "dbio/src/UG/RD_UG/features/parent_type_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "framework/run_log.h"

namespace {

bool debug_on() { return std::getenv("QVL_DEBUG") != nullptr; }

// Order is meaning: a name's code is its index plus 1, so TRIM_FACE at index 6 gives 7. Inserting
// a name in the middle would shift the codes after it.
const char* const kind_names[] = {
    "TOOL_BODY",     "TARGET_BODY", "BLEND_DEF_EDGE", "CHAMFER_DEF_EDGE", "BOSS_PARMS",      "EXTRUDED_REF",
    "TRIM_FACE",     "RPO_TARGET",  "EID_REFS",       "PLANAR_FACE",      "SWEEP_GUIDE",     "PLACEMENT_FACE",
    "ROTATION_AXIS", "FACE_REF",    "SMART_POINT",    "PIERCED_FACE",     "MIRROR_PLANE",    "EDGE_REF",
    "RETAINED",      "SUBDIV_CURVE", "ATTACHMENT_FACE"};

int code_of(const std::string& kind) {
  for (int i = 0; i < static_cast<int>(std::size(kind_names)); ++i)
    if (kind == kind_names[i]) return i + 1;
  return 0;
}

// One line without its end ("\n", "\r\n" or none at the end of the file); false at the end.
bool next_line(FILE* file, std::string* line) {
  line->clear();
  int c = 0;
  // Separates an empty line, which returns true, from the end of the file.
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

}  // namespace

int get_parent_type_code(const char* parent_string, const char* file_path) {
  // Not in the name table, so code_of gives 0 if no line matches.
  std::string kind = "XXXX";
  FILE* file = file_path ? std::fopen(file_path, "r") : nullptr;
  if (!file) {
    progress_error("Error - Unable to open file '%s'\n", file_path ? file_path : "");
    return 0;
  }
  const char* parent = parent_string ? parent_string : "";
  std::string line;
  while (next_line(file, &line)) {
    const std::size_t quote = line.find('\'');
    if (quote == std::string::npos) {
      progress_error("Error - delimit the parent type string with single quotes\n");
      continue;
    }
    // FACE_REF 'wall' yields the text wall and the name FACE_REF, hence code 14 for a parent
    // containing "wall".
    std::string text = line.substr(quote + 1);
    if (!text.empty() && text.back() == '\'') text.pop_back();
    if (debug_on()) progress_debug("<FEAT>  User supplied parent type string = '%s'\n", text.c_str());
    // An empty text would be found in every description.
    if (text.empty() || std::strstr(parent, text.c_str()) == nullptr) continue;
    kind = line.substr(0, line.find(' '));
    if (debug_on())
      progress_debug("<FEAT> matching parent type string = '%s', name = %s\n", text.c_str(), kind.c_str());
    // The first matching text ends the search even if its name is unknown, which then gives 0.
    break;
  }
  std::fclose(file);
  return code_of(kind);
}

#include "dbio/src/UG/RD_UG/features/parent_strings.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "dbio/src/UG/RD_UG/features/parent_type_file.h"
#include "framework/run_log.h"

namespace {

struct prefix_rule {
  const char* prefix;
  int kind;
};

// Tested in this order, the first match winning: NX's texts overlap (" Face  from TRIM" is
// also a " Face  f"), so the order is part of the meaning. Case and blanks are NX's own.
constexpr prefix_rule kPrefixes[] = {
    {"Tool Body", 1},
    {"Target Body", 2},
    {" target sheet body", 2},
    {" target", 2},
    {"Target", 2},
    {" tools", 1},
    {"Body f", 1},
    {" sheet_Body  f", 1},
    {" tool sheet body", 1},
    {"Tool", 1},
    {"blend_def edge", 3},
    {" edge  f", 3},
    {"blend_def cliff_edge", 3},
    {" Seed Edge", 3},
    {" Reference", 4},
    {" edge_refs", 4},
    {"Planar Placement ", 10},
    {"Placement ", 12},
    {"Horizontal Ref", 5},
    {"RPO Target ", 8},
    {"Positioning Target ", 8},
    {"profile entire_ref ", 6},
    {" Curve  from ", 6},
    {" Section  for", 6},
    {"Extrude Section", 6},
    {" Collected Edge", 6},
    {"profile String Object ", 6},
    {"guide String Object ", 11},
    {"trajectory String Object ", 11},
    {" Face  from TRIM", 7},
    {" Trim Face  f", 7},
    {" trim_Face  f", 7},
    {"Face_ref", 14},
    {" face_refs  f", 14},
    {" Face  f", 14},
    {"wall1 Face  f", 14},
    {"wall2 Face  f", 14},
    {" Face  from TAPER", 14},
    {" Face  from SUBDIV", 14},
    {" curve  from SUBDIV", 20},
    {" Edge  from", 18},
    {"edge_def edge  from", 18},
    {"Bend Edge", 18},
    {" smart_point", 15},
    {"Select faces for", 22},
    {"Mirror Plane f", 17},
    {"Rotation Axis f ", 13},
    {" eids  f", 9},
    {" retained_entity  f", 19},
    {" pierced_face  f", 16},
    {"Attachment Face f ", 21},
};

bool contains(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

// The last resort for texts the table does not know. The order is the rule: a text naming
// both a target and a tool is a target, an edge of a face is an edge.
int search_words(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (contains(lower, "target")) return 2;
  if (contains(lower, "tool")) return 1;
  if (contains(lower, "edge")) {
    if (contains(lower, "blend")) return 3;
    if (contains(lower, "chamfer")) return 4;
    return 18;
  }
  if (contains(lower, "face")) {
    if (contains(lower, "trim")) return 7;
    if (contains(lower, "pierce")) return 16;
    if (contains(lower, "attach")) return 21;
    return 14;
  }
  return 0;
}

}  // namespace

int classify_parent_string(const char* parent_string) {
  const char* text = parent_string ? parent_string : "";
  const std::string_view view(text);
  const bool trace = std::getenv("QVL_DEBUG") != nullptr;
  if (trace) progress_debug("<FEAT> - parent string = '%s'\n", text);

  for (const prefix_rule& rule : kPrefixes)
    if (view.starts_with(rule.prefix)) return rule.kind;

  const char* file = std::getenv("QVL_PARENT_TYPE_FILE");
  if (file && *file) {
    if (const int kind = get_parent_type_code(text, file); kind != 0) return kind;
  }

  if (!std::getenv("QVL_NO_EXTRA_LOGIC")) {
    if (trace) {
      progress_debug("<FEAT> - Warning - initially unrecognised parent string '%s'\n", text);
      progress_debug("<FEAT> - Warning - attempting additional matching logic\n");
    }
    if (const int kind = search_words(view); kind != 0) return kind;
  }

  progress_debug("<FEAT> - Warning - unable to recognise parent string '%s' - contact Corvane\n",
                 text);
  return 0;
}

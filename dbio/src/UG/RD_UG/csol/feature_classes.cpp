/*
 * Maps an NX feature's type and name strings to one of the FEAT_ classes and reads the number that
 * ends a feature name. classify_feature_type works on copies of the two strings, may swap them for
 * the master's when the feature is the first instance of a set, and then lets class_of choose the
 * class by exact text. get_feature_seq_no is a separate parse that shares no data with it.
 * Environment variables are read at call time and change the traces and the class of
 * "EXTRACT_BODY".
 */
#include "dbio/src/UG/RD_UG/csol/feature_classes.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/feature_suppression.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"

namespace {

bool debug_on() { return std::getenv("QVL_DEBUG") != nullptr; }

bool one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (word == w) return true;
  return false;
}

bool begins(std::string_view name, std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; }

// The first instance of a set reads as its master: type and name replaced when NX gives them.
void resolve_first_instance(tag_t feature, std::string* type, std::string* name) {
  if (debug_on())
    progress_debug("<FEAT> - Instance (before) - Tag '%d', feat_type = '%s', feat_name = '%s'\n",
                   static_cast<int>(feature), type->c_str(), name->c_str());
  tag_t first = 0;
  const int status = get_first_instance_tag(feature, &first);
  if (debug_on())
    progress_debug("<FEAT> - Tag '%d', first_instance_tag = '%d'\n", static_cast<int>(feature),
                   static_cast<int>(first));
  // An instance that is not its set's first keeps the type "INSTANCE", which class_of maps to
  // FEAT_OPER.
  if (status != 0 || first != feature) return;
  tag_t master = 0;
  if (report_uf_error("Error calling UF_MODL_ask_master", UF_MODL_ask_master(feature, &master))) return;
  char* t = nullptr;
  char* n = nullptr;
  // Type and name change together or not at all: if either query fails or gives null, the caller's
  // strings stay as they were. The texts are copied before UF_free releases them.
  if (report_uf_error("Error calling UF_MODL_ask_feat_type", UF_MODL_ask_feat_type(master, &t)) == 0 &&
      report_uf_error("Error calling UF_MODL_ask_feat_name", UF_MODL_ask_feat_name(master, &n)) == 0 && t && n) {
    *type = t;
    *name = n;
  }
  UF_free(t);
  UF_free(n);
}

int class_of(const std::string& type, const std::string& name, bool extract_off) {
  // "SWP104" alone does not settle the class, so the start of the name decides: "EXTRUDED(3)"
  // gives FEAT_PRIM, while a name with none of the four prefixes is unsupported.
  if (type == "SWP104")
    return begins(name, "REVOLVED") || begins(name, "SWEEP") || begins(name, "CABLE") || begins(name, "EXTRUDED")
               ? FEAT_PRIM
               : FEAT_UNSUPPORTED;
  if (type == "EXTRACT_BODY") return extract_off ? FEAT_UNSUPPORTED : FEAT_PRIM;
  if (one_of(type, {"CYLINDER", "EXTRUDE", "SKIN", "SPHERE", "CONE", "TORUS", "BREP", "THICKEN_SHEET", "FLANGE",
                    "THRU_CURVE", "THRU_CURVE_MESH", "PROMOTION", "LINKED_BODY", "SEW", "BLOCK"}))
    return FEAT_PRIM;
  if (one_of(type, {"META", "PATCH"})) return FEAT_BOOL;
  // The comparison is exact, so case, blanks and underscores count: "SIMPLE HOLE" is matched with
  // a blank, "CBORE_HOLE" with an underscore.
  if (one_of(type, {"BOSS",        "BLEND",        "FACE_BLEND",     "SIMPLE HOLE",   "CBORE_HOLE",
                    "CSUNK_HOLE",  "TRIM_SHT",     "OFFSET",         "HOLLOW",        "RECT_GROOVE",
                    "MIRROR",      "SCALE",        "TAPER",          "BALL_END_GROOVE", "U_GROOVE",
                    "RECT_PAD",    "RECT_POCKET",  "CYL_POCKET",     "RECT_SLOT",     "BALL_END_SLOT",
                    "U_SLOT",      "T_SLOT",       "DOVE_TAIL_SLOT", "INSTANCE",      "CIRCULAR_ISET",
                    "LINEAR_ISET", "CHAMFER"}))
    return FEAT_OPER;
  if (type == "SUBDIVIDE_FACE") return FEAT_NOPROCESS;
  // Reached by types in none of the lists, including the empty string that stands in for a null
  // type.
  return FEAT_UNSUPPORTED;
}

}  // namespace

int classify_feature_type(tag_t feature, const char* type, const char* name) {
  // Kept apart from t, which may be replaced by the master's type, so that the warning below
  // quotes what the caller passed.
  const char* given = type ? type : "";
  std::string t = given;
  std::string n = name ? name : "";
  const bool extract_off = std::getenv("QVL_OFF_EXTRACT_BODY") != nullptr;
  if (t == "INSTANCE" && n.find("INSTANCE[0]") != std::string::npos) resolve_first_instance(feature, &t, &n);
  const bool debug = debug_on();
  if (debug) progress_debug("<FEAT> - feat_type = '%s', feat_name = '%s'\n", t.c_str(), n.c_str());
  const int cls = class_of(t, n, extract_off);
  if (debug) {
    progress_debug(" - feat_type id returned  = %d\n", cls);
    if (cls == FEAT_UNSUPPORTED) progress_debug("<FEAT> Warning - feat_type = '%s' unsupported\n", given);
  }
  return cls;
}

int get_feature_seq_no(const char* name) {
  const char* open = name ? std::strrchr(name, '(') : nullptr;
  const char* end = open ? name + std::strlen(name) - 1 : nullptr;  // the final character
  long value = 0;
  // At least one character must stand between "(" and the final one: for "X()" end equals open +
  // 1, and the name is refused.
  bool ok = open && end > open + 1;
  for (const char* p = open ? open + 1 : nullptr; ok && p < end; ++p) {
    // The limit is tested before the multiplication, so the largest result is 99999999 * 10 + 9 =
    // 999999999, which fits an int. For "1000000000" the value is 100000000 after nine digits and
    // the tenth is refused.
    ok = *p >= '0' && *p <= '9' && value < 100000000;
    value = value * 10 + (*p - '0');
  }
  if (!ok) {
    if (debug_on())
      progress_debug("<FEAT> - Error - determining sequence number for feature '%s'\n", name ? name : "");
    return -1;
  }
  return static_cast<int>(value);
}

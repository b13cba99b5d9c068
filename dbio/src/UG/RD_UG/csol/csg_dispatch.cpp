/*
 * Matches each NX feature to a reader by its type name and lets that reader make entities in the
 * slot array. read_feature_primitives walks a whole body in list order, trying shared_reader first
 * and then history_reader, and keeps the operation code, class and relatives of each feature up to
 * date. read_face_feature_primitive handles one feature without records and uses shared_reader
 * alone. Both gather the arguments in a reader_call, whose next pointer the readers advance, so
 * the entities of one feature come before those of the next. The reader's result decides whether a
 * feature stays, is dropped from the history or ends the rebuild.
 */
#include "dbio/src/UG/RD_UG/csol/csg_dispatch.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "dbio/src/UG/RD_UG/csol/analytic_primitives.h"
#include "dbio/src/UG/RD_UG/csol/blend_feature_readers.h"
#include "dbio/src/UG/RD_UG/csol/body_feature_readers.h"
#include "dbio/src/UG/RD_UG/csol/boolean_history.h"
#include "dbio/src/UG/RD_UG/csol/feature_readers.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/form_feature_readers.h"
#include "dbio/src/UG/RD_UG/csol/sheet_body_readers.h"
#include "dbio/src/UG/RD_UG/csol/sweep_readers.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"

namespace {

bool debug_on() { return std::getenv("QVL_DEBUG") != nullptr; }

// Everything a reader may take, for one feature.
struct reader_call {
  // Stays 0 on the face path; only readers of history_reader use it.
  tag_t body = 0;
  tag_t tag = 0;
  int layer = 0;
  int index = 0;
  // Null on the face path, where index and count are 0 as well. single_feature_mode is what tells
  // the readers so.
  feat_struc* feat = nullptr;
  int count = 0;
  double dir_x[3] = {0, 0, 0}, dir_y[3] = {0, 0, 0}, location[3] = {0, 0, 0};
  gco_slot* slots = nullptr;
  // Points at the caller's counter of the next free slot, so what a reader takes is seen by the
  // feature after it.
  int* next = nullptr;
  int capacity = 0;
  int* state = nullptr;
  int colour_index = 0;
  int* n_primbool = nullptr;
};

// Means that no type matched, as opposed to a reader that ran and failed. It must stay different
// from the results the callers handle (0, -1, -2, -3 and -99), and no reader may return it.
constexpr int kNoReader = -1000;

bool is_one_of(const std::string& t, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (t == n) return true;
  return false;
}

// NX feature names carry a suffix, so EXTRUDED(4) has to match EXTRUDED.
bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The readers that write one slot without being told the capacity get it checked here.
bool no_room(const reader_call& c) {
  // Checks for one free slot, which is what these readers fill. Without one the result is -99,
  // which ends the rebuild of the whole body.
  if (*c.next >= 0 && *c.next < c.capacity) return false;
  progress_error("<FEAT> - ERROR - no slot left for the primitive of feature %d (%d slots)\n",
                 static_cast<int>(c.tag), c.capacity);
  return true;
}

// The readers both paths share. kNoReader when the type has none here.
int shared_reader(reader_call& c, const std::string& type, const char* name, int boolean_code, int* code,
                  bool face_path) {
  gco_slot* s = c.slots;
  // A solid that can be united, subtracted or intersected takes its code from the boolean of the
  // feature itself; types with a fixed effect set a constant. The code is written before the
  // reader runs, and the walk stores it even if the reader fails.
  if (type == "CYLINDER" || type == "SPHERE" || type == "CONE") {
    *code = boolean_code;
    if (no_room(c)) return -99;
    if (type == "CYLINDER")
      get_cylinder_info(c.tag, c.layer, c.index, c.feat, c.count, c.dir_x, c.location, s, c.next);
    else if (type == "SPHERE")
      get_sphere_info(c.tag, c.layer, c.index, c.feat, c.count, c.location, s, c.next);
    else
      get_cone_info(c.tag, c.layer, c.index, c.feat, c.count, c.dir_x, c.location, s, c.next);
    return 0;
  }
  if (type == "BLEND") {
    *code = 11;
    // Setting the variable only adds a first attempt. Any result other than 0 falls through to
    // get_blend_info, which then works with the same slots and counter.
    if (std::getenv("QV_UG_VAR_BLEND")) {
      const int r = get_var_blend_info(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity);
      if (r == 0) return 0;
    }
    return get_blend_info(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity);
  }
  if (type == "FACE_BLEND") {
    *code = 11;
    return get_face_blend_info(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity);
  }
  if (type == "THICKEN_SHEET") {
    *code = boolean_code;
    return get_thicken_sheet_info(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity);
  }
  if (type == "BOSS") {
    *code = 104;
    if (no_room(c)) return -99;
    get_boss_info(c.tag, c.layer, c.index, c.feat, c.count, c.dir_x, c.location, s, c.next);
    return 0;
  }
  if (type == "CIRCULAR_ISET" || type == "LINEAR_ISET") {
    *code = 107;
    if (no_room(c)) return -99;
    if (type == "CIRCULAR_ISET")
      get_circular_iset_info(c.tag, c.layer, c.index, c.feat, c.count, c.dir_x, c.dir_y, c.location, s, c.next);
    else
      get_linear_iset_info(c.tag, c.layer, c.index, c.feat, c.count, c.dir_x, c.dir_y, c.location, s, c.next);
    return 0;
  }
  if (type == "RECT_PAD") {
    *code = 105;
    return get_pad_info(c.tag, c.layer, c.index, c.feat, c.count, c.dir_x, c.dir_y, c.location, s, c.next,
                        c.capacity);
  }
  // Here and below, types that share a reader and a code are grouped; the reader gets the feature
  // tag but not the type name.
  if (is_one_of(type, {"RECT_POCKET", "CYL_POCKET"})) {
    *code = 103;
    return get_pocket_info(c.tag, c.layer, c.index, c.feat, c.count, c.dir_x, c.dir_y, c.location, s, c.next,
                           c.capacity);
  }
  if (is_one_of(type, {"RECT_SLOT", "BALL_END_SLOT", "U_SLOT", "T_SLOT", "DOVE_TAIL_SLOT"})) {
    *code = 101;
    return get_slot_info(c.tag, c.layer, c.index, c.feat, c.count, c.dir_x, c.dir_y, c.location, s, c.next,
                         c.capacity);
  }
  if (type == "CHAMFER") {
    *code = 13;
    return get_chamfer_info(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity);
  }
  if (is_one_of(type, {"RECT_GROOVE", "BALL_END_GROOVE", "U_GROOVE"})) {
    *code = 102;
    return process_groove_feature(c.tag, c.layer, c.index, c.feat, c.count, c.dir_x, c.location, s, c.next,
                                  c.capacity);
  }
  // Types are compared exactly, and this hole type is spelled with a space where the others have
  // an underscore.
  if (is_one_of(type, {"SIMPLE HOLE", "CBORE_HOLE", "CSUNK_HOLE"})) {
    *code = 100;
    return process_hole_feature(c.tag, c.layer, c.index, c.feat, c.count, c.dir_x, c.location, s, c.next,
                                c.capacity);
  }
  if (type == "TAPER") {
    *code = 12;
    return process_taper_feature(c.tag, c.layer, c.index, c.feat, c.count, c.dir_x, c.location, s, c.next,
                                 c.capacity);
  }
  if (type == "HOLLOW") {
    *code = 14;
    return process_hollow_feature(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity);
  }
  if (type == "SCALE") {
    *code = 30;
    return process_scale_feature(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity);
  }
  if (type == "MIRROR") {
    *code = 30;
    return process_mirror_feature(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity);
  }
  if (type == "OFFSET") {
    *code = 28;
    return process_offset_feature(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity);
  }
  if (type == "SWP104") {
    *code = boolean_code;
    // The name only decides whether a warning is logged; the reader runs for each SWP104 feature,
    // and its result is the one that counts.
    if (!starts_with(name, "REVOLVED") && !starts_with(name, "SWEEP") && !starts_with(name, "CABLE") &&
        !starts_with(name, "EXTRUDED")) {
      if (face_path) progress_read("<FEAT - WARNING> - UG SWP104 type '%s' not supported (yet?) - ignoring\n", name);
      else progress_warn("<FEAT - WARNING> - UG SWP104 type '%s' not supported (yet?) - ignoring\n", name);
    }
    return process_swp104_feature(c.tag, c.layer, c.index, c.feat, c.count, c.dir_x, c.dir_y, c.location, s,
                                  c.next, c.capacity, c.n_primbool);
  }
  if (type == "BLOCK") {
    *code = boolean_code;
    if (no_room(c)) return -99;
    return process_block_feature(c.tag, c.layer, c.index, c.feat, c.count, c.dir_x, c.dir_y, c.location, s,
                                 c.next);
  }
  // Reached only when no type matched, so *code still holds what the caller put there.
  return kNoReader;
}

// The readers of the history walk only.
int history_reader(reader_call& c, const std::string& type, int boolean_code, int* code) {
  // The code is set before any type is tested, so it means something only when the result is not
  // kNoReader. The caller checks that before storing it.
  gco_slot* s = c.slots;
  *code = boolean_code;
  if (type == "SEW")
    return get_sew_info(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity);
  if (type == "FLANGE")
    return get_flange_info(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity);
  if (type == "THRU_CURVE" || type == "THRU_CURVE_MESH")
    return get_thru_curve_info(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity);
  if (type == "SUBDIVIDE_FACE")
    return get_subdivide_face_info(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity);
  if (type == "EXTRACT_BODY")
    return get_extract_body_info(c.body, c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity);
  if (type == "PROMOTION" || type == "LINKED_BODY")
    return get_promotion_info(c.body, c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity);
  if (type == "TRIM_SHT") {
    *code = 4;  // per feature: a trim the reader leaves alone is a split
    return process_trim_sheet_feature(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity, c.state,
                                      c.colour_index, code);
  }
  // As with TRIM_SHT, the reader is also given the code itself and can replace this default for
  // the single feature.
  if (type == "PATCH") {
    *code = 18;
    return process_patch_feature(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity, c.state,
                                 c.colour_index, code);
  }
  if (type == "BREP")
    return process_brep_feature(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity, c.state,
                                c.colour_index);
  // Gets neither slots nor counter, so it cannot add an entity through this call.
  if (type == "INSTANCE") return process_instance_feature(c.tag, c.layer, c.index, c.feat);
  if (type == "SKIN")
    return process_skin_feature(c.tag, c.layer, c.index, c.feat, c.count, s, c.next, c.capacity, c.state,
                                c.colour_index);
  if (type == "EXTRUDE")
    return process_extrude_feature(c.tag, c.layer, c.index, c.feat, c.count, c.dir_x, c.dir_y, c.location, s,
                                   c.next, c.capacity, c.n_primbool);
  // Makes nothing but counts as read, so the feature keeps its class and its relatives are still
  // reviewed.
  if (type == "META") return 0;
  return kNoReader;
}

// The feature name as TAG of the entity the reader made last; an entity that has a TAG keeps it.
void tag_last_entity(gco_slot* slots, int capacity, int next, const char* name) {
  // The last entity sits just below next. There is none to name when next is 0, or when that slot
  // has no header.
  if (next < 1 || next > capacity || !slots[next - 1].header) return;
  // The view ends at next, which makes the entity to be named its last one.
  gco_block view{slots, next, capacity, 0, 1};
  add_tag_attr(&view, next - 1, name);
}

std::string ask_text(int (*ask)(tag_t, char**), tag_t t) {
  char* text = nullptr;
  const int st = ask(t, &text);
  // Copied before NX's string is freed; a failed query gives an empty string.
  std::string out = st == 0 && text ? text : "";
  UF_free(text);
  return out;
}

// Parents of type EXTRACT_BODY stand for the feature they were extracted from.
void review_relatives(feat_struc& f, bool debug) {
  // Bounded by the vector as well as by num_parents, in case the stored list is shorter than the
  // count.
  for (int k = 0; k < f.num_parents && k < static_cast<int>(f.parent_tags.size()); ++k) {
    tag_t p = f.parent_tags[static_cast<size_t>(k)];
    const std::string type = ask_text(UF_MODL_ask_feat_type, p);
    const std::string name = ask_text(UF_MODL_ask_feat_name, p);
    // The tag in the record is replaced only if the query succeeds. Type and name were read before
    // that, so the log line below shows the new tag with the type and name of the extracted body.
    if (type == "EXTRACT_BODY" && ask_first_parent_feature(&p) == 0) f.parent_tags[static_cast<size_t>(k)] = p;
    if (debug)
      progress_debug("<FEAT> - Parent Tag %d = %d Type = %s Name = %s\n", k, static_cast<int>(p), type.c_str(),
                     name.c_str());
  }
  // The children are only logged, so without tracing their NX queries are saved.
  if (!debug) return;
  for (int k = 0; k < f.num_childs && k < static_cast<int>(f.child_tags.size()); ++k) {
    const tag_t c = f.child_tags[static_cast<size_t>(k)];
    progress_debug("<FEAT> - Child Tag %d = %d Type = %s Name = %s\n", k, static_cast<int>(c),
                   ask_text(UF_MODL_ask_feat_type, c).c_str(), ask_text(UF_MODL_ask_feat_name, c).c_str());
  }
}

}  // namespace

int read_feature_primitives(tag_t body, nx_list_p features, int count, feat_struc* feat, int colour_index,
                            int layer, int* lhis, int* state, Feature_process_list* entry, int prim_ops,
                            int* n_primbool, int* codes, gco_slot* slots, int capacity, int* next_gco_id) {
  const bool debug = debug_on();
  // The readers advance this copy through c.next. It is handed back both at the end and on -99, so
  // that the caller knows how far the slots were filled.
  int next = *next_gco_id;
  for (int i = 0; i < count; ++i) {
    feat_struc& f = feat[i];
    tag_t tag = 0;
    // A feature that cannot be fetched is skipped, keeping its class and a code of 0.
    if (report_uf_error("Failure to ask body feature list item", UF_MODL_ask_list_item(features, i, &tag))) continue;
    // Stays null for an active feature, so the unsuppress step below gets a list only when there
    // is something to bring back.
    nx_list_p list = nullptr;
    int suppressed = 0;
    if (UF_MODL_ask_suppress_feature(tag, &suppressed) == 0 && suppressed) {
      f.suppressed = 1;
      UF_MODL_create_list(&list);
      UF_MODL_put_list_item(list, tag);
    }
    // The list is released by the unsuppress step when the feature is suppressed.
    unsuppress_previous_features(feat, i, list);

    // Made anew for each feature, so directions and location start at zero and nothing carries
    // over from the previous one.
    reader_call c;
    c.body = body;
    c.layer = layer;
    c.index = i;
    c.feat = feat;
    c.count = count;
    c.slots = slots;
    c.next = &next;
    c.capacity = capacity;
    c.state = state;
    c.colour_index = colour_index;
    c.n_primbool = n_primbool;
    int boolean_code = 0;
    // Takes the tag by address and may change it, which is why c.tag is set only afterwards. On -1
    // the feature is skipped before any reader runs.
    if (get_feature_info(&tag, i, feat, next, c.dir_x, c.dir_y, c.location, &boolean_code) == -1) {
      if (debug) progress_debug("<FEAT> - 'get_feature_info' returns '-1' for feature at pos '%d'\n", i);
      continue;
    }
    c.tag = tag;
    const std::string type = f.ftype;
    int code = codes[i];
    int result = shared_reader(c, type, f.fname, boolean_code, &code, false);
    // The second set is tried only if the first has no reader for the type; a reader that ran and
    // failed is not followed by another.
    if (result == kNoReader) result = history_reader(c, type, boolean_code, &code);
    if (result == kNoReader) {
      // A type without a reader is treated like a feature that failed: it is dropped, and its code
      // stays as it was.
      result = -2;
    } else {
      codes[i] = code;
    }
    // A feature read in part stays in the history; the body's entry only keeps count of it. The
    // entry may be null.
    if (result == -1 && entry) ++entry->num_part_read;
    if (result == -2 || result == -3) {
      if (result == -2 && entry) ++entry->num_failed;
      // An operation or a boolean has a history line of its own, so dropping it removes one. This
      // test has to come before ftype_id is overwritten. For a dropped primitive lhis is left
      // alone here, and build_csol counts the lines again after the walk.
      if (f.ftype_id != FEAT_PRIM) --*lhis;
      f.ftype_id = result == -2 ? FEAT_SUPPRESSED : FEAT_NOPROCESS;
    }
    if (result == -99) {
      *next_gco_id = next;
      return -99;
    }
    if (debug) progress_debug("<FEAT> - feature %d suppress flag = %d\n", i, f.suppressed);
    // Only features that were read, fully or in part, get this step; after a failure the last
    // entity would belong to an earlier feature.
    if (result == 0 || result == -1) {
      review_relatives(f, debug);
      tag_last_entity(slots, capacity, next, f.fname);
    }
  }
  // With prim_ops 0 each join has its own boolean feature and there is nothing to look for. The
  // check waits for the end of the walk because it is given the whole array, which is complete
  // only then.
  if (prim_ops != 0)
    for (int i = 0; i < count; ++i)
      if (feat[i].ftype_id == FEAT_PRIM && feat[i].ug_boolean != UF_NO_BOOLEAN)
        check_booleaned_at_create(feat, i, count, n_primbool);
  *next_gco_id = next;
  return 0;
}

int read_face_feature_primitive(tag_t tag, int layer, gco_slot* slots, int capacity, int* next_gco_id,
                                int colour_index, int* state) {
  reader_call c;
  c.tag = tag;
  c.layer = layer;
  c.slots = slots;
  // Unlike the walk, this passes the caller's counter straight on, so slots taken by a reader stay
  // counted even when the result is -99.
  c.next = next_gco_id;
  c.capacity = capacity;
  c.state = state;
  c.colour_index = colour_index;
  // Readers such as process_swp104_feature take a pointer to this count. There is no history to
  // use it here, so it is dropped on return.
  int n_booleaned = 0;
  c.n_primbool = &n_booleaned;
  char *type_text = nullptr, *name_text = nullptr;
  // A result of -1 is only logged. Reading goes on with whatever texts came back, and a missing
  // one becomes an empty string.
  if (dump_feature_header(tag, &type_text, &name_text, c.dir_x, c.dir_y, c.location) == -1 && debug_on())
    progress_debug("<FEAT> - 'get_feature_info' returns '-1' for feature tag '%d'\n", static_cast<int>(tag));
  const std::string type = type_text ? type_text : "";
  const std::string name = name_text ? name_text : "";
  UF_free(type_text);
  UF_free(name_text);

  int code = 0;
  // No records here: the readers must not reach for one, whatever the caller has set.
  struct single_mode {
    // The previous value is kept and put back by the destructor, so the mode also ends correctly
    // if a reader throws or if it was already on.
    int saved = single_feature_mode;
    single_mode() { single_feature_mode = 1; }
    ~single_mode() { single_feature_mode = saved; }
  };
  int result = 0;
  {
    single_mode on;
    // There is no boolean on this path, so 0 is passed for its code, and the code that comes back
    // is not used.
    result = shared_reader(c, type, name.c_str(), 0, &code, true);
  }
  if (result == kNoReader) {
    if (type == "INSTANCE") {
      progress_error("ERROR : Unexpected INSTANCE feature tag : %d\n", static_cast<int>(tag));
      // An instance has no primitive of its own to stand for a face, so meeting one here is
      // reported as an error to the caller.
      result = -99;
    } else if (is_one_of(type, {"META", "SEW", "FLANGE", "THRU_CURVE", "THRU_CURVE_MESH", "SUBDIVIDE_FACE",
                                "EXTRACT_BODY", "PROMOTION", "LINKED_BODY", "TRIM_SHT", "PATCH", "SKIN"})) {
      if (debug_on())
        progress_debug("<FEAT> : Feature type : %s - No Primitive for FACE FEATURE ATTRIBUTE\n", type.c_str());
      result = 1;  // nothing made, nothing to name
    } else {
      progress_read("<FEAT> : Unsupported feature type : %s\n", type.c_str());
      result = -3;
    }
  }
  // Stricter than the walk, which also names entities that were read only in part (-1).
  if (result == 0) tag_last_entity(slots, capacity, *next_gco_id, name.c_str());
  // Other failures also return 0. A caller that needs to know whether an entity was made has to
  // compare *next_gco_id before and after.
  return result == -99 ? -99 : 0;
}

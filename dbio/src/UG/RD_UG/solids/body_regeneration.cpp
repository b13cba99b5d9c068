/*
 * Offers detours for NX bodies and faces that need more than a plain read. A body can be rebuilt
 * from a copy of its topology tree, healed within a tolerance, or read as one extracted sheet per
 * face; a face can be linked to the primitives of its features. Rebuilding asks for the tree,
 * validates, copies, makes the new body, then gives NX's tree back and frees the copy, which is
 * allocated here. The face functions work on the caller's slot table and pass its count on to the
 * readers, so the count must be current on entry.
 */
#include "dbio/src/UG/RD_UG/solids/body_regeneration.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"

namespace {

constexpr int kBodyType = 70;
constexpr int kSheetBody = 5602;
// The node types that carry geometry of their own; for other types copy_brep_topology copies just
// the structure.
constexpr int kFaceNode = 5, kEdgeNode = 8, kVertexNode = 9;
constexpr int kPsolType = 29;
constexpr int kFaceFeatureAttr = 88888;

// Tests that the variable exists, not what it holds, so QVL_DEBUG=0 switches debugging on as well.
bool debugging() { return std::getenv("QVL_DEBUG") != nullptr; }

// The state lines of a list through progress_info.
void print_states(const nx_brep_state* states, int n, int list) {
  // Bit 0 of the flags tells whether NX fixed the problem. `list` is handed on to choose the
  // wording, because some codes have a text in list 0 alone.
  for (int i = 0; states && i < n; ++i)
    progress_info("INFO: state %d code %d (%s) is %s", i, states[i].code,
                  brep_state_text(states[i].code, list), (states[i].flags & 1) ? "fixed\n" : "NOT fixed\n");
}

// The body's consistency issues, each as an error line with NX's message for its code.
int log_consistency(tag_t body, const char* when) {
  int n = 0;
  int* codes = nullptr;
  tag_t* objects = nullptr;
  // The result is the status of this enquiry, not a verdict on the body: a body with five issues
  // still gives 0. Codes and objects run in parallel, codes[i] belonging to objects[i].
  const int status = report_uf_error("heal_ug_body", UF_MODL_ask_body_consistency(body, &n, &codes, &objects));
  if (status == 0 && n > 0 && codes && objects) {
    progress_debug("INFO : consistency issues %s healing\n", when);
    for (int i = 0; i < n; ++i) {
      int type = 0, subtype = 0;
      UF_OBJ_ask_type_and_subtype(objects[i], &type, &subtype);
      char text[96];
      std::snprintf(text, sizeof text, "  Tag %d, type %d, stype %d", static_cast<int>(objects[i]), type, subtype);
      // The object's description goes in as the routine name, so the log shows the object next to
      // NX's message for its code.
      report_uf_error(text, codes[i]);
    }
  }
  UF_free(codes);
  UF_free(objects);
  return status;
}

}  // namespace

const char* brep_state_text(int code, int list) {
  static const char* const texts[] = {"Bad loop",
                                      "Dis-joint shell",
                                      "Non-manifold",
                                      "Topology error",
                                      "Unknown body fault",
                                      "Body inside out",
                                      "Self intersecting",
                                      "Degenerate geometry",
                                      "Invalid geometry",
                                      "Face-face inconsistency",
                                      "Uncategorisable face error",
                                      "Vertex not on curve (specify larger tol)",
                                      "Edge reversed",
                                      "Vertex not on surface (specify larger tol)",
                                      "Edge not on surface (specify larger tol)",
                                      "Loop inconsistent",
                                      "not G1 continuous"};
  // Codes 209 to 225 index the table directly: 211 gives entry 2, "Non-manifold". Code 226 has no
  // text, and 227 to 229 have one for list 0 but give an empty string for list 1, which healing
  // uses.
  if (code >= 209 && code <= 225) return texts[code - 209];
  if (list == 0 && code == 227) return "required tolerance exceeds user request";
  if (list == 0 && code == 228) return "Inconsistent geometry";
  if (list == 0 && code == 229) return "Geometry does not pass checks";
  return "";
}

// Copies the tree depth first, using `user_data` of each source node to point to its copy. Shared
// nodes stay shared: an edge under two faces is copied once, and the second face is linked to that
// same copy. The source's `user_data` must therefore be null at the start, as a leftover pointer
// would be taken for a copy. The root is passed without parents and comes back through `copy`.
void copy_brep_topology(nx_brep_topology* parent, nx_brep_topology* node, int index,
                        nx_brep_topology* parent_copy, nx_brep_topology** copy) {
  if (copy) *copy = nullptr;
  if (!node) return;
  // A parent entry the index does not reach is left alone rather than written past.
  const bool linked = parent && parent_copy && index >= 0 && index < parent->num_children &&
                      index < parent_copy->num_children && parent->children && parent_copy->children;
  if (node->user_data) {
    auto* made = static_cast<nx_brep_topology*>(node->user_data);
    // Orientation belongs to the link, not to the node, so two parents can use one shared copy in
    // opposite directions.
    if (linked) parent_copy->children[index] = {made, parent->children[index].orientation};
    if (copy) *copy = made;
    return;
  }
  auto* made = new nx_brep_topology;
  made->type = node->type;
  const int n = node->children && node->num_children > 0 ? node->num_children : 0;
  made->num_children = n;
  if (n > 0) made->children = new nx_brep_child[n];
  if (node->type == kFaceNode || node->type == kEdgeNode || node->type == kVertexNode) {
    nx_brep_geometry* geometry = nullptr;
    UF_BREP_ask_geometry(node, 0, &geometry);
    int n_states = 0;
    nx_brep_state* states = nullptr;
    UF_BREP_attach_geometry(made, geometry, 0, &n_states, &states);
    // States reported while attaching are not evaluated here; the array is just given back to NX.
    UF_free(states);
    if (geometry) UF_BREP_free_geometry_data(geometry);
  }
  // The mark is set before the children are visited, so a node met again further down is linked to
  // this copy instead of being copied without end.
  node->user_data = made;
  if (linked) parent_copy->children[index] = {made, parent->children[index].orientation};
  if (copy) *copy = made;
  for (int i = 0; i < n; ++i) {
    nx_brep_topology* child = nullptr;
    copy_brep_topology(node, node->children[i].child, i, made, &child);
  }
}

void free_brep_topology_copy(nx_brep_topology* root) {
  // Nodes are collected first and deleted afterwards. An edge shared by two faces is pushed twice
  // but enters the set once, so it is deleted once, and no child array is read after its node is
  // gone.
  std::unordered_set<nx_brep_topology*> seen;
  std::vector<nx_brep_topology*> todo;
  if (root) todo.push_back(root);
  while (!todo.empty()) {
    nx_brep_topology* node = todo.back();
    todo.pop_back();
    if (!seen.insert(node).second) continue;
    for (int i = 0; node->children && i < node->num_children; ++i)
      if (node->children[i].child) todo.push_back(node->children[i].child);
  }
  for (nx_brep_topology* node : seen) {
    delete[] node->children;
    delete node;
  }
}

// Follows the first child at each level and does not look at siblings. Null comes back when that
// one chain ends, or loops, without meeting a face.
nx_brep_topology* find_sheet_start_node(nx_brep_topology* root) {
  std::unordered_set<const nx_brep_topology*> seen;  // a chain that loops ends too
  for (nx_brep_topology* node = root; node && seen.insert(node).second;) {
    if (node->type == kFaceNode) return node;
    node = node->children && node->num_children > 0 ? node->children[0].child : nullptr;
  }
  return nullptr;
}

// A return of 0 does not by itself mean a new body: when the option is off or the tag is not a
// plain body, the result is 0 with `new_body` 0. Callers have to test the tag too. On a failure
// `new_body` also stays 0 and the original body remains the one to use.
int regenerate_brep_from_topology(tag_t body, tag_t* new_body) {
  if (new_body) *new_body = 0;
  int type = 0, subtype = 0;
  const int asked = report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(body, &type, &subtype));
  if (!nx_read_options.regen_brep || asked != 0 || type != kBodyType || subtype != 0) return 0;
  int body_type = 0;
  UF_MODL_ask_body_type(body, &body_type);

  nx_brep_topology* topology = nullptr;
  int n_states = 0;
  nx_brep_state* states = nullptr;
  const int status = report_uf_error("UF_BREP_ask_topology", UF_BREP_ask_topology(body, 0, &topology, &n_states, &states));
  UF_free(states);
  states = nullptr;
  if (status != 0 || !topology) {
    progress_info("INFO : Can't regenerate brep (Tag %d) toplogy processing error\n", static_cast<int>(body));
    return status != 0 ? status : 1;
  }
  // Validation is for the log; neither its status nor the problem states stop the rebuild.
  if (report_uf_error("UF_BREP_validate_topology", UF_BREP_validate_topology(topology, 0, &n_states, &states)) == 0) {
    progress_info("INFO : UF_BREP_validate_topology returns %d problem states\n", n_states);
    print_states(states, n_states, 0);
  }
  UF_free(states);
  states = nullptr;

  nx_brep_topology* copy = nullptr;
  copy_brep_topology(nullptr, topology, 0, nullptr, &copy);
  // A sheet body is made from its first face node, other bodies from the root. `copy` keeps the
  // root either way, because freeing from `start` would miss the nodes above it.
  nx_brep_topology* start = body_type == kSheetBody ? find_sheet_start_node(copy) : copy;
  tag_t made = 0;
  bool ok = false;
  if (start) {
    // The count still holds the validation's number and must not be taken for that of the make
    // call.
    n_states = 0;
    const int s = report_uf_error("UF_BREP_make_body", UF_BREP_make_body(start, &made, &n_states, &states));
    // A good status alone is not enough; without a tag there is no body to hand on.
    ok = s == 0 && made != 0;
    if (states && n_states > 0) {
      progress_info("INFO : UF_BREP_make_body returns %d problem states\n", n_states);
      print_states(states, n_states, 0);
    }
    UF_free(states);
  } else {
    progress_info("INFO : No face in sheet topology of brep (Tag %d)\n", static_cast<int>(body));
  }
  // Reached with and without a start node, so both trees are given back before the outcome is
  // judged.
  report_uf_error("UF_BREP_release_topology 1", UF_BREP_release_topology(topology, nullptr));
  // The copy is ours: made with new, freed here rather than by NX.
  free_brep_topology_copy(copy);
  if (!ok) {
    progress_info("INFO : Error making brep from topology, reverting to original body\n");
    return 1;
  }
  if (new_body) *new_body = made;
  progress_info("INFO : Regenerated brep from topology OK\n");
  return 0;
}

int heal_ug_body(tag_t body) {
  // A factor of 0 or below is replaced by 1, which keeps the division below defined.
  const double factor = ug_read_state.unit_factor > 0.0 ? ug_read_state.unit_factor : 1.0;
  // Gives the same physical tolerance in the part's own units: 0.0095 for a millimetre part,
  // 0.0095 / 25.4 = 0.000374 for an inch part.
  const double tolerance = 0.0095 / factor;
  log_consistency(body, "BEFORE");
  int n = 0;
  nx_brep_state* states = nullptr;
  if (report_uf_error("UF_BREP_heal_body", UF_BREP_heal_body(body, 4, tolerance, &n, &states)) == 0) {
    progress_info("INFO : UF_BREP_heal_body returns %d problem states\n", n);
    print_states(states, n, 1);
  }
  UF_free(states);
  // The result tells whether the second consistency enquiry worked. A failed heal or remaining
  // issues show in the log, not in this value.
  return log_consistency(body, "AFTER");
}

namespace {

// The first psol in slots[from .. count) whose id is the feature's tag; -1 none.
int find_primitive(const gco_slot* slots, int from, int count, tag_t feature) {
  for (int i = from < 0 ? 0 : from; i < count; ++i)
    if (slots[i].header && slots[i].header->type == kPsolType && slots[i].id == static_cast<int>(feature)) return i;
  return -1;
}

}  // namespace

// Finds a primitive slot for each feature of the face, reading the feature in when the table has
// none, and stores the slot indices as an integer array on slot `gco_id`. The result is 0 only
// when the attribute was added; -1 also covers a face that yields no indices and a run without
// QVL_DEBUG. Primitives read on the way stay in the table in either case.
int add_face_feature_attribute(int gco_id, tag_t face, int layer, gco_slot* slots, int capacity,
                               int* count, int colour_index, int* state) {
  // The count is checked against the capacity before NX is asked, since the search runs over that
  // many slots.
  if (!slots || !count || *count < 0 || *count > capacity) return -1;
  nx_list_p features = nullptr;
  if (report_uf_error("Failure to ask face features", UF_MODL_ask_face_feats(face, &features)) != 0) return -1;
  int n = 0;
  if (report_uf_error("Failure to ask face feature count", UF_MODL_ask_list_count(features, &n)) != 0) {
    UF_MODL_delete_list(&features);
    return -1;
  }
  progress_debug("\n");
  progress_debug("<FEAT> : Face tag %d Features Count %d \n", static_cast<int>(face), n);
  progress_debug("<FEAT> : ===========================================\n");
  std::vector<int32_t> ids;
  bool failed = false;
  // The first failed enquiry ends the loop, and the indices gathered so far are then dropped
  // instead of being stored as a partial list.
  for (int i = 0; i < n && !failed; ++i) {
    tag_t feature = 0, master = 0;
    char* type = nullptr;
    char* name = nullptr;
    int boolean = 0;
    failed = report_uf_error("Failure to ask face feature list item", UF_MODL_ask_list_item(features, i, &feature)) != 0 ||
             report_uf_error("Failure to ask feature type", UF_MODL_ask_feat_type(feature, &type)) != 0;
    if (!failed && std::string(type) == "INSTANCE")
      failed = report_uf_error("Failure to ask master feature of INSTANCE", UF_MODL_ask_master(feature, &master)) != 0;
    if (!failed) failed = report_uf_error("Failure to ask feature name", UF_MODL_ask_feat_name(feature, &name)) != 0;
    if (!failed)
      failed = report_uf_error("Failure to ask feature boolean status", UF_MODL_ask_feature_boolean(feature, &boolean)) != 0;
    if (!failed) {
      progress_debug("<FEAT> : Feature %d Tag = %d Type = %s Name = %s Boolean = %d", i, static_cast<int>(feature), type,
                     name, boolean);
      // An instance stands for its master: if feature 500 is an INSTANCE of 420, tag 420 is
      // searched and read, so several instances share one primitive.
      const tag_t wanted = master ? master : feature;
      int found = find_primitive(slots, 0, *count, wanted);
      if (found >= 0) {
        progress_blank(" Gco id = %d\n", found);
      } else {
        progress_blank(" Gco id = NOT FOUND\n");
        // Remembers where newly read slots begin. If the count goes from 40 to 42, the search
        // after the read looks at slots 40 and 41 only.
        const int from = *count;
        // This switch is a global seen beyond this call, so it is on for just the one read and put
        // back to 0 whatever the read returns.
        single_feature_mode = 1;
        const int r = read_face_feature_primitive(wanted, layer, slots, capacity, count, colour_index, state);
        single_feature_mode = 0;
        if (r == 0) {
          found = find_primitive(slots, from, *count, wanted);
          if (found >= 0) progress_debug("<FEAT> : Read Gco id = %d\n", found);
        }
      }
      if (found > 0) ids.push_back(found);
    }
    // Both pointers start as null in each round, so this also holds when an enquiry failed before
    // filling them.
    UF_free(type);
    UF_free(name);
  }
  UF_MODL_delete_list(&features);
  if (failed || ids.empty() || !debugging()) return -1;
  progress_debug("<FEAT> : Adding FACE_FEATURE_ATTR to Face %d\n", gco_id);
  progress_debug("<FEAT> : GCO Primitive ids :");
  for (int32_t id : ids) progress_blank(" %d", id);
  progress_blank(" \n");
  // The view is built after the loop because reading features may have raised the count it is
  // given.
  gco_block view = fixed_block_view(slots, *count, capacity);
  if (gco_id < 0 || gco_id >= *count ||
      add_int_arr_attribute_u(&view, gco_id, kFaceFeatureAttr, "FACE_FEATURE_ATTR", static_cast<int>(ids.size()),
                              ids.data()) != 0) {
    progress_error("ERROR : Adding FACE_FEATURE_ATTR to Face %d\n", gco_id);
    return -1;
  }
  return 0;
}

// Extracts each face of the body as a sheet and reads that sheet as a solid of its own. A face
// that fails is logged and raises the run's read status, and the loop goes on, so the remaining
// faces are still read.
int read_body_faces_as_sheets(tag_t body, int layer, gco_slot* slots, int capacity, int* count, int* out_word) {
  nx_list_p faces = nullptr;
  const int asked = UF_MODL_ask_body_faces(body, &faces);
  if (asked != 0) {
    progress_error("Error %d getting faces for UG body (tag %d)\n", asked, static_cast<int>(body));
    return -1;
  }
  // The value -99 survives when the list holds no faces, which sets an empty body apart from a
  // read or failed one.
  int result = -99, n = 0;
  UF_MODL_ask_list_count(faces, &n);
  for (int i = 0; i < n; ++i) {
    tag_t face = 0;
    const int item = UF_MODL_ask_list_item(faces, i, &face);
    if (item != 0) {
      progress_error("Error %d processing face list entities for UG body (tag %d)\n", item, static_cast<int>(body));
      run_status.read_status = 1;
      result = -1;
      continue;
    }
    result = 0;
    tag_t sheet = 0;
    const int extracted = UF_MODL_extract_face(face, 0, &sheet);
    int type = 0, subtype = 0, own_layer = 0, shown = 0, colour = 0, font = 0, width = 0;
    // The display data is asked of the original face, not of the extracted sheet, so the colour
    // passed to the solid reader is the one the face has in the part.
    ask_ug_object_display_info(face, &type, &subtype, &own_layer, &shown, &colour, &font, &width);
    if (debugging())
      progress_read("face body_tag (%d), col = %d, ptype = %d, stype = %d\n", static_cast<int>(face), colour, type,
                    subtype);
    // A status of 0 without a sheet tag counts as a failure too, because there would be nothing to
    // read.
    if (extracted != 0 || sheet == 0) {
      progress_error("Error in creating solid surface for face %d\n", i);
      run_status.read_status = 1;
      result = -1;
      continue;
    }
    progress_read("Solid %d face %d surface id %d\n", static_cast<int>(body), i, static_cast<int>(sheet));
    const int read = RD_ps_solid_UG(sheet, layer, slots, capacity, count, out_word, colour);
    if (read != 0) {
      progress_error("Error %d reading Solid %d face %d surface id %d\n", read, static_cast<int>(body), i,
                     static_cast<int>(sheet));
      run_status.read_status = 1;
      result = -1;
    }
  }
  UF_MODL_delete_list(&faces);
  return result;
}

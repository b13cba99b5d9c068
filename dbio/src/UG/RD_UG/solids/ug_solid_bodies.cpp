/*
 * Reads NX solid bodies into GCO slots through Parasolid and decides whether a body needs reading
 * at all. check_solid_processed_ug weighs a body against solid_table, ug_solid_lists and the slots
 * already filled. RD_ps_solid_UG lets RD_ps_body append slots, then replaces their Parasolid tags
 * with NX tags and adds colours, names and attributes. The two meet in the slot id: the reader
 * stores the NX body tag on a solid, and the check looks for it there. RD_solid_faces_UG is a
 * separate route that reads a body as sheets.
 */
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"

#include <cstdlib>
#include <string>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/body_regeneration.h"
#include "dbio/src/UG/RD_UG/attributes/ug_user_attrs.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/typed_attributes.h"
#include "geometry/transforms/gco_transform.h"
#include "geometry/transforms/transform_brep_solid.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/reader/body_rd.h"
#include "parasolid/reader/reader_slots.h"
#include "platform/nxopen/uf.h"

ug_solid_lists_rec ug_solid_lists;

// Both tables go together, since check_solid_processed_ug matches bodies by tag against the two
// and leftover entries would answer for new bodies.
void reset_ug_solid_lists() {
  ug_solid_lists = ug_solid_lists_rec{};
  solid_table = ug_solid_table_rec{};
}

namespace {

constexpr int kFacetModelType = 139;
constexpr int kSolidType = 70;
constexpr int kColourSystemRgb = 100;

// Any value turns this on, "0" included.
bool debugging() { return std::getenv("QVL_DEBUG") != nullptr; }

bool ref_sets_on() { return nx_read_options.ref_set || write_options.smart; }

int slot_type(const gco_slot& s) { return s.header ? s.header->type : 0; }

// Whether detail gco_id (below count) has a ditto among its members.
bool detail_has_ditto(gco_slot* slots, int count, int gco_id) {
  // Index 0 is refused both as detail and as member, and a member counts only while its slot id is
  // not negative.
  if (gco_id <= 0 || gco_id >= count || slot_type(slots[gco_id]) != GCO_DETAIL) return false;
  const auto* d = static_cast<const gco::detail*>(slots[gco_id].record);
  if (!d || !d->ent_ids) return false;
  for (int i = 0; i < d->num_ents; ++i) {
    const int m = d->ent_ids[i];
    if (m > 0 && m < count && slots[m].id >= 0 && slot_type(slots[m]) == GCO_DITTO) return true;
  }
  return false;
}

// Step 4 of the decision: the body is the prototype of an occurrence.
int prototype_verdict(tag_t body, gco_slot* slots, int count) {
  // The first entry for the body with start and end both set decides; without one the answer is 0,
  // to be read. unique_occ 1 asks for reading if the detail holds a ditto, 2 asks for it
  // regardless, and otherwise 1 reports the body as done.
  for (const ug_part_struc& p : ug_read_state.part_struc) {
    if (p.body_tag != static_cast<int>(body) || p.start_ngco == -1 || p.end_ngco == -1) continue;
    if (nx_read_options.unique_occ == 1 && detail_has_ditto(slots, count, p.gco_detail_id)) {
      if (debugging()) {
        gco_block view = fixed_block_view(slots, count, count);
        std::string text;
        get_tag_attr(&view, p.gco_detail_id, text);
        progress_debug(
            "INFO : Solid %d at intermediate node (detail %d, '%s') requires reading to "
            "support unique occ logic\n",
            static_cast<int>(body), p.gco_detail_id, text.c_str());
      }
      return 0;
    }
    if (nx_read_options.unique_occ == 2) {
      if (debugging())
        progress_debug("INFO : Solid %d at intermediate node requires reading to support unique "
                       "occ logic\n",
                       static_cast<int>(body));
      return 0;
    }
    return 1;
  }
  return 0;
}

bool in_promote_list(tag_t body) {
  for (const ug_promote_body& e : ug_solid_lists.promote_bodies)
    if (e.body == body) return true;
  return false;
}

bool in_extract_list(tag_t body) {
  for (const ug_extract_body& e : ug_solid_lists.extract_bodies)
    if (e.body == body) return true;
  return false;
}

}  // namespace

// Returns 0 to read the body, 1 to leave it out, 2 when a slot already holds it. The slots are
// searched last and only while the answer is still 0. With ditto off the answer is 0 at once.
int check_solid_processed_ug(tag_t body, gco_slot* slots, int count) {
  int type = 0, subtype = 0;
  report_uf_error("UF_OBJ_ask_type_and_subtype ", UF_OBJ_ask_type_and_subtype(body, &type, &subtype));
  if (!ug_read_state.ditto) return 0;
  const std::vector<ug_solid_entry>& table = solid_table.entries;
  const int id = static_cast<int>(body);

  for (const ug_solid_entry& e : table) {
    // The first not-required entry naming the body decides. An entry for the body itself excludes
    // it; one naming it as prototype does so only if none of its occurrences is required. With
    // prototype 50 and occurrences 61 (not required) and 62 (required), 50 goes on to the next
    // tests and 61 is left out.
    if ((e.body != body && e.prototype != body) || e.required) continue;
    bool required = false;
    if (e.body != body) {
      for (const ug_solid_entry& o : table)
        if (o.prototype == body && o.required) required = true;
      if (required && debugging())
        progress_warn("Warning - Some instances of solid %d are reqd\n", id);
    }
    if (!required) {
      progress_info("<INFO> - NOT Required (e.g. blanked etc) => Solid '%d' ignored\n", id);
      return 1;
    }
    break;
  }

  bool as_prototype = false, as_plain = false;
  for (const ug_solid_entry& e : table) {
    if (e.prototype == body) as_prototype = true;
    if (e.body == body && e.prototype == 0) as_plain = true;
  }
  // With reference sets on, a body is skipped if the table has it neither as a prototype nor in an
  // entry without one. Facet models are exempt, and a single listed promotion lifts the test for
  // all bodies.
  if (ref_sets_on() && type != kFacetModelType && !as_prototype && !as_plain &&
      ug_solid_lists.promotions.empty()) {
    if (debugging())
      progress_debug("<FEAT> - Reference Set processing => Solid '%d' ignored\n", id);
    return 1;
  }

  int result = 0;
  const ug_solid_entry* match = nullptr;
  int position = -1;
  if (as_prototype) {
    for (const ug_solid_entry& e : table)
      if (e.prototype == body) {
        match = &e;
        break;
      }
    result = prototype_verdict(body, slots, count);
    // Under the smart option an extracted body is read even though its prototype counts as done.
    if (result == 1 && write_options.smart && in_extract_list(body)) {
      result = 0;
      if (debugging()) progress_debug("<FEAT> - Solid is referenced EXTRACT_BODY\n");
    }
  } else {
    for (const ug_solid_entry& e : table)
      if (e.body == body && e.prototype != 0) {
        match = &e;
        break;
      }
    // An occurrence counts as done unless a promotion is involved: with reference sets the promote
    // list tells, otherwise NX is asked about the prototype. Without a match the answer stays 0.
    if (match) {
      if (ref_sets_on()) {
        result = in_promote_list(body) ? 0 : 1;
      } else {
        int promotion = 0;
        UF_OBJ_is_object_a_promotion(match->prototype, &promotion);
        result = promotion ? 0 : 1;
      }
    }
  }
  // Looks for the NX body tag that RD_ps_solid_UG leaves as the id of a solid's slot.
  if (result == 0 && slots) {
    for (int i = 0; i < count; ++i) {
      const int t = slot_type(slots[i]);
      if (slots[i].id == id && slots[i].record && (t == GCO_BSOLID || t == GCO_OSOLID)) {
        result = 2;
        position = i;
        break;
      }
    }
  }
  // Serves the log only; result does not change.
  if (result == 0 && !ug_solid_lists.promotions.empty()) {
    for (tag_t p : ug_solid_lists.promotions)
      if (p == body) {
        if (debugging()) progress_debug("INFO : Solid %d is a promotion\n", id);
        break;
      }
  }
  if (debugging()) {
    if (result == 0)
      progress_debug("<FEAT> - Solid '%d' is NOT already processed\n", id);
    else if (result == 1)
      progress_debug("<FEAT> - Solid '%d' already processed as '%d'\n",
                     match ? static_cast<int>(match->body) : id,
                     match ? static_cast<int>(match->prototype) : 0);
    else
      progress_debug("<FEAT> - Solid '%d' already processed in gco at pos '%d'\n", id, position);
  }
  return result;
}

namespace {

// The NX name of a face or edge as its TAG.
void add_name_tag(gco_block* view, int gco_id, tag_t nx_tag) {
  char name[NXK_TEXT_BUFSIZE];
  int length = 0;
  get_ug_object_name(nx_tag, name, &length);
  if (length < 1) return;
  if (debugging())
    progress_debug("Adding NX entity name '%s', (length = %d) as tag attr to gco id %d\n", name,
                   length, gco_id);
  std::string existing;
  // An existing TAG is kept: when one is found the add is not tried, and the message is logged.
  if (get_tag_attr(view, gco_id, existing) == 0 || add_tag_attr(view, gco_id, name) != 0)
    progress_error("Error - Adding name '%s' as tag attr to gco ent %d\n", name, gco_id);
}

// Colour and material name of a face. The material name names the colour the face takes:
// its own colour's name, or the body's (`body_name`) when it falls back to the body's colour.
void colour_face(gco_block* view, int gco_id, int colour_index, int given_rgb, int body_rgb,
                 const std::string& body_name) {
  // The order is the caller's colour, the body's for a slot without an NX tag (id below 2), the
  // face's own, and the body's again if the own colour has no RGB. The name follows the choice. If
  // even the body has no RGB, nothing is added.
  int rgb = -1;
  std::string own = body_name;
  if (colour_index != 0) {
    rgb = given_rgb;
  } else if (view->slots[gco_id].id < 2) {
    rgb = body_rgb;
  } else {
    int type = 0, subtype = 0, layer = 0, shown = 0, colour = 0, font = 0, width = 0;
    const tag_t face = static_cast<tag_t>(view->slots[gco_id].id);
    ask_ug_object_display_info(face, &type, &subtype, &layer, &shown, &colour, &font, &width);
    if (debugging())
      progress_debug("entity (%d) has col (%d), ptype (%d), stype (%d)\n",
                     static_cast<int>(face), colour, type, subtype);
    rgb = get_ug_colour_rgb(colour);
    if (rgb >= 0)
      own = get_ug_colour_name(colour);
    else
      rgb = body_rgb;
  }
  if (rgb < 0) return;
  if (debugging()) progress_debug("adding colour attribute (%d) to gco item %d\n", rgb, gco_id);
  int32_t system = 0, number = 0;
  if (get_colour_attr(view, gco_id, &system, &number) == 0 && debugging())
    progress_debug("INFO : entity (%d) already has colour attr\n", gco_id);
  set_colour_attr(view, gco_id, kColourSystemRgb, rgb);
  if (!own.empty()) set_material_name_attr(view, gco_id, own.c_str(), 1);
}

// A face or edge slot tied back to its NX object.
void tie_back_topology(gco_block* view, int gco_id, const char* kind, int layer, int capacity,
                       int* count, int colour_index, int* out_word) {
  // Stays valid while the feature attribute below appends slots, because the array pointer is
  // passed by value and cannot move.
  gco_slot& s = view->slots[gco_id];
  const int ps_tag = s.id;
  tag_t nx_tag = 0;
  const int status = UF_PS_ask_object_of_ps_tag(ps_tag, &nx_tag);
  if (status == 0 && nx_tag != 0) {
    s.id = static_cast<int>(nx_tag);
    if (s.header && s.header->type == GCO_FACE && write_options.face_feat_attr)
      add_face_feature_attribute(gco_id, nx_tag, layer, view->slots, capacity, count,
                                 colour_index, out_word);
    if (debugging()) {
      char* handle = UF_TAG_ask_handle_of_tag(nx_tag);
      progress_debug("gco id (%d) - %s ps tag (%d) replaced with NX tag (%d) persis '%s'\n",
                     gco_id, kind, ps_tag, static_cast<int>(nx_tag), handle ? handle : "");
      UF_free(handle);
    }
    if (nx_read_options.read_name) add_name_tag(view, gco_id, nx_tag);
    if (nx_read_options.read_attrs) {
      int added = 0;
      add_ug_user_attributes(view, gco_id, nx_tag, &added);
    }
    return;
  }
  // A Parasolid tag left here would be taken for an NX tag. Zero also makes colour_face fall back
  // to the body's colour.
  s.id = 0;
  if (status == 0)
    progress_info("Information - NULL NX tag returned for %s ps tag %d\n", kind, ps_tag);
  else if (ps_tag > 1)
    progress_error("Information - unable to get NX tag for %s ps tag %d, gco_id (%d)\n", kind,
                   ps_tag, gco_id);
}

// The occurrence transform of the new solids (slots from..to - 1). 0, or the failure code.
int move_by_occurrence(tag_t occ, gco_slot* slots, int from, int to, int capacity) {
  double T[4][4];
  if (UF_ASSEM_ask_transform_of_occ(occ, T) != 0) {
    progress_error("Error obtaining occurrence transform following PS read\n");
    run_status.read_status = 1;
    return -1;
  }
  // The 3 x 3 part is transposed and the shift comes from the last column: T[0][1] lands in
  // m[1][0], and T[0][3] = 10 gives t[0] = 10.
  gco_transform M;
  for (int j = 0; j < 3; ++j) {
    for (int k = 0; k < 3; ++k) M.m[j][k] = T[k][j];
    M.t[j] = T[j][3];
  }
  gco_block view = fixed_block_view(slots, to, capacity);
  for (int i = from; i < to; ++i) {
    const int t = slot_type(slots[i]);
    if ((t != GCO_BSOLID && t != GCO_OSOLID) || slots[i].id < 0 || !slots[i].record) continue;
    const int r = transform_brep_solid(&view, 0, M, i);
    if (r != 0) {
      progress_error("Error transforming solid following PS read\n");
      run_status.read_status = 1;
      return r;
    }
  }
  return 0;
}

}  // namespace

// New slots start at the entry value of *count, and a failed read or move frees them again.
// Returns 0, -1 for bad arguments or a failed read, or the code of the failed move.
int RD_ps_solid_UG(tag_t body, int layer, gco_slot* slots, int capacity, int* count,
                   int* out_word, int colour_index) {
  if (!slots || !count || *count < 0 || *count > capacity) return -1;
  // Callers that do not want the merge status pass no word for it.
  int unused_word = 0;
  if (!out_word) out_word = &unused_word;
  int rgb = -1;
  std::string name;
  // A given colour replaces the body's, and the body's display data is then not asked. Layer 0 is
  // therefore replaced by the body's own layer only in the other branch.
  if (colour_index != 0) {
    rgb = get_ug_colour_rgb(colour_index);
    name = get_ug_colour_name(colour_index);
  } else {
    int type = 0, subtype = 0, own_layer = 0, shown = 0, colour = 0, font = 0, width = 0;
    ask_ug_object_display_info(body, &type, &subtype, &own_layer, &shown, &colour, &font, &width);
    if (debugging())
      progress_debug("body id (%d) has colour (%d), ptype (%d), stype (%d)\n",
                     static_cast<int>(body), colour, type, subtype);
    rgb = get_ug_colour_rgb(colour);
    name = get_ug_colour_name(colour);
    if (layer == 0) layer = own_layer;
  }
  const int body_rgb = rgb;
  const std::string body_name = name;
  // Needed before RD_ps_body: Parasolid lengths are in metres, so factor 1 gives 1000 and 25.4
  // about 39.37.
  ps_length_scale = run_options.units_factor > 0.0 ? 1000.0 / run_options.units_factor : 1000.0;

  const bool occurrence = UF_ASSEM_is_occurrence(body) == 1;
  // An occurrence's geometry is read from its prototype, while the colour above and the solid's id
  // below stay with the occurrence.
  tag_t read_tag = occurrence ? UF_ASSEM_ask_prototype_of_occ(body) : body;
  int type = 0, subtype = 0;
  report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(read_tag, &type, &subtype));
  if (nx_read_options.regen_brep && type == kSolidType && subtype == 0) {
    tag_t regenerated = 0;
    // Regeneration precedes healing and reading so that both work on the rebuilt body. Status 0
    // with tag 0 means it did not apply, and the original is kept.
    if (regenerate_brep_from_topology(read_tag, &regenerated) == 0 && regenerated != 0)
      read_tag = regenerated;
  }
  if (nx_read_options.heal_nx_read) heal_ug_body(read_tag);

  int ps_tag = 0;
  const int ps_status = UF_PS_ask_ps_tag_of_object(read_tag, &ps_tag);
  if (ps_status != 0) {
    progress_error("Error asking PS tag of UG body, code is %d\n", ps_status);
    run_status.read_status = 1;
  }
  const int start = *count;
  // Starts as a failure, so a body without a Parasolid tag leaves by the same exit as a failed
  // read.
  int read = -1;
  if (ps_status == 0 && ps_tag > 0) read = RD_ps_body(ps_tag, slots, capacity, count, out_word);
  if (read != 0) {
    if (ps_status == 0 && ps_tag > 0)
      progress_error("Error reading geometry objects from ParaSolids body\n");
    run_status.read_status = 1;
    // A failed read leaves nothing half-made in the block.
    free_read_slots(slots, start, count);
    return -1;
  }
  for (int i = start; i < *count; ++i)
    if (slots[i].header) slots[i].header->layer = layer;

  // The new solids move to the occurrence's place only with ditto off and reference sets on;
  // otherwise they stay where the prototype lies.
  if (!ug_read_state.ditto && ref_sets_on() && occurrence) {
    const int r = move_by_occurrence(body, slots, start, *count, capacity);
    if (r != 0) {
      free_read_slots(slots, start, count);
      return r;
    }
  }

  gco_block view = fixed_block_view(slots, *count, capacity);
  for (int i = start; i < *count; ++i) {
    gco_slot& s = slots[i];
    if (s.id < 0 || !s.header) continue;
    switch (s.header->type) {
      case GCO_TCYLINDER:
      case GCO_SREVOLUTION:
      case GCO_VERTEX:
      case GCO_CYLINDER:
      case GCO_CONE:
      case GCO_SPHERE:
      case GCO_TORUS:
        if (s.id > 0)
          s.id = 0;
        else if (debugging())
          progress_debug("gco id (%d), type %d has he_id = %d\n", i, s.header->type, s.id);
        break;
      case GCO_EDGE:
        tie_back_topology(&view, i, "edge", layer, capacity, count, colour_index, out_word);
        break;
      case GCO_FACE:
        // colour_face reads the NX tag that tie_back_topology has just stored in the id, so the
        // order matters.
        tie_back_topology(&view, i, "face", layer, capacity, count, colour_index, out_word);
        colour_face(&view, i, colour_index, rgb, body_rgb, name);
        break;
      case GCO_BSOLID:
      case GCO_OSOLID: {
        tag_t nx = 0;
        // The query serves the log only. The id becomes the tag passed in even when a prototype or
        // regenerated body was read, so check_solid_processed_ug finds the solid under that tag.
        if (UF_PS_ask_object_of_ps_tag(s.id, &nx) == 0 && nx != 0) {
          if (debugging())
            progress_debug("gco id (%d) - ps tag (%d) replaced with NX tag (%d)\n", i, s.id,
                           static_cast<int>(nx));
        } else if (debugging()) {
          progress_debug("gco id (%d) - ps tag (%d) has no NX counterpart\n", i, s.id);
        }
        s.id = static_cast<int>(body);
        if (s.header->subordinate == 'n' && body_rgb >= 0) {
          add_colour_attr(&view, i, kColourSystemRgb, body_rgb);
          if (!body_name.empty()) set_material_name_attr(&view, i, body_name.c_str(), 0);
        }
        break;
      }
      default:
        break;
    }
  }
  return 0;
}

int RD_solid_faces_UG(tag_t object, int layer, gco_slot* slots, int capacity, int* count,
                      int* out_word) {
  const int mode = 1;
  int kind = 0, error = 0;
  uf6542(&object, &mode, &kind, &error);
  // -99 is also what read_body_faces_as_sheets returns for a body without faces, so callers cannot
  // tell the two cases apart by the value.
  if (error != 0 || kind != 1) return -99;
  return read_body_faces_as_sheets(object, layer, slots, capacity, count, out_word);
}

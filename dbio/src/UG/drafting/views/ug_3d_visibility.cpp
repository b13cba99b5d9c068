// Finishing steps of a written part: the layers and erasures of each 3D model view, datum
// and sketch blanking, and the groups named by SET attributes.

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/drafting/views/ug_views.h"
#include "dbio/src/UG/assembly/ug_occurrences.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr int32_t kLayMask = 20141222;       // QV_GCO_VIEW_3D_LAYMASK
constexpr int32_t kMultBodies = 20190226;    // QV_ATTR_MULT_BODIES_CREATED
// An answer of -2 from has_attr_code for this code makes erase_in_view leave the entities' own
// tags alone and erase only the tags listed in their kMultBodies attributes.
constexpr int32_t kView3dAttr = 30301;
constexpr int32_t kSetAttr = 11001;

bool live(const gco_slot& s) { return s.id >= 0 && s.header != nullptr; }

void trace(const char* line) {
  if (run_options.dev_debug) progress_debug("%s", line);
}

// The kind selects the union member to read; 'f' and 'd' lose their fraction, and any other kind
// gives 0. The caller keeps k below the attribute's count.
int int_value(const attribute& a, int k) {
  switch (a.kind) {
    case 'c': return a.values[k].c;
    case 's': return a.values[k].s;
    case 'i': return a.values[k].i;
    case 'f': return static_cast<int>(a.values[k].f);
    case 'd': return static_cast<int>(a.values[k].d);
    default: return 0;
  }
}

// Keeps values of other kinds from being turned into tags by int_value.
bool integer_kind(char kind) { return kind == 'c' || kind == 's' || kind == 'i'; }

// Makes view `name` (tag `view`) the work view; false when neither way works.
bool make_work_view(tag_t view, const char* name) {
  tag_t work = 0;
  int st = report_uf_error("UF_VIEW_ask_work_view", UF_VIEW_ask_work_view(&work));
  if (st == 0 && work != view) {
    // Tried only when the current work view is known and is a different one. If asking for it
    // failed, st is still not 0 and control goes straight to change_work_view below; if the view
    // is already current, nothing is switched.
    st = uc6449(name);
    if (st != 0)
      progress_debug(
          "INFO : Unable to change work view to '%s' [in process_ent_visibility_in_3d_views], attempting "
          "alt method\n",
          name);
  }
  if (st == 0) return true;
  if (change_work_view(view, name) != 0) return false;
  progress_debug("INFO : Alt method worked, work view set to '%s'\n", name);
  return true;
}

// The layers of 3D view slot s. 0, or -1 when the layer list cannot be held.
int set_view_layers(gco_block* block, int view_id, const char* name) {
  int index = -1;
  const attribute* mask = nullptr;
  if (find_next_attribute(block, view_id, kLayMask, &index) == 0) mask = &block->slots[view_id].attrs->items[index];
  // Without a usable layer mask the view is given the global mask through mode 1; with one, the
  // view gets its own flags through mode 2 further down.
  if (!mask || mask->count <= 0) {
    std::vector<int> ones(NXK_MAX_LAYER, 1);
    const int st = uc6447(name, 1, ones.data());
    if (st != 0)
      progress_error("Error %d setting GLOBAL laymask vis on view '%s'\n", st, name);
    else
      progress_debug("GLOBAL laymask vis set OK on view '%s'\n", name);
    // A refusal by uc6447 is logged and still ends in 0, here and in the masked case, so one bad
    // view does not stop the caller's loop.
    return 0;
  }
  // uc6447 reads one flag per layer: the listed layers are shown, the others not.
  int* flags = new (std::nothrow) int[NXK_MAX_LAYER];
  if (!flags) return -1;
  for (int k = 0; k < NXK_MAX_LAYER; ++k) flags[k] = 0;
  for (int k = 0; k < mask->count; ++k) {
    // Layers count from 1 and flags from 0: values 1 and 5 set flags[0] and flags[4]. Values
    // outside 1 to NXK_MAX_LAYER, including the 0 that int_value gives for an unknown kind, are
    // skipped.
    const int layer = int_value(*mask, k);
    if (layer >= 1 && layer <= NXK_MAX_LAYER) flags[layer - 1] = 1;
  }
  const int st = uc6447(name, 2, flags);
  delete[] flags;
  if (st != 0)
    progress_error("Error %d setting laymask vis on view '%s'\n", st, name);
  else
    progress_debug("laymask vis set OK on view '%s'\n", name);
  return 0;
}

// The entities view_id's erase bits hide, erased in the view.
void erase_in_view(gco_block* block, int view_id, tag_t view_tag, const char* name) {
  // May not be null; process_ent_visibility_in_3d_views skips views without attributes before it
  // calls this.
  const attributes* va = block->slots[view_id].attrs;
  const bool keep_own = has_attr_code(block, view_id, kView3dAttr) == -2;
  for (int a = 0; a < va->count; ++a) {
    const attribute& bits = va->items[a];
    if (bits.code != ATTR_CODE_BITMASK || bits.count < 1) continue;
    // The first value of a bitmask attribute is the number of entities it covers. The loop is
    // bounded by block->count as well, so a larger number cannot lead past the slots.
    const int n = bits.values[0].i;
    for (int j = 0; j < n && j < block->count; ++j) {
      const gco_slot& s = block->slots[j];
      // second_id is used as the NX tag below, so an entity without a positive one has nothing to
      // erase.
      if (!live(s) || s.second_id <= 0) continue;
      const int type = s.header->type;
      // Subordinate entities are passed over, except a GCO_DITTO, which is handled even when
      // subordinate. 3D views are not erased from one another.
      if ((s.header->subordinate != 'n' && type != GCO_DITTO) || type == GCO_VIEW_3D) continue;
      if (is_ent_erased_in_view(va, j) != 1) continue;
      const tag_t tag = static_cast<tag_t>(s.second_id);
      progress_debug("Blank gco id %d (tag %d), type %d from view %s\n", j, static_cast<int>(tag), type, name);
      int nt = -1, ns = -1;
      int st = UF_OBJ_ask_type_and_subtype(tag, &nt, &ns);
      if (st != 0)
        progress_debug("Error %d from UF_OBJ_ask_type_and_subtype for ent %d, tag %d\n", st, j,
                       static_cast<int>(tag));
      else
        progress_debug("INFO : Entity %d, tag %d Type (%d, %d)\n", j, static_cast<int>(tag), nt, ns);
      const attributes* ea = s.attrs;
      // One entity may stand for several NX objects, whose tags are listed in a kMultBodies
      // attribute. They are erased one by one, before the entity's own tag and even when keep_own
      // is set.
      for (int k = 0; ea && k < ea->count; ++k) {
        const attribute& m = ea->items[k];
        if (m.code != kMultBodies || !integer_kind(m.kind)) continue;
        for (int v = 0; v < m.count; ++v) uc6400(name, static_cast<tag_t>(int_value(m, v)));
      }
      if (keep_own) continue;
      st = uc6400(name, tag);
      // What follows handles only a failed erase.
      if (st == 0) continue;
      nt = -1;
      ns = -1;
      // Asks the type again for the fallback and the message; a failed query resets both to -1,
      // which keeps the component test below from matching on leftover values.
      if (UF_OBJ_ask_type_and_subtype(tag, &nt, &ns) != 0) nt = ns = -1;
      // The stand-in gives part occurrences subtype 0.
      if (type == GCO_DITTO && nt == UF_component_type && (ns == 1 || UF_ASSEM_is_occurrence(tag)))
        hide_instance_in_view(view_tag, tag);
      const char* fmt = "ERROR %d erasing gco ent %d (tag %d, he_id = %d), type %d (%d %d) from view '%s'\n";
      // Status 3 is only logged as debug output; other failures are printed as errors.
      if (st == 3)
        progress_debug(fmt, st, j, static_cast<int>(tag), s.id, type, nt, ns, name);
      else
        progress_error(fmt, st, j, static_cast<int>(tag), s.id, type, nt, ns, name);
    }
  }
}

void list_visible_objects(tag_t view, const char* name) {
  progress_info("INFO : START Cycling VISIBLE object in view %d (%s)\n", static_cast<int>(view), name);
  // Starting from 0 begins the cycle, and each call replaces object with the next one until it
  // comes back as 0 or a call fails.
  tag_t object = 0;
  bool first = true;
  for (;;) {
    const int st = UF_VIEW_cycle_objects(view, UF_VIEW_VISIBLE_OBJECTS, &object);
    report_uf_error(first ? "UF_VIEW_cycle_objects (Visible)" : "UF_VIEW_cycle_objects (visible)", st);
    first = false;
    if (st != 0 || object == 0) break;
    int t = 0, s = 0;
    UF_OBJ_ask_type_and_subtype(object, &t, &s);
    progress_debug("   View %d visible : object %d : %d,%d\n", static_cast<int>(view), static_cast<int>(object), t, s);
  }
}

bool set_attribute_at(const gco_slot& s, int* index) {
  const attributes* a = s.attrs;
  for (int k = 0; a && k < a->count; ++k) {
    const attribute& at = a->items[k];
    // Just the two spellings SET and set match; a mixed form such as Set is not found.
    if (at.code == kSetAttr && (std::strcmp(at.name, "SET") == 0 || std::strcmp(at.name, "set") == 0)) {
      *index = k;
      return true;
    }
  }
  return false;
}

// [out] the SET text of slot s's attribute at index. False when it has none.
bool set_name(const gco_slot& s, int index, std::string* name) {
  // The index must come from set_attribute_at on the same slot, which also guarantees that attrs
  // is not null.
  const attribute& at = s.attrs->items[index];
  // Only a text attribute with at least one non-null value gives a name; anything else makes the
  // caller report an error for the entity.
  if (at.kind != 't' || at.count < 1 || !at.values || !at.values[0].t) return false;
  *name = at.values[0].t;
  return true;
}

}  // namespace

int process_ent_visibility_in_3d_views(gco_block* block) {
  if (!block || !block->slots) return 0;
  trace("DEBG : Begin process_ent_visibility_in_3d_views\n");
  std::vector<int> views;
  try {
    views.reserve(3 * static_cast<size_t>(block->count));
  } catch (const std::bad_alloc&) {
    progress_error("Error in allocation of view list for view dependent pmi\n");
    // A failed reservation marks the whole write as failed as well as returning -1; the other -1
    // exits below leave write_status alone.
    run_status.write_status = 1;
    return -1;
  }
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    // The views are gathered as slot indices in block order, and subordinate ones are left out.
    if (live(s) && s.header->type == GCO_VIEW_3D && s.header->subordinate == 'n') views.push_back(i);
  }
  if (views.empty()) {
    trace("DEBG : End process_ent_visibility_in_3d_views [0]\n");
    return 0;
  }
  tag_t last = 0;
  std::string last_name;
  for (int v : views) {
    const gco_slot& s = block->slots[v];
    // Both are needed later: second_id is the view's tag, and erase_in_view reads attrs without a
    // test.
    if (s.second_id <= 0 || !s.attrs) continue;
    const tag_t view = static_cast<tag_t>(s.second_id);
    // Filled with zeros so that a failed name query leaves an empty string, which skips the switch
    // of the work view below.
    char nx_name[NXK_TEXT_BUFSIZE] = {0};
    UF_OBJ_ask_name(view, nx_name);
    if (nx_name[0] && !make_work_view(view, nx_name)) {
      trace("DEBG : End process_ent_visibility_in_3d_views [-1]\n");
      return -1;
    }
    const auto* rec = static_cast<const gco::view_3d*>(s.record);
    // The work view is switched by the name NX reports, while layers and erasures use the name in
    // the GCO record when there is one.
    const char* name = rec && rec->name ? rec->name : nx_name;
    if (set_view_layers(block, v, name) != 0) {
      trace("DEBG : End process_ent_visibility_in_3d_views [-1]\n");
      return -1;
    }
    erase_in_view(block, v, view, name);
    last = view;
    // Copied into a string because name may point into nx_name, which ends with this pass of the
    // loop.
    last_name = name;
  }
  // Lists only the last view processed, and only with debug logging on; last stays 0 when every
  // view was skipped.
  if (progress_log.debug && last != 0) list_visible_objects(last, last_name.c_str());
  trace("DEBG : End process_ent_visibility_in_3d_views [0]\n");
  return 0;
}

int blank_datums_and_sketches_ug(gco_block*) {
  struct kind {
    int type;
    const char* before;
    const char* after;
  };
  static const kind kinds[] = {
      {UF_datum_plane_type, "<FEAT> : Blanking all datum planes\n", "<FEAT> : %d datum planes blanked\n"},
      {UF_datum_axis_type, "<FEAT> : Blanking all datum axes\n", "<FEAT> : %d datum axes blanked\n"},
      {UF_sketch_type, "<FEAT> : Blanking all sketches\n", "<FEAT> : %d sketches blanked\n"},
  };
  const tag_t part = UF_PART_ask_display_part();
  int st = 0;
  for (const kind& k : kinds) {
    progress_debug("%s", k.before);
    int n = 0;
    // Reset for each kind, since a cycle over a new type has to start from 0.
    tag_t object = 0;
    for (;;) {
      st = UF_OBJ_cycle_objs_in_part(part, k.type, &object);
      if (st != 0 || object == 0) break;
      // A failed blanking does not end the cycle; the object is just missing from the count
      // printed afterwards.
      st = UF_OBJ_set_blank_status(object, 1);
      if (st == 0) ++n;
    }
    progress_debug(k.after, n);
  }
  return st;
}

// Builds one NX group per SET name. The outer loop takes the first free entity as founder and the
// inner loop gathers later ones of the same name: with names A, B, A in slots 2, 5 and 9, slot 2
// makes group A with slot 9, then slot 5 makes group B alone. Problems are flagged in
// run_status.write_status, while the return value stays 0.
int wr_set_groups_ug(gco_block* block) {
  if (!block || !block->slots) return 0;
  const int count = block->count;
  std::vector<tag_t> members;
  // One flag per slot, set once the entity has joined a member list, so that it cannot found or
  // join a second group.
  std::vector<char> taken(static_cast<size_t>(count), 0);
  const tag_t display = UF_PART_ask_display_part();
  char part_name[NXK_PART_NAME_BUFSIZE] = {0};
  if (display) UF_PART_ask_part_name(display, part_name);
  progress_debug("INFO : Current display part = %d, '%s'\n", static_cast<int>(display), part_name);
  const bool diag = ug_diagnostics_on();
  for (int j = 0; j < count; ++j) {
    const gco_slot& s = block->slots[j];
    int at = -1;
    if (!live(s) || s.second_id <= 0 || taken[j] || !set_attribute_at(s, &at)) continue;
    const tag_t tag = static_cast<tag_t>(s.second_id);
    tag_t owner = 0;
    int nt = 0, ns = 0;
    // Only entities owned by the display part are grouped; the inner loop applies the same rule to
    // each further member.
    if (report_uf_error("UF_OBJ_ask_owning_part", UF_OBJ_ask_owning_part(tag, &owner)) != 0 || owner != display)
      continue;
    if (report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(tag, &nt, &ns)) != 0) continue;
    if (UF_OBJ_ask_status(tag) != 3) continue;
    std::string group;
    if (!set_name(s, at, &group)) {
      progress_error("Error retrieving SET name for entity %d\n", j);
      run_status.write_status = 1;
      // The entity is not marked as taken, but its name stays unreadable, so an inner loop that
      // met it earlier reported the same error.
      continue;
    }
    if (diag) progress_debug("INFO : gco_data[%d] tg_id=%d, has attr SET name '%s'\n", j, s.second_id, group.c_str());
    members.assign(1, tag);
    // Set before the group is created. If creation fails, the members stay taken, so the same name
    // is not tried again with fewer of them.
    taken[j] = 1;
    // Starts after j because each earlier slot has already had its turn as founder.
    for (int k = j + 1; k < count; ++k) {
      const gco_slot& o = block->slots[k];
      int ok_at = -1;
      if (!live(o) || o.second_id <= 0 || taken[k] || !set_attribute_at(o, &ok_at)) continue;
      const tag_t ot = static_cast<tag_t>(o.second_id);
      progress_debug("INFO : Processing gco id %d, tg_id = %d, type = %d\n", k, o.second_id, o.header->type);
      int kt = 0, ks = 0;
      UF_OBJ_ask_type_and_subtype(ot, &kt, &ks);
      progress_debug("INFO : ent %d is type %d, %d, gco_type = %d\n", k, kt, ks, o.header->type);
      tag_t kp = 0;
      UF_OBJ_ask_owning_part(ot, &kp);
      if (kp != display) {
        progress_debug("INFO : owning part is tag %d\n", static_cast<int>(kp));
        continue;
      }
      if (UF_OBJ_ask_status(ot) != 3) continue;
      std::string other;
      if (!set_name(o, ok_at, &other)) {
        progress_error("Error retrieving SET name for entity %d\n", k);
        run_status.write_status = 1;
        continue;
      }
      // The comparison is exact and tells upper from lower case, so names A and a lead to two
      // groups.
      if (other != group) continue;
      members.push_back(ot);
      taken[k] = 1;
      if (diag) progress_debug("INFO : gco_data[%d] tg_id=%d, has attr SET name '%s'\n", k, o.second_id, other.c_str());
    }
    tag_t made = 0;
    // The founder is in the list from the start, so the call has at least one member, and a name
    // used by a single entity still gets its group.
    const int st = UF_GROUP_create_group(members.data(), static_cast<int>(members.size()), &made);
    if (st != 0) {
      progress_error("Error %d creating UG Group from SET name %s\n", st, group.c_str());
      char message[NXK_TEXT_BUFSIZE] = {0};
      if (UF_get_fail_message(st, message) == 0 && message[0]) progress_error("%s\n", message);
      if (diag)
        for (size_t m = 0; m < members.size(); ++m) {
          int mt = 0, ms = 0;
          UF_OBJ_ask_type_and_subtype(members[m], &mt, &ms);
          progress_debug("<INFO> - Group member %d id %d type %d, stype %d (status %d)\n", static_cast<int>(m),
                         static_cast<int>(members[m]), mt, ms, UF_OBJ_ask_status(members[m]));
        }
      run_status.write_status = 1;
      // A failed group does not end the work; the next free entity founds its own.
      continue;
    }
    // clean_name_ug needs a writable, zero-terminated buffer, so it works on a copy; group keeps
    // the original text for the messages.
    std::vector<char> clean(group.begin(), group.end());
    clean.push_back('\0');
    clean_name_ug(clean.data());
    // When nothing is left of the name after cleaning, the group stays without one and is still
    // reported as created.
    if (clean[0]) {
      const int ns2 = UF_OBJ_set_name(made, clean.data());
      // A refused name marks the write as failed but leaves the new group and its members in
      // place.
      if (ns2 != 0) {
        progress_error("Error %d Naming UG Group from SET name %s\n", ns2, group.c_str());
        run_status.write_status = 1;
      }
    }
    progress_write("UG group %s tag %d successfully created (%d ents)\n", group.c_str(), static_cast<int>(made),
                   static_cast<int>(members.size()));
  }
  return 0;
}

/*
 * Reads what one drawing view shows, hides or edits into the GCO block. Objects come from uc6457
 * in four kinds; section lines and visible objects are gathered into one list, while erasures and
 * edits become ENT VIS ATTR entries on slots that already exist. The gathered objects not yet held
 * as model entities then go to the entity reader through a function pointer, which advances *count
 * and reports section-line curves. Those curves' slots are detached before the same list goes to
 * create_view_vis_attr, so the bitmask is built last, over the grown block.
 */
#include "dbio/src/UG/RD_UG/drawings/ug_view_dep_objects.h"

#include <cstring>
#include <string>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_visibility.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "platform/nxopen/uf.h"

// The entry is declared as integers, yet cells 2 and 4 are filled through the double member, so
// whoever reads it must choose the member by position.
int add_ent_vis_attr_nx(gco_block* block, int slot, tag_t view, const double range[2], int font,
                        int width, int colour) {
  gco_slot* s = gco_slot_at(block, slot);
  if (!s) {
    progress_error("Error in malloc/realloc for visiblity attributes\n");
    return -1;
  }
  attribute_value cells[8];
  // Cells 1 and 3 are not assigned below; this is what makes them 0.
  std::memset(cells, 0, sizeof cells);
  cells[0].i = static_cast<int32_t>(view);
  cells[2].d = range[0];
  cells[4].d = range[1];
  // Font 7 is kept, 8 becomes -1. Widths 0 and 3 both end up as code 2, because just 1 and 2 have
  // codes of their own.
  cells[5].i = font >= 0 && font <= 7 ? font : -1;
  cells[6].i = width == 2 ? 1 : width == 1 ? 4 : 2;
  cells[7].i = colour == -1 ? -1 : get_ug_colour_rgb(colour);
  attribute a;
  a.flag = ATTR_KNOWN;
  a.code = ATTR_CODE_ENT_VIS;
  std::strncpy(a.name, "ENT VIS ATTR", sizeof a.name - 1);
  a.kind = 'i';
  a.count = 8;
  a.values = cells;
  const int r = append_attribute(&s->attrs, &a);
  // cells is a stack array, so the local attribute drops its pointer to it before going out of
  // scope.
  a.values = nullptr;
  if (r != 0) {
    progress_error("Error in malloc/realloc for visiblity attributes\n");
    return -1;
  }
  return 0;
}

rd_view_dependent_entity_fn rd_view_dependent_entity_seam = RD_view_dependent_entity_UG;

namespace {

bool diags() { return nx_read_options.rddim_diags != 0; }

// Kind codes handed to uc6457; each walk below covers one of them.
constexpr int kVisible = 1, kDependent = 2, kErased = 3, kModified = 4;
constexpr int kSectionLine = 202;

// Returns the lowest matching index, or -1. Both limits apply, so a count larger than the block
// cannot lead past its slots. Further slots with the same tag are not seen; the modified pass has
// a loop of its own for that reason.
int first_slot_of(const gco_block* block, int count, tag_t tag) {
  for (int i = 0; i < count && i < block->count; ++i)
    if (block->slots[i].id == static_cast<int>(tag)) return i;
  return -1;
}

// Walks the objects of one cycle kind; f(tag) per object. 0 or the cycle's failing status.
template <class F>
int cycle(const char* view_name, int kind, F&& f) {
  // NULL_TAG plays two parts: passed in, it starts the walk, and handed back, it ends it. In
  // between, the last object found is the input for the next one, so it must keep its value across
  // f.
  tag_t object = NULL_TAG;
  for (;;) {
    const int st = uc6457(view_name, kind, &object);
    if (st != 0) {
      progress_error("Error trying to obtain object for view %s\n", view_name);
      return st;
    }
    if (object == NULL_TAG) return 0;
    f(object);
  }
}

}  // namespace

int RD_view_dependent_objects_UG(int* count, gco_block* block, tag_t view, const char* view_name,
                                 tag_t drawing, int units_code) {
  if (!count || !block || !view_name) return -1;
  if (diags()) {
    progress_debug("\n");
    progress_debug("<DIAGS> - Processing View Dependent Objects in View %s\n", view_name);
  }
  int n_sections = 0;
  // First of two walks over the dependent objects: this one counts section lines, and the second
  // runs just when there are some. A failed type query is reported and that object left uncounted,
  // but the walk goes on; a failing cycle status ends the whole routine.
  int st = cycle(view_name, kDependent, [&](tag_t object) {
    int type = 0, subtype = 0;
    const int s = UF_OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (s != 0) report_uf_error("calling UF_OBJ_ask_type_and_subtype", s);
    if (diags()) {
      progress_debug("<DIAGS> - object (%d) is View Dependent\n", static_cast<int>(object));
      progress_debug("<DIAGS> - type %d, subtype %d\n", type, subtype);
    }
    if (s == 0 && type == kSectionLine) ++n_sections;
  });
  if (st != 0) return st;

  std::vector<tag_t> sections;
  if (n_sections > 0) {
    if (diags()) progress_debug("<DIAGS> - No of section lines = %d\n", n_sections);
    st = cycle(view_name, kDependent, [&](tag_t object) {
      int type = 0, subtype = 0;
      if (UF_OBJ_ask_type_and_subtype(object, &type, &subtype) == 0 && type == kSectionLine)
        sections.push_back(object);
    });
    if (st != 0) return st;
  }

  progress_read("\n");
  progress_read("Processing Visible Objects in View %s\n", view_name);
  int n_visible = 0;
  // Counts ahead of the collecting walk so that the total is in the log before the objects are
  // listed.
  st = cycle(view_name, kVisible, [&](tag_t) { ++n_visible; });
  if (st != 0) return st;
  progress_read("No of visible objects in view %s = %d\n", view_name, n_visible);

  // Section lines first, so their segment curves are known before the curves come up.
  std::vector<tag_t> objects;
  if (!sections.empty() || n_visible > 0) {
    for (tag_t t : sections) {
      objects.push_back(t);
      if (diags()) progress_debug("<DIAGS> - section id %d added\n", static_cast<int>(t));
    }
    int k = 0;
    st = cycle(view_name, kVisible, [&](tag_t object) {
      objects.push_back(object);
      if (diags()) progress_debug("Object (%d) %d is visible\n", k, static_cast<int>(object));
      ++k;
    });
    if (st != 0) return st;
  }

  progress_read("\n");
  progress_read("Processing Erased Objects in View %s\n", view_name);
  int n_erased = 0;
  st = cycle(view_name, kErased, [&](tag_t object) {
    ++n_erased;
    if (diags()) progress_debug("Object %d is erased\n", static_cast<int>(object));
    int type = 0, subtype = 0;
    if (UF_OBJ_ask_type_and_subtype(object, &type, &subtype) != 0) {
      progress_error("error getting object type for UG entity %d\n", static_cast<int>(object));
      return;
    }
    if (type != UF_solid_type) return;
    // No reader has run yet, so *count still has its incoming value and the search covers entities
    // read before this view.
    const int slot = first_slot_of(block, *count, object);
    if (slot < 0) return;
    // An erasure is stored as an entry over the full range 0 to 1. The arguments 0, 0, -1 come out
    // as font 0, width code 2 and colour -1.
    const double whole[2] = {0.0, 1.0};
    add_ent_vis_attr_nx(block, slot, view, whole, 0, 0, -1);
    if (diags())
      progress_debug("Erase object '%d' (gco id %d) from view %d\n", static_cast<int>(object), slot,
                     static_cast<int>(view));
  });
  if (st != 0) return st;
  progress_read("No of erased objects in view %s = %d\n", view_name, n_erased);

  progress_read("\n");
  progress_read("Processing Modified Objects in View %s\n", view_name);
  int n_modified = 0;
  st = cycle(view_name, kModified, [&](tag_t object) {
    ++n_modified;
    if (diags()) progress_debug("Object %d is modified\n", static_cast<int>(object));
    int n = 0;
    nx_vde_data* edits = nullptr;
    // The edit array is released with UF_free on both paths, including a failed query that still
    // handed one back.
    if (UF_VIEW_ask_vde_data(object, &n, &edits) != 0) {
      if (edits) UF_free(edits);
      return;
    }
    for (int e = 0; e < n && edits; ++e) {
      const nx_vde_data& d = edits[e];
      if (diags()) {
        progress_debug("index %d, view_tag = %d\n", e, static_cast<int>(d.view));
        progress_debug("Param range %f to %f\n", d.start_param, d.end_param);
        progress_debug("color = %d, font = %d, width = %d\n", d.color, d.font, d.width);
      }
      const double range[2] = {d.start_param, d.end_param};
      // Each slot carrying the tag receives the edit, whereas an erasure goes to the first one
      // alone. An object with two edits and two slots therefore gains four entries.
      for (int i = 0; i < *count && i < block->count; ++i)
        if (block->slots[i].id == static_cast<int>(object))
          add_ent_vis_attr_nx(block, i, view, range, d.font, d.width, d.color);
    }
    if (edits) UF_free(edits);
  });
  if (st != 0) return st;
  progress_read("No of modified objects in view %s = %d\n", view_name, n_modified);

  progress_read("\n");
  progress_read("Processing VISIBLE Objects in View %s\n", view_name);
  int n_dependent = 0;
  std::vector<tag_t> segments;
  for (tag_t object : objects) {
    if (diags()) progress_debug("Processing object id = %d\n", static_cast<int>(object));
    int type = 0, subtype = 0;
    if (UF_OBJ_ask_type_and_subtype(object, &type, &subtype) != 0) {
      progress_error("error getting object type for UG entity %d\n", static_cast<int>(object));
      continue;
    }
    // Solids are not read here, but they stay in objects, so create_view_vis_attr can still set
    // their bits.
    if (type == UF_solid_type) continue;
    const int slot = first_slot_of(block, *count, object);
    if (slot >= 0) {
      const gco_slot& s = block->slots[slot];
      // A slot with the same tag is not enough to skip the object: it must also be in realm 'm'
      // and have the GCO type that fits the NX type. Otherwise the object is read as a
      // view-dependent one.
      if (s.header && s.header->realm == 'm' && nx_type_matches_gco_type(object, block, slot, type)) {
        if (diags())
          progress_debug("object %d, type %d, (gco id %d) already processed as model entity\n",
                         static_cast<int>(object), type, slot);
        continue;
      }
    }
    rd_view_dependent_entity_seam(object, count, block, view, view_name, drawing, units_code, &segments);
    ++n_dependent;
  }

  // Runs after the whole list because a curve may have been read on its own as well as through its
  // section line. Only the slot's id changes, so other gco ids stay valid; the curve's tag no
  // longer finds the slot when the bitmask is built.
  for (tag_t seg : segments)
    for (int i = 0; i < *count && i < block->count; ++i) {
      gco_slot& s = block->slots[i];
      if (s.id != static_cast<int>(seg) || !s.header || s.header->type != GCO_DIMENSION2) continue;
      s.id = GCO_SLOT_UNUSED;
      --n_dependent;
      if (diags()) progress_debug("GCO entity %d nullified as it is part of a section line\n", i);
    }
  if (diags()) progress_debug("Total number of View Dependent objects in view %s = %d\n", view_name, n_dependent);

  if (view != -1) {
    const int view_slot = first_slot_of(block, *count, view);
    if (view_slot < 0) {
      progress_error("Error - unable to create view visibility mask for view `%s`\n", view_name);
      return 1;
    }
    // One bit more than *count, so ids 0 to *count fit: with *count at 10, bits 0 to 10. An empty
    // list still yields a bitmask, with no bit set.
    st = create_view_vis_attr(*count + 1, block, view_slot, view_name, objects.empty() ? nullptr : objects.data(),
                              static_cast<int>(objects.size()));
    if (st != 0) {
      progress_error("Error %d trying to create visibility attribute for view %s\n", st, view_name);
      return st;
    }
  }
  return 0;
}

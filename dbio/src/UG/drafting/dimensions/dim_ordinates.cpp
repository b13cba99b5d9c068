/*
 * Builds an NX ordinate dimension in up to three steps: origin, margin, then the dimension itself.
 * The quadrant and margin type worked out from the record, together with the datum in objects[0],
 * form the key looked up in a linked list of origins already made. A miss creates an origin and a
 * margin and puts them at the front of that list; the dimension is then hung on the entry's
 * margin, found or new. The list and the name counter are shared without locking, so calls must
 * not overlap, and a reset between runs keeps old tags from being matched.
 */
#include "dbio/src/UG/drafting/dimensions/dim_ordinates.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "gco/records/graphics.h"

ordinate_origin_entry* ordinate_origin_cache = nullptr;

namespace {

// The number is raised before use, so names begin at ORD_1 after a reset.
int ord_counter = 0;

void report(const char* routine, int status) {
  char name[96];
  std::snprintf(name, sizeof name, "%d calling %s", status, routine);
  report_uf_error(name, status);
}

void print_object(const char* head, const nx_drf_object& o) {
  progress_debug("%s tag = %d, view = %d, type = %d, mod = %d\n", head,
                 static_cast<int>(o.object_tag), static_cast<int>(o.object_view_tag),
                 o.object_assoc_type, o.object_assoc_modifier);
}

}  // namespace

void reset_ordinate_origins() {
  // The next pointer is read before its entry is deleted. The loop frees the list's own records
  // and makes no NX call.
  while (ordinate_origin_cache) {
    ordinate_origin_entry* n = ordinate_origin_cache->next;
    delete ordinate_origin_cache;
    ordinate_origin_cache = n;
  }
  ord_counter = 0;
}

int create_ordinate_dimension2_ug(const gco::dimension2* dim, int /*value_index*/,
                                  const double origin[3], const nx_drf_text* text,
                                  const nx_drf_object* objects, tag_t* out_tag) {
  *out_tag = NULL_TAG;
  const bool debug = ug_diagnostics_on() != 0;
  // The output tag is already null here, so this and every later failure return leaves the caller
  // with a null tag.
  if (dim->sub_type != 0 && dim->sub_type != 1) return -1;
  if (dim->ndatum != 3) {
    progress_error("Error - Cannot create associative UG dimension ");
    progress_blank("- type %d - DIM2_ORDINATE \n", dim->dim_type);
    return -1;
  }
  if (debug) {
    progress_debug("<DIM_INFO> - DIM2_ORDINATE type %d\n", dim->sub_type);
    for (int i = 0; i < 3; ++i)
      progress_debug("<DIM_INFO> - obj %d, tag = %d, type = %d, mod = %d\n", i,
                     static_cast<int>(objects[i].object_tag), objects[i].object_assoc_type,
                     objects[i].object_assoc_modifier);
  }
  const bool horizontal = dim->sub_type == 0;
  const char* fac = std::getenv("QVL_ORD_OFFSET_FAC");
  double off_fac = fac ? std::atof(fac) : 1.0;
  // atof gives 0 for text that is not a number, so such a setting falls back to 1 as well.
  if (off_fac == 0.0) off_fac = 1.0;  // a divisor
  const int placement = std::getenv("QVL_TEXT_ORIGIN") ? 2 : 1;
  const int display = std::getenv("QVL_ORD_NODISP_ORIGIN") ? 2 : 1;
  const bool always_new = std::getenv("QVL_CREATE_NEW_ORD") != nullptr;
  const gco::graphics* g0 = dim->ngraphics > 0 && dim->graphics ? dim->graphics[0] : nullptr;
  // Without a first graphic the line stays all zero: neither comparison below holds, and the
  // margin point becomes 0, 0.
  gco::graphics_line line{};
  if (g0) line = g0->dim_graphics.dim_line;
  int pos_quad = 1;
  // With the default factor, a horizontal dimension whose line runs from y 50 down to y 20 gets
  // quadrant 4 and factor -1, so a leader length of 30 later gives an offset of -30.
  if (horizontal && line.start.y > line.end.y) {
    pos_quad = 4;
    off_fac = -off_fac;
  } else if (!horizontal && line.start.x > line.end.x) {
    pos_quad = 2;
    off_fac = -off_fac;
  }
  // Changes the quadrant alone; a factor negated above keeps its sign.
  if (dim->nvals > 0 && dim->value && dim->value[0] > 0.0) pos_quad = 5;
  const int margin_type = dim->sub_type + 1;
  const nx_drf_object& o0 = objects[0];
  ordinate_origin_entry* entry = nullptr;
  // The setting skips the search but not the storing below, so origins made under it still enter
  // the list.
  if (!always_new) {
    for (ordinate_origin_entry* e = ordinate_origin_cache; e; e = e->next) {
      if (debug)
        progress_debug("<DIM_INFO> - cache origin %d quad %d margin %d type %d\n",
                       static_cast<int>(e->origin_tag), e->pos_quad_id,
                       static_cast<int>(e->ord_margin_tag), e->margin_type);
      if (e->object.object_tag == o0.object_tag &&
          e->object.object_assoc_modifier == o0.object_assoc_modifier &&
          e->object.object_view_tag == o0.object_view_tag && e->pos_quad_id == pos_quad &&
          e->margin_type == margin_type) {
        entry = e;
        if (debug) progress_debug("<DIM_INFO> - matching ordinate\n");
        break;
      }
    }
  }
  if (!entry) {
    // The counter advances even when the NX call then fails, so a later origin does not reuse the
    // name.
    const std::string name = "ORD_" + std::to_string(++ord_counter);
    tag_t origin_tag = NULL_TAG;
    int status = UF_DRF_create_ordorigin(&o0, pos_quad, 1, display, name.c_str(), &origin_tag);
    if (status) {
      report("UF_DRF_create_ordorigin", status);
      return -1;
    }
    if (debug)
      progress_debug("<DIM_INFO> - Ordinate origin '%s', Tag %d created OK\n", name.c_str(),
                     static_cast<int>(origin_tag));
    const double point[3] = {line.start.x, line.start.y, 0.0};
    double direction[3] = {0, 0, 0};
    double leader = 0.0;
    // Adds up the extent of each extension line across the margin: lines from y 10 to 30 and from
    // 30 to 35 give 25, and a factor of 2 makes that an offset of 12.5.
    for (int i = 0; i < dim->ngraphics; ++i) {
      const gco::graphics* g = dim->graphics[i];
      if (!g || g->type != 2 || g->sub_type != 0) continue;
      const gco::graphics_line& l = g->dim_graphics.dim_line;
      leader += horizontal ? std::fabs(l.start.y - l.end.y) : std::fabs(l.start.x - l.end.x);
    }
    direction[horizontal ? 0 : 1] = 1.0;
    const double offset = leader / off_fac;
    if (debug) {
      progress_debug("<DIM_INFO> - margin_xy_point[] = %f %f %f\n", point[0], point[1], point[2]);
      progress_debug("<DIM_INFO> - total_leader_length = %f\n", leader);
      progress_debug("<DIM_INFO> - marginoffset dist = %f\n", offset);
      progress_debug("<DIM_INFO> - pos_quad = %d\n", pos_quad);
    }
    nx_drf_object empty;
    UF_DRF_init_object_structure(&empty);
    tag_t margin = NULL_TAG;
    status = UF_DRF_create_ordmargin(margin_type, origin_tag, &empty, point, direction, offset,
                                     &margin);
    // A failed margin does not end the call: the null tag is stored with the entry, so the origin
    // is not created a second time for the same key.
    if (status) {
      report("UF_DRF_create_ordmargin", status);
      margin = NULL_TAG;
    }
    entry = new ordinate_origin_entry;
    entry->origin_tag = origin_tag;
    entry->pos_quad_id = pos_quad;
    // The datum is held by value, so the entry does not depend on the caller's objects array after
    // the call.
    UF_DRF_init_object_structure(&entry->object);
    entry->object.object_tag = o0.object_tag;
    entry->object.object_view_tag = o0.object_view_tag;
    entry->object.object_assoc_modifier = o0.object_assoc_modifier;
    entry->object.object2_tag = o0.object2_tag;
    entry->object.assoc_dwg_pos[0] = o0.assoc_dwg_pos[0];
    entry->object.assoc_dwg_pos[1] = o0.assoc_dwg_pos[1];
    entry->ord_margin_tag = margin;
    entry->margin_type = margin_type;
    entry->next = ordinate_origin_cache;
    ordinate_origin_cache = entry;
  }
  if (debug) {
    progress_debug("<DIM_INFO> - o->ord_margin_tag = %d\n", static_cast<int>(entry->ord_margin_tag));
    progress_debug("<DIM_INFO> - o->margin_type = %d\n", entry->margin_type);
    progress_debug("<DIM_INFO> - pos_quad = %d, off_fac = %f\n", pos_quad, off_fac);
    print_object("<DIM_INFO> - datum 1", objects[1]);
  }
  tag_t dim_tag = NULL_TAG;
  // On a cache hit objects[0] is not passed to NX in this call; the entry's margin stands for it.
  // objects[2] appears in the trace but takes no part in the dimension.
  const int status = UF_DRF_create_orddimension(entry->ord_margin_tag, entry->margin_type,
                                                &objects[1], 0.0, 0.0, text, placement, origin,
                                                &dim_tag);
  if (status) {
    report("UF_DRF_create_orddimension", status);
    return -1;
  }
  *out_tag = dim_tag;
  return 0;
}

/*
 * Turns "HLRERASE" marks on edge curves into the visibility of whole solids per view, and marks
 * dimension lines that run through a circle centre. For a solid, solid_hlr_in_views gathers the
 * edges, lets solid_vis_in_view erase the solid where none of its edges shows, then reads the
 * curve states to choose between hidden-line removal and erasure in each view. Those states come
 * from the marks, attribute lists and view masks held in the block, so the marks are deleted only
 * after the last view has been judged. The dimension pass does not depend on any of this.
 */
#include "dbio/src/rezur/kwq/kwq_hidden_lines.h"

#include <cstring>
#include <new>
#include <vector>

#include "dbio/src/rezur/kwq/frame_definitions.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/dimension2.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/graphics.h"
#include "gco/records/vertex.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"

namespace {

constexpr const char* kHlrErase = "HLRERASE";

// A non-null result has a header, a record and the wanted type, so callers may cast the record at
// once. The slot's id is not looked at; loops that must pass over negative ids test it themselves.
gco_slot* live_slot(gco_block* b, int id, int type) {
  gco_slot* s = gco_slot_at(b, id);
  return s && s->header && s->record && s->header->type == type ? s : nullptr;
}

gco_slot* solid_slot(gco_block* b, int id) {
  gco_slot* s = gco_slot_at(b, id);
  if (!s || !s->header || !s->record) return nullptr;
  return s->header->type == GCO_BSOLID || s->header->type == GCO_OSOLID ? s : nullptr;
}

// Keeps a null name out of the %s conversions of the log calls.
const char* view_name(const gco::view* v) { return v->name ? v->name : ""; }

bool has_view_vis_attr(const attributes* list, int number) {
  for (int a = 0; list && list->items && a < list->count; ++a) {
    const attribute& at = list->items[a];
    if (at.code == ATTR_CODE_ENT_VIS && at.count > 0 && at.values && at.values[0].i == number) return true;
  }
  return false;
}

// The edges of the solid, each once: through the face that is its first face.
std::vector<int> solid_edges(gco_block* b, int solid_id) {
  std::vector<int> edges;
  // The slot is used unchecked, so the caller must have tested it with solid_slot first; open
  // solids are read through the same record type.
  const auto* sol = static_cast<const gco::bsolid*>(b->slots[solid_id].record);
  const int nf = bsolid_face_count(sol);
  for (int f = 0; f < nf; ++f) {
    const int fid = sol->faceid[f];
    gco_slot* fs = live_slot(b, fid, GCO_FACE);
    if (!fs) continue;
    const auto* face = static_cast<const gco::face*>(fs->record);
    const int uses = face_edge_use_count(face);
    for (int u = 0; u < uses; ++u) {
      const int e = face->edgeptr[u];
      gco_slot* es = e > 0 ? live_slot(b, e, GCO_EDGE) : nullptr;
      // An edge between faces 7 and 9 with faceid[0] equal to 7 is taken while face 7 is visited
      // and skipped at face 9.
      if (es && static_cast<const gco::edge*>(es->record)->faceid[0] == fid) edges.push_back(e);
    }
  }
  return edges;
}

int curve_of(gco_block* b, int edge) { return static_cast<const gco::edge*>(b->slots[edge].record)->curvid; }

int curve_state(gco_block* b, int edge, int view) {
  // Stays 2 when the lookup fails, because edge_hlr_state_in_view then leaves the state alone; an
  // edge whose curve is missing thus counts as unmarked.
  int state = 2;
  edge_hlr_state_in_view(b, curve_of(b, edge), view, &state);
  return state;
}

void map_vertex(gco_block* b, const gco::view* v, int vid, const char* label, double* x, double* y) {
  const auto* vx = static_cast<const gco::vertex*>(b->slots[vid].record);
  view_model_to_drawing(v, vx->org, x, y);
  // The depth serves the log line only; the extents test uses x and y.
  const double z = v->model_to_draw[2][0] * vx->org[0] + v->model_to_draw[2][1] * vx->org[1] +
                   v->model_to_draw[2][2] * vx->org[2];
  progress_debug("INFO : %s (%f %f %f) mapped to draw loc ", label, vx->org[0], vx->org[1], vx->org[2]);
  progress_debug("(%f %f %f)\n", *x, *y, z);
}

}  // namespace

int edge_hlr_state_in_view(gco_block* block, int curve_id, int view_id, int* state) {
  gco_slot* c = gco_slot_at(block, curve_id);
  gco_slot* vs = live_slot(block, view_id, GCO_VIEW);
  if (!c || !vs || !state) return -1;
  const int number = static_cast<const gco::view*>(vs->record)->number;
  *state = 2;
  const attributes* list = c->attrs;
  for (int a = 0; list && list->items && a < list->count; ++a) {
    const attribute& at = list->items[a];
    if (std::strcmp(at.name, kHlrErase) != 0 || at.count < 1 || !at.values) continue;
    // Values are read in pairs and only the first of each is compared: with {3, 0, 5, 1} these are
    // 3 and 5, matched against the view's number, not its slot.
    for (int k = 0; k < at.count; k += 2) {
      if (at.values[k].i != number) continue;
      // Erasure is tested before the visibility attribute, so a curve with both gives 0. With
      // neither, the search goes on and the state may stay 2.
      if (is_ent_erased_in_view(vs->attrs, curve_id)) {
        *state = 0;
        return 0;
      }
      if (has_view_vis_attr(list, number)) {
        *state = 1;
        return 0;
      }
    }
  }
  return 0;
}

int remove_view_vis_attrs(gco_block* block, int entity_id, int view_id) {
  gco_slot* e = gco_slot_at(block, entity_id);
  gco_slot* vs = live_slot(block, view_id, GCO_VIEW);
  if (!e || !vs) return 0;
  const int number = static_cast<const gco::view*>(vs->record)->number;
  int removed = 0;
  for (int a = 0; e->attrs && e->attrs->items && a < e->attrs->count;) {
    const attribute& at = e->attrs->items[a];
    // After a deletion the index stays, so that the attribute now at this place is tested too. A
    // failed deletion falls through to the increment, which keeps the loop from running forever.
    if (at.code == ATTR_CODE_ENT_VIS && at.count > 0 && at.values && at.values[0].i == number &&
        delete_attribute(block, entity_id, a) == 0) {
      removed = 1;
      continue;
    }
    ++a;
  }
  // Done even when no attribute was deleted; the return value tells of attributes only, not of the
  // mask.
  set_view_vis_bit(block, view_id, entity_id, 1);
  return removed;
}

void remove_hlrerase_attrs(gco_block* block, int entity_id) {
  gco_slot* e = gco_slot_at(block, entity_id);
  if (!e) return;
  for (int a = 0; e->attrs && e->attrs->items && a < e->attrs->count;) {
    if (std::strcmp(e->attrs->items[a].name, kHlrErase) == 0 && delete_attribute(block, entity_id, a) == 0) continue;
    ++a;
  }
}

int edge_inside_view_extents(gco_block* block, int edge_id, int view_id) {
  gco_slot* es = live_slot(block, edge_id, GCO_EDGE);
  gco_slot* vs = live_slot(block, view_id, GCO_VIEW);
  if (!es || !vs) return 0;
  const auto* e = static_cast<const gco::edge*>(es->record);
  const auto* v = static_cast<const gco::view*>(vs->record);
  if (!live_slot(block, e->vertid[0], GCO_VERTEX) || !live_slot(block, e->vertid[1], GCO_VERTEX)) return 0;
  const gco::drawing_extents& x = v->extents;
  // The comparisons are strict: with extents from 0 to 10 in x, a vertex at 10 is outside.
  auto inside = [&x](double px, double py) {
    return x.min_extent.x < px && px < x.max_extent.x && x.min_extent.y < py && py < x.max_extent.y;
  };
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  map_vertex(block, v, e->vertid[0], "Vert1", &x1, &y1);
  const bool in1 = inside(x1, y1);
  if (in1) progress_debug("INFO : Vert1 is inside view extents\n");
  map_vertex(block, v, e->vertid[1], "Vert2", &x2, &y2);
  const bool in2 = inside(x2, y2);
  if (in2) progress_debug("INFO : Vert2 is inside view extents\n");
  return in1 && in2 ? 1 : 0;
}

int solid_vis_in_view(gco_block* block, int solid_id, int view_id) {
  gco_slot* s = solid_slot(block, solid_id);
  gco_slot* vs = live_slot(block, view_id, GCO_VIEW);
  if (!s || !vs) return 0;
  int low = 0, high = -1;
  if (get_brep_id_range(block, solid_id, &low, &high) != 0) return 0;
  const int miptr = s->id;
  const char* name = view_name(static_cast<const gco::view*>(vs->record));
  progress_debug("DEBUG : Processing Solid %d (he_id = %d), HLR vis in view '%s'\n", solid_id, miptr, name);
  std::vector<int> edges;
  for (int i = low; i <= high; ++i)
    if (live_slot(block, i, GCO_EDGE) && block->slots[i].id >= 0) edges.push_back(i);
  bool all_erased = !edges.empty();
  for (int e : edges) {
    // State 0 needs both a mark for the view and an erased curve, so one unmarked curve ends this
    // test and sends the solid on to the next one.
    if (curve_state(block, e, view_id) == 0) continue;
    progress_debug("DEBUG : Solid %d (he_id = %d), edge %d (he_id = %d) not all hlrerased in view %s\n", solid_id,
                   miptr, e, block->slots[e].id, name);
    all_erased = false;
    break;
  }
  if (all_erased) {
    progress_debug("DEBUG : Solid %d (he_id = %d) has ALL edges HLR erased in view '%s'\n", solid_id, miptr, name);
    set_view_vis_bit(block, view_id, solid_id, 0);
    return 0;
  }
  progress_debug("DEBUG : Solid %d (he_id = %d), View vis attr in view '%s'\n", solid_id, miptr, name);
  for (int e : edges) {
    // Here the mask is asked about the edge itself, not its curve, and no "HLRERASE" mark is
    // needed.
    if (is_ent_erased_in_view(vs->attrs, e)) {
      progress_debug("DEBUG :    edge %d (he_id = %d) IS  erased \n", e, block->slots[e].id);
      continue;
    }
    progress_debug("DEBUG :    edge %d (he_id = %d) not erased \n", e, block->slots[e].id);
    // One edge that is neither erased nor outside is enough to leave the solid's visibility as it
    // was.
    if (edge_inside_view_extents(block, e, view_id)) return 0;
    progress_debug("DEBUG :    edge %d (he_id = %d) IS  outside view \n", e, block->slots[e].id);
  }
  progress_debug("DEBUG : Solid %d (he_id = %d) has ALL edges view vis erased (or outside) view '%s'\n", solid_id,
                 miptr, name);
  set_view_vis_bit(block, view_id, solid_id, 0);
  return 0;
}

int solid_hlr_in_views(gco_block* block, int solid_id, int nviews, const int* view_ids) {
  if (nviews <= 0 || !view_ids || !solid_slot(block, solid_id)) return 0;
  std::vector<int32_t> hlr_views;
  bool listed = true;
  try {
    // At most one number per view is added, so after this the list never has to grow. If it fails,
    // the views are still handled, but the solid gets no list and the error is logged once.
    hlr_views.reserve(static_cast<size_t>(nviews));
  } catch (const std::bad_alloc&) {
    listed = false;
  }
  bool reported = false;
  bool has_data = false;
  int result = 0;
  const std::vector<int> edges = solid_edges(block, solid_id);
  for (int k = 0; k < nviews; ++k) {
    const int vid = view_ids[k];
    gco_slot* vs = live_slot(block, vid, GCO_VIEW);
    if (!vs) continue;
    // Changes only the solid's own bit in the view mask, so the curve states read below are not
    // affected.
    solid_vis_in_view(block, solid_id, vid);
    int verdict = 0;
    bool before = false;  // a state 1 or 2 came before
    // States 0, 0 give verdict 2; 0, 2 and 2, 0 both give 1; 2, 2 gives 0; a single 1 settles it
    // at once. Verdict 0 leaves the view as solid_vis_in_view left it.
    for (int e : edges) {
      const int st = curve_state(block, e, vid);
      if (st == 1) {
        verdict = 1;
        has_data = true;
        break;
      }
      if (st == 0) {
        has_data = true;
        verdict = before ? 1 : 2;
      } else if (verdict == 2) {
        verdict = 1;
      }
      before = before || st == 2;
    }
    const auto* v = static_cast<const gco::view*>(vs->record);
    const int miptr = block->slots[solid_id].id;
    if (verdict == 1) {
      for (int e : edges) {
        if (!read_options.wireframe_edges && remove_view_vis_attrs(block, curve_of(block, e), vid)) result = 1;
        if (remove_view_vis_attrs(block, e, vid)) result = 1;
      }
      if (listed) {
        hlr_views.push_back(v->number);
      } else if (!reported) {
        progress_error("Error in processing hlr related views for solid %d miptr %d\n", solid_id, miptr);
        reported = true;
      }
      progress_read("Solid miptr %d has HLR property in view - name %s\n", miptr, view_name(v));
    } else if (verdict == 2) {
      progress_read("Solid miptr %d is not visible in view - name %s\n", miptr, view_name(v));
      set_view_vis_bit(block, vid, solid_id, 0);
    }
  }
  // Must follow the loop over the views: the deletion takes the marks of every view, and without
  // them curve_state would give 2 for views still to come. For the same reason one call has to
  // receive all views of interest.
  if (has_data) {
    for (int e : edges) {
      remove_hlrerase_attrs(block, curve_of(block, e));
      remove_hlrerase_attrs(block, e);
    }
    // An older list on the solid goes before the new one is added; the other way round, the new
    // attribute would be deleted too, as both have the same name.
    remove_hlrerase_attrs(block, solid_id);
  }
  if (!hlr_views.empty())
    add_int_arr_attribute_u(block, solid_id, kAttrSolidHlrErase, kHlrErase, static_cast<int>(hlr_views.size()),
                            hlr_views.data());
  return result;
}

void mark_dims_through_circle_centres(gco_block* block) {
  if (!block) return;
  std::vector<int> conics, views;
  bool listed = false;
  for (int i = 0; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (s.id < 0 || !live_slot(block, i, GCO_DIMENSION2) || s.header->realm == 'm') continue;
    auto* d = static_cast<gco::dimension2*>(s.record);
    if (d->dim_type != 1 || d->sub_type != 0 || d->ndatum != 1 || !d->datum || !d->datum[0]) continue;
    // Conics and views are gathered at the first dimension that qualifies, so a block without one
    // is spared the second scan.
    if (!listed) {
      listed = true;
      for (int j = 0; j < block->count; ++j) {
        if (block->slots[j].id < 0) continue;
        if (live_slot(block, j, GCO_CONIC)) conics.push_back(j);
        if (live_slot(block, j, GCO_VIEW)) views.push_back(j);
      }
    }
    const int entity = d->datum[0]->he_id;
    const int view_number = d->datum[0]->picture;
    const gco::conic* c = nullptr;
    // The datum holds an entity number, which is matched against slot ids, not slot positions.
    for (int j : conics)
      if (block->slots[j].id == entity) {
        c = static_cast<const gco::conic*>(block->slots[j].record);
        break;
      }
    if (!c) continue;
    double centre[3], c0[3], c1[3], c2[3];
    // The stored centre is first turned by the conic's orientation matrix, as the view mapping
    // below starts from model coordinates.
    mat3_mult_vec_axes(c->vertex, &c->orient[0][0], centre, c0, c1, c2);
    bool marked = false;
    for (int j : views) {
      const auto* v = static_cast<const gco::view*>(block->slots[j].record);
      if (v->number != view_number) continue;
      double p[2];
      view_model_to_drawing(v, centre, &p[0], &p[1]);
      for (int g = 0; !marked && d->graphics && g < d->ngraphics; ++g) {
        const gco::graphics* gr = d->graphics[g];
        if (!gr || gr->type != 0 || gr->sub_type != 0) continue;
        const double a[2] = {gr->dim_graphics.dim_line.start.x, gr->dim_graphics.dim_line.start.y};
        const double b[2] = {gr->dim_graphics.dim_line.end.x, gr->dim_graphics.dim_line.end.y};
        double foot[2], t = 0, dist = 0;
        vec_project_point_to_line(a, b, p, 2, foot, &t, &dist);
        // The parameter t runs from 0 at the line's start to 1 at its end, so a centre on an end
        // point does not count. With a major half-axis of 50 the distance must be below 0.005.
        if (t > 0 && t < 1 && dist < 1e-4 * c->hmajor) {
          // The new sub_type also fails the filter above, so a second run passes over this
          // dimension.
          d->sub_type = 2;
          marked = true;
        }
      }
      if (marked) break;
    }
  }
}

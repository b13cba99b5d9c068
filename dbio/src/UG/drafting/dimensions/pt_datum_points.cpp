/*
 * Turns the ends of a drawing dimension into NX points and writes them into the caller's drafting
 * object array. create_datum_points is the widest entry: it hands over to
 * create_datum_param_points when a datum carries a float word, and both fall back to
 * create_draw_view_datum_points when no member view fits. On the member view path a sheet position
 * is mapped to model space first, then the point is made in model display and the drawing is
 * reopened. Two spaces are therefore in play, and each position must be in the space of the
 * display it is created in. The object index n, not the datum index, decides the place in the
 * array and the default end modifier.
 */
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/dim_datums.h"
#include "dbio/src/UG/drafting/dimensions/dim_views.h"
#include "dbio/src/UG/drafting/dimensions/pt_datums.h"
#include "dbio/src/UG/session/ug_attr_names.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/point.h"
#include "gco/records/vertex.h"
#include "gco/records/view.h"
#include "geometry/curves/curve_eval.h"
#include "platform/nxopen/uf_drawings.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_views.h"

namespace {

bool debug() { return ug_diagnostics_on() != 0; }

// Checks the id against both the caller's count and the block's own, and treats a slot without a
// record as absent. A non-null result can therefore be dereferenced through record without another
// test.
const gco_slot* slot_at(gco_block* block, int count, int id) {
  if (!block || id < 0 || id >= count || id >= block->count) return nullptr;
  const gco_slot* s = &block->slots[id];
  return s->record ? s : nullptr;
}

// Relies on each record starting with its integer type code. Call it only on a slot that slot_at
// returned, since record is dereferenced unchecked.
int type_of(const gco_slot* s) { return *static_cast<const int*>(s->record); }

// The type test comes before the cast, so an id that names some other kind of record gives null
// instead of a misread view.
const gco::view* view_at(gco_block* block, int count, int id) {
  const gco_slot* s = slot_at(block, count, id);
  return s && type_of(s) == GCO_VIEW ? static_cast<const gco::view*>(s->record) : nullptr;
}

// Indexes without a range check, so id must already have passed view_at or view_by_number.
tag_t view_tag(gco_block* block, int id) { return static_cast<tag_t>(block->slots[id].second_id); }

// A second_id of zero or below means no usable NX object and becomes NULL_TAG. The entity index
// must come from a successful pt_datum_entity.
tag_t own_tag(gco_block* block, int entity) {
  const int t = block->slots[entity].second_id;
  return t > 0 ? static_cast<tag_t>(t) : NULL_TAG;
}

// A slot without a header counts as realm 'm', which makes create_datum_param_points use its
// coordinates as model space without mapping them.
char realm_of(gco_block* block, int entity) {
  const entity_header* h = block->slots[entity].header;
  return h ? h->realm : 'm';
}

// Reinterprets the bits, it does not convert the number: the word 1065353216 (0x3F800000) becomes
// 1.0, not 1065353216.0. The memcpy avoids the aliasing problem of a pointer cast.
float float_of(int32_t w) {
  float f = 0;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

// Tells a small integer code from a float stored in the same word. 0.5 as a float has the word
// 1056964608 and falls outside, so it is taken as a parameter. 0.0 has the word 0 and is taken as
// code 0; the words 1 and 2 would be tiny denormals and -1 a NaN, so ordinary values do not
// collide with those.
bool in_param_range(int v) { return v >= -1 && v <= 2; }

const gco::dim_datum* datum_at(const gco::dimension2* dim, int i) {
  return dim->datum ? dim->datum[i] : nullptr;
}

// The first member view whose GCO view has that number, -1 when none.
int view_by_number(gco_block* block, int count, const int* views, int nviews, int number) {
  // Entries of -1 in the view list fail the range check in slot_at, so they need no test here.
  for (int i = 0; i < nviews; ++i)
    if (const gco::view* v = view_at(block, count, views[i]); v && v->number == number)
      return views[i];
  return -1;
}

// A point created on the sheet in the current display: named, blanked, marked. NULL_TAG when
// NX refused it (reported).
tag_t sheet_point(const double p[3], bool drawing_position) {
  tag_t t = NULL_TAG;
  // Both the return code and the tag are tested, so the naming and blanking calls below never
  // receive a null tag.
  if (report_uf_error("UF_CURVE_create_point", UF_CURVE_create_point(p, &t)) != 0 || !t)
    return NULL_TAG;
  set_ent_name_ug(t);
  UF_OBJ_set_blank_status(t, 1);
  if (debug()) {
    if (drawing_position)
      progress_debug("<DIAGS> - Dwg Pt created (tag %d) at (%f, %f)\n", static_cast<int>(t), p[0],
                     p[1]);
    else
      progress_debug("<DIAGS> - Pt created (tag %d)\n", static_cast<int>(t));
  }
  set_blanked_attr_ug(t);
  return t;
}

// A datum of he_id -1 at its drawing position on the sheet view. 0, or -1 after the warning
// when the position is unset.
int drawing_position_object(const gco::dim_datum* dt, tag_t sheet_view, nx_drf_object* o) {
  // Tested before anything is created, because the two words would otherwise be read as floats
  // although they hold small codes.
  if (datum_dwg_pos_unset(dt)) {
    progress_debug("<DIM_INFO> - Warning - datum he_id = -1, but dwg pos not set\n");
    return -1;
  }
  double pos[2];
  datum_dwg_pos(dt, pos);
  o->object_tag = NULL_TAG;
  o->object_assoc_type = UF_DRF_dwg_pos;
  o->object_view_tag = sheet_view;
  o->assoc_dwg_pos[0] = pos[0];
  o->assoc_dwg_pos[1] = pos[1];
  const double p[3] = {pos[0], pos[1], 0};
  // The association, view and position are already filled at this point. If NX refuses the point
  // the function still returns 0 with a NULL_TAG object, and the callers turn that into status -1
  // while keeping the object in the count.
  o->object_tag = sheet_point(p, true);
  return 0;
}

void skipped(int i, const gco::dim_datum* dt) {
  progress_debug("<DIM_INFO> - Datum %d ignored, type %d, dim_point %d\n", i, dt->type,
                 dt->dim_point);
}

int missing_entity(const gco::dim_datum* dt) {
  progress_debug("<DIM_INFO> - Error - Unable to find datum he_id %d\n", dt->he_id);
  return -1;
}

// One datum of create_draw_view_datum_points as object n (n: the array index). 0, 1 when
// the datum is passed over, -1 after its message. *status: the last NX creation's.
int draw_view_datum(gco_block* block, int count, tag_t sheet_view, const gco::dimension2* dim,
                    int i, int n, nx_drf_object* o, int* status) {
  const gco::dim_datum* dt = datum_at(dim, i);
  if (!dt) return 1;
  const int entity = pt_datum_entity(block, count, dt);
  if (dt->type != 1 && dt->type != 2) {
    skipped(i, dt);
    return 1;
  }
  // Must come before the entity test: pt_datum_entity also returns -1 for a he_id of -1, and such
  // a datum would otherwise be reported as missing.
  if (dt->he_id == -1) {
    if (drawing_position_object(dt, sheet_view, o) != 0) return -1;
    *status = o->object_tag ? 0 : -1;
    return 0;
  }
  if (entity < 0) return missing_entity(dt);
  o->object_view_tag = sheet_view;
  // These codes tie the dimension to the entity itself, so no point is created and *status keeps
  // the value of an earlier datum. Codes 1 and 2 name the end directly. Code 0 leaves it open, so
  // the object's place decides: object 0 gets modifier 1, later ones get 2.
  if (dt->dim_point == 1 || dt->dim_point == 2 || dt->dim_point == 0) {
    o->object_tag = own_tag(block, entity);
    o->object_assoc_type = UF_DRF_end_point;
    o->object_assoc_modifier = dt->dim_point != 0 ? dt->dim_point : (n == 0 ? 1 : 2);
    return 0;
  }
  // Only -1 and float words arrive here, since 0, 1 and 2 were handled above. -1 is passed on as
  // the request for the origin.
  const double p = dt->dim_point == -1 ? -1.0 : datum_param(dt);
  pt_position_rules rules;
  // An edge is evaluated under its own id here, not replaced by its curve. The other rules keep
  // their defaults: no direct vertex coordinates, and a raw retry above 1.
  rules.edge_curve = false;
  double q[3];
  if (pt_datum_position(block, count, entity, p, rules, q) != 0) return -1;
  const tag_t t = sheet_point(q, false);
  *status = t ? 0 : -1;
  if (t) {
    o->object_tag = t;
    o->object_assoc_type = UF_DRF_dwg_pos;
    o->assoc_dwg_pos[0] = q[0];
    o->assoc_dwg_pos[1] = q[1];
  }
  return 0;
}

// Shared worker for points and lines: a null q asks for a point at p, otherwise a line from p to
// q. When creation fails, *object is left as the caller set it and *made stays NULL_TAG.
int model_object(gco_block* block, int drawing_id, const double* p, const double* q,
                 const char* creator, int index, nx_drf_object* object, tag_t* made) {
  *made = NULL_TAG;
  // Display state 1 is the model, so the curve becomes a model object instead of one belonging to
  // the sheet.
  report_uf_error("UF_DRAW_set_display_state to model", UF_DRAW_set_display_state(1));
  tag_t t = NULL_TAG;
  int s = 0;
  if (q) {
    nx_curve_line l;
    for (int k = 0; k < 3; ++k) {
      l.start_point[k] = p[k];
      l.end_point[k] = q[k];
    }
    s = report_uf_error("UF_CURVE_create_line", UF_CURVE_create_line(&l, &t));
  } else {
    s = report_uf_error("UF_CURVE_create_point", UF_CURVE_create_point(p, &t));
  }
  if (s == 0 && t != NULL_TAG) {
    set_ent_name_ug(t);
    UF_OBJ_set_blank_status(t, 1);
    if (debug()) {
      if (q) progress_debug("<DIAGS> - Datum Line %d created (tag %d)\n", index, static_cast<int>(t));
      else progress_debug("<DIAGS> - Pt created (tag %d)\n", static_cast<int>(t));
    }
    set_blanked_attr_ug(t);
    object->object_tag = t;
    object->object_assoc_type = UF_DRF_end_point;
    object->object_assoc_modifier = UF_DRF_first_end_point;
    *made = t;
  }
  // Runs whether or not the creation worked, because the display was switched away from the
  // drawing above. Its status is the one returned, so a failed creation shows only in *made.
  return reopen_dimension_drawing(block, drawing_id, creator);
}

}  // namespace

// The lookup is by name: a drawing called "Sheet1" is searched as "SHEET1@0". *sheet_view is
// NULL_TAG on each failing path.
int pt_sheet_view_ug(gco_block* block, int count, int drawing_id, tag_t* sheet_view) {
  *sheet_view = NULL_TAG;
  const gco_slot* ds = slot_at(block, count, drawing_id);
  if (!ds || type_of(ds) != GCO_DRAWING) {
    progress_error("Error - gco id %d is not a drawing\n", drawing_id);
    return -1;
  }
  const auto* d = static_cast<const gco::drawing*>(ds->record);
  std::string name = d->name ? d->name : "";
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold for non-ASCII letters.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  name += "@0";
  const int s = UF_VIEW_ask_tag_of_view_name(name.c_str(), sheet_view);
  if (s != 0 || *sheet_view == NULL_TAG) {
    char buf[NXK_TEXT_BUFSIZE];
    progress_error("Error in getting view tag for drawing view %s\n", name.c_str());
    progress_error("Error code %d, %s\n", s, uf_fail_text(s, buf));
    *sheet_view = NULL_TAG;
    return -1;
  }
  // The work view is read only for the debug line, so its outcome does not change the result.
  tag_t work = NULL_TAG;
  report_uf_error("UF_VIEW_ask_work_view", UF_VIEW_ask_work_view(&work));
  if (debug())
    progress_debug("Drawing '%s', tag %d, current work view %d\n", d->name ? d->name : "",
                   ds->second_id, static_cast<int>(work));
  return 0;
}

int pt_model_point_ug(gco_block* block, int drawing_id, const double p[3], const char* creator,
                      nx_drf_object* object, tag_t* made) {
  return model_object(block, drawing_id, p, nullptr, creator, 0, object, made);
}

int pt_model_line_ug(gco_block* block, int drawing_id, const double p[3], const double q[3],
                     const char* creator, int index, nx_drf_object* object, tag_t* made) {
  return model_object(block, drawing_id, p, q, creator, index, object, made);
}

// A linear search that translates the datum's he_id, matched against the slot's id field, into the
// slot index used by the rest of the code.
int pt_datum_entity(gco_block* block, int count, const gco::dim_datum* datum) {
  if (!datum || datum->he_id == -1) return -1;
  for (int i = 0; i < count && i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    // A slot with the right id but no record is passed over and the search goes on, so a returned
    // index always has a record.
    if (s.id != datum->he_id || !s.record) continue;
    if (debug())
      progress_debug("<DIM_INFO> - Datum heid '%d is gco id '%d', realm '%c'\n", datum->he_id, i,
                     s.header ? s.header->realm : '?');
    return i;
  }
  return -1;
}

// Points, and vertices if allowed, return stored coordinates and ignore p. Everything else is
// evaluated as a curve. The result is not mapped to another space; callers do that by realm where
// they need it.
int pt_datum_position(gco_block* block, int count, int entity, double p,
                      const pt_position_rules& rules, double out[3]) {
  const gco_slot* s = slot_at(block, count, entity);
  if (!s) return -1;
  const int type = type_of(s);
  if (type == GCO_POINT) {
    const auto* pt = static_cast<const gco::point*>(s->record);
    out[0] = pt->x, out[1] = pt->y, out[2] = pt->z;
    return 0;
  }
  // With the rule off, a vertex falls through to the curve evaluation below.
  if (type == GCO_VERTEX && rules.vertex) {
    const auto* v = static_cast<const gco::vertex*>(s->record);
    for (int k = 0; k < 3; ++k) out[k] = v->org[k];
    return 0;
  }
  int curve = entity;
  // From here on the curve index may differ from entity. It comes from the edge record, which is
  // why it is checked with slot_at again before use.
  if (type == GCO_EDGE && rules.edge_curve) curve = static_cast<const gco::edge*>(s->record)->curvid;
  // -1 is a request for the origin, not a position along the curve. The tolerance spares an exact
  // floating point comparison.
  if (std::fabs(p + 1.0) < 1e-8) {
    const gco_slot* cs = slot_at(block, count, curve);
    if (cs && type_of(cs) == GCO_CONIC) {
      const auto* c = static_cast<const gco::conic*>(cs->record);
      // The orientation is flattened row by row into the nine-element array that the UF call
      // takes. Multiplying the stored centre by it gives the point in the entity's space.
      double m[9];
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) m[3 * r + k] = c->orient[r][k];
      if (report_uf_error("UF_MTX3_vec_multiply", UF_MTX3_vec_multiply(c->vertex, m, out)) == 0)
        return 0;
      return -1;
    }
    // Curves other than conics have no centre, so the origin request becomes normalised parameter
    // 0, their start.
    p = 0.0;
  }
  int rc = slot_at(block, count, curve) ? eval_gco_curve(block, curve, 1, &p, 1, out) : -1;
  // A value above 1 cannot be a normalised parameter, so it may be a raw one: p = 2.5 is tried
  // normalised, fails, and is evaluated again as raw 2.5. A failure at p = 0.7 is final.
  if (rc != 0 && p > 1.0 && rules.raw_retry && slot_at(block, count, curve))
    rc = eval_gco_curve(block, curve, 1, &p, 0, out);
  if (rc != 0) {
    progress_debug("<DIM_INFO> - Error - Unable to eval_gco_curve at param point '%f'\n", p);
    return -1;
  }
  if (debug())
    progress_debug("<DIM_INFO> - Param '%f', Point (%f %f %f)\n", p, out[0], out[1], out[2]);
  return 0;
}

// Overwrites p in place, so a caller that still needs the drawing position must keep a copy. The
// scale is tested first because a view of scale 0 has no inverse mapping.
int pt_draw_to_model(gco_block* block, int count, int view_id, double p[3]) {
  const gco::view* v = view_at(block, count, view_id);
  if (!v || v->scale.x == 0.0) {
    progress_error("Error - view gco id %d has no scale to map drawing points through\n", view_id);
    return -1;
  }
  return draw_to_model_point(block, view_id, p);
}

// A point exactly on the border is outside: with x extents 0 to 10, x = 10 fails. A slot that
// holds no view contains nothing.
bool pt_in_view(gco_block* block, int count, int view_id, double x, double y) {
  const gco::view* v = view_at(block, count, view_id);
  if (!v) return false;
  const gco::drawing_extents& e = v->extents;
  return e.min_extent.x < x && x < e.max_extent.x && e.min_extent.y < y && y < e.max_extent.y;
}

// Valid only for a he_id of -1. For other datums the same two words hold a point code or parameter
// and a view number.
void datum_dwg_pos(const gco::dim_datum* datum, double pos[2]) {
  pos[0] = float_of(datum->dim_point);
  pos[1] = float_of(datum->picture);
}

int datum_dwg_pos_unset(const gco::dim_datum* datum) {
  if (!datum || datum->he_id != -1) return 0;
  return in_param_range(datum->dim_point) || in_param_range(datum->picture) ? 1
                                                                                             : 0;
}

double datum_param(const gco::dim_datum* datum) { return float_of(datum->dim_point); }

// A null array gives a count of 0. A count of 2 therefore also proves that the array exists, which
// create_datum_points relies on when it indexes graphics and term_symbols directly.
int count_ext_lines_and_arrows(const gco::dimension2* dim, int* n_ext, int* n_arrows) {
  *n_ext = *n_arrows = 0;
  for (int i = 0; i < dim->ngraphics && dim->graphics; ++i)
    if (const gco::graphics* g = dim->graphics[i]; g && g->type == 1 && g->sub_type == 0) ++*n_ext;
  for (int i = 0; i < dim->nsymbols && dim->term_symbols; ++i)
    if (const gco::dim2_symbol* s = dim->term_symbols[i]; s && s->type == 1) ++*n_arrows;
  return 0;
}

// Compares extents diagonals: a 3 by 4 view (5) wins over a 6 by 8 view (10). The strict
// comparison keeps the earlier of equal views, and candidates that are not views are skipped.
int select_smallest_view(gco_block* block, const int* candidates, int ncandidates) {
  int best = -1;
  double smallest = 1e20;
  for (int i = 0; i < ncandidates; ++i) {
    const gco::view* v = view_at(block, block->count, candidates[i]);
    if (!v) continue;
    const double dx = v->extents.max_extent.x - v->extents.min_extent.x;
    const double dy = v->extents.max_extent.y - v->extents.min_extent.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < smallest) {
      smallest = d;
      best = candidates[i];
    }
  }
  if (best >= 0 && debug()) {
    const gco::view* v = view_at(block, block->count, best);
    progress_debug("<DIAGS> - selected datum view gco id %d, view name '%s'\n", best,
                   v->name ? v->name : "");
  }
  return best;
}

// n advances only for a datum that was placed, so a passed-over datum leaves no gap in objects.
// Datums tied to an existing entity do not touch status, so the result is that of the last point
// created, or 0 if none was.
int create_draw_view_datum_points(gco_block* block, int count, tag_t sheet_view_tag,
                                  const gco::dimension2* dim, nx_drf_object* objects,
                                  int* filled) {
  int n = *filled;
  int status = 0;
  for (int i = 0; i < dim->ndatum && n < kPtDatumObjects; ++i) {
    nx_drf_object& o = objects[n];
    const int rc = draw_view_datum(block, count, sheet_view_tag, dim, i, n, &o, &status);
    // Leaves before *filled is stored, so the caller's count stays as it was although objects may
    // already have been written.
    if (rc < 0) return -1;
    if (rc > 0) continue;
    o.object_view_tag = sheet_view_tag;
    ++n;
  }
  *filled = n;
  return status;
}

int create_datum_points(gco_block* block, int count, int drawing_id, gco::dimension2* dim,
                        const int* views, int nviews, nx_drf_object* objects, int* filled) {
  // One float word is enough to send the whole dimension to the parameter version. This includes
  // datums with he_id -1 whose drawing position is set, because their dim_point word is a float as
  // well.
  for (int i = 0; i < dim->ndatum; ++i)
    if (const gco::dim_datum* dt = datum_at(dim, i); dt && !in_param_range(dt->dim_point))
      return create_datum_param_points(block, count, drawing_id, dim, views, nviews, objects,
                                       filled);
  int datum_view = -1;
  // Only a picture number shared by every datum gives a preferred view. A null datum or a
  // differing number leaves datum_view at -1, and the search below then relies on extents alone.
  if (dim->ndatum > 0 && datum_at(dim, 0)) {
    bool same = true;
    for (int i = 0; i < dim->ndatum; ++i)
      if (!datum_at(dim, i) || datum_at(dim, i)->picture != datum_at(dim, 0)->picture) same = false;
    if (same) datum_view = view_by_number(block, count, views, nviews, datum_at(dim, 0)->picture);
  }
  tag_t sheet = NULL_TAG;
  if (pt_sheet_view_ug(block, count, drawing_id, &sheet) != 0) return -1;
  if (nviews <= 0) return create_draw_view_datum_points(block, count, sheet, dim, objects, filled);
  int n_ext = 0, n_arrows = 0;
  count_ext_lines_and_arrows(dim, &n_ext, &n_arrows);
  // Both points must lie in the same view, because one view later maps both of them to the model.
  auto holds = [&](int v, const double pts[2][3]) {
    return pt_in_view(block, count, v, pts[0][0], pts[0][1]) &&
           pt_in_view(block, count, v, pts[1][0], pts[1][1]);
  };
  double pts[2][3] = {{0, 0, 0}, {0, 0, 0}};
  int view = -1;
  std::vector<int> candidates;
  if (n_ext == 2) {
    gco::graphics* ext[2] = {nullptr, nullptr};
    // Uses the same filter as count_ext_lines_and_arrows, so with n_ext equal to 2 both entries
    // are filled.
    for (int i = 0, k = 0; i < dim->ngraphics && k < 2; ++i)
      if (gco::graphics* g = dim->graphics[i]; g && g->type == 1 && g->sub_type == 0) ext[k++] = g;
    if (write_options.pt_assoc) {
      double st[2], en[2], len[2];
      int axis_lines = 0;
      for (int k = 0; k < 2; ++k) {
        const gco::graphics_line& l = ext[k]->dim_graphics.dim_line;
        // Only the coordinate along the line is kept: y for a vertical line, x for a horizontal
        // one, within 0.001.
        if (std::fabs(l.start.x - l.end.x) < 0.001) {
          st[k] = l.start.y, en[k] = l.end.y;
        } else if (std::fabs(l.start.y - l.end.y) < 0.001) {
          st[k] = l.start.x, en[k] = l.end.x;
        } else {
          // A slanted line is not counted, so axis_lines stays below 2 and its unset st, en and
          // len values are never read.
          continue;
        }
        len[k] = std::fabs(st[k] - en[k]);
        ++axis_lines;
      }
      // Lines of equal length are left alone, since the spacing of their ends then gives no hint
      // which side is the foot.
      if (axis_lines == 2 && std::fabs(len[0] - len[1]) > 0.001) {
        const double a = std::fabs(st[0] - st[1]), b = std::fabs(en[0] - en[1]);
        // Swaps when the ends lie farther apart than the starts. Take vertical lines at x = 0 and
        // x = 10, both starting at y = 12 and ending at y = 0 and y = 3: a = 0, b = 3, so they are
        // swapped and the starts become the uneven feet. With starts at 0 and 3 and ends at 12, a
        // = 3, b = 0 and nothing changes.
        if (b > a) {
          progress_debug("DEBUG : Flipping extension line start/end points\n");
          // The swap is made in the dimension record itself, so the points read below and later
          // readers of the record see the new direction.
          for (gco::graphics* g : ext) {
            gco::graphics_line& l = g->dim_graphics.dim_line;
            std::swap(l.start, l.end);
          }
        }
      }
    }
    for (int k = 0; k < 2; ++k) {
      pts[k][0] = ext[k]->dim_graphics.dim_line.start.x;
      pts[k][1] = ext[k]->dim_graphics.dim_line.start.y;
    }
    // The view named by the datums wins even when a smaller view also holds both points.
    if (datum_view >= 0 && holds(datum_view, pts)) {
      view = datum_view;
    } else {
      // Views can overlap, so all that hold both points are collected and the smallest is taken as
      // the closest fit.
      for (int i = 0; i < nviews; ++i)
        if (view_at(block, count, views[i]) && holds(views[i], pts)) candidates.push_back(views[i]);
      if (candidates.size() > 1)
        view = select_smallest_view(block, candidates.data(), static_cast<int>(candidates.size()));
      else if (candidates.size() == 1)
        view = candidates[0];
    }
  }
  // Also reached when two extension lines exist but no view holds their starts. The arrow
  // positions then replace those in pts.
  if (view < 0 && n_arrows == 2) {
    for (int i = 0, k = 0; i < dim->nsymbols && k < 2; ++i)
      if (const gco::dim2_symbol* s = dim->term_symbols[i]; s && s->type == 1) {
        pts[k][0] = s->position.x;
        pts[k][1] = s->position.y;
        pts[k][2] = 0;
        ++k;
      }
    if (datum_view >= 0 && holds(datum_view, pts)) {
      view = datum_view;
    } else {
      // Unlike the extension line search, this takes the first view in list order that holds both
      // arrows.
      for (int i = 0; i < nviews && view < 0; ++i)
        if (view_at(block, count, views[i]) && holds(views[i], pts)) view = views[i];
    }
  }
  if (view < 0) {
    progress_debug(
        "<DIM_INFO> - Unable to find view for extension line/arrow pos - assuming draw view\n");
    // The positions in pts are dropped here; the fallback works from the datum records instead.
    return create_draw_view_datum_points(block, count, sheet, dim, objects, filled);
  }
  int n = *filled;
  int status = 0;
  for (int k = 0; k < 2 && n < kPtDatumObjects; ++k, ++n) {
    nx_drf_object& o = objects[n];
    // Filled as a plain drawing position first. pt_model_point_ug replaces the tag, association
    // and modifier only when the point is made, so these values stand if NX refuses it.
    o.object_tag = NULL_TAG;
    o.object_assoc_type = UF_DRF_dwg_pos;
    o.assoc_dwg_pos[0] = pts[k][0];
    o.assoc_dwg_pos[1] = pts[k][1];
    o.object_assoc_modifier = 0;
    // A separate copy, because the mapping overwrites it while assoc_dwg_pos keeps the sheet
    // coordinates.
    double p[3] = {pts[k][0], pts[k][1], 0};
    if (pt_draw_to_model(block, count, view, p) != 0) return -1;
    tag_t made = NULL_TAG;
    status = pt_model_point_ug(block, drawing_id, p, "create_datum_points", &o, &made);
    o.object_view_tag = view_tag(block, view);
  }
  *filled = n;
  return status;
}

int create_datum_param_points(gco_block* block, int count, int drawing_id,
                              gco::dimension2* dim, const int* views, int nviews,
                              nx_drf_object* objects, int* filled) {
  tag_t sheet = NULL_TAG;
  if (pt_sheet_view_ug(block, count, drawing_id, &sheet) != 0) return -1;
  if (nviews <= 0) return create_draw_view_datum_points(block, count, sheet, dim, objects, filled);
  // Holds a view for each object place, not for each datum. -1 means no view, which sends that
  // object to the sheet view.
  int slot[kPtDatumObjects] = {-1, -1, -1};
  // The dimension's own picture is the default for all three places; the datum pictures below
  // replace it from the front.
  if (const int v = view_by_number(block, count, views, nviews, dim->picture_number); v >= 0)
    for (int& s : slot) s = v;
  for (int i = 0, k = 0; i < dim->ndatum && k < kPtDatumObjects; ++i) {
    const gco::dim_datum* dt = datum_at(dim, i);
    if (!dt || dt->picture == 0) continue;
    // k moves on only when a view is found. With datum pictures 0 and 5, view 5 goes into slot[0].
    if (const int v = view_by_number(block, count, views, nviews, dt->picture); v >= 0) slot[k++] = v;
  }
  if (slot[0] < 0 && slot[1] < 0) {
    progress_debug("<DIM_INFO> - Unable to find dim view - assuming draw view\n");
    return create_draw_view_datum_points(block, count, sheet, dim, objects, filled);
  }
  if (slot[0] < 0) slot[0] = slot[1];
  // One view found serves the first two objects. slot[2] is not filled in here, so without a
  // picture view a third object goes to the sheet.
  if (slot[1] < 0) slot[1] = slot[0];
  int n = *filled;
  int status = 0;
  for (int i = 0; i < dim->ndatum && n < kPtDatumObjects; ++i) {
    const gco::dim_datum* dt = datum_at(dim, i);
    if (!dt) continue;
    nx_drf_object& o = objects[n];
    // Indexed by n, so a datum that is passed over does not use up a view.
    const int view = slot[n];
    if (view < 0) {
      // No view to map through: the datum goes on the sheet view.
      const int rc = draw_view_datum(block, count, sheet, dim, i, n, &o, &status);
      if (rc < 0) return -1;
      if (rc > 0) continue;
      o.object_view_tag = sheet;
      ++n;
      continue;
    }
    const int entity = pt_datum_entity(block, count, dt);
    if (dt->type != 1 && dt->type != 2) {
      skipped(i, dt);
      continue;
    }
    // Such a datum has no entity to map through a view, so its point is made on the sheet even
    // when the place has a member view.
    if (dt->he_id == -1) {
      if (drawing_position_object(dt, sheet, &o) != 0) return -1;
      status = o.object_tag ? 0 : -1;
      ++n;
      continue;
    }
    if (entity < 0) return missing_entity(dt);
    // The existing entity is referenced directly, without a new point. Its end follows the
    // object's place, 1 for the first and 2 for later ones.
    if (dt->dim_point == 0) {
      o.object_tag = own_tag(block, entity);
      o.object_assoc_type = UF_DRF_end_point;
      o.object_view_tag = view_tag(block, view);
      o.object_assoc_modifier = n == 0 ? 1 : 2;
      ++n;
      continue;
    }
    // Codes 1 and 2 become the normalised ends 0.0 and 1.0, so here a model point is created at
    // the end, whereas draw_view_datum refers to the entity's own end.
    const double p = dt->dim_point == 1   ? 0.0
                     : dt->dim_point == 2 ? 1.0
                     : dt->dim_point == -1 ? -1.0
                                           : datum_param(dt);
    pt_position_rules rules;
    // Vertices give their coordinates directly, and edges are evaluated through their curve
    // because edge_curve keeps its default.
    rules.vertex = true;
    double q[3];
    if (pt_datum_position(block, count, entity, p, rules, q) != 0) return -1;
    // Entities of realm 'm' are already in model space, and mapping them would move the point.
    // Others have drawing coordinates and need the view's inverse mapping before a model point is
    // made.
    if (realm_of(block, entity) != 'm' && pt_draw_to_model(block, count, view, q) != 0) return -1;
    tag_t made = NULL_TAG;
    status = pt_model_point_ug(block, drawing_id, q, "create_datum_param_points", &o, &made);
    // Set after the creation because pt_model_point_ug does not fill the view.
    o.object_view_tag = view_tag(block, view);
    ++n;
  }
  *filled = n;
  return status;
}

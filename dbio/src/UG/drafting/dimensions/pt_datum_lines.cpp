/*
 * Creates the blanked helper lines and points that a point-associative dimension is measured from,
 * and describes each one in an NX datum object. Positions come from extension lines, from arrows
 * with an arc centre, or from the datums of the record. When a member view applies, drawing
 * positions are mapped into the model and the geometry is made there; otherwise it goes directly
 * on the sheet. The creators append from *filled onwards and update it only when they run to their
 * end, so after an early -1 the count does not cover entries already touched.
 */
#include <vector>

#include "dbio/src/UG/drafting/dimensions/pt_datums.h"
#include "dbio/src/UG/session/ug_attr_names.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/view.h"
#include "geometry/curves/curve_range.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"

namespace {

bool debug() { return ug_diagnostics_on() != 0; }

// The record type is read from the leading int of the record before the cast, so this works
// without a slot header. A slot holding anything but a view gives null.
const gco::view* view_at(gco_block* block, int id) {
  if (id < 0 || id >= block->count) return nullptr;
  const gco_slot& s = block->slots[id];
  if (!s.record || *static_cast<const int*>(s.record) != GCO_VIEW) return nullptr;
  return static_cast<const gco::view*>(s.record);
}

// The second id of a view slot holds its NX tag. The id is not checked here, so callers pass only
// an id that a view search has returned.
tag_t view_tag(gco_block* block, int id) { return static_cast<tag_t>(block->slots[id].second_id); }

// A second id of 0 or less means that the entity has no NX object, and it becomes NULL_TAG rather
// than a meaningless tag.
tag_t own_tag(gco_block* block, int entity) {
  const int t = block->slots[entity].second_id;
  return t > 0 ? static_cast<tag_t>(t) : NULL_TAG;
}

// An entity without a header is treated as model geometry, so its coordinates are not mapped from
// the drawing.
char realm_of(gco_block* block, int entity) {
  const entity_header* h = block->slots[entity].header;
  return h ? h->realm : 'm';
}

// Returns the view's slot id, not its index in views. If several views carry the number, the first
// one wins.
int view_by_number(gco_block* block, const int* views, int nviews, int number) {
  for (int i = 0; i < nviews; ++i)
    if (const gco::view* v = view_at(block, views[i]); v && v->number == number) return views[i];
  return -1;
}

// The first member view whose extents hold (x, y), -1 when none.
int view_holding(gco_block* block, const int* views, int nviews, double x, double y) {
  for (int i = 0; i < nviews; ++i)
    if (pt_in_view(block, block->count, views[i], x, y)) return views[i];
  return -1;
}

bool is_ext_line(const gco::graphics* g) { return g && g->type == 1 && g->sub_type == 0; }

// Starts and ends of the first two extension lines; false when the record holds fewer.
bool ext_line_ends(const gco::dimension2* dim, double s[2][3], double t[2][3]) {
  int k = 0;
  for (int i = 0; i < dim->ngraphics && dim->graphics && k < 2; ++i)
    if (const gco::graphics* g = dim->graphics[i]; is_ext_line(g)) {
      const gco::graphics_line& l = g->dim_graphics.dim_line;
      s[k][0] = l.start.x, s[k][1] = l.start.y, s[k][2] = 0;
      t[k][0] = l.end.x, t[k][1] = l.end.y, t[k][2] = 0;
      ++k;
    }
  return k == 2;
}

int arrows_of(const gco::dimension2* dim, const gco::dim2_symbol* arrows[2]) {
  int n = 0;
  // All arrows are counted, though only the first two are stored. Exactly two are required, so
  // three arrows fail just as one does.
  for (int i = 0; i < dim->nsymbols && dim->term_symbols; ++i)
    if (const gco::dim2_symbol* s = dim->term_symbols[i]; s && s->type == 1) {
      if (n < 2) arrows[n] = s;
      ++n;
    }
  if (n != 2) {
    progress_debug(
        "<DIM_INFO> - Unable to find two dimension arrows for datum line creation\n");
    return -1;
  }
  return 0;
}

int arc_centre(const gco::dimension2* dim, double c[3]) {
  // The first arc among the dimension graphics decides the centre, and later arcs are not looked
  // at.
  for (int i = 0; i < dim->ngraphics && dim->graphics; ++i)
    if (const gco::graphics* g = dim->graphics[i]; g && g->type == 0 && g->sub_type == 1) {
      c[0] = g->dim_graphics.dim_arc.origin.x;
      c[1] = g->dim_graphics.dim_arc.origin.y;
      c[2] = 0;
      return 0;
    }
  progress_debug("<DIM_INFO> - Unable to find arc origin for datum line creation\n");
  return -1;
}

void tenth_towards(const double s[3], const double t[3], double out[3]) {
  // Gives the point one tenth of the way from s to t: (0, 0) to (10, 20) yields (1, 2). The helper
  // line stays short, keeps the direction and still starts exactly at s.
  for (int k = 0; k < 3; ++k) out[k] = 0.9 * s[k] + 0.1 * t[k];
}

// A line on the sheet in the current display: named, blanked, marked.
tag_t sheet_line(const double p[3], const double q[3], int index) {
  nx_curve_line l;
  for (int k = 0; k < 3; ++k) {
    l.start_point[k] = p[k];
    l.end_point[k] = q[k];
  }
  tag_t t = NULL_TAG;
  // Naming, blanking and marking need a live object, so a refused or empty creation leaves here
  // with NULL_TAG.
  if (report_uf_error("UF_CURVE_create_line", UF_CURVE_create_line(&l, &t)) != 0) return NULL_TAG;
  if (!t) return NULL_TAG;
  set_ent_name_ug(t);
  UF_OBJ_set_blank_status(t, 1);
  if (debug()) progress_debug("<DIAGS> - Datum Line %d created (tag %d)\n", index, static_cast<int>(t));
  set_blanked_attr_ug(t);
  return t;
}

int line_failed() {
  progress_debug("<DIM_INFO> - Error - Unable to create datum line\n");
  return -1;
}

int unset_position() {
  progress_debug("<DIM_INFO> - Warning - datum he_id = -1, but dwg pos not set\n");
  return -1;
}

// A point on the sheet in the current display for a drawing position (x, y).
tag_t sheet_point(const double pos[2]) {
  const double p[3] = {pos[0], pos[1], 0};
  tag_t t = NULL_TAG;
  if (report_uf_error("UF_CURVE_create_point", UF_CURVE_create_point(p, &t)) != 0 || !t)
    return NULL_TAG;
  set_ent_name_ug(t);
  UF_OBJ_set_blank_status(t, 1);
  if (debug())
    progress_debug("<DIAGS> - Dwg Pt created (tag %d) at (%f, %f)\n", static_cast<int>(t), pos[0],
                   pos[1]);
  set_blanked_attr_ug(t);
  return t;
}

double param_of(const gco::dim_datum* dt) {
  // Translates the datum's point code into a curve parameter: 1 is the start (0.0) and 2 is the
  // end (1.0). A code of -1 is passed on as -1.0, and other codes take the parameter stored with
  // the datum.
  if (dt->dim_point == 1) return 0.0;
  if (dt->dim_point == 2) return 1.0;
  if (dt->dim_point == -1) return -1.0;
  return datum_param(dt);
}

}  // namespace

// Variant for drawings without member views. Coordinates are used as they stand in the drawing,
// with no mapping to a model, and both objects refer to the sheet view.
int create_draw_view_datum_lines(tag_t sheet_view_tag, const gco::dimension2* dim, int n_ext,
                                 nx_drf_object* objects, int* filled) {
  double s[2][3], t[2][3];
  // Extension lines are used only when the caller counted exactly two and both are found.
  // Otherwise each line runs from the arc centre towards an arrow, as for an angle shown by its
  // arc.
  if (!(n_ext == 2 && ext_line_ends(dim, s, t))) {
    const gco::dim2_symbol* arrows[2] = {nullptr, nullptr};
    if (arrows_of(dim, arrows) != 0) return -1;
    double c[3];
    if (arc_centre(dim, c) != 0) return -1;
    for (int k = 0; k < 2; ++k) {
      for (int j = 0; j < 3; ++j) s[k][j] = c[j];
      t[k][0] = arrows[k]->position.x, t[k][1] = arrows[k]->position.y, t[k][2] = 0;
    }
  }
  int n = *filled;
  for (int k = 0; k < 2 && n < kPtDatumObjects; ++k, ++n) {
    double q[3];
    tenth_towards(s[k], t[k], q);
    // On failure the function leaves before updating *filled, so a first line already made stays
    // in the part but is not counted.
    const tag_t line = sheet_line(s[k], q, n);
    if (!line) return line_failed();
    nx_drf_object& o = objects[n];
    o.object_tag = line;
    // The dimension attaches to the line's first end point, which is s[k]. The end one tenth along
    // only gives the line its direction.
    o.object_assoc_type = UF_DRF_end_point;
    o.object_assoc_modifier = UF_DRF_first_end_point;
    o.object_view_tag = sheet_view_tag;
  }
  *filled = n;
  return 0;
}

int create_datum_lines(gco_block* block, int drawing_id, const gco::dimension2* dim,
                       const int* views, int nviews, int n_ext, nx_drf_object* objects,
                       int* filled) {
  const int count = block->count;
  tag_t sheet = NULL_TAG;
  if (pt_sheet_view_ug(block, count, drawing_id, &sheet) != 0) return -1;
  // Without views there is nothing to map into, so the lines are drawn on the sheet itself.
  if (nviews <= 0) return create_draw_view_datum_lines(sheet, dim, n_ext, objects, filled);
  double s[2][3], t[2][3];
  int view = -1;
  if (n_ext == 2 && ext_line_ends(dim, s, t)) {
    // The start of the first extension line is tried before that of the second, and the first view
    // found serves both lines.
    for (int k = 0; k < 2 && view < 0; ++k) view = view_holding(block, views, nviews, s[k][0], s[k][1]);
    if (view < 0) {
      progress_debug("<DIM_INFO> - Unable to find view for extension line ends\n");
      return -1;
    }
  } else {
    const gco::dim2_symbol* arrows[2] = {nullptr, nullptr};
    if (arrows_of(dim, arrows) != 0) return -1;
    // The arrows choose the view here, not the arc centre, which may lie outside the extents of
    // every view.
    for (int k = 0; k < 2 && view < 0; ++k)
      view = view_holding(block, views, nviews, arrows[k]->position.x, arrows[k]->position.y);
    if (view < 0) {
      progress_debug("<DIM_INFO> - Unable to find view for arrow position\n");
      return -1;
    }
    double c[3];
    if (arc_centre(dim, c) != 0) return -1;
    for (int k = 0; k < 2; ++k) {
      for (int j = 0; j < 3; ++j) s[k][j] = c[j];
      t[k][0] = arrows[k]->position.x, t[k][1] = arrows[k]->position.y, t[k][2] = 0;
    }
  }
  int n = *filled;
  int status = 0;
  for (int k = 0; k < 2 && n < kPtDatumObjects; ++k, ++n) {
    // The mapping changes its point in place, so it works on copies. p2 is computed first, while
    // both ends are still drawing coordinates.
    double p1[3] = {s[k][0], s[k][1], s[k][2]}, p2[3];
    tenth_towards(s[k], t[k], p2);
    if (pt_draw_to_model(block, count, view, p1) != 0 ||
        pt_draw_to_model(block, count, view, p2) != 0)
      return -1;
    nx_drf_object& o = objects[n];
    tag_t made = NULL_TAG;
    // The drawing comes back before a failure is reported: the fallback must land on it.
    status = pt_model_line_ug(block, drawing_id, p1, p2, "create_datum_lines", n, &o, &made);
    // The tag decides whether the line exists. The status is kept separately, and after the loop
    // the caller receives that of the last line made.
    if (!made) return line_failed();
    o.object_view_tag = view_tag(block, view);
  }
  *filled = n;
  return status;
}

// Object order matters: the line goes in first and the point second, because the perpendicular
// create call checks its first object as the line. The third datum names the line, and the point
// comes from one of the other two.
int create_datums_for_perp_dim(gco_block* block, int count, int drawing_id,
                               const gco::dimension2* dim, const int* views, int nviews,
                               nx_drf_object* objects, int* filled) {
  if (dim->ndatum != 3 || !dim->datum || !dim->datum[0] || !dim->datum[1] || !dim->datum[2]) {
    progress_debug("<DIM_INFO> - Error - 3 datums required for perp dim datum creation\n");
    return -1;
  }
  tag_t sheet = NULL_TAG;
  if (pt_sheet_view_ug(block, count, drawing_id, &sheet) != 0) return -1;
  // The view is sought by the dimension's picture number, then by those of the first and second
  // datum. Finding none is no error here: the objects are then tied to the sheet view.
  int view = view_by_number(block, views, nviews, dim->picture_number);
  if (view < 0) {
    progress_debug("<DIM_INFO> - Unable to find view matching dimension picture_number\n");
    view = view_by_number(block, views, nviews, dim->datum[0]->picture);
    if (view < 0) view = view_by_number(block, views, nviews, dim->datum[1]->picture);
  }
  const gco::dim_datum* line_datum = dim->datum[2];
  if (line_datum->type != 3) {
    progress_debug("<DIM_INFO> - 3rd datum must be a line for perp dim creation\n");
    return -1;
  }
  const int line_entity = pt_datum_entity(block, count, line_datum);
  if (line_entity < 0) {
    progress_debug("<DIM_INFO> - Error - Unable to find datum he_id %d\n", line_datum->he_id);
    return -1;
  }
  int n = *filled;
  // Both entries must fit, so room is checked before any geometry is created.
  if (n + 2 > kPtDatumObjects) return -1;
  int status = 0;
  nx_drf_object& lo = objects[n];
  // A line that lives on the drawing cannot serve a model view directly. Its ends are mapped back
  // and a helper line is made in the model; ends holds the start in elements 0 to 2 and the end in
  // 3 to 5.
  if (realm_of(block, line_entity) == 'd' && view >= 0) {
    double ends[6];
    if (curve_end_points_by_id(block, line_entity, ends) != 0) {
      progress_debug("<DIM_INFO> - Error - Unable to eval_gco_curve_ends\n");
      return -1;
    }
    if (pt_draw_to_model(block, count, view, ends) != 0 ||
        pt_draw_to_model(block, count, view, ends + 3) != 0)
      return -1;
    tag_t made = NULL_TAG;
    status = pt_model_line_ug(block, drawing_id, ends, ends + 3, "create_datums_for_perp_dim", n,
                              &lo, &made);
    if (!made) return line_failed();
    lo.object_view_tag = view_tag(block, view);
  } else {
    // No helper line is needed here, as the entity's own NX object is used. It is tied to the
    // member view only if it is model geometry and a view was found, otherwise to the sheet.
    lo.object_tag = own_tag(block, line_entity);
    lo.object_assoc_type = UF_DRF_end_point;
    lo.object_assoc_modifier = UF_DRF_first_end_point;
    lo.object_view_tag =
        realm_of(block, line_entity) != 'd' && view >= 0 ? view_tag(block, view) : sheet;
  }
  ++n;
  int pi = -1;
  // Takes the first of the two datums that is not on the line itself. With ids 7, 12 and a line id
  // of 7, index 1 is chosen; if both match the line, there is no point to measure to.
  for (int i = 0; i < 2 && pi < 0; ++i)
    if (dim->datum[i]->he_id != line_datum->he_id) pi = i;
  if (pi < 0) {
    progress_debug("<DIM_INFO> - Neither 1st or 2nd datum he_id match 3rd\n");
    return -1;
  }
  const gco::dim_datum* dt = dim->datum[pi];
  if (dt->type != 1 && dt->type != 2) {
    progress_debug("<DIM_INFO> - Error - datum %d does not have a valid parameter point\n", pi);
    return -1;
  }
  if (dt->dim_point == 0) {
    progress_debug("<DIM_INFO> - Datum dim_point '%d' - type unknown\n", dt->dim_point);
    return -1;
  }
  const double p = param_of(dt);
  const int entity = pt_datum_entity(block, count, dt);
  double q[3] = {0, 0, 0};
  if (entity < 0) {
    progress_debug("<DIM_INFO> - Error - Unable to find datum he_id %d\n", dt->he_id);
    // An id of -1 says that the datum is a stored drawing position and not an entity, so a failed
    // lookup is expected. Any other id that cannot be found ends the attempt.
    if (dt->he_id != -1) return -1;
    progress_debug("<DIM_INFO> - assuming drawing position for datum\n");
  } else {
    pt_position_rules rules;
    // Turned off for perpendicular dimensions only; the ordinate creator below passes the default
    // rules.
    rules.raw_retry = false;
    if (pt_datum_position(block, count, entity, p, rules, q) != 0) return -1;
  }
  nx_drf_object& po = objects[n];
  if (dt->he_id == -1) {
    // The stored position is used only after this test, so an unset one never becomes a helper
    // point.
    if (datum_dwg_pos_unset(dt)) return unset_position();
    double pos[2];
    datum_dwg_pos(dt, pos);
    po.object_tag = NULL_TAG;
    po.object_assoc_type = UF_DRF_dwg_pos;
    po.object_view_tag = sheet;
    po.assoc_dwg_pos[0] = pos[0];
    po.assoc_dwg_pos[1] = pos[1];
    po.object_tag = sheet_point(pos);
    status = po.object_tag ? 0 : -1;
  } else if (view < 0) {
    // With no view to map through, the evaluated position is taken as a sheet position and the
    // point is made there.
    const double pos[2] = {q[0], q[1]};
    po.object_tag = sheet_point(pos);
    status = po.object_tag ? 0 : -1;
    po.object_assoc_type = UF_DRF_dwg_pos;
    po.assoc_dwg_pos[0] = q[0];
    po.assoc_dwg_pos[1] = q[1];
    po.object_view_tag = sheet;
  } else {
    // Only drawing geometry needs mapping, since a position evaluated on a model entity is already
    // in model coordinates.
    if (realm_of(block, entity) == 'd' && pt_draw_to_model(block, count, view, q) != 0) return -1;
    tag_t made = NULL_TAG;
    status = pt_model_point_ug(block, drawing_id, q, "create_datums_for_perp_dim", &po, &made);
    if (made) po.object_view_tag = view_tag(block, view);
  }
  ++n;
  *filled = n;
  return status;
}

// Unlike the perpendicular case, a view matching the dimension's picture number is required, with
// no fallback to the datums' views or the sheet. Objects are filled in datum order.
int create_datums_for_ordinate_dim(gco_block* block, int count, int drawing_id,
                                   const gco::dimension2* dim, const int* views, int nviews,
                                   nx_drf_object* objects, int* filled) {
  tag_t sheet = NULL_TAG;
  if (pt_sheet_view_ug(block, count, drawing_id, &sheet) != 0) return -1;
  const int view = view_by_number(block, views, nviews, dim->picture_number);
  if (view < 0) {
    progress_debug("<DIM_INFO> - Unable to find view for extension line ends\n");
    return -1;
  }
  const tag_t vtag = view_tag(block, view);
  int n = *filled;
  int status = 0;
  for (int i = 0; i < dim->ndatum && dim->datum && n < kPtDatumObjects; ++i) {
    const gco::dim_datum* dt = dim->datum[i];
    if (!dt) continue;
    const int entity = pt_datum_entity(block, count, dt);
    // Accepted are types 1 and 2, and type 5 with a point code of -1. Ignored datums use no entry,
    // so types 1, 3, 2 fill objects 0 and 1 without a gap.
    if (dt->type != 1 && dt->type != 2 && !(dt->type == 5 && dt->dim_point == -1)) {
      progress_debug("<DIM_INFO> - Datum %d ignored, type %d, dim_point %d\n", i, dt->type,
                     dt->dim_point);
      continue;
    }
    nx_drf_object& o = objects[n];
    if (dt->he_id == -1) {
      if (datum_dwg_pos_unset(dt)) return unset_position();
      double pos[2];
      datum_dwg_pos(dt, pos);
      o.object_tag = NULL_TAG;
      o.object_view_tag = sheet;
      double p[3] = {pos[0], pos[1], 0};
      // The stored position is in drawing coordinates, while the helper point is made in the
      // model, so it has to be mapped first.
      if (pt_draw_to_model(block, count, view, p) != 0) return -1;
      tag_t made = NULL_TAG;
      status = pt_model_point_ug(block, drawing_id, p, "create_datums_for_ordinate_dim", &o, &made);
      ++n;
      continue;
    }
    if (entity < 0) {
      progress_debug("<DIM_INFO> - Error - Unable to find datum he_id %d\n", dt->he_id);
      return -1;
    }
    // A point code of 0 refers to the entity as a whole: its own NX object is used and no helper
    // point is made. The modifier is 1 for the first entry and 2 for later ones.
    if (dt->dim_point == 0) {
      o.object_tag = own_tag(block, entity);
      o.object_assoc_type = UF_DRF_end_point;
      o.object_view_tag = vtag;
      o.object_assoc_modifier = n == 0 ? 1 : 2;
      ++n;
      continue;
    }
    double q[3];
    if (pt_datum_position(block, count, entity, param_of(dt), pt_position_rules{}, q) != 0)
      return -1;
    // The position rules may return drawing coordinates for an entity outside the model realm, and
    // those have to be mapped before the point is created.
    if (realm_of(block, entity) != 'm' && pt_draw_to_model(block, count, view, q) != 0) return -1;
    tag_t made = NULL_TAG;
    status = pt_model_point_ug(block, drawing_id, q, "create_datums_for_ordinate_dim", &o, &made);
    o.object_view_tag = vtag;
    ++n;
  }
  *filled = n;
  // In KWQ mode the first two objects must share a view, so the first takes over the second's tag.
  // This can differ when one datum was a drawing position and the other an entity.
  if (read_options.kwq && n > 1 && objects[0].object_view_tag != objects[1].object_view_tag) {
    objects[0].object_view_tag = objects[1].object_view_tag;
    if (debug()) progress_debug("<DIAGS> - datum[0] and datum[1] - view tags aligned\n");
  }
  return status;
}

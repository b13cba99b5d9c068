/*
 * Creates an NX angular dimension between two datums by trial. Each datum is first made a straight
 * NX object, if need be by drawing a blanked line in its place, and the text origin may be pulled
 * towards the dimension arc. Up to eight arrangements of the two datums are then tried: NX makes a
 * dimension, check_created_angular_dim judges it against the source record, and the best one so
 * far is held while rejected ones are deleted. The datum objects and the origin are the caller's
 * and are changed in place, so the tries must be built after those changes.
 */
#include "dbio/src/UG/drafting/dimensions/dim_angular.h"

#include <cmath>
#include <cstdlib>

#include "dbio/src/UG/drafting/dimensions/dim_checks.h"
#include "dbio/src/UG/session/ug_attr_names.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/graphics.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "geometry/curves/curve_edit.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Swaps 1 and 2. Any other value becomes 1, so flipping twice restores only 1 and 2.
int flip(int m) { return m == 1 ? 2 : 1; }

// Null for an id out of range, an empty slot or a slot without a record, so callers need just one
// test before reading the type.
const gco_slot* slot_at(gco_block* block, int id) {
  if (id < 0 || id >= block->count) return nullptr;
  const gco_slot* s = &block->slots[id];
  return s->id >= 0 && s->record ? s : nullptr;
}
// Relies on every record starting with its int type; the slot must come from a successful slot_at.
int type_of(const gco_slot* s) { return *static_cast<const int*>(s->record); }

// Two points of the datum entity: a string's first two points or a straightened pcurve's.
int line_points(gco_block* block, int id, double tol, double pts[6]) {
  const gco_slot* s = slot_at(block, id);
  if (!s) return -1;
  if (type_of(s) == GCO_STRING) {
    const auto* str = static_cast<const gco::string*>(s->record);
    if (str->nsections < 1 || str->sections[0].npoints < 2) return -1;
    // Points lie as consecutive x, y, z, so six values are two points; further points of a longer
    // string are ignored.
    for (int k = 0; k < 6; ++k) pts[k] = str->sections[0].points[k];
    return 0;
  }
  if (type_of(s) == GCO_PCURVE) {
    gco::string* line = nullptr;
    if (pcurve_to_line(static_cast<gco::pcurve*>(s->record), tol, &line) != 0 || !line) return -1;
    for (int k = 0; k < 6; ++k) pts[k] = line->sections[0].points[k];
    // The string made by pcurve_to_line belongs to this function and is freed once its two points
    // are copied.
    free_string(&line);
    return 0;
  }
  return -1;
}

// Makes the object's datum a straight NX object. 0, or -1 (nothing usable).
int straighten_datum(gco_block* block, int datum_id, double tol, nx_drf_object* o, int index) {
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(o->object_tag, &type, &subtype);
  if (ug_diagnostics_on()) {
    progress_debug("<DIM_INFO> - Datum object[%d] - type = %d, subtype = %d\n", index, type,
                   subtype);
    print_datum_object_ug(o);
  }
  if (type == 3) return 0;  // an NX line
  // The datum id names the curve itself unless the NX object turns out to be an edge; then the
  // curve comes from the edge record.
  int entity = datum_id;
  if (subtype == 3) {
    int edge_type = 0;
    UF_MODL_ask_edge_type(o->object_tag, &edge_type);
    if (ug_diagnostics_on())
      progress_debug("<DIM_INFO> - Datum edge '%d' is of UG type '%d'\n",
                     static_cast<int>(o->object_tag), edge_type);
    // An edge of this type is used as it stands; for others the id must lead to an edge record,
    // whose curvid gives the geometry to straighten.
    if (edge_type == 3001) return 0;
    const gco_slot* e = slot_at(block, datum_id);
    if (!e || type_of(e) != GCO_EDGE) return -1;
    entity = static_cast<const gco::edge*>(e->record)->curvid;
  }
  double pts[6];
  if (line_points(block, entity, tol, pts) != 0) return -1;
  nx_curve_line l;
  for (int k = 0; k < 3; ++k) {
    l.start_point[k] = pts[k];
    l.end_point[k] = pts[3 + k];
  }
  tag_t line = NULL_TAG;
  const int status = UF_CURVE_create_line(&l, &line);
  if (status) {
    report_uf_error("UF_CURVE_create_line", status);
    progress_error("Error attempting to create angular dimension\n");
    progress_error("      datums must be lines or straight solid edges\n");
    return -1;
  }
  progress_info("Line %d created for ang dim datum\n", static_cast<int>(line));
  // The helper line stays in the part as the dimension's datum, so it is hidden. A failure here is
  // reported but does not stop the dimension.
  if (int s = UF_OBJ_set_blank_status(line, 1)) report_uf_error("UF_OBJ_set_blank_status", s);
  set_blanked_attr_ug(line);
  set_ent_name_ug(line);
  // Only the tag is replaced; the view, association type and end modifier still apply to the new
  // line.
  o->object_tag = line;
  return 0;
}

// The text in why takes the place of the function name in the error report; a failed deletion is
// reported and otherwise ignored.
void delete_dim(tag_t t, const char* why) {
  if (int s = UF_OBJ_delete_object(t)) report_uf_error(why, s);
}

}  // namespace

// Two datum orders times four modifier combinations, the given arrangement first. With modifiers 1
// and 2, try 0 is (t0,1,t1,2), try 1 is (t1,2,t0,1) and try 2 is (t0,1,t1,1). The order matters
// because the search stops at the first dimension that passes the check.
void build_angular_datum_tries(datum_try tries[8], const nx_drf_object* objects) {
  const tag_t t0 = objects[0].object_tag, t1 = objects[1].object_tag;
  const int m0 = objects[0].object_assoc_modifier, m1 = objects[1].object_assoc_modifier;
  const datum_try all[8] = {{t0, m0, t1, m1},       {t1, m1, t0, m0},
                            {t0, m0, t1, flip(m1)}, {t0, flip(m0), t1, m1},
                            {t0, flip(m0), t1, flip(m1)}, {t1, flip(m1), t0, m0},
                            {t1, flip(m1), t0, flip(m0)}, {t1, m1, t0, flip(m0)}};
  for (int i = 0; i < 8; ++i) tries[i] = all[i];
}

// The view tag and association type stay with the position and do not follow a swapped tag, so a
// swap keeps its meaning only when both objects agree in them.
void apply_datum_try(int i, const datum_try* tries, nx_drf_object* object0,
                     nx_drf_object* object1) {
  object0->object_tag = tries[i].tag0;
  object0->object_assoc_modifier = tries[i].mod0;
  object1->object_tag = tries[i].tag1;
  object1->object_assoc_modifier = tries[i].mod1;
}

void print_datum_object_ug(const nx_drf_object* o) {
  progress_debug("<DATUM INFO> - object.object_tag = %d\n", static_cast<int>(o->object_tag));
  progress_debug("<DATUM INFO> - object.object_view_tag = %d\n",
                 static_cast<int>(o->object_view_tag));
  progress_debug("<DATUM INFO> - object.object_assoc_type = %d\n", o->object_assoc_type);
  progress_debug("<DATUM INFO> - object.object_assoc_modifier = %d\n", o->object_assoc_modifier);
  progress_debug("<DATUM INFO> - object.object2_tag = %d\n", static_cast<int>(o->object2_tag));
  if (o->object_assoc_type == UF_DRF_dwg_pos)
    progress_debug("<DATUM INFO> - object.assoc_dwg_pos = %f %f\n", o->assoc_dwg_pos[0],
                   o->assoc_dwg_pos[1]);
}

// Uses the first arc graphic for centre and radius. Without one, or with a negative radius,
// neither output is written, so the caller must preset the distance.
void adjust_angular_text_origin(const gco::dimension2* dim, double origin[3],
                                double* out_text_distance) {
  const gco::graphics* arc = nullptr;
  bool leader = false;
  for (int i = 0; i < dim->ngraphics; ++i) {
    const gco::graphics* g = dim->graphics[i];
    if (!g) continue;
    if (!arc && g->type == 0 && g->sub_type == 1) arc = g;
    if (g->type == 2) leader = true;
  }
  if (!arc || arc->dim_graphics.dim_arc.radius < 0.0) return;
  const double cx = arc->dim_graphics.dim_arc.origin.x, cy = arc->dim_graphics.dim_arc.origin.y;
  const double r = arc->dim_graphics.dim_arc.radius;
  double dist = std::hypot(origin[0] - cx, origin[1] - cy);
  const bool debug = ug_diagnostics_on() != 0;
  if (debug) {
    progress_debug("<DIM_INFO> - Text origin = %f %f\n", origin[0], origin[1]);
    progress_debug("<DIM_INFO> -  Arc origin = %f %f\n", cx, cy);
    progress_debug("<DIM_INFO> -  Arc radius = %f\n", r);
    progress_debug("<DIM_INFO> -  Text dist  = %f\n", dist);
  }
  *out_text_distance = dist;
  // Text is moved only if there is a leader graphic and the text is more than a tenth of the
  // radius off the arc. The test on dist also prevents a division by zero below.
  if (!leader || std::fabs(r - dist) <= 0.1 * r || dist <= 0.0) return;
  // Halves the gap to the arc along the same ray from the centre. With centre (0,0), radius 10 and
  // text at (16,0), the gap 6 exceeds 1, the target is 13 and the text goes to (13,0).
  const double target = (r + dist) / 2.0;
  origin[0] = cx + (origin[0] - cx) * target / dist;
  origin[1] = cy + (origin[1] - cy) * target / dist;
  dist = std::hypot(origin[0] - cx, origin[1] - cy);
  *out_text_distance = dist;
  if (debug) {
    progress_debug("<DIM_INFO> - New text origin = %f %f\n", origin[0], origin[1]);
    progress_debug("<DIM_INFO> - New Text dist  = %f\n", dist);
  }
}

int create_angular_dimension2_ug(gco_block* block, const gco::dimension2* dim, int drawing,
                                 int value_index, double origin[3], const nx_drf_text* text,
                                 const int* datum_ids, nx_drf_object* objects, tag_t* out_tag) {
  *out_tag = NULL_TAG;
  const bool debug = ug_diagnostics_on() != 0;
  double view_offset[2] = {0, 0};
  // The offset is the drawing's minimum corner, handed to the check; it stays zero when the slot
  // holds no drawing.
  if (const gco_slot* ds = slot_at(block, drawing); ds && type_of(ds) == GCO_DRAWING) {
    const auto* d = static_cast<const gco::drawing*>(ds->record);
    view_offset[0] = d->extents.min_extent.x;
    view_offset[1] = d->extents.min_extent.y;
  }
  double tol = 0.01;
  if (const char* s = std::getenv("QVL_SIMPLIFY_TOL")) {
    tol = std::atof(s);
    if (debug) progress_debug("<DIM_INFO> - User supplied curve to string tol = %f\n", tol);
  }
  // Applies to the default and the environment value alike: with a units factor of 2, 0.01 becomes
  // 0.005.
  tol /= ug_units_factor();
  const double value =
      value_index >= 0 && value_index < dim->nvals && dim->value ? dim->value[value_index] : 0.0;
  // The value is in radians. 3.5 is about 200.5 degrees and gives kind 2; exactly 180 degrees, or
  // a missing value taken as 0, gives kind 1.
  const int kind = value * 180.0 / kPi > 180.0 ? 2 : 1;
  for (int i = 0; i < 2; ++i)
    if (straighten_datum(block, datum_ids[i], tol, &objects[i], i) != 0) return -1;
  const bool end_points = objects[0].object_assoc_type == UF_DRF_end_point &&
                          objects[1].object_assoc_type == UF_DRF_end_point;
  // Two end points with the same modifier are made to differ before the tries are built: 1 and 1
  // become 2 and 1.
  if (end_points && objects[0].object_assoc_modifier == objects[1].object_assoc_modifier) {
    const int m = objects[0].object_assoc_modifier;
    if (m == 1 || m == 2) objects[0].object_assoc_modifier = flip(m);
    else if (debug)
      progress_debug("<DIM_INFO> - object_assoc_modifier for angular dim is %d\n", m);
  }
  // Only with equal views and end-point association on both sides are the datums interchangeable,
  // which lets the search go on after a failed check.
  const bool same_ends = end_points && objects[0].object_view_tag == objects[1].object_view_tag;
  double text_distance = 0.0;
  adjust_angular_text_origin(dim, origin, &text_distance);
  // Fresh structures carry the view and association type per position; each try fills in just the
  // tags and modifiers.
  nx_drf_object a, b;
  UF_DRF_init_object_structure(&a);
  UF_DRF_init_object_structure(&b);
  a.object_view_tag = objects[0].object_view_tag;
  a.object_assoc_type = objects[0].object_assoc_type;
  b.object_view_tag = objects[1].object_view_tag;
  b.object_assoc_type = objects[1].object_assoc_type;
  datum_try tries[8];
  build_angular_datum_tries(tries, objects);
  tag_t current = NULL_TAG;   // the dimension kept so far
  int current_code = -1;
  double best = 1e20;
  int status = 0;
  for (int i = 0; i < 8; ++i) {
    apply_datum_try(i, tries, &a, &b);
    tag_t made = NULL_TAG;
    status = UF_DRF_create_angular_dim(kind, &a, &b, text, origin, &made);
    // An arrangement NX refuses leaves nothing to delete, so the next one is tried.
    if (status != 0 || made == NULL_TAG) continue;
    double measure = 0.0;
    const int code = check_created_angular_dim(dim, made, text_distance, view_offset, &measure);
    if (debug) progress_debug("<DIM_INFO> - return code %d from check_created_angular_dim\n", code);
    if (code == 0) {
      if (current) delete_dim(current, "deleting incorrect ang_dim");
      current = made;
      current_code = 0;
      break;
    }
    // Here the first dimension that is created but fails the check ends the search, and the
    // function returns -1.
    if (!same_ends) {
      if (debug) {
        progress_debug("<DIM_INFO> - Angular dim checking failed\n");
        progress_debug("<DIM_INFO> - Attempting non_assoc\n");
      }
      delete_dim(made, "deleting incorrect angular_dim");
      if (current) delete_dim(current, "deleting incorrect ang_dim");
      current = NULL_TAG;
      break;
    }
    // Code 1 is never kept; other codes compete on the measure, and a tie keeps the earlier one.
    // Measures 0.4, 0.6, 0.2 keep the first, delete the second, then replace the first with the
    // third. At most one dimension is thus held between tries.
    if (code == 1 || measure >= best) {
      delete_dim(made, "deleting incorrect angular_dim");
      continue;
    }
    if (current) delete_dim(current, "deleting incorrect ang_dim");
    current = made;
    current_code = code;
    best = measure;
  }
  if (!current) return -1;
  // The best candidate still failed the check. It is kept only if the kwq option and the
  // environment variable are both set; otherwise it is deleted and the caller gets -1 with a null
  // tag.
  if (current_code != 0) {
    if (read_options.kwq && std::getenv("QVL_IGNORE_ANGDIM_TOL")) {
      if (debug)
        progress_debug("<DIM_INFO> - Accepting Angular dim ENT%d outside tol\n",
                       static_cast<int>(current));
    } else {
      delete_dim(current, "deleting incorrect ang_dim");
      return -1;
    }
  }
  *out_tag = current;
  return status;
}

/*
 * Prepares the datums of a dimension before NX is asked to create it: it sorts linear dimensions
 * by their datums, turns curves into arcs that have a centre, and replaces drawing datums by model
 * points. New geometry for model datums is made with the display switched to the model, after
 * which reopen_dimension_drawing brings the drawing back; an exit that skipped this would leave
 * the session in the wrong display state. Helper objects are named and blanked, and the caller's
 * nx_drf_object is then pointed at them.
 */
#include "dbio/src/UG/drafting/dimensions/dim_datums.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/dim_views.h"
#include "dbio/src/UG/session/ug_attr_names.h"
#include "dbio/src/UG/entities/ug_curves.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/graphics.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/drafting/drawing_scale.h"
#include "geometry/surfaces/surface_projection.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_drawings.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_views.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives null for an index out of range, a slot with a negative id or a slot without a record, so
// callers need a single test before using the record.
const gco_slot* slot_at(gco_block* block, int slot_count, int index) {
  if (index < 0 || index >= slot_count || index >= block->count) return nullptr;
  const gco_slot* s = &block->slots[index];
  return s->id >= 0 && s->record ? s : nullptr;
}
// Reads the type from the first int of the record, so the slot must have a record; slot_at ensures
// that.
int type_of(const gco_slot* s) { return *static_cast<const int*>(s->record); }

// 1 when the edge end lies the first value from the face's surface.
bool edge_face_distance_fits(gco_block* block, int slot_count, const gco::dimension2* dim,
                             const gco::dim_datum* edge_datum, int face_id) {
  if (dim->nvals <= 0 || !dim->value) return false;
  const gco_slot* e = slot_at(block, slot_count, edge_datum->he_id);
  const gco_slot* f = slot_at(block, slot_count, face_id);
  if (!e || !f) return false;
  double ends[6];
  if (curve_end_points_by_id(block, static_cast<const gco::edge*>(e->record)->curvid, ends) != 0)
    return false;
  // dim_point 1 means the first end of the edge's curve; any other value takes the second.
  const double* p = edge_datum->dim_point == 1 ? ends : ends + 3;
  double result[9] = {}, uv[2] = {0, 0};
  if (project_point_to_surface(p, block, static_cast<const gco::face*>(f->record)->surfid, 0.01, 0,
                               0, result, uv) != 0)
    return false;
  const double d = std::sqrt((p[0] - result[0]) * (p[0] - result[0]) +
                             (p[1] - result[1]) * (p[1] - result[1]) +
                             (p[2] - result[2]) * (p[2] - result[2]));
  // The distance from the end to its projection has no sign, so the side of the face does not
  // matter. With a value of 25, an end 25.0005 away fits and one 25.002 away does not.
  return std::fabs(d - dim->value[0]) < 0.001;
}

}  // namespace

// Returns 1 when the line is perpendicular to the dimension's angle, 2 when it is not, 0 when the
// slots or the string do not suit the test, and -1 when no direction can be found.
int check_line_datum_direction(gco_block* block, int slot_count, int gco_id, int line_id) {
  const gco_slot* ds = slot_at(block, slot_count, gco_id);
  const gco_slot* ls = slot_at(block, slot_count, line_id);
  if (!ds || !ls || type_of(ls) != GCO_STRING) return 0;
  const auto* dim = static_cast<const gco::dimension2*>(ds->record);
  const auto* line = static_cast<const gco::string*>(ls->record);
  if (line->nsections != 1 || line->sections[0].npoints != 2) return 0;
  const bool debug = ug_diagnostics_on() != 0;
  double pts[6];
  // The ends are copied because the mapping below works in place and the string record must keep
  // its model coordinates.
  for (int k = 0; k < 6; ++k) pts[k] = line->sections[0].points[k];
  if (ls->header && ls->header->realm == 'm') {
    if (debug)
      progress_debug("<DIM_INFO> - Mapping Model datum string ends thru view pic %d\n",
                     dim->picture_number);
    if (debug)
      progress_debug("<DIM_INFO> - Model datum string ends (%f %f %f) (%f %f %f)\n", pts[0],
                     pts[1], pts[2], pts[3], pts[4], pts[5]);
    model_point_to_drawing(block, slot_count, dim->picture_number, pts);
    model_point_to_drawing(block, slot_count, dim->picture_number, pts + 3);
    if (debug)
      progress_debug("<DIM_INFO> - Mapped datum string ends (%f %f %f) (%f %f %f)\n", pts[0],
                     pts[1], pts[2], pts[3], pts[4], pts[5]);
  }
  // the mapped ends as a local two-point string: nothing is added to the block
  gco::string_section sec;
  sec.npoints = 2;
  sec.points = pts;
  gco::string temp;
  temp.nsections = 1;
  temp.sections = &sec;
  double ends[6], d[3];
  const int status = get_line_direction(&temp, ends, d);
  // pts and sec belong to this function's stack, so the pointers are taken back before temp and
  // sec go out of scope. This comes ahead of the status test so that the failing exit is covered
  // too.
  temp.sections = nullptr;
  temp.nsections = 0;
  sec.points = nullptr;
  if (status != 0) return -1;
  const double a = dim->dim_angle * kPi / 180.0;
  // The dimension angle is in degrees and becomes a unit vector. At angle 0, a vertical line (0,
  // 1) gives 0 and returns 1, while a horizontal line (1, 0) gives 1 and returns 2.
  const double p = d[0] * std::cos(a) + d[1] * std::sin(a);
  if (debug)
    progress_debug("<DIM_INFO> - line dir %f %f %f, dim angle %f, dot %f\n", d[0], d[1], d[2],
                   dim->dim_angle, p);
  return std::fabs(p) < 1e-4 ? 1 : 2;
}

// Starts from a kind given by dim_type alone, then refines it for dim_type 0 with sub_type 3 by
// looking at the datums. Returns 0 for a slot that is not a dimension or a type not handled here.
int classify_linear_datums(gco_block* block, int slot_count, int gco_id) {
  const gco_slot* ds = slot_at(block, slot_count, gco_id);
  if (!ds || type_of(ds) != GCO_DIMENSION2) return 0;
  const auto* dim = static_cast<const gco::dimension2*>(ds->record);
  int kind = 0;
  if (dim->dim_type == 2) kind = 2;
  else if (dim->dim_type == 8) kind = 5;
  else if (dim->dim_type == 0 && dim->sub_type >= 0 && dim->sub_type <= 5) kind = 1;
  if (dim->dim_type == 0 && dim->sub_type == 3 && dim->datum) {
    if (dim->ndatum == 3) {
      const gco::dim_datum* l = dim->datum[2];
      kind = 4;
      // Three datums mean kind 4 unless the third is of type 3, refers to the same entity as one
      // of the first two, and is a straight string perpendicular to the dimension angle; then the
      // kind is 3.
      if ((l->he_id == dim->datum[0]->he_id || l->he_id == dim->datum[1]->he_id) && l->type == 3) {
        int found = -1;
        for (int i = 0; i < slot_count && i < block->count; ++i)
          if (block->slots[i].id == l->he_id && block->slots[i].record) {
            // The slot index is kept, not the id, because check_line_datum_direction looks its
            // line up by index.
            found = i;
            break;
          }
        if (found >= 0) {
          const int t = type_of(&block->slots[found]);
          if (t == GCO_STRING) {
            if (check_line_datum_direction(block, slot_count, gco_id, found) == 1) kind = 3;
          } else if (ug_diagnostics_on()) {
            progress_debug("<DIM_INFO> - Line datum (gco id %d) is type '%d', not a string\n",
                           found, t);
          }
        }
      }
    } else if (dim->ndatum == 2) {
      const gco::dim_datum* a = dim->datum[0];
      const gco::dim_datum* b = dim->datum[1];
      const gco_slot* sa = slot_at(block, slot_count, a->he_id);
      const gco_slot* sb = slot_at(block, slot_count, b->he_id);
      const int ta = sa ? type_of(sa) : 0, tb = sb ? type_of(sb) : 0;
      // An edge end and a face are told apart by their order: edge first gives 5, face first gives
      // 3. When the measured distance does not match the dimension's value, the kind stays 1.
      if (ta == GCO_EDGE && a->dim_point > 0 && tb == GCO_FACE) {
        if (edge_face_distance_fits(block, slot_count, dim, a, b->he_id)) kind = 5;
      } else if (tb == GCO_EDGE && b->dim_point > 0 && ta == GCO_FACE) {
        if (edge_face_distance_fits(block, slot_count, dim, b, a->he_id)) kind = 3;
      }
    }
  }
  if (ug_diagnostics_on()) progress_debug("<DIM_INFO> - Datum type '%d' returned\n", kind);
  return kind;
}

// Tries the cheapest way first: the drawing is already current, then the stored tag, then a search
// by name, then uc6494. Returns -1 when the slot is not a drawing.
int reopen_dimension_drawing(gco_block* block, int drawing, const char* caller) {
  if (drawing < 0 || drawing >= block->count) return -1;
  const gco_slot& ds = block->slots[drawing];
  if (!ds.record || type_of(&ds) != GCO_DRAWING) return -1;
  const auto* d = static_cast<const gco::drawing*>(ds.record);
  const char* name = d->name ? d->name : "";
  // Done before the check for the current drawing. Callers arrive with the display set to the
  // model, and the drawing may still be current then, so returning earlier would leave the model
  // displayed.
  if (int s = UF_DRAW_set_display_state(2)) report_uf_error("UF_DRAW_set_display_state to draw", s);
  tag_t current = NULL_TAG;
  if (int s = UF_DRAW_ask_current_drawing(&current)) report_uf_error("UF_DRAW_ask_current_drawing", s);
  char current_name[NXK_TEXT_BUFSIZE] = "";
  if (current)
    if (int s = UF_OBJ_ask_name(current, current_name)) report_uf_error("UF_OBJ_ask_name for dwg", s);
  if (current && std::strcmp(current_name, name) == 0) return 0;
  // second_id holds the drawing's NX tag, and a negative one means there is none. A tag that fails
  // to open is reported, and the search by name follows.
  if (ds.second_id >= 0) {
    const int s = UF_DRAW_open_drawing(static_cast<tag_t>(ds.second_id));
    if (s == 0) return 0;
    report_uf_error("calling UF_DRAW_open_drawing", s);
  }
  tag_t found = NULL_TAG;
  if (find_drawing_by_name_ug(name, &found) == 0 && found != NULL_TAG &&
      UF_DRAW_open_drawing(found) == 0)
    return 0;
  progress_error("<ERROR> - Using old routine uc6494 in '%s'\n", caller);
  return report_uf_error("uc6494", uc6494(name));
}

// Makes sure a radial dimension has an object with an arc centre. A conic datum is left as it is,
// an edge of the tested type just gets its association changed, and other edges and pcurves get a
// new blanked arc. On failure the object keeps its tag and association.
int ensure_object_is_arc(gco_block* block, int datum_id, int drawing, nx_drf_object* object) {
  const bool debug = ug_diagnostics_on() != 0;
  char name[NXK_TEXT_BUFSIZE] = "";
  if (UF_OBJ_ask_name(object->object_tag, name) != 0 || !*name) {
    set_ent_name_ug(object->object_tag);
    if (debug)
      progress_debug("<DIM_INFO> - Object tag[0] has name 'ENT%d'\n",
                     static_cast<int>(object->object_tag));
  } else if (debug) {
    progress_debug("<DIM_INFO> - Object tag '%d' has name '%s'\n",
                   static_cast<int>(object->object_tag), name);
  }
  const gco_slot* ds = slot_at(block, block->count, datum_id);
  if (!ds) return -1;
  if (type_of(ds) == GCO_CONIC) return 0;
  int curve_id = datum_id;
  if (type_of(ds) == GCO_EDGE) {
    int edge_type = 0;
    UF_MODL_ask_edge_type(object->object_tag, &edge_type);
    if (debug)
      progress_debug("<DIM_INFO> - Datum edge '%d' is of UG type '%d'\n",
                     static_cast<int>(object->object_tag), edge_type);
    if (edge_type == 3002) {
      object->object_assoc_type = UF_DRF_arc_center;
      return 0;
    }
    curve_id = static_cast<const gco::edge*>(ds->record)->curvid;
  }
  gco_slot* cs = const_cast<gco_slot*>(slot_at(block, block->count, curve_id));
  if (!cs) return -1;
  gco::conic* arc = nullptr;
  gco::conic* made = nullptr;
  if (type_of(cs) == GCO_CONIC) {
    arc = static_cast<gco::conic*>(cs->record);
  } else if (type_of(cs) == GCO_PCURVE) {
    double tol = 0.01;
    if (const char* t = std::getenv("QVL_SIMPLIFY_TOL")) {
      tol = std::atof(t);
      if (debug) progress_debug("<DIM_INFO> - User supplied curve to arc tol = %f\n", tol);
    }
    // The tolerance is scaled by the run's units factor: with 25.4 the default 0.01 becomes about
    // 0.0004. A value from the environment is scaled in the same way.
    tol /= ug_units_factor();
    if (debug)
      progress_debug("<DIM_INFO> - pcurve %d is realm %c, id %d\n", curve_id,
                     cs->header ? cs->header->realm : '?', cs->id);
    if (pcurve_to_arc(static_cast<gco::pcurve*>(cs->record), tol, &made) != 0 || !made) {
      if (debug) progress_debug("<DIM_INFO> - Unable to convert pcurve to arc for radial dim\n");
      return -1;
    }
    arc = made;
  } else {
    return -1;
  }
  // A curve without a header is treated as model. The display must be switched before the arc is
  // written, and both exits after this point reopen the drawing when model is set.
  const bool model = !cs->header || cs->header->realm != 'd';
  if (model)
    if (int s = UF_DRAW_set_display_state(1)) report_uf_error("UF_DRAW_set_display_state to model", s);
  tag_t tag = NULL_TAG;
  const int status = wr_arc_ug(arc, &tag);
  // arc points to the same conic when it was made from a pcurve, so it must not be used after
  // this.
  if (made) free_conic(&made);
  if (status != 0 || !tag) {
    if (model) reopen_dimension_drawing(block, drawing, "ensure_object_is_arc");
    return status ? status : -1;
  }
  const int blank = UF_OBJ_set_blank_status(tag, 1);
  if (model) {
    if (debug)
      progress_debug("<DIAGS> - Arc created in model realm (tag %d), blank_status irc = %d\n",
                     static_cast<int>(tag), blank);
    reopen_dimension_drawing(block, drawing, "ensure_object_is_arc");
  } else if (debug) {
    progress_debug("<DIAGS> - Arc created (tag %d) in draw realm\n", static_cast<int>(tag));
  }
  set_ent_name_ug(tag);
  set_blanked_attr_ug(tag);
  object->object_tag = tag;
  object->object_assoc_type = UF_DRF_arc_center;
  return 0;
}

// Replaces each drawing datum by a blanked model point at its first end and gives it the view that
// contains that end. An entry of -1 in drawing_datums leaves its object alone. An early return
// keeps the changes already made to earlier objects.
int check_datum_objects(gco_block* block, int slot_count, int drawing, const int* drawing_datums,
                        nx_drf_object* objects, int count) {
  const bool debug = ug_diagnostics_on() != 0;
  const gco_slot* ds = slot_at(block, slot_count, drawing);
  if (!ds || type_of(ds) != GCO_DRAWING) return -1;
  const auto* d = static_cast<const gco::drawing*>(ds->record);
  std::string sheet = d->name ? d->name : "";
  for (char& c : sheet) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The view is looked up as the drawing name in capitals plus "@0", so "Sh1" becomes "SH1@0". The
  // tag serves as a test that the sheet exists and is not used further on.
  sheet += "@0";
  tag_t sheet_view = NULL_TAG;
  const int vs = UF_VIEW_ask_tag_of_view_name(sheet.c_str(), &sheet_view);
  if (vs != 0 || sheet_view == NULL_TAG) {
    progress_error("Error in getting view tag for drawing view %s\n", sheet.c_str());
    progress_error("Error code %d, %s\n", vs, vs ? "NX error" : "no such view");
    return -1;
  }
  std::vector<int> views;
  get_drawing_views_ug(block, slot_count, drawing, &views);
  tag_t work = NULL_TAG;
  UF_VIEW_ask_work_view(&work);
  if (debug)
    progress_info("Drawing '%s', tag %d, current work view %d\n", d->name ? d->name : "",
                  ds->second_id, static_cast<int>(work));
  for (int i = 0; i < count; ++i) {
    nx_drf_object& o = objects[i];
    if (debug)
      progress_debug("<DIM_INFO> - Original datum object %d tag %d kind %d view %d mod %d\n", i,
                     static_cast<int>(o.object_tag), o.object_assoc_type,
                     static_cast<int>(o.object_view_tag), o.object_assoc_modifier);
    const int datum = drawing_datums[i];
    if (datum == -1) continue;
    if (debug) progress_debug("<DIM_INFO> - Datum %d, gco id %d is draw realm\n", i, datum);
    double ends[6];
    if (int s = curve_end_points_by_id(block, datum, ends)) return s;
    int matched = -1;
    for (int v : views) {
      if (v < 0) continue;
      const auto* view = static_cast<const gco::view*>(block->slots[v].record);
      const gco::drawing_extents& e = view->extents;
      // Only the first end is tested, and strictly, so an end on a view's border does not match.
      // Where views overlap, the first in the list wins.
      if (e.min_extent.x < ends[0] && ends[0] < e.max_extent.x && e.min_extent.y < ends[1] &&
          ends[1] < e.max_extent.y) {
        matched = v;
        if (debug)
          progress_debug("<DIAGS> - matching view gco id %d, view name '%s'\n", v,
                         view->name ? view->name : "");
        break;
      }
    }
    if (matched < 0) {
      if (debug) progress_debug("<DIM_INFO> - Unable to find view for draw realm datum line ends\n");
      return -1;
    }
    // Worked on as a copy, because draw_to_model_point changes the point in place.
    double p[3] = {ends[0], ends[1], ends[2]};
    draw_to_model_point(block, matched, p);
    if (int s = UF_DRAW_set_display_state(1)) report_uf_error("UF_DRAW_set_display_state", s);
    tag_t point = NULL_TAG;
    // A failure here is reported but does not stop the loop: the object keeps its tag and
    // association, and still takes the matched view below.
    if (int s = UF_CURVE_create_point(p, &point)) {
      report_uf_error("UF_CURVE_create_point", s);
    } else {
      set_ent_name_ug(point);
      UF_OBJ_set_blank_status(point, 1);
      set_blanked_attr_ug(point);
      if (debug) progress_debug("<DIAGS> - Pt created (tag %d)\n", static_cast<int>(point));
      o.object_tag = point;
      o.object_assoc_type = UF_DRF_end_point;
      o.object_assoc_modifier = UF_DRF_first_end_point;
    }
    // Runs whether or not the point was made, since the display was switched to the model before
    // the attempt.
    reopen_dimension_drawing(block, drawing, "check_datum_objects");
    o.object_view_tag = static_cast<tag_t>(block->slots[matched].second_id);
  }
  // Object 0 takes the view of object 1, whichever of them was replaced above. Further objects are
  // not aligned.
  if (read_options.kwq && count >= 2 && objects[0].object_view_tag != objects[1].object_view_tag) {
    objects[0].object_view_tag = objects[1].object_view_tag;
    if (debug) progress_debug("<DIAGS> - datum[0] and datum[1] - view tags aligned\n");
  }
  return 0;
}

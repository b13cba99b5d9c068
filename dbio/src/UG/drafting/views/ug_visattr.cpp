// Visibility edits of one written entity (its ENT_VIS_ATTR attributes): line fonts, widths
// and erasures over parameter ranges of the NX curve, on the object itself or in a view.

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/drafting/drawings/ug_view_erase.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "dbio/src/UG/drafting/views/ug_views.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/curve_utils.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "geometry/curves/conic_eval.h"
#include "platform/nxopen/uf.h"

namespace {

// Visibility edits are read from an entity's attributes, reduced to a 0 to 1 range of its NX curve
// and applied to the object or, through uc6406 and uc6400, in a named view. wr_visattr_ug works
// out which edits its context takes and walks the attributes twice: fonts 1 to 7 first, then
// erasures and width edits. For each edit convert_vis_params_ug turns segments and parameters into
// those of the curve, and snap_normalise scales them by the extents. The view name is shared
// through ug_current_view_name: a caller passing a view sets it beforehand, and a drawing's sheet
// name replaces it only during the call.
constexpr int32_t kEntVisAttr = 2;

bool live(const gco_slot& s) { return s.id >= 0 && s.header != nullptr; }

// The extra slots of the view passes lie past the block's count, up to its capacity.
bool in_block(const gco_block* block, int id) { return id >= 0 && id < block->capacity && live(block->slots[id]); }

// [in/out] index: the next attribute of the code after it (from the first when negative).
bool next_attr(const attributes* list, int32_t code, int* index) {
  // A walk starts with -1 and hands the index back untouched to move on. A null list ends the
  // search, and on false the index keeps its last value.
  for (int i = *index < 0 ? 0 : *index + 1; list && list->items && i < list->count; ++i)
    if (list->items[i].code == code) {
      *index = i;
      return true;
    }
  return false;
}

// One edit as read from its cells.
struct vis_edit {
  // These defaults stand for the cells a short attribute lacks. With five cells the view, segments
  // and parameters are read, while font stays -1 and thickness 0.
  int view = -1;
  int start_seg = 0, end_seg = 0;
  double p0 = 0.0, p1 = 0.0;
  int font = -1;
  int thickness = 0;
};

// [out] edit: the attribute's cells. False when it is not a readable ENT_VIS_ATTR.
bool read_edit(const attribute& a, vis_edit* e) {
  // An eighth cell is accepted but not read; a longer attribute counts as unreadable and makes the
  // caller give up.
  if (a.kind != 'i' || a.count > 8 || !a.values) return false;
  const int n = a.count;
  *e = vis_edit{};
  if (n > 0) e->view = a.values[0].i;
  if (n > 1) e->start_seg = a.values[1].i;
  // The two parameters sit in the double member of their cells although the attribute's kind is
  // 'i', so the cells cannot all be read as integers.
  if (n > 2) e->p0 = a.values[2].d;
  if (n > 3) e->end_seg = a.values[3].i;
  if (n > 4) e->p1 = a.values[4].d;
  if (n > 5) e->font = a.values[5].i;
  if (n > 6) e->thickness = a.values[6].i;
  return true;
}

// Thickness counts tenths: 2 gives 0.2 and code 2, 6 gives 0.6 and code 0, and any other positive
// value, such as 3, gives code 1. Zero or less gives -1.
int width_code(int thickness) {
  if (thickness < 1) return -1;
  const double t = thickness / 10.0;
  if (std::fabs(t - 0.2) <= 1e-6) return 2;
  if (std::fabs(t - 0.6) <= 1e-6) return 0;
  return 1;
}

// The range check of a pcurve or conic edit against extents [x0, x1]; -1 when it must be
// ignored.
int range_check(double params[2], const double extents[2]) {
  // Clamping an end weighs 1 and missing the range weighs 2; a sum above 1 rejects the edit. With
  // extents 0 to 1, (-0.5, 0.5) is clamped to (0, 0.5) and kept, while (1.2, 1.5) scores 2 for its
  // start and 1 for its end and is ignored. Overshoots up to 0.01 are neither changed nor counted.
  int faults = 0;
  if (params[0] - extents[0] < -0.01) {
    progress_debug("INFO1 : param[0]-extents[0] < -0.01\n");
    params[0] = extents[0];
    faults += 1;
  }
  if (params[1] - extents[0] < -0.01) {
    progress_debug("INFO2 : param[1]-extents[0] < -0.01\n");
    faults += 2;
  }
  if (extents[1] - params[0] < -0.01) {
    progress_debug("INFO3 : extents[1]-param[0] < -0.01\n");
    faults += 2;
  }
  if (extents[1] - params[1] < -0.01) {
    progress_debug("INFO4 : extents[1]-param[1] < -0.01\n");
    params[1] = extents[1];
    faults += 1;
  }
  if (faults > 1) {
    progress_debug("INFO : Param pts outside extents, ignore\n");
    return -1;
  }
  // Ordering comes last, so the tests above see start and end as the edit gave them.
  if (params[0] > params[1]) std::swap(params[0], params[1]);
  return 0;
}

// The context of a call: none, a view's number, or a drawing's sheet view.
struct vis_context {
  enum kind_t { none, view, drawing } kind = none;
  int view_number = -1;
  std::string sheet;
  bool takes(const vis_edit& e) const {
    if (kind == drawing) return true;
    if (kind == view) return e.view == view_number;
    return e.view == -1;
  }
};

vis_context context_of(gco_block* block, int id) {
  vis_context c;
  // An id of -1, a dead slot or a missing record gives no context, and so does a live slot of
  // another type. The call then takes the object's own edits.
  if (!in_block(block, id) || !block->slots[id].record) return c;
  const gco_slot& s = block->slots[id];
  if (s.header->type == GCO_VIEW) {
    c.kind = vis_context::view;
    c.view_number = static_cast<const gco::view*>(s.record)->number;
  } else if (s.header->type == GCO_DRAWING) {
    c.kind = vis_context::drawing;
    c.sheet = ug_drawing_nx_name(static_cast<const gco::drawing*>(s.record)->name) + "@0";
  }
  return c;
}

// Snaps to 0 and 1 and, when adjusted, normalises to the extents.
void snap_normalise(double p[2], const double x[2], int adjusted, bool diag) {
  // Snapping works on the pair before it is scaled. With extents 0 to 4, an end of 1.0005 first
  // becomes 1 and then 0.25.
  if (std::fabs(p[0]) <= 0.001) p[0] = 0.0;
  if (std::fabs(p[1] - 1.0) <= 0.001) p[1] = 1.0;
  // Extents 2 to 6 turn (3, 5) into (0.25, 0.75). Equal extents are passed over, as they would
  // divide by zero.
  if (adjusted && x[1] != x[0]) {
    p[0] = (p[0] - x[0]) / (x[1] - x[0]);
    p[1] = (p[1] - x[0]) / (x[1] - x[0]);
    if (diag) progress_debug("INFO :   Normalised param points = %f, %f\n", p[0], p[1]);
  }
}

// The GCO curve the parameters of entity id refer to (an edge's curve), -1 when none.
int curve_of(gco_block* block, int id) {
  const gco_slot& s = block->slots[id];
  if (s.header->type != GCO_EDGE) return id;
  const auto* e = static_cast<const gco::edge*>(s.record);
  // With -1 the caller uses curve type 0, and the conversion leaves the pair unchanged.
  if (!e || !in_block(block, e->curvid)) return -1;
  return e->curvid;
}

}  // namespace

int convert_vis_params_ug(tag_t tag, int curve_type, gco_block* block, int curve_id, double params[2],
                          double extents[2], int s, int e, int detail, int* adjusted) {
  *adjusted = 0;
  // An unusable curve is no failure here: the result is 0 with adjusted 0, so the caller goes on
  // with the pair as fractions of the curve.
  if (!block || !block->slots || !in_block(block, curve_id)) return 0;
  const void* rec = block->slots[curve_id].record;
  if (!rec) return 0;
  const bool diag = ug_diagnostics_on();
  if (curve_type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(rec);
    // A trimmed pcurve brings its own extents, and an untrimmed one takes them from its knots.
    // When neither can be had, the extents the caller passed in stay.
    if (pc->trim_flag) {
      extents[0] = pc->extents[0];
      extents[1] = pc->extents[1];
    } else if (pc->knots && pc->npoints + pc->degree - 1 > 0) {
      extents[0] = pc->knots[0];
      extents[1] = pc->knots[pc->degree + pc->npoints - 2];
    }
    if (detail)
      progress_debug("INFO :   Pcurve trimflag = %d, Param pts = %f, %f\n", pc->trim_flag, params[0], params[1]);
    if (diag) progress_debug("INFO : Pcurve extents = %f, %f\n", extents[0], extents[1]);
    // Degree 4 with 7 points gives 6 / 3 = 2 spans. Below degree 2 the divisor would not be
    // positive, so one span is assumed.
    const int spans = pc->degree < 2 ? 1 : (pc->npoints - 1) / (pc->degree - 1);
    // Only logged; range_check below decides whether an adjusted edit is dropped.
    if (s > extents[1] || e > extents[1])
      progress_debug("INFO : Pcurve start_seg,end_seg outside extents - continue\n");
    // Kind 'n' adds the segment number whole, so segment 2 with 0.25 becomes 2.25. Other kinds
    // count segments from 1: segment 3 with 0.5 becomes 2.5, and segments 0 and 1 add nothing.
    // With a single span these kinds leave adjusted at 0, so the pair is neither checked nor
    // scaled.
    if (pc->kind == 'n') {
      params[0] += s;
      params[1] += e;
      *adjusted = 1;
    } else if (spans > 1) {
      if (s > 1) params[0] += s - 1;
      if (e > 1) params[1] += e - 1;
      *adjusted = 1;
    }
    // A pair that comes out as 0 to 1 stands for the whole curve. Clearing adjusted keeps the
    // later scaling by the extents from shrinking it to a part.
    if (std::fabs(params[0]) <= 1e-4 && std::fabs(params[1] - 1.0) <= 1e-4) {
      params[0] = 0.0;
      params[1] = 1.0;
      *adjusted = 0;
    }
    if (detail) progress_debug("INFO :   Adjusted Param pts = %f, %f\n", params[0], params[1]);
    return *adjusted ? range_check(params, extents) : 0;
  }
  if (curve_type == GCO_CONIC) {
    const auto* c = static_cast<const gco::conic*>(rec);
    params[0] += s;
    params[1] += e;
    // The conic's angles serve as its parameter range: with angles 1 to 3, the pair (1.5, 2) is
    // later scaled to (0.25, 0.5).
    extents[0] = c->start_angle;
    extents[1] = c->end_angle;
    if (diag)
      progress_debug("INFO : Conic extents = %f, %f (params (%f %f)\n", extents[0], extents[1], params[0], params[1]);
    // Returns with adjusted still 0, so the angles already stored in extents are not used to scale
    // a whole-curve pair.
    if (std::fabs(params[0]) <= 0.001 && std::fabs(params[1] - 1.0) <= 0.001) {
      params[0] = 0.0;
      params[1] = 1.0;
      return 0;
    }
    if (range_check(params, extents) != 0) return -1;
    *adjusted = 1;
    return 0;
  }
  if (curve_type != GCO_STRING) return 0;
  const auto* str = static_cast<const gco::string*>(rec);
  if (str->nsections < 1 || !str->sections) return 0;
  // A single section of two points needs no mapping onto a spline: the segment numbers are added
  // and the pair is used unscaled.
  if (str->nsections == 1 && str->sections[0].npoints == 2) {
    params[0] += s;
    params[1] += e;
    return 0;
  }
  int type = 0, subtype = 0;
  // The mapping below needs an NX spline. For any other object the pair stays as it came, with
  // adjusted 0.
  if (UF_OBJ_ask_type_and_subtype(tag, &type, &subtype) != 0 || type != UF_spline_type) return 0;
  if (s > 1) params[0] += s - 1;
  if (e > 1) params[1] += e - 1;
  double points[6] = {0, 0, 0, 0, 0, 0};
  // The string and the NX spline need not share a parameterisation, so the two ends are carried
  // across as points: the string is evaluated at both parameters, and the closest point on the
  // spline gives each new parameter.
  if (eval_string_params(str, 2, params, 0, points) != 0) return 0;
  if (detail)
    progress_debug("INFO : gco string at params (%f %f) are points (%f %f %f). (%f %f %f)\n", params[0], params[1],
                   points[0], points[1], points[2], points[3], points[4], points[5]);
  nx_eval_p ev = nullptr;
  int st = report_uf_error("UF_EVAL_initialize for spline (converted from string)", UF_EVAL_initialize(tag, &ev));
  if (st != 0) return st;
  st = report_uf_error("UF_EVAL_ask_limits for spline (converted from string)", UF_EVAL_ask_limits(ev, extents));
  // Adjusted is set only once the limits are known, because the caller scales by them.
  if (st == 0) {
    *adjusted = 1;
    if (diag) progress_debug("INFO : Spline (from string) extents = %f, %f\n", extents[0], extents[1]);
    double closest[3];
    st = report_uf_error("UF_EVAL_evaluate_closest_point for spline1 (converted from string)",
                         UF_EVAL_evaluate_closest_point(ev, points, &params[0], closest));
    if (st == 0)
      st = report_uf_error("UF_EVAL_evaluate_closest_point for spline2 (converted from string)",
                           UF_EVAL_evaluate_closest_point(ev, points + 3, &params[1], closest));
    if (detail) progress_debug("INFO : converted param points = %f, %f\n", params[0], params[1]);
  }
  // Each path after a successful initialize ends here, so the evaluator is also freed when a query
  // fails.
  UF_EVAL_free(ev);
  return st;
}

int wr_visattr_ug(tag_t tag, gco_block* block, int, int gco_id, int view_id) {
  if (tag == 0 || tag == static_cast<tag_t>(-1) || !block || !block->slots || !in_block(block, gco_id)) {
    if (ug_diagnostics_on())
      progress_warn("Warning - Object tag passed to 'wr_visattr_ug' is invalid (%d)\n", static_cast<int>(tag));
    return 1;
  }
  const bool diag = ug_diagnostics_on();
  const char* level = std::getenv("QVL_DEBUG");
  const int detail = level && std::atoi(level) > 1;
  const vis_context ctx = context_of(block, view_id);
  std::string& current = ug_current_view_name();
  // A copy, because `current` refers to the shared name itself and a sheet name overwrites it
  // below. Any return added after this point must leave the saved name in place.
  const std::string saved = current;
  if (ctx.kind == vis_context::drawing) current = ctx.sheet;
  const int type = block->slots[gco_id].header->type;
  const int curve = curve_of(block, gco_id);
  const int curve_type = curve >= 0 ? block->slots[curve].header->type : 0;
  // Shared by both walks, so the curve is dumped at most once per call.
  bool dumped = false;
  auto dump = [&]() {
    if (dumped || !detail) return;
    dumped = true;
    if (curve >= 0) dump_curve_entity(block->slots, curve);
    progress_debug("INFO :  in wr_visattr_ug for gco_id %d (maintype = %d, curvetype = %d)\n", gco_id, type,
                   curve_type);
  };
  int index = -1;
  // First walk: font changes.
  while (next_attr(block->slots[gco_id].attrs, kEntVisAttr, &index)) {
    vis_edit e;
    // One unreadable attribute ends the whole call, even if its edit would not have been taken
    // here. Edits already applied stay applied.
    if (!read_edit(block->slots[gco_id].attrs->items[index], &e)) {
      progress_error("Error retrieving ENT_VIS_ATTR for gco entity %d\n", gco_id);
      run_status.write_status = 1;
      current = saved;
      return -1;
    }
    // The second walk makes the opposite font test, so no edit is handled by both.
    if (e.font < 1 || e.font > 7 || !ctx.takes(e)) continue;
    dump();
    if (detail)
      progress_debug("INFO :    Font change to %d, attrs -> start/end seg = %d, %d, Param pts = %f, %f\n", e.font,
                     e.start_seg, e.end_seg, e.p0, e.p1);
    double p[2] = {e.p0, e.p1}, x[2] = {0.0, 1.0};
    int adjusted = 0;
    if (convert_vis_params_ug(tag, curve_type, block, curve, p, x, e.start_seg, e.end_seg, detail, &adjusted) == -1)
      continue;
    snap_normalise(p, x, adjusted, diag);
    // Small overshoots left by scaling are pulled back. With extents 0 to 4, a start of -0.002
    // passes the range check and the snap, scales to -0.0005 and becomes 0 here. Anything beyond
    // 0.001 drops the edit, whereas the second walk clips it.
    if (p[0] < 0.0 || p[1] > 1.0) {
      if (p[0] < 0.0 && p[0] >= -0.001) p[0] = 0.0;
      if (p[1] > 1.0 && p[1] <= 1.001) p[1] = 1.0;
      if (p[0] < 0.0 || p[1] > 1.0) {
        progress_info("INFO :   Normalised param points = %f, %f outside (0,1) range - ignoring vis edits\n", p[0],
                      p[1]);
        continue;
      }
    }
    const int width = width_code(e.thickness);
    if (diag) progress_debug("INFO : Line thickness = %f\n", e.thickness / 10.0);
    // On the object itself the font goes on the object as a whole; the parameter pair has only
    // decided whether the edit is kept.
    if (ctx.kind == vis_context::none && e.view == -1) {
      int nt = 0, ns = 0, displayable = 0;
      if (UF_OBJ_ask_type_and_subtype(tag, &nt, &ns) != 0) continue;
      // Types that NX does not display are passed over before a font is set.
      if (UF_OBJ_is_type_displayable(nt, &displayable) != 0 || !displayable) continue;
      nx_obj_disp_props props;
      if (UF_OBJ_ask_display_properties(tag, &props) == 0 && diag) {
        progress_debug("INFO :   current font (new) = %d (%d), colour (new) = %d (%d)\n", props.font, e.font,
                       props.color, -1);
        progress_debug("INFO :   current width (new) = %d (%d)\n", props.line_width, width);
      }
      report_uf_error("UF_OBJ_set_font", UF_OBJ_set_font(tag, e.font));
      continue;
    }
    const int st = uc6406(current.c_str(), tag, p, -1, e.font, width);
    int nt = 0, ns = 0;
    UF_OBJ_ask_type_and_subtype(tag, &nt, &ns);
    // A failed edit marks the write as failed, but the walk goes on with the next one.
    if (st != 0) {
      progress_error("Error %d modifying Col/Font/Width of curve %d (type %d, stype %d) in view %s\n", st,
                     static_cast<int>(tag), nt, ns, current.c_str());
      progress_error("      - modifying Col = %d, Font = %d, Width  = %d, (params %f, %f)\n", -1, e.font, width, p[0],
                     p[1]);
      run_status.write_status = 1;
    } else if (diag) {
      char name[NXK_TEXT_BUFSIZE] = {0};
      UF_OBJ_ask_name(tag, name);
      progress_debug("INFO :   curve %d (gco id %d) name '%s' modified (parms %f to %f) in view %s\n",
                     static_cast<int>(tag), gco_id, name, p[0], p[1], current.c_str());
      progress_debug("INFO :   Obj type %d, stype %d, Modified font (%d), colour (%d), width (%d)\n", nt, ns, e.font,
                     -1, width);
    }
  }
  // Second walk: erasures and width-only edits.
  index = -1;
  // Counts every readable edit, including those the first walk took, so the logged number is the
  // edit's position among the entity's ENT_VIS_ATTR attributes.
  int number = 0;
  while (next_attr(block->slots[gco_id].attrs, kEntVisAttr, &index)) {
    vis_edit e;
    if (!read_edit(block->slots[gco_id].attrs->items[index], &e)) {
      progress_error("Error retrieving ENT_VIS_ATTR for gco entity %d\n", gco_id);
      run_status.write_status = 1;
      current = saved;
      return -1;
    }
    ++number;
    if ((e.font >= 1 && e.font <= 7) || !ctx.takes(e)) continue;
    // Font 0 asks for erasure. Any other value that gets here, such as -1 or 9, becomes -1 and
    // leaves a width edit.
    const int font = e.font == 0 ? 0 : -1;
    if (!dumped && detail) {
      dumped = true;
      if (curve >= 0) dump_curve_entity(block->slots, curve);
      progress_debug("INFO :  in wr_visattr_ug for gco_id %d (maintype = %d, curvetype = %d), font_id = %d\n",
                     gco_id, type, curve_type, e.font);
    }
    if (diag) progress_debug("INFO :  Processing ENT_VIS_ATTR %d\n", number);
    if (detail)
      progress_debug("INFO :   attrs -> start/end seg = %d, %d, Param pts = %f, %f\n", e.start_seg, e.end_seg, e.p0,
                     e.p1);
    double p[2] = {e.p0, e.p1}, x[2] = {0.0, 1.0};
    int adjusted = 0;
    if (convert_vis_params_ug(tag, curve_type, block, curve, p, x, e.start_seg, e.end_seg, detail, &adjusted) == -1)
      continue;
    snap_normalise(p, x, adjusted, diag);
    const int width = width_code(e.thickness);
    // A pair wholly beyond one end is widened to the whole curve: (1.2, 1.5) becomes (0, 1). With
    // font 0 that means erasing the whole object. Otherwise a reversed pair is put in order, which
    // the clipping below relies on.
    if ((p[0] < 0.0 && p[1] < 0.0) || (p[0] > 1.0 && p[1] > 1.0)) {
      p[0] = 0.0;
      p[1] = 1.0;
    } else if (p[0] > p[1]) {
      std::swap(p[0], p[1]);
    }
    // A pair that is partly outside is clipped, so (-0.2, 0.5) becomes (0, 0.5). An end up to 1e-4
    // above 1 does not trigger this by itself.
    if (p[0] < 0.0 || p[1] > 1.0 + 1e-4) {
      if (diag) progress_debug("INFO :   Warning - Adjusting inconsistent normalised param points = %f, %f\n", p[0], p[1]);
      if (p[0] < 0.0) p[0] = 0.0;
      if (p[1] > 1.0) p[1] = 1.0;
    }
    char name[NXK_TEXT_BUFSIZE] = {0};
    // The name is needed only for the log. Under diagnostics an object whose name cannot be read
    // goes through set_ent_name_ug and is asked again.
    if (diag && UF_OBJ_ask_name(tag, name) != 0) {
      set_ent_name_ug(tag);
      UF_OBJ_ask_name(tag, name);
    }
    int nt = 0, ns = 0;
    UF_OBJ_ask_type_and_subtype(tag, &nt, &ns);
    // Erasing the full range hides the object itself with uc6400; a partial range falls through to
    // uc6406, which works on a piece of the curve.
    if (font == 0 && std::fabs(p[0]) <= 0.001 && std::fabs(p[1] - 1.0) <= 0.001) {
      // When the parent body is already erased in this view, the edge or face needs no erasure of
      // its own.
      if ((type == GCO_EDGE || type == GCO_FACE) && is_parent_body_erased(block, gco_id, tag, current.c_str()) == 1)
        continue;
      // A feature is erased through its body, and only when that body is a solid of subtype 0. The
      // feature's own tag never reaches uc6400.
      if (nt == UF_feature_type) {
        tag_t body = 0;
        if (report_uf_error("calling UF_MODL_ask_feat_body", UF_MODL_ask_feat_body(tag, &body)) != 0) continue;
        int bt = 0, bs = 0;
        UF_OBJ_ask_type_and_subtype(body, &bt, &bs);
        if (bt == UF_solid_type && bs == 0) {
          if (diag)
            progress_debug("INFO :   Erasing body_tag %d for feature %d in view '%s'\n", static_cast<int>(body),
                           static_cast<int>(tag), current.c_str());
          erase_body_in_view_ug(body, current.c_str(), view_id);
        }
        continue;
      }
      const int st = uc6400(current.c_str(), tag);
      if (st != 0) {
        progress_error("Error %d erasing curve %d (gco id %d), (type %d, stype %d) in view %s\n", st,
                       static_cast<int>(tag), gco_id, nt, ns, current.c_str());
        run_status.write_status = 1;
        continue;
      }
      if (diag)
        progress_debug("INFO :   curve %d name '%s' (gco id %d) erased in view %s\n", static_cast<int>(tag), name,
                       gco_id, current.c_str());
      // Once the object is erased in this view, the remaining edits are not applied. Leaving the
      // loop rather than returning lets the shared name be restored below.
      break;
    }
    // Ranges make sense only on curves, so for faces, annotations and other types just the full
    // erasure above has an effect.
    if (type != GCO_EDGE && type != GCO_CONIC && type != GCO_STRING && type != GCO_PCURVE) continue;
    // When the NX curve runs against the edge, the range is mirrored: (0.2, 0.5) becomes (0.5,
    // 0.8). A full range mirrors onto itself, so the end comparison is skipped for it.
    if ((std::fabs(p[0]) > 1e-5 || std::fabs(p[1] - 1.0) > 1e-4) && match_edge_ends_ug(block, gco_id, tag) == -1) {
      const double q0 = 1.0 - p[1], q1 = 1.0 - p[0];
      if (diag)
        progress_debug("INFO :   curve opposite dirn - param change (%f, %f) to (%f, %f)\n", p[0], p[1], q0, q1);
      p[0] = q0;
      p[1] = q1;
    }
    if (ctx.kind == vis_context::none && e.view == -1) {
      nx_obj_disp_props props;
      if (UF_OBJ_ask_display_properties(tag, &props) == 0 && diag) {
        progress_debug("INFO :   current font (new) = %d (%d), colour (new) = %d (%d)\n", props.font, font,
                       props.color, -1);
        progress_debug("INFO :   current width (new) = %d (%d)\n", props.line_width, width);
      }
      continue;
    }
    const int st = uc6406(current.c_str(), tag, p, -1, font, width);
    if (st != 0) {
      progress_error("Error %d modifying Col/Font/Width of curve %d (type %d, stype %d) in view %s\n", st,
                     static_cast<int>(tag), nt, ns, current.c_str());
      progress_error("      - modifying Col = %d, Font = %d, Width  = %d, (params %f, %f)\n", -1, font, width, p[0],
                     p[1]);
      run_status.write_status = 1;
    } else if (diag) {
      progress_debug("INFO :   Entity %d (gco id %d) name '%s' modified (parms %f to %f) in view %s\n",
                     static_cast<int>(tag), gco_id, name, p[0], p[1], current.c_str());
      progress_debug("INFO :   Obj type %d, stype %d, Modified font (%d), colour (%d), width (%d)\n", nt, ns, font, -1,
                     width);
    }
  }
  // Only a drawing context replaced the name; with a view it is still the one the caller set.
  if (ctx.kind == vis_context::drawing) current = saved;
  return 0;
}

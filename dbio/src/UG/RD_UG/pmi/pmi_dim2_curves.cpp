/*
 * Turns NX lines, arcs, splines and sketches into graphics of a dimension2, by two routes. The
 * flat route rotates a curve into the frame of the annotation's first text and stores a 2D line or
 * arc, so it needs a text and returns -1 without one. The pcurve route stores the curve as an
 * entity in a slot of the gco_block, converts it to a pcurve and appends a graphic that holds only
 * the slot number. A running index, moved on as entities are stored, carries the position from
 * call to call. Both sketch routines first read the sketch into a scratch block and release it
 * before they return.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_dim2_curves.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/nx_curve_read.h"
#include "dbio/src/UG/RD_UG/csol/ug_sketch_read.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/objects/ug_csys_utils.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_records.h"
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/entities/ug_curves.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "gco/dispatch.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_edit.h"
#include "platform/nxopen/uf.h"

namespace {

// Null when there is no text to give a frame. The flat routines test for this before they draw,
// since to_text reads the result without a check.
const gco::Gco_char_block2* first_text(const gco::dimension2* d) {
  if (!d || d->ntext <= 0 || !d->text) return nullptr;
  return d->text[0];
}

// p . orient: the point in the text's frame.
void to_text(const gco::Gco_char_block2* t, const double p[3], double out[3]) {
  // Only the rotation is applied: the text's origin is not subtracted, so a point at the global
  // origin stays there. Output i uses column i of orient, and an identity orient leaves the point
  // as it was.
  for (int i = 0; i < 3; ++i)
    out[i] = p[0] * t->orient[0][i] + p[1] * t->orient[1][i] + p[2] * t->orient[2][i];
}

// A failed query is logged and gives colour 0, so a curve is still drawn when its display
// properties cannot be had.
int curve_colour(tag_t curve) {
  nx_obj_disp_props props;
  const int st = UF_OBJ_ask_display_properties(curve, &props);
  report_uf_error("UF_OBJ_ask_display_properties", st);
  return st == 0 ? get_ug_colour_rgb(props.color) : 0;
}

// Expects points already in the text's frame and drops their z. The index returned by the append
// becomes 0, a negative one -1.
int add_line(gco::dimension2* d, int type, const double a[3], const double b[3], int colour) {
  return dr_ug_dim2_add_line(d, type, a[0], a[1], b[0], b[1], colour, 1, 1, -1.0) >= 0 ? 0 : -1;
}

// The graphic refers to the entity by its slot number and copies nothing from it, so the entity
// must be in the block first and must stay in that slot. The result is the append's own: callers
// take a negative value as failure.
int add_pcurve_graphic(gco::dimension2* d, int type, int gco_id, int colour) {
  auto* g = new (std::nothrow) gco::graphics;
  if (!g) return -1;
  g->type = type;
  g->sub_type = 3;
  g->dim_graphics.dim_pcurve = gco_id;
  g->visible = 'y';
  g->colour = colour;
  g->line_font = 1;
  g->line_density = 1;
  g->line_width = -1.0;
  return dr_ug_dim2_append_graphic(d, g);
}

// The slot at `at` when it can hold a new entity (the block grown to reach it), else null.
gco_slot* free_slot(gco_block* block, int at) {
  // Growth is by the exact shortfall: with capacity 10 and `at` 12 the block grows by 3. A slot
  // below count is free only when its id is negative and it has neither header nor record, so a
  // live entity is not overwritten. Growing may move the slots, so fetch slot pointers again after
  // this call.
  if (!block || at < 0) return nullptr;
  if (at >= block->capacity && grow_gco_block(block, at + 1 - block->capacity) != 0) return nullptr;
  if (at >= block->capacity) return nullptr;
  gco_slot* s = &block->slots[at];
  if (at < block->count && (s->id >= 0 || s->header || s->record)) return nullptr;
  return s;
}

// The fallback is used when the entity has no readable colour attribute.
int entity_colour(gco_block* block, int gco_id, int fallback) {
  int32_t system = 0, number = 0;
  return get_colour_attr(block, gco_id, &system, &number) == 0 ? number : fallback;
}

// Does nothing for an empty slot, so callers may use it whether or not the conversion worked.
void mark_generator(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (s && s->header) s->header->subordinate = 'g';
}

// Converted when the entity is a pcurve afterwards (a spline is one already).
bool to_pcurve(gco_block* block, int gco_id) {
  // A result of 1 counts as converted. A result of 0 is accepted only when the header already says
  // pcurve, which tells "nothing to do" from "could not convert".
  const int r = convert_curve_to_pcurve(block, gco_id);
  gco_slot* s = gco_slot_at(block, gco_id);
  return r == 1 || (r == 0 && s && s->header && s->header->type == GCO_PCURVE);
}

double pi() { return 4.0 * std::atan(1.0); }

// Quadrant of the direction (x, y): 1 x >= 0, y >= 0; 4 x >= 0, y < 0; 2 x < 0, y >= 0; 3.
int quadrant(double x, double y) {
  // The axes belong to the side with the >= test: (0, -1) gives 4 and (-1, 0) gives 2.
  if (x >= 0) return y >= 0 ? 1 : 4;
  return y >= 0 ? 2 : 3;
}

// The angle of the conic's direction at `a` in the text's frame, with its quadrant.
double text_angle(const gco::conic* c, const gco::Gco_char_block2* t, double a, const char* word,
                  int* quad_in, int* quad_out) {
  // Works on a unit direction, not a point on the arc, so neither the centre nor the radius
  // affects the angle.
  const double u[3] = {std::cos(a), std::sin(a), 0.0};
  *quad_in = quadrant(u[0], u[1]);
  const bool start = word[0] == 's';
  progress_debug(start ? "INFO :  Original start angle = %f (quad = %d)\n"
                       : "INFO :  Original end angle = %f (quad = %d)\n",
                 a, *quad_in);
  // The direction goes from the conic's own frame to model space through the conic's matrix, and
  // from there into the text's frame.
  double m[3];
  mat3_mult_vec(&c->orient[0][0], u, m);
  double v[3];
  to_text(t, m, v);
  // atan of the ratio lies between -pi/2 and pi/2 and cannot tell opposite directions apart. The
  // branches below rebuild the full angle from its absolute value and the signs of v.
  const double b = std::atan(v[1] / v[0]);
  progress_debug(start ? "INFO : start angle pt (%f %f %f) transformed to (%f %f %f)\n"
                       : "INFO : end angle pt (%f %f %f) transformed to (%f %f %f)\n",
                 u[0], u[1], u[2], v[0], v[1], v[2]);
  progress_debug(start ? "INFO : old start angle (%f) - new start angle (%f)\n"
                       : "INFO : old end angle (%f) - new end angle (%f)\n",
                 a, b);
  const double ab = std::fabs(b), p = pi();
  double s = 0.0;
  // The result runs from 0 to 2 pi. For v = (-0.5, 0.866), b is -1.047, so the angle is pi - 1.047
  // = 2.094 in quadrant 2; for v = (0.5, -0.866) it is 2 pi - 1.047 = 5.236 in quadrant 4.
  if (v[0] >= 0 && v[1] >= 0) {
    s = ab, *quad_out = 1;
  } else if (v[0] >= 0) {
    s = 2 * p - ab, *quad_out = 4;
  } else if (std::fabs(ab - p) < 0.001 || ab < 0.001) {
    // A direction within 0.001 of the negative x axis snaps to exactly pi and is reported as
    // quadrant 3, even when y is slightly positive.
    s = p, *quad_out = 3;
  } else if (v[1] >= 0) {
    // Close to the y axis the angle snaps to exactly pi/2, and in the next branch to 3 pi/2, so
    // rounding noise in x does not show in the result.
    s = std::fabs(ab - p / 2) < 0.001 ? p / 2 : p - ab, *quad_out = 2;
  } else {
    s = std::fabs(ab - p / 2) < 0.001 ? 3 * p / 2 : p + ab, *quad_out = 3;
  }
  progress_debug(start ? "INFO :  final new start angle = %f (quad = %d)\n"
                       : "INFO :  Calculated new end angle = %f (quad = %d)\n",
                 s, *quad_out);
  return s;
}

// Upper bounds belong to the lower quadrant: pi/2 gives 1 and pi gives 2. The angle is not reduced
// first, so a negative value or one beyond a full turn gives 4.
int angle_quadrant(double d) {
  const double p = pi();
  if (d >= 0 && d <= p / 2) return 1;
  if (d > p / 2 && d <= p) return 2;
  if (d > p && d <= 3 * p / 2) return 3;
  return 4;
}

// The end angle is worked out twice: directly from the end direction (e), and as the new start
// plus or minus the original sweep (dd). The order of the original quadrants picks the sign.
int add_spline_arc(gco::dimension2* d, const gco::Gco_char_block2* t, gco::conic* c, int colour) {
  const double a0 = c->start_angle, a1 = c->end_angle, delta = a1 - a0;
  progress_debug("INFO : (igra=%d) Diff between end and start angles = %f - %f = %f\n",
                 d->ngraphics, a1, a0, delta);
  int q0 = 0, qs = 0, q1 = 0, qe = 0;
  double s = text_angle(c, t, a0, "start", &q0, &qs);
  const double e = text_angle(c, t, a1, "end", &q1, &qe);
  double dd = 0.0;
  if (q0 < q1) {
    dd = s + delta;
  } else {
    progress_debug("INFO : start - end quad reversed\n");
    dd = s - delta;
  }
  double end = e;
  // dd replaces e when the two agree within 0.001 or dd is one full turn larger, which keeps an
  // arc across angle 0 in one piece. With start 5.236, sweep 2.094 and e = 1.047, dd is 7.330 = e
  // + 2 pi, so the arc runs from 5.236 to 7.330; with e the swap below would have drawn the rest
  // of the circle.
  if (std::fabs(dd - e) < 0.001 || std::fabs((dd - e) / (2 * pi()) - 1) < 0.001) {
    // A disagreement here is only logged; the end stays at e.
    end = dd;
  } else if (angle_quadrant(dd) != qe) {
    progress_debug("INFO : quad diff (calc = %d, derived = %d)\n", qe, angle_quadrant(dd));
  }
  progress_debug("INFO :  final new end angle = %f\n", end);
  // The arc is passed on with its start not above its end, so a pair such as 2.0 and 1.0 becomes
  // 1.0 to 2.0.
  if (s > end) {
    std::swap(s, end);
    progress_debug("INFO : start and end angles flipped\n");
  }
  double centre[3], at[3];
  // The conic keeps its centre in its own frame, so it needs the conic's matrix before the text's.
  // The angles above are already in the text's frame.
  mat3_mult_vec(&c->orient[0][0], c->vertex, centre);
  to_text(t, centre, at);
  return dr_ug_dim2_add_arc(d, 0, at[0], at[1], c->hmajor, s, end, colour, 1, 1, -1.0) >= 0 ? 0
                                                                                              : -1;
}

// The sketch's entities in a scratch block, with their GCO ids; false when the sketch has
// no geometry or cannot be asked (*status its query's status).
bool read_sketch(tag_t sketch, gco_block* scratch, std::vector<int>* ids, int* status) {
  // This first query serves only to count the geometry and size the scratch block; its tag list is
  // freed at once, and RD_sketch_geoms_UG collects the tags itself.
  int n = 0;
  tag_t* geoms = nullptr;
  *status = UF_SKET_ask_geoms_of_sketch(sketch, &n, &geoms);
  report_uf_error("UF_SKET_ask_geoms_of_sketch", *status);
  UF_free(geoms);
  // For an empty sketch the status is 0, so the callers return success without adding a graphic.
  if (*status != 0 || n <= 0) return false;
  if (grow_gco_block(scratch, n) != 0) return false;
  std::vector<tag_t> tags;
  *status = RD_sketch_geoms_UG(scratch, sketch, &tags, ids);
  // True even when the read reports an error: the callers then work through the ids it delivered,
  // with its status as their starting result.
  return true;
}

bool trace_on() { return ug_read_state.trace != 0; }

}  // namespace

// `count` gives the slot to fill and moves on by one only on success. The display properties are
// asked before the block is touched, so a curve without them leaves no trace.
int add_nx_curve_to_block(tag_t curve, gco_block* block, int* count) {
  if (!block || !count) return -1;
  int type = 0, subtype = 0;
  report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(curve, &type, &subtype));
  progress_debug("INFO : curve %d is of type %d, subtype %d\n", static_cast<int>(curve), type,
                 subtype);
  nx_obj_disp_props props;
  const int st = UF_OBJ_ask_display_properties(curve, &props);
  report_uf_error("UF_OBJ_ask_display_properties", st);
  if (st != 0) return -1;
  // The index is kept in a local because raising block->count below may change *count as well.
  const int at = *count;
  gco_slot* slot = free_slot(block, at);
  if (!slot) {
    progress_error("ERROR: no free slot %d for curve %d\n", at, static_cast<int>(curve));
    return -1;
  }
  int gco_type = 0;
  if (read_nx_curve(curve, slot, &gco_type) != 0 || !slot->record) return -1;
  // The NX tag becomes the slot's id, set only once the record has been read. From here free_slot
  // treats the slot as taken.
  slot->id = static_cast<int>(curve);
  slot->second_id = -1;
  slot->header = create_entity_header(600, gco_type, props.layer, 'm', 'y',
                                      props.blank_status == 1 ? 'n' : 'y', 'n');
  if (block->count <= at) block->count = at + 1;
  // A colour of -1 adds no attributes. The RGB value and the material name are set independently,
  // so one may be present without the other; without the RGB attribute, entity_colour later
  // returns its fallback.
  if (props.color != -1) {
    const int rgb = get_ug_colour_rgb(props.color);
    if (rgb >= 0) set_colour_attr_k_u(block, at, 100, rgb, 'k');
    const std::string name = get_ug_colour_name(props.color);
    if (!name.empty()) set_material_name_attr(block, at, name.c_str(), 0);
  }
  *count = at + 1;  // may be the block's own count
  return 0;
}

// The text is checked before the type, so without a text even an unsupported type gives -1. With
// one, a type other than line, circle or spline is skipped and counts as success.
int add_ug_curve_to_dim2(gco::dimension2* d, tag_t curve, int type, int) {
  if (!first_text(d)) {
    progress_error("ERROR: Can't add line to dim2 - no text (orient)\n");
    return -1;
  }
  switch (type) {
    case UF_line_type: return add_line_to_dim2(curve, d);
    case UF_circle_type: return add_arc_to_dim2(curve, d);
    case UF_spline_type: return add_spline_to_dim2(curve, d);
    default: return 0;
  }
}

int add_line_to_dim2(tag_t curve, gco::dimension2* d) {
  const gco::Gco_char_block2* t = first_text(d);
  if (!t) {
    progress_error("ERROR: Can't add line to dim2 - no text (orient)\n");
    return -1;
  }
  // The colour is optional and stays 0 when this query fails; only a failure to get the end points
  // stops the line.
  nx_obj_disp_props props;
  int colour = 0;
  const int sp = UF_OBJ_ask_display_properties(curve, &props);
  report_uf_error("UF_OBJ_ask_display_properties", sp);
  if (sp == 0) {
    colour = get_ug_colour_rgb(props.color);
    progress_debug("INFO : custom line data - colour %d, RGB colour %d)\n", props.color, colour);
  }
  nx_curve_line line;
  const int st = UF_CURVE_ask_line_data(curve, &line);
  report_uf_error("UF_CURVE_ask_line_data", st);
  if (st != 0) return -1;
  double a[3], b[3];
  to_text(t, line.start_point, a);
  to_text(t, line.end_point, b);
  return add_line(d, 0, a, b, colour);
}

int add_arc_to_dim2(tag_t curve, gco::dimension2* d) {
  const gco::Gco_char_block2* t = first_text(d);
  if (!t) {
    progress_error("ERROR: Can't add arc to dim2 - no text (orient)\n");
    return -1;
  }
  const int colour = curve_colour(curve);
  nx_curve_arc arc;
  int st = UF_CURVE_ask_arc_data(curve, &arc);
  report_uf_error("UF_CURVE_ask_arc_data", st);
  if (st != 0) return -1;
  // Centre and radius are brought from part units to run units before the conic is built. The
  // angles need no scaling.
  const double f = ug_part_to_run_factor();
  for (double& v : arc.arc_center) v *= f;
  arc.radius *= f;
  double m[9];
  st = UF_CSYS_ask_matrix_values(arc.matrix_tag, m);
  report_uf_error("UF_CSYS_ask_matrix_values", st);
  if (st != 0) return -1;
  // The conic is a temporary, needed only to get the centre through its vertex and matrix. The
  // radius and angles drawn come from the NX data, so it can be freed before the graphic is added.
  gco::conic* c = nullptr;
  if (make_gco_arc(arc.start_angle, arc.end_angle, arc.arc_center, arc.radius, m, &c) != 0 || !c)
    return -1;
  double centre[3], at[3];
  mat3_mult_vec(&c->orient[0][0], c->vertex, centre);
  free_conic(&c);
  to_text(t, centre, at);
  return dr_ug_dim2_add_arc(d, 0, at[0], at[1], arc.radius, arc.start_angle, arc.end_angle,
                            colour, 1, 1, -1.0) >= 0
             ? 0
             : -1;
}

int add_spline_to_dim2(tag_t curve, gco::dimension2* d) {
  const gco::Gco_char_block2* t = first_text(d);
  if (!t) {
    progress_error("ERROR: Can't add graphics to dim2 - no text (orient)\n");
    return -1;
  }
  const int colour = curve_colour(curve);
  nx_curve_spline sp;
  const int st = UF_CURVE_ask_spline_data(curve, &sp);
  if (st != 0) {
    report_uf_error("UF_CURVE_ask_spline_data", st);
    progress_error("ERROR: asking UG spline data \n");
    return -1;
  }
  gco::pcurve* pc = nullptr;
  const int made = spline_to_pcurve(sp.num_poles, sp.order, sp.start_param, sp.end_param,
                                    sp.knots, sp.poles ? &sp.poles[0][0] : nullptr, &pc);
  // The arrays NX allocated are freed before the result is tested, so no exit below has to release
  // them.
  UF_free(sp.knots);
  UF_free(sp.poles);
  if (made != 0 || !pc) {
    progress_error("ERROR: calling dr_ug_bcurve for spline tag %d\n", static_cast<int>(curve));
    return -1;
  }
  // The line fit is tried first, then again at ten times the tolerance if it failed. The wider
  // value stays in force for the arc fit: with a units factor of 1, the line is tried at 0.01 and
  // 0.1 and the arc at 0.1.
  double tol = 0.01 / run_options.units_factor;
  gco::string* line = nullptr;
  if (pcurve_to_line(pc, tol, &line) != 0 && !line) {
    tol *= 10.0;
    pcurve_to_line(pc, tol, &line);
  }
  gco::conic* arc = nullptr;
  if (!line && (pcurve_to_arc(pc, tol, &arc) != 0 || !arc)) {
    progress_info("INFO : pcurve can not be approxinmated to a line or arc - missing graphics\n");
    free_pcurve(&pc);
    return -1;
  }
  free_pcurve(&pc);
  int result = 0;
  if (line) {
    if (line->nsections > 1) {
      progress_info("INFO : multiple line segments in converted pcurve\n");
      progress_info("     : - only first segment currently processed\n");
    }
    // Points are stored as consecutive x, y, z, so the second starts at offset 3. A first section
    // with another number of points is logged and adds no graphic, yet the result is still 0.
    if (line->nsections > 0 && line->sections[0].npoints == 2) {
      double a[3], b[3];
      to_text(t, line->sections[0].points, a);
      to_text(t, line->sections[0].points + 3, b);
      result = add_line(d, 0, a, b, colour);
    } else {
      progress_info("INFO : numlocs in lineseg[0] = %d !!\n",
                    line->nsections > 0 ? line->sections[0].npoints : 0);
    }
    free_string(&line);
    return result;
  }
  result = add_spline_arc(d, t, arc, colour);
  free_conic(&arc);
  return result;
}

// The result is the status of reading the sketch. Entities that are skipped or unsupported are
// logged at most and do not change it.
int add_sketch_to_dim2(tag_t sketch, gco::dimension2* d) {
  const gco::Gco_char_block2* t = first_text(d);
  if (!t) {
    progress_error("ERROR: Can't add sketch to dim2 - no text (orient)\n");
    return -1;
  }
  gco_block scratch;
  std::vector<int> ids;
  int status = 0;
  if (!read_sketch(sketch, &scratch, &ids, &status)) {
    release_scratch_block(&scratch);
    return status;
  }
  for (size_t k = 0; k < ids.size(); ++k) {
    gco_slot* s = gco_slot_at(&scratch, ids[k]);
    if (!s || !s->header || !s->record) continue;
    const int colour = entity_colour(&scratch, ids[k], 0);
    const int n = static_cast<int>(k);
    if (s->header->type == GCO_STRING) {
      const auto* str = static_cast<const gco::string*>(s->record);
      // A string is accepted when it has fewer than two sections or its first section is a
      // two-point line. The loop still checks each section, so a longer one further on is skipped
      // by itself.
      if (str->nsections < 2 || (str->nsections > 0 && str->sections[0].npoints == 2)) {
        progress_info("INFO : Sketch ent %d is STRING, num_segs = %d\n", n, str->nsections);
        for (int i = 0; i < str->nsections; ++i) {
          const gco::string_section& sec = str->sections[i];
          if (sec.npoints != 2 || !sec.points) {
            progress_error("ERROR: sketch string has %d locations - not supported\n", sec.npoints);
            continue;
          }
          double a[3], b[3];
          to_text(t, sec.points, a);
          to_text(t, sec.points + 3, b);
          add_line(d, 0, a, b, colour);
        }
      } else {
        progress_error("ERROR: Sketch ent %d (string) not supported\n", n);
        progress_error("     :   numsegs = %d, num_locs = %d\n", str->nsections,
                       str->sections[0].npoints);
      }
    } else if (s->header->type == GCO_CONIC) {
      const auto* c = static_cast<const gco::conic*>(s->record);
      // Circular arcs of a sketch add no graphic, as the reader has always done.
      if (c->type != 'a')
        progress_info("INFO : Sketch ent %d is CONIC type '%c' only type 'a' (ARC) supported\n", n,
                      c->type);
    } else {
      progress_error("ERROR: smashed custom symbol (gco type %d) currently not supported\n",
                     s->header->type);
    }
  }
  release_scratch_block(&scratch);
  return status;
}

int add_sketch_pcurves_to_dim2(tag_t sketch, gco::dimension2* d, gco_block* block,
                               int* running_index) {
  if (!first_text(d)) {
    progress_error("ERROR: Can't add sketch to dim2 - no text (orient)\n");
    return -1;
  }
  if (!block || !running_index) return -1;
  gco_block scratch;
  std::vector<int> ids;
  int status = 0;
  if (!read_sketch(sketch, &scratch, &ids, &status)) {
    release_scratch_block(&scratch);
    return status;
  }
  for (int id : ids) {
    gco_slot* s = gco_slot_at(&scratch, id);
    if (!s || !s->header || !s->record) continue;
    const int colour = entity_colour(&scratch, id, 0);
    const bool converted = to_pcurve(&scratch, id);
    mark_generator(&scratch, id);
    if (!converted) {
      status = -1;
      continue;
    }
    const int saved = *running_index;
    // The running index may stand on the last entity stored or on a slot still empty. If slot 4 is
    // taken, the copy goes to 5; if it is empty, slot 4 itself is filled.
    const gco_slot* at = gco_slot_at(block, *running_index);
    if (at && at->id >= 0) ++*running_index;
    gco_slot* dst = free_slot(block, *running_index);
    // On failure the index goes back to its saved value, so the next entity starts from the same
    // position.
    if (!dst || copy_gco_data(scratch.slots, id, block->slots, *running_index) != 0) {
      *running_index = saved;
      status = -1;
      continue;
    }
    if (block->count <= *running_index) block->count = *running_index + 1;
    status = add_pcurve_graphic(d, 2, *running_index, colour) >= 0 ? 0 : -1;
  }
  release_scratch_block(&scratch);
  return status;
}

// The entity goes in the slot after the running index, which moves there only when the graphic has
// been added too. Returns -1 for a missing argument or a failed conversion or graphic, and -2 when
// the curve could not be put in the block.
int add_curve_pcurves_data_to_dim2(tag_t curve, gco::dimension2* d, gco_block* block,
                                   int* running_index) {
  if (trace_on()) progress_debug("DEBG : Begin add_curve_pcurves_data_to_dim2\n");
  int result = -1;
  if (curve != NULL_TAG && d && block && running_index) {
    int type = 0, subtype = 0;
    report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(curve, &type, &subtype));
    progress_debug("INFO : Custom curve Tag %d (type %d, stype %d)\n", static_cast<int>(curve), type,
                  subtype);
    const int n = *running_index + 1, count_before = block->count;
    // A copy is passed on because add_nx_curve_to_block moves its counter past the new entity,
    // while the caller's index must end on it.
    int next = n;
    if (add_nx_curve_to_block(curve, block, &next) != 0) {
      result = -2;
    } else {
      const int colour = entity_colour(block, n, 0);
      const bool converted = to_pcurve(block, n);
      mark_generator(block, n);
      const int igra = converted ? add_pcurve_graphic(d, 2, n, colour) : -1;
      if (igra >= 0) {
        progress_debug("DEEBG : igra = %d igco = %d\n", igra, n);
        *running_index = n;
        result = 0;
      } else {
        // Undoes the insertion: the entity is deleted, its slot marked unused and the count
        // lowered if this call had raised it, so no entity remains without a graphic.
        delete_gco_entity(block->slots, n);
        block->slots[n].id = GCO_SLOT_UNUSED;
        if (block->count > count_before) block->count = count_before;
      }
    }
  }
  if (trace_on()) progress_debug("DEBG : End add_curve_pcurves_data_to_dim2 [%d]\n", result);
  return result;
}

// Joins n points, three doubles each, with n - 1 separate segments: three points give 0-1 and 1-2.
// The running index here names the slot to fill and ends one past the last entity, unlike in
// add_curve_pcurves_data_to_dim2. The result is 0 even when segments are skipped.
int add_points_as_pcurves_to_dim2(gco_block* block, int* running_index, gco::dimension2* d,
                                  const double* points, int n) {
  if (n < 2 || !points || !block || !running_index || !d) return 0;
  int colour = 0;
  // The new segments match the first graphic already present, or else the first sub-text's colour;
  // with neither the colour is 0.
  if (d->ngraphics > 0 && d->graphics && d->graphics[0]) {
    colour = d->graphics[0]->colour;
  } else {
    const gco::Gco_char_block2* t = first_text(d);
    if (t && t->nstxt > 0 && t->stxt && t->stxt[0]) colour = t->stxt[0]->params.colour;
  }
  for (int i = 0; i + 1 < n; ++i) {
    gco::string* s = create_string({{301, 2, points + 3 * i}, {304, 0, nullptr}});
    if (!s) continue;
    // Each segment takes a detour through NX: it is written as a temporary NX curve and read back
    // by add_nx_curve_to_block, so it becomes an entity in the same way as a real curve.
    tag_t line = NULL_TAG;
    const int st = wr_string_ug(s, &line);
    free_string(&s);
    if (st != 0 || line == NULL_TAG) continue;
    const int r = *running_index;
    add_nx_curve_to_block(line, block, running_index);
    // The temporary curve is deleted whether or not it was read, so it does not stay behind in the
    // part.
    report_uf_error("UF_OBJ_delete_object", UF_OBJ_delete_object(line));
    // An index that has not moved means the read failed. The segment is dropped and the next one
    // uses the same slot.
    if (*running_index <= r) continue;
    to_pcurve(block, r);
    for (int k = r; k < *running_index; ++k) {
      add_pcurve_graphic(d, -1, k, colour);
      mark_generator(block, k);
    }
  }
  return 0;
}

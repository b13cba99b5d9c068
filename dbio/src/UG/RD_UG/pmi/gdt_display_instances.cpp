/*
 * Turns the NX display instances of a GD&T object into dimension2 records. The reader at the end
 * picks the instances of one subtype and either hands them to the renderer or fills a dimension2
 * from the first and leaves it in the slot at *count for the caller to take over. Filling goes
 * text by text: graphics, then a text block with its sub-texts, then symbol lines and arrows. The
 * instance's frame lines and arcs come last, because they are projected into the plane of the
 * first text block. A failed query for such a curve raises the error flag in ug_read_state.
 */
#include "dbio/src/UG/RD_UG/pmi/gdt_display_instances.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/pmi/gdt_frames_rd.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_terminators.h"
#include "dbio/src/UG/RD_UG/pmi/gdt_render_instance.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_text_codes.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_records.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/string_utils.h"
#include "gco/entity_header.h"
#include "platform/nxopen/uf_fonts.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"

namespace {

// The first text block when its orientation is set (absolute sum above 1), else null.
const gco::Gco_char_block2* oriented_text(const gco::dimension2* d) {
  if (!d || d->ntext <= 0 || !d->text || !d->text[0]) return nullptr;
  // A matrix left at zero sums to 0, while a rotation sums to at least 3, since the absolute
  // values of a unit row add up to 1 or more. The limit of 1 therefore tells a set matrix from an
  // unset one.
  double sum = 0.0;
  for (const auto& row : d->text[0]->orient)
    for (double v : row) sum += std::fabs(v);
  return sum > 1.0 ? d->text[0] : nullptr;
}

// Writes the NX error text for a failed curve query, or a fixed text when NX has none, and marks
// the run as failed. It returns -1 so that a caller can report and leave in one statement.
int fail(const char* what, int status) {
  char message[NXK_TEXT_BUFSIZE] = "";
  if (UF_get_fail_message(status, message) != 0 || !message[0])
    std::snprintf(message, sizeof message, "%s", "Unable to obtain UF error message");
  progress_error("Error %d asking %s - %s \n", status, what, message);
  ug_read_state.error_flag = 1;
  return -1;
}

struct display {
  int colour = 0, font = 0, width = 0;
};

display display_of(tag_t t) {
  int type = 0, subtype = 0, layer = 0, shown = 0;
  display d;
  ask_ug_object_display_info(t, &type, &subtype, &layer, &shown, &d.colour, &d.font, &d.width);
  return d;
}

// Selection by x, smallest first: each position takes the first smallest of the rest.
template <class T, class X>
void sort_by_origin_x(int n, T* items, X x_of) {
  // Writing the bound as q + 1 < n makes lists of 0 or 1 entries a no-op. The swap can reorder
  // entries of equal x: 2a, 2b, 1 becomes 1, 2b, 2a. Another sort method could therefore change
  // the order of the sub-texts.
  for (int q = 0; q + 1 < n; ++q) {
    int best = q;
    for (int i = q + 1; i < n; ++i)
      if (x_of(items[i]) < x_of(items[best])) best = i;
    if (best != q) std::swap(items[q], items[best]);
  }
}

// Dot product of p with column `axis` of o. The axes of a text plane are the columns of orient, as
// set_orient stores them, so axis 0 gives the x and axis 1 the y within that plane.
double plane_coord(const double o[3][3], const double p[3], int axis) {
  return o[0][axis] * p[0] + o[1][axis] * p[1] + o[2][axis] * p[2];
}

}  // namespace

void add_gdt_symbol_lines_to_dim2(gco::dimension2* d, const nx_drf_line_group* group) {
  if (!d || !group) return;
  for (int i = 0; group->segments && i < group->num_segments; ++i) {
    // Each segment takes six doubles, the start x, y, z and then the end x, y, z, so s[2] and s[5]
    // are the z values passed over.
    const double* s = group->segments + 6 * i;
    dr_ug_dim2_add_line(d, 2, s[0], s[1], s[3], s[4], 0, 1, 1, -1.0);
  }
  if (group->num_objects <= 0 || !group->objects) return;
  d->associative = 'y';
  for (int i = 0; i < group->num_objects; ++i) {
    const int tag = static_cast<int>(group->objects[i]);
    bool known = false;
    // The search covers the datums d already had as well as those added in this call, so an object
    // shared by two line groups is entered once.
    for (int k = 0; k < d->ndatum && !known; ++k) known = d->datum[k] && d->datum[k]->he_id == tag;
    if (known) continue;
    gco::dim_datum* e = new (std::nothrow) gco::dim_datum();
    // The list is replaced by one a single entry longer. When either allocation fails, d keeps its
    // old list with the entries added so far, and the unused entry is released.
    gco::dim_datum** list = e ? new (std::nothrow) gco::dim_datum*[d->ndatum + 1] : nullptr;
    if (!list) {
      delete e;
      return;
    }
    e->he_id = tag;
    e->picture = 0;
    e->type = 2;
    e->dim_point = 1;
    // Just the pointers move to the new list; the entries stay alive, so the old array is freed
    // without deleting what it points to.
    for (int k = 0; k < d->ndatum; ++k) list[k] = d->datum[k];
    list[d->ndatum] = e;
    delete[] d->datum;
    d->datum = list;
    ++d->ndatum;
  }
}

int add_fcf_line_to_dim2(tag_t line, gco::dimension2* d) {
  nx_curve_line l;
  if (const int s = UF_CURVE_ask_line_data(line, &l)) return fail("fcf line data", s);
  // NX gives the curve in part units, so both ends are scaled before projection. The factor
  // applies to lengths and leaves directions alone, which is why the arc reader below scales
  // centre and radius but not its angles.
  const double f = ug_part_to_run_factor();
  for (int k = 0; k < 3; ++k) {
    l.start_point[k] *= f;
    l.end_point[k] *= f;
  }
  progress_debug("FCF line %.3f %.3f %.3f, %.3f %.3f %.3f\n", l.start_point[0], l.start_point[1], l.start_point[2],
                 l.end_point[0], l.end_point[1], l.end_point[2]);
  // Without an oriented text the absolute x and y are taken as they are. With one, each end is
  // projected: for plane axes (0,1,0) and (0,0,1), the point (5,2,3) becomes x 2, y 3.
  double x0 = l.start_point[0], y0 = l.start_point[1], x1 = l.end_point[0], y1 = l.end_point[1];
  if (const gco::Gco_char_block2* t = oriented_text(d)) {
    x0 = plane_coord(t->orient, l.start_point, 0);
    y0 = plane_coord(t->orient, l.start_point, 1);
    x1 = plane_coord(t->orient, l.end_point, 0);
    y1 = plane_coord(t->orient, l.end_point, 1);
  }
  progress_debug("FCF dim2 oriented line %.3f %.3f,  %.3f %.3f\n", x0, y0, x1, y1);
  const display disp = display_of(line);
  dr_ug_dim2_add_line(d, -1, x0, y0, x1, y1, get_ug_colour_rgb(disp.colour), disp.font, 1,
                      static_cast<double>(disp.width));
  return 0;
}

// Works like the line reader, but an NX arc has its centre and angles in the system of its own
// matrix. When that system differs from the text plane, the centre goes through absolute
// coordinates and the angles are turned to match.
int add_fcf_arc_to_dim2(tag_t arc, gco::dimension2* d) {
  nx_curve_arc a;
  if (const int s = UF_CURVE_ask_arc_data(arc, &a)) return fail("fcf arc data", s);
  const double f = ug_part_to_run_factor();
  for (double& c : a.arc_center) c *= f;
  a.radius *= f;
  progress_debug("FCF arc center %.3f %.3f %.3f, radius %.3f, angles %.3f, %.3f\n", a.arc_center[0],
                 a.arc_center[1], a.arc_center[2], a.radius, a.start_angle, a.end_angle);
  double m[9];
  if (const int s = UF_CSYS_ask_matrix_values(a.matrix_tag, m)) return fail("arc matrix data", s);
  double x = a.arc_center[0], y = a.arc_center[1];
  double start = a.start_angle, end = a.end_angle;
  double cm[3] = {0.0, 0.0, 0.0};
  if (const gco::Gco_char_block2* t = oriented_text(d)) {
    // Sums the dot products of matching axes, a column of orient with a row of m. Equal systems
    // give 3, and then centre and angles already fit the text plane. A quarter turn about z gives
    // 0 + 0 + 1 = 1 and needs converting.
    double trace = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) trace += t->orient[i][j] * m[3 * j + i];
    if (std::fabs(trace - 3.0) > 1e-8) {
      // Takes the centre to absolute coordinates along the rows of m. With arc axes (0,1,0),
      // (-1,0,0), (0,0,1), a centre of (4,1,0) becomes (-1,4,0).
      for (int j = 0; j < 3; ++j)
        cm[j] = a.arc_center[0] * m[j] + a.arc_center[1] * m[3 + j] + a.arc_center[2] * m[6 + j];
      x = plane_coord(t->orient, cm, 0);
      y = plane_coord(t->orient, cm, 1);
      const double axis[3] = {m[0], m[1], m[2]};
      // The angle, in radians, of the arc's x axis as seen in the text plane. Adding it to both
      // ends keeps the sweep unchanged; in the quarter-turn case it is pi/2.
      const double turn = std::atan2(plane_coord(t->orient, axis, 1), plane_coord(t->orient, axis, 0));
      start += turn;
      end += turn;
    }
  }
  progress_debug("FCF dim2 arc %.3f %.3f %.3f\n", cm[0], cm[1], cm[2]);
  const display disp = display_of(arc);
  dr_ug_dim2_add_arc(d, -1, x, y, a.radius, start, end, get_ug_colour_rgb(disp.colour), disp.font, 1,
                     static_cast<double>(disp.width));
  return 0;
}

void gdt_font_name(tag_t font_table, int index, char name[16]) {
  char* nx = nullptr;
  // A failed query, a null name and an empty name all end as "0", so the record gets a non-empty
  // font name in each case.
  if (UF_UGFONT_ask_font_name(font_table, index, &nx) != 0 || !nx || !nx[0]) {
    std::snprintf(name, 16, "%s", "0");
  } else if (std::strcmp(nx, "kanji") == 0) {
    std::snprintf(name, 16, "%s", "KANJ");
  } else {
    std::snprintf(name, 16, "%.15s", nx);
  }
  // The name is copied into the caller's buffer before the NX string is released here.
  UF_free(nx);
}

void sort_gdt_text_entries(int n, nx_drf_draft_aid_text_info* entries) {
  if (entries) sort_by_origin_x(n, entries, [](const nx_drf_draft_aid_text_info& e) { return e.origin[0]; });
}

namespace {

// One line of a text-info entry with the entry's look.
struct text_entry {
  // A plain copy of the NX entry, so its pointers still refer to NX memory and must not be
  // followed once the symbol or text info has been freed. The line's characters are copied into
  // `text`.
  nx_drf_draft_aid_text_info look;
  std::string text;
};

void set_orient(tag_t instance, gco::Gco_char_block2* t) {
  // Starts as the identity, so an instance without a matrix still gets a usable orientation. After
  // a failed read of the values the identity is written again, in case m was partly filled.
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  tag_t matrix = NULL_TAG;
  if (UF_CSYS_ask_matrix_of_object(instance, &matrix) != 0 || matrix == NULL_TAG) {
    progress_warn("Warning - failed to get GDT positioning matrix\n");
  } else if (const int s = UF_CSYS_ask_matrix_values(matrix, m)) {
    report_uf_error("UF_CSYS_ask_matrix_values", s);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(identity, identity + 9, m);
  } else {
    progress_debug("UF_CSYS_ask_matrix_values");
    for (int r = 0; r < 3; ++r) progress_debug("  %.6f  %.6f  %.6f\n", m[3 * r], m[3 * r + 1], m[3 * r + 2]);
  }
  // Stores the transpose: row i of the NX matrix, one axis, becomes column i of orient.
  // plane_coord and the arc comparison depend on this layout.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t->orient[j][i] = m[3 * i + j];
}

}  // namespace

void util_gdt_display_instance(tag_t instance, gco::dimension2* d) {
  if (!d) return;
  int ncurves = 0, ntexts = 0;
  tag_t* curves = nullptr;
  tag_t* texts = nullptr;
  ask_gdt_instance_tags(instance, "util_gdt_display_instance", &ncurves, &curves, &ntexts, &texts);
  tag_t font_table = NULL_TAG;
  // Cycling from NULL_TAG gives the first font table of the display part. It is fetched once here
  // and serves the font names of all the texts below.
  UF_OBJ_cycle_objs_in_part(UF_PART_ask_display_part(), UF_font_table_type, &font_table);
  std::vector<tag_t> kept;
  for (int i = 0; i < ntexts; ++i) {
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(texts[i], &type, &subtype);
    progress_debug("INFO : text %d tag %d is type, subtype (%d, %d)\n", i, static_cast<int>(texts[i]), type, subtype);
    if ((type == UF_drafting_entity_type && (subtype == 1 || subtype == 2 || subtype == 4)) ||
        type == UF_dimension_type)
      kept.push_back(texts[i]);
  }
  // Must be tested before the loop, which appends text blocks and so makes ntext non-zero.
  if (d->ntext == 0 && !kept.empty()) d->sub_type = 1;
  for (tag_t text : kept) {
    int mpi[NXK_DRF_MPI] = {};
    double mpr[NXK_DRF_MPR] = {};
    char rad[NXK_TEXT_BUFSIZE] = {}, dia[NXK_TEXT_BUFSIZE] = {};
    UF_DRF_ask_object_preferences(text, mpi, mpr, rad, dia);
    progress_debug("GDT composite frame flag %d\n", mpi[33]);
    int type = 0, subtype = 0;
    const int ts = UF_OBJ_ask_type_and_subtype(text, &type, &subtype);
    report_uf_error("UF_OBJ_ask_type_and_subtype", ts);
    if (ts != 0) {
      progress_error("Error getting object type/subtype for tag %d\n", static_cast<int>(text));
      // Leaves the loop over the texts but not the function: the frame curves are still read and
      // the tag arrays still freed.
      break;
    }
    nx_drf_gdt_symbol_info* symbol = nullptr;
    nx_drf_draft_aid_text_info* info = nullptr;
    nx_drf_dim_info* dim = nullptr;
    int ninfo = 0;
    std::vector<text_entry> entries;
    if (type == UF_drafting_entity_type && subtype == 4) {
      report_uf_error("UF_DRF_ask_gdt_symbol_info", UF_DRF_ask_gdt_symbol_info(text, &symbol));
      if (symbol) {
        // For a symbol the text entries belong to the symbol record and go with it. For other
        // drafting texts they are an array of their own, which is why the two are freed by
        // different calls at the end of the loop.
        info = symbol->text;
        ninfo = symbol->num_text;
      }
    } else if (type == UF_drafting_entity_type) {
      report_uf_error("UF_DRF_ask_draft_aid_text_info", UF_DRF_ask_draft_aid_text_info(text, &ninfo, &info));
    } else if (type == UF_dimension_type) {
      // The stand-in's dimension record holds its value rows only, no placed entries.
      int dsub = 0;
      double org[3];
      report_uf_error("UF_DRF_ask_dim_info", UF_DRF_ask_dim_info(text, &dsub, org, &dim));
    } else {
      progress_error("Unsupported type %d, subtype %d in util_gdt_display_instance\n", type, subtype);
      break;
    }
    // Each line of an entry becomes a record of its own with the entry's look, so an entry of
    // three lines gives three sub-texts at the same origin. A null line counts as an empty string.
    for (int e = 0; info && e < ninfo; ++e)
      for (int r = 0; info[e].text && r < info[e].num_lines; ++r)
        entries.push_back({info[e], info[e].text[r] ? info[e].text[r] : ""});
    // Taken before the sort, so the depth that the others are compared with is that of NX's first
    // entry, not of the leftmost one.
    double first_z = entries.empty() ? 0.0 : entries[0].look.origin[2];
    sort_by_origin_x(static_cast<int>(entries.size()), entries.data(),
                     [](const text_entry& e) { return e.look.origin[0]; });
    const int lines_arcs[4] = {1, 1, 0, 0};
    const int arrows[4] = {0, 0, 0, 1};
    double value = 0.0;
    // The graphics come in two passes with the ordering between them, so that
    // dr_ug_dim2_order_graphics works on the lines and arcs before the arrows of this text are
    // added. Neither mask asks for texts, because the text block is built below.
    dr_ug_dim2_ann_data(text, 2, d, lines_arcs, mpi, mpr, &value);
    dr_ug_dim2_order_graphics(d);
    dr_ug_dim2_ann_data(text, 2, d, arrows, mpi, mpr, &value);
    double upper_left[3] = {0, 0, 0}, length = 0.0, height = 0.0;
    report_uf_error("UF_DRF_ask_annotation_text_box",
                    UF_DRF_ask_annotation_text_box(text, upper_left, &length, &height));
    progress_debug("INFO : Text box upper left pt (%f %f %f), len=%f,ht=%f\n", upper_left[0], upper_left[1],
                   upper_left[2], length, height);
    int nassoc = 0;
    nx_drf_assoc* assoc = nullptr;
    // The associated objects are written to the debug log and have no effect on d.
    if (UF_DRF_ask_associativity_data(instance, &nassoc, &assoc) == 0) {
      progress_debug("INFO : number of associative items %d\n", nassoc);
      for (int k = 0; assoc && k < nassoc; ++k)
        progress_debug("INFO : associative items %d\n", static_cast<int>(assoc[k].object1));
    }
    UF_free(assoc);

    gco::Gco_char_block2* t = create_dim2_char_block(0);
    if (util_check_alloc(t, "util_gdt_display_instance") != 0) break;
    set_orient(instance, t);
    t->text_type = 0;
    t->nlines = 1;
    // After the sort the first entry is the leftmost, so the block starts where its text starts.
    // Without entries the origin stays as create_dim2_char_block left it.
    if (!entries.empty())
      for (int k = 0; k < 3; ++k) t->origin[k] = entries[0].look.origin[k];
    t->params.justification = 'l';
    t->params.vjustification = 'b';
    t->params.horiz_just = mpi[10] == 1 ? 'l' : mpi[10] == 2 ? 'c' : 'r';
    t->params.proportional = 'n';
    t->params.mirror = 'n';
    t->params.direction = 'l';
    // Converts degrees to radians, as atan(1) / 45 is pi/180: 90 becomes about 1.5708.
    t->params.base_angle = mpr[3] * std::atan(1.0) / 45.0;
    const int colour = get_ug_colour_rgb(type == UF_dimension_type ? mpi[78] : mpi[87]);
    for (const text_entry& e : entries) {
      // Remembers where this entry's sub-texts begin. Parsing its codes can append more to the
      // block, and the loop after the parse handles the whole run from s on.
      const int s = t->nstxt;
      gco::stxt* sub = create_dim2_text(0);
      if (util_check_alloc(sub, "util_gdt_display_instance") != 0 || append_dim2_stxt(t, sub) != 0) {
        free_dim2_stxt(&sub);
        // Stops adding entries; the block with the sub-texts it has so far is still appended to d.
        break;
      }
      sub->nline = 1;
      sub->origin_in_use = 0;
      sub->origin = {e.look.origin[0], e.look.origin[1]};
      sub->params.height = e.look.size;
      sub->params.slant = e.look.angle;
      sub->params.width = e.look.size * e.look.aspect_ratio;
      sub->params.line_spacing = e.look.line_spacing * 1.5;
      sub->params.inter_char_spacing = e.look.gap * 1.333;
      sub->params.colour = colour;
      sub->params.font_id = e.look.text_font;
      gdt_font_name(font_table, e.look.text_font, sub->params.font_name);
      // Densities 1 to 3 are kept, and any other value becomes 1.
      sub->params.text_density = mpi[89] >= 1 && mpi[89] <= 3 ? mpi[89] : 1;
      // A difference in depth is reported and nothing more: sub-texts carry x and y alone, so the
      // entry is still placed in the block's plane.
      if (std::fabs(e.look.origin[2] - first_z) > 0.0001) {
        progress_warn("Warning - mismatch in Z co-ordinate for GDT Text!!!!\n");
        progress_info("%f, %f, %f\n", e.look.origin[0], e.look.origin[1], first_z);
        progress_info("%f, %f, %f\n", e.look.origin[0], e.look.origin[1], e.look.origin[2]);
      }
      parse_gdt_text_codes(t, e.text.c_str(), static_cast<int>(e.text.size()), e.look.text_font,
                           sub->params.text_density, e.look.angle, e.look.size, sub->params.width,
                           sub->params.inter_char_spacing, sub->params.line_spacing);
      // Read back from the block after the parse, since appending sub-texts may have replaced the
      // stxt array.
      const gco::stxt* base = t->stxt[s];
      for (int k = s; k < t->nstxt; ++k) {
        gco::stxt* x = t->stxt[k];
        if (x->frame) x->frame->colour = x->frame->int_colour = x->params.colour;
        // A name is looked up again just for sub-texts whose codes switched the font; the first
        // one was named before the parse.
        if (k > s && x->params.font_id != base->params.font_id)
          gdt_font_name(font_table, x->params.font_id, x->params.font_name);
      }
    }
    if (append_dim2_text(d, t) != 0) free_dim2_texts(&t);
    if (symbol) {
      // Marks the end of the graphics already present, so the colouring below touches the symbol's
      // lines alone. With 4 before and 7 after, graphic 4 takes the colour of mpi[47] and graphics
      // 5 and 6 that of mpi[50]. The arrows are added after this loop and are not recoloured.
      const int before = d->ngraphics;
      for (int g = 0; symbol->line_groups && g < symbol->num_line_groups; ++g)
        add_gdt_symbol_lines_to_dim2(d, &symbol->line_groups[g]);
      for (int g = before; g < d->ngraphics; ++g)
        d->graphics[g]->colour = get_ug_colour_rgb(g == before ? mpi[47] : mpi[50]);
      for (int a = 0; symbol->arrows && a < symbol->num_arrows; ++a) {
        const double pos[2] = {symbol->arrows[a].origin[0], symbol->arrows[a].origin[1]};
        dr_ug_dim2_arrow(d, symbol->arrows[a].type, pos, symbol->arrows[a].angle, mpi, mpr);
      }
      UF_DRF_free_gdtsymbol(&symbol);
    } else if (info) {
      UF_DRF_free_text(ninfo, &info);
    }
    if (dim) UF_DRF_free_dimension(&dim);
  }
  // Runs after the texts, because both curve readers look up the orientation of d's first text
  // block. Curves other than lines and circles are logged and passed over.
  for (int i = 0; curves && i < ncurves; ++i) {
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(curves[i], &type, &subtype);
    progress_debug("INFO : curve %d tag %d is type, subtype (%d, %d)\n", i, static_cast<int>(curves[i]), type,
                   subtype);
    const int tag = static_cast<int>(curves[i]);
    if (type == UF_line_type) {
      if (add_fcf_line_to_dim2(curves[i], d) == 0) progress_debug("FCF line %d read successful\n", tag);
      else progress_debug("FCF line %d read error\n", tag);
    } else if (type == UF_circle_type) {
      if (add_fcf_arc_to_dim2(curves[i], d) == 0) progress_debug("FCF arc %d read successful\n", tag);
      else progress_debug("FCF arc %d read error\n", tag);
    }
  }
  UF_free(curves);
  UF_free(texts);
}

void util_gdt_tol_feat_instances(tag_t object, gco_block* block, int* count, int subtype) {
  read_gdt_tol_feat_instances(object, block, count, subtype, nx_read_options.read_pmi == 1);
}

void read_gdt_tol_feat_instances(tag_t object, gco_block* block, int* count, int subtype, bool stroked) {
  if (!block || !count || *count < 0) return;
  // Growing must come before the reference to the slot is taken, since it may move the slot array.
  // With *count equal to the capacity it asks for one more slot.
  if (*count >= block->capacity && grow_gco_block(block, *count + 1 - block->capacity) != 0) return;
  gco_slot& pending = block->slots[*count];
  // The record is freed as a dimension2, so a slot whose header names another type is left alone.
  if (pending.record && (!pending.header || pending.header->type == GCO_DIMENSION2)) {
    gco::dimension2* old = static_cast<gco::dimension2*>(pending.record);
    free_dimension2(&old);
    pending.record = nullptr;
  }
  int n = 0;
  tag_t* instances = nullptr;
  const int s = UF_GDT_ask_tol_feat_instance(object, &n, &instances);
  report_uf_error(" UF_GDT_ask_tol_feat_instance", s);
  if (s == 0)
    progress_debug(" UF_GDT_ask_tol_feat_instance returns %d instances (req type,subtype = (248, %d))\n", n, subtype);
  int matched = 0;
  for (int i = 0; instances && i < n; ++i) {
    int type = 0, sub = 0, layer = 0, shown = 0, colour = 0, font = 0, width = 0;
    ask_ug_object_display_info(instances[i], &type, &sub, &layer, &shown, &colour, &font, &width);
    progress_debug("INFO : instance %d (tag %d), layer=%d, show=%d\n", i, static_cast<int>(instances[i]), layer,
                   shown);
    UF_OBJ_ask_type_and_subtype(instances[i], &type, &sub);
    progress_debug("INFO : instance %d (tag %d) is type, subtype (%d, %d)\n", i, static_cast<int>(instances[i]),
                   type, sub);
    if (type != UF_gdt_display_type || sub != subtype) continue;
    // Counts matching instances, not positions in the list: an instance of another type or subtype
    // ahead of it does not stop the first match from being read.
    if (matched++ == 0) {
      if (stroked) {
        util_gdt_render_display_instance(instances[i], block, count);
      } else {
        gco::dimension2* d = create_dimension2(0);
        if (util_check_alloc(d, "util_gdt_display_instance") != 0) break;
        util_gdt_display_instance(instances[i], d);
        // The record goes in without a header and *count stays, so the entity is not yet part of
        // the block. merge_display_instance in gdt_info_rd.cpp takes its parts over and empties
        // the slot again.
        block->slots[*count].record = d;
      }
      continue;
    }
    progress_warn("Multiple Display Instances found for GDT Tag Id %d\n", static_cast<int>(object));
    if (stroked) {
      progress_warn("adding subsequent display instance\n");
      // Rendering the previous instance may have raised *count to the capacity, so room is checked
      // again before each further one.
      if (*count >= block->capacity && grow_gco_block(block, *count + 1 - block->capacity) != 0) break;
      util_gdt_render_display_instance(instances[i], block, count);
    } else {
      progress_warn("Ignoring subsequent display instance\n");
    }
  }
  UF_free(instances);
}

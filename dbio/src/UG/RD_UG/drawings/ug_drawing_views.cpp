/*
 * Collects everything NX reports about one drawing view and stores it as a single view record in
 * the next slot of a block. The outer entry applies the publish filter and hands over to the inner
 * one, which can also be called directly and skips views already in the block. Display settings
 * and the view angle fall back to defaults when NX cannot give them, while a failure in layers,
 * reference point, borders, scale, clipping or matrix ends the read. The slot is claimed only
 * after all queries are done, so such a failure leaves the block and the count unchanged.
 */
#include "dbio/src/UG/RD_UG/drawings/ug_drawing_views.h"

#include <cmath>
#include <cstring>
#include <string>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/view.h"
#include "platform/nxopen/uf.h"

// Within each byte the lowest layer takes the highest bit, and the even byte is the low half of
// its word. Layer 0 is therefore 0x0080 of word 0, and layer 9 (byte 1, shift 8 + 6 = 14) is
// 0x4000 of the same word. Layers outside the mask are ignored.
void set_view_layer_bit(uint16_t mask[UG_VIEW_MASK_WORDS], int layer, int on) {
  if (layer < 0 || layer >= UG_VIEW_MASK_BITS) return;
  const int byte = layer / 8;
  const int shift = (byte % 2) * 8 + (7 - layer % 8);
  const uint16_t bit = static_cast<uint16_t>(1u << shift);
  if (on) mask[byte / 2] = static_cast<uint16_t>(mask[byte / 2] | bit);
  else mask[byte / 2] = static_cast<uint16_t>(mask[byte / 2] & ~bit);
}

// Uses the same bit arithmetic as set_view_layer_bit, so the two must change together. A layer
// outside the mask reads as 0.
int view_layer_bit(const uint16_t mask[UG_VIEW_MASK_WORDS], int layer) {
  if (layer < 0 || layer >= UG_VIEW_MASK_BITS) return 0;
  const int byte = layer / 8;
  const int shift = (byte % 2) * 8 + (7 - layer % 8);
  return (mask[byte / 2] >> shift) & 1;
}

// Converts part lengths to the drawing's units when the two differ: 254 in a millimetre part
// becomes 10 on an inch drawing (code 1), and 10 in an inch part becomes 254 on a millimetre one
// (code 2). The factors are compared exactly, so any other part unit is left unscaled.
double drawing_unit_factor(double unit_factor, int units_code) {
  const bool mm_part = unit_factor == 1.0, inch_part = unit_factor == 25.4;
  if (mm_part && units_code == 1) return 0.03937007874015748;
  if (inch_part && units_code == 2) return 25.4;
  return 1.0;
}

namespace {

bool diags() { return nx_read_options.rddim_diags != 0; }

bool starts_with(const char* s, const char* prefix) {
  return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// The format is given the status as its only value, so it must hold exactly one %d. NX's own text
// for the status follows on a second line.
void nx_error(const char* format, int status) {
  char buf[NXK_TEXT_BUFSIZE];
  progress_error(format, status);
  progress_error("%s\n", uf_fail_text(status, buf));
}

// An index of 0 or below never reaches the colour table and gives 0.
int colour_of(int index) { return index > 0 ? get_ug_colour_rgb(index) : 0; }
int font_of(int font) { return font >= 0 && font <= 7 ? font : 1; }
// Widths 1 and 2 move up by one; every other value, 0 included, falls back to 1.
int density_of(int width) {
  switch (width) {
    case 1: return 2;
    case 2: return 3;
    default: return 1;
  }
}

void list_setting(const char* name, int value) { progress_debug("%-27s= %d\n", name, value); }

void list_settings(const char* view_name, const nx_view_display& d, const nx_sxview_display* sx) {
  progress_debug("\n");
  progress_debug("DRAW VIEW %s SETTINGS:-\n", view_name);
  progress_debug("------------------------------------------\n");
  list_setting("Hidden Line", d.hidden_line);
  list_setting("Hidden Line Colour", d.hidden_line_color);
  list_setting("Hidden Line Font", d.hidden_line_font);
  list_setting("Hidden Line Width", d.hidden_line_width);
  list_setting("Edge Hiding Edge", d.edge_hiding_edge);
  list_setting("Smooth Edges", d.smooth);
  progress_debug("%-27s= %g\n", "Tolerance", d.tolerance);
  list_setting("Silhouettes", d.silhouettes);
  list_setting("UV hatch", d.uv_hatch);
  list_setting("Smooth Edge Colour", d.smooth_edge_color);
  list_setting("Smooth Edge Font", d.smooth_edge_font);
  list_setting("Smooth Edge Width", d.smooth_edge_width);
  if (sx) {
    list_setting("Section Background", sx->background);
    list_setting("Section Cross Hatch", sx->crosshatch);
  }
}

// Looks only at slots below both counts, and compares the id only where the header says view,
// since other entities may carry the same number.
bool read_already(const gco_block* block, int count, tag_t view) {
  for (int i = 0; i < count && i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.header && s.header->type == GCO_VIEW && s.id == static_cast<int>(view)) return true;
  }
  return false;
}

}  // namespace

int RD_drawing_view_UG(const char* drawing_name, tag_t drawing, int units_code,
                       const char* view_name, tag_t view, gco_block* block, int* count) {
  tag_t named = NULL_TAG;
  // The filter tests the tag found through the view's name, not the view argument. A view it
  // rejects returns 0, so the caller carries on as if it had been read.
  UF_VIEW_ask_tag_of_view_name(view_name ? view_name : "", &named);
  if (nx_read_options.publish_pfd_filter && is_publish_for_disclosure(named) == 0) return 0;
  return Read_drawing_view_UG(drawing_name, drawing, units_code, view_name, view, block, count);
}

int Read_drawing_view_UG(const char* drawing_name, tag_t drawing, int units_code,
                         const char* view_name, tag_t view, gco_block* block, int* count) {
  if (!block || !count || *count < 0 || !view_name) return -1;
  // A view that was stored before is a success that leaves *count alone, so no second record is
  // made for the same tag.
  if (read_already(block, *count, view)) return 0;
  const bool section = starts_with(view_name, "SX@");

  nx_view_display d;
  int st = UF_DRAW_ask_view_display(view, &d);
  if (st != 0) {
    nx_error("Error in reading Draw view settings- %d\n", st);
    d = nx_view_display();  // NX's defaults stand for settings it cannot give
  }
  nx_sxview_display sx;
  if (section) {
    st = UF_DRAW_ask_sxview_display(view, &sx);
    if (st != 0) {
      nx_error("Error in reading Section view settings- %d\n", st);
      // As with the display settings, a failed query may have left the structure partly filled, so
      // it is reset as a whole.
      sx = nx_sxview_display();
    }
  }
  if (diags()) list_settings(view_name, d, section ? &sx : nullptr);

  gco::view_parms parms;
  parms.hidden_line = d.hidden_line != 0 ? 1 : 0;
  parms.hidden_line_colour = colour_of(d.hidden_line_color);
  parms.hidden_line_font = font_of(d.hidden_line_font);
  parms.hidden_line_density = density_of(d.hidden_line_width);
  parms.hidden_line_width = -1.0;
  parms.smooth_edges = d.smooth != 0 ? 1 : 0;
  parms.smooth_edge_colour = colour_of(d.smooth_edge_color);
  parms.smooth_edge_font = font_of(d.smooth_edge_font);
  parms.smooth_edge_density = density_of(d.smooth_edge_width);
  parms.smooth_edge_width = -1.0;
  parms.silhouettes = d.silhouettes != 0 ? 1 : 0;
  // A view without the section prefix never had sx filled, so both section settings are fixed at 1
  // and sx is not read.
  parms.section_background = section ? (sx.background != 0 ? 1 : 0) : 1;
  parms.section_xhatch = section ? (sx.crosshatch != 0 ? 1 : 0) : 1;
  const int view_type = starts_with(view_name, "DETAIL@") ? 2 : 0;

  uint16_t layer_mask[UG_VIEW_MASK_WORDS], entity_mask[UG_VIEW_MASK_WORDS];
  // Both masks start with every bit on. Only the layer mask is changed below; the entity mask is
  // stored as it is.
  for (int w = 0; w < UG_VIEW_MASK_WORDS; ++w) layer_mask[w] = entity_mask[w] = 0xffff;

  int layer_status = 0;
  int flags[NXK_MAX_LAYER] = {};
  st = uc6446(view_name, &layer_status, flags);
  if (st != 0) {
    progress_error("Error %d trying to obtain layer visibility of view %s\n", st, view_name);
    return st;
  }
  // With any other status the flags are not looked at and all layers stay visible. Layer n has its
  // flag at n - 1.
  if (layer_status == 2) {
    for (int n = 1; n <= NXK_MAX_LAYER; ++n)
      if (flags[n - 1] == 0) set_view_layer_bit(layer_mask, n, 0);
    // Bit 0 has no layer of its own in the loop, which starts at 1, so it follows the flag of the
    // last layer.
    if (flags[NXK_MAX_LAYER - 1] == 0) set_view_layer_bit(layer_mask, 0, 0);
  }
  double ref[2] = {0, 0};
  st = uc6483(drawing_name ? drawing_name : "", view_name, ref);
  if (st != 0) {
    progress_error("Error %d trying to obtain reference point of view %s\n", st, view_name);
    return st;
  }
  double borders[4] = {0, 0, 0, 0};
  st = uc6485(view_name, borders);
  if (st != 0) {
    progress_error("Error %d trying to obtain borders for view %s\n", st, view_name);
    return st;
  }
  double centre[3] = {0, 0, 0}, scale = 0;
  st = uc6430(view_name, centre, &scale);
  if (st != 0) {
    progress_error("Error %d trying to obtain centre and scale for view %s\n", st, view_name);
    return st;
  }
  double p[3] = {0, 0, 0};
  // The same scale variable is passed again, so the value left by this call is the one used for
  // the origin and the record.
  st = uc6442(view_name, &scale, p);
  if (st != 0) {
    progress_error("Error %d in getting view %d (%s) drawing parameters\n", st, static_cast<int>(view), view_name);
    return st;
  }
  int clip_status[2] = {0, 0};
  double clip[2] = {0, 0};
  st = uc6436(view_name, clip_status, clip);
  if (st != 0) {
    progress_error("Error %d trying to obtain clipping for view %s\n", st, view_name);
    return st;
  }
  // NX keeps the front plane before the back one (front > back): the depth range is
  // back..front, an unclipped side open.
  if (clip_status[0] == 1) clip[0] = 1e20;
  // With both sides unclipped, the stored range runs from -1e20 to 1e20.
  if (clip_status[1] == 1) clip[1] = -1e20;
  double m[9];
  for (double& v : m) v = -9999.0;
  st = uc6433(view_name, m);
  if (st != 0) {
    progress_error("Error %d trying to obtain matrix for view %s\n", st, view_name);
    return st;
  }
  // Rounding noise is cleared before the matrix is listed, used for the origin and stored, so all
  // three see the same values.
  for (double& v : m)
    if (std::fabs(v) < 1e-9) v = 0.0;
  if (diags()) {
    progress_debug("............View %d name is %s, reference point = %.6g , %.6g\n", static_cast<int>(view),
                   view_name, ref[0], ref[1]);
    progress_debug("............Borders are: Left %.6g, Bottom %.6g, Right %.6g, Top %.6g\n", borders[0],
                   borders[1], borders[2], borders[3]);
    progress_debug("............Centre is: X %.6g, Y %.6g, Z %.6g, Scale % .6g\n", centre[0], centre[1], centre[2],
                   scale);
    progress_debug("............Clipping is: Front %.6g, Back %.6g\n", clip[0], clip[1]);
    for (int r = 0; r < 3; ++r)
      progress_debug("............Matrix (Row %d) is:  %.6g,  %.6g,  %.6g\n", r + 1, m[3 * r], m[3 * r + 1],
                     m[3 * r + 2]);
  }

  // The view point p is turned by the matrix, brought to drawing units and scaled, then taken from
  // the reference point. With an identity matrix, factor 1, scale 2, p (10, 20, 0) and reference
  // (100, 100), the origin is (80, 60).
  const double f = drawing_unit_factor(ug_read_state.unit_factor, units_code);
  double v[3];
  for (int r = 0; r < 3; ++r) v[r] = m[3 * r] * p[0] * f + m[3 * r + 1] * p[1] * f + m[3 * r + 2] * p[2] * f;
  const double origin_x = ref[0] - v[0] * scale;
  const double origin_y = ref[1] - v[1] * scale;

  double degrees = 0;
  st = UF_DRAW_ask_view_angle(view, &degrees);
  if (st != 0) {
    nx_error("Error in getting view angle- %d\n", st);
    degrees = 0;
  }
  if (diags()) progress_debug("INFO : View Name %s : Angle = %f\n", view_name, degrees);
  // NX's angle is in degrees and the record takes radians: 90 becomes about 1.5708.
  const double angle = degrees * (4.0 * std::atan(1.0)) / 180.0;

  const int at = *count;
  if (at >= block->capacity && grow_gco_block(block, at + 1 - block->capacity) != 0) {
    progress_error("Error - No more GCO space for view %s\n", view_name);
    return -1;
  }
  gco_slot& s = block->slots[at];
  // An occupied slot is an error here; no later free slot is searched for.
  if (s.header || s.record) {
    progress_error("Error - GCO slot %d in use for view %s\n", at, view_name);
    return -1;
  }
  // The back clip value goes in before the front one, so the depth range runs from low to high.
  gco::view* rec = create_view(1602, view_name, static_cast<int>(view), static_cast<int>(drawing), borders[0],
                               borders[1], borders[2], borders[3], clip[1], clip[0], scale, scale, origin_x,
                               origin_y, m, UG_VIEW_MASK_BITS, layer_mask, UG_VIEW_MASK_BITS, entity_mask, 1,
                               angle, origin_x, origin_y, &parms, view_type, -1, -1);
  entity_header* h = rec ? create_entity_header(600, GCO_VIEW, 0, 'm', 'y', 'y', 'n') : nullptr;
  if (!rec || !h) {
    if (rec) free_view(&rec);
    progress_error("Error - unable to create GCO view %s\n", view_name);
    return -1;
  }
  // The id must be the view's tag, because read_already compares it to recognise the view on a
  // later call.
  s.id = static_cast<int>(view);
  s.second_id = 0;
  s.header = h;
  s.record = rec;
  *count = at + 1;
  if (block->count < *count) block->count = *count;
  return 0;
}

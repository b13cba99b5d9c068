/*
 * Turns two kinds of NX annotation symbol into plain graphics of a dimension2 record. For an ID
 * symbol, the type selects a list of line and arc parts around the origin; these are added to the
 * record and their indices go into a frame owned by the first text block. For a user-defined
 * symbol, the pen strokes of its font are scaled, rotated, shifted to the anchor and added as
 * lines. Both look at the record's first text block, one to hang the frame on and the other to
 * take its orientation, so texts read earlier affect the result.
 */
#include "dbio/src/UG/RD_UG/drafting/dim2_symbols.h"

#include <cmath>
#include <new>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// One outline piece, held by value until the record is ready to take it. A line uses the first
// four numbers of v and an arc uses five, with its angles in radians.
struct shape_part {
  bool arc = false;
  double v[5] = {0, 0, 0, 0, 0};  // line x0 y0 x1 y1; arc cx cy r start end
};

shape_part seg(double x0, double y0, double x1, double y1) {
  shape_part p;
  p.v[0] = x0, p.v[1] = y0, p.v[2] = x1, p.v[3] = y1;
  return p;
}

shape_part arc(double cx, double cy, double r, double s, double e) {
  shape_part p;
  p.arc = true;
  p.v[0] = cx, p.v[1] = cy, p.v[2] = r, p.v[3] = s, p.v[4] = e;
  return p;
}

// Lines through the corners in order and back to the first.
void polygon(std::vector<shape_part>* out, const std::vector<std::pair<double, double>>& c) {
  // The modulo closes the outline: with four corners, i = 3 joins corner 3 to corner (3 + 1) % 4 =
  // 0. An empty list adds nothing.
  for (size_t i = 0; i < c.size(); ++i) {
    const auto& a = c[i];
    const auto& b = c[(i + 1) % c.size()];
    out->push_back(seg(a.first, a.second, b.first, b.second));
  }
}

// The divided circle: the symbol's own first line and arc when it has them.
void divided_circle(std::vector<shape_part>* out, double x0, double y0, double s, int n_lines,
                    const double* lines, int n_arcs, const double* arcs) {
  // Points take three values each in NX's array, so the second point starts at index 3 and index 2
  // is skipped. The fallback is a horizontal diameter.
  if (n_lines > 0 && lines)
    out->push_back(seg(lines[0], lines[1], lines[3], lines[4]));
  else
    out->push_back(seg(x0 - s / 2, y0, x0 + s / 2, y0));
  // The fallback is a full circle of diameter s.
  if (n_arcs > 0 && arcs)
    out->push_back(arc(arcs[0], arcs[1], arcs[2], arcs[3], arcs[4]));
  else
    out->push_back(arc(x0, y0, s / 2, 0.0, 2 * kPi));
}

}  // namespace

// The outline, the frame and the index list are complete before the record is touched, so a failed
// NX query or a failed allocation of those leaves the record as it was.
int dr_ug_dim2_id_symbol(gco::dimension2* d, const int* mpi, const double* mpr, tag_t tag) {
  if (!d) return -1;
  int type = 0;
  double origin[2] = {0, 0};
  nx_drf_id_symbol_info* info = nullptr;
  int n_lines = 0, n_arcs = 0;
  double *lines = nullptr, *arcs = nullptr;
  int st = UF_DRF_ask_id_symbol_info(tag, &type, origin, &info);
  if (st == 0) st = UF_DRF_ask_id_symbol_geometry(tag, &n_lines, &lines, &n_arcs, &arcs);
  // A zero status without an info record also counts as a failure and is returned as -1, so a
  // caller can't take it for success.
  if (st != 0 || !info) {
    if (st == 0) st = -1;
    progress_error("Error %d asking ID symbol information for tag\n", st);
    run_status.read_status = 1;
    if (info) UF_DRF_free_idsymbol(&info);
    UF_free(lines);
    UF_free(arcs);
    return st;
  }
  // s is the full size, not a radius: the circle's diameter, and the corner-to-corner width of the
  // square and the hexagon.
  const double s = info->size, x0 = origin[0], y0 = origin[1];
  const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0);
  const double text_size = mpr ? mpr[44] : 0.0;  // MPR 45
  int frame_type = -1;
  // The frame is s by s unless a case below changes it, and end_size stays -1 except for type 10.
  double L = s, H = s, end_size = -1.0;
  std::vector<shape_part> parts;
  switch (type) {
    case 1:
      frame_type = 7;
      parts.push_back(arc(x0, y0, s / 2, 0.0, 2 * kPi));
      break;
    case 2:
      frame_type = 15;
      divided_circle(&parts, x0, y0, s, n_lines, lines, n_arcs, arcs);
      break;
    case 3:
    case 4: {
      frame_type = type == 3 ? 12 : 16;
      // s is the diagonal here. For s = 10 the side is 7.07, which puts the corners 3.54 from the
      // centre along x and y, 5 away in a straight line.
      L = H = s / r2;
      if (type == 4) parts.push_back(seg(x0 - L / 2, y0, x0 + L / 2, y0));
      const double h = L / 2;
      polygon(&parts, {{x0 - h, y0 + h}, {x0 + h, y0 + h}, {x0 + h, y0 - h}, {x0 - h, y0 - h}});
      break;
    }
    case 5:
    case 6:
      frame_type = type == 5 ? 14 : 17;
      // A regular hexagon with two corners on the horizontal axis. For s = 10, H is 8.66 and the
      // corners are at x = ±5 on the axis and at (±2.5, ±4.33), so the sides are 5 long.
      H = s * r3 / 2;
      if (type == 6) parts.push_back(seg(x0 - s / 2, y0, x0 + s / 2, y0));
      polygon(&parts, {{x0 - s / 4, y0 + H / 2},
                       {x0 + s / 4, y0 + H / 2},
                       {x0 + s / 2, y0},
                       {x0 + s / 4, y0 - H / 2},
                       {x0 - s / 4, y0 - H / 2},
                       {x0 - s / 2, y0}});
      break;
    case 7:
      frame_type = 8;
      // The triangle points up, with its base L / 4 below the origin and its apex L / 2 above it.
      // For s = 10, L is 8.66, the base is at -2.17 and the apex at +4.33. Type 8 is the same
      // shape upside down.
      L = s * r3 / 2, H = L * r3 / 2;
      polygon(&parts, {{x0 + L / 2, y0 - L / 4}, {x0 - L / 2, y0 - L / 4}, {x0, y0 + L / 2}});
      break;
    case 8:
      frame_type = 9;
      L = s * r3 / 2, H = L * r3 / 2;
      polygon(&parts, {{x0 - L / 2, y0 + L / 4}, {x0 + L / 2, y0 + L / 4}, {x0, y0 - L / 2}});
      break;
    case 9:
      frame_type = 18;
      // A vertical diameter goes in first; the horizontal line and the circle come from
      // divided_circle.
      parts.push_back(seg(x0, y0 + s / 2, x0, y0 - s / 2));
      divided_circle(&parts, x0, y0, s, n_lines, lines, n_arcs, arcs);
      break;
    case 10: {
      frame_type = 5;
      // A bar with round ends, its height set by the text size and its width by s. With s = 20 and
      // text size 5, H is 10 and dd is 5: end arcs of radius 5 centred 5 left and right of the
      // origin give a total width of 20.
      H = 2 * text_size, end_size = text_size;
      const double dd = (L - H) / 2;
      parts.push_back(arc(x0 - dd, y0, H / 2, kPi / 2, 3 * kPi / 2));
      parts.push_back(arc(x0 + dd, y0, H / 2, -kPi / 2, kPi / 2));
      parts.push_back(seg(x0 - dd, y0 + H / 2, x0 + dd, y0 + H / 2));
      parts.push_back(seg(x0 - dd, y0 - H / 2, x0 + dd, y0 - H / 2));
      break;
    }
    // An unlisted type has no parts, yet the record still gets a frame, with type -1 and no
    // graphics.
    default:
      break;
  }
  UF_DRF_free_idsymbol(&info);
  UF_free(lines);
  UF_free(arcs);

  auto* frame = new (std::nothrow) gco::dim2_frame;
  // There is one index slot per part. With no parts the list is null on purpose, so the check
  // below takes null as an error just when parts exist.
  auto* refs = parts.empty() ? nullptr : new (std::nothrow) int32_t[parts.size()];
  if (!frame || (!parts.empty() && !refs)) {
    delete frame;
    delete[] refs;
    return -1;
  }
  // The frame needs a text block to belong to, so an empty one is appended when the record has no
  // texts. A positive ntext with a missing first block is not repaired: the new block is released
  // and the call fails.
  if (d->ntext <= 0 || !d->text || !d->text[0]) {
    gco::Gco_char_block2* made = create_dim2_char_block(0);
    if (!made || d->ntext > 0 || append_dim2_text(d, made) != 0) {
      free_dim2_texts(&made);
      delete frame;
      delete[] refs;
      return -1;
    }
  }
  frame->type = frame_type;
  frame->length = L;
  frame->height = H;
  frame->end_size = end_size;
  frame->colour = get_ug_colour_rgb(mpi ? mpi[59] : 0);
  frame->int_colour = frame->colour;
  const int font = mpi ? mpi[60] : 0, density = mpi ? mpi[61] : 0;
  // Fonts outside 2 to 7 and densities outside 1 to 3, including the 0 used without mpi, become 1.
  frame->line_font = font >= 2 && font <= 7 ? font : 1;
  frame->line_density = density >= 1 && density <= 3 ? density : 1;
  frame->line_width = 0.0;
  for (const shape_part& p : parts) {
    const int at = p.arc ? dr_ug_dim2_add_arc(d, 4, p.v[0], p.v[1], p.v[2], p.v[3], p.v[4],
                                              frame->colour, frame->line_font,
                                              frame->line_density, frame->line_width)
                         : dr_ug_dim2_add_line(d, 4, p.v[0], p.v[1], p.v[2], p.v[3],
                                               frame->colour, frame->line_font,
                                               frame->line_density, frame->line_width);
    // A negative index means the graphic was not added. It is skipped, so the used part of the
    // list has no gaps.
    if (at >= 0) refs[frame->ngraphics++] = at;
  }
  frame->graphics = refs;
  gco::Gco_char_block2* text = d->text[0];
  // The text block owns its frame, so an earlier one is deleted before it is replaced.
  delete text->frame;
  text->frame = frame;
  return 0;
}

int dr_ug_dim2_ud_symbol(gco::dimension2* d, const int* mpi, const double* mpr, tag_t tag) {
  (void)mpi;
  (void)mpr;
  if (!d) return -1;
  const bool trace = ug_read_state.trace != 0;
  if (trace) progress_info("DEBG : Begin dr_ug_dim2_ud_symbol\n");
  nx_drf_ud_symbol_font_info* font = nullptr;
  int st = UF_DRF_ask_ud_symbol_font_info(tag, &font);
  if (st != 0 || !font) {
    if (st == 0) st = -1;
    if (ug_read_state.debug) report_uf_error("Failure asking UD symbol font information", st);
    progress_info("INFO : No symbol data for Draft Aid Tag %d\n", static_cast<int>(tag));
    if (trace) progress_info("DEBG : End dr_ug_dim2_ud_symbol [%d]\n", st);
    return st;
  }
  int type = 0, subtype = 0, layer = 0, shown = 0, colour = 0, line_font = 0, width = 0;
  ask_ug_object_display_info(tag, &type, &subtype, &layer, &shown, &colour, &line_font, &width);
  const int gco_colour = get_ug_colour_rgb(colour);
  nx_drf_symbol_data sd;
  st = UF_DRF_ask_symbol_data(tag, &sd);
  if (st != 0) {
    report_uf_error("Failure asking UD symbol data", st);
    run_status.read_status = 1;
    UF_DRF_free_font(&font);
    if (trace) progress_info("DEBG : End dr_ug_dim2_ud_symbol [%d]\n", st);
    return st;
  }
  // The anchor in the plane frame: a row vector times orient (or the transposed matrix).
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The identity matrix stays in use when neither source below gives an orientation, and the
  // anchor is then kept as NX gave it.
  bool have = false;
  if (d->ntext > 0 && d->text && d->text[0]) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i * 3 + j] = d->text[0]->orient[i][j];
    have = true;
  } else {
    tag_t mtx = NULL_TAG;
    double v[9];
    if (UF_CSYS_ask_matrix_of_object(tag, &mtx) == 0 && mtx != NULL_TAG &&
        UF_CSYS_ask_matrix_values(mtx, v) == 0) {
      // Transposed on copying, so that the row-vector product below takes the anchor's dot product
      // with each row of NX's matrix, the same form that serves the text block's orient.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i * 3 + j] = v[j * 3 + i];
      have = true;
    }
  }
  double anchor[3] = {sd.anchor[0], sd.anchor[1], sd.anchor[2]};
  if (have)
    for (int j = 0; j < 3; ++j)
      anchor[j] = sd.anchor[0] * m[j] + sd.anchor[1] * m[3 + j] + sd.anchor[2] * m[6 + j];
  if (ug_read_state.debug) {
    progress_debug("INFO : Original anchor point = (%f %f %f)\n", sd.anchor[0], sd.anchor[1],
                   sd.anchor[2]);
    progress_debug("INFO : re-oriented anchor point = (%f %f %f)\n", anchor[0], anchor[1],
                   anchor[2]);
  }
  const double a = sd.angle * kPi / 180.0, c = std::cos(a), s = std::sin(a);
  // Font coordinates run on a grid of 0 to 127, so dividing by 127 makes the full grid span the
  // symbol's length and height.
  const double fx = sd.length / 127.0, fy = sd.height / 127.0;
  auto rotate = [c, s](double x, double y, double* rx, double* ry) {
    *rx = c * x - s * y;
    *ry = s * x + c * y;
  };
  for (int ci = 0; ci < font->num_chars && font->chars; ++ci) {
    const nx_drf_ud_char& ch = font->chars[ci];
    // The character's anchor packs two 7-bit grid values into one integer. For example, 8256 gives
    // X = 8256 >> 7 = 64 and Y = 8256 - 64 * 128 = 64.
    const int X = ch.anchor >> 7, Y = ch.anchor - X * 128;
    double rx, ry;
    rotate(X * fx, Y * fy, &rx, &ry);
    // Subtracting the scaled and rotated character anchor makes that grid point fall exactly on
    // the symbol's anchor. The strokes below are offsets from this base.
    const double bx = anchor[0] - rx, by = anchor[1] - ry;
    if (ug_read_state.debug) {
      progress_debug("INFO : User Defined Symbol Tag %d\n", static_cast<int>(tag));
      progress_debug("INFO : Font Anchor Point X=%d Y=%d\n", X, Y);
    }
    double pen_x = bx, pen_y = by;
    for (int pi = 0; pi < ch.num_points && ch.points; ++pi) {
      const nx_drf_ud_point& p = ch.points[pi];
      double px, py;
      rotate(p.x * fx, p.y * fy, &px, &py);
      px += bx, py += by;
      if (ug_read_state.debug)
        progress_debug("INFO : Point[%d] Pen status = %s X=%f Y=%f\n", pi,
                       p.status == 0 ? "Draw" : "Move", px, py);
      // Status 0 draws from the previous pen position; other values just move. The pen is updated
      // in both cases, so a move sets the start of the next stroke.
      if (p.status == 0)
        dr_ug_dim2_add_line(d, -1, pen_x, pen_y, px, py, gco_colour, line_font, width, -1.0);
      pen_x = px, pen_y = py;
    }
  }
  UF_DRF_free_font(&font);
  if (trace) progress_info("DEBG : End dr_ug_dim2_ud_symbol [%d]\n", 0);
  return 0;
}

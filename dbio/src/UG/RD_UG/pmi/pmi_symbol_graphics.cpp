/*
 * Draws surface finish and locator designator symbols by adding lines and arcs to their dimension2
 * records and placing their texts. Each of the two entry functions checks the entity, takes its
 * sizes from the first sub-text, finds the annotation box and appends shapes through
 * append_dim2_lines and append_dim2_arc. Both of those end in append_graphics, which rebuilds the
 * graphics array. Nothing looks for symbol graphics added before, so a second call on the same
 * entity draws the symbol again.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_symbol_graphics.h"

#include <cmath>
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"

namespace {

// Null when a level on the way to the first sub-text is missing, so callers need a single test.
gco::stxt* first_stxt(const gco::dimension2* d) {
  if (!d || d->ntext < 1 || !d->text || !d->text[0]) return nullptr;
  const gco::Gco_char_block2* t = d->text[0];
  if (t->nstxt < 1 || !t->stxt || !t->stxt[0]) return nullptr;
  return t->stxt[0];
}

// The appearance every added graphic takes.
void appearance_of(const gco::dimension2* d, gco::graphics* g) {
  // Copying the first graphic keeps a symbol uniform: once one exists, the text's colour and
  // density no longer matter.
  if (d->ngraphics > 0 && d->graphics && d->graphics[0]) {
    const gco::graphics* f = d->graphics[0];
    g->colour = f->colour, g->line_font = f->line_font, g->line_density = f->line_density, g->line_width = f->line_width;
    return;
  }
  g->line_font = 1, g->line_width = -1.0;
  if (const gco::stxt* s = first_stxt(d)) {
    g->colour = s->params.colour, g->line_density = s->params.text_density;
  } else {
    g->colour = 0, g->line_density = 1;
  }
}

// Takes over the elements (all or none).
int append_graphics(gco::dimension2* d, std::vector<gco::graphics*>& add) {
  // A count without an array is treated as zero, so the copy loop does not read through a null
  // pointer.
  const int old = d->ngraphics > 0 && d->graphics ? d->ngraphics : 0;
  // Allocated before d is touched, so a failure leaves d as it was. The new elements belong to
  // this function from the call on, and callers must not free them after either result.
  auto** grown = new (std::nothrow) gco::graphics*[static_cast<size_t>(old) + add.size()];
  if (!grown) {
    for (gco::graphics* g : add) delete g;
    return -1;
  }
  for (int i = 0; i < old; ++i) grown[i] = d->graphics[i];
  for (size_t i = 0; i < add.size(); ++i) grown[static_cast<size_t>(old) + i] = add[i];
  // Frees just the old array of pointers; the graphics themselves live on in the new one.
  delete[] d->graphics;
  d->graphics = grown;
  d->ngraphics = old + static_cast<int>(add.size());
  return 0;
}

// The result belongs to the caller until append_graphics takes it. Callers pass sub_type 0 for a
// line and 1 for an arc, and fill the matching member of dim_graphics.
gco::graphics* new_symbol_graphic(const gco::dimension2* d, int sub_type) {
  auto* g = new (std::nothrow) gco::graphics();
  if (!g) return nullptr;
  g->type = 3, g->sub_type = sub_type, g->visible = 'y', g->nsymbols = 0;
  appearance_of(d, g);
  return g;
}

gco::dimension2* dim2_of(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  // The header type is tested before the cast because static_cast checks nothing itself.
  if (!s || !s->header || s->header->type != GCO_DIMENSION2 || !s->record) return nullptr;
  return static_cast<gco::dimension2*>(s->record);
}

// The annotation box: the frame extents, else the dimension extents, else 6 w by 4 h from O.
void annotation_box(gco_block* block, int gco_id, const double o[3], double h, double w, double b[8]) {
  // b receives four corners as xy pairs: lower left, lower right, upper left, upper right. In the
  // last fallback, O = (10,20) with w = 2 and h = 3 gives 10 20, 22 20, 10 32, 22 32.
  double lo[3], hi[3];
  // Both extents queries report success with 1, whereas get_tag_attr reports it with 0.
  if (get_frame_extents_attr(block, gco_id, lo, hi) == 1) {
    progress_debug("INFO : Frame extents supplied :-\n");
    progress_debug("     :                   (%f %f %f)\n", hi[0], hi[1], hi[2]);
    progress_debug("     :  -----------------+\n");
    progress_debug("     : |                 |\n");
    progress_debug("     : +-----------------\n");
    progress_debug("     : (%f %f %f)\n", lo[0], lo[1], lo[2]);
    const double f[8] = {lo[0], lo[1], hi[0], lo[1], lo[0], hi[1], hi[0], hi[1]};
    for (int i = 0; i < 8; ++i) b[i] = f[i];
    progress_debug("INFO : Dim extents calculated from Frame extents :-\n");
    progress_debug("     : (%f %f)\n", b[4], b[5]);
    progress_debug("     :                   (%f %f)\n", b[6], b[7]);
    progress_debug("     :  -----------------+\n");
    progress_debug("     : |                 |\n");
    progress_debug("     : +-----------------\n");
    progress_debug("     :                   (%f %f)\n", b[2], b[3]);
    progress_debug("     : (%f %f)\n", b[0], b[1]);
    return;
  }
  gco_slot* s = gco_slot_at(block, gco_id);
  if (s && get_dim_extents_attr(s->attrs, b) == 1) return;
  const double f[8] = {o[0], o[1], o[0] + 6 * w, o[1], o[0], o[1] + 4 * h, o[0] + 6 * w, o[1] + 4 * h};
  for (int i = 0; i < 8; ++i) b[i] = f[i];
}

// A point in symbol units, before the shift and the scaling by text width and height.
struct shape_point {
  float x, y;
};

// One shape (named in its title line: "", " (Circle-lower)" ...): its points scaled by
// (w, h) after the shift, placed at O.
void draw_shape(gco::dimension2* d, const char* title, const std::vector<shape_point>& pts, float cx, float cy,
                double w, double h, const double o[3]) {
  std::vector<double> xyz;
  double last_x = 0.0, last_y = 0.0;
  for (const shape_point& p : pts) {
    // The shift comes before the scaling, so it is in symbol units too: x = 0.3 shifted by 1.4
    // with w = 2 lands 3.4 from O. After the loop the two variables hold the last point's offset,
    // which the title line logs.
    last_x = static_cast<float>((static_cast<double>(p.x) + cx) * w);
    last_y = static_cast<float>((static_cast<double>(p.y) + cy) * h);
    xyz.insert(xyz.end(), {o[0] + last_x, o[1] + last_y, 0.0});
  }
  progress_debug("INFO : Surface Finish Symbol%s Points (offset %f %f) :-\n", title, last_x, last_y);
  for (size_t i = 0; i < xyz.size(); i += 3) progress_debug("      (%f %f %f)\n", xyz[i], xyz[i + 1], xyz[i + 2]);
  // The zero in each triple just keeps the stride of three; append_dim2_lines reads x and y.
  append_dim2_lines(d, xyz.data(), static_cast<int>(pts.size()));
}

std::vector<shape_point> circle(float r) {
  std::vector<shape_point> pts;
  // Twelve steps of about 30 degrees. k runs to 12 inclusive, so 13 points are made and the last
  // falls back on the first, closing the outline.
  const float step = 0.523598829905192f;
  for (int k = 0; k <= 12; ++k) {
    const float a = static_cast<float>(k) * step;
    const float c = std::cos(a), s = std::sin(a);
    pts.push_back({r * c, r * s});
  }
  return pts;
}

// The characters of a sub-text as bytes.
std::string stxt_bytes(const gco::stxt* s) {
  std::string out;
  if (!s || !s->string || !s->string->gco_chars || s->string->nchars <= 0) return out;
  // For this font the array is read as packed bytes, four per code, up to the first zero byte:
  // nchars of 3 allows at most 12 bytes. For other fonts each code is one character and its low
  // byte is kept.
  if (s->params.font_id == -2) {
    const char* bytes = reinterpret_cast<const char*>(s->string->gco_chars);
    const size_t room = 4 * static_cast<size_t>(s->string->nchars);
    for (size_t i = 0; i < room && bytes[i]; ++i) out.push_back(bytes[i]);
    return out;
  }
  for (int i = 0; i < s->string->nchars; ++i) out.push_back(static_cast<char>(s->string->gco_chars[i] & 0xFF));
  return out;
}

}  // namespace

// Joins n points, given as xyz triples, by n - 1 separate line graphics: the four points of a
// closed symbol give three. Fewer than two points is a success that changes nothing.
int append_dim2_lines(gco::dimension2* d, const double* points, int n) {
  if (!d || (n > 0 && !points)) return -1;
  if (n < 2) return 0;
  std::vector<gco::graphics*> add;
  for (int i = 0; i + 1 < n; ++i) {
    gco::graphics* g = new_symbol_graphic(d, 0);
    if (!g) {
      // Drops the graphics made so far, so d gets the whole polyline or none of it.
      for (gco::graphics* a : add) delete a;
      return -1;
    }
    g->dim_graphics.dim_line.start = {points[3 * i], points[3 * i + 1]};
    g->dim_graphics.dim_line.end = {points[3 * i + 3], points[3 * i + 4]};
    add.push_back(g);
  }
  return append_graphics(d, add);
}

int append_dim2_arc(gco::dimension2* d, const double centre[2], double radius, double start_angle,
                    double end_angle) {
  if (!d || !centre) return -1;
  gco::graphics* g = new_symbol_graphic(d, 1);
  if (!g) return -1;
  g->dim_graphics.dim_arc.origin = {centre[0], centre[1]};
  g->dim_graphics.dim_arc.radius = radius;
  g->dim_graphics.dim_arc.start_angle = start_angle;
  g->dim_graphics.dim_arc.end_angle = end_angle;
  // A list of one lets append_graphics handle the growth and, on failure, the release.
  std::vector<gco::graphics*> add{g};
  return append_graphics(d, add);
}

int get_surface_finish_symbol_index(const gco::dimension2* d) {
  if (!d) return -1;
  // The last digit selects the kind and the digits before it the variant: 23 gives (2 - 1) * 3 + 3
  // - 1 = 5, and 3 gives 9 + 3 - 1 = 11. 14 and 40 are refused because the last digit must be 1 to
  // 3.
  const int last = d->sub_type % 10, variant = d->sub_type / 10;
  if (d->sub_type < 1 || last < 1 || last > 3 || variant > 3) return -1;
  // Variants 1, 2, 3 come first (indices 0-8), the bare kind (0) last (9-11).
  return variant == 0 ? 9 + last - 1 : (variant - 1) * 3 + last - 1;
}

double estimate_text_length(const std::string& text, double char_width, double* height) {
  (void)height;
  // Counts the full width for each byte: four bytes at 2.5 give 10.
  return static_cast<float>(static_cast<double>(text.size()) * char_width);
}

void place_surface_finish_texts(gco::dimension2* d) {
  if (!d || d->ntext < 1 || !d->text || !d->text[0] || !d->text[0]->stxt) return;
  gco::Gco_char_block2* t = d->text[0];
  // The tables below have seven places, so further sub-texts keep their origins.
  const int n = t->nstxt < 7 ? t->nstxt : 7;
  const double* o = t->origin;
  static const int order[7] = {1, 0, 2, 4, 5, 6, 3};
  static const double base[3] = {-0.5, -0.5, -2.0};
  static const double fx[7] = {0, 0, 0, 2.0, 1.5, 2.0, 1.0};
  static const double fy[7] = {2.5, 1.5, 0.5, 2.5, 1.5, 0.5, 0.5};
  for (int j : order) {
    if (j >= n || !t->stxt[j]) continue;
    gco::stxt* s = t->stxt[j];
    const std::string text = stxt_bytes(s);
    if (text.empty()) continue;
    const double W = 1.414 * s->params.width, H = 1.414 * s->params.height;
    double dx = fx[j] * W;
    // The first three texts shift left as they grow. For text 0 with width 1, W is 1.414; three
    // characters give e = 4.242, so dx = -0.707 - 3 + 1.414, about -2.293.
    if (j < 3) {
      double height = H;
      const double e = estimate_text_length(text, W, &height);
      dx = base[j] * W;
      if (!(e == W || e <= 0)) dx = dx - e / 1.414 + W;
    }
    const double x = static_cast<float>(dx), y = static_cast<float>(fy[j] * H);
    // The offsets are relative to the origin of the text block, and origin_in_use marks the
    // sub-text as having a position of its own.
    s->origin.x = o[0] + x, s->origin.y = o[1] + y, s->origin_in_use = 1;
    progress_debug("INFO : creating text %d '%s' at (%f %f %f)\n", j, text.c_str(), s->origin.x, s->origin.y, o[2]);
  }
}

int get_surface_finish_graphics(gco_block* block, int gco_id) {
  gco::dimension2* d = dim2_of(block, gco_id);
  if (!d || d->dim_type != 14) {
    progress_error("INFO : Gco id %d is not a dim2 roughness symbol\n", gco_id);
    return -1;
  }
  const gco::stxt* s = first_stxt(d);
  if (!s) {
    // A first text without a sub-text gives no size to draw with.
    progress_error("INFO : Gco id %d (dim2 roughness symbol) has no text\n", gco_id);
    return -1;
  }
  progress_debug("In get_surface_finish_graphics(), GCO_ID = %d\n", gco_id);
  const double h = s->params.height, w = s->params.width;
  const double* o = d->text[0]->origin;
  // The box (and the frame's log lines) comes before the symbol test.
  double b[8];
  annotation_box(block, gco_id, o, h, w, b);
  const int index = get_surface_finish_symbol_index(d);
  // Tested before the first shape is drawn, so an unsupported sub type leaves the dimension2
  // unchanged.
  if (index < 0) return -1;
  std::string name;
  if (get_tag_attr(block, gco_id, name) != 0) name = "SFinish" + std::to_string(gco_id);
  progress_debug("    Annotation Name = %s\n", name.c_str());

  // Each group of three indices repeats the kinds: its second member closes the triangle, its
  // third adds the lower circle. The upper circle and the bar go by variant instead. Sub type 23,
  // index 5, gets both circles and the bar.
  const bool closed = index == 1 || index == 4 || index == 7 || index == 10;
  const bool lower = index == 2 || index == 5 || index == 8 || index == 11;
  const bool upper = index == 3 || index == 4 || index == 5 || index == 9 || index == 10 || index == 11;
  const bool bar = index <= 5;
  const char* v_title = "";
  // The closed form starts at (0.7, 1.4), a point on the long leg, so the last stroke from (0, 0)
  // to (1.4, 2.8) passes through it again and completes the triangle.
  if (closed) draw_shape(d, v_title, {{0.7f, 1.4f}, {-0.7f, 1.4f}, {0.0f, 0.0f}, {1.4f, 2.8f}}, 0, 0, w, h, o);
  else draw_shape(d, v_title, {{-0.7f, 1.4f}, {0.0f, 0.0f}, {1.4f, 2.8f}}, 0, 0, w, h, o);
  if (lower)
    draw_shape(d, " (Circle-lower)", circle(0.44f), 0.0f,
               0.965f, w, h, o);
  if (upper)
    draw_shape(d, " (Circle-upper)", circle(0.3f), 1.4f,
               2.8f, w, h, o);
  if (bar) {
    // The end of the bar is turned into symbol units because draw_shape multiplies by w again. A
    // box 28.28 wide with w = 5 gives 28.28 / 14.14 = 2. This needs a nonzero text width.
    const float l = static_cast<float>((b[2] - b[0]) / (1.414 * w * 2.0));
    draw_shape(d, " (Top Bar)", {{1.4f, 2.8f}, {l, 2.8f}}, 0,
               0, w, h, o);
  }
  place_surface_finish_texts(d);
  return 0;
}

int get_locator_designator_graphics(gco_block* block, int gco_id) {
  gco::dimension2* d = dim2_of(block, gco_id);
  if (!d || d->dim_type != 28) {
    progress_error("INFO : Gco id %d is not a dim2 locator designator symbol\n", gco_id);
    return -1;
  }
  // All three sub-texts are positioned below, so their presence is checked before anything is
  // changed.
  if (d->ntext != 1 || !d->text || !d->text[0] || d->text[0]->nstxt != 3 || !d->text[0]->stxt ||
      !d->text[0]->stxt[0] || !d->text[0]->stxt[1] || !d->text[0]->stxt[2]) {
    progress_error("INFO : Gco id %d (dim2 locator designator symbol) requires 1 text, 3 stxt\n", gco_id);
    return -1;
  }
  progress_debug("In get_locator_designator_graphics(), GCO_ID = %d\n", gco_id);
  gco::Gco_char_block2* t = d->text[0];
  const double h = t->stxt[0]->params.height, w = t->stxt[0]->params.width;
  double b[8];
  annotation_box(block, gco_id, t->origin, h, w, b);
  std::string name;
  if (get_tag_attr(block, gco_id, name) != 0) {
    name = "LocDes" + std::to_string(gco_id);
    // The made-up name is stored on the entity here, whereas the surface finish function only logs
    // its own.
    add_tag_attr(block, gco_id, name.c_str());
  }
  progress_debug("    Annotation Name = %s\n", name.c_str());
  // The middle of the box's left edge: b[1] and b[5] are the heights of its lower and upper left
  // corners.
  const double px = b[0], py = (b[1] + b[5]) / 2;
  if (d->ngraphics > 0 && d->graphics && d->graphics[d->ngraphics - 1]) {
    // Must come before the shapes are appended, as they would then be the last graphics. A leader
    // that ends more than 0.001 away in x or y is logged, and the drawing goes on.
    const gco::graphics* g = d->graphics[d->ngraphics - 1];
    const gco::drafting_xy e = g->dim_graphics.dim_line.end;
    if (g->type == 2 && g->sub_type == 0 && (std::fabs(e.x - px) > 0.001 || std::fabs(e.y - py) > 0.001)) {
      progress_debug("INFO : start points for Locator Designator graphics mis-match\n");
      progress_debug("     : dim extents pt (%f %f) leader end (%f %f)\n", px, py, e.x, e.y);
    }
  }
  // The centre lies one radius to the right of the edge point, so the circle touches the box
  // there. With that point at (10,20) and h = 3, the centre is (13,20), k is 2 and the first text
  // goes to (11.5,20.5).
  const double c[2] = {px + h, py};
  const double k = h / 1.5;
  append_dim2_arc(d, c, h, 0.0, 6.283185958862305);
  gco::stxt* s0 = t->stxt[0];
  s0->origin.x = c[0] - h / 2, s0->origin.y = c[1] - h / 2 + k, s0->origin_in_use = 1;
  // Runs from the right rim of the circle over a length of 7 h: from (16,20) to (37,20) in the
  // same example.
  const double line[6] = {c[0] + h, c[1], 0.0, c[0] + 8 * h, c[1], 0.0};
  append_dim2_lines(d, line, 2);
  // The second and third texts share an x and go above and below the line: (22,23.5) and (22,17.5)
  // in that example.
  t->stxt[1]->origin.x = c[0] + 3 * h, t->stxt[1]->origin.y = c[1] + h / 2 + k;
  t->stxt[2]->origin.x = c[0] + 3 * h, t->stxt[2]->origin.y = c[1] - 1.5 * h + k;
  return 0;
}

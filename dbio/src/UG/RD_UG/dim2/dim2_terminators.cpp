/*
 * Puts arrowheads on the lines and arcs of a dimension2 and gives graphics and terminators their
 * order and display. dr_ug_dim2_arrow searches the record for the graphic an arrow touches, then
 * dr_ug_dim2_add_term_symbol appends the symbol and links both sides by index. Graphics therefore
 * have to be in the record before the arrows that belong to them. The display functions work on a
 * filled record and overwrite the colour, font and density its entries got when they were added.
 */
#include "dbio/src/UG/RD_UG/dim2/dim2_terminators.h"

#include <cmath>
#include <new>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "gco/records/conic.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_projection.h"

namespace {

constexpr double kOnTol = 1e-5;
constexpr double kPi = 3.14159265358979323846;

int slot(const int* mpi, int n) { return mpi ? mpi[n - 1] : 0; }
// As with slot, a missing array reads as 0; a terminator made without mpr gets length 0.
double rslot(const double* mpr, int n) { return mpr ? mpr[n - 1] : 0.0; }

// The default branch serves form 7, since dr_ug_dim2_add_term_symbol has refused numbers outside 1
// to 7. Form 1 with filled 2 gives type 1 and sub_type 2; with filled 1 it gives sub_type 3.
void symbol_form(int form, int filled, int* type, int* sub_type) {
  switch (form) {
    case 1: *type = 1; *sub_type = filled == 2 ? 2 : 3; break;
    case 2: *type = 1; *sub_type = 1; break;
    case 3: *type = 7; *sub_type = 0; break;
    case 4: *type = 3; *sub_type = filled == 1 ? 3 : 0; break;
    case 5: *type = 4; *sub_type = 0; break;
    case 6: *type = 6; *sub_type = 0; break;
    default: *type = 5; *sub_type = filled == 1 ? 3 : 0; break;  // 7
  }
}

double dist2(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// The nearer end of graphic g to p: distance, and location 1 (start) or 2 (end).
bool nearer_end(const gco::graphics& g, const double p[2], double* dist, int* location) {
  double s[2], e[2];
  if (g.sub_type == 0) {
    s[0] = g.dim_graphics.dim_line.start.x, s[1] = g.dim_graphics.dim_line.start.y;
    e[0] = g.dim_graphics.dim_line.end.x, e[1] = g.dim_graphics.dim_line.end.y;
  } else if (g.sub_type == 1) {
    const gco::graphics_arc& a = g.dim_graphics.dim_arc;
    // The angles are in radians, measured about the arc's centre.
    s[0] = a.origin.x + a.radius * std::cos(a.start_angle);
    s[1] = a.origin.y + a.radius * std::sin(a.start_angle);
    e[0] = a.origin.x + a.radius * std::cos(a.end_angle);
    e[1] = a.origin.y + a.radius * std::sin(a.end_angle);
  } else {
    return false;
  }
  const double ds = dist2(p[0], p[1], s[0], s[1]);
  const double de = dist2(p[0], p[1], e[0], e[1]);
  // An exact tie goes to the end, location 2.
  if (de > ds) {
    *dist = ds, *location = 1;
  } else {
    *dist = de, *location = 2;
  }
  return true;
}

// Distance from p to the whole line or to the arc.
bool whole_distance(const gco::graphics& g, const double p[2], double* dist) {
  if (g.sub_type == 0) {
    const double a[2] = {g.dim_graphics.dim_line.start.x, g.dim_graphics.dim_line.start.y};
    const double b[2] = {g.dim_graphics.dim_line.end.x, g.dim_graphics.dim_line.end.y};
    double foot[2], t;
    vec_project_point_to_line(a, b, p, 2, foot, &t, dist);
    return true;
  }
  if (g.sub_type == 1) {
    const gco::graphics_arc& a = g.dim_graphics.dim_arc;
    // project_point_to_arc takes a conic, so the arc is recast as one of type 'a' with the centre
    // in vertex; the point gets z 0.
    gco::conic c;
    c.type = 'a';
    c.vertex[0] = a.origin.x, c.vertex[1] = a.origin.y;
    c.hmajor = a.radius;
    c.start_angle = a.start_angle, c.end_angle = a.end_angle;
    const double p3[3] = {p[0], p[1], 0.0};
    double foot[3], param;
    return project_point_to_arc(&c, p3, foot, &param, dist) == 0;
  }
  return false;
}

// A line also matches when the distance equals MPR slot 6, the length dr_ug_dim2_add_term_symbol
// gives the terminator. With length 3.5 and a line from (0, 0) to (10, 0), an arrow at (13.5, 0)
// lies 3.5 from the end and attaches there. An arc has to be touched.
bool attaches(const gco::graphics& g, double dist, const double* mpr) {
  if (dist < kOnTol) return true;
  return g.sub_type == 0 && std::fabs(dist - rslot(mpr, 6)) < kOnTol;
}

// at is the first of three neighbouring slots. Fonts outside 2 to 7 and densities other than 2 and
// 3 become 1, so font 9 with density 3 gives 1 and 3.
void set_display(int* colour, int* font, int* density, const int* mpi, int at) {
  *colour = get_ug_colour_rgb(slot(mpi, at));
  const int f = slot(mpi, at + 1);
  *font = f >= 2 && f <= 7 ? f : 1;
  const int dn = slot(mpi, at + 2);
  *density = dn == 2 || dn == 3 ? dn : 1;
}

}  // namespace

int dr_ug_dim2_add_term_symbol(gco::dimension2* d, int form, double angle, int graphic,
                               int location, double x, double y, const int* mpi,
                               const double* mpr) {
  if (!d || form < 1 || form > 7 || graphic >= d->ngraphics ||
      (graphic >= 0 && !d->graphics[graphic]))
    return -1;
  // A count without its array is taken as an empty list.
  const int n = d->nsymbols > 0 && d->term_symbols ? d->nsymbols : 0;
  auto* sym = new (std::nothrow) gco::dim2_symbol;
  auto** list = new (std::nothrow) gco::dim2_symbol*[n + 1];
  int* refs = nullptr;
  gco::graphics* g = graphic >= 0 ? d->graphics[graphic] : nullptr;
  const int gn = g && g->nsymbols > 0 && g->term_symbols ? g->nsymbols : 0;
  if (g) refs = new (std::nothrow) int32_t[gn + 1];
  // The three allocations are checked before the record is touched, which is what leaves it
  // unchanged on failure.
  if (!sym || !list || (g && !refs)) {
    delete sym;
    delete[] list;
    delete[] refs;
    return -1;
  }
  symbol_form(form, slot(mpi, 40), &sym->type, &sym->sub_type);
  sym->assoc_graphics = graphic;
  sym->location = location;
  sym->visible = 'y';
  sym->length = rslot(mpr, 6);
  // Twice the length times the tangent of half the angle in slot 28, in degrees: length 3 and 30
  // degrees give 2 * 3 * tan(15), about 1.61.
  sym->diam = 2.0 * sym->length * std::tan(rslot(mpr, 28) * kPi / 180.0 / 2.0);
  sym->angle = angle * 180.0 / kPi;
  sym->symbol_in = slot(mpi, 1) == 3 ? 1 : 0;
  sym->colour = get_ug_colour_rgb(slot(mpi, 48));
  sym->int_colour = sym->colour;
  sym->line_font = 1;
  sym->line_density = 1;
  sym->line_width = -1.0;
  sym->position = {x, y};
  // The pointers move to the longer array and just the old array is deleted; the symbols live on.
  for (int i = 0; i < n; ++i) list[i] = d->term_symbols[i];
  list[n] = sym;
  delete[] d->term_symbols;
  d->term_symbols = list;
  d->nsymbols = n + 1;
  if (g) {
    for (int i = 0; i < gn; ++i) refs[i] = g->term_symbols[i];
    // n is the index the new symbol got in d->term_symbols. Graphics hold indexes, not pointers,
    // so that list must not be reordered without updating them.
    refs[gn] = n;
    delete[] g->term_symbols;
    g->term_symbols = refs;
    g->nsymbols = gn + 1;
  }
  return 0;
}

// The ends of the whole list are tried before the second loop looks along the graphics, so a line
// ending at the arrow wins over an earlier one that passes through it. The first match in record
// order is taken, not the closest.
int dr_ug_dim2_arrow(gco::dimension2* d, int form, const double pos[2], double angle,
                     const int* mpi, const double* mpr) {
  if (!d || !pos || form < 1 || form > 7) return -1;
  int found = -1, location = 0;
  for (int i = 0; i < d->ngraphics && found < 0; ++i) {
    const gco::graphics* g = d->graphics[i];
    double dist;
    int loc;
    if (g && nearer_end(*g, pos, &dist, &loc) && attaches(*g, dist, mpr)) found = i, location = loc;
  }
  for (int i = 0; i < d->ngraphics && found < 0; ++i) {
    const gco::graphics* g = d->graphics[i];
    double dist;
    if (g && whole_distance(*g, pos, &dist) && attaches(*g, dist, mpr)) found = i, location = 0;
  }
  if (dr_ug_dim2_add_term_symbol(d, form, angle, found, location, pos[0], pos[1], mpi, mpr) != 0)
    return -1;
  d->sub_type = -1;
  return 0;
}

// One pass per group keeps the old order inside it: types 1, 0, 2, 0 become 0, 0, 2, 1. A null
// entry goes with the last group, so the passes collect exactly ngraphics pointers and the copy
// back is complete.
void dr_ug_dim2_order_graphics(gco::dimension2* d) {
  if (!d || d->ngraphics <= 0 || !d->graphics) return;
  std::vector<gco::graphics*> order;
  order.reserve(static_cast<size_t>(d->ngraphics));
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; i < d->ngraphics; ++i) {
      gco::graphics* g = d->graphics[i];
      const int t = g ? g->type : -1;
      const int group = t == 0 ? 0 : t == 2 ? 1 : 2;
      if (group == pass) order.push_back(g);
    }
  for (int i = 0; i < d->ngraphics; ++i) d->graphics[i] = order[static_cast<size_t>(i)];
}

void dr_ug_dim2_graphic_display(gco::dimension2* d, const int* mpi, int at, int index) {
  if (!d || index < 0 || index >= d->ngraphics || !d->graphics[index]) return;
  gco::graphics* g = d->graphics[index];
  set_display(&g->colour, &g->line_font, &g->line_density, mpi, at);
  g->line_width = -1.0;
}

void dr_ug_dim2_symbol_display(gco::dimension2* d, const int* mpi, int at, int index) {
  if (!d || index < 0 || index >= d->nsymbols || !d->term_symbols[index]) return;
  gco::dim2_symbol* s = d->term_symbols[index];
  set_display(&s->colour, &s->line_font, &s->line_density, mpi, at);
  s->int_colour = s->colour;
}

// One scan finds the first two dimension lines and extension lines, a second assigns the slots.
// Dimension, dimension, extension, extension get 48, 51, 42 and 45; a third dimension line goes
// back to 48. The returned indexes hold for the present order and go stale when the graphics are
// reordered.
void dr_ug_dim2_graphic_prefs(gco::dimension2* d, const int* mpi, int* first_dim,
                              int* first_ext) {
  int dims[2] = {-1, -1}, exts[2] = {-1, -1}, leader = -1;
  for (int i = 0; d && i < d->ngraphics; ++i) {
    const gco::graphics* g = d->graphics[i];
    if (!g) continue;
    if (g->type == 0) {
      if (dims[0] < 0) dims[0] = i;
      else if (dims[1] < 0) dims[1] = i;
    } else if (g->type == 1) {
      if (exts[0] < 0) exts[0] = i;
      else if (exts[1] < 0) exts[1] = i;
    } else if (g->type == 2 && leader < 0) {
      leader = i;
    }
  }
  for (int i = 0; d && i < d->ngraphics; ++i) {
    if (!d->graphics[i]) continue;
    int at = d->graphics[i]->type == 1 ? 42 : 48;
    // Without a second line of the kind the entry is -1, which i cannot equal.
    if (i == dims[1]) at = 51;
    else if (i == exts[1]) at = 45;
    dr_ug_dim2_graphic_display(d, mpi, at, i);
  }
  if (first_dim) *first_dim = dims[0];
  if (first_ext) *first_ext = exts[0];
}

// Terminators after the second keep the display that dr_ug_dim2_add_term_symbol gave them.
void dr_ug_dim2_symbol_prefs(gco::dimension2* d, const int* mpi) {
  if (!d) return;
  if (d->nsymbols >= 1) dr_ug_dim2_symbol_display(d, mpi, 54, 0);
  if (d->nsymbols >= 2) dr_ug_dim2_symbol_display(d, mpi, 57, 1);
}

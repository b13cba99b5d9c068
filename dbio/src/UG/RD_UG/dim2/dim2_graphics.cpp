/*
 * Adds line and arc graphics to a dimension2: a new graphic gets its display values, then its
 * shape, and is handed to dr_ug_dim2_append_graphic, which replaces the pointer array with one a
 * place longer.
 */
#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"

#include <new>

int dr_ug_dim2_append_graphic(gco::dimension2* d, gco::graphics* g) {
  // A positive count with a null array is treated as an empty list.
  const int n = d->ngraphics > 0 && d->graphics ? d->ngraphics : 0;
  auto** list = new (std::nothrow) gco::graphics*[n + 1];
  if (!list) {
    delete g;
    return -1;
  }
  for (int i = 0; i < n; ++i) list[i] = d->graphics[i];
  list[n] = g;
  // Only the old pointer array goes; the graphics it named live on in the new one.
  delete[] d->graphics;
  d->graphics = list;
  d->ngraphics = n + 1;
  // The old count is the index of the new last entry.
  return n;
}

namespace {

// Leaves dim_graphics for the caller to fill in to match sub_type.
gco::graphics* make(int type, int sub_type, int colour, int font, int density, double width) {
  auto* g = new (std::nothrow) gco::graphics;
  if (!g) return nullptr;
  g->type = type;
  g->sub_type = sub_type;
  g->visible = 'y';
  g->colour = colour;
  g->line_font = font;
  g->line_density = density;
  g->line_width = width;
  return g;
}

}  // namespace

int dr_ug_dim2_add_line(gco::dimension2* d, int type, double x0, double y0, double x1,
                        double y1, int colour, int font, int density, double width) {
  if (!d) return -1;
  gco::graphics* g = make(type, 0, colour, font, density, width);
  if (!g) return -1;
  g->dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
  return dr_ug_dim2_append_graphic(d, g);
}

int dr_ug_dim2_add_arc(gco::dimension2* d, int type, double cx, double cy, double radius,
                       double start, double end, int colour, int font, int density,
                       double width) {
  if (!d) return -1;
  gco::graphics* g = make(type, 1, colour, font, density, width);
  if (!g) return -1;
  g->dim_graphics.dim_arc = {{cx, cy}, radius, start, end};
  return dr_ug_dim2_append_graphic(d, g);
}

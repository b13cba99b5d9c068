/*
 * Turns drafting codes into names and copies, frees and dumps single graphic elements. An element
 * keeps its geometry in a union, and sub_type is the only record of which member is in use, so the
 * copy and the dump both switch on it before they touch the geometry. The element also owns an
 * array of symbol references whose length is nsymbols; copy and free treat the two as a pair. The
 * name functions share one bounded table lookup and return static strings that callers must not
 * free.
 */
#include "gco/records/graphics.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "framework/run_log.h"
#include "gco/block.h"

namespace {
// The size is passed by hand and has to equal the number of entries in the table: one too many
// would let a code read past its end. Negative codes fall back to other as well.
const char* from_table(const char* const* table, int size, int code, const char* other) {
  return code >= 0 && code < size ? table[code] : other;
}
}  // namespace

const char* hatch_type_name(int code) {
  static const char* const names[] = {
      "Unknown",           "Iron/General Use",   "Steel",         "Copper/Brass",
      "Rubber/Plastic",    "Titanm/Refractory",  "Marble/Slate/Glass", "Lead",
      "Al/Magnesium",      "Electrical Windings", "Thermal Insulation", "Aluminium 2",
      "Brick",             "Herringbone",        "Hexagon",       "Ply",
      "Soil",              "Dashed",             "Solid",         "Dot"};
  // Twenty names serve codes 0 to 19, so 19 gives "Dot" and 20 gives "unknown".
  return from_table(names, 20, code, "unknown");
}

const char* graphics_type_name(int code) {
  // The entries sit one place above their code because the codes begin at -1: code -1 reads entry
  // 0, code 0 reads "dimension" and code 12 reads entry 13, "render txt".
  static const char* const names[] = {"unknown",   "dimension", "extension", "leader",
                                      "symbol",    "frame",     "score",     "separator",
                                      "dual bracket", "basic tol", "iso",     "added",
                                      "render",    "render txt"};
  // Codes start at -1; the test before the shift keeps INT_MAX from wrapping.
  return code < -1 || code > 12 ? "unknown" : from_table(names, 14, code + 1, "unknown");
}

const char* graphics_sub_type_name(int code) {
  static const char* const names[] = {"line", "arc", "conic", "pcurve", "fsol"};
  return from_table(names, 5, code, "unknown");
}

const char* line_font_name(int code) {
  static const char* const names[] = {"undefined",   "solid",  "dashed",      "phantom",
                                      "centre line", "dotted", "long dashed", "dotted dashed",
                                      "break"};
  // Codes below 1 are answered before the lookup, so they get a different text from those above
  // the table: 0 gives "unknown style", 1 "solid", 8 "break" and 9 "unknown".
  if (code < 1) return "unknown style";
  return from_table(names, 9, code, "unknown");
}

const char* line_density_name(int code) {
  static const char* const names[] = {"Specified", "Normal", "Heavy", "Thin"};
  return from_table(names, 4, code, "unknown");
}

gco::graphics* copy_dim2_graphic(const gco::graphics* g) {
  if (!g) return nullptr;
  gco::graphics* c = new (std::nothrow) gco::graphics();
  if (!c) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_dimension2");
    return nullptr;
  }
  c->type = g->type;
  c->sub_type = g->sub_type;
  // Only the member that sub_type selects is copied. With an unknown sub_type the geometry of the
  // new element keeps its zero defaults.
  switch (g->sub_type) {
    case 0:
      c->dim_graphics.dim_line = g->dim_graphics.dim_line;
      break;
    case 1:
      c->dim_graphics.dim_arc = g->dim_graphics.dim_arc;
      break;
    case 2:
    case 3:
    case 4:
    case 5:
      // The conic, pcurve and solid references are int32_t members of the same union and share its
      // storage, so this one assignment carries the id for sub_types 2 to 5.
      c->dim_graphics.dim_conic = g->dim_graphics.dim_conic;
      break;
    default:
      break;
  }
  c->visible = g->visible;
  c->colour = g->colour;
  c->line_font = g->line_font;
  c->line_density = g->line_density;
  c->line_width = g->line_width;
  // Both the count and the array are needed. A source with nsymbols 3 but no array gives a copy
  // with nsymbols 0 and a null array.
  if (g->nsymbols > 0 && g->term_symbols) {
    c->term_symbols = new (std::nothrow) int32_t[(size_t)g->nsymbols];
    if (!c->term_symbols) {
      print_gco_error(GCO_ERR_BAD_TYPE, "copy_dimension2");
      // The element is kept without its symbols. nsymbols is still 0 here, so the count agrees
      // with the null array, and a caller can notice the loss only by comparing counts.
      return c;
    }
    std::memcpy(c->term_symbols, g->term_symbols, sizeof(int32_t) * (size_t)g->nsymbols);
    c->nsymbols = g->nsymbols;
  }
  return c;
}

void free_dim2_graphic(gco::graphics** g) {
  if (!g || !*g) return;
  // The array goes before the element that holds its address; delete[] accepts the null of an
  // element without symbols.
  delete[] (*g)->term_symbols;
  delete *g;
  *g = nullptr;
}

void dump_dim2_graphic(const gco::graphics* g, const char* list, int index, bool with_symbols) {
  if (!g) {
    progress_info("<graphics*>\t rd->%s[%d] = 0\n", list, index);
    return;
  }
  progress_info("<int>\t\t rd->%s[%d]->type = %d %s\n", list, index, g->type,
                graphics_type_name(g->type));
  progress_info("<int>\t\t rd->%s[%d]->sub_type = %d %s\n", list, index, g->sub_type,
                graphics_sub_type_name(g->sub_type));
  const gco::graphics_geometry& d = g->dim_graphics;
  switch (g->sub_type) {
    case 0:
      progress_info("<double>\t rd->%s[%d]->dim_graphics.dim_line.start.x = %f\n", list, index,
                    d.dim_line.start.x);
      progress_info("<double>\t rd->%s[%d]->dim_graphics.dim_line.start.y = %f\n", list, index,
                    d.dim_line.start.y);
      progress_info("<double>\t rd->%s[%d]->dim_graphics.dim_line.end.x = %f\n", list, index,
                    d.dim_line.end.x);
      progress_info("<double>\t rd->%s[%d]->dim_graphics.dim_line.end.y = %f\n", list, index,
                    d.dim_line.end.y);
      break;
    case 1:
      progress_info("<double>\t rd->%s[%d]->dim_graphics.dim_arc.origin.x = %f\n", list, index,
                    d.dim_arc.origin.x);
      progress_info("<double>\t rd->%s[%d]->dim_graphics.dim_arc.origin.y = %f\n", list, index,
                    d.dim_arc.origin.y);
      progress_info("<double>\t rd->%s[%d]->dim_graphics.dim_arc.radius = %f\n", list, index,
                    d.dim_arc.radius);
      progress_info("<double>\t rd->%s[%d]->dim_graphics.dim_arc.start_angle = %f\n", list,
                    index, d.dim_arc.start_angle);
      progress_info("<double>\t rd->%s[%d]->dim_graphics.dim_arc.end_angle = %f\n", list, index,
                    d.dim_arc.end_angle);
      break;
    case 2:
      progress_info("<int>\t\t rd->%s[%d]->dim_graphics.dim_conic = %d\n", list, index,
                    d.dim_conic);
      break;
    case 3:
      progress_info("<int>\t\t rd->%s[%d]->dim_graphics.dim_pcurve = %d\n", list, index,
                    d.dim_pcurve);
      break;
    // Both solid kinds print the same id member.
    case 4:
    case 5:
      progress_info("<int>\t\t rd->%s[%d]->dim_graphics.dim_fsol = %d\n", list, index,
                    d.dim_fsol);
      break;
    // A bad sub_type prints this line in place of the geometry, and the display fields below still
    // follow.
    default:
      progress_info("Error - sub_type is not a valid value\n");
      break;
  }
  progress_info("<char>\t\t rd->%s[%d]->visible = '%c' %s\n", list, index, g->visible,
                g->visible == 'n' ? "invisible" : "visible");
  progress_info("<int>\t\t rd->%s[%d]->colour = %d\n", list, index, g->colour);
  progress_info("<int>\t\t rd->%s[%d]->line_font = %d %s\n", list, index, g->line_font,
                line_font_name(g->line_font));
  progress_info("<int>\t\t rd->%s[%d]->line_density = %d %s\n", list, index, g->line_density,
                line_density_name(g->line_density));
  progress_info("<double>\t rd->%s[%d]->line_width = %f\n", list, index, g->line_width);
  // Callers that leave with_symbols unset get neither the count nor the references.
  if (!with_symbols) return;
  progress_info("<int>\t\t rd->%s[%d]->nsymbols = %d\n", list, index, g->nsymbols);
  // The count has been printed even when the array is null; the pointer test then ends the loop
  // before an entry is read.
  for (int k = 0; g->term_symbols && k < g->nsymbols; ++k)
    progress_info("<int>\t\t rd->%s[%d]->term_symbols[%d] = %d\n", list, index, k,
                  g->term_symbols[k]);
}

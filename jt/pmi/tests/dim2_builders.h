#pragma once
// Test-only builders of dimension2 records for the PMI writers' tests, and readers of the
// stand-in's dump: the arrays of one recorded call.

#include <cstdlib>
#include <string>
#include <vector>

#include "gco/records/dimension2.h"
#include "gco/records/graphics.h"

namespace dim2 {

// A dimension2 of dim_type with one text: origin `origin`, the identity orient matrix
// and one sub-text of height 2.5, width 2 and colour 0x102030.
inline gco::dimension2* make(int dim_type, int sub_type = 0, const double origin[3] = nullptr) {
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = dim_type;
  d->sub_type = sub_type;
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  for (int k = 0; k < 3; ++k) {
    t->orient[k][k] = 1;
    t->origin[k] = origin ? origin[k] : 0;
  }
  gco::stxt* s = create_dim2_text(0);
  s->params.height = 2.5;
  s->params.width = 2;
  s->params.colour = 0x102030;
  append_dim2_stxt(t, s);
  append_dim2_text(d, t);
  return d;
}

// Appends a graphic element (the record takes it).
inline gco::graphics* add_graphic(gco::dimension2* d, int type, int sub_type) {
  auto** grown = new gco::graphics*[d->ngraphics + 1];
  for (int k = 0; k < d->ngraphics; ++k) grown[k] = d->graphics[k];
  delete[] d->graphics;
  d->graphics = grown;
  auto* g = new gco::graphics;
  g->type = type;
  g->sub_type = sub_type;
  d->graphics[d->ngraphics++] = g;
  return g;
}
inline gco::graphics* add_line(gco::dimension2* d, int type, double x0, double y0, double x1, double y1) {
  gco::graphics* g = add_graphic(d, type, 0);
  g->dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
  return g;
}
inline gco::graphics* add_arc(gco::dimension2* d, int type, double cx, double cy, double r, double a0, double a1) {
  gco::graphics* g = add_graphic(d, type, 1);
  g->dim_graphics.dim_arc = {{cx, cy}, r, a0, a1};
  return g;
}
// A record without texts.
inline gco::dimension2* without_texts(gco::dimension2* d) {
  while (d->ntext > 0) remove_dim2_text(d, 0);
  return d;
}

// The arrays of the k-th recorded call `.method(` in a dump, each as its values.
inline std::vector<std::vector<double>> call_arrays(const std::string& dump, const std::string& method, int k = 0) {
  std::vector<std::vector<double>> arrays;
  size_t at = 0;
  const std::string key = "." + method + "(";
  for (int n = 0; n <= k; ++n) {
    at = dump.find(key, n ? at + 1 : 0);
    if (at == std::string::npos) return arrays;
  }
  const size_t end = dump.find('\n', at);
  for (size_t open = dump.find('[', at); open < end; open = dump.find('[', open + 1)) {
    const size_t close = dump.find(']', open);
    std::vector<double> values;
    const char* p = dump.c_str() + open + 1;
    const char* stop = dump.c_str() + close;
    while (p < stop) {
      char* next = nullptr;
      values.push_back(std::strtod(p, &next));
      if (next == p) break;
      p = next;
    }
    arrays.push_back(values);
  }
  return arrays;
}

// The number of recorded calls of a method in a dump.
inline int call_count(const std::string& dump, const std::string& method) {
  int n = 0;
  const std::string key = "." + method + "(";
  for (size_t at = dump.find(key); at != std::string::npos; at = dump.find(key, at + 1)) ++n;
  return n;
}

}  // namespace dim2

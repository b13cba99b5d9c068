#include "gco/records/fillet.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "gco/block.h"

namespace {
// A new[] copy of the text; *ok false when memory ran out.
char* copy_text(const char* text, bool* ok) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  char* out = new (std::nothrow) char[n];
  if (!out) {
    *ok = false;
    return nullptr;
  }
  std::memcpy(out, text, n);
  return out;
}
}  // namespace

gco::fillet_point* create_fillet_point(int mode) {
  if (mode != 0 && mode != -1) print_gco_error(GCO_ERR_CREATE, "create_fillet_point");
  gco::fillet_point* p = new (std::nothrow) gco::fillet_point();
  if (!p) print_gco_error(GCO_ERR_ALLOC, "create_fillet_point");
  return p;
}

gco::fillet_point* create_fillet_point(int mode, double radius, const char* radius_text,
                                       double parameter, int spare_int, double spare_double) {
  if (mode != 2600) return create_fillet_point(mode);
  gco::fillet_point* p = create_fillet_point(0);
  if (!p) return nullptr;
  bool ok = true;
  p->radius = radius;
  p->radius_text = copy_text(radius_text, &ok);
  p->parameter = parameter;
  p->spare_int = spare_int;
  p->spare_double = spare_double;
  if (!ok) {
    print_gco_error(GCO_ERR_ALLOC, "create_fillet_point");
    free_fillet_point(&p);
  }
  return p;
}

void free_fillet_point(gco::fillet_point** p) {
  if (!p || !*p) return;
  delete[] (*p)->radius_text;
  delete *p;
  *p = nullptr;
}

gco::fillet_edge* create_fillet_edge(int mode) {
  if (mode != 0 && mode != -1) print_gco_error(GCO_ERR_CREATE, "create_fillet_edge");
  gco::fillet_edge* e = new (std::nothrow) gco::fillet_edge();
  if (!e) print_gco_error(GCO_ERR_ALLOC, "create_fillet_edge");
  return e;
}

gco::fillet_edge* create_fillet_edge(int mode, int edge_form, int edge_id, int cliff_edge_id,
                                     double value_a, const char* text_a, double value_b,
                                     const char* text_b, int npoints,
                                     const gco::fillet_point* const* points) {
  if (mode != 2600) return create_fillet_edge(mode);
  if (npoints < 0) {
    print_gco_error(GCO_ERR_CREATE, "create_fillet_edge");
    return nullptr;
  }
  if (npoints > 0 && !points) {
    print_gco_error(GCO_ERR_NULL, "create_fillet_edge");
    return nullptr;
  }
  gco::fillet_edge* e = create_fillet_edge(0);
  if (!e) return nullptr;
  bool ok = true;
  e->edge_form = edge_form;
  e->edge_id = edge_id;
  e->cliff_edge_id = cliff_edge_id;
  e->value_a = value_a;
  e->text_a = copy_text(text_a, &ok);
  e->value_b = value_b;
  e->text_b = copy_text(text_b, &ok);
  if (ok && npoints > 0) {
    e->points = new (std::nothrow) gco::fillet_point*[(size_t)npoints]();
    ok = e->points != nullptr;
    for (int i = 0; ok && i < npoints; ++i) {
      const gco::fillet_point* s = points[i];
      if (!s) continue;
      e->points[i] = create_fillet_point(2600, s->radius, s->radius_text, s->parameter,
                                         s->spare_int, s->spare_double);
      ok = e->points[i] != nullptr;
    }
    if (e->points) e->npoints = npoints;
  }
  if (!ok) {
    print_gco_error(GCO_ERR_ALLOC, "create_fillet_edge");
    free_fillet_edge(&e);
  }
  return e;
}

void free_fillet_edge(gco::fillet_edge** e) {
  if (!e || !*e) return;
  gco::fillet_edge* f = *e;
  delete[] f->text_a;
  delete[] f->text_b;
  for (int i = 0; f->points && i < f->npoints; ++i) free_fillet_point(&f->points[i]);
  delete[] f->points;
  delete f;
  *e = nullptr;
}

#include "gco/records/psurface.h"

#include <cstddef>
#include <cstdint>
#include <new>

#include "framework/run_log.h"

namespace {
constexpr int kMaxCount = INT16_MAX;

gco::psurface* new_psurface() {
  gco::psurface* ps = new (std::nothrow) gco::psurface();
  if (!ps) print_gco_error(GCO_ERR_ALLOC, "create_psurface");
  return ps;
}

gco::psurface* bad_mode() {
  print_gco_error(GCO_ERR_CREATE, "create_psurface");
  return new_psurface();
}

int knot_count(int degree, int n) {
  int m = n + degree - 1;
  return m > 0 ? m : 0;
}

void release(gco::psurface* ps) {
  if (ps->rows) delete[] ps->rows[0];
  delete[] ps->rows;
  delete[] ps->uknots;
  delete[] ps->vknots;
  free_psurface_iso_cache(&ps->cache);
  delete ps;
}

// The record with its sizes and a copy of the control points, or null (reported).
gco::psurface* with_points(char kind, int degree_u, int degree_v, int ncols, int nrows,
                           const double* points, double spare_value) {
  if (degree_u < 0 || degree_v < 0 || degree_u > kMaxCount || degree_v > kMaxCount ||
      ncols < 1 || nrows < 1 || ncols > kMaxCount || nrows > kMaxCount) {
    print_gco_error(GCO_ERR_CREATE, "create_psurface");
    return nullptr;
  }
  gco::psurface* ps = new_psurface();
  if (!ps) return nullptr;
  ps->kind = kind;
  ps->degree_u = (int16_t)degree_u;
  ps->degree_v = (int16_t)degree_v;
  ps->ncols = (int16_t)ncols;
  ps->nrows = (int16_t)nrows;
  ps->spare_value = spare_value;
  const size_t n = (size_t)ncols * (size_t)nrows * 4;
  double* block = new (std::nothrow) double[n];
  ps->rows = new (std::nothrow) double*[(size_t)nrows];
  if (!block || !ps->rows) {
    delete[] block;
    print_gco_error(GCO_ERR_ALLOC, "create_psurface");
    release(ps);
    return nullptr;
  }
  for (size_t i = 0; i < n; ++i) block[i] = points[i];
  for (int r = 0; r < nrows; ++r) ps->rows[r] = block + (size_t)r * (size_t)ncols * 4;
  return ps;
}

double* copy_doubles(const double* src, int n) {
  double* out = new (std::nothrow) double[n > 0 ? (size_t)n : 1];
  if (out)
    for (int i = 0; i < n; ++i) out[i] = src[i];
  return out;
}

// Prints the knots as " %f" each, a line end after the seventh and then after every
// eighth. Returns whether the last line is still open.
bool dump_knots(const double* knots, int m) {
  bool open = true;
  for (int k = 0; knots && k < m; ++k) {
    progress_info(" %f", knots[k]);
    open = true;
    if (k + 1 == 7 || (k + 1 > 7 && (k + 1 - 7) % 8 == 0)) {
      progress_info(" \n");
      open = false;
    }
  }
  return open;
}
}  // namespace

gco::psurface* create_psurface(int mode) {
  if (mode == 0) return new_psurface();
  if (mode != -1) return bad_mode();
  const double pts[32] = {0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 1, 1, -1, 0, 1,
                          0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, -1, 1, 1};
  return with_points('z', 3, 1, 4, 2, pts, 0.0);
}

gco::psurface* create_psurface(int mode, int degree_u, int degree_v, int ncols, int nrows,
                               const double* points, double spare_value) {
  if (mode == 0 || mode == -1) return create_psurface(mode);
  if (mode != 800 && mode != 801) return bad_mode();
  if (!points) {
    print_gco_error(GCO_ERR_NULL, "create_psurface");
    return nullptr;
  }
  return with_points(mode == 800 ? 's' : 'z', degree_u, degree_v, ncols, nrows, points,
                     spare_value);
}

gco::psurface* create_psurface(int mode, int degree_u, int degree_v, int ncols, int nrows,
                               const double* points, double spare_value, const double* uknots,
                               const double* vknots, const double* origin, int uniform_u,
                               int uniform_v, int rational, int uclosed, int vclosed,
                               int iges_type, int planar) {
  if (mode == 0 || mode == -1) return create_psurface(mode);
  if (mode != 802) return bad_mode();
  if (!points || !uknots || !vknots || !origin) {
    print_gco_error(GCO_ERR_NULL, "create_psurface");
    return nullptr;
  }
  gco::psurface* ps = with_points('n', degree_u, degree_v, ncols, nrows, points, spare_value);
  if (!ps) return nullptr;
  ps->uknots = copy_doubles(uknots, knot_count(degree_u, ncols));
  ps->vknots = copy_doubles(vknots, knot_count(degree_v, nrows));
  if (!ps->uknots || !ps->vknots) {
    print_gco_error(GCO_ERR_ALLOC, "create_psurface");
    release(ps);
    return nullptr;
  }
  for (int i = 0; i < 3; ++i) ps->origin[i] = origin[i];
  ps->uniform_u = (int16_t)uniform_u;
  ps->uniform_v = (int16_t)uniform_v;
  ps->rational = (int16_t)rational;
  ps->uclosed = (int16_t)uclosed;
  ps->vclosed = (int16_t)vclosed;
  ps->iges_type = (int16_t)iges_type;
  ps->planar = (int16_t)planar;
  return ps;
}

gco::psurface* copy_psurface(gco::psurface** src) {
  if (check_gco_pointer(GCO_PSURFACE, src) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_psurface");
    return nullptr;
  }
  const gco::psurface* s = *src;
  if (!s->rows || !s->rows[0] || s->nrows < 1 || s->ncols < 1) return create_psurface(0);
  // The rows share one block, row after row, so the block is the gathered point array.
  const double* points = s->rows[0];
  switch (s->kind) {
    case 'n': {
      if (!s->uknots || !s->vknots) {
        print_gco_error(GCO_ERR_COPY, "copy_psurface");
        return nullptr;
      }
      gco::psurface* c = create_psurface(802, s->degree_u, s->degree_v, s->ncols, s->nrows, points,
                                         s->spare_value, s->uknots, s->vknots, s->origin,
                                         s->uniform_u, s->uniform_v, s->rational, s->uclosed,
                                         s->vclosed, s->iges_type, s->planar);
      if (c) {
        c->closure_cache = s->closure_cache;
        c->reserved1 = s->reserved1;
        c->reserved2 = s->reserved2;
      }
      return c;
    }
    case 's':
    case 'z':
      return create_psurface(s->kind == 's' ? 800 : 801, s->degree_u, s->degree_v, s->ncols,
                             s->nrows, points, s->spare_value);
    default:
      print_gco_error(GCO_ERR_COPY, "copy_psurface");
      return nullptr;
  }
}

void free_psurface(gco::psurface** ps) {
  if (check_gco_pointer(GCO_PSURFACE, ps) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_psurface");
    return;
  }
  release(*ps);
  *ps = nullptr;
}

void free_psurface_iso_cache(gco::psurface_iso_cache** cache) {
  if (!cache || !*cache) return;
  gco::psurface_iso_cache* c = *cache;
  delete[] c->u_knots;
  delete[] c->u_mults;
  delete[] c->v_knots;
  delete[] c->v_mults;
  delete[] c->u_iso_params;
  delete[] c->v_iso_params;
  for (int i = 0; c->u_iso && i < c->nu_iso; ++i)
    if (c->u_iso[i]) free_pcurve(&c->u_iso[i]);
  for (int i = 0; c->v_iso && i < c->nv_iso; ++i)
    if (c->v_iso[i]) free_pcurve(&c->v_iso[i]);
  delete[] c->u_iso;
  delete[] c->v_iso;
  delete c;
  *cache = nullptr;
}

void dump_psurface(const gco::psurface* ps) {
  if (!ps) return;
  progress_info("----------- GCO PSURFACE OBJECT STRUCTURE -----------\n");
  progress_info("psurface  degree u %d,  v %d\n", ps->degree_u, ps->degree_v);
  progress_info("psurface  ncols %d,  nrows %d\n", ps->ncols, ps->nrows);
  progress_info("psurface  uclosed %d,  vclosed %d\n", ps->uclosed, ps->vclosed);
  progress_info("      origin %.9f %.9f %.9f\n", ps->origin[0], ps->origin[1], ps->origin[2]);
  for (int r = 0; ps->rows && r < ps->nrows; ++r) {
    progress_info("Row %d\n", r);
    for (int c = 0; ps->rows[r] && c < ps->ncols; ++c) {
      const double* p = ps->rows[r] + 4 * c;
      if (ps->rational > 0)
        progress_info("      %d   %.9f %.9f %.9f %f\n", c, p[0], p[1], p[2], p[3]);
      else
        progress_info("      %d   %.9f %.9f %.9f\n", c, p[0], p[1], p[2]);
    }
  }
  if (ps->kind == 'n') {
    progress_info(" \nU knots ");
    if (dump_knots(ps->uknots, knot_count(ps->degree_u, ps->ncols))) progress_info(" \n");
    progress_info(" \nV knots ");
    dump_knots(ps->vknots, knot_count(ps->degree_v, ps->nrows));
    progress_info("\n\n  uniform in u %d\n", ps->uniform_u);
    progress_info("  uniform in v %d\n", ps->uniform_v);
    progress_info("  rational %d\n", ps->rational);
    progress_info("  uclosed %d\n", ps->uclosed);
    progress_info("  vclosed %d\n", ps->vclosed);
    progress_info("  iges_type %d\n", ps->iges_type);
    progress_info("  planar %d", ps->planar);
    progress_info(" \n");
    progress_info(" \n");
  }
  progress_info("---------------------- END ---------------------------\n");
}

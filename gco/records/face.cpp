#include "gco/records/face.h"

#include <cstddef>
#include <new>

#include "framework/run_log.h"

namespace {
gco::face* new_face() {
  gco::face* f = new (std::nothrow) gco::face();
  if (!f) print_gco_error(GCO_ERR_ALLOC, "create_face");
  return f;
}

void release(gco::face* f) {
  if (f->edgecurve) {
    int n = face_edge_use_count(f);
    for (int i = 0; i < n; ++i)
      if (f->edgecurve[i]) free_pcurve(&f->edgecurve[i]);
  }
  delete[] f->nedges;
  delete[] f->edgeptr;
  delete[] f->direction;
  delete[] f->edgecurve;
  delete f;
}
}  // namespace

int face_edge_use_count(const gco::face* f) {
  if (!f || f->ndom < 0) return -1;
  if (f->ndom == 0) return 0;
  if (!f->nedges) return -1;
  long long n = 0;
  for (int j = 0; j < f->ndom; ++j) {
    if (f->nedges[j] < 0) return -1;
    n += f->nedges[j];
  }
  return n > 0x7fffffff ? -1 : (int)n;
}

gco::face* create_face(int mode) {
  if (mode != 0 && mode != -1) print_gco_error(GCO_ERR_CREATE, "create_face");
  return new_face();
}

gco::face* create_face(int mode, int solid, int surfid, int ndom, int nuses, int dirn) {
  if (mode != 2100) return create_face(mode);
  if (ndom < 0 || nuses < 0) {
    print_gco_error(GCO_ERR_CREATE, "create_face");
    return nullptr;
  }
  gco::face* f = new_face();
  if (!f) return nullptr;
  f->solid = solid;
  f->surfid = surfid;
  f->ndom = ndom;
  f->dirn = dirn;
  const size_t loops = ndom > 0 ? (size_t)ndom : 1;
  const size_t uses = nuses > 0 ? (size_t)nuses : 1;
  f->nedges = new (std::nothrow) int32_t[loops]();
  f->edgeptr = new (std::nothrow) int32_t[uses]();
  f->direction = new (std::nothrow) int32_t[uses];
  f->edgecurve = new (std::nothrow) gco::pcurve*[uses]();
  if (!f->nedges || !f->edgeptr || !f->direction || !f->edgecurve) {
    print_gco_error(GCO_ERR_ALLOC, "create_face");
    f->ndom = 0;
    release(f);
    return nullptr;
  }
  for (size_t i = 0; i < uses; ++i) f->direction[i] = 1;
  return f;
}

gco::face* copy_face(gco::face** src) {
  if (!src || !*src) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_face");
    return nullptr;
  }
  const gco::face* s = *src;
  const int n = face_edge_use_count(s);
  if (n < 0 || (n > 0 && (!s->edgeptr || !s->direction || !s->edgecurve))) {
    print_gco_error(GCO_ERR_COPY, "copy_face");
    return nullptr;
  }
  gco::face* f = create_face(2100, s->solid, s->surfid, s->ndom, n, s->dirn);
  if (!f) return nullptr;
  for (int j = 0; j < s->ndom; ++j) f->nedges[j] = s->nedges[j];
  for (int i = 0; i < n; ++i) {
    f->edgeptr[i] = s->edgeptr[i];
    f->direction[i] = s->direction[i];
    if (!s->edgecurve[i]) continue;
    f->edgecurve[i] = copy_pcurve(&s->edgecurve[i]);
    if (!f->edgecurve[i]) {
      // A face that silently lost a curve would pass for a good copy.
      release(f);
      return nullptr;
    }
  }
  return f;
}

void free_face(gco::face** f) {
  if (!f || !*f) return;
  release(*f);
  *f = nullptr;
}

void dump_face(const gco::face* f) {
  if (!f) return;
  progress_info("----------- GCO FACE OBJECT STRUCTURE -----------\n");
  progress_info("face->solid  %d\n", f->solid);
  progress_info("face->surfid %d\n", f->surfid);
  progress_info("face->dirn   %d\n", f->dirn);
  progress_info("face->ndom   %d\n", f->ndom);
  const bool uses_ok = face_edge_use_count(f) >= 0 && f->edgeptr && f->direction;
  int k0 = 0;
  for (int j = 0; f->nedges && j < f->ndom; ++j) {
    progress_info("domain %d\n", j);
    progress_info("   face->nedges[%d] %d\n", j, f->nedges[j]);
    for (int k = 0; uses_ok && k < f->nedges[j]; ++k) {
      const int i = k0 + k;
      progress_info("   edge   %d\n", k);
      progress_info("     edgeptr %d, direction %d\n", f->edgeptr[i], f->direction[i]);
      if (f->edgeptr[i] == 0) progress_info("   null geometry edge\n");
      const gco::pcurve* pc = f->edgecurve ? f->edgecurve[i] : nullptr;
      if (!pc) continue;
      progress_info("     edgecurve degree %d\n", pc->degree);
      progress_info("     edgecurve npts %d\n", pc->npoints);
      progress_info("      origin %f %f %f\n", pc->origin[0], pc->origin[1], pc->origin[2]);
      for (int p = 0; pc->points && p < pc->npoints; ++p) {
        const double* cp = &pc->points[4 * p];
        if (pc->rational > 0)
          progress_info("      %d   %f %f %f\n", p, cp[0], cp[1], cp[3]);
        else
          progress_info("      %d   %f %f\n", p, cp[0], cp[1]);
      }
      if (pc->degree + pc->npoints > 1 && pc->knots) {
        const int m = pcurve_knot_count(pc->degree, pc->npoints);
        for (int q = 0; q < m; ++q) progress_info("      knot %d  %f \n", q, pc->knots[q]);
      }
      if (pc->trim_flag > 0)
        progress_info("      trim params %f %f\n", pc->extents[0], pc->extents[1]);
    }
    if (f->nedges[j] > 0) k0 += f->nedges[j];
  }
  progress_info("---------------------- END ---------------------------\n");
}

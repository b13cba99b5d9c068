#include "gco/records/fsol2.h"

#include <cstring>
#include <cstddef>
#include <new>

#include "framework/run_log.h"
#include "gco/records/record_helpers.h"

namespace {
const char* const kCreate = "create_fsol2";
const char* const kCopy = "copy_fsol2";

bool consistent(const gco::fsol2* s) {
  if (s->npts < 0 || s->nfac < 0 || s->n_groups < 0) return false;
  if (s->npts > 0 && (!s->points || !s->normals)) return false;
  if (s->nfac > 0 && !s->facets) return false;
  if (s->n_groups > 0 && !s->groups) return false;
  for (int i = 0; i < s->n_groups; ++i)
    if (s->groups[i].n_facets > 0 && !s->groups[i].facet_ids) return false;
  return true;
}

void release_groups(gco::fsol2* f) {
  if (f->groups)
    for (int i = 0; i < f->n_groups; ++i) delete[] f->groups[i].facet_ids;
  delete[] f->groups;
  f->groups = nullptr;
  f->n_groups = 0;
}
}  // namespace

gco::fsol2* create_fsol2(int mode, int npts, int nfac) {
  int m = gco_mode16(mode);
  if (m == 2861 && (npts < 0 || nfac < 0)) {
    print_gco_error(GCO_ERR_CREATE, kCreate);
    return nullptr;
  }
  if (m != 0 && m != -1 && m != 2861) print_gco_error(GCO_ERR_CREATE, kCreate);
  gco::fsol2* f = new (std::nothrow) gco::fsol2();
  if (!f) {
    print_gco_error(GCO_ERR_ALLOC, kCreate);
    return nullptr;
  }
  if (m != 2861) return f;
  f->npts = npts;
  f->nfac = nfac;
  bool ok = true;
  if (npts > 0) {
    f->points = new (std::nothrow) double[3 * (size_t)npts]();
    f->normals = new (std::nothrow) double[3 * (size_t)npts]();
    ok = f->points && f->normals;
  }
  if (ok && nfac > 0) ok = (f->facets = new (std::nothrow) gco::fsol2_facet[(size_t)nfac]);
  if (!ok) {
    free_fsol2(&f);
    print_gco_error(GCO_ERR_ALLOC, kCreate);
  }
  return f;
}

int create_fsol2_groups(gco::fsol2* f, int n_groups) {
  if (!f || n_groups < 0) return -1;
  gco::fsol2_group* g = nullptr;
  if (n_groups > 0 && !(g = new (std::nothrow) gco::fsol2_group[(size_t)n_groups])) return -1;
  release_groups(f);
  f->groups = g;
  f->n_groups = n_groups;
  return 0;
}

gco::fsol2* copy_fsol2(gco::fsol2** src) {
  if (!src || !*src || !consistent(*src)) {
    print_gco_error(GCO_ERR_BAD_TYPE, kCopy);
    return nullptr;
  }
  const gco::fsol2* s = *src;
  gco::fsol2* c = create_fsol2(2861, s->npts, s->nfac);
  bool ok = c != nullptr;
  if (ok && s->npts > 0) {
    std::memcpy(c->points, s->points, sizeof(double) * 3 * (size_t)s->npts);
    std::memcpy(c->normals, s->normals, sizeof(double) * 3 * (size_t)s->npts);
  }
  for (int i = 0; ok && i < s->nfac; ++i) {
    const gco::fsol2_facet& a = s->facets[i];
    gco::fsol2_facet& b = c->facets[i];
    b.shape = a.shape;
    b.nloops = a.nloops;
    b.face_id = a.face_id;
    b.facet_ref = a.facet_ref;
    b.colour = a.colour;
    int n = fsol_facet_loop_ints(a.nloops, a.loops, a.loops_len, nullptr);
    ok = set_facet_loops(&b.loops, &b.loops_len, n, a.loops) == 0;
  }
  if (ok) ok = create_fsol2_groups(c, s->n_groups) == 0;
  for (int i = 0; ok && i < s->n_groups; ++i) {
    const gco::fsol2_group& a = s->groups[i];
    gco::fsol2_group& b = c->groups[i];
    b.face_id = a.face_id;
    if (a.n_facets > 0) {
      b.facet_ids = gco_dup_ints(a.facet_ids, a.n_facets);
      ok = b.facet_ids != nullptr;
      if (ok) b.n_facets = a.n_facets;
    }
  }
  if (!ok) {
    if (c) free_fsol2(&c);
    print_gco_error(GCO_ERR_BAD_TYPE, kCopy);
    return nullptr;
  }
  return c;
}

void free_fsol2(gco::fsol2** f) {
  if (!f) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_fsol2");
    return;
  }
  if (!*f) return;
  gco::fsol2* r = *f;
  if (r->facets) {
    for (int i = 0; i < r->nfac; ++i) delete[] r->facets[i].loops;
    delete[] r->facets;
  }
  delete[] r->points;
  delete[] r->normals;
  release_groups(r);
  delete r;
  *f = nullptr;
}

void dump_gco_fsol2(const gco::fsol2* f) {
  if (!f) return;
  auto held = [](const void* p) { return p ? "Allocated" : "NULL"; };
  progress_info("----------- GCO FSOL2 OBJECT STRUCTURE -----------\n");
  progress_info("<int>   fsol2->npts   = %d\n", f->npts);
  progress_info("<int>   fsol2->nfac   = %d\n", f->nfac);
  progress_info("<Avector>   fsol2->points = %s\n", held(f->points));
  progress_info("<Avector>   fsol2->normals = %s\n", held(f->normals));
  progress_info("<Facet2>   fsol->facets = %s\n", held(f->facets));
  progress_info("<int>   fsol2->nfaces   = %d\n", f->n_groups);
  progress_info("<Face_facets>   fsol->ffac = %s\n", held(f->groups));
  progress_info("\n");
  progress_info("-------------------------------------------------\n");
}

#include "gco/records/fsol.h"

#include <cstring>
#include <cstddef>
#include <new>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/records/record_helpers.h"

namespace {
const char* const kCreate = "create_fsol";

bool text_attribute_is(const attribute& a, int32_t code, const char* value) {
  if (a.code != code || a.kind != 't') return false;
  if (!value) return true;
  return a.count > 0 && a.values && a.values[0].t && std::strcmp(a.values[0].t, value) == 0;
}

bool has_text_attribute(const attributes* list, int32_t code, const char* value) {
  if (!list || !list->items) return false;
  for (int i = 0; i < list->count; ++i)
    if (text_attribute_is(list->items[i], code, value)) return true;
  return false;
}
}  // namespace

int get_fsol_vertex_layout(const gco_slot* slot) {
  if (!slot) return 0;
  if (has_text_attribute(slot->attrs, FSOL_ATTR_TEXTURE_UV, nullptr)) return 2;
  if (has_text_attribute(slot->attrs, FSOL_ATTR_CGR_FLAG, "CGR")) return 1;
  return 0;
}

int fsol_position_count(int layout, int npts) {
  if (npts < 0) return 0;
  return layout == 1 ? npts / 2 : layout == 2 ? npts / 3 : npts;
}

int fsol_facet_loop_ints(int nloops, const int32_t* loops, int loops_len, int* complete) {
  int n = nloops > 0 ? nloops : nloops < 0 ? 1 : 0;
  int at = 0;
  bool whole = true;
  if (!loops || loops_len < 0) loops_len = 0;
  for (int k = 0; k < n; ++k) {
    if (at >= loops_len || loops[at] < 0 || (long long)at + 1 + loops[at] > loops_len) {
      whole = false;
      at = loops_len > at ? loops_len : at;
      break;
    }
    at += 1 + loops[at];
  }
  if (complete) *complete = whole ? 1 : 0;
  return at;
}

int set_facet_loops(int32_t** loops, int32_t* loops_len, int n, const int32_t* ints) {
  if (!loops || !loops_len || n < 0 || (n > 0 && !ints)) return -1;
  int32_t* copy = nullptr;
  if (n > 0 && !(copy = gco_dup_ints(ints, n))) return -1;
  delete[] *loops;
  *loops = copy;
  *loops_len = n;
  return 0;
}

gco::fsol* create_fsol(int mode, int npts, int nfac) {
  int m = gco_mode16(mode);
  if (m == 2851 && (npts < 0 || nfac < 0)) {
    print_gco_error(GCO_ERR_CREATE, kCreate);
    return nullptr;
  }
  if (m != 0 && m != -1 && m != 2851) print_gco_error(GCO_ERR_CREATE, kCreate);
  gco::fsol* f = new (std::nothrow) gco::fsol();
  if (!f) {
    print_gco_error(GCO_ERR_ALLOC, kCreate);
    return nullptr;
  }
  if (m != 2851) return f;
  f->npts = npts;
  f->nfac = nfac;
  if (npts > 0) {
    f->points = new (std::nothrow) double[3 * (size_t)npts]();
    if (!f->points) {
      free_fsol(&f);
      print_gco_error(GCO_ERR_ALLOC, kCreate);
      return nullptr;
    }
  }
  if (nfac > 0) {
    f->facets = new (std::nothrow) gco::fsol_facet[(size_t)nfac];
    if (!f->facets) {
      free_fsol(&f);
      print_gco_error(GCO_ERR_ALLOC, kCreate);
      return nullptr;
    }
  }
  return f;
}

gco::fsol* copy_fsol(gco::fsol** src) {
  const char* name = "copy_fsol";
  if (!src || !*src || (*src)->npts < 0 || (*src)->nfac < 0 ||
      ((*src)->npts > 0 && !(*src)->points) || ((*src)->nfac > 0 && !(*src)->facets)) {
    print_gco_error(GCO_ERR_BAD_TYPE, name);
    return nullptr;
  }
  const gco::fsol* s = *src;
  gco::fsol* c = create_fsol(2851, s->npts, s->nfac);
  if (!c) {
    print_gco_error(GCO_ERR_BAD_TYPE, name);
    return nullptr;
  }
  if (s->npts > 0) std::memcpy(c->points, s->points, sizeof(double) * 3 * (size_t)s->npts);
  for (int i = 0; i < s->nfac; ++i) {
    const gco::fsol_facet& a = s->facets[i];
    gco::fsol_facet& b = c->facets[i];
    for (int k = 0; k < 3; ++k) b.normal[k] = a.normal[k];
    b.nloops = a.nloops;
    b.facet_attr = a.facet_attr;
    int n = fsol_facet_loop_ints(a.nloops, a.loops, a.loops_len, nullptr);
    if (set_facet_loops(&b.loops, &b.loops_len, n, a.loops) != 0) {
      free_fsol(&c);
      print_gco_error(GCO_ERR_BAD_TYPE, name);
      return nullptr;
    }
  }
  return c;
}

void free_fsol(gco::fsol** f) {
  if (!f) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_fsol");
    return;
  }
  if (!*f) return;
  gco::fsol* r = *f;
  if (r->facets) {
    for (int i = 0; i < r->nfac; ++i) delete[] r->facets[i].loops;
    delete[] r->facets;
  }
  delete[] r->points;
  delete r;
  *f = nullptr;
}

void dump_gco_fsol(const gco_slot* slot) {
  const gco::fsol* f = slot ? static_cast<const gco::fsol*>(slot->record) : nullptr;
  if (!f) return;
  progress_info("----------- GCO FSOL OBJECT STRUCTURE -----------\n");
  progress_info("<int>   fsol->npts   = %d\n", f->npts);
  progress_info("<int>   fsol->nfac   = %d\n", f->nfac);
  progress_info("<int>   fsol->points = %s\n", f->points ? "Allocated" : "NULL");
  progress_info("<int>   fsol->facets = %s\n", f->facets ? "Allocated" : "NULL");
  progress_info("\n");
  progress_info("         fsol type %d\n", get_fsol_vertex_layout(slot));
  progress_info("\n");
  progress_info("-------------------------------------------------\n");
}

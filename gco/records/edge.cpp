#include "gco/records/edge.h"

#include <cstddef>
#include <new>

#include "framework/run_log.h"

namespace {
gco::edge* new_edge() {
  gco::edge* e = new (std::nothrow) gco::edge();
  if (!e) print_gco_error(GCO_ERR_ALLOC, "create_edge");
  return e;
}
}  // namespace

gco::edge* create_edge(int mode) {
  if (mode != 0 && mode != -1) print_gco_error(GCO_ERR_CREATE, "create_edge");
  return new_edge();
}

gco::edge* create_edge(int mode, int curvid, int nface, const int32_t* faceids,
                       const int32_t* vertids) {
  if (mode != 2200) return create_edge(mode);
  if (nface < 0 || nface > 2) {
    print_gco_error(GCO_ERR_CREATE, "create_edge");
    return nullptr;
  }
  if ((nface > 0 && !faceids) || !vertids) {
    print_gco_error(GCO_ERR_NULL, "create_edge");
    return nullptr;
  }
  gco::edge* e = new_edge();
  if (!e) return nullptr;
  e->curvid = curvid;
  e->nface = nface;
  for (int i = 0; i < 2; ++i) {
    e->faceid[i] = i < nface ? faceids[i] : -1;
    e->vertid[i] = vertids[i];
  }
  return e;
}

gco::edge* copy_edge(gco::edge** src) {
  if (!src || !*src || (*src)->rec_type != GCO_EDGE) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_edge");
    return nullptr;
  }
  const gco::edge* s = *src;
  return create_edge(2200, s->curvid, s->nface, s->faceid, s->vertid);
}

void free_edge(gco::edge** e) {
  if (!e) return;
  delete *e;
  *e = nullptr;
}

void dump_gco_edge(const gco::edge* e) {
  if (!e) return;
  progress_info("----------- GCO EDGE OBJECT STRUCTURE -----------\n");
  progress_info("<int>\tedge->curvid\t= %d\n", e->curvid);
  progress_info("<int>\tedge->nface\t= %d\n", e->nface);
  progress_info("<int>\tedge->faceid[0]\t= %d\n", e->faceid[0]);
  progress_info("<int>\tedge->faceid[1]\t= %d\n", e->faceid[1]);
  progress_info("<int>\tedge->vertid[0]\t= %d\n", e->vertid[0]);
  progress_info("<int>\tedge->vertid[1]\t= %d\n", e->vertid[1]);
  progress_info("-------------------------------------------------\n");
}

/*
 * Creates, copies, frees and lists vertex records, each owning a private array of edge ids. The
 * long create_vertex form checks its arguments before allocating, and copy_vertex relies on it for
 * both the checks and the copying of the list.
 */
#include "gco/records/vertex.h"

#include <cstddef>
#include <new>

#include "framework/run_log.h"

namespace {
gco::vertex* new_vertex() {
  gco::vertex* v = new (std::nothrow) gco::vertex();
  if (!v) print_gco_error(GCO_ERR_ALLOC, "create_vertex");
  return v;
}
}  // namespace

gco::vertex* create_vertex(int mode) {
  if (mode != 0 && mode != -1) print_gco_error(GCO_ERR_CREATE, "create_vertex");
  return new_vertex();
}

gco::vertex* create_vertex(int mode, const double* org, int solid, int ncurves,
                           const int32_t* edges) {
  if (mode != 2300) return create_vertex(mode);
  // A null edges is accepted when ncurves is 0. A negative ncurves passes this test if org is set
  // and is refused by the next one.
  if (!org || (ncurves > 0 && !edges)) {
    print_gco_error(GCO_ERR_NULL, "create_vertex");
    return nullptr;
  }
  if (ncurves < 0) {
    print_gco_error(GCO_ERR_CREATE, "create_vertex");
    return nullptr;
  }
  gco::vertex* v = new_vertex();
  if (!v) return nullptr;
  for (int i = 0; i < 3; ++i) v->org[i] = org[i];
  v->solid = solid;
  if (ncurves > 0) {
    v->edgelist = new (std::nothrow) int32_t[(size_t)ncurves];
    if (!v->edgelist) {
      print_gco_error(GCO_ERR_ALLOC, "create_vertex");
      // The edge list is the only other allocation and it has just failed, so deleting the record
      // is enough.
      delete v;
      return nullptr;
    }
    for (int i = 0; i < ncurves; ++i) v->edgelist[i] = edges[i];
    // Set only once the list is filled; with ncurves 0 the record keeps its null list and zero
    // count.
    v->ncurves = ncurves;
  }
  return v;
}

gco::vertex* copy_vertex(gco::vertex** src) {
  if (!src || !*src || (*src)->rec_type != GCO_VERTEX) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_vertex");
    return nullptr;
  }
  const gco::vertex* s = *src;
  // Mode 2300 refuses a positive count without a list, so a missing list is passed as 0 edges and
  // the copy still succeeds.
  return create_vertex(2300, s->org, s->solid, s->edgelist ? s->ncurves : 0, s->edgelist);
}

void free_vertex(gco::vertex** v) {
  if (!v || !*v) return;
  // The list is reached through the record, so it has to go first.
  delete[] (*v)->edgelist;
  delete *v;
  *v = nullptr;
}

void dump_gco_vertex(const gco::vertex* v) {
  if (!v) return;
  progress_info("----------- GCO VERTEX OBJECT STRUCTURE -----------\n");
  progress_info("<int>\tvertex->org[0]\t\t= %.9f\n", v->org[0]);
  progress_info("<int>\tvertex->org[1]\t\t= %.9f\n", v->org[1]);
  progress_info("<int>\tvertex->org[2]\t\t= %.9f\n", v->org[2]);
  progress_info("<int>\tvertex->solid\t\t= %d\n", v->solid);
  progress_info("<int>\tvertex->ncurves\t\t= %d\n", v->ncurves);
  for (int i = 0; i < v->ncurves && v->edgelist; ++i)
    progress_info("<int>\tvertex->edgelist[%d]\t= %d\n", i, v->edgelist[i]);
  progress_info("---------------------------------------------------\n");
}

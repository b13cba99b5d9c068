/*
 * Creates, deep-copies, frees and prints hatch records whose lists are owned through raw pointers.
 * free_xhatch and the dump walk the arrays by the stored counts, so a count must not exceed the
 * length of its array. copy_xhatch starts from an empty record and fills it list by list; when an
 * allocation fails it hands the partial record to free_xhatch, so one routine releases finished
 * and unfinished records alike.
 */
#include "gco/records/xhatch.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "framework/run_log.h"

namespace {
// Null means either nothing to copy or no memory, and only ok tells them apart. The flag is
// cleared on failure and not set otherwise, so one flag can serve several calls in a row.
int32_t* copy_ints(const int32_t* src, int n, bool* ok) {
  if (!src || n <= 0) return nullptr;
  int32_t* c = new (std::nothrow) int32_t[(size_t)n];
  if (!c) {
    *ok = false;
    return nullptr;
  }
  std::memcpy(c, src, sizeof(int32_t) * (size_t)n);
  return c;
}
}  // namespace

gco::xhatch* create_xhatch(int mode) {
  mode = (int16_t)mode;
  if (mode != 0 && mode != -1) {
    print_gco_error(GCO_ERR_CREATE, "create_xhatch");
    return nullptr;
  }
  gco::xhatch* x = new (std::nothrow) gco::xhatch();
  if (!x) {
    print_gco_error(GCO_ERR_ALLOC, "create_xhatch");
    return nullptr;
  }
  x->hatch_type = mode == -1 ? 1 : -1;
  return x;
}

gco::xhatch* copy_xhatch(gco::xhatch** src) {
  if (!src || !*src) return nullptr;
  const gco::xhatch* s = *src;
  gco::xhatch* c = create_xhatch(0);
  if (!c) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_xhatch");
    return nullptr;
  }
  bool ok = true;
  c->rec_type = s->rec_type;
  c->hatch_type = s->hatch_type;
  c->nbnd_graphics = copy_ints(s->nbnd_graphics, s->nbnds, &ok);
  // The count follows the copied list, not the source: a source with nbnds 3 but no list gives a
  // copy with nbnds 0.
  c->nbnds = c->nbnd_graphics ? s->nbnds : 0;
  if (ok && s->graphics && s->ngraphics > 0) {
    // The trailing parentheses set every pointer to null, so a slot that has not been filled yet
    // can be told from a filled one.
    c->graphics = new (std::nothrow) gco::graphics*[(size_t)s->ngraphics]();
    if (!c->graphics) ok = false;
    for (int i = 0; ok && i < s->ngraphics; ++i) {
      // Raised before the copy is tried, so the count covers every slot visited. With 5 elements
      // and a failure at index 2 it stands at 3, and cleanup visits slots 0 to 2.
      c->ngraphics = i + 1;
      c->graphics[i] = copy_dim2_graphic(s->graphics[i]);
      // A null result is a failure only when the source element exists; an empty slot in the
      // source may stay empty in the copy.
      if (s->graphics[i] && !c->graphics[i]) ok = false;
    }
  }
  if (ok) c->ent_list = copy_ints(s->ent_list, s->nents, &ok);
  c->nents = c->ent_list ? s->nents : 0;
  c->angle = s->angle;
  c->offset = s->offset;
  c->tolerance = s->tolerance;
  if (ok && s->lines && s->nlines > 0) {
    c->lines = new (std::nothrow) gco::xhatch_line*[(size_t)s->nlines]();
    if (!c->lines) ok = false;
    for (int i = 0; ok && i < s->nlines; ++i) {
      c->nlines = i + 1;
      // An empty slot keeps its place, so later lines have the same index in the copy as in the
      // source.
      if (!s->lines[i]) continue;
      c->lines[i] = new (std::nothrow) gco::xhatch_line(*s->lines[i]);
      if (!c->lines[i]) ok = false;
    }
  }
  if (!ok) {
    free_xhatch(&c);
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_xhatch");
    return nullptr;
  }
  return c;
}

// Elements go before the array that holds their pointers, and the arrays before the record. A
// count without an array is harmless, since each loop runs only when its array exists.
void free_xhatch(gco::xhatch** x) {
  if (!x || !*x) return;
  gco::xhatch* h = *x;
  delete[] h->nbnd_graphics;
  h->nbnd_graphics = nullptr;
  if (h->graphics)
    for (int i = 0; i < h->ngraphics; ++i) free_dim2_graphic(&h->graphics[i]);
  delete[] h->graphics;
  h->graphics = nullptr;
  delete[] h->ent_list;
  h->ent_list = nullptr;
  if (h->lines)
    for (int i = 0; i < h->nlines; ++i) {
      delete h->lines[i];
      h->lines[i] = nullptr;
    }
  delete[] h->lines;
  h->lines = nullptr;
  delete h;
  *x = nullptr;
}

void dump_gco_xhatch(const gco::xhatch* x) {
  if (!x) return;
  progress_info("------------- GCO X_HATCH OBJECT STRUCTURE ------------\n");
  progress_info("<int>\t\t rd->hatch_type = %d %s\n", x->hatch_type, hatch_type_name(x->hatch_type));
  progress_info("<int>\t\t rd->nbnds = %d\n", x->nbnds);
  for (int i = 0; x->nbnd_graphics && i < x->nbnds; ++i)
    progress_info("<int>\t\t rd->nbnd_graphics[%d] = %d\n", i, x->nbnd_graphics[i]);
  progress_info("<int>\t\t rd->ngraphics = %d\n", x->ngraphics);
  // Boundaries take their elements in turn; a count list that claims more elements than
  // the hatch has stops at the end of the list.
  if (x->ngraphics > 0 && x->graphics && x->nbnd_graphics) {
    // The index runs on across boundaries. Counts {4, 2} print elements 0 to 3 under boundary 0,
    // then 4 and 5 under boundary 1; with only 5 elements, boundary 1 still announces 2 but prints
    // one.
    int next = 0;
    for (int b = 0; b < x->nbnds; ++b) {
      progress_info("Boundary %d %d entities\n", b, x->nbnd_graphics[b]);
      for (int k = 0; k < x->nbnd_graphics[b] && next < x->ngraphics; ++k, ++next)
        dump_dim2_graphic(x->graphics[next], "graphics", next, false);
    }
  }
  progress_info("<int>\t\t rd->nents = %d\n", x->nents);
  // Entity ids are divided by the same per-boundary counts as the elements, but with their own
  // running index and nents as the limit.
  if (x->nents > 0 && x->ent_list && x->nbnd_graphics) {
    int next = 0;
    for (int b = 0; b < x->nbnds; ++b) {
      progress_info("Boundary %d %d entities\n", b, x->nbnd_graphics[b]);
      for (int k = 0; k < x->nbnd_graphics[b] && next < x->nents; ++k, ++next)
        progress_info("<int>\t\t rd->ent_list[%d] = %d\n", next, x->ent_list[next]);
    }
  }
  progress_info("<double>\t rd->angle = %f\n", x->angle);
  progress_info("<double>\t rd->offset = %f\n", x->offset);
  progress_info("<double>\t rd->tolerance = %f\n", x->tolerance);
  progress_info("<int>\t\t rd->nlines = %d\n", x->nlines);
  for (int i = 0; x->lines && i < x->nlines; ++i) {
    const gco::xhatch_line* l = x->lines[i];
    if (!l) continue;
    progress_info("<double>\t rd->lines[%d]->start.x = %f\n", i, l->start.x);
    progress_info("<double>\t rd->lines[%d]->start.y = %f\n", i, l->start.y);
    progress_info("<double>\t rd->lines[%d]->end.x = %f\n", i, l->end.x);
    progress_info("<double>\t rd->lines[%d]->end.y = %f\n", i, l->end.y);
  }
  progress_info("-------------------------------------------------------\n");
}

#include "geometry/surfaces/psurface_words.h"

bool psurface_record_words(const gco::psurface* s, std::vector<double>* out) {
  if (!s || !s->rows || s->nrows < 1 || s->ncols < 1 || s->degree_u < 1 || s->degree_v < 1 ||
      (s->kind == 'n' && (!s->uknots || !s->vknots)))
    return false;
  for (int r = 0; r < s->nrows; ++r)
    if (!s->rows[r]) return false;
  const double head[] = {(double)s->kind,      (double)s->degree_u,  (double)s->degree_v,
                         (double)s->ncols,     (double)s->nrows,     (double)s->uniform_u,
                         (double)s->uniform_v, (double)s->rational,  (double)s->uclosed,
                         (double)s->vclosed,   (double)s->iges_type, (double)s->planar,
                         (double)s->reserved1, (double)s->reserved2, s->spare_value,
                         s->origin[0],         s->origin[1],         s->origin[2]};
  out->insert(out->end(), head, head + sizeof head / sizeof head[0]);
  if (s->kind == 'n') {
    out->insert(out->end(), s->uknots, s->uknots + (s->ncols + s->degree_u - 1));
    out->insert(out->end(), s->vknots, s->vknots + (s->nrows + s->degree_v - 1));
  }
  for (int r = 0; r < s->nrows; ++r) out->insert(out->end(), s->rows[r], s->rows[r] + 4 * s->ncols);
  return true;
}

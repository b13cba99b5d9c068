/*
 * Flattens a record into a list of doubles, or checks the record against such a list without
 * building a new one. Both functions rely on the same head, the same order of knots and rows and
 * the same test for a readable record, so a change to the layout in one has to be made in the
 * other. Values are compared by their bits: 0.0 and -0.0 differ, while a NaN matches an identical
 * NaN.
 */
#include "geometry/surfaces/psurface_words.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kHeadWords = 18;

bool readable(const gco::psurface* s) {
  return s && s->rows && s->nrows >= 1 && s->ncols >= 1 && s->degree_u >= 1 &&
         s->degree_v >= 1 && (s->kind != 'n' || (s->uknots && s->vknots));
}

void record_head(const gco::psurface* s, double head[kHeadWords]) {
  const double h[kHeadWords] = {(double)s->kind,      (double)s->degree_u,  (double)s->degree_v,
                                (double)s->ncols,     (double)s->nrows,     (double)s->uniform_u,
                                (double)s->uniform_v, (double)s->rational,  (double)s->uclosed,
                                (double)s->vclosed,   (double)s->iges_type, (double)s->planar,
                                (double)s->reserved1, (double)s->reserved2, s->spare_value,
                                s->origin[0],         s->origin[1],         s->origin[2]};
  std::memcpy(head, h, sizeof h);
}

// The zero count is tested first, so the knot pointers of a record without stored knots, which may
// be null, never reach memcmp.
bool same_doubles(const double* a, const double* b, std::size_t n) {
  return n == 0 || std::memcmp(a, b, sizeof(double) * n) == 0;
}

}  // namespace

bool psurface_record_words(const gco::psurface* s, std::vector<double>* out) {
  if (!readable(s)) return false;
  // All rows are checked before anything is appended, so a false return leaves *out as it was.
  for (int r = 0; r < s->nrows; ++r)
    if (!s->rows[r]) return false;
  double head[kHeadWords];
  record_head(s, head);
  out->insert(out->end(), head, head + kHeadWords);
  if (s->kind == 'n') {
    out->insert(out->end(), s->uknots, s->uknots + (s->ncols + s->degree_u - 1));
    out->insert(out->end(), s->vknots, s->vknots + (s->nrows + s->degree_v - 1));
  }
  for (int r = 0; r < s->nrows; ++r) out->insert(out->end(), s->rows[r], s->rows[r] + 4 * s->ncols);
  return true;
}

// The same list read off the record in place: its head, then the stored knots of a NURBS
// record, then row after row, each compared with its stretch of the kept list.
bool psurface_words_unchanged(const gco::psurface* s, const std::vector<double>& kept) {
  if (!readable(s)) return false;
  double head[kHeadWords];
  record_head(s, head);
  const std::size_t nku = s->kind == 'n' ? (std::size_t)(s->ncols + s->degree_u - 1) : 0;
  const std::size_t nkv = s->kind == 'n' ? (std::size_t)(s->nrows + s->degree_v - 1) : 0;
  const std::size_t row = 4 * (std::size_t)s->ncols;
  // Equal sizes keep the reads below inside the list. A NURBS record of 4 by 4 points with degrees
  // 3 gives 18 + 6 + 6 + 64 = 94 values.
  if (kept.size() != kHeadWords + nku + nkv + row * (std::size_t)s->nrows) return false;
  const double* k = kept.data();
  if (!same_doubles(head, k, kHeadWords) || !same_doubles(s->uknots, k + kHeadWords, nku) ||
      !same_doubles(s->vknots, k + kHeadWords + nku, nkv))
    return false;
  k += kHeadWords + nku + nkv;
  for (int r = 0; r < s->nrows; ++r, k += row)
    if (!s->rows[r] || !same_doubles(s->rows[r], k, row)) return false;
  return true;
}
